#pragma once

// "Route Properties": whether the route planner's legs show, their line width and colour, and
// the average speed new legs take. Every showing reloads the controls from the planner;
// "&Apply" and "&OK" write them back to the planner and every leg under it.
//
//     TPDRouteSettingsForm form;
//     form.SetRoutes(routes);
//     form.exec();
//
// The width box shows the line width less 5; the speed list runs from "10 km/h" to
// "100 km/h" in steps of 10, and a stored speed between or beyond them (the planner's own
// 75 km/h) is listed in its place, so the form shows the speed the legs are timed at.

#include "platform/core/Types.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;
class QSpinBox;
class TColorDialog;
class TPDRoutes;

class TPDRouteSettingsForm : public QDialog {
public:
    explicit TPDRouteSettingsForm(QWidget* Parent = nullptr);
    ~TPDRouteSettingsForm() override;

    // The planner the form edits, not owned; none leaves the form idle.
    void SetRoutes(TPDRoutes* Routes);
    TPDRoutes* GetRoutes() const { return FRoutes; }

    // Fills the controls from the planner; nothing counts as changed afterwards.
    void LoadSettings();
    // Writes the controls to the planner and its legs in one update bracket.
    void ApplySettings();
    // Some control changed since the last load or apply: enables "&Apply" and "&Cancel".
    bool GetChanged() const { return FChanged; }

    TColor GetSwatchColor() const { return FSwatchColor; }
    void SetSwatchColor(TColor Colour);
    // A click on the swatch: the application's colour dialog at the swatch's colour.
    void ChooseSwatchColor();

    QCheckBox* RouteVisibleCB = nullptr;
    QSpinBox* RouteLineWidthSE = nullptr;
    QFrame* RouteLineColorShape = nullptr;
    QComboBox* AvgSpeedCB = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The list of speeds with Current among them, Current chosen.
    void FillSpeeds(int32_t Current);
    void MarkChanged();
    void UpdateButtons();
    TColorDialog& Dialog();

    TPDRoutes* FRoutes = nullptr;
    TColor FSwatchColor = 0;
    bool FLoading = false;
    bool FChanged = false;
    std::unique_ptr<TColorDialog> FOwnDialog;
};
