// fuzz-links: platform
// The readers of the system's own tables (mounts, memory, release names) take any bytes.
#include "platform/system/SystemQueries.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const TMountEntry& entry : ParseMountTable(text))
        (void)ClassifyMount({entry.Device.substr(0, 0), entry.MountPoint, entry.FileSystem});
    (void)ParseMemInfo(text);
    (void)ParseOSReleaseName(text);
    int32_t major, minor, build;
    ParseKernelRelease(text, major, minor, build);
    return 0;
}
