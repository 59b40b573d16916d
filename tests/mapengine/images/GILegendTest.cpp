/*
 * Drives the legend panel of geo-referenced images with real mouse clicks and checks the item
 * tree, the map view's buffer and the property dialog. The panel builds fold groups and tick
 * buttons from the tree given to SetImageRoot, and a button's UserData links it to its image or
 * folder. A click on a tick changes the item's show flag and redraws into the buffer of the view
 * given to SetMapView, while a click on the name goes to the dialog given to SetPropertyForm. The
 * fixture owns the image tree and finds buttons and bands by searching the panel.
 */
#include "mapengine/images/GILegend.h"

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "tests/mapengine/MapViewFixture.h"
#include "platform/core/QtText.h"
#include "tests/support/writers/CMIWriter.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The view (0, 750)-(1000, 0) at scale 0.8: map (x, y) is pixel (0.8 x, 600 - 0.8 y).
const TKMapRect Whole{0, 750, 1000, 0};
const TKMapRect WestImage{0, 400, 400, 0};   // pixels (0, 280)-(320, 600)
const TKMapRect EastImage{500, 400, 900, 0}; // pixels (400, 280)-(720, 600)
const TKMapRect Land{100, 300, 300, 100};    // pixels (80, 360)-(240, 520), over the west image

// JPEG tiles come back within a few steps of their colour.
bool Near(TColor C, TColor Want)
{
    // The limit of 8 holds for each channel on its own: a red of 247 still passes for 255, and 246
    // does not.
    return std::abs(int(GetRValue(C)) - GetRValue(Want)) <= 8 &&
           std::abs(int(GetGValue(C)) - GetGValue(Want)) <= 8 &&
           std::abs(int(GetBValue(C)) - GetBValue(Want)) <= 8;
}

// A compiled image of one colour over Bounds.
TCMIFixture PlainImage(const TKMapRect& Bounds, uint32_t Rgb)
{
    // Rgb is read as 0xRRGGBB, so 0xFF0000 comes back as RGB(255, 0, 0). The lambda copies it
    // because the fixture outlives this call.
    TCMIFixture F;
    F.Bounds = Bounds;
    F.Colour = [Rgb](double, double) { return Rgb; };
    F.Tiles = {{Bounds, {{400, 2, 2}, {100, 1, 1}}}};
    return F;
}

// Stands in for the property dialog without opening a window. The panel's setters fill the fields,
// exec lets Edit play the user, and the getters return what Edit left behind.
class TTestGIForm : public TGIPropForm {
public:
    bool Show = false, ShowAuto = false, Optimise = false, Grayscale = false;
    std::string Source;
    double ShowScale = 0, EndShowScale = 0;
    int32_t Options = 0;
    TKCItem* Linked = nullptr;
    // 1 makes the panel take over the edits; the last test uses 2 to have them dropped.
    int Result = 1;
    int Shown = 0;
    std::function<void(TTestGIForm&)> Edit;

    int exec() override
    {
        ++Shown;
        if (Edit)
            Edit(*this);
        return Result;
    }
    bool GetShow() override { return Show; }
    void SetShow(bool V) override { Show = V; }
    bool GetShowAuto() override { return ShowAuto; }
    void SetShowAuto(bool V) override { ShowAuto = V; }
    std::string GetSourceFile() override { return Source; }
    void SetSourceFile(const std::string& V) override { Source = V; }
    double GetShowScale() override { return ShowScale; }
    void SetShowScale(double V) override { ShowScale = V; }
    double GetEndShowScale() override { return EndShowScale; }
    void SetEndShowScale(double V) override { EndShowScale = V; }
    bool GetOptimise() override { return Optimise; }
    void SetOptimise(bool V) override { Optimise = V; }
    bool GetGrayscale() override { return Grayscale; }
    void SetGrayscale(bool V) override { Grayscale = V; }
    int32_t GetOptions() override { return Options; }
    void SetOptions(int32_t V) override { Options = V; }
    TKCItem* GetLinkedObject() override { return Linked; }
    void SetLinkedObject(TKCItem* V) override { Linked = V; }
};

class GILegendTest : public MapViewTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the panel is created on its Form.
        MapViewTest::SetUp();
        Panel = new TGILegend(&Form);
        Panel->setGeometry(0, 0, 10, 10); // placed beside the view below
        Images = NewItem<TKGeoImages>(nullptr, -1, "Geo-referenced Images");
    }
    void TearDown() override
    {
        // The panel refers to the image tree and sits on Form, so it has to go before both.
        delete Panel;
        Images.reset();
        MapViewTest::TearDown();
    }
    TKGeoImageFolder* AddFolder(TKC* Parent, const std::string& Name)
    {
        // AddChild creates the object from its class code and returns a base type; the cast is
        // valid because the code is that of the same class.
        auto* f = static_cast<TKGeoImageFolder*>(
            Parent->AddChild(TKGeoImageFolder::ClassInfo.ClassCode()));
        f->SetName(Name);
        return f;
    }
    TKGeoImage* AddImage(TKC* Parent, const std::string& Name, const TCMIFixture& F, bool Show)
    {
        // The file is written before its path is set, so the image never names a file that does
        // not exist yet.
        EXPECT_EQ(WriteCMIFile(Dir.File(Name + ".cmi"), F), "");
        auto* i = static_cast<TKGeoImage*>(Parent->AddChild(TKGeoImage::ClassInfo.ClassCode()));
        i->SetName(Name);
        i->SetSourceFile(Dir.File(Name + ".cmi"));
        i->SetEndShowScale(100);
        i->SetShow(Show);
        return i;
    }
    // The band of Item in the panel, with every fold group opened.
    TRect BandOf(TKCSPDisplayItem* Item)
    {
        // Held in a std::function and captured by reference so that it can call itself for nested
        // groups.
        std::function<void(TKC*)> open = [&open](TKC* C) {
            for (int32_t i = 0; i < C->GetCount(); ++i)
                if (auto* g = dynamic_cast<TKCSPDisplayItemGroup*>(C->GetItem(i))) {
                    g->SetFoldedUp(false);
                    open(g);
                }
        };
        open(&Panel->Items());
        // Tries positions row by row until ItemAtPos reports the item. Steps of 4 across are
        // enough for bands much wider than that, while rows are tried one by one. An item outside
        // the panel's height is not found, so the panel needs a size that fits its content.
        for (int32_t y = 0; y < Panel->height(); ++y)
            for (int32_t x = 0; x < Panel->width(); x += 4) {
                TRect r;
                if (Panel->ItemAtPos(x, y, r) == Item)
                    return r;
            }
        ADD_FAILURE() << "no band";
        return {};
    }
    // Returns null when no button is bound to the object, which the first test uses to show that a
    // folder has no tick of its own.
    TKCSPDICheckedBtn* ButtonOf(TKCItem* Bound)
    {
        TKCItemList all;
        Panel->Items().CollectInto(all);
        for (TKCItem* i : all)
            if (auto* b = dynamic_cast<TKCSPDICheckedBtn*>(i); b && b->UserData == Bound)
                return b;
        return nullptr;
    }
    void ClickTick(TKCSPDICheckedBtn* Button)
    {
        // BandOf opens the fold groups as a side effect, so a tick inside a folded group can be
        // clicked too.
        const TRect band = BandOf(Button);
        TRect tick;
        Button->GetCheckBoxRect(band, tick);
        QTest::mouseClick(Panel, Qt::LeftButton, Qt::NoModifier,
                          QPoint((tick.Left + tick.Right) / 2, (tick.Top + tick.Bottom) / 2));
    }
    // Reads the view's buffer and not the screen, so a redraw is seen before the view paints
    // again.
    TColor Buffered(int X, int Y) { return View->GetBufferCanvas()->Pixels(X, Y); }

    TGILegend* Panel = nullptr;
    std::unique_ptr<TKGeoImages> Images;
};

TEST_F(GILegendTest, FoldersImagesAndIndents)
{
    // "Single" holds one image; "Pair" holds one image and a subfolder with two more, which gives
    // two levels to measure.
    TKGeoImageFolder* single = AddFolder(Images.get(), "Single");
    TKGeoImage* lone = AddImage(single, "Lone", PlainImage(WestImage, 0xFF0000), true);
    TKGeoImageFolder* pair = AddFolder(Images.get(), "Pair");
    TKGeoImage* first = AddImage(pair, "First", PlainImage(WestImage, 0xFF0000), false);
    TKGeoImageFolder* sub = AddFolder(pair, "Sub");
    TKGeoImage* deep = AddImage(sub, "Deep", PlainImage(EastImage, 0x0000FF), true);
    AddImage(sub, "Deeper", PlainImage(EastImage, 0x0000FF), true);
    Panel->setGeometry(0, 0, 240, 400);
    Panel->SetImageRoot(Images.get());

    TKCSPDisplayItems& items = Panel->Items();
    ASSERT_EQ(items.GetCount(), 2);
    auto* singleFold = dynamic_cast<TKCSPDisplayItemGroup*>(items.GetItem(0));
    ASSERT_NE(singleFold, nullptr);
    EXPECT_EQ(singleFold->GetItemText(), "Single");
    EXPECT_EQ(singleFold->GetFoldedUpHeight(), 19);
    EXPECT_EQ(ButtonOf(single), nullptr); // one image: no "Show" of its own
    TKCSPDICheckedBtn* pairShow = ButtonOf(pair);
    ASSERT_NE(pairShow, nullptr);
    EXPECT_EQ(pairShow->GetItemText(), "Show");
    // The folder's tick shows its own flag and stays on although one of its images is hidden.
    EXPECT_TRUE(pairShow->GetChecked());
    EXPECT_FALSE(ButtonOf(first)->GetChecked());
    EXPECT_TRUE(ButtonOf(lone)->GetChecked());
    EXPECT_EQ(ButtonOf(lone)->GetStoredDisplayHeight(), 17);
    EXPECT_EQ(ButtonOf(lone)->GetBoxSize(), 12);

    // Each level of folders moves its images in by the group's left border of 5.
    auto* subFold = dynamic_cast<TKCSPDisplayItemGroup*>(ButtonOf(deep)->GetOwner()->GetOwner());
    ASSERT_NE(subFold, nullptr);
    EXPECT_EQ(subFold->GetItemText(), "Sub");
    auto* pairInner = dynamic_cast<TKCSPDisplayItemGroup*>(ButtonOf(first)->GetOwner());
    EXPECT_EQ(pairInner->GetLeftBorder(), 5);
    EXPECT_EQ(pairInner->GetRightBorder(), 2);
    auto* subInner = dynamic_cast<TKCSPDisplayItemGroup*>(ButtonOf(deep)->GetOwner());
    EXPECT_EQ(subInner->GetLeftBorder(), 5);
    EXPECT_EQ(subInner->GetRightBorder(), 0);
    // Bands are measured on the laid-out panel, so the form has to be on screen first.
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    const int32_t indent = BandOf(ButtonOf(deep)).Left - BandOf(ButtonOf(first)).Left;
    // One level deeper adds the inner group's border of 5 and the subfolder's own left border.
    EXPECT_EQ(indent, 5 + subFold->GetLeftBorder());
    EXPECT_EQ(BandOf(ButtonOf(first)).Left - BandOf(ButtonOf(lone)).Left, 0);
}

TEST_F(GILegendTest, TicksDrawIntoTheViewsBuffer)
{
    TDMDFixture f;
    f.Entries.push_back({"land", BoxObject(Land)});
    TKDMOLayer* land = FilledLayer("land", clGreen);
    // Land lies over the west image, so this layer must be drawn again after the images or they
    // would cover it.
    land->SetShowOnGeoImages(true);
    Register(f);
    View->RegisterLayer(Root.get(), "Map", 0, true, false, nullptr, true, 1);
    View->SetViewRect(Whole, false, true);
    TKGeoImageFolder* folder = AddFolder(Images.get(), "Photos");
    TKGeoImage* west = AddImage(folder, "West", PlainImage(WestImage, 0xFF0000), true);
    TKGeoImage* east = AddImage(folder, "East", PlainImage(EastImage, 0x0000FF), false);
    View->setGeometry(0, 0, 800, 600);
    Panel->setGeometry(800, 0, 200, 600);
    Form.resize(1000, 600);
    Panel->SetMapView(View);
    Panel->SetImageRoot(Images.get());
    Show();
    Paint();
    // Pixel (40, 300) is map (50, 375), inside the west image but clear of Land. It is white
    // because painting the view alone does not draw the panel's images.
    ASSERT_EQ(Buffered(40, 300), clWhite);

    // Showing the east image draws only that image: the west one, shown but not drawn yet,
    // stays out of the buffer.
    ClickTick(ButtonOf(east));
    EXPECT_TRUE(east->GetShow());
    // Pixel (560, 440) is map (700, 200), in the middle of the east image.
    EXPECT_TRUE(Near(Buffered(560, 440), RGB(0, 0, 255)));
    EXPECT_EQ(Buffered(40, 300), clWhite);

    // Hiding it draws every shown image, and the layers meant for the top of images on them;
    // the hidden image leaves the picture.
    ClickTick(ButtonOf(east));
    EXPECT_FALSE(east->GetShow());
    EXPECT_TRUE(Near(Buffered(40, 300), RGB(255, 0, 0)));
    // Pixel (160, 440) is map (200, 200), the centre of Land.
    EXPECT_EQ(Buffered(160, 440), clGreen);
    EXPECT_EQ(Buffered(560, 440), clWhite);
    Paint();
    EXPECT_TRUE(Near(At(40, 300), RGB(255, 0, 0))); // and the view shows its buffer

    // The folder's own tick switches all of it.
    ClickTick(ButtonOf(folder));
    EXPECT_FALSE(folder->GetShow());
    // The west image keeps its own show flag while its folder is off, so it returns when the
    // folder is ticked again.
    EXPECT_EQ(Buffered(40, 300), clWhite);
    ClickTick(ButtonOf(folder));
    EXPECT_TRUE(Near(Buffered(40, 300), RGB(255, 0, 0)));
    (void)west;
}

TEST_F(GILegendTest, WithoutABufferNothingIsDrawn)
{
    TKGeoImage* west = AddImage(Images.get(), "West", PlainImage(WestImage, 0xFF0000), true);
    View->SetBuffered(false);
    Panel->SetMapView(View);
    Panel->SetImageRoot(Images.get());
    // Null asks for a redraw of the whole tree, and an image for that image alone. Neither may
    // need a buffer to exist.
    Panel->RedrawImages(nullptr);
    Panel->RedrawImages(west);
    EXPECT_EQ(View->GetBufferCanvas(), nullptr);
    // The same must hold once the panel has no view at all.
    Panel->SetMapView(nullptr);
    Panel->RedrawImages(nullptr);
}

TEST_F(GILegendTest, ClickingAnImageOpensItsDialog)
{
    TKGeoImage* west = AddImage(Images.get(), "West", PlainImage(WestImage, 0xFF0000), true);
    west->SetShowScale(0.01);
    west->SetImageOptions(7);
    Panel->setGeometry(0, 0, 240, 300);
    Panel->SetImageRoot(Images.get());
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    const TRect band = BandOf(ButtonOf(west));
    // Near the right end of the band the click lands on the name and misses the tick, so the
    // image's show flag does not change.
    const QPoint onName(band.Right - 20, (band.Top + band.Bottom) / 2);

    QTest::mouseClick(Panel, Qt::LeftButton, Qt::NoModifier, onName); // no dialog: nothing
    TTestGIForm dialog;
    Panel->SetPropertyForm(&dialog);
    // These edits differ from the image's values, which shows which fields come back after the
    // dialog is accepted.
    dialog.Edit = [](TTestGIForm& D) {
        D.EndShowScale = 2.5;
        D.Grayscale = true;
        D.Options = 99;
    };
    QTest::mouseClick(Panel, Qt::LeftButton, Qt::NoModifier, onName);
    ASSERT_EQ(dialog.Shown, 1);
    EXPECT_EQ(FromQString(dialog.windowTitle()), "West");
    EXPECT_EQ(dialog.Source, west->GetSourceFile());
    EXPECT_DOUBLE_EQ(dialog.ShowScale, 0.01);
    EXPECT_TRUE(dialog.Show);
    EXPECT_DOUBLE_EQ(west->GetEndShowScale(), 2.5);
    EXPECT_TRUE(west->GetGrayScale());
    EXPECT_EQ(west->GetImageOptions(), 7); // options are not written back

    dialog.Result = 2;
    // Greyscale was switched on by the accepted run, so finding it still on proves that this edit
    // was dropped.
    dialog.Edit = [](TTestGIForm& D) { D.Grayscale = false; };
    QTest::mouseClick(Panel, Qt::LeftButton, Qt::NoModifier, onName);
    EXPECT_EQ(dialog.Shown, 2);
    EXPECT_TRUE(west->GetGrayScale());
}

} // namespace
