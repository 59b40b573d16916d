/*
 * Drives the photo and file reference dialog through its buttons, keys and list, and checks the
 * file names it hands back. Tests fill the list with SetFiles or AddFiles, or pick files in the
 * open dialog, then read the outcome through GetFiles. Modal boxes and dialogs are answered by a
 * handler set up before the click or exec that opens them, because that call returns only once
 * they close. The fixture's form is shown without exec, while the tests of results and placement
 * build their own form and run it modally.
 */
#include "product/forms/PDIconFilesForm.h"

#include "platform/widgets/ActionList.h"
#include "platform/core/ModalResult.h"
#include "platform/core/StringList.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowShots.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Reads the names through GetFiles instead of the list widget, so comparisons cover both the
// content and the order a caller receives.
std::vector<std::string> Lines(const TPDIconFilesForm& Form)
{
    TStringList L;
    Form.GetFiles(L);
    std::vector<std::string> Out;
    for (int I = 0; I < L.Count(); ++I)
        Out.push_back(L[I]);
    return Out;
}

// Item rectangles are in viewport coordinates, so the click goes to the viewport, not to the list
// widget around it. Row must exist; Keys lets a click extend the selection.
void ClickLine(TPDIconFilesForm& Form, int Row, Qt::KeyboardModifiers Keys = Qt::NoModifier)
{
    QListWidget* L = Form.FilesLB;
    const QRect R = L->visualItemRect(L->item(Row));
    QTest::mouseClick(L->viewport(), Qt::LeftButton, Keys, R.center());
}

class IconFilesFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }
    // The open dialog picks existing files, so one byte is written; the temporary stream closes at
    // the end of its statement, before the path is returned.
    std::string MakeFile(const std::string& Name)
    {
        std::ofstream(Dir.File(Name)) << "x";
        return Dir.File(Name);
    }
    TempDir Dir;
    TPDIconFilesForm Form;
};

TEST_F(IconFilesFormTest, CaptionsAndStartingState)
{
    EXPECT_EQ(Form.windowTitle(), "Photos/File Reference");
    EXPECT_EQ(Form.AddBtn->text(), "&Add");
    EXPECT_EQ(Form.DelBtn->text(), "&Delete");
    EXPECT_EQ(Form.CancelBtn->text(), "&Cancel");
    EXPECT_EQ(Form.OKBtn->text(), "&OK");
    EXPECT_TRUE(Form.OKBtn->isDefault());
    EXPECT_EQ(Form.OpenDialog->windowTitle(), "Select Photo/File Reference");
    EXPECT_EQ(Form.OpenDialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(Form.FilesLB->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(Form.DeleteEntryAction->Name(), "DeleteEntryAction");
}

TEST_F(IconFilesFormTest, FilesAlreadyListedAreNotAddedAgainWhateverTheirCase)
{
    TStringList Start;
    Start.Add("/photos/Hut.jpg");
    Start.Add("/photos/Taup\xC5\x8D Lake.jpg");
    Form.SetFiles(Start);
    // The steps build on one another. In the third, Track.jpg repeats the track.jpg accepted just
    // before it in the same call, so three names count as two.
    struct {
        std::vector<std::string> Names;
        int32_t Added;
    } Steps[] = {
        {{"/photos/hut.JPG"}, 0},
        {{"/photos/TAUP\xC5\x8C LAKE.jpg"}, 0}, // the o-macron in upper case
        {{"/photos/track.jpg", "/photos/Track.jpg", "/notes/plan.txt"}, 2},
        {{}, 0},
    };
    for (const auto& S : Steps)
        EXPECT_EQ(Form.AddFiles(S.Names), S.Added);
    EXPECT_EQ(Lines(Form), (std::vector<std::string>{"/photos/Hut.jpg",
                                                     "/photos/Taup\xC5\x8D Lake.jpg",
                                                     "/photos/track.jpg", "/notes/plan.txt"}));
}

TEST_F(IconFilesFormTest, AddPicksFilesInTheOpenDialog)
{
    const std::string A = MakeFile("a.jpg"), B = MakeFile("b.txt");
    for (int Round = 0; Round < 2; ++Round) {
        WhenShown<QFileDialog>([&](QFileDialog* D) {
            D->setDirectory(QString::fromStdString(Dir.Path().string()));
            // Typed as the user would, both names in quotes.
            auto* Edit = D->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(Edit, nullptr);
            // Quotes separate several names in one edit, and the bare names are resolved against
            // the directory set above.
            Edit->setText("\"a.jpg\" \"b.txt\"");
            QTest::keyClick(Edit, Qt::Key_Return);
            if (D->isVisible())
                D->reject(); // the pick was refused: the test fails below, not hangs
        });
        QTest::mouseClick(Form.AddBtn, Qt::LeftButton);
    }
    // The second pick of the same files adds nothing.
    EXPECT_EQ(Lines(Form), (std::vector<std::string>{A, B}));
    // A cancelled pick changes nothing.
    WhenShown<QFileDialog>([](QFileDialog* D) { D->reject(); });
    QTest::mouseClick(Form.AddBtn, Qt::LeftButton);
    EXPECT_EQ(Lines(Form).size(), 2u);
}

TEST_F(IconFilesFormTest, DeleteNeedsASelectionAndAConfirmation)
{
    TStringList Start;
    for (const char* N : {"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"})
        Start.Add(N);
    Form.SetFiles(Start);
    EXPECT_FALSE(Form.DelBtn->isEnabled());
    EXPECT_FALSE(Form.DeleteEntryAction->isEnabled());

    ClickLine(Form, 0);
    // Control adds row 2 to the selection and keeps row 0, leaving the middle row unselected.
    ClickLine(Form, 2, Qt::ControlModifier);
    EXPECT_TRUE(Form.DelBtn->isEnabled());

    // Closing the box through its frame removes nothing.
    WhenShown<QMessageBox>([](QMessageBox* Box) { Box->close(); });
    QTest::mouseClick(Form.DelBtn, Qt::LeftButton);
    EXPECT_EQ(Lines(Form).size(), 3u);

    {
        MessageCatcher Catcher(QMessageBox::Ok);
        QTest::mouseClick(Form.DelBtn, Qt::LeftButton);
        ASSERT_EQ(Catcher.Count(), 1u);
        EXPECT_EQ(Catcher.Texts()[0],
                  "Are you sure you want to remove the selected file reference(s)?");
    }
    // Both selected rows must go: once row 0 is removed the old row 2 sits at index 1, so a stale
    // index would leave the wrong names.
    EXPECT_EQ(Lines(Form), std::vector<std::string>{"/p/2.jpg"});
    EXPECT_FALSE(Form.DelBtn->isEnabled());
}

TEST(IconFilesFormResult, ButtonsAndKeysCloseWithTheirResults)
{
    // The key cases send to the dialog itself, so Return reaches OK as the default button and
    // Escape takes the dialog's reject path.
    struct {
        const char* Name;
        std::function<void(TPDIconFilesForm*)> Act;
        int Result;
    } Cases[] = {
        {"OK", [](TPDIconFilesForm* F) { QTest::mouseClick(F->OKBtn, Qt::LeftButton); }, mrOk},
        {"Cancel", [](TPDIconFilesForm* F) { QTest::mouseClick(F->CancelBtn, Qt::LeftButton); },
         mrCancel},
        {"Enter", [](TPDIconFilesForm* F) { QTest::keyClick(F, Qt::Key_Return); }, mrOk},
        {"Escape", [](TPDIconFilesForm* F) { QTest::keyClick(F, Qt::Key_Escape); }, mrCancel},
    };
    for (const auto& K : Cases) {
        // A fresh form for each case keeps a result from carrying over.
        TPDIconFilesForm Form;
        WhenShown<QDialog>([&](QDialog* D) { K.Act(dynamic_cast<TPDIconFilesForm*>(D)); });
        EXPECT_EQ(Form.exec(), K.Result) << K.Name;
    }
}

// Frames included, as the user sees them.
TEST(IconFilesFormResult, CentredOnTheMainWindow)
{
    QWidget Main;
    Main.setGeometry(100, 80, 900, 700);
    Main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main));
    ASSERT_TRUE(WaitForSettledFrame(&Main)) << FrameText(&Main);
    TPDIconFilesForm Form(&Main);
    QPoint Offset;
    WhenShown<QDialog>([&](QDialog* D) {
        EXPECT_TRUE(WaitForSettledFrame(D)) << FrameText(D);
        // Frame centres are compared so that the title bar counts. The limit below is on |x| +
        // |y|, so 2 across and 2 down just passes.
        Offset = FrameOf(D).center() - FrameOf(&Main).center();
        SaveScreenShot("icon-files-form");
        D->reject();
    });
    Form.exec();
    // A frame's height is known to the dialog only once it is framed: the owner's stands in.
    EXPECT_LE(Offset.manhattanLength(), 4) << Offset.x() << ", " << Offset.y();
}

} // namespace
