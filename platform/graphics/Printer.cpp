/*
 * Runs print jobs by letting a TCanvas paint on a QPrinter, which is built anew whenever another
 * printer or output file is chosen. The PDF writer takes the last place in the printer list, so
 * its index equals the number of installed printers. A job goes from BeginDoc through drawing and
 * NewPage to EndDoc or Abort, and FPrinting blocks changes of printer, file and orientation in
 * between. The public job calls keep this state and leave the device to StartDocument,
 * StartNextPage and FinishDocument, which a subclass can override.
 */
#include "platform/graphics/Printer.h"

#include "platform/core/QtText.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// PDF pages are drawn at this resolution: fine enough for map lines and small text, small
// enough for pages to be rendered back quickly.
constexpr int PdfResolution = 300;

std::vector<std::string> InstalledPrinters()
{
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(FromQString(name));
    return names;
}

// Not owned. Null means that Printer() answers the TPrinter it makes itself on first use.
TPrinter* ReplacedPrinter = nullptr;

} // namespace

TPrinter::TPrinter()
{
    const std::vector<std::string> installed = InstalledPrinters();
    FPrinterIndex = 0; // the PDF writer when nothing is installed
    if (!installed.empty()) {
        // A default name that is not among the installed ones leaves index 0, the first printer
        // listed.
        const std::string preferred = FromQString(QPrinterInfo::defaultPrinterName());
        for (size_t i = 0; i < installed.size(); ++i)
            if (installed[i] == preferred)
                FPrinterIndex = int32_t(i);
    }
    MakeQtPrinter();
}

TPrinter::~TPrinter()
{
    // A subclass is already destroyed at this point, so Abort reaches FinishDocument of this class
    // and not an override.
    if (FPrinting)
        Abort();
}

std::vector<std::string> TPrinter::Printers() const
{
    std::vector<std::string> names = InstalledPrinters();
    names.push_back(PdfPrinterName);
    return names;
}

void TPrinter::SetPrinterIndex(int32_t Index)
{
    // Choosing the current printer again must stop here: MakeQtPrinter carries over only the
    // orientation, so a paper size picked in the set-up dialog would be lost.
    if (FPrinting || Index < 0 || Index >= int32_t(Printers().size()) || Index == FPrinterIndex)
        return;
    FPrinterIndex = Index;
    MakeQtPrinter();
}

std::string TPrinter::GetPrinterName() const
{
    const std::vector<std::string> names = Printers();
    if (FPrinterIndex < 0 || FPrinterIndex >= int32_t(names.size()))
        return {};
    return names[size_t(FPrinterIndex)];
}

void TPrinter::SetOutputFileName(const std::string& FileName)
{
    if (FPrinting)
        return;
    FOutputFileName = FileName;
    // The number of installed printers is the writer's index: with two installed, 0 and 1 are
    // printers and 2 is the PDF file. With none installed, both branches below give 0.
    const int32_t installed = int32_t(InstalledPrinters().size());
    FPrinterIndex = FileName.empty() ? 0 : installed;
    MakeQtPrinter();
}

bool TPrinter::IsPdfWriter() const
{
    // Both are asked because SelectPrinter moves the index without building a new QPrinter, so the
    // name and the output format can differ.
    return FQtPrinter && FQtPrinter->outputFormat() == QPrinter::PdfFormat &&
           GetPrinterName() == PdfPrinterName;
}

void TPrinter::MakeQtPrinter()
{
    // Read before the reset, since GetOrientation asks the old QPrinter and answers portrait once
    // it is gone.
    const TPrinterOrientation orientation = GetOrientation();
    FQtPrinter.reset();
    const std::vector<std::string> names = Printers();
    if (FPrinterIndex < 0 || FPrinterIndex >= int32_t(names.size())) {
        FPrinterIndex = -1;
        return;
    }
    const bool pdf = FPrinterIndex == int32_t(names.size()) - 1;
    FQtPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (pdf) {
        FQtPrinter->setOutputFormat(QPrinter::PdfFormat);
        // An empty name would switch the Qt printer back to the native format.
        if (!FOutputFileName.empty())
            FQtPrinter->setOutputFileName(ToQString(FOutputFileName));
        FQtPrinter->setResolution(PdfResolution);
        FQtPrinter->setPageSize(QPageSize(QPageSize::A4));
    } else {
        FQtPrinter->setOutputFormat(QPrinter::NativeFormat);
        FQtPrinter->setPrinterName(ToQString(names[size_t(FPrinterIndex)]));
    }
    FQtPrinter->setPageOrientation(orientation == poLandscape ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
}

TPrinterOrientation TPrinter::GetOrientation() const
{
    if (!FQtPrinter)
        return poPortrait;
    return FQtPrinter->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape
                                                                            : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation Value)
{
    if (FPrinting || !FQtPrinter)
        return;
    FQtPrinter->setPageOrientation(Value == poLandscape ? QPageLayout::Landscape
                                                        : QPageLayout::Portrait);
}

TPrinterGeometry TPrinter::Geometry() const
{
    TPrinterGeometry g;
    if (!FQtPrinter)
        return g;
    const int resolution = FQtPrinter->resolution();
    const QPageLayout layout = FQtPrinter->pageLayout();
    // The offsets are the distance between the two rectangles: a sheet starting at x 0 with a
    // paint rectangle starting at x 50 gives PhysicalOffsetX 50.
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    g.PhysicalWidth = full.width();
    g.PhysicalHeight = full.height();
    g.PhysicalOffsetX = paint.left() - full.left();
    g.PhysicalOffsetY = paint.top() - full.top();
    g.PageWidth = paint.width();
    g.PageHeight = paint.height();
    g.LogPixelsX = resolution;
    g.LogPixelsY = resolution;
    return g;
}

std::string TPrinter::BeginDoc()
{
    if (FPrinting)
        return "Printing is already in progress.";
    if (FPrinterIndex < 0)
        return "No printer selected.";
    if (IsPdfWriter() && FOutputFileName.empty())
        return "No PDF file was chosen to print to.";
    // The canvas outlives the job, so the pen, brush, font and position left by an earlier job are
    // put back to their defaults.
    FCanvas.Pen = TPen();
    FCanvas.Brush = TBrush();
    FCanvas.Font = TFont();
    FCanvas.PenPos = TPoint{0, 0};
    if (std::string error = StartDocument(FCanvas); !error.empty()) {
        FCanvas.SetDevice(nullptr);
        return error;
    }
    // Geometry is virtual, so a subclass's own page sets the font's resolution. A page that
    // reports 0 leaves the default font as it is.
    const int32_t resolution = Geometry().LogPixelsY;
    if (resolution > 0) {
        FCanvas.Font.PixelsPerInch = resolution;
        FCanvas.Font.SetSize(8);
    }
    // Set only once the document has started, so that after a failed start EndDoc, Abort and
    // NewPage find no job.
    FPrinting = true;
    FPageNumber = 1;
    return {};
}

void TPrinter::EndDoc()
{
    if (!FPrinting)
        return;
    FPrinting = false;
    // The canvas is detached only afterwards, because FinishDocument still works on the canvas of
    // the running job.
    FinishDocument(FCanvas, true);
    FCanvas.SetDevice(nullptr);
    FPageNumber = 0;
}

void TPrinter::Abort()
{
    if (!FPrinting)
        return;
    FPrinting = false;
    FinishDocument(FCanvas, false);
    FCanvas.SetDevice(nullptr);
    FPageNumber = 0;
}

bool TPrinter::NewPage()
{
    if (!FPrinting || !StartNextPage(FCanvas))
        return false;
    // Counted only when the page did start, so after a failure PageNumber still names the page
    // under way.
    ++FPageNumber;
    return true;
}

std::string TPrinter::StartDocument(TCanvas& Canvas)
{
    if (!FQtPrinter)
        return "No printer selected.";
    // The name has to be set before the canvas gets the device, as the job starts with the
    // painter.
    FQtPrinter->setDocName(ToQString(FTitle));
    Canvas.SetDevice(FQtPrinter.get());
    // The job starts with the painter; a printer or file that cannot be opened shows here.
    if (!Canvas.Painter().isActive())
        return "The printer \"" + GetPrinterName() + "\" could not start the document.";
    return {};
}

bool TPrinter::StartNextPage(TCanvas& Canvas)
{
    return FQtPrinter && Canvas.Painter().isActive() && FQtPrinter->newPage();
}

void TPrinter::FinishDocument(TCanvas& Canvas, bool Sent)
{
    if (!FQtPrinter)
        return;
    // The abort must reach the job while it is still running, so it comes before the canvas lets
    // go of the printer.
    if (!Sent)
        FQtPrinter->abort();
    Canvas.Release();
    if (!Sent && FQtPrinter->outputFormat() == QPrinter::PdfFormat)
        QFile::remove(FQtPrinter->outputFileName());
}

bool TPrinter::ExecuteSetupDialog(QWidget* Parent)
{
    if (!FQtPrinter || FPrinting)
        return false;
    // The dialog changes this QPrinter in place, so its choices hold until MakeQtPrinter builds
    // another.
    QPageSetupDialog dialog(FQtPrinter.get(), Parent);
    return dialog.exec() == QDialog::Accepted;
}

TPrinter& Printer()
{
    if (ReplacedPrinter)
        return *ReplacedPrinter;
    // Never freed: a Qt printer must not outlive the application object, which static
    // destruction cannot promise.
    static TPrinter* platformPrinter = new TPrinter;
    return *platformPrinter;
}

TPrinter* SetPrinter(TPrinter* Printer)
{
    // Passing the answer back in a second call restores the earlier state, so replacements can be
    // nested.
    TPrinter* old = ReplacedPrinter;
    ReplacedPrinter = Printer;
    return old;
}
