/*
 * Checks the parsers that turn text and image sources into rings, lines, contours, places, peaks
 * and a relief, then the file readers on top of them and the point-in-ring test. A parser answers
 * with an empty string on success and otherwise with a message that starts with the damaged line,
 * and a failed parse has to leave its output empty. Good input is compared value by value. Damaged
 * input runs through tables that pair a text with the start of its message, so a message may grow
 * at its end without breaking a row.
 */
#include "tools/SampleSources.h"

#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// The file is closed when the function returns, so a reader called next finds all of its bytes.
void WriteFile(const std::string& Name, std::string_view Data)
{
    // Text mode would turn each \n into \r\n on Windows and change raster bytes too.
    std::ofstream out(Name, std::ios::binary);
    // The length comes from the view, so a zero byte in the data is written like any other.
    out.write(Data.data(), std::streamsize(Data.size()));
}

// A PGM of the given size with its bounds comment and Pixels as the raster.
std::string Pgm(int W, int H, std::string_view Bounds, std::string_view Pixels)
{
    return "P5\n# test image\n" + std::string(Bounds) + "\n" + std::to_string(W) + " " +
           std::to_string(H) + "\n255\n" + std::string(Pixels);
}

// Text is a plain C string, so a row cannot carry a zero byte.
struct TDamaged {
    const char* Text;
    const char* Error; // the start of the expected message
};

// T appears in no parameter, so the caller names it, while the type of the parser is deduced.
template <class T, class Parse> void ExpectDamaged(const TDamaged& C, Parse ParseFn)
{
    // One element is put in beforehand: the check for empty output then proves that the parser
    // cleared it, not just that it added nothing.
    std::vector<T> out(1);
    const std::string err = ParseFn(C.Text, out);
    // Only as much of the message as the row spells out is compared. A parse that wrongly succeeds
    // gives an empty string and fails here as well.
    EXPECT_EQ(err.substr(0, std::string(C.Error).size()), C.Error) << C.Text << " gave " << err;
    EXPECT_TRUE(out.empty()) << "a damaged text left output behind: " << C.Text;
}

} // namespace

TEST(SampleSources, ReadsRingsLinesAndContours)
{
    std::vector<TSampleRing> rings;
    // The first ring ends its lines with \r\n and the second with \n, comments and a blank line
    // stand between them, and the last point has no line end.
    ASSERT_EQ(ParseSampleRings("# how it was made\r\n"
                               "ring 1 3\r\n174.00000 -41.00000\r\n175.5 -41\r\n175 -40.25\r\n"
                               "\n# a lake\nring 2 4\n1 1\n2 1\n2 2\n1 2",
                               rings),
              "");
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].Level, 1);
    EXPECT_EQ(rings[0].Points, (std::vector<TGeoPoint>{{174, -41}, {175.5, -41}, {175, -40.25}}));
    EXPECT_EQ(rings[1].Level, 2);
    EXPECT_EQ(rings[1].Points.size(), 4u);

    std::vector<TSampleLine> lines;
    // Level 0 is valid for a line; the damaged rows further down show 11 refused.
    ASSERT_EQ(ParseSampleLines("line 0 2\n172.1 -43.2\n172.2 -43.3\n", lines), "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Level, 0);
    EXPECT_EQ(lines[0].Points[1], (TGeoPoint{172.2, -43.3}));

    std::vector<TSampleContour> contours;
    // A contour carries a height where rings and lines carry a level, and it may be negative.
    ASSERT_EQ(ParseSampleContours("contour -200 2\n1 1\n2 2\ncontour 1600 2\n3 3\n4 4\n", contours),
              "");
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(contours[0].Height, -200);
    EXPECT_EQ(contours[1].Height, 1600);

    // Steps in whole 1e-5 degrees add up without drift.
    ASSERT_EQ(ParseSampleRings("ring 1 4 steps\n172.00001 -41.50000\n-1 3\n250000 -99999\n0 1\n",
                               rings),
              "");
    // The vector still held two rings from the first parse, so a size of one shows that a parse
    // replaces the content instead of adding to it.
    ASSERT_EQ(rings.size(), 1u);
    // With "steps" only the first point is absolute. The step -1 3 leads from 172.00001 -41.50000
    // to 172.00000 -41.49997, and 250000 -99999 from there to 174.50000 -42.49996.
    EXPECT_EQ(rings[0].Points,
              (std::vector<TGeoPoint>{
                  {172.00001, -41.5}, {172.0, -41.49997}, {174.5, -42.49996}, {174.5, -42.49995}}));

    // A text without shapes is no error, but it still clears the ring read before.
    EXPECT_EQ(ParseSampleRings("# only a comment\n", rings), "");
    EXPECT_TRUE(rings.empty());
}

TEST(SampleSources, NamesTheDamagedLineOfAShapeFile)
{
    const TDamaged rings[] = {
        {"ring 1 3\n1 1\n2 2\n", "line 3: the file ends after 2 of 3 points of the ring of line 1"},
        {"ring 1 3\n1 1\n2 x\n3 3\n", "line 3: expected \"<longitude> <latitude>\""},
        {"ring 1 3\n1 1\n2 2 2\n3 3\n", "line 3: expected \"<longitude> <latitude>\""},
        {"ring 1 3\n1 1\n2\n3 3\n", "line 3: expected \"<longitude> <latitude>\""},
        {"ring 1 3\n1 95\n2 2\n3 3\n", "line 2: expected \"<longitude> <latitude>\""},
        {"ring 1 3\n400 1\n2 2\n3 3\n", "line 2: expected \"<longitude> <latitude>\""},
        {"ring 1 3\nnan 1\n2 2\n3 3\n", "line 2: expected \"<longitude> <latitude>\""},
        {"ring 1 3\n1 inf\n2 2\n3 3\n", "line 2: expected \"<longitude> <latitude>\""},
        {"ring 1 3\n1 1\n2 2\n3 3\nring 1\n", "line 5: expected \"ring <level> <points> [steps]\""},
        {"ring 1 3 steps\n1 1\n2 2.5\n3 3\n", "line 3: expected a step"},
        {"ring 1 3 steps\n1 1\n2 9000000\n3 3\n", "line 3: expected a step"},
        {"ring 1 3 stairs\n1 1\n2 2\n3 3\n", "line 1: expected \"ring <level> <points> [steps]\""},
        {"ring 1 3\n1 1\n2 2\n3 3\n4 4\n", "line 5: expected \"ring <level> <points> [steps]\""},
        {"line 1 2\n1 1\n2 2\n", "line 1: expected \"ring <level> <points> [steps]\""},
        {"ring 5 3\n1 1\n2 2\n3 3\n", "line 1: bad level \"5\""},
        {"ring one 3\n", "line 1: bad level \"one\""},
        {"ring 1 2\n1 1\n2 2\n", "line 1: bad number of points \"2\" (a ring has at least 3)"},
        {"ring 1 -3\n", "line 1: bad number of points \"-3\""},
        {"ring 1 99999999999999\n1 1\n", "line 2: the file ends after 1 of 99999999999999 points"},
        {"ring 1 99999999999999999999999\n", "line 1: bad number of points"},
        {"# comment\n\nring 1 3\n1 1\n\n2 2\n", "line 6: the file ends after 2 of 3 points"},
    };
    for (const TDamaged& c : rings)
        ExpectDamaged<TSampleRing>(c, ParseSampleRings);

    // In the third row the first line is intact, yet the output must be empty: shapes read before
    // the damage are dropped too.
    const TDamaged lines[] = {
        {"line 2 1\n1 1\n", "line 1: bad number of points \"1\" (a line has at least 2)"},
        {"line 11 2\n1 1\n2 2\n", "line 1: bad level \"11\""},
        {"line 2 2\n1 1\n2 2\nline 3 2\n1 1\n", "line 5: the file ends after 1 of 2 points"},
    };
    for (const TDamaged& c : lines)
        ExpectDamaged<TSampleLine>(c, ParseSampleLines);

    // Heights are whole numbers within a range, so 200.5 is refused instead of cut to 200.
    const TDamaged contours[] = {
        {"contour 2x0 2\n1 1\n2 2\n", "line 1: bad height \"2x0\""},
        {"contour 200 2\n1 1\n2 2\ncontour 99999 2\n", "line 4: bad height \"99999\""},
        {"contour 200.5 2\n1 1\n2 2\n", "line 1: bad height \"200.5\""},
    };
    for (const TDamaged& c : contours)
        ExpectDamaged<TSampleContour>(c, ParseSampleContours);
}

TEST(SampleSources, ReadsPlacesAndPeaksWithTheirNames)
{
    std::vector<TSamplePlace> places;
    // Tabs split the fields because a name may hold spaces, as "Ōtaki Beach" does.
    ASSERT_EQ(ParseSamplePlaces("# places\n176.08333\t-38.68333\t22469\tTaupō\n"
                                "172.61667\t-43.55\t0\tAddington\n"
                                "175.15\t-40.75833\t6086\tŌtaki Beach\n",
                                places),
              "");
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].Name, "Taupō");
    EXPECT_EQ(places[0].Population, 22469);
    EXPECT_EQ(places[0].Pos, (TGeoPoint{176.08333, -38.68333}));
    EXPECT_EQ(places[1].Population, 0);
    EXPECT_EQ(places[2].Name, "Ōtaki Beach");

    std::vector<TSamplePeak> peaks;
    ASSERT_EQ(ParseSamplePeaks("170.14216\t-43.59506\t3724\tAoraki/Mount Cook\n"
                               "170.14419\t-43.60319\t3717\t\n",
                               peaks),
              "");
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].Name, "Aoraki/Mount Cook");
    EXPECT_EQ(peaks[0].Height, 3724);
    // A peak may go without a name if the tab before it is there; a place may not.
    EXPECT_EQ(peaks[1].Name, "");

    // The UTF-8 rows cover a lead byte with nothing after it, an overlong form, a control
    // character and half of a surrogate pair.
    const TDamaged badPlaces[] = {
        {"1\t2\t3\n", "line 1: expected four fields split by tabs"},
        {"1 2 3 Name\n", "line 1: expected four fields split by tabs"},
        {"1\t2\t3\tA\tB\n", "line 1: expected four fields split by tabs"},
        {"174\t-41\t10\tA\n174\t-91\t10\tB\n", "line 2: bad position \"174 -91\""},
        {"174\t-41\t-5\tA\n", "line 1: bad population \"-5\""},
        {"174\t-41\t1e5\tA\n", "line 1: bad population \"1e5\""},
        {"174\t-41\t10\t\n", "line 1: empty name"},
        {"174\t-41\t10\tWhang\xC4\n", "line 1: name is not clean UTF-8"},
        {"174\t-41\t10\tWhang\xC0\xA0rei\n", "line 1: name is not clean UTF-8"},
        {"174\t-41\t10\tA\x01\n", "line 1: name is not clean UTF-8"},
        {"174\t-41\t10\t\xED\xA0\x80\n", "line 1: name is not clean UTF-8"},
    };
    for (const TDamaged& c : badPlaces)
        ExpectDamaged<TSamplePlace>(c, ParseSamplePlaces);

    const TDamaged badPeaks[] = {
        {"170\t-43\t37x4\tA\n", "line 1: bad height \"37x4\""},
        {"170\t-43\t3724\n", "line 1: expected four fields split by tabs"},
    };
    for (const TDamaged& c : badPeaks)
        ExpectDamaged<TSamplePeak>(c, ParseSamplePeaks);
}

TEST(SampleSources, ReadsTheReliefImageWithItsBounds)
{
    TSampleRelief relief;
    ASSERT_EQ(ParseSampleRelief(Pgm(3, 2, "# bounds 166 179 -48.5 -34", "abcdef"), relief), "");
    EXPECT_EQ(relief.Width, 3);
    EXPECT_EQ(relief.Height, 2);
    EXPECT_DOUBLE_EQ(relief.West, 166);
    EXPECT_DOUBLE_EQ(relief.East, 179);
    EXPECT_DOUBLE_EQ(relief.South, -48.5);
    EXPECT_DOUBLE_EQ(relief.North, -34);
    // Pixel takes the column first and then the row: at width 3, Pixel(2, 1) is byte 1 * 3 + 2 =
    // 5, the 'f'.
    EXPECT_EQ(relief.Pixel(0, 0), 'a');
    EXPECT_EQ(relief.Pixel(2, 1), 'f');

    struct TCase {
        // This has to own its text, since Pgm returns a temporary that a plain pointer would
        // outlive.
        std::string Data;
        const char* Error;
    };
    // The raster must fit the size exactly, so five and seven bytes both fail for 3 by 2. The
    // 30000 by 30000 row asks for 900000000 bytes with two at hand and must end in a message.
    const TCase cases[] = {
        {"P2\n3 2\n255\nabcdef", "line 1: not a binary PGM image"},
        {"", "line 1: not a binary PGM image"},
        {"P5\n3\n", "line 3: bad image size"},
        {"P5\n0 2\n255\n", "line 2: bad image size"},
        {"P5\n# bounds 1 2 3 4\n3 2\n65535\nabcdef", "line 4: only 8-bit grey images"},
        {"P5\n3 2\n255", "line 3: no white space after the header"},
        {Pgm(3, 2, "# no bounds here", "abcdef"), "line 5: no \"# bounds <west> <east>"},
        {Pgm(3, 2, "# bounds 179 166 -48.5 -34", "abcdef"), "line 3: expected \"# bounds"},
        {Pgm(3, 2, "# bounds 166 179 -48.5", "abcdef"), "line 3: expected \"# bounds"},
        {Pgm(3, 2, "# bounds 166 179 -48.5 -34", "abcde"), "line 5: the image needs 6 bytes"},
        {Pgm(3, 2, "# bounds 166 179 -48.5 -34", "abcdefg"), "line 5: the image needs 6 bytes"},
        {Pgm(30000, 30000, "# bounds 166 179 -48.5 -34", "ab"), "line 5: the image needs"},
    };
    for (const TCase& c : cases) {
        TSampleRelief r;
        const std::string err = ParseSampleRelief(c.Data, r);
        EXPECT_EQ(err.substr(0, std::string(c.Error).size()), c.Error) << c.Data << " gave " << err;
        EXPECT_TRUE(r.Pixels.empty());
    }
}

TEST(SampleSources, FileErrorsNameTheFile)
{
    TempDir dir;
    std::vector<TSampleRing> rings;
    const std::string missing = dir.File("missing.txt");
    // Without a line to name, the path is followed by a colon; a damaged file gives the path, a
    // comma and the line.
    EXPECT_EQ(ReadSampleRings(missing, rings), missing + ": cannot be opened");

    const std::string damaged = dir.File("coast.txt");
    WriteFile(damaged, "# made by hand\nring 1 3\n1 1\n2 2\n");
    EXPECT_EQ(ReadSampleRings(damaged, rings),
              damaged + ", line 4: the file ends after 2 of 3 points of the ring of line 2");

    const std::string good = dir.File("relief.pgm");
    // The explicit length 2 keeps the zero byte, at which a string built from the literal alone
    // would end.
    WriteFile(good, Pgm(2, 1, "# bounds 1 2 3 4", std::string("\0\xff", 2)));
    TSampleRelief relief;
    ASSERT_EQ(ReadSampleRelief(good, relief), "");
    EXPECT_EQ(relief.Pixel(0, 0), 0);
    // A pixel reads as an unsigned value: the byte 0xff is 255, not -1.
    EXPECT_EQ(relief.Pixel(1, 0), 255);
}

// The ring does not repeat its first point, so the edge from the last point back to the first is
// implied.
TEST(SampleSources, RingContainsTellsInsideFromOutside)
{
    // An L-shaped ring: its notch is outside although inside its bounding box.
    const TSampleRing ring{1, {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}};
    struct TCase {
        TGeoPoint P;
        bool In;
    };
    // The arms of the L cover longitudes 0 to 1 and latitudes 0 to 1, which puts (2, 2) in the
    // notch. No point lies on an edge, so the answer there is not pinned down.
    const TCase cases[] = {
        {{0.5, 0.5}, true}, {{3.5, 0.5}, true}, {{0.5, 3.5}, true}, {{2, 2}, false},
        {{5, 0.5}, false},  {{-1, 2}, false},   {{0.5, 5}, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RingContains(ring, c.P), c.In) << c.P.Lon << " " << c.P.Lat;
}
