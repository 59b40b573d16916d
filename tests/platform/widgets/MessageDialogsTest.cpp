// The message boxes as the user answers them: Ctrl+C copies what a box says, whichever box.
#include "platform/widgets/MessageDialogs.h"
#include "tests/support/DialogTestUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

TEST(MessageDialogs, CtrlCCopiesCaptionAndText)
{
    const QString caption = QGuiApplication::applicationDisplayName();
    const std::pair<const char*, std::function<void()>> Boxes[] = {
        {"message", [] { ShowMessage("The data file Padrel.umd could not be read."); }},
        {"error", [] { ShowError("The data file Padrel.umd could not be read."); }},
        {"question", [] { ConfirmYesNo("The data file Padrel.umd could not be read."); }},
        {"ok question", [] { ConfirmOK("The data file Padrel.umd could not be read."); }},
        {"three answers", [] { ConfirmYesNoCancel("The data file Padrel.umd could not be read."); }},
    };
    for (const auto& [name, show] : Boxes) {
        QGuiApplication::clipboard()->clear();
        WhenShown<QMessageBox>([](QMessageBox* Box) {
            QTest::keyClick(Box, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(Box, Qt::Key_Escape);
        });
        show();
        const QString copied = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(copied.contains("\n" + caption + "\n")) << name << ": " << copied.toStdString();
        EXPECT_TRUE(copied.contains("The data file Padrel.umd could not be read.")) << name;
    }
}
