/*
 * Gives a map object a category, description lines and media file names, reachable by property
 * index or by named methods. The indexed accessors pass their own indexes to the virtual named
 * methods, so a descendant that overrides one of those changes indexed access too; other indexes
 * fall through to TKMO. The two lists are created when first needed, and a setter that stores
 * something reports it with cfValue.
 */
#include "mapengine/objects/KDescribedMO.h"

#include "platform/core/StringList.h"

namespace {

// The rows stand in the order of piDescription, piCategory and piMediaFiles in the class; keep the
// two in step.
constexpr TKCPropInfo DescribedProps[] = {
    {"DES", "Description", ptText, psMemo, 0},
    {"CTG", "Category", ptString, psPlainText, 0},
    {"MEDF", "MediaFiles", ptText, psMemo, 0},
};
constexpr const TKCClassInfo* DescribedChildren[] = {&TKDescribedMO::ClassInfo, &TKMO::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TKDescribedMO, TKMO,
                     {.ClassCode = 108,
                      .DisplayName = "Described Map Object",
                      .Props = DescribedProps,
                      .ChildClasses = DescribedChildren});
KC_DEFINE_ITEM_CLASS(TKMOIconPoint, TKDescribedMO, {});

TKDescribedMO::TKDescribedMO(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKMO(Owner, UniqueCode, Name)
{
}

TKDescribedMO::~TKDescribedMO() = default;

std::string TKDescribedMO::GetText(int32_t Index)
{
    return Index == piCategory ? GetCategory() : TKMO::GetText(Index);
}

void TKDescribedMO::SetText(int32_t Index, const std::string& S)
{
    if (Index == piCategory)
        return SetCategory(S);
    TKMO::SetText(Index, S);
}

TStringList* TKDescribedMO::GetStrings(int32_t Index)
{
    // Reading a list property creates an empty list when there is none, so the caller can fill the
    // result directly.
    if (Index == piDescription)
        return DescriptionList();
    if (Index == piMediaFiles)
        return MediaFileList();
    return TKMO::GetStrings(Index);
}

void TKDescribedMO::SetStrings(int32_t Index, const TStringList& Strings)
{
    if (Index == piDescription)
        return SetDescription(Strings);
    if (Index == piMediaFiles)
        return SetMediaFiles(Strings);
    TKMO::SetStrings(Index, Strings);
}

void TKDescribedMO::SetCategory(const std::string& Text)
{
    if (Text == FCategory)
        return;
    FCategory = Text;
    Notify(this, cfValue);
}

TStringList* TKDescribedMO::DescriptionList()
{
    if (!FDescription)
        FDescription = std::make_unique<TStringList>();
    return FDescription.get();
}

void TKDescribedMO::SetDescription(const TStringList& Strings)
{
    // Goes through the virtual getter, so a descendant that supplies another list receives the
    // lines there.
    DescriptionList()->Assign(Strings);
    Notify(this, cfValue);
}

TStringList* TKDescribedMO::MediaFileList()
{
    if (!FMediaFiles)
        FMediaFiles = std::make_unique<TStringList>();
    return FMediaFiles.get();
}

void TKDescribedMO::SetMediaFiles(const TStringList& Strings)
{
    MediaFileList()->Assign(Strings);
    Notify(this, cfValue);
}

bool TKDescribedMO::HasDescription() const
{
    // Looks at the pointer itself, because DescriptionList() would create a list just to report it
    // empty.
    return FDescription && FDescription->Count() > 0;
}

bool TKDescribedMO::HasMediaFiles() const
{
    return FMediaFiles && FMediaFiles->Count() > 0;
}
