#pragma once

// The drag-control object: what a drag-and-drop operation between the program's controls
// carries, on Qt's drag and drop. The object itself stays in the process; the drag's mime data
// only points to it, so a drop target asks FromMimeData which object (if any) it is offered.
// Drags from other programs carry no object and are answered with none.

#include "platform/core/Types.h"

#include <QtCore/qnamespace.h>
#include <cstdint>

class QMimeData;
class QWidget;

class TDragControlObject {
public:
    // The private format that marks a drag of one of our objects.
    static constexpr const char* MimeType = "application/x-padrel-drag-object";

    explicit TDragControlObject(QWidget* Control);
    virtual ~TDragControlObject();
    TDragControlObject(const TDragControlObject&) = delete;
    TDragControlObject& operator=(const TDragControlObject&) = delete;

    // Takes over the control, the position and the dropped flag of another drag object.
    virtual void Assign(const TDragControlObject* Source);

    QWidget* Control = nullptr;
    TPoint DragPos;
    bool Dropped = false;

    // The mime data of a drag of this object (owned by the caller, normally QDrag). Subclasses
    // add their own formats, such as a plain-text description, to what the base gives.
    virtual QMimeData* CreateMimeData();
    // Runs the drag from Control (blocking, as QDrag::exec does); Dropped tells whether a
    // target accepted it.
    Qt::DropAction Execute(Qt::DropActions Supported, Qt::DropAction Default);

    // The living drag object that Data was made for, or none.
    static TDragControlObject* FromMimeData(const QMimeData* Data);

protected:
    TDragControlObject();

private:
    uint64_t FSerial;
};
