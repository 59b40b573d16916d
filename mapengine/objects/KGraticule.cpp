/*
 * Draws a coordinate grid over the map: straight lines at round map distances for type 0,
 * projected meridians and parallels for types 1 and 2. The spacing is chosen first, from the map
 * width. For the latitude and longitude grids it is a kind code of 1, 2 or 3, not a length, and
 * that code then sets the line step, the snapping of the bounds and the label format. Those lines
 * are laid out from the snapped north and west bounds towards south and east.
 */
#include "mapengine/objects/KGraticule.h"

#include "itemframework/text/KCGeometry.h"
#include "mapengine/geometry/KMapMath.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

// The result has two meanings: a distance in map units for type 0, and for types 1 and 2 a kind,
// where 1 is whole degrees, 2 is 1/12 degree (5 minutes) and 3 is 1/120 degree (30 seconds).
double GraticuleSpacing(const TKMapRect& MapRect, int32_t GridType, int32_t GridCells,
                        int32_t MaxLines, int32_t MinSpacing)
{
    const double width = double(MapRect.Right) - MapRect.Left;
    const double cells = GridCells == 0 ? 1 : GridCells;
    // A tenth of the cell width in map units, at least 1 so that an empty rectangle still gives a
    // usable value.
    const double e = std::max(1, RoundHalfEven(width / cells / 10));
    if (GridType == 0) {
        // Steps are powers of ten from 100 up. A width of 800000 in 8 cells gives e = 10000, so
        // with a small MinSpacing the step ends at 10000; if MaxLines is 50, the 80 lines that
        // makes raise it to 100000.
        double step = 100;
        while ((step < MinSpacing || step < e) && step < 1e15)
            step *= 10;
        while (MaxLines > 0 && width / step > MaxLines && step < 1e15)
            step *= 10;
        return step;
    }
    if (GridType == 1 || GridType == 2) {
        // Back to map units. Cells wider than 237500 get whole degrees, those up to about 19792
        // get 30 seconds, and those between get 5 minutes.
        const double x = e * 10;
        if (x > 237500)
            return 1;
        return x <= 19791.666666666666666 ? 3 : 2;
    }
    return e;
}

std::string FormatGraticuleLabel(bool Short, double Step, double Value, int32_t GridType)
{
    if (GridType == 0 && Step != 0) {
        const double e = Value / Step;
        if (Short) {
            const double t = std::trunc(e) / 100;
            return std::to_string(RoundHalfEven((t - std::trunc(t)) * 100));
        }
        return std::to_string(RoundHalfEven(e)) + "x" + std::to_string(RoundHalfEven(Step / 10));
    }
    if (GridType != 1 && GridType != 2)
        return {};
    if (!Short) {
        std::string text;
        FormatAngle(2, 0, text, Value);
        return text;
    }
    // A line a hair short of the next minute or second is labelled with that one, as 0 when it
    // comes to 60.
    switch (RoundHalfEven(Step)) {
    case 2: {
        // Adding steps of 1/12 can leave 34.9999999 minutes, which the small addition lifts to 35
        // before truncation.
        const int32_t m = int32_t(std::trunc((Value - std::trunc(Value)) * 60 + 1e-5));
        return std::to_string(m >= 60 ? 0 : m) + "'";
    }
    case 3: {
        // Minutes first, then the fraction of a minute as seconds: 174.508333 degrees is 10470.5
        // minutes, so 30 seconds.
        const double v = Value * 60;
        const int32_t sec = RoundHalfEven((v - std::trunc(v)) * 60);
        return std::to_string(sec >= 60 ? 0 : sec) + "\"";
    }
    default:
        return std::to_string(int64_t(std::trunc(Value)));
    }
}

namespace {

double StepOfKind(int32_t Kind)
{
    return Kind == 2 ? 1.0 / 12 : (Kind == 3 ? 1.0 / 120 : 1.0);
}

// Truncation goes towards zero, which is north for the negative latitudes and west for the
// positive longitudes used here. With kind 2, -41.27 becomes -41.25 and 174.77 becomes 174.75, so
// the first line lies on or just outside the view's edge.
double TruncToStep(double Value, int32_t Kind)
{
    if (Kind == 2)
        return std::trunc(Value * 12) / 12;
    if (Kind == 3)
        return std::trunc(Value * 120) / 120;
    return std::trunc(Value);
}

// A map point in decimetres to the grid's latitude and longitude.
bool ToLatLong(double E, double N, int32_t GridType, double& Lat, double& Long)
{
    if (!NZMGToLatLong(Lat, Long, E / 10, N / 10))
        return false;
    // The NZMG projection yields NZGD49 coordinates, so type 2 shifts the datum afterwards.
    // ToScreen must do the same two steps in reverse order.
    if (GridType == 2) {
        double h;
        return NZGD49ToNZGD2000(Lat, Long, h, Lat, Long, 0);
    }
    return true;
}

// The grid's latitude and longitude to a screen point.
bool ToScreen(double Lat, double Long, int32_t GridType, const TRect& SR, const TKMapRect& MR,
              double Scale, TPoint& P)
{
    if (GridType == 2) {
        double h;
        if (!NZGD2000ToNZGD49(Lat, Long, h, Lat, Long, 0))
            return false;
    }
    double e, n;
    if (!LatLongToNZMG(e, n, Lat, Long))
        return false;
    P = TPoint(RoundHalfEven((e * 10 - MR.Left) * Scale) + SR.Left,
               SR.Bottom - RoundHalfEven(Scale * (n * 10 - MR.Bottom)));
    return true;
}

} // namespace

bool GraticuleLatLongBounds(const TKMapRect& MapRect, int32_t GridType, int32_t StepKind,
                            double& South, double& North, double& West, double& East)
{
    // NZMG is defined for New Zealand only, so a larger view is cut to its region before its
    // corners are converted.
    const TKMapRect r = ClampMapRect(MapRect, NZMGRegionRect);
    const double cx = r.Left + (double(r.Right) - r.Left) / 2;
    // Top left, bottom left, top right, bottom right and bottom centre. Parallels are curved on
    // the map, so the southernmost latitude of the bottom edge can lie between its corners.
    const double pts[5][2] = {{double(r.Left), double(r.Top)},
                              {double(r.Left), double(r.Bottom)},
                              {double(r.Right), double(r.Top)},
                              {double(r.Right), double(r.Bottom)},
                              {cx, double(r.Bottom)}};
    double lat[5], lon[5];
    for (int i = 0; i < 5; ++i)
        if (!ToLatLong(pts[i][0], pts[i][1], GridType, lat[i], lon[i]))
            return false;
    // North and west are snapped because the lines are counted from them; south and east only end
    // the loops and stay unsnapped. The limits keep the grid within 49 to 32 degrees south and 163
    // to 181 degrees east.
    South = std::max(-49.0, std::min({lat[1], lat[3], lat[4]}));
    North = std::min(-32.0, TruncToStep(std::max(lat[0], lat[2]), StepKind));
    East = std::min(181.0, std::max(lon[2], lon[3]));
    West = std::max(163.0, TruncToStep(std::min(lon[0], lon[1]), StepKind));
    return true;
}

namespace {

void DrawGridVerticals(TCanvas& Canvas, const TRect& SR, const TKMapRect& MR, double Scale,
                       double Step, bool ShowText)
{
    // The smallest step GraticuleSpacing gives for type 0 is 100, so a view close enough to get it
    // shows no grid.
    if (Step <= 100)
        return;
    int32_t labelEnd = SR.Left;
    bool drawnOne = false;
    // Starts at a multiple of the step, so lines keep their map position when the view moves. A
    // left edge of 25101234 with step 10000 starts at 25100000, which is skipped, and 25110000 is
    // the first line drawn.
    for (double x = std::trunc(MR.Left / Step) * Step; x < MR.Right; x += Step) {
        if (x <= MR.Left)
            continue;
        const int32_t sx = RoundHalfEven((x - MR.Left) * Scale) + SR.Left;
        Canvas.MoveTo(sx, SR.Top);
        Canvas.LineTo(sx, SR.Bottom);
        // labelEnd is where the previous label stops; a line that falls before it is drawn without
        // a label, so labels do not overlap.
        if (ShowText && sx + 1 > labelEnd) {
            const std::string text = FormatGraticuleLabel(drawnOne, Step, x, 0);
            labelEnd = sx + 2 + Canvas.TextWidth(text);
            if (labelEnd < SR.Right)
                Canvas.TextOut(sx + 2, SR.Top + 2, text);
        }
        drawnOne = true;
    }
}

void DrawGridHorizontals(TCanvas& Canvas, const TRect& SR, const TKMapRect& MR, double Scale,
                         double Step, bool ShowText)
{
    if (Step <= 100)
        return;
    const int32_t t = Canvas.TextHeight("0");
    bool drawnOne = false;
    for (double y = std::trunc(MR.Bottom / Step) * Step; y < MR.Top; y += Step) {
        if (y <= MR.Bottom)
            continue;
        const int32_t sy = SR.Bottom - RoundHalfEven((y - MR.Bottom) * Scale);
        // Leaves the top strip free for the labels of the vertical lines, which start 2 pixels
        // down and are t high.
        if (sy <= SR.Top + t + 3)
            continue;
        Canvas.MoveTo(SR.Left, sy);
        Canvas.LineTo(SR.Right, sy);
        // The label stands above its line, so it needs another text height below that strip. With
        // t = 14 and Top 0, lines start below 17 and labels below 31.
        if (ShowText && sy > SR.Top + 2 * t + 3)
            Canvas.TextOut(SR.Left + 3, sy - t, FormatGraticuleLabel(drawnOne, Step, y, 0));
        drawnOne = true;
    }
}

// Meridians and parallels are polylines of 16 projected points; a line or point that does not
// convert is left out.
constexpr int MaxGridLines = 2000;

void DrawLatLongVerticals(TCanvas& Canvas, const TRect& SR, const TKMapRect& MR, double Scale,
                          int32_t GridType, int32_t Kind, bool ShowText)
{
    double south, north, west, east;
    if (!GraticuleLatLongBounds(MR, GridType, Kind, south, north, west, east))
        return;
    // dLat is negative, since the meridian is walked from north to south in 15 segments.
    const double step = StepOfKind(Kind), dLat = (south - north) / 15;
    int32_t labelEnd = SR.Left;
    bool labelled = false;
    for (int i = 0; i < MaxGridLines; ++i) {
        // Multiplied out from the west bound rather than summed, so rounding errors do not build
        // up from line to line.
        const double lon = west + i * step;
        if (lon > east)
            break;
        double lat = north;
        TPoint p;
        if (!ToScreen(lat, lon, GridType, SR, MR, Scale, p))
            continue;
        Canvas.MoveTo(p.X, p.Y);
        // Small scales get lines without labels. labelled and labelEnd change only when a label is
        // written, so the full form goes to the first label that fits.
        if (Scale > 4e-5 && ShowText && p.X + 1 > labelEnd) {
            const std::string text = FormatGraticuleLabel(labelled, Kind, lon, GridType);
            const int32_t end = p.X + 2 + Canvas.TextWidth(text);
            if (end < SR.Right) {
                Canvas.TextOut(p.X + 2, std::max(SR.Top + 2, p.Y + 2), text);
                // Returns the pen to the start of the meridian, as writing text may move it and
                // the first segment would then start in the wrong place.
                Canvas.MoveTo(p.X, p.Y);
                labelEnd = end;
                labelled = true;
            }
        }
        // The bounds normally end this after about 15 steps, and 64 is only a ceiling. A point
        // that does not convert is passed over, and the next one is joined to the last good point.
        for (int k = 0; k < 64 && lat > south && lat > -49; ++k) {
            lat = std::max(-49.0, lat + dLat);
            if (ToScreen(lat, lon, GridType, SR, MR, Scale, p))
                Canvas.LineTo(p.X, p.Y);
        }
    }
}

void DrawLatLongHorizontals(TCanvas& Canvas, const TRect& SR, const TKMapRect& MR, double Scale,
                            int32_t GridType, int32_t Kind, bool ShowText)
{
    double south, north, west, east;
    if (!GraticuleLatLongBounds(MR, GridType, Kind, south, north, west, east))
        return;
    const double step = StepOfKind(Kind), dLong = (east - west) / 15;
    const int32_t t = Canvas.TextHeight("0");
    bool labelled = false;
    for (int i = 0; i < MaxGridLines; ++i) {
        const double lat = north - i * step;
        if (lat < south)
            break;
        double lon = west;
        TPoint p;
        if (!ToScreen(lat, lon, GridType, SR, MR, Scale, p))
            continue;
        if (Scale > 4e-5 && ShowText && SR.Top + t < p.Y && p.Y < SR.Bottom) {
            // Latitudes are negative here, so the label gets the absolute value. The text comes
            // before MoveTo, so the pen needs no second positioning.
            Canvas.TextOut(std::max(SR.Left + 3, p.X + 3), p.Y + 2,
                           FormatGraticuleLabel(labelled, Kind, std::fabs(lat), GridType));
            labelled = true;
        }
        Canvas.MoveTo(p.X, p.Y);
        for (int k = 0; k < 64 && lon < east && lon < 181; ++k) {
            lon = std::min(181.0, lon + dLong);
            if (ToScreen(lat, lon, GridType, SR, MR, Scale, p))
                Canvas.LineTo(p.X, p.Y);
        }
    }
}

} // namespace

void DrawMapGrid(TCanvas& Canvas, const TRect& ScreenRect, const TKMapRect& MapRect, double Scale,
                 int32_t GridType, TColor Color, bool ShowText, int32_t GridCells, int32_t MaxLines,
                 int32_t MinSpacing)
{
    // Fewer than 2 cells switches the grid off; this returns before the canvas is touched.
    if (GridCells < 2 || GridType < 0 || GridType > 2)
        return;
    // Copies of the caller's pen, brush and font, put back at the end because the grid changes all
    // three.
    const TPen pen = Canvas.Pen;
    const TBrush brush = Canvas.Brush;
    const TFont font = Canvas.Font;
    Canvas.Pen = TPen{Color, 1, psSolid, pmCopy};
    Canvas.Font.Name = "Arial";
    Canvas.Font.SetSize(8);
    Canvas.Font.Color = Color;
    Canvas.Font.Style = 0;
    Canvas.Font.Escapement = 0;
    Canvas.Brush.Style = bsClear;
    const double step = GraticuleSpacing(MapRect, GridType, GridCells, MaxLines, MinSpacing);
    if (GridType == 0) {
        DrawGridVerticals(Canvas, ScreenRect, MapRect, Scale, step, ShowText);
        DrawGridHorizontals(Canvas, ScreenRect, MapRect, Scale, step, ShowText);
    } else {
        // For these grid types the spacing is the kind code, so rounding only turns it back into
        // an integer.
        const int32_t kind = RoundHalfEven(step);
        DrawLatLongVerticals(Canvas, ScreenRect, MapRect, Scale, GridType, kind, ShowText);
        DrawLatLongHorizontals(Canvas, ScreenRect, MapRect, Scale, GridType, kind, ShowText);
    }
    Canvas.Pen = pen;
    Canvas.Brush = brush;
    Canvas.Font = font;
}
