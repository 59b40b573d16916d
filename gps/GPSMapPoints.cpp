/*
 * Keeps the state of a live GPS point, moves its shape and draws its marker. A user connects or
 * disconnects it through SetActive, while the filter drives it through SetReceiving and
 * SetPosition. SetActive and SetReceiving call each other, so the order in which they write
 * FActive, FWaiting and FReceiving matters. FFixCounter counts positions and picks the marker's
 * colours.
 */
#include "gps/GPSMapPoints.h"

#include "gps/GPSController.h"
#include "mapengine/geometry/KShapeEdit.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/Types.h"

#include <cmath>

KC_DEFINE_ITEM_CLASS(TKMOGPSPoint, TKMO, {.DisplayName = "GPS Point"});
KC_DEFINE_ITEM_CLASS(TKMOLiveGPSPoint, TKMOGPSPoint, {});

TKMOLiveGPSPoint::~TKMOLiveGPSPoint()
{
    // The flag tells the controller whether the point still wanted fixes when it was freed.
    if (TKCGPSController* controller = TKCGPSController::AccessInstance(0))
        controller->LivePointFreed(this, FActive || FWaiting);
}

void TKMOLiveGPSPoint::SetStopTime(double Value)
{
    if (Value == FStopTime)
        return;
    FStopTime = Value;
    Notify(this, cfValue);
}

void TKMOLiveGPSPoint::SetStayOnScreen(bool Value)
{
    if (Value == FStayOnScreen)
        return;
    FStayOnScreen = Value;
    Notify(this, cfValue);
}

void TKMOLiveGPSPoint::SetSensitivity(double Value)
{
    if (Value == FSensitivity)
        return;
    FSensitivity = Value;
    Notify(this, cfValue);
}

void TKMOLiveGPSPoint::SetRecording(bool Value)
{
    if (Value == FRecording)
        return;
    FRecording = Value;
    Notify(this, cfValue);
}

void TKMOLiveGPSPoint::SetActive(bool Value)
{
    // From idle, True only starts the wait; a second True, from the first fix or a caller, falls
    // through and makes the point active.
    if (!FActive && !FWaiting) {
        // Disconnecting an idle point leaves it idle.
        FWaiting = Value;
        return;
    }
    if (!Value && (FWaiting || FReceiving)) {
        // For a receiving point this call already clears FActive and tells observers, so the
        // equality test below then returns. A point merely waiting goes idle without a
        // notification.
        SetReceiving(false);
        // Losing the receiver makes a point wait again; disconnecting it must not.
        FWaiting = false;
        FFixCounter = 0;
    }
    if (Value == FActive)
        return;
    FActive = Value;
    if (Value && !GetShow())
        SetShow(true);
    FWaiting = false;
    Notify(this, cfValue);
    // Stopped: whoever draws the marker takes it off the map.
    if (!Value)
        Raise(OnStateChanged);
}

void TKMOLiveGPSPoint::SetReceiving(bool Value)
{
    if (Value == FReceiving)
        return;
    FReceiving = Value;
    if (!Value) {
        // The flags are written directly because SetActive(false) would end the wait. FReceiving
        // is already set above, so a nested call returns at once.
        FActive = false;
        FWaiting = true;
        FFixCounter = 0;
    } else {
        SetActive(true);
    }
    Raise(OnStateChanged);
    Notify(this, cfValue);
}

void TKMOLiveGPSPoint::SetPosition(double Northing, double Easting, TDateTime, double)
{
    if (FWaiting) {
        SetActive(true);
        Raise(OnStateChanged);
    }
    // Counted after the activation, so the first fix draws with counter 1.
    ++FFixCounter;
    SetPositionPoint(GPSMapPoint(Northing, Easting));
    Raise(OnPositionChanged);
}

void TKMOLiveGPSPoint::SetPositionPoint(const TKMapPoint& Point)
{
    // CreateShapeAt does nothing unless a derived class overrides it; the point then has no shape
    // to move.
    if (!GetMapData()) {
        CreateShapeAt(Point);
        return;
    }
    const TKMapPoint centre = MapRectCenter(GetExtent(false));
    const MapUnit dx = Point.x - centre.x;
    const MapUnit dy = Point.y - centre.y;
    if (dx == 0 && dy == 0)
        return;
    // The shape is shifted, not rebuilt: with its centre at (100, 200) and Point (130, 190) it
    // moves by (30, -10).
    OffsetShapePart(MapDataBuffer(), 1, dx, dy, true);
    Notify(this, cfMapObjectChanged);
}

void TKMOLiveGPSPoint::ActiveRouteReceived(const std::string&, IWaypointList*)
{
    Raise(OnRouteReceived);
}

void TKMOLiveGPSPoint::DrawMarker(TCanvas& Canvas, int32_t X, int32_t Y)
{
    // Drawing itself wraps the counter, to 1 and not 0, because 0 stands for no fix yet. Counter 5
    // becomes 1, so the colours go on alternating after 4.
    if (FFixCounter > 4)
        FFixCounter = 1;
    TColor a = clYellow;
    TColor b = clYellow;
    switch (FFixCounter) {
    case 0:
        // Aqua while waiting, grey when idle; a point that is receiving but has no position yet
        // stays yellow.
        if (!FReceiving)
            a = b = FWaiting ? clAqua : clGray;
        break;
    case 1:
    case 3:
        a = clRed;
        b = clYellow;
        break;
    default:
        a = clYellow;
        b = clRed;
        break;
    }
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Color = clBlack;
    Canvas.Pen.Mode = pmCopy;
    Canvas.Brush.Style = bsSolid;
    // Four wedges, each of a circle shifted 2 pixels outwards towards it.
    Canvas.Brush.Color = a;
    // Colour a fills the top and bottom wedges, b the left and right ones. The last two points of
    // each call only give the directions of the cuts, so they may lie outside the circle.
    Canvas.Pie(X - 16, Y - 18, X + 16, Y + 14, X + 20, Y - 42, X - 30, Y - 42);
    Canvas.Pie(X - 16, Y - 14, X + 16, Y + 18, X - 20, Y + 42, X + 20, Y + 42);
    Canvas.Brush.Color = b;
    Canvas.Pie(X - 18, Y - 16, X + 14, Y + 16, X - 42, Y - 20, X - 42, Y + 20);
    Canvas.Pie(X - 14, Y - 16, X + 18, Y + 16, X + 42, Y + 20, X + 42, Y - 20);
}
