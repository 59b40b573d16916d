#include "mapengine/objects/PDPolyMapObj.h"

#include "itemframework/records/BufCodec.h"
#include "mapengine/geometry/KShapeRecord.h"

namespace {

constexpr TKCPropInfo PolyMapObjProps[] = {{"COMID", "Comments ID", ptNumber, psInt32, 0}};

} // namespace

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
    return Index == piCommentsID ? FCommentsID : TKAdjustableMO::GetNumber(Index);
}

void TPDPolyMapObj::SetNumber(int32_t Index, long double Value)
{
    if (Index == piCommentsID)
        return SetCommentsID(int32_t(RoundToInt64(Value)));
    TKAdjustableMO::SetNumber(Index, Value);
}

void TPDPolyMapObj::SetCommentsID(int32_t ID)
{
    if (ID == FCommentsID)
        return;
    FCommentsID = ID;
    Notify(this, cfValue);
}
