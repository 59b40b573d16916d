// The roads the sample map draws and the road networks the route finder searches are one: each
// island's drawn roads, class by class, are the segments of that island's network, link for
// link and bend for bend, read from the shipped files themselves.
#include "itemframework/records/BufCodec.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "routing/KRouteFinding.h"
#include "tests/product/SampleMapFixture.h"
#include "tools/SampleRoadNetworks.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A road by its points, from the lower end, and its class.
using TRoadPoints = std::vector<std::pair<int32_t, int32_t>>;
using TRoadSet = std::set<std::pair<int32_t, TRoadPoints>>;

TRoadPoints Points(const std::vector<TKMapPoint>& Line)
{
    TRoadPoints points;
    for (const TKMapPoint& p : Line)
        points.push_back({p.x, p.y});
    if (!points.empty() && points.back() < points.front())
        std::reverse(points.begin(), points.end());
    return points;
}

QByteArray ReadShipped(const std::string& Name)
{
    QFile f(QString::fromStdString(std::string(PADREL_PROGRAM_DIR) + "/" + SampleRoutesFolder +
                                   "/" + Name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The network's roads: every segment a link names (connectors within a town name none), with
// the class its attribute gives.
TRoadSet NetworkRoads(const char* Network)
{
    const QByteArray rdn = ReadShipped(std::string(Network) + ".rdn");
    const QByteArray rdx = ReadShipped(std::string(Network) + ".rdx");
    const QByteArray rdp = ReadShipped(std::string(Network) + ".rdp");
    EXPECT_GT(rdn.size(), 12) << Network;
    const auto at = [](const QByteArray& B, qsizetype I) {
        return int32_t(LoadLE32(reinterpret_cast<const uint8_t*>(B.constData()) + I));
    };
    std::map<int32_t, int32_t> classOfSegment;
    const int32_t nodes = at(rdn, 8);
    for (int32_t n = 0; n < nodes; ++n) {
        const qsizetype node = RoadNetworkHeaderSize + qsizetype(n) * RoadNodeSize;
        for (int32_t l = 0; l < at(rdn, node + 12); ++l) {
            const qsizetype link = node + 16 + l * 16;
            if (at(rdn, link + 4) > 0)
                classOfSegment[at(rdn, link + 4)] = at(rdn, link + 8) & 0xFF;
        }
    }
    TRoadSet roads;
    for (const auto& [segment, attribute] : classOfSegment) {
        const qsizetype rec =
            RoadNetworkHeaderSize + qsizetype(segment - 1) * RoadSegmentRecordSize;
        const int32_t offset = at(rdx, rec + 28), count = at(rdx, rec + 32);
        EXPECT_GE(count, 2) << Network << " segment " << segment;
        if (count < 2 || offset + count * 8 > rdp.size())
            continue;
        std::vector<TKMapPoint> line;
        for (int32_t i = 0; i < count; ++i)
            line.push_back({at(rdp, offset + i * 8), at(rdp, offset + i * 8 + 4)});
        roads.insert({attribute, Points(line)});
    }
    return roads;
}

// Every part of an object's record, as absolute points.
std::vector<std::vector<TKMapPoint>> Parts(const TKMO* Object)
{
    std::vector<std::vector<TKMapPoint>> parts;
    const TKShapeRecord* rec = Object->GetMapData();
    for (int32_t part = 1; rec && part <= ShapePartCount(rec); ++part) {
        const uint8_t* data = nullptr;
        int32_t n = 0;
        TKPointEncoding encoding = peAbsolute;
        if (!GetPartPointList(rec, part, Object->GetPointEncoding(), data, n, encoding) || n <= 0)
            continue;
        parts.emplace_back(size_t(n));
        DecodePoints(data, parts.back().data(), n, encoding);
    }
    return parts;
}

// The map's roads under the island folder Island: every part of each road layer's top objects
// (which hold the whole roads, uncut by cells), classed by layer.
TRoadSet DrawnRoads(SampleMap& Map, const std::string& Island)
{
    const std::pair<const char*, TSampleRoadClass> layers[] = {
        {"Highways (synthetic)", srcHighway},
        {"Main roads (synthetic)", srcMainRoad},
        {"Minor roads (synthetic)", srcMinorRoad}};
    TRoadSet roads;
    for (TKDMOLayer* layer : Map.LayersWithData()) {
        const TKCItem* island = layer->GetOwner();
        while (island && island->GetOwner() && island->GetOwner() != Map.Root())
            island = island->GetOwner();
        if (!island || island->GetName() != Island)
            continue;
        for (const auto& [name, roadClass] : layers) {
            if (layer->GetName() != name)
                continue;
            for (TKDMO* dmo : SampleMap::TopObjects(layer))
                for (const std::vector<TKMapPoint>& p : Parts(dmo)) {
                    EXPECT_GE(p.size(), 2u) << name;
                    roads.insert({SampleRoadAttribute(roadClass), Points(p)});
                }
        }
    }
    return roads;
}

std::vector<std::string> Described(const TRoadSet& Roads)
{
    std::vector<std::string> out;
    for (const auto& [attribute, points] : Roads) {
        std::string line = std::to_string(attribute);
        for (const auto& [x, y] : points)
            line += " " + std::to_string(x) + "," + std::to_string(y);
        out.push_back(line);
    }
    return out;
}

} // namespace

TEST(ShippedRoads, TheRoadsDrawnAreTheNetworksLinkForLink)
{
    SampleMap map;
    ASSERT_TRUE(map.Ok());
    for (const auto& [island, network] : {std::pair{"North Island", SampleNorthNetwork},
                                          std::pair{"South Island", SampleSouthNetwork}}) {
        SCOPED_TRACE(island);
        const TRoadSet drawn = DrawnRoads(map, island), searched = NetworkRoads(network);
        EXPECT_GT(drawn.size(), 50u);
        TRoadSet onlyDrawn, onlySearched;
        std::set_difference(drawn.begin(), drawn.end(), searched.begin(), searched.end(),
                            std::inserter(onlyDrawn, onlyDrawn.begin()));
        std::set_difference(searched.begin(), searched.end(), drawn.begin(), drawn.end(),
                            std::inserter(onlySearched, onlySearched.begin()));
        EXPECT_EQ(Described(onlyDrawn), std::vector<std::string>{}) << "drawn, not in the network";
        EXPECT_EQ(Described(onlySearched), std::vector<std::string>{})
            << "in the network, not drawn";
    }
}
