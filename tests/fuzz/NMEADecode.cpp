// fuzz-links: gps
// Bytes from a serial line are whatever the device sends: cut into reads of arbitrary sizes,
// they go through framing, the sentence check and split, the decoder and the waypoint list.
// The first byte seeds the read sizes, the second picks units, the download guard and whether
// any event is assigned; the rest is the line. Nothing may crash, and the framing buffer never
// holds more than 1024 characters. The fast check and split must agree with a plain one.
#include "gps/GPS.h"

#include "tests/support/GPSEventRecorder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// The check and split written the plain way, byte by byte, to hold the fast one against.
bool ReferenceSplit(std::string_view S, std::vector<std::string_view>& Fields)
{
    if (S.size() <= 6 || S.find(',') != 5)
        return false;
    const size_t star = S.find('*');
    if (star != std::string_view::npos) {
        if (star < 5 || S.size() < star + 3)
            return false;
        unsigned sum = 0;
        for (size_t i = 0; i < star; ++i)
            sum ^= static_cast<unsigned char>(S[i]);
        static const char Hex[] = "0123456789ABCDEF";
        if (S[star + 1] != Hex[sum >> 4 & 0xF] || S[star + 2] != Hex[sum & 0xF])
            return false;
        S = S.substr(0, star);
    }
    Fields.clear();
    size_t from = 6;
    for (size_t i = 6; i <= S.size(); ++i) {
        if (i == S.size() || S[i] == ',') {
            Fields.push_back(S.substr(from, i - from));
            from = i + 1;
        }
    }
    return Fields.size() <= NMEAMaxFields;
}

void CheckSplitAgrees(std::string_view Sentence)
{
    std::string_view talker, id;
    TNMEAFieldViews fast;
    std::vector<std::string_view> plain;
    const bool fastOk = NMEACheckAndSplit(Sentence, talker, id, fast);
    const bool plainOk = ReferenceSplit(Sentence, plain);
    if (fastOk != plainOk || (fastOk && (fast != plain || talker != Sentence.substr(0, 2) ||
                                         id != Sentence.substr(2, 3)))) {
        std::fprintf(stderr, "check and split disagree on \"%.*s\"\n", int(Sentence.size()),
                     Sentence.data());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const uint8_t mode = data[1];
    std::string_view line(reinterpret_cast<const char*>(data + 2), size - 2);
    // The whole line taken as one sentence, and each part between "$" and CR LF.
    CheckSplitAgrees(line);
    for (size_t at = line.find('$'); at != std::string_view::npos; at = line.find('$', at + 1)) {
        const size_t end = line.find("\r\n", at);
        CheckSplitAgrees(line.substr(at + 1, end == std::string_view::npos ? end : end - at - 1));
    }

    TGPS gps;
    GPSEventRecorder events;
    if ((mode & 0x80) == 0)
        events.Attach(gps);
    gps.SetSpeedUnit(static_cast<TSpeedUnit>(mode % 3));
    gps.SetDistanceUnit(static_cast<TDistanceUnit>(mode / 3 % 3));
    SetRouteDownloadGuard((mode & 0x40) != 0);
    while (!line.empty()) {
        seed = seed * 1103515245u + 12345u;
        const size_t chunk = std::min<size_t>(line.size(), 1 + (seed >> 16) % 97);
        gps.ReceiveBytes(line.substr(0, chunk));
        line.remove_prefix(chunk);
        if (gps.Framer().Buffer().size() > TNMEAFramer::MaxBuffer) {
            std::fprintf(stderr, "framing holds %zu characters\n", gps.Framer().Buffer().size());
            std::abort();
        }
    }
    SetRouteDownloadGuard(false);
    return 0;
}
