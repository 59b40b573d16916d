/*
 * Turns typed positions and saved entries into map coordinates and moves the map there. For a
 * typed position, ParsePosition gives a point on the NZ Map Grid, CentreOnPosition checks it
 * against the grid's region, and CentredViewRect builds the view around it. Saved views go through
 * ParseSavedView, which reads the format SavedViewText writes. Failures come back as false, and
 * only CentreOnPosition also shows a message.
 */
#include "product/app/PDPositions.h"

#include "appframework/documents/CommaText_p.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/text/KCStrings.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/StringList.h"
#include "platform/widgets/MessageDialogs.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The limits are 64-bit so that sums running past the 32-bit range can still be compared with
// them.
constexpr int64_t MapUnitMin = std::numeric_limits<int32_t>::min();
constexpr int64_t MapUnitMax = std::numeric_limits<int32_t>::max();

// Metres to map units, refusing what RoundHalfEven would otherwise saturate or zero.
bool MetresToMapUnit(double Metres, int32_t& Unit)
{
    // The check is made on the rounded value: 214748364.74 m rounds to 2147483647 and passes,
    // while 214748364.75 m rounds to 2147483648 and is refused. Infinity and NaN are refused too.
    const double units = std::nearbyint(Metres * 10);
    if (!std::isfinite(units) || units < double(MapUnitMin) || units > double(MapUnitMax))
        return false;
    Unit = RoundHalfEven(Metres * 10);
    return true;
}

// The shift that brings [Low, High] inside the 32-bit range (0 when it lies inside).
int64_t ShiftIntoRange(int64_t Low, int64_t High)
{
    // Only one end is corrected, so the span itself must fit the range. A Low 5 below the minimum
    // gives a shift of 5.
    if (Low < MapUnitMin)
        return MapUnitMin - Low;
    if (High > MapUnitMax)
        return MapUnitMax - High;
    return 0;
}

// The minutes and seconds of an angle typed as "degrees minutes seconds" lie below 60: the
// reading adds them up, so "43 75" would be taken for 44 15 rather than refused.
bool AngleFieldsBelowSixty(const std::string& Text)
{
    // Split as the angle reading splits: degrees, minutes, and the seconds after them.
    const std::string t = Trim(Text);
    // Without a blank there are only degrees, and no field to check.
    const size_t first = t.find(' ');
    if (first == std::string::npos)
        return true;
    const std::string rest = Trim(t.substr(first + 1));
    const size_t second = rest.find(' ');
    // With no second blank, substr takes all that is left: "43 30" gives minutes "30" and empty
    // seconds, which are skipped below.
    const std::string minutes = rest.substr(0, second);
    const std::string seconds = second == std::string::npos ? "" : Trim(rest.substr(second + 1));
    try {
        // The negated comparison also refuses NaN, and fabs makes -75 fail just as 75 does. A
        // field that cannot be read at all ends in the handler and is refused as well.
        for (const std::string& field : {minutes, seconds})
            if (!field.empty() && !(std::fabs(ParseAngle(field)) < 60))
                return false;
    } catch (const EAngleConvertError&) {
        return false;
    }
    return true;
}

bool AnglePairFieldsBelowSixty(const std::string& Text)
{
    const size_t comma = Text.find(',');
    return comma != std::string::npos && AngleFieldsBelowSixty(Text.substr(0, comma)) &&
           AngleFieldsBelowSixty(Text.substr(comma + 1));
}

} // namespace

// Each grid type ends with an easting and northing in metres, which the common end turns into map
// units. Point is written only on success.
bool ParsePosition(const std::string& Text, uint8_t GridType, bool AsAngles, TKMapPoint& Point)
{
    double easting = 0, northing = 0;
    switch (GridType) {
    case mptNE:
        if (!ParseNumberPair(Text, easting, northing))
            return false;
        break;
    case mptNZGD49:
    case mptNZGD2000: {
        double lat, lon;
        // The fields are checked in the text itself, because the parsed angles no longer show how
        // they were typed.
        if (!ParseCoordPair(Text, lat, lon, AsAngles) ||
            (AsAngles && !AnglePairFieldsBelowSixty(Text)))
            return false;
        if (GridType == mptNZGD2000) {
            double height;
            if (!NZGD2000ToNZGD49(lat, lon, height, lat, lon, 0))
                return false;
        }
        if (!LatLongToNZMG(easting, northing, lat, lon))
            return false;
        break;
    }
    default:
        return false;
    }
    int32_t x, y;
    if (!MetresToMapUnit(easting, x) || !MetresToMapUnit(northing, y))
        return false;
    Point = {x, y};
    return true;
}

std::string PositionFormatHint(uint8_t GridType, bool AsAngles)
{
    switch (GridType) {
    case mptNE:
        return "Type the easting and northing in metres of the NZ Map Grid, separated by a "
               "comma, such as 2667000,6482000.";
    case mptNZGD49:
    case mptNZGD2000:
        return AsAngles ? "Type the latitude and longitude (south and east) in degrees, minutes "
                          "and seconds separated by blanks, the two separated by a comma, such "
                          "as 41 17 0,174 46 0."
                        : "Type the latitude and longitude (south and east) in degrees, "
                          "separated by a comma, such as 41.2833,174.7667.";
    default:
        return {};
    }
}

TKMapRect CentredViewRect(const TKMapRect& Current, const TKMapPoint& Centre, int32_t ZoomOption)
{
    const int64_t currentWidth = int64_t(Current.Right) - Current.Left;
    const int64_t currentHeight = int64_t(Current.Top) - Current.Bottom;
    // The new view keeps the proportions of the current one: 40000 by 30000 gives 0.75, so any new
    // width gets three quarters of it as height. A view without width counts as square.
    const double ratio = currentWidth > 0 ? double(currentHeight) / double(currentWidth) : 1.0;
    int64_t width = currentWidth;
    if (ZoomOption == czZoomIn)
        width = ZoomInViewWidth;
    else if (ZoomOption == czZoomClose)
        width = ZoomCloseViewWidth;
    const int64_t height = RoundHalfEven(double(width) * ratio);

    int64_t left = Centre.x - width / 2;
    int64_t top = Centre.y + height / 2;
    // Right and bottom are measured from left and top, not from the centre, so an odd size loses
    // nothing to the halving: a width of 5 runs from 2 left of the centre to 3 right of it.
    int64_t right = left + width;
    int64_t bottom = top - height;
    // Both edges move by the same amount, so near the limits the view keeps its size and the point
    // is no longer in the middle.
    const int64_t dx = ShiftIntoRange(left, right);
    const int64_t dy = ShiftIntoRange(bottom, top);
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
}

bool CentreOnPosition(TKMOMapper* Map, const std::string& Text, uint8_t GridType,
                      int32_t ZoomOption, bool AsAngles)
{
    if (!Map)
        return false;
    TKMapPoint point;
    // Degrees typed for metres (or the other way round) land far off the map's region.
    if (!ParsePosition(Text, GridType, AsAngles, point) ||
        !PointInMapRect(NZMGRegionRect, point, true)) {
        // The hint is empty for an unknown grid type, and the message then stands without a second
        // line. The map's view has not been touched at this point.
        const std::string hint = PositionFormatHint(GridType, AsAngles);
        ShowError(std::string(ConvertPositionError) + (hint.empty() ? "" : "\n" + hint));
        return false;
    }
    Map->SetViewRect(CentredViewRect(Map->GetViewRect(), point, ZoomOption), true, true);
    return true;
}

// An entry must have exactly two fields, the name and the rectangle. The name is not looked at,
// and View stays unchanged when the entry is refused.
bool ParseSavedView(const std::string& Entry, TKMapRect& View)
{
    const std::vector<std::string> fields = SplitCommaText(Entry);
    TRect r;
    if (fields.size() != 2 || !StrToRect(fields[1], r, 1))
        return false;
    View = {r.Left, r.Top, r.Right, r.Bottom};
    return true;
}

// Both fields are quoted, so a comma in a name does not split it. The name Old "Top" Hut is
// written as "Old ""Top"" Hut".
std::string SavedViewText(const std::string& Name, const TKMapRect& View)
{
    // Quotes inside the name are doubled, as comma text reads them back.
    const std::string name = ReplaceAllText(Name, "\"", "\"\"");
    const TRect r(View.Left, View.Top, View.Right, View.Bottom);
    return "\"" + name + "\",\"" + RectToStr(r, 0, 1) + "\"";
}

bool GoToSavedView(TKMOMapper* Map, const TStringList& SavedViews, int32_t Index)
{
    // An index of -1, as lists give for no selection, is refused here along with one past the end.
    if (!Map || Index < 0 || Index >= SavedViews.Count())
        return false;
    TKMapRect view;
    if (!ParseSavedView(SavedViews[Index], view))
        return false;
    Map->SetViewRect(view, true, true);
    return true;
}
