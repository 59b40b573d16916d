// fuzz-links: gps
// Bytes from a serial line are whatever the device sends: cut into reads of arbitrary sizes,
// they go through framing, the sentence check and split, the decoder and the waypoint list.
// The first byte seeds the read sizes, the second picks units, the download guard and whether
// any event is assigned; the rest is the line. Nothing may crash, and the framing buffer never
// holds more than 1024 characters.
#include "gps/GPS.h"

#include "tests/support/GPSEventRecorder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const uint8_t mode = data[1];
    std::string_view line(reinterpret_cast<const char*>(data + 2), size - 2);

    TGPS gps;
    GPSEventRecorder events;
    if ((mode & 0x80) == 0)
        events.Attach(gps);
    gps.SetSpeedUnit(static_cast<TSpeedUnit>(mode % 3));
    gps.SetDistanceUnit(static_cast<TDistanceUnit>(mode / 3 % 3));
    SetRouteDownloadGuard((mode & 0x40) != 0);
    while (!line.empty()) {
        seed = seed * 1103515245u + 12345u;
        const size_t chunk = std::min<size_t>(line.size(), 1 + (seed >> 16) % 97);
        gps.ReceiveBytes(line.substr(0, chunk));
        line.remove_prefix(chunk);
        if (gps.Framer().Buffer().size() > TNMEAFramer::MaxBuffer) {
            std::fprintf(stderr, "framing holds %zu characters\n", gps.Framer().Buffer().size());
            std::abort();
        }
    }
    SetRouteDownloadGuard(false);
    return 0;
}
