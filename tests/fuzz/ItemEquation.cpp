// fuzz-links: itemframework
// Item equations come from data views and calculator lines stored with the user's data: any
// text, over a tree whose bridges lead back into itself, ends in a value or an error text.
#include "itemframework/items/KC.h"
#include "itemframework/equations/KCEquationParser.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TFzEntry : public TKCItem {
    KC_ITEM_CLASS(TFzEntry)
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override
    {
        return Index == TKCItem::PropEnd ? Amount : TKCItem::GetNumber(Index);
    }
    double Amount = 0;
};

class TFzFolder : public TKC {
    KC_ITEM_CLASS(TFzFolder)
    using TKC::TKC;
    long double GetNumber(int32_t Index) override
    {
        return Index == TKC::PropEnd ? -1 : TKC::GetNumber(Index);
    }
    TKCItem* GetBridge(int32_t Index) const override { return Index == 0 ? Bridge : nullptr; }
    TKCItem* GetBridgeOwner() const override { return BridgeOwner; }
    TKCItem* Bridge = nullptr;
    TKCItem* BridgeOwner = nullptr;
};

namespace {
constexpr TKCPropInfo EntryProps[] = {{"AMT", "Amount", ptNumber, psDouble, 0}};
constexpr TKCPropInfo FolderProps[] = {{"AMT", "Amount", ptNumber, psDouble, 0}};
constexpr const TKCClassInfo* FolderChildren[] = {&TFzEntry::ClassInfo, &TFzFolder::ClassInfo};
constexpr const TKCClassInfo* FolderBridges[] = {&TFzFolder::ClassInfo};
} // namespace

KC_DEFINE_ITEM_CLASS(TFzEntry, TKCItem,
                     {.ClassCode = 5, .DisplayName = "Entry", .Props = EntryProps});
KC_DEFINE_ITEM_CLASS(TFzFolder, TKC,
                     {.ClassCode = 120,
                      .DisplayName = "Folder",
                      .NullSupported = true,
                      .Props = FolderProps,
                      .ChildClasses = FolderChildren,
                      .BridgeClasses = FolderBridges});

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TFzFolder* root = nullptr;
    static TKCItem* leaf = nullptr;
    if (!root) {
        // Built once: a root, a nested folder whose bridge leads back to the root, and entries.
        root = NewItem<TFzFolder>(nullptr, 1, "Root").release();
        auto* inner = static_cast<TFzFolder*>(root->CreateChild(120, -1, false));
        inner->Bridge = root;
        root->BridgeOwner = inner;
        for (int i = 0; i < 3; ++i)
            static_cast<TFzEntry*>(root->CreateChild(5, -1, false))->Amount = i + 0.5;
        leaf = inner->CreateChild(5, -1, false);
        static_cast<TFzEntry*>(leaf)->Amount = 1e308;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    TKCEquationParser* service = TKCEquationParser::Instance();
    service->Evaluate(root, text, error);
    service->Evaluate(leaf, text, error);
    return 0;
}
