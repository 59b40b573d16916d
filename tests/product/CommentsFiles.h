#pragma once

// Whether every object of the program's documents names its own comments file or none: the
// numbers named by more than one object, with those objects' names. And the comments of an
// object as the user reads and edits them, in the comments dialog.
//
//     EXPECT_EQ(SharedCommentsFiles(*Control), "");
//     EditCommentsTo(*Control, line, "Gate at the top.");
//     EXPECT_EQ(CommentsShown(*Control, line), "Gate at the top.");

#include "appframework/control/KCAppControl.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "itemframework/items/KCTraveler.h"
#include "mapengine/objects/PDPolyMapObj.h"
#include "platform/core/ModalResult.h"
#include "product/app/PDAppControl.h"

#include <QDialog>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <map>
#include <string>

// A line "3: Gate, Fence" for each number that more than one object names; empty when none is.
inline std::string SharedCommentsFiles(const TKCAppControl& Control)
{
    std::map<int32_t, std::string> names;
    std::map<int32_t, int> count;
    for (int32_t i = 0; i < Control.GetDocumentCount(); ++i)
        for (TKCFastTraveler walk(Control.GetDocument(i)); !walk.IsDone(); walk.Next())
            if (auto* line = dynamic_cast<TPDPolyMapObj*>(walk.GetCurrent());
                line && line->GetCommentsID() >= 0) {
                std::string& n = names[line->GetCommentsID()];
                n += (n.empty() ? "" : ", ") + line->GetName();
                ++count[line->GetCommentsID()];
            }
    std::string shared;
    for (const auto& [number, n] : names)
        if (count[number] > 1)
            shared += std::to_string(number) + ": " + n + "\n";
    return shared;
}

// Runs Step on the comments dialog once it shows, while Object's comments are edited.
inline void OnTheComments(TPDAppControl& Control, TKMO* Object,
                          const std::function<void(TKMemoDlg&)>& Step)
{
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (Control.CommentsDialog && Control.CommentsDialog->Form()->isVisible()) {
            poll.stop();
            Step(*Control.CommentsDialog);
        }
    });
    poll.start();
    Control.EditComments(Object);
}

// The comments of Object as the comments dialog shows them.
inline std::string CommentsShown(TPDAppControl& Control, TKMO* Object)
{
    std::string shown;
    OnTheComments(Control, Object, [&](TKMemoDlg& D) {
        shown = D.Memo->toPlainText().toStdString();
        D.FindButton(mrCancel)->click();
    });
    return shown;
}

// Object's comments edited to Text, and OK.
inline void EditCommentsTo(TPDAppControl& Control, TKMO* Object, const std::string& Text)
{
    OnTheComments(Control, Object, [&](TKMemoDlg& D) {
        D.Memo->setPlainText(QString::fromStdString(Text));
        D.FindButton(mrOk)->click();
    });
}
