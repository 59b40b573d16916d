#pragma once

// Runs the benchmarks of a program and, after the usual table, prints our time over a peer's
// for every pair measured in the run: "BM_X/8" against "BM_X_<peer>/8". With repetitions the
// fastest of each is compared, the one least disturbed by whatever else the machine does;
// --benchmark_enable_random_interleaving=true takes turns between the two.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    explicit TRatioReporter(std::string Peer) : ConsoleReporter(OO_Tabular), FPeer(std::move(Peer)) {}

    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& r : Runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.str();
            const double t = r.GetAdjustedCPUTime();
            if (r.run_type == Run::RT_Iteration) {
                const auto [it, added] = FTimes.emplace(name, t);
                if (!added && t < it->second)
                    it->second = t;
            } else if (r.aggregate_name == "median") {
                // Only the aggregates are reported: the median stands for the runs.
                FTimes.emplace(name, t);
            }
        }
        ConsoleReporter::ReportRuns(Runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const std::string suffix = "_" + FPeer;
        std::printf("\nOur time over %s's, same input, same run:\n", FPeer.c_str());
        for (const auto& [name, peerTime] : FTimes) {
            const size_t slash = name.find('/');
            const std::string base = name.substr(0, slash);
            if (base.size() <= suffix.size() ||
                base.compare(base.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            std::string ours = base.substr(0, base.size() - suffix.size());
            if (slash != std::string::npos)
                ours += name.substr(slash);
            const auto it = FTimes.find(ours);
            if (it == FTimes.end() || peerTime <= 0)
                continue;
            std::printf("  %-40s %6.2fx\n", ours.c_str(), it->second / peerTime);
        }
        std::fflush(stdout);
    }

private:
    std::string FPeer;
    std::map<std::string, double> FTimes;
};

// Runs the benchmarks given on the command line and prints the ratios after them.
inline int RunBenchmarksWithRatios(int argc, char** argv, const char* Peer)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter reporter(Peer);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

#define RATIO_BENCHMARK_MAIN(Peer)                                                                 \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        return RunBenchmarksWithRatios(argc, argv, Peer);                                          \
    }
