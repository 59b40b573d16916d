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
    const QPoint dialog = Form->frameGeometry().center();
    const QPoint main = Main->frameGeometry().center();
    EXPECT_LE((dialog - main).manhattanLength(), 40)
        << dialog.x() << "," << dialog.y() << " vs " << main.x() << "," << main.y();

    for (int32_t page = 0; page < OptionsPageCount; ++page) {
        Form->ShowPage(page);
        QTest::qWait(50);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form->MainNB->currentIndex() == page; }, 2000));
        const QImage shot = Grab(*Form);
        EXPECT_GT(ColourCount(shot), 8) << "page " << page << " drawn";
        for (const std::string& cut : CutOffControls(Form->MainNB->currentWidget()))
            ADD_FAILURE() << "page " << page << ": " << cut;
        if (const char* dir = std::getenv("PADREL_SCREENSHOT_DIR"))
            shot.save(QString("%1/options-page-%2.png").arg(dir).arg(page, 2, 10, QChar('0')));
    }
}
