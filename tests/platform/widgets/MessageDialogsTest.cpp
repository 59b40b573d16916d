// The message boxes as the user answers them: Ctrl+C copies what a box says, whichever box.
#include "platform/widgets/MessageDialogs.h"
#include "tests/support/DialogTestUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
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
        {"warning", [] { WarnYesNo("The data file Padrel.umd could not be read."); }},
        {"ok question", [] { ConfirmOK("The data file Padrel.umd could not be read."); }},
        {"three answers", [] { ConfirmYesNoCancel("The data file Padrel.umd could not be read."); }},
    };
    for (const auto& [name, show] : Boxes) {
        // Emptied for each box, so that text copied from the box before cannot pass for this
        // one's.
        QGuiApplication::clipboard()->clear();
        // Set up before show(), because the box runs its own event loop and show() returns only
        // once the box is answered. Escape comes after the copy, as it closes the box.
        WhenShown<QMessageBox>([](QMessageBox* Box) {
            QTest::keyClick(Box, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(Box, Qt::Key_Escape);
        });
        show();
        const QString copied = QGuiApplication::clipboard()->text();
        // The caption has to stand on a line of its own, so a newline is expected on both sides of
        // it.
        EXPECT_TRUE(copied.contains("\n" + caption + "\n")) << name << ": " << copied.toStdString();
        EXPECT_TRUE(copied.contains("The data file Padrel.umd could not be read.")) << name;
    }
}

// The warning question shows the warning sign, not the question mark, over Yes and No; Yes
// alone answers yes.
TEST(MessageDialogs, WarningAsksYesOrNo)
{
    // Draws a standard icon of the current style at the size message boxes use, so that it can be
    // compared pixel by pixel with the icon in the box.
    const auto Sign = [](QStyle::StandardPixmap Which) {
        QStyle* Style = QApplication::style();
        const int Size = Style->pixelMetric(QStyle::PM_MessageBoxIconSize);
        return Style->standardIcon(Which).pixmap(QSize(Size, Size)).toImage();
    };
    const QImage Warning = Sign(QStyle::SP_MessageBoxWarning);
    ASSERT_FALSE(Warning.isNull());
    // If the style drew both signs alike, the comparison below could not tell a warning from a
    // question, so the test stops here.
    ASSERT_NE(Warning, Sign(QStyle::SP_MessageBoxQuestion));
    const struct {
        const char* What;
        std::function<void(QMessageBox*)> Answer;
        bool Yes;
    } rows[] = {
        {"Yes", [](QMessageBox* Box) { Box->button(QMessageBox::Yes)->click(); }, true},
        {"No", [](QMessageBox* Box) { Box->button(QMessageBox::No)->click(); }, false},
        {"Escape", [](QMessageBox* Box) { QTest::keyClick(Box, Qt::Key_Escape); }, false},
        {"the close box", [](QMessageBox* Box) { Box->close(); }, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        // The checks below run only inside the callback; without this flag a box that never showed
        // would go unnoticed whenever the answer happened to match.
        bool Seen = false;
        WhenShown<QMessageBox>([&](QMessageBox* Box) {
            Seen = true;
            EXPECT_EQ(Box->icon(), QMessageBox::Warning);
            EXPECT_EQ(Box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(Box->windowTitle(), QGuiApplication::applicationDisplayName());
            EXPECT_EQ(Box->text(), "Remove the 2 selected item(s)?");
            // The name is the one Qt gives the icon's label inside QMessageBox. If the label isn't
            // found or isn't visible, the test fails rather than skipping the comparison.
            auto* Shown = Box->findChild<QLabel*>("qt_msgboxex_icon_label");
            if (Shown && Shown->isVisible()) {
                // QImage compares unequal when the formats differ, so the shown picture is first
                // brought to the format of the expected one.
                EXPECT_TRUE(Shown->pixmap().toImage().convertToFormat(Warning.format()) ==
                            Warning)
                    << "another sign than the warning";
            } else {
                ADD_FAILURE() << "no sign shown";
            }
            // Answering comes last, since it closes the box the checks above read from.
            r.Answer(Box);
        });
        EXPECT_EQ(WarnYesNo("Remove the 2 selected item(s)?"), r.Yes);
        EXPECT_TRUE(Seen);
    }
}
