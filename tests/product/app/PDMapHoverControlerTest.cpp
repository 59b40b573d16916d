// Information under a resting cursor, with the real cursor moved over the main map of the
// started program (offscreen where the platform moves its cursor, and under Xvfb), and the split
// map pictured on a real screen.
#include "product/app/PDMapHoverControler.h"

#include "mapengine/legend/KDMOLegendCategory.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOIconMapper.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDMainForm.h"
#include "product/app/PDManager.h"
#include "tests/product/ProgramFolder.h"
#include "tests/product/SampleProgram.h"
#include "tests/support/SettledFrame.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The folder to keep pictures in for a person to look at; empty: none kept.
std::string ShotFolder()
{
    const char* dir = std::getenv("PADREL_SCREENSHOT_DIR");
    return dir ? dir : "";
}

void SaveScreen(const std::string& Name)
{
    const std::string dir = ShotFolder();
    if (dir.empty() || !QGuiApplication::primaryScreen())
        return;
    QDir().mkpath(QString::fromStdString(dir));
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString(dir + "/" + Name));
}

// Moves the cursor to a client point of Map; false where the platform keeps it still.
bool RestCursorAt(QWidget* Map, const QPoint& Client)
{
    const QPoint global = Map->mapToGlobal(Client);
    QCursor::setPos(global);
    return RunUntil([&] { return QCursor::pos() == global; }, 1000);
}

class HoverStarted : public ::testing::Test {
protected:
    void SetUp() override
    {
        Form = StartPadrel<TPDMainForm>();
        Control = Form->Control();
        Map = Form->MainMap;
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    void TearDown() override { CloseAndFree(Form); }

    bool RestAt(const QPoint& Client) { return RestCursorAt(Map, Client); }

    ProgramFolder Folder;
    std::unique_ptr<TPDMainForm> Form;
    TPDAppControl* Control = nullptr;
    TKMOIconMapper* Map = nullptr;
};

} // namespace

TEST_F(HoverStarted, ARestingCursorShowsTheIconOnceAfterTheInterval)
{
    Control->AddIcon();
    TKMO* icon = Control->Selection->GetContainer(0)->GetMapObject();
    icon->SetName("Hut");
    Control->Selection->Select(nullptr, false);
    Control->SetInteractorMode(0);
    // The properties window came and went: the user is back on the main window.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
    Map->repaint();
    TPoint at;
    Map->MapToScreen(MapRectCenter(icon->GetExtent(false)), at);

    PDMapHoverControler* hover = Control->HoverControler.get();
    int shown = 0;
    const PDMapHoverControler::THoverEvent show = hover->OnHover;
    hover->OnHover = [&](PDMapHoverControler* S, TKMO* O, int32_t P, TShiftState Sh, int32_t X,
                         int32_t Y) {
        ++shown;
        EXPECT_EQ(O, icon);
        show(S, O, P, Sh, X, Y);
    };
    // Away from the icon first, with hover on.
    if (!RestAt({5, 5}))
        GTEST_SKIP() << "this platform does not move the cursor";
    hover->SetInterval(100);
    EXPECT_EQ(hover->GetInterval(), 500);
    hover->SetActive(true);
    EXPECT_TRUE(RunUntil([&] { return hover->IsArmed(); }, 2000));

    // The loop's own 10 ms poll makes idle passes all along, as other timers do in the program.
    QElapsedTimer resting;
    resting.start();
    ASSERT_TRUE(RestAt({at.X, at.Y}));
    ASSERT_TRUE(RunUntil([&] { return shown > 0; }, 5000))
        << "active " << Form->isActiveWindow() << ", the map under the cursor "
        << (QApplication::widgetAt(QCursor::pos()) == Map);
    // Not before the interval (less the 5 % a coarse timer may fire early).
    EXPECT_GE(resting.elapsed(), 475);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Map->GetHintWindow()->isVisible());
    EXPECT_EQ(Map->GetHintWindow()->Caption(), "Hut");
    EXPECT_EQ(hover->GetLastShownPoint(), at);
    SaveScreen("hover-icon-hint.png");
    // Still resting: not again, however long.
    EXPECT_FALSE(RunUntil([&] { return shown > 1; }, 1600));

    // Moved away over empty map: the timer keeps testing and shows nothing.
    Map->GetHintWindow()->hide();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_TRUE(RestAt({5, 5}));
    EXPECT_TRUE(RunUntil([&] { return hover->IsArmed(); }, 2000));
    EXPECT_FALSE(RunUntil([&] { return shown > 1; }, 1200));

    // During an interactive pan or zoom it is not armed.
    Map->SetInteractive(true);
    hover->Rearm();
    EXPECT_FALSE(hover->IsArmed());
    Map->SetInteractive(false);
    hover->SetActive(false);
    hover->Rearm();
    EXPECT_FALSE(hover->IsArmed());
}

TEST_F(HoverStarted, TheSplitMapOnScreen)
{
    Form->resize(1000, 640);
    // The window manager frames the resized window in its own time.
    ASSERT_TRUE(WaitForSettledFrame(Form.get(), [&] {
        return Form->size() == QSize(1000, 640) && Map->width() > 900;
    })) << FrameText(Form.get());
    const QRect window = FrameOf(Form.get()), map = Map->geometry();
    Control->ToggleSplitMap();
    ASSERT_TRUE(Control->HasSplitMap());
    ASSERT_TRUE(RunUntil([&] {
        return Control->SplitMap->isVisible() && !Control->SplitMap->IsViewChangePending() &&
               !Map->IsViewChangePending();
    }));
    Map->SetViewRect(CoastBounds, true, true);
    ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
    Form->repaint();
    SaveScreen("split-map.png");
    EXPECT_NEAR(Control->SplitMap->width(), 500, 12);
    Control->ToggleSplitMap();
    ASSERT_TRUE(RunUntil([&] { return Map->geometry() == map; }));
    EXPECT_TRUE(WaitForSettledFrame(Form.get())) << FrameText(Form.get());
    EXPECT_EQ(FrameOf(Form.get()), window) << FrameText(Form.get());
    Form->repaint();
    SaveScreen("split-map-gone.png");
}

namespace {

// The program over the bundled sample map, its view on Hamilton and around.
class SampleHoverStarted : public ::testing::Test {
protected:
    void SetUp() override
    {
        Form = StartPadrel<TPDMainForm>();
        Control = Form->Control();
        Map = Form->MainMap;
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        Map->SetViewRect({27000000, 64250000, 27600000, 63800000}, true, true);
        ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }, 5000));
    }
    void TearDown() override
    {
        Control->DMDPopup->hide();
        CloseAndFree(Form);
    }

    // Whether Object lies in a layer or layer folder named Name.
    static bool LiesIn(TKCItem* Object, const std::string& Name)
    {
        for (TKCItem* item = Object ? Object->GetOwner() : nullptr; item; item = item->GetOwner())
            if (dynamic_cast<TKDMOLayer*>(item)) // folders too
                if (item->GetName() == Name)
                    return true;
        return false;
    }
    // A client point of the map whose topmost object lies in Name.
    std::optional<QPoint> PointIn(const std::string& Name)
    {
        for (int y = 20; y < Map->height() - 20; y += 6)
            for (int x = 20; x < Map->width() - 20; x += 6) {
                int32_t part = -1;
                if (LiesIn(Map->HitTest({x, y}, part, 0, 0), Name))
                    return QPoint(x, y);
            }
        return std::nullopt;
    }

    SampleProgram Sample;
    std::unique_ptr<TPDMainForm> Form;
    TPDAppControl* Control = nullptr;
    TKMOIconMapper* Map = nullptr;
};

} // namespace

TEST_F(SampleHoverStarted, WithTheClickSwitchesOffARestingCursorStillShowsARoad)
{
    // Neither clicks on the map nor clicks on icons show anything; hover is on.
    Control->ShowMapInfoOnClick = false;
    Control->ShowIconInfoOnClick = false;
    Control->SetInteractorMode(0);
    ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
    Map->repaint();
    const std::optional<QPoint> road = PointIn("Roads, Tracks and Railways");
    ASSERT_TRUE(road) << "no road in the view";
    if (!RestCursorAt(Map, {5, 5}))
        GTEST_SKIP() << "this platform does not move the cursor";
    PDMapHoverControler* hover = Control->HoverControler.get();
    hover->SetInterval(500);
    hover->SetActive(true);

    ASSERT_TRUE(RestCursorAt(Map, *road));
    ASSERT_TRUE(RunUntil([&] { return Control->DMDPopup->isVisible(); }, 5000))
        << "active " << Form->isActiveWindow() << ", the map under the cursor "
        << (QApplication::widgetAt(QCursor::pos()) == Map);
    ASSERT_NE(Control->ClickedCategory, nullptr);
    EXPECT_EQ(Control->DMDHeading->text().toStdString(), Control->ClickedCategory->GetName());
    EXPECT_TRUE(LiesIn(Control->ClickedObject, "Roads, Tracks and Railways"));
    SaveScreen("hover-road-popup.png");
    Control->DMDPopup->hide();
    hover->SetActive(false);
}
