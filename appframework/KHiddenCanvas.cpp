#include "appframework/KHiddenCanvas.h"

#include "platform/Bitmap.h"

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
    // One resize to the larger of each side: a bitmap without pixels has no height of its own
    // to keep, so growing one side at a time would lose the first.
    FBitmap->SetSize(std::max(FBitmap->Width(), Width), std::max(FBitmap->Height(), Height));
}
