/*
 * Tests the item application control as a whole: which managers it makes and in what order, how it
 * registers classes and binds documents, and how it opens, saves, searches and reports on them.
 * The order is checked through TestLog(), to which the fakes and logging classes write, so a test
 * clears it just before the step it looks at. ControlSetup() decides what the next control is
 * given, and a test that needs a second control must release the first. The fixture resets both
 * around a test.
 */
#include "appframework/KCAppControl.h"

#include "ItemAppTestClasses.h"
#include "MessageCatcher.h"
#include "appframework/KCCompiledFileManager.h"
#include "appframework/KCConfigManager.h"
#include "appframework/KCDefDataModule.h"
#include "appframework/KCUser.h"
#include "appframework/RegistryHelpers.h"
#include "itemframework/KCClassManager.h"
#include "itemframework/KCIntegrityChecker.h"
#include "itemframework/KUniqueIDManager.h"
#include "platform/ActionList.h"
#include "platform/ColorDialog.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "tests/support/TempRegistry.h"

#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// This class and the two after it only add log lines to real managers, so that the shutdown test
// can see when they are freed.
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

class ItemAppControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A control left over from elsewhere goes first, since its release writes log lines; the
        // log is cleared after that. The setup is static and would otherwise keep the changes of
        // the test before.
        TKAppControl::ReleaseInstance();
        TestLog().clear();
        ControlSetup() = TControlSetup();
    }
    void TearDown() override
    {
        // Released here and not later, because the Registry member is destroyed after TearDown()
        // and has to be there while the control goes.
        TKAppControl::ReleaseInstance();
        TestLog().clear();
    }
    // The argument 0 looks the instance up without making one, so the result is null once the
    // control has been released.
    TFakeFileIO* FileIO() { return TFakeFileIO::AccessInstance(0); }
    std::vector<std::string> RegisteredNames()
    {
        std::vector<std::string> Names;
        TKClassManager* R = TKCClassManager::Instance();
        for (int32_t I = 0; I < R->Count(); ++I)
            Names.push_back(R->GetEntry(I).Cls->ClassName());
        return Names;
    }

    TempRegistry Registry;
};

TEST_F(ItemAppControl, StartUpBuildsTheDataSideInOrder)
{
    TTestItemControl* C = MakeItemControl();
    // The file managers come before the provider because the roots are bound to them as soon as
    // they exist. A bound root is first asked for its file name and then registered. Root0 has no
    // bind flag and Root3 is excluded, so neither appears.
    EXPECT_EQ(TestLog(), (std::vector<std::string>{
                             "ask file database manager class",
                             "make file database manager",
                             "counter file Korvel Application.cnt",
                             "working dir /opt/test/",
                             "ask file I/O manager class",
                             "make file I/O manager",
                             "file tag 123123123",
                             "file version 0",
                             "ask data-root provider class",
                             "make data roots",
                             "file of Root1: Root1.dat",
                             "bind Root1",
                             "file of Root2: Root2.dat",
                             "bind Root2 own name excluded",
                         }));
    // Flags 1 registers without binding, flags 2 binds without registering; an excluded root
    // stays out.
    auto* P = static_cast<TTestProvider*>(C->GetDataRootProvider());
    ASSERT_EQ(C->GetDocumentCount(), 2);
    EXPECT_EQ(C->GetDocument(0), P->Roots[1].get());
    EXPECT_EQ(C->GetDocument(1), P->Roots[2].get());
    // A class appears once even though the folder lists itself and entries can be reached by
    // several paths. Root1 has no register flag, so its class is missing here although it is a
    // document.
    EXPECT_EQ(RegisteredNames(),
              (std::vector<std::string>{"TDocRoot", "TDocFolder", "TDocEntry", "TDocBase",
                                        "TBridgeHolder", "TBridgedRoot", "TDocLooseFolder"}));
    ASSERT_NE(C->GetIntegrityChecker(), nullptr);
    EXPECT_EQ(C->GetIntegrityChecker()->GetClasses(),
              std::vector<TKCItemClass>{&TDocRoot::ClassInfo});
    // The binding asks the file database for the document's file.
    std::string Name;
    // The handler is called by hand to see the result: the working folder "/opt/test/" and the
    // root's "Root1.dat" joined into one path.
    FileIO()->Bindings[0].OnGetFileName(P->Roots[1].get(), Name);
    EXPECT_EQ(Name, "/opt/test/Root1.dat");

    EXPECT_EQ(C->ViewConfigs, P->Roots[0].get());
    // The provider overrides the getters for the roots on either side but supplies none for this
    // one, so it stays null.
    EXPECT_EQ(C->ConfigRoot2, nullptr);
    EXPECT_EQ(C->ConfigRoot3, P->Roots[2].get());
    auto* Rights = dynamic_cast<TKCConfigManager*>(C->GetConfigManager());
    ASSERT_NE(Rights, nullptr);
    EXPECT_EQ(Rights->GetDataRoot(), P->Users.get());
    // The setup has no image provider by default, so the control falls back to the lists of its
    // own data module.
    EXPECT_EQ(C->GetActionImages(), &C->GetDataModule()->DefKCActImages);
    EXPECT_EQ(C->GetItemImages(), &C->GetDataModule()->DefKCImages);
    EXPECT_EQ(C->GetDataFolder(), "/opt/test/");
    EXPECT_EQ(C->GetCounterFileName(), "Korvel Application.cnt");
    EXPECT_TRUE(C->ConfirmDelete);
}

TEST_F(ItemAppControl, ShutdownReleasesEverythingInOrder)
{
    InstallLoggingManagers();
    // Made before the control, so that it finds these logging instances in place instead of making
    // plain ones.
    KAccessInstance<TKCCompiledFileManager, TLogCompiledFiles>(1);
    KAccessInstance<TKClassManager, TLogRegistry>(1);
    KAccessInstance<TKUniqueIDManager, TLogCodes>(1);
    MakeItemControl();
    // Drops the lines of the start, which leaves only what the release writes.
    TestLog().clear();
    TKAppControl::ReleaseInstance();
    // The roots are freed while the file managers they were bound to still exist, and the class
    // registry goes only after the roots. The process gate comes last.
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
    EXPECT_EQ(TFakeFileIO::AccessInstance(0), nullptr);
}

TEST_F(ItemAppControl, RegistrationWithoutBridges)
{
    ControlSetup().Provider = false;
    TTestItemControl* C = MakeItemControl();
    // The argument false leaves bridges alone: the holder is registered, but the tree behind it is
    // not. Without a provider the registry starts empty, so the five names come from this call.
    C->RegisterItemClass(&TDocFolder::ClassInfo, false);
    EXPECT_EQ(RegisteredNames(), (std::vector<std::string>{"TDocFolder", "TDocEntry", "TDocBase",
                                                           "TBridgeHolder", "TDocLooseFolder"}));
    EXPECT_EQ(C->GetDocumentCount(), 0);
}

TEST_F(ItemAppControl, TheProductsFeatures)
{
    ControlSetup().Features = 0x2F3;
    // A file name is present, yet the caption and the recent list stay untouched below, because
    // this set of features does not ask for either.
    ControlSetup().CurrentFileName = "/data/Padrel.dat";
    TTestItemControl* C = MakeItemControl();
    QWidget Main;
    Main.setWindowTitle("unchanged");
    C->MainForm = &Main;
    {
        TRegistry R;
        ASSERT_TRUE(R.OpenKey(C->GetDefaultsKey(), true));
        // A marker value: the data folder must not take it over at the start, and shutdown must
        // not overwrite it.
        R.WriteString("Working Dir", "/elsewhere");
    }
    TestLog().clear();
    C->DoStart();
    C->DoDelayedStart();
    // Set after loading, so that shutdown has changes to save. With these features it saves them
    // without a question, hence the message count of 0.
    FileIO()->Modified = true;
    MessageCatcher Messages;
    C->DoShutdown();
    // Saving comes before the bindings are cleared, since a save needs them to find its documents.
    EXPECT_EQ(TestLog(), (std::vector<std::string>{"load all", "save all", "clear bindings"}));
    EXPECT_EQ(Messages.Count(), 0u);
    EXPECT_EQ(Main.windowTitle(), "unchanged");
    EXPECT_EQ(C->GetRecentFiles().Count(), 0);
    EXPECT_EQ(C->GetDataFolder(), "/opt/test/");
    TRegistry R;
    ASSERT_TRUE(R.OpenKey(C->GetDefaultsKey(), false));
    EXPECT_EQ(R.ReadString("Working Dir"), "/elsewhere");
}

TEST_F(ItemAppControl, ClosingAsksBeforeSaving)
{
    ControlSetup().Features = afSaveOnClose | afAskSaveChanges;
    TTestItemControl* C = MakeItemControl();
    // With changes, Yes asks and saves, while No asks and leaves the log empty. Without changes no
    // question is asked, so the prepared No has no effect and the save still runs.
    struct {
        bool Modified;
        QMessageBox::StandardButton Answer;
        size_t Questions;
        std::vector<std::string> Log;
    } const Cases[] = {
        {true, QMessageBox::Yes, 1, {"save all"}},
        {true, QMessageBox::No, 1, {}},
        {false, QMessageBox::No, 0, {"save all"}},
    };
    for (const auto& Case : Cases) {
        FileIO()->Modified = Case.Modified;
        // Made anew in each round, so the question count starts at 0 and the answer is that of the
        // case.
        MessageCatcher Messages(Case.Answer);
        TestLog().clear();
        C->CloseData(true, false);
        EXPECT_EQ(Messages.Count(), Case.Questions);
        EXPECT_EQ(TestLog(), Case.Log);
        // Texts() is empty when nothing was asked, so its first element may be read only in the
        // other cases.
        if (Case.Questions) {
            EXPECT_EQ(Messages.Texts()[0], "Save changes?");
        }
    }
    // Without afSaveOnClose a Yes saves nothing; Force saves everything.
    ControlSetup().Features = afAskSaveChanges;
    FileIO()->Modified = true;
    MessageCatcher Messages(QMessageBox::Yes);
    TestLog().clear();
    C->CloseData(true, false);
    C->CloseData(false, true);
    // One entry for two calls: the answer Yes to the first added nothing, and the second wrote the
    // forced save.
    EXPECT_EQ(TestLog(), std::vector<std::string>{"save all forced"});
}

TEST_F(ItemAppControl, SaveActionFollowsTheDocuments)
{
    TTestItemControl* C = MakeItemControl();
    TActionList List;
    TAction Save(&List);
    FileIO()->Modified = false;
    C->SaveFileUpdate(&Save);
    EXPECT_FALSE(Save.isEnabled());
    FileIO()->Modified = true;
    C->SaveFileUpdate(&Save);
    EXPECT_TRUE(Save.isEnabled());
    // Releasing the control makes the next one ask for its managers again, which is when the
    // changed switch counts.
    TKAppControl::ReleaseInstance();

    // Without the managers it is always enabled, and documents are only listed.
    ControlSetup().FileManagers = false;
    C = MakeItemControl();
    // Disabled by hand first, so the result can only come from the update call.
    Save.setEnabled(false);
    C->SaveFileUpdate(&Save);
    EXPECT_TRUE(Save.isEnabled());
    EXPECT_EQ(C->GetDocumentCount(), 2);
    EXPECT_EQ(C->GetDataFolder(), "/opt/test/");
    // Nothing is checked after these calls; they have to return normally with no file managers to
    // work on.
    C->OpenData(true);
    C->CloseData(false, true);
}

TEST_F(ItemAppControl, WorkingFolderInTheSettings)
{
    ControlSetup().Features = afReadWorkingDir | afWriteWorkingDir;
    TTestItemControl* C = MakeItemControl();
    {
        // The block closes the key before DoStart() reads it.
        TRegistry R;
        ASSERT_TRUE(R.OpenKey(C->GetDefaultsKey(), true));
        R.WriteString("Working Dir", "/srv/maps/");
    }
    C->DoStart();
    EXPECT_EQ(C->GetDataFolder(), "/srv/maps/");
    // Changes the folder behind the control's back, which shows that saving takes the current
    // value from the database manager and not the one read at the start.
    TFakeDatabase::AccessInstance(0)->WorkingDir = "/srv/other/";
    C->SaveSettingsToRegistry();
    TRegistry R;
    ASSERT_TRUE(R.OpenKey(C->GetDefaultsKey(), false));
    EXPECT_EQ(R.ReadString("Working Dir"), "/srv/other/");
}

TEST_F(ItemAppControl, CaptionAndRecentFiles)
{
    ControlSetup().Features = afCaptionFileName | afRecentFiles;
    TTestItemControl* C = MakeItemControl();
    QWidget Main;
    C->MainForm = &Main;
    // The call has two effects, on the caption and on the recent list. With no current file the
    // caption is just the title and version, and the list stays empty.
    C->UpdateTitle();
    EXPECT_EQ(FromQString(Main.windowTitle()), "Korvel Application 1.00");
    EXPECT_EQ(C->GetRecentFiles().Count(), 0);
    ControlSetup().CurrentFileName = "/data/trip.dat";
    C->UpdateTitle();
    // The path follows in brackets after two blanks, and the same call has put it into the recent
    // list.
    EXPECT_EQ(FromQString(Main.windowTitle()), "Korvel Application 1.00  [/data/trip.dat]");
    ASSERT_EQ(C->GetRecentFiles().Count(), 1);
    EXPECT_EQ(C->GetRecentFiles()[0], "/data/trip.dat");
}

TEST_F(ItemAppControl, ColourDialogAndBindingsAtShutdown)
{
    ControlSetup().Features = 0;
    TTestItemControl* C = MakeItemControl();
    TColorDialog* D = C->GetColorDialog();
    EXPECT_EQ(C->GetColorDialog(), D);
    EXPECT_EQ(D->CustomColors.Count(), 0);
    // The entries are plain name=value lines. They have to reach the second control through the
    // registry, in the same order, so ColorB is expected at index 1.
    D->CustomColors.Add("ColorA=FFFFFF");
    D->CustomColors.Add("ColorB=0000FF");
    TestLog().clear();
    C->DoShutdown();
    // With no features on, shutdown saves nothing but still clears the bindings.
    EXPECT_EQ(TestLog(), std::vector<std::string>{"clear bindings"});
    TKAppControl::ReleaseInstance();
    C = MakeItemControl();
    ASSERT_EQ(C->GetColorDialog()->CustomColors.Count(), 2);
    EXPECT_EQ(C->GetColorDialog()->CustomColors[1], "ColorB=0000FF");
}

TEST_F(ItemAppControl, FindByCode)
{
    TTestItemControl* C = MakeItemControl();
    auto* P = static_cast<TTestProvider*>(C->GetDataRootProvider());
    TKC* Doc = P->Roots[2].get();
    auto* Folder = static_cast<TKC*>(Doc->AddChildOfClass(&TDocFolder::ClassInfo));
    TKCItem* Deep = Folder->AddChildOfClass(&TDocEntry::ClassInfo);
    // A document by class code first, then a document or a direct child by unique code.
    EXPECT_EQ(C->FindItemByCode(3309), P->Roots[1].get());
    // The provider numbers its roots from 10, so 12 is Root2. No document has this as its class
    // code, and the search goes on to unique codes.
    EXPECT_EQ(C->FindItemByCode(12), Doc);
    EXPECT_EQ(C->FindItemByCode(Folder->GetUniqueCode()), Folder);
    // The entry sits two levels below its document. The search looks at a document and its direct
    // children, so it does not find it.
    EXPECT_EQ(C->FindItemByCode(Deep->GetUniqueCode()), nullptr);
    EXPECT_EQ(C->FindItemByCode(10), nullptr); // Root0 is no document
}

TEST_F(ItemAppControl, ResolveStringWalks)
{
    TTestItemControl* C = MakeItemControl();
    auto* P = static_cast<TTestProvider*>(C->GetDataRootProvider());
    TKC* Doc = P->Roots[2].get();
    auto* Folder = static_cast<TKC*>(Doc->AddChildOfClass(&TDocFolder::ClassInfo));
    TKCItem* Entry = Folder->AddChildOfClass(&TDocEntry::ClassInfo);
    auto* Holder = static_cast<TBridgeHolder*>(Folder->AddChildOfClass(&TBridgeHolder::ClassInfo));
    TKCItem* Far = Holder->Bridged->AddChildOfClass(&TDocEntry::ClassInfo);
    TKCItem* Gone = Holder->Bridged->AddChildOfClass(&TDocEntry::ClassInfo);
    // Taken while the item still exists, because the string has to name something that is gone
    // when it is resolved.
    const std::string GoneString = Gone->GetResolveString(true);
    delete Gone;

    const std::string D = std::to_string(Doc->GetUniqueCode());
    const std::string F = std::to_string(Folder->GetUniqueCode());
    // A path begins with 0, then names a document by unique code and goes down one item code at a
    // time; "#0" crosses the first bridge of the item reached. Root2 has code 12, so "0,12" is the
    // document itself, and a holder's code followed by "#0" leads to its bridged root. A zero
    // appended to the last code makes it ten times as large, which no child has. A first number
    // other than 0, an unknown item and a step that is no number give null.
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
    for (const auto& Case : Cases)
        EXPECT_EQ(C->FindItemByResolveString(Case.Text), Case.Expected) << Case.Text;
}

TEST_F(ItemAppControl, ClassReport)
{
    TTestItemControl* C = MakeItemControl();
    TStringList Lines;
    // The last argument adds the identifiers and the class name; with false, further down, a
    // heading is just "1. Entry (2 Fields)".
    C->GetClassReport(&TDocBase::ClassInfo, &Lines, true);
    const std::vector<std::string> Expected = {
        "NOTE: Field names unique identifier listed in curly brackets {}",
        "",
        "1. Base (2 Fields) - TDocBase",
        "\tDisplay Name  - String {D}",
        "\tUnique ID  - Integer Number {U}",
        "",
    };
    std::vector<std::string> Head;
    // Copies no more lines than are expected and stops early on a short report, so a missing line
    // shows as a difference instead of an access past the end.
    for (int I = 0; I < Lines.Count() && I < int(Expected.size()); ++I)
        Head.push_back(Lines[I]);
    EXPECT_EQ(Head, Expected);
    // The integrity checker's report follows.
    EXPECT_GT(Lines.Count(), int(Expected.size()));
    // With neither a class nor a list to fill, the call only has to return.
    C->GetClassReport(nullptr, nullptr, false);

    // The whole registry: a numbered list of its item classes, then one section each.
    TKAppControl::ReleaseInstance();
    ControlSetup().Features = 0;
    C = MakeItemControl();
    TKClassManager* R = TKCClassManager::Instance();
    // Folder is registered first but listed second, so the report does not simply follow the order
    // of registration.
    R->RegisterClass(&TDocFolder::ClassInfo, 0);
    R->RegisterClass(&TDocEntry::ClassInfo, 0);
    // The same list is passed again and its old lines are gone afterwards, so a report replaces
    // what it finds.
    C->GetClassReport(nullptr, &Lines, false);
    EXPECT_EQ(Lines[2], "1. Entry");
    EXPECT_EQ(Lines[3], "2. Folder");
    EXPECT_EQ(Lines[4], "");
    EXPECT_EQ(Lines[5], "1. Entry (2 Fields)");
    EXPECT_EQ(Lines[8], "");
    EXPECT_EQ(Lines[9], "2. Folder (3 Fields)");
    EXPECT_EQ(Lines[Lines.Count() - 1], "");
    // Without a checker there is no item report.
    Lines.Add("kept");
    C->GetItemReport(&TDocEntry::ClassInfo, &Lines, false);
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
    // Both calls hand out the same memory, so a caller must be done with its points before
    // anything else asks for the buffer.
    EXPECT_EQ(A, B);
    // 32767 is the largest value the int16_t capacity can hold, which makes 32766 the last valid
    // index.
    EXPECT_EQ(CapA, 32767);
    EXPECT_EQ(CapB, 32767);
    A[32766] = TPoint(1, 2); // the whole capacity is there
}

} // namespace
