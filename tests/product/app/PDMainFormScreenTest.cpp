// The start as a window manager shows it: the splash borderless, on top and centred, then the
// main window centred at its first size, no smaller than its minimum.
#include "ProgramFolder.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/WindowShots.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

bool OnX11()
{
    return QGuiApplication::platformName() == "xcb";
}

} // namespace

TEST(PDMainFormScreen, SplashCentredOnTopThenTheMainWindowInPlace)
{
    if (!OnX11())
        GTEST_SKIP() << "needs a window manager";
    ProgramFolder folder;
    std::unique_ptr<TPDMainForm> form(KCreateMainForm<TPDMainForm>());
    form->show();

    // The splash while the start runs.
    QWidget* splash = form->SplashForm();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash->size(), QSize(350, 189));
    const QRect screen = splash->screen()->geometry();
    EXPECT_LE((splash->frameGeometry().center() - screen.center()).manhattanLength(), 2)
        << "splash at " << splash->frameGeometry().x() << "," << splash->frameGeometry().y();
    QCoreApplication::processEvents();
    SaveScreenShot("start-splash");

    // The main window once the splash is gone and the window manager has placed it.
    EXPECT_TRUE(RunUntil([&] {
        const QWindow* handle = form->windowHandle();
        return form->MainMap->GetRegisteredCount() == 6 && !form->MainMap->IsViewChangePending() &&
               !form->SplashForm() && handle && handle->isExposed() &&
               handle->frameGeometry() != handle->geometry();
    }, 15000));
    // The place it keeps: the form fits the window inside its frame once the window manager
    // has put it on the screen.
    EXPECT_TRUE(WaitForSettledFrame(form.get())) << FrameText(form.get());
    // A first start has no stored place: the window's own size, centred on the screen.
    EXPECT_EQ(form->size(), QSize(780, 550));
    EXPECT_LE((form->geometry().center() - screen.center()).manhattanLength(), 4)
        << "window at " << form->frameGeometry().x() << "," << form->frameGeometry().y();
    EXPECT_EQ(form->minimumSize(), QSize(400, 400));
    form->resize(200, 150);
    EXPECT_TRUE(RunUntil([&] { return form->width() == 400 && form->height() == 400; }, 3000))
        << form->width() << " x " << form->height();
    form->resize(780, 520);
    RunUntil([&] { return form->width() == 780 && form->windowTitle() == "Padrel 1.4"; }, 5000);
    SaveScreenShot("start-main-window");
    CloseAndFree(form);
}
