/*
 * Builds a fixed-size modal dialog about taking over a received active route and turns the answer
 * into a number. The buttons end exec() through done(), and ShowChoice combines that result with
 * the checked radio button. The widgets keep their state after closing, so GetRouteName still
 * works once ShowChoice has returned, and a form shown again starts with the last name and kind.
 */
#include "gps/KCGPSDownloadActiveRouteForm.h"
#include "platform/widgets/Screen.h"

#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

TKCGPSDownloadActiveRouteForm::TKCGPSDownloadActiveRouteForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("KCGPSDownloadActiveRouteForm");
    setWindowTitle("Active Route Download");
    // A dialog border: a title and a close box, no resizing, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    QuestionLabel =
        new QLabel("Would you like to download the waypoints in the active route?", this);
    auto* nameLabel = new QLabel("Route Name", this);
    EBNewRouteName = new QLineEdit("New Route", this);
    EBNewRouteName->setObjectName("EBNewRouteName");
    nameLabel->setBuddy(EBNewRouteName);

    RBPoints = new QRadioButton("Points", this);
    RBPoints->setObjectName("RBPoints");
    // Radio buttons with the same parent exclude each other in Qt, so checking one here means one
    // is checked from the start.
    RBPoints->setChecked(true);
    RBLine = new QRadioButton("Line", this);
    RBLine->setObjectName("RBLine");
    RBIcon = new QRadioButton("Icons", this);
    RBIcon->setObjectName("RBIcon");

    BYes = new QPushButton("Yes", this);
    BYes->setObjectName("BYes");
    BYes->setDefault(true);
    connect(BYes, &QPushButton::clicked, this, [this] { done(mrYes); });
    BNo = new QPushButton("No", this);
    BNo->setObjectName("BNo");
    // Without this, focus on No would make it the default button; now Enter still presses Yes.
    BNo->setAutoDefault(false);
    connect(BNo, &QPushButton::clicked, this, [this] { done(mrNo); });

    auto* name = new QHBoxLayout;
    name->addWidget(nameLabel);
    name->addWidget(EBNewRouteName, 1);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(RBPoints);
    kinds->addWidget(RBLine);
    kinds->addWidget(RBIcon);
    kinds->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BYes);
    buttons->addWidget(BNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(QuestionLabel);
    layout->addLayout(name);
    layout->addLayout(kinds);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The size must be settled before centring, which depends on it.
    adjustSize();
    CentreOnScreen(*this);
}

TKCGPSDownloadActiveRouteForm::~TKCGPSDownloadActiveRouteForm() = default;

int32_t TKCGPSDownloadActiveRouteForm::ShowChoice()
{
    // The close box and Escape reject the dialog and so end here too, whatever kind is checked.
    if (exec() != mrYes)
        return 0;
    if (RBLine->isChecked())
        return 2;
    if (RBIcon->isChecked())
        return 3;
    return 1;
}

std::string TKCGPSDownloadActiveRouteForm::GetRouteName() const
{
    return FromQString(EBNewRouteName->text());
}

TGPSDownloadFormClass TKCGPSDownloadActiveRouteForm::FormClass()
{
    // Each call makes a new form without a parent, owned by the returned pointer alone.
    return [] { return std::make_unique<TKCGPSDownloadActiveRouteForm>(); };
}
