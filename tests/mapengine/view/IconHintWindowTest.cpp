/*
 * Exercises a hint window that carries a button: the button's size and place, which presses count
 * as clicks, how it raises under the pointer, and how a posted message hides the hint. The fixture
 * shows an owner widget, makes the hint its child and counts clicks. Tests that need a button
 * rectangle call Activate first, since that rectangle follows from the hint's size. A press that
 * misses the button is expected to turn up in the owner, which logs it. The last test checks that
 * the icon map view hands out this kind of hint, while a plain view does not.
 */
#include "mapengine/view/KCIconHintWindow.h"

#include "platform/core/Types.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Records the presses that reach it, in its own client pixels.
class TOwner : public QWidget {
public:
    std::vector<QPoint> Presses;
    int Releases = 0;

protected:
    void mousePressEvent(QMouseEvent* Event) override
    {
        Presses.push_back(Event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent*) override { ++Releases; }
};

class IconHintWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Owner.setGeometry(100, 100, 400, 300);
        Owner.show();
        Hint = new TKCIconHintWindow(&Owner);
        // The sender is compared on every click, so a wrong one fails whichever test caused it.
        Hint->OnButtonClick = [this](QObject* Sender) {
            ++Clicks;
            EXPECT_EQ(Sender, Hint);
        };
    }
    void Activate(int Width, int Height)
    {
        Hint->ActivateHint(Bounds(150, 150, Width, Height), "Hut\nBunks 12");
    }
    // A move without a button, as the window system reports one.
    void Move(int X, int Y)
    {
        const QPointF local(X, Y);
        // The global position is derived from the local one so that the two agree. sendEvent
        // returns after the event has been handled, so a caller can check the button's state at
        // once.
        QMouseEvent move(QEvent::MouseMove, local, Hint->mapToGlobal(local), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Hint, &move);
    }
    QFontMetrics Metrics() const { return QFontMetrics(Hint->font()); }

    TOwner Owner;
    TKCIconHintWindow* Hint = nullptr; // owned by Owner
    int Clicks = 0;
};

TEST_F(IconHintWindow, ButtonIsTheCaptionAndSixPixels)
{
    EXPECT_EQ(Hint->ButtonCaption(), "Edit...");
    struct {
        const char* Caption;
    } cases[] = {{"Edit..."}, {"Open the object"}, {""}};
    for (const auto& c : cases) {
        Hint->SetButtonCaption(c.Caption);
        EXPECT_EQ(Hint->ButtonWidth(), Metrics().horizontalAdvance(c.Caption) + 6) << c.Caption;
        EXPECT_EQ(Hint->ButtonHeight(), Metrics().height() + 6) << c.Caption;
    }
    // The loop ended on the empty caption, which has no advance, so the padding alone is left.
    EXPECT_EQ(Hint->ButtonWidth(), 6);
}

TEST_F(IconHintWindow, HintRectLeavesRoomForTheButton)
{
    const std::string text = "Forks Hut: a six-bunk hut beside the river, with a long-drop";
    // The qualified call bypasses the override and yields the plain hint's rectangle for the same
    // text and width. Measured against it, the bottom edge alone may differ.
    const TRect plain = Hint->THintWindow::CalcHintRect(200, text);
    const TRect r = Hint->CalcHintRect(200, text);
    EXPECT_EQ(r.Left, plain.Left);
    EXPECT_EQ(r.Top, plain.Top);
    EXPECT_EQ(r.Right, plain.Right);
    EXPECT_EQ(r.Bottom, plain.Bottom + Hint->ButtonHeight() + 4);
}

TEST_F(IconHintWindow, ButtonSitsInTheBottomRightCorner)
{
    const int bw = Hint->ButtonWidth(), bh = Hint->ButtonHeight();
    struct {
        int Width, Height;
        int Left; // the rest follows from the size
    } cases[] = {
        {200, 80, 200 - bw},
        {bw + 2, 60, 2},   // exactly the button's width and the margin
        {bw - 10, 60, 2},  // a hint narrower than the button: pinned at x = 2
    };
    for (const auto& c : cases) {
        Activate(c.Width, c.Height);
        // For a hint 200 wide the rectangle runs from 200 - bw to 198. In the narrow case 200 is
        // replaced by bw - 10: the left edge would come out at -10, so it is held at 2.
        EXPECT_EQ(Hint->ButtonRect(), Rect(c.Left, c.Height - bh - 2, c.Width - 2, c.Height - 2))
            << c.Width;
    }
}

TEST_F(IconHintWindow, OnlyAPressInsideTheButtonClicks)
{
    Activate(200, 80);
    const TRect b = Hint->ButtonRect();
    struct {
        int X, Y;
        bool Clicks;
    } cases[] = {
        {b.Left, b.Top, true},            // left and top edges are inside
        {b.Right - 1, b.Bottom - 1, true},
        {b.Right, b.Top + 2, false},      // right edge is outside
        {b.Left + 2, b.Bottom, false},    // so is the bottom edge
        {b.Left - 1, b.Top, false},
        {10, 10, false},                  // on the text
    };
    for (const auto& c : cases) {
        // The fixture's count runs on from row to row, so each row looks at the difference. A hit
        // adds 2, because the left and the right button both count as a click.
        const int before = Clicks;
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            QTest::mousePress(Hint, button, Qt::NoModifier, QPoint(c.X, c.Y));
            QTest::mouseRelease(Hint, button, Qt::NoModifier, QPoint(c.X, c.Y));
        }
        EXPECT_EQ(Clicks - before, c.Clicks ? 2 : 0) << c.X << "," << c.Y;
    }
}

TEST_F(IconHintWindow, APressBesideTheButtonGoesToTheMapBelow)
{
    Activate(200, 80);
    QTest::mousePress(Hint, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    QTest::mouseRelease(Hint, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    ASSERT_EQ(Owner.Presses.size(), 1u);
    // The owner must see the press in its own pixels, not the hint's (10, 12), so the expected
    // point goes through global coordinates.
    EXPECT_EQ(Owner.Presses[0], Owner.mapFromGlobal(Hint->mapToGlobal(QPoint(10, 12))));
    EXPECT_EQ(Owner.Releases, 1);

    const TRect b = Hint->ButtonRect();
    QTest::mousePress(Hint, Qt::LeftButton, Qt::NoModifier, QPoint(b.Left + 1, b.Top + 1));
    QTest::mouseRelease(Hint, Qt::LeftButton, Qt::NoModifier, QPoint(b.Left + 1, b.Top + 1));
    // Still the one press from before: the button keeps its own press, and the owner's log does
    // not grow.
    EXPECT_EQ(Owner.Presses.size(), 1u);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(IconHintWindow, ButtonRaisesUnderThePointer)
{
    Activate(200, 80);
    const TRect b = Hint->ButtonRect();
    // Reads a pixel on the button's left edge, two below the corner. grab renders the widget
    // afresh, so no paint event has to be awaited after a move.
    const auto corner = [&] {
        return Hint->grab().toImage().pixelColor(b.Left, b.Top + 2);
    };
    const QColor flat = corner();
    Move(b.Left + 3, b.Top + 3);
    EXPECT_EQ(Hint->ButtonState(), 1);
    const QColor raised = corner();
    Move(5, 5);
    EXPECT_EQ(Hint->ButtonState(), 0);
    const TColor highlight = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
    EXPECT_EQ(raised, QColor(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight)));
    EXPECT_EQ(flat, QColor(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow)));
}

TEST_F(IconHintWindow, PostedReleaseMessageHidesIt)
{
    Activate(200, 80);
    ASSERT_TRUE(Hint->isVisible());
    // postEvent takes ownership of the event, so it is not deleted here.
    QCoreApplication::postEvent(Hint, new QEvent(HintReleaseMessage));
    EXPECT_TRUE(Hint->isVisible()); // posted, not sent
    QCoreApplication::processEvents();
    EXPECT_FALSE(Hint->isVisible());
    Activate(200, 80); // and it comes back with the next hint
    EXPECT_TRUE(Hint->isVisible());
}

} // namespace

#include "mapengine/view/KMOIconMapper.h"

namespace {

TEST(IconMapper, ItsHintWindowHasTheEditButton)
{
    QWidget top;
    auto* map = new TKMOIconMapper(&top);
    map->SetBounds(0, 0, 200, 150);
    auto* hint = dynamic_cast<TKCIconHintWindow*>(map->GetHintWindow());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->ButtonCaption(), "Edit...");
    EXPECT_EQ(map->GetHintWindow(), hint); // one window, made once
    // A plain map view keeps the platform's plain hint.
    TKMOMapper plain;
    EXPECT_EQ(dynamic_cast<TKCIconHintWindow*>(plain.GetHintWindow()), nullptr);
    // Shows that the null above comes from the hint's type and not from a missing window.
    ASSERT_NE(plain.GetHintWindow(), nullptr);
}

} // namespace
