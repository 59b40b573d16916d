#pragma once

// The drawing surface every part of the program paints on, with the drawing rules of the
// desktop it was first laid out for, so that callers write the same pixel arithmetic:
// - filled shapes and rectangles exclude their right and bottom edges;
// - a line does not paint its last pixel (MoveTo(0,0); LineTo(3,0) sets x = 0, 1, 2);
// - pens of width 1 are never antialiased; dotted and dashed styles count pixels;
// - the pen mode is a binary raster operation on the pixels (not, XOR, not-XOR, merge...) and
//   applies to pens and to the fills of Rectangle, Ellipse, Polygon and friends, not to
//   FillRect, FrameRect, text or SetPixel;
// - a solid brush makes the background opaque: the gaps of styled pens and the cell behind
//   text take the brush colour; any other brush leaves them transparent;
// - texts are placed by the top-left corner of their cell; Font.Escapement turns them
//   counter-clockwise about that corner.
// A canvas draws on a QImage (every raster operation, pixel reads and block transfers from it)
// or on any other paint device such as a widget in its paint event or a printer (raster
// operations other than copy fall back to copy there).

#include "platform/core/Types.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class QImage;
class QPaintDevice;
class TBitmap;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// Binary raster operations; "Pen" is the pen or brush colour, the other operand the pixel.
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

// The order is stored in files: 0 solid, 1 clear, then the six hatches.
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

using TFontStyles = uint8_t;
constexpr TFontStyles fsBold = 0x01;
constexpr TFontStyles fsItalic = 0x02;
constexpr TFontStyles fsUnderline = 0x04;
constexpr TFontStyles fsStrikeOut = 0x08;

enum TFontQuality { fqDefault, fqNonAntialiased, fqAntialiased };

// Ternary raster operations of block transfers (pattern = brush, source, destination).
using TCopyMode = uint32_t;
constexpr TCopyMode cmBlackness = 0x00000042;
constexpr TCopyMode cmDstInvert = 0x00550009;
constexpr TCopyMode cmMergeCopy = 0x00C000CA;
constexpr TCopyMode cmMergePaint = 0x00BB0226;
constexpr TCopyMode cmNotSrcCopy = 0x00330008;
constexpr TCopyMode cmNotSrcErase = 0x001100A6;
constexpr TCopyMode cmPatCopy = 0x00F00021;
constexpr TCopyMode cmPatInvert = 0x005A0049;
constexpr TCopyMode cmPatPaint = 0x00FB0A09;
constexpr TCopyMode cmSrcAnd = 0x008800C6;
constexpr TCopyMode cmSrcCopy = 0x00CC0020;
constexpr TCopyMode cmSrcErase = 0x00440328;
constexpr TCopyMode cmSrcInvert = 0x00660046;
constexpr TCopyMode cmSrcPaint = 0x00EE0086;
constexpr TCopyMode cmWhiteness = 0x00FF0062;

// What Pixels answers outside the surface or on a surface that cannot be read.
constexpr TColor CLR_INVALID = 0xFFFFFFFF;

// Flags of DrawText.
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;
constexpr uint32_t DT_BOTTOM = 0x0008;
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_NOCLIP = 0x0100;
constexpr uint32_t DT_CALCRECT = 0x0400;
constexpr uint32_t DT_NOPREFIX = 0x0800;
constexpr uint32_t DT_END_ELLIPSIS = 0x8000;

struct TPen {
    TColor Color = clBlack;
    int32_t Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;

    friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    // A pattern that fills in place of the colour while set (not owned); tiles from the
    // surface's origin.
    const TBitmap* Bitmap = nullptr;

    friend bool operator==(const TBrush&, const TBrush&) = default;
};

struct TFont {
    // "Arial", "Courier" and "MS Sans Serif" are drawn with their metric-compatible
    // substitutes (see PlatformFontFamily).
    std::string Name = "MS Sans Serif";
    // In pixels: negative is the character height (em), positive the cell height.
    int32_t Height = -11;
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    // Tenths of a degree, counter-clockwise.
    int32_t Escapement = 0;
    TFontQuality Quality = fqDefault;
    // Resolution that converts Size and Height; 96 on screen and in images.
    int32_t PixelsPerInch = 96;

    // Points, from Height.
    int32_t Size() const;
    void SetSize(int32_t Points);

    friend bool operator==(const TFont&, const TFont&) = default;
};

// The family a face name is drawn with.
QString PlatformFontFamily(const std::string& Name);

// A set of pixels for clipping and hit tests.
class TRegion {
public:
    TRegion() = default;
    explicit TRegion(const QRegion& Region) : FRegion(Region) {}
    static TRegion FromRect(const TRect& Rect);
    static TRegion FromEllipse(const TRect& Rect);
    // Alternate (even-odd) filling.
    static TRegion FromPolygon(std::span<const TPoint> Points);

    bool IsEmpty() const { return FRegion.isEmpty(); }
    bool Contains(TPoint P) const;
    TRect Bounds() const;
    void Offset(int32_t DX, int32_t DY) { FRegion.translate(DX, DY); }
    TRegion United(const TRegion& Other) const { return TRegion(FRegion.united(Other.FRegion)); }
    TRegion Intersected(const TRegion& Other) const
    {
        return TRegion(FRegion.intersected(Other.FRegion));
    }
    TRegion Subtracted(const TRegion& Other) const
    {
        return TRegion(FRegion.subtracted(Other.FRegion));
    }
    TRegion Xored(const TRegion& Other) const { return TRegion(FRegion.xored(Other.FRegion)); }
    const QRegion& Handle() const { return FRegion; }

private:
    QRegion FRegion;
};

class TCanvas {
public:
    TCanvas() = default;
    // Draws on Image; the image must outlive the canvas or be detached with SetImage(nullptr).
    explicit TCanvas(QImage* Image);
    // Draws on another paint device (a widget in its paint event, a printer).
    explicit TCanvas(QPaintDevice* Device);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    void SetImage(QImage* Image);
    void SetDevice(QPaintDevice* Device);
    QImage* Image() const { return FImage; }
    QPaintDevice* Device() const { return FDevice; }
    bool HasTarget() const { return FDevice != nullptr; }
    // The size of the surface.
    int32_t Width() const;
    int32_t Height() const;

    // Ends the painter that draws on the surface, so that it may be resized, copied or shown.
    // Any drawing call starts it again.
    void Release();

    // The tools, read at every drawing call.
    TPen Pen;
    TBrush Brush;
    TFont Font;
    TPoint PenPos;
    TCopyMode CopyMode = cmSrcCopy;

    void MoveTo(int32_t X, int32_t Y);
    void LineTo(int32_t X, int32_t Y);
    // Open: the last point is not painted.
    void Polyline(std::span<const TPoint> Points);
    // Closed, filled with the brush (alternate filling), outlined with the pen.
    void Polygon(std::span<const TPoint> Points);
    // Outline and fill within (X1, Y1)-(X2, Y2), right and bottom exclusive; without a pen
    // the fill is one pixel smaller on the right and bottom.
    void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W, int32_t H);
    void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
    // The part of the ellipse in (X1, Y1)-(X2, Y2) counter-clockwise from the radial through
    // (X3, Y3) to the radial through (X4, Y4); the same radial twice is the whole ellipse.
    void Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
             int32_t Y4);
    void Pie(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
             int32_t Y4);
    void Chord(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
               int32_t Y4);
    // The brush over Rect without the pen and without the pen mode.
    void FillRect(const TRect& Rect);
    // A one-pixel frame in the brush colour along the inside of Rect.
    void FrameRect(const TRect& Rect);
    // An inverted dotted frame along the inside of Rect; a second call removes it.
    void DrawFocusRect(const TRect& Rect);
    TColor Pixels(int32_t X, int32_t Y) const;
    void SetPixel(int32_t X, int32_t Y, TColor Color);

    // Text in the canvas font with its cell's top-left corner at (X, Y); PenPos moves to the
    // end of the text.
    void TextOut(int32_t X, int32_t Y, const std::string& Text);
    // The same clipped to Rect; a solid brush fills the whole of Rect behind it.
    void TextRect(const TRect& Rect, int32_t X, int32_t Y, const std::string& Text);
    TSize TextExtent(const std::string& Text) const;
    int32_t TextWidth(const std::string& Text) const { return TextExtent(Text).cx; }
    int32_t TextHeight(const std::string& Text) const { return TextExtent(Text).cy; }
    // Lines of Text laid out in Rect by the DT_ flags; answers the height of the text. With
    // DT_CALCRECT nothing is drawn and Rect receives the text's extent.
    int32_t DrawText(const std::string& Text, TRect& Rect, uint32_t Flags);

    // Block transfers. Bitmaps that are Transparent leave their transparent colour out.
    void Draw(int32_t X, int32_t Y, const TBitmap& Bitmap);
    void StretchDraw(const TRect& Dest, const TBitmap& Bitmap);
    // An image with an alpha channel, blended (image-list cells).
    void DrawImage(int32_t X, int32_t Y, const QImage& Image);
    void StretchDrawImage(const TRect& Dest, const QImage& Image, const TRect& Source);
    // Source's pixels in SourceRect onto Dest (stretched when the sizes differ) with CopyMode.
    // Source must draw on an image; it may be this canvas.
    void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect);

    // Clipping; every drawing call keeps to the clip region.
    void SetClipRect(const TRect& Rect);
    void SelectClipRgn(const TRegion* Region);
    void ResetClip() { SelectClipRgn(nullptr); }
    // The bounds of the clip region, or the whole surface.
    TRect ClipRect() const;

    // Between BeginPath and EndPath lines, shapes and texts are collected instead of drawn;
    // PathToRegion turns them into a region (alternate filling) and forgets them.
    void BeginPath();
    void EndPath();
    TRegion PathToRegion();
    // The same region cut to Within, at a cost bound by Within rather than by the path's
    // extent (a text many thousands of pixels tall).
    TRegion PathToRegion(const TRect& Within);

    // The painter with the surface's current clip, for drawing that Qt does better; inactive
    // when the surface cannot be painted. Callers leave its state as they found it.
    QPainter& Painter();

private:
    struct TAppliedPen {
        TPen Pen;
        bool Opaque = false;
        TColor Back = 0;
    };

    QPainter* Begin();
    // Curve: square caps on one-pixel pens.
    void ApplyPen(bool Curve = false);
    void ApplyBrush();
    void ApplyFontToPainter();
    void SetCompositionFor(TPenMode Mode);
    void UseCopyMode();
    bool PenVisible() const;
    bool BrushVisible() const;
    bool SupportsRasterOps();
    // The QFont of Font with its metrics, made again only when a field that shapes the
    // glyphs changes (not Color, not Escapement).
    const QFont& QtFont() const;
    const QFontMetrics& QtMetrics() const;
    // The advance of Text in the canvas font; strings measured before are not shaped again.
    int TextAdvance(const QString& Text) const;
    // Draws Text; answers its advance when Advance is asked for (-1 when it was not needed).
    void PaintText(int32_t X, int32_t Y, const QString& Text, const QRect* Clip,
                   const QRect* OpaqueRect, int* Advance = nullptr);
    void AddTextToPath(int32_t X, int32_t Y, const QString& Text);
    QRectF ShapeRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) const;
    void ArcAngles(const QRectF& Box, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4, int& Start,
                   int& Span) const;
    QPainter* BeginShape(bool WithBrush, bool Curve = false);
    void BlitImage(const QRect& Dest, const QImage& Source, const QRect& SourceRect,
                   TCopyMode Mode);
    // A plain copy written straight into the image; false when the painter must do it.
    bool CopyPixels(const QRect& Dest, const QImage& Source, const QRect& SourceRect);
    const std::vector<QPoint>& ToQPoints(std::span<const TPoint> Points);
    // One-pixel pens on images are drawn here, pixel by pixel, so that every line leaves out
    // its last pixel in the direction it is drawn and dashes run on along a polyline.
    bool RasterLines() const;
    void RasterPolyline(std::span<const TPoint> Points, bool Closed);

    QPaintDevice* FDevice = nullptr;
    QImage* FImage = nullptr;
    std::unique_ptr<QPainter> FPainter;
    bool FPenDirty = true;
    // The painter's pen is the curve form of the applied pen.
    bool FPenCurve = false;
    bool FBrushDirty = true;
    TAppliedPen FAppliedPen;
    TBrush FAppliedBrush;
    uint64_t FAppliedBrushGeneration = 0;
    TPenMode FAppliedBrushMode = pmCopy;
    int FRasterOps = -1; // -1 not known yet
    // The painter has used a raster operation since it began; Qt then works on pixels of its
    // own that direct writes would not reach, so those end the painter first.
    bool FPainterRop = false;
    void SyncForDirectWrites();
    bool FHasClip = false;
    QRegion FClip;

    // What the QFont is made of: the face, size, style and quality, and the device whose
    // resolution a cell height is measured at.
    struct TFontKey {
        std::string Name;
        int32_t Height = 0;
        TFontStyles Style = 0;
        TFontQuality Quality = fqDefault;
        const QPaintDevice* Device = nullptr;
        friend bool operator==(const TFontKey&, const TFontKey&) = default;
    };
    bool FontKeyMatches() const;
    mutable TFontKey FCachedFontKey;
    mutable QFont FCachedFont;
    mutable std::unique_ptr<QFontMetrics> FCachedMetrics;
    mutable bool FCachedFontValid = false;
    // Bumped whenever the QFont is made again; the painter holds the font of this generation.
    mutable uint64_t FFontGeneration = 0;
    uint64_t FPainterFontGeneration = 0;
    // The painter's pen is the text colour set by the last text (cleared when a shape sets
    // its pen).
    bool FTextPenSet = false;
    TColor FTextPenColor = 0;
    mutable std::unordered_map<QString, int> FAdvances;

    bool FInPath = false;
    QPainterPath FPath;
    std::vector<QPoint> FPoints;
};
