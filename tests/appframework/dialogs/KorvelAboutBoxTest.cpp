#include "appframework/dialogs/KorvelAboutBox.h"

#include "appframework/paint/KHiddenCanvas.h"
#include "appframework/paint/PaintPanel.h"
#include "tests/support/DialogTestUtils.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The pixels of the banner's picture that are not black.
int LitPixels(TKHiddenCanvas& Canvas, int Width, int Height)
{
    TBitmap& bitmap = Canvas.GetBitmap();
    bitmap.Dormant();
    const QImage& image = bitmap.Image();
    int lit = 0;
    for (int y = 0; y < Height && y < image.height(); ++y)
        for (int x = 0; x < Width && x < image.width(); ++x)
            lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return lit;
}

} // namespace

TEST(KorvelAboutBox, TypesItsPagesAndClosesOnAClick)
{
    TKorvelAboutBox box;
    EXPECT_EQ(box.ApplicationName, "Korvel Product");
    EXPECT_EQ(box.Version, "1.00");
    box.ApplicationName = "Padrel";
    box.Version = "2.00";
    box.CaptionAppendStr = "Registered";
    box.DisplayedText.Add("\"Padrel\",\"Maps of New Zealand\"");
    box.UseDefaultLetters();
    TKHiddenCanvas canvas;

    QString caption;
    QSize size;
    int litAtStart = -1, litLater = -1, timerInterval = 0;
    WhenShown<QDialog>([&](QDialog* d) {
        auto* form = static_cast<TKorvelAboutForm*>(d);
        caption = d->windowTitle();
        size = d->size();
        timerInterval = form->LettersTimer->interval();
        EXPECT_TRUE(form->LettersTimer->isActive());
        EXPECT_EQ(form->PP->GetHiddenCanvas(), &canvas);
        litAtStart = LitPixels(canvas, form->PP->width(), form->PP->height());
        // Let the timer type a few letters.
        QElapsedTimer clock;
        clock.start();
        while (form->Banner().Frame() < 6 && clock.elapsed() < 5000)
            QTest::qWait(20);
        QApplication::processEvents();
        form->PPPaint();
        litLater = LitPixels(canvas, form->PP->width(), form->PP->height());
        QTest::mouseClick(form->PP, Qt::LeftButton, {}, QPoint(100, 100));
    });
    box.Execute(&canvas);
    EXPECT_EQ(caption, "About Padrel version 2.00 : Registered");
    EXPECT_EQ(size, QSize(463, 237));
    EXPECT_EQ(timerInterval, 50);
    EXPECT_EQ(litAtStart, 0); // nothing typed yet: a black banner
    EXPECT_GT(litLater, 0);
}

TEST(KorvelAboutBox, WithoutSuffixOrPicturesTheBannerStaysBlack)
{
    TKorvelAboutBox box;
    box.DisplayedText.Add("\"Only text\"");
    TKHiddenCanvas canvas;
    QString caption;
    int lit = -1;
    WhenShown<QDialog>([&](QDialog* d) {
        auto* form = static_cast<TKorvelAboutForm*>(d);
        caption = d->windowTitle();
        QTest::qWait(200);
        form->PPPaint();
        lit = LitPixels(canvas, form->PP->width(), form->PP->height());
        d->close();
    });
    box.Execute(&canvas);
    EXPECT_EQ(caption, "About Korvel Product version 1.00");
    EXPECT_EQ(lit, 0);
}
