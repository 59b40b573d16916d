#pragma once

// TKMapPrintPrevManager: prints what a map view shows, at a chosen size or map scale, on one
// page or as one page of a mural (n x n pages that together cover the view), with numbered
// markers for icons and user objects whose descriptions may go to a text file. It fills a
// settings panel the owner provides, draws a page preview into a paint panel the owner
// provides, and follows the current printer (platform/Printer.h).
//
//     auto Manager = std::make_unique<TKMapPrintPrevManager>();   // freed with its window
//     Manager->Initialize(MapView, &SettingsPanel->Items(), PreviewPanel);
//     Manager->SetImageRoot(GeoImages);                  // "Print Map Images" becomes usable
//     Manager->SetIconRoot(Icons);                       // markers for described icons
//     Manager->SetUserObjectRoot(UserObjects);           // markers where OnHasPrintInfo says
//     Manager->OnHasPrintInfo = [](TKCItem* Item) { return HasComments(Item); };
//     Manager->OnGetPrintInfo = [](TKCItem* Item, TStringList& Lines) { ... };
//     Manager->SetObjectInfoAvailable(true);
//     ...
//     Manager->Print(nullptr, Manager->PrintMural
//         ? "Padrel Mural " + std::to_string(Manager->GetSelectedMuralPage()) : "Padrel Map");
//
// Geometry: the page rectangle is the whole sheet in printer pixels; the printable area lies
// inside it by the physical offsets on each side; the map area is where the map goes within
// the printable area (MapAreaInPage).

#include "mapengine/geometry/KMapTypes.h"
#include "platform/core/Types.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;
class TBitmap;
class TCanvas;
class TKC;
class TKCFastTraveler;
class TKCItem;
class TKCSPDICheckedBtn;
class TKCSPDIHeading;
class TKCSPDISlider;
class TKCSPDisplayItem;
class TKCSPDisplayItems;
class TKGeoImages;
class TKMOMapper;
class TPaintPanel;
class TStringList;

// Size modes of the map area.
enum : uint8_t { psmFit = 0, psmFitWidth = 1, psmFitHeight = 2 };
// Alignments: horizontal left, centre, right; vertical top, centre, bottom.
enum : uint8_t { paLeadingEdge = 0, paCentre = 1, paTrailingEdge = 2 };

class TKMapPrintPrevManager {
public:
    TKMapPrintPrevManager();
    ~TKMapPrintPrevManager();
    TKMapPrintPrevManager(const TKMapPrintPrevManager&) = delete;
    TKMapPrintPrevManager& operator=(const TKMapPrintPrevManager&) = delete;

    // Keeps the three (not owned), takes the map view's view rectangle, hooks the preview's
    // paint, mouse press and resize, builds the settings and reads the printer.
    void Initialize(TKMOMapper* MapView, TKCSPDisplayItems* SettingsItems,
                    TPaintPanel* PreviewPanel);
    // Trees below which objects get markers (not owned); nil for none.
    void SetImageRoot(TKGeoImages* Root);
    void SetIconRoot(TKC* Root) { IconRoot = Root; }
    void SetUserObjectRoot(TKC* Root) { UserObjectRoot = Root; }
    void SetObjectInfoAvailable(bool On);

    // The current printer's name and geometry, then RefreshPanel.
    void ReadPrinter();
    // Reads every setting back from the panel, then RefreshPanel.
    void UpdateSettings();
    void RefreshPanel();
    // The preview's picture of the map becomes a fresh copy of the map view's.
    void UpdateMapPicture();

    // Column + (Row - 1) x n, or -1 outside the mural.
    int32_t GetMuralPage(int32_t Row, int32_t Column) const;
    int32_t GetSelectedMuralPage() const;

    // Prints the page with JobTitle as the job's name.
    void Print(QObject* Sender, const std::string& JobTitle);

    // Rect less the physical offsets scaled to it by width(Rect) / width(page rectangle), at
    // (0, 0) when AtOrigin.
    TRect PrintableRect(const TRect& Rect, bool AtOrigin) const;
    // The printable area in printer pixels, as the printer's canvas counts them.
    TRect PrintArea() const;
    // Where the map goes inside PageArea; (-1, -1, -1, -1) when there is no view.
    TRect MapAreaInPage(const TRect& PageArea) const;
    // "210 x 297 mm", "8.27 x 11.69 in": the size of Rect in printer pixels.
    std::string PageDimensionText(const TRect& Rect) const;

    // "Select 1:X Scale...": asks for a map scale and reaches it by the map area's size or by
    // the map view's extent.
    void SelectScale();

    // The preview into Canvas over ClientRect, and a press on it at (X, Y) (mural pages).
    void DrawPreview(TCanvas& Canvas, const TRect& ClientRect);
    void PreviewMouseDown(int32_t X, int32_t Y);

    // The user object has information to print; fills Lines with it.
    std::function<bool(TKCItem* Object)> OnHasPrintInfo;
    std::function<void(TKCItem* Object, TStringList& Lines)> OnGetPrintInfo;

    // The state, as the panel sets it. The two widgets are not owned; a widget freed before
    // the manager reads as null.
    QPointer<TKMOMapper> MapView;
    TKGeoImages* ImageRoot = nullptr;
    TKC* IconRoot = nullptr;
    TKC* UserObjectRoot = nullptr;
    TKCSPDisplayItems* SettingsItems = nullptr;
    QPointer<TPaintPanel> PreviewPanel;
    std::unique_ptr<TBitmap> Picture;
    bool PictureValid = false;
    std::unique_ptr<TKCFastTraveler> Walker;
    std::string PrinterName = "No printer selected.";
    TRect PageRect{-1, -1, -1, -1};
    int32_t PhysicalOffsetX = 0;
    int32_t PhysicalOffsetY = 0;
    int32_t LogPixelsX = 0;
    int32_t LogPixelsY = 0;
    bool Metric = true;
    TKMapRect ViewRect = EmptyMapRect;
    uint8_t SizeMode = psmFit;
    uint8_t HorzAlignment = paCentre;
    uint8_t VertAlignment = paCentre;
    double ScalePercent = 95;
    bool PrintBorder = true;
    bool PrintText = true;
    bool PrintMapScale = true;
    bool PrintImages = false;
    bool PrintGrid = false;
    bool PrintMural = false;
    int32_t SelectedMuralColumn = 1;
    int32_t SelectedMuralRow = 1;
    bool PrintConnectors = false;
    int32_t MuralSize = 2;
    bool PrintIconInfo = false;
    bool PrintUserObjectInfo = false;
    std::unique_ptr<TStringList> DescriptionLines;
    bool ObjectInfoAvailable = false;

    // The settings items read back (not owned; null before BuildSettings).
    struct TSettingsRefs {
        TKCSPDIHeading* PrinterTitle = nullptr;
        TKCSPDICheckedBtn* Portrait = nullptr;
        TKCSPDICheckedBtn* Landscape = nullptr;
        TKCSPDICheckedBtn* Millimetres = nullptr;
        TKCSPDICheckedBtn* Inches = nullptr;
        TKCSPDIHeading* PageDimensions = nullptr;
        TKCSPDICheckedBtn* Fit = nullptr;
        TKCSPDICheckedBtn* FitWidth = nullptr;
        TKCSPDICheckedBtn* FitHeight = nullptr;
        TKCSPDIHeading* ScaleTitle = nullptr;
        TKCSPDISlider* ScaleSlider = nullptr;
        TKCSPDICheckedBtn* Left = nullptr;
        TKCSPDICheckedBtn* HorzCentre = nullptr;
        TKCSPDICheckedBtn* Right = nullptr;
        TKCSPDICheckedBtn* Top = nullptr;
        TKCSPDICheckedBtn* VertCentre = nullptr;
        TKCSPDICheckedBtn* Bottom = nullptr;
        TKCSPDICheckedBtn* Border = nullptr;
        TKCSPDICheckedBtn* Text = nullptr;
        TKCSPDICheckedBtn* MapScale = nullptr;
        TKCSPDICheckedBtn* Grid = nullptr;
        TKCSPDICheckedBtn* Mural = nullptr;
        TKCSPDICheckedBtn* Connectors = nullptr;
        TKCSPDIHeading* MuralTitle = nullptr;
        TKCSPDISlider* MuralSlider = nullptr;
        TKCSPDICheckedBtn* Images = nullptr;
        TKCSPDICheckedBtn* IconInfo = nullptr;
        TKCSPDICheckedBtn* UserObjectInfo = nullptr;
    } Items;

    // The panel's items from scratch (see the source for the layout).
    void BuildSettings();

private:
    void PrinterSettingsClick(TKCSPDisplayItem* Sender);
    void OrientationClick(TKCSPDisplayItem* Sender);
    void MuralSizeChange(TKCSPDisplayItem* Sender);
    void EnableInfoButtons();
    void RepaintPreview();
    void PreviewPaint(QObject* Sender);
    // The page rectangle fitted into the preview.
    TRect PreviewPage(const TRect& ClientRect) const;
    void DrawPreviewPage(TCanvas& Canvas, const TRect& Page, const TRect& Printable,
                         const TRect& MapArea, int32_t Column, int32_t Row, int32_t N);
    // Printing's steps (KMapPrintJob.cpp).
    bool AskForDescriptionFile(std::string& FileName);
    // The file the PDF writer prints to, asked of the user: false when cancelled.
    bool AskForPdfFile(const std::string& JobTitle);
    void DrawMarkers(TCanvas& Canvas, const TRect& MapArea, const TKMapRect& View,
                     bool WithDescriptions);
    void DrawConnectors(TCanvas& Canvas, const TRect& Output);

    // Takes a new picture whenever the preview comes into view.
    std::unique_ptr<QObject> PreviewWatcher;
};

// The number of bytes the list of installed printers takes; above 0 when one is installed.
int32_t GetPrinterEnumSize();
