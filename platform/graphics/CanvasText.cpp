// Fonts and text of the canvas.
#include "platform/graphics/Canvas.h"

#include "platform/core/QtText.h"

#include <QFontMetrics>
#include <QTransform>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// The value goes through ColorToRGB before its channels are read, so a constant that is no plain
// RGB value is not split into bytes as it stands.
QColor ToQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

std::string Lower(const std::string& s)
{
    std::string out = s;
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes of UTF-8 text become where char is signed.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Text widths depend on the resolution of the device drawn on, so the device's metrics are used
// when there is one.
QFontMetrics Metrics(const QFont& font, QPaintDevice* device)
{
    return device ? QFontMetrics(font, device) : QFontMetrics(font);
}

// "&&" gives "&", a single "&" (the accelerator mark) is dropped.
QString WithoutPrefixes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // A mark is skipped and the character after it copied unexamined, which is how "R&&D" becomes
    // "R&D" and "&File" becomes "File". A mark at the very end has nothing to copy and vanishes.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out += text[i];
    }
    return out;
}

} // namespace

// The comparison ignores case, and an empty name counts as a sans serif one. A name outside the
// lists passes through unchanged and is left to Qt's own font matching.
QString PlatformFontFamily(const std::string& Name)
{
    const std::string n = Lower(Name);
    if (n.empty() || n == "arial" || n == "helvetica" || n == "ms sans serif" ||
        n == "microsoft sans serif" || n == "ms shell dlg" || n == "ms shell dlg 2" ||
        n == "tahoma" || n == "verdana" || n == "small fonts" || n == "system")
        return QStringLiteral("Liberation Sans");
    if (n == "courier" || n == "courier new" || n == "fixedsys" || n == "terminal" ||
        n == "lucida console")
        return QStringLiteral("Liberation Mono");
    if (n == "times new roman" || n == "times" || n == "ms serif")
        return QStringLiteral("Liberation Serif");
    return ToQString(Name);
}

// The key must cover every property that QtFont() builds the font from, plus the device its
// metrics belong to. A property used there but not compared here would leave a stale font in use.
bool TCanvas::FontKeyMatches() const
{
    const TFontKey& k = FCachedFontKey;
    return k.Height == Font.Height && k.Style == Font.Style && k.Quality == Font.Quality &&
           k.Device == FDevice && k.Name == Font.Name;
}

// Font, metrics, key and advances are replaced together, so they describe the same font. The
// reference returned is to the cached object, whose content changes at the next rebuild.
const QFont& TCanvas::QtFont() const
{
    // Colour and escapement are applied when drawing: a label measured upright and drawn
    // turned keeps its font.
    if (FCachedFontValid && FontKeyMatches())
        return FCachedFont;
    QFont f(PlatformFontFamily(Font.Name));
    f.setStyleHint(QFont::SansSerif);
    // A height of 0 stands for 11 pixels. A negative height is already the character height, so
    // only its sign is dropped.
    const int asked = Font.Height != 0 ? std::abs(Font.Height) : 11;
    f.setPixelSize(asked);
    f.setBold(Font.Style & fsBold);
    f.setItalic(Font.Style & fsItalic);
    f.setUnderline(Font.Style & fsUnderline);
    f.setStrikeOut(Font.Style & fsStrikeOut);
    // Advances add up as the sum of the characters' widths.
    f.setKerning(false);
    if (Font.Quality == fqNonAntialiased)
        f.setStyleStrategy(QFont::NoAntialias);
    else if (Font.Quality == fqAntialiased)
        f.setStyleStrategy(QFont::PreferAntialias);
    if (Font.Height > 0) {
        // A positive height is the whole cell; the character height is less by the leading.
        const QFontMetrics fm = Metrics(f, FDevice);
        const int cell = fm.ascent() + fm.descent();
        // For a height of 20 whose trial font has a cell of 23 pixels, 20 * 20 / 23 gives 17.4, so
        // 17 pixels are set. The lower bound of 1 is there because Qt accepts only pixel sizes
        // above zero.
        if (cell > 0)
            f.setPixelSize(std::max(1, int(std::lround(double(asked) * asked / cell))));
    }
    FCachedFont = f;
    FCachedMetrics = std::make_unique<QFontMetrics>(Metrics(f, FDevice));
    FCachedFontKey = {Font.Name, Font.Height, Font.Style, Font.Quality, FDevice};
    FCachedFontValid = true;
    // PaintText() compares this number with the one it last handed to the painter, and so knows
    // when to set the font again. The advances go too, having been measured with the old font.
    ++FFontGeneration;
    FAdvances.clear();
    return FCachedFont;
}

const QFontMetrics& TCanvas::QtMetrics() const
{
    // Called for its effect: it makes sure that FCachedMetrics exists and fits the current Font
    // before it is dereferenced.
    QtFont();
    return *FCachedMetrics;
}

int TCanvas::TextAdvance(const QString& Text) const
{
    // The metrics come before the lookup because fetching them may rebuild the font and clear
    // FAdvances; the other way round, a width of the previous font could be returned.
    const QFontMetrics& fm = QtMetrics();
    if (Text.isEmpty())
        return 0;
    // A map draws the same names at every redraw; the cache is bounded, not a leak.
    constexpr size_t MaxAdvances = 4096;
    if (const auto it = FAdvances.find(Text); it != FAdvances.end())
        return it->second;
    if (FAdvances.size() >= MaxAdvances)
        FAdvances.clear();
    const int advance = fm.horizontalAdvance(Text);
    FAdvances.emplace(Text, advance);
    return advance;
}

TSize TCanvas::TextExtent(const std::string& Text) const
{
    const QFontMetrics& fm = QtMetrics();
    return {TextAdvance(ToQString(Text)), fm.ascent() + fm.descent()};
}

// Clip, OpaqueRect and Advance may each be null. Without a painter nothing is written to Advance,
// which TextOut() relies on to see that it must measure the text itself.
void TCanvas::PaintText(int32_t X, int32_t Y, const QString& Text, const QRect* Clip,
                        const QRect* OpaqueRect, int* Advance)
{
    QPainter* p = Begin();
    if (!p)
        return;
    // QtFont() has to run before the next line, since it creates the metrics read there.
    const QFont& font = QtFont();
    const QFontMetrics& fm = *FCachedMetrics;
    const bool opaque = Brush.Style == bsSolid && !Brush.Bitmap;
    // The painter's state is changed only where text needs it, and put back where other
    // drawing relies on it (clip, transform); pen and font are left for the next text.
    UseCopyMode();
    // A dashed pen leaves the painter in opaque background mode with the last brush colour;
    // text must not inherit it: its own opaque fill is the one above. The pen sets it again.
    if (p->backgroundMode() != Qt::TransparentMode) {
        p->setBackgroundMode(Qt::TransparentMode);
        FPenDirty = true;
    }
    // A clip already set on the canvas is narrowed, not replaced, so text cannot escape it.
    if (Clip)
        p->setClipRect(*Clip, FHasClip ? Qt::IntersectClip : Qt::ReplaceClip);
    // Filled after the clip is set but before the transform, so the rectangle stays upright even
    // when the text is turned.
    if (OpaqueRect)
        p->fillRect(*OpaqueRect, ToQColor(Brush.Color));
    const bool turned = Font.Escapement != 0;
    QTransform before;
    QPoint at(X, Y);
    if (turned) {
        before = p->worldTransform();
        QTransform t = before;
        t.translate(X, Y);
        // Escapement counts tenths of a degree anticlockwise, while Qt turns clockwise for
        // positive angles: 900 becomes -90 degrees. The origin has moved to (X, Y), so the text is
        // then drawn at (0, 0).
        t.rotate(-Font.Escapement / 10.0);
        p->setWorldTransform(t);
        at = QPoint(0, 0);
    }
    // The background is filled here only when the caller passed no rectangle of its own. This fill
    // follows the turned text, because the transform is already in place.
    const bool fill = opaque && !OpaqueRect && !Text.isEmpty();
    if (fill || Advance) {
        const int advance = TextAdvance(Text);
        if (Advance)
            *Advance = advance;
        if (fill)
            p->fillRect(QRect(at.x(), at.y(), advance, fm.ascent() + fm.descent()),
                        ToQColor(Brush.Color));
    }
    if (FPainterFontGeneration != FFontGeneration) {
        p->setFont(font);
        FPainterFontGeneration = FFontGeneration;
    }
    if (!FTextPenSet || FTextPenColor != Font.Color) {
        p->setPen(ToQColor(Font.Color));
        FTextPenSet = true;
        FTextPenColor = Font.Color;
        // Shapes set their own pen again.
        FPenDirty = true;
    }
    // Qt places text by its baseline, whereas Y is the top of the cell, hence the added ascent.
    p->drawText(QPoint(at.x(), at.y() + fm.ascent()), Text);
    if (turned)
        p->setWorldTransform(before);
    if (Clip) {
        if (FHasClip)
            p->setClipRegion(FClip);
        else
            p->setClipping(false);
    }
}

// The outline is built at the origin and then mapped, so it turns about (X, Y) just as PaintText()
// turns drawn text.
void TCanvas::AddTextToPath(int32_t X, int32_t Y, const QString& Text)
{
    const QFont& font = QtFont();
    QPainterPath text;
    text.addText(QPointF(0, QtMetrics().ascent()), font, Text);
    QTransform t;
    t.translate(X, Y);
    if (Font.Escapement != 0)
        t.rotate(-Font.Escapement / 10.0);
    FPath.addPath(t.map(text));
}

void TCanvas::TextOut(int32_t X, int32_t Y, const std::string& Text)
{
    const QString text = ToQString(Text);
    int advance = -1;
    if (FInPath)
        AddTextToPath(X, Y, text);
    else if (!Text.empty())
        PaintText(X, Y, text, nullptr, nullptr, &advance);
    // The advance is still -1 when the text went into the path, was empty or found no painter;
    // only then is it measured here.
    PenPos = {X + (advance >= 0 ? advance : TextAdvance(text)), Y};
}

void TCanvas::TextRect(const TRect& Rect, int32_t X, int32_t Y, const std::string& Text)
{
    const QString text = ToQString(Text);
    if (FInPath) {
        AddTextToPath(X, Y, text);
        return;
    }
    const QRect clip(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    if (clip.isEmpty())
        return;
    const bool opaque = Brush.Style == bsSolid && !Brush.Bitmap;
    // Empty text is passed on as well, since the rectangle must still be filled when the brush is
    // solid.
    PaintText(X, Y, text, &clip, opaque ? &clip : nullptr);
}

// Lines are broken first, then shortened, then measured or drawn. The result is the height of all
// lines together; Rect is changed only under DT_CALCRECT, which draws nothing.
int32_t TCanvas::DrawText(const std::string& Text, TRect& Rect, uint32_t Flags)
{
    const QFontMetrics& fm = QtMetrics();
    const int lineHeight = fm.ascent() + fm.descent();
    const int width = Rect.Width();
    QString text = ToQString(Text);
    text.remove(u'\r');
    if (!(Flags & DT_NOPREFIX))
        text = WithoutPrefixes(text);

    QStringList lines;
    if (Flags & DT_SINGLELINE) {
        lines << QString(text).replace(u'\n', u' ');
    } else {
        for (const QString& paragraph : text.split(u'\n')) {
            if (!(Flags & DT_WORDBREAK)) {
                lines << paragraph;
                continue;
            }
            // Breaks only between words; a word wider than the rectangle keeps its own line.
            QString line;
            // With characters 10 wide and a width of 50, "aa bb cc" keeps "aa bb" (exactly 50) and
            // moves "cc" to the next line. Repeated spaces yield empty words, so they survive
            // inside a line but are lost at its start.
            for (const QString& word : paragraph.split(u' ')) {
                const QString candidate = line.isEmpty() ? word : line + u' ' + word;
                if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                    lines << line;
                    line = word;
                } else {
                    line = candidate;
                }
            }
            lines << line;
        }
    }
    // Done before measuring, so DT_CALCRECT reports the width of the shortened lines.
    if (Flags & DT_END_ELLIPSIS)
        for (QString& line : lines)
            if (fm.horizontalAdvance(line) > width)
                line = fm.elidedText(line, Qt::ElideRight, std::max(0, width));

    const int height = int(lines.size()) * lineHeight;
    if (Flags & DT_CALCRECT) {
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, fm.horizontalAdvance(line));
        Rect.Right = Rect.Left + widest;
        Rect.Bottom = Rect.Top + height;
        return height;
    }

    int y = Rect.Top;
    // Vertical alignment applies to single lines only. With a top of 10, a height of 30 and a line
    // height of 14, centring gives y = 18.
    if (Flags & DT_SINGLELINE) {
        if (Flags & DT_VCENTER)
            y = Rect.Top + (Rect.Height() - lineHeight) / 2;
        else if (Flags & DT_BOTTOM)
            y = Rect.Bottom - lineHeight;
    }
    const QRect clip(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    for (const QString& line : lines) {
        int x = Rect.Left;
        if (Flags & DT_CENTER)
            x = Rect.Left + (width - fm.horizontalAdvance(line)) / 2;
        else if (Flags & DT_RIGHT)
            x = Rect.Right - fm.horizontalAdvance(line);
        if (FInPath)
            AddTextToPath(x, y, line);
        else if (!line.isEmpty())
            PaintText(x, y, line, (Flags & DT_NOCLIP) ? nullptr : &clip, nullptr);
        // Empty lines draw nothing but still take up their height.
        y += lineHeight;
    }
    return height;
}
