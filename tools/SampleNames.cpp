/*
 * Turns places, peaks and roads into name records on the map grid and packs them into five files
 * held in memory. Places and peaks share one index and are told apart by category, while roads get
 * an index of their own. Files is emptied first and filled only after the last check, so a
 * returned error text comes with no files; an empty text means success.
 */
#include "tools/SampleNames.h"

#include "tests/support/writers/PlaceNameWriter.h"
#include "tools/SampleGeometry.h"

#include <string>

namespace {

// Copying by range keeps zero bytes inside the data.
void AddFile(std::vector<TSampleMapFile>& Files, const char* Name, const std::string& Bytes)
{
    Files.push_back({Name, std::vector<uint8_t>(Bytes.begin(), Bytes.end())});
}

} // namespace

// The limits belong to the upper class: 40000 is a metropolis, 39999 a town, 1000 still a town,
// 999 a populated place. Zero and negative numbers give a locality.
TSampleNameCategory SamplePlaceCategory(int64_t Population)
{
    if (Population >= 40000)
        return SampleMetropolis;
    if (Population >= 1000)
        return SampleTown;
    return Population > 0 ? SamplePopulatedPlace : SampleLocality;
}

std::string SampleRoadName(const TSamplePlace& From, const TSamplePlace& To)
{
    // On equal populations, two unknown ones included, From stays first.
    const bool fromFirst = From.Population >= To.Population;
    return (fromFirst ? From.Name : To.Name) + "\xE2\x80\x93" + (fromFirst ? To.Name : From.Name) +
           " Road";
}

std::string CompileSampleNames(const std::vector<TSamplePlace>& Places,
                               const std::vector<TSamplePeak>& Peaks,
                               const std::vector<TSampleRoad>& Roads,
                               std::vector<TSampleMapFile>& Files)
{
    Files.clear();
    std::vector<PlaceNameRecord> places, roads;
    TKMapPoint at;
    for (const TSamplePlace& p : Places)
        if (GeoToMapGrid(p.Pos, at))
            places.push_back({p.Name, at.x, at.y, SamplePlaceCategory(p.Population).Id});
    // A peak without a name could not be searched for, so it is left out.
    for (const TSamplePeak& p : Peaks)
        if (!p.Name.empty() && GeoToMapGrid(p.Pos, at))
            places.push_back({p.Name, at.x, at.y, SamplePeak.Id});
    for (const TSampleRoad& r : Roads) {
        if (r.From >= Places.size() || r.To >= Places.size())
            return "a road joins a place that is not there";
        // With three bend points the middle one, index 1, is taken; with two it is the second.
        const TSamplePlace &a = Places[r.From], &b = Places[r.To];
        // A bent road is found at its bend, on land; a straight one at its middle.
        const TGeoPoint mid = r.Bend.empty() ? TGeoPoint{(a.Pos.Lon + b.Pos.Lon) / 2,
                                                         (a.Pos.Lat + b.Pos.Lat) / 2}
                                             : r.Bend[r.Bend.size() / 2];
        if (GeoToMapGrid(mid, at))
            roads.push_back({SampleRoadName(a, b), at.x, at.y, 0});
    }
    // A name and one more byte have to fit a 16-bit count, so the longest allowed is 65534 bytes,
    // not characters.
    for (const auto* list : {&places, &roads})
        for (const PlaceNameRecord& n : *list)
            if (n.Name.size() + 1 > 0xFFFF)
                return "the name " + n.Name.substr(0, 40) + "… is too long for the name files";
    // Built from the same constants that gave the place and peak records their ids, so each of
    // those ids has its entry here.
    std::vector<PlaceCategoryRecord> categories;
    for (const TSampleNameCategory& c :
         {SampleMetropolis, SampleTown, SamplePopulatedPlace, SampleLocality, SamplePeak})
        categories.push_back({c.Id, c.Name});
    AddFile(Files, "NZNames.pnc", PlaceCategoryBytes(categories, TUnreadBytes::Zeros));
    const TPlaceNameFiles p = PlaceNameBytes(places, TUnreadBytes::Zeros);
    AddFile(Files, "NZNames.pni", p.Index);
    AddFile(Files, "NZNames.pnn", p.Names);
    const TPlaceNameFiles r = PlaceNameBytes(roads, TUnreadBytes::Zeros);
    AddFile(Files, "NZRoadNames.pni", r.Index);
    AddFile(Files, "NZRoadNames.pnn", r.Names);
    return "";
}
