#pragma once

// The drag object of the item browser: the items of one drag-and-drop operation, carried on
// Qt's drag and drop. There is one for the program, reached through Instance.

#include "itemframework/items/KCTypes.h"
#include "itemframework/items/KSingleton.h"
#include "platform/widgets/DragObject.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>

class TKObservedItem;

class TKDragKCIObject : public TDragControlObject {
public:
    K_SINGLETON_GATE(TKDragKCIObject)

    // The drag object is only made through Instance: this raises std::runtime_error "Access
    // class TKDragKCIObject through Instance only".
    explicit TKDragKCIObject(QWidget* Control);
    ~TKDragKCIObject() override;

    // The index must be valid (std::out_of_range).
    virtual TKCItem* GetItem(int32_t Index) const;
    virtual void AddItem(TKCItem* Item);
    virtual void ClearItems();
    virtual int32_t ItemCount() const;
    bool Contains(const TKCItem* Item) const;

    // The view that last showed drop feedback for this drag, so that the next view under the
    // pointer can clear it; forgets a view that is gone.
    QPointer<QWidget> TargetView;

    // The control, position and drop state; from another item drag object also its items.
    void Assign(const TDragControlObject* Source) override;
    // Adds the items' names as plain text, one per line, for drops outside the program.
    QMimeData* CreateMimeData() override;

private:
    template <class Family, class Built> friend Family* KAccessInstance(int32_t Request);
    TKDragKCIObject();
    // An item freed while listed leaves the list, so the list never holds a freed item.
    void ItemChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);
    void Watch(TKCItem* Item);
    void Unwatch(TKCItem* Item);

    TKCItemList Items;
};
