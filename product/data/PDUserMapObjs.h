#pragma once

// The user's own lines, shapes and texts: one root ("Shapes & Text", stored in "Padrel.umd")
// that holds folders, and folders that hold folders, lines or shapes, and texts.
//
//     auto* folder = dynamic_cast<TPDUserMapObjsFolder*>(
//         root->AddChild(TPDUserMapObjsFolder::ClassInfo.ClassCode()));
//     auto* line = dynamic_cast<TPDPolyMapObj*>(
//         folder->AddChild(TPDPolyMapObj::ClassInfo.ClassCode())); // a polyline, width 6
//     line->AddPoint({25100000, 60231500});
//     line->SetCommentsID(3);    // "UMOComments/PDUMOComments3.txt"
//     auto* text = dynamic_cast<TPDPolyMapText*>(
//         folder->AddChild(TPDPolyMapText::ClassInfo.ClassCode()));
//     text->SetName("Hut");      // the map shows "Hut" too
//
// A generic add-child command offers only folders: lines, shapes and texts come from the
// product's own add commands and the GPS track recorder. The line itself, TPDPolyMapObj, is in
// mapengine/objects/PDPolyMapObj.h, below the GPS tracks that derive from it.

#include "mapengine/objects/KAdjustableMO.h"
#include "mapengine/objects/PDPolyMapObj.h"

#include <cstdint>
#include <string>

class TPDUserMapObjsFolder : public TKMO {
    KC_ITEM_CLASS(TPDUserMapObjsFolder)
public:
    using TKMO::TKMO;
};

class TPDUserMapObjs : public TPDUserMapObjsFolder {
    KC_ITEM_CLASS(TPDUserMapObjs)
public:
    using TPDUserMapObjsFolder::TPDUserMapObjsFolder;
    // The root can be neither deleted, dragged nor copied.
    TKCItemOptions GetOptions() const override;
};

// The comments file of comments number ID, relative to the data folder.
std::string UMOCommentsFileName(int32_t ID);

// A text on the map; the text drawn is always the object's own name.
class TPDPolyMapText : public TKAdjustableMO {
    KC_ITEM_CLASS(TPDPolyMapText)
public:
    // A stretched text 1000 map units high in "Arial", without outline pen, reading its name.
    TPDPolyMapText(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    // A changed name becomes the text of the text part too; then notifies cfGraphics.
    void SetName(const std::string& S) override;
};
