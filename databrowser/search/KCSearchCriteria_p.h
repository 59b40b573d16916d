#pragma once

// Class tests shared by the criteria and the search's walk.

#include "itemframework/items/KCItem.h"

namespace search_detail {

inline TKCItemClass AsItemClass(TKCItemClass Cls)
{
    return Cls ? Cls->AsItemClass() : nullptr;
}

// Item of class Cls (AnyType: or of a class derived from it); classes sharing a class code count
// as the same class.
inline bool SameOrDerivedClass(TKCItemClass ItemClass, TKCItemClass Cls, bool AnyType)
{
    if (!ItemClass || !Cls)
        return false;
    if (ItemClass == Cls)
        return true;
    return AnyType ? ItemClass->InheritsFrom(Cls) : ItemClass->ClassCode() == Cls->ClassCode();
}

inline bool SameOrDerived(const TKCItem* Item, TKCItemClass Cls, bool AnyType)
{
    return Item && SameOrDerivedClass(&Item->ClassType(), Cls, AnyType);
}

} // namespace search_detail
