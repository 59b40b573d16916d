#pragma once

// TKCGPSDownloadActiveRouteForm: "Active Route Download", the question the GPS controller asks
// when a receiver sends a complete active route: take it over as points, a line or icons, and
// under which name. The controller makes it on first use through the factory below.
//
//     TKCGPSController::Instance()->SetDownloadFormClass(TKCGPSDownloadActiveRouteForm::FormClass());
//     ...
//     IGPSRouteDownloadForm* form = controller->GetDownloadForm();
//     if (int32_t choice = form->ShowChoice())   // 1 Points, 2 Line, 3 Icons
//         Download(choice, form->GetRouteName());

#include "gps/GPSController.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TKCGPSDownloadActiveRouteForm : public QDialog, public IGPSRouteDownloadForm {
    Q_OBJECT

public:
    explicit TKCGPSDownloadActiveRouteForm(QWidget* Parent = nullptr);
    ~TKCGPSDownloadActiveRouteForm() override;

    // Modal: 0 for No (or the window closed), else 1 Points, 2 Line, 3 Icons.
    int32_t ShowChoice() override;
    std::string GetRouteName() const override;

    // What the controller's SetDownloadFormClass takes.
    static TGPSDownloadFormClass FormClass();

    QLabel* QuestionLabel = nullptr;
    QLineEdit* EBNewRouteName = nullptr;
    QRadioButton* RBPoints = nullptr;
    QRadioButton* RBLine = nullptr;
    QRadioButton* RBIcon = nullptr;
    QPushButton* BYes = nullptr;
    QPushButton* BNo = nullptr;
};
