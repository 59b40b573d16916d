/*
 * Checks the layer properties form in three ways: through its getters and setters, through mouse
 * input on its settings panel, and through the pixels of its preview. The layer type flags choose
 * which controls are on show and can put neutral values into hidden ones, so the order in which
 * flags and values are set matters. Tests that click or slide show the form first. Modal dialogs
 * are driven by actions queued before the call that opens them.
 */
#include "product/forms/PDDMOPropForm.h"

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"
#include "appframework/settingspanel/KCSettingsPanel.h"
#include "appframework/dialogs/KListDlg.h"
#include "appframework/paint/KPanelHost.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/ModalResult.h"
#include "mapengine/legend/KMultiGradient.h"
#include "platform/core/QtText.h"
#include "tests/product/PropFormFixture.h"
#include "tests/support/DialogTestUtils.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives the pixel in the TColor form that the setters take, so it compares directly with a number
// passed to SetLineColor. Alpha is dropped.
TColor PixelAt(const QImage& Image, int X, int Y)
{
    const QColor c = Image.pixelColor(X, Y);
    return RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

class PDDMOPropFormTest : public ::testing::Test {
protected:
    PDDMOPropFormTest()
    {
        // Builds the settings. Without this call the getters give fixed answers and the setters
        // change nothing, as the first test shows.
        Form.Setup();
        Form.resize(360, Form.height());
    }
    TKCSettingsPanel* Panel() { return Form.SettingsPanel; }
    QImage Preview()
    {
        // Repaints before the grab, so that values set just before are in the picture.
        Form.TextShapePreviewPP->repaint();
        return Form.TextShapePreviewPP->grab().toImage();
    }

    TPDDMOPropForm Form;
};

TEST_F(PDDMOPropFormTest, GettersAnswerTheirDefaultsBeforeTheSettingsAreBuilt)
{
    // Setup is left out on purpose here; the fixture's own Form has already had it.
    TPDDMOPropForm bare;
    TDMOLayerPropForm& f = bare;
    // Several answers differ from the defaults of a built form in the next test: bold and italic
    // are true here and false there, the font size is 1 against 10, the symbol type 1 against 0,
    // and visible is false against true.
    EXPECT_EQ(f.GetFillColor(), 0u);
    EXPECT_EQ(f.GetFillStyle(), 0);
    EXPECT_EQ(f.GetLineColor(), 0u);
    EXPECT_EQ(f.GetLineWidth(), 1);
    EXPECT_FALSE(f.GetVisible());
    EXPECT_FALSE(f.GetQuickDraw());
    EXPECT_EQ(f.GetLineStyle(), 0);
    EXPECT_EQ(f.GetTextColor(), 0u);
    EXPECT_TRUE(f.GetBold());
    EXPECT_TRUE(f.GetItalic());
    EXPECT_EQ(f.GetFontName(), "Arial");
    EXPECT_EQ(f.GetFontSize(), 1);
    EXPECT_EQ(f.GetSymbolType(), 1);
    EXPECT_EQ(f.GetSymbolSize(), 8);
    EXPECT_FALSE(f.GetShowOnGeoImages());
    EXPECT_EQ(f.GetShowScale(), 0.0);
    EXPECT_EQ(f.GetHideScale(), 999999.0);
    EXPECT_EQ(f.GetTextShowScale(), 0.0);
    EXPECT_EQ(f.GetLayerTypeFlags(), 127);
    // Setters leave an unbuilt form alone.
    f.SetLineWidth(7);
    f.SetVisible(true);
    // A built form takes widths up to 20, so the answer of 1 shows that the call was dropped, not
    // that 7 was refused.
    EXPECT_EQ(f.GetLineWidth(), 1);
    EXPECT_FALSE(f.GetVisible());
    // The colours come from the gradient control, which is there even before the settings are
    // built.
    EXPECT_EQ(f.ColorAt(0), bare.KMultiGradient->ColorAt(0));
}

TEST_F(PDDMOPropFormTest, BuiltSettingsStartFromTheirDefaults)
{
    TDMOLayerPropForm& f = Form;
    EXPECT_EQ(f.GetLineColor(), 0xFF0000u);
    EXPECT_EQ(f.GetFillColor(), 255u);
    EXPECT_EQ(f.GetTextColor(), 0u);
    EXPECT_EQ(f.GetLineWidth(), 1);
    EXPECT_EQ(f.GetFontSize(), 10);
    EXPECT_EQ(f.GetFontName(), "Arial");
    EXPECT_FALSE(f.GetBold());
    EXPECT_FALSE(f.GetItalic());
    EXPECT_TRUE(f.GetVisible());
    EXPECT_FALSE(f.GetQuickDraw());
    EXPECT_FALSE(f.GetShowOnGeoImages());
    EXPECT_EQ(f.GetSymbolType(), 0);
    EXPECT_EQ(f.GetSymbolSize(), 8);
    // The title repeats the size, so it must agree with the default of 8 before any setter has
    // run.
    EXPECT_EQ(Form.SymbolSizeTitle->GetItemText(), "Size: 8m");
    // Six styles make 5 the last index, the "None" that other tests expect.
    EXPECT_EQ(Form.LineStyleList->GetItems().Count(), 6);
    EXPECT_EQ(Form.FillStyleList->GetItems()[4], "Diagonal (Forward)");
    EXPECT_EQ(Form.SymbolList->GetItems()[3], "Diamond");
}

// What the legend loads comes back unchanged through the getters.
TEST_F(PDDMOPropFormTest, ValuesSetAreAnsweredBack)
{
    TDMOLayerPropForm& f = Form;
    // 0x7FF without 0x180 is 0x67F. The flags go in before the values, because a change of flags
    // can replace the styles and the width.
    f.SetLayerTypeFlags(0x7FF & ~0x180);
    f.SetLineColor(0x123456);
    f.SetFillColor(0x654321);
    f.SetFillStyle(6);
    f.SetLineWidth(4);
    f.SetLineStyle(2);
    f.SetTextColor(0x00AA00);
    f.SetBold(true);
    f.SetItalic(true);
    f.SetFontName("Courier");
    f.SetFontSize(14);
    f.SetVisible(false);
    f.SetQuickDraw(true);
    f.SetGradientColors("0,255,10000,16711680");
    f.SetShowScale(0.001);
    f.SetHideScale(0.1);
    f.SetTextShowScale(0.01);
    f.SetSymbolType(2);
    f.SetSymbolSize(25);
    f.SetShowOnGeoImages(true);
    EXPECT_EQ(f.GetLineColor(), 0x123456u);
    EXPECT_EQ(f.GetFillColor(), 0x654321u);
    EXPECT_EQ(f.GetFillStyle(), 6);
    EXPECT_EQ(f.GetLineWidth(), 4);
    EXPECT_EQ(f.GetLineStyle(), 2);
    EXPECT_EQ(f.GetTextColor(), 0x00AA00u);
    EXPECT_TRUE(f.GetBold());
    EXPECT_TRUE(f.GetItalic());
    EXPECT_EQ(f.GetFontName(), "Courier");
    EXPECT_EQ(f.GetFontSize(), 14);
    EXPECT_FALSE(f.GetVisible());
    EXPECT_TRUE(f.GetQuickDraw());
    EXPECT_FALSE(Form.ZoomPanBtn->GetChecked()); // quick draw: not shown while the map moves
    EXPECT_EQ(f.GetGradientColors(), "0,255,10000,16711680");
    // The text is pairs of position and colour, with 10000 as the far end of the bar, so
    // ColorAt(1.0) answers the colour paired with 10000.
    EXPECT_EQ(f.ColorAt(1.0), 16711680u);
    EXPECT_EQ(f.GetShowScale(), 0.001);
    EXPECT_EQ(f.GetHideScale(), 0.1);
    EXPECT_EQ(f.GetTextShowScale(), 0.01);
    // Positions follow the logarithm of the scale, 20 steps to each factor of ten, with 1.0 at
    // 100. So 0.001 is three factors down, 100 - 60 = 40, while 0.1 gives 80 and 0.01 gives 60.
    EXPECT_EQ(Form.ShowSlider->GetPosition(), 40);
    EXPECT_EQ(Form.HideSlider->GetPosition(), 80);
    EXPECT_EQ(Form.TextShowSlider->GetPosition(), 60);
    EXPECT_EQ(f.GetSymbolType(), 2);
    EXPECT_EQ(f.GetSymbolSize(), 25);
    EXPECT_EQ(Form.SymbolSizeTitle->GetItemText(), "Size: 25m");
    EXPECT_TRUE(f.GetShowOnGeoImages());
    // Values the controls cannot hold leave them as they were.
    f.SetLineWidth(21);
    f.SetFontSize(5);
    f.SetFillStyle(8);
    // Still 4 and not 20: a value out of range is refused whole, not cut to the nearest one
    // allowed.
    EXPECT_EQ(f.GetLineWidth(), 4);
    EXPECT_EQ(f.GetFontSize(), 14);
    EXPECT_EQ(f.GetFillStyle(), 6);
}

TEST_F(PDDMOPropFormTest, LayerFlagsChooseTheControlsShown)
{
    // In the rows, 0x04 brings the line style, 0x10 the width, 0x20 the fill style, 0x08 the text
    // colour and font, 0x40 the show and hide levels, 0x200 the text level and 0x400 the symbols.
    // With 0x80 no colour button is left, and with 0x100 alone the line colour button is captioned
    // "Color". The caption is null where that button is hidden, and is then not checked.
    struct Case {
        int32_t Flags;
        bool Gradient, LineColor, FillColor, Width, LineStyle, FillStyle, Text, Levels, TextLevel,
            Symbol;
        const char* LineCaption;
    } cases[] = {
        {127, true, true, true, true, true, true, true, true, false, false, "Line Color"},
        {0x100 | 0x04 | 0x10, false, true, false, true, true, false, false, false, false, false,
         "Color"},
        {0x80 | 0x08 | 0x200, false, false, false, false, false, false, true, false, true, false,
         nullptr},
        {0x80 | 0x10, false, false, false, true, false, false, false, false, false, false, nullptr},
        {0x180 | 0x40, false, false, false, false, false, false, false, true, false, false, nullptr},
        {0x400 | 0x20, false, true, true, false, false, true, false, false, false, true,
         "Line Color"},
    };
    ShowForm(Form);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Flags);
        Form.SetLayerTypeFlags(c.Flags);
        // Lets pending events run, so that visibility is read after the form has settled.
        QCoreApplication::processEvents();
        // The gradient bar is a widget of its own and is asked directly; the other controls are
        // items drawn by the panel, so Shown has to look them up there.
        EXPECT_EQ(Form.KMultiGradient->isVisible(), c.Gradient);
        EXPECT_EQ(Shown(Panel(), Form.LineColorBtn), c.LineColor);
        EXPECT_EQ(Shown(Panel(), Form.FillColorBtn), c.FillColor);
        EXPECT_EQ(Shown(Panel(), Form.LineWidthSlider), c.Width);
        EXPECT_EQ(Shown(Panel(), Form.LineStyleList), c.LineStyle);
        EXPECT_EQ(Shown(Panel(), Form.FillStyleList), c.FillStyle);
        EXPECT_EQ(Shown(Panel(), Form.TextColorBtn), c.Text);
        EXPECT_EQ(Shown(Panel(), Form.FontBtn), c.Text);
        EXPECT_EQ(Shown(Panel(), Form.ShowSlider), c.Levels);
        EXPECT_EQ(Shown(Panel(), Form.HideSlider), c.Levels);
        EXPECT_EQ(Shown(Panel(), Form.TextShowSlider), c.TextLevel);
        EXPECT_EQ(Shown(Panel(), Form.SymbolList), c.Symbol);
        // The visibility tick stays for each set of flags, whatever else is hidden.
        EXPECT_TRUE(Shown(Panel(), Form.ShowBtn));
        if (c.LineCaption) {
            EXPECT_EQ(Form.LineColorBtn->GetItemText(), c.LineCaption);
        }
        EXPECT_EQ(Form.GetLayerTypeFlags(), c.Flags);
    }
}

TEST_F(PDDMOPropFormTest, HiddenStyleAndWidthControlsTakeNeutralValues)
{
    struct Case {
        int32_t Flags;
        int32_t LineStyle, FillStyle, LineWidth;
    } cases[] = {
        {0x04 | 0x10, 3, 1, 6},  // no fill style beside a line style: "None"
        {0x20 | 0x10, 5, 4, 6},  // no line style: "None", no outline
        {0x08, 5, 0, 1},         // neither: line "None", fill "Solid", width 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Flags);
        // Brings the controls back and gives them values that differ from the neutral ones, so a
        // neutral result can come only from the second change of flags. With 0x20 | 0x10, fill
        // style 4 and width 6 survive while line style 3 turns into 5.
        Form.SetLayerTypeFlags(0x7F);
        Form.SetLineStyle(3);
        Form.SetFillStyle(4);
        Form.SetLineWidth(6);
        Form.SetLayerTypeFlags(c.Flags);
        EXPECT_EQ(Form.GetLineStyle(), c.LineStyle);
        EXPECT_EQ(Form.GetFillStyle(), c.FillStyle);
        EXPECT_EQ(Form.GetLineWidth(), c.LineWidth);
    }
}

TEST_F(PDDMOPropFormTest, LevelSlidersStoreTheirScales)
{
    ShowForm(Form);
    // 5 lies beyond the 1.0 at the slider's end, so the knob stops at 100 while the getter still
    // answers the exact scale.
    Form.SetHideScale(5);
    EXPECT_EQ(Form.HideSlider->GetPosition(), 100);
    EXPECT_EQ(Form.GetHideScale(), 5.0);
    SlideTo(Panel(), Form.HideSlider, 80);
    EXPECT_NEAR(Form.GetHideScale(), 0.1, 1e-12);
    // Sliding to the end by hand stores 999999, the same as the default, and not the 1.0 that the
    // show slider gives at that position.
    SlideTo(Panel(), Form.HideSlider, 100);
    EXPECT_EQ(Form.GetHideScale(), 999999.0);
    SlideTo(Panel(), Form.ShowSlider, 100);
    EXPECT_NEAR(Form.GetShowScale(), 1.0, 1e-12);
    SlideTo(Panel(), Form.ShowSlider, 0);
    // The tolerance shrinks along with the scale, to keep the check as strict for 0.00001 as 1e-12
    // is for 1.0.
    EXPECT_NEAR(Form.GetShowScale(), 0.00001, 1e-17);

    // Adds 0x200, which puts the text level slider on show so that it can be moved.
    Form.SetLayerTypeFlags(0x7F | 0x200);
    QCoreApplication::processEvents();
    SlideTo(Panel(), Form.TextShowSlider, 40);
    EXPECT_NEAR(Form.GetTextShowScale(), 0.001, 1e-15);
    EXPECT_NEAR(Form.GetShowScale(), 0.00001, 1e-17); // the others stay
}

TEST_F(PDDMOPropFormTest, FromCurrentLevelTakesTheMapScale)
{
    TKPanelHost host;
    QWidget parent;
    parent.resize(800, 600);
    auto* view = new TKMOMapper(&parent);
    view->SetBounds(0, 0, 800, 600);
    view->ConnectAppControl(host);
    // 400000 map units across 800 pixels and 300000 across 600 both give 0.002 pixels to the unit,
    // so the rectangle fits the view's shape and the scale is known.
    view->SetViewRect({0, 300000, 400000, 0}, false, false);
    ASSERT_NEAR(view->GetScale(), 0.002, 1e-9);

    Form.SetLayerTypeFlags(0x7F | 0x200);
    ShowForm(Form);
    // Each level's button follows its slider.
    const auto buttonAfter = [](TKCSPDISlider* Slider) {
        // The button is found by its place, right after the slider under the same owner. If some
        // other kind of item stood there, the cast would give null and the assertion below would
        // stop the test.
        return dynamic_cast<TKCSPDIBtn*>(Slider->GetOwner()->GetItem(Slider->GetIndex() + 1));
    };
    TKCSPDisplayItem* showButton = buttonAfter(Form.ShowSlider);
    TKCSPDisplayItem* hideButton = buttonAfter(Form.HideSlider);
    TKCSPDisplayItem* textButton = buttonAfter(Form.TextShowSlider);
    ASSERT_TRUE(showButton && hideButton && textButton);
    EXPECT_EQ(hideButton->GetItemText(), "Hide From Current Level");

    // Without a map view the buttons do nothing.
    ClickItem(Panel(), showButton);
    EXPECT_EQ(Form.GetShowScale(), 0.0);

    Form.SetMapView(view);
    ClickItem(Panel(), showButton);
    // The level stored lies a hair under the map's own scale of 0.002.
    EXPECT_NEAR(Form.GetShowScale(), 0.0019999, 1e-12);
    // The logarithm of 0.0019999 is about -2.70, so the position is 100 - 54 = 46. Position 46
    // alone would stand for about 0.001995, so the scale has to be stored apart from the slider.
    EXPECT_EQ(Form.ShowSlider->GetPosition(), 46);
    // The show button must leave the hide level alone; that one still has its default.
    EXPECT_EQ(Form.GetHideScale(), 999999.0);
    ClickItem(Panel(), hideButton);
    EXPECT_NEAR(Form.GetHideScale(), 0.0019999, 1e-12);
    EXPECT_EQ(Form.HideSlider->GetPosition(), 46);
    ClickItem(Panel(), textButton);
    EXPECT_NEAR(Form.GetTextShowScale(), 0.0019999, 1e-12);
}

TEST_F(PDDMOPropFormTest, SymbolSizeSliderRetitles)
{
    // 0x400 puts the symbol controls on show; the slider and the list are used below.
    Form.SetLayerTypeFlags(0x400);
    ShowForm(Form);
    SlideTo(Panel(), Form.SymbolSizeSlider, 100);
    EXPECT_EQ(Form.GetSymbolSize(), 100);
    EXPECT_EQ(Form.SymbolSizeTitle->GetItemText(), "Size: 100m");
    ClickItem(Panel(), Form.SymbolList);
    // Which row the click hits is not pinned down, so the check asks only for an index that is not
    // negative.
    EXPECT_GE(Form.GetSymbolType(), 0);
}

TEST_F(PDDMOPropFormTest, TicksAndListsChangeTheValuesTheLegendReads)
{
    ShowForm(Form);
    // The tick means the opposite of quick draw. It starts ticked, and the click that clears it
    // turns quick draw on.
    ClickTick(Panel(), Form.ZoomPanBtn);
    EXPECT_TRUE(Form.GetQuickDraw());
    ClickTick(Panel(), Form.OnImagesBtn);
    EXPECT_TRUE(Form.GetShowOnGeoImages());
    ClickTick(Panel(), Form.BoldBtn);
    EXPECT_TRUE(Form.GetBold());
    ClickTick(Panel(), Form.ShowBtn);
    EXPECT_FALSE(Form.GetVisible());
    // The first row of the line style list: "Solid"; its last: "None".
    const TRect band = BandOf(Panel(), Form.LineStyleList);
    Form.SetLineStyle(2);
    // Rows are 12 pixels high and begin 2 below the top of the band. 12 * 5 passes the first five
    // rows and 6 more reaches the middle of the sixth, which has index 5.
    ClickAt(Panel(), band.Left + 10, band.Top + 2 + 12 * 5 + 6);
    EXPECT_EQ(Form.GetLineStyle(), 5);
    SlideTo(Panel(), Form.LineWidthSlider, 20);
    EXPECT_EQ(Form.GetLineWidth(), 20);
}

TEST_F(PDDMOPropFormTest, PreviewShowsTheShapeInItsColours)
{
    Form.SetLayerTypeFlags(0x04 | 0x20 | 0x10); // lines and fill, no text
    Form.SetLineColor(0x0000FF);
    Form.SetFillColor(0x00FF00);
    Form.SetLineWidth(3);
    ShowForm(Form);
    // clWindow names a system colour, so it is resolved to a plain colour before it can be
    // compared with pixels.
    const TColor window = ColorToRGB(clWindow);
    QImage p = Preview();
    const int w = p.width(), h = p.height();
    // x 3 lies in the margin outside the shape. The outline covers x 8 to 10, so the 9 used below
    // is its middle pixel, and the centre of the picture is fill.
    EXPECT_EQ(PixelAt(p, 3, h / 2), window);
    EXPECT_EQ(PixelAt(p, w / 2, h / 2), 0x00FF00u);
    EXPECT_EQ(PixelAt(p, 9, h / 2), 0x0000FFu); // the outline, 3 pixels wide from x 8

    // One colour: line and fill take the line colour.
    Form.SetLayerTypeFlags(0x100 | 0x20);
    p = Preview();
    // The fill colour is still stored as 0x00FF00; in this mode it is not used, and the centre
    // shows the line colour.
    EXPECT_EQ(PixelAt(p, w / 2, h / 2), 0x0000FFu);

    // No colours but text: the contrast of the text colour (dark text: white box).
    Form.SetLayerTypeFlags(0x80 | 0x08);
    Form.SetTextColor(0x000040);
    p = Preview();
    EXPECT_EQ(PixelAt(p, 12, h / 2), 0xFFFFFFu);
    // Smoothed text has blended edge pixels, so the colours of the whole box are gathered and a
    // single pure pixel of the text colour is enough. The margin of 8 keeps the surroundings out.
    std::set<TColor> text;
    for (int x = 8; x < w - 8; ++x)
        for (int y = 8; y < h - 8; ++y)
            text.insert(PixelAt(p, x, y));
    EXPECT_TRUE(text.count(0x000040u)) << "the word Preview in the text colour";

    // No colours, no text: window text.
    Form.SetLayerTypeFlags(0x80);
    p = Preview();
    EXPECT_EQ(PixelAt(p, w / 2, h / 2), ColorToRGB(clWindowText));

    // "Show" unticked: blank.
    Form.SetVisible(false);
    p = Preview();
    // Samples a grid of every 7th column and 5th row. The assertion ends the test at the first
    // wrong pixel, so a failure does not print hundreds of lines.
    for (int x = 0; x < w; x += 7)
        for (int y = 0; y < h; y += 5)
            ASSERT_EQ(PixelAt(p, x, y), window) << x << "," << y;
}

TEST_F(PDDMOPropFormTest, GradientModePreviewsTheGradient)
{
    Form.SetLayerTypeFlags(0x02 | 0x80);
    // Both ends have the same colour, so the bar is flat and the centre pixel can be compared
    // exactly, with no blending.
    Form.SetGradientColors("0,255,10000,255");
    ShowForm(Form);
    QImage p = Preview();
    EXPECT_EQ(PixelAt(p, p.width() / 2, p.height() / 2), 255u);
    // A change of the bar shows at once in gradient mode.
    Form.KMultiGradient->SetColorsText("0,16711680,10000,16711680");
    // Runs whatever the change of the bar has queued. The grab is then made directly and not
    // through Preview(), which would ask for a repaint of its own.
    QCoreApplication::processEvents();
    p = Form.TextShapePreviewPP->grab().toImage();
    EXPECT_EQ(PixelAt(p, p.width() / 2, p.height() / 2), 16711680u);
}

TEST_F(PDDMOPropFormTest, GradientColoursCopyAndPaste)
{
    Form.SetLayerTypeFlags(0x02 | 0x80);
    Form.SetGradientColors("0,255,5000,65280,10000,16711680");
    // The menu is not opened. Sending its signal by hand is enough to have the paste item switched
    // on or off, here off because nothing has been copied yet.
    emit Form.GradientPUM->aboutToShow();
    EXPECT_FALSE(Form.PasteColorSettings->isEnabled());
    Form.CopyColorSettings->trigger();
    EXPECT_EQ(Form.GetCopiedGradient(), "0,255,5000,65280,10000,16711680");
    // Another gradient goes in between, so the text found after the paste cannot be left over from
    // before the copy.
    Form.SetGradientColors("0,0,10000,0");
    emit Form.GradientPUM->aboutToShow();
    ASSERT_TRUE(Form.PasteColorSettings->isEnabled());
    Form.PasteColorSettings->trigger();
    EXPECT_EQ(Form.GetGradientColors(), "0,255,5000,65280,10000,16711680");
}

TEST_F(PDDMOPropFormTest, ButtonsCloseOrApply)
{
    int applied = 0;
    QObject* sender = nullptr;
    Form.SetOnApply([&](QObject* S) {
        ++applied;
        sender = S;
    });
    EXPECT_TRUE(Form.GetApplyVisible());
    // Queued before exec(), which does not return until the dialog closes. Apply and then OK are
    // pressed in one showing, so a count of 1 means that Apply leaves the dialog open and that OK
    // does not call the handler itself.
    WhenShown<QDialog>([&](QDialog* D) {
        auto* f = static_cast<TPDDMOPropForm*>(D);
        QTest::mouseClick(f->ApplyBtn, Qt::LeftButton);
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Form.exec(), mrOk);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(sender, &Form);

    WhenShown<QDialog>([](QDialog* D) {
        QTest::mouseClick(static_cast<TPDDMOPropForm*>(D)->CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Form.exec(), mrCancel);
    // Cancel must not apply, so the count stays at 1 from the first showing.
    EXPECT_EQ(applied, 1);

    Form.SetApplyVisible(false);
    EXPECT_FALSE(Form.GetApplyVisible());
}

TEST_F(PDDMOPropFormTest, ShownFormFitsItsSettings)
{
    Form.SetLayerTypeFlags(127);
    ShowForm(Form);
    const int withBar = Form.height();
    // The last term, 33, is there only while the gradient bar is on show. The second height below
    // is the same sum without it.
    EXPECT_EQ(withBar, Panel()->GetContentHeight() + 42 + 32 + 4 + 33);
    // The form is hidden while its flags change, and the new height is read after it has been
    // shown again.
    Form.hide();
    Form.SetLayerTypeFlags(0x08);
    ShowForm(Form);
    // A short list of settings does not shrink the form below 170.
    EXPECT_EQ(Form.height(), std::max(170, Panel()->GetContentHeight() + 42 + 32 + 4));
    EXPECT_LT(Form.height(), withBar);
}

TEST_F(PDDMOPropFormTest, FontButtonChoosesFromTheFontList)
{
    ShowForm(Form);
    std::string offered;
    std::string chosen;
    // Runs inside the ClickItem call below, while the font dialog is open, and hands its findings
    // back through the two strings.
    WhenShown<QDialog>([&](QDialog* D) {
        auto* list = D->findChild<QTreeWidget*>();
        // Two fonts at least are needed, so that one other than the font already selected can be
        // picked.
        ASSERT_TRUE(list && list->topLevelItemCount() > 1);
        offered = list->selectedItems().isEmpty()
                      ? std::string()
                      : list->selectedItems().first()->text(0).toStdString();
        // Takes the first row, or the second if the first is the font already offered. The name
        // must then change for the test to pass.
        QTreeWidgetItem* other = list->topLevelItem(0)->text(0).toStdString() == offered
                                     ? list->topLevelItem(1)
                                     : list->topLevelItem(0);
        chosen = other->text(0).toStdString();
        list->setCurrentItem(other);
        other->setSelected(true);
        // The button is found by its caption, in which the ampersand marks the shortcut key.
        for (QPushButton* b : D->findChildren<QPushButton*>())
            if (b->text() == "&OK")
                QTest::mouseClick(b, Qt::LeftButton);
    });
    ClickItem(Panel(), Form.FontBtn);
    EXPECT_EQ(Form.GetFontDialog()->Form()->windowTitle(), "Select Font");
    // Stays empty if the dialog never came up or the list was too short; comparing names would
    // then say nothing about a choice.
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(Form.GetFontName(), chosen);
    EXPECT_EQ(Form.FontBtn->GetItemText(), chosen);
}

} // namespace
