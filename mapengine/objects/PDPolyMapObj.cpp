/*
 * Defines the user line's item class and its one extra property, the comments number. A number set
 * as a property passes through CommentsArriving, if that is set, unless it comes from the
 * program's own data; SetCommentsID then stores it. A direct call of SetCommentsID skips that
 * question.
 */
#include "mapengine/objects/PDPolyMapObj.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/records/KCCopyManager.h"
#include "mapengine/geometry/KShapeRecord.h"

namespace {

constexpr TKCPropInfo PolyMapObjProps[] = {{"COMID", "Comments ID", ptNumber, psInt32, 0}};

} // namespace

std::function<int32_t(TPDPolyMapObj&, int32_t, TKCRecordSource)> TPDPolyMapObj::CommentsArriving;

KC_DEFINE_ITEM_CLASS(TPDPolyMapObj, TKAdjustableMO,
                     {.ClassCode = 9064, .DisplayName = "Shape", .Props = PolyMapObjProps});

TPDPolyMapObj::TPDPolyMapObj(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKAdjustableMO(Owner, UniqueCode, Name)
{
    SetMOType(skPolyline, true, 200);
    SetLineWidth(6);
}

long double TPDPolyMapObj::GetNumber(int32_t Index)
{
    // Any other index belongs to the base class, whose properties end where this one begins.
    return Index == piCommentsID ? FCommentsID : TKAdjustableMO::GetNumber(Index);
}

void TPDPolyMapObj::SetNumber(int32_t Index, long double Value)
{
    if (Index == piCommentsID) {
        int32_t id = int32_t(RoundToInt64(Value));
        // The program's own files are read as they were written.
        if (const TKCRecordSource source = CurrentRecordSource();
            source != TKCRecordSource::rsOwnData && CommentsArriving)
            id = CommentsArriving(*this, id, source);
        return SetCommentsID(id);
    }
    TKAdjustableMO::SetNumber(Index, Value);
}

void TPDPolyMapObj::SetCommentsID(int32_t ID)
{
    // An unchanged number stops here, so listeners hear only of real changes.
    if (ID == FCommentsID)
        return;
    FCommentsID = ID;
    Notify(this, cfValue);
}
