/*
 * Places names greedily, one scale band after another. SampleLabelBox turns a name into a pixel
 * box at one scale, Clear compares two boxes, and PlaceSampleLabels tries the names still without
 * a band in order of rank. A name once placed is never moved or dropped.
 */
#include "tools/SampleLabels.h"

#include <algorithm>
#include <cmath>
#include <numeric>

TSampleLabelBox SampleLabelBox(const TSampleLabel& L, double Scale)
{
    const int64_t x = std::llround(double(L.Anchor.x) * Scale);
    // Map y grows north and screen y south, hence the sign.
    const int64_t y = std::llround(-double(L.Anchor.y) * Scale);
    const int64_t m = L.MarkerSize;
    const int64_t textLeft = x + m + 1, textTop = y - L.TextHeight / 2;
    return {x - m, std::min(y - m, textTop), textLeft + L.TextWidth,
            std::max(y + m, textTop + L.TextHeight)};
}

namespace {

bool Clear(const TSampleLabelBox& A, const TSampleLabelBox& B)
{
    // Right and Bottom are exclusive: with a gap of 3, a box ending at 100 is clear of one
    // starting at 103.
    return A.Right + SampleLabelGap <= B.Left || B.Right + SampleLabelGap <= A.Left ||
           A.Bottom + SampleLabelGap <= B.Top || B.Bottom + SampleLabelGap <= A.Top;
}

} // namespace

std::vector<int32_t> PlaceSampleLabels(const std::vector<TSampleLabel>& Labels,
                                       const std::vector<double>& BandScales)
{
    std::vector<size_t> order(Labels.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t A, size_t B) { return Labels[A].Rank < Labels[B].Rank; });
    std::vector<int32_t> band(Labels.size(), -1);
    std::vector<size_t> placed;
    std::vector<TSampleLabelBox> boxes;
    for (size_t b = 0; b < BandScales.size(); ++b) {
        const double s = BandScales[b];
        boxes.clear();
        // Pixel boxes depend on the scale, so names placed in earlier bands are measured again,
        // and they take their room before any new name is tried.
        for (size_t i : placed)
            boxes.push_back(SampleLabelBox(Labels[i], s));
        for (size_t i : order) {
            if (band[i] >= 0 || Labels[i].FirstBand > int32_t(b))
                continue;
            const TSampleLabelBox box = SampleLabelBox(Labels[i], s);
            if (!std::all_of(boxes.begin(), boxes.end(),
                             [&](const TSampleLabelBox& o) { return Clear(box, o); }))
                continue;
            band[i] = int32_t(b);
            placed.push_back(i);
            boxes.push_back(box);
        }
    }
    return band;
}
