/*
 * Implements the layer, folder and root items of the vector map tree. Generic property access by
 * index ends in typed setters, which store a value and notify only if it differs. The layer also
 * decides whether its content is written to records, drawn or counted as visible, partly by asking
 * the layers above it. Binding to a compiled file is separate from the properties and sends no
 * notification. The root adds the controller that loads and frees cells.
 */
#include "mapengine/mapdata/KDMOLayer.h"

#include "itemframework/text/KCStrings.h"
#include "itemframework/text/KCTexts.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOCrecheControl.h"

namespace {

// The entries stand in the order of the enum in TKDMOLayer, which starts at TKMO::PropEnd. "CAT"
// is the fifth entry and piCategory is TKMO::PropEnd + 4, so a new property needs the same place
// in both.
constexpr TKCPropInfo LayerProps[] = {
    {"DLRC", "Row count", ptNumber, psByte, pfReadOnly | pfHidden},
    {"DLCC", "Column count", ptNumber, psByte, pfReadOnly | pfHidden},
    {"DLFN", "Filename", ptString, psFileName, 0},
    {"CLFD", "Can load from DMD", ptBoolean, psYesNo, 0},
    {"CAT", "Category", ptString, psPlainText, 0},
    {"QDR", "Quick Draw", ptBoolean, psYesNo, 0},
    {"GRNA", "Group Name", ptString, psPlainText, 0},
    {"LID", "LayerID", ptNumber, psInt32, 0},
    {"CAF", "DMO Property Flags", ptNumber, psInt32, 0},
    {"DSC", "Default Showscale", ptNumber, psSingle, 0},
    {"EXTT", "Ext Text", ptString, psPlainText, 0},
    {"ETSC", "Ext Text Show Scale", ptNumber, psSingle, 0},
    {"FONB", "Bold Font", ptBoolean, psYesNo, 0},
    {"FONI", "Italic Font", ptBoolean, psYesNo, 0},
    {"PNTSS", "Points Size", ptNumber, psInt16, 0},
    {"PNTST", "Points Type", ptNumber, psInt16, 0},
    {"MOHID", "MOs Has Built-in IDs", ptBoolean, psYesNo, 0},
    {"SOGI", "Show On GeoImages", ptBoolean, psYesNo, 0},
};
constexpr TKCPropInfo FolderProps[] = {
    {"CDPF", "Child DMO Property Flags", ptNumber, psInt32, 0},
};
// Layers hold map objects, while folders hold layers and further folders. Neither list names the
// root class.
constexpr const TKCClassInfo* LayerChildren[] = {&TKDMO::ClassInfo};
constexpr const TKCClassInfo* FolderChildren[] = {&TKDMOLayer::ClassInfo,
                                                  &TKDMOLayerFolder::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TKDMOLayer, TKMO,
                     {.ClassCode = 106,
                      .DisplayName = "Dynamic Map Layer",
                      .ImageIndex = 16,
                      .Props = LayerProps,
                      .ChildClasses = LayerChildren});
KC_DEFINE_ITEM_CLASS(TKDMOLayerFolder, TKDMOLayer,
                     {.ClassCode = 109,
                      .DisplayName = "Dynamic Map Layer Folder",
                      .ImageIndex = 17,
                      .Props = FolderProps,
                      .ChildClasses = FolderChildren});
// The root has no property table, matching its class, which declares no indexes beyond those of
// the folder.
KC_DEFINE_ITEM_CLASS(TKDMORoot, TKDMOLayerFolder,
                     {.ClassCode = 107,
                      .DisplayName = "Dynamic Map Root",
                      .ImageIndex = 18,
                      .Options = TKCItemOptions(ioNoDelete | ioNoDrag),
                      .ChildClasses = FolderChildren});

TKDMOLayer::TKDMOLayer(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKMO(Owner, UniqueCode, Name)
{
}

// Stores and notifies only on a real difference, so writing the same value again is silent. Both
// arguments must have the same type for T to be deduced.
template <class T> void TKDMOLayer::Change(T& Field, const T& Value)
{
    if (Field == Value)
        return;
    Field = Value;
    Notify(this, cfValue);
}

bool TKDMOLayer::GetBool(int32_t Index)
{
    switch (Index) {
    case piCanLoadFromDMD:
        // The property index and the field carry different names for the same flag.
        return FCanLoadFromOwnFile;
    case piQuickDraw:
        return FQuickDraw;
    case piBoldFont:
        return FBold;
    case piItalicFont:
        return FItalic;
    case piHasBuiltInIDs:
        return FHasBuiltInIDs;
    case piShowOnGeoImages:
        return FShowOnGeoImages;
    default:
        return TKMO::GetBool(Index);
    }
}

void TKDMOLayer::SetBool(int32_t Index, bool Value)
{
    // Each case goes through the setter and not the field, so a change made by index notifies just
    // like a direct call. Indexes not listed belong to the base class.
    switch (Index) {
    case piCanLoadFromDMD:
        return SetCanLoadFromOwnFile(Value);
    case piQuickDraw:
        return SetQuickDraw(Value);
    case piBoldFont:
        return SetBoldFont(Value);
    case piItalicFont:
        return SetItalicFont(Value);
    case piHasBuiltInIDs:
        return SetHasBuiltInIDs(Value);
    case piShowOnGeoImages:
        return SetShowOnGeoImages(Value);
    default:
        return TKMO::SetBool(Index, Value);
    }
}

// A long double holds each int32_t and double value exactly, so one return type serves counts,
// flags and scales without loss.
long double TKDMOLayer::GetNumber(int32_t Index)
{
    switch (Index) {
    case piRowCount:
        return FRowCount;
    case piColumnCount:
        return FColumnCount;
    case piLayerID:
        return FLayerID;
    case piPropertyFlags:
        return FPropertyFlags;
    case piDefaultShowScale:
        return FDefaultShowScale;
    case piExtTextShowScale:
        return FLabelShowScale;
    case piPointsSize:
        return FPointsSize;
    case piPointsType:
        return FPointsType;
    default:
        return TKMO::GetNumber(Index);
    }
}

void TKDMOLayer::SetNumber(int32_t Index, long double Value)
{
    switch (Index) {
    // The counts keep the 1 and 0 of their declaration. Returning here drops the write silently
    // and keeps it from reaching TKMO::SetNumber.
    case piRowCount:
    case piColumnCount:
        return; // fixed
    case piLayerID:
        return SetLayerID(NumberToInt32(Value));
    case piPropertyFlags:
        return SetPropertyFlags(NumberToInt32(Value));
    case piDefaultShowScale:
        return SetDefaultShowScale(double(Value));
    case piExtTextShowScale:
        return SetLabelShowScale(double(Value));
    case piPointsSize:
        return SetPointsSize(NumberToInt32(Value));
    case piPointsType:
        // Goes through int64_t because converting a floating value outside the range of uint8_t
        // directly is undefined. The fraction is cut off: 2.9 becomes 2.
        return SetPointsType(uint8_t(int64_t(Value)));
    default:
        return TKMO::SetNumber(Index, Value);
    }
}

std::string TKDMOLayer::GetText(int32_t Index)
{
    switch (Index) {
    case piFileName:
        return FFileName;
    case piCategory:
        return FCategory;
    case piGroupName:
        return FGroupName;
    case piExtText:
        return FLabelText;
    // The two scales are numbers that also have a text form, in fixed notation. SetText has no
    // case for them and passes such text to the base class.
    case piDefaultShowScale:
        return FloatToStrDigits(8, ffFixed, 18, FDefaultShowScale);
    case piExtTextShowScale:
        return FloatToStrDigits(8, ffFixed, 18, FLabelShowScale);
    default:
        return TKMO::GetText(Index);
    }
}

void TKDMOLayer::SetText(int32_t Index, const std::string& S)
{
    switch (Index) {
    case piFileName:
        return SetFileName(S);
    case piCategory:
        return SetCategory(S);
    case piGroupName:
        return SetGroupName(S);
    case piExtText:
        return SetLabelText(S);
    default:
        return TKMO::SetText(Index, S);
    }
}

uint32_t TKDMOLayer::GetRecordSize(bool All, bool WithChildren, bool ForceChildren,
                                   int32_t Filter, uint16_t& Count)
{
    // The caller's WithChildren is ignored in favour of the class's own answer: false for a layer,
    // true for folders and the root. WriteRecord must make the same substitution, or the size
    // announced here would not match the bytes written.
    return TKMO::GetRecordSize(All, RecordsIncludeChildren(), ForceChildren, Filter, Count);
}

void TKDMOLayer::WriteRecord(TKWriteCursor& Cursor, bool All, bool WithChildren, int32_t Filter,
                             bool ForceChildren)
{
    // Filter and ForceChildren come in the opposite order to GetRecordSize. An int32_t and a bool
    // convert into each other silently, so a mix-up would still compile.
    TKMO::WriteRecord(Cursor, All, RecordsIncludeChildren(), Filter, ForceChildren);
}

// Climbs from the owner, so a root with no root above it gets just its own name. The two names are
// joined without a separator: "maps/" and "roads" give "maps/roads", while "maps" would give
// "mapsroads". Folders in between add nothing.
void TKDMOLayer::GetLayerFilePath(std::string& Path) const
{
    for (TKC* o = GetOwner(); o; o = o->GetOwner())
        if (auto* root = dynamic_cast<TKDMORoot*>(o)) {
            Path = root->GetFileName() + FFileName;
            return;
        }
    Path = FFileName;
}

bool TKDMOLayer::DrawsChildren(const TKDrawContext& Context) const
{
    // A quick-draw layer shows its content only when the context asks for all layers.
    if (!GetShow() || (FQuickDraw && !Context.DrawAllLayers))
        return false;
    return TKMO::DrawsChildren(Context);
}

// Needs this layer shown, each layer above it shown with its subitems on, and at least one TKDMO
// below with used map data. The layer's own subitem switch is not consulted, and owners that are
// not layers are passed over.
bool TKDMOLayer::HasVisibleData() const
{
    if (!GetShow())
        return false;
    for (TKC* o = GetOwner(); o; o = o->GetOwner())
        if (auto* l = dynamic_cast<TKDMOLayer*>(o); l && (!l->GetShow() || !l->GetShowSubitems()))
            return false;
    // The const_cast is needed because the search takes a plain pointer; it only reads.
    return HasMapDataBelow(const_cast<TKDMOLayer*>(this));
}

void TKDMOLayer::SetPointsSize(int32_t Value)
{
    // The cast gives the value the field's type, without which Change could not deduce T.
    Change(FPointsSize, int16_t(Value));
}

void TKDMOLayer::SetPointsType(uint8_t Value)
{
    Change(FPointsType, Value);
}

// Leaves an existing binding as it is: the bound file and entry start change only through Bind. On
// a root, the new name also alters the path of each layer that finds this root first, though only
// the root notifies.
void TKDMOLayer::SetFileName(const std::string& Value)
{
    Change(FFileName, Value);
}

void TKDMOLayer::SetCategory(const std::string& Value)
{
    Change(FCategory, Value);
}

void TKDMOLayer::SetQuickDraw(bool Value)
{
    Change(FQuickDraw, Value);
}

void TKDMOLayer::SetGroupName(const std::string& Value)
{
    Change(FGroupName, Value);
}

void TKDMOLayer::SetLayerID(int32_t Value)
{
    Change(FLayerID, Value);
}

void TKDMOLayer::SetPropertyFlags(int32_t Value)
{
    Change(FPropertyFlags, Value);
}

// Compares doubles exactly, so even the smallest difference counts as a change and notifies.
void TKDMOLayer::SetDefaultShowScale(double Value)
{
    Change(FDefaultShowScale, Value);
}

// Backs the "Ext Text" property, whose show scale is held separately by SetLabelShowScale.
void TKDMOLayer::SetLabelText(const std::string& Value)
{
    Change(FLabelText, Value);
}

void TKDMOLayer::SetLabelShowScale(double Value)
{
    Change(FLabelShowScale, Value);
}

void TKDMOLayer::SetBoldFont(bool Value)
{
    Change(FBold, Value);
}

void TKDMOLayer::SetItalicFont(bool Value)
{
    Change(FItalic, Value);
}

void TKDMOLayer::SetHasBuiltInIDs(bool Value)
{
    Change(FHasBuiltInIDs, Value);
}

void TKDMOLayer::SetShowOnGeoImages(bool Value)
{
    Change(FShowOnGeoImages, Value);
}

void TKDMOLayer::SetCanLoadFromOwnFile(bool Value)
{
    Change(FCanLoadFromOwnFile, Value);
}

// A null file unbinds and resets the start to 0 whatever was passed. Since the layer only borrows
// the file, it has to be unbound before the file is destroyed.
void TKDMOLayer::Bind(TKCCompiledFile* File, int64_t EntryStart)
{
    FBoundFile = File;
    FEntryStart = File ? EntryStart : 0;
}

// Folders.

long double TKDMOLayerFolder::GetNumber(int32_t Index)
{
    // The single index that a folder adds equals TKDMOLayer::PropEnd; the others are the layer's
    // or its base's.
    return Index == piChildPropertyFlags ? FChildPropertyFlags : TKDMOLayer::GetNumber(Index);
}

void TKDMOLayerFolder::SetNumber(int32_t Index, long double Value)
{
    if (Index == piChildPropertyFlags)
        return SetChildPropertyFlags(NumberToInt32(Value));
    TKDMOLayer::SetNumber(Index, Value);
}

// Spells out what Change does, because that helper is private to TKDMOLayer. The flags are stored
// on the folder only, and the children's own property flags are not touched.
void TKDMOLayerFolder::SetChildPropertyFlags(int32_t Value)
{
    if (FChildPropertyFlags == Value)
        return;
    FChildPropertyFlags = Value;
    Notify(this, cfValue);
}

// Passing this before the root is fully built works because the controller's constructor merely
// stores the pointer.
TKDMORoot::TKDMORoot(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKDMOLayerFolder(Owner, UniqueCode, Name), FCreche(std::make_unique<TKDMOCrecheControl>(this))
{
}

// Defined here, where TKDMOCrecheControl is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it. The controller is destroyed before the base class
// destructors run.
TKDMORoot::~TKDMORoot() = default;

// Searches depth first and stops at the first hit. A null item gives false, so empty child slots
// need no check in the loop.
bool HasMapDataBelow(TKCItem* Item)
{
    if (auto* dmo = dynamic_cast<TKDMO*>(Item); dmo && dmo->MapDataUsed() > 0)
        return true;
    TKC* c = Item ? Item->AsContainer() : nullptr;
    if (!c)
        return false;
    for (int32_t i = 0; i < c->GetCount(); ++i)
        if (HasMapDataBelow(c->GetItem(i)))
            return true;
    return false;
}
