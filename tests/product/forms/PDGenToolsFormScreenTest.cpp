// The General Tools window on a real screen above a main map, as a window manager frames it:
// each page shown in turn, the tide chart of the port nearest a click on the sample map. With
// PADREL_SCREENSHOTS set, each page is saved there as a PNG of the screen round the window.
#include "product/forms/PDGenToolsForm.h"

#include "appframework/control/KActionControler.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "platform/core/StringList.h"
#include "product/app/PDFormControler.h"
#include "product/data/PDDiary.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDUserInfo.h"
#include "product/data/PDUserMapObjs.h"
#include "routing/PDRouteClasses.h"
#include "tests/product/SampleMapFixture.h"
#include "tests/support/ImagePrinter.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/WindowShots.h"
#include "tides/KCAbsPort.h"
#include "tides/KCMoonTidePanel.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {




TEST(PDGenToolsFormScreen, EachPageAboveTheMainMap)
{
    SampleMap sample(500, 400);
    ASSERT_TRUE(sample.Ok());
    TImagePrinter printer({2480, 3508, 50, 50, 2380, 3408, 300, 300});
    auto ports = NewItem<TKCPortsRoot>(nullptr, 0, "Port Data");
    auto info = NewItem<TPDUserInfo>(nullptr, 2, "User Info");
    auto objects = NewItem<TPDUserMapObjs>(nullptr, 1, "Shapes & Text");
    auto routes = NewItem<TPDRoutes>(nullptr, 3, "Route Planner");
    auto* icon = dynamic_cast<TPDIconPoint*>(
        info->GetIconPoints()->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
    icon->SetName("Nelson hut");
    SetIconGeometry(icon, {25330000, 59900000}, 1000, 1);
    objects->AddChild(TPDUserMapObjsFolder::ClassInfo.ClassCode())->SetName("Tracks");
    info->GetDiary()->AddChild(TPDFishingDiaryEntry::ClassInfo.ClassCode());
    TKActionControler actions;
    // The route page refuses to build unless its route actions are registered, so all four names
    // are added before the links are handed over.
    for (const char* name : {"ROUTECONFIG", "ROUTETOCLIPBOARD", "ROUTECLEAR", "ROUTEADD"})
        actions.AddNewAction(QKeySequence(), name, "", "", name, -1, akPlain, true, name, nullptr,
                             nullptr);
    TMOSelObjContainers selection;
    TPDGenToolsLinks links;
    links.MainMap = sample.View;
    links.Selection = &selection;
    links.Host = sample.Host();
    links.DataFolder = PADREL_PROGRAM_DIR;
    links.PortsRoot = ports.get();
    links.IconPoints = info->GetIconPoints();
    links.UserMapObjs = objects.get();
    links.Diary = info->GetDiary();
    links.Routes = routes.get();
    links.GeoImages = sample.Map->Images();
    links.Actions = &actions;

    sample.MainWindow.move(40, 40);
    sample.MainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sample.MainWindow));
    {
        // The form is a stack object with a Qt parent, so it has to be destroyed before
        // sample.MainWindow; a parent that went first would delete it as its child.
        TPDGenToolsForm tools(links, &sample.MainWindow);
        // The two windows overlap, as the tool window starts 80 pixels right of and below the main
        // one. Without that overlap, raising the main window later would prove nothing.
        tools.move(120, 120);
        tools.resize(560, 300);
        // Frame and stacking checks need a window manager, which is expected under xcb. On other
        // platforms the loop still builds, shows and captures each page.
        const bool framed = QGuiApplication::platformName() == "xcb";
        for (int32_t page = 0; page < GenToolsPageCount; ++page) {
            SCOPED_TRACE(page);
            ASSERT_TRUE(tools.InitPage(page)) << tools.GetPageError();
            tools.SelectPage(page);
            tools.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&tools));
            if (page == gtpTides) {
                double e = 0, n = 0;
                // The conversion yields grid metres, while map coordinates are tenths of a metre,
                // hence the factor of 10. The click comes after the window is exposed because
                // MapClicked ignores clicks while the tides page is not showing.
                ASSERT_TRUE(LatLongToNZMG(e, n, -41.28, 173.29));
                tools.MapClicked({int32_t(std::lround(e * 10)), int32_t(std::lround(n * 10))});
                ASSERT_NE(tools.MoonTidePanel->GetPort(), nullptr);
                EXPECT_EQ(tools.MoonTidePanel->GetPort()->GetName(), "Nelson");
            }
            // No search runs here, so a row is put in by hand to give the page something to draw.
            if (page == gtpSearchResults)
                tools.SearchResultsLV->addTopLevelItem(new QTreeWidgetItem(
                    {"Nelson", "Town", "Nelson", "2533000,5992000"}));
            if (page == gtpImageViewer) {
                TStringList files;
                // A file that does not exist makes the viewer offer its button with a message in
                // place of a picture.
                files.Add(std::string(PADREL_PROGRAM_DIR) + "/no-such-photo.jpg");
                tools.SetMediaFiles(&files);
            }
            if (framed) {
                ASSERT_TRUE(WaitForSettledFrame(&tools)) << FrameText(&tools);
            }
            const QImage shot = DrawnAround(tools, 6);
            // A blank or unpainted page would have very few colours, so the count serves as a
            // check that works for pages of any content.
            EXPECT_GT(ColourCount(shot), 8) << "the page shows something";
            SaveShot(shot, QString("gentools-page%1").arg(page));
            if (framed) {
                // frameGeometry includes the title bar and borders and height does not, so equal
                // heights would mean an undecorated window.
                EXPECT_GT(tools.frameGeometry().height(), tools.height())
                    << "the window manager frames the tool window";
                // Stays on top: the main window is raised, the tool window still shows.
                sample.MainWindow.raise();
                sample.MainWindow.activateWindow();
                // Activation is asynchronous, so the second capture waits for it. Taken earlier,
                // it could match the first merely because the main window had not come forward
                // yet.
                ASSERT_TRUE(QTest::qWaitForWindowActive(&sample.MainWindow, 20000));
                const QImage above = DrawnAround(tools, 6);
                EXPECT_EQ(above.pixel(above.width() / 2, above.height() / 2),
                          shot.pixel(shot.width() / 2, shot.height() / 2));
            }
        }
    }
}

} // namespace
