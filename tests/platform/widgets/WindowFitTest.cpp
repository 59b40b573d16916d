// Windows open whole on the screen: the rule that places a framed window inside the screen's free
// part, and windows shown on the (offscreen) screen fitted by it, shrunk with their content
// scrolled above their buttons where they are larger.
#include "platform/widgets/WindowFit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>

#include <string>

namespace {

// Writes a rectangle as "(x, y, width x height)" for the failure messages.
std::string Text(const QRect& R)
{
    return "(" + std::to_string(R.x()) + ", " + std::to_string(R.y()) + ", " +
           std::to_string(R.width()) + " x " + std::to_string(R.height()) + ")";
}

// The part of the primary screen that panels and task bars leave free. The tests derive their
// sizes from it, so they hold on a screen of any size.
QRect Area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Walks up from Child through its parents, so a widget also counts as inside itself. It tells
// whether a widget was moved into the scroll area or left outside it.
bool Inside(const QWidget& Parent, const QWidget* Child)
{
    for (const QWidget* w = Child; w; w = w->parentWidget())
        if (w == &Parent)
            return true;
    return false;
}

// Fitting is a switch for the whole program, so each test turns it on before its first window
// shows and off afterwards, which keeps it from touching windows of other tests. The FitClientRect
// test needs no fixture, as it only calculates.
class WindowFit : public ::testing::Test {
protected:
    void SetUp() override { FitWindowsWhenShown(true); }
    void TearDown() override { FitWindowsWhenShown(false); }
};

} // namespace

TEST(FitClientRect, KeepsWhatLiesInsideAndMovesOrShrinksTheRest)
{
    // A title bar of 24 and borders of 4 round the client area, on an 800 x 600 screen.
    const QMargins frame(4, 24, 4, 4);
    const QRect screen(0, 0, 800, 600);
    // Client and Fitted are client areas without the frame, so the frame's margins must stay free
    // around them. Off the right and bottom, x becomes 800 - 4 - 300 = 496 and y 600 - 4 - 200 =
    // 396. A client 700 high is cut to 600 - 24 - 4 = 572. With a least height of 650 it keeps 650
    // from y = 24 and runs off the bottom, so that the title bar can still be reached.
    const struct {
        const char* What;
        QRect Client;
        QSize Least;
        QRect Area;
        QRect Fitted;
    } cases[] = {
        {"fits", {100, 100, 300, 200}, {}, screen, {100, 100, 300, 200}},
        {"fits at the very edges", {4, 24, 792, 572}, {}, screen, {4, 24, 792, 572}},
        {"title bar above the screen", {100, 10, 300, 200}, {}, screen, {100, 24, 300, 200}},
        {"off the right and bottom", {700, 500, 300, 200}, {}, screen, {496, 396, 300, 200}},
        {"left of the screen", {-200, 100, 300, 200}, {}, screen, {4, 100, 300, 200}},
        {"taller than the screen", {100, 50, 300, 700}, {}, screen, {100, 24, 300, 572}},
        {"larger both ways", {-50, -50, 1000, 900}, {}, screen, {4, 24, 792, 572}},
        {"least larger: the title bar stays",
         {100, 50, 300, 700},
         {300, 650},
         screen,
         {100, 24, 300, 650}},
        {"on a second screen", {900, 100, 300, 200}, {}, {800, 0, 1024, 768}, {900, 100, 300, 200}},
        {"off a second screen's top",
         {900, -40, 300, 200},
         {},
         {800, 0, 1024, 768},
         {900, 24, 300, 200}},
    };
    for (const auto& c : cases) {
        const QRect fitted = FitClientRect(c.Client, frame, c.Area, c.Least);
        EXPECT_EQ(fitted, c.Fitted) << c.What << ": " << Text(fitted);
    }
}

TEST_F(WindowFit, AWindowThatFitsKeepsItsPlace)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Map Overview"));
    window.setGeometry(120, 90, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // As the check once the window manager has placed it.
    FitOnScreen(window);
    EXPECT_EQ(window.geometry(), QRect(120, 90, 300, 200)) << Text(window.geometry());
    // A window that fits must not get a scroll area at all, not even one without visible bars.
    EXPECT_FALSE(FittedWithScrollBars(window));
    EXPECT_FALSE(window.findChild<QScrollArea*>());
}

TEST_F(WindowFit, AWindowPartlyOffTheScreenIsMovedInsideAtItsSize)
{
    QWidget window;
    // QRect::right() and bottom() are the last pixels inside the area, so 101 of the 300 columns
    // and 51 of the 200 rows start out on the screen.
    window.setGeometry(Area().right() - 100, Area().bottom() - 50, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // frameGeometry() includes the title bar and borders, which have to be on the screen as well;
    // geometry() would leave them out.
    EXPECT_TRUE(Area().contains(window.frameGeometry())) << Text(window.frameGeometry());
    EXPECT_EQ(window.size(), QSize(300, 200));
}

TEST_F(WindowFit, ADialogTallerThanTheScreenScrollsItsContentAboveItsButtons)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* content = new QLabel("Pages");
    // The minimum height exceeds the free area by 300, so the layout cannot squeeze the content in
    // and scrolling is the only way to fit it.
    content->setMinimumSize(500, Area().height() + 300);
    layout->addWidget(content, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.move(40, 30);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_TRUE(Area().contains(dialog.frameGeometry())) << Text(dialog.frameGeometry());
    EXPECT_TRUE(FittedWithScrollBars(dialog));
    auto* scroll = dialog.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(Inside(*scroll, content)) << "the content scrolls";
    EXPECT_FALSE(Inside(*scroll, buttons)) << "the buttons stay in sight";
    // A maximum above 0 means the content is higher than the viewport, so there is something to
    // scroll.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // The content's foot can be scrolled to.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // The content's lowest row of pixels, in viewport coordinates. Once the bar is at its end,
    // this point must lie within the viewport, or the foot of the content would be out of reach.
    const QRect shownFoot(content->mapTo(scroll->viewport(), QPoint(0, content->height() - 1)),
                          QSize(1, 1));
    EXPECT_TRUE(scroll->viewport()->rect().contains(shownFoot.topLeft()));

    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    for (QPushButton* b : {ok, cancel}) {
        // A button's position is relative to its parent, so it is mapped to the dialog before it
        // is compared with the dialog's rectangle.
        const QRect place(b->mapTo(&dialog, QPoint(0, 0)), b->size());
        EXPECT_TRUE(dialog.rect().contains(place)) << b->text().toStdString() << Text(place);
        EXPECT_TRUE(b->isVisible());
    }
    // A real click shows that the button still works after the rearrangement: it must reach
    // accept(), which sets the result and hides the dialog.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WindowFit, AFixedWindowPlacedByHandShrinksAndItsChildrenKeepTheirPlaces)
{
    QWidget window;
    // A fixed size sets the minimum as well as the maximum, and there is no layout here. Fitting
    // has to get past that limit and move a child that was placed by coordinates.
    window.setFixedSize(Area().width() + 200, Area().height() + 100);
    auto* far = new QPushButton("Close", &window);
    far->setGeometry(window.width() - 90, window.height() - 40, 80, 30);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(Area().contains(window.frameGeometry())) << Text(window.frameGeometry());
    auto* scroll = window.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    ASSERT_TRUE(Inside(*scroll, far));
    // The button keeps its coordinates within the full-size content: the width is the area's plus
    // 200, less 90, which gives plus 110; the height is the area's plus 100, less 40, which gives
    // plus 60.
    EXPECT_EQ(far->geometry(), QRect(Area().width() + 110, Area().height() + 60, 80, 30));
    EXPECT_TRUE(far->isVisible());
    // Scrolled to the far corner, the button shows and answers a click.
    scroll->ensureWidgetVisible(far);
    EXPECT_TRUE(scroll->viewport()->rect().contains(
        QRect(far->mapTo(scroll->viewport(), QPoint(0, 0)), far->size())));
    bool clicked = false;
    QObject::connect(far, &QPushButton::clicked, [&] { clicked = true; });
    // The click goes to the middle of the button, which is why it is scrolled into view first.
    QTest::mouseClick(far, Qt::LeftButton);
    EXPECT_TRUE(clicked);
}

TEST_F(WindowFit, AWindowShownAgainIsNotWrappedTwice)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* content = new QLabel("Pages");
    content->setMinimumHeight(Area().height() + 100);
    layout->addWidget(content);
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok));
    // The second round shows a dialog whose content already sits in a scroll area. It must be
    // fitted again without a second one being put around the first, so exactly one is counted at
    // the end.
    for (int shown = 0; shown < 2; ++shown) {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(Area().contains(dialog.frameGeometry())) << Text(dialog.frameGeometry());
        dialog.hide();
    }
    EXPECT_EQ(dialog.findChildren<QScrollArea*>().size(), 1);
}

TEST_F(WindowFit, AMessageTallerThanTheScreenShowsWhatFitsAboveItsButton)
{
    // A message box lays itself out again as it shows.
    QStringList lines;
    // 120 lines make the text higher than the screen, so that the box has to be shrunk.
    for (int i = 1; i <= 120; ++i)
        lines << QString("Line %1 of a long message").arg(i);
    QMessageBox box(QMessageBox::Warning, "Padrel", lines.join('\n'), QMessageBox::Ok);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    // Waits up to ten seconds for the box to end up inside the area, since its geometry can still
    // change after it is first exposed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Area().contains(box.frameGeometry()); }, 10000))
        << Text(box.frameGeometry());
    auto* scroll = box.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // Being on the screen is not enough: a scroll area squeezed to a few lines would pass that
    // check too, so it must take more than half of the free height.
    EXPECT_GT(scroll->height(), Area().height() / 2) << "as much of the text as fits shows";
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ASSERT_TRUE(ok);
    // The button has to stay outside the scrolled part and within the box, so that the message can
    // be answered without scrolling to its end.
    EXPECT_FALSE(Inside(*scroll, ok));
    EXPECT_TRUE(box.rect().contains(QRect(ok->mapTo(&box, QPoint(0, 0)), ok->size())));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
}
