// tool-links: tides mapengine appframework
// Makes the tide extract data/sources/tides.txt from the official LINZ tide tables (one CSV a
// port and year, "<Port>_<year>.csv"): the ports inside the sample map's box, in standard time,
// each event marked high or low. Ports outside the box and days the tables cannot hold are
// named on the output and in the extract's comments.
//
//     tideextract <folder of the CSV files> <extract file>
//
// Run by hand when new tables are published; the build only reads the extract.
#include "itemframework/records/SafeFile.h"
#include "tools/LinzTides.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The box of every extract in data/sources/.
bool InSampleBox(TGeoPoint P)
{
    return P.Lon >= 166 && P.Lon <= 179 && P.Lat >= -48.5 && P.Lat <= -34;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tideextract <folder of the CSV files> <extract file>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(argv[1], ec))
        if (e.path().extension() == ".csv")
            files.push_back(e.path());
    if (ec) {
        std::fprintf(stderr, "tideextract: %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    std::map<std::string, std::vector<TLinzTideTable>> ports;
    for (const fs::path& f : files) {
        TLinzTideTable t;
        if (std::string err = ReadLinzTideTable(f.string(), t); !err.empty()) {
            std::fprintf(stderr, "tideextract: %s\n", err.c_str());
            return 1;
        }
        const std::string number = t.Number;
        ports[number].push_back(std::move(t));
    }
    std::string body, outside, leftOutNote;
    size_t kept = 0, years = 0;
    for (const auto& [number, tables] : ports) {
        // Ports outside keep clocks of their own (the Chatham Islands' is 45 minutes ahead).
        if (!InSampleBox(tables.back().Pos)) {
            outside += "# - " + number + " " + tables.back().Name + "\n";
            continue;
        }
        TSampleTidePort port;
        std::vector<TSampleTideDay> leftOut;
        if (std::string err = ConvertLinzTables(tables, port, leftOut); !err.empty()) {
            std::fprintf(stderr, "tideextract: %s\n", err.c_str());
            return 1;
        }
        ++kept;
        years = std::max(years, tables.size());
        body += FormatTidePortLine(port) + "\n";
        size_t next = 0;
        for (const TSampleTideDay& d : port.Days) {
            // A day left out stays in the extract as a comment, where it belongs.
            while (next < leftOut.size() && leftOut[next].Date < d.Date) {
                body += "# left out: " + FormatTideDayLine(leftOut[next]) + "\n";
                leftOutNote += "# - " + CheckTideDay(port, leftOut[next]) + "\n";
                ++next;
            }
            body += FormatTideDayLine(d) + "\n";
        }
    }
    const std::string text =
        "# tides: LINZ tide predictions (Sourced from Land Information New Zealand data. CC BY "
        "4.0.), one port a block, times in New Zealand standard time (UTC+12) all year, made by "
        "tools/tideextract.cpp\n"
        "# Ports outside the map grid's region, left out:\n" +
        outside + "# Days with more tides of one kind than a day of the tables holds, left out "
                  "(kept below as comments):\n" +
        leftOutNote + body;
    if (std::string err = SaveBufferToFile(argv[2], text.data(), text.size()); !err.empty()) {
        std::fprintf(stderr, "tideextract: %s\n", err.c_str());
        return 1;
    }
    std::printf("tideextract: %zu ports of %zu, %zu tables a port at most, %zu KB\n%s%s", kept,
                ports.size(), years, text.size() / 1024, outside.c_str(), leftOutNote.c_str());
    return 0;
}
