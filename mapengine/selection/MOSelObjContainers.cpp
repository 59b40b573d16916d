/*
 * Keeps the list of picked map objects with part counts per group, and edits or queries their
 * parts by walking them. A change entry stores its argument in a field, then RunChange calls
 * ApplyOperation, which steps through the admitted parts with AdvanceWalk and passes each one to
 * ApplyToObject. Gathers take the same path without update brackets and leave their answer in the
 * change count or the value list. The cached counts set the number of steps in advance, so they
 * have to agree with what SelFilterAdmits lets through. An observer on each object takes it out of
 * the list when it is destroyed.
 */
#include "mapengine/selection/MOSelObjContainers.h"

#include "itemframework/items/KObserverManager.h"
#include "mapengine/objects/KMO.h"
#include "mapengine/geometry/KPolygonMath.h"

#include <algorithm>

namespace {

bool IsLinePartKind(uint8_t Kind)
{
    return Kind == skPolygon || Kind == skPolyline || Kind == skPolypoint;
}

// The attribute is the icon number plus one, so 5 means icon 4; 0 and 0xFFFF both mean that the
// point has no icon and counts as a text.
bool HasIconAttribute(uint16_t Attribute)
{
    return Attribute != 0 && Attribute != 0xFFFF;
}

// Registering and deregistering both build their callback here, so they name the same object and
// method pair.
TKObserverCallback DestroyCallback(TMOSelObjContainers* Self)
{
    return TKObserverCallback(Self, &TMOSelObjContainers::ObjectChanged);
}

} // namespace

// Has to sort parts exactly as TMOSelObjContainer::CountParts does. If it admitted a part the
// counts leave out, a walk would use up its steps before reaching the last parts. A filter value
// outside the four is treated like spfAll here, but CountOf gives 0 for it, so such a walk takes
// no step.
bool SelFilterAdmits(TMOSelPartFilter Filter, uint8_t Kind, uint16_t Attribute)
{
    switch (Filter) {
    case spfTexts:
        // Only what the text count counts, so a walk of texts never spends its steps on the
        // labels of icon points.
        return Kind == skStretchedText || (Kind == skTextPoint && !HasIconAttribute(Attribute));
    case spfIconPoints:
        return Kind == skTextPoint && HasIconAttribute(Attribute);
    case spfLineParts:
        return IsLinePartKind(Kind);
    default:
        return IsLinePartKind(Kind) || Kind == skTextPoint || Kind == skStretchedText;
    }
}

TMOSelObjContainer::TMOSelObjContainer(TKMO* Object) : Object(Object)
{
    CountParts();
}

// Parts are numbered from 1, and kinds outside the groups are left out of every count. A record
// with kinds 1, 5 with attribute 0, 5 with attribute 8, and 6 gives LineParts 1, Texts 2 and
// IconPoints 1. The selection's totals are not touched, so whoever recounts a listed container
// must rebuild them too, as RecountAll does.
void TMOSelObjContainer::CountParts()
{
    Texts = IconPoints = LineParts = 0;
    const TKShapeRecord* rec = Object ? Object->GetMapData() : nullptr;
    const int32_t n = ShapePartCount(rec);
    for (int32_t i = 1; i <= n; ++i) {
        const uint8_t kind = GetShapePartKind(rec, i);
        if (IsLinePartKind(kind))
            ++LineParts;
        else if (kind == skStretchedText)
            ++Texts;
        else if (kind == skTextPoint) {
            if (HasIconAttribute(ShapePartAttribute(rec, i)))
                ++IconPoints;
            else
                ++Texts;
        }
    }
}

// Answers from the cached counts without reading the shape record. With Texts 2, IconPoints 1 and
// LineParts 3, spfAll gives 6 and spfTexts gives 2.
int32_t TMOSelObjContainer::CountOf(TMOSelPartFilter Filter) const
{
    switch (Filter) {
    case spfAll:
        return Parts();
    case spfTexts:
        return Texts;
    case spfIconPoints:
        return IconPoints;
    case spfLineParts:
        return LineParts;
    default:
        return 0;
    }
}

TMOSelObjContainers::TMOSelObjContainers() = default;

// Both links hold a pointer to this selection: the observer registrations that Clear removes, and
// the map view that SetMapper(nullptr) lets go.
TMOSelObjContainers::~TMOSelObjContainers()
{
    Clear();
    SetMapper(nullptr);
}

// Selection.

bool TMOSelObjContainers::AddObject(TKCItem* Item)
{
    // A null item or one of another class comes out of the cast as null and is refused. Refusing
    // an object already listed keeps its parts from being counted and edited twice.
    auto* mo = dynamic_cast<TKMO*>(Item);
    if (!mo || FindContainer(mo) || ShapePartCount(mo->GetMapData()) < 1)
        return false;
    // The container counts its parts as it is built, so the totals can be raised from it at once.
    // OnChange is left to the caller, which lets a whole list of items raise a single event.
    FContainers.push_back(std::make_unique<TMOSelObjContainer>(mo));
    ++FListVersion;
    AddTotals(*FContainers.back());
    Observe(mo, true);
    return true;
}

// Choosing the one object that is already selected, without Add, still fires OnChange, because the
// clearing alone counts as a change. Select(nullptr, false) on an empty selection fires nothing.
void TMOSelObjContainers::Select(TKCItem* Item, bool Add)
{
    bool changed = false;
    if (!Add && !FContainers.empty()) {
        Clear();
        changed = true;
    }
    if (Item && AddObject(Item))
        changed = true;
    if (changed)
        Changed();
}

// However many items are added, OnChange fires at most once, after the last of them.
void TMOSelObjContainers::Select(const TKCItemList& Items, bool Add)
{
    bool changed = false;
    if (!Add && !FContainers.empty()) {
        Clear();
        changed = true;
    }
    for (TKCItem* item : Items)
        if (item && AddObject(item))
            changed = true;
    if (changed)
        Changed();
}

// Works from the pointer and the stored counts alone and reads nothing from the object, so
// ObjectChanged can use it for one that is being destroyed.
void TMOSelObjContainers::Deselect(TKMO* Object)
{
    if (!Object)
        return;
    Observe(Object, false);
    const auto it = std::find_if(FContainers.begin(), FContainers.end(),
                                 [Object](const auto& C) { return C->Object == Object; });
    if (it == FContainers.end())
        return;
    // The counts have to be taken off before erase frees the container that holds them.
    RemoveTotals(**it);
    FContainers.erase(it);
    ++FListVersion;
    Changed();
}

// The version moves only when something was removed, so clearing an empty selection does not end a
// running walk. Select relies on the missing event here to report clearing and adding as one
// change.
void TMOSelObjContainers::Clear()
{
    for (const auto& c : FContainers)
        Observe(c->Object, false);
    if (!FContainers.empty())
        ++FListVersion;
    FContainers.clear();
    FPartCount = FTextCount = FIconPointCount = FLinePartCount = 0;
}

void TMOSelObjContainers::ObjectChanged(TKObservedItem* Subject, TKObservedItem*, int32_t Flags)
{
    if (!(Flags & cfDestroying))
        return;
    // The object is being destroyed: its own class is gone already, so it is found by address.
    for (const auto& c : FContainers)
        if (static_cast<TKObservedItem*>(c->Object) == Subject) {
            // Deselect erases from the list this loop runs over, so the loop must not go on
            // afterwards.
            Deselect(c->Object);
            return;
        }
}

// Registration asks for cfDestroying only, so ordinary edits of a selected object are not reported
// here. Deregistration is skipped when AccessInstance returns no manager.
void TMOSelObjContainers::Observe(TKMO* Object, bool On)
{
    if (On)
        TKObserverManager::Instance()->RegisterObserver(this, Object, DestroyCallback(this),
                                                        cfDestroying, false);
    else if (TKObserverManager* m = TKObserverManager::AccessInstance(0))
        m->DeregisterObserver(this, Object, DestroyCallback(this));
}

// The four totals equal the sums over all listed containers. RemoveTotals must therefore see the
// same counts that were added here; a container recounted in between would leave the totals off.
void TMOSelObjContainers::AddTotals(const TMOSelObjContainer& C)
{
    FPartCount += C.Parts();
    FTextCount += C.Texts;
    FIconPointCount += C.IconPoints;
    FLinePartCount += C.LineParts;
}

void TMOSelObjContainers::RemoveTotals(const TMOSelObjContainer& C)
{
    FPartCount -= C.Parts();
    FTextCount -= C.Texts;
    FIconPointCount -= C.IconPoints;
    FLinePartCount -= C.LineParts;
}

// Starts again from zero instead of subtracting, since CountParts overwrites the old counts that a
// subtraction would need.
void TMOSelObjContainers::RecountAll()
{
    FPartCount = FTextCount = FIconPointCount = FLinePartCount = 0;
    for (const auto& c : FContainers) {
        c->CountParts();
        AddTotals(*c);
    }
}

// Callers fire this last, so a handler sees the finished list and totals. Calling an empty
// std::function would throw, hence the test.
void TMOSelObjContainers::Changed()
{
    if (OnChange)
        OnChange(this);
}

// The selection keeps ownership. The pointer stays valid while other objects are added, because
// the list may move its unique_ptrs but not the containers; it dies when its object leaves the
// selection.
TMOSelObjContainer* TMOSelObjContainers::GetContainer(int32_t Index) const
{
    if (Index < 0 || Index >= GetCount())
        return nullptr;
    return FContainers[size_t(Index)].get();
}

TMOSelObjContainer* TMOSelObjContainers::FindContainer(const TKCItem* Object) const
{
    for (const auto& c : FContainers)
        if (c->Object == Object)
            return c.get();
    return nullptr;
}

int32_t TMOSelObjContainers::CountOfClass(TKCItemClass Cls, bool Exact) const
{
    int32_t n = 0;
    for (const auto& c : FContainers) {
        const TKCClassInfo& own = c->Object->ClassType();
        // Exact compares the addresses of the class records, so a derived class does not match;
        // otherwise any descendant of Cls counts as well.
        if (Exact ? &own == Cls : own.InheritsFrom(Cls))
            ++n;
    }
    return n;
}

// First means first in the order of selection; the class test is the same as in CountOfClass.
TKMO* TMOSelObjContainers::FirstOfClass(TKCItemClass Cls, bool Exact) const
{
    for (const auto& c : FContainers) {
        const TKCClassInfo& own = c->Object->ClassType();
        if (Exact ? &own == Cls : own.InheritsFrom(Cls))
            return c->Object;
    }
    return nullptr;
}

void TMOSelObjContainers::GetObjects(TKCItemList* List) const
{
    if (!List)
        return;
    List->clear();
    for (const auto& c : FContainers)
        List->push_back(c->Object);
}

// Parts.

int32_t TMOSelObjContainers::CountParts(TMOSelPartFilter Filter) const
{
    int32_t n = 0;
    for (const auto& c : FContainers)
        n += c->CountOf(Filter);
    return n;
}

// A new walk starts at object 0, part 0, and the increment on entry brings it to part 1. With the
// line filter and two objects holding line, text and line, the calls stop at object 0 part 1, then
// at object 1 part 1, then return false. From then on the object index stays past the end, so
// further calls also return false.
bool TMOSelObjContainers::AdvanceWalk(TMOSelPartWalk& W) const
{
    ++W.PartIndex;
    while (W.ObjectIndex >= 0 && W.ObjectIndex < GetCount()) {
        TKMO* mo = FContainers[size_t(W.ObjectIndex)]->Object;
        TKShapeRecord* rec = mo->MapDataBuffer();
        const int32_t n = ShapePartCount(rec);
        for (; W.PartIndex <= n; ++W.PartIndex) {
            TKShapePart* part = ShapePartHeader(rec, W.PartIndex);
            if (SelFilterAdmits(W.Filter, ShapePartKindOf(part), ShapePartAttribute(part))) {
                W.Record = rec;
                W.Part = part;
                return true;
            }
        }
        ++W.ObjectIndex;
        // Set to 1 and not 0, because the increment happens once per call and not again for the
        // next object.
        W.PartIndex = 1;
    }
    W.Record = nullptr;
    W.Part = nullptr;
    return false;
}

void TMOSelObjContainers::GetBounds(TMOSelPartFilter Filter, TKMapRect& Rect) const
{
    Rect = EmptyMapRect;
    TMOSelPartWalk w;
    w.Filter = Filter;
    const int32_t steps = CountParts(Filter);
    for (int32_t step = 1; step <= steps && AdvanceWalk(w); ++step)
        Rect = UnionMapRects(Rect, ShapePartBoundsOf(w.Part));
}

// Takes the first line part in walk order whose nearest vertex is close enough; a later part may
// have a closer one. PartFilter plays no role. With HandleSize 2 and a view scale of 0.5 the
// tolerance is 4 map units.
int32_t TMOSelObjContainers::FindVertex(const TKMapPoint& MapPoint, TKMO*& Object,
                                        int32_t& Part) const
{
    Object = nullptr;
    Part = 0;
    const double tolerance = PickTolerance();
    TMOSelPartWalk w;
    w.Filter = spfLineParts;
    const int32_t steps = CountParts(spfLineParts);
    for (int32_t step = 1; step <= steps && AdvanceWalk(w); ++step) {
        TKMapPoint vertex;
        double distance = 0;
        const int32_t i = NearestShapeVertex(w.Record, w.PartIndex, MapPoint, vertex, distance);
        if (i > 0 && distance <= tolerance) {
            Object = FContainers[size_t(w.ObjectIndex)]->Object;
            Part = w.PartIndex;
            return i;
        }
    }
    return -1;
}

// Edit engine.

namespace {

// The update brackets of one walk, closed on every path out of it. An observer told of one
// object's changes may free another selected object; its guard then says so.
class TUpdateBrackets {
public:
    void Open(TKMO* Object)
    {
        Object->BeginUpdate();
        FObjects.push_back(Object);
        FGuards.push_back(std::make_unique<TKAliveGuard>(Object));
    }
    // All updates are ended before any guard goes, since each EndUpdate can free an object further
    // down the list and only its guard can tell. The guards are then released newest first, an
    // order that a vector's own destructor does not promise.
    ~TUpdateBrackets()
    {
        for (size_t i = 0; i < FObjects.size(); ++i)
            if (!FGuards[i]->Dead())
                FObjects[i]->EndUpdate();
        while (!FGuards.empty())
            FGuards.pop_back();
    }

private:
    std::vector<TKMO*> FObjects;
    std::vector<std::unique_ptr<TKAliveGuard>> FGuards;
};

} // namespace

// Step counts parts, even those skipped under OncePerObject. Two objects with 3 and 2 admitted
// parts call the worker at steps 1 and 4, and an object without an admitted part is not reached at
// all. The first call therefore has step 1, which GatherValue uses to start afresh.
void TMOSelObjContainers::ApplyOperation(TMOSelPartFilter Filter, TMOSelEditOp Op,
                                         const TMOSelWorker& Worker, bool Bracket,
                                         bool OncePerObject)
{
    if (!Worker)
        return;
    // Locals are destroyed in reverse order, so this must stay declared ahead of recount for the
    // brackets to close after the recount. Every selected object is bracketed, even one the filter
    // passes over.
    TUpdateBrackets brackets;
    if (Bracket)
        for (const auto& c : FContainers)
            brackets.Open(c->Object);
    // Part kinds and icons move parts between groups: counted again before the brackets
    // close, so that observers read the new totals and later walks visit every part.
    struct TRecount {
        TMOSelObjContainers* Self;
        bool On;
        ~TRecount()
        {
            if (On)
                Self->RecountAll();
        }
    } recount{this, Op == seoPartKind || Op == seoIcon};

    FChangeCount = 0;
    TMOSelPartWalk w;
    w.Filter = Filter;
    // Fixed before the first call, so parts that a worker adds cannot prolong the walk.
    const int32_t steps = CountParts(Filter);
    const uint32_t version = FListVersion;
    TKMO* previous = nullptr;
    for (int32_t step = 1; step <= steps; ++step) {
        // A worker's edit may lead to objects being deselected. The walk's object index and step
        // count would then no longer fit the list, so the version is checked before the list is
        // touched again.
        if (FListVersion != version || !AdvanceWalk(w))
            break;
        TKMO* mo = FContainers[size_t(w.ObjectIndex)]->Object;
        if (OncePerObject && mo == previous)
            continue;
        previous = mo;
        Worker(mo, step, w, Op);
    }
}

bool TMOSelObjContainers::RunChange(TMOSelEditOp Op, bool OncePerObject)
{
    return RunChange(Op, OncePerObject, PartFilter);
}

// The brackets have closed by the time the count is read, so observers have been told before the
// entry returns.
bool TMOSelObjContainers::RunChange(TMOSelEditOp Op, bool OncePerObject, TMOSelPartFilter Filter)
{
    ApplyOperation(
        Filter, Op,
        [this](TKMO* Object, int32_t Step, TMOSelPartWalk& Walk, TMOSelEditOp O) {
            ApplyToObject(Object, Step, Walk, O);
        },
        true, OncePerObject);
    return FChangeCount > 0;
}

// Nothing is edited, so no brackets are opened. Part kinds differ within an object and need a call
// per part; the other values belong to the object, and one call is enough. Clearing the list first
// makes a walk that visits nothing answer with no values.
int32_t TMOSelObjContainers::RunGather(TMOSelPartFilter Filter, TMOSelEditOp Op)
{
    FValueList.clear();
    ApplyOperation(
        Filter, Op,
        [this](TKMO* Object, int32_t Step, TMOSelPartWalk& Walk, TMOSelEditOp O) {
            ApplyToObject(Object, Step, Walk, O);
        },
        false, Op != seoGatherPartKinds);
    return FChangeCount;
}

void TMOSelObjContainers::GatherValue(int32_t Step, TMOSelEditOp Op, TKMO* Object,
                                      const TMOSelPartWalk& Walk)
{
    // Kinds above 15 and styles outside 0..7 lie beyond the sets: each counts anew.
    auto gatherInSet = [&](auto& Set, int32_t Value, int32_t Max, uint8_t& First) {
        using TSet = std::remove_reference_t<decltype(Set)>;
        const bool inRange = Value >= 0 && Value <= Max;
        if (Step == 1) {
            FChangeCount = 1;
            First = uint8_t(Value);
            Set = inRange ? TSet(1u << Value) : TSet(0);
            return;
        }
        if (!inRange) {
            ++FChangeCount;
        } else if (!(Set & (1u << Value))) {
            ++FChangeCount;
            Set = TSet(Set | (1u << Value));
        }
    };
    auto gatherInList = [&](int32_t Value) {
        if (Step == 1) {
            // The count stays at 1 however many values follow; the number of distinct ones is the
            // size of FValueList.
            FChangeCount = 1;
            FValueList.clear();
        }
        if (std::find(FValueList.begin(), FValueList.end(), Value) == FValueList.end())
            FValueList.push_back(Value);
    };
    switch (Op) {
    case seoGatherPartKinds:
        gatherInSet(FKindSet, ShapePartKindOf(Walk.Part), 15, FParamKind);
        break;
    case seoGatherLineStyles:
        gatherInSet(FLineStyleSet, Object->GetLineStyle(), 7, FParamLineStyle);
        break;
    case seoGatherFillStyles:
        gatherInSet(FFillStyleSet,
                    Object->GetFill() ? int32_t(Object->GetFillStyle()) : int32_t(bsClear), 7,
                    FParamFillStyle);
        break;
    case seoGatherLineWidths:
        gatherInList(Object->GetLineWidth());
        break;
    case seoGatherLineColors:
        gatherInList(int32_t(Object->GetLineColor()));
        break;
    case seoGatherFillColors:
        gatherInList(int32_t(Object->GetFillColor()));
        break;
    default:
        break;
    }
}

// Change entries.

bool TMOSelObjContainers::SetName(const std::string& Text)
{
    FParamText = Text;
    return RunChange(seoName, true);
}

bool TMOSelObjContainers::SetShow(bool Flag)
{
    FParamFlag = Flag;
    return RunChange(seoShow, true);
}

bool TMOSelObjContainers::SetShowScale(double Scale)
{
    FParamReal = Scale;
    return RunChange(seoStartShowScale, true);
}

// Called per part because each part has its own kind. The changed kinds can shift parts between
// groups, so ApplyOperation recounts afterwards.
bool TMOSelObjContainers::SetPartKind(uint8_t Kind)
{
    FParamKind = Kind;
    return RunChange(seoPartKind, false);
}

// The style belongs to the object, so an object with five admitted parts gets one call, not five.
bool TMOSelObjContainers::SetLineStyle(uint8_t Style)
{
    FParamLineStyle = Style;
    return RunChange(seoLineStyle, true);
}

bool TMOSelObjContainers::SetLineWidth(uint8_t Width)
{
    FParamLineWidth = Width;
    return RunChange(seoLineWidth, true);
}

bool TMOSelObjContainers::SetLineColor(TColor Color)
{
    FParamColor = Color;
    return RunChange(seoLineColor, true);
}

bool TMOSelObjContainers::SetFillColor(TColor Color)
{
    FParamColor = Color;
    return RunChange(seoFillColor, true);
}

bool TMOSelObjContainers::SetFillStyle(uint8_t Style)
{
    FParamFillStyle = Style;
    return RunChange(seoFillStyle, true);
}

bool TMOSelObjContainers::SetTextColor(TColor Color)
{
    FParamColor = Color;
    return RunChange(seoTextColor, true);
}

// Ignores PartFilter. A point whose attribute becomes 0 counts as a text after the recount, so a
// later SetIcon does not visit it.
bool TMOSelObjContainers::SetIcon(uint16_t Attribute)
{
    FParamIcon = Attribute;
    return RunChange(seoIcon, false, spfIconPoints);
}

// Shares FParamText with SetName and SetTextFont; the operation code tells the worker which use is
// meant.
bool TMOSelObjContainers::SetText(const std::string& Text, bool AlsoName)
{
    FParamText = Text;
    FParamFlag = AlsoName;
    return RunChange(seoText, false);
}

bool TMOSelObjContainers::SetTextFont(const std::string& FontName)
{
    FParamText = FontName;
    return RunChange(seoTextFont, true);
}

// One call per object, made with the walk standing on that object's first admitted part.
bool TMOSelObjContainers::AddPoint(const TKMapPoint& MapPoint)
{
    FParamPoint = MapPoint;
    return RunChange(seoAddVertex, true);
}

bool TMOSelObjContainers::InsertPoint(const TKMapPoint& MapPoint)
{
    FParamPoint = MapPoint;
    return RunChange(seoInsertVertex, true);
}

bool TMOSelObjContainers::DeletePoint(const TKMapPoint& MapPoint)
{
    FParamPoint = MapPoint;
    // Worked out once before the walk, so every object is tested with the same tolerance.
    FParamReal = PickTolerance();
    return RunChange(seoDeleteVertex, true);
}

bool TMOSelObjContainers::MoveBy(int32_t DX, int32_t DY)
{
    FParamDX = DX;
    FParamDY = DY;
    return RunChange(seoMove, false);
}

bool TMOSelObjContainers::Rotate(int32_t Degrees)
{
    FParamAngle = Degrees;
    return RunChange(seoRotate, false);
}

// The two factors use FParamReal and FParamReal2; the first also serves SetShowScale and
// DeletePoint, so it holds a value for the current walk only.
bool TMOSelObjContainers::Scale(double SX, double SY)
{
    FParamReal = SX;
    FParamReal2 = SY;
    return RunChange(seoScale, false);
}

bool TMOSelObjContainers::BringToFront()
{
    return RunChange(seoBringToFront, true);
}

bool TMOSelObjContainers::SendToBack()
{
    return RunChange(seoSendToBack, true);
}

// Gathering entries.

int32_t TMOSelObjContainers::GetPartKinds(TMOSelPartFilter Filter, uint8_t& First)
{
    const int32_t n = RunGather(Filter, seoGatherPartKinds);
    First = FParamKind;
    return n;
}

int32_t TMOSelObjContainers::GetLineStyles(TMOSelPartFilter Filter, uint8_t& First)
{
    const int32_t n = RunGather(Filter, seoGatherLineStyles);
    First = FParamLineStyle;
    return n;
}

int32_t TMOSelObjContainers::GetFillStyles(TMOSelPartFilter Filter, uint8_t& First)
{
    const int32_t n = RunGather(Filter, seoGatherFillStyles);
    First = FParamFillStyle;
    return n;
}

// Returns the size of the list, not RunGather's count, which stays at 1 for list values. First is
// left untouched when nothing was visited.
int32_t TMOSelObjContainers::GetLineWidths(TMOSelPartFilter Filter, uint8_t& First)
{
    RunGather(Filter, seoGatherLineWidths);
    if (!FValueList.empty())
        First = uint8_t(FValueList.front());
    return int32_t(FValueList.size());
}

int32_t TMOSelObjContainers::GetLineColors(TMOSelPartFilter Filter, TColor& First)
{
    RunGather(Filter, seoGatherLineColors);
    if (!FValueList.empty())
        First = TColor(FValueList.front());
    return int32_t(FValueList.size());
}

// The object's fill colour is gathered whether or not its fill is on, unlike the fill style.
int32_t TMOSelObjContainers::GetFillColors(TMOSelPartFilter Filter, TColor& First)
{
    RunGather(Filter, seoGatherFillColors);
    if (!FValueList.empty())
        First = TColor(FValueList.front());
    return int32_t(FValueList.size());
}
