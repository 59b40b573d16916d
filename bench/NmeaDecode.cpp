// bench-links: gps
// What decoding costs next to reading: sentences per second through framing, check, split and
// decoding over a mixed receiver log, against the floor of a plain loop that only checks the
// XOR checksum and splits at commas. The "ratio" counter of BM_DecodeOverFloor is the decoding
// time over the floor's time for the same log; the aim is 2 at most.
#include "gps/GPS.h"

#include "bench/SecondsOf.h"
#include "tests/support/NMEAWriter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TLog {
    std::string Bytes;
    int64_t Sentences = 0;
};

// One second of a navigating receiver, repeated with moving times and positions.
const TLog& MixedLog()
{
    static const TLog log = [] {
        TLog l;
        auto add = [&l](const std::string& Body) {
            l.Bytes += NMEASentence(Body);
            ++l.Sentences;
        };
        for (int t = 0; t < 200; ++t) {
            const std::string time =
                "12" + std::to_string(10 + t / 60) + std::to_string(10 + t % 50) + ".00";
            const std::string pos = "41" + std::to_string(10 + t % 80) + ".3500,S,174" +
                                    std::to_string(10 + t % 70) + ".1000,E";
            add("GNGGA," + time + "," + pos + ",1,09,0.92,12.5,M,19.6,M,,");
            add("GNRMC," + time + ",A," + pos + ",12.5,118.4,150126,19.5,E,A");
            add("GNGSA,A,3,02,05,12,13,15,18,25,29,,,,,1.62,0.92,1.33");
            add("GPGSV,3,1,10,02,32,063,41,05,54,270,44,12,70,141,47,13,22,210,38");
            add("GPGSV,3,2,10,15,40,302,42,18,12,110,30,20,05,020,21,25,63,012,45");
            add("GPGSV,3,3,10,29,18,250,35,31,03,330,18");
            add("GPGLL," + pos + "," + time + ",A,A");
            add("GPRMB,A,0.02,L,HOME,BRIDGE,4117.4000,S,17446.8000,E,0.35,128.2,5.1,V,A");
            add("GPBOD,128.4,T,109.0,M,BRIDGE,HOME");
            add("GPBWC," + time + ",4117.4000,S,17446.8000,E,128.2,T,108.7,M,0.35,N,BRIDGE,A");
            if (t % 5 == 0) {
                add("GPRTE,2,1,c,1,HOME,BRIDGE");
                add("GPRTE,2,2,c,1,SUMMIT");
                add("GPWPL,4117.1900,S,17446.5700,E,HOME");
                add("GPWPL,4117.4000,S,17446.8000,E,BRIDGE");
            }
            add("GPXTE,A,A,0.02,L,N,A");
        }
        return l;
    }();
    return log;
}

// Every event assigned, each doing as little as a consumer must (keeping one value).
void AttachSinks(TGPS& Gps, double& Sink)
{
    Gps.SetOnPosition([&Sink](void*, TDateTime T, double La, double, TGPSQuality, int32_t, double,
                              double, double) { Sink += T + La; });
    Gps.SetOnSatteliteData([&Sink](void*, int32_t N, const TSatteliteData&) { Sink += N; });
    Gps.SetOnActiveRoute(
        [&Sink](void*, const std::string&, IWaypointList* W) { Sink += W->GetCount(); });
    Gps.SetOnBearing([&Sink](void*, double T, double, const std::string&, const std::string&,
                             bool) { Sink += T; });
    Gps.SetOnNavigationInfo([&Sink](void*, bool, bool, double Cte, const std::string&,
                                    const std::string&, double, double, double, double,
                                    double) { Sink += Cte; });
    Gps.SetOnMinGPSData([&Sink](void*, bool, TDateTime T, double, double, double S, double,
                                double) { Sink += T + S; });
    Gps.SetOnGeoPosition([&Sink](void*, bool, TDateTime T, double, double) { Sink += T; });
    Gps.SetOnDOP([&Sink](void*, bool, bool, double P, double, double) { Sink += P; });
    Gps.SetOnBearingDistance([&Sink](void*, TDateTime, const std::string&, double, double, double,
                                     double, double D) { Sink += D; });
    Gps.SetOnUnhandled([&Sink](void*, const std::string&, const std::string&,
                               const TNMEAFields& F) { Sink += double(F.size()); });
    Gps.SetOnWaypointUpdate([&Sink](void*, int32_t E, const std::string&) { Sink += E; });
}

// The log as the receiver reads it: 64-byte chunks.
void DecodeLog(TGPS& Gps, const std::string& Bytes)
{
    const std::string_view all(Bytes);
    for (size_t at = 0; at < all.size(); at += 64)
        Gps.ReceiveBytes(all.substr(at, 64));
}

int HexValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// The floor: find each sentence, XOR it, compare the checksum, split at commas.
int64_t FloorLog(const std::string& Bytes, std::vector<std::string_view>& Fields)
{
    int64_t passed = 0;
    size_t at = 0;
    while ((at = Bytes.find('$', at)) != std::string::npos) {
        const size_t end = Bytes.find("\r\n", at);
        if (end == std::string::npos)
            break;
        const std::string_view s(Bytes.data() + at + 1, end - at - 1);
        at = end + 2;
        const size_t star = s.find('*');
        unsigned sum = 0;
        for (size_t i = 0; i < star && i < s.size(); ++i)
            sum ^= static_cast<unsigned char>(s[i]);
        if (star == std::string_view::npos || star + 2 >= s.size() ||
            HexValue(s[star + 1]) * 16 + HexValue(s[star + 2]) != int(sum))
            continue;
        Fields.clear();
        size_t from = 0;
        for (size_t i = 0; i < star; ++i) {
            if (s[i] == ',') {
                Fields.push_back(s.substr(from, i - from));
                from = i + 1;
            }
        }
        Fields.push_back(s.substr(from, star - from));
        passed += int64_t(Fields.size() > 1);
    }
    return passed;
}

void BM_Decode(benchmark::State& State)
{
    const TLog& log = MixedLog();
    TGPS gps;
    double sink = 0;
    AttachSinks(gps, sink);
    for (auto _ : State)
        DecodeLog(gps, log.Bytes);
    benchmark::DoNotOptimize(sink);
    State.SetItemsProcessed(State.iterations() * log.Sentences);
    State.SetBytesProcessed(State.iterations() * int64_t(log.Bytes.size()));
}
BENCHMARK(BM_Decode);

void BM_Floor(benchmark::State& State)
{
    const TLog& log = MixedLog();
    std::vector<std::string_view> fields;
    int64_t passed = 0;
    for (auto _ : State)
        passed += FloorLog(log.Bytes, fields);
    benchmark::DoNotOptimize(passed);
    State.SetItemsProcessed(State.iterations() * log.Sentences);
    State.SetBytesProcessed(State.iterations() * int64_t(log.Bytes.size()));
}
BENCHMARK(BM_Floor);

// Both over the same log in each iteration, so the ratio is read off one line: "ratio" is the
// least thread time of each over the iterations (the runs least disturbed, as the other
// benchmarks take them), "ratio_of_sums" their summed wall times.
void BM_DecodeOverFloor(benchmark::State& State)
{
    using Clock = std::chrono::steady_clock;
    const TLog& log = MixedLog();
    TGPS gps;
    double sink = 0;
    AttachSinks(gps, sink);
    std::vector<std::string_view> fields;
    int64_t passed = 0;
    Clock::duration decode{}, floor{};
    double leastDecode = 1e9, leastFloor = 1e9;
    for (auto _ : State) {
        const double c0 = ThreadSeconds();
        const auto t0 = Clock::now();
        DecodeLog(gps, log.Bytes);
        const auto t1 = Clock::now();
        const double c1 = ThreadSeconds();
        passed += FloorLog(log.Bytes, fields);
        const auto t2 = Clock::now();
        const double c2 = ThreadSeconds();
        decode += t1 - t0;
        floor += t2 - t1;
        leastDecode = std::min(leastDecode, c1 - c0);
        leastFloor = std::min(leastFloor, c2 - c1);
    }
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(passed);
    State.counters["ratio"] = leastDecode / leastFloor;
    State.counters["ratio_of_sums"] = double(decode.count()) / double(floor.count());
    State.SetItemsProcessed(State.iterations() * log.Sentences);
}
BENCHMARK(BM_DecodeOverFloor);

} // namespace
