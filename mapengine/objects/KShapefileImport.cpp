/*
 * Checks the records of a shapefile held in two memory buffers and rewrites each as a one-part
 * shape record, then gives each to a new object in a list. ViewRecord is the gate: the check, size
 * and conversion functions call it first and then follow the pointers it leaves in a TRecordView
 * without range checks of their own. ImportShapefiles reads the attribute lines, loads both
 * buffers, takes one part kind for the whole file from its header, and pairs line i with index
 * entry i. Positions and lengths of records come from the index alone; the header at the start of
 * a record is skipped, not compared.
 */
#include "mapengine/objects/KShapefileImport.h"

#include "appframework/dialogs/KFileDialogs.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/text/KCResStrings.h"
#include "itemframework/text/KCTextCase.h"
#include "itemframework/records/SafeFile.h"
#include "mapengine/objects/KAdjustableMO.h"
#include "platform/system/DbfTable.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

namespace {

enum : uint16_t {
    rsIllegalFileFormat = 65242,
    rsImportError = 65243,
    rsSelectShapefiles = 64470,
    rsThreeShapefiles,
};

std::string Text(uint16_t Id)
{
    static const TKResString texts[] = {
        {rsSelectShapefiles, "Select ESRI shapefiles"},
        {rsThreeShapefiles, "The import requires the following three ESRI Shapefiles: *.shp, "
                            "*.shx and *.dbf."},
    };
    // The initialiser of a local static runs once, on the first call, so both texts are registered
    // before the first LoadResString and not again after it.
    static const bool done = [] {
        RegisterResStrings(texts);
        return true;
    }();
    (void)done;
    return LoadResString(Id);
}

std::string Illegal(const std::string& FileName)
{
    return Text(rsIllegalFileFormat) + "(" + FileName + ")";
}

constexpr size_t HeaderBytes = 100;
constexpr int32_t FileCode = 9994;
constexpr int32_t NullShape = 0;
constexpr int32_t PolyLineShape = 3;
constexpr int32_t PolygonShape = 5;
// Record bytes: 8 of header, then type, box, part and point counts.
constexpr int64_t RecordHead = 8;
// 4 bytes of type, 32 of box (four doubles) and 4 for each of the two counts make 44. With the 8
// of header before them, the part starts begin at byte 52 of a record.
constexpr int64_t ContentFixed = 44;

int32_t LE32(const uint8_t* p)
{
    return int32_t(LoadLE32(p));
}

double LEDouble(const uint8_t* p)
{
    // The bytes are copied in the machine's own order, so this relies on a little-endian machine.
    // Copying, rather than casting the pointer, allows for coordinates that do not lie at a
    // multiple of 8.
    double d;
    std::memcpy(&d, p, 8);
    return d;
}

// Round half to even, as the map grid is rounded everywhere; false outside 32 bits. Adding and
// taking away 1.5 x 2^52 rounds in the default mode without a call into the maths library.
bool MetresToMap(double Metres, MapUnit& Value)
{
    // Between 2^52 and 2^53 neighbouring doubles are 1 apart, so the sum has no room for a
    // fraction. 0.25 m gives 2.5 and becomes 2; 0.75 m gives 7.5 and becomes 8.
    constexpr double Magic = 6755399441055744.0;
    const double v = Metres * 10.0;
    if (!(std::fabs(v) < 4.0e9)) // also NaN
        return false;
    // The exact range is tested after rounding, because rounding can cross the limit: 2147483647.4
    // becomes 2147483647 and fits, while 2147483647.5 becomes 2147483648 and is refused.
    const double r = (v + Magic) - Magic;
    if (r < double(std::numeric_limits<int32_t>::min()) ||
        r > double(std::numeric_limits<int32_t>::max()))
        return false;
    Value = MapUnit(r);
    return true;
}

// A record that has passed every check.
struct TRecordView {
    // The pointers lead into the ".shp" buffer, so a view must not outlive it. ViewRecord fills
    // the fields as it goes: after Bad or Null the later ones may be unset or unchecked.
    const uint8_t* Rec = nullptr;
    int32_t Type = 0;
    int32_t Parts = 0;
    int32_t Points = 0;
    const uint8_t* Starts = nullptr;
    const uint8_t* Coords = nullptr;
};

// With CheckPoints false the coordinates are left to the conversion, which checks them as it
// goes, so a record is read once.
TKShapefileRecordState ViewRecord(const TKShapefile& File, int32_t Index, TRecordView& View,
                                  bool CheckPoints = true)
{
    int32_t length = 0;
    const uint8_t* rec = ShapefileRecord(File, Index, length);
    if (!rec || length < RecordHead + 4)
        return TKShapefileRecordState::Bad;
    const int64_t content = int64_t(length) - RecordHead;
    View.Rec = rec;
    View.Type = LE32(rec + 8);
    // Asked before the type comparison, since a null shape may stand in a file of any type and its
    // content may be just the 4 type bytes.
    if (View.Type == NullShape)
        return TKShapefileRecordState::Null;
    // Reading the file's type at byte 32 is within bounds here: ShapefileRecord only returns a
    // record that starts at byte 100 or later and ends inside the file.
    if (View.Type != LE32(File.Shp + 32) || content < ContentFixed)
        return TKShapefileRecordState::Bad;
    View.Parts = LE32(rec + 44);
    View.Points = LE32(rec + 48);
    // Both products are taken in 64 bits, so a huge count cannot wrap round to a small size. One
    // part of 5 points needs 44 + 4 + 80 = 128 content bytes; content longer than needed is
    // accepted.
    if (View.Parts < 0 || View.Points < 0 ||
        ContentFixed + 4 * int64_t(View.Parts) + 16 * int64_t(View.Points) > content)
        return TKShapefileRecordState::Bad;
    View.Starts = rec + 52;
    View.Coords = View.Starts + 4 * int64_t(View.Parts);
    // No points and no parts is an empty shape, treated like a null one; parts without points
    // contradict themselves.
    if (View.Points == 0)
        return View.Parts == 0 ? TKShapefileRecordState::Null : TKShapefileRecordState::Bad;
    // Starts must rise strictly from 0 and stay below the point count, so each part has at least
    // one point and WritePart can subtract neighbouring starts without a zero or negative length.
    int64_t previous = -1;
    for (int32_t j = 0; j < View.Parts; ++j) {
        const int64_t start = LE32(View.Starts + 4 * j);
        if ((j == 0 && start != 0) || start <= previous || start >= View.Points)
            return TKShapefileRecordState::Bad;
        previous = start;
    }
    if (View.Parts == 0)
        return TKShapefileRecordState::Bad;
    for (int64_t k = 0; CheckPoints && k < 2 * int64_t(View.Points); ++k) {
        MapUnit v;
        if (!MetresToMap(LEDouble(View.Coords + 8 * k), v))
            return TKShapefileRecordState::Bad;
    }
    return TKShapefileRecordState::Shape;
}

// A packed point takes 8 bytes, and so does each entry of the part table. With 2 parts and 9
// points a polyline needs 72 bytes, as its part starts are dropped, and a multipart polygon (2 +
// 9) x 8 = 88.
int64_t DataSize(const TRecordView& View, uint8_t Kind)
{
    if (Kind == skPolyline)
        return int64_t(View.Points) * 8;
    if (Kind == skMultipartPolygon)
        return (int64_t(View.Parts) + View.Points) * 8;
    return 0;
}

// False at the first coordinate that does not convert.
bool WritePart(const TRecordView& view, uint8_t* Data, const uint8_t* DataBase,
               TKShapePart* PartHeader, uint8_t Kind)
{
    // Data must have room for DataSize(view, Kind) bytes. The part table, if there is one, comes
    // first and the points of all parts follow it without gaps.
    uint8_t* out = Data;
    int32_t attribute = 0;
    if (Kind == skMultipartPolygon) {
        attribute = view.Parts;
        for (int32_t j = 0; j < view.Parts; ++j) {
            // An entry holds the part's point count, with 0 as its second number. Starts 0 and 5
            // with 9 points give the entries 5 and 4; the last part ends at the point count, as no
            // further start follows it.
            const int32_t start = j == 0 ? 0 : LE32(view.Starts + 4 * j);
            const int32_t end = j + 1 < view.Parts ? LE32(view.Starts + 4 * (j + 1)) : view.Points;
            StorePackedPoint(out, {end - start, 0});
            out += MultipartEntryBytes;
        }
    }
    TKMapRect bounds = EmptyMapRect;
    for (int32_t k = 0; k < view.Points; ++k) {
        const uint8_t* c = view.Coords + 16 * int64_t(k);
        TKMapPoint p;
        // Points before the failing one are already in Data by then, but the part header is not
        // written. ShapefileRecordToPart has had the coordinates checked beforehand;
        // BuildShapefileRecord has not, and throws its buffer's content away on false.
        if (!MetresToMap(LEDouble(c), p.x) || !MetresToMap(LEDouble(c + 8), p.y))
            return false;
        StorePackedPoint(out, p);
        out += 8;
        // Only the first point has to deal with the empty rectangle; from then on the bounds are
        // real and can be widened directly. Top keeps the largest y and Bottom the smallest.
        if (k == 0)
            bounds = ExtendMapRect(bounds, p);
        else {
            bounds.Left = std::min(bounds.Left, p.x);
            bounds.Right = std::max(bounds.Right, p.x);
            bounds.Top = std::max(bounds.Top, p.y);
            bounds.Bottom = std::min(bounds.Bottom, p.y);
        }
    }
    InitShapePart(PartHeader, Kind, bounds, uint32_t(DataSize(view, Kind)),
                  int32_t(Data - DataBase), attribute);
    return true;
}

// Ends the list's update bracket also when an exception passes.
class TUpdateBracket {
public:
    explicit TUpdateBracket(TKC* Item) : FItem(Item) { FItem->BeginUpdate(); }
    ~TUpdateBracket() { FItem->EndUpdate(); }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    TKC* FItem;
};

std::string LoadShapefilePart(const std::string& FileName,
                              std::optional<std::vector<uint8_t>>& Buffer)
{
    uint64_t size = 0;
    std::string error = LoadFileToBuffer(FileName, ShapefileLimit, Buffer, size);
    // An error from reading is passed on as it is. When the result is empty, Buffer is sure to
    // hold a file with a sound header, and ImportShapefiles relies on this when it dereferences
    // both buffers.
    if (error.empty() && (!Buffer || !IsShapefileHeader(Buffer->data(), Buffer->size())))
        error = Illegal(FileName);
    return error;
}

// The attribute table of a shapefile: the name given when it already ends in ".dbf" in any
// case, else the name with ".DBF" or, as file systems tell case apart, ".dbf".
std::filesystem::path DbfPath(const std::string& DbfFile)
{
    std::filesystem::path p(DbfFile);
    if (UpCaseText(p.extension().string()) == ".DBF")
        return p;
    // The extension is replaced, not appended: "roads.shp" leads to "roads.DBF".
    std::filesystem::path upper = p;
    upper.replace_extension(".DBF");
    std::error_code ec;
    if (std::filesystem::exists(upper, ec))
        return upper;
    // This name is returned without a test that it exists; ReadDbfRecords does that.
    p.replace_extension(".dbf");
    return p;
}

std::string UpperStem(const std::string& FileName)
{
    return UpCaseText(std::filesystem::path(FileName).stem().string());
}

} // namespace

int32_t ReadBigEndianInt32(const uint8_t* Address)
{
    // Each byte is widened to unsigned before the shift, since a first byte of 128 or more would
    // not fit a signed int when moved up by 24. The bytes 00 00 27 0A give 9994.
    return int32_t(uint32_t(Address[0]) << 24 | uint32_t(Address[1]) << 16 |
                   uint32_t(Address[2]) << 8 | uint32_t(Address[3]));
}

bool IsShapefileHeader(const uint8_t* Buffer, size_t Size)
{
    // More than 100 bytes also makes the reads at 0 and 24 below lie inside the buffer. A file of
    // nothing but a header is refused.
    if (!Buffer || Size <= HeaderBytes)
        return false;
    // The stored length counts 16-bit words, so a file of 236 bytes must say 118. It is doubled in
    // 64 bits so that a large stored value cannot overflow.
    return ReadBigEndianInt32(Buffer) == FileCode &&
           int64_t(ReadBigEndianInt32(Buffer + 24)) * 2 == int64_t(Size);
}

uint8_t ShapefileKindToPartKind(const uint8_t* ShpBuffer)
{
    // The type at byte 32 is little-endian, unlike the file code and length in the same header.
    // The buffer must hold at least 36 bytes, which IsShapefileHeader ensures for the import.
    switch (LE32(ShpBuffer + 32)) {
    case PolyLineShape:
        return skPolyline;
    case PolygonShape:
        return skMultipartPolygon;
    default:
        return skUnknown;
    }
}

int32_t ShapefileEntryCount(const TKShapefile& File)
{
    if (!File.Shx || File.ShxSize < HeaderBytes)
        return 0;
    // Division drops an incomplete last entry: 124 bytes give (124 - 100) / 8 = 3 entries, and so
    // do 130.
    return int32_t((File.ShxSize - HeaderBytes) / 8);
}

const uint8_t* ShapefileRecord(const TKShapefile& File, int32_t Index, int32_t& Length)
{
    Length = 0;
    if (!File.Shp || Index < 0 || Index >= ShapefileEntryCount(File))
        return nullptr;
    const uint8_t* entry = File.Shx + HeaderBytes + 8 * size_t(Index);
    // Offset and content length are counted in 16-bit words. An entry of 50 and 64 means a record
    // at byte 100 with 128 bytes of content, so Length becomes 136.
    const int64_t offset = 2 * int64_t(ReadBigEndianInt32(entry));
    const int64_t content = 2 * int64_t(ReadBigEndianInt32(entry + 4));
    // An offset below 100 would point into the file header, and a negative one is caught by the
    // same test. The sum is made in 64 bits, so it cannot wrap past the size test.
    if (offset < int64_t(HeaderBytes) || content < 0 ||
        offset + RecordHead + content > int64_t(File.ShpSize))
        return nullptr;
    Length = int32_t(content + RecordHead);
    return File.Shp + offset;
}

TKMapPoint ShapefilePointToMap(const uint8_t* Address)
{
    // A coordinate that does not convert stays 0, with no sign of it to the caller.
    TKMapPoint p{0, 0};
    MetresToMap(LEDouble(Address), p.x);
    MetresToMap(LEDouble(Address + 8), p.y);
    return p;
}

TKShapefileRecordState CheckShapefileRecord(const TKShapefile& File, int32_t Index, uint8_t Kind)
{
    TRecordView view;
    const TKShapefileRecordState state = ViewRecord(File, Index, view);
    // Kind only matters for a record with geometry; a null shape is reported as Null whatever the
    // kind.
    if (state == TKShapefileRecordState::Shape && Kind != skPolyline && Kind != skMultipartPolygon)
        return TKShapefileRecordState::Bad;
    return state;
}

int64_t ShapefileRecordDataSize(const TKShapefile& File, int32_t Index, uint8_t Kind)
{
    TRecordView view;
    if (ViewRecord(File, Index, view) != TKShapefileRecordState::Shape)
        return 0;
    return DataSize(view, Kind);
}

bool ShapefileRecordToPart(const TKShapefile& File, int32_t Index, uint8_t* Data,
                           const uint8_t* DataBase, TKShapePart* PartHeader, uint8_t Kind)
{
    TRecordView view;
    if ((Kind != skPolyline && Kind != skMultipartPolygon) ||
        ViewRecord(File, Index, view) != TKShapefileRecordState::Shape)
        return false;
    return WritePart(view, Data, DataBase, PartHeader, Kind);
}

TKShapefileRecordState BuildShapefileRecord(const TKShapefile& File, int32_t Index, uint8_t Kind,
                                            std::vector<uint8_t>& Record)
{
    Record.clear();
    TRecordView view;
    // The coordinates are not yet checked here, so Shape at this point covers only type, counts
    // and part starts; WritePart gives the final word.
    const TKShapefileRecordState state = ViewRecord(File, Index, view, false);
    if (state != TKShapefileRecordState::Shape)
        return state;
    if (Kind != skPolyline && Kind != skMultipartPolygon)
        return TKShapefileRecordState::Bad;
    const int64_t size = ShapeRecordSize(1, DataSize(view, Kind));
    Record.assign(size_t(size), 0);
    // These pointers lead into Record, which must not grow or shrink until the part is written.
    TKShapeRecord* rec = Record.data();
    // The header goes in first, because the place of the data area is then asked for from the
    // record alone. Its bounds start empty and take in the part's once WritePart has worked them
    // out.
    WriteShapeRecordHeader(rec, ShapeRecordTag, 0, uint32_t(size), EmptyMapRect, 1);
    TKShapePart* part = ShapePartHeader(rec, 1);
    uint8_t* base = rec + ShapeDataAreaOffset(rec);
    const bool converted = WritePart(view, base, base, part, Kind);
    SetShapeRecordBounds(rec, UnionMapRects(GetShapeRecordBounds(rec), ShapePartBoundsOf(part)));
    // The checks above leave nothing the record could fail on; the validator keeps it so.
    if (!converted || !ValidateShapeRecord(rec, Record.size()).empty()) {
        Record.clear();
        return TKShapefileRecordState::Bad;
    }
    return state;
}

bool ReadDbfRecords(const std::string& DbfFile, TStringList& Lines, int32_t Start, int32_t Max)
{
    // Cleared before any test, so a false result leaves no old lines behind.
    Lines.Clear();
    const std::filesystem::path path = DbfPath(DbfFile);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    TDbfTable table;
    if (!table.Open(path.string()))
        return false;
    const int32_t records = table.RecordCount();
    // An empty table fails here even with Start 0, so ImportShapefiles reports it as an illegal
    // file.
    if (Start < 0 || Start >= records)
        return false;
    const int32_t fields = table.FieldCount();
    for (int32_t r = Start; r < records && Lines.Count() < Max; ++r) {
        // A table without fields has nothing to name an object by: its records give no lines, yet
        // the call succeeds.
        if (fields <= 0)
            continue;
        std::string line;
        for (int32_t f = 0; f < fields; ++f) {
            if (f > 0)
                line += ',';
            line += '"' + table.FieldText(r, f) + '"';
        }
        Lines.Add(line);
    }
    return true;
}

bool SelectShapefiles(std::string& Shp, std::string& Shx, std::string& Dbf,
                      const std::string& Folder, bool Warn)
{
    TKFileDialogParams params;
    params.Title = Text(rsSelectShapefiles);
    params.InitialDir = Folder;
    params.Options =
        ofAllowMultiSelect | ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing;
    std::vector<std::string> files;
    // Cancelling returns before the three names are touched and shows no message, whatever Warn
    // says.
    if (!FileDialogs().OpenFileNames(params, files))
        return false;
    Shp.clear();
    Shx.clear();
    Dbf.clear();
    // Files are told apart by extension alone, so the order of selection does not matter. Of two
    // with the same extension the later wins, and other files are ignored.
    for (const std::string& f : files) {
        const std::string ext = UpCaseText(std::filesystem::path(f).extension().string());
        if (ext == ".SHP")
            Shp = f;
        else if (ext == ".SHX")
            Shx = f;
        else if (ext == ".DBF")
            Dbf = f;
    }
    // Names are compared without folder or case, so "Roads.shp" and "ROADS.DBF" belong together.
    // After a mismatch the strings keep what was chosen, so only a true result makes them usable.
    if (!Shp.empty() && !Shx.empty() && !Dbf.empty() && UpperStem(Shp) == UpperStem(Shx) &&
        UpperStem(Shp) == UpperStem(Dbf))
        return true;
    if (Warn)
        ShowError(Text(rsThreeShapefiles));
    return false;
}

void TKAdjustableMOList::ImportShapefiles(const std::string& ShpFile, const std::string& ShxFile,
                                          std::string& Error, const std::string& DbfFile)
{
    // Every return below, early or not, closes the update through this object.
    TUpdateBracket bracket(this);
    Error.clear();
    TStringList lines;
    if (!ReadDbfRecords(DbfFile, lines, 0, ShapefileMaxObjects)) {
        Error = Illegal(DbfFile);
        return;
    }
    std::optional<std::vector<uint8_t>> shp, shx;
    Error = LoadShapefilePart(ShpFile, shp);
    if (Error.empty())
        Error = LoadShapefilePart(ShxFile, shx);
    if (!Error.empty())
        return;
    // This only points into shp and shx, which therefore have to stay unchanged until the loop
    // ends.
    const TKShapefile file{shp->data(), shp->size(), shx->data(), shx->size()};
    const uint8_t kind = ShapefileKindToPartKind(file.Shp);
    // Only lines and areas make map data; any other file makes no object at all.
    if (kind == skUnknown) {
        Error = Illegal(ShpFile);
        return;
    }
    const int32_t entries = ShapefileEntryCount(file);
    // A folder's record keeps at most MaxBufCount children: an import that would pass it is
    // refused whole, so the folder can still be saved.
    const int64_t adding = std::min<int64_t>(lines.Count(), entries);
    if (GetCount() + adding > int64_t(MaxBufCount)) {
        Error = "The folder \"" + GetName() + "\" holds " + std::to_string(GetCount()) +
                " objects: the " + std::to_string(adding) + " of \"" + ShpFile +
                "\" would pass the " + std::to_string(MaxBufCount) +
                " a folder can keep. Import them into another folder.";
        return;
    }
    for (int32_t i = 0; i < lines.Count() && i < entries; ++i) {
        std::vector<uint8_t> record;
        // The record is built before its object is added, so a bad one leaves no empty object. The
        // objects of earlier records stay in the list, and the import ends there with an error.
        const TKShapefileRecordState state = BuildShapefileRecord(file, i, kind, record);
        if (state == TKShapefileRecordState::Bad) {
            Error = Illegal(ShpFile);
            return;
        }
        auto* mo = dynamic_cast<TKAdjustableMO*>(AddChild(TKAdjustableMO::ClassInfo.ClassCode()));
        if (!mo)
            continue;
        // The kind is set even for a null shape, whose object then has a name and a kind but no
        // map data from the file.
        mo->RetypeMO(kind);
        mo->SetName(lines[i]);
        if (state == TKShapefileRecordState::Shape)
            mo->SetMapData(record.size(), record.data());
    }
}

void TKAdjustableMOList::ImportESRIShapefile()
{
    std::string shp, shx, dbf, error;
    if (!SelectShapefiles(shp, shx, dbf, "", true))
        return;
    ImportShapefiles(shp, shx, error, dbf);
    // The message does not mean that nothing was imported: objects added before a bad record are
    // still there.
    if (!error.empty())
        ShowError(Text(rsImportError) + ": " + error);
}

void ImportESRIShapefileTool(void* Sender, const TKCItemList& Items)
{
    for (TKCItem* item : Items)
        if (auto* list = dynamic_cast<TKAdjustableMOList*>(item)) {
            list->ImportESRIShapefile();
            return;
        }
}
