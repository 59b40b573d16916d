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
inline bool SameOrDerived(const TKCItem* Item, TKCItemClass Cls, bool AnyType)
{
    if (!Item || !Cls)
        return false;
    if (&Item->ClassType() == Cls)
        return true;
    return AnyType ? Item->IsInstanceOf(Cls) : Item->ClassCode() == Cls->ClassCode();
}

} // namespace search_detail
