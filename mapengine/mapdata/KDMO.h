#pragma once

// TKDMO: one node of a compiled map layer. It draws its draw bounds at a coarse level with its
// own map data and divides them into a grid of cells; each cell with data is the item record
// of a child TKDMO inside the layer's compiled entry, read only while a view needs it.
//
//     std::istream* s; int64_t base; bool owned;
//     if (dmo->OpenCellStream(s, base, owned)) {
//         dmo->LoadCells(view, *s, base, 1.0, false); // reads the missing cells under view
//         if (owned) delete s;
//     }
//     dmo->FreeCellsOutside(&views, false, 1.0);     // frees what no view needs
//
// Cells are numbered from 1: column 1 at the west edge, row 1 at the south edge,
// n = column + (row - 1) x columns. The index is either "CHIN" (format 42: a 32-bit entry per
// cell, bit 31 data, bit 30 loaded, bits 0..29 the record's offset) or "CHED" (format 46: one
// bit per cell, the first the top bit of the first byte), then with a "CODO" table of record
// positions. When both are present the exist bits decide.

#include "mapengine/objects/KMO.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class TKDMOClassInfo : public TKMOClassInfo {
public:
    using TKMOClassInfo::TKMOClassInfo;
    // Leaves "CHIN" out of records written with filter bit 2.
    bool IsPropFiltered(int32_t Index, int32_t Filter) const override;
};

using TKMapRectList = std::vector<const TKMapRect*>;

// One entry of a map view's display list; NewStyle starts a style run (pen and brush are set
// from this object for it and the entries after it).
struct TKDisplayEntry {
    TKMO* Object = nullptr;
    bool NewStyle = false;
};

// A cell record that leads back into its own pyramid stops here, far below any real one.
constexpr int32_t MaxCellDepth = 64;

class TKDMO : public TKMO {
    KC_ITEM_CLASS_WITH_INFO(TKDMO, TKDMOClassInfo)
public:
    enum : int32_t {
        piDrawBoundsTop = TKMO::PropEnd,
        piDrawBoundsLeft,
        piDrawBoundsRight,
        piDrawBoundsBottom,
        piNextLayerActivateWidth,
        piNextLayerActivateHeight,
        piRowCount,
        piColumnCount,
        piChildInfo,
        piRelativeMOData,
        piChildExistData,
        piChildOffsetDataOffset,
        PropEnd
    };
    static constexpr uint16_t ChildInfoTag = 42;
    static constexpr uint16_t ChildExistTag = 46;

    TKDMO(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    const uint8_t* GetBlob(int32_t Index, int32_t& Size) override;
    void SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data) override;
    int32_t GetBlobSize(int32_t Index) override;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    void AfterLoad(bool Param) override;

    // Style and show setters store silently: the cell walk sets them at every paint.
    void SetFill(bool Value) override;
    void SetFillColor(TColor Value) override;
    void SetFillStyle(int16_t Value) override;
    void SetLineColor(TColor Value) override;
    void SetLineStyle(uint8_t Value) override;
    void SetLineWidth(uint8_t Value) override;
    void SetShow(bool Value) override;
    void SetShowSubitems(bool Value) override;
    void SetStartShowScale(double Value) override;
    void SetEndShowScale(double Value) override;
    void SetTextColor(TColor Value) override;
    void SetTextFont(const std::string& Value) override;
    void SetTextSize(int16_t Value) override;
    int32_t GetPointsSize() const override { return FPointsSize; }
    uint8_t GetPointsType() const override { return FPointsType; }
    void SetPointsSize(int32_t Value) override { FPointsSize = int16_t(Value); }
    void SetPointsType(uint8_t Value) override { FPointsType = Value; }
    // The label style a legend writes into objects already loaded (silent, like the others).
    void SetLabelStyle(bool Bold, bool Italic, double LabelShowScale)
    {
        FBold = Bold;
        FItalic = Italic;
        FLabelShowScale = LabelShowScale;
    }

    TKPointEncoding GetPointEncoding() const override { return TKPointEncoding(FPointEncoding); }
    TFontStyles GetFontStyle() const override { return TFontStyles(FontStyle()); }
    bool GetScaledLabel(double Scale, std::string& Label) override;
    bool LabelScaleReached(double Scale) const override { return FLabelShowScale < Scale; }
    bool ZoomBounds(TKMapRect& Bounds) const override;
    bool IsCompiledObject() const override { return true; }

    TKMapRect GetDrawBounds() const { return FDrawBounds; }
    void SetDrawBounds(const TKMapRect& R);
    int32_t GetNextLayerActivateWidth() const { return FNLAW; }
    int32_t GetNextLayerActivateHeight() const { return FNLAH; }
    uint16_t GetColumnCount() const { return FColumnCount; }
    uint16_t GetRowCount() const { return FRowCount; }
    int32_t GetChildOffsetDataOffset() const { return FCODO; }
    // 0 plain, 1 bold, 2 italic, 3 both.
    int32_t FontStyle() const { return (FBold ? 1 : 0) | (FItalic ? 2 : 0); }
    bool HasBuiltInIDs() const { return FHasBuiltInIDs; }
    const std::string& GetLabelText() const { return FLabelText; }
    double GetLabelShowScale() const { return FLabelShowScale; }
    // The cell this object was read for in its parent's grid; 0 when it came otherwise.
    int32_t GetCellNumber() const { return FCellNumber; }

    // The cell index. Cells outside the index hold no data.
    int32_t CellTableCount() const { return int32_t(FCellTable.size()); }
    int64_t ExistBitCount() const { return int64_t(FLoadedBits.size()) * 8; }
    bool HasCellIndex() const { return !FCellTable.empty() || !FLoadedBits.empty(); }
    uint32_t CellOffset(int32_t Cell) const;
    bool CellHasData(int32_t Cell) const;
    bool CellLoaded(int32_t Cell) const;
    void SetCellLoaded(int32_t Cell, bool Loaded);

    // The cells (1-based, clamped to the grid) that Rect covers; false for an empty grid.
    bool CellRangeForRect(const TKMapRect& Rect, int32_t& FirstColumn, int32_t& LastColumn,
                          int32_t& FirstRow, int32_t& LastRow) const;
    bool CellsLoadedIn(int32_t FirstColumn, int32_t LastColumn, int32_t FirstRow,
                       int32_t LastRow) const;
    // Whether Rect is small enough for the cells to be wanted.
    bool OpensFor(const TKMapRect& Rect, double Factor) const;
    void ViewNeedsCells(const TKMapRect& Rect, double Factor, bool& ShowSelf,
                        bool& ShowCells) const;
    void ViewsNeedCells(const TKMapRectList& ViewRects, double Factor, bool& ShowSelf,
                        bool& ShowCells) const;

    // The stream the cells are read from and the entry start; Owned: the caller frees it.
    bool OpenCellStream(std::istream*& Stream, int64_t& Base, bool& Owned);
    bool LoadCells(const TKMapRect& Rect, std::istream& Stream, int64_t Base, double Factor,
                   bool All);
    // True when it freed objects.
    bool FreeCellsOutside(const TKMapRectList* ViewRects, bool ParentHidden, double Factor);
    void CollectVisible(const TKMapRect& Rect, std::vector<TKDisplayEntry>* List, int32_t& Count,
                        double Factor);

    // One item record from the compiled entry at Base: at Offset, or through the "CODO" table
    // at |Offset| when CellIndex >= 1. The new last child of Parent, or nil (nothing created)
    // for a record that is cut off, of another class or damaged.
    static TKCItem* ReadIndexedRecord(std::istream& Stream, TKC* Parent, int64_t Base,
                                      int64_t Offset, int32_t CellIndex);
    // The same with the stream's size known (a walk reads it once).
    static TKCItem* ReadIndexedRecord(std::istream& Stream, int64_t StreamEnd, TKC* Parent,
                                      int64_t Base, int64_t Offset, int32_t CellIndex);
    static int64_t StreamSize(std::istream& Stream);
    // Part Part of MO's map data as a new one-part shape record, line encodings decoded.
    static bool ExtractShapePart(TKDMO* MO, int32_t Part, std::vector<uint8_t>& Record);

private:
    void RebuildCellTable();
    void RebuildExistBits();
    void ClearAllLoadedBits();
    struct TWalk {
        std::istream& Stream;
        int64_t End;
        std::vector<int64_t> Seen; // record starts read in this walk
    };
    bool ReadCell(TWalk& W, int64_t Base, int32_t Cell);
    bool LoadCellsIn(const TKMapRect& Rect, TWalk& W, int64_t Base, double Factor, bool All,
                     int32_t Depth);
    // The last row that can hold a cell of the index.
    int32_t LastIndexedRow() const;
    void TakeOverStyle();

    TKMapRect FDrawBounds = EmptyMapRect;
    int32_t FNLAW = -1;
    int32_t FNLAH = -1;
    uint16_t FColumnCount = 0;
    uint16_t FRowCount = 0;
    std::vector<uint8_t> FChildInfo;
    std::vector<uint32_t> FCellTable; // the in-memory copy, loaded bits set here
    uint8_t FPointEncoding = 0;
    std::vector<uint8_t> FChildExist;
    std::vector<uint8_t> FLoadedBits; // as many bytes as the exist bits
    int32_t FCODO = -1;
    std::string FLabelText;
    double FLabelShowScale = 0.0;
    bool FBold = false;
    bool FItalic = false;
    int16_t FPointsSize = 40;
    uint8_t FPointsType = 1;
    bool FHasBuiltInIDs = false;
    int32_t FCellNumber = 0;
    int64_t FRecordStart = -1; // where the record was read from, -1 when not from a stream
};
