#pragma once

// The one object through which searches run: it keeps the folder of searches, the
// list of search results and a private search, and evaluates a search over an
// item tree under the progress gate. The three are made on first use, owned by the manager and
// no part of any data file.

#include "itemframework/items/KSingleton.h"

#include "itemframework/items/KCTypes.h"

#include <cstdint>
#include <memory>

class TKCItem;
class TKCSearchCriteria;
class TKCSearchCriteriaSpec;
class TKCSearchResults;

class TKCSearchManager {
public:
    // AccessInstance: 0 the instance (null when none), 1 the instance made on first use,
    // 2 forget it; any other request raises "Illegal request %d in AccessInstance".
    K_SINGLETON_GATE(TKCSearchManager)

    TKCSearchManager();
    virtual ~TKCSearchManager();
    TKCSearchManager(const TKCSearchManager&) = delete;
    TKCSearchManager& operator=(const TKCSearchManager&) = delete;

    // Made on first use.
    TKCSearchResults* GetResults();
    TKCSearchCriteria* GetCriteria();
    // Null until first asked for.
    TKCSearchResults* FindResults() const { return Results.get(); }
    TKCSearchCriteriaSpec* GetPrivateSpec() const { return PrivateSpec.get(); }

    // The index of the result standing for Item, added at the end unless one exists; -1 when
    // there is no results list yet, for a result or a results list, for an item inside the
    // list and for a hidden item. Outside an update bracket the list's caption follows.
    virtual int32_t AddResult(TKCItem* Item);
    // Runs SearchSpec from Root as one operation of the progress gate ("Evaluating" and the name):
    // prompts, clears the results unless appending, walks, and adds the hits. Does nothing while
    // another operation runs. A result as Root stands for its target. An error ends the walk
    // and reaches the caller; the hits so far stay, and the results' bracket and the gate are
    // closed on every path.
    virtual void Evaluate(TKCSearchCriteriaSpec* SearchSpec, TKCItem* Root, bool Append);

protected:
    virtual std::unique_ptr<TKCSearchCriteria> CreateCriteria();
    virtual std::unique_ptr<TKCSearchResults> CreateResults();

private:
    std::unique_ptr<TKCSearchCriteriaSpec> PrivateSpec;
    std::unique_ptr<TKCSearchCriteria> Criteria;
    std::unique_ptr<TKCSearchResults> Results;
};

// The tree view's two search commands. Every item becomes a result, inside one bracket of the
// list (made when missing).
void AddToSearchResults(const TKCItemList& Items);
// Runs the search at SpecIndex of the manager's folder from every item in turn (from a
// result's target; a result whose target is gone is passed over), replacing the results
// before the first walk and appending for the others.
void EvaluateSearch(int32_t SpecIndex, const TKCItemList& Items);
