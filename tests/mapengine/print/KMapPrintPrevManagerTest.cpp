#include "mapengine/print/KMapPrintPrevManager.h"

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/paint/PaintPanel.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/print/KMapPrintPrevManagerScaleForm.h"
#include "platform/graphics/Bitmap.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/mapengine/MapViewFixture.h"
#include "tests/mapengine/PrintFixture.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/ImagePrinter.h"
#include "tests/support/MessageCatcher.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// 8 x 10 inches at 100 pixels per inch, printable 0.2 inch in from each edge.
const TPrinterGeometry LetterLike{800, 1000, 20, 20, 760, 960, 100, 100};

class PrintManagerTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        Printer = std::make_unique<TImagePrinter>(LetterLike);
        Items = std::make_unique<TKCSPDisplayItems>(nullptr, 0, "Settings");
        Preview = std::make_unique<TPaintPanel>();
        Preview->SetBounds(0, 0, 300, 300);
        // The manager takes the map's picture only for a preview in sight.
        Preview->show();
        Manager = std::make_unique<TKMapPrintPrevManager>();
    }
    void TearDown() override
    {
        Manager.reset();
        Preview.reset();
        Items.reset();
        Printer.reset();
        MapObjectTest::TearDown();
    }
    void Start() { Manager->Initialize(nullptr, Items.get(), Preview.get()); }

    std::unique_ptr<TImagePrinter> Printer;
    std::unique_ptr<TKCSPDisplayItems> Items;
    std::unique_ptr<TPaintPanel> Preview;
    std::unique_ptr<TKMapPrintPrevManager> Manager;
};

// A red box over (0, 1000)-(1000, 0), in the user's layer User.
void AddRedBox(TKMO& User)
{
    auto* box = static_cast<TKMO*>(User.AddChild(TKMO::ClassInfo.ClassCode()));
    const auto shape = BoxShape({0, 1000, 1000, 0});
    box->SetMapData(shape.size(), shape.data());
    box->SetFill(true);
    box->SetFillColor(clRed);
    box->SetLineColor(clRed);
}

} // namespace

TEST(PrintGeometry, MapAreaInPage)
{
    // The page area is 400 x 300 about (300, 250); fitting leaves a margin of 1 pixel.
    const TRect page{100, 100, 500, 400};
    const TKMapRect wide{0, 1000, 2000, 0}, tall{0, 2000, 1000, 0};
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
        {"fit height, wide view overflows",
         wide,
         psmFitHeight,
         100,
         paCentre,
         paCentre,
         {2, 101, 598, 399}},
        {"fit width, tall view overflows",
         tall,
         psmFitWidth,
         100,
         paCentre,
         paCentre,
         {101, -148, 499, 648}},
        // 398 x 199 at 50 %: 199 x 100 (99.5 rounds to even).
        {"50 %, centred", wide, psmFit, 50, paCentre, paCentre, {201, 200, 400, 300}},
        {"50 %, left and top",
         wide,
         psmFit,
         50,
         paLeadingEdge,
         paLeadingEdge,
         {100, 100, 299, 200}},
        {"50 %, right and bottom",
         wide,
         psmFit,
         50,
         paTrailingEdge,
         paTrailingEdge,
         {301, 300, 500, 400}},
        {"100 %, right and top",
         wide,
         psmFit,
         100,
         paTrailingEdge,
         paLeadingEdge,
         {102, 100, 500, 299}},
        {"no view", EmptyMapRect, psmFit, 100, paCentre, paCentre, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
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
    EXPECT_EQ(Str(m.PrintArea()), Str(TRect{0, 0, 2280, 3120}));

    // Without a page the offsets are 0 and there is nothing to scale them by.
    TKMapPrintPrevManager none;
    EXPECT_EQ(Str(none.PrintableRect({5, 5, 50, 50}, false)), Str(TRect{5, 5, 50, 50}));
}

TEST(PrintGeometry, PageDimensionText)
{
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
    struct Case {
        int32_t Row, Column, Page;
    } cases[] = {{1, 1, 1},  {1, 3, 3},  {2, 1, 4},  {3, 3, 9},   {0, 1, -1},
                 {1, 0, -1}, {4, 1, -1}, {1, 4, -1}, {-2, -2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + "," + std::to_string(c.Column));
        EXPECT_EQ(m.GetMuralPage(c.Row, c.Column), c.Page);
    }
    m.SelectedMuralRow = 2;
    m.SelectedMuralColumn = 3;
    EXPECT_EQ(m.GetSelectedMuralPage(), 6);
}

TEST_F(PrintManagerTest, PanelStartsFromThePrinter)
{
    Start();
    const auto& I = Manager->Items;
    EXPECT_EQ(I.PrinterTitle->GetItemText(), "Current Printer: Test Printer");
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
    EXPECT_FALSE(Manager->PrintGrid || Manager->PrintMural || Manager->PrintConnectors);
    EXPECT_FALSE(Manager->PrintImages || Manager->PrintIconInfo || Manager->PrintUserObjectInfo);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 1);

    // Built again from scratch, with one notification of the whole.
    Manager->BuildSettings();
    EXPECT_EQ(Items->GetCount(), 4);
}

TEST_F(PrintManagerTest, NoPrinter)
{
    Printer->SetInstalled(false);
    Start();
    EXPECT_EQ(Manager->PrinterName, "No printer selected.");
    EXPECT_EQ(Manager->Items.PrinterTitle->GetItemText(), "Current Printer: No printer selected.");
    EXPECT_EQ(Manager->Items.PageDimensions->GetItemText(), "Page Dimensions: 0 x 0 mm");
    EXPECT_EQ(Manager->PageRect, (TRect{-1, -1, -1, -1}));
    EXPECT_EQ(Manager->LogPixelsX, 0);
    EXPECT_EQ(Manager->PhysicalOffsetY, 0);

    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    TCanvas canvas(&image);
    Manager->DrawPreview(canvas, TRect{0, 0, 200, 200});
    canvas.Release();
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
    EXPECT_EQ(Printer->GetOrientation(), poLandscape);
    EXPECT_TRUE(I.Landscape->GetChecked());
    EXPECT_FALSE(I.Portrait->GetChecked());
    EXPECT_TRUE(I.Inches->GetChecked());
    EXPECT_EQ(I.PageDimensions->GetItemText(), "Page Dimensions: 10.00 x 8.00 in");
    EXPECT_EQ(Manager->PageRect, (TRect{0, 0, 1000, 800}));
    Click(I.Millimetres);
    EXPECT_TRUE(I.Landscape->GetChecked());
    EXPECT_TRUE(Manager->Metric);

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

    Click(I.Border);
    Click(I.Grid);
    EXPECT_FALSE(Manager->PrintBorder);
    EXPECT_TRUE(Manager->PrintGrid);
}

TEST_F(PrintManagerTest, PrinterSettingsRereadThePrinter)
{
    Start();
    Printer->SetupOrientation = poLandscape;
    Printer->SetupConfirms = true;
    // "Printer Settings..." is the second item of the first group.
    auto* fold = Items->GetItem(0)->AsContainer();
    auto* button = static_cast<TKCSPDisplayItem*>(fold->GetItem(1));
    ASSERT_EQ(button->GetItemText(), "Printer Settings...");
    button->OnClick(button);
    EXPECT_EQ(Printer->SetupRuns, 1);
    EXPECT_TRUE(Manager->Items.Landscape->GetChecked());
    EXPECT_EQ(Manager->Items.PageDimensions->GetItemText(), "Page Dimensions: 254 x 203 mm");
}

TEST_F(PrintManagerTest, MuralSelection)
{
    Start();
    const auto& I = Manager->Items;
    Click(I.Mural);
    Slide(I.MuralSlider, 3);
    EXPECT_EQ(Manager->MuralSize, 3);
    EXPECT_EQ(I.MuralTitle->GetItemText(), "3x3");

    // The preview page is 800 x 1000 fitted into 300 x 300 less 10: (38, 10)-(262, 290).
    Manager->PreviewMouseDown(250, 280);
    EXPECT_EQ(Manager->SelectedMuralColumn, 3);
    EXPECT_EQ(Manager->SelectedMuralRow, 3);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 9);
    Manager->PreviewMouseDown(0, 0);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 1);
    Manager->PreviewMouseDown(120, 120);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 5);

    // Changing the size while mural printing is on starts again at the first page.
    Slide(I.MuralSlider, 4);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 1);
    Manager->PreviewMouseDown(250, 280);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 16);

    // Made smaller while it is off, the mural keeps its page until the next update, which
    // brings a page that no longer exists back to the first.
    Click(I.Mural);
    Slide(I.MuralSlider, 2);
    EXPECT_EQ(Manager->MuralSize, 4);
    Click(I.Text);
    EXPECT_EQ(Manager->MuralSize, 2);
    EXPECT_EQ(Manager->SelectedMuralColumn, 1);
    EXPECT_EQ(Manager->SelectedMuralRow, 1);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 1);

    // Outside mural mode a press picks nothing.
    Manager->PreviewMouseDown(250, 280);
    EXPECT_EQ(Manager->GetSelectedMuralPage(), 1);
}

TEST_F(PrintManagerTest, InfoButtonsFollowWhatIsAvailable)
{
    Start();
    const auto& I = Manager->Items;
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
    Manager->SetIconRoot(&icons);
    Manager->SetObjectInfoAvailable(true);
    EXPECT_EQ(I.IconInfo->GetTextColor(), clBtnText);
    // Ticked, and printed so at once.
    EXPECT_TRUE(I.UserObjectInfo->GetChecked());
    EXPECT_TRUE(Manager->PrintUserObjectInfo);
    Manager->UpdateSettings();
    EXPECT_TRUE(Manager->PrintIconInfo);
    EXPECT_TRUE(Manager->PrintUserObjectInfo);

    Manager->SetObjectInfoAvailable(false);
    EXPECT_FALSE(I.UserObjectInfo->GetChecked());
    EXPECT_FALSE(Manager->PrintIconInfo);
    EXPECT_FALSE(Manager->PrintUserObjectInfo);
}

TEST_F(PrintManagerTest, PreviewPixels)
{
    Start();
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
    while (left > 0 && image.pixel(left - 1, 150) == cyan)
        --left;
    EXPECT_EQ(image.pixel(left - 1, 150), black);
    // No text of the printed size above a map area it would not fit into: here it fits.
    bool text = false;
    for (int x = 60; x < 240; ++x)
        for (int y = 80; y < 100; ++y)
            text = text || qGray(image.pixel(x, y)) < 100;
    EXPECT_TRUE(text);

    // A mural: the selected page framed in red.
    Manager->PrintMural = true;
    Manager->MuralSize = 2;
    Manager->SelectedMuralColumn = 2;
    Manager->SelectedMuralRow = 1;
    image.fill(Qt::black);
    Manager->DrawPreview(canvas, TRect{0, 0, 300, 300});
    canvas.Release();
    // Cells of (38, 10)-(262, 290): columns split at 150, rows at 150.
    EXPECT_EQ(image.pixel(150, 80), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(261, 80), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(149, 80), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(150, 200), qRgb(255, 0, 0));
}

namespace {

// Answers the scale dialog once it shows: Text entered (none keeps the scale offered), by print
// or map dimensions, OK. Shown receives the scale the dialog offered.
void AnswerScaleDialog(const QString& Text, bool ByPrint, QString* Shown)
{
    WhenShown<QDialog>([=](QDialog* Dialog) {
        auto* form = dynamic_cast<TKMapPrintPrevManagerScaleForm*>(Dialog);
        ASSERT_NE(form, nullptr);
        if (Shown)
            *Shown = form->NewScaleEdit->text();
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
    EXPECT_EQ(shown, "43690");
    EXPECT_DOUBLE_EQ(Manager->ScalePercent, 47.5);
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
    view.SetBounds(0, 0, 400, 500);
    view.SetViewRect(TKMapRect{0, 100000, 80000, 0}, false, true);
    Manager->Initialize(&view, Items.get(), Preview.get());
    AnswerScaleDialog("87392", false, nullptr);
    Manager->SelectScale();
    // Twice the scale: twice the width and height about the centre (40000, 50000).
    EXPECT_EQ(view.GetViewRect(), (TKMapRect{-40000, 150000, 120000, -50000}));
    EXPECT_EQ(Manager->ViewRect, view.GetViewRect());
    EXPECT_DOUBLE_EQ(Manager->ScalePercent, 95);

    // A mural page shows 1/n of the view: its scale is n times larger.
    Click(Manager->Items.Mural);
    QString shown;
    AnswerScaleDialog("10000", false, &shown);
    Manager->SelectScale();
    EXPECT_EQ(shown, "43690");
}

TEST_F(PrintManagerTest, SelectScaleNeedsAPrintedMap)
{
    MessageCatcher catcher;
    Printer->SetInstalled(false);
    Start();
    Manager->ViewRect = TKMapRect{0, 100000, 80000, 0};
    Manager->SelectScale();
    ASSERT_EQ(catcher.Texts().size(), 1u);
    EXPECT_EQ(catcher.Texts()[0], "Unable to extract printer dpi information.");

    // Nothing to divide by: no view, or one without height, has no map area on the page.
    Printer->SetInstalled(true);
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

TEST_F(PrintManagerTest, PrinterEnumSizeTellsWhetherOneIsInstalled)
{
    // A record and the name with its terminating zero for "Test Printer".
    EXPECT_EQ(GetPrinterEnumSize(), 12 + 13);
    Printer->SetInstalled(false);
    EXPECT_EQ(GetPrinterEnumSize(), 0);
}

TEST_F(PrintManagerTest, PreviewPanelShowsThePage)
{
    Start();
    Manager->ViewRect = TKMapRect{0, 1000, 2000, 0};
    const QImage shown = Preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(150, 150), qRgb(0, 255, 255));
    EXPECT_EQ(shown.pixel(46, 12), qRgb(255, 255, 255));
}

TEST_F(PrintManagerTest, PreviewShowsTheMapsPicture)
{
    TTestHost host;
    TKMOMapper view;
    view.SetBounds(0, 0, 400, 200);
    view.ConnectAppControl(host);
    view.SetColorMapBckGnd(clWhite);
    auto user = NewItem<TKMO>(nullptr, -1, "User");
    AddRedBox(*user);
    view.RegisterLayer(user.get(), "User", 1, false, false, nullptr, true, 1);
    view.SetViewRect(TKMapRect{0, 1000, 2000, 0}, false, true);
    Manager->Initialize(&view, Items.get(), Preview.get());

    Manager->UpdateMapPicture();
    ASSERT_TRUE(Manager->PictureValid);
    // Half the preview's width, the view's aspect: the red box fills its left half.
    EXPECT_EQ(Manager->Picture->Width(), 150);
    EXPECT_EQ(Manager->Picture->Height(), 75);
    EXPECT_EQ(Manager->Picture->Image().pixel(30, 37), qRgb(255, 0, 0));
    EXPECT_EQ(Manager->Picture->Image().pixel(120, 37), qRgb(255, 255, 255));

    QImage image(300, 300, QImage::Format_RGB32);
    TCanvas canvas(&image);
    Manager->DrawPreview(canvas, TRect{0, 0, 300, 300});
    canvas.Release();
    // The map area (45, 95)-(255, 200) of the preview holds the picture, not the cyan stand-in.
    EXPECT_EQ(image.pixel(90, 150), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(210, 150), qRgb(255, 255, 255));
    view.UnregisterAll();
}

TEST_F(PrintManagerTest, ThePictureIsOfTheMapAsItIsNow)
{
    // A red box over the left half of the first view and the right half of the second.
    const TKMapRect first{0, 1000, 2000, 0}, second{-1000, 1000, 1000, 0};
    auto user = NewItem<TKMO>(nullptr, -1, "User");
    TTestHost host;
    QWidget form;
    form.resize(400, 200);
    auto* view = new TKMOMapper(&form);
    view->SetBounds(0, 0, 400, 200);
    view->ConnectAppControl(host);
    view->SetColorMapBckGnd(clWhite);
    view->SetBuffered(true);
    AddRedBox(*user);
    view->RegisterLayer(user.get(), "User", 1, false, false, nullptr, true, 1);
    view->SetViewRect(first, false, true);
    int viewsDrawn = 0;
    view->OnViewDrawn = [&](TKMOMapper*) { ++viewsDrawn; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    view->repaint();
    ASSERT_EQ(viewsDrawn, 1);
    Preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Preview.get()));
    Manager->Initialize(view, Items.get(), Preview.get());

    // Where the red box lies in the picture (150 x 75 pixels): 'L'eft, 'R'ight, '?' none.
    const auto redSide = [&] {
        if (!Manager->PictureValid)
            return '?';
        const QImage& p = Manager->Picture->Image();
        const bool left = p.pixel(30, 37) == qRgb(255, 0, 0);
        const bool right = p.pixel(120, 37) == qRgb(255, 0, 0);
        return left == right ? '?' : left ? 'L' : 'R';
    };
    Manager->UpdateMapPicture();
    EXPECT_EQ(redSide(), 'L');

    {
        SCOPED_TRACE("a view not painted yet");
        view->SetViewRect(second, false, true);
        Manager->UpdateMapPicture();
        EXPECT_EQ(redSide(), 'R');
        // The map's own paint still reports the new view as drawn.
        view->repaint();
        EXPECT_EQ(viewsDrawn, 2);
    }
    {
        SCOPED_TRACE("taken while the map paints the new view");
        view->OnViewDrawn = [&](TKMOMapper*) {
            ++viewsDrawn;
            Manager->UpdateMapPicture();
        };
        view->SetViewRect(first, false, true);
        view->repaint();
        EXPECT_EQ(viewsDrawn, 3);
        EXPECT_EQ(redSide(), 'L');
    }
    {
        SCOPED_TRACE("the preview shown again after the map moved");
        view->OnViewDrawn = nullptr;
        Preview->hide();
        view->SetViewRect(second, true, true);
        view->repaint();
        // Out of sight, the map is not drawn a second time for the preview.
        Manager->UpdateMapPicture();
        EXPECT_FALSE(Manager->PictureValid);
        Preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Preview.get()));
        EXPECT_EQ(redSide(), 'R');
    }
    view->UnregisterAll();
}
