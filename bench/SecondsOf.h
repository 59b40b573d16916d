#pragma once

// The mean wall time of Runs calls of Work, for ratios measured beside a floor in the same run.

#include <chrono>

template <class F> double SecondsOf(F&& Work, int Runs)
{
    const auto Start = std::chrono::steady_clock::now();
    for (int I = 0; I < Runs; ++I)
        Work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count() / Runs;
}
