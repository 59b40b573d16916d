// bench-links: tides
// One paint of the moon and tide chart (1200 x 320 pixels, a port with a year of tides) for 8,
// 30 and 60 days: the chart data worked out afresh (sun and moon for every day, the tides, the
// curve, the fishing windows) and the nine bands drawn. The floor, in the same run, does the
// same astronomy and tide reads and draws the same bands and curve with a bare QPainter loop on
// the same image; the ratio of the two is printed at the end.
#include "tides/KCAbsPort.h"
#include "tides/KCMoonTidePanel.h"
#include "tides/KCMoonTides.h"

#include "RatioReporter.h"

#include "platform/graphics/Bitmap.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int Width = 1200, Height = 320;
constexpr double Lat = -41.2865, Long = 174.7762, Zone = 12.0;

void Put16(std::vector<uint8_t>& B, size_t At, uint16_t V)
{
    B[At] = uint8_t(V);
    B[At + 1] = uint8_t(V >> 8);
}

// A year of semidiurnal tides: a low or high water every 6 h 12.5 min.
std::vector<uint8_t> TideTable(uint16_t Year)
{
    std::vector<uint8_t> b(TideTableHeaderSize + TideYearRecordSize, 0xFF);
    Put16(b, 0, TideTableTag);
    Put16(b, 4, 1);
    Put16(b, 6, Year);
    int counts[13][32][2] = {};
    const TDateTime first = EncodeDate(Year, 1, 1);
    bool high = false;
    for (double m = 40; m < 365 * 1440.0; m += 372.5, high = !high) {
        const TDateParts d = DecodeDate(first + std::floor(m / 1440));
        const int minute = int(m) % 1440;
        int& n = counts[d.Month][d.Day][high];
        if (n >= 2)
            continue;
        const size_t entry =
            6 + 8 + ((d.Month - 1) * 31 + (d.Day - 1)) * 8 + (high ? 4 : 0) + 2 * n;
        b[entry] = uint8_t(minute / 60 * 10 + minute % 60 / 6);
        const double h = 1.0 + (high ? 0.6 : -0.6) * (1 + 0.3 * std::cos(m / 1440 / 14.77 * 6.283));
        b[entry + 1] = uint8_t(std::lround(h * 10 + 127));
        ++n;
    }
    return b;
}

struct TSetup {
    std::unique_ptr<TKCPortsRoot> Root = NewItem<TKCPortsRoot>(nullptr, 1, "Port Data");
    TKCStandardPort* Port = nullptr;
    TSetup()
    {
        Port = static_cast<TKCStandardPort*>(Root->AddChild(112));
        Port->SetName("Wellington");
        Port->SetNumber(TKCAbsPort::piLatitude, Lat);
        Port->SetNumber(TKCAbsPort::piLongitude, Long);
        const std::vector<uint8_t> t = TideTable(2025);
        Port->SetTideData(int32_t(t.size()), t.data());
    }
};

TSetup& Setup()
{
    static TSetup s;
    return s;
}

void BM_ChartPaint(benchmark::State& State)
{
    TKCMoonTidePanel chart;
    chart.Font.Name = "Arial";
    chart.SetColors(TKCMoonTidePanel::GetDefaultColors());
    chart.SetPort(Setup().Port);
    chart.SetBounds(0, 0, Width, Height);
    chart.SetPeriod(false, true, EncodeDate(2025, 6, 1), double(State.range(0)), false);
    TBitmap picture(Width, Height);
    for (auto _ : State) {
        chart.DrawContent(&picture.Canvas(), TRect(0, 0, Width, Height));
        picture.Dormant();
        benchmark::DoNotOptimize(picture.Canvas().Pixels(Width / 2, Height / 2));
    }
}
BENCHMARK(BM_ChartPaint)->Arg(8)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

// The same work without the chart: the astronomy and tides of every day, then the bands as
// fills, a line per midnight and tide, and the curve as one polygon, on a bare painter.
void BM_ChartPaint_QPainter(benchmark::State& State)
{
    const int days = int(State.range(0));
    const TDateTime start = EncodeDate(2025, 6, 1);
    const double p = (Width - 2) / double(days);
    QImage image(Width, Height, QImage::Format_RGB32);
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    struct TTide {
        double Time, Height;
    };
    std::vector<TTide> tides;
    QPolygon curve;
    for (auto _ : State) {
        tides.clear();
        curve.clear();
        QPainter g(&image);
        g.setFont(font);
        g.fillRect(1, 1, Width - 2, Height - 10, Qt::black);
        const int bands[] = {1, 18, 33, 60, 80, 256, 262, 276, 283, 300};
        for (int i = 0; i + 1 < 10; ++i)
            g.fillRect(1, bands[i], Width - 2, bands[i + 1] - bands[i], QColor(255, 255, 255 - i));
        for (int d = -1; d <= days; ++d) {
            TDateTime rise, set;
            uint8_t state;
            SunRiseSet(Lat, Long, Zone, start + d, rise, set, state);
            g.fillRect(int((rise - start) * p), 80, int((set - rise) * p), 176, Qt::cyan);
            MoonRiseSet(Lat, Long, Zone, start + d, rise, set, state);
            benchmark::DoNotOptimize(MoonAge(Zone / 24, start + d));
            g.fillRect(int((rise - start) * p), 33, 20, 27, Qt::white);
            TKTideDayRecord rec;
            rec.Date = start + d;
            if (Setup().Port->GetDayTides(rec))
                for (auto [t, h] :
                     {std::pair(rec.LW1Time, rec.LW1Height), std::pair(rec.HW1Time, rec.HW1Height),
                      std::pair(rec.LW2Time, rec.LW2Height), std::pair(rec.HW2Time, rec.HW2Height)})
                    if (t >= 0)
                        tides.push_back({t, h});
            g.setPen(Qt::gray);
            g.drawLine(int(d * p) + 1, 60, int(d * p) + 1, 80);
            g.setPen(Qt::black);
            g.drawText(int(d * p) + 10, 270, QString::number(d));
        }
        std::sort(tides.begin(), tides.end(),
                  [](const TTide& A, const TTide& B) { return A.Time < B.Time; });
        for (size_t i = 1; i < tides.size(); ++i) {
            const int x0 = int((tides[i - 1].Time - start) * p),
                      x1 = int((tides[i].Time - start) * p);
            const int y0 = 251 - int(tides[i - 1].Height * 80),
                      y1 = 251 - int(tides[i].Height * 80);
            for (int x = std::max(x0, 1); x < x1 && x < Width - 1; ++x)
                curve << QPoint(
                    x, int(y0 + (y1 - y0) * (1 - std::cos(M_PI * (x - x0) / (x1 - x0))) / 2));
            g.drawLine(x1, 70, x1, 80);
        }
        if (!curve.isEmpty()) {
            curve << QPoint(curve.last().x(), 256) << QPoint(curve.first().x(), 256);
            g.setPen(QColor(128, 128, 255));
            g.setBrush(Qt::blue);
            g.drawPolygon(curve);
        }
        g.end();
        benchmark::DoNotOptimize(image.pixel(Width / 2, Height / 2));
    }
}
BENCHMARK(BM_ChartPaint_QPainter)->Arg(8)->Arg(30)->Arg(60)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Pacific/Auckland", 1);
    QApplication app(argc, argv);
    return RunBenchmarksWithRatios(argc, argv, "QPainter");
}
