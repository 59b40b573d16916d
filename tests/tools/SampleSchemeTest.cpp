// The colours shipped with the sample map as a legend applies them: the scheme "Sample Map"
// beside the program brings back every colour of a first start after the user's changes, and
// its contours read on the land.
#include "appframework/documents/KObjectFile.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "product/app/PDAppFileCode.h"
#include "tools/SampleMapCompiler.h"
#include "tools/SampleRelief.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string ProgramDir = PADREL_PROGRAM_DIR;
const std::string NamedScheme =
    ProgramDir + "/" + SampleSchemesFolder + "/" + SampleNamedSchemeFile;

void ForEachLayer(TKCItem* Item, const std::function<void(TKDMOLayer*)>& Visit)
{
    TKC* c = Item->AsContainer();
    for (int32_t i = 0; c && i < c->GetCount(); ++i) {
        if (auto* l = dynamic_cast<TKDMOLayer*>(c->GetItem(i)))
            Visit(l);
        ForEachLayer(c->GetItem(i), Visit);
    }
}

TColor ColorOf(uint32_t Rgb0)
{
    return RGB(Rgb0 >> 16 & 0xFF, Rgb0 >> 8 & 0xFF, Rgb0 & 0xFF);
}

// The relative luminance of a colour (0 black to 1 white), and the contrast of two.
double Luminance(TColor C)
{
    const auto channel = [](int V) {
        const double s = V / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(C)) + 0.7152 * channel(GetGValue(C)) +
           0.0722 * channel(GetBValue(C));
}
double Contrast(TColor A, TColor B)
{
    const double a = Luminance(A), b = Luminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The shipped layer tree under a legend set up as the program sets up its own (with the
// program's "Sea" category), the sample's scheme loaded as at a first start.
class SampleScheme : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKObserverManager::ReleaseInstance();
        TKUniqueIDManager::ReleaseInstance();
        Root = NewItem<TKDMORoot>(nullptr, -1, "Dynamic Map Root");
        ASSERT_EQ(LoadItemFromFileName(Root.get(), PDAppFileCode, 0,
                                       TKDMORoot::ClassInfo.ClassCode(), true, false,
                                       ProgramDir + "/" + SampleLayerTreeName, false),
                  "");
        Legend = std::make_unique<TDMOLegend>();
        Legend->AddUserCategory("Water", "Sea", SampleSeaCategoryID, 256, true, false, 16711680,
                                [this](TKDMOLegendCategory* C) { SeaColour = C->FillColor; });
        Legend->SetLayerRoot(Root.get());
        LoadScheme();
    }
    void TearDown() override
    {
        Legend.reset();
        Root.reset();
        TKObserverManager::ReleaseInstance();
        TKUniqueIDManager::ReleaseInstance();
    }

    void LoadScheme()
    {
        std::string error = "not loaded";
        Legend->LoadFromFile(NamedScheme, PDAppFileCode, error);
        ASSERT_EQ(error, "") << NamedScheme;
    }

    // Every layer's colours and visibility, by its place in the tree.
    std::map<std::string, std::vector<int64_t>> Looks()
    {
        std::map<std::string, std::vector<int64_t>> looks;
        ForEachLayer(Root.get(), [&](TKDMOLayer* l) {
            std::string path;
            for (TKCItem* i = l; i && i != Root.get(); i = i->GetOwner())
                path = i->GetName() + "/" + path;
            looks[path] = {int64_t(l->GetLineColor()), int64_t(l->GetFillColor()),
                           int64_t(l->GetTextColor()), l->GetShow(), l->GetShowSubitems()};
        });
        looks["(sea)"] = {SeaColour};
        return looks;
    }

    std::unique_ptr<TKDMORoot> Root;
    std::unique_ptr<TDMOLegend> Legend;
    int64_t SeaColour = -1;
};

TEST_F(SampleScheme, LoadingItBringsBackEveryColourOfAFirstStartAfterTheUsersChanges)
{
    const auto firstStart = Looks();
    ASSERT_GT(firstStart.size(), 20u);
    EXPECT_EQ(firstStart.at("(sea)"), std::vector<int64_t>{int64_t(ColorOf(SampleSeaColour))});
    // The user gives every category a colour of their own and hides it.
    for (TKDMOLegendCategory* c : Legend->GetCategories().AllCategories()) {
        c->LineColor = c->FillColor = c->FontColor = int32_t(clAqua);
        c->GradientColors = "0,65535,10000,65535";
        c->Visible = false;
    }
    Legend->Refresh();
    ASSERT_NE(Looks(), firstStart);
    LoadScheme();
    const auto again = Looks();
    for (const auto& [layer, look] : firstStart)
        EXPECT_EQ(again.at(layer), look) << layer;
}

TEST_F(SampleScheme, EveryContourReadsOnTheLand)
{
    const TColor land = ColorOf(SampleLandTint);
    int contours = 0;
    ForEachLayer(Root.get(), [&](TKDMOLayer* folder) {
        if (folder->GetLayerID() != SampleNorthContoursID &&
            folder->GetLayerID() != SampleSouthContoursID)
            return;
        for (int32_t i = 0; i < folder->GetCount(); ++i)
            if (auto* l = dynamic_cast<TKDMOLayer*>(folder->GetItem(i))) {
                ++contours;
                EXPECT_GE(Contrast(l->GetLineColor(), land), 3.0)
                    << l->GetName() << " in " << folder->GetOwner()->GetOwner()->GetName()
                    << ": colour " << int32_t(l->GetLineColor());
            }
    });
    EXPECT_GT(contours, 10);
}

} // namespace
