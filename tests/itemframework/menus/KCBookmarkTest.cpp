/*
 * Checks bookmarks and bookmark groups as items, then the menus that BuildBookmarkMenu makes of
 * them. The first fixture owns a root group and fills it with groups and marks to test class data,
 * targets, pictures, subgroup counts and a round trip through a record. The second adds a small
 * data tree whose items serve as targets, a menu, and a click handler that logs the tag of the
 * triggered entry. Most menu tests turn the whole menu into one line of text with Outline and
 * compare that; the tags in it are the numbers given to the groups and marks.
 */
#include "ItemTestFixture.h"
#include "TestItems.h"

#include "itemframework/menus/KCBookmark.h"
#include "itemframework/menus/KCBookmarkMenu.h"
#include "itemframework/menus/KCMenus.h"
#include "itemframework/records/KCRecord.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/widgets/MenuItems.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <gtest/gtest.h>

#include <vector>

namespace {

class BookmarkTest : public ItemTest {
protected:
    std::unique_ptr<TKCBookmarkGroup> Root = NewItem<TKCBookmarkGroup>(nullptr, 100, "Bookmarks");

    TKCBookmarkGroup* Group(TKC* Parent, const std::string& Name, int32_t Code)
    {
        // CreateChild picks the class by its code, and the cast relies on 27 being the group
        // class.
        auto* G = static_cast<TKCBookmarkGroup*>(Parent->CreateChild(27, -1, false));
        G->SetNumber(0, Code);
        G->SetName(Name);
        return G;
    }
    TKCBookmark* Mark(TKC* Parent, TKCItem* Target, int32_t Code)
    {
        // Code 29 is the bookmark class. No name is set here because SetTarget supplies it from
        // the target.
        auto* B = static_cast<TKCBookmark*>(Parent->CreateChild(29, -1, false));
        B->SetNumber(0, Code);
        B->SetTarget(Target);
        return B;
    }

    // "caption#tag" with "*" for an entry that acts, "[...]" for a submenu, "@n" for a picture.
    static std::string Outline(const QObject* Parent)
    {
        std::string S;
        // A submenu is handled by calling Outline again with its action as the parent. A group
        // tagged 20 that holds one bookmark tagged 21 gives "Trips#20 [Go to Hut#21*]", with no
        // star on the group because it only opens.
        for (int32_t I = 0; I < MenuItemCount(Parent); ++I) {
            QAction* A = MenuItemAt(Parent, I);
            if (!S.empty())
                S += " | ";
            S += MenuItemCaption(A);
            // A separator shows as a bare "-", without a tag.
            if (!A->isSeparator())
                S += "#" + std::to_string(MenuItemTag(A));
            if (HasMenuItemClick(A))
                S += "*";
            // A negative index means the entry has no picture.
            if (MenuItemImageIndex(A) >= 0)
                S += "@" + std::to_string(MenuItemImageIndex(A));
            if (A->menu())
                S += " [" + Outline(A) + "]";
        }
        return S;
    }
};

TEST_F(BookmarkTest, ClassInformation)
{
    const TKCClassInfo& B = TKCBookmark::ClassInfo;
    const TKCClassInfo& G = TKCBookmarkGroup::ClassInfo;
    EXPECT_EQ(B.ClassCode(), 29);
    EXPECT_EQ(B.GetClassDisplayName(), "Bookmark");
    EXPECT_EQ(B.ClassImageIndex(), 13);
    EXPECT_EQ(B.ChildClassCount(), 0);
    EXPECT_EQ(B.PropCount(), 5);
    EXPECT_EQ(B.GetPropTag(3), "BRS");
    EXPECT_EQ(B.GetPropName(3), "Resolve String");
    EXPECT_EQ(B.GetPropTag(4), "BRI");
    EXPECT_EQ(B.GetPropName(4), "Image Index");
    // GetPropType returns the type and writes the subtype to Sub, so each check of Sub must
    // directly follow its own call.
    TKCPropSubType Sub = 0;
    EXPECT_EQ(B.GetPropType(3, Sub), ptString);
    EXPECT_EQ(Sub, psPlainText);
    EXPECT_EQ(B.GetPropType(4, Sub), ptNumber);
    EXPECT_EQ(Sub, psInt16);
    EXPECT_EQ(B.GetPropFlags(3), 0x0C);
    EXPECT_EQ(B.GetPropFlags(4), 0x0C);
    // A bookmark takes its name from its target, so the name is read-only; a group's name, checked
    // below, is not.
    EXPECT_EQ(B.GetPropFlags(TKCItem::piName), pfReadOnly);
    EXPECT_TRUE(B.IsShortcutClass());

    EXPECT_EQ(G.ClassCode(), 27);
    EXPECT_EQ(G.GetClassDisplayName(), "Bookmark Group");
    EXPECT_EQ(G.ClassImageIndex(), 12);
    EXPECT_EQ(G.PropCount(), 5);
    EXPECT_EQ(G.GetPropFlags(TKCItem::piName), 0);
    EXPECT_EQ(G.GetPropFlags(3), 0x0C);
    ASSERT_EQ(G.ChildClassCount(), 2);
    EXPECT_EQ(G.GetChildClass(0), &TKCBookmarkGroup::ClassInfo);
    EXPECT_EQ(G.GetChildClass(1), &TKCBookmark::ClassInfo);
    // A group can hold both classes, but only groups are offered for adding. Bookmarks are made
    // through CreateChild instead.
    ASSERT_EQ(G.AddableClassCount(), 1);
    EXPECT_EQ(G.GetAddableClass(0), &TKCBookmarkGroup::ClassInfo);
}

TEST_F(BookmarkTest, GroupIsItsOwnTargetWithTheGroupPicture)
{
    TKCBookmarkGroup* G = Group(Root.get(), "Fishing", 101);
    EXPECT_EQ(G->GetTarget(), G);
    EXPECT_EQ(Root->GetTarget(), Root.get());
    EXPECT_EQ(G->GetName(), "Fishing");
    EXPECT_EQ(G->GetImageIndex(), 12);
    // A group keeps its class picture, 12, whatever index is stored.
    G->SetNumber(TKCBookmark::piImageIndex, 3);
    EXPECT_EQ(G->GetImageIndex(), 12);
    // Users can delete groups and add to them; the rest of the shortcut's options stay.
    EXPECT_FALSE(G->HasOption(ioNoDelete));
    EXPECT_FALSE(G->HasOption(ioNoAdd));
    EXPECT_TRUE(G->HasOption(ioNoDrag));
    EXPECT_TRUE(G->HasOption(ioNoExport));
    EXPECT_TRUE(Mark(G, Root.get(), 102)->HasOption(ioNoAdd));
    // Users add groups only.
    EXPECT_EQ(G->AddAddableChild(0)->ClassCode(), 27);
    // The addable list has a single entry, so index 1 gives null even though the bookmark class is
    // child class 1.
    EXPECT_EQ(G->AddAddableChild(1), nullptr);
}

TEST_F(BookmarkTest, BookmarkIsNamedLikeItsTarget)
{
    auto Data = NewRoot("Data", 1);
    TTestFolder* Huts = AddFolder(Data.get(), "Huts", 2);
    TTestItem* Hut = AddTestItem(Huts, "Mueller Hut", 3);
    TKCBookmark* B = Mark(Root.get(), Hut, 110);
    EXPECT_EQ(B->GetName(), "Mueller Hut");
    EXPECT_EQ(B->GetTarget(), Hut);
    // The path names the containers above the target, joined by colons, and leaves out the
    // target's own name.
    EXPECT_EQ(B->GetPathText(), "Data:Huts");
    EXPECT_EQ(B->GetImageIndex(), Hut->ClassImageIndex());
    EXPECT_EQ(B->GetText(TKCBookmark::piResolveString), Hut->GetResolveString(true));
    // The bookmark holds its own copy of the name, so losing the target does not blank it.
    B->SetTarget(nullptr);
    EXPECT_EQ(B->GetName(), "Mueller Hut");
    EXPECT_EQ(B->GetTarget(), nullptr);
}

TEST_F(BookmarkTest, StoredFieldsAreSetQuietly)
{
    TKCBookmark* B = Mark(Root.get(), nullptr, 120);
    TNotifyLog Log;
    // The log watches from here on, so it would show a notification from either of the two setters
    // below.
    Log.Watch(B);
    B->SetText(TKCBookmark::piResolveString, "0,1,3");
    // The property takes a floating-point number and rounds it: 5.6 is stored as 6.
    B->SetNumber(TKCBookmark::piImageIndex, 5.6);
    EXPECT_TRUE(Log.Entries.empty());
    EXPECT_EQ(B->GetTargetResolveString(), "0,1,3");
    EXPECT_EQ(B->GetText(TKCBookmark::piResolveString), "0,1,3");
    EXPECT_EQ(B->GetImageIndex(), 6);
    EXPECT_EQ(B->GetNumber(TKCBookmark::piImageIndex), 6);
    // 2.5 becomes 2, where rounding halves up would give 3.
    B->SetNumber(TKCBookmark::piImageIndex, 2.5);
    EXPECT_EQ(B->GetImageIndex(), 2);
    // A number far too large for the 16-bit index ends as -1, no picture, and not as a wrapped
    // value.
    B->SetNumber(TKCBookmark::piImageIndex, 1e300);
    EXPECT_EQ(B->GetImageIndex(), -1);
}

TEST_F(BookmarkTest, GroupCountCountsSubgroups)
{
    TKCBookmarkGroup* G = Group(Root.get(), "G", 130);
    // This bookmark points to a group but is not one, so it adds nothing to the count. Root holds
    // G, this mark and H, which gives 2; "inner" counts only for G because the count does not go
    // below direct children.
    Mark(Root.get(), G, 131);
    Group(Root.get(), "H", 132);
    Group(G, "inner", 133);
    EXPECT_EQ(TKCBookmarkGroup::GroupCount(Root.get()), 2);
    EXPECT_EQ(TKCBookmarkGroup::GroupCount(G), 1);
    // Null and an item that is not a container both count as 0.
    EXPECT_EQ(TKCBookmarkGroup::GroupCount(nullptr), 0);
    auto Leaf = NewItem<TTestItem>(nullptr, 1, "leaf");
    EXPECT_EQ(TKCBookmarkGroup::GroupCount(Leaf.get()), 0);
}

TEST_F(BookmarkTest, RecordOfAGroupReadsBookmarksAndGroups)
{
    auto Data = NewRoot("Data", 1);
    TTestItem* Hut = AddTestItem(Data.get(), "Hut", 2);
    TKCBookmarkGroup* Trips = Group(Root.get(), "Trips", 140);
    Mark(Trips, Hut, 141);
    Group(Trips, "Winter", 142);
    Mark(Root.get(), Hut, 143);

    uint16_t Count = 0;
    // The buffer gets the size that GetRecordSize works out beforehand. The write must use the
    // same options and fill it exactly, which the check of Left() confirms.
    std::vector<uint8_t> Bytes(Root->GetRecordSize(true, true, false, 0, Count));
    TKWriteCursor W(Bytes.data(), Bytes.size());
    Root->WriteRecord(W, true, true, 0, false);
    ASSERT_EQ(W.Left(), 0u);

    // The copy starts without the name, so finding "Bookmarks" on it later shows that the record
    // supplied it.
    auto Copy = NewItem<TKCBookmarkGroup>(nullptr, 100, "");
    TKReadCursor R(Bytes.data(), Bytes.size());
    bool Skipped = false;
    uint8_t Kind = 0;
    Copy->ReadRecord(R, true, true, true, Skipped, Kind, nullptr, true);
    EXPECT_FALSE(Skipped);
    EXPECT_EQ(Copy->GetName(), "Bookmarks");
    ASSERT_EQ(Copy->GetCount(), 2);
    TKC* CopyTrips = Copy->GetItem(0)->AsContainer();
    EXPECT_EQ(CopyTrips->ClassCode(), 27);
    EXPECT_EQ(CopyTrips->GetName(), "Trips");
    ASSERT_EQ(CopyTrips->GetCount(), 2);
    auto* CopyMark = static_cast<TKCBookmark*>(CopyTrips->GetItem(0));
    EXPECT_EQ(CopyMark->ClassCode(), 29);
    EXPECT_EQ(CopyMark->GetName(), "Hut");
    // The link to the target travels as its resolve string, so that text is compared here and not
    // a pointer.
    EXPECT_EQ(CopyMark->GetTargetResolveString(), Hut->GetResolveString(true));
    EXPECT_EQ(CopyMark->GetImageIndex(), Hut->ClassImageIndex());
    EXPECT_EQ(CopyTrips->GetItem(1)->ClassCode(), 27);
    EXPECT_EQ(Copy->GetItem(1)->ClassCode(), 29);
}

class BookmarkMenuTest : public BookmarkTest {
protected:
    // Hut and Track are made inside Data, so it must be declared before them. As members of the
    // derived fixture, the targets are destroyed before Root and its bookmarks.
    std::unique_ptr<TTestFolder> Data = NewRoot("Data", 1);
    TTestItem* Hut = AddTestItem(Data.get(), "Hut", 2);
    TTestItem* Track = AddTestItem(Data.get(), "Track", 3);
    QMenu Menu;
    std::vector<int32_t> Clicked;
    TMenuClickEvent OnClick = [this](QAction* A) { Clicked.push_back(MenuItemTag(A)); };
};

TEST_F(BookmarkMenuTest, GoToEntries)
{
    // A group without children becomes an entry that acts, with its name in brackets; a group with
    // children becomes a submenu and has no click of its own.
    Group(Root.get(), "Empty", 10);
    TKCBookmarkGroup* Trips = Group(Root.get(), "Trips", 20);
    Mark(Trips, Hut, 21);
    Mark(Trips, Track, 22);
    Mark(Root.get(), Track, 30);
    BuildBookmarkMenu(Root.get(), &Menu, false, OnClick, false, nullptr);
    EXPECT_EQ(Outline(&Menu),
              "Go to [Empty]#10* | Trips#20 [Go to Hut#21* | Go to Track#22*] | Go to Track#30*");
    // Entry 1 of the Trips submenu is Track with tag 22, and entry 0 of the menu is Empty with tag
    // 10, hence the logged order 22, 10.
    MenuItemAt(MenuItemAt(&Menu, 1), 1)->trigger();
    MenuItemAt(&Menu, 0)->trigger();
    EXPECT_EQ(Clicked, (std::vector<int32_t>{22, 10}));
}

TEST_F(BookmarkMenuTest, AddModeOffersOnlyGroups)
{
    Group(Root.get(), "Empty", 10);
    TKCBookmarkGroup* Marks = Group(Root.get(), "Marks", 20);
    // Bookmarks are left out in this mode, yet Marks still becomes a submenu, holding just the
    // entry that adds to Marks itself. Nested also has a subgroup, so a separator and that
    // subgroup follow its own entry.
    Mark(Marks, Hut, 21);
    TKCBookmarkGroup* Nested = Group(Root.get(), "Nested", 30);
    Group(Nested, "Inner", 31);
    Mark(Nested, Track, 32);
    Mark(Root.get(), Track, 40);
    BuildBookmarkMenu(Root.get(), &Menu, false, OnClick, true, nullptr);
    EXPECT_EQ(Outline(&Menu), "Add to Empty#10* | Marks#20 [Add to Marks#20*] | "
                              "Nested#30 [Add to Nested#30* | - | Add to Inner#31*]");
    // The separator takes index 1, so Inner is at index 2.
    MenuItemAt(MenuItemAt(&Menu, 2), 2)->trigger();
    EXPECT_EQ(Clicked, (std::vector<int32_t>{31}));
}

// Group and bookmark names show as they are in both modes; "Go to" and "Add to" take no
// access key from them.
TEST_F(BookmarkMenuTest, NamesShowTheirAmpersands)
{
    Hut->SetName("Huts & Tracks");
    Group(Root.get(), "Fish & Chips", 10);
    TKCBookmarkGroup* Trips = Group(Root.get(), "Trips & Tramps", 20);
    Mark(Trips, Hut, 21);
    // Qt derives iconText from the text by dropping access key marks and turning a doubled
    // ampersand into one. A name put in unescaped would therefore lose its "&" here.
    auto Shown = [](const QAction* A) { return A->iconText().toStdString(); };
    BuildBookmarkMenu(Root.get(), &Menu, false, OnClick, false, nullptr);
    EXPECT_EQ(Shown(MenuItemAt(&Menu, 0)), "Go to [Fish & Chips]");
    EXPECT_EQ(Shown(MenuItemAt(&Menu, 1)), "Trips & Tramps");
    EXPECT_EQ(Shown(MenuItemAt(MenuItemAt(&Menu, 1), 0)), "Go to Huts & Tracks");
    BuildBookmarkMenu(Root.get(), &Menu, true, OnClick, true, nullptr);
    EXPECT_EQ(Shown(MenuItemAt(&Menu, 0)), "Add to Fish & Chips");
    EXPECT_EQ(Shown(MenuItemAt(&Menu, 1)), "Trips & Tramps");
    EXPECT_EQ(Shown(MenuItemAt(MenuItemAt(&Menu, 1), 0)), "Add to Trips & Tramps");
    // An empty key sequence means that no ampersand in the text marks an access key.
    for (QAction* A : {MenuItemAt(&Menu, 0), MenuItemAt(&Menu, 1)})
        EXPECT_TRUE(QKeySequence::mnemonic(A->text()).isEmpty()) << Shown(A);
}

TEST_F(BookmarkMenuTest, PicturesFromTheImageList)
{
    TImageList Images(16, 16);
    TBitmap Strip;
    // The strip is 224 pixels wide and is cut into 14 pictures of 16, so the valid indexes are 0
    // to 13 and the group picture, 12, is among them.
    Strip.SetSize(16 * 14, 16);
    ASSERT_EQ(Images.Add(Strip), 0);
    ASSERT_EQ(Images.Count(), 14);
    Group(Root.get(), "Empty", 10);
    TKCBookmarkGroup* Trips = Group(Root.get(), "Trips", 20);
    TKCBookmark* B = Mark(Trips, Hut, 21);
    BuildBookmarkMenu(Root.get(), &Menu, false, OnClick, false, &Images);
    const std::string HutImage = "@" + std::to_string(Hut->ClassImageIndex());
    EXPECT_EQ(Outline(&Menu), "Go to [Empty]#10*@12 | Trips#20 [Go to Hut#21*" + HutImage + "]");
    EXPECT_FALSE(MenuItemAt(&Menu, 0)->icon().isNull());
    // A picture the list does not have is left out.
    B->SetImageIndex(40);
    // Index 40 is beyond the last picture, 13, so the entry stays but loses its "@" part.
    BuildBookmarkMenu(Root.get(), &Menu, true, OnClick, false, &Images);
    EXPECT_EQ(Outline(&Menu), "Go to [Empty]#10*@12 | Trips#20 [Go to Hut#21*]");
    // Entries in add mode carry no pictures, not even Empty, which had picture 12 before.
    BuildBookmarkMenu(Root.get(), &Menu, true, OnClick, true, &Images);
    EXPECT_EQ(Outline(&Menu), "Add to Empty#10* | Trips#20 [Add to Trips#20*]");
}

TEST_F(BookmarkMenuTest, ClearFirstAndNoRoot)
{
    AddMenuItem(&Menu, -1, nullptr, "Add Bookmark", nullptr);
    AddMenuItem(&Menu, -1, nullptr, "-", nullptr);
    Mark(Root.get(), Hut, 5);
    // Without clearing, the new entries go after those already in the menu.
    BuildBookmarkMenu(Root.get(), &Menu, false, OnClick, false, nullptr);
    EXPECT_EQ(Outline(&Menu), "Add Bookmark#0 | - | Go to Hut#5*");
    // The menu is emptied even when there is no root to fill it from.
    BuildBookmarkMenu(nullptr, &Menu, true, OnClick, false, nullptr);
    EXPECT_EQ(MenuItemCount(&Menu), 0);
    // A null menu must simply be tolerated; the test passes if the call returns.
    BuildBookmarkMenu(Root.get(), nullptr, true, OnClick, false, nullptr);
}

} // namespace
