/*
 * Builds the print settings panel, keeps the manager's fields in step with its buttons and
 * sliders, and works out where the map lands on the sheet. Initialize starts it all: it hooks the
 * preview, builds the items, reads the printer, then reads the settings. Later, a changed setting
 * leads to UpdateSettings, which rereads the panel into the fields, while a changed printer or
 * orientation leads to ReadPrinter, which takes name and geometry from the shared printer. Both
 * end in RefreshPanel, which writes the titles and orientation back and invalidates the preview.
 * The rectangle methods compute from these fields and change nothing.
 */
#include "mapengine/print/KMapPrintPrevManager.h"

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"
#include "appframework/paint/PaintPanel.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/items/KCTypes.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/graphics/Bitmap.h"
#include "platform/core/DateTime.h"
#include "platform/graphics/Printer.h"
#include "platform/core/StringList.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

constexpr int32_t FoldHeight = 18;
constexpr int32_t RowHeight = 18;
constexpr int32_t ButtonHeight = 22;
constexpr int32_t SliderHeight = 24;
constexpr int16_t BoxSize = 12;

// A null button reads as off, so the settings can be read before the panel is built.
bool Checked(const TKCSPDICheckedBtn* Button)
{
    return Button && Button->GetChecked();
}

// Writes only a caption that differs, so repeated refreshes leave an item that is already right
// untouched.
void SetText(TKCSPDisplayItem* Item, const std::string& Text)
{
    if (Item && Item->GetItemText() != Text)
        Item->SetText(Text);
}

// Like SetText, this touches the button only when its state differs, since RefreshPanel runs after
// each reading of the panel or the printer.
void SetCheck(TKCSPDICheckedBtn* Button, bool On)
{
    if (Button && Button->GetChecked() != On)
        Button->SetChecked(On);
}

// The panel's items have no disabled state of their own: a button that does not apply is
// greyed, and the setting it stands for is read as off.
void SetUsable(TKCSPDisplayItem* Item, bool On)
{
    if (Item)
        Item->SetTextColor(On ? clBtnText : clGrayText);
}

// Runs Shown each time the watched widget is shown (its window opened, its page chosen).
class TShowWatcher : public QObject {
public:
    explicit TShowWatcher(std::function<void()> Shown) : FShown(std::move(Shown)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show)
            FShown();
        // The base filter returns false, so the event still reaches the watched widget.
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FShown;
};

} // namespace

TKMapPrintPrevManager::TKMapPrintPrevManager()
    : Picture(std::make_unique<TBitmap>()), Walker(std::make_unique<TKCFastTraveler>(nullptr)),
      DescriptionLines(std::make_unique<TStringList>())
{
}

TKMapPrintPrevManager::~TKMapPrintPrevManager()
{
    // The panel is not owned and may outlive the manager, while its handlers capture this, so they
    // are cleared here. If the panel was freed first, the QPointer reads null and there is nothing
    // to unhook.
    if (PreviewPanel) {
        PreviewPanel->OnPaint = nullptr;
        PreviewPanel->OnMouseDown = nullptr;
        PreviewPanel->OnResize = nullptr;
    }
}

void TKMapPrintPrevManager::Initialize(TKMOMapper* AMapView, TKCSPDisplayItems* ASettingsItems,
                                       TPaintPanel* APreviewPanel)
{
    MapView = AMapView;
    SettingsItems = ASettingsItems;
    PreviewPanel = APreviewPanel;
    // Without a map view ViewRect keeps its empty default, and MapAreaInPage then answers with the
    // (-1, -1, -1, -1) rectangle.
    if (MapView)
        MapView->GetViewRect(ViewRect);
    if (PreviewPanel) {
        PreviewPanel->OnPaint = [this](QObject* Sender) { PreviewPaint(Sender); };
        PreviewPanel->OnMouseDown = [this](QObject*, TMouseButton, TShiftState, int32_t X,
                                           int32_t Y) { PreviewMouseDown(X, Y); };
        PreviewPanel->OnResize = [this](QObject*) { UpdateMapPicture(); };
        // The map may have moved while the page was away: opened, it shows the map as it is.
        auto watcher = std::make_unique<TShowWatcher>([this] { UpdateMapPicture(); });
        PreviewPanel->installEventFilter(watcher.get());
        // installEventFilter takes no ownership, so the watcher must be kept here to stay alive.
        // Calling Initialize again replaces it, and Qt drops a destroyed object from the filters
        // of the widget it watched.
        PreviewWatcher = std::move(watcher);
    }
    // The order matters: ReadPrinter writes into titles that BuildSettings creates, and
    // UpdateSettings copies the starting checks and slider positions into the fields.
    BuildSettings();
    ReadPrinter();
    UpdateSettings();
}

void TKMapPrintPrevManager::BuildSettings()
{
    // The references are dropped before the old items are cleared, so none is left pointing at a
    // removed item. Without a settings panel they stay null, which the helpers above accept.
    Items = TSettingsRefs();
    if (!SettingsItems)
        return;
    TKCSPDisplayItems& I = *SettingsItems;
    // Notifications are held back while the items are added one by one; a single cfLoaded notice
    // follows at the end.
    I.SetSuspended(true);
    I.Clear();
    // One handler serves many items: it does not ask which one changed but rereads the whole
    // panel.
    const auto update = [this](TKCSPDisplayItem*) { UpdateSettings(); };
    const auto radio = [&](TKCSPDisplayItem* Parent, const std::string& Text, bool On,
                           TKCSPItemEvent OnClick) {
        return I.AddRadioButton(Parent, Text, std::move(OnClick), On, RowHeight, BoxSize, Text);
    };
    const auto check = [&](TKCSPDisplayItem* Parent, const std::string& Text, bool On) {
        return I.AddCheckButton(Parent, Text, update, On, RowHeight, BoxSize, false, Text);
    };
    // A column of a splitter is one radio group with the other column; each set of choices
    // gets a group of its own, so that choosing in one leaves the other as it is.
    const auto choices = [&](TKCSPDisplayItem* Column, const std::string& Title) {
        I.AddTitle(Column, RowHeight, Title, 0, clBtnFace, clBtnText, true);
        return I.AddGroup(Column, 0, 0, 0, 0, 0, Title);
    };

    TKCSPDisplayItem* fold =
        I.AddFoldGroup(nullptr, FoldHeight, "Print Settings", 8, true, "Print Settings");
    Items.PrinterTitle =
        I.AddTitle(fold, RowHeight, "Current Printer: None", 0, clBtnFace, clBtnText, false);
    I.AddButton(
        fold, "Printer Settings...",
        [this](TKCSPDisplayItem* Sender) { PrinterSettingsClick(Sender); }, ButtonHeight,
        "Printer Settings");
    TKCSPDisplayItemSplitter* split = I.AddSplitter(fold, 0, 50, 0, 0, 0, 0);
    TKCSPDisplayItem* group = choices(split->GetLeft(), "Page Orientation");
    // Orientation has its own handler because it is kept by the printer, not in a field of the
    // manager.
    const auto orientation = [this](TKCSPDisplayItem* Sender) { OrientationClick(Sender); };
    Items.Portrait = radio(group, "Portrait", true, orientation);
    Items.Landscape = radio(group, "Landscape", false, orientation);
    group = choices(split->GetRight(), "Measurement Unit");
    Items.Millimetres = radio(group, "Millimetres", true, update);
    Items.Inches = radio(group, "Inches", false, update);
    Items.PageDimensions =
        I.AddTitle(fold, RowHeight, "Page Dimensions: 0x0 mm", 0, clBtnFace, clBtnText, false);

    fold = I.AddFoldGroup(nullptr, FoldHeight, "Print Area Size", 8, true, "Print Area Size");
    split = I.AddSplitter(fold, 0, 50, 0, 0, 0, 0);
    group = I.AddGroup(split->GetLeft(), 0, 0, 0, 0, 0, "Size");
    Items.Fit = radio(group, "Fit", true, update);
    Items.FitWidth = radio(group, "Fit Width", false, update);
    Items.FitHeight = radio(group, "Fit Height", false, update);
    Items.ScaleTitle =
        I.AddTitle(split->GetRight(), RowHeight, "Scale: 95%", 2, clBtnFace, clBtnText, false);
    // The starting position of 95 agrees with the title above it and with the default of
    // ScalePercent; UpdateSettings rewrites the title from the slider.
    Items.ScaleSlider =
        I.AddSlider(split->GetRight(), SliderHeight, 10, 100, 95, 10, update, "Scale");
    I.AddButton(
        fold, "Select 1:X Scale...", [this](TKCSPDisplayItem*) { SelectScale(); }, ButtonHeight,
        "Select Scale");

    fold = I.AddFoldGroup(nullptr, FoldHeight, "Print Area Alignment", 8, true,
                          "Print Area Alignment");
    split = I.AddSplitter(fold, 0, 50, 0, 0, 0, 0);
    group = choices(split->GetLeft(), "Horizontal");
    Items.Left = radio(group, "Left", false, update);
    Items.HorzCentre = radio(group, "Centre", true, update);
    Items.Right = radio(group, "Right", false, update);
    group = choices(split->GetRight(), "Vertical");
    Items.Top = radio(group, "Top", false, update);
    Items.VertCentre = radio(group, "Centre", true, update);
    Items.Bottom = radio(group, "Bottom", false, update);

    fold = I.AddFoldGroup(nullptr, FoldHeight, "Map Print Options", 8, true, "Map Print Options");
    split = I.AddSplitter(fold, 0, 50, 0, 0, 0, 0);
    Items.Border = check(split->GetLeft(), "Print Border", true);
    Items.Text = check(split->GetLeft(), "Print Text", true);
    Items.MapScale = check(split->GetRight(), "Print Map Scale", true);
    Items.Grid = check(split->GetRight(), "Print Map Grid", false);
    I.AddSpacer(fold, 6);
    split = I.AddSplitter(fold, 0, 50, 0, 0, 0, 0);
    Items.Mural = check(split->GetLeft(), "Print Mural", false);
    Items.Connectors = check(split->GetLeft(), "Print Connectors", false);
    Items.MuralTitle =
        I.AddTitle(split->GetRight(), RowHeight, "2x2", 2, clBtnFace, clBtnText, false);
    // The mural slider does not use the common handler, because a new size also changes what the
    // selected row and column mean.
    Items.MuralSlider = I.AddSlider(
        split->GetRight(), SliderHeight, 2, 10, 2, 1,
        [this](TKCSPDisplayItem* Sender) { MuralSizeChange(Sender); }, "Mural Size");
    Items.Images = check(fold, "Print Map Images", false);
    Items.IconInfo = check(fold, "Print Icon Info", false);
    // Object info made available before the panel was built checks it as well.
    Items.UserObjectInfo = check(fold, "Print User Object Info", ObjectInfoAvailable);
    // A root set before the panel was built counts too, as the button's colour is taken from the
    // stored pointer.
    SetUsable(Items.Images, ImageRoot != nullptr);
    EnableInfoButtons();

    I.SetSuspended(false);
    I.Notify(&I, cfLoaded);
}

void TKMapPrintPrevManager::SetImageRoot(TKGeoImages* Root)
{
    // May be called before BuildSettings: the pointer is kept, and the missing button is skipped.
    ImageRoot = Root;
    SetUsable(Items.Images, Root != nullptr);
}

void TKMapPrintPrevManager::SetObjectInfoAvailable(bool On)
{
    // The flag must be stored first, since both the button colours and UpdateSettings read it.
    // Only the user object button is checked or cleared along with it; the icon button keeps its
    // check.
    ObjectInfoAvailable = On;
    EnableInfoButtons();
    SetCheck(Items.UserObjectInfo, On);
    // What the panel now shows is what prints, without waiting for the next change there.
    if (Items.UserObjectInfo)
        UpdateSettings();
}

void TKMapPrintPrevManager::EnableInfoButtons()
{
    SetUsable(Items.IconInfo, ObjectInfoAvailable);
    SetUsable(Items.UserObjectInfo, ObjectInfoAvailable);
}

void TKMapPrintPrevManager::PrinterSettingsClick(TKCSPDisplayItem*)
{
    Printer().ExecuteSetupDialog(QApplication::activeWindow());
    // The dialog may have changed the printer, paper or orientation, so everything is read again
    // without asking how it was closed.
    ReadPrinter();
}

void TKMapPrintPrevManager::OrientationClick(TKCSPDisplayItem* Sender)
{
    // Landscape needs both its own click and its check to be on; any other case sets portrait.
    Printer().SetOrientation(Sender == Items.Landscape && Checked(Items.Landscape) ? poLandscape
                                                                                   : poPortrait);
    // Turning the sheet changes the page geometry, so the page rectangle and offsets must be read
    // anew.
    ReadPrinter();
}

void TKMapPrintPrevManager::MuralSizeChange(TKCSPDisplayItem*)
{
    // With mural printing off the new size is not taken up here; the next UpdateSettings reads it
    // and checks the selection against it.
    if (!PrintMural)
        return;
    // Page numbers depend on the size: page 3 is row 2, column 1 of a 2x2 mural but row 1, column
    // 3 of a 3x3 one. The selection therefore restarts at the first page.
    SelectedMuralColumn = 1;
    SelectedMuralRow = 1;
    UpdateSettings();
}

void TKMapPrintPrevManager::ReadPrinter()
{
    TPrinter& printer = Printer();
    // A negative index means no printer. The zero resolutions and the page without width are what
    // PageDimensionText and PrintableRect test for before dividing.
    if (printer.GetPrinterIndex() < 0) {
        PrinterName = "No printer selected.";
        PageRect = TRect{-1, -1, -1, -1};
        PhysicalOffsetX = PhysicalOffsetY = 0;
        LogPixelsX = LogPixelsY = 0;
    } else {
        const TPrinterGeometry g = printer.Geometry();
        PrinterName = printer.GetPrinterName();
        PageRect = TRect{0, 0, g.PhysicalWidth, g.PhysicalHeight};
        PhysicalOffsetX = g.PhysicalOffsetX;
        PhysicalOffsetY = g.PhysicalOffsetY;
        LogPixelsX = g.LogPixelsX;
        LogPixelsY = g.LogPixelsY;
    }
    RefreshPanel();
}

void TKMapPrintPrevManager::UpdateSettings()
{
    // Each choice is read by testing the buttons other than the default, so a panel not yet built
    // gives millimetres, Fit and centred.
    Metric = !Checked(Items.Inches);
    SizeMode = Checked(Items.FitWidth)    ? psmFitWidth
               : Checked(Items.FitHeight) ? psmFitHeight
                                          : psmFit;
    HorzAlignment = Checked(Items.Left)    ? paLeadingEdge
                    : Checked(Items.Right) ? paTrailingEdge
                                           : paCentre;
    VertAlignment = Checked(Items.Top)      ? paLeadingEdge
                    : Checked(Items.Bottom) ? paTrailingEdge
                                            : paCentre;
    // Without a slider ScalePercent keeps its present value.
    if (Items.ScaleSlider) {
        ScalePercent = Items.ScaleSlider->GetPosition();
        SetText(Items.ScaleTitle,
                "Scale: " + std::to_string(Items.ScaleSlider->GetPosition()) + "%");
    }
    // BuildSettings creates these six together, so one test stands for all. Without it, a missing
    // panel would read as off and wipe defaults such as PrintBorder being true.
    if (Items.Border) {
        PrintBorder = Checked(Items.Border);
        PrintText = Checked(Items.Text);
        PrintMapScale = Checked(Items.MapScale);
        PrintGrid = Checked(Items.Grid);
        PrintMural = Checked(Items.Mural);
        PrintConnectors = Checked(Items.Connectors);
    }
    // Must be set before the selection is checked below, because GetSelectedMuralPage measures
    // against it. Row 3, column 3 of a 4x4 mural gives -1 once the size is 2.
    MuralSize = Items.MuralSlider ? Items.MuralSlider->GetPosition() : 2;
    SetText(Items.MuralTitle, std::to_string(MuralSize) + "x" + std::to_string(MuralSize));
    // A mural made smaller while mural printing was off may have lost the page selected.
    if (GetSelectedMuralPage() < 0) {
        SelectedMuralColumn = 1;
        SelectedMuralRow = 1;
    }
    // A check alone is not enough: the matching root or the available object info must be there
    // too, so a greyed button that is still checked counts as off.
    PrintImages = Checked(Items.Images) && ImageRoot;
    PrintIconInfo = Checked(Items.IconInfo) && IconRoot && ObjectInfoAvailable;
    PrintUserObjectInfo = Checked(Items.UserObjectInfo) && ObjectInfoAvailable;
    RefreshPanel();
}

void TKMapPrintPrevManager::RefreshPanel()
{
    SetText(Items.PrinterTitle, "Current Printer: " + PrinterName);
    SetText(Items.PageDimensions, "Page Dimensions: " + PageDimensionText(PageRect));
    // The printer's own orientation decides, not the buttons, so a change made in the printer
    // dialog shows up here.
    const bool portrait = Printer().GetOrientation() == poPortrait;
    SetCheck(Items.Portrait, portrait);
    SetCheck(Items.Landscape, !portrait);
    RepaintPreview();
}

void TKMapPrintPrevManager::RepaintPreview()
{
    if (PreviewPanel)
        PreviewPanel->Invalidate();
}

int32_t TKMapPrintPrevManager::GetMuralPage(int32_t Row, int32_t Column) const
{
    // Rows and columns count from 1. In a 3x3 mural row 2, column 3 is page 3 + 1 x 3 = 6, and the
    // last page is 9.
    if (Row < 1 || Column < 1 || Row > MuralSize || Column > MuralSize)
        return -1;
    return Column + (Row - 1) * MuralSize;
}

int32_t TKMapPrintPrevManager::GetSelectedMuralPage() const
{
    return GetMuralPage(SelectedMuralRow, SelectedMuralColumn);
}

TRect TKMapPrintPrevManager::PrintableRect(const TRect& Rect, bool AtOrigin) const
{
    // Without a page there is nothing to scale the offsets by.
    const int32_t pageWidth = RectWidth(PageRect);
    // The width alone gives the factor for both directions, so Rect is expected to have the page's
    // proportions. For a page 5000 wide and a Rect 500 wide it is 0.1, and an offset of 120
    // becomes 12.
    const double factor = pageWidth > 0 ? double(RectWidth(Rect)) / pageWidth : 0.0;
    const int32_t dx = RoundHalfEven(PhysicalOffsetX * factor);
    const int32_t dy = RoundHalfEven(PhysicalOffsetY * factor);
    // The same offset is taken off at both opposite sides, so that Rect of 500 keeps a width of
    // 476.
    TRect r{Rect.Left + dx, Rect.Top + dy, Rect.Right - dx, Rect.Bottom - dy};
    if (AtOrigin)
        r = OffsetRectBy(r, -r.Left, -r.Top);
    return r;
}

TRect TKMapPrintPrevManager::PrintArea() const
{
    // The page measured against itself has factor 1: a 5000 x 7000 sheet with offsets 100 and 120
    // gives (0, 0, 4800, 6760).
    return PrintableRect(PageRect, true);
}

TRect TKMapPrintPrevManager::MapAreaInPage(const TRect& PageArea) const
{
    const TRect empty{-1, -1, -1, -1};
    if (IsEmptyMapRect(ViewRect))
        return empty;
    // Top and Bottom change places, so a view whose Top is the larger value gets a positive height
    // in the TRect used for fitting.
    const TRect view{ViewRect.Left, ViewRect.Bottom, ViewRect.Right, ViewRect.Top};
    TRect r = FitRectAspect(view, PageArea, 1, SizeMode == psmFitWidth, SizeMode == psmFitHeight);
    // A failed fit is returned untouched; scaling or moving it would hide the marker value from
    // the caller.
    if (RectsEqual(r, empty))
        return r;
    // Shrinks from the top left corner, with the same percentage both ways to keep the
    // proportions; at 95 a width of 2000 becomes 1900. It must come before the alignment, which
    // works from the final size.
    if (ScalePercent != 100) {
        r.Right = r.Left + RoundHalfEven(RectWidth(r) * ScalePercent / 100.0);
        r.Bottom = r.Top + RoundHalfEven(RectHeight(r) * ScalePercent / 100.0);
    }
    // The shift is the distance between matching edges or centres. Centring 0..1900 in a page area
    // 0..4000 moves it by 2000 - 950 = 1050, to 1050..2950.
    int32_t dx = 0;
    if (HorzAlignment == paLeadingEdge)
        dx = PageArea.Left - r.Left;
    else if (HorzAlignment == paTrailingEdge)
        dx = PageArea.Right - r.Right;
    else
        dx = RectCentre(PageArea).X - RectCentre(r).X;
    int32_t dy = 0;
    if (VertAlignment == paLeadingEdge)
        dy = PageArea.Top - r.Top;
    else if (VertAlignment == paTrailingEdge)
        dy = PageArea.Bottom - r.Bottom;
    else
        dy = RectCentre(PageArea).Y - RectCentre(r).Y;
    return OffsetRectBy(r, dx, dy);
}

std::string TKMapPrintPrevManager::PageDimensionText(const TRect& Rect) const
{
    // Pixels divided by pixels per inch give inches, and an unknown resolution gives 0. At 600 per
    // inch, 4960 pixels are 8.27 in, or 210 mm after rounding.
    const double w = LogPixelsX != 0 ? double(RectWidth(Rect)) / LogPixelsX : 0.0;
    const double h = LogPixelsY != 0 ? double(RectHeight(Rect)) / LogPixelsY : 0.0;
    if (Metric)
        return std::to_string(RoundHalfEven(w * 25.4)) + " x " +
               std::to_string(RoundHalfEven(h * 25.4)) + " mm";
    return FloatToStrFixed(w, 2) + " x " + FloatToStrFixed(h, 2) + " in";
}

int32_t GetPrinterEnumSize()
{
    // As the platform lists printers: a record of three 32-bit fields per printer (name,
    // server, attributes) and the names after them, each with its terminating zero.
    int64_t size = 0;
    // A printer with a five-letter name adds 12 + 5 + 1 = 18 bytes; with no printers the result
    // stays 0.
    for (const std::string& name : Printer().Printers())
        size += 12 + int64_t(name.size()) + 1;
    // The sum is kept in 64 bits and capped, so a very long list cannot turn into a negative size.
    return int32_t(std::min<int64_t>(size, INT32_MAX));
}
