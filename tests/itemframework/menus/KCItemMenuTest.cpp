/*
 * Checks the menus that BuildItemMenu makes of an item tree: a plain entry for each child, a
 * submenu for a container with children, and the effects of a filter item, a stop class and the
 * clear flag. Three item classes defined here supply what these cases need: an item that accepts
 * or rejects a filter by name, a folder that can hold the others, and a descendant of that folder
 * to stop at. The tests build a tree under Root, build the menu, and compare it as text from
 * Outline, where an entry's tag is its item's code.
 */
#include "ItemTestFixture.h"
#include "TestItems.h"

#include "itemframework/menus/KCItemMenu.h"
#include "itemframework/menus/KCMenus.h"
#include "platform/widgets/MenuItems.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Applies only to a filter item of its own name.
class TPickyItem : public TKCItem {
    KC_ITEM_CLASS(TPickyItem)
    using TKCItem::TKCItem;
    // A null item never applies, and the check also guards the name comparison.
    bool AppliesTo(TKCItem* Item) override { return Item && Item->GetName() == GetName(); }
};

class TMenuFolder : public TKC {
    KC_ITEM_CLASS(TMenuFolder)
    using TKC::TKC;
};

class TStopFolder : public TMenuFolder {
    KC_ITEM_CLASS(TStopFolder)
    using TMenuFolder::TMenuFolder;
};

// Only the addresses of the ClassInfo objects are needed here, so the list can name classes
// defined further down, including the folder that uses it.
constexpr const TKCClassInfo* MenuFolderChildren[] = {
    &TMenuFolder::ClassInfo, &TStopFolder::ClassInfo, &TPickyItem::ClassInfo,
    &TTestItem::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TPickyItem, TKCItem, {.ClassCode = 910, .DisplayName = "Picky Item"});
KC_DEFINE_ITEM_CLASS(TMenuFolder, TKC,
                     {.ClassCode = 911,
                      .DisplayName = "Menu Folder",
                      .ChildClasses = MenuFolderChildren});
// No child classes are named here, yet the stop test creates a TTestItem inside such a folder, so
// the list comes from TMenuFolder.
KC_DEFINE_ITEM_CLASS(TStopFolder, TMenuFolder, {.ClassCode = 912, .DisplayName = "Stop Folder"});

namespace {

class ItemMenuTest : public ItemTest {
protected:
    std::unique_ptr<TMenuFolder> Root = NewItem<TMenuFolder>(nullptr, 1, "Root");

    // Class is a class code: 500 for TTestItem, or 910 to 912 for the classes defined above.
    TKCItem* Add(TKC* Parent, int16_t Class, const std::string& Name, int32_t Code)
    {
        TKCItem* I = Parent->CreateChild(Class, -1, false);
        I->SetName(Name);
        I->SetNumber(0, Code);
        return I;
    }
    TKC* Folder(TKC* Parent, const std::string& Name, int32_t Code, int16_t Class = 911)
    {
        // AsContainer gives the new item as a TKC, so Class must be the code of a container class.
        return Add(Parent, Class, Name, Code)->AsContainer();
    }

    // "caption#tag", "caption#tag[...]" for a submenu and "*" after a caption with a click.
    static std::string Outline(const QObject* Parent)
    {
        std::string S;
        for (int32_t I = 0; I < MenuItemCount(Parent); ++I) {
            QAction* A = MenuItemAt(Parent, I);
            if (!S.empty())
                S += " ";
            S += MenuItemCaption(A) + "#" + std::to_string(MenuItemTag(A));
            if (HasMenuItemClick(A))
                S += "*";
            // The action of the submenu serves as the parent for the nested call, so any depth is
            // written out.
            if (A->menu())
                S += "[" + Outline(A) + "]";
        }
        return S;
    }
};

TEST_F(ItemMenuTest, OneItemPerChildAndSubmenusForContainers)
{
    TKC* Maps = Folder(Root.get(), "Maps", 10);
    Add(Maps, 500, "North", 11);
    TKC* South = Folder(Maps, "South", 12);
    Add(South, 500, "Otago", 13);
    Add(Root.get(), 500, "Notes", 20);
    QMenu Menu;
    std::vector<int32_t> Clicked;
    BuildItemMenu(
        &Menu, Root.get(), [&](QAction* Item) { Clicked.push_back(MenuItemTag(Item)); }, nullptr,
        nullptr, false);
    EXPECT_EQ(Outline(&Menu), "Maps#10[North#11* South#12[Otago#13*]] Notes#20*");

    // The path goes through entry 0, Maps, and its entry 1, South, to entry 0, Otago, with tag 13.
    MenuItemAt(MenuItemAt(MenuItemAt(&Menu, 0), 1), 0)->trigger();
    MenuItemAt(&Menu, 1)->trigger();
    EXPECT_EQ(Clicked, (std::vector<int32_t>{13, 20}));
    // The tag is enough for a click handler to find the item again from the root.
    EXPECT_EQ(Root->FindByCode(Clicked[0])->GetName(), "Otago");
}

// Names show in their entries as they are: an "&" is a character, not an access key.
TEST_F(ItemMenuTest, NamesShowTheirAmpersands)
{
    TKC* Maps = Folder(Root.get(), "Maps & Charts", 10);
    Add(Maps, 500, "Huts & Tracks", 11);
    Add(Root.get(), 500, "R&D", 20);
    QMenu Menu;
    BuildItemMenu(
        &Menu, Root.get(), [](QAction*) {}, nullptr, nullptr, false);
    QAction* Sub = MenuItemAt(&Menu, 0);
    // Maps must have become a submenu before its entries are read below.
    ASSERT_NE(MenuItemSubmenu(Sub, false), nullptr);
    for (QAction* A : {Sub, MenuItemAt(Sub, 0), MenuItemAt(&Menu, 1)}) {
        SCOPED_TRACE(A->text().toStdString());
        EXPECT_TRUE(QKeySequence::mnemonic(A->text()).isEmpty());
    }
    EXPECT_EQ(Sub->iconText(), "Maps & Charts");
    EXPECT_EQ(MenuItemAt(Sub, 0)->iconText(), "Huts & Tracks");
    EXPECT_EQ(MenuItemAt(&Menu, 1)->iconText(), "R&D");
}

TEST_F(ItemMenuTest, EmptyContainerIsAPlainItem)
{
    // With nothing to open, the folder gets the click handler like any other item.
    Folder(Root.get(), "Empty", 5);
    QMenu Menu;
    BuildItemMenu(
        &Menu, Root.get(), [](QAction*) {}, nullptr, nullptr, false);
    EXPECT_EQ(Outline(&Menu), "Empty#5*");
}

TEST_F(ItemMenuTest, StopClassKeepsContainersClosed)
{
    TKC* Stop = Folder(Root.get(), "Stop", 30, 912);
    Add(Stop, 500, "Inside", 31);
    TKC* Open = Folder(Root.get(), "Open", 40);
    Add(Open, 500, "Leaf", 41);
    // A menu bar is filled in the same way as a menu.
    QMenuBar Bar;
    BuildItemMenu(
        &Bar, Root.get(), [](QAction*) {}, nullptr, &TStopFolder::ClassInfo, false);
    // Stop has a child, but its class is the stop class, so it becomes an entry that acts and
    // Inside is not listed. Open is of the base class and still opens.
    EXPECT_EQ(Outline(&Bar), "Stop#30* Open#40[Leaf#41*]");
    // A stop class stops its descendants too.
    DeleteMenuItemsFrom(&Bar, 0);
    BuildItemMenu(
        &Bar, Root.get(), [](QAction*) {}, nullptr, &TMenuFolder::ClassInfo, false);
    EXPECT_EQ(Outline(&Bar), "Stop#30* Open#40*");
}

TEST_F(ItemMenuTest, FilterLeavesOutChildrenAndEmptiedSubmenus)
{
    // The filter item stands outside the tree; the picky items compare their names with its name.
    auto Filter = NewItem<TTestItem>(nullptr, 99, "wanted");
    Add(Root.get(), 910, "wanted", 1);
    Add(Root.get(), 910, "other", 2);
    TKC* Kept = Folder(Root.get(), "Kept", 3);
    Add(Kept, 910, "wanted", 4);
    Add(Kept, 910, "other", 5);
    // The only child of Lost is rejected, so the folder disappears altogether. It does not turn
    // into a plain entry as a folder that was empty from the start does.
    TKC* Lost = Folder(Root.get(), "Lost", 6);
    Add(Lost, 910, "other", 7);
    QMenu Menu;
    BuildItemMenu(
        &Menu, Root.get(), [](QAction*) {}, Filter.get(), nullptr, false);
    EXPECT_EQ(Outline(&Menu), "wanted#1* Kept#3[wanted#4*]");
}

TEST_F(ItemMenuTest, ClearFirstAndMissingArguments)
{
    Add(Root.get(), 500, "A", 1);
    QMenu Menu;
    AddMenuItem(&Menu, -1, nullptr, "Old", nullptr);
    // Without a click handler the entry is still made, but has no star in the outline.
    BuildItemMenu(&Menu, Root.get(), nullptr, nullptr, nullptr, false);
    EXPECT_EQ(Outline(&Menu), "Old#0 A#1");
    BuildItemMenu(&Menu, Root.get(), nullptr, nullptr, nullptr, true);
    EXPECT_EQ(Outline(&Menu), "A#1");
    // Clearing comes first, so the menu ends up empty even with a null root.
    BuildItemMenu(&Menu, nullptr, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(MenuItemCount(&Menu), 0);
    // A null menu is accepted too; the call only has to return.
    BuildItemMenu(nullptr, Root.get(), nullptr, nullptr, nullptr, true);
    // A root that holds nothing adds nothing.
    auto Leaf = NewItem<TTestItem>(nullptr, 2, "Leaf");
    BuildItemMenu(&Menu, Leaf.get(), nullptr, nullptr, nullptr, false);
    EXPECT_EQ(MenuItemCount(&Menu), 0);
}

} // namespace
