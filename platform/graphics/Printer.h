#pragma once

// The printer the program prints on: the list of installed printers and the current one, its
// orientation, paper and printable area, resolution, and the print job with a canvas to draw
// the pages on. Coordinates on the canvas are printer pixels with (0, 0) at the top-left corner
// of the printable area, as on the desktop the program was first laid out for; the physical
// offsets say how far that corner lies from the paper's.
//
//     TPrinter& P = Printer();
//     if (P.GetPrinterIndex() < 0) return;          // nothing installed
//     P.SetTitle("Padrel Map");
//     if (std::string Error = P.BeginDoc(); !Error.empty()) { ShowError(Error); return; }
//     P.Canvas().TextOut(0, 0, "Page 1");
//     P.NewPage();
//     P.Canvas().TextOut(0, 0, "Page 2");
//     P.EndDoc();
//
// Besides the installed printers there is always a PDF file writer, listed last, so a machine
// without a print system can still print to a file; it writes to the file named by
// SetOutputFileName. Tests replace the whole printer (SetPrinter) with one that draws on an
// image.

#include "platform/graphics/Canvas.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPrinter;
class QWidget;

enum TPrinterOrientation { poPortrait, poLandscape };

// The printer's page in printer pixels.
struct TPrinterGeometry {
    // The whole sheet.
    int32_t PhysicalWidth = 0;
    int32_t PhysicalHeight = 0;
    // The printable area's top-left corner on the sheet.
    int32_t PhysicalOffsetX = 0;
    int32_t PhysicalOffsetY = 0;
    // The printable area.
    int32_t PageWidth = 0;
    int32_t PageHeight = 0;
    // Pixels per inch.
    int32_t LogPixelsX = 0;
    int32_t LogPixelsY = 0;

    friend bool operator==(const TPrinterGeometry&, const TPrinterGeometry&) = default;
};

// The name the PDF file writer has in the printer list.
inline constexpr const char* PdfPrinterName = "PDF File";

class TPrinter {
public:
    TPrinter();
    virtual ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The installed printers by name, then the PDF writer.
    virtual std::vector<std::string> Printers() const;
    // -1 when there is none.
    int32_t GetPrinterIndex() const { return FPrinterIndex; }
    // Ignored while printing and for an index outside the list.
    virtual void SetPrinterIndex(int32_t Index);
    // Empty without a current printer.
    std::string GetPrinterName() const;

    // Printing goes to this PDF file, the writer becoming the current printer (A4); an empty
    // name forgets the file and makes the first installed printer current (the writer when
    // none is installed).
    void SetOutputFileName(const std::string& FileName);
    const std::string& GetOutputFileName() const { return FOutputFileName; }
    // The current printer is the PDF writer (which needs a file name before a job starts).
    bool IsPdfWriter() const;

    virtual TPrinterOrientation GetOrientation() const;
    // Ignored while printing.
    virtual void SetOrientation(TPrinterOrientation Value);
    // All zero without a current printer.
    virtual TPrinterGeometry Geometry() const;

    // The job's name in the printer's queue.
    const std::string& GetTitle() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }

    // Starts a print job on the current printer: an error text, empty on success. The
    // canvas's font then measures in points of the printer's resolution.
    std::string BeginDoc();
    // Finishes the job and sends it; nothing when none is under way.
    void EndDoc();
    // Ends the job without sending it; a PDF file begun is removed.
    void Abort();
    // False when the page could not be started (no job under way, or the device failed).
    bool NewPage();
    bool Printing() const { return FPrinting; }
    // 1 for the first page of a job.
    int32_t PageNumber() const { return FPageNumber; }
    // The canvas of the page under way; it draws nothing outside a job.
    TCanvas& Canvas() { return FCanvas; }

    // The platform's printer set-up dialog over the current printer: true when the user
    // confirmed it (the orientation and paper may then have changed).
    virtual bool ExecuteSetupDialog(QWidget* Parent);

protected:
    // The device side of a job, for printers that draw elsewhere. Start attaches the first
    // page's surface to Canvas (an error text, empty on success), Next moves to a new page,
    // Finish ends the job (Sent false when it was aborted).
    virtual std::string StartDocument(TCanvas& Canvas);
    virtual bool StartNextPage(TCanvas& Canvas);
    virtual void FinishDocument(TCanvas& Canvas, bool Sent);

    // The Qt printer of the current printer; null without one.
    QPrinter* QtPrinter() const { return FQtPrinter.get(); }
    // Makes Index current without the checks of SetPrinterIndex (subclasses with lists of
    // their own).
    void SelectPrinter(int32_t Index) { FPrinterIndex = Index; }

private:
    void MakeQtPrinter();

    std::unique_ptr<QPrinter> FQtPrinter;
    int32_t FPrinterIndex = -1;
    std::string FOutputFileName;
    std::string FTitle;
    TCanvas FCanvas;
    bool FPrinting = false;
    int32_t FPageNumber = 0;
};

// The printer of the program: the platform's unless replaced.
TPrinter& Printer();
// Replaces it (nullptr: back to the platform's); the caller keeps Printer alive while it is set.
// Answers the one replaced, nullptr for the platform's.
TPrinter* SetPrinter(TPrinter* Printer);
