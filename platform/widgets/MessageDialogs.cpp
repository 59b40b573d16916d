/*
 * Builds Qt message boxes and a one-line text query, runs them modally and turns the button
 * pressed into a bool or a modal result. The box functions share one path: Headless first checks
 * that there is a widget application, the box is built on the stack over the active window, and
 * RunMessageBox adds the copy shortcut and executes it. InputQuery makes the same check but runs a
 * dialog of its own. ShowUserNoticesFromNowOn routes user notices into ShowError.
 */
#include "platform/widgets/MessageDialogs.h"

#include "platform/core/QtText.h"
#include "platform/system/UserNotices.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

#include <cstdio>

namespace {

// ConfirmYesNo and WarnYesNo call this before AskYesNo has checked for a widget application, so it
// may use only what works without one.
QString Caption()
{
    QString Title = QGuiApplication::applicationDisplayName();
    return Title.isEmpty() ? QCoreApplication::applicationName() : Title;
}

// Without a widget application (a command-line tool, a fuzz run) there is nobody to ask: the
// text goes to the error stream and a question answers no.
bool Headless(const std::string& Text)
{
    // The cast also gives null when there is no application object at all or only a core or GUI
    // one, none of which can show widgets.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    std::fprintf(stderr, "%s\n", Text.c_str());
    return true;
}

// Yes and No under the given icon; Escape and the close box answer No.
bool AskYesNo(QMessageBox::Icon Icon, const QString& Title, const std::string& Text)
{
    if (Headless(Text))
        return false;
    QMessageBox Box(Icon, Title, ToQString(Text), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    Box.setEscapeButton(QMessageBox::No);
    return RunMessageBox(Box) == QMessageBox::Yes;
}

} // namespace

int RunMessageBox(QMessageBox& Box)
{
    // The shortcut is a child of the box and dies with it, so the captured reference stays valid.
    // Run a box only once: a second run would add a second shortcut on the same key, which Qt
    // reports as ambiguous instead of activated.
    auto* copy = new QShortcut(QKeySequence::Copy, &Box);
    QObject::connect(copy, &QShortcut::activated, &Box, [&Box] {
        // The rule carries its own line break; title "App" and text "Done" give five lines: rule,
        // App, rule, Done, rule.
        const QString rule = QStringLiteral("---------------------------\n");
        QGuiApplication::clipboard()->setText(rule + Box.windowTitle() + "\n" + rule + Box.text() +
                                              "\n" + rule);
    });
    return Box.exec();
}

void ShowMessage(const std::string& Text)
{
    if (Headless(Text))
        return;
    QMessageBox Box(QMessageBox::Information, Caption(), ToQString(Text), QMessageBox::Ok,
                    QApplication::activeWindow());
    RunMessageBox(Box);
}

bool ConfirmYesNo(const std::string& Text)
{
    return ConfirmYesNo(FromQString(Caption()), Text);
}

bool ConfirmYesNo(const std::string& Title, const std::string& Text)
{
    return AskYesNo(QMessageBox::Question, ToQString(Title), Text);
}

bool WarnYesNo(const std::string& Text)
{
    return AskYesNo(QMessageBox::Warning, Caption(), Text);
}

bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value)
{
    if (Headless(Prompt))
        return false;
    QInputDialog Dialog(QApplication::activeWindow());
    Dialog.setInputMode(QInputDialog::TextInput);
    Dialog.setWindowTitle(ToQString(Caption));
    Dialog.setLabelText(ToQString(Prompt));
    Dialog.setTextValue(ToQString(Value));
    // OK on an empty line also counts as accepted, so Value can come back empty with the answer
    // true.
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Value = FromQString(Dialog.textValue());
    return true;
}

bool ConfirmOK(const std::string& Text)
{
    if (Headless(Text))
        return false;
    QMessageBox Box(QMessageBox::Question, Caption(), ToQString(Text), QMessageBox::Ok,
                    QApplication::activeWindow());
    // A one-button box takes that button for Escape and the close box; a hidden one stands in.
    QPushButton* Close = Box.addButton(QMessageBox::Cancel);
    // setEscapeButton takes only a button that the box contains, so this one is added and hidden
    // rather than left out.
    Close->hide();
    Box.setEscapeButton(Close);
    RunMessageBox(Box);
    // Escape and the close box make the hidden button the clicked one, so the comparison fails and
    // the answer is false.
    return Box.clickedButton() == Box.button(QMessageBox::Ok);
}

TModalResult ConfirmYesNoCancel(const std::string& Text)
{
    if (Headless(Text))
        return mrCancel;
    QMessageBox Box(QMessageBox::Question, Caption(), ToQString(Text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    QApplication::activeWindow());
    Box.setEscapeButton(QMessageBox::Cancel);
    switch (RunMessageBox(Box)) {
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    default:
        return mrCancel;
    }
}

void ShowInformation(const std::string& Text) { ShowMessage(Text); }

void ShowError(const std::string& Text)
{
    if (Headless(Text))
        return;
    QMessageBox Box(QMessageBox::Critical, Caption(), ToQString(Text), QMessageBox::Ok,
                    QApplication::activeWindow());
    RunMessageBox(Box);
}

void ShowUserNoticesFromNowOn()
{
    // As ShowError makes the Headless check itself, a notice goes to the error stream when no
    // widget application runs.
    SetUserNoticeSink([](const std::string& Text) { ShowError(Text); });
}
