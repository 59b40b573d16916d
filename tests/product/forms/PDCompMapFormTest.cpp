/*
 * Exercises the settings dialog for composite map images, from its first state to the values
 * handed over to a composite. Sliders and boxes are driven by real key presses and clicks, so the
 * links between sliders and labels and the default button are tested too. The dialog only holds
 * the choices; CopyCompMapSettings moves them into the composite as a separate step after exec has
 * answered mrOk.
 */
#include "product/forms/PDCompMapForm.h"

#include "platform/core/ModalResult.h"
#include "product/maps/PDMapComposite.h"
#include "tests/support/DialogTestUtils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// On the box itself: a box alone in its row is wider than its caption.
void ClickBox(QCheckBox* Box)
{
    // By default a test click lands in the middle of the widget, which in a wide box lies beyond
    // the caption and toggles nothing. Eight pixels from the left edge hits the check mark itself.
    QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, QPoint(8, Box->height() / 2));
}

TEST(CompMapFormTest, ControlsStartAsTheProductShipsThem)
{
    TPDCompMapForm Form;
    EXPECT_EQ(Form.windowTitle(), "Map Composite Settings");
    EXPECT_EQ(Form.MainGroup->title(), "Main Map Image");
    EXPECT_EQ(Form.OverlayGroup->title(), "Map Overlay Image");
    EXPECT_EQ(Form.GeneralGroup->title(), "General");
    // Line is the step of an arrow key and Page that of Page Up and Page Down; the key test below
    // relies on both.
    struct {
        QSlider* Bar;
        int Min, Max, Line, Page, Ticks, Position;
    } Bars[] = {
        {Form.MainWidthTB, 200, 4500, 10, 100, 100, 600},
        {Form.MainHeightTB, 200, 4500, 10, 100, 100, 400},
        {Form.OverlayPercTB, 10, 50, 1, 5, 5, 45},
        {Form.OverlayZoomTB, 2, 50, 1, 10, 2, 20},
    };
    for (const auto& B : Bars) {
        EXPECT_EQ(B.Bar->orientation(), Qt::Horizontal);
        EXPECT_EQ(B.Bar->minimum(), B.Min);
        EXPECT_EQ(B.Bar->maximum(), B.Max);
        EXPECT_EQ(B.Bar->singleStep(), B.Line);
        EXPECT_EQ(B.Bar->pageStep(), B.Page);
        EXPECT_EQ(B.Bar->tickInterval(), B.Ticks);
        EXPECT_EQ(B.Bar->value(), B.Position);
    }
    struct {
        QCheckBox* Box;
        const char* Caption;
        bool Checked;
    } Boxes[] = {
        {Form.MainTextCB, "Text", true},
        {Form.MainGridCB, "Grid", false},
        {Form.MainScaleCB, "Scale", true},
        {Form.OverlayShowCB, "Show", true},
        {Form.OverlayTextCB, "Text", false},
        {Form.OverlayGridCB, "Grid", false},
        {Form.OverlayScaleCB, "Scale", false},
        {Form.ShowSettingsOnMap, "Show Settings on Image", true},
        {Form.ShowGeoImagesCB, "Show Georeferenced Images", false},
        {Form.ShowNZOverlayCB, "Show New Zealand Overlay", true},
    };
    for (const auto& B : Boxes) {
        EXPECT_EQ(B.Box->text(), B.Caption);
        EXPECT_EQ(B.Box->isChecked(), B.Checked) << B.Caption;
    }
    EXPECT_EQ(Form.Label1->text(), "Size");
    // The labels must match the sliders before any slider has moved, so they cannot depend on a
    // change signal alone.
    EXPECT_EQ(Form.MainSizeLbl->text(), "600x400 pixels");
    EXPECT_EQ(Form.OverlayPercLbl->text(), "45%");
    EXPECT_EQ(Form.OverlayZoomLbl->text(), "x20");
    EXPECT_TRUE(Form.OKBtn->isDefault());
}

TEST(CompMapFormTest, LabelsFollowTheTrackBarsUnderTheKeys)
{
    TPDCompMapForm Form;
    Form.show();
    // Keys need a window that is really on screen, or the focus set in the loop may not take
    // effect.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    // The steps build on each other, so their order matters. The width goes from 600 by a page of
    // 100 to 700, then by a line of 10 to 710, and the height step still shows that 710. The
    // overlay percentage goes from 45 to its maximum of 50, where a second Page Up changes
    // nothing.
    struct {
        QSlider* Bar;
        Qt::Key Key;
        QLabel* Label;
        const char* Text;
    } Steps[] = {
        {Form.MainWidthTB, Qt::Key_PageUp, Form.MainSizeLbl, "700x400 pixels"},
        {Form.MainWidthTB, Qt::Key_Right, Form.MainSizeLbl, "710x400 pixels"},
        {Form.MainHeightTB, Qt::Key_End, Form.MainSizeLbl, "710x4500 pixels"},
        {Form.OverlayPercTB, Qt::Key_PageUp, Form.OverlayPercLbl, "50%"},
        {Form.OverlayPercTB, Qt::Key_PageUp, Form.OverlayPercLbl, "50%"},
        {Form.OverlayPercTB, Qt::Key_Home, Form.OverlayPercLbl, "10%"},
        {Form.OverlayZoomTB, Qt::Key_Right, Form.OverlayZoomLbl, "x21"},
        {Form.OverlayZoomTB, Qt::Key_Home, Form.OverlayZoomLbl, "x2"},
    };
    for (const auto& S : Steps) {
        S.Bar->setFocus();
        QTest::keyClick(S.Bar, S.Key);
        EXPECT_EQ(S.Label->text(), S.Text);
    }
}

TEST(CompMapFormTest, OKCopiesTheChoicesIntoTheComposite)
{
    TPDCompMapForm Form;
    TPDMapComposite Composite;
    // Must be set up before exec, which does not return until the dialog closes; the callback does
    // the user's part meanwhile.
    WhenShown<QDialog>([&](QDialog*) {
        Form.MainWidthTB->setFocus();
        QTest::keyClick(Form.MainWidthTB, Qt::Key_PageUp);
        // A click toggles, so each expected value below is the opposite of the box's starting
        // state. MainScaleCB and OverlayGridCB are not clicked and must arrive as they started.
        ClickBox(Form.OverlayShowCB);
        ClickBox(Form.MainGridCB);
        ClickBox(Form.MainTextCB);
        ClickBox(Form.OverlayTextCB);
        ClickBox(Form.OverlayScaleCB);
        ClickBox(Form.ShowGeoImagesCB);
        ClickBox(Form.ShowNZOverlayCB);
        Form.OverlayZoomTB->setFocus();
        // End moves the slider to its maximum, 50.
        QTest::keyClick(Form.OverlayZoomTB, Qt::Key_End);
        // The slider has no use for Return, so the key goes on to the dialog and presses the
        // default button, OK, which ends exec.
        QTest::keyClick(Form.OverlayZoomTB, Qt::Key_Return);
    });
    ASSERT_EQ(Form.exec(), mrOk);
    CopyCompMapSettings(Form, Composite);
    EXPECT_EQ(Composite.ImageWidth, 700);
    // The height and the overlay percentage were never touched; their starting values have to be
    // copied as well.
    EXPECT_EQ(Composite.ImageHeight, 400);
    EXPECT_FALSE(Composite.ShowOverlay);
    EXPECT_FALSE(Composite.ShowCountryOverlay);
    EXPECT_EQ(Composite.GetOverlayPercent(), 45);
    EXPECT_EQ(Composite.GetOverlayZoom(), 50);
    EXPECT_TRUE(Composite.ShowGeoImages);
    EXPECT_TRUE(Composite.MainGrid);
    EXPECT_FALSE(Composite.MainText);
    EXPECT_TRUE(Composite.MainScale);
    EXPECT_TRUE(Composite.OverlayText);
    EXPECT_FALSE(Composite.OverlayGrid);
    EXPECT_TRUE(Composite.OverlayScale);

    // The form keeps its values for the next use; Cancel and Escape answer Cancel.
    for (Qt::Key Key : {Qt::Key_Escape, Qt::Key_Return}) {
        // Both keys go to the OK button: Escape must still cancel from there, while Return
        // accepts.
        WhenShown<QDialog>([&](QDialog*) { QTest::keyClick(Form.OKBtn, Key); });
        EXPECT_EQ(Form.exec(), Key == Qt::Key_Escape ? mrCancel : mrOk);
        EXPECT_EQ(Form.MainWidthTB->value(), 700);
        EXPECT_EQ(Form.MainSizeLbl->text(), "700x400 pixels");
        EXPECT_FALSE(Form.OverlayShowCB->isChecked());
    }
    WhenShown<QDialog>([&](QDialog*) { QTest::mouseClick(Form.CancelBtn, Qt::LeftButton); });
    EXPECT_EQ(Form.exec(), mrCancel);
}

} // namespace
