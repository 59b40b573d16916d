// bench-links: tides
// What the moon and tide chart pays for a 60-day period at one port: sun and moon rise and set
// and the moon's phase for every day. The floor, in the same run, is as many bare SinAltitude
// calls as the rise-and-set searches can make (25 per body and day: midnight and two per
// two-hour step); the ratio of the two is printed at the end.
#include "tides/KCMoonTides.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double Lat = -41.2865, Long = 174.7762, Zone = 12.0;
constexpr int Days = 60;

// The SinAltitude calls of the period's searches, by the searches' own stop rule.
int SearchCalls()
{
    const TDateTime start = EncodeDate(2025, 6, 1);
    const double sphi = std::sin(Lat / 57.29577951308232), cphi = std::cos(Lat / 57.29577951308232);
    int calls = 0;
    for (int d = 0; d < Days; ++d)
        for (int body : {bdSun, bdMoon}) {
            const double mjd0 = ModifiedJulianDate(start + d - Zone / 24);
            const double h0 = body == bdMoon ? 0.0023271036 : -0.0145438977;
            auto f = [&](double H) {
                ++calls;
                return SinAltitude(body, mjd0, H, -Long, cphi, sphi) - h0;
            };
            double ym = f(0);
            bool rise = false, set = false;
            for (int hour = 1; hour <= 23 && !(rise && set); hour += 2) {
                const double y0 = f(hour), yp = f(hour + 1);
                double xe, ye, z1, z2;
                int32_t n;
                QuadInterpolate(ym, y0, yp, xe, ye, z1, z2, n);
                if (n == 2 || (n == 1 && ym < 0))
                    rise = true;
                if (n == 2 || (n == 1 && ym >= 0))
                    set = true;
                ym = yp;
            }
        }
    return calls;
}
const int Calls = SearchCalls();

void BM_ChartPeriod(benchmark::State& State)
{
    const TDateTime start = EncodeDate(2025, 6, 1);
    for (auto _ : State) {
        for (int d = 0; d < Days; ++d) {
            TDateTime rise, set;
            uint8_t state;
            SunRiseSet(Lat, Long, Zone, start + d, rise, set, state);
            benchmark::DoNotOptimize(rise);
            benchmark::DoNotOptimize(set);
            MoonRiseSet(Lat, Long, Zone, start + d, rise, set, state);
            benchmark::DoNotOptimize(rise);
            benchmark::DoNotOptimize(set);
            const int32_t percent = int32_t(std::nearbyint(100 * MoonAge(Zone / 24, start + d)));
            benchmark::DoNotOptimize(MoonPhaseName(percent));
        }
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * Days);
}
BENCHMARK(BM_ChartPeriod);

void BM_BareSinAltitude(benchmark::State& State)
{
    const double mjd0 = ModifiedJulianDate(EncodeDate(2025, 6, 1) - Zone / 24);
    const double sphi = std::sin(Lat / 57.29577951308232), cphi = std::cos(Lat / 57.29577951308232);
    for (auto _ : State) {
        for (int i = 0; i < Calls; ++i)
            benchmark::DoNotOptimize(
                SinAltitude(i % 2, mjd0 + i * double(Days) / Calls, 1.5, -Long, cphi, sphi));
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * Days);
}
BENCHMARK(BM_BareSinAltitude);

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& r : Runs)
            Times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(Runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto chart = reporter.Times.find("BM_ChartPeriod");
    const auto floor = reporter.Times.find("BM_BareSinAltitude");
    if (chart != reporter.Times.end() && floor != reporter.Times.end() && floor->second > 0)
        std::printf("60-day chart period over %d bare SinAltitude calls: %.2f\n", Calls,
                    chart->second / floor->second);
    benchmark::Shutdown();
    return 0;
}
