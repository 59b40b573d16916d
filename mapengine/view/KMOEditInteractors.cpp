/*
 * Turns presses, moves and releases in a map view into geometry edits on the selection linked to
 * it. Every tool finds the view through SelectionOf and converts pixels with MapPointOf. The point
 * tools handle the event kinds themselves, while move, rotate and scale share TKMOSelectionDrag,
 * which holds the selection from press to release and leaves each step to DragTo. Handled is set
 * where a tool claims the event, and stays as it came for the events it merely watches.
 */
#include "mapengine/view/KMOEditInteractors.h"

#include "itemframework/text/KCGeometry.h"
#include "itemframework/items/KCTypes.h"
#include "mapengine/objects/KMO.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "platform/core/Types.h"

#include <cmath>

namespace {

// The view of an event and the selection linked to it; null when either is missing.
TMOSelObjContainers* SelectionOf(QObject* Sender, TKMOMapper*& View)
{
    // The cast also yields null for a null Sender. View is written even when the result is null.
    View = dynamic_cast<TKMOMapper*>(Sender);
    return View ? View->GetSelection() : nullptr;
}

TKMapPoint MapPointOf(TKMOMapper* View, int32_t X, int32_t Y)
{
    // View must not be null. A selection from SelectionOf guarantees that, since it comes only
    // from a view that was found.
    TKMapPoint p;
    View->ScreenToMap(Point(X, Y), p);
    return p;
}

// Text angles are kept in steps of 2 degrees: a single degree would be lost.
constexpr TMOSelPartFilter TextPartFilter = spfTexts;

} // namespace

void TKMOMapAddPoint::MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton,
                                 TShiftState, int32_t X, int32_t Y, bool& Handled)
{
    TKMOMapper* view = nullptr;
    TMOSelObjContainers* selection = SelectionOf(Sender, view);
    switch (Kind) {
    case ikMouseDown:
        // Handled is left alone: the press only sets the point from which the first distance is
        // measured.
        FLastPoint = Point(X, Y);
        FArmed = selection != nullptr;
        return;
    case ikMouseMove: {
        if (!FArmed || !selection)
            return;
        const double distance = std::hypot(double(X - FLastPoint.X), double(Y - FLastPoint.Y));
        // Distance counts from the last vertex placed, not the previous event, so slow drags add
        // up. With MinDistance 10, an offset of (6, 8) is exactly 10 and adds nothing; (8, 8) is
        // about 11.3 and adds a vertex.
        if (distance > MinDistance) {
            FLastPoint = Point(X, Y);
            selection->AddPoint(MapPointOf(view, X, Y));
        }
        return;
    }
    case ikMouseUp:
        FArmed = false;
        if (selection) {
            Handled = true;
            selection->AddPoint(MapPointOf(view, X, Y));
        }
        return;
    default:
        return;
    }
}

void TKMOMapMovePoint::MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton,
                                  TShiftState, int32_t X, int32_t Y, bool& Handled)
{
    TKMOMapper* view = nullptr;
    TMOSelObjContainers* selection = SelectionOf(Sender, view);
    switch (Kind) {
    case ikMouseDown:
        FVertex = 0;
        if (selection) {
            FSelection = selection;
            // FindVertex also fills FObject and FPart, which have meaning only while FVertex is
            // above 0.
            FVertex = selection->FindVertex(MapPointOf(view, X, Y), FObject, FPart);
        }
        Handled = FVertex > 0;
        return;
    case ikMouseMove: {
        if (FVertex <= 0 || !view)
            return;
        // The move is claimed even if the object turns out to be gone, so the rest of the drag
        // does not fall to another tool.
        Handled = true;
        // The object may have left the selection (or gone) since the press.
        if (!FSelection || !FSelection->FindContainer(FObject))
            return;
        TKShapeRecord* rec = FObject->MapDataBuffer();
        uint8_t* data = rec ? GetShapePartData(rec, FPart) : nullptr;
        // A packed point takes 8 bytes: vertex 3 occupies bytes 16 to 23 and needs a part of at
        // least 24. The test runs on every move because the part may have changed since the press,
        // and in 64 bits so the product cannot overflow.
        if (!data || int64_t(FVertex) * 8 > int64_t(GetShapePartDataSize(rec, FPart)))
            return;
        StorePackedPoint(data + (FVertex - 1) * 8, MapPointOf(view, X, Y));
        // Bounds come before the notification, so observers that redraw read the new ones.
        UpdateShapeBounds(rec);
        FObject->Notify(FObject, cfGraphics);
        return;
    }
    case ikMouseUp:
        if (FVertex <= 0)
            return;
        // ShapeEdited is called once per drag, at the release; the moves send just the graphics
        // notification.
        if (FSelection && FSelection->FindContainer(FObject))
            FObject->ShapeEdited(nullptr, 3);
        FVertex = 0;
        FObject = nullptr;
        Handled = true;
        return;
    default:
        return;
    }
}

void TKMOMapInsertPoint::MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton,
                                    TShiftState, int32_t X, int32_t Y, bool& Handled)
{
    if (Kind != ikMouseDown)
        return;
    TKMOMapper* view = nullptr;
    if (TMOSelObjContainers* selection = SelectionOf(Sender, view)) {
        Handled = true;
        selection->InsertPoint(MapPointOf(view, X, Y));
    }
}

void TKMOMapDeletePoint::MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton,
                                    TShiftState Shift, int32_t X, int32_t Y, bool& Handled)
{
    if (Kind != ikMouseDown)
        return;
    TKMOMapper* view = nullptr;
    TMOSelObjContainers* selection = SelectionOf(Sender, view);
    if (!selection)
        return;
    Handled = true;
    const TKMapPoint p = MapPointOf(view, X, Y);
    // The handler gets the first selected object only. Without Ctrl, a handler or a selected
    // object, the press deletes a vertex.
    if ((Shift & ssCtrl) && OnCtrlClick && selection->GetCount() > 0)
        OnCtrlClick(selection->GetContainer(0)->GetMapObject(), p);
    else
        selection->DeletePoint(p);
}

void TKMOSelectionDrag::MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton,
                                   TShiftState, int32_t X, int32_t Y, bool& Handled)
{
    switch (Kind) {
    case ikMouseDown: {
        FLastPoint = Point(X, Y);
        TKMOMapper* view = nullptr;
        TMOSelObjContainers* selection = SelectionOf(Sender, view);
        FMapView = view;
        // A non-null FSelection marks a drag in progress, so DragTo can use it without a test.
        FSelection = view ? selection : nullptr;
        Handled = FSelection != nullptr;
        return;
    }
    case ikMouseMove:
        if (FSelection && DragTo(Sender, X, Y))
            Handled = true;
        return;
    case ikMouseUp:
        if (FSelection) {
            FSelection = nullptr;
            Handled = true;
        }
        return;
    default:
        return;
    }
}

bool TKMOMapMove::DragTo(QObject* Sender, int32_t X, int32_t Y)
{
    // The scale belongs to the view that was pressed, so moves from any other sender are refused.
    if (!FMapView || Sender != FMapView.data())
        return false;
    const double scale = FMapView->GetScale();
    const int32_t dx = RoundHalfEven((X - FLastPoint.X) / scale);
    // Screen Y grows downwards and map Y upwards, hence the minus. At scale 0.00003, 3 pixels up
    // give dy = 100000.
    const int32_t dy = -RoundHalfEven((Y - FLastPoint.Y) / scale);
    FLastPoint = Point(X, Y);
    // A move too small for a map unit is dropped, not saved up.
    if (dx != 0 || dy != 0)
        FSelection->MoveBy(dx, dy);
    return true;
}

bool TKMOMapRotate::DragTo(QObject*, int32_t X, int32_t Y)
{
    if (Y == FLastPoint.Y)
        return false;
    // Moving from Y 100 up to 93 gives 7 degrees.
    int32_t d = FLastPoint.Y - Y;
    // When only texts are edited, a step of 1 becomes 2 and -1 becomes -2; larger steps are kept
    // as they are.
    if (FSelection->PartFilter == TextPartFilter && (d == 1 || d == -1))
        d *= 2;
    FSelection->Rotate(d);
    FLastPoint = Point(X, Y);
    return true;
}

bool TKMOSimpleMapScale::DragTo(QObject*, int32_t X, int32_t Y)
{
    if (Y == FLastPoint.Y)
        return false;
    // The factors compound and are not exact inverses: one move up and one down leave 1.02 * 0.98
    // = 0.9996 of the size.
    const double f = Y < FLastPoint.Y ? 1.02 : 0.98;
    FSelection->Scale(f, f);
    FLastPoint = Point(X, Y);
    return true;
}
