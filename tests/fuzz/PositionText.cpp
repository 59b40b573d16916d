// fuzz-links: mapengine
// Whatever a user types into the go-to box or pastes from the clipboard: the three position
// parsers answer true or false, never crash, and an accepted text, formatted again, reads back
// as the same value (to the resolution of the format).
#include "mapengine/geometry/KMapMath.h"
#include "itemframework/text/KCGeometry.h"
#include "platform/core/DateTime.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        __builtin_trap();
}

// Half a unit of the last field of each angle format, in degrees, with room for the 15
// significant digits the texts carry.
bool Near(double A, double B, uint8_t Format)
{
    const double resolution[3] = {0.5e-8, 0.5e-5 / 60, 0.5e-2 / 3600};
    return std::fabs(A - B) <= resolution[Format] * 1.0001 + std::fabs(A) * 1e-14;
}

void CheckAngles(const std::string& Text)
{
    double lat, lon;
    if (!ParseCoordPair(Text, lat, lon, true))
        return;
    Check(std::isfinite(lat) && std::isfinite(lon));
    if (std::fabs(lat) > 1e9 || std::fabs(lon) > 1e9)
        return;
    for (uint8_t format = 0; format < 3; ++format) {
        std::string again;
        FormatLatLong(format, false, again, lat, lon);
        double lat2, lon2;
        Check(ParseCoordPair(again, lat2, lon2, true));
        Check(Near(lat, lat2, format) && Near(lon, lon2, format));
    }
}

void CheckNumbers(const std::string& Text)
{
    double e, n;
    const bool pair = ParseNumberPair(Text, e, n);
    double e2, n2;
    Check(pair == ParseCoordPair(Text, e2, n2, false));
    if (!pair)
        return;
    Check(std::isfinite(e) && std::isfinite(n));
    // As the go-to command takes it: metres to the nearest map unit, shown again in metres.
    if (std::fabs(e) > 2e8 || std::fabs(n) > 2e8)
        return;
    const TKMapPoint p{RoundHalfEven(e * 10), RoundHalfEven(n * 10)};
    std::string again;
    FormatMapPosition(p, mptNE, 0, false, again);
    Check(ParseNumberPair(again, e2, n2));
    Check(std::fabs(e2 - e) <= 0.05 + std::fabs(e) * 1e-14 + 1e-9 &&
          std::fabs(n2 - n) <= 0.05 + std::fabs(n) * 1e-14 + 1e-9);
    // Any point of the grid region shows a position in both datums.
    for (uint8_t system : {mptNZGD49, mptNZGD2000}) {
        FormatMapPosition(p, system, 1, false, again);
        double lat, lon;
        if (!again.empty())
            Check(ParseCoordPair(again, lat, lon, true));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string s(reinterpret_cast<const char*>(data), size);
    for (char sep : {'.', ','}) {
        FormatSettings().DecimalSeparator = sep;
        CheckAngles(s);
        CheckNumbers(s);
        try {
            ParseAngle(s);
        } catch (const EAngleConvertError&) {
        }
    }
    FormatSettings().DecimalSeparator = '.';
    return 0;
}
