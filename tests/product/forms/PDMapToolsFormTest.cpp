/*
 * Runs the map tools window over a small sample map and checks what its pages pass on to the
 * legend, the map view and the property forms. The fixture fills a set of links, and a test may
 * change them before Make() builds the window from them. Pages come to life through InitPage,
 * which reports progress through the process gate, whose messages the fixture records. Tests that
 * need real pointer input or visibility show the window and then wait for events, since popups and
 * window frames settle later. The window borrows the legend and points into the sample map, so it
 * has to go before both.
 */
#include "product/forms/PDMapToolsForm.h"

#include "appframework/control/KProcessGate.h"
#include "appframework/paint/PaintPanel.h"
#include "appframework/settingspanel/KCSPDisplayItem.h"
#include "mapengine/images/GILegend.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/legend/KDMOLegendCategory.h"
#include "mapengine/view/MOMapControler.h"
#include "platform/graphics/Bitmap.h"
#include "product/forms/PDDMOPropForm.h"
#include "product/forms/PDGIPropForm.h"
#include "product/forms/PDMapCtrlButtonsDataModule.h"
#include "product/maps/PDMapOverviewControler.h"
#include "tests/product/SampleMapFixture.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/SettledFrame.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include <QLayout>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The window with every link an application would give it, over the sample map.
class PDMapToolsFormTest : public ::testing::Test {
protected:
    // Returns early when the sample map could not be made, which leaves the links unset. A
    // constructor cannot use the ASSERT macros, so each test checks Sample.Ok() itself before it
    // calls Make().
    PDMapToolsFormTest() : Sample(400, 300)
    {
        if (!Sample.Ok())
            return;
        Legend = std::make_unique<TDMOLegend>();
        Legend->SetLayerRoot(Sample.Root());
        Links.MainMap = Sample.View;
        Links.MapDataRoot = Sample.Root();
        Links.Host = Sample.Host();
        Links.Legend = Legend.get();
        Links.GeoImages = Sample.Map->Images();
        // Counts a request before it may throw, so a failed try counts too. The flag is read at
        // each call through the captured fixture, which lets a test switch the failure on or off
        // after the window is made.
        Links.GetDMOPropForm = [this] {
            ++DMOFormRequests;
            if (FailDMOForm)
                throw std::runtime_error("no form today");
            return &DMOForm;
        };
        Links.GetGIPropForm = [this] { return &GIForm; };
        DMOForm.SetMapView(Sample.View);
        DMOForm.Setup();
        GIForm.Initialize(&Sample.Map->Host().Canvas, Sample.View, false);
        // Keeps the message ids in the order they arrive and drops the other arguments; tests
        // compare the whole list.
        TKProcessGate::Instance()->SetOnMessage(
            [this](void*, int32_t Id, int32_t, int32_t) { Messages.push_back(Id); });
    }
    ~PDMapToolsFormTest() override
    {
        // The gate is a shared instance that outlives this fixture, while the handler holds a
        // pointer to it. Left in place, the handler would write into a destroyed Messages list at
        // the next message.
        TKProcessGate::Instance()->SetOnMessage(nullptr);
        // The window hands the legend back before the legend goes.
        Form.reset();
    }
    // Builds the window from Links as they stand at this moment, so changes to the links
    // themselves belong before the call.
    TPDMapToolsForm& Make()
    {
        Form = std::make_unique<TPDMapToolsForm>(Links);
        return *Form;
    }
    // Needs Make() first, because Form is used here unchecked. The ASSERT ends just this helper:
    // the test that called it goes on after a failure.
    void Show()
    {
        Sample.MainWindow.show();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    // Members go in reverse order of declaration. The sample map comes first so that it outlives
    // the legend, the forms and the window, which hold pointers into it.
    SampleMap Sample;
    std::unique_ptr<TDMOLegend> Legend;
    TPDDMOPropForm DMOForm;
    TPDGIPropForm GIForm;
    TPDMapToolsLinks Links;
    bool FailDMOForm = false;
    int32_t DMOFormRequests = 0;
    std::vector<int32_t> Messages;
    std::unique_ptr<TPDMapToolsForm> Form;
};

TEST_F(PDMapToolsFormTest, StartsAsASmallToolWindowOfFourPagesWithNoneBuilt)
{
    ASSERT_TRUE(Sample.Ok());
    TPDMapToolsForm& f = Make();
    EXPECT_EQ(f.windowTitle().toStdString(), "Map Tools");
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt::Tool is made of several bits that it shares with other window types, so the masked value
    // is compared with the whole flag; a plain test for non-zero would also accept an ordinary
    // window.
    EXPECT_EQ((f.windowFlags() & Qt::Tool), Qt::Tool);
    // At least its design size, and wide enough that the longest position readout shows whole.
    EXPECT_EQ(f.height(), 230);
    EXPECT_GE(f.width(), 160);
    // The window has not been shown, so the layout is made to place its children now; otherwise
    // the panel's width would not be settled yet.
    f.layout()->activate();
    EXPECT_GE(f.MapMousePosPanel->contentsRect().width(),
              f.MapMousePosPanel->fontMetrics().horizontalAdvance(
                  "NZGD2000 -40.99827479,173.00015832"));
    EXPECT_EQ(f.minimumSize(), QSize(140, 200));
    EXPECT_TRUE(f.IsSizeable());
    ASSERT_EQ(f.Notebook->count(), 4);
    const char* names[] = {"Overview", "Legend", "Controls", "GILegend"};
    // The index is how the other tests name a page: 0 overview, 1 legend, 2 controls, 3 image
    // legend. Making the window builds none of them.
    for (int32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(f.Notebook->widget(p)->objectName().toStdString(), names[p]);
        EXPECT_FALSE(f.IsPageReady(p));
    }
    EXPECT_EQ(f.MapMousePosPanel->height(), 18);
    EXPECT_EQ(f.MapMousePosPanel->text().toStdString(), "Map Mouse Position");
    EXPECT_EQ(f.GetOverview(), nullptr);
    EXPECT_EQ(f.GetMapControler(), nullptr);
    EXPECT_EQ(f.GetGILegend(), nullptr);
}

TEST_F(PDMapToolsFormTest, EachPageIsBuiltOnceUnderItsProgressMessage)
{
    ASSERT_TRUE(Sample.Ok());
    TPDMapToolsForm& f = Make();
    for (int32_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        // Cleared before each call, so that the list holds that call's messages alone: 1008 and
        // then -1 for the build, and nothing for the second call, which finds the page ready.
        Messages.clear();
        EXPECT_TRUE(f.InitPage(p)) << f.GetPageError();
        EXPECT_TRUE(f.IsPageReady(p));
        EXPECT_EQ(Messages, (std::vector<int32_t>{1008, -1}));
        Messages.clear();
        EXPECT_TRUE(f.InitPage(p));
        EXPECT_TRUE(Messages.empty());
    }
    // Eight calls of InitPage were made, two for each page, yet the layer form was asked for once:
    // by the first build of page 1.
    EXPECT_EQ(DMOFormRequests, 1);

    // Page 0: the overview of the country on the overview panel.
    ASSERT_NE(f.GetOverview(), nullptr);
    EXPECT_EQ(f.GetOverview()->GetBitmap().Width(), f.MapOverviewPanel->Width());
    EXPECT_GT(f.GetOverview()->GetDrawnCount(), 0);
    // Page 1: the application's legend, with the layer form through the links.
    EXPECT_EQ(Legend->parentWidget(), f.Notebook->widget(1));
    EXPECT_EQ(Legend->GetPropertyForm(), &DMOForm);
    EXPECT_EQ(Legend->GetIndentBorderStyle(), ibsNone);
    // Page 2: the pad on the main map with our pictures and the whole country.
    TMOMapControler* pad = f.GetMapControler();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->parentWidget(), f.Notebook->widget(2));
    EXPECT_EQ(pad->GetMapView(), Sample.View);
    EXPECT_EQ(pad->NormalImages, &f.GetButtons()->CtrlBtnsNormalIL);
    EXPECT_EQ(pad->HoverImages, &f.GetButtons()->CtrlBtnsSelIL);
    EXPECT_EQ(pad->PressedImages, &f.GetButtons()->CtrlBtnsActIL);
    EXPECT_EQ(pad->WholeMapRect, CountryExtent);
    // Page 3: the image legend with the geo images and their form.
    TGILegend* images = f.GetGILegend();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetImageRoot(), Sample.Map->Images());
    EXPECT_EQ(images->GetPropertyForm(), &GIForm);
    EXPECT_EQ(images->GetMapView(), Sample.View);

    // Valid indices run from 0 to 3; the neighbours on both sides, 4 and -1, are refused with
    // false.
    EXPECT_FALSE(f.InitPage(4));
    EXPECT_FALSE(f.InitPage(-1));
}

// The exception thrown by the link must not leave InitPage: it turns into a false result, with the
// exception's text as the page error. The page stays unbuilt, so the same call can succeed later.
TEST_F(PDMapToolsFormTest, APageThatFailsStaysNotReadyAndIsTriedAgain)
{
    ASSERT_TRUE(Sample.Ok());
    FailDMOForm = true;
    TPDMapToolsForm& f = Make();
    Messages.clear();
    EXPECT_FALSE(f.InitPage(1));
    EXPECT_FALSE(f.IsPageReady(1));
    EXPECT_EQ(f.GetPageError(), "no form today");
    // The message is cleared on failure too, and the legend stays where it was.
    EXPECT_EQ(Messages, (std::vector<int32_t>{1008, -1}));
    EXPECT_EQ(Legend->parentWidget(), nullptr);
    EXPECT_EQ(Legend->GetPropertyForm(), nullptr);

    FailDMOForm = false;
    EXPECT_TRUE(f.InitPage(1));
    EXPECT_EQ(Legend->parentWidget(), f.Notebook->widget(1));
    // One request from the failed try and one from the successful one.
    EXPECT_EQ(DMOFormRequests, 2);
}

TEST_F(PDMapToolsFormTest, PagesWithoutTheirLinksFailAlone)
{
    ASSERT_TRUE(Sample.Ok());
    struct Case {
        const char* What;
        std::function<void(TPDMapToolsLinks&)> Drop;
        std::vector<int32_t> Failing;
    };
    const Case cases[] = {
        {"no map data", [](TPDMapToolsLinks& L) { L.MapDataRoot = nullptr; }, {0}},
        {"no shared canvas", [](TPDMapToolsLinks& L) { L.Host = nullptr; }, {0}},
        {"no legend", [](TPDMapToolsLinks& L) { L.Legend = nullptr; }, {1}},
        {"no main map", [](TPDMapToolsLinks& L) { L.MainMap = nullptr; }, {0, 2, 3}},
        {"no geo images", [](TPDMapToolsLinks& L) { L.GeoImages = nullptr; }, {3}},
        {"no image form", [](TPDMapToolsLinks& L) { L.GetGIPropForm = nullptr; }, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case drops a link from a fresh copy, so what one case removed is there again for
        // the next.
        TPDMapToolsLinks links = Links;
        c.Drop(links);
        // A local window, gone at the end of each round, gives the shared legend back before the
        // next window wants it.
        TPDMapToolsForm f(links);
        for (int32_t p = 0; p < 4; ++p) {
            // Pages that should work are checked along with those that should fail. Without the
            // main map, for example, pages 0, 2 and 3 fail, but page 1, tried after the failed
            // page 0, still has to be built.
            const bool fails =
                std::find(c.Failing.begin(), c.Failing.end(), p) != c.Failing.end();
            EXPECT_EQ(f.InitPage(p), !fails) << p << ": " << f.GetPageError();
            EXPECT_EQ(f.IsPageReady(p), !fails) << p;
            if (fails) {
                EXPECT_FALSE(f.GetPageError().empty());
            }
        }
    }
}

TEST_F(PDMapToolsFormTest, FoldingLeavesThePositionLineAndUnfoldingTheHeightBefore)
{
    ASSERT_TRUE(Sample.Ok());
    TPDMapToolsForm& f = Make();
    Show();
    // 320 differs from the starting height of 230, so coming back to it later shows that the
    // height was remembered and not reset.
    f.resize(170, 320);
    // The fold reckons with the frame, known once a window manager has framed the window.
    ASSERT_TRUE(WaitForSettledFrame(&f, [&] { return f.height() == 320; })) << FrameText(&f);
    EXPECT_EQ(f.GetUnfoldedHeight(), 320);

    QTest::mouseClick(f.FoldUpSB, Qt::LeftButton);
    EXPECT_TRUE(f.GetFolded());
    ASSERT_TRUE(WaitForSettledFrame(&f, [&] { return f.height() < 320; })) << FrameText(&f);
    // Forty pixels from the top of the frame to the bottom, the position line whole below
    // the frame. A window manager may draw a window that cannot be sized with a thinner
    // frame, which leaves the whole a pixel or two lower.
    const int32_t frameExtra = FrameOf(&f).height() - f.height();
    EXPECT_GE(f.height(), 18);
    // The limit is 40, or more where the frame alone leaves too little room for the 18 pixel line:
    // 12 pixels of frame give max(40, 30) = 40, while 30 give max(40, 48) = 48.
    EXPECT_LE(FrameOf(&f).height(), std::max(40, frameExtra + 18)) << FrameText(&f);
    if (!FramedPlatform()) {
        EXPECT_EQ(FrameOf(&f).height(), 40);
    }
    EXPECT_EQ(f.width(), 170);
    EXPECT_FALSE(f.IsSizeable());
    EXPECT_FALSE(f.MapToolsMainPanel->isVisible());
    EXPECT_TRUE(f.MapMousePosPanel->isVisible());
    EXPECT_FALSE(f.FoldUpSB->isVisible());
    EXPECT_TRUE(f.FoldDownSB->isVisible());
    // Still the height from before the fold, not the current one; unfolding relies on it.
    EXPECT_EQ(f.GetUnfoldedHeight(), 320);

    QTest::mouseClick(f.FoldDownSB, Qt::LeftButton);
    EXPECT_FALSE(f.GetFolded());
    EXPECT_TRUE(WaitForSettledFrame(&f, [&] { return f.height() == 320; })) << FrameText(&f);
    EXPECT_TRUE(f.IsSizeable());
    // The folded window is lower than the minimum height of 200, so unfolding has to bring the
    // minimum back as well.
    EXPECT_EQ(f.minimumSize(), QSize(140, 200));
    EXPECT_TRUE(f.MapToolsMainPanel->isVisible());
    EXPECT_TRUE(f.FoldUpSB->isVisible());
    EXPECT_FALSE(f.FoldDownSB->isVisible());

    // Asking for a page unfolds the window first.
    f.Fold();
    ASSERT_TRUE(f.GetFolded());
    EXPECT_TRUE(f.InitPage(2));
    EXPECT_FALSE(f.GetFolded());
    EXPECT_EQ(f.height(), 320);
}

TEST_F(PDMapToolsFormTest, SelectingAPageShowsItUnderItsName)
{
    ASSERT_TRUE(Sample.Ok());
    TPDMapToolsForm& f = Make();
    const char* captions[] = {"Map Overview", "Map Legend", "Map Browser", "Map Images Legend"};
    // The order jumps about, so a caption cannot be right merely because pages were visited one
    // after the other. Captions also differ from the page names: page 2 is "Controls" but shows
    // "Map Browser".
    for (int32_t p : {2, 0, 3, 1}) {
        ASSERT_TRUE(f.InitPage(p));
        f.SelectPage(p);
        EXPECT_EQ(f.GetPage(), p);
        EXPECT_EQ(f.windowTitle().toStdString(), captions[p]);
    }
}

// Waits, within a bound, until the menu is shown or hidden.
bool MenuBecomes(QMenu* Menu, bool Visible)
{
    // At most 200 rounds of 10 ms, about two seconds. QTest::qWait handles events meanwhile, which
    // the menu needs to open or close.
    for (int i = 0; i < 200 && Menu->isVisible() != Visible; ++i)
        QTest::qWait(10);
    return Menu->isVisible() == Visible;
}

// Opens the position line's popup as a right click does, once it shows.
QMenu* PopUp(TPDMapToolsForm& F)
{
    QLabel* line = F.MapMousePosPanel;
    const QPoint at(40, 9);
    // Carries one point in both local and screen coordinates. The line is 18 pixels high, so y = 9
    // is its middle.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, line->mapToGlobal(at));
    QApplication::sendEvent(line, &event);
    EXPECT_TRUE(MenuBecomes(F.MapGridTypePopup, true));
    return F.MapGridTypePopup;
}

QAction* ItemCalled(QMenu* Menu, const char* Caption)
{
    for (QAction* a : Menu->actions())
        if (a->text() == Caption)
            return a;
    ADD_FAILURE() << "no item " << Caption;
    return nullptr;
}

// The item's place is taken in the menu's own coordinates, so the menu must be open and laid out.
// Waiting for it to close keeps the next PopUp from taking this opening for its own.
void ClickMenuItem(QMenu* Menu, QAction* Item)
{
    QTest::mouseClick(Menu, Qt::LeftButton, Qt::NoModifier, Menu->actionGeometry(Item).center());
    EXPECT_TRUE(MenuBecomes(Menu, false));
}

TEST_F(PDMapToolsFormTest, ThePositionPopupSetsTheGridTypeByTagAndTicksTheGrid)
{
    ASSERT_TRUE(Sample.Ok());
    TPDMapToolsForm& f = Make();
    Show();
    const struct {
        const char* Caption;
        TMapPosTypes Type;
    } items[] = {{"NZGD49 (Lat/Long)", mptNZGD49},
                 {"WGD 84 (Lat/Long)", mptNZGD2000},
                 {"NZMG (Easting, Northing)", mptNE}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.Caption);
        QMenu* menu = PopUp(f);
        ClickMenuItem(menu, ItemCalled(menu, item.Caption));
        EXPECT_EQ(Sample.View->GetGridType(), item.Type);
    }

    Sample.View->SetShowGrid(false);
    QMenu* menu = PopUp(f);
    QAction* grid = ItemCalled(menu, "Show Map Grid");
    EXPECT_FALSE(grid->isChecked());
    ClickMenuItem(menu, grid);
    EXPECT_TRUE(Sample.View->GetShowGrid());
    // The tick follows the map each time, however the grid was switched.
    menu = PopUp(f);
    // The action found at the first opening is read again after later ones, so the popup has to
    // keep its items and update the tick instead of making new items.
    EXPECT_TRUE(grid->isChecked());
    ClickMenuItem(menu, grid);
    EXPECT_FALSE(Sample.View->GetShowGrid());
    Sample.View->SetShowGrid(true);
    menu = PopUp(f);
    EXPECT_TRUE(grid->isChecked());
    menu->hide();
}

TEST_F(PDMapToolsFormTest, TheLegendOpensTheLayerFormAndItsChangeReachesTheOverview)
{
    ASSERT_TRUE(Sample.Ok());
    TPDMapToolsForm& f = Make();
    f.resize(220, 400);
    ASSERT_TRUE(f.InitPage(0));
    ASSERT_TRUE(f.InitPage(1));
    f.SelectPage(1);
    Show();
    QCoreApplication::processEvents();

    // A category whose layers show in the overview.
    const double scale = f.GetOverview()->GetScale();
    TKDMOLegendCategory* category = nullptr;
    // Takes the first category with an object that has map data and whose range of scales holds
    // the overview's scale strictly inside. Any other category could change colour without a
    // single pixel of the overview changing.
    for (TKDMOLegendCategory* c : Legend->GetCategories().AllCategories())
        for (TKCItem* layer : c->Layers)
            if (auto* l = dynamic_cast<TKDMOLayer*>(layer); l && !category)
                for (TKDMO* dmo : SampleMap::TopObjects(l))
                    if (dmo->GetMapData() && dmo->GetStartShowScale() < scale &&
                        dmo->GetEndShowScale() > scale)
                        category = c;
    ASSERT_NE(category, nullptr);

    const TColor mark = RGB(250, 5, 240);
    bool shown = false;
    // Set up before the edit because the form runs inside EditCategory: "shown" is read as soon as
    // that call returns. Fill and line both get the mark, so areas and lines show it alike.
    WhenShown<QDialog>([&](QDialog* Form) {
        shown = Form == &DMOForm;
        DMOForm.SetFillColor(mark);
        DMOForm.SetLineColor(mark);
        DMOForm.SetVisible(true);
        Form->accept();
    });
    // What "Change Display Properties..." and a click on the category's name run.
    Legend->EditCategory(category);
    ASSERT_TRUE(shown);

    // The overview draws the category's layers in the new colour once it is redrawn.
    const QImage before = f.GetOverview()->GetBitmap().Image().copy();
    // The old picture was taken as a deep copy, so the redraw cannot change it and the two can be
    // compared afterwards.
    f.RedrawOverview();
    int32_t marked = 0;
    const QImage& after = f.GetOverview()->GetBitmap().Image();
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            marked += after.pixel(x, y) == qRgb(250, 5, 240);
    EXPECT_GT(marked, 0);
    EXPECT_NE(after, before);
}

TEST_F(PDMapToolsFormTest, TheImageLegendOpensTheImageForm)
{
    ASSERT_TRUE(Sample.Ok());
    ASSERT_GT(Sample.Map->Images()->GetCount(), 0);
    TPDMapToolsForm& f = Make();
    f.resize(220, 400);
    ASSERT_TRUE(f.InitPage(3));
    f.SelectPage(3);
    Show();
    QCoreApplication::processEvents();

    TGILegend* legend = f.GetGILegend();
    auto* first = static_cast<TKGeoImage*>(Sample.Map->Images()->GetItem(0));
    TKCSPDisplayItem* button = nullptr;
    // Walks down one column, 25 pixels in from the right edge, until an item with the first
    // image's name turns up, so the test does not depend on row heights.
    for (int32_t y = 0; y < legend->height() && !button; ++y) {
        TRect r;
        TKCSPDisplayItem* item = legend->ItemAtPos(legend->width() - 25, y, r);
        if (item && item->GetItemText() == first->GetName())
            button = item;
    }
    ASSERT_NE(button, nullptr);
    std::string caption;
    // Records which form came up and rejects it, so the image keeps its properties.
    WhenShown<QDialog>([&](QDialog* Form) {
        caption = Form == &GIForm ? Form->windowTitle().toStdString() : "another form";
        Form->reject();
    });
    // What a click on the image's name runs.
    legend->ImageClick(button);
    EXPECT_EQ(caption, first->GetName());
}

TEST_F(PDMapToolsFormTest, ThePadsCentreShowsTheWholeCountry)
{
    ASSERT_TRUE(Sample.Ok());
    TPDMapToolsForm& f = Make();
    ASSERT_TRUE(f.InitPage(2));
    f.SelectPage(2);
    Show();
    QCoreApplication::processEvents();
    // A small area, 100000 units each way, is shown first, so that the click has a view to change.
    // Top is larger than bottom because northings grow upwards.
    Sample.View->SetViewRect({26000000, 60000000, 26100000, 59900000}, false, true);
    TMOMapControler* pad = f.GetMapControler();
    const TRect g = pad->GridRect();
    // Through the window, as the window system delivers the pointer.
    const QPoint centre = pad->mapTo(&f, QPoint((g.Left + g.Right) / 2, (g.Top + g.Bottom) / 2));
    QTest::mouseMove(f.windowHandle(), centre);
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    const TKMapRect v = Sample.View->GetViewRect();
    // The 4 : 3 main map shows all of the country about its centre.
    EXPECT_EQ(v.Top, CountryExtent.Top);
    EXPECT_EQ(v.Bottom, CountryExtent.Bottom);
    // Left and right are not compared, since the width shown follows from the shape of the map
    // view; just the centre has to agree, give or take one unit of rounding.
    EXPECT_NEAR(MapRectCenter(v).x, MapRectCenter(CountryExtent).x, 1);
}

TEST_F(PDMapToolsFormTest, BrowseSpeedsReachThePadOnceItIsBuilt)
{
    ASSERT_TRUE(Sample.Ok());
    Links.BrowsePanSpeed = 9;
    Links.BrowseZoomSpeed = 2;
    TPDMapToolsForm& f = Make();
    f.SetBrowseZoomSpeed(7); // before the page: kept for it
    ASSERT_TRUE(f.InitPage(2));
    // Both pan speeds checked here give a factor 4 below them: 9 gives 5.0 and, further down, 5
    // gives 1.0. The zoom speed arrives unchanged, and the 7 set on the window replaces the 2 from
    // the links.
    EXPECT_DOUBLE_EQ(f.GetMapControler()->GetPanFactor(), 5.0);
    EXPECT_EQ(f.GetMapControler()->GetZoomSpeed(), 7);
    f.SetBrowsePanSpeed(5);
    EXPECT_DOUBLE_EQ(f.GetMapControler()->GetPanFactor(), 1.0);
}

// Page 1 makes the legend a child widget of the window, and Qt deletes children with their parent,
// so the window must release it first. The map view's pointer to the position line must likewise
// be cleared, or it would point to a destroyed label.
TEST_F(PDMapToolsFormTest, GoingHandsTheLegendBackAndFreesThePositionLine)
{
    ASSERT_TRUE(Sample.Ok());
    TPDMapToolsForm& f = Make();
    Sample.View->PositionControl = f.MapMousePosPanel;
    ASSERT_TRUE(f.InitPage(1));
    ASSERT_TRUE(f.InitPage(0));
    Form.reset();
    EXPECT_EQ(Legend->parentWidget(), nullptr);
    EXPECT_EQ(Sample.View->PositionControl, nullptr);
    // The legend lives on and still works without the window.
    Legend->Rebuild();
}

} // namespace
