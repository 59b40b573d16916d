/*
 * Takes one hint window through its life: a rectangle is worked out from the text, the window is
 * shown there and painted, then released.
 */
#include "platform/widgets/HintWindow.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

TEST(HintWindow, ShowsItsTextOverTheRectAndHidesOnRelease)
{
    QWidget owner;
    std::unique_ptr<THintWindow> hint = CreateHintWindow<THintWindow>(&owner);
    ASSERT_TRUE(hint->isWindow());

    const TRect one = hint->CalcHintRect(300, "Track");
    const TRect two = hint->CalcHintRect(300, "Track log of the morning");
    EXPECT_EQ(one.Left, 0);
    EXPECT_GT(two.Width(), one.Width());
    // Wrapped at a narrow width the text takes more lines.
    EXPECT_GT(hint->CalcHintRect(60, "Track log of the morning").Height(), two.Height());

    hint->ActivateHint(Bounds(40, 30, two.Width(), two.Height()), "Track log of the morning");
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->Caption(), "Track log of the morning");
    EXPECT_EQ(hint->geometry(), QRect(40, 30, two.Width(), two.Height()));

    const QImage shot = hint->grab().toImage();
    const TColor bk = ColorToRGB(clInfoBk);
    // Three pixels in from the bottom right corner the sample lies inside the frame and clear of
    // the text, so it must be plain clInfoBk.
    EXPECT_EQ(shot.pixelColor(two.Width() - 3, two.Height() - 3),
              QColor(GetRValue(bk), GetGValue(bk), GetBValue(bk)));
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::black)); // the frame in the info text colour

    // ReleaseHandle hides the window but leaves the object with its unique_ptr, so it can still be
    // asked whether it shows.
    hint->ReleaseHandle();
    EXPECT_FALSE(hint->isVisible());
}
