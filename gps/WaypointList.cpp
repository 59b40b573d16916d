/*
 * Keeps the active route as waypoints in route order. Names gather in FPending while a route comes
 * in, Finish makes them the route, and SetPosition fills in coordinates by name. Both raise
 * FChanged when they alter something and never lower it; that is left to SetChanged and Assign.
 */
#include "gps/WaypointList.h"

#include <algorithm>
#include <stdexcept>

namespace {
bool RouteDownloadGuard = false;
}

bool GetRouteDownloadGuard()
{
    return RouteDownloadGuard;
}

void SetRouteDownloadGuard(bool Value)
{
    RouteDownloadGuard = Value;
}

const TWaypointData& TWaypointList::At(int32_t Index) const
{
    // The negative test matters because the cast to size_t below would turn -1 into a huge index.
    if (Index < 0 || Index >= GetCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[size_t(Index)];
}

void TWaypointList::GetName(int32_t Index, std::string& Name) const
{
    Name = At(Index).Name;
}

double TWaypointList::GetLatitude(int32_t Index) const
{
    return At(Index).Latitude;
}

double TWaypointList::GetLongitude(int32_t Index) const
{
    return At(Index).Longitude;
}

double TWaypointList::GetExtra(int32_t Index) const
{
    return At(Index).Extra;
}

void TWaypointList::Assign(const IWaypointList& From)
{
    FRouteNo = From.GetRouteNo();
    FChanged = From.GetChanged();
    FPending.clear();
    // A negative count from the source is taken as an empty list.
    FItems.resize(size_t(std::max(From.GetCount(), 0)));
    for (int32_t i = 0; i < int32_t(FItems.size()); ++i) {
        TWaypointData& w = FItems[size_t(i)];
        From.GetName(i, w.Name);
        w.Latitude = From.GetLatitude(i);
        w.Longitude = From.GetLongitude(i);
        w.Extra = From.GetExtra(i);
    }
}

void TWaypointList::Finish()
{
    // Order and repeats count: A, B against B, A is a different route and loses its positions.
    bool same = FPending.size() == FItems.size();
    for (size_t i = 0; same && i < FItems.size(); ++i)
        same = FItems[i].Name == FPending[i];
    if (!same) {
        FItems.clear();
        FItems.reserve(FPending.size());
        for (const std::string& name : FPending)
            FItems.push_back(TWaypointData{name});
        FChanged = true;
    }
    FPending.clear();
}

std::vector<int32_t> TWaypointList::SetPosition(const std::string& Name, double Latitude,
                                                double Longitude)
{
    std::vector<int32_t> changed;
    for (size_t i = 0; i < FItems.size(); ++i) {
        TWaypointData& w = FItems[i];
        // The search goes on after a match, as a route may pass the same waypoint twice.
        if (w.Name != Name || (w.Latitude == Latitude && w.Longitude == Longitude))
            continue;
        w.Latitude = Latitude;
        w.Longitude = Longitude;
        changed.push_back(int32_t(i));
    }
    if (!changed.empty())
        FChanged = true;
    return changed;
}
