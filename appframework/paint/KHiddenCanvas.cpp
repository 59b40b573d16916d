#include "appframework/paint/KHiddenCanvas.h"

#include "platform/graphics/Bitmap.h"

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
    if (FBitmap->Height() < Height)
        FBitmap->SetHeight(Height);
    if (FBitmap->Width() < Width)
        FBitmap->SetWidth(Width);
}
