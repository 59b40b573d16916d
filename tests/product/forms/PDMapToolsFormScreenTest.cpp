// The Map Tools window on a real screen: each page shown, folded and unfolded, beside a main
// map, as a window manager frames it. With PADREL_SCREENSHOTS set, each state is saved
// there as a PNG of the screen round the window.
#include "product/forms/PDMapToolsForm.h"

#include "mapengine/legend/DMOLegend.h"
#include "product/forms/PDDMOPropForm.h"
#include "product/forms/PDGIPropForm.h"
#include "tests/product/SampleMapFixture.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/WindowShots.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Waits until the window's outer frame has Height; answers whether it came.
bool FrameHeightBecomes(QWidget& W, int32_t Height)
{
    return QTest::qWaitFor([&] { return W.frameGeometry().height() == Height; }, 20000);
}




TEST(PDMapToolsFormScreen, EachPageFoldedAndUnfolded)
{
    SampleMap sample(500, 400);
    ASSERT_TRUE(sample.Ok());
    TDMOLegend legend;
    legend.SetLayerRoot(sample.Root());
    TPDDMOPropForm layerForm;
    layerForm.SetMapView(sample.View);
    layerForm.Setup();
    TPDGIPropForm imageForm;
    imageForm.Initialize(&sample.Map->Host().Canvas, sample.View, false);
    TPDMapToolsLinks links;
    links.MainMap = sample.View;
    links.MapDataRoot = sample.Root();
    links.Host = sample.Host();
    links.Legend = &legend;
    links.GeoImages = sample.Map->Images();
    links.GetDMOPropForm = [&] { return &layerForm; };
    links.GetGIPropForm = [&] { return &imageForm; };

    sample.MainWindow.move(40, 40);
    sample.MainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sample.MainWindow));
    {
        TPDMapToolsForm tools(links, &sample.MainWindow);
        sample.View->PositionControl = tools.MapMousePosPanel;
        tools.move(600, 60);
        tools.resize(180, 300);
        const bool framed = QGuiApplication::platformName() == "xcb";
        for (int32_t page = 0; page < MapToolsPageCount; ++page) {
            SCOPED_TRACE(page);
            ASSERT_TRUE(tools.InitPage(page)) << tools.GetPageError();
            tools.SelectPage(page);
            tools.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&tools));
            // The frame is known once the window manager has framed the window.
            ASSERT_TRUE(WaitForSettledFrame(&tools, [&] {
                return !framed || tools.frameGeometry() != tools.geometry();
            })) << FrameText(&tools);
            EXPECT_EQ(tools.height(), 300);
            const int32_t frameExtra = tools.frameGeometry().height() - tools.height();
            if (framed) {
                EXPECT_GT(frameExtra, 0) << "the window manager frames the tool window";
            }
            const QImage open = DrawnAround(tools, 6);
            EXPECT_GT(ColourCount(open), 8) << "the page shows something";
            SaveShot(open, QString("maptools-page%1-unfolded").arg(page));

            tools.Fold();
            // Forty pixels from the top of the frame, or the position line alone. A window
            // that cannot be sized may get a thinner frame, a pixel or two lower in all.
            EXPECT_TRUE(WaitForSettledFrame(&tools, [&] { return tools.height() < 300; }))
                << FrameText(&tools);
            const int32_t foldedExtra = FrameOf(&tools).height() - tools.height();
            EXPECT_GE(tools.height(), 18);
            EXPECT_LE(FrameOf(&tools).height(), std::max(40, foldedExtra + 18))
                << FrameText(&tools);
            SaveShot(GrabAround(tools, 6), QString("maptools-page%1-folded").arg(page));

            tools.Unfold();
            EXPECT_TRUE(FrameHeightBecomes(tools, 300 + frameExtra));
            EXPECT_EQ(tools.height(), 300);
        }
        sample.View->PositionControl = nullptr;
    }
}

} // namespace
