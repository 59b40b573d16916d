// fuzz-links: appframework
// The user's icon strip "Padrel.imi" is a bitmap in the program folder: any bytes are refused
// or cut into 32 x 32 icons, a picture of any declared size included, and the icons there are
// saved to a strip that loads back to as many.
#include "appframework/paint/BitMapImageList.h"
#include "tests/fuzz/FuzzApplication.h"
#include "tests/fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    EnsureFuzzApplication();
    const std::string folder = FuzzFolder();
    WriteFuzzFile(folder + "/Padrel.imi", Data, Size);
    TBitMapImageList icons;
    icons.SetWidth(32);
    icons.SetHeight(32);
    for (bool grid : {true, false})
        (void)icons.LoadFromFile(folder + "/Padrel.imi", clFuchsia, grid, true);
    if (icons.GetCount() == 0)
        return 0;
    if (!icons.SaveToFile(folder + "/again.imi"))
        std::abort();
    TBitMapImageList again;
    again.SetWidth(32);
    again.SetHeight(32);
    if (!again.LoadFromFile(folder + "/again.imi", clFuchsia, true, false) ||
        again.GetCount() != icons.GetCount())
        std::abort();
    return 0;
}
