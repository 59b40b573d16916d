/*
 * Implements the tree that describes a search: a specification holds criteria targets, each naming
 * a class to look for, and a target holds the criteria that its items must meet. A criterion names
 * a property by its tag; Test decides whether an item is to be examined, resolves the tag for the
 * item's class and passes the item to Evaluate. Much of the rest serves the property system, which
 * reads and writes the same fields by property index. Setters that change a field notify, because
 * the displayed names are composed from those fields and from neighbouring criteria. Values may
 * also come from a search preset or from a prompt to the user before the search.
 */
#include "databrowser/search/KCSearchCriteria.h"

#include "databrowser/search/KCSearchCriteriaKinds.h"
#include "databrowser/search/KCSearchCriteria_p.h"
#include "databrowser/search/KCSearchManager.h"
#include "browserservices/KCSearchPreset.h"
#include "browserservices/KCSearchResult.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/records/StorableText.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCException.h"
#include "itemframework/text/KCResStrings.h"
#include "itemframework/text/KCTexts.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/core/StringList.h"

namespace {

// Shared by the class definition and by Neighbour, which recognises a specification by this code.
constexpr int16_t SpecClassCode = 8;

constexpr TKCPropInfo CriterionProps[] = {
    {"ICT", "Comparison type", ptListIndex, psInt16, 0},
    {"BFN", "Break from next", ptBoolean, psYesNo, 0},
    {"ENC", "Evaluate next criteria by", ptBoolean, psTrueFalse, 0},
    {"TPF", "", ptString, psPlainText, pfHidden},
    {"IFT", "Find any type of target", ptBoolean, psYesNo, 0},
    {"PFV", "Prompt for comparison value", ptBoolean, psYesNo, 0},
    {"SCP", "Comparison preset", ptLink, psLinkCode, 0},
    {"SCI", "Should not see the Preset ID", ptNumber, psInt32, pfHidden},
    {"PIN", "Should not see the Preset name", ptString, psNone, pfHidden},
};

// The second row is not stored because its text is only a count computed from the children.
constexpr TKCPropInfo TargetProps[] = {
    {"SCT", "Criteria target", ptLinkType, psClass, 0},
    {"CTP", "Criteria target properties", ptLink, psPropertySet, pfNotStored},
};

constexpr TKCPropInfo SpecProps[] = {
    {"SST", "Result target", ptLinkType, psClass, 0},
    {"FTT", "Find any type of target", ptBoolean, psYesNo, 0},
    {"ECH", "Evaluate same class children", ptBoolean, psYesNo, 0},
    {"AWF", "Action when found", ptBoolean, psYesNo, 0},
};

constexpr const TKCClassInfo* SpecChildren[] = {&TKCSearchCriteriaTarget::ClassInfo,
                                                &TKCSearchPresets::ClassInfo};
constexpr const TKCClassInfo* CriteriaChildren[] = {&TKCSearchCriteriaSpec::ClassInfo};

} // namespace

using search_detail::AsItemClass;
using search_detail::SameOrDerived;
using search_detail::SameOrDerivedClass;

void FillItemClassChoices(TStringList& Strings)
{
    TKCClassManager::Instance()->FillStrings(Strings, true, 0);
    Strings.BeginUpdate();
    // Runs from the end so that a deletion does not shift the entries still to be visited. The
    // object attached to each entry is its class information, and entries that are not item
    // classes are dropped.
    for (int32_t I = Strings.Count() - 1; I >= 0; --I)
        if (!static_cast<const TKClassInfo*>(Strings.Objects(I))->AsItemClass())
            Strings.Delete(I);
    Strings.EndUpdate();
}

namespace {
// The kinds of criteria are the only children a criteria target allows, by allowed-class index.
constexpr const TKCClassInfo* SearchCriteriaKinds[] = {
    &TKCSearchCriteriaStringsItem::ClassInfo,  &TKCSearchCriteriaStringItem::ClassInfo,
    &TKCSearchCriteriaNumberItem::ClassInfo,   &TKCSearchCriteriaBooleanItem::ClassInfo,
    &TKCSearchCriteriaColorItem::ClassInfo,    &TKCSearchCriteriaDateItem::ClassInfo,
    &TKCSearchCriteriaClassItem::ClassInfo,    &TKCSearchCriteriaObjectItem::ClassInfo,
    &TKCSearchCriteriaListIndexItem::ClassInfo};
} // namespace

// Written out instead of using the macro because this class information has its own type, which
// overrides GetPropFlags.
constinit const TKCSearchCriteriaItemClassInfo TKCSearchCriteriaItem::ClassInfo{
    "TKCSearchCriteriaItem", &TKCItem::ClassInfo, KCFactoryOf<TKCSearchCriteriaItem>(),
    TKCClassDef{
        .ClassCode = 6, .DisplayName = "Criteria", .ImageIndex = 8, .Props = CriterionProps}};
KC_DEFINE_ITEM_CLASS(TKCSearchCriteriaTarget, TKC,
                     {.ClassCode = 7,
                      .DisplayName = "Criteria target",
                      .ImageIndex = 7,
                      .Options = ioNoAdd,
                      .Props = TargetProps,
                      .ChildClasses = SearchCriteriaKinds});
KC_DEFINE_ITEM_CLASS(TKCSearchCriteriaSpec, TKC,
                     {.ClassCode = SpecClassCode,
                      .DisplayName = "Search specification",
                      .ImageIndex = 5,
                      .Props = SpecProps,
                      .ChildClasses = SpecChildren});
KC_DEFINE_ITEM_CLASS(TKCSearchCriteria, TKC,
                     {.ClassCode = 9,
                      .DisplayName = "Search criteria",
                      .ImageIndex = 6,
                      .Options = ioNoDelete,
                      .ChildClasses = CriteriaChildren});

// Marks the name read-only, since GetName composes it from the property, the comparison and the
// neighbours, and there is no stored name to edit.
TKCPropFlags TKCSearchCriteriaItemClassInfo::GetPropFlags(int32_t Index) const
{
    TKCPropFlags Flags = TKCClassInfo::GetPropFlags(Index);
    return Index == TKCItem::piName ? TKCPropFlags(Flags | pfReadOnly) : Flags;
}

// TKCSearchCriteriaItem

TKCSearchCriteriaTarget* TKCSearchCriteriaItem::OwningTarget() const
{
    // Gives null for a criterion without an owner or under an owner of another class.
    TKC* O = GetOwner();
    return O && O->IsInstanceOf(&TKCSearchCriteriaTarget::ClassInfo)
               ? static_cast<TKCSearchCriteriaTarget*>(O)
               : nullptr;
}

TKCItemClass TKCSearchCriteriaItem::GetTargetClass() const
{
    TKCSearchCriteriaTarget* T = GetCriteriaTarget();
    return T ? T->GetTargetClass() : nullptr;
}

void TKCSearchCriteriaItem::SetTargetProperty(const std::string& Tag)
{
    PropertyTag = Tag;
    // Forgets the class of the cached lookup, so that Test and ItemPropIndex search for the new
    // tag. PropertyIndex is separate: it refers to the target's class and serves GetName, which
    // shows "?" when it is -1.
    TagClass = nullptr;
    TKCItemClass Cls = GetTargetClass();
    PropertyIndex = Cls ? IndexOfPropTag(Cls, Tag) : -1;
}

void TKCSearchCriteriaItem::LoadSetPreset()
{
    // When no preset is found, the criterion keeps the value it has.
    if (TKCSearchPreset* P = GetPreset())
        SetValueText(P->GetValue());
}

bool TKCSearchCriteriaItem::Evaluate(TKCItem* Item)
{
    LoadPreset();
    // The base has no value of its own to compare and so matches nothing; a kind that does compare
    // must override this.
    return false;
}

bool TKCSearchCriteriaItem::IsTarget(const TKCItem* Item) const
{
    return SameOrDerived(Item, GetTargetClass(), FindAnyType);
}

void TKCSearchCriteriaItem::PromptForValue()
{
    TKCSearchCriteriaTarget* T = GetCriteriaTarget();
    std::string Text;
    // Cancelling keeps the present value. The query starts empty, so the old value is not offered
    // for editing.
    if (!InputQuery(T ? T->GetName() : std::string(), GetName(), Text))
        return;
    // Text that cannot be stored is reported and dropped, again leaving the old value in place.
    if (const std::string Why = UnstorableTextMessage(GetName(), Text); !Why.empty())
        ShowError(Why);
    else
        SetValueText(Text);
}

bool TKCSearchCriteriaItem::Test(TKCItem* Item, TKCItemClass ItemClass)
{
    bool Held = false;
    // Some criteria count as met on the specification's result target without being evaluated. If
    // the item's class is or derives from the target class, this holds only while same-class
    // children are not evaluated; otherwise, being the result target is enough. Suppose the target
    // class is A and the result target is an A: with the option on it goes through the real
    // comparison, with it off it passes here.
    if (HeldOnEnclosing()) {
        TKC* Target = GetOwner();
        TKC* SearchSpec = Target ? Target->GetOwner() : nullptr;
        if (SearchSpec && SearchSpec->IsInstanceOf(&TKCSearchCriteriaSpec::ClassInfo)) {
            auto* S = static_cast<TKCSearchCriteriaSpec*>(SearchSpec);
            TKCItemClass Cls = GetTargetClass();
            if (Cls && ItemClass->InheritsFrom(Cls))
                Held = !S->GetEvaluateSameClassChildren() && S->IsResultTarget(Item);
            else
                Held = S->IsResultTarget(Item);
        }
    }
    // Comes before the class check, so a result target of an unrelated class can pass as well.
    if (Held)
        return true;
    if (!SameOrDerivedClass(ItemClass, GetTargetClass(), FindAnyType))
        return false;
    // A tag the class lacks, or a property this kind cannot read (a number asked of a text), is
    // the search's own error: it ends a walk and is said there. Matching one item on its own,
    // as an equation's operand does, an item that cannot give the value just does not match.
    if (ItemClass != TagClass) {
        // The lookup is kept per class, so a run of items of one class searches for the tag once.
        // SetTargetProperty discards it when the tag changes.
        TagIndex = IndexOfPropTag(ItemClass, PropertyTag);
        TagClass = ItemClass;
    }
    // The assignment yields a reference to TestedItem itself, which Slot binds to. While Evaluate
    // runs, TestedItem tells ItemPropIndex that the cached index already belongs to this item. The
    // destructor resets it even when Evaluate throws.
    struct TTested {
        const TKCItem*& Slot;
        ~TTested() { Slot = nullptr; }
    } Tested{TestedItem = Item};
    if (TagIndex < 0)
        return Evaluate(Item);
    try {
        return Evaluate(Item);
    } catch (const TKCException&) {
        // WalkTarget tells a running walk from the matching of a single item. Exceptions of other
        // types pass through in both cases.
        if (WalkTarget)
            throw;
        return false;
    }
}

int32_t TKCSearchCriteriaItem::ItemPropIndex(TKCItem* Item) const
{
    // For the item under Test the index was resolved there and is used directly. Another item has
    // its class compared with the cached one first, because the same tag may have a different
    // index in another class.
    if (Item != TestedItem) {
        TKCItemClass Cls = &Item->ClassType();
        if (Cls != TagClass) {
            TagIndex = IndexOfPropTag(Cls, PropertyTag);
            TagClass = Cls;
        }
    }
    const int32_t Index = TagIndex;
    // Raises an error that names the item's class, so a caller never receives a negative index.
    if (Index < 0)
        RaiseKCError(Item->ClassName(), SKCNameIndex, Index);
    return Index;
}

std::string TKCSearchCriteriaItem::OperatorText() const
{
    return ComparisonText(ComparisonType);
}

bool TKCSearchCriteriaItem::CompareResult(int Sign) const
{
    // Sign is a three-way result: negative, zero or positive. With type 4, -1 and 0 hold and 1
    // does not. The numbering must agree with ComparisonText and FillComparisonNames, and a type
    // outside 0 to 5 holds for nothing here.
    switch (ComparisonType) {
    case 0:
        return Sign == 0;
    case 1:
        return Sign != 0;
    case 2:
        return Sign < 0;
    case 3:
        return Sign > 0;
    case 4:
        return Sign <= 0;
    case 5:
        return Sign >= 0;
    default:
        return false;
    }
}

TKCSearchCriteriaItem* TKCSearchCriteriaItem::Neighbour(int32_t Step) const
{
    TKCSearchCriteriaTarget* T = GetCriteriaTarget();
    if (!T)
        return nullptr;
    // Step is 1 for the next criterion and -1 for the previous one. In a target with three
    // criteria, stepping forward from index 2 gives 3, which is out of range, so the search moves
    // on to the following target.
    const int32_t Index = T->IndexOf(this) + Step;
    if (Index >= 0 && Index < T->GetCount())
        return T->GetCriterion(Index);
    // Across criteria targets of the same class, only inside a search.
    TKC* SearchSpec = T->GetOwner();
    if (!SearchSpec || SearchSpec->ClassCode() != SpecClassCode)
        return nullptr;
    for (int32_t I = SearchSpec->IndexOf(T) + Step; I >= 0 && I < SearchSpec->GetCount();
         I += Step) {
        TKCItem* C = SearchSpec->GetItem(I);
        // Children of another class, such as the presets, are stepped over.
        if (&C->ClassType() != &T->ClassType())
            continue;
        auto* Other = static_cast<TKCSearchCriteriaTarget*>(C);
        // An empty target ends the search instead of being skipped, so the criteria on its two
        // sides do not count as neighbours.
        if (Other->GetCount() == 0)
            return nullptr;
        // Going forward enters the other target at its first criterion, going backward at its
        // last.
        return Other->GetCriterion(Step > 0 ? 0 : Other->GetCount() - 1);
    }
    return nullptr;
}

std::string TKCSearchCriteriaItem::GetName() const
{
    // Loading the preset and asking for the comparison text are not const operations, so composing
    // the name may update the criterion.
    auto* Self = const_cast<TKCSearchCriteriaItem*>(this);
    Self->LoadPreset();
    std::string Text;
    TKCItemClass Cls = GetTargetClass();
    Text = PropertyIndex >= 0 && Cls ? Cls->GetPropName(PropertyIndex) : "?";
    std::string Comparison;
    Self->GetComparisonText(Comparison);
    Text += " " + Comparison;
    TKCSearchCriteriaItem* Prev = Neighbour(-1);
    TKCSearchCriteriaItem* Next = Neighbour(1);
    // A bracket opens at the first criterion or after a break, and closes at a break or at the
    // last one. For A, B and C joined by AND with a break after A, the names read "(A) AND", "(B
    // AND" and "C)".
    if (!Prev || Prev->BreakFromNext)
        Text = "(" + Text;
    if (BreakFromNext || !Next)
        Text += ")";
    if (Next)
        Text += " " + Self->GetText(piJoinNextByAnd);
    return Text;
}

void TKCSearchCriteriaItem::SetComparisonType(int32_t Value)
{
    // An unchanged value returns early, here and in the setters below, so that assigning the same
    // value does not notify.
    if (Value == ComparisonType)
        return;
    ComparisonType = Value;
    Notify(this, cfAppearance | cfValue);
}

void TKCSearchCriteriaItem::SetBreakFromNext(bool Value)
{
    if (Value == BreakFromNext)
        return;
    BreakFromNext = Value;
    Notify(this, cfAppearance | cfValue);
}

void TKCSearchCriteriaItem::SetJoinNextByAnd(bool Value)
{
    if (Value == JoinNextByAnd)
        return;
    JoinNextByAnd = Value;
    Notify(this, cfAppearance | cfValue);
}

void TKCSearchCriteriaItem::SetFindAnyType(bool Value)
{
    if (Value == FindAnyType)
        return;
    FindAnyType = Value;
    // The name does not show this flag, nor the prompt flag below, so a change of value is
    // reported without a change of appearance.
    Notify(this, cfValue);
}

void TKCSearchCriteriaItem::SetPromptForValue(bool Value)
{
    if (Value == PromptValue)
        return;
    PromptValue = Value;
    Notify(this, cfValue);
}

TKCSearchPreset* TKCSearchCriteriaItem::GetPreset()
{
    return Preset.Find(this);
}

void TKCSearchCriteriaItem::SetPreset(TKCSearchPreset* P)
{
    const std::string OldName = Preset.Name;
    // Set reports a changed code only. A preset that was renamed but kept its code is caught by
    // comparing the names, since the stored name changes too.
    if (Preset.Set(P) || Preset.Name != OldName)
        Notify(this, cfAppearance | cfValue);
}

bool TKCSearchCriteriaItem::GetBool(int32_t Index)
{
    switch (Index) {
    case piBreakFromNext:
        return BreakFromNext;
    case piJoinNextByAnd:
        return JoinNextByAnd;
    case piFindAnyType:
        return FindAnyType;
    case piPromptForValue:
        return PromptValue;
    default:
        return TKCItem::GetBool(Index);
    }
}

void TKCSearchCriteriaItem::SetBool(int32_t Index, bool Value)
{
    switch (Index) {
    case piBreakFromNext:
        return SetBreakFromNext(Value);
    case piJoinNextByAnd:
        return SetJoinNextByAnd(Value);
    case piFindAnyType:
        return SetFindAnyType(Value);
    case piPromptForValue:
        return SetPromptForValue(Value);
    default:
        return TKCItem::SetBool(Index, Value);
    }
}

long double TKCSearchCriteriaItem::GetNumber(int32_t Index)
{
    switch (Index) {
    case piComparisonType:
        return ComparisonType;
    // The link and the hidden ID are two views of one field; -1 means that no preset is linked.
    case piPreset:
    case piPresetID:
        return Preset.ID;
    default:
        return TKCItem::GetNumber(Index);
    }
}

void TKCSearchCriteriaItem::SetNumber(int32_t Index, long double Value)
{
    switch (Index) {
    case piComparisonType:
        // Numbers travel through the property system as long double, so the value is rounded to a
        // whole list index.
        return SetComparisonType(int32_t(RoundToInt64(Value)));
    case piPreset:
    case piPresetID:
        // As read from a record: no notification.
        Preset.ID = int32_t(RoundToInt64(Value));
        return;
    default:
        return TKCItem::SetNumber(Index, Value);
    }
}

std::string TKCSearchCriteriaItem::GetText(int32_t Index)
{
    switch (Index) {
    case piName:
        return GetName();
    case piComparisonType:
        return OperatorText();
    case piJoinNextByAnd:
        return JoinNextByAnd ? "AND" : "OR";
    case piPropertyTag:
        return PropertyTag;
    case piPreset: {
        // Looks the preset up afresh and gives its current name, or nothing when it is not found.
        // The case below returns the stored name without a lookup.
        TKCSearchPreset* P = GetPreset();
        return P ? P->GetName() : std::string();
    }
    case piPresetName:
        return Preset.Name;
    default:
        return TKCItem::GetText(Index);
    }
}

void TKCSearchCriteriaItem::SetText(int32_t Index, const std::string& S)
{
    switch (Index) {
    case piPropertyTag:
        // The index used for the name can be resolved only if the target and its class are known
        // by now. Test does not depend on that, as it looks the tag up by the item's class.
        return SetTargetProperty(S);
    case piPresetName:
        // Written straight into the field like the preset's ID, without a lookup or a
        // notification.
        Preset.Name = S;
        return;
    default:
        return TKCItem::SetText(Index, S);
    }
}

TKCItem* TKCSearchCriteriaItem::GetObject(int32_t Index)
{
    return Index == piPreset ? GetPreset() : TKCItem::GetObject(Index);
}

void TKCSearchCriteriaItem::SetObject(int32_t Index, TKCItem* Item)
{
    if (Index != piPreset)
        return TKCItem::SetObject(Index, Item);
    // Null or an item of another class clears the link.
    SetPreset(Item && Item->IsInstanceOf(&TKCSearchPreset::ClassInfo)
                  ? static_cast<TKCSearchPreset*>(Item)
                  : nullptr);
}

void TKCSearchCriteriaItem::GetChoices(int32_t Index, TStringList& Strings)
{
    switch (Index) {
    case piComparisonType: {
        std::vector<std::string> Names;
        FillComparisonNames(Names);
        Strings.BeginUpdate();
        Strings.Clear();
        // The position in this list is the comparison type's number, so the names must be added in
        // their given order.
        for (const std::string& N : Names)
            Strings.Add(N);
        Strings.EndUpdate();
        return;
    }
    case piPreset:
        return TKCPresetRef::ListChoices(this, Strings);
    default:
        return TKCItem::GetChoices(Index, Strings);
    }
}

// TKCSearchCriteriaTarget

std::string TKCSearchCriteriaTarget::GetName() const
{
    if (!TargetClass)
        return "look for [target unassigned]";
    // The plural is made by adding an "s": a class displayed as "Button" gives "look for Buttons
    // where:".
    return "look for " + TargetClass->GetClassDisplayName() + "s where:";
}

int32_t TKCSearchCriteriaTarget::GetImageIndex() const
{
    // A class image index of 0 or 1 is treated like a missing class and falls back to this item's
    // own image.
    if (TargetClass && TargetClass->ClassImageIndex() > 1)
        return TargetClass->ClassImageIndex();
    return TKC::GetImageIndex();
}

void TKCSearchCriteriaTarget::SetTargetClass(TKCItemClass Cls)
{
    // Converted before the comparison, so that a class which comes down to the present one does
    // not clear the criteria.
    Cls = AsItemClass(Cls);
    if (Cls == TargetClass)
        return;
    TargetClass = Cls;
    // The criteria refer to properties of the former class, so they go when the class changes.
    // Whoever builds a target must therefore set its class before adding criteria.
    Clear();
    Notify(this, cfAppearance | cfValue);
}

TKCSearchCriteriaItem* TKCSearchCriteriaTarget::GetCriterion(int32_t Index) const
{
    TKCItem* C = GetItem(Index);
    // A child that is not a criterion gives null, which callers have to check for.
    return C->IsInstanceOf(&TKCSearchCriteriaItem::ClassInfo)
               ? static_cast<TKCSearchCriteriaItem*>(C)
               : nullptr;
}

void TKCSearchCriteriaTarget::PromptCriteria()
{
    for (int32_t I = 0; I < GetCount(); ++I)
        if (TKCSearchCriteriaItem* C = GetCriterion(I); C && C->GetPromptForValue())
            C->PromptForValue();
}

bool TKCSearchCriteriaTarget::Fits(const TKCItem* Item, bool AnyType) const
{
    return SameOrDerived(Item, TargetClass, AnyType);
}

bool TKCSearchCriteriaTarget::FitsClass(TKCItemClass ItemClass, bool AnyType) const
{
    return SameOrDerivedClass(ItemClass, TargetClass, AnyType);
}

TKCItemClass TKCSearchCriteriaTarget::GetClassRef(int32_t Index)
{
    return Index == piTargetClass ? TargetClass : TKC::GetClassRef(Index);
}

void TKCSearchCriteriaTarget::SetClassRef(int32_t Index, TKCItemClass Value)
{
    // Goes through SetTargetClass, so an edit in the property system clears the criteria as well.
    if (Index == piTargetClass)
        return SetTargetClass(Value);
    TKC::SetClassRef(Index, Value);
}

std::string TKCSearchCriteriaTarget::GetText(int32_t Index)
{
    switch (Index) {
    case piName:
        return GetName();
    case piTargetClass:
        return TargetClass ? TargetClass->GetClassDisplayName() : std::string();
    case piTargetProperties:
        return std::to_string(GetCount()) + " items";
    default:
        return TKC::GetText(Index);
    }
}

TKCItem* TKCSearchCriteriaTarget::GetObject(int32_t Index)
{
    // This property has a count as its text but no single object to offer, so it answers null
    // without asking the base class.
    return Index == piTargetProperties ? nullptr : TKC::GetObject(Index);
}

void TKCSearchCriteriaTarget::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index == piTargetClass)
        return FillItemClassChoices(Strings);
    TKC::GetChoices(Index, Strings);
}

// TKCSearchCriteria

TKCSearchCriteriaSpec* TKCSearchCriteria::GetSpecification(int32_t Index) const
{
    TKCItem* C = GetItem(Index);
    // As with GetCriterion, a child of another class gives null.
    return C->IsInstanceOf(&TKCSearchCriteriaSpec::ClassInfo)
               ? static_cast<TKCSearchCriteriaSpec*>(C)
               : nullptr;
}

void PromptSpecification(TKCSearchCriteriaSpec* SearchSpec)
{
    if (!SearchSpec)
        return;
    // Children are taken in their stored order, so the targets' prompts appear in that order too.
    // Presets are prepared in the same pass, and children of other classes are passed over.
    for (int32_t I = 0; I < SearchSpec->GetCount(); ++I) {
        TKCItem* C = SearchSpec->GetItem(I);
        if (C->IsInstanceOf(&TKCSearchCriteriaTarget::ClassInfo))
            static_cast<TKCSearchCriteriaTarget*>(C)->PromptCriteria();
        else if (C->IsInstanceOf(&TKCSearchPresets::ClassInfo))
            PreparePresets(C->AsContainer());
    }
}
