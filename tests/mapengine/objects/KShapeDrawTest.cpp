#include "mapengine/objects/KShapeDraw.h"

#include "itemframework/text/KCGeometry.h"
#include "platform/graphics/ImageList.h"
#include "tests/mapengine/ShapeTestPrint.h"
#include "tests/support/DrawingFixture.h"
#include "tests/support/ShapeRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A 100 x 100 pixel screen showing map units (0, 100)-(100, 0) at Scale 1: map (x, y) is
// pixel (x, 100 - y).
class ShapeDrawTest : public DrawingTest {
protected:
    ShapeDrawTest() : DrawingTest(100, 100), Buffer(32767)
    {
        Back = clWhite;
        Fill(Back);
        Reset(1.0, {0, 100, 100, 0});
        C().Pen = TPen{clBlack, 1, psSolid, pmCopy};
        C().Brush.Style = bsClear;
        C().Font.Color = clGreen;
    }
    void Reset(double Scale, const TKMapRect& MapRect)
    {
        InitDrawContext(Dc, &C(), TRect(0, 0, 100, 100), MapRect, Scale);
        Dc.PointBuffer = Buffer.data();
        Dc.PointBufferCapacity = uint16_t(Buffer.size());
    }
    int32_t Draw(const TBytes& Rec, const std::string& Label = {})
    {
        return DrawShapeRecord(Rec.data(), Dc, Label);
    }
    bool Inked(int X, int Y) { return At(X, Y) != Back; }
    // Back everywhere, keeping the brush the drawing uses.
    void Blank()
    {
        const TBrush brush = C().Brush;
        Fill(Back);
        C().Brush = brush;
    }

    TKDrawContext Dc;
    std::vector<TPoint> Buffer;
};

const std::vector<TKMapPoint> Square = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};

} // namespace

TEST_F(ShapeDrawTest, PolygonIsFilledAndOutlined)
{
    C().Brush = TBrush{clBlue, bsSolid};
    EXPECT_EQ(Draw(TShapeRecordWriter().Line(1, Square).Bytes()), 1);
    EXPECT_EQ(At(30, 70), clBlue);  // inside
    EXPECT_EQ(At(10, 70), clBlack); // left side
    EXPECT_EQ(At(30, 50), clBlack); // top side, map y 50
    EXPECT_EQ(At(60, 70), Back);
    EXPECT_EQ(Ink(), TRect(10, 50, 51, 91));
    // The same square in each encoding draws the same pixels.
    const QImage first = Bmp.Image().copy();
    for (int e = 1; e <= 2; ++e) {
        Blank();
        Dc.PointEncoding = TKPointEncoding(e);
        Draw(TShapeRecordWriter(e).Line(1, Square).Bytes());
        EXPECT_EQ(Bmp.Image(), first) << e;
    }
}

TEST_F(ShapeDrawTest, HatchesLeaveTheBackgroundBetweenTheirLines)
{
    Fill(clYellow);
    Back = clYellow;
    Dc.TransparentHatches = true;
    C().Brush = TBrush{clBlue, bsCross};
    Draw(TShapeRecordWriter().Line(1, Square).Bytes());
    const TRect inner(12, 52, 49, 89);
    EXPECT_GT(Count(clBlue, inner), 20);
    EXPECT_GT(Count(clYellow, inner), 200);
}

TEST_F(ShapeDrawTest, PolylineStylesPointsAndSymbols)
{
    C().Pen.Style = psDash;
    Draw(TShapeRecordWriter().Line(2, {{0, 90}, {99, 90}}).Bytes());
    int ink = 0;
    for (int x = 0; x < 99; ++x)
        ink += Inked(x, 10);
    EXPECT_GT(ink, 40);
    EXPECT_LT(ink, 90); // dashes leave gaps

    Blank();
    C().Pen.Style = psSolid;
    EXPECT_EQ(Draw(TShapeRecordWriter().Line(3, {{5, 5}, {20, 30}, {200, 200}}).Bytes()), 1);
    EXPECT_EQ(Ink(), TRect(5, 70, 21, 96));
    EXPECT_TRUE(Inked(5, 95));
    EXPECT_TRUE(Inked(20, 70));
    // Off screen only: not drawn.
    EXPECT_EQ(Draw(TShapeRecordWriter().Line(3, {{200, 200}}).Bytes()), 0);

    // Point symbols of 20 map units: half size 10 about the point.
    for (uint8_t type : {0, 1, 2, 3}) {
        Blank();
        Dc.SymbolSize = 20;
        Dc.SymbolType = type;
        C().Brush = TBrush{clBlue, bsSolid};
        EXPECT_EQ(Draw(TShapeRecordWriter().Line(9, {{50, 50}}).Bytes()), 1) << int(type);
        const TRect ink = Ink();
        EXPECT_GE(ink.Left, 40) << int(type);
        EXPECT_LE(ink.Right, 61) << int(type);
        EXPECT_EQ(At(50, 50), type == 0 || type == 1 ? clBlue : At(50, 50)) << int(type);
        EXPECT_TRUE(Inked(50, 45)) << int(type);
    }
    // Tiny symbols are single pixels; none at all below one pixel.
    Blank();
    Dc.SymbolSize = 3;
    Draw(TShapeRecordWriter().Line(9, {{50, 50}}).Bytes());
    EXPECT_EQ(Ink(), TRect(50, 50, 51, 51));
    Dc.SymbolSize = 0;
    EXPECT_EQ(Draw(TShapeRecordWriter().Line(9, {{50, 50}}).Bytes()), 0);
}

TEST_F(ShapeDrawTest, NamedThickLineTakesItsWidthAndName)
{
    const std::vector<TKMapPoint> line = {{5, 50}, {95, 50}};
    EXPECT_EQ(Draw(TShapeRecordWriter().NamedLine(9, "Main Road", line).Bytes()), 1);
    int thick = 0;
    for (int y = 40; y < 60; ++y)
        thick += At(20, y) == clBlack;
    EXPECT_EQ(thick, 9);
    EXPECT_EQ(Count(clGreen, TRect(0, 0, 100, 100)), 0); // 9 pixels: below the label's 10

    // A line narrower than the label's minimum width gets no name.
    Blank();
    Draw(TShapeRecordWriter().NamedLine(5, "Main Road", line).Bytes());
    EXPECT_EQ(Count(clGreen, TRect(0, 0, 100, 100)), 0);
    Dc.NamedLineLabelMinWidth = 1;
    Draw(TShapeRecordWriter().NamedLine(5, "Main Road", line).Bytes());
    EXPECT_GT(Count(clGreen, TRect(0, 0, 100, 100)), 5);
    // Without texts the name is left out.
    Blank();
    Dc.DrawTexts = false;
    Draw(TShapeRecordWriter().NamedLine(5, "Main Road", line).Bytes());
    EXPECT_EQ(Count(clGreen, TRect(0, 0, 100, 100)), 0);
}

TEST_F(ShapeDrawTest, PolygonAroundTheScreenIsItsFourCorners)
{
    C().Brush = TBrush{clBlue, bsSolid};
    const std::vector<TKMapPoint> huge = {
        {-1000000, -1000000}, {1000000, -1000000}, {1000000, 1000000}, {-1000000, 1000000}};
    EXPECT_EQ(Draw(TShapeRecordWriter().Line(1, huge).Bytes()), 1);
    EXPECT_EQ(Count(clBlue, TRect(1, 1, 99, 99)), 98 * 98);
    // What was drawn: the screen's corners, nothing far outside.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(PointIsRectCorner(TRect(0, 0, 100, 100), Buffer[size_t(i)])) << i;
    // A diamond much larger than the screen, its sides crossing outside every corner.
    Blank();
    const std::vector<TKMapPoint> diamond = {
        {50, -900000}, {900000, 50}, {50, 900000}, {-900000, 50}};
    Draw(TShapeRecordWriter().Line(1, diamond).Bytes());
    EXPECT_EQ(Count(clBlue, TRect(1, 1, 99, 99)), 98 * 98);
}

TEST_F(ShapeDrawTest, PolylineLeavingAndReenteringIsTwoLabelledPieces)
{
    const std::vector<TKMapPoint> line = {{10, 20},  {10, 60}, {10, 300},
                                          {90, 300}, {90, 60}, {90, 20}};
    EXPECT_EQ(Draw(TShapeRecordWriter().Line(2, line).Bytes(), "Hut"), 1);
    // Both visits to the screen are drawn and nothing joins them across the top.
    EXPECT_TRUE(Inked(10, 60));
    EXPECT_TRUE(Inked(90, 60));
    EXPECT_FALSE(Inked(50, 0));
    EXPECT_FALSE(Inked(50, 1));
    // Each piece carries the label along its middle segment.
    EXPECT_GT(Count(clGreen, TRect(0, 0, 30, 100)), 5);
    EXPECT_GT(Count(clGreen, TRect(70, 0, 100, 100)), 5);
}

TEST_F(ShapeDrawTest, FullBufferDrawsTheOutlineWithoutAGap)
{
    // 40,000 points on screen, each pixel different from the one before: a band along the top
    // (rows 20 and 21) and back along the bottom (rows 80 and 81), at 100 map units a pixel.
    Reset(0.01, {0, 10000, 10000, 0});
    std::vector<TKMapPoint> pts;
    for (int i = 0; i < 20000; ++i) {
        const int x = 1000 + int(std::lround(i * 8000.0 / 19999));
        pts.push_back({x, i % 2 ? 7900 : 8000});
    }
    for (int i = 0; i < 20000; ++i) {
        const int x = 9000 - int(std::lround(i * 8000.0 / 19999));
        pts.push_back({x, i % 2 ? 1900 : 2000});
    }
    C().Brush = TBrush{clBlue, bsSolid};
    EXPECT_EQ(Draw(TShapeRecordWriter().Line(1, pts).Bytes()), 1);
    EXPECT_EQ(Count(clBlue, TRect(0, 0, 100, 100)), 0); // outline only
    for (int x = 11; x < 90; ++x) {
        EXPECT_TRUE(Inked(x, 20) || Inked(x, 21)) << x;
        EXPECT_TRUE(Inked(x, 80) || Inked(x, 81)) << x;
    }
    for (int y = 21; y < 80; ++y)
        EXPECT_TRUE(Inked(10, y) || Inked(11, y)) << y; // the closing side
}

TEST_F(ShapeDrawTest, AFullBufferGoesOnFromItsLastPoint)
{
    // Room for three points: the line is drawn in pieces that share their end points.
    Dc.PointBufferCapacity = 3;
    const std::vector<TKMapPoint> line = {{10, 50}, {30, 50}, {50, 50}, {70, 50}, {90, 50}};
    EXPECT_EQ(Draw(TShapeRecordWriter().Line(2, line).Bytes()), 1);
    for (int x = 10; x < 90; ++x)
        EXPECT_TRUE(Inked(x, 50)) << x;
    // A polygon split this way loses its fill but keeps its whole outline.
    Blank();
    C().Brush = TBrush{clBlue, bsSolid};
    Draw(TShapeRecordWriter().Line(1, Square).Bytes());
    EXPECT_EQ(Count(clBlue, TRect(0, 0, 100, 100)), 0);
    for (int i = 11; i < 50; ++i) {
        EXPECT_TRUE(Inked(i, 90) && Inked(i, 50)) << i;
        EXPECT_TRUE(Inked(10, 100 - i) && Inked(50, 100 - i)) << i;
    }
}

TEST_F(ShapeDrawTest, EllipsesRingsAndLabelLists)
{
    C().Brush = TBrush{clBlue, bsSolid};
    EXPECT_EQ(Draw(TShapeRecordWriter().Ellipse({20, 80, 80, 20}).Bytes()), 1);
    EXPECT_EQ(At(50, 50), clBlue);
    EXPECT_EQ(At(22, 22), Back); // outside the ellipse, inside its rectangle
    // Each ring of a multipart polygon is a polygon of its own, read as absolute points
    // whatever the record's encoding.
    Blank();
    Dc.PointEncoding = peWordSteps;
    const TBytes rings =
        TShapeRecordWriter().Multipart({Square, {{60, 60}, {90, 60}, {90, 90}, {60, 90}}}).Bytes();
    EXPECT_EQ(Draw(rings), 1);
    EXPECT_EQ(At(30, 70), clBlue);
    EXPECT_EQ(At(75, 25), clBlue);
    EXPECT_EQ(At(55, 45), Back);
    // Labels of a kind-10 part: each point's text, cut at its first NUL, centred on it.
    Blank();
    const TBytes labels =
        TShapeRecordWriter()
            .TextPoints(4, {{{25, 50}, "ab"}, {{75, 50}, "abcd"}, {{500, 50}, "x"}})
            .Bytes();
    EXPECT_EQ(Draw(labels), 1);
    const int ab = 30 * 20 - Count(Back, TRect(10, 40, 40, 60)); // inked pixels
    const int abcd = 35 * 20 - Count(Back, TRect(60, 40, 95, 60));
    EXPECT_GT(ab, 10);
    EXPECT_GT(abcd, ab + 10);
    Dc.DrawTexts = false;
    Blank();
    EXPECT_EQ(Draw(labels), 0);
}

TEST_F(ShapeDrawTest, TinyPartsAreABoxOrNothing)
{
    const TBytes tiny = TShapeRecordWriter().Line(1, {{50, 50}, {51, 50}, {51, 51}}).Bytes();
    EXPECT_EQ(Draw(tiny), 1);
    EXPECT_TRUE(Inked(50, 49) || Inked(50, 50));
    Blank();
    Reset(0.4, {0, 250, 250, 0});
    EXPECT_EQ(Draw(tiny), 0);
    EXPECT_EQ(Ink(), TRect());
}

TEST_F(ShapeDrawTest, TextPositionsAroundTheAnchor)
{
    // The anchor at pixel (50, 50); size 0 with a marker shape draws one pixel there.
    for (uint8_t pos = 0; pos <= 8; ++pos) {
        Blank();
        ASSERT_EQ(Draw(TShapeRecordWriter().Text({50, 50}, "Wg", pos, 0, 0, 1, 0).Bytes()), 1);
        if (pos != 4) {
            EXPECT_EQ(At(50, 50), clBlack) << int(pos);
        }
        TRect text(1000, 1000, -1, -1);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (Inked(x, y) && !(x == 50 && y == 50)) {
                    text.Left = std::min(text.Left, x);
                    text.Top = std::min(text.Top, y);
                    text.Right = std::max(text.Right, x + 1);
                    text.Bottom = std::max(text.Bottom, y + 1);
                }
        const int col = pos % 3, row = pos / 3;
        const bool horizontal[] = {text.Left >= 51, std::abs(text.Left + text.Right - 100) <= 6,
                                   text.Right <= 50};
        const bool vertical[] = {text.Top >= 51, text.Top < 50 && text.Bottom > 50,
                                 text.Bottom <= 50};
        EXPECT_TRUE(horizontal[col]) << int(pos) << " " << text.Left << "-" << text.Right;
        EXPECT_TRUE(vertical[row]) << int(pos) << " " << text.Top << "-" << text.Bottom;
    }
    // Outside the map rectangle nothing is drawn.
    Blank();
    EXPECT_EQ(Draw(TShapeRecordWriter().Text({150, 50}, "Wg").Bytes()), 0);
}

// A label that runs past the screen's edge is cut there: what is left is the label's own
// pixels inside the edge. Without ClipText it runs on.
TEST_F(ShapeDrawTest, ALabelPastTheEdgeIsCutByTheEdge)
{
    const TKMapRect map{0, 100, 70, 0};
    const TBytes rec = TShapeRecordWriter().Text({60, 50}, "Wellington", 0, 0, 0, 1, 0).Bytes();
    Reset(1.0, map);
    Dc.ScreenRect = TRect(0, 0, 70, 100);
    Dc.ClipText = false;
    ASSERT_EQ(Draw(rec), 1);
    std::vector<bool> whole(100 * 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            whole[size_t(y * 100 + x)] = Inked(x, y);
    EXPECT_GT(Ink().Right, 75) << "unclipped, it runs past the edge";

    Blank();
    Dc.ClipText = true;
    ASSERT_EQ(Draw(rec), 1);
    EXPECT_EQ(At(60, 50), clBlack) << "the marker";
    int text = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool want = x < 70 && whole[size_t(y * 100 + x)];
            EXPECT_EQ(Inked(x, y), want) << x << "," << y;
            text += want && x > 60;
        }
    EXPECT_GT(text, 0);
}

TEST_F(ShapeDrawTest, StretchedTextTakesItsHeightFromTheScale)
{
    const TBytes rec = TShapeRecordWriter().StretchedText({50, 60, 50, 40}, "H").Bytes();
    Reset(0.1, {0, 1000, 1000, 0});
    EXPECT_EQ(Draw(rec), 0); // 2 pixels high
    Reset(1.5, {0, 100, 100, 0});
    const int32_t oldHeight = C().Font.Height;
    EXPECT_EQ(Draw(rec), 1);
    EXPECT_EQ(C().Font.Height, oldHeight);
    TRect ink = Ink();
    EXPECT_GE(ink.Bottom - ink.Top, 18); // a capital of a 30-pixel cell
    EXPECT_LE(ink.Bottom - ink.Top, 30);
}

TEST_F(ShapeDrawTest, IconsFullStretchedAndTheFallbackBox)
{
    TImageList icons(16, 16);
    TBitmap red(16, 16);
    red.Canvas().Brush = TBrush{clRed, bsSolid};
    red.Canvas().FillRect(TRect(0, 0, 16, 16));
    ASSERT_EQ(icons.Add(red), 0);
    Dc.Icons = &icons;
    C().Brush.Style = bsClear;
    // A 40 x 40 icon area: the icon at full size, centred, with the label under it.
    TShapeRecordWriter w;
    w.Text({30, 70}, "", 0, 0, 1);
    w.Part(1).Bounds = TKMapRect{30, 70, 70, 30};
    EXPECT_EQ(Draw(w.Bytes(), "Hut"), 1);
    EXPECT_EQ(Count(clRed, TRect(0, 0, 100, 100)), 256);
    EXPECT_EQ(Count(clRed, TRect(42, 42, 58, 58)), 256);
    EXPECT_GT(Count(clGreen, TRect(30, 58, 70, 80)), 3); // the label under it
    // A 10 x 10 area: stretched into it and outlined.
    Blank();
    w.Part(1).Bounds = TKMapRect{30, 70, 40, 60};
    Draw(w.Bytes());
    EXPECT_GT(Count(clRed, TRect(31, 31, 39, 39)), 50);
    EXPECT_EQ(At(30, 35), clBlack);
    // An icon past the end of the list: only the box.
    Blank();
    TShapeRecordWriter unknown;
    unknown.Text({30, 70}, "", 0, 0, 9);
    unknown.Part(1).Bounds = TKMapRect{30, 70, 70, 30};
    EXPECT_EQ(Draw(unknown.Bytes()), 1);
    EXPECT_EQ(Count(clRed, TRect(0, 0, 100, 100)), 0);
    EXPECT_EQ(At(42, 50), clBlack); // the icon's own size, centred
    EXPECT_EQ(At(50, 57), clBlack);
}

TEST_F(ShapeDrawTest, VertexHandles)
{
    Dc.ShowVertices = true;
    Draw(TShapeRecordWriter().Line(2, {{20, 80}, {80, 80}}).Bytes());
    // The first vertex's handle is larger (half size 4) than the others (2).
    EXPECT_TRUE(Inked(16, 16));
    EXPECT_FALSE(Inked(15, 15));
    EXPECT_TRUE(Inked(78, 18));
    EXPECT_FALSE(Inked(77, 17));
    Blank();
    Dc.VerticesOnly = true;
    EXPECT_EQ(Draw(TShapeRecordWriter().Line(2, {{20, 80}, {80, 80}}).Bytes()), 0);
    EXPECT_FALSE(Inked(50, 20)); // handles, no line
    EXPECT_TRUE(Inked(78, 18));
}

TEST(KShapeDrawCorners, RegionsAndTheCornersBetweenThem)
{
    const TRect sr(0, 0, 100, 100);
    const TPoint in[9] = {{},         {-10, -10}, {50, -10},  {110, -10}, {110, 50},
                          {110, 110}, {50, 110},  {-10, 110}, {-10, 50}};
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(ScreenRegionOf(sr, in[r]), r);
    // The border belongs to the regions too.
    EXPECT_EQ(ScreenRegionOf(sr, {0, 0}), 1);
    EXPECT_EQ(ScreenRegionOf(sr, {50, 0}), 2);
    EXPECT_EQ(ScreenRegionOf(sr, {100, 50}), 4);
    EXPECT_EQ(ScreenRegionOf(sr, {0, 50}), 8);

    // Up to three regions apart a polygon passes the corner regions between them the short way
    // round, and ends in the corner of a corner region.
    for (int a = 1; a <= 8; ++a)
        for (int b = 1; b <= 8; ++b) {
            if (a == b || RegionDistance(a, b) > 3)
                continue;
            const int step = ((b - a + 8) % 8) <= 4 ? 1 : 7;
            std::vector<int> want;
            for (int r = (a + step - 1) % 8 + 1; r != b; r = (r + step - 1) % 8 + 1)
                if (IsCornerRegion(r))
                    want.push_back(r / 2 + 1);
            if (IsCornerRegion(b))
                want.push_back(b / 2 + 1);
            int corners[2];
            const int n = CornersBetween(sr, in[a], in[b], corners);
            EXPECT_EQ(std::vector<int>(corners, corners + n), want) << a << " -> " << b;
        }
    // Opposite corners: the side the line passes the top-left corner on decides.
    int corners[2];
    ASSERT_EQ(CornersBetween(sr, {-10, -5}, {110, 110}, corners), 2); // passes below it
    EXPECT_EQ(corners[0], 4);
    EXPECT_EQ(corners[1], 3);
    ASSERT_EQ(CornersBetween(sr, {-5, -10}, {110, 110}, corners), 2); // passes above it
    EXPECT_EQ(corners[0], 2);
    ASSERT_EQ(CornersBetween(sr, {110, -10}, {-10, 110}, corners), 2);
    EXPECT_EQ(corners[1], 4);
    EXPECT_EQ(CornersBetween(sr, {50, -10}, {60, -20}, corners), 0);
}

TEST(KDrawContext, ConversionsAndIconRects)
{
    const TRect sr(10, 20, 110, 120);
    const TKMapRect mr{1000, 2000, 2000, 1000};
    EXPECT_EQ(MapToScreen({1000, 1000}, sr, mr, 0.1), TPoint(10, 120));
    EXPECT_EQ(MapToScreen({1500, 1500}, sr, mr, 0.1), TPoint(60, 70));
    EXPECT_EQ(MapToScreen({1005, 1005}, sr, mr, 0.1), TPoint(10, 120)); // 0.5 rounds to even
    EXPECT_EQ(MapToScreen({1015, 1015}, sr, mr, 0.1), TPoint(12, 118));
    EXPECT_EQ(ScreenToMap({60, 70}, sr, mr, 0.1), (TKMapPoint{1500, 1500}));
    EXPECT_EQ(ScreenToMap({60, 70}, sr, mr, 0), (TKMapPoint{1000, 1000}));
    const TBytes pts = PointBytes({{0, 0}, {2000, 2000}});
    EXPECT_EQ(MapToScreenAt(pts.data(), 2, sr, mr, 0.1), TPoint(110, 20));
    EXPECT_EQ(MapRectToScreenRect(sr, mr, {1100, 1900, 1300, 1800}, 0.1), TRect(20, 30, 40, 40));

    // A rect of 2 x 2 pixels is raised to 3 x 3 at its top left.
    EXPECT_EQ(IconScreenRect(sr, mr, {1100, 1900, 1120, 1880}, 0.1, nullptr, true),
              TRect(20, 30, 23, 33));
    EXPECT_EQ(IconScreenRect(sr, mr, {1100, 1900, 1120, 1880}, 0.1, nullptr, false),
              TRect(20, 30, 22, 32));
    TImageList icons(16, 16);
    EXPECT_EQ(IconScreenRect(sr, mr, {1100, 1900, 1500, 1500}, 0.1, &icons, true),
              TRect(32, 42, 48, 58));

    TKDrawContext dc;
    std::vector<TKMO*> drawn(3, nullptr);
    InitDrawContext(dc, nullptr, sr, mr, 0.1);
    EXPECT_EQ(dc.SymbolSize, 40);
    EXPECT_TRUE(dc.ClipText && dc.DrawAllLayers && dc.DrawTexts);
    AddDrawnObject(dc, reinterpret_cast<TKMO*>(8)); // no list: ignored
    EXPECT_EQ(dc.DrawnCount, 0);
    dc.DrawnObjects = &drawn;
    for (int i = 1; i <= 4; ++i)
        AddDrawnObject(dc, reinterpret_cast<TKMO*>(uintptr_t(8 * i)));
    EXPECT_EQ(dc.DrawnCount, 4);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0], reinterpret_cast<TKMO*>(8));
    EXPECT_EQ(drawn[3], reinterpret_cast<TKMO*>(32));
}
