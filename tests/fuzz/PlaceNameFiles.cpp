// fuzz-links: product
// The place-name files come from the data CD: any bytes give categories and hits or a read
// error, never a crash or a read past a file. The input is cut into the category file, the
// index and the names file by two 16-bit lengths at its front.
#include "itemframework/items/KCException.h"
#include "product/search/PDPlaceSearch.h"
#include "tests/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const size_t categories = std::min<size_t>(data[0] | (data[1] << 8), size - 4);
    const size_t index = std::min<size_t>(data[2] | (data[3] << 8), size - 4 - categories);
    const uint8_t* p = data + 4;
    const std::string folder = std::string(FuzzFolder()) + "/";
    WriteFuzzFile(folder + "NZNames.pnc", p, categories);
    WriteFuzzFile(folder + "NZNames.pni", p + categories, index);
    WriteFuzzFile(folder + "NZNames.pnn", p + categories + index, size - 4 - categories - index);
    WriteFuzzFile(folder + "NZRoadNames.pni", p + categories, index);
    WriteFuzzFile(folder + "NZRoadNames.pnn", p + categories + index,
                  size - 4 - categories - index);

    TPDSearchControler s;
    s.SetDataFolder(folder);
    s.LoadCategories();
    for (int i = 0; i < s.Categories.Count(); i += 2)
        s.SelectedCategories.AddObject(s.Categories[i], s.Categories.Objects(i));
    const TKMapRect view{-100000000, 100000000, 100000000, -100000000};
    for (int32_t scope : {ssAllCategories, ssSelectedCategories, ssRoadNames, ssCurrentResults}) {
        try {
            s.Run("a b", scope, false, view, scope == ssCurrentResults, false, true,
                  scope == ssRoadNames, 200, scope % 4);
        } catch (const TKCException&) {
        }
        if (s.ResultNames.Count() != s.ResultDetails.Count() ||
            s.ResultNames.Count() != s.ResultPositions.Count() || s.Preloading)
            __builtin_trap();
    }
    return 0;
}
