#pragma once

// TKCShortcut: an item that stands in a container for an item elsewhere. Containers judge it by
// its target when they search, compare or index. It is named after the target (owner path, ":"
// and the target's name) and shown with the target class's image. Bookmarks and search results
// derive from it.

#include "itemframework/items/KC.h"

#include <cstdint>
#include <string>

class TKCShortcutClassInfo : public TKCClassInfo {
public:
    using TKCClassInfo::TKCClassInfo;
    // The display name follows the target, so it is read-only.
    TKCPropFlags GetPropFlags(int32_t Index) const override;
};

class TKCShortcut : public TKC {
    KC_ITEM_CLASS_WITH_INFO(TKCShortcut, TKCShortcutClassInfo)

    using TKC::TKC;
    ~TKCShortcut() override;

    virtual TKCItem* GetTarget() const { return Target; }
    // Takes the target's path, image, name and resolve string; none only forgets the target.
    // The shortcut forgets a target that is freed, so it never points at a freed item.
    virtual void SetTarget(TKCItem* Item);
    void SetImageIndex(int32_t Value) { ImageIndex = Value; }

    TKCItem* ShortcutTarget() const override { return GetTarget(); }
    int32_t GetImageIndex() const override { return ImageIndex; }
    TKCItemOptions GetOptions() const override;

    const std::string& GetPathText() const { return PathText; }
    // The target's resolve string (with prefix) when it was set: finds it again once gone.
    const std::string& GetTargetResolveString() const { return ResolveString; }

protected:
    std::string PathText;
    TKCItem* Target = nullptr;
    int32_t ImageIndex = -1;
    std::string ResolveString;

private:
    void Watch(TKCItem* Item);
    void Unwatch();
    void TargetChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);
    TKCItem* Watched = nullptr;
};
