#pragma once

// Layer trees bound to ".cme" files written by the DMD writer, with fresh singletons (observers,
// codes, process gate, compiled-file manager) for every test.

#include "appframework/control/KProcessGate.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOCrecheControl.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/support/ShapeRecordWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/writers/DMDWriter.h"

#include <memory>
#include <string>

inline void ReleaseDMDSingletons()
{
    delete TKCCompiledFileManager::AccessInstance(0);
    delete TKProcessGate::AccessInstance(0);
    ReleaseItemSingletons();
}

// A shape record of one polyline across Bounds.
inline std::vector<uint8_t> LineAcross(const TKMapRect& B)
{
    return TShapeRecordWriter(0).Line(2, {{B.Left, B.Bottom}, {B.Right, B.Top}}).Bytes();
}

// Bounds (0, 1000) x (0, 1000) in Columns x Rows cells; every cell holds a record with map data.
inline TDMDObject GridObject(uint16_t Columns, uint16_t Rows, TDMDIndexEncoding Encoding,
                             int32_t Side = 1000)
{
    TDMDObject top;
    top.DrawBounds = {0, Side, Side, 0};
    top.Columns = Columns;
    top.Rows = Rows;
    top.NLAW = top.NLAH = Side;
    top.Index = Encoding;
    top.MapData = LineAcross(top.DrawBounds);
    const int32_t cw = Side / Columns, ch = Side / Rows;
    for (int32_t r = 1; r <= Rows; ++r)
        for (int32_t c = 1; c <= Columns; ++c) {
            TDMDObject cell;
            cell.DrawBounds = {(c - 1) * cw, r * ch, c * cw, (r - 1) * ch};
            cell.MapData = LineAcross(cell.DrawBounds);
            top.Cells.push_back({c + (r - 1) * Columns, {cell}});
        }
    return top;
}

class DMDTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReleaseDMDSingletons();
        Manager = static_cast<TDMDCompiledFileManager*>(
            KAccessInstance<TKCCompiledFileManager, TDMDCompiledFileManager>(1));
        Root = NewItem<TKDMORoot>(nullptr, -1, "Map");
    }
    void TearDown() override
    {
        Root.reset();
        ReleaseDMDSingletons();
    }

    TKDMOLayer* AddLayer(TKC* Parent, const std::string& FileName)
    {
        auto* l = static_cast<TKDMOLayer*>(Parent->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
        l->SetFileName(FileName);
        return l;
    }
    // Writes F as Name in the temporary folder, registers it and refreshes.
    void Register(const TDMDFixture& F, const std::string& Name = "Map.cme")
    {
        ASSERT_TRUE(SaveDMDFile(Dir.File(Name), WriteDMDFixture(F, &Layout)));
        Manager->AddSearchDir(Dir.Path().string());
        Manager->AddRef(Name, false);
        Manager->AddClient(Root.get());
        Manager->Refresh(false);
    }
    static TKDMO* Top(TKDMOLayer* L)
    {
        return L->GetCount() > 0 ? dynamic_cast<TKDMO*>(L->GetItem(0)) : nullptr;
    }

    TempDir Dir;
    TDMDLayout Layout;
    TDMDCompiledFileManager* Manager = nullptr;
    std::unique_ptr<TKDMORoot> Root;
};
