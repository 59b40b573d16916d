/*
 * Gathers a subject's own change flags while an update bracket is open and otherwise hands them to
 * its registrations. EndUpdate sends the gathered flags through Notify, so delivery and clearing
 * share one path.
 */
#include "itemframework/items/KObservedItem.h"

#include "itemframework/items/KObserverManager.h"

TKObservedItem::~TKObservedItem()
{
    // Guards still on the stack must learn of the death here, or their destructors would write to
    // the freed subject.
    for (TKAliveGuard* G = Guards; G; G = G->FPrev)
        G->FDead = true;
    Guards = nullptr;
    ReleaseObservers();
}

void TKObservedItem::ReleaseObservers()
{
    // Every manager that watches the subject frees its list, so none keeps a freed subject.
    // Each release takes its list out of the subject's.
    while (TKObserverItem* L = Observers)
        L->GetManager()->ReleaseObserverItem(L);
}

void TKObservedItem::SetSuspended(bool Value)
{
    Suspended = Value;
    if (!Value)
        UpdateCount = 0;
}

std::string TKObservedItem::GetName() const
{
    return "Observed Item";
}

void TKObservedItem::BeginUpdate()
{
    if (!Suspended)
        ++UpdateCount;
}

void TKObservedItem::EndUpdate()
{
    if (UpdateCount > 0)
        --UpdateCount;
    if (UpdateCount == 0 && !Suspended)
        Notify(this, PendingFlags);
}

bool TKObservedItem::DeliverToObservers(TKObservedItem* Sender, int32_t Flags)
{
    if (!Observers)
        return true;
    return Observers->DeliverNotification(Sender, Flags);
}

void TKObservedItem::Notify(TKObservedItem* Sender, int32_t Flags)
{
    if (Flags <= 0)
        return;
    if (UpdateCount <= 0) {
        // False means the subject was freed, so no member may be touched afterwards.
        if (!Suspended && !DeliverToObservers(Sender, Flags))
            return;
        if (Sender == this)
            PendingFlags = 0;
    } else if (Sender == this) {
        // Repeats merge: 0x001 then 0x002 leave 0x003.
        PendingFlags |= Flags;
    }
}
