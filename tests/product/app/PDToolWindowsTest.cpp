// General Tools as the user reaches it in the running program: its keys open it on their page
// above the main window, a click on the map picks the nearest tide port, the same key hides it.
#include "databrowser/treeview/KCTreeView.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/objects/KDescribedMO.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "platform/core/StringList.h"
#include "product/app/PDAppControl.h"
#include "mapengine/view/KMOIconMapper.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDMapHoverControler.h"
#include "product/app/PDPositions.h"
#include "product/forms/PDGenToolsForm.h"
#include "product/forms/PDGotoForm.h"
#include "product/forms/PDMapToolsForm.h"
#include "product/forms/PDSearchForm.h"
#include "product/search/PDPlaceSearch.h"
#include "tests/product/SampleProgram.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/WindowShots.h"
#include "tides/KCAbsPort.h"
#include "tides/KCMoonTidePanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <cstdlib>

namespace {

TKMapPoint GridPoint(double Latitude, double Longitude)
{
    double e = 0, n = 0;
    EXPECT_TRUE(LatLongToNZMG(e, n, Latitude, Longitude));
    return {int32_t(std::lround(e * 10)), int32_t(std::lround(n * 10))};
}

} // namespace

TEST(PDToolWindows, GeneralToolsFromItsKeysFollowsMapClicks)
{
    SampleProgram folder;
    auto form = StartPadrel<TPDMainForm>();
    TPDFormControler* forms = TPDFormControler::AccessInstance(0);
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(forms->GenToolsForm, nullptr) << "made on first use";

    // Ctrl+I: the tides page.
    QTest::keyClick(form->MainMap, Qt::Key_I, Qt::ControlModifier);
    TPDGenToolsForm* tools = forms->GenToolsForm.get();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(RunUntil([&] { return tools->isVisible(); }, 3000));
    EXPECT_EQ(tools->GetPage(), gtpTides);
    EXPECT_EQ(tools->windowTitle(), "Tides & Moonphases");
    EXPECT_EQ(tools->parentWidget(), form.get()) << "kept above the main window";
    ASSERT_NE(tools->MoonTidePanel, nullptr);

    // A left click near Nelson on the map, as the user makes it.
    const TKMapPoint nw = GridPoint(-41.1, 173.1), se = GridPoint(-41.5, 173.5);
    form->MainMap->SetViewRect({nw.x, nw.y, se.x, se.y}, true, true);
    ASSERT_TRUE(RunUntil([&] { return !form->MainMap->IsViewChangePending(); }, 5000));
    TPoint at;
    form->MainMap->MapToScreen(GridPoint(-41.28, 173.29), at);
    QTest::mouseClick(form->MainMap, Qt::LeftButton, {}, QPoint(at.X, at.Y));
    ASSERT_TRUE(RunUntil([&] { return tools->MoonTidePanel->GetPort() != nullptr; }, 3000));
    EXPECT_EQ(tools->MoonTidePanel->GetPort()->GetName(), "Nelson");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(tools));
    SaveScreenShot("general-tools-nelson");

    // Ctrl+I again hides it; F4 shows it again on the page shown last.
    QTest::keyClick(form->MainMap, Qt::Key_I, Qt::ControlModifier);
    EXPECT_FALSE(tools->isVisible());
    QTest::keyClick(form->MainMap, Qt::Key_F4);
    EXPECT_TRUE(RunUntil([&] { return tools->isVisible(); }, 3000));
    EXPECT_EQ(tools->GetPage(), gtpTides);
    // Ctrl+Y switches it to the diary without hiding it.
    QTest::keyClick(form->MainMap, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_EQ(tools->GetPage(), gtpDiary);
    EXPECT_EQ(tools->windowTitle(), "Fishing & Hunting Diary");
    CloseAndFree(form);
}

// The map follows into General Tools: an icon clicked while the image viewer shows lists its
// files there; an object selected while the user-object page shows is selected in its tree.
TEST(PDToolWindows, GeneralToolsFollowsClickedAndSelectedObjects)
{
    SampleProgram folder;
    auto form = StartPadrel<TPDMainForm>();
    TPDAppControl* control = form->Control();
    TPDFormControler* forms = TPDFormControler::AccessInstance(0);
    ASSERT_TRUE(control && forms);

    control->AddIcon();
    auto* icon = dynamic_cast<TKDescribedMO*>(control->Selection->FirstOfClass(
        &TKDescribedMO::ClassInfo, false));
    ASSERT_NE(icon, nullptr);
    TStringList files;
    files.Add(folder.File("hut.jpg"));
    files.Add(folder.File("track.txt"));
    icon->SetMediaFiles(files);
    control->Selection->Select(nullptr, false);

    // Page 5 (Ctrl+F) shows: a click on the icon lists its two files.
    QTest::keyClick(form->MainMap, Qt::Key_F, Qt::ControlModifier);
    TPDGenToolsForm* tools = forms->GenToolsForm.get();
    ASSERT_TRUE(tools && RunUntil([&] { return tools->isVisible(); }, 3000));
    ASSERT_EQ(tools->GetPage(), gtpImageViewer);
    control->MapObjectClicked(control->SelectInteractor.get(), icon, -1, {}, 10, 10);
    ASSERT_NE(tools->MediaLB, nullptr);
    EXPECT_EQ(tools->MediaLB->count(), 2);
    // A resting cursor on the icon does the same.
    tools->SetMediaFiles(nullptr);
    ASSERT_EQ(tools->MediaLB->count(), 0);
    control->HoverControler->OnHover(control->HoverControler.get(), icon, -1, {}, 10, 10);
    EXPECT_EQ(tools->MediaLB->count(), 2);
    // An icon without files empties the viewer.
    control->AddIcon();
    auto* bare = dynamic_cast<TKDescribedMO*>(control->Selection->FirstOfClass(
        &TKDescribedMO::ClassInfo, false));
    ASSERT_TRUE(bare && bare != icon);
    control->Selection->Select(nullptr, false);
    control->MapObjectClicked(control->SelectInteractor.get(), bare, -1, {}, 10, 10);
    EXPECT_EQ(tools->MediaLB->count(), 0);
    EXPECT_TRUE(tools->GetMediaFiles().empty());

    // Page 3 (Ctrl+U) shows: selecting the icon selects it in the icon tree.
    QTest::keyClick(form->MainMap, Qt::Key_U, Qt::ControlModifier);
    ASSERT_EQ(tools->GetPage(), gtpUserObjects);
    ASSERT_NE(tools->IconTree, nullptr);
    control->Selection->Select(icon, false);
    EXPECT_TRUE(RunUntil([&] { return tools->IconTree->GetFirstSelected() == icon; }, 3000));
    // There the viewer, hidden, does not follow a click.
    control->Selection->Select(nullptr, false);
    control->MapObjectClicked(control->SelectInteractor.get(), icon, -1, {}, 10, 10);
    EXPECT_EQ(tools->MediaLB->count(), 0);
    CloseAndFree(form);
}

// F3 as the user runs it on the shipped name files: the results page lists the place and a
// click on its row centres the map on it; Ctrl+G with a typed NZ Map Grid position centres
// there.
TEST(PDToolWindows, FindAPlaceThenGoToAPosition)
{
    SampleProgram folder;
    auto form = StartPadrel<TPDMainForm>();
    TPDFormControler* forms = TPDFormControler::AccessInstance(0);
    ASSERT_NE(forms, nullptr);

    WhenShown<TPDSearchForm>([](TPDSearchForm* D) {
        // Every place category, as chosen in "Restrict Search To".
        D->SearchInCB->setCurrentIndex(ssAllCategories);
        D->SearchInCBChange();
        D->SearchForEdit->setFocus();
        // The test keyboard types no macron: the text is put in as an input method would.
        D->SearchForEdit->setText(QString::fromUtf8("Whangārei"));
        QTest::keyClick(D->SearchForEdit, Qt::Key_Return);
    });
    QTest::keyClick(form->MainMap, Qt::Key_F3);
    TPDGenToolsForm* tools = forms->GenToolsForm.get();
    ASSERT_TRUE(tools && tools->isVisible());
    EXPECT_EQ(tools->GetPage(), gtpSearchResults);
    QTreeWidget* rows = tools->SearchResultsLV;
    ASSERT_NE(rows, nullptr);
    QTreeWidgetItem* hit = nullptr;
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
        if (rows->topLevelItem(i)->text(0) == QString::fromUtf8("Whangārei"))
            hit = rows->topLevelItem(i);
    ASSERT_NE(hit, nullptr) << rows->topLevelItemCount() << " rows";
    EXPECT_EQ(rows->headerItem()->text(0).toStdString(),
              "Search Results (" + std::to_string(rows->topLevelItemCount()) + ")");

    // A click on the row centres the map on the place's position (its last column).
    const QRect cell = rows->visualItemRect(hit);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, cell.center());
    TKMapPoint place;
    ASSERT_TRUE(ParsePosition(hit->text(3).toStdString(), mptNE, false, place))
        << hit->text(3).toStdString();
    ASSERT_TRUE(RunUntil([&] { return !form->MainMap->IsViewChangePending(); }, 5000));
    const TKMapPoint centre = MapRectCenter(form->MainMap->GetViewRect());
    EXPECT_LE(std::abs(centre.x - place.x) + std::abs(centre.y - place.y), 20)
        << centre.x << "," << centre.y;

    // Ctrl+G, a position near Wellington in metres of the map grid (the position system the
    // preferences chose), "Go!".
    form->MainMap->SetGridType(mptNE);
    form->activateWindow(); // the user clicked into the results: back to the main window
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    WhenShown<TPDGotoForm>([](TPDGotoForm* D) {
        D->EastNorthEdit->setFocus();
        D->EastNorthEdit->selectAll();
        QTest::keyClicks(D->EastNorthEdit, "2659000,5989000");
        QTest::mouseClick(D->GotoPosBtn, Qt::LeftButton);
    });
    QTest::keyClick(form->MainMap, Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(RunUntil([&] { return !form->MainMap->IsViewChangePending(); }, 5000));
    const TKMapPoint there = MapRectCenter(form->MainMap->GetViewRect());
    EXPECT_LE(std::abs(there.x - 26590000) + std::abs(there.y - 59890000), 20)
        << there.x << "," << there.y;
    CloseAndFree(form);
}

// "Selected Categories" comes back after a restart without its ticks. OK with nothing ticked
// closes the form and runs the search over no category: the list is emptied and the program
// says it found nothing, then a new tick finds again.
TEST(PDToolWindows, SelectedCategoriesComeBackWithoutTheirTicksAfterARestart)
{
    SampleProgram folder;
    const auto peakRow = [](TPDSearchForm* D) -> QListWidgetItem* {
        for (int i = 0; i < D->CategoriesCLB->count(); ++i)
            if (D->CategoriesCLB->item(i)->text() == "Peak")
                return D->CategoriesCLB->item(i);
        return nullptr;
    };
    const auto rows = [](TPDFormControler* Forms) {
        QStringList out;
        QTreeWidget* list = Forms->GenToolsForm ? Forms->GenToolsForm->SearchResultsLV : nullptr;
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    };
    const auto found = [&](TPDFormControler* Forms, const QString& Name) {
        for (const QString& row : rows(Forms))
            if (row.startsWith(Name))
                return true;
        return false;
    };
    const auto searchPeaks = [&](TPDSearchForm* D) {
        QListWidgetItem* peak = peakRow(D);
        ASSERT_NE(peak, nullptr);
        peak->setCheckState(Qt::Checked);
        D->SearchForEdit->setText("Aoraki");
        QTest::keyClick(D->SearchForEdit, Qt::Key_Return);
    };
    {
        auto form = StartPadrel<TPDMainForm>();
        TPDFormControler* forms = TPDFormControler::AccessInstance(0);
        WhenShown<TPDSearchForm>([&](TPDSearchForm* D) {
            D->SearchInCB->setCurrentIndex(ssSelectedCategories);
            searchPeaks(D);
        });
        QTest::keyClick(form->MainMap, Qt::Key_F3);
        EXPECT_TRUE(found(forms, "Aoraki"));
        CloseAndFree(form);
    }
    auto form = StartPadrel<TPDMainForm>();
    TPDFormControler* forms = TPDFormControler::AccessInstance(0);
    MessageCatcher boxes(QMessageBox::Ok);
    bool scopeKept = false, noTick = false, closed = false;
    WhenShown<TPDSearchForm>([&](TPDSearchForm* D) {
        scopeKept = D->GetSearchScope() == ssSelectedCategories;
        TStringList ticked;
        D->GetCheckedCategories(&ticked);
        noTick = ticked.Count() == 0 && peakRow(D) && peakRow(D)->checkState() == Qt::Unchecked;
        EXPECT_EQ(D->GetSearchText(), "Aoraki");
        QTest::mouseClick(D->OKBtn, Qt::LeftButton);
        closed = !D->isVisible();
    });
    QTest::keyClick(form->MainMap, Qt::Key_F3);
    EXPECT_TRUE(scopeKept);
    EXPECT_TRUE(noTick);
    EXPECT_TRUE(closed);
    EXPECT_EQ(rows(forms), QStringList());
    ASSERT_NE(forms->GenToolsForm, nullptr);
    EXPECT_EQ(forms->GenToolsForm->SearchResultsLV->headerItem()->text(0), "Search Results (0)");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "PADREL could not find any matches for the specified search "
                                "criteria.");

    // The program goes on: a tick finds the peak again.
    form->activateWindow(); // back from the results to the main window
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    WhenShown<TPDSearchForm>(searchPeaks);
    QTest::keyClick(form->MainMap, Qt::Key_F3);
    EXPECT_TRUE(found(forms, "Aoraki"));
    EXPECT_EQ(boxes.Count(), 1u) << boxes.Texts().back();
    CloseAndFree(form);
}

// The relief drawn at the first view stays drawn when the map redraws its frame without a view
// change (cells freed, a colour changed): each new frame gets the images again, once.
TEST(PDToolWindows, TheReliefStaysDrawnWhenTheMapRedrawsItsFrame)
{
    SampleProgram folder;
    folder.LinkReliefSheets();
    auto form = StartPadrel<TPDMainForm>();
    TPDAppControl* control = form->Control();
    TKMOIconMapper* map = form->MainMap;
    const auto settle = [&] {
        return RunUntil([&] { return !map->IsViewChangePending() && control->ImagesDrawn; },
                        10000);
    };
    map->repaint();
    ASSERT_TRUE(settle());
    map->repaint();
    const QImage once = map->grab().toImage();
    // The relief shows: the land is shaded, not one flat colour.
    QSet<QRgb> colours;
    for (int y = 0; y < once.height(); y += 2)
        for (int x = 0; x < once.width(); x += 2)
            colours.insert(once.pixel(x, y));
    // (About 400 without the relief, about 750 with it.)
    ASSERT_GT(colours.size(), 600);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A new frame of the same view: the background changed and changed back.
        const TColor sea = map->GetColorMapBckGnd();
        map->SetColorMapBckGnd(sea ^ 0x010101);
        map->repaint();
        ASSERT_TRUE(settle());
        map->SetColorMapBckGnd(sea);
        map->repaint();
        ASSERT_TRUE(settle());
        map->repaint();
        const QImage again = map->grab().toImage();
        ASSERT_EQ(again.size(), once.size());
        int differing = 0;
        for (int y = 0; y < once.height(); ++y)
            for (int x = 0; x < once.width(); ++x)
                differing += again.pixel(x, y) != once.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
    CloseAndFree(form);
}

// F2 puts Map Tools at the main window's top right, and its keys switch its pages.
TEST(PDToolWindows, MapToolsAtTheTopRightOfTheMainWindow)
{
    SampleProgram folder;
    auto form = StartPadrel<TPDMainForm>();
    TPDAppControl* control = form->Control();
    TPDFormControler* forms = TPDFormControler::AccessInstance(0);
    ASSERT_TRUE(control && forms);

    QTest::keyClick(form->MainMap, Qt::Key_F2);
    TPDMapToolsForm* tools = forms->MapToolsForm.get();
    ASSERT_TRUE(tools && RunUntil([&] { return tools->isVisible(); }, 3000));
    // Where the window manager has put both windows once it is done with them.
    ASSERT_TRUE(WaitForSettledFrame(tools)) << "Map Tools: " << FrameText(tools);
    ASSERT_TRUE(WaitForSettledFrame(form.get())) << "main: " << FrameText(form.get());
    const QRect main = form->geometry();
    const std::string places =
        "Map Tools: " + FrameText(tools) + "; main: " + FrameText(form.get());
    EXPECT_NEAR(tools->geometry().right(), main.right(), 12) << places;
    EXPECT_GE(tools->geometry().top(), main.top()) << places;
    EXPECT_LT(tools->geometry().top(), main.top() + 120) << places;

    // Ctrl+L, Ctrl+B and Ctrl+E switch it to their pages without hiding it.
    for (auto [key, page] : {std::pair{Qt::Key_L, mtpLegend}, {Qt::Key_B, mtpControls},
                             {Qt::Key_E, mtpGILegend}}) {
        QTest::keyClick(form->MainMap, key, Qt::ControlModifier);
        EXPECT_TRUE(tools->isVisible());
        EXPECT_EQ(tools->GetPage(), page);
    }
    CloseAndFree(form);
}
