/*
 * Keeps a shortcut's copied details and its pointer in step with the item it stands for. SetTarget
 * copies path, image, name and resolve string and has Watch register for the target's destruction;
 * TargetChanged then clears the pointers when that notice arrives. Watched records the one
 * registration held, so that Unwatch removes exactly that one.
 */
#include "itemframework/items/KCShortcut.h"

#include "itemframework/items/KObserverManager.h"

constinit const TKCShortcutClassInfo TKCShortcut::ClassInfo{
    "TKCShortcut", &TKC::ClassInfo, KCFactoryOf<TKCShortcut>(),
    TKCClassDef{.DisplayName = "Shortcut", .Shortcut = true, .ChildClasses = TKCClassList{}}};

TKCPropFlags TKCShortcutClassInfo::GetPropFlags(int32_t Index) const
{
    return Index == TKCItem::piName ? pfReadOnly : TKCClassInfo::GetPropFlags(Index);
}

TKCShortcut::~TKCShortcut()
{
    // The registered callback is bound to this object and must not outlive it.
    Unwatch();
}

TKCItemOptions TKCShortcut::GetOptions() const
{
    return TKC::GetOptions() | ioNoAdd | ioNoDrag | ioNoExport | ioNoImport;
}

void TKCShortcut::SetTarget(TKCItem* Item)
{
    if (!Item) {
        Unwatch();
        Target = nullptr;
        return;
    }
    PathText = Item->GetOwner() ? GetOwnerPathText(Item->GetOwner(), 1) : std::string();
    ImageIndex = Item->ClassImageIndex();
    if (Item != this)
        SetName(PathText + ":" + Item->GetName());
    Watch(Item);
    Target = Item;
    ResolveString = Item->GetResolveString(true);
}

void TKCShortcut::Watch(TKCItem* Item)
{
    if (Item == Watched)
        return;
    // The old registration goes first, since Watched can remember just one. A shortcut aimed at
    // itself registers nothing.
    Unwatch();
    if (Item == this)
        return;
    TKObserverManager::Instance()->RegisterObserver(
        this, Item, TKObserverCallback(this, &TKCShortcut::TargetChanged), cfDestroying, false);
    Watched = Item;
}

void TKCShortcut::Unwatch()
{
    if (!Watched)
        return;
    if (TKObserverManager* m = TKObserverManager::AccessInstance(0))
        m->DeregisterObserver(this, Watched, TKObserverCallback(this, &TKCShortcut::TargetChanged));
    Watched = nullptr;
}

void TKCShortcut::TargetChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags)
{
    // Notices about a subject no longer watched are ignored, so they cannot clear a newer target.
    if (!(Flags & cfDestroying) || Subject != Watched)
        return;
    // The registration goes with the target's own list; only the pointers are left to drop.
    Watched = nullptr;
    if (Target == Subject)
        Target = nullptr;
}
