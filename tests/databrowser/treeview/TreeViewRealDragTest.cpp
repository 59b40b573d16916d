// Dragging tree rows with the real pointer: XTest presses, moves and releases it on an X
// server, so Qt runs its own drag loop and delivers the release after the drop, at the drop
// point, as it does for a user. Skipped where there is no X server (tests/CMakeLists.txt runs
// these under openbox on Xvfb).

#include "TreeViewTestItems.h"

#include "itemframework/items/KC.h"
#include "tests/support/SettledFrame.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Names = std::vector<std::string>;

class TreeViewRealDrag : public TreeViewTest {
protected:
    void SetUp() override
    {
        TreeViewTest::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run under tests/support/UnderOpenbox.sh)";
        Dpy = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!Dpy || !XTestQueryExtension(Dpy, &event, &error, &major, &minor))
            GTEST_SKIP() << "the X server has no XTEST extension";
        View->RegisterRoot(Root.get(), true, false, false);
        for (TKC* K : {static_cast<TKC*>(Root.get()), static_cast<TKC*>(A), static_cast<TKC*>(B),
                       static_cast<TKC*>(B1)})
            K->SetExpanded(true, false, false);
        View->InvalidateRows(); // Root, A, a1, a2, a3, B, b1, B1, b11, c
        View->AllowDragAndDrop = true;
        Top->move(200, 150);
        Show();
        Top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Top.get()));
        ASSERT_TRUE(WaitForSettledFrame(Top.get())) << FrameText(Top.get());
    }
    void TearDown() override
    {
        if (Dpy) {
            // Never leave a button or Ctrl held for the next test.
            XTestFakeButtonEvent(Dpy, 1, False, CurrentTime);
            XTestFakeKeyEvent(Dpy, XKeysymToKeycode(Dpy, XK_Control_L), False, CurrentTime);
            XCloseDisplay(Dpy);
        }
        TreeViewTest::TearDown();
    }

    // The pointer over (X, Y) of the view.
    void MoveTo(int X, int Y)
    {
        const QPoint p = View->mapToGlobal(QPoint(X, Y));
        XTestFakeMotionEvent(Dpy, -1, p.x(), p.y(), CurrentTime);
        XFlush(Dpy);
    }
    void Button(bool Down, unsigned Which = 1)
    {
        XTestFakeButtonEvent(Dpy, Which, Down ? True : False, CurrentTime);
        XFlush(Dpy);
    }
    void Ctrl(bool Down)
    {
        XTestFakeKeyEvent(Dpy, XKeysymToKeycode(Dpy, XK_Control_L), Down ? True : False,
                          CurrentTime);
        XFlush(Dpy);
    }
    // Runs the steps one by one from the event loop, 25 ms apart (a drag's own loop runs them
    // as well), then lets the program handle what they caused.
    void Perform(std::vector<std::function<void()>> Steps)
    {
        size_t next = 0;
        QTimer timer;
        timer.setInterval(25);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (next < Steps.size())
                Steps[next++]();
        });
        timer.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return next == Steps.size(); }, 10000));
        timer.stop();
        QTest::qWait(300);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !View->IsDragging(); }, 5000));
        QTest::qWait(100);
    }
    // A click of button Which (1 left, 3 right), with Ctrl held when asked.
    void Click(int X, int Y, unsigned Which = 1, bool WithCtrl = false)
    {
        Perform({[=, this] { MoveTo(X, Y); },
                 [=, this] {
                     if (WithCtrl)
                         Ctrl(true);
                 },
                 [=, this] { Button(true, Which); }, [=, this] { Button(false, Which); },
                 [=, this] {
                     if (WithCtrl)
                         Ctrl(false);
                 }});
    }
    void Drag(QPoint From, QPoint To)
    {
        std::vector<std::function<void()>> steps = {[=, this] { MoveTo(From.x(), From.y()); },
                                                    [this] { Button(true); }};
        // In steps, so the view sees the pointer travel and not jump.
        for (int i = 1; i <= 10; ++i) {
            const QPoint p = From + (To - From) * i / 10;
            steps.push_back([=, this] { MoveTo(p.x(), p.y()); });
        }
        steps.push_back([this] { Button(false); });
        Perform(steps);
    }

    Display* Dpy = nullptr;
};

// A press on a selected row keeps the selection so that it can be dragged; once the press has
// become a drag it is no click any more. Neither the release of the drag nor the release of
// the next click elsewhere may replay it: the dropped rows stay the selection, a right click
// leaves it as it is, and a Ctrl-click adds its row.
TEST_F(TreeViewRealDrag, TheDraggedRowsStaySelectedAfterTheDrop)
{
    Click(60, RowY(9));
    ASSERT_EQ(SelectedNames(), Names({"c"}));
    // Onto folder A: c moves into it; A's row is still under the pointer.
    Drag(QPoint(60, RowY(9)), QPoint(60, RowY(1)));
    ASSERT_EQ(c->GetOwner(), A) << "the drop did not happen";
    EXPECT_EQ(RowNames(), Names({"Root", "A", "a1", "a2", "a3", "c", "B", "b1", "B1", "b11"}));
    EXPECT_EQ(SelectedNames(), Names({"c"}));
    Click(60, RowY(7), 3); // b1, with the right button
    EXPECT_EQ(SelectedNames(), Names({"c"}));

    // Two selected rows dragged together stay selected together.
    View->ClickSelect(false, false, a1);
    View->ClickSelect(true, false, a2);
    // Onto folder B1 (row 8 now): both move into it.
    Drag(QPoint(60, RowY(3)), QPoint(60, RowY(8)));
    ASSERT_EQ(a1->GetOwner(), B1) << "the drop did not happen";
    EXPECT_EQ(a2->GetOwner(), B1);
    EXPECT_EQ(RowNames(), Names({"Root", "A", "a3", "c", "B", "b1", "B1", "b11", "a1", "a2"}));
    EXPECT_EQ(SelectedNames(), Names({"a1", "a2"}));
    Click(60, RowY(5), 1, true); // Ctrl on b1, a leaf as they are
    EXPECT_EQ(SelectedNames(), Names({"b1", "a1", "a2"}));

    // A press on a selected row released where it was pressed is still a click: a2 alone.
    Click(60, RowY(9));
    EXPECT_EQ(SelectedNames(), Names({"a2"}));
}

} // namespace
