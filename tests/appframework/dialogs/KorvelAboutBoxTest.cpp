#include "appframework/dialogs/KorvelAboutBox.h"

#include "appframework/paint/KHiddenCanvas.h"
#include "appframework/paint/PaintPanel.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "tests/support/DialogTestUtils.h"

#include <QDialog>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The pixels of the banner's picture that are not black.
int LitPixels(TKHiddenCanvas& Canvas, int Width, int Height)
{
    TBitmap& bitmap = Canvas.GetBitmap();
    bitmap.Dormant();
    const QImage& image = bitmap.Image();
    int lit = 0;
    for (int y = 0; y < Height && y < image.height(); ++y)
        for (int x = 0; x < Width && x < image.width(); ++x)
            lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return lit;
}

// Runs Action on an about form once its show has finished (its first frame drawn), while
// the show itself still runs: no timer of the form has had a turn yet.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(std::function<void(TKorvelAboutForm*)> Action) : FAction(std::move(Action))
    {
        qApp->installEventFilter(this);
    }
    ~FirstFrame() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Sent once the widget's show (its showEvent included) is over.
        if (Event->type() == QEvent::ShowToParent && FAction)
            if (auto* form = dynamic_cast<TKorvelAboutForm*>(Watched))
                std::exchange(FAction, nullptr)(form);
        return false;
    }

private:
    std::function<void(TKorvelAboutForm*)> FAction;
};

} // namespace

TEST(KorvelAboutBox, TypesItsPagesAndClosesOnAClick)
{
    TKorvelAboutBox box;
    EXPECT_EQ(box.ApplicationName, "Korvel Product");
    EXPECT_EQ(box.Version, "1.00");
    box.ApplicationName = "Padrel";
    box.Version = "2.00";
    box.CaptionAppendStr = "Registered";
    box.DisplayedText.Add("\"Padrel\",\"Maps of New Zealand\"");
    box.UseDefaultLetters();
    TKHiddenCanvas canvas;
    // White before the box draws on it: the first frame must paint the banner black.
    canvas.EnsureSize(463, 237, true);
    canvas.GetBitmap().Canvas().Brush.Color = clWhite;
    canvas.GetBitmap().Canvas().FillRect(TRect(0, 0, 463, 237));

    QString caption;
    QSize size;
    int litAtStart = -1, litLater = -1, timerInterval = 0, frameAtStart = -1;
    // The first frame as the show leaves it, before the event loop can run the letters' timer.
    FirstFrame first([&](TKorvelAboutForm* form) {
        frameAtStart = form->Banner().Frame();
        litAtStart = LitPixels(canvas, form->PP->width(), form->PP->height());
    });
    WhenShown<QDialog>([&](QDialog* d) {
        auto* form = static_cast<TKorvelAboutForm*>(d);
        caption = d->windowTitle();
        size = d->size();
        timerInterval = form->LettersTimer->interval();
        EXPECT_TRUE(form->LettersTimer->isActive());
        EXPECT_EQ(form->PP->GetHiddenCanvas(), &canvas);
        // Let the timer type a few letters.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->Banner().Frame() >= 6; }, 20000));
        QApplication::processEvents();
        form->PPPaint();
        litLater = LitPixels(canvas, form->PP->width(), form->PP->height());
        QTest::mouseClick(form->PP, Qt::LeftButton, {}, QPoint(100, 100));
    });
    box.Execute(&canvas);
    EXPECT_EQ(caption, "About Padrel version 2.00 : Registered");
    EXPECT_EQ(size, QSize(463, 237));
    EXPECT_EQ(timerInterval, 50);
    EXPECT_EQ(frameAtStart, 0);
    EXPECT_EQ(litAtStart, 0); // nothing typed yet: a black banner
    EXPECT_GT(litLater, 0);
}

TEST(KorvelAboutBox, WithoutSuffixOrPicturesTheBannerStaysBlack)
{
    TKorvelAboutBox box;
    box.DisplayedText.Add("\"Only text\"");
    TKHiddenCanvas canvas;
    QString caption;
    int lit = -1;
    WhenShown<QDialog>([&](QDialog* d) {
        auto* form = static_cast<TKorvelAboutForm*>(d);
        caption = d->windowTitle();
        // A few letters' time: they would have been typed by now.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->Banner().Frame() >= 4; }, 20000));
        form->PPPaint();
        lit = LitPixels(canvas, form->PP->width(), form->PP->height());
        d->close();
    });
    box.Execute(&canvas);
    EXPECT_EQ(caption, "About Korvel Product version 1.00");
    EXPECT_EQ(lit, 0);
}

TEST(KorvelAboutBox, TypesNewZealandNamesWholeAlongTheWidth)
{
    TKorvelAboutForm form;
    TKHiddenCanvas canvas;
    form.PP->SetHiddenCanvas(&canvas);
    MakeAboutLetters(form.AllCharsImage, form.FontDelimtersImage);
    form.Pages.Add("Padrel,\"Maps of Aotearoa New Zealand from Te Ika-a-Māui to Rakiura: Lake "
                   "Taupō and its outlet the Waikato, Ōtaki, Whakatāne and Ūawa\",\"ĀĒĪŌŪ āēīōū\"");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 20000));
    TKAboutBanner& banner = form.Banner();
    const int32_t width = form.PP->width();
    const std::vector<std::u32string> lines = banner.LayOut(banner.CurrentPage(), width);
    ASSERT_GE(lines.size(), 4u);
    // The whole page typed: a step for each letter and for each line's end.
    int32_t steps = 0;
    for (const std::u32string& line : lines)
        steps += int32_t(line.size()) + 1;
    while (banner.Frame() < steps)
        banner.Tick();
    form.PPPaint();
    TBitmap& bitmap = canvas.GetBitmap();
    bitmap.Dormant();
    const QImage shot = bitmap.Image().copy(0, 0, width, form.PP->height());
    shot.save("/tmp/padrel-about-banner.png");

    const int32_t room = width - 2 * TKAboutBanner::SideMargin;
    auto lineWidth = [&](const std::u32string& Line) {
        int32_t w = 0;
        for (char32_t c : Line)
            w += banner.Advance(c);
        return w;
    };
    // The long line is filled: each of its lines but the last would not take its next word.
    EXPECT_EQ(lines[0], U"Padrel");
    for (size_t l = 1; l + 2 < lines.size(); ++l) {
        const std::u32string next = lines[l + 1].substr(0, lines[l + 1].find(U' '));
        EXPECT_LE(lineWidth(lines[l]), room) << l;
        EXPECT_GT(lineWidth(lines[l]) + banner.Advance(U' ') + lineWidth(next), room)
            << l << ": " << QString::fromStdU32String(lines[l]).toStdString() << " | "
            << QString::fromStdU32String(lines[l + 1]).toStdString();
    }
    EXPECT_EQ(lines.back(), U"ĀĒĪŌŪ āēīōū");

    // "Taupō" is drawn whole: its ō is the glyph of ō, copied where the line puts it.
    const int32_t glyphHeight = banner.GlyphHeight();
    bool found = false;
    for (size_t l = 0; l < lines.size() && !found; ++l) {
        const size_t at = lines[l].find(U"Taupō");
        if (at == std::u32string::npos)
            continue;
        found = true;
        int32_t x = (width - lineWidth(lines[l])) / 2;
        for (size_t k = 0; k < at + 4; ++k)
            x += banner.Advance(lines[l][k]);
        // The lines move up only when they do not fit.
        const int32_t pitch = glyphHeight + 5;
        const int32_t lift = std::max(0, int32_t(lines.size() - 1) * pitch + glyphHeight + 10 -
                                             form.PP->height());
        const int32_t y = 5 - lift + int32_t(l) * pitch;
        const QImage& letters = form.AllCharsImage.Image();
        const QImage drawn = shot.copy(x, y, banner.GlyphWidth(U'ō'), glyphHeight);
        const QImage glyph =
            letters.copy(banner.GlyphLeft(U'ō'), 0, banner.GlyphWidth(U'ō'), glyphHeight);
        EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB32),
                  glyph.convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_TRUE(found);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        form.grab().save("/tmp/padrel-about-window.png");
    form.close();
}
