/*
 * Builds modal dialogs in code and turns button clicks into modal results. Create makes the form,
 * its vertical layout and the button strip, and has to run first, because nearly all other methods
 * use the form or the layout without a null check. A subclass then adds its controls and calls
 * PlaceForm, and Execute runs the modal loop until a click passes through ButtonClicked to the
 * form's done. The strip's button list is shared state: it decides what closes the dialog and what
 * Enter and Esc press. The placement is written back while the base is destroyed, from values
 * taken in Create.
 */
#include "appframework/dialogs/KBaseDialog.h"

#include "appframework/documents/RegistryHelpers.h"
#include "platform/core/QtText.h"
#include "platform/widgets/Screen.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariant>
#include <QtGlobal>
#include <algorithm>
#include <utility>

namespace {

struct TButtonInfo {
    const char* Caption;
    TModalResult Result;
};

// The row index is the button code, so the rows must keep the order of TMsgDlgBtn: code 3 finds
// "&Cancel" and mrCancel. Help has mrNone, so its click leaves the dialog open.
const TButtonInfo ButtonTable[] = {
    {"&Yes", mrYes},     {"&No", mrNo},       {"&OK", mrOk},         {"&Cancel", mrCancel},
    {"&Abort", mrAbort}, {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"A&ll", mrAll},
    {"N&o to All", mrNoToAll}, {"Yes to &All", mrYesToAll}, {"&Help", mrNone},
};
constexpr int ButtonCodeCount = int(std::size(ButtonTable));

// The default size of a form built in code.
constexpr int DefaultFormWidth = 320;
constexpr int DefaultFormHeight = 240;

// The form of a run-time dialog. Closing it from its title bar answers Cancel, as the platform's
// modal forms do; Esc acts through the cancel button, Enter through the default one (QDialog).
class TKDialogForm : public QDialog {
public:
    // Run by showEvent after the base class has handled the event; may be empty.
    std::function<void()> OnShow;
    // Not owned. SetCancelButton keeps it equal to the dialog's FCancelButton.
    QPushButton* CancelButton = nullptr;

    // QDialog calls this for Esc. The base version is not called, so Esc does nothing without a
    // usable cancel button, and otherwise takes the same path as a mouse click, including a
    // handler set by ReassignButton.
    void reject() override
    {
        if (CancelButton && CancelButton->isVisible() && CancelButton->isEnabled())
            CancelButton->click();
    }

protected:
    void showEvent(QShowEvent* Event) override
    {
        QDialog::showEvent(Event);
        // Spontaneous show events come from the window system, for example when a minimised window
        // is restored; they must not move the focus away from where the user left it.
        if (OnShow && !Event->spontaneous())
            OnShow();
    }
    void closeEvent(QCloseEvent* Event) override
    {
        // Ends the modal loop directly instead of through reject, so the title bar closes even a
        // dialog that has no cancel button.
        if (isModal() && isVisible())
            done(mrCancel);
        Event->accept();
    }
};

} // namespace

std::string GetDialogButtonCaption(uint8_t Code)
{
    // The top bit is dropped before the lookup: 0x82 becomes 2 and gives "&OK", while 11 to 127
    // lie beyond the table and give an empty caption.
    Code &= 0x7F;
    return Code < ButtonCodeCount ? ButtonTable[Code].Caption : "";
}

TModalResult GetDialogButtonResult(uint8_t Code)
{
    Code &= 0x7F;
    return Code < ButtonCodeCount ? ButtonTable[Code].Result : mrNone;
}

// Tests one bit per table row; mbOKCancel is 12, bits 2 and 3, and counts as 2. Create sizes the
// panel by this number, so it must agree with the loop there that makes the buttons.
int32_t CountDialogButtons(TKDialogButtons Buttons)
{
    int32_t n = 0;
    for (int code = 0; code < ButtonCodeCount; ++code)
        if (Buttons & (1u << code))
            ++n;
    return n;
}

TKBaseDialog::TKBaseDialog() = default;

// Virtual calls made from here reach only this class's versions, so such a dialog is named "Empty
// Dialog" and is sizeable, whatever a subclass overrides.
TKBaseDialog::TKBaseDialog(const std::string& Caption, TKDialogButtons Buttons,
                           bool RememberPosition, const std::string& RegistryKeyBase)
{
    Create(Caption, Buttons, RememberPosition, RegistryKeyBase);
    PlaceForm();
}

TKBaseDialog::~TKBaseDialog()
{
    // The form is null when a subclass used the default constructor and never got through Create.
    if (!FForm)
        return;
    // Has to happen in the destructor's body: the form is a member and is destroyed only after it.
    if (FRememberPosition)
        SaveAtDestruction();
    // The subclasses' parts are gone by now; their controls must not call back into them
    // while the form takes them down.
    for (QObject* child : FForm->findChildren<QObject*>())
        child->blockSignals(true);
}

void TKBaseDialog::Create(const std::string& Caption, TKDialogButtons Buttons,
                          bool RememberPosition, const std::string& RegistryKeyBase)
{
    auto form = std::make_unique<TKDialogForm>();
    TKDialogForm* f = form.get();
    FForm = std::move(form);
    FMainControl = nullptr;
    f->setWindowTitle(ToQString(Caption));
    // CustomizeWindowHint switches off the default title bar parts, so only those listed appear:
    // no minimise or maximise button.
    f->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    f->resize(DefaultFormWidth, DefaultFormHeight);
    // Both values must be set before the size calls below, because SetMinWidth and SetMinHeight
    // read FPlacementSized and return at once for a fixed dialog.
    FPlacementName = GetDialogName();
    FPlacementSized = IsSizeable();

    FLayout = new QVBoxLayout(f);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    // Only the minimum size set here limits the form, not what its controls would like.
    FLayout->setSizeConstraint(QLayout::SetNoConstraint);
    FLayout->addStretch(1); // stands for the client control until one is aligned

    const int32_t n = CountDialogButtons(Buttons);
    if (IsSizeable()) {
        SetMinHeight(125);
        SetMinWidth(150);
        // The minimum must leave room for the whole strip: three buttons need 3 * 63 + 7 = 196
        // pixels and raise the 150, two need 133 and leave it.
        if (FMinWidth < n * DialogButtonPitch + 7)
            SetMinWidth(n * DialogButtonPitch + 7);
    } else {
        f->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
        // Freezes the default 320 x 240 for now; SetWidth and SetHeight can still change a fixed
        // form, as they move the fixed size itself.
        f->setFixedSize(f->size());
    }
    f->OnShow = [this] { FocusMainControl(); };

    auto* strip = new QWidget(f);
    strip->setFixedHeight(DialogButtonStripHeight);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    // Takes up the free width to the left, which keeps the button panel at the right edge when the
    // form is resized.
    stripLayout->addStretch(1);
    // Added after the stretch, so the strip stays the last item: the Align methods all insert in
    // front of it.
    FLayout->addWidget(strip);

    if (n > 0) {
        FButtonPanel = new QWidget(strip);
        FButtonPanel->setFixedSize(n * DialogButtonPitch, DialogButtonStripHeight);
        stripLayout->addWidget(FButtonPanel);
        int k = 0;
        for (int code = 0; code < ButtonCodeCount; ++code) {
            if (!(Buttons & (1u << code)))
                continue;
            auto* button =
                new QPushButton(ToQString(GetDialogButtonCaption(uint8_t(code))), FButtonPanel);
            // k counts the buttons made, not the codes, so the strip has no holes. The buttons
            // start at x = 2, 65, 128, with 3 pixels between them and 3 above and below (3 + 25 +
            // 3 = 31).
            button->setGeometry(2 + DialogButtonPitch * k, 3, DialogButtonWidth,
                                DialogButtonHeight);
            // Enter presses the focused button, elsewhere the default one.
            button->setAutoDefault(true);
            FButtons.push_back({button, GetDialogButtonResult(uint8_t(code)), {}});
            // The form is the connection's context object, so the connection ends with it.
            QObject::connect(button, &QPushButton::clicked, f,
                             [this, button] { ButtonClicked(button); });
            ++k;
        }
    }
    // Needs the complete button list, so it comes after the loop.
    ChooseDefaultButtons();
    FRememberPosition = RememberPosition;
    FRegistryKeyBase = RegistryKeyBase;
}

void TKBaseDialog::ChooseDefaultButtons()
{
    // Enter answers OK, or Yes, or the strip's one button; Esc answers Cancel, or No, or the
    // one button that closes the dialog (a lone OK beside Help, say).
    QPushButton* closing = nullptr;
    int closingCount = 0;
    for (const TStripButton& b : FButtons)
        if (b.ModalResult != mrNone) {
            closing = b.Button;
            ++closingCount;
        }
    // With several closing buttons there is no single obvious answer to Esc, so none is picked
    // here.
    if (closingCount != 1)
        closing = nullptr;
    // Stays null for a lone Help button, since Help does not close the dialog and closing is then
    // null too.
    QPushButton* only = FButtons.size() == 1 ? closing : nullptr;
    QPushButton* ok = FindButton(mrOk);
    QPushButton* yes = FindButton(mrYes);
    QPushButton* cancel = FindButton(mrCancel);
    QPushButton* no = FindButton(mrNo);
    // For Abort, Retry and Ignore nothing matches and three buttons close, so both choices are
    // null and Esc does nothing. For OK and Help, both keys get OK.
    SetDefaultButton(ok ? ok : yes ? yes : only);
    SetCancelButton(cancel ? cancel : no ? no : closing);
}

// Clicks the button rather than calling done, so its handler runs as well. Before the form is
// shown the button is not visible and nothing happens.
void TKBaseDialog::PressDefaultButton()
{
    if (FDefaultButton && FDefaultButton->isVisible() && FDefaultButton->isEnabled())
        FDefaultButton->click();
}

// Call it once the controls and sizes are set: centring works from the form's current size.
void TKBaseDialog::PlaceForm()
{
    if (FRememberPosition)
        LoadPosition();
    else
        CenterOnScreen();
}

void TKBaseDialog::ButtonClicked(QPushButton* Button)
{
    for (const TStripButton& b : FButtons) {
        if (b.Button != Button)
            continue;
        // Copied, so a handler that reassigns the button does not run a destroyed function.
        const std::function<void()> onClick = b.OnClick;
        // Read before the handler runs, so a handler that reassigns its own button does not change
        // what this click does.
        const TModalResult result = b.ModalResult;
        if (onClick)
            onClick();
        // done hides the form and makes exec return this result. With mrNone, as for Help and
        // reassigned buttons, the dialog stays open.
        if (result != mrNone)
            FForm->done(result);
        return;
    }
}

std::string TKBaseDialog::PlacementKey() const
{
    // The base must already end in a backslash, as none is added: "A\" gives "A\Dialogs\".
    return FRegistryKeyBase + "Dialogs\\";
}

void TKBaseDialog::LoadPosition()
{
    // The stored maximised state is read and not applied: these dialogs always open normal.
    bool maximised = false;
    LoadFormPlacement(FForm.get(), PlacementKey(), GetDialogName(), maximised, IsSizeable());
}

void TKBaseDialog::SavePosition()
{
    SaveFormPlacement(FForm.get(), PlacementKey(), GetDialogName(), IsSizeable());
}

// Does not go through SavePosition, since in the destructor GetDialogName and IsSizeable would
// answer for the base class; it uses the copies made in Create.
void TKBaseDialog::SaveAtDestruction()
{
    try {
        SaveFormPlacement(FForm.get(), PlacementKey(), FPlacementName, FPlacementSized);
    } catch (const std::exception& e) {
        // A destructor cannot pass it on; the dialog only loses its remembered placement.
        qWarning("%s: placement not saved: %s", FPlacementName.c_str(), e.what());
    }
}

void TKBaseDialog::CenterOnScreen()
{
    // Each move changes one coordinate and keeps the other. A 320 x 240 form on a 1920 x 1080
    // screen ends at 800, 420; a form larger than the screen gets a negative position.
    FForm->move(FForm->x(), (ScreenHeight() - FForm->height()) / 2);
    FForm->move((ScreenWidth() - FForm->width()) / 2, FForm->y());
}

void TKBaseDialog::FocusMainControl()
{
    // FMainControl is set by the subclass after Create; while it is null the focus is left to Qt.
    if (FMainControl)
        FMainControl->setFocus(Qt::OtherFocusReason);
}

std::string TKBaseDialog::GetDialogName() const
{
    // Names the stored placement values, so dialogs that do not override it share one placement
    // under the same registry base.
    return "Empty Dialog";
}

bool TKBaseDialog::IsSizeable() const
{
    // Create asks this once for the window's style; an override must not change its answer later,
    // as the minimum sizes and the final save keep to the first one.
    return true;
}

void TKBaseDialog::SetStrings(const TStringList&) {}

TModalResult TKBaseDialog::Execute(bool Center)
{
    // Overrides the position that PlaceForm restored; pass false to keep a remembered one.
    if (Center)
        CenterOnScreen();
    FForm->setResult(mrNone);
    return FForm->exec();
}

void TKBaseDialog::SetCaption(const std::string& Text)
{
    FForm->setWindowTitle(ToQString(Text));
}

void TKBaseDialog::SetWidth(int32_t Pixels)
{
    // A fixed form has equal minimum and maximum sizes, so a plain resize would have no effect.
    // The stored minimum is not consulted here.
    if (!FPlacementSized)
        FForm->setFixedWidth(Pixels);
    else if (Pixels >= FMinWidth) // a size below the minimum is refused, not cut
        FForm->resize(Pixels, FForm->height());
}

void TKBaseDialog::SetHeight(int32_t Pixels)
{
    if (!FPlacementSized)
        FForm->setFixedHeight(Pixels);
    else if (Pixels >= FMinHeight)
        FForm->resize(FForm->width(), Pixels);
}

// Each dimension is judged by itself: with a minimum of 150 x 125, asking for 100 x 200 changes
// only the height.
void TKBaseDialog::SetClientSize(int32_t Width, int32_t Height)
{
    SetWidth(Width);
    SetHeight(Height);
}

void TKBaseDialog::SetMinWidth(int32_t Pixels)
{
    if (!FPlacementSized)
        return;
    // Kept beside Qt's own minimum because SetWidth compares with it. Lowering the minimum later
    // does not shrink the form.
    FMinWidth = Pixels;
    FForm->setMinimumWidth(Pixels);
    if (FForm->width() < Pixels)
        FForm->resize(Pixels, FForm->height());
}

void TKBaseDialog::SetMinHeight(int32_t Pixels)
{
    if (!FPlacementSized)
        return;
    FMinHeight = Pixels;
    FForm->setMinimumHeight(Pixels);
    if (FForm->height() < Pixels)
        FForm->resize(FForm->width(), Pixels);
}

// Looks at the current results, so a reassigned button is no longer found under its old one.
// Asking for mrNone finds the first button that does not close the dialog.
QPushButton* TKBaseDialog::FindButton(TModalResult ModalResult) const
{
    for (const TStripButton& b : FButtons)
        if (b.ModalResult == ModalResult)
            return b.Button;
    return nullptr;
}

// Passing mrNone reaches the Help button, which is how it gets a handler. With OK and Cancel,
// reassigning OK leaves Enter without a default button, while Esc still presses Cancel.
bool TKBaseDialog::ReassignButton(TModalResult ModalResult,
                                  const std::optional<std::string>& Caption,
                                  std::function<void()> OnClick)
{
    for (TStripButton& b : FButtons) {
        if (b.ModalResult != ModalResult)
            continue;
        // From now on ButtonClicked runs the handler without closing the form; a handler that
        // wants to close it has to do so itself.
        b.ModalResult = mrNone;
        b.OnClick = std::move(OnClick);
        if (Caption)
            b.Button->setText(ToQString(*Caption));
        // A button that no longer closes the dialog is no longer what Enter or Esc answer.
        if (b.Button == FDefaultButton || b.Button == FCancelButton)
            ChooseDefaultButtons();
        return true;
    }
    return false;
}

void TKBaseDialog::AlignTop(QWidget* Control)
{
    Control->setParent(FForm.get());
    // Item FTopCount of the layout is always the client control or the stretch standing in for it;
    // raising the count with each insertion keeps that true.
    FLayout->insertWidget(FTopCount++, Control);
}

void TKBaseDialog::AlignClient(QWidget* Control)
{
    Control->setParent(FForm.get());
    // Takes out the stretch or an earlier client. Deleting the layout item does not delete a
    // widget it held, which remains a child of the form.
    QLayoutItem* old = FLayout->takeAt(FTopCount);
    delete old;
    // Stretch factor 1 gives this control the spare height.
    FLayout->insertWidget(FTopCount, Control, 1);
}

void TKBaseDialog::AlignBottom(QWidget* Control)
{
    Control->setParent(FForm.get());
    // Below the client control, above the ones aligned before and the button strip.
    FLayout->insertWidget(FTopCount + 1, Control);
}

void TKBaseDialog::SetDefaultButton(QPushButton* Button)
{
    // Cleared on the whole strip first, so that no earlier choice keeps the default mark, also
    // when Button is null.
    for (const TStripButton& b : FButtons)
        b.Button->setDefault(false);
    FDefaultButton = Button;
    if (Button)
        Button->setDefault(true);
}

void TKBaseDialog::SetCancelButton(QPushButton* Button)
{
    FCancelButton = Button;
    // The form needs its own copy for reject. The cast holds because Create is the only place that
    // makes the form, and it makes a TKDialogForm.
    static_cast<TKDialogForm*>(FForm.get())->CancelButton = Button;
}
