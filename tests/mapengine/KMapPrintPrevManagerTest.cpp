/*
 * Checks the map print manager and its scale dialog, from plain geometry to finished pages. The
 * geometry and dialog tests set fields on a bare object and compare its answers with tables of
 * cases. The fixtures hand a settings list, a preview pane and sometimes a map view to the
 * manager; tests then click, slide and press, and read back panel texts, fields, pixels or written
 * files. The manager keeps the printer's figures from when it last read them, so a test that
 * changes the printer afterwards has to have them read again. Answers to dialogs are set up before
 * the call that opens them.
 */
#include "mapengine/KMapPrintPrevManager.h"

#include "appframework/KCSPDisplayItems.h"
#include "appframework/KCSPItemKinds.h"
#include "appframework/KCSPSliderList.h"
#include "appframework/PaintPanel.h"
#include "mapengine/KMOMapper.h"
#include "mapengine/KMapPrintPrevManagerScaleForm.h"
#include "platform/Canvas.h"
#include "platform/ModalResult.h"
#include "itemframework/SafeFile.h"
#include "mapengine/KDescribedMO.h"
#include "mapengine/KDrawContext.h"
#include "mapengine/KMapMath.h"
#include "platform/StringList.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/mapengine/MapViewFixture.h"
#include "tests/mapengine/ScriptedFileDialogs.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/ImagePrinter.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// 8 x 10 inches at 100 pixels per inch, printable 0.2 inch in from each edge.
const TPrinterGeometry LetterLike{800, 1000, 20, 20, 760, 960, 100, 100};

// Rectangles are compared as text so that a failed check shows the four edges of both sides.
std::string Str(const TRect& R)
{
    return "(" + std::to_string(R.Left) + ", " + std::to_string(R.Top) + ", " +
           std::to_string(R.Right) + ", " + std::to_string(R.Bottom) + ")";
}

// A click on the button's tick box, as the settings panel hands it on.
void Click(TKCSPDICheckedBtn* Button)
{
    // In a helper ASSERT_NE returns from the helper alone: the test that called it is marked as
    // failed but runs on.
    ASSERT_NE(Button, nullptr);
    // The button's mouse calls want a canvas, and a canvas wants an image. What is drawn on it is
    // not looked at.
    QImage image(300, 30, QImage::Format_RGB32);
    TCanvas canvas(&image);
    const TRect item{0, 0, 300, 18};
    TRect tick;
    Button->GetCheckBoxRect(item, tick);
    // The tick box is looked up in the same 300 x 18 item rectangle that both mouse calls receive,
    // so its centre is the right point for them. Another rectangle in either place would move the
    // box away from under the click.
    const int32_t x = (tick.Left + tick.Right) / 2, y = (tick.Top + tick.Bottom) / 2;
    Button->MouseDown(nullptr, mbLeft, 0, canvas, item, x, y);
    Button->MouseUp(nullptr, mbLeft, 0, canvas, item, x, y);
}

// A slider dragged to Position and let go.
void Slide(TKCSPDISlider* Slider, int32_t Position)
{
    ASSERT_NE(Slider, nullptr);
    Slider->SetPosition(Position);
    // The handler stands for letting the slider go and is called by hand. A slider without a
    // handler just keeps its new position.
    if (Slider->OnClick)
        Slider->OnClick(Slider);
}

// Holds a manager together with what it works on: a printer that prints into images, the settings
// list and a preview pane of 300 x 300. SetUp leaves the manager uninitialised, so a test can
// still change the printer or supply its own map view before the first reading.
class PrintManagerTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        // The printer is made first and is never passed to the manager, which looks it up itself;
        // it has to be in place before Start.
        Printer = std::make_unique<TImagePrinter>(LetterLike);
        Items = std::make_unique<TKCSPDisplayItems>(nullptr, 0, "Settings");
        Preview = std::make_unique<TPaintPanel>();
        Preview->SetBounds(0, 0, 300, 300);
        Manager = std::make_unique<TKMapPrintPrevManager>();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the manager was given raw pointers to the list
        // and the pane, so it goes before them, and the printer goes last.
        Manager.reset();
        Preview.reset();
        Items.reset();
        Printer.reset();
        MapObjectTest::TearDown();
    }
    // No map view is passed, so tests that need something to print or measure set ViewRect by
    // hand.
    void Start() { Manager->Initialize(nullptr, Items.get(), Preview.get()); }

    std::unique_ptr<TImagePrinter> Printer;
    std::unique_ptr<TKCSPDisplayItems> Items;
    std::unique_ptr<TPaintPanel> Preview;
    std::unique_ptr<TKMapPrintPrevManager> Manager;
};

} // namespace

TEST(PrintGeometry, MapAreaInPage)
{
    // The page area is 400 x 300 about (300, 250); fitting leaves a margin of 1 pixel.
    const TRect page{100, 100, 500, 400};
    // Map rectangles are left, top, right, bottom with y growing upwards, so the top is the larger
    // number. The first view is 2000 x 1000 and the second 1000 x 2000.
    const TKMapRect wide{0, 1000, 2000, 0}, tall{0, 2000, 1000, 0};
    // The wide view takes the full 398 pixels of width and 199 of height. Centred, its top is 250
    // - 99 = 151, half the odd height being cut to a whole number. The tall view takes 298 of
    // height and 149 of width, so its left is 300 - 74 = 226. Leading and trailing alignment go to
    // the page area's own edges, without the margin: 500 - 199 = 301 for the right one at 50 %.
    struct Case {
        const char* Name;
        TKMapRect View;
        uint8_t Mode;
        double Percent;
        uint8_t Horz, Vert;
        TRect Expected;
    } cases[] = {
        {"fit, wide view: by width", wide, psmFit, 100, paCentre, paCentre, {101, 151, 499, 350}},
        {"fit, tall view: by height", tall, psmFit, 100, paCentre, paCentre, {226, 101, 375, 399}},
        {"fit height, wide view overflows", wide, psmFitHeight, 100, paCentre, paCentre,
         {2, 101, 598, 399}},
        {"fit width, tall view overflows", tall, psmFitWidth, 100, paCentre, paCentre,
         {101, -148, 499, 648}},
        // 398 x 199 at 50 %: 199 x 100 (99.5 rounds to even).
        {"50 %, centred", wide, psmFit, 50, paCentre, paCentre, {201, 200, 400, 300}},
        {"50 %, left and top", wide, psmFit, 50, paLeadingEdge, paLeadingEdge,
         {100, 100, 299, 200}},
        {"50 %, right and bottom", wide, psmFit, 50, paTrailingEdge, paTrailingEdge,
         {301, 300, 500, 400}},
        {"100 %, right and top", wide, psmFit, 100, paTrailingEdge, paLeadingEdge,
         {102, 100, 500, 299}},
        {"no view", EmptyMapRect, psmFit, 100, paCentre, paCentre, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The geometry works from the fields alone, so a manager without Initialize, printer or
        // panel is enough. A new one for each case keeps settings from carrying over.
        TKMapPrintPrevManager m;
        m.ViewRect = c.View;
        m.SizeMode = c.Mode;
        m.ScalePercent = c.Percent;
        m.HorzAlignment = c.Horz;
        m.VertAlignment = c.Vert;
        EXPECT_EQ(Str(m.MapAreaInPage(page)), Str(c.Expected));
    }
}

TEST(PrintGeometry, PrintableRect)
{
    TKMapPrintPrevManager m;
    // The offsets belong to a page of this size. A smaller rectangle gets them in proportion: 240
    // of 2400 pixels is a tenth, so 60 and 90 become 6 and 9, and {10, 20, 250, 350} shrinks to
    // {16, 29, 244, 341}.
    m.PageRect = TRect{0, 0, 2400, 3300};
    m.PhysicalOffsetX = 60;
    m.PhysicalOffsetY = 90;
    struct Case {
        const char* Name;
        TRect Rect;
        bool AtOrigin;
        TRect Expected;
    } cases[] = {
        {"the page", {0, 0, 2400, 3300}, false, {60, 90, 2340, 3210}},
        {"the page at the origin", {0, 0, 2400, 3300}, true, {0, 0, 2280, 3120}},
        {"a tenth of the page", {10, 20, 250, 350}, false, {16, 29, 244, 341}},
        {"a tenth at the origin", {10, 20, 250, 350}, true, {0, 0, 228, 312}},
        // Both offsets scale by the width: 90 x 0.5, not 90 x 1.
        {"half as wide, as high", {0, 0, 1200, 3300}, false, {30, 45, 1170, 3255}},
        // 60 / 24 = 2.5 rounds to 2; 90 / 24 = 3.75 to 4.
        {"rounded offsets", {0, 0, 100, 100}, false, {2, 4, 98, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Str(m.PrintableRect(c.Rect, c.AtOrigin)), Str(c.Expected));
    }
    // The print area is the printable part of the whole page moved to the origin: 2400 - 2 x 60 =
    // 2280 by 3300 - 2 x 90 = 3120.
    EXPECT_EQ(Str(m.PrintArea()), Str(TRect{0, 0, 2280, 3120}));

    // Without a page the offsets are 0 and there is nothing to scale them by.
    TKMapPrintPrevManager none;
    EXPECT_EQ(Str(none.PrintableRect({5, 5, 50, 50}, false)), Str(TRect{5, 5, 50, 50}));
}

TEST(PrintGeometry, PageDimensionText)
{
    // Each direction is divided by its own resolution, as the rows with 200 x 100 show: 400 / 200
    // = 2 inches, 50.8 mm, shown as 51, by 100 / 100 = 1 inch, 25.4 mm, shown as 25. A resolution
    // of 0 gives a size of 0 in that direction only.
    struct Case {
        int32_t DpiX, DpiY;
        bool Metric;
        TRect Rect;
        const char* Expected;
    } cases[] = {
        {300, 300, true, {0, 0, 2480, 3508}, "210 x 297 mm"},
        {300, 300, false, {0, 0, 2480, 3508}, "8.27 x 11.69 in"},
        {200, 100, true, {0, 0, 400, 100}, "51 x 25 mm"},
        {200, 100, false, {0, 0, 400, 100}, "2.00 x 1.00 in"},
        {0, 0, true, {-1, -1, -1, -1}, "0 x 0 mm"},
        {0, 100, false, {0, 0, 400, 100}, "0.00 x 1.00 in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        TKMapPrintPrevManager m;
        m.LogPixelsX = c.DpiX;
        m.LogPixelsY = c.DpiY;
        m.Metric = c.Metric;
        EXPECT_EQ(m.PageDimensionText(c.Rect), c.Expected);
    }
}

TEST(PrintGeometry, GetMuralPage)
{
    TKMapPrintPrevManager m;
    m.MuralSize = 3;
    // Pages are numbered from 1 along the rows, (Row - 1) x MuralSize + Column, so row 2, column 1
    // of a 3 x 3 mural is page 4. A row or column outside 1 to MuralSize gives -1; without that
    // check row 1, column 4 would pass for page 4 too.
    struct Case {
        int32_t Row, Column, Page;
    } cases[] = {{1, 1, 1}, {1, 3, 3}, {2, 1, 4}, {3, 3, 9}, {0, 1, -1},
                 {1, 0, -1}, {4, 1, -1}, {1, 4, -1}, {-2, -2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + "," + std::to_string(c.Column));
        EXPECT_EQ(m.GetMuralPage(c.Row, c.Column), c.Page);
    }
    m.SelectedMuralRow = 2;
    m.SelectedMuralColumn = 3;
    // Row 2, column 3: (2 - 1) x 3 + 3 = 6. Row and column swapped would give 8.
    EXPECT_EQ(m.GetSelectedMuralPage(), 6);
}

TEST(PrintScaleForm, OKChecksTheEntry)
{
    const std::string outOfRange = "New scale value out of range (100-10000000). Please correct "
                                   "the scale value and try again.";
    // Current -1 stands for no known scale and Percent -1 for no known percentage; either one
    // leaves nothing to derive the narrower range from, so only the general limits apply. By print
    // dimensions, the percentage has to stay between 10 and 100. At 95 % and 1:12345, 100 % gives
    // 1:11728 and 10 % gives 1:117277, and a scale between these two is accepted.
    struct Case {
        const char* Name;
        const char* Text;
        int32_t Current;
        double Percent;
        bool ByPrint;
        TModalResult Result;
        std::string Message;
    } cases[] = {
        {"not a number", "1:5000", 25000, 95, false, mrNone,
         "Illegal new scale numeric value. Please correct the scale value and try again."},
        {"the current scale again", "25000", 25000, 95, true, mrCancel, ""},
        {"below the range", "99", 25000, 95, false, mrNone, outOfRange},
        {"above the range", "10000001", 25000, 95, false, mrNone, outOfRange},
        {"at the range's ends", "100", 25000, 95, false, mrOk, ""},
        {"no current scale", "5000", -1, 95, true, mrOk, ""},
        {"by map dimensions", "2000", 12345, 95, false, mrOk, ""},
        {"by print dimensions, within", "100000", 12345, 95, true, mrOk, ""},
        // 12345 x 95 = 1172775: / 100 = 11727.75 rounds up, / 10 = 117277.5 is cut.
        {"by print dimensions, too large", "2000", 12345, 95, true, mrNone,
         "Unable to adjust current print dimensions to create selected scale (Allowed range "
         "11728-117277). Try adjusting map dimensions (or use mural printing)."},
        {"by print dimensions, too small", "200000", 12345, 95, true, mrNone,
         "Unable to adjust current print dimensions to create selected scale (Allowed range "
         "11728-117277). Try adjusting map dimensions (or use mural printing)."},
        {"by print dimensions, no percent", "200000", 12345, -1, true, mrOk, ""},
    };
    MessageCatcher catcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        catcher.Clear();
        // A new form for each case, since the current scale, the percentage and the chosen radio
        // button would otherwise carry over.
        TKMapPrintPrevManagerScaleForm form;
        // SetScale would also write its value into the entry field and the current scale, so it is
        // left out when the case has no current scale.
        if (c.Current != -1)
            form.SetScale(c.Current);
        form.CurrentPercent = c.Percent;
        (c.ByPrint ? form.AdjustPrintDimensionsRB : form.AdjustMapDimensionsRB)->setChecked(true);
        form.NewScaleEdit->setText(QString::fromUtf8(c.Text));
        // A refused entry sets no result, so the result is put to mrNone first; that way mrNone
        // afterwards means that the form was left open.
        form.setResult(mrNone);
        form.OKBtnClick();
        EXPECT_EQ(form.result(), c.Result);
        // An accepted entry and a cancel are both silent; a refusal shows exactly one message.
        if (c.Message.empty()) {
            EXPECT_TRUE(catcher.Texts().empty());
        } else {
            ASSERT_EQ(catcher.Texts().size(), 1u);
            EXPECT_EQ(catcher.Texts()[0], c.Message);
        }
    }
}

TEST(PrintScaleForm, StartsAsTheDialogIsLaidOut)
{
    TKMapPrintPrevManagerScaleForm form;
    EXPECT_EQ(form.windowTitle(), "Select Map Scale");
    EXPECT_EQ(form.NewScaleEdit->text(), "10000");
    EXPECT_EQ(form.GetNewScale(), 10000);
    // -1 marks that no scale has been set yet. The 10000 in the entry field is only a suggestion
    // and does not count as the current scale.
    EXPECT_EQ(form.CurrentScale, -1);
    EXPECT_TRUE(form.AdjustMapDimensionsRB->isChecked());
    EXPECT_FALSE(form.ByPrintDimensions());
    form.SetScale(2500);
    EXPECT_EQ(form.NewScaleEdit->text(), "2500");
    EXPECT_EQ(form.CurrentScale, 2500);

    // The percentages keep their order.
    form.SetMaxPercent(50);
    // With the maximum at 50 a minimum of 70 is held at 50. Then 0 is raised to 1 for both limits,
    // and a maximum of 500 is cut to 100, so that 1 <= minimum <= maximum <= 100 holds throughout.
    form.SetMinPercent(70);
    EXPECT_EQ(form.MinPercent, 50);
    form.SetMinPercent(0);
    EXPECT_EQ(form.MinPercent, 1);
    form.SetMaxPercent(0);
    EXPECT_EQ(form.MaxPercent, 1);
    form.SetMaxPercent(500);
    EXPECT_EQ(form.MaxPercent, 100);
}

TEST_F(PrintManagerTest, PanelStartsFromThePrinter)
{
    Start();
    const auto& I = Manager->Items;
    EXPECT_EQ(I.PrinterTitle->GetItemText(), "Current Printer: Test Printer");
    // 800 and 1000 pixels at 100 pixels per inch are 8 x 10 inches, 203.2 x 254 mm, shown without
    // decimals.
    EXPECT_EQ(I.PageDimensions->GetItemText(), "Page Dimensions: 203 x 254 mm");
    EXPECT_EQ(Manager->PageRect, (TRect{0, 0, 800, 1000}));
    EXPECT_EQ(Manager->PhysicalOffsetX, 20);
    EXPECT_EQ(Manager->LogPixelsY, 100);
    EXPECT_EQ(I.ScaleTitle->GetItemText(), "Scale: 95%");
    EXPECT_EQ(I.MuralTitle->GetItemText(), "2x2");
    EXPECT_TRUE(I.Portrait->GetChecked());
    EXPECT_TRUE(I.Millimetres->GetChecked());
    EXPECT_TRUE(Manager->Metric);
    EXPECT_EQ(Manager->SizeMode, psmFit);
    EXPECT_EQ(Manager->ScalePercent, 95);
    EXPECT_TRUE(Manager->PrintBorder && Manager->PrintText && Manager->PrintMapScale);
    // These options start switched off. The connectors matter only to a mural, and the last three
    // also depend on there being something to print.
    EXPECT_FALSE(Manager->PrintGrid || Manager->PrintMural || Manager->PrintConnectors);
    EXPECT_FALSE(Manager->PrintImages || Manager->PrintIconInfo || Manager->PrintUserObjectInfo);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 1);

    // Built again from scratch, with one notification of the whole.
    Manager->BuildSettings();
    // Start has already built the settings once, so a second build that added to the list instead
    // of replacing it would leave more than four groups.
    EXPECT_EQ(Items->GetCount(), 4);
}

TEST_F(PrintManagerTest, NoPrinter)
{
    // Switched off before Start, so that the manager's very first reading finds no printer.
    Printer->SetInstalled(false);
    Start();
    EXPECT_EQ(Manager->PrinterName, "No printer selected.");
    EXPECT_EQ(Manager->Items.PrinterTitle->GetItemText(), "Current Printer: No printer selected.");
    EXPECT_EQ(Manager->Items.PageDimensions->GetItemText(), "Page Dimensions: 0 x 0 mm");
    EXPECT_EQ(Manager->PageRect, (TRect{-1, -1, -1, -1}));
    EXPECT_EQ(Manager->LogPixelsX, 0);
    EXPECT_EQ(Manager->PhysicalOffsetY, 0);

    QImage image(200, 200, QImage::Format_RGB32);
    // Black beforehand, so that a spot the preview leaves unpainted shows up against the
    // background colour.
    image.fill(Qt::black);
    TCanvas canvas(&image);
    Manager->DrawPreview(canvas, TRect{0, 0, 200, 200});
    canvas.Release();
    // Without a page the preview is background only: the middle, where a page would lie, and the
    // far corner have the colour of the first pixel.
    const QRgb face = image.pixel(0, 0);
    EXPECT_EQ(image.pixel(100, 100), face);
    EXPECT_EQ(image.pixel(199, 199), face);
    EXPECT_NE(face, qRgb(0, 0, 0));
}

TEST_F(PrintManagerTest, ChoicesReadBack)
{
    Start();
    const auto& I = Manager->Items;
    Click(I.Inches);
    EXPECT_FALSE(Manager->Metric);
    EXPECT_EQ(I.PageDimensions->GetItemText(), "Page Dimensions: 8.00 x 10.00 in");

    // Each set of choices is a group of its own: choosing in one keeps the other's choice.
    Click(I.Landscape);
    // The click reaches the printer itself, not just the panel. The page is then read again, which
    // is why its width and height have changed places in the checks below.
    EXPECT_EQ(Printer->GetOrientation(), poLandscape);
    EXPECT_TRUE(I.Landscape->GetChecked());
    EXPECT_FALSE(I.Portrait->GetChecked());
    EXPECT_TRUE(I.Inches->GetChecked());
    EXPECT_EQ(I.PageDimensions->GetItemText(), "Page Dimensions: 10.00 x 8.00 in");
    EXPECT_EQ(Manager->PageRect, (TRect{0, 0, 1000, 800}));
    Click(I.Millimetres);
    EXPECT_TRUE(I.Landscape->GetChecked());
    EXPECT_TRUE(Manager->Metric);

    // Horizontal and vertical alignment share one pair of values: leading is left or top, trailing
    // is right or bottom.
    Click(I.Left);
    Click(I.Bottom);
    EXPECT_TRUE(I.Left->GetChecked());
    EXPECT_EQ(Manager->HorzAlignment, paLeadingEdge);
    EXPECT_EQ(Manager->VertAlignment, paTrailingEdge);
    Click(I.Right);
    EXPECT_EQ(Manager->HorzAlignment, paTrailingEdge);
    EXPECT_TRUE(I.Bottom->GetChecked());

    Click(I.FitHeight);
    EXPECT_EQ(Manager->SizeMode, psmFitHeight);
    Click(I.FitWidth);
    EXPECT_EQ(Manager->SizeMode, psmFitWidth);

    Slide(I.ScaleSlider, 40);
    EXPECT_EQ(Manager->ScalePercent, 40);
    EXPECT_EQ(I.ScaleTitle->GetItemText(), "Scale: 40%");

    // Border starts switched on and Grid off, so one click each turns the first off and the second
    // on.
    Click(I.Border);
    Click(I.Grid);
    EXPECT_FALSE(Manager->PrintBorder);
    EXPECT_TRUE(Manager->PrintGrid);
}

TEST_F(PrintManagerTest, PrinterSettingsRereadThePrinter)
{
    Start();
    // These two fields script the printer's setup dialog: it will choose landscape and be
    // confirmed. The printer starts in portrait, so a panel that showed old figures would fail the
    // checks below.
    Printer->SetupOrientation = poLandscape;
    Printer->SetupConfirms = true;
    // "Printer Settings..." is the second item of the first group.
    auto* fold = Items->GetItem(0)->AsContainer();
    auto* button = static_cast<TKCSPDisplayItem*>(fold->GetItem(1));
    ASSERT_EQ(button->GetItemText(), "Printer Settings...");
    // The handler is called directly, because the item is a plain one without a tick box for Click
    // to aim at.
    button->OnClick(button);
    EXPECT_EQ(Printer->SetupRuns, 1);
    EXPECT_TRUE(Manager->Items.Landscape->GetChecked());
    EXPECT_EQ(Manager->Items.PageDimensions->GetItemText(), "Page Dimensions: 254 x 203 mm");
}

TEST_F(PrintManagerTest, MuralSelection)
{
    Start();
    const auto& I = Manager->Items;
    // Mural printing has to be on first: a change of the size slider is taken up at once only
    // while it is.
    Click(I.Mural);
    Slide(I.MuralSlider, 3);
    EXPECT_EQ(Manager->MuralSize, 3);
    EXPECT_EQ(I.MuralTitle->GetItemText(), "3x3");

    // The preview page is 800 x 1000 fitted into 300 x 300 less 10: (38, 10)-(262, 290).
    Manager->PreviewMouseDown(250, 280);
    // Page pixels become a cell by dividing by the cell's size. Three columns over 224 pixels are
    // 74.7 wide, so x 250 is (250 - 38) / 74.7 = 2.8, the third; three rows over 280 are 93.3
    // high, so y 280 is (280 - 10) / 93.3 = 2.9, the third too.
    EXPECT_EQ(Manager->SelectedMuralColumn, 3);
    EXPECT_EQ(Manager->SelectedMuralRow, 3);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 9);
    // A press off the page, above and to the left of it, gives the first page. Page 9 was selected
    // before, so the 1 is a real change.
    Manager->PreviewMouseDown(0, 0);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 1);
    // (120 - 38) / 74.7 = 1.1 and (120 - 10) / 93.3 = 1.2 both fall into the second cell: row 2,
    // column 2, page 5.
    Manager->PreviewMouseDown(120, 120);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 5);

    // Changing the size while mural printing is on starts again at the first page.
    Slide(I.MuralSlider, 4);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 1);
    // With a size of 4 the cells are 56 x 70 pixels, and the same point now lies in column 4, row
    // 4.
    Manager->PreviewMouseDown(250, 280);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 16);

    // Made smaller while it is off, the mural keeps its page until the next update, which
    // brings a page that no longer exists back to the first.
    Click(I.Mural);
    Slide(I.MuralSlider, 2);
    EXPECT_EQ(Manager->MuralSize, 4);
    // Any setting that makes the manager read the panel again will do here. It takes over the size
    // 2, and row 4, column 4 no longer exist in it.
    Click(I.Text);
    EXPECT_EQ(Manager->MuralSize, 2);
    EXPECT_EQ(Manager->SelectedMuralColumn, 1);
    EXPECT_EQ(Manager->SelectedMuralRow, 1);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 1);

    // Outside mural mode a press picks nothing.
    Manager->PreviewMouseDown(250, 280);
    // With mural printing on, this point would be row 2, column 2 of the 2 x 2 mural, page 4.
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 1);
}

TEST_F(PrintManagerTest, InfoButtonsFollowWhatIsAvailable)
{
    Start();
    const auto& I = Manager->Items;
    // The three buttons are clicked while they are greyed. Such a click does not switch the option
    // on in the manager, but the tick on the icon button counts later, once there is information
    // to print.
    Click(I.Images);
    Click(I.IconInfo);
    Click(I.UserObjectInfo);
    // Nothing to print them from yet.
    EXPECT_FALSE(Manager->PrintImages);
    EXPECT_FALSE(Manager->PrintIconInfo);
    EXPECT_FALSE(Manager->PrintUserObjectInfo);
    EXPECT_EQ(I.Images->GetTextColor(), clGrayText);
    EXPECT_EQ(I.IconInfo->GetTextColor(), clGrayText);

    TKC icons(nullptr, 0, "Icons");
    // Information on icons needs both the tree of icons and object information being available, so
    // both are supplied here.
    Manager->SetIconRoot(&icons);
    Manager->SetObjectInfoAvailable(true);
    EXPECT_EQ(I.IconInfo->GetTextColor(), clBtnText);
    // Availability ticks the user object button by itself. The manager's own flags follow only
    // when the settings are read again, hence the call to UpdateSettings before they are checked.
    EXPECT_TRUE(I.UserObjectInfo->GetChecked());
    Manager->UpdateSettings();
    EXPECT_TRUE(Manager->PrintIconInfo);
    EXPECT_TRUE(Manager->PrintUserObjectInfo);

    Manager->SetObjectInfoAvailable(false);
    EXPECT_FALSE(I.UserObjectInfo->GetChecked());
    Manager->UpdateSettings();
    // The icon root is still set at this point: withdrawing the object information is enough to
    // switch the icon information off.
    EXPECT_FALSE(Manager->PrintIconInfo);
    EXPECT_FALSE(Manager->PrintUserObjectInfo);
}

TEST_F(PrintManagerTest, PreviewPixels)
{
    Start();
    // Set straight into the field, as Start passes no map view. The view is twice as wide as it is
    // high.
    Manager->ViewRect = TKMapRect{0, 1000, 2000, 0};
    QImage image(300, 300, QImage::Format_RGB32);
    TCanvas canvas(&image);
    Manager->DrawPreview(canvas, TRect{0, 0, 300, 300});
    canvas.Release();
    const QRgb white = qRgb(255, 255, 255), cyan = qRgb(0, 255, 255), black = qRgb(0, 0, 0);
    // Page (38, 10)-(262, 290); printable 6 pixels in; the map 2 : 1 across it, centred.
    EXPECT_EQ(image.pixel(46, 12), white);
    EXPECT_EQ(image.pixel(150, 150), cyan);
    EXPECT_EQ(image.pixel(150, 30), white);
    // The border frames the map area.
    int32_t left = 150;
    // Walks left from the middle to the end of the cyan run instead of expecting a fixed column,
    // so the check does not hang on how the map area's edge is rounded.
    while (left > 0 && image.pixel(left - 1, 150) == cyan)
        --left;
    EXPECT_EQ(image.pixel(left - 1, 150), black);
    // No text of the printed size above a map area it would not fit into: here it fits.
    bool text = false;
    // At 95 % the map area is about 200 x 100 pixels around (150, 150), so its top is near y 100
    // and these rows lie just above it. The page is white there, and a dark pixel can only come
    // from the text.
    for (int x = 60; x < 240; ++x)
        for (int y = 80; y < 100; ++y)
            text = text || qGray(image.pixel(x, y)) < 100;
    EXPECT_TRUE(text);

    // A mural: the selected page framed in red.
    Manager->PrintMural = true;
    // The fields are set by hand and drawn at once, without the panel. Reading the settings in
    // between would put the panel's values back.
    Manager->MuralSize = 2;
    Manager->SelectedMuralColumn = 2;
    Manager->SelectedMuralRow = 1;
    image.fill(Qt::black);
    Manager->DrawPreview(canvas, TRect{0, 0, 300, 300});
    canvas.Release();
    // Cells of (38, 10)-(262, 290): columns split at 150, rows at 150.
    EXPECT_EQ(image.pixel(150, 80), qRgb(255, 0, 0));
    // Row 1, column 2 covers (150, 10)-(262, 150). Its first and last pixel columns are red, while
    // the cell to the left and the one below stay free of the frame.
    EXPECT_EQ(image.pixel(261, 80), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(149, 80), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(150, 200), qRgb(255, 0, 0));
}

namespace {

// Answers the scale dialog once it shows: Text entered (none keeps the scale offered), by print
// or map dimensions, OK. Shown receives the scale the dialog offered.
void AnswerScaleDialog(const QString& Text, bool ByPrint, QString* Shown)
{
    // Has to be called before SelectScale, which does not come back until the dialog is answered.
    // The pointer Shown is copied into the callback, so the string it points to must live until
    // then.
    WhenShown<QDialog>([=](QDialog* Dialog) {
        auto* form = dynamic_cast<TKMapPrintPrevManagerScaleForm*>(Dialog);
        ASSERT_NE(form, nullptr);
        if (Shown)
            *Shown = form->NewScaleEdit->text();
        // An empty Text leaves the offered scale in the field, and OK on the current scale counts
        // as a cancel.
        if (!Text.isEmpty())
            form->NewScaleEdit->setText(Text);
        (ByPrint ? form->AdjustPrintDimensionsRB : form->AdjustMapDimensionsRB)->setChecked(true);
        form->OKBtn->click();
    });
}

} // namespace

// A view of 80 x 100 km printed 901 pixels high at 100 pixels per inch: 1:43696.
TEST_F(PrintManagerTest, SelectScaleByPrintDimensions)
{
    Start();
    Manager->ViewRect = TKMapRect{0, 100000, 80000, 0};
    QString shown;
    AnswerScaleDialog("87392", true, &shown);
    Manager->SelectScale();
    // The scale offered is 43696 with its last digit dropped to 0.
    EXPECT_EQ(shown, "43690");
    // The new percentage comes from the exact scale and not from the one offered: 95 x 43696 /
    // 87392 = 47.5. With 43690 it would miss 47.5 slightly.
    EXPECT_DOUBLE_EQ(Manager->ScalePercent, 47.5);
    // The slider and its title hold whole percentages and show 48, while the manager keeps 47.5
    // for printing.
    EXPECT_EQ(Manager->Items.ScaleSlider->GetPosition(), 48);
    EXPECT_EQ(Manager->Items.ScaleTitle->GetItemText(), "Scale: 48%");

    // The scale offered again is a cancel: nothing changes.
    AnswerScaleDialog("", true, &shown);
    Manager->SelectScale();
    EXPECT_DOUBLE_EQ(Manager->ScalePercent, 47.5);
}

TEST_F(PrintManagerTest, SelectScaleByMapDimensions)
{
    TKMOMapper view;
    // 400 x 500 pixels has the same 4 : 5 shape as the view of 80000 x 100000 set next.
    view.SetBounds(0, 0, 400, 500);
    view.SetViewRect(TKMapRect{0, 100000, 80000, 0}, false, true);
    Manager->Initialize(&view, Items.get(), Preview.get());
    // 87392 is exactly twice 43696, so the new view comes out in whole map units. The percentage
    // stays as it was, because this time the map is adjusted and not the print.
    AnswerScaleDialog("87392", false, nullptr);
    Manager->SelectScale();
    // Twice the scale: twice the width and height about the centre (40000, 50000).
    EXPECT_EQ(view.GetViewRect(), (TKMapRect{-40000, 150000, 120000, -50000}));
    EXPECT_EQ(Manager->ViewRect, view.GetViewRect());
    EXPECT_DOUBLE_EQ(Manager->ScalePercent, 95);

    // A mural page shows 1/n of the view: its scale is n times larger.
    Click(Manager->Items.Mural);
    QString shown;
    // The mural is 2 x 2 from the start, so the doubled scale 87392 is offered as 87392 / 2 =
    // 43696, cut to 43690. The 10000 entered only serves to close the dialog.
    AnswerScaleDialog("10000", false, &shown);
    Manager->SelectScale();
    EXPECT_EQ(shown, "43690");
}

TEST_F(PrintManagerTest, SelectScaleNeedsAPrintedMap)
{
    MessageCatcher catcher;
    Printer->SetInstalled(false);
    Start();
    // The view is a good one, so the missing resolution is the only thing that can stop the call.
    // No answer to the scale dialog is set up in this test, as the message has to come before it
    // would open.
    Manager->ViewRect = TKMapRect{0, 100000, 80000, 0};
    Manager->SelectScale();
    ASSERT_EQ(catcher.Texts().size(), 1u);
    EXPECT_EQ(catcher.Texts()[0], "Unable to extract printer dpi information.");

    // Nothing to divide by: no view, or one without height, has no map area on the page.
    Printer->SetInstalled(true);
    // The manager still holds the zeros from the reading without a printer. Without this call the
    // first message would come again.
    Manager->ReadPrinter();
    for (const TKMapRect& v : {EmptyMapRect, TKMapRect{0, 0, 1000, 0}}) {
        catcher.Clear();
        Manager->ViewRect = v;
        Manager->SelectScale();
        ASSERT_EQ(catcher.Texts().size(), 1u);
        EXPECT_EQ(catcher.Texts()[0],
                  "Unable to work out the current map scale: the map has no printed size.");
        EXPECT_EQ(Manager->ViewRect, v);
        EXPECT_DOUBLE_EQ(Manager->ScalePercent, 95);
    }
}

namespace {

// A sheet of 10 x 10 inches at 100 pixels per inch, printable half an inch in: 900 x 900.
const TPrinterGeometry SquareSheet{1000, 1000, 50, 50, 900, 900, 100, 100};

// The map view of the print tests: 8980 map units square on a square screen, so that the map
// area of the printable area, (1, 1)-(899, 899) at 100 %, shows 0.1 pixels per map unit.
class PrintJobTest : public MapObjectTest {
protected:
    // The map view is made complete, with its layer and view rectangle, before Initialize hands it
    // to the manager.
    void SetUp() override
    {
        MapObjectTest::SetUp();
        Sheet = std::make_unique<TImagePrinter>(SquareSheet);
        Items = std::make_unique<TKCSPDisplayItems>(nullptr, 0, "Settings");
        Preview = std::make_unique<TPaintPanel>();
        Preview->SetBounds(0, 0, 300, 300);
        View = std::make_unique<TKMOMapper>();
        View->SetBounds(0, 0, 300, 300);
        // A white map background on white paper means that any dark pixel on the page was drawn by
        // the manager or by a map object.
        View->SetColorMapBckGnd(clWhite);
        MapRoot = NewItem<TKMO>(nullptr, -1, "Map");
        View->RegisterLayer(MapRoot.get(), "Map", 0, false, false, nullptr, true, 1);
        View->SetViewRect(TKMapRect{0, 8980, 8980, 0}, false, true);
        Manager = std::make_unique<TKMapPrintPrevManager>();
        Manager->Initialize(View.get(), Items.get(), Preview.get());
        // The panel starts at 95 %. At 100 % the map area is 898 pixels for 8980 map units, which
        // makes the positions in the tests easy to reckon.
        Slide(Manager->Items.ScaleSlider, 100);
    }
    void TearDown() override
    {
        // The manager holds pointers to the view, the list and the pane, and the view has the map
        // root registered as a layer, so each is released before what it refers to.
        Manager.reset();
        View.reset();
        MapRoot.reset();
        Preview.reset();
        Items.reset();
        Sheet.reset();
        MapObjectTest::TearDown();
    }

    // Gives the page of a single print. A test that prints more than once has to clear
    // Sheet->Pages in between, or the count fails. The reference ends with that clearing, so a
    // page needed longer has to be copied.
    const QImage& Page()
    {
        EXPECT_EQ(Sheet->Pages.size(), 1u);
        // Lets the function return a reference even when nothing was printed; the check above has
        // already recorded the failure.
        static const QImage none;
        return Sheet->Pages.empty() ? none : Sheet->Pages.back();
    }

    std::unique_ptr<TImagePrinter> Sheet;
    std::unique_ptr<TKCSPDisplayItems> Items;
    std::unique_ptr<TPaintPanel> Preview;
    std::unique_ptr<TKMOMapper> View;
    std::unique_ptr<TKMO> MapRoot;
    std::unique_ptr<TKMapPrintPrevManager> Manager;
};

bool IsDark(QRgb Pixel)
{
    return qGray(Pixel) < 128;
}

// Right and bottom are exclusive, as in the other rectangles here: {0, 0, 2, 2} looks at four
// pixels. R has to lie within the image.
bool AnyDark(const QImage& Image, const TRect& R)
{
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            if (IsDark(Image.pixel(x, y)))
                return true;
    return false;
}

// The marker " 001 " as it must look: a white box framed black, the label 2 pixels in, in
// 8-point Arial at the printer's resolution.
QImage ReferenceMarker(const std::string& Label, int32_t Dpi)
{
    // The size of the marker is known only once its text has been measured in the right font, so a
    // small image serves for measuring and the real one is made afterwards.
    QImage probe(10, 10, QImage::Format_RGB32);
    TCanvas measure(&probe);
    measure.Font.Name = "Arial";
    measure.Font.PixelsPerInch = Dpi;
    measure.Font.SetSize(8);
    // The width allows for a blank on each side of the label, plus 2 pixels at each edge. The text
    // drawn below has only the leading blank, as the trailing one would leave no mark.
    const int32_t w = measure.TextWidth(" " + Label + " ") + 4;
    const int32_t h = measure.TextHeight("0") + 4;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.Font = measure.Font;
    canvas.Font.Color = clBlack;
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clWhite;
    canvas.Rectangle(0, 0, w, h);
    canvas.Brush.Style = bsClear;
    canvas.TextOut(2, 2, " " + Label);
    canvas.Release();
    return image;
}

// The marker whose box ends at the top-left corner of R, as printed.
QImage MarkerAt(const QImage& Page, const TRect& R, const QImage& Reference)
{
    return Page.copy(R.Left - Reference.width(), R.Top - Reference.height(), Reference.width(),
                     Reference.height());
}

// Root takes the icon over with InsertChild, so the pointer returned is only for looking at and
// lives as long as Root's child does.
TKDescribedMO* AddIcon(TKMO& Root, const std::string& Name, const TKMapRect& Extent,
                       const std::vector<std::string>& Description)
{
    auto icon = NewItem<TKDescribedMO>(nullptr, -1, Name);
    const auto shape = BoxShape(Extent);
    icon->SetMapData(shape.size(), shape.data());
    TStringList lines;
    for (const std::string& s : Description)
        lines.Add(s);
    // Without lines SetDescription is not called at all, which gives an icon that has no
    // description.
    if (!Description.empty())
        icon->SetDescription(lines);
    TKDescribedMO* raw = icon.release();
    Root.InsertChild(raw, -1, true);
    return raw;
}

// The root creates the child itself from the class code and keeps it; the pointer returned is not
// the caller's to delete.
TKMO* AddObject(TKMO& Root, const std::string& Name, const std::vector<TKMapPoint>& Line)
{
    auto* mo = static_cast<TKMO*>(Root.AddChild(TKMO::ClassInfo.ClassCode()));
    mo->SetName(Name);
    const auto shape = TShapeRecordWriter(0).Line(2, Line).Bytes();
    mo->SetMapData(shape.size(), shape.data());
    return mo;
}

} // namespace

TEST_F(PrintJobTest, WithoutAPrinterNothingStarts)
{
    MessageCatcher catcher;
    // SetUp has already read a working printer, so the manager has to read again to notice that it
    // is gone.
    Sheet->SetInstalled(false);
    Manager->ReadPrinter();
    Manager->Print(nullptr, "Padrel Map");
    ASSERT_EQ(catcher.Texts().size(), 1u);
    EXPECT_EQ(catcher.Texts()[0], "No printer selected.");
    EXPECT_TRUE(Sheet->Started.empty());
    EXPECT_FALSE(Sheet->Printing());
}

TEST_F(PrintJobTest, BorderFramesTheMapArea)
{
    for (bool border : {true, false}) {
        SCOPED_TRACE(border);
        Sheet->Pages.clear();
        // A click toggles, so it is made only when the option differs from what the round needs.
        // The first round finds the border already on.
        if (Manager->PrintBorder != border)
            Click(Manager->Items.Border);
        Manager->Print(nullptr, "Padrel Map");
        EXPECT_EQ(Sheet->Started.back(), "Padrel Map");
        const QImage& page = Page();
        ASSERT_EQ(page.size(), QSize(900, 900));
        // Without a border the same pixels have to show the white map background. The right and
        // bottom edges are exclusive, which puts the last pixel at 898 and not at 899.
        const QRgb frame = border ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        // The map area (1, 1)-(899, 899) and its frame on its outermost pixels.
        for (const QPoint& p : {QPoint(1, 450), QPoint(898, 450), QPoint(450, 1), QPoint(450, 898)})
            EXPECT_EQ(page.pixel(p), frame) << p.x() << "," << p.y();
        EXPECT_EQ(page.pixel(0, 450), qRgb(255, 255, 255));
        EXPECT_EQ(page.pixel(450, 450), qRgb(255, 255, 255));
    }
}

TEST_F(PrintJobTest, MarkersCountOnFromIconsIntoUserObjects)
{
    auto icons = NewItem<TKMO>(nullptr, -1, "Icons");
    auto users = NewItem<TKMO>(nullptr, -1, "User");
    // Icons of 20 x 20, 9 x 9 and 10 x 10 pixels, and one without a description.
    AddIcon(*icons, "Hut", {1000, 3000, 1200, 2800}, {"Six bunks", "Water tank"});
    AddIcon(*icons, "Small", {3000, 5090, 3090, 5000}, {"Too small"});
    AddIcon(*icons, "Spring", {6000, 5100, 6100, 5000}, {"Cold"});
    AddIcon(*icons, "Plain", {7000, 7200, 7200, 7000}, {});
    // User objects of 3 x 1 and 2 x 2 pixels, and one without information.
    TKMO* track = AddObject(*users, "Track", {{5000, 2000}, {5030, 2010}});
    // At 0.1 pixels per map unit the track's 30 x 10 units are 3 x 1 pixels and this one's 20 x 20
    // are 2 x 2. Only the track gets a marker, so being 3 pixels long in one direction is enough
    // for a user object.
    TKMO* dot = AddObject(*users, "Dot", {{2000, 6000}, {2020, 6020}});
    TKMO* quiet = AddObject(*users, "Quiet", {{4000, 7000}, {5000, 8000}});
    Manager->SetIconRoot(icons.get());
    Manager->SetUserObjectRoot(users.get());
    // The callback refuses one object although that object is large, 100 x 100 pixels, so its
    // missing marker can only be due to its missing information.
    Manager->OnHasPrintInfo = [quiet](TKCItem* Item) { return Item != quiet; };
    Manager->OnGetPrintInfo = [](TKCItem* Item, TStringList& Lines) {
        Lines.Add("About " + Item->GetName());
    };
    // This ticks the user object button by itself, so only the icon button needs a click. Clicking
    // both would switch the user objects off again.
    Manager->SetObjectInfoAvailable(true);
    Click(Manager->Items.IconInfo);
    ASSERT_TRUE(Manager->PrintIconInfo && Manager->PrintUserObjectInfo);

    // Answers No to the question about saving, so no file dialog follows. It has to exist before
    // Print asks.
    MessageCatcher catcher(QMessageBox::No);
    Manager->Print(nullptr, "Padrel Map");
    ASSERT_EQ(catcher.Texts().size(), 1u);
    EXPECT_EQ(catcher.Texts()[0], "Do you want to save the description/comments associated "
                                  "with the icons/user objects?");
    const QImage& page = Page();

    const TRect mapArea{1, 1, 899, 899};
    const TKMapRect view{0, 8980, 8980, 0};
    // Icons and user objects reach the page by different helpers, and the expected places are
    // worked out with the matching one for each.
    const auto iconRect = [&](const TKMapRect& E) {
        return IconScreenRect(mapArea, view, E, 0.1, nullptr, true);
    };
    const TRect hut = iconRect({1000, 3000, 1200, 2800});
    const TRect small = iconRect({3000, 5090, 3090, 5000});
    const TRect spring = iconRect({6000, 5100, 6100, 5000});
    const TRect plain = iconRect({7000, 7200, 7200, 7000});
    // Makes sure that rounding to pixels has not moved the sizes. The icon of 9 pixels must stay
    // without a marker and the one of 10 must get one, and a shift by one pixel would make the
    // test prove nothing.
    ASSERT_EQ(RectWidth(small), 9);
    ASSERT_EQ(RectHeight(small), 9);
    ASSERT_EQ(RectWidth(spring), 10);
    const TRect trackRect = MapRectToScreenRect(mapArea, view, track->GetExtent(false), 0.1);
    const TRect dotRect = MapRectToScreenRect(mapArea, view, dot->GetExtent(false), 0.1);
    const TRect quietRect = MapRectToScreenRect(mapArea, view, quiet->GetExtent(false), 0.1);
    ASSERT_EQ(RectWidth(trackRect), 3);
    ASSERT_EQ(RectHeight(trackRect), 1);
    ASSERT_EQ(RectWidth(dotRect), 2);

    // The whole box is compared, frame and text. The numbers run 001 for Hut, 002 for Spring and
    // 003 for Track: objects passed over use up no number, and the user objects carry on where the
    // icons stop.
    EXPECT_EQ(MarkerAt(page, hut, ReferenceMarker("001", 100)), ReferenceMarker("001", 100));
    EXPECT_EQ(MarkerAt(page, spring, ReferenceMarker("002", 100)), ReferenceMarker("002", 100));
    EXPECT_EQ(MarkerAt(page, trackRect, ReferenceMarker("003", 100)),
              ReferenceMarker("003", 100));
    // No marker left of and above the others.
    for (const TRect& r : {small, plain, dotRect, quietRect}) {
        // A marker ends at the object's top left corner, so one drawn by mistake would leave dark
        // pixels in this strip of 40 x 20.
        const TRect above{r.Left - 40, r.Top - 20, r.Left, r.Top};
        EXPECT_FALSE(AnyDark(page, above)) << r.Left << "," << r.Top;
    }
}

TEST_F(PrintJobTest, DescriptionFileOnlyAfterYesAndAFile)
{
    TempDir dir;
    auto icons = NewItem<TKMO>(nullptr, -1, "Icons");
    AddIcon(*icons, "Hut", {1000, 3000, 1200, 2800}, {"Six bunks", "Water tank"});
    auto users = NewItem<TKMO>(nullptr, -1, "User");
    TKMO* track = AddObject(*users, "Track", {{5000, 2000}, {5030, 2010}});
    Manager->SetIconRoot(icons.get());
    Manager->SetUserObjectRoot(users.get());
    Manager->OnHasPrintInfo = [](TKCItem*) { return true; };
    Manager->OnGetPrintInfo = [](TKCItem* Item, TStringList& Lines) {
        Lines.Add("About " + Item->GetName());
    };
    Manager->SetObjectInfoAvailable(true);
    Click(Manager->Items.IconInfo);

    std::string hutAt, trackAt;
    // The position is that of the middle of the extent, (1100, 2900) for the hut, and is built
    // with the shared formatting function, so the test does not fix the text's exact form.
    FormatMapPosition(MapRectCenter(TKMapRect{1000, 3000, 1200, 2800}), mptNE, 1, true, hutAt);
    FormatMapPosition(MapRectCenter(track->GetExtent(false)), mptNE, 1, true, trackAt);
    // Each entry is a heading with the marker's number, the name and the position, then its lines,
    // then an empty line. The numbers match the markers on the page.
    const std::vector<std::string> written = {"001) Hut [" + hutAt + "]", "Six bunks",
                                              "Water tank", "", "002) Track [" + trackAt + "]",
                                              "About Track", ""};

    // Asked says whether the file dialog opens and Written whether the file exists afterwards. The
    // last case names a folder that does not exist, so creating the file fails after both
    // questions have been answered.
    struct Case {
        const char* Name;
        QMessageBox::StandardButton Answer;
        std::string File; // empty: the dialog is cancelled
        bool Asked;
        bool Written;
        std::string Error;
    } cases[] = {
        {"no", QMessageBox::No, "descriptions.txt", false, false, ""},
        {"yes, cancelled", QMessageBox::Yes, "", true, false, ""},
        {"yes and a file", QMessageBox::Yes, "descriptions.txt", true, true, ""},
        {"yes and a file that cannot be made", QMessageBox::Yes, "missing/descriptions.txt",
         true, false, "Unable to create output file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removes what an earlier case wrote, so that the check for the file speaks only for this
        // case.
        std::filesystem::remove(dir.File("descriptions.txt"));
        Sheet->Pages.clear();
        MessageCatcher catcher(c.Answer);
        TScriptedFileDialogs dialogs;
        // With no answer prepared the file dialog counts as cancelled. In the "no" case an answer
        // is ready all the same, and the check that nothing was asked shows that it was not used.
        if (!c.File.empty())
            dialogs.Answers = {dir.File(c.File)};
        Manager->Print(nullptr, "Padrel Map");
        // The map is printed in each case; refusing, cancelling or failing to write the text does
        // not hold back the page.
        EXPECT_EQ(Sheet->Pages.size(), 1u);
        ASSERT_EQ(dialogs.Asked.size(), c.Asked ? 1u : 0u);
        if (c.Asked) {
            EXPECT_TRUE(dialogs.Saving);
            EXPECT_EQ(dialogs.Asked[0].Title, "Associated Text Filename");
            EXPECT_EQ(dialogs.Asked[0].FileName, "Padrel Descriptions.txt");
            EXPECT_EQ(dialogs.Asked[0].DefaultExt, "txt");
            EXPECT_EQ(dialogs.Asked[0].Filter, "Text Files|*.txt");
            EXPECT_TRUE(dialogs.Asked[0].Options & ofOverwritePrompt);
        }
        EXPECT_EQ(std::filesystem::exists(dir.File("descriptions.txt")), c.Written);
        if (c.Written) {
            TStringList lines;
            ASSERT_EQ(LoadStringsFromFile(dir.File("descriptions.txt"), &lines, 100), "");
            std::vector<std::string> got;
            for (int i = 0; i < lines.Count(); ++i)
                got.push_back(lines[i]);
            EXPECT_EQ(got, written);
        }
        const std::vector<std::string> question = {
            "Do you want to save the description/comments associated with the icons/user "
            "objects?"};
        std::vector<std::string> expected = question;
        if (!c.Error.empty())
            expected.push_back(c.Error);
        EXPECT_EQ(catcher.Texts(), expected);
    }

    // One kind of information names only its own kind; none asks nothing.
    MessageCatcher catcher(QMessageBox::No);
    // Both kinds are on at this point. The first click leaves the user objects, the next two swap
    // them for the icons and the last leaves neither, so three prints give only two questions.
    Click(Manager->Items.IconInfo);
    Manager->Print(nullptr, "Padrel Map");
    Click(Manager->Items.UserObjectInfo);
    Click(Manager->Items.IconInfo);
    Manager->Print(nullptr, "Padrel Map");
    Click(Manager->Items.IconInfo);
    Manager->Print(nullptr, "Padrel Map");
    EXPECT_EQ(catcher.Texts(),
              (std::vector<std::string>{
                  "Do you want to save the description/comments associated with the user "
                  "objects?",
                  "Do you want to save the description/comments associated with the icons?"}));
}

TEST_F(PrintJobTest, ConnectorsNameTheNeighbours)
{
    Click(Manager->Items.Mural);
    Click(Manager->Items.Connectors);
    Slide(Manager->Items.MuralSlider, 3);
    QImage probe(10, 10, QImage::Format_RGB32);
    TCanvas measure(&probe);
    measure.Font.Name = "Arial";
    measure.Font.PixelsPerInch = 100;
    measure.Font.Style = fsBold;
    measure.Font.SetSize(12);
    // Both sizes come from two digits in bold 12-point Arial plus 10 pixels, so the boxes do not
    // grow or shrink with the page number in them.
    const int32_t w = measure.TextWidth("00") + 10, h = measure.TextHeight("00") + 10;

    struct Box {
        const char* Name;
        TRect Rect;
        QPoint Arrow; // (-1, -1): none
    };
    // The middle of the 900-pixel printable side. The boxes keep 15 pixels from the edges, at 15
    // and at 900 - 15 = 885, and the arrows lie in between, at 8 and 892.
    const int32_t c = 450;
    // Writing the far edge as c - w / 2 + w instead of c + w / 2 keeps the full width when w is
    // odd.
    const Box top{"above", {c - w / 2, 15, c - w / 2 + w, 15 + h}, {c, 8}};
    const Box bottom{"below", {c - w / 2, 885 - h, c - w / 2 + w, 885}, {c, 892}};
    const Box left{"left", {15, c - h / 2, 15 + w, c - h / 2 + h}, {8, c}};
    const Box right{"right", {885 - w, c - h / 2, 885, c - h / 2 + h}, {892, c}};
    const Box corner{"this page", {885 - w, 15, 885, 15 + h}, {-1, -1}};
    // Tests a dark pixel in the middle of each side, white just inside the corner, and something
    // dark further in. That search starts 2 pixels inside, so the frame itself cannot pass for the
    // number.
    const auto drawn = [&](const QImage& Page, const Box& B) {
        SCOPED_TRACE(B.Name);
        const TRect& r = B.Rect;
        EXPECT_TRUE(IsDark(Page.pixel(r.Left, (r.Top + r.Bottom) / 2)));
        EXPECT_TRUE(IsDark(Page.pixel(r.Right - 1, (r.Top + r.Bottom) / 2)));
        EXPECT_TRUE(IsDark(Page.pixel((r.Left + r.Right) / 2, r.Top)));
        EXPECT_TRUE(IsDark(Page.pixel((r.Left + r.Right) / 2, r.Bottom - 1)));
        EXPECT_EQ(Page.pixel(r.Left + 1, r.Top + 1), qRgb(255, 255, 255));
        EXPECT_TRUE(AnyDark(Page, {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2}));
        if (B.Arrow.x() >= 0)
            EXPECT_TRUE(IsDark(Page.pixel(B.Arrow)));
    };
    // For boxes with an arrow only: the corner box has (-1, -1) there, which is not a pixel of the
    // page.
    const auto absent = [&](const QImage& Page, const Box& B) {
        SCOPED_TRACE(B.Name);
        EXPECT_FALSE(AnyDark(Page, B.Rect));
        EXPECT_FALSE(IsDark(Page.pixel(B.Arrow)));
    };

    // The middle page has all four neighbours.
    Manager->SelectedMuralColumn = 2;
    // Row 2, column 2 of 3 x 3 is page 5, with 2 above, 8 below, 4 to the left and 6 to the right.
    // The fields are set after the slider, because changing the size goes back to the first page.
    Manager->SelectedMuralRow = 2;
    Manager->Print(nullptr, "Padrel Mural 5");
    // Kept as an image of its own, not as a reference, since the pages are cleared before the
    // second print and this one is compared at the end.
    const QImage middle = Page();
    for (const Box& b : {top, bottom, left, right, corner})
        drawn(middle, b);

    // The first page has none above and none to its left.
    Sheet->Pages.clear();
    Manager->SelectedMuralColumn = 1;
    Manager->SelectedMuralRow = 1;
    Manager->Print(nullptr, "Padrel Mural 1");
    const QImage first = Page();
    for (const Box& b : {bottom, right, corner})
        drawn(first, b);
    for (const Box& b : {top, left})
        absent(first, b);
    // The page numbers differ where the neighbours do: 8 below the middle, 4 below the first.
    EXPECT_NE(middle.copy(bottom.Rect.Left, bottom.Rect.Top, w, h),
              first.copy(bottom.Rect.Left, bottom.Rect.Top, w, h));
}

TEST_F(PrintJobTest, MuralPageToAOnePagePdf)
{
    TempDir dir;
    auto users = NewItem<TKMO>(nullptr, -1, "User");
    AddObject(*users, "Track", {{500, 500}, {8000, 8000}});
    AddObject(*users, "Road", {{500, 8000}, {8000, 500}});
    View->RegisterLayer(users.get(), "User", 1, false, false, nullptr, true, 2);
    TPrinter pdf;
    const std::string file = dir.File("mural.pdf");
    pdf.SetOutputFileName(file);
    // The former printer is kept so that it can be put back before the local one goes out of
    // scope.
    TPrinter* old = SetPrinter(&pdf);
    // The manager still has the figures of the image printer, and the PDF printer's page and
    // resolution may differ, so they are read again before anything is laid out.
    Manager->ReadPrinter();
    Click(Manager->Items.Mural);
    Click(Manager->Items.Connectors);
    Manager->SelectedMuralColumn = 2;
    Manager->SelectedMuralRow = 1;
    Manager->Print(nullptr, "Padrel Mural " + std::to_string(Manager->GetSelectedMuralPage()));
    SetPrinter(old);
    // The user objects belong to this test and are gone before TearDown releases the view, so
    // their layer must be taken out of it here.
    View->UnregisterAll();

    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A search backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
    // The look-ahead keeps /Type /Pages, the node of the page tree, out of the count. One match
    // means that only the selected page of the mural was printed.
    static const std::regex page(R"(/Type\s*/Page(?![a-zA-Z]))");
    EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                            std::sregex_iterator()),
              1);
    // The job's title, as the document's title in UTF-16.
    std::string title = "\xFE\xFF";
    // The two bytes FE FF mark big-endian UTF-16, in which a plain ASCII letter is a zero byte
    // followed by the letter. The zero is added as a counted string, since a literal "\0" would be
    // taken as empty.
    for (char ch : std::string("Padrel Mural 2"))
        title += std::string(1, '\0') + ch;
    EXPECT_NE(bytes.find(title), std::string::npos);
    // When this variable is set, its value is the path the PDF is copied to, replacing a file
    // already there, so that the result can be looked at after the temporary folder is gone.
    if (const char* keep = std::getenv("PADREL_KEEP_PRINT"))
        std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing);
}
