/*
 * Builds small diary trees and checks what their items accept, how they store and announce values,
 * and what survives a trip through record bytes. A fixture pins the clock for each test, because a
 * new fishing trip takes its date from it. Most tests start from a diary root and add trips and
 * details below it, keeping plain pointers that they use while the root is in scope. The final
 * test writes such a tree to a record and reads it into a second diary, so it relies on the
 * defaults and the rounding that the earlier tests check one by one.
 */
#include "product/data/PDDiary.h"

#include "PDItemRecords.h"
#include "itemframework/items/KCException.h"
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Today = 46000; // 9 December 2025
TDateTime FixedNow()
{
    // The fraction is above one half on purpose: a date default that rounded to the nearest day
    // would give 46001, while dropping the time gives 46000.
    return Today + 0.6;
}

// The clock is set through a free function and not held by the fixture, so it has to be taken back
// after each test or later tests would run on the pinned day.
class PDDiaryTest : public PDItemTest {
protected:
    void SetUp() override
    {
        PDItemTest::SetUp();
        SetClock(&FixedNow);
    }
    void TearDown() override
    {
        // The round-trip test has already passed null by this point, so a second null must do no
        // harm. The order mirrors SetUp: the clock goes first, then the base.
        SetClock(nullptr);
        PDItemTest::TearDown();
    }
};

std::unique_ptr<TPDDiary> NewDiary()
{
    return NewItem<TPDDiary>(nullptr, -1, "Diary");
}

// Returns null when the container does not take the class, which the child tests rely on.
// Container must not be null itself, so a result that is used as a parent is worth checking first.
TKCItem* Add(TKCItem* Container, const TKCClassInfo& Cls)
{
    return Container->AsContainer()->AddChild(Cls.ClassCode());
}

std::string TagsOf(const TKCClassInfo& Cls)
{
    std::string tags;
    // Starting at TKC::PropEnd skips the inherited properties, which are counted in PropCount but
    // not listed here. Fish, for example, has 27 properties and 24 tags, and the diary's 3 leave
    // an empty text.
    for (int32_t i = TKC::PropEnd; i < Cls.PropCount(); ++i)
        tags += (tags.empty() ? "" : " ") + Cls.GetPropTag(i);
    return tags;
}

TEST_F(PDDiaryTest, ClassesKeepTheirCodesImagesAndTags)
{
    struct TRow {
        const TKCClassInfo* Cls;
        int16_t Code;
        const char* DisplayName;
        int32_t Image;
        int32_t PropCount;
        const char* Tags;
    };
    // Tags are compared as one text in index order, so moving a property fails the test just as
    // renaming its tag does. A new property needs both its tag and a higher count in its row.
    const TRow rows[] = {
        {&TPDDiary::ClassInfo, 21124, "Diary", 71, 3, ""},
        {&TPDDiaryEntryFolder::ClassInfo, 21125, "Trips Folder", 72, 3, ""},
        {&TPDFishingDiaryEntry::ClassInfo, 21126, "Fishing Trip", 73, 18,
         "LOC EST LNS NTH TIM BOT FSC FLU HSF MNF PSP WEC WCL WTM FLS"},
        {&TPDFish::ClassInfo, 9011, "Fish Detail", 74, 27,
         "RIG LNE SIN TRA HOO BAI APP WHE HOW QUA BYW CLP COM LEN KPT SEX STC TAG TIM WET TDE DPT "
         "LUR SOL"},
        {&TPDHuntingDiaryEntry::ClassInfo, 21127, "Hunting Trip", 75, 17,
         "hdl hdc hsd hed hpp hcl hfe hds hse hdh htm hmp hpn hwc"},
        {&TPDQuarry::ClassInfo, 9012, "Quarry Detail", 76, 20,
         "QDT QSB QTM QWC QEL QAL QSP QSX QPT QAG QCN QHB QQS QQH QDW QPP QCM"},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Cls->ClassName());
        EXPECT_EQ(r.Cls->ClassCode(), r.Code);
        EXPECT_EQ(r.Cls->GetClassDisplayName(), r.DisplayName);
        EXPECT_EQ(r.Cls->ClassImageIndex(), r.Image);
        EXPECT_EQ(r.Cls->RegistryFlags(), 4);
        EXPECT_EQ(r.Cls->PropCount(), r.PropCount);
        EXPECT_EQ(TagsOf(*r.Cls), r.Tags);
    }
    EXPECT_EQ(TPDNullSupportedValue::ClassInfo.RegistryFlags(), 0);

    // Only trips and details take -1 for no value.
    EXPECT_TRUE(TPDQuarry::ClassInfo.NullSupported());
    EXPECT_EQ(TPDFish::ClassInfo.NullValue(), -1);
    EXPECT_FALSE(TPDDiary::ClassInfo.NullSupported());

    // The position texts: the tags and names are crossed as the files have them.
    TKCPropSubType sub = psNone;
    EXPECT_EQ(TPDFishingDiaryEntry::ClassInfo.GetPropName(TPDFishingDiaryEntry::piLatitudeNorthing),
              "Latitude/Northing");
    // GetPropType returns the type and writes the subtype into sub. Each check expects a subtype
    // other than the one sub held before the call, so a call that left it untouched would fail.
    EXPECT_EQ(TPDFishingDiaryEntry::ClassInfo.GetPropType(TPDFishingDiaryEntry::piDate, sub),
              ptNumber);
    EXPECT_EQ(sub, psDate);
    // Fish shows its inherited name property as the species. Quarry keeps the inherited caption,
    // and has a separate species property instead.
    EXPECT_EQ(TPDFish::ClassInfo.GetPropName(TKCItem::piName), "Species");
    EXPECT_EQ(TPDQuarry::ClassInfo.GetPropName(TKCItem::piName),
              TKC::ClassInfo.GetPropName(TKCItem::piName));
    EXPECT_EQ(TPDFish::ClassInfo.GetPropFlags(TPDFish::piConditionFactor), 0x03);
    EXPECT_EQ(TPDFish::ClassInfo.GetPropFlags(TPDFish::piClips), 0);
    EXPECT_EQ(TPDFish::ClassInfo.GetPropType(TPDFish::piKept, sub), ptBoolean);
    EXPECT_EQ(sub, psYesNo);

    // Options are asked of an instance, not of the class: the root diary can be neither deleted
    // nor dragged, while a folder of trips may be deleted.
    auto diary = NewDiary();
    EXPECT_TRUE(diary->HasOption(ioNoDelete));
    EXPECT_TRUE(diary->HasOption(ioNoDrag));
    auto folder = NewItem<TPDDiaryEntryFolder>(nullptr, -1, "Trips");
    EXPECT_FALSE(folder->HasOption(ioNoDelete));
}

TEST_F(PDDiaryTest, EachItemTakesTheChildrenItsTripOffers)
{
    // Trips may sit directly in the diary or inside a folder, and folders may be nested. Both
    // places are used here so that each gets checked.
    auto diary = NewDiary();
    TKCItem* folder = Add(diary.get(), TPDDiaryEntryFolder::ClassInfo);
    ASSERT_NE(folder, nullptr);
    TKCItem* fishing = Add(folder, TPDFishingDiaryEntry::ClassInfo);
    TKCItem* hunting = Add(diary.get(), TPDHuntingDiaryEntry::ClassInfo);
    ASSERT_NE(fishing, nullptr);
    ASSERT_NE(hunting, nullptr);
    ASSERT_NE(Add(folder, TPDDiaryEntryFolder::ClassInfo), nullptr);

    TKCItem* fish = Add(fishing, TPDFish::ClassInfo);
    ASSERT_NE(fish, nullptr);
    // A fish accepts further fish below it, unlike quarry, which is a leaf. The round-trip test
    // stores such a nested fish.
    EXPECT_NE(Add(fish, TPDFish::ClassInfo), nullptr);
    EXPECT_EQ(Add(fishing, TPDQuarry::ClassInfo), nullptr);
    TKCItem* quarry = Add(hunting, TPDQuarry::ClassInfo);
    ASSERT_NE(quarry, nullptr);
    EXPECT_EQ(Add(hunting, TPDFish::ClassInfo), nullptr);
    // The count and the two refusals are separate checks: one covers what the quarry offers, the
    // others what AddChild does when asked for a class anyway.
    EXPECT_EQ(quarry->ChildClassCount(), 0);
    EXPECT_EQ(Add(quarry, TPDQuarry::ClassInfo), nullptr);
    EXPECT_EQ(Add(quarry, TPDFish::ClassInfo), nullptr);
    EXPECT_EQ(Add(diary.get(), TPDFish::ClassInfo), nullptr);
}

TEST_F(PDDiaryTest, NewItemsStartWithTheirDefaults)
{
    auto diary = NewDiary();
    TKCItem* fishing = Add(diary.get(), TPDFishingDiaryEntry::ClassInfo);
    TKCItem* fish = Add(fishing, TPDFish::ClassInfo);
    TKCItem* hunting = Add(diary.get(), TPDHuntingDiaryEntry::ClassInfo);
    TKCItem* quarry = Add(hunting, TPDQuarry::ClassInfo);

    EXPECT_EQ(fishing->GetNumber(TPDFishingDiaryEntry::piDate), Today) << "the day it was made";
    EXPECT_EQ(fishing->GetNumber(TPDFishingDiaryEntry::piFishCaught), 0);
    EXPECT_EQ(fishing->GetNumber(TPDFishingDiaryEntry::piFuelUsed), 0);
    EXPECT_EQ(fishing->GetText(TPDFishingDiaryEntry::piLocation), "");
    // A new item already has a comments list, so the result can be used without a null check and
    // the list starts empty.
    EXPECT_EQ(fishing->GetStrings(TPDFishingDiaryEntry::piComments)->Count(), 0);
    EXPECT_TRUE(fish->GetBool(TPDFish::piKept));
    EXPECT_EQ(fish->GetText(TPDFish::piKept), "Yes");
    EXPECT_EQ(fish->GetNumber(TPDFish::piLength), 0);
    for (int32_t i : {TPDHuntingDiaryEntry::piStartDate, TPDHuntingDiaryEntry::piEndDate,
                      TPDHuntingDiaryEntry::piHoursFromRoadEnd})
        EXPECT_EQ(hunting->GetNumber(i), -1) << i;
    // Counts start at 0 even where the other numbers start at -1: they are held to a range from 0
    // up, so -1 could not be stored as a missing value.
    EXPECT_EQ(hunting->GetNumber(TPDHuntingDiaryEntry::piQuarryShot), 0);
    for (int32_t i : {TPDQuarry::piDate, TPDQuarry::piPoints, TPDQuarry::piAge})
        EXPECT_EQ(quarry->GetNumber(i), -1) << i;
    EXPECT_EQ(quarry->GetNumber(TPDQuarry::piQuarrySeen), 0);

    // An index of another type or of no property goes to the framework.
    EXPECT_THROW(fish->GetBool(TPDFish::piLength), TKCException);
    // PropEnd is one past the last property, so this is the nearest index that must be refused.
    // The next line uses a valid index with the wrong kind of setter.
    EXPECT_THROW(quarry->GetNumber(TPDQuarry::PropEnd), TKCException);
    EXPECT_THROW(quarry->SetText(TPDQuarry::piDate, "x"), TKCException);
}

TEST_F(PDDiaryTest, NumbersAreKeptAsTheirPropertiesStoreThem)
{
    auto diary = NewDiary();
    TKCItem* fishing = Add(diary.get(), TPDFishingDiaryEntry::ClassInfo);
    TKCItem* fish = Add(fishing, TPDFish::ClassInfo);
    TKCItem* hunting = Add(diary.get(), TPDHuntingDiaryEntry::ClassInfo);
    TKCItem* quarry = Add(hunting, TPDQuarry::ClassInfo);
    struct TCase {
        TKCItem* Item;
        int32_t Index;
        long double Value;
        long double Kept;
    };
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. The fishing date
    // drops its time instead, so 46000.75 gives 46000 and not 46001, while the hunting start date
    // keeps the fraction. Fuel is held in single precision, hence float(0.1), but a length keeps
    // the full double.
    const TCase cases[] = {
        {fishing, TPDFishingDiaryEntry::piFishCaught, 2.5, 2},
        {fishing, TPDFishingDiaryEntry::piFishCaught, 3.5, 4},
        {fishing, TPDFishingDiaryEntry::piFishCaught, 2.6, 3},
        {fishing, TPDFishingDiaryEntry::piFishLost, -2.5, -2},
        {fishing, TPDFishingDiaryEntry::piDate, Today + 0.75, Today},
        {fishing, TPDFishingDiaryEntry::piFuelUsed, 0.1, float(0.1)},
        {hunting, TPDHuntingDiaryEntry::piStartDate, Today + 0.75, Today + 0.75},
        {hunting, TPDHuntingDiaryEntry::piHoursFromRoadEnd, 1.25, 1.25},
        {hunting, TPDHuntingDiaryEntry::piQuarryHeard, 1.5, 2},
        {quarry, TPDQuarry::piQuarrySeen, 0.5, 0},
        {quarry, TPDQuarry::piAge, 3.5, 3.5},
        {fish, TPDFish::piLength, 0.1, 0.1},
        // Counts past their 16 bits stop at the end of the range instead of wrapping around.
        {quarry, TPDQuarry::piQuarryHeard, 70000, 65535},
        {hunting, TPDHuntingDiaryEntry::piQuarryShot, -3, 0},
        {fishing, TPDFishingDiaryEntry::piFishLost, 40000, 32767},
        {fishing, TPDFishingDiaryEntry::piFishLost, -40000, -32768},
    };
    for (const TCase& c : cases) {
        c.Item->SetNumber(c.Index, c.Value);
        // The comparison is exact, with no tolerance, because the lost precision is part of what
        // is tested. Rows reuse the same items, so each value is read back before a later row
        // overwrites it.
        EXPECT_EQ(c.Item->GetNumber(c.Index), c.Kept)
            << c.Item->ClassName() << " " << c.Index << " set to " << double(c.Value);
    }
}

TEST_F(PDDiaryTest, SettersNotifyOnceForEachChange)
{
    auto diary = NewDiary();
    TKCItem* hunting = Add(diary.get(), TPDHuntingDiaryEntry::ClassInfo);
    TKCItem* quarry = Add(hunting, TPDQuarry::ClassInfo);
    TKCItem* fish = Add(Add(diary.get(), TPDFishingDiaryEntry::ClassInfo), TPDFish::ClassInfo);
    TNotifications seen;
    // Both items report into the same list, so the counts below are totals for the two of them.
    seen.Watch(quarry);
    seen.Watch(fish);

    quarry->SetText(TPDQuarry::piShotBy, "Hemi");
    quarry->SetText(TPDQuarry::piShotBy, "Hemi");
    // Setting the same text again must stay silent. This is an assertion because the next lines
    // index the first entry.
    ASSERT_EQ(seen.Count(), 1u);
    EXPECT_EQ((*seen.Seen)[0].Sender, quarry);
    EXPECT_EQ((*seen.Seen)[0].Flags, cfValue);

    seen.Clear();
    // Four calls, two notifications: quarry seen goes from 0 to 2 and kept from true to false. The
    // new value has to be rounded before it is compared with the stored one, or 2.4 would count as
    // a change.
    quarry->SetNumber(TPDQuarry::piQuarrySeen, 2);
    quarry->SetNumber(TPDQuarry::piQuarrySeen, 2.4); // rounds to the stored 2
    fish->SetBool(TPDFish::piKept, true);            // the default
    fish->SetBool(TPDFish::piKept, false);
    EXPECT_EQ(seen.Count(), 2u);

    seen.Clear();
    // This is the item's live list, not a copy. Adding to it directly changes the item without
    // notifying, so code that edits it this way gets no change message.
    TStringList* own = quarry->GetStrings(TPDQuarry::piComments);
    own->Add("Big stag above the bush line");
    quarry->SetStrings(TPDQuarry::piComments, *own); // its own list: nothing to copy
    EXPECT_EQ(seen.Count(), 0u);
    TStringList same;
    same.Assign(*own);
    quarry->SetStrings(TPDQuarry::piComments, same); // another list notifies, even if equal
    EXPECT_EQ(seen.Count(), 1u);
    same.Add("later");
    EXPECT_EQ(own->Count(), 1) << "the item keeps a copy";
}

TEST_F(PDDiaryTest, ConditionFactorIsComputedFromWeightAndLength)
{
    // The factor grows with the weight and falls with the cube of the length: 2 / 50³ and 1.5 /
    // 45³ give 57.81 and 59.47 with the same constant. A negative length keeps its sign through
    // the cube, and 0 over a negative length must not print as minus zero. The last row would be
    // near 1e1200, beyond a double, and must give the message and not infinity.
    struct TCase {
        double Weight, Length;
        const char* Text;
    };
    // A weight or length that is missing (the diary's -1) or a length of 0 has no factor; a
    // weight of 0 or a negative measure has one.
    const TCase cases[] = {
        {2, 50, "57.81"},
        {1.5, 45, "59.47"},
        {0, 40, "0.00"},
        {2, -50, "-57.81"},
        {-2, 50, "-57.81"},
        {0, -40, "0.00"},
        {-1, -1, "Unable to calculate"},
        {-1, 50, "Unable to calculate"},
        {2, -1, "Unable to calculate"},
        {2, 0, "Unable to calculate"},
        {0, 0, "Unable to calculate"},
        {1e300, 1e-300, "Unable to calculate"},
    };
    auto diary = NewDiary();
    TKCItem* fish = Add(Add(diary.get(), TPDFishingDiaryEntry::ClassInfo), TPDFish::ClassInfo);
    for (const TCase& c : cases) {
        // The fish is reused for all rows, so both measures are set before the text is read;
        // otherwise the length of the previous row would take part.
        fish->SetNumber(TPDFish::piWeight, c.Weight);
        fish->SetNumber(TPDFish::piLength, c.Length);
        EXPECT_EQ(fish->GetText(TPDFish::piConditionFactor), c.Text)
            << c.Weight << " kg, " << c.Length << " cm";
    }

    // These two are set before watching begins, so that their own notifications do not count.
    fish->SetNumber(TPDFish::piWeight, 2);
    fish->SetNumber(TPDFish::piLength, 0);
    TNotifications seen;
    seen.Watch(fish);
    // Writing the computed text is silently ignored: it neither throws, as SetText on a quarry
    // date does, nor notifies.
    fish->SetText(TPDFish::piConditionFactor, "99.00");
    EXPECT_EQ(seen.Count(), 0u);
    EXPECT_EQ(fish->GetText(TPDFish::piConditionFactor), "Unable to calculate");
}

TEST_F(PDDiaryTest, FileRoundTripKeepsEveryValueAndLeavesNoValuesOut)
{
    // The load has to rebuild folders, trips and details as their own classes, so the class tree
    // is registered before any record is read.
    RegisterClassTree(&TPDDiary::ClassInfo);
    auto diary = NewDiary();
    TKCItem* folder = Add(diary.get(), TPDDiaryEntryFolder::ClassInfo);
    folder->SetName("Summer 2025");
    TKCItem* fishing = Add(folder, TPDFishingDiaryEntry::ClassInfo);
    fishing->SetText(TPDFishingDiaryEntry::piLocation, "Mercury Bay");
    fishing->SetText(TPDFishingDiaryEntry::piLatitudeNorthing, "-36.8");
    fishing->SetNumber(TPDFishingDiaryEntry::piFishCaught, 3);
    fishing->SetNumber(TPDFishingDiaryEntry::piHoursFished, 4.5);
    // A negative count other than -1 shows that the sign survives storage.
    fishing->SetNumber(TPDFishingDiaryEntry::piFishLost, -2);
    fishing->GetStrings(TPDFishingDiaryEntry::piComments)->Add("Flat calm");
    fishing->GetStrings(TPDFishingDiaryEntry::piComments)->Add("Kahawai boil at dusk");
    TKCItem* fish = Add(fishing, TPDFish::ClassInfo);
    fish->SetName("Snapper");
    fish->SetNumber(TPDFish::piWeight, 2);
    fish->SetNumber(TPDFish::piLength, 50);
    // False is not the default, so a load that skipped this property would be noticed. The nested
    // fish below keeps the default true for contrast.
    fish->SetBool(TPDFish::piKept, false);
    fish->SetText(TPDFish::piBait, "Pilchard");
    Add(fish, TPDFish::ClassInfo)->SetName("Snapper (released)");
    TKCItem* hunting = Add(diary.get(), TPDHuntingDiaryEntry::ClassInfo);
    hunting->SetText(TPDHuntingDiaryEntry::piLocation, "Kaweka Range");
    // Just one of the two hunting dates is set, so the record must hold the tag of one and leave
    // out the other.
    hunting->SetNumber(TPDHuntingDiaryEntry::piEndDate, Today + 2);
    hunting->SetNumber(TPDHuntingDiaryEntry::piQuarryShot, 1);
    TKCItem* quarry = Add(hunting, TPDQuarry::ClassInfo);
    quarry->SetText(TPDQuarry::piSpecies, "Sika");
    quarry->SetNumber(TPDQuarry::piPoints, 8);

    const TRecordBytes bytes = WriteFileRecord(*diary);
    EXPECT_FALSE(RecordHasTag(bytes, "QUA")) << "the condition factor is never stored";
    EXPECT_FALSE(RecordHasTag(bytes, "hsd")) << "a start date of -1 is no value";
    EXPECT_FALSE(RecordHasTag(bytes, "QAG"));
    // Tags that must be present guard the checks above: a search that found nothing at all would
    // fail here.
    EXPECT_TRUE(RecordHasTag(bytes, "hed"));
    EXPECT_TRUE(RecordHasTag(bytes, "TIM"));

    SetClock(nullptr); // a load on another day keeps the stored dates
    auto loaded = NewDiary();
    ReadFileRecord(*loaded, bytes);
    ASSERT_EQ(loaded->GetCount(), 2);
    // The casts check that each item came back as its own class, and the indexes that the children
    // kept their order: the folder first, then the hunting trip.
    auto* f = dynamic_cast<TPDDiaryEntryFolder*>(loaded->GetItem(0));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetName(), "Summer 2025");
    auto* trip = dynamic_cast<TPDFishingDiaryEntry*>(f->GetItem(0));
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->GetNumber(TPDFishingDiaryEntry::piDate), Today);
    EXPECT_EQ(trip->GetText(TPDFishingDiaryEntry::piLocation), "Mercury Bay");
    EXPECT_EQ(trip->GetText(TPDFishingDiaryEntry::piLatitudeNorthing), "-36.8");
    EXPECT_EQ(trip->GetText(TPDFishingDiaryEntry::piLongitudeEasting), "");
    EXPECT_EQ(trip->GetNumber(TPDFishingDiaryEntry::piFishCaught), 3);
    EXPECT_EQ(trip->GetNumber(TPDFishingDiaryEntry::piHoursFished), 4.5);
    EXPECT_EQ(trip->GetNumber(TPDFishingDiaryEntry::piFishLost), -2);
    // The lists are dereferenced so that their lines are compared and not their addresses.
    EXPECT_EQ(*trip->GetStrings(TPDFishingDiaryEntry::piComments),
              *fishing->GetStrings(TPDFishingDiaryEntry::piComments));
    auto* snapper = dynamic_cast<TPDFish*>(trip->GetItem(0));
    ASSERT_NE(snapper, nullptr);
    EXPECT_EQ(snapper->GetName(), "Snapper");
    EXPECT_FALSE(snapper->GetBool(TPDFish::piKept));
    EXPECT_EQ(snapper->GetText(TPDFish::piBait), "Pilchard");
    // The factor is not in the record, so this text is worked out again from the loaded weight of
    // 2 and length of 50.
    EXPECT_EQ(snapper->GetText(TPDFish::piConditionFactor), "57.81");
    ASSERT_EQ(snapper->GetCount(), 1);
    EXPECT_EQ(snapper->GetItem(0)->GetName(), "Snapper (released)");
    EXPECT_TRUE(snapper->GetItem(0)->GetBool(TPDFish::piKept));

    auto* hunt = dynamic_cast<TPDHuntingDiaryEntry*>(loaded->GetItem(1));
    ASSERT_NE(hunt, nullptr);
    // No start date was written, so the -1 is the default that the new item began with. The same
    // holds for the hours here and for the quarry's age and date below.
    EXPECT_EQ(hunt->GetNumber(TPDHuntingDiaryEntry::piStartDate), -1);
    EXPECT_EQ(hunt->GetNumber(TPDHuntingDiaryEntry::piEndDate), Today + 2);
    EXPECT_EQ(hunt->GetNumber(TPDHuntingDiaryEntry::piHoursFromRoadEnd), -1);
    EXPECT_EQ(hunt->GetNumber(TPDHuntingDiaryEntry::piQuarryShot), 1);
    auto* sika = dynamic_cast<TPDQuarry*>(hunt->GetItem(0));
    ASSERT_NE(sika, nullptr);
    EXPECT_EQ(sika->GetText(TPDQuarry::piSpecies), "Sika");
    EXPECT_EQ(sika->GetNumber(TPDQuarry::piPoints), 8);
    EXPECT_EQ(sika->GetNumber(TPDQuarry::piAge), -1);
    EXPECT_EQ(sika->GetNumber(TPDQuarry::piDate), -1);
}

} // namespace
