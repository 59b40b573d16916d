/*
 * Shows modal message, question and input boxes over the active window and turns the user's answer
 * into a plain result. Text passes through the Qt string conversions on its way in and out, and
 * each call blocks until its box is closed.
 */
#include "platform/MessageDialogs.h"

#include "platform/QtText.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QString Caption()
{
    // The display name wins; the application name stands in when it is empty.
    QString Title = QGuiApplication::applicationDisplayName();
    return Title.isEmpty() ? QCoreApplication::applicationName() : Title;
}

} // namespace

void ShowMessage(const std::string& Text)
{
    QMessageBox Box(QMessageBox::Information, Caption(), ToQString(Text), QMessageBox::Ok,
                    QApplication::activeWindow());
    Box.exec();
}

bool ConfirmYesNo(const std::string& Text)
{
    QMessageBox Box(QMessageBox::Question, Caption(), ToQString(Text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    // Escape or closing the window counts as No, so an action is confirmed only by pressing Yes.
    Box.setEscapeButton(QMessageBox::No);
    return Box.exec() == QMessageBox::Yes;
}

bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value)
{
    QInputDialog Dialog(QApplication::activeWindow());
    Dialog.setInputMode(QInputDialog::TextInput);
    // The parameter hides the Caption() function here, so the title is the caller's.
    Dialog.setWindowTitle(ToQString(Caption));
    Dialog.setLabelText(ToQString(Prompt));
    Dialog.setTextValue(ToQString(Value));
    // On cancel Value keeps what the caller passed in.
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Value = FromQString(Dialog.textValue());
    return true;
}

TModalResult ConfirmYesNoCancel(const std::string& Text)
{
    QMessageBox Box(QMessageBox::Question, Caption(), ToQString(Text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    QApplication::activeWindow());
    Box.setEscapeButton(QMessageBox::Cancel);
    switch (Box.exec()) {
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    // Cancel, which is also the escape button, ends here.
    default:
        return mrCancel;
    }
}

void ShowInformation(const std::string& Text)
{
    QMessageBox Box(QMessageBox::Information, Caption(), ToQString(Text), QMessageBox::Ok,
                    QApplication::activeWindow());
    Box.exec();
}

void ShowError(const std::string& Text)
{
    QMessageBox Box(QMessageBox::Critical, Caption(), ToQString(Text), QMessageBox::Ok,
                    QApplication::activeWindow());
    Box.exec();
}
