// Finding a place by its name and going to a typed position: F3 finds "Whangārei" in the shipped
// name files, a click on its result centres the map on it, Ctrl+G goes to a latitude and
// longitude near Wellington. Where the map stands is read as the user reads it: Go To opens
// on the map's centre, in the position system the preferences chose.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// Places in the preferences (840 x 573) and the main window (780 x 550), as the user finds them.
const QPoint MapSettingsRow{68, 116};
const QPoint PositionTypeBox{548, 93};
const QPoint FirstResultRow{60, 25};
const QPoint OptionsDropDown{379, 22};

// The shipped places (data/sources/places.txt): latitude, longitude.
constexpr double WhangareiLat = -35.73167, WhangareiLong = 174.32391;
constexpr double WellingtonLat = -41.28664, WellingtonLong = 174.77557;

struct LatLong {
    double Lat = 0, Long = 0;
};

// "35 43.89997,174 19.43460" or "41 17 0,174 46 0": degrees, minutes and seconds of a southern
// latitude and an eastern longitude.
std::optional<LatLong> ParseLatLong(const QString& Text)
{
    const QStringList halves = Text.trimmed().split(',');
    if (halves.size() != 2)
        return {};
    double angles[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const QStringList parts = halves[i].trimmed().split(' ', Qt::SkipEmptyParts);
        if (parts.isEmpty() || parts.size() > 3)
            return {};
        double scale = 1;
        for (const QString& part : parts) {
            bool ok = false;
            angles[i] += part.toDouble(&ok) / scale;
            if (!ok)
                return {};
            scale *= 60;
        }
    }
    return LatLong{-angles[0], angles[1]};
}

double MetresBetween(LatLong A, LatLong B)
{
    const double toRad = M_PI / 180, earth = 6371000;
    const double x = (B.Long - A.Long) * toRad * std::cos((A.Lat + B.Lat) / 2 * toRad);
    const double y = (B.Lat - A.Lat) * toRad;
    return earth * std::hypot(x, y);
}

// The centre of the dark mark (a place's symbol) nearest to At within Radius pixels: the mean of
// the dark pixels connected to the nearest one; nothing when none is near.
std::optional<QPointF> DarkMarkNear(const QImage& Image, QPoint At, int Radius)
{
    const auto dark = [&](QPoint P) {
        if (!Image.rect().contains(P))
            return false;
        const QRgb c = Image.pixel(P);
        return std::max({qRed(c), qGreen(c), qBlue(c)}) < 90;
    };
    std::optional<QPoint> seed;
    for (int r = 0; r <= Radius && !seed; ++r)
        for (int dy = -r; dy <= r && !seed; ++dy)
            for (int dx = -r; dx <= r && !seed; ++dx)
                if (std::max(std::abs(dx), std::abs(dy)) == r && dark(At + QPoint(dx, dy)))
                    seed = At + QPoint(dx, dy);
    if (!seed)
        return {};
    std::vector<QPoint> todo{*seed}, mark;
    std::vector<bool> seen(size_t(Image.width()) * Image.height());
    seen[size_t(seed->y()) * Image.width() + seed->x()] = true;
    while (!todo.empty() && mark.size() < 400) {
        const QPoint p = todo.back();
        todo.pop_back();
        mark.push_back(p);
        for (QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + step;
            if (dark(q) && !seen[size_t(q.y()) * Image.width() + q.x()]) {
                seen[size_t(q.y()) * Image.width() + q.x()] = true;
                todo.push_back(q);
            }
        }
    }
    QPointF sum;
    for (QPoint p : mark)
        sum += p;
    return sum / double(mark.size());
}

// Opens Go To on the main window and copies the position it shows, the map's centre.
QString CentreShownByGoTo(Journey& J, const JWindow& Main)
{
    if (!J.Activate(Main))
        return {};
    J.Key("Ctrl+G");
    if (!J.WaitForActive("Go To"))
        return {};
    J.ClearClipboard();
    J.Key("Ctrl+A");
    J.Key("Ctrl+C");
    QString text;
    Journey::WaitUntil([&] { return !(text = J.Clipboard()).isEmpty(); }, 3000);
    return text;
}

} // namespace

TEST(J02FindAndGo, FindAPlaceCentreOnItThenGoToALatitudeAndLongitude)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J02FindAndGo");
    ASSERT_TRUE(j.Start());
    JWindow main = j.WaitForMainWindow();
    ASSERT_TRUE(main) << WindowList(j);

    // The preferences of the first start: positions shown as latitude and longitude (NZGD 2000).
    JWindow preferences = j.WaitForWindow("Preferences");
    ASSERT_TRUE(preferences) << WindowList(j);
    ASSERT_TRUE(journeys::ClickShowing(j, preferences, MapSettingsRow, 6))
        << "Map Settings was not chosen";
    ASSERT_TRUE(j.WaitForStill(preferences));
    j.Click(preferences, PositionTypeBox);
    ASSERT_TRUE(j.WaitForPopup()) << "the list of position systems did not open";
    j.Key("Down");
    j.Key("Down");
    j.Key("Return");
    ASSERT_TRUE(Journey::WaitUntil([&] { return j.Popups().empty(); }));
    ASSERT_TRUE(j.WaitForStill(preferences));
    j.Shot("latitude-longitude-chosen");
    j.Key("Return");
    ASSERT_TRUE(j.WaitForNoWindow("Preferences"));

    // F3: the name typed, every place category chosen, Enter.
    ASSERT_TRUE(j.Activate(main));
    j.Key("F3");
    JWindow search = j.WaitForActive("Search");
    ASSERT_TRUE(search) << WindowList(j);
    j.Type("Whangārei");
    j.Key("Tab");
    j.Key("Home"); // "Restrict Search To": "All Categories (No Road Names)"
    ASSERT_TRUE(j.WaitForStill(search));
    j.Shot("search");
    j.Key("Return");
    JWindow results = j.WaitForWindow("Search Results");
    ASSERT_TRUE(results) << WindowList(j);
    ASSERT_TRUE(j.WaitForStill(results));
    j.Shot("results");

    // A click on the result centres the map on the place.
    const QImage before = j.Grab(main);
    j.Click(results, FirstResultRow);
    ASSERT_TRUE(Journey::WaitUntil([&] { return DifferingShare(before, j.Grab(main)) > 0.2; }))
        << "the map did not move";
    ASSERT_TRUE(j.WaitForStill(main));
    j.Shot("centred-on-whangarei");

    // The map as the user copies it (Options, "Copy Map To Clipboard"): the place's mark sits
    // at its centre.
    ASSERT_TRUE(j.Activate(main));
    j.ClearClipboard();
    j.Click(main, OptionsDropDown);
    ASSERT_TRUE(j.WaitForPopup()) << "no Options menu";
    j.Key("Down");
    j.Key("Return");
    ASSERT_TRUE(j.WaitForActive("Padrel", 10000, true)) << WindowList(j);
    j.Shot("map-copied");
    j.Key("Return");
    const QImage map = j.ClipboardImage();
    ASSERT_FALSE(map.isNull());
    const QPoint centre(map.width() / 2, map.height() / 2);
    const auto mark = DarkMarkNear(map, centre, 8);
    ASSERT_TRUE(mark) << "no place mark near the centre";
    EXPECT_LE(std::hypot(mark->x() - centre.x(), mark->y() - centre.y()), 3.0)
        << "mark at " << mark->x() << "," << mark->y() << " of " << map.width() << "x"
        << map.height();

    // Go To opens on the map's centre: the place's shipped position.
    const QString shown = CentreShownByGoTo(j, main);
    const auto whangarei = ParseLatLong(shown);
    ASSERT_TRUE(whangarei) << shown.toStdString();
    EXPECT_LT(MetresBetween(*whangarei, {WhangareiLat, WhangareiLong}), 20)
        << shown.toStdString();

    // Ctrl+G with a latitude and longitude in Wellington.
    j.Key("Ctrl+A");
    j.Type("41 17 0,174 46 0");
    j.Shot("go-to-typed");
    j.Key("Return");
    ASSERT_TRUE(j.WaitForNoWindow("Go To"));
    ASSERT_TRUE(j.WaitForStill(main));
    j.Shot("centred-on-wellington");
    const QString there = CentreShownByGoTo(j, main);
    const auto wellington = ParseLatLong(there);
    ASSERT_TRUE(wellington) << there.toStdString();
    EXPECT_LT(MetresBetween(*wellington, {-(41 + 17 / 60.0), 174 + 46 / 60.0}), 20)
        << there.toStdString();
    EXPECT_LT(MetresBetween(*wellington, {WellingtonLat, WellingtonLong}), 1500)
        << "in Wellington: " << there.toStdString();
    j.Key("Escape");
    ASSERT_TRUE(j.WaitForNoWindow("Go To"));
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}
