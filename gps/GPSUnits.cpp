/*
 * Turns live receiver fixes into recorded tracks and takes over routes the receiver sends. Each
 * fix reaches SetPosition, which keeps the map view around it and, while recording, passes it to
 * RecordTrackPoint; that either appends a vertex to the current track or moves the last one. The
 * remembered positions FLast, FPrevious and FAnchor must stay in step with the track, so
 * splitting, editing or removing the line resets some of them. Routes take a slower path:
 * ActiveRouteReceived only copies the route and starts a timer, and TakeRoute later asks the user
 * and builds the result. SetActive and SetReceiving share a flag that tells a wanted disconnect
 * from a lost receiver.
 */
#include "gps/GPSUnits.h"

#include "appframework/control/KManagerClasses.h"
#include "gps/GPSController.h"
#include "gps/GPSPlottedLine.h"
#include "gps/WaypointList.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/records/StorableText.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"
#include "platform/system/Timer.h"
#include "platform/widgets/MessageDialogs.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The rows stand in the same order as the enum from piRecording to piAutoConnect. Insert or move a
// property in both places together.
constexpr TKCPropInfo UnitProps[] = {
    {"REC", "Recording", ptBoolean, psYesNo, pfNotStored},
    {"CON", "Connected", ptBoolean, psYesNo, pfNotStored},
    {"SEN", "Sensitivity", ptNumber, psDouble, 0},
    {"SOS", "Stay on screen", ptBoolean, psYesNo, pfNotStored},
    {"GPT", "Port", ptListIndex, psByte, 0},
    {"GPB", "Port baud", ptNumber, psWord, 0},
    {"PDB", "Port data bits", ptNumber, psWord, 0},
    {"PPT", "Port parity", ptListIndex, psByte, 0},
    {"PSB", "Port stop bits", ptNumber, psWord, 0},
    {"ADS", "Auto detect settings", ptBoolean, psYesNo, 0},
    {"AUT", "Auto-connect", ptBoolean, psYesNo, 0},
};
constexpr const TKCClassInfo* UnitChildren[] = {&TPDGPSPlottedLine::ClassInfo};
constexpr const TKCClassInfo* RootChildren[] = {&TPDGPSPoint::ClassInfo};

// GetText uses the port value as the position in this array, so the order must follow the values
// of TCommName; the same goes for ParityNames and TCommParity.
constexpr const char* CommNames[] = {"cnCOM1", "cnCOM2", "cnCOM3", "cnCOM4"};
constexpr const char* ParityNames[] = {"cpNone", "cpOdd", "cpEven", "cpMark", "cpSpace"};

// Date-times count in days, so a difference times this is in seconds: 0.01 day gives 864.
constexpr double SecondsPerDay = 86400;

// Halves go to the even neighbour and the result is held within 16 bits: 8.5 gives 8, -3 gives 0
// and 70000 gives 65535. NaN is turned into 0 first, because clamp would let it through and its
// conversion to an integer is undefined.
uint16_t ToWord(long double Value)
{
    const double r = RoundHalfEvenDouble(double(Value));
    return uint16_t(std::isnan(r) ? 0 : std::clamp(r, 0.0, 65535.0));
}

// N comes from the array itself, so a name added to the list widens the range without a change
// here. NaN fails the first comparison and counts as outside.
template <size_t N> bool InNames(long double Value, const char* const (&)[N])
{
    return Value >= 0 && Value < N;
}

} // namespace

KC_DEFINE_ITEM_CLASS(TPDGPSPoint, TKMOLiveGPSPoint,
                     {.ClassCode = 9052,
                      .DisplayName = "GPS Unit",
                      .Props = UnitProps,
                      .ChildClasses = UnitChildren});
// The root derives from the unit class but has its own child list: it takes units, while a unit
// takes tracks.
KC_DEFINE_ITEM_CLASS(TPDGPSPoints, TPDGPSPoint,
                     {.ClassCode = 9050,
                      .DisplayName = "GPS Units",
                      .Options = TKCItemOptions(ioNoDelete | ioNoDrag | ioNoCopy),
                      .ChildClasses = RootChildren});

TPDGPSPoint::TPDGPSPoint(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKMOLiveGPSPoint(Owner, UniqueCode, Name)
{
}

// Defined here rather than in the header, because the unique_ptr members need TTimer and
// TWaypointList as complete types to delete them.
TPDGPSPoint::~TPDGPSPoint() = default;

bool TPDGPSPoint::GetBool(int32_t Index)
{
    switch (Index) {
    case piRecording:
        return GetRecording();
    case piConnected:
        return IsActive();
    case piStayOnScreen:
        return GetStayOnScreen();
    case piAutoDetect:
        return FAutoDetect;
    case piAutoConnect:
        return FAutoConnect;
    default:
        return TKMOLiveGPSPoint::GetBool(Index);
    }
}

void TPDGPSPoint::SetBool(int32_t Index, bool Value)
{
    switch (Index) {
    case piRecording:
        return SetRecording(Value);
    case piConnected:
        return SetActive(Value);
    case piStayOnScreen:
        return SetStayOnScreen(Value);
    case piAutoDetect:
        return SetAutoDetect(Value);
    case piAutoConnect:
        return SetAutoConnect(Value);
    default:
        return TKMOLiveGPSPoint::SetBool(Index, Value);
    }
}

long double TPDGPSPoint::GetNumber(int32_t Index)
{
    switch (Index) {
    case piSensitivity:
        return GetSensitivity();
    case piPort:
        return FPort;
    case piPortBaud:
        return FPortBaud;
    case piPortDataBits:
        return FPortDataBits;
    case piPortParity:
        return FPortParity;
    case piPortStopBits:
        return FPortStopBits;
    default:
        return TKMOLiveGPSPoint::GetNumber(Index);
    }
}

void TPDGPSPoint::SetNumber(int32_t Index, long double Value)
{
    switch (Index) {
    case piSensitivity:
        // Not a number (a damaged file) would make the unit take no position at all.
        if (std::isfinite(double(Value)))
            SetSensitivity(double(Value));
        return;
    case piPort:
        // A list index outside the names (a damaged file) keeps the value held.
        if (InNames(Value, CommNames))
            SetPort(TCommName(ToWord(Value)));
        return;
    case piPortBaud:
        return SetPortBaud(ToWord(Value));
    case piPortDataBits:
        return SetPortDataBits(ToWord(Value));
    case piPortParity:
        if (InNames(Value, ParityNames))
            SetPortParity(TCommParity(ToWord(Value)));
        return;
    case piPortStopBits:
        return SetPortStopBits(ToWord(Value));
    default:
        return TKMOLiveGPSPoint::SetNumber(Index, Value);
    }
}

std::string TPDGPSPoint::GetText(int32_t Index)
{
    // Port and parity are held as numbers but shown by name; GetNumber gives the same two
    // properties as list indexes.
    if (Index == piPort)
        return CommNames[FPort];
    if (Index == piPortParity)
        return ParityNames[FPortParity];
    return TKMOLiveGPSPoint::GetText(Index);
}

void TPDGPSPoint::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index == piPort || Index == piPortParity) {
        // The list is emptied only for the two properties answered here; for others the base
        // decides what happens to it.
        Strings.Clear();
        if (Index == piPort)
            for (const char* name : CommNames)
                Strings.Add(name);
        else
            for (const char* name : ParityNames)
                Strings.Add(name);
        return;
    }
    TKMOLiveGPSPoint::GetChoices(Index, Strings);
}

// An unchanged value returns before Notify, so setting the same value again tells nobody of a
// change.
#define GPS_UNIT_SETTER(Name, Type, Field)                                                         \
    void TPDGPSPoint::Name(Type Value)                                                             \
    {                                                                                              \
        if (Value == Field)                                                                        \
            return;                                                                                \
        Field = Value;                                                                             \
        Notify(this, cfValue);                                                                     \
    }

GPS_UNIT_SETTER(SetPort, TCommName, FPort)
GPS_UNIT_SETTER(SetPortBaud, uint16_t, FPortBaud)
GPS_UNIT_SETTER(SetPortDataBits, uint16_t, FPortDataBits)
GPS_UNIT_SETTER(SetPortParity, TCommParity, FPortParity)
GPS_UNIT_SETTER(SetPortStopBits, uint16_t, FPortStopBits)
GPS_UNIT_SETTER(SetAutoDetect, bool, FAutoDetect)
GPS_UNIT_SETTER(SetAutoConnect, bool, FAutoConnect)

#undef GPS_UNIT_SETTER

TGPSPortSettings TPDGPSPoint::PortSettings() const
{
    TGPSPortSettings s;
    s.Port = FPort;
    s.Baud = FPortBaud;
    s.DataBits = FPortDataBits;
    s.Parity = FPortParity;
    s.StopBits = FPortStopBits;
    // Whether to search for settings is not carried in this record: callers pass !FAutoDetect to
    // Connect as a separate argument.
    s.AutoSearch = false;
    return s;
}

void TPDGPSPoint::SetActive(bool Value)
{
    TKCGPSController* controller = TKCGPSController::Instance();
    controller->RegisterLivePoint(this);
    // An idle unit is being connected. A receiver that speaks again after falling silent makes
    // the waiting unit active through here too: that is no new connection.
    const bool connecting = Value && !IsActive() && !IsWaiting();
    {
        // Holds FDisconnecting for just the base call below, and the destructor clears it even if
        // that call throws. SetReceiving reads the flag; if it stayed set, a receiver really lost
        // later would not be reported as being searched for.
        struct TDisconnecting {
            bool& Flag;
            TDisconnecting(bool& F, bool On) : Flag(F) { Flag = On; }
            ~TDisconnecting() { Flag = false; }
        } disconnecting(FDisconnecting, !Value);
        TKMOLiveGPSPoint::SetActive(Value);
    }
    if (Value) {
        // The guard kept the receiver from sending the route it was asked about again; a new
        // connection is asked again. A receiver that comes back is the same connection: the
        // question would stop the map while driving.
        if (connecting) {
            FAsked = false;
            SetRouteDownloadGuard(false);
        }
        // Asked after the base call, so IsWaiting tells the state the unit has just entered.
        controller->StartSearchStatus(IsWaiting());
        // A device that cannot be used was named: the unit offers to connect again.
        if (!controller->Connect(PortSettings(), !FAutoDetect)) {
            // The base is called directly, so this override does not run again for a connection
            // that has just failed.
            TKMOLiveGPSPoint::SetActive(false);
            controller->Disconnect();
        }
    } else {
        controller->Disconnect();
    }
}

void TPDGPSPoint::SetReceiving(bool Value)
{
    // Worked out before the base call, while GetReceiving still tells the old state. Only a change
    // from receiving to silent counts, so repeated reports of silence give one message.
    const bool lost = !Value && GetReceiving() && !FDisconnecting;
    TKMOLiveGPSPoint::SetReceiving(Value);
    // No search time-out: that box is for a connection the user asked for, and the receiver
    // of a drive may be away for as long as a car socket is.
    if (lost && IsWaiting())
        if (TKCGPSController* controller = TKCGPSController::AccessInstance(0))
            controller->StatusMessage(TKCGPSController::msgSearching);
}

void TPDGPSPoint::SetPosition(double Northing, double Easting, TDateTime FixTime, double Altitude)
{
    TKMOLiveGPSPoint::SetPosition(Northing, Easting, FixTime, Altitude);
    if (IsActive()) {
        TKCGPSController* controller = TKCGPSController::Instance();
        // The port settings are handed over with each fix, so one changed while the unit is active
        // reaches the controller with the next position.
        controller->Connect(PortSettings(), !FAutoDetect);
        IGPSMapView* view = controller->GetMapper();
        if (view && GetStayOnScreen()) {
            const TKMapRect r = view->GetViewRect();
            const MapUnit dx = MapUnit(int64_t(MapRectWidth(r)) / 5);
            const MapUnit dy = MapUnit(int64_t(MapRectHeight(r)) / 5);
            // The view less a fifth on each side; Top is the larger y, hence the signs. For a view
            // of x 0 to 1000 and y 0 to 500 this keeps 200 to 800 by 100 to 400: a fix at x 700
            // leaves the map still, one at x 850 centres it.
            const TKMapRect keep{r.Left + dx, r.Top - dy, r.Right - dx, r.Bottom + dy};
            const TKMapPoint at = GPSMapPoint(Northing, Easting);
            if (!PointInMapRect(keep, at, true))
                view->CenterOn(at);
        }
    }
    // Track points are in map units, ten to one unit of the fix. Recording does not depend on the
    // unit being active.
    if (GetRecording())
        RecordTrackPoint(false, Northing * 10, Easting * 10, FixTime, Altitude);
}

void TPDGPSPoint::SetRecording(bool Value)
{
    if (Value == GetRecording())
        return;
    TKMOLiveGPSPoint::SetRecording(Value);
    // The line itself stays a child of the unit; only the pointer is dropped. RecordTrackPoint
    // finds it null, creates a new line and resets the remembered positions.
    FTrack = nullptr;
}

void TPDGPSPoint::SyncPositionFromShape()
{
    if (!GetRecording())
        return;
    const TKMapRect extent = GetExtent(false);
    // Without an extent there is no centre to record.
    if (IsEmptyMapRect(extent))
        return;
    const TKMapPoint centre = MapRectCenter(extent);
    // The centre is already in map units, so it is not multiplied by ten as a fix is. There is no
    // receiver time or altitude here, so the clock and 0 stand in.
    RecordTrackPoint(true, centre.y, centre.x, Now(), 0);
}

void TPDGPSPoint::CreateShapeAt(const TKMapPoint& Point)
{
    const TKMapPoint corners[] = {{Point.x, Point.y},
                                  {Point.x, Point.y + 50},
                                  {Point.x + 50, Point.y + 50},
                                  {Point.x + 50, Point.y}};
    // One shape part holding four corners of 8 packed bytes. The size of the corner array serves
    // as the data size, which relies on a TKMapPoint taking 8 bytes too.
    std::vector<uint8_t> buf(size_t(ShapeRecordSize(1, sizeof corners)));
    TKShapeRecord* rec = InitShapeRecord(buf.data(), uint32_t(buf.size()), EmptyMapRect, 1);
    InitShapePart(ShapePartHeader(rec, 1), skPolygon, EmptyMapRect, sizeof corners, 0, 0);
    uint8_t* p = GetShapePartData(rec, 1);
    for (const TKMapPoint& c : corners) {
        StorePackedPoint(p, c);
        p += 8;
    }
    // The record and its part were set up with empty bounds, so these can be worked out only once
    // the corners are stored.
    UpdateShapeBounds(rec);
    // The buffer is moved away here; rec and p must not be used after this.
    AttachMapData(std::move(buf), true);
}

void TPDGPSPoint::MarkStop(TDateTime Time)
{
    // Nothing is drawn yet: the next track point decides, from the time passed, whether the stop
    // was long enough to record.
    FStopMarked = true;
    FStopTime = Time;
}

int32_t TPDGPSPoint::RemoveChild(TKCItem* Item, bool NotifyItem)
{
    // A freed track leaves its owner first: the next fix must not write into it.
    if (Item && Item == FTrack)
        FTrack = nullptr;
    return TKMOLiveGPSPoint::RemoveChild(Item, NotifyItem);
}

void TPDGPSPoint::TrackSplit(const TPDGPSPlottedLine& Head, TPDGPSPlottedLine& Tail)
{
    // The last position is the tail's end, where recording goes on. The vertex kept before it
    // may be the head's, so the next fix is added after it rather than thinned onto it.
    if (FTrack == &Head && Tail.GetOwner() == this) {
        FTrack = &Tail;
        // With no previous position the next fix is appended, and appending makes FLast the new
        // anchor, so the old FAnchor need not be cleared here.
        FPrevious = {-1, -1};
    }
}

void TPDGPSPoint::TrackEdited(const TPDGPSPlottedLine& Line)
{
    if (FTrack != &Line)
        return;
    // The positions recorded before may be gone or moved: the vertex now last starts afresh,
    // as the first of a line does.
    FPrevious = {-1, -1};
    FLast = {-1, -1};
    FAnchor = {-1, -1};
    // The last vertex is read back from the shape, at 8 bytes a point: with three vertices it
    // starts at byte 16. If the user deleted them all, FLast stays unset and the next fix starts
    // the line anew.
    const TKShapeRecord* rec = Line.GetMapData();
    if (const int32_t n = Line.VertexCount(); n > 0)
        FLast = LoadPackedPoint(GetShapePartData(rec, 1) + 8 * (n - 1));
}

TPDGPSPlottedLine* TPDGPSPoint::NewTrack(const std::string& Name)
{
    // The cast gives null when no child was made or it is of another class; both callers check for
    // that. An empty name leaves the line the name it was created with.
    auto* line = dynamic_cast<TPDGPSPlottedLine*>(
        CreateChild(TPDGPSPlottedLine::ClassInfo.ClassCode(), -1, true));
    if (line && !Name.empty())
        line->SetName(Name);
    return line;
}

// Thins while recording. With fixes at x 0, 100 and 200 on one level, the first is appended with
// no anchor, the second is appended and makes x 0 the anchor, and the third, if FThinning allows
// it, moves the vertex at 100 to 200. Two vertices then hold the stretch. The third fix of a line
// is thus the first that can replace a vertex.
void TPDGPSPoint::RecordTrackPoint(bool Marked, double Y, double X, TDateTime Time, double Altitude)
{
    TPDGPSPlottedLine* line = FTrack;
    if (!line) {
        // A new line must not be thinned against positions of the track before it, nor inherit a
        // stop marked then.
        FLast = {-1, -1};
        FPrevious = {-1, -1};
        FAnchor = {-1, -1};
        FStopMarked = false;
        line = FTrack = NewTrack(std::string());
        if (!line)
            return;
    }
    // Edits of the user since the last fix move the last position first.
    line->AlignRecords();
    if (FStopMarked) {
        // Cleared whether or not the stop was long enough: a mark is judged once, against the
        // first point after it.
        FStopMarked = false;
        // The stop time is in seconds.
        const int32_t n = line->VertexCount();
        if (n > 0 && (Time - FStopTime) * SecondsPerDay > GetStopTime()) {
            // Read before the append, while record n - 1 is still that of the last vertex.
            const double altitude = line->TrackPoint(n - 1).Altitude;
            // Puts a second vertex on the last position, with the time of the stop. With a stop
            // time of 300, a next fix 0.01 day later (864 seconds) adds it, and one 0.002 day
            // later (172.8 seconds) does not.
            line->AppendTrackPoint(false, FLast.y, FLast.x, FStopTime, altitude);
            // The stop's vertex is kept: the next fix goes after it.
            FPrevious = {-1, -1};
        }
    }
    const TKMapPoint vertex{RoundToMapUnit(X), RoundToMapUnit(Y)};
    bool onLine = false;
    // -1 stands for no position. Thinning needs both a previous position and an anchor; without
    // either one the fix is appended.
    if (FPrevious.x > -1 && FPrevious.y > -1 && FAnchor.x > -1 && FAnchor.y > -1) {
        const double px = FPrevious.x, py = FPrevious.y;
        const double lx = FLast.x, ly = FLast.y;
        // The step must go on in the same direction along at least one axis. From (0,0) over
        // (100,0) to (200,5) the x product is positive; going back to (50,0) it is negative and
        // the y product is 0, so the turning point at 100 is kept.
        const bool continues = (ly - py) * (Y - ly) > 0 || (lx - px) * (X - lx) > 0;
        // Every fix since the vertex kept must stay on the line drawn, not only the last: a
        // gradual bend would otherwise become one straight stroke.
        onLine = continues && FThinning.Allows(double(vertex.x) - FAnchor.x,
                                               double(vertex.y) - FAnchor.y);
    }
    if (onLine) {
        // The vertex moves and takes the time and altitude of the new fix; those of the fix it
        // replaces are gone. The anchor stays, so later fixes are still measured from the same
        // kept vertex.
        line->ReplaceLastTrackPoint(Marked, Y, X, Time, Altitude);
    } else {
        line->AppendTrackPoint(Marked, Y, X, Time, Altitude);
        // The vertex that was last can no longer move and becomes the anchor; what was gathered
        // from the old anchor no longer applies. For the first point of a line FLast is still
        // unset, and so is the anchor.
        FAnchor = FLast;
        FThinning.Restart();
    }
    // Added only after the test above, so a fix is judged by those before it and then restricts
    // those to come. The offsets are taken from the anchor, with the sensitivity as it is now.
    if (FAnchor.x > -1 && FAnchor.y > -1)
        FThinning.Add(X - FAnchor.x, Y - FAnchor.y, GetSensitivity());
    // FPrevious must take the old FLast before it is overwritten. It is the last fix, which may no
    // longer be a vertex after a replacement, whereas FAnchor is one that was kept.
    FPrevious = FLast;
    FLast = vertex;
}

namespace {

// A latitude or longitude of 0 counts as a waypoint whose position has not been received. An empty
// route passes as complete, so callers that need waypoints test the count too.
bool RouteComplete(const IWaypointList& Route)
{
    for (int32_t i = 0; i < Route.GetCount(); ++i)
        if (Route.GetLatitude(i) == 0 || Route.GetLongitude(i) == 0)
            return false;
    return true;
}

} // namespace

void TPDGPSPoint::ActiveRouteReceived(const std::string& RouteNo, IWaypointList* Waypoints)
{
    TKMOLiveGPSPoint::ActiveRouteReceived(RouteNo, Waypoints);
    const int32_t count = Waypoints ? Waypoints->GetCount() : 0;
    // The question is put once per connection, since SetActive clears FAsked only for a new one.
    // It is left out when a download has already been requested, as the choice is then made.
    if (count > 0 && RouteComplete(*Waypoints) && !FAsked && GetReceiving() &&
        !HasDownloadRequest()) {
        FAsked = true;
        TKCGPSController::Instance()->StatusMessage(TKCGPSController::msgCleared);
        // Set now: the route still being sent is not decoded again before the answer.
        SetRouteDownloadGuard(true);
        FAskPending = true;
    }
    // Nobody wants the route, so no copy is made.
    if (!FAskPending && !HasDownloadRequest())
        return;
    // The receiver goes on with its own list meanwhile.
    if (!FRoute)
        FRoute = std::make_unique<TWaypointList>();
    // A later route overwrites one not yet taken, so TakeRoute works on the latest sent.
    if (Waypoints)
        FRoute->Assign(*Waypoints);
    else
        FRoute->Assign(TWaypointList());
    if (!FRouteTimer) {
        FRouteTimer = std::make_unique<TTimer>();
        FRouteTimer->SetInterval(0);
        FRouteTimer->OnTimer = [this] {
            // Switched off first, so the timer fires once per route and does not tick again behind
            // an open window; TakeRoute may switch it on again at its end.
            FRouteTimer->SetEnabled(false);
            TakeRoute();
        };
    }
    // A route that comes while one is taken waits for it.
    if (!FTakingRoute)
        FRouteTimer->SetEnabled(true);
}

bool TPDGPSPoint::HasRouteToTake() const
{
    // True from the moment the timer is started until TakeRoute ends, including while its windows
    // are open.
    return FTakingRoute || (FRouteTimer && FRouteTimer->GetEnabled());
}

void TPDGPSPoint::TakeRoute()
{
    // Taken out of the member, so a route that arrives while a window is open fills a new FRoute
    // and leaves this one unchanged.
    const std::unique_ptr<TWaypointList> route = std::move(FRoute);
    if (!route)
        return;
    FTakingRoute = true;
    try {
        TKCGPSController* controller = TKCGPSController::Instance();
        const int32_t count = route->GetCount();
        const bool complete = RouteComplete(*route);
        if (FAskPending) {
            FAskPending = false;
            IGPSRouteDownloadForm* form = controller->GetDownloadForm();
            // Without a form to ask with, the answer is no.
            const int32_t answer = form ? form->ShowChoice() : dcNo;
            if (answer == dcPoints)
                SetRouteDownloadGuard(false);
            // The answer replaces earlier requests: at most one of the three is set afterwards,
            // and none for no.
            FRequestPoints = answer == dcPoints;
            FRequestLine = answer == dcLine;
            FRequestIcons = answer == dcIcons;
        }
        // Checked after the question, because the receiver may have gone silent while the window
        // was open.
        if (!GetReceiving()) {
            if (FRequestPoints || FRequestLine)
                ShowMessage("Not Connected");
            FRequestPoints = FRequestLine = false;
        } else if (HasDownloadRequest()) {
            IGPSRouteDownloadForm* form = controller->GetDownloadForm();
            const std::string routeName = form ? form->GetRouteName() : std::string("New Route");
            const std::string nameRefused = UnstorableTextMessage("Route Name", routeName);
            if (!nameRefused.empty()) {
                ShowMessage(nameRefused);
            } else if (count == 0) {
                ShowMessage("No waypoints are available");
            } else if (!GetProjector()) {
                ShowMessage("Unable to process waypoints");
            } else if (complete && FRequestIcons) {
                int32_t icon = 0;
                const TGPSIconPicker& picker = controller->GetIconPicker();
                // A choice of 0 or more is handed on one higher, so icon 4 goes out as 5. When the
                // picker is cancelled nothing is handed on, and the request ends below.
                if (picker && picker(icon) && icon >= 0) {
                    controller->RouteDownloaded(routeName, route.get(), icon + 1);
                    SetRouteDownloadGuard(true);
                }
            } else if (complete && (FRequestPoints || FRequestLine)) {
                DownloadRoute(route.get(), routeName);
            }
            // While a waypoint still lacks its position the requests stay, and the next route sent
            // is tried again. An empty route counts as complete, so its message is not repeated
            // with each route.
            if (complete)
                FRequestPoints = FRequestLine = FRequestIcons = false;
        }
    } catch (const std::exception& e) {
        // From a timer: nothing may reach the event loop.
        TKEventlogManager::Instance()->LogError(std::string("GPS: ") + e.what());
    } catch (...) {
        TKEventlogManager::Instance()->LogError("GPS: unknown error while taking a route");
    }
    // Reached after a caught exception too; otherwise the flag would stay set and no later route
    // would start the timer.
    FTakingRoute = false;
    // A route that came meanwhile did not start the timer itself, so it is started here if someone
    // still wants the route.
    if (FRoute && (FAskPending || HasDownloadRequest()))
        FRouteTimer->SetEnabled(true);
}

void TPDGPSPoint::DownloadRoute(IWaypointList* Waypoints, const std::string& RouteName)
{
    // When both a line and points were requested, points win.
    const bool points = FRequestPoints;
    // FTrack is left alone, so a recording in progress goes on into its own line.
    TPDGPSPlottedLine* line = NewTrack(RouteName);
    if (!line)
        return;
    const TGPSProjector& project = GetProjector();
    for (int32_t i = 0; i < Waypoints->GetCount(); ++i) {
        const double lat = Waypoints->GetLatitude(i);
        const double lon = Waypoints->GetLongitude(i);
        double easting = 0, northing = 0;
        // A waypoint off the grid has no map position.
        if (lat == 0 || lon == 0 || !project(lat, lon, easting, northing))
            continue;
        // Scaled by ten as fixes are. A waypoint has no time or altitude, so its record holds 0
        // for both. Waypoints that cannot be placed are skipped, so the line may have fewer
        // vertices than the route has waypoints.
        line->AppendTrackPoint(false, northing * 10, easting * 10, 0, 0);
    }
    if (points) {
        line->RetypeMO(skPolypoint);
        line->SetLineWidth(11);
    } else {
        line->SetLineWidth(8);
    }
    line->SetLineColor(255);
    // Raised last, so a handler finds the line with its vertices, width and colour in place.
    Raise(points ? OnRouteFinished : OnRouteReceived);
}
