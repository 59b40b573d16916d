#include "appframework/dialogs/KAboutBanner.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// A letters bitmap whose glyphs are each two pixels wide and filled with a colour of their own
// (red = character code), glyph height 3, and its delimiters.
void MakeFixtureFont(TBitmap& Letters, TBitmap& Delimiters, int Glyphs = 95)
{
    QImage letters(2 * Glyphs, 4, QImage::Format_RGB32);
    letters.fill(Qt::black);
    QImage marks(2 * Glyphs, 1, QImage::Format_RGB32);
    marks.fill(Qt::white);
    for (int k = 0; k < Glyphs; ++k) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                letters.setPixel(2 * k + x, y, qRgb(32 + k, 10, 20));
        marks.setPixel(2 * k + 1, 0, qRgb(0, 0, 0));
    }
    Letters.Assign(letters);
    Delimiters.Assign(marks);
}

TStringList Pages(std::initializer_list<const char*> Texts)
{
    TStringList list;
    for (const char* t : Texts)
        list.Add(t);
    return list;
}

class AboutBannerTest : public ::testing::Test {
protected:
    AboutBannerTest() : Banner(Letters, Delimiters, Logo), Image(100, 40, QImage::Format_RGB32)
    {
        MakeFixtureFont(Letters, Delimiters);
        Banner.ScanEdges();
        Image.fill(Qt::gray);
    }

    // The red channel of a pixel of the last drawing: the character drawn there, 0 for black.
    int At(int X, int Y)
    {
        Canvas.Release();
        return qRed(Image.pixel(X, Y));
    }
    int32_t Draw(const TStringList& Lines, int32_t Steps)
    {
        return Banner.DrawPage(Lines, Steps, Rect(0, 0, 100, 40), Canvas);
    }

    TBitmap Letters, Delimiters, Logo;
    TKAboutBanner Banner;
    QImage Image;
    TCanvas Canvas{&Image};
};

} // namespace

TEST_F(AboutBannerTest, GlyphEdgesFromTheDelimiters)
{
    EXPECT_EQ(Banner.GlyphCount(), 95);
    EXPECT_EQ(Banner.GlyphHeight(), 3);
    for (int c = 32; c <= 126; ++c) {
        EXPECT_TRUE(Banner.HasGlyph(uint8_t(c)));
        EXPECT_EQ(Banner.GlyphLeft(uint8_t(c)), 2 * (c - 32));
        EXPECT_EQ(Banner.GlyphWidth(uint8_t(c)), 2);
        EXPECT_EQ(Banner.Advance(uint8_t(c)), 3);
    }
    for (int c : {0, 31, 127, 200})
        EXPECT_EQ(Banner.Advance(uint8_t(c)), 0) << c;
}

TEST_F(AboutBannerTest, TypesOneLetterPerStepCentredOnWhatIsTyped)
{
    const TStringList lines = Pages({"AB", "C"});
    // One letter typed: "A" (advance 3) centred in 100 pixels.
    EXPECT_EQ(Draw(lines, 1), 0);
    EXPECT_EQ(At(48, 5), 'A');
    EXPECT_EQ(At(49, 5), 'A');
    EXPECT_EQ(At(50, 5), 0);
    EXPECT_EQ(At(48, 8), 0); // below the glyph height
    // Both letters: the line now starts 1.5 advances further left, with a gap between.
    Draw(lines, 2);
    EXPECT_EQ(At(47, 5), 'A');
    EXPECT_EQ(At(48, 5), 'A');
    EXPECT_EQ(At(49, 5), 0);
    EXPECT_EQ(At(50, 5), 'B');
    EXPECT_EQ(At(51, 5), 'B');
    // The end of the first line costs a step; "C" goes one glyph height and 5 pixels lower.
    Draw(lines, 3);
    EXPECT_EQ(At(48, 13), 0);
    Draw(lines, 4);
    EXPECT_EQ(At(48, 13), 'C');
    EXPECT_EQ(At(49, 13), 'C');
}

TEST_F(AboutBannerTest, StepsLeftOverAfterTheLastLine)
{
    const TStringList lines = Pages({"AB", "C"});
    struct {
        int32_t Steps, LeftOver;
    } const rows[] = {{0, 0}, {4, 0}, {5, 0}, {6, 1}, {45, 40}, {46, 41}};
    for (const auto& r : rows)
        EXPECT_EQ(Draw(lines, r.Steps), r.LeftOver) << r.Steps;
    EXPECT_EQ(Draw(TStringList(), 7), 7);
}

TEST_F(AboutBannerTest, CharactersWithoutGlyphTakeAStepAndDrawNothing)
{
    const TStringList lines = Pages({"A\x01"
                                     "B"});
    Draw(lines, 2);
    EXPECT_EQ(At(48, 5), 'A');
    EXPECT_EQ(At(51, 5), 0);
    Draw(lines, 3);
    // A and B side by side, as if the control character were not there.
    EXPECT_EQ(At(47, 5), 'A');
    EXPECT_EQ(At(50, 5), 'B');
}

TEST_F(AboutBannerTest, PagesCycleAfterThePause)
{
    Banner.SetPages(Pages({"\"AB\",\"C\"", "\"Second page\""}));
    EXPECT_EQ(Banner.PageIndex(), 1);
    EXPECT_EQ(Banner.CurrentPage(), Pages({"AB", "C"}));
    for (int tick = 1; tick <= 45; ++tick) {
        Banner.Tick();
        Banner.Paint(Canvas, 100, 40);
        ASSERT_EQ(Banner.PageIndex(), 1) << tick;
    }
    Banner.Tick();
    Banner.Paint(Canvas, 100, 40);
    EXPECT_EQ(Banner.PageIndex(), 2);
    EXPECT_EQ(Banner.Frame(), 0);
    EXPECT_EQ(Banner.CurrentPage(), Pages({"Second page"}));
    Banner.NextPage();
    EXPECT_EQ(Banner.PageIndex(), 1);

    // One page only: it is typed again.
    Banner.SetPages(Pages({"X"}));
    Banner.NextPage();
    EXPECT_EQ(Banner.PageIndex(), 1);
    EXPECT_EQ(Banner.CurrentPage(), Pages({"X"}));
}

TEST_F(AboutBannerTest, LogoInTwoCorners)
{
    QImage logo(3, 2, QImage::Format_RGB32);
    logo.fill(Qt::white);
    Logo.Assign(logo);
    Draw(TStringList(), 0);
    EXPECT_EQ(At(1, 1), 255);
    EXPECT_EQ(At(3, 2), 255);
    EXPECT_EQ(At(0, 0), 0);
    EXPECT_EQ(At(97, 38), 255);
    EXPECT_EQ(At(99, 39), 255);
    EXPECT_EQ(At(96, 38), 0);
}

TEST(AboutBanner, WithoutPicturesTheBannerIsBlack)
{
    TBitmap letters, delimiters, logo;
    TKAboutBanner banner(letters, delimiters, logo);
    banner.ScanEdges();
    banner.SetPages(Pages({"\"Padrel\""}));
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        TCanvas canvas(&image);
        for (int i = 0; i < 10; ++i) {
            banner.Tick();
            banner.Paint(canvas, 60, 30);
        }
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
}

TEST(AboutBanner, ShortDelimitersLeaveTheLaterCharactersWithoutGlyph)
{
    TBitmap letters, delimiters, logo;
    MakeFixtureFont(letters, delimiters, 10); // the glyphs of " " to ")" only
    TKAboutBanner banner(letters, delimiters, logo);
    banner.ScanEdges();
    EXPECT_EQ(banner.GlyphCount(), 10);
    EXPECT_TRUE(banner.HasGlyph(')'));
    EXPECT_FALSE(banner.HasGlyph('A'));
    QImage image(60, 30, QImage::Format_RGB32);
    TCanvas canvas(&image);
    EXPECT_EQ(banner.DrawPage(Pages({"A!"}), 3, Rect(0, 0, 60, 30), canvas), 0);
}

TEST(AboutLetters, OneMarkedGlyphPerPrintableCharacter)
{
    TBitmap letters, delimiters, logo;
    MakeAboutLetters(letters, delimiters);
    ASSERT_FALSE(letters.Empty());
    EXPECT_EQ(delimiters.Width(), letters.Width());
    EXPECT_EQ(delimiters.Height(), 1);
    TKAboutBanner banner(letters, delimiters, logo);
    banner.ScanEdges();
    EXPECT_EQ(banner.GlyphCount(), 95);
    EXPECT_EQ(banner.GlyphHeight(), letters.Height() - 1);
    // The glyphs cover the bitmap; letters have ink, the blank has none.
    int32_t total = 0;
    for (int c = 32; c <= 126; ++c)
        total += banner.GlyphWidth(uint8_t(c));
    EXPECT_EQ(total, letters.Width());
    const QImage& image = letters.Image();
    auto ink = [&](uint8_t c) {
        int n = 0;
        for (int y = 0; y < banner.GlyphHeight(); ++y)
            for (int x = banner.GlyphLeft(c); x < banner.GlyphLeft(c) + banner.GlyphWidth(c); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) != 0;
        return n;
    };
    EXPECT_EQ(ink(' '), 0);
    for (uint8_t c : {'A', 'P', 'g', '0', '~'})
        EXPECT_GT(ink(c), 0) << c;
}
