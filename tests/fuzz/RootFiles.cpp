// fuzz-links: product
// The program's root files come back with UnpackItem into their own classes: the first byte
// picks "Padrel.ml" (the layer tree), "Padrel.gid" (the geo images), "Padrel.rou" (the
// routes) or "Padrel.dat" (the settings); the rest is the file. Any bytes give the loaded tree
// or the reader's error. A loaded tree is used as the program uses it after a start (the
// terrain builder's heights, the legend's categories, the routes' legs, the saved views) and
// packs to a file that reads back to the same bytes.
#include "appframework/documents/KObjectFile.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "platform/core/StringList.h"
#include "product/app/PDAppFileCode.h"
#include "product/data/PDSettings.h"
#include "product/maps/PDGeoImages.h"
#include "routing/PDRouteClasses.h"
#include "terrain3d/KDTMBuilder.h"
#include "tests/fuzz/FuzzApplication.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<TKCItem> NewRoot(uint8_t Which)
{
    switch (Which) {
    case 0:
        return NewItem<TKDMORoot>(nullptr, -1, "Map Data");
    case 1:
        return NewItem<TPDGeoImages>(nullptr, -1, "Geo-referenced Images");
    case 2:
        return NewItem<TPDRoutes>(nullptr, -1, "Routes");
    default:
        return NewItem<TPDSettings>(nullptr, -1, "Settings");
    }
}

TDMOLegend& Legend()
{
    EnsureFuzzApplication();
    static TDMOLegend* legend = new TDMOLegend();
    return *legend;
}

void UseLayers(TKDMORoot& Root)
{
    TDTMBuilder builder;
    try {
        builder.CollectHeightSources(&Root);
    } catch (const EConvertError&) {
        // A layer named without a height: the 3D view says so and builds from the others.
    }
    Legend().SetLayerRoot(&Root);
    Legend().BuildCategories();
    Legend().SetLayerRoot(nullptr);
}

void UseGeoImages(TPDGeoImages& Images)
{
    TKCFastTraveler walk(&Images);
    for (; !walk.IsDone(); walk.Next())
        if (auto* image = dynamic_cast<TKGeoImage*>(walk.GetCurrent()))
            (void)image->IsVisibleAt(image->GetImageOptions(), 100000.0);
    (void)Images.FindByFileName("NIOPSheet1.CMI", true);
}

void UseRoutes(TPDRoutes& Routes)
{
    (void)Routes.GetTotalsText();
    TKCFastTraveler walk(&Routes);
    for (; !walk.IsDone(); walk.Next())
        if (auto* leg = dynamic_cast<TPDRoute*>(walk.GetCurrent())) {
            (void)leg->GetPoints();
            (void)NextRouteActionText(leg->GetNextAction());
        }
}

void UseSettings(TPDSettings& Settings)
{
    TStringList names;
    Settings.ListGotoNames(names);
}

void Use(TKCItem& Root)
{
    if (auto* layers = dynamic_cast<TKDMORoot*>(&Root))
        UseLayers(*layers);
    else if (auto* images = dynamic_cast<TPDGeoImages*>(&Root))
        UseGeoImages(*images);
    else if (auto* routes = dynamic_cast<TPDRoutes*>(&Root))
        UseRoutes(*routes);
    else if (auto* settings = dynamic_cast<TPDSettings*>(&Root))
        UseSettings(*settings);
}

std::vector<uint8_t> Pack(TKCItem& Root)
{
    return PackItem(&Root, true, PDAppFileCode, 0, 0, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // Each input is a start of its own: the codes an earlier file raised the counter to do
    // not carry over.
    TKUniqueIDManager::ReleaseInstance();
    if (Size < 1)
        return 0;
    const uint8_t which = Data[0] % 4;
    // A copy of exactly the file's bytes, so that a read past it shows under the sanitizers.
    const std::vector<uint8_t> file(Data + 1, Data + Size);
    std::unique_ptr<TKCItem> root = NewRoot(which);
    std::string error;
    try {
        error = UnpackItem(root.get(), file.data(), int64_t(file.size()), PDAppFileCode, 0, true,
                           true, true, true);
    } catch (const std::exception& E) {
        // The loader turns what the readers raise into the file's message.
        error = E.what();
    }
    if (!error.empty())
        return 0;
    Use(*root);

    const std::vector<uint8_t> first = Pack(*root);
    std::unique_ptr<TKCItem> again = NewRoot(which);
    if (!UnpackItem(again.get(), first.data(), int64_t(first.size()), PDAppFileCode, 0, true,
                    true, true, true)
             .empty())
        std::abort(); // what the program saved must read again
    std::vector<uint8_t> second = Pack(*again);
    // The header's sixth word is the day of packing.
    std::copy(first.begin() + 20, first.begin() + 24, second.begin() + 20);
    if (second != first)
        std::abort();
    return 0;
}
