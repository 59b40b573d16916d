// A stay-on-top tool window under a modal dialog: it gives way to the dialog while blocked, and
// a window shown modal over the dialog takes the input until it is hidden.
#include "platform/widgets/StayOnTop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

TEST(StayOnTop, AToolWindowGivesWayToAModalDialogAndComesBack)
{
    QWidget main;
    main.show();
    QWidget tools(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
    GiveWayToModalDialogs(&tools);
    tools.show();
    ASSERT_TRUE(tools.windowHandle());
    // The flag is read from the QWindow, which is what changes while a dialog blocks the tool
    // window; the widget's own flags are checked at the end and keep the hint.
    EXPECT_TRUE(tools.windowHandle()->flags() & Qt::WindowStaysOnTopHint);

    QDialog dialog(&main);
    // Starts as true so that the test fails if the timer never runs.
    bool onTopWhileOpen = true;
    // exec() blocks, so the look at the tool window and the closing of the dialog have to happen
    // from a timer inside its event loop.
    QTimer::singleShot(50, &dialog, [&] {
        onTopWhileOpen = tools.windowHandle()->flags() & Qt::WindowStaysOnTopHint;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_FALSE(onTopWhileOpen);
    // Lets pending events run, so that the hint may also come back through the event queue.
    QCoreApplication::processEvents();
    EXPECT_TRUE(tools.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(tools.windowFlags() & Qt::WindowStaysOnTopHint) << "the widget keeps its kind";
}

TEST(StayOnTop, AWindowShownModalOverADialogTakesTheInputUntilHidden)
{
    QWidget main;
    main.show();
    QWidget tools(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
    auto* field = new QLineEdit(&tools);
    (new QVBoxLayout(&tools))->addWidget(field);
    tools.show();

    QDialog preferences(&main);
    bool blockedBefore = false, modalInside = false, typed = false, dialogBlocked = false;
    QTimer::singleShot(50, &preferences, [&] {
        blockedBefore = QApplication::activeModalWidget() == &preferences;
        // Started before ShowModalUntilHidden, which returns only when tools is hidden: this inner
        // timer fires in its event loop, does the typing and ends it with hide(). Only then is
        // preferences accepted and the outer exec() left.
        QTimer::singleShot(50, &tools, [&] {
            modalInside = QApplication::activeModalWidget() == &tools;
            dialogBlocked = preferences.windowHandle() &&
                            QGuiApplication::modalWindow() == tools.windowHandle();
            QTest::keyClicks(field, "Hut");
            typed = field->text() == "Hut";
            tools.hide();
        });
        ShowModalUntilHidden(&tools);
        preferences.accept();
    });
    preferences.exec();
    EXPECT_TRUE(blockedBefore);
    EXPECT_TRUE(modalInside);
    EXPECT_TRUE(dialogBlocked);
    EXPECT_TRUE(typed);
    EXPECT_EQ(tools.windowModality(), Qt::NonModal) << "an ordinary tool window again";
    EXPECT_FALSE(tools.isVisible());
}
