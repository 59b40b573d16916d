// What a user's icon tells on the map: the caption chosen under "Icon Point Caption" in the
// preferences drawn below a new icon (none, its name, its position) and kept over a restart;
// and a click on an icon with a photo, while the image viewer shows, giving its name and text
// in the hint and the photo itself in the viewer.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include "platform/graphics/Canvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace journeys;

namespace {

// Inland Canterbury, some 800 m across: land all round, where a new icon (100 m) is drawn at
// its picture's own size.
const char* const Inland = "2330000,5750000";

// Places in the preferences (840 x 573): the page "Map Settings", the list "Icon Point
// Caption" on it, and "OK".
const QPoint MapSettingsRow{68, 116};
const QPoint IconCaptionList{741, 309};
const QPoint PreferencesOK{616, 550};

// Places in the properties window of a new icon (236 x 222), on its "Icons" page.
const QPoint CaptionField{132, 67};
const QPoint TextButton{118, 132};
const QPoint PhotosButton{118, 154};
const QPoint CloseButton{156, 207};

// The first shipped picture, a hut, which a new icon takes: its red roof.
constexpr QRgb HutRoof = qRgb(200, 40, 30);
// The land of the sample map.
constexpr QRgb Land = qRgb(238, 232, 205);

const std::string Name = "Hooker Hut";

enum TCaption { cNone, cName, cPosition };

bool Dark(QRgb P)
{
    return qGray(P) < 110;
}

// The smallest rectangle holding the pixels of Area for which Wanted holds; empty for none.
QRect Extent(const QImage& Image, const std::function<bool(QRgb)>& Wanted, const QRect& Area)
{
    QRect found;
    const QRect area = Area.intersected(Image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Wanted(Image.pixel(x, y)))
                found |= QRect(x, y, 1, 1);
    return found;
}

bool ChooseCaption(Journey& J, const JWindow& Main, TCaption Caption)
{
    EXPECT_TRUE(J.Activate(Main));
    J.Key("F10");
    const JWindow prefs = J.WaitForWindow("Preferences", 10000, true);
    if (!prefs || !J.WaitForStill(prefs))
        return false;
    // The preferences may open on the page already: the row then shows no change.
    ClickShowing(J, prefs, MapSettingsRow, 6);
    if (!J.WaitForStill(prefs))
        return false;
    J.Click(prefs, IconCaptionList);
    if (!J.WaitForPopup())
        return false;
    J.Key("Home");
    for (int i = 0; i < Caption; ++i)
        J.Key("Down");
    J.Key("Return");
    if (!J.WaitForStill(prefs))
        return false;
    J.Shot("icon-point-caption-" + std::to_string(Caption));
    J.Click(prefs, PreferencesOK);
    if (!J.WaitForNoWindow("Preferences", 10000, true))
        return false;
    J.Activate(Main);
    J.MoveMouse(Main, {-20, -20});
    return J.WaitForStill(Main);
}

bool ToInland(Journey& J, const JWindow& Main)
{
    return ZoomIn(J, Main, 3) && GoTo(J, Main, Inland) && ZoomIn(J, Main, 8);
}

// Ctrl+Alt+I, the caption typed into its field; the properties window, still open.
JWindow NewNamedIcon(Journey& J, const JWindow& Main)
{
    EXPECT_TRUE(J.Activate(Main));
    J.Key("Ctrl+Alt+i");
    const JWindow properties = J.WaitForWindow("New Icon Point");
    if (!properties || !J.WaitForStill(properties))
        return {};
    J.Click(properties, CaptionField);
    if (!J.WaitForActive("New Icon Point"))
        return {};
    J.Key("Ctrl+A");
    J.Type(Name);
    J.Key("Return");
    if (!J.WaitForStill(properties))
        return {};
    return J.Refresh(properties);
}

bool CloseProperties(Journey& J, const JWindow& Main, const JWindow& Properties)
{
    // A window that a dialog of its own has just left takes a click once it is active again.
    J.Activate(Properties);
    if (!J.WaitForActive(Properties.Title, 10000, true))
        return false;
    J.Click(Properties, CloseButton);
    if (!Journey::WaitUntil([&] { return !J.Refresh(Properties); }))
        return false;
    J.Activate(Main);
    J.MoveMouse(Main, {-20, -20});
    return J.WaitForStill(Main);
}

// The icon on the map as it is drawn now: its picture's rectangle and the ink of what is
// written below it (empty rectangles for none).
struct TDrawnIcon {
    QImage Shot;
    QRect Picture, Caption;
};

// Picture: where the icon's picture was found before, when the map showed it without a caption.
TDrawnIcon DrawnIcon(Journey& J, const JWindow& Main, const QRect& Picture = {})
{
    TDrawnIcon d;
    d.Shot = J.Grab(Main);
    d.Picture = Picture;
    if (d.Picture.isEmpty()) {
        const QPointF roof = Centroid(d.Shot, Near(HutRoof, 10));
        if (roof.x() < 0)
            return d;
        // Down from above the roof to the first row of bare land: the caption lies below that.
        const QPoint at = roof.toPoint();
        const auto drawn = [](QRgb P) { return !Near(Land, 6)(P); };
        int bottom = at.y();
        while (bottom < d.Shot.height() - 1 &&
               !Extent(d.Shot, drawn, QRect(at.x() - 20, bottom + 1, 40, 1)).isEmpty())
            ++bottom;
        d.Picture = Extent(d.Shot, drawn,
                           QRect(QPoint(at.x() - 20, at.y() - 20), QPoint(at.x() + 20, bottom)));
    }
    d.Caption =
        Extent(d.Shot, Dark,
               QRect(d.Picture.left() - 150, d.Picture.bottom() + 1, d.Picture.width() + 300, 18));
    return d;
}

// Text as the map writes an icon's caption: a new icon's text style (Arial 8, black) on the
// land, and the ink's rectangle in it.
QImage Written(const std::string& Text, QRect& Ink)
{
    QImage band(400, 30, QImage::Format_RGB32);
    band.fill(Land);
    TCanvas c;
    c.SetImage(&band);
    c.Font = TFont();
    c.Font.Name = "Arial";
    c.Font.SetSize(8);
    c.Font.Color = clBlack;
    c.Brush.Style = bsClear;
    c.TextOut(10, 5, Text);
    c.Release();
    Ink = Extent(band, Dark, band.rect());
    return band;
}

// The pixels in the ink of Text that differ from what the map shows there (one letter changed
// makes some five to a dozen).
int UnlikeWritten(const TDrawnIcon& Drawn, const std::string& Text)
{
    QRect ink;
    const QImage expected = Written(Text, ink);
    if (ink.isEmpty() || Drawn.Caption.size() != ink.size()) {
        ADD_FAILURE() << "the ink below the icon is " << Drawn.Caption.width() << " x "
                      << Drawn.Caption.height() << ", \"" << Text << "\" would be " << ink.width()
                      << " x " << ink.height();
        return ink.width() * ink.height();
    }
    int wrong = 0;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            wrong += Differs(Drawn.Shot.pixel(Drawn.Caption.topLeft() + QPoint(x, y)),
                             expected.pixel(ink.topLeft() + QPoint(x, y)), 60);
    return wrong;
}

int CentreOffset(const TDrawnIcon& Drawn)
{
    return std::abs(Drawn.Caption.center().x() - Drawn.Picture.center().x());
}

} // namespace

TEST(J18IconInfo, TheCaptionChosenInThePreferencesIsWrittenBelowANewIcon)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J18IconCaptions");
    JWindow main = StartPastPreferences(j);
    ASSERT_TRUE(main) << WindowList(j);
    ASSERT_TRUE(ToInland(j, main));

    // "None": the new icon stands alone.
    ASSERT_TRUE(ChooseCaption(j, main, cNone)) << WindowList(j);
    const JWindow properties = NewNamedIcon(j, main);
    ASSERT_TRUE(properties) << WindowList(j);
    ASSERT_TRUE(CloseProperties(j, main, properties)) << WindowList(j);
    const TDrawnIcon alone = DrawnIcon(j, main);
    j.Shot("caption-none");
    ASSERT_GE(alone.Picture.width(), 20) << "the hut is not on the map";
    EXPECT_TRUE(alone.Caption.isEmpty()) << "something is written below the icon";

    // "Name": its name below it, centred.
    ASSERT_TRUE(ChooseCaption(j, main, cName)) << WindowList(j);
    // The map writes the caption once it draws again, late on a busy machine.
    Journey::WaitUntil([&] { return !DrawnIcon(j, main, alone.Picture).Caption.isEmpty(); });
    ASSERT_TRUE(j.WaitForStill(main));
    const TDrawnIcon named = DrawnIcon(j, main, alone.Picture);
    j.Shot("caption-name");
    ASSERT_FALSE(named.Caption.isEmpty()) << "no caption below the icon";
    EXPECT_LE(UnlikeWritten(named, Name), 2) << "the caption is not the icon's name";
    EXPECT_LE(CentreOffset(named), 2);

    // "Position": where it stands, the centre of the view that Go To gave, in the NZ Map Grid.
    ASSERT_TRUE(ChooseCaption(j, main, cPosition)) << WindowList(j);
    Journey::WaitUntil(
        [&] { return DrawnIcon(j, main, alone.Picture).Caption != named.Caption; });
    ASSERT_TRUE(j.WaitForStill(main));
    const TDrawnIcon placed = DrawnIcon(j, main, alone.Picture);
    j.Shot("caption-position");
    EXPECT_LE(UnlikeWritten(placed, "2330000.0,5750000.0"), 2) << "no position below the icon";
    EXPECT_LE(CentreOffset(placed), 2);

    // "Name" again, kept with the user's data for the next start.
    ASSERT_TRUE(ChooseCaption(j, main, cName)) << WindowList(j);
    ASSERT_EQ(j.Close(), 0) << j.Output().toStdString();
    main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    ASSERT_TRUE(ToInland(j, main));
    j.MoveMouse(main, {-20, -20});
    ASSERT_TRUE(j.WaitForStill(main));
    const TDrawnIcon again = DrawnIcon(j, main);
    j.Shot("caption-after-restart");
    EXPECT_LE(UnlikeWritten(again, Name), 2) << "the name is not written after a restart";
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}

namespace {

const std::vector<std::string> Description = {"Twelve bunks, a stove.", "Water from the", "tank."};

// A photo as a camera leaves one: a JPEG of soft bands with a bright block near its corner.
QImage TakePhoto()
{
    QImage photo(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(60 + x / 2, 90 + y, 160 - x / 3));
    QPainter p(&photo);
    p.fillRect(12, 10, 48, 30, QColor(230, 40, 210));
    return photo;
}

// The top left corner of a picture of Photo's size in Shown whose pixels all lie within a few
// levels of Photo's; (-1, -1) when there is none.
QPoint FindPhoto(const QImage& Shown, const QImage& Photo)
{
    const auto close = [](QRgb A, QRgb B) { return !Differs(A, B, 3); };
    for (int top = 0; top + Photo.height() <= Shown.height(); ++top)
        for (int left = 0; left + Photo.width() <= Shown.width(); ++left) {
            bool all = true;
            for (int y = 0; y < Photo.height() && all; y += all ? 1 : 0)
                for (int x = 0; x < Photo.width() && all; ++x)
                    all = close(Shown.pixel(left + x, top + y), Photo.pixel(x, y));
            if (all)
                return {left, top};
        }
    return {-1, -1};
}

// The pixels of a shown hint that differ from the hint as its window draws Text: on the hint
// colour, wrapped in the window's font, from 2 pixels in. The "Edit..." button in the bottom
// right corner is left aside.
int UnlikeHint(const QImage& Shown, const std::string& Text)
{
    QImage expected = Shown.copy();
    const QRgb back = Shown.pixel(Shown.width() / 2, Shown.height() - 3);
    QPainter p(&expected);
    p.fillRect(QRect(1, 1, expected.width() - 2, expected.height() - 2), QColor(back));
    p.setFont(QApplication::font());
    p.setPen(Qt::black);
    p.drawText(QRect(2, 2, expected.width() - 2, expected.height() - 2),
               int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), QString::fromStdString(Text));
    p.end();
    int wrong = 0;
    for (int y = 1; y < Shown.height() - 26; ++y)
        for (int x = 1; x < Shown.width() - 1; ++x)
            wrong += Differs(Shown.pixel(x, y), expected.pixel(x, y), 60);
    return wrong;
}

} // namespace

TEST(J18IconInfo, AClickOnAnIconShowsItsTextInTheHintAndItsPhotoInTheImageViewer)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J18IconPhoto");
    const QImage taken = TakePhoto();
    const std::string file = j.File("hooker-hut.jpg");
    ASSERT_TRUE(taken.save(QString::fromStdString(file), "JPEG", 90));
    const QImage photo = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(photo.isNull());

    JWindow main = StartPastPreferences(j);
    ASSERT_TRUE(main) << WindowList(j);
    ASSERT_TRUE(ToInland(j, main));
    const JWindow properties = NewNamedIcon(j, main);
    ASSERT_TRUE(properties) << WindowList(j);

    // Its text, three lines, taken with Ctrl+Return.
    j.Click(properties, TextButton);
    ASSERT_TRUE(j.WaitForActive("Text: " + Name, 10000, true)) << WindowList(j);
    for (size_t i = 0; i < Description.size(); ++i) {
        if (i > 0)
            j.Key("Return");
        j.Type(Description[i]);
    }
    j.Shot("text");
    j.Key("Ctrl+Return");
    ASSERT_TRUE(j.WaitForNoWindow("Text: " + Name, 10000, true)) << WindowList(j);

    // Its photo: "Photos/Files", "Add", the file's path typed into the file dialog.
    j.Click(properties, PhotosButton);
    JWindow files = j.WaitForActive("Photos/Files: " + Name, 10000, true);
    ASSERT_TRUE(files) << WindowList(j);
    j.Key("Alt+a");
    ASSERT_TRUE(j.WaitForActive("Select Photo/File Reference", 10000, true)) << WindowList(j);
    j.Type(file);
    j.Key("Return");
    ASSERT_TRUE(j.WaitForNoWindow("Select Photo/File Reference", 10000, true)) << WindowList(j);
    files = j.Refresh(files);
    ASSERT_TRUE(files && j.WaitForStill(files));
    j.Shot("photo-listed");
    // The file name's completion may still float where the file dialog was; a click beside
    // it takes it away, as the user would.
    if (!j.Popups().empty()) {
        j.Click(files, {files.Rect.width() - 60, files.Rect.height() / 2});
        ASSERT_TRUE(Journey::WaitUntil([&] { return j.Popups().empty(); })) << WindowList(j);
    }
    ASSERT_TRUE(j.Activate(files));
    j.Key("Return");
    ASSERT_TRUE(j.WaitForNoWindow("Photos/Files: " + Name, 10000, true)) << WindowList(j);
    ASSERT_TRUE(CloseProperties(j, main, properties)) << WindowList(j);

    // The image viewer (Ctrl+F), then a click on the icon.
    ASSERT_TRUE(j.Activate(main));
    j.Key("Ctrl+f");
    JWindow viewer = j.WaitForWindow("Icon Image Viewer", 10000, true);
    ASSERT_TRUE(viewer) << WindowList(j);
    ASSERT_TRUE(j.WaitForStill(viewer));
    EXPECT_EQ(FindPhoto(j.Grab(viewer), photo), QPoint(-1, -1)) << "a photo before any click";
    main = j.Refresh(main);
    const TDrawnIcon icon = DrawnIcon(j, main);
    ASSERT_GE(icon.Picture.width(), 20) << "the hut is not on the map";
    const QPoint at = icon.Picture.center();
    j.Click(main, at);
    const QPoint screenAt = main.Rect.topLeft() + at;
    JWindow hint;
    ASSERT_TRUE(Journey::WaitUntil([&] {
        for (const JWindow& w : j.Popups())
            if ((w.Rect.topLeft() - screenAt).manhattanLength() <= 2)
                hint = w;
        return bool(hint);
    })) << "no hint at the click";
    ASSERT_TRUE(j.WaitForStill(hint));
    viewer = j.Refresh(viewer);
    ASSERT_TRUE(viewer);
    // The viewer loads the photo in its own time, which may be after the hint shows.
    Journey::WaitUntil([&] { return FindPhoto(j.Grab(viewer), photo) != QPoint(-1, -1); });
    ASSERT_TRUE(j.WaitForStill(viewer));
    j.Shot("clicked");

    // The viewer shows the photo, pixel for pixel as the file holds it.
    const QImage shown = j.Grab(viewer);
    EXPECT_NE(FindPhoto(shown, photo), QPoint(-1, -1)) << "the viewer does not show the photo";

    // The hint: the name, then the text with its one kept break (after the full stop).
    const std::string text =
        Name + "\r\n" + Description[0] + "\r\n" + Description[1] + " " + Description[2];
    const QImage drawn = j.Grab(hint);
    EXPECT_LE(UnlikeHint(drawn, text), 4) << "the hint does not show the name and text";
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}
