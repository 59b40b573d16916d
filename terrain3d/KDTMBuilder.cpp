/*
 * Turns contour lines into a complete grid of heights. Sources are kept in ascending height,
 * Rasterise draws their polygons and polylines into the grid cell by cell, and CompleteGrid then
 * fills the border before the inside, since the inside fill reads border cells as its outermost
 * neighbours. Later drawing overwrites earlier drawing, so the order of the sources settles which
 * contour keeps a shared cell. The rectangle, the grid size and a fill with DTMEmpty must be in
 * place before Rasterise, and FLowestDrawn carries its result on to CompleteGrid.
 */
#include "terrain3d/KDTMBuilder.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCException.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/text/KCStrings.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/objects/KMO.h"
#include "mapengine/geometry/KShapePoints.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "platform/core/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t SeaLevelLayer = 1001;
constexpr int32_t NamedContours = 1003;
constexpr int32_t NamedContours2 = 1070;
constexpr int32_t LabelledContours = 1004;
constexpr int32_t LabelledContours2 = 1071;

// A polygon edge along its bounding box this long is a cut at a cell boundary, not terrain.
constexpr double LongBoxEdge = 1000.0;

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundToInt(double v)
{
    return int32_t(RoundHalfEvenDouble(v));
}

// Brings a height into 0..Max before the cast, because a double outside the range of uint16_t has
// no defined conversion. With a Max of 65534, -3.2 gives 0 and 70000 gives 65534.
uint16_t ClampHeight(double v, int32_t Max)
{
    const double r = RoundHalfEvenDouble(v);
    // Written as a negation so that NaN, which compares false, also ends as 0.
    if (!(r > 0))
        return 0;
    return r > Max ? uint16_t(Max) : uint16_t(r);
}

int32_t ConvertInteger(const std::string& S)
{
    int32_t v = 0;
    if (!TryStrToInt(S, v))
        throw EConvertError("'" + S + "' is not a valid integer value");
    return v;
}

// Map point to cell: far points are held well inside the range of an int, where the clipping
// routines still compute exactly.
int32_t CellIndex(double Offset, double CellSize)
{
    constexpr double Far = 1 << 30;
    // Cells count from 1: with cells 100 wide, an offset of 250 gives 2.5, cut to 2, so column 3.
    const double c = std::clamp(Offset / CellSize, -Far, Far);
    return int32_t(std::trunc(c)) + 1;
}

} // namespace

int32_t HeightFromLayerName(const std::string& Name)
{
    const std::string t = Trim(Name);
    std::string digits;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if ((c >= '0' && c <= '9') || (c == '-' && i == 0))
            digits += c;
    }
    return ConvertInteger(digits);
}

int32_t HeightFromLabelText(const std::string& Text)
{
    return ConvertInteger(Trim(Text));
}

TDTMBuilder::TDTMBuilder() : FWalker(std::make_unique<TKCFastTraveler>(nullptr)) {}

TDTMBuilder::~TDTMBuilder() = default;

// An item added again keeps its first height and its place, whatever the new height is.
void TDTMBuilder::AddHeightSource(TKCItem* Item, double Height)
{
    if (!Item)
        return;
    for (const TDTMHeightSource& s : FSources)
        if (s.Item == Item)
            return;
    // With heights 0, 10, 10, 20 in the list, another 10 stops at the first 10, passes both and
    // goes in before 20.
    const auto at = std::find_if(FSources.begin(), FSources.end(),
                                 [&](const TDTMHeightSource& s) { return !(s.Height < Height); });
    // Equal heights keep the order of adding: the new one goes after them.
    auto pos = at;
    while (pos != FSources.end() && pos->Height == Height)
        ++pos;
    FSources.insert(pos, {Item, Height});
}

// The walk only remembers layers and folders. The sources are added afterwards in a fixed order,
// so equal heights rank by kind of source and not by place in the tree. When a folder id occurs
// more than once, the last folder met is used.
void TDTMBuilder::CollectHeightSources(TKCItem* Root)
{
    TKDMOLayer* firstSea = nullptr;
    TKDMOLayer* lastSea = nullptr;
    TKDMOLayerFolder* folders[4] = {}; // 1003, 1070, 1004, 1071
    for (FWalker->Start(Root); !FWalker->IsDone(); FWalker->Next()) {
        TKCItem* item = FWalker->GetCurrent();
        if (auto* folder = dynamic_cast<TKDMOLayerFolder*>(item)) {
            switch (folder->GetLayerID()) {
            case NamedContours:
                folders[0] = folder;
                break;
            case NamedContours2:
                folders[1] = folder;
                break;
            case LabelledContours:
                folders[2] = folder;
                break;
            case LabelledContours2:
                folders[3] = folder;
                break;
            default:
                break;
            }
        } else if (auto* layer = dynamic_cast<TKDMOLayer*>(item)) {
            // Of several sea level layers only the first and the last met count: a third replaces
            // the second.
            if (layer->GetLayerID() == SeaLevelLayer) {
                if (!firstSea)
                    firstSea = layer;
                else
                    lastSea = layer;
            }
        }
    }
    AddHeightSource(firstSea, 0);
    AddHeightSource(lastSea, 0);
    for (int f = 0; f < 4; ++f) {
        TKDMOLayerFolder* folder = folders[f];
        if (!folder)
            continue;
        // Only direct children become sources; what lies deeper is reached when Rasterise walks
        // them.
        for (int32_t i = 0; i < folder->GetCount(); ++i) {
            TKCItem* child = folder->GetItem(i);
            if (!child)
                continue;
            int32_t h = 0;
            if (f < 2)
                h = HeightFromLayerName(child->GetName());
            else if (auto* l = dynamic_cast<TKDMOLayer*>(child))
                h = HeightFromLabelText(l->GetLabelText());
            else
                h = HeightFromLabelText("");
            AddHeightSource(child, h);
        }
    }
}

// SetGridSize calls this again, so rectangle and size may be set in either order. While a side is
// 0 its cell size keeps the former value instead of dividing by zero.
void TDTMBuilder::SetMapRect(const TKMapRect& Rect)
{
    FMapRect = Rect;
    FMapWidth = double(Rect.Right) - Rect.Left;
    FMapHeight = double(Rect.Top) - Rect.Bottom;
    if (FW > 0)
        FCellWidth = FMapWidth / FW;
    if (FH > 0)
        FCellHeight = FMapHeight / FH;
    FGridRect = TRect(1, 1, FW, FH);
    // Each corner lies on two sides but counts once: a 4 x 3 grid gives 8 + 6 - 4 = 10.
    FPerimeterCount = 2 * FW + 2 * FH - 4;
}

void TDTMBuilder::SetGridSize(int32_t W, int32_t H)
{
    // Checked before anything changes, so a refused size leaves the old grid usable.
    if (W < 0 || H < 0 || W > MaxGridSide || H > MaxGridSide)
        throw TKCException("The terrain grid cannot be " + std::to_string(W) + " x " +
                           std::to_string(H) + " cells.");
    const size_t cells = size_t(W) * size_t(H);
    // Only growth resets the cells. Otherwise the old contents stay, now laid out by the new
    // width, so FillGrid has to follow before drawing.
    if (cells > FGrid.size()) {
        FGrid.assign(cells, TDTMCell{DTMEmpty, 1, uint16_t(W)});
    }
    FW = W;
    FH = H;
    SetMapRect(FMapRect);
}

void TDTMBuilder::FillGrid(uint16_t Value)
{
    const size_t cells = size_t(FW) * size_t(FH);
    std::fill_n(FGrid.begin(), cells, TDTMCell{Value, 1, uint16_t(FW)});
}

uint16_t TDTMBuilder::GetCellHeight(int32_t x, int32_t y) const
{
    return Inside(x, y) ? At(x, y).Height : DTMEmpty;
}

void TDTMBuilder::SetCellHeight(int32_t x, int32_t y, uint16_t h)
{
    Set(x, y, h);
}

// The pointer goes into FGrid, so a SetGridSize that enlarges the grid leaves it dangling.
const TDTMCell* TDTMBuilder::GetCell(int32_t x, int32_t y) const
{
    return Inside(x, y) ? &At(x, y) : nullptr;
}

// Map y grows northward while rows grow southward, hence the subtraction from Top. Both cell sizes
// must be above zero, which Rasterise checks before it draws.
TPoint TDTMBuilder::MapToCell(const TKMapPoint& P) const
{
    return {CellIndex(double(P.x) - FMapRect.Left, FCellWidth),
            CellIndex(double(FMapRect.Top) - P.y, FCellHeight)};
}

bool TDTMBuilder::DrawLineCells(TPoint A, TPoint B, uint16_t h)
{
    // Set would drop outside cells anyway, but without clipping the loops could step through about
    // a billion of them, and the difference of two far ends could overflow an int.
    const bool aIn = PointInRect(FGridRect, A, false);
    const bool bIn = PointInRect(FGridRect, B, false);
    if (!aIn && !bIn) {
        TPoint na, nb;
        if (!ClipSegmentToRect(FGridRect, A, B, na, nb))
            return false;
        A = na;
        B = nb;
    } else if (!aIn) {
        A = ClipLineEndToRect(FGridRect, A, B);
    } else if (!bIn) {
        B = ClipLineEndToRect(FGridRect, B, A);
    }
    Set(A.X, A.Y, h);
    const int32_t dx = B.X - A.X, dy = B.Y - A.Y;
    // Steps along the longer axis and computes the other coordinate. From (1,1) to (4,2) the slope
    // is 1/3, and the cells are (1,1), (2,1), (3,1), (3,2), (4,2).
    if (std::abs(dy) < std::abs(dx)) {
        const double slope = double(dy) / dx;
        const double intercept = A.Y - A.X * slope;
        const int32_t sx = dx > 0 ? 1 : -1;
        int32_t lastY = A.Y;
        for (int32_t x = A.X; x != B.X;) {
            const int32_t y = RoundToInt(x * slope + intercept);
            // A new row is first drawn in the current column, before the step to the next one, so
            // the run turns a corner instead of jumping diagonally.
            if (y != lastY) {
                Set(x, y, h);
                lastY = y;
            }
            x += sx;
            Set(x, y, h);
        }
    } else if (dy != 0) {
        // Here dy is not 0, so the division is defined. When both ends are the same cell neither
        // branch runs and that one cell is drawn.
        const double slope = double(dx) / dy;
        const double intercept = A.X - A.Y * slope;
        const int32_t sy = dy > 0 ? 1 : -1;
        int32_t lastX = A.X;
        for (int32_t y = A.Y; y != B.Y;) {
            const int32_t x = RoundToInt(y * slope + intercept);
            if (x != lastX) {
                Set(x, y, h);
                lastX = x;
            }
            y += sy;
            Set(x, y, h);
        }
    }
    // The steps end beside B when the rounding falls short of it; the run still ends in B.
    Set(B.X, B.Y, h);
    return true;
}

bool TDTMBuilder::RasteriseMapObject(TKMO* MO, uint16_t h)
{
    if (!MO || !MO->GetShow())
        return false;
    uint32_t used = 0;
    const TKShapeRecord* rec = MO->GetMapData(used);
    if (!rec || !MapRectsOverlap(GetShapeRecordBounds(rec), FMapRect))
        return false;
    // Only a TKDMO is asked for its encoding; the points of other map objects are read as
    // absolute.
    const TKPointEncoding enc = dynamic_cast<TKDMO*>(MO) ? MO->GetPointEncoding() : peAbsolute;
    bool drew = false;
    const int32_t parts = DrawnShapePartCount(rec);
    for (int32_t p = 1; p <= parts; ++p) {
        const uint8_t kind = GetShapePartKind(rec, p);
        if (kind != skPolygon && kind != skPolyline)
            continue;
        const TKMapRect box = GetShapePartBounds(rec, p);
        if (!MapRectsOverlap(box, FMapRect))
            continue;
        const uint8_t* data = GetShapePartData(rec, p);
        if (!data)
            continue;
        const int32_t n = EncodedPointCount(GetShapePartDataSize(rec, p), enc, false, 0);
        if (n < 2)
            continue;
        const bool polygon = kind == skPolygon;
        // A polygon cut at a cell boundary runs along its box there: that edge is no contour.
        auto alongBox = [&](const TKMapPoint& a, const TKMapPoint& b) {
            // Both ends must share a coordinate that exactly equals a side of this part's own box.
            const bool sameSide = (a.x == b.x && (a.x == box.Left || a.x == box.Right)) ||
                                  (a.y == b.y && (a.y == box.Top || a.y == box.Bottom));
            if (!sameSide)
                return false;
            auto corner = [&](const TKMapPoint& c) {
                return (c.x == box.Left || c.x == box.Right) &&
                       (c.y == box.Top || c.y == box.Bottom);
            };
            // An edge on the box that touches a corner is left out at any length.
            if (corner(a) || corner(b))
                return true;
            // Away from the corners the length decides: along the left side, y 100 to 900 is 800
            // long and is drawn, while 100 to 1200 is 1100 long and is left out.
            const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
            return ex * ex + ey * ey > LongBoxEdge * LongBoxEdge;
        };
        WithPointReader(data, n, enc, [&](auto Points) {
            const TKMapPoint first = Points.Next();
            TKMapPoint prev = first;
            TPoint prevCell = MapToCell(first);
            const TPoint firstCell = prevCell;
            for (int32_t i = 1; i < n; ++i) {
                const TKMapPoint cur = Points.Next();
                const TPoint cell = MapToCell(cur);
                if (!(polygon && alongBox(prev, cur)) && DrawLineCells(prevCell, cell, h))
                    drew = true;
                // Moves on after a skipped edge too, so the next segment starts from its own first
                // point and not from the last one drawn.
                prev = cur;
                prevCell = cell;
            }
            // The closing edge from the last point to the first; polylines stay open.
            if (polygon && !alongBox(prev, first) && DrawLineCells(prevCell, firstCell, h))
                drew = true;
        });
    }
    return drew;
}

void TDTMBuilder::Rasterise(bool HighestFirst)
{
    // Reset first, so that an early return or a run that draws nothing leaves CompleteGrid with
    // nothing to do.
    FLowestDrawn = DTMEmpty;
    if (FW == 0 || FH == 0 || IsEmptyMapRect(FMapRect) || !(FCellWidth > 0) || !(FCellHeight > 0))
        return;
    const int32_t count = int32_t(FSources.size());
    for (int32_t k = 0; k < count; ++k) {
        // The list is ascending, so HighestFirst reads it from the back: three sources are drawn
        // in the order 2, 1, 0.
        const TDTMHeightSource& s = FSources[size_t(HighestFirst ? count - 1 - k : k)];
        const uint16_t h = ClampHeight(s.Height, 65535);
        bool drew = false;
        if (auto* mo = dynamic_cast<TKMO*>(s.Item))
            drew = RasteriseMapObject(mo, h);
        // RasteriseMapObject stands before drew in the condition because the || would otherwise
        // skip drawing once one object had drawn.
        if (s.Item && s.Item->AsContainer())
            for (FWalker->Start(s.Item); !FWalker->IsDone(); FWalker->Next())
                if (auto* mo = dynamic_cast<TKMO*>(FWalker->GetCurrent()))
                    drew = RasteriseMapObject(mo, h) || drew;
        if (drew)
            FLowestDrawn = std::min(FLowestDrawn, h);
    }
}

// Stop ends the walk only after a counted step, so the same cell as Start and Stop gives a full
// round. Skipped cells do not advance the step number, and Count is only handed on to Visit.
int32_t TDTMBuilder::WalkPerimeter(TPoint Start, TPoint Stop, bool CheckStop, bool SkipFirst,
                                   int32_t Count, const TPerimeterVisit& Visit) const
{
    if (FW <= 0 || FH <= 0)
        return 0;
    static constexpr TPoint Steps[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    int side = 0; // row 1 eastward, column W southward, row H westward, column 1 northward
    // Later tests override earlier ones, so a corner gets the side that leaves it: (FW, 1) goes
    // south. (1, 1) gets the northward side and turns east at its first step.
    if (Start.Y == 1)
        side = 0;
    if (Start.X == FW)
        side = 1;
    if (Start.Y == FH)
        side = 2;
    if (Start.X == 1)
        side = 3;
    TPoint cell = Start;
    int32_t i = 0;
    bool first = true;
    for (;;) {
        if (Inside(cell.X, cell.Y)) {
            const bool skip = (CheckStop && cell == Stop) || (first && SkipFirst);
            if (!skip) {
                if (!first)
                    ++i;
                if (Visit(cell, Count, i))
                    break;
            }
            if (i > 0 && cell == Stop)
                break;
        }
        first = false;
        TPoint next{cell.X + Steps[side].X, cell.Y + Steps[side].Y};
        // In a grid one cell wide every side can be left at once: four turns end the walk.
        for (int turns = 0; !Inside(next.X, next.Y); ++turns) {
            side = (side + 1) % 4;
            // The step count also ends a walk that has gone round without meeting Stop.
            if (i > FPerimeterCount || turns == 4)
                return i;
            next = {cell.X + Steps[side].X, cell.Y + Steps[side].Y};
        }
        cell = next;
    }
    return i;
}

// Goes from one filled border cell to the next and interpolates the gap between them, until it is
// back at the first one found.
void TDTMBuilder::CompleteBorder()
{
    auto filled = [&](TPoint c) { return At(c.X, c.Y).Height != DTMEmpty; };
    TPoint p0{0, 0};
    bool found = false;
    WalkPerimeter({1, 1}, {1, 1}, false, false, 0, [&](TPoint c, int32_t, int32_t) {
        if (filled(c)) {
            p0 = c;
            found = true;
        }
        return found;
    });
    if (!found) {
        // No contour reached the border, so all of it takes the lowest drawn height. FillInterior
        // needs every border cell filled.
        WalkPerimeter({1, 1}, {1, 1}, false, false, 0, [&](TPoint c, int32_t, int32_t) {
            At(c.X, c.Y).Height = FLowestDrawn;
            return false;
        });
        return;
    }
    TPoint p = p0;
    int32_t hp = At(p.X, p.Y).Height;
    // Each pass moves on to the next filled cell, so one round of the border ends it.
    for (int32_t rounds = 0; rounds <= FPerimeterCount + 1; ++rounds) {
        TPoint q = p;
        // The start is skipped at first but visited on return. A lone filled cell therefore finds
        // itself after a full round, and its height spreads over the whole border.
        const int32_t n = WalkPerimeter(p, p, false, true, 0, [&](TPoint c, int32_t, int32_t) {
            if (!filled(c))
                return false;
            q = c;
            return true;
        });
        const int32_t hq = At(q.X, q.Y).Height;
        // With n at 1 the cells are neighbours. The second walk would then meet q at step 0, fail
        // to stop there and overwrite the heights beyond it.
        if (n > 1)
            WalkPerimeter(p, q, true, true, n, [&](TPoint c, int32_t Count, int32_t i) {
                // Both walks skip p, so their step numbers agree. From 100 to 140 with a Count of
                // 4, steps 1 to 3 give 110, 120 and 130.
                At(c.X, c.Y).Height = ClampHeight(double(i) / Count * double(hq - hp) + hp, 65534);
                return false;
            });
        p = q;
        hp = hq;
        if (q == p0)
            break;
    }
}

void TDTMBuilder::FillInterior()
{
    // Finds the row neighbours of every empty cell before any inside height is written; otherwise
    // computed cells would pass for contours. With columns 1 and 5 filled, columns 2 to 4 get Left
    // 1 and Right 5.
    for (int32_t y = 2; y <= FH - 1; ++y) {
        TDTMCell* row = &At(1, y);
        int32_t b = 1;
        for (int32_t x = 2; x <= FW; ++x) {
            if (row[x - 1].Height == DTMEmpty)
                continue;
            for (int32_t k = b + 1; k < x; ++k) {
                row[k - 1].Left = uint16_t(b);
                row[k - 1].Right = uint16_t(x);
            }
            b = x;
        }
    }
    // Cells filled here lie above the next filled cell met, so they never serve as sources.
    for (int32_t x = 2; x <= FW - 1; ++x) {
        // Row c is the last filled one above, with height d. Row 1 can start it because the border
        // is complete.
        int32_t c = 1;
        double d = At(x, 1).Height;
        for (int32_t y = 2; y <= FH; ++y) {
            const uint16_t e = At(x, y).Height;
            if (e == DTMEmpty)
                continue;
            for (int32_t j = c + 1; j < y; ++j) {
                TDTMCell& cell = At(x, j);
                const double l = At(cell.Left, j).Height;
                const double m = At(cell.Right, j).Height;
                // No distance is 0, since the cell lies strictly between its neighbours both ways.
                const double wl = 1.0 / (x - cell.Left), wr = 1.0 / (cell.Right - x);
                const double wu = 1.0 / (j - c), wd = 1.0 / (y - j);
                // With 100 and 200 at distance 2 left and right, and 100 at distance 1 above and
                // below, the sum is 350 over weights of 3, which rounds to 117.
                cell.Height =
                    ClampHeight((l * wl + m * wr + d * wu + e * wd) / (wl + wr + wu + wd), 65535);
            }
            c = y;
            d = e;
        }
    }
}

void TDTMBuilder::CompleteGrid()
{
    // Only Rasterise sets FLowestDrawn, so heights given through SetCellHeight alone do not start
    // the completion.
    if (FLowestDrawn == DTMEmpty || FW <= 0 || FH <= 0)
        return;
    CompleteBorder();
    FillInterior();
}

// Empty cells are passed over. If all are empty, FMin stays at DTMEmpty and FMax at 0, so a
// minimum above the maximum means no heights.
void TDTMBuilder::ComputeMinMax()
{
    FMin = DTMEmpty;
    FMax = 0;
    const size_t cells = size_t(FW) * size_t(FH);
    for (size_t i = 0; i < cells; ++i) {
        const uint16_t h = FGrid[i].Height;
        if (h == DTMEmpty)
            continue;
        FMin = std::min(FMin, h);
        FMax = std::max(FMax, h);
    }
}
