/*
 * Exercises the views kept for item classes: a set holds lists, each list targets one class, and
 * each view in it stores a blob with an 8-byte head and a 24-byte entry for each property of that
 * class. The fixture supplies one set with one list for TTestEntry; tests add views to it, change
 * them through indexed properties or raw bytes, and read the result back through the named
 * getters. Counted notifications show which changes are announced. The later tests treat the set
 * as a whole: lookup by class, matching against the class registry in AfterLoad, and a record
 * written and read back.
 */
#include "browserservices/KCEConfig.h"

#include "BrowserTestItems.h"
#include "browserservices/KCEConfigs.h"
#include "browserservices/KCSecurityLevel.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCException.h"
#include "itemframework/records/ViewBlob.h"
#include "platform/core/StringList.h"
#include "tests/support/ViewBlobWriter.h"

#include <gtest/gtest.h>

namespace {

class DataViews : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        Set = NewItem<TTestViewSet>(nullptr, 1, "Views");
        Views = static_cast<TKCEViews*>(Set->AddChildByIndex(0));
        // This has to come before any AddView: a list with no target class answers null from
        // AddChildByIndex, and AddView uses the result unchecked.
        Views->SetTargetClass(&TTestEntry::ClassInfo);
    }
    void TearDown() override
    {
        // The set goes first, while the singletons that the base class releases next are still the
        // ones its items were created under. Views points into the set, so it must not be used
        // after this.
        Set.reset();
        BrowserTest::TearDown();
    }
    TKCEView* AddView(const std::string& Name)
    {
        auto* V = static_cast<TKCEView*>(Views->AddChildByIndex(0));
        V->SetName(Name);
        return V;
    }
    static std::string EntryName(const uint8_t* Blob, size_t Index)
    {
        // The name is stored with its length in byte 0 and the characters after it, with no
        // terminator to rely on: "CA" is 2, 'C', 'A'.
        const uint8_t* E = ViewEntry(Blob, Index);
        return std::string(reinterpret_cast<const char*>(E + 1), E[0]);
    }

    std::unique_ptr<TTestViewSet> Set;
    TKCEViews* Views = nullptr;
};

TEST_F(DataViews, NewViewShowsEveryPropertyOfItsClass)
{
    TKCEView* V = AddView("Default");
    int32_t Size = 0;
    const uint8_t* B = V->GetBlob(TKCEConfig::piSettings, Size);
    // 128 bytes: U and D come from the base class, the other three from TTestEntry's own property
    // table, so a property added to either changes this size.
    ASSERT_EQ(Size, 8 + 24 * 5); // U, D, CA, NO, WT
    EXPECT_EQ(B[0] | B[1] << 8, 25);
    EXPECT_EQ(GetViewLineColor(B), clBtnShadow);
    const char* Tags[] = {"U", "D", "CA", "NO", "WT"};
    for (size_t K = 0; K < 5; ++K) {
        SCOPED_TRACE(K);
        const uint8_t* E = ViewEntry(B, K);
        EXPECT_EQ(EntryName(B, K), Tags[K]);
        EXPECT_EQ(GetViewEntryColor(E), clBtnFace);
        // Orders count from 1 while entries count from 0, so entry 0 holds order 1.
        EXPECT_EQ(E[ViewEntryOrderOffset], K + 1);
        EXPECT_EQ(E[ViewEntryVisibleOffset], 1);
        EXPECT_EQ(E[ViewEntryReadOnlyOffset], 0);
    }
    // Usable by every level until a level is set.
    EXPECT_EQ(V->GetSecurityLevel(), 1000);
    EXPECT_EQ(V->GetPropTag(TKCEView::piSecurityLevel), "VS");
    EXPECT_THROW(V->GetBlob(TKCEView::piSecurityLevel, Size), TKCException);
}

TEST_F(DataViews, SecurityLevelsAreClampedAndNotifiedOnChange)
{
    TKCEView* V = AddView("Default");
    TChangeCount Changes;
    Changes.Watch(V);
    // Values are held to 0..4 and halves go to the even neighbour, hence 2.5 gives 2 but 3.5 gives
    // 4. 1e12 does not fit an int32_t, so the limit has to be applied before the value is
    // narrowed.
    struct {
        long double Set;
        int32_t Stored;
    } const Cases[] = {{2, 2}, {7, 4}, {-3, 0}, {2.5L, 2}, {3.5L, 4}, {1e12L, 4}};
    for (const auto& C : Cases) {
        V->SetNumber(TKCEView::piSecurityLevel, C.Set);
        EXPECT_EQ(V->GetSecurityLevel(), C.Stored) << double(C.Set);
        EXPECT_EQ(V->GetNumber(TKCEView::piSecurityLevel), C.Stored);
    }
    // The last case left 4 stored, so setting 4 again is no change and must stay silent. Clear
    // empties the count but keeps the observer registered.
    Changes.Clear();
    V->SetSecurityLevel(4);
    EXPECT_EQ(Changes.Count(), 0u);

    // The rights of the list behave alike, from the most restricted level.
    for (int32_t P = TKCEViews::piAddLevel; P <= TKCEViews::piExportLevel; ++P)
        EXPECT_EQ(Views->GetNumber(P), 4) << P;
    EXPECT_EQ(Views->GetPropTag(TKCEViews::piDeleteLevel), "DA");
    EXPECT_EQ(Views->GetPropName(TKCEViews::piExportLevel), "Allow Export up to level");
    // The same counter now follows the list as well as the view. Only the list is changed from
    // here on, so what it counts comes from the list.
    Changes.Watch(Views);
    Changes.Clear();
    Views->SetNumber(TKCEViews::piDeleteLevel, 9);
    EXPECT_EQ(Changes.Count(), 0u); // 9 clamps to the 4 it holds
    Views->SetNumber(TKCEViews::piDeleteLevel, 1);
    EXPECT_EQ(Views->GetLevel(TKCEViews::piDeleteLevel), 1);
    EXPECT_EQ(Changes.Count(), 1u);
}

TEST_F(DataViews, StoredViewsMergeIntoTheClassAsItIsNow)
{
    TKCEView* V = AddView("Default");
    TChangeCount Changes;
    Changes.Watch(V);
    // Stored when the class had an old property "OLD" but no "WT"; "NO" hidden and red; two
    // entries with order 2.
    TBytes Stored = MakeViewBlob(
        {{"U", 2}, {"OLD", 1}, {"NO", 2, false, clRed}, {"D", 3}, {"CA", 4, true, clBtnFace, true}},
        clBlue);
    // SetBlob takes the size by reference, so it needs a variable rather than the cast expression
    // itself.
    int32_t Size = int32_t(Stored.size());
    V->SetBlob(TKCEConfig::piSettings, Size, Stored.data());
    EXPECT_EQ(Changes.Count(), 1u);

    int32_t Held = 0;
    uint8_t* B = V->GetData(Held);
    // The result follows the class, not the stored blob: OLD is dropped and WT is added, leaving
    // U, D, CA, NO, WT. So NO, third in the stored blob, is found at index 3, and CA, stored last,
    // at index 2.
    ASSERT_EQ(Held, 8 + 24 * 5);
    EXPECT_EQ(GetViewLineColor(B), clBlue);
    EXPECT_EQ(GetViewEntryColor(ViewEntry(B, 3)), clRed);
    EXPECT_EQ(ViewEntry(B, 3)[ViewEntryVisibleOffset], 0);
    EXPECT_EQ(ViewEntry(B, 2)[ViewEntryReadOnlyOffset], 1);
    // The new property keeps its default (order 5); normalising leaves a permutation in which
    // the first holder of a repeated order keeps it.
    NormalizeViewOrder(B, size_t(Held));
    // Before normalising the orders are U 2, D 3, CA 4, NO 2, WT 5. U comes first and keeps 2; NO
    // repeats it and gets the one free number, 1.
    EXPECT_EQ(ViewOrders(TBytes(B, B + Held)), (std::vector<int>{2, 3, 4, 1, 5}));
}

TEST_F(DataViews, MalformedStoredViewsChangeNothing)
{
    TKCEView* V = AddView("Default");
    int32_t Held = 0;
    const uint8_t* B = V->GetData(Held);
    const TBytes Before(B, B + Held);
    TChangeCount Changes;
    Changes.Watch(V);

    // Each blob is refused for its own reason: the first names a real property but is built with
    // 28, the second has no entries, the third names a property the class lacks, and the fourth
    // ends at byte 20, 12 bytes into its first entry. All carry clRed, so even a line colour taken
    // over from one of them would show in the final comparison.
    TBytes OtherTag = MakeViewBlob({{"NO", 1, false}}, clRed, 28);
    TBytes HeadOnly = MakeViewBlob({}, clRed);
    TBytes Unknown = MakeViewBlob({{"XX", 1, false}}, clRed);
    TBytes Short(Unknown.begin(), Unknown.begin() + 20);
    for (TBytes* Stored : {&OtherTag, &HeadOnly, &Unknown, &Short}) {
        int32_t Size = int32_t(Stored->size());
        V->SetBlob(TKCEConfig::piSettings, Size, Stored->data());
    }
    int32_t Size = 100;
    // Null data with a size of 100 must be ignored, not read. The blob is then fetched afresh and
    // compared with the copy taken at the start.
    V->SetData(Size, nullptr);
    B = V->GetData(Held);
    EXPECT_EQ(TBytes(B, B + Held), Before);
    EXPECT_EQ(Changes.Count(), 0u);
}

TEST_F(DataViews, SelectionFollowsTheEntries)
{
    TKCEView* A = AddView("A");
    TKCEView* B = AddView("B");
    EXPECT_EQ(Views->GetSelected(), nullptr);
    Views->SetSelected(B);
    EXPECT_EQ(Views->GetSelected(), B);
    // The default is one selection seen two ways: as a number it is the view's unique code, as an
    // object the view itself.
    EXPECT_EQ(Views->GetNumber(TKCEConfigs::piDefault), B->GetUniqueCode());
    EXPECT_EQ(Views->GetObject(TKCEConfigs::piDefault), B);

    // A stored code comes back without notification; an unknown one is forgotten on asking.
    TChangeCount Changes;
    Changes.Watch(Views);
    Views->SetNumber(TKCEConfigs::piDefault, A->GetUniqueCode());
    EXPECT_EQ(Changes.Count(), 0u);
    EXPECT_EQ(Views->GetSelected(), A);
    Views->SetNumber(TKCEConfigs::piDefault, 99999);
    // No view has the code 99999. The view is asked for first, because asking is what drops the
    // code; after that it reads -1.
    EXPECT_EQ(Views->GetSelected(), nullptr);
    EXPECT_EQ(Views->GetSelectedCode(), -1);

    TStringList Names;
    Views->GetChoices(TKCEConfigs::piDefault, Names);
    ASSERT_EQ(Names.Count(), 2);
    EXPECT_EQ(Names[1], "B");
    EXPECT_EQ(Names.Objects(1), B);
}

TEST_F(DataViews, TargetClassIsFixedOnceEntriesExist)
{
    auto* Empty = static_cast<TKCEViews*>(Set->AddChildByIndex(0));
    // Entries describe a class, so none can be made before it is set.
    EXPECT_EQ(Empty->AddChildByIndex(0), nullptr);
    Empty->SetClassRef(TKCEConfigs::piTargetClass, &TTestTrip::ClassInfo);
    EXPECT_NE(Empty->AddChildByIndex(0), nullptr);
    // The list already has an entry made for TTestTrip, so this call is ignored without an error.
    // That is also why the lookup for TTestEntry below finds Views and not this list.
    Empty->SetTargetClass(&TTestEntry::ClassInfo);
    EXPECT_EQ(Empty->GetClassRef(TKCEConfigs::piTargetClass), &TTestTrip::ClassInfo);

    EXPECT_EQ(TAbsKCEConfigSet::FindConfigs(Set.get(), &TTestTrip::ClassInfo), Empty);
    EXPECT_EQ(TAbsKCEConfigSet::FindConfigs(Set.get(), &TTestEntry::ClassInfo), Views);
    EXPECT_EQ(TAbsKCEConfigSet::FindConfigs(Set.get(), &TTestPlain::ClassInfo), nullptr);
    // A null set is accepted and finds nothing.
    EXPECT_EQ(TAbsKCEConfigSet::FindConfigs(nullptr, &TTestPlain::ClassInfo), nullptr);
}

TEST_F(DataViews, SetFollowsTheClassRegistryAfterLoading)
{
    TKClassManager* Registry = TKCClassManager::Instance();
    // The set covers classes whose flags include 4. That takes in 4 and 5 (4 + 1) but not 1, so
    // TTestPlain must end up without a list.
    Registry->RegisterClass(&TTestEntry::ClassInfo, 4);
    Registry->RegisterClass(&TTestTrip::ClassInfo, 5);
    Registry->RegisterClass(&TTestPlain::ClassInfo, 1);
    TKCEView* Kept = AddView("Mine");
    Views->SetName("Old name");
    // A duplicate list and a list of a class the set no longer covers.
    auto* Twin = static_cast<TKCEViews*>(Set->AddChildByIndex(0));
    Twin->SetTargetClass(&TTestEntry::ClassInfo);
    auto* Stale = static_cast<TKCEViews*>(Set->AddChildByIndex(0));
    Stale->SetTargetClass(&TTestPlain::ClassInfo);

    // Three lists go in. Twin repeats a class already listed and Stale's class is not covered, so
    // both go, and a list for TTestTrip is added: 3 - 2 + 1 = 2. Twin and Stale are not touched
    // after this.
    Set->AfterLoad(false);
    ASSERT_EQ(Set->GetCount(), 2);
    EXPECT_EQ(Set->GetItem(0), Views);
    EXPECT_EQ(Views->GetName(), "Catch Entry");
    EXPECT_EQ(Views->GetItem(0), Kept);
    auto* Trips = static_cast<TKCEViews*>(Set->GetConfigs(&TTestTrip::ClassInfo));
    ASSERT_NE(Trips, nullptr);
    EXPECT_EQ(Trips->GetName(), "Trip");
    ASSERT_EQ(Trips->GetCount(), 1);
    EXPECT_EQ(Trips->GetItem(0)->GetName(), "Default");
    // A list made by AfterLoad starts with its "Default" view selected, whereas the existing list,
    // which had no selection, is left without one, as the next block shows.
    EXPECT_EQ(Set->GetSelectedConfig(&TTestTrip::ClassInfo), Trips->GetItem(0));

    TAbsKCEConfig* Selected = nullptr;
    TStringList Names;
    Set->ListConfigs(&TTestEntry::ClassInfo, Selected, Names);
    EXPECT_EQ(Names.Count(), 1);
    EXPECT_EQ(Selected, nullptr);
    Set->SetSelectedConfig(&TTestEntry::ClassInfo, Kept);
    Set->ListConfigs(&TTestEntry::ClassInfo, Selected, Names);
    EXPECT_EQ(Selected, Kept);
    // Selected still holds Kept and Names its entry from the call before, so this shows that a
    // class with no list clears both outputs.
    Set->ListConfigs(&TTestPlain::ClassInfo, Selected, Names);
    EXPECT_EQ(Names.Count(), 0);
    EXPECT_EQ(Selected, nullptr);
}

TEST_F(DataViews, RecordRoundTripKeepsViewsRightsAndSelection)
{
    // ReadItemRecord ends with AfterLoad, which matches the lists to the registry. With only
    // TTestEntry registered, its list is kept and no other is added, hence the count of 1 below.
    TKCClassManager::Instance()->RegisterClass(&TTestEntry::ClassInfo, 4);
    TKCEView* V = AddView("Compact");
    V->SetSecurityLevel(2);
    int32_t Size = 0;
    // GetData gives the view's own bytes, not a copy, so the edits below are part of what gets
    // written.
    uint8_t* B = V->GetData(Size);
    ViewEntry(B, 3)[ViewEntryVisibleOffset] = 0;
    SetViewLineColor(B, clRed);
    Views->SetSelected(V);
    Views->SetLevel(TKCEViews::piBrowseLevel, 1);
    Views->SetLevel(TKCEViews::piExportLevel, 0);

    const TBytes Bytes = WriteItemRecord(*Set);
    auto Copy = NewItem<TTestViewSet>(nullptr, 1, "Copy");
    ReadItemRecord(*Copy, Bytes);

    ASSERT_EQ(Copy->GetCount(), 1);
    auto* L = static_cast<TKCEViews*>(Copy->GetConfigs(&TTestEntry::ClassInfo));
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->GetLevel(TKCEViews::piBrowseLevel), 1);
    EXPECT_EQ(L->GetLevel(TKCEViews::piExportLevel), 0);
    EXPECT_EQ(L->GetLevel(TKCEViews::piAddLevel), 4);
    // The selection is kept as a unique code. It finds the copied view because reading preserves
    // the codes.
    auto* Read = static_cast<TKCEView*>(L->GetSelected());
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->GetName(), "Compact");
    EXPECT_EQ(Read->GetSecurityLevel(), 2);
    int32_t ReadSize = 0;
    uint8_t* RB = Read->GetData(ReadSize);
    EXPECT_EQ(TBytes(RB, RB + ReadSize), TBytes(B, B + Size));
}

} // namespace
