// Tides: Ctrl+I opens the tides chart, a click near Nelson on the map makes it Nelson's: its
// heading names the port, and a click on today in its day band shows today's high and low
// waters where the shipped tables put them, at their times and heights. The year button's menu
// then goes to the same days of 2027 and back to 2026, the tides of each year shown.

#include "platform/graphics/Canvas.h"
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <vector>

#ifndef PADREL_SOURCE_DIR
#error "PADREL_SOURCE_DIR names the source tree (for the shipped tide tables)"
#endif

using namespace journeys;

namespace {

// Nelson in metres of the NZ Map Grid, as the place names place it.
const char* const Nelson = "2533797,5993060";
// The chart's heading for the port: its name and place.
const char* const NelsonHeading = "Nelson (41 16 00.00,173 16 00.00)";

struct TideEvent {
    double Day = 0; // hours of the day (NZ standard time) / 24
    double Height = 0;
    bool High = false;
};

// A day's tides at Nelson and the height range of all the port's years, from the tables the
// program's tide file is compiled from ("2026-12-15 H0115 3.5 L0710 1.2 ...").
struct PortTides {
    std::vector<TideEvent> OfDay;
    double Min = 100, Max = -100;
};

std::optional<PortTides> ReadNelsonTides(const QDate& Day)
{
    QFile file(PADREL_SOURCE_DIR "/data/sources/tides.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    PortTides tides;
    bool inPort = false, found = false;
    const QString day = Day.toString("yyyy-MM-dd");
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith("port\t")) {
            inPort = line.split('\t').value(2) == "Nelson";
            continue;
        }
        if (!inPort || line.startsWith('#') || line.isEmpty())
            continue;
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        for (int i = 1; i + 1 < f.size(); i += 2) {
            const QString& t = f[i];
            const TideEvent e{(t.mid(1, 2).toInt() + t.mid(3, 2).toInt() / 60.0) / 24,
                              f[i + 1].toDouble(), t[0] == 'H'};
            // The chart's scale fits every year of the port.
            tides.Min = std::min(tides.Min, e.Height);
            tides.Max = std::max(tides.Max, e.Height);
            if (f[0] == day)
                tides.OfDay.push_back(e);
        }
        found = found || f[0] == day;
    }
    if (!found)
        return std::nullopt;
    return tides;
}

// The years the shipped tables hold, of every port.
std::set<int> TableYears()
{
    QFile file(PADREL_SOURCE_DIR "/data/sources/tides.txt");
    std::set<int> years;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return years;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty() && line[0].isDigit())
            years.insert(line.left(4).toInt());
    }
    return years;
}

bool IsNavy(QRgb P) { return !Differs(P, qRgb(0, 0, 128), 12); }

// The chart's content rectangle in the window: from the top row of its heading band to the
// bottom row of its month band, both navy across the chart.
QRect ChartRect(const QImage& Client)
{
    const int probe = Client.width() / 5;
    int top = 0, bottom = Client.height() - 1;
    while (top < Client.height() && !IsNavy(Client.pixel(probe, top)))
        ++top;
    while (bottom > top && !IsNavy(Client.pixel(probe, bottom)))
        --bottom;
    int left = 0, right = Client.width() - 1;
    while (left < right && !IsNavy(Client.pixel(left, bottom - 1)))
        ++left;
    while (right > left && !IsNavy(Client.pixel(right, bottom - 1)))
        --right;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Band heights of a new chart, from the top: heading, message, moon, time; from the bottom:
// month, week, day, hour.
constexpr int Heading = 17, Message = 15, Moon = 27, Time = 20;
constexpr int Month = 17, Week = 7, DayBand = 14, Hour = 6;

// The top row of the tide curve (blue, outlined in a lighter blue) in a column of the tide
// band; the band's bottom where there is none.
int CurveTop(const QImage& Client, int X, int Top, int Bottom)
{
    for (int y = Top; y < Bottom; ++y) {
        const QRgb p = Client.pixel(X, y);
        if (qBlue(p) >= 200 && qRed(p) <= 180 && qGreen(p) <= 180)
            return y;
    }
    return Bottom;
}

// The heading as the chart draws it: the port in its bold heading font, white on navy, centred.
QImage ExpectedHeading(int Width)
{
    QImage band(Width, Heading, QImage::Format_RGB32);
    TCanvas c;
    c.SetImage(&band);
    c.Brush.Color = TColor(0x800000);
    c.Pen.Color = TColor(0x800000);
    c.FillRect(TRect(0, 0, Width, Heading));
    c.Font = TFont();
    c.Font.SetSize(c.Font.Size() + 2);
    c.Font.Style = fsBold;
    c.Font.Color = clWhite;
    c.Brush.Style = bsClear;
    const int32_t w = c.TextWidth(NelsonHeading);
    // Halves round to even, as the chart rounds them.
    c.TextOut(int32_t(std::nearbyint((Width - w) / 2.0)), (Heading - c.TextHeight("0")) / 2,
              NelsonHeading);
    c.Release();
    return band;
}

// Each of a day's tides (in the chart's 2-day view, DayOffset days from its start) is a peak
// (high water) or a trough (low water) of the curve at its time, as high as its height on the
// chart's scale.
void ExpectCurveThrough(const QImage& Shown, const QRect& Content,
                        const std::vector<TideEvent>& Day, double DayOffset,
                        const PortTides& Tides)
{
    const double perDay = Content.width() / 2.0;
    const int tideTop = Content.top() + Heading + Message + Moon + Time;
    const int tideBottom = Content.bottom() + 1 - Month - Week - DayBand - Hour;
    const double k = (tideBottom - tideTop - 10) / (Tides.Max - Tides.Min);
    for (const TideEvent& e : Day) {
        SCOPED_TRACE((e.High ? "high water at " : "low water at ") +
                     std::to_string(e.Day * 24) + " h, " + std::to_string(e.Height) + " m");
        const int x = Content.left() + int(std::lround((DayOffset + e.Day) * perDay));
        const int y = tideBottom - int(std::lround((e.Height - Tides.Min) * k)) - 5;
        // The height scale covers the chart's right edge.
        if (x >= Content.right() - 16)
            continue;
        int at = CurveTop(Shown, x, tideTop, tideBottom);
        for (int dx : {-1, 1})
            at = e.High ? std::min(at, CurveTop(Shown, x + dx, tideTop, tideBottom))
                        : std::max(at, CurveTop(Shown, x + dx, tideTop, tideBottom));
        EXPECT_NEAR(at, y, 1) << "at column " << x;
        // The curve turns there: within two hours either side it is nowhere further out, and
        // the columns within a pixel of its furthest lie round the tide's time (a column is some
        // seven minutes; the curve's two halves round their heights apart by a pixel).
        const int reach = int(perDay / 12);
        const int from = std::max(Content.left(), x - reach);
        const int to = std::min(Content.right() - 16, x + reach);
        std::vector<int> tops;
        for (int c = from; c <= to; ++c)
            tops.push_back(CurveTop(Shown, c, tideTop, tideBottom));
        const int extreme = e.High ? *std::min_element(tops.begin(), tops.end())
                                   : *std::max_element(tops.begin(), tops.end());
        EXPECT_NEAR(extreme, at, 1) << "further out than at the tide's time";
        int first = -1, last = -1;
        for (int c = from; c <= to; ++c)
            if (std::abs(tops[size_t(c - from)] - extreme) <= 1) {
                first = first < 0 ? c : first;
                last = c;
            }
        EXPECT_NEAR((first + last) / 2.0, x, 3) << "turns at columns " << first << "-" << last;
    }
}

} // namespace

TEST(J04Tides, NelsonsWatersOfToday)
{
    JOURNEY_NEEDS_SCREEN();
    const QDate today = QDate::currentDate();
    const std::optional<PortTides> tides = ReadNelsonTides(today);
    ASSERT_TRUE(tides) << "no tides of Nelson for " << today.toString(Qt::ISODate).toStdString();
    ASSERT_GE(tides->OfDay.size(), 3u);

    Journey j("J04Tides");
    JWindow main = StartPastPreferences(j);
    ASSERT_TRUE(main) << j.Output().toStdString();
    // The map's place, found while no tool window lies over it.
    const QRect map = MainMapRect(j.Grab(main));
    ASSERT_FALSE(map.isEmpty());
    j.Key("Ctrl+i");
    JWindow chart = j.WaitForWindow("Tides & Moonphases", 10000, true);
    ASSERT_TRUE(chart) << "Ctrl+I showed no tides";
    ASSERT_TRUE(j.WaitForStill(chart));
    j.Shot("no-port");

    // A click on the map at Nelson; a popup of the town's map data, if one opens, is closed.
    ASSERT_TRUE(ZoomIn(j, main, 2));
    ASSERT_TRUE(GoTo(j, main, Nelson));
    chart = j.Refresh(chart);
    ASSERT_TRUE(chart);
    const QImage noPort = j.Grab(chart);
    const QImage before = j.GrabScreen();
    j.Click(main, MapCentre(map));
    if (WaitForPopupAt(j, main.Rect.topLeft() + MapCentre(map), before, 2000))
        j.Key("Escape");
    // A busy machine draws the port's chart late; until then the chart holds still as it was.
    Journey::WaitUntil([&] { return j.Grab(chart) != noPort; }, 10000);
    ASSERT_TRUE(j.WaitForStill(chart));
    j.Shot("nelson");

    QImage shown = j.Grab(chart);
    const QRect content = ChartRect(shown);
    ASSERT_GT(content.width(), 200) << "no chart in the window";
    // The heading names Nelson: the band as the chart draws it for that port, the year button
    // at its right left aside.
    const QImage heading = shown.copy(content.left(), content.top(), content.width(), Heading);
    const QImage expected = ExpectedHeading(content.width());
    int wrong = 0;
    for (int y = 0; y < Heading; ++y)
        for (int x = 0; x < content.width() - 44; ++x)
            wrong += Differs(heading.pixel(x, y), expected.pixel(x, y), 60);
    EXPECT_LT(wrong, content.width() * Heading / 50) << "the heading does not name Nelson";

    // The daily view of today: a click on today in the day band. A new chart shows 8 days from
    // 4 days before today, within today's year.
    const QDate yearStart(today.year(), 1, 1), yearEnd(today.year() + 1, 1, 1);
    const int daysFromStart = int(yearStart.daysTo(today));
    const auto viewStart = [&](int Back, int Span) {
        return std::clamp(daysFromStart - Back, 0, int(yearStart.daysTo(yearEnd)) - Span);
    };
    const double perDay8 = content.width() / 8.0;
    const int dayBandY = content.bottom() + 1 - Month - Week - DayBand / 2;
    const int todayX =
        content.left() + int(std::lround((daysFromStart - viewStart(4, 8) + 0.5) * perDay8));
    j.Click(chart, {todayX, dayBandY});
    Journey::WaitUntil([&] { return j.Grab(chart) != shown; }, 10000);
    ASSERT_TRUE(j.WaitForStill(chart));
    j.Shot("today");
    shown = j.Grab(chart);

    ExpectCurveThrough(shown, content, tides->OfDay, daysFromStart - viewStart(0, 2), *tides);

    // The same days in the other years by the year button's menu, 2027 and back to 2026, each
    // showing that year's tides. The menu lists the tables' years, the shown and the current
    // year in order, each a row of the same height.
    const std::set<int> tableYears = TableYears();
    int shownYear = today.year();
    for (const int year : {2027, 2026}) {
        SCOPED_TRACE("the year " + std::to_string(year));
        const QDate day(year, today.month(), today.day());
        const std::optional<PortTides> ofYear = ReadNelsonTides(day);
        ASSERT_TRUE(ofYear) << "no tides of Nelson for " << day.toString(Qt::ISODate).toStdString();
        std::set<int> menuYears = tableYears;
        menuYears.insert(today.year());
        menuYears.insert(shownYear);
        const auto row = menuYears.find(year);
        ASSERT_NE(row, menuYears.end());
        const QImage lastYear = j.Grab(chart);
        j.Click(chart, {content.right() - 20, content.top() + Heading / 2});
        const JWindow menu = j.WaitForPopup();
        ASSERT_TRUE(menu) << "the year button shows no menu";
        j.Shot("year-menu-" + std::to_string(year));
        const double rowHeight = menu.Rect.height() / double(menuYears.size());
        const int index = int(std::distance(menuYears.begin(), row));
        j.Click(menu, {menu.Rect.width() / 2, int((index + 0.5) * rowHeight)});
        ASSERT_TRUE(Journey::WaitUntil([&] { return j.Popups().empty(); })) << "the menu stays";
        if (year != shownYear)
            Journey::WaitUntil([&] { return j.Grab(chart) != lastYear; }, 10000);
        ASSERT_TRUE(j.WaitForStill(chart));
        j.Shot("year-" + std::to_string(year));
        shownYear = year;
        const QDate start(year, 1, 1), end(year + 1, 1, 1);
        const int fromStart = int(start.daysTo(day));
        const int viewFrom = std::clamp(fromStart, 0, int(start.daysTo(end)) - 2);
        ExpectCurveThrough(j.Grab(chart), content, ofYear->OfDay, fromStart - viewFrom, *ofYear);
    }
    EXPECT_EQ(j.Close(), 0);
}
