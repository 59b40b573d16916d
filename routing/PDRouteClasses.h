#pragma once

// The route planner: a root of route legs, each a polyline with a road name, a length, an
// average speed and what to do at its end; a leg's display name is one line of directions.
//
//     auto* leg = dynamic_cast<TPDRoute*>(routes->AddChild(TPDRoute::ClassInfo.ClassCode()));
//     leg->AppendPoints(points.data(), int32_t(points.size()), false);
//     leg->SetRouteName("State Highway 1");
//     CompleteLeg(leg);  // length, caption, and the turn at the end of the leg before it
//     // leg->GetName(): "State Highway 1 [Distance 15.00km, Travel time 0:15]."
//     std::string totals = routes->GetTotalsText();
//
// Legs drawn by hand detect their turn when their second point is set; naming such a leg
// after the road under that point needs the map, so the application supplies it through
// TPDRoute::RoadNameAt.

#include "mapengine/objects/KAdjustableMO.h"

#include <cstdint>
#include <functional>
#include <string>

enum TPDRouteNextRouteAction : uint8_t {
    nraNone,
    nraContinueOn,
    nraTurnRight,
    nraTurnLeft,
    nraUTurn,
    nraStop
};

// "Continue on to" and the like; empty for nraNone.
std::string NextRouteActionText(TPDRouteNextRouteAction Action);

class TPDRoute : public TKAdjustableMO {
    KC_ITEM_CLASS(TPDRoute)
public:
    enum : int32_t {
        piTotalDistance = TKAdjustableMO::PropEnd,
        piRouteName,
        piAverageSpeed,
        piNextAction,
        PropEnd
    };

    // A polyline with room for 200 data bytes; under a route planner with the planner's line
    // width, colour and speed.
    TPDRoute(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;
    using TKAdjustableMO::GetText;
    using TKAdjustableMO::SetText;

    int32_t GetTotalDistance() const { return FTotalDistance; } // metres
    const std::string& GetRouteName() const { return FRouteName; }
    float GetAverageSpeed() const { return FAverageSpeed; } // km/h
    TPDRouteNextRouteAction GetNextAction() const { return FNextAction; }
    // Each stores a changed value, rebuilds the caption unless the leg is being read, and
    // notifies cfValue; nothing happens for an unchanged value. Actions above 5 are ignored.
    void SetTotalDistance(int32_t Value);
    void SetRouteName(const std::string& Value);
    void SetAverageSpeed(float Value);
    void SetNextAction(uint8_t Value);

    // "<route name> [Distance <km>km, Travel time <h>:<mm>]." and the next action's text;
    // without a speed (0) there is no travel time: "<route name> [Distance <km>km].".
    void UpdateCaption();
    void ShapeEdited(TKCItem* Sender, int32_t Kind) override;

    // The points of the leg's polyline.
    std::vector<TKMapPoint> GetPoints();

    // The name of the road under a map point, when there is a named road line; set by the
    // application (it needs the main map).
    static std::function<bool(const TKMapPoint& Point, std::string& RoadName)> RoadNameAt;

private:
    int32_t FTotalDistance = 0;
    std::string FRouteName = "New Route";
    float FAverageSpeed = 60;
    TPDRouteNextRouteAction FNextAction = nraNone;
};

class TPDRoutes : public TKMO {
    KC_ITEM_CLASS(TPDRoutes)
public:
    enum : int32_t { piAverageTravelSpeed = TKMO::PropEnd, PropEnd };

    TPDRoutes(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;

    int32_t GetAverageTravelSpeed() const { return FAverageTravelSpeed; } // whole km/h
    // Stores a changed value and notifies cfValue.
    void SetAverageTravelSpeed(int32_t Value);

    // "Total distance: <km> km, Total time: <hours> hours."; legs without a speed add their
    // distance but no time.
    std::string GetTotalsText();

private:
    int32_t FAverageTravelSpeed = 75;
};

// After the route finder built a leg: caption, length, and under the route planner the turn
// at the end of the leg before it, in one update bracket.
void CompleteLeg(TPDRoute* Leg);
// The previous leg's next action from the change of heading between its last segment and
// Leg's first one; with NameAfterRoad Leg takes the name of the road under its second point.
void DetectTurn(TPDRoute* Leg, bool NameAfterRoad);
// Degrees counter-clockwise from east (north up), 0 to 360; straight north or south when
// |DX| is at most 1e-7.
double RouteHeading(double DX, double DY);
