// fuzz-links: mapengine
// Map objects come from data files, the clipboard and compiled maps: any bytes read as a tree
// of map objects give a tree or the reader's error, and whatever tree results draws into a
// small image, at several scales and with every drawing switch, without a read outside its
// records. The input is also offered as a bare shape record.
#include "itemframework/items/KCException.h"
#include "itemframework/records/BufCodec.h"
#include "mapengine/objects/KAdjustableMO.h"
#include "mapengine/objects/KDescribedMO.h"
#include "mapengine/objects/KGraticule.h"
#include "mapengine/objects/KMO.h"
#include "tests/fuzz/FuzzApplication.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"


#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Text needs a running Qt; it ends with the program, so its font caches are freed.
void DrawAll(TKMO& Root)
{
    TBitmap image(64, 48);
    std::vector<TPoint> buffer(64);
    TImageList icons(8, 8);
    TBitmap cell(8, 8);
    icons.Add(cell);
    std::vector<TKMO*> drawn;
    const TKMapRect views[] = {{0, 480, 640, 0}, {-1000, 1000, 1000, -1000}, {0, 48, 64, 0}};
    const double scales[] = {0.1, 1.0, 0.0001};
    for (int v = 0; v < 3; ++v) {
        TKDrawContext dc;
        InitDrawContext(dc, &image.Canvas(), TRect(0, 0, 64, 48), views[v], scales[v]);
        dc.PointBuffer = buffer.data();
        dc.PointBufferCapacity = uint16_t(buffer.size());
        dc.DrawnObjects = &drawn;
        dc.Icons = &icons;
        dc.IgnoreShowScales = v != 2;
        dc.LabelsSecondPass = v == 1;
        dc.ShowVertices = v == 2;
        dc.DrawHidden = v == 0;
        dc.TransparentHatches = true;
        Root.DrawTree(dc);
        TextPartRegion(&Root, 1, dc);
    }
    DrawMapGrid(image.Canvas(), TRect(0, 0, 64, 48), views[0], scales[0], 0, 0, true, 10, 30,
                1000);
}

} // namespace

// Qt keeps its font and paint-engine caches until the process ends; the leak checker is told
// to pass over what those libraries hold, and still checks everything of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6Gui\nleak:libQt6Core\nleak:libfontconfig\nleak:libfreetype\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    EnsureFuzzApplication();
    // A copy of exactly Size bytes, so that a read past the input shows under the sanitizers.
    const std::vector<uint8_t> own(Data, Data + Size);
    {
        auto root = NewItem<TKAdjustableMOList>(nullptr, 1, "root");
        try {
            TKReadCursor r(own.data(), own.size());
            bool skipped = false;
            uint8_t kind = 0;
            root->ReadRecord(r, true, true, true, skipped, kind, nullptr, true);
        } catch (const TKCException&) {
        }
        DrawAll(*root);
    }
    {
        auto mo = NewItem<TKDescribedMO>(nullptr, 2, "bare");
        if (mo->SetMapData(own.size(), own.data()))
            DrawAll(*mo);
    }
    return 0;
}
