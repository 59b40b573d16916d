#include "product/forms/PDGotoForm.h"

#include "PDItemRecords.h"
#include "itemframework/text/KCGeometry.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/ModalResult.h"
#include "product/app/PDPositions.h"
#include "product/data/PDSettings.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/WindowShots.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Near Wellington; 40 km by 30 km on a 400 x 300 view.
constexpr TKMapPoint Centre{26591234, 59891237};
constexpr int32_t ViewWidth = 400000;

TKMapPoint ProjectedNZGD49(double Lat, double Long)
{
    double e, n;
    EXPECT_TRUE(LatLongToNZMG(e, n, Lat, Long));
    return {RoundHalfEven(e * 10), RoundHalfEven(n * 10)};
}

class PDGotoFormTest : public PDItemTest {
protected:
    void SetUp() override
    {
        PDItemTest::SetUp();
        Main = std::make_unique<QWidget>();
        Main->setWindowTitle("Padrel");
        Main->resize(900, 700);
        Map = new TKMOMapper(Main.get());
        Map->SetBounds(0, 0, 400, 300);
        Settings = NewItem<TPDSettings>(nullptr, -1, "Settings");
        Main->show();
        CentreView(Centre);
    }
    void TearDown() override
    {
        Settings.reset();
        Main.reset();
        PDItemTest::TearDown();
    }

    void CentreView(const TKMapPoint& P)
    {
        Map->SetViewRect({P.x - ViewWidth / 2, P.y + 150000, P.x + ViewWidth / 2, P.y - 150000},
                         false, false);
    }
    // Replaces the edit's text as the user does: select everything, type over it.
    static void Retype(TPDGotoForm* Form, const char* Text)
    {
        QTest::keyClick(Form->EastNorthEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Form->EastNorthEdit, Text);
    }
    static void Click(QPushButton* Button)
    {
        QTest::mouseClick(Button, Qt::LeftButton, Qt::NoModifier, Button->rect().center());
    }

    std::unique_ptr<QWidget> Main;
    TKMOMapper* Map = nullptr;
    std::unique_ptr<TPDSettings> Settings;
};

TEST_F(PDGotoFormTest, ShowsTheCentreInTheMapsSystemAndGoesBackToIt)
{
    struct TRow {
        uint8_t GridType;
        uint8_t Format;
        const char* Label;
        const char* Shown; // a pattern of the edit's text
        int32_t Tolerance; // map units: half the last digit shown, rounded up
    };
    const TRow rows[] = {
        {0, 0, "NZMG Easting, Northing", "^2659123\\.4,5989123\\.7$", 0},
        {0, 1, "NZMG Easting, Northing", "^2659123\\.4,5989123\\.7$", 0},
        {0, 2, "NZMG Easting, Northing", "^2659123\\.4,5989123\\.7$", 0},
        {1, 0, "NZGD49 Lat/Long", "^41\\.\\d{8},174\\.\\d{8}$", 1},
        {1, 1, "NZGD49 Lat/Long", "^41 \\d\\d\\.\\d{5},174 \\d\\d\\.\\d{5}$", 1},
        {1, 2, "NZGD49 Lat/Long", "^41 \\d\\d \\d\\d\\.\\d\\d,174 \\d\\d \\d\\d\\.\\d\\d$", 2},
        {2, 0, "NZGD2000 Lat/Long", "^41\\.\\d{8},174\\.\\d{8}$", 1},
        {2, 1, "NZGD2000 Lat/Long", "^41 \\d\\d\\.\\d{5},174 \\d\\d\\.\\d{5}$", 1},
        {2, 2, "NZGD2000 Lat/Long", "^41 \\d\\d \\d\\d\\.\\d\\d,174 \\d\\d \\d\\d\\.\\d\\d$", 2},
        // Any other grid type reads as the map grid.
        {7, 1, "NZMG Easting, Northing", "^2659123\\.4,5989123\\.7$", 0},
    };
    TPDGotoForm form(Main.get(), Map, Settings.get());
    EXPECT_EQ(form.windowTitle(), "Go To");
    EXPECT_EQ(form.GotoPosBtn->text(), "Go!");
    EXPECT_EQ(form.GotoSavedPosBtn->text(), "Go!");
    EXPECT_EQ(form.Label2->text(), "Previously Saved Position");
    EXPECT_EQ(form.Button3->text(), "Cancel");
    for (const TRow& r : rows) {
        SCOPED_TRACE(std::to_string(r.GridType) + "/" + std::to_string(r.Format));
        Map->SetGridType(TMapPosTypes(r.GridType));
        Map->PositionAngleFormat = r.Format;
        CentreView(Centre);
        QString label, shown;
        MessageCatcher boxes;
        WhenShown<TPDGotoForm>([&](TPDGotoForm* F) {
            label = F->PosTypeLbl->text();
            shown = F->EastNorthEdit->text();
            Click(F->GotoPosBtn);
        });
        EXPECT_EQ(form.exec(), mrOk);
        EXPECT_EQ(label, r.Label);
        EXPECT_TRUE(QRegularExpression(r.Shown).match(shown).hasMatch()) << shown.toStdString();
        EXPECT_EQ(boxes.Count(), 0u);
        const TKMapRect view = Map->GetViewRect();
        const TKMapPoint c = MapRectCenter(view);
        EXPECT_LE(std::abs(c.x - Centre.x), std::max(r.Tolerance, 1)) << shown.toStdString();
        EXPECT_LE(std::abs(c.y - Centre.y), std::max(r.Tolerance, 1)) << shown.toStdString();
        if (r.Tolerance == 0) {
            EXPECT_EQ(c, Centre);
        }
        EXPECT_EQ(view.Right - view.Left, ViewWidth);
    }
}

TEST_F(PDGotoFormTest, TypedDegreesMinutesSecondsCentreSouthOfTheEquator)
{
    const double lat = -(41 + 17 / 60.0), lon = 174 + 46 / 60.0;
    double lat49, lon49, h;
    ASSERT_TRUE(NZGD2000ToNZGD49(lat49, lon49, h, lat, lon, 0));
    struct TRow {
        uint8_t GridType;
        TKMapPoint Expected;
    };
    const TRow rows[] = {
        {mptNZGD49, ProjectedNZGD49(lat, lon)},
        {mptNZGD2000, ProjectedNZGD49(lat49, lon49)},
    };
    // The figure a user would check against, to five decimals of a degree.
    const TKMapPoint rounded = ProjectedNZGD49(-41.28333, 174.76667);
    EXPECT_LE(std::hypot(rows[0].Expected.x - rounded.x, rows[0].Expected.y - rounded.y), 10);
    TPDGotoForm form(Main.get(), Map, Settings.get());
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.GridType);
        Map->SetGridType(TMapPosTypes(r.GridType));
        Map->PositionAngleFormat = 2;
        CentreView(Centre);
        QString shown;
        WhenShown<TPDGotoForm>([&](TPDGotoForm* F) {
            shown = F->EastNorthEdit->text();
            Retype(F, "41 17 0,174 46 0");
            // Enter goes too.
            QTest::keyClick(F->EastNorthEdit, Qt::Key_Return);
        });
        EXPECT_EQ(form.exec(), mrOk);
        EXPECT_FALSE(shown.contains('-')) << shown.toStdString();
        EXPECT_EQ(MapRectCenter(Map->GetViewRect()), r.Expected);
        EXPECT_EQ(Map->GetViewRect().Right - Map->GetViewRect().Left, ViewWidth);
    }
}

// A refused text says which format was expected and stays in the open dialog to be mended;
// the view stays as it was.
TEST_F(PDGotoFormTest, BadTextsShowTheErrorLeaveTheViewAndKeepTheDialogWithTheText)
{
    struct TRow {
        uint8_t GridType;
        const char* Text;
    };
    const TRow rows[] = {
        {mptNZGD49, "41 17 0 174 46 0"}, {mptNZGD49, "41"},        {mptNZGD49, "abc,def"},
        {mptNZGD49, "10 0 0,10 0 0"},     {mptNZGD2000, "80,174"}, {mptNE, "2667000"},
        {mptNE, "two,numbers"},           {mptNE, "-41.29,174.78"},
        {mptNZGD2000, "41°17′S, 174°46′E"}, {mptNZGD2000, "2667000,6482000"},
    };
    TPDGotoForm form(Main.get(), Map, Settings.get());
    Map->PositionAngleFormat = 2;
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Text);
        Map->SetGridType(TMapPosTypes(r.GridType));
        CentreView(Centre);
        const TKMapRect before = Map->GetViewRect();
        MessageCatcher boxes;
        bool open = false;
        QString kept;
        WhenShown<TPDGotoForm>([&](TPDGotoForm* F) {
            // The test keyboard has no degree sign: such a text is put in as an input method would.
            if (QString::fromUtf8(r.Text).toLatin1() != QByteArray(r.Text))
                F->EastNorthEdit->setText(QString::fromUtf8(r.Text));
            else
                Retype(F, r.Text);
            Click(F->GotoPosBtn);
            open = F->isVisible();
            kept = F->EastNorthEdit->text();
            F->reject();
        });
        EXPECT_EQ(form.exec(), mrCancel);
        EXPECT_TRUE(open);
        EXPECT_EQ(kept, QString::fromUtf8(r.Text));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Texts()[0], std::string(ConvertPositionError) + "\n" +
                                        PositionFormatHint(r.GridType, true));
        EXPECT_EQ(Map->GetViewRect(), before);
    }
}

TEST_F(PDGotoFormTest, CancelAndEscapeLeaveTheView)
{
    TPDGotoForm form(Main.get(), Map, Settings.get());
    const TKMapRect before = Map->GetViewRect();
    WhenShown<TPDGotoForm>([&](TPDGotoForm* F) {
        Retype(F, "2667000,6482000");
        Click(F->Button3);
    });
    EXPECT_EQ(form.exec(), mrCancel);
    WhenShown<TPDGotoForm>([&](TPDGotoForm* F) {
        Retype(F, "2667000,6482000");
        QTest::keyClick(F, Qt::Key_Escape);
    });
    EXPECT_EQ(form.exec(), mrCancel);
    EXPECT_EQ(Map->GetViewRect(), before);
}

TEST_F(PDGotoFormTest, WithoutAMapTheEditIsEmptyAndNothingMoves)
{
    TPDGotoForm form(Main.get(), Map, nullptr);
    delete Map;
    Map = nullptr;
    QString shown = "not read";
    MessageCatcher boxes;
    WhenShown<TPDGotoForm>([&](TPDGotoForm* F) {
        shown = F->EastNorthEdit->text();
        Click(F->GotoPosBtn);
    });
    EXPECT_EQ(form.exec(), mrOk);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PDGotoFormTest, SavedViews)
{
    // None, in both ways of having none.
    for (TPDSettings* settings : {Settings.get(), static_cast<TPDSettings*>(nullptr)}) {
        TPDGotoForm form(Main.get(), Map, settings);
        int count = -1;
        bool enabled = true;
        WhenShown<TPDGotoForm>([&](TPDGotoForm* F) {
            count = F->GotoCB->count();
            enabled = F->GotoSavedPosBtn->isEnabled();
            Click(F->Button3);
        });
        EXPECT_EQ(form.exec(), mrCancel);
        EXPECT_EQ(count, 0);
        EXPECT_FALSE(enabled);
    }

    TStringList* views = Settings->GetStrings(TPDSettings::piUserGotos);
    const TKMapRect second{26500000, 64000000, 26540000, 63970000};
    views->Add(SavedViewText("Auckland", {26000000, 60010000, 26040000, 59980000}));
    views->Add(SavedViewText("Taupo", second));
    views->Add("\"Broken\",\"1,2,3\"");
    struct TRow {
        int Downs; // presses of the down arrow on the list
        bool Moves;
    };
    TPDGotoForm form(Main.get(), Map, Settings.get());
    for (const TRow& r : {TRow{1, true}, TRow{2, false}}) {
        SCOPED_TRACE(r.Downs);
        CentreView(Centre);
        const TKMapRect before = Map->GetViewRect();
        QStringList names;
        int first = -2;
        WhenShown<TPDGotoForm>([&](TPDGotoForm* F) {
            for (int i = 0; i < F->GotoCB->count(); ++i)
                names << F->GotoCB->itemText(i);
            first = F->GotoCB->currentIndex();
            F->GotoCB->setFocus();
            for (int i = 0; i < r.Downs; ++i)
                QTest::keyClick(F->GotoCB, Qt::Key_Down);
            Click(F->GotoSavedPosBtn);
        });
        EXPECT_EQ(form.exec(), mrOk);
        EXPECT_EQ(names, (QStringList{"Auckland", "Taupo", "Broken"}));
        EXPECT_EQ(first, 0);
        EXPECT_EQ(form.Tag, r.Downs);
        EXPECT_EQ(Map->GetViewRect(), r.Moves ? second : before);
    }
}

} // namespace

namespace {

// Under a window manager (see tests/CMakeLists.txt) the frame is real; offscreen the same
// checks run on the bare window.
TEST_F(PDGotoFormTest, OnScreenCentredOnTheMainWindowWithNothingCutOff)
{
    Settings->GetStrings(TPDSettings::piUserGotos)
        ->Add(SavedViewText("Wellington Harbour", {26500000, 64000000, 26540000, 63970000}));
    Map->SetGridType(mptNZGD2000);
    Map->PositionAngleFormat = 2;
    Main->move(120, 90);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    ASSERT_TRUE(WaitForSettledFrame(Main.get())) << FrameText(Main.get());
    TPDGotoForm form(Main.get(), Map, Settings.get());
    std::vector<std::string> cut;
    QPoint offset;
    bool inside = false;
    bool focused = false;
    int textRoom = 0;
    WhenShown<TPDGotoForm>([&](TPDGotoForm* F) {
        // Where the window manager has put the dialog once it is done with it.
        EXPECT_TRUE(WaitForSettledFrame(F)) << FrameText(F);
        offset = FrameOf(F).center() - FrameOf(Main.get()).center();
        inside = FrameOf(Main.get()).contains(FrameOf(F));
        cut = CutOffControls(F);
        textRoom = F->EastNorthEdit->width() -
                   F->EastNorthEdit->fontMetrics().horizontalAdvance(F->EastNorthEdit->text());
        SaveScreenShot("goto-form");
        // The keyboard is in the position at once; Escape, typed where it is, cancels.
        focused = QApplication::focusWidget() == F->EastNorthEdit &&
                  F->EastNorthEdit->selectedText() == F->EastNorthEdit->text();
        if (QWidget* keys = QApplication::focusWidget())
            QTest::keyClick(keys, Qt::Key_Escape);
        if (F->isVisible())
            Click(F->Button3);
    });
    EXPECT_EQ(form.exec(), mrCancel);
    EXPECT_TRUE(focused);
    // The form asks for the middle of its owner; a window manager may still place a dialog
    // by its own rule (openbox: the middle of the free area), so there it need only lie on
    // the owner.
    if (QGuiApplication::platformName() == "xcb") {
        EXPECT_TRUE(inside);
    } else {
        EXPECT_LE(std::abs(offset.x()), 1);
        EXPECT_LE(std::abs(offset.y()), 1);
    }
    EXPECT_TRUE(cut.empty()) << cut.front();
    EXPECT_GT(textRoom, 8);
}

// Minutes and seconds typed into Go To lie below 60: "43 75.0" is no angle the user can mean,
// and the reading would otherwise take it for 44 15 and move the map some 50 km.
TEST(PDGotoAngles, MinutesAndSecondsOfSixtyOrMoreAreRefused)
{
    const struct {
        const char* Text;
        bool Accepted;
        double Lat, Long; // where an accepted text goes, NZGD49
    } rows[] = {
        {"43 75.0,170 08.5", false, 0, 0},
        {"43 60,170 08.5", false, 0, 0},
        {"43 30,170 60", false, 0, 0},
        {"43 30 60,170 08", false, 0, 0},
        {"43 30,170 08 75.5", false, 0, 0},
        {"43 -75,170 08", false, 0, 0},
        {"43 59.999,170 08.5", true, -(43 + 59.999 / 60), 170 + 8.5 / 60},
        {"43 30 59.99,170 08 0", true, -(43 + 30 / 60.0 + 59.99 / 3600), 170 + 8 / 60.0},
        {" 43  0  0 , 170 0 ", true, -43, 170},
        {"-43 15,170 08.5", true, -43.25, 170 + 8.5 / 60},
        // Degrees alone may be written as decimals, as before.
        {"43.75,170.5", true, -43.75, 170.5},
    };
    for (const auto& r : rows) {
        for (uint8_t grid : {mptNZGD49, mptNZGD2000}) {
            SCOPED_TRACE(r.Text + std::string(" grid ") + std::to_string(grid));
            TKMapPoint p{7, 8};
            ASSERT_EQ(ParsePosition(r.Text, grid, true, p), r.Accepted);
            if (!r.Accepted) {
                EXPECT_EQ(p, (TKMapPoint{7, 8}));
            } else if (grid == mptNZGD49) {
                EXPECT_EQ(p, ProjectedNZGD49(r.Lat, r.Long));
            }
        }
    }
    // Read as plain degrees ("00.00000") the fields are no minutes: the pair is refused there
    // for its blanks, as before.
    TKMapPoint p;
    EXPECT_FALSE(ParsePosition("43 75.0,170 08.5", mptNZGD49, false, p));
}

// As the user meets it with "NZGD 49" and "00 00.000": the error box names the format, the
// dialog stays open with the text to mend, and the map stays where it was.
TEST_F(PDGotoFormTest, OnScreenSeventyFiveMinutesAreRefusedAndTheTextStays)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    Map->SetGridType(mptNZGD49);
    Map->PositionAngleFormat = 1;
    const TKMapRect before = Map->GetViewRect();
    TPDGotoForm form(Main.get(), Map, Settings.get());
    std::string boxText;
    bool open = false;
    QString kept;
    WhenShown<TPDGotoForm>([&](TPDGotoForm* F) {
        QTest::keyClick(F->EastNorthEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(F->EastNorthEdit, "43 75.0,170 08.5");
        // The box is looked at (and pictured) before it is answered.
        WhenShown<QMessageBox>([&](QMessageBox* Box) {
            boxText = Box->text().toStdString();
            QTest::qWait(100);
            SaveScreenShot("goto-minutes-refused");
            Box->accept();
        });
        QTest::mouseClick(F->GotoPosBtn, Qt::LeftButton);
        open = F->isVisible();
        kept = F->EastNorthEdit->text();
        QTest::qWait(100);
        SaveScreenShot("goto-minutes-kept");
        F->reject();
    });
    EXPECT_EQ(form.exec(), mrCancel);
    EXPECT_TRUE(open);
    EXPECT_EQ(kept, "43 75.0,170 08.5");
    EXPECT_EQ(boxText,
              std::string(ConvertPositionError) + "\n" + PositionFormatHint(mptNZGD49, true));
    EXPECT_EQ(Map->GetViewRect(), before);
}

} // namespace
