// No two objects name one comments file, at every door a line comes in by: a paste, a copying
// drop, pasted properties, an import of an object file or of a package, and the same export
// imported twice into another program folder with the comments folder copied across.
#include "product/app/PDAppControl.h"

#include "appframework/dialogs/KFileDialogs.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/documents/KCFileIOManager.h"
#include "appframework/documents/KObjectFile.h"
#include "databrowser/treeview/KCTreeView.h"
#include "itemframework/menus/DragKCIObject.h"
#include "itemframework/records/KCCopyManager.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDMainForm.h"
#include "product/app/PDManager.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDGenToolsForm.h"
#include "tests/product/CommentsFiles.h"
#include "tests/product/ProgramFolder.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/ObjectFileWriter.h"

#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Answers the file dialogs with one name.
class TAnswerDialogs : public IKFileDialogs {
public:
    // Each use sets this just before the tree call that opens a dialog, and it stays in force
    // until the next one is set.
    std::string Answer;
    // Returning true at once stands for a dialog the user accepted; no window opens, so the caller
    // never sees a cancel.
    bool OpenFileName(const TKFileDialogParams&, std::string& FileName) override
    {
        FileName = Answer;
        return true;
    }
    bool SaveFileName(const TKFileDialogParams&, std::string& FileName) override
    {
        FileName = Answer;
        return true;
    }
};

// Each test gets a fresh program folder and a started program. Work goes through the tree of user
// objects as a user would do it, while the checks read the data objects and the comments files
// behind them. A test may close the program and call Start again, after which item pointers taken
// earlier must not be used.
class CommentsDoors : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFileDialogs(&Dialogs);
        Start();
    }
    void TearDown() override
    {
        // The program closes while the dialog answers are still in place, and only then are they
        // taken away. Dialogs is a member of this fixture, so leaving it set would hand later
        // tests a pointer to a destroyed object.
        if (Form)
            CloseAndFree(Form);
        SetFileDialogs(nullptr);
    }
    // Fetches Control, Manager and Tree anew from the new form, as the old ones belong to the form
    // that was closed. The page is asked for before UMOTree is read. A failed check here leaves
    // only Start: from SetUp that skips the test body, from within a test it does not stop the
    // test.
    void Start()
    {
        Form = StartPadrel<TPDMainForm>();
        Control = Form->Control();
        Manager = Control->GetDataManager();
        Control->FormControler->ShowGeneralToolsPage(gtpUserObjects);
        Tree = Control->FormControler->GenToolsForm->UMOTree;
        ASSERT_NE(Tree, nullptr);
    }

    TPDUserMapObjsFolder* AddFolder(const std::string& Name)
    {
        // The cast is unchecked, so the class code passed to AddChild and the type named in the
        // cast must stay the same class.
        auto* folder = static_cast<TPDUserMapObjsFolder*>(
            Manager->GetUserMapObjs()->AddChild(TPDUserMapObjsFolder::ClassInfo.ClassCode()));
        folder->SetName(Name);
        // Root and folder are both opened, so that lines added later lie under expanded parents
        // when Select clicks them or CtrlDrop asks for their row.
        Manager->GetUserMapObjs()->SetExpanded(true, false, false);
        folder->SetExpanded(true, false, false);
        return folder;
    }
    TPDPolyMapObj* AddLine(TKC* Folder, const std::string& Name, const std::string& Comments)
    {
        auto* line =
            static_cast<TPDPolyMapObj*>(Folder->AddChild(TPDPolyMapObj::ClassInfo.ClassCode()));
        line->SetName(Name);
        line->AddPoint({27500000, 61800000});
        line->AddPoint({27600000, 61900000});
        // Empty text skips the edit altogether, which gives a line that never had comments, such
        // as "Ridge" below.
        if (!Comments.empty())
            EditCommentsTo(line, Comments);
        return line;
    }

    std::string CommentsOf(TKMO* Line) { return CommentsShown(*Control, Line); }
    // The member hides the free helper of the same name, so the call inside needs its leading
    // "::"; without it the three arguments would be matched against this two-argument member and
    // would not compile.
    void EditCommentsTo(TKMO* Line, const std::string& Text)
    {
        ::EditCommentsTo(*Control, Line, Text);
    }
    std::string CommentsFile(int32_t Number)
    {
        std::string name;
        Control->GetCommentsFileName(Number, name);
        return name;
    }

    void Select(TKCItem* Item)
    {
        // Lines and folders are added to the data objects directly and not through the tree, so
        // its rows are invalidated before anything is clicked.
        Tree->InvalidateRows();
        Tree->ClickSelect(false, false, Item);
    }
    // A drop of Item with Ctrl held on Target's row, as Qt delivers it.
    void CtrlDrop(TKCItem* Item, TKCItem* Target)
    {
        Tree->InvalidateRows();
        TKDragKCIObject* drag = TKDragKCIObject::Instance();
        // Instance() hands out one shared drag object, so whatever an earlier drag left in it is
        // cleared before Item goes in.
        drag->ClearItems();
        drag->AddItem(Item);
        // The three events below hold only a plain pointer to this data, so it has to live until
        // the drop has been handled.
        std::unique_ptr<QMimeData> mime(drag->CreateMimeData());
        // The point lies 9 pixels below the top of Target's row. With a top margin of 20 and rows
        // 18 high, for example, row 3 would give 20 + 54 + 9 = 83.
        const QPoint at(80, Tree->TopMargin + Tree->RowOf(Target) * Tree->RowHeight + 9);
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(Tree, &enter);
        QDragMoveEvent over(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(Tree, &over);
        // Qt delivers no drop to a widget that refused the last move, so a drop sent after a
        // refusal would test something a user cannot do.
        ASSERT_TRUE(over.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton,
                        Qt::ControlModifier);
        QApplication::sendEvent(Tree, &drop);
        // The events are sent by hand with no Qt drag loop running, so the end of the drag has to
        // be told to the tree here.
        Tree->DoEndDrag();
    }
    // "Properties from Clipboard" of Text into Target, with "Display Name" and "Comments ID"
    // ticked.
    void PastePropertiesInto(TKCItem* Target, const std::string& Text)
    {
        QGuiApplication::clipboard()->setText(QString::fromStdString(Text));
        Select(Target);
        // The answer is arranged before the call that opens the dialog, because the ticks must be
        // set and the dialog ended while it is showing.
        WhenShown<QDialog>([](QDialog* D) {
            auto* list = D->findChild<QListWidget*>();
            for (const char* property : {"Display Name", "Comments ID"}) {
                const auto found =
                    list ? list->findItems(property, Qt::MatchExactly) : QList<QListWidgetItem*>();
                // EXPECT rather than ASSERT: an early return would skip done() below and leave the
                // dialog open. A missing list counts as no entries and fails here too.
                EXPECT_EQ(found.size(), 1) << property;
                for (QListWidgetItem* entry : found)
                    entry->setCheckState(Qt::Checked);
            }
            // A result of 1 is QDialog::Accepted.
            D->done(1);
        });
        Tree->PropertiesFromClipboard();
    }
    void Export(TKCItem* Item, const std::string& File)
    {
        Select(Item);
        Dialogs.Answer = File;
        Tree->ExportSelected();
        // Stops a later import from being judged on a file that was never written.
        ASSERT_TRUE(fs::exists(File));
    }
    // What is selected receives the imported object. A line takes over the name and data of the
    // line in the file, and a folder gets the lines of an exported folder directly, without a
    // "Walks" folder in between.
    void Import(TKCItem* Into, const std::string& File)
    {
        Select(Into);
        Dialogs.Answer = File;
        Tree->ImportSelected();
    }
    // Relies on new children being added at the end, and on the folder not being empty, since the
    // index would then be -1. A last child of another class gives null, which the callers' checks
    // catch.
    TPDPolyMapObj* LastLineOf(TKC* Folder)
    {
        return dynamic_cast<TPDPolyMapObj*>(Folder->GetItem(Folder->GetCount() - 1));
    }

    ProgramFolder Folder;
    TempDir Files;
    TAnswerDialogs Dialogs;
    // Declared after the folders and the dialogs, so it is destroyed before them if it is still
    // held. The three pointers below only borrow from it.
    std::unique_ptr<TPDMainForm> Form;
    TPDAppControl* Control = nullptr;
    TPDManager* Manager = nullptr;
    TKCTreeView* Tree = nullptr;
};

} // namespace

TEST_F(CommentsDoors, EveryDoorGivesTheLineItsOwnCommentsOrNone)
{
    TPDUserMapObjsFolder* walks = AddFolder("Walks");
    TPDPolyMapObj* gate = AddLine(walks, "Gate", "Shut the gate.");
    // The second line with comments lets the folder copy show that every line in it gets its own
    // file, not just the first.
    AddLine(walks, "Creek", "Ford at low tide.");
    ASSERT_EQ(CommentsOf(gate), "Shut the gate.");
    TPDUserMapObjsFolder* into = AddFolder("Pasted");
    const std::string gateFile = Files.File("Gate.dat");
    // The exported record carries gate's comments number, and gate goes on using that number here.
    // The object file import below therefore meets a file already taken.
    Export(gate, gateFile);
    // The files of the lines pasted or imported over: theirs no longer, gone at the close.
    std::vector<std::string> formerFiles;
    // The file name is noted before the door runs, because afterwards the line no longer names
    // that file. Three doors use this, with "Fence", "Stile" and "Track".
    const auto over = [&](const std::string& Name) {
        TPDPolyMapObj* line = AddLine(into, Name, Name + "'s own.");
        formerFiles.push_back(CommentsFile(line->GetCommentsID()));
        return line;
    };
    const int32_t gateNumber = gate->GetCommentsID();

    const struct {
        const char* Door;
        std::function<TPDPolyMapObj*()> Run;
        // A copy shows the comments of the line it was made from; an import of a line whose
        // file another line here names shows none.
        const char* Shown;
    } doors[] = {
        {"Paste As Subitems",
         [&] {
             Select(gate);
             Tree->CopySelection(TKCCopyManager::cmAnyClass);
             Select(into);
             Tree->PasteIntoSelection(TKCCopyManager::pmAsChildren);
             return LastLineOf(into);
         },
         "Shut the gate."},
        {"Paste Into",
         [&] {
             TPDPolyMapObj* target = over("Fence");
             Select(gate);
             Tree->CopySelection(TKCCopyManager::cmAnyClass);
             // The target stays the same object and only its contents change, so the door returns
             // the pointer it already had.
             Select(target);
             Tree->PasteIntoSelection(TKCCopyManager::pmInto);
             return target;
         },
         "Shut the gate."},
        {"a folder copied with its subitems",
         [&] {
             Select(walks);
             Tree->CopySelection(TKCCopyManager::cmWithChildren);
             Select(Manager->GetUserMapObjs());
             Tree->PasteIntoSelection(TKCCopyManager::pmAsChildren);
             TKC* copy = Manager->GetUserMapObjs()
                             ->GetItem(Manager->GetUserMapObjs()->GetCount() - 1)
                             ->AsContainer();
             EXPECT_EQ(CommentsOf(static_cast<TKMO*>(copy->GetItem(1))), "Ford at low tide.");
             return static_cast<TPDPolyMapObj*>(copy->GetItem(0));
         },
         "Shut the gate."},
        {"a drop with Ctrl held",
         [&] {
             CtrlDrop(gate, into);
             return LastLineOf(into);
         },
         "Shut the gate."},
        {"Properties from Clipboard",
         [&] {
             TPDPolyMapObj* target = over("Stile");
             // One tab-separated row, in the order of the ticked properties: name, then comments
             // number. Were gate's number 3, the text would be "Gate", tab, "3", tab, line end.
             // The line is thus handed gate's own number and must still not end up sharing the
             // file.
             PastePropertiesInto(target, "Gate\t" + std::to_string(gateNumber) + "\t\r\n");
             return target;
         },
         "Shut the gate."},
        {"import of an object file over a line",
         [&] {
             TPDPolyMapObj* target = over("Track");
             Import(target, gateFile);
             return target;
         },
         ""},
        {"import of a package",
         [&] {
             std::vector<uint8_t> record = PackItem(gate, true, 0, 0, 0, true);
             // PackItem's result starts with an object file header. The package gets the bare
             // record, so those bytes are cut off the front.
             record.erase(record.begin(), record.begin() + ObjectFileHeaderSize);
             const std::string file = Files.File("walks.pkg");
             WriteFileBytes(
                 file, PackageFileBytes({.AppFileCode = TKCFileIOManager::Instance()->GetFileTag()},
                                        {"9060,\"Shapes & Text\",9062,Walks,9064,Gate"}, {record}));
             Dialogs.Answer = file;
             // Nothing is selected first. The last selection was "Track" under "Pasted", yet the
             // line is looked for at the end of "Walks", the folder named in the package's entry.
             Tree->ImportPackage();
             return LastLineOf(walks);
         },
         ""},
    };
    // The doors run in order and add to the same folders, so each result has to be picked up right
    // after its own step.
    for (const auto& door : doors) {
        SCOPED_TRACE(door.Door);
        TPDPolyMapObj* line = door.Run();
        ASSERT_NE(line, nullptr);
        // Gate itself would pass the name check and, for most doors, the comments check, so a door
        // that made nothing new must be caught here.
        ASSERT_NE(line, gate);
        EXPECT_EQ(line->GetName(), "Gate");
        EXPECT_EQ(CommentsOf(line), door.Shown);
        EXPECT_EQ(SharedCommentsFiles(*Control), "");
        // Writing through the new line is the real proof: if it shared a file with gate, gate's
        // text would change as well.
        EditCommentsTo(line, std::string("Changed after ") + door.Door + ".");
        EXPECT_EQ(CommentsOf(gate), "Shut the gate.");
        EXPECT_EQ(SharedCommentsFiles(*Control), "");
        // A name of its own lets the line be found again after the restart.
        line->SetName(std::string("Gate from ") + door.Door);
    }
    gate->SetName("Gate[old]");

    // The close removes what no line names any more; every comment shown stays.
    for (const std::string& file : formerFiles)
        ASSERT_TRUE(fs::exists(file)) << file;
    // From here on walks, into, gate and the doors' Run functions refer to a closed program; only
    // the strings are used again.
    CloseAndFree(Form);
    for (const std::string& file : formerFiles)
        EXPECT_FALSE(fs::exists(file)) << file;
    Start();
    auto* kept =
        dynamic_cast<TKMO*>(Manager->GetUserMapObjs()->FindByName("Gate[old]", true, true));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(CommentsOf(kept), "Shut the gate.");
    for (const auto& door : doors) {
        auto* line = dynamic_cast<TKMO*>(Manager->GetUserMapObjs()->FindByName(
            std::string("Gate from ") + door.Door, true, true));
        ASSERT_NE(line, nullptr) << door.Door;
        EXPECT_EQ(CommentsOf(line), std::string("Changed after ") + door.Door + ".");
    }
    EXPECT_EQ(SharedCommentsFiles(*Control), "");
}

// The second program folder has the first one's "UMOComments", copied across: the first import
// brings each line's comments, the second, whose files the first lines name, brings none.
TEST_F(CommentsDoors, AnExportImportedTwiceNamesEveryCommentsFileOnce)
{
    TPDUserMapObjsFolder* walks = AddFolder("Walks");
    AddLine(walks, "Gate", "Shut the gate.");
    AddLine(walks, "Creek", "Ford at low tide.");
    AddLine(walks, "Ridge", "");
    const std::string file = Files.File("Walks.dat");
    Export(walks, file);
    CloseAndFree(Form);
    // Another program folder: no lines of its own, the comments folder copied across.
    fs::remove(Folder.File("Padrel.umd"));
    // With its objects file gone the program starts without "Walks", while the comments files are
    // still on disk and named by no line. The first import has to come before the next close,
    // which would remove such files.
    Start();

    const char* const names[] = {"Gate", "Creek", "Ridge"};
    const char* const comments[] = {"Shut the gate.", "Ford at low tide.", ""};
    TPDUserMapObjsFolder* first = AddFolder("First");
    Import(first, file);
    TPDUserMapObjsFolder* second = AddFolder("Second");
    Import(second, file);
    // The loops below index both folders from 0 to 2, so a missing line has to stop the test here.
    ASSERT_EQ(first->GetCount(), 3);
    ASSERT_EQ(second->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_EQ(first->GetItem(i)->GetName(), names[i]);
        EXPECT_EQ(CommentsOf(static_cast<TKMO*>(first->GetItem(i))), comments[i]);
        EXPECT_EQ(CommentsOf(static_cast<TKMO*>(second->GetItem(i))), "");
    }
    EXPECT_EQ(SharedCommentsFiles(*Control), "");

    // An edit of one line's comments leaves every other's.
    for (int i = 0; i < 3; ++i) {
        // The second folder's line is edited first. It has no file yet and must be given a new
        // one; had it been given the file of the first folder's line, the next edit would
        // overwrite its text. The results are read in a separate loop, after all six edits.
        EditCommentsTo(static_cast<TKMO*>(second->GetItem(i)), std::string("Second ") + names[i]);
        EditCommentsTo(static_cast<TKMO*>(first->GetItem(i)), std::string("First ") + names[i]);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(CommentsOf(static_cast<TKMO*>(first->GetItem(i))),
                  std::string("First ") + names[i]);
        EXPECT_EQ(CommentsOf(static_cast<TKMO*>(second->GetItem(i))),
                  std::string("Second ") + names[i]);
    }
    EXPECT_EQ(SharedCommentsFiles(*Control), "");
}

// A copy whose comments file cannot be made says so and names none; the original keeps its own.
TEST_F(CommentsDoors, ACopyWhoseCommentsCannotBeCopiedSaysSoAndNamesNone)
{
    TPDUserMapObjsFolder* walks = AddFolder("Walks");
    TPDPolyMapObj* gate = AddLine(walks, "Gate", "Shut the gate.");
    // The copy's file cannot be written: a folder stands where its temporary file would be.
    int32_t next = -1;
    std::string file;
    // Asks which file the next copy would get. This holds only while no other comments file is
    // made between here and the paste.
    Control->NewCommentsFile(next, file);
    ASSERT_TRUE(fs::create_directory(file + ".$$$"));
    Select(gate);
    Tree->CopySelection(TKCCopyManager::cmAnyClass);
    Select(walks);
    {
        // Must be in place before the paste to catch its message, and the block ends the catching
        // before the line itself is checked.
        MessageCatcher boxes;
        Tree->PasteIntoSelection(TKCCopyManager::pmAsChildren);
        ASSERT_TRUE(RunUntil([&] { return boxes.Count() >= 1; }, 5000));
        // rfind from position 0 equal to 0 means "starts with". The reason after the colon is left
        // open.
        EXPECT_EQ(boxes.Texts()[0].rfind(
                      "The comments of \"Gate\" could not be copied to \"" + file + "\": ", 0),
                  0u)
            << boxes.Texts()[0];
    }
    // The paste still makes the line; only its comments are missing, which a negative number
    // stands for.
    TPDPolyMapObj* copy = LastLineOf(walks);
    ASSERT_NE(copy, gate);
    EXPECT_LT(copy->GetCommentsID(), 0);
    EXPECT_EQ(CommentsOf(copy), "");
    EXPECT_EQ(CommentsOf(gate), "Shut the gate.");
    // Clears the obstacle before TearDown closes the program.
    fs::remove(file + ".$$$");
}
