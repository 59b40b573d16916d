/*
 * Lets a drop target get back from Qt's mime data to the C++ object being dragged. Constructing an
 * object enters it in the list of living objects and gives it a serial number; its destructor
 * takes it out again. Execute wraps the object's address and serial in mime data and runs the
 * drag, and FromMimeData checks both before it hands the object out.
 */
#include "platform/widgets/DragObject.h"

#include <QByteArray>
#include <QDrag>
#include <QMimeData>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

// Objects alive now: mime data may outlive its object (a target can keep it), so it is only
// believed while its object still exists.
std::vector<TDragControlObject*>& Living()
{
    static std::vector<TDragControlObject*> objects;
    return objects;
}

class TDragObjectMimeData : public QMimeData {
public:
    TDragObjectMimeData(TDragControlObject* Object, uint64_t Serial)
        : FObject(Object), FSerial(Serial)
    {
        // The format is just a label without content; the pointer and serial travel as members of
        // this class.
        setData(TDragControlObject::MimeType, QByteArray());
    }
    TDragControlObject* Object() const { return FObject; }
    uint64_t Serial() const { return FSerial; }

private:
    TDragControlObject* FObject;
    uint64_t FSerial; // tells a new object at a freed object's address from the old one
};

uint64_t NextSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

} // namespace

TDragControlObject::TDragControlObject() : FSerial(NextSerial())
{
    Living().push_back(this);
}

TDragControlObject::TDragControlObject(QWidget* AControl) : TDragControlObject()
{
    Control = AControl;
}

TDragControlObject::~TDragControlObject()
{
    auto& objects = Living();
    objects.erase(std::remove(objects.begin(), objects.end(), this), objects.end());
}

void TDragControlObject::Assign(const TDragControlObject* Source)
{
    if (!Source)
        return;
    Control = Source->Control;
    DragPos = Source->DragPos;
    Dropped = Source->Dropped;
}

QMimeData* TDragControlObject::CreateMimeData()
{
    return new TDragObjectMimeData(this, FSerial);
}

// The object must outlive the call, since Dropped is written after exec returns. Without a Control
// there is no drag source, and the result is IgnoreAction.
Qt::DropAction TDragControlObject::Execute(Qt::DropActions Supported, Qt::DropAction Default)
{
    Dropped = false;
    if (!Control)
        return Qt::IgnoreAction;
    auto* drag = new QDrag(Control);
    drag->setMimeData(CreateMimeData());
    Qt::DropAction action = drag->exec(Supported, Default);
    Dropped = action != Qt::IgnoreAction;
    return action;
}

// Null data or mime data of another class fails the cast and gives none.
TDragControlObject* TDragControlObject::FromMimeData(const QMimeData* Data)
{
    auto* ours = dynamic_cast<const TDragObjectMimeData*>(Data);
    if (!ours)
        return nullptr;
    const auto& objects = Living();
    TDragControlObject* object = ours->Object();
    bool alive = std::find(objects.begin(), objects.end(), object) != objects.end();
    // The list is checked first, so a dead object's FSerial is not read. If object 7 is gone and
    // object 8 now has its address, 7 against 8 gives none.
    return alive && object->FSerial == ours->Serial() ? object : nullptr;
}
