// The day band names each day in the longest form that its own column holds: "Friday 4" may
// stand among "Wed 2" and "Thu 3", and a day cut by the band's edge gets a shorter one.

#include "tides/KCMoonTidePanel.h"

#include "platform/core/DateTime.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/ZoneSetting.h"
#include "tests/tides/TideChartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

namespace {

constexpr int W = 802, H = 200;
constexpr int DayTop = 153, DayBottom = 167; // the day band of a 200-pixel chart
constexpr int BandLeft = 1, BandRight = W - 1;

class MoonTideDayNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        Chart = std::make_unique<TKCMoonTidePanel>();
        Chart->Font.Name = "Arial";
        Chart->SetBounds(0, 0, W, H);
        Chart->SetPort(Wellington.Port);
        Probe.Canvas().Font = Chart->Font;
    }
    // The columns of the day band's text inside [Left, Right): first and last column that
    // differ from the band's colour.
    int InkWidth(int Left, int Right)
    {
        const TColor band = ColorToRGB(Chart->GetColorBandDay());
        int first = -1, last = -1;
        for (int x = Left; x < Right; ++x)
            for (int y = DayTop; y < DayBottom; ++y)
                if (Picture.Canvas().Pixels(x, y) != band) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return first < 0 ? 0 : last - first + 1;
    }
    // The label forms of a day, longest first, and the one whose width the ink matches best
    // (3 when there is no ink).
    int FormShown(const TKTideChartDay& Day, int Ink)
    {
        if (Ink == 0)
            return 3;
        const TFormatSettings& f = FormatSettings();
        const std::string number = std::to_string(Day.DayOfMonth);
        const std::string forms[] = {f.LongDayNames[Day.WeekDay - 1] + " " + number,
                                     f.ShortDayNames[Day.WeekDay - 1] + " " + number, number};
        int best = 0;
        for (int i = 1; i < 3; ++i)
            if (std::abs(Probe.Canvas().TextWidth(forms[i]) - Ink) <
                std::abs(Probe.Canvas().TextWidth(forms[best]) - Ink))
                best = i;
        return best;
    }
    // Whether a form fits the day's column clamped to the band, less 4 pixels.
    bool Fits(const TKTideChartDay& Day, int Form)
    {
        const TFormatSettings& f = FormatSettings();
        const std::string number = std::to_string(Day.DayOfMonth);
        const std::string text = Form == 0   ? f.LongDayNames[Day.WeekDay - 1] + " " + number
                                 : Form == 1 ? f.ShortDayNames[Day.WeekDay - 1] + " " + number
                                             : number;
        const int left = std::max(Day.LeftX, BandLeft), right = std::min(Day.RightX, BandRight);
        return Probe.Canvas().TextWidth(text) <= right - left - 4;
    }

    ZoneSetting Zone{"Pacific/Auckland"};
    TTideChartPort Wellington{"Wellington", -41.2865, 174.7762, 2026};
    std::unique_ptr<TKCMoonTidePanel> Chart;
    TBitmap Picture;
    TBitmap Probe{10, 10};
};

TEST_F(MoonTideDayNames, EveryDayShowsTheLongestFormItsOwnWidthHolds)
{
    // From a day a column too narrow for any name to one wide enough for all long names,
    // over a month that starts on a Thursday (1 January 2026) and one of a week.
    const struct {
        TDateTime Start;
        double Span;
    } periods[] = {
        {EncodeDate(2026, 1, 1), 31}, {EncodeDate(2026, 1, 1), 20}, {EncodeDate(2026, 1, 1), 16},
        {EncodeDate(2026, 1, 1), 13}, {EncodeDate(2026, 3, 1), 31}, {EncodeDate(2026, 9, 1), 30},
        {EncodeDate(2026, 2, 1), 28}, {EncodeDate(2026, 1, 5), 7},  {EncodeDate(2026, 1, 1), 60},
    };
    std::set<int> formsSeen;
    bool mixed = false;
    for (const auto& p : periods) {
        SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", p.Start) + " for " + std::to_string(p.Span));
        Chart->SetPeriod(false, true, p.Start, p.Span, true);
        Picture.SetSize(W, H);
        Chart->DrawContent(&Picture.Canvas(), TRect(0, 0, W, H));
        const TKTideChartData& d = Chart->GetChartData();
        ASSERT_GT(d.DayCount, 0);
        std::set<int> forms;
        for (int32_t i = 0; i < d.DayCount; ++i) {
            const TKTideChartDay& day = d.Days[size_t(i)];
            // Between the day's lines, clamped to the band (a cut day has no line there).
            const int left = std::max(day.LeftX + 1, BandLeft);
            const int right = std::min(day.RightX, BandRight);
            if (right <= left)
                continue;
            int longest = 0;
            while (longest < 3 && !Fits(day, longest))
                ++longest;
            const int form = FormShown(day, InkWidth(left, right));
            EXPECT_EQ(form, longest) << "day " << day.DayOfMonth;
            forms.insert(form);
            formsSeen.insert(form);
        }
        mixed = mixed || forms.size() > 1;
    }
    // The periods show every form (and days whose number does not fit), and at least one shows
    // two forms side by side, so the check above has had each case to compare.
    EXPECT_EQ(formsSeen, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(mixed);
}

} // namespace
