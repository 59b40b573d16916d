// Names of New Zealand places with macrons, and names in other scripts, end to end: in
// documents kept under a folder whose name has a macron, in object files, and through the
// file dialogs.

#include "DocTestFixture.h"
#include "DocTestItems.h"
#include "appframework/documents/KCFileDatabaseManager.h"
#include "appframework/documents/KCFileIOManager.h"
#include "appframework/dialogs/KFileDialogs.h"
#include "appframework/documents/KObjectFile.h"
#include "tests/appframework/DialogTestUtils.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The letters are spelled as UTF-8 bytes, so ō is C5 8D whatever encoding the compiler assumes for
// the source. A hex escape takes in each hex digit that follows it: the "t" in Ōtaki and the "r"
// in Whangārei end it, but a name going on with a letter from a to f would have to be split into
// two literals.
const std::string Taupo = "Taup\xC5\x8D";          // Taupō
const std::string Otaki = "\xC5\x8Ctaki";          // Ōtaki
const std::string Whangarei = "Whang\xC4\x81rei";  // Whangārei
const std::string Tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC"; // 東京

class NzNamesTest : public DocTest {
protected:
    // The documents' folder, "Taupō" under the test folder.
    std::string Folder() const { return Dir.File(Taupo); }

    // Builds a root with a folder that holds one leaf, and a second leaf beside the folder, so
    // that names outside ASCII occur on each level. Names lists them as Whangārei, Ōtaki trips,
    // 東京, Māori Bay – m².
    std::unique_ptr<TDocRoot> MakeRoot()
    {
        auto Root = NewItem<TDocRoot>(nullptr, -1, Whangarei);
        TKC* Trips = Root->CreateChild(DocFolderCode, -1, true)->AsContainer();
        Trips->SetName(Otaki + " trips");
        AddLeaf(Trips, Tokyo, 3);
        AddLeaf(Root.get(), "M\xC4\x81ori Bay \xE2\x80\x93 m\xC2\xB2", 9); // Māori Bay – m²
        return Root;
    }
    // Collects the item's own name first and then, by calling itself, those of its children in
    // order; an item that is no container ends the descent. Two equal lists prove equal names and
    // order, not equal values.
    static std::vector<std::string> Names(TKCItem* Item)
    {
        std::vector<std::string> out{Item->GetName()};
        if (TKC* C = Item->AsContainer())
            for (int32_t i = 0; i < C->GetCount(); ++i)
                for (const std::string& n : Names(C->GetItem(i)))
                    out.push_back(n);
        return out;
    }
};

} // namespace

TEST_F(NzNamesTest, DocumentsSaveAndLoadInAFolderWithAMacron)
{
    ASSERT_TRUE(fs::create_directory(Folder()));
    const std::string FileName = Otaki + ".dat";
    std::vector<std::string> Saved;
    // The first run writes the file and the second reads it. Both managers are released at the end
    // of each run, so the second starts with new ones and can know the names only from the disk.
    for (int Run = 0; Run < 2; ++Run) {
        SCOPED_TRACE(Run == 0 ? "save" : "load");
        TKCFileDatabaseManager* Db = TKCFileDatabaseManager::Instance();
        Db->SetWorkingDir(Folder());
        EXPECT_EQ(Db->GetWorkingDir().find(Taupo) != std::string::npos, true);
        Db->SetCounterFileName("Test.cnt");
        TKCFileIOManager* IO = TKCFileIOManager::Instance();
        IO->SetFileTag(123);
        IO->SetFileVersion(1);
        // The second root is called "empty", so even the root's own name has to come out of the
        // file for the lists to match.
        auto Root = Run == 0 ? MakeRoot() : NewItem<TDocRoot>(nullptr, -1, "empty");
        Db->RegisterFile(Root.get(), FileName);
        // The file name is not handed over here: the callback asks Db for it, which is why the
        // root was registered with Db first.
        IO->Register(
            Root.get(), false, [Db](TKCItem* C, std::string& F) { Db->GetDocumentFileName(C, F); },
            nullptr, false, false);
        if (Run == 0) {
            IO->LoadAll(); // the start finds the folder empty
            Saved = Names(Root.get());
            ASSERT_TRUE(IO->SaveAll(true, false, false));
            EXPECT_TRUE(fs::exists(fs::path(Folder()) / FileName));
        } else {
            IO->LoadAll();
            EXPECT_TRUE(IO->GetFailed().empty());
            EXPECT_EQ(Names(Root.get()), Saved);
        }
        // IO goes before Db, since the callback registered with it holds a pointer to Db.
        TKCFileIOManager::ReleaseInstance();
        TKCFileDatabaseManager::ReleaseInstance();
    }
}

TEST_F(NzNamesTest, ObjectFilesKeepTheNamesAndMayBeNamedSo)
{
    ASSERT_TRUE(fs::create_directory(Folder()));
    // The file name itself mixes two scripts and a blank, below a folder with a macron.
    const std::string File = (fs::path(Folder()) / (Tokyo + " " + Otaki + ".obj")).string();
    auto Root = MakeRoot();
    EXPECT_EQ(SaveItemToFileName(Root.get(), true, 77, 2, File), "");
    ASSERT_TRUE(fs::exists(File));
    auto Loaded = NewItem<TDocRoot>(nullptr, 1, "empty");
    // The codes 77 and 2 are those the file was saved with. The target starts as "empty", so its
    // name too must be replaced.
    EXPECT_EQ(LoadItemFromFileName(Loaded.get(), 77, 2, DocRootCode, true, false, File, true), "");
    EXPECT_EQ(Names(Loaded.get()), Names(Root.get()));
}

TEST_F(NzNamesTest, FileDialogsAnswerNamesWithMacrons)
{
    ASSERT_TRUE(fs::create_directory(Folder()));
    const std::string Existing = (fs::path(Folder()) / (Otaki + ".gps")).string();
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the dialog looks for it.
    std::ofstream(Existing) << "x";
    const TKFileDialogParams Params{"Open", "GPS|*.gps", "gps", "", Folder()};

    std::string Name;
    // The handler is set up before the dialog is opened, because OpenFileName does not return
    // until the dialog has been answered.
    WhenShown<QFileDialog>([](QFileDialog* Dialog) {
        // This is the object name of the line edit in Qt's own file dialog; a native dialog has no
        // such child. A failed ASSERT leaves only the lambda and not the test.
        auto* Edit = Dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(Edit, nullptr);
        // Typed as an input method would: keyClicks knows only ASCII keys.
        Edit->selectAll();
        QTest::sendKeyEvent(QTest::Click, Edit, Qt::Key_unknown, QStringLiteral(u"Ōtaki.gps"),
                            Qt::NoModifier);
        QTest::keyClick(Edit, Qt::Key_Return);
    });
    ASSERT_TRUE(FileDialogs().OpenFileName(Params, Name));
    // Only the bare name was typed, so the full path shows that it was taken relative to the
    // folder given in Params.
    EXPECT_EQ(Name, QDir::toNativeSeparators(QString::fromStdString(Existing)).toStdString());

    // A save dialog offered that name starts in that folder with that name.
    std::string Shown;
    WhenShown<QFileDialog>([&](QFileDialog* Dialog) {
        // The folder is noted while the dialog is still up and compared after the call; Escape
        // then cancels it.
        Shown = QDir(Dialog->directory()).absolutePath().toStdString();
        QTest::keyClick(Dialog, Qt::Key_Escape);
    });
    std::string Kept = Existing;
    const TKFileDialogParams SaveParams{"Save", "GPS|*.gps", "gps", Existing, Folder()};
    EXPECT_FALSE(FileDialogs().SaveFileName(SaveParams, Kept));
    // A cancelled dialog leaves the caller's name as it was.
    EXPECT_EQ(Kept, Existing);
    EXPECT_NE(Shown.find(Taupo), std::string::npos);
}
