// bench-links: appframework platform
// The platform canvas beside bare QPainter on the same 1920x1080 image, the same labels and
// the same font: text as a map draws its labels (plain, turned, along a road), and lines and
// polygons for reference. Each round draws 1000 of them. Both sides turn the labels into
// QStrings the same way.
#include "appframework/paint/DrawRoutines.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/QtText.h"

#include "RatioReporter.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int ImageWidth = 1920;
constexpr int ImageHeight = 1080;
constexpr int Labels = 1000;

const char* const Names[] = {"Wellington", "Taumarunui", "Ōhakune", "Lake Rotoaira",
                             "Tongariro River", "Waiouru", "SH 1", "Desert Road",
                             "Mount Ruapehu 2797", "Whakapapa Village", "Tūrangi", "Hautu"};

// One label for all the benchmarks: (X, Y) is the top left corner of the text, and P1 to P2 is a
// segment that leaves the same point at Angle, counted anticlockwise.
struct TLabel {
    std::string Text;
    int X, Y;
    int Angle; // degrees
    TPoint P1, P2;
};

// Built once, on the first call, and shared, so that both sides of each comparison draw the same
// labels in the same order.
const std::vector<TLabel>& Placed()
{
    static const std::vector<TLabel> labels = [] {
        std::vector<TLabel> l;
        uint32_t r = 12345;
        // A linear congruential generator with a fixed seed, so every run places the labels alike.
        // The lowest eight bits are dropped because in such a generator they repeat after short
        // periods. Each call advances the state, so adding or moving one shifts every value after
        // it.
        const auto next = [&r](int n) {
            r = r * 1103515245u + 12345u;
            return int((r >> 8) % uint32_t(n));
        };
        for (int i = 0; i < Labels; ++i) {
            TLabel a;
            a.Text = Names[i % std::size(Names)];
            // X runs from 0 to 1719 and Y from 0 to 1059, which leaves room for level text at the
            // right and bottom edges. Turned labels and segments may still leave the image.
            a.X = next(ImageWidth - 200);
            a.Y = next(ImageHeight - 20);
            // Eight directions, as the labels of a few roads: the glyphs of each direction
            // stay in Qt's cache, so what is measured is the drawing, not the rasteriser.
            const int direction = next(8);
            // Gives 15, 60, 105 and so on up to 330 degrees, so no label lies exactly level or
            // upright.
            a.Angle = 15 + 45 * direction;
            a.P1 = {a.X, a.Y};
            const double length = 60 + next(200);
            const double rad = (15 + 45 * direction) * std::numbers::pi / 180;
            // Y grows downward in the image, hence the minus: at 60 degrees and length 100, P2 is
            // 50 to the right of P1 and 87 above it.
            a.P2 = {a.X + int(std::lround(length * std::cos(rad))),
                    a.Y - int(std::lround(length * std::sin(rad)))};
            l.push_back(a);
        }
        return l;
    }();
    return labels;
}

QImage NewImage()
{
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Name, size and colour have their counterparts in LabelFont and the black pens of the QPainter
// benchmarks; change them together, or the two sides no longer draw the same text. The clear brush
// leaves the background behind the letters alone, as drawText does by default.
void UseLabelFont(TCanvas& Canvas)
{
    Canvas.Font.Name = "Arial";
    Canvas.Font.Height = -11;
    Canvas.Font.Color = clBlack;
    Canvas.Brush.Style = bsClear;
}

// The QFont the canvas makes of UseLabelFont's font.
QFont LabelFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    f.setKerning(false);
    return f;
}

// The image, canvas and font are set up before the loop, so the rounds time the drawing and the
// text conversion but not the setup. The other benchmarks here are built the same way.
void BM_TextOut(benchmark::State& State)
{
    QImage image = NewImage();
    TCanvas canvas(&image);
    UseLabelFont(canvas);
    for (auto _ : State)
        for (const TLabel& l : Placed())
            canvas.TextOut(l.X, l.Y, l.Text);
    State.SetItemsProcessed(int64_t(State.iterations()) * Labels);
}
BENCHMARK(BM_TextOut);

void BM_TextOut_QPainter(benchmark::State& State)
{
    QImage image = NewImage();
    QPainter p(&image);
    const QFont font = LabelFont();
    p.setFont(font);
    p.setPen(Qt::black);
    // drawText places the baseline while TextOut places the top of the text, so the ascent is
    // added to Y. The metrics are taken for the image itself so that they match the device drawn
    // on.
    const int ascent = QFontMetrics(font, &image).ascent();
    for (auto _ : State)
        for (const TLabel& l : Placed())
            p.drawText(QPoint(l.X, l.Y + ascent), ToQString(l.Text));
    State.SetItemsProcessed(int64_t(State.iterations()) * Labels);
}
BENCHMARK(BM_TextOut_QPainter);

void BM_RotatedText(benchmark::State& State)
{
    QImage image = NewImage();
    TCanvas canvas(&image);
    UseLabelFont(canvas);
    for (auto _ : State)
        for (const TLabel& l : Placed())
            DrawRotatedText(canvas, l.X, l.Y, l.Text, l.Angle);
    State.SetItemsProcessed(int64_t(State.iterations()) * Labels);
}
BENCHMARK(BM_RotatedText);

void BM_RotatedText_QPainter(benchmark::State& State)
{
    QImage image = NewImage();
    QPainter p(&image);
    const QFont font = LabelFont();
    p.setFont(font);
    p.setPen(Qt::black);
    const int ascent = QFontMetrics(font, &image).ascent();
    for (auto _ : State) {
        for (const TLabel& l : Placed()) {
            // setTransform replaces the previous matrix, so the labels do not add up their turns.
            // Moving first and rotating second turns the text about its own corner. Qt counts
            // positive angles clockwise on the screen, hence the minus.
            p.setTransform(QTransform::fromTranslate(l.X, l.Y).rotate(-l.Angle));
            p.drawText(QPoint(0, ascent), ToQString(l.Text));
        }
        p.resetTransform();
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * Labels);
}
BENCHMARK(BM_RotatedText_QPainter);

void BM_TextAlongLine(benchmark::State& State)
{
    QImage image = NewImage();
    TCanvas canvas(&image);
    UseLabelFont(canvas);
    const TRect clip{0, 0, ImageWidth, ImageHeight};
    for (auto _ : State)
        for (const TLabel& l : Placed())
            DrawTextAlongLine(canvas, clip, l.P1, l.P2, l.Text, 0, true);
    State.SetItemsProcessed(int64_t(State.iterations()) * Labels);
}
BENCHMARK(BM_TextAlongLine);

// The same placement done by hand: measure, turn to the segment, keep upright, draw clipped.
void BM_TextAlongLine_QPainter(benchmark::State& State)
{
    constexpr double pi = std::numbers::pi;
    QImage image = NewImage();
    QPainter p(&image);
    const QFont font = LabelFont();
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics fm(font, &image);
    const int ascent = fm.ascent();
    const double th = fm.ascent() + fm.descent();
    // Matches the clip rectangle that BM_TextAlongLine passes to DrawTextAlongLine.
    p.setClipRect(QRect(0, 0, ImageWidth, ImageHeight));
    for (auto _ : State) {
        for (const TLabel& l : Placed()) {
            const QString text = ToQString(l.Text);
            // The Y difference is taken the other way round, so that the angle counts
            // anticlockwise although Y grows downward. After the next step it lies from 0 up to a
            // full turn.
            double a = std::atan2(double(l.P1.Y - l.P2.Y), double(l.P2.X - l.P1.X));
            if (a < 0)
                a += 2 * pi;
            // Text pointing left would stand on its head, so both left quadrants are turned by
            // half a circle: 150 degrees becomes 330, and 195 becomes 15. The first case ends
            // above 270 degrees, so the second cannot turn it back.
            if (a > pi / 2 && a < pi)
                a += pi;
            if (a >= pi && a < 3 * pi / 2)
                a -= pi;
            const double w = fm.horizontalAdvance(text);
            // The halving is done in whole pixels before the conversion to double, so an odd
            // difference loses its half.
            const double mx = l.P1.X + (l.P2.X - l.P1.X) / 2;
            const double my = l.P1.Y + (l.P2.Y - l.P1.Y) / 2;
            // Goes from the middle of the segment back half the text width along the line, then up
            // half the text height across it, which gives the top left corner of the turned text.
            // For a level line, with text 80 wide and 14 high, that is 40 to the left and 7 above
            // the middle.
            const int x = int(std::lround(mx - std::cos(a) * w / 2 + std::cos(a + pi / 2) * th / 2));
            const int y = int(std::lround(my + std::sin(a) * w / 2 - std::sin(a + pi / 2) * th / 2));
            p.setTransform(QTransform::fromTranslate(x, y).rotate(-std::lround(a / pi * 180)));
            p.drawText(QPoint(0, ascent), text);
        }
        p.resetTransform();
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * Labels);
}
BENCHMARK(BM_TextAlongLine_QPainter);

void BM_Lines(benchmark::State& State)
{
    QImage image = NewImage();
    TCanvas canvas(&image);
    canvas.Pen.Color = clBlack;
    for (auto _ : State)
        for (const TLabel& l : Placed()) {
            canvas.MoveTo(l.P1.X, l.P1.Y);
            canvas.LineTo(l.P2.X, l.P2.Y);
        }
    State.SetItemsProcessed(int64_t(State.iterations()) * Labels);
}
BENCHMARK(BM_Lines);

void BM_Lines_QPainter(benchmark::State& State)
{
    QImage image = NewImage();
    QPainter p(&image);
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
    p.setPen(QPen(Qt::black, 0));
    for (auto _ : State)
        for (const TLabel& l : Placed())
            p.drawLine(l.P1.X, l.P1.Y, l.P2.X, l.P2.Y);
    State.SetItemsProcessed(int64_t(State.iterations()) * Labels);
}
BENCHMARK(BM_Lines_QPainter);

void BM_Polygons(benchmark::State& State)
{
    QImage image = NewImage();
    TCanvas canvas(&image);
    canvas.Pen.Color = clBlack;
    // The canvas colour holds blue in the high byte and red in the low one, so this is the same
    // colour as QColor(0xFF, 0xC0, 0x80) in the QPainter counterpart.
    canvas.Brush.Color = 0x80C0FF;
    for (auto _ : State)
        for (const TLabel& l : Placed()) {
            // A triangle on the label's segment; the third corner is level with P2 and 40 to the
            // right of P1, so sizes and shapes vary with the segment.
            const TPoint pts[] = {l.P1, l.P2, {l.P1.X + 40, l.P2.Y}};
            canvas.Polygon(pts);
        }
    State.SetItemsProcessed(int64_t(State.iterations()) * Labels);
}
BENCHMARK(BM_Polygons);

void BM_Polygons_QPainter(benchmark::State& State)
{
    QImage image = NewImage();
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(QColor(0xFF, 0xC0, 0x80));
    for (auto _ : State)
        for (const TLabel& l : Placed()) {
            const QPoint pts[] = {{l.P1.X, l.P1.Y}, {l.P2.X, l.P2.Y}, {l.P1.X + 40, l.P2.Y}};
            p.drawPolygon(pts, 3);
        }
    State.SetItemsProcessed(int64_t(State.iterations()) * Labels);
}
BENCHMARK(BM_Polygons_QPainter);

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no window is opened.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Has to follow setenv, since Qt picks its platform while the application is constructed. The
    // constructor also takes Qt's own options out of argc and argv before the benchmark library
    // reads them.
    QGuiApplication app(argc, argv);
    // The string is the suffix that tells the reference side of each pair, as in BM_TextOut and
    // BM_TextOut_QPainter, so a new pair should keep to that naming.
    return RunBenchmarksWithRatios(argc, argv, "QPainter");
}
