#pragma once

// A main-thread timer: while enabled, OnTimer runs every Interval milliseconds from the event
// loop. Changing the interval of a running timer restarts its period.

#include <cstdint>
#include <functional>
#include <memory>

class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    int32_t GetInterval() const { return FInterval; }
    void SetInterval(int32_t Milliseconds);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    std::function<void()> OnTimer;

private:
    struct TImpl;
    void Apply();

    std::unique_ptr<TImpl> FImpl;
    int32_t FInterval = 1000;
    bool FEnabled = false;
};
