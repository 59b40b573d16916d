/*
 * Computes the colour of sheet pixels by working backwards from the map grid: a position is
 * converted to longitude and latitude, the land mask tells how much land lies around it, and the
 * relief gives the shade. The picture keeps references to the relief and the mask, so both must
 * outlive it. A position that cannot be converted becomes sea, so the picture's bounds have to
 * cover the sheets with their margins. PlanSheets chooses the sheet bounds from land positions
 * alone, and MakeSheetFile then hands the picture to the image writer as colour callbacks.
 */
#include "tools/SampleRelief.h"

#include "tests/support/writers/CMIWriter.h"
#include "tools/SampleGeometry.h"

#include <algorithm>
#include <cmath>

// Fills by the even-odd rule: the crossings of each row are sorted and the cells between the first
// and second, third and fourth and so on become land. A lake ring inside an island ring therefore
// comes out as water, whichever way the rings run.
TSampleLandMask::TSampleLandMask(const std::vector<TSampleRing>& Rings, double StepDegrees,
                                 double West, double East, double South, double North)
    : FStep(StepDegrees), FWest(West), FSouth(South)
{
    // Rounded up, so the last column and row may reach a little past East and North.
    FColumns = int32_t(std::ceil((East - West) / FStep));
    FRows = int32_t(std::ceil((North - South) / FStep));
    FCells.assign(size_t(FColumns) * size_t(FRows), 0);
    // Per row, the longitudes where ring edges cross the row's centre line.
    std::vector<std::vector<double>> crossings(static_cast<size_t>(FRows));
    for (const TSampleRing& ring : Rings) {
        const size_t n = ring.Points.size();
        for (size_t i = 0; i < n; ++i) {
            // The last point is joined to the first, so a ring need not repeat its starting point.
            const TGeoPoint a = ring.Points[i], b = ring.Points[(i + 1) % n];
            // A level edge crosses no centre line, and its zero height would be the divisor of t
            // below.
            if (a.Lat == b.Lat)
                continue;
            const double lo = std::min(a.Lat, b.Lat), hi = std::max(a.Lat, b.Lat);
            // Rows whose centre c satisfies lo <= c < hi: each crossing counted once.
            const int32_t r0 = std::max(0, int32_t(std::ceil((lo - FSouth) / FStep - 0.5)));
            // With FSouth 0 and a step of 1, an edge from 0.5 to 2.5 gives rows 0 and 1. The
            // centre at 2.5 is left to the edge that goes on from there, so a shared corner does
            // not count twice.
            const int32_t r1 =
                std::min(FRows - 1, int32_t(std::ceil((hi - FSouth) / FStep - 0.5)) - 1);
            for (int32_t r = r0; r <= r1; ++r) {
                const double c = FSouth + (r + 0.5) * FStep;
                const double t = (c - a.Lat) / (b.Lat - a.Lat);
                crossings[size_t(r)].push_back(a.Lon + t * (b.Lon - a.Lon));
            }
        }
    }
    for (int32_t r = 0; r < FRows; ++r) {
        std::vector<double>& x = crossings[size_t(r)];
        std::sort(x.begin(), x.end());
        // Closed rings cross a row an even number of times; a crossing left without a partner
        // would fill nothing.
        for (size_t k = 0; k + 1 < x.size(); k += 2) {
            // Columns follow the same half-open rule as rows: with FWest 0 and a step of 1,
            // crossings at 1.2 and 3.5 fill columns 1 and 2, whose centres are 1.5 and 2.5.
            const int32_t c0 = std::max(0, int32_t(std::ceil((x[k] - FWest) / FStep - 0.5)));
            const int32_t c1 =
                std::min(FColumns, int32_t(std::ceil((x[k + 1] - FWest) / FStep - 0.5)));
            for (int32_t c = c0; c < c1; ++c)
                FCells[size_t(r) * size_t(FColumns) + size_t(c)] = 1;
        }
    }
}

bool TSampleLandMask::IsLand(TGeoPoint P) const
{
    const double fc = (P.Lon - FWest) / FStep, fr = (P.Lat - FSouth) / FStep;
    // Written as a negated test so that NaN is refused too, before the casts to an index.
    if (!(fc >= 0 && fr >= 0 && fc < FColumns && fr < FRows))
        return false;
    return FCells[size_t(fr) * size_t(FColumns) + size_t(fc)] != 0;
}

TSampleGridToGeo::TSampleGridToGeo(const TKMapRect& Bounds, MapUnit NodeSpacing)
    : FBounds(Bounds), FSpacing(double(NodeSpacing))
{
    // One node more than there are cells: a width of 120000 at a spacing of 50000 makes 3 cells
    // and 4 nodes, the last one 30000 past the edge.
    FColumns = int32_t(std::ceil(MapRectWidth(Bounds) / FSpacing)) + 1;
    FRows = int32_t(std::ceil(MapRectHeight(Bounds) / FSpacing)) + 1;
    FNodes.resize(size_t(FColumns) * size_t(FRows));
    FValid.assign(FNodes.size(), 0);
    for (int32_t r = 0; r < FRows; ++r)
        for (int32_t c = 0; c < FColumns; ++c) {
            const size_t i = size_t(r) * size_t(FColumns) + size_t(c);
            FValid[i] =
                MapGridToGeo(Bounds.Left + c * FSpacing, Bounds.Bottom + r * FSpacing, FNodes[i]);
        }
}

bool TSampleGridToGeo::Convert(double Easting, double Northing, TGeoPoint& Out) const
{
    const double fc = (Easting - FBounds.Left) / FSpacing,
                 fr = (Northing - FBounds.Bottom) / FSpacing;
    if (!(fc >= 0 && fr >= 0 && fc <= FColumns - 1 && fr <= FRows - 1))
        return false;
    // On the very last node the cell is held one back so that its right and upper neighbours
    // exist: with 4 columns, fc = 3 gives c = 2 and u = 1. This needs at least two nodes each way,
    // so Bounds must not be empty.
    const int32_t c = std::min(int32_t(fc), FColumns - 2), r = std::min(int32_t(fr), FRows - 2);
    const double u = fc - c, v = fr - r;
    const size_t i00 = size_t(r) * size_t(FColumns) + size_t(c);
    const size_t i10 = i00 + 1, i01 = i00 + size_t(FColumns), i11 = i01 + 1;
    // One failed corner spoils the whole cell, since its coordinates would be mixed into the
    // result.
    if (!FValid[i00] || !FValid[i10] || !FValid[i01] || !FValid[i11])
        return false;
    auto Mix = [&](double TGeoPoint::*F) {
        return (1 - v) * ((1 - u) * FNodes[i00].*F + u * FNodes[i10].*F) +
               v * ((1 - u) * FNodes[i01].*F + u * FNodes[i11].*F);
    };
    Out = {Mix(&TGeoPoint::Lon), Mix(&TGeoPoint::Lat)};
    return true;
}

// The nodes lie 50000 map units, or 5 km, apart.
TSampleReliefPicture::TSampleReliefPicture(const TSampleRelief& Relief, const TSampleLandMask& Land,
                                           const TKMapRect& Bounds)
    : FRelief(Relief), FLand(Land), FToGeo(Bounds, 50000)
{
}

double TSampleReliefPicture::Grey(TGeoPoint P) const
{
    const TSampleRelief& R = FRelief;
    // The half pixel shifts from pixel edges to pixel centres: with 100 pixels over 10 degrees, a
    // point 0.05 degrees east of West gives 0, the centre of the first pixel. Rows count down from
    // North.
    const double fx = (P.Lon - R.West) / (R.East - R.West) * R.Width - 0.5;
    const double fy = (R.North - P.Lat) / (R.North - R.South) * R.Height - 0.5;
    const int32_t x0 = std::clamp(int32_t(std::floor(fx)), 0, R.Width - 1);
    const int32_t y0 = std::clamp(int32_t(std::floor(fy)), 0, R.Height - 1);
    const int32_t x1 = std::min(x0 + 1, R.Width - 1), y1 = std::min(y0 + 1, R.Height - 1);
    // Clamping the weights repeats the border pixels outside the relief: fx = -0.5 gives x0 = 0
    // and u = 0, the first pixel unmixed.
    const double u = std::clamp(fx - x0, 0.0, 1.0), v = std::clamp(fy - y0, 0.0, 1.0);
    return (1 - v) * ((1 - u) * R.Pixel(x0, y0) + u * R.Pixel(x1, y0)) +
           v * ((1 - u) * R.Pixel(x0, y1) + u * R.Pixel(x1, y1));
}

uint32_t TSampleReliefPicture::ColourAt(double Easting, double Northing, double PixelSize,
                                        double Pale) const
{
    TGeoPoint g;
    if (!FToGeo.Convert(Easting, Northing, g))
        return SampleSeaColour;
    // Land around the position, probed a pixel apart, spaced in degrees as the map units are
    // near it (the grid's slight turn against the meridians does not matter here).
    const double step = PixelSize / 10 / 111320; // degrees of latitude
    // Meridians draw together away from the equator. A pixel of 1000 units is 100 m or about
    // 0.0009 degrees of latitude, and at 41 degrees south about 0.0012 of longitude.
    const double stepLon = step / std::cos(g.Lat * M_PI / 180);
    auto Land = [&](int DX, int DY) {
        return int(FLand.IsLand({g.Lon + DX * stepLon, g.Lat + DY * step}));
    };
    // Nine probes two pixels apart decide most pixels; near the coast 25 a pixel apart do.
    int wide = 0;
    for (int dy = -2; dy <= 2; dy += 2)
        for (int dx = -2; dx <= 2; dx += 2)
            wide += Land(dx, dy);
    if (wide == 0)
        return SampleSeaColour;
    int land = 25;
    // The nine probes are among these 25, so at least one is land here. Four on land give f = 0.5,
    // an even mix of land and sea; eight or more give full land.
    if (wide < 9) {
        land = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                land += Land(dx, dy);
    }
    // Full land colour once a third of the probes are land, which is the case up to about a
    // pixel out to sea.
    const double f = std::min(1.0, land / 8.0);
    // The grey shading tints a lowland green towards a pale highland.
    const double t = std::clamp(Grey(g) / 255.0, 0.0, 1.0);
    // Three blends in turn: dark to light by the shade, then towards the flat tint by Pale, then
    // towards the sea by f. Red at t = 0.5 is 148, and Pale 0.3 lifts it by 0.3 of the way to 238,
    // to 175.
    auto Channel = [t, f, Pale](double Dark, double Light, int Shift) {
        const double tint = SampleLandTint >> Shift & 0xFF, sea = SampleSeaColour >> Shift & 0xFF;
        const double relief = Dark + (Light - Dark) * t;
        return uint32_t(std::lround(f * (relief + (tint - relief) * Pale) + (1 - f) * sea));
    };
    // With Pale within 0..1 each blend stays between its two ends, so no channel exceeds 255 and
    // spills into its neighbour.
    return Channel(58, 238, 16) << 16 | Channel(84, 232, 8) << 8 | Channel(52, 204, 0);
}

std::vector<TSampleSheet> PlanSheets(const std::string& Prefix, std::vector<TKMapPoint> Land,
                                     MapUnit Margin)
{
    std::vector<TSampleSheet> sheets;
    // Six positions are the least that give each band two, which the median below needs on both
    // sides of its cut.
    if (Land.size() < 6)
        return sheets;
    // North to south, ties by easting, so that the cut is the same on every run.
    std::sort(Land.begin(), Land.end(), [](const TKMapPoint& A, const TKMapPoint& B) {
        return A.y != B.y ? A.y > B.y : A.x < B.x;
    });
    const size_t n = Land.size();
    MapUnit top = Land.front().y + Margin;
    for (int row = 0; row < 3; ++row) {
        // Multiplying before dividing spreads the remainder without losing a position: 10
        // positions make bands of 3, 3 and 4.
        const size_t from = n * size_t(row) / 3, to = n * size_t(row + 1) / 3;
        // Land[to] exists for the first two bands only; the last one ends a margin below its
        // southernmost land.
        const MapUnit bottom =
            row == 2 ? Land.back().y - Margin : (Land[to - 1].y + Land[to].y) / 2;
        std::vector<TKMapPoint> band(Land.begin() + std::ptrdiff_t(from),
                                     Land.begin() + std::ptrdiff_t(to));
        std::sort(band.begin(), band.end(), [](const TKMapPoint& A, const TKMapPoint& B) {
            return A.x != B.x ? A.x < B.x : A.y > B.y;
        });
        const size_t half = band.size() / 2;
        const MapUnit middle = (band[half - 1].x + band[half].x) / 2;
        // Only the outer edges get the margin. The halves share the middle edge and a band starts
        // where the one above ended, so sheets meet without gap or overlap.
        const MapUnit edges[3] = {band.front().x - Margin, middle, band.back().x + Margin};
        for (int col = 0; col < 2; ++col)
            sheets.push_back({Prefix + "OPSheet" + std::to_string(row * 2 + col + 1) + ".CMI",
                              {edges[col], top, edges[col + 1], bottom}});
        top = bottom;
    }
    return sheets;
}

std::vector<uint8_t> MakeSheetFile(const TSampleSheet& Sheet, const TSampleReliefPicture& Picture,
                                   double PixelSize)
{
    // How pale each level is, the finest first: the finest is drawn on the closest views.
    static constexpr double pale[4] = {0.55, 0.3, 0, 0};
    TCMIFixture F;
    const TKMapRect& B = Sheet.Bounds;
    F.Bounds = B;
    // Each level doubles the pixel, so at a PixelSize of 1000 level 3 samples at 8000. Land is
    // then probed over a wider area, and the coast fade widens with it.
    F.LevelColour = [&Picture, PixelSize](int Level, double E, double N) {
        const int l = std::clamp(Level, 0, 3);
        return Picture.ColourAt(E, N, PixelSize * (1 << l), pale[l]);
    };
    // The overviews show a whole sheet in at most 200 pixels.
    const double overviewPixel = MapRectWidth(B) / 200.0;
    F.Colour = [&Picture, overviewPixel](double E, double N) {
        return Picture.ColourAt(E, N, overviewPixel);
    };
    const MapUnit midE = B.Left + MapRectWidth(B) / 2, midN = B.Bottom + MapRectHeight(B) / 2;
    const TKMapRect tiles[4] = {{B.Left, B.Top, midE, midN},
                                {midE, B.Top, B.Right, midN},
                                {B.Left, midN, midE, B.Bottom},
                                {midE, midN, B.Right, B.Bottom}};
    for (const TKMapRect& t : tiles) {
        // A tile 500000 units wide at 1000 a pixel gets levels of 500, 250, 125 and 62 pixels. The
        // lower limit of 16 leaves the coarsest level 2 pixels, and the upper one keeps the value
        // within 16 bits.
        const uint16_t w =
            uint16_t(std::clamp<long>(std::lround(MapRectWidth(t) / PixelSize), 16, 4000));
        F.Tiles.push_back({t,
                           {{w, 2, 2},
                            {uint16_t(w / 2), 1, 1},
                            {uint16_t(w / 4), 1, 1},
                            {uint16_t(w / 8), 1, 1}}});
    }
    F.OverviewWidths = {200, 50};
    // The green that ColourAt yields is a blend of values from 84 up, so it cannot reach the zero
    // green of this colour.
    F.TransparentColour = 0xFF00FF; // magenta, as a colour value; no sheet pixel has it
    F.Quality = 85;
    return WriteCMIFixture(F);
}
