/*
 * Checks how Qt's mouse, wheel and key events reach the panel's handlers, and in which order. A
 * logging subclass turns each mouse and wheel call into a line of text, and the tests compare the
 * whole log. Most mouse input goes through a real top-level window, so that capture and leaving
 * behave as in the program. Wheel and key events are sent straight to the panel, where the
 * accepted flag shows whether a handler took them.
 */
#include "platform/widgets/CustomPanel.h"

#include "platform/core/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes every handler call as a line of text.
class TLoggingPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
    std::vector<std::string> Log;

protected:
    static std::string Button(TMouseButton b)
    {
        return b == mbLeft ? "L" : b == mbRight ? "R" : "M";
    }
    // The press and the wheel-down handlers pass on to the base class; the other overrides end at
    // the log, so nothing but their own line comes of them.
    void MouseDown(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override
    {
        Log.push_back("down " + Button(B) + " " + std::to_string(S) + " " + std::to_string(X) +
                      "," + std::to_string(Y));
        TCustomPanel::MouseDown(B, S, X, Y);
    }
    void MouseMove(TShiftState S, int32_t X, int32_t Y) override
    {
        Log.push_back("move " + std::to_string(S) + " " + std::to_string(X) + "," +
                      std::to_string(Y));
    }
    void MouseUp(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override
    {
        Log.push_back("up " + Button(B) + " " + std::to_string(S) + " " + std::to_string(X) + "," +
                      std::to_string(Y));
    }
    void Click() override { Log.push_back("click"); }
    void DblClick() override { Log.push_back("dblclick"); }
    void MouseLeave() override { Log.push_back("leave"); }
    bool DoMouseWheelDown(TShiftState S, TPoint) override
    {
        Log.push_back("wheel down " + std::to_string(S));
        // The answer is the base class's own, which the wheel test expects to be false, while a
        // turn up is always taken.
        return TCustomPanel::DoMouseWheelDown(S, {});
    }
    bool DoMouseWheelUp(TShiftState S, TPoint) override
    {
        Log.push_back("wheel up " + std::to_string(S));
        return true;
    }
};

using Lines = std::vector<std::string>;

// A top-level window with the panel at (20, 10), so that events travel the way the window
// system sends them: through the window, with the implicit grab of a pressed button.
class CustomPanelInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        Top.resize(300, 200);
        Panel = new TLoggingPanel(&Top);
        Panel->SetBounds(20, 10, 100, 80);
        Top.show();
        // Input goes through the native window, which exists only once the widget is shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Top));
        // Park the pointer over the window, away from the panel.
        QTest::mouseMove(Window(), QPoint(250, 150));
        // Parking the pointer may itself cause calls, so each test starts with an empty log.
        Panel->Log.clear();
    }
    QWindow* Window() { return Top.windowHandle(); }
    // For example, (5, 6) on the panel is (25, 16) in the window.
    QPoint At(int X, int Y) { return QPoint(20 + X, 10 + Y); } // panel to window coordinates
    // Moves the pointer to (X, Y) of the panel and forgets that move: the window system reports
    // a move to where a press happens before the press itself.
    void MoveTo(int X, int Y)
    {
        QTest::mouseMove(Window(), At(X, Y));
        Panel->Log.clear();
    }

    QWidget Top;
    // Owned by Top, its parent, which deletes it.
    TLoggingPanel* Panel = nullptr;
};

// The click comes before the release that causes it, and the double click before the second press,
// which then carries ssDouble. The second release brings no further click. The state of a release
// no longer holds the button let go, hence the 0.
TEST_F(CustomPanelInput, DoubleClickArrivesInTheOrderOfTheProgram)
{
    MoveTo(5, 6);
    QTest::mouseDClick(Window(), Qt::LeftButton, Qt::NoModifier, At(5, 6));
    const std::string l = std::to_string(ssLeft), ld = std::to_string(ssLeft | ssDouble);
    EXPECT_EQ(Panel->Log, Lines({"down L " + l + " 5,6", "click", "up L 0 5,6", "dblclick",
                                 "down L " + ld + " 5,6", "up L 0 5,6"}));
}

// Neither click nor double click is reported for the right button; only ssDouble marks the second
// press. Shift stays in the state of the releases because the key is still held.
TEST_F(CustomPanelInput, RightDoubleClickIsASecondPressOnly)
{
    MoveTo(1, 2);
    QTest::mouseDClick(Window(), Qt::RightButton, Qt::ShiftModifier, At(1, 2));
    const std::string s = std::to_string(ssShift);
    const std::string r = std::to_string(ssShift | ssRight);
    const std::string rd = std::to_string(ssShift | ssRight | ssDouble);
    EXPECT_EQ(Panel->Log, Lines({"down R " + r + " 1,2", "up R " + s + " 1,2",
                                 "down R " + rd + " 1,2", "up R " + s + " 1,2"}));
}

TEST_F(CustomPanelInput, APressCapturesTheMouseUntilTheRelease)
{
    MoveTo(50, 40);
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, At(50, 40));
    // The point is (5, 110) in the window. Its negative panel coordinate must arrive as it is,
    // neither clipped nor wrapped.
    QTest::mouseMove(Window(), At(-15, 100)); // outside the panel, still over the window
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, At(-15, 100));
    const std::string l = std::to_string(ssLeft);
    // The checks below index three lines and start a range after them, so a shorter log has to end
    // the test here.
    ASSERT_GE(Panel->Log.size(), 3u);
    EXPECT_EQ(Panel->Log[0], "down L " + l + " 50,40");
    EXPECT_EQ(Panel->Log[1], "move " + l + " -15,100");
    EXPECT_EQ(Panel->Log[2], "up L 0 -15,100"); // released outside: no click
    // Leaving is reported once the button is let go.
    EXPECT_EQ(Lines(Panel->Log.begin() + 3, Panel->Log.end()), Lines({"leave"}));
}

TEST_F(CustomPanelInput, MovesWithoutAButtonAndLeaving)
{
    // The pointer was parked outside by SetUp, so this first move is also the one that enters the
    // panel.
    QTest::mouseMove(Window(), At(10, 10));
    QTest::mouseMove(Window(), At(11, 12));
    QTest::mouseMove(Window(), QPoint(250, 150));
    EXPECT_EQ(Panel->Log, Lines({"move 0 10,10", "move 0 11,12", "leave"}));
}

// A notch is 120 units. The two turns of 60 make one call upwards, and -240 makes two calls
// downwards. A turn counts as accepted only when a handler took it, so half a notch is left
// unaccepted.
TEST_F(CustomPanelInput, WheelNotchesAddUp)
{
    auto turn = [&](int Delta, Qt::KeyboardModifiers Mods) {
        const QPointF at(30, 30);
        QWheelEvent e(at, Panel->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton, Mods,
                      Qt::NoScrollPhase, false);
        // Delivery is immediate, so the accepted flag can be read from the local event right
        // after.
        QApplication::sendEvent(Panel, &e);
        return e.isAccepted();
    };
    EXPECT_FALSE(turn(-120, Qt::ControlModifier));
    EXPECT_FALSE(turn(60, Qt::NoModifier)); // half a notch does nothing yet
    EXPECT_TRUE(turn(60, Qt::NoModifier));
    EXPECT_FALSE(turn(-240, Qt::NoModifier));
    const std::string c = std::to_string(ssCtrl);
    EXPECT_EQ(Panel->Log, Lines({"wheel down " + c, "wheel up 0", "wheel down 0", "wheel down 0"}));
}

TEST(CustomPanelKeys, KeysArriveAsVirtualKeysAndCharacters)
{
    TCustomPanel panel;
    std::vector<std::string> log;
    // The key comes by reference, and setting it to 0 marks it as taken. The log line is written
    // first, so it still shows 40 for the down arrow.
    panel.OnKeyDown = [&](QObject* Sender, uint16_t& Key, TShiftState Shift) {
        EXPECT_EQ(Sender, &panel);
        log.push_back("down " + std::to_string(Key) + " " + std::to_string(Shift));
        if (Key == VK_DOWN)
            Key = 0;
    };
    panel.OnKeyUp = [&](QObject*, uint16_t& Key, TShiftState Shift) {
        log.push_back("up " + std::to_string(Key) + " " + std::to_string(Shift));
    };
    panel.OnKeyPress = [&](QObject*, char& Key) { log.push_back(std::string("char ") + Key); };

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QApplication::sendEvent(&panel, &down);
    EXPECT_TRUE(down.isAccepted()); // Key set to 0: taken
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&panel, &left);
    EXPECT_FALSE(left.isAccepted()); // left alone: goes on to the parent
    // One keystroke gives three calls: the key code 88, which is capital X, then the character as
    // typed, then the release.
    QTest::keyClick(&panel, 'x');
    // The last argument marks an automatic repeat; such a release is expected to leave no line.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&panel, &repeat);
    // The volume key reaches no handler, so the log ends with the release of x.
    QKeyEvent unknown(QEvent::KeyPress, Qt::Key_VolumeUp, Qt::NoModifier);
    QApplication::sendEvent(&panel, &unknown);

    const std::string s = std::to_string(ssShift);
    EXPECT_EQ(log, Lines({"down 40 " + s, "down 37 0", "down 88 0", "char x", "up 88 0"}));
}

// Only the first of the three tries counts: the second uses the right button, and the third lets
// go at x = 60, outside a panel 50 wide.
TEST(CustomPanelClick, OnlyAPressAndReleaseInsideClick)
{
    TCustomPanel panel;
    panel.resize(50, 50);
    int clicks = 0;
    panel.OnClick = [&](QObject*) { ++clicks; };
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseClick(&panel, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    EXPECT_EQ(clicks, 1);
}

} // namespace
