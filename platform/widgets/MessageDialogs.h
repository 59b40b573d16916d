#pragma once

// The program's small modal message windows: a plain message, a yes-or-no question or warning
// and a one-line text query. Texts are UTF-8, as everywhere in the item model.

#include "platform/core/ModalResult.h"

#include <string>

class QMessageBox;

// Runs a box modally; Ctrl+C copies its caption and text, as the system's message boxes do, so
// that a user can pass on what a message said.
int RunMessageBox(QMessageBox& Box);

// A modal information box with an OK button; the caption is the application's title.
void ShowMessage(const std::string& Text);
// A modal confirmation box with the buttons Yes and No; true for Yes. Closing the box without
// choosing answers No.
bool ConfirmYesNo(const std::string& Text);
// The same under a title of its own.
bool ConfirmYesNo(const std::string& Title, const std::string& Text);
// The same question as a warning, under the application's title; true for Yes, and closing
// the box without choosing answers No.
bool WarnYesNo(const std::string& Text);
// A modal query with one edit line preset with Value; on OK, Value takes the text entered and
// the answer is true; on cancel Value is left as it was.
bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value);

// A modal confirmation box with Yes, No and Cancel: mrYes, mrNo or mrCancel (also for closing
// the box without choosing).
TModalResult ConfirmYesNoCancel(const std::string& Text);
// A modal confirmation box with a single OK button: true only when OK was pressed; closing the
// box otherwise answers false.
bool ConfirmOK(const std::string& Text);
// Modal boxes with an OK button that mark the text as information or as an error.
void ShowInformation(const std::string& Text);
void ShowError(const std::string& Text);

// From now on every user notice (platform/system/UserNotices.h) opens an error box: those
// waiting open at once, one box each. The application calls this once its main window shows.
void ShowUserNoticesFromNowOn();
