// fuzz-links: routing
// One input is cut into the five files of a road network and a route to find:
// 4 x u16 sizes of ".rdn", ".rdx", ".rdp" and ".rnx", one byte of switches (bits 0-6 the road
// options, bit 7 the extensive search), start and end point (4 x i32), then the files in that
// order and the rest as ".rnn".
#include "routing/KRouteFinding.h"
#include "tests/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const Extensions[] = {".rdn", ".rdx", ".rdp", ".rnx", ".rnn"};

int32_t Int32(const uint8_t* P)
{
    return int32_t(uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 |
                   uint32_t(P[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    constexpr size_t Head = 8 + 1 + 16;
    if (Size < Head)
        return 0;
    size_t rest = Size - Head;
    const uint8_t* p = Data + Head;
    const std::string base = std::string(FuzzFolder()) + "/Net";
    for (int i = 0; i < 5; ++i) {
        const size_t n =
            i < 4 ? std::min<size_t>(size_t(Data[2 * i] | Data[2 * i + 1] << 8), rest) : rest;
        WriteFuzzFile(base + Extensions[i], p, n);
        p += n;
        rest -= n;
    }
    const uint8_t switches = Data[8];
    TKRouteSolver solver;
    solver.SetOptions(switches & 1, switches & 2, switches & 4, switches & 8, switches & 16,
                      switches & 32, switches & 64);
    solver.Options().DetourFactor = switches & 128 ? 5.0 : 1.5;
    if (!solver.LoadNetwork(base + ".rdn"))
        return 0;
    std::vector<std::string> names;
    std::vector<int32_t> counts, nodes;
    std::vector<std::vector<TKMapPoint>> points;
    const bool found = solver.FindRoute(
        {Int32(Data + 9), Int32(Data + 13)}, {Int32(Data + 17), Int32(Data + 21)},
        [&](void*, TKRouteSolver*, int32_t Percent) {
            if (Percent < 0 || Percent > 100)
                std::abort();
        },
        nullptr, names, counts, points, nodes);
    if (names.size() != counts.size() || names.size() != points.size())
        std::abort();
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].size() != size_t(counts[i]) || counts[i] < 2)
            std::abort();
    if (found && nodes.size() < 2)
        std::abort();
    return 0;
}
