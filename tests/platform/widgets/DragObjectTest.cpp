#include "platform/widgets/DragObject.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A drop target that remembers which drag object a drop offered it.
class TDropTarget : public QWidget {
public:
    TDropTarget() { setAcceptDrops(true); }
    TDragControlObject* Offered = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override
    {
        if (TDragControlObject::FromMimeData(Event->mimeData()))
            Event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* Event) override
    {
        Offered = TDragControlObject::FromMimeData(Event->mimeData());
        if (Offered)
            Event->acceptProposedAction();
    }
};

// The application only routes drop events while a platform drag runs, which the offscreen
// platform has none of; the widget's own event handler takes them as a real drag would give them.
void Drop(QWidget& Target, const QMimeData* Data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(Target).event(&enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(Target).event(&drop);
}

} // namespace

TEST(DragObject, DropTargetFindsTheObjectOfItsDrag)
{
    QWidget source;
    TDropTarget target;
    auto object = std::make_unique<TDragControlObject>(&source);
    std::unique_ptr<QMimeData> data(object->CreateMimeData());
    EXPECT_TRUE(data->hasFormat(TDragControlObject::MimeType));

    Drop(target, data.get());
    EXPECT_EQ(target.Offered, object.get());

    // Mime data that outlives its object, and data from another program, offer nothing.
    object.reset();
    target.Offered = reinterpret_cast<TDragControlObject*>(1);
    Drop(target, data.get());
    EXPECT_EQ(target.Offered, nullptr);

    QMimeData foreign;
    foreign.setData(TDragControlObject::MimeType, QByteArray("forged"));
    Drop(target, &foreign);
    EXPECT_EQ(target.Offered, nullptr);
}

TEST(DragObject, AssignAndExecuteWithoutControl)
{
    QWidget source;
    TDragControlObject a(&source);
    a.DragPos = TPoint(3, 4);
    a.Dropped = true;
    TDragControlObject b(nullptr);
    b.Assign(&a);
    EXPECT_EQ(b.Control, &source);
    EXPECT_EQ(b.DragPos, TPoint(3, 4));
    EXPECT_TRUE(b.Dropped);

    TDragControlObject loose(nullptr);
    EXPECT_EQ(loose.Execute(Qt::CopyAction, Qt::CopyAction), Qt::IgnoreAction);
    EXPECT_FALSE(loose.Dropped);
}
