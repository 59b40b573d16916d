#include "tides/KCMoonTidePanel.h"

#include "tides/KCFishingPeriods.h"

#include "appframework/paint/ColorMath.h"
#include "appframework/paint/KHiddenCanvas.h"
#include "appframework/paint/KScrollbar.h"
#include "appframework/paint/PaintPanelHost.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "platform/graphics/Bitmap.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/MenuItems.h"
#include "product/app/PDAppFileCode.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/ZoneSetting.h"
#include "tests/tides/TideChartFixture.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <regex>

namespace {

constexpr double Minute = 1.0 / 1440;
constexpr double Hour = 1.0 / 24;
constexpr int W = 802, H = 200;
// With the sunken border and the bar: content 1..801 across, 1..191 down; bands heading 1-18,
// message 18-33, moon 33-60, time 60-80, tide 80-147, hour 147-153, day 153-167, week 167-174,
// month 174-191.
constexpr int HeadingY = 9, MessageY = 25, MoonY = 45, TimeY = 70, TideY = 110, HourY = 150,
              DayY = 160, WeekY = 170, MonthY = 182;

TDateTime FixedNow()
{
    return EncodeDate(2025, 6, 11) + 15 * Hour;
}

class MoonTidePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClock(&FixedNow);
        Chart = std::make_unique<TKCMoonTidePanel>();
        Chart->Font.Name = "Arial";
        Chart->SetBounds(0, 0, W, H);
    }
    void TearDown() override
    {
        Chart.reset();
        SetClock(nullptr);
    }
    void Show()
    {
        Chart->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Chart.get()));
    }
    // The period with P pixels per day over the 800 columns.
    void Period(TDateTime Start, double PixelsPerDay)
    {
        Chart->SetPeriod(false, true, Start, 800 / PixelsPerDay, true);
    }
    TBitmap& Paint()
    {
        Picture.SetSize(W, H);
        Chart->DrawContent(&Picture.Canvas(), TRect(0, 0, W, H));
        return Picture;
    }
    TColor At(int X, int Y) { return Picture.Canvas().Pixels(X, Y); }
    int Count(TColor Color, const TRect& R)
    {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                n += At(x, y) == ColorToRGB(Color);
        return n;
    }
    void Move(int X, int Y, Qt::MouseButtons Held = Qt::NoButton)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(X, Y), Chart->mapToGlobal(QPointF(X, Y)),
                      Qt::NoButton, Held, Qt::NoModifier);
        QApplication::sendEvent(Chart.get(), &e);
    }
    // Column of a standard time.
    int X(TDateTime T) const
    {
        return RoundHalfEven((T - Chart->GetViewStart()) * 800 / Chart->GetSpan() + 1);
    }

    ZoneSetting Zone{"Pacific/Auckland"};
    TTideChartPort Wellington{"Wellington", -41.2865, 174.7762, 2025};
    std::unique_ptr<TKCMoonTidePanel> Chart;
    TBitmap Picture;
};

// Lends the shared canvas and the application's colour dialog.
class TChartHost : public IKPaintPanelHost {
public:
    TKHiddenCanvas* GetHiddenCanvas() override { return &Canvas; }
    void GetPointBuffer(TPoint*& Buffer, int16_t& Capacity) override
    {
        Buffer = nullptr;
        Capacity = 0;
    }
    TColorDialog* GetColorDialog() override { return &Dialog; }
    TKHiddenCanvas Canvas;
    TColorDialog Dialog;
};

QAction* Find(QMenu* Menu, const std::string& Caption)
{
    for (QAction* a : Menu->actions())
        if (MenuItemCaption(a) == Caption)
            return a;
    return nullptr;
}

// The year menu's captions, each followed by "?" when its tag is another year.
std::vector<std::string> YearCaptions(const TKCMoonTidePanel& Chart)
{
    std::vector<std::string> years;
    for (QAction* a : Chart.GetYearMenu()->actions())
        years.push_back(MenuItemCaption(a) +
                        (std::to_string(MenuItemTag(a)) == MenuItemCaption(a) ? "" : "?"));
    return years;
}

// Opens the year menu by its button (40 pixels at the heading's right) and clicks Year in it.
::testing::AssertionResult ChooseYear(TKCMoonTidePanel& Chart, const std::string& Year)
{
    QTest::mouseClick(&Chart, Qt::LeftButton, Qt::NoModifier, QPoint(Chart.width() - 32, 10));
    QMenu* menu = Chart.GetYearMenu();
    if (!menu->isVisible())
        return ::testing::AssertionFailure() << "the year button shows no menu";
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        item = MenuItemCaption(a) == Year ? a : item;
    if (!item) {
        menu->hide();
        return ::testing::AssertionFailure() << "no " << Year << " in the year menu";
    }
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(MoonTidePanel, PeriodsStayInOneYear)
{
    // A new chart: eight days from four days before today, the bar on that place of the year.
    EXPECT_EQ(Chart->GetViewStart(), EncodeDate(2025, 6, 7));
    EXPECT_EQ(Chart->GetSpan(), 8);
    EXPECT_EQ(Chart->GetYearStart(), EncodeDate(2025, 1, 1));
    EXPECT_EQ(Chart->GetHorzScrollBar().Max, 365);
    EXPECT_EQ(Chart->GetHorzScrollBar().PageSize, 8);
    EXPECT_EQ(Chart->GetHorzScrollBar().GetPosition(), 157);
    EXPECT_EQ(Chart->GetPageWidth(), 8);

    // Early in January the new chart stays in today's year, so it shows today.
    for (const auto& [now, start] :
         {std::pair{EncodeDate(2027, 1, 2) + 9 * Hour, EncodeDate(2027, 1, 1)},
          std::pair{EncodeDate(2027, 1, 5) + 9 * Hour, EncodeDate(2027, 1, 1)},
          std::pair{EncodeDate(2027, 1, 6) + 9 * Hour, EncodeDate(2027, 1, 2)}}) {
        static TDateTime fixed;
        fixed = now;
        SetClock([] { return fixed; });
        TKCMoonTidePanel early;
        EXPECT_EQ(early.GetViewStart(), start);
        EXPECT_EQ(early.GetYearStart(), EncodeDate(2027, 1, 1));
        SetClock(&FixedNow);
    }

    const struct {
        bool KeepYear;
        TDateTime Start;
        double Span;
        TDateTime ViewStart;
        double ViewSpan;
        int Year;
    } cases[] = {
        {false, EncodeDate(2025, 12, 28), 8, EncodeDate(2025, 12, 24), 8, 2025},
        {false, EncodeDate(2025, 3, 1), 75, EncodeDate(2025, 3, 1), 60, 2025},
        {true, EncodeDate(2026, 1, 5), 8, EncodeDate(2025, 12, 24), 8, 2025},
        {true, EncodeDate(2024, 12, 30), 8, EncodeDate(2025, 1, 1), 8, 2025},
        {false, EncodeDate(2024, 12, 30), 4, EncodeDate(2024, 12, 28), 4, 2024},
        {false, EncodeDate(1850, 5, 1), 2, EncodeDate(1900, 1, 1), 2, 1900},
        {false, EncodeDate(3100, 5, 1), 2, EncodeDate(3000, 12, 30), 2, 3000},
    };
    for (const auto& c : cases) {
        Chart->SetPeriod(false, true, EncodeDate(2025, 6, 1), 8, false);
        Chart->SetPeriod(c.KeepYear, true, c.Start, c.Span, false);
        SCOPED_TRACE(DateToStr(c.Start));
        EXPECT_EQ(Chart->GetViewStart(), c.ViewStart);
        EXPECT_EQ(Chart->GetSpan(), c.ViewSpan);
        EXPECT_EQ(DecodeDate(Chart->GetYearStart()).Year, c.Year);
        EXPECT_EQ(Chart->GetHorzScrollBar().Max, IsLeapYear(c.Year) ? 366 : 365);
        EXPECT_EQ(Chart->GetHorzScrollBar().GetPosition(),
                  int(c.ViewStart - Chart->GetYearStart()));
    }

    // The bar moves the period within the year.
    Chart->SetPeriod(false, true, EncodeDate(2025, 6, 1), 8, false);
    Chart->GetHorzScrollBar().SetPosition(40);
    EXPECT_EQ(Chart->GetViewStart(), EncodeDate(2025, 2, 10));
}

TEST_F(MoonTidePanel, PortGivesPlaceAndHeights)
{
    Chart->SetPort(Wellington.Port);
    EXPECT_EQ(Chart->GetLatitude(), -41.2865);
    EXPECT_EQ(Chart->GetLongitude(), 174.7762);
    // Without a port the place of the last one stays for sun and moon.
    Chart->SetPort(nullptr);
    EXPECT_EQ(Chart->GetLatitude(), -41.2865);
    Paint();
    double min, max;
    Wellington.Port->GetHeightRange(min, max);
    EXPECT_EQ(Chart->GetChartData().Latitude, -41.2865);
    EXPECT_EQ(Chart->GetChartData().Port, nullptr);
    EXPECT_EQ(Chart->GetChartData().Min, min);
    EXPECT_EQ(Chart->GetChartData().Max, max);
}

TEST_F(MoonTidePanel, ColoursAndTheColourString)
{
    const TColor initial[] = {0,   32896,    16777215, 16777215, clBtnFace, 8421504, 8388608,
                              128, 16776960, 8421376,  16711680, clBtnFace, 32768,   65280,
                              255, 8421504,  65535,    12632256, 8421504};
    for (int i = 0; i < TideChartColorCount; ++i)
        EXPECT_EQ(Chart->GetColor(i), initial[i]) << i;
    EXPECT_EQ(Chart->GetHeadingTextColor(), clWhite);
    EXPECT_EQ(Chart->GetMessageTextColor(), clBlack);
    EXPECT_EQ(Chart->GetDayTextColor(), clBlack);
    EXPECT_EQ(Chart->GetMonthTextColor(), clWhite);

    Chart->SetColors(TKCMoonTidePanel::GetDefaultColors());
    const TColor defaults[] = {8388608, 16777215, 16777215, 16777215, clBtnFace, 8388608,  16777215,
                               8388608, 16777215, 8388608,  16711680, clBtnFace, 16744448, 32768,
                               65280,   8421504,  65535,    16777215, 12632256};
    for (int i = 0; i < TideChartColorCount; ++i)
        EXPECT_EQ(Chart->GetColor(i), defaults[i]) << i;
    EXPECT_EQ(Chart->GetHeadingTextColor(), clWhite); // navy
    EXPECT_EQ(Chart->GetMessageTextColor(), clBlack); // white
    EXPECT_EQ(Chart->GetDayTextColor(), clWhite);
    EXPECT_EQ(Chart->GetMonthTextColor(), clWhite);

    // A bad item stops the work: what came before it stays, nothing is derived.
    const struct {
        const char* Text;
        std::vector<TColor> Applied;
    } broken[] = {{"1,2,x,4", {1, 2}}, {"1,2", {1, 2}}, {"", {}}, {"5,,7", {5}}, {"1.5,2", {}}};
    for (const auto& b : broken) {
        Chart->SetColors(TKCMoonTidePanel::GetDefaultColors());
        Chart->SetColors(b.Text);
        for (size_t i = 0; i < TideChartColorCount; ++i)
            EXPECT_EQ(Chart->GetColor(int(i)), i < b.Applied.size() ? b.Applied[i] : defaults[i])
                << b.Text << " " << i;
        EXPECT_EQ(Chart->GetHeadingTextColor(), clWhite) << b.Text;
    }

    // A single colour with a text colour derives it.
    Chart->SetColorBandDay(clSilver);
    EXPECT_EQ(Chart->GetDayTextColor(), clBlack);
    Chart->SetColorBandHeading(clWhite);
    EXPECT_EQ(Chart->GetHeadingTextColor(), clBlack);
}

// Clicks in the calendar bands choose a period around the day under the pointer: here
// Wednesday 11 June 2025 at 13:12.
TEST_F(MoonTidePanel, CalendarBandClicksChoosePeriods)
{
    Show();
    const struct {
        int Y;
        TDateTime Start;
        double Span;
        int Position;
    } cases[] = {
        {DayY, EncodeDate(2025, 6, 11), 2, 161},
        {WeekY, EncodeDate(2025, 6, 8), 8, 158},
        {MonthY, EncodeDate(2025, 6, 1), 34, 151},
        {HourY, EncodeDate(2025, 6, 11) + 12 * Hour, 0.5, 161},
    };
    for (const auto& c : cases) {
        Period(EncodeDate(2025, 6, 7), 100);
        QTest::mouseClick(Chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(456, c.Y));
        EXPECT_NEAR(Chart->GetViewStart(), c.Start, 1e-9) << c.Y;
        EXPECT_EQ(Chart->GetSpan(), c.Span) << c.Y;
        EXPECT_EQ(Chart->GetHorzScrollBar().GetPosition(), c.Position) << c.Y;
    }
    // Other buttons and the heading and message bands choose nothing.
    Period(EncodeDate(2025, 6, 7), 100);
    QTest::mouseClick(Chart.get(), Qt::RightButton, Qt::NoModifier, QPoint(456, DayY));
    QTest::mouseClick(Chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(456, MessageY));
    QTest::mouseClick(Chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(456, HeadingY));
    EXPECT_EQ(Chart->GetViewStart(), EncodeDate(2025, 6, 7));
    EXPECT_EQ(Chart->GetSpan(), 8);
}

TEST_F(MoonTidePanel, DraggingMovesThePeriod)
{
    Show();
    Period(EncodeDate(2025, 6, 7), 100);
    QTest::mousePress(Chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(500, TideY));
    Move(300, TideY, Qt::LeftButton);
    // 200 pixels of the 802 of the client area are 200 x 8 / 802 days.
    EXPECT_NEAR(Chart->GetViewStart(), EncodeDate(2025, 6, 7) + 200 * 8.0 / 802, 1e-9);
    EXPECT_EQ(Chart->GetHorzScrollBar().GetPosition(), 158);
    Move(700, TideY, Qt::LeftButton);
    EXPECT_NEAR(Chart->GetViewStart(), EncodeDate(2025, 6, 7) - 200 * 8.0 / 802, 1e-9);
    QTest::mouseRelease(Chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(700, TideY));
    const TDateTime after = Chart->GetViewStart();
    Move(100, TideY);
    EXPECT_EQ(Chart->GetViewStart(), after);
    EXPECT_FALSE(Chart->GetMessageText().empty());
}

TEST_F(MoonTidePanel, PointerReadings)
{
    Chart->SetPort(Wellington.Port);
    Show();
    // 144 pixels a day are ten minutes a column; the 30 seconds keep the minutes off a
    // rounding edge. 11 December is in daylight saving: 13:10 standard is 02:10 pm clock time.
    Chart->SetPeriod(false, true, EncodeDate(2025, 12, 7) + 0.5 * Minute, 800 / 144.0, true);
    const int x = 1 + 4 * 144 + 79;
    const std::string when = "[Thu 11, 02:10 pm (ds)";

    Move(x, MoonY);
    const std::regex moon(R"(\]: Moon(rise|set) at \d\d:\d\d (am|pm) \((New|Waxing Crescent|)"
                          R"(First Quarter|Waxing Gibbous|Full|Waning Gibbous|Third Quarter|)"
                          R"(Waning Crescent)\))");
    std::string text = Chart->GetMessageText();
    EXPECT_EQ(text.substr(0, when.size()), when);
    EXPECT_TRUE(std::regex_match(text.substr(when.size()), moon)) << text;

    Move(x, TimeY);
    text = Chart->GetMessageText();
    EXPECT_EQ(text.substr(0, when.size()), when);
    EXPECT_TRUE(std::regex_match(text.substr(when.size()),
                                 std::regex(R"(\]: Sun(rise|set) at \d\d:\d\d (am|pm))")))
        << text;

    // In the tide band, the height under the pointer and the nearest tide.
    double min, max;
    Wellington.Port->GetHeightRange(min, max);
    const int y = 120;
    const double h = min + (max - min) * (147 - y - 5) / (67.0 - 10);
    Move(x, y);
    text = Chart->GetMessageText();
    const std::string reading = when + ", " + FloatToStrFixed(h, 2) + " m]";
    EXPECT_EQ(text.substr(0, reading.size()), reading) << text;
    EXPECT_TRUE(std::regex_match(
        text.substr(text.find(']')),
        std::regex(R"(\]: (High|Low) tide at \d\d:\d\d (am|pm) \(-?\d+\.\d\dm\))")))
        << text;

    const struct {
        int Y;
        const char* Text;
    } bands[] = {
        {HourY, "Click to select hourly view"},
        {DayY, "Click to select daily view"},
        {WeekY, "Click to select weekly view"},
        {MonthY, "Click to select monthly view"},
        {HeadingY, ""},
        {MessageY, ""},
    };
    for (const auto& b : bands) {
        Move(x, b.Y);
        EXPECT_EQ(Chart->GetMessageText(), b.Text) << b.Y;
    }

    // The message band shows the text at once on the panel's picture; leaving clears it.
    Move(x, WeekY);
    const TRect band(1, 18, 801, 33);
    auto ink = [&] {
        int n = 0;
        for (int yy = band.Top; yy < band.Bottom; ++yy)
            for (int xx = band.Left; xx < band.Right; ++xx)
                n += Chart->Canvas().Pixels(xx, yy) != ColorToRGB(Chart->GetColorBandMessage());
        return n;
    };
    EXPECT_GT(ink(), 20);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Chart.get(), &leave);
    EXPECT_EQ(Chart->GetMessageText(), "");
    EXPECT_EQ(ink(), 0);
}

TEST_F(MoonTidePanel, YearMenuOffersTheYearsOfTheTables)
{
    // The year shown and the current year (2025) come with the years of the tables.
    Chart->SetPeriod(false, true, EncodeDate(2004, 2, 29), 8, true);
    EXPECT_EQ(YearCaptions(*Chart), (std::vector<std::string>{"2004", "2025"}));

    // Without a tree of ports the shown port's own tree is read: every standard port's years,
    // each once, in order, whichever port is shown.
    auto* later = static_cast<TKCStandardPort*>(Wellington.Root->AddChild(112));
    const TBytes y2027 = TTideChartPort::Table(2027);
    later->SetTideData(int32_t(y2027.size()), y2027.data());
    auto* petone = static_cast<TKCAbsPort*>(Wellington.Port->AddChild(114));
    ASSERT_NE(petone, nullptr);
    Chart->SetPort(petone);
    EXPECT_EQ(YearCaptions(*Chart), (std::vector<std::string>{"2004", "2025", "2027"}));
    Chart->SetPeriod(false, true, EncodeDate(2027, 3, 1), 8, true);
    EXPECT_EQ(YearCaptions(*Chart), (std::vector<std::string>{"2025", "2027"}));

    // The tree the owner names counts, also with no port shown; ports loaded into it later
    // are there when the menu opens.
    TTideChartPort napier{"Napier", -39.4833, 176.9167, 2031};
    Chart->SetPortsRoot(napier.Root.get());
    Chart->SetPort(nullptr);
    EXPECT_EQ(YearCaptions(*Chart), (std::vector<std::string>{"2025", "2027", "2031"}));
    auto* added = static_cast<TKCStandardPort*>(napier.Root->AddChild(112));
    const TBytes both = TTideTableWriter().Year(2029).Year(2025).Bytes();
    added->SetTideData(int32_t(both.size()), both.data());
    Show();
    QTest::mouseClick(Chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(770, 10));
    ASSERT_TRUE(Chart->GetYearMenu()->isVisible());
    EXPECT_EQ(YearCaptions(*Chart), (std::vector<std::string>{"2025", "2027", "2029", "2031"}));
    Chart->GetYearMenu()->hide();

    // A damaged record's year, which no chart can show, is not offered.
    const TBytes damaged = TTideTableWriter().Year(65000).Bytes();
    added->SetTideData(int32_t(damaged.size()), damaged.data());
    Chart->UpdateYearMenu();
    EXPECT_EQ(YearCaptions(*Chart), (std::vector<std::string>{"2025", "2027", "2031"}));
}

TEST_F(MoonTidePanel, YearMenuChoosesTheYear)
{
    Show();
    auto* later = static_cast<TKCStandardPort*>(Wellington.Root->AddChild(112));
    const TBytes leap = TTideTableWriter().Year(2028).Bytes();
    later->SetTideData(int32_t(leap.size()), leap.data());
    Chart->SetPort(Wellington.Port);
    Chart->SetPeriod(false, true, EncodeDate(2028, 2, 29), 8, true);
    QMenu* menu = Chart->GetYearMenu();

    // The year button (760..800 across, 2..17 down) pops the menu up below it.
    QTest::mouseClick(Chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(770, 10));
    ASSERT_TRUE(menu->isVisible());
    // Its top-left corner, unless the screen's edge pushes it to the left.
    const QPoint corner = Chart->mapToGlobal(QPoint(760, 16));
    EXPECT_EQ(menu->pos().y(), corner.y());
    EXPECT_EQ(menu->pos().x(),
              std::min(corner.x(), menu->screen()->geometry().right() + 1 - menu->width()));
    // The shown year changes nothing.
    QAction* same = Find(menu, "2028");
    ASSERT_NE(same, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(same).center());
    EXPECT_EQ(Chart->GetViewStart(), EncodeDate(2028, 2, 29));

    // Another year keeps month and day, the last of a shorter month; every year stays on
    // offer, so the way back is there after each choice.
    const struct {
        const char* Year;
        TDateTime Start;
        int Days;
    } choices[] = {
        {"2025", EncodeDate(2025, 2, 28), 365},
        {"2028", EncodeDate(2028, 2, 28), 366},
        {"2025", EncodeDate(2025, 2, 28), 365},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.Year);
        ASSERT_TRUE(ChooseYear(*Chart, c.Year));
        EXPECT_EQ(Chart->GetViewStart(), c.Start);
        EXPECT_EQ(Chart->GetSpan(), 8);
        EXPECT_EQ(Chart->GetHorzScrollBar().Max, c.Days);
        EXPECT_EQ(Chart->GetHorzScrollBar().GetPosition(), 58);
        EXPECT_EQ(YearCaptions(*Chart), (std::vector<std::string>{"2025", "2028"}));
    }
}

TEST_F(MoonTidePanel, ColourMenu)
{
    Show();
    // Not attached until it is enabled.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(400, TideY),
                              Chart->mapToGlobal(QPoint(400, TideY)));
    QApplication::sendEvent(Chart.get(), &request);
    EXPECT_FALSE(Chart->GetColorMenu()->isVisible());
    Chart->EnableColorMenu(true);
    QApplication::sendEvent(Chart.get(), &request);
    QMenu* menu = Chart->GetColorMenu();
    ASSERT_TRUE(menu->isVisible());
    menu->hide();

    const struct {
        const char* Submenu;
        std::vector<std::pair<std::string, int>> Items;
    } layout[] = {
        {"Background Colours",
         {{"Heading Band", 0},
          {"Message Band", 1},
          {"Time Band", 2},
          {"Hour Band (1)", 3},
          {"Hour Band (2)", 4},
          {"Day Band", 5},
          {"Week Band", 6},
          {"Month Band", 7}}},
        {"Tide Band Colours",
         {{"Day", 8},
          {"Night", 9},
          {"Tide", 10},
          {"Tide Height", 11},
          {"Good Fishing", 12},
          {"Great Fishing", 13},
          {"Excellent Fishing", 14}}},
        {"Moon Band Colours",
         {{"Moon Dark Colour", 15}, {"Moon Light Colour", 16}, {"Moon Up", 17}, {"Moon Down", 18}}},
    };
    ASSERT_EQ(menu->actions().size(), 4);
    for (int i = 0; i < 3; ++i) {
        QAction* sub = menu->actions()[i];
        EXPECT_EQ(MenuItemCaption(sub), layout[i].Submenu);
        std::vector<std::pair<std::string, int>> items;
        for (QAction* a : sub->menu()->actions())
            items.emplace_back(MenuItemCaption(a), MenuItemTag(a));
        EXPECT_EQ(items, layout[i].Items);
    }
    EXPECT_EQ(MenuItemCaption(menu->actions()[3]), "Restore Default Colours");

    // A colour item opens the colour dialog on its colour; OK sets it, Cancel does not.
    QAction* tide = Find(menu->actions()[1]->menu(), "Tide");
    QColor shown;
    WhenShown<QColorDialog>([&shown](QColorDialog* D) {
        shown = D->currentColor();
        D->setCurrentColor(QColor(10, 20, 30));
        D->accept();
    });
    tide->trigger();
    EXPECT_EQ(shown, QColor(0, 0, 255));
    EXPECT_EQ(Chart->GetColorTide(), RGB(10, 20, 30));
    WhenShown<QColorDialog>([](QColorDialog* D) {
        D->setCurrentColor(QColor(200, 0, 0));
        D->reject();
    });
    tide->trigger();
    EXPECT_EQ(Chart->GetColorTide(), RGB(10, 20, 30));

    // Restoring the defaults asks first.
    MessageCatcher box(QMessageBox::No);
    menu->actions()[3]->trigger();
    ASSERT_EQ(box.Texts().size(), 1u);
    EXPECT_EQ(box.Texts()[0], "Are you sure you want to restore the default colours?");
    EXPECT_EQ(Chart->GetColorTide(), RGB(10, 20, 30));
    box.SetAnswer(QMessageBox::Yes);
    menu->actions()[3]->trigger();
    EXPECT_EQ(Chart->GetColorTide(), TColor(16711680));
    EXPECT_EQ(Chart->GetColorBandHeading(), TColor(8388608));

    // Connected to the application, the chart uses its shared dialog.
    TChartHost host;
    Chart->ConnectAppControl(host);
    WhenShown<QColorDialog>([](QColorDialog* D) {
        D->setCurrentColor(QColor(0, 99, 0));
        D->accept();
    });
    Find(menu->actions()[2]->menu(), "Moon Up")->trigger();
    EXPECT_EQ(Chart->GetColorBandMoonLight(), RGB(0, 99, 0));
    EXPECT_EQ(host.Dialog.Color, RGB(0, 99, 0));
    EXPECT_EQ(host.Dialog.CustomColors.Count(), 16);
    Chart->DisconnectAppControl();

    // Disabled again, a request shows nothing.
    Chart->EnableColorMenu(false);
    QApplication::sendEvent(Chart.get(), &request);
    EXPECT_FALSE(menu->isVisible());
}

// Drawing, painted into a bitmap of the panel's size.

TEST_F(MoonTidePanel, WithoutAPortTheHeadingSaysSoAndTheTideBandIsEmpty)
{
    Chart->SetColors(TKCMoonTidePanel::GetDefaultColors());
    Chart->TideBandText = "Click the map for tides";
    // The sun of the last port shown stays.
    Chart->SetPort(Wellington.Port);
    Chart->SetPort(nullptr);
    Period(EncodeDate(2025, 6, 7), 100);
    Paint();
    // The heading's text, centred in the band (the year button at the right left out).
    TRect ink(W, H, 0, 0);
    for (int y = 1; y < 18; ++y)
        for (int x = 1; x < 760; ++x)
            if (At(x, y) != ColorToRGB(Chart->GetColorBandHeading())) {
                ink.Left = std::min(ink.Left, x);
                ink.Right = std::max(ink.Right, x + 1);
            }
    TBitmap probe(10, 10);
    probe.Canvas().Font = Chart->Font;
    probe.Canvas().Font.SetSize(Chart->Font.Size() + 2);
    probe.Canvas().Font.Style = fsBold;
    const int width = probe.Canvas().TextWidth("No Port Selected");
    EXPECT_NEAR(ink.Right - ink.Left, width, 3);
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 401, 2);
    // Night, day and the lines between them only: no curve, no fishing, no text.
    const TColor night = ColorToRGB(Chart->GetColorBandTideNight());
    const TColor day = ColorToRGB(Chart->GetColorBandTideDay());
    const TColor edge = BlendColors(night, day, 0.5);
    const int strip = 801 - probe.Canvas().TextWidth("00");
    int others = 0;
    for (int y = 80; y < 147; ++y)
        for (int x = 1; x < strip; ++x)
            others += At(x, y) != night && At(x, y) != day && At(x, y) != edge;
    EXPECT_EQ(others, 0);
    EXPECT_GT(Count(night, TRect(1, 80, strip, 147)), 0);
    EXPECT_GT(Count(day, TRect(1, 80, strip, 147)), 0);
}

TEST_F(MoonTidePanel, FishingPeriodsFromFiftyOnePixelsADay)
{
    Chart->SetPort(Wellington.Port);
    Chart->SetColorGoodFishing(RGB(1, 200, 3));
    Chart->SetColorGreatFishing(RGB(4, 150, 6));
    Chart->SetColorExcellentFishing(RGB(7, 100, 9));
    const TRect tide(1, 80, 780, 147);
    for (double p : {50.0, 51.0, 100.0}) {
        Period(EncodeDate(2025, 6, 7), p);
        Paint();
        const int fishing =
            Count(RGB(1, 200, 3), tide) + Count(RGB(4, 150, 6), tide) + Count(RGB(7, 100, 9), tide);
        EXPECT_GT(Count(Chart->GetColorTide(), tide), 0) << p;
        if (p <= 50)
            EXPECT_EQ(fishing, 0);
        else
            EXPECT_GT(fishing, 0) << p;
    }
    // Every moon event has its major window in the good colour, under the curve.
    const TKTideChartData& d = Chart->GetChartData();
    for (int i = 0; i < d.MoonCount; ++i) {
        const TKMoonChartEvent& e = d.Moon[size_t(i)];
        if (e.X < 10 || e.X > 770)
            continue;
        EXPECT_EQ(At(e.X, 146), RGB(1, 200, 3)) << i;
    }
    // Every minor window but the first event's shows the colour of its rating.
    const TColor rated[] = {RGB(1, 200, 3), RGB(4, 150, 6), RGB(7, 100, 9)};
    for (int i = 1; i < d.MoonCount; ++i) {
        const TKMoonChartEvent& e = d.Moon[size_t(i)];
        const int x = (e.MinorLeft + e.MinorRight) / 2;
        if (x > 10 && x < 770) {
            EXPECT_EQ(At(x, 146), rated[RateMinorWindow(d, e)]) << i;
        }
    }
    // The moon band shows up periods and their discs.
    EXPECT_GT(Count(Chart->GetColorBandMoonLight(), TRect(1, 33, 801, 60)), 0);
    EXPECT_GT(Count(Chart->GetColorMoonLight(), TRect(1, 33, 801, 60)) +
                  Count(Chart->GetColorMoonDark(), TRect(1, 33, 801, 60)),
              0);
}

// The time band's ticks stand at the bottom: none up to 48 pixels a day, every six hours above
// that, every hour from 432.
TEST_F(MoonTidePanel, HourTicksFollowTheScale)
{
    const struct {
        double PixelsPerDay;
        double Step; // days; 0 for none
    } cases[] = {{48, 0}, {49, 0.25}, {431, 0.25}, {432, 1.0 / 24}};
    for (const auto& c : cases) {
        Period(EncodeDate(2025, 6, 10), c.PixelsPerDay);
        Paint();
        int ticks = 0;
        for (int x = 1; x < 801; ++x)
            ticks += At(x, 77) == clBlack;
        if (c.Step == 0) {
            EXPECT_EQ(ticks, 0);
            continue;
        }
        EXPECT_GT(ticks, 0) << c.PixelsPerDay;
        for (TDateTime s = EncodeDate(2025, 6, 10) + c.Step; s < EncodeDate(2025, 6, 11);
             s += c.Step)
            if (X(s) < 801) {
                EXPECT_EQ(At(X(s), 74), clBlack) << c.PixelsPerDay << FormatDateTime(" hh:nn", s);
            }
        // Between two steps the band stays clear above the minor ticks.
        const TDateTime between = EncodeDate(2025, 6, 10) + c.Step / 2 + c.Step / 12;
        EXPECT_EQ(At(X(between), 74), ColorToRGB(Chart->GetColorBandTime())) << c.PixelsPerDay;
    }
}

// Far south the sun stays up at midsummer and down at midwinter: the whole tide band is day
// or night.
TEST_F(MoonTidePanel, DaylightShadingOfPolarDays)
{
    TKCStandardPort* south = static_cast<TKCStandardPort*>(Wellington.Root->AddChild(112));
    south->SetNumber(TKCAbsPort::piLatitude, -80);
    south->SetNumber(TKCAbsPort::piLongitude, 170);
    Chart->SetPort(south);
    const struct {
        TDateTime Start;
        TKTideChartColor Colour;
    } cases[] = {{EncodeDate(2025, 12, 10), tcBandTideDay},
                 {EncodeDate(2025, 6, 10), tcBandTideNight}};
    for (const auto& c : cases) {
        Period(c.Start, 100);
        Paint();
        // The lines that mark sunrise and sunset stand at the ends of the days.
        const TColor edge = BlendColors(ColorToRGB(Chart->GetColorBandTideNight()),
                                        ColorToRGB(Chart->GetColorBandTideDay()), 0.5);
        const TRect row(1, TideY, 780, TideY + 1);
        EXPECT_EQ(Count(Chart->GetColor(c.Colour), row) + Count(edge, row), 779);
        for (int i = 0; i < Chart->GetChartData().DayCount; ++i) {
            const int x = Chart->GetChartData().Days[size_t(i)].LeftX;
            if (x > 2 && x < 779) {
                EXPECT_EQ(At(x, TideY), ColorToRGB(Chart->GetColor(c.Colour))) << x;
            }
        }
    }
}

// On the night the clocks go on (28 September 2025, 02:00) the next midnight stands an hour
// earlier on the axis.
TEST_F(MoonTidePanel, MidnightsAcrossTheChangeToDaylightSaving)
{
    Period(EncodeDate(2025, 9, 26), 100);
    Paint();
    const TColor line = ColorToRGB(clBtnFace), band = ColorToRGB(Chart->GetColorBandTime());
    const struct {
        int X;
        TColor Colour;
    } columns[] = {{101, line}, {201, line}, {297, line}, {301, band}, {397, line}, {401, band}};
    for (const auto& c : columns)
        EXPECT_EQ(At(c.X, 65), c.Colour) << c.X;
}

// A chart squeezed smaller than its bands paints and takes the mouse without harm.
TEST_F(MoonTidePanel, TooSmallForItsBands)
{
    Chart->SetPort(Wellington.Port);
    Show();
    for (const auto& [w, h] : {std::pair(2, 2), std::pair(802, 30), std::pair(30, 200)}) {
        Chart->SetBounds(0, 0, w, h);
        TBitmap small(w, h);
        Chart->DrawContent(&small.Canvas(), TRect(0, 0, w, h));
        const TDateTime start = Chart->GetViewStart();
        for (int y = 0; y < h; y += 3) {
            Move(w / 2, y);
            QTest::mouseClick(Chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(w / 2, y));
        }
        EXPECT_LT(std::fabs(Chart->GetViewStart() - start), 40) << w << "x" << h;
    }
}

namespace {

TDateTime ShippedNow()
{
    return EncodeDate(2026, 12, 17) + 9 * Hour;
}

// The chart on the tide ports the program ships, on 17 December 2026, at Nelson.
class ShippedTidesChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClock(&ShippedNow);
        Root = NewItem<TKCPortsRoot>(nullptr, -1, "Port Data");
        ASSERT_EQ(LoadTidePorts(Root.get(), PADREL_PROGRAM_DIR "/" + std::string(TidePortsFileName),
                                PDAppFileCode),
                  "");
        for (int32_t i = 0; i < Root->GetCount(); ++i)
            if (Root->GetItem(i)->GetName() == "Nelson")
                Nelson = dynamic_cast<TKCAbsPort*>(Root->GetItem(i));
        ASSERT_NE(Nelson, nullptr);
        Chart = std::make_unique<TKCMoonTidePanel>();
        Chart->SetBounds(0, 0, W, H);
        Chart->SetPortsRoot(Root.get());
        Chart->SetPort(Nelson);
        Chart->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Chart.get()));
    }
    void TearDown() override
    {
        Chart.reset();
        Root.reset();
        TKObserverManager::ReleaseInstance();
        TKUniqueIDManager::ReleaseInstance();
        SetClock(nullptr);
    }

    ZoneSetting Zone{"Pacific/Auckland"};
    std::unique_ptr<TKCPortsRoot> Root;
    TKCAbsPort* Nelson = nullptr;
    std::unique_ptr<TKCMoonTidePanel> Chart;
};

} // namespace

TEST_F(ShippedTidesChart, YearMenuGoesToEachYearOfTheTablesAndBack)
{
    Chart->SetPeriod(false, true, EncodeDate(2026, 12, 17), 2, true);
    const std::vector<std::string> years = YearCaptions(*Chart);
    EXPECT_TRUE(std::is_sorted(years.begin(), years.end()) &&
                std::adjacent_find(years.begin(), years.end()) == years.end())
        << ::testing::PrintToString(years);
    for (const char* year : {"2026", "2027"})
        EXPECT_NE(std::find(years.begin(), years.end(), year), years.end()) << year;

    // The afternoon high water of 17 December at Nelson in the LINZ tables, in daylight time
    // (the chart runs an hour behind on standard time).
    const struct {
        const char* Year;
        TDateTime Day;
        int Hour, Minute;
        double Height;
    } linz[] = {
        {"2027", EncodeDate(2027, 12, 17), 13, 16, 4.4},
        {"2026", EncodeDate(2026, 12, 17), 16, 1, 3.6},
        {"2027", EncodeDate(2027, 12, 17), 13, 16, 4.4},
    };
    for (const auto& c : linz) {
        SCOPED_TRACE(c.Year);
        ASSERT_TRUE(ChooseYear(*Chart, c.Year));
        EXPECT_EQ(Chart->GetViewStart(), c.Day);
        EXPECT_EQ(Chart->GetSpan(), 2);
        EXPECT_EQ(YearCaptions(*Chart), years);
        TBitmap picture;
        picture.SetSize(W, H);
        Chart->DrawContent(&picture.Canvas(), TRect(0, 0, W, H));
        const TDateTime at = c.Day + (c.Hour - 1) * Hour + c.Minute * Minute;
        const TKTideChartData& data = Chart->GetChartData();
        const TKTideChartEvent* found = nullptr;
        for (size_t i = 0; i < size_t(data.TideCount); ++i)
            if (data.Tides[i].IsHigh && std::fabs(data.Tides[i].Time - at) <= 6 * Minute)
                found = &data.Tides[i];
        ASSERT_NE(found, nullptr) << "no high water at " << FormatDateTime("yyyy-mm-dd hh:nn", at);
        EXPECT_NEAR(found->Height, c.Height, 0.01);
    }
}
