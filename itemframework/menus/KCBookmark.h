#pragma once

// Bookmarks: shortcuts to items anywhere in the data trees, filed in a tree of bookmark groups.
// A bookmark is named like its target (without the owner path); a group is its own target, so
// the tree of groups holds nothing but shortcuts. Users add groups; bookmarks come from the
// bookmark commands, and a group read from a record takes both.

#include "itemframework/items/KCShortcut.h"

#include <cstdint>
#include <string>

class TKCBookmark : public TKCShortcut {
    KC_ITEM_CLASS_WITH_INFO(TKCBookmark, TKCShortcutClassInfo)
    // Two of the shortcut's fields, kept in records (hidden, not searched).
    enum : int32_t { piResolveString = TKCShortcut::PropEnd, piImageIndex, PropEnd };

    using TKCShortcut::TKCShortcut;

    // The shortcut's target, then the target's name as the bookmark's.
    void SetTarget(TKCItem* Item) override;

    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
};

class TKCBookmarkGroupClassInfo : public TKCShortcutClassInfo {
public:
    using TKCShortcutClassInfo::TKCShortcutClassInfo;
    // A group's name is its own, so users may edit it.
    TKCPropFlags GetPropFlags(int32_t Index) const override;
};

class TKCBookmarkGroup : public TKCBookmark {
    KC_ITEM_CLASS_WITH_INFO(TKCBookmarkGroup, TKCBookmarkGroupClassInfo)

    // A group stands for itself.
    TKCBookmarkGroup(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    // Deletable and open for children, unlike other shortcuts.
    TKCItemOptions GetOptions() const override;
    // The group picture, whatever the stored image index says.
    int32_t GetImageIndex() const override { return ClassImageIndex(); }

    // The children of Item that are bookmark groups.
    static int32_t GroupCount(const TKCItem* Item);
};
