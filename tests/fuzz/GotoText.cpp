// fuzz-links: product
// Whatever a user types into the Go To box: in each of the three position systems and both
// angle modes the text is accepted or refused, never crashes, and an accepted text moves a
// test view kept inside the grid region so that its centre lies inside the region, exactly on
// the point when the view fits round it; a point off the region is refused.
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/view/KMOMapper.h"
#include "product/app/PDPositions.h"
#include "tests/fuzz/FuzzApplication.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        __builtin_trap();
}

// 40 km by 30 km near Wellington on a 400 x 300 view.
constexpr TKMapRect StartView{26400000, 60150000, 26800000, 59850000};

TKMOMapper& TestView()
{
    static TKMOMapper* view = [] {
        auto* v = new TKMOMapper;
        v->SetBounds(0, 0, 400, 300);
        v->ViewBounds = NZMGRegionRect;
        return v;
    }();
    return *view;
}

bool Inside(const TKMapRect& Outer, const TKMapRect& Inner)
{
    return Outer.Left <= Inner.Left && Inner.Right <= Outer.Right && Outer.Bottom <= Inner.Bottom &&
           Inner.Top <= Outer.Top;
}

void CheckStep(const std::string& Text, uint8_t GridType, bool AsAngles, const TKMapPoint& Point)
{
    TKMOMapper& view = TestView();
    const int64_t widths[3] = {StartView.Right - StartView.Left, ZoomInViewWidth,
                               ZoomCloseViewWidth};
    for (int32_t zoom = 0; zoom < 3; ++zoom) {
        view.SetViewRect(StartView, false, false);
        Check(CentreOnPosition(&view, Text, GridType, zoom, AsAngles));
        const TKMapRect r = view.GetViewRect();
        const TKMapPoint c = MapRectCenter(r);
        Check(r.Right - r.Left == widths[zoom]);
        Check(Inside(NZMGRegionRect, r));
        Check(PointInMapRect(NZMGRegionRect, c, true));
        const int64_t halfWidth = widths[zoom] / 2 + 1, halfHeight = (r.Top - r.Bottom) / 2 + 1;
        const bool fits = Point.x - halfWidth >= NZMGRegionRect.Left &&
                          Point.x + halfWidth <= NZMGRegionRect.Right &&
                          Point.y - halfHeight >= NZMGRegionRect.Bottom &&
                          Point.y + halfHeight <= NZMGRegionRect.Top;
        if (fits)
            Check(std::llabs(int64_t(c.x) - Point.x) <= 1 && std::llabs(int64_t(c.y) - Point.y) <= 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzApplication();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // No other grid type reads anything.
    for (uint8_t grid : {uint8_t(3), uint8_t(255)}) {
        TKMapPoint p{-7, -7};
        Check(!ParsePosition(text, grid, false, p) && p.x == -7 && p.y == -7);
    }
    for (uint8_t grid : {mptNE, mptNZGD49, mptNZGD2000}) {
        for (bool asAngles : {false, true}) {
            TKMapPoint p{-7, -7};
            if (!ParsePosition(text, grid, asAngles, p)) {
                Check(p.x == -7 && p.y == -7);
                continue;
            }
            // Angles that project land near New Zealand, well inside 32 bits.
            if (grid != mptNE)
                Check(std::llabs(int64_t(p.x) - 26000000) < 20000000 &&
                      std::llabs(int64_t(p.y) - 60000000) < 20000000);
            // Off the map's region Go To refuses the text with a message box (not asked here).
            if (!PointInMapRect(NZMGRegionRect, p, true))
                continue;
            CheckStep(text, grid, asAngles, p);
        }
    }
    return 0;
}
