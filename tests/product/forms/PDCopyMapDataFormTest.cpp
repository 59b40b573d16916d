/*
 * Drives the map data copy form against real files in a temporary folder, with a test host that
 * answers what is installed and a form subclass whose disc and free space each test sets. A test
 * writes files, sets the host, shows or refills the form, then reads the state column, the memo
 * and the buttons. Copies and deletes are judged by reading the files back. Message boxes and the
 * open dialog are answered by objects that must be in place before the click that brings them up.
 */
#include "product/forms/PDCopyMapDataForm.h"

#include "appframework/dialogs/KFileDialogs.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "platform/core/StringList.h"
#include "product/data/PDMapModules.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/TempDir.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace {

// Public fields back the answers, so a test can change what is installed between two fills of the
// list and keep the same form.
class TTestHost : public IPDCopyDataHost {
public:
    uint8_t Modules = pmStandardData;
    std::set<std::string> Sheets;
    std::string InstallFolder;
    // Held here and handed out by address, so a search folder that the form adds during a copy can
    // be read back by the test from the same object.
    TDMDCompiledFileManager Files;

    uint8_t GetInstalledModules() override { return Modules; }
    bool HasGeoImageSheet(const std::string& FileName) override
    {
        // The match is exact, case included, so a sheet has to be entered just as the form asks
        // for it, such as NIOPSheet2.CMI.
        return Sheets.count(FileName) > 0;
    }
    std::string GetInstallFolder() override { return InstallFolder; }
    TKCCompiledFileManager* GetCompiledFileManager() override { return &Files; }
};

// A disc in a folder of the test, and the free space the test says.
class TTestCopyForm : public TPDCopyDataForm {
public:
    using TPDCopyDataForm::TPDCopyDataForm;
    // Must end in a slash, because FindOnCDROM puts the file name straight after it. Empty means
    // that no disc is in.
    std::string Disc;
    // Well above the 800 MB at which even the standard data is said to fit, so tests that leave
    // this alone are not stopped by lack of space.
    int32_t FreeMB = 5000;

protected:
    bool FindOnCDROM(const std::string& FileName, std::string& Path) override
    {
        // Path is filled in even when the answer is false, so it means something only on true.
        // With no disc the bare file name would be looked up in the working folder, hence the test
        // for an empty Disc before the file is opened.
        Path = Disc + FileName;
        return !Disc.empty() && std::ifstream(Path).good();
    }
    // The folder asked about is ignored: one figure serves for any target.
    int32_t DiskFreeMB(const std::string&) override { return FreeMB; }
};

// Answers the open dialog with a file name in a folder of the test.
class TPickFile : public IKFileDialogs {
public:
    std::string Answer;
    // Returns true as if the user had accepted the dialog; its parameters are not looked at.
    bool OpenFileName(const TKFileDialogParams&, std::string& FileName) override
    {
        FileName = Answer;
        return true;
    }
    bool SaveFileName(const TKFileDialogParams&, std::string&) override { return false; }
};

// Parent folders are made first, since an output stream does not create them. The temporary stream
// closes at the end of its statement, so the file is complete on disk when the function returns.
// An existing file is replaced.
void WriteFile(const std::string& Name, const std::string& Text)
{
    std::filesystem::create_directories(std::filesystem::path(Name).parent_path());
    std::ofstream(Name, std::ios::binary) << Text;
}

// A file that is missing reads as an empty string, so a match with some text also proves that the
// file exists.
std::string ReadFile(const std::string& Name)
{
    std::ifstream f(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// SetUp builds the form but does not show it, so a test can place its files and set the host
// first.
class CopyDataFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slash is part of the value: expected texts append names such as DCDB/ directly to
        // it.
        Host.InstallFolder = Dir.File("install") + "/";
        std::filesystem::create_directories(Host.InstallFolder);
        Form = std::make_unique<TTestCopyForm>(Host);
        // The disc folder is named here but nothing is written to it, so it offers no file until a
        // test puts one there.
        Form->Disc = Dir.File("disc") + "/";
    }
    // The dialog object is a local of the test body and is gone by now, so the pointer to it must
    // not stay behind for the next test.
    void TearDown() override { SetFileDialogs(nullptr); }

    // Column 1 holds the state and column 0 the title. The row must exist, as topLevelItem gives
    // null for one out of range.
    std::string State(int Row) { return Form->ListView->topLevelItem(Row)->text(1).toStdString(); }
    std::string Memo() { return Form->InfoMemo->toPlainText().toStdString(); }
    // Selecting the row that is already current makes Qt signal no change. Tests that alter the
    // disc or the free space under the same row therefore call ShowDataFileInfo themselves.
    void Select(int Row)
    {
        Form->ListView->setCurrentItem(Form->ListView->topLevelItem(Row));
    }

    // The order matters: members are destroyed from the last to the first, so Form goes before the
    // Host it was built on, and the folder goes last.
    TempDir Dir;
    TTestHost Host;
    std::unique_ptr<TTestCopyForm> Form;
};

TEST_F(CopyDataFormTest, RowsShowWhatIsInstalledAndCopied)
{
    const std::string maps = Dir.File("maps") + "/";
    WriteFile(maps + "Padrel.cme", "x");
    // The first search folder does not hold the map, so the lookup has to go on to the second.
    Host.Files.AddSearchDir(Dir.File("empty"));
    Host.Files.AddSearchDir(maps);
    Host.Sheets = {"NIOPSheet2.CMI"};
    WriteFile(Host.InstallFolder + "GeoImages/NIOPSheet2.CMI", "x");
    Form->show();
    // Stops the test here if rows are missing, since the cases below use row numbers up to 16
    // without checking them.
    ASSERT_EQ(Form->ListView->topLevelItemCount(), 17);
    const std::string required = "Installation required first. Refer Map Data/OrthoPhotos pages.";
    // Row 3 can be copied with just the standard module on, while rows 1, 2 and 4 wait for modules
    // of their own. Rows 5 and 6 set a sheet the host does not know beside one that it knows and
    // that is on disk.
    const struct {
        int Row;
        const char* Title;
        std::string State;
    } cases[] = {
        {0, "Padrel Standard Map Data", "Already copied: " + maps + "Padrel.cme"},
        {1, "Padrel NI Property Boundaries", required},
        {2, "Padrel SI Property Boundaries", required},
        {3, "Padrel Property Appelation Detail",
         "Can be copied to " + Host.InstallFolder + "DCDB/"},
        {4, "Padrel Additional Map Data", required},
        {5, "Padrel NI Ortho-photo Sheet 1", required},
        {6, "Padrel NI Ortho-photo Sheet 2",
         "Already copied: " + Host.InstallFolder + "GeoImages/NIOPSheet2.CMI"},
        {16, "Padrel SI Ortho-photo Sheet 6", required},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Form->ListView->topLevelItem(c.Row)->text(0).toStdString(), c.Title);
        EXPECT_EQ(State(c.Row), c.State) << c.Title;
    }
    // No row has been selected by the test, so the form itself made the first one current, and the
    // memo describes the standard data.
    EXPECT_EQ(Form->ListView->currentItem(), Form->ListView->topLevelItem(0));
    EXPECT_NE(Memo().find("File is already available on disk."), std::string::npos);
    EXPECT_FALSE(Form->CopyBtn->isEnabled());

    Select(1);
    EXPECT_NE(Memo().find("File can only be copied after the module is installed."),
              std::string::npos);
    EXPECT_FALSE(Form->CopyBtn->isEnabled());
    EXPECT_FALSE(Form->DeleteBtn->isEnabled());

    // The rows are filled again after the flags change; until then their texts date from the first
    // fill.
    Host.Modules |= pmPropertyData | pmAdditionalData;
    Form->FillDataList();
    EXPECT_EQ(State(1), "Can be copied to a local drive");
    EXPECT_EQ(State(4), "Can be copied to a local drive");
}

// Delete is offered only while a disc holds the file too, so that it can be copied back: never
// for the shipped map data with no disc in, nor for a copy that is the disc's own file.
TEST_F(CopyDataFormTest, OnlyAFileThatADiscHoldsTooCanBeDeleted)
{
    const std::string maps = Dir.File("maps") + "/";
    WriteFile(maps + "Padrel.cme", "the program's map");
    Host.Files.AddSearchDir(maps);
    // The local folder comes before the disc among the search folders, so the local copy is the
    // one reported even while the disc holds the file too.
    Host.Files.AddSearchDir(Form->Disc);
    const struct {
        const char* What;
        std::string Disc; // holds the file; empty for no disc
        bool Offered;
    } cases[] = {
        {"no disc in", "", false},
        {"the disc holds it", Form->Disc, true},
        {"the copy is the disc's own", maps, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Clears the disc for each case, so a file written for one cannot count as the disc's copy
        // in another.
        std::filesystem::remove_all(Dir.File("disc"));
        // In the third case the disc is the maps folder itself, and writing there would replace
        // the text that the last check expects.
        if (!c.Disc.empty() && c.Disc != maps)
            WriteFile(c.Disc + "Padrel.cme", "from the disc");
        Form->Disc = c.Disc;
        Form->FillDataList();
        Select(0);
        Form->ShowDataFileInfo();
        ASSERT_EQ(State(0), "Already copied: " + maps + "Padrel.cme");
        EXPECT_EQ(Form->DeleteBtn->isEnabled(), c.Offered);
        // Both sides are booleans: the memo must lack the sentence exactly when deletion is
        // offered.
        EXPECT_EQ(Memo().find("No disc holds another copy of this file, so it is kept.") ==
                      std::string::npos,
                  c.Offered)
            << Memo();
        // Not even a click that slips past the button takes the only copy.
        MessageCatcher messages(QMessageBox::No);
        // Called directly, so a disabled button does not stop it. Where deletion is offered, one
        // question comes up and is answered No; where it is not, there is no question. Either way
        // the file stays.
        Form->DeleteBtnClick();
        EXPECT_EQ(messages.Count(), c.Offered ? 1u : 0u);
        EXPECT_EQ(ReadFile(maps + "Padrel.cme"), "the program's map");
    }
}

TEST_F(CopyDataFormTest, FreeSpaceDecidesTheVerdictAndTheCopyButton)
{
    // Row 16 is SI sheet 6, so SI sheet 1 is five rows up, at row 11. Making it known to the host
    // is what lets that row be copied.
    Host.Sheets = {"SIOPSheet1.CMI"};
    Form->show();
    // Row 0 asks for 650 MB: 640 is too little, 680 leaves just 30 to spare and 800 leaves 150.
    // Row 11 goes through the same three verdicts at 130, 200 and 260.
    const struct {
        int Row;
        int32_t Free;
        const char* Verdict;
        bool CopyEnabled;
    } cases[] = {
        // The standard data may still go elsewhere.
        {0, 640, "NOT ENOUGH SPACE TO PERFORM COPY.", true},
        {0, 680, "Copying is not recommended since disk space is very low.", true},
        {0, 800, "There is enough disk space to perform the copy.", true},
        {11, 200, "Copying is not recommended since disk space is very low.", true},
        {11, 130, "NOT ENOUGH SPACE TO PERFORM COPY.", false},
        {11, 260, "There is enough disk space to perform the copy.", true},
    };
    for (const auto& c : cases) {
        Form->FreeMB = c.Free;
        Select(c.Row);
        Form->ShowDataFileInfo();
        const std::string memo = Memo();
        EXPECT_NE(memo.find(c.Verdict), std::string::npos) << c.Row << " " << c.Free << memo;
        EXPECT_EQ(memo.find("Available space: " + std::to_string(c.Free) + " MB") !=
                      std::string::npos,
                  true);
        // The offer of another location belongs to row 0, which is why its copy button stays on at
        // 640 MB while that of row 11 goes off at 130.
        EXPECT_EQ(memo.find("alternative location") != std::string::npos, c.Row == 0);
        EXPECT_EQ(Form->CopyBtn->isEnabled(), c.CopyEnabled) << c.Row << " " << c.Free;
    }
    // The last case left row 11 current, so this is a real change of row and rewrites the memo
    // without a call to ShowDataFileInfo.
    Select(0);
    EXPECT_NE(Memo().find("Required disk space: 650MB (aprox.)"), std::string::npos);
    EXPECT_NE(Memo().find("Copy from: Padrel CD"), std::string::npos);
}

TEST_F(CopyDataFormTest, StandardDataCopiedToAChosenFolderJoinsTheSearchFolders)
{
    WriteFile(Form->Disc + "Padrel.cme", "standard map data");
    const std::string chosen = Dir.File("chosen") + "/";
    std::filesystem::create_directories(chosen);
    TPickFile pick;
    // Just the folder of the answer counts: the data arrives there as Padrel.cme, not as
    // anything.txt.
    pick.Answer = chosen + "anything.txt";
    SetFileDialogs(&pick);
    Form->show();
    // Yes to the question about another location leads on to the open dialog, which pick answers.
    MessageCatcher messages(QMessageBox::Yes);
    QTest::mouseClick(Form->CopyBtn, Qt::LeftButton);

    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "Do you want to specify an alternative location to copy the "
                                    "data to?"});
    EXPECT_EQ(ReadFile(chosen + "Padrel.cme"), "standard map data");
    TStringList dirs;
    // The test has added no search folder, so the single entry found here comes from the copy.
    Host.Files.GetSearchDirs(dirs);
    ASSERT_EQ(dirs.Count(), 1);
    EXPECT_EQ(dirs[0], chosen);
    EXPECT_EQ(State(0), "Already copied: " + chosen + "Padrel.cme");
    EXPECT_EQ(Form->ListView->currentItem(), Form->ListView->topLevelItem(0));
    // The disc still holds the file, so the copy may be deleted again.
    EXPECT_TRUE(Form->DeleteBtn->isEnabled());

    // A second copy there finds the file present and copies nothing.
    WriteFile(Form->Disc + "Padrel.cme", "changed");
    messages.Clear();
    std::string target = chosen;
    // The disc now has a different text, so an overwrite would show in the last check, even though
    // the catcher would answer Yes to any question.
    EXPECT_FALSE(Form->CopyFiles({"Padrel.cme"}, "Padrel CD", false, target));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The data file (" + chosen +
                                                         "Padrel.cme) already exists on your "
                                                         "local drive."});
    EXPECT_EQ(ReadFile(chosen + "Padrel.cme"), "standard map data");
}

TEST_F(CopyDataFormTest, FailedCopiesSayWhyAndLeaveNoFile)
{
    const std::string target = Host.InstallFolder + "DCDB/";
    // Each case leaves one cause of failure: the first has plenty of space but no file, the second
    // has the file but 29 MB free.
    const struct {
        const char* What;
        bool OnDisc;
        int32_t Free;
        std::string Message;
    } cases[] = {
        {"no disc", false, 5000,
         "The data file (DcdbApp.dai) could not be found. Please insert the Padrel Property "
         "Boundaries CD and try again."},
        {"no room", true, 29, "Insufficient free disk space to perform copy."},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(Dir.File("disc"));
        if (c.OnDisc)
            WriteFile(Form->Disc + "DcdbApp.dai", "appellations");
        Form->FreeMB = c.Free;
        // A fresh string for each call, while the checks below use target, which the call never
        // sees.
        std::string folder = target;
        MessageCatcher messages(QMessageBox::No);
        EXPECT_FALSE(Form->CopyFiles({"DcdbApp.dai"}, "Padrel Property Boundaries CD", false,
                                     folder))
            << c.What;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.Message}) << c.What;
        EXPECT_FALSE(std::filesystem::exists(target + "DcdbApp.dai")) << c.What;
    }
}

TEST_F(CopyDataFormTest, AppellationsCopyWithCompanionsAndDeleteAlone)
{
    // Each text carries its own extension, so a mix-up among the three files would show.
    for (const char* ext : {".dai", ".dax", ".dab"})
        WriteFile(Form->Disc + "DcdbApp" + ext, std::string("data") + ext);
    Form->show();
    Select(3);
    ASSERT_TRUE(Form->CopyBtn->isEnabled());
    MessageCatcher messages(QMessageBox::Yes);
    QTest::mouseClick(Form->CopyBtn, Qt::LeftButton);
    // The catcher stands ready to say Yes, but the copy goes straight to the DCDB folder without a
    // question.
    EXPECT_TRUE(messages.Texts().empty());
    const std::string dcdb = Host.InstallFolder + "DCDB/";
    for (const char* ext : {".dai", ".dax", ".dab"})
        EXPECT_EQ(ReadFile(dcdb + "DcdbApp" + ext), std::string("data") + ext);
    EXPECT_EQ(State(3), "Already copied: " + dcdb + "DcdbApp.dai");
    // No alternative location for appellations: the search folders stay as they were.
    TStringList dirs;
    Host.Files.GetSearchDirs(dirs);
    EXPECT_EQ(dirs.Count(), 0);

    // Delete works on the current row, so the copy must have left row 3 current for the next click
    // to mean this file.
    ASSERT_EQ(Form->ListView->currentItem(), Form->ListView->topLevelItem(3));
    QTest::mouseClick(Form->DeleteBtn, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Are you sure you want to remove this data (DcdbApp.dai) "
                                       "from your local drive (You can always copy it back later "
                                       "if required)?"});
    // Just the .dai file is removed. The row goes back to copyable although its two companions
    // remain, so the state hangs on the .dai file.
    EXPECT_FALSE(std::filesystem::exists(dcdb + "DcdbApp.dai"));
    EXPECT_TRUE(std::filesystem::exists(dcdb + "DcdbApp.dax"));
    EXPECT_TRUE(std::filesystem::exists(dcdb + "DcdbApp.dab"));
    EXPECT_EQ(State(3), "Can be copied to " + dcdb);
    EXPECT_EQ(Form->ListView->currentItem(), Form->ListView->topLevelItem(3));
}

} // namespace
