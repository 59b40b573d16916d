#pragma once

// Searches: which items of a tree are wanted. A search names the class of
// the items to collect (its result target) and holds criteria targets, each naming a class and
// an ordered list of criteria on that class's properties:
//
//     auto* search = static_cast<TKCSearchCriteriaSpec*>(criteria->AddChild(8));
//     search->SetResultTarget(&TCustomer::ClassInfo);
//     auto* target = static_cast<TKCSearchCriteriaTarget*>(search->AddChildOfClass(
//         &TKCSearchCriteriaTarget::ClassInfo));
//     target->SetTargetClass(&TOrder::ClassInfo);
//     auto* amount = static_cast<TKCSearchCriteriaNumberItem*>(target->AddChildOfClass(
//         &TKCSearchCriteriaNumberItem::ClassInfo));
//     amount->SetTargetProperty("AMT");
//     amount->SetComparisonType(3);  // ">"
//     amount->SetValue(100);
//     search->FindAll(root);           // customers with an order above 100 become results
//
// Criteria join their neighbours by AND or OR and fold strictly from left to right; a criterion
// with "Break from next" closes a group, and groups join the same way. A criterion that held on
// an enclosing item of its class counts for the result-target items inside it, through two
// counters the walk keeps on every criterion (reset before each walk with LeaveItem(nullptr)).

#include "databrowser/search/KCPresetRef.h"
#include "itemframework/items/KC.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class TKCSearchCriteriaSpec;
class TKCSearchCriteriaTarget;
class TKCSearchPreset;
class TStringList;

class TKCSearchCriteriaItemClassInfo : public TKCClassInfo {
public:
    using TKCClassInfo::TKCClassInfo;
    // The display name is computed from the criterion, so it cannot be typed.
    TKCPropFlags GetPropFlags(int32_t Index) const override;
};

// One criterion: a comparison of one property of the target class. The nine kinds (value
// types) derive from it and add the comparison value as property 11.
class TKCSearchCriteriaItem : public TKCItem {
    KC_ITEM_CLASS_WITH_INFO(TKCSearchCriteriaItem, TKCSearchCriteriaItemClassInfo)
    enum : int32_t {
        piComparisonType = TKCItem::PropEnd,
        piBreakFromNext,
        piJoinNextByAnd,
        piPropertyTag,
        piFindAnyType,
        piPromptForValue,
        piPreset,
        piPresetID,
        piPresetName,
        PropEnd
    };
    using TKCItem::TKCItem;

    // The comparison and its value as the display name shows them.
    virtual void GetComparisonText(std::string& Text) = 0;
    // Stores the tag and finds its index in the owning criteria target's class (-1 when the
    // owner has no class or the class lacks the tag).
    virtual void SetTargetProperty(const std::string& Tag);
    // The comparison on one item. Here: loads the preset's value (when a preset is set) and
    // answers false; every kind calls it first.
    virtual bool Evaluate(TKCItem* Item);
    // Whether Item is of the target class (or, with "Find any type of target", derives from it).
    bool IsTarget(const TKCItem* Item) const;
    bool HeldOnEnclosing() const { return EnteredCount > 0 && HeldCount > 0; }
    // Asks for the comparison value (captioned with the criteria target's name).
    virtual void PromptForValue();
    // Sets the comparison value from text; nothing here.
    virtual void SetValueText(const std::string& Text) {}

    // Whether the criterion holds for Item: through an enclosing item, or by its own test.
    bool Test(TKCItem* Item) { return Test(Item, &Item->ClassType()); }
    // The same where the walk already knows the item's class (ItemClass).
    bool Test(TKCItem* Item, TKCItemClass ItemClass);
    // Each moves its counter up for true, down for false, never below 0.
    void CountHit(bool Held) { HeldCount = Held ? HeldCount + 1 : std::max(0, HeldCount - 1); }
    void EnterItem(bool Entered)
    {
        EnteredCount = Entered ? EnteredCount + 1 : std::max(0, EnteredCount - 1);
    }
    void ResetCounters() { EnteredCount = HeldCount = 0; }
    int32_t GetEnteredCount() const { return EnteredCount; }
    int32_t GetHeldCount() const { return HeldCount; }

    // Computed on every read: "(Size > 5 AND", "Visible = Yes) OR", "(Count <= 3)".
    std::string GetName() const override;
    TKCSearchCriteriaTarget* GetCriteriaTarget() const
    {
        return WalkTarget ? WalkTarget : OwningTarget();
    }
    // The class whose properties the criterion tests: its criteria target's class.
    TKCItemClass GetTargetClass() const;

    int32_t GetComparisonType() const { return ComparisonType; }
    void SetComparisonType(int32_t Value);
    bool GetBreakFromNext() const { return BreakFromNext; }
    void SetBreakFromNext(bool Value);
    bool GetJoinNextByAnd() const { return JoinNextByAnd; }
    void SetJoinNextByAnd(bool Value);
    const std::string& GetPropertyTag() const { return PropertyTag; }
    int32_t GetPropertyIndex() const { return PropertyIndex; }
    bool GetFindAnyType() const { return FindAnyType; }
    void SetFindAnyType(bool Value);
    bool GetPromptForValue() const { return PromptValue; }
    void SetPromptForValue(bool Value);
    // The preset found again by its stored code (its name refreshed; the code -1 once gone).
    TKCSearchPreset* GetPreset();
    void SetPreset(TKCSearchPreset* P);
    int32_t GetPresetID() const { return Preset.ID; }
    const std::string& GetPresetName() const { return Preset.Name; }

    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    TKCItem* GetObject(int32_t Index) override;
    void SetObject(int32_t Index, TKCItem* Item) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

protected:
    // The index of the tested property in Item's own class; raises the framework's property
    // error when that class lacks the tag, which ends a walk.
    int32_t ItemPropIndex(TKCItem* Item) const;
    // The operator's text ("=", "not =", ...).
    std::string OperatorText() const;
    // Answers the comparison type on the sign of a comparison; false for an unknown type.
    bool CompareResult(int Sign) const;
    // The value loaded from the preset, when one is set.
    void LoadPreset()
    {
        if (Preset.ID >= 0)
            LoadSetPreset();
    }

private:
    void LoadSetPreset();
    TKCSearchCriteriaTarget* OwningTarget() const;
    // The criteria before and after this one, across criteria targets of the same class under
    // one search.
    TKCSearchCriteriaItem* Neighbour(int32_t Step) const;

    int32_t ComparisonType = 0;
    bool BreakFromNext = false;
    bool JoinNextByAnd = false;
    std::string PropertyTag;
    int32_t PropertyIndex = -1;
    bool FindAnyType = false;
    bool PromptValue = false;
    TKCPresetRef Preset;
    int32_t EnteredCount = 0;
    int32_t HeldCount = 0;
    // The index of the tag in the last item class asked for: a walk asks once per item.
    mutable TKCItemClass TagClass = nullptr;
    mutable int32_t TagIndex = -1;
    // The item Test is evaluating, whose class is TagClass: its kind's Evaluate need not ask.
    const TKCItem* TestedItem = nullptr;
    // The owning target while a walk of its search runs: asked for on every item.
    TKCSearchCriteriaTarget* WalkTarget = nullptr;
    friend class TKCSearchCriteriaSpec;
};

// The criteria on one class. Its name is computed: "look for Orders where:".
class TKCSearchCriteriaTarget : public TKC {
    KC_ITEM_CLASS(TKCSearchCriteriaTarget)
    enum : int32_t { piTargetClass = TKC::PropEnd, piTargetProperties, PropEnd };
    using TKC::TKC;

    std::string GetName() const override;
    int32_t GetImageIndex() const override;

    TKCItemClass GetTargetClass() const { return TargetClass; }
    // A changed class deletes every criterion. Only item classes are taken.
    void SetTargetClass(TKCItemClass Cls);
    virtual TKCSearchCriteriaItem* GetCriterion(int32_t Index) const;
    // Criteria marked "Prompt for comparison value" ask for their values.
    void PromptCriteria();
    // Whether Item is of the target class (AnyType: or derives from it).
    bool Fits(const TKCItem* Item, bool AnyType) const;
    // The same for an item of class ItemClass.
    bool FitsClass(TKCItemClass ItemClass, bool AnyType) const;

    TKCItemClass GetClassRef(int32_t Index) override;
    void SetClassRef(int32_t Index, TKCItemClass Value) override;
    std::string GetText(int32_t Index) override;
    TKCItem* GetObject(int32_t Index) override;
    void SetObject(int32_t Index, TKCItem* Item) override {}
    void GetChoices(int32_t Index, TStringList& Strings) override;

private:
    TKCItemClass TargetClass = nullptr;
};

class TKCSearchCriteriaSpec : public TKC {
    KC_ITEM_CLASS(TKCSearchCriteriaSpec)
    enum : int32_t {
        piResultTarget = TKC::PropEnd,
        piFindAnyType,
        piEvaluateSameClassChildren,
        piAddToResults,
        PropEnd
    };
    using TKC::TKC;

    // Walks until the first result; Found receives it.
    virtual bool FindFirst(TKCItem* Item, bool SkipItem, bool ItemOnly, TKCItem*& Found);
    // Walks Item's subtree and hands every hit to the search manager.
    virtual bool FindAll(TKCItem* Item);
    // Whether the criteria hold for this one item. Without a result target the user is told
    // "Target Undefined!" and nothing matches.
    virtual bool Matches(TKCItem* Item);
    virtual bool IsResultTarget(TKCItem* Item);
    bool HasTargetFor(TKCItemClass ItemClass) const;
    // The counters of the criteria after an item was walked; null resets every counter.
    void LeaveItem(TKCItem* Item);

    TKCItemClass GetResultTarget() const { return ResultTarget; }
    void SetResultTarget(TKCItemClass Cls);
    bool GetFindAnyType() const { return FindAnyType; }
    void SetFindAnyType(bool Value);
    bool GetEvaluateSameClassChildren() const { return EvaluateSameClassChildren; }
    void SetEvaluateSameClassChildren(bool Value);
    // Stored and shown only: the search manager adds whatever it finds.
    bool GetAddToResults() const { return AddToResults; }
    void SetAddToResults(bool Value);

    TKCItemClass GetClassRef(int32_t Index) override;
    void SetClassRef(int32_t Index, TKCItemClass Value) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    std::string GetText(int32_t Index) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

private:
    // Every criterion of every criteria target, in order.
    void CollectCriteria(std::vector<TKCSearchCriteriaItem*>& Into) const;
    void CollectTargets(std::vector<TKCSearchCriteriaTarget*>& Into) const;
    // While a walk runs the targets and criteria are collected once, for every item.
    struct TWalk {
        explicit TWalk(TKCSearchCriteriaSpec& S);
        ~TWalk();
        TKCSearchCriteriaSpec& SearchSpec;
    };
    // ClassCanHold, remembered for the walk: it is asked once or twice per item.
    int32_t Reach(TKCItemClass From, TKCItemClass To);
    // The walks inside their TWalk, and the per-item steps with the item's class asked once.
    bool FindAllIn(TKCItem* Item);
    bool FindFirstIn(TKCItem* Item, bool SkipItem, bool ItemOnly, TKCItem*& Found);
    bool MatchesOf(TKCItem* Item, TKCItemClass ItemClass);
    void LeaveItemOf(TKCItem* Item, TKCItemClass ItemClass);

    TKCItemClass ResultTarget = nullptr;
    bool FindAnyType = false;
    bool EvaluateSameClassChildren = true;
    bool AddToResults = false;
    int32_t WalkDepth = 0;
    std::vector<TKCSearchCriteriaTarget*> WalkTargets;
    // The criteria of each of WalkTargets, in the same order.
    std::vector<std::vector<TKCSearchCriteriaItem*>> WalkCriteria;
    std::vector<TKCSearchCriteriaItem*> Sequence;
    struct TReach {
        TKCItemClass From, To;
        int32_t Answer;
    };
    // A walk meets few classes, so a short list beats any map.
    std::vector<TReach> ReachCache;
};

// The folder of searches the search manager keeps.
class TKCSearchCriteria : public TKC {
    KC_ITEM_CLASS(TKCSearchCriteria)
    using TKC::TKC;
    virtual TKCSearchCriteriaSpec* GetSpecification(int32_t Index) const;
};

// The registered item classes as the class registry lists them, each with its class: the
// choices of the class properties of searches.
void FillItemClassChoices(TStringList& Strings);

// At the start of every evaluation: criteria targets prompt their criteria and preset folders
// prepare their presets, child by child.
void PromptSpecification(TKCSearchCriteriaSpec* SearchSpec);
