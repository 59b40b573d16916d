/*
 * Lets the user edit a list of file references in a dialog. The caller loads it with SetFiles,
 * runs it and reads it back with GetFiles. The list widget is the only store, and Cancel does not
 * restore the earlier entries, so the modal result must be checked before the list is taken over.
 * Deletion runs through one action: a selection change updates it, and its enabled state is then
 * copied to the button.
 */
#include "product/forms/PDIconFilesForm.h"
#include "platform/widgets/Screen.h"

#include "itemframework/text/KCTextCase.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/FileDialog.h"
#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

// A confirmation whose only button is OK: OK and Escape confirm; closing the box through its
// frame leaves nothing clicked, so nothing happens.
class TOKOnlyConfirmation : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // Skips QMessageBox's own handler, which would record the escape button as clicked. With a
    // single button that is OK, so closing the frame would otherwise count as consent.
    void closeEvent(QCloseEvent* Event) override { QDialog::closeEvent(Event); }
};

bool ConfirmRemoval(QWidget* Parent)
{
    TOKOnlyConfirmation Box(QMessageBox::Question, QStringLiteral("Confirm"),
                            QStringLiteral("Are you sure you want to remove the selected file "
                                           "reference(s)?"),
                            QMessageBox::NoButton, Parent);
    // The box is created with no buttons and OK is added by hand, which gives a pointer to compare
    // with the clicked one. After a close through the frame the clicked button is null, and the
    // answer is false.
    QAbstractButton* OK = Box.addButton(QMessageBox::Ok);
    Box.exec();
    return Box.clickedButton() == OK;
}

} // namespace

TPDIconFilesForm::TPDIconFilesForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Photos/File Reference"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    FilesLB = new QListWidget(this);
    FilesLB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FilesLB->setMinimumSize(380, 180);

    AddBtn = new QPushButton(QStringLiteral("&Add"), this);
    // Qt makes dialog buttons auto-default, so a focused one would take Enter. This is turned off
    // for all but OK, which keeps Enter for accepting the dialog.
    AddBtn->setAutoDefault(false);
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });

    Actions = new TActionList(this);
    DeleteEntryAction = new TAction(Actions);
    DeleteEntryAction->SetName("DeleteEntryAction");
    DeleteEntryAction->SetCaption("&Delete");
    DeleteEntryAction->OnExecute = [this](QObject*) { DeleteEntryActionExecute(); };
    DeleteEntryAction->OnUpdate = [this](QObject*) { DeleteEntryActionUpdate(); };
    DelBtn = new QPushButton(QStringLiteral("&Delete"), this);
    DelBtn->setAutoDefault(false);
    // The click goes through the action rather than straight to the method, so button and action
    // share one handler.
    connect(DelBtn, &QPushButton::clicked, this, [this] { DeleteEntryAction->Execute(); });
    // Setting the action's enabled state raises this signal when the state changes, and this is
    // the only place that passes it on to the button.
    connect(DeleteEntryAction, &QAction::changed, this,
            [this] { DelBtn->setEnabled(DeleteEntryAction->isEnabled()); });
    connect(FilesLB, &QListWidget::itemSelectionChanged, this,
            [this] { DeleteEntryAction->Update(); });

    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });

    OpenDialog = new QFileDialog(this, QStringLiteral("Select Photo/File Reference"));
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    ApplyOpenOptions(*OpenDialog, DefaultOpenOptions | ofAllowMultiSelect | ofPathMustExist |
                                      ofFileMustExist,
                     false);

    auto* Side = new QVBoxLayout;
    Side->addWidget(AddBtn);
    Side->addWidget(DelBtn);
    Side->addStretch(1);
    auto* Top = new QHBoxLayout;
    Top->addWidget(FilesLB, 1);
    Top->addLayout(Side);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(OKBtn);
    Buttons->addWidget(CancelBtn);
    auto* Form = new QVBoxLayout(this);
    Form->addLayout(Top);
    Form->addLayout(Buttons);
    Form->setSizeConstraint(QLayout::SetFixedSize);
    // The list is still empty, so this turns Delete off; it must follow the connections above for
    // the button to hear of it.
    DeleteEntryAction->Update();
    adjustSize();
}

TPDIconFilesForm::~TPDIconFilesForm() = default;

void TPDIconFilesForm::setVisible(bool Visible)
{
    // Centred only when going from hidden to shown, so a repeated show does not move a dialog the
    // user has dragged elsewhere.
    if (Visible && !isVisible())
        CentreOnOwner(*this);
    QDialog::setVisible(Visible);
}

void TPDIconFilesForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    DeleteEntryAction->Update();
}

// Replaces the whole content and takes the names as they come, repeats included; only AddFiles
// filters them. The closing update is needed because clearing a list may drop the selection
// without a selection signal.
void TPDIconFilesForm::SetFiles(const TStringList& Files)
{
    FilesLB->clear();
    for (int I = 0; I < Files.Count(); ++I)
        FilesLB->addItem(ToQString(Files[I]));
    DeleteEntryAction->Update();
}

// Returns the rows in display order, after discarding whatever the caller's list held.
void TPDIconFilesForm::GetFiles(TStringList& Files) const
{
    Files.Clear();
    for (int I = 0; I < FilesLB->count(); ++I)
        Files.Add(FromQString(FilesLB->item(I)->text()));
}

// Each name is compared with the rows present at that moment, including those added earlier in the
// same call. With A and B listed, adding B, C and C appends one C and returns 1. New names go to
// the end, so the existing order is kept.
int32_t TPDIconFilesForm::AddFiles(const std::vector<std::string>& Names)
{
    int32_t Added = 0;
    for (const std::string& Name : Names) {
        bool Held = false;
        for (int I = 0; I < FilesLB->count() && !Held; ++I)
            Held = SameText(FromQString(FilesLB->item(I)->text()), Name);
        if (Held)
            continue;
        FilesLB->addItem(ToQString(Name));
        ++Added;
    }
    return Added;
}

void TPDIconFilesForm::AddBtnClick()
{
    // A cancelled file dialog leaves the list as it was.
    if (OpenDialog->exec() != QDialog::Accepted)
        return;
    std::vector<std::string> Names;
    for (const QString& F : OpenDialog->selectedFiles())
        Names.push_back(FromQString(F));
    AddFiles(Names);
}

void TPDIconFilesForm::DeleteEntryActionExecute()
{
    // The selection is tested first, so the question is not asked when there is nothing to remove.
    if (FilesLB->selectedItems().isEmpty() || !ConfirmRemoval(this))
        return;
    // Runs from the last row up, because taking a row shifts those below it. Going forward with
    // rows 1 and 2 selected, removing 1 would move the other into its place and the loop would
    // step over it. A taken item belongs to the caller, hence the delete.
    for (int I = FilesLB->count() - 1; I >= 0; --I)
        if (FilesLB->item(I)->isSelected())
            delete FilesLB->takeItem(I);
    DeleteEntryAction->Update();
}

// Runs as the action's update handler; enabling follows the selection alone, so a filled list with
// nothing selected still has Delete off.
void TPDIconFilesForm::DeleteEntryActionUpdate()
{
    DeleteEntryAction->setEnabled(!FilesLB->selectedItems().isEmpty());
}

// Qt sends Escape and the close box here, and both end with the same result as the Cancel button.
void TPDIconFilesForm::reject()
{
    done(mrCancel);
}
