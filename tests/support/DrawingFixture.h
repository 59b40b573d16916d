#pragma once

// A bitmap to paint drawing routines into, with a fixed font (Liberation Sans, 12 pixels), and
// helpers that read its pixels back.

#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>
#include <string>

class DrawingTest : public ::testing::Test {
protected:
    explicit DrawingTest(int W = 80, int H = 60) : Bmp(W, H)
    {
        Fill(Back);
        C().Font.Name = "Arial";
        C().Font.Height = -12;
    }
    TCanvas& C() { return Bmp.Canvas(); }
    void Fill(TColor c)
    {
        C().Brush.Color = c;
        C().Brush.Style = bsSolid;
        C().FillRect(TRect(0, 0, Bmp.Width(), Bmp.Height()));
    }
    TColor At(int x, int y) { return C().Pixels(x, y); }
    // The bounds of every pixel that is not Back.
    TRect Ink()
    {
        TRect r(1 << 20, 1 << 20, -1, -1);
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x)
                if (At(x, y) != Back) {
                    r.Left = std::min(r.Left, x);
                    r.Top = std::min(r.Top, y);
                    r.Right = std::max(r.Right, x + 1);
                    r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r.Right < 0 ? TRect() : r;
    }
    int Count(TColor c, const TRect& r)
    {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += At(x, y) == c;
        return n;
    }

    TColor Back = clRed;
    TBitmap Bmp;
};
