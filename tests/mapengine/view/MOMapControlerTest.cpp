/*
 * Tests a square pad of nine buttons that zooms and scrolls a map view. Pointer events are sent to
 * the pad, and its repeat timer's handler is called by hand, so no test waits for real time. A
 * press on a zoom or scroll cell steps at once, makes the map interactive and starts the timer;
 * ticks repeat the step; the release stops the timer, ends the interactive state and loads the map
 * once. The centre cell differs: it acts at the release. A second fixture adds picture lists and
 * checks screen pixels.
 */
#include "mapengine/view/MOMapControler.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "tests/mapengine/MapViewInputFixture.h"

#include <cmath>

namespace {

// A 96 x 96 pad without a border beside the map: each cell is 32 pixels square.
class NavigationPad : public MapViewInput {
protected:
    void SetUp() override
    {
        // Must run first: the lines below use Top, Host and Map, which this class does not set up
        // itself.
        MapViewInput::SetUp();
        Pad = new TMOMapControler(&Top);
        // A border would take pixels from the client area, and the cells would no longer be
        // exactly 32 pixels wide.
        Pad->SetIndentBorderStyle(ibsNone);
        Pad->SetBounds(410, 10, 96, 96);
        Pad->ConnectAppControl(Host);
        Pad->SetMapView(Map);
        // Runs for the press itself and again for each step, so Presses is one higher than the
        // number of steps made.
        Pad->OnPress = [this](QObject* Sender) {
            ++Presses;
            EXPECT_EQ(Sender, Pad);
        };
        Show();
    }
    // The centre pixel of cell (Column, Row).
    static int CellX(int Column) { return 32 * Column + 16; }
    static int CellY(int Row) { return 32 * Row + 16; }
    // Moves onto the cell before pressing, as a real pointer would. The button stays down, so the
    // caller has to release it.
    void PressCell(int Column, int Row)
    {
        Move(Pad, CellX(Column), CellY(Row));
        Press(Pad, CellX(Column), CellY(Row));
    }
    // One tick of the repeat timer, as the event loop would run it.
    void Tick()
    {
        // A failed ASSERT returns from this helper but not from the calling test, which then goes
        // on without the step.
        ASSERT_TRUE(Pad->GetTimer().GetEnabled());
        Pad->GetTimer().OnTimer();
    }
    int32_t ViewWidth() { return MapRectWidth(Map->GetViewRect()); }

    TMOMapControler* Pad = nullptr; // owned by Top
    int Presses = 0;
};

TEST_F(NavigationPad, CellsAndHintsUnderThePointer)
{
    // With 32-pixel cells the borders fall at 32 and 64: pixel 31 / 32 = 0 is still the first
    // cell, 32 / 32 = 1 is the second, and (64, 64) is already the bottom-right one.
    struct {
        int X, Y;
        uint8_t Cell;
        const char* Hint;
    } cases[] = {
        {5, 5, mcZoomInBig, "Zoom in (big)"},       {48, 5, mcScrollUp, "Scroll up"},
        {90, 5, mcZoomOutBig, "Zoom out (big)"},    {5, 48, mcScrollLeft, "Scroll left"},
        {48, 48, mcWholeMap, "Show whole map"},     {95, 48, mcScrollRight, "Scroll right"},
        {0, 95, mcZoomInSmall, "Zoom in (small)"},  {48, 64, mcScrollDown, "Scroll down"},
        {64, 64, mcZoomOutSmall, "Zoom out (small)"},
        {31, 31, mcZoomInBig, "Zoom in (big)"},     {32, 32, mcWholeMap, "Show whole map"},
    };
    for (const auto& c : cases) {
        Move(Pad, c.X, c.Y);
        EXPECT_EQ(Pad->GetCell(), c.Cell) << c.X << "," << c.Y;
        EXPECT_EQ(Pad->GetHint(), c.Hint) << c.X << "," << c.Y;
        // The widget's tool tip has to follow the hint, because it is the text the user gets to
        // see.
        EXPECT_EQ(Pad->toolTip().toStdString(), c.Hint);
    }
    // Leaving the pad forgets the cell.
    Move(Map, 50, 50);
    EXPECT_EQ(Pad->GetCell(), mcNone);
    EXPECT_EQ(Pad->GetHint(), "");
}

TEST_F(NavigationPad, CellCodesOutsideTheGrid)
{
    // Columns past the pad count as its right column; rows outside it and columns left of it
    // are no cell.
    struct {
        // The row is tested even where the column is clamped: (7, 0) becomes column 2 of the top
        // row, while (3, 3) and (3, -1) stay without a cell.
        int Column, Row;
        uint8_t Cell;
    } cases[] = {
        {0, 0, mcZoomInBig},   {2, 2, mcZoomOutSmall}, {1, 1, mcWholeMap},
        {3, 1, mcScrollRight}, {7, 0, mcZoomOutBig},   {40, 2, mcZoomOutSmall},
        {-1, 1, mcNone},       {1, -1, mcNone},        {1, 3, mcNone},
        {3, 3, mcNone},        {3, -1, mcNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMOMapControler::CellCode(c.Column, c.Row), c.Cell) << c.Column << "," << c.Row;
}

// With no width or no height the cells have no size either, so a position cannot be turned into a
// column or row and the answer has to be mcNone.
TEST_F(NavigationPad, PadWithoutSizeHasNoCells)
{
    Pad->SetBounds(410, 10, 0, 40);
    // The handler is called directly because a widget without area cannot be hit by a pointer
    // event.
    Pad->DoMouseMove(Pad, 0, 0, 10);
    EXPECT_EQ(Pad->GetCell(), mcNone);
    Pad->SetBounds(410, 10, 40, 0);
    Pad->DoMouseMove(Pad, 0, 10, 0);
    EXPECT_EQ(Pad->GetCell(), mcNone);
}

TEST_F(NavigationPad, ZoomInBigAtThePressAndAtEveryTick)
{
    // Speed 5 makes the big step 2.0, so the width halves each time: 4000, then 2000 at the press,
    // 1000 and 500 at the two ticks.
    Pad->SetZoomSpeed(5);
    const int32_t w0 = ViewWidth();
    PressCell(0, 0);
    EXPECT_EQ(ViewWidth(), w0 / 2);
    EXPECT_TRUE(Map->IsInteractive());
    Tick();
    EXPECT_EQ(ViewWidth(), w0 / 4);
    Tick();
    EXPECT_EQ(ViewWidth(), w0 / 8);
    EXPECT_EQ(Loads, 0); // steps do not load
    Release(Pad, CellX(0), CellY(0));
    EXPECT_FALSE(Pad->GetTimer().GetEnabled());
    EXPECT_FALSE(Map->IsInteractive());
    // The single load comes with the release, for the view the last step left; the release adds no
    // step of its own.
    EXPECT_EQ(Loads, 1);
    EXPECT_EQ(ViewWidth(), w0 / 8);
}

TEST_F(NavigationPad, StepsBySpeed)
{
    // At speed 1 a big step is 1.2, a small one 1.02; at 5 2.0 and 1.2; at 9 2.8 and 1.38.
    // A scroll step moves by 0.2 x the pan factor of the view.
    struct {
        int Speed;
        int Column, Row;
        double WidthFactor; // new width / old width
        // Speeds 1, 5 and 9 give pan factors 0.2, 1.0 and 5.0, hence shifts of 0.2 x 0.2 = 0.04,
        // 0.2 and 1.0, a whole view. Map y grows upwards, so scrolling up is positive.
        double ShiftX, ShiftY; // centre shift / new width or height
    } cases[] = {
        {1, 0, 0, 1 / 1.2, 0, 0},  {1, 2, 0, 1.2, 0, 0},   {1, 0, 2, 1 / 1.02, 0, 0},
        {1, 2, 2, 1.02, 0, 0},     {5, 0, 2, 1 / 1.2, 0, 0}, {5, 2, 0, 2.0, 0, 0},
        {9, 0, 0, 1 / 2.8, 0, 0},  {9, 2, 2, 1.38, 0, 0},  {1, 0, 1, 1, -0.04, 0},
        {1, 2, 1, 1, 0.04, 0},     {5, 1, 0, 1, 0, 0.2},   {5, 1, 2, 1, 0, -0.2},
        {9, 2, 1, 1, 1.0, 0},
    };
    for (const auto& c : cases) {
        Map->SetViewRect(StartView, true, true);
        Pad->SetZoomSpeed(c.Speed);
        Pad->SetPanSpeed(c.Speed);
        const TKMapRect before = Map->GetViewRect();
        // Press and release without a tick between them make exactly one step.
        PressCell(c.Column, c.Row);
        Release(Pad, CellX(c.Column), CellY(c.Row));
        const TKMapRect after = Map->GetViewRect();
        const double w = MapRectWidth(after), h = MapRectHeight(after);
        // View edges are whole map units, so the ratio is not exact: one unit in 4000 is 0.00025,
        // well inside the tolerance.
        EXPECT_NEAR(w / MapRectWidth(before), c.WidthFactor, 0.001)
            << "speed " << c.Speed << " cell " << c.Column << "," << c.Row;
        // The zoom cases expect a shift of 0 here, which shows that zooming keeps the centre in
        // place.
        EXPECT_NEAR((MapRectCenter(after).x - MapRectCenter(before).x) / w, c.ShiftX, 0.001)
            << "speed " << c.Speed << " cell " << c.Column << "," << c.Row;
        EXPECT_NEAR((MapRectCenter(after).y - MapRectCenter(before).y) / h, c.ShiftY, 0.001)
            << "speed " << c.Speed << " cell " << c.Column << "," << c.Row;
    }
}

// Values below 1 count as 1 and values above 9 as 9. The pan factor has two slopes: 0.2 per unit
// up to 5 (4 gives 0.8), then a whole unit per unit, with 6 giving 2.0 and 9 giving 5.0.
TEST_F(NavigationPad, PanSpeedAndZoomSpeedAreClamped)
{
    struct {
        int Value;
        double Factor;
        int Zoom;
    } cases[] = {{0, 0.2, 1}, {1, 0.2, 1}, {4, 0.8, 4}, {5, 1.0, 5},
                 {6, 2.0, 6}, {9, 5.0, 9}, {12, 5.0, 9}};
    for (const auto& c : cases) {
        Pad->SetPanSpeed(c.Value);
        Pad->SetZoomSpeed(c.Value);
        EXPECT_DOUBLE_EQ(Pad->GetPanFactor(), c.Factor) << c.Value;
        EXPECT_EQ(Pad->GetZoomSpeed(), c.Zoom) << c.Value;
    }
}

TEST_F(NavigationPad, DraggingToTheOtherCellReversesWithoutARelease)
{
    // Pan factor 1.0 makes a step a fifth of the width, 800 of 4000. The centre therefore goes
    // from 2000 to 1200 and 400, then back to 1200 and 2000.
    Pad->SetPanSpeed(5);
    const int32_t x0 = MapRectCenter(Map->GetViewRect()).x;
    const int32_t w = ViewWidth();
    PressCell(0, 1); // scroll left
    EXPECT_EQ(MapRectCenter(Map->GetViewRect()).x, x0 - w / 5);
    MovePixels(Pad, CellX(0), CellY(1), CellX(1), CellY(1));
    EXPECT_EQ(Pad->GetCell(), mcScrollLeft); // the centre is passed over while pressed
    Tick();
    EXPECT_EQ(MapRectCenter(Map->GetViewRect()).x, x0 - 2 * (w / 5));
    MovePixels(Pad, CellX(1), CellY(1), CellX(2), CellY(1));
    EXPECT_EQ(Pad->GetCell(), mcScrollRight);
    Tick();
    EXPECT_EQ(MapRectCenter(Map->GetViewRect()).x, x0 - w / 5);
    Tick();
    EXPECT_EQ(MapRectCenter(Map->GetViewRect()).x, x0);
    Release(Pad, CellX(2), CellY(1));
    // Four steps in two directions belong to one press, so they share one load.
    EXPECT_EQ(Loads, 1);
}

TEST_F(NavigationPad, DraggedLeftOfThePadItStops)
{
    Pad->SetPanSpeed(5);
    PressCell(0, 1);
    const TKMapRect afterPress = Map->GetViewRect();
    // In C++ -5 / 32 is 0, which would pass for the left column; a negative position has to be
    // caught before or after the division.
    MovePixels(Pad, CellX(0), CellY(1), -5, CellY(1));
    EXPECT_EQ(Pad->GetCell(), mcNone); // just left of the pad is outside it too
    // Here -40 / 32 is -1. Read as an unsigned number it would be a huge column and be clamped to
    // the right, turning the scroll round.
    MovePixels(Pad, -5, CellY(1), -40, CellY(1));
    EXPECT_EQ(Pad->GetCell(), mcNone); // not the right-hand column
    Tick();                           // the timer stops at the first tick outside
    EXPECT_FALSE(Pad->GetTimer().GetEnabled());
    // The tick that finds the pointer outside stops the timer without making another step.
    EXPECT_EQ(Map->GetViewRect(), afterPress);
    Release(Pad, -40, CellY(1));
    // The timer has already stopped by now, yet the release must still end the interactive state
    // and load.
    EXPECT_FALSE(Map->IsInteractive());
    EXPECT_EQ(Loads, 1);
}

TEST_F(NavigationPad, DraggedRightOfThePadItGoesOn)
{
    // Scroll right, and zoom out from the top-right corner: past the right edge the button
    // stays the one of the right column, and repeats until the release.
    struct {
        int Row;
        uint8_t Cell;
    } cases[] = {{1, mcScrollRight}, {0, mcZoomOutBig}};
    Top.resize(800, 400); // room right of the pad
    Pad->SetPanSpeed(5);
    Pad->SetZoomSpeed(5);
    for (const auto& c : cases) {
        // The cast matters: a uint8_t would be written to the trace as a character, not as a
        // number.
        SCOPED_TRACE(int(c.Cell));
        Map->SetViewRect(StartView, true, true);
        // Cleared so that the checks below count this case's loads alone.
        Loads = 0;
        PressCell(2, c.Row);
        const TKMapRect afterPress = Map->GetViewRect();
        // Position 101 / 32 is column 3 and 296 / 32 is column 9; both are clamped to column 2, so
        // the button does not change.
        MovePixels(Pad, CellX(2), CellY(c.Row), 96 + 5, CellY(c.Row));
        EXPECT_EQ(Pad->GetCell(), c.Cell); // just right of the pad
        MovePixels(Pad, 96 + 5, CellY(c.Row), 96 + 200, CellY(c.Row));
        EXPECT_EQ(Pad->GetCell(), c.Cell); // and far right of it
        Tick();
        Tick();
        EXPECT_TRUE(Pad->GetTimer().GetEnabled());
        const TKMapRect after = Map->GetViewRect();
        if (c.Cell == mcScrollRight) {
            EXPECT_EQ(MapRectWidth(after), MapRectWidth(afterPress));
            EXPECT_EQ(MapRectCenter(after).x - MapRectCenter(afterPress).x,
                      2 * (MapRectWidth(afterPress) / 5));
        } else {
            // The big step at speed 5 is 2.0, so two ticks multiply the width by 4, from 8000
            // after the press to 32000.
            EXPECT_EQ(MapRectWidth(after), 4 * MapRectWidth(afterPress));
        }
        EXPECT_EQ(Loads, 0);
        Release(Pad, 96 + 200, CellY(c.Row));
        EXPECT_FALSE(Pad->GetTimer().GetEnabled());
        EXPECT_FALSE(Map->IsInteractive());
        EXPECT_EQ(Loads, 1);
    }
}

// Unlike columns on the right, rows below the pad are not clamped, so the pointer at 380 is on no
// cell. The tick there does not end the interactive state; that is left to the release, however
// far away it happens.
TEST_F(NavigationPad, ReleaseFarBelowEndsTheInteractiveDrawing)
{
    PressCell(1, 0);
    MovePixels(Pad, CellX(1), CellY(0), CellX(1), 380);
    Tick();
    EXPECT_TRUE(Map->IsInteractive());
    Release(Pad, CellX(1), 380);
    EXPECT_FALSE(Map->IsInteractive());
    EXPECT_FALSE(Pad->GetTimer().GetEnabled());
    EXPECT_EQ(Loads, 1);
}

TEST_F(NavigationPad, WholeMapActsAtReleaseOnly)
{
    // Left, top, right, bottom, with the top larger than the bottom. Its centre (2000, 1750)
    // differs from that of StartView, so a change of view cannot be missed.
    const TKMapRect home{1000, 2500, 3000, 1000};
    struct {
        TKMapRect Whole;
        bool Shows;
    } cases[] = {{home, true}, {EmptyMapRect, false}};
    for (const auto& c : cases) {
        Map->SetViewRect(StartView, true, true);
        Loads = 0;
        Pad->WholeMapRect = c.Whole;
        PressCell(1, 1);
        // The press alone neither moves the view nor starts the timer, as there is nothing to
        // repeat.
        EXPECT_EQ(Map->GetViewRect(), StartView);
        EXPECT_FALSE(Pad->GetTimer().GetEnabled());
        EXPECT_FALSE(Map->IsInteractive());
        Release(Pad, CellX(1), CellY(1));
        if (c.Shows) {
            EXPECT_EQ(MapRectCenter(Map->GetViewRect()), MapRectCenter(home));
            // At least as wide, not equal, since the view may be widened to fit the screen's shape
            // around the rectangle.
            EXPECT_GE(MapRectWidth(Map->GetViewRect()), MapRectWidth(home));
            EXPECT_EQ(Loads, 1);
        } else {
            // An empty rectangle means there is no whole map to show, so the release changes
            // nothing and loads nothing.
            EXPECT_EQ(Map->GetViewRect(), StartView);
            EXPECT_EQ(Loads, 0);
        }
    }
}

TEST_F(NavigationPad, OnPressAndNothingOutsideTheGridOrWithoutAView)
{
    PressCell(1, 2);
    EXPECT_EQ(Presses, 2); // the press, then its first step
    Tick();
    EXPECT_EQ(Presses, 3);
    Release(Pad, CellX(1), CellY(2));

    Pad->SetMapView(nullptr);
    Presses = 0;
    const TKMapRect before = Map->GetViewRect();
    PressCell(0, 0);
    Release(Pad, CellX(0), CellY(0));
    EXPECT_FALSE(Pad->GetTimer().GetEnabled()) << "the release ends the repetition";
    EXPECT_EQ(Map->GetViewRect(), before);
    // OnPress still runs for the press and its first step, even though there is no view to move.
    EXPECT_EQ(Presses, 2);
}

// With StopOnLeave set, leaving the pad ends both the timer and the interactive state at once;
// otherwise both last until the release. A release that follows such a leave has to be harmless.
TEST_F(NavigationPad, StopOnLeaveEndsTheRepetition)
{
    struct {
        bool StopOnLeave;
        bool Repeats;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        Pad->StopOnLeave = c.StopOnLeave;
        PressCell(2, 1);
        Pad->DoMouseLeave(Pad); // the pointer left the pad with the button down
        EXPECT_EQ(Pad->GetTimer().GetEnabled(), c.Repeats);
        EXPECT_EQ(Map->IsInteractive(), c.Repeats);
        Release(Pad, CellX(2), CellY(1));
        EXPECT_FALSE(Map->IsInteractive());
    }
}

// Solid 16 x 16 pictures, one list per state.
class NavigationPadPictures : public NavigationPad {
protected:
    void SetUp() override
    {
        // Creates the pad that the lines below hand the lists to. The pad gets pointers, while the
        // lists stay members of the test.
        NavigationPad::SetUp();
        Fill(Normal, clBlue);
        Fill(Hover, clLime);
        Fill(Pressed, clRed);
        Pad->NormalImages = &Normal;
        Pad->HoverImages = &Hover;
        Pad->PressedImages = &Pressed;
        // Replaces the borderless style of the base fixture; the raised frame takes one pixel on
        // each side, leaving 94 of 96 for the grid.
        Pad->SetIndentBorderStyle(ibsRaised);
    }
    // Adds one strip of 144 x 16 pixels, which the list holds as nine pictures of 16 x 16, one for
    // each cell.
    static void Fill(TImageList& List, TColor Color)
    {
        TBitmap cell(16 * 9, 16);
        cell.Canvas().Brush = TBrush{Color, bsSolid, nullptr};
        cell.Canvas().FillRect(Rect(0, 0, 16 * 9, 16));
        List.Add(cell);
    }
    // Columns 0, 1 and 2 give x = 16, 48 and 79: 94 x 1 / 6 = 15, 94 x 3 / 6 = 47 and 94 x 5 / 6 =
    // 78, each plus the border pixel.
    QColor At(const QImage& Image, int Column, int Row)
    {
        // The grid is the client less the border's pixel; pictures centre on each sixth.
        const int x = 94 * (2 * Column + 1) / 6 + 1, y = 94 * (2 * Row + 1) / 6 + 1;
        return Image.pixelColor(x, y);
    }
    // Takes plain RGB values. System colours such as clBtnFace have to go through ColorToRGB
    // first.
    static QColor Q(TColor C) { return QColor(GetRValue(C), GetGValue(C), GetBValue(C)); }

    TImageList Normal, Hover, Pressed;
};

TEST_F(NavigationPadPictures, EachCellDrawsFromTheListOfItsState)
{
    struct {
        bool Press;
        TColor Current;
    } cases[] = {{false, clLime}, {true, clRed}};
    for (const auto& c : cases) {
        Move(Pad, 20, 80); // zoom in (small)
        if (c.Press)
            Press(Pad, 20, 80);
        Pad->repaint();
        const QImage shot = Screen(Pad);
        // The cell under the pointer, column 0 of row 2, changes its list; the other eight must
        // keep the normal one even while the button is down.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(At(shot, column, row), Q(column == 0 && row == 2 ? c.Current : clBlue))
                    << column << "," << row;
        // Between the pictures the grid shows the face colour, inside a raised frame.
        EXPECT_EQ(shot.pixelColor(3, 3), Q(ColorToRGB(clBtnFace)));
        // A raised frame is light on the left edge and dark on the right.
        EXPECT_EQ(shot.pixelColor(0, 40), Q(ColorToRGB(clBtnHighlight)));
        EXPECT_EQ(shot.pixelColor(95, 40), Q(ColorToRGB(clBtnShadow)));
        if (c.Press)
            Release(Pad, 20, 80);
    }
}

TEST_F(NavigationPadPictures, WithoutListsNothingIsDrawnButTheFace)
{
    Pad->NormalImages = Pad->HoverImages = Pad->PressedImages = nullptr;
    Pad->repaint();
    const QImage shot = Screen(Pad);
    EXPECT_EQ(At(shot, 1, 1), Q(ColorToRGB(clBtnFace)));
    EXPECT_EQ(Pad->GetImageList(false, true), nullptr);
    Pad->NormalImages = &Normal;
    Pad->HoverImages = &Hover;
    Pad->PressedImages = &Pressed;
    // The second flag, pressed, counts only together with the first: a cell that is not the
    // current one is drawn from the normal list.
    EXPECT_EQ(Pad->GetImageList(false, true), &Normal);
    EXPECT_EQ(Pad->GetImageList(true, false), &Hover);
    EXPECT_EQ(Pad->GetImageList(true, true), &Pressed);
}

} // namespace
