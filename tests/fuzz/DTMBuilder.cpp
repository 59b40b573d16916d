// fuzz-links: terrain3d
// The terrain model is built from whatever contours the map data holds: damaged shapes, heights
// named or labelled in any way, any grid. Each contour is [kind, height (int16), encoding,
// record length (uint16), record]; the first bytes give the square grid and the map square. The build
// ends in a grid whose every cell has a height once any contour drew, or a conversion error for
// a height that is no number.
#include "itemframework/items/KCException.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/objects/KMapDataFile.h"
#include "terrain3d/KDTMBuilder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TInput {
    const uint8_t* P;
    size_t Left;
    bool Take(void* Out, size_t N)
    {
        if (Left < N)
            return false;
        if (N)
            std::memcpy(Out, P, N);
        P += N;
        Left -= N;
        return true;
    }
};

template <class T> T* Child(TKC* Parent)
{
    return static_cast<T*>(Parent->AddChild(T::ClassInfo.ClassCode()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TInput in{Data, Size};
    uint8_t grid[2];
    int16_t square[3];
    if (!in.Take(grid, 2) || !in.Take(square, sizeof square))
        return 0;
    // The 3D view's grid is square (1000 a side); here from 2 to 161 cells a side.
    const int32_t w = grid[0] % 160 + 2, h = w;
    const int32_t side = (int32_t(uint16_t(square[2])) + 1) * 100;
    const TKMapRect rect{square[0] * 1000, square[1] * 1000 + side, square[0] * 1000 + side,
                         square[1] * 1000};

    auto root = NewItem<TKDMORoot>(nullptr, -1, "Map");
    TKDMOLayerFolder* folders[4] = {};
    const int32_t folderIds[4] = {1003, 1070, 1004, 1071};
    int32_t contours = 0;
    while (contours < 64) {
        uint8_t kind, encoding;
        int16_t height;
        uint16_t length;
        if (!in.Take(&kind, 1) || !in.Take(&height, 2) || !in.Take(&encoding, 1) ||
            !in.Take(&length, 2))
            break;
        std::vector<uint8_t> record(std::min<size_t>(length, in.Left));
        in.Take(record.data(), record.size());
        TKDMOLayer* layer;
        const int which = (kind >> 1) % 5;
        if (which == 4) {
            layer = Child<TKDMOLayer>(root.get());
            layer->SetLayerID(1001);
        } else {
            if (!folders[which]) {
                folders[which] = Child<TKDMOLayerFolder>(root.get());
                folders[which]->SetLayerID(folderIds[which]);
            }
            layer = Child<TKDMOLayer>(folders[which]);
            // Odd kinds name the height in words the way a hand-made tree might.
            const std::string text =
                (kind & 1) ? std::string(reinterpret_cast<const char*>(record.data()),
                                         std::min<size_t>(record.size(), 12))
                           : std::to_string(height);
            layer->SetName(which < 2 ? text + " m" : "Contour");
            layer->SetLabelText(text);
        }
        if (MapDataFileError(record.data(), record.size(), "fuzz").empty()) {
            auto* mo = Child<TKDMO>(layer);
            mo->SetNumber(TKDMO::piRelativeMOData, encoding % 4);
            if (!mo->SetMapData(record.size(), record.data()))
                std::abort(); // a record the file check accepts is taken
        }
        ++contours;
    }

    TDTMBuilder builder;
    try {
        builder.CollectHeightSources(root.get());
    } catch (const EConvertError&) {
        return 0;
    }
    builder.SetMapRect(rect);
    builder.SetGridSize(w, h);
    builder.FillGrid(DTMEmpty);
    builder.Rasterise((grid[0] & 1) != 0);
    const bool drew = builder.GetLowestDrawn() != DTMEmpty;
    builder.CompleteGrid();
    builder.ComputeMinMax();
    if (drew) {
        for (int32_t y = 1; y <= h; ++y)
            for (int32_t x = 1; x <= w; ++x)
                if (builder.GetCellHeight(x, y) == DTMEmpty)
                    std::abort();
        if (builder.GetMin() > builder.GetMax())
            std::abort();
    }
    return 0;
}
