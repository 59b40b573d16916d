/*
 * Tests what the legend writes into layers when one of its categories changes. A typical test
 * builds layers or folders, calls Bind so that categories exist for them, and then clicks a
 * category's button or edits the category and applies it. The outcome is read back from the
 * layers, the objects below them and the notifications that reach the root. Tests that count
 * notifications start watching only after Bind, so that the set-up is not counted.
 */
#include "tests/mapengine/LegendFixture.h"

#include "appframework/settingspanel/KCSPDisplayItem.h"
#include "platform/core/QtText.h"

#include <algorithm>
#include "mapengine/legend/KMultiGradient.h"

#include <gtest/gtest.h>

namespace {

class LegendApply : public LegendTest {
protected:
    // What reached the root's observers: every notification, and those with cfGraphics.
    void Watch() { Log.Watch(Root.get()); }
    size_t GraphicsNotes() const
    {
        // Counts a notification when cfGraphics is among its flags, whatever else it carries.
        // Comparing this with the total shows whether any came without it.
        return size_t(std::count_if(Log.Flags.begin(), Log.Flags.end(),
                                    [](int32_t F) { return F & cfGraphics; }));
    }
    TNotifyLog Log;
};

TEST_F(LegendApply, TickWritesOnlyTheLayersAndFolders)
{
    TKDMOLayer* roads = Layer(Root.get(), {"Roads", "Transport", 10, lfLines, "roads"});
    TKDMOLayerFolder* f = Folder(Root.get(), {"Roads", "Transport", 11, lfLines});
    TKDMOLayer* inner = Layer(f, {"", "", 12, lfLines, "inner"});
    Bind();
    TKDMOLegendCategory* c = Category("Transport", "Roads");
    // The layer and the folder share group and caption and so form one category with two entries;
    // inner has neither and is not counted.
    ASSERT_EQ(c->Layers.size(), 2u);
    c->LineColor = 255; // not applied by a tick
    std::vector<TKDMOLegendCategory*> shown;
    Legend->OnCategoryShown = [&shown](TKDMOLegendCategory* C) { shown.push_back(C); };
    Watch();

    auto* button = dynamic_cast<TKCSPDICheckedBtn*>(c->Button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->GetChecked());
    const TRect band = BandOf(button);
    TRect tick;
    button->GetCheckBoxRect(band, tick);
    // Clicks the middle of the tick box, since other parts of the button open the colour or
    // property dialog.
    Click((tick.Left + tick.Right) / 2, (tick.Top + tick.Bottom) / 2);

    EXPECT_FALSE(c->Visible);
    EXPECT_FALSE(roads->GetShow());
    EXPECT_FALSE(roads->GetShowSubitems());
    EXPECT_FALSE(f->GetShowSubitems());
    EXPECT_TRUE(inner->GetShow()); // below the folder: untouched
    EXPECT_EQ(roads->GetLineColor(), TColor(255)); // layers take the whole category
    EXPECT_NE(Top(roads)->GetLineColor(), TColor(255)); // their objects do not
    EXPECT_TRUE(Top(roads)->GetShow());
    EXPECT_EQ(GraphicsNotes(), 1u);
    EXPECT_EQ(Log.Flags.size(), 1u);
    // OnCategoryShown is called when a category is switched on, not when it is switched off, so
    // only the second click fills the list.
    EXPECT_TRUE(shown.empty());

    Click((tick.Left + tick.Right) / 2, (tick.Top + tick.Bottom) / 2);
    EXPECT_TRUE(roads->GetShow());
    EXPECT_EQ(shown, std::vector<TKDMOLegendCategory*>{c});
    EXPECT_EQ(GraphicsNotes(), 2u);
}

TEST_F(LegendApply, ColourChangeReachesEveryObjectBelow)
{
    TKDMOLayer* names = Layer(Root.get(), {"Names", "Text", 10, lfText, "names"});
    TKDMOLayer* roads = Layer(Root.get(), {"Roads", "Transport", 11, lfLines, "roads"});
    Bind();
    Watch();
    // Stands in for the colour picker: it sets C and returns true, as if the user had accepted. It
    // is removed after the clicks so that nothing later gets this answer.
    SetSettingsColorDialog([](TColor& C) {
        C = 16711680;
        return true;
    });
    for (TKDMOLegendCategory* c : {Category("Text", "Names"), Category("Transport", "Roads")}) {
        auto* button = dynamic_cast<TKCSPDICheckedBtn*>(c->Button);
        const TRect band = BandOf(button);
        TRect box;
        button->GetColorBoxRect(band, box);
        Click((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    }
    SetSettingsColorDialog(nullptr);
    for (TKDMOLayer* l : {names, roads}) {
        EXPECT_EQ(l->GetLineColor(), TColor(16711680));
        EXPECT_EQ(Top(l)->GetFillColor(), TColor(16711680));
    }
    // Text layers take the colour as their font colour too; line layers keep theirs.
    EXPECT_EQ(Top(names)->GetTextColor(), TColor(16711680));
    EXPECT_EQ(Top(roads)->GetTextColor(), TColor(0));
    EXPECT_EQ(GraphicsNotes(), 2u);
    EXPECT_EQ(Log.Flags.size(), 2u);
}

TEST_F(LegendApply, GradientFolderColoursItsChildren)
{
    TKDMOLayerFolder* three = Folder(Root.get(), {"Contours", "Relief", 1, lfGradientFolder | lfLines});
    TKDMOLayer* a = Layer(three, {"", "", 2, lfLines, "a"});
    TKDMOLayer* b = Layer(three, {"", "", 3, lfLines, "b"});
    TKDMOLayer* c = Layer(three, {"", "", 4, lfLines, "c"});
    TKDMOLayerFolder* one = Folder(Root.get(), {"Depths", "Relief", 5, lfGradientFolder | lfLines});
    TKDMOLayer* d = Layer(one, {"", "", 6, lfLines, "d"});
    Bind();
    // Stops are pairs of position and colour: 255 at 0, 65280 at 5000, 16711680 at 10000. Three
    // children spread evenly over that range land exactly on the stops.
    const std::string stops = "0,255,5000,65280,10000,16711680";
    Category("Relief", "Contours")->GradientColors = stops;
    // With a lone stop and a lone child, the child does not take the stop's own colour: d is
    // expected to be 32768, which is green 128, about half the stop's 255.
    Category("Relief", "Depths")->GradientColors = "5000,65280";
    Watch();
    Legend->ApplyCategory(Category("Relief", "Contours"), false, true);
    Legend->ApplyCategory(Category("Relief", "Depths"), false, true);

    TKColorPosList gradient;
    gradient.SetText(stops);
    const struct {
        TKDMOLayer* Layer;
        TColor Expected;
    } cases[] = {{a, 255}, {b, 65280}, {c, 16711680}, {d, 32768}};
    for (const auto& x : cases) {
        EXPECT_EQ(x.Layer->GetLineColor(), x.Expected) << x.Layer->GetLayerID();
        EXPECT_EQ(Top(x.Layer)->GetFillColor(), x.Expected) << x.Layer->GetLayerID();
        EXPECT_EQ(Top(x.Layer)->GetTextColor(), x.Expected) << x.Layer->GetLayerID();
    }
    EXPECT_EQ(gradient.ColorAt(0.5), TColor(65280));
    EXPECT_EQ(GraphicsNotes(), 2u);
    EXPECT_EQ(Log.Flags.size(), 2u);
}

// The listed widths up to 6 show as 1 and are written back as 1. Larger ones lose 5 on the way in
// and regain it on the way out: 12 gives 7, then 12 again.
TEST_F(LegendApply, LineWidthsKeepHowLayersDraw)
{
    // Stored width -> category width -> width written back.
    const struct {
        uint8_t Stored;
        int32_t Shown;
        uint8_t Written;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {3, 1, 1}, {5, 1, 1}, {6, 1, 1}, {7, 2, 7}, {12, 7, 12}};
    std::vector<TKDMOLayer*> layers;
    for (const auto& x : cases) {
        // The stored width is part of both caption and ID, which gives each layer its own
        // category. Layers and cases are matched by index below.
        TKDMOLayer* l = Layer(Root.get(), {"W" + std::to_string(x.Stored), "Lines",
                                           100 + x.Stored, lfLines});
        // Has to be set before Bind, which takes the category width from the layer.
        l->SetLineWidth(x.Stored);
        layers.push_back(l);
    }
    Bind();
    for (size_t i = 0; i < layers.size(); ++i)
        EXPECT_EQ(Category("Lines", layers[i]->GetCategory())->LineWidth, cases[i].Shown)
            << int(cases[i].Stored);
    Legend->ApplyAll();
    for (size_t i = 0; i < layers.size(); ++i)
        EXPECT_EQ(layers[i]->GetLineWidth(), cases[i].Written) << int(cases[i].Stored);
    // A category width of 3 is drawn 3 pixels wide: stored as 8.
    TKDMOLegendCategory* c = Category("Lines", "W7");
    c->LineWidth = 3;
    Legend->ApplyCategory(c, false, true);
    EXPECT_EQ(layers[5]->GetLineWidth(), 8);
}

TEST_F(LegendApply, SizesFromASchemeAreKeptToWhatALayerHolds)
{
    // A scheme file's symbol size (metres) and line width -> what the layer keeps.
    const struct {
        // A symbol size is stored times 10 and kept between 0 and 32760, which 3276 just reaches.
        // A line width gets 5 added and is kept between 1 and 255, which 250 just reaches. The
        // INT32 extremes would overflow if the arithmetic came before the limiting.
        int32_t SymbolMSize;
        int32_t PointsSize;
        int32_t LineWidth;
        uint8_t Stored;
    } cases[] = {{4, 40, 3, 8},
                 {3276, 32760, 250, 255},
                 {INT32_MAX, 32760, INT32_MAX, 255},
                 {INT32_MIN, 0, INT32_MIN, 1}};
    TKDMOLayer* l = Layer(Root.get(), {"Huts", "Points", 300, lfPointSymbols});
    Bind();
    TKDMOLegendCategory* c = Category("Points", "Huts");
    for (const auto& x : cases) {
        c->SymbolMSize = x.SymbolMSize;
        c->LineWidth = x.LineWidth;
        Legend->ApplyCategory(c, false, true);
        EXPECT_EQ(l->GetPointsSize(), x.PointsSize) << x.SymbolMSize;
        EXPECT_EQ(l->GetLineWidth(), x.Stored) << x.LineWidth;
    }
}

TEST_F(LegendApply, PropertyDialogFromAClickOnTheButton)
{
    TKDMOLayer* roads = Layer(Root.get(), {"Roads", "Transport", 10, lfLines | lfOneColor, "roads"});
    roads->SetLineColor(255);
    roads->SetFillColor(65280);
    Bind();
    TTestPropForm form;
    Legend->SetPropertyForm(&form);
    ASSERT_TRUE(form.OnApply);
    TKDMOLegendCategory* c = Category("Transport", "Roads");
    form.Edit = [](TTestPropForm& F) {
        F.LineColor = 16711680; // one colour for line and fill: the line colour is the fill
        F.LineWidth = 4;
        F.Visible = false;
    };
    const TRect band = BandOf(c->Button);
    // A click near the right edge misses the tick and colour boxes and opens the property form.
    // The new width 4 is then stored as 4 + 5 = 9.
    Click(band.Right - 10, (band.Top + band.Bottom) / 2);
    ASSERT_EQ(form.Shown, 1);
    EXPECT_EQ(form.Flags, lfLines | lfOneColor);
    EXPECT_EQ(form.FillStyle, 1); // a line layer's fill style shows as clear
    EXPECT_EQ(FromQString(form.windowTitle()), "Roads");
    EXPECT_TRUE(form.ApplyVisible);
    // Only LineColor was edited; with lfOneColor the fill has to follow, replacing the 65280 set
    // at the start.
    EXPECT_EQ(c->FillColor, 16711680);
    EXPECT_EQ(c->LineWidth, 4);
    EXPECT_EQ(roads->GetLineWidth(), 9);
    EXPECT_EQ(roads->GetFillColor(), TColor(16711680));
    EXPECT_FALSE(roads->GetShow());
    EXPECT_FALSE(dynamic_cast<TKCSPDICheckedBtn*>(c->Button)->GetChecked());

    // Cancelled: nothing is stored.
    form.Result = 2;
    // The form's width is still edited before it returns 2, so a category width that stays 4 shows
    // that a cancelled form is not copied back.
    form.Edit = [](TTestPropForm& F) { F.LineWidth = 9; };
    Click(band.Right - 10, (band.Top + band.Bottom) / 2);
    EXPECT_EQ(form.Shown, 2);
    EXPECT_EQ(c->LineWidth, 4);
    // The dialog's Apply button stores without closing.
    form.LineWidth = 6;
    // No form is opened here: the handler still applies to the category last shown, and 6 is
    // stored as 6 + 5 = 11.
    form.OnApply(&form);
    EXPECT_EQ(roads->GetLineWidth(), 11);
}

TEST_F(LegendApply, UserCategoryCallsItsOwner)
{
    std::vector<int32_t> applied;
    // The callback notes FillColor at the moment it is called, so seeing the picked 255 proves
    // that the category is updated before its owner hears of it.
    Legend->AddUserCategory("Water", "Sea", 2000, 256, true, false, 16711680,
                            [&applied](TKDMOLegendCategory* C) { applied.push_back(C->FillColor); });
    Bind();
    TKDMOLegendCategory* sea = Category("Water", "Sea");
    SetSettingsColorDialog([](TColor& C) {
        C = 255;
        return true;
    });
    const TRect band = BandOf(sea->Button);
    Click(band.Left + 10, (band.Top + band.Bottom) / 2);
    SetSettingsColorDialog(nullptr);
    EXPECT_EQ(applied, std::vector<int32_t>{255});
    Legend->ApplyCategory(sea, false, true);
    EXPECT_EQ(applied, (std::vector<int32_t>{255, 255}));
}

} // namespace
