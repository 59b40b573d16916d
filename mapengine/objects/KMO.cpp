/*
 * Stores one shape record and a drawing style per map object, publishes them through the indexed
 * property calls of TKC, and draws trees of such objects. Property writes end in the virtual
 * setters, which store the value and notify when it changed; map data is validated before it
 * replaces the buffer. Drawing walks the tree parent first: a visibility test, then pen, brush and
 * font, then the record, with an optional second pass for labels. The TKDrawContext is shared by
 * the whole walk, so per-object values in it have to be set again before each record is drawn.
 * Zoom extents are collected by a separate walk.
 */
#include "mapengine/objects/KMO.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KCException.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/text/KCTexts.h"
#include "itemframework/records/ViewBlob.h"
#include "mapengine/objects/KDescribedMO.h"
#include "mapengine/objects/KMapDataFile.h"
#include "mapengine/objects/KShapeDraw.h"
#include "platform/core/DateTime.h"
#include "platform/graphics/ImageList.h"
#include "platform/core/StringList.h"

#include <algorithm>

namespace {

// The rows stand in the same order as the pi constants of TKMO, which start at TKC::PropEnd. A
// property added in one place needs its row or constant at the same position in the other.
constexpr TKCPropInfo MOProps[] = {
    {"MPD", "Map Data", ptBinary, psShapeRecord, 0},
    {"SHW", "Show", ptBoolean, psYesNo, 0},
    {"SHWC", "Show Subitems", ptBoolean, psYesNo, 0},
    {"SSS", "Start Show Scale", ptNumber, psSingle, 0},
    {"SSH", "End Show Scale", ptNumber, psSingle, 0},
    {"LIC", "Line Color", ptNumber, psColor, 0},
    {"LIW", "Line Width", ptNumber, psByte, 0},
    {"LIS", "Line Style", ptListIndex, psByte, 0},
    {"FLL", "Fill", ptBoolean, psYesNo, 0},
    {"FLC", "Fill Color", ptNumber, psColor, 0},
    {"FLS", "Fill Style", ptListIndex, psByte, 0},
    {"TXC", "Text Color", ptNumber, psColor, 0},
    {"TXS", "Text Size", ptNumber, psInt16, 0},
    {"TXF", "Text Font", ptString, psFontName, 0},
};
constexpr TKCToolInfo MOTools[] = {{"Import Map Data", 17, &ImportMapDataTool},
                                   {"Export Map Data", 18, &ExportMapDataTool}};
constexpr const TKCClassInfo* MOChildren[] = {&TKMO::ClassInfo, &TKDescribedMO::ClassInfo};

// Bridges the name fillers, which write to a vector, to the string list of GetChoices. The list is
// cleared first, so earlier entries do not survive.
void FillStrings(TStringList& Strings, void (*Fill)(std::vector<std::string>&))
{
    std::vector<std::string> names;
    Fill(names);
    Strings.Clear();
    for (const std::string& n : names)
        Strings.Add(n);
}

} // namespace

// constinit makes the compiler reject any initializer that would have to run at start-up, so the
// class info can be used by other static objects whatever their order of initialization.
constinit const TKMOClassInfo TKMO::ClassInfo{"TKMO", &TKC::ClassInfo, KCFactoryOf<TKMO>(),
                                              TKCClassDef{.ClassCode = 5,
                                                          .DisplayName = "Map Object",
                                                          .ImageIndex = 14,
                                                          .Props = MOProps,
                                                          .ChildClasses = MOChildren,
                                                          .Tools = MOTools}};

bool TKMOClassInfo::IsPropFiltered(int32_t Index, int32_t Filter) const
{
    // The range test relies on the style constants being contiguous: line, fill and text
    // properties all lie between piLineColor and piTextFont. Map data and the two show scales fall
    // outside it and get the inherited answer.
    if (Index == TKMO::piShow || Index == TKMO::piShowSubitems ||
        (Index >= TKMO::piLineColor && Index <= TKMO::piTextFont))
        return Filter != 0;
    return TKCClassInfo::IsPropFiltered(Index, Filter);
}

TKMO::TKMO(TKC* Owner, int32_t UniqueCode, const std::string& Name) : TKC(Owner, UniqueCode, Name)
{
}

// Call it after the new value is stored, so that whoever is notified reads the new state. The flag
// is handed back so that SetMapData can return it as its own result.
bool TKMO::ChangeAndNotify(bool Changed)
{
    if (Changed)
        Notify(this, cfMapObjectChanged);
    return Changed;
}

const uint8_t* TKMO::GetBlob(int32_t Index, int32_t& Size)
{
    if (Index != piMapData)
        return TKC::GetBlob(Index, Size);
    // The size reported is the used length, not the capacity, so spare room at the end of the
    // buffer stays out of the blob. The pointer from TKMO's own GetMapData leads into FMapData and
    // is dead once that vector is reallocated or freed.
    uint32_t used = 0;
    const uint8_t* rec = GetMapData(used);
    Size = int32_t(used);
    return rec;
}

void TKMO::SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data)
{
    if (Index != piMapData)
        return TKC::SetBlob(Index, Size, Data);
    // A negative size is taken as 0; converted directly to size_t it would become a huge length.
    // The result of SetMapData is not passed on, so a refused record shows here only through the
    // exception thrown while reading.
    SetMapData(Size < 0 ? 0 : size_t(Size), Data);
}

bool TKMO::GetBool(int32_t Index)
{
    // The property calls go through the virtual getters and setters rather than the fields, so a
    // derived class that overrides one of those changes what the property shows as well.
    switch (Index) {
    case piShow:
        return GetShow();
    case piShowSubitems:
        return GetShowSubitems();
    case piFill:
        return GetFill();
    default:
        return TKC::GetBool(Index);
    }
}

void TKMO::SetBool(int32_t Index, bool Value)
{
    switch (Index) {
    case piShow:
        return SetShow(Value);
    case piShowSubitems:
        return SetShowSubitems(Value);
    case piFill:
        return SetFill(Value);
    default:
        return TKC::SetBool(Index, Value);
    }
}

long double TKMO::GetNumber(int32_t Index)
{
    switch (Index) {
    case piStartShowScale:
        return GetStartShowScale();
    case piEndShowScale:
        return GetEndShowScale();
    case piLineColor:
        return int32_t(GetLineColor());
    case piLineWidth:
        return GetLineWidth();
    case piLineStyle:
        return GetLineStyle();
    case piFillColor:
        return int32_t(GetFillColor());
    case piFillStyle:
        return GetFillStyle();
    case piTextColor:
        return int32_t(GetTextColor());
    case piTextSize:
        return GetTextSize();
    default:
        return TKC::GetNumber(Index);
    }
}

void TKMO::SetNumber(int32_t Index, long double Value)
{
    // Rounds first, then the cases narrow the result to the type of their setter. Narrowing keeps
    // the low bits: a line width of 300 reaches SetLineWidth as 44.
    const auto whole = [Value] { return int32_t(RoundToInt64(Value)); };
    switch (Index) {
    case piStartShowScale:
        return SetStartShowScale(double(Value));
    case piEndShowScale:
        return SetEndShowScale(double(Value));
    case piLineColor:
        return SetLineColor(TColor(whole()));
    case piLineWidth:
        return SetLineWidth(uint8_t(whole()));
    case piLineStyle:
        return SetLineStyle(uint8_t(whole()));
    case piFillColor:
        return SetFillColor(TColor(whole()));
    case piFillStyle:
        return SetFillStyle(int16_t(whole()));
    case piTextColor:
        return SetTextColor(TColor(whole()));
    case piTextSize:
        return SetTextSize(int16_t(whole()));
    default:
        return TKC::SetNumber(Index, Value);
    }
}

std::string TKMO::GetText(int32_t Index)
{
    switch (Index) {
    case piMapData: {
        // With 120 bytes used in a buffer of 200 the text is "[Map Data (120/200)]"; when both are
        // equal it is just "[Map Data (120)]".
        const uint32_t used = MapDataUsed();
        std::string s = "[Map Data (" + std::to_string(used);
        if (used != MapDataCapacity())
            s += "/" + std::to_string(MapDataCapacity());
        return s + ")]";
    }
    case piStartShowScale:
        return FloatToStrFixed(GetStartShowScale(), 8);
    case piEndShowScale:
        return FloatToStrFixed(GetEndShowScale(), 8);
    case piLineStyle:
        return PenStyleText(GetLineStyle());
    case piFillStyle:
        return BrushStyleText(GetFillStyle());
    case piTextFont:
        return GetTextFont();
    default:
        return TKC::GetText(Index);
    }
}

void TKMO::SetText(int32_t Index, const std::string& S)
{
    if (Index == piTextFont)
        return SetTextFont(S);
    TKC::SetText(Index, S);
}

void TKMO::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index == piLineStyle)
        return FillStrings(Strings, FillPenStyleNames);
    if (Index == piFillStyle)
        return FillStrings(Strings, FillBrushStyleNames);
    TKC::GetChoices(Index, Strings);
}

const TKShapeRecord* TKMO::GetMapData(uint32_t& UsedLength) const
{
    UsedLength = MapDataUsed();
    // Emptiness is tested explicitly because data() of an empty vector need not be null, while
    // callers take null to mean that there is no record.
    return FMapData.empty() ? nullptr : FMapData.data();
}

const TKShapeRecord* TKMO::GetMapData() const
{
    return FMapData.empty() ? nullptr : FMapData.data();
}

bool TKMO::SetMapData(size_t Size, const void* Data)
{
    const auto* bytes = static_cast<const uint8_t*>(Data);
    // The size test comes before LoadLE16 so that the tag is not read from a shorter block. Only
    // tagged data is validated here; untagged or very short data goes straight to
    // AssignTaggedBlob. The object's own buffer at its full size is exempt from validation.
    if (bytes && Size > 4 && LoadLE16(bytes) == ShapeRecordTag &&
        !(FMapData.size() == Size && bytes == FMapData.data())) {
        const std::string error = ValidateShapeRecord(bytes, Size);
        if (!error.empty()) {
            // While the object is being read, a bad record stops the load with an exception naming
            // the object; at other times the caller just gets false and the old record stays.
            if (GetState() & isReading)
                throw TKCException(std::string(ClassName()) + " \"" + GetName() + "\": " + error);
            return false;
        }
    }
    return ChangeAndNotify(AssignTaggedBlob(ShapeRecordTag, FMapData, Size, Data));
}

void TKMO::SetFill(bool Value)
{
    // std::exchange stores the new value and returns the old one, so the comparison is old against
    // new. The other setters below work the same way, and setting an equal value sends no
    // notification.
    ChangeAndNotify(std::exchange(FFill, Value) != Value);
}
void TKMO::SetFillColor(TColor Value)
{
    ChangeAndNotify(std::exchange(FFillColor, Value) != Value);
}
void TKMO::SetFillStyle(int16_t Value)
{
    ChangeAndNotify(std::exchange(FFillStyle, Value) != Value);
}
void TKMO::SetLineColor(TColor Value)
{
    ChangeAndNotify(std::exchange(FLineColor, Value) != Value);
}
void TKMO::SetLineStyle(uint8_t Value)
{
    ChangeAndNotify(std::exchange(FLineStyle, Value) != Value);
}
void TKMO::SetLineWidth(uint8_t Value)
{
    ChangeAndNotify(std::exchange(FLineWidth, Value) != Value);
}
void TKMO::SetShow(bool Value)
{
    ChangeAndNotify(std::exchange(FShow, Value) != Value);
}
void TKMO::SetShowSubitems(bool Value)
{
    ChangeAndNotify(std::exchange(FShowSubitems, Value) != Value);
}
void TKMO::SetStartShowScale(double Value)
{
    // For the two scales a NaN counts as a change every time, since it compares unequal even to
    // itself.
    ChangeAndNotify(std::exchange(FStartShowScale, Value) != Value);
}
void TKMO::SetEndShowScale(double Value)
{
    ChangeAndNotify(std::exchange(FEndShowScale, Value) != Value);
}
void TKMO::SetTextColor(TColor Value)
{
    ChangeAndNotify(std::exchange(FTextColor, Value) != Value);
}
void TKMO::SetTextFont(const std::string& Value)
{
    ChangeAndNotify(std::exchange(FTextFont, Value) != Value);
}
void TKMO::SetTextSize(int16_t Value)
{
    ChangeAndNotify(std::exchange(FTextSize, Value) != Value);
}

void TKMO::ApplyPenAndBrush(TCanvas& Canvas, uint8_t PenWidthOffset, bool Monochrome) const
{
    const uint8_t width = GetLineWidth();
    Canvas.Pen.Color = Monochrome ? clBlack : GetLineColor();
    // The offset thins the line but never below 1: width 5 with offset 2 gives 3, width 2 with
    // offset 2 gives 1. The comparison comes first so that the difference cannot reach zero or
    // below.
    Canvas.Pen.Width = width > PenWidthOffset ? width - PenWidthOffset : 1;
    // The stored style is a plain byte, so it is limited before the cast; anything beyond psClear
    // is drawn as psClear. The fill style is held within its own range in the same way.
    Canvas.Pen.Style = TPenStyle(std::min<uint8_t>(GetLineStyle(), psClear));
    Canvas.Pen.Mode = pmCopy;
    if (GetFill()) {
        Canvas.Brush.Style = TBrushStyle(std::clamp<int16_t>(GetFillStyle(), bsSolid, bsDiagCross));
        Canvas.Brush.Color = Monochrome ? clBlack : GetFillColor();
    } else
        Canvas.Brush.Style = bsClear;
}

void TKMO::ApplyFont(TCanvas& Canvas, bool Monochrome) const
{
    Canvas.Font.Name = GetTextFont();
    Canvas.Font.Color = Monochrome ? clBlack : GetTextColor();
    Canvas.Font.SetSize(GetTextSize());
    Canvas.Font.Style = GetFontStyle();
}

void TKMO::AssignStyleTo(TKMO* Target) const
{
    if (!Target)
        return;
    // The show switches are not part of the style and stay as they are in Target, while the scale
    // range is copied. Because the virtual setters are used, overrides in Target take effect.
    Target->BeginUpdate();
    Target->SetStartShowScale(GetStartShowScale());
    Target->SetEndShowScale(GetEndShowScale());
    Target->SetLineColor(GetLineColor());
    Target->SetLineWidth(GetLineWidth());
    Target->SetLineStyle(GetLineStyle());
    Target->SetFill(GetFill());
    Target->SetFillColor(GetFillColor());
    Target->SetFillStyle(GetFillStyle());
    Target->SetTextColor(GetTextColor());
    Target->SetTextSize(GetTextSize());
    Target->SetTextFont(GetTextFont());
    Target->EndUpdate();
}

void TKMO::CopyStyleFrom(const TKMO* Source, bool Notify_)
{
    if (!Source)
        return;
    // Writing the fields directly bypasses overridden setters and their notifications. The single
    // notification at the end is sent on request even if no value differed. As in AssignStyleTo,
    // the show switches are left alone.
    FStartShowScale = Source->GetStartShowScale();
    FEndShowScale = Source->GetEndShowScale();
    FLineColor = Source->GetLineColor();
    FLineWidth = Source->GetLineWidth();
    FLineStyle = Source->GetLineStyle();
    FFill = Source->GetFill();
    FFillColor = Source->GetFillColor();
    FFillStyle = Source->GetFillStyle();
    FTextColor = Source->GetTextColor();
    FTextSize = Source->GetTextSize();
    FTextFont = Source->GetTextFont();
    if (Notify_)
        Notify(this, cfMapObjectChanged);
}

uint32_t TKMO::MapDataUsed() const
{
    return FMapData.empty() ? 0 : ShapeRecordUsedLength(FMapData.data());
}

void TKMO::AllocMapData(int32_t PartCount, int64_t DataBytes)
{
    // The old record is freed before the arguments are checked, so a refused part count or size
    // leaves the object without a record. Nothing is notified here; that is left to the caller.
    ClearMapData(false, true);
    if (PartCount <= 0 || PartCount > 0xFFFE)
        return;
    // The size is computed in 64 bits so that it can be compared with the 32-bit limit before
    // being narrowed for the record header.
    const int64_t size = ShapeRecordSize(PartCount, DataBytes);
    if (size > int64_t(UINT32_MAX))
        return;
    FMapData.assign(size_t(size), 0);
    // The record header is written before the parts, because ShapePartHeader finds each part
    // through the record. Parts are numbered from 1, and each starts with no data and empty
    // bounds.
    InitShapeRecord(FMapData.data(), uint32_t(size), EmptyMapRect, uint16_t(PartCount));
    for (int32_t i = 1; i <= PartCount; ++i)
        InitShapePart(ShapePartHeader(FMapData.data(), i), 0, EmptyMapRect, 0, 0, 0);
}

void TKMO::GrowMapData(size_t Bytes)
{
    // Only the capacity grows; the used length in the record header is unchanged. The resize may
    // move the buffer, so pointers obtained earlier from MapDataBuffer or GetMapData must be
    // fetched again.
    FMapData.resize(FMapData.size() + Bytes, 0);
}

void TKMO::ClearMapData(bool Notify_, bool Free)
{
    if (FMapData.empty())
        return;
    // Swapping with a temporary vector really releases the memory, which clear() would not.
    // Without Free the buffer keeps its capacity and bounds, and the header is rewritten with the
    // length of a bare header, so HasDrawableRecord then answers false.
    if (Free)
        std::vector<uint8_t>().swap(FMapData);
    else {
        WriteShapeRecordHeader(FMapData.data(), ShapeRecordTag, 0, ShapeHeaderBytes,
                               GetShapeRecordBounds(FMapData.data()), 0);
    }
    if (Notify_)
        Notify(this, cfMapObjectChanged);
}

bool TKMO::AttachMapData(std::vector<uint8_t>&& Buffer, bool Notify_)
{
    // A buffer that is this object's own must be turned away, since ClearMapData would empty it
    // before the move. On either refusal Buffer has not been moved from and the caller still holds
    // its contents.
    if (!Buffer.empty() && Buffer.data() == FMapData.data())
        return false;
    if (!Buffer.empty() && !ValidateShapeRecord(Buffer.data(), Buffer.size()).empty())
        return false;
    ClearMapData(false, true);
    FMapData = std::move(Buffer);
    // The flag here is cfValue, unlike the cfMapObjectChanged sent by the setters, so a listener
    // that checks only for the latter does not see an attached record.
    if (Notify_)
        Notify(this, cfValue);
    return true;
}

void TKMO::SetMapDataFromPart(const TKShapeRecord* Source, int32_t Part, int32_t SubPolygon)
{
    // Source must not point into this object's own buffer, which is freed here before Source is
    // read. With a null Source or a part number out of range the object ends up without a record,
    // and the notification is still sent.
    ClearMapData(false, true);
    if (Source && Part >= 1 && Part <= ShapePartCount(Source) && ShapePartHeader(Source, Part)) {
        const uint8_t* h = ShapePartHeader(Source, Part);
        const uint8_t* d = GetShapePartData(Source, Part);
        if (ShapePartKindWord(h) == skMultipartPolygon) {
            int32_t bytes = 0;
            const uint8_t* points = nullptr;
            // Sub-polygon 0 is treated as the first one. The bounds of the source part cover all
            // its sub-polygons, so they are not copied; UpdateShapeBounds works them out once the
            // points are in place.
            GetSubPolygon(Source, Part, SubPolygon == 0 ? 1 : SubPolygon, bytes, points);
            AllocMapData(1, bytes);
            InitShapePart(ShapePartHeader(FMapData.data(), 1), skPolygon, EmptyMapRect,
                          uint32_t(bytes), 0, 0);
            if (points && bytes > 0)
                std::copy_n(points, bytes, GetShapePartData(FMapData.data(), 1));
            UpdateShapeBounds(FMapData.data());
        } else {
            // A part without data gives length 0, which still produces a record with one empty
            // part carrying the source's kind, bounds and attribute.
            const uint32_t length = d ? ShapePartDataLengthOf(h) : 0;
            AllocMapData(1, length);
            const TKMapRect bounds = ShapePartBoundsOf(h);
            SetShapeRecordBounds(FMapData.data(), bounds);
            InitShapePart(ShapePartHeader(FMapData.data(), 1), ShapePartKindOf(h), bounds, length,
                          0, ShapePartFullAttribute(h));
            if (length > 0)
                std::copy_n(d, length, GetShapePartData(FMapData.data(), 1));
        }
    }
    Notify(this, cfMapObjectChanged);
}

namespace {

bool HasDrawableRecord(const TKMO* MO)
{
    // A record of header length alone, as ClearMapData leaves it without Free, has nothing to draw
    // or to zoom to.
    return MO->MapDataUsed() > ShapeHeaderBytes;
}

// Takes two passes over the children: the first descends into containers, the second adds the
// children's own bounds. A hidden child adds no bounds itself, but its subtree is still entered as
// long as its subitems are shown. Item must not be null.
void UnionChildExtents(TKCItem* Item, TKMapRect& Rect, bool& Found, bool SelectedOnly,
                       bool IncludeHidden)
{
    TKC* c = Item->AsContainer();
    if (!c)
        return;
    if (auto* mo = dynamic_cast<TKMO*>(Item); mo && !mo->GetShowSubitems() && !IncludeHidden)
        return;
    for (int32_t i = 0; i < c->GetCount(); ++i) {
        TKCItem* child = c->GetItem(i);
        auto* mo = dynamic_cast<TKMO*>(child);
        TKC* cc = child ? child->AsContainer() : nullptr;
        if (cc && cc->GetCount() > 0 && !(mo && mo->IsCompiledObject()))
            UnionChildExtents(child, Rect, Found, SelectedOnly, IncludeHidden);
    }
    for (int32_t i = 0; i < c->GetCount(); ++i) {
        auto* mo = dynamic_cast<TKMO*>(c->GetItem(i));
        if (!mo || (!IncludeHidden && !mo->GetShow()) || (SelectedOnly && !mo->IsSelected()))
            continue;
        TKMapRect b;
        if (!mo->ZoomBounds(b))
            continue;
        // The first bounds found replace the start rectangle instead of being joined to it. With a
        // start of 0 to 10 and children at 50 to 60 and 70 to 80, the result is 50 to 80, not 0 to
        // 80.
        Rect = Found ? UnionMapRects(Rect, b) : b;
        Found = true;
    }
}

} // namespace

bool TKMO::ZoomBounds(TKMapRect& Bounds) const
{
    if (!HasDrawableRecord(this))
        return false;
    Bounds = GetShapeRecordBounds(FMapData.data());
    return true;
}

TKMapRect TKMO::GetExtent(bool IncludeChildren) const
{
    TKMapRect r = FMapData.empty() ? EmptyMapRect : GetShapeRecordBounds(FMapData.data());
    // Visibility and selection play no part here, unlike in GetExtentOf. Only children that are
    // themselves map objects are followed, so map objects inside another kind of container are not
    // counted.
    if (IncludeChildren)
        for (int32_t i = 0; i < GetCount(); ++i)
            if (auto* mo = dynamic_cast<TKMO*>(GetItem(i)))
                r = UnionMapRects(r, mo->GetExtent(true));
    return r;
}

TKMapRect TKMO::GetExtentOf(TKCItem* MO, const TKMapRect& StartRect, bool SelectedOnly,
                            bool IncludeHidden)
{
    TKMapRect r = StartRect;
    bool found = false;
    // The starting object counts even when it is hidden, and by its record bounds rather than
    // through ZoomBounds. If neither it nor anything below it qualifies, StartRect comes back
    // unchanged.
    if (auto* mo = dynamic_cast<TKMO*>(MO);
        mo && (!SelectedOnly || mo->IsSelected()) && HasDrawableRecord(mo)) {
        r = GetShapeRecordBounds(mo->GetMapData());
        found = true;
    }
    if (MO)
        UnionChildExtents(MO, r, found, SelectedOnly, IncludeHidden);
    return r;
}

namespace {

bool Visible(TKMO* MO, const TKDrawContext& C, bool ConsiderHidden)
{
    if (!MO->GetShow() && !(ConsiderHidden && C.DrawHidden))
        return false;
    // Both limits are exclusive: with the default range of 0 to 999999, an object is drawn at
    // scale 0.5 but not at exactly 0 or 999999.
    if (!C.IgnoreShowScales &&
        !(MO->GetStartShowScale() < C.Scale && MO->GetEndShowScale() > C.Scale))
        return false;
    return HasDrawableRecord(MO) &&
           MapRectsOverlap(GetShapeRecordBounds(MO->GetMapData()), C.MapRect);
}

void ApplyStyle(TKMO* MO, TKDrawContext& C)
{
    MO->ApplyPenAndBrush(*C.Canvas, C.PenWidthOffset, C.Monochrome);
    MO->ApplyFont(*C.Canvas, C.Monochrome);
    // Keeps a running maximum over the objects drawn with this context; it is not reset here, so
    // it carries over from one object to the next.
    C.MaxPenWidth =
        uint8_t(std::clamp(std::max<int32_t>(C.MaxPenWidth, C.Canvas->Pen.Width), 0, 255));
}

std::string IconLabel(TKMO* MO, const TKDrawContext& C)
{
    std::string label;
    if (auto* icon = dynamic_cast<TKMOIconPoint*>(MO))
        if (C.Icons && C.Icons->Width() <= C.Scale * 1000)
            icon->GetIconLabel(label);
    return label;
}

} // namespace

int32_t DrawMapObject(TKCItem* Item, TKDrawContext& C)
{
    auto* mo = dynamic_cast<TKMO*>(Item);
    if (!mo || !C.Canvas || !Visible(mo, C, true))
        return 0;
    ApplyStyle(mo, C);
    std::string label;
    if (C.DrawTexts) {
        // The icon label goes in first and GetScaledLabel receives the same string, so a compiled
        // object whose label scale is reached can replace it. The base hook leaves it untouched.
        label = IconLabel(mo, C);
        mo->GetScaledLabel(C.Scale, label);
    }
    // These context fields still hold the values of the object drawn before, so all of them are
    // set before DrawShapeRecord reads the context.
    C.PointEncoding = mo->GetPointEncoding();
    C.NamedLineLabelMinWidth = mo->LabelScaleReached(C.Scale) ? 1 : 10;
    C.SymbolSize = int16_t(std::clamp(mo->GetPointsSize(), -32768, 32767));
    C.SymbolType = mo->GetPointsType();
    const int32_t n = DrawShapeRecord(mo->GetMapData(), C, label);
    if (n > 0)
        AddDrawnObject(C, mo);
    return n;
}

int32_t TKMO::DrawLabelsOnly(TKDrawContext& C)
{
    // Passing false leaves out hidden objects even when the context draws hidden ones, so those
    // appear in the first pass but get no labels here.
    if (!C.Canvas || !Visible(this, C, false))
        return 0;
    ApplyStyle(this, C);
    const std::string label = C.DrawTexts ? IconLabel(this, C) : std::string();
    C.PointEncoding = GetPointEncoding();
    const int32_t n = DrawShapeLabels(GetMapData(), C, label);
    if (n > 0)
        AddDrawnObject(C, this);
    return n;
}

namespace {

bool WalksInto(TKCItem* Item, const TKDrawContext& C)
{
    if (auto* mo = dynamic_cast<TKMO*>(Item))
        return mo->DrawsChildren(C);
    // Items that are not map objects, such as plain folders, have no switch of their own and are
    // always entered.
    return true;
}

// Visits a parent before its children, so children are drawn over it. Whether Visit drew the child
// does not matter for the descent; only WalksInto decides. Visit is passed on as an lvalue, so
// every level uses the same callable and the caller's captured total.
template <class F> void WalkTree(TKCItem* Item, const TKDrawContext& C, F&& Visit)
{
    TKC* c = Item->AsContainer();
    if (!c)
        return;
    for (int32_t i = 0; i < c->GetCount(); ++i) {
        TKCItem* child = c->GetItem(i);
        if (!child)
            continue;
        Visit(child);
        if (child->AsContainer() && WalksInto(child, C))
            WalkTree(child, C, Visit);
    }
}

} // namespace

int32_t TKMO::DrawTree(TKDrawContext& C)
{
    if (C.Canvas)
        C.Canvas->Font.Style = 0;
    int32_t result = DrawMapObject(this, C);
    // The children are walked even if this object itself was not drawn, for instance because it is
    // hidden or outside its scale range.
    if (DrawsChildren(C))
        WalkTree(this, C, [&](TKCItem* child) { result += DrawMapObject(child, C); });
    // Labels wait until the whole subtree has been drawn, so that no later shape covers them.
    // Their counts are added to the same result, so an object drawn in both passes contributes
    // twice.
    if (C.LabelsSecondPass && C.DrawTexts) {
        result += DrawLabelsOnly(C);
        if (DrawsChildren(C))
            WalkTree(this, C, [&](TKCItem* child) {
                if (auto* mo = dynamic_cast<TKMO*>(child))
                    result += mo->DrawLabelsOnly(C);
            });
    }
    return result;
}

TRegion TextPartRegion(TKMO* MO, int32_t Part, TKDrawContext& C)
{
    const TKShapeRecord* rec = MO ? MO->GetMapData() : nullptr;
    if (!rec || !C.Canvas || GetShapePartKind(rec, Part) != skStretchedText ||
        !GetShapePartData(rec, Part))
        return {};
    // DrawTextPart takes its rectangle and font from the context and canvas, so both are set
    // before the path is opened. PartRect keeps this part's bounds afterwards; only ClipText is
    // restored.
    C.PartRect = GetShapePartBounds(rec, Part);
    MO->ApplyFont(*C.Canvas, C.Monochrome);
    const bool clip = C.ClipText;
    C.ClipText = false;
    C.Canvas->BeginPath();
    DrawTextPart(GetShapePartData(rec, Part), GetShapePartDataSize(rec, Part), skStretchedText, C);
    C.Canvas->EndPath();
    C.ClipText = clip;
    // Only the screen and a margin around it can be hit or framed; a text zoomed far past
    // the screen would otherwise cost a region as tall as the text.
    const TRect& s = C.ScreenRect;
    // The differences are taken in 64 bits because the screen edges may lie too far apart for 32.
    // A screen of 800 by 600 at the origin gives a limit from -800, -600 to 1600, 1200, and sat
    // holds extreme edges within the int32 range.
    const int64_t w = int64_t(s.Right) - s.Left, h = int64_t(s.Bottom) - s.Top;
    const auto sat = [](int64_t V) { return int32_t(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
    return C.Canvas->PathToRegion(
        TRect(sat(s.Left - w), sat(s.Top - h), sat(s.Right + w), sat(s.Bottom + h)));
}
