// The Preferences dialog on a real screen, framed by a window manager over the started program:
// centred on the main window, active, and every page drawn. With PADREL_SCREENSHOTS set,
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
                shot = GrabAround(*Form);
                return ColourCount(shot, 2) > 8 && shot != previous;
            },
            5000))
            << "page " << page << " drawn";
        previous = shot;
        for (const std::string& cut : CutOffControls(Form->MainNB->currentWidget()))
            ADD_FAILURE() << "page " << page << ": " << cut;
        SaveShot(shot, QString("options-page-%1").arg(page, 2, 10, QChar('0')));
    }
}
