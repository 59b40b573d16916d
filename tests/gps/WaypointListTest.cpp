/*
 * Feeds RTE and WPL sentences to a receiver object and checks which route and waypoint events come
 * out, in order and with their positions. RTE sentences collect names until the last one of a set
 * completes the route. WPL sentences then fill in positions by name, and the next complete route
 * carries them. The changed flag tells a consumer whether the list differs from the one it took. A
 * smaller test covers the list's index checks on their own.
 */
#include "gps/WaypointList.h"
#include "gps/GPS.h"

#include "tests/support/GPSEventRecorder.h"
#include "tests/support/NMEAWriter.h"
#include "tests/support/ZoneSetting.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Puts newlines between the items and none at the end. Both sides of a comparison go through it,
// so a missing, extra or misplaced event makes the texts differ.
std::string Join(const std::vector<std::string>& Items)
{
    std::string s;
    for (const std::string& i : Items)
        s += (s.empty() ? "" : "\n") + i;
    return s;
}

// "clear" stands for the consumer clearing the changed flag after taking the route; "changed"
// records the flag.
struct RouteCase {
    const char* Name;
    // A step that is not one of the command words is the body of a sentence, which NMEASentence
    // completes before it is fed in.
    std::vector<std::string> Steps;
    // In a waypoint event the number is the length of the route, not the position in it: A in a
    // route of three gives "waypoint 3 A".
    std::vector<std::string> Events;
};

} // namespace

TEST(WaypointListTest, RoutesAndWaypointPositions)
{
    ZoneSetting zone("UTC");
    // 4917.16 N is 49 + 17.16 / 60 = 49.286, and 12310.64 W is 123 + 10.64 / 60 = 123.177333,
    // positive to the west. Those are the figures expected in the events below.
    const std::string WplA = "GPWPL,4917.16,N,12310.64,W,A";
    const std::string WplB = "GPWPL,4100.00,S,17400.00,E,B";
    // Sentences count only in sequence. After 1 of 3, an early 3 is dropped, and 2 followed by 3
    // still completes the route. A complete route with the same names keeps known positions and
    // leaves the changed flag alone. With one name different the list is built anew, so even A,
    // which is in both, goes back to (0,0).
    const RouteCase Cases[] = {
        {"1 of 2 and 2 of 2",
         {"GPRTE,2,1,c,3,A,B", "GPRTE,2,2,c,3,C", "changed"},
         {"route '3' 3 A(0,0) B(0,0) C(0,0)", "changed 1"}},
        {"a route in one sentence", {"GPRTE,1,1,w,7,A"}, {"route '7' 7 A(0,0)"}},
        {"a repeated first sentence restarts",
         {"GPRTE,2,1,c,3,A,B", "GPRTE,2,1,c,3,X,Y", "GPRTE,2,2,c,3,C"},
         {"route '3' 3 X(0,0) Y(0,0) C(0,0)"}},
        {"a stray third sentence is ignored",
         {"GPRTE,2,1,c,3,A,B", "GPRTE,2,2,c,3,C", "GPRTE,2,3,c,3,D"},
         {"route '3' 3 A(0,0) B(0,0) C(0,0)"}},
        {"a repeated last sentence does not make a route of its own",
         {"GPRTE,2,1,c,3,A,B", "GPRTE,2,2,c,3,C", "GPRTE,2,2,c,3,C"},
         {"route '3' 3 A(0,0) B(0,0) C(0,0)"}},
        {"a skipped sentence leaves the route unfinished",
         {"GPRTE,3,1,c,3,A", "GPRTE,3,3,c,3,C", "GPRTE,3,2,c,3,B", "GPRTE,3,3,c,3,C"},
         {"route '3' 3 A(0,0) B(0,0) C(0,0)"}},
        {"the same route again keeps the positions",
         {"GPRTE,2,1,c,3,A,B", "GPRTE,2,2,c,3,C", WplA, "clear", "GPRTE,2,1,c,3,A,B",
          "GPRTE,2,2,c,3,C", "changed"},
         {"route '3' 3 A(0,0) B(0,0) C(0,0)", "waypoint 3 A",
          "route '3' 3 A(49.286,123.177333) B(0,0) C(0,0)", "changed 0"}},
        {"a renamed waypoint rebuilds the list",
         {"GPRTE,1,1,c,3,A,B", WplA, "clear", "GPRTE,1,1,c,3,A,Z", "changed"},
         {"route '3' 3 A(0,0) B(0,0)", "waypoint 2 A", "route '3' 3 A(0,0) Z(0,0)", "changed 1"}},
        {"a name twice in the route",
         {"GPRTE,1,1,c,0,A,B,A", WplA, "GPRTE,1,1,c,0,A,B,A"},
         {"route '0' 0 A(0,0) B(0,0) A(0,0)", "waypoint 3 A", "waypoint 3 A",
          "route '0' 0 A(49.286,123.177333) B(0,0) A(49.286,123.177333)"}},
        {"a repeated WPL raises nothing",
         {"GPRTE,1,1,c,0,A,B", WplB, WplB, "clear", WplB, "changed"},
         {"route '0' 0 A(0,0) B(0,0)", "waypoint 2 B", "changed 0"}},
        {"a WPL of another name raises nothing", {"GPRTE,1,1,c,0,A", WplB}, {"route '0' 0 A(0,0)"}},
        {"a WPL before the route raises nothing",
         {WplA, "GPRTE,1,1,c,0,A"},
         {"route '0' 0 A(0,0)"}},
        {"numbers that are none",
         {"GPRTE,x,1,c,3,A", "GPRTE,1,,c,3,A", "GPRTE,1,1,c,R9,A"},
         {"route 'R9' 0 A(0,0)"}},
        {"nothing while the download guard is set",
         {"guard", "GPRTE,1,1,c,3,A", WplA, "unguard", "GPRTE,1,1,c,3,A", WplA},
         {"route '3' 3 A(0,0)", "waypoint 1 A"}},
    };
    for (const RouteCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        TGPS gps;
        GPSEventRecorder events;
        events.Attach(gps);
        for (const std::string& step : c.Steps) {
            if (step == "clear")
                gps.Waypoints().SetChanged(false);
            else if (step == "changed")
                events.Lines.push_back("changed " + std::to_string(gps.Waypoints().GetChanged()));
            else if (step == "guard" || step == "unguard")
                SetRouteDownloadGuard(step == "guard");
            else
                gps.ReceiveBytes(NMEASentence(step));
        }
        // The guard is set through a free function and not on gps, so it would carry over into the
        // next case if a step left it on.
        SetRouteDownloadGuard(false);
        EXPECT_EQ(Join(events.Lines), Join(c.Events));
    }
}

TEST(WaypointListTest, IndexesOutsideTheListRaise)
{
    TWaypointList list;
    // A new list counts as changed before anything is put into it.
    EXPECT_TRUE(list.GetChanged());
    list.AddPending("A");
    // Names are added as pending first, and Finish turns them into the list that the getters
    // index.
    list.Finish();
    std::string name;
    list.GetName(0, name);
    EXPECT_EQ(name, "A");
    EXPECT_EQ(list.GetExtra(0), 0);
    // With one entry, index 1 is already outside, and a negative index raises as well instead of
    // wrapping round.
    EXPECT_THROW(list.GetName(1, name), std::out_of_range);
    EXPECT_THROW(list.GetLatitude(-1), std::out_of_range);
    EXPECT_THROW(list.GetLongitude(1), std::out_of_range);
}
