/*
 * Builds a small dialog in code, with a name field, a check box and two buttons, and centres it
 * each time it is shown. The buttons and reject() all end in done(), so exec() returns mrOk or
 * mrCancel.
 */
#include "product/forms/PDFolderPropertiesDialog.h"
#include "platform/widgets/Screen.h"

#include "platform/core/ModalResult.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TPDFolderPropertiesDialog::TPDFolderPropertiesDialog(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Properties"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    NameLabel = new QLabel(QStringLiteral("Name"), this);
    NameEdit = new QLineEdit(this);
    NameEdit->setMinimumWidth(240);
    NameLabel->setBuddy(NameEdit);
    ShowSubItemsCB = new QCheckBox(QStringLiteral("Show subitems"), this);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    // Without autoDefault, Enter pressed while Cancel has the focus still goes to the default
    // button, OK.
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(OKBtn);
    Buttons->addWidget(CancelBtn);
    auto* Form = new QVBoxLayout(this);
    Form->addWidget(NameLabel);
    Form->addWidget(NameEdit);
    Form->addWidget(ShowSubItemsCB);
    Form->addLayout(Buttons);
    // The layout dictates the window size, so a longer caption widens the dialog and the user
    // cannot resize it.
    Form->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void TPDFolderPropertiesDialog::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    CentreOnScreen(*this);
}

void TPDFolderPropertiesDialog::reject()
{
    // QDialog's own reject() would return QDialog::Rejected instead of the value the Cancel button
    // gives.
    done(mrCancel);
}
