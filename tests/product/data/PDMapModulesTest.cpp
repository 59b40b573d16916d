/*
 * Tests how optional map data is added to and removed from a layer tree with two islands.
 * Installing looks up target folders by path, inserts folders and layers, registers the module's
 * compiled file with the manager and rebuilds the legend; uninstalling undoes this. Whether a
 * module counts as installed is read from the layer IDs in the tree, not from the registered
 * files. The fixture builds the standard tree and keeps its outline as text, which the tests
 * compare with the tree after each operation.
 */
#include "product/data/PDMapModules.h"

#include "mapengine/view/KMOMapper.h"
#include "platform/core/StringList.h"
#include "tests/mapengine/DMDFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The application control's side: the map-data root, the compiled-file manager, an optional
// main map and the legend, which only counts its rebuilds here.
class TTestModules : public TPDMapModules {
public:
    // The pointers are borrowed from the fixture or the test, which keeps the objects alive while
    // modules are installed or removed.
    TKDMORoot* Root = nullptr;
    TKCCompiledFileManager* Files = nullptr;
    // Null except in the test that binds layers to a file, so installing and uninstalling must
    // also work without a map.
    TKMOMapper* Map = nullptr;
    int32_t LegendRebuilds = 0;

protected:
    TKDMORoot* GetMapDataRoot() override { return Root; }
    TKCCompiledFileManager* GetCompiledFileManager() override { return Files; }
    TKMOMapper* GetMainMap() override { return Map; }
    void RebuildLegend() override { ++LegendRebuilds; }
};

TKDMOLayerFolder* AddFolder(TKC* Parent, const std::string& Name)
{
    // The static cast relies on the class code to make the container create this very class;
    // nothing checks it at run time.
    auto* f = static_cast<TKDMOLayerFolder*>(
        Parent->AddChild(int16_t(TKDMOLayerFolder::ClassInfo.ClassCode())));
    f->SetName(Name);
    return f;
}

TKDMOLayer* AddNamedLayer(TKC* Parent, const std::string& Name)
{
    auto* l = static_cast<TKDMOLayer*>(
        Parent->AddChild(int16_t(TKDMOLayer::ClassInfo.ClassCode())));
    l->SetName(Name);
    return l;
}

// The child names of a folder, folders followed by their children in brackets.
std::string Outline(TKC* Folder)
{
    // Gives for example "Cover[Forest],Lakes", and "Cover[]" for an empty folder. Equal outlines
    // mean equal names, order and nesting; IDs, colours and other values are not compared.
    std::string text;
    for (int32_t i = 0; i < Folder->GetCount(); ++i) {
        TKCItem* c = Folder->GetItem(i);
        if (!text.empty())
            text += ",";
        text += c->GetName();
        if (c->IsInstanceOf(&TKDMOLayerFolder::ClassInfo))
            text += "[" + Outline(static_cast<TKC*>(c)) + "]";
    }
    return text;
}

class MapModulesTest : public DMDTest {
protected:
    void SetUp() override
    {
        DMDTest::SetUp();
        Modules.Root = Root.get();
        Modules.Files = Manager;
        Manager->AddClient(Root.get());
        // Each island gets Land at index 0, three folders all called "Fishing Related" at 1 to 3,
        // and the roads folder last. The index-based expectations in the tests depend on this
        // order.
        for (const char* island : {"North Island", "South Island"}) {
            TKDMOLayerFolder* i = AddFolder(Root.get(), island);
            TKDMOLayerFolder* land = AddFolder(i, "Land");
            AddNamedLayer(AddFolder(land, "Cover"), "Forest");
            for (const char* n : {"Lakes", "Rivers", "Swamp", "Sand"})
                AddNamedLayer(land, n);
            // AddFolder runs on each pass, so this makes three sibling folders of the same name
            // with one layer each, which only their occurrence number can tell apart.
            for (const char* n : {"Fish 1", "Fish 2", "Fish 3"})
                AddNamedLayer(AddFolder(i, "Fishing Related"), n);
            // Only the north has a Names folder, so the south shows what happens when a module's
            // target folder is missing.
            if (std::string(island) == "North Island")
                AddNamedLayer(AddFolder(i, "Names"), "Place Names");
            AddNamedLayer(AddFolder(i, "Roads, Tracks and Railways"), "Highways");
        }
        // Taken once the standard tree is complete; uninstalling has to lead back to exactly this
        // text.
        Original = Outline(Root.get());
    }

    // Looks in the first folder that matches the path, so layers in the third "Fishing Related"
    // folder have to be found another way. The result is null if the folder is missing or the name
    // belongs to something other than a layer.
    TKDMOLayer* Layer(const std::vector<std::string>& Path, const std::string& Name)
    {
        TKDMOLayerFolder* f = Modules.FindLayerFolder(Path, 1);
        if (!f)
            return nullptr;
        return dynamic_cast<TKDMOLayer*>(f->FindByName(Name, false, false));
    }
    // Returns the whole list, so comparing it also catches a reference that should not be there.
    std::vector<std::string> RefNames()
    {
        TStringList names;
        Manager->ListRefNames(names);
        std::vector<std::string> v;
        for (int i = 0; i < names.Count(); ++i)
            v.push_back(names[i]);
        return v;
    }

    TTestModules Modules;
    std::string Original;
};

TEST_F(MapModulesTest, FindLayerFolderFollowsNamesAndOccurrences)
{
    TKC* north = static_cast<TKC*>(Root->GetItem(0));
    // Results are compared by identity, as equal names would not tell the three "Fishing Related"
    // folders apart. Case is ignored, occurrence 0 works like 1, and a number past the last match
    // gives null. A path starts at the children of the root, so "Land" alone is not found, and an
    // empty path gives null, not the root.
    const struct {
        std::vector<std::string> Path;
        int32_t Occurrence;
        TKCItem* Expected;
    } cases[] = {
        {{"north island", "LAND", "cover"}, 1, north->GetItem(0)->AsContainer()->GetItem(0)},
        {{"North Island", "Fishing Related"}, 1, north->GetItem(1)},
        {{"North Island", "Fishing Related"}, 3, north->GetItem(3)},
        {{"North Island", "Fishing Related"}, 0, north->GetItem(1)},
        {{"North Island", "Fishing Related"}, 4, nullptr},
        // Occurrences apply to the last name only.
        {{"North Island", "Land", "Cover"}, 2, nullptr},
        // A layer is no step.
        {{"North Island", "Land", "Lakes"}, 1, nullptr},
        {{"South Island", "Names"}, 1, nullptr},
        {{"Land"}, 1, nullptr},
        {{}, 1, nullptr},
    };
    for (const auto& c : cases) {
        std::string path;
        for (const auto& n : c.Path)
            path += n + "/";
        EXPECT_EQ(Modules.FindLayerFolder(c.Path, c.Occurrence), c.Expected)
            << path << " " << c.Occurrence;
    }
    // A failed lookup must not create the missing folders.
    EXPECT_EQ(Outline(Root.get()), Original);
}

TEST_F(MapModulesTest, InstalledModulesFollowLayerIds)
{
    TKDMOLayer* lakes = Layer({"North Island", "Land"}, "Lakes");
    auto* cover = Modules.FindLayerFolder({"South Island", "Land", "Cover"}, 1);
    // The rows probe both ends of the two ID ranges: 5000 to 5199 mark property data and 5200 to
    // 5399 additional data, while 4999 and 5400 mark neither. The last row puts the ID on a
    // folder, which counts as well as a layer does.
    const struct {
        TKDMOLayer* Target;
        int32_t ID;
        uint8_t Expected;
    } cases[] = {
        {lakes, -1, pmStandardData},
        {lakes, 4999, pmStandardData},
        {lakes, 5000, pmStandardData | pmPropertyData},
        {lakes, 5199, pmStandardData | pmPropertyData},
        {lakes, 5200, pmStandardData | pmAdditionalData},
        {lakes, 5399, pmStandardData | pmAdditionalData},
        {lakes, 5400, pmStandardData},
        {cover, 5207, pmStandardData | pmAdditionalData},
    };
    for (const auto& c : cases) {
        // Both items are reset first, or an ID from an earlier row would still report its module.
        lakes->SetLayerID(-1);
        cover->SetLayerID(-1);
        c.Target->SetLayerID(c.ID);
        EXPECT_EQ(Modules.GetInstalledModules(), c.Expected) << c.ID;
    }
}

// The result counts folders as well as layers. North is 2 + 1 + 32 + 1 + 1 + 1 + 1 = 39 and south
// 2 + 1 + 41 + 1 + 1 + 1 = 47. The south has no Names folder, so its height points are left out
// and the folder is not created.
TEST_F(MapModulesTest, AdditionalDataGoesIntoExistingFolders)
{
    // North: scrub 2, contour folder and 32 contours, cliff, belts, fences, height points;
    // south: the same with 41 contours and no folder for height points.
    EXPECT_EQ(Modules.InstallAdditionalData(), 39 + 47);
    EXPECT_EQ(Modules.GetInstalledModules(), pmStandardData | pmAdditionalData);
    // One rebuild for the whole installation, not one for each of the 86 items.
    EXPECT_EQ(Modules.LegendRebuilds, 1);
    EXPECT_EQ(RefNames(), std::vector<std::string>{AdditionalDataCME});
    EXPECT_TRUE(Manager->FindRef(AdditionalDataCME)->GetSearchCD());
    // A suspension made during the work has to be lifted again by the end.
    EXPECT_FALSE(Root->IsSuspended());

    // The place depends on the target: height points go ahead of the existing layer, while the
    // scrub layers follow Forest.
    EXPECT_EQ(Outline(Modules.FindLayerFolder({"North Island", "Names"}, 1)),
              "Height Points,Place Names");
    EXPECT_EQ(Outline(Modules.FindLayerFolder({"North Island", "Land", "Cover"}, 1)),
              "Forest,Scrub,Scattered Scrub");
    // The belts and fences belong in the third folder of this name; the first must stay as it was.
    EXPECT_EQ(Outline(Modules.FindLayerFolder({"South Island", "Fishing Related"}, 3)),
              "Fish 3,Shelter Belts,Fences");
    EXPECT_EQ(Outline(Modules.FindLayerFolder({"South Island", "Fishing Related"}, 1)), "Fish 1");

    const struct {
        const char* Island;
        size_t Count;
        const char* Last;
        int32_t FolderID;
    } contours[] = {{"North Island", 32, "2700", 5200}, {"South Island", 41, "3600", 5207}};
    for (const auto& c : contours) {
        auto* f = Modules.FindLayerFolder({c.Island, "Land", "Contours 20m (Additional)"}, 1);
        ASSERT_NE(f, nullptr) << c.Island;
        EXPECT_EQ(size_t(f->GetCount()), c.Count) << c.Island;
        // Item 4 is "80" and item 5 is "100", and from there the names rise by 100, so item i is
        // (i - 4) * 100. The last of 32 is item 31, "2700", and the last of 41 is item 40, "3600".
        EXPECT_EQ(f->GetItem(0)->GetName(), "0");
        EXPECT_EQ(f->GetItem(4)->GetName(), "80");
        EXPECT_EQ(f->GetItem(5)->GetName(), "100");
        EXPECT_EQ(f->GetItem(6)->GetName(), "200");
        EXPECT_EQ(f->GetItem(f->GetCount() - 1)->GetName(), c.Last);
        // The contour folder carries the module's ID; the contour layer checked in the next test
        // has -1. The folder differs by island, 5200 in the north and 5207 in the south.
        EXPECT_EQ(f->GetLayerID(), c.FolderID);
        EXPECT_EQ(f->GetCategory(), std::string(c.Island) + " Contour Lines (100m)");
        EXPECT_EQ(f->GetGroupName(), "Layer Groups");
        EXPECT_EQ(f->GetChildPropertyFlags(), 735);
        EXPECT_EQ(f->GetLineColor(), RGB(74, 74, 74));
        EXPECT_EQ(f->GetTextColor(), RGB(74, 74, 74));
        EXPECT_DOUBLE_EQ(f->GetDefaultShowScale(), 0.01644952);
    }
    // Appended in table order after the standard layers.
    TKC* land = Modules.FindLayerFolder({"South Island", "Land"}, 1);
    // Cover, Lakes, Rivers, Swamp and Sand take the places 0 to 4, so the first added item is at
    // 5.
    EXPECT_EQ(land->GetItem(5)->GetName(), "Contours 20m (Additional)");
    EXPECT_EQ(land->GetItem(6)->GetName(), "Cliff Edge");
}

TEST_F(MapModulesTest, AdditionalLayersCarryTheirDisplayValues)
{
    ASSERT_GT(Modules.InstallAdditionalData(), 0);
    // One row for each kind of target. The contour row has an empty group and category, ID -1 and
    // no flags, because those values sit on its folder.
    const struct {
        std::vector<std::string> Path;
        const char* Name;
        const char* Group;
        const char* Category;
        const char* File;
        int32_t ID;
        int32_t Flags;
        double Scale;
        TColor Line;
        TColor Fill;
        int16_t FillStyle;
        uint8_t Width;
        uint8_t Style;
    } cases[] = {
        {{"North Island", "Land", "Cover"}, "Scrub", "Cover", "Scrub", "NI_Scrub.dmx", 5205, 117,
         0.00149458, RGB(163, 201, 90), RGB(163, 201, 90), 6, 1, 0},
        {{"South Island", "Land", "Cover"}, "Scattered Scrub", "Cover", "Scattered Scrub",
         "SI_ScatScrb.dmx", 5206, 117, 0.00149458, RGB(198, 221, 128), RGB(198, 221, 128), 7, 1,
         0},
        {{"North Island", "Land"}, "Cliff Edge", "Land", "Cliff Edge", "NI_CliffEdge.dmx", 5201,
         341, 0.00639243, RGB(255, 255, 0), RGB(255, 255, 0), 1, 7, 0},
        {{"South Island", "Fishing Related"}, "Fences", "Structures", "Fences", "SI_Fences.dmx",
         5203, 341, 0.00639243, RGB(158, 133, 56), RGB(158, 133, 56), 1, 1, 2},
        {{"North Island", "Names"}, "Height Points", "Names", "Height Points",
         "NI_HeightPnts.dmx", 5204, 2249, 0.00848276, RGB(88, 0, 176), RGB(0, 0, 0), 1, 1, 0},
        {{"North Island", "Land", "Contours 20m (Additional)"}, "1300", "", "",
         "NI_ContLine1300.dmx", -1, 0, 0.01644952, RGB(74, 74, 74), RGB(74, 74, 74), 1, 1, 0},
    };
    for (const auto& c : cases) {
        // Fences are in the third folder of their name; the other paths are unique and take the
        // first.
        TKDMOLayerFolder* f =
            Modules.FindLayerFolder(c.Path, std::string(c.Name) == "Fences" ? 3 : 1);
        ASSERT_NE(f, nullptr) << c.Name;
        auto* l = dynamic_cast<TKDMOLayer*>(f->FindByName(c.Name, true, false));
        ASSERT_NE(l, nullptr) << c.Name;
        EXPECT_EQ(l->GetGroupName(), c.Group) << c.Name;
        EXPECT_EQ(l->GetCategory(), c.Category) << c.Name;
        EXPECT_EQ(l->GetFileName(), c.File) << c.Name;
        EXPECT_EQ(l->GetLayerID(), c.ID) << c.Name;
        EXPECT_EQ(l->GetPropertyFlags(), c.Flags) << c.Name;
        EXPECT_DOUBLE_EQ(l->GetStartShowScale(), c.Scale) << c.Name;
        EXPECT_DOUBLE_EQ(l->GetDefaultShowScale(), c.Scale) << c.Name;
        EXPECT_EQ(l->GetLineColor(), c.Line) << c.Name;
        EXPECT_EQ(l->GetFillColor(), c.Fill) << c.Name;
        // Text takes the fill colour, not the line colour. Height Points shows the difference,
        // with a purple line and black text.
        EXPECT_EQ(l->GetTextColor(), c.Fill) << c.Name;
        EXPECT_EQ(l->GetFillStyle(), c.FillStyle) << c.Name;
        // Style 1 stands for no fill, so the flag is expected to be set only in the rows with
        // styles 6 and 7.
        EXPECT_EQ(l->GetFill(), c.FillStyle != 1) << c.Name;
        EXPECT_EQ(l->GetLineWidth(), c.Width) << c.Name;
        EXPECT_EQ(l->GetLineStyle(), c.Style) << c.Name;
        EXPECT_EQ(l->GetTextSize(), 8) << c.Name;
        EXPECT_EQ(l->GetTextFont(), "Arial") << c.Name;
        EXPECT_FALSE(l->GetQuickDraw()) << c.Name;
        EXPECT_FALSE(l->GetHasBuiltInIDs()) << c.Name;
    }
}

TEST_F(MapModulesTest, InstallingTwiceAddsNothing)
{
    ASSERT_GT(Modules.InstallAdditionalData(), 0);
    const std::string once = Outline(Root.get());
    // A repeated installation returns 0, leaves the tree alone and does not rebuild the legend
    // either, so the count stays at 1.
    EXPECT_EQ(Modules.InstallAdditionalData(), 0);
    EXPECT_EQ(Outline(Root.get()), once);
    EXPECT_EQ(Modules.LegendRebuilds, 1);

    // The modules are independent: property data still installs on top of additional data and
    // brings the second and last rebuild.
    ASSERT_GT(Modules.InstallPropertyData(), 0);
    const std::string both = Outline(Root.get());
    EXPECT_EQ(Modules.InstallPropertyData(), 0);
    EXPECT_EQ(Outline(Root.get()), both);
    EXPECT_EQ(Modules.LegendRebuilds, 2);
}

TEST_F(MapModulesTest, UninstallRestoresTheTreeAndDropsTheFiles)
{
    // Member function pointers let one loop run both modules through the same steps on the same
    // tree. The second round therefore also depends on the first having cleaned up completely.
    const struct {
        const char* Module;
        int32_t (TPDMapModules::*Install)();
        int32_t (TPDMapModules::*Uninstall)();
        uint8_t Element;
    } cases[] = {
        {"additional", &TPDMapModules::InstallAdditionalData,
         &TPDMapModules::UninstallAdditionalData, pmAdditionalData},
        {"property", &TPDMapModules::InstallPropertyData, &TPDMapModules::UninstallPropertyData,
         pmPropertyData},
    };
    for (const auto& c : cases) {
        // A reference that belongs to neither module and has to survive. The second round adds it
        // while it is still registered, and the list must still hold it once.
        Manager->AddRef("Padrel.cme", true);
        ASSERT_GT((Modules.*c.Install)(), 0) << c.Module;
        // The counter runs on across both rounds, so the uninstall is measured against the value
        // just before it.
        const int32_t rebuilds = Modules.LegendRebuilds;
        EXPECT_GT((Modules.*c.Uninstall)(), 0) << c.Module;
        EXPECT_EQ(Modules.LegendRebuilds, rebuilds + 1) << c.Module;
        EXPECT_EQ(Outline(Root.get()), Original) << c.Module;
        // Masks out the other bits, as the standard data bit is still reported.
        EXPECT_EQ(Modules.GetInstalledModules() & c.Element, 0) << c.Module;
        EXPECT_EQ(RefNames(), std::vector<std::string>{"Padrel.cme"}) << c.Module;
        EXPECT_FALSE(Root->IsSuspended());
    }
}

TEST_F(MapModulesTest, UninstallingWhatIsNotInstalledChangesNothing)
{
    // The files of both modules are registered, but no layer in the tree has a module's ID.
    // Uninstalling goes by the tree, so it returns 0 and leaves even its own references in place.
    for (const char* f : {"Padrel.cme", AdditionalDataCME, NorthPropertyCME, SouthPropertyCME})
        Manager->AddRef(f, false);
    const std::vector<std::string> refs = RefNames();
    EXPECT_EQ(Modules.UninstallAdditionalData(), 0);
    EXPECT_EQ(Modules.UninstallPropertyData(), 0);
    EXPECT_EQ(Modules.LegendRebuilds, 0);
    EXPECT_EQ(RefNames(), refs);
    EXPECT_EQ(Outline(Root.get()), Original);
}

// The sum is 22 + 9 for the north and 21 + 9 for the south, 61 in all. The islands differ by one
// because the north has 7 address layers and the south 6.
TEST_F(MapModulesTest, PropertyBoundariesPerIsland)
{
    // Per island: DCDB, parcels and addresses folders with 12 parcels, then the roads folder,
    // the reserve folder with 6 reserves and the centre lines.
    EXPECT_EQ(Modules.InstallPropertyData(), (3 + 12 + 7) + (2 + 7) + (3 + 12 + 6) + (2 + 7));
    EXPECT_EQ(Modules.GetInstalledModules(), pmStandardData | pmPropertyData);
    // Property data comes in one file per island, while additional data shares a single file
    // between both.
    EXPECT_EQ(RefNames(), (std::vector<std::string>{NorthPropertyCME, SouthPropertyCME}));
    // Unlike the additional data file, this one is not marked to be searched for on a CD.
    EXPECT_FALSE(Manager->FindRef(NorthPropertyCME)->GetSearchCD());

    // The DCDB folder goes in between Swamp and Sand, not at the end. The spelling "Adresses" has
    // to be kept, since folders are looked up by this exact name.
    EXPECT_EQ(Outline(Modules.FindLayerFolder({"North Island", "Land"}, 1)),
              "Cover[Forest],Lakes,Rivers,Swamp,DCDB[DCDB Parcels[Small 1001,Small 1002,"
              "Small 1003,Small 1004,Small 1005,Small 1006,Large 1001,Large 1002,Large 1003,"
              "Large 1004,Large 1005,Large 1006],DCDB Street Adresses[Street Address 1,"
              "Street Address 2,Street Address 3,Street Address 4,Street Address 5,"
              "Street Address 6,Street Address 7]],Sand");
    EXPECT_EQ(Outline(Modules.FindLayerFolder({"South Island", "Roads, Tracks and Railways"}, 1)),
              "DCDB Roads[DCDB Road Reserve[RR1007,RR1008,RR1009,RR1010,RR1011,RR1012],"
              "DCDB Road Centrelines],Highways");
    // Numbers run on from north to south: addresses 1 to 7 are northern and 8 to 13 southern, just
    // as the southern road reserves begin at 1007.
    EXPECT_EQ(
        Outline(Modules.FindLayerFolder({"South Island", "Land", "DCDB", "DCDB Street Adresses"}, 1)),
        "Street Address 8,Street Address 9,Street Address 10,Street Address 11,"
        "Street Address 12,Street Address 13");

    const struct {
        std::vector<std::string> Path;
        const char* Name;
        const char* Category;
        const char* File;
        int32_t ID;
        // Fill comes before Line here, the reverse of the table for the additional layers. Both
        // have the same type, so a swapped pair would still compile.
        TColor Fill;
        TColor Line;
        bool Filled;
        int16_t TextSize;
        int32_t Flags;
        bool BuiltIn;
    } cases[] = {
        {{"North Island", "Land", "DCDB", "DCDB Parcels"}, "Small 1003", "Small Parcels",
         "NI_Dcdb1003Small.dmx", 5000, RGB(230, 213, 162), RGB(202, 166, 57), true, 10, 117,
         true},
        {{"South Island", "Land", "DCDB", "DCDB Parcels"}, "Large 1012", "Large Parcels",
         "SI_Dcdb1012Large.dmx", 5001, RGB(230, 213, 162), RGB(202, 166, 57), true, 10, 117,
         true},
        {{"North Island", "Land", "DCDB", "DCDB Street Adresses"}, "Street Address 7",
         "Adress Points", "NI_DcdbSA7.dmx", 5002, RGB(176, 145, 47), RGB(176, 145, 47), false, 6,
         2249, false},
        {{"North Island", "Roads, Tracks and Railways", "DCDB Roads", "DCDB Road Reserve"},
         "RR1001", "Road Reserve", "NI_DcdbRR1001.dmx", 5003, RGB(103, 103, 103),
         RGB(103, 103, 103), true, 10, 117, false},
        {{"South Island", "Roads, Tracks and Railways", "DCDB Roads"}, "DCDB Road Centrelines",
         "Road Centrelines", "SI_DCDBRoadCL.dmx", 5004, RGB(255, 255, 255), RGB(103, 103, 103),
         false, 8, 861, false},
    };
    for (const auto& c : cases) {
        TKDMOLayer* l = Layer(c.Path, c.Name);
        ASSERT_NE(l, nullptr) << c.Name;
        EXPECT_EQ(l->GetGroupName(), "DCDB") << c.Name;
        EXPECT_EQ(l->GetCategory(), c.Category) << c.Name;
        EXPECT_EQ(l->GetFileName(), c.File) << c.Name;
        EXPECT_EQ(l->GetLayerID(), c.ID) << c.Name;
        EXPECT_EQ(l->GetFillColor(), c.Fill) << c.Name;
        EXPECT_EQ(l->GetTextColor(), c.Fill) << c.Name;
        EXPECT_EQ(l->GetLineColor(), c.Line) << c.Name;
        EXPECT_EQ(l->GetFill(), c.Filled) << c.Name;
        // The table has no expected style for unfilled layers, so the style is checked only where
        // the fill is on.
        if (c.Filled) {
            EXPECT_EQ(l->GetFillStyle(), 0) << c.Name;
        }
        EXPECT_EQ(l->GetTextSize(), c.TextSize) << c.Name;
        EXPECT_EQ(l->GetPropertyFlags(), c.Flags) << c.Name;
        // Only the parcel rows expect built-in IDs; addresses, reserves and centre lines go
        // without.
        EXPECT_EQ(l->GetHasBuiltInIDs(), c.BuiltIn) << c.Name;
        // Quick drawing is on for these layers, whereas the additional ones are expected to have
        // it off.
        EXPECT_TRUE(l->GetQuickDraw()) << c.Name;
        EXPECT_EQ(l->GetTextFont(), "Arial") << c.Name;
        EXPECT_DOUBLE_EQ(l->GetStartShowScale(), 0.01838608) << c.Name;
        EXPECT_DOUBLE_EQ(l->GetDefaultShowScale(), 0.01838608) << c.Name;
    }
}

TEST_F(MapModulesTest, RemoveLayerFreesLayersOrWholeFolders)
{
    ASSERT_GT(Modules.InstallPropertyData(), 0);
    // The rows work on one tree in this order. The first removes a parcel although the case
    // differs, so the second finds nothing under the same name. An empty layer name removes the
    // whole folder, and a missing folder gives 0.
    const struct {
        std::vector<std::string> Path;
        const char* Layer;
        int32_t Expected;
    } cases[] = {
        {{"North Island", "Land", "DCDB", "DCDB Parcels"}, "small 1001", 1},
        {{"North Island", "Land", "DCDB", "DCDB Parcels"}, "Small 1001", 0},
        // A folder is not freed by its name as a layer.
        {{"North Island", "Land", "DCDB"}, "DCDB Parcels", 0},
        {{"North Island", "Land", "Nowhere"}, "", 0},
        // The remaining 11 parcels and 7 addresses.
        {{"North Island", "Land", "DCDB"}, "", 18},
        {{"North Island", "Land", "DCDB"}, "", 0},
    };
    // The result counts freed layers only: 11 + 7 = 18 leaves out DCDB and its two subfolders,
    // although installing does count folders.
    for (const auto& c : cases)
        EXPECT_EQ(Modules.RemoveLayer(c.Path, c.Layer, 1), c.Expected) << c.Layer;
    // The DCDB folder itself is gone too, and Land is back to its standard content.
    EXPECT_EQ(Outline(Modules.FindLayerFolder({"North Island", "Land"}, 1)),
              "Cover[Forest],Lakes,Rivers,Swamp,Sand");
}

TEST_F(MapModulesTest, InstalledLayersBindToTheModuleFile)
{
    // The file holds just these two objects, so of all the installed layers only the northern
    // scrub and the southern fences have something to bind to.
    TDMDFixture F;
    F.Entries.push_back({"NI_Scrub.dmx", GridObject(2, 2, TDMDIndexEncoding::ChildInfo)});
    F.Entries.push_back({"SI_Fences.dmx", GridObject(1, 1, TDMDIndexEncoding::ExistBits)});
    ASSERT_TRUE(SaveDMDFile(Dir.File(AdditionalDataCME), WriteDMDFixture(F, nullptr)));
    // The file and its directory have to be in place before the installation, which registers the
    // file by name alone and expects the layers to be bound when it returns.
    Manager->AddSearchDir(Dir.Path().string());

    TKMOMapper map;
    map.SetBounds(0, 0, 400, 300);
    map.SetViewRect({0, 1000, 1000, 0}, false, false);
    // Read back from the map, so the later comparison holds whatever rectangle the map settled on.
    const TKMapRect view = map.GetViewRect();
    int32_t viewChanges = 0;
    // Hooked up after the first SetViewRect, so that call is not counted.
    map.OnViewChange = [&](TKMOMapper*) { ++viewChanges; };
    // Modules merely borrows the map, which ends with this test body, so nothing may be installed
    // or removed through it afterwards.
    Modules.Map = &map;

    ASSERT_GT(Modules.InstallAdditionalData(), 0);
    TKDMOLayer* scrub = Layer({"North Island", "Land", "Cover"}, "Scrub");
    auto* fences = dynamic_cast<TKDMOLayer*>(
        Modules.FindLayerFolder({"South Island", "Fishing Related"}, 3)
            ->FindByName("Fences", true, false));
    ASSERT_NE(fences, nullptr);
    EXPECT_NE(scrub->GetBoundFile(), nullptr);
    EXPECT_NE(fences->GetBoundFile(), nullptr);
    // The southern scrub layer exists, but its object is not in the file, so it stays unbound and
    // the installation still succeeds.
    EXPECT_EQ(Layer({"South Island", "Land", "Cover"}, "Scrub")->GetBoundFile(), nullptr);
    // Installing sets the same view once more and reports it, so the rectangle is unchanged but
    // one change is counted.
    EXPECT_EQ(map.GetViewRect(), view);
    EXPECT_EQ(viewChanges, 1);

    // The bound layers go with their cells, and the view is set again without notification.
    Root->GetCrecheControl()->LoadCellsForView(view, false, 1.0);
    EXPECT_GT(Modules.UninstallAdditionalData(), 0);
    EXPECT_EQ(viewChanges, 1);
    EXPECT_EQ(Outline(Root.get()), Original);
    // The reference is removed altogether, not just closed.
    EXPECT_EQ(Manager->FindRef(AdditionalDataCME), nullptr);
    // The clean-up of cells also has to work once the layers they were loaded for are gone.
    Root->GetCrecheControl()->FreeCellsOutsideViews();
}

} // namespace
