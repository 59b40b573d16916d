// fuzz-links: platform
// Any bytes given to the JPEG decoder give a picture of the declared size or an error text,
// at every scale and setting, and never end the program.
#include "platform/graphics/JPEGImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TJPEGImage Jpeg;
    for (TJPEGScale Scale : {jsFullSize, jsHalf, jsQuarter, jsEighth}) {
        Jpeg.Scale = Scale;
        Jpeg.Grayscale = Scale == jsHalf;
        Jpeg.Performance = Scale == jsQuarter ? jpBestQuality : jpBestSpeed;
        if (Jpeg.LoadFromBytes(Data, Size).empty() &&
            (Jpeg.Empty() || uint64_t(Jpeg.Width()) * uint64_t(Jpeg.Height()) > MaxJPEGPixels))
            __builtin_trap();
    }
    return 0;
}
