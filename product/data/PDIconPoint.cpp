/*
 * Labels, scales and positions the user's icon points. An icon asked for its label searches upward
 * for the Icon Points item, which writes the text from its label mode, angle format and sign
 * option, so those three fields steer the labels below it. The property accessors handle two
 * numbered properties and pass other indexes to the base class. Geometry lives in a shape record
 * with one text-point part: SetIconGeometry builds it, CentreIconOn edits it in place, and
 * coordinate labels are computed from its bounds.
 */
#include "product/data/PDIconPoint.h"

#include "itemframework/records/BufCodec.h"
#include "mapengine/geometry/KMapMath.h"
#include "platform/core/StringList.h"

#include <array>

namespace {

constexpr TKCPropInfo IconPointsProps[] = {
    {"ICTT", "Icon Child Text Type", ptListIndex, psInt16, 0},
    {"IPLO", "Only Positive Location Values", ptBoolean, psYesNo, 0},
};
constexpr const TKCClassInfo* IconChildren[] = {&TPDIconPoint::ClassInfo};

// Indexed by the mode's value, so the order must follow the enumeration. GetChoices offers the
// same order, which makes a choice's position equal to its mode number.
constexpr std::array<const char*, icttLast + 1> ChildTextTypeNames = {
    "icttNone", "icttDisplayName", "icttNE", "icttLL49", "icttLL2000"};

constexpr uint32_t IconRecordBytes = ShapeHeaderBytes + ShapePartBytes + TextPointHeadBytes;

// Callers add and subtract in 64 bits and narrow here last, so the sums cannot overflow on the
// way. The result is not limited to the range of MapUnit.
MapUnit Cut(int64_t Value)
{
    return MapUnit(Value);
}

} // namespace

KC_DEFINE_ITEM_CLASS(TPDIconPoint, TKMOIconPoint,
                     {.ClassCode = 21128,
                      .DisplayName = "Icon Point",
                      .ImageIndex = 66,
                      .ChildClasses = IconChildren});
KC_DEFINE_ITEM_CLASS(TPDIconPoints, TPDIconPoint,
                     {.ClassCode = 21130,
                      .DisplayName = "Icon Points",
                      .ImageIndex = 65,
                      .Props = IconPointsProps,
                      .ChildClasses = IconChildren});

const char* IconChildTextTypeName(TPDIconChildTextType Value)
{
    return Value <= icttLast ? ChildTextTypeNames[Value] : "";
}

void TPDIconPoint::SetName(const std::string& S)
{
    if (S == GetName())
        return;
    TKMOIconPoint::SetName(S);
    Notify(this, cfGraphics);
}

void TPDIconPoint::SetStartShowScale(double Value)
{
    TKMOIconPoint::SetStartShowScale(Value);
    // The call is virtual, so each icon point hands the scale on to its own children. A child of
    // another class is skipped together with whatever lies below it.
    for (int32_t i = 0; i < GetCount(); ++i)
        if (auto* child = dynamic_cast<TPDIconPoint*>(GetItem(i)))
            child->SetStartShowScale(Value);
}

void TPDIconPoint::GetIconLabel(std::string& Text)
{
    if (auto* icons = dynamic_cast<TPDIconPoints*>(FindOwnerByClass(&TPDIconPoints::ClassInfo)))
        icons->GetChildLabel(this, Text);
    else
        Text = GetName();
}

TKCItemOptions TPDIconPoints::GetOptions() const
{
    return TPDIconPoint::GetOptions() | ioNoDelete | ioNoDrag | ioNoCopy;
}

bool TPDIconPoints::GetBool(int32_t Index)
{
    return Index == piOnlyPositive ? FOnlyPositive : TPDIconPoint::GetBool(Index);
}

long double TPDIconPoints::GetNumber(int32_t Index)
{
    return Index == piChildTextType ? (long double)FChildTextType : TPDIconPoint::GetNumber(Index);
}

std::string TPDIconPoints::GetText(int32_t Index)
{
    if (Index == piChildTextType)
        return IconChildTextTypeName(FChildTextType);
    return TPDIconPoint::GetText(Index);
}

void TPDIconPoints::SetBool(int32_t Index, bool Value)
{
    if (Index == piOnlyPositive)
        return SetOnlyPositive(Value);
    TPDIconPoint::SetBool(Index, Value);
}

void TPDIconPoints::SetNumber(int32_t Index, long double Value)
{
    if (Index != piChildTextType)
        return TPDIconPoint::SetNumber(Index, Value);
    // A damaged file or a generic editor may hand over any number; only the five modes hold.
    const int64_t v = RoundToInt64(Value);
    // Checked on the 64-bit number before the cast to the enumeration: 4 selects icttLL2000, while
    // 5 or -1 leaves the mode as it was.
    if (v >= 0 && v <= icttLast)
        SetChildTextType(TPDIconChildTextType(v));
}

void TPDIconPoints::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index != piChildTextType)
        return TPDIconPoint::GetChoices(Index, Strings);
    Strings.Clear();
    for (const char* name : ChildTextTypeNames)
        Strings.Add(name);
}

void TPDIconPoints::SetChildTextType(TPDIconChildTextType Value)
{
    if (Value == FChildTextType || Value > icttLast)
        return;
    FChildTextType = Value;
    Notify(this, cfMapObjectChanged);
}

void TPDIconPoints::SetLatLongFormat(uint8_t Value)
{
    if (Value == FLatLongFormat)
        return;
    FLatLongFormat = Value;
    Notify(this, cfGraphics);
}

void TPDIconPoints::SetOnlyPositive(bool Value)
{
    if (Value == FOnlyPositive)
        return;
    FOnlyPositive = Value;
    Notify(this, cfValue);
}

void TPDIconPoints::GetChildLabel(TPDIconPoint* Icon, std::string& Text)
{
    // Cleared first so that the early returns give an empty label instead of the caller's old
    // text.
    Text.clear();
    if (FChildTextType == icttNone || !Icon)
        return;
    if (FChildTextType == icttDisplayName) {
        Text = Icon->GetName();
        return;
    }
    const TKShapeRecord* rec = Icon->GetMapData();
    if (!rec)
        return;
    const TKMapPoint centre = MapRectCenter(GetShapeRecordBounds(rec));
    // The none and name modes have already returned, so mptNE is what remains for icttNE.
    const uint8_t system = FChildTextType == icttLL49     ? mptNZGD49
                           : FChildTextType == icttLL2000 ? mptNZGD2000
                                                          : mptNE;
    FormatMapPosition(centre, system, FLatLongFormat, FOnlyPositive, Text);
}

void SetIconGeometry(TPDIconPoint* Icon, const TKMapPoint& Point, int32_t Size,
                     uint16_t IconNumber)
{
    if (!Icon)
        return;
    // For x = 25000000, y = 60000000 and Size 1000 the square runs from 24999500 to 25000500 and
    // from 59999500 to 60000500. An odd Size puts the spare unit east and south: 5 around 0 gives
    // left -2, right 3, top 2, bottom -3.
    const int32_t half = Size / 2;
    TKMapRect bounds;
    bounds.Left = Cut(int64_t(Point.x) - half);
    bounds.Top = Cut(int64_t(Point.y) + half);
    bounds.Right = Cut(int64_t(bounds.Left) + Size);
    bounds.Bottom = Cut(int64_t(bounds.Top) - Size);

    std::array<uint8_t, IconRecordBytes> rec{};
    InitShapeRecord(rec.data(), IconRecordBytes, bounds, 1);
    InitShapePart(ShapePartHeader(rec.data(), 1), skTextPoint, bounds, TextPointHeadBytes, 0,
                  IconNumber);
    TKTextPointData head;
    head.Anchor = Point;
    head.Position = 4;
    head.MarkerShape = 255;
    head.MarkerSize = 0;
    head.Angle = 0;
    // The text-point head follows the record header and the single part header directly, the same
    // three sizes that IconRecordBytes adds up.
    WriteTextPointData(rec.data() + ShapeHeaderBytes + ShapePartBytes, head);
    Icon->SetMapData(rec.size(), rec.data());
}

bool CentreIconOn(TKMO* Icon, const TKMapPoint& Point)
{
    TKShapeRecord* rec = Icon ? Icon->MapDataBuffer() : nullptr;
    // These tests come before the first write, so a false result leaves the record untouched. The
    // size test also keeps the head from being read past the end of a short part.
    if (!rec || GetShapePartKind(rec, 1) != skTextPoint ||
        GetShapePartDataSize(rec, 1) < TextPointHeadBytes)
        return false;
    uint8_t* data = GetShapePartData(rec, 1);
    if (!data)
        return false;
    const TKMapRect old = GetShapePartBounds(rec, 1);
    // With w = h = 5 around 100, left is 98, right 103, bottom 98 and top 103. The spare unit goes
    // north here, but south in SetIconGeometry.
    const int64_t w = int64_t(old.Right) - old.Left;
    const int64_t h = int64_t(old.Top) - old.Bottom;
    TKMapRect bounds;
    // Division truncates toward zero, as the part's own width and height are kept whole.
    bounds.Left = Cut(int64_t(Point.x) - w / 2);
    bounds.Right = Cut(int64_t(bounds.Left) + w);
    bounds.Bottom = Cut(int64_t(Point.y) - h / 2);
    bounds.Top = Cut(int64_t(bounds.Bottom) + h);
    SetShapePartBounds(rec, 1, bounds);
    // Read, changed and written back whole, so the part keeps its position, marker and angle.
    TKTextPointData head = ReadTextPointData(data);
    head.Anchor = Point;
    WriteTextPointData(data, head);
    SetShapeRecordBounds(rec, bounds);
    // The bytes were changed in the icon's own buffer without going through SetMapData, so the
    // notification is sent by hand.
    Icon->Notify(Icon, cfGraphics);
    return true;
}
