/*
 * Tests a colour gradient kept as a list of stops, and the bar on which a user edits it with the
 * mouse. The list tests need no window and cover the text form, the blending and the rules for
 * adding, deleting and changing stops. The editor tests send mouse events to a bar 200 pixels wide
 * with stops at both ends and in the middle. An answer for the colour dialog has to be set up
 * before the press or release that opens it.
 */
#include "mapengine/legend/KMultiGradient.h"

#include "appframework/paint/ColorMath.h"
#include "platform/graphics/Canvas.h"
#include "platform/widgets/ColorDialog.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"

#include <QColorDialog>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Red sits in the low byte, green in the next (255 * 256 = 65280) and blue in the third (255 *
// 65536 = 16711680).
constexpr TColor Red = 255, Green = 65280, Blue = 16711680;

TEST(ColorPosList, TextRoundTrips)
{
    struct Case {
        const char* Name;
        const char* Text; // nullptr: a new list
        const char* Expected;
    };
    // The text holds pairs of position and colour, with positions in ten-thousandths: 5000 means
    // 0.5. The two end stops exist whatever the text says; a pair at 0 or 10000 only recolours
    // them. In "bad item stops the read" the pair 10000,0 is never reached, so the last stop keeps
    // 16777215.
    const Case cases[] = {
        {"new list", nullptr, "0,32768,10000,16777215"},
        {"three stops", "0,255,5000,65280,10000,16711680", "0,255,5000,65280,10000,16711680"},
        {"system colour", "0,-2147483643,10000,0", "0,-2147483643,10000,0"},
        {"bad item stops the read", "0,255,abc,1,10000,0", "0,255,10000,16777215"},
        {"one pair between the ends", "2500,255", "0,32768,2500,255,10000,16777215"},
        {"odd last item dropped", "0,1,5000", "0,1,10000,16777215"},
        {"blanks and quotes split", "0 1 \"5000\" 2", "0,1,5000,2,10000,16777215"},
        {"positions outside 0..1 clamp to the ends", "-50,7,20000,9", "0,7,10000,9"},
        {"empty text keeps the ends", "", "0,32768,10000,16777215"},
    };
    for (const Case& c : cases) {
        TKColorPosList L;
        // A null text skips the call altogether, while the empty text in the last case does go
        // through SetText.
        if (c.Text)
            L.SetText(c.Text);
        EXPECT_EQ(L.GetText(), c.Expected) << c.Name;
    }
    // A second text starts from the old end stops, not from a new list.
    TKColorPosList L;
    L.SetText("0,1,3000,2,10000,3");
    // The inner stop at 3000 is dropped, but the ends keep the colours 1 and 3, as this text does
    // not name them.
    L.SetText("6000,4");
    EXPECT_EQ(L.GetText(), "0,1,6000,4,10000,3");
    // An index past the last stop answers the window colour instead of failing.
    EXPECT_EQ(TColor(L.GetColor(7)), clWindow);
    EXPECT_EQ(int32_t(clWindow), -2147483643);
}

TEST(ColorPosList, ColorAtBlendsBetweenNeighbours)
{
    TKColorPosList L;
    L.SetText("0,255,5000,65280,10000,16711680");
    struct Case {
        double Fraction;
        TColor Expected;
    };
    // The share is measured between the two neighbouring stops, not over the whole list: 0.25 lies
    // half way from 0 to 0.5, so Red and Green mix at 0.5. Fractions outside 0 to 1 take the
    // nearer end's colour.
    const Case cases[] = {
        {0.0, Red},
        {-1.0, Red},
        {0.25, BlendColors(Red, Green, 0.5)},
        {0.5, Green},
        {0.75, BlendColors(Green, Blue, 0.5)},
        {1.0, Blue},
        {3.0, Blue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(L.ColorAt(c.Fraction), c.Expected) << c.Fraction;
    // Half way really is half way in every channel.
    const TColor half = L.ColorAt(0.25);
    // Accepts 127 as well as 128, whichever way the half is rounded.
    EXPECT_NEAR(GetRValue(half), 127.5, 0.5);
    EXPECT_NEAR(GetGValue(half), 127.5, 0.5);
    EXPECT_EQ(GetBValue(half), 0);
    // Two stops on one position answer the later one's colour.
    L.SetPosition(1, 1.0);
    EXPECT_EQ(L.ColorAt(1.0), Green);
}

TEST(ColorPosList, AddDeleteAndSetters)
{
    TKColorPosList L;
    L.AddColor(Red, 0.5);
    L.AddColor(Blue, 0.5); // a used position: its colour is replaced
    EXPECT_EQ(L.GetText(), "0,32768,5000,16711680,10000,16777215");
    // The first and last stops cannot be deleted, and an index outside the list is refused the
    // same way.
    EXPECT_FALSE(L.Delete(0));
    EXPECT_FALSE(L.Delete(2));
    EXPECT_FALSE(L.Delete(-1));
    EXPECT_EQ(L.GetCount(), 3);
    EXPECT_TRUE(L.Delete(1));
    EXPECT_EQ(L.GetText(), "0,32768,10000,16777215");

    // The setters return whether something changed, so an equal value or a bad index gives false.
    EXPECT_FALSE(L.SetColor(0, 32768)); // unchanged
    EXPECT_TRUE(L.SetColor(0, Red));
    EXPECT_FALSE(L.SetColor(5, Red));
    EXPECT_FALSE(L.SetPosition(1, 1.0));
    // With two stops left, index 1 is the last one. Unlike Delete, this setter does not protect
    // the end stops.
    EXPECT_TRUE(L.SetPosition(1, 0.42));
    EXPECT_DOUBLE_EQ(L.GetPosition(1), 0.42);
    // 7.0 is limited to 1.0, which still counts as a change from 0.42.
    EXPECT_TRUE(L.SetPosition(1, 7.0));
    EXPECT_DOUBLE_EQ(L.GetPosition(1), 1.0);
    // Left edge plus position times width: 10 + 1.0 * 100 = 110.
    EXPECT_EQ(L.PositionToX(TRect{10, 0, 110, 20}, 1), 110);
}

// The editor on a window, driven by real mouse events.
class GradientEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        Top.resize(220, 60);
        // The window is the parent and deletes the bar, so the test does not.
        Bar = new TKMultiGradient(&Top);
        // With a width of 200, a position times 200 is its X: the middle stop stands at 100.
        Bar->setGeometry(10, 10, 200, 30);
        Bar->OnChange = [this](QObject*) { ++Changes; };
        Bar->SetColorDialog(&Dialog);
        Top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Top));
        Bar->SetColorsText("0,255,5000,65280,10000,16711680");
        // Setting the text may count as a change, so the counter starts again after it.
        Changes = 0;
    }
    // The default Y of 10 hits the band of the markers; a test that wants to miss them passes 25.
    void Press(int X, int Y = 10, Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        QTest::mousePress(Bar, Qt::LeftButton, M, QPoint(X, Y));
    }
    void Move(int X, int Y = 10)
    {
        // Built by hand so that the left button counts as held during the move, which makes it a
        // drag.
        QMouseEvent e(QEvent::MouseMove, QPointF(X, Y), Bar->mapToGlobal(QPointF(X, Y)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Bar, &e);
    }
    void Release(int X, int Y = 10) { QTest::mouseRelease(Bar, Qt::LeftButton, {}, QPoint(X, Y)); }
    // The colour dialog, once it opens, confirms Color (or is cancelled).
    void AnswerDialog(TColor Color, bool Accept = true)
    {
        // Only registers the answer. The dialog runs inside the mouse call that opens it, so this
        // must come before that call.
        WhenShown<QColorDialog>([this, Color, Accept](QColorDialog* D) {
            ++Dialogs;
            // Read before the colour is replaced, to show which colour the editor offered.
            DialogStart = D->currentColor();
            D->setCurrentColor(QColor(GetRValue(Color), GetGValue(Color), GetBValue(Color)));
            Accept ? D->accept() : D->reject();
        });
    }

    QWidget Top;
    TKMultiGradient* Bar = nullptr;
    TColorDialog Dialog;
    int Changes = 0;
    int Dialogs = 0;
    QColor DialogStart;
};

TEST_F(GradientEditor, DragStopsAtTheNeighbour)
{
    Press(100); // the middle stop's marker
    EXPECT_EQ(Bar->GetDragIndex(), 1);
    // 150 / 200 = 0.75. The later moves leave the bar on either side and stop at the neighbours'
    // positions, 1.0 and 0.0.
    Move(150);
    EXPECT_DOUBLE_EQ(Bar->Stops().GetPosition(1), 0.75);
    Move(260); // past the last stop
    EXPECT_DOUBLE_EQ(Bar->Stops().GetPosition(1), 1.0);
    Move(-40);
    EXPECT_DOUBLE_EQ(Bar->Stops().GetPosition(1), 0.0);
    Release(-40);
    EXPECT_EQ(Dialogs, 0); // it moved: no colour dialog
    EXPECT_EQ(Bar->GetDragIndex(), -1);
    // One notice for each of the three moves at least; more are allowed.
    EXPECT_GE(Changes, 3);
}

TEST_F(GradientEditor, ClicksOpenTheColourDialog)
{
    // A click without movement on an inner stop recolours it.
    AnswerDialog(Blue);
    // One pixel beside the stop's centre. Without a move the position must stay 0.5 and not jump
    // to 0.505.
    Press(101);
    Release(101);
    EXPECT_EQ(Dialogs, 1);
    EXPECT_EQ(DialogStart, QColor(0, 255, 0));
    EXPECT_EQ(Bar->GetColor(1), Blue);
    EXPECT_DOUBLE_EQ(Bar->Stops().GetPosition(1), 0.5);

    // Beside the markers a new stop is added at the pointer, starting from the colour there.
    AnswerDialog(Red);
    // Y 25 lies below the markers, so this adds a stop at 50 / 200 = 0.25. The dialog has already
    // been answered when the press returns.
    Press(50, 25);
    EXPECT_EQ(Dialogs, 2);
    EXPECT_EQ(Bar->GetCount(), 4);
    EXPECT_DOUBLE_EQ(Bar->Stops().GetPosition(1), 0.25);
    EXPECT_EQ(Bar->GetColor(1), Red);
    Release(50, 25);

    // An end stop is recoloured on the press; cancelling changes nothing.
    AnswerDialog(Green, false);
    // Two pixels from the end and thus on the last marker, which has index 3 since a stop was
    // added.
    Press(198);
    EXPECT_EQ(Dialogs, 3);
    EXPECT_EQ(Bar->GetColor(3), Blue);
    Release(198);
    EXPECT_EQ(Dialogs, 3);
}

TEST_F(GradientEditor, ShiftOrCtrlDeletesInnerStopsOnly)
{
    Press(100, 10, Qt::ShiftModifier);
    EXPECT_EQ(Bar->GetCount(), 2);
    EXPECT_EQ(Changes, 1);
    // Both presses hit end markers; with the key held they neither delete nor open the dialog.
    Press(2, 10, Qt::ControlModifier);
    Press(198, 10, Qt::ControlModifier);
    EXPECT_EQ(Bar->GetCount(), 2);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Dialogs, 0);
}

TEST_F(GradientEditor, WithoutADialogTheUserIsTold)
{
    Bar->SetColorDialog(nullptr);
    MessageCatcher Messages;
    // This press would add a stop and the one at 100 would recolour one. Each gives one message,
    // and the list stays as it was.
    Press(60, 25);
    Release(60, 25);
    Press(100);
    Release(100);
    ASSERT_EQ(Messages.Texts().size(), 2u);
    EXPECT_EQ(Messages.Texts()[0], "Color dialog not defined");
    EXPECT_EQ(Bar->GetCount(), 3);
}

TEST_F(GradientEditor, MarkersAndBands)
{
    const TRect r = Bar->GetClientRect();
    struct Case {
        int X, Y, Expected;
    };
    // A marker reaches 6 pixels to each side of its stop: 94 and 106 hit the one at 100, 107
    // misses. Y 19 still hits and Y 20 does not; -1 means no marker.
    const Case cases[] = {
        {94, 1, 1}, {106, 19, 1}, {107, 10, -1}, {100, 20, -1},
        {0, 10, 0}, {6, 10, 0},   {200, 10, 2},  {194, 10, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bar->MarkerAt(r, c.X, c.Y), c.Expected) << c.X << "," << c.Y;

    QImage Image(200, 30, QImage::Format_RGB32);
    TCanvas Canvas(&Image);
    Bar->DrawGradient(Canvas, TRect{0, 0, 200, 30});
    // The canvas has to let go of the image before its pixels are read.
    Canvas.Release();
    EXPECT_EQ(Image.pixelColor(0, 25), QColor(255, 0, 0));
    EXPECT_EQ(Image.pixelColor(100, 25), QColor(0, 255, 0));
    const QColor mid = Image.pixelColor(50, 25);
    // Half way between two stops; the wide tolerance leaves room for painting in steps.
    EXPECT_NEAR(mid.red(), 128, 8);
    EXPECT_NEAR(mid.green(), 128, 8);
}

} // namespace
