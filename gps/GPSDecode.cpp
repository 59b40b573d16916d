// The sentence decoder of TGPS: the fields of eleven NMEA-0183 sentence kinds become the typed
// events of INMEAGPS. Conversion errors never escape: they give 0 values (or the all-zero GGA
// report), as receivers' consumers expect.
#include "gps/GPS.h"

#include "gps/NMEAFields.h"
#include "platform/system/TimeZone.h"

#include <cstdint>
#include <ctime>

namespace {

// An empty or longer field never matches, so with F a missing flag simply reads as false.
bool Is(std::string_view Field, char C)
{
    return Field.size() == 1 && Field[0] == C;
}

// The identifier as one number, so that finding its decoder costs a switch.
constexpr uint32_t Code(const char* ID)
{
    // The uint8_t casts keep a negative char from spreading into the higher bytes. "GGA" gives
    // 0x474741.
    return uint32_t(uint8_t(ID[0])) << 16 | uint32_t(uint8_t(ID[1])) << 8 | uint8_t(ID[2]);
}

uint32_t CodeOf(const std::string& ID)
{
    // An identifier of another length gives 0, which equals none of the codes below, as their
    // letters are all non-zero.
    return ID.size() == 3 ? Code(ID.c_str()) : 0;
}

} // namespace

// Must list the same kinds as the switch in DecodeSentence. BWC and BWR share one decoder.
bool TGPS::HandlesID(const std::string& ID) const
{
    switch (CodeOf(ID)) {
    case Code("GGA"):
    case Code("BOD"):
    case Code("RTE"):
    case Code("RMC"):
    case Code("RMB"):
    case Code("GSV"):
    case Code("GSA"):
    case Code("GLL"):
    case Code("WPL"):
    case Code("BWC"):
    case Code("BWR"):
        return true;
    default:
        return false;
    }
}

bool TGPS::DecodeSentence(const std::string& Talker, const std::string& ID)
{
    switch (CodeOf(ID)) {
    case Code("GGA"):
        return DecodeGGA();
    case Code("RMC"):
        return DecodeRMC();
    case Code("GSV"):
        return DecodeGSV();
    case Code("GSA"):
        return DecodeGSA();
    case Code("GLL"):
        return DecodeGLL();
    case Code("BOD"):
        return DecodeBOD();
    case Code("RMB"):
        return DecodeRMB();
    case Code("RTE"):
        return DecodeRTE();
    case Code("WPL"):
        return DecodeWPL();
    case Code("BWC"):
    case Code("BWR"):
        return DecodeBWC();
    default:
        return true;
    }
}

void TGPS::RefreshLocalOffset()
{
    // The zone's offset changes at most twice a year; asking once a second is plenty.
    const int64_t second = static_cast<int64_t>(std::time(nullptr));
    // FOffsetSecond starts at -1, so the first call asks for the offset.
    if (second == FOffsetSecond)
        return;
    FOffsetSecond = second;
    // Seconds become days: twelve hours ahead is 43200 / 86400 = 0.5.
    FLocalOffset = UtcOffsetSeconds(second) / 86400.0;
}

// Answers universal time but also refreshes FLocalOffset, which callers add afterwards. They keep
// the result in a local first, because the order in which the parts of one sum are evaluated is
// not fixed.
TDateTime TGPS::FixTime(size_t Index)
{
    FFixTime = NMEATime(F(Index));
    RefreshLocalOffset();
    return FFixTime;
}

// $GPGGA,123519,4117.350,S,17446.100,E,1,08,0.9,545.4,M,46.9,M,,*47
bool TGPS::DecodeGGA()
{
    // With no listener or too few fields nothing is decoded, yet the sentence still counts for the
    // status report. The other decoders that answer true here work alike.
    if (!FOnPosition || FViews.size() <= 12)
        return true;
    const TDateTime time = FixTime(0);
    double lat, lon;
    NMEALatLong(FViews, 1, 3, lat, lon);
    const TGPSQuality quality = Is(F(5), '1') ? 1 : Is(F(5), '2') ? 2 : 0;
    int32_t sats = 0;
    double hdop = 0, altitude = 0, height = 0;
    // Only the height in field 10 may be empty, and it then stays 0. Any other failed conversion
    // drops the whole fix, position included, and makes no status report.
    if (!NMEATryInt(F(6), sats) || !NMEATryFloat(F(7), hdop) || !NMEATryFloat(F(8), altitude) ||
        (!F(10).empty() && !NMEATryFloat(F(10), height))) {
        FOnPosition(this, 0, 0, 0, 0, 0, 0, 0, 0);
        return false;
    }
    // The sum is not wrapped at midnight: 0.75 plus an offset of 0.5 is passed on as 1.25.
    FOnPosition(this, time + FLocalOffset, lat, lon, quality, sats, hdop, altitude, height);
    return true;
}

// $GPBOD,097.0,T,103.2,M,POINTB,POINTA*4A
bool TGPS::DecodeBOD()
{
    if (!FOnBearing || FViews.size() <= 5)
        return false;
    double bearingTrue = 0, bearingMag = 0;
    if (!NMEATryFloat(F(0), bearingTrue) || !NMEATryFloat(F(2), bearingMag)) {
        // 1000 lies outside the range of a bearing and marks both as unreadable; the event's last
        // argument then becomes false.
        bearingTrue = 1000;
        bearingMag = 1000;
    }
    // The event is raised only when a bearing differs from the last one told. As 1000 is stored
    // too, a run of unreadable sentences is told once.
    if (bearingTrue != FLastBODTrue || bearingMag != FLastBODMag) {
        FLastBODTrue = bearingTrue;
        FLastBODMag = bearingMag;
        // Field 5 goes before field 4: the example passes POINTA, then POINTB.
        FOnBearing(this, bearingTrue, bearingMag, std::string(F(5)), std::string(F(4)),
                   bearingTrue != 1000);
    }
    return true;
}

// $GPRMC,081836,A,3751.65,S,14507.36,E,000.0,360.0,130998,011.3,E*62
bool TGPS::DecodeRMC()
{
    if (!FOnMinGPSData || FViews.size() <= 9)
        return true;
    const TDateTime time = FixTime(0);
    const TDateTime when = NMEADate(F(8)) + time + FLocalOffset;
    double lat, lon;
    NMEALatLong(FViews, 2, 4, lat, lon);
    const double speed = NMEASpeed(NMEAFloat(F(6)), FSpeedUnit);
    const double course = NMEAFloat(F(7));
    double variation = 0;
    // Field 10 may be missing, as only ten fields are required; the variation then stays 0. East
    // counts as negative, so 011.3,E becomes -11.3.
    if (!F(9).empty() && !F(10).empty()) {
        variation = NMEAFloat(F(9));
        if (Is(F(10), 'E'))
            variation = -variation;
    }
    FOnMinGPSData(this, Is(F(1), 'V'), when, lat, lon, speed, course, variation);
    return true;
}

// $GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V*20
bool TGPS::DecodeRMB()
{
    if (!FOnNavigationInfo || FViews.size() <= 12)
        return true;
    double cte = NMEADistance(NMEAFloat(F(1)), FDistanceUnit);
    // Left is negative and anything else positive, so 0.66,L gives minus the converted distance.
    if (Is(F(2), 'L'))
        cte = -cte;
    double lat, lon;
    NMEALatLong(FViews, 5, 7, lat, lon);
    FOnNavigationInfo(this, Is(F(0), 'V'), Is(F(12), 'A'), cte, std::string(F(3)),
                      std::string(F(4)), lat, lon, NMEADistance(NMEAFloat(F(9)), FDistanceUnit),
                      NMEAFloat(F(10)), NMEASpeed(NMEAFloat(F(11)), FSpeedUnit));
    return true;
}

// $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74
bool TGPS::DecodeGSV()
{
    if (!FOnSatteliteData || FViews.size() <= 6)
        return true;
    // Message 1 restarts the sequence at any time and empties the table, so no satellite of an
    // earlier round remains.
    if (Is(F(1), '1')) {
        FExpectedGSV = 1;
        for (TSatteliteEntry& e : FSats.Sats)
            e = TSatteliteEntry();
    }
    int32_t message = 0;
    // Messages must come in order. If 2 is lost, 3 is ignored and no event is raised until a new
    // round starts with 1.
    if (!NMEATryInt(F(1), message) || message != FExpectedGSV)
        return true;
    int32_t groups = 0;
    for (int32_t q = 0; q < 4; ++q) {
        // Each message fills four places: the second satellite of message 2 goes to (2 - 1) * 4 +
        // 1 = 5. The table ends at 32.
        const int32_t entry = (FExpectedGSV - 1) * 4 + q;
        if (entry >= 32)
            break;
        const size_t at = 3 + size_t(q) * 4;
        // Read into locals, then stored field by field: an entry built in memory and copied
        // whole waits for its four separate stores.
        int32_t prn = 0, elevation = 0, azimuth = 0, snr = 0;
        // An unreadable number ends this sentence's satellites; those before it are kept and
        // counted.
        if (!NMEATryInt(F(at), prn) || !NMEATryInt(F(at + 1), elevation) ||
            !NMEATryInt(F(at + 2), azimuth) || !NMEATryInt(F(at + 3), snr))
            break;
        TSatteliteEntry& e = FSats.Sats[entry];
        e.PRN = prn;
        e.Elevation = elevation;
        e.Azimuth = azimuth;
        e.SNR = snr;
        // UsedPRN comes from the last GSA sentence decoded, which needs OnDOP assigned. Numbers
        // above 31 have no place in it and read as unused.
        e.Used = prn >= 0 && prn <= 31 && FSats.UsedPRN[prn] ? 1 : 0;
        ++groups;
    }
    int32_t total = 0;
    // Only the last message raises the event. With three messages and three satellites in the
    // last, the count is 2 * 4 + 3 = 11.
    if (NMEATryInt(F(0), total) && total == FExpectedGSV)
        FOnSatteliteData(this, (FExpectedGSV - 1) * 4 + groups, FSats);
    FExpectedGSV = FExpectedGSV >= 32 ? 1 : FExpectedGSV + 1;
    return true;
}

// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39
bool TGPS::DecodeGSA()
{
    if (!FOnDOP || FViews.size() <= 16)
        return true;
    // Cleared first, so a satellite no longer used does not stay marked.
    for (bool& used : FSats.UsedPRN)
        used = false;
    // Twelve slots, fields 2 to 13, some of them empty. The filled ones above mark 4, 5, 9, 12 and
    // 24.
    for (size_t i = 2; i <= 13; ++i) {
        int32_t prn = 0;
        if (NMEATryInt(F(i), prn) && prn >= 0 && prn <= 31)
            FSats.UsedPRN[prn] = true;
    }
    FOnDOP(this, Is(F(0), 'A'), Is(F(1), '3'), NMEAFloat(F(14)), NMEAFloat(F(15)),
           NMEAFloat(F(16)));
    return true;
}

// $GPGLL,4916.45,N,12311.12,W,225444,A*31
bool TGPS::DecodeGLL()
{
    if (!FOnGeoPosition || FViews.size() <= 5)
        return true;
    double lat, lon;
    NMEALatLong(FViews, 0, 2, lat, lon);
    const TDateTime time = FixTime(4);
    // Valid only on an explicit A, so an empty status counts as invalid, whereas DecodeRMC flags
    // only an explicit V.
    FOnGeoPosition(this, Is(F(5), 'A'), time + FLocalOffset, lat, lon);
    return true;
}

// $GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004*29
bool TGPS::DecodeBWC()
{
    if (!FOnBearingDistance || FViews.size() <= 11)
        return true;
    const TDateTime time = FixTime(0);
    double lat, lon;
    NMEALatLong(FViews, 1, 3, lat, lon);
    // The distance stays in nautical miles, as received.
    FOnBearingDistance(this, time + FLocalOffset, std::string(F(11)), lat, lon, NMEAFloat(F(5)),
                       NMEAFloat(F(7)), NMEAFloat(F(9)));
    return true;
}

// $GPRTE,2,1,c,0,PBRCPK,PBRTO,PTELGR,PPLAND*55
bool TGPS::DecodeRTE()
{
    // While the guard is set, this and DecodeWPL leave FWaypoints untouched.
    if (!FOnActiveRoute || GetRouteDownloadGuard())
        return true;
    int32_t total = 0, number = 0;
    if (!NMEATryInt(F(0), total) || !NMEATryInt(F(1), number))
        return true;
    int32_t route = 0;
    // An unreadable route number is stored as 0, but the event below still passes the field's own
    // text.
    FWaypoints.SetRouteNo(NMEATryInt(F(3), route) ? route : 0);
    auto addNames = [this] {
        for (size_t i = 4; i < FViews.size(); ++i)
            FWaypoints.AddPending(std::string(FViews[i]));
    };
    // Sentence 1 drops any half-received route. A later one must be the expected next; others are
    // ignored without losing what is pending.
    if (number == 1) {
        FWaypoints.ClearPending();
        addNames();
    } else if (FExpectedRTE >= 2 && number == FExpectedRTE) {
        addNames();
    } else {
        return true;
    }
    // In the example, sentence 1 of 2 leaves the route pending and sets FExpectedRTE to 2.
    if (number != total) {
        FExpectedRTE = number + 1;
        return true;
    }
    // Complete: a repeated last sentence must not finish a route of its names alone.
    FExpectedRTE = 0;
    FWaypoints.Finish();
    FOnActiveRoute(this, std::string(F(3)), &FWaypoints);
    return true;
}

// $GPWPL,4917.16,N,12310.64,W,003*65
bool TGPS::DecodeWPL()
{
    if (!FOnActiveRoute || GetRouteDownloadGuard() || FViews.size() <= 4)
        return true;
    double lat, lon;
    NMEALatLong(FViews, 0, 2, lat, lon);
    const std::string name(F(4));
    // One event is raised for each index SetPosition answers; the index itself is not needed, only
    // the route's count and the name.
    for (int32_t index : FWaypoints.SetPosition(name, lat, lon)) {
        (void)index;
        if (FOnWaypointUpdate)
            FOnWaypointUpdate(this, FWaypoints.GetCount(), name);
    }
    return true;
}
