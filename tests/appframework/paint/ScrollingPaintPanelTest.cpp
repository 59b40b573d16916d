/*
 * Tests how a scrolling panel lays out its bars, pages, drags, answers the wheel and passes keys
 * on. The fixture places 200 by 100 panels in the base fixture's window and sends most input to
 * that window, not to the panel, so pointer routing, capture and focus are exercised along with
 * the scrolling. A press passes the interactors and the base DoMouseDown, after which the
 * list-like panel counts it only if no bar took it. The expected positions follow from Max,
 * PageSize, SmallChange and LargeChange.
 */
#include "PaintPanelFixture.h"
#include "RecordingInteractor.h"

#include "appframework/paint/KScrollbar.h"
#include "platform/core/KeyCodes.h"

#include <QApplication>
#include <QWheelEvent>

namespace {

// A list-like descendant: it ignores presses that a bar took, as its content would.
class TListPanel : public TFilledPanel<TScrollingPaintPanel> {
public:
    using TFilledPanel::TFilledPanel;
    int ContentPresses = 0;
    void DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                     int32_t Y) override
    {
        // The base call comes first because it decides whether a bar takes this press;
        // GetBarCaptured read any earlier would still tell of the state before it.
        TScrollingPaintPanel::DoMouseDown(Sender, Button, Shift, X, Y);
        if (!GetBarCaptured())
            ++ContentPresses;
    }
};

// Scrolls the panel it is given by keys, as a keyboard interactor of the owner would.
class TScrollKeys : public IKCKeyboardInteractor {
public:
    explicit TScrollKeys(TScrollingPaintPanel& APanel) : Panel(APanel) {}
    // Turns a virtual key into a step: arrows move by SmallChange, page keys by PageSize, and Ctrl
    // doubles either. From 115 with SmallChange 15, Ctrl and VK_DOWN give 115 + 2 * 15 = 145.
    void KeyDown(QObject*, uint16_t& Key, TShiftState Shift) override
    {
        TKScrollbar& bar = Panel.GetVertScrollBar();
        const int32_t step = Key == VK_DOWN    ? Panel.SmallChange
                             : Key == VK_UP    ? -Panel.SmallChange
                             : Key == VK_NEXT  ? bar.PageSize
                             : Key == VK_PRIOR ? -bar.PageSize
                                               : 0;
        if (step != 0) {
            bar.SetPosition(bar.GetPosition() + ((Shift & ssCtrl) ? 2 * step : step));
            // Key is a reference, so zero tells the caller that the key is used up; a key with
            // step 0 keeps its value.
            Key = 0;
        }
    }
    void KeyUp(QObject*, uint16_t&, TShiftState) override {}
    void KeyPress(QObject*, char&) override {}
    TScrollingPaintPanel& Panel;
};

class ScrollingPaintPanel : public PaintPanelWindow {
protected:
    TListPanel* MakePanel(int Left, int Top, TScrollStyle Style)
    {
        // The this-> is needed: the int parameter Top hides the fixture's window of the same name.
        auto* panel = new TListPanel(&this->Top);
        panel->SetScrollStyle(Style);
        panel->SetBounds(Left, Top, 200, 100);
        panel->ConnectAppControl(Host);
        // Max is the whole extent, page included: with a page of 100 the last position is 1000 -
        // 100 = 900.
        panel->GetVertScrollBar().Max = 1000;
        panel->GetHorzScrollBar().Max = 800;
        return panel;
    }
    void Press(QWidget* Panel, int X, int Y, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QTest::mouseMove(Window(), At(Panel, X, Y));
        QTest::mousePress(Window(), Qt::LeftButton, Mods, At(Panel, X, Y));
    }
    void Release(QWidget* Panel, int X, int Y)
    {
        QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, At(Panel, X, Y));
    }
    // A wheel turn as the window system delivers it: to the window, at a point of Panel.
    void Wheel(QWidget* Panel, int Delta, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        const QPointF at(At(Panel, 50, 50));
        QWheelEvent e(at, Top.mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton, Mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(Window(), &e);
    }
};

TEST_F(ScrollingPaintPanel, BarsLieInsideTheEdgeAndShrinkTheClientArea)
{
    TListPanel* p = MakePanel(0, 0, ssBoth);
    EXPECT_EQ(p->GetIndentBorderStyle(), ibsSunken);
    EXPECT_EQ(p->SmallChange, 15);
    EXPECT_EQ(p->LargeChange, 75);
    EXPECT_FALSE(p->GetAllowFocus());
    // The bar is 8 wide and stays one pixel off the outer edge: 200 - 1 - 8 = 191.
    EXPECT_EQ(p->GetVertScrollBar().GetBounds(), Rect(191, 1, 199, 99));
    EXPECT_EQ(p->GetHorzScrollBar().GetBounds(), Rect(1, 91, 191, 99));
    EXPECT_TRUE(p->GetHorzScrollBar().GetHorizontal());
    // The page loses only the bar's 8 pixels (200 - 8 = 192), while the client area ends where the
    // bar begins, at 191.
    EXPECT_EQ(p->GetPageWidth(), 192);
    EXPECT_EQ(p->GetPageHeight(), 92);
    EXPECT_EQ(p->GetClientRect(), Rect(0, 0, 191, 91));

    p->SetScrollStyle(ssVertical);
    EXPECT_EQ(p->GetPageHeight(), 100);
    EXPECT_EQ(p->GetClientRect(), Rect(0, 0, 191, 100));
    // The indent lays the horizontal bar up to Width - 9 whatever shows; Resize corrects it.
    p->SetScrollStyle(ssHorizontal);
    p->SetLeftIndent(30);
    EXPECT_EQ(p->GetHorzScrollBar().GetBounds(), Rect(31, 91, 191, 99));
    EXPECT_EQ(p->GetHorzScrollBar().PageSize, 170);
    // One pixel more makes this a real change of size. With no vertical bar the horizontal one may
    // now reach 200 - 1 = 199, and its top moves to 101 - 9 = 92.
    p->SetBounds(0, 0, 200, 100 + 1);
    EXPECT_EQ(p->GetHorzScrollBar().GetBounds(), Rect(31, 92, 199, 100));
    EXPECT_EQ(p->GetClientRect(), Rect(0, 0, 200, 92));
}

TEST_F(ScrollingPaintPanel, ResizingReclampsThePosition)
{
    TListPanel* p = MakePanel(0, 0, ssVertical);
    p->GetVertScrollBar().Max = 150;
    p->GetVertScrollBar().SetPosition(40);
    EXPECT_EQ(p->GetVertScrollBar().GetPosition(), 40);
    p->SetBounds(0, 0, 200, 130); // page 130 + 40 passes Max 150
    // 150 - 130 = 20 is the last position that still fills the page.
    EXPECT_EQ(p->GetVertScrollBar().GetPosition(), 20);
}

TEST_F(ScrollingPaintPanel, PaintShowsTheBarsInTheirFrames)
{
    TListPanel* p = MakePanel(0, 0, ssVertical);
    Show();
    const QImage screen = Screen(p);
    EXPECT_EQ(screen.pixelColor(100, 50), ToQ(clTeal));
    EXPECT_EQ(screen.pixelColor(190, 50), ToQ(clBtnShadow)); // the bar's sunken frame
    // The thumb sits at the top of the track, the checkered track below it.
    const QRect thumb = [&] {
        const TRect t = p->GetVertScrollBar().GetThumbRect();
        return QRect(t.Left, t.Top, t.Width(), t.Height());
    }();
    EXPECT_EQ(thumb.top(), 1);
    EXPECT_EQ(screen.pixelColor(thumb.center()), ToQ(clBtnFace));
    EXPECT_EQ(screen.pixelColor(thumb.topLeft()), ToQ(clBtnHighlight)); // a raised face
    // The checker pattern has two colours, so a column inside the bar may show either one.
    for (int x = 193; x < 197; ++x) {
        const QColor track = screen.pixelColor(x, 80);
        EXPECT_TRUE(track == ToQ(cl3DLight) || track == ToQ(clBtnFace)) << x;
    }
}

TEST_F(ScrollingPaintPanel, APressOnABarReachesTheInteractorsAndThenPages)
{
    TListPanel* p = MakePanel(0, 0, ssBoth);
    TEventLog log;
    p->Interaction()->AddInteractor(std::make_shared<TRecordingInteractor>("zoom", log), -1);
    Show();
    // With both bars shown this is 100 - 8 = 92. The position starts at 0, so one page step lands
    // exactly on this value.
    const int32_t page = p->GetVertScrollBar().PageSize;

    Press(p, 195, 80);         // on the vertical track below the thumb
    ASSERT_EQ(log.size(), 2u); // the move there and the press
    EXPECT_EQ(log[1].Kind, ikMouseDown);
    EXPECT_TRUE(p->GetBarCaptured());
    EXPECT_EQ(p->ContentPresses, 0);
    EXPECT_EQ(p->GetVertScrollBar().GetPosition(), page);
    Release(p, 195, 80);
    EXPECT_FALSE(p->GetBarCaptured());

    Press(p, 100, 95); // the horizontal track, right of its thumb
    EXPECT_TRUE(p->GetBarCaptured());
    EXPECT_EQ(p->GetHorzScrollBar().GetPosition(), p->GetHorzScrollBar().PageSize);
    Release(p, 100, 95);

    Press(p, 50, 50); // the content
    EXPECT_FALSE(p->GetBarCaptured());
    EXPECT_EQ(p->ContentPresses, 1);
    Release(p, 50, 50);
}

TEST_F(ScrollingPaintPanel, DraggingTheThumbScrollsAndRepaints)
{
    TListPanel* p = MakePanel(0, 0, ssVertical);
    Show();
    const int paints = p->Paints;
    const TRect thumb = p->GetVertScrollBar().GetThumbRect();
    // Grabbed 4 pixels below the thumb's top. The drag keeps that offset, which is the 4 in the
    // sum below.
    Press(p, 195, thumb.Top + 4);
    EXPECT_TRUE(p->GetVertScrollBar().IsDragging());
    QTest::mouseMove(Window(), At(p, 195, 50));
    // (50 - 4 - 1) / 98 of the whole extent of 1000, rounded.
    EXPECT_EQ(p->GetVertScrollBar().GetPosition(), 459);
    QTest::mouseMove(Window(), At(p, 195, 280)); // far below the panel, still captured
    EXPECT_EQ(p->GetVertScrollBar().GetPosition(), 1000 - 100);
    Release(p, 195, 280);
    EXPECT_FALSE(p->GetVertScrollBar().IsDragging());
    // Repaints may still be queued after the last mouse event, so they are let through before the
    // count is read.
    QCoreApplication::processEvents();
    EXPECT_GT(p->Paints, paints);
    // The thumb is drawn at the bottom now.
    EXPECT_EQ(Screen(p).pixelColor(195, 95), ToQ(clBtnFace));
}

TEST_F(ScrollingPaintPanel, TheWheelScrollsThePanelUnderThePointer)
{
    TListPanel* focused = MakePanel(0, 0, ssVertical);
    TListPanel* under = MakePanel(0, 150, ssVertical);
    focused->SetAllowFocus(true);
    Show();
    // Keyboard focus needs an active window; without this the hasFocus check could fail.
    QApplication::setActiveWindow(&Top);
    Press(focused, 50, 50);
    Release(focused, 50, 50);
    ASSERT_TRUE(focused->hasFocus());

    // One notch is 120, and a negative turn scrolls down by SmallChange, or by LargeChange with
    // Ctrl: 15, then 15 + 75 = 90, then two notches up to 90 - 30 = 60. The last turn would reach
    // 60 - 75 = -15 and stops at 0.
    Wheel(under, -120);
    EXPECT_EQ(under->GetVertScrollBar().GetPosition(), 15);
    EXPECT_EQ(focused->GetVertScrollBar().GetPosition(), 0);
    Wheel(under, -120, Qt::ControlModifier);
    EXPECT_EQ(under->GetVertScrollBar().GetPosition(), 90);
    Wheel(under, 240);
    EXPECT_EQ(under->GetVertScrollBar().GetPosition(), 60);
    Wheel(under, 120, Qt::ControlModifier);
    EXPECT_EQ(under->GetVertScrollBar().GetPosition(), 0);
}

TEST_F(ScrollingPaintPanel, TheWheelIsReportedUnhandled)
{
    TListPanel* withBar = MakePanel(0, 0, ssVertical);
    TListPanel* without = MakePanel(0, 150, ssHorizontal);
    bool handledByForm = false;
    // Captures handledByForm by reference, so setting it further down changes this handler's
    // answer.
    withBar->OnMouseWheelDown = [&](QObject*, TShiftState, TPoint, bool& Handled) {
        Handled = handledByForm;
    };
    Show();
    auto turn = [&](TListPanel* P) {
        // Sent straight to the panel, in its own coordinates, and not through the window; the
        // accepted flag is then read back from the same event.
        const QPointF at(50, 50);
        QWheelEvent e(at, P->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(P, &e);
        return e.isAccepted();
    };
    EXPECT_FALSE(turn(without));
    EXPECT_EQ(without->GetHorzScrollBar().GetPosition(), 0);
    EXPECT_EQ(without->GetVertScrollBar().GetPosition(), 0);
    EXPECT_FALSE(turn(withBar)); // scrolls, and still lets the parent see the turn
    EXPECT_EQ(withBar->GetVertScrollBar().GetPosition(), 15);
    handledByForm = true; // the form's own handler takes it: no scrolling
    EXPECT_TRUE(turn(withBar));
    EXPECT_EQ(withBar->GetVertScrollBar().GetPosition(), 15);
}

TEST_F(ScrollingPaintPanel, KeysReachAKeyboardInteractorAsVirtualKeys)
{
    TListPanel* p = MakePanel(0, 0, ssVertical);
    p->SetAllowFocus(true);
    auto keys = std::make_shared<TScrollKeys>(*p);
    // Passes Key on by reference, so the zero written for a used key gets back to the panel.
    p->OnKeyDown = [&](QObject* Sender, uint16_t& Key, TShiftState Shift) {
        keys->KeyDown(Sender, Key, Shift);
    };
    Show();
    QApplication::setActiveWindow(&Top);
    Press(p, 50, 50); // focuses the panel
    Release(p, 50, 50);
    ASSERT_EQ(QApplication::focusWidget(), p);

    // Through the window, to the focused panel.
    QTest::keyClick(Window(), Qt::Key_Down);
    // From here the steps add up: 15, then 15 + 100 = 115, 115 + 30 = 145 and 145 - 100 = 45. The
    // page is the full height of 100, since only the vertical bar shows.
    EXPECT_EQ(p->GetVertScrollBar().GetPosition(), 15);
    QTest::keyClick(Window(), Qt::Key_PageDown);
    EXPECT_EQ(p->GetVertScrollBar().GetPosition(), 115);
    QTest::keyClick(Window(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(p->GetVertScrollBar().GetPosition(), 145);
    QTest::keyClick(Window(), Qt::Key_PageUp);
    EXPECT_EQ(p->GetVertScrollBar().GetPosition(), 45);
    QTest::keyClick(Window(), Qt::Key_2, Qt::KeypadModifier); // VK_NUMPAD2 is not VK_DOWN
    EXPECT_EQ(p->GetVertScrollBar().GetPosition(), 45);
}

} // namespace
