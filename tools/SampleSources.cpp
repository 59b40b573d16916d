/*
 * Turns the sample map's source extracts into vectors of shapes, places and peaks and a relief
 * image, or into an error text that names the line. The text formats share two parsers:
 * ParseShapes reads a header line and then the points it announces, ParseTabbed reads one item a
 * line, and both draw lines from TLineCursor and empty their output on the first error. The relief
 * goes through TPgmHeader, which sets the comments aside until the header is read, since the
 * image's bounds stand in one. The file readers load the whole file, hand it to the matching
 * parser and put the file name before its error. Lines and fields are views into that one text;
 * names, points and pixels are copied out of it.
 */
#include "tools/SampleSources.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

// Hands out the lines of a text with their numbers, skipping blank lines and "#" comments.
class TLineCursor {
public:
    // Keeps a view only: the text must outlive the cursor and the lines it hands out.
    explicit TLineCursor(std::string_view Text) : FText(Text) {}

    // A "#" counts only as the first character of a line, and blank means empty: a line of spaces
    // is handed out. At the end of the text Line keeps what the last pass left in it.
    bool Next(std::string_view& Line)
    {
        while (FPos < FText.size()) {
            size_t end = FText.find('\n', FPos);
            if (end == std::string_view::npos)
                end = FText.size();
            Line = FText.substr(FPos, end - FPos);
            // Without a line end after the last line this goes one past the size, which ends the
            // loop above just as well.
            FPos = end + 1;
            ++FNumber;
            if (!Line.empty() && Line.back() == '\r')
                Line.remove_suffix(1);
            if (!Line.empty() && Line.front() != '#')
                return true;
        }
        return false;
    }
    // The number of the line Next answered last (the last line once the text has ended).
    int Number() const { return FNumber; }
    // FPos can be one past the size, so it is held to the size; otherwise the unsigned difference
    // would wrap to a huge number.
    size_t Left() const { return FText.size() - std::min(FPos, FText.size()); }

private:
    std::string_view FText;
    size_t FPos = 0;
    int FNumber = 0;
};

std::string AtLine(int Number, const std::string& What)
{
    return "line " + std::to_string(Number) + ": " + What;
}

// Cut at 60 bytes, so that a damaged file with one endless line does not flood the error text.
std::string Quoted(std::string_view S)
{
    constexpr size_t shown = 60;
    std::string q = "\"" + std::string(S.substr(0, shown));
    if (S.size() > shown)
        q += "…";
    return q + "\"";
}

// A tab as Sep keeps empty fields, so a missing name still counts: "1\t2\t3\t" gives four. Any
// other Sep splits at runs of blanks and tabs and gives no empty fields, so a line of blanks gives
// none at all.
std::vector<std::string_view> Split(std::string_view Line, char Sep)
{
    std::vector<std::string_view> parts;
    if (Sep == '\t') {
        size_t start = 0;
        for (;;) {
            size_t tab = Line.find('\t', start);
            // For the last field tab is npos, and npos - start is still more than what is left, so
            // substr takes the rest.
            parts.push_back(Line.substr(start, tab - start));
            if (tab == std::string_view::npos)
                return parts;
            start = tab + 1;
        }
    }
    size_t i = 0;
    while (i < Line.size()) {
        while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < Line.size() && Line[i] != ' ' && Line[i] != '\t')
            ++i;
        if (i > start)
            parts.push_back(Line.substr(start, i - start));
    }
    return parts;
}

// The whole of S must be the number: p == end refuses "12x", and an empty S fails in from_chars.
// The test for finite values is needed because from_chars also reads "inf" and "nan".
bool ToDouble(std::string_view S, double& V)
{
    const char* end = S.data() + S.size();
    auto [p, ec] = std::from_chars(S.data(), end, V);
    return ec == std::errc() && p == end && std::isfinite(V);
}

// Lo and Hi are both allowed values. V may already be overwritten when the answer is false, so
// callers must not use it then.
template <class T> bool ToInt(std::string_view S, T& V, T Lo, T Hi)
{
    const char* end = S.data() + S.size();
    auto [p, ec] = std::from_chars(S.data(), end, V);
    return ec == std::errc() && p == end && V >= Lo && V <= Hi;
}

bool ToPoint(std::string_view Lon, std::string_view Lat, TGeoPoint& P)
{
    return ToDouble(Lon, P.Lon) && ToDouble(Lat, P.Lat) && P.Lon >= -180 && P.Lon <= 360 &&
           P.Lat >= -90 && P.Lat <= 90;
}

// A step from the point before in whole units of StepsPerDegree; the sum is kept in those units, so that no rounding builds up along a ring.
constexpr double StepsPerDegree = 1e5;

// The point before is turned back into whole units, the step added there, and the sum divided
// once: from 172.63333 a step of -12 gives 17263333 - 12 = 17263321, so 172.63321. The limit of
// 360 degrees a step keeps the sum far from overflow, and the range is checked again on the
// result.
bool ToStep(std::string_view DLon, std::string_view DLat, TGeoPoint From, TGeoPoint& P)
{
    int64_t dx = 0, dy = 0;
    constexpr int64_t most = int64_t(360 * StepsPerDegree);
    if (!ToInt<int64_t>(DLon, dx, -most, most) || !ToInt<int64_t>(DLat, dy, -most, most))
        return false;
    P = {double(std::llround(From.Lon * StepsPerDegree) + dx) / StepsPerDegree,
         double(std::llround(From.Lat * StepsPerDegree) + dy) / StepsPerDegree};
    return P.Lon >= -180 && P.Lon <= 360 && P.Lat >= -90 && P.Lat <= 90;
}

// Well-formed UTF-8 (no overlong forms, no surrogates) without control characters.
bool IsCleanUtf8(std::string_view S)
{
    // The smallest code point that needs so many following bytes, indexed by their number. The
    // bytes C0 80 decode to 0, below 0x80, and so are refused as overlong.
    static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < S.size();) {
        auto c = static_cast<unsigned char>(S[i]);
        if (c < 0x20 || c == 0x7f)
            return false;
        size_t more = 0;
        char32_t cp = c;
        if (c >= 0x80) {
            // The high bits of the first byte tell how many bytes follow, the rest are the top
            // bits of the code point. A following byte without a first one (80 to BF) ends in the
            // last branch.
            if ((c & 0xe0) == 0xc0)
                more = 1, cp = c & 0x1f;
            else if ((c & 0xf0) == 0xe0)
                more = 2, cp = c & 0x0f;
            else if ((c & 0xf8) == 0xf0)
                more = 3, cp = c & 0x07;
            else
                return false;
            // The sequence must end inside S, or the loop below would read past it.
            if (S.size() - i <= more)
                return false;
            for (size_t k = 1; k <= more; ++k) {
                auto b = static_cast<unsigned char>(S[i + k]);
                if ((b & 0xc0) != 0x80)
                    return false;
                // Each following byte adds six bits: C4 81 gives 4, then 4 * 64 + 1 = 0x101, the
                // letter "ā".
                cp = (cp << 6) | (b & 0x3f);
            }
            if (cp < least[more] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
                return false;
        }
        i += more + 1;
    }
    return true;
}

// What differs between the kinds of shapes ParseShapes reads. Both words also go into its error
// texts.
struct TShapeKind {
    std::string_view Word;  // "ring", "line", "contour"
    std::string_view Value; // what the number after the word is
    int32_t Lo, Hi;         // its allowed range
    size_t MinPoints;
};

// ring 1 4589
// 172.63333 -43.53333
// ...
template <class T>
std::string ParseShapes(std::string_view Text, const TShapeKind& Kind, int32_t T::*Value,
                        std::vector<T>& Out)
{
    // The header's count alone tells where a shape ends, so the next line after that many points
    // must be a header again. Value points to the member that takes the header's number, a level
    // or a height. Comments and empty lines may stand between points, as the cursor skips them.
    Out.clear();
    TLineCursor cursor(Text);
    std::string_view line;
    std::string err;
    while (err.empty() && cursor.Next(line)) {
        auto f = Split(line, ' ');
        T shape;
        size_t count = 0;
        // "steps" after the count: each point after the first is a step from the one before.
        const bool steps = f.size() == 4 && f[3] == "steps";
        // The number of fields is tested first, as f may be empty and f[0] must exist.
        if ((f.size() != 3 && !steps) || f[0] != Kind.Word) {
            err = AtLine(cursor.Number(), "expected \"" + std::string(Kind.Word) + " <" +
                                              std::string(Kind.Value) + "> <points> [steps]\", found " +
                                              Quoted(line));
            break;
        }
        if (!ToInt(f[1], shape.*Value, Kind.Lo, Kind.Hi)) {
            err = AtLine(cursor.Number(), "bad " + std::string(Kind.Value) + " " + Quoted(f[1]));
            break;
        }
        if (!ToInt(f[2], count, Kind.MinPoints, std::numeric_limits<size_t>::max())) {
            err = AtLine(cursor.Number(), "bad number of points " + Quoted(f[2]) + " (a " +
                                              std::string(Kind.Word) + " has at least " +
                                              std::to_string(Kind.MinPoints) + ")");
            break;
        }
        // The cursor moves on with the points; the number is kept for the message about a shape
        // cut short.
        const int headerLine = cursor.Number();
        // A point line takes at least four bytes, so a damaged count cannot reserve much.
        shape.Points.reserve(std::min(count, cursor.Left() / 4 + 1));
        while (shape.Points.size() < count) {
            if (!cursor.Next(line)) {
                err = AtLine(cursor.Number(),
                             "the file ends after " + std::to_string(shape.Points.size()) + " of " +
                                 std::to_string(count) + " points of the " +
                                 std::string(Kind.Word) + " of line " + std::to_string(headerLine));
                break;
            }
            auto p = Split(line, ' ');
            TGeoPoint pt;
            // The first point is a full position even with "steps", since there is none before it
            // to step from.
            const bool step = steps && !shape.Points.empty();
            if (p.size() != 2 || !(step ? ToStep(p[0], p[1], shape.Points.back(), pt)
                                        : ToPoint(p[0], p[1], pt))) {
                err = AtLine(cursor.Number(),
                             std::string(step ? "expected a step \"<east> <north>\" in whole "
                                                "1e-5 degrees"
                                              : "expected \"<longitude> <latitude>\" in degrees") +
                                 ", found " + Quoted(line));
                break;
            }
            shape.Points.push_back(pt);
        }
        // An error in the points only leaves the inner loop; the half-read shape must not be
        // stored.
        if (err.empty())
            Out.push_back(std::move(shape));
    }
    if (!err.empty())
        Out.clear();
    return err;
}

// 174.77557	-41.28664	381900	Wellington
template <class T, class V>
std::string ParseTabbed(std::string_view Text, std::string_view ValueName, V Lo, V Hi,
                        bool NameRequired, V T::*Value, std::vector<T>& Out)
{
    // The checks run in field order and stop at the first that fails, so the message names the
    // leftmost bad field. Value points to the member that takes the third field.
    Out.clear();
    TLineCursor cursor(Text);
    std::string_view line;
    std::string err;
    while (cursor.Next(line)) {
        auto f = Split(line, '\t');
        T item;
        if (f.size() != 4) {
            err = "expected four fields split by tabs (longitude, latitude, " +
                  std::string(ValueName) + ", name), found " + Quoted(line);
        } else if (!ToPoint(f[0], f[1], item.Pos)) {
            err = "bad position " + Quoted(std::string(f[0]) + " " + std::string(f[1]));
        } else if (!ToInt(f[2], item.*Value, Lo, Hi)) {
            err = "bad " + std::string(ValueName) + " " + Quoted(f[2]);
        } else if ((NameRequired && f[3].empty()) || !IsCleanUtf8(f[3])) {
            // An empty name gets here only when one is required, as an empty text passes the UTF-8
            // check.
            err = (f[3].empty() ? "empty name" : "name is not clean UTF-8: " + Quoted(f[3]));
        }
        if (!err.empty()) {
            Out.clear();
            return AtLine(cursor.Number(), err);
        }
        item.Name = std::string(f[3]);
        Out.push_back(std::move(item));
    }
    return {};
}

// Reads the header tokens of a PGM, which may carry "#" comments between them.
class TPgmHeader {
public:
    explicit TPgmHeader(std::string_view Data) : FData(Data) {}

    // Skips white space and comments and answers the next run of other bytes. At the end of the
    // data the token is empty, which the comparison or ToInt of the caller then refuses.
    std::string_view Token()
    {
        for (;;) {
            while (FPos < FData.size() && IsSpace(FData[FPos]))
                Step();
            // The comment is kept with its "#" and line number. Its line end is left for the next
            // round, where Step counts it.
            if (FPos < FData.size() && FData[FPos] == '#') {
                size_t start = FPos;
                while (FPos < FData.size() && FData[FPos] != '\n')
                    ++FPos;
                Comments.emplace_back(FLine, FData.substr(start, FPos - start));
                continue;
            }
            break;
        }
        // Taken after the skipping and before the token is read, so an error points at the token
        // and not at the line of the one before.
        FTokenLine = FLine;
        size_t start = FPos;
        while (FPos < FData.size() && !IsSpace(FData[FPos]) && FData[FPos] != '#')
            ++FPos;
        return FData.substr(start, FPos - start);
    }
    // After the last header field comes exactly one white-space byte, then the raster.
    bool EndHeader()
    {
        // Only one byte may go: the first pixels can have the values of white space too (32 is a
        // dark grey), and skipping a run would eat them.
        if (FPos >= FData.size() || !IsSpace(FData[FPos]))
            return false;
        ++FPos;
        return true;
    }
    // The line on which the last token began.
    int Line() const { return FTokenLine; }
    std::string_view Rest() const { return FData.substr(FPos); }

    // In the order of the file; the texts are views into the data.
    std::vector<std::pair<int, std::string_view>> Comments;

private:
    static bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }
    // White space must be passed through here, as this is where line ends are counted.
    void Step()
    {
        if (FData[FPos++] == '\n')
            ++FLine;
    }

    std::string_view FData;
    size_t FPos = 0;
    int FLine = 1;
    int FTokenLine = 1;
};

// Binary mode keeps line ends and pixel bytes as they are on disk.
std::string ReadWholeFile(const std::string& FileName, std::string& Data)
{
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        return FileName + ": cannot be opened";
    std::ostringstream buf;
    // An empty file sets the fail bit of buf, not of in, and so comes out as an empty text without
    // an error.
    buf << in.rdbuf();
    if (in.bad())
        return FileName + ": cannot be read";
    Data = std::move(buf).str();
    return {};
}

template <class Out, class Parse>
std::string ReadWith(const std::string& FileName, Out& Result, Parse ParseFn)
{
    std::string data;
    std::string err = ReadWholeFile(FileName, data);
    if (err.empty()) {
        err = ParseFn(data, Result);
        if (!err.empty())
            err = FileName + ", " + err;
    }
    return err;
}

// Word, name of the number, its lowest and highest value, fewest points. A ring needs three points
// to enclose an area, an open line two.
constexpr TShapeKind RingKind{"ring", "level", 1, 4, 3};
constexpr TShapeKind LineKind{"line", "level", 0, 10, 2};
constexpr TShapeKind ContourKind{"contour", "height", -11000, 9000, 2};

} // namespace

std::string ParseSampleRings(std::string_view Text, std::vector<TSampleRing>& Rings)
{
    return ParseShapes(Text, RingKind, &TSampleRing::Level, Rings);
}

std::string ParseSampleLines(std::string_view Text, std::vector<TSampleLine>& Lines)
{
    return ParseShapes(Text, LineKind, &TSampleLine::Level, Lines);
}

std::string ParseSampleContours(std::string_view Text, std::vector<TSampleContour>& Contours)
{
    return ParseShapes(Text, ContourKind, &TSampleContour::Height, Contours);
}

std::string ParseSamplePlaces(std::string_view Text, std::vector<TSamplePlace>& Places)
{
    // The types are given because V cannot be deduced from the int 0 and the int64_t limit
    // together.
    return ParseTabbed<TSamplePlace, int64_t>(Text, "population", 0, int64_t(100000000), true,
                                              &TSamplePlace::Population, Places);
}

std::string ParseSamplePeaks(std::string_view Text, std::vector<TSamplePeak>& Peaks)
{
    // A peak needs no name, but the tab before the empty field must still be there.
    return ParseTabbed<TSamplePeak, int32_t>(Text, "height", -500, 9000, false,
                                             &TSamplePeak::Height, Peaks);
}

// P5
// # bounds 166.00000 179.00000 -48.50000 -34.00000
// 390 435
// 255
// <390 * 435 bytes, rows north to south>
std::string ParseSampleRelief(std::string_view Data, TSampleRelief& Relief)
{
    // The order follows the format: magic, width, height, largest value, one white-space byte,
    // pixels. The bounds are looked up only after that, since their comment may stand between any
    // of the header's fields.
    Relief = {};
    TPgmHeader h(Data);
    if (h.Token() != "P5")
        return AtLine(1, "not a binary PGM image (no \"P5\")");
    int32_t width = 0, height = 0, maxval = 0;
    constexpr int32_t maxSide = 1 << 15;
    // The tests run left to right and stop at the first that fails, so Line() is that of the bad
    // number. With sides up to 32768 the product below is at most 2^30.
    if (!ToInt(h.Token(), width, 1, maxSide) || !ToInt(h.Token(), height, 1, maxSide))
        return AtLine(h.Line(), "bad image size");
    if (!ToInt(h.Token(), maxval, 255, 255))
        return AtLine(h.Line(), "only 8-bit grey images (largest value 255) are read");
    const int endLine = h.Line();
    if (!h.EndHeader())
        return AtLine(endLine, "no white space after the header");

    bool haveBounds = false;
    // The "#" must stand alone: "# bounds" is read, "#bounds" is passed over like any other
    // comment. If several give bounds, the last one counts.
    for (const auto& [line, text] : h.Comments) {
        auto f = Split(text, ' ');
        if (f.empty() || f[0] != "#" || f.size() < 2 || f[1] != "bounds")
            continue;
        double v[4];
        // Written as !(a < b), equal edges are refused too, so the image has a width and height in
        // degrees above zero.
        if (f.size() != 6 || !ToDouble(f[2], v[0]) || !ToDouble(f[3], v[1]) ||
            !ToDouble(f[4], v[2]) || !ToDouble(f[5], v[3]) || !(v[0] < v[1]) || !(v[2] < v[3]) ||
            v[0] < -180 || v[1] > 360 || v[2] < -90 || v[3] > 90)
            return AtLine(line, "expected \"# bounds <west> <east> <south> <north>\", found " +
                                    Quoted(text));
        Relief.West = v[0], Relief.East = v[1], Relief.South = v[2], Relief.North = v[3];
        haveBounds = true;
    }
    if (!haveBounds)
        return AtLine(endLine, "no \"# bounds <west> <east> <south> <north>\" comment");
    const size_t need = size_t(width) * size_t(height);
    // The size must match exactly, neither short nor with bytes left over: 390 by 435 needs
    // 169650.
    if (h.Rest().size() != need) {
        // The bounds are already filled in by now, so they are wiped again.
        Relief = {};
        return AtLine(endLine, "the image needs " + std::to_string(need) + " bytes of pixels, " +
                                   "the file has " + std::to_string(h.Rest().size()));
    }
    Relief.Width = width;
    Relief.Height = height;
    Relief.Pixels.assign(h.Rest().begin(), h.Rest().end());
    return {};
}

std::string ReadSampleRings(const std::string& FileName, std::vector<TSampleRing>& Rings)
{
    return ReadWith(FileName, Rings, ParseSampleRings);
}

std::string ReadSampleLines(const std::string& FileName, std::vector<TSampleLine>& Lines)
{
    return ReadWith(FileName, Lines, ParseSampleLines);
}

std::string ReadSampleContours(const std::string& FileName, std::vector<TSampleContour>& Contours)
{
    return ReadWith(FileName, Contours, ParseSampleContours);
}

std::string ReadSamplePlaces(const std::string& FileName, std::vector<TSamplePlace>& Places)
{
    return ReadWith(FileName, Places, ParseSamplePlaces);
}

std::string ReadSamplePeaks(const std::string& FileName, std::vector<TSamplePeak>& Peaks)
{
    return ReadWith(FileName, Peaks, ParseSamplePeaks);
}

std::string ReadSampleRelief(const std::string& FileName, TSampleRelief& Relief)
{
    return ReadWith(FileName, Relief, ParseSampleRelief);
}

// Follows a line from P to the east and flips the answer at each edge it crosses. In a square from
// 0 to 10, P at (3, 5) crosses only the side at 10 and is inside; from (-1, 5) it crosses both
// sides and is outside. Longitudes are compared as they stand, so 183.5 and -176.5 are different
// places here.
bool RingContains(const TSampleRing& Ring, TGeoPoint P)
{
    bool in = false;
    const auto& pts = Ring.Points;
    // j trails i by one and starts at the last point, which gives the closing edge. For an empty
    // ring j wraps, but the loop never runs.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const TGeoPoint& a = pts[i];
        const TGeoPoint& b = pts[j];
        // One end counts as above only if strictly above, so a corner at P's latitude is not
        // counted twice. Level edges fail this test, so the division below never has a zero
        // divisor.
        if ((a.Lat > P.Lat) != (b.Lat > P.Lat) &&
            P.Lon < a.Lon + (P.Lat - a.Lat) * (b.Lon - a.Lon) / (b.Lat - a.Lat))
            in = !in;
    }
    return in;
}
