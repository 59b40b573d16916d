// Mural pages put side by side read as one map: a label that crosses the edge between two pages
// is printed whole across them, as one drawing of the whole view shows it.

#include "mapengine/print/KMapPrintPrevManager.h"

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/paint/PaintPanel.h"
#include "mapengine/objects/KMO.h"
#include "mapengine/view/RenderMap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Printer.h"
#include "tests/mapengine/MapViewFixture.h"
#include "tests/mapengine/PrintFixture.h"
#include "tests/support/ImagePrinter.h"
#include "tests/support/WindowShots.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A sheet of 10 x 10 inches at 100 pixels per inch, printable half an inch in.
const TPrinterGeometry SquareSheet{1000, 1000, 50, 50, 900, 900, 100, 100};

// A compiled layer of 2 x 2 cells over 6 km x 4.5 km, in the top row a place name on each side
// of the middle that runs across it, a walk whose name sits on the middle and a place name that
// hangs over the middle row; beside them a user's text that starts left of the middle. Printed
// as a 2 x 2 mural the middles are the edges between the pages.
class PrintMuralTest : public MapViewTest {
protected:
    static constexpr TKMapRect Area{0, 45000, 60000, 0};
    static constexpr MapUnit Seam = 30000;

    void SetUp() override
    {
        MapViewTest::SetUp();
        TDMDObject top;
        top.DrawBounds = Area;
        top.Columns = top.Rows = 2;
        // The cells open in every view of the test.
        top.NLAW = top.NLAH = 20000000;
        const MapUnit half = Area.Top / 2;
        // Cells number from the bottom row; the top row's are 3 (west) and 4 (east).
        TDMDObject west;
        west.DrawBounds = {0, Area.Top, Seam, half};
        west.MapData = TShapeRecordWriter(0)
                           .Text({Seam - 700, 36000}, "Wadestown", 0)
                           .NamedLine(0, "Town Belt walk", {{20000, 28000}, {40000, 28000}})
                           // Just above the seam to the south pages, centred on its anchor.
                           .Text({15000, half + 20}, "Brooklyn", 3)
                           .Bytes();
        TDMDObject east;
        east.DrawBounds = {Seam, Area.Top, Area.Right, half};
        // Position 2: the text ends at its anchor, so it runs back over the middle.
        east.MapData = TShapeRecordWriter(0).Text({Seam + 700, 40000}, "Kelburn", 2).Bytes();
        TDMDObject southWest, southEast;
        southWest.DrawBounds = {0, half, Seam, 0};
        southEast.DrawBounds = {Seam, half, Area.Right, 0};
        top.Cells = {{1, {southWest}}, {2, {southEast}}, {3, {west}}, {4, {east}}};
        TDMDFixture f;
        f.Entries.push_back({"places", top});
        AddLayer(Root.get(), "places");
        Register(f);
        View->RegisterLayer(Root.get(), "Map", 0, true, false, nullptr, true, 1);

        Users = NewItem<TKMO>(nullptr, -1, "User");
        auto* note = static_cast<TKMO*>(Users->AddChild(TKMO::ClassInfo.ClassCode()));
        const auto text = TShapeRecordWriter(0).Text({Seam - 500, 32000}, "Aro Valley", 0).Bytes();
        note->SetMapData(text.size(), text.data());
        View->RegisterLayer(Users.get(), "User", 1, false, false, nullptr, true, 2);
        View->SetViewRect(Area, false, true);

        Sheet = std::make_unique<TImagePrinter>(SquareSheet);
        Items = std::make_unique<TKCSPDisplayItems>(nullptr, 0, "Settings");
        Preview = std::make_unique<TPaintPanel>();
        Preview->SetBounds(0, 0, 300, 300);
        Manager = std::make_unique<TKMapPrintPrevManager>();
        Manager->Initialize(View, Items.get(), Preview.get());
        Slide(Manager->Items.ScaleSlider, 100);
        // The scale bar would sit in the seam's corner of the east page.
        Click(Manager->Items.MapScale);
        Click(Manager->Items.Mural);
    }
    void TearDown() override
    {
        Manager.reset();
        Preview.reset();
        Items.reset();
        Sheet.reset();
        View->UnregisterAll();
        Users.reset();
        MapViewTest::TearDown();
    }

    QImage PrintPage(int32_t Column, int32_t Row)
    {
        Manager->SelectedMuralColumn = Column;
        Manager->SelectedMuralRow = Row;
        const size_t before = Sheet->Pages.size();
        Manager->Print(nullptr, "Padrel Mural " + std::to_string(Manager->GetSelectedMuralPage()));
        EXPECT_EQ(Sheet->Pages.size(), before + 1);
        return Sheet->Pages.empty() ? QImage() : Sheet->Pages.back();
    }

    std::unique_ptr<TKMO> Users;
    std::unique_ptr<TImagePrinter> Sheet;
    std::unique_ptr<TKCSPDisplayItems> Items;
    std::unique_ptr<TPaintPanel> Preview;
    std::unique_ptr<TKMapPrintPrevManager> Manager;
};

int DarkIn(const QImage& Image, const QRect& R)
{
    int n = 0;
    for (int y = R.top(); y <= R.bottom(); ++y)
        for (int x = R.left(); x <= R.right(); ++x)
            n += qGray(Image.pixel(x, y)) < 100;
    return n;
}

} // namespace

TEST_F(PrintMuralTest, ALabelAcrossTheSeamIsWholeOnTheTwoPages)
{
    const TRect area = Manager->MapAreaInPage(Manager->PrintArea());
    const int w = area.Width(), h = area.Height();
    ASSERT_GT(w, 400);
    ASSERT_GT(h, 300);
    // The four map areas as the pages are laid out.
    QImage joined(2 * w, 2 * h, QImage::Format_RGB32);
    {
        QPainter p(&joined);
        for (int32_t row = 1; row <= 2; ++row)
            for (int32_t column = 1; column <= 2; ++column) {
                const QImage page = PrintPage(column, row);
                ASSERT_FALSE(page.isNull());
                p.drawImage((column - 1) * w, (row - 1) * h, page, area.Left, area.Top, w, h);
            }
    }
    // One drawing of the whole view at the pages' scale.
    QImage whole(2 * w, 2 * h, QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        TCanvas canvas(&whole);
        canvas.Font.PixelsPerInch = SquareSheet.LogPixelsY;
        TKMORegisteredItems registered;
        View->GetRegisteredItems(registered);
        std::vector<TPoint> points(32767);
        const TRect all(0, 0, 2 * w, 2 * h);
        RenderMapToCanvas(canvas, all, all, View->GetViewRect(), &registered, points.data(),
                          uint16_t(points.size()), clWhite, clWhite, View->RenderFactor, nullptr,
                          false, true, false, false, false, mptNE, clGray, true, nullptr, true);
        canvas.Release();
    }
    SaveShot(joined, "mural-joined");
    SaveShot(whole, "mural-whole");

    // 120 pixels on each side of the seam between the top pages, and 40 on each side of the
    // seam between the west pages, without the pages' frames (each map area's outermost pixel).
    struct TBand {
        const char* Name;
        QRect Before, After;
    };
    const TBand bands[] = {
        {"east-west", QRect(w - 121, 1, 120, h - 2), QRect(w + 1, 1, 120, h - 2)},
        {"north-south", QRect(1, h - 41, w - 2, 40), QRect(1, h + 1, w - 2, 40)},
    };
    for (const TBand& band : bands) {
        SCOPED_TRACE(band.Name);
        for (const QRect& side : {band.Before, band.After})
            ASSERT_GT(DarkIn(whole, side), 20) << "no label crosses the seam";
        int differ = 0;
        for (const QRect& side : {band.Before, band.After})
            for (int y = side.top(); y <= side.bottom(); ++y)
                for (int x = side.left(); x <= side.right(); ++x)
                    differ += joined.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differ, 0) << "dark pixels by the seam: " << DarkIn(joined, band.Before)
                             << " of " << DarkIn(whole, band.Before) << " before it, "
                             << DarkIn(joined, band.After) << " of " << DarkIn(whole, band.After)
                             << " after it";
    }
}
