#include "appframework/dialogs/KCalculator.h"

#include "platform/core/DateTime.h"
#include "platform/core/ModalResult.h"
#include "tests/support/DialogTestUtils.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class CalculatorTest : public ::testing::Test {
protected:
    CalculatorTest()
    {
        Form.setWindowTitle("Padrel Calculator");
        Form.show();
        QApplication::processEvents();
    }
    ~CalculatorTest() override { Form.hide(); }

    // Presses keypad buttons by caption, one after the other.
    void Press(std::initializer_list<const char*> Captions)
    {
        for (const char* c : Captions) {
            QToolButton* b = Form.KeypadButton(c);
            ASSERT_NE(b, nullptr) << c;
            QTest::mouseClick(b, Qt::LeftButton);
        }
    }
    QString Edit() const { return Form.EquationEdit->text(); }
    QStringList History() const
    {
        const QString text = Form.OldEquationsMemo->toPlainText();
        return text.isEmpty() ? QStringList() : text.split('\n');
    }
    // Types Text into the edit in place of what it holds.
    void Type(const char* Text)
    {
        Form.EquationEdit->setFocus();
        Form.EquationEdit->clear();
        QTest::keyClicks(Form.EquationEdit, Text);
    }
    // Selects history line Line as a user would, by keyboard.
    void SelectHistoryLine(int Line)
    {
        QTextCursor c(Form.OldEquationsMemo->document()->findBlockByNumber(Line));
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        Form.OldEquationsMemo->setTextCursor(c);
    }
    // Clicks Evaluate and answers the message that follows, if any; answers its text.
    QString EvaluateExpectingMessage()
    {
        auto text = std::make_shared<QString>();
        WhenShown<QMessageBox>([text](QMessageBox* box) {
            *text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(Form.EvaluteBtn, Qt::LeftButton);
        return *text;
    }

    TKCalculatorForm Form;
};

} // namespace

TEST_F(CalculatorTest, KeypadExpressionsAndHistory)
{
    Press({"2", "+", "3", "="});
    EXPECT_EQ(Edit(), "5");
    EXPECT_EQ(History(), QStringList({"2+3"}));
    // An operator goes on with the result.
    Press({"*", "2", "="});
    EXPECT_EQ(Edit(), "10");
    EXPECT_EQ(History(), QStringList({"5*2", "2+3"}));
    // A digit right after a result starts anew.
    Press({"7"});
    EXPECT_EQ(Edit(), "7");
    Press({"x^y", "2", "="});
    EXPECT_EQ(Edit(), "49");
    Press({"Cos", "0", ")", "="});
    EXPECT_EQ(Edit(), "1");
    EXPECT_EQ(History().first(), "Cos(0)");
    Press({"(", "1", ".", "5", "-", "0", ".", "5", ")", "/", "4", "="});
    EXPECT_EQ(Edit().toStdString(), FloatToStr(0.25));
}

TEST_F(CalculatorTest, TypedExpressionsWithTheEvaluateButton)
{
    struct {
        const char* Typed;
        double Value;
    } const rows[] = {
        {"2+3*4", 14}, {"(2+3)*4", 20}, {" 8/4/2 ", 1}, {"2*PI", 6.283185307179586}, {"exp(0)", 1},
    };
    for (const auto& r : rows) {
        Type(r.Typed);
        QTest::mouseClick(Form.EvaluteBtn, Qt::LeftButton);
        EXPECT_EQ(Edit().toStdString(), FloatToStr(r.Value)) << r.Typed;
    }
    // Trimmed, newest first.
    EXPECT_EQ(History().first(), "exp(0)");
    EXPECT_EQ(History().at(2), "8/4/2");
    // A plain number is only written back in the standard form, not remembered.
    Type("007.50");
    QTest::mouseClick(Form.EvaluteBtn, Qt::LeftButton);
    EXPECT_EQ(Edit().toStdString(), FloatToStr(7.5));
    EXPECT_EQ(History().size(), 5);
}

TEST_F(CalculatorTest, HistoryLineAppliesToTheCurrentValue)
{
    Type("X*2");
    // The edit's own text is no number, so X has no value.
    EXPECT_TRUE(EvaluateExpectingMessage().startsWith("Error evaluating expression: "));
    Form.OldEquationsMemo->setPlainText("X*2\n1+1");
    Type("5");
    SelectHistoryLine(0);
    QTest::mouseClick(Form.EvaluteBtn, Qt::LeftButton);
    EXPECT_EQ(Edit(), "10");
    EXPECT_EQ(History(), QStringList({"X*2", "1+1"})); // nothing added
    // Still selected: applies again to the new value.
    QTest::mouseClick(Form.EvaluteBtn, Qt::LeftButton);
    EXPECT_EQ(Edit(), "20");
    // Typing makes the edit count again.
    QTest::keyClick(Form.EquationEdit, Qt::Key_End);
    QTest::keyClicks(Form.EquationEdit, "+1");
    QTest::mouseClick(Form.EvaluteBtn, Qt::LeftButton);
    EXPECT_EQ(Edit(), "21");
    EXPECT_EQ(History().first(), "20+1");
}

TEST_F(CalculatorTest, ErrorsAreReportedAndLeaveTheEdit)
{
    Type("X+1");
    const QString unknown = EvaluateExpectingMessage();
    EXPECT_TRUE(unknown.startsWith("Error evaluating expression: ")) << unknown.toStdString();
    EXPECT_TRUE(unknown.contains("Unknown variable value")) << unknown.toStdString();
    EXPECT_EQ(Edit(), "X+1");

    Type("2*");
    const QString parse = EvaluateExpectingMessage();
    EXPECT_TRUE(parse.startsWith("Error parsing expression: ")) << parse.toStdString();
    EXPECT_EQ(Edit(), "2*");

    Type("1/0");
    EXPECT_TRUE(EvaluateExpectingMessage().startsWith("Error evaluating expression: "));
    EXPECT_TRUE(History().isEmpty());

    // An empty expression answers false without a message.
    Type("");
    EXPECT_FALSE(Form.Evaluate(true));
}

TEST_F(CalculatorTest, AdvancedModeHidesTheKeypad)
{
    EXPECT_EQ(Form.size(), QSize(359, 164));
    EXPECT_EQ(Form.OldEquationsMemo->width(), 110);
    QTest::mouseClick(Form.CBAdvanced, Qt::LeftButton);
    EXPECT_FALSE(Form.PSimple->isVisible());
    EXPECT_EQ(Form.OldEquationsMemo->width(), 353);
    QTest::mouseClick(Form.CBAdvanced, Qt::LeftButton);
    EXPECT_TRUE(Form.PSimple->isVisible());
    EXPECT_EQ(Form.OldEquationsMemo->width(), 110);
}

TEST(Calculator, OkEvaluatesAndClosesOnlyOnSuccess)
{
    // A form of its own: shown the first time by its modal loop, as the program shows it.
    TKCalculatorForm form;
    EXPECT_EQ(form.windowTitle(), "Calculator"); // never a bare title bar
    form.SetValueText("6*7");
    WhenShown<QDialog>([&](QDialog*) {
        // The edit is selected and focused when shown.
        EXPECT_EQ(form.EquationEdit->selectedText(), "6*7");
        EXPECT_EQ(QApplication::focusWidget(), form.EquationEdit);
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(form.exec(), mrOk);
    std::string text;
    form.GetValueText(text);
    EXPECT_EQ(text, "42");
    EXPECT_TRUE(form.OldEquationsMemo->toPlainText().isEmpty()); // OK adds nothing to the history

    form.SetValueText("2*");
    bool stayedOpen = false;
    WhenShown<QDialog>([&](QDialog*) {
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            box->button(QMessageBox::Ok)->click();
            WhenShown<QDialog>([&](QDialog* f) {
                stayedOpen = f->isVisible();
                QTest::keyClick(f, Qt::Key_Escape);
            });
        });
        QTest::keyClick(form.EquationEdit, Qt::Key_Return); // OK is the default button
    });
    EXPECT_EQ(form.exec(), mrCancel);
    EXPECT_TRUE(stayedOpen);
    form.GetValueText(text);
    EXPECT_EQ(text, "2*");
}
