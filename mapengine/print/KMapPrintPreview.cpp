// The print preview of TKMapPrintPrevManager: the page (or the mural's pages) drawn to scale in
// the preview panel with the map's picture where the map goes, the page picked by a press, and
// the map-scale command.

#include "mapengine/print/KMapPrintPrevManager.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"
#include "appframework/paint/PaintPanel.h"
#include "itemframework/text/KCGeometry.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/print/KMapPrintPrevManagerScaleForm.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/core/ModalResult.h"

#include <QApplication>
#include <QImage>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr TColor PreviewMapColor = 0xFFFF00;
constexpr TColor SelectedPageColor = 255;

// Inner placed in Cell as it lies in Page, its distances from Page's edges divided by N.
TRect PlaceInCell(const TRect& Inner, const TRect& Page, const TRect& Cell, int32_t N)
{
    // Each edge is measured from the matching edge of the page, so both margins shrink alike. With
    // a page of 0 to 400, Inner from 40 to 360, N of 2 and a cell of 200 to 400, the result runs
    // from 220 to 380.
    return TRect{Cell.Left + (Inner.Left - Page.Left) / N, Cell.Top + (Inner.Top - Page.Top) / N,
                 Cell.Right - (Page.Right - Inner.Right) / N,
                 Cell.Bottom - (Page.Bottom - Inner.Bottom) / N};
}

bool HasArea(const TRect& R)
{
    return RectWidth(R) > 0 && RectHeight(R) > 0;
}

} // namespace

// Painting and the press handler both get the page from here. They have to pass the same client
// rectangle, or a press would pick another page than the one drawn under it.
TRect TKMapPrintPrevManager::PreviewPage(const TRect& ClientRect) const
{
    return FitRectAspect(PageRect, ClientRect, 10, false, false);
}

void TKMapPrintPrevManager::PreviewPaint(QObject*)
{
    if (!PreviewPanel)
        return;
    DrawPreview(PreviewPanel->Canvas(), TRect{0, 0, PreviewPanel->Width(), PreviewPanel->Height()});
}

void TKMapPrintPrevManager::DrawPreview(TCanvas& Canvas, const TRect& ClientRect)
{
    FillRectColor(Canvas, ClientRect, clBtnFace);
    // Without a page size only the background is painted: there is no shape to fit into the panel.
    if (!HasArea(PageRect))
        return;
    const TRect page = PreviewPage(ClientRect);
    const TRect printable = PrintableRect(page, false);
    // The view is read again at each drawing; with no map attached the last ViewRect stays in use.
    if (MapView)
        MapView->GetViewRect(ViewRect);
    const TRect mapArea = MapAreaInPage(printable);
    // Mural pages are counted from 1, the column in the outer loop: a MuralSize of 3 makes nine
    // calls. Without a mural the same loop runs once and draws the whole page.
    const int32_t n = PrintMural ? MuralSize : 1;
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j)
            DrawPreviewPage(Canvas, page, printable, mapArea, i, j, n);
    Draw3DFrame(Canvas, ClientRect, false, false);
}

// Draws one page of the grid, or the only page when N is 1. The three rectangles arrive for the
// full preview page and are scaled down into the cell here, so the caller works them out once for
// all pages.
void TKMapPrintPrevManager::DrawPreviewPage(TCanvas& Canvas, const TRect& Page,
                                            const TRect& Printable, const TRect& MapArea,
                                            int32_t Column, int32_t Row, int32_t N)
{
    TRect cell = Page, printable = Printable, mapArea = MapArea;
    if (N > 1) {
        cell = GridCellRect(Page, N, N, Column, Row);
        printable = PlaceInCell(Printable, Page, cell, N);
        // An empty map area is left as it is, so the area tests below still see it as empty and
        // draw no map.
        if (HasArea(MapArea))
            mapArea = PlaceInCell(MapArea, Page, cell, N);
    }
    const bool selected = PrintMural && Column == SelectedMuralColumn && Row == SelectedMuralRow;
    FillRectColor(Canvas, cell, clWhite);
    Canvas.Brush.Color = selected ? SelectedPageColor : clBtnFace;
    Canvas.Brush.Style = bsSolid;
    Canvas.FrameRect(cell);

    if (HasArea(mapArea)) {
        // A picture that is out of date or was never taken is replaced by a flat colour, so the
        // layout can be judged before the map has been drawn.
        if (!PictureValid || Picture->Empty()) {
            DrawRect(Canvas, mapArea, PreviewMapColor, PreviewMapColor, bsSolid, 1, psSolid);
        } else if (N == 1) {
            Canvas.StretchDraw(
                TRect{mapArea.Left, mapArea.Top, mapArea.Right + 1, mapArea.Bottom + 1}, *Picture);
        } else {
            // The picture is divided by the same grid as the page, and each cell shows the piece
            // at its own column and row. Together the pages make up one map, not N times N copies
            // of it.
            const TRect whole{0, 0, Picture->Width(), Picture->Height()};
            Canvas.StretchDrawImage(mapArea, Picture->Image(),
                                    GridCellRect(whole, N, N, Column, Row));
        }
        if (PrintBorder) {
            Canvas.Brush.Color = clBlack;
            Canvas.Brush.Style = bsSolid;
            // The border is held inside the printable area, even where the map area reaches beyond
            // it.
            Canvas.FrameRect(ClampRectToRect(mapArea, printable));
        }
    }
    if (N == 1)
        DrawRect(Canvas, printable, clGray, clWhite, bsClear, 1, psDot);
    if (!PrintMural && HasArea(mapArea)) {
        // Measured on PageRect itself, not on the rectangles drawn here, which are in preview
        // pixels and would change the stated size with the width of the panel.
        const std::string size = PageDimensionText(MapAreaInPage(PrintableRect(PageRect, false)));
        Canvas.Font = TFont();
        Canvas.Font.Name = "Arial";
        Canvas.Font.SetSize(8);
        Canvas.Font.Color = clBlack;
        Canvas.Brush.Style = bsClear;
        const TSize extent = Canvas.TextExtent(size);
        // A text as wide as the map area or wider is left out. Otherwise it is centred, with its
        // lower edge on the top of the map.
        if (extent.cx < RectWidth(mapArea))
            Canvas.TextOut(RectCentreX(mapArea) - extent.cx / 2, mapArea.Top - extent.cy, size);
        Canvas.Brush.Style = bsSolid;
    }
}

void TKMapPrintPrevManager::PreviewMouseDown(int32_t X, int32_t Y)
{
    const int32_t n = MuralSize;
    if (!PrintMural || n <= 1 || !PreviewPanel)
        return;
    const TRect page = PreviewPage(TRect{0, 0, PreviewPanel->Width(), PreviewPanel->Height()});
    if (!HasArea(page))
        return;
    // Turns a position into a page number from 1 to n. With a start of 50, a size of 300 and n of
    // 3 a cell is 100 wide, so 270 gives 2.2, cut to 2, and page 3. The clamp sends a press beside
    // the page to the nearest one: 400 gives 4 and becomes 3.
    const auto pick = [n](int32_t At, int32_t Start, int32_t Size) {
        const double cell = double(Size) / n;
        return std::clamp(int32_t(std::trunc((At - Start) / cell)) + 1, 1, n);
    };
    const int32_t column = pick(X, page.Left, RectWidth(page));
    const int32_t row = pick(Y, page.Top, RectHeight(page));
    if (column == SelectedMuralColumn && row == SelectedMuralRow)
        return;
    SelectedMuralColumn = column;
    SelectedMuralRow = row;
    RepaintPreview();
}

void TKMapPrintPrevManager::UpdateMapPicture()
{
    // Cleared before the conditions are tested: when one fails, the repaint at the end shows the
    // flat colour and not a picture of an older view.
    PictureValid = false;
    // A preview out of sight costs the map no second drawing: it takes its picture when shown.
    if (MapView && PreviewPanel && PreviewPanel->isVisible() && MapView->Width() > 0 &&
        MapView->Height() > 0 && PreviewPanel->Width() > 1) {
        // The map is drawn afresh for its picture: what the screen last received may be of an
        // earlier view (a view change paints later), and while the map itself paints its canvas
        // is the window, which holds no picture to copy.
        const int32_t mapWidth = MapView->Width(), mapHeight = MapView->Height();
        QImage map(mapWidth, mapHeight, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so whatever the map leaves undrawn would otherwise
        // show as noise.
        map.fill(Qt::white);
        {
            // Drawn here, the view is not yet drawn on the screen: the map's own paint still
            // says so when it comes.
            TKMONotifyEvent viewDrawn = std::exchange(MapView->OnViewDrawn, nullptr);
            // Puts the handler back in its destructor, so it returns even if the drawing throws.
            // It refers to viewDrawn, which is declared before it and therefore outlives it.
            struct TRestore {
                TKMOMapper* Map;
                TKMONotifyEvent& Event;
                ~TRestore() { Map->OnViewDrawn = std::move(Event); }
            } restore{MapView.data(), viewDrawn};
            TCanvas canvas(&map);
            MapView->DrawContent(&canvas, TRect{0, 0, mapWidth, mapHeight});
            if (MapView->OnHiddenPaint)
                MapView->OnHiddenPaint(MapView.data(), canvas);
        }
        // Half the panel's width, with the height in the map's proportions: a panel of 400 and a
        // map of 800 by 600 give 200 by 150. The test for a panel wider than 1 keeps the width at
        // 1 or more; the max does so for the height of a very wide map.
        const int32_t width = PreviewPanel->Width() / 2;
        const int32_t height = std::max(1, RoundHalfEven(double(width) * mapHeight / mapWidth));
        Picture->SetSize(width, height);
        Picture->Canvas().StretchDrawImage(TRect{0, 0, width, height}, map,
                                           TRect{0, 0, mapWidth, mapHeight});
        Picture->Dormant();
        PictureValid = true;
    }
    RepaintPreview();
}

// Works out the present scale from the view and its printed height, asks for a new one, then
// changes either the print percentage or the view. The mode picked in the form decides which,
// never both.
void TKMapPrintPrevManager::SelectScale()
{
    if (LogPixelsY == 0) {
        ShowError("Unable to extract printer dpi information.");
        return;
    }
    if (MapView)
        MapView->GetViewRect(ViewRect);
    const double h = MapRectHeight(ViewRect);
    const TRect mapArea = MapAreaInPage(PrintableRect(PageRect, false));
    // An inch is 0.254 decimetres, so this is the printed height in decimetres: 6000 dots at 600
    // dpi give 2.54. The quotient with h is a plain 1:X only when the view's height is in the same
    // unit.
    const double printed = RectHeight(mapArea) / (LogPixelsY / 0.254);
    int32_t x = printed > 0 && !IsEmptyMapRect(ViewRect) ? RoundHalfEven(h / printed) : 0;
    // A mural spreads the view over MuralSize pages in each direction, so it prints that many
    // times larger: 1:30000 on one page is 1:10000 on a mural of 3.
    if (PrintMural && MuralSize > 0)
        x = RoundHalfEven(double(x) / MuralSize);
    // An empty map area or a map too small for a scale of 1:1 leaves nothing to divide by.
    if (x <= 0) {
        ShowError("Unable to work out the current map scale: the map has no printed size.");
        return;
    }

    TKMapPrintPrevManagerScaleForm form(QApplication::activeWindow());
    // Rounded down to tens for display, so 25009 is offered as 25000. The exact x is kept for the
    // calculations after the dialog.
    form.SetScale(x / 10 * 10);
    form.MinScale = 100;
    form.MaxScale = 10000000;
    form.SetMinPercent(10);
    form.SetMaxPercent(100);
    form.CurrentPercent = ScalePercent;
    form.AdjustMapDimensionsRB->setChecked(true);
    if (form.exec() != mrOk)
        return;
    const int32_t newScale = form.GetNewScale();
    if (newScale <= 0)
        return;

    if (form.ByPrintDimensions()) {
        // A larger X means a smaller print: 80 % at 1:25000 becomes 40 % at 1:50000. The clamp is
        // needed because the form checked against the rounded scale: at x = 25009 and 80 %,
        // 1:20000 passes there as exactly 100 but comes to 100.036 here.
        ScalePercent = std::clamp(ScalePercent * x / newScale, 10.0, 100.0);
        if (Items.ScaleSlider) {
            Items.ScaleSlider->SetPosition(RoundHalfEven(ScalePercent));
            Items.ScaleTitle->SetText("Scale: " + std::to_string(Items.ScaleSlider->GetPosition()) +
                                      "%");
        }
        RepaintPreview();
        return;
    }
    // The view grows or shrinks about its centre. Going from 1:25000 to 1:50000 makes r 2, so a
    // view 4000 wide centred on 10000 becomes 8000 wide, from 6000 to 14000.
    const double r = double(newScale) / x;
    const TKMapPoint centre = MapRectCenter(ViewRect);
    const int32_t width = RoundHalfEven(MapRectWidth(ViewRect) * r);
    const int32_t height = RoundHalfEven(MapRectHeight(ViewRect) * r);
    TKMapRect view;
    view.Left = centre.x - width / 2;
    // Taken from the left edge and not from the centre, so an odd width loses nothing to the
    // halving. Top is found from Bottom in the same way, as map heights increase upwards.
    view.Right = view.Left + width;
    view.Bottom = centre.y - height / 2;
    view.Top = view.Bottom + height;
    ViewRect = view;
    if (MapView) {
        MapView->SetViewRect(view, true, true);
        // Read back so that ViewRect holds the view the map has now, which need not be exactly the
        // one requested.
        MapView->GetViewRect(ViewRect);
        MapView->repaint();
    }
    UpdateMapPicture();
}
