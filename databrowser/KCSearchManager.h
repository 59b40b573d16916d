#pragma once

// The one object through which searches keep their results: the list of search results, made
// on first use, owned by the manager and no part of any data file.

#include "itemframework/KSingleton.h"

#include <cstdint>
#include <memory>

class TKCItem;
class TKCSearchResults;

class TKCSearchManager {
public:
    // AccessInstance: 0 the instance (null when none), 1 the instance made on first use,
    // 2 forget it; any other request raises "Illegal request %d in AccessInstance".
    K_SINGLETON_GATE(TKCSearchManager)

    TKCSearchManager() = default;
    virtual ~TKCSearchManager();
    TKCSearchManager(const TKCSearchManager&) = delete;
    TKCSearchManager& operator=(const TKCSearchManager&) = delete;

    // Made on first use.
    TKCSearchResults* GetResults();
    // Null until the results are first asked for.
    TKCSearchResults* FindResults() const { return Results.get(); }

    // The index of the result standing for Item, added at the end unless one exists; -1 when
    // there is no results list yet, for a result or a results list, for an item inside the
    // list and for a hidden item. Outside an update bracket the list's caption follows.
    virtual int32_t AddResult(TKCItem* Item);

protected:
    virtual std::unique_ptr<TKCSearchResults> CreateResults();

private:
    std::unique_ptr<TKCSearchResults> Results;
};
