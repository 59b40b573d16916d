/*
 * View settings held as raw byte blobs are built, changed and read back here. The checks show a
 * tag in the first two bytes, a line colour at bytes 4 to 7, and 24-byte entries from byte 8, each
 * starting with a length-prefixed name and also holding a colour, a display order and a visible
 * flag. Tests build blobs with MakeViewBlob, often through WithOrders, pass pointer and size to a
 * routine that works in place, and inspect the bytes through the accessors. Storage index and
 * display order are separate things, and most checks turn on that difference.
 */
#include "itemframework/records/ViewBlob.h"

#include "tests/support/ViewBlobWriter.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Entries are named P0, P1 and so on in storage order. An empty Visible means all are shown;
// otherwise it needs at least one flag per order, as the index is not checked.
std::vector<uint8_t> WithOrders(const std::vector<int>& Orders,
                                const std::vector<bool>& Visible = {})
{
    std::vector<TViewEntryValues> entries;
    for (size_t i = 0; i < Orders.size(); ++i)
        entries.push_back({"P" + std::to_string(i), Orders[i], Visible.empty() || Visible[i]});
    return MakeViewBlob(entries);
}

// The tag is stored low byte first, so 28 becomes 1C 00, and the rest is filler. Size must be at
// least 2, since both tag bytes are written unchecked.
std::vector<uint8_t> Tagged(uint16_t Tag, size_t Size)
{
    std::vector<uint8_t> b(Size, 0x5A);
    b[0] = uint8_t(Tag);
    b[1] = uint8_t(Tag >> 8);
    return b;
}

} // namespace

TEST(ViewBlob, AssignTaggedBlob)
{
    std::vector<uint8_t> held;
    const std::vector<uint8_t> shape = Tagged(28, 10);
    // The result tells whether the held bytes changed, not whether the input was acceptable.
    EXPECT_TRUE(AssignTaggedBlob(28, held, shape.size(), shape.data()));
    EXPECT_EQ(held, shape);

    // The held bytes themselves: no change.
    EXPECT_FALSE(AssignTaggedBlob(28, held, held.size(), held.data()));

    // Another tag keeps what is held.
    const std::vector<uint8_t> tide = Tagged(41, 10);
    // Same length, different tag: the input is refused without clearing the held value.
    EXPECT_FALSE(AssignTaggedBlob(28, held, tide.size(), tide.data()));
    EXPECT_EQ(held, shape);

    // A new value of the right tag replaces the held one.
    std::vector<uint8_t> other = Tagged(28, 6);
    other[5] = 1;
    EXPECT_TRUE(AssignTaggedBlob(28, held, other.size(), other.data()));
    EXPECT_EQ(held, other);

    // Four bytes or none clear it.
    EXPECT_TRUE(AssignTaggedBlob(28, held, 4, shape.data()));
    EXPECT_TRUE(held.empty());
    // Already empty, so clearing again reports no change.
    EXPECT_FALSE(AssignTaggedBlob(28, held, 0, nullptr));
    // Filled again so that the null pointer with size 0 is also tried against a held value, where
    // clearing does count as a change.
    EXPECT_TRUE(AssignTaggedBlob(28, held, shape.size(), shape.data()));
    EXPECT_TRUE(AssignTaggedBlob(28, held, 0, nullptr));
    EXPECT_TRUE(held.empty());
    // Nothing held and a value of another tag: nothing happens.
    EXPECT_FALSE(AssignTaggedBlob(28, held, tide.size(), tide.data()));
}

TEST(ViewBlob, NormalizeViewOrder)
{
    struct Case {
        std::vector<int> In;
        std::vector<int> Out;
    };
    // Entries are renumbered from 1 by their old order, with ties settled by storage position. In
    // {0, 2, 2, 9} the 0 becomes 1, the two 2s become 2 and 3, and the 9 becomes 4. An order list
    // that is already 1 to n stays as it is.
    const Case cases[] = {
        {{0, 2, 2, 9}, {1, 2, 3, 4}},
        {{3, 1, 2}, {3, 1, 2}},
        {{1, 1, 1}, {1, 2, 3}},
        {{0, 0}, {1, 2}},
        {{5}, {1}},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> blob = WithOrders(k.In);
        NormalizeViewOrder(blob.data(), blob.size());
        EXPECT_EQ(ViewOrders(blob), k.Out);
    }
    // A blob with no whole entry, or none at all, is left alone.
    std::vector<uint8_t> head = MakeViewBlob({});
    NormalizeViewOrder(head.data(), head.size());
    // The size claims 100 bytes, so the null pointer has to be caught by itself.
    NormalizeViewOrder(nullptr, 100);
}

TEST(ViewBlob, OrdersBeyondAByteStayInRange)
{
    std::vector<int> orders(300, 0);
    std::vector<uint8_t> blob = WithOrders(orders);
    NormalizeViewOrder(blob.data(), blob.size());
    std::vector<int> out = ViewOrders(blob);
    // An order occupies one byte, so numbering stops at 255. Of 300 entries the first 254 get
    // their own number and the remaining 46 share 255, instead of wrapping round to 0.
    for (int o = 1; o <= 255; ++o)
        EXPECT_EQ(std::count(out.begin(), out.end(), o), o < 255 ? 1 : 46) << o;
}

TEST(ViewBlob, EntryByOrder)
{
    std::vector<uint8_t> blob = WithOrders({3, 1, 2});
    // The answer is a storage position counted from 1: order 2 sits in the third entry, so the
    // result is 3.
    EXPECT_EQ(ViewEntryByOrder(blob.data(), blob.size(), 2), 3u);
    EXPECT_EQ(ViewEntryByOrder(blob.data(), blob.size(), 1), 2u);
    // Order 0 is treated as order 1.
    EXPECT_EQ(ViewEntryByOrder(blob.data(), blob.size(), 0), 2u);
    EXPECT_EQ(ViewEntryByOrder(blob.data(), blob.size(), 3), 1u);
    // No entry has order 4, and the fallback is 1. A caller cannot tell this from a real hit on
    // the first entry, as in the line before.
    EXPECT_EQ(ViewEntryByOrder(blob.data(), blob.size(), 4), 1u);
    // An order missing before the wanted one gives 1.
    std::vector<uint8_t> gap = WithOrders({3, 3, 2});
    // Order 2 does exist, in the third entry, but order 1 does not, and the search counts up from
    // 1 without skipping a gap.
    EXPECT_EQ(ViewEntryByOrder(gap.data(), gap.size(), 2), 1u);
    EXPECT_EQ(ViewEntryByOrder(nullptr, 0, 1), 1u);
}

TEST(ViewBlob, EntryByVisibleOrderAndCounts)
{
    std::vector<uint8_t> blob = WithOrders({1, 2, 3}, {false, true, true});
    // Hidden entries are not counted: the first one is hidden, so the first visible entry is the
    // second in storage.
    EXPECT_EQ(ViewEntryByVisibleOrder(blob.data(), blob.size(), 1), 2u);
    EXPECT_EQ(ViewEntryByVisibleOrder(blob.data(), blob.size(), 2), 3u);
    // Unlike in the lookup by plain order, 0 is not taken as 1 here; like 3, which exceeds the two
    // visible entries, it falls back to 1, even though that entry is hidden.
    EXPECT_EQ(ViewEntryByVisibleOrder(blob.data(), blob.size(), 0), 1u);
    EXPECT_EQ(ViewEntryByVisibleOrder(blob.data(), blob.size(), 3), 1u);
    std::vector<uint8_t> shuffled = WithOrders({2, 3, 1}, {true, false, true});
    // Display order is third, first, second entry. The second is hidden, so visible places 1 and 2
    // belong to entries 3 and 1.
    EXPECT_EQ(ViewEntryByVisibleOrder(shuffled.data(), shuffled.size(), 1), 3u);
    EXPECT_EQ(ViewEntryByVisibleOrder(shuffled.data(), shuffled.size(), 2), 1u);

    EXPECT_EQ(VisibleViewEntryCount(blob.data(), blob.size()), 2u);
    // ViewEntry counts from 0, whereas the lookups above return positions from 1. Entry 0 is
    // hidden, which is why the visible-only count of red below is 1 and the full count 2.
    SetViewEntryColor(ViewEntry(blob.data(), 0), clRed);
    SetViewEntryColor(ViewEntry(blob.data(), 2), clRed);
    EXPECT_EQ(CountViewEntriesWithColor(blob.data(), blob.size(), clRed, false), 2);
    EXPECT_EQ(CountViewEntriesWithColor(blob.data(), blob.size(), clRed, true), 1);
    EXPECT_EQ(CountViewEntriesWithColor(blob.data(), blob.size(), clBtnFace, false), 1);
}

TEST(ViewBlob, LayoutAccessors)
{
    std::vector<uint8_t> blob = MakeViewBlob({{"U"}, {"D"}}, 0x11223344);
    EXPECT_EQ(ViewEntryCount(blob.size()), 2u);
    // The first entry ends at byte 8 + 24 = 32, so 31 bytes hold no whole one.
    EXPECT_EQ(ViewEntryCount(31), 0u);
    // Shorter than the head: an unsigned subtraction of the head size would wrap to a huge count
    // if the size were not checked first.
    EXPECT_EQ(ViewEntryCount(3), 0u);
    EXPECT_EQ(GetViewLineColor(blob.data()), 0x11223344u);
    SetViewLineColor(blob.data(), clBtnShadow);
    // The colour is stored low byte first, so the low byte 10 of clBtnShadow is at offset 4 and
    // its high byte 80 at offset 7.
    EXPECT_EQ(blob[4], 0x10);
    EXPECT_EQ(blob[7], 0x80);
    EXPECT_EQ(ViewEntry(blob.data(), 1), blob.data() + 32);
    EXPECT_EQ(ViewEntry(blob.data(), 1)[1], 'D');
    EXPECT_EQ(GetViewEntryColor(ViewEntry(blob.data(), 0)), clBtnFace);
    // Only addresses are compared, so the array needs no contents. The second entry begins at 4 +
    // 56 = 60; the names below follow the same scheme with 4 + 62 = 66.
    uint8_t ranges[4 + 56 * 2];
    EXPECT_EQ(RangeEntry(ranges, 1), ranges + 60);
    uint8_t names[4 + 62 * 2];
    EXPECT_EQ(AltNameEntry(names, 1), names + 66);
}

TEST(ViewBlob, MergeViewSettings)
{
    // The stored view knows D (hidden, red) and an old property Z; the class now has U, D, N.
    std::vector<uint8_t> stored = MakeViewBlob({{"Z", 1}, {"D", 2, false, clRed}}, clBlue);
    std::vector<uint8_t> fresh = MakeViewBlob({{"U"}, {"D"}, {"N"}});
    // The stored view is the source and the fresh one is changed in place. Entries are paired by
    // name, so only D takes over its settings; Z has no partner and is dropped, while U and N keep
    // what they had.
    EXPECT_TRUE(
        MergeViewSettings(24, 4, 25, stored.data(), stored.size(), fresh.data(), fresh.size()));
    const uint8_t* d = ViewEntry(fresh.data(), 1);
    EXPECT_EQ(GetViewEntryColor(d), clRed);
    EXPECT_EQ(d[ViewEntryOrderOffset], 2);
    EXPECT_EQ(d[ViewEntryVisibleOffset], 0);
    EXPECT_EQ(GetViewEntryColor(ViewEntry(fresh.data(), 0)), clBtnFace);
    EXPECT_EQ(ViewEntry(fresh.data(), 2)[ViewEntryOrderOffset], 3);
    // The line colour is the view's business, not the merge's.
    EXPECT_EQ(GetViewLineColor(fresh.data()), clBtnShadow);

    // Names are compared exactly: "d" is not "D".
    std::vector<uint8_t> lower = MakeViewBlob({{"d", 1, false}});
    std::vector<uint8_t> target = MakeViewBlob({{"D"}});
    EXPECT_FALSE(
        MergeViewSettings(24, 4, 25, lower.data(), lower.size(), target.data(), target.size()));
}

TEST(ViewBlob, MergeRefusesMalformedBlobs)
{
    std::vector<uint8_t> fresh = MakeViewBlob({{"U"}, {"D"}});
    // Kept so that one comparison at the end proves the refused merges into this blob wrote
    // nothing, not even a part.
    const std::vector<uint8_t> before = fresh;
    std::vector<uint8_t> ragged = MakeViewBlob({{"U", 1, false}});
    ragged.push_back(0); // the payload is no longer a whole number of entries
    std::vector<uint8_t> good = MakeViewBlob({{"U", 1, false}});
    // The stored side is valid in this case, which shows that the target's tag is checked too.
    std::vector<uint8_t> wrongTag = MakeViewBlob({{"U"}}, clBtnShadow, 28);
    std::vector<uint8_t> headOnly = MakeViewBlob({});

    EXPECT_FALSE(
        MergeViewSettings(24, 4, 25, ragged.data(), ragged.size(), fresh.data(), fresh.size()));
    EXPECT_FALSE(
        MergeViewSettings(24, 4, 25, headOnly.data(), headOnly.size(), fresh.data(), fresh.size()));
    EXPECT_FALSE(
        MergeViewSettings(24, 4, 25, good.data(), good.size(), wrongTag.data(), wrongTag.size()));
    EXPECT_FALSE(MergeViewSettings(24, 4, 25, nullptr, 100, fresh.data(), fresh.size()));
    EXPECT_EQ(fresh, before);

    // A damaged length byte compares no more than the name field holds.
    std::vector<uint8_t> damaged = MakeViewBlob({{"AAAAAAAAAAAAAAA"}});
    // The blob is only 32 bytes long, so comparing 200 name bytes from offset 9 would read far
    // past its end.
    damaged[8] = 200;
    std::vector<uint8_t> alsoDamaged = damaged;
    // Gives the stored entry a difference to carry over, so a result of true shows that the two
    // damaged names were still matched.
    alsoDamaged[8 + 21] = 0;
    EXPECT_TRUE(MergeViewSettings(24, 4, 25, alsoDamaged.data(), alsoDamaged.size(), damaged.data(),
                                  damaged.size()));
}

TEST(ViewBlob, ColourSchemeGradientRunsInDisplayOrder)
{
    // Five entries shown in the order 3, 1, 5, 2, 4 (by storage index).
    std::vector<uint8_t> b = WithOrders({2, 4, 1, 5, 3});
    ASSERT_TRUE(ApplyViewColorScheme(b.data(), b.size(), true, false, false, false, RGB(0, 0, 0),
                                     RGB(200, 100, 40), 0, 0));
    // Fractions 0, 0.25, 0.5, 0.75, 1 down the display order.
    const size_t byOrder[] = {2, 0, 4, 1, 3};
    // With five entries the step is 1/4. The second in display order gets RGB(50, 25, 10); all
    // products are whole numbers, so the cut to a byte loses nothing.
    const double fractions[] = {0, 0.25, 0.5, 0.75, 1};
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const auto f = fractions[k];
        EXPECT_EQ(GetViewEntryColor(ViewEntry(b.data(), byOrder[k])),
                  RGB(uint8_t(200 * f), uint8_t(100 * f), uint8_t(40 * f)));
    }
}

TEST(ViewBlob, ColourSchemeTargetVisibleAndLineColour)
{
    std::vector<TViewEntryValues> entries = {
        {"A", 1, true, clSilver}, {"B", 2, false, clSilver}, {"C", 3, true, clBtnFace},
        {"D", 4, true, clSilver}};
    std::vector<uint8_t> b = MakeViewBlob(entries);
    // One colour, target only: the button-face entry keeps its colour, hidden ones change.
    ApplyViewColorScheme(b.data(), b.size(), false, false, true, false, clRed, 0, 0, clSilver);
    EXPECT_EQ(GetViewEntryColor(ViewEntry(b.data(), 0)), clRed);
    EXPECT_EQ(GetViewEntryColor(ViewEntry(b.data(), 1)), clRed);
    EXPECT_EQ(GetViewEntryColor(ViewEntry(b.data(), 2)), clBtnFace);
    // The line colour passed in was 0, but this combination of flags leaves the existing one
    // alone.
    EXPECT_EQ(GetViewLineColor(b.data()), clBtnShadow);

    // Gradient over the visible entries of the target colour: A and D; B is passed over.
    b = MakeViewBlob(entries);
    // The blob was rebuilt because the first call had already painted the silver entries red,
    // leaving none to match. Two entries qualify now, so they get the two ends of the gradient.
    ApplyViewColorScheme(b.data(), b.size(), true, true, true, true, RGB(0, 0, 0),
                         RGB(100, 100, 100), clLime, clSilver);
    EXPECT_EQ(GetViewEntryColor(ViewEntry(b.data(), 0)), RGB(0, 0, 0));
    EXPECT_EQ(GetViewEntryColor(ViewEntry(b.data(), 1)), clSilver);
    EXPECT_EQ(GetViewEntryColor(ViewEntry(b.data(), 3)), RGB(100, 100, 100));
    EXPECT_EQ(GetViewLineColor(b.data()), clLime);

    // One qualifying entry in gradient mode takes colour 1.
    b = MakeViewBlob(entries);
    // Only C has the target colour. A step computed from count minus one would divide by zero
    // here, so a lone entry must be handled as the start of the gradient.
    ApplyViewColorScheme(b.data(), b.size(), true, false, true, false, clRed, clBlue, 0, clBtnFace);
    EXPECT_EQ(GetViewEntryColor(ViewEntry(b.data(), 2)), clRed);
}

TEST(ViewBlob, ColourSchemeGradientReachesEveryEntryWhateverTheOrders)
{
    // Broken orders (0, too large, duplicate) used to leave the first entries uncoloured.
    std::vector<uint8_t> b = WithOrders({0, 9, 2, 2});
    ApplyViewColorScheme(b.data(), b.size(), true, false, false, false, RGB(0, 0, 0),
                         RGB(90, 90, 90), 0, 0);
    std::vector<TColor> colours;
    for (size_t i = 0; i < 4; ++i)
        colours.push_back(GetViewEntryColor(ViewEntry(b.data(), i)));
    // Sorted because the test asks only that the four steps 0, 30, 60 and 90 each occur once, not
    // which entry receives which.
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (std::vector<TColor>{RGB(0, 0, 0), RGB(30, 30, 30), RGB(60, 60, 60),
                                            RGB(90, 90, 90)}));
    EXPECT_FALSE(ApplyViewColorScheme(nullptr, 0, true, false, false, false, 0, 0, 0, 0));
}
