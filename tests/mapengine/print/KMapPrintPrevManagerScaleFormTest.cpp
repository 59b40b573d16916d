/*
 * Exercises the scale dialog without showing it: the tests fill in its fields, call its OK handler
 * directly and read back the dialog result and any message raised. The first test runs a table of
 * entries, each on a new form, so no state passes from one case to the next. The second checks the
 * starting values and how the setters limit the percentages.
 */
#include "mapengine/print/KMapPrintPrevManagerScaleForm.h"

#include "platform/core/ModalResult.h"
#include "tests/support/MessageCatcher.h"

#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <string>

TEST(PrintScaleForm, OKChecksTheEntry)
{
    const std::string outOfRange = "New scale value out of range (100-10000000). Please correct "
                                   "the scale value and try again.";
    struct Case {
        const char* Name;
        const char* Text;
        // The scale the map has now; -1 leaves SetScale uncalled, so the form keeps its initial
        // CurrentScale of -1.
        int32_t Current;
        // Bounds the scales reachable by print dimensions; at -1 no such bound applies, so 200000
        // passes where 95 refuses it.
        double Percent;
        bool ByPrint;
        // mrNone stands for a refused entry, which goes with a message; mrCancel for an unchanged
        // scale, which goes without one.
        TModalResult Result;
        std::string Message;
    } cases[] = {
        {"not a number", "1:5000", 25000, 95, false, mrNone,
         "Illegal new scale numeric value. Please correct the scale value and try again."},
        {"the current scale again", "25000", 25000, 95, true, mrCancel, ""},
        {"below the range", "99", 25000, 95, false, mrNone, outOfRange},
        {"above the range", "10000001", 25000, 95, false, mrNone, outOfRange},
        {"at the range's ends", "100", 25000, 95, false, mrOk, ""},
        {"no current scale", "5000", -1, 95, true, mrOk, ""},
        {"by map dimensions", "2000", 12345, 95, false, mrOk, ""},
        {"by print dimensions, within", "100000", 12345, 95, true, mrOk, ""},
        // 12345 x 95 = 1172775: / 100 = 11727.75 rounds up, / 10 = 117277.5 is cut.
        {"by print dimensions, too large", "2000", 12345, 95, true, mrNone,
         "Unable to adjust current print dimensions to create selected scale (Allowed range "
         "11728-117277). Try adjusting map dimensions (or use mural printing)."},
        {"by print dimensions, too small", "200000", 12345, 95, true, mrNone,
         "Unable to adjust current print dimensions to create selected scale (Allowed range "
         "11728-117277). Try adjusting map dimensions (or use mural printing)."},
        {"by print dimensions, no percent", "200000", 12345, -1, true, mrOk, ""},
    };
    MessageCatcher catcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The catcher outlives the forms, so texts from the previous case must go before the count
        // below means anything.
        catcher.Clear();
        TKMapPrintPrevManagerScaleForm form;
        if (c.Current != -1)
            form.SetScale(c.Current);
        form.CurrentPercent = c.Percent;
        (c.ByPrint ? form.AdjustPrintDimensionsRB : form.AdjustMapDimensionsRB)->setChecked(true);
        // Set after SetScale, which writes its own value into this edit.
        form.NewScaleEdit->setText(QString::fromUtf8(c.Text));
        // Starts from a known result, so a refused entry is seen to leave mrNone.
        form.setResult(mrNone);
        form.OKBtnClick();
        EXPECT_EQ(form.result(), c.Result);
        if (c.Message.empty()) {
            EXPECT_TRUE(catcher.Texts().empty());
        } else {
            // Stops here if there is no message, as the next line indexes the first.
            ASSERT_EQ(catcher.Texts().size(), 1u);
            EXPECT_EQ(catcher.Texts()[0], c.Message);
        }
    }
}

TEST(PrintScaleForm, StartsAsTheDialogIsLaidOut)
{
    TKMapPrintPrevManagerScaleForm form;
    EXPECT_EQ(form.windowTitle(), "Select Map Scale");
    EXPECT_EQ(form.NewScaleEdit->text(), "10000");
    EXPECT_EQ(form.GetNewScale(), 10000);
    EXPECT_EQ(form.CurrentScale, -1);
    EXPECT_TRUE(form.AdjustMapDimensionsRB->isChecked());
    EXPECT_FALSE(form.ByPrintDimensions());
    form.SetScale(2500);
    EXPECT_EQ(form.NewScaleEdit->text(), "2500");
    EXPECT_EQ(form.CurrentScale, 2500);

    // The percentages keep their order.
    form.SetMaxPercent(50);
    // 70 lies above the maximum of 50 and is cut to it.
    form.SetMinPercent(70);
    EXPECT_EQ(form.MinPercent, 50);
    form.SetMinPercent(0);
    EXPECT_EQ(form.MinPercent, 1);
    form.SetMaxPercent(0);
    EXPECT_EQ(form.MaxPercent, 1);
    form.SetMaxPercent(500);
    EXPECT_EQ(form.MaxPercent, 100);
}
