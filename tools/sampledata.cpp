// tool-links: mapengine appframework padrel_writers
// Compiles the bundled sample data of New Zealand from the extracts of data/sources/ into the
// program folder: the map "Padrel.cme", the relief sheets under "GeoImages", the tide ports
// "Padrel.pd", the name files "NZNames.*" and "NZRoadNames.*", the road networks under
// "AutoRoute", "ATTRIBUTION.md", the default layer tree "Padrel.ml" and the colour schemes
// "Padrel.SCH" and "Schemes/Sample Map.SCH" unless the folder holds ones that have been saved
// since (the user's, which are kept), and the icon strip "Padrel.imi" unless the folder holds
// one (which may be the user's own pictures).
//
//     sampledata <sources folder> <program folder>
//
// Every source is read and compiled before the first file is written, so a damaged source
// leaves the folder as it was. The build runs it whenever a source or the tool changes.
#include "itemframework/records/SafeFile.h"
#include "tools/SampleIcons.h"
#include "tools/SampleMapCompiler.h"
#include "tools/SampleNames.h"
#include "tools/SampleRoadNetworks.h"
#include "tools/SampleTides.h"
#include "tools/SyntheticRoads.h"
#include "tides/KCAbsPort.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string WriteFiles(const std::string& Program, const std::vector<TSampleMapFile>& Files)
{
    namespace fs = std::filesystem;
    for (const TSampleMapFile& f : Files) {
        const fs::path path = fs::path(Program) / f.Name;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec)
            return "cannot create " + path.parent_path().string() + ": " + ec.message();
        if (std::string err = SaveBufferToFile(path.string(), f.Bytes.data(), f.Bytes.size());
            !err.empty())
            return err;
    }
    return "";
}

// The icons go in only where there are none: the program writes the strip back when its
// pictures change, so any strip there is the user's.
std::string WriteIconsUnlessThere(const std::string& Program, bool& Written)
{
    namespace fs = std::filesystem;
    Written = false;
    const fs::path path = fs::path(Program) / SampleIconsName;
    std::error_code ec;
    const bool there = fs::exists(path, ec);
    if (ec)
        return "cannot look for " + path.string() + ": " + ec.message();
    if (there)
        return "";
    const std::vector<uint8_t> bytes = DrawSampleIconStrip();
    std::string err = SaveBufferToFile(path.string(), bytes.data(), bytes.size());
    Written = err.empty();
    return err;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sampledata <sources folder> <program folder>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string sources = argv[1], program = argv[2];
    TSampleMapSources S;
    std::vector<TSampleTidePort> ports;
    std::string err = ReadSampleMapSources(sources, S);
    if (err.empty())
        err = ReadSampleTides(sources + "/" + SampleTidesSource, ports);
    TSampleMap M;
    if (err.empty())
        err = CompileSampleMap(S, M);
    std::vector<TSampleMapFile> data(1, {TidePortsFileName, {}}), names, networks;
    if (err.empty())
        err = CompileTidePorts(ports, data[0].Bytes);
    const std::vector<TSampleRoad> roads = err.empty()
                                               ? MakeSyntheticRoads(S.Places, TSampleLand(S.Coast))
                                               : std::vector<TSampleRoad>{};
    if (err.empty())
        err = CompileSampleNames(S.Places, S.Peaks, roads, names);
    if (err.empty())
        err = CompileSampleRoadNetworks(S.Places, roads, networks);
    data.insert(data.end(), names.begin(), names.end());
    data.insert(data.end(), networks.begin(), networks.end());
    bool treeWritten = false;
    if (err.empty())
        err = WriteSampleMap(M, program, treeWritten);
    if (err.empty())
        err = WriteFiles(program, data);
    bool iconsWritten = false;
    if (err.empty())
        err = WriteIconsUnlessThere(program, iconsWritten);
    if (err.empty())
        err = CopyFileSafely(sources + "/ATTRIBUTION.md", program + "/ATTRIBUTION.md");
    if (!err.empty()) {
        std::fprintf(stderr, "sampledata: %s\n", err.c_str());
        return 1;
    }
    size_t sheetBytes = 0, dataBytes = 0;
    for (const TSampleMapFile& f : M.Sheets)
        sheetBytes += f.Bytes.size();
    for (const TSampleMapFile& f : data)
        dataBytes += f.Bytes.size();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("sampledata: %s %zu KB, %zu sheets %zu KB, %s%s, %s%s; %zu tide ports, %zu roads, "
                "%zu more files %zu KB; %.1f s\n",
                SampleMapDataName, M.MapData.size() / 1024, M.Sheets.size(), sheetBytes / 1024,
                SampleLayerTreeName, treeWritten ? " written" : " kept (already there)",
                SampleIconsName, iconsWritten ? " written" : " kept (already there)",
                ports.size(), roads.size(), data.size(), dataBytes / 1024, seconds);
    return 0;
}
