/*
 * Routes the settings root's property access by index: five texts live in one array, the saved
 * views in a string list, and other indices fall through to the base class. The property table
 * lists the same six entries in enum order, so enum, table and array have to change together. Both
 * setters store first and notify afterwards, so whoever reacts to cfValue reads the new value.
 */
#include "product/data/PDSettings.h"

#include "appframework/documents/CommaText_p.h"

namespace {

constexpr TKCPropInfo SettingsProps[] = {
    {"REF", "Reference Index", ptString, psFileName, 0},
    {"CIF", "Category Index File", ptString, psFileName, 0},
    {"NIF", "Name Index File", ptString, psFileName, 0},
    {"MIF", "Master Index File", ptString, psFileName, 0},
    {"MPS", "Map Panel Settings", ptString, psPlainText, 0},
    {"UDG", "User Defined Gotos", ptText, psMemo, 0},
};
constexpr const TKCClassInfo* SettingsChildren[] = {&TPDViewConfigs::ClassInfo};
constexpr const TKCClassInfo* ViewConfigsChildren[] = {&TPDViews::ClassInfo};
constexpr const TKCClassInfo* ViewsChildren[] = {&TPDView::ClassInfo};

// The five texts are consecutive in the enum, so a range test is enough and subtracting
// piReferenceIndex gives the slot in FTexts: piMasterIndexFile, the fourth, lands in slot 3.
// Moving an entry into or out of this range also means resizing that array.
bool IsSettingsText(int32_t Index)
{
    return Index >= TPDSettings::piReferenceIndex && Index <= TPDSettings::piMapPanelSettings;
}

} // namespace

KC_DEFINE_ITEM_CLASS(TPDView, TKCEView, {.ClassCode = 21106});
KC_DEFINE_ITEM_CLASS(TPDViews, TKCEViews, {.ClassCode = 21108, .ChildClasses = ViewsChildren});
KC_DEFINE_ITEM_CLASS(TPDViewConfigs, TKCEViewSet,
                     {.ClassCode = 21110,
                      .DisplayName = "View Config",
                      .ChildClasses = ViewConfigsChildren});
KC_DEFINE_ITEM_CLASS(TPDSettings, TKCPersistentChildren,
                     {.ClassCode = 21100,
                      .Props = SettingsProps,
                      .ChildClasses = SettingsChildren});

TPDViewConfigs* TPDSettings::GetViewConfigs() const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (GetItem(i)->IsInstanceOf(&TPDViewConfigs::ClassInfo))
            return static_cast<TPDViewConfigs*>(GetItem(i));
    return nullptr;
}

std::string TPDSettings::GetText(int32_t Index)
{
    if (IsSettingsText(Index))
        return FTexts[size_t(Index - piReferenceIndex)];
    return TKCPersistentChildren::GetText(Index);
}

void TPDSettings::SetText(int32_t Index, const std::string& S)
{
    if (!IsSettingsText(Index))
        return TKCPersistentChildren::SetText(Index, S);
    std::string& field = FTexts[size_t(Index - piReferenceIndex)];
    if (field == S)
        return;
    field = S;
    Notify(this, cfValue);
}

TStringList* TPDSettings::GetStrings(int32_t Index)
{
    if (Index == piUserGotos)
        return &FUserGotos;
    return TKCPersistentChildren::GetStrings(Index);
}

void TPDSettings::SetStrings(int32_t Index, const TStringList& Strings)
{
    if (Index != piUserGotos)
        return TKCPersistentChildren::SetStrings(Index, Strings);
    // A caller may edit the list from GetStrings in place and then pass that same list back. The
    // address test avoids assigning it to itself, while the notification still goes out.
    if (&Strings != &FUserGotos)
        FUserGotos.Assign(Strings);
    Notify(this, cfValue);
}

void TPDSettings::ListGotoNames(TStringList& Strings)
{
    Strings.BeginUpdate();
    // Strings must not be the saved-view list itself, since it is emptied before the views are
    // read.
    Strings.Clear();
    for (int i = 0; i < FUserGotos.Count(); ++i) {
        const std::vector<std::string> fields = SplitCommaText(FUserGotos[i]);
        // A line that yields no fields is added whole rather than skipped, which keeps the indices
        // of both lists aligned.
        Strings.Add(fields.empty() ? FUserGotos[i] : fields.front());
    }
    Strings.EndUpdate();
}
