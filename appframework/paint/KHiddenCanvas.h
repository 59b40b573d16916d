#pragma once

// The off-screen drawing surface that paint panels share: one bitmap that only grows, so that
// a window full of panels settles at the size of the largest and later paints allocate nothing.

#include <cstdint>
#include <memory>

class TBitmap;

class TKHiddenCanvas {
public:
    TKHiddenCanvas();
    ~TKHiddenCanvas();
    TKHiddenCanvas(const TKHiddenCanvas&) = delete;
    TKHiddenCanvas& operator=(const TKHiddenCanvas&) = delete;

    // Exact gives the bitmap exactly Width x Height; otherwise each side is only raised to the
    // size asked for, never lowered.
    void EnsureSize(int32_t Width, int32_t Height, bool Exact);
    // Callers draw on its canvas.
    TBitmap& GetBitmap() { return *FBitmap; }

private:
    std::unique_ptr<TBitmap> FBitmap;
};
