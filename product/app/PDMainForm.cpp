#include "product/app/PDMainForm.h"

#include "appframework/paint/KMOInterfaces.h"
#include "gps/GPSController.h"
#include "mapengine/view/KCIconHintWindow.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/core/QtText.h"
#include "platform/system/UserNotices.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/QtInput.h"
#include "product/app/PDActionControler.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDFormControlerSettings.h"
#include "product/app/PDProgressMessages.h"
#include "product/app/PDSplashForm.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TPDMainForm::TPDMainForm(QWidget* Owner) : TKCAppMainForm(Owner)
{
    setObjectName("PDMainForm");
    setGeometry(123, 59, 780, 550);
    setMinimumSize(400, 400);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainGauge = new QProgressBar(client);
    MainGauge->setObjectName("MainGauge");
    MainGauge->setFixedHeight(2);
    MainGauge->setTextVisible(false);
    MainGauge->setRange(0, 100);
    MainGauge->setValue(0);
    MainGauge->setStyleSheet(QStringLiteral(
        "QProgressBar { border: none; background: palette(button); }"
        "QProgressBar::chunk { background: palette(highlight); }"));
    layout->addWidget(MainGauge);

    MainMap = new TKMOIconMapper(client);
    MainMap->setObjectName("MainMap");
    MainMap->SetIndentBorderStyle(ibsSunken);
    MainMap->SetColorBckGnd(clBlue);
    MainMap->SetColorMapBckGnd(clBlue);
    MainMap->SetColorText(clBtnText);
    MainMap->SetColorGrid(clGray);
    MainMap->SetShowScale(false);
    MainMap->SetShowText(true);
    MainMap->SetShow1ToXScale(false);
    MainMap->SetShowGridText(true);
    MainMap->ShowGridTypeWithCoords = true;
    MainMap->setFocusPolicy(Qt::StrongFocus);
    MainMap->OnMouseUp = [this](QObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        MainMapMouseUp(S, B, Sh, X, Y);
    };
    layout->addWidget(MainMap, 1);
    setCentralWidget(client);
}

TPDMainForm::~TPDMainForm()
{
    BeforeFormDestroy();
}

TPDAppControl* TPDMainForm::Control() const
{
    return dynamic_cast<TPDAppControl*>(AppControl());
}

TKAppControlFactory TPDMainForm::GetAppControlClass()
{
    return [] {
        return std::unique_ptr<TKAppControlHooks>(TKAppControl::AccessInstanceOf<TPDAppControl>(1));
    };
}

TKSplashFactory TPDMainForm::GetSplashFormClass()
{
    return [] { return new TPDSplashForm; };
}

bool TPDMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return TKCAppMainForm::eventFilter(Watched, Event);
    // A key the handling leaves travels on up through the control's parents and meets this
    // filter again there; what the handling does with a key it leaves (hide the hint, clear the
    // selection) may be done twice.
    auto* target = qobject_cast<QWidget*>(Watched);
    if (!target || target->window() != this ||
        qobject_cast<QLineEdit*>(target) || qobject_cast<QAbstractSpinBox*>(target) ||
        qobject_cast<QComboBox*>(target))
        return TKCAppMainForm::eventFilter(Watched, Event);
    auto* keyEvent = static_cast<QKeyEvent*>(Event);
    TPDAppControl* control = Control();
    uint16_t key = VirtualKeyFromQt(*keyEvent);
    if (!control || key == 0 || (type == QEvent::KeyRelease && keyEvent->isAutoRepeat()))
        return TKCAppMainForm::eventFilter(Watched, Event);
    const TShiftState shift = ShiftStateFromQt(keyEvent->modifiers());
    if (type == QEvent::KeyPress)
        control->MainFormKeyDown(this, key, shift);
    else
        control->MainFormKeyUp(this, key, shift);
    return key == 0;
}

void TPDMainForm::BeforeFirstShow()
{
    if (TPDAppControl* control = Control())
        control->AttachMainMap(MainMap);
    qApp->installEventFilter(this);
    TKCAppMainForm::BeforeFirstShow();
}

void TPDMainForm::RegisterStandardActions()
{
    TKCAppMainForm::RegisterStandardActions();
    if (TPDAppControl* control = Control())
        control->Commands->CreateCommands();
}

void TPDMainForm::FinishUserInterface()
{
    TKCAppMainForm::FinishUserInterface();
    if (TPDAppControl* control = Control()) {
        control->FormControler->BuildMainToolbar();
        control->SetupMapperDefaults(MainMap);
    }
}

void TPDMainForm::InitUserInterface()
{
    TKCAppMainForm::InitUserInterface();
    TPDAppControl* control = Control();
    if (!control)
        return;
    const std::string defaults = control->GetDefaultsKey();
    if (IsFirstStart(defaults)) {
        // Over the main window, once the splash is no longer drawn over both. Marked done only
        // once shown: a close during the load or the splash ends the program before, and the
        // next start shows them.
        AfterSplash([control, defaults] {
            control->FormControler->ShowOptions();
            try {
                MarkFirstStartDone(defaults);
            } catch (const std::exception&) {
                // Not stored: the preferences open again at the next start.
            }
        });
    }
    // What the start found missing or damaged, once the window stands: the missing map first,
    // then the notices the libraries kept (settings reset, damaged map data).
    QTimer::singleShot(0, this, [text = control->MissingMapData] {
        if (!text.empty())
            ShowError(text);
        ShowUserNoticesFromNowOn();
    });
}

void TPDMainForm::BeforeFormDestroy()
{
    // With the window gone, what is found next waits in the queue instead of opening a box.
    SetUserNoticeSink({});
    qApp->removeEventFilter(this);
    TKCAppMainForm::BeforeFormDestroy();
}

void TPDMainForm::ShowProcessMessage(void*, int32_t MessageId, int32_t, int32_t)
{
    TKAppControlHooks* control = AppControl();
    if (!control)
        return;
    std::string text;
    GetProgressMessage(MessageId, text);
    // Work that ends its message clears the caption (a map load, the geo images drawn), while
    // the search for a GPS receiver may still go on: it shows again, where a driver looks.
    if (text.empty())
        if (const TKCGPSController* gps = TKCGPSController::AccessInstance(0);
            gps && gps->GetStatusMessage() == TKCGPSController::msgSearching)
            GetProgressMessage(TKCGPSController::msgSearching, text);
    setWindowTitle(ToQString(ProgressCaption(control->GetTitle(), text)));
}

void TPDMainForm::ShowProcessProgress(void*, int32_t Percent)
{
    MainGauge->setValue(std::clamp(Percent, 0, 100));
}

void TPDMainForm::MainMapMouseUp(QObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y)
{
    // ForwardMapClick: only the left button reaches the tool windows.
    if (Button != mbLeft)
        return;
    if (TPDAppControl* control = Control())
        control->FormControler->MapClicked(X, Y);
}

void TPDMainForm::FormResize()
{
    if (TPDAppControl* control = Control())
        control->LimitSplitMapWidth();
}

void TPDMainForm::changeEvent(QEvent* Event)
{
    TKCAppMainForm::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow())
        if (THintWindow* hint = MainMap->GetHintWindow())
            QCoreApplication::postEvent(hint, new QEvent(HintReleaseMessage));
}

void TPDMainForm::resizeEvent(QResizeEvent* Event)
{
    TKCAppMainForm::resizeEvent(Event);
    FormResize();
}
