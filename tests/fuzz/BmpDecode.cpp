// fuzz-links: platform
// Any bytes given to the bitmap reader give a picture or an error, never a crash.
#include "platform/graphics/BmpCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBmpPixels out;
    const std::string error = DecodeBmp(data, size, out);
    if (error.empty() && out.Pixels.size() != size_t(out.Width) * size_t(out.Height))
        __builtin_trap();
    return 0;
}
