#pragma once

// A developer's report over item classes: every class of a tree with its ancestry, whether
// class codes are assigned and unique and property tags unique and short, and totals.

#include "itemframework/items/KCClassInfo.h"

#include <vector>

class TStringList;

class TKCIntegrityChecker {
public:
    // Item classes only, each once.
    void AddClass(const TKClassInfo* Cls);
    const std::vector<TKCItemClass>& GetClasses() const { return Classes; }
    // The class tree from RootClass, or the trees of every added class. A detailed report holds
    // a pass of class names, a pass with ancestry, class codes and tags, and the totals.
    void BuildReport(TStringList& Strings, TKCItemClass RootClass, bool Detailed) const;

private:
    std::vector<TKCItemClass> Classes;
};
