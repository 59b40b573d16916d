#pragma once

// TKCItem: the base of every persistent thing. An item has an owner, a depth, a unique code, a
// display name and numbered, typed properties that generic code reads and writes by number.
//
// Defining an item class takes a class code, a name, a property table and the accessors:
//
//     // KDiaryEntry.h
//     class TKDiaryEntry : public TKCItem {
//         KC_ITEM_CLASS(TKDiaryEntry)
//         // Property numbers continue after the parent's.
//         enum : int32_t { piCatch = TKCItem::PropEnd, piNote, PropEnd };
//         using TKCItem::TKCItem; // the (Owner, UniqueCode, Name) constructor
//         long double GetNumber(int32_t Index) override
//         {
//             return Index == piCatch ? Catch : TKCItem::GetNumber(Index);
//         }
//         void SetNumber(int32_t Index, long double Value) override; // likewise
//         int32_t Catch = 0;
//     };
//
//     // KDiaryEntry.cpp
//     static constexpr TKCPropInfo DiaryProps[] = {
//         {"C", "Catch", ptNumber, psInt32, 0},
//         {"N", "Note", ptString, psMemo, 0},
//     };
//     KC_DEFINE_ITEM_CLASS(TKDiaryEntry, TKCItem,
//                          {.ClassCode = 300, .DisplayName = "Diary Entry", .Props = DiaryProps});
//
// Every accessor answers its own numbers and hands every other number to the inherited one,
// so a number no class in the chain knows ends in the base class's TKCException. Fields left
// out of the definition are inherited; containers list .ChildClasses (see KC.h). Class-level
// queries are answered by the descriptor without an instance (TKDiaryEntry::ClassInfo.PropCount());
// an instance answers them for its own class (Item->PropCount()). Create items through the
// descriptor (ClassInfo.Create) or NewItem<T>, which end the constructing state.
//
// Destruction notifies cfDestroying from ~TKCItem (~TKC for containers), when the fields of
// derived classes are gone. A class whose observers must still read its own properties then
// calls BeginDestruction() first in its destructor.

#include "itemframework/items/KCClassInfo.h"
#include "itemframework/items/KCTypes.h"
#include "itemframework/items/KObservedItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TStringList;
struct TFont;
class TKCObjLinker;
struct TKReadCursor;
struct TKWriteCursor;

// A number property's value as a 32-bit integer, truncated as a cast would, for setters of
// integer properties: a value read from a file may lie beyond the range (it is held at its
// ends) or be no number (0), where a plain cast is undefined.
inline int32_t NumberToInt32(long double Value)
{
    if (!(Value == Value))
        return 0;
    if (Value >= 2147483647.0L)
        return 2147483647;
    if (Value <= -2147483648.0L)
        return -2147483647 - 1;
    return int32_t(Value);
}

class TKCItem : public TKObservedItem {
public:
    static const TKCClassInfo ClassInfo;
    virtual const TKCClassInfo& ClassType() const { return ClassInfo; }
    enum : int32_t { piUniqueCode = 0, piName = 1, PropEnd = 2 };

    // Stores owner, code and name; does not insert the item into the owner's list (the
    // container that creates it does).
    TKCItem(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    // Notifies cfDestroying, leaves the owner's list (and every container that only refers to
    // the item), then frees the registration list.
    ~TKCItem() override;
    // Called once construction has finished: ends the constructing state.
    virtual void AfterConstruction();

    const char* ClassName() const { return ClassType().ClassName(); }
    bool IsInstanceOf(TKCItemClass Cls) const { return ClassType().InheritsFrom(Cls); }
    virtual TKC* AsContainer() const { return nullptr; }
    // The item a shortcut stands for; null for every other item.
    virtual TKCItem* ShortcutTarget() const { return nullptr; }

    std::string GetName() const override;
    // Stores a changed name (exact comparison) and notifies cfAppearance.
    void SetName(const std::string& S) override;
    // Delivers to the item's observers, then passes the notification up to the owner with the
    // sender unchanged; cfDestroying goes to the item's own observers only, at once.
    void Notify(TKObservedItem* Sender, int32_t Flags) override;

    virtual std::string GetPathName(bool OwnerOnly) const;
    virtual std::string GetQualifiedName(bool OwnerOnly) const;
    virtual std::string GetDefaultPathName() const;
    virtual std::string GetDefaultQualifiedName() const;

    // Typed getters by property number; unknown numbers raise the GET error.
    virtual const uint8_t* GetBlob(int32_t Index, int32_t& Size);
    virtual bool GetBool(int32_t Index);
    virtual TKCItemClass GetClassRef(int32_t Index);
    // The item's own list.
    virtual TKCItemList* GetObjectList(int32_t Index);
    // Wide enough for 64-bit integers, comp and 80-bit reals.
    virtual long double GetNumber(int32_t Index);
    virtual double GetDouble(int32_t Index);
    virtual TKCItem* GetObject(int32_t Index);
    virtual std::string GetObjectText(int32_t Index);
    // Any property as display text: 0 the code, 1 the name, others FormatPropertyValue.
    virtual std::string GetText(int32_t Index);
    // The item's own list.
    virtual TStringList* GetStrings(int32_t Index);

    // Typed setters; unknown numbers raise the SET error.
    virtual void SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data);
    virtual void SetBool(int32_t Index, bool Value);
    virtual void SetClassRef(int32_t Index, TKCItemClass Value);
    virtual void SetObjectList(int32_t Index, const TKCItemList& List);
    // Raw store; 0 sets the unique code (rounded, halves to even) and raises the counter past
    // it, without notification.
    virtual void SetNumber(int32_t Index, long double Value);
    // Store with the class's conversions.
    virtual void SetNumberValue(int32_t Index, long double Value);
    virtual void SetObject(int32_t Index, TKCItem* Item);
    virtual void SetObjectText(int32_t Index, const std::string& S);
    virtual void SetText(int32_t Index, const std::string& S);
    // Copies into the item's own list.
    virtual void SetStrings(int32_t Index, const TStringList& Strings);
    // The choices of a list-index, link, link-type or pick-list property.
    virtual void GetChoices(int32_t Index, TStringList& Strings);
    virtual void GetPropFont(int32_t Index, TFont* Font) {}
    virtual void SetPropFont(int32_t Index, TFont* Font) {}

    virtual void SetDepth(int32_t Value);
    virtual void SetOwner(TKC* NewOwner);
    virtual void SetStateImage(int32_t Index);
    virtual int32_t GetStateImage() const { return StateImage; }

    virtual bool PropSupportsInterface(int32_t Index, const TGUID& IID) { return false; }
    virtual TKCItemOptions GetOptions() const { return ClassType().DefaultOptions(); }
    bool HasOption(TKCItemOptions Option) const { return (Option & GetOptions()) > 0; }
    virtual int32_t GetImageIndex() const { return ClassType().ClassImageIndex(); }
    virtual bool AppliesTo(TKCItem* Item = nullptr) { return true; }

    virtual TKCItem* GetBridge(int32_t Index) const { return nullptr; }
    int32_t IndexOfBridge(const TKCItem* Item) const;
    virtual TKCItem* FindInstance() { return nullptr; }
    // The item that links this ownerless root into another tree.
    virtual TKCItem* GetBridgeOwner() const { return nullptr; }
    virtual TKCItem* FindByCode(int32_t Code, bool Recursive = true);
    virtual int32_t GetDefaultYear() const;
    virtual bool IsAncestorOf(const TKCItem* Item, bool ThroughBridges) const;

    virtual int32_t GetBlobSize(int32_t Index);
    virtual void GetBlobReferences(int32_t Index, std::vector<int32_t>& Codes) { Codes.clear(); }
    virtual void SetBlobReferences(int32_t Index, const std::vector<int32_t>& Codes) {}
    // Bracket every GetBlob of the record writer.
    virtual void LockBlob(int32_t Index) {}
    virtual void UnlockBlob(int32_t Index) {}
    // The item record codec (KCRecord.cpp). A container's record carries its child part;
    // Count is the number of property entries.
    virtual uint32_t GetRecordSize(bool All, bool WithChildren, bool ForceChildren,
                                   int32_t Filter, uint16_t& Count);
    virtual void WriteRecord(TKWriteCursor& Cursor, bool All, bool WithChildren, int32_t Filter,
                             bool ForceChildren);
    // Raises TKCException for a damaged record, before anything is changed.
    virtual void ReadRecord(TKReadCursor& Cursor, bool Force, bool ForceChildren,
                            bool ReadChildren, bool& Skipped, uint8_t& Kind, TKCObjLinker* Linker,
                            bool KeepCode);
    // Called once after a whole tree was read (Param: the document was not loaded).
    virtual void AfterLoad(bool Param) {}
    // Copies every property that is not read-only from a related item, then the children as
    // Mode says (A travels on unchanged).
    virtual void Assign(TKCItem* Source, void* A, int32_t Mode);
    virtual void AssignChildren(TKCItem* Source, void* A, int32_t Mode) {}
    // Draws a new code from the class's counter and notifies cfValue.
    virtual void NewUniqueCode();
    virtual void CollectInto(TKCItemList& Target) {}
    virtual void CollectInto(TStringList& Target) {}

    // The topmost owner; an ownerless item is its own root only when it is a container.
    TKC* GetRoot() const;
    int32_t GetIndex() const;
    // The codes that find the item again: the root's, a comma, the item's ("0," in front
    // WithPrefix); through a bridge owner the bridge owner's string, ",#" and the bridge index.
    std::string GetResolveString(bool WithPrefix) const;
    TKC* FindOwnerAccepting(int16_t ClassCode) const;
    TKC* FindOwnerAcceptingClass(TKCItemClass Cls) const;
    TKCItem* FindOwnerByCode(int16_t ClassCode, bool ThroughBridges) const;
    TKC* FindOwnerByClass(TKCItemClass Cls) const;
    void CopyProperty(TKCItem* Source, int32_t Index, TKCItemClass CommonClass);
    void SetSelected(bool Value, bool DoNotify);
    virtual void ExpandPath(bool DoNotify, bool Subtree);

    int32_t GetUniqueCode() const { return UniqueCode; }
    int32_t GetStoredCode() const { return StoredCode; }
    void SetStoredCode(int32_t Code) { StoredCode = Code; }
    int32_t GetDepth() const { return Depth; }
    TKC* GetOwner() const { return Owner; }
    bool IsSelected() const { return Selected; }
    TKCItemState GetState() const { return State; }
    void IncludeState(TKCItemState Bits) { State |= Bits; }
    void ExcludeState(TKCItemState Bits) { State &= ~Bits; }

    // Class-level queries, answered for the item's class.
    int16_t ClassCode() const { return ClassType().ClassCode(); }
    std::string GetClassDisplayName() const { return ClassType().GetClassDisplayName(); }
    int32_t ClassImageIndex() const { return ClassType().ClassImageIndex(); }
    std::string GetClassCategory() const { return ClassType().GetClassCategory(); }
    int32_t RegistryFlags() const { return ClassType().RegistryFlags(); }
    bool HasPersistentCode() const { return ClassType().HasPersistentCode(); }
    bool IsReferenceable() const { return ClassType().IsReferenceable(); }
    int32_t ChildClassCount() const { return ClassType().ChildClassCount(); }
    TKCItemClass GetChildClass(int32_t Index) const { return ClassType().GetChildClass(Index); }
    int32_t IndexOfChildCode(int16_t Code) const { return ClassType().IndexOfChildCode(Code); }
    int32_t BridgeCount() const { return ClassType().BridgeCount(); }
    TKCItemClass GetBridgeClass(int32_t Index) const { return ClassType().GetBridgeClass(Index); }
    int32_t IndexOfBridgeClass(TKCItemClass Cls, bool Exact) const
    {
        return ClassType().IndexOfBridgeClass(Cls, Exact);
    }
    bool SupportsInterface(const TGUID& IID) const { return ClassType().SupportsInterface(IID); }
    int32_t ToolCount() const { return ClassType().ToolCount(); }
    int32_t GetToolImageIndex(int32_t Index) const { return ClassType().GetToolImageIndex(Index); }
    std::string GetToolCaption(int32_t Index) const { return ClassType().GetToolCaption(Index); }
    TKCToolHandler GetToolHandler(int32_t Index) const { return ClassType().GetToolHandler(Index); }
    int32_t PropCount() const { return ClassType().PropCount(); }
    std::string GetPropTag(int32_t Index) const { return ClassType().GetPropTag(Index); }
    std::string GetPropName(int32_t Index) const { return ClassType().GetPropName(Index); }
    std::string GetPropUnits(int32_t Index) const { return ClassType().GetPropUnits(Index); }
    TKCPropType GetPropType(int32_t Index, TKCPropSubType& SubType) const
    {
        return ClassType().GetPropType(Index, SubType);
    }
    TKCPropFlags GetPropFlags(int32_t Index) const { return ClassType().GetPropFlags(Index); }
    std::string GetPropGroupName(int32_t Group) const
    {
        return ClassType().GetPropGroupName(Group);
    }
    int32_t PropGroupCount() const { return ClassType().PropGroupCount(); }
    int32_t GetPropGroupMember(int32_t Group) const
    {
        return ClassType().GetPropGroupMember(Group);
    }
    bool NullSupported() const { return ClassType().NullSupported(); }
    long double NullValue() const { return ClassType().NullValue(); }
    bool IsPropFiltered(int32_t Index, int32_t Filter) const
    {
        return ClassType().IsPropFiltered(Index, Filter);
    }
    bool PropHoldsReferences(int32_t Index) const { return ClassType().PropHoldsReferences(Index); }

protected:
    // The misuse errors of this item's class, with the property number.
    [[noreturn]] void RaiseGetError(int32_t Index) const;
    [[noreturn]] void RaiseSetError(int32_t Index) const;
    [[noreturn]] void RaiseListError(int32_t Index) const;
    // Runs the item part of destruction once; a container runs it before freeing its children.
    void BeginDestruction();

    bool Selected = false;
    TKCItemState State = isConstructing;
    int32_t StoredCode = -1;
    int32_t UniqueCode;
    int32_t Depth = 0;
    TKC* Owner;
    int32_t StateImage = -1;
    std::string Name;

private:
    friend class TKC;
    // Containers that list this item without owning it.
    std::vector<TKC*> Referrers;
};

// A new item of class T, with its constructing state ended.
template <class T, class... A> std::unique_ptr<T> NewItem(A&&... Args)
{
    std::unique_ptr<T> Item(new T(std::forward<A>(Args)...));
    Item->AfterConstruction();
    return Item;
}

// Item's name preceded by up to Levels owner names, joined with ":"; "..." in front when
// owners remain.
std::string GetOwnerPathText(const TKCItem* Item, int32_t Levels);
// Item when its class is referenceable, else the first referenceable bridge owner up the tree.
TKCItem* FindReferenceable(TKCItem* Item);
