/*
 * Runs the folder properties dialog modally and drives its name field, tick box and buttons with
 * simulated mouse and keys, then checks the edited values and the result of each way of closing.
 * Actions are queued before exec(), which blocks until the dialog closes.
 */
#include "product/forms/PDFolderPropertiesDialog.h"

#include "platform/core/ModalResult.h"
#include "tests/support/DialogTestUtils.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// On the box itself: a box alone in its row is wider than its caption.
void ClickBox(QCheckBox* Box)
{
    QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, QPoint(8, Box->height() / 2));
}

TEST(FolderPropertiesDialogTest, EditsNameAndSwitchAsTheUserTypes)
{
    TPDFolderPropertiesDialog Dialog;
    EXPECT_EQ(Dialog.windowTitle(), "Properties");
    EXPECT_EQ(Dialog.NameLabel->text(), "Name");
    EXPECT_EQ(Dialog.ShowSubItemsCB->text(), "Show subitems");
    EXPECT_EQ(Dialog.OKBtn->text(), "&OK");
    EXPECT_EQ(Dialog.CancelBtn->text(), "&Cancel");
    Dialog.NameEdit->setText("Huts");
    Dialog.ShowSubItemsCB->setChecked(true);

    WhenShown<QDialog>([&](QDialog*) {
        QTest::mouseDClick(Dialog.NameEdit, Qt::LeftButton);
        // Ctrl+A selects the old name, so the typed text replaces "Huts" and is not added to it.
        QTest::keyClick(Dialog.NameEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Dialog.NameEdit, "Tramping Huts");
        ClickBox(Dialog.ShowSubItemsCB);
        // Return in the name field closes the dialog as OK would.
        QTest::keyClick(Dialog.NameEdit, Qt::Key_Return);
    });
    EXPECT_EQ(Dialog.exec(), mrOk);
    EXPECT_EQ(Dialog.NameEdit->text(), "Tramping Huts");
    // The box was ticked before the dialog opened, so one click clears it.
    EXPECT_FALSE(Dialog.ShowSubItemsCB->isChecked());

    struct {
        const char* Name;
        std::function<void()> Act;
        int Result;
    } Closes[] = {
        {"Escape", [&] { QTest::keyClick(Dialog.NameEdit, Qt::Key_Escape); }, mrCancel},
        {"Cancel", [&] { QTest::mouseClick(Dialog.CancelBtn, Qt::LeftButton); }, mrCancel},
        {"OK", [&] { QTest::mouseClick(Dialog.OKBtn, Qt::LeftButton); }, mrOk},
    };
    // The same dialog is run again for each case, so no result may carry over from the run before.
    for (const auto& K : Closes) {
        WhenShown<QDialog>([&](QDialog*) { K.Act(); });
        EXPECT_EQ(Dialog.exec(), K.Result) << K.Name;
    }
}

} // namespace
