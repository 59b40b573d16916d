/*
 * Drives the route properties dialog over a planner with two legs. SetLook puts values into the
 * planner, showing the form loads them, and the test then edits the controls and presses a button.
 * OK and Apply write the form's values to the planner and to its legs, which ExpectLook checks
 * together; Cancel writes nothing, which ExpectPlanner and the legs' own look confirm.
 */
#include "routing/PDRouteSettingsFm.h"

#include "platform/core/ModalResult.h"
#include "routing/PDRouteClasses.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/support/DialogTestUtils.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace {

// The planner's settings as one value, used both to set them and to state what is expected. The
// colour holds red in its low byte, so 0x00FFFF is yellow.
struct TPlannerLook {
    bool visible;
    uint8_t width;
    TColor colour;
    int32_t speed;
};

class RouteSettingsTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        Routes = NewItem<TPDRoutes>(nullptr, 1, "Route Planner");
        for (int i = 0; i < 2; ++i) {
            auto* leg = dynamic_cast<TPDRoute*>(Routes->AddChild(TPDRoute::ClassInfo.ClassCode()));
            ASSERT_NE(leg, nullptr);
            // The legs are 15 km and 30 km long and both run due east, so the first one's caption
            // ends in "Continue on to".
            const TKMapPoint points[] = {{1000, 1000}, {1000 + 150000 * (i + 1), 1000}};
            leg->AppendPoints(points, 2, false);
            CompleteLeg(leg);
            // Each leg with a look of its own, so that taking the planner's shows.
            leg->SetLineWidth(uint8_t(3 + i));
            leg->SetLineColor(0x0000FF);
            leg->SetAverageSpeed(float(55 + i));
            Legs.push_back(leg);
        }
        Form.SetRoutes(Routes.get());
    }
    void TearDown() override
    {
        Routes.reset();
        MapObjectTest::TearDown();
    }
    // Changes the planner alone. The legs keep their own look until the form writes to them.
    void SetLook(const TPlannerLook& L)
    {
        Routes->SetShowSubitems(L.visible);
        Routes->SetLineWidth(L.width);
        Routes->SetLineColor(L.colour);
        Routes->SetAverageTravelSpeed(L.speed);
    }
    void ExpectPlanner(const TPlannerLook& L)
    {
        EXPECT_EQ(Routes->GetShowSubitems(), L.visible);
        EXPECT_EQ(Routes->GetLineWidth(), L.width);
        EXPECT_EQ(Routes->GetLineColor(), L.colour);
        EXPECT_EQ(Routes->GetAverageTravelSpeed(), L.speed);
    }
    // The planner's look, taken by every leg.
    void ExpectLook(const TPlannerLook& L)
    {
        ExpectPlanner(L);
        for (TPDRoute* leg : Legs) {
            EXPECT_EQ(leg->GetLineWidth(), L.width);
            EXPECT_EQ(leg->GetLineColor(), L.colour);
            EXPECT_EQ(leg->GetAverageSpeed(), float(L.speed));
        }
    }
    void Click(QPushButton* Button) { QTest::mouseClick(Button, Qt::LeftButton); }
    // The colour dialog, once it opens, takes Colour and closes with OK or Cancel.
    void AnswerColourDialog(TColor Colour, bool Accept)
    {
        // Registered before the click that opens the dialog, since that click does not return
        // until the dialog is closed. The starting colour is read before it is replaced.
        WhenShown<QColorDialog>([this, Colour, Accept](QColorDialog* D) {
            DialogStart = D->currentColor();
            D->setCurrentColor(QColor(GetRValue(Colour), GetGValue(Colour), GetBValue(Colour)));
            Accept ? D->accept() : D->reject();
        });
    }

    TNotifyLog Log; // outlives the planner it watches
    std::unique_ptr<TPDRoutes> Routes;
    std::vector<TPDRoute*> Legs;
    TPDRouteSettingsForm Form;
    QColor DialogStart;
};

} // namespace

TEST_F(RouteSettingsTest, ShowingLoadsThePlanner)
{
    struct Case {
        TPlannerLook look;
        // The spin box shows the width less 5: a width of 12 appears as 7 and a width of 0 as -5,
        // so writing back has to add the 5 again.
        int width;
        QString speed;
    } cases[] = {
        {{false, 12, 0x123456, 80}, 7, "80 km/h"}, {{true, 10, 0x00FFFF, 75}, 5, "75 km/h"},
        {{true, 1, 0, 5}, -4, "5 km/h"},           {{true, 255, 0xFFFFFF, 100}, 250, "100 km/h"},
        {{true, 0, 0, 250}, -5, "250 km/h"},
    };
    EXPECT_EQ(Form.windowTitle(), "Route Properties");
    // The list goes up in tens from 10 km/h, so index 2 is 30 and index 7 is 80. A stored speed
    // such as 75 or 250 must still be shown as it is.
    EXPECT_EQ(Form.AvgSpeedCB->count(), 10);
    EXPECT_EQ(Form.AvgSpeedCB->itemText(0), "10 km/h");
    for (const Case& c : cases) {
        SetLook(c.look);
        Form.show();
        EXPECT_EQ(Form.RouteVisibleCB->isChecked(), c.look.visible);
        EXPECT_EQ(Form.RouteLineWidthSE->value(), c.width);
        EXPECT_EQ(Form.GetSwatchColor(), c.look.colour);
        EXPECT_EQ(Form.AvgSpeedCB->currentText(), c.speed);
        // Loading changes nothing: only the user's edits enable Apply and Cancel.
        EXPECT_FALSE(Form.GetChanged());
        EXPECT_FALSE(Form.ApplyBtn->isEnabled());
        EXPECT_FALSE(Form.CancelBtn->isEnabled());
        Form.hide();
    }
}

TEST_F(RouteSettingsTest, ConfirmingWithoutChangesKeepsTheLook)
{
    const TPlannerLook looks[] = {
        {true, 10, 0x00FFFF, 80},  // 80 stays 80
        {false, 12, 0x123456, 75}, // a speed between the list's steps is kept too
        {true, 1, 0, 5},           {true, 255, 0xFFFFFF, 100}, {true, 0, 0x808080, 250},
    };
    for (const TPlannerLook& l : looks) {
        SCOPED_TRACE(l.speed);
        SetLook(l);
        Form.show();
        Click(Form.OKBtn);
        EXPECT_FALSE(Form.isVisible());
        EXPECT_EQ(Form.result(), mrOk);
        // OK writes even when nothing was edited: the legs started with widths 3 and 4 and speeds
        // 55 and 56, and here they have the planner's look.
        ExpectLook(l);
    }
}

TEST_F(RouteSettingsTest, ApplyWritesThePlannerAndEveryLeg)
{
    SetLook({true, 10, 0x00FFFF, 80});
    Form.show();
    Form.RouteVisibleCB->click();
    EXPECT_TRUE(Form.ApplyBtn->isEnabled());
    EXPECT_TRUE(Form.CancelBtn->isEnabled());
    Form.RouteLineWidthSE->setFocus();
    // A width of 10 shows as 5, and two steps down make it 3, which is stored as 8.
    QTest::keyClick(Form.RouteLineWidthSE, Qt::Key_Down);
    QTest::keyClick(Form.RouteLineWidthSE, Qt::Key_Down);
    Form.AvgSpeedCB->setCurrentIndex(2);

    // Watched from here on, so the changes made by SetLook are not counted among those of Apply.
    Log.Watch(Routes.get());
    Click(Form.ApplyBtn);
    EXPECT_TRUE(Form.isVisible());
    ExpectLook({false, 8, 0x00FFFF, 30});
    // The caption of a leg tells its travel time at the new speed: 15 km at 30 km/h.
    EXPECT_EQ(Legs[0]->GetName(), "New Route [Distance 15.00km, Travel time 0:30]. Continue on to");
    EXPECT_FALSE(Form.ApplyBtn->isEnabled());
    EXPECT_FALSE(Form.CancelBtn->isEnabled());
    // The planner and each leg notify once, after the bracket.
    EXPECT_EQ(Log.Flags.size(), 1 + Legs.size());

    // After an Apply, going back to the list's old entry is a change like any other.
    Form.AvgSpeedCB->setCurrentIndex(7);
    // 80 km/h was the speed first loaded, but 30 has been applied since, so the form must not take
    // the old entry for "unchanged".
    Click(Form.OKBtn);
    ExpectLook({false, 8, 0x00FFFF, 80});
}

TEST_F(RouteSettingsTest, CancelLeavesThePlannerAndReopeningReloads)
{
    SetLook({true, 10, 0x00FFFF, 75});
    Form.show();
    Form.RouteVisibleCB->click();
    // This would be stored as 25, so a Cancel that wrote anything would show in the width.
    Form.RouteLineWidthSE->setValue(20);
    Form.AvgSpeedCB->setCurrentIndex(0);
    Click(Form.CancelBtn);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.result(), mrCancel);
    ExpectPlanner({true, 10, 0x00FFFF, 75});
    for (size_t i = 0; i < Legs.size(); ++i) { // the legs keep their own look as well
        EXPECT_EQ(Legs[i]->GetLineWidth(), 3 + i);
        EXPECT_EQ(Legs[i]->GetAverageSpeed(), float(55 + i));
    }

    Form.show();
    EXPECT_TRUE(Form.RouteVisibleCB->isChecked());
    EXPECT_EQ(Form.RouteLineWidthSE->value(), 5);
    EXPECT_EQ(Form.AvgSpeedCB->currentText(), "75 km/h");
    EXPECT_FALSE(Form.ApplyBtn->isEnabled());

    // Leaving the loaded entry and coming back to it keeps the stored speed.
    Form.AvgSpeedCB->setCurrentIndex(0);
    // 75 lies between the steps of the list, so its entry is looked up by its text and not by a
    // fixed index.
    Form.AvgSpeedCB->setCurrentIndex(Form.AvgSpeedCB->findText("75 km/h"));
    EXPECT_TRUE(Form.ApplyBtn->isEnabled());
    Click(Form.OKBtn);
    EXPECT_EQ(Routes->GetAverageTravelSpeed(), 75);
    Form.show();
    // An ordinary choice must still go through after the stored speed was kept: index 5 is 60
    // km/h.
    Form.AvgSpeedCB->setCurrentIndex(5);
    Click(Form.OKBtn);
    ExpectLook({true, 10, 0x00FFFF, 60});
}

TEST_F(RouteSettingsTest, ClickingTheSwatchChoosesTheColour)
{
    struct Case {
        bool accept;
        TColor stored;
    } cases[] = {{true, 0x3366CC}, {false, 0x00FFFF}};
    for (const Case& c : cases) {
        SetLook({true, 10, 0x00FFFF, 80});
        Form.show();
        // The dialog is given the same colour in both cases; only the way it closes differs. After
        // its Cancel the swatch keeps yellow, Apply stays off, and OK writes yellow again.
        AnswerColourDialog(0x3366CC, c.accept);
        QTest::mouseClick(Form.RouteLineColorShape, Qt::LeftButton);
        EXPECT_EQ(DialogStart, QColor(0xFF, 0xFF, 0x00)); // 0x00FFFF is yellow (BGR)
        EXPECT_EQ(Form.GetSwatchColor(), c.stored);
        EXPECT_EQ(Form.ApplyBtn->isEnabled(), c.accept);
        Click(Form.OKBtn);
        ExpectLook({true, 10, c.stored, 80});
    }
}
