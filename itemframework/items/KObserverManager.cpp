/*
 * Keeps a registration list for each watched subject and runs its callbacks when the subject
 * notifies. The manager's Items owns a list, while the subject's chain is the way to find it.
 * Callbacks may register, deregister or free the subject while the records are being walked, so
 * removals are marked and queued until the manager's outermost delivery ends, and a list that
 * loses its subject during delivery is parked in Orphans until its own last delivery returns.
 */
#include "itemframework/items/KObserverManager.h"

#include <algorithm>

TKObserverItem::TKObserverItem(TKObserverManager* Manager, TKObservedItem* Subject)
    : Subject(Subject), Manager(Manager)
{
    if (!Subject)
        return;
    // Goes in at the head of the subject's chain, so no walk is needed.
    NextOfSubject = Subject->Observers;
    Subject->Observers = this;
}

TKObserverItem::~TKObserverItem()
{
    // Must come before Subject is cleared, because the chain to leave is reached through it.
    Unlink();
    Subject = nullptr;
    Clear();
}

void TKObserverItem::Unlink()
{
    // Walks the links rather than the lists, so the head and a middle entry are taken out by the
    // same assignment.
    if (Subject)
        for (TKObserverItem** At = &Subject->Observers; *At; At = &(*At)->NextOfSubject)
            if (*At == this) {
                *At = NextOfSubject;
                break;
            }
    NextOfSubject = nullptr;
}

int TKObserverItem::AddRegistration(const void* Observer, int32_t Mask,
                                    const TKObserverCallback& Callback, bool AnySender)
{
    // A duplicate is refused, and the existing record keeps its old mask and sender choice.
    if (FindRegistration(Observer, Callback) >= 0)
        return -1;
    TKObserverItemData& Data = Registrations.emplace_back();
    Data.AnySender = AnySender;
    Data.Mask = Mask;
    Data.Observer = Observer;
    Data.Callback = Callback;
    Data.Owner = this;
    return Count() - 1;
}

int TKObserverItem::FindRegistration(const void* Observer, const TKObserverCallback& Callback) const
{
    // A callback without code matches no record, so it can be neither found nor removed.
    if (!Callback.HasCode())
        return -1;
    for (int I = 0; I < Count(); ++I) {
        const TKObserverItemData& R = Registrations[size_t(I)];
        if (R.Observer == Observer && R.Callback.SameCode(Callback))
            return I;
    }
    return -1;
}

bool TKObserverItem::RemoveRegistration(const void* Observer, const TKObserverCallback& Callback)
{
    int I = FindRegistration(Observer, Callback);
    if (I < 0)
        return false;
    // Later records move down one place, which would make a running delivery skip one;
    // DeregisterObserver therefore queues removals during delivery.
    Registrations.erase(Registrations.begin() + I);
    return true;
}

bool TKObserverItem::DeliverNotification(TKObservedItem* Sender, int32_t Flags)
{
    if (Registrations.empty())
        return true;
    // Kept in a local because this list may be gone by the time EndDelivery is called.
    TKObserverManager* M = Manager;
    M->BeginDelivery();
    // Counts nested deliveries of this list, since a callback may notify the same subject again;
    // an orphan is freed only when the count is back to zero.
    ++Delivering;
    // Registrations added by a callback lie beyond N and wait for the next delivery.
    const size_t N = Registrations.size();
    auto Finish = [this, M]() {
        // Read before DisposeOrphan, which may free this list together with the flag.
        bool Alive = !Orphaned;
        --Delivering;
        if (Delivering == 0 && Orphaned)
            M->DisposeOrphan(this);
        M->EndDelivery();
        return Alive;
    };
    try {
        for (size_t I = 0; I < N && I < Registrations.size() && !Orphaned; ++I) {
            // Read before the call: a callback that registers may move the records.
            TKObserverItemData* R = &Registrations[I];
            if (R->Withdrawn || !R->Callback.HasCode())
                continue;
            // The observer sees only the bits it asked for: flags 0x00A against mask 0x002 deliver
            // 0x002, and against mask 0x001 nothing is called.
            int32_t Masked = Flags & R->Mask;
            if (Masked > 0 && (Sender == Subject || R->AnySender)) {
                // A copy: the callback may deregister, and so rewrite, its own record.
                TKObserverCallback Call = R->Callback;
                Call(Subject, Sender, Masked);
            }
        }
    } catch (...) {
        // An exception from a callback must still lower both counters, or the queued removals
        // would wait for ever.
        Finish();
        throw;
    }
    return Finish();
}

void TKObserverItem::Clear()
{
    Registrations.clear();
}

TKObserverManager::~TKObserverManager()
{
    KForgetInstance(this);
    // Runs while the lists still exist, as each queued removal looks its list up.
    ProcessDeregisterQueue();
    ClearObserverItems();
    Orphans.clear();
}

TKObserverItem* TKObserverManager::RegisterObserver(const void* Observer, TKObservedItem* Subject,
                                                    const TKObserverCallback& Callback,
                                                    int32_t Mask, bool AnySender)
{
    if (!Subject)
        return nullptr;
    TKObserverItem* List = FindObserverItem(Subject);
    if (!List) {
        Items.push_back(std::make_unique<TKObserverItem>(this, Subject));
        List = Items.back().get();
        // RemoveObserverItem finds the list by this index, so it has to match the place in Items.
        List->Slot = Items.size() - 1;
    }
    int Found = List->FindRegistration(Observer, Callback);
    if (Found >= 0 && List->Registrations[size_t(Found)].Withdrawn) {
        // Registered again after a removal that still waits in the queue: the new
        // registration wins, so the queued removal must not take it away.
        TKObserverItemData& R = List->Registrations[size_t(Found)];
        // Takes effect at once: a running delivery that has not yet reached this record will call
        // it.
        R.Withdrawn = false;
        R.Mask = Mask;
        R.AnySender = AnySender;
        std::erase_if(DeregisterQueue, [&](const TKQueuedDeregisterItem& Q) {
            return Q.Subject == Subject && Q.Observer == Observer && Q.Callback.SameCode(Callback);
        });
    } else {
        List->AddRegistration(Observer, Mask, Callback, AnySender);
    }
    return List;
}

TKObserverItem* TKObserverManager::DeregisterObserver(const void* Observer, TKObservedItem* Subject,
                                                      const TKObserverCallback& Callback)
{
    // The depth covers the whole manager, so a removal is also deferred when another subject is
    // the one being delivered. The mark stops further calls immediately and the queue entry erases
    // the record later; the null result does not mean that nothing was registered.
    if (DeliveryDepth > 0) {
        Withdraw(Observer, Subject, Callback);
        QueueDeregistration(Observer, Subject, Callback);
        return nullptr;
    }
    TKObserverItem* List = FindObserverItem(Subject);
    if (List)
        List->RemoveRegistration(Observer, Callback);
    return List;
}

void TKObserverManager::Withdraw(const void* Observer, TKObservedItem* Subject,
                                 const TKObserverCallback& Callback)
{
    if (TKObserverItem* List = FindObserverItem(Subject)) {
        int I = List->FindRegistration(Observer, Callback);
        if (I >= 0)
            List->Registrations[size_t(I)].Withdrawn = true;
    }
}

void TKObserverManager::NotifyObservers(TKObservedItem* Subject, int32_t Flags)
{
    // Reaches this manager's list only, with the subject as sender, and bypasses the subject's
    // suspension and update brackets.
    if (TKObserverItem* List = FindObserverItem(Subject))
        List->DeliverNotification(Subject, Flags);
}

void TKObserverManager::EndDelivery()
{
    if (DeliveryDepth > 0)
        --DeliveryDepth;
    // Inner deliveries leave the queue alone because an outer loop may still be indexing the
    // records.
    if (DeliveryDepth == 0)
        ProcessDeregisterQueue();
}

TKObserverItem* TKObserverManager::FindObserverItem(TKObservedItem* Subject) const
{
    if (!Subject)
        return nullptr;
    // The subject knows its lists: one, unless other manager instances watch it too.
    for (TKObserverItem* L = Subject->Observers; L; L = L->NextOfSubject)
        if (L->Manager == this && !L->Orphaned)
            return L;
    return nullptr;
}

std::unique_ptr<TKObserverItem> TKObserverManager::RemoveObserverItem(TKObserverItem* Item)
{
    // The pointer comparison rejects a list that has already left Items, even if its old slot now
    // holds another one.
    if (!Item || Item->Slot >= Items.size() || Items[Item->Slot].get() != Item)
        return nullptr;
    // The last list takes the freed place: the order of the lists means nothing.
    std::unique_ptr<TKObserverItem> Taken = std::move(Items[Item->Slot]);
    // With four lists, removing slot 1 moves the list from slot 3 there and updates its Slot;
    // removing slot 3 moves nothing.
    if (Item->Slot + 1 != Items.size()) {
        Items[Item->Slot] = std::move(Items.back());
        Items[Item->Slot]->Slot = Item->Slot;
    }
    Items.pop_back();
    // Ownership passes to the caller, which either parks the list or lets it be freed.
    return Taken;
}

void TKObserverManager::ClearObserverItems()
{
    while (!Items.empty()) {
        std::unique_ptr<TKObserverItem> Last = std::move(Items.back());
        Items.pop_back();
        // A list in the middle of a delivery must outlive its loop, so it is parked; any other is
        // freed at the end of this pass and unlinks itself from its subject.
        if (Last->Delivering > 0) {
            Last->Orphaned = true;
            Orphans.push_back(std::move(Last));
        }
    }
}

void TKObserverManager::QueueDeregistration(const void* Observer, TKObservedItem* Subject,
                                            const TKObserverCallback& Callback)
{
    DeregisterQueue.push_back({Subject, Observer, Callback});
}

void TKObserverManager::ProcessDeregisterQueue()
{
    while (!DeregisterQueue.empty()) {
        TKQueuedDeregisterItem Q = std::move(DeregisterQueue.front());
        // The entry leaves the queue before it is handled, so each pass shortens the queue even
        // when no list is found.
        DeregisterQueue.pop_front();
        if (TKObserverItem* List = FindObserverItem(Q.Subject))
            List->RemoveRegistration(Q.Observer, Q.Callback);
    }
}

void TKObserverManager::ReleaseObserverItem(TKObserverItem* Item)
{
    TKObservedItem* Subject = Item->Subject;
    // Unlinking needs the subject, so it comes first; it also moves the subject's head on, which
    // lets the loop in ReleaseObservers end.
    Item->Unlink();
    Item->Subject = nullptr;
    // The subject's address may be reused by a new subject: its queued removals must go.
    if (Subject)
        std::erase_if(DeregisterQueue,
                      [Subject](const TKQueuedDeregisterItem& Q) { return Q.Subject == Subject; });
    std::unique_ptr<TKObserverItem> Taken = RemoveObserverItem(Item);
    if (Item->Delivering > 0) {
        // Stops the delivery loop before its next callback and makes DeliverNotification answer
        // false. Taken is null when the list was parked earlier, and then it must not be parked
        // twice.
        Item->Orphaned = true;
        if (Taken)
            Orphans.push_back(std::move(Taken));
    }
    // Otherwise Taken frees the list here.
}

void TKObserverManager::DisposeOrphan(TKObserverItem* Item)
{
    // Erasing destroys the list, so the caller may not use it afterwards.
    std::erase_if(Orphans,
                  [Item](const std::unique_ptr<TKObserverItem>& L) { return L.get() == Item; });
}
