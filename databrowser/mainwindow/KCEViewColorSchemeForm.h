#pragma once

// The dialog of the data views' "Apply Color Scheme" tools: one colour or a gradient, which
// rows it applies to, and an optional separator-line colour.

#include "browserservices/KCEViewColorScheme.h"
#include "platform/core/Types.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QPushButton;
class TColorDialog;

class TKCEViewColorSchemeForm : public QDialog {
public:
    explicit TKCEViewColorSchemeForm(QWidget* Parent = nullptr);
    ~TKCEViewColorSchemeForm() override;

    void LoadScheme(const TKCEViewColorScheme& Scheme);
    TKCEViewColorScheme GetScheme() const;
    TColor GetSwatchColor(QFrame* Swatch) const;
    void SetSwatchColor(QFrame* Swatch, TColor Colour);
    // A click on a swatch: the shared colour dialog at its colour; OK recolours it.
    void ChooseSwatchColor(QFrame* Swatch);

    QGroupBox* OptionsGB = nullptr;
    QComboBox* OptionsCB = nullptr;
    QCheckBox* ApplyToColorOnlyCB = nullptr;
    QCheckBox* ApplyToVisibleOnlyCB = nullptr;
    QCheckBox* ApplyDivColorCB = nullptr;
    QGroupBox* ColorsGB = nullptr;
    QFrame* Color1Shape = nullptr;
    QFrame* Color2Shape = nullptr;
    QFrame* MaskColorShape = nullptr;
    QFrame* LineColorShape = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* OKBtn = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TColorDialog& Dialog();
    std::unique_ptr<TColorDialog> OwnDialog;
};

// Shows the form modally, loaded with Scheme; true on OK with Scheme taken from it.
bool RunViewColorSchemeForm(TKCEViewColorScheme& Scheme);
// Makes the data views' tools ask through this form.
void InstallViewColorSchemeDialog();
