// Print: Ctrl+P opens the print preview; "Print" on the PDF file printer asks for the file and
// writes it; the file is a whole PDF of one page that shows the map's own colours.

#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

using namespace journeys;

namespace {

// The print page lays its settings at least 185 pixels wide at the left (with a 3-pixel
// splitter) and the "Print" button on a 26-pixel row above the preview.
constexpr int SettingsWidth = 188, ButtonRow = 26;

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

} // namespace

TEST(J06Print, OnePagePdfOfTheMap)
{
    JOURNEY_NEEDS_SCREEN();
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    ASSERT_FALSE(pdftoppm.isEmpty() || pdfinfo.isEmpty())
        << "poppler-utils are missing (scripts/deps.sh installs them)";

    Journey j("J06Print");
    JWindow main = StartPastPreferences(j);
    ASSERT_TRUE(main) << j.Output().toStdString();
    const QRect mapRect = MainMapRect(j.Grab(main));
    ASSERT_FALSE(mapRect.isEmpty());
    const std::vector<QRgb> colours = MapColours(j.Grab(main).copy(mapRect), 3);
    ASSERT_FALSE(colours.empty());

    j.Key("Ctrl+p");
    JWindow preview = j.WaitForWindow("Print Preview", 10000, true);
    ASSERT_TRUE(preview) << "Ctrl+P showed no print preview";
    ASSERT_TRUE(j.WaitForStill(preview));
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
    ASSERT_TRUE(Journey::WaitUntil(
        [&] {
            const QByteArray pdf = Journey::ReadFile(file);
            return pdf.startsWith("%PDF-") && pdf.contains("%%EOF");
        },
        30000))
        << "no whole PDF file written";
    const QString shot = j.Shot("printed");

    const std::optional<QString> info = RunTool(pdfinfo, {QString::fromStdString(file)});
    ASSERT_TRUE(info) << "pdfinfo cannot read the file";
    EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+1\\n"))) << info->toStdString();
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
