/*
 * Builds, binds, fills and clears menus and tool bars on live Qt widgets and checks what they then
 * hold. The menu tests hand over a menu bar, a popup or a menu item as the parent and read a level
 * back with Captions and Tags, so one comparison covers content and order. Items bound to a
 * QAction are triggered, and the action's handler asks ActionComponent which item set it off. The
 * tool bar tests share a fixture and address buttons by their index among the tool buttons. Where
 * a test sends mouse clicks or help events, the widget is first shown and waited for.
 */
#include "itemframework/menus/KCMenus.h"

#include "platform/widgets/MenuItems.h"
#include "platform/core/QtText.h"
#include "platform/widgets/ToolButton.h"

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Walks one level only. To see inside a submenu, call it again with that submenu's item as Parent.
// A parent with no items gives an empty vector.
std::vector<std::string> Captions(const QObject* Parent)
{
    std::vector<std::string> R;
    for (int32_t I = 0; I < MenuItemCount(Parent); ++I)
        R.push_back(MenuItemCaption(MenuItemAt(Parent, I)));
    return R;
}

std::vector<int32_t> Tags(const QObject* Parent)
{
    std::vector<int32_t> R;
    for (int32_t I = 0; I < MenuItemCount(Parent); ++I)
        R.push_back(MenuItemTag(MenuItemAt(Parent, I)));
    return R;
}

using Strings = std::vector<std::string>;

TEST(MenuPathTest, FindsOrMakesEachLevel)
{
    QMenuBar Bar;
    QAction* File = AddMenuItem(&Bar, -1, nullptr, "File", nullptr);
    AddMenuItem(&Bar, -1, nullptr, "Edit", nullptr);

    // File is already there and is reused, while Recent is missing and is made below it. The
    // result is the item of the last part, not of the first.
    QObject* Recent = GetMenuPathItem(&Bar, "File;Recent");
    ASSERT_NE(Recent, nullptr);
    EXPECT_EQ(Captions(&Bar), (Strings{"File", "Edit"}));
    EXPECT_EQ(Captions(File), (Strings{"Recent"}));
    EXPECT_EQ(MenuItemAt(File, 0), Recent);
    // Asking for the same path again must return the same object and leave the level as it was, so
    // callers can use a path without checking first whether it exists.
    EXPECT_EQ(GetMenuPathItem(&Bar, "File;Recent"), Recent);
    EXPECT_EQ(Captions(File), (Strings{"Recent"}));

    // Exact captions: another case or an accelerator is another item.
    GetMenuPathItem(&Bar, "file");
    GetMenuPathItem(&Bar, "&Edit");
    EXPECT_EQ(Captions(&Bar), (Strings{"File", "Edit", "file", "&Edit"}));
}

TEST(MenuPathTest, EmptyPathAndEmptyParts)
{
    QMenu Menu;
    // An empty path has no level to go down, so the parent itself comes back.
    EXPECT_EQ(GetMenuPathItem(&Menu, ""), &Menu);
    // Two separators in a row enclose an empty part, which counts as a level of its own: A holds
    // an item with the caption "", and that item holds B.
    QObject* Deep = GetMenuPathItem(&Menu, "A;;B");
    auto* A = MenuItemAt(&Menu, 0);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(Captions(A), (Strings{""}));
    EXPECT_EQ(Captions(MenuItemAt(A, 0)), (Strings{"B"}));
    EXPECT_EQ(MenuItemAt(MenuItemAt(A, 0), 0), Deep);
    // A plain QObject cannot hold menu items, so the result is null and callers have to check for
    // it.
    QObject NotAMenu;
    EXPECT_EQ(GetMenuPathItem(&NotAMenu, "A"), nullptr);
}

TEST(AddMenuItemTest, PositionsAndParents)
{
    QMenu Menu;
    AddMenuItem(&Menu, -1, nullptr, "a", nullptr);
    AddMenuItem(&Menu, 1, nullptr, "b", nullptr); // the item count: appended
    // Traced: a, b becomes c, a, b with index 0, then c, d, a, b with index 1. Index 99 lies past
    // the end and appends e, just as -1 does.
    AddMenuItem(&Menu, 0, nullptr, "c", nullptr);
    AddMenuItem(&Menu, 1, nullptr, "d", nullptr);
    AddMenuItem(&Menu, 99, nullptr, "e", nullptr);
    EXPECT_EQ(Captions(&Menu), (Strings{"c", "d", "a", "b", "e"}));
    QObject NotAMenu;
    EXPECT_EQ(AddMenuItem(&NotAMenu, -1, nullptr, "x", nullptr), nullptr);
    EXPECT_EQ(AddMenuItem(nullptr, -1, nullptr, "x", nullptr), nullptr);
}

TEST(AddMenuItemTest, SeparatorsAndSubmenus)
{
    QMenu Menu;
    QAction* Sep = AddMenuItem(&Menu, -1, nullptr, "-", nullptr);
    QAction* Sub = AddMenuItem(&Menu, -1, nullptr, "&Tools", nullptr);
    // The parent here is an item, not a menu. Once Ruler has been added, Sub has a menu of its
    // own, and Captions can read that level through the item.
    AddMenuItem(Sub, -1, nullptr, "Ruler", nullptr);
    EXPECT_TRUE(Sep->isSeparator());
    // The caption "-" is what asks for a separator, and it can still be read back from the
    // finished item.
    EXPECT_EQ(MenuItemCaption(Sep), "-");
    EXPECT_FALSE(Sub->isSeparator());
    ASSERT_NE(Sub->menu(), nullptr);
    EXPECT_EQ(Captions(Sub), (Strings{"Ruler"}));
    EXPECT_EQ(Sub->text(), "&Tools");
    // UTF-8 captions reach Qt as the characters they stand for.
    QAction* Maori = AddMenuItem(&Menu, -1, nullptr, "M\xC4\x81ori", nullptr);
    // The bytes C4 81 are the single character U+0101, so Qt holds five characters where the
    // caption has six bytes. Reading the caption back must give the same six bytes.
    EXPECT_EQ(Maori->text(), QStringLiteral(u"M\u0101ori"));
    EXPECT_EQ(MenuItemCaption(Maori), "M\xC4\x81ori");
}

TEST(AddMenuItemTest, ClickRunsTheEventWithTheItem)
{
    QMenu Menu;
    std::vector<QAction*> Clicked;
    auto OnClick = [&](QAction* Item) { Clicked.push_back(Item); };
    AddMenuItem(&Menu, -1, nullptr, "First", OnClick);
    QAction* Second = AddMenuItem(&Menu, -1, nullptr, "Second", OnClick);
    // The click is aimed with actionGeometry, so the menu has to be on screen and laid out before
    // the position of Second means anything.
    Menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Menu));
    QTest::mouseClick(&Menu, Qt::LeftButton, {}, Menu.actionGeometry(Second).center());
    ASSERT_EQ(Clicked.size(), 1u);
    EXPECT_EQ(Clicked[0], Second);
    // An empty handler takes the old one away. The trigger that follows must run nothing, so the
    // count stays at the one real click.
    SetMenuItemClick(Second, nullptr);
    EXPECT_FALSE(HasMenuItemClick(Second));
    Second->trigger();
    EXPECT_EQ(Clicked.size(), 1u);
}

TEST(AddMenuItemTest, ClickHandlerMayRebuildTheMenu)
{
    QMenu Menu;
    int Runs = 0;
    // The lambda passes itself on to the new item, which is why it is a named std::function
    // captured by reference. Each run deletes the very item whose click is still being handled, so
    // the click code must not depend on that item or its stored handler surviving the call.
    std::function<void(QAction*)> Rebuild = [&](QAction*) {
        ++Runs;
        DeleteMenuItemsFrom(&Menu, 0);
        AddMenuItem(&Menu, -1, nullptr, "Again", Rebuild);
    };
    AddMenuItem(&Menu, -1, nullptr, "Once", Rebuild);
    MenuItemAt(&Menu, 0)->trigger();
    // The new item carries the same handler but has not been triggered, so one trigger means one
    // run.
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(Captions(&Menu), (Strings{"Again"}));
}

TEST(AddMenuItemTest, BoundItemFollowsAndRunsTheAction)
{
    QMenu Menu;
    QAction Command(QStringLiteral("&Open"));
    Command.setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    // The hint has two parts divided by a bar. The part after it becomes the status tip of a bound
    // item, while ActionHint returns the whole text.
    SetActionHint(&Command, "Open|Opens a map file");
    int Runs = 0;
    QObject* RanBy = nullptr;
    QObject::connect(&Command, &QAction::triggered, [&] {
        ++Runs;
        // ActionComponent is asked while the action is running, and the answer is kept for the
        // checks after the trigger.
        RanBy = ActionComponent(&Command);
    });
    bool ClickedDirectly = false;
    // With an empty caption the item takes its text from the action and follows later changes.
    // Renamed brings its own caption and keeps it, but shares the enabled and checked state.
    QAction* Plain =
        AddMenuItem(&Menu, -1, &Command, "", [&](QAction*) { ClickedDirectly = true; });
    QAction* Renamed = AddMenuItem(&Menu, -1, &Command, "Open &Again", nullptr);
    EXPECT_EQ(Captions(&Menu), (Strings{"&Open", "Open &Again"}));
    EXPECT_EQ(MenuItemAction(Plain), &Command);
    EXPECT_EQ(Plain->shortcut(), Command.shortcut());
    EXPECT_EQ(Plain->statusTip(), "Opens a map file");
    EXPECT_EQ(ActionHint(&Command), "Open|Opens a map file");

    Renamed->trigger();
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(RanBy, Renamed);
    EXPECT_FALSE(ClickedDirectly);

    // Both changes are made on the action alone. The items have to pick them up without being
    // added again.
    Command.setText(QStringLiteral("&Open..."));
    Command.setEnabled(false);
    EXPECT_EQ(MenuItemCaption(Plain), "&Open...");
    EXPECT_EQ(MenuItemCaption(Renamed), "Open &Again");
    EXPECT_FALSE(Plain->isEnabled());
    EXPECT_FALSE(Renamed->isEnabled());

    Command.setEnabled(true);
    Command.setCheckable(true);
    // Triggering one item toggles the action, and the action's new state then shows on both items,
    // not just on the one that was triggered.
    Plain->trigger();
    EXPECT_TRUE(Command.isChecked());
    EXPECT_TRUE(Plain->isChecked());
    EXPECT_TRUE(Renamed->isChecked());
}

TEST(AddMenuItemsTest, InsertedInListOrderFromIndex)
{
    QMenu Popup;
    for (const char* C : {"w", "x", "y", "z"})
        AddMenuItem(&Popup, -1, nullptr, C, nullptr);
    TStringList Items;
    Items.Add("one");
    Items.Add("two");
    Items.Add("three");
    // With false as the last argument each new item is tagged with its place in the list: 0, 1, 2.
    // The items already there keep tag 0, so a tag of 0 alone does not single out "one".
    AddMenuItems(&Popup, 1, nullptr, Items, nullptr, false);
    EXPECT_EQ(Captions(&Popup), (Strings{"w", "one", "two", "three", "x", "y", "z"}));
    EXPECT_EQ(Tags(&Popup), (std::vector<int32_t>{0, 0, 1, 2, 0, 0, 0}));
}

TEST(AddMenuItemsTest, AppendedOtherwiseAndTaggedFromObjects)
{
    TStringList Items;
    // The object slot carries a plain integer cast to a pointer. The negative value shows that the
    // sign survives the way into the 32-bit tag.
    Items.AddObject("a", reinterpret_cast<void*>(intptr_t(501)));
    Items.AddObject("b", reinterpret_cast<void*>(intptr_t(-7)));
    // The menu holds two items, and each of these indexes appends. Index 0 is the one to watch:
    // AddMenuItem puts an item first for 0, but AddMenuItems puts the list last.
    for (int32_t Index : {0, -1, 2, 50}) {
        QMenu Menu;
        AddMenuItem(&Menu, -1, nullptr, "p", nullptr);
        AddMenuItem(&Menu, -1, nullptr, "q", nullptr);
        std::vector<QAction*> Clicked;
        AddMenuItems(
            &Menu, Index, nullptr, Items, [&](QAction* I) { Clicked.push_back(I); }, true);
        EXPECT_EQ(Captions(&Menu), (Strings{"p", "q", "a", "b"})) << Index;
        EXPECT_EQ(Tags(&Menu), (std::vector<int32_t>{0, 0, 501, -7})) << Index;
        MenuItemAt(&Menu, 3)->trigger();
        ASSERT_EQ(Clicked.size(), 1u);
        EXPECT_EQ(Clicked[0], MenuItemAt(&Menu, 3));
    }
    QObject NotAMenu;
    AddMenuItems(&NotAMenu, -1, nullptr, Items, nullptr, false);
    EXPECT_TRUE(NotAMenu.children().isEmpty());
}

TEST(AddMenuItemsTest, BoundToOneActionEachItemTellsWhichRan)
{
    QMenu Menu;
    QAction Recent(QStringLiteral("Recent"));
    std::vector<int32_t> Opened;
    // Both items run the same action, so the action alone cannot say which file was meant. The
    // handler gets the item from ActionComponent and uses its tag as the index into the list.
    QObject::connect(&Recent, &QAction::triggered, [&] {
        Opened.push_back(MenuItemTag(qobject_cast<QAction*>(ActionComponent(&Recent))));
    });
    TStringList Files;
    Files.Add("a.dat");
    Files.Add("b.dat");
    AddMenuItems(&Menu, -1, &Recent, Files, nullptr, false);
    EXPECT_EQ(Captions(&Menu), (Strings{"a.dat", "b.dat"}));
    MenuItemAt(&Menu, 1)->trigger();
    MenuItemAt(&Menu, 0)->trigger();
    EXPECT_EQ(Opened, (std::vector<int32_t>{1, 0}));
}

TEST(AddCheckedMenuItemTest, TagAndCheckMark)
{
    QMenu Menu;
    QAction* On = AddCheckedMenuItem(&Menu, -1, nullptr, "Grid", nullptr, 12, true);
    // Index 0 puts Scale before Grid. It is checkable although it starts unchecked, which sets it
    // apart from an ordinary item.
    QAction* Off = AddCheckedMenuItem(&Menu, 0, nullptr, "Scale", nullptr, 13, false);
    EXPECT_EQ(Captions(&Menu), (Strings{"Scale", "Grid"}));
    EXPECT_TRUE(On->isCheckable());
    EXPECT_TRUE(On->isChecked());
    EXPECT_TRUE(Off->isCheckable());
    EXPECT_FALSE(Off->isChecked());
    EXPECT_EQ(MenuItemTag(On), 12);
    EXPECT_EQ(MenuItemTag(Off), 13);
    QObject NotAMenu;
    EXPECT_EQ(AddCheckedMenuItem(&NotAMenu, -1, nullptr, "x", nullptr, 1, true), nullptr);
}

TEST(DeleteMenuItemsFromTest, RemovesFromIndexAndFreesOwnItems)
{
    QMenu Menu;
    QAction Shared(QStringLiteral("Shared"));
    AddMenuItem(&Menu, -1, nullptr, "a", nullptr);
    AddMenuItem(&Menu, -1, nullptr, "b", nullptr);
    // A QPointer turns null when its object is destroyed, so the checks below can tell a deleted
    // item from one that was merely taken out of the menu.
    QPointer<QAction> Sub = AddMenuItem(&Menu, -1, nullptr, "sub", nullptr);
    QPointer<QAction> Deep = AddMenuItem(Sub, -1, nullptr, "deep", nullptr);
    QPointer<QMenu> SubMenu = Sub->menu();
    // Shared is a local variable that the menu does not own. Deleting it along with the menu's own
    // items would destroy it twice.
    Menu.addAction(&Shared);
    QPointer<QMenu> Made = Menu.addMenu(QStringLiteral("made"));

    // The menu holds a, b, sub, Shared and made. Index 9 is past the end and removes nothing;
    // index 2 removes the last three, together with what lies below sub.
    DeleteMenuItemsFrom(&Menu, 9);
    EXPECT_EQ(MenuItemCount(&Menu), 5);
    DeleteMenuItemsFrom(&Menu, 2);
    EXPECT_EQ(Captions(&Menu), (Strings{"a", "b"}));
    EXPECT_TRUE(Sub.isNull());
    EXPECT_TRUE(Deep.isNull());
    EXPECT_TRUE(SubMenu.isNull());
    EXPECT_TRUE(Made.isNull());
    // An action the menu only shows leaves the menu and lives on.
    EXPECT_TRUE(Shared.associatedObjects().indexOf(&Menu) < 0);
    DeleteMenuItemsFrom(&Menu, 0);
    EXPECT_EQ(MenuItemCount(&Menu), 0);
}

TEST(DeleteMenuItemsFromTest, WorksOnMainMenusAndItems)
{
    QMenuBar Bar;
    QObject* Recent = GetMenuPathItem(&Bar, "File;Recent");
    for (const char* C : {"1", "2", "3"})
        AddMenuItem(Recent, -1, nullptr, C, nullptr);
    // Here the parent is an item inside a menu bar. Index 1 keeps the first entry and removes the
    // other two.
    DeleteMenuItemsFrom(Recent, 1);
    EXPECT_EQ(Captions(Recent), (Strings{"1"}));
    DeleteMenuItemsFrom(&Bar, 0);
    EXPECT_EQ(MenuItemCount(&Bar), 0);
}

// Gives each test a new, empty bar. Bar is a member, so it outlives the actions declared in a test
// body: buttons must cope with their action being destroyed before them.
class ToolBarTest : public ::testing::Test {
protected:
    QToolBar Bar;
    // Returns the address of A so that a hint can be set within the argument list of
    // SetupToolButton.
    static QAction* Hinted(QAction& A, const std::string& Hint)
    {
        SetActionHint(&A, Hint);
        return &A;
    }
};

TEST_F(ToolBarTest, CreateAndClearButtons)
{
    // This ordinary action sits on the bar ahead of the buttons. It is not counted: First is still
    // button 0, and the count is 3 after one button and then two more.
    QAction* Plain = Bar.addAction(QStringLiteral("plain"));
    TToolButton* First = CreateToolButton(&Bar);
    EXPECT_TRUE(First->ShowHint());
    EXPECT_EQ(First->parentWidget(), &Bar);
    AddToolButtons(&Bar, 2);
    AddToolButtons(&Bar, 0);
    EXPECT_EQ(ToolButtonCount(&Bar), 3);
    EXPECT_EQ(ToolButtonAt(&Bar, 0), First);
    QPointer<TToolButton> Last = ToolButtonAt(&Bar, 2);
    // Last turns null without the event loop having run in between, so the buttons are gone as
    // soon as the call returns.
    ClearToolBar(&Bar);
    EXPECT_EQ(ToolButtonCount(&Bar), 0);
    EXPECT_TRUE(Last.isNull());
    // What is not one of the tool buttons stays.
    EXPECT_EQ(Bar.actions(), QList<QAction*>{Plain});
    EXPECT_EQ(CreateToolButton(nullptr), nullptr);
}

TEST_F(ToolBarTest, SetupStylesAndActions)
{
    AddToolButtons(&Bar, 5);
    QAction Zoom(QStringLiteral("Zoom"));
    QAction Pan(QStringLiteral("Pan"));
    Hinted(Zoom, "Zoom in");
    TToolButton* B0 = SetupToolButton(&Bar, 0, tbsButton, &Zoom, false, false);
    TToolButton* B1 = SetupToolButton(&Bar, 1, tbsSeparator, nullptr, false, false);
    TToolButton* B2 = SetupToolButton(&Bar, 2, tbsCheck, &Pan, true, true);
    TToolButton* B3 = SetupToolButton(&Bar, 3, tbsDropDown, &Zoom, false, false);
    TToolButton* B4 = SetupToolButton(&Bar, 4, tbsDivider, nullptr, false, false);
    // Stops the test here if any button is null, as the checks below dereference them all.
    ASSERT_TRUE(B0 && B1 && B2 && B3 && B4);
    EXPECT_EQ(B0->Action(), &Zoom);
    EXPECT_EQ(B0->text(), "Zoom");
    EXPECT_FALSE(B0->isCheckable());
    EXPECT_EQ(B1->Style(), tbsSeparator);
    EXPECT_EQ(B1->width(), 10);
    EXPECT_EQ(B4->width(), 10);
    EXPECT_TRUE(B2->isCheckable());
    EXPECT_TRUE(B2->Grouped());
    EXPECT_TRUE(B2->AllowAllUp());
    EXPECT_EQ(B3->popupMode(), QToolButton::MenuButtonPopup);
    // Hints only for an action with a hint that is not blank.
    EXPECT_TRUE(B0->ShowHint());
    EXPECT_FALSE(B1->ShowHint());
    EXPECT_FALSE(B2->ShowHint());
    // Spaces and tabs alone count as blank, so setting the button up again still leaves its hint
    // off.
    Hinted(Pan, "  \t ");
    EXPECT_FALSE(SetupToolButton(&Bar, 2, tbsCheck, &Pan, true, true)->ShowHint());

    // Five buttons have the indexes 0 to 4. An index outside them gives null and does not make a
    // new button.
    EXPECT_EQ(SetupToolButton(&Bar, 5, tbsButton, &Zoom, false, false), nullptr);
    EXPECT_EQ(SetupToolButton(&Bar, -1, tbsButton, &Zoom, false, false), nullptr);
    EXPECT_EQ(ToolButtonCount(&Bar), 5);

    // A button set up again takes the new style and action.
    SetupToolButton(&Bar, 1, tbsButton, &Pan, false, false);
    EXPECT_EQ(B1->Action(), &Pan);
    // As a separator the button was held to a width of 10. That limit must be lifted when the
    // style changes, or the button would stay too narrow.
    EXPECT_GT(B1->maximumWidth(), 10);
}

TEST_F(ToolBarTest, HintShownOnlyWhenSwitchedOn)
{
    QAction Zoom(QStringLiteral("Zoom"));
    AddToolButtons(&Bar, 2);
    SetupToolButton(&Bar, 0, tbsButton, Hinted(Zoom, "Zoom in|Zooms in by two"), false, false);
    SetupToolButton(&Bar, 1, tbsButton, nullptr, false, false);
    Bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Bar));
    // Sends the event Qt sends when the mouse rests on a widget. An event starts out accepted, so
    // false means that the button turned it down.
    auto AskHint = [](QWidget* W) {
        QHelpEvent E(QEvent::ToolTip, W->rect().center(), W->mapToGlobal(W->rect().center()));
        QApplication::sendEvent(W, &E);
        return E.isAccepted();
    };
    // This button has a tool tip text but no action with a hint, so its ShowHint is off. The text
    // alone must not bring up a tip.
    ToolButtonAt(&Bar, 1)->setToolTip(QStringLiteral("no hint"));
    EXPECT_FALSE(AskHint(ToolButtonAt(&Bar, 1)));
    EXPECT_TRUE(AskHint(ToolButtonAt(&Bar, 0)));
    // The tool tip takes only the part of the hint before the bar.
    EXPECT_EQ(ToolButtonAt(&Bar, 0)->toolTip(), "Zoom in");
    QToolTip::hideText();
}

TEST_F(ToolBarTest, GroupedButtonsReleaseEachOther)
{
    AddToolButtons(&Bar, 5);
    QAction Select(QStringLiteral("Select"));
    Select.setCheckable(true);
    SetupToolButton(&Bar, 0, tbsCheck, nullptr, true, false);
    SetupToolButton(&Bar, 1, tbsCheck, &Select, true, false);
    SetupToolButton(&Bar, 2, tbsCheck, nullptr, true, false);
    // The divider ends the group: buttons 0 to 2 release each other, while button 4 stands in a
    // group of its own and may also come up again.
    SetupToolButton(&Bar, 3, tbsDivider, nullptr, false, false);
    SetupToolButton(&Bar, 4, tbsCheck, nullptr, true, true);
    Bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Bar));
    auto Click = [&](int32_t I) {
        QWidget* B = ToolButtonAt(&Bar, I);
        QTest::mouseClick(B, Qt::LeftButton, {}, B->rect().center());
    };
    // Lists every button by index, so the divider takes place 3 in each expected vector and is
    // false throughout.
    auto Down = [&] {
        std::vector<bool> R;
        for (int32_t I = 0; I < ToolButtonCount(&Bar); ++I)
            R.push_back(ToolButtonAt(&Bar, I)->isChecked());
        return R;
    };
    Click(0);
    Click(4);
    EXPECT_EQ(Down(), (std::vector<bool>{true, false, false, false, true}));
    // Button 1 releases button 0 and also checks its action Select. Clicking button 2 next
    // releases button 1, and Select must be unchecked with it.
    Click(1);
    EXPECT_EQ(Down(), (std::vector<bool>{false, true, false, false, true}));
    EXPECT_TRUE(Select.isChecked());
    Click(2);
    EXPECT_EQ(Down(), (std::vector<bool>{false, false, true, false, true}));
    EXPECT_FALSE(Select.isChecked());
    // Without all-up the down button stays down; with it, it comes up.
    Click(2);
    Click(4);
    EXPECT_EQ(Down(), (std::vector<bool>{false, false, true, false, false}));
    // The divider takes no clicks.
    Click(3);
    EXPECT_EQ(Down(), (std::vector<bool>{false, false, true, false, false}));
}

} // namespace
