// tool-links: padrel_writers
// Writes a sample compiled image file (".cmi") of coloured cells: two tiles with three levels
// each and two overviews, over a 16 km x 8 km rectangle of the map grid near Wellington.
//
//     MakeSampleGeoImage out.cmi [--tiny]
//
// --tiny writes a small file of the same shape (a few hundred bytes per tile), as fuzz seeds.
#include "tests/support/writers/CMIWriter.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.cmi [--tiny]\n", argv[0]);
        return 2;
    }
    const bool Tiny = argc > 2 && std::strcmp(argv[2], "--tiny") == 0;
    constexpr uint32_t Palette[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                     0x00FFFF, 0xFFFFFF, 0xFF00FF, 0xFF8000};
    const MapUnit E0 = 26580000, N0 = 59900000, Side = 80000; // decimetres
    TCMIFixture F;
    F.Bounds = {E0, N0 + Side, E0 + 2 * Side, N0};
    F.Colour = [=](double E, double N) {
        const int Col = int((E - E0) / (Side / 4)), Row = int((N0 + Side - N) / (Side / 4));
        return Palette[(Col + 3 * Row) % 8];
    };
    const uint16_t W = Tiny ? 16 : 400;
    const std::vector<TCMILevelSpec> Levels{
        {W, 2, 2}, {uint16_t(W / 2), 2, 2}, {uint16_t(W / 8), 1, 1}};
    F.Tiles = {{{E0, N0 + Side, E0 + Side, N0}, Levels},
               {{E0 + Side, N0 + Side, E0 + 2 * Side, N0}, Levels}};
    F.OverviewWidths = {uint16_t(W / 2), uint16_t(W / 8)};
    F.TransparentColour = 0xFF00FF;
    F.Quality = Tiny ? 50 : 90;
    const std::string Error = WriteCMIFile(argv[1], F);
    if (!Error.empty()) {
        std::fprintf(stderr, "%s\n", Error.c_str());
        return 1;
    }
    return 0;
}
