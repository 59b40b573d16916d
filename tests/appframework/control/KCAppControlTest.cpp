/*
 * Drives one application control object through its whole life: creation, start, opening data,
 * saving, closing and release. Each test fills in ControlSetup, calls MakeItemControl, and then
 * judges the result by the shared text log, the files in a temporary folder, the caught message
 * boxes and the state of the file bindings. Several tests release the control and make a second
 * one in the same folder, so that whatever the second one shows must have come from disk or from
 * the settings. Settings that shape construction must be set before MakeItemControl, while others,
 * such as Features during a close, are also changed afterwards and still take effect.
 */
#include "appframework/control/KCAppControl.h"

#include "ItemAppTestClasses.h"
#include "tests/support/MessageCatcher.h"
#include "appframework/documents/KCCompiledFileManager.h"
#include "appframework/control/KCConfigManager.h"
#include "appframework/control/KCDefDataModule.h"
#include "appframework/documents/KCFileDatabaseManager.h"
#include "appframework/documents/KCFileIOManager.h"
#include "appframework/control/KCUser.h"
#include "appframework/dialogs/KEventLogFm.h"
#include "appframework/dialogs/KorvelAboutBox.h"
#include "appframework/documents/RegistryHelpers.h"
#include "browserservices/KCECalculator.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/records/KCIntegrityChecker.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/core/QtText.h"
#include "platform/system/Registry.h"
#include "tests/support/ObjectFileWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempRegistry.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

namespace {

// The text passed to TLogged is the label that turns up in the log when the object is freed, as in
// "free compiled-file manager". The shutdown test compares these labels word for word, so a
// changed label here must be changed there too.
class TLogCompiledFiles : public TLogged<TKCCompiledFileManager> {
public:
    TLogCompiledFiles() : TLogged("compiled-file manager") {}
};
class TLogRegistry : public TLogged<TKClassManager> {
public:
    TLogRegistry() : TLogged("class registry") {}
};
class TLogCodes : public TLogged<TKUniqueIDManager> {
public:
    TLogCodes() : TLogged("unique-code manager") {}
};

// GoogleTest builds a new fixture object for each test, so the temporary folder, the temporary
// registry and the touch counter start anew every time. The control and its managers are global
// and do not, which is why SetUp and TearDown both release them.
class ItemAppControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The release comes first because freeing managers can write to the log; clearing it
        // afterwards leaves the test an empty one.
        TKAppControl::ReleaseInstance();
        TestLog().clear();
        // The reset must precede the ProgramFolder line, since assigning a whole TControlSetup
        // would overwrite a folder set earlier.
        ControlSetup() = TControlSetup();
        ControlSetup().ProgramFolder = Folder();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the control goes away while
        // its data folder and registry still exist.
        TKAppControl::ReleaseInstance();
        TestLog().clear();
    }
    // Passing 0 only looks the manager up and does not create one, so the result is null once the
    // control has been released. The tests ask again each time instead of keeping the pointer,
    // because a second control brings a second manager.
    TKCFileIOManager* FileIO() { return TKCFileIOManager::AccessInstance(0); }
    // The trailing slash matters: expected file names are built by plain joining, as in Folder() +
    // "Root1.dat", and the control's own GetDataFolder is compared with this very string.
    std::string Folder() const { return Data.Path().string() + "/"; }
    bool Exists(const std::string& Name) const
    {
        return std::filesystem::exists(Data.Path() / Name);
    }
    // A name that does not exist is no error here, as std::filesystem::remove then just returns
    // false. It also deletes an empty directory.
    void Remove(const std::string& Name) const { std::filesystem::remove(Data.Path() / Name); }
    // A change to the document bound to "Root1.dat".
    void Touch(TKCAppControl* C)
    {
        // The cast is unchecked, so this may only be called on a control that was made with the
        // test provider. A test that sets Provider to false must not use it.
        auto* P = static_cast<TTestProvider*>(C->GetDataRootProvider());
        // The counter is raised first, so the first change in a test gives "Trips 1" and the next
        // "Trips 2". It lives in the fixture and keeps counting when the control is replaced,
        // which lets a test tell from the name which change reached the disk.
        P->Roots[1]->SetName("Trips " + std::to_string(++Touches));
    }
    // The names come back in registry order, and the callers compare that order as well as the
    // contents.
    std::vector<std::string> RegisteredNames()
    {
        std::vector<std::string> Names;
        TKClassManager* R = TKCClassManager::Instance();
        for (int32_t I = 0; I < R->Count(); ++I)
            Names.push_back(R->GetEntry(I).Cls->ClassName());
        return Names;
    }

    TempRegistry Registry;
    TempDir Data;
    int Touches = 0;
};

TEST_F(ItemAppControl, StartUpBuildsTheDataSideInOrder)
{
    TTestItemControl* C = MakeItemControl();
    // The order is part of the contract: the file database manager exists and has its working
    // folder before the file I/O manager is made, and both are there before the data roots are
    // made and bound.
    EXPECT_EQ(TestLog(), (std::vector<std::string>{
                             "ask file database manager class",
                             "make file database manager",
                             "working dir " + Folder(),
                             "ask file I/O manager class",
                             "make file I/O manager",
                             "ask data-root provider class",
                             "make data roots",
                             "bind Root1",
                             "bind Root2 own name excluded",
                         }));
    EXPECT_EQ(C->GetFileDatabaseManager()->GetCounterFileName(), "Korvel Application.cnt");
    EXPECT_EQ(FileIO()->GetFileTag(), 123123123);
    EXPECT_EQ(FileIO()->GetFileVersion(), 0);
    // Flags 1 registers without binding, flags 2 binds without registering; an excluded root
    // stays out.
    auto* P = static_cast<TTestProvider*>(C->GetDataRootProvider());
    // Roots[0] is missing from the documents although its class is registered, so document index 0
    // belongs to Roots[1]. Code that maps between the two lists must allow for this shift by one.
    ASSERT_EQ(C->GetDocumentCount(), 2);
    EXPECT_EQ(C->GetDocument(0), P->Roots[1].get());
    EXPECT_EQ(C->GetDocument(1), P->Roots[2].get());
    // More classes are listed than there are roots, because registering a class brings in related
    // ones. RegistrationWithoutBridges shows the same with TAppFolder alone.
    EXPECT_EQ(RegisteredNames(),
              (std::vector<std::string>{"TAppRoot", "TAppFolder", "TAppEntry", "TAppBase",
                                        "TAppBridgeHolder", "TAppBridgedRoot", "TAppLooseFolder"}));
    ASSERT_NE(C->GetIntegrityChecker(), nullptr);
    EXPECT_EQ(C->GetIntegrityChecker()->GetClasses(),
              std::vector<TKCItemClass>{&TAppRoot::ClassInfo});
    // The binding asks the file database for the document's file.
    EXPECT_EQ(C->GetFileDatabaseManager()->GetFiles().size(), 2u);
    EXPECT_EQ(FileIO()->FindItem(P->Roots[1].get())->GetFileName(), Folder() + "Root1.dat");
    EXPECT_TRUE(FileIO()->FindItem(P->Roots[2].get())->GetExcludeFromSaveAll());

    EXPECT_EQ(C->ViewConfigs, P->Roots[0].get());
    EXPECT_EQ(C->ConfigRoot2, nullptr);
    EXPECT_EQ(C->ConfigRoot3, P->Roots[2].get());
    auto* Rights = dynamic_cast<TKCConfigManager*>(C->GetConfigManager());
    ASSERT_NE(Rights, nullptr);
    EXPECT_EQ(Rights->GetDataRoot(), P->Users.get());
    EXPECT_EQ(C->GetActionImages(), &C->GetDataModule()->DefKCActImages);
    EXPECT_EQ(C->GetItemImages(), &C->GetDataModule()->DefKCImages);
    EXPECT_EQ(C->GetDataFolder(), Folder());
    EXPECT_EQ(C->GetCounterFileName(), "Korvel Application.cnt");
    EXPECT_TRUE(C->ConfirmDelete);
}

TEST_F(ItemAppControl, ShutdownReleasesEverythingInOrder)
{
    // The logging classes have to be in place before MakeItemControl, so that the instances the
    // control works with are the ones that report their release. The log is then cleared to drop
    // the start-up lines.
    InstallLoggingManagers();
    KAccessInstance<TKCCompiledFileManager, TLogCompiledFiles>(1);
    KAccessInstance<TKClassManager, TLogRegistry>(1);
    KAccessInstance<TKUniqueIDManager, TLogCodes>(1);
    MakeItemControl();
    TestLog().clear();
    TKAppControl::ReleaseInstance();
    // The data side is taken down in the reverse of its creation: data roots, then the file I/O
    // manager, then the file database manager. The roots therefore never outlive the managers that
    // hold their bindings.
    EXPECT_EQ(TestLog(), (std::vector<std::string>{
                             "free compiled-file manager",
                             "free data roots",
                             "free file I/O manager",
                             "free file database manager",
                             "free class registry",
                             "free unique-code manager",
                             "free event log",
                             "free cursor manager",
                             "free observer manager",
                             "free configuration manager",
                             "free process gate",
                         }));
    EXPECT_EQ(TKCAbsManager::AccessInstance(0), nullptr);
    EXPECT_EQ(TKCFileIOManager::AccessInstance(0), nullptr);
    EXPECT_EQ(TKCFileDatabaseManager::AccessInstance(0), nullptr);
}

TEST_F(ItemAppControl, RegistrationWithoutBridges)
{
    ControlSetup().Provider = false;
    TTestItemControl* C = MakeItemControl();
    C->RegisterItemClass(&TAppFolder::ClassInfo, false);
    // Compared with the list in the start-up test, TAppBridgedRoot is absent after
    // TAppBridgeHolder: the class on the far side of the bridge is not followed here.
    EXPECT_EQ(RegisteredNames(), (std::vector<std::string>{"TAppFolder", "TAppEntry", "TAppBase",
                                                           "TAppBridgeHolder", "TAppLooseFolder"}));
    EXPECT_EQ(C->GetDocumentCount(), 0);
}

TEST_F(ItemAppControl, TheProductsFeatures)
{
    ControlSetup().Features = 0x2F3;
    ControlSetup().CurrentFileName = "/data/Padrel.dat";
    TTestItemControl* C = MakeItemControl();
    QWidget Main;
    Main.setWindowTitle("unchanged");
    C->MainForm = &Main;
    {
        // The stored folder is one that exists but differs from the program folder, so if the
        // start did read it, GetDataFolder would show it. The block also ends R before the control
        // starts.
        TRegistry R;
        ASSERT_TRUE(R.OpenKey(C->GetDefaultsKey(), true));
        R.WriteString("Working Dir", "/");
    }
    MessageCatcher Messages;
    C->DoStart();
    C->DoDelayedStart();
    EXPECT_EQ(C->GetDataFolder(), Folder()); // no "Working Dir"
    Touch(C);
    C->DoShutdown();
    // Saved at close without a question; the counter beside the files.
    EXPECT_EQ(Messages.Count(), 0u);
    EXPECT_TRUE(Exists("Root1.dat"));
    EXPECT_TRUE(Exists("Korvel Application.cnt"));
    // Besides saving, the shutdown has dropped the bindings. The caption and the recent files stay
    // untouched although a main form and a current file name were both supplied.
    EXPECT_TRUE(FileIO()->GetItems().empty());
    EXPECT_EQ(Main.windowTitle(), "unchanged");
    EXPECT_EQ(C->GetRecentFiles().Count(), 0);

    // The next run loads what was saved.
    TKAppControl::ReleaseInstance();
    // The new control starts with new documents, so the name "Trips 1" can only have come from the
    // file. Loading must not count as a change either, hence the check that nothing is modified.
    C = MakeItemControl();
    C->DoDelayedStart();
    auto* P = static_cast<TTestProvider*>(C->GetDataRootProvider());
    EXPECT_EQ(P->Roots[1]->GetName(), "Trips 1");
    EXPECT_FALSE(FileIO()->AnyModified(false));
}

TEST_F(ItemAppControl, UnreadableFilesAreReported)
{
    ControlSetup().Features = afLoadAllOnOpen | afBindDocuments | afDataInProgramFolder;
    {
        // The stream is confined to a block so that its destructor flushes and closes the file
        // before OpenData reads it.
        std::ofstream Bad(Data.Path() / "Root1.dat", std::ios::binary);
        Bad << "not an object file";
    }
    TTestItemControl* C = MakeItemControl();
    MessageCatcher Messages;
    C->OpenData(false);
    // ASSERT rather than EXPECT, because the next line indexes the first text and must not run on
    // an empty list.
    ASSERT_EQ(Messages.Count(), 1u);
    EXPECT_NE(Messages.Texts()[0].find("Root1.dat"), std::string::npos);
    EXPECT_TRUE(Exists("Root1.dat.bad"));
}

TEST_F(ItemAppControl, ClosingAsksBeforeSaving)
{
    ControlSetup().Features =
        afSaveOnClose | afAskSaveChanges | afBindDocuments | afDataInProgramFolder;
    TTestItemControl* C = MakeItemControl();
    C->OpenData(true);
    // Each row gives whether the document was changed, the button pressed, how many questions are
    // expected and whether the file must then exist. The last row has no change, so its answer is
    // never asked for.
    struct {
        bool Modified;
        QMessageBox::StandardButton Answer;
        size_t Questions;
        bool Saved;
    } const Cases[] = {
        {true, QMessageBox::Yes, 1, true},
        {true, QMessageBox::No, 1, false},
        {false, QMessageBox::No, 0, false},
    };
    for (const auto& Case : Cases) {
        // Each row must start clean. The Yes row leaves a file behind that would make the No row
        // look saved, and the No row may leave a modified flag that would bring up a question in
        // the last row.
        Remove("Root1.dat");
        for (const auto& Binding : FileIO()->GetItems())
            Binding->SetModified(false);
        if (Case.Modified)
            Touch(C);
        // A new catcher for each row restarts the message count at zero and supplies that row's
        // answer.
        MessageCatcher Messages(Case.Answer);
        C->CloseData(true, false);
        EXPECT_EQ(Messages.Count(), Case.Questions);
        EXPECT_EQ(Exists("Root1.dat"), Case.Saved);
        if (Case.Questions) {
            EXPECT_EQ(Messages.Texts()[0], "Save changes?");
        }
    }
    // Without afSaveOnClose a Yes saves nothing; Force saves every document.
    ControlSetup().Features = afAskSaveChanges | afBindDocuments | afDataInProgramFolder;
    Remove("Root1.dat");
    MessageCatcher Messages(QMessageBox::Yes);
    C->CloseData(true, false);
    EXPECT_FALSE(Exists("Root1.dat"));
    C->CloseData(false, true);
    EXPECT_TRUE(Exists("Root1.dat"));
}

// A start that raised before its second phase opened the data: the user's change to the empty
// documents of that run is not kept, as the close says, and the close leaves the data file and
// the counter as they were; the next whole start saves as ever.
TEST_F(ItemAppControl, AStartThatFailedBeforeTheDataWasOpenedWritesNothingAtTheClose)
{
    ControlSetup().Features =
        afCounterFile | afDataInProgramFolder | afLoadAllOnOpen | afSaveOnClose | afBindDocuments;
    const std::string Counter = Folder() + "Korvel Application.cnt";
    // The counter file holds a four-byte little-endian number. Starting from 5000, the first whole
    // run leaves 5001; the run that never opens its data must leave 5001 alone, and the whole run
    // after it leaves 5002.
    WriteFileBytes(Counter, LE32(5000));
    TTestItemControl* C = MakeItemControl();
    C->DoDelayedStart();
    Touch(C);
    ASSERT_TRUE(C->Shutdown());
    // The bytes on disk after a good run are the reference for the later comparisons. The check
    // that they are not empty keeps those comparisons from passing on two missing files.
    const TBytes Document = ReadFileBytes(Folder() + "Root1.dat");
    const TBytes Codes = ReadFileBytes(Counter);
    ASSERT_FALSE(Document.empty());
    ASSERT_EQ(Codes, LE32(5001));

    TKAppControl::ReleaseInstance();
    C = MakeItemControl();
    // The start raised here: DelayedStart, and with it OpenData, never ran.
    Touch(C);
    ASSERT_TRUE(FileIO()->AnyModified(false));
    MessageCatcher Messages(QMessageBox::Discard);
    EXPECT_TRUE(C->Shutdown());
    EXPECT_EQ(Messages.Texts(),
              std::vector<std::string>{
                  "Your changes to these files are not kept:\n\n" + Folder() +
                  "Root1.dat: The data file " + Folder() +
                  "Root1.dat was not read when the program started; it is not saved over.\n\n"
                  "Each file is left as it was. Discard closes without these changes; Cancel "
                  "keeps the data open."});
    EXPECT_EQ(ReadFileBytes(Folder() + "Root1.dat"), Document);
    EXPECT_EQ(ReadFileBytes(Counter), Codes);

    TKAppControl::ReleaseInstance();
    C = MakeItemControl();
    C->DoDelayedStart();
    auto* P = static_cast<TTestProvider*>(C->GetDataRootProvider());
    // The failed run changed the name to "Trips 2", so finding "Trips 1" proves that change was
    // not written. The next Touch makes it "Trips 3", and the saved file then has to differ from
    // the reference.
    EXPECT_EQ(P->Roots[1]->GetName(), "Trips 1");
    Touch(C);
    ASSERT_TRUE(C->Shutdown());
    EXPECT_NE(ReadFileBytes(Folder() + "Root1.dat"), Document);
    EXPECT_EQ(ReadFileBytes(Counter), LE32(5002));
}

// A document whose load raised at the start is never read: the user's change to it is not saved
// over its file, and the close says so in one warning box, with why. Cancel keeps the data open,
// still changed; Discard closes without the change. The file stays as it was either way.
TEST_F(ItemAppControl, TheCloseSaysWhichChangesToADocumentNeverReadAreNotKept)
{
    ControlSetup().Features =
        afDataInProgramFolder | afLoadAllOnOpen | afSaveOnClose | afBindDocuments;
    TTestItemControl* C = MakeItemControl();
    C->DoDelayedStart();
    Touch(C);
    ASSERT_TRUE(C->Shutdown());
    const TBytes Document = ReadFileBytes(Folder() + "Root1.dat");
    ASSERT_FALSE(Document.empty());

    TKAppControl::ReleaseInstance();
    C = MakeItemControl();
    auto* P = static_cast<TTestProvider*>(C->GetDataRootProvider());
    TKCFileDatabaseManager* Db = C->GetFileDatabaseManager();
    // The binding made at start-up is replaced by one with a file-name callback of the test's own.
    // It has to be removed first, and all this must happen before DoDelayedStart, which does the
    // loading.
    FileIO()->Unregister(P->Roots[1].get(), false);
    bool Raise = true;
    FileIO()->Register(
        P->Roots[1].get(), false,
        [&Raise, Db](TKCItem* Root, std::string& Name) {
            // std::exchange returns the old value and stores false, so only the first call raises.
            // Later calls give the real name, which the close needs for its message. Raise is
            // captured by reference and must stay alive as long as the binding can call this.
            if (std::exchange(Raise, false))
                throw std::runtime_error("The disk went away.");
            Db->GetDocumentFileName(Root, Name);
        },
        nullptr, false, false);
    C->DoDelayedStart();
    // Shows that the callback really ran, and so raised, during the start. Without this the rest
    // could pass or fail for another reason.
    ASSERT_FALSE(Raise);
    Touch(C);
    const std::string Said =
        "Your changes to these files are not kept:\n\n" + Folder() + "Root1.dat: The data file " +
        Folder() +
        "Root1.dat could not be read (The disk went away.); it is not saved over.\n\n"
        "Each file is left as it was. Discard closes without these changes; Cancel keeps the "
        "data open.";

    MessageCatcher Messages(QMessageBox::Cancel);
    EXPECT_FALSE(C->Shutdown());
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>{Said});
    ASSERT_EQ(Messages.Count(), 1u);
    EXPECT_EQ(Messages.Icons()[0], QMessageBox::Warning);
    EXPECT_EQ(Messages.Buttons()[0], QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_TRUE(FileIO()->AnyModified(false));
    EXPECT_FALSE(FileIO()->GetItems().empty());
    EXPECT_EQ(ReadFileBytes(Folder() + "Root1.dat"), Document);

    // The same catcher goes on collecting, so the second close adds its text to the first. Two
    // equal entries show that the warning is given again in full after a Cancel.
    Messages.SetAnswer(QMessageBox::Discard);
    EXPECT_TRUE(C->Shutdown());
    EXPECT_EQ(Messages.Texts(), (std::vector<std::string>{Said, Said}));
    EXPECT_TRUE(FileIO()->GetItems().empty());
    EXPECT_EQ(ReadFileBytes(Folder() + "Root1.dat"), Document);
}

TEST_F(ItemAppControl, SaveActionFollowsTheDocuments)
{
    TTestItemControl* C = MakeItemControl();
    TActionList List;
    TAction Save(&List);
    C->SaveFileUpdate(&Save);
    EXPECT_FALSE(Save.isEnabled());
    Touch(C);
    C->SaveFileUpdate(&Save);
    EXPECT_TRUE(Save.isEnabled());
    TKAppControl::ReleaseInstance();

    // Without the managers it is always enabled, and documents are only listed.
    ControlSetup().FileManagers = false;
    C = MakeItemControl();
    // The action starts out disabled, so that finding it enabled shows the update did it.
    Save.setEnabled(false);
    C->SaveFileUpdate(&Save);
    EXPECT_TRUE(Save.isEnabled());
    EXPECT_EQ(C->GetDocumentCount(), 2);
    EXPECT_EQ(C->GetDataFolder(), Folder());
    // Opening and even a forced close must get through without file managers; they simply write
    // nothing.
    C->OpenData(true);
    C->CloseData(false, true);
    EXPECT_FALSE(Exists("Root1.dat"));
}

TEST_F(ItemAppControl, WorkingFolderInTheSettings)
{
    ControlSetup().Features = afReadWorkingDir | afWriteWorkingDir;
    std::filesystem::create_directory(Data.Path() / "maps");
    std::filesystem::create_directory(Data.Path() / "other");
    TTestItemControl* C = MakeItemControl();
    {
        TRegistry R;
        ASSERT_TRUE(R.OpenKey(C->GetDefaultsKey(), true));
        // The folder is stored without a trailing slash and GetDataFolder reports it with one. The
        // write-back further down does the same: "other" goes in and "other/" is read from the
        // settings.
        R.WriteString("Working Dir", Folder() + "maps");
    }
    C->DoStart();
    EXPECT_EQ(C->GetDataFolder(), Folder() + "maps/");
    C->GetFileDatabaseManager()->SetWorkingDir(Folder() + "other");
    C->SaveSettingsToRegistry();
    TRegistry R;
    ASSERT_TRUE(R.OpenKey(C->GetDefaultsKey(), false));
    EXPECT_EQ(R.ReadString("Working Dir"), Folder() + "other/");
}

TEST_F(ItemAppControl, CaptionAndRecentFiles)
{
    ControlSetup().Features = afCaptionFileName | afRecentFiles;
    TTestItemControl* C = MakeItemControl();
    QWidget Main;
    C->MainForm = &Main;
    C->UpdateTitle();
    EXPECT_EQ(FromQString(Main.windowTitle()), "Korvel Application 1.00");
    EXPECT_EQ(C->GetRecentFiles().Count(), 0);
    // The name changes after the control was made, so UpdateTitle has to ask for it on each call.
    // The same call also puts the file on the recent list, whereas the earlier one with no file
    // name added nothing.
    ControlSetup().CurrentFileName = "/data/trip.dat";
    C->UpdateTitle();
    EXPECT_EQ(FromQString(Main.windowTitle()), "Korvel Application 1.00  [/data/trip.dat]");
    ASSERT_EQ(C->GetRecentFiles().Count(), 1);
    EXPECT_EQ(C->GetRecentFiles()[0], "/data/trip.dat");
}

TEST_F(ItemAppControl, SharedDialogsAndBindingsAtShutdown)
{
    ControlSetup().Features = 0;
    TTestItemControl* C = MakeItemControl();
    TColorDialog* D = C->GetColorDialog();
    EXPECT_EQ(C->GetColorDialog(), D);
    EXPECT_EQ(D->CustomColors.Count(), 0);
    D->CustomColors.Add("ColorA=FFFFFF");
    D->CustomColors.Add("ColorB=0000FF");
    TKCECalculator* Calculator = C->GetCalculatorForm();
    ASSERT_NE(Calculator, nullptr);
    EXPECT_EQ(C->GetCalculatorForm(), Calculator);
    EXPECT_EQ(FromQString(Calculator->windowTitle()), "Korvel Application Calculator");
    ASSERT_NE(C->GetAboutBox(), nullptr);
    EXPECT_EQ(C->GetAboutBox()->ApplicationName, "Korvel Application");
    EXPECT_TRUE(C->HasAboutBox());

    // The close stores the custom colours, and the next control reads them back in their original
    // order. The temporary registry belongs to the fixture and so outlives the first control.
    C->DoShutdown();
    EXPECT_TRUE(FileIO()->GetItems().empty());
    TKAppControl::ReleaseInstance();
    C = MakeItemControl();
    ASSERT_EQ(C->GetColorDialog()->CustomColors.Count(), 2);
    EXPECT_EQ(C->GetColorDialog()->CustomColors[1], "ColorB=0000FF");
}

// Custom colours that cannot be written, the settings file being a folder: the close goes on to
// drop the bindings, as with every other setting of the session that cannot be kept.
TEST_F(ItemAppControl, CustomColoursThatCannotBeStoredDoNotStopTheClose)
{
    ControlSetup().Features = afBindDocuments;
    TTestItemControl* C = MakeItemControl();
    // Makes sure there are bindings to drop; otherwise the final check for an empty list would
    // prove nothing.
    ASSERT_FALSE(FileIO()->GetItems().empty());
    C->GetColorDialog()->CustomColors.Add("ColorA=FFFFFF");
    // The file has to go before a directory can be created under the same name. With a directory
    // in its place, the settings can no longer be written there.
    std::filesystem::remove(Registry.UserFile());
    std::filesystem::create_directory(Registry.UserFile());
    // Starts as false so that a Shutdown that throws fails the check below as well.
    bool Closed = false;
    EXPECT_NO_THROW(Closed = C->Shutdown());
    EXPECT_TRUE(Closed);
    EXPECT_TRUE(FileIO()->GetItems().empty());
    std::filesystem::remove(Registry.UserFile());
}

TEST_F(ItemAppControl, OpenDialogFromAFileTypeProvider)
{
    class TTypes : public TKInterfacedObject, public IKCFileTypeProvider {
    public:
        std::string GetFileExtension() override { return "gps"; }
        std::string GetFileDescription() override { return "GPS tracks"; }
        std::string GetInitialFolder() override { return Dir; }
        std::string Dir;
    } Types;
    Types.Dir = Data.Path().string();
    TTestItemControl* C = MakeItemControl();
    QFileDialog* D = C->GetOpenDialog(nullptr);
    ASSERT_NE(D, nullptr);
    // One dialog is shared and set up again on each call. The filter is put together from the
    // description and the extension, "GPS tracks" and "gps" giving "GPS tracks (*.gps)", and it
    // replaces earlier filters instead of joining them.
    EXPECT_EQ(C->GetOpenDialog(&Types), D);
    EXPECT_EQ(D->nameFilters(), QStringList{"GPS tracks (*.gps)"});
    EXPECT_EQ(D->defaultSuffix(), "gps");
    EXPECT_EQ(D->directory().absolutePath().toStdString(), Types.Dir);
}

TEST_F(ItemAppControl, ProviderImagesJoinTheDefaultLists)
{
    ControlSetup().ImageProvider = true;
    TTestItemControl* C = MakeItemControl();
    ASSERT_NE(C->GetImageProvider(), nullptr);
    EXPECT_EQ(C->GetItemImages()->Count(), 1);
    EXPECT_EQ(C->GetTreeImages()->Count(), 2);
    EXPECT_EQ(C->GetActionImages()->Count(), 1);
    // The default list counted before the provider's images.
    EXPECT_EQ(C->GetBaseActionImageCount(), 0);
    C->NotifyMainFormShown();
    EXPECT_EQ(TestLog().back(), "main window shown");
    // GetEventLogFormClass yields something that can be called with a parent to make the form.
    // With a null parent nothing else owns the result, so the unique_ptr does.
    std::unique_ptr<TEventLogForm> Log(C->GetEventLogFormClass()(nullptr));
    EXPECT_NE(dynamic_cast<TKEventLogForm*>(Log.get()), nullptr);
}

TEST_F(ItemAppControl, FindByCode)
{
    TTestItemControl* C = MakeItemControl();
    auto* P = static_cast<TTestProvider*>(C->GetDataRootProvider());
    TKC* Doc = P->Roots[2].get();
    auto* Folder = static_cast<TKC*>(Doc->AddChildOfClass(&TAppFolder::ClassInfo));
    TKCItem* Deep = Folder->AddChildOfClass(&TAppEntry::ClassInfo);
    // A document by class code first, then a document or a direct child by unique code.
    EXPECT_EQ(C->FindItemByCode(3309), P->Roots[1].get());
    EXPECT_EQ(C->FindItemByCode(12), Doc);
    EXPECT_EQ(C->FindItemByCode(Folder->GetUniqueCode()), Folder);
    // Deep is a grandchild of the document. The search covers documents and their direct children
    // only, so its code finds nothing.
    EXPECT_EQ(C->FindItemByCode(Deep->GetUniqueCode()), nullptr);
    EXPECT_EQ(C->FindItemByCode(10), nullptr); // Root0 is no document
}

TEST_F(ItemAppControl, ResolveStringWalks)
{
    TTestItemControl* C = MakeItemControl();
    auto* P = static_cast<TTestProvider*>(C->GetDataRootProvider());
    TKC* Doc = P->Roots[2].get();
    auto* Folder = static_cast<TKC*>(Doc->AddChildOfClass(&TAppFolder::ClassInfo));
    TKCItem* Entry = Folder->AddChildOfClass(&TAppEntry::ClassInfo);
    auto* Holder =
        static_cast<TAppBridgeHolder*>(Folder->AddChildOfClass(&TAppBridgeHolder::ClassInfo));
    TKCItem* Far = Holder->Bridged->AddChildOfClass(&TAppEntry::ClassInfo);
    TKCItem* Gone = Holder->Bridged->AddChildOfClass(&TAppEntry::ClassInfo);
    // The string must be taken while the item still exists. Deleting the item afterwards leaves a
    // well-formed string whose last target is gone.
    const std::string GoneString = Gone->GetResolveString(true);
    delete Gone;

    const std::string D = std::to_string(Doc->GetUniqueCode());
    const std::string F = std::to_string(Folder->GetUniqueCode());
    struct {
        std::string Text;
        TKCItem* Expected;
    } const Cases[] = {
        {Entry->GetResolveString(true), Entry},
        {Doc->GetResolveString(true), Doc},
        {"0," + D, Doc},
        {Far->GetResolveString(true), Far},
        {Holder->Bridged->GetResolveString(true), Holder->Bridged.get()},
        {"0," + D + "," + std::to_string(Holder->GetUniqueCode()) + ",#0", Holder->Bridged.get()},
        // A step that is "#" alone, or no bridge step, ends the walk.
        {"0," + D + "," + F + ",#", Folder},
        {"0," + D + "," + F + ",7", Folder},
        // A gone item of a tree whose root cannot be referenced stands for that root.
        {GoneString, Holder->Bridged.get()},
        {Entry->GetResolveString(true) + "0", nullptr},
        {"0," + D + ",999999", nullptr},
        {"1," + D + "," + F, nullptr},
        {"0,11," + F, nullptr}, // Root1 holds no such item
        {"0,10," + F, nullptr}, // Root0 is no document
        {"0," + D + ",x", nullptr},
        {"0," + D + "," + F + ",#9,5", nullptr},
        {"", nullptr},
        {"0", nullptr},
    };
    // The text is added to the failure message because a loop would otherwise not show which row
    // failed.
    for (const auto& Case : Cases)
        EXPECT_EQ(C->FindItemByResolveString(Case.Text), Case.Expected) << Case.Text;
}

TEST_F(ItemAppControl, ClassReport)
{
    TTestItemControl* C = MakeItemControl();
    TStringList Lines;
    C->GetClassReport(&TAppBase::ClassInfo, &Lines, true);
    const std::vector<std::string> Expected = {
        "NOTE: Field names unique identifier listed in curly brackets {}",
        "",
        "1. Base (2 Fields) - TAppBase",
        "\tDisplay Name  - String {D}",
        "\tUnique ID  - Integer Number {U}",
        "",
    };
    std::vector<std::string> Head;
    // The loop stops at the shorter of the two lengths, so a report that is too short shows up as
    // a difference and not as an index out of range.
    for (int I = 0; I < Lines.Count() && I < int(Expected.size()); ++I)
        Head.push_back(Lines[I]);
    EXPECT_EQ(Head, Expected);
    // The integrity checker's report follows.
    EXPECT_GT(Lines.Count(), int(Expected.size()));
    // With neither a class nor a list there is nothing to compare; the call only has to return.
    C->GetClassReport(nullptr, nullptr, false);

    // The whole registry: a numbered list of its item classes, then one section each.
    TKAppControl::ReleaseInstance();
    ControlSetup().Features = 0;
    C = MakeItemControl();
    TKClassManager* R = TKCClassManager::Instance();
    // Folder is registered before Entry, yet the report lists Entry first, so it sorts by name and
    // not by registration. It also replaces what Lines held from the first report.
    R->RegisterClass(&TAppFolder::ClassInfo, 0);
    R->RegisterClass(&TAppEntry::ClassInfo, 0);
    C->GetClassReport(nullptr, &Lines, false);
    EXPECT_EQ(Lines[2], "1. Entry");
    EXPECT_EQ(Lines[3], "2. Folder");
    EXPECT_EQ(Lines[4], "");
    EXPECT_EQ(Lines[5], "1. Entry (2 Fields)");
    // Counting lines: the section heading is 5, its two fields are 6 and 7, and a blank follows at
    // 8. The second heading is 9, with three fields after it and a closing blank.
    EXPECT_EQ(Lines[8], "");
    EXPECT_EQ(Lines[9], "2. Folder (3 Fields)");
    EXPECT_EQ(Lines[Lines.Count() - 1], "");
    // Without a checker there is no item report.
    Lines.Add("kept");
    C->GetItemReport(&TAppEntry::ClassInfo, &Lines, false);
    EXPECT_EQ(Lines[Lines.Count() - 1], "kept");
}

TEST_F(ItemAppControl, PointBufferIsShared)
{
    TTestItemControl* C = MakeItemControl();
    TPoint* A = nullptr;
    TPoint* B = nullptr;
    int16_t CapA = 0, CapB = 0;
    C->GetPointBuffer(A, CapA);
    C->GetPointBuffer(B, CapB);
    // Both callers get the same memory, so the second one overwrites the first one's points. The
    // capacity 32767 is the largest int16_t, which makes 32766 the last valid index.
    EXPECT_EQ(A, B);
    EXPECT_EQ(CapA, 32767);
    EXPECT_EQ(CapB, 32767);
    A[32766] = TPoint(1, 2); // the whole capacity is there
}

// A folder stands where the data file must go: the save fails and the user decides.
TEST_F(ItemAppControl, AFailedSaveAtCloseIsNeverSilent)
{
    ControlSetup().Features = afSaveOnClose | afBindDocuments | afDataInProgramFolder;
    TTestItemControl* C = MakeItemControl();
    C->OpenData(true);
    std::vector<std::string> Asked;
    std::vector<TKCAppControl::TSaveFailureChoice> Answers;
    // Stands in for the question to the user. The message is stored first, so the first call reads
    // Answers at index 0, and at() throws if more is asked than the step allows for. Asked must be
    // cleared before each step, since its size selects the answer.
    ControlSetup().OnSaveFailure = [&](const std::string& Message) {
        Asked.push_back(Message);
        const auto Answer = Answers.at(Asked.size() - 1);
        // The user frees the file's place before retrying the second time.
        if (Asked.size() == 2)
            std::filesystem::remove(Data.Path() / "Root1.dat");
        return Answer;
    };
    Touch(C);
    // Saving writes a temporary file and then renames it to the final name. A directory under that
    // name makes the rename fail while leaving everything else in working order.
    std::filesystem::create_directory(Data.Path() / "Root1.dat");

    // Cancel: the data stays open and modified, the bindings stay.
    Answers = {TKCAppControl::TSaveFailureChoice::Cancel};
    EXPECT_FALSE(C->CloseData(false, false));
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_NE(Asked[0].find(Folder() + "Root1.dat"), std::string::npos) << Asked[0];
    EXPECT_NE(Asked[0].find("Unable to rename temporary output file"), std::string::npos)
        << Asked[0];
    EXPECT_TRUE(FileIO()->AnyModified(false));
    // Shutdown goes no further: the settings and the bindings are kept.
    Asked.clear();
    EXPECT_FALSE(C->Shutdown());
    EXPECT_EQ(Asked.size(), 1u);
    EXPECT_FALSE(FileIO()->GetItems().empty());
    EXPECT_TRUE(FileIO()->AnyModified(false));

    // Retry twice: the first fails again, the second finds the place free and saves.
    Asked.clear();
    // The trace is: save fails, first question, Retry; save fails, second question, the directory
    // is removed, Retry; the third save succeeds. That makes two questions for three attempts.
    Answers = {TKCAppControl::TSaveFailureChoice::Retry, TKCAppControl::TSaveFailureChoice::Retry};
    EXPECT_TRUE(C->CloseData(false, false));
    EXPECT_EQ(Asked.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_regular_file(Data.Path() / "Root1.dat"));
    EXPECT_FALSE(FileIO()->AnyModified(false));

    // Discard: the close goes on without the changes.
    Touch(C);
    // The retry left a regular file here, so it is cleared away before the directory can block the
    // name again.
    std::filesystem::remove(Data.Path() / "Root1.dat");
    std::filesystem::create_directory(Data.Path() / "Root1.dat");
    Asked.clear();
    Answers = {TKCAppControl::TSaveFailureChoice::Discard};
    EXPECT_TRUE(C->Shutdown());
    EXPECT_EQ(Asked.size(), 1u);
    EXPECT_TRUE(FileIO()->GetItems().empty());
    // The directory is still in place, so Discard did not force a file into its position.
    EXPECT_TRUE(std::filesystem::is_directory(Data.Path() / "Root1.dat"));
}

TEST_F(ItemAppControl, TheSaveFailureQuestionOffersRetryDiscardAndCancel)
{
    ControlSetup().Features = afSaveOnClose | afBindDocuments | afDataInProgramFolder;
    TTestItemControl* C = MakeItemControl();
    C->OpenData(true);
    Touch(C);
    std::filesystem::create_directory(Data.Path() / "Root1.dat");
    std::vector<QMessageBox::StandardButtons> Buttons;
    // CloseData does not return until the box is answered, so the buttons must be read from inside
    // the box's own event loop. A timer started beforehand fires there and looks at the active
    // modal window.
    auto* Timer = new QTimer(qApp);
    Timer->setInterval(1);
    QObject::connect(Timer, &QTimer::timeout, [&Buttons] {
        // The cast gives null when no modal window is open or when it is not a message box. Only
        // the first sighting is recorded, since the timer may fire several times for one box.
        if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            if (Box->isVisible() && Buttons.empty())
                Buttons.push_back(Box->standardButtons());
    });
    Timer->start();
    MessageCatcher Messages(QMessageBox::Cancel);
    EXPECT_FALSE(C->CloseData(false, false));
    // Deleting the timer ends its connection, so the lambda cannot run again once the local
    // Buttons it refers to is gone.
    delete Timer;
    ASSERT_EQ(Messages.Count(), 1u);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this phrase.
    EXPECT_EQ(Messages.Texts()[0].rfind("Your changes could not be saved:", 0), 0u);
    EXPECT_NE(Messages.Texts()[0].find("Root1.dat"), std::string::npos);
    ASSERT_EQ(Buttons.size(), 1u);
    EXPECT_EQ(Buttons[0], QMessageBox::Retry | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_TRUE(FileIO()->AnyModified(false));
}

} // namespace
