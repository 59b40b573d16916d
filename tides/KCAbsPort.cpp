/*
 * Answers which tides a port has on a given day and how high and low its tables reach. A standard
 * port looks the day up in the tide block it holds; a secondary port has no table, so it climbs to
 * the standard port that owns it, takes that port's day, shifts the times and rescales the
 * heights. The port numbers share one array in the base class. Its grid coordinates, filled in
 * after loading where both are zero, are what the nearest-port search measures with, so a port
 * should be loaded before it is searched for.
 */
#include "tides/KCAbsPort.h"

#include "appframework/documents/KObjectFile.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/records/ViewBlob.h"
#include "mapengine/geometry/KMapMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows follow the order of the enum that starts at piMHW, so row n describes Values[n]. A row
// added, removed or moved here needs the same change in the enum.
constexpr TKCPropInfo PortProps[] = {
    {"MHW", "Mean High Water", ptNumber, psDouble, 0},
    {"MHWN", "Mean High Water Neap", ptNumber, psDouble, 0},
    {"MHWS", "Mean High Water Spring", ptNumber, psDouble, 0},
    {"MLW", "Mean Low Water", ptNumber, psDouble, 0},
    {"MLWN", "Mean Low Water Neap", ptNumber, psDouble, 0},
    {"MLWS", "Mean Low Water Spring", ptNumber, psDouble, 0},
    {"MSL", "Mean Spring Level", ptNumber, psDouble, 0},
    {"LON", "Latitude", ptNumber, psDouble, 0},
    {"LAT", "Longitude", ptNumber, psDouble, 0},
    {"NOR", "Northing", ptNumber, psDouble, 0},
    {"EAS", "Easting", ptNumber, psDouble, 0},
};
// The single row stands for piTideData, which is numbered directly after the last number property
// of the base class.
constexpr TKCPropInfo StandardPortProps[] = {
    {"YTI", "Years Tide Data", ptBinary, psTideTable, 0},
};

// The tree is root, then standard ports, then secondary ports below those. A secondary port relies
// on this shape, since it reaches its tables through its owners.
constexpr const TKCClassInfo* RootChildren[] = {&TKCStandardPort::ClassInfo};
constexpr const TKCClassInfo* StandardPortChildren[] = {&TKCSecondaryPort::ClassInfo};

// Tells an event from an empty slot. A missing event is negative when it comes from the tables and
// 0 when a correction pushed it off the day, and both fail here. The test suits absolute times,
// where 00:00 already carries a day number; on a bare fraction of a day it would reject midnight.
bool IsEvent(TDateTime Time)
{
    return Time > 0;
}

} // namespace

KC_DEFINE_ITEM_CLASS(TKCAbsPort, TKC, {.PersistentCode = false, .Props = PortProps});
// The root is a port class too, but it answers false to both tide questions; its class code is the
// one LoadTidePorts hands to the loader.
KC_DEFINE_ITEM_CLASS(TKCPortsRoot, TKCAbsPort,
                     {.ClassCode = 110,
                      .DisplayName = "Port Data",
                      .Options = TKCItemOptions(ioNoDelete | ioNoDrag),
                      .ChildClasses = RootChildren});
KC_DEFINE_ITEM_CLASS(TKCStandardPort, TKCAbsPort,
                     {.ClassCode = 112,
                      .DisplayName = "Standard Port",
                      .Props = StandardPortProps,
                      .ChildClasses = StandardPortChildren});
KC_DEFINE_ITEM_CLASS(TKCSecondaryPort, TKCAbsPort,
                     {.ClassCode = 114,
                      .DisplayName = "Secondary Port",
                      .ChildClasses = TKCClassList{}});

long double TKCAbsPort::GetNumber(int32_t Index)
{
    // PropEnd is the base class's own end here, so an index a derived class adds, such as
    // piTideData, goes on to TKC instead of running past the array.
    if (Index >= piMHW && Index < PropEnd)
        return Values[Index - piMHW];
    return TKC::GetNumber(Index);
}

void TKCAbsPort::SetNumber(int32_t Index, long double Value)
{
    if (Index >= piMHW && Index < PropEnd)
        Values[Index - piMHW] = double(Value);
    else
        TKC::SetNumber(Index, Value);
}

void TKCAbsPort::AfterLoad(bool Param)
{
    // Both must be zero: a port with just one zero coordinate counts as placed and is left alone.
    if (Value(piEasting) == 0 && Value(piNorthing) == 0) {
        double lat, lon, h, e, n;
        // A position the shift or the grid does not cover keeps its zeros.
        if (NZGD2000ToNZGD49(lat, lon, h, Value(piLatitude), Value(piLongitude), 0) &&
            LatLongToNZMG(e, n, lat, lon)) {
            Values[piEasting - piMHW] = e;
            Values[piNorthing - piMHW] = n;
            // The values were written straight into the array, past SetNumber, so the change is
            // announced here. The inherited AfterLoad runs last and already finds the projected
            // coordinates.
            Notify(this, cfValue);
        }
    }
    TKC::AfterLoad(Param);
}

// Record numbers start at 1, not 0. If a year occurs twice, the first record wins; Index is left
// untouched when the year is not found.
bool TKCStandardPort::FindYear(int32_t Year, int32_t& Index)
{
    const int32_t n = YearCount();
    for (int32_t i = 1; i <= n; ++i)
        if (TideRecordYear(Table.data(), Table.size(), i) == Year) {
            Index = i;
            return true;
        }
    return false;
}

int32_t TKCStandardPort::YearCount()
{
    return TideYearCount(Table.data(), Table.size());
}

// The pointer leads into the port's own vector, so it holds only until the table is next replaced
// or cleared.
const uint8_t* TKCStandardPort::GetTideData(int32_t& Size)
{
    Size = int32_t(Table.size());
    return Table.empty() ? nullptr : Table.data();
}

void TKCStandardPort::SetTideData(int32_t Size, const uint8_t* Data)
{
    // The same table again is no change.
    if (Data && Size > 4 && size_t(Size) == Table.size() &&
        std::equal(Table.begin(), Table.end(), Data))
        return;
    // A negative size is passed on as 0, because converting it to size_t directly would give a
    // huge length. The notification is sent only when the helper reports a change.
    if (AssignTaggedBlob(TideTableTag, Table, Size < 0 ? 0 : size_t(Size), Data))
        Notify(this, cfValue | cfGraphics);
}

const uint8_t* TKCStandardPort::GetBlob(int32_t Index, int32_t& Size)
{
    if (Index != piTideData)
        return TKCAbsPort::GetBlob(Index, Size);
    return GetTideData(Size);
}

// Size is a reference in the signature but is only read for the tide table; the caller's value
// comes back unchanged.
void TKCStandardPort::SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data)
{
    if (Index != piTideData)
        return TKCAbsPort::SetBlob(Index, Size, Data);
    SetTideData(Size, Data);
}

// Fills Rec with absolute times. The tables hold times as fractions of a day, so an event at 06:00
// on day 45000 is decoded as 0.25 and leaves as 45000.25. False means that the year or the day's
// entry was not found.
bool TKCStandardPort::GetDayTides(TKTideDayRecord& Rec)
{
    const TDateParts d = DecodeDate(Rec.Date);
    int32_t index;
    if (!FindYear(d.Year, index))
        return false;
    const uint8_t* entry = TideDayEntry(Table.data(), Table.size(), index, d.Month, d.Day);
    if (!entry)
        return false;
    DecodeTideDay(entry, Rec);
    // The date may carry a time of day, which must go before it is added to the events. It is read
    // after decoding, so DecodeTideDay has to leave Rec.Date alone.
    const double day = std::trunc(Rec.Date);
    for (TDateTime* t : {&Rec.HW1Time, &Rec.LW1Time, &Rec.HW2Time, &Rec.LW2Time})
        if (*t >= 0)
            *t += day;
    return true;
}

bool TKCStandardPort::GetHeightRange(double& Min, double& Max)
{
    if (YearCount() == 0)
        return false;
    // The limits start the wrong way round, so the first event found replaces both. If no event is
    // found they stay at 100 and -100 and the final comparison answers false, as it does when all
    // heights are equal.
    Min = 100;
    Max = -100;
    // Every year the port holds, so the chart's scale fits whichever year is shown; every entry
    // (also those of dates that do not exist); an event counts when it exists, at 00:00 too.
    for (int32_t year = 1; year <= YearCount(); ++year)
        for (int32_t m = 1; m <= 12; ++m)
            for (int32_t d = 1; d <= 31; ++d) {
                TKTideDayRecord rec;
                DecodeTideDay(TideDayEntry(Table.data(), Table.size(), year, m, d), rec);
                const std::pair<TDateTime, double> events[] = {{rec.HW1Time, rec.HW1Height},
                                                               {rec.LW1Time, rec.LW1Height},
                                                               {rec.HW2Time, rec.HW2Height},
                                                               {rec.LW2Time, rec.LW2Height}};
                for (const auto& [time, height] : events)
                    if (time >= 0) {
                        Min = std::min(Min, height);
                        Max = std::max(Max, height);
                    }
            }
    return Max > Min;
}

// Climbs through the owners instead of testing just the direct one, so a level in between would do
// no harm.
TKCStandardPort* TKCSecondaryPort::StandardPort() const
{
    for (TKC* o = GetOwner(); o; o = o->GetOwner())
        if (auto* s = dynamic_cast<TKCStandardPort*>(o))
            return s;
    return nullptr;
}

namespace {

// The height rule of a secondary port: h' = (h - MSL_std) x R + MSL, R the ratio of the spring
// ranges. False for a standard port without a spring range, which would divide by zero.
struct THeightRule {
    double StdMSL = 0, Ratio = 0, MSL = 0;
    // Must succeed before the rule is applied. Example: spring ranges of 2.5 m (standard) and 2.0
    // m (secondary) give a ratio of 0.8; with mean levels of 1.8 and 1.5, a standard height of 2.8
    // becomes (2.8 - 1.8) x 0.8 + 1.5 = 2.3.
    bool Init(const TKCAbsPort& Secondary, const TKCAbsPort& Standard)
    {
        const double stdRange =
            Standard.Value(TKCAbsPort::piMHWS) - Standard.Value(TKCAbsPort::piMLWS);
        if (stdRange == 0)
            return false;
        StdMSL = Standard.Value(TKCAbsPort::piMSL);
        MSL = Secondary.Value(TKCAbsPort::piMSL);
        Ratio = (Secondary.Value(TKCAbsPort::piMHWS) - Secondary.Value(TKCAbsPort::piMLWS)) /
                stdRange;
        return true;
    }
    double operator()(double H) const { return (H - StdMSL) * Ratio + MSL; }
};

// The day is half open: 00:00 belongs to it, 24:00 to the next, so a shifted event falls on
// exactly one day.
bool OnDay(TDateTime T, double Day)
{
    return T >= Day && T < Day + 1;
}

} // namespace

// Works in two stages: first the standard port's events of the day are shifted, then events of the
// neighbouring days that the shift carries over midnight are added. The order matters, as events
// brought in are already shifted and would otherwise be shifted twice.
bool TKCSecondaryPort::GetDayTides(TKTideDayRecord& Rec)
{
    TKCStandardPort* standard = StandardPort();
    THeightRule rule;
    if (!standard || !rule.Init(*this, *standard))
        return false;
    // A zero date means today; the date chosen is written back, so the caller can see it.
    if (Rec.Date == 0)
        Rec.Date = Now();
    if (!standard->GetDayTides(Rec))
        return false;
    const double day = std::trunc(Rec.Date);
    // In a secondary port these two properties are time differences in days, not heights: 0.05 is
    // 72 minutes.
    const double lowDt = Value(piMLW), highDt = Value(piMHW);

    // The day's own events, shifted; one that leaves the day is none.
    auto correct = [&](TDateTime& Time, double& Height, double Dt) {
        if (!IsEvent(Time))
            return;
        const TDateTime t = Time + Dt;
        if (OnDay(t, day)) {
            Time = t;
            Height = rule(Height);
        } else {
            Time = 0.0;
            Height = -1.0;
        }
    };
    correct(Rec.LW1Time, Rec.LW1Height, lowDt);
    correct(Rec.LW2Time, Rec.LW2Height, lowDt);
    correct(Rec.HW1Time, Rec.HW1Height, highDt);
    correct(Rec.HW2Time, Rec.HW2Height, highDt);

    // An event of the day before or after that the shift brings into this day.
    auto bringIn = [&](TDateTime Time, double Height, double Dt, TDateTime& Keep,
                       double& KeepHeight, TDateTime& Move, double& MoveHeight,
                       TDateTime& Into, double& IntoHeight) {
        if (!IsEvent(Time) || !OnDay(Time + Dt, day))
            return;
        if (IsEvent(Keep)) {
            Move = Keep;
            MoveHeight = KeepHeight;
        }
        Into = Time + Dt;
        IntoHeight = rule(Height);
    };
    TKTideDayRecord prev;
    prev.Date = Rec.Date - 1;
    // At a year's edge the neighbouring day may lie in a year without a table; the day then simply
    // keeps its own events.
    if (standard->GetDayTides(prev)) {
        bringIn(prev.LW2Time, prev.LW2Height, lowDt, Rec.LW1Time, Rec.LW1Height, Rec.LW2Time,
                Rec.LW2Height, Rec.LW1Time, Rec.LW1Height);
        bringIn(prev.HW2Time, prev.HW2Height, highDt, Rec.HW1Time, Rec.HW1Height, Rec.HW2Time,
                Rec.HW2Height, Rec.HW1Time, Rec.HW1Height);
    }
    TKTideDayRecord next;
    next.Date = Rec.Date + 1;
    if (standard->GetDayTides(next)) {
        // The mirror case: an early event of tomorrow with a negative shift enters at the end, so
        // it takes the second slot.
        bringIn(next.LW1Time, next.LW1Height, lowDt, Rec.LW2Time, Rec.LW2Height, Rec.LW1Time,
                Rec.LW1Height, Rec.LW2Time, Rec.LW2Height);
        bringIn(next.HW1Time, next.HW1Height, highDt, Rec.HW2Time, Rec.HW2Height, Rec.HW1Time,
                Rec.HW1Height, Rec.HW2Time, Rec.HW2Height);
    }
    return true;
}

bool TKCSecondaryPort::GetHeightRange(double& Min, double& Max)
{
    TKCStandardPort* standard = StandardPort();
    THeightRule rule;
    if (!standard || !rule.Init(*this, *standard))
        return false;
    const bool found = standard->GetHeightRange(Min, Max);
    // The rule is linear, so converting the two extremes is enough; the tables need not be read
    // again.
    Min = rule(Min);
    Max = rule(Max);
    return found;
}

TKCAbsPort* FindNearestPort(TKCItem* Root, TKMapPoint Point)
{
    TKCAbsPort* best = nullptr;
    double bestDistance = 1.7e308;
    TKCTraveler walk(Root); // visible items only, into every container
    for (; !walk.IsDone(); walk.Next()) {
        auto* port = dynamic_cast<TKCAbsPort*>(walk.GetCurrent());
        if (!port)
            continue;
        // Coordinates are kept in metres and map points count tenths of a metre, hence the factor
        // 10.
        const double x = RoundHalfEven(10 * port->Value(TKCAbsPort::piEasting));
        const double y = RoundHalfEven(10 * port->Value(TKCAbsPort::piNorthing));
        const double distance = std::hypot(x - Point.x, y - Point.y);
        // The strict comparison lets the first of several equally distant ports stay.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = port;
        }
    }
    return best;
}

std::string LoadTidePorts(TKCPortsRoot* Root, const std::string& FileName, int32_t AppFileCode)
{
    return LoadItemFromFileName(Root, AppFileCode, 0, TKCPortsRoot::ClassInfo.ClassCode(), true,
                                false, FileName, false);
}
