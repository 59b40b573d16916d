#pragma once

// The active route a receiver announces: RTE sentences list the waypoint names in route order
// (in one or several numbered sentences), WPL sentences give the position of a named waypoint.
// The receiver owns one list and hands it out through IWaypointList with OnActiveRoute.

#include "gps/KCGPSInterfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TWaypointData {
    std::string Name;
    // Signed degrees, as decoded (negative south and east); 0 until a WPL gives them.
    double Latitude = 0;
    double Longitude = 0;
    double Extra = 0;
};

class TWaypointList : public IWaypointList {
public:
    int32_t GetRouteNo() const override { return FRouteNo; }
    void SetRouteNo(int32_t Value) override { FRouteNo = Value; }
    void GetName(int32_t Index, std::string& Name) const override;
    int32_t GetCount() const override { return int32_t(FItems.size()); }
    double GetLatitude(int32_t Index) const override;
    double GetLongitude(int32_t Index) const override;
    double GetExtra(int32_t Index) const override;
    bool GetChanged() const override { return FChanged; }
    void SetChanged(bool Value) override { FChanged = Value; }

    const TWaypointData& Item(int32_t Index) const { return At(Index); }
    // Becomes a copy of From: route number, waypoints and the changed flag; nothing pending.
    void Assign(const IWaypointList& From);

    // The names of the route being received.
    void ClearPending() { FPending.clear(); }
    void AddPending(const std::string& Name) { FPending.push_back(Name); }
    const std::vector<std::string>& Pending() const { return FPending; }
    // Takes the pending names as the route: a different list of names rebuilds the waypoints
    // with positions 0 and sets the changed flag; the same names keep the known positions.
    void Finish();

    // Sets the position of every waypoint named Name whose position differs; answers the
    // indexes of the waypoints changed (the changed flag is set when there are any).
    std::vector<int32_t> SetPosition(const std::string& Name, double Latitude, double Longitude);

private:
    // Raises std::out_of_range for an index outside 0..Count-1.
    const TWaypointData& At(int32_t Index) const;

    std::vector<TWaypointData> FItems;
    std::vector<std::string> FPending;
    int32_t FRouteNo = 0;
    bool FChanged = true;
};

// Set while the user answers the route-download question, so that a route still being sent
// is not decoded again underneath it. One flag for the whole process.
bool GetRouteDownloadGuard();
void SetRouteDownloadGuard(bool Value);
