#pragma once

// The selection: the map objects picked for editing, their selectable parts counted by group,
// drawn on top of the map, and edited all at once.
//
//     TMOSelObjContainers sel;
//     sel.SetMapper(mapView);              // links back: the view draws the selection
//     sel.SetOnChange([](TMOSelObjContainers* s) { ... });
//     sel.Select(mo, false);               // replaces the selection, fires OnChange
//     sel.PartFilter = spfLineParts;       // every edit entry walks this group
//     if (sel.SetLineColor(clRed)) ...     // true when an object changed
//     uint8_t first;
//     if (sel.GetLineStyles(spfAll, first) == 1) ...  // one common style: first
//
// Every edit is one walk over the selected parts of a group that calls a worker per part (or
// per object). Change entries bracket every object's updates, so observers hear of a command
// once per object, after the whole walk. The edit parameters are fields of the one selection,
// so walks must not nest.

#include "itemframework/items/KCTypes.h"
#include "mapengine/geometry/KMapTypes.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TKCItem;
class TKMO;
class TKMOMapper;
class TKObservedItem;
struct TKDrawContext;

// Which parts a walk visits.
using TMOSelPartFilter = uint8_t;
constexpr TMOSelPartFilter spfAll = 0;        // kinds 1, 2, 3, 5, 6
constexpr TMOSelPartFilter spfTexts = 1;      // kind 6, and kind 5 without an icon
constexpr TMOSelPartFilter spfIconPoints = 2; // kind 5 with an icon
constexpr TMOSelPartFilter spfLineParts = 3;  // kinds 1, 2, 3

// Codes 0 to 20 change objects and count the changes; 21 to 26 gather distinct values.
enum TMOSelEditOp : uint8_t {
    seoName = 0,
    seoShow = 1,
    seoStartShowScale = 2,
    seoPartKind = 3,
    seoLineStyle = 4,
    seoLineWidth = 5,
    seoLineColor = 6,
    seoFillColor = 7,
    seoFillStyle = 8,
    seoTextColor = 9,
    seoIcon = 10,
    seoText = 11,
    seoTextFont = 12,
    seoAddVertex = 13,
    seoInsertVertex = 14,
    seoDeleteVertex = 15,
    seoMove = 16,
    seoRotate = 17,
    seoScale = 18,
    seoBringToFront = 19,
    seoSendToBack = 20,
    seoGatherPartKinds = 21,
    seoGatherLineStyles = 22,
    seoGatherLineWidths = 23,
    seoGatherLineColors = 24,
    seoGatherFillStyles = 25,
    seoGatherFillColors = 26,
};

// Whether a part of Kind with the 16-bit Attribute is visited under Filter.
bool SelFilterAdmits(TMOSelPartFilter Filter, uint8_t Kind, uint16_t Attribute);

// One selected object with its selectable parts counted by group.
class TMOSelObjContainer {
public:
    explicit TMOSelObjContainer(TKMO* Object);

    TKMO* GetMapObject() const { return Object; }
    // Counts the parts of the object's shape record again.
    void CountParts();
    int32_t Parts() const { return Texts + IconPoints + LineParts; }
    // The step count of a walk of Filter over this object.
    int32_t CountOf(TMOSelPartFilter Filter) const;

    TKMO* Object; // not owned
    int32_t Texts = 0;
    int32_t IconPoints = 0;
    int32_t LineParts = 0;
};

// The cursor of one walk. Record and Part are taken afresh at every step, since a worker may
// grow (and so move) the object's buffer.
struct TMOSelPartWalk {
    TMOSelPartFilter Filter = 0;
    int32_t ObjectIndex = 0; // into the selection's list
    int32_t PartIndex = 0;   // from 1 within the object's record
    TKShapeRecord* Record = nullptr;
    TKShapePart* Part = nullptr;
};

class TMOSelObjContainers;

using TMOSelWorker =
    std::function<void(TKMO* Object, int32_t Step, TMOSelPartWalk& Walk, TMOSelEditOp Op)>;
using TMOSelChangeEvent = std::function<void(TMOSelObjContainers* Sender)>;

class TMOSelObjContainers {
public:
    TMOSelObjContainers();
    // Clears (deregistering every observation), then frees both lists.
    ~TMOSelObjContainers();
    TMOSelObjContainers(const TMOSelObjContainers&) = delete;
    TMOSelObjContainers& operator=(const TMOSelObjContainers&) = delete;

    // Selection.

    // Item a map object (anything else is ignored). Without Add a non-empty selection is
    // cleared first, which counts as a change; an object is added when it is not yet selected
    // and has a shape record with at least one part. OnChange fires when anything changed.
    // Select(nullptr, false) empties the selection.
    void Select(TKCItem* Item, bool Add);
    // The map objects of Items; other entries are skipped.
    void Select(const TKCItemList& Items, bool Add);
    void Deselect(TKMO* Object);
    // No event.
    void Clear();
    // The observer callback: an object that is being destroyed leaves the selection.
    void ObjectChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);

    int32_t GetCount() const { return int32_t(FContainers.size()); }
    // Nil for an index out of range.
    TMOSelObjContainer* GetContainer(int32_t Index) const;
    TMOSelObjContainer* FindContainer(const TKCItem* Object) const;
    // Selected objects whose class is Cls, or (Exact false) inherits from it.
    int32_t CountOfClass(TKCItemClass Cls, bool Exact) const;
    TKMO* FirstOfClass(TKCItemClass Cls, bool Exact) const;
    // Empties List and adds every selected object; nothing for no list.
    void GetObjects(TKCItemList* List) const;

    // Each side stores the other and calls the other's setter when it does not yet point back.
    // The view linked before is unlinked when it still points here.
    void SetMapper(TKMOMapper* MapView);
    TKMOMapper* Mapper() const { return FMapper; }
    void SetOnChange(TMOSelChangeEvent Event) { OnChange = std::move(Event); }

    // Totals of the containers' counts.
    int32_t PartCount() const { return FPartCount; }
    int32_t TextCount() const { return FTextCount; }
    int32_t IconPointCount() const { return FIconPointCount; }
    int32_t LinePartCount() const { return FLinePartCount; }
    // Changes counted by the last walk; for the gathering on sets, the distinct values.
    int32_t ChangeCount() const { return FChangeCount; }
    // The distinct values of the last gathering of widths or colours.
    const std::vector<int32_t>& ValueList() const { return FValueList; }

    // Parts.

    int32_t CountParts(TMOSelPartFilter Filter) const;
    // Union of the part bounds of every visited part; EmptyMapRect when none.
    void GetBounds(TMOSelPartFilter Filter, TKMapRect& Rect) const;
    // Nothing without a map view. An empty extent (of PartFilter) is reported in a message box.
    void ZoomToSelection(bool CentreOnly);
    // The vertex (from 1) of the first line part within HandleSize pixels of MapPoint, with its
    // object and part; -1 when none.
    int32_t FindVertex(const TKMapPoint& MapPoint, TKMO*& Object, int32_t& Part) const;
    // Frames the parts of PartFilter with a caption; the map view calls it after the map.
    void Draw(TKDrawContext& Context);
    // The caption of the last drawing ("3 item(s); Total Length=1.25km"); empty when it drew
    // none.
    const std::string& LastCaption() const { return FCaption; }

    // Edit engine.

    void ApplyOperation(TMOSelPartFilter Filter, TMOSelEditOp Op, const TMOSelWorker& Worker,
                        bool Bracket, bool OncePerObject);
    // The worker of every entry below.
    void ApplyToObject(TKMO* Object, int32_t Step, TMOSelPartWalk& Walk, TMOSelEditOp Op);

    // Change entries: true when an object changed.
    bool SetName(const std::string& Text);
    bool SetShow(bool Flag);
    bool SetShowScale(double Scale);
    bool SetPartKind(uint8_t Kind);
    bool SetLineStyle(uint8_t Style);
    bool SetLineWidth(uint8_t Width);
    bool SetLineColor(TColor Color);
    bool SetFillColor(TColor Color);
    bool SetFillStyle(uint8_t Style);
    bool SetTextColor(TColor Color);
    // Icon number + 1, 0 for none; always over the icon points.
    bool SetIcon(uint16_t Attribute);
    bool SetText(const std::string& Text, bool AlsoName);
    bool SetTextFont(const std::string& FontName);
    bool AddPoint(const TKMapPoint& MapPoint);
    bool InsertPoint(const TKMapPoint& MapPoint);
    // Tolerance HandleSize pixels at the view's scale (10 map units without a view).
    bool DeletePoint(const TKMapPoint& MapPoint);
    bool MoveBy(int32_t DX, int32_t DY);
    // Each part turns about the centre of its own bounds.
    bool Rotate(int32_t Degrees);
    // Each part scales about the centre of its own bounds.
    bool Scale(double SX, double SY);
    bool BringToFront();
    bool SendToBack();

    // Gathering entries: the number of distinct values, the first in First (meaningful only
    // when the answer is at least 1).
    int32_t GetPartKinds(TMOSelPartFilter Filter, uint8_t& First);
    int32_t GetLineStyles(TMOSelPartFilter Filter, uint8_t& First);
    int32_t GetLineWidths(TMOSelPartFilter Filter, uint8_t& First);
    int32_t GetLineColors(TMOSelPartFilter Filter, TColor& First);
    int32_t GetFillStyles(TMOSelPartFilter Filter, uint8_t& First);
    int32_t GetFillColors(TMOSelPartFilter Filter, TColor& First);

    // Settings.
    TMOSelPartFilter PartFilter = spfAll;
    bool ShowAreaDistance = true;
    TColor BorderColor = 65280; // pure green
    int32_t TextSize = 10;      // caption font size
    int32_t FirstHandleSize = 4;
    // Pixels: the vertex handles and the pick tolerance of vertex edits.
    int32_t HandleSize = 2;
    TMOSelChangeEvent OnChange;

private:
    // Adds Object when it is selectable and not yet selected; true when it was added.
    bool AddObject(TKCItem* Item);
    void RemoveTotals(const TMOSelObjContainer& C);
    void AddTotals(const TMOSelObjContainer& C);
    void Changed();
    void Observe(TKMO* Object, bool On);
    // The next admitted part from Walk's position; false when there is none.
    bool AdvanceWalk(TMOSelPartWalk& Walk) const;
    // A change walk with PartFilter (or Filter) inside update brackets.
    bool RunChange(TMOSelEditOp Op, bool OncePerObject);
    bool RunChange(TMOSelEditOp Op, bool OncePerObject, TMOSelPartFilter Filter);
    int32_t RunGather(TMOSelPartFilter Filter, TMOSelEditOp Op);
    // Map units of HandleSize pixels at the view's scale.
    double PickTolerance() const;
    void GatherValue(int32_t Step, TMOSelEditOp Op, TKMO* Object, const TMOSelPartWalk& Walk);
    // Operations 3, 10 and 11 on the walk's current part itself.
    void EditPart(TKMO* Object, TMOSelPartWalk& Walk, TMOSelEditOp Op);
    void EditVertices(TKMO* Object, TMOSelPartWalk& Walk, TMOSelEditOp Op);
    // Operations 3 and 10 can move a part to another group: every container counts again.
    void RecountAll();

    std::vector<std::unique_ptr<TMOSelObjContainer>> FContainers;
    TKMOMapper* FMapper = nullptr;
    int32_t FPartCount = 0;
    int32_t FTextCount = 0;
    int32_t FIconPointCount = 0;
    int32_t FLinePartCount = 0;
    int32_t FChangeCount = 0;
    std::vector<int32_t> FValueList;
    std::string FCaption;

    // Edit parameters, set by the entries just before a walk.
    std::string FParamText;
    bool FParamFlag = false;
    int32_t FParamAngle = 0;
    TKMapPoint FParamPoint;
    double FParamReal = 0;
    double FParamReal2 = 0;
    uint8_t FParamKind = 0;
    uint8_t FParamLineStyle = 0;
    uint8_t FParamLineWidth = 0;
    uint8_t FParamFillStyle = 0;
    TColor FParamColor = 0;
    uint16_t FParamIcon = 0;
    int32_t FParamDX = 0;
    int32_t FParamDY = 0;
    // Gather state.
    uint16_t FKindSet = 0;
    uint8_t FLineStyleSet = 0;
    uint8_t FFillStyleSet = 0;
    // Counts changes to the list of containers: a walk whose list changed under it ends.
    uint32_t FListVersion = 0;
};
