/*
 * Tests the shared registry of classes, and the report that looks for clashing codes and tags in a
 * class hierarchy. Several item classes defined here give the report something to find: a shared
 * code, a code of 0, a repeated tag, a class that contains itself. The registry tests register
 * classes, then look them up, list and sort them, while the report tests each fill a checker of
 * their own and compare its lines.
 */
#include "ItemTestFixture.h"
#include "TestItems.h"

#include "itemframework/items/KCClassManager.h"
#include "itemframework/records/KCIntegrityChecker.h"

#include <gtest/gtest.h>

namespace {

// Classes that exist only for the registry and the report.
constexpr TKClassInfo PlainClass{"TPlainThing", nullptr};
// Not an item class, though its name would sort first.
constexpr TKClassInfo AaaClass{"TAaa", nullptr};

class TDupA : public TKCItem {
    KC_ITEM_CLASS(TDupA)
    using TKCItem::TKCItem;
};
class TDupB : public TKCItem {
    KC_ITEM_CLASS(TDupB)
    using TKCItem::TKCItem;
};
class TBadTags : public TKCItem {
    KC_ITEM_CLASS(TBadTags)
    using TKCItem::TKCItem;
};
class TDupHolder : public TKC {
    KC_ITEM_CLASS(TDupHolder)
    using TKC::TKC;
};
// A display name beyond ASCII: "Whārangi Ōtaki".
class TMacronNamed : public TKCItem {
    KC_ITEM_CLASS(TMacronNamed)
    using TKCItem::TKCItem;
};

// TKCItem already brings a tag D, so the first row is a duplicate, and the second is reported for
// its length. With the two inherited properties the class has 4.
constexpr TKCPropInfo BadTagProps[] = {
    {"D", "Again", ptString, psPlainText, 0},
    {"LONGTAGNAME", "Long", ptNumber, psInt32, 0},
};
// The holder lists itself, so the report has to stop at a class that it has already described.
constexpr const TKCClassInfo* DupChildren[] = {&TDupA::ClassInfo, &TDupB::ClassInfo,
                                               &TBadTags::ClassInfo, &TDupHolder::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TDupA, TKCItem, {.ClassCode = 600, .DisplayName = "Dup A"});
KC_DEFINE_ITEM_CLASS(TDupB, TKCItem, {.ClassCode = 600, .DisplayName = "Dup B"});
KC_DEFINE_ITEM_CLASS(TBadTags, TKCItem, {.ClassCode = 0, .Props = BadTagProps});
// A hex escape takes in every hex digit that follows, so the letter right after \x81 or \x8C must
// not be one from a to f.
KC_DEFINE_ITEM_CLASS(TMacronNamed, TKCItem,
                     {.ClassCode = 602, .DisplayName = "Wh\xC4\x81rangi \xC5\x8Ctaki"});
KC_DEFINE_ITEM_CLASS(TDupHolder, TKC,
                     {.ClassCode = 601, .DisplayName = "Dup Holder", .ChildClasses = DupChildren});

namespace {

class ClassManagerTest : public ItemTest {
protected:
    // Without the release, classes registered by one test would shift the indexes and counts that
    // the next one expects.
    void TearDown() override
    {
        TKClassManager::ReleaseInstance();
        ItemTest::TearDown();
    }
};

// RegisterClass returns the index of the entry. Registering TTestItem again gives back index 0 and
// adds no entry, and its flags 4 and 1 end up as 5.
TEST_F(ClassManagerTest, RegisteringTwiceMergesFlags)
{
    TKClassManager* M = TKCClassManager::Instance();
    EXPECT_NE(dynamic_cast<TKCClassManager*>(M), nullptr);
    EXPECT_EQ(TKClassManager::Instance(), M); // one family, one instance
    EXPECT_EQ(M->RegisterClass(&TTestItem::ClassInfo, 4), 0);
    EXPECT_EQ(M->RegisterClass(&TKC::ClassInfo, 0), 1);
    EXPECT_EQ(M->RegisterClass(&TTestItem::ClassInfo, 1), 0);
    EXPECT_EQ(M->Count(), 2);
    EXPECT_EQ(M->GetEntry(0).Flags, 5);
    EXPECT_EQ(M->IndexOfClass(&TKC::ClassInfo), 1);
    EXPECT_EQ(M->IndexOfClass(&TTestSub::ClassInfo), -1);
}

TEST_F(ClassManagerTest, LookupByCodeAndDisplayName)
{
    TKClassManager* M = TKCClassManager::Instance();
    // Static because the registry is released in TearDown, after the locals of the test body are
    // gone.
    constexpr static TKClassInfo Impostor{"TImpostor", nullptr};
    M->RegisterClass(&Impostor, 0);
    M->RegisterClass(&TKC::ClassInfo, 0);
    M->RegisterClass(&TTestFolder::ClassInfo, 0);
    EXPECT_EQ(M->FindByCode(510), &TTestFolder::ClassInfo);
    EXPECT_EQ(M->FindByCode(1), &TKC::ClassInfo);
    EXPECT_EQ(M->FindByCode(0), nullptr); // the plain class is no item class
    EXPECT_EQ(M->FindByCode(999), nullptr);
    EXPECT_EQ(M->FindByDisplayName("collection"), &TKC::ClassInfo);
    EXPECT_EQ(M->FindByDisplayName("TEST FOLDER"), &TTestFolder::ClassInfo);
    EXPECT_EQ(M->FindByDisplayName("TImpostor"), nullptr);

    // Case is folded on whole characters, not on the bytes of UTF-8.
    M->RegisterClass(&TMacronNamed::ClassInfo, 0);
    // The stored name has a small a with macron and a capital O with macron; this query and the
    // next each change the case of one of them. Plain letters without macrons do not match.
    EXPECT_EQ(M->FindByDisplayName("WH\xC4\x80RANGI \xC5\x8CTAKI"), &TMacronNamed::ClassInfo);
    EXPECT_EQ(M->FindByDisplayName("wh\xC4\x81rangi \xC5\x8Dtaki"), &TMacronNamed::ClassInfo);
    EXPECT_EQ(M->FindByDisplayName("Wharangi Otaki"), nullptr);
}

TEST_F(ClassManagerTest, FillStringsByFlagsAndSort)
{
    TKClassManager* M = TKCClassManager::Instance();
    M->RegisterClass(&TTestItem::ClassInfo, 4);
    M->RegisterClass(&PlainClass, 4);
    M->RegisterClass(&TKC::ClassInfo, 1);
    M->RegisterClass(&AaaClass, 0);
    TStringList S;
    // Flag 4 selects the first two classes, and item classes appear by display name, others by
    // class name. The later count of 4 shows that FillStrings replaces the old content of S.
    M->FillStrings(S, false, 4);
    EXPECT_EQ(S.Text(), "Test Item\r\nTPlainThing\r\n");
    EXPECT_EQ(S.Objects(0), &TTestItem::ClassInfo);
    M->FillStrings(S, true, 0);
    EXPECT_EQ(S.Count(), 4);

    // The order follows class names and not the text shown: TAaa, TKC, TPlainThing, TTestItem.
    // That is why Collection comes after TAaa.
    M->Sort(false);
    M->FillStrings(S, true, 0);
    EXPECT_EQ(S.Text(), "TAaa\r\nCollection\r\nTPlainThing\r\nTest Item\r\n");
    M->Sort(true);
    M->FillStrings(S, true, 0);
    // Only the neighbouring item classes trade places.
    EXPECT_EQ(S.Text(), "TAaa\r\nCollection\r\nTPlainThing\r\nTest Item\r\n");
}

// TDupA is met first and passes as unique, so the clash over 600 is reported at TDupB. Each class
// is counted once, which gives 3 + 2 + 2 + 4 = 11 properties.
TEST_F(ClassManagerTest, DetailedReportFlagsCodesAndTags)
{
    TKCIntegrityChecker C;
    C.AddClass(&PlainClass); // ignored: no item class
    C.AddClass(&TDupHolder::ClassInfo);
    C.AddClass(&TDupHolder::ClassInfo);
    ASSERT_EQ(C.GetClasses().size(), 1u);
    TStringList R;
    C.BuildReport(R, nullptr, true);
    const std::vector<std::string> Expected = {
        "TDupHolder",
        "    TDupA",
        "    TDupB",
        "    TBadTags",
        "    TDupHolder",
        "",
        "TDupHolder  [->TKC->TKCItem]",
        "    UniqueCode = 601 - Unique",
        "    Has 3 PPs",
        "    Supports 4 class(es):",
        "    TDupA  [->TKCItem]",
        "        UniqueCode = 600 - Unique",
        "        Has 2 PPs",
        "    TDupB  [->TKCItem]",
        "        ****UniqueCode = 600 - DUPLICATE ERROR UniqueCode (TDupA)",
        "        Has 2 PPs",
        "    TBadTags  [->TKCItem]",
        "        ****UniqueCode = 0 - UniqueCode NOT PROPERLY ASSIGNED",
        "        ********Has 4 PPs [ DUPLICATES FOUND!!! D ]) [ LONG NAMES FOUND! LONGTAGNAME ])",
        "    TDupHolder (as for TDupHolder)",
        "",
        "Total Classes = 4",
        "Total Published Properties = 11",
    };
    std::vector<std::string> Got;
    for (int I = 0; I < R.Count(); ++I)
        Got.push_back(R[I]);
    EXPECT_EQ(Got, Expected);
}

TEST_F(ClassManagerTest, PlainReportUsesDisplayNames)
{
    TKCIntegrityChecker C;
    TStringList R;
    C.BuildReport(R, &TDupHolder::ClassInfo, false);
    // Stops the test before the indexes below, which count back from the end, can leave a short
    // list.
    ASSERT_GE(R.Count(), 2);
    EXPECT_EQ(R[0], "Dup Holder (3 Data Fields, Child Nodes=4)");
    EXPECT_EQ(R[1], "    Dup A (2 Data Fields)");
    EXPECT_EQ(R[R.Count() - 2], "    Dup Holder");
    EXPECT_EQ(R[R.Count() - 1], "");
}

} // namespace
