#pragma once

// Class-level information of item classes, answered without an instance: every item class has
// one constant descriptor (its ClassInfo) that points at its parent's, knows how to build an
// instance (the virtual constructor) and holds the class's own part of the property table.
// See KCItem.h for how an item class is defined.

#include "itemframework/items/KCTypes.h"
#include "itemframework/items/KInterfacedObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

// Any class the class registry can hold; item classes are TKCClassInfo.
class TKClassInfo {
public:
    constexpr TKClassInfo(const char* Name, const TKClassInfo* Parent)
        : FName(Name), FParent(Parent)
    {
    }
    TKClassInfo(const TKClassInfo&) = delete;
    TKClassInfo& operator=(const TKClassInfo&) = delete;

    const char* ClassName() const { return FName; }
    const TKClassInfo* ClassParent() const { return FParent; }
    // True for the class itself and for every class it derives from.
    bool InheritsFrom(const TKClassInfo* Other) const;
    // This class as an item class, null when it is none.
    virtual const TKCClassInfo* AsItemClass() const { return nullptr; }

private:
    const char* FName;
    const TKClassInfo* FParent;
};

// One row of a class's property table.
struct TKCPropInfo {
    // Null: the tag is the property's name.
    const char* Tag = nullptr;
    const char* Name = "";
    TKCPropType Type = ptNone;
    TKCPropSubType SubType = psNone;
    TKCPropFlags Flags = 0;
    const char* Units = "";
};

// A tool the class offers for a set of its items (Sender is the control that asked).
using TKCToolHandler = std::function<void(void* Sender, const TKCItemList& Items)>;
struct TKCToolInfo {
    const char* Caption = "";
    int32_t ImageIndex = -1;
    void (*Handler)(void* Sender, const TKCItemList& Items) = nullptr;
};

using TKCClassList = std::span<const TKCClassInfo* const>;

// The declarative part of a class. Every field left out is inherited from the parent class;
// the property table is the class's own properties, numbered after the parent's. Designated
// initialisers must follow this order.
struct TKCClassDef {
    std::optional<int16_t> ClassCode{};
    const char* DisplayName = nullptr;
    std::optional<int32_t> ImageIndex{};
    const char* Category = nullptr;
    std::optional<int32_t> RegistryFlags{};
    std::optional<TKCItemOptions> Options{};
    std::optional<bool> PersistentCode{};
    std::optional<bool> Referenceable{};
    std::optional<bool> StoresChildren{};
    // The class stands for another item (a shortcut, judged by its target).
    std::optional<bool> Shortcut{};
    std::optional<bool> NullSupported{};
    std::optional<long double> NullValue{};
    std::span<const TKCPropInfo> Props{};
    std::optional<TKCClassList> ChildClasses{};
    std::optional<TKCClassList> AddableClasses{};
    std::optional<TKCClassList> BridgeClasses{};
    std::optional<std::span<const TKCToolInfo>> Tools{};
};

// The descriptor of an item class. Its queries are virtual: a class whose answers must be
// computed derives its own descriptor type from this one (see KC_ITEM_CLASS_WITH_INFO).
class TKCClassInfo : public TKClassInfo {
public:
    using TFactory = std::unique_ptr<TKCItem> (*)(TKC* Owner, int32_t UniqueCode,
                                                  const std::string& Name);

    constexpr TKCClassInfo(const char* Name, const TKCClassInfo* Parent, TFactory Factory,
                           const TKCClassDef& Def)
        : TKClassInfo(Name, Parent), FParentItem(Parent), FFactory(Factory), FDef(Def)
    {
    }

    const TKCClassInfo* AsItemClass() const override { return this; }
    const TKCClassInfo* ItemParent() const { return FParentItem; }
    const TKCClassDef& Def() const { return FDef; }
    bool IsAbstract() const { return FFactory == nullptr; }

    // The virtual constructor: a new item of exactly this class (not yet in its owner's
    // list). Raises TKCException for an abstract class.
    virtual std::unique_ptr<TKCItem> Create(TKC* Owner, int32_t UniqueCode,
                                            const std::string& Name) const;

    virtual int16_t ClassCode() const;
    virtual std::string GetClassDisplayName() const;
    virtual int32_t ClassImageIndex() const;
    virtual std::string GetClassCategory() const;
    virtual int32_t RegistryFlags() const;
    virtual bool HasPersistentCode() const;
    virtual bool IsReferenceable() const;
    virtual bool StoresChildren() const;
    virtual bool IsShortcutClass() const;
    // What GetOptions of an instance answers unless the item overrides it.
    virtual TKCItemOptions DefaultOptions() const;

    virtual int32_t ChildClassCount() const;
    virtual const TKCClassInfo* GetChildClass(int32_t Index) const;
    virtual int32_t IndexOfChildCode(int16_t Code) const;
    virtual int32_t AddableClassCount() const;
    virtual const TKCClassInfo* GetAddableClass(int32_t Index) const;
    virtual int32_t BridgeCount() const;
    virtual const TKCClassInfo* GetBridgeClass(int32_t Index) const;
    // The first bridge class equal to Cls (Exact) or inheriting from it; -1.
    int32_t IndexOfBridgeClass(const TKCClassInfo* Cls, bool Exact) const;
    virtual bool SupportsInterface(const TGUID& IID) const;

    virtual int32_t ToolCount() const;
    virtual int32_t GetToolImageIndex(int32_t Index) const;
    virtual std::string GetToolCaption(int32_t Index) const;
    virtual TKCToolHandler GetToolHandler(int32_t Index) const;

    virtual int32_t PropCount() const;
    virtual std::string GetPropTag(int32_t Index) const;
    virtual std::string GetPropName(int32_t Index) const;
    virtual std::string GetPropUnits(int32_t Index) const;
    virtual TKCPropType GetPropType(int32_t Index, TKCPropSubType& SubType) const;
    virtual TKCPropFlags GetPropFlags(int32_t Index) const;
    virtual std::string GetPropGroupName(int32_t Group) const;
    virtual int32_t PropGroupCount() const;
    virtual int32_t GetPropGroupMember(int32_t Group) const;
    virtual bool NullSupported() const;
    virtual long double NullValue() const;
    virtual bool IsPropFiltered(int32_t Index, int32_t Filter) const;
    // Whether the blob of the property holds item codes.
    virtual bool PropHoldsReferences(int32_t Index) const;

    // The number of the class's first own property (the parent's property count).
    int32_t FirstOwnProp() const { return FParentItem ? FParentItem->PropCount() : 0; }
    // The table row of a property, searched up the class chain; null when none.
    const TKCPropInfo* FindProp(int32_t Index) const;

private:
    const TKCClassInfo* FParentItem;
    TFactory FFactory;
    TKCClassDef FDef;
};

// Raises TKCException: the class name and the text, then " (" Index ")" for indexed accesses.
[[noreturn]] void RaiseKCError(const char* ClassName, const char* Text);
[[noreturn]] void RaiseKCError(const char* ClassName, const char* Text, int32_t Index);

// The texts of the framework's misuse errors.
extern const char* const SKCGetNotSupported;   // " - Object does not support GET enumerator."
extern const char* const SKCSetNotSupported;   // " - Object does not support SET enumerator."
extern const char* const SKCListNotSupported;  // " - Object does not support LIST enumerator."
extern const char* const SKCGroupNotSupported; // " - Object does not support GROUP enumerator."
extern const char* const SKCGroupIndex;        // " - Property group index out of range."
extern const char* const SKCNameIndex;         // " - Property name index out of range."
extern const char* const SKCTypeIndex;         // " - Property type index out of range."

// Free routines over item classes.
int32_t IndexOfPropTag(TKCItemClass ItemClass, const std::string& Tag);
TKCPropType PropTypeOf(TKCItemClass ItemClass, int32_t Index);
TKCPropSubType PropSubTypeOf(TKCItemClass ItemClass, int32_t Index);
// Name, a blank and the units (the blank also when there are no units).
std::string GetPropDisplayName(TKCItemClass ItemClass, int32_t Index);
class TStringList;
void FillPropNames(TKCItemClass ItemClass, TStringList& Strings, bool WithUnits);
int32_t IndexOfChildClass(TKCItemClass ItemClass, TKCItemClass Cls);
// The allowed child class with that class code; null when none.
TKCItemClass FindChildClassByCode(TKCItemClass ItemClass, int16_t Code);
// Whether ContainerClass can hold items of TargetClass or of a class derived from it, searched
// through child and bridge classes: 1 through child classes, 2 only through a bridge class, 0
// not at all. The full form with its switches is in KCEquationParser.h.
int32_t ClassCanContain(TKCItemClass ContainerClass, TKCItemClass TargetClass);
// Whether an item of ContainerClass can be, or hold at any depth, an item of TargetClass: 1
// through the class itself or its child classes, 2 only through a bridge class, 0 not at all.
// A class fits when it is TargetClass's base (an item of TargetClass may sit where its base is
// allowed) or derived from it (its items are TargetClass items).
int32_t ClassCanHold(TKCItemClass ContainerClass, TKCItemClass TargetClass);

template <class T>
std::unique_ptr<TKCItem> KCCreateItem(TKC* Owner, int32_t UniqueCode, const std::string& Name)
{
    std::unique_ptr<T> Item(new T(Owner, UniqueCode, Name));
    Item->AfterConstruction();
    return std::unique_ptr<TKCItem>(std::move(Item));
}

template <class T> constexpr TKCClassInfo::TFactory KCFactoryOf()
{
    if constexpr (std::is_abstract_v<T>)
        return nullptr;
    else
        return &KCCreateItem<T>;
}

// In the class body (it leaves the access public).
#define KC_ITEM_CLASS(Cls)                                                                         \
public:                                                                                            \
    static const TKCClassInfo ClassInfo;                                                           \
    const TKCClassInfo& ClassType() const override                                                 \
    {                                                                                              \
        return ClassInfo;                                                                          \
    }

// The same with a descriptor type of the class's own (derived from TKCClassInfo).
#define KC_ITEM_CLASS_WITH_INFO(Cls, InfoType)                                                     \
public:                                                                                            \
    static const InfoType ClassInfo;                                                               \
    const TKCClassInfo& ClassType() const override                                                 \
    {                                                                                              \
        return ClassInfo;                                                                          \
    }

// In the class's .cpp: the descriptor, built at compile time (so the order in which units
// start up does not matter).
#define KC_DEFINE_ITEM_CLASS(Cls, Parent, ...)                                                     \
    constinit const TKCClassInfo Cls::ClassInfo                                                    \
    {                                                                                              \
#Cls, &Parent::ClassInfo, KCFactoryOf < Cls>(), TKCClassDef __VA_ARGS__                    \
    }
