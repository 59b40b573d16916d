/*
 * Edits one GPS unit at a time through two stacked pages of controls. The constructor builds both
 * pages and links each control's change signal to Store, which passes the new value to the bound
 * unit. ShowGPSPoint runs the other way: it binds a unit, picks a page and has LoadControls copy
 * the unit's values into the controls, with FLoading set so that the signals this causes write
 * nothing back. Bind keeps the observer registration in step with FUnit, and UnitChanged lets go
 * of a unit that is being destroyed.
 */
#include "gps/PDGPSPropertiesForm.h"
#include "platform/widgets/Screen.h"

#include "gps/GPSUnits.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/items/KObserverManager.h"
#include "platform/core/QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The row text is the value: it is parsed when a row is picked and searched for when a unit is
// loaded. Entries must be plain decimal numbers up to 65535, as the rate is stored in 16 bits.
const char* const BaudRates[] = {"300", "600", "1200", "4800", "9600", "19200"};
// The row number is cast to TCommName and back, so the order here must follow that type's values.
const char* const COMPorts[] = {"COM 1", "COM 2", "COM 3", "COM 4"};
// Rows stand for TCommParity values in the same way: picking "Even" stores TCommParity(2).
const char* const Parities[] = {"None", "Odd", "Even", "Mark", "Space"};

template <size_t N>
QListWidget* NewList(QWidget* Parent, const char* Name, const char* const (&Items)[N])
{
    auto* list = new QListWidget(Parent);
    list->setObjectName(Name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const char* item : Items)
        list->addItem(item);
    return list;
}

// A titled box of radio buttons whose group numbers them from 0.
QGroupBox* NewRadioGroup(QWidget* Parent, const char* Name, const char* Title,
                         std::initializer_list<const char*> Items, QButtonGroup*& Group)
{
    auto* box = new QGroupBox(Title, Parent);
    box->setObjectName(Name);
    // The box owns the group, so the pointer handed back through Group is valid only as long as
    // the box lives.
    Group = new QButtonGroup(box);
    Group->setObjectName(Name);
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const char* item : Items) {
        auto* button = new QRadioButton(item, box);
        Group->addButton(button, id++);
        layout->addWidget(button);
    }
    return box;
}

// A track bar with its caption above and the end labels below.
QSlider* NewTrackBar(QWidget* Parent, QGridLayout* Grid, int Row, const char* Name,
                     const char* Caption, int Max, int Ticks, const char* Low, const char* High)
{
    // Uses three grid rows starting at Row: caption, bar, end labels. A bar placed at row 1
    // therefore leaves row 4 as the next free one.
    auto* bar = new QSlider(Qt::Horizontal, Parent);
    bar->setObjectName(Name);
    bar->setRange(0, Max);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(Ticks);
    auto* high = new QLabel(High, Parent);
    high->setAlignment(Qt::AlignRight);
    Grid->addWidget(new QLabel(Caption, Parent), Row, 0, 1, 2);
    Grid->addWidget(bar, Row + 1, 0, 1, 2);
    Grid->addWidget(new QLabel(Low, Parent), Row + 2, 0);
    Grid->addWidget(high, Row + 2, 1);
    return bar;
}

void CheckButton(QButtonGroup* Group, int32_t Id)
{
    // An id outside the group (7 or 8 data bits, 1 or 2 stop bits) shows no choice.
    Group->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, which is why exclusivity is lifted
    // around this loop. With 5 data bits the caller passes 5 - 7 = -2, no id matches and both
    // buttons end up off.
    for (QAbstractButton* b : Group->buttons())
        b->setChecked(Group->id(b) == Id);
    // Exclusive again, so that a click on one button releases the other.
    Group->setExclusive(true);
}

// Shows Row as the choice, or no choice at all when the list has no such row, so that a value the
// list cannot show does not leave the previous unit's row marked.
void SelectRow(QListWidget* List, int32_t Row)
{
    if (Row < 0 || Row >= List->count()) {
        // The current row and the selection are separate states in Qt, so both are cleared. The
        // row handlers ignore the -1 this may send them.
        List->setCurrentRow(-1);
        List->clearSelection();
    } else {
        List->setCurrentRow(Row);
    }
}

// Sliders hold whole numbers, so a fraction is lost in the display only; the unit keeps its exact
// value until the user moves the bar.
int32_t TrackPosition(double Value)
{
    return RoundHalfEven(Value);
}

} // namespace

TPDGPSPropertiesForm::TPDGPSPropertiesForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("PDGPSPropertiesForm");
    setWindowTitle("GPS Properties");

    Notebook = new QStackedWidget(this);
    Notebook->setObjectName("Notebook");
    // The pages are made without a parent; adding them to Notebook below gives it ownership.
    GPSBehaviour = BuildBehaviourPage();
    GPSProperties = BuildPropertiesPage();
    Notebook->addWidget(GPSBehaviour);
    Notebook->addWidget(GPSProperties);

    ConnectBtn = new QPushButton("Connect", this);
    ConnectBtn->setObjectName("ConnectBtn");
    // Push buttons in a QDialog are auto-default, so without this Enter in a name box could press
    // Connect.
    ConnectBtn->setAutoDefault(false);
    connect(ConnectBtn, &QPushButton::clicked, this, [this] { ConnectBtnClick(); });
    Button1 = new QPushButton("&Close", this);
    Button1->setObjectName("Button1");
    Button1->setAutoDefault(false);
    // Hiding also ends a running exec(), so the same button closes the form in both modes. The
    // unit stays bound.
    connect(Button1, &QPushButton::clicked, this, [this] { hide(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ConnectBtn);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Notebook, 1);
    layout->addLayout(buttons);

    // Must come after Notebook and ConnectBtn are made, because Bind disables both when there is
    // no unit.
    Bind(nullptr);
    resize(sizeHint().expandedTo(QSize(320, 0)));
    CentreOnScreen(*this);
}

TPDGPSPropertiesForm::~TPDGPSPropertiesForm()
{
    // Ends the observer registration while the form still exists, so that no later notice reaches
    // a dead object. The child widgets Bind touches are still alive here, as the base class
    // deletes them afterwards.
    Bind(nullptr);
}

QWidget* TPDGPSPropertiesForm::BuildBehaviourPage()
{
    auto* page = new QWidget;
    page->setObjectName("GPSBehaviour");
    auto* grid = new QGridLayout(page);

    SBRecording = new QToolButton(page);
    SBRecording->setObjectName("SBRecording");
    SBRecording->setText("Recording");
    SBRecording->setCheckable(true);
    SBRecording->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // toggled also fires when code changes the state, as LoadControls does; the same holds for the
    // other signals used on these pages. FLoading is what tells loading from a user's edit.
    connect(SBRecording, &QToolButton::toggled, this,
            [this](bool Down) { Store([Down](TPDGPSPoint* u) { u->SetRecording(Down); }); });
    grid->addWidget(SBRecording, 0, 0);

    TBMovement =
        NewTrackBar(page, grid, 1, "TBMovement", "Movement Sensitivity", 100, 5, "0 m", "100 m");
    connect(TBMovement, &QSlider::valueChanged, this,
            [this](int Value) { Store([Value](TPDGPSPoint* u) { u->SetSensitivity(Value); }); });
    TBTime = NewTrackBar(page, grid, 4, "TBTime", "\"Record as stopped\" Time Sensitivity", 60, 3,
                         "0 sec", "60 sec");
    connect(TBTime, &QSlider::valueChanged, this,
            [this](int Value) { Store([Value](TPDGPSPoint* u) { u->SetStopTime(Value); }); });

    auto* nameLabel = new QLabel("Name", page);
    EBGPSName = new QLineEdit(page);
    EBGPSName->setObjectName("EBGPSName");
    nameLabel->setBuddy(EBGPSName);
    // Fires at each change of the text, so the unit is renamed while the user types. Capturing
    // Text by reference is sound because Store runs the lambda before it returns.
    connect(EBGPSName, &QLineEdit::textChanged, this, [this](const QString& Text) {
        Store([&Text](TPDGPSPoint* u) { u->SetName(FromQString(Text)); });
    });
    auto* name = new QHBoxLayout;
    name->addWidget(nameLabel);
    name->addWidget(EBGPSName, 1);
    grid->addLayout(name, 7, 0, 1, 2);

    CBStayOnScreen = new QCheckBox("Adjust Map to keep GPS visible", page);
    CBStayOnScreen->setObjectName("CBStayOnScreen");
    connect(CBStayOnScreen, &QCheckBox::toggled, this,
            [this](bool On) { Store([On](TPDGPSPoint* u) { u->SetStayOnScreen(On); }); });
    grid->addWidget(CBStayOnScreen, 8, 0, 1, 2);
    // The empty row below takes the spare height and keeps the controls together at the top.
    grid->setRowStretch(9, 1);
    return page;
}

QWidget* TPDGPSPropertiesForm::BuildPropertiesPage()
{
    auto* page = new QWidget;
    page->setObjectName("GPSProperties");
    auto* grid = new QGridLayout(page);

    auto* nameLabel = new QLabel("Name", page);
    GPSNameEdit = new QLineEdit(page);
    GPSNameEdit->setObjectName("GPSNameEdit");
    nameLabel->setBuddy(GPSNameEdit);
    connect(GPSNameEdit, &QLineEdit::textChanged, this, [this](const QString& Text) {
        Store([&Text](TPDGPSPoint* u) { u->SetName(FromQString(Text)); });
    });
    auto* name = new QHBoxLayout;
    name->addWidget(nameLabel);
    name->addWidget(GPSNameEdit, 1);
    grid->addLayout(name, 0, 0, 1, 3);

    CBPropertiesAutoDetect = new QCheckBox("Auto Detect Settings", page);
    CBPropertiesAutoDetect->setObjectName("CBPropertiesAutoDetect");
    connect(CBPropertiesAutoDetect, &QCheckBox::toggled, this,
            [this](bool On) { Store([On](TPDGPSPoint* u) { u->SetAutoDetect(On); }); });
    grid->addWidget(CBPropertiesAutoDetect, 1, 0, 1, 3);

    auto* baudLabel = new QLabel("Baud Rate", page);
    LBPropertiesBaudRate = NewList(page, "LBPropertiesBaudRate", BaudRates);
    baudLabel->setBuddy(LBPropertiesBaudRate);
    connect(LBPropertiesBaudRate, &QListWidget::currentRowChanged, this, [this](int Row) {
        // Row is -1 when SelectRow clears the list, and item(-1) would be a null pointer.
        if (Row < 0)
            return;
        const uint16_t baud = uint16_t(LBPropertiesBaudRate->item(Row)->text().toUInt());
        Store([baud](TPDGPSPoint* u) { u->SetPortBaud(baud); });
    });
    LBPropertiesCOMPort = NewList(page, "LBPropertiesCOMPort", COMPorts);
    connect(LBPropertiesCOMPort, &QListWidget::currentRowChanged, this, [this](int Row) {
        if (Row >= 0)
            Store([Row](TPDGPSPoint* u) { u->SetPort(TCommName(Row)); });
    });
    LBPropertiesParity = NewList(page, "LBPropertiesParity", Parities);
    connect(LBPropertiesParity, &QListWidget::currentRowChanged, this, [this](int Row) {
        if (Row >= 0)
            Store([Row](TPDGPSPoint* u) { u->SetPortParity(TCommParity(Row)); });
    });
    // Each list is as wide as its widest entry needs plus a margin, and six rows high, enough for
    // all six baud rates; the shorter lists get the same height so that they line up.
    for (QListWidget* list : {LBPropertiesBaudRate, LBPropertiesCOMPort, LBPropertiesParity})
        list->setFixedSize(list->sizeHintForColumn(0) + 28,
                           list->sizeHintForRow(0) * 6 + 2 * list->frameWidth());
    grid->addWidget(baudLabel, 2, 0);
    grid->addWidget(LBPropertiesBaudRate, 3, 0);
    grid->addWidget(LBPropertiesCOMPort, 3, 1);
    grid->addWidget(LBPropertiesParity, 3, 2);

    grid->addWidget(NewRadioGroup(page, "RGPropertiesDatabits", "Databits",
                                  {"7 Databits", "8 Databits"}, RGPropertiesDatabits),
                    4, 0, 1, 2);
    // Moving the choice toggles two buttons, one off and one on; only the one going on is stored.
    // Ids count from 0, so id 1 becomes 1 + 7 = 8 data bits.
    connect(RGPropertiesDatabits, &QButtonGroup::idToggled, this, [this](int Id, bool On) {
        if (On)
            Store([Id](TPDGPSPoint* u) { u->SetPortDataBits(uint16_t(Id + 7)); });
    });
    grid->addWidget(NewRadioGroup(page, "RGPropertiesStopbits", "Stopbits",
                                  {"1 Stopbit", "2 Stopbits"}, RGPropertiesStopbits),
                    4, 2);
    // Here the offset is 1: id 1 stores 2 stop bits. LoadControls subtracts the same offsets, so
    // both places must change together.
    connect(RGPropertiesStopbits, &QButtonGroup::idToggled, this, [this](int Id, bool On) {
        if (On)
            Store([Id](TPDGPSPoint* u) { u->SetPortStopBits(uint16_t(Id + 1)); });
    });
    grid->setRowStretch(5, 1);
    return page;
}

// Calls Write at once, on the caller's stack; with no unit bound the edit is dropped.
template <class F> void TPDGPSPropertiesForm::Store(F Write)
{
    // Loading shows the unit's values; it must never change them (a baud rate the list lacks,
    // a sensitivity beyond the track bar).
    if (FUnit && !FLoading)
        Write(FUnit);
}

void TPDGPSPropertiesForm::ShowGPSPoint(TPDGPSPoint* Unit, int32_t Pages, bool Modal)
{
    // Unit is ignored here and the present binding is kept.
    if (Pages == 0) {
        if (isVisible())
            hide();
        return;
    }
    // Binding comes first, since the caption and the controls are both read from FUnit.
    Bind(Unit);
    UpdateConnectCaption();
    // With both flags (3) the second test overrides this one; with neither flag the page shown
    // last stays.
    if (Pages & pfProperties)
        Notebook->setCurrentWidget(GPSProperties);
    if (Pages & pfBehaviour)
        Notebook->setCurrentWidget(GPSBehaviour);
    LoadControls();
    if (Modal) {
        // A window already showing does not become modal until it is hidden and shown again.
        // exec() then blocks until the form is hidden.
        hide();
        exec();
    } else {
        show();
    }
}

std::string TPDGPSPropertiesForm::ActivePage() const
{
    // The answer is the object name given in the page builders, so renaming a page there changes
    // what callers get.
    return Notebook->currentWidget()->objectName().toStdString();
}

// Moves the registration from the old unit to the new one. Binding the same unit again changes
// neither, so there is no second registration and notices do not arrive twice.
void TPDGPSPropertiesForm::Bind(TPDGPSPoint* Unit)
{
    const TKObserverCallback callback(this, &TPDGPSPropertiesForm::UnitChanged);
    if (FUnit && FUnit != Unit)
        if (TKObserverManager* m = TKObserverManager::AccessInstance(0))
            m->DeregisterObserver(this, FUnit, callback);
    if (Unit && Unit != FUnit)
        TKObserverManager::Instance()->RegisterObserver(this, Unit, callback,
                                                        cfDestroying | cfAppearance, false);
    // Set only now, because deregistering above still needs the old pointer.
    FUnit = Unit;
    Notebook->setEnabled(FUnit != nullptr);
    ConnectBtn->setEnabled(FUnit != nullptr);
}

void TPDGPSPropertiesForm::UnitChanged(TKObservedItem* Subject, TKObservedItem*, int32_t Flags)
{
    if ((Flags & cfDestroying) && Subject == FUnit) {
        // The unit's registration list goes with it.
        FUnit = nullptr;
        // The controls keep the last values shown but can no longer be used, and Store ignores
        // them while FUnit is null.
        Notebook->setEnabled(false);
        ConnectBtn->setEnabled(false);
        UpdateConnectCaption();
        // Leaves before the rename test, so a notice carrying both flags never asks a dying unit
        // for its name.
        return;
    }
    // Renamed, here or anywhere else: the title follows the name.
    if ((Flags & cfAppearance) && Subject == FUnit)
        setWindowTitle(ToQString(FUnit->GetName()));
}

void TPDGPSPropertiesForm::LoadControls()
{
    // A plain flag, not a counter: each way out of this method has to clear it, or later edits
    // would be silently dropped.
    FLoading = true;
    if (!FUnit) {
        setWindowTitle("GPS Properties");
        FLoading = false;
        return;
    }
    const QString name = ToQString(FUnit->GetName());
    setWindowTitle(name);
    EBGPSName->setText(name);
    GPSNameEdit->setText(name);
    SBRecording->setChecked(FUnit->GetRecording());
    CBStayOnScreen->setChecked(FUnit->GetStayOnScreen());
    TBMovement->setValue(TrackPosition(FUnit->GetSensitivity()));
    TBTime->setValue(TrackPosition(FUnit->GetStopTime()));
    CBPropertiesAutoDetect->setChecked(FUnit->GetAutoDetect());
    // A rate outside the table, such as 2400, finds nothing and leaves no row selected, while the
    // unit keeps 2400.
    const QList<QListWidgetItem*> baud =
        LBPropertiesBaudRate->findItems(QString::number(FUnit->GetPortBaud()), Qt::MatchExactly);
    SelectRow(LBPropertiesBaudRate, baud.isEmpty() ? -1 : LBPropertiesBaudRate->row(baud.first()));
    SelectRow(LBPropertiesCOMPort, int32_t(FUnit->GetPort()));
    SelectRow(LBPropertiesParity, int32_t(FUnit->GetPortParity()));
    // The reverse of the button handlers: 8 data bits give id 1, and 1 stop bit gives id 0.
    CheckButton(RGPropertiesDatabits, int32_t(FUnit->GetPortDataBits()) - 7);
    CheckButton(RGPropertiesStopbits, int32_t(FUnit->GetPortStopBits()) - 1);
    FLoading = false;
}

void TPDGPSPropertiesForm::UpdateConnectCaption()
{
    // A waiting unit counts as on. ConnectBtnClick uses the same test, and the two must agree for
    // the button to do what its caption says.
    const bool on = FUnit && (FUnit->IsActive() || FUnit->IsWaiting());
    ConnectBtn->setText(on ? "Disconnect" : "Connect");
}

void TPDGPSPropertiesForm::ConnectBtnClick()
{
    // The button is disabled without a unit, but this method is public and can be called directly.
    if (!FUnit)
        return;
    FUnit->SetActive(!(FUnit->IsActive() || FUnit->IsWaiting()));
    // Asks the unit again instead of assuming the switch worked, so the caption shows the state it
    // really reached.
    UpdateConnectCaption();
}
