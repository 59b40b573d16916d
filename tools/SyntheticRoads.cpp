#include "tools/SyntheticRoads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace {
constexpr double BandDegrees = 0.02;
}

TSampleLand::TSampleLand(const std::vector<TSampleRing>& Rings) : FRings(Rings)
{
    FIndex.reserve(Rings.size());
    for (const TSampleRing& r : Rings) {
        TIndex ix{std::numeric_limits<double>::max(),
                  std::numeric_limits<double>::lowest(),
                  std::numeric_limits<double>::max(),
                  std::numeric_limits<double>::lowest(),
                  {},
                  {}};
        for (const TGeoPoint& p : r.Points) {
            ix.West = std::min(ix.West, p.Lon), ix.East = std::max(ix.East, p.Lon);
            ix.South = std::min(ix.South, p.Lat), ix.North = std::max(ix.North, p.Lat);
        }
        const size_t n = r.Points.size();
        if (n < 3) {
            FIndex.push_back(std::move(ix));
            continue;
        }
        const size_t bands = size_t((ix.North - ix.South) / BandDegrees) + 1;
        auto band = [&](double lat) {
            return std::min(bands - 1, size_t((lat - ix.South) / BandDegrees));
        };
        // Count, then fill: each edge is filed under every band its latitudes touch.
        std::vector<uint32_t> count(bands + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            const auto [lo, hi] = std::minmax(r.Points[i].Lat, r.Points[(i + 1) % n].Lat);
            for (size_t b = band(lo); b <= band(hi); ++b)
                ++count[b + 1];
        }
        for (size_t b = 0; b < bands; ++b)
            count[b + 1] += count[b];
        ix.BandStart = count;
        ix.Edges.resize(count[bands]);
        for (size_t i = 0; i < n; ++i) {
            const auto [lo, hi] = std::minmax(r.Points[i].Lat, r.Points[(i + 1) % n].Lat);
            for (size_t b = band(lo); b <= band(hi); ++b)
                ix.Edges[count[b]++] = uint32_t(i);
        }
        FIndex.push_back(std::move(ix));
    }
}

bool TSampleLand::RingHolds(size_t Ring, TGeoPoint P) const
{
    const TIndex& ix = FIndex[Ring];
    if (ix.BandStart.empty() || P.Lon < ix.West || P.Lon > ix.East || P.Lat < ix.South ||
        P.Lat > ix.North)
        return false;
    const auto& pts = FRings[Ring].Points;
    const size_t bands = ix.BandStart.size() - 1;
    const size_t b = std::min(bands - 1, size_t((P.Lat - ix.South) / BandDegrees));
    bool in = false;
    for (uint32_t k = ix.BandStart[b]; k < ix.BandStart[b + 1]; ++k) {
        const size_t i = ix.Edges[k];
        const TGeoPoint& p = pts[i];
        const TGeoPoint& q = pts[(i + 1) % pts.size()];
        if ((p.Lat > P.Lat) != (q.Lat > P.Lat) &&
            P.Lon < p.Lon + (P.Lat - p.Lat) * (q.Lon - p.Lon) / (q.Lat - p.Lat))
            in = !in;
    }
    return in;
}

bool TSampleLand::Contains(TGeoPoint P) const
{
    int holding = 0;
    for (size_t i = 0; i < FRings.size(); ++i)
        if (RingHolds(i, P))
            ++holding;
    return holding % 2 == 1;
}

double GeoDistanceKm(TGeoPoint A, TGeoPoint B)
{
    constexpr double radiusKm = 6371.0088;
    constexpr double rad = 3.14159265358979323846 / 180;
    const double dLat = (B.Lat - A.Lat) * rad, dLon = (B.Lon - A.Lon) * rad;
    const double h =
        std::sin(dLat / 2) * std::sin(dLat / 2) +
        std::cos(A.Lat * rad) * std::cos(B.Lat * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * radiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

namespace {

// Whether more water than a bridge spans lies along the whole link, its ends included.
bool CrossesWater(TGeoPoint A, TGeoPoint B, double LengthKm, const TSampleLand& Land,
                  const TSyntheticRoadRules& Rules)
{
    const double water = WaterAlongKm(A, B, LengthKm, Land, Rules.SampleStepKm);
    // The finer steps only where the coarse ones come near the limit.
    return water > Rules.MaxBridgeKm ||
           (water > Rules.MaxBridgeKm - 0.5 &&
            WaterAlongKm(A, B, LengthKm, Land, Rules.CheckStepKm) > Rules.MaxBridgeKm);
}

using TLinks = std::vector<std::vector<std::pair<size_t, double>>>; // per town: (town, km)

// The shortest ways over Links, and over Extra too when given, from town From to every town,
// looked for up to Limit. Back, when given, receives each town's town before it on its way
// (the town count for none).
std::vector<double> ShortestWays(const TLinks& Links, const TLinks* Extra, size_t From,
                                 double Limit, std::vector<size_t>* Back = nullptr)
{
    const size_t n = Links.size();
    std::vector<double> best(n, std::numeric_limits<double>::infinity());
    if (Back)
        Back->assign(n, n);
    using TItem = std::pair<double, size_t>;
    std::priority_queue<TItem, std::vector<TItem>, std::greater<TItem>> open;
    best[From] = 0;
    open.push({0, From});
    while (!open.empty()) {
        const auto [d, a] = open.top();
        open.pop();
        if (d > best[a] || d > Limit)
            continue;
        for (const TLinks* links : {&Links, Extra})
            if (links)
                for (const auto& [b, km] : (*links)[a])
                    if (d + km < best[b]) {
                        best[b] = d + km;
                        if (Back)
                            (*Back)[b] = a;
                        open.push({best[b], b});
                    }
    }
    return best;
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

namespace {

// WaterAlongKm, which may stop once the water passes StopAboveKm.
double WaterAlongKm(TGeoPoint A, TGeoPoint B, double LengthKm, const TSampleLand& Land,
                    double StepKm, double StopAboveKm)
{
    const int steps = std::max(2, int(std::ceil(LengthKm / StepKm)));
    const double stepKm = LengthKm / steps;
    double waterKm = 0;
    for (int i = 0; i <= steps && waterKm <= StopAboveKm; ++i) {
        const double t = double(i) / steps;
        const TGeoPoint p{A.Lon + (B.Lon - A.Lon) * t, A.Lat + (B.Lat - A.Lat) * t};
        if (!Land.Contains(p))
            waterKm += (i == 0 || i == steps) ? stepKm / 2 : stepKm;
    }
    return waterKm;
}

} // namespace

double WaterAlongKm(TGeoPoint A, TGeoPoint B, double LengthKm, const TSampleLand& Land,
                    double StepKm)
{
    return WaterAlongKm(A, B, LengthKm, Land, StepKm, std::numeric_limits<double>::infinity());
}

std::vector<TGeoPoint> RoadPoints(const TSampleRoad& Road, const std::vector<TSamplePlace>& Places)
{
    std::vector<TGeoPoint> points{Places[Road.From].Pos};
    points.insert(points.end(), Road.Bend.begin(), Road.Bend.end());
    points.push_back(Places[Road.To].Pos);
    return points;
}

double WaterAlongRoadKm(const TSampleRoad& Road, const std::vector<TSamplePlace>& Places,
                        const TSampleLand& Land, double StepKm)
{
    const std::vector<TGeoPoint> points = RoadPoints(Road, Places);
    double water = 0;
    for (size_t i = 1; i < points.size(); ++i)
        water += WaterAlongKm(points[i - 1], points[i], GeoDistanceKm(points[i - 1], points[i]),
                              Land, StepKm);
    return water;
}

namespace {

// The shortest road from A to B that bends once and carries no more water than a bridge spans,
// no longer than LimitKm; false when there is none. The bends tried lie on a lattice over the
// ellipse of that length, the shorter roads first.
bool FindBend(TGeoPoint A, TGeoPoint B, double LimitKm, const TSampleLand& Land,
              const TSyntheticRoadRules& Rules, TGeoPoint& Bend, double& LengthKm)
{
    const double ab = GeoDistanceKm(A, B);
    if (LimitKm <= ab)
        return false;
    // In degrees of the place: a kilometre east and north.
    constexpr double rad = 3.14159265358979323846 / 180;
    const double kmLat = 1 / 111.195, kmLon = kmLat / std::cos((A.Lat + B.Lat) / 2 * rad);
    const double ux = (B.Lon - A.Lon) / kmLon / ab, uy = (B.Lat - A.Lat) / kmLat / ab;
    const double halfWidth = std::sqrt(LimitKm * LimitKm - ab * ab) / 2;
    constexpr int along = 16, across = 8;
    std::vector<std::pair<double, TGeoPoint>> bends;
    for (int i = 1; i < along; ++i)
        for (int j = -across; j <= across; ++j) {
            if (j == 0)
                continue;
            const double t = ab * i / along - ab / 2, s = halfWidth * j / across;
            const TGeoPoint v{(A.Lon + B.Lon) / 2 + (t * ux - s * uy) * kmLon,
                              (A.Lat + B.Lat) / 2 + (t * uy + s * ux) * kmLat};
            const double km = GeoDistanceKm(A, v) + GeoDistanceKm(v, B);
            if (km <= LimitKm && Land.Contains(v))
                bends.push_back({km, v});
        }
    std::sort(bends.begin(), bends.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first
                                  : std::pair(x.second.Lon, x.second.Lat) <
                                        std::pair(y.second.Lon, y.second.Lat);
    });
    const double bridge = Rules.MaxBridgeKm;
    // A kilometre's steps first: water that they find twice is wider than a bridge.
    auto wide = [&](TGeoPoint P, TGeoPoint Q) {
        return WaterAlongKm(P, Q, GeoDistanceKm(P, Q), Land, 1.0, 2.0) > 2.0;
    };
    for (const auto& [km, v] : bends) {
        if (wide(A, v) || wide(v, B))
            continue;
        const double first =
            WaterAlongKm(A, v, GeoDistanceKm(A, v), Land, Rules.SampleStepKm, bridge);
        if (first > bridge)
            continue;
        if (first + WaterAlongKm(v, B, GeoDistanceKm(v, B), Land, Rules.SampleStepKm,
                                 bridge - first) <=
                bridge &&
            WaterAlongKm(A, v, GeoDistanceKm(A, v), Land, Rules.CheckStepKm) +
                    WaterAlongKm(v, B, GeoDistanceKm(v, B), Land, Rules.CheckStepKm) <=
                bridge) {
            Bend = v;
            LengthKm = km;
            return true;
        }
    }
    return false;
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
    // Towns at one spot (a city and its centre) get no link between them.
    constexpr double sameSpotKm = 0.1;

    std::vector<TSampleRoad> roads;
    auto add = [&](size_t a, size_t b) {
        const TSamplePlace& pa = Places[towns[a]];
        const TSamplePlace& pb = Places[towns[b]];
        roads.push_back(
            {towns[a], towns[b], ClassOf(pa.Population, pb.Population, Rules), d(a, b)});
    };
    // Whether a link could be made at all; each pair is tested once.
    std::vector<int8_t> known(n * n, -1);
    auto canLink = [&](size_t a, size_t b) {
        int8_t& k = known[std::min(a, b) * n + std::max(a, b)];
        if (k < 0)
            k = d(a, b) >= sameSpotKm &&
                !CrossesWater(Places[towns[a]].Pos, Places[towns[b]].Pos, d(a, b), Land, Rules);
        return k == 1;
    };

    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) {
            const double ab = d(a, b);
            if (ab < sameSpotKm || ab > Rules.MaxLinkKm)
                continue;
            bool detour = false;
            for (size_t c = 0; c < n && !detour; ++c)
                detour = c != a && c != b && std::max(d(a, c), d(b, c)) < ab && canLink(a, c) &&
                         canLink(c, b);  // both shorter than ab, so within MaxLinkKm
            if (!detour && canLink(a, b))
                add(a, b);
        }

    // A real network has no long detours: wherever the links make a way more than Detour
    // times the straight line between two towns and a link could be made between them, it is.
    // Nearest pairs first, so that each new link also shortens the ways beyond it.
    TLinks links(n);
    std::vector<size_t> at(Places.size(), n);
    for (size_t a = 0; a < n; ++a)
        at[towns[a]] = a;
    for (const TSampleRoad& r : roads) {
        links[at[r.From]].push_back({at[r.To], r.LengthKm});
        links[at[r.To]].push_back({at[r.From], r.LengthKm});
    }
    std::vector<std::pair<double, std::pair<size_t, size_t>>> pairs;
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b)
            if (d(a, b) >= sameSpotKm && d(a, b) <= Rules.MaxShortcutKm)
                pairs.push_back({d(a, b), {a, b}});
    std::sort(pairs.begin(), pairs.end());
    // The links that could be made between near towns, for ways round water.
    TLinks nearby(n);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b)
            if (d(a, b) >= sameSpotKm && d(a, b) <= Rules.NearKm && canLink(a, b)) {
                nearby[a].push_back({b, d(a, b)});
                nearby[b].push_back({a, d(a, b)});
            }
    auto link = [&](size_t a, size_t b) {
        for (const auto& [to, km] : links[a])
            if (to == b)
                return;
        add(std::min(a, b), std::max(a, b));
        links[a].push_back({b, d(a, b)});
        links[b].push_back({a, d(a, b)});
    };
    for (const auto& [ab, ends] : pairs) {
        const auto [a, b] = ends;
        const double limit = Rules.Detour * ab;
        if (ShortestWays(links, nullptr, a, limit)[b] <= limit)
            continue;
        if (canLink(a, b)) {
            link(a, b);
            continue;
        }
        // A harbour's neck or its shore: one bend may find a way across or round it.
        TGeoPoint bend;
        double km = 0;
        if (ab <= Rules.MaxBentKm && FindBend(Places[towns[a]].Pos, Places[towns[b]].Pos,
                                              limit, Land, Rules, bend, km)) {
            add(a, b);
            roads.back().Bend = {bend};
            roads.back().LengthKm = km;
            links[a].push_back({b, km});
            links[b].push_back({a, km});
            continue;
        }
        // Water between them (a harbour, a bay): the way goes round it by the towns near it,
        // over links that could be made, if that way is short enough.
        std::vector<size_t> back;
        if (ShortestWays(links, &nearby, a, limit, &back)[b] <= limit)
            for (size_t e = b; back[e] != n; e = back[e])
                link(back[e], e);
    }

    std::sort(roads.begin(), roads.end(), [](const TSampleRoad& x, const TSampleRoad& y) {
        return x.From != y.From ? x.From < y.From : x.To < y.To;
    });
    return roads;
}
