#pragma once

// Times of work measured beside a floor in the same run, for the ratios the benchmarks print.

#include <algorithm>
#include <chrono>
#include <ctime>

// The mean wall time of Runs calls of Work.
template <class F> double SecondsOf(F&& Work, int Runs)
{
    const auto Start = std::chrono::steady_clock::now();
    for (int I = 0; I < Runs; ++I)
        Work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count() / Runs;
}

// CPU time of this thread: the machine is shared, and a ratio must not depend on its load.
inline double ThreadSeconds()
{
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

// The least thread time of Runs calls of Work: the run least disturbed.
template <class F> double LeastThreadSecondsOf(F&& Work, int Runs)
{
    double Least = 1e9;
    for (int I = 0; I < Runs; ++I) {
        const double Start = ThreadSeconds();
        Work();
        Least = std::min(Least, ThreadSeconds() - Start);
    }
    return Least;
}
