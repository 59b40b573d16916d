// fuzz-links: tools
// Any bytes given to the sample-source readers give shapes, points and images or an error,
// never a crash; a failed read leaves nothing behind.
#include "tools/SampleSources.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<TSampleRing> rings;
    if (!ParseSampleRings(text, rings).empty() && !rings.empty())
        __builtin_trap();
    for (const TSampleRing& r : rings)
        if (r.Points.size() < 3)
            __builtin_trap();
    std::vector<TSampleLine> lines;
    ParseSampleLines(text, lines);
    std::vector<TSampleContour> contours;
    ParseSampleContours(text, contours);
    std::vector<TSamplePlace> places;
    if (!ParseSamplePlaces(text, places).empty() && !places.empty())
        __builtin_trap();
    std::vector<TSamplePeak> peaks;
    ParseSamplePeaks(text, peaks);
    TSampleRelief relief;
    const std::string err = ParseSampleRelief(text, relief);
    if (err.empty() && relief.Pixels.size() != size_t(relief.Width) * size_t(relief.Height))
        __builtin_trap();
    return 0;
}
