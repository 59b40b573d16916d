// fuzz-links: appframework
// A resolve string read back from stored search results leads to an item of the tree or to
// nothing, never to a crash or a hang.
#include "appframework/control/KCAppControl.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KObserverManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace {

struct TTree {
    std::unique_ptr<TKC> Root = NewItem<TKC>(nullptr, 7, "Root");
    std::set<const TKCItem*> Items;
    TTree()
    {
        Items.insert(Root.get());
        for (int32_t I = 0; I < 3; ++I) {
            TKC* Child = NewItem<TKC>(Root.get(), 10 + I, "Child").release();
            Root->InsertChild(Child, -1, true);
            Items.insert(Child);
            TKC* Leaf = NewItem<TKC>(Child, 20 + I, "Leaf").release();
            Child->InsertChild(Leaf, -1, true);
            Items.insert(Leaf);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TTree Tree;
    const std::string Text(reinterpret_cast<const char*>(data), size);
    const TKCItem* Found = ResolveInDocuments({Tree.Root.get(), nullptr}, Text);
    if (Found && !Tree.Items.count(Found))
        __builtin_trap();
    return 0;
}
