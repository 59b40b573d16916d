// The Preferences dialog on a real screen, framed by a window manager over the started program:
// centred on the main window, active, and every page drawn. With PADREL_SCREENSHOT_DIR set,
// each page is saved there as a PNG of the dialog.
#include "product/forms/PDOptionsForm.h"

#include "tests/product/OptionsFormFixture.h"
#include "tests/support/WindowShots.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QTreeWidget>
#include <cstdlib>

namespace {

class PDOptionsFormScreen : public OptionsFormTest {};

QImage Grab(const QWidget& W)
{
    const QRect r = W.frameGeometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage();
}

int32_t ColourCount(const QImage& Image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < Image.height(); y += 2)
        for (int x = 0; x < Image.width(); x += 2)
            colours.insert(Image.pixel(x, y));
    return int32_t(colours.size());
}

} // namespace

TEST_F(PDOptionsFormScreen, EveryPageCentredOnTheMainWindow)
{
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "needs a window manager";
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    const auto offCentre = [&] {
        return (Form->frameGeometry().center() - Main->frameGeometry().center()).manhattanLength();
    };
    EXPECT_TRUE(RunUntil([&] { return offCentre() <= 40; }, 5000)) << offCentre();

    QImage previous;
    for (int32_t page = 0; page < OptionsPageCount; ++page) {
        Form->ShowPage(page);
        ASSERT_EQ(Form->MainNB->currentIndex(), page);
        // The screen shows the page once it differs from the page before.
        QImage shot;
        EXPECT_TRUE(RunUntil(
            [&] {
                shot = Grab(*Form);
                return ColourCount(shot) > 8 && shot != previous;
            },
            5000))
            << "page " << page << " drawn";
        previous = shot;
        for (const std::string& cut : CutOffControls(Form->MainNB->currentWidget()))
            ADD_FAILURE() << "page " << page << ": " << cut;
        if (const char* dir = std::getenv("PADREL_SCREENSHOT_DIR"))
            shot.save(QString("%1/options-page-%2.png").arg(dir).arg(page, 2, 10, QChar('0')));
    }
}
