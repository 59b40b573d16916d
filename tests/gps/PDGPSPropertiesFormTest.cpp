/*
 * Drives the GPS properties dialog with real mouse and key events and checks what reaches the unit
 * and the receiver behind it. The fixture builds a chain: the form edits a unit, the unit connects
 * through the controller, and the controller's filter passes the commands to a fake receiver that
 * logs them as strings. Tests therefore look at three places: the controls, the unit's getters and
 * the log in Gps.Calls. The controller is a singleton, so it is set up before the units are made
 * and deleted after each test.
 */
#include "gps/PDGPSPropertiesForm.h"

#include "gps/GPSController.h"
#include "gps/GPSUnits.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/FakeNMEAGPS.h"
#include "tests/support/KeyTyping.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A GPS unit under a fresh controller over a fake receiver, and the form that edits it.
class GPSPropertiesFormTest : public MapObjectTest {
protected:
    // The controller gets a factory, not a filter: the lambda runs when the controller wants a
    // source and points the new filter at the fixture's own Gps. It captures this, so the
    // controller must not outlive the fixture.
    void SetUp() override
    {
        MapObjectTest::SetUp();
        TKCGPSController* c = TKCGPSController::Instance();
        c->SetSourceClass([this] {
            auto filter = std::make_unique<TNMEAGPSFilter>();
            filter->SetSource(&Gps);
            return filter;
        });
        Root = NewItem<TPDGPSPoints>(nullptr, 1, "GPS Units");
        Unit = NewUnit("Garmin");
        Form = std::make_unique<TPDGPSPropertiesForm>();
    }
    // Things go in reverse order of dependence: the form that refers to a unit, then the tree that
    // holds the units, then the controller whose filter points at Gps. Only then does the base
    // fixture clean up.
    void TearDown() override
    {
        Form.reset();
        Root.reset();
        delete TKCGPSController::AccessInstance(0);
        MapObjectTest::TearDown();
    }
    // The child is made from its class code, as the tree creates items, and then cast to the unit
    // type. The returned pointer is borrowed: the fixture frees only Root.
    TPDGPSPoint* NewUnit(const std::string& Name)
    {
        auto* unit = dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        EXPECT_NE(unit, nullptr);
        unit->SetName(Name);
        return unit;
    }
    // Shown as the user sees it, so that clicks land where the controls are drawn.
    void ShowOn(int32_t Pages)
    {
        Form->ShowGPSPoint(Unit, Pages, false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    // The match must be exact and unique, since "600" is also part of "9600". Scrolling comes
    // before the rectangle is read, because visualItemRect is in viewport coordinates and a row
    // out of view would put the click outside the viewport.
    static void ClickRow(QListWidget* List, const char* Text)
    {
        const QList<QListWidgetItem*> found = List->findItems(Text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << Text;
        List->scrollToItem(found.first());
        QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::NoModifier,
                          List->visualItemRect(found.first()).center());
    }
    static void ClickRadio(QButtonGroup* Group, int Id)
    {
        QTest::mouseClick(Group->button(Id), Qt::LeftButton);
    }
    // Ctrl+A selects the old text, so the first typed character replaces it. Without that the new
    // name would be added to the old one.
    static void Retype(QLineEdit* Edit, const QString& Text)
    {
        Edit->setFocus();
        QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
        TypeText(Edit, Text);
    }
    // Reads the selection and not the current row, and gives -1 when nothing is selected. The
    // tests use that to tell that a list has no row for the unit's value.
    static int SelectedRow(QListWidget* List)
    {
        const QList<QListWidgetItem*> s = List->selectedItems();
        return s.isEmpty() ? -1 : List->row(s.first());
    }

    // Declared first, so it is destroyed last among the members, after the objects that may still
    // refer to it.
    FakeNMEAGPS Gps;
    std::unique_ptr<TPDGPSPoints> Root;
    TPDGPSPoint* Unit = nullptr;
    std::unique_ptr<TPDGPSPropertiesForm> Form;
};

} // namespace

TEST_F(GPSPropertiesFormTest, TheFormIsLaidOutAsDesigned)
{
    EXPECT_EQ(Form->windowTitle(), "GPS Properties");
    EXPECT_EQ(Form->GetUnit(), nullptr);
    EXPECT_EQ(Form->SBRecording->text(), "Recording");
    EXPECT_TRUE(Form->SBRecording->isCheckable());
    struct Bar {
        QSlider* Slider;
        int Max, Ticks;
    } bars[] = {{Form->TBMovement, 100, 5}, {Form->TBTime, 60, 3}};
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.Slider->objectName().toStdString());
        EXPECT_EQ(b.Slider->minimum(), 0);
        EXPECT_EQ(b.Slider->maximum(), b.Max);
        EXPECT_EQ(b.Slider->tickInterval(), b.Ticks);
    }
    EXPECT_EQ(Form->CBStayOnScreen->text(), "Adjust Map to keep GPS visible");
    EXPECT_EQ(Form->CBPropertiesAutoDetect->text(), "Auto Detect Settings");
    auto texts = [](QListWidget* List) {
        std::vector<std::string> t;
        for (int i = 0; i < List->count(); ++i)
            t.push_back(List->item(i)->text().toStdString());
        return t;
    };
    // The order counts as well as the texts, since the other tests expect values by row: 4800 is
    // row 3 and 19200 row 5.
    EXPECT_EQ(texts(Form->LBPropertiesBaudRate),
              (std::vector<std::string>{"300", "600", "1200", "4800", "9600", "19200"}));
    EXPECT_EQ(texts(Form->LBPropertiesCOMPort),
              (std::vector<std::string>{"COM 1", "COM 2", "COM 3", "COM 4"}));
    EXPECT_EQ(texts(Form->LBPropertiesParity),
              (std::vector<std::string>{"None", "Odd", "Even", "Mark", "Space"}));
    EXPECT_EQ(Form->RGPropertiesDatabits->button(0)->text(), "7 Databits");
    EXPECT_EQ(Form->RGPropertiesDatabits->button(1)->text(), "8 Databits");
    EXPECT_EQ(Form->RGPropertiesStopbits->button(0)->text(), "1 Stopbit");
    EXPECT_EQ(Form->RGPropertiesStopbits->button(1)->text(), "2 Stopbits");
    EXPECT_EQ(Form->ConnectBtn->text(), "Connect");
    EXPECT_EQ(Form->Button1->text(), "&Close");
    // Nothing to edit before a unit is bound.
    EXPECT_FALSE(Form->Notebook->isEnabled());
    // The handler is called directly because a click could not get through the disabled notebook.
    // With no unit bound it must send nothing to the receiver.
    Form->ConnectBtnClick();
    EXPECT_TRUE(Gps.Calls.empty());
}

// Loading must be one-way. The controls hold less than the unit does, so if filling them set off
// their change handlers, a sensitivity of 12.5 would come back as 12 and an unlisted baud rate
// would be lost.
TEST_F(GPSPropertiesFormTest, ShowingLoadsTheUnitWithoutChangingIt)
{
    struct Case {
        const char* Name;
        uint16_t Baud;
        uint16_t DataBits, StopBits;
        double Sensitivity, StopTime;
        // These are the expected control states, with -1 for no row selected or no button checked.
        // Fractions round to the nearest step with halves going to the even one, so 12.5 shows as
        // 12, 13.5 as 14 and 2.5 as 2. Values past a slider's end stop there: 250 shows as 100 and
        // 600 as 60.
        int BaudRow, DataItem, StopItem, Movement, Time;
    } cases[] = {
        {"as made", 4800, 8, 1, 10.0, 30.0, 3, 1, 0, 10, 30},
        {"2400 baud is not listed", 2400, 7, 2, 12.5, 2.5, -1, 0, 1, 12, 2},
        {"the ends of the lists", 19200, 8, 2, 13.5, 60.0, 5, 1, 1, 14, 60},
        {"values the controls cannot show", 300, 5, 3, 250.0, 600.0, 0, -1, -1, 100, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // From the second pass on, the form is already bound to this unit, so the pass also checks
        // that showing the same unit again reloads the controls.
        Unit->SetPortBaud(c.Baud);
        Unit->SetPortDataBits(c.DataBits);
        Unit->SetPortStopBits(c.StopBits);
        Unit->SetSensitivity(c.Sensitivity);
        Unit->SetStopTime(c.StopTime);
        Unit->SetPort(cnCOM3);
        Unit->SetPortParity(cpMark);
        Unit->SetAutoDetect(false);
        Unit->SetStayOnScreen(false);
        Unit->SetRecording(true);
        TNotifyLog log;
        // Watching starts after the setters above, so a flag in the log can only come from showing
        // the form.
        log.Watch(Unit);
        Form->ShowGPSPoint(Unit, 2, false);
        EXPECT_TRUE(log.Flags.empty());
        EXPECT_EQ(Unit->GetPortBaud(), c.Baud);
        EXPECT_EQ(Unit->GetPortDataBits(), c.DataBits);
        EXPECT_EQ(Unit->GetPortStopBits(), c.StopBits);
        EXPECT_EQ(Unit->GetSensitivity(), c.Sensitivity);
        EXPECT_EQ(Unit->GetStopTime(), c.StopTime);

        EXPECT_EQ(Form->windowTitle(), "Garmin");
        EXPECT_EQ(Form->EBGPSName->text(), "Garmin");
        EXPECT_EQ(Form->GPSNameEdit->text(), "Garmin");
        EXPECT_TRUE(Form->SBRecording->isChecked());
        EXPECT_FALSE(Form->CBStayOnScreen->isChecked());
        EXPECT_FALSE(Form->CBPropertiesAutoDetect->isChecked());
        EXPECT_EQ(SelectedRow(Form->LBPropertiesBaudRate), c.BaudRow);
        // Rows count from zero, so COM 3 is row 2 and Mark, the fourth parity, is row 3.
        EXPECT_EQ(SelectedRow(Form->LBPropertiesCOMPort), 2);
        EXPECT_EQ(SelectedRow(Form->LBPropertiesParity), 3);
        EXPECT_EQ(Form->RGPropertiesDatabits->checkedId(), c.DataItem);
        EXPECT_EQ(Form->RGPropertiesStopbits->checkedId(), c.StopItem);
        EXPECT_EQ(Form->TBMovement->value(), c.Movement);
        EXPECT_EQ(Form->TBTime->value(), c.Time);
        // The log lives for one pass only, so it is taken off the unit before the next pass
        // changes the unit again.
        TKObserverManager::Instance()->DeregisterObserver(
            &log, Unit, TKObserverCallback(&log, &TNotifyLog::OnNotify));
    }
}

// There is no apply step: the unit is read straight after the input event. The rows share one unit
// and build on each other, so each row must ask for a value the unit does not hold yet, or it
// would pass without the control doing anything.
TEST_F(GPSPropertiesFormTest, EveryControlWritesToTheUnitAtOnce)
{
    // A new unit already has 8 data bits, so the "8 Databits" row would prove nothing without
    // this.
    Unit->SetPortDataBits(7);
    using Check = std::function<bool(TPDGPSPoint*)>;
    struct Case {
        const char* Name;
        int32_t Pages;
        std::function<void(TPDGPSPropertiesForm&)> Act;
        Check Stored;
    } cases[] = {
        {"2 Stopbits", 2, [](auto& f) { ClickRadio(f.RGPropertiesStopbits, 1); },
         [](auto* u) { return u->GetPortStopBits() == 2; }},
        {"8 Databits", 2, [](auto& f) { ClickRadio(f.RGPropertiesDatabits, 1); },
         [](auto* u) { return u->GetPortDataBits() == 8; }},
        {"9600 baud", 2, [](auto& f) { ClickRow(f.LBPropertiesBaudRate, "9600"); },
         [](auto* u) { return u->GetPortBaud() == 9600; }},
        {"COM 3", 2, [](auto& f) { ClickRow(f.LBPropertiesCOMPort, "COM 3"); },
         [](auto* u) { return u->GetPort() == cnCOM3; }},
        {"Space parity", 2, [](auto& f) { ClickRow(f.LBPropertiesParity, "Space"); },
         [](auto* u) { return u->GetPortParity() == cpSpace; }},
        {"auto detect off", 2,
         [](auto& f) { QTest::mouseClick(f.CBPropertiesAutoDetect, Qt::LeftButton); },
         [](auto* u) { return !u->GetAutoDetect(); }},
        {"renamed on the port page", 2,
         [](auto& f) { Retype(f.GPSNameEdit, QString::fromUtf8("Tūī")); },
         [](auto* u) { return u->GetName() == "Tūī"; }},
        {"recording", 1, [](auto& f) { QTest::mouseClick(f.SBRecording, Qt::LeftButton); },
         [](auto* u) { return u->GetRecording(); }},
        {"map not kept on the unit", 1,
         [](auto& f) { QTest::mouseClick(f.CBStayOnScreen, Qt::LeftButton); },
         [](auto* u) { return !u->GetStayOnScreen(); }},
        {"movement at its end", 1,
         [](auto& f) {
             // The slider needs the focus to take the key. End moves it to its maximum, which is
             // 100.
             f.TBMovement->setFocus();
             QTest::keyClick(f.TBMovement, Qt::Key_End);
         },
         [](auto* u) { return u->GetSensitivity() == 100.0; }},
        {"stop time one step down", 1,
         [](auto& f) {
             // One step is one unit of stop time: a new unit has 30, so a single Left gives 29.
             f.TBTime->setFocus();
             QTest::keyClick(f.TBTime, Qt::Key_Left);
         },
         [](auto* u) { return u->GetStopTime() == 29.0; }},
        {"renamed on the behaviour page", 1, [](auto& f) { Retype(f.EBGPSName, "Etrex"); },
         [](auto* u) { return u->GetName() == "Etrex"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The page has to be in front before the action, since the controls of the other page are
        // not on screen to be clicked.
        ShowOn(c.Pages);
        c.Act(*Form);
        EXPECT_TRUE(c.Stored(Unit));
    }
}

TEST_F(GPSPropertiesFormTest, PageFlagsPickThePage)
{
    // Pages is a set of bits: 1 asks for the behaviour page and 2 for the port page. With both set
    // (3) the behaviour page wins, and 4, which holds neither bit, leaves the port page in front.
    struct Case {
        int32_t Pages;
        const char* Before;
        const char* Shown;
    } cases[] = {
        {1, "GPSProperties", "GPSBehaviour"},
        {2, "GPSBehaviour", "GPSProperties"},
        {3, "GPSProperties", "GPSBehaviour"},
        {4, "GPSProperties", "GPSProperties"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pages);
        // Brings up the Before page first. For the first three rows it differs from the expected
        // one, or the switch could not be seen.
        Form->ShowGPSPoint(Unit, std::string(c.Before) == "GPSBehaviour" ? 1 : 2, false);
        ASSERT_EQ(Form->ActivePage(), c.Before);
        Form->ShowGPSPoint(Unit, c.Pages, false);
        EXPECT_EQ(Form->ActivePage(), c.Shown);
        EXPECT_EQ(Form->Notebook->currentWidget()->objectName().toStdString(), c.Shown);
        EXPECT_TRUE(Form->isVisible());
    }
    // Pages 0 only hides, and keeps the unit.
    Form->ShowGPSPoint(nullptr, 0, false);
    // The null passed along with 0 does not unbind anything. The second call below shows that
    // hiding is no toggle: a hidden form stays hidden.
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->GetUnit(), Unit);
    Form->ShowGPSPoint(nullptr, 0, false);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(GPSPropertiesFormTest, ShownModallyItRunsUntilClosed)
{
    // Showing without modality first: the modal show hides it and runs it again.
    ShowOn(1);
    // A second unit, so that the checks can tell which one the modal run wrote to.
    TPDGPSPoint* other = NewUnit("Magellan");
    bool seen = false;
    // Must be arranged before the modal call, which does not return until the form is closed. The
    // callback does its work inside that call, and its click on Button1 is what lets the test go
    // on. The seen flag catches the case where the callback did not run at all.
    WhenShown<TPDGPSPropertiesForm>([&](TPDGPSPropertiesForm* f) {
        seen = true;
        EXPECT_EQ(f->ActivePage(), "GPSProperties");
        EXPECT_EQ(f->GPSNameEdit->text(), "Magellan");
        ClickRow(f->LBPropertiesBaudRate, "1200");
        QTest::mouseClick(f->Button1, Qt::LeftButton);
    });
    Form->ShowGPSPoint(other, 2, true);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(other->GetPortBaud(), 1200);
    // The unit bound before the modal run keeps its baud rate, so rebinding redirected the edits.
    EXPECT_EQ(Unit->GetPortBaud(), 4800);
    // Escape closes it too.
    WhenShown<TPDGPSPropertiesForm>(
        [](TPDGPSPropertiesForm* f) { QTest::keyClick(f, Qt::Key_Escape); });
    Form->ShowGPSPoint(other, 1, true);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(GPSPropertiesFormTest, ConnectSwitchesTheUnitAndTheCaption)
{
    struct Case {
        const char* Name;
        bool AutoDetect;
        // The commands the receiver must get, in this order. When searching, the stored port
        // settings are not sent at all. Otherwise the search is switched off first and each
        // setting goes out before activation. The port number counts from zero, so cnCOM2 is "port
        // 1".
        std::vector<std::string> Calls;
    } cases[] = {
        {"searching", true, {"active 1"}},
        {"stored settings",
         false,
         {"autosearch 0", "port 1", "baud 9600", "parity 2", "databits 7", "stopbits 2",
          "active 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The log keeps growing across passes, so it is emptied before each sequence that is
        // compared as a whole.
        Gps.Calls.clear();
        Unit->SetAutoDetect(c.AutoDetect);
        Unit->SetPort(cnCOM2);
        Unit->SetPortBaud(9600);
        Unit->SetPortParity(cpEven);
        Unit->SetPortDataBits(7);
        Unit->SetPortStopBits(2);
        ShowOn(2);
        EXPECT_EQ(Form->ConnectBtn->text(), "Connect");
        QTest::mouseClick(Form->ConnectBtn, Qt::LeftButton);
        // Connecting only makes the unit wait, yet the caption already offers to disconnect. It
        // follows the request and not the arrival of a position.
        EXPECT_TRUE(Unit->IsWaiting());
        EXPECT_EQ(Form->ConnectBtn->text(), "Disconnect");
        EXPECT_EQ(Gps.Calls, c.Calls);
        // Showing the unit again keeps the caption it has.
        Form->ShowGPSPoint(Unit, 1, false);
        EXPECT_EQ(Form->ConnectBtn->text(), "Disconnect");
        Gps.Calls.clear();
        QTest::mouseClick(Form->ConnectBtn, Qt::LeftButton);
        EXPECT_FALSE(Unit->IsWaiting() || Unit->IsActive());
        EXPECT_EQ(Form->ConnectBtn->text(), "Connect");
        EXPECT_EQ(Gps.Calls, (std::vector<std::string>{"active 0"}));
    }
    // An active unit disconnects as well.
    Unit->SetActive(true);
    // The position brings the unit to the active state, which the rows above did not reach: they
    // disconnected while it was still waiting.
    Unit->SetPosition(6023150, 2510000, 46000.5, 0);
    ASSERT_TRUE(Unit->IsActive());
    Form->ShowGPSPoint(Unit, 1, false);
    EXPECT_EQ(Form->ConnectBtn->text(), "Disconnect");
    QTest::mouseClick(Form->ConnectBtn, Qt::LeftButton);
    EXPECT_FALSE(Unit->IsActive());
    EXPECT_EQ(Form->ConnectBtn->text(), "Connect");
}

// The form does not own its unit, so it has to notice when the unit goes away. It then drops the
// pointer, disables the controls and puts the caption back, though the unit was connected when it
// was freed.
TEST_F(GPSPropertiesFormTest, AUnitFreedWhileShownLeavesTheFormWithNone)
{
    ShowOn(2);
    Unit->SetActive(true);
    Form->ShowGPSPoint(Unit, 2, false);
    ASSERT_EQ(Form->ConnectBtn->text(), "Disconnect");
    delete Unit; // the preferences' "Delete" frees a unit without asking
    // Cleared because the fixture's pointer would otherwise dangle. TearDown does not use it.
    Unit = nullptr;
    EXPECT_EQ(Form->GetUnit(), nullptr);
    EXPECT_FALSE(Form->Notebook->isEnabled());
    EXPECT_FALSE(Form->ConnectBtn->isEnabled());
    EXPECT_EQ(Form->ConnectBtn->text(), "Connect");
    // What is left on the controls reaches nothing.
    Form->ConnectBtnClick();
    // Disabling a widget stops the user but not calls from code, so these lines still change the
    // controls and must do no harm with no unit bound.
    Form->TBMovement->setValue(40);
    Form->GPSNameEdit->setText("gone");
    Form->LBPropertiesBaudRate->setCurrentRow(0);
    // Another unit is edited as usual.
    Unit = NewUnit("Second");
    ShowOn(2);
    EXPECT_TRUE(Form->Notebook->isEnabled());
    ClickRow(Form->LBPropertiesBaudRate, "600");
    EXPECT_EQ(Unit->GetPortBaud(), 600);
}
