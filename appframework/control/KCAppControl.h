#pragma once

// The application control of programs whose data are items. Its construction builds the data
// side of the application from class hooks, in an order that matters: the file managers exist
// before the data-root provider makes its roots; the roots' classes are registered before the
// roots are bound to their files as documents; the configuration manager learns where the
// users live last. It adds lookups of items by code and by resolve string, the data-dictionary
// report, the shared dialogs and a scratch point buffer for drawing. It is what the plug-in host
// sees of the application: its documents, its resolve-string walk and its property editor's
// items.

#include "appframework/control/KAppControl.h"
#include "appframework/control/KCAbsManager.h"
#include "appframework/documents/KCFileIOManager.h"
#include "appframework/documents/KObjectFile.h"
#include "appframework/plugins/KCPluginManager.h"
#include "itemframework/items/KCTypes.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;
class TColorDialog;
class TEventLogForm;
class TKCECalculator;
class TKCFileDatabaseManager;
class TKCFileIOManager;
class TImageList;
class TKC;
class TKClassInfo;
class TKCDefDataModule;
class IKCEditor;
class TKCIntegrityChecker;
class TKInterfacedObject;
class TStringList;

struct TKDataFileInfo {
    // The identification code of every data file's header.
    int32_t Tag = 0;
    int32_t Version = 0;
    // At most 50 characters.
    std::string CounterFileName;
};

// The code of this framework's data files is ObjectFileMagic (KObjectFile.h).

// An image provider that offers image lists: appended to the control's action, item and tree
// image lists.
class IKCImageProvider {
public:
    virtual ~IKCImageProvider() = default;
    virtual TImageList* GetActionImages() = 0;
    virtual TImageList* GetItemImages() = 0;
    virtual TImageList* GetTreeImages() = 0;
};

// A provider of a file type, from which the shared open dialog is prepared.
class IKCFileTypeProvider {
public:
    virtual ~IKCFileTypeProvider() = default;
    // Without the dot, as "dat".
    virtual std::string GetFileExtension() = 0;
    virtual std::string GetFileDescription() = 0;
    virtual std::string GetInitialFolder() = 0;
};

// Class hooks of the managers answer the access functions of their classes
// (KAccessInstance<Family, Class>): request 0 the running manager, 1 the manager made on first
// use.
using TKCFileDatabaseManagerClass = TKCFileDatabaseManager* (*)(int32_t Request);
using TKCFileIOManagerClass = TKCFileIOManager* (*)(int32_t Request);
// A class hook for an object the control owns: makes a new one.
using TKImageProviderClass = std::unique_ptr<TKInterfacedObject> (*)();
// Class hooks of forms make a new one with the parent given.
using TKCalculatorFormClass = TKCECalculator* (*)(QWidget* Parent);
using TKEventLogFormClass = TEventLogForm* (*)(QWidget* Parent);
using TKFormClass = QWidget* (*)(QWidget* Parent);

// The item a resolve string ("0", a document's unique code, then the codes and "#" bridge steps
// below it) leads to among Documents; null for any text that does not lead to an item.
TKCItem* ResolveInDocuments(const std::vector<TKCItem*>& Documents, const std::string& Text);

class TKCAppControl : public TKAppControl, public TkcPluginHostContext {
public:
    TKCAppControl();
    ~TKCAppControl() override;

    // Overrides of the application control's hooks.
    int32_t GetFileTag() override;
    int32_t GetFileVersion() override;
    std::string GetCounterFileName() override;
    // The file-database manager's working folder when there is that manager.
    std::string GetDataFolder() override;
    TKConfigManagerClass GetConfigManagerClass() override;
    TKAppFeatures GetFeatures() override;
    TKorvelAboutBox* GetAboutBox() override;
    // With afReadWorkingDir, "Working Dir" (default: the current folder) becomes the working
    // folder.
    void LoadSettings(TRegistry& Registry) override;
    // With afWriteWorkingDir, the working folder is written as "Working Dir".
    void SaveSettings(TRegistry& Registry) override;
    // With afMapCursors, the map cursors are installed.
    void Start() override;
    // Loads every document with afLoadAllOnOpen or LoadAll, then updates the caption.
    void OpenData(bool LoadAll) override;
    // With Ask and a modified document, asks "Save changes?"; unless answered No, saves with
    // Force or afSaveOnClose. When a file cannot be saved the user is told which and why
    // (AskAfterFailedSave) and may retry, discard the unsaved changes, or cancel: then the
    // answer is false and the data stays open, still modified. Changed documents that cannot
    // be saved (never read, read-only) are not saved over: the user is told in one box which
    // and why (AskAfterChangesNotKept) and may close without them or cancel.
    bool CloseData(bool Ask, bool Force) override;
    // Then keeps the colour dialog's custom colours and drops the file bindings unsaved; false,
    // with nothing dropped, when the close was cancelled.
    bool Shutdown() override;
    // With a file I/O manager, the action is enabled exactly while a document is modified.
    void UpdateSaveAction(TAction* Action) override;

    // New hooks.
    virtual TKCAbsManagerClass GetManagerClass() { return nullptr; }
    virtual TKImageProviderClass GetImageProviderClass() { return nullptr; }
    virtual TKCFileDatabaseManagerClass GetFileDatabaseManagerClass();
    virtual TKCFileIOManagerClass GetFileIOManagerClass();
    virtual TKCalculatorFormClass GetCalculatorFormClass();
    virtual TKEventLogFormClass GetEventLogFormClass();
    // The data browser's tree view makes its export and import forms from these.
    virtual TKFormClass GetExportFormClass() { return nullptr; }
    virtual TKFormClass GetImportFormClass() { return nullptr; }
    virtual void GetDataFileInfo(TKDataFileInfo& Info);
    // With afCaptionFileName the main window shows the title and the current file name; with
    // afRecentFiles the current file name goes to the recent files.
    virtual void UpdateTitle();
    // True keeps a root from being bound as a document.
    virtual bool IsRootExcluded(TKCItem* Root) { return false; }
    // What to do when documents could not be saved while the data closes; Message names each
    // file and why. This class asks with a box of the buttons Retry, Discard and Cancel
    // (Escape cancels).
    enum class TSaveFailureChoice { Retry, Discard, Cancel };
    virtual TSaveFailureChoice AskAfterFailedSave(const std::string& Message);
    // The text of that question for the last SaveAll of the file I/O manager.
    std::string SaveFailureText() const;
    // What to do when changed documents cannot be saved, so their changes cannot be kept:
    // Discard closes without them, Cancel keeps the data open. This class asks with a warning
    // box of the buttons Discard and Cancel (Escape and Enter cancel).
    virtual TSaveFailureChoice AskAfterChangesNotKept(const std::string& Message);
    // The text of that question for the last SaveAll of the file I/O manager.
    std::string ChangesNotKeptText() const;
    // The first document of that class code, else the first document or direct child of one
    // with that unique code; null when none.
    virtual TKCItem* FindItemByCode(int32_t Code);
    // Walks a resolve string ("0", the document's code, then the codes and "#" bridge steps
    // below it); null for anything that does not lead to an item.
    virtual TKCItem* FindItemByResolveString(const std::string& Text);

    // Tells the data-root provider that an item-framework main window was first shown.
    void NotifyMainFormShown();

    int32_t GetDocumentCount() const { return int32_t(Documents.size()); }
    TKCItem* GetDocument(int32_t Index) const override { return Documents.at(size_t(Index)); }

    // The plug-in host's view: the documents, FindItemByResolveString, and the items of Editor.
    int32_t DocumentCount() const override { return GetDocumentCount(); }
    TKCItem* FindByResolveString(const std::string& ResolveString) const override;
    bool HasEditor() const override { return Editor != nullptr; }
    int32_t EditedCount() const override;
    TKCItem* GetEdited(int32_t Index) const override;

    // Binds Root to FileName with both file managers when they exist; Root joins the
    // documents in every case.
    void AddDocument(TKCItem* Root, const std::string& FileName,
                     const TKFileNameEvent& OnAdjustFileName, bool UseItemFileName, bool Reserved,
                     bool ExcludeFromSaveAll);
    // Registers an item class with the class registry, with its bridged classes (Recurse),
    // its allowed child classes and their registered ancestors.
    void RegisterItemClass(TKCItemClass ItemClass, bool Recurse);

    // Made on first use from GetCalculatorFormClass (none without one), with the caption
    // "<application> Calculator".
    TKCECalculator* GetCalculatorForm();
    // Made on first use; the custom colours come from the Dialogs key.
    TColorDialog* GetColorDialog();
    // The shared open dialog, made on first use. A Provider that offers a file type prepares
    // it: its initial folder, the filter "D (*.E)|*.E" and the default extension E.
    QFileDialog* GetOpenDialog(TKInterfacedObject* Provider);
    // Appends the provider's image lists to the control's when it offers them.
    void AddProviderImages();
    // The integrity checker's report; nothing without a checker or without Lines.
    void GetItemReport(TKCItemClass ItemClass, TStringList* Lines, bool Detailed);
    // The data dictionary: every registered class with its properties (or one class).
    void GetClassReport(TKCItemClass ItemClass, TStringList* Lines, bool Detailed);
    // The shared buffer of 32767 points through which polygons are drawn; its content is
    // valid only within one drawing call.
    void GetPointBuffer(TPoint*& Buffer, int16_t& Capacity);

    TKCAbsManager* GetDataRootProvider() const { return DataRootProvider; }
    TKCFileDatabaseManager* GetFileDatabaseManager() const { return FileDatabaseManager; }
    TKCFileIOManager* GetFileIOManager() const { return FileIOManager; }
    TKCIntegrityChecker* GetIntegrityChecker() const { return IntegrityChecker.get(); }
    TKCDefDataModule* GetDataModule() const { return DataModule.get(); }
    TKInterfacedObject* GetImageProvider() const { return ImageProvider.get(); }
    TImageList* GetItemImages() const { return ItemImages; }
    TImageList* GetTreeImages() const { return TreeImages; }

    // Map icons; the product sets its own list.
    TImageList* IconImages = nullptr;
    // The property editor whose items the plug-in host reports; set by the data browser.
    IKCEditor* Editor = nullptr;
    // While set, the tree view asks before deleting selected items.
    bool ConfirmDelete = true;
    // The provider's configuration items (not owned); the first is the data-view set.
    TKCItem* ViewConfigs = nullptr;
    TKCItem* ConfigRoot2 = nullptr;
    TKCItem* ConfigRoot3 = nullptr;
    TKCItem* ConfigRoot4 = nullptr;

protected:
    void Create() override;

private:
    void RegisterItemClassTree(TKCItemClass Cls, std::vector<int16_t>& Visited, bool Recurse);
    void AppendClassSection(TStringList& Lines, const TKClassInfo* Cls, int32_t Number,
                            bool Detailed);

    TKCAbsManager* DataRootProvider = nullptr;
    TKCAbsManagerClass DataRootProviderClass = nullptr;
    TKCFileDatabaseManager* FileDatabaseManager = nullptr;
    TKCFileIOManager* FileIOManager = nullptr;
    std::unique_ptr<TKCIntegrityChecker> IntegrityChecker;
    std::vector<TKCItem*> Documents;
    std::unique_ptr<TKCDefDataModule> DataModule;
    std::unique_ptr<TKInterfacedObject> ImageProvider;
    TImageList* ItemImages = nullptr;
    TImageList* TreeImages = nullptr;
    std::unique_ptr<TKCECalculator> CalculatorForm;
    std::unique_ptr<TColorDialog> ColorDialog;
    std::unique_ptr<QFileDialog> OpenDialog;
    std::vector<TPoint> PointBuffer;
};
