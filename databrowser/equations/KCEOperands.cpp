/*
 * Computes the value and the display text of an equation's operands for one item. The base operand
 * evaluates by asking for its text and parsing that; a field value finds the item it targets and
 * reads a number property straight where it can; an operator combines its operand children, and
 * spreads over the contained items when its target class lies below the item. Errors go to the
 * equation passed down through the calls, and the failing part counts as 0. A result can also be
 * stored in a search preset, which operands evaluated later may read, so the order of the children
 * matters.
 */
#include "databrowser/equations/KCEOperands.h"

#include "browserservices/KCSearchPreset.h"
#include "databrowser/equations/KCEFormulas.h"
#include "databrowser/equations/KCEquations.h"
#include "databrowser/search/KCSearchCriteria.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/text/KCTexts.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"
#include "platform/widgets/MessageDialogs.h"

#include <cmath>

namespace {

constexpr const char* SConversionError =
    "There has been an error converting a value. Most likely this value is blank.";
constexpr const char* SDivideByZero = "The equation is trying to divide by 0. The result of this "
                                      "part of the equation has been set to 0";

// The ID row has to follow its link row directly: GetPresetNumber and SetPresetNumber take the
// index after the link as the same number.
constexpr TKCPropInfo CustomProps[] = {
    {"SIP", "Store In Preset", ptLink, psLinkCode, 0},
    {"SID", "Store In Preset ID", ptNumber, psInt32, pfNotStored | pfHidden},
    {"SPN", "Store In Preset Name", ptString, psPlainText, pfNotStored | pfHidden},
    {"AUD", "Read undefined values as 0", ptBoolean, psYesNo, 0},
};
constexpr TKCPropInfo OperandProps[] = {
    {"EOV", "Value", ptString, psPlainText, 0},
    {"EOP", "Preset", ptLink, psLinkCode, 0},
    {"EPI", "Preset ID", ptNumber, psInt32, pfHidden},
    {"EPN", "Preset Name", ptString, psPlainText, pfHidden},
};
constexpr TKCPropInfo PPProps[] = {
    {"POC", "Target Class", ptLinkType, psClass, 0},
    {"POP", "Target Property", ptString, psPropTag, 0},
};
constexpr TKCPropInfo OperatorProps[] = {
    {"EOT", "Operator Type", ptListIndex, psInt8, 0},
    {"ESP", "Show \"+\" in string result", ptBoolean, psYesNo, 0},
    {"WNO", "Whole number only", ptBoolean, psYesNo, 0},
};

constexpr const TKCClassInfo* OperandChildren[] = {
    &TKCEOperand::ClassInfo, &TKCEPPOperand::ClassInfo, &TKCEOperator::ClassInfo,
    &TKCELookup::ClassInfo,  &TKCESelect::ClassInfo,    &TKCEEquationValue::ClassInfo,
    &TKCEFormula::ClassInfo};
// The same classes as above, plus the criteria targets that ResolveTarget hands to the root's
// search.
constexpr const TKCClassInfo* PPOperandChildren[] = {
    &TKCEOperand::ClassInfo,  &TKCEPPOperand::ClassInfo,
    &TKCEOperator::ClassInfo, &TKCELookup::ClassInfo,
    &TKCESelect::ClassInfo,   &TKCEEquationValue::ClassInfo,
    &TKCEFormula::ClassInfo,  &TKCEEquationCriteriaTarget::ClassInfo};

// A type without a case of its own reads as "+", in line with Apply, which adds for such a type.
const char* OperatorSign(int32_t Type)
{
    switch (Type) {
    case TKCEOperator::otSubtract:
        return "-";
    case TKCEOperator::otMultiply:
        return "*";
    case TKCEOperator::otDivide:
        return "/";
    default:
        return "+";
    }
}

} // namespace

KC_DEFINE_ITEM_CLASS(TKCECustomOperand, TKC,
                     {.Props = CustomProps, .ChildClasses = OperandChildren});
KC_DEFINE_ITEM_CLASS(
    TKCEOperand, TKCECustomOperand,
    {.ClassCode = 134, .DisplayName = "Operand", .ImageIndex = 28, .Props = OperandProps});
// Has a class info of its own so that the class, and not just an instance, can answer that it
// supports IKCPropTargetClass.
constinit const TKCEPPOperandClassInfo TKCEPPOperand::ClassInfo{
    "TKCEPPOperand", &TKCECustomOperand::ClassInfo, KCFactoryOf<TKCEPPOperand>(),
    TKCClassDef{.ClassCode = 136,
                .DisplayName = "Field Value",
                .ImageIndex = 29,
                .Props = PPProps,
                .ChildClasses = PPOperandChildren}};
// The hidden-property class info fits here because an operator uses its target class to find items
// but never reads a target property.
constinit const TKCEHiddenPropertyClassInfo TKCEOperator::ClassInfo{
    "TKCEOperator", &TKCEPPOperand::ClassInfo, KCFactoryOf<TKCEOperator>(),
    TKCClassDef{
        .ClassCode = 138, .DisplayName = "Operator", .ImageIndex = 24, .Props = OperatorProps}};

// With an equation at hand the error is recorded there together with the operand and the item;
// without one the user gets a message box at once.
void ReportOperandError(TKCEquation* Errors, TKCItem* Operand, TKCItem* Item,
                        const std::string& Message)
{
    if (Errors)
        Errors->SetError(Operand, Item, Message);
    else
        ShowMessage(Message);
}

// TKCECustomOperand

double TKCECustomOperand::Evaluate(TKCItem* Item, TKCEquation* Errors)
{
    // Blank text gives 0 without an error. Text that is no number throws, so StoreResult is
    // skipped, the store preset keeps its former value, and the result is 0 with the error set on
    // the equation if there is one.
    double Result = 0;
    try {
        std::string Text;
        GetValueText(Item, Errors, Text);
        if (!Text.empty()) {
            double Value = 0;
            if (!TryStrToFloat(Text, Value))
                throw std::invalid_argument(Text);
            // The undefined value is recognised by exact comparison with the item's null value. If
            // that were -999, the text "-999" would count as 0 here, but as -999 with the option
            // off.
            const bool Undefined = ReadUndefinedAsZero && Item && Item->NullSupported() &&
                                   Value == double(Item->NullValue());
            Result = Undefined ? 0 : Value;
        }
        StoreResult(Result);
    } catch (const std::exception&) {
        Result = 0;
        if (Errors)
            Errors->SetError(this, Item, SConversionError);
    }
    return Result;
}

void TKCECustomOperand::SetStorePreset(TKCSearchPreset* Preset)
{
    SetPresetLink(StorePreset, Preset);
}

// Writes the number as text into the linked preset, if it can be found. No notification is sent by
// the operand itself, as its own settings stay the same.
void TKCECustomOperand::StoreResult(double Value)
{
    if (TKCSearchPreset* P = GetStorePreset())
        P->SetValue(FloatToStr(Value));
}

void TKCECustomOperand::SetReadUndefinedAsZero(bool Value)
{
    // Setting the same value again must not notify, or every such call would announce a changed
    // equation.
    if (Value == ReadUndefinedAsZero)
        return;
    ReadUndefinedAsZero = Value;
    Notify(this, cfValue);
}

void TKCECustomOperand::SetPresetLink(TKCPresetRef& Ref, TKCItem* Item)
{
    // An item that is not a search preset is treated like null, so it clears the link instead of
    // being cast to a wrong type.
    auto* P = Item && Item->IsInstanceOf(&TKCSearchPreset::ClassInfo)
                  ? static_cast<TKCSearchPreset*>(Item)
                  : nullptr;
    if (Ref.Set(P))
        Notify(this, cfAppearance | cfValue);
}

bool TKCECustomOperand::GetPresetNumber(int32_t Index, int32_t Link, TKCPresetRef& Ref,
                                        long double& Value)
{
    // The link and its ID property share one number, the preset's ID. False tells the caller that
    // the index is not its own and has to go to the base class.
    if (Index != Link && Index != Link + 1)
        return false;
    Value = Ref.ID;
    return true;
}

bool TKCECustomOperand::SetPresetNumber(int32_t Index, int32_t Link, TKCPresetRef& Ref,
                                        long double Value)
{
    if (Index != Link && Index != Link + 1)
        return false;
    // As read from a record: no notification.
    Ref.ID = int32_t(RoundToInt64(Value));
    return true;
}

// Null stands for a child that is no operand. Callers skip it, so it neither takes part in a
// computation nor counts as the first operand.
TKCECustomOperand* TKCECustomOperand::OperandAt(int32_t Index) const
{
    TKCItem* C = GetItem(Index);
    return C->IsInstanceOf(&TKCECustomOperand::ClassInfo) ? static_cast<TKCECustomOperand*>(C)
                                                          : nullptr;
}

long double TKCECustomOperand::GetNumber(int32_t Index)
{
    long double V;
    if (GetPresetNumber(Index, piStorePreset, StorePreset, V))
        return V;
    return TKC::GetNumber(Index);
}

void TKCECustomOperand::SetNumber(int32_t Index, long double Value)
{
    if (!SetPresetNumber(Index, piStorePreset, StorePreset, Value))
        TKC::SetNumber(Index, Value);
}

std::string TKCECustomOperand::GetText(int32_t Index)
{
    // The link reads as a name only while the preset can be found, whereas the name property
    // returns the remembered name either way.
    switch (Index) {
    case piStorePreset: {
        TKCSearchPreset* P = GetStorePreset();
        return P ? StorePreset.Name : std::string();
    }
    case piStorePresetName:
        return StorePreset.Name;
    default:
        return TKC::GetText(Index);
    }
}

void TKCECustomOperand::SetText(int32_t Index, const std::string& S)
{
    if (Index == piStorePresetName)
        StorePreset.Name = S;
    else
        TKC::SetText(Index, S);
}

bool TKCECustomOperand::GetBool(int32_t Index)
{
    return Index == piReadUndefinedAsZero ? ReadUndefinedAsZero : TKC::GetBool(Index);
}

void TKCECustomOperand::SetBool(int32_t Index, bool Value)
{
    if (Index == piReadUndefinedAsZero)
        return SetReadUndefinedAsZero(Value);
    TKC::SetBool(Index, Value);
}

TKCItem* TKCECustomOperand::GetObject(int32_t Index)
{
    return Index == piStorePreset ? GetStorePreset() : TKC::GetObject(Index);
}

void TKCECustomOperand::SetObject(int32_t Index, TKCItem* Item)
{
    if (Index == piStorePreset)
        return SetPresetLink(StorePreset, Item);
    TKC::SetObject(Index, Item);
}

void TKCECustomOperand::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index == piStorePreset)
        return TKCPresetRef::ListChoices(this, Strings);
    TKC::GetChoices(Index, Strings);
}

// TKCEOperand

void TKCEOperand::GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text)
{
    // The preset's text replaces the operand's own value, so the last one read stays in use if the
    // preset can no longer be found. It is assigned directly, because SetValue would send a change
    // notification on a mere read.
    if (TKCSearchPreset* P = GetPreset())
        Value = P->GetValue();
    Text = Value;
}

void TKCEOperand::SetValue(const std::string& Text)
{
    if (Text == Value)
        return;
    Value = Text;
    Notify(this, cfValue);
}

void TKCEOperand::SetPreset(TKCSearchPreset* P)
{
    SetPresetLink(Preset, P);
}

long double TKCEOperand::GetNumber(int32_t Index)
{
    long double V;
    if (GetPresetNumber(Index, piPreset, Preset, V))
        return V;
    return TKCECustomOperand::GetNumber(Index);
}

void TKCEOperand::SetNumber(int32_t Index, long double V)
{
    if (!SetPresetNumber(Index, piPreset, Preset, V))
        TKCECustomOperand::SetNumber(Index, V);
}

std::string TKCEOperand::GetText(int32_t Index)
{
    // As with the store preset, the link is blank when the preset is not found, but the remembered
    // name is still returned.
    switch (Index) {
    case piValue:
        return Value;
    case piPreset:
        return GetPreset() ? Preset.Name : std::string();
    case piPresetName:
        return Preset.Name;
    default:
        return TKCECustomOperand::GetText(Index);
    }
}

void TKCEOperand::SetText(int32_t Index, const std::string& S)
{
    switch (Index) {
    case piValue:
        return SetValue(S);
    case piPresetName:
        Preset.Name = S;
        return;
    default:
        return TKCECustomOperand::SetText(Index, S);
    }
}

TKCItem* TKCEOperand::GetObject(int32_t Index)
{
    return Index == piPreset ? GetPreset() : TKCECustomOperand::GetObject(Index);
}

void TKCEOperand::SetObject(int32_t Index, TKCItem* Item)
{
    if (Index == piPreset)
        return SetPresetLink(Preset, Item);
    TKCECustomOperand::SetObject(Index, Item);
}

void TKCEOperand::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index == piPreset)
        return TKCPresetRef::ListChoices(this, Strings);
    TKCECustomOperand::GetChoices(Index, Strings);
}

// TKCEPPOperand

bool TKCEPPOperandClassInfo::SupportsInterface(const TGUID& IID) const
{
    // Has to agree with QueryInterface of the operand, which hands out the same interface for an
    // instance.
    return IID == IID_IKCPropTargetClass || TKCClassInfo::SupportsInterface(IID);
}

TKCPropFlags TKCEHiddenPropertyClassInfo::GetPropFlags(int32_t Index) const
{
    // Adds the hidden flag to what the base reports, so the other flags of the target property
    // survive.
    const TKCPropFlags Flags = TKCEPPOperandClassInfo::GetPropFlags(Index);
    return Index == TKCEPPOperand::piTargetProperty ? TKCPropFlags(Flags | pfHidden) : Flags;
}

int32_t TKCEPPOperand::QueryInterface(const TGUID& IID, void** Obj)
{
    // The cast is needed: the interface is a second base class, so its address differs from that
    // of the object, and a void pointer carries no type to correct it later.
    if (IID == IID_IKCPropTargetClass) {
        *Obj = static_cast<IKCPropTargetClass*>(this);
        return S_OK;
    }
    return TKCECustomOperand::QueryInterface(IID, Obj);
}

TKCItemClass TKCEPPOperand::GetPropTargetClass(const std::string& Tag)
{
    // "POP" is the tag of the target property in PPProps. The answer is the class whose properties
    // that tag is to be looked up in.
    return Tag == "POP" ? TargetClass : nullptr;
}

TKCSearchCriteriaSpec* TKCEPPOperand::GetSearchSpec()
{
    TKC* Root = FindOwnerByClass(&TKCEquationsRoot::ClassInfo);
    return Root ? static_cast<TKCEquationsRoot*>(Root)->GetSearchSpec() : nullptr;
}

bool TKCEPPOperand::HasCriteriaTargets() const
{
    for (int32_t I = 0; I < GetCount(); ++I)
        if (GetItem(I)->IsInstanceOf(&TKCEEquationCriteriaTarget::ClassInfo))
            return true;
    return false;
}

// Replaces Item by the item of the target class it belongs to and tells whether the operand
// applies to it. Without a target class the answer is true and Item stays as passed, even null.
// Item may already be replaced when the criteria then reject it, so a caller that still needs the
// original has to pass a copy.
bool TKCEPPOperand::ResolveTarget(TKCItem*& Item)
{
    if (!TargetClass)
        return true;
    if (!Item)
        return false;
    TKCItem* Target = nullptr;
    // Besides an item of the target class, an item whose class the target class cannot hold is
    // kept as it is, since climbing its owners is then no use. Evaluate of the operator relies on
    // recognising this case by the unchanged pointer.
    if (Item->IsInstanceOf(TargetClass) || ClassCanHold(TargetClass, &Item->ClassType()) == 0) {
        Target = Item;
    } else {
        // Up through the owners, and across the bridge owner of each ownerless root. A chain
        // of bridges can only be as long as the items it passes, so the climb is bounded.
        TKCItem* At = Item;
        for (int Steps = 0; At && Steps < 100000 && !Target; ++Steps) {
            TKCItem* Up = At->GetOwner();
            At = Up ? Up : At->GetBridgeOwner();
            if (At && At->IsInstanceOf(TargetClass))
                Target = At;
        }
    }
    if (!Target)
        return false;
    Item = Target;
    // Criteria count only if there are some and a root offers a search; otherwise finding the
    // target is enough.
    TKCSearchCriteriaSpec* SearchSpec = HasCriteriaTargets() ? GetSearchSpec() : nullptr;
    if (!SearchSpec)
        return true;
    // The root's search only borrows the criteria targets for this one match.
    SearchSpec->Clear();
    // The search belongs to the root and is shared by the operands below it, so the result class
    // and the targets are set anew for each match.
    SearchSpec->SetResultTarget(TargetClass);
    for (int32_t I = 0; I < GetCount(); ++I)
        if (TKCItem* C = GetItem(I); C->IsInstanceOf(&TKCEEquationCriteriaTarget::ClassInfo))
            SearchSpec->InsertChild(C, -1, false);
    return SearchSpec->Matches(Item);
}

// The placeholder text is no number. An evaluation without item, class or property therefore ends
// in the base Evaluate with a conversion error and 0. A target that is not found gives empty text
// instead, which evaluates to 0 without an error.
void TKCEPPOperand::GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text)
{
    if (!Item || !TargetClass || TargetProperty.empty()) {
        Text = "Value Missing";
        return;
    }
    Text.clear();
    if (ResolveTarget(Item))
        Text = Item->GetText(TargetIndex(Item));
}

// Looking up a tag for every item would be slow, so the index is kept for the class last seen. It
// depends on the target property too, which is why SetTargetClass and SetTargetProperty reset
// IndexClass.
int32_t TKCEPPOperand::TargetIndex(TKCItem* Item)
{
    if (&Item->ClassType() != IndexClass) {
        IndexClass = &Item->ClassType();
        IndexOfTag = IndexOfPropTag(IndexClass, TargetProperty);
        TagIsNumber =
            IndexOfTag >= 0 && (PropTypeOf(IndexClass, IndexOfTag) & ptTypeMask) == ptNumber;
    }
    return IndexOfTag;
}

double TKCEPPOperand::Evaluate(TKCItem* Item, TKCEquation* Errors)
{
    if (!Item || !TargetClass || TargetProperty.empty())
        return TKCECustomOperand::Evaluate(Item, Errors);
    // ResolveTarget works on a copy, because the text route below starts from the original item
    // and resolves it again.
    TKCItem* Target = Item;
    if (!ResolveTarget(Target)) {
        StoreResult(0);
        return 0;
    }
    // A number property is read as a number, with no detour through formatting and parsing. A
    // negative index means that the tag is missing or of another type, and the text route decides.
    const int32_t Index = NumberIndex(Target);
    if (Index < 0)
        return TKCECustomOperand::Evaluate(Item, Errors);
    double Result = double(Target->GetNumber(Index));
    if (ReadUndefinedAsZero && Item->NullSupported() && Result == double(Item->NullValue()))
        Result = 0;
    StoreResult(Result);
    return Result;
}

int32_t TKCEPPOperand::NumberIndex(TKCItem* Item)
{
    const int32_t Index = TargetIndex(Item);
    return Index >= 0 && TagIsNumber ? Index : -1;
}

// True when evaluating an item of class Cls comes down to one property read. The exact class is
// required because derived classes evaluate differently; a store preset or criteria would add work
// per item that a plain read leaves out.
bool TKCEPPOperand::ReadsDirectly(TKCItemClass Cls) const
{
    return &ClassType() == &TKCEPPOperand::ClassInfo && TargetClass == Cls &&
           !TargetProperty.empty() && StorePreset.ID < 0 && !HasCriteriaTargets();
}

void TKCEPPOperand::SetTargetClass(TKCItemClass Cls)
{
    // Brought to its item class first, so that the comparison below sees two forms of the same
    // class as equal.
    Cls = Cls ? Cls->AsItemClass() : nullptr;
    if (Cls == TargetClass)
        return;
    TargetClass = Cls;
    // The tag belonged to the former class. Whoever sets both therefore has to set the class
    // first, or the property is lost again.
    TargetProperty.clear();
    IndexClass = nullptr;
    for (int32_t I = 0; I < GetCount(); ++I)
        if (TKCItem* C = GetItem(I); C->IsInstanceOf(&TKCEEquationCriteriaTarget::ClassInfo))
            static_cast<TKCEEquationCriteriaTarget*>(C)->SetTargetClass(Cls);
    Notify(this, cfValue);
}

void TKCEPPOperand::SetTargetProperty(const std::string& Tag)
{
    if (Tag == TargetProperty)
        return;
    TargetProperty = Tag;
    IndexClass = nullptr;
    Notify(this, cfValue);
}

TKCItemClass TKCEPPOperand::GetClassRef(int32_t Index)
{
    return Index == piTargetClass ? TargetClass : TKCECustomOperand::GetClassRef(Index);
}

void TKCEPPOperand::SetClassRef(int32_t Index, TKCItemClass Value)
{
    if (Index == piTargetClass)
        return SetTargetClass(Value);
    TKCECustomOperand::SetClassRef(Index, Value);
}

std::string TKCEPPOperand::GetText(int32_t Index)
{
    switch (Index) {
    case piTargetClass:
        return TargetClass ? TargetClass->GetClassDisplayName() : std::string();
    case piTargetProperty: {
        // A tag the class does not know is shown as it stands, so the setting remains visible.
        const int32_t P = TargetClass ? IndexOfPropTag(TargetClass, TargetProperty) : -1;
        // Records keep the tag itself.
        if (P < 0 || (GetState() & isWriting))
            return TargetProperty;
        return TargetClass->GetPropName(P);
    }
    default:
        return TKCECustomOperand::GetText(Index);
    }
}

void TKCEPPOperand::SetText(int32_t Index, const std::string& S)
{
    // Expects the tag, not the display name that GetText returns outside of writing.
    if (Index == piTargetProperty)
        return SetTargetProperty(S);
    TKCECustomOperand::SetText(Index, S);
}

void TKCEPPOperand::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index == piTargetClass)
        return FillItemClassChoices(Strings);
    TKCECustomOperand::GetChoices(Index, Strings);
}

TKCItem* TKCEPPOperand::CreateChild(int16_t ClassCode, int32_t Position, bool NewCode)
{
    TKCItem* C = TKCECustomOperand::CreateChild(ClassCode, Position, NewCode);
    // SetTargetClass reaches just the children present at the time, so a criteria target created
    // later gets the class here.
    if (C && C->IsInstanceOf(&TKCEEquationCriteriaTarget::ClassInfo))
        static_cast<TKCEEquationCriteriaTarget*>(C)->SetTargetClass(TargetClass);
    return C;
}

// TKCEOperator

int32_t TKCEOperator::GetImageIndex() const
{
    switch (OperatorType) {
    case otSubtract:
        return 25;
    case otMultiply:
        return 26;
    case otDivide:
        return 27;
    default:
        return 24;
    }
}

// A division by 0 is reported and makes the running result 0, and the fold goes on from there: 8,
// 0, 5 gives 8, then 0 with an error, then 0 / 5 = 0.
inline double TKCEOperator::Apply(double Result, double Value, TKCItem* Item, TKCEquation* Errors)
{
    switch (OperatorType) {
    case otSubtract:
        return Result - Value;
    case otMultiply:
        return Result * Value;
    case otDivide:
        if (Value == 0) {
            ReportOperandError(Errors, this, Item, SDivideByZero);
            return 0;
        }
        return Result / Value;
    default:
        return Result + Value;
    }
}

// The first operand is taken as it is, not applied to 0. Subtracting over 10, 3, 2 gives 10 - 3 -
// 2 = 5, and a single operand 4 gives 4, not -4. Without operands the result is 0.
double TKCEOperator::Fold(TKCItem* Item, TKCEquation* Errors)
{
    double Result = 0;
    bool First = true;
    for (int32_t I = 0; I < GetCount(); ++I) {
        TKCECustomOperand* Op = OperandAt(I);
        if (!Op)
            continue;
        const double V = Op->Evaluate(Item, Errors);
        Result = First ? V : Apply(Result, V, Item, Errors);
        First = false;
    }
    return Result;
}

// Tells whether each item of the target class can be computed by plain property reads, and lists
// those reads in operand order. A nested operator, a store preset or criteria rule it out. On
// false, Reads may be partly filled and must not be used.
bool TKCEOperator::DirectReads(TKCItemClass Target, std::vector<TDirectRead>& Reads)
{
    if (&ClassType() != &TKCEOperator::ClassInfo || StorePreset.ID >= 0 || HasCriteriaTargets())
        return false;
    for (int32_t I = 0; I < GetCount(); ++I) {
        TKCECustomOperand* Op = OperandAt(I);
        if (!Op)
            continue;
        if (!Op->IsInstanceOf(&TKCEPPOperand::ClassInfo) ||
            !static_cast<TKCEPPOperand*>(Op)->ReadsDirectly(Target))
            return false;
        Reads.push_back({static_cast<TKCEPPOperand*>(Op), -1});
    }
    return true;
}

bool TKCEOperator::TDirectClass::Refresh(TKCItem* Item, TKCItemClass Target,
                                         std::vector<TDirectRead>& Reads)
{
    // Collects what depends on the item's class alone, so that a run of items of one class needs
    // it once. The indexes in Reads are renewed for a target class only; on false they may still
    // belong to another class.
    const TKCClassInfo* Cls = &Item->ClassType();
    Class = Cls;
    IsTarget = Cls->InheritsFrom(Target);
    NullSupported = Cls->NullSupported();
    NullValue = double(Cls->NullValue());
    if (IsTarget)
        for (TDirectRead& R : Reads)
            R.Index = R.Op->NumberIndex(Item);
    return IsTarget;
}

// What Fold gives for an item of the target class when DirectReads holds.
inline double TKCEOperator::FoldDirect(TKCItem* Item, const std::vector<TDirectRead>& Reads,
                                       const TDirectClass& Cls, TKCEquation* Errors)
{
    double Result = 0;
    bool First = true;
    for (const TDirectRead& R : Reads) {
        double V;
        // The property is not a number in this class, so the operand's own Evaluate takes the
        // route through its text.
        if (R.Index < 0) {
            V = R.Op->Evaluate(Item, Errors);
        } else {
            V = double(Item->GetNumber(R.Index));
            if (R.Op->GetReadUndefinedAsZero() && Cls.NullSupported && V == Cls.NullValue)
                V = 0;
        }
        Result = First ? V : Apply(Result, V, Item, Errors);
        First = false;
    }
    // Truncated per item, as Evaluate would do for that item. The total is then built from whole
    // numbers: adding 1.7 and 2.6 gives 1 + 2 = 3, not 4.
    return WholeNumberOnly ? std::trunc(Result) : Result;
}

// Works on the item itself when there is no target class or the item is of it. Otherwise it goes
// down to contained items, across bridges, or up to an owner. Operands are folded within each
// target item first, then the items' results are combined with the same operator: multiplying two
// fields over items holding 1, 2 and 3, 4 gives 2 * 12 = 24.
double TKCEOperator::Evaluate(TKCItem* Item, TKCEquation* Errors)
{
    double Result = 0;
    TKCItemClass Target = GetTargetClass();
    if (!Target || (Item && Item->IsInstanceOf(Target))) {
        TKCItem* Resolved = Item;
        if (ResolveTarget(Resolved))
            Result = Fold(Resolved, Errors);
    } else if (Item) {
        const int32_t Reach = ClassCanHold(&Item->ClassType(), Target);
        TKC* Container = Item->AsContainer();
        if (Reach == 1 && Container) {
            // Down to the items of the target class, through every level between. Where
            // nothing but plain field values hangs on an item's evaluation, the items of the
            // class itself are read straight, with what their class decides looked up once.
            std::vector<TDirectRead> Reads;
            // Decided once for the loop, as it depends on the operands and not on the items.
            const bool ReadDirect = DirectReads(Target, Reads);
            TDirectClass Seen;
            for (int32_t I = 0; I < Container->GetCount(); ++I) {
                TKCItem* C = Container->GetItem(I);
                double V;
                // A child that is not of the target class goes through Evaluate, which searches
                // its own levels below.
                if (ReadDirect && Seen.Update(C, Target, Reads))
                    V = FoldDirect(C, Reads, Seen, Errors);
                else
                    V = Evaluate(C, Errors);
                Result = I == 0 ? V : Apply(Result, V, Item, Errors);
            }
        } else if (Reach == 2) {
            // A flag, not the index, marks the first result, because null bridges are skipped and
            // bridge 0 may be one of them.
            bool First = true;
            for (int32_t B = 0; B < Item->BridgeCount(); ++B) {
                TKCItem* Bridge = Item->GetBridge(B);
                if (!Bridge)
                    continue;
                const double V = Evaluate(Bridge, Errors);
                Result = First ? V : Apply(Result, V, Item, Errors);
                First = false;
            }
        } else {
            TKCItem* Resolved = Item;
            // The pointer check prevents endless recursion: ResolveTarget can succeed and leave
            // the item unchanged, and Evaluate would then call itself with the same arguments. An
            // item found by climbing is of the target class and takes the first branch.
            if (ResolveTarget(Resolved) && Resolved != Item)
                Result = Evaluate(Resolved, Errors);
        }
    }
    if (WholeNumberOnly)
        Result = std::trunc(Result);
    // The recursive calls store their partial results too. The outermost call stores last, so the
    // total is what remains in the preset.
    StoreResult(Result);
    return Result;
}

// Spells the computation out instead of giving its result: multiplying 2 and 3 reads "(2 * 3)", or
// "Trunc(2 * 3)" for whole numbers. Adding without the plus sign joins the parts directly, so "12"
// and "34" read "(1234)".
void TKCEOperator::GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text)
{
    std::vector<TKCECustomOperand*> Operands;
    for (int32_t I = 0; I < GetCount(); ++I)
        if (TKCECustomOperand* Op = OperandAt(I))
            Operands.push_back(Op);
    const bool Brackets = !Operands.empty() || WholeNumberOnly;
    Text.clear();
    if (Brackets) {
        Text = "(";
        if (!Operands.empty()) {
            std::string First;
            Operands.front()->GetValueText(Item, Errors, First);
            Text += First;
        }
    }
    TKCItem* Resolved = Item;
    // Without an item the formula is still written out, with each operand deciding what it shows.
    // The operands get the original item, since a field value resolves its own target.
    if (!Item || ResolveTarget(Resolved)) {
        for (size_t I = 1; I < Operands.size(); ++I) {
            std::string Part;
            Operands[I]->GetValueText(Item, Errors, Part);
            if (OperatorType == otAdd && !ShowPlus)
                Text += Part;
            else
                Text += std::string(" ") + OperatorSign(OperatorType) + " " + Part;
        }
    } else {
        // What the computation comes to, between the same brackets.
        Text = (Brackets ? "(" : "") + FloatToStrFixed(Evaluate(Item, Errors), 2);
    }
    if (Brackets)
        Text += ")";
    if (WholeNumberOnly)
        Text = "Trunc" + Text;
}

void TKCEOperator::SetOperatorType(int32_t Value)
{
    if (Value == OperatorType)
        return;
    OperatorType = Value;
    Notify(this, cfAppearance | cfValue);
}

void TKCEOperator::SetShowPlus(bool Value)
{
    if (Value == ShowPlus)
        return;
    ShowPlus = Value;
    Notify(this, cfValue);
}

void TKCEOperator::SetWholeNumberOnly(bool Value)
{
    if (Value == WholeNumberOnly)
        return;
    WholeNumberOnly = Value;
    Notify(this, cfValue);
}

long double TKCEOperator::GetNumber(int32_t Index)
{
    return Index == piOperatorType ? OperatorType : TKCEPPOperand::GetNumber(Index);
}

void TKCEOperator::SetNumber(int32_t Index, long double Value)
{
    // The fraction is dropped, so 2.9 selects 2. The code is not checked against a range; one
    // without a case of its own acts as addition.
    if (Index == piOperatorType)
        return SetOperatorType(int32_t(std::trunc(Value)));
    TKCEPPOperand::SetNumber(Index, Value);
}

std::string TKCEOperator::GetText(int32_t Index)
{
    return Index == piOperatorType ? OperatorSign(OperatorType) : TKCEPPOperand::GetText(Index);
}

bool TKCEOperator::GetBool(int32_t Index)
{
    switch (Index) {
    case piShowPlus:
        return ShowPlus;
    case piWholeNumberOnly:
        return WholeNumberOnly;
    default:
        return TKCEPPOperand::GetBool(Index);
    }
}

void TKCEOperator::SetBool(int32_t Index, bool Value)
{
    switch (Index) {
    case piShowPlus:
        return SetShowPlus(Value);
    case piWholeNumberOnly:
        return SetWholeNumberOnly(Value);
    default:
        return TKCEPPOperand::SetBool(Index, Value);
    }
}

void TKCEOperator::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index != piOperatorType)
        return TKCEPPOperand::GetChoices(Index, Strings);
    Strings.BeginUpdate();
    Strings.Clear();
    // The position in the list is the operator type that the property stores, so the signs have to
    // be added in the order of their codes.
    for (int32_t I = 0; I < 4; ++I)
        Strings.Add(OperatorSign(I));
    Strings.EndUpdate();
}
