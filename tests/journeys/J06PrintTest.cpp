// Print: Ctrl+P opens the print preview, whose picture is the map as the main window shows it
// then and follows it while open; "Print" on the PDF file printer asks for the file and writes
// a whole PDF of one page in the map's own colours, with the user's commented line numbered on
// it, and the descriptions file asked for lists that line with its comments.

#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

using namespace journeys;

namespace {

// The print page lays its settings at least 185 pixels wide at the left (with a 3-pixel
// splitter) and the "Print" button on a 26-pixel row above the preview.
constexpr int SettingsWidth = 188, ButtonRow = 26;


const std::string LineName = "Ridge Track";
const std::string Comments[] = {"Steep after the saddle", "Water at the hut"};

// Runs a tool of poppler-utils; its standard output, none when it failed.
std::optional<QString> RunTool(const QString& Tool, const QStringList& Arguments)
{
    QProcess p;
    p.start(Tool, Arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The colours that most of the map's pixels have, left out the background beside the map.
std::vector<QRgb> MapColours(const QImage& Map, int Count)
{
    std::map<QRgb, int> seen;
    for (int y = 0; y < Map.height(); ++y)
        for (int x = 0; x < Map.width(); ++x)
            ++seen[Map.pixel(x, y) & 0xFFFFFF];
    std::vector<std::pair<int, QRgb>> byCount;
    for (const auto& [colour, n] : seen)
        if (colour != 0x0000FF && colour != 0xFFFFFF && colour != 0)
            byCount.push_back({n, colour});
    std::sort(byCount.rbegin(), byCount.rend());
    std::vector<QRgb> colours;
    for (size_t i = 0; i < byCount.size() && int(i) < Count; ++i)
        colours.push_back(byCount[i].second);
    return colours;
}

bool Black(QRgb P)
{
    return qRed(P) < 60 && qGreen(P) < 60 && qBlue(P) < 60;
}

// The map's picture in a grab of the print preview: inside the black border drawn round the
// map area, found as the rows and columns right of the settings with long black runs.
QImage PreviewMap(const QImage& Preview)
{
    const QRect area(SettingsWidth, ButtonRow, Preview.width() - SettingsWidth,
                     Preview.height() - ButtonRow);
    if (area.width() < 60 || area.height() < 60)
        return {};
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        if (LongestRun(Preview, y, area.left(), area.right(), Black) >= 40) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    for (int x = area.left(); x <= area.right(); ++x) {
        int run = 0, longest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            run = Black(Preview.pixel(x, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= 30) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    if (top < 0 || left < 0 || bottom - top < 20 || right - left < 20)
        return {};
    return Preview.copy(QRect(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1)));
}

// How far two pictures of a map lie apart: the mean difference of their colour channels once
// both are shrunk to the same 48 pixels wide.
double Distance(const QImage& A, const QImage& B)
{
    const QSize size(48, std::max(8, 48 * A.height() / std::max(1, A.width())));
    const QImage a = A.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    const QImage b = B.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * size.width() * size.height());
}

// The preview's picture shows Now, the main map as it is, and not Before, the map as it was.
void ExpectShows(const QImage& Picture, const QImage& Now, const QImage& Before,
                 const std::string& When)
{
    SCOPED_TRACE(When);
    ASSERT_FALSE(Picture.isNull()) << "no map area found in the preview";
    const double now = Distance(Picture, Now), before = Distance(Picture, Before);
    EXPECT_LT(now, before * 0.6) << "the preview is " << now << " from the map as it is and "
                                 << before << " from the map as it was";
}

// Whether the preview's picture shows Now, the main map as it is, rather than Before.
bool Shows(const QImage& Picture, const QImage& Now, const QImage& Before)
{
    return !Picture.isNull() && Distance(Picture, Now) < Distance(Picture, Before) * 0.6;
}

// The preview's map once it shows Now and holds still: the preview draws the map in its own
// time, late on a busy machine. What it shows after Ms when that does not come.
QImage PreviewShowing(Journey& J, const JWindow& Preview, const QImage& Now, const QImage& Before,
                      int Ms = 10000)
{
    Journey::WaitUntil([&] { return Shows(PreviewMap(J.Grab(Preview)), Now, Before); }, Ms);
    J.WaitForStill(Preview);
    return PreviewMap(J.Grab(Preview));
}

// Ctrl+P on the main window: the print preview, shown and still.
JWindow OpenPreview(Journey& J, const JWindow& Main)
{
    J.Activate(Main);
    J.Key("Ctrl+p");
    JWindow preview = J.WaitForWindow("Print Preview", 10000, true);
    if (preview)
        J.WaitForStill(preview);
    return preview;
}

// Ctrl+P again hides it; the map it covered, as it is drawn.
QImage ClosePreview(Journey& J, const JWindow& Main, const QRect& Map)
{
    J.Activate(Main);
    J.Key("Ctrl+p");
    EXPECT_TRUE(J.WaitForNoWindow("Print Preview", 10000, true));
    J.WaitForStill(Main);
    return J.Grab(Main).copy(Map);
}

// Ctrl+Alt+L with three clicks on the map, named; then a click on the line opens its popup,
// whose last entry attaches the comments typed into the dialog it opens.
void AddCommentedLine(Journey& J, const JWindow& Main)
{
    AddNamedLine(J, Main, LineName);
    ASSERT_TRUE(J.Activate(Main));
    J.Key("Escape");
    J.MoveMouse(Main, {-20, -20});
    ASSERT_TRUE(J.WaitForStill(Main));

    // Halfway along the first leg.
    const QPoint on = (LinePoints[0] + LinePoints[1]) / 2;
    const QImage before = J.GrabScreen();
    J.Click(Main, on);
    ASSERT_TRUE(WaitForPopupAt(J, Main.Rect.topLeft() + on, before)) << "no popup on the line";
    J.Shot("line-popup");
    J.Key("Up");
    J.Key("Return");
    const JWindow dialog = J.WaitForActive("Attached Comments: " + LineName);
    ASSERT_TRUE(dialog) << WindowList(J);
    J.Type(Comments[0]);
    J.Key("Return");
    J.Type(Comments[1]);
    J.Shot("comments");
    J.Key("Alt+o");
    ASSERT_TRUE(J.WaitForNoWindow("Attached Comments")) << WindowList(J);
    J.Activate(Main);
    J.MoveMouse(Main, {-20, -20});
    ASSERT_TRUE(J.WaitForStill(Main));
}

// Waits for a window of the program that is neither of Known to become the active one.
JWindow WaitForOtherActive(Journey& J, const std::vector<JWindow>& Known, int Ms = 10000)
{
    JWindow found;
    Journey::WaitUntil(
        [&] {
            const JWindow active = J.ActiveWindow();
            for (const JWindow& w : Known)
                if (active.Id == w.Id)
                    return false;
            found = active;
            return bool(active);
        },
        Ms);
    if (found)
        J.WaitForStill(found);
    return found;
}

} // namespace

TEST(J06Print, ThePreviewShowsTheMapAsItIsWhenOpenedAndFollowsIt)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J06PrintPreview");
    JWindow main = StartPastPreferences(j);
    ASSERT_TRUE(main) << j.Output().toStdString();
    const QRect mapRect = MainMapRect(j.Grab(main));
    ASSERT_FALSE(mapRect.isEmpty());
    const QImage country = j.Grab(main).copy(mapRect);

    // Closer in before the preview first opens: it shows the map as it is then.
    ASSERT_TRUE(ZoomIn(j, main, 4));
    const QImage closer = j.Grab(main).copy(mapRect);
    JWindow preview = OpenPreview(j, main);
    ASSERT_TRUE(preview) << "Ctrl+P showed no print preview";
    const QImage opened = PreviewShowing(j, preview, closer, country);
    j.Shot("opened");
    ExpectShows(opened, closer, country, "first opened");

    // Hidden, the map moves elsewhere; opened again, the preview shows the map's new place.
    ClosePreview(j, main, mapRect);
    ASSERT_TRUE(GoTo(j, main, "2667000,6479000"));
    const QImage moved = j.Grab(main).copy(mapRect);
    preview = OpenPreview(j, main);
    ASSERT_TRUE(preview);
    const QImage openedAgain = PreviewShowing(j, preview, moved, closer);
    j.Shot("opened-again");
    ExpectShows(openedAgain, moved, closer, "opened again");

    // While it shows, the map zooms in: the preview follows, in its own time.
    ASSERT_TRUE(ZoomIn(j, main, 3));
    Journey::WaitUntil([&] { return PreviewMap(j.Grab(preview)) != openedAgain; }, 10000);
    ASSERT_TRUE(j.WaitForStill(preview));
    j.Shot("followed");
    const QImage followed = PreviewMap(j.Grab(preview));
    const QImage zoomed = ClosePreview(j, main, mapRect);
    ExpectShows(followed, zoomed, moved, "while open");

    EXPECT_EQ(j.Close(), 0);
}

TEST(J06Print, APdfPageNumbersTheCommentedLineAndItsFileDescribesIt)
{
    JOURNEY_NEEDS_SCREEN();
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    ASSERT_FALSE(pdftoppm.isEmpty() || pdfinfo.isEmpty() || pdftotext.isEmpty())
        << "poppler-utils are missing (scripts/deps.sh installs them)";

    Journey j("J06Print");
    JWindow main = StartPastPreferences(j);
    ASSERT_TRUE(main) << j.Output().toStdString();
    const QRect mapRect = MainMapRect(j.Grab(main));
    ASSERT_FALSE(mapRect.isEmpty());
    // Eight steps in, some 6 km across, where the new line shows.
    ASSERT_TRUE(ZoomIn(j, main, 8));
    AddCommentedLine(j, main);
    ASSERT_TRUE(Journey::WaitUntil([&] {
        return Journey::ReadFile(j.File("UMOComments/PDUMOComments0.txt")).size() > 0;
    })) << "the comments were not kept";
    const std::vector<QRgb> colours = MapColours(j.Grab(main).copy(mapRect), 3);
    ASSERT_FALSE(colours.empty());

    JWindow preview = OpenPreview(j, main);
    ASSERT_TRUE(preview) << "Ctrl+P showed no print preview";
    j.Shot("print-preview");
    ASSERT_GT(preview.Rect.width(), SettingsWidth + 40);
    j.Activate(preview);
    j.Click(preview, {SettingsWidth + (preview.Rect.width() - SettingsWidth) / 2, ButtonRow / 2});

    // The PDF file printer asks where to write.
    JWindow ask = j.WaitForWindow("Print to PDF File", 10000, true);
    ASSERT_TRUE(ask) << "printing asked for no PDF file";
    j.Activate(ask);
    const std::string file = j.Home() + "/printed-map.pdf";
    j.Key("Ctrl+a");
    j.Type(file);
    j.WaitForStill(ask);
    j.Shot("pdf-file");
    j.Key("Return");
    ASSERT_TRUE(j.WaitForNoWindow("Print to PDF File", 10000, true));

    // "Print User Object Info" is on: the descriptions are offered, and go to a file.
    const JWindow question = WaitForOtherActive(j, {main, preview});
    ASSERT_TRUE(question) << "no question about the descriptions; " << WindowList(j);
    j.Shot("save-descriptions");
    j.Key("Alt+y");
    JWindow named = j.WaitForWindow("Associated Text Filename", 10000, true);
    ASSERT_TRUE(named) << "no file asked for the descriptions; " << WindowList(j);
    j.Activate(named);
    const std::string descriptions = j.Home() + "/Padrel Descriptions.txt";
    j.Key("Ctrl+a");
    j.Type(descriptions);
    j.WaitForStill(named);
    j.Shot("descriptions-file");
    j.Key("Return");
    ASSERT_TRUE(j.WaitForNoWindow("Associated Text Filename", 10000, true));

    ASSERT_TRUE(Journey::WaitUntil(
        [&] {
            const QByteArray pdf = Journey::ReadFile(file);
            return pdf.startsWith("%PDF-") && pdf.contains("%%EOF");
        },
        30000))
        << "no whole PDF file written";
    ASSERT_TRUE(
        Journey::WaitUntil([&] { return !Journey::ReadFile(descriptions).isEmpty(); }, 30000))
        << "no descriptions written";
    const QString shot = j.Shot("printed");

    // The file: the line's number, name and place, its comments, and an empty line.
    const QStringList lines = QString::fromUtf8(Journey::ReadFile(descriptions)).split("\r\n");
    ASSERT_EQ(lines.size(), 5) << lines.join("|").toStdString();
    EXPECT_TRUE(lines[0].contains(QRegularExpression(
        "^001\\) " + QRegularExpression::escape(QString::fromStdString(LineName)) +
        " \\[[\\d.]+, ?[\\d.]+\\]$")))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1].toStdString(), Comments[0]);
    EXPECT_EQ(lines[2].toStdString(), Comments[1]);
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "");

    const std::optional<QString> info = RunTool(pdfinfo, {QString::fromStdString(file)});
    ASSERT_TRUE(info) << "pdfinfo cannot read the file";
    EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+1\\n"))) << info->toStdString();
    // The line's marker on the page.
    const std::optional<QString> text = RunTool(pdftotext, {QString::fromStdString(file), "-"});
    ASSERT_TRUE(text) << "pdftotext cannot read the file";
    EXPECT_TRUE(text->contains(QRegularExpression("(^|\\s)001(\\s|$)"))) << text->toStdString();

    const QString prefix = QString::fromStdString(j.Home()) + "/page";
    ASSERT_TRUE(RunTool(pdftoppm, {"-r", "40", "-png", QString::fromStdString(file), prefix}));
    const QStringList pages =
        QDir(QString::fromStdString(j.Home())).entryList({"page*.png"}, QDir::Files);
    ASSERT_EQ(pages.size(), 1) << pages.join(", ").toStdString();
    const QImage page(QString::fromStdString(j.Home()) + "/" + pages[0]);
    ASSERT_FALSE(page.isNull());
    // Beside the screenshots, to be looked at.
    page.save(QFileInfo(shot).dir().filePath("printed-page.png"));

    // The page shows the map: much of it in the colours the map shows most.
    int mapPixels = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            for (QRgb c : colours)
                if (!Differs(page.pixel(x, y), c, 12)) {
                    ++mapPixels;
                    break;
                }
    EXPECT_GT(mapPixels, page.width() * page.height() / 10)
        << "of " << page.width() << " x " << page.height() << " pixels";

    EXPECT_EQ(j.Close(), 0);
}
