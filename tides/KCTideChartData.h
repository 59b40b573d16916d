#pragma once

// What the moon and tide chart shows for one period, worked out afresh at every paint: the
// calendar (months, Sundays, days with their sun events), the tides of the port, the tide curve
// in pixels and the moon's rises and sets with their fishing windows.
//
//     TKTideChartInput in;
//     in.Start = EncodeDate(2025, 6, 1); in.Span = 30; in.Port = port;
//     in.Content = Rect(1, 1, 801, 300); in.TideBottom = 200; in.TideHeight = 120;
//     GetDaylightSaving(2025, in.Bias, in.DaylightStart, in.StandardStart);
//     TKTideChartData data;
//     BuildTideChartData(in, data);
//     for (int32_t i = 0; i < data.TideCount; ++i) ... data.Tides[i].X ...
//
// Every array has a fixed capacity so that a paint allocates nothing; adding stops at the
// capacity. Times are standard time of the chart's zone; clock-time marks (midnights, Sundays,
// first days of months) are moved onto that axis by ToChartTime.

#include "itemframework/text/KCGeometry.h"
#include "platform/core/DateTime.h"
#include "platform/core/Types.h"

#include <array>
#include <cstdint>

class TKCAbsPort;

struct TKTideChartMonth {
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t LeftX = 0;
    int32_t RightX = 0;
};

struct TKTideChartDay {
    int32_t DayOfMonth = 0;
    int32_t WeekDay = 0; // 1 Sunday .. 7 Saturday
    int32_t LeftX = 0;
    int32_t RightX = 0;
    int32_t X6 = 0, X12 = 0, X18 = 0; // columns of 06:00, 12:00 and 18:00 (clock time)
    TDateTime Sunrise = 0;
    TDateTime Sunset = 0;
    int32_t SunriseX = -1; // LeftX and RightX when the sun stays up, -1 when it stays down
    int32_t SunsetX = -1;
    uint8_t SunState = 0;
};

struct TKTideChartEvent {
    TDateTime Time = 0;
    double Height = 0;
    int32_t X = 0;
    bool IsHigh = false;
};

// A moonrise or moonset with its fishing windows: the major one from half an hour before to an
// hour after it, the minor one around the middle of the time since the event before.
struct TKMoonChartEvent {
    TDateTime Time = 0;
    int32_t X = 0;
    uint8_t IsRise = 0;
    int32_t Phase = 0; // percentage of the event's day
    int32_t MajorLeft = 0, MajorRight = 0;
    TDateTime MinorStart = 0, MinorEnd = 0; // set for every event but the first
    int32_t MinorLeft = 0, MinorRight = 0;
};

struct TKTideChartInput {
    TDateTime Start = 0;
    double Span = 0; // days
    double Zone = 12.0;
    double Latitude = 0, Longitude = 0;
    TKCAbsPort* Port = nullptr; // not owned; null without a port
    double Min = 0, Max = 0;    // the port's height range, metres
    double Bias = 0;            // daylight saving of the shown year (see GetDaylightSaving)
    TDateTime DaylightStart = 0, StandardStart = 0;
    TRect Content;          // the columns all bands span
    int32_t TideBottom = 0; // the tide band's bottom and height, for the curve
    int32_t TideHeight = 0;
};

struct TKTideChartData {
    static constexpr int32_t MonthCapacity = 3;
    static constexpr int32_t WeekCapacity = 10;
    static constexpr int32_t DayCapacity = 62;
    static constexpr int32_t TideCapacity = 250;
    static constexpr int32_t CurveCapacity = 5000;
    static constexpr int32_t MoonCapacity = 124;

    // The head: the period and the place it was built for.
    TDateTime Start = 0, End = 0;
    double Zone = 0, Longitude = 0, Latitude = 0;
    TKCAbsPort* Port = nullptr;
    double Min = 0, Max = 0, Span = 0;
    double PixelsPerDay = 0;
    TRect Content;

    std::array<TKTideChartMonth, MonthCapacity> Months;
    int32_t MonthCount = 0;
    std::array<int32_t, WeekCapacity> Weeks; // the column of each Sunday midnight
    int32_t WeekCount = 0;
    std::array<TKTideChartDay, DayCapacity> Days;
    int32_t DayCount = 0;
    std::array<TKTideChartEvent, TideCapacity> Tides;
    int32_t TideCount = 0;
    // One point per column, closed along the band's bottom when it has any.
    std::array<TPoint, CurveCapacity> Curve;
    int32_t CurveCount = 0;
    int32_t CurveRight = 0; // the rightmost curve column; Content.Left - 1 without a curve
    std::array<TKMoonChartEvent, MoonCapacity> Moon;
    int32_t MoonCount = 0;

    // The column of a standard time.
    int32_t X(TDateTime T) const;
    // The column of a clock time (midnights and hours of the calendar).
    int32_t ClockX(TDateTime T) const;
    TDateTime ToChart(TDateTime ClockTime) const;

    double Bias = 0;
    TDateTime DaylightStart = 0, StandardStart = 0;
};

// Clears the data and fills it for the input's period; nothing beyond the head for a span of
// 0 or less or above 60 days.
void BuildTideChartData(const TKTideChartInput& In, TKTideChartData& Data);
