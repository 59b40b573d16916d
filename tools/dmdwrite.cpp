// tool-links: mapengine padrel_writers
// Writes a compiled map-data file (".cme") and the record of its layer tree from a plain
// description, one entry per line (blank lines and lines from '#' are skipped):
//
//     # name   left bottom right top  columns rows  index  levels
//     roads    0    0      8000  8000 4       4     chin   2
//
// Every object of the pyramid draws a line across its bounds; each level divides its cells by
// the same grid, "chin" with cell offsets, "ched" with exist bits and a table of positions.
// The layer tree (a root with one layer per entry, named after it) goes to <out>.layers.
//
//     dmdwrite description.txt out.cme
#include "itemframework/records/BufCodec.h"
#include "itemframework/records/SafeFile.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "tests/support/writers/DMDWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::vector<uint8_t> LineAcross(const TKMapRect& B)
{
    std::vector<uint8_t> rec(size_t(ShapeRecordSize(1, 16)));
    TKShapeRecord* r = InitShapeRecord(rec.data(), uint32_t(rec.size()), B, 1);
    InitShapePart(ShapePartHeader(r, 1), skPolyline, B, 16, 0, 0);
    StorePackedPoint(GetShapePartData(r, 1), {B.Left, B.Bottom});
    StorePackedPoint(GetShapePartData(r, 1) + 8, {B.Right, B.Top});
    return rec;
}

TDMDObject Pyramid(const TKMapRect& B, uint16_t Columns, uint16_t Rows, TDMDIndexEncoding Index,
                   int Levels)
{
    TDMDObject o;
    o.DrawBounds = B;
    o.MapData = LineAcross(B);
    if (Levels <= 0)
        return o;
    o.Columns = Columns;
    o.Rows = Rows;
    o.Index = Index;
    o.NLAW = B.Right - B.Left;
    o.NLAH = B.Top - B.Bottom;
    const double cw = double(B.Right - B.Left) / Columns, ch = double(B.Top - B.Bottom) / Rows;
    for (int r = 1; r <= Rows; ++r)
        for (int c = 1; c <= Columns; ++c) {
            const TKMapRect cb{B.Left + int32_t(cw * (c - 1)), B.Bottom + int32_t(ch * r),
                               B.Left + int32_t(cw * c), B.Bottom + int32_t(ch * (r - 1))};
            o.Cells.push_back(
                {c + (r - 1) * Columns, {Pyramid(cb, Columns, Rows, Index, Levels - 1)}});
        }
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dmdwrite <description> <out.cme>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "dmdwrite: cannot read %s\n", argv[1]);
        return 1;
    }
    TDMDFixture F;
    auto root = NewItem<TKDMORoot>(nullptr, -1, "Map data");
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        std::istringstream s(line);
        std::string name, index;
        TKMapRect b;
        int columns = 0, rows = 0, levels = 1;
        if (!(s >> name >> b.Left >> b.Bottom >> b.Right >> b.Top >> columns >> rows >> index) ||
            (index != "chin" && index != "ched") || columns < 1 || rows < 1 || columns > 64 ||
            rows > 64 || b.Right <= b.Left || b.Top <= b.Bottom || name.size() > 51) {
            std::fprintf(stderr, "dmdwrite: %s:%d: expected name left bottom right top columns "
                                 "rows chin|ched [levels]\n", argv[1], lineNo);
            return 1;
        }
        s >> levels;
        if (levels < 0 || levels > 4) {
            std::fprintf(stderr, "dmdwrite: %s:%d: levels must be 0 to 4\n", argv[1], lineNo);
            return 1;
        }
        const auto enc = index == "chin" ? TDMDIndexEncoding::ChildInfo : TDMDIndexEncoding::ExistBits;
        F.Entries.push_back({name, Pyramid(b, uint16_t(columns), uint16_t(rows), enc, levels)});
        auto* l = static_cast<TKDMOLayer*>(root->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
        l->SetName(name);
        l->SetFileName(name);
    }
    const std::vector<uint8_t> bytes = WriteDMDFixture(F, nullptr);
    std::string err = SaveBufferToFile(argv[2], bytes.data(), bytes.size());
    if (!err.empty()) {
        std::fprintf(stderr, "dmdwrite: %s\n", err.c_str());
        return 1;
    }
    uint16_t count = 0;
    std::vector<uint8_t> rec(root->GetRecordSize(true, true, false, 0, count));
    TKWriteCursor C(rec.data(), rec.size());
    root->WriteRecord(C, true, true, 0, false);
    err = SaveBufferToFile(std::string(argv[2]) + ".layers", rec.data(), rec.size());
    if (!err.empty()) {
        std::fprintf(stderr, "dmdwrite: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
