#include "appframework/mainwindow/KStatusBar.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The x positions inside Rect, on its middle row, that show the button-face colour while the
// highlight lies both left and right of them: the separator lines.
std::vector<int> SeparatorLines(TKStatusBar& Bar, int Width, int Percent)
{
    Bar.ShowStatus(nullptr, "#", "#", Percent);
    QImage image(Width + 20, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    Bar.DrawPanel(painter, QRect(10, 0, Width, 10));
    painter.end();
    const QRgb face = Bar.palette().color(QPalette::Button).rgb();
    const QRgb high = Bar.palette().color(QPalette::Highlight).rgb();
    std::vector<int> lines;
    for (int x = 11; x < 10 + Width - 1; ++x)
        if (image.pixel(x, 5) == face && image.pixel(x - 1, 5) == high &&
            image.pixel(x + 1, 5) == high)
            lines.push_back(x - 10);
    return lines;
}

} // namespace

TEST(KStatusBar, ShowStatusClampsAndKeepsHashTexts)
{
    TKStatusBar bar;
    bar.ShowStatus(nullptr, "Caption", "Message", 250);
    EXPECT_EQ(bar.GetPercent(), 100);
    EXPECT_EQ(bar.PanelText(2), "100");
    bar.ShowStatus(nullptr, "#", "Other", -1);
    EXPECT_EQ(bar.GetPercent(), 100);
    EXPECT_EQ(bar.PanelText(0), "Caption");
    EXPECT_EQ(bar.PanelText(1), "Other");
    bar.ShowLongHint("Short|The long part");
    EXPECT_EQ(bar.PanelText(1), "The long part");
}

TEST(KStatusBar, PanelsTakeTheirShareOfTheWidth)
{
    TKStatusBar bar;
    bar.show();
    bar.resize(402, 20);
    EXPECT_EQ(bar.PanelWidth(0), 100); // Round(100.5) to even
    EXPECT_EQ(bar.PanelWidth(1), 201);
    EXPECT_EQ(bar.PanelWidth(2), 101);
    bar.SetPanel1WidthRatio(0.5);
    EXPECT_EQ(bar.PanelWidth(0), 201);
    EXPECT_EQ(bar.PanelWidth(2), 0);
}

TEST(KStatusBar, PercentageBlocksAreEvenAndAtMostTwenty)
{
    TKStatusBar bar;
    // 100 wide at 100 %: 19 lines 5 apart, the 20th would sit on the right edge.
    std::vector<int> lines = SeparatorLines(bar, 100, 100);
    ASSERT_EQ(lines.size(), 19u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], int(5 * (i + 1)));
    // A width that does not divide by 20: every edge from its own multiple of the step, so the
    // blocks never drift and there are never more than 20.
    lines = SeparatorLines(bar, 137, 100);
    ASSERT_EQ(lines.size(), 19u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], int(std::nearbyint((i + 1) * 137 / 20.0)));
    // Only the filled part gets lines.
    EXPECT_EQ(SeparatorLines(bar, 100, 50).size(), 9u);
}

TEST(KStatusBar, ZeroPercentDrawsOnlyTheBackground)
{
    TKStatusBar bar;
    bar.ShowStatus(nullptr, "#", "#", 0);
    QImage image(60, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    bar.DrawPanel(painter, QRect(0, 0, 60, 10));
    painter.end();
    const QRgb face = bar.palette().color(QPalette::Button).rgb();
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(image.pixel(x, 5), face) << x;
}
