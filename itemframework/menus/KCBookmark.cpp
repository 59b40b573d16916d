/*
 * Defines bookmarks and bookmark groups as kinds of shortcut, through class descriptions and a few
 * overrides. The property accessors handle the bookmark's own indexes and pass the others on to
 * TKCShortcut. SetTarget ties the name to the target; a group's constructor targets the group
 * itself, which keeps the name it was given.
 */
#include "itemframework/menus/KCBookmark.h"

#include <cmath>

namespace {

// The rows stand in the same order as piResolveString and piImageIndex; keep the two in step.
constexpr TKCPropInfo BookmarkProps[] = {
    {"BRS", "Resolve String", ptString, psPlainText, pfHidden | pfNotSearched},
    {"BRI", "Image Index", ptNumber, psInt16, pfHidden | pfNotSearched},
};

constexpr const TKCClassInfo* GroupChildren[] = {&TKCBookmarkGroup::ClassInfo,
                                                 &TKCBookmark::ClassInfo};
// Narrower than GroupChildren: a group can hold bookmarks, but only groups are listed for adding.
constexpr const TKCClassInfo* GroupAddable[] = {&TKCBookmarkGroup::ClassInfo};

} // namespace

constinit const TKCShortcutClassInfo TKCBookmark::ClassInfo{
    "TKCBookmark", &TKCShortcut::ClassInfo, KCFactoryOf<TKCBookmark>(),
    TKCClassDef{.ClassCode = 29,
                .DisplayName = "Bookmark",
                .ImageIndex = 13,
                .Props = BookmarkProps,
                .ChildClasses = TKCClassList{}}};

constinit const TKCBookmarkGroupClassInfo TKCBookmarkGroup::ClassInfo{
    "TKCBookmarkGroup", &TKCBookmark::ClassInfo, KCFactoryOf<TKCBookmarkGroup>(),
    TKCClassDef{.ClassCode = 27,
                .DisplayName = "Bookmark Group",
                .ImageIndex = 12,
                .ChildClasses = GroupChildren,
                .AddableClasses = GroupAddable}};

void TKCBookmark::SetTarget(TKCItem* Item)
{
    TKCShortcut::SetTarget(Item);
    // A null target leaves the previous name in place.
    if (Item)
        SetName(Item->GetName());
}

std::string TKCBookmark::GetText(int32_t Index)
{
    return Index == piResolveString ? ResolveString : TKCShortcut::GetText(Index);
}

void TKCBookmark::SetText(int32_t Index, const std::string& S)
{
    if (Index == piResolveString)
        ResolveString = S;
    else
        TKCShortcut::SetText(Index, S);
}

long double TKCBookmark::GetNumber(int32_t Index)
{
    return Index == piImageIndex ? ImageIndex : TKCShortcut::GetNumber(Index);
}

void TKCBookmark::SetNumber(int32_t Index, long double Value)
{
    if (Index != piImageIndex) {
        TKCShortcut::SetNumber(Index, Value);
        return;
    }
    // A stored image index is a small number; anything else leaves no picture.
    const long double R = std::nearbyintl(Value);
    // NaN fails both comparisons and so gives -1 too. 32767.4 is rounded to 32767 first and is
    // kept, while 32768 gives -1.
    SetImageIndex(R >= -32768 && R <= 32767 ? int32_t(R) : -1);
}

TKCPropFlags TKCBookmarkGroupClassInfo::GetPropFlags(int32_t Index) const
{
    // The name gets no flags at all, whatever the shortcut class would answer; other properties
    // keep its answer.
    return Index == TKCItem::piName ? TKCPropFlags(0) : TKCShortcutClassInfo::GetPropFlags(Index);
}

TKCBookmarkGroup::TKCBookmarkGroup(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCBookmark(Owner, UniqueCode, Name)
{
    SetTarget(this);
}

TKCItemOptions TKCBookmarkGroup::GetOptions() const
{
    return TKCBookmark::GetOptions() & ~(ioNoDelete | ioNoAdd);
}

int32_t TKCBookmarkGroup::GroupCount(const TKCItem* Item)
{
    const TKC* C = Item ? Item->AsContainer() : nullptr;
    int32_t N = 0;
    // Counts direct children only, not groups deeper down. A null Item, or one that is no
    // container, leaves C null and gives 0.
    for (int32_t I = 0; C && I < C->GetCount(); ++I)
        if (C->GetItem(I)->IsInstanceOf(&TKCBookmarkGroup::ClassInfo))
            ++N;
    return N;
}
