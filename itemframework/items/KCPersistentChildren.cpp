/*
 * Fills a container with one child for each concrete class its class allows, once construction is
 * done. Later requests to create a child look up the existing one, and clearing empties child
 * containers without removing them.
 */
#include "itemframework/items/KCPersistentChildren.h"

#include "itemframework/items/KUniqueIDManager.h"

KC_DEFINE_ITEM_CLASS(TKCPersistentChildren, TKC, {.DisplayName = "Persistent Children"});

// The allowed classes are asked for here because in a base constructor the virtual ClassType would
// not yet answer for the derived class.
void TKCPersistentChildren::AfterConstruction()
{
    for (int32_t i = 0; i < ChildClassCount(); ++i) {
        TKCItemClass cls = GetChildClass(i);
        if (!cls || cls->IsAbstract())
            continue;
        int32_t code = TKUniqueIDManager::Instance()->NextPersistentCode();
        std::unique_ptr<TKCItem> child = cls->Create(this, code, cls->GetClassDisplayName());
        InsertChild(child.release(), i, true);
    }
    TKC::AfterConstruction();
}

TKCItem* TKCPersistentChildren::CreateChild(int16_t ClassCode, int32_t Position, bool NewCode)
{
    int32_t i = IndexOfChildCode(ClassCode);
    if (i < 0)
        return nullptr;
    return FindChildOfClass(GetChildClass(i), true, false);
}

void TKCPersistentChildren::ClearContent()
{
    BeginUpdate();
    for (int32_t i = 0; i < GetCount(); ++i)
        if (TKC* child = GetItem(i)->AsContainer())
            child->ClearContent();
    EndUpdate();
}
