/*
 * Exercises the user info root, whose two children, the diary and the icon points, exist as soon
 * as it is built. The tests check that adding and reading use these two children and do not make
 * others. They also check how an icon's label depends on its place in the tree, since the text
 * type is set on the icon points and only icons below them follow it.
 */
#include "product/data/PDUserInfo.h"

#include "product/data/PDDiary.h"
#include "product/data/PDIconPoint.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/product/PDItemRecords.h"

#include <gtest/gtest.h>

namespace {

class UserInfoTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        Info = NewItem<TPDUserInfo>(nullptr, 1, "User Info");
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the items are freed while whatever the base fixture prepared
        // still stands.
        Info.reset();
        MapObjectTest::TearDown();
    }
    std::unique_ptr<TPDUserInfo> Info;
};

} // namespace

TEST_F(UserInfoTest, HoldsExactlyTheDiaryAndTheIconPoints)
{
    const TKCClassInfo& cls = TPDUserInfo::ClassInfo;
    EXPECT_EQ(cls.ClassCode(), 22001);
    EXPECT_EQ(cls.GetClassDisplayName(), "User Info");
    EXPECT_EQ(cls.ClassImageIndex(), TKCPersistentChildren::ClassInfo.ClassImageIndex());
    ASSERT_EQ(cls.ChildClassCount(), 2);
    EXPECT_EQ(cls.GetChildClass(0), &TPDDiary::ClassInfo);
    EXPECT_EQ(cls.GetChildClass(1), &TPDIconPoints::ClassInfo);
    const TKCItemOptions guarded = ioNoDelete | ioNoDrag | ioNoCopy;
    // Compared as a whole and not through a mask, so any further option on the root would fail
    // too.
    EXPECT_EQ(Info->GetOptions(), cls.DefaultOptions() | guarded | ioNoExport);

    ASSERT_EQ(Info->GetCount(), 2);
    EXPECT_EQ(Info->GetItem(0), Info->GetDiary());
    EXPECT_EQ(Info->GetItem(1), Info->GetIconPoints());
    ASSERT_NE(Info->GetDiary(), nullptr);
    ASSERT_NE(Info->GetIconPoints(), nullptr);
    EXPECT_EQ(Info->GetDiary()->GetName(), "Diary");
    EXPECT_EQ(Info->GetIconPoints()->GetName(), "Icon Points");

    // A generic add finds the fixed child instead of making a second one.
    EXPECT_EQ(Info->AddChild(TPDIconPoints::ClassInfo.ClassCode()), Info->GetIconPoints());
    // An icon point belongs below the icon points, so the root refuses its class code and the
    // count stays at 2.
    EXPECT_EQ(Info->AddChild(TPDIconPoint::ClassInfo.ClassCode()), nullptr);
    EXPECT_EQ(Info->GetCount(), 2);
}

TEST_F(UserInfoTest, DataFileFillsTheFixedChildren)
{
    TPDIconPoints* icons = Info->GetIconPoints();
    icons->SetChildTextType(icttNE);
    // Folders and icons share one class. This one gets no geometry, which is why its map data is
    // expected to be null after reading.
    auto* folder =
        dynamic_cast<TPDIconPoint*>(icons->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
    ASSERT_NE(folder, nullptr);
    folder->SetName("New User Defined Icons");
    auto* icon = dynamic_cast<TPDIconPoint*>(folder->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
    ASSERT_NE(icon, nullptr);
    icon->SetName("Whakapapa car park");
    SetIconGeometry(icon, {27000000, 62000000}, 500, 12);
    TKCItem* trip = Info->GetDiary()->AddChild(TPDFishingDiaryEntry::ClassInfo.ClassCode());
    ASSERT_NE(trip, nullptr);
    trip->SetText(TPDFishingDiaryEntry::piLocation, "Lake Rotoaira");

    auto copy = NewItem<TPDUserInfo>(nullptr, 2, "User Info");
    // The copy already has its two children, so the record must fill them; adding them again would
    // give a count of 4.
    ReadFileRecord(*copy, WriteFileRecord(*Info));
    ASSERT_EQ(copy->GetCount(), 2);
    TPDIconPoints* icons2 = copy->GetIconPoints();
    ASSERT_NE(icons2, nullptr);
    EXPECT_EQ(icons2->GetChildTextType(), icttNE);
    ASSERT_EQ(icons2->GetCount(), 1);
    auto* folder2 = dynamic_cast<TPDIconPoint*>(icons2->GetItem(0));
    // The null test comes first, so a failed cast ends the test without a call through null.
    ASSERT_TRUE(folder2 && folder2->GetCount() == 1);
    EXPECT_EQ(folder2->GetMapData(), nullptr);
    auto* icon2 = dynamic_cast<TPDIconPoint*>(folder2->GetItem(0));
    ASSERT_NE(icon2, nullptr);
    std::string label;
    icon2->GetIconLabel(label);
    // Coordinates are held in tenths: 27000000 and 62000000 print as 2700000.0 and 6200000.0. The
    // icon sits two levels below the icon points and still follows their text type.
    EXPECT_EQ(label, "2700000.0,6200000.0");
    ASSERT_EQ(copy->GetDiary()->GetCount(), 1);
    EXPECT_EQ(copy->GetDiary()->GetItem(0)->GetText(TPDFishingDiaryEntry::piLocation),
              "Lake Rotoaira");
}

TEST_F(UserInfoTest, AnIconOutsideTheIconPointsIsLabelledWithItsName)
{
    auto icon = NewItem<TPDIconPoint>(nullptr, 7, "Stray icon");
    SetIconGeometry(icon.get(), {25000000, 60000000}, 100, 1);
    TPDIconPoint* stray = icon.release();
    // InsertChild accepts an item whose class code AddChild refuses on the root. The unique_ptr
    // has let go by now, since the item joins the root's children.
    Info->InsertChild(stray, -1, true);
    // Were this setting to reach the stray icon, its label would be 2500000.0,6000000.0; it is a
    // sibling of the icon points, not below them.
    Info->GetIconPoints()->SetChildTextType(icttNE);
    std::string label;
    stray->GetIconLabel(label);
    EXPECT_EQ(label, "Stray icon");
}
