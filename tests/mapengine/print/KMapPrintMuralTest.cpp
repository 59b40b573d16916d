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
// of the middle that runs across it, and a walk whose name sits on the middle; beside them a
// user's text that starts left of the middle. Printed as a 2 x 2 mural the middle is the edge
// between the two top pages.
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
    const QImage west = PrintPage(1, 1);
    const QImage east = PrintPage(2, 1);
    ASSERT_FALSE(west.isNull());
    ASSERT_FALSE(east.isNull());
    const TRect area = Manager->MapAreaInPage(Manager->PrintArea());
    const int w = area.Width(), h = area.Height();
    ASSERT_GT(w, 400);

    // The two map areas side by side.
    QImage joined(2 * w, h, QImage::Format_RGB32);
    {
        QPainter p(&joined);
        p.drawImage(0, 0, west, area.Left, area.Top, w, h);
        p.drawImage(w, 0, east, area.Left, area.Top, w, h);
    }
    // One drawing of the whole view, the top half of it at the pages' scale.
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
    SaveShot(whole.copy(0, 0, 2 * w, h), "mural-whole");

    // 120 pixels on each side of the seam, without the pages' frames (the outermost pixel of
    // each map area).
    const QRect westSide(w - 121, 1, 120, h - 2), eastSide(w + 1, 1, 120, h - 2);
    for (const QRect& side : {westSide, eastSide})
        ASSERT_GT(DarkIn(whole, side), 150) << "the labels do not cross the seam";
    int differ = 0;
    for (const QRect& side : {westSide, eastSide})
        for (int y = side.top(); y <= side.bottom(); ++y)
            for (int x = side.left(); x <= side.right(); ++x)
                differ += joined.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differ, 0) << "dark pixels by the seam: west " << DarkIn(joined, westSide) << " of "
                         << DarkIn(whole, westSide) << ", east " << DarkIn(joined, eastSide)
                         << " of " << DarkIn(whole, eastSide);
}
