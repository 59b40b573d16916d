// The icons of a new user: the first start offers the pictures shipped beside the program in
// "Select Icon"; an icon given one of them and a caption shows both on the map and again after a
// restart. A strip of the user's own beside the program is what the picker offers, and no start
// or close writes over it.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>

namespace {

// Places in the properties window of a new icon (201 x 222), on its "Icons" page.
const QPoint CaptionField{132, 67};
const QPoint PicturePanel{89, 101};
const QPoint CloseButton{156, 207};

const std::string Caption = "Hooker Valley Car Park";

// Colours of the shipped pictures: the hut's red roof (the first), the car park's blue (the
// fifth) and the danger sign's yellow (the eleventh).
constexpr QRgb HutRoof = qRgb(200, 40, 30);
constexpr QRgb CarParkBlue = qRgb(30, 100, 200);
constexpr QRgb DangerYellow = qRgb(250, 210, 30);

// Eleven steps in (Page Down), to some 800 m across, where a new icon (100 m) is drawn at its
// picture's own size with its caption below it.
void ZoomIn(Journey& J, const JWindow& Main)
{
    EXPECT_TRUE(J.Activate(Main));
    J.MoveMouse(Main, {-20, -20});
    EXPECT_TRUE(journeys::ZoomIn(J, Main, 11));
}

int Pixels(const QImage& Image, QRgb Colour, const QRect& Area = {})
{
    return CountPixels(Image, Near(Colour, 6), Area);
}

// Ctrl+Alt+I and a click on the new icon's picture: the picker on the screen, empty when it
// did not come.
JWindow OpenPicker(Journey& J, const JWindow& Main, JWindow& Properties)
{
    EXPECT_TRUE(J.Activate(Main));
    J.Key("Ctrl+Alt+i");
    Properties = J.WaitForWindow("New Icon Point");
    if (!Properties || !J.WaitForStill(Properties))
        return {};
    J.Click(Properties, PicturePanel);
    const JWindow picker = J.WaitForWindow("Select Icon", 10000, true);
    if (!picker || !J.WaitForStill(picker))
        return {};
    return picker;
}

// The map as it shows the car park: the picture's square, and the caption's band below it
// (empty pictures when no car park is drawn).
struct TIconOnMap {
    QImage Picture, CaptionBand;
};

TIconOnMap CarParkOnMap(Journey& J, const JWindow& Main)
{
    J.MoveMouse(Main, {-20, -20});
    EXPECT_TRUE(J.WaitForStill(Main));
    const QImage shot = J.Grab(Main);
    const QPointF at = Centroid(shot, Near(CarParkBlue, 6));
    if (at.x() < 0)
        return {};
    const QPoint centre = at.toPoint();
    return {shot.copy(QRect(centre - QPoint(20, 20), QSize(40, 40))),
            shot.copy(QRect(centre + QPoint(-90, 17), QSize(180, 16)))};
}

// The caption is drawn in dark text on the pale sea.
int DarkPixels(const QImage& Image)
{
    return CountPixels(Image, [](QRgb P) { return qGray(P) < 90; });
}

} // namespace

TEST(J16SampleIcons, ANewIconTakesAShippedPictureAndItsCaptionAndKeepsThemOverARestart)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J16SampleIcons");
    JWindow main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    ZoomIn(j, main);
    JWindow properties;
    const JWindow picker = OpenPicker(j, main, properties);
    ASSERT_TRUE(picker) << WindowList(j);
    j.Shot("select-icon");
    const QImage offered = j.Grab(picker);
    for (QRgb colour : {HutRoof, CarParkBlue, DangerYellow})
        EXPECT_GT(Pixels(offered, colour), 20)
            << "\"Select Icon\" offers no such picture: " << QColor(colour).name().toStdString();

    // The fifth picture, the car park, by the keys; Return takes it.
    for (int i = 0; i < 4; ++i)
        j.Key("Right");
    j.Key("Return");
    ASSERT_TRUE(j.WaitForNoWindow("Select Icon", 10000, true));
    ASSERT_TRUE(Journey::WaitUntil([&] { return Pixels(j.Grab(properties), CarParkBlue) > 200; }))
        << "the properties do not show the chosen picture";

    j.Click(properties, CaptionField);
    ASSERT_TRUE(j.WaitForActive("New Icon Point")) << WindowList(j);
    j.Key("Ctrl+A");
    j.Type(Caption);
    j.Key("Return");
    ASSERT_TRUE(j.WaitForStill(properties));
    j.Shot("captioned");
    j.Click(properties, CloseButton);
    ASSERT_TRUE(j.WaitForNoWindow(Caption)) << WindowList(j);
    ASSERT_TRUE(j.Activate(main));
    j.MoveMouse(main, {-20, -20});
    ASSERT_TRUE(j.WaitForStill(main));
    // Escape clears the selection: the map draws the icon again without it.
    const QImage selected = j.Grab(main);
    j.Key("Escape");
    Journey::WaitUntil([&] { return j.Grab(main) != selected; }, 5000);
    const TIconOnMap drawn = CarParkOnMap(j, main);
    j.Shot("icon-on-the-map");
    EXPECT_GT(Pixels(drawn.Picture, CarParkBlue), 300) << "the car park is not on the map";
    EXPECT_GT(DarkPixels(drawn.CaptionBand), 60) << "no caption below the icon";
    const QByteArray shipped = Journey::ReadFile(j.File("Padrel.imi"));
    ASSERT_FALSE(shipped.isEmpty()) << "no icon pictures beside the program";
    ASSERT_EQ(j.Close(), 0) << j.Output().toStdString();
    EXPECT_NE(Journey::ReadFile(j.File("Padrel.fad")).indexOf(QByteArray::fromStdString(Caption)),
              -1);
    EXPECT_EQ(Journey::ReadFile(j.File("Padrel.imi")), shipped) << "the pictures were written over";

    main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    ZoomIn(j, main);
    const TIconOnMap again = CarParkOnMap(j, main);
    j.Shot("after-the-restart");
    EXPECT_GT(Pixels(again.Picture, CarParkBlue), 300) << "the car park is gone after the restart";
    EXPECT_LT(DifferingShare(drawn.CaptionBand, again.CaptionBand), 0.02)
        << "the caption is not drawn as before";
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}

TEST(J16SampleIcons, AStripOfTheUsersOwnIsWhatThePickerOffersAndNoStartWritesOverIt)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J16OwnIcons");
    // Two pictures of the user's: a green and an orange square on the mask colour.
    QImage strip(64, 32, QImage::Format_RGB32);
    strip.fill(qRgb(255, 0, 255));
    {
        QPainter p(&strip);
        p.fillRect(4, 4, 24, 24, QColor(0, 160, 0));
        p.fillRect(36, 4, 24, 24, QColor(255, 128, 0));
    }
    QByteArray own;
    QBuffer buffer(&own);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && strip.save(&buffer, "BMP"));
    ASSERT_TRUE(Journey::WriteFile(j.File("Padrel.imi"), own));

    const JWindow main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    ZoomIn(j, main);
    JWindow properties;
    const JWindow picker = OpenPicker(j, main, properties);
    ASSERT_TRUE(picker) << WindowList(j);
    j.Shot("own-icons");
    const QImage offered = j.Grab(picker);
    // The list tints the chosen picture with its highlight.
    EXPECT_GT(CountPixels(offered, [](QRgb P) { return qGreen(P) > 120 && qRed(P) < 60; }), 300);
    EXPECT_GT(Pixels(offered, qRgb(255, 128, 0)), 300);
    EXPECT_LT(Pixels(offered, HutRoof), 5) << "the shipped pictures came instead of the user's";
    j.Key("Escape");
    ASSERT_TRUE(j.WaitForNoWindow("Select Icon", 10000, true));
    j.Click(properties, CloseButton);
    ASSERT_TRUE(j.WaitForNoWindow("New Icon Point")) << WindowList(j);
    ASSERT_EQ(j.Close(), 0) << j.Output().toStdString();
    EXPECT_EQ(Journey::ReadFile(j.File("Padrel.imi")), own) << "the user's pictures were changed";

    // A second start and close leave them as they were too.
    ASSERT_TRUE(j.StartToMap()) << WindowList(j);
    ASSERT_EQ(j.Close(), 0) << j.Output().toStdString();
    EXPECT_EQ(Journey::ReadFile(j.File("Padrel.imi")), own) << "the user's pictures were changed";
}
