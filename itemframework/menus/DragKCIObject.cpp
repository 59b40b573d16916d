/*
 * Keeps the list of dragged items and watches them, so that an item freed during the drag drops
 * out by itself. An item may be listed more than once but has a single registration with the
 * observer manager: AddItem registers it on its first entry, ClearItems deregisters once per
 * distinct item, and ItemChanged takes out all its entries. Change Items only through these
 * methods, or list and registrations drift apart.
 */
#include "itemframework/menus/DragKCIObject.h"

#include "itemframework/items/KCItem.h"
#include "itemframework/items/KObserverManager.h"
#include "platform/core/QtText.h"

#include <QMimeData>
#include <algorithm>
#include <stdexcept>

TKDragKCIObject::TKDragKCIObject() = default;

TKDragKCIObject::TKDragKCIObject(QWidget* Control) : TDragControlObject(Control)
{
    throw std::runtime_error("Access class TKDragKCIObject through Instance only");
}

TKDragKCIObject::~TKDragKCIObject()
{
    KForgetInstance<TKDragKCIObject>(this);
    ClearItems();
}

TKCItem* TKDragKCIObject::GetItem(int32_t Index) const
{
    // A negative index becomes a huge size_t, so at() throws for it too.
    return Items.at(size_t(Index));
}

void TKDragKCIObject::AddItem(TKCItem* Item)
{
    if (!Item)
        return;
    if (!Contains(Item))
        Watch(Item);
    Items.push_back(Item);
}

void TKDragKCIObject::ClearItems()
{
    // The member list is emptied before any deregistration; sorting the local copy brings
    // duplicates together, so that each item is unwatched once.
    TKCItemList items;
    items.swap(Items);
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    for (TKCItem* item : items)
        Unwatch(item);
}

int32_t TKDragKCIObject::ItemCount() const
{
    return int32_t(Items.size());
}

bool TKDragKCIObject::Contains(const TKCItem* Item) const
{
    return std::find(Items.begin(), Items.end(), Item) != Items.end();
}

void TKDragKCIObject::Assign(const TDragControlObject* Source)
{
    TDragControlObject::Assign(Source);
    auto* other = dynamic_cast<const TKDragKCIObject*>(Source);
    // Assigning to itself must stop here, because ClearItems would empty the very list about to be
    // copied.
    if (!other || other == this)
        return;
    ClearItems();
    for (TKCItem* item : other->Items)
        AddItem(item);
}

QMimeData* TKDragKCIObject::CreateMimeData()
{
    QMimeData* data = TDragControlObject::CreateMimeData();
    std::string names;
    for (TKCItem* item : Items) {
        names += item->GetName();
        names += "\r\n";
    }
    data->setText(ToQString(names));
    return data;
}

void TKDragKCIObject::Watch(TKCItem* Item)
{
    TKObserverManager::Instance()->RegisterObserver(
        this, Item, TKObserverCallback(this, &TKDragKCIObject::ItemChanged), cfDestroying, false);
}

void TKDragKCIObject::Unwatch(TKCItem* Item)
{
    // Request 0 does not build a manager: at shutdown it may be gone already, and its
    // registrations with it.
    if (TKObserverManager* m = TKObserverManager::AccessInstance(0))
        m->DeregisterObserver(this, Item, TKObserverCallback(this, &TKDragKCIObject::ItemChanged));
}

void TKDragKCIObject::ItemChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags)
{
    if (Flags & cfDestroying)
        Items.erase(std::remove(Items.begin(), Items.end(), Subject), Items.end());
}
