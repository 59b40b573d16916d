/*
 * Checks how the base dialog builds its button strip, picks the buttons for Enter and Esc, limits
 * its size, runs modally and remembers its placement. The base class is tested directly and
 * through the memo, combo box and date dialogs, which add a main control or a fixed size. A test
 * that builds a dialog creates its TempRegistry first, so the registry object is destroyed after
 * the dialog. Where Execute is called, an action is queued with WhenShown beforehand, because
 * Execute returns only once that action has closed the dialog. Other tests inspect the built form
 * directly.
 */
#include "appframework/dialogs/KBaseDialog.h"

#include "appframework/dialogs/KComboboxDlg.h"
#include "appframework/dialogs/KDateDlg.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "platform/system/Registry.h"
#include "platform/widgets/Screen.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/TempRegistry.h"

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Ends with a backslash because the tests append the subkey name "Dialogs\\" directly to it.
const std::string KeyBase = "Software\\Korvel Software\\Test\\1.00\\";

// Clicks the button with that caption on the active modal dialog.
void ClickWhenShown(const QString& Caption)
{
    // The callback runs after this function has returned, so it holds its own copy of Caption; a
    // reference would dangle by then.
    WhenShown<QDialog>([Caption](QDialog* Dialog) {
        for (QPushButton* b : Dialog->findChildren<QPushButton*>())
            if (b->text() == Caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        // A missing caption must still end the modal loop, or Execute would never return and the
        // run would hang. The result -1 is none that the callers expect, so their own check fails
        // as well.
        ADD_FAILURE() << "no button " << Caption.toStdString();
        Dialog->done(-1);
    });
}

} // namespace

// Codes are bit positions in a button set as well as indexes for captions and results. Code 10 has
// a caption but no closing result, and code 11 is the first one past the end, with an empty
// caption.
TEST(DialogButtons, CaptionsResultsAndCounts)
{
    struct {
        uint8_t Code;
        const char* Caption;
        TModalResult Result;
    } const rows[] = {
        {0, "&Yes", mrYes},       {1, "&No", mrNo},       {2, "&OK", mrOk},
        {3, "&Cancel", mrCancel}, {4, "&Abort", mrAbort}, {5, "&Retry", mrRetry},
        {6, "&Ignore", mrIgnore}, {7, "A&ll", mrAll},     {8, "N&o to All", mrNoToAll},
        {9, "Yes to &All", mrYesToAll}, {10, "&Help", mrNone}, {11, "", mrNone},
        {0x80 | 2, "&OK", mrOk}, // only the low 7 bits count
    };
    for (const auto& r : rows) {
        EXPECT_EQ(GetDialogButtonCaption(r.Code), r.Caption) << int(r.Code);
        EXPECT_EQ(GetDialogButtonResult(r.Code), r.Result) << int(r.Code);
    }
    EXPECT_EQ(CountDialogButtons(0), 0);
    EXPECT_EQ(CountDialogButtons(mbOKCancel), 2);
    // 0x07FF sets bits 0 to 10, one for each of the eleven known codes.
    EXPECT_EQ(CountDialogButtons(0x07FF), 11);
    EXPECT_EQ(CountDialogButtons(0xF800), 0); // codes 11 to 15 are ignored
}

// Enter prefers OK, then Yes; Esc prefers Cancel, then No. Without these, a button answers both
// keys only if it is the one closing button: Retry alone does, but Abort, Retry and Ignore
// together leave both keys without an answer.
TEST(BaseDialog, ButtonSetsChooseWhatEnterAndEscapeAnswer)
{
    TempRegistry registry;
    const auto B = [](TMsgDlgBtn Code) { return DialogButton(Code); };
    struct {
        TKDialogButtons Buttons;
        TModalResult Enter, Escape; // mrNone: no such button
    } const rows[] = {
        {0, mrNone, mrNone},
        {mbOKOnly, mrOk, mrOk},
        {mbOKCancel, mrOk, mrCancel},
        {B(mbYes) | B(mbNo), mrYes, mrNo},
        {B(mbYes) | B(mbNo) | B(mbCancel), mrYes, mrCancel},
        {B(mbYes) | B(mbNo) | B(mbNoToAll) | B(mbYesToAll) | B(mbCancel), mrYes, mrCancel},
        {B(mbAbort) | B(mbRetry) | B(mbIgnore), mrNone, mrNone},
        {B(mbRetry), mrRetry, mrRetry},
        {B(mbOK) | B(mbHelp), mrOk, mrOk}, // Help closes nothing
        {B(mbHelp), mrNone, mrNone},
        {B(mbAll) | B(mbCancel), mrNone, mrCancel},
        {0x07FF, mrOk, mrCancel},
    };
    for (const auto& r : rows) {
        TKBaseDialog dialog("Set", r.Buttons, false, KeyBase);
        // Turns a button pointer back into its modal result by trying the results in turn until
        // FindButton answers the same pointer. The loop counts upwards, so it relies on the values
        // from mrNone to mrYesToAll being consecutive. A null pointer gives mrNone.
        const auto result = [&](QPushButton* b) {
            for (TModalResult m = mrNone; m <= mrYesToAll; ++m)
                if (b && dialog.FindButton(m) == b)
                    return m;
            return mrNone;
        };
        EXPECT_EQ(result(dialog.DefaultButton()), r.Enter) << r.Buttons;
        EXPECT_EQ(result(dialog.CancelButton()), r.Escape) << r.Buttons;
        // DefaultButton is the dialog's own answer; Qt's default flag has to agree with it, since
        // that flag is what makes Enter press the button.
        if (QPushButton* d = dialog.DefaultButton()) {
            EXPECT_TRUE(d->isDefault()) << r.Buttons;
        }
    }
    // A button reassigned to stay open is no longer what Enter answers.
    TKBaseDialog dialog("Reassigned", mbOKCancel, false, KeyBase);
    // Fetched before the reassignment, because a reassigned button can no longer be found by its
    // old result.
    QPushButton* ok = dialog.FindButton(mrOk);
    ASSERT_TRUE(dialog.ReassignButton(mrOk, std::string("&Apply"), [] {}));
    EXPECT_EQ(dialog.DefaultButton(), nullptr);
    EXPECT_FALSE(ok->isDefault());
    EXPECT_EQ(dialog.CancelButton(), dialog.FindButton(mrCancel));
}

TEST(BaseDialog, ButtonStripLaysOutInCodeOrderAtTheRight)
{
    TempRegistry registry;
    TKBaseDialog dialog("Strip", DialogButton(mbCancel) | DialogButton(mbYes) | DialogButton(mbOK),
                        false, KeyBase);
    ASSERT_NE(dialog.ButtonPanel(), nullptr);
    const QList<QPushButton*> buttons = dialog.ButtonPanel()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 3);
    // A button takes 63 pixels: 60 of its own width and 3 of spacing.
    EXPECT_EQ(dialog.ButtonPanel()->width(), 3 * 63);
    const char* captions[] = {"&Yes", "&OK", "&Cancel"};
    for (int k = 0; k < 3; ++k) {
        // Maps k = 0, 1, 2 to codes 0, 2, 3 (Yes, OK, Cancel), stepping over code 1, No, which is
        // not in the set. The set was given in another order, so the left edges 2, 65 and 128 show
        // that the codes decide the order.
        QPushButton* b = dialog.FindButton(GetDialogButtonResult(uint8_t(k == 0 ? 0 : k + 1)));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text().toStdString(), captions[k]);
        EXPECT_EQ(b->geometry(), QRect(2 + 63 * k, 3, 60, 25));
    }
    // The form is shown and its events processed so that the alignment is settled before positions
    // are mapped.
    dialog.Form()->show();
    QApplication::processEvents();
    // Right-aligned in a 31-pixel strip at the bottom of the form.
    const QPoint panelOrigin = dialog.ButtonPanel()->mapTo(dialog.Form(), QPoint(0, 0));
    EXPECT_EQ(panelOrigin.x() + dialog.ButtonPanel()->width(), dialog.Form()->width());
    EXPECT_EQ(panelOrigin.y(), dialog.Form()->height() - 31);
    EXPECT_EQ(dialog.FindButton(mrNo), nullptr);
    dialog.Form()->hide();
}

TEST(BaseDialog, EmptyButtonSetKeepsTheStripWithoutPanel)
{
    TempRegistry registry;
    TKMemoDlg dialog("Empty", 0, false, KeyBase);
    EXPECT_EQ(dialog.ButtonPanel(), nullptr);
    for (TModalResult r = mrNone; r <= mrAll; ++r)
        EXPECT_EQ(dialog.FindButton(r), nullptr);
    dialog.Form()->show();
    QApplication::processEvents();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The memo ends where the
    // 31-pixel strip begins, even though the strip has no buttons.
    EXPECT_EQ(dialog.Memo->geometry().bottom() + 1, dialog.Form()->height() - 31);
    dialog.Form()->hide();
}

TEST(BaseDialog, MinimumSizesOfSizeableDialogs)
{
    TempRegistry registry;
    struct {
        TKDialogButtons Buttons;
        int32_t MinWidth;
    } const rows[] = {
        {0, 150},
        {mbOKCancel, 150}, // 2 x 63 + 7 = 133 is smaller
        {0x1F, 322},       // five buttons: 5 x 63 + 7
    };
    for (const auto& r : rows) {
        TKBaseDialog dialog("Sizes", r.Buttons, false, KeyBase);
        EXPECT_EQ(dialog.MinWidth(), r.MinWidth) << r.Buttons;
        EXPECT_EQ(dialog.MinHeight(), 125);
        EXPECT_EQ(dialog.Form()->minimumWidth(), r.MinWidth);
        // A smaller size is refused, a larger one taken.
        dialog.SetWidth(100);
        // SetWidth ignores a value below the minimum instead of clamping to it, so the form keeps
        // its built width: 320 for a minimum of 150, and 322 for five buttons, whose minimum
        // exceeds 320.
        EXPECT_EQ(dialog.Form()->width(), std::max(r.MinWidth, 320));
        dialog.SetHeight(50);
        EXPECT_EQ(dialog.Form()->height(), 240);
        // Resizing the form directly bypasses the setters; here Qt clamps to the minimum size, so
        // the form does shrink, to 150 x 125 in the first row.
        dialog.Form()->resize(10, 10);
        EXPECT_EQ(dialog.Form()->size(), QSize(r.MinWidth, 125));
        // Raising the minimum enlarges the form.
        dialog.SetMinWidth(500);
        EXPECT_EQ(dialog.Form()->width(), 500);
    }
}

TEST(BaseDialog, FixedDialogsCannotBeResized)
{
    TempRegistry registry;
    TKComboboxDlg combo("Combo", mbOKCancel, false, KeyBase);
    EXPECT_FALSE(combo.IsSizeable());
    EXPECT_EQ(combo.Combo->geometry().topLeft(), QPoint(5, 5));
    EXPECT_EQ(combo.Combo->width(), 250);
    // The combo box height depends on the style and font, so it is measured. Width is 250 plus 5
    // on both sides; the extra height of 41 is 5 above, 5 below and 31 for the strip.
    const QSize built(260, combo.Combo->height() + 41);
    EXPECT_EQ(combo.Form()->size(), built);
    EXPECT_EQ(combo.Form()->minimumSize(), combo.Form()->maximumSize());
    combo.SetMinWidth(400);
    combo.SetMinHeight(400);
    // On a fixed dialog the setters are ignored altogether: the minimum stays 0 rather than being
    // stored without effect.
    EXPECT_EQ(combo.MinWidth(), 0);
    EXPECT_EQ(combo.Form()->size(), built);
    combo.Form()->resize(500, 500);
    EXPECT_EQ(combo.Form()->size(), built);
}

TEST(BaseDialog, ButtonsCloseWithTheirModalResult)
{
    TempRegistry registry;
    TKMemoDlg dialog("Close", mbOKCancel, false, KeyBase);
    ClickWhenShown("&OK");
    // The same dialog object is executed three times in this test, so closing must leave it ready
    // to be shown again.
    EXPECT_EQ(dialog.Execute(true), mrOk);
    ClickWhenShown("&Cancel");
    EXPECT_EQ(dialog.Execute(false), mrCancel);
    // The title bar's close answers Cancel.
    WhenShown<QDialog>([](QDialog* d) { d->close(); });
    EXPECT_EQ(dialog.Execute(false), mrCancel);
}

TEST(BaseDialog, EscapeOnlyActsThroughACancelButton)
{
    TempRegistry registry;
    // Neither Cancel, nor No, nor one closing button: Esc has nothing to answer.
    TKMemoDlg dialog("Esc", DialogButton(mbAbort) | DialogButton(mbRetry), false, KeyBase);
    EXPECT_EQ(dialog.CancelButton(), nullptr);
    bool stillOpen = false;
    // Visibility is read between the Esc key and the Abort click, since Abort is needed to let
    // Execute return. Had Esc closed the dialog, the result would not be mrAbort either.
    WhenShown<QDialog>([&](QDialog* d) {
        QTest::keyClick(d, Qt::Key_Escape);
        stillOpen = d->isVisible();
        QTest::mouseClick(dialog.FindButton(mrAbort), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Execute(false), mrAbort);
    EXPECT_TRUE(stillOpen);
}

TEST(BaseDialog, ReassignedButtonRunsItsHandlerAndStaysOpen)
{
    TempRegistry registry;
    TKMemoDlg dialog("Reassign", mbOKCancel | DialogButton(mbRetry), false, KeyBase);
    int clicks = 0;
    EXPECT_TRUE(dialog.ReassignButton(mrRetry, std::string("&Again"), [&] { ++clicks; }));
    // The set has no Yes button, so there is nothing to reassign and the call answers false.
    EXPECT_FALSE(dialog.ReassignButton(mrYes, std::nullopt, [] {}));
    // Having lost its modal result, the button is looked up by its new caption below.
    EXPECT_EQ(dialog.FindButton(mrRetry), nullptr);
    QPushButton* again = nullptr;
    for (QPushButton* b : dialog.ButtonPanel()->findChildren<QPushButton*>())
        if (b->text() == "&Again")
            again = b;
    ASSERT_NE(again, nullptr);
    bool openAfterClick = false;
    WhenShown<QDialog>([&](QDialog* d) {
        QTest::mouseClick(again, Qt::LeftButton);
        QTest::mouseClick(again, Qt::LeftButton);
        openAfterClick = d->isVisible();
        QTest::mouseClick(dialog.FindButton(mrCancel), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Execute(false), mrCancel);
    EXPECT_TRUE(openAfterClick);
    EXPECT_EQ(clicks, 2);
    // Without a new caption the old one stays.
    EXPECT_TRUE(dialog.ReassignButton(mrOk, std::nullopt, [] {}));
    for (QPushButton* b : dialog.ButtonPanel()->findChildren<QPushButton*>())
        EXPECT_NE(b->text(), "");
}

TEST(BaseDialog, MainControlHasTheFocusWhenShown)
{
    TempRegistry registry;
    TKMemoDlg dialog("Focus", mbOKCancel, false, KeyBase);
    EXPECT_EQ(dialog.MainControl(), dialog.Memo);
    bool focused = false;
    WhenShown<QDialog>([&](QDialog* d) {
        // Recorded while the dialog is open, because the focus is gone once Execute returns.
        focused = QApplication::focusWidget() == dialog.Memo;
        QTest::keyClicks(dialog.Memo, "typed");
        d->done(mrOk);
    });
    dialog.Execute(false);
    EXPECT_TRUE(focused);
    EXPECT_EQ(dialog.Memo->toPlainText(), "typed");
}

TEST(BaseDialog, CentredWithoutRememberedPosition)
{
    TempRegistry registry;
    TKMemoDlg dialog("Centre", mbOKCancel, false, KeyBase);
    EXPECT_EQ(dialog.Form()->x(), (ScreenWidth() - dialog.Form()->width()) / 2);
    EXPECT_EQ(dialog.Form()->y(), (ScreenHeight() - dialog.Form()->height()) / 2);
    // Moved away and widened first, so that centring has to use the current width of 400 and not
    // the position computed at construction.
    dialog.Form()->move(3, 4);
    dialog.SetWidth(400);
    dialog.CenterOnScreen();
    EXPECT_EQ(dialog.Form()->pos(),
              QPoint((ScreenWidth() - 400) / 2, (ScreenHeight() - dialog.Form()->height()) / 2));
}

TEST(BaseDialog, PlacementIsSavedUnderTheDialogsKey)
{
    TempRegistry registry;
    {
        TKMemoDlg first("Placed", mbOKCancel, true, KeyBase);
        // First run: centred at the built size.
        EXPECT_EQ(first.Form()->x(), (ScreenWidth() - 320) / 2);
        // The block ends right after this, destroying the dialog, so the values read below are
        // those of a dialog that is already gone.
        first.Form()->setGeometry(40, 50, 420, 330);
    }
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(KeyBase + "Dialogs\\"));
    EXPECT_EQ(reg.ReadInteger("Memo Dialog Left"), 40);
    EXPECT_EQ(reg.ReadInteger("Memo Dialog Top"), 50);
    EXPECT_EQ(reg.ReadInteger("Memo Dialog Width"), 420);
    EXPECT_EQ(reg.ReadInteger("Memo Dialog Height"), 330);
    EXPECT_FALSE(reg.ReadBool("Memo Dialog Maximised"));
    reg.CloseKey();

    TKMemoDlg second("Placed", mbOKCancel, true, KeyBase);
    EXPECT_EQ(second.Form()->geometry(), QRect(40, 50, 420, 330));
    // Another kind keeps its own values.
    TKBaseDialog other("Other", mbOKCancel, true, KeyBase);
    // The base dialog does not pick up the memo's 420 x 330 although both share KeyBase, because
    // value names start with the kind of dialog.
    EXPECT_EQ(other.Form()->size(), QSize(320, 240));
}

TEST(BaseDialog, FixedDialogsRememberOnlyTheirPosition)
{
    TempRegistry registry;
    // Declared outside the block so that the size can be compared with that of the second dialog.
    QSize built;
    {
        TKDateDlg date("Date", mbOKCancel, true, KeyBase);
        built = date.Form()->size();
        date.Form()->move(70, 80);
    }
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(KeyBase + "Dialogs\\"));
    EXPECT_EQ(reg.ReadInteger("Date Dialog Left"), 70);
    EXPECT_EQ(reg.ReadInteger("Date Dialog Top"), 80);
    EXPECT_FALSE(reg.ValueExists("Date Dialog Width"));
    EXPECT_FALSE(reg.ValueExists("Date Dialog Height"));
    reg.CloseKey();
    TKDateDlg again("Date", mbOKCancel, true, KeyBase);
    EXPECT_EQ(again.Form()->pos(), QPoint(70, 80));
    EXPECT_EQ(again.Form()->size(), built);
}

TEST(BaseDialog, NotRememberedWritesNothing)
{
    TempRegistry registry;
    {
        TKMemoDlg dialog("Forget", mbOKCancel, false, KeyBase);
        dialog.Form()->move(10, 10);
    }
    TRegistry reg(HKEY_CURRENT_USER);
    // Passes if the key was never created or if it lacks the value; && keeps ValueExists from
    // being asked when the key did not open.
    EXPECT_FALSE(reg.OpenKeyReadOnly(KeyBase + "Dialogs\\") && reg.ValueExists("Memo Dialog Left"));
}
