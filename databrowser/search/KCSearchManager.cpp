/*
 * Runs searches for the application and gathers their hits in one results list. EvaluateSearch
 * settles where the walks start; Evaluate takes one start through the gate, the prompts, the
 * clearing and the search's FindAll, which hands its hits back through AddResult. AddResult needs
 * the list to exist already, so Evaluate and AddToSearchResults call GetResults first.
 */
#include "databrowser/search/KCSearchManager.h"

#include "appframework/control/KCExtAppControl.h"
#include "appframework/control/KProcessGate.h"
#include "databrowser/search/KCSearchCriteria.h"
#include "browserservices/KCSearchResult.h"
#include "itemframework/text/KCResStrings.h"

namespace {
constexpr uint16_t SEvaluating = 65263;

// A result stands for its target, and clearing the list frees it: a walk starts at the
// target, found again in its root once it was freed and read back. Null when it is gone.
TKCItem* WalkStart(TKCItem* Item)
{
    auto* Result = dynamic_cast<TKCSearchResult*>(Item);
    if (!Result)
        return Item;
    TKCItem* Target = Result->GetTarget();
    return Target ? Target : Result->FindInRoot();
}
} // namespace

TKCSearchManager::TKCSearchManager()
    : PrivateSpec(NewItem<TKCSearchCriteriaSpec>(nullptr, -1, "smtempss"))
{
    // The application control frees the manager with itself.
    TKCExtAppControl::ReleaseSearchManager = &TKCSearchManager::ReleaseInstance;
}

TKCSearchManager::~TKCSearchManager()
{
    KForgetInstance(this);
    Results.reset();
    Criteria.reset();
    PrivateSpec.reset();
}

std::unique_ptr<TKCSearchResults> TKCSearchManager::CreateResults()
{
    return NewItem<TKCSearchResults>(nullptr, 0, "Search results");
}

std::unique_ptr<TKCSearchCriteria> TKCSearchManager::CreateCriteria()
{
    return NewItem<TKCSearchCriteria>(nullptr, 0,
                                      TKCSearchCriteria::ClassInfo.GetClassDisplayName());
}

TKCSearchResults* TKCSearchManager::GetResults()
{
    if (!Results)
        Results = CreateResults();
    return Results.get();
}

TKCSearchCriteria* TKCSearchManager::GetCriteria()
{
    if (!Criteria)
        Criteria = CreateCriteria();
    return Criteria.get();
}

int32_t TKCSearchManager::AddResult(TKCItem* Item)
{
    TKCSearchResults* List = Results.get();
    if (!List || !Item || Item->IsInstanceOf(&TKCSearchResult::ClassInfo) ||
        Item->IsInstanceOf(&TKCSearchResults::ClassInfo) || List->IsAncestorOf(Item, false) ||
        Item->HasOption(ioHidden))
        return -1;
    // An item is recognised by its unique code, so adding it a second time returns the place of
    // the first result and leaves the list as it is.
    for (int32_t I = 0; I < List->GetCount(); ++I) {
        TKCItem* C = List->GetItem(I);
        if (C->IsInstanceOf(&TKCSearchResult::ClassInfo) &&
            static_cast<TKCSearchResult*>(C)->GetTargetCode() == Item->GetUniqueCode())
            return I;
    }
    TKCItemClass Cls = List->GetChildClass(0);
    // The list names the class of its children, which may be a descendant of TKCSearchResult; the
    // cast below relies on this test.
    if (!Cls || !Cls->InheritsFrom(&TKCSearchResult::ClassInfo))
        return -1;
    std::unique_ptr<TKCItem> New = Cls->Create(nullptr, 0, Item->GetName());
    auto* Result = static_cast<TKCSearchResult*>(New.get());
    Result->SetTarget(Item);
    const int32_t Index = List->InsertChild(New.release(), -1, true);
    if (!(List->GetState() & isUpdating))
        List->UpdateCaption();
    return Index;
}

void TKCSearchManager::Evaluate(TKCSearchCriteriaSpec* SearchSpec, TKCItem* Root, bool Append)
{
    if (!SearchSpec)
        return;
    // Taken before the clearing below, which would free a result passed as Root. A null Root stays
    // null: the prompts and the clearing still run, and FindAll then returns at once.
    Root = WalkStart(Root);
    TKProcessGate* Gate = TKProcessGate::Instance();
    const std::string Title = LoadResString(SEvaluating) + " " + SearchSpec->GetName();
    if (Gate->Start(Title, true, true, crHourGlass) <= 0)
        return;
    struct TGateClose {
        TKProcessGate* Gate;
        ~TGateClose() { Gate->Finish(-1, false); }
    } GateClose{Gate};

    // The prompts come before the clearing, so an error raised in them leaves the earlier results
    // in place.
    PromptSpecification(SearchSpec);
    TKCSearchResults* List = GetResults();
    List->BeginUpdate();
    // Declared after GateClose and so destroyed before it: the list's update ends while the gate
    // is still held.
    struct TBracketClose {
        TKCSearchResults* List;
        ~TBracketClose() { List->EndUpdate(); }
    } BracketClose{List};
    if (!Append && !List->GetAppendNewResults())
        List->Clear();
    // Resets the criteria's counters and the cached class answers, so a walk broken off by an
    // error leaves nothing behind for this one.
    SearchSpec->LeaveItem(nullptr);
    SearchSpec->FindAll(Root);
}

void AddToSearchResults(const TKCItemList& Items)
{
    TKCSearchManager* M = TKCSearchManager::Instance();
    TKCSearchResults* List = M->GetResults();
    List->BeginUpdate();
    struct TClose {
        TKCSearchResults* L;
        ~TClose() { L->EndUpdate(); }
    } Close{List};
    for (TKCItem* Item : Items)
        M->AddResult(Item);
}

void EvaluateSearch(int32_t SpecIndex, const TKCItemList& Items)
{
    TKCSearchManager* M = TKCSearchManager::Instance();
    TKCSearchCriteria* Folder = M->GetCriteria();
    if (SpecIndex < 0 || SpecIndex >= Folder->GetCount())
        return;
    TKCSearchCriteriaSpec* SearchSpec = Folder->GetSpecification(SpecIndex);
    // Every start is taken before the first walk, whose clearing frees the selected results.
    TKCItemList Starts;
    for (TKCItem* Item : Items)
        if (TKCItem* Start = WalkStart(Item))
            Starts.push_back(Start);
    // With three starts Append is false, true, true, so the second and third walks keep the hits
    // of the first. With no start left Evaluate is not called and the old results stay.
    for (size_t I = 0; I < Starts.size(); ++I)
        M->Evaluate(SearchSpec, Starts[I], I > 0);
}
