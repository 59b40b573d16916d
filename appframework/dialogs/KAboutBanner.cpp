/*
 * Shows pages of text typed out letter by letter in glyphs copied from a bitmap. MakeAboutLetters
 * draws the characters side by side and marks the last column of each in a one-row delimiter
 * bitmap; ScanEdges reads those marks back into glyph edges and has to run before a glyph can be
 * found. SetPages and NextPage split a page's comma text into lines, LayOut wraps them to the
 * width, and DrawPage replays the typing from the start for a given number of steps. Paint draws
 * the current frame and turns the page once enough steps are left over.
 */
#include "appframework/dialogs/KAboutBanner.h"

#include "platform/core/CodePage.h"
#include "platform/core/QtText.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr char32_t FirstGlyph = 32;
constexpr char32_t LastGlyph = 126;
constexpr int32_t AsciiGlyphs = LastGlyph - FirstGlyph + 1;
// The glyphs after '~', and the vowels a font without them shows instead.
constexpr char32_t MacronVowels[] = {0x100, 0x101, 0x112, 0x113, 0x12A,
                                     0x12B, 0x14C, 0x14D, 0x16A, 0x16B};
constexpr char PlainVowels[] = "AaEeIiOoUu";
static_assert(AsciiGlyphs + int32_t(std::size(MacronVowels)) == TKAboutBanner::MaxGlyphs);

// Every character the letters bitmap holds, in the order of its glyphs.
std::vector<char32_t> FontCharacters()
{
    std::vector<char32_t> all;
    for (char32_t c = FirstGlyph; c <= LastGlyph; ++c)
        all.push_back(c);
    all.insert(all.end(), std::begin(MacronVowels), std::end(MacronVowels));
    return all;
}

bool IsBlank(char C)
{
    // Without the cast, bytes of UTF-8 sequences would be negative where char is signed and count
    // as blanks.
    return static_cast<unsigned char>(C) <= ' ';
}

// The elements of a page's comma text. A quoted element is taken as it is ("" for a quote); an
// unquoted one runs to the next comma, the blanks between its words kept.
std::vector<std::string> SplitPageLines(const std::string& Text)
{
    // The text a b , "c, d", gives three lines: a b, then c, d, then an empty one for the comma at
    // the end. Text of blanks alone gives none.
    std::vector<std::string> lines;
    size_t i = 0;
    const size_t n = Text.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(Text[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        std::string line;
        if (Text[i] == '"') {
            for (++i; i < n; ++i) {
                if (Text[i] == '"') {
                    if (i + 1 < n && Text[i + 1] == '"') {
                        line += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                line += Text[i];
            }
        } else {
            while (i < n && Text[i] != ',')
                line += Text[i++];
            while (!line.empty() && IsBlank(line.back()))
                line.pop_back();
        }
        lines.push_back(std::move(line));
        skipBlanks();
        if (i < n && Text[i] == ',') {
            ++i;
            skipBlanks();
            if (i == n)
                lines.emplace_back();
        }
    }
    return lines;
}

std::u32string Decode(const std::string& Text)
{
    std::u32string out;
    for (size_t i = 0; i < Text.size();)
        out += NextCodePoint(Text, i);
    return out;
}

void TrimBlanks(std::u32string& Line)
{
    while (!Line.empty() && Line.back() == U' ')
        Line.pop_back();
    size_t lead = 0;
    while (lead < Line.size() && Line[lead] == U' ')
        ++lead;
    Line.erase(0, lead);
}

} // namespace

void MakeAboutLetters(TBitmap& Letters, TBitmap& Delimiters, const std::string& FontName,
                      int32_t PixelHeight)
{
    QFont font(ToQString(FontName));
    font.setPixelSize(PixelHeight);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetrics metrics(font);
    const std::vector<char32_t> characters = FontCharacters();
    int32_t width = 0;
    // At least one column per character, so that each gets a mark of its own in the delimiter row.
    for (char32_t c : characters)
        width += std::max(1, metrics.horizontalAdvance(QChar(char16_t(c))));
    const int32_t glyphHeight = metrics.height();

    // The extra row at the bottom is left out again by GlyphHeight.
    QImage letters(width, glyphHeight + 1, QImage::Format_RGB32);
    letters.fill(Qt::black);
    QImage marks(width, 1, QImage::Format_RGB32);
    marks.fill(Qt::white);
    {
        // The enclosing block ends the painter before the image it paints on is handed over.
        QPainter p(&letters);
        p.setFont(font);
        // Warm gold at the top of each letter, paler below.
        QLinearGradient gold(0, 0, 0, glyphHeight);
        gold.setColorAt(0, QColor(255, 214, 96));
        gold.setColorAt(1, QColor(255, 246, 214));
        p.setPen(QPen(QBrush(gold), 1));
        int32_t x = 0;
        for (char32_t c : characters) {
            const QChar ch{char16_t(c)};
            const int32_t w = std::max(1, metrics.horizontalAdvance(ch));
            // Clipped to its own cell, since an overhanging letter would show up when its
            // neighbour is copied.
            p.setClipRect(x, 0, w, glyphHeight);
            p.drawText(x, metrics.ascent(), QString(ch));
            x += w;
            marks.setPixel(x - 1, 0, qRgb(0, 0, 0));
        }
    }
    Letters.Assign(letters);
    Delimiters.Assign(marks);
}

TKAboutBanner::TKAboutBanner(TBitmap& Letters, TBitmap& Delimiters, TBitmap& Logo)
    : FLetters(Letters), FDelimiters(Delimiters), FLogo(Logo)
{
}

void TKAboutBanner::ScanEdges()
{
    // Entry 0 stays 0 and entry k + 1 is the first column after glyph k: widths 5 and 7 put marks
    // at columns 4 and 11 and give the edges 0, 5, 12.
    std::fill(std::begin(FEdge), std::end(FEdge), 0);
    FGlyphCount = 0;
    if (FDelimiters.Empty())
        return;
    const QImage& marks = FDelimiters.Image();
    for (int32_t x = 0; x < marks.width() && FGlyphCount < MaxGlyphs; ++x) {
        if ((marks.pixel(x, 0) & 0xFFFFFF) == 0)
            FEdge[1 + FGlyphCount++] = x + 1;
    }
}

int32_t TKAboutBanner::GlyphSlot(char32_t C) const
{
    // Characters past the marks found have no glyph, so a short delimiter bitmap cannot send
    // a copy outside the letters.
    if (C >= FirstGlyph && C <= LastGlyph)
        return int32_t(C - FirstGlyph) < FGlyphCount ? int32_t(C - FirstGlyph) : -1;
    // With all marks present 0x100 has slot 95; with only the 95 plain glyphs it falls back to
    // 'A', slot 33. The second call gets a plain letter, so it goes no deeper.
    for (size_t i = 0; i < std::size(MacronVowels); ++i)
        if (C == MacronVowels[i])
            return AsciiGlyphs + int32_t(i) < FGlyphCount ? AsciiGlyphs + int32_t(i)
                                                         : GlyphSlot(char32_t(PlainVowels[i]));
    return -1;
}

int32_t TKAboutBanner::GlyphHeight() const
{
    return FLetters.Empty() ? 0 : FLetters.Height() - 1;
}

void TKAboutBanner::SetPages(const TStringList& Pages)
{
    FPages = Pages;
    FPageIndex = 0;
    FFrame = 0;
    NextPage();
}

void TKAboutBanner::NextPage()
{
    // FPageIndex counts from 1 and wraps: three pages run 1, 2, 3, 1. With no pages it becomes 1,
    // which the test below rejects, and the current page stays empty.
    FPageIndex = FPageIndex < FPages.Count() ? FPageIndex + 1 : 1;
    FCurrentPage.Clear();
    if (FPageIndex <= FPages.Count())
        for (const std::string& line : SplitPageLines(FPages[FPageIndex - 1]))
            FCurrentPage.Add(line);
}

int32_t TKAboutBanner::TypedWidth(const std::u32string& Line, int32_t Count) const
{
    int32_t width = 0;
    for (int32_t i = 0; i < Count && i < int32_t(Line.size()); ++i)
        width += Advance(Line[size_t(i)]);
    return width;
}

std::vector<std::u32string> TKAboutBanner::LayOut(const TStringList& Lines, int32_t Width) const
{
    // Lines are filled as far as they go: with room 90 and every character 10 wide, "gold letters"
    // overflows at its tenth character and is split at the blank into "gold" and "letters".
    const int32_t room = Width - 2 * SideMargin;
    std::vector<std::u32string> shown;
    for (int32_t l = 0; l < Lines.Count(); ++l) {
        std::u32string line;
        int32_t width = 0;
        // Where line may be broken: the last blank in it.
        size_t blank = std::u32string::npos;
        bool continued = false;
        for (char32_t c : Decode(Lines[l])) {
            if (continued && line.empty() && c == U' ')
                continue;
            const int32_t advance = Advance(c);
            // A blank never causes a break, and an empty line takes any character, so one wider
            // than the room still gets placed.
            if (c != U' ' && !line.empty() && width + advance > room) {
                std::u32string rest;
                if (blank != std::u32string::npos) {
                    rest = line.substr(blank + 1);
                    line.erase(blank);
                }
                TrimBlanks(line);
                shown.push_back(std::move(line));
                TrimBlanks(rest);
                line = std::move(rest);
                // What was carried over lies after the last blank, so it has no break point yet
                // and its width is counted anew.
                width = TypedWidth(line, int32_t(line.size()));
                blank = std::u32string::npos;
                continued = true;
            }
            if (c == U' ')
                blank = line.size();
            line += c;
            width += advance;
        }
        if (continued)
            TrimBlanks(line);
        shown.push_back(std::move(line));
    }
    return shown;
}

int32_t TKAboutBanner::DrawPage(const TStringList& Lines, int32_t Steps, const TRect& Rect,
                                TCanvas& Canvas)
{
    const int32_t w = Rect.Right - Rect.Left;
    const int32_t h = Rect.Bottom - Rect.Top;
    Canvas.Brush.Color = clBlack;
    Canvas.Brush.Style = bsSolid;
    Canvas.FillRect(::Rect(0, 0, w, h));
    if (!FLogo.Empty()) {
        Canvas.Draw(1, 1, FLogo);
        Canvas.Draw(w - FLogo.Width(), h - FLogo.Height(), FLogo);
    }
    const int32_t glyphHeight = GlyphHeight();
    const bool canDraw = glyphHeight > 0 && !FLetters.Empty();
    const std::vector<std::u32string> shown = LayOut(Lines, w);
    const int32_t count = int32_t(shown.size());

    // The line being typed, and how far the lines move up to keep it in sight.
    int32_t typing = 0;
    // Each character costs one step and each line end one more. For "AB" and "C", 3 steps pay for
    // the first line and its end, so the second is the one being typed.
    for (int32_t left = Steps; typing < count && left > int32_t(shown[size_t(typing)].size());
         ++typing)
        left -= int32_t(shown[size_t(typing)].size()) + 1;
    typing = std::min(typing, count - 1);
    const int32_t pitch = glyphHeight + 5;
    // With glyphs 20 high, a pitch of 25 and h = 100, the fifth line gives 4 * 25 + 30 - 100 = 30,
    // which puts it at y = 75 with 5 rows free below.
    const int32_t lift = std::max(0, typing * pitch + glyphHeight + 10 - h);

    int32_t i = 0, p = 1, n = 0, leftOver = 0;
    int32_t y = Rect.Top + 5 - lift;
    int32_t x = 0;
    // Centred by the width typed so far, so the first line spreads from the middle as Steps grows.
    if (count > 0)
        x = Rect.Left + (w - TypedWidth(shown[0], Steps)) / 2;
    for (int32_t step = 0; step < Steps; ++step) {
        if (i >= count) {
            // Steps beyond the text tell how long the finished page has been on show: "AB" and "C"
            // use 5, so 8 steps leave 3.
            ++leftOver;
        } else if (int32_t(shown[size_t(i)].size()) < p) {
            ++i;
            if (i < count)
                x = Rect.Left + (w - TypedWidth(shown[size_t(i)], Steps - n)) / 2;
            y += pitch;
            p = 1;
        } else {
            const char32_t c = shown[size_t(i)][size_t(p - 1)];
            if (HasGlyph(c)) {
                // Lines moved above the top are not copied but still use up their steps.
                if (canDraw && y >= Rect.Top)
                    Canvas.CopyRect(
                        ::Rect(x, y, x + GlyphWidth(c), y + glyphHeight), FLetters.Canvas(),
                        ::Rect(GlyphLeft(c), 0, GlyphLeft(c) + GlyphWidth(c), glyphHeight));
                x += Advance(c);
            }
            ++p;
            ++n;
        }
    }
    return leftOver;
}

void TKAboutBanner::Paint(TCanvas& Canvas, int32_t Width, int32_t Height)
{
    Canvas.Brush.Color = clBlack;
    Canvas.Brush.Style = bsSolid;
    Canvas.Pen.Color = clBlack;
    Canvas.FillRect(::Rect(0, 0, Width, Height));
    // The finished page is still drawn in this call; the next one starts at frame 0 in a later
    // Paint. A single page is typed again.
    if (DrawPage(FCurrentPage, FFrame, ::Rect(0, 0, Width, Height), Canvas) > PauseSteps) {
        FFrame = 0;
        NextPage();
    }
}
