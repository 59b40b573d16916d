// Minutes and seconds typed into Go To lie below 60: "43 75.0" is no angle the user can mean,
// and the reading would otherwise take it for 44 15 and move the map some 50 km.

#include "product/forms/PDGotoForm.h"

#include "PDItemRecords.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/ModalResult.h"
#include "product/app/PDPositions.h"
#include "product/data/PDSettings.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/WindowShots.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

TKMapPoint ProjectedNZGD49(double Lat, double Long)
{
    double e, n;
    EXPECT_TRUE(LatLongToNZMG(e, n, Lat, Long));
    return {RoundHalfEven(e * 10), RoundHalfEven(n * 10)};
}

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

class PDGotoAnglesTest : public PDItemTest {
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
        Main->move(120, 90);
        Main->show();
        // Near Lake Tekapo, 40 km wide.
        const TKMapPoint c = ProjectedNZGD49(-44, 170.5);
        Map->SetViewRect({c.x - 200000, c.y + 150000, c.x + 200000, c.y - 150000}, false, false);
    }
    void TearDown() override
    {
        Settings.reset();
        Main.reset();
        PDItemTest::TearDown();
    }

    std::unique_ptr<QWidget> Main;
    TKMOMapper* Map = nullptr;
    std::unique_ptr<TPDSettings> Settings;
};

// As the user meets it with "NZGD 49" and "00 00.000": the error box names the format, the
// dialog stays open with the text to mend, and the map stays where it was.
TEST_F(PDGotoAnglesTest, OnScreenSeventyFiveMinutesAreRefusedAndTheTextStays)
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
