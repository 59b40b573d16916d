/*
 * Checks menu items built on QAction: how captions treat ampersands, how an item follows the
 * action it is bound to and lets go of it, and what is destroyed along with an item. The tests
 * insert an item into a local QMenu, bind it where needed, change or trigger one side and read the
 * other. Each test has its own menu and actions, so no state passes between them.
 */
#include "platform/widgets/MenuItems.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

TEST(MenuItemsTest, CaptionsShowAmpersandsAsQtDoes)
{
    // Pairs are read from the left: in "&&&Apply" the first two ampersands give a literal one and
    // the third marks the A, which leaves "&Apply". A lone ampersand at the end marks nothing and
    // is dropped.
    const std::pair<const char*, const char*> rows[] = {
        {"&OK", "OK"},
        {"Optimise PADREL && Copy Map Data", "Optimise PADREL & Copy Map Data"},
        {"Text && Icons", "Text & Icons"},
        {"&&&Apply", "&Apply"},
        {"trailing &", "trailing "},
        {"", ""},
    };
    for (const auto& [caption, shown] : rows)
        EXPECT_EQ(ShownCaption(caption), shown) << caption;
}

TEST(MenuItemsTest, NameInCaptionShowsAsItIs)
{
    // Each name, put into a caption with an access key of its own, shows unchanged, in our
    // reading and in Qt's.
    for (const std::string name : {"Shapes & Text", "&", "&&x", "R&D & Co &", "Plain", ""}) {
        const std::string caption = "E&xport " + NameInCaption(name);
        EXPECT_EQ(ShownCaption(caption), "Export " + name) << name;
        QAction item(QString::fromStdString(caption));
        // QAction derives iconText from the text and trims it, hence trimmed() here: for the empty
        // name "Export " is expected as "Export".
        EXPECT_EQ(item.iconText(), QString::fromStdString("Export " + name).trimmed()) << name;
    }
}

TEST(MenuItemsTest, UnboundItemStopsFollowingAndRunning)
{
    QMenu Menu;
    QAction Command(QStringLiteral("Print"));
    int Runs = 0;
    QObject::connect(&Command, &QAction::triggered, [&] { ++Runs; });
    QAction* Item = InsertMenuItem(&Menu, -1, "");
    BindMenuItemToAction(Item, &Command, false);
    EXPECT_EQ(MenuItemCaption(Item), "Print");
    // Binding to null unbinds. The item keeps the caption it last took, "Print", so the later
    // setText must not reach it.
    BindMenuItemToAction(Item, nullptr, false);
    EXPECT_EQ(MenuItemAction(Item), nullptr);
    Command.setText(QStringLiteral("Print..."));
    Item->trigger();
    EXPECT_EQ(MenuItemCaption(Item), "Print");
    EXPECT_EQ(Runs, 0);
}

TEST(MenuItemsTest, OwnCaptionSurvivesActionChanges)
{
    QMenu Menu;
    QAction Command(QStringLiteral("Zoom"));
    QAction* Item = InsertMenuItem(&Menu, -1, "");
    BindMenuItemToAction(Item, &Command, false);
    // Set after the binding, this caption becomes the item's own and is no longer overwritten when
    // the action's text changes.
    SetMenuItemCaption(Item, "Zoom to &Fit");
    Command.setText(QStringLiteral("Zoom In"));
    EXPECT_EQ(MenuItemCaption(Item), "Zoom to &Fit");
}

TEST(MenuItemsTest, ComponentForgottenWhenFreed)
{
    QMenu Menu;
    QAction Command(QStringLiteral("Go"));
    QAction* Item = InsertMenuItem(&Menu, -1, "");
    BindMenuItemToAction(Item, &Command, false);
    // Triggering the item is what makes it the action's component; deleting the item must clear
    // that pointer, or it would dangle.
    Item->trigger();
    EXPECT_EQ(ActionComponent(&Command), Item);
    DeleteMenuItem(Item);
    EXPECT_EQ(ActionComponent(&Command), nullptr);
    EXPECT_EQ(MenuItemCount(&Menu), 0);
    // The action lives on after its item.
    Command.trigger();
}

TEST(MenuItemsTest, HintSplitsIntoToolTipAndStatusTip)
{
    QAction A(QStringLiteral("Save"));
    EXPECT_EQ(ActionHint(&A), "");
    // The part before the bar becomes the tool tip and the part after it the status tip; without a
    // bar both get the whole text.
    SetActionHint(&A, "Save|Saves the map");
    EXPECT_EQ(A.toolTip(), "Save");
    EXPECT_EQ(A.statusTip(), "Saves the map");
    SetActionHint(&A, "Close");
    EXPECT_EQ(A.toolTip(), "Close");
    EXPECT_EQ(A.statusTip(), "Close");
    EXPECT_EQ(ActionHint(&A), "Close");
}

TEST(MenuItemsTest, SubmenuGoesWithItsItem)
{
    QMenu Menu;
    QAction* Item = InsertMenuItem(&Menu, -1, "File");
    EXPECT_EQ(MenuItemSubmenu(Item, false), nullptr);
    EXPECT_EQ(MenuItemCount(Item), 0);
    // Inserting the first child gives the item its submenu. The QPointers turn null when their
    // objects are destroyed, which is how the end of the test sees that both went with the item.
    QPointer<QAction> Child = InsertMenuItem(Item, -1, "Open");
    QPointer<QMenu> Sub = MenuItemSubmenu(Item, false);
    ASSERT_FALSE(Sub.isNull());
    EXPECT_EQ(MenuItemIndex(Item, Child), 0);
    EXPECT_EQ(MenuItemIndex(&Menu, Child), -1);
    DeleteMenuItem(Item);
    EXPECT_TRUE(Sub.isNull());
    EXPECT_TRUE(Child.isNull());
    EXPECT_EQ(InsertMenuItem(nullptr, 0, "x"), nullptr);
    EXPECT_EQ(MenuItemAt(&Menu, -1), nullptr);
}

} // namespace
