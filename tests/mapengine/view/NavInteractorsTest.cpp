/*
 * Tests the handlers that turn mouse and key input on a map view into selecting, panning and
 * zooming. A mouse handler is put into the map's chain with a counting one behind it, so a test
 * sees both the effect on the view and whether an event was taken or passed on. The keyboard
 * handler is connected to the map's key events instead, and its repeat timer is run by hand. Drags
 * and held keys share one pattern: the map is interactive while they last, and a changed view is
 * loaded once, at the release.
 */
#include "mapengine/view/KMONavInteractors.h"

#include "mapengine/geometry/KMapMath.h"
#include "platform/core/QtText.h"
#include "platform/widgets/Screen.h"
#include "tests/mapengine/MapViewInputFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cmath>

namespace {

// Sits behind the interactor under test and counts what is passed on to it.
class TPassedOn : public IKCMouseInteractor {
public:
    // Leaves the last argument, the handled flag, as it is, so counting does not affect the event.
    void MouseEvent(QObject*, TKInteractionKind Kind, TMouseButton, TShiftState, int32_t,
                    int32_t, bool&) override
    {
        // Kind is used as the index, so its values have to stay below the array's size of 5.
        ++Seen[Kind];
    }
    // Starts at zero. Tests clear the counts by assigning a fresh TPassedOn to the object, which
    // keeps its place in the chain.
    int Seen[5] = {};
};

class NavInteractors : public MapViewInput {
protected:
    // The order matters: Behind is added last and so gets just those events that the interactor
    // has not taken.
    void Install(std::shared_ptr<IKCMouseInteractor> Interactor)
    {
        Map->Interaction()->AddInteractor(Interactor, -1);
        Map->Interaction()->AddInteractor(Behind, -1);
    }
    double Width() { return MapRectWidth(Map->GetViewRect()); }
    TKMapPoint Centre() { return MapRectCenter(Map->GetViewRect()); }

    // Held here as well as in the chain, so that a test can read and reset the counts.
    std::shared_ptr<TPassedOn> Behind = std::make_shared<TPassedOn>();
};

// --- select ---

class MapSelect : public NavInteractors {
protected:
    void SetUp() override
    {
        NavInteractors::SetUp();
        Select = std::make_shared<TKMOMapSelect>();
        Install(Select);
        // OnSelect is left unset on purpose of the Alt tests, which need a selector without it;
        // other tests call RecordSelections.
        Select->OnMessage = [this](TKMOMapSelect*, const std::string& Text) {
            Messages.push_back(Text);
        };
        // Two polygons drawn over the square, the second inside the first.
        Lake = AddObject("Lake", TShapeRecordWriter()
                                     .Line(1, {{1400, 1400}, {1900, 1400}, {1900, 1900}, {1400, 1900}})
                                     .Line(1, {{1500, 1500}, {1800, 1500}, {1800, 1800}, {1500, 1800}}));
        Show();
    }
    void RecordSelections()
    {
        Select->OnSelect = [this](TKMOMapSelect* Sender, TKMO* Object, int32_t Part,
                                  TShiftState Shift, int32_t X, int32_t Y) {
            EXPECT_EQ(Sender, Select.get());
            Selected.push_back({Object, Part, Shift, X, Y});
        };
    }
    // The arguments of one OnSelect call. X and Y are pixels in the map, and Object is a plain
    // pointer that is not owned.
    struct TSelected {
        TKMO* Object;
        int32_t Part;
        TShiftState Shift;
        int32_t X, Y;
    };
    std::shared_ptr<TKMOMapSelect> Select;
    std::vector<std::string> Messages;
    std::vector<TSelected> Selected;
    TKMO* Lake = nullptr;
};

TEST_F(MapSelect, AClickReportsTheTopmostObjectAndPart)
{
    RecordSelections();
    // The start view shows 4000 x 3000 units on 400 x 300 pixels, with y upwards. Pixel (160, 140)
    // is thus (1600, 1600), inside both parts of the lake, and (145, 145) is (1450, 1550), inside
    // the outer one alone.
    struct {
        int X, Y;
        const char* Object; // none: no report
        int32_t Part;
    } cases[] = {
        {160, 140, "Lake", 2},   // inside both parts: the later one
        {145, 145, "Lake", 1},   // only the outer part
        {110, 110, "Square", 1}, // beneath the lake, where the lake is not
        {300, 100, "Track", 1},  // on the track
        {350, 280, nullptr, 0},  // on nothing
    };
    for (const auto& c : cases) {
        Selected.clear();
        *Behind = TPassedOn();
        Move(Map, c.X, c.Y);
        Click(Map, c.X, c.Y);
        // A plain click is passed on as well.
        EXPECT_EQ(Behind->Seen[ikMouseDown], 1);
        EXPECT_EQ(Behind->Seen[ikMouseUp], 1);
        // On empty ground the click is still passed on, but OnSelect must not be called.
        if (!c.Object) {
            EXPECT_TRUE(Selected.empty()) << c.X << "," << c.Y;
            continue;
        }
        // ASSERT, not EXPECT, since the lines below read the first entry and must not run on an
        // empty list.
        ASSERT_EQ(Selected.size(), 1u) << c.X << "," << c.Y;
        EXPECT_EQ(Selected[0].Object->GetName(), c.Object) << c.X << "," << c.Y;
        // Parts count from 1, and where parts overlap the later one wins, as it is drawn on top.
        EXPECT_EQ(Selected[0].Part, c.Part) << c.X << "," << c.Y;
        EXPECT_EQ(Selected[0].X, c.X);
        EXPECT_EQ(Selected[0].Y, c.Y);
    }
}

// A selection needs the left button to go down and up on the same pixel with no movement between.
// Returning to the pixel does not help, because any move in the meantime has already turned the
// click into a drag.
TEST_F(MapSelect, OnlyAClickOnOnePixelSelects)
{
    RecordSelections();
    Move(Map, 150, 150);
    Press(Map, 150, 150);
    Release(Map, 151, 150); // a pixel off
    EXPECT_TRUE(Selected.empty());

    Move(Map, 150, 150);
    Press(Map, 150, 150);
    Move(Map, 152, 150);
    Move(Map, 150, 150); // back again: the click is spoilt by the movement
    Release(Map, 150, 150);
    EXPECT_TRUE(Selected.empty());

    Click(Map, 150, 150, Qt::RightButton);
    EXPECT_TRUE(Selected.empty()); // the left button only

    // Shift does not prevent a selection while ShiftOnly is off; it is reported to the handler
    // with the click.
    Click(Map, 150, 150, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(Selected.size(), 1u);
    EXPECT_EQ(Selected[0].Object, Lake);
    EXPECT_TRUE(Selected[0].Shift & ssShift);
}

TEST_F(MapSelect, AltCopiesThePositionEvenWithoutASelectHandler)
{
    // The second case needs a place with a real latitude, since its text is in degrees and should
    // begin with 41.
    const TKMapRect wellington{26580000, 59905000, 26620000, 59875000};
    struct {
        TMapPosTypes Grid;
        TKMapRect View;
        // The expected text below comes from the same formatter, so this literal is the
        // independent check. Pixel (10, 20) is (100, 2800) in units of a tenth of a metre, hence
        // 10.0,280.0.
        const char* Start; // how the text begins
    } cases[] = {{mptNE, StartView, "10.0,280.0"}, {mptNZGD2000, wellington, "41 "}};
    for (const auto& c : cases) {
        Map->SetGridType(c.Grid);
        Map->SetViewRect(c.View, true, true);
        // The clipboard outlives a case, and old text left in it could make a copy that never
        // happened look right.
        QGuiApplication::clipboard()->clear();
        Messages.clear();
        *Behind = TPassedOn();
        Click(Map, 10, 20, Qt::LeftButton, Qt::AltModifier);
        std::string expected;
        FormatMapPosition(MapPointAt(10, 20), c.Grid, Map->PositionAngleFormat, true, expected);
        // An empty text would equal the cleared clipboard and hide a missing copy.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(FromQString(QGuiApplication::clipboard()->text()), expected);
        // Searching backwards from position 0 can match at the very start only, so this tests for
        // a prefix.
        EXPECT_EQ(expected.rfind(c.Start, 0), 0u) << expected;
        EXPECT_EQ(Messages, std::vector<std::string>{"Copied position to clipboard (" + expected + ")"});
        EXPECT_EQ(Behind->Seen[ikMouseDown], 0); // the press and its release are taken
        EXPECT_EQ(Behind->Seen[ikMouseUp], 0);
    }
}

TEST_F(MapSelect, AltCopiesWithoutAMessageHandlerToo)
{
    // The copy must not depend on anyone listening for the message. Pixel (30, 40) is (300, 2600),
    // written as 30.0,260.0.
    Select->OnMessage = nullptr;
    QGuiApplication::clipboard()->clear();
    Click(Map, 30, 40, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(FromQString(QGuiApplication::clipboard()->text()), "30.0,260.0"); // metres
    EXPECT_EQ(Behind->Seen[ikMouseUp], 0);
}

TEST_F(MapSelect, ShiftOnlyArmsAndTakesOnlyShiftClicks)
{
    RecordSelections();
    // Taken means that neither press nor release reaches the handler behind; Reports means that
    // OnSelect runs if there is an object under the pointer.
    struct {
        bool ShiftOnly;
        Qt::KeyboardModifiers Mods;
        bool Taken;
        bool Reports;
    } cases[] = {
        {false, Qt::NoModifier, false, true},
        {false, Qt::ShiftModifier, false, true},
        {true, Qt::NoModifier, false, false},
        {true, Qt::ShiftModifier, true, true},
    };
    for (const auto& c : cases) {
        Select->ShiftOnly = c.ShiftOnly;
        // Taking a click must not depend on hitting something: with ShiftOnly a Shift click on
        // empty ground is kept back as well, although nothing is reported.
        for (bool onSquare : {false, true}) {
            const QPoint p = onSquare ? QPoint(110, 110) : QPoint(380, 280);
            Selected.clear();
            *Behind = TPassedOn();
            Move(Map, p.x(), p.y());
            Click(Map, p.x(), p.y(), Qt::LeftButton, c.Mods);
            EXPECT_EQ(Behind->Seen[ikMouseDown], c.Taken ? 0 : 1) << c.ShiftOnly << " " << c.Mods;
            EXPECT_EQ(Behind->Seen[ikMouseUp], c.Taken ? 0 : 1) << c.ShiftOnly << " " << c.Mods;
            EXPECT_EQ(Selected.size(), onSquare && c.Reports ? 1u : 0u)
                << c.ShiftOnly << " " << c.Mods;
        }
    }
}

// --- pan and zoom ---

class MapPanZoom : public NavInteractors {
protected:
    void SetUp() override
    {
        NavInteractors::SetUp();
        PanZoom = std::make_shared<TKMOMapPanZoom>();
        Install(PanZoom);
        Show();
    }
    std::shared_ptr<TKMOMapPanZoom> PanZoom;
};

TEST_F(MapPanZoom, DragWithShiftPansTheMapWithThePointer)
{
    // The press alone decides nothing. The first move does, from its direction and the modifier:
    // vertical with Shift pans, vertical without it zooms.
    Press(Map, 200, 150, Qt::LeftButton, Qt::ShiftModifier);
    *Behind = TPassedOn(); // forget the move to the press point
    Move(Map, 201, 151, Qt::ShiftModifier); // chooses the pan, moves nothing
    EXPECT_EQ(PanZoom->GetState(), dmPan);
    EXPECT_EQ(Map->GetViewRect(), StartView);
    EXPECT_TRUE(Map->IsInteractive());
    // Read after the first move, because the pan starts from there and not from the press point.
    const TKMapPoint grabbed = MapPointAt(201, 151);
    // 32 pixels right and 30 up move the view by -320 and -300 units, which keeps the grabbed
    // point under the pointer.
    MovePixels(Map, 201, 151, 233, 121, Qt::ShiftModifier);
    EXPECT_EQ(MapPointAt(233, 121), grabbed);
    EXPECT_EQ(Loads, 0);
    Release(Map, 233, 121, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(Map->IsInteractive());
    EXPECT_EQ(Loads, 1);
    EXPECT_EQ(PanZoom->GetState(), dmIdle);
    EXPECT_EQ(Behind->Seen[ikMouseDown] + Behind->Seen[ikMouseMove] + Behind->Seen[ikMouseUp], 0);
}

TEST_F(MapPanZoom, APixelPansAMapUnitAtLeast)
{
    Map->SetViewRect({1000, 1075, 1100, 1000}, true, true); // 4 pixels to the map unit
    Press(Map, 200, 150, Qt::LeftButton, Qt::ShiftModifier);
    Move(Map, 200, 151, Qt::ShiftModifier);
    // Taken after the move that chose the pan, so the offsets below start from the true beginning.
    const TKMapRect before = Map->GetViewRect();
    Move(Map, 201, 152, Qt::ShiftModifier);
    // One pixel is a quarter of a unit and would round to 0, so the map would not follow; each
    // axis that moved goes one unit instead.
    EXPECT_EQ(Map->GetViewRect(), OffsetMapRect(before, -1, 1));
    Move(Map, 203, 152, Qt::ShiftModifier); // 2 pixels: half a unit rounds to 0, then 1
    // The pointer's y did not change in this move, and the least step of one unit is not applied
    // to that axis.
    EXPECT_EQ(Map->GetViewRect(), OffsetMapRect(before, -2, 1));
    Release(Map, 203, 152);
}

TEST_F(MapPanZoom, VerticalDragZoomsByPowersOf1015)
{
    // A large view keeps the rounding to whole units small, even over a hundred steps.
    const TKMapRect large{0, 300000, 400000, 0};
    struct {
        bool Fine;
        int DY;
        // Normally each pixel counts as one power of 1.015; with FineZoom ten pixels make one
        // power.
        double Factor;
    } cases[] = {
        {false, 100, std::pow(1.015, 100)}, // down zooms out, by about 4.43
        {false, -100, std::pow(1.015, -100)},
        {true, -10, 1 / 1.015},
        {true, 10, 1.015},
    };
    for (const auto& c : cases) {
        Map->SetViewRect(large, true, true);
        PanZoom->FineZoom = c.Fine;
        // Chosen so that a drag of 100 pixels either way stays inside the 300-pixel height.
        const int y0 = c.DY > 0 ? 100 : 200;
        Press(Map, 200, y0);
        Move(Map, 200, y0 + 1); // chooses the zoom
        EXPECT_EQ(PanZoom->GetState(), dmZoom);
        // The move that chooses the zoom does not count, so the factor is measured from here.
        const double w0 = Width();
        MovePixels(Map, 200, y0 + 1, 200, y0 + 1 + c.DY);
        EXPECT_NEAR(Width() / w0, c.Factor, c.Factor * 0.0005) << c.Fine << " " << c.DY;
        Release(Map, 200, y0 + 1 + c.DY);
        EXPECT_FALSE(Map->IsInteractive());
    }
}

TEST_F(MapPanZoom, ZoomStepPastTheWidthLimitIsSkipped)
{
    // Lies between the first step and the second: 4060 fits, 4121 does not. A clamped step would
    // show up as a width of 4100.
    Map->MaxViewWidth = 4100;
    Press(Map, 200, 150);
    Move(Map, 200, 151);
    Move(Map, 200, 152); // 4000 x 1.015 = 4060
    EXPECT_EQ(Width(), 4060);
    MovePixels(Map, 200, 152, 200, 160); // 4121 and beyond: all skipped, none clamped
    EXPECT_EQ(Width(), 4060);
    Release(Map, 200, 160);
}

TEST_F(MapPanZoom, HorizontalFirstMoveWithShiftStaysPressed)
{
    Press(Map, 200, 150, Qt::LeftButton, Qt::ShiftModifier);
    // With Shift there is no band to start, and without a vertical part there is no pan yet, so
    // the state waits. The next move, one pixel down, settles it.
    Move(Map, 220, 150, Qt::ShiftModifier);
    EXPECT_EQ(PanZoom->GetState(), dmPressed);
    EXPECT_FALSE(Map->IsInteractive());
    EXPECT_EQ(Map->GetViewRect(), StartView);
    Move(Map, 230, 151, Qt::ShiftModifier);
    EXPECT_EQ(PanZoom->GetState(), dmPan);
    Release(Map, 230, 151, Qt::LeftButton, Qt::ShiftModifier);
}

// UseLeftButton selects the one button of the two that is taken; a press of the other goes on to
// the next handler.
TEST_F(MapPanZoom, ButtonsOutsideTheSetPassOn)
{
    struct {
        bool UseLeft;
        Qt::MouseButton Button;
        bool Taken;
    } cases[] = {{true, Qt::LeftButton, true},
                 {true, Qt::RightButton, false},
                 {false, Qt::RightButton, true},
                 {false, Qt::LeftButton, false}};
    for (const auto& c : cases) {
        PanZoom->UseLeftButton = c.UseLeft;
        *Behind = TPassedOn();
        Click(Map, 200, 150, c.Button);
        EXPECT_EQ(Behind->Seen[ikMouseDown], c.Taken ? 0 : 1);
    }
}

TEST_F(MapPanZoom, SmallRubberBandZoomsNothingAndLeavesNoBand)
{
    // Compared after each case, pixel for pixel, to prove that the band has been wiped off again.
    const QImage before = Screen(Map);
    struct {
        int X, Y; // where the band ends, from a press at (100, 100)
    } cases[] = {{150, 104}, {104, 150}, {101, 100}};
    // The first two bands are long enough one way but just 4 pixels the other, so one short side
    // is enough to reject a band; the third is hardly a band.
    for (const auto& c : cases) {
        Press(Map, 100, 100, Qt::LeftButton, Qt::ControlModifier);
        Move(Map, 101, 100, Qt::ControlModifier); // a horizontal first move starts the band
        EXPECT_EQ(PanZoom->GetState(), dmRubberBand);
        MovePixels(Map, 101, 100, c.X, c.Y, Qt::ControlModifier);
        // A band of one pixel by none need not be visible, so that case is left out.
        if (c.X != 101) {
            EXPECT_NE(Screen(Map), before) << c.X << "," << c.Y; // the band shows while dragged
        }
        Release(Map, c.X, c.Y, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(Map->GetViewRect(), StartView);
        EXPECT_EQ(Loads, 0);
        EXPECT_EQ(Screen(Map), before) << c.X << "," << c.Y;
    }
}

TEST_F(MapPanZoom, RubberBandBecomesTheView)
{
    Press(Map, 100, 100, Qt::LeftButton, Qt::ControlModifier);
    // From (1000, 2000) to (1800, 1400): 80 x 60 pixels already has the 4:3 shape of the view, so
    // the size comes out as exactly 800 x 600.
    MovePixels(Map, 100, 100, 180, 160, Qt::ControlModifier);
    Release(Map, 180, 160, Qt::LeftButton, Qt::ControlModifier);
    // (1000, 2000)-(1800, 1400), widened to the screen's aspect about its centre.
    const TKMapRect v = Map->GetViewRect();
    EXPECT_EQ(MapRectCenter(v), (TKMapPoint{1400, 1700}));
    EXPECT_EQ(MapRectWidth(v), 800);
    EXPECT_EQ(MapRectHeight(v), 600);
    EXPECT_EQ(Loads, 1);
}

TEST_F(MapPanZoom, SimpleZoomPanClicksZoomAboutThePoint)
{
    // Removes the handlers installed by SetUp; otherwise the first of them would take the left
    // clicks meant for the simple one.
    Map->Interaction()->Clear();
    auto simple = std::make_shared<TKMOMapSimpleZoomPan>();
    Install(simple);
    struct {
        Qt::MouseButton Button;
        double Factor;
    } cases[] = {{Qt::LeftButton, 0.5}, {Qt::RightButton, 2.0}};
    for (const auto& c : cases) {
        Map->SetViewRect(StartView, true, true);
        Loads = 0;
        // Read before the click, since the same pixel shows another place once the view has
        // changed.
        const TKMapPoint clicked = MapPointAt(120, 90);
        Click(Map, 120, 90, c.Button);
        EXPECT_EQ(Width(), 4000 * c.Factor);
        // The clicked point becomes the new centre; it does not stay under the pointer.
        EXPECT_EQ(Centre(), clicked);
        EXPECT_EQ(Loads, 1);
    }
    // A plain left drag pans.
    Map->SetViewRect(StartView, true, true);
    // No Shift is needed here, unlike with TKMOMapPanZoom, where a plain vertical drag zooms.
    Press(Map, 200, 150);
    Move(Map, 200, 151);
    EXPECT_EQ(simple->GetState(), dmPan);
    const TKMapPoint grabbed = MapPointAt(200, 151);
    MovePixels(Map, 200, 151, 150, 120);
    EXPECT_EQ(MapPointAt(150, 120), grabbed);
    Release(Map, 150, 120);
}

// --- keyboard ---

class MapKeyboard : public NavInteractors {
protected:
    void SetUp() override
    {
        NavInteractors::SetUp();
        Keys = std::make_shared<TKMOMapKeyboardNavigate>();
        // The key is handed on by reference, so the handler can change it for the caller.
        Map->OnKeyDown = [this](QObject* Sender, uint16_t& Key, TShiftState Shift) {
            Keys->KeyDown(Sender, Key, Shift);
        };
        Map->OnKeyUp = [this](QObject* Sender, uint16_t& Key, TShiftState Shift) {
            Keys->KeyUp(Sender, Key, Shift);
        };
        Show();
        Map->setFocus();
    }
    // Runs one repeat by hand. The check ensures that a stopped timer is reported and not stepped
    // regardless.
    void Tick()
    {
        ASSERT_TRUE(Keys->GetTimer().GetEnabled());
        Keys->GetTimer().OnTimer();
    }
    std::shared_ptr<TKMOMapKeyboardNavigate> Keys;
};

TEST_F(MapKeyboard, StepsOfEachKey)
{
    // Each view is the result of one step from the start view. The pan step is not proportional to
    // the speed: 1 moves two thirds of the view, 0.5 still half of it. Zooming keeps the centre
    // (2000, 1500); PageDown leaves half the width at speed 1 and a quarter at speed 2.
    struct {
        Qt::Key Key;
        float PanSpeed, ZoomSpeed;
        TKMapRect View;
    } cases[] = {
        {Qt::Key_Up, 1, 1, {0, 5000, 4000, 2000}}, // two thirds of 3000
        {Qt::Key_Down, 1, 1, {0, 1000, 4000, -2000}},
        {Qt::Key_Left, 1, 1, {-2667, 3000, 1333, 0}},
        {Qt::Key_Right, 1, 1, {2667, 3000, 6667, 0}},
        {Qt::Key_Right, 0.5, 1, {2000, 3000, 6000, 0}}, // half the view
        {Qt::Key_PageDown, 1, 1, {1000, 2250, 3000, 750}},
        {Qt::Key_PageDown, 1, 2, {1500, 1875, 2500, 1125}},
        {Qt::Key_PageUp, 1, 1, {-2000, 4500, 6000, -1500}},
    };
    for (const auto& c : cases) {
        Map->SetViewRect(StartView, true, true);
        Loads = 0;
        Keys->PanSpeed = c.PanSpeed;
        Keys->ZoomSpeed = c.ZoomSpeed;
        QTest::keyPress(Map, c.Key);
        EXPECT_EQ(Map->GetViewRect(), c.View) << c.Key << " speed " << c.PanSpeed;
        EXPECT_TRUE(Map->IsInteractive());
        // The busy cursor lasts as long as the key is held and has to be restored at the release.
        EXPECT_EQ(GetScreenCursor(), crHourGlass);
        EXPECT_EQ(Loads, 0);
        QTest::keyRelease(Map, c.Key);
        EXPECT_FALSE(Map->IsInteractive());
        EXPECT_EQ(GetScreenCursor(), crDefault);
        EXPECT_EQ(Loads, 1);
    }
}

TEST_F(MapKeyboard, HeldKeyRepeatsAtEachTickAndLoadsOnceAtRelease)
{
    QTest::keyPress(Map, Qt::Key_Right);
    EXPECT_EQ(Map->GetViewRect().Left, 2667);
    QTest::keyPress(Map, Qt::Key_Right); // the key's own repeat is not a step
    EXPECT_EQ(Map->GetViewRect().Left, 2667);
    Tick();
    Tick();
    // The step is rounded before it is added: three times 2667 is 8001, where unrounded thirds
    // would give 8000.
    EXPECT_EQ(Map->GetViewRect().Left, 2667 * 3);
    EXPECT_EQ(Loads, 0);
    QTest::keyRelease(Map, Qt::Key_Right);
    EXPECT_FALSE(Keys->GetTimer().GetEnabled());
    EXPECT_EQ(Loads, 1);
    EXPECT_FALSE(Map->IsInteractive());
}

TEST_F(MapKeyboard, HomeShowsTheHomeRectangleOnlyWhenThereIsOne)
{
    // No home rectangle has been set yet, so the key starts no step and its release has nothing to
    // load.
    QTest::keyPress(Map, Qt::Key_Home);
    EXPECT_EQ(Map->GetViewRect(), StartView);
    EXPECT_FALSE(Keys->IsStepRunning());
    EXPECT_FALSE(Map->IsInteractive());
    QTest::keyRelease(Map, Qt::Key_Home);
    EXPECT_EQ(Loads, 0);

    Keys->HomeRect = {1000, 2500, 3000, 1000};
    Map->SetViewRect(StartView, true, true);
    QTest::keyPress(Map, Qt::Key_Home);
    EXPECT_EQ(MapRectCenter(Map->GetViewRect()), (TKMapPoint{2000, 1750}));
    // The rectangle is 2000 x 1500, already in the shape of the view, so its width is kept
    // exactly.
    EXPECT_EQ(MapRectWidth(Map->GetViewRect()), 2000);
    EXPECT_TRUE(Keys->IsStepRunning());
    QTest::keyRelease(Map, Qt::Key_Home);
    EXPECT_FALSE(Map->IsInteractive());
}

TEST_F(MapKeyboard, DisabledKeysPassUntouched)
{
    Keys->Enabled = false;
    uint16_t key = 0x28; // Down
    // Called directly to see the reference afterwards: an unchanged key tells the caller that it
    // was not used.
    Keys->KeyDown(Map, key, 0);
    EXPECT_EQ(key, 0x28);
    QTest::keyPress(Map, Qt::Key_Down);
    EXPECT_EQ(Map->GetViewRect(), StartView);
    EXPECT_FALSE(Keys->GetTimer().GetEnabled());
    QTest::keyRelease(Map, Qt::Key_Down);
    EXPECT_EQ(Loads, 0);

    // Switched off while a key is held, the release still ends the step and loads its view.
    Keys->Enabled = true;
    QTest::keyPress(Map, Qt::Key_Down);
    Keys->Enabled = false;
    // The release must not depend on Enabled, or the map would stay interactive with no key held
    // and its last view would not be loaded.
    QTest::keyRelease(Map, Qt::Key_Down);
    EXPECT_FALSE(Map->IsInteractive());
    EXPECT_EQ(Loads, 1);
}

TEST_F(MapKeyboard, KeysFromAnotherSenderStartNothing)
{
    QWidget other;
    uint16_t key = 0x27; // Right
    // The sender is a plain widget with no map view behind it, so there is nothing to move and
    // neither a step nor the timer may start.
    Keys->KeyDown(&other, key, 0);
    EXPECT_EQ(Map->GetViewRect(), StartView);
    EXPECT_FALSE(Keys->IsStepRunning());
    EXPECT_FALSE(Keys->GetTimer().GetEnabled());
}

} // namespace
