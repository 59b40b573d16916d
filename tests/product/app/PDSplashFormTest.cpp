/*
 * Checks the splash form without showing it: a table of status calls is compared with the text
 * each leaves in SplashLbl, then a fresh form's labels, geometry and window flags are read, and
 * last the pixels of the drawn picture.
 */
#include "product/app/PDSplashForm.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <string>

TEST(PDSplashForm, StatusLineFollowsTitleMessageAndPercent)
{
    struct Case {
        const char* Title;
        // In either text column "#" leaves that part out; with both "#" the line stays as it was,
        // even at 70 percent.
        const char* Message;
        // Added only when above zero: 40 gives "...40%", while 0 and -1 add nothing.
        int32_t Percent;
        const char* Shown;
    };
    // Each row starts from the line "Before".
    const Case cases[] = {
        {"Loading Settings", "#", 0, "Loading Settings..."},
        {"", "#", 50, ""},
        {"#", "Reading", 0, "Reading"},
        {"#", "Reading", -1, "Reading"},
        {"#", "Reading", 40, "Reading...40%"},
        {"#", "#", 70, "Before"},
        // Without a message the percentage still shows.
        {"#", "", 7, "...7%"},
        {"#", "", 0, ""},
        {"#", "", -1, ""},
        // A title wins over the message.
        {"Loading Map", "Reading", 40, "Loading Map..."},
    };
    TPDSplashForm splash;
    for (const Case& c : cases) {
        // One form serves all rows, so without this reset the "#", "#" row would find
        // "Reading...40%" left by the row before.
        splash.SplashLbl->setText("Before");
        splash.ShowStatus(nullptr, c.Title, c.Message, c.Percent);
        EXPECT_EQ(splash.SplashLbl->text().toStdString(), c.Shown)
            << c.Title << " / " << c.Message << " / " << c.Percent;
    }
}

TEST(PDSplashForm, LabelsAndPictureAreThePrograms)
{
    TPDSplashForm splash;
    EXPECT_EQ(splash.SplashLbl->text().toStdString(), "Loading program modules...");
    splash.SetBuild(5912);
    splash.SetVersion("1.4");
    splash.SetEdition("");
    EXPECT_EQ(splash.BuildLbl->text().toStdString(), "Build 5912");
    EXPECT_EQ(splash.VersionLbl->text().toStdString(), "Version 1.4");
    EXPECT_EQ(splash.AppTypeLbl->text().toStdString(), "");
    EXPECT_EQ(splash.size(), QSize(350, 189));
    EXPECT_EQ(splash.BuildLbl->geometry(), QRect(256, 133, 86, 13));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);

    // The picture is drawn, not blank: the sea, the islands and the name differ in colour.
    const QImage picture = SplashPicture();
    EXPECT_EQ(picture.size(), QSize(350, 189));
    EXPECT_NE(picture.pixel(5, 5), picture.pixel(70, 60)) << "islands over the sea";
    // Counts bright pixels among the 160 on row 54, so no exact letter shape is required.
    int light = 0;
    for (int x = 140; x < 300; ++x)
        light += qGray(picture.pixel(x, 54)) > 200;
    EXPECT_GT(light, 10) << "the name in light letters";
}
