/*
 * Makes the results list on demand and files each found item in it once. AddResult does not make
 * the list itself: until GetResults has been called, adding answers -1.
 */
#include "databrowser/KCSearchManager.h"

#include "databrowser/services/KCSearchResult.h"

TKCSearchManager::~TKCSearchManager()
{
    // The instance is forgotten before the results are freed, so that code run by their
    // destruction does not find this manager.
    KForgetInstance(this);
    Results.reset();
}

std::unique_ptr<TKCSearchResults> TKCSearchManager::CreateResults()
{
    return NewItem<TKCSearchResults>(nullptr, 0, "Search results");
}

TKCSearchResults* TKCSearchManager::GetResults()
{
    if (!Results)
        Results = CreateResults();
    return Results.get();
}

int32_t TKCSearchManager::AddResult(TKCItem* Item)
{
    TKCSearchResults* List = Results.get();
    if (!List || !Item || Item->IsInstanceOf(&TKCSearchResult::ClassInfo) ||
        Item->IsInstanceOf(&TKCSearchResults::ClassInfo) || List->IsAncestorOf(Item, false) ||
        Item->HasOption(ioHidden))
        return -1;
    for (int32_t I = 0; I < List->GetCount(); ++I) {
        TKCItem* C = List->GetItem(I);
        // An item counts as present when its unique code matches; the target pointer is not
        // compared.
        if (C->IsInstanceOf(&TKCSearchResult::ClassInfo) &&
            static_cast<TKCSearchResult*>(C)->GetTargetCode() == Item->GetUniqueCode())
            return I;
    }
    TKCItemClass Cls = List->GetChildClass(0);
    if (!Cls || !Cls->InheritsFrom(&TKCSearchResult::ClassInfo))
        return -1;
    std::unique_ptr<TKCItem> New = Cls->Create(nullptr, 0, Item->GetName());
    auto* Result = static_cast<TKCSearchResult*>(New.get());
    // The target is set before the insertion, so observers of the list meet a complete result.
    Result->SetTarget(Item);
    const int32_t Index = List->InsertChild(New.release(), -1, true);
    if (!(List->GetState() & isUpdating))
        List->UpdateCaption();
    return Index;
}
