/*
 * Drives print jobs through the built-in PDF writer and through a test printer that draws into
 * images. The PDF tests choose an output file, start a job, draw on the printer's canvas and end
 * or abort it, then judge the result by the file left on disk. ReadFile, PdfPageCount and
 * IsWholePdf look at that file as raw bytes. Other tests cover which printer is current, page
 * geometry, refused jobs, and replacing the program-wide printer for a time.
 */
#include "platform/graphics/Printer.h"

#include "tests/support/ImagePrinter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

std::string ReadFile(const std::string& Name)
{
    // A file that cannot be opened gives an empty string, which IsWholePdf then rejects.
    std::ifstream in(Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page objects of a PDF file ("/Type /Page", not the "/Pages" tree node).
int PdfPageCount(const std::string& Pdf)
{
    // The lookahead refuses a letter after "/Page", so "/Pages" does not count. The pattern is
    // compiled once and kept for later calls.
    static const std::regex page(R"(/Type\s*/Page(?![a-zA-Z]))");
    return int(
        std::distance(std::sregex_iterator(Pdf.begin(), Pdf.end(), page), std::sregex_iterator()));
}

bool IsWholePdf(const std::string& Pdf)
{
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    return Pdf.rfind("%PDF-", 0) == 0 && Pdf.find("%%EOF") != std::string::npos;
}

} // namespace

TEST(Printer, PdfWriterIsAlwaysListedLastAndBecomesCurrent)
{
    TempDir dir;
    TPrinter printer;
    // Also where no print system is installed: the writer is there and needs a file.
    const size_t installed = printer.Printers().size() - 1;
    EXPECT_EQ(printer.Printers().back(), PdfPrinterName);
    EXPECT_GE(printer.GetPrinterIndex(), 0);
    // The writer is current at the start only where nothing else is installed; otherwise the first
    // choice is a real printer.
    EXPECT_EQ(printer.IsPdfWriter(), installed == 0);
    if (installed == 0) {
        EXPECT_EQ(printer.BeginDoc(), "No PDF file was chosen to print to.");
        EXPECT_FALSE(printer.Printing());
    }

    // Naming an output file selects the writer, and clearing the name goes back to index 0. The
    // list itself keeps its length both times.
    printer.SetOutputFileName(dir.File("out.pdf"));
    ASSERT_EQ(printer.Printers().size(), installed + 1);
    EXPECT_EQ(printer.GetPrinterIndex(), int32_t(installed));
    EXPECT_EQ(printer.GetPrinterName(), PdfPrinterName);
    EXPECT_TRUE(printer.IsPdfWriter());

    printer.SetOutputFileName("");
    EXPECT_EQ(printer.Printers().size(), installed + 1);
    EXPECT_EQ(printer.GetPrinterIndex(), 0);
    EXPECT_EQ(printer.IsPdfWriter(), installed == 0);
    // A printer that draws elsewhere is no PDF writer.
    TImagePrinter image({1000, 1400, 10, 10, 980, 1380, 100, 100});
    EXPECT_FALSE(image.IsPdfWriter());
}

TEST(Printer, PdfPageGeometryFollowsTheOrientation)
{
    TempDir dir;
    TPrinter printer;
    printer.SetOutputFileName(dir.File("out.pdf"));
    // A4 at 300 pixels per inch: 210 x 297 mm.
    struct Case {
        TPrinterOrientation Orientation;
        int32_t Width, Height;
    } cases[] = {{poPortrait, 2480, 3508}, {poLandscape, 3508, 2480}};
    // 210 mm is 210 / 25.4 * 300 = 2480.3 pixels and 297 mm is 3507.9, hence the tolerance of one
    // pixel for either way of rounding.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Orientation);
        printer.SetOrientation(c.Orientation);
        EXPECT_EQ(printer.GetOrientation(), c.Orientation);
        const TPrinterGeometry g = printer.Geometry();
        EXPECT_NEAR(g.PhysicalWidth, c.Width, 1);
        EXPECT_NEAR(g.PhysicalHeight, c.Height, 1);
        EXPECT_EQ(g.LogPixelsX, 300);
        EXPECT_EQ(g.LogPixelsY, 300);
        // A printable area inside the sheet, its corner at the offsets.
        EXPECT_GT(g.PhysicalOffsetX, 0);
        EXPECT_GT(g.PhysicalOffsetY, 0);
        EXPECT_LE(g.PhysicalOffsetX + g.PageWidth, g.PhysicalWidth);
        EXPECT_LE(g.PhysicalOffsetY + g.PageHeight, g.PhysicalHeight);
        // The margins may take less than a tenth of the width, so swapped or doubled offsets would
        // show here.
        EXPECT_GT(g.PageWidth, g.PhysicalWidth * 9 / 10);
    }
}

TEST(Printer, JobsWriteWholePdfFiles)
{
    for (int pages : {1, 2}) {
        SCOPED_TRACE(pages);
        TempDir dir;
        TPrinter printer;
        const std::string file = dir.File("map.pdf");
        printer.SetOutputFileName(file);
        printer.SetTitle("Padrel Map");
        // BeginDoc already opens page 1, so the loop asks for a new page only from the second on.
        // A call to NewPage in the first pass would leave one page too many in the file.
        ASSERT_EQ(printer.BeginDoc(), "");
        EXPECT_TRUE(printer.Printing());
        for (int p = 1; p <= pages; ++p) {
            if (p > 1) {
                ASSERT_TRUE(printer.NewPage());
            }
            EXPECT_EQ(printer.PageNumber(), p);
            TCanvas& canvas = printer.Canvas();
            canvas.Brush.Color = clBlack;
            canvas.FillRect(TRect{100, 100, 400, 300});
            canvas.TextOut(100, 400, "Page");
        }
        // The job has to end before the file is read: a PDF closes with the trailer that
        // IsWholePdf looks for.
        printer.EndDoc();
        EXPECT_FALSE(printer.Printing());
        const std::string pdf = ReadFile(file);
        EXPECT_TRUE(IsWholePdf(pdf));
        EXPECT_EQ(PdfPageCount(pdf), pages);
    }
}

TEST(Printer, AbortLeavesNoFile)
{
    TempDir dir;
    TPrinter printer;
    const std::string file = dir.File("map.pdf");
    printer.SetOutputFileName(file);
    ASSERT_EQ(printer.BeginDoc(), "");
    printer.Canvas().Rectangle(10, 10, 100, 100);
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_FALSE(std::filesystem::exists(file));
    // With the job gone there is no document to add a page to, so NewPage answers false.
    EXPECT_FALSE(printer.NewPage());
}

TEST(Printer, JobsThatCannotStartSayWhy)
{
    TempDir dir;
    TPrinter printer;
    // The parent folder does not exist, so the file cannot be created and the job fails at its
    // start.
    printer.SetOutputFileName(dir.File("no such folder/map.pdf"));
    const std::string error = printer.BeginDoc();
    EXPECT_NE(error.find("could not start"), std::string::npos) << error;
    EXPECT_FALSE(printer.Printing());

    printer.SetOutputFileName(dir.File("map.pdf"));
    ASSERT_EQ(printer.BeginDoc(), "");
    // The refused second start must not disturb the running job, which still ends in a whole file
    // below.
    EXPECT_EQ(printer.BeginDoc(), "Printing is already in progress.");
    // Settings stay as they are while a job runs.
    printer.SetOrientation(poLandscape);
    EXPECT_EQ(printer.GetOrientation(), poPortrait);
    printer.EndDoc();
    EXPECT_TRUE(IsWholePdf(ReadFile(dir.File("map.pdf"))));
}

TEST(Printer, TextIsMeasuredAtThePrintersResolution)
{
    TempDir dir;
    TPrinter printer;
    printer.SetOutputFileName(dir.File("map.pdf"));
    ASSERT_EQ(printer.BeginDoc(), "");
    TCanvas& canvas = printer.Canvas();
    canvas.Font.Name = "Arial";
    canvas.Font.SetSize(8);
    // 8 points at 300 pixels per inch: an em of 33 pixels, a cell a little higher.
    const int32_t height = canvas.TextHeight("0");
    EXPECT_GE(height, 33);
    EXPECT_LE(height, 45);
    printer.EndDoc();
}

TEST(Printer, ReplacedPrinterIsTheProgramsUntilRestored)
{
    TPrinter* platform = &Printer();
    {
        // The test printer takes the place of the program's printer for as long as it lives, so
        // the braces set how long the replacement lasts. Its page images have the printable size,
        // 760 x 940, not the sheet's 800 x 1000.
        TImagePrinter test({800, 1000, 20, 30, 760, 940, 100, 100});
        EXPECT_EQ(&Printer(), &test);
        EXPECT_EQ(Printer().GetPrinterName(), "Test Printer");
        Printer().SetTitle("Job");
        ASSERT_EQ(Printer().BeginDoc(), "");
        Printer().Canvas().Brush.Color = clRed;
        Printer().Canvas().FillRect(TRect{0, 0, 10, 10});
        Printer().EndDoc();
        ASSERT_EQ(test.Pages.size(), 1u);
        EXPECT_EQ(test.Pages[0].size(), QSize(760, 940));
        // The rectangle covers pixels 0 to 9, so (5, 5) is red and (15, 5) is still white paper.
        EXPECT_EQ(test.Pages[0].pixel(5, 5), qRgb(255, 0, 0));
        EXPECT_EQ(test.Pages[0].pixel(15, 5), qRgb(255, 255, 255));
    }
    EXPECT_EQ(&Printer(), platform);
}
