#pragma once

// The class registry: the classes the application knows, each with a flag word. It turns a
// stored class code or a display name back into an item class and lists classes for the user.

#include "itemframework/items/KCClassInfo.h"
#include "itemframework/items/KSingleton.h"

#include <cstdint>
#include <string>
#include <vector>

class TStringList;

struct TKClassManagerEntry {
    const TKClassInfo* Cls = nullptr;
    int32_t Flags = 0;
};

class TKClassManager {
public:
    K_SINGLETON_GATE(TKClassManager)

    TKClassManager() = default;
    virtual ~TKClassManager();

    // A new entry, or the flags merged into the class's existing one; answers its index.
    int32_t RegisterClass(const TKClassInfo* Cls, int32_t Flags);
    int32_t Count() const { return int32_t(Entries.size()); }
    const TKClassManagerEntry& GetEntry(int32_t Index) const { return Entries.at(size_t(Index)); }
    int32_t IndexOfClass(const TKClassInfo* Cls) const;
    // The first registered item class with that class code; null when none.
    TKCItemClass FindByCode(int16_t Code) const;
    // The first registered item class whose display name equals Name ignoring case.
    TKCItemClass FindByDisplayName(const std::string& Name) const;
    // Every entry (All) or those whose flags meet Mask: the display name of item classes, the
    // class name of others, with the class as the entry's object.
    virtual void FillStrings(TStringList& Strings, bool All, int32_t Mask) const;
    // By class name, or by display name (entries that are no item classes keep their places
    // relative to their neighbours).
    void Sort(bool ByDisplayName);

private:
    std::vector<TKClassManagerEntry> Entries;
};

// The registry class the system builds: reach it as TKCClassManager::Instance().
class TKCClassManager : public TKClassManager {
public:
    static TKClassManager* AccessInstance(int32_t Request)
    {
        return KAccessInstance<TKClassManager, TKCClassManager>(Request);
    }
    static TKClassManager* Instance() { return AccessInstance(1); }

    void FillStrings(TStringList& Strings, bool All, int32_t Mask) const override;
};
