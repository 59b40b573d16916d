#include "tools/SyntheticRoads.h"

#include <algorithm>
#include <cmath>
#include <limits>

TSampleLand::TSampleLand(const std::vector<TSampleRing>& Rings) : FRings(Rings)
{
    FBoxes.reserve(Rings.size());
    for (const TSampleRing& r : Rings) {
        TBox b{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
               std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
        for (const TGeoPoint& p : r.Points) {
            b.West = std::min(b.West, p.Lon), b.East = std::max(b.East, p.Lon);
            b.South = std::min(b.South, p.Lat), b.North = std::max(b.North, p.Lat);
        }
        FBoxes.push_back(b);
    }
}

bool TSampleLand::Contains(TGeoPoint P) const
{
    int holding = 0;
    for (size_t i = 0; i < FRings.size(); ++i) {
        const TBox& b = FBoxes[i];
        if (P.Lon >= b.West && P.Lon <= b.East && P.Lat >= b.South && P.Lat <= b.North &&
            RingContains(FRings[i], P))
            ++holding;
    }
    return holding % 2 == 1;
}

double GeoDistanceKm(TGeoPoint A, TGeoPoint B)
{
    constexpr double radiusKm = 6371.0088;
    constexpr double rad = 3.14159265358979323846 / 180;
    const double dLat = (B.Lat - A.Lat) * rad, dLon = (B.Lon - A.Lon) * rad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(A.Lat * rad) * std::cos(B.Lat * rad) * std::sin(dLon / 2) *
                         std::sin(dLon / 2);
    return 2 * radiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

namespace {

bool CrossesWater(TGeoPoint A, TGeoPoint B, double LengthKm, const TSampleLand& Land,
                  const TSyntheticRoadRules& Rules)
{
    const int steps = std::max(2, int(std::ceil(LengthKm / Rules.SampleStepKm)));
    for (int i = 1; i < steps; ++i) {
        const double t = double(i) / steps;
        const double along = t * LengthKm;
        if (along < Rules.EndClearanceKm || LengthKm - along < Rules.EndClearanceKm)
            continue;
        TGeoPoint p{A.Lon + (B.Lon - A.Lon) * t, A.Lat + (B.Lat - A.Lat) * t};
        if (!Land.Contains(p))
            return true;
    }
    return false;
}

TSampleRoadClass ClassOf(int64_t PopA, int64_t PopB, const TSyntheticRoadRules& Rules)
{
    const double mean = std::sqrt(double(PopA) * double(PopB));
    if (mean >= double(Rules.HighwayPopulation))
        return srcHighway;
    if (mean >= double(Rules.MainRoadPopulation))
        return srcMainRoad;
    return srcMinorRoad;
}

} // namespace

std::vector<TSampleRoad> MakeSyntheticRoads(const std::vector<TSamplePlace>& Places,
                                            const TSampleLand& Land,
                                            const TSyntheticRoadRules& Rules)
{
    std::vector<size_t> towns;
    for (size_t i = 0; i < Places.size(); ++i)
        if (Places[i].Population >= Rules.MinPopulation && Land.Contains(Places[i].Pos))
            towns.push_back(i);

    const size_t n = towns.size();
    std::vector<double> dist(n * n);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            dist[a * n + b] = GeoDistanceKm(Places[towns[a]].Pos, Places[towns[b]].Pos);
    auto d = [&](size_t a, size_t b) { return dist[a * n + b]; };
    // Towns at one spot (a city and its centre) are one town for the links.
    constexpr double sameSpotKm = 0.1;

    std::vector<TSampleRoad> roads;
    std::vector<bool> linked(n, false);
    auto add = [&](size_t a, size_t b) {
        const TSamplePlace& pa = Places[towns[a]];
        const TSamplePlace& pb = Places[towns[b]];
        roads.push_back({towns[a], towns[b], ClassOf(pa.Population, pb.Population, Rules), d(a, b)});
        linked[a] = linked[b] = true;
    };
    auto overLand = [&](size_t a, size_t b) {
        return !CrossesWater(Places[towns[a]].Pos, Places[towns[b]].Pos, d(a, b), Land, Rules);
    };

    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) {
            const double ab = d(a, b);
            if (ab < sameSpotKm || ab > Rules.MaxLinkKm)
                continue;
            bool between = false;
            for (size_t c = 0; c < n && !between; ++c)
                between = c != a && c != b && d(a, c) >= sameSpotKm && d(b, c) >= sameSpotKm &&
                          std::max(d(a, c), d(b, c)) < ab;
            if (!between && overLand(a, b))
                add(a, b);
        }

    for (size_t a = 0; a < n; ++a) {
        if (linked[a])
            continue;
        std::vector<size_t> order;
        for (size_t b = 0; b < n; ++b)
            if (b != a && d(a, b) >= sameSpotKm && d(a, b) <= Rules.MaxLinkKm)
                order.push_back(b);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t x, size_t y) { return d(a, x) < d(a, y); });
        for (size_t b : order)
            if (overLand(a, b)) {
                add(std::min(a, b), std::max(a, b));
                break;
            }
    }

    std::sort(roads.begin(), roads.end(), [](const TSampleRoad& x, const TSampleRoad& y) {
        return x.From != y.From ? x.From < y.From : x.To < y.To;
    });
    roads.erase(std::unique(roads.begin(), roads.end(),
                            [](const TSampleRoad& x, const TSampleRoad& y) {
                                return x.From == y.From && x.To == y.To;
                            }),
                roads.end());
    return roads;
}
