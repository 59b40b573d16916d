/*
 * Implements the editable map object, the container that groups such objects and the list that
 * holds both. An object keeps its shape as part 1 of a record buffer, and the edit methods check
 * its kind, make room in the buffer, change the bytes and then report. The buffer may move when it
 * grows, so code here fetches it again after making room. FMOT repeats the kind stored in the part
 * header, and the text methods require the two to agree. The list passes each style change on to
 * all map objects below it.
 */
#include "mapengine/objects/KAdjustableMO.h"

#include "itemframework/records/BufCodec.h"
#include "mapengine/objects/KMapDataFile.h"
#include "mapengine/objects/KShapefileImport.h"
#include "mapengine/geometry/KShapeEdit.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <cmath>

namespace {

// The editors open on the first item of the selection that they edit.
template <class T>
void AdjustPropertiesTool(void*, const TKCItemList& Items)
{
    for (TKCItem* item : Items)
        if (auto* edited = dynamic_cast<T*>(item)) {
            edited->AdjustProperties();
            return;
        }
}

constexpr TKCPropInfo AdjustableProps[] = {{"MOT", "Adjustable MO Type", ptNumber, psWord, 0}};
constexpr TKCToolInfo AdjustableTools[] = {{"Import Map Data", 17, &ImportMapDataTool},
                                           {"Export Map Data", 18, &ExportMapDataTool},
                                           {"Adjust Properties", 19, &AdjustPropertiesTool<TKAdjustableMO>}};
constexpr const TKCClassInfo* ContainerChildren[] = {&TKAdjustableMO::ClassInfo};
constexpr TKCPropInfo ListProps[] = {{"DNT", "Default New Type", ptListIndex, psByte, 0}};
constexpr TKCToolInfo ListTools[] = {{"Adjust Properties", 19, &AdjustPropertiesTool<TKAdjustableMOList>},
                                     {"Import ESRI Shapefile", 17, &ImportESRIShapefileTool}};
// A list takes objects directly or grouped in containers; a container takes objects only.
constexpr const TKCClassInfo* ListChildren[] = {&TKAdjustableMO::ClassInfo,
                                                &TKAdjustableMOContainer::ClassInfo};

// The kinds whose vertices can be edited one by one. The multipart polygon is left out on purpose:
// adding, appending and deleting points test for it separately, while inserting and moving do not
// accept it.
bool IsLineKind(uint8_t Kind)
{
    return Kind == skPolygon || Kind == skPolyline || Kind == skPolypoint;
}

} // namespace

KC_DEFINE_ITEM_CLASS(TKAdjustableMO, TKMO,
                     {.ClassCode = 15,
                      .DisplayName = "Map Object",
                      .ImageIndex = 48,
                      .Referenceable = false,
                      .Props = AdjustableProps,
                      .ChildClasses = TKCClassList{},
                      .Tools = AdjustableTools});
KC_DEFINE_ITEM_CLASS(TKAdjustableMOContainer, TKC,
                     {.ClassCode = 16,
                      .DisplayName = "Map Object Container",
                      .ImageIndex = 55,
                      .Referenceable = false,
                      .ChildClasses = ContainerChildren});
KC_DEFINE_ITEM_CLASS(TKAdjustableMOList, TKMO,
                     {.ClassCode = 14,
                      .DisplayName = "Map Objects",
                      .ImageIndex = 47,
                      .Options = ioNoDelete | ioNoDrag, // a map object has none of its own
                      .Referenceable = false,
                      .Props = ListProps,
                      .ChildClasses = ListChildren,
                      .Tools = ListTools});

TKAdjustableMO::TKAdjustableMO(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKMO(Owner, UniqueCode, Name)
{
    SetIconIndex(0xFFFF);
}

TKAdjustableMO::~TKAdjustableMO() = default;

long double TKAdjustableMO::GetNumber(int32_t Index)
{
    return Index == piMOType ? FMOT : TKMO::GetNumber(Index);
}

void TKAdjustableMO::SetNumber(int32_t Index, long double Value)
{
    if (Index == piMOType) {
        // Sets the kind alone, without notifying or touching the map data. RetypeMO and SetMOType
        // are the ways to change both.
        FMOT = uint8_t(int64_t(std::trunc(Value)));
        return;
    }
    TKMO::SetNumber(Index, Value);
}

// Changes the kind but keeps the stored points, by rewriting the first two bytes of the part's
// header. During construction only the field is set.
void TKAdjustableMO::RetypeMO(uint8_t Kind)
{
    if (Kind == FMOT)
        return;
    FMOT = Kind;
    if (GetState() & isConstructing)
        return;
    Notify(this, cfGraphics | cfAppearance);
    if (uint8_t* h = ShapePartHeader(MapDataBuffer(), 1)) {
        h[0] = Kind;
        h[1] = 0;
    }
}

// Unlike RetypeMO, this discards the shape and starts an empty one. Without Force, an object whose
// first part already has the kind is left alone, data included.
void TKAdjustableMO::SetMOType(uint8_t Kind, bool Force, uint32_t Capacity)
{
    if (!Force && GetMapData() && GetShapePartKind(GetMapData(), 1) == Kind)
        return;
    FMOT = Kind;
    ClearMapData(false, true);
    // With a capacity of 0, or for these three kinds, the object is left with no part at all.
    if (Capacity != 0 && Kind != skUnknown && Kind != skEllipse && Kind != skMultipartPolygon) {
        // A text part always holds its 12-byte head, so its setters have somewhere to write.
        const bool text = Kind == skTextPoint || Kind == skStretchedText;
        const uint32_t head = text ? TextPointHeadBytes : 0;
        // A text kind asked for with a capacity of 4 still gets 12 bytes.
        AllocMapData(1, std::max(Capacity, head));
        TKShapeRecord* rec = MapDataBuffer();
        // Only the head counts as used: 12 data bytes for text and 0 for the other kinds. The rest
        // of the capacity is spare room for later points or text.
        SetShapeRecordUsedLength(rec, uint32_t(ShapeRecordSize(1, head)));
        InitShapePart(ShapePartHeader(rec, 1), Kind, EmptyMapRect, head, 0, 0);
    }
    Changed();
}

// Copies the style and one part of another object. The chosen part becomes part 1 here whatever
// its number in the source, so the kind is read back from part 1 after the copy, and the name
// follows from that kind. The update bracket groups the steps.
void TKAdjustableMO::AssignFromMapObject(TKMO* Source, int32_t Part)
{
    if (!Source)
        return;
    BeginUpdate();
    Source->AssignStyleTo(this);
    SetMapDataFromPart(Source->GetMapData(), Part, 0);
    FMOT = GetShapePartKind(GetMapData(), 1);
    SetName(ShapePartKindName(FMOT));
    EndUpdate();
}

// Makes sure that Bytes more can be stored, growing by at least 400 so that a run of small edits
// does not reallocate each time. With a capacity of 500, 496 used and 8 wanted, the room is 4 and
// the buffer grows by 400. Returns false only when there is no map data. Pointers into the buffer
// must be fetched again afterwards.
bool TKAdjustableMO::EnsureRoom(int64_t Bytes)
{
    if (!GetMapData())
        return false;
    const int64_t room = int64_t(MapDataCapacity()) - MapDataUsed();
    if (room < Bytes)
        GrowMapData(size_t(std::max<int64_t>(400, Bytes - room)));
    return true;
}

// Returns the start of the text part's data, or null when the field and the stored part do not
// both name the same text kind. Data shorter than the 12-byte head is extended first, so callers
// may write any head byte. The pointer holds only until the buffer next grows.
uint8_t* TKAdjustableMO::TextHead()
{
    if (FMOT != skTextPoint && FMOT != skStretchedText)
        return nullptr;
    TKShapeRecord* rec = MapDataBuffer();
    if (!rec || GetShapePartKind(rec, 1) != FMOT)
        return nullptr;
    if (GetShapePartDataSize(rec, 1) < TextPointHeadBytes) {
        EnsureRoom(TextPointHeadBytes);
        rec = MapDataBuffer();
        if (!EnsureTextPartHead(rec, MapDataCapacity(), 1))
            return nullptr;
    }
    return GetShapePartData(rec, 1);
}

// Offset must be below 12. The head starts with the packed point in bytes 0 to 7, followed by one
// byte each for text position, marker shape, marker size and angle. An unchanged byte is not
// reported.
void TKAdjustableMO::SetTextByte(size_t Offset, uint8_t Value)
{
    uint8_t* d = TextHead();
    if (!d || d[Offset] == Value)
        return;
    d[Offset] = Value;
    Changed();
}

void TKAdjustableMO::SetTextPosition(uint8_t Value)
{
    SetTextByte(8, Value);
}
void TKAdjustableMO::SetMarkerShape(uint8_t Value)
{
    SetTextByte(9, Value);
}
void TKAdjustableMO::SetMarkerSize(uint8_t Value)
{
    SetTextByte(10, Value);
}
void TKAdjustableMO::SetTextAngle(uint8_t Value)
{
    SetTextByte(11, Value);
}

void TKAdjustableMO::SetIconIndex(uint16_t Value)
{
    if (FMOT != skTextPoint)
        return;
    uint8_t* h = ShapePartHeader(MapDataBuffer(), 1);
    if (!h || ShapePartKindOf(h) != skTextPoint || ShapePartAttribute(h) == Value)
        return;
    const int32_t a = ShapePartFullAttribute(h);
    // Replaces the low 16 bits and keeps the high ones: 0x00120005 with a Value of 7 becomes
    // 0x00120007.
    SetShapePartFullAttribute(h, int32_t((uint32_t(a) & 0xFFFF0000u) | Value));
    Changed();
}

void TKAdjustableMO::SetTextHeight(int32_t Height)
{
    TKShapeRecord* rec = MapDataBuffer();
    if (FMOT != skStretchedText || GetShapePartKind(rec, 1) != skStretchedText)
        return;
    TKMapRect b = GetShapePartBounds(rec, 1);
    if (int64_t(b.Top) - b.Bottom == Height)
        return;
    // The bottom edge stays put and the top moves: with Bottom at 1000, a Height of 800 puts Top
    // at 1800. The sum is formed in 64 bits so that it cannot overflow before the conversion.
    b.Top = MapUnit(int64_t(b.Bottom) + Height);
    SetShapePartBounds(rec, 1, b);
    // The record's bounds are set along with the part's so that the two stay equal.
    SetShapeRecordBounds(rec, b);
    Changed();
}

std::string TKAdjustableMO::GetText() const
{
    if (FMOT != skTextPoint && FMOT != skStretchedText)
        return {};
    return GetShapePartText(GetMapData(), 1);
}

void TKAdjustableMO::SetText(const std::string& Text)
{
    // Called for its effect as well as its answer: it completes a short head before any text is
    // stored behind it.
    if (!TextHead())
        return;
    const std::string current = GetText();
    if (Text == current)
        return;
    // Only growth needs room: going from "Oak" to "Oakland" asks for 7 - 3 = 4 bytes more, and a
    // shorter text asks for none.
    const int64_t d = int64_t(Text.size()) - int64_t(current.size());
    if (d > 0)
        EnsureRoom(d);
    if (SetShapePartText(MapDataBuffer(), MapDataCapacity(), 1, Text))
        Changed();
}

// For line kinds and multipart polygons the point is appended as a vertex; for text it becomes the
// new position. Other kinds keep their data, yet ShapeEdited is still called if asked for.
void TKAdjustableMO::AddPoint(const TKMapPoint& Point, bool Notify_)
{
    TKShapeRecord* rec = MapDataBuffer();
    if (rec && (IsLineKind(FMOT) || FMOT == skMultipartPolygon)) {
        EnsureRoom(8);
        // Index -1 means the end of the part here, whereas InsertPoint takes -1 as a request for
        // the nearest segment.
        if (InsertShapeVertex(MapDataBuffer(), MapDataCapacity(), 1, Point, -1))
            Changed();
    } else if (rec && (FMOT == skTextPoint || FMOT == skStretchedText)) {
        if (uint8_t* d = TextHead()) {
            StorePackedPoint(d, Point);
            // TextHead may have grown the buffer, so the earlier pointer cannot be used any more.
            rec = MapDataBuffer();
            TKMapRect b{Point.x, Point.y, Point.x, Point.y};
            if (FMOT == skStretchedText) {
                const TKMapRect old = GetShapePartBounds(rec, 1);
                // Stretched text keeps its height when moved and gets 800 if it has none yet. The
                // point becomes the top edge: y = 5000 without earlier bounds gives a Bottom of
                // 4200.
                int64_t h = IsEmptyMapRect(old) ? 0 : int64_t(old.Top) - old.Bottom;
                if (h == 0)
                    h = 800;
                b.Bottom = MapUnit(int64_t(Point.y) - h);
            }
            SetShapePartBounds(rec, 1, b);
            SetShapeRecordBounds(rec, b);
            Changed();
        }
    }
    if (Notify_)
        ShapeEdited(this, 0);
}

// Adds many points with one growth, one bounds update and one Changed call, where repeated
// AddPoint calls would do this work for each point.
void TKAdjustableMO::AppendPoints(const TKMapPoint* Points, int32_t Count, bool Notify_)
{
    if (!MapDataBuffer() || !Points || Count <= 0 ||
        !(IsLineKind(FMOT) || FMOT == skMultipartPolygon))
        return;
    const int64_t b = int64_t(Count) * 8;
    const int64_t room = int64_t(MapDataCapacity()) - MapDataUsed();
    // For 100 points b is 800; with 300 bytes of room the buffer grows by 800 - 300 + 400 = 900,
    // leaving 400 spare.
    if (room < b)
        GrowMapData(size_t(b - room + 400));
    // Stops at the first vertex that cannot be inserted; those already added stay and are reported
    // below.
    for (int32_t i = 0; i < Count; ++i)
        if (!InsertShapeVertex(MapDataBuffer(), MapDataCapacity(), 1, Points[i], -1))
            break;
    UpdateShapeBounds(MapDataBuffer());
    Changed();
    if (Notify_)
        ShapeEdited(this, 0);
}

// Index -1 puts the vertex into the segment closest to the point, and other values name its place.
// Without Notify_ the shape changes silently: neither ShapeEdited nor Changed is called.
void TKAdjustableMO::InsertPoint(const TKMapPoint& Point, bool Notify_, int32_t Index)
{
    if (!MapDataBuffer() || !IsLineKind(FMOT))
        return;
    EnsureRoom(8);
    if (Index == -1)
        InsertVertexAtNearestSegment(MapDataBuffer(), MapDataCapacity(), 1, Point);
    else
        InsertShapeVertex(MapDataBuffer(), MapDataCapacity(), 1, Point, Index);
    if (Notify_) {
        ShapeEdited(this, 1);
        Changed();
    }
}

// Sends no notification; the result tells the caller whether a vertex was moved. False also stands
// for a kind without editable vertices.
bool TKAdjustableMO::MoveVertex(const TKMapPoint& Point, int32_t Index)
{
    return IsLineKind(FMOT) && MoveShapeVertex(MapDataBuffer(), 1, Index, Point);
}

void TKAdjustableMO::DeleteVertexNear(const TKMapPoint& Point, bool Notify_, double Tolerance)
{
    if (!(IsLineKind(FMOT) || FMOT == skMultipartPolygon))
        return;
    // The deletion must stay left of the && so that it happens even when Notify_ is false.
    // ShapeEdited gets 2 for a deletion, 1 for an insertion and 0 for added points.
    if (DeleteNearestVertex(MapDataBuffer(), 1, Point, Tolerance) && Notify_) {
        ShapeEdited(this, 2);
        Changed();
    }
}

void TKAdjustableMO::AdjustProperties()
{
    // The editor belongs to the list that directly owns the object, so an object inside a
    // container opens none.
    auto* list = dynamic_cast<TKAdjustableMOList*>(GetOwner());
    if (list && list->ObjectEditor) {
        list->ObjectEditor->SetEditedItem(this);
        list->ObjectEditor->ShowModal();
    }
}

long double TKAdjustableMOList::GetNumber(int32_t Index)
{
    return Index == piDefaultNewType ? FDefaultNewType : TKMO::GetNumber(Index);
}

void TKAdjustableMOList::SetNumber(int32_t Index, long double Value)
{
    if (Index != piDefaultNewType)
        return TKMO::SetNumber(Index, Value);
    // The range is tested before rounding: 9.6 is taken and becomes 10, while 10.4 and -0.2 are
    // ignored, as is a NaN, which fails both comparisons.
    if (Value >= 0 && Value <= 10)
        SetDefaultNewType(uint8_t(RoundToInt64(Value)));
}

std::string TKAdjustableMOList::GetText(int32_t Index)
{
    return Index == piDefaultNewType ? ShapePartKindName(FDefaultNewType) : TKMO::GetText(Index);
}

void TKAdjustableMOList::GetChoices(int32_t Index, TStringList& Strings)
{
    // Every kind, so that the choice's index is the kind it names.
    if (Index == piDefaultNewType)
        return ListShapePartKinds(Strings, true);
    TKMO::GetChoices(Index, Strings);
}

// Stores the default only; objects already in the list keep their kind.
void TKAdjustableMOList::SetDefaultNewType(uint8_t Kind)
{
    if (Kind == FDefaultNewType)
        return;
    FDefaultNewType = Kind;
    Notify(this, cfValue);
}

namespace {

// Every map object below Item copies property Index from List, through plain folders too.
void CopyDown(TKAdjustableMOList* List, TKC* Item, int32_t Index)
{
    for (int32_t i = 0; i < Item->GetCount(); ++i) {
        TKCItem* child = Item->GetItem(i);
        if (!child)
            continue;
        // A container is not a TKMO, so nothing is copied to it, but the walk still goes on into
        // it.
        if (dynamic_cast<TKMO*>(child))
            child->CopyProperty(List, Index, &TKMO::ClassInfo);
        if (TKC* c = child->AsContainer())
            CopyDown(List, c, Index);
    }
}

} // namespace

void TKAdjustableMOList::Propagate(int32_t Index)
{
    // The list is passed twice: as the source of the value and as the place where the walk starts.
    CopyDown(this, this, Index);
}

// The list's own value is set first because the objects copy it from the list. There is no test
// for an unchanged value, so setting the same one again still overwrites what single objects had
// of their own. The style setters below follow the same pattern.
void TKAdjustableMOList::SetFill(bool Value)
{
    BeginUpdate();
    TKMO::SetFill(Value);
    Propagate(piFill);
    EndUpdate();
}
// The index given to Propagate has to name the property that the base setter has just stored, or
// the objects would copy a different one.
void TKAdjustableMOList::SetFillColor(TColor Value)
{
    BeginUpdate();
    TKMO::SetFillColor(Value);
    Propagate(piFillColor);
    EndUpdate();
}
void TKAdjustableMOList::SetFillStyle(int16_t Value)
{
    BeginUpdate();
    TKMO::SetFillStyle(Value);
    Propagate(piFillStyle);
    EndUpdate();
}
void TKAdjustableMOList::SetLineColor(TColor Value)
{
    BeginUpdate();
    TKMO::SetLineColor(Value);
    Propagate(piLineColor);
    EndUpdate();
}
void TKAdjustableMOList::SetLineStyle(uint8_t Value)
{
    BeginUpdate();
    TKMO::SetLineStyle(Value);
    Propagate(piLineStyle);
    EndUpdate();
}
void TKAdjustableMOList::SetLineWidth(uint8_t Value)
{
    BeginUpdate();
    TKMO::SetLineWidth(Value);
    Propagate(piLineWidth);
    EndUpdate();
}
// Start and end scale travel separately, so changing one leaves each object's value for the other
// as it was.
void TKAdjustableMOList::SetStartShowScale(double Value)
{
    BeginUpdate();
    TKMO::SetStartShowScale(Value);
    Propagate(piStartShowScale);
    EndUpdate();
}
void TKAdjustableMOList::SetEndShowScale(double Value)
{
    BeginUpdate();
    TKMO::SetEndShowScale(Value);
    Propagate(piEndShowScale);
    EndUpdate();
}
void TKAdjustableMOList::SetTextColor(TColor Value)
{
    BeginUpdate();
    TKMO::SetTextColor(Value);
    Propagate(piTextColor);
    EndUpdate();
}
void TKAdjustableMOList::SetTextFont(const std::string& Value)
{
    BeginUpdate();
    TKMO::SetTextFont(Value);
    Propagate(piTextFont);
    EndUpdate();
}
void TKAdjustableMOList::SetTextSize(int16_t Value)
{
    BeginUpdate();
    TKMO::SetTextSize(Value);
    Propagate(piTextSize);
    EndUpdate();
}

// Does nothing when no editor is set. The item is handed over before ShowModal, since that call
// returns only after the dialog has closed.
void TKAdjustableMOList::AdjustProperties()
{
    if (ListEditor) {
        ListEditor->SetEditedItem(this);
        ListEditor->ShowModal();
    }
}
