/*
 * Drives the folder dialog through real clicks and keys against a temporary folder holding "maps"
 * and "tracks". The fixture builds the dialog on that folder and supplies handlers that run while
 * the dialog is open. Making a new folder passes through up to three windows, the dialog, the name
 * query and perhaps a message, and a chain of handlers deals with them in turn and stores what it
 * saw. The tests set up this chain before calling Execute and read the stored values and the disk
 * afterwards.
 */
#include "appframework/dialogs/KDirDlg.h"

#include "platform/widgets/DirectoryListBox.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempRegistry.h"

#include <QDialog>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

const std::string KeyBase = "Software\\Korvel Software\\Test\\1.00\\";

// The dialog's label and answer use the platform's separators, while the list keeps the path as it
// was given, so the tests need both forms of the same folder.
QString Native(const std::filesystem::path& P)
{
    return QDir::toNativeSeparators(QString::fromStdString(P.string()));
}

class DirDlgTest : public ::testing::Test {
protected:
    DirDlgTest() : Dialog("Folder", mbOKCancel, false, KeyBase)
    {
        // Both folders are made before SetDirectory, so that they are there when the dialog opens
        // their parent.
        std::filesystem::create_directory(Dir.Path() / "maps");
        std::filesystem::create_directory(Dir.Path() / "tracks");
        Dialog.SetDirectory(Dir.Path().string());
    }

    // The button is looked up by its caption, ampersand included, because FindButton(mrIgnore)
    // does not find it although it stands in that place. The result is null when no caption
    // matches.
    QPushButton* NewButton() const
    {
        for (QPushButton* b : Dialog.ButtonPanel()->findChildren<QPushButton*>())
            if (b->text() == "&New")
                return b;
        return nullptr;
    }

    // Gives the row whose full path equals P, or -1 when the folder is not listed. Callers check
    // for a row of 0 or more before relying on it.
    int EntryOf(const std::filesystem::path& P) const
    {
        for (int i = 0; i < Dialog.DirList->count(); ++i)
            if (Dialog.DirList->EntryPath(i) == QString::fromStdString(P.string()))
                return i;
        return -1;
    }

    // Answers the input query with Text (or cancels it) once it is up, then, when a message
    // follows, records it and closes it; then closes the dialog.
    void AnswerNewDirectory(const QString& Text, bool Cancel = false)
    {
        // Both handlers are set before the dialog runs: the first presses New, and the second
        // waits for the query that this click opens.
        WhenShown<QDialog>(
            [this, Text, Cancel](QDialog*) { QTest::mouseClick(NewButton(), Qt::LeftButton); });
        WhenShown<QInputDialog>([this, Text, Cancel](QInputDialog* Query) {
            QueryTitle = Query->windowTitle();
            QueryLabel = Query->labelText();
            QueryDefault = Query->textValue();
            if (Cancel) {
                Query->reject();
            } else {
                auto* edit = Query->findChild<QLineEdit*>();
                // The field starts out holding the path of the open folder, so it is selected
                // first and the typed name replaces it.
                edit->selectAll();
                QTest::keyClicks(edit, Text);
                QTest::keyClick(edit, Qt::Key_Return);
            }
            AfterQuery();
        });
    }

    // Once the query is gone: a message, when one comes, is recorded and closed; then the
    // dialog, which must still be open, is closed.
    void AfterQuery()
    {
        WhenShown<QDialog>([this](QDialog* Top) {
            // A message box is a QDialog too, so this one handler meets either window. After
            // closing a message it sets itself up again and so reaches the folder dialog on the
            // next turn.
            if (auto* box = qobject_cast<QMessageBox*>(Top)) {
                Message = box->text();
                box->button(QMessageBox::Ok)->click();
                AfterQuery();
                return;
            }
            // Finding the dialog's own form on top again shows that New did not end it. Closing it
            // here is what lets Execute return.
            DialogStayedOpen = Top == Dialog.Form();
            Top->done(mrCancel);
        });
    }

    // Members are built in this order and destroyed in reverse, so the registry and the folder
    // exist before the dialog and outlive it.
    TempRegistry Registry;
    TempDir Dir;
    TKDirDlg Dialog;
    QString QueryTitle, QueryLabel, QueryDefault, Message;
    bool DialogStayedOpen = false;
};

} // namespace

TEST_F(DirDlgTest, NewStandsWhereIgnoreWould)
{
    EXPECT_EQ(Dialog.GetDialogName(), "Dir Dialog");
    EXPECT_EQ(Dialog.FindButton(mrIgnore), nullptr);
    ASSERT_NE(NewButton(), nullptr);
    // OK, Cancel, then the forced third button.
    EXPECT_EQ(NewButton()->x(), 2 + 2 * 63);
    // Each button takes 63, so New starts at 2 + 126 = 128 and three buttons need 189 + 7 = 196.
    EXPECT_EQ(Dialog.MinWidth(), 3 * 63 + 7);
}

TEST_F(DirDlgTest, ShowsAndPicksFolders)
{
    EXPECT_EQ(Dialog.DirList->Directory().toStdString(), Dir.Path().string());
    EXPECT_EQ(Dialog.DirLabel->text(), Native(Dir.Path()));
    EXPECT_EQ(Dialog.GetDirectory(), Native(Dir.Path()).toStdString());
    ASSERT_GE(EntryOf(Dir.Path() / "maps"), 0);
    ASSERT_GE(EntryOf(Dir.Path() / "tracks"), 0);

    // A folder that does not exist changes nothing.
    Dialog.SetDirectory((Dir.Path() / "missing").string());
    EXPECT_EQ(Dialog.DirList->Directory().toStdString(), Dir.Path().string());

    WhenShown<QDialog>([this](QDialog*) {
        QWidget* viewport = Dialog.DirList->viewport();
        // The point is worked out before the clicks, because the double click opens "maps" and the
        // list then shows that folder's contents instead.
        const QPoint maps =
            Dialog.DirList->visualItemRect(Dialog.DirList->item(EntryOf(Dir.Path() / "maps")))
                .center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, maps);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, maps);
        QTest::mouseClick(Dialog.FindButton(mrOk), Qt::LeftButton);
    });
    EXPECT_EQ(Dialog.Execute(true), mrOk);
    EXPECT_EQ(Dialog.GetDirectory(), Native(Dir.Path() / "maps").toStdString());
    EXPECT_EQ(Dialog.DirLabel->text(), Native(Dir.Path() / "maps"));

    // A single click selects without opening; the selection is the answer.
    Dialog.SetDirectory(Dir.Path().string());
    const int tracks = EntryOf(Dir.Path() / "tracks");
    QTest::mouseClick(Dialog.DirList->viewport(), Qt::LeftButton, {},
                      Dialog.DirList->visualItemRect(Dialog.DirList->item(tracks)).center());
    EXPECT_EQ(Dialog.GetDirectory(), Native(Dir.Path() / "tracks").toStdString());
    EXPECT_EQ(Dialog.DirList->Directory().toStdString(), Dir.Path().string());
}

TEST_F(DirDlgTest, NewMakesAFolderInTheOpenOneWithoutClosing)
{
    AnswerNewDirectory("photos");
    // The mrCancel comes from the handler that closes the dialog at the end, not from the New
    // button.
    EXPECT_EQ(Dialog.Execute(false), mrCancel);
    EXPECT_EQ(QueryTitle, "Create new directory");
    EXPECT_EQ(QueryLabel, "Enter new directory name");
    EXPECT_EQ(QueryDefault, Native(Dir.Path()));
    EXPECT_TRUE(Message.isEmpty()) << Message.toStdString();
    EXPECT_TRUE(DialogStayedOpen);
    // A bare name is taken relative to the open folder, and the list must show the new entry
    // without being opened again.
    EXPECT_TRUE(std::filesystem::is_directory(Dir.Path() / "photos"));
    EXPECT_GE(EntryOf(Dir.Path() / "photos"), 0);
}

TEST_F(DirDlgTest, NewReportsAnExistingFolder)
{
    AnswerNewDirectory("maps");
    Dialog.Execute(false);
    // The message repeats the name as typed, not the full path.
    EXPECT_EQ(Message, "The directory already exists (maps).");
}

TEST_F(DirDlgTest, NewReportsAFolderThatCannotBeMade)
{
    // Neither "no" nor "such" exists. New makes a single level only, so it fails without leaving
    // "no" behind.
    AnswerNewDirectory("no/such/parent");
    Dialog.Execute(false);
    EXPECT_EQ(Message, "Unable to create directory (no/such/parent).");
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "no"));
}

TEST_F(DirDlgTest, CancelledQueryMakesNothing)
{
    // Counting the entries would reveal a folder made under any name, not just the one passed in.
    const auto before = std::distance(std::filesystem::directory_iterator(Dir.Path()),
                                      std::filesystem::directory_iterator());
    AnswerNewDirectory("ignored", true);
    Dialog.Execute(false);
    EXPECT_TRUE(Message.isEmpty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()),
                            std::filesystem::directory_iterator()),
              before);
}
