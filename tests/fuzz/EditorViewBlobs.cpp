// fuzz-links: databrowser
// Stored data views, ranges and alternative names come from the user's data file: whatever
// their bytes, merging, normalising and building the editor's rows from them ends in rows
// (or none) and never reads past a blob.
#include "databrowser/editor/KCEditor.h"
#include "browserservices/KCEConfig.h"
#include "browserservices/KCEConfigs.h"
#include "itemframework/items/KC.h"
#include "itemframework/records/ViewBlob.h"
#include "tests/fuzz/FuzzApplication.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class TFzDetail : public TKCItem {
    KC_ITEM_CLASS(TFzDetail)
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override
    {
        return Index >= TKCItem::PropEnd ? 1.5 : TKCItem::GetNumber(Index);
    }
};
class TFzRaw : public TKCEConfig {
    KC_ITEM_CLASS(TFzRaw)
    using TKCEConfig::TKCEConfig;
    void SetData(int32_t Size, const uint8_t* Data) override { Blob.assign(Data, Data + Size); }
};
class TFzRaws : public TKCEConfigs {
    KC_ITEM_CLASS(TFzRaws)
    using TKCEConfigs::TKCEConfigs;
};
class TFzSet : public TAbsKCEConfigSet {
    KC_ITEM_CLASS(TFzSet)
    using TAbsKCEConfigSet::TAbsKCEConfigSet;
    int32_t GetClassFilter() const override { return 4; }
};
class TFzViewSet : public TKCEViewSet {
    KC_ITEM_CLASS(TFzViewSet)
    using TKCEViewSet::TKCEViewSet;
    int32_t GetClassFilter() const override { return 4; }
};

constexpr TKCPropInfo DetailProps[] = {
    {"A", "Alpha", ptNumber, psInt32, 0},   {"B", "Beta", ptNumber, psDouble, 0, "m"},
    {"C", "Gamma", ptNumber, psColor, 0},   {"D2", "Delta", ptNumber, psInt32, pfHidden},
    {"E", "Epsilon", ptNumber, psInt32, pfReadOnly},
};
constexpr const TKCClassInfo* RawsChildren[] = {&TFzRaw::ClassInfo};
constexpr const TKCClassInfo* RawSetChildren[] = {&TFzRaws::ClassInfo};
constexpr const TKCClassInfo* ViewSetChildren[] = {&TKCEViews::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TFzDetail, TKCItem,
                     {.ClassCode = 3201, .DisplayName = "Detail", .RegistryFlags = 4,
                      .Props = DetailProps});
KC_DEFINE_ITEM_CLASS(TFzRaw, TKCEConfig, {.ClassCode = 3202});
KC_DEFINE_ITEM_CLASS(TFzRaws, TKCEConfigs, {.ClassCode = 3203, .ChildClasses = RawsChildren});
KC_DEFINE_ITEM_CLASS(TFzSet, TAbsKCEConfigSet, {.ClassCode = 3204, .ChildClasses = RawSetChildren});
KC_DEFINE_ITEM_CLASS(TFzViewSet, TKCEViewSet, {.ClassCode = 3205, .ChildClasses = ViewSetChildren});

namespace {

template <class TSet> TKCItem* AddEntry(TSet& Set, const uint8_t* Data, size_t Size)
{
    auto* list = static_cast<TKCEConfigs*>(Set.AddChildByIndex(0));
    list->SetTargetClass(&TFzDetail::ClassInfo);
    auto* entry = static_cast<TAbsKCEConfig*>(list->AddChildByIndex(0));
    entry->SetData(int32_t(Size), Size ? Data : nullptr);
    list->SetSelected(entry);
    return entry;
}

} // namespace

// Input: three 16-bit little-endian lengths, then the view, ranges and names blobs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    EnsureFuzzApplication();
    if (Size < 6)
        return 0;
    size_t lengths[3];
    for (int i = 0; i < 3; ++i)
        lengths[i] = Data[2 * i] | size_t(Data[2 * i + 1]) << 8;
    const uint8_t* at = Data + 6;
    size_t left = Size - 6;
    std::vector<uint8_t> parts[3];
    for (int i = 0; i < 3; ++i) {
        const size_t n = std::min(lengths[i], left);
        parts[i].assign(at, at + n);
        at += n;
        left -= n;
    }

    auto views = NewItem<TFzViewSet>(nullptr, 1, "Views");
    auto ranges = NewItem<TFzSet>(nullptr, 2, "Ranges");
    auto names = NewItem<TFzSet>(nullptr, 3, "Names");
    auto* view = static_cast<TKCEView*>(AddEntry(*views, parts[0].data(), parts[0].size()));
    AddEntry(*ranges, parts[1].data(), parts[1].size());
    AddEntry(*names, parts[2].data(), parts[2].size());
    auto item = NewItem<TFzDetail>(nullptr, 4, "item");

    // One editor for the whole run, as the program keeps one: a widget built per input made
    // each run slower than the one before.
    static TKCEditor& editor = *[] {
        auto* made = new TKCEditor;
        made->resize(200, 300);
        return made;
    }();
    editor.ViewSet = views.get();
    editor.RangeSet = ranges.get();
    editor.AltNameSet = names.get();
    editor.SetItems(item.get(), nullptr, false);
    editor.ScrollRows(1, false, true);
    editor.RefreshValues();
    // The raw stored view, normalised and recoloured in place as the tools would.
    std::vector<uint8_t> raw = parts[0];
    NormalizeViewOrder(raw.data(), raw.size());
    ApplyViewColorScheme(raw.data(), raw.size(), true, true, false, true, 0, 0xFFFFFF, 0, 0);
    int32_t size = 0;
    ApplyViewColorScheme(view->GetData(size), size_t(size), true, false, true, false, 0, 1, 2, 3);
    editor.SetItems(TKCItemList{}, nullptr, false);
    // The sets go with this input.
    editor.ViewSet = nullptr;
    editor.RangeSet = nullptr;
    editor.AltNameSet = nullptr;
    return 0;
}
