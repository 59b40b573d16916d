/*
 * Builds a road network as five linked byte streams: nodes with their links, segments, segment
 * points, name records and name text. The Add functions fill the fixture, nodes before the roads
 * that join them, and RoadNetworkBytes then encodes it, working out point offsets and name numbers
 * as it goes. Nodes, segments and names are numbered from 1, while positions in the point and text
 * streams are byte offsets from 0. Damage settings replace single fields, shorten the node stream
 * or leave out companion files.
 */
#include "tests/support/writers/RoadNetworkWriter.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace {

using TBytes = std::vector<uint8_t>;

void Put32(TBytes& B, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        B.push_back(uint8_t(V >> (8 * i)));
}

void PutHeader(TBytes& B, bool Pattern)
{
    // Twelve bytes the reader skips.
    for (int i = 0; i < 12; ++i)
        B.push_back(Pattern ? uint8_t(0xC0 + i) : 0);
}

bool Save(const std::string& Name, const TBytes& B)
{
    std::ofstream out(Name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(B.data()), std::streamsize(B.size()));
    return bool(out);
}

} // namespace

int32_t AddRoadNode(TRoadNetworkFixture& F, const TKMapPoint& Position)
{
    F.Nodes.push_back({Position, {}, {}});
    // The size after the push is the new node's number, counted from 1, as AddRoad and
    // AddConnector expect it.
    return int32_t(F.Nodes.size());
}

int32_t AddRoad(TRoadNetworkFixture& F, int32_t A, int32_t B, int32_t Attribute, int32_t Length,
                const std::string& Name, const std::vector<TKMapPoint>& Between)
{
    TRoadSegmentFixture s;
    s.Name = Name;
    // A and B must be numbers of existing nodes, as they are not checked. The end positions are
    // taken now, so moving a node later does not move the road's ends.
    s.Points.push_back(F.Nodes[size_t(A - 1)].Position);
    s.Points.insert(s.Points.end(), Between.begin(), Between.end());
    s.Points.push_back(F.Nodes[size_t(B - 1)].Position);
    F.Segments.push_back(std::move(s));
    const auto segment = int32_t(F.Segments.size());
    // Both directions share one segment, whose points run from A to B; the link at B therefore
    // refers to points stored in the opposite order.
    F.Nodes[size_t(A - 1)].Links.push_back({B, segment, Attribute, Length});
    F.Nodes[size_t(B - 1)].Links.push_back({A, segment, Attribute, Length});
    return segment;
}

void AddConnector(TRoadNetworkFixture& F, int32_t A, int32_t B, int32_t Attribute, int32_t Length)
{
    // A segment of -1 marks a link without points or a name; it still joins the nodes both ways.
    F.Nodes[size_t(A - 1)].Links.push_back({B, -1, Attribute, Length});
    F.Nodes[size_t(B - 1)].Links.push_back({A, -1, Attribute, Length});
}

std::vector<std::pair<std::string, std::vector<uint8_t>>>
RoadNetworkBytes(const TRoadNetworkFixture& F, const TRoadNetworkDamage& Damage,
                 TUnreadBytes Unread)
{
    const bool pattern = Unread == TUnreadBytes::Pattern;
    TBytes rdn, rdx, rdp, rnx, rnn;
    Put32(rdn, Damage.Magic.value_or(0x02B4A547));
    Put32(rdn, pattern ? 0xDEADBEEF : 0);
    Put32(rdn, Damage.NodeCount.value_or(uint32_t(F.Nodes.size())));
    for (const TRoadNodeFixture& n : F.Nodes) {
        Put32(rdn, pattern ? 0xA5A5A5A5 : 0);
        Put32(rdn, uint32_t(n.Position.x));
        Put32(rdn, uint32_t(n.Position.y));
        // A node record has four link slots, 16 + 4 x 16 = 80 bytes in all. Further links are not
        // written, and the stored count is capped to match unless LinkCount overrides it.
        const size_t links = std::min<size_t>(n.Links.size(), 4);
        Put32(rdn, uint32_t(n.LinkCount.value_or(int32_t(links))));
        for (size_t i = 0; i < 4; ++i) {
            // Unused slots hold rubbish that a reader must not follow.
            const TRoadLinkFixture unused =
                pattern ? TRoadLinkFixture{-7, -7, 0xFF, -7} : TRoadLinkFixture{};
            const TRoadLinkFixture l = i < links ? n.Links[i] : unused;
            Put32(rdn, uint32_t(l.Target));
            Put32(rdn, uint32_t(l.Segment));
            Put32(rdn, uint32_t(l.Attribute));
            Put32(rdn, uint32_t(l.Length));
        }
    }
    // The limits turn a negative amount into 0 and one beyond the stream's size into an empty
    // stream. The node count in the header stays as written.
    rdn.resize(rdn.size() -
               std::min<size_t>(rdn.size(), size_t(std::max(0, Damage.DropNodeBytes))));

    std::map<std::string, int32_t> nameRecords;
    PutHeader(rdx, pattern);
    PutHeader(rnx, pattern);
    for (const TRoadSegmentFixture& s : F.Segments) {
        // Zero stands for a segment without a name.
        int32_t nameIndex = 0;
        if (!s.Name.empty()) {
            // Segments with equal names share one record, numbered in order of first use: "A",
            // "B", "A" give 1, 2, 1.
            auto [it, fresh] = nameRecords.emplace(s.Name, int32_t(nameRecords.size() + 1));
            if (fresh) {
                uint32_t offset = uint32_t(rnn.size());
                auto length = uint8_t(std::min<size_t>(s.Name.size(), 255));
                // Only the stored offset and length of the chosen record change. The text is still
                // appended as usual, so later names keep correct offsets.
                if (Damage.NameRecord == it->second) {
                    offset = Damage.NameOffset.value_or(offset);
                    length = Damage.NameLength.value_or(length);
                }
                Put32(rnx, offset);
                rnx.push_back(length);
                rnn.insert(rnn.end(), s.Name.begin(),
                           s.Name.begin() + std::min<size_t>(s.Name.size(), 255));
            }
            nameIndex = it->second;
        }
        // A byte offset, at 8 bytes a point: after a first segment of three points, the second
        // starts at 24.
        const auto offset = uint32_t(rdp.size());
        for (const TKMapPoint& p : s.Points) {
            Put32(rdp, uint32_t(p.x));
            Put32(rdp, uint32_t(p.y));
        }
        // 36 bytes, of which +20, +28 and +32 are read.
        for (int i = 0; i < 20; ++i)
            rdx.push_back(pattern ? uint8_t(0x50 + i) : 0);
        Put32(rdx, uint32_t(s.NameIndex.value_or(nameIndex)));
        Put32(rdx, pattern ? 0x77777777 : 0);
        Put32(rdx, uint32_t(s.PointOffset.value_or(int32_t(offset))));
        Put32(rdx, uint32_t(s.PointCount.value_or(int32_t(s.Points.size()))));
    }

    std::vector<std::pair<std::string, TBytes>> files;
    // The node stream is always returned; only the four companions can be omitted.
    files.emplace_back(".rdn", std::move(rdn));
    std::pair<const char*, TBytes*> companions[] = {
        {".rdx", &rdx}, {".rdp", &rdp}, {".rnx", &rnx}, {".rnn", &rnn}};
    for (auto& [ext, bytes] : companions)
        if (std::find(Damage.Omit.begin(), Damage.Omit.end(), ext) == Damage.Omit.end())
            files.emplace_back(ext, std::move(*bytes));
    return files;
}

bool WriteRoadNetwork(const std::string& BaseName, const TRoadNetworkFixture& F,
                      const TRoadNetworkDamage& Damage)
{
    bool ok = true;
    for (const auto& [ext, bytes] : RoadNetworkBytes(F, Damage))
        ok = Save(BaseName + ext, bytes) && ok;
    return ok;
}
