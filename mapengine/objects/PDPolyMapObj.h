#pragma once

// TPDPolyMapObj: a line or shape of the user, with the number of its comments file. It sits
// here, below the features, because a recorded GPS track is a user line too (gps/ derives
// TPDGPSPlottedLine from it); the product keeps the folders and texts around it
// (product/data/PDUserMapObjs.h).
//
//     auto* line = dynamic_cast<TPDPolyMapObj*>(
//         folder->AddChild(TPDPolyMapObj::ClassInfo.ClassCode())); // a polyline, width 6
//     line->AddPoint({25100000, 60231500});
//     line->SetCommentsID(3); // the product's "UMOComments/PDUMOComments3.txt"

#include "mapengine/objects/KAdjustableMO.h"

#include <cstdint>
#include <functional>
#include <string>

enum class TKCRecordSource : uint8_t; // itemframework/records/KCCopyManager.h

class TPDPolyMapObj : public TKAdjustableMO {
    KC_ITEM_CLASS(TPDPolyMapObj)
public:
    enum : int32_t { piCommentsID = TKAdjustableMO::PropEnd, PropEnd };

    // A polyline with room for 200 data bytes, line width 6, no comments.
    TPDPolyMapObj(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    long double GetNumber(int32_t Index) override;
    // 18 rounds to the nearest whole number, halves to even.
    void SetNumber(int32_t Index, long double Value) override;

    int32_t GetCommentsID() const { return FCommentsID; }
    // Stores a changed number and notifies cfValue.
    virtual void SetCommentsID(int32_t ID);

    // The number a copied or imported line is to name, asked while its record (or a pasted
    // property) brings Incoming; the line still names its own number. The product answers by
    // its rule that no two objects name one comments file; without it the number is taken.
    static std::function<int32_t(TPDPolyMapObj& Line, int32_t Incoming, TKCRecordSource Source)>
        CommentsArriving;

private:
    int32_t FCommentsID = -1; // below 0: no comments file
};
