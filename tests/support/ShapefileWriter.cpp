/*
 * Turns lists of points and rows of text into files by handing them to shapelib, one record for
 * each shape or row in the order given. Geometry and table are written by separate calls that
 * share nothing, so a caller who wants them to match gives as many rows as shapes, and the same
 * base name for both.
 */
#include "tests/support/ShapefileWriter.h"

#include <shapefil.h>

#include <stdexcept>

void WriteShapefile(const std::string& Base, int32_t Type,
                    const std::vector<TShapefileShape>& Shapes)
{
    SHPHandle shp = SHPCreate(Base.c_str(), Type);
    if (!shp)
        throw std::runtime_error("cannot create shapefile " + Base);
    for (const TShapefileShape& s : Shapes) {
        std::vector<double> x, y;
        for (const auto& [px, py] : s.Points) {
            x.push_back(px);
            y.push_back(py);
        }
        std::vector<int> starts(s.PartStarts.begin(), s.PartStarts.end());
        // A null shape ignores its points but still takes a record, so the shapes after it keep
        // their numbers.
        SHPObject* obj = s.Null
                             ? SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr)
                             : SHPCreateObject(Type, -1, int(starts.size()), starts.data(), nullptr,
                                               int(x.size()), x.data(), y.data(), nullptr, nullptr);
        // Entity number -1 appends.
        SHPWriteObject(shp, -1, obj);
        SHPDestroyObject(obj);
    }
    SHPClose(shp);
}

void WriteDbf(const std::string& FileName, const std::vector<TDbfFieldDef>& Fields,
              const std::vector<std::vector<std::string>>& Rows)
{
    DBFHandle dbf = DBFCreate(FileName.c_str());
    if (!dbf)
        throw std::runtime_error("cannot create table " + FileName);
    for (const TDbfFieldDef& f : Fields)
        DBFAddField(dbf, f.Name.c_str(), f.Type == 'N' ? FTDouble : FTString, f.Width, f.Decimals);
    // A row shorter than Fields leaves its last fields unwritten; surplus values are ignored.
    for (size_t r = 0; r < Rows.size(); ++r)
        for (size_t c = 0; c < Fields.size() && c < Rows[r].size(); ++c) {
            if (Fields[c].Type == 'N')
                DBFWriteDoubleAttribute(dbf, int(r), int(c), std::stod(Rows[r][c]));
            else
                DBFWriteStringAttribute(dbf, int(r), int(c), Rows[r][c].c_str());
        }
    DBFClose(dbf);
}
