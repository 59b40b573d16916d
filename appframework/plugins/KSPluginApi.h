/* The binary interface between the host and plug-in libraries (".fkp" files). Plain C, so a
 * plug-in may be built with any compiler: every interface is a table of function pointers that
 * begins with its identifier; every object is a pointer to its table and a context pointer.
 *
 * Strings are NUL-terminated UTF-8. A function that answers a string writes at most Size bytes
 * (always NUL-terminated when Size > 0) into Buf and answers the full length without the NUL.
 * No function may let an exception out: the host catches everything at its side (what it would
 * raise goes to its event log, and the call answers its neutral value), and a plug-in must do
 * the same at its own. */
#ifndef KS_PLUGIN_API_H
#define KS_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define KS_PLUGIN_EXPORT __declspec(dllexport)
#else
#define KS_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

typedef struct KSGuid {
    uint32_t D1;
    uint16_t D2;
    uint16_t D3;
    uint8_t D4[8];
} KSGuid;

#define KS_GUID_TAIL(a)                                                                            \
    {                                                                                              \
        0x9E, 0x87, 0x00, 0x80, 0xC8, 0xFD, 0x9A, 0x41                                             \
    }
static const KSGuid KS_IID_PLUGIN_HOST = {0xB291F980, 0xE891, 0x11D4, KS_GUID_TAIL(0)};
static const KSGuid KS_IID_DATA_OBJECT = {0xB291F981, 0xE891, 0x11D4, KS_GUID_TAIL(0)};
static const KSGuid KS_IID_PLUGIN = {0xB291F982, 0xE891, 0x11D4, KS_GUID_TAIL(0)};
static const KSGuid KS_IID_PLUGIN_MANAGER = {0xB291F983, 0xE891, 0x11D4, KS_GUID_TAIL(0)};
static const KSGuid KS_IID_REGISTERED_TOOL = {0x2A0B9E61, 0xEAE2, 0x11D4, KS_GUID_TAIL(0)};
/* Its own identifier: the tool's and the callback's interfaces differ. */
static const KSGuid KS_IID_REGISTERED_CALLBACK = {0x2A0B9E63, 0xEAE2, 0x11D4, KS_GUID_TAIL(0)};
static const KSGuid KS_IID_IMPLEMENTOR = {0x2A0B9E62, 0xEAE2, 0x11D4, KS_GUID_TAIL(0)};
#undef KS_GUID_TAIL

/* Value types. A class key of type KS_VT_TEXT is a class display name; a number is a code. */
enum { KS_VT_EMPTY = 0, KS_VT_NUMBER = 5, KS_VT_TEXT = 0x100 };

typedef struct KSValue {
    int32_t Type;
    double Number;    /* KS_VT_NUMBER */
    const char* Text; /* KS_VT_TEXT */
} KSValue;

/* Event levels of LogEvent. */
enum { KS_LOG_ERROR = 1, KS_LOG_WARNING = 2, KS_LOG_INFO = 3 };

/* Property kinds of GetPropertyKind; 0 when there is no such property, and when the item is
 * gone (the host then writes "Unable to find target item" to its event log). */
enum {
    KS_KIND_NONE = 0,
    KS_KIND_OTHER = 1,
    KS_KIND_TEXT = 2,
    KS_KIND_NUMBER = 3,
    KS_KIND_DATE = 4,
    KS_KIND_LIST_INDEX = 5
};

typedef struct KSPlugin KSPlugin;
typedef struct KSDataObject KSDataObject;
typedef struct KSPluginHost KSPluginHost;

/* Implemented by each plug-in. The host holds a reference for every registration. */
typedef struct KSPluginVtbl {
    KSGuid Iid; /* KS_IID_PLUGIN */
    void (*AddRef)(KSPlugin* Self);
    void (*Release)(KSPlugin* Self);
    int32_t (*GetName)(KSPlugin* Self, char* Buf, int32_t Size);
    int32_t (*ExecuteTool)(KSPlugin* Self, int32_t ToolId);
    void (*Reserved)(KSPlugin* Self); /* never called by the host */
} KSPluginVtbl;

struct KSPlugin {
    const KSPluginVtbl* Vtbl;
    void* Context;
};

/* One item handed to a plug-in; each answer that hands out an item is a new object with one
 * reference, which the plug-in releases. */
typedef struct KSDataObjectVtbl {
    KSGuid Iid; /* KS_IID_DATA_OBJECT */
    void (*AddRef)(KSDataObject* Self);
    void (*Release)(KSDataObject* Self);
    int32_t (*GetClassCode)(KSDataObject* Self);
    int32_t (*GetUniqueCode)(KSDataObject* Self);
    int32_t (*GetClassName)(KSDataObject* Self, char* Buf, int32_t Size);
    int32_t (*GetPropertyCount)(KSDataObject* Self);
    uint8_t (*GetPropertyKind)(KSDataObject* Self, int32_t Index);
    int32_t (*GetPropertyTag)(KSDataObject* Self, int32_t Index, char* Buf, int32_t Size);
    /* Out->Text points into Buf for a text value; the answer is the text's full length. */
    int32_t (*GetPropertyValue)(KSDataObject* Self, int32_t Index, KSValue* Out, char* Buf,
                                int32_t Size);
    /* 0 when the value was refused (also for an index out of range); 1 when it was stored, and
     * when the item is gone. */
    int32_t (*SetPropertyValue)(KSDataObject* Self, int32_t Index, const KSValue* Value);
    int32_t (*GetPropertyValueByTag)(KSDataObject* Self, const char* Tag, KSValue* Out, char* Buf,
                                     int32_t Size);
    /* As SetPropertyValue; 1 and nothing changed for a tag no property has. */
    int32_t (*SetPropertyValueByTag)(KSDataObject* Self, const char* Tag, const KSValue* Value);
    KSDataObject* (*GetParent)(KSDataObject* Self);
    int32_t (*GetChildCount)(KSDataObject* Self, const KSValue* ItemClass);
    KSDataObject* (*GetChild)(KSDataObject* Self, const KSValue* ItemClass, int32_t Index);
} KSDataObjectVtbl;

struct KSDataObject {
    const KSDataObjectVtbl* Vtbl;
    void* Context;
};

/* The host as a plug-in sees it; it lives while the plug-in is loaded and is not counted. */
typedef struct KSPluginHostVtbl {
    KSGuid Iid; /* KS_IID_PLUGIN_HOST */
    int32_t (*RegisterTool)(KSPluginHost* Self, KSPlugin* Plugin, const KSValue* ItemClass,
                            int32_t ToolId, const char* Caption, const char* Hint, uint8_t Flags,
                            const char* Category);
    int32_t (*RegisterCallBack)(KSPluginHost* Self, KSPlugin* Plugin, const KSValue* ItemClass,
                                int32_t Param1, uint8_t Flags, int32_t Param2);
    KSDataObject* (*FindDataObject)(KSPluginHost* Self, const KSValue* Key);
    KSDataObject* (*GetFirstEditedObject)(KSPluginHost* Self);
    KSDataObject* (*GetNextEditedObject)(KSPluginHost* Self, KSDataObject* Current);
    void (*Reserved)(KSPluginHost* Self, void* Param);
    void (*LogEvent)(KSPluginHost* Self, const char* Text, uint8_t Level);
} KSPluginHostVtbl;

struct KSPluginHost {
    const KSPluginHostVtbl* Vtbl;
    void* Context;
};

/* The exports of a plug-in library. */
typedef int32_t (*KSPluginAppProcType)(char* Buf, int32_t Size);
typedef double (*KSPluginVersionProcType)(void);
typedef void (*KSPluginEntryProcType)(KSPluginHost* Host);
typedef void (*KSPluginExitProcType)(void);

#ifdef __cplusplus
}
#endif

#endif
