#pragma once

// TDTMBuilder: a terrain model for a square map rectangle, as a grid of 16-bit heights in
// metres rasterised from the contour layers of the compiled map data and then completed: the
// border by linear interpolation between its filled cells, the inside by inverse-distance
// weighting of the nearest heights in the four directions.
//
//     TDTMBuilder b;
//     b.CollectHeightSources(mapRoot);      // once: the contour layers and their heights
//     b.SetMapRect(square);
//     b.SetGridSize(1000, 1000);
//     b.FillGrid(DTMEmpty);
//     b.Rasterise(true);                    // the lower contour wins where two meet
//     b.CompleteGrid();
//     b.ComputeMinMax();
//     uint16_t h = b.GetCellHeight(500, 500);
//
// Columns x run 1..W west to east, rows y 1..H north to south. The grid memory only grows.
// Sources come from these layer ids: 1001 (sea level, height 0), folders 1003 and 1070 (each
// child's height is the digits of its name), folders 1004 and 1071 (each child's height is its
// label text).

#include "itemframework/items/KCTraveler.h"
#include "mapengine/geometry/KMapTypes.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TKCItem;
class TKMO;

inline constexpr uint16_t DTMEmpty = 0xFFFF;

// A name or label text that holds no integer.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Six bytes: the grid of a million cells is six megabytes.
struct TDTMCell {
    uint16_t Height = DTMEmpty;
    uint16_t Left = 0;  // column of the nearest filled cell to the left (interior fill)
    uint16_t Right = 0; // and to the right
};
static_assert(sizeof(TDTMCell) == 6);

struct TDTMHeightSource {
    TKCItem* Item = nullptr;
    double Height = 0.0;
};

class TDTMBuilder {
public:
    // Columns and rows are held in 16 bits.
    static constexpr int32_t MaxGridSide = 65535;

    TDTMBuilder();
    ~TDTMBuilder();
    TDTMBuilder(const TDTMBuilder&) = delete;
    TDTMBuilder& operator=(const TDTMBuilder&) = delete;

    // Adds the height sources found below Root. Raises EConvertError for a name or label that
    // gives no integer; the sources added before it stay.
    void CollectHeightSources(TKCItem* Root);
    // Not twice the same item; kept in ascending height, equal heights in the order added.
    void AddHeightSource(TKCItem* Item, double Height);
    const std::vector<TDTMHeightSource>& GetSources() const { return FSources; }

    void SetMapRect(const TKMapRect& Rect);
    // Raises TKCException for a side below 0 or above MaxGridSide.
    void SetGridSize(int32_t W, int32_t H);
    void FillGrid(uint16_t Value);
    // DTMEmpty outside the grid; a height set outside the grid is dropped.
    uint16_t GetCellHeight(int32_t x, int32_t y) const;
    void SetCellHeight(int32_t x, int32_t y, uint16_t h);
    const TDTMCell* GetCell(int32_t x, int32_t y) const;
    int32_t GridWidth() const { return FW; }
    int32_t GridHeight() const { return FH; }
    int64_t GetCapacity() const { return int64_t(FGrid.size()); }

    void Rasterise(bool HighestFirst);
    void CompleteGrid();
    void ComputeMinMax();

    const TKMapRect& GetMapRect() const { return FMapRect; }
    const TRect& GetGridRect() const { return FGridRect; }
    double GetCellWidth() const { return FCellWidth; }
    double GetCellHeightInMapUnits() const { return FCellHeight; }
    int32_t GetPerimeterCount() const { return FPerimeterCount; }
    uint16_t GetLowestDrawn() const { return FLowestDrawn; }
    uint16_t GetMin() const { return FMin; }
    uint16_t GetMax() const { return FMax; }

    // The cell of a map point; points outside the rectangle give cells outside the grid.
    TPoint MapToCell(const TKMapPoint& P) const;
    // A 4-connected run of cells from A to B at height h, clipped to the grid; false when the
    // segment misses the grid.
    bool DrawLineCells(TPoint A, TPoint B, uint16_t h);
    // True when any segment of a polygon or polyline part drew.
    bool RasteriseMapObject(TKMO* MO, uint16_t h);

    // Walks the border clockwise from Start; Visit(cell, Count, step) answers true to stop.
    // Answers the last step number.
    using TPerimeterVisit = std::function<bool(TPoint, int32_t, int32_t)>;
    int32_t WalkPerimeter(TPoint Start, TPoint Stop, bool CheckStop, bool SkipFirst, int32_t Count,
                          const TPerimeterVisit& Visit) const;

private:
    TDTMCell& At(int32_t x, int32_t y) { return FGrid[size_t(y - 1) * size_t(FW) + size_t(x - 1)]; }
    const TDTMCell& At(int32_t x, int32_t y) const
    {
        return FGrid[size_t(y - 1) * size_t(FW) + size_t(x - 1)];
    }
    bool Inside(int32_t x, int32_t y) const { return x >= 1 && x <= FW && y >= 1 && y <= FH; }
    void Set(int32_t x, int32_t y, uint16_t h)
    {
        if (Inside(x, y))
            At(x, y).Height = h;
    }
    void CompleteBorder();
    void FillInterior();

    std::unique_ptr<TKCFastTraveler> FWalker;
    std::vector<TDTMCell> FGrid; // its size is the capacity
    int32_t FW = 0;
    int32_t FH = 0;
    TKMapRect FMapRect = EmptyMapRect;
    TRect FGridRect{0, 0, 0, 0};
    double FMapWidth = 0.0;
    double FMapHeight = 0.0;
    double FCellWidth = 0.0;
    double FCellHeight = 0.0;
    int32_t FPerimeterCount = 0;
    std::vector<TDTMHeightSource> FSources;
    uint16_t FLowestDrawn = DTMEmpty;
    uint16_t FMin = DTMEmpty;
    uint16_t FMax = 0;
};

// The height a contour layer's name stands for: the name trimmed and reduced to its digits, a
// minus sign kept only in front ("120 m" 120, "12.5" 125). Raises EConvertError.
int32_t HeightFromLayerName(const std::string& Name);
// The integer of a label text. Raises EConvertError.
int32_t HeightFromLabelText(const std::string& Text);
