// Every run-time dialog under real key events: Enter answers the default button, Esc the cancel
// button, sent to whatever has the focus when the dialog comes up.

#include "appframework/dialogs/KBaseDialog.h"
#include "appframework/dialogs/KCheckListDlg.h"
#include "appframework/dialogs/KComboboxDlg.h"
#include "appframework/dialogs/KDateDlg.h"
#include "appframework/dialogs/KDirDlg.h"
#include "appframework/dialogs/KListDlg.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/core/StringList.h"
#include "tests/appframework/DialogTestUtils.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempRegistry.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const std::string KeyBase = "Software\\Korvel Software\\Test\\1.00\\";

// Shows the dialog, presses Key (with Modifiers) where the focus is, and answers the result.
TModalResult PressIn(TKBaseDialog& Dialog, Qt::Key Key,
                     Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
    // Has to be set up before Execute, which does not return until the dialog closes; the keys are
    // sent while it runs.
    WhenShown<QDialog>([Key, Modifiers](QDialog* Shown) {
        QWidget* target = QApplication::focusWidget();
        // If no widget has the focus, the key goes to the dialog itself.
        QTest::keyClick(target ? target : Shown, Key, Modifiers);
        // A key that did nothing must not hang the test.
        QTimer::singleShot(300, Shown, [Shown] {
            // A dialog that has already answered keeps its result, so -1 comes back only when the
            // key left it open.
            if (Shown->isVisible())
                Shown->done(-1);
        });
    });
    return Dialog.Execute(false);
}

struct TDialogCase {
    const char* Name;
    // A factory, so that each dialog is built only when its row is run and is gone before the next
    // one.
    std::function<std::unique_ptr<TKBaseDialog>()> Make;
    TModalResult Enter, Escape;
    // Rows leave this out unless plain Enter is taken by a text field.
    Qt::KeyboardModifiers EnterModifiers = Qt::NoModifier;
};

} // namespace

TEST(DialogKeys, EveryDialogAnswersEnterAndEscape)
{
    // Declared before the dialogs, so it is still there when they are destroyed.
    TempRegistry registry;
    TempDir dir;
    TStringList choices;
    // The names contain UTF-8 bytes, so the lists are also filled with text beyond ASCII.
    choices.Add("Whang\xC4\x81rei");
    choices.Add("Taup\xC5\x8D");
    // Each row gives the answers expected for Enter and for Esc. A lone button answers both keys,
    // and with Yes and No alone Esc means No. Abort, Retry and Ignore offer nothing to cancel
    // with, so Esc leaves the dialog open and PressIn yields -1.
    const TDialogCase cases[] = {
        {"memo: Ctrl+Enter, as Enter makes a line",
         [] { return std::make_unique<TKMemoDlg>("Attached Comments", mbOKCancel, false, KeyBase); },
         mrOk, mrCancel, Qt::ControlModifier},
        {"text viewer with a lone OK: Ctrl+Enter, as Enter makes a line",
         [] { return std::make_unique<TKRichEditDlg>("Viewer", mbOKOnly, false, KeyBase); }, mrOk,
         mrOk, Qt::ControlModifier},
        {"check list",
         [&] {
             auto d = std::make_unique<TKCheckListDlg>("Layers", mbOKCancel, false, KeyBase);
             d->SetStrings(choices);
             return d;
         },
         mrOk, mrCancel},
        {"combo box",
         [&] {
             auto d = std::make_unique<TKComboboxDlg>("Scheme", mbOKCancel, false, KeyBase);
             d->SetStrings(choices);
             return d;
         },
         mrOk, mrCancel},
        {"date", [] { return std::make_unique<TKDateDlg>("Date", mbOKCancel, false, KeyBase); },
         mrOk, mrCancel},
        {"folder",
         [&] {
             auto d = std::make_unique<TKDirDlg>("Folder", mbOKCancel, false, KeyBase);
             // The start folder is a real but empty one, so Enter finds no subfolder to open and
             // answers OK.
             d->SetDirectory(dir.Path().string());
             return d;
         },
         mrOk, mrCancel},
        {"list",
         [&] {
             auto d = std::make_unique<TKListDlg>("Add New Map Object", mbOKCancel, false, KeyBase);
             d->SetStrings(choices);
             return d;
         },
         mrOk, mrCancel},
        {"yes, no, cancel",
         [] {
             return std::make_unique<TKBaseDialog>(
                 "Save?", DialogButton(mbYes) | DialogButton(mbNo) | DialogButton(mbCancel), false,
                 KeyBase);
         },
         mrYes, mrCancel},
        {"yes, no",
         [] {
             return std::make_unique<TKBaseDialog>(
                 "Replace?", DialogButton(mbYes) | DialogButton(mbNo), false, KeyBase);
         },
         mrYes, mrNo},
        {"abort, retry, ignore: Enter presses the focused first button, Esc nothing",
         [] {
             return std::make_unique<TKBaseDialog>(
                 "Failed", DialogButton(mbAbort) | DialogButton(mbRetry) | DialogButton(mbIgnore),
                 false, KeyBase);
         },
         mrAbort, -1},
        {"a lone retry",
         [] { return std::make_unique<TKBaseDialog>("Again", DialogButton(mbRetry), false, KeyBase); },
         mrRetry, mrRetry},
    };
    for (const TDialogCase& c : cases) {
        // Adds the row's name to a failure message, as all rows share the same two checks.
        SCOPED_TRACE(c.Name);
        auto dialog = c.Make();
        EXPECT_EQ(PressIn(*dialog, Qt::Key_Return, c.EnterModifiers), c.Enter);
        // The same object is shown a second time, so a dialog must be able to run again after it
        // has answered.
        EXPECT_EQ(PressIn(*dialog, Qt::Key_Escape), c.Escape);
    }
}

TEST(DialogKeys, EnterPressesTheFocusedButton)
{
    TempRegistry registry;
    TKBaseDialog dialog("Save?", DialogButton(mbYes) | DialogButton(mbNo) | DialogButton(mbCancel),
                        false, KeyBase);
    WhenShown<QDialog>([&](QDialog*) {
        // Buttons are looked up by the result they give, not by their button kind.
        QPushButton* no = dialog.FindButton(mrNo);
        // Moves the focus off the default button: Enter must now give No, where the table above
        // expects Yes.
        no->setFocus();
        QTest::keyClick(no, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Execute(false), mrNo);
}

TEST(DialogKeys, MemoEnterStartsALineAndTheCalendarDoubleClickAnswersOk)
{
    TempRegistry registry;
    TKMemoDlg memo("Attached Comments", mbOKCancel, false, KeyBase);
    EXPECT_EQ(PressIn(memo, Qt::Key_Return), -1); // still open: the key made a line
    // The memo started empty, so one line break is all the key may have added.
    EXPECT_EQ(memo.Memo->toPlainText(), "\n");

    TKDateDlg date("Date", mbOKCancel, false, KeyBase);
    // The calendar's activated signal is emitted directly, which tests its link to OK without
    // finding the date's cell on screen.
    WhenShown<QDialog>([&](QDialog*) { emit date.Calendar->activated(QDate(2024, 2, 29)); });
    EXPECT_EQ(date.Execute(false), mrOk);
}

TEST(DialogKeys, FolderEnterOpensAnotherFolderFirst)
{
    TempRegistry registry;
    TempDir dir;
    // The only subfolder, so a single Down is enough to reach it.
    std::filesystem::create_directory(dir.Path() / "maps");
    TKDirDlg dialog("Folder", mbOKCancel, false, KeyBase);
    dialog.SetDirectory(dir.Path().string());
    WhenShown<QDialog>([&](QDialog* Shown) {
        // Down to "maps", Enter opens it; Enter on the open folder then answers OK.
        QTest::keyClick(dialog.DirList, Qt::Key_Down);
        QTest::keyClick(dialog.DirList, Qt::Key_Return);
        // The first Enter must only change the folder; had it closed the dialog, the next key
        // would prove nothing.
        EXPECT_TRUE(Shown->isVisible());
        QTest::keyClick(dialog.DirList, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Execute(false), mrOk);
    // The answer is the folder opened by the keys, not the one given to SetDirectory.
    EXPECT_EQ(dialog.GetDirectory(), (dir.Path() / "maps").string());
}

TEST(DialogKeys, NoToAllAndYesToAllHaveCaptionsAndResults)
{
    TempRegistry registry;
    TKBaseDialog dialog("Replace files?",
                        DialogButton(mbYes) | DialogButton(mbNo) | DialogButton(mbNoToAll) |
                            DialogButton(mbYesToAll),
                        false, KeyBase);
    // Both results are tried on one dialog, which therefore runs twice.
    for (TModalResult r : {mrNoToAll, mrYesToAll}) {
        QPushButton* b = dialog.FindButton(r);
        ASSERT_NE(b, nullptr);
        // The pointer is captured by value because the click happens later, inside Execute.
        WhenShown<QDialog>([b](QDialog*) { QTest::mouseClick(b, Qt::LeftButton); });
        EXPECT_EQ(dialog.Execute(false), r);
    }
    // The ampersand marks the shortcut letter, O here and A below, so the two captions do not
    // compete for the same key.
    EXPECT_EQ(dialog.FindButton(mrNoToAll)->text(), "N&o to All");
    EXPECT_EQ(dialog.FindButton(mrYesToAll)->text(), "Yes to &All");
}
