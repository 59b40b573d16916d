/*
 * Builds small layer trees and checks what a legend makes of them: sorted groups, the categories
 * inside them, the swatch and button of a category, and the way back from a map object to its
 * category. The fixture tests add layers under Root and user categories to Legend first, then call
 * Bind, and read results only after that. Layers sharing a group and a category text end up in one
 * category, whose values come from the first of them. The swatch test needs no legend and fills
 * its categories by hand.
 */
#include "tests/mapengine/LegendFixture.h"

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "itemframework/items/KCClassManager.h"

#include <gtest/gtest.h>

namespace {

// Lists one level of a container in its own order, so comparing the result checks the sorting as
// well as the content. It takes the category root (giving group names) or a single group (giving
// category names).
std::vector<std::string> Names(const TKC& Container)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < Container.GetCount(); ++i)
        names.push_back(Container.GetItem(i)->GetName());
    return names;
}

TEST_F(LegendTest, CategoriesFromTheLayerTree)
{
    TKDMOLayer* roads = Layer(Root.get(), {"Roads", "Transport", 10, lfLines});
    roads->SetLineColor(255);
    roads->SetLineWidth(8);
    roads->SetShowSubitems(false);
    // Blanks around the text and letter case are ignored in matching, so this layer joins "Roads".
    // Its own colour 65280 would show up below if a later layer could overwrite the first one's
    // values.
    TKDMOLayer* roads2 = Layer(Root.get(), {"  rOADS ", "Transport", 11, lfLines});
    roads2->SetLineColor(65280);
    // A group text of blanks counts as none, which puts "Tracks" into the group "Other".
    Layer(Root.get(), {"Tracks", "   ", 12, lfLines});
    Layer(Root.get(), {"Water", "Water", 13, lfPolygons});
    Layer(Root.get(), {"Sea", "Water", 14, lfPolygons});
    Layer(Root.get(), {"  ", "Water", 15, lfPolygons}); // no category text: left out
    Layer(Root.get(), {"bridges", "Transport", 16, lfLines});
    // Flags of 0 do not keep a plain layer out of the legend, unlike the folder on the next line.
    Layer(Root.get(), {"Zebra", "aqua", 17, 0});
    TKDMOLayerFolder* plain = Folder(Root.get(), {"Plain", "Transport", 18, 0});
    TKDMOLayer* inside = Layer(plain, {"Rail", "Transport", 19, lfLines});
    // A folder with the gradient flag becomes a category itself, and its child still gets its own
    // beside it in "Relief".
    TKDMOLayerFolder* contours = Folder(Root.get(), {"Contours", "Relief", 20, lfGradientFolder});
    Layer(contours, {"Spot heights", "Relief", 21, lfText});
    // This name is already taken by layer 14, while "Lakes" below has no layer at all. The pair
    // covers both outcomes for a user category.
    Legend->AddUserCategory("Water", "Sea", 2000, 256, true, false, 16711680, nullptr);
    Legend->AddUserCategory("Water", "Lakes", 2001, 0, true, true, 16711680, nullptr);
    Bind();

    const TKDMOLegendCategories& C = Legend->GetCategories();
    // Sorted by bytes: capitals before small letters.
    EXPECT_EQ(Names(C), (std::vector<std::string>{"Other", "Relief", "Transport", "Water", "aqua"}));
    // Group indexes follow the sorted list above: 0 Other, 1 Relief, 2 Transport, 3 Water, 4 aqua.
    EXPECT_EQ(Names(*C.GetGroup(2)), (std::vector<std::string>{"Rail", "Roads", "bridges"}));
    EXPECT_EQ(Names(*C.GetGroup(3)), (std::vector<std::string>{"Lakes", "Sea", "Water"}));
    EXPECT_EQ(Names(*C.GetGroup(0)), (std::vector<std::string>{"Tracks"}));
    EXPECT_EQ(Names(*C.GetGroup(1)), (std::vector<std::string>{"Contours", "Spot heights"}));

    // One category for both spellings, valued from the first layer.
    TKDMOLegendCategory* r = Category("Transport", "Roads");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Layers, (std::vector<TKDMOLayer*>{roads, roads2}));
    EXPECT_EQ(r->LayerID, 10);
    EXPECT_EQ(r->LineColor, 255);
    // A category's line width is 5 less than its layer's: 8 becomes 3 here. The scheme tests show
    // the way back, where 4 becomes 9 on the layer.
    EXPECT_EQ(r->LineWidth, 3);
    EXPECT_FALSE(r->Visible);
    // A folder without child flags is no category, but the walk goes into it.
    EXPECT_EQ(Category("Transport", "Plain"), nullptr);
    EXPECT_EQ(Category("Transport", "Rail")->Layers, (std::vector<TKDMOLayer*>{inside}));
    // The layer "Sea" holds the name; the user category is not added again.
    EXPECT_EQ(Category("Water", "Sea")->LayerID, 14);
    TKDMOLegendCategory* lakes = Category("Water", "Lakes");
    ASSERT_NE(lakes, nullptr);
    EXPECT_TRUE(lakes->Layers.empty());
    EXPECT_EQ(lakes->FillColor, 16711680);
    // Only a fill colour was passed for "Lakes", so line and font fall back to system colours.
    EXPECT_EQ(TColor(lakes->LineColor), clBtnFace);
    EXPECT_EQ(TColor(lakes->FontColor), clBtnText);
    EXPECT_FALSE(lakes->Visible);
    EXPECT_TRUE(lakes->UserSecond);
    EXPECT_EQ(lakes->GetLayerTypeFlags(), 256); // flags 0 fall back to 256

    EXPECT_EQ(C.FindByLayerID(13), Category("Water", "Water"));
    // No layer above carries these IDs, and a category without layers, such as "Lakes", must not
    // be returned for them either.
    EXPECT_EQ(C.FindByLayerID(-1), nullptr);
    EXPECT_EQ(C.FindByLayerID(0), nullptr);
    // Saved scheme files carry these class codes, so changing a number would stop existing files
    // from loading.
    EXPECT_EQ(TKCClassManager::Instance()->FindByCode(1234), &TKDMOLegendCategories::ClassInfo);
    EXPECT_EQ(TKCClassManager::Instance()->FindByCode(1236), &TKDMOLegendCategory::ClassInfo);
}

// "Rivers" arrives when a category "Water" already exists. A search for the group that met the
// category of the same name would put "Rivers" in the wrong place or open a second group.
TEST_F(LegendTest, CategoryNamedLikeItsGroup)
{
    Layer(Root.get(), {"Water", "Water", 1, lfPolygons});
    Layer(Root.get(), {"Rivers", "Water", 2, lfLines});
    Bind();
    ASSERT_EQ(Legend->GetCategories().GetCount(), 1);
    EXPECT_EQ(Names(*Legend->GetCategories().GetGroup(0)),
              (std::vector<std::string>{"Rivers", "Water"}));
}

TEST_F(LegendTest, PaddedCategoryTextsShareOneCategory)
{
    TKDMOLayer* a = Layer(Root.get(), {" Bush ", "Land", 1, lfPolygons});
    TKDMOLayer* b = Layer(Root.get(), {" Bush ", "Land", 2, lfPolygons});
    Legend->AddUserCategory("Land", "Bush  ", 3, 0, true, false, 0, nullptr);
    Bind();
    ASSERT_EQ(Legend->GetCategories().GetCount(), 1);
    TKDMOLegendGroup* land = Legend->GetCategories().GetGroup(0);
    ASSERT_EQ(land->GetCount(), 1);
    // Trimming serves the comparison only; the category keeps the first layer's text with its
    // blanks.
    EXPECT_EQ(land->GetCategory(0)->GetName(), " Bush ");
    EXPECT_EQ(land->GetCategory(0)->Layers, (std::vector<TKDMOLayer*>{a, b}));
}

// The flags decide each part of the swatch by itself. Polygons give the fill colour, otherwise
// lines give the line colour, otherwise text gives the font colour, and anything else the fill
// colour again. The line flag alone decides the pen, the polygon flag the brush style and the
// point symbol flag the shape.
TEST(LegendSwatch, RulesOverTheLayerTypeFlags)
{
    struct Case {
        int32_t Flags; // -1: a user category without flags
        TColor Color;
        uint8_t PenStyle;
        TColor PenColor;
        uint8_t BrushStyle;
        uint8_t Shape;
    };
    // Three different values, so a wrong result shows which field it was taken from.
    constexpr TColor Line = 1, Fill = 2, Font = 3;
    const Case cases[] = {
        {lfGradientFolder, Fill, 5, 0, 0, 0},
        {lfLines, Line, 0, Line, 0, 0},
        {lfText, Font, 5, 0, 0, 0},
        {lfLines | lfText, Line, 0, Line, 0, 0},
        {lfPolygons, Fill, 5, 0, 6, 0},
        {lfPolygons | lfLines, Fill, 0, Line, 6, 0},
        {lfOneColor, Fill, 5, 0, 0, 0},
        {lfPointSymbols, Fill, 5, 0, 0, 3},
        {-1, Fill, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TKDMOLegendCategory cat(nullptr, -1, "c");
        cat.LineColor = Line;
        cat.FillColor = Fill;
        cat.FontColor = Font;
        // Set for every case, so a brush style or shape of 0 in the table proves that the value is
        // ignored without its flag.
        cat.FillStyle = 6;
        cat.SymbolType = 3;
        // The category keeps a raw pointer only, so the layer is owned here and must live until
        // the checks are done.
        std::unique_ptr<TKDMOLayer> layer;
        // With -1 the layer list stays empty, which is how a user category looks; its flags then
        // read as 256.
        if (c.Flags >= 0) {
            layer = NewItem<TKDMOLayer>(nullptr, -1, "l");
            layer->SetPropertyFlags(c.Flags);
            cat.Layers.push_back(layer.get());
        }
        const TKLegendSwatch s = cat.GetSwatch();
        EXPECT_EQ(s.Color, c.Color) << c.Flags;
        EXPECT_EQ(s.BoxPenStyle, c.PenStyle) << c.Flags;
        EXPECT_EQ(s.BoxPenColor, c.PenColor) << c.Flags;
        EXPECT_EQ(s.BoxBrushStyle, c.BrushStyle) << c.Flags;
        EXPECT_EQ(s.BoxShape, c.Shape) << c.Flags;
        EXPECT_EQ(cat.GetLayerTypeFlags(), c.Flags >= 0 ? c.Flags : 256);
    }
}

TEST_F(LegendTest, PanelShowsGroupsAndButtons)
{
    Layer(Root.get(), {"Roads", "Transport", 10, lfLines});
    TKDMOLayerFolder* f = Folder(Root.get(), {"Contours", "Transport", 11, lfGradientFolder});
    // Its empty texts give it no category, hence just two buttons in the group below.
    Layer(f, {"", "", 12, lfLines});
    Legend->AddUserCategory("Water", "Sea", 2000, 256, true, false, 16711680, nullptr);
    Bind();

    TKCSPDisplayItems& items = Legend->Items();
    ASSERT_EQ(items.GetCount(), 2);
    // A legend group is nested twice: a foldable item with the title, then an inner group that
    // holds the buttons.
    auto* fold = dynamic_cast<TKCSPDisplayItemGroup*>(items.GetItem(0));
    ASSERT_NE(fold, nullptr);
    EXPECT_EQ(fold->GetItemText(), "Transport");
    EXPECT_TRUE(fold->GetAllowFoldUp());
    EXPECT_EQ(fold->GetFoldedUpHeight(), 20);
    EXPECT_TRUE(fold->GetTextBold());
    auto* inner = dynamic_cast<TKCSPDisplayItemGroup*>(fold->GetItem(0));
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->GetCount(), 2);
    // "Contours" comes first although it was added second, because the buttons follow the sorted
    // categories.
    auto* contours = dynamic_cast<TKCSPDICheckedBtn*>(inner->GetItem(0));
    auto* roads = dynamic_cast<TKCSPDICheckedBtn*>(inner->GetItem(1));
    ASSERT_TRUE(contours && roads);
    EXPECT_FALSE(contours->GetShowColorBox()); // the first layer is a folder
    EXPECT_TRUE(roads->GetShowColorBox());
    EXPECT_EQ(roads->GetStoredDisplayHeight(), 19);
    EXPECT_EQ(roads->GetBoxSize(), 14);
    EXPECT_EQ(roads->BoxPenStyle, 0);
    EXPECT_EQ(Category("Transport", "Roads")->Button, roads);
    // Same nesting as above for "Water": foldable item, inner group, first button.
    auto* sea = dynamic_cast<TKCSPDIColorBtn*>(
        dynamic_cast<TKC*>(items.GetItem(1))->AsContainer()->GetItem(0)->AsContainer()->GetItem(0));
    ASSERT_NE(sea, nullptr);
    // A category without layers gets a plain colour button, not a checked one.
    EXPECT_EQ(dynamic_cast<TKCSPDICheckedBtn*>(sea), nullptr);
    EXPECT_EQ(sea->GetColor(), TColor(16711680));
    EXPECT_TRUE(Legend->GetAutoRefresh());
}

TEST_F(LegendTest, FindCategoryOfObject)
{
    TKDMOLayerFolder* f = Folder(Root.get(), {"Contours", "Relief", 5, lfLines});
    TKDMOLayer* inner = Layer(f, {"", "", 6, lfLines, "contours"});
    TKDMOLayer* roads = Layer(Root.get(), {"Roads", "Transport", 7, lfLines, "roads"});
    Bind();
    // Receives the layer that owns the category found, which can be a folder above the object's
    // own layer.
    TKCItem* found = nullptr;
    EXPECT_EQ(Legend->FindCategoryOfObject(Top(roads), found), Category("Transport", "Roads"));
    EXPECT_EQ(found, roads);
    // The inner layer has no category of its own: its folder's answers.
    EXPECT_EQ(Legend->FindCategoryOfObject(Top(inner), found), Category("Relief", "Contours"));
    EXPECT_EQ(found, f);
    EXPECT_EQ(Legend->FindCategoryOfObject(roads, found), nullptr); // not a compiled object
}

} // namespace
