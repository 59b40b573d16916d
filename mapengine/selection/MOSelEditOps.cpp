// The worker of the selection's edit walks: one operation on one visited part.

#include "mapengine/selection/MOSelObjContainers.h"

#include "itemframework/items/KC.h"
#include "mapengine/objects/KAdjustableMO.h"
#include "mapengine/geometry/KShapeEdit.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Sent by the text and vertex edits made directly in the record; changes of looks alone send
// cfGraphics.
constexpr int32_t cfGraphicsValue = cfGraphics | cfValue; // $42

// A copy and not a pointer, so it can still be compared after an edit has changed or moved the
// buffer. An object without a record gives an empty vector.
std::vector<uint8_t> RecordBytes(const TKMO* Object)
{
    const TKShapeRecord* rec = Object->GetMapData();
    const uint32_t used = Object->MapDataUsed();
    return rec ? std::vector<uint8_t>(rec, rec + used) : std::vector<uint8_t>();
}

// Points to the object's buffer as it is now (an edit may have grown and moved it).
void RefreshWalk(TKMO* Object, TMOSelPartWalk& Walk)
{
    Walk.Record = Object->MapDataBuffer();
    Walk.Part = ShapePartHeader(Walk.Record, Walk.PartIndex);
}

} // namespace

// Carries out one operation on the part the walk stands on. The FParam fields hold its arguments
// and are shared: FParamReal is a show scale, a scaling factor or a vertex argument, depending on
// Op. Most cases compare before they set, so FChangeCount counts real changes, and an object
// visited once for each of its parts has its name changed and counted only once.
void TMOSelObjContainers::ApplyToObject(TKMO* Object, int32_t Step, TMOSelPartWalk& Walk,
                                        TMOSelEditOp Op)
{
    if (!Object)
        return;
    // An earlier step may have grown this same object's buffer, which would leave the walk's
    // pointers behind.
    RefreshWalk(Object, Walk);
    if (!Walk.Part)
        return;
    // Null for other kinds of object. Adjustable ones are changed through their own methods, the
    // rest by writing to the part in the record.
    auto* adjustable = dynamic_cast<TKAdjustableMO*>(Object);
    // For the edits that write to the record or reorder the owner's children directly: they have
    // to report the change themselves.
    auto graphicsChanged = [&] {
        Object->Notify(Object, cfGraphics);
        ++FChangeCount;
    };

    switch (Op) {
    case seoName:
        if (Object->GetName() != FParamText) {
            Object->SetName(FParamText);
            ++FChangeCount;
        }
        break;
    case seoShow:
        if (Object->GetShow() != FParamFlag) {
            Object->SetShow(FParamFlag);
            ++FChangeCount;
        }
        break;
    case seoStartShowScale:
        if (Object->GetStartShowScale() != FParamReal) {
            Object->SetStartShowScale(FParamReal);
            ++FChangeCount;
        }
        break;
    case seoPartKind:
        if (adjustable) {
            if (adjustable->GetMOType() != FParamKind) {
                adjustable->RetypeMO(FParamKind);
                ++FChangeCount;
            }
        } else
            EditPart(Object, Walk, Op);
        break;
    case seoLineStyle:
        if (Object->GetLineStyle() != FParamLineStyle) {
            Object->SetLineStyle(FParamLineStyle);
            ++FChangeCount;
        }
        break;
    case seoLineWidth:
        if (Object->GetLineWidth() != FParamLineWidth) {
            Object->SetLineWidth(FParamLineWidth);
            ++FChangeCount;
        }
        break;
    case seoLineColor:
        if (Object->GetLineColor() != FParamColor) {
            Object->SetLineColor(FParamColor);
            ++FChangeCount;
        }
        break;
    case seoFillColor:
        if (Object->GetFillColor() != FParamColor) {
            Object->SetFillColor(FParamColor);
            ++FChangeCount;
        }
        break;
    case seoFillStyle:
        if (Object->GetFillStyle() != FParamFillStyle) {
            // The fill is switched along with its style: bsClear turns it off, any other style
            // turns it on.
            Object->SetFill(FParamFillStyle != bsClear);
            Object->SetFillStyle(FParamFillStyle);
            ++FChangeCount;
        }
        break;
    case seoTextColor:
        if (Object->GetTextColor() != FParamColor) {
            Object->SetTextColor(FParamColor);
            ++FChangeCount;
        }
        break;
    case seoIcon:
        EditPart(Object, Walk, Op);
        break;
    case seoText:
        if (adjustable && adjustable->GetText() != FParamText) {
            adjustable->SetText(FParamText);
            // An object that holds no text part keeps its name and reports no change.
            if (adjustable->GetText() == FParamText) {
                // Here the flag asks for the name to follow the text; for seoShow the same field
                // is the visibility.
                if (FParamFlag)
                    adjustable->SetName(FParamText);
                ++FChangeCount;
            }
        } else
            EditPart(Object, Walk, Op);
        break;
    case seoTextFont:
        if (Object->GetTextFont() != FParamText) {
            Object->SetTextFont(FParamText);
            ++FChangeCount;
        }
        break;
    case seoAddVertex:
    case seoInsertVertex:
    case seoDeleteVertex:
        EditVertices(Object, Walk, Op);
        break;
    case seoMove:
        // Nothing is compared first, so a move by 0 and 0 still notifies and counts as a change.
        // The same holds for rotating and scaling below.
        OffsetShapePart(Walk.Record, Walk.PartIndex, FParamDX, FParamDY, true);
        Object->ShapeEdited(Object, 4);
        graphicsChanged();
        break;
    case seoRotate: {
        // FParamAngle is in degrees and the rotation takes radians: 90 becomes about 1.5708.
        const double angle = FParamAngle / 180.0 * std::numbers::pi;
        // The centre is that of the part's own bounds, so several selected parts each turn in
        // place and not round a common point.
        const TKMapPoint centre = MapRectCenter(ShapePartBoundsOf(Walk.Part));
        RotateShapePart(Walk.Record, Walk.PartIndex, centre, angle, true, true, true);
        graphicsChanged();
        break;
    }
    case seoScale: {
        // Scaled about its own centre, a part keeps its position while its size changes, with one
        // factor for each of the two directions.
        const TKMapPoint origin = MapRectCenter(ShapePartBoundsOf(Walk.Part));
        ScaleShapePart(Walk.Record, Walk.PartIndex, origin, FParamReal, FParamReal2, true);
        graphicsChanged();
        break;
    }
    case seoBringToFront:
    case seoSendToBack:
        if (TKC* owner = Object->GetOwner(); owner && owner->GetCount() > 0) {
            // The last child is the front one and the first the back: among 5 children, index 4 is
            // the front. A negative result from MoveChild is not counted, and an object without an
            // owner has no order to change.
            const int32_t index = Op == seoBringToFront ? owner->GetCount() - 1 : 0;
            if (owner->MoveChild(Object, index) >= 0)
                graphicsChanged();
        }
        break;
    // These cases collect values and leave FChangeCount alone here. They are the only ones that
    // use Step.
    case seoGatherPartKinds:
    case seoGatherLineStyles:
    case seoGatherLineWidths:
    case seoGatherLineColors:
    case seoGatherFillStyles:
    case seoGatherFillColors:
        GatherValue(Step, Op, Object, Walk);
        break;
    }
}

// Writes one part of a non-adjustable object's record directly. Code that may move the buffer has
// to refresh the walk before anything else reads it.
void TMOSelObjContainers::EditPart(TKMO* Object, TMOSelPartWalk& Walk, TMOSelEditOp Op)
{
    TKShapePart* part = Walk.Part;
    const uint8_t kind = ShapePartKindOf(part);
    switch (Op) {
    case seoPartKind:
        // Only kinds below 4 can be changed, and only to 1, 2 or 3: 2 to 3 is carried out, 5 to 3
        // is ignored. The points stay untouched, as nothing but the kind is written.
        if (kind != FParamKind && kind < 4 && FParamKind >= 1 && FParamKind <= 3) {
            // The kind is a 16-bit word: the byte after it becomes 0.
            part[0] = FParamKind;
            part[1] = 0;
            Object->Notify(Object, cfGraphics);
            ++FChangeCount;
        }
        break;
    case seoIcon:
        if (ShapePartAttribute(part) != FParamIcon) {
            SetShapePartFullAttribute(part, int32_t(FParamIcon));
            Object->Notify(Object, cfGraphics);
            ++FChangeCount;
        }
        break;
    case seoText: {
        if (kind != skTextPoint && kind != skStretchedText)
            break;
        // The bytes the new text needs beyond the old: 20 characters over an old text of 12 give
        // 8. Signed arithmetic lets a shorter text come out negative instead of wrapping to a huge
        // size.
        const int64_t growth = int64_t(FParamText.size()) -
                               (int64_t(ShapePartDataLengthOf(part)) - TextPointHeadBytes);
        const int64_t room = int64_t(Object->MapDataCapacity()) - Object->MapDataUsed();
        if (growth > 0 && room < growth) {
            // Asks for 25 bytes more than needed, so a growth of 8 requests 33 and a slightly
            // longer text next time may fit without another move.
            Object->GrowMapData(size_t(growth + 25));
            // From here the local part may point into the old buffer; the code below goes through
            // Walk only.
            RefreshWalk(Object, Walk);
        }
        // Left uncounted: only adjustable objects report a text change.
        if (SetShapePartText(Walk.Record, Object->MapDataCapacity(), Walk.PartIndex, FParamText))
            Object->Notify(Object, cfGraphicsValue);
        RefreshWalk(Object, Walk);
        break;
    }
    default:
        break;
    }
}

// Adds, inserts or deletes one vertex at FParamPoint. Adjustable objects do it through their own
// methods and are judged by comparing the record before and after; for the others the shape
// functions edit the record and report success themselves.
void TMOSelObjContainers::EditVertices(TKMO* Object, TMOSelPartWalk& Walk, TMOSelEditOp Op)
{
    if (auto* adjustable = dynamic_cast<TKAdjustableMO*>(Object)) {
        // Counted only when the shape did change: a point refused is no edit.
        const std::vector<uint8_t> before = RecordBytes(Object);
        if (Op == seoAddVertex)
            adjustable->AddPoint(FParamPoint, true);
        else if (Op == seoInsertVertex)
            adjustable->InsertPoint(FParamPoint, true, -1);
        else
            adjustable->DeleteVertexNear(FParamPoint, true, FParamReal);
        // Compares all used bytes, so a changed coordinate is noticed even when the number of
        // points stays the same.
        if (RecordBytes(Object) != before)
            ++FChangeCount;
        RefreshWalk(Object, Walk);
        return;
    }
    // A new vertex takes 8 bytes: with 396 used of 400 the sum is 404 and the buffer has to grow
    // first. A deletion needs no room. The 64-bit sum cannot wrap.
    if (Op != seoDeleteVertex && uint64_t(Object->MapDataUsed()) + 8 > Object->MapDataCapacity()) {
        Object->GrowMapData(400);
        RefreshWalk(Object, Walk);
    }
    bool done = false;
    // Tells ShapeEdited what was done: 0 for an added vertex, 1 for an inserted one, 2 for a
    // deleted one. A move of the whole part passes 4.
    int32_t kind = 0;
    switch (Op) {
    case seoAddVertex:
        done = InsertShapeVertex(Walk.Record, Object->MapDataCapacity(), Walk.PartIndex,
                                 FParamPoint, -1);
        kind = 0;
        break;
    case seoInsertVertex:
        done = InsertVertexAtNearestSegment(Walk.Record, Object->MapDataCapacity(), Walk.PartIndex,
                                            FParamPoint);
        kind = 1;
        break;
    // Stands for seoDeleteVertex, the only other operation ApplyToObject sends here.
    default:
        done = DeleteNearestVertex(Walk.Record, Walk.PartIndex, FParamPoint, FParamReal);
        kind = 2;
        break;
    }
    // A refused edit is neither counted nor announced, so nothing is redrawn for it.
    if (!done)
        return;
    ++FChangeCount;
    Object->ShapeEdited(Object, kind);
    Object->Notify(Object, cfGraphicsValue);
}
