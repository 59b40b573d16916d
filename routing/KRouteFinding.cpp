/*
 * Finds a low-cost route over a road network held in memory and turns it into named road shapes.
 * LoadNetwork checks the junctions once, so later code can index by link target without testing.
 * FindRoute moves both points to their nearest nodes, Search spreads costs in waves over a region
 * round them, and each node's flag byte remembers the link leading back. BuildChain follows those
 * links from the end, and FindRoute joins the steps into pieces cut from the companion files.
 * Costs, flags and work stacks are members, so one solver cannot run two searches at once.
 */
#include "routing/KRouteFinding.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/records/FileReader.h"
#include "itemframework/text/KCGeometry.h"
#include "mapengine/geometry/KPolygonMath.h"
#include "platform/core/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// One flag byte per node, with all eight bits taken. Bits 2 to 4 hold the way back as a link
// number from 1 to 4, or 0 for none. TryMark and AroundMark must stay separate because TryLink
// runs while SearchAround has its own marks set.
constexpr uint8_t InRegion = 0x01;
constexpr uint8_t InNextWave = 0x02;
constexpr uint8_t WayBackMask = 0x1C;
constexpr uint8_t TryMark = 0x20;
constexpr uint8_t AroundMark = 0x40;
constexpr uint8_t Counted = 0x80;

constexpr int32_t ConnectorSegment = -1;
constexpr double PieceTolerance = 50; // map units

// Flags of 0x0D give 3: masked they are 0x0C, shifted 3.
int32_t WayBack(uint8_t Flags)
{
    return (Flags & WayBackMask) >> 2;
}

// The old link is cleared first, or its bits would mix with the new ones: link 2 put into 0x0D
// gives 0x09, with InRegion kept.
uint8_t WithWayBack(uint8_t Flags, int32_t Link)
{
    return uint8_t((Flags & ~WayBackMask) | ((Link << 2) & WayBackMask));
}

int64_t RoundDistance(const TKRoadNode& A, int64_t X, int64_t Y)
{
    return int64_t(std::nearbyint(std::hypot(double(A.x - X), double(A.y - Y))));
}

// Length / Divisor rounded, at least 1 and at most 0xFFFE: a link too long for the 16-bit
// cost stays passable at the highest cost instead of wrapping round to a cheap one.
uint16_t CostOfLength(int32_t Length, double Divisor)
{
    // The negated comparison also sends a NaN to the highest cost. Below the bound the result is
    // at least 1, even for length 0, so each step of a route raises its cost.
    const double q = Length / Divisor;
    if (!(q < 65533.5))
        return ImpassableLinkCost - 1;
    return uint16_t(std::max<int32_t>(1, RoundHalfEven(q)));
}

// Reads 80 bytes: 16 for the node and 16 for each of four links. All four are decoded whatever
// LinkCount says; LoadNetwork does the checking.
TKRoadNode DecodeNode(const uint8_t* P)
{
    TKRoadNode n;
    n.Unused = int32_t(LoadLE32(P));
    n.x = int32_t(LoadLE32(P + 4));
    n.y = int32_t(LoadLE32(P + 8));
    n.LinkCount = int32_t(LoadLE32(P + 12));
    for (int i = 0; i < 4; ++i) {
        const uint8_t* l = P + 16 + 16 * i;
        n.Links[i] = {int32_t(LoadLE32(l)), int32_t(LoadLE32(l + 4)), int32_t(LoadLE32(l + 8)),
                      int32_t(LoadLE32(l + 12))};
    }
    return n;
}

} // namespace

// Road type 0 has no switch here and keeps its setting, and lane classes 2 and 3 share one. A
// change takes effect at the next Search, which rebuilds the cost table, so the network need not
// be loaded again.
void TKRouteSolver::SetOptions(bool Highways, bool Sealed, bool Metalled, bool Unmetalled,
                               bool FourAndThreeLane, bool TwoLane, bool OneLane)
{
    FOptions.RoadTypeEnabled[1] = Sealed;
    FOptions.RoadTypeEnabled[2] = Metalled;
    FOptions.RoadTypeEnabled[3] = Unmetalled;
    FOptions.LaneClassEnabled[0] = OneLane;
    FOptions.LaneClassEnabled[1] = TwoLane;
    FOptions.LaneClassEnabled[2] = FourAndThreeLane;
    FOptions.LaneClassEnabled[3] = FourAndThreeLane;
    FOptions.HighwaysAllowed = Highways;
}

// FLastError is not reset, which lets LoadNetwork set its message and then clear the rest.
// FOptions survives as well.
void TKRouteSolver::Clear()
{
    FLoaded = false;
    FBaseName.clear();
    FNodes = {};
    FCosts = {};
    FFlags = {};
    FNextWave = {};
    FTryStack = {};
    FAroundStack = {};
    FMarked = {};
    FRegionCount = 0;
}

// The old network is dropped first, even if the new file cannot be opened. Junctions are read into
// a local vector and moved to FNodes only after all have passed, so a refused file leaves the
// solver empty and not half loaded.
bool TKRouteSolver::LoadNetwork(const std::string& FileName)
{
    Clear();
    FLastError.clear();
    const auto damaged = [this](const char* What) {
        FLastError = What;
        Clear();
        return false;
    };
    TKFileReader f;
    if (!f.Open(FileName))
        return damaged("it cannot be opened");
    uint8_t head[RoadNetworkHeaderSize];
    if (!f.ReadExact(0, head, sizeof head) || LoadLE32(head) != RoadNetworkMagic)
        return damaged("it does not begin as a road network");
    const uint64_t n = LoadLE32(head + 8);
    // The count is checked against the file before anything is allocated for it.
    if (n > (f.Size() - RoadNetworkHeaderSize) / RoadNodeSize)
        return damaged("it is shorter than the junctions it counts");
    try {
        std::vector<TKRoadNode> nodes(static_cast<size_t>(n));
        // Read in blocks, so that loading never holds the island twice.
        constexpr size_t Block = 4096;
        std::vector<uint8_t> raw(std::min(nodes.size(), Block) * RoadNodeSize);
        for (size_t first = 0; first < nodes.size(); first += Block) {
            const size_t count = std::min(Block, nodes.size() - first);
            if (!f.ReadExact(RoadNetworkHeaderSize + first * RoadNodeSize, raw.data(),
                             count * RoadNodeSize))
                return damaged("it cannot be read to its end");
            for (size_t i = 0; i < count; ++i) {
                TKRoadNode& node = nodes[first + i];
                node = DecodeNode(raw.data() + i * RoadNodeSize);
                // These checks let the search use a Target as an index without testing it. Only
                // the first LinkCount links are checked, so later code must not follow the ones
                // beyond.
                if (node.LinkCount < 0 || node.LinkCount > 4)
                    return damaged("a junction has more roads than a junction can hold");
                for (int k = 0; k < node.LinkCount; ++k)
                    if (node.Links[k].Target < 1 || uint64_t(node.Links[k].Target) > n)
                        return damaged("a road leads to a junction the network does not hold");
            }
        }
        FCosts.assign(nodes.size(), UnreachedRouteCost);
        FFlags.assign(nodes.size(), 0);
        FNodes = std::move(nodes);
    } catch (const std::bad_alloc&) {
        // Memory, not the file: the caller's message asks to close other programs.
        Clear();
        return false;
    }
    // Companion files share this path without its extension. A dot counts only after the last
    // slash: "/maps/roads.abc" becomes "/maps/roads", while "/maps.v2/roads" stays whole.
    const size_t dot = FileName.find_last_of('.');
    const size_t slash = FileName.find_last_of('/');
    FBaseName = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                    ? FileName.substr(0, dot)
                    : FileName;
    FLoaded = true;
    return true;
}

// Follows the same rule for open roads and speeds as PrepareCostTable, so the two must be changed
// together. Only the low byte of Attribute counts: 0x16 is road type 2, lane class 1, highway 1.
uint16_t TKRouteSolver::LinkCost(int32_t Length, int32_t Attribute) const
{
    const auto a = uint8_t(Attribute);
    const int32_t type = a & 3, lanes = (a >> 2) & 3, highway = a >> 4;
    if (!FOptions.RoadTypeEnabled[type] || !FOptions.LaneClassEnabled[lanes] ||
        (a > 15 && !FOptions.HighwaysAllowed))
        return ImpassableLinkCost;
    // The three speeds are added, not averaged: that is what the shipped networks are tuned to.
    const double speed = (FOptions.RoadTypeSpeed[type] + FOptions.LaneClassSpeed[lanes] +
                          FOptions.HighwaySpeed[highway]) /
                         3.6;
    // Speeds that add up to 100 give a divisor of about 27.8, so a length of 1000 costs 36.
    return CostOfLength(Length, speed);
}

// Works out the divisor of each attribute byte once per search, leaving one lookup per link. 0
// marks a closed road, which Search must test for before dividing.
void TKRouteSolver::PrepareCostTable()
{
    for (int32_t a = 0; a < 256; ++a) {
        const int32_t type = a & 3, lanes = (a >> 2) & 3, highway = a >> 4;
        const bool open = FOptions.RoadTypeEnabled[type] && FOptions.LaneClassEnabled[lanes] &&
                          (a <= 15 || FOptions.HighwaysAllowed);
        FSpeedDivisor[a] = open ? (FOptions.RoadTypeSpeed[type] + FOptions.LaneClassSpeed[lanes] +
                                   FOptions.HighwaySpeed[highway]) /
                                      3.6
                                : 0;
    }
}

// Scans all junctions without regard to the road options, so the result may be one whose roads are
// closed. The lower number wins a tie. The -1 for a missing network or point is refused later by
// Search.
int32_t TKRouteSolver::NearestNode(const TKMapPoint& Point) const
{
    if (!FLoaded || (Point.x == INT32_MIN && Point.y == INT32_MIN))
        return -1;
    // Greater than the distance between any two points with 32-bit coordinates, about 6.1e9 at
    // most, so the first junction is always taken.
    double best = 9999999999.0;
    int32_t found = -1;
    for (size_t i = 0; i < FNodes.size(); ++i) {
        const double d = std::hypot(double(FNodes[i].x) - Point.x, double(FNodes[i].y) - Point.y);
        if (d < best) {
            best = d;
            found = int32_t(i + 1);
        }
    }
    return found;
}

// Marks the junctions whose distances to S and E add up to less than limit, an ellipse with the
// two ends as its foci. S itself adds up to d, so the ends are inside only while d is below limit.
// It also wipes the marks and ways back of the previous search, so it must run before costs are
// spread.
int32_t TKRouteSolver::BuildRegion(int32_t S, int32_t E)
{
    std::fill(FFlags.begin(), FFlags.end(), uint8_t(0));
    const TKRoadNode& s = Node(S);
    const TKRoadNode& e = Node(E);
    const int64_t d = RoundDistance(s, e.x, e.y);
    // With a factor of 1.5, ends 20000 apart would give 30000, while ends 4000 apart would give
    // 6000 and be raised to 10000.
    const int64_t limit =
        std::max<int64_t>(10000, int64_t(std::nearbyint(double(d) * FOptions.DetourFactor)));
    // The box is a cheap first test that cannot cut into the ellipse: a junction inside that is
    // within limit / 2 of one of the ends, and grow is never less.
    const int64_t grow = std::max<int64_t>(limit / 2, 50000);
    const int64_t left = std::min<int64_t>(s.x, e.x) - grow,
                  right = std::max<int64_t>(s.x, e.x) + grow;
    const int64_t bottom = std::min<int64_t>(s.y, e.y) - grow,
                  top = std::max<int64_t>(s.y, e.y) + grow;
    int32_t count = 0;
    for (size_t i = 0; i < FNodes.size(); ++i) {
        const TKRoadNode& n = FNodes[i];
        if (n.x < left || n.x > right || n.y < bottom || n.y > top)
            continue;
        if (RoundDistance(n, s.x, s.y) + RoundDistance(n, e.x, e.y) < limit) {
            FFlags[i] = InRegion;
            ++count;
        }
    }
    return count;
}

// The mark keeps a node from entering the same wave twice, however often its cost falls. Search
// removes it when that wave begins.
void TKRouteSolver::JoinNextWave(int32_t Node)
{
    uint8_t& f = FFlags[size_t(Node - 1)];
    if (!(f & InNextWave)) {
        f |= InNextWave;
        FNextWave.push_back(Node);
    }
}

// Looks from A, and through connector links from the other nodes of A's junction, for the link
// back to From along segment Key. Every node on the way to the match takes NewCost (unless it
// is already cheaper) and points back along that way. Depth-first with an explicit stack, and a
// node is looked through once per call, so a crafted junction can neither overflow the stack
// nor make the search exponential; the first match found is the one the recursive search
// with per-path marks would find.
bool TKRouteSolver::TryLink(int32_t A, int32_t From, int32_t Key, uint32_t NewCost)
{
    const TKRoadNode& a = Node(A);
    // The usual case: the match comes before any connector link of A, or A has none.
    bool connectors = false;
    for (int32_t i = 0; i < a.LinkCount && !connectors; ++i) {
        const TKRoadLink& l = a.Links[i];
        if (l.Target == From && l.Segment == Key) {
            uint32_t& c = FCosts[size_t(A - 1)];
            // An equal cost also replaces the way back. True is returned even if the node was
            // cheaper already: it says that the link matched, not that anything improved, and so
            // keeps RelaxLink from searching further.
            if (c >= NewCost) {
                c = NewCost;
                JoinNextWave(A);
                FFlags[size_t(A - 1)] = WithWayBack(FFlags[size_t(A - 1)], i + 1);
            }
            return true;
        }
        // Set after the match test, because Key may itself be ConnectorSegment, as in the second
        // call made by SearchAround.
        connectors = l.Segment == ConnectorSegment;
    }
    if (!connectors)
        return false;

    // Entries: node, number of links looked at so far (the last one led to the entry above).
    FTryStack.clear();
    FMarked.clear();
    FTryStack.emplace_back(A, 0);
    FFlags[size_t(A - 1)] |= TryMark;
    FMarked.push_back(A);
    bool found = false;
    while (!FTryStack.empty()) {
        // Has to be a copy: the entry's count changes below, and emplace_back may move the stack's
        // storage.
        const auto [node, done] = FTryStack.back();
        const TKRoadNode& n = Node(node);
        if (done >= n.LinkCount) {
            FTryStack.pop_back();
            continue;
        }
        // From here the entry holds the number, from 1, of the link being followed, which is the
        // form a way back is stored in.
        FTryStack.back().second = done + 1;
        const TKRoadLink& l = n.Links[done];
        if (l.Target == From && l.Segment == Key) {
            found = true;
            break;
        }
        if (l.Segment == ConnectorSegment && !(FFlags[size_t(l.Target - 1)] & TryMark)) {
            FFlags[size_t(l.Target - 1)] |= TryMark;
            FMarked.push_back(l.Target);
            FTryStack.emplace_back(l.Target, 0);
        }
    }
    if (found) {
        // The stack is now the path from A to the match. Entries (A, 2) and (B, 3) make B point
        // back to From by its link 3 and A to B by its link 2. They share one NewCost, as the
        // connectors crossed here add nothing.
        for (size_t k = FTryStack.size(); k-- > 0;) {
            const auto [node, link] = FTryStack[k];
            uint32_t& c = FCosts[size_t(node - 1)];
            if (c >= NewCost) {
                c = NewCost;
                JoinNextWave(node);
                FFlags[size_t(node - 1)] = WithWayBack(FFlags[size_t(node - 1)], link);
            }
        }
    }
    // Walks FMarked and not the stack, because nodes already popped still carry the mark.
    for (int32_t m : FMarked)
        FFlags[size_t(m - 1)] &= uint8_t(~TryMark);
    return found;
}

// The link G -> T matched nowhere at T's junction: perhaps it leaves from another node of G's
// junction. The first such node S (depth-first through G's connectors) that T's junction links
// back to takes the cost too, with its way back to the node it was reached from.
bool TKRouteSolver::SearchAround(int32_t G, int32_t T, int32_t Key, uint32_t NewCost)
{
    // List, stack and mark are separate from those of TryLink, which is called inside the loop and
    // may clear its own.
    std::vector<int32_t>& marked = FAroundMarked;
    marked.clear();
    FAroundStack.clear();
    FAroundStack.emplace_back(G, 0);
    FFlags[size_t(G - 1)] |= AroundMark;
    marked.push_back(G);
    bool found = false;
    while (!FAroundStack.empty() && !found) {
        const auto [node, done] = FAroundStack.back();
        const TKRoadNode& n = Node(node);
        if (done >= n.LinkCount) {
            FAroundStack.pop_back();
            continue;
        }
        FAroundStack.back().second = done + 1;
        const TKRoadLink& l = n.Links[done];
        if (l.Segment != ConnectorSegment || (FFlags[size_t(l.Target - 1)] & AroundMark))
            continue;
        // The first call looks in T's junction for the road back to this neighbour. The second
        // gives the neighbour its way back over the connector to node; without it BuildChain could
        // reach the neighbour and find no link leading on.
        if (TryLink(T, l.Target, Key, NewCost)) {
            TryLink(l.Target, node, ConnectorSegment, NewCost);
            found = true;
        } else {
            FFlags[size_t(l.Target - 1)] |= AroundMark;
            marked.push_back(l.Target);
            FAroundStack.emplace_back(l.Target, 0);
        }
    }
    for (int32_t m : marked)
        FFlags[size_t(m - 1)] &= uint8_t(~AroundMark);
    return found;
}

// The order matters: G's other nodes are tried only when T's junction has no link back to G
// itself.
bool TKRouteSolver::RelaxLink(int32_t G, int32_t T, uint32_t NewCost, int32_t Segment)
{
    return TryLink(T, G, Segment, NewCost) || SearchAround(G, T, Segment, NewCost);
}

// Chain must be empty on entry, because the marks are removed by walking it. TryMark can be reused
// here, as TryLink clears it before returning.
bool TKRouteSolver::BuildChain(int32_t S, int32_t E, std::vector<int32_t>& Chain)
{
    // Each node is taken once: a way back that loops, or stops before S, is no route.
    Chain.push_back(E);
    FFlags[size_t(E - 1)] |= TryMark;
    bool ok = true;
    for (int32_t node = E; node != S;) {
        const int32_t back = WayBack(FFlags[size_t(node - 1)]);
        const TKRoadNode& n = Node(node);
        // An end that was never reached has way back 0 and stops here, which is how Search finds
        // out that there is no route.
        if (back < 1 || back > n.LinkCount) {
            ok = false;
            break;
        }
        node = n.Links[back - 1].Target;
        if (FFlags[size_t(node - 1)] & TryMark) {
            ok = false;
            break;
        }
        FFlags[size_t(node - 1)] |= TryMark;
        Chain.push_back(node);
    }
    // Has to come before Chain is cleared, as the chain is the only list of the marked nodes.
    for (int32_t m : Chain)
        FFlags[size_t(m - 1)] &= uint8_t(~TryMark);
    if (!ok)
        Chain.clear();
    std::reverse(Chain.begin(), Chain.end());
    return ok;
}

// Runs until no cost falls any more and does not stop on reaching E, because a path with more
// links may arrive later and still be cheaper. The ways back stay in FFlags afterwards, and
// FindRoute relies on them.
bool TKRouteSolver::Search(int32_t S, int32_t E, std::vector<int32_t>& Chain,
                           const TKRouteProgress& Progress, void* ProgressTarget)
{
    Chain.clear();
    FRegionCount = 0;
    const int32_t n = NodeCount();
    if (!FLoaded || S == E || S < 1 || S > n || E < 1 || E > n)
        return false;
    FRegionCount = BuildRegion(S, E);
    if (FRegionCount == 0)
        return false;
    PrepareCostTable();
    std::fill(FCosts.begin(), FCosts.end(), UnreachedRouteCost);
    std::vector<int32_t> wave;
    // A starting size and not a bound: TryLink may add connector nodes that lie outside the
    // region.
    wave.reserve(size_t(FRegionCount));
    FNextWave.clear();
    FNextWave.reserve(size_t(FRegionCount));
    FCosts[size_t(S - 1)] = 0;
    wave.push_back(S);

    int64_t counted = 0;
    double threshold = 0;
    while (!wave.empty()) {
        if (Progress) {
            const double fraction = double(counted) / FRegionCount;
            if (fraction > threshold) {
                // Capped because connector nodes outside the region are counted too and can take
                // the fraction past 1. There is at most one report per wave, and none until the
                // fraction passes the threshold.
                Progress(ProgressTarget, this, std::min(100, RoundHalfEven(fraction * 100)));
                threshold += 0.05;
            }
        }
        for (int32_t g : wave) {
            uint8_t& f = FFlags[size_t(g - 1)];
            // Dropping the mark lets a node whose cost falls again during this wave join the next
            // one; JoinNextWave would otherwise skip it and the better cost would not spread.
            f &= uint8_t(~InNextWave);
            if (!(f & Counted)) {
                f |= Counted;
                ++counted;
            }
        }
        for (int32_t g : wave) {
            const TKRoadNode& node = Node(g);
            for (int32_t i = 0; i < node.LinkCount; ++i) {
                // Going back over the link the cost came by gains nothing. S has way back 0, so
                // all its links are tried.
                if (i + 1 == WayBack(FFlags[size_t(g - 1)]))
                    continue;
                const TKRoadLink& l = node.Links[i];
                if (!(FFlags[size_t(l.Target - 1)] & InRegion))
                    continue;
                const double divisor = FSpeedDivisor[uint8_t(l.Attribute)];
                if (divisor == 0)
                    continue;
                // Added in 64 bits so that the sum cannot wrap. Once it is below a stored 32-bit
                // cost, the cast back loses nothing.
                const uint64_t cost =
                    uint64_t(FCosts[size_t(g - 1)]) + CostOfLength(l.Length, divisor);
                if (cost < FCosts[size_t(l.Target - 1)])
                    RelaxLink(g, l.Target, uint32_t(cost), l.Segment);
            }
        }
        wave.swap(FNextWave);
        FNextWave.clear();
    }
    return BuildChain(S, E, Chain);
}

// Returns the part of Line between two points, with From and To themselves as its ends and in the
// direction of travel. Vertices are numbered from 1, 0 means not located, and the sign of an
// offset is taken as before (negative) or after the vertex. Line is a copy, so reversing it does
// not affect the caller. The result is empty if a point cannot be placed.
std::vector<TKMapPoint> CutRoadPolyline(std::vector<TKMapPoint> Line, const TKMapPoint& From,
                                        const TKMapPoint& To)
{
    const auto count = int32_t(Line.size());
    double fromOffset = 0, toOffset = 0;
    int32_t from = LocatePointOnPolyline(Line.data(), count, From, PieceTolerance, fromOffset);
    int32_t to = LocatePointOnPolyline(Line.data(), count, To, PieceTolerance, toOffset);
    if (from == 0 || to == 0)
        return {};
    if (from == to) {
        // Both points lie on the same side of one vertex, so a straight step joins them; otherwise
        // that vertex is kept between them.
        if ((fromOffset > 0 && toOffset > 0) || (fromOffset < 0 && toOffset < 0))
            return {From, To};
        return {From, Line[size_t(from - 1)], To};
    }
    // Travel runs against the stored order. Reversing changes vertex numbers and offsets alike, so
    // both points must be located again.
    if (to < from) {
        ReversePoints(Line.data(), count);
        from = LocatePointOnPolyline(Line.data(), count, From, PieceTolerance, fromOffset);
        to = LocatePointOnPolyline(Line.data(), count, To, PieceTolerance, toOffset);
    }
    if (from == 0 || to == 0 || from >= to)
        return {};
    std::vector<TKMapPoint> piece{From};
    // On a line of 5 vertices, From before vertex 2 and To after vertex 4 give From, 2, 3, 4, To.
    // If To lies before vertex 4 it takes the place of 4.
    if (fromOffset < 0 && from > 1)
        piece.push_back(Line[size_t(from - 1)]);
    for (int32_t v = from + 1; v <= to; ++v)
        piece.push_back(Line[size_t(v - 1)]);
    // The size test keeps this piece from having more points than the whole line; at that limit To
    // overwrites the last vertex.
    if (toOffset > 0 && int32_t(piece.size()) < count)
        piece.push_back(To);
    else
        piece.back() = To;
    return piece;
}

namespace {

// A run along one segment that may pass several junctions; From and To are the junction positions
// at which its shape is cut.
struct TPiece {
    int32_t Segment;
    TKMapPoint From;
    TKMapPoint To;
};

// One piece's segment record, name and points, read from the four companion files; false
// when any of them points outside its file.
bool ReadPiece(const TKFileReader& Rdx, const TKFileReader& Rdp, const TKFileReader& Rnx,
               const TKFileReader& Rnn, int32_t Segment, std::string& Name,
               std::vector<TKMapPoint>& Points)
{
    // A file shorter than its header is caught first, or the unsigned subtraction would wrap to a
    // huge count.
    const uint64_t segments = Rdx.Size() < RoadNetworkHeaderSize
                                  ? 0
                                  : (Rdx.Size() - RoadNetworkHeaderSize) / RoadSegmentRecordSize;
    if (Segment < 1 || uint64_t(Segment) > segments)
        return false;
    uint8_t rec[RoadSegmentRecordSize];
    if (!Rdx.ReadExact(RoadNetworkHeaderSize + uint64_t(Segment - 1) * RoadSegmentRecordSize, rec,
                       sizeof rec))
        return false;
    TKRoadSegmentRecord s;
    s.NameIndex = int32_t(LoadLE32(rec + 20));
    s.PointOffset = int32_t(LoadLE32(rec + 28));
    s.PointCount = int32_t(LoadLE32(rec + 32));

    Name.clear();
    // An index of 0 or less leaves the name empty and is no error. Index 1 is the first entry
    // after the header.
    if (s.NameIndex > 0) {
        uint8_t entry[RoadNameRecordSize];
        if (!Rnx.ReadExact(RoadNetworkHeaderSize + uint64_t(s.NameIndex - 1) * RoadNameRecordSize,
                           entry, sizeof entry))
            return false;
        const uint32_t offset = LoadLE32(entry);
        const uint8_t length = entry[4];
        Name.resize(length);
        if (length && !Rnn.ReadExact(offset, Name.data(), length))
            return false;
        // Names are stored 8-bit; older networks wrote them in Windows-1252.
        MakeUtf8(Name);
    }

    // Checked before the buffer is allocated, so a damaged count cannot ask for more memory than
    // the file could fill. The offset counts from the start of the file, at 8 bytes a point.
    if (s.PointOffset < 0 || s.PointCount < 0 ||
        uint64_t(s.PointOffset) + uint64_t(s.PointCount) * 8 > Rdp.Size())
        return false;
    std::vector<uint8_t> raw(size_t(s.PointCount) * 8);
    if (!raw.empty() && !Rdp.ReadExact(uint64_t(s.PointOffset), raw.data(), raw.size()))
        return false;
    Points.resize(size_t(s.PointCount));
    for (size_t i = 0; i < Points.size(); ++i)
        Points[i] = {int32_t(LoadLE32(&raw[i * 8])), int32_t(LoadLE32(&raw[i * 8 + 4]))};
    return true;
}

} // namespace

// False with FLastError empty means that no network is loaded or no route was found; with a text,
// that a companion file failed. Names, PointCounts and PointArrays run in parallel, one entry per
// piece, and Nodes is filled only on success.
bool TKRouteSolver::FindRoute(const TKMapPoint& StartPoint, const TKMapPoint& EndPoint,
                              const TKRouteProgress& Progress, void* ProgressTarget,
                              std::vector<std::string>& Names, std::vector<int32_t>& PointCounts,
                              std::vector<std::vector<TKMapPoint>>& PointArrays,
                              std::vector<int32_t>& Nodes)
{
    Names.clear();
    PointCounts.clear();
    PointArrays.clear();
    Nodes.clear();
    FLastError.clear();
    if (!FLoaded)
        return false;
    // Opened before the search, so a missing file is reported without waiting for a route.
    TKFileReader rdx, rdp, rnx, rnn;
    for (auto [reader, extension] : {std::pair{&rdx, ".rdx"}, std::pair{&rdp, ".rdp"},
                                     std::pair{&rnx, ".rnx"}, std::pair{&rnn, ".rnn"}})
        if (!reader->Open(FBaseName + extension)) {
            FLastError = "\"" + FBaseName + extension + "\" cannot be opened";
            return false;
        }
    std::vector<int32_t> chain;
    if (!Search(NearestNode(StartPoint), NearestNode(EndPoint), chain, Progress, ProgressTarget) ||
        chain.size() < 2)
        return false;

    std::vector<TPiece> pieces;
    for (size_t i = 1; i < chain.size(); ++i) {
        const TKRoadNode& a = Node(chain[i - 1]);
        const TKRoadNode& b = Node(chain[i]);
        // The road into a node is the link named by its way back. BuildChain has just followed
        // these same links, so the number is known to be valid, as long as no other search has run
        // since.
        const int32_t segment = b.Links[WayBack(FFlags[size_t(chain[i] - 1)]) - 1].Segment;
        // Such steps add no shape. Segments 7, 7, -1, 7, 9 along the chain become two pieces, 7
        // and 9, because skipping the connector leaves 7 as the last piece.
        if (segment == ConnectorSegment || segment == 0)
            continue;
        if (pieces.empty() || pieces.back().Segment != segment)
            pieces.push_back({segment, {a.x, a.y}, {b.x, b.y}});
        else
            pieces.back().To = {b.x, b.y};
    }

    std::string name;
    std::vector<TKMapPoint> line;
    for (const TPiece& p : pieces) {
        if (!ReadPiece(rdx, rdp, rnx, rnn, p.Segment, name, line)) {
            FLastError = "the road shapes or names beside it (\"" + FBaseName + ".rdx\", \"" +
                         FBaseName + ".rdp\", \"" + FBaseName + ".rnx\", \"" + FBaseName +
                         ".rnn\") are damaged";
            Names.clear();
            PointCounts.clear();
            PointArrays.clear();
            return false;
        }
        std::vector<TKMapPoint> cut = CutRoadPolyline(std::move(line), p.From, p.To);
        // A piece that could not be cut is left out of all three lists, so they stay in step, and
        // the route still counts as found.
        if (cut.size() >= 2) {
            Names.push_back(name);
            PointCounts.push_back(int32_t(cut.size()));
            PointArrays.push_back(std::move(cut));
        }
        line.clear();
    }
    Nodes = std::move(chain);
    return true;
}
