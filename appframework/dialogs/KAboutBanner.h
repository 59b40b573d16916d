#pragma once

// The about box's banner: pages of text typed out letter by letter in a bitmap font, one letter
// per tick, each line centred on the part typed so far, between two copies of the logo.
//
// The font is a letters bitmap holding the glyphs of the characters 32 to 126 side by side
// (glyph height = bitmap height - 1) and a delimiter bitmap one pixel high and as wide, with a
// black pixel at the last column of each glyph.

#include "platform/core/StringList.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <string>

class TBitmap;
class TCanvas;

// Makes this program's letters and delimiter bitmaps: light letters on black, drawn from the
// given font family at the given pixel height.
void MakeAboutLetters(TBitmap& Letters, TBitmap& Delimiters, const std::string& FontName = "Arial",
                      int32_t PixelHeight = 16);

class TKAboutBanner {
public:
    // Once the page is complete, this many ticks more (about two seconds) show it still.
    static constexpr int32_t PauseSteps = 40;

    // The bitmaps must outlive the banner; any may be empty.
    TKAboutBanner(TBitmap& Letters, TBitmap& Delimiters, TBitmap& Logo);

    // Reads the glyph edges from the delimiter bitmap; only the first 95 marks count.
    void ScanEdges();
    // The pages, each one comma text whose elements are its lines. Starts with the first.
    void SetPages(const TStringList& Pages);
    // The next page, after the last the first again.
    void NextPage();
    // One step of typing.
    void Tick() { ++FFrame; }
    // Draws the current frame on the whole of Canvas's Width x Height; starts the next page once
    // the pause after the page is over.
    void Paint(TCanvas& Canvas, int32_t Width, int32_t Height);
    // Draws Lines in Rect as far as Steps ticks type them; answers the steps left over after the
    // last line.
    int32_t DrawPage(const TStringList& Lines, int32_t Steps, const TRect& Rect, TCanvas& Canvas);

    // Whether C has a glyph, its span in the letters bitmap and its advance (width + 1).
    bool HasGlyph(uint8_t C) const;
    int32_t GlyphLeft(uint8_t C) const { return FEdge[C - 1]; }
    int32_t GlyphWidth(uint8_t C) const { return FEdge[C] - FEdge[C - 1]; }
    int32_t Advance(uint8_t C) const { return HasGlyph(C) ? GlyphWidth(C) + 1 : 0; }
    int32_t GlyphHeight() const;
    int32_t GlyphCount() const { return FGlyphCount; }

    int32_t PageIndex() const { return FPageIndex; } // from 1
    int32_t Frame() const { return FFrame; }
    const TStringList& CurrentPage() const { return FCurrentPage; }

private:
    // The advances of the first Count characters of Line.
    int32_t TypedWidth(const std::string& Line, int32_t Count) const;

    TBitmap& FLetters;
    TBitmap& FDelimiters;
    TBitmap& FLogo;
    // FEdge[c - 1] to FEdge[c] is the span of character c; FEdge[31] = 0.
    int32_t FEdge[128] = {};
    int32_t FGlyphCount = 0;
    TStringList FPages;
    TStringList FCurrentPage;
    int32_t FPageIndex = 0;
    int32_t FFrame = 0;
};
