/*
 * Defines a small family of item classes for document tests. The child tables set what each may
 * hold: folders and the main root take leaves and folders, the other root takes leaves alone, and
 * the settings item takes folders. AddLeaf builds content quickly, and each leaf carries one
 * integer.
 */
#include "DocTestItems.h"

namespace {

constexpr TKCPropInfo LeafProps[] = {{"V", "Value", ptNumber, psInt32, 0}};
constexpr const TKCClassInfo* FolderChildren[] = {&TDocLeaf::ClassInfo, &TDocFolder::ClassInfo};
constexpr const TKCClassInfo* LeafChildren[] = {&TDocLeaf::ClassInfo};
constexpr const TKCClassInfo* SettingsChildren[] = {&TDocFolder::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TDocLeaf, TKCItem,
                     {.ClassCode = DocLeafCode, .DisplayName = "Doc Leaf", .Props = LeafProps});
KC_DEFINE_ITEM_CLASS(TDocFolder, TKC,
                     {.ClassCode = DocFolderCode,
                      .DisplayName = "Doc Folder",
                      .ChildClasses = FolderChildren});
KC_DEFINE_ITEM_CLASS(TDocRoot, TKC,
                     {.ClassCode = DocRootCode,
                      .DisplayName = "Doc Root",
                      .ChildClasses = FolderChildren});
KC_DEFINE_ITEM_CLASS(TOtherRoot, TKC,
                     {.ClassCode = OtherRootCode,
                      .DisplayName = "Other Root",
                      .ChildClasses = LeafChildren});

KC_DEFINE_ITEM_CLASS(TDocSettings, TKCPersistentChildren,
                     {.ClassCode = DocSettingsCode,
                      .DisplayName = "Doc Settings",
                      .ChildClasses = SettingsChildren});

// Indexes other than piValue go to the base class, here and in SetNumber.
long double TDocLeaf::GetNumber(int32_t Index)
{
    return Index == piValue ? Value : TKCItem::GetNumber(Index);
}

void TDocLeaf::SetNumber(int32_t Index, long double V)
{
    // The cast drops any fraction, so 2.9 is stored as 2.
    if (Index == piValue)
        Value = int32_t(V);
    else
        TKCItem::SetNumber(Index, V);
}

void TDocRoot::AfterLoad(bool NotLoaded)
{
    TKC::AfterLoad(NotLoaded);
    // Added only when nothing was loaded and no such child is found; DefaultsAdded counts how
    // often that happened.
    if (NotLoaded && !FindByName("Defaults", true, false, 0)) {
        ++DefaultsAdded;
        CreateChild(DocFolderCode, -1, true)->SetName("Defaults");
    }
}

TDocLeaf* AddLeaf(TKC* Owner, const std::string& Name, int32_t Value)
{
    // The unchecked cast relies on DocLeafCode being the class code of TDocLeaf.
    auto* Leaf = static_cast<TDocLeaf*>(Owner->CreateChild(DocLeafCode, -1, true));
    Leaf->SetName(Name);
    Leaf->Value = Value;
    return Leaf;
}
