/*
 * Runs the whole program on a program folder of its own and checks what the application control
 * does between start and close: releasing cells, marking the route start, choosing the first view,
 * holding back input during a load, and guarding the clipboard image and the colour scheme. The
 * fixture starts the form before each test and closes it afterwards. Tests that must prepare
 * registry values or files before the start, or start several times, do so themselves. View
 * changes load asynchronously, so tests wait for the pending change before they look at the
 * result.
 */
#include "product/app/PDAppControl.h"

#include "appframework/paint/KMOInterfaces.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/view/KMOIconMapper.h"
#include "mapengine/view/KMONavInteractors.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Registry.h"
#include "product/app/PDMainForm.h"
#include "product/app/PDMainFormInput.h"
#include "product/app/PDManager.h"
#include "tests/appframework/RecordingInteractor.h"
#include "tests/product/ProgramFolder.h"
#include "tests/support/MessageCatcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// The layer's top object: its children are the cells loaded.
TKC* CoastTop(TPDAppControl& Control)
{
    // Goes down through the first entry at each level. The result is null while the layer has no
    // children, so the first test asserts on it before using the count.
    TKC* layer = Control.GetDataManager()->GetMapData()->GetItem(0)->AsContainer()->GetItem(0)
                     ->AsContainer();
    return layer->GetCount() ? layer->GetItem(0)->AsContainer() : nullptr;
}

void WaitForTheLoad(TPDMainForm& Form)
{
    // Keeps running until no view change is pending, for at most 3000 ms. A timeout is recorded as
    // a failure but does not end the calling test.
    EXPECT_TRUE(RunUntil([&] { return !Form.MainMap->IsViewChangePending(); }, 3000));
}

void Post(QWidget* To, QEvent::Type Type, QPoint At)
{
    // Qt expects the buttons still down after the event, so a release reports none.
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The queue takes ownership of the event, hence the plain new. Nothing is delivered until the
    // event loop runs, which lets a test line up input behind a running load.
    QCoreApplication::postEvent(To, new QMouseEvent(Type, At, To->mapToGlobal(At), Qt::LeftButton,
                                                    held, Qt::NoModifier));
}

std::string ReadFileBytes(const std::string& File)
{
    // Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(File, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& File, const std::string& Bytes)
{
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the program next reads it.
    std::ofstream(File, std::ios::binary | std::ios::trunc) << Bytes;
}

class Started : public ::testing::Test {
protected:
    void SetUp() override
    {
        Form = StartPadrel<TPDMainForm>();
        Control = Form->Control();
        Map = Form->MainMap;
    }
    void TearDown() override { CloseAndFree(Form); }

    // Declared before the form so that it is destroyed after it.
    ProgramFolder Folder;
    std::unique_ptr<TPDMainForm> Form;
    // Control and Map are borrowed from the form and are valid only as long as that form lives.
    TPDAppControl* Control = nullptr;
    TKMOIconMapper* Map = nullptr;
};

} // namespace

TEST_F(Started, CellsNoViewNeedsGoOnlyAfterElevenWholeSeconds)
{
    Map->SetViewRect(CoastBounds, true, true);
    WaitForTheLoad(*Form);
    ASSERT_NE(CoastTop(*Control), nullptr);
    ASSERT_GT(CoastTop(*Control)->GetCount(), 0);
    // Away to the south: the cells of Taupo are needed by no view now.
    Map->SetViewRect({22000000, 55500000, 22500000, 55000000}, true, true);
    WaitForTheLoad(*Form);
    double now = 0;
    // The clock reads the local by reference, so assigning to it moves the time without waiting.
    Control->Clock = [&now] { return now; };
    Control->LastCellRelease = 100;
    struct Row {
        double Now;
        bool Released;
    };
    // Each row starts from a release at 100 s.
    for (const Row r : {Row{100.0, false}, Row{109.0, false}, Row{110.9, false}, Row{111.0, true},
                        Row{250.5, true}}) {
        // An earlier row may have emptied the layer, so every row loads the coast again and then
        // leaves it.
        Map->SetViewRect(CoastBounds, true, true);
        WaitForTheLoad(*Form);
        Map->SetViewRect({22000000, 55500000, 22500000, 55000000}, true, true);
        WaitForTheLoad(*Form);
        // Set after the waits and right before the idle pass, so that nothing done during the
        // loads shifts the starting point. At 110.9 only 10.9 s have passed and the cells stay; at
        // 111.0 it is 11 s and they go.
        Control->LastCellRelease = 100;
        now = r.Now;
        Control->Idle();
        // A release stamps the time of the clock, and a pass that releases nothing leaves the old
        // stamp, here 100. The top object itself remains; only its children go.
        EXPECT_EQ(Control->LastCellRelease, r.Released ? r.Now : 100.0) << r.Now;
        EXPECT_EQ(CoastTop(*Control)->GetCount() == 0, r.Released) << r.Now;
    }
}

TEST_F(Started, TheRouteStartIsMarkedWhileItLiesInTheView)
{
    const TKMapRect view = Map->GetViewRect();
    const TKMapPoint centre = MapRectCenter(view);
    struct Row {
        const char* What;
        TKMapPoint Start;
        int DX; // the pixel looked at, from the start's screen point
        bool Drawn;
    };
    // The edge rows look 2 pixels to the right of the start, where half of the mark would show. A
    // start one map unit outside lies almost on the same pixel, so a mark that was merely clipped
    // would still be seen there: it must not be drawn at all.
    const Row rows[] = {
        {"inside", centre, 0, true},
        {"on the left edge", {view.Left, centre.y}, 2, true},
        {"just outside", {view.Left - 1, centre.y}, 2, false},
        {"none", NoMapPoint, 0, false},
    };
    for (const Row& r : rows) {
        // A fresh white bitmap for each row keeps the mark of one row from being found in the
        // next.
        TBitmap bitmap(Map->Width(), Map->Height());
        bitmap.Canvas().Brush.Color = clWhite;
        bitmap.Canvas().FillRect(TRect(0, 0, bitmap.Width(), bitmap.Height()));
        TKDrawContext context;
        context.Canvas = &bitmap.Canvas();
        Control->RouteStart = r.Start;
        Control->DrawRouteStart(Map, context);
        // With no start there is nothing to convert, so the middle is examined, where the first
        // row had its mark.
        TPoint p{Map->Width() / 2, Map->Height() / 2};
        if (r.Start != NoMapPoint)
            Map->MapToScreen(r.Start, p);
        const QImage& img = bitmap.Image();
        const QColor inner = img.pixelColor(std::max(0, p.X + r.DX), p.Y);
        EXPECT_EQ(inner == QColor(255, 0, 0), r.Drawn) << r.What;
        if (r.Drawn && r.DX == 0) {
            EXPECT_EQ(img.pixelColor(p.X, p.Y - 4), QColor(0, 0, 0)) << "outline " << r.What;
        }
    }
}

TEST_F(Started, TheFirstViewIsTheRestoredOneOnlyWhenItHasASize)
{
    struct Row {
        bool Restore;
        TKMapRect View;
        bool Restored;
    };
    // The order is left, top, right, bottom, and the top has the larger y, since y grows to the
    // north.
    const TKMapRect taupo{27600000, 62000000, 28000000, 61700000};
    const Row rows[] = {
        {true, taupo, true},
        {false, taupo, false},
        {true, EmptyMapRect, false},                           // the "-1,-1" defaults
        {true, {27600000, 62000000, 27600000, 61700000}, false}, // no width
        {true, {27600000, 61700000, 28000000, 61700000}, false}, // no height
    };
    for (const Row& r : rows) {
        // FirstView works from these two fields, so the rows need no restart.
        Control->RestoreStartView = r.Restore;
        Control->StartView = r.View;
        EXPECT_EQ(Control->FirstView(), r.Restored ? taupo : CountryExtent)
            << r.Restore << " " << r.View.Left;
    }
}

TEST(PDAppControl, StoredCornersThatDoNotMakeAViewGiveTheCountry)
{
    // One pair consists of numbers that span no area, the other is not numeric at all.
    for (const char* corner : {"-1,-1", "north,west"}) {
        ProgramFolder folder;
        {
            // The inner block ends the registry object before the program starts and reads the
            // values.
            TRegistry user;
            user.OpenKey("\\Software\\Korvel Software\\Padrel\\1.00\\Defaults", true);
            user.WriteBool("Restore Map Startup", true);
            user.WriteString("Map Startup TopLeft", corner);
            user.WriteString("Map Startup BottomRight", corner);
        }
        auto form = StartPadrel<TPDMainForm>();
        // Comparing centres leaves the test independent of how far the view extends in a window of
        // this shape.
        EXPECT_EQ(MapRectCenter(form->MainMap->GetViewRect()), MapRectCenter(CountryExtent))
            << corner;
        CloseAndFree(form);
    }
}

TEST_F(Started, InputQueuedDuringALoadIsDroppedButReleasesArrive)
{
    TEventLog log;
    auto recorder = std::make_shared<TRecordingInteractor>("rec", log);
    // With the other interactors gone, the log shows only what the map passes on to the recorder.
    Map->Interaction()->Clear();
    Map->Interaction()->AddInteractor(recorder, -1);
    // What the user does while the load runs waits in the queue.
    const TKMONotifyEvent loadBegins = Map->OnViewChange;
    // The original handler runs first, so the three events are queued after the load has begun.
    Map->OnViewChange = [&](TKMOMapper* Sender) {
        loadBegins(Sender);
        Post(Map, QEvent::MouseButtonPress, {50, 50});
        Post(Map, QEvent::MouseMove, {60, 55});
        Post(Map, QEvent::MouseButtonRelease, {60, 55});
    };
    Map->SetViewRect(CoastBounds, true, true);
    // Put back at once, so that later view changes do not queue the events again.
    Map->OnViewChange = loadBegins;
    WaitForTheLoad(*Form);
    EXPECT_TRUE(RunUntil([&] { return !log.empty(); }, 2000));
    // Of press, move and release only the release may come through.
    ASSERT_EQ(log.size(), 1u) << testing::PrintToString(log);
    EXPECT_EQ(log[0].Kind, ikMouseUp);
    EXPECT_TRUE(Map->Interaction()->GetEnabled());

    // After the idle pass the map takes input again.
    log.clear();
    QTest::mousePress(Map, Qt::LeftButton, Qt::NoModifier, {70, 70});
    QTest::mouseRelease(Map, Qt::LeftButton, Qt::NoModifier, {70, 70});
    // At least two, because other events may be logged besides the press and the release.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front().Kind, ikMouseDown);
}

TEST_F(Started, AKeyReleasedDuringALoadStopsTheKeyboardBrowsing)
{
    Map->setFocus();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    const TKMapRect before = Map->GetViewRect();
    // The press pans at once; the view of a held key is drawn only once it is up, so the
    // release and a second press come while the load is still open.
    QTest::keyPress(Map, Qt::Key_Right);
    EXPECT_NE(Map->GetViewRect(), before);
    ASSERT_TRUE(Control->KeyboardNavigator->IsStepRunning());
    // The order matters: the release of Right must arrive and end the stepping, while the press of
    // Up behind it must be dropped, or a new step would start.
    QCoreApplication::postEvent(Map, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier));
    QCoreApplication::postEvent(Map, new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
    WaitForTheLoad(*Form);
    EXPECT_TRUE(RunUntil([&] { return !Control->KeyboardNavigator->IsStepRunning(); }, 2000));
    // Taken once the stepping has ended. The 600 ms watched below would cover two repeats, at 250
    // and 500 ms.
    const TKMapRect after = Map->GetViewRect();
    // The navigator repeats every 250 ms while a key is held.
    EXPECT_FALSE(RunUntil([&] { return Map->GetViewRect() != after; }, 600))
        << "no step repeats, the queued press did nothing";
}

TEST_F(Started, TheSeaColourOfTheLegendReachesTheMap)
{
    TKDMOLegendCategories& cats = Control->Legend->GetCategories();
    TKDMOLegendCategory* found = cats.FindByLayerID(2000);
    ASSERT_NE(found, nullptr);
    found->FillColor = 0xEBDCC8;
    Control->ApplyBackgroundCategory(found);
    EXPECT_EQ(Map->GetColorMapBckGnd(), TColor(0xEBDCC8));
    // Without a category the map keeps the colour it had.
    Control->ApplyBackgroundCategory(nullptr);
    EXPECT_EQ(Map->GetColorMapBckGnd(), TColor(0xEBDCC8));
}

TEST_F(Started, TheClipboardQuestionOnlyForTheProgramsOwnImage)
{
    MessageCatcher boxes(QMessageBox::No);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    Control->SetClipboardBitmap(image);
    EXPECT_TRUE(Control->ClipboardHoldsOwnBitmap());
    // Another program's picture now: no question at close.
    auto* other = new QMimeData;
    // The pixels are the same as before, so ownership cannot be decided by comparing pictures.
    other->setImageData(image);
    // The clipboard takes ownership of the data object.
    QGuiApplication::clipboard()->setMimeData(other);
    EXPECT_FALSE(Control->ClipboardHoldsOwnBitmap());
    Control->SetClipboardBitmap(image);
    Form->close();
    // The one box is the question asked at this close, answered with No.
    EXPECT_EQ(boxes.Count(), 1u);
    Form.reset();
    // TearDown closes whatever Form holds, so it needs a running one again. Control and Map still
    // point into the old form and must not be used from here on.
    Form = StartPadrel<TPDMainForm>();
}

// The colour scheme kept at close holds the user's colours: a damaged one is named and kept
// aside before anything is written there, and none is written without the whole layer tree.
TEST(PDAppControl, TheSchemeKeptAtCloseIsNeverWrittenOverWhatWasNotRead)
{
    ProgramFolder folder;
    const std::string scheme = folder.File("Padrel.SCH");
    {
        // A plain start and close writes the scheme that serves as the reference below.
        auto form = StartPadrel<TPDMainForm>();
        CloseAndFree(form);
    }
    const std::string whole = ReadFileBytes(scheme);
    // Also stops the test when no scheme was written, since a missing file reads as empty.
    ASSERT_GT(whole.size(), 40u);

    // Cut short: named once, its bytes kept as ".bad", a sound scheme written at close.
    const std::string damaged = whole.substr(0, whole.size() / 2);
    WriteFileBytes(scheme, damaged);
    {
        // In place before the start, because the message may come during it or only once the event
        // loop runs.
        MessageCatcher boxes;
        auto form = StartPadrel<TPDMainForm>();
        ASSERT_TRUE(RunUntil([&] { return boxes.Count() > 0; }, 3000));
        const std::string& told = boxes.Texts()[0];
        // Finding the text at position 0 means the message starts with it. The reason in the
        // brackets is left open.
        EXPECT_EQ(told.rfind("The colour scheme \"" + scheme + "\" could not be read (", 0), 0u)
            << told;
        EXPECT_TRUE(told.ends_with("). It was kept as \"" + scheme +
                                   ".bad\"; the map shows its own colours."))
            << told;
        CloseAndFree(form);
    }
    EXPECT_EQ(ReadFileBytes(scheme + ".bad"), damaged);
    // The close writes the same bytes as the undisturbed first run.
    EXPECT_EQ(ReadFileBytes(scheme), whole);

    // Without the layer tree nothing is written: neither the scheme nor an empty tree.
    std::filesystem::remove(folder.File("Padrel.ml"));
    {
        MessageCatcher boxes;
        auto form = StartPadrel<TPDMainForm>();
        CloseAndFree(form);
    }
    // The scheme from the previous close is untouched, byte for byte.
    EXPECT_EQ(ReadFileBytes(scheme), whole);
    EXPECT_FALSE(std::filesystem::exists(folder.File("Padrel.ml")));
}
