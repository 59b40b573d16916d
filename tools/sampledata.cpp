// tool-links: mapengine appframework padrel_writers
// Compiles the bundled sample map of New Zealand from the extracts of data/sources/ into the
// program folder: "Padrel.cme", the relief sheets under "GeoImages", "ATTRIBUTION.md", and the
// default layer tree "Padrel.ml" unless the folder holds one that has been saved since (the
// user's, which is kept).
//
//     sampledata <sources folder> <program folder>
//
// The build runs it whenever a source or the tool changes.
#include "itemframework/records/SafeFile.h"
#include "tools/SampleMapCompiler.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sampledata <sources folder> <program folder>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string sources = argv[1], program = argv[2];
    TSampleMapSources S;
    std::string err = ReadSampleMapSources(sources, S);
    TSampleMap M;
    if (err.empty())
        err = CompileSampleMap(S, M);
    bool treeWritten = false;
    if (err.empty())
        err = WriteSampleMap(M, program, treeWritten);
    if (err.empty())
        err = CopyFileSafely(sources + "/ATTRIBUTION.md", program + "/ATTRIBUTION.md");
    if (!err.empty()) {
        std::fprintf(stderr, "sampledata: %s\n", err.c_str());
        return 1;
    }
    size_t sheetBytes = 0;
    for (const TSampleMapFile& f : M.Sheets)
        sheetBytes += f.Bytes.size();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("sampledata: %s %zu KB, %zu sheets %zu KB, %s%s, %.1f s\n", SampleMapDataName,
                M.MapData.size() / 1024, M.Sheets.size(), sheetBytes / 1024, SampleLayerTreeName,
                treeWritten ? " written" : " kept (already there)", seconds);
    return 0;
}
