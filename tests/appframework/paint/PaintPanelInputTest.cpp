/*
 * Sends simulated mouse input to a shown window and checks how a paint panel passes it on. The
 * panel's interactors are asked first, then the form's handlers, and both write to one log whose
 * order the tests compare. Handling an event stops it in the chain but does not keep it from the
 * form, and leaving is the one kind the form hears of first. Each test moves the pointer into
 * place before pressing, which also clears the log. The last test swaps the recorders for a rubber
 * band and checks screen pixels instead.
 */
#include "PaintPanelFixture.h"
#include "RecordingInteractor.h"

#include "appframework/paint/DrawRoutines.h"

namespace {

using TPanel = TFilledPanel<TPaintPanel>;

// A panel in a shown window, with two recording interactors and the form's own mouse events
// writing to the same log.
class PaintPanelInput : public PaintPanelWindow {
protected:
    void SetUp() override
    {
        PaintPanelWindow::SetUp();
        Panel = new TPanel(&Top);
        Panel->SetIndentBorderStyle(ibsNone);
        Panel->SetBounds(20, 10, 100, 80);
        Panel->ConnectAppControl(Host);
        // Neither interactor handles anything until a test sets HandledKinds, so by default an
        // event is logged by both and then by the form.
        First = std::make_shared<TRecordingInteractor>("first", Log);
        Second = std::make_shared<TRecordingInteractor>("second", Log);
        Panel->Interaction()->AddInteractor(First, -1);
        Panel->Interaction()->AddInteractor(Second, -1);
        Panel->OnMouseDown = [this](QObject*, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
            Log.push_back({"form", ikMouseDown, B, S, X, Y});
        };
        Panel->OnMouseUp = [this](QObject*, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
            Log.push_back({"form", ikMouseUp, B, S, X, Y});
        };
        // The form's move event has no button argument, so mbLeft is a filler here; an
        // interactor's entry holds the button of the last press.
        Panel->OnMouseMove = [this](QObject*, TShiftState S, int32_t X, int32_t Y) {
            Log.push_back({"form", ikMouseMove, mbLeft, S, X, Y});
        };
        Panel->OnDblClick = [this](QObject*) {
            Log.push_back({"form", ikDblClick, mbLeft, 0, -1, -1});
        };
        Panel->OnMouseLeave = [this](QObject*) {
            Log.push_back({"form", ikMouseLeave, mbLeft, 0, -1, -1});
        };
        Show();
        MoveTo(-10, -5); // park the pointer outside the panel
    }
    // Moves the pointer to (X, Y) of the panel and forgets what that caused.
    void MoveTo(int X, int Y)
    {
        QTest::mouseMove(Window(), At(Panel, X, Y));
        Log.clear();
    }
    // The position is converted from panel to window coordinates, so it may lie outside the panel,
    // as (150, -8) does in a drag.
    void Press(int X, int Y, Qt::MouseButton B = Qt::LeftButton)
    {
        QTest::mousePress(Window(), B, Qt::NoModifier, At(Panel, X, Y));
    }
    void Release(int X, int Y, Qt::MouseButton B = Qt::LeftButton)
    {
        QTest::mouseRelease(Window(), B, Qt::NoModifier, At(Panel, X, Y));
    }

    TEventLog Log;
    TPanel* Panel = nullptr;
    // Kept beside the chain's own references so that a test can change HandledKinds or read
    // LastSender later.
    std::shared_ptr<TRecordingInteractor> First, Second;
};

TEST_F(PaintPanelInput, InteractorsSeeEveryEventBeforeTheForm)
{
    MoveTo(30, 40);
    Press(30, 40);
    QTest::mouseMove(Window(), At(Panel, 31, 42));
    Release(31, 42);
    const TShiftState l = ssLeft;
    const TEventLog expected = {
        {"first", ikMouseDown, mbLeft, l, 30, 40},  {"second", ikMouseDown, mbLeft, l, 30, 40},
        {"form", ikMouseDown, mbLeft, l, 30, 40},   {"first", ikMouseMove, mbLeft, l, 31, 42},
        {"second", ikMouseMove, mbLeft, l, 31, 42}, {"form", ikMouseMove, mbLeft, l, 31, 42},
        {"first", ikMouseUp, mbLeft, 0, 31, 42},    {"second", ikMouseUp, mbLeft, 0, 31, 42},
        {"form", ikMouseUp, mbLeft, 0, 31, 42},
    };
    EXPECT_EQ(Log, expected);
    EXPECT_EQ(First->LastSender, Panel);
}

TEST_F(PaintPanelInput, AHandledEventGoesNoFurtherDownTheChain)
{
    First->HandledKinds = TRecordingInteractor::Takes(ikMouseDown);
    Second->HandledKinds = TRecordingInteractor::Takes(ikMouseMove);
    MoveTo(5, 5);
    Press(5, 5, Qt::RightButton);
    QTest::mouseMove(Window(), At(Panel, 6, 6));
    Release(6, 6, Qt::RightButton);
    QTest::mouseMove(Window(), At(Panel, 7, 7)); // after the release: still the right button

    std::vector<std::string> who;
    for (const TSeenEvent& e : Log)
        who.push_back(e.Who + " " + std::to_string(e.Kind));
    // The numbers are the kinds: 0 press, 1 release, 2 move. First takes the press, so second
    // misses it; second takes the moves, but only after first has seen them.
    EXPECT_EQ(who, std::vector<std::string>({"first 0", "form 0", "first 2", "second 2", "form 2",
                                             "first 1", "second 1", "form 1", "first 2", "second 2",
                                             "form 2"}));
    // Entries 0 to 1 are the press, 2 to 4 the move and 5 to 7 the release, so 8 is first's entry
    // for the last move: no button is down, yet the right one is still reported.
    EXPECT_EQ(Log[8].Button, mbRight);
    EXPECT_EQ(Log[8].Shift, 0);
}

TEST_F(PaintPanelInput, ThePanelKeepsTheMouseFromPressToRelease)
{
    MoveTo(50, 50);
    Press(50, 50);
    QTest::mouseMove(Window(), At(Panel, 150, -8)); // beyond the right and top edges
    Release(150, -8);
    // Second and the form log the same drag, so only the entries of first are compared.
    const TEventLog firsts = [&] {
        TEventLog f;
        for (const TSeenEvent& e : Log)
            if (e.Who == "first")
                f.push_back(e);
        return f;
    }();
    const TEventLog expected = {
        {"first", ikMouseDown, mbLeft, ssLeft, 50, 50},
        {"first", ikMouseMove, mbLeft, ssLeft, 150, -8},
        {"first", ikMouseUp, mbLeft, 0, 150, -8},
        {"first", ikMouseLeave, mbLeft, 0, -1, -1}, // once the button is let go
    };
    EXPECT_EQ(firsts, expected);
}

TEST_F(PaintPanelInput, DoubleClickAndLeaving)
{
    MoveTo(10, 20);
    // One call gives press, release, double click, a second press marked ssDouble, and release.
    // The double click is reported before that second press.
    QTest::mouseDClick(Window(), Qt::LeftButton, Qt::NoModifier, At(Panel, 10, 20));
    QTest::mouseMove(Window(), QPoint(300, 250));
    std::vector<std::string> seen;
    for (const TSeenEvent& e : Log)
        if (e.Who != "second")
            seen.push_back(e.Who + " " + std::to_string(e.Kind) + " " + std::to_string(e.Shift) +
                           " " + std::to_string(e.X));
    // Each string is the name, the kind, the shift state and X; a double click and a leave have no
    // position and show -1.
    const std::string l = std::to_string(ssLeft), ld = std::to_string(ssLeft | ssDouble);
    EXPECT_EQ(seen, std::vector<std::string>({"first 0 " + l + " 10", "form 0 " + l + " 10",
                                              "first 1 0 10", "form 1 0 10", "first 3 0 -1",
                                              "form 3 0 -1", "first 0 " + ld + " 10",
                                              "form 0 " + ld + " 10", "first 1 0 10", "form 1 0 10",
                                              // the form hears of leaving before the interactors
                                              "form 4 0 -1", "first 4 0 -1"}));
}

TEST_F(PaintPanelInput, ADisabledChainLeavesOnlyTheFormsEvents)
{
    Panel->Interaction()->SetEnabled(false);
    MoveTo(10, 10);
    Press(10, 10);
    Release(10, 10);
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[0].Who, "form");
    EXPECT_EQ(Log[1].Who, "form");
}

TEST_F(PaintPanelInput, APressHidesTheHintWindow)
{
    THintWindow* hint = Panel->GetHintWindow();
    ASSERT_NE(hint, nullptr);
    // Asked again, the panel gives the same window, so the one shown below is the one the press
    // has to hide.
    EXPECT_EQ(Panel->GetHintWindow(), hint);
    hint->ActivateHint(Bounds(100, 100, 60, 20), "Waypoint 12");
    ASSERT_TRUE(hint->isVisible());
    MoveTo(10, 10);
    Press(10, 10);
    EXPECT_FALSE(hint->isVisible());
    Release(10, 10);
}

// Draws a rubber band from the press to the pointer, as the zoom interactor does.
class TRubberBand : public IKCMouseInteractor {
public:
    explicit TRubberBand(TPaintPanel& APanel) : Panel(APanel) {}
    void MouseEvent(QObject*, TKInteractionKind Kind, TMouseButton, TShiftState, int32_t X,
                    int32_t Y, bool& Handled) override
    {
        if (Kind == ikMouseDown) {
            Anchor = Corner = Point(X, Y);
            Active = true;
        } else if (Kind == ikMouseMove && Active) {
            // Drawing the same band twice restores the pixels, so this must run while Corner still
            // holds the old point; otherwise the old band would stay on the screen.
            Erase();
            Corner = Point(X, Y);
            DrawXorDottedRect(Panel.Canvas(), clWhite, Band());
        } else if (Kind == ikMouseUp && Active) {
            Erase();
            Active = false;
        }
        Handled = true;
    }
    // Drawn again, unless it is still the single point of the press, which was never drawn.
    void Erase()
    {
        if (!(Anchor == Corner))
            DrawXorDottedRect(Panel.Canvas(), clWhite, Band());
    }
    TRect Band() const
    {
        // Ordering the corners lets the drag go in any direction. The right and bottom edges are
        // exclusive, hence the + 1: from (10, 10) to (60, 50) the result is (10, 10, 61, 51), with
        // its lowest line on row 50.
        return Rect(std::min(Anchor.X, Corner.X), std::min(Anchor.Y, Corner.Y),
                    std::max(Anchor.X, Corner.X) + 1, std::max(Anchor.Y, Corner.Y) + 1);
    }
    TPaintPanel& Panel;
    TPoint Anchor, Corner;
    bool Active = false;
};

TEST_F(PaintPanelInput, DrawingDuringMouseHandlingReachesTheScreenAtOnce)
{
    Panel->Interaction()->Clear();
    Panel->Interaction()->AddInteractor(std::make_shared<TRubberBand>(*Panel), -1);
    // Compared at the end: the band has to appear and vanish without the content being drawn
    // again.
    const int paints = Panel->Paints;
    MoveTo(10, 10);
    Press(10, 10);
    QTest::mouseMove(Window(), At(Panel, 60, 50));
    // Counts the pixels of row Y that differ from the panel's fill. The line is dotted, so the
    // checks ask for more than 10 of the 50, not for all.
    auto inverted = [&](const QImage& S, int Y) {
        int n = 0;
        for (int x = 10; x < 60; ++x)
            n += S.pixelColor(x, Y) != ToQ(clTeal);
        return n;
    };
    EXPECT_GT(inverted(Screen(Panel), 10), 10);
    QTest::mouseMove(Window(), At(Panel, 60, 30)); // the old band goes, the new one shows
    EXPECT_EQ(inverted(Screen(Panel), 50), 0);
    EXPECT_GT(inverted(Screen(Panel), 30), 10);
    // The release erases the band, so both its top row 10 and its last bottom row 30 must be plain
    // fill again.
    Release(60, 30);
    EXPECT_EQ(inverted(Screen(Panel), 10), 0);
    EXPECT_EQ(inverted(Screen(Panel), 30), 0);
    EXPECT_EQ(Panel->Paints, paints);
}

} // namespace
