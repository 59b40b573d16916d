#pragma once

// TKCPersistentChildren: a container that always holds exactly one child of each of its allowed
// child classes, made with it. Reading a record or importing an object fills those children
// instead of adding new ones. The product's settings and user-information roots derive from it.

#include "itemframework/items/KC.h"

class TKCPersistentChildren : public TKC {
    KC_ITEM_CLASS(TKCPersistentChildren)
    using TKC::TKC;

    // Builds the fixed children: one per allowed class, named with the class's display name,
    // with a persistent code, at the class's index.
    void AfterConstruction() override;
    TKCItemOptions GetOptions() const override { return TKC::GetOptions() | ioNoExport; }
    // Creates nothing: the existing child of exactly the class allowed for ClassCode.
    TKCItem* CreateChild(int16_t ClassCode, int32_t Position, bool NewCode) override;
    // Empties the child containers; the fixed children stay.
    void ClearContent() override;
};
