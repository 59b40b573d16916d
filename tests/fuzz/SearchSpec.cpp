// fuzz-links: databrowser
// A search read from arbitrary bytes, then matched and walked over a small tree
// of folders and entries. A damaged record may only raise TKCException, and a criterion naming
// a property the entries lack may only raise the framework's property error.
#include "databrowser/search/KCSearchCriteria.h"
#include "databrowser/search/KCSearchCriteriaKinds.h"
#include "databrowser/search/KCSearchManager.h"
#include "browserservices/KCSearchPreset.h"
#include "browserservices/KCSearchResult.h"
#include "itemframework/items/KCClassManager.h"

#include "tests/fuzz/FuzzRecords.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

class TFuzzEntry : public TKCItem {
    KC_ITEM_CLASS(TFuzzEntry)
    enum : int32_t { piNumber = TKCItem::PropEnd, piText, piFlag, piLines, piKind, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t I) override
    {
        return I == piNumber ? Number : TKCItem::GetNumber(I);
    }
    std::string GetText(int32_t I) override { return I == piText ? Text : TKCItem::GetText(I); }
    bool GetBool(int32_t I) override { return I == piFlag ? Flag : TKCItem::GetBool(I); }
    TStringList* GetStrings(int32_t I) override
    {
        return I == piLines ? &Lines : TKCItem::GetStrings(I);
    }
    TKCItemClass GetClassRef(int32_t I) override
    {
        return I == piKind ? &ClassType() : TKCItem::GetClassRef(I);
    }
    double Number = 0;
    std::string Text;
    bool Flag = false;
    TStringList Lines;
};

class TFuzzFolder : public TKC {
    KC_ITEM_CLASS(TFuzzFolder)
    using TKC::TKC;
};

constexpr TKCPropInfo EntryProps[] = {
    {"N", "Number", ptNumber, psDouble, 0}, {"T", "Text", ptString, psPlainText, 0},
    {"F", "Flag", ptBoolean, psYesNo, 0},   {"L", "Lines", ptText, psMemo, 0},
    {"K", "Kind", ptLinkType, psClass, 0},
};
constexpr const TKCClassInfo* FolderChildren[] = {&TFuzzEntry::ClassInfo, &TFuzzFolder::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TFuzzEntry, TKCItem,
                     {.ClassCode = 3201, .DisplayName = "Entry", .Props = EntryProps});
KC_DEFINE_ITEM_CLASS(TFuzzFolder, TKC,
                     {.ClassCode = 3202, .DisplayName = "Folder", .ChildClasses = FolderChildren});

namespace {

// A search with a criterion of every kind over the entries, as record bytes: the input
// of the empty run, and the seed of the corpus (written where PADREL_FUZZ_SEED_DIR says).
std::vector<uint8_t> ReferenceSpec()
{
    auto SearchSpec = NewItem<TKCSearchCriteriaSpec>(nullptr, 0, "Reference");
    SearchSpec->SetResultTarget(&TFuzzFolder::ClassInfo);
    auto* T = static_cast<TKCSearchCriteriaTarget*>(
        SearchSpec->AddChildOfClass(&TKCSearchCriteriaTarget::ClassInfo));
    T->SetTargetClass(&TFuzzEntry::ClassInfo);
    const char* Tags[] = {"L", "T", "N", "F", "N", "N", "K", "T", "T"};
    for (int32_t I = 0; I < T->ChildClassCount(); ++I) {
        auto* C = static_cast<TKCSearchCriteriaItem*>(T->AddChildByIndex(I));
        C->SetTargetProperty(Tags[I]);
        C->SetComparisonType(I % 6);
        C->SetJoinNextByAnd(I % 2);
        C->SetBreakFromNext(I % 3 == 0);
        C->SetValueText(I % 2 ? "4" : "abc");
    }
    SearchSpec->AddChildOfClass(&TKCSearchPresets::ClassInfo);
    return FuzzRecordBytes(*SearchSpec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool Registered = [] {
        for (TKCItemClass C : {&TFuzzEntry::ClassInfo, &TFuzzFolder::ClassInfo})
            TKCClassManager::Instance()->RegisterClass(C, 1);
        return true;
    }();
    (void)Registered;
    static const std::vector<uint8_t> Reference = ReferenceSpec();
    if (Size == 0) {
        Data = Reference.data();
        Size = Reference.size();
    }

    auto SearchSpec = NewItem<TKCSearchCriteriaSpec>(nullptr, 0, "");
    if (!ReadFuzzRecord(*SearchSpec, Data, Size))
        return 0;

    auto Root = NewItem<TFuzzFolder>(nullptr, 1, "Root");
    for (int I = 0; I < 3; ++I) {
        auto* F = static_cast<TKC*>(Root->AddChildOfClass(&TFuzzFolder::ClassInfo));
        for (int J = 0; J < 3; ++J) {
            auto* E = static_cast<TFuzzEntry*>(F->AddChildOfClass(&TFuzzEntry::ClassInfo));
            E->Number = I * 3 + J;
            E->Text = J ? "Ōtaki" : "abc";
            E->Flag = J & 1;
            E->Lines.Add(E->Text);
        }
    }
    TKCSearchManager::Instance()->GetResults();
    try {
        for (int32_t I = 0; I < SearchSpec->GetCount(); ++I)
            (void)SearchSpec->GetItem(I)->GetName();
        // Without a result target the match would tell the user; the walk finds nothing.
        SearchSpec->LeaveItem(nullptr);
        SearchSpec->FindAll(Root.get());
        TKCItem* Found = nullptr;
        SearchSpec->LeaveItem(nullptr);
        SearchSpec->FindFirst(Root.get(), false, false, Found);
    } catch (const TKCException&) {
    }
    TKCSearchManager::ReleaseInstance();
    return 0;
}
