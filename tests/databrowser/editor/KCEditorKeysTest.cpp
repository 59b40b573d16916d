/*
 * Tests the property editor's keyboard and mouse handling by sending real key and mouse events and
 * checking the current row, the stored values and the requests sent to the owner. The fixture
 * shows item A with a plain widget as the active tree view and records each request for a next or
 * previous item. Enter, its modifiers, Escape, the arrows and Ctrl+Delete are covered, followed by
 * row clicks and dragging the splitter. Tests that lend the editor local objects detach them
 * before they end.
 */
#include "databrowser/editor/KCEditor.h"

#include "EditorTestItems.h"
#include "appframework/dialogs/KCheckListDlg.h"
#include "browserservices/KCEConfig.h"
#include "databrowser/treeview/KCTreeView.h"
#include "tests/support/DialogTestUtils.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include "appframework/paint/KScrollbar.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class EditorKeys : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        A = AddItem("a");
        B = AddItem("b");
        Tree = std::make_unique<QWidget>();
        // The handler records the request and does not supply another item, so the editor keeps
        // showing A unless a test installs its own handler.
        Editor->OnRequestNextItem = [this](QObject* Sender, int32_t Param) {
            Requests.push_back("next");
            EXPECT_EQ(Sender, Tree.get());
            LastParam = Param;
        };
        Editor->OnRequestPrevItem = [this](QObject*, int32_t) { Requests.push_back("prev"); };
        Editor->SetItems(A, Tree.get(), false);
    }
    void Select(int32_t Prop) { Editor->SelectRow(false, true, RowOf(Prop)); }
    // Requires a current row that shows a property, since the line is used without a check.
    int32_t CurrentProp() const
    {
        return Editor->GetDisplayInfo().GetCurrentLine()->PropIndex;
    }

    TEdItem* A = nullptr;
    TEdItem* B = nullptr;
    std::unique_ptr<QWidget> Tree;
    std::vector<std::string> Requests;
    int32_t LastParam = -1;
};

TEST_F(EditorKeys, EnterMovesByTheOnEnterMode)
{
    // Modes 1 and 2 step one row down or up. Modes 5 and 6 do the same but pass over rows that
    // take no typing: from piKind, mode 5 skips piFlags and lands on piDone. Modes 3 and 4 leave
    // the row alone and ask the owner for the next or previous item.
    struct {
        uint8_t Mode;
        int32_t From;
        int32_t To;
        const char* Request;
    } const Cases[] = {
        {1, TEdItem::piCount, TEdItem::piWeight, nullptr},
        {5, TEdItem::piKind, TEdItem::piDone, nullptr}, // the flags row takes no typing
        {2, TEdItem::piWeight, TEdItem::piCount, nullptr},
        {6, TEdItem::piDone, TEdItem::piKind, nullptr},
        {3, TEdItem::piCount, TEdItem::piCount, "next"},
        {4, TEdItem::piCount, TEdItem::piCount, "prev"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(int(c.Mode));
        Requests.clear();
        Editor->OnEnterMode = c.Mode;
        Select(c.From);
        Key(Qt::Key_Return);
        EXPECT_EQ(CurrentProp(), c.To);
        EXPECT_EQ(Requests, c.Request ? std::vector<std::string>{c.Request}
                                      : std::vector<std::string>{});
    }
}

TEST_F(EditorKeys, EnterOnTheLastRowAsksForTheNextItemAndStartsOver)
{
    // This value comes back as the parameter of the request, where the fixture stores it in
    // LastParam.
    Editor->SelectNextMatch = 1;
    Editor->SelectRow(false, true, Editor->GetDisplayInfo().GetLineCount());
    Key(Qt::Key_Return);
    EXPECT_EQ(Requests, std::vector<std::string>{"next"});
    EXPECT_EQ(LastParam, 1);
    // The row starts over even though the handler supplied no new item.
    EXPECT_EQ(Editor->GetCurrentRow(), 1);
}

// Past the last editable field the owner moves on to its next item, which starts over at its
// first row, also when a data view remembers the row left on the item before.
TEST_F(EditorKeys, NextEditableFieldPastTheLastGoesToTheFirstRowOfTheNextItem)
{
    auto set = NewItem<TTestViewSet>(nullptr, 900, "Views");
    auto* list = static_cast<TKCEViews*>(set->AddChildByIndex(0));
    list->SetTargetClass(&TEdItem::ClassInfo);
    list->SetSelected(static_cast<TKCEView*>(list->AddChildByIndex(0)));
    // Replaces the fixture's handler with one that changes the items while the key press is still
    // being handled. The text typed for A must therefore be stored before the request goes out,
    // which the check of A's file name confirms.
    Editor->OnRequestNextItem = [this](QObject*, int32_t) {
        Requests.push_back("next");
        Editor->SetItems(B, Tree.get(), true); // as the tree view's owner answers
    };
    Editor->OnEnterMode = 5;
    for (const bool withView : {false, true}) {
        SCOPED_TRACE(withView ? "with a data view" : "without a data view");
        Requests.clear();
        Editor->ViewSet = withView ? set.get() : nullptr;
        Editor->SetItems(A, Tree.get(), false);
        // The file name is the last row that takes typing; all rows after it take none.
        TypeInto(TEdItem::piFile, withView ? "view.dat" : "plain.dat");
        // Guards the premise of the test: if a later row took typing, Enter would stop there and
        // no request would be sent.
        for (int32_t row = RowOf(TEdItem::piFile) + 1;
             row <= Editor->GetDisplayInfo().GetLineCount(); ++row)
            ASSERT_TRUE(Editor->GetDisplayInfo().GetLine(row)->NoTyping) << row;
        Key(Qt::Key_Return);
        EXPECT_EQ(Requests, std::vector<std::string>{"next"});
        EXPECT_EQ(A->GetText(TEdItem::piFile), withView ? "view.dat" : "plain.dat");
        EXPECT_EQ(Editor->GetFirstItem(), B);
        EXPECT_EQ(Editor->GetCurrentRow(), 1);
    }
    // The view set is local to this test, so the editor lets go of the items shown with it and
    // then of the set itself before it is destroyed.
    Editor->SetItems(TKCItemList{}, nullptr, false);
    Editor->ViewSet = nullptr;
}

TEST_F(EditorKeys, EnterJustAcceptingCommitsOrOpensTheDialog)
{
    // In mode 0 Enter commits the text and stays on the row.
    Editor->OnEnterMode = 0;
    Select(TEdItem::piCount);
    Editor->EditBox->setText("6");
    Key(Qt::Key_Return);
    EXPECT_EQ(A->GetNumber(TEdItem::piCount), 6);
    EXPECT_EQ(CurrentProp(), TEdItem::piCount);

    // A flags row takes no typing: Enter opens its check list; ticking "Dark" stores bit 2.
    A->SetNumber(TEdItem::piFlags, 1);
    Select(TEdItem::piFlags);
    // The callback has to be arranged before the key press, because the dialog is open while that
    // key is being handled. The flags start at 1, which is "Wet" alone; ticking the third entry
    // adds 4 and gives 5.
    WhenShown<QDialog>([](QDialog* D) {
        auto* list = D->findChild<QListWidget*>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
        list->item(2)->setCheckState(Qt::Checked);
        // Button captions may carry an ampersand that marks the shortcut letter, so it is removed
        // before comparing.
        for (QPushButton* b : D->findChildren<QPushButton*>())
            if (b->text().remove('&') == "OK")
                b->click();
    });
    Key(Qt::Key_Return);
    EXPECT_EQ(A->GetNumber(TEdItem::piFlags), 5);
}

TEST_F(EditorKeys, AltEnterEscapeUpAndDown)
{
    Select(TEdItem::piDone);
    Key(Qt::Key_Return, Qt::AltModifier); // a Boolean's dialog is a toggle
    EXPECT_TRUE(A->Done);

    Select(TEdItem::piCount);
    Editor->EditBox->setText("77");
    Key(Qt::Key_Escape);
    // Escape puts back the text loaded from the item, and nothing is stored.
    EXPECT_EQ(Editor->EditBox->text(), "0");
    EXPECT_EQ(A->GetNumber(TEdItem::piCount), 0);

    Editor->EditBox->setText("9");
    Key(Qt::Key_Down); // moving commits first
    EXPECT_EQ(A->GetNumber(TEdItem::piCount), 9);
    EXPECT_EQ(CurrentProp(), TEdItem::piWeight);
    Key(Qt::Key_Up);
    EXPECT_EQ(CurrentProp(), TEdItem::piCount);
    // Up on the first row has nowhere to go and leaves the row as it is.
    Editor->SelectRow(false, true, 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(Editor->GetCurrentRow(), 1);

    // With Ctrl the arrows ask for another item instead of another row.
    Key(Qt::Key_Up, Qt::ControlModifier);
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Requests, (std::vector<std::string>{"prev", "next"}));
}

// The editor follows a link away from the tree's selection; a click on the row that is still
// selected brings the editor back to it.
TEST_F(EditorKeys, AClickOnTheStillSelectedRowAfterALinkShowsThatRowAgain)
{
    A->SetObject(TEdItem::piLink, B);
    QWidget Top;
    Top.resize(200, 200);
    auto* View = new TKCTreeView(&Top);
    View->SetBounds(0, 0, 200, 200);
    View->RegisterRoot(Root.get(), true, false, false);
    View->SetItemExpanded(Root.get(), true, false, false);
    // Plays the part of the owner: whatever is selected in the tree is shown in the editor, with
    // this view as the active one.
    View->OnSelectedChange = [this, View](QObject*) {
        Editor->SetItems(View->GetSelection(), View, true);
    };
    Top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Top));
    // The margin plus the row's index times the row height gives the top of A's row; the extra 9
    // pixels put the click inside it.
    const QPoint rowOfA(60, View->TopMargin + View->RowOf(A) * View->RowHeight + 9);

    QTest::mouseClick(View, Qt::LeftButton, Qt::NoModifier, rowOfA);
    ASSERT_EQ(Editor->GetFirstItem(), A);
    Select(TEdItem::piLink);
    Key(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(Editor->GetFirstItem(), B);
    // The editor now shows B while the tree still has A selected, so the click below does not
    // alter the selection and the editor has to be told all the same.
    ASSERT_EQ(View->GetFirstSelected(), A);

    QTest::mouseClick(View, Qt::LeftButton, Qt::NoModifier, rowOfA);
    EXPECT_EQ(Editor->GetFirstItem(), A);
    EXPECT_EQ(Editor->GetActiveTreeView(), View);
    // The view is local and dies before the fixture's tree, so it gives up its root first.
    View->ClearRoots(false);
}

TEST_F(EditorKeys, CtrlRightFollowsALinkCtrlDelClearsIt)
{
    A->SetObject(TEdItem::piLink, B);
    Select(TEdItem::piLink);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Editor->GetFirstItem(), B);
    EXPECT_EQ(Editor->GetActiveTreeView(), Tree.get());

    // Both items get a link, so that clearing has something to remove in each and following would
    // have had a target.
    B->SetObject(TEdItem::piLink, A);
    A->SetObject(TEdItem::piLink, B);
    Editor->SetItems(TKCItemList{A, B}, Tree.get(), false);
    Select(TEdItem::piLink);
    Key(Qt::Key_Right, Qt::ControlModifier); // only with one item
    EXPECT_EQ(Editor->GetItemCount(), 2);
    // Clearing, unlike following, works on all the items shown.
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(A->Link, nullptr);
    EXPECT_EQ(B->Link, nullptr);

    A->Lines.Add("x");
    Select(TEdItem::piLines);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(A->Lines.Count(), 0);

    // A blob is cleared only for one item.
    A->Blob = {1, 2, 3};
    Select(TEdItem::piBlob);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(A->Blob.size(), 3u);
    Editor->SetItems(A, nullptr, false);
    Select(TEdItem::piBlob);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(A->Blob.empty());
}

TEST_F(EditorKeys, CtrlEnterAndApplyDefaultValuesCopyTheFactoryDefault)
{
    auto defaults = NewItem<TEdFolder>(nullptr, 700, "Defaults");
    // The default values come from an item of the same class under DefaultsRoot.
    auto* factory = static_cast<TEdItem*>(defaults->AddChild(TEdItem::ClassInfo.ClassCode()));
    factory->SetNumber(TEdItem::piCount, 42);
    factory->SetNumber(TEdItem::piWeight, 1.5);
    // Gives the read-only property a default that differs from the items' 0, so a wrongly copied
    // value would show.
    factory->SetNumber(TEdItem::piFixed, 3);
    Editor->DefaultsRoot = defaults.get();
    Editor->SetItems(TKCItemList{A, B}, nullptr, false);
    Select(TEdItem::piCount);
    Key(Qt::Key_Return, Qt::ControlModifier);
    // Ctrl+Enter copies the default of the current row alone, to both items; the weight stays 0
    // until ApplyDefaultValues copies the other rows.
    EXPECT_EQ(A->GetNumber(TEdItem::piCount), 42);
    EXPECT_EQ(B->GetNumber(TEdItem::piCount), 42);
    EXPECT_EQ(A->GetNumber(TEdItem::piWeight), 0);

    Editor->ApplyDefaultValues();
    EXPECT_EQ(B->GetNumber(TEdItem::piWeight), 1.5);
    EXPECT_EQ(B->GetNumber(TEdItem::piFixed), 0); // read-only: neither typing nor button
    // The defaults are destroyed when this test ends, so the editor must not keep pointing at
    // them.
    Editor->DefaultsRoot = nullptr;
}

TEST_F(EditorKeys, MouseSelectsRowsAndDragsTheSplitterWithinLimits)
{
    // Row 4 lies from 4 x 18 to 5 x 18, below the caption row.
    QTest::mouseClick(Editor, Qt::LeftButton, {}, QPoint(10, 4 * 18 + 5));
    EXPECT_EQ(Editor->GetCurrentRow(), 4);
    EXPECT_TRUE(Editor->EditBox->hasFocus());
    // A click on the caption row selects nothing, and row 4 stays current.
    QTest::mouseClick(Editor, Qt::LeftButton, {}, QPoint(10, 5)); // the caption row
    EXPECT_EQ(Editor->GetCurrentRow(), 4);

    const int32_t width = Editor->GetClientRect().Right - Editor->GetClientRect().Left;
    const int32_t split = Editor->GetSplit();
    EXPECT_EQ(split, (Editor->Width() - Editor->GetVertScrollBar().GetWidth()) / 2); // half at first
    QTest::mousePress(Editor, Qt::LeftButton, {}, QPoint(split, 30));
    // The splitter keeps at least 30 pixels on either side: dragging to 3 stops at 30, and
    // dragging to width - 2 stops at width - 30.
    QTest::mouseMove(Editor, QPoint(3, 30));
    EXPECT_EQ(Editor->GetSplit(), 30);
    QTest::mouseMove(Editor, QPoint(width - 2, 30));
    EXPECT_EQ(Editor->GetSplit(), width - 30);
    QTest::mouseMove(Editor, QPoint(120, 30));
    EXPECT_EQ(Editor->GetSplit(), 120);
    QTest::mouseRelease(Editor, Qt::LeftButton, {}, QPoint(120, 30));
    // Once the button is up, moving the mouse no longer drags.
    QTest::mouseMove(Editor, QPoint(200, 30));
    EXPECT_EQ(Editor->GetSplit(), 120);
    // The edit panel starts one pixel to the right of the splitter, so 120 puts it at 121.
    EXPECT_EQ(Editor->EditPanel->x(), 121);
}

} // namespace
