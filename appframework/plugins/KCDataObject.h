#pragma once

// One item as a plug-in sees it (KSDataObject of appframework/KSPluginApi.h). Each answer that
// hands out an item makes a new one with one reference; it is freed by its last Release.

#include "appframework/plugins/KSPluginApi.h"

#include <cstdint>
#include <string>

class TKCItem;
class TKObservedItem;
class TVariant;
class TkcPluginManager;

class TkcDataObject {
public:
    // Null for no item.
    static KSDataObject* Create(TkcPluginManager* Manager, TKCItem* Item);
    // The host object behind an interface this host handed out; null for any other pointer.
    static TkcDataObject* FromInterface(KSDataObject* Face);

    void AddRef() { ++RefCount; }
    void Release();

    // The item now: a referenceable item is kept (and forgotten when it is freed); any other,
    // or one freed meanwhile, is found again by resolve string through the application. Only
    // the item itself answers: when the string leads to another item (the application falls
    // back to a root that cannot be referenced when the entry below it is gone), or to none,
    // the object has no target and every answer is the neutral one.
    TKCItem* GetTarget() const;

    int32_t GetClassCode() const;
    int32_t GetUniqueCode() const;
    std::string GetClassName() const;
    int32_t GetPropertyCount() const;
    // Raises "Unable to find target item" when there is no target.
    uint8_t GetPropertyKind(int32_t Index) const;
    std::string GetPropertyTag(int32_t Index) const;
    // Text values in the program's code page.
    void GetPropertyValue(int32_t Index, KSValue& Out, std::string& Text) const;
    // True when there is no target.
    bool SetPropertyValue(int32_t Index, const KSValue* Value) const;
    // -1 when no property has the tag (compared exactly).
    int32_t IndexOfTag(const std::string& Tag) const;
    KSDataObject* GetParent() const;
    int32_t GetChildCount(const KSValue* ItemClass) const;
    KSDataObject* GetChild(const KSValue* ItemClass, int32_t Index) const;

private:
    TkcDataObject(TkcPluginManager* Manager, TKCItem* Item);
    ~TkcDataObject();
    // The kept item is going: it must never be answered again.
    void TargetChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);
    void StopWatching();

    KSDataObject Face; // first, so the interface pointer is the object's address
    int32_t RefCount = 1;
    TkcPluginManager* Manager;
    // Watched for its destruction while it is kept; null once it is gone.
    TKCItem* Target;
    std::string ResolveString;
    bool Referenceable;
    // What the item was when the object was made, to tell it from any other item.
    int16_t ClassCode;
    int32_t UniqueCode;
};

// A value a plug-in passed, as the host's variant (text in the program's code page).
TVariant ValueToVariant(const KSValue* Value);
// Stores a plug-in's value through the item framework's variant setter. False for an empty
// value, for a text no data file could hold, and wherever that setter fails; the property then
// keeps its value.
bool SetPropertyFromValue(TKCItem* Item, int32_t Index, const KSValue* Value);
