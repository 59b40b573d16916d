#pragma once

// The editing interactors: mouse tools that change the geometry of the selected map objects in
// a map view, through the selection linked to that view.
//
//     auto add = std::make_shared<TKMOMapAddPoint>();
//     add->MinDistance = 10;                           // pixels between vertices of a drag
//     map->SetSelection(&selection);                   // the view reaches the selection
//     map->Interaction()->Clear();
//     map->Interaction()->AddInteractor(add, -1);      // the tool of the current mode
//
// Each acts only when Sender is a TKMOMapper linked to a selection, and passes everything on
// otherwise. Except the vertex drag, every edit goes through the selection's edit entries, so
// it applies to all selected objects (the parts its PartFilter admits) and the map redraws
// through the objects' notifications. None looks at the mouse button or sets a cursor: the
// owner installs the tool of the mode and its cursor.

#include "appframework/paint/KMOInterfaces.h"
#include "mapengine/geometry/KMapTypes.h"

#include <QPointer>
#include <cstdint>
#include <functional>

class TKMO;
class TKMOMapper;
class TMOSelObjContainers;

// A click appends a vertex at the release; a drag appends one every time the pointer has
// travelled more than MinDistance pixels from the last one, and one at the release.
class TKMOMapAddPoint : public IKCMouseInteractor {
public:
    TKMOMapAddPoint() = default;
    void MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton Button,
                    TShiftState Shift, int32_t X, int32_t Y, bool& Handled) override;

    int32_t MinDistance = 10;

private:
    TPoint FLastPoint;
    bool FArmed = false;
};

// Drags one vertex of a selected line part: the press picks the vertex within the selection's
// handle size, the vertex follows the pointer, the release reports the edit.
class TKMOMapMovePoint : public IKCMouseInteractor {
public:
    TKMOMapMovePoint() = default;
    void MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton Button,
                    TShiftState Shift, int32_t X, int32_t Y, bool& Handled) override;

    // The vertex being dragged (1-based; 0 or below: none) and its part.
    int32_t GetVertex() const { return FVertex; }
    int32_t GetPart() const { return FPart; }

private:
    TMOSelObjContainers* FSelection = nullptr;
    TKMO* FObject = nullptr;
    int32_t FPart = -1;
    int32_t FVertex = -1;
};

// A press inserts a vertex after the nearest segment of each selected object.
class TKMOMapInsertPoint : public IKCMouseInteractor {
public:
    void MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton Button,
                    TShiftState Shift, int32_t X, int32_t Y, bool& Handled) override;
};

// A press deletes the vertex under the pointer; with Ctrl and a handler it calls the handler
// instead (the product splits a line there).
class TKMOMapDeletePoint : public IKCMouseInteractor {
public:
    using TCtrlClickEvent = std::function<void(TKMO* Object, const TKMapPoint& Point)>;

    TKMOMapDeletePoint() = default;
    void MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton Button,
                    TShiftState Shift, int32_t X, int32_t Y, bool& Handled) override;

    TCtrlClickEvent OnCtrlClick;
};

// A drag over the view that edits its selection: the press takes the view's selection, each
// move goes to DragTo, the release lets go. Without a selection every event passes on.
class TKMOSelectionDrag : public IKCMouseInteractor {
public:
    void MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton Button,
                    TShiftState Shift, int32_t X, int32_t Y, bool& Handled) final;

protected:
    // A move of the pressed pointer to (X, Y); answers whether it was taken. FLastPoint is
    // where the last taken move (or the press) was.
    virtual bool DragTo(QObject* Sender, int32_t X, int32_t Y) = 0;

    QPointer<TKMOMapper> FMapView;
    TMOSelObjContainers* FSelection = nullptr;
    TPoint FLastPoint{-1, -1};
};

// A drag moves the selection with the pointer, in whole map units per move.
class TKMOMapMove : public TKMOSelectionDrag {
protected:
    bool DragTo(QObject* Sender, int32_t X, int32_t Y) override;
};

// A vertical drag turns each selected part about its own centre, a degree per pixel; moving
// up turns counter-clockwise.
class TKMOMapRotate : public TKMOSelectionDrag {
protected:
    bool DragTo(QObject* Sender, int32_t X, int32_t Y) override;
};

// A vertical drag scales each selected part about its own centre: 2 % larger for every move
// up, 2 % smaller for every move down, whatever the distance.
class TKMOSimpleMapScale : public TKMOSelectionDrag {
protected:
    bool DragTo(QObject* Sender, int32_t X, int32_t Y) override;
};

// Holds the place of a drag selection in the tool set; it takes no event.
class TKMOMapDragSelect : public IKCMouseInteractor {
public:
    void MouseEvent(QObject*, TKInteractionKind, TMouseButton, TShiftState, int32_t, int32_t,
                    bool&) override
    {
    }
};
