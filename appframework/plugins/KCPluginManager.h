#pragma once

// The host of plug-in libraries: it loads the ".fkp" files of the program folder, lets them
// register tools for the item tree view and callbacks, and hands them the host interface
// (appframework/KSPluginApi.h) to reach documents, edited items and the event log.

#include "appframework/plugins/KSPluginApi.h"
#include "itemframework/items/KCTypes.h"
#include "itemframework/items/KSingleton.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TKCItem;
class TSharedLibrary;

// What the host needs of the application: its documents, the resolve-string search and the
// items of its property editor.
class TkcPluginHostContext {
public:
    virtual ~TkcPluginHostContext() = default;
    virtual int32_t DocumentCount() const = 0;
    virtual TKCItem* GetDocument(int32_t Index) const = 0;
    // The item a resolve string (with prefix) names now; null when it is gone.
    virtual TKCItem* FindByResolveString(const std::string& ResolveString) const = 0;
    // False when there is no property editor.
    virtual bool HasEditor() const = 0;
    virtual int32_t EditedCount() const = 0;
    virtual TKCItem* GetEdited(int32_t Index) const = 0;
};

// A class key from a plug-in: a text is a class display name (any letter case), a number a
// class code; anything else, or a name or code nobody registered, is none.
TKCItemClass ResolveClassKey(const KSValue* Key);

// A tool a plug-in offers for items of a class. Holds a reference to the plug-in.
class TkcRegisteredTool {
public:
    TkcRegisteredTool(KSPlugin* Plugin, TKCItemClass ItemClass, int32_t ToolId);
    ~TkcRegisteredTool();
    TkcRegisteredTool(const TkcRegisteredTool&) = delete;
    TkcRegisteredTool& operator=(const TkcRegisteredTool&) = delete;

    KSPlugin* GetPlugin() const { return Plugin; }
    TKCItemClass GetItemClass() const { return ItemClass; }
    int32_t GetToolId() const { return ToolId; }
    const std::string& GetCaption() const { return Caption; }
    const std::string& GetHint() const { return Hint; }
    uint8_t GetFlags() const { return Flags; }
    const std::string& GetCategory() const { return Category; }
    // Runs the tool in its plug-in; 0 when the plug-in fails.
    int32_t Execute();

    TKCItemClass ItemClass;
    std::string Caption;
    std::string Hint;
    uint8_t Flags = 0;
    std::string Category;

private:
    KSPlugin* Plugin;
    int32_t ToolId;
};

class TkcRegisteredCallBack {
public:
    TkcRegisteredCallBack(KSPlugin* Plugin, TKCItemClass ItemClass, int32_t Param1, uint8_t Flags,
                          int32_t Param2);
    ~TkcRegisteredCallBack();
    TkcRegisteredCallBack(const TkcRegisteredCallBack&) = delete;
    TkcRegisteredCallBack& operator=(const TkcRegisteredCallBack&) = delete;

    KSPlugin* GetPlugin() const { return Plugin; }
    TKCItemClass GetItemClass() const { return ItemClass; }
    int32_t GetParam1() const { return Param1; }
    uint8_t GetFlags() const { return Flags; }
    int32_t GetParam2() const { return Param2; }

private:
    KSPlugin* Plugin;
    TKCItemClass ItemClass;
    int32_t Param2;
    int32_t Param1;
    uint8_t Flags;
};

class TkcPluginManager {
public:
    K_SINGLETON_GATE(TkcPluginManager)

    TkcPluginManager();
    virtual ~TkcPluginManager();
    TkcPluginManager(const TkcPluginManager&) = delete;
    TkcPluginManager& operator=(const TkcPluginManager&) = delete;

    // A product derives to refuse plug-ins built for another application or host version.
    virtual bool AcceptApplication(const std::string& Name);
    virtual bool AcceptVersion(double Version);

    // Unloads, then loads every trusted ".fkp" file of the plug-in folder; the number loaded.
    // Refused and failing files are reported in the event log.
    int32_t LoadPlugins();
    // Clears the tools and callbacks, then calls each library's exit procedure and frees it.
    void UnloadPlugins();

    int32_t GetToolCount() const { return int32_t(Tools.size()); }
    TkcRegisteredTool* GetTool(int32_t Index) const { return Tools.at(size_t(Index)).get(); }
    int32_t GetCallBackCount() const { return int32_t(CallBacks.size()); }
    TkcRegisteredCallBack* GetCallBack(int32_t Index) const
    {
        return CallBacks.at(size_t(Index)).get();
    }
    // The full names of the loaded libraries, in load order.
    std::vector<std::string> GetLibraries() const;

    // The program folder unless set otherwise.
    const std::string& GetPluginFolder() const { return PluginFolder; }
    void SetPluginFolder(const std::string& Folder) { PluginFolder = Folder; }
    // Not owned. Unless one is set, the host works on the running item application control
    // (appframework/control/KCAppControl.h); none while there is no such control.
    void SetHostContext(TkcPluginHostContext* Context) { HostContext = Context; }
    TkcPluginHostContext* GetHostContext() const;

    // The interface handed to plug-ins.
    KSPluginHost* GetHost() { return &Host; }

    // The host operations behind the interface; they may raise, the interface does not.
    void RegisterTool(KSPlugin* Plugin, const KSValue* ItemClass, int32_t ToolId,
                      const std::string& Caption, const std::string& Hint, uint8_t Flags,
                      const std::string& Category);
    void RegisterCallBack(KSPlugin* Plugin, const KSValue* ItemClass, int32_t Param1, uint8_t Flags,
                          int32_t Param2);
    KSDataObject* FindDataObject(const KSValue* Key);
    KSDataObject* GetFirstEditedObject();
    KSDataObject* GetNextEditedObject(KSDataObject* Current);
    void LogEvent(const std::string& Text, uint8_t Level);

private:
    bool TryLibrary(const std::string& FileName, int32_t& Count);

    std::vector<std::unique_ptr<TSharedLibrary>> Libraries;
    std::vector<std::unique_ptr<TkcRegisteredTool>> Tools;
    std::vector<std::unique_ptr<TkcRegisteredCallBack>> CallBacks;
    std::string PluginFolder;
    TkcPluginHostContext* HostContext = nullptr;
    KSPluginHost Host;
};
