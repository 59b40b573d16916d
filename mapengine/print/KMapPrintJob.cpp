// Printing one page of TKMapPrintPrevManager: the map through the off-screen render, numbered
// markers over described icons and user objects (with their descriptions collected for a text
// file), and the connectors that name a mural page's neighbours.

#include "mapengine/print/KMapPrintPrevManager.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/dialogs/KFileDialogs.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/records/SafeFile.h"
#include "mapengine/objects/KDescribedMO.h"
#include "mapengine/objects/KDrawContext.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/view/RenderMap.h"
#include "platform/graphics/Canvas.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/graphics/Printer.h"
#include "platform/widgets/Screen.h"
#include "platform/core/StringList.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <vector>

namespace {

// The largest signed 16-bit number; it also fits the uint16_t capacity that Print passes on.
constexpr int32_t SharedPointCapacity = 32767;

std::string MarkerLabel(int32_t Number)
{
    char text[16];
    // Three digits is a minimum, not a limit: 7 gives "007" and 1000 gives "1000".
    std::snprintf(text, sizeof text, "%03d", int(Number));
    return text;
}

// " 001 " in a white, black-framed box whose bottom-right corner is Rect's top-left.
void DrawMarker(TCanvas& Canvas, const TRect& Rect, const std::string& Label)
{
    const int32_t textHeight = Canvas.TextHeight("0");
    // The width is measured with a space on both sides, though only the leading one is drawn; the
    // other just keeps room. The 4 extra pixels each way are a margin of 2 on every side.
    const TRect box{Rect.Left - Canvas.TextWidth(" " + Label + " ") - 4, Rect.Top - textHeight - 4,
                    Rect.Left, Rect.Top};
    DrawRect(Canvas, box, clBlack, clWhite, bsSolid, 1, psSolid);
    // With a clear brush the text leaves the box's background alone. It goes back to solid for
    // whatever is drawn next.
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(box.Left + 2, Rect.Top - textHeight - 2, " " + Label);
    Canvas.Brush.Style = bsSolid;
}

// Where a connector's number sits in its box, and where the arrow points.
enum TConnectorSide { csNone, csTop, csBottom, csLeft, csRight };

// A white box with Number 15 pixels in from the output's edge it is aligned to, an arrow of 14
// pixels beside it pointing out of the page, and a black frame. Side says which neighbour it
// names (the number then sits 2 pixels from the box's side toward the page's inside).
void DrawPageConnector(TCanvas& Canvas, const TRect& Output, int32_t Number, TConnectorSide Side,
                       int32_t BoxWidth, int32_t BoxHeight)
{
    // A negative number draws nothing, which lets DrawConnectors pass on the answer of
    // GetMuralPage without looking at it.
    if (Number < 0)
        return;
    const int32_t cx = RectCentre(Output).X, cy = RectCentre(Output).Y;
    TRect box;
    switch (Side) {
    case csTop:
        // Only the left and top matter in these cases; the zeros are replaced after the switch,
        // where the box gets its size.
        box = TRect{cx - BoxWidth / 2, Output.Top + 15, 0, 0};
        break;
    case csBottom:
        box = TRect{cx - BoxWidth / 2, Output.Bottom - 15 - BoxHeight, 0, 0};
        break;
    case csLeft:
        box = TRect{Output.Left + 15, cy - BoxHeight / 2, 0, 0};
        break;
    case csRight:
        box = TRect{Output.Right - 15 - BoxWidth, cy - BoxHeight / 2, 0, 0};
        break;
    case csNone:
        // The page's own number goes to the top right corner, away from the middle of the sides
        // where the neighbours' boxes sit.
        box = TRect{Output.Right - 15 - BoxWidth, Output.Top + 15, 0, 0};
        break;
    }
    box.Right = box.Left + BoxWidth;
    box.Bottom = box.Top + BoxHeight;
    FillRectColor(Canvas, box, clWhite);

    const std::string text = std::to_string(Number);
    const TSize extent = Canvas.TextExtent(text);
    // The number starts out centred both ways. Each side below moves it along one axis only, and
    // csNone leaves it in the centre.
    int32_t x = RectCentre(box).X - extent.cx / 2, y = RectCentre(box).Y - extent.cy / 2;
    TRect arrow;
    // 4 stands for no arrow. The other values go to DrawTriangle: 0 for the left neighbour, 1
    // right, 2 top and 3 bottom.
    int32_t direction = 4;
    const int32_t bx = RectCentre(box).X, by = RectCentre(box).Y;
    switch (Side) {
    case csTop:
        y = box.Bottom - 2 - extent.cy;
        // The arrow touches the box and ends 1 pixel short of the output's edge: with the edge at
        // 0 the box starts at 15 and the arrow runs from 1 to 15.
        arrow = TRect{bx - 7, box.Top - 14, bx + 7, box.Top};
        direction = 2;
        break;
    case csBottom:
        y = box.Top + 2;
        arrow = TRect{bx - 7, box.Bottom, bx + 7, box.Bottom + 14};
        direction = 3;
        break;
    case csLeft:
        x = box.Right - 2 - extent.cx;
        arrow = TRect{box.Left - 14, by - 7, box.Left, by + 7};
        direction = 0;
        break;
    case csRight:
        x = box.Left + 2;
        arrow = TRect{box.Right, by - 7, box.Right + 14, by + 7};
        direction = 1;
        break;
    case csNone:
        break;
    }
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(x, y, text);
    Canvas.Brush.Style = bsSolid;
    if (direction != 4)
        DrawTriangle(Canvas, arrow, direction, clBlack, clBlack, true);
    // FrameRect paints with the brush, not the pen, so the brush has to be black for it. It is
    // still black on return.
    Canvas.Brush.Color = clBlack;
    Canvas.FrameRect(box);
}

// The screen cursor shows the hourglass while it lives.
class TPrintCursor {
public:
    TPrintCursor() { SetScreenCursor(crHourGlass); }
    // Sets the default cursor, not the one shown before, so these objects are not made for
    // nesting. Being a destructor, it also runs when drawing throws.
    ~TPrintCursor() { SetScreenCursor(crDefault); }
    TPrintCursor(const TPrintCursor&) = delete;
    TPrintCursor& operator=(const TPrintCursor&) = delete;
};

} // namespace

bool TKMapPrintPrevManager::AskForDescriptionFile(std::string& FileName)
{
    // With both options on, the question names "icons/user objects"; with one on, just that one.
    std::string which = PrintIconInfo ? "icons" : "";
    if (PrintUserObjectInfo)
        which += which.empty() ? "user objects" : "/user objects";
    // Answering no and cancelling the file dialog both end as false, and Print then goes on
    // without collecting descriptions.
    bool chosen = false;
    if (ConfirmYesNo("Do you want to save the description/comments associated with the " + which +
                     "?")) {
        TKFileDialogParams params;
        params.Title = "Associated Text Filename";
        params.DefaultExt = "txt";
        params.FileName = "Padrel Descriptions.txt";
        params.Filter = "Text Files|*.txt";
        params.Options = DefaultOpenOptions | ofOverwritePrompt | ofPathMustExist;
        chosen = FileDialogs().SaveFileName(params, FileName);
    }
    // This only queues a repaint; nothing is painted until events are handled again.
    if (QWidget* main = QApplication::activeWindow())
        main->update();
    return chosen;
}

bool TKMapPrintPrevManager::AskForPdfFile(const std::string& JobTitle)
{
    TPrinter& printer = Printer();
    TKFileDialogParams params;
    params.Title = "Print to PDF File";
    params.DefaultExt = "pdf";
    // The name chosen for the last print is offered again, because it is stored in the printer
    // below; the job title serves only until there is one.
    params.FileName =
        printer.GetOutputFileName().empty() ? JobTitle + ".pdf" : printer.GetOutputFileName();
    params.Filter = "PDF Files|*.pdf";
    params.Options = DefaultOpenOptions | ofOverwritePrompt | ofPathMustExist;
    std::string file;
    if (!FileDialogs().SaveFileName(params, file))
        return false;
    printer.SetOutputFileName(file);
    return true;
}

void TKMapPrintPrevManager::Print(QObject*, const std::string& JobTitle)
{
    if (!MapView)
        return;
    TPrinter& printer = Printer();
    // Without a printer there is no page to print on: say so rather than print nothing.
    if (printer.GetPrinterIndex() < 0) {
        ShowError("No printer selected.");
        return;
    }
    // The PDF writer prints to a file the user names at every print, as a file printer does.
    if (printer.IsPdfWriter() && !AskForPdfFile(JobTitle))
        return;
    std::string descriptionFile;
    // The question comes up only when some kind of marker is to be printed. Unlike cancelling the
    // PDF name above, declining here does not stop the print.
    const bool withDescriptions =
        (PrintIconInfo || PrintUserObjectInfo) && AskForDescriptionFile(descriptionFile);
    DescriptionLines->Clear();

    TKMORegisteredItems registered;
    MapView->GetRegisteredItems(registered);
    printer.SetTitle(JobTitle);
    // If the document cannot be started there is nothing to end, so this return needs no EndDoc.
    // Once it has started, both ways out of the block below end it.
    if (std::string error = printer.BeginDoc(); !error.empty()) {
        ShowError(error);
        return;
    }
    {
        // Lives only in this block, so the cursor is back to normal before the document is ended
        // and before any message about the text file.
        TPrintCursor hourglass;
        try {
            MapView->GetViewRect(ViewRect);
            // The map rectangle of this page alone, used to place the markers. The renderer gets
            // the whole ViewRect and the page's place in it instead.
            const TKMapRect view = PrintMural
                                       ? MapGridCellRect(ViewRect, MuralSize, MuralSize,
                                                         SelectedMuralColumn, SelectedMuralRow)
                                       : ViewRect;
            // A mural page is drawn as its part of the whole view, so that a label crossing
            // into a neighbouring page is printed on both, as the preview shows it.
            const TKMuralPage page{PrintMural ? MuralSize : 1, SelectedMuralColumn,
                                   SelectedMuralRow};
            const TRect output = PrintArea();
            const TRect mapArea = MapAreaInPage(output);
            TCanvas& canvas = printer.Canvas();

            TKDrawContext& context = MapView->GetDrawContext();
            TPoint* points = context.PointBuffer;
            uint16_t capacity = context.PointBufferCapacity;
            // Declared outside the branch because points may lead into it, and it has to last
            // until the map is drawn.
            std::vector<TPoint> ownPoints;
            if (!points || capacity == 0) {
                ownPoints.resize(SharedPointCapacity);
                points = ownPoints.data();
                capacity = SharedPointCapacity;
            }
            // Switched-off parts are passed as values here: no border becomes a white one, and no
            // images becomes a null root.
            RenderMapToCanvas(canvas, output, mapArea, ViewRect, &registered, points, capacity,
                              PrintBorder ? clBlack : clWhite, MapView->GetColorMapBckGnd(),
                              MapView->RenderFactor, MapView->GetIcons(), PrintGrid, PrintText,
                              PrintMapScale, MapView->ScaleBarImperial, true,
                              MapView->GetGridType(), MapView->GetColorGrid(), true,
                              PrintImages ? ImageRoot : nullptr, true, &page);
            // Markers and connectors come after the map so that they lie on top of it.
            DrawMarkers(canvas, mapArea, view, withDescriptions);
            if (PrintConnectors)
                DrawConnectors(canvas, output);
        } catch (...) {
            // The document is ended before the exception goes on, so the printer is not left in
            // the middle of a job, and no collected lines remain for a later print.
            printer.EndDoc();
            DescriptionLines->Clear();
            throw;
        }
    }
    printer.EndDoc();
    // Written whole once the page is done, so a failed print leaves no half a file behind.
    if (withDescriptions && !SaveStringsToFile(descriptionFile, *DescriptionLines).empty())
        ShowError("Unable to create output file.");
    DescriptionLines->Clear();
}

void TKMapPrintPrevManager::DrawMarkers(TCanvas& Canvas, const TRect& MapArea,
                                        const TKMapRect& View, bool WithDescriptions)
{
    const MapUnit viewWidth = MapRectWidth(View);
    // Guards the division below: without a width on both sides there is no scale, and no marker is
    // drawn.
    if (viewWidth <= 0 || RectWidth(MapArea) <= 0)
        return;
    // Pixels per map unit, used for both axes. 2000 pixels for a view 10000 units wide give 0.2,
    // so an object of 100 units is 20 pixels across.
    const double s = double(RectWidth(MapArea)) / viewWidth;
    // One count runs through both passes: after three icon markers the first user object is "004".
    // It rises only for a marker that is drawn, so there are no gaps and the text file uses the
    // same numbers.
    int32_t number = 0;
    const auto describe = [&](TKMO* Object, const std::string& Label, const TKMapRect& Extent) {
        std::string position;
        FormatMapPosition(MapRectCenter(Extent), uint8_t(MapView->GetGridType()),
                          MapView->PositionAngleFormat, true, position);
        DescriptionLines->Add(Label + ") " + Object->GetName() + " [" + position + "]");
    };
    // Set before each pass, as DrawMarker measures its box with whatever font the canvas has.
    const auto placeFont = [&](TCanvas& C) {
        C.Font.Name = "Arial";
        C.Font.Style = 0;
        C.Font.Color = clBlack;
        C.Font.SetSize(8);
    };

    if (PrintIconInfo && IconRoot) {
        placeFont(Canvas);
        // Both passes share Walker, so the first has to be finished before the second starts it on
        // another root.
        for (Walker->Start(IconRoot); !Walker->IsDone(); Walker->Next()) {
            auto* icon = dynamic_cast<TKDescribedMO*>(Walker->GetCurrent());
            if (!icon || !icon->GetMapData() || !icon->HasDescription())
                continue;
            const TKMapRect extent = icon->GetExtent(false);
            const TRect r = IconScreenRect(MapArea, View, extent, s, MapView->GetIcons(), true);
            // The icon's centre must lie in the map area, and icons too small to make out get no
            // marker. Both sides must be small for that: 9 by 9 pixels is left out, 20 by 5 is
            // kept.
            if (!PointInRect(MapArea, RectCentre(r), false) ||
                (RectWidth(r) <= 9 && RectHeight(r) <= 9))
                continue;
            const std::string label = MarkerLabel(++number);
            DrawMarker(Canvas, r, label);
            if (WithDescriptions) {
                describe(icon, label, extent);
                const TStringList& lines = *icon->DescriptionList();
                for (int i = 0; i < lines.Count(); ++i)
                    DescriptionLines->Add(lines[i]);
                // An empty line separates this object's text from the next.
                DescriptionLines->Add("");
            }
        }
    }
    // Both handlers must be set, even when no text file is wanted and only OnHasPrintInfo would be
    // called.
    if (PrintUserObjectInfo && UserObjectRoot && OnHasPrintInfo && OnGetPrintInfo) {
        placeFont(Canvas);
        for (Walker->Start(UserObjectRoot); !Walker->IsDone(); Walker->Next()) {
            auto* object = dynamic_cast<TKMO*>(Walker->GetCurrent());
            // An object without map data has no place on the page.
            if (!object || !object->GetMapData() || !OnHasPrintInfo(object))
                continue;
            const TKMapRect extent = object->GetExtent(false);
            // User objects are placed by their plain map rectangle and have a lower limit than
            // icons. A flat line of 40 by 0 pixels still gets its marker, as only one of its sides
            // is small.
            const TRect r = MapRectToScreenRect(MapArea, View, extent, s);
            if (!PointInRect(MapArea, RectCentre(r), false) ||
                (RectWidth(r) <= 2 && RectHeight(r) <= 2))
                continue;
            const std::string label = MarkerLabel(++number);
            DrawMarker(Canvas, r, label);
            if (WithDescriptions) {
                describe(object, label, extent);
                // A new list for each object, so the handler's lines cannot mix with those of the
                // object before.
                TStringList lines;
                OnGetPrintInfo(object, lines);
                for (int i = 0; i < lines.Count(); ++i)
                    DescriptionLines->Add(lines[i]);
                DescriptionLines->Add("");
            }
        }
    }
}

void TKMapPrintPrevManager::DrawConnectors(TCanvas& Canvas, const TRect& Output)
{
    const int32_t row = SelectedMuralRow, column = SelectedMuralColumn;
    Canvas.Font.Name = "Arial";
    Canvas.Font.Style = fsBold;
    Canvas.Font.Color = clBlack;
    Canvas.Font.SetSize(12);
    // Measured after the font is set. Every box gets the size of two digits plus 5 pixels on each
    // side, whatever number it holds, so all boxes on a page are equal.
    const int32_t w = Canvas.TextWidth("00") + 10;
    const int32_t h = Canvas.TextHeight("00") + 10;
    DrawPageConnector(Canvas, Output, GetMuralPage(row, column), csNone, w, h);
    // Row and column are not checked against the mural here: in row 0 this asks for row -1, and a
    // negative answer leaves the box out.
    DrawPageConnector(Canvas, Output, GetMuralPage(row - 1, column), csTop, w, h);
    DrawPageConnector(Canvas, Output, GetMuralPage(row + 1, column), csBottom, w, h);
    DrawPageConnector(Canvas, Output, GetMuralPage(row, column - 1), csLeft, w, h);
    DrawPageConnector(Canvas, Output, GetMuralPage(row, column + 1), csRight, w, h);
}
