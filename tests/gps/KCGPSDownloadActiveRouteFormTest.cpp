/*
 * Drives the route download question as a user would and checks both the answer and what a GPS
 * unit does with it. ShowChoice returns only once the form is answered, so each test first hands
 * WhenShown a callback that clicks or types in the open form. The first two tests use the form
 * directly. The last one installs it in the controller through its factory, sends a route through
 * a fake receiver and follows it until the unit holds a plotted line.
 */
#include "gps/KCGPSDownloadActiveRouteForm.h"

#include "gps/GPSPlottedLine.h"
#include "gps/GPSUnits.h"
#include "gps/WaypointList.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/FakeNMEAGPS.h"
#include "tests/support/KeyTyping.h"
#include "tests/support/MessageCatcher.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(DownloadActiveRouteForm, TheAnswerIsTheChosenKindOrNone)
{
    // Choice is the expected result of ShowChoice: 1 for points, 2 for a line, 3 for icons, and 0
    // when the question is declined. A radio button picked before No or Escape must not leak into
    // the result, so RBLine followed by BNo still gives 0.
    struct Case {
        const char* Name;
        const char* Radio;  // none: leave the default
        const char* Button; // none: Escape
        int32_t Choice;
    } cases[] = {
        {"points by default", nullptr, "BYes", 1},
        {"a line", "RBLine", "BYes", 2},
        {"icons", "RBIcon", "BYes", 3},
        {"points again", "RBPoints", "BYes", 1},
        {"no", "RBLine", "BNo", 0},
        {"closed", "RBIcon", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new form for each case keeps the radio button chosen in one case from becoming the
        // starting state of the next.
        TKCGPSDownloadActiveRouteForm form;
        EXPECT_EQ(form.windowTitle(), "Active Route Download");
        EXPECT_EQ(form.QuestionLabel->text(),
                  "Would you like to download the waypoints in the active route?");
        EXPECT_EQ(form.GetRouteName(), "New Route");
        EXPECT_TRUE(form.RBPoints->isChecked());
        WhenShown<TKCGPSDownloadActiveRouteForm>([&](TKCGPSDownloadActiveRouteForm* f) {
            if (c.Radio)
                QTest::mouseClick(f->findChild<QRadioButton*>(c.Radio), Qt::LeftButton);
            if (c.Button)
                QTest::mouseClick(f->findChild<QPushButton*>(c.Button), Qt::LeftButton);
            else
                QTest::keyClick(f, Qt::Key_Escape);
        });
        EXPECT_EQ(form.ShowChoice(), c.Choice);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(DownloadActiveRouteForm, TheRouteNameIsWhatTheUserTyped)
{
    TKCGPSDownloadActiveRouteForm form;
    WhenShown<TKCGPSDownloadActiveRouteForm>([](TKCGPSDownloadActiveRouteForm* f) {
        f->EBNewRouteName->setFocus();
        // Ctrl+A selects the default "New Route", so the typed text replaces it instead of being
        // added to it.
        QTest::keyClick(f->EBNewRouteName, Qt::Key_A, Qt::ControlModifier);
        TypeText(f->EBNewRouteName, QString::fromUtf8("Ōhau Track"));
        // Enter answers Yes.
        QTest::keyClick(f->EBNewRouteName, Qt::Key_Return);
    });
    EXPECT_EQ(form.ShowChoice(), 1);
    EXPECT_EQ(form.GetRouteName(), "Ōhau Track");
    // The next question starts from the last answer's name.
    WhenShown<TKCGPSDownloadActiveRouteForm>(
        [](TKCGPSDownloadActiveRouteForm* f) { QTest::mouseClick(f->BNo, Qt::LeftButton); });
    EXPECT_EQ(form.ShowChoice(), 0);
    EXPECT_EQ(form.GetRouteName(), "Ōhau Track");
}

// The form made through its factory is the one a GPS unit asks when its receiver sends a route.
class DownloadActiveRouteFormUnitTest : public MapObjectTest {};

TEST_F(DownloadActiveRouteFormUnitTest, AUnitTakesTheRouteAsAnswered)
{
    SetRouteDownloadGuard(false);
    FakeNMEAGPS gps;
    TKCGPSController* c = TKCGPSController::Instance();
    // The factory captures gps by reference, so gps has to outlive the controller that keeps this
    // function. The controller is deleted at the end of the test, while gps is still in scope.
    c->SetSourceClass([&gps] {
        auto filter = std::make_unique<TNMEAGPSFilter>();
        filter->SetSource(&gps);
        return filter;
    });
    c->SetDownloadFormClass(TKCGPSDownloadActiveRouteForm::FormClass());
    {
        auto root = NewItem<TPDGPSPoints>(nullptr, 1, "GPS Units");
        auto* unit = dynamic_cast<TPDGPSPoint*>(root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        ASSERT_NE(unit, nullptr);
        unit->SetActive(true);
        gps.Status(nsDecoded);
        TWaypointList route;
        // The names go in first and Finish closes the list; positions are then filled in by name.
        route.AddPending("A");
        route.AddPending("B");
        route.Finish();
        route.SetPosition("A", -45.41, -167.72);
        route.SetPosition("B", -45.42, -167.70);

        bool asked = false;
        WhenShown<TKCGPSDownloadActiveRouteForm>([&](TKCGPSDownloadActiveRouteForm* f) {
            asked = true;
            QTest::mouseClick(f->RBLine, Qt::LeftButton);
            f->EBNewRouteName->setText("Kepler");
            QTest::mouseClick(f->BYes, Qt::LeftButton);
        });
        MessageCatcher boxes;
        ASSERT_TRUE(gps.ActiveRoute("1", route));
        // Asked from the event loop, once the receiver's event is over.
        EXPECT_FALSE(asked);
        // Waiting runs the event loop, which lets the question appear and be answered. The wait
        // ends when the unit has no route left to take, or fails after 60 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !unit->HasRouteToTake(); }, 60000));
        EXPECT_TRUE(asked);
        EXPECT_TRUE(boxes.Texts().empty());
        ASSERT_EQ(unit->GetCount(), 1);
        // Answering with RBLine gives one child holding both waypoints as vertices, not one child
        // per waypoint.
        auto* line = dynamic_cast<TPDGPSPlottedLine*>(unit->GetItem(0));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetName(), "Kepler");
        EXPECT_EQ(line->VertexCount(), 2);
        EXPECT_EQ(GetShapePartKind(line->GetMapData(), 1), skPolyline);
        EXPECT_EQ(c->GetDownloadForm()->GetRouteName(), "Kepler");
    }
    // Runs after the inner block, so the unit tree and the route are gone before the controller
    // is.
    delete TKCGPSController::AccessInstance(0);
    SetRouteDownloadGuard(false);
}
