/*
 * Turns route legs into one-line directions and keeps each leg's length and turn in step with its
 * polyline. An edit of the shape, or CompleteLeg after points were appended, measures the line and
 * lets DetectTurn compare the leg's first segment with the last segment of the leg before. The
 * turn is stored on that earlier leg, so finishing one leg rewrites the caption of its
 * predecessor. The leg setters drop unchanged values, store, rebuild the caption and notify, in
 * that order, but leave the caption alone while the leg is constructed or read.
 */
#include "routing/PDRouteClasses.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/text/KCGeometry.h"
#include "mapengine/geometry/KPolygonMath.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"

#include <cmath>
#include <numbers>

namespace {

constexpr TKCPropInfo RouteProps[] = {
    {"RTD", "Total Distance", ptNumber, psInt32, 0},
    {"RTN", "Route Name", ptString, psPlainText, 0},
    {"RTAS", "Average Travel Speed", ptNumber, psSingle, 0},
    {"RNRA", "Next Action", ptListIndex, psByte, 0},
};
constexpr TKCPropInfo RoutesProps[] = {{"ATS", "Average Travel Speed", ptNumber, psInt32, 0}};
constexpr const TKCClassInfo* RoutesChildren[] = {&TPDRoute::ClassInfo};

// Indexed by the enum value, 0 to 5, and offered in the same order as choices; a new action needs
// its name at the matching place.
const char* const ActionNames[] = {"nraNone",     "nraContinueOn", "nraTurnRight",
                                   "nraTurnLeft", "nraUTurn",      "nraStop"};

// UpdateCaption replaces the item's name, so the setters ask this first: fields arriving one at a
// time would otherwise build captions from a half-filled leg.
bool BeingRead(const TKCItem& Item)
{
    return Item.GetState() & (isConstructing | isReading);
}

} // namespace

KC_DEFINE_ITEM_CLASS(TPDRoute, TKAdjustableMO,
                     {.ClassCode = 9111, .DisplayName = "Route", .Props = RouteProps});
KC_DEFINE_ITEM_CLASS(TPDRoutes, TKMO,
                     {.ClassCode = 9110,
                      .DisplayName = "Route Planner",
                      .Props = RoutesProps,
                      .ChildClasses = RoutesChildren});

std::function<bool(const TKMapPoint&, std::string&)> TPDRoute::RoadNameAt;

// The turn phrases stay open because the next leg's caption begins with the road name; the empty
// default tells UpdateCaption to add nothing.
std::string NextRouteActionText(TPDRouteNextRouteAction Action)
{
    switch (Action) {
    case nraContinueOn:
        return "Continue on to";
    case nraTurnRight:
        return "Turn right on to";
    case nraTurnLeft:
        return "Turn left on to";
    case nraUTurn:
        return "Make U-turn on to";
    case nraStop:
        return "Stop.";
    default:
        return "";
    }
}

double RouteHeading(double DX, double DY)
{
    return DirectionAngle(DX, DY) * 180 / std::numbers::pi;
}

TPDRoute::TPDRoute(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKAdjustableMO(Owner, UniqueCode, Name)
{
    SetMOType(skPolyline, true, 200);
    if (auto* routes = dynamic_cast<TPDRoutes*>(Owner)) {
        SetLineWidth(routes->GetLineWidth());
        SetLineColor(routes->GetLineColor());
        FAverageSpeed = float(routes->GetAverageTravelSpeed());
    } else {
        SetLineWidth(10);
        SetLineColor(0x00FF00);
    }
}

long double TPDRoute::GetNumber(int32_t Index)
{
    switch (Index) {
    case piTotalDistance:
        return FTotalDistance;
    case piAverageSpeed:
        return FAverageSpeed;
    case piNextAction:
        return FNextAction;
    default:
        return TKAdjustableMO::GetNumber(Index);
    }
}

void TPDRoute::SetNumber(int32_t Index, long double Value)
{
    switch (Index) {
    case piTotalDistance:
        return SetTotalDistance(int32_t(RoundToInt64(Value)));
    case piAverageSpeed:
        return SetAverageSpeed(float(Value));
    case piNextAction: {
        // Values outside a byte become 255, which SetNextAction ignores. A plain cast would wrap
        // instead: 257 would become 1 and set nraContinueOn.
        const int64_t v = RoundToInt64(Value);
        return SetNextAction(v < 0 || v > 255 ? 255 : uint8_t(v));
    }
    default:
        return TKAdjustableMO::SetNumber(Index, Value);
    }
}

std::string TPDRoute::GetText(int32_t Index)
{
    if (Index == piRouteName)
        return FRouteName;
    if (Index == piNextAction)
        return ActionNames[FNextAction];
    return TKAdjustableMO::GetText(Index);
}

void TPDRoute::SetText(int32_t Index, const std::string& S)
{
    if (Index == piRouteName)
        return SetRouteName(S);
    TKAdjustableMO::SetText(Index, S);
}

void TPDRoute::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index != piNextAction)
        return TKAdjustableMO::GetChoices(Index, Strings);
    Strings.Clear();
    for (const char* name : ActionNames)
        Strings.Add(name);
}

void TPDRoute::SetTotalDistance(int32_t Value)
{
    if (Value == FTotalDistance)
        return;
    FTotalDistance = Value;
    if (!BeingRead(*this))
        UpdateCaption();
    Notify(this, cfValue);
}

void TPDRoute::SetRouteName(const std::string& Value)
{
    if (Value == FRouteName)
        return;
    FRouteName = Value;
    if (!BeingRead(*this))
        UpdateCaption();
    Notify(this, cfValue);
}

void TPDRoute::SetAverageSpeed(float Value)
{
    if (Value == FAverageSpeed)
        return;
    FAverageSpeed = Value;
    if (!BeingRead(*this))
        UpdateCaption();
    Notify(this, cfValue);
}

void TPDRoute::SetNextAction(uint8_t Value)
{
    if (Value > nraStop || Value == FNextAction)
        return;
    FNextAction = TPDRouteNextRouteAction(Value);
    if (!BeingRead(*this))
        UpdateCaption();
    Notify(this, cfValue);
}

void TPDRoute::UpdateCaption()
{
    const double km = FTotalDistance / 1000.0;
    std::string caption = FRouteName + " [Distance " + FloatToStrFixed(km, 2) + "km";
    if (FAverageSpeed > 0) {
        // Minutes are rounded first, so that 1 h 59.7 min reads "2:00", not "1:59".
        const int64_t minutes = RoundToInt64(km / FAverageSpeed * 60);
        // 125 km at 60 km/h give 125 minutes: 125 / 60 is 2 and 125 % 60 is 5, shown as "2:05"
        // through the added zero.
        const int64_t mm = minutes % 60;
        caption += ", Travel time " + std::to_string(minutes / 60) + ":" + (mm < 10 ? "0" : "") +
                   std::to_string(mm);
    }
    caption += "].";
    const std::string action = NextRouteActionText(FNextAction);
    if (!action.empty())
        caption += " " + action;
    SetName(caption);
}

std::vector<TKMapPoint> TPDRoute::GetPoints()
{
    const uint8_t* data = nullptr;
    int32_t count = 0;
    TKPointEncoding encoding = peAbsolute;
    std::vector<TKMapPoint> points;
    // The points come back raw with their own encoding and are decoded below; a shape without
    // points gives an empty vector, which DetectTurn treats as too short.
    if (!GetPartPointList(GetMapData(), 1, peAbsolute, data, count, encoding) || count <= 0)
        return points;
    points.resize(size_t(count));
    DecodePoints(data, points.data(), count, encoding);
    return points;
}

// The length follows each edit, but the turn is looked for only when an edit of kind 0 leaves
// exactly two points: from then on the first segment has a heading, and points added behind it do
// not change that.
void TPDRoute::ShapeEdited(TKCItem* Sender, int32_t Kind)
{
    TKAdjustableMO::ShapeEdited(Sender, Kind);
    SetTotalDistance(RoundHalfEven(ShapeLineLength(GetMapData())));
    if (Kind == 0 && GetPoints().size() == 2 && dynamic_cast<TPDRoutes*>(GetOwner()))
        DetectTurn(this, true);
}

TPDRoutes::TPDRoutes(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKMO(Owner, UniqueCode, Name)
{
    SetLineWidth(10);
    SetLineColor(0x00FFFF);
}

long double TPDRoutes::GetNumber(int32_t Index)
{
    return Index == piAverageTravelSpeed ? FAverageTravelSpeed : TKMO::GetNumber(Index);
}

void TPDRoutes::SetNumber(int32_t Index, long double Value)
{
    if (Index == piAverageTravelSpeed)
        return SetAverageTravelSpeed(int32_t(RoundToInt64(Value)));
    TKMO::SetNumber(Index, Value);
}

// Legs built afterwards copy this speed in their constructor; legs that already exist are not
// touched here.
void TPDRoutes::SetAverageTravelSpeed(int32_t Value)
{
    if (Value == FAverageTravelSpeed)
        return;
    FAverageTravelSpeed = Value;
    Notify(this, cfValue);
}

// A leg of 15000 m at 60 km/h and one of 30000 m without a speed give 45.0 km and 0.25 hours.
std::string TPDRoutes::GetTotalsText()
{
    double metres = 0, hours = 0;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (auto* leg = dynamic_cast<TPDRoute*>(GetItem(i))) {
            metres += leg->GetTotalDistance();
            if (leg->GetAverageSpeed() > 0)
                hours += leg->GetTotalDistance() / 1000.0 / leg->GetAverageSpeed();
        }
    return "Total distance: " + FloatToStrFixed(metres / 1000, 1) +
           " km, Total time: " + FloatToStrFixed(hours, 2) + " hours.";
}

// The caption is rebuilt explicitly because SetTotalDistance skips it when the measured length
// equals the stored one. DetectTurn is told not to name the leg, so the route name already set is
// kept.
void CompleteLeg(TPDRoute* Leg)
{
    if (!Leg)
        return;
    Leg->BeginUpdate();
    Leg->UpdateCaption();
    Leg->SetTotalDistance(RoundHalfEven(ShapeLineLength(Leg->GetMapData())));
    if (dynamic_cast<TPDRoutes*>(Leg->GetOwner()))
        DetectTurn(Leg, false);
    Leg->EndUpdate();
}

// Changes nothing when either leg has fewer than two points or no route stands directly before
// Leg, as there are no two headings to compare.
void DetectTurn(TPDRoute* Leg, bool NameAfterRoad)
{
    TKC* owner = Leg ? Leg->GetOwner() : nullptr;
    if (!owner)
        return;
    const std::vector<TKMapPoint> points = Leg->GetPoints();
    const int32_t index = owner->IndexOf(Leg);
    auto* previous = index > 0 ? dynamic_cast<TPDRoute*>(owner->GetItem(index - 1)) : nullptr;
    if (points.size() < 2 || !previous)
        return;
    const std::vector<TKMapPoint> before = previous->GetPoints();
    if (before.size() < 2)
        return;
    const TKMapPoint& a = before[before.size() - 2];
    const TKMapPoint& b = before.back();
    // Widened to double before subtracting, as the difference of two far-apart 32-bit coordinates
    // could overflow.
    const double from = RouteHeading(double(b.x) - a.x, double(b.y) - a.y);
    const double to =
        RouteHeading(double(points[1].x) - points[0].x, double(points[1].y) - points[0].y);
    int32_t d = RoundHalfEven(to - from);
    // Brings the difference into -180 to 180, the shorter way round: from 350 to 10 degrees gives
    // -340, which becomes 20 and so counts as nraContinueOn.
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    const int32_t turn = std::abs(d);
    // Headings grow counter-clockwise, so a negative difference is a right turn: north (90) to
    // east (0) is -90. Up to 24 degrees counts as straight on, 25 to 170 as a turn, and 171
    // upwards as a U-turn.
    previous->SetNextAction(turn <= 24   ? nraContinueOn
                            : turn > 170 ? nraUTurn
                            : d <= 0     ? nraTurnRight
                                         : nraTurnLeft);
    std::string road;
    // RoadNameAt is tested first because calling an empty std::function throws; without a named
    // road the leg keeps its name.
    if (NameAfterRoad && TPDRoute::RoadNameAt && TPDRoute::RoadNameAt(points[1], road) &&
        !road.empty())
        Leg->SetRouteName(road);
}
