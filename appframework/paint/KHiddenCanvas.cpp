#include "appframework/paint/KHiddenCanvas.h"

#include "platform/graphics/Bitmap.h"

#include <algorithm>

TKHiddenCanvas::TKHiddenCanvas() : FBitmap(std::make_unique<TBitmap>())
{
    // No painter is held until the first drawing.
    FBitmap->Dormant();
}

TKHiddenCanvas::~TKHiddenCanvas() = default;

void TKHiddenCanvas::EnsureSize(int32_t Width, int32_t Height, bool Exact)
{
    if (Exact) {
        FBitmap->SetSize(Width, Height);
        return;
    }
    // One new picture when both sides grow.
    if (FBitmap->Height() < Height || FBitmap->Width() < Width)
        FBitmap->SetSize(std::max(FBitmap->Width(), Width), std::max(FBitmap->Height(), Height));
}
