#include "appframework/dialogs/KAboutBanner.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QImage>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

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
    EXPECT_EQ(banner.GlyphCount(), TKAboutBanner::MaxGlyphs);
    EXPECT_EQ(banner.GlyphHeight(), letters.Height() - 1);
    // The glyphs cover the bitmap; letters have ink, the blank has none.
    int32_t total = 0;
    for (char32_t c = 32; c <= 126; ++c)
        total += banner.GlyphWidth(c);
    for (char32_t c : {U'Ā', U'ā', U'Ē', U'ē', U'Ī', U'ī', U'Ō', U'ō', U'Ū', U'ū'})
        total += banner.GlyphWidth(c);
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

TEST_F(AboutBannerTest, LongLinesBreakBetweenWordsToFitTheWidth)
{
    // Advances of 3 pixels and 100 - 2 x 6 pixels of room: 29 letters to a line.
    auto shown = [&](const std::string& Line) {
        std::vector<std::string> lines;
        for (const std::u32string& l : Banner.LayOut(Pages({Line.c_str()}), 100)) {
            std::string text;
            for (char32_t c : l)
                text += char(c);
            lines.push_back(text);
        }
        return lines;
    };
    using L = std::vector<std::string>;
    struct {
        std::string Line;
        L Shown;
    } const cases[] = {
        {"Short line", {"Short line"}},
        {"", {""}},
        {std::string(29, 'A'), {std::string(29, 'A')}},
        {"Padrel shows the topographic maps of New Zealand",
         {"Padrel shows the topographic", "maps of New Zealand"}},
        // Blanks at a break go; those inside a line stay.
        {"AAAA  BBBBBBBBBBBBBBBBBBBBBB    CCCC", {"AAAA  BBBBBBBBBBBBBBBBBBBBBB", "CCCC"}},
        // A word wider than the room is cut.
        {std::string(31, 'W') + " x", {std::string(29, 'W'), "WW x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.Line), c.Shown) << c.Line;
}

TEST_F(AboutBannerTest, UnquotedWordsOfAPageStayOnOneLine)
{
    Banner.SetPages(Pages({"Maps of New Zealand, \"A \"\"quoted\"\", line\",  last ,"}));
    EXPECT_EQ(Banner.CurrentPage(),
              Pages({"Maps of New Zealand", "A \"quoted\", line", "last", ""}));
}

TEST_F(AboutBannerTest, TheWholePageIsTypedAndTheLinesMoveUpToShowIt)
{
    // Six lines of glyph height 3 and 5 pixels between them do not fit 40 pixels: the last
    // line typed is drawn above the bottom margin, and every letter of it is typed.
    const TStringList lines = Pages({"A", "B", "C", "D", "E", "F"});
    EXPECT_EQ(Draw(lines, 12), 0);
    EXPECT_EQ(At(49, 40 - 5 - 3), 'F');
    EXPECT_EQ(At(49, 40 - 5 - 3 - 8), 'E');
    // Before the lines reach the bottom they stay where they started.
    Draw(lines, 7);
    EXPECT_EQ(At(49, 5), 'A');
    EXPECT_EQ(At(49, 5 + 3 * 8), 'D');
}

TEST(AboutBanner, MacronisedVowelsHaveGlyphsOrShowTheirPlainVowels)
{
    TBitmap letters, delimiters, logo;
    TKAboutBanner banner(letters, delimiters, logo);
    const char32_t macrons[] = {U'Ā', U'ā', U'Ē', U'ē', U'Ī', U'ī', U'Ō', U'ō', U'Ū', U'ū'};
    const char plain[] = "AaEeIiOoUu";
    for (int glyphs : {105, 95}) {
        MakeFixtureFont(letters, delimiters, glyphs);
        banner.ScanEdges();
        ASSERT_EQ(banner.GlyphCount(), glyphs);
        for (int i = 0; i < 10; ++i) {
            const int slot = glyphs == 105 ? 95 + i : plain[i] - 32;
            ASSERT_TRUE(banner.HasGlyph(macrons[i]));
            EXPECT_EQ(banner.GlyphLeft(macrons[i]), 2 * slot) << glyphs << " " << i;
        }
        EXPECT_FALSE(banner.HasGlyph(U'é'));
    }

    // "Taupō" typed: five letters in five steps, the last one the glyph of ō (red 32 + 102).
    MakeFixtureFont(letters, delimiters, 105);
    banner.ScanEdges();
    QImage image(100, 40, QImage::Format_RGB32);
    {
        TCanvas canvas(&image);
        EXPECT_EQ(banner.DrawPage(Pages({"Taupō"}), 6, Rect(0, 0, 100, 40), canvas), 0);
    }
    const int left = (100 - 5 * 3) / 2;
    const int red[] = {'T', 'a', 'u', 'p', 32 + 102};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(qRed(image.pixel(left + 3 * k, 5)), red[k]) << k;
}

TEST(AboutLetters, TheMacronisedVowelsFollowTheAsciiGlyphs)
{
    TBitmap letters, delimiters, logo;
    MakeAboutLetters(letters, delimiters);
    TKAboutBanner banner(letters, delimiters, logo);
    banner.ScanEdges();
    ASSERT_EQ(banner.GlyphCount(), TKAboutBanner::MaxGlyphs);
    // Each has ink of its own, unlike its plain vowel's (the macron above it).
    const QImage& image = letters.Image();
    auto glyph = [&](char32_t c) {
        return image.copy(banner.GlyphLeft(c), 0, banner.GlyphWidth(c), banner.GlyphHeight());
    };
    const std::pair<char32_t, char32_t> pairs[] = {{U'ō', U'o'}, {U'Ā', U'A'}, {U'ū', U'u'}};
    for (auto [macron, vowel] : pairs) {
        EXPECT_GT(banner.GlyphLeft(macron), banner.GlyphLeft(U'~'));
        EXPECT_NE(glyph(macron), glyph(vowel));
    }
}
