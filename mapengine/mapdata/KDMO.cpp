/*
 * Shows a map object either as itself or as its grid of child cells, reading the cells from a
 * compiled stream when a view is small enough and freeing them when no view needs them. Assigned
 * blobs are unpacked into tables that tell which cells have data and which are loaded. Loading
 * fills the missing cells in range and then descends into the children, new ones included.
 * ViewNeedsCells switches to the cells once those in range are loaded, so loading comes before
 * collecting. Freeing clears the loaded marks, which lets a later load read the cells again, and
 * leaves earlier display lists with dangling pointers.
 */
#include "mapengine/mapdata/KDMO.h"

#include "itemframework/items/KCException.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/records/KCRecord.h"
#include "itemframework/records/ViewBlob.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/mapdata/KDMOLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// The entries stand in the same order as the pi constants of the class, which continue from
// TKMO::PropEnd; a property added or moved here needs the same change in that enum.
constexpr TKCPropInfo DMOProps[] = {
    {"DBNT", "Draw Bounds Top", ptNumber, psInt32, 0},
    {"DBNL", "Draw Bounds Left", ptNumber, psInt32, 0},
    {"DBNR", "Draw Bounds Right", ptNumber, psInt32, 0},
    {"DBNB", "Draw Bounds Bottom", ptNumber, psInt32, 0},
    {"NLAW", "Next Layer Activate Width", ptNumber, psInt32, 0},
    {"NLAH", "Next Layer Activate Height", ptNumber, psInt32, 0},
    {"RCNT", "Row count", ptNumber, psWord, 0},
    {"CCNT", "Column count", ptNumber, psWord, 0},
    {"CHIN", "Child info", ptBinary, psDynamicData, 0},
    {"RMOD", "Relative MOData", ptNumber, psByte, pfReadOnly},
    {"CHED", "Child Exist Data", ptBinary, psDynamicData2, 0},
    {"CODO", "Child Offset Data Offset", ptNumber, psInt32, pfReadOnly},
};
// The order counts: ReadIndexedRecord accepts only records of its parent's child class 0, and
// ReadCell casts the result to TKDMO on the strength of that.
constexpr const TKCClassInfo* DMOChildren[] = {&TKDMO::ClassInfo, &TKDMOLayer::ClassInfo};

// An entry of 0x80001000 means data, not loaded, record at offset 0x1000; once the cell is read
// the entry becomes 0xC0001000. The 30 bits left for the offset keep it below 1 GiB.
constexpr uint32_t CellDataBit = 0x80000000u;
constexpr uint32_t CellLoadedBit = 0x40000000u;
constexpr uint32_t CellOffsetMask = 0x3FFFFFFFu;

// Halves to the even neighbour, as every rounding of the map engine.
int64_t RoundEven(double V)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4; nearbyint follows whatever mode
    // the thread has set.
    return int64_t(std::nearbyint(V));
}

// Answers from the owner while the object stores a style value silently.
class TSilence {
public:
    // Keeps the earlier state instead of assuming it was off, so scopes can nest and an object
    // that was already suspended stays so afterwards.
    explicit TSilence(TKDMO& Item) : FItem(Item), FWas(Item.IsSuspended())
    {
        FItem.TKObservedItem::SetSuspended(true);
    }
    // Runs on an exception too, so a setter that throws can't leave the object suspended.
    ~TSilence() { FItem.TKObservedItem::SetSuspended(FWas); }

private:
    TKDMO& FItem;
    bool FWas;
};

} // namespace

constinit const TKDMOClassInfo TKDMO::ClassInfo{"TKDMO", &TKMO::ClassInfo, KCFactoryOf<TKDMO>(),
                                                TKCClassDef{.ClassCode = 105,
                                                            .DisplayName = "Dynamic Map Object",
                                                            .ImageIndex = 15,
                                                            .PersistentCode = false,
                                                            .Props = DMOProps,
                                                            .ChildClasses = DMOChildren}};

bool TKDMOClassInfo::IsPropFiltered(int32_t Index, int32_t Filter) const
{
    if (Index == TKDMO::piChildInfo && (Filter & 2))
        return true;
    return TKMOClassInfo::IsPropFiltered(Index, Filter);
}

TKDMO::TKDMO(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKMO(Owner, UniqueCode, Name)
{
}

// Properties.

const uint8_t* TKDMO::GetBlob(int32_t Index, int32_t& Size)
{
    // The pointer leads into the object's own vector and is good until that blob is assigned
    // again. Loaded marks live in FCellTable and FLoadedBits, so they never show up in the bytes
    // handed out here.
    if (Index == piChildInfo) {
        Size = int32_t(FChildInfo.size());
        return FChildInfo.empty() ? nullptr : FChildInfo.data();
    }
    if (Index == piChildExistData) {
        Size = int32_t(FChildExist.size());
        return FChildExist.empty() ? nullptr : FChildExist.data();
    }
    return TKMO::GetBlob(Index, Size);
}

int32_t TKDMO::GetBlobSize(int32_t Index)
{
    if (Index == piChildInfo)
        return int32_t(FChildInfo.size());
    if (Index == piChildExistData)
        return int32_t(FChildExist.size());
    return TKMO::GetBlobSize(Index);
}

void TKDMO::SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data)
{
    // A negative size counts as an empty blob; without this the conversion to size_t would make it
    // enormous.
    const size_t n = Size < 0 ? 0 : size_t(Size);
    if (Index == piChildInfo) {
        // The table is rebuilt before the notification, so an observer that asks about cells
        // already gets answers from the new index.
        if (AssignTaggedBlob(ChildInfoTag, FChildInfo, n, Data)) {
            RebuildCellTable();
            Notify(this, cfValue);
        }
        return;
    }
    if (Index == piChildExistData) {
        if (AssignTaggedBlob(ChildExistTag, FChildExist, n, Data)) {
            RebuildExistBits();
            // The table of record positions goes with the exist bits. Were FCODO left at its old
            // value, ReadCell would go on looking through that table instead of using the offsets
            // of the cell table.
            if (FChildExist.empty())
                FCODO = -1;
            Notify(this, cfValue);
        }
        return;
    }
    TKMO::SetBlob(Index, Size, Data);
}

void TKDMO::RebuildCellTable()
{
    // The first four bytes are a head and carry no cell. Leftover bytes that don't fill an entry
    // are dropped: a blob of 18 bytes gives (18 - 4) / 4 = 3 cells, and one of four bytes or less
    // gives none.
    FCellTable.clear();
    if (FChildInfo.size() < 4)
        return;
    const size_t n = (FChildInfo.size() - 4) / 4;
    FCellTable.resize(n);
    for (size_t i = 0; i < n; ++i)
        FCellTable[i] = LoadLE32(FChildInfo.data() + 4 + 4 * i);
}

void TKDMO::RebuildExistBits()
{
    // New exist bits start with no cell marked as loaded. A non-empty FLoadedBits is also the
    // sign, tested throughout the cell methods, that the exist bits are the index in use; that
    // takes a blob of at least five bytes.
    FLoadedBits.clear();
    if (FChildExist.size() > 4)
        FLoadedBits.assign(FChildExist.size() - 4, 0);
}

long double TKDMO::GetNumber(int32_t Index)
{
    switch (Index) {
    case piDrawBoundsTop:
        return FDrawBounds.Top;
    case piDrawBoundsLeft:
        return FDrawBounds.Left;
    case piDrawBoundsRight:
        return FDrawBounds.Right;
    case piDrawBoundsBottom:
        return FDrawBounds.Bottom;
    case piNextLayerActivateWidth:
        return FNLAW;
    case piNextLayerActivateHeight:
        return FNLAH;
    case piRowCount:
        return FRowCount;
    case piColumnCount:
        return FColumnCount;
    case piRelativeMOData:
        return FPointEncoding;
    case piChildOffsetDataOffset:
        return FCODO;
    default:
        return TKMO::GetNumber(Index);
    }
}

void TKDMO::SetNumber(int32_t Index, long double Value)
{
    // These fields come straight from a compiled file's cells: a value no field can hold is
    // damage, and fails the record rather than being cut to fit.
    const auto whole = [](long double V, long double Low, long double High) {
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused as well. The test has to precede the cast, because converting a floating value
        // outside the target's range is undefined. Fractions are cut toward zero: 3.7 is stored as
        // 3.
        if (!(V >= Low && V <= High))
            throw TKCException("a number is out of range for its field.");
        return int32_t(V);
    };
    constexpr long double Int32Low = -2147483648.0L;
    constexpr long double Int32High = 2147483647.0L;
    // Notifies only on a real change, whereas the draw bounds below notify at each assignment and
    // the row count, column count and point encoding not at all.
    auto SetChanged = [this, &whole](int32_t& Field, long double V) {
        const int32_t N = whole(V, Int32Low, Int32High);
        if (N != Field) {
            Field = N;
            Notify(this, cfValue);
        }
    };
    switch (Index) {
    case piDrawBoundsTop:
        FDrawBounds.Top = whole(Value, Int32Low, Int32High);
        return Notify(this, cfValue);
    case piDrawBoundsLeft:
        FDrawBounds.Left = whole(Value, Int32Low, Int32High);
        return Notify(this, cfValue);
    case piDrawBoundsRight:
        FDrawBounds.Right = whole(Value, Int32Low, Int32High);
        return Notify(this, cfValue);
    case piDrawBoundsBottom:
        FDrawBounds.Bottom = whole(Value, Int32Low, Int32High);
        return Notify(this, cfValue);
    case piNextLayerActivateWidth:
        return SetChanged(FNLAW, Value);
    case piNextLayerActivateHeight:
        return SetChanged(FNLAH, Value);
    case piChildOffsetDataOffset:
        return SetChanged(FCODO, Value);
    case piRowCount:
        // The limit of 65535 is checked before the narrowing cast, so 65536 throws instead of
        // wrapping to 0 rows.
        FRowCount = uint16_t(whole(Value, 0, 65535));
        return;
    case piColumnCount:
        FColumnCount = uint16_t(whole(Value, 0, 65535));
        return;
    case piRelativeMOData:
        FPointEncoding = uint8_t(whole(Value, 0, 255));
        return;
    default:
        return TKMO::SetNumber(Index, Value);
    }
}

void TKDMO::SetDrawBounds(const TKMapRect& R)
{
    FDrawBounds = R;
    Notify(this, cfValue);
}

// Silent style.
#define KDMO_SILENT_SETTER(Name, Type)                                                             \
    void TKDMO::Name(Type Value)                                                                   \
    {                                                                                              \
        TSilence S(*this);                                                                         \
        TKMO::Name(Value);                                                                         \
    }
// Each generated setter runs the TKMO setter while the object is suspended and restores the
// earlier state on return. A setter whose change has to be announced can't be made with this
// macro.
KDMO_SILENT_SETTER(SetFill, bool)
KDMO_SILENT_SETTER(SetFillColor, TColor)
KDMO_SILENT_SETTER(SetFillStyle, int16_t)
KDMO_SILENT_SETTER(SetLineColor, TColor)
KDMO_SILENT_SETTER(SetLineStyle, uint8_t)
KDMO_SILENT_SETTER(SetLineWidth, uint8_t)
KDMO_SILENT_SETTER(SetShow, bool)
KDMO_SILENT_SETTER(SetShowSubitems, bool)
KDMO_SILENT_SETTER(SetStartShowScale, double)
KDMO_SILENT_SETTER(SetEndShowScale, double)
KDMO_SILENT_SETTER(SetTextColor, TColor)
KDMO_SILENT_SETTER(SetTextFont, const std::string&)
KDMO_SILENT_SETTER(SetTextSize, int16_t)
#undef KDMO_SILENT_SETTER

bool TKDMO::GetScaledLabel(double Scale, std::string& Label)
{
    // Label is left untouched when the answer is false. The scale test is strict: a label with
    // show scale 5000 is still hidden at exactly 5000.
    if (FLabelText.empty() || !LabelScaleReached(Scale))
        return false;
    Label = FLabelText;
    return true;
}

bool TKDMO::ZoomBounds(TKMapRect& Bounds) const
{
    // An object without draw bounds of its own falls back to the bounds the base class works out.
    if (IsEmptyMapRect(FDrawBounds))
        return TKMO::ZoomBounds(Bounds);
    Bounds = FDrawBounds;
    return true;
}

void TKDMO::AfterLoad(bool Param)
{
    // The owner's style first, so that the cells read in the same record inherit it in turn.
    TakeOverStyle();
    TKMO::AfterLoad(Param);
}

// Copies the style from the owner once, at load time. A node under a layer takes the label
// settings from the layer, and a node under another node takes them from that one, so they travel
// down the pyramid one level at a time. Later changes to the owner don't arrive through here.
// Without a TKMO as owner the defaults stay.
void TKDMO::TakeOverStyle()
{
    TKC* owner = GetOwner();
    auto* mo = dynamic_cast<TKMO*>(owner);
    if (!mo)
        return;
    CopyStyleFrom(mo, false);
    if (auto* layer = dynamic_cast<TKDMOLayer*>(owner)) {
        FLabelText = layer->GetLabelText();
        FLabelShowScale = layer->GetLabelShowScale();
        FBold = layer->GetBoldFont();
        FItalic = layer->GetItalicFont();
        FPointsSize = int16_t(layer->GetPointsSize());
        FPointsType = layer->GetPointsType();
        FHasBuiltInIDs = layer->GetHasBuiltInIDs();
    } else if (auto* dmo = dynamic_cast<TKDMO*>(owner)) {
        FLabelText = dmo->FLabelText;
        FLabelShowScale = dmo->FLabelShowScale;
        FBold = dmo->FBold;
        FItalic = dmo->FItalic;
        FPointsSize = dmo->FPointsSize;
        FPointsType = dmo->FPointsType;
        FHasBuiltInIDs = dmo->FHasBuiltInIDs;
    }
}

// Cell index.

uint32_t TKDMO::CellOffset(int32_t Cell) const
{
    // Cells count from 1 and the table from 0. An answer of 0 for a cell outside the table looks
    // the same as a stored offset of 0, so ask CellHasData first.
    if (Cell < 1 || Cell > CellTableCount())
        return 0;
    return FCellTable[size_t(Cell - 1)] & CellOffsetMask;
}

bool TKDMO::CellHasData(int32_t Cell) const
{
    if (Cell < 1)
        return false;
    if (!FLoadedBits.empty()) {
        if (Cell > ExistBitCount())
            return false;
        const size_t i = size_t(Cell - 1);
        // Skips the four head bytes and takes the bits from the top down. Cell 10 gives i = 9:
        // byte 4 + 1 = 5, shifted right by 7 - 1 = 6.
        return (FChildExist[4 + i / 8] >> (7 - i % 8)) & 1;
    }
    return Cell <= CellTableCount() && (FCellTable[size_t(Cell - 1)] & CellDataBit);
}

bool TKDMO::CellLoaded(int32_t Cell) const
{
    if (Cell < 1)
        return false;
    if (!FLoadedBits.empty()) {
        if (Cell > ExistBitCount())
            return false;
        const size_t i = size_t(Cell - 1);
        // The same bit order as in CellHasData but with no head to skip, as FLoadedBits holds bits
        // alone: cell 10 is in byte 1 here.
        return (FLoadedBits[i / 8] >> (7 - i % 8)) & 1;
    }
    return Cell <= CellTableCount() && (FCellTable[size_t(Cell - 1)] & CellLoadedBit);
}

void TKDMO::SetCellLoaded(int32_t Cell, bool Loaded)
{
    // Numbers outside the index are ignored without an error. FreeCellsOutside depends on this
    // when it can't work out a child's cell and passes 0.
    if (Cell < 1)
        return;
    if (!FLoadedBits.empty()) {
        if (Cell > ExistBitCount())
            return;
        const size_t i = size_t(Cell - 1);
        const uint8_t mask = uint8_t(1u << (7 - i % 8));
        FLoadedBits[i / 8] = Loaded ? (FLoadedBits[i / 8] | mask) : (FLoadedBits[i / 8] & ~mask);
        return;
    }
    if (Cell > CellTableCount())
        return;
    // Changes just the loaded bit; the data bit and the offset have to survive, since the cell is
    // found through them when it is read again.
    uint32_t& e = FCellTable[size_t(Cell - 1)];
    e = Loaded ? (e | CellLoadedBit) : (e & ~CellLoadedBit);
}

void TKDMO::ClearAllLoadedBits()
{
    // Only the loaded bits the index holds: a grid larger than its index has no more.
    std::fill(FLoadedBits.begin(), FLoadedBits.end(), 0);
    if (FLoadedBits.empty()) {
        // The product is taken in 64 bits because 65535 x 65535 doesn't fit in 32. Stopping at the
        // table's count also keeps the cast to int32_t in range.
        const int64_t cells = int64_t(FColumnCount) * FRowCount;
        for (int64_t n = 1; n <= cells && n <= CellTableCount(); ++n)
            SetCellLoaded(int32_t(n), false);
    }
}

// The grid.

bool TKDMO::CellRangeForRect(const TKMapRect& R, int32_t& FirstColumn, int32_t& LastColumn,
                             int32_t& FirstRow, int32_t& LastRow) const
{
    // Callers test for overlap first, as a rectangle entirely west or south of the bounds isn't
    // turned away here.
    FirstColumn = LastColumn = FirstRow = LastRow = 0;
    // The subtraction is done in double, since the difference of two int32 coordinates can
    // overflow int32.
    const double w = double(FDrawBounds.Right) - FDrawBounds.Left;
    const double h = double(FDrawBounds.Top) - FDrawBounds.Bottom;
    if (FColumnCount == 0 || FRowCount == 0 || !(w > 0) || !(h > 0))
        return false;
    const double cw = w / FColumnCount;
    const double ch = h / FRowCount;
    // Finds the first cell from the low edge, then the last one from the rectangle's length. With
    // bounds from 0 and cells of 100, a rectangle from 250 to 480 gives First = 2 + 1 = 3 and Last
    // = 2 + 3 = 5.
    auto Axis = [](double Low, double RLow, double RHigh, double Size, int32_t Count,
                   int32_t& First, int32_t& Last) {
        if (RLow <= Low)
            First = 1;
        else
            First = int32_t(std::min<double>(Count, std::trunc((RLow - Low) / Size) + 1));
        Last = int32_t(std::min<double>(Count, std::trunc((RHigh - RLow) / Size) + First));
        // The length alone can fall one cell short when the rectangle starts late in its first
        // cell. From 290 to 410 it gives First 3 and Last 1 + 3 = 4, but cell 4 ends at 400, so
        // Last becomes 5.
        if (Last < Count && double(RoundEven(Size * Last)) + Low < RHigh)
            ++Last;
    };
    Axis(FDrawBounds.Left, R.Left, R.Right, cw, FColumnCount, FirstColumn, LastColumn);
    Axis(FDrawBounds.Bottom, R.Bottom, R.Top, ch, FRowCount, FirstRow, LastRow);
    return true;
}

bool TKDMO::CellsLoadedIn(int32_t FirstColumn, int32_t LastColumn, int32_t FirstRow,
                          int32_t LastRow) const
{
    // Without an index nothing can be called loaded, and the object then goes on drawing itself.
    if (!HasCellIndex() || LastColumn > FColumnCount || LastRow > FRowCount)
        return false;
    // Rows past the index hold no data.
    for (int32_t row = FirstRow; row <= std::min(LastRow, LastIndexedRow()); ++row)
        for (int32_t col = FirstColumn; col <= LastColumn; ++col) {
            // Column 3 of row 2 in a grid of 10 columns is cell 3 + 1 x 10 = 13.
            const int32_t n = col + (row - 1) * FColumnCount;
            // An empty cell never holds up the switch to the cells. One whose record can't be read
            // does: it stays unloaded, and the coarse drawing remains for views that touch it.
            if (CellHasData(n) && !CellLoaded(n))
                return false;
        }
    return true;
}

bool TKDMO::OpensFor(const TKMapRect& R, double Factor) const
{
    const double w = double(R.Right) - R.Left;
    const double h = double(R.Top) - R.Bottom;
    // One side below its limit is enough. With FNLAW 2000 and a factor of 1.5, a view narrower
    // than 3000 opens the cells whatever its height. The default of -1 keeps them closed for any
    // positive factor.
    return w < Factor * FNLAW || h < Factor * FNLAH;
}

void TKDMO::ViewNeedsCells(const TKMapRect& R, double Factor, bool& ShowSelf,
                           bool& ShowCells) const
{
    ShowSelf = ShowCells = false;
    if (!MapRectsOverlap(R, FDrawBounds))
        return;
    int32_t c1, c2, r1, r2;
    // The cheap tests come first and the walk over the cells last. While a cell in range is still
    // missing the object shows itself, so a view is never left with a half-filled grid.
    if (GetCount() > 0 && OpensFor(R, Factor) && CellRangeForRect(R, c1, c2, r1, r2) &&
        CellsLoadedIn(c1, c2, r1, r2)) {
        ShowCells = true;
        return;
    }
    ShowSelf = true;
}

void TKDMO::ViewsNeedCells(const TKMapRectList& ViewRects, double Factor, bool& ShowSelf,
                           bool& ShowCells) const
{
    ShowSelf = ShowCells = false;
    // A single view wants the object, its cells or neither, but several views can disagree, and
    // then both flags come out true.
    for (const TKMapRect* r : ViewRects) {
        if (!r)
            continue;
        bool s, c;
        ViewNeedsCells(*r, Factor, s, c);
        ShowSelf = ShowSelf || s;
        ShowCells = ShowCells || c;
    }
}

// Loading and freeing.

bool TKDMO::OpenCellStream(std::istream*& Stream, int64_t& Base, bool& Owned)
{
    Stream = nullptr;
    Base = 0;
    Owned = false;
    // Only a node directly under a layer can open the stream. Deeper nodes are reached by the walk
    // that starts from it, with the same stream and base.
    auto* layer = dynamic_cast<TKDMOLayer*>(GetOwner());
    if (!layer)
        return false;
    if (TKCCompiledFile* file = layer->GetBoundFile()) {
        if (!file->OpenStream())
            return false;
        // This stream belongs to the compiled file, so Owned stays false and the caller must not
        // delete it. Record positions count from the start of the layer's entry.
        Stream = file->GetStream();
        Base = layer->GetEntryStart();
        return Stream != nullptr;
    }
    if (!layer->GetCanLoadFromOwnFile())
        return false;
    // Passing an error code keeps a failed file lookup from throwing; it simply gives false.
    std::error_code ec;
    const std::string name = layer->GetFileName();
    if (name.empty() || !std::filesystem::is_regular_file(name, ec))
        return false;
    auto s = std::make_unique<std::ifstream>(name, std::ios::binary);
    if (!*s)
        return false;
    // Ownership passes to the caller, as Owned tells. Base stays 0, so positions count from the
    // start of the file.
    Stream = s.release();
    Owned = true;
    return true;
}

bool TKDMO::ReadCell(TWalk& W, int64_t Base, int32_t Cell)
{
    std::vector<int64_t>& Seen = W.Seen;
    // With a position table the cell number picks the slot in it; otherwise the entry's own offset
    // is the record's place, and an index of 0 tells the reader to skip the table.
    TKCItem* child = FCODO >= 1
                         ? ReadIndexedRecord(W.Stream, W.End, this, Base, FCODO, Cell)
                         : ReadIndexedRecord(W.Stream, W.End, this, Base, CellOffset(Cell), 0);
    if (!child)
        return false;
    auto* cell = static_cast<TKDMO*>(child);
    // Two cells of one walk never share a record in a real pyramid: a file whose cells do
    // would multiply at every level.
    if (std::find(Seen.begin(), Seen.end(), cell->FRecordStart) != Seen.end()) {
        // The rejected child is already in this object's list, so it has to be deleted. Its cell
        // stays unmarked and the walk goes on.
        delete child;
        return false;
    }
    Seen.push_back(cell->FRecordStart);
    cell->FCellNumber = Cell;
    // Marked only after the record is read and accepted, so a failed cell is tried again at the
    // next load.
    SetCellLoaded(Cell, true);
    return true;
}

int32_t TKDMO::LastIndexedRow() const
{
    const int64_t cells = FLoadedBits.empty() ? CellTableCount() : ExistBitCount();
    if (FColumnCount == 0 || cells == 0)
        return 0;
    // Rounds up to whole rows: 23 cells in 10 columns give 22 / 10 + 1 = 3. Exist bits come in
    // whole bytes, and the limit of FRowCount keeps their padding from adding a row. A result of 0
    // makes the callers' row loops empty.
    return int32_t(std::min<int64_t>(FRowCount, (cells - 1) / FColumnCount + 1));
}

bool TKDMO::LoadCells(const TKMapRect& Rect, std::istream& Stream, int64_t Base, double Factor,
                      bool All)
{
    // The size is measured once for the whole walk, and the list of records seen is shared by all
    // levels, so a repeat is caught in another branch as well.
    TWalk walk{Stream, StreamSize(Stream), {}};
    return LoadCellsIn(Rect, walk, Base, Factor, All, 0);
}

bool TKDMO::LoadCellsIn(const TKMapRect& Rect, TWalk& W, int64_t Base, double Factor, bool All,
                        int32_t Depth)
{
    // Grids with no cells and levels past the depth limit end the recursion before anything is
    // read.
    if (FColumnCount == 0 || FRowCount == 0 || Depth >= MaxCellDepth)
        return false;
    int32_t c1 = 1, c2 = FColumnCount, r1 = 1, r2 = FRowCount;
    if (!All) {
        // With All set, the rectangle and the scale are ignored and the full grid is read.
        // Otherwise the overlap test has to come before CellRangeForRect, which relies on it.
        if (!MapRectsOverlap(Rect, FDrawBounds) || !OpensFor(Rect, Factor) ||
            !CellRangeForRect(Rect, c1, c2, r1, r2))
            return false;
    }
    r2 = std::min(r2, LastIndexedRow());
    bool read = false;
    if (HasCellIndex())
        for (int32_t row = r1; row <= r2; ++row)
            for (int32_t col = c1; col <= c2; ++col) {
                const int32_t n = col + (row - 1) * FColumnCount;
                // Cells already loaded are passed over, so repeated calls with a moving view read
                // just what is new.
                if (CellHasData(n) && !CellLoaded(n) && ReadCell(W, Base, n))
                    read = true;
            }
    // Comes after the grid loop so that children read a moment ago are descended into as well. The
    // recursive call stands before "|| read"; the other way round, one success would skip the
    // remaining children.
    for (int32_t i = 0; i < GetCount(); ++i)
        if (auto* child = dynamic_cast<TKDMO*>(GetItem(i)))
            read = child->LoadCellsIn(Rect, W, Base, Factor, All, Depth + 1) || read;
    return read;
}

bool TKDMO::FreeCellsOutside(const TKMapRectList* ViewRects, bool ParentHidden, double Factor)
{
    // A missing list is allowed only together with ParentHidden; past this point the list is
    // dereferenced unless the parent is hidden.
    if (!ViewRects && !ParentHidden)
        return false;
    bool s = false, c = false;
    if (!ParentHidden)
        ViewsNeedCells(*ViewRects, Factor, s, c);
    // No view wants the cells, so they all go at once. The marks are cleared even when there are
    // no children, and then the answer is false because no object was freed.
    if (!c) {
        ClearAllLoadedBits();
        if (GetCount() == 0)
            return false;
        Clear();
        return true;
    }
    bool freed = false;
    // Runs backward because deleting a child takes it out of the list and moves the later ones
    // down.
    for (int32_t i = GetCount() - 1; i >= 0; --i) {
        auto* child = dynamic_cast<TKDMO*>(GetItem(i));
        if (!child)
            continue;
        bool cs, cc;
        child->ViewsNeedCells(*ViewRects, Factor, cs, cc);
        // The call stands before "|| freed" so that it is made for each such child, whatever was
        // freed earlier.
        if (cc)
            freed = child->FreeCellsOutside(ViewRects, false, Factor) || freed;
        else if (!cs) {
            int32_t n = child->FCellNumber;
            if (n == 0) {
                // A child that came inside this record: its cell from its bounds.
                const TKMapRect b = child->FDrawBounds;
                const double w = double(b.Right) - b.Left;
                const double h = double(b.Top) - b.Bottom;
                // Dividing the distance from the parent's corner by the child's own size gives its
                // column and row from 0. A child at left 200, bottom 100, sized 100 x 100, in a
                // parent at 0, 0 with 10 columns is 2 + 1 x 10 + 1 = 13. Rounding absorbs cell
                // edges that were rounded to whole units.
                if (w > 0 && h > 0)
                    n = int32_t(RoundEven((b.Left - FDrawBounds.Left) / w) +
                                RoundEven((b.Bottom - FDrawBounds.Bottom) / h) * FColumnCount +
                                1);
            }
            // Has to happen along with the delete: a cell still marked as loaded would never be
            // read again and would leave a gap in the view.
            SetCellLoaded(n, false);
            delete child;
            freed = true;
        }
    }
    return freed;
}

void TKDMO::CollectVisible(const TKMapRect& Rect, std::vector<TKDisplayEntry>* List, int32_t& Count,
                           double Factor)
{
    bool s, c;
    ViewNeedsCells(Rect, Factor, s, c);
    {
        // The decision is also kept in the object's show flags. The base setters are called
        // directly, under one silent scope for both.
        TSilence S(*this);
        TKMO::SetShow(s);
        TKMO::SetShowSubitems(c);
    }
    if (c) {
        // When the cells are shown the object itself isn't listed; its children decide for
        // themselves, level by level.
        for (int32_t i = 0; i < GetCount(); ++i)
            if (auto* child = dynamic_cast<TKDMO*>(GetItem(i)))
                child->CollectVisible(Rect, List, Count, Factor);
        return;
    }
    // Without a list the walk still updates the show flags but counts nothing. An object with no
    // map data is left out as there is nothing to draw.
    if (!List || MapDataUsed() == 0)
        return;
    if (Count < 0)
        Count = 0;
    // Slots from an earlier collection are reused and the list never shrinks, so only the first
    // Count entries are current. Count carries on from the caller's value, which lets several
    // calls fill one list.
    if (size_t(Count) < List->size())
        (*List)[size_t(Count)] = TKDisplayEntry{this, false};
    else
        List->push_back(TKDisplayEntry{this, false});
    ++Count;
}

// One record of a compiled entry.

int64_t TKDMO::StreamSize(std::istream& Stream)
{
    // An earlier read that ran past the end leaves the fail bit set, and seeking would then do
    // nothing. Afterwards the position is at the end, and a stream that can't seek gives -1.
    Stream.clear();
    Stream.seekg(0, std::ios::end);
    return int64_t(Stream.tellg());
}

TKCItem* TKDMO::ReadIndexedRecord(std::istream& Stream, TKC* Parent, int64_t Base, int64_t Offset,
                                  int32_t CellIndex)
{
    return ReadIndexedRecord(Stream, StreamSize(Stream), Parent, Base, Offset, CellIndex);
}

TKCItem* TKDMO::ReadIndexedRecord(std::istream& Stream, int64_t StreamEnd, TKC* Parent,
                                  int64_t Base, int64_t Offset, int32_t CellIndex)
{
    const int64_t end = StreamEnd;
    if (!Parent || Parent->ClassType().ChildClassCount() < 1 || end < 0)
        return nullptr;
    auto ReadAt = [&](int64_t Pos, void* Into, int64_t N) {
        // Compares N with the room left instead of adding it to Pos, as that sum could overflow
        // with a damaged position.
        if (Pos < 0 || N < 0 || Pos > end || N > end - Pos)
            return false;
        Stream.clear();
        Stream.seekg(Pos);
        Stream.read(static_cast<char*>(Into), N);
        return Stream.gcount() == N;
    };
    int64_t start = Base + Offset;
    if (CellIndex >= 1) {
        // The sign of the table offset is dropped. With Offset 1000 and cell 3, the four bytes at
        // Base + 1008 hold the record's position, itself counted from Base.
        const int64_t p = (Offset < 0 ? -Offset : Offset) + 4 * int64_t(CellIndex - 1);
        uint8_t q[4];
        if (!ReadAt(Base + p, q, 4))
            return nullptr;
        const int32_t pos = int32_t(LoadLE32(q));
        if (pos < 0)
            return nullptr;
        start = Base + pos;
    }
    // A record that leads back to one of its ancestors would load for ever.
    for (TKC* o = Parent; o; o = o->GetOwner())
        if (auto* d = dynamic_cast<TKDMO*>(o); d && d->FRecordStart == start)
            return nullptr;
    uint8_t head[KCRecordHeaderSize];
    if (!ReadAt(start, head, KCRecordHeaderSize))
        return nullptr;
    const int16_t code = int16_t(LoadLE16(head + 2));
    // Checking the class before the rest is read turns away positions that lead to something other
    // than a cell record.
    const TKCClassInfo* cls = Parent->ClassType().GetChildClass(0);
    if (!cls || code != cls->ClassCode())
        return nullptr;
    const uint32_t size = LoadLE32(head + 4);
    // The size is checked against the bytes that are there before anything is allocated.
    if (size < KCRecordHeaderSize || int64_t(size) > end - start)
        return nullptr;
    // The header is already here: the rest follows it in the stream, without a seek back.
    std::vector<uint8_t> record(size);
    // No seek may come between the header read and the one below, which continues from where the
    // stream stands. The subtraction of the header size can't wrap, since smaller sizes were
    // refused above.
    std::memcpy(record.data(), head, KCRecordHeaderSize);
    Stream.read(reinterpret_cast<char*>(record.data() + KCRecordHeaderSize),
                std::streamsize(size - KCRecordHeaderSize));
    if (Stream.gcount() != std::streamsize(size - KCRecordHeaderSize))
        return nullptr;
    // Declared outside the try block so that the handler can delete a child that was only partly
    // read.
    TKCItem* child = nullptr;
    try {
        TKReadCursor C(record.data(), record.size());
        PeekRecordHeader(C);
        child = CreateChildForRecord(*Parent, code, -1, false);
        if (!child)
            return nullptr;
        bool skipped = false;
        uint8_t kind = 0;
        child->ReadRecord(C, false, false, true, skipped, kind, nullptr, false);
        // Remembered for the ancestor test above and for the walk's list of seen records; both
        // compare absolute stream positions.
        if (auto* d = dynamic_cast<TKDMO*>(child))
            d->FRecordStart = start;
        // The child already has its owner here, which it needs to take over the style.
        child->AfterLoad(false);
        return child;
    } catch (const std::exception&) {
        // Damage such as an out-of-range number thrown by SetNumber costs this one record: the
        // half-read child is removed and the caller gets null. Deleting null is harmless if
        // creation itself threw.
        delete child;
        return nullptr;
    }
}

// Shipped geometry as a user's shape.

bool TKDMO::ExtractShapePart(TKDMO* MO, int32_t Part, std::vector<uint8_t>& Record)
{
    // Emptied first and filled only at the end, so each failure leaves the caller with an empty
    // record.
    Record.clear();
    if (!MO || Part < 1)
        return false;
    const TKShapeRecord* rec = MO->GetMapData();
    if (!rec || Part > ShapePartCount(rec))
        return false;
    const uint8_t kind = GetShapePartKind(rec, Part);
    const uint8_t* data = GetShapePartData(rec, Part);
    const uint32_t bytes = GetShapePartDataSize(rec, Part);
    if (!data && bytes > 0)
        return false;
    const TKPointEncoding enc = MO->GetPointEncoding();
    uint8_t newKind = kind;
    std::vector<uint8_t> out;
    switch (kind) {
    case skTextPoint:
    case skStretchedText:
    // Polypoints are absolute points in every layer, as they are drawn and hit.
    case skPolypoint:
        out.assign(data, data + bytes);
        break;
    case skPolygon:
    case skPolyline:
    case skNamedThickLine:
        // The result carries no name, so a named thick line becomes a plain polyline.
        if (kind == skNamedThickLine)
            newKind = skPolyline;
        // Decoded points are stored as packed points of eight bytes each: point 3 of the part,
        // index 2, starts at byte 16.
        if (enc != peAbsolute) {
            std::vector<TKMapPoint> pts;
            uint32_t size = 0;
            if (!DecodeLinePart(data, bytes, enc, kind == skNamedThickLine, pts, size))
                return false;
            out.resize(size);
            for (size_t i = 0; i < pts.size(); ++i)
                StorePackedPoint(out.data() + 8 * i, pts[i]);
        } else if (kind == skNamedThickLine) {
            // The 16-bit length at byte 4 can be read only once the fixed head is known to be
            // there. The points begin after the head and that many more bytes, so a length of 12
            // skips NamedLineHeadBytes + 12.
            if (bytes < NamedLineHeadBytes)
                return false;
            const uint32_t skip = NamedLineHeadBytes + LoadLE16(data + 4);
            if (skip > bytes)
                return false;
            out.assign(data + skip, data + bytes);
        } else
            out.assign(data, data + bytes);
        break;
    // Other kinds are refused rather than copied in an encoding that a reader of the new record
    // couldn't tell.
    default:
        return false;
    }
    // The bounds are taken over from the source part and serve both the record and its single
    // part, as decoding changes how points are stored and not where they lie.
    const TKMapRect bounds = GetShapePartBounds(rec, Part);
    Record.assign(size_t(ShapeRecordSize(1, int64_t(out.size()))), 0);
    TKShapeRecord* r = InitShapeRecord(Record.data(), uint32_t(Record.size()), bounds, 1);
    InitShapePart(ShapePartHeader(r, 1), newKind, bounds, uint32_t(out.size()), 0, 0);
    // The data pointer of an empty vector may be null, and memcpy doesn't allow that even for zero
    // bytes.
    if (!out.empty())
        std::memcpy(GetShapePartData(r, 1), out.data(), out.size());
    return true;
}
