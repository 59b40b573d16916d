/*
 * Checks that colours given to the dialog survive a round through Qt's own colour dialog.
 */
#include "platform/widgets/ColorDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QTimer>
#include <gtest/gtest.h>

TEST(ColorDialog, CustomColoursTravelThroughTheDialog)
{
    TColorDialog dialog;
    dialog.Color = clRed;
    dialog.CustomColors.Add("ColorB=FF8000"); // BBGGRR
    dialog.CustomColors.Add("not a colour line");
    // Execute blocks in its own event loop, so the answer is queued beforehand and runs inside
    // that loop.
    QTimer::singleShot(0, []() {
        auto* box = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Color, clRed);
    // Two lines went in, yet all sixteen slots come back.
    ASSERT_EQ(dialog.CustomColors.Count(), 16);
    EXPECT_EQ(dialog.CustomColors[1], "ColorB=FF8000");
    // Slot B is index 1, and FF8000 reads as blue FF, green 80, red 00.
    EXPECT_EQ(QColorDialog::customColor(1), QColor(0x00, 0x80, 0xFF));
    EXPECT_EQ(dialog.CustomColors[15].substr(0, 7), "ColorP=");
}
