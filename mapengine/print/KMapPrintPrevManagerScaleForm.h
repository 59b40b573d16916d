#pragma once

// "Select Map Scale": the 1:X scale to print at, reached by changing the map's size on the
// page or the extent of the map. OK checks the entry against the allowed scales and, for the
// page size, against the allowed percentages of the fitted map area, and keeps the dialog open
// with a message while it is wrong.
//
//     TKMapPrintPrevManagerScaleForm Form;
//     Form.SetScale(25000);           // the current scale: choosing it again is a cancel
//     Form.CurrentPercent = 95;
//     if (Form.exec() == mrOk)
//         Reach(Form.GetNewScale(), Form.ByPrintDimensions());

#include <QDialog>
#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TKMapPrintPrevManagerScaleForm : public QDialog {
public:
    explicit TKMapPrintPrevManagerScaleForm(QWidget* Parent = nullptr);

    // Shown in NewScaleEdit and kept as the current scale.
    void SetScale(int32_t Scale);
    // The integer in NewScaleEdit; 0 when it holds none.
    int32_t GetNewScale() const;
    // Clamped into [1, MaxPercent] and [MinPercent, 100].
    void SetMinPercent(double P);
    void SetMaxPercent(double P);
    bool ByPrintDimensions() const;

    void OKBtnClick();

    QLabel* NewScaleLabel;
    QLineEdit* NewScaleEdit;
    QGroupBox* AchieveGroup;
    QRadioButton* AdjustMapDimensionsRB;
    QRadioButton* AdjustPrintDimensionsRB;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    double MinPercent = 10;
    double MaxPercent = 100;
    int32_t MinScale = 100;
    int32_t MaxScale = 10000000;
    // -1: none.
    int32_t CurrentScale = -1;
    double CurrentPercent = -1;

protected:
    void showEvent(QShowEvent* Event) override;
};
