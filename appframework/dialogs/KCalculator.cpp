/*
 * A calculator dialog around a one-line edit that holds both the expression and its result. Typing
 * and the keypad change the edit, and Evaluate takes its text, or the text selected in the
 * history, through the equation parser and writes the number back. JustEvaluated links the two:
 * after an evaluation the next operand key starts afresh, while an operator key continues from the
 * result. OK evaluates first and closes only on success, so the caller then reads a number through
 * GetValueText.
 */
#include "appframework/dialogs/KCalculator.h"

#include "appframework/dialogs/KDialogTexts.h"
#include "itemframework/equations/EquationParser.h"
#include "itemframework/text/KCResStrings.h"
#include "itemframework/text/KCStrings.h"
#include "platform/core/DateTime.h"
#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QToolButton>
#include <exception>

namespace {

constexpr int FormWidth = 359;
constexpr int FormHeight = 164;
constexpr int HistoryNarrow = 110;
// Wide enough to cover the keypad's place too, so it is used only while the keypad is hidden.
constexpr int HistoryWide = 353;

// What a keypad button does to the edit.
enum TKeyGroup { kgOperand, kgOperator, kgFunction, kgPower };

struct TKey {
    // Serves as label, object name and, for operands and operators, the text put into the edit.
    const char* Caption;
    TKeyGroup Group;
    // Counted from 0 in units of the key pitch; Span is the width in columns.
    int Column, Row, Span;
};

// Six columns by four rows; "=" is two columns wide.
const TKey Keys[] = {
    {"7", kgOperand, 0, 0, 1},  {"8", kgOperand, 1, 0, 1},    {"9", kgOperand, 2, 0, 1},
    {"/", kgOperator, 3, 0, 1}, {"Exp", kgFunction, 4, 0, 1}, {"Sin", kgFunction, 5, 0, 1},
    {"4", kgOperand, 0, 1, 1},  {"5", kgOperand, 1, 1, 1},    {"6", kgOperand, 2, 1, 1},
    {"*", kgOperator, 3, 1, 1}, {"Cos", kgFunction, 4, 1, 1}, {"Ln", kgFunction, 5, 1, 1},
    {"1", kgOperand, 0, 2, 1},  {"2", kgOperand, 1, 2, 1},    {"3", kgOperand, 2, 2, 1},
    {"-", kgOperator, 3, 2, 1}, {"(", kgOperand, 4, 2, 1},    {")", kgOperand, 5, 2, 1},
    {"0", kgOperand, 0, 3, 1},  {".", kgOperand, 1, 3, 1},    {"x^y", kgPower, 2, 3, 1},
    {"+", kgOperator, 3, 3, 1}, {"=", kgOperand, 4, 3, 2},
};
constexpr uint16_t rsCalculator = 65251; // "Calculator"
// Six columns of 41 fill the panel's 246 pixels. Each key is one pixel smaller than its pitch, so
// the last row ends at 3 * 27 + 26 = 107, the panel's height.
constexpr int KeyPitchX = 41;
constexpr int KeyPitchY = 27;

} // namespace

TKCalculatorForm::TKCalculatorForm(QWidget* Parent) : TKCECalculator(Parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(FormWidth, FormHeight);
    // Its own caption, so the title bar never shows only the program's name; the application
    // control puts its name in front.
    setWindowTitle(ToQString(LoadResString(rsCalculator)));

    EquationEdit = new QLineEdit(this);
    EquationEdit->setGeometry(3, 3, 353, 21);
    // textEdited comes only from the user's typing, not from setText, so writing a result into the
    // edit leaves the selection in the history alone.
    connect(EquationEdit, &QLineEdit::textEdited, this, [this] {
        // Typing means the edit is what counts again, not an old expression.
        QTextCursor cursor = OldEquationsMemo->textCursor();
        cursor.clearSelection();
        OldEquationsMemo->setTextCursor(cursor);
    });

    CBAdvanced = new QCheckBox(QStringLiteral("&Advanced mode"), this);
    CBAdvanced->setGeometry(3, 28, 118, 23);
    connect(CBAdvanced, &QCheckBox::toggled, this, [this](bool On) { SetAdvanced(On); });

    EvaluteBtn = new QPushButton(QStringLiteral("Evaluate"), this);
    EvaluteBtn->setGeometry(124, 28, 75, 23);
    // Keeps Enter from going to this button when it has the focus; the default button stays OK.
    EvaluteBtn->setAutoDefault(false);
    connect(EvaluteBtn, &QPushButton::clicked, this, [this] { EvaluateClicked(); });
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setGeometry(202, 28, 75, 23);
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setGeometry(280, 28, 75, 23);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKClicked(); });

    OldEquationsMemo = new QPlainTextEdit(this);
    OldEquationsMemo->setGeometry(1, 54, HistoryNarrow, 107);
    OldEquationsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    OldEquationsMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    OldEquationsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);

    BuildKeypad();

    // The parser's callback for names. It accepts every name and hands out a getter, so an unknown
    // name fails only when its value is asked for.
    Parser = std::make_unique<TEquationParser>([this](const std::string&, int32_t, uint8_t& Kind,
                                                      double&, const void*&, uint8_t&,
                                                      TEPValueGetter& Getter) {
        Kind = epoGetter;
        Getter = [this](const std::string& Name, int32_t, bool& Failed) -> double {
            double value = 0;
            // Only X, in either case, has a value: the number in the edit. With "x*2" selected in
            // the history and 5 in the edit the result is 10. An expression in the edit itself
            // cannot use X, because its text is then not a number.
            if (QString::compare(ToQString(Name), QStringLiteral("X"), Qt::CaseInsensitive) != 0 ||
                !TryStrToFloat(Trim(FromQString(EquationEdit->text())), value)) {
                Failed = true;
                return 0;
            }
            return value;
        };
    });
}

TKCalculatorForm::~TKCalculatorForm() = default;

void TKCalculatorForm::BuildKeypad()
{
    PSimple = new QWidget(this);
    PSimple->setGeometry(110, 54, 246, 107);
    for (const TKey& key : Keys) {
        auto* button = new QToolButton(PSimple);
        const QString caption = QString::fromLatin1(key.Caption);
        button->setText(caption);
        button->setObjectName(caption);
        // Speed buttons: the focus stays in the edit.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(key.Column * KeyPitchX, key.Row * KeyPitchY, key.Span * KeyPitchX - 1,
                            KeyPitchY - 1);
        const TKeyGroup group = key.Group;
        // "=" is listed as an operand but must not reach the switch below, which would append it
        // to the expression.
        if (caption == QLatin1String("=")) {
            connect(button, &QToolButton::clicked, this, [this] { EvaluateClicked(); });
            continue;
        }
        // Caption and group are captured by value, as the loop's variables are gone by the time a
        // key is clicked.
        connect(button, &QToolButton::clicked, this, [this, caption, group] {
            switch (group) {
            case kgOperand:
                AppendText(caption, true);
                break;
            case kgOperator:
                AppendText(caption, false);
                break;
            case kgFunction:
                // Appends "Sin(" and the like; the closing bracket is left to the user.
                AppendText(caption + QLatin1Char('('), true);
                break;
            case kgPower:
                // The label reads x^y, but only the operator belongs in the expression.
                AppendText(QStringLiteral("^"), false);
                break;
            }
        });
    }
}

// Compares the label exactly, including case: "Sin" is found, "sin" gives nullptr.
QToolButton* TKCalculatorForm::KeypadButton(const QString& Caption) const
{
    for (QToolButton* button : PSimple->findChildren<QToolButton*>())
        if (button->text() == Caption)
            return button;
    return nullptr;
}

void TKCalculatorForm::GetValueText(std::string& Text)
{
    // The text as it stands, neither trimmed nor evaluated; it is sure to be a number only after
    // OK.
    Text = FromQString(EquationEdit->text());
}

void TKCalculatorForm::SetValueText(const std::string& Text)
{
    EquationEdit->setText(ToQString(Text));
}

void TKCalculatorForm::showEvent(QShowEvent* Event)
{
    TKCECalculator::showEvent(Event);
    // With everything selected, the first character typed replaces the value the dialog was opened
    // with.
    EquationEdit->selectAll();
    EquationEdit->setFocus(Qt::OtherFocusReason);
}

// QDialog calls this for Esc and the title bar's close button; both then give the same result as
// the Cancel button.
void TKCalculatorForm::reject()
{
    done(mrCancel);
}

void TKCalculatorForm::AppendText(const QString& Text, bool ClearsResult)
{
    // With the result 12 in the edit, "7" leaves just "7", while "+" gives "12+" because operators
    // pass false.
    if (ClearsResult && JustEvaluated)
        EquationEdit->clear();
    JustEvaluated = false;
    // Always appends at the end, wherever the caret was, and replaces the whole text, which also
    // drops a selection in the edit.
    EquationEdit->setText(EquationEdit->text() + Text);
    EquationEdit->setCursorPosition(int(EquationEdit->text().size()));
    EquationEdit->setFocus(Qt::OtherFocusReason);
}

void TKCalculatorForm::EvaluateClicked()
{
    Evaluate(true);
    JustEvaluated = true;
}

void TKCalculatorForm::OKClicked()
{
    // False keeps the dialog open with the text unchanged, either after an error message or
    // because there was nothing to evaluate. The history gets no entry, as the form is about to
    // close.
    if (Evaluate(false))
        done(mrOk);
}

void TKCalculatorForm::SetAdvanced(bool Advanced)
{
    // The keypad and the wide history share the same area, so one has to go when the other comes.
    PSimple->setVisible(!Advanced);
    OldEquationsMemo->resize(Advanced ? HistoryWide : HistoryNarrow, OldEquationsMemo->height());
}

void TKCalculatorForm::ShowError(const std::string& Text)
{
    QMessageBox::critical(this, windowTitle(), ToQString(Text), QMessageBox::Ok);
}

// Answers true only when the edit has been given a number; on failure its text is left for the
// user to correct. Failures show a message, except for an empty expression, which is refused
// silently.
bool TKCalculatorForm::Evaluate(bool AddToHistory)
{
    std::string source;
    const QTextCursor cursor = OldEquationsMemo->textCursor();
    // A selection in the history takes precedence over the edit, which makes old expressions
    // usable again and lets them read the edit as X.
    if (cursor.hasSelection()) {
        // A selection over several lines carries paragraph marks, which no expression has.
        QString selected = cursor.selectedText();
        selected.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
        source = Trim(FromQString(selected));
        // The text already stands in the history, so it is not added again.
        AddToHistory = false;
    } else {
        source = Trim(FromQString(EquationEdit->text()));
    }
    try {
        double number = 0;
        // A plain number needs no parser; it is only rewritten in the standard form and does not
        // enter the history.
        if (TryStrToFloat(source, number)) {
            EquationEdit->setText(ToQString(FloatToStr(number)));
            return true;
        }
        if (source.empty())
            return false;
        Parser->SetEquation(source);
        // The order matters: the variables are resolved only for an expression that parsed, and
        // the value counts only once Evaluated confirms it.
        if (!Parser->Parsed()) {
            ShowError(std::string(SErrorParsingExpression) + ": " + Parser->ErrorText());
            return false;
        }
        Parser->ResolveVariables();
        const double value = Parser->EvaluateEquation();
        if (!Parser->Evaluated()) {
            ShowError(std::string(SErrorEvaluatingExpression) + ": " + Parser->ErrorText());
            return false;
        }
        if (AddToHistory) {
            QTextCursor top(OldEquationsMemo->document());
            top.movePosition(QTextCursor::Start);
            // The newest entry goes on top. The line break is added only when there are older
            // entries: "2*3" over "1+1" gives two lines, and a first entry leaves no empty line
            // below it.
            top.insertText(ToQString(source) + (OldEquationsMemo->document()->isEmpty()
                                                    ? QString()
                                                    : QStringLiteral("\n")));
        }
        // Written only after the evaluation, because the getter for X reads the edit while the
        // parser is working.
        EquationEdit->setText(ToQString(FloatToStr(value)));
        return true;
    } catch (const std::exception&) {
        // Exceptions from parsing or evaluating end here as one general message, so none escapes
        // into Qt's event handling.
        ShowError(LoadDialogText(dtCalculationError));
        return false;
    }
}
