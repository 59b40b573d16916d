#pragma once

// The calculator: a modal form that evaluates arithmetic expressions with the equation parser,
// with a keypad, a history of the expressions evaluated (newest first) and one variable, X, the
// number the edit holds.

#include "browserservices/KCECalculator.h"

#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TEquationParser;

class TKCalculatorForm : public TKCECalculator {
public:
    explicit TKCalculatorForm(QWidget* Parent = nullptr);
    ~TKCalculatorForm() override;

    void GetValueText(std::string& Text) override;
    void SetValueText(const std::string& Text) override;

    // Takes the expression selected in the history (not added to it again) or the edit's, and
    // shows its value in the edit. A failure is reported in a message and leaves the edit as it
    // was; an empty expression answers false without one.
    bool Evaluate(bool AddToHistory);
    // The keypad button with that caption; nullptr when none.
    QToolButton* KeypadButton(const QString& Caption) const;

    QLineEdit* EquationEdit = nullptr;
    QPushButton* EvaluteBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QCheckBox* CBAdvanced = nullptr;
    QPlainTextEdit* OldEquationsMemo = nullptr;
    QWidget* PSimple = nullptr;
    bool JustEvaluated = false;

    // Esc and the title bar's close answer Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void BuildKeypad();
    void EvaluateClicked();
    void OKClicked();
    void AppendText(const QString& Text, bool ClearsResult);
    void SetAdvanced(bool Advanced);
    void ShowError(const std::string& Text);

    std::unique_ptr<TEquationParser> Parser;
};
