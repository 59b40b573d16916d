#pragma once

// A standard port with a year of made-up semidiurnal tides (a low or high water every 6 h 12.5 min,
// the range swinging between springs and neaps), written byte by byte into its table, for the
// chart's tests and pictures.

#include "tests/support/TideFileWriter.h"
#include "tides/KCAbsPort.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

struct TTideChartPort {
    std::unique_ptr<TKCPortsRoot> Root = NewItem<TKCPortsRoot>(nullptr, 1, "Port Data");
    TKCStandardPort* Port = nullptr;

    // Latitude and longitude in degrees; tides for every day of Year.
    TTideChartPort(const char* Name, double Lat, double Long, uint16_t Year)
    {
        Port = static_cast<TKCStandardPort*>(Root->AddChild(112));
        Port->SetName(Name);
        Port->SetNumber(TKCAbsPort::piLatitude, Lat);
        Port->SetNumber(TKCAbsPort::piLongitude, Long);
        const TBytes table = Table(Year);
        Port->SetTideData(int32_t(table.size()), table.data());
    }

    static TBytes Table(uint16_t Year)
    {
        struct TDay {
            std::vector<TTideEvent> Lows, Highs;
        };
        std::map<int, TDay> days;                 // day of the year from 0
        const double step = (12 * 60 + 25) / 2.0; // minutes between a low and a high
        bool high = false;
        const int daysInYear = (Year % 4 == 0) ? 366 : 365;
        for (double m = 40; m < daysInYear * 1440.0; m += step, high = !high) {
            const int day = int(m / 1440);
            const int minute = int(m) % 1440;
            const double range = 1.3 + 0.4 * std::cos(2 * M_PI * m / 1440 / 14.77);
            const double h = high ? 1.0 + range / 2 : 1.0 - range / 2;
            // Six-minute steps, as the table holds them.
            const TTideEvent e = TideEvent(minute / 60, (minute % 60) / 6 * 6, h);
            (high ? days[day].Highs : days[day].Lows).push_back(e);
        }
        TTideTableWriter w;
        w.Year(Year);
        const int starts[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
        for (const auto& [index, d] : days) {
            int month = 12;
            const int leap = (Year % 4 == 0) ? 1 : 0;
            for (int i = 11; i >= 0; --i)
                if (index >= starts[i] + (i >= 2 ? leap : 0)) {
                    month = i + 1;
                    break;
                }
            const int day = index - starts[month - 1] - (month > 2 ? leap : 0) + 1;
            auto at = [](const std::vector<TTideEvent>& V, size_t I) {
                return I < V.size() ? V[I] : TideNoEvent;
            };
            w.Day(Year, month, day,
                  TideEntry(at(d.Lows, 0), at(d.Lows, 1), at(d.Highs, 0), at(d.Highs, 1)));
        }
        return w.Bytes();
    }
};
