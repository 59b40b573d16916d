#include "appframework/dialogs/KAboutBanner.h"

#include "appframework/documents/CommaText_p.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/QtText.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace {

constexpr uint8_t FirstGlyph = 32;
constexpr uint8_t LastGlyph = 126;
constexpr int32_t MaxGlyphs = LastGlyph - FirstGlyph + 1;

} // namespace

void MakeAboutLetters(TBitmap& Letters, TBitmap& Delimiters, const std::string& FontName,
                      int32_t PixelHeight)
{
    QFont font(ToQString(FontName));
    font.setPixelSize(PixelHeight);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetrics metrics(font);
    int32_t width = 0;
    for (int c = FirstGlyph; c <= LastGlyph; ++c)
        width += std::max(1, metrics.horizontalAdvance(QChar(c)));
    const int32_t glyphHeight = metrics.height();

    QImage letters(width, glyphHeight + 1, QImage::Format_RGB32);
    letters.fill(Qt::black);
    QImage marks(width, 1, QImage::Format_RGB32);
    marks.fill(Qt::white);
    {
        QPainter p(&letters);
        p.setFont(font);
        // Warm gold at the top of each letter, paler below.
        QLinearGradient gold(0, 0, 0, glyphHeight);
        gold.setColorAt(0, QColor(255, 214, 96));
        gold.setColorAt(1, QColor(255, 246, 214));
        p.setPen(QPen(QBrush(gold), 1));
        int32_t x = 0;
        for (int c = FirstGlyph; c <= LastGlyph; ++c) {
            const int32_t w = std::max(1, metrics.horizontalAdvance(QChar(c)));
            p.setClipRect(x, 0, w, glyphHeight);
            p.drawText(x, metrics.ascent(), QString(QChar(c)));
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
    std::fill(std::begin(FEdge), std::end(FEdge), 0);
    FGlyphCount = 0;
    if (FDelimiters.Empty())
        return;
    const QImage& marks = FDelimiters.Image();
    for (int32_t x = 0; x < marks.width() && FGlyphCount < MaxGlyphs; ++x) {
        if ((marks.pixel(x, 0) & 0xFFFFFF) == 0)
            FEdge[FirstGlyph + FGlyphCount++] = x + 1;
    }
}

bool TKAboutBanner::HasGlyph(uint8_t C) const
{
    // Characters past the marks found have no glyph, so a short delimiter bitmap cannot send
    // a copy outside the letters.
    return C >= FirstGlyph && C <= LastGlyph && C < FirstGlyph + FGlyphCount;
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
    FPageIndex = FPageIndex < FPages.Count() ? FPageIndex + 1 : 1;
    FCurrentPage.Clear();
    if (FPageIndex <= FPages.Count())
        for (const std::string& line : SplitCommaText(FPages[FPageIndex - 1]))
            FCurrentPage.Add(line);
}

int32_t TKAboutBanner::TypedWidth(const std::string& Line, int32_t Count) const
{
    int32_t width = 0;
    for (int32_t i = 0; i < Count && i < int32_t(Line.size()); ++i)
        width += Advance(uint8_t(Line[size_t(i)]));
    return width;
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

    int32_t i = 0, p = 1, n = 0, leftOver = 0;
    int32_t y = Rect.Top + 5;
    int32_t x = 0;
    if (Lines.Count() > 0)
        x = Rect.Left + (w - TypedWidth(Lines[0], Steps)) / 2;
    for (int32_t step = 0; step < Steps; ++step) {
        if (i >= Lines.Count()) {
            ++leftOver;
        } else if (int32_t(Lines[i].size()) < p) {
            ++i;
            if (i < Lines.Count())
                x = Rect.Left + (w - TypedWidth(Lines[i], Steps - n)) / 2;
            y += glyphHeight + 5;
            p = 1;
        } else {
            const uint8_t c = uint8_t(Lines[i][size_t(p - 1)]);
            if (HasGlyph(c)) {
                if (canDraw)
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
    if (DrawPage(FCurrentPage, FFrame, ::Rect(0, 0, Width, Height), Canvas) > PauseSteps) {
        FFrame = 0;
        NextPage();
    }
}
