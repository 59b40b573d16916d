// fuzz-links: mapengine
// Colour schemes come from disk and from other users, gradient texts from scheme files and
// the property dialog: any bytes end in loaded values or an error text, never in a read past
// the input. An input starting with 'G' is a gradient text; any other is a scheme file, whose
// header words are fixed up so that the damage reaches the record reader.
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/legend/KMultiGradient.h"
#include "tests/fuzz/FuzzApplication.h"
#include "tests/fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t AppCode = 123123123;

void Put32(std::vector<uint8_t>& B, size_t At, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        B[At + i] = uint8_t(V >> (8 * i));
}

void RunGradient(const uint8_t* Data, size_t Size)
{
    TKColorPosList stops;
    stops.SetText(std::string(reinterpret_cast<const char*>(Data), Size));
    (void)stops.GetText();
    for (double f : {-1.0, 0.0, 0.3, 0.5, 1.0, 2.0})
        (void)stops.ColorAt(f);
}

void RunScheme(const uint8_t* Data, size_t Size)
{
    std::vector<uint8_t> bytes(Data, Data + Size);
    if (bytes.size() >= 40) {
        Put32(bytes, 0, uint32_t(bytes.size()));
        Put32(bytes, 4, 123123123);
    }
    const std::string file = std::string(FuzzFolder()) + "/scheme.SCH";
    WriteFuzzFile(file, bytes.data(), bytes.size());

    // A small layer tree for the scheme to match: a layer and a gradient folder.
    auto root = NewItem<TKDMORoot>(nullptr, -1, "Map");
    auto* layer = static_cast<TKDMOLayer*>(root->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
    layer->SetCategory("Roads");
    layer->SetLayerID(10);
    layer->SetPropertyFlags(4);
    auto* folder =
        static_cast<TKDMOLayerFolder*>(root->AddChild(TKDMOLayerFolder::ClassInfo.ClassCode()));
    folder->SetCategory("Contours");
    folder->SetLayerID(11);
    folder->SetChildPropertyFlags(2);
    for (int i = 0; i < 3; ++i)
        folder->AddChild(TKDMOLayer::ClassInfo.ClassCode());

    TDMOLegend legend;
    legend.SetLayerRoot(root.get());
    std::string error;
    legend.LoadFromFile(file, AppCode, error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    EnsureFuzzApplication();
    if (Size > 0 && Data[0] == 'G')
        RunGradient(Data + 1, Size - 1);
    else
        RunScheme(Data, Size);
    return 0;
}
