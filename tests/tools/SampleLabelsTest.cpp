/*
 * Checks the placing of names and the cutting of a cell's sea against hand-made numbers.
 * PlaceSampleLabels gives a band index for each name, and SampleLabelBox then turns the same names
 * into pixel boxes, so that the result is tested a second time without relying on the expected
 * bands. The sea test takes land rings out of a square and probes single points.
 */
#include "tools/SampleGeometry.h"
#include "tools/SampleLabels.h"

#include <gtest/gtest.h>

namespace {

TSampleLabel Label(MapUnit X, MapUnit Y, int64_t Rank, int32_t FirstBand = 0)
{
    // 40 x 10 pixels of text right of a 2-pixel marker.
    return {{X, Y}, 40, 10, 2, Rank, FirstBand};
}

bool Overlap(const TSampleLabelBox& A, const TSampleLabelBox& B)
{
    // The comparisons are strict, so two boxes that merely share an edge do not overlap.
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

} // namespace

TEST(SampleLabels, TheBoxIsTheMarkerAndTheTextOnItsRight)
{
    const TSampleLabelBox b = SampleLabelBox(Label(1000, 2000, 0), 0.01);
    // The anchor at (10, -20): marker 8..12, text from 13, 40 wide, centred on -20.
    EXPECT_EQ(b.Left, 8);
    EXPECT_EQ(b.Right, 53);
    EXPECT_EQ(b.Top, -25);
    EXPECT_EQ(b.Bottom, -15);
}

TEST(SampleLabels, EachNameWaitsForTheFirstBandItFitsIn)
{
    const std::vector<double> scales = {0.001, 0.01, 0.1};
    // The smaller rank is placed first. Bands holds, in the order of Labels, the index into scales
    // from which a name shows, or -1 when no scale has room for it.
    struct TCase {
        const char* What;
        std::vector<TSampleLabel> Labels;
        std::vector<int32_t> Bands;
    } cases[] = {
        // 1000 units apart: 1, 10 and 100 pixels at the three scales; the text is 40 wide.
        {"the higher rank keeps the widest band",
         {Label(0, 0, 2), Label(1000, 0, 1)},
         {2, 0}},
        {"side by side they fit once apart", {Label(0, 0, 1), Label(10000, 0, 2)}, {0, 1}},
        {"one above the other they fit sooner",
         {Label(0, 0, 1), Label(0, 2000, 2)},
         {0, 1}},
        {"the same place never fits twice", {Label(0, 0, 1), Label(0, 0, 2)}, {0, -1}},
        {"a name waits for its own first band",
         {Label(0, 0, 1), Label(1000000, 0, 2, 2)},
         {0, 2}},
        {"a placed name blocks a lower one that would fit beside the other",
         {Label(0, 0, 1), Label(3000, 0, 3), Label(6000, 0, 2)},
         {0, 2, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // In the last case the anchors lie at 0, 30 and 60 pixels at scale 0.01. Rank 2 spans 58
        // to 103, clear of rank 1 at -2 to 43, and gets band 1; rank 3 at 28 to 73 hits both and
        // waits for 0.1.
        const std::vector<int32_t> bands = PlaceSampleLabels(c.Labels, scales);
        EXPECT_EQ(bands, c.Bands);
        // No two names of one band overlap at its scale.
        for (size_t b = 0; b < scales.size(); ++b)
            for (size_t i = 0; i < bands.size(); ++i)
                for (size_t j = i + 1; j < bands.size(); ++j)
                    if (bands[i] >= 0 && bands[j] >= 0 && bands[i] <= int32_t(b) &&
                        bands[j] <= int32_t(b)) {
                        EXPECT_FALSE(Overlap(SampleLabelBox(c.Labels[i], scales[b]),
                                             SampleLabelBox(c.Labels[j], scales[b])));
                    }
    }
}

TEST(SampleGeometry, TheSeaOfACellLeavesItsLandOut)
{
    const TKMapRect cell{0, 1000, 1000, 0};
    auto Contains = [](const TMapPolyline& Ring, double X, double Y) {
        TSampleRing r;
        for (const TKMapPoint& p : Ring)
            r.Points.push_back({double(p.x), double(p.y)});
        return RingContains(r, {X, Y});
    };
    // An island, and a peninsula along the west edge.
    const TMapPolyline island{{600, 600}, {800, 600}, {800, 800}, {600, 800}};
    // This ring lies on the cell's west edge from 100 to 400, so the sea's outline must go around
    // it there.
    const TMapPolyline peninsula{{0, 100}, {300, 100}, {300, 400}, {0, 400}};
    const TMapPolyline sea = SeaInRect(cell, {island, peninsula});
    ASSERT_FALSE(sea.empty());
    EXPECT_TRUE(Contains(sea, 500, 500));
    EXPECT_TRUE(Contains(sea, 950, 50));
    EXPECT_FALSE(Contains(sea, 700, 700));
    EXPECT_FALSE(Contains(sea, 100, 250));
    // A cell all land has no sea; one without land is all sea.
    EXPECT_TRUE(SeaInRect(cell, {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}}).empty());
    EXPECT_TRUE(Contains(SeaInRect(cell, {}), 10, 990));
}
