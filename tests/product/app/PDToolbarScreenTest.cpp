// The main toolbar, its drop-downs, the map's popup and the 3D view as a window manager shows
// them: run under Xvfb and openbox (the 3D view needs OpenGL), skipped elsewhere.
// PADREL_SCREENSHOTS names a folder to keep the pictures in.
#include "product/app/PDActionControler.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDFormControler.h"
#include "terrain3d/KC3DOpenGLFm.h"
#include "tests/product/ProgramFolder.h"
#include "tests/support/WindowShots.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens Button's menu from its arrow as the user does; the menu runs its own loop, in which
// Look runs once it shows, and then the menu is closed. False when it never showed.
bool OpenDropDown(QToolButton* Button, const std::function<void(QMenu*)>& Look)
{
    QMenu* menu = Button->menu();
    bool shown = false;
    auto* poll = new QTimer(Button);
    int tries = 0;
    // Polled for up to 3 s.
    QObject::connect(poll, &QTimer::timeout, poll, [&, menu, poll] {
        if (!menu->isVisible() && ++tries < 100)
            return;
        poll->stop();
        shown = menu->isVisible();
        if (shown)
            Look(menu);
        menu->hide();
        poll->deleteLater();
    });
    poll->start(10);
    const QPoint arrow(Button->width() - 4, Button->height() / 2);
    QTest::mousePress(Button, Qt::LeftButton, {}, arrow);
    QTest::mouseRelease(Button, Qt::LeftButton, {}, arrow);
    QPointer<QTimer> alive(poll);
    RunUntil([&] { return !alive || !alive->isActive(); }, 4000);
    // The poll refers to this frame: it must not outlive it, whatever the wait gave.
    delete alive.data();
    return shown;
}

} // namespace

TEST(PDToolbarScreen, ToolbarSizesDropDownsAndThePopup)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X screen";
    ProgramFolder folder;
    auto form = StartPadrel<TPDMainForm>();
    TPDAppControl& control = *form->Control();
    TPDFormControler& f = *control.FormControler;
    QToolBar* bar = f.ToolBar();
    ASSERT_NE(bar, nullptr);

    for (const auto& [large, name] : {std::pair{true, "toolbar-large"}, {false, "toolbar-small"}}) {
        f.SetToolbarStyle(true, true, large);
        QTest::qWait(1);
        ASSERT_TRUE(RunUntil([&] { return bar->isVisible() && bar->height() > 0; }));
        // Every caption fits its button.
        for (QWidget* item : f.ToolbarItems) {
            if (auto* b = qobject_cast<QToolButton*>(item)) {
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
            }
        }
        SaveScreenShot(name);
    }
    f.SetToolbarStyle(true, false, true);
    ASSERT_TRUE(RunUntil([&] { return bar->height() == 39; }));
    SaveScreenShot("toolbar-large-nocaptions");
    f.SetToolbarStyle(true, false, false);
    ASSERT_TRUE(RunUntil([&] { return bar->isVisible() && bar->height() < 39; }));
    QTest::qWait(200); // drawn on the screen
    SaveScreenShot("toolbar-small-nocaptions");
    // Each command shows a picture of its own, at rest and under the mouse.
    std::vector<std::pair<std::string, QImage>> pictures;
    for (QWidget* item : f.ToolbarItems)
        if (auto* b = qobject_cast<QToolButton*>(item)) {
            ASSERT_FALSE(b->icon().isNull()) << b->text().toStdString();
            const QImage shown = b->icon().pixmap(b->iconSize(), QIcon::Active).toImage();
            for (const auto& [other, picture] : pictures)
                EXPECT_NE(shown, picture) << b->text().toStdString() << " looks like " << other;
            pictures.push_back({b->text().toStdString(), shown});
        }
    std::vector<std::string> captions;
    for (const auto& [caption, picture] : pictures)
        captions.push_back(caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Overview", "Find", "Go To", "Print", "Tides",
                                                  "View", "Options", "Schemes", "Add", "Images",
                                                  "View 3D", "GPS", "Help"}));
    f.SetToolbarStyle(true, false, true);

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (size_t i : {2u, 5u, 7u, 8u, 9u}) {
        auto* button = qobject_cast<QToolButton*>(f.ToolbarItems[i]);
        ASSERT_NE(button, nullptr);
        // A press that lands while the window manager still settles the bar is tried again.
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt)
            shown = OpenDropDown(button, [&](QMenu* menu) {
                EXPECT_FALSE(menu->actions().isEmpty());
                // The menu opens below its button.
                EXPECT_GE(menu->geometry().top(), button->mapToGlobal(QPoint(0, 0)).y());
                EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
                SaveScreenShot("dropdown-" + button->text().replace(' ', '-').toLower());
            });
        EXPECT_TRUE(shown) << button->text().toStdString();
    }

    QMenu* popup = control.Commands->MapPopup.get();
    popup->popup(form->MainMap->mapToGlobal(QPoint(100, 100)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    SaveScreenShot("map-popup");
    popup->hide();

    // Ctrl+D: the 3D window of the current view, shown once.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->MainMap, Qt::Key_D, Qt::ControlModifier);
    ASSERT_NE(f.View3DForm, nullptr);
    ASSERT_TRUE(RunUntil([&] { return f.View3DForm->isVisible(); }));
    TKC3DOpenGLForm* view = f.View3DForm;
    QTest::keyClick(form->MainMap, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(f.View3DForm, view);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
    view->raise();
    SaveScreenShot("view-3d");
    CloseAndFree(form);
}
