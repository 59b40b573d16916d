// fuzz-links: itemframework
// Copies taken from the clipboard: any bytes another program put there under our format may
// only be refused with a message, and whatever is taken must paste.
#include "itemframework/items/KC.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/records/KCCopyManager.h"
#include "itemframework/items/KCItem.h"

#include <cstdint>
#include <cstdlib>

namespace {

class TTransferLeaf : public TKCItem {
    KC_ITEM_CLASS(TTransferLeaf)
    using TKCItem::TKCItem;
};

class TTransferBox : public TKC {
    KC_ITEM_CLASS(TTransferBox)
    using TKC::TKC;
};

// A box takes leaves and further boxes, so the copies can nest to more than one level.
constexpr const TKCClassInfo* BoxChildren[] = {&TTransferLeaf::ClassInfo, &TTransferBox::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TTransferLeaf, TKCItem, {.ClassCode = 910, .DisplayName = "Leaf"});
KC_DEFINE_ITEM_CLASS(TTransferBox, TKC,
                     {.ClassCode = 911, .DisplayName = "Box", .ChildClasses = BoxChildren});

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // The fuzzer calls this function many times in one process; the static initialiser registers
    // the two classes on the first call only, before any transfer is read.
    static bool registered = [] {
        TKCClassManager::Instance()->RegisterClass(&TTransferLeaf::ClassInfo, 0);
        TKCClassManager::Instance()->RegisterClass(&TTransferBox::ClassInfo, 0);
        return true;
    }();
    (void)registered;
    TKCCopyManager copies;
    // An empty text means the bytes were taken. Any other text is a refusal, which must leave no
    // copies behind, so a count above zero aborts.
    if (!copies.LoadTransfer(Data, Size).empty()) {
        if (copies.Count() != 0)
            std::abort();
        return 0;
    }
    auto target = NewItem<TTransferBox>(nullptr, 1, "target");
    TKCItemList targets{target.get()};
    if (copies.CanPaste(targets, TKCCopyManager::pmAsChildren))
        copies.Paste(targets, TKCCopyManager::pmAsChildren);
    // Asked afresh, since the paste above may already have given the target children. Nothing is
    // compared afterwards: a crash or an escaping exception is what fails the run.
    if (copies.CanPaste(targets, TKCCopyManager::pmInto))
        copies.Paste(targets, TKCCopyManager::pmInto);
    return 0;
}
