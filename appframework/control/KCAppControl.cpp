/*
 * Extends the application control for programs whose data are item trees stored in files. Create
 * builds the file managers, images and data-root provider in dependency order, then registers the
 * roots' classes and binds roots to files; the destructor takes this apart. OpenData loads the
 * bound documents. CloseData saves them and asks the user when a save fails or edits cannot be
 * kept, and a cancel travels through Shutdown back to the window. Dialogs, the calculator and the
 * point buffer are made on first request and then shared. FileIOManager and FileDatabaseManager
 * may be null, so code that uses them tests for that.
 */
#include "appframework/control/KCAppControl.h"

#include "appframework/documents/KCCompiledFileManager.h"
#include "appframework/control/KCConfigManager.h"
#include "appframework/control/KCDefDataModule.h"
#include "appframework/documents/KCFileDatabaseManager.h"
#include "appframework/dialogs/KCalculator.h"
#include "appframework/dialogs/KEventLogFm.h"
#include "appframework/dialogs/KFileDialogs.h"
#include "appframework/control/KManagerClasses.h"
#include "appframework/dialogs/KorvelAboutBox.h"
#include "appframework/documents/RegistryHelpers.h"
#include "browserservices/KCEditor.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/records/KCCopyManager.h"
#include "itemframework/equations/KCEquationParser.h"
#include "itemframework/records/KCIntegrityChecker.h"
#include "itemframework/records/KCObjLinker.h"
#include "itemframework/text/KCResStrings.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/core/QtText.h"
#include "platform/system/Registry.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The features every item application has unless it answers its own: all but the map cursors.
constexpr TKAppFeatures ItemFeatures = 0x1DFF;
// The largest int16_t, 32767, because GetPointBuffer reports the capacity in that type.
constexpr int16_t PointBufferCapacity = 0x7FFF;
constexpr uint16_t rsCalculator = 65251;

// The close's warning box of what became of the user's changes; Escape cancels.
QMessageBox::StandardButton AskAtClose(const std::string& Message,
                                       QMessageBox::StandardButtons Buttons,
                                       QMessageBox::StandardButton Default)
{
    QMessageBox Box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    ToQString(Message), Buttons, QApplication::activeWindow());
    Box.setDefaultButton(Default);
    // Closing the box by its frame counts as Escape too, so both callers must include Cancel among
    // Buttons.
    Box.setEscapeButton(QMessageBox::Cancel);
    return QMessageBox::StandardButton(Box.exec());
}

} // namespace

TKCAppControl::TKCAppControl() = default;

TKCAppControl::~TKCAppControl()
{
    KForgetInstance<TKAppControl>(this);
    // Documents points at roots that the provider frees below, so the list is emptied first.
    Documents.clear();
    PointBuffer.clear();
    PointBuffer.shrink_to_fit();
    DataModule.reset();
    ImageProvider.reset();
    CalculatorForm.reset();
    ColorDialog.reset();
    OpenDialog.reset();
    IntegrityChecker.reset();
    TKCCompiledFileManager::ReleaseInstance();
    // The provider frees the roots; the managers that watch them go after it.
    if (DataRootProviderClass)
        delete DataRootProviderClass(0);
    DataRootProvider = nullptr;
    TKCEquationParser::ReleaseInstance();
    // Its file-name callbacks, made in AddDocument, hold a pointer to the file database manager,
    // so it must go before that one.
    TKCFileIOManager::ReleaseInstance();
    FileIOManager = nullptr;
    TKCFileDatabaseManager::ReleaseInstance();
    FileDatabaseManager = nullptr;
    TKStrListManager::ReleaseInstance();
    TKClassManager::ReleaseInstance();
    TKCObjLinker::ReleaseInstance();
    TKCCopyManager::ReleaseInstance();
    TKUniqueIDManager::ReleaseInstance();
}

void TKCAppControl::Create()
{
    TKAppControl::Create();
    ConfirmDelete = true;
    const TKAppFeatures Features = GetFeatures();

    if (TKCFileDatabaseManagerClass Cls = GetFileDatabaseManagerClass()) {
        FileDatabaseManager = Cls(1);
        if (Features & afCounterFile)
            FileDatabaseManager->SetCounterFileName(GetCounterFileName());
        // This folder holds until LoadSettings runs, which sets another one when afReadWorkingDir
        // is on.
        if (Features & afDataInProgramFolder)
            FileDatabaseManager->SetWorkingDir(GetProgramFolder());
    }
    if (TKCFileIOManagerClass Cls = GetFileIOManagerClass()) {
        FileIOManager = Cls(1);
        FileIOManager->SetFileTag(GetFileTag());
        FileIOManager->SetFileVersion(GetFileVersion());
        // Files that could not be read were kept aside; the user learns which and why.
        if (!FileIOManager->OnLoadProblems)
            FileIOManager->OnLoadProblems = [](const std::string& Message) {
                ShowMessage(Message);
            };
    }

    Documents.clear();
    // Must exist before the roots' classes are registered below, since RegisterItemClass adds them
    // to the checker only when there is one.
    if (Features & afIntegrityChecker)
        IntegrityChecker = std::make_unique<TKCIntegrityChecker>();

    DataModule = std::make_unique<TKCDefDataModule>();
    ItemImages = &DataModule->DefKCImages;
    TreeImages = &DataModule->DefKCTVImages;
    SetActionImages(&DataModule->DefKCActImages);
    // Counted before AddProviderImages, so the number covers the data module's own action images
    // and not the provider's.
    SetBaseActionImageCount(DataModule->DefKCActImages.Count());
    if (TKorvelAboutBox* Box = DataModule->AboutBox.get()) {
        Box->ApplicationName = GetAppName();
        Box->Version = GetVersionText();
    }

    if (TKImageProviderClass Cls = GetImageProviderClass()) {
        ImageProvider = Cls();
        AddProviderImages();
    }

    // The access function is kept because the destructor uses it to find and free the provider.
    if ((DataRootProviderClass = GetManagerClass())) {
        DataRootProvider = DataRootProviderClass(1);
        ViewConfigs = DataRootProvider->GetViewConfigs();
        ConfigRoot2 = DataRootProvider->GetConfigRoot2();
        ConfigRoot3 = DataRootProvider->GetConfigRoot3();
        ConfigRoot4 = DataRootProvider->GetConfigRoot4();
    }
    if (DataRootProvider && (Features & afRegisterClasses))
        for (int32_t I = 0; I < DataRootProvider->GetRootCount(); ++I)
            if (DataRootProvider->GetRootFlags(I) & rfRegisterClasses)
                if (TKCItem* Root = DataRootProvider->GetRoot(I))
                    RegisterItemClass(&Root->ClassType(), true);
    if (DataRootProvider && (Features & afBindDocuments))
        for (int32_t I = 0; I < DataRootProvider->GetRootCount(); ++I) {
            TKCItem* Root = DataRootProvider->GetRoot(I);
            if (!Root || IsRootExcluded(Root))
                continue;
            // Flags 6 (2 + 4) bind the root with a file name taken from the item itself; flags 18
            // (2 + 16) bind it under its GetRootFileName name and leave it out of saving all.
            const TKRootFlags Flags = DataRootProvider->GetRootFlags(I);
            if (Flags & rfBindDocument)
                AddDocument(Root, DataRootProvider->GetRootFileName(I), nullptr,
                            (Flags & rfItemFileName) != 0, false,
                            (Flags & rfExcludeFromSaveAll) != 0);
        }
    // The base Create made the configuration manager before any provider existed, so its data root
    // is handed over only now. Another class of manager fails the cast and is left alone.
    if (auto* M = dynamic_cast<TKCConfigManager*>(GetConfigManager()); M && DataRootProvider)
        M->SetDataRoot(DataRootProvider->GetUsersRoot());
}

// Hooks of the application control

int32_t TKCAppControl::GetFileTag()
{
    // Tag, version and counter file name all come from GetDataFileInfo, so an application changes
    // them in one hook.
    TKDataFileInfo Info;
    GetDataFileInfo(Info);
    return Info.Tag;
}

int32_t TKCAppControl::GetFileVersion()
{
    TKDataFileInfo Info;
    GetDataFileInfo(Info);
    return Info.Version;
}

std::string TKCAppControl::GetCounterFileName()
{
    TKDataFileInfo Info;
    GetDataFileInfo(Info);
    // Cut again because an override of GetDataFileInfo may fill in a longer name.
    return Info.CounterFileName.substr(0, 50);
}

std::string TKCAppControl::GetDataFolder()
{
    return FileDatabaseManager ? FileDatabaseManager->GetWorkingDir()
                               : TKAppControl::GetDataFolder();
}

TKConfigManagerClass TKCAppControl::GetConfigManagerClass()
{
    return &TKCConfigManager::AccessInstance;
}

TKAppFeatures TKCAppControl::GetFeatures()
{
    // Because of the OR, a subclass that wants fewer features has to clear bits from this result
    // or answer its own set.
    return TKAppControl::GetFeatures() | ItemFeatures;
}

TKorvelAboutBox* TKCAppControl::GetAboutBox()
{
    return DataModule ? DataModule->AboutBox.get() : nullptr;
}

void TKCAppControl::LoadSettings(TRegistry& Registry)
{
    TKAppControl::LoadSettings(Registry);
    if (!(GetFeatures() & afReadWorkingDir) || !FileDatabaseManager)
        return;
    std::error_code Error;
    // The error_code overload does not throw; on failure the path, and so the default, is empty.
    const std::string Current = std::filesystem::current_path(Error).string();
    std::string Dir;
    RegReadString(Registry, "Working Dir", Current, Dir);
    FileDatabaseManager->SetWorkingDir(Dir);
}

void TKCAppControl::SaveSettings(TRegistry& Registry)
{
    TKAppControl::SaveSettings(Registry);
    if ((GetFeatures() & afWriteWorkingDir) && FileDatabaseManager)
        Registry.WriteString("Working Dir", FileDatabaseManager->GetWorkingDir());
}

void TKCAppControl::Start()
{
    // Settings come first: they may set the working folder, which has to happen before
    // DelayedStart opens the data.
    TKAppControl::Start();
    if (GetFeatures() & afMapCursors)
        TKCursorManager::Instance()->LoadMapCursors();
}

void TKCAppControl::OpenData(bool LoadAll)
{
    TKAppControl::OpenData(LoadAll);
    // DelayedStart passes LoadAll as false, so at start-up the feature bit alone decides whether
    // files are read.
    if (FileIOManager && ((GetFeatures() & afLoadAllOnOpen) || LoadAll))
        FileIOManager->LoadAll();
    UpdateTitle();
}

bool TKCAppControl::CloseData(bool Ask, bool Force)
{
    if (FileIOManager) {
        // Stays true when nothing is asked: with Ask false and afSaveOnClose set, the save runs
        // without a question. Answering No makes Saves false, which skips the save and both later
        // boxes.
        bool Save = true;
        if (Ask && FileIOManager->AnyModified(false))
            Save = ConfirmYesNo("Save changes?");
        // The edits are the user's: a save that fails is never dropped in silence.
        const bool Saves = Save && (Force || (GetFeatures() & afSaveOnClose));
        // Separate from Saves: Discard ends the loop through Saving, yet the check after it tests
        // Saves and still reports edits that could not be kept.
        bool Saving = Saves;
        while (Saving && !FileIOManager->SaveAll(Force, true, false)) {
            switch (AskAfterFailedSave(SaveFailureText())) {
            case TSaveFailureChoice::Retry:
                // Goes on with the while loop, not the switch, so SaveAll runs again at once.
                continue;
            case TSaveFailureChoice::Discard:
                Saving = false;
                break;
            case TSaveFailureChoice::Cancel:
                UpdateTitle();
                return false;
            }
        }
        // Nor are the edits to a document that cannot be saved (never read, read-only), which
        // are not saved over its file.
        if (Saves && !FileIOManager->GetNotKept().empty() &&
            AskAfterChangesNotKept(ChangesNotKeptText()) != TSaveFailureChoice::Discard) {
            UpdateTitle();
            return false;
        }
    }
    UpdateTitle();
    return TKAppControl::CloseData(Ask, Force);
}

std::string TKCAppControl::SaveFailureText() const
{
    std::string Text = "Your changes could not be saved:\n";
    if (FileIOManager) {
        for (TKCFileIOManItem* Item : FileIOManager->GetFailed()) {
            // An item without a message gets a general one: "data.kc" with no reason reads
            // "data.kc: the file could not be written."
            const std::string Reason = Item->GetLastError();
            Text += "\n" + Item->GetFileName() + ": " +
                    (Reason.empty() ? std::string("the file could not be written.") : Reason);
        }
        // The counter error belongs to no document in the list, so it is added with no file name
        // put before it.
        if (!FileIOManager->GetCounterError().empty())
            Text += "\n" + FileIOManager->GetCounterError();
    }
    Text += "\n\nRetry saves again (free the disk or the file first); Discard closes without "
            "these changes; Cancel keeps the data open.";
    return Text;
}

std::string TKCAppControl::ChangesNotKeptText() const
{
    std::string Text = "Your changes to these files are not kept:\n";
    if (FileIOManager)
        for (TKCFileIOManItem* Item : FileIOManager->GetNotKept()) {
            const std::string Reason = Item->GetLastError();
            Text += "\n" + Item->GetFileName() + ": " +
                    (Reason.empty() ? std::string("the file cannot be saved.") : Reason);
        }
    Text += "\n\nEach file is left as it was. Discard closes without these changes; Cancel "
            "keeps the data open.";
    return Text;
}

TKCAppControl::TSaveFailureChoice TKCAppControl::AskAfterChangesNotKept(const std::string& Message)
{
    // Cancel is the default, so pressing Enter out of habit keeps the data open.
    return AskAtClose(Message, QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel) ==
                   QMessageBox::Discard
               ? TSaveFailureChoice::Discard
               : TSaveFailureChoice::Cancel;
}

TKCAppControl::TSaveFailureChoice TKCAppControl::AskAfterFailedSave(const std::string& Message)
{
    // Retry is the default here, and any result other than Retry or Discard counts as Cancel, the
    // choice that keeps the data open.
    switch (AskAtClose(Message, QMessageBox::Retry | QMessageBox::Discard | QMessageBox::Cancel,
                       QMessageBox::Retry)) {
    case QMessageBox::Retry:
        return TSaveFailureChoice::Retry;
    case QMessageBox::Discard:
        return TSaveFailureChoice::Discard;
    default:
        return TSaveFailureChoice::Cancel;
    }
}

bool TKCAppControl::Shutdown()
{
    // After a refusal the documents must stay as they are, so the return comes before Clear below.
    if (!TKAppControl::Shutdown())
        return false;
    // A settings file that cannot be written was reported by the registry, once; the close
    // goes on like every other settings write at close.
    try {
        // GetColorDialog loads the custom colours when it makes the dialog; without a dialog there
        // is nothing new to store.
        if (ColorDialog)
            SaveCustomColors(ColorDialog.get(), GetDialogsKey(), "");
    } catch (const ERegistryException&) {
    }
    if (FileIOManager)
        FileIOManager->Clear(false);
    return true;
}

void TKCAppControl::UpdateSaveAction(TAction* Action)
{
    if (!FileIOManager)
        return TKAppControl::UpdateSaveAction(Action);
    // The same test CloseData makes before asking, so the save command is enabled when a close
    // would find changes.
    if (Action)
        Action->setEnabled(FileIOManager->AnyModified(false));
}

// The plug-in host's view

TKCItem* TKCAppControl::FindByResolveString(const std::string& ResolveString) const
{
    // The walk is the control's hook, which a product may answer its own way.
    return const_cast<TKCAppControl*>(this)->FindItemByResolveString(ResolveString);
}

int32_t TKCAppControl::EditedCount() const
{
    // Without an editor the count is 0 and GetEdited answers null, so a loop up to EditedCount
    // does nothing.
    return Editor ? Editor->GetItemCount() : 0;
}

TKCItem* TKCAppControl::GetEdited(int32_t Index) const
{
    return Editor ? Editor->GetItem(Index) : nullptr;
}

// New hooks

TKCFileDatabaseManagerClass TKCAppControl::GetFileDatabaseManagerClass()
{
    return &TKCFileDatabaseManager::AccessInstance;
}

TKCFileIOManagerClass TKCAppControl::GetFileIOManagerClass()
{
    return &TKCFileIOManager::AccessInstance;
}

TKCalculatorFormClass TKCAppControl::GetCalculatorFormClass()
{
    return [](QWidget* Parent) -> TKCECalculator* { return new TKCalculatorForm(Parent); };
}

TKEventLogFormClass TKCAppControl::GetEventLogFormClass()
{
    return [](QWidget* Parent) -> TEventLogForm* { return new TKEventLogForm(Parent); };
}

void TKCAppControl::GetDataFileInfo(TKDataFileInfo& Info)
{
    Info.Tag = ObjectFileMagic;
    Info.Version = 0;
    // The whole extension survives for names of up to 46 characters: 46 + 4 = 50.
    Info.CounterFileName = (GetAppName() + ".cnt").substr(0, 50);
}

void TKCAppControl::UpdateTitle()
{
    const TKAppFeatures Features = GetFeatures();
    if ((Features & afCaptionFileName) && MainForm) {
        const std::string FileName = GetCurrentFileName();
        // With the title "Korvel Application 1.00" and the file "data.kc" the caption is "Korvel
        // Application 1.00  [data.kc]"; without a file it is the title alone.
        MainForm->setWindowTitle(
            ToQString(FileName.empty() ? GetTitle() : GetTitle() + "  [" + FileName + "]"));
    }
    if (Features & afRecentFiles)
        AddRecentFile(GetCurrentFileName());
}

// Documents and classes

void TKCAppControl::NotifyMainFormShown()
{
    if (DataRootProvider)
        DataRootProvider->MainFormShown();
}

void TKCAppControl::AddDocument(TKCItem* Root, const std::string& FileName,
                                const TKFileNameEvent& OnAdjustFileName, bool UseItemFileName,
                                bool Reserved, bool ExcludeFromSaveAll)
{
    if (!Root)
        return;
    if (FileDatabaseManager && FileIOManager) {
        // Registered with the database first, because the callback below asks the database for
        // this root's name.
        FileDatabaseManager->RegisterFile(Root, FileName);
        TKCFileDatabaseManager* Database = FileDatabaseManager;
        FileIOManager->Register(
            Root, UseItemFileName,
            [Database](TKCItem* Container, std::string& Name) {
                Database->GetDocumentFileName(Container, Name);
            },
            OnAdjustFileName, Reserved, ExcludeFromSaveAll);
    }
    Documents.push_back(Root);
}

void TKCAppControl::RegisterItemClass(TKCItemClass ItemClass, bool Recurse)
{
    if (!ItemClass)
        return;
    // Starts empty for each call, so a class registered by an earlier call is registered again,
    // with its tree.
    std::vector<int16_t> Visited;
    RegisterItemClassTree(ItemClass, Visited, Recurse);
    if (IntegrityChecker)
        IntegrityChecker->AddClass(ItemClass);
}

void TKCAppControl::RegisterItemClassTree(TKCItemClass Cls, std::vector<int16_t>& Visited,
                                          bool Recurse)
{
    const auto Seen = [&Visited](TKCItemClass C) {
        return std::find(Visited.begin(), Visited.end(), C->ClassCode()) != Visited.end();
    };
    TKClassManager* Registry = TKCClassManager::Instance();
    Registry->RegisterClass(Cls, Cls->RegistryFlags());
    // Marked before descending, so a class that can contain itself, directly or through its
    // children, ends the recursion.
    Visited.push_back(Cls->ClassCode());
    // Recurse governs the bridge classes alone; child classes of a container are walked either
    // way.
    if (Recurse)
        for (int32_t I = 0; I < Cls->BridgeCount(); ++I)
            if (TKCItemClass B = Cls->GetBridgeClass(I); B && !Seen(B))
                RegisterItemClassTree(B, Visited, Recurse);
    // Child classes are walked for containers alone; other item classes are done here.
    if (!Cls->InheritsFrom(&TKC::ClassInfo))
        return;
    for (int32_t I = 0; I < Cls->ChildClassCount(); ++I) {
        TKCItemClass Child = Cls->GetChildClass(I);
        if (!Child)
            continue;
        if (!Seen(Child))
            RegisterItemClassTree(Child, Visited, Recurse);
        // The ancestors a child class shares its records with are registered too.
        for (TKCItemClass A = Child; A && A != &TKCItem::ClassInfo; A = A->ItemParent())
            if (!Seen(A) && A->RegistryFlags() > 0) {
                // Registered singly, without a walk into its bridges and children.
                Registry->RegisterClass(A, A->RegistryFlags());
                Visited.push_back(A->ClassCode());
            }
    }
}

// Shared services

TKCECalculator* TKCAppControl::GetCalculatorForm()
{
    if (!CalculatorForm) {
        if (TKCalculatorFormClass Cls = GetCalculatorFormClass()) {
            // No parent is passed, so Qt does not delete the form and CalculatorForm stays its
            // single owner.
            CalculatorForm.reset(Cls(nullptr));
            CalculatorForm->setWindowTitle(
                ToQString(GetAppName() + " " + LoadResString(rsCalculator)));
        }
    }
    return CalculatorForm.get();
}

QFileDialog* TKCAppControl::GetOpenDialog(TKInterfacedObject* Provider)
{
    if (!OpenDialog)
        OpenDialog.reset(CreateOpenDialog(nullptr, "", "", "", "", "", DefaultOpenOptions));
    // A null provider, or one without this interface, leaves the dialog as the previous caller set
    // it.
    if (auto* Types = dynamic_cast<IKCFileTypeProvider*>(Provider)) {
        const std::string E = Types->GetFileExtension();
        const std::string D = Types->GetFileDescription();
        OpenDialog->setDirectory(ToQString(Types->GetInitialFolder()));
        // For extension "kc" and description "Data" this builds "Data (*.kc)|*.kc", the label and
        // the pattern parted by a bar.
        OpenDialog->setNameFilters(FilterToNameFilters(D + " (*." + E + ")|*." + E));
        OpenDialog->setDefaultSuffix(ToQString(E));
    }
    return OpenDialog.get();
}

TColorDialog* TKCAppControl::GetColorDialog()
{
    if (!ColorDialog) {
        // Colours are loaded once, at creation; Shutdown writes them back under the same key.
        ColorDialog = std::make_unique<TColorDialog>();
        LoadCustomColors(ColorDialog.get(), GetDialogsKey(), "");
    }
    return ColorDialog.get();
}

void TKCAppControl::AddProviderImages()
{
    auto* Provider = dynamic_cast<IKCImageProvider*>(ImageProvider.get());
    if (!Provider)
        return;
    // Each list is optional on both sides; a missing one skips just its own step.
    if (TImageList* L = Provider->GetItemImages(); L && ItemImages)
        ItemImages->AddImages(*L);
    if (TImageList* L = Provider->GetTreeImages(); L && TreeImages)
        TreeImages->AddImages(*L);
    if (TImageList* L = Provider->GetActionImages(); L && GetActionImages())
        GetActionImages()->AddImages(*L);
}

void TKCAppControl::GetItemReport(TKCItemClass ItemClass, TStringList* Lines, bool Detailed)
{
    if (!Lines || !IntegrityChecker)
        return;
    // Cleared after the checks, so without a checker the caller's lines stay as they were.
    Lines->Clear();
    IntegrityChecker->BuildReport(*Lines, ItemClass, Detailed);
}

void TKCAppControl::GetPointBuffer(TPoint*& Buffer, int16_t& Capacity)
{
    // Allocated on first use and shared: points left by one caller are overwritten by the next, so
    // nobody may count on its contents across calls.
    if (PointBuffer.empty())
        PointBuffer.resize(size_t(PointBufferCapacity));
    Buffer = PointBuffer.data();
    Capacity = PointBufferCapacity;
}
