#pragma once

// TKC: the item that holds other items, of the classes its class allows. Entries whose owner is
// the container are owned and freed with it; other entries (an item inserted without taking
// ownership) are only referred to, and leave the list when that item is freed.
//
// A container class lists its allowed child classes in its definition:
//
//     static constexpr const TKCClassInfo* FolderChildren[] = {&TKFolder::ClassInfo,
//                                                               &TKNote::ClassInfo};
//     KC_DEFINE_ITEM_CLASS(TKFolder, TKC, {.ClassCode = 310, .DisplayName = "Folder",
//                                          .ChildClasses = FolderChildren});
//
// The order of that list is also the order of SortByClass.

#include "itemframework/items/KCItem.h"

#include <string>
#include <vector>

class TKC : public TKCItem {
    KC_ITEM_CLASS(TKC)
    enum : int32_t { piItems = TKCItem::PropEnd, PropEnd };

    TKC(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    // After the item part of destruction: suspends the subtree, then frees the owned children.
    ~TKC() override;

    TKC* AsContainer() const override { return const_cast<TKC*>(this); }

    // "New " and the display name of the allowed child class with that code.
    virtual std::string GetNewChildName(int16_t ClassCode);
    // CreateChild(ClassCode, GetCount(), true).
    virtual TKCItem* AddChild(int16_t ClassCode);
    bool StoresChildren() const { return ClassType().StoresChildren(); }
    // Frees the owned children last first, drops the others, then notifies cfChildRemoved
    // unless suspended.
    virtual void Clear();
    TKCItemClass GetAddableClass(int32_t Index) const { return ClassType().GetAddableClass(Index); }
    int32_t AddableClassCount() const { return ClassType().AddableClassCount(); }
    // A new child of the allowed class with that code at Position (appended when Position is
    // negative or beyond the end), with a new code when NewCode (else -1); notifies $00A.
    // Named by GetNewChildName, except one made for a record (CreateChildForRecord, KCRecord.h).
    // Null when the class is not allowed.
    virtual TKCItem* CreateChild(int16_t ClassCode, int32_t Position, bool NewCode);
    // Inserts Item (appended for a negative Index or one beyond the end); with SetOwner the
    // container owns it from now on. Notifies $00A; answers the index. An item the container
    // owns already (or lists and now takes) is not listed twice: its entry moves there instead,
    // with cfOrder when it moved.
    virtual int32_t InsertChild(TKCItem* Item, int32_t Index, bool SetOwner);
    // Takes the entry of Item (or of a shortcut to it) out of the list without freeing it;
    // with NotifyItem Item notifies cfDestroying first. -1 when absent.
    virtual int32_t RemoveChild(TKCItem* Item, bool NotifyItem);
    virtual void ChildrenAdded() {}
    virtual void ChildrenDeleted() {}
    virtual void ClearContent() { Clear(); }
    virtual void SetExpanded(bool Value, bool DoNotify, bool Recursive);
    bool IsExpanded() const { return Expanded; }

    void SetSuspended(bool Value) override;
    void SetDepth(int32_t Value) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    long double GetNumber(int32_t Index) override;
    TKCItem* FindByCode(int32_t Code, bool Recursive = true) override;
    bool IsAncestorOf(const TKCItem* Item, bool ThroughBridges) const override;
    void AfterLoad(bool Param) override;
    // Mode 0: every child of Source is added and assigned; 1: Clear first; 2: only the
    // children of each allowed class beyond those already here; 3: only when empty.
    void AssignChildren(TKCItem* Source, void* A, int32_t Mode) override;
    void NewUniqueCode() override;
    // The container and its whole subtree in pre-order.
    void CollectInto(TKCItemList& Target) override;
    // One entry per child: its name, with the child as object.
    void CollectInto(TStringList& Target) override;
    void ExpandPath(bool DoNotify, bool Subtree) override;

    int32_t GetCount() const { return int32_t(Children.size()); }
    // std::out_of_range for an invalid index.
    TKCItem* GetItem(int32_t Index) const;
    // The first entry that is Item or a shortcut to it; for a shortcut Item, its target's.
    int32_t IndexOf(const TKCItem* Item) const;
    // Whether Item itself (not a shortcut to it) is listed.
    bool HoldsEntry(const TKCItem* Item) const;
    bool IsLast(const TKCItem* Item) const;
    int32_t CountOfClass(TKCItemClass Cls) const;
    // Items at all levels below whose class is exactly Cls; all of them for none.
    int32_t CountDescendants(TKCItemClass Cls) const;
    TKCItem* FindChildOfClass(TKCItemClass Cls, bool Exact, bool Recursive) const;
    TKCItem* FindNthOfClass(TKCItemClass Cls, int32_t N, bool Exact) const;
    // The container itself when its name matches, else the first matching child from
    // StartIndex (searched into when Recursive and it does not match).
    TKCItem* FindByName(const std::string& Name, bool CaseSensitive, bool Recursive,
                        int32_t StartIndex = 0);
    TKCItem* AddChildOfClass(TKCItemClass Cls);
    TKCItem* AddChildByIndex(int32_t Index);
    TKCItem* AddAddableChild(int32_t Index);
    // The old index, -1 when Item is no child; NewIndex must be valid (std::out_of_range).
    int32_t MoveChild(TKCItem* Item, int32_t NewIndex);
    // The new index, clamped to the list.
    int32_t MoveChildBy(TKCItem* Item, int32_t Offset);
    // Byte-wise, case-sensitive.
    void SortByName(bool Descending);
    void SortByProperty(int32_t Index, bool Descending);
    void SortByClass(bool Descending);
    // Each child copies property Index from its parent, down the whole subtree.
    void PropagateProperty(int32_t Index, TKCItemClass Cls);

private:
    friend class TKCItem;
    // Removes one record of this container from Item's referrers.
    void DropReference(TKCItem* Item);
    // Moves the children into Order; notifies cfOrder when anything moved.
    void ApplyOrder(std::vector<TKCItem*>&& Order);

    bool Expanded = false;
    std::vector<TKCItem*> Children;
};

// FindByCode on the codes the items carried in the records they were read from.
TKCItem* FindByStoredCode(TKCItem* Root, int32_t Code, bool Recursive);
// Root and every descendant with the selected flag, in pre-order; List cleared unless Append.
void CollectSelected(TKCItem* Root, TKCItemList& List, bool Append);
