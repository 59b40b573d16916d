/*
 * Keeps registered classes in a flat list, one entry per class with its flag word, and answers
 * lookups by scanning from the front. Since the first match wins, the order of registration, or of
 * the last sort, decides which class answers when two share a code or display name. An index
 * handed out by registration holds only until the list is sorted.
 */
#include "itemframework/items/KCClassManager.h"

#include "itemframework/text/KCTextCase.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <cstring>

TKClassManager::~TKClassManager()
{
    KForgetInstance<TKClassManager>(this);
}

int32_t TKClassManager::RegisterClass(const TKClassInfo* Cls, int32_t Flags)
{
    int32_t I = IndexOfClass(Cls);
    if (I >= 0) {
        // Flags accumulate: registering a class with 1 and later with 4 leaves 5, and the entry
        // keeps its place.
        Entries[size_t(I)].Flags |= Flags;
        return I;
    }
    Entries.push_back({Cls, Flags});
    return Count() - 1;
}

int32_t TKClassManager::IndexOfClass(const TKClassInfo* Cls) const
{
    for (int32_t I = 0; I < Count(); ++I)
        if (Entries[size_t(I)].Cls == Cls)
            return I;
    return -1;
}

TKCItemClass TKClassManager::FindByCode(int16_t Code) const
{
    for (const TKClassManagerEntry& E : Entries)
        if (TKCItemClass C = E.Cls ? E.Cls->AsItemClass() : nullptr; C && C->ClassCode() == Code)
            return C;
    return nullptr;
}

TKCItemClass TKClassManager::FindByDisplayName(const std::string& Name) const
{
    for (const TKClassManagerEntry& E : Entries)
        if (TKCItemClass C = E.Cls ? E.Cls->AsItemClass() : nullptr;
            C && SameText(C->GetClassDisplayName(), Name))
            return C;
    return nullptr;
}

void TKClassManager::FillStrings(TStringList& Strings, bool All, int32_t Mask) const
{
    Strings.BeginUpdate();
    Strings.Clear();
    for (const TKClassManagerEntry& E : Entries) {
        // An entry without a class is left out even with All. Otherwise one shared bit is enough:
        // Mask 6 takes flags 4 but not flags 1.
        if (!E.Cls || !(All || (Mask & E.Flags) > 0))
            continue;
        TKCItemClass C = E.Cls->AsItemClass();
        Strings.AddObject(C ? C->GetClassDisplayName() : std::string(E.Cls->ClassName()),
                          const_cast<TKClassInfo*>(E.Cls));
    }
    Strings.EndUpdate();
}

void TKClassManager::Sort(bool ByDisplayName)
{
    auto After = [ByDisplayName](const TKClassManagerEntry& A, const TKClassManagerEntry& B) {
        if (!ByDisplayName)
            return std::strcmp(A.Cls->ClassName(), B.Cls->ClassName()) > 0;
        TKCItemClass CA = A.Cls->AsItemClass();
        TKCItemClass CB = B.Cls->AsItemClass();
        // A class that is no item class acts as a barrier: with display names C, then such a
        // class, then A, nothing moves, because C and A never become neighbours.
        if (!CA || !CB)
            return false;
        return CA->GetClassDisplayName() > CB->GetClassDisplayName();
    };
    // Neighbour exchanges: a class that is no item class is a fixed point of the display-name
    // order, which a general sort cannot honour.
    for (int32_t Pass = 0; Pass + 1 < Count(); ++Pass) {
        bool Swapped = false;
        for (size_t I = 0; I + 1 < Entries.size(); ++I)
            if (After(Entries[I], Entries[I + 1])) {
                std::swap(Entries[I], Entries[I + 1]);
                Swapped = true;
            }
        if (!Swapped)
            break;
    }
}

void TKCClassManager::FillStrings(TStringList& Strings, bool All, int32_t Mask) const
{
    TKClassManager::FillStrings(Strings, All, Mask);
}
