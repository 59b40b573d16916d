#pragma once

// The about box's banner: pages of text typed out letter by letter in a bitmap font, one letter
// per tick, each line centred on the part typed so far, between two copies of the logo. A line
// longer than the banner is wide goes on in the lines below, broken between words.
//
// The font is a letters bitmap holding the glyphs of the characters 32 to 126 side by side
// (glyph height = bitmap height - 1), optionally followed by those of the macronised vowels
// Ā ā Ē ē Ī ī Ō ō Ū ū (New Zealand's names), and a delimiter bitmap one pixel high and as wide,
// with a black pixel at the last column of each glyph. A font without the macronised vowels
// shows their plain vowels. Texts are UTF-8.

#include "platform/core/StringList.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <string>
#include <vector>

class TBitmap;
class TCanvas;

// Makes this program's letters and delimiter bitmaps, the macronised vowels included: light
// letters on black, drawn from the given font family at the given pixel height.
void MakeAboutLetters(TBitmap& Letters, TBitmap& Delimiters, const std::string& FontName = "Arial",
                      int32_t PixelHeight = 16);

class TKAboutBanner {
public:
    // Once the page is complete, this many ticks more (about two seconds) show it still.
    static constexpr int32_t PauseSteps = 40;

    // The bitmaps must outlive the banner; any may be empty.
    TKAboutBanner(TBitmap& Letters, TBitmap& Delimiters, TBitmap& Logo);

    // The glyphs a font can hold: the characters 32 to 126, then the macronised vowels.
    static constexpr int32_t MaxGlyphs = 105;
    // The blank kept at either side of the lines.
    static constexpr int32_t SideMargin = 6;

    // Reads the glyph edges from the delimiter bitmap; only the first 105 marks count.
    void ScanEdges();
    // The pages, each one comma text whose elements are its lines (quoted or not; the blanks
    // between unquoted words are kept). Starts with the first.
    void SetPages(const TStringList& Pages);
    // The next page, after the last the first again.
    void NextPage();
    // One step of typing.
    void Tick() { ++FFrame; }
    // Draws the current frame on the whole of Canvas's Width x Height; starts the next page once
    // the pause after the page is over.
    void Paint(TCanvas& Canvas, int32_t Width, int32_t Height);
    // Draws Lines in Rect as far as Steps ticks type them; answers the steps left over after the
    // last line. Once the lines reach the bottom, they move up to keep the one typed in sight.
    int32_t DrawPage(const TStringList& Lines, int32_t Steps, const TRect& Rect, TCanvas& Canvas);
    // Lines as shown in a banner Width pixels wide: each broken between words (inside a word
    // only when the word alone is too wide) so that it fits between the side margins.
    std::vector<std::u32string> LayOut(const TStringList& Lines, int32_t Width) const;

    // Whether C has a glyph, its span in the letters bitmap and its advance (width + 1).
    bool HasGlyph(char32_t C) const { return GlyphSlot(C) >= 0; }
    int32_t GlyphLeft(char32_t C) const { return FEdge[GlyphSlot(C)]; }
    int32_t GlyphWidth(char32_t C) const { return FEdge[GlyphSlot(C) + 1] - FEdge[GlyphSlot(C)]; }
    int32_t Advance(char32_t C) const { return HasGlyph(C) ? GlyphWidth(C) + 1 : 0; }
    int32_t GlyphHeight() const;
    int32_t GlyphCount() const { return FGlyphCount; }

    int32_t PageIndex() const { return FPageIndex; } // from 1
    int32_t Frame() const { return FFrame; }
    const TStringList& CurrentPage() const { return FCurrentPage; }

private:
    // The advances of the first Count characters of Line.
    int32_t TypedWidth(const std::u32string& Line, int32_t Count) const;
    // The glyph of C in the font, -1 when it has none.
    int32_t GlyphSlot(char32_t C) const;

    TBitmap& FLetters;
    TBitmap& FDelimiters;
    TBitmap& FLogo;
    // FEdge[s] to FEdge[s + 1] is the span of glyph s; FEdge[0] = 0.
    int32_t FEdge[MaxGlyphs + 1] = {};
    int32_t FGlyphCount = 0;
    TStringList FPages;
    TStringList FCurrentPage;
    int32_t FPageIndex = 0;
    int32_t FFrame = 0;
};
