/*
 * Encodes small three-colour pictures as JPEG bytes, loads them and samples pixels to see that
 * size, scale, colour and placement survive decoding. Blocks makes the stream, PixelOf and Near
 * compare a decoded pixel with a wanted colour within a tolerance, and FrameSizeAt finds the size
 * fields so that a test can falsify them. The damage tests separate streams that must be refused
 * with a message from one that is merely cut short and must still give a picture.
 */
#include "platform/graphics/JPEGImage.h"

#include "platform/graphics/Bitmap.h"
#include "tests/support/writers/CMIWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Left half red, right half blue, bottom quarter green.
std::vector<uint8_t> Blocks(int W, int H, int Quality = 95, bool Progressive = false)
{
    std::vector<uint32_t> P(size_t(W) * size_t(H));
    // For 100 x 60 the green starts at row 45 (60 * 3 / 4) and the blue at column 50. The samples
    // taken by the tests stay clear of these edges, where compression mixes the colours.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            P[size_t(y) * W + x] = y >= H * 3 / 4 ? 0x00FF00 : x < W / 2 ? 0xFF0000 : 0x0000FF;
    return EncodeJPEGPicture(W, H, P, Quality, false, Progressive);
}

// Each channel within Tol of the colour (0x00BBGGRR).
bool Near(TColor C, TColor Want, int Tol = 24)
{
    // The channels are widened to int so that a difference below zero reaches abs with its sign.
    // The tolerance is there because JPEG does not give back exact colours.
    return std::abs(int(GetRValue(C)) - GetRValue(Want)) <= Tol &&
           std::abs(int(GetGValue(C)) - GetGValue(Want)) <= Tol &&
           std::abs(int(GetBValue(C)) - GetBValue(Want)) <= Tol;
}

TColor PixelOf(const QImage& Image, int X, int Y)
{
    // QRgb keeps red in the high byte and TColor keeps it in the low one, so the channels are
    // taken out and packed again.
    const QRgb P = Image.pixel(X, Y);
    return RGB(uint8_t(qRed(P)), uint8_t(qGreen(P)), uint8_t(qBlue(P)));
}

// The offset of the height word of the first start-of-frame marker.
size_t FrameSizeAt(const std::vector<uint8_t>& J)
{
    // The search starts behind the two-byte start-of-image marker. After FF C0 (baseline) or FF C2
    // (progressive) come two length bytes and one precision byte, so the height is at i + 5 and
    // the width at i + 7. The bound keeps all four size bytes inside the vector.
    for (size_t i = 2; i + 9 < J.size(); ++i)
        if (J[i] == 0xFF && (J[i + 1] == 0xC0 || J[i + 1] == 0xC2))
            return i + 5;
    // No frame can be at offset 0, so 0 serves as "not found" and the caller asserts against it.
    return 0;
}

TEST(JPEGImage, ScalesRoundTheDecodedSizeUp)
{
    for (bool Progressive : {false, true}) {
        const std::vector<uint8_t> J = Blocks(100, 60, 95, Progressive);
        struct Row {
            TJPEGScale Scale;
            int W, H;
        };
        // Sizes round up: an eighth of 100 x 60 is 12.5 x 7.5, which must come out as 13 x 8.
        for (const Row& R : {Row{jsFullSize, 100, 60}, Row{jsHalf, 50, 30}, Row{jsQuarter, 25, 15},
                             Row{jsEighth, 13, 8}}) {
            for (TJPEGPerformance Perf : {jpBestQuality, jpBestSpeed}) {
                TJPEGImage Img;
                Img.Scale = R.Scale;
                Img.Performance = Perf;
                ASSERT_EQ(Img.LoadFromBytes(J.data(), J.size()), "");
                EXPECT_EQ(Img.Width(), R.W) << R.Scale;
                EXPECT_EQ(Img.Height(), R.H) << R.Scale;
                // The blocks stay where they were, at every scale.
                const QImage& Q = Img.Image();
                EXPECT_TRUE(Near(PixelOf(Q, 1, 1), clRed)) << R.Scale << " " << Perf;
                EXPECT_TRUE(Near(PixelOf(Q, R.W - 2, 1), clBlue)) << R.Scale;
                // The last row is green at each scale: at an eighth, row 7 covers source rows from
                // 56 on, and the green starts at 45.
                EXPECT_TRUE(Near(PixelOf(Q, R.W / 2, R.H - 1), clLime)) << R.Scale;
                EXPECT_EQ(qAlpha(Q.pixel(0, 0)), 255);
            }
        }
    }
}

TEST(JPEGImage, GrayscaleDecodesGrey)
{
    const std::vector<uint8_t> J = Blocks(32, 32);
    TJPEGImage Img;
    Img.Grayscale = true;
    ASSERT_EQ(Img.LoadFromBytes(J.data(), J.size()), "");
    EXPECT_EQ(Img.Image().format(), QImage::Format_Grayscale8);
    // Columns 2 and 29 lie in the red and the blue half, and row 2 is far above the green that
    // starts at row 24. Full red has a luminance of about 76 and full blue about 29, so a margin
    // of 20 leaves room for coding loss.
    const QRgb Red = Img.Image().pixel(2, 2);
    const QRgb Blue = Img.Image().pixel(29, 2);
    EXPECT_EQ(qRed(Red), qGreen(Red));
    EXPECT_EQ(qRed(Red), qBlue(Red));
    // Red is lighter than blue in luminance.
    EXPECT_GT(qRed(Red), qRed(Blue) + 20);
}

TEST(JPEGImage, DamagedStreamsAreRefusedWithAMessage)
{
    const std::vector<uint8_t> Good = Blocks(64, 48);
    std::vector<uint8_t> Huge = Good;
    const size_t At = FrameSizeAt(Huge);
    ASSERT_GT(At, 0u);
    // The size fields are stored high byte first, height before width, so 0x9C 0x40 reads as
    // 40000.
    Huge[At] = 0x9C; // height 40000
    Huge[At + 1] = 0x40;
    std::vector<uint8_t> ManyPixels = Good;
    ManyPixels[At] = 0x4E; // 20000 x 20000: each side allowed, the area not
    ManyPixels[At + 1] = 0x20;
    ManyPixels[At + 2] = 0x4E;
    ManyPixels[At + 3] = 0x20;
    const std::vector<uint8_t> Garbage(200, 0x5A);
    const std::vector<uint8_t> HeaderOnly(Good.begin(), Good.begin() + 20);
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Says;
    };
    for (const Case& C : {Case{"garbage", Garbage, "JPEG"}, Case{"cut header", HeaderOnly, "JPEG"},
                          Case{"huge side", Huge, "40000"}, Case{"huge area", ManyPixels, "20000"},
                          Case{"empty", {}, "empty"}}) {
        TJPEGImage Img;
        // A good picture is loaded first, so that the failed load has something to clear.
        ASSERT_EQ(Img.LoadFromBytes(Good.data(), Good.size()), "");
        const std::string E = Img.LoadFromBytes(C.Bytes.data(), C.Bytes.size());
        EXPECT_NE(E.find(C.Says), std::string::npos) << C.Name << ": " << E;
        // A failed load leaves no picture of the one before.
        EXPECT_TRUE(Img.Empty()) << C.Name;
    }
}

TEST(JPEGImage, StreamCutInItsDataStillGivesThePicture)
{
    const std::vector<uint8_t> Good = Blocks(64, 64);
    size_t Scan = 0; // the start-of-scan marker
    for (size_t i = 0; i + 1 < Good.size() && !Scan; ++i)
        if (Good[i] == 0xFF && Good[i + 1] == 0xDA)
            Scan = i;
    ASSERT_GT(Scan, 0u);
    // The cut falls halfway between the scan marker and the end: all headers are kept and the
    // upper rows have their data, which is why only a pixel near the top is checked.
    const std::vector<uint8_t> Cut(Good.begin(), Good.begin() + (Scan + Good.size()) / 2);
    TJPEGImage Img;
    ASSERT_EQ(Img.LoadFromBytes(Cut.data(), Cut.size()), "");
    EXPECT_EQ(Img.Width(), 64);
    EXPECT_TRUE(Near(PixelOf(Img.Image(), 1, 1), clRed));
}

TEST(JPEGImage, DrawsStretchedAndAtItsOwnSize)
{
    const std::vector<uint8_t> J = Blocks(16, 16);
    TJPEGImage Img;
    ASSERT_EQ(Img.LoadFromBytes(J.data(), J.size()), "");
    TBitmap B(40, 30);
    B.Canvas().Brush.Color = clWhite;
    B.Canvas().FillRect(TRect(0, 0, 40, 30));
    // The right and bottom edges are exclusive: columns 10 to 29 and rows 10 to 17 are painted.
    // The 16 rows shrink to 8, so the green quarter takes rows 16 and 17.
    Img.StretchDraw(B.Canvas(), TRect(10, 10, 30, 18));
    EXPECT_TRUE(Near(B.Canvas().Pixels(11, 11), clRed));
    EXPECT_TRUE(Near(B.Canvas().Pixels(28, 11), clBlue));
    EXPECT_TRUE(Near(B.Canvas().Pixels(20, 17), clLime));
    EXPECT_EQ(B.Canvas().Pixels(9, 11), clWhite);
    EXPECT_EQ(B.Canvas().Pixels(30, 11), clWhite);
    EXPECT_EQ(B.Canvas().Pixels(20, 18), clWhite);
    // At its own size the picture covers columns 0 to 15 from row 20 on, and what falls below row
    // 29 is clipped by the bitmap.
    Img.Draw(B.Canvas(), 0, 20);
    EXPECT_TRUE(Near(B.Canvas().Pixels(1, 21), clRed));
    EXPECT_TRUE(Near(B.Canvas().Pixels(14, 21), clBlue));
    EXPECT_EQ(B.Canvas().Pixels(17, 21), clWhite);
}

} // namespace
