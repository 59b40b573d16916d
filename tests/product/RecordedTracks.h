#pragma once

// The GPS tracks a running program holds, as a test reads them back: the first unit's tracks in
// order, and each vertex's fix.

#include "gps/GPSPlottedLine.h"
#include "mapengine/view/KMOIconMapper.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDManager.h"

#include <QPoint>
#include <utility>
#include <vector>

inline std::vector<TPDGPSPlottedLine*> FirstUnitTracks(TPDAppControl* Control)
{
    std::vector<TPDGPSPlottedLine*> tracks;
    TKC* units = Control->GetDataManager()->GetGPSUnits();
    if (units->GetCount() > 0)
        if (TKC* unit = units->GetItem(0)->AsContainer())
            for (int32_t i = 0; i < unit->GetCount(); ++i)
                if (auto* t = dynamic_cast<TPDGPSPlottedLine*>(unit->GetItem(i)))
                    tracks.push_back(t);
    return tracks;
}

// Each vertex's fix: its time and its height in metres.
using TTrackFix = std::pair<double, int16_t>;
inline std::vector<TTrackFix> TrackFixes(TPDGPSPlottedLine* Track)
{
    std::vector<TTrackFix> records;
    for (int32_t i = 0; i < Track->TrackPointCount(); ++i)
        records.push_back({Track->TrackPoint(i).Time, Track->TrackPoint(i).Altitude});
    return records;
}

inline QPoint OnScreen(TKMOIconMapper* Map, const TKMapPoint& P)
{
    TPoint at;
    Map->MapToScreen(P, at);
    return {at.X, at.Y};
}
