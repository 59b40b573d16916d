/*
 * Checks how a shortcut item takes over details of the item it points at and what it keeps
 * afterwards. Setting a target copies its path, image and resolve string into the shortcut, and
 * these copies outlive the target. A container holding a shortcut finds it by the target's
 * identity and code. The cases build small trees, point a shortcut into them, then clear the
 * target or free either side.
 */
#include "itemframework/items/KCShortcut.h"

#include "ItemTestFixture.h"
#include "TestItems.h"

#include <gtest/gtest.h>

namespace {

// A folder that also holds shortcuts.
class TShortcutFolder : public TKC {
    KC_ITEM_CLASS(TShortcutFolder)
    using TKC::TKC;
};

constexpr const TKCClassInfo* ShortcutFolderChildren[] = {&TKCShortcut::ClassInfo,
                                                          &TTestItem::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TShortcutFolder, TKC,
                     {.ClassCode = 810,
                      .DisplayName = "Shortcut Folder",
                      .ChildClasses = ShortcutFolderChildren});

using KCShortcut = ItemTest;

TEST_F(KCShortcut, TakesTheTargetsPathImageAndResolveString)
{
    auto root = NewRoot("R", 7);
    TTestFolder* folder = AddFolder(root.get(), "F", 8);
    TTestItem* x = AddTestItem(folder, "X", 9);
    auto shortcut = NewItem<TKCShortcut>(nullptr, 20, "");
    TNotifyLog log;
    log.Watch(shortcut.get());

    shortcut->SetTarget(x);
    EXPECT_EQ(shortcut->GetName(), "R:F:X");
    EXPECT_EQ(shortcut->GetPathText(), "R:F");
    EXPECT_EQ(shortcut->GetImageIndex(), TTestItem::ClassInfo.ClassImageIndex());
    // The string carries the code of the target's root (7) and of the target (9); the folder
    // between them, code 8, leaves no trace in it.
    EXPECT_EQ(shortcut->GetTargetResolveString(), "0,7,9");
    EXPECT_EQ(shortcut->GetTarget(), x);
    EXPECT_EQ(shortcut->ShortcutTarget(), x);
    EXPECT_EQ(log.Flags(), (std::vector<int32_t>{cfAppearance}));

    // Forgetting the target keeps everything else.
    shortcut->SetTarget(nullptr);
    EXPECT_EQ(shortcut->GetTarget(), nullptr);
    EXPECT_EQ(shortcut->GetName(), "R:F:X");
    EXPECT_EQ(shortcut->GetPathText(), "R:F");
    EXPECT_EQ(shortcut->GetTargetResolveString(), "0,7,9");

    // A root that has an owner of its own puts three dots first.
    auto top = NewRoot("Top", 1);
    TTestFolder* r = AddFolder(top.get(), "R", 2);
    TTestFolder* f = AddFolder(r, "F", 3);
    // Top is not spelled out: the name starts at R, two levels above X, and the dots stand for
    // what lies higher.
    shortcut->SetTarget(AddTestItem(f, "X", 4));
    EXPECT_EQ(shortcut->GetName(), "...R:F:X");
}

TEST_F(KCShortcut, ClassInformation)
{
    auto shortcut = NewItem<TKCShortcut>(nullptr, 1, "s");
    // The mask drops the other option bits, so these may vary, while every bit of 0xE2 must be
    // set.
    EXPECT_EQ(shortcut->GetOptions() & 0xE2, 0xE2u);
    EXPECT_EQ(shortcut->GetPropFlags(1), pfReadOnly);
    EXPECT_EQ(shortcut->GetPropFlags(0), pfReadOnly);
    EXPECT_EQ(shortcut->ChildClassCount(), 0);
    EXPECT_TRUE(TKCShortcut::ClassInfo.IsShortcutClass());
    EXPECT_EQ(shortcut->GetImageIndex(), -1);
}

TEST_F(KCShortcut, ContainersJudgeItByItsTarget)
{
    auto root = NewItem<TShortcutFolder>(nullptr, 1, "root");
    auto* s =
        static_cast<TKCShortcut*>(root->CreateChild(TKCShortcut::ClassInfo.ClassCode(), -1, true));
    ASSERT_NE(s, nullptr);
    auto elsewhere = NewRoot("Elsewhere", 2);
    TTestItem* x = AddTestItem(elsewhere.get(), "X", 30);
    s->SetTarget(x);
    // x belongs to another tree, yet the index found is that of s, the child that points at it.
    EXPECT_EQ(root->IndexOf(x), 0);
    EXPECT_EQ(root->FindByCode(30, false), s);
}

TEST_F(KCShortcut, ForgetsATargetThatIsFreed)
{
    auto root = NewItem<TShortcutFolder>(nullptr, 1, "root");
    auto* s =
        static_cast<TKCShortcut*>(root->CreateChild(TKCShortcut::ClassInfo.ClassCode(), -1, true));
    {
        auto elsewhere = NewRoot("Elsewhere", 2);
        // The scope's end frees the tree and X with it while s lives on, so s must drop its
        // pointer by itself.
        s->SetTarget(AddTestItem(elsewhere.get(), "X", 30));
    }
    EXPECT_EQ(s->GetTarget(), nullptr);
    EXPECT_EQ(root->FindByCode(30, false), nullptr);
    EXPECT_EQ(s->GetName(), "Elsewhere:X");
    EXPECT_EQ(s->GetTargetResolveString(), "0,2,30");

    // A shortcut freed before its target leaves no registration behind.
    auto target = NewRoot("T", 3);
    {
        auto loose = NewItem<TKCShortcut>(nullptr, 4, "");
        loose->SetTarget(target.get());
    }
    // A registration left behind would make the dying target call into the shortcut already freed
    // above.
    target.reset();
}
