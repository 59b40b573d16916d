/*
 * Adds two optional groups of map layers, additional data and property data, to the map data tree
 * for both islands, and takes them out again. Installing first looks for layer IDs that mark the
 * group as present, then finds the parent folders by name and creates layers below them.
 * Uninstalling finds the same names and deletes them, so the paths, names and occurrence numbers
 * on both sides must agree. The tree is suspended while it changes. If anything was counted, the
 * legend and the compiled file references follow, and the main map's view is set again once the
 * suspension has ended.
 */
#include "product/data/PDMapModules.h"

#include "appframework/documents/KCCompiledFileManager.h"
#include "itemframework/text/KCTextCase.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/view/KMOMapper.h"

#include <cstdio>

namespace {

// The island's folder name in the tree, and the prefix of its layer files: "NI_" with "Scrub.dmx"
// gives "NI_Scrub.dmx".
const std::vector<std::pair<std::string, std::string>> Islands = {{"North Island", "NI_"},
                                                                   {"South Island", "SI_"}};

constexpr double ContourScale = 0.01644952;
constexpr double DCDBScale = 0.01838608;
constexpr TColor ContourColor = RGB(74, 74, 74);

// Folders pass this test too, so code that wants plain layers must also ask for !IsFolder.
bool IsLayer(const TKCItem* Item) { return Item && Item->IsInstanceOf(&TKDMOLayer::ClassInfo); }

// The root is left out although it may pass the class test, so a folder found here is one that can
// be looked up by name or deleted.
bool IsFolder(const TKCItem* Item)
{
    return Item && Item->IsInstanceOf(&TKDMOLayerFolder::ClassInfo) &&
           !Item->IsInstanceOf(&TKDMORoot::ClassInfo);
}

// Below a layer sit its compiled objects, so only folders are walked into.
template <class F> void ForEachLayerBelow(TKC* Folder, const F& Visit)
{
    for (int32_t i = 0; i < Folder->GetCount(); ++i) {
        TKCItem* child = Folder->GetItem(i);
        if (!IsLayer(child))
            continue;
        Visit(static_cast<TKDMOLayer*>(child));
        if (IsFolder(child))
            ForEachLayerBelow(static_cast<TKC*>(child), Visit);
    }
}

std::string TwoDigits(int32_t N)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", int(N));
    return text;
}

// The tree's notifications stay off while layers come and go; the caller's observers get one
// consistent tree afterwards, also when an exception leaves early.
class TSuspendTree {
public:
    // Root must not be null; the callers return early without one.
    explicit TSuspendTree(TKDMORoot* Root) : FRoot(Root) { FRoot->SetSuspended(true); }
    ~TSuspendTree() { FRoot->SetSuspended(false); }
    TSuspendTree(const TSuspendTree&) = delete;
    TSuspendTree& operator=(const TSuspendTree&) = delete;

private:
    TKDMORoot* FRoot;
};

// Fills in the fields shared by the additional layers. The category starts as the layer's name,
// and a FillStyle of 1 turns filling off: "Scrub" with style 6 is filled, "Cliff Edge" with style
// 1 is not.
TPDModuleLayer Additional(const std::string& Name, const std::string& Group,
                          const std::string& FileName, int32_t ID, int32_t Flags, double Scale,
                          TColor Line, TColor Fill, int16_t FillStyle, uint8_t Width,
                          uint8_t Style)
{
    TPDModuleLayer l;
    l.Name = Name;
    l.GroupName = Group;
    l.Category = Name;
    l.FileName = FileName;
    l.LayerID = ID;
    l.PropertyFlags = Flags;
    l.ShowScale = Scale;
    l.LineColor = Line;
    l.FillColor = Fill;
    l.FillStyle = FillStyle;
    l.Fill = FillStyle != 1;
    l.LineWidth = Width;
    l.LineStyle = Style;
    l.TextSize = 8;
    return l;
}

} // namespace

// Judges by layer IDs, not by names or files. A single layer or folder with an ID in a range is
// enough, so a partly present group counts as installed. Standard data is reported even without a
// root.
uint8_t TPDMapModules::GetInstalledModules()
{
    uint8_t modules = pmStandardData;
    if (TKDMORoot* root = GetMapDataRoot())
        ForEachLayerBelow(root, [&](TKDMOLayer* Layer) {
            int32_t id = Layer->GetLayerID();
            if (id >= 5200 && id <= 5399)
                modules |= pmAdditionalData;
            else if (id >= 5000 && id <= 5199)
                modules |= pmPropertyData;
        });
    return modules;
}

// Walks down from the root one name at a time. Occurrence applies to the last name only: {"North
// Island", "Fishing Related"} with 3 takes the third folder of that name directly below the first
// "North Island". Values below 1 count as 1. A missing step, or too few folders of the last name,
// gives null.
TKDMOLayerFolder* TPDMapModules::FindLayerFolder(const std::vector<std::string>& Path,
                                                 int32_t Occurrence)
{
    TKC* parent = GetMapDataRoot();
    if (!parent || Path.empty())
        return nullptr;
    for (size_t step = 0; step < Path.size(); ++step) {
        bool last = step + 1 == Path.size();
        int32_t wanted = last && Occurrence > 1 ? Occurrence : 1;
        TKC* found = nullptr;
        for (int32_t i = 0; i < parent->GetCount() && wanted > 0; ++i) {
            TKCItem* child = parent->GetItem(i);
            // The order of the tests matters: wanted drops only for a folder whose name matches,
            // and reaching 0 both selects the child and ends the loop.
            if (IsFolder(child) && SameText(child->GetName(), Path[step]) && --wanted == 0)
                found = static_cast<TKC*>(child);
        }
        if (!found)
            return nullptr;
        parent = found;
    }
    return static_cast<TKDMOLayerFolder*>(parent);
}

// With a layer name, deletes the first plain layer of that name directly in the folder. With an
// empty name, deletes the whole folder and answers how many plain layers it held at any depth.
// Occurrence picks among folders of the same name, not among layers. Nothing found gives 0.
int32_t TPDMapModules::RemoveLayer(const std::vector<std::string>& Path,
                                   const std::string& LayerName, int32_t Occurrence)
{
    TKDMOLayerFolder* folder = FindLayerFolder(Path, Occurrence);
    if (!folder)
        return 0;
    if (!LayerName.empty()) {
        for (int32_t i = 0; i < folder->GetCount(); ++i) {
            TKCItem* child = folder->GetItem(i);
            if (SameText(child->GetName(), LayerName) && IsLayer(child) && !IsFolder(child)) {
                // Returning at once matters, since the loop's index and count no longer fit the
                // folder after the deletion.
                delete child;
                return 1;
            }
        }
        return 0;
    }
    int32_t count = 0;
    // Counted before the deletion, while the layers still exist. Folders are visited but add
    // nothing.
    ForEachLayerBelow(folder, [&](TKDMOLayer* Layer) { count += IsFolder(Layer) ? 0 : 1; });
    delete folder;
    return count;
}

// Creates the layer and copies the description into it. A null folder gives null, which lets
// callers pass a FindLayerFolder result straight in and skip layers whose folder is absent.
TKDMOLayer* TPDMapModules::AddDMDLayer(TKDMOLayerFolder* Folder, const TPDModuleLayer& Layer,
                                       int32_t Position)
{
    if (!Folder)
        return nullptr;
    auto* l = static_cast<TKDMOLayer*>(
        Folder->CreateChild(int16_t(TKDMOLayer::ClassInfo.ClassCode()), Position, true));
    l->SetName(Layer.Name);
    l->SetGroupName(Layer.GroupName);
    l->SetCategory(Layer.Category);
    l->SetFileName(Layer.FileName);
    // The current and the default scale start out equal.
    l->SetStartShowScale(Layer.ShowScale);
    l->SetDefaultShowScale(Layer.ShowScale);
    l->SetLineColor(Layer.LineColor);
    l->SetLineWidth(Layer.LineWidth);
    l->SetLineStyle(Layer.LineStyle);
    l->SetFill(Layer.Fill);
    l->SetFillColor(Layer.FillColor);
    l->SetFillStyle(Layer.FillStyle);
    l->SetTextFont("Arial");
    // Text takes the fill colour, so that colour matters even for layers that are not filled:
    // "Height Points" has a purple line but black text.
    l->SetTextColor(Layer.FillColor);
    l->SetTextSize(Layer.TextSize);
    l->SetLayerID(Layer.LayerID);
    l->SetPropertyFlags(Layer.PropertyFlags);
    l->SetQuickDraw(Layer.QuickDrawSuppressed);
    l->SetHasBuiltInIDs(Layer.BuiltInIDs);
    return l;
}

// Sets what the four kinds share, then the colours, text size and flags of the kind. Street
// addresses and road centrelines leave Fill and FillStyle at the defaults of TPDModuleLayer, and
// BuiltInIDs is switched on for parcels alone.
TKDMOLayer* TPDMapModules::AddDCDBLayer(TKDMOLayerFolder* Folder, TPDDCDBLayerKind Kind,
                                        const std::string& Name, const std::string& Category,
                                        const std::string& FileName, int32_t LayerID)
{
    TPDModuleLayer l;
    l.Name = Name;
    l.GroupName = "DCDB";
    l.Category = Category;
    l.FileName = FileName;
    l.LayerID = LayerID;
    l.ShowScale = DCDBScale;
    l.QuickDrawSuppressed = true;
    switch (Kind) {
    case TPDDCDBLayerKind::Parcels:
        l.Fill = true;
        l.FillStyle = 0;
        l.FillColor = RGB(230, 213, 162);
        l.LineColor = RGB(202, 166, 57);
        l.TextSize = 10;
        l.PropertyFlags = 117;
        l.BuiltInIDs = true;
        break;
    case TPDDCDBLayerKind::RoadReserve:
        l.Fill = true;
        l.FillStyle = 0;
        l.FillColor = l.LineColor = RGB(103, 103, 103);
        l.TextSize = 10;
        l.PropertyFlags = 117;
        break;
    case TPDDCDBLayerKind::StreetAddresses:
        l.FillColor = l.LineColor = RGB(176, 145, 47);
        l.TextSize = 6;
        l.PropertyFlags = 2249;
        break;
    case TPDDCDBLayerKind::RoadCentrelines:
        l.FillColor = RGB(255, 255, 255);
        l.LineColor = RGB(103, 103, 103);
        l.TextSize = 8;
        l.PropertyFlags = 861;
        break;
    }
    return AddDMDLayer(Folder, l);
}

// Parent must not be null, unlike the folder given to AddDMDLayer; callers pass a folder they have
// just found or made.
TKDMOLayerFolder* TPDMapModules::AddFolder(TKDMOLayerFolder* Parent, const std::string& Name,
                                           int32_t Position)
{
    auto* f = static_cast<TKDMOLayerFolder*>(
        Parent->CreateChild(int16_t(TKDMOLayerFolder::ClassInfo.ClassCode()), Position, true));
    f->SetName(Name);
    return f;
}

// Adds one island's additional layers and answers how many items were made, the contour folder
// included. With the parent folders present that is 39 for the North Island and 48 for the South
// Island. A layer whose folder is missing is skipped and not counted.
int32_t TPDMapModules::InstallAdditionalIsland(const std::string& Island,
                                               const std::string& P)
{
    int32_t count = 0;
    auto add = [&](const std::vector<std::string>& Path, int32_t Occurrence,
                   const TPDModuleLayer& Layer, int32_t Position) {
        if (AddDMDLayer(FindLayerFolder(Path, Occurrence), Layer, Position))
            ++count;
    };
    const std::vector<std::string> cover = {Island, "Land", "Cover"};
    add(cover, 1,
        Additional("Scrub", "Cover", P + "Scrub.dmx", 5205, 117, 0.00149458, RGB(163, 201, 90),
                   RGB(163, 201, 90), 6, 1, 0),
        -1);
    add(cover, 1,
        Additional("Scattered Scrub", "Cover", P + "ScatScrb.dmx", 5206, 117, 0.00149458,
                   RGB(198, 221, 128), RGB(198, 221, 128), 7, 1, 0),
        -1);

    if (TKDMOLayerFolder* land = FindLayerFolder({Island, "Land"}, 1)) {
        TKDMOLayerFolder* f = AddFolder(land, "Contours 20m (Additional)", -1);
        ++count;
        f->SetGroupName("Layer Groups");
        f->SetCategory(Island + " Contour Lines (100m)");
        f->SetStartShowScale(ContourScale);
        f->SetDefaultShowScale(ContourScale);
        // The contour layers below carry ID -1, so this ID on the folder is what lets
        // GetInstalledModules recognise the contours.
        f->SetLayerID(Island == "North Island" ? 5200 : 5207);
        f->SetChildPropertyFlags(735);
        f->SetTextColor(ContourColor);
        f->SetLineColor(ContourColor);
        f->SetTextSize(8);
        f->SetTextFont("Arial");
        const int32_t top = Island == "North Island" ? 2700 : 3600;
        // Steps of 20 up to 100, then of 100: 0, 20, 40, 60, 80, 100, 200 and so on. That makes 32
        // layers up to 2700 and 41 up to 3600, with files such as "NI_ContLine20.dmx".
        for (int32_t h = 0; h <= top; h += h < 100 ? 20 : 100) {
            std::string height = std::to_string(h);
            TPDModuleLayer c = Additional(height, "", P + "ContLine" + height + ".dmx", -1, 0,
                                          ContourScale, ContourColor, ContourColor, 1, 1, 0);
            // Additional has copied the height into the category; contour layers carry none.
            c.Category.clear();
            if (AddDMDLayer(f, c))
                ++count;
        }
    }

    add({Island, "Land"}, 1,
        Additional("Cliff Edge", "Land", P + "CliffEdge.dmx", 5201, 341, 0.00639243,
                   RGB(255, 255, 0), RGB(255, 255, 0), 1, 7, 0),
        -1);
    // The third "Fishing Related" folder of the island; UninstallAdditionalData must use the same
    // number to find these two layers again.
    add({Island, "Fishing Related"}, 3,
        Additional("Shelter Belts", "Land Use", P + "SheltBelts.dmx", 5202, 341, 0.00639243,
                   RGB(0, 128, 0), RGB(0, 128, 0), 1, 7, 0),
        -1);
    add({Island, "Fishing Related"}, 3,
        Additional("Fences", "Structures", P + "Fences.dmx", 5203, 341, 0.00639243,
                   RGB(158, 133, 56), RGB(158, 133, 56), 1, 1, 2),
        -1);
    add({Island, "Names"}, 1,
        Additional("Height Points", "Names", P + "HeightPnts.dmx", 5204, 2249, 0.00848276,
                   RGB(88, 0, 176), RGB(0, 0, 0), 1, 1, 0),
        0);
    return count;
}

// Adds one island's parcels, street addresses and roads, and answers the number of layers and
// folders made. The land and road halves are independent, so either can be added when the other's
// parent folder is missing. With both present the North Island gives 31 and the South Island 30.
int32_t TPDMapModules::InstallPropertyIsland(const std::string& Island, const std::string& P,
                                             int32_t FirstParcel, int32_t FirstAddress,
                                             int32_t LastAddress)
{
    int32_t count = 0;
    auto add = [&](TKDMOLayerFolder* Folder, TPDDCDBLayerKind Kind, const std::string& Name,
                   const std::string& Category, const std::string& File, int32_t ID) {
        if (AddDCDBLayer(Folder, Kind, Name, Category, File, ID))
            ++count;
    };
    // Six parcel sheets for each island: from 1 they run to 6, from 7 to 12.
    const int32_t lastParcel = FirstParcel + 5;
    if (TKDMOLayerFolder* land = FindLayerFolder({Island, "Land"}, 1)) {
        TKDMOLayerFolder* dcdb = AddFolder(land, "DCDB", 4);
        TKDMOLayerFolder* parcels = AddFolder(dcdb, "DCDB Parcels", -1);
        count += 2;
        // Sheet 1 of the North Island becomes "Small 1001" with the file "NI_Dcdb1001Small.dmx".
        // The sheets share ID 5000, so an ID tells the kind of layer and does not single one out.
        for (int32_t n = FirstParcel; n <= lastParcel; ++n)
            add(parcels, TPDDCDBLayerKind::Parcels, "Small 10" + TwoDigits(n), "Small Parcels",
                P + "Dcdb10" + TwoDigits(n) + "Small.dmx", 5000);
        for (int32_t n = FirstParcel; n <= lastParcel; ++n)
            add(parcels, TPDDCDBLayerKind::Parcels, "Large 10" + TwoDigits(n), "Large Parcels",
                P + "Dcdb10" + TwoDigits(n) + "Large.dmx", 5001);
        TKDMOLayerFolder* addresses = AddFolder(dcdb, "DCDB Street Adresses", -1);
        ++count;
        for (int32_t n = FirstAddress; n <= LastAddress; ++n)
            add(addresses, TPDDCDBLayerKind::StreetAddresses, "Street Address " + std::to_string(n),
                "Adress Points", P + "DcdbSA" + std::to_string(n) + ".dmx", 5002);
    }
    if (TKDMOLayerFolder* roads = FindLayerFolder({Island, "Roads, Tracks and Railways"}, 1)) {
        TKDMOLayerFolder* dcdbRoads = AddFolder(roads, "DCDB Roads", 0);
        TKDMOLayerFolder* reserve = AddFolder(dcdbRoads, "DCDB Road Reserve", -1);
        count += 2;
        for (int32_t n = FirstParcel; n <= lastParcel; ++n)
            add(reserve, TPDDCDBLayerKind::RoadReserve, "RR10" + TwoDigits(n), "Road Reserve",
                P + "DcdbRR10" + TwoDigits(n) + ".dmx", 5003);
        add(dcdbRoads, TPDDCDBLayerKind::RoadCentrelines, "DCDB Road Centrelines",
            "Road Centrelines", P + "DCDBRoadCL.dmx", 5004);
    }
    return count;
}

// Runs once for a whole change, while the tree is still suspended. Without a file manager only the
// legend is rebuilt. SearchCD matters for added references alone.
void TPDMapModules::ModulesChanged(const std::vector<std::string>& Files, bool Installed,
                                   bool SearchCD)
{
    RebuildLegend();
    if (TKCCompiledFileManager* manager = GetCompiledFileManager()) {
        for (const std::string& file : Files)
            if (Installed)
                manager->AddRef(file, SearchCD);
            else
                manager->RemoveRef(file);
        // Refreshed once, after the last reference has been added, and not at all on removal.
        if (Installed)
            manager->Refresh(false);
    }
}

// Answers 0 without a map data root or when the module is already present, so a second call does
// not add the layers twice.
int32_t TPDMapModules::InstallAdditionalData()
{
    TKDMORoot* root = GetMapDataRoot();
    if (!root || (GetInstalledModules() & pmAdditionalData))
        return 0;
    int32_t count = 0;
    {
        // The inner block ends the suspension before the map is touched below.
        TSuspendTree suspended(root);
        for (const auto& [island, prefix] : Islands)
            count += InstallAdditionalIsland(island, prefix);
        if (count > 0)
            ModulesChanged({AdditionalDataCME}, true, true);
    }
    // The view gets the rectangle it already has; the call is made for the changed layers, not to
    // move the map.
    if (count > 0)
        if (TKMOMapper* map = GetMainMap())
            map->SetViewRect(map->GetViewRect(), true, true);
    return count;
}

// Does not ask whether the module is installed: whatever is missing simply counts 0. A complete
// module gives 85, two fewer than installing it, because RemoveLayer leaves out the contour
// folders.
int32_t TPDMapModules::UninstallAdditionalData()
{
    TKDMORoot* root = GetMapDataRoot();
    if (!root)
        return 0;
    int32_t count = 0;
    {
        TSuspendTree suspended(root);
        auto remove = [&](const std::vector<std::string>& Tail, const std::string& Layer,
                          int32_t Occurrence) {
            for (const auto& island : Islands) {
                // Puts the island's name in front of the tail, so {"Land", "Cover"} becomes
                // {"North Island", "Land", "Cover"}.
                std::vector<std::string> path = {island.first};
                path.insert(path.end(), Tail.begin(), Tail.end());
                count += RemoveLayer(path, Layer, Occurrence);
            }
        };
        remove({"Land", "Cover"}, "Scrub", 1);
        remove({"Land", "Cover"}, "Scattered Scrub", 1);
        remove({"Land", "Contours 20m (Additional)"}, "", 1);
        remove({"Land"}, "Cliff Edge", 1);
        // Only the layer goes and its folder stays, so the third "Fishing Related" is still the
        // third when "Fences" is looked up.
        remove({"Fishing Related"}, "Shelter Belts", 3);
        remove({"Fishing Related"}, "Fences", 3);
        remove({"Names"}, "Height Points", 1);
        if (count > 0)
            ModulesChanged({AdditionalDataCME}, false, false);
    }
    if (count > 0)
        if (TKMOMapper* map = GetMainMap())
            map->SetViewRect(map->GetViewRect(), true, false);
    return count;
}

int32_t TPDMapModules::InstallPropertyData()
{
    TKDMORoot* root = GetMapDataRoot();
    if (!root || (GetInstalledModules() & pmPropertyData))
        return 0;
    int32_t count = 0;
    {
        TSuspendTree suspended(root);
        // The numbering runs on across the islands: parcel sheets 1 to 6 and addresses 1 to 7 in
        // the north, sheets 7 to 12 and addresses 8 to 13 in the south.
        count += InstallPropertyIsland("North Island", "NI_", 1, 1, 7);
        count += InstallPropertyIsland("South Island", "SI_", 7, 8, 13);
        if (count > 0)
            ModulesChanged({NorthPropertyCME, SouthPropertyCME}, true, false);
    }
    if (count > 0)
        if (TKMOMapper* map = GetMainMap())
            map->SetViewRect(map->GetViewRect(), true, true);
    return count;
}

// Deletes the two top folders that installing made on each island, and everything below goes with
// them. A complete module gives 51 layers against the 61 items counted on installing, which
// included ten folders.
int32_t TPDMapModules::UninstallPropertyData()
{
    TKDMORoot* root = GetMapDataRoot();
    if (!root)
        return 0;
    int32_t count = 0;
    {
        TSuspendTree suspended(root);
        for (const auto& island : Islands) {
            count += RemoveLayer({island.first, "Land", "DCDB"}, "", 1);
            count += RemoveLayer({island.first, "Roads, Tracks and Railways", "DCDB Roads"}, "",
                                 1);
        }
        if (count > 0)
            ModulesChanged({NorthPropertyCME, SouthPropertyCME}, false, false);
    }
    if (count > 0)
        if (TKMOMapper* map = GetMainMap())
            map->SetViewRect(map->GetViewRect(), true, false);
    return count;
}
