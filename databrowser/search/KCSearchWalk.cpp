/*
 * Matches items against a search's criteria and walks an item tree, either adding hits to the
 * results list (FindAll) or stopping at the first one (FindFirst). Both open a TWalk, which
 * collects targets and criteria once, and then recurse: an item is matched first, its bridges and
 * children are visited next, and LeaveItemOf closes it. The criteria keep counters that MatchesOf
 * raises and LeaveItemOf lowers, so the tests of inner items can depend on the items around them.
 * A true answer from below can make an enclosing item of the result class a hit.
 */
#include "databrowser/search/KCSearchCriteria.h"

#include "databrowser/search/KCSearchCriteria_p.h"
#include "databrowser/search/KCSearchManager.h"
#include "itemframework/text/KCResStrings.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/core/StringList.h"

// The search: its properties, the matching of one item and the walks over a tree.

namespace {
constexpr uint16_t STargetUndefined = 65215;
} // namespace

using search_detail::AsItemClass;
using search_detail::SameOrDerived;
using search_detail::SameOrDerivedClass;

// TKCSearchCriteriaSpec

void TKCSearchCriteriaSpec::SetResultTarget(TKCItemClass Cls)
{
    Cls = AsItemClass(Cls);
    // A class that is no item class has become null here and is ignored, so a target once set can
    // be replaced but not cleared through this setter. An unchanged value returns before Notify,
    // as in the setters below.
    if (!Cls || Cls == ResultTarget)
        return;
    ResultTarget = Cls;
    Notify(this, cfValue);
}

void TKCSearchCriteriaSpec::SetFindAnyType(bool Value)
{
    if (Value == FindAnyType)
        return;
    FindAnyType = Value;
    Notify(this, cfValue);
}

void TKCSearchCriteriaSpec::SetEvaluateSameClassChildren(bool Value)
{
    if (Value == EvaluateSameClassChildren)
        return;
    EvaluateSameClassChildren = Value;
    Notify(this, cfValue);
}

void TKCSearchCriteriaSpec::SetAddToResults(bool Value)
{
    if (Value == AddToResults)
        return;
    AddToResults = Value;
    Notify(this, cfValue);
}

TKCItemClass TKCSearchCriteriaSpec::GetClassRef(int32_t Index)
{
    return Index == piResultTarget ? ResultTarget : TKC::GetClassRef(Index);
}

void TKCSearchCriteriaSpec::SetClassRef(int32_t Index, TKCItemClass Value)
{
    if (Index == piResultTarget)
        return SetResultTarget(Value);
    TKC::SetClassRef(Index, Value);
}

bool TKCSearchCriteriaSpec::GetBool(int32_t Index)
{
    switch (Index) {
    case piFindAnyType:
        return FindAnyType;
    case piEvaluateSameClassChildren:
        return EvaluateSameClassChildren;
    case piAddToResults:
        return AddToResults;
    default:
        return TKC::GetBool(Index);
    }
}

void TKCSearchCriteriaSpec::SetBool(int32_t Index, bool Value)
{
    switch (Index) {
    case piFindAnyType:
        return SetFindAnyType(Value);
    case piEvaluateSameClassChildren:
        return SetEvaluateSameClassChildren(Value);
    case piAddToResults:
        return SetAddToResults(Value);
    default:
        return TKC::SetBool(Index, Value);
    }
}

std::string TKCSearchCriteriaSpec::GetText(int32_t Index)
{
    switch (Index) {
    case piResultTarget:
        return ResultTarget ? ResultTarget->GetClassDisplayName() : std::string();
    case piAddToResults:
        return AddToResults ? "Add to search results" : "Stop at found items";
    default:
        return TKC::GetText(Index);
    }
}

void TKCSearchCriteriaSpec::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index == piResultTarget)
        return FillItemClassChoices(Strings);
    TKC::GetChoices(Index, Strings);
}

// Looks at the class alone and tests no criteria; a null item gives false.
bool TKCSearchCriteriaSpec::IsResultTarget(TKCItem* Item)
{
    return SameOrDerived(Item, ResultTarget, FindAnyType);
}

TKCSearchCriteriaSpec::TWalk::TWalk(TKCSearchCriteriaSpec& S) : SearchSpec(S)
{
    // The depth is raised even when the walk is nested: the outermost sees 0 and collects, an
    // inner one sees 1 or more and shares those lists. They hold plain pointers, so targets and
    // criteria must not be removed while a walk is open.
    if (SearchSpec.WalkDepth++ > 0)
        return;
    SearchSpec.CollectTargets(SearchSpec.WalkTargets);
    SearchSpec.CollectCriteria(SearchSpec.Sequence);
    // WalkCriteria[I] belongs to WalkTargets[I]; LeaveItemOf relies on the two having the same
    // order and length.
    SearchSpec.WalkCriteria.assign(SearchSpec.WalkTargets.size(), {});
    for (size_t I = 0; I < SearchSpec.WalkTargets.size(); ++I) {
        TKCSearchCriteriaTarget* T = SearchSpec.WalkTargets[I];
        for (int32_t J = 0; J < T->GetCount(); ++J)
            if (TKCSearchCriteriaItem* Crit = T->GetCriterion(J)) {
                Crit->WalkTarget = T;
                SearchSpec.WalkCriteria[I].push_back(Crit);
            }
    }
}

TKCSearchCriteriaSpec::TWalk::~TWalk()
{
    // An inner walk takes the depth from 2 to 1 and leaves the lists to the outer one. The last
    // walk goes on to detach the criteria, which needs Sequence still filled, and then empties the
    // lists.
    if (--SearchSpec.WalkDepth > 0)
        return;
    for (TKCSearchCriteriaItem* Crit : SearchSpec.Sequence)
        Crit->WalkTarget = nullptr;
    SearchSpec.WalkCriteria.clear();
    SearchSpec.WalkTargets.clear();
    SearchSpec.Sequence.clear();
}

void TKCSearchCriteriaSpec::CollectTargets(std::vector<TKCSearchCriteriaTarget*>& Into) const
{
    Into.clear();
    for (int32_t I = 0; I < GetCount(); ++I)
        if (TKCItem* C = GetItem(I); C->IsInstanceOf(&TKCSearchCriteriaTarget::ClassInfo))
            Into.push_back(static_cast<TKCSearchCriteriaTarget*>(C));
}

bool TKCSearchCriteriaSpec::HasTargetFor(TKCItemClass ItemClass) const
{
    if (!ItemClass)
        return false;
    std::vector<TKCSearchCriteriaTarget*> Local;
    if (WalkDepth == 0)
        CollectTargets(Local);
    for (TKCSearchCriteriaTarget* Target : WalkDepth ? WalkTargets : Local) {
        TKCItemClass T = Target->GetTargetClass();
        // The same rule as SameOrDerivedClass: with FindAnyType descendants of the target class
        // count, without it a shared class code is enough.
        if (T && (T == ItemClass || (FindAnyType ? ItemClass->InheritsFrom(T)
                                                 : ItemClass->ClassCode() == T->ClassCode())))
            return true;
    }
    return false;
}

void TKCSearchCriteriaSpec::LeaveItem(TKCItem* Item)
{
    LeaveItemOf(Item, Item ? &Item->ClassType() : nullptr);
}

void TKCSearchCriteriaSpec::LeaveItemOf(TKCItem* Item, TKCItemClass ItemClass)
{
    // The answers in ReachCache outlive a walk and are dropped here, on the call with a null item
    // that Evaluate makes before walking.
    if (!Item)
        ReachCache.clear();
    auto Leave = [&](TKCSearchCriteriaItem* Crit) {
        if (!Item) {
            Crit->ResetCounters();
        } else {
            // Counterpart of the EnterItem(true) in MatchesOf, made for criteria whose target fits
            // the item's class, the same condition under which they were entered.
            Crit->EnterItem(false);
            Crit->CountHit(false);
        }
    };
    if (WalkDepth > 0) {
        for (size_t I = 0; I < WalkTargets.size(); ++I)
            if (!Item || WalkTargets[I]->FitsClass(ItemClass, FindAnyType))
                for (TKCSearchCriteriaItem* Crit : WalkCriteria[I])
                    Leave(Crit);
        return;
    }
    std::vector<TKCSearchCriteriaTarget*> Local;
    CollectTargets(Local);
    for (TKCSearchCriteriaTarget* T : Local) {
        if (Item && !T->FitsClass(ItemClass, FindAnyType))
            continue;
        for (int32_t J = 0; J < T->GetCount(); ++J)
            if (TKCSearchCriteriaItem* Crit = T->GetCriterion(J))
                Leave(Crit);
    }
}

// Goes target by target, so the criteria of one target stand next to each other; this order is
// also the order in which MatchesOf joins them.
void TKCSearchCriteriaSpec::CollectCriteria(std::vector<TKCSearchCriteriaItem*>& Into) const
{
    Into.clear();
    for (int32_t I = 0; I < GetCount(); ++I) {
        TKCItem* C = GetItem(I);
        if (!C->IsInstanceOf(&TKCSearchCriteriaTarget::ClassInfo))
            continue;
        auto* T = static_cast<TKCSearchCriteriaTarget*>(C);
        for (int32_t J = 0; J < T->GetCount(); ++J)
            if (TKCSearchCriteriaItem* Crit = T->GetCriterion(J))
                Into.push_back(Crit);
    }
}

bool TKCSearchCriteriaSpec::Matches(TKCItem* Item)
{
    return MatchesOf(Item, Item ? &Item->ClassType() : nullptr);
}

bool TKCSearchCriteriaSpec::MatchesOf(TKCItem* Item, TKCItemClass ItemClass)
{
    // FindAll and FindFirst return false without a message before they get here, so the message
    // meets a caller of Matches.
    if (!ResultTarget) {
        ShowMessage(LoadResString(STargetUndefined) + "!");
        return false;
    }
    if (!Item || Item->HasOption(ioHidden))
        return false;
    // Inside a walk the criteria were collected once; a match on its own collects them now.
    std::vector<TKCSearchCriteriaItem*> Local;
    if (WalkDepth == 0)
        CollectCriteria(Local);
    const std::vector<TKCSearchCriteriaItem*>& Seq = WalkDepth ? Sequence : Local;

    // A target's criteria stand together, so its fit is worked out once per run of them.
    const TKCSearchCriteriaTarget* FitTarget = nullptr;
    bool FitAnswer = false;
    auto Fits = [&](const TKCSearchCriteriaTarget* T) {
        if (T != FitTarget) {
            FitTarget = T;
            FitAnswer = T->FitsClass(ItemClass, FindAnyType);
        }
        return FitAnswer;
    };
    size_t Pos = 0;
    bool JoinAnd = false; // the join recorded on leaving the last criterion; OR at the start
    // One group: from Pos up to and including a criterion that breaks from the next.
    auto Group = [&]() {
        bool Result = false;
        bool First = true;
        while (Pos < Seq.size()) {
            TKCSearchCriteriaItem* C = Seq[Pos++];
            // The test comes before the counters move, so the criterion does not yet see its own
            // hit on this item. Nothing in the group is cut short, even when its result is
            // settled, because later criteria still have to count.
            const bool Held = C->Test(Item, ItemClass);
            // Only items of the criterion's class move its counters: LeaveItem lowers them only
            // for those, so counting others would let a hit on one enclosing item leak into the
            // items of the next.
            if (TKCSearchCriteriaTarget* T = C->GetCriteriaTarget(); T && Fits(T)) {
                C->EnterItem(true);
                C->CountHit(Held);
            }
            // Joins run strictly left to right, with no precedence for AND. For A or B and C with
            // A true, B true, C false: true, then true, then (true and false) = false. The first
            // criterion of a group ignores JoinAnd, since the loop below has already dealt with
            // the join between groups.
            Result = First || !JoinAnd ? (Result || Held) : (Result && Held);
            First = false;
            JoinAnd = C->GetJoinNextByAnd();
            if (C->GetBreakFromNext())
                break;
        }
        return Result;
    };
    bool Result = false;
    while (Pos < Seq.size()) {
        if (!JoinAnd && Result) {
            // Already true: the next group cannot change that, so it is passed over untested.
            while (Pos < Seq.size()) {
                TKCSearchCriteriaItem* C = Seq[Pos++];
                JoinAnd = C->GetJoinNextByAnd();
                if (C->GetBreakFromNext())
                    break;
            }
        } else if (JoinAnd && !Result) {
            // A false result joined by AND ends the whole match; groups further on are not tested
            // and do not count.
            return false;
        } else {
            // Reached with false before an OR or true before an AND (and at the start, with false
            // and OR). In these cases the group's own result is the joined result, so it can
            // simply replace the old one.
            Result = Group();
        }
    }
    return Result;
}

// Remembers ClassCanHold for each pair of classes, as the walks ask it for item after item. The
// walks take 2 as a reason to follow the item's bridges and 1 as a reason to look among its
// children; a missing class gives 0.
int32_t TKCSearchCriteriaSpec::Reach(TKCItemClass From, TKCItemClass To)
{
    if (!From || !To)
        return 0;
    for (const TReach& R : ReachCache)
        if (R.From == From && R.To == To)
            return R.Answer;
    ReachCache.push_back({From, To, ClassCanHold(From, To)});
    return ReachCache.back().Answer;
}

bool TKCSearchCriteriaSpec::FindAll(TKCItem* Item)
{
    if (!ResultTarget || !Item)
        return false;
    TWalk Walk(*this);
    return FindAllIn(Item);
}

// Answers whether the item or something reached from it held, which is what lets the caller one
// level up count itself as a hit.
bool TKCSearchCriteriaSpec::FindAllIn(TKCItem* Item)
{
    if (!Item)
        return false;
    TKCItemClass Cls = &Item->ClassType();
    TKC* AsContainer = Item->AsContainer();
    const bool Expand = AsContainer && !Item->HasOption(ioNoExpand);
    TKCSearchManager* Manager = TKCSearchManager::Instance();
    bool Answer = false;
    if (SameOrDerivedClass(Cls, ResultTarget, FindAnyType)) {
        bool Added = false;
        auto Add = [&] {
            if (!Added)
                Manager->AddResult(Item);
            Added = true;
        };
        // Matching comes before the descent so that the counters already include this item while
        // the items below are tested.
        if (MatchesOf(Item, Cls))
            Add();
        for (int32_t I = 0; I < GetCount(); ++I) {
            TKCItem* C = GetItem(I);
            if (!C->IsInstanceOf(&TKCSearchCriteriaTarget::ClassInfo) ||
                Reach(Cls, static_cast<TKCSearchCriteriaTarget*>(C)->GetTargetClass()) != 2)
                continue;
            for (int32_t B = 0; B < Item->BridgeCount(); ++B) {
                TKCItem* Bridge = Item->GetBridge(B);
                // One bridge that answers true is enough for this target, so the rest are passed
                // over; the next target starts again from the first bridge.
                if (Bridge && FindAllIn(Bridge)) {
                    Add();
                    break;
                }
            }
        }
        // An item already added is not searched for further hits among its children. Otherwise the
        // loop runs through them all even after a hit: if the second and fifth of five children
        // are hits, both are added, and this item once, after the second.
        if (!Added && Expand && Reach(Cls, ResultTarget) == 1)
            for (int32_t I = 0; I < AsContainer->GetCount(); ++I)
                if (FindAllIn(AsContainer->GetItem(I)))
                    Add();
        Answer = Added;
    } else {
        // An item of another class is not added itself, but when it meets the criteria its true
        // answer goes up to the enclosing item.
        Answer = HasTargetFor(Cls) && MatchesOf(Item, Cls);
        if (Reach(Cls, ResultTarget) == 2)
            for (int32_t B = 0; B < Item->BridgeCount(); ++B)
                if (TKCItem* Bridge = Item->GetBridge(B))
                    Answer = FindAllIn(Bridge) || Answer;
        if (Expand)
            for (int32_t I = 0; I < AsContainer->GetCount(); ++I)
                Answer = FindAllIn(AsContainer->GetItem(I)) || Answer;
    }
    LeaveItemOf(Item, Cls);
    return Answer;
}

// Found must be null on entry, since the walk takes a set Found as the sign to stop. True can come
// back with Found still null, when an item of another class met the criteria but no item of the
// result class enclosed it, so callers need to look at both.
bool TKCSearchCriteriaSpec::FindFirst(TKCItem* Item, bool SkipItem, bool ItemOnly, TKCItem*& Found)
{
    if (!ResultTarget || !Item)
        return false;
    TWalk Walk(*this);
    return FindFirstIn(Item, SkipItem, ItemOnly, Found);
}

bool TKCSearchCriteriaSpec::FindFirstIn(TKCItem* Item, bool SkipItem, bool ItemOnly,
                                        TKCItem*& Found)
{
    if (!Item)
        return false;
    TKCItemClass Cls = &Item->ClassType();
    TKC* AsContainer = Item->AsContainer();
    const bool Expand = AsContainer && !Item->HasOption(ioNoExpand);
    // A skipped item is treated below as a mere container, even when it is of the result class.
    // The recursive calls pass false, so skipping applies to the starting item alone.
    if (!SkipItem && SameOrDerivedClass(Cls, ResultTarget, FindAnyType)) {
        if (MatchesOf(Item, Cls)) {
            Found = Item;
            return true;
        }
        if (!ItemOnly) {
            auto Hit = [&](TKCItem* Sub) {
                if (!FindFirstIn(Sub, false, false, Found))
                    return false;
                // The item below held but was not of the result class, so this item, the nearest
                // enclosing one that is, becomes the find. If a deeper call has already set Found,
                // that one stands.
                if (!Found)
                    Found = Item;
                return true;
            };
            for (int32_t I = 0; I < GetCount(); ++I) {
                TKCItem* C = GetItem(I);
                if (!C->IsInstanceOf(&TKCSearchCriteriaTarget::ClassInfo) ||
                    Reach(Cls, static_cast<TKCSearchCriteriaTarget*>(C)->GetTargetClass()) != 2)
                    continue;
                for (int32_t B = 0; B < Item->BridgeCount(); ++B)
                    if (TKCItem* Bridge = Item->GetBridge(B); Bridge && Hit(Bridge))
                        return true;
            }
            if (Expand && Reach(Cls, ResultTarget) == 1)
                for (int32_t I = 0; I < AsContainer->GetCount(); ++I)
                    if (Hit(AsContainer->GetItem(I)))
                        return true;
        }
        LeaveItemOf(Item, Cls);
        return false;
    }
    if (ItemOnly) {
        LeaveItemOf(Item, Cls);
        return false;
    }
    bool Answer = !SkipItem && HasTargetFor(Cls) && MatchesOf(Item, Cls);
    // These loops stop on Found and not on Answer: a criterion that held on one child does not end
    // the search for an item of the result class among the others.
    if (!Found && Reach(Cls, ResultTarget) == 2)
        for (int32_t B = 0; B < Item->BridgeCount() && !Found; ++B)
            if (TKCItem* Bridge = Item->GetBridge(B))
                Answer = FindFirstIn(Bridge, false, false, Found) || Answer;
    if (Expand)
        for (int32_t I = 0; I < AsContainer->GetCount() && !Found; ++I)
            Answer = FindFirstIn(AsContainer->GetItem(I), false, false, Found) || Answer;
    LeaveItemOf(Item, Cls);
    return Answer;
}
