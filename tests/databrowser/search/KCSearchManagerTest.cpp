/*
 * Checks the search manager singleton and the result list it hands out: adding and refusing items,
 * the count in the list's caption, the clear tool, the two switches and what a result keeps once
 * its target is gone. Each test starts from a small tree, Data with a Trips folder holding three
 * items, and reaches the manager through Instance(). GetResults() has to come before AddResult(),
 * which otherwise returns -1.
 */
#include "databrowser/search/KCSearchManager.h"

#include "BrowserTestItems.h"
#include "browserservices/KCSearchResult.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class SearchResults : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        TKUniqueIDManager::Instance()->RaisePersistent(100);
        Root = NewItem<TTestFolder>(nullptr, 1, "Data");
        Folder = static_cast<TKC*>(Root->AddChildOfClass(&TTestFolder::ClassInfo));
        Folder->SetName("Trips");
        Entry = Folder->AddChildOfClass(&TTestEntry::ClassInfo);
        Entry->SetName("Snapper");
        Other = Folder->AddChildOfClass(&TTestTrip::ClassInfo);
        Other->SetName("Kaikoura");
        Hidden = Folder->AddChildOfClass(&THiddenEntry::ClassInfo);
    }
    void TearDown() override
    {
        // The manager goes before the tree, because its results refer to items that Root owns.
        TKCSearchManager::ReleaseInstance();
        Root.reset();
        BrowserTest::TearDown();
    }

    // Owns the whole tree; the raw pointers below borrow from it and must not be used after Root
    // is reset.
    std::unique_ptr<TTestFolder> Root;
    TKC* Folder = nullptr;
    TKCItem* Entry = nullptr;
    TKCItem* Other = nullptr;
    TKCItem* Hidden = nullptr;
};

TEST_F(SearchResults, AddingKeepsOneResultPerItem)
{
    TKCSearchManager* M = TKCSearchManager::Instance();
    // No list yet: nothing to add to.
    EXPECT_EQ(M->AddResult(Entry), -1);
    // The first call makes the list and later calls return the same one, still without a count in
    // its caption.
    TKCSearchResults* List = M->GetResults();
    EXPECT_EQ(M->GetResults(), List);
    EXPECT_EQ(List->GetName(), "Search results");
    EXPECT_EQ(List->GetPropFlags(TKCItem::piName), pfReadOnly);

    // AddResult returns the result's index, and a duplicate gives back the existing one: Entry 0,
    // Other 1, Entry again 0, with the count staying at 2.
    EXPECT_EQ(M->AddResult(Entry), 0);
    EXPECT_EQ(List->GetName(), "Search results (1 items)");
    EXPECT_EQ(M->AddResult(Other), 1);
    EXPECT_EQ(M->AddResult(Entry), 0);
    EXPECT_EQ(List->GetCount(), 2);

    auto* R = static_cast<TKCSearchResult*>(List->GetResult(0));
    EXPECT_EQ(R->GetTarget(), Entry);
    // The name is the target's path from the root, joined with colons.
    EXPECT_EQ(R->GetName(), "Data:Trips:Snapper");
    EXPECT_EQ(R->GetTargetClass(), &TTestEntry::ClassInfo);
    EXPECT_EQ(R->GetTargetCode(), Entry->GetUniqueCode());
    EXPECT_EQ(R->GetReferenceItem(), Entry);
    EXPECT_EQ(R->GetTargetResolveString(), Entry->GetResolveString(true));
    EXPECT_EQ(R->GetImageIndex(), Entry->ClassImageIndex());
    EXPECT_TRUE(R->HasOption(ioNoDelete));
    EXPECT_FALSE(R->HasPersistentCode());

    // Results, the list itself, items inside it and hidden items are never added.
    for (TKCItem* Refused : {static_cast<TKCItem*>(R), static_cast<TKCItem*>(List), Hidden})
        EXPECT_EQ(M->AddResult(Refused), -1);
    EXPECT_EQ(List->GetCount(), 2);
}

TEST_F(SearchResults, CaptionWaitsForTheEndOfABracket)
{
    TKCSearchManager* M = TKCSearchManager::Instance();
    TKCSearchResults* List = M->GetResults();
    // Two adds inside the bracket leave the caption bare; the add after EndUpdate then counts all
    // three.
    List->BeginUpdate();
    M->AddResult(Entry);
    M->AddResult(Other);
    EXPECT_EQ(List->GetName(), "Search results");
    List->EndUpdate();
    M->AddResult(Folder);
    EXPECT_EQ(List->GetName(), "Search results (3 items)");
}

TEST_F(SearchResults, ClearToolAndSwitches)
{
    TKCSearchManager* M = TKCSearchManager::Instance();
    TKCSearchResults* List = M->GetResults();
    M->AddResult(Entry);
    ASSERT_EQ(List->ToolCount(), 1);
    EXPECT_EQ(List->GetToolCaption(0), "Clear");
    EXPECT_EQ(List->GetToolImageIndex(0), 16);
    // Index 1 is one past the only tool and yields an empty caption and image -1 instead of
    // throwing.
    EXPECT_EQ(List->GetToolCaption(1), "");
    EXPECT_EQ(List->GetToolImageIndex(1), -1);
    List->GetToolHandler(0)(nullptr, TKCItemList{List, Entry});
    EXPECT_EQ(List->GetCount(), 0);

    TChangeCount Changes;
    // Watching starts after the clear, so only the switches are recorded. Three calls give two
    // entries, since setting a switch to the value it already has notifies nobody.
    Changes.Watch(List);
    List->SetBool(TKCSearchResults::piShowExtendedNames, true);
    List->SetBool(TKCSearchResults::piAppendNewResults, true);
    List->SetBool(TKCSearchResults::piAppendNewResults, true);
    EXPECT_EQ(*Changes.Flags, (std::vector<int32_t>{cfAppearance | cfValue, cfValue}));
    EXPECT_TRUE(List->GetBool(TKCSearchResults::piShowExtendedNames));
}

TEST_F(SearchResults, AResultOutlivesItsTarget)
{
    TKCSearchManager* M = TKCSearchManager::Instance();
    TKCSearchResults* List = M->GetResults();
    M->AddResult(Entry);
    auto* R = static_cast<TKCSearchResult*>(List->GetResult(0));
    // Taken before the delete, as Entry dangles afterwards; the result must still return this text
    // from its own copy.
    const std::string Resolve = Entry->GetResolveString(true);
    delete Entry;
    EXPECT_EQ(R->GetTarget(), nullptr);
    EXPECT_EQ(R->GetReferenceItem(), nullptr);
    EXPECT_EQ(R->GetTargetResolveString(), Resolve);
}

TEST_F(SearchResults, SingletonGate)
{
    // Argument 0 only looks the manager up and never creates it, while 3 throws even though one
    // exists.
    EXPECT_EQ(TKCSearchManager::AccessInstance(0), nullptr);
    TKCSearchManager::ReleaseInstance(); // none: nothing happens
    TKCSearchManager* M = TKCSearchManager::Instance();
    EXPECT_EQ(TKCSearchManager::AccessInstance(0), M);
    EXPECT_THROW(TKCSearchManager::AccessInstance(3), std::runtime_error);
    TKCSearchManager::ReleaseInstance();
    EXPECT_EQ(TKCSearchManager::AccessInstance(0), nullptr);
}

} // namespace
