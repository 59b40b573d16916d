/*
 * Drives the property editor's popup menu, and the dialogs that open on its rows, as a user would,
 * then checks what the edited items hold. A menu test fills the editor with SetItems, calls
 * PopupMenuOpening so that the entries match the current state, finds an action by its caption and
 * triggers it. A dialog test selects a row and registers a WhenShown handler before it calls
 * OpenEditDialog, because the checks follow straight after that call and the dialog must be worked
 * while it runs. View sets, calculators and equations are locals that the editor sees through bare
 * pointers, so each test clears those pointers before the locals go.
 */
#include "databrowser/editor/KCEditor.h"

#include "databrowser/equations/KCEquations.h"
#include "EditorTestItems.h"
#include "TreeViewTestItems.h"
#include "appframework/documents/KCFileTypeInfo.h"
#include "appframework/dialogs/KListDlg.h"
#include "browserservices/KCEConfig.h"
#include "databrowser/treeview/KCTreeView.h"
#include "databrowser/treeview/KCTreeViewDialog.h"
#include "itemframework/records/ViewBlob.h"
#include "platform/system/Registry.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempRegistry.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// An item whose file-name property names object files it can load.
class TFileItem : public TEdItem, public IKCFileTypeInfo {
    KC_ITEM_CLASS(TFileItem)
    using TEdItem::TEdItem;
    std::string GetDefaultExtension() override { return "dat"; }
    std::string GetFileDescription() override { return "Data files"; }
    // Claims one property tag and refuses every other.
    bool HandlesPropTag(const std::string& Tag) override { return Tag == "FN"; }
    // Empty until a test sets Folder, which has to happen before the file dialog is opened.
    std::string GetInitialFolder() override { return Folder; }
    std::string Folder;
};

// Compares the whole raw text, "&" marks included, and gives the first match. The result is null
// when nothing matches, so a caller that triggers it straight away relies on the caption being
// there.
QAction* Entry(QMenu* Menu, const QString& Caption)
{
    for (QAction* a : Menu->actions())
        if (a->text() == Caption)
            return a;
    return nullptr;
}

// Looks at the top level of the popup menu. Null can mean two things: no entry has the caption, or
// the entry is a plain action without a menu.
QMenu* Submenu(TKCEditor* Editor, const QString& Caption)
{
    QAction* a = Entry(Editor->GetPopupMenu(), Caption);
    return a ? a->menu() : nullptr;
}

// Takes the "&" out of each button text before comparing, so "&OK" is found as well as "OK".
// Without such a button nothing is clicked and the dialog stays open.
void PressOk(QDialog* D)
{
    for (QPushButton* b : D->findChildren<QPushButton*>())
        if (b->text().remove('&') == "OK") {
            // The loop must end with this click: the dialog may be closing, and a second match
            // must not be pressed as well.
            b->click();
            return;
        }
}

class EditorMenu : public EditorTest {};

} // namespace

KC_DEFINE_ITEM_CLASS(TFileItem, TEdItem, {.ClassCode = 3130, .DisplayName = "File Detail"});

namespace {

// Two views are offered, one showing every row and one showing two, so that the row count tells
// which of them is in force.
TEST_F(EditorMenu, ViewsEntriesSelectAViewAndRebuildRows)
{
    auto set = NewItem<TTestViewSet>(nullptr, 900, "Views");
    auto* list = static_cast<TKCEViews*>(set->AddChildByIndex(0));
    list->SetTargetClass(&TEdItem::ClassInfo);
    auto* full = static_cast<TKCEView*>(list->AddChildByIndex(0));
    full->SetName("Full");
    auto* brief = static_cast<TKCEView*>(list->AddChildByIndex(0));
    brief->SetName("Brief");
    int32_t size = 0;
    // GetData fills in the size and returns the view's own bytes, so writing through the pointer
    // changes the view itself.
    uint8_t* blob = brief->GetData(size);
    // Entries 0 and 1 stay visible and all later ones are hidden, which is why choosing "Brief"
    // must leave exactly two rows.
    for (size_t i = 2; i < ViewEntryCount(size_t(size)); ++i)
        ViewEntry(blob, i)[ViewEntryVisibleOffset] = 0;
    // Selected before the menu opens, so that its entry is the one expected to be checked.
    list->SetSelected(full);
    Editor->ViewSet = set.get();
    Editor->SetItems(AddItem("a"), nullptr, false);

    Editor->PopupMenuOpening();
    QMenu* views = Submenu(Editor, "Views");
    ASSERT_TRUE(views);
    // The two views in the order they were added, then "Factory Default" at index 2.
    ASSERT_EQ(views->actions().size(), 3);
    EXPECT_EQ(views->actions()[0]->text(), "Full");
    EXPECT_TRUE(views->actions()[0]->isChecked());
    EXPECT_EQ(views->actions()[2]->text(), "Factory Default");
    EXPECT_FALSE(Submenu(Editor, "Ranges")->menuAction()->isEnabled()); // no ranges set
    // With neither calculators nor equations this submenu is hidden, whereas the empty Ranges
    // submenu stays in sight and is greyed.
    EXPECT_FALSE(Submenu(Editor, "Apply Equations")->menuAction()->isVisible());

    views->actions()[1]->trigger();
    EXPECT_EQ(list->GetSelected(), brief);
    EXPECT_EQ(Editor->GetDisplayInfo().GetLineCount(), 2);
    // The menu is opened again and the submenu looked up afresh, so the test does not depend on
    // the earlier actions outliving the change of view.
    Editor->PopupMenuOpening();
    Submenu(Editor, "Views")->actions()[2]->trigger(); // factory default: every property
    EXPECT_EQ(list->GetSelected(), nullptr);
    // One less than the property count because piSecret is hidden by its own flags, view or no
    // view.
    EXPECT_EQ(Editor->GetDisplayInfo().GetLineCount(), TEdItem::ClassInfo.PropCount() - 1);
    // The editor outlives this test body but the set does not, so the pointer must go first.
    Editor->ViewSet = nullptr;
}

// A view's name shows in the Views menu as it is, "&" and all.
TEST_F(EditorMenu, ViewNamesShowTheirAmpersands)
{
    auto set = NewItem<TTestViewSet>(nullptr, 900, "Views");
    auto* list = static_cast<TKCEViews*>(set->AddChildByIndex(0));
    list->SetTargetClass(&TEdItem::ClassInfo);
    static_cast<TKCEView*>(list->AddChildByIndex(0))->SetName("Roads & Tracks");
    Editor->ViewSet = set.get();
    Editor->SetItems(AddItem("a"), nullptr, false);
    Editor->PopupMenuOpening();
    QMenu* views = Submenu(Editor, "Views");
    ASSERT_TRUE(views);
    ASSERT_FALSE(views->actions().isEmpty());
    // Qt reads a single "&" in an action's text as a mnemonic mark and "&&" as a literal
    // ampersand. iconText is derived from the text with the marks taken out, so "Roads && Tracks"
    // comes back with one "&".
    EXPECT_EQ(views->actions()[0]->iconText(), "Roads & Tracks");
    // An ampersand left single would give a key sequence here instead of an empty one.
    EXPECT_TRUE(QKeySequence::mnemonic(views->actions()[0]->text()).isEmpty());
    Editor->ViewSet = nullptr;
}

// One run through several entries, where later steps build on earlier values: the calculator
// doubles the counts, the failing line leaves them alone, and the copied text then shows the
// doubled count.
TEST_F(EditorMenu, ModesCalculatorsAndCopyingRows)
{
    TEdItem* a = AddItem("a");
    TEdItem* b = AddItem("b");
    a->SetNumber(TEdItem::piCount, 2);
    b->SetNumber(TEdItem::piCount, 3);
    auto calculators = NewItem<TEdFolder>(nullptr, 500, "Calculators");
    auto* calc = static_cast<TEdItem*>(calculators->AddChild(TEdItem::ClassInfo.ClassCode()));
    calc->SetName("Double");
    // CN is the tag of the count property, so this line doubles whatever count the item at hand
    // holds.
    calc->Lines.Add("@CN = @CN * 2");
    Editor->CalculatorsRoot = calculators.get();
    bool listed = false;
    // The host adds its own equations as pairs of code and caption. The code means nothing to the
    // menu and is handed back through RunEquation when the entry is chosen.
    Editor->ListEquations = [&](TKCEditor*, std::vector<std::pair<int32_t, std::string>>& E) {
        listed = true;
        E.push_back({77, "An equation"});
    };
    int32_t ran = 0;
    Editor->RunEquation = [&](TKCEditor*, int32_t Code) { ran = Code; };
    Editor->SetItems(TKCItemList{a, b}, nullptr, false);

    Editor->PopupMenuOpening();
    QMenu* equations = Submenu(Editor, "Apply Equations");
    ASSERT_TRUE(equations->menuAction()->isVisible());
    // The calculator comes first and the host's equation second; the triggers below go by these
    // positions.
    ASSERT_EQ(equations->actions().size(), 2);
    EXPECT_TRUE(listed);
    // Each item is worked out from its own value, 2 to 4 and 3 to 6. One result shared by both
    // items would fail one of the two checks.
    equations->actions()[0]->trigger();
    EXPECT_EQ(a->GetNumber(TEdItem::piCount), 4);
    EXPECT_EQ(b->GetNumber(TEdItem::piCount), 6);
    equations->actions()[1]->trigger();
    EXPECT_EQ(ran, 77);

    // A failing calculator line is shown as an error.
    calc->Lines.Clear();
    // No property answers to the tag XX, so the assignment has nowhere to go.
    calc->Lines.Add("@XX = 1");
    MessageCatcher messages;
    Editor->PopupMenuOpening();
    Submenu(Editor, "Apply Equations")->actions()[0]->trigger();
    // Two items are being edited, yet the failure is reported once and not once per item.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Error evaluating \"@XX = 1\" (Unable to resolve left-hand side)");

    // The mode entries write plain numbers into the editor's fields, 3 for this one and 1 for the
    // matching mode below.
    Entry(Submenu(Editor, "On Enter"), "Move to Next Item")->trigger();
    EXPECT_EQ(Editor->OnEnterMode, 3);
    Entry(Submenu(Editor, "On Select Next/Previous Item"), "Match Current Type")->trigger();
    EXPECT_EQ(Editor->SelectNextMatch, 1);

    b->SetNumber(TEdItem::piCount, 4);
    Editor->SetItems(a, nullptr, false);
    Entry(Editor->GetPopupMenu(), "Copy Field Names/Values to Clipboard")->trigger();
    const QString text = QGuiApplication::clipboard()->text();
    // Each row gives one line: display name, tab, value, CR LF. The blank before the tab belongs
    // to the display name, which is the name, a blank and the units, here with no units.
    EXPECT_TRUE(text.startsWith("Unique ID \t" + QString::number(a->GetUniqueCode()) + "\r\nDisplay Name \ta\r\n"))
        << text.toStdString();
    // The first calculator turned 2 into 4, and the failed one changed nothing.
    EXPECT_TRUE(text.contains("Count \t4\r\n"));
    EXPECT_TRUE(text.endsWith("\r\n"));
    Editor->CalculatorsRoot = nullptr;
}

// The equation copies the number written in an item's note into its weight. One note reads as a
// number and the other does not, so success and failure meet in a single run.
TEST_F(EditorMenu, ApplyEquationsStoresEachItemsResultUnlessItFails)
{
    TEdItem* good = AddItem("good");
    TEdItem* bad = AddItem("bad");
    // FirstOwnProp() + 7 is the note that the equation reads, and FirstOwnProp() + 1 the weight
    // that it writes.
    good->SetText(TEdItem::ClassInfo.FirstOwnProp() + 7, "3.5");
    bad->SetText(TEdItem::ClassInfo.FirstOwnProp() + 7, "abc");
    // A value other than 0 beforehand, so that a weight left alone can be told from one
    // overwritten with zero.
    bad->SetNumber(TEdItem::ClassInfo.FirstOwnProp() + 1, 9);
    // Its class differs from that of the first item, so the editor does not take it in and it adds
    // no message of its own.
    auto other = NewItem<TEdFolder>(nullptr, 600, "other");
    auto root = NewItem<TKCEquationsRoot>(nullptr, 0, "Equations Root");
    // The tree is root, folder, equation, operand. The menu mirrors the upper part: the folder
    // becomes a submenu and the equation an entry inside it.
    auto* folder = static_cast<TKC*>(root->AddChildOfClass(&TKCEquations::ClassInfo));
    auto* equation = static_cast<TKCEquation*>(folder->AddChildOfClass(&TKCEquation::ClassInfo));
    equation->SetName("Weight from note");
    equation->SetTargetClass(&TEdItem::ClassInfo);
    equation->SetTargetProperty("WT");
    // The sole operand is the note, so the result is simply the note's number.
    auto* note = static_cast<TKCEPPOperand*>(equation->AddChildOfClass(&TKCEPPOperand::ClassInfo));
    note->SetTargetClass(&TEdItem::ClassInfo);
    note->SetTargetProperty("NO");
    Editor->EquationsRoot = root.get();
    Editor->SetItems(TKCItemList{good, bad, other.get()}, nullptr, false);

    Editor->PopupMenuOpening();
    QMenu* equations = Submenu(Editor, "Apply Equations");
    ASSERT_NE(equations, nullptr);
    ASSERT_TRUE(equations->menuAction()->isVisible());
    QMenu* inFolder = equations->actions().at(0)->menu();
    ASSERT_NE(inFolder, nullptr) << "folders are submenus";
    QAction* apply = Entry(inFolder, "Weight from note");
    ASSERT_NE(apply, nullptr);
    MessageCatcher messages;
    apply->trigger();
    const int32_t weight = TEdItem::ClassInfo.FirstOwnProp() + 1;
    EXPECT_DOUBLE_EQ(double(good->GetNumber(weight)), 3.5);
    EXPECT_DOUBLE_EQ(double(bad->GetNumber(weight)), 9) << "a failed evaluation writes nothing";
    // The one message belongs to "bad"; neither "good" nor the folder causes any.
    EXPECT_EQ(messages.Count(), 1u);
    Editor->EquationsRoot = nullptr;
}

// Goes through the choosers of three kinds of row: a numbered list, a list of named items and a
// tree.
TEST_F(EditorMenu, DialogsStoreWhatIsChosen)
{
    TEdItem* a = AddItem("a");
    TEdItem* b = AddItem("b");
    Editor->SetItems(a, nullptr, false);

    // List index: the list dialog of the choices.
    Editor->SelectRow(false, false, RowOf(TEdItem::piKind));
    WhenShown<QDialog>([](QDialog* D) {
        auto* list = D->findChild<QTreeWidget*>();
        // The position in the list is the number stored, so the third line must give 2.
        list->setCurrentItem(list->topLevelItem(2));
        PressOk(D);
    });
    Editor->OpenEditDialog();
    EXPECT_EQ(a->GetNumber(TEdItem::piKind), 2);

    // Link: the named choices, the chosen item stored.
    Editor->SelectRow(false, false, RowOf(TEdItem::piLink));
    WhenShown<QDialog>([](QDialog* D) {
        auto* list = D->findChild<QTreeWidget*>();
        // There are two blanks because the display name "Link " already ends in one, its units
        // being empty.
        EXPECT_TRUE(D->windowTitle().startsWith("Link  (a)"));
        // The choices stand in the order the items were added, so index 1 is b.
        list->setCurrentItem(list->topLevelItem(1));
        PressOk(D);
    });
    Editor->OpenEditDialog();
    EXPECT_EQ(a->Link, b);

    // Unnamed link choices are trees: picked through the tree chooser.
    a->LinkChoices = {Root.get()};
    // Copied inside the hook and compared afterwards, since the roots reach the hook as an
    // argument of that call.
    TKCItemList offered;
    // While this hook is set it does the picking: it gets the roots and the item linked now, and
    // answers with an item and the Chosen flag.
    Editor->TreeChooser = [&](TKCEditor*, const std::string&, const TKCItemList& Roots,
                              TKCItem* Current, bool& Chosen) -> TKCItem* {
        offered = Roots;
        EXPECT_EQ(Current, b);
        Chosen = true;
        // Linking the item to itself is accepted, and it differs from the old link b, so the
        // change can be seen.
        return a;
    };
    Editor->OpenEditDialog();
    EXPECT_EQ(offered, TKCItemList{Root.get()});
    EXPECT_EQ(a->Link, a);
}

// Picks the same damaged file twice. The import question is answered Yes and then No, and only the
// first answer makes the editor try to load the file.
TEST_F(EditorMenu, FileThatCannotBeImportedKeepsTheOldName)
{
    TempDir dir;
    const std::string damaged = (dir.Path() / "old.dat").string();
    {
        // The block closes the file, and so flushes it, before the editor tries to read it.
        QFile f(QString::fromStdString(damaged));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an object file");
    }
    // Owned by this test and not by the fixture's tree, so the editor must let go of it before the
    // function ends.
    auto item = NewItem<TFileItem>(nullptr, 600, "f");
    TFileItem* a = item.get();
    a->Folder = dir.Path().string();
    a->Texts[TEdItem::piFile] = "keep.dat";
    Editor->SetItems(a, nullptr, false);
    Editor->SelectRow(false, false, RowOf(TEdItem::piFile));
    MessageCatcher messages(QMessageBox::Yes);
    WhenShown<QFileDialog>([&](QFileDialog* D) {
        // This is the object name of the name box in Qt's own file dialog. A native dialog has no
        // such child, and the check would then stop the handler.
        auto* edit = D->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        // The box may already hold a name; selecting it all makes the typed path replace it.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(damaged));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    Editor->OpenEditDialog();
    // First the question whether to import, then the report that the import failed.
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_TRUE(messages.Texts()[0].starts_with("Do you wish to import that file now?"));
    EXPECT_EQ(a->Texts[TEdItem::piFile], "keep.dat");

    // Answered No, the name is taken without loading.
    messages.SetAnswer(QMessageBox::No);
    // Drops the two messages of the first round, so that the next count covers the second round
    // alone.
    messages.Clear();
    WhenShown<QFileDialog>([&](QFileDialog* D) {
        auto* edit = D->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(damaged));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    Editor->OpenEditDialog();
    EXPECT_EQ(messages.Count(), 1u);
    // The name is stored as typed, with its full path, although the file is still unreadable.
    EXPECT_EQ(a->Texts[TEdItem::piFile], damaged);
    Editor->SetItems(TKCItemList{}, nullptr, false);
}

// Links picked from trees: the picker's tree view works as every connected tree does (item
// images, popup menu, quickbar), and the picker keeps its placement beside the other dialogs.
TEST_F(EditorMenu, LinkTreeDialogIsConnectedAndPlacedBesideTheOtherDialogs)
{
    TempRegistry registry;
    const std::string dialogsKey = "Software\\Padrel Test\\1.00\\Dialogs\\";
    {
        TRegistry reg(HKEY_CURRENT_USER);
        // The second argument allows the key to be created. The later OpenKey call passes false
        // because the key must exist by then.
        ASSERT_TRUE(reg.OpenKey(dialogsKey, true));
        reg.WriteInteger("Tree Dialog Left", 40);
        reg.WriteInteger("Tree Dialog Top", 50);
        reg.WriteInteger("Tree Dialog Width", 330);
        reg.WriteInteger("Tree Dialog Height", 380);
    }
    TTreeHost images;
    // The fixture's Host is exchanged for a host with image lists that the tree can be checked
    // against. One control has to be disconnected before the next is connected, and Host is put
    // back at the end.
    Editor->DisconnectAppControl();
    Editor->ConnectAppControl(images);
    Editor->DialogRegistryKey = dialogsKey; // as the application's dialogs key reads
    TEdItem* a = AddItem("a");
    TEdItem* b = AddItem("b");
    Editor->SetItems(a, nullptr, false);
    // The tree dialog exists once items are set, and it has read its placement by then. The
    // registry values and DialogRegistryKey therefore have to be in place before SetItems.
    ASSERT_NE(Editor->TreeDialog, nullptr);
    EXPECT_EQ(Editor->TreeDialog->Form()->geometry(), QRect(40, 50, 330, 380));

    a->LinkChoices = {Root.get()};
    Editor->SelectRow(false, false, RowOf(TEdItem::piLink));
    WhenShown<QDialog>([&](QDialog* D) {
        // The dialog that opens is the form the editor already keeps, not one made for this call.
        ASSERT_EQ(D, Editor->TreeDialog->Form());
        TKCTreeView* tree = Editor->TreeDialog->GetTreeView();
        EXPECT_TRUE(tree->isVisible());
        EXPECT_EQ(tree->SmallImages, &images.ItemImages);
        EXPECT_EQ(tree->QuickbarImages, &images.CommandImages);
        EXPECT_NE(tree->GetPopupMenu(), nullptr);
        EXPECT_TRUE(tree->GetShowQuickbar());
        EXPECT_GT(tree->QuickbarWidth(), 0);
        tree->SelectItem(b, true, false);
        PressOk(D);
    });
    Editor->OpenEditDialog();
    EXPECT_EQ(a->Link, b);

    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(dialogsKey, false));
        // With the old value gone, the width read back below can only come from the saving.
        reg.DeleteValue("Tree Dialog Width");
    }
    // Differs from the 330 by 380 read at the start, so leftover values cannot pass for saved
    // ones.
    Editor->TreeDialog->Form()->resize(345, 395);
    Editor->TreeDialog.reset(); // saves its placement
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(dialogsKey));
    EXPECT_EQ(reg.ReadInteger("Tree Dialog Width"), 345);
    EXPECT_EQ(reg.ReadInteger("Tree Dialog Height"), 395);
    reg.CloseKey();
    // The key already ends in "Dialogs\", so the picker must write straight into it and not add
    // the same level again.
    EXPECT_FALSE(reg.KeyExists(dialogsKey + "Dialogs\\"));

    Editor->SetItems(TKCItemList{}, nullptr, false);
    // The local host is about to be destroyed, so the editor must be back on the fixture's Host
    // first.
    Editor->DisconnectAppControl();
    Editor->ConnectAppControl(Host);
}

// The file-name row names a file that may not exist yet (one still to be written), but it
// must lie in a folder that does.
TEST_F(EditorMenu, FileNameMayBeNewButItsFolderMustExist)
{
    TempDir dir;
    TEdItem* a = AddItem("a");
    a->Texts[TEdItem::piFile] = "old.txt";
    Editor->SetItems(a, nullptr, false);
    // Committed says whether the typed name is stored and the dialog closes; a refused name leaves
    // it open with one message.
    struct {
        const char* What;
        std::string Typed;
        bool Committed;
        size_t Messages;
    } const Cases[] = {
        {"a new file in a folder that exists", (dir.Path() / "new.txt").string(), true, 0},
        {"a file in a folder that does not exist", (dir.Path() / "none" / "new.txt").string(),
         false, 1},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.What);
        // The first case stores a new name, so the old one is put back for the case after it.
        a->Texts[TEdItem::piFile] = "old.txt";
        Editor->SelectRow(false, false, RowOf(TEdItem::piFile));
        MessageCatcher messages;
        bool stayedOpen = false;
        WhenShown<QFileDialog>([&](QFileDialog* D) {
            auto* edit = D->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromStdString(c.Typed));
            QTest::keyClick(edit, Qt::Key_Return);
            // Gives the dialog a chance to act on the key before its visibility is read.
            QCoreApplication::processEvents();
            if (D->isVisible()) {
                stayedOpen = true;
                // A dialog that refused the name is still running, and OpenEditDialog would not
                // return until it is closed.
                D->reject();
            }
        });
        Editor->OpenEditDialog();
        EXPECT_EQ(stayedOpen, !c.Committed);
        EXPECT_EQ(a->Texts[TEdItem::piFile], c.Committed ? c.Typed : "old.txt");
        EXPECT_EQ(messages.Count(), c.Messages);
        if (c.Messages > 0) {
            // The message has to name the missing folder, so that the user can see which part of
            // the path is wrong.
            EXPECT_NE(messages.Texts()[0].find((dir.Path() / "none").string()), std::string::npos)
                << messages.Texts()[0];
        }
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(c.Typed))); // nothing written
    }
    Editor->SetItems(TKCItemList{}, nullptr, false);
}

} // namespace
