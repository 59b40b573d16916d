/*
 * Sets up the tree of user-drawn shapes and texts: which classes each level may hold, and how a
 * text object keeps its drawn text equal to its name. The constructor and SetName both copy the
 * name into the text part, so the two agree from creation onwards.
 */
#include "product/data/PDUserMapObjs.h"

namespace {

// What a folder can hold is wider than what it offers for adding: ChildClasses uses this list,
// AddableClasses the folder-only one.
constexpr const TKCClassInfo* FolderChildren[] = {
    &TPDUserMapObjsFolder::ClassInfo, &TPDPolyMapObj::ClassInfo, &TPDPolyMapText::ClassInfo};
constexpr const TKCClassInfo* RootChildren[] = {&TPDUserMapObjsFolder::ClassInfo};
constexpr const TKCClassInfo* FolderOnly[] = {&TPDUserMapObjsFolder::ClassInfo};

constexpr uint8_t PenStyleClear = 5;

} // namespace

KC_DEFINE_ITEM_CLASS(TPDUserMapObjsFolder, TKMO,
                     {.ClassCode = 9062,
                      .DisplayName = "Shapes & Text Folder",
                      .ImageIndex = 80,
                      .ChildClasses = FolderChildren,
                      .AddableClasses = FolderOnly});
KC_DEFINE_ITEM_CLASS(TPDUserMapObjs, TPDUserMapObjsFolder,
                     {.ClassCode = 9060,
                      .DisplayName = "Shapes & Text",
                      .ImageIndex = 79,
                      .ChildClasses = RootChildren,
                      .AddableClasses = FolderOnly});
KC_DEFINE_ITEM_CLASS(TPDPolyMapText, TKAdjustableMO, {.ClassCode = 9066, .DisplayName = "Text"});

TKCItemOptions TPDUserMapObjs::GetOptions() const
{
    return TPDUserMapObjsFolder::GetOptions() | ioNoDelete | ioNoDrag | ioNoCopy;
}

std::string UMOCommentsFileName(int32_t ID)
{
    return "UMOComments/PDUMOComments" + std::to_string(ID) + ".txt";
}

TPDPolyMapText::TPDPolyMapText(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKAdjustableMO(Owner, UniqueCode, Name)
{
    SetMOType(skStretchedText, true, 200);
    SetTextAngle(0);
    SetTextPosition(4);
    SetMarkerShape(0);
    // The text is read back through GetName, so it matches the name the base class holds.
    SetText(GetName());
    SetMarkerSize(12);
    SetTextFont("Arial");
    SetTextHeight(1000); // 100 m
    SetLineStyle(PenStyleClear);
}

void TPDPolyMapText::SetName(const std::string& S)
{
    if (S == GetName())
        return;
    // The base class has to store the name first, because the next line reads it back.
    TKAdjustableMO::SetName(S);
    SetText(GetName());
    Notify(this, cfGraphics);
}
