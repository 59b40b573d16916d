#include "platform/core/Types.h"

#include <algorithm>
#include <array>

namespace {

// The classic desktop scheme, indexed by system colour number.
std::array<TColor, 31> gSystemColors = {
    RGB(212, 208, 200), // scroll bar
    RGB(58, 110, 165),  // desktop
    RGB(10, 36, 106),   // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(212, 208, 200), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(212, 208, 200), // active border
    RGB(212, 208, 200), // inactive border
    RGB(128, 128, 128), // application work space
    RGB(10, 36, 106),   // highlight
    RGB(255, 255, 255), // highlight text
    RGB(212, 208, 200), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0),       // button text
    RGB(212, 208, 200), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(64, 64, 64),    // 3D dark shadow
    RGB(212, 208, 200), // 3D light
    RGB(0, 0, 0),       // tooltip text
    RGB(255, 255, 225), // tooltip background
    RGB(181, 181, 181), // (unused)
    RGB(0, 0, 128),     // hot light
    RGB(166, 202, 240), // gradient active caption
    RGB(192, 192, 192), // gradient inactive caption
    RGB(49, 106, 197),  // menu highlight
    RGB(236, 233, 216), // menu bar
};

} // namespace

TColor ColorToRGB(TColor c)
{
    if (IsSystemColor(c)) {
        const uint32_t index = c & 0xFF;
        return index < gSystemColors.size() ? gSystemColors[index] : clBlack;
    }
    return c & 0x00FFFFFF;
}

void SetSystemColor(int Index, TColor Rgb)
{
    if (Index >= 0 && Index < int(gSystemColors.size()))
        gSystemColors[size_t(Index)] = Rgb & 0x00FFFFFF;
}

bool IntersectRect(TRect& Dest, const TRect& A, const TRect& B)
{
    Dest = TRect(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                 std::min(A.Bottom, B.Bottom));
    if (Dest.IsEmpty()) {
        Dest = TRect();
        return false;
    }
    return true;
}

bool UnionRect(TRect& Dest, const TRect& A, const TRect& B)
{
    if (A.IsEmpty())
        Dest = B;
    else if (B.IsEmpty())
        Dest = A;
    else
        Dest = TRect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                     std::max(A.Bottom, B.Bottom));
    if (Dest.IsEmpty()) {
        Dest = TRect();
        return false;
    }
    return true;
}
