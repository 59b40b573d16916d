/*
 * Computes equation operands for an item: a formula parsed from text, a select that picks a child
 * by key, a lookup in a child table, and the value of another equation. Work runs down the tree,
 * since formula variables and select branches are child operands found by name, and the equation
 * that collects errors is handed down with the item. Links to presets and equations are kept as
 * codes and names and looked up when needed. The property methods map an index to these fields and
 * pass unknown indexes to the base class. Setters that compare first send a notification only on a
 * real change.
 */
#include "databrowser/equations/KCEFormulas.h"

#include "appframework/control/KCExtAppControl.h"
#include "databrowser/equations/KCEquations.h"
#include "browserservices/KCSearchPreset.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/equations/KCEquationParser.h"
#include "itemframework/items/KCTable.h"
#include "itemframework/text/KCTextCase.h"
#include "itemframework/items/KCTraveler.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"


namespace {

constexpr const char* SParseFailed = "The equation could not parse the formula specified.";
constexpr const char* SEvaluationFailed = "Error evaluating expression";
constexpr const char* SParsingFailed = "Error parsing expression";

constexpr TKCPropInfo FormulaProps[] = {{"EFF", "Formula", ptString, psPlainText, 0}};
// The hidden name and the text of the visible preset are the same field, Preset.Name, so the name
// can be shown without finding the preset.
constexpr TKCPropInfo SelectProps[] = {
    {"SPR", "Preset", ptLink, psLinkCode, 0},
    {"SPI", "Preset ID", ptNumber, psInt32, pfHidden},
    {"SNM", "Preset Name", ptString, psPlainText, pfHidden},
    {"SSR", "Ranged", ptBoolean, psYesNo, 0},
    {"DLC", "Default to last child", ptBoolean, psYesNo, 0},
};
// The tags CTP and RTP are also spelled out in GetPropTargetClass, so change them in both places.
constexpr TKCPropInfo LookupProps[] = {
    {"CTC", "Column Target Class", ptLinkType, psClass, 0},
    {"CTP", "Column Target Property", ptString, psPropTag, 0},
    {"LCP", "Column Lookup Preset", ptLink, psLinkCode, 0},
    {"RTC", "Row Target Class", ptLinkType, psClass, 0},
    {"RTP", "Row Target Property", ptString, psPropTag, 0},
    {"LRP", "Row Lookup Preset", ptLink, psLinkCode, 0},
    {"ELR", "Ranged", ptBoolean, psYesNo, 0},
};
// The visible link and the hidden ID both read and set EquationID; the hidden name is kept beside
// it.
constexpr TKCPropInfo EquationValueProps[] = {
    {"EVE", "Equation", ptLink, psLinkCode, 0},
    {"EVR", "Recalculate", ptBoolean, psYesNo, 0},
    {"EEI", "Equation ID", ptNumber, psInt32, pfHidden},
    {"EEN", "Equation Name", ptString, psPlainText, pfHidden},
};
// A table is the one child class a lookup names here, and CreateChild allows a single child.
constexpr const TKCClassInfo* LookupChildren[] = {&TKCTable::ClassInfo};

// Puts the reason in brackets after the general message, as in "Error parsing expression
// (reason)".
std::string WithError(const char* What, const std::string& Why)
{
    return std::string(What) + " (" + Why + ")";
}

} // namespace

// constinit makes the compiler refuse this object unless it can be initialised at compile time, so
// other static data may point to it whatever the start-up order.
constinit const TKCEFormulaClassInfo TKCEFormula::ClassInfo{
    "TKCEFormula", &TKCEPPOperand::ClassInfo, KCFactoryOf<TKCEFormula>(),
    TKCClassDef{
        .ClassCode = 140, .DisplayName = "Formula", .ImageIndex = 30, .Props = FormulaProps}};
constinit const TKCEPPOperandClassInfo TKCESelect::ClassInfo{
    "TKCESelect", &TKCEPPOperand::ClassInfo, KCFactoryOf<TKCESelect>(),
    TKCClassDef{.ClassCode = 144, .DisplayName = "Select", .ImageIndex = 31, .Props = SelectProps}};
constinit const TKCELookupClassInfo TKCELookup::ClassInfo{
    "TKCELookup", &TKCECustomOperand::ClassInfo, KCFactoryOf<TKCELookup>(),
    TKCClassDef{.ClassCode = 142,
                .DisplayName = "Lookup",
                .ImageIndex = 32,
                .Props = LookupProps,
                .ChildClasses = LookupChildren}};
KC_DEFINE_ITEM_CLASS(TKCEEquationValue, TKCECustomOperand,
                     {.ClassCode = 146,
                      .DisplayName = "Equation Value",
                      .ImageIndex = 33,
                      .Props = EquationValueProps});

// TKCEFormula

bool TKCEFormulaClassInfo::SupportsInterface(const TGUID& IID) const
{
    return IID == IID_IKCExpressionProperty || TKCEHiddenPropertyClassInfo::SupportsInterface(IID);
}

// The parser asks for variables through this callback. It captures this, and the parser is held by
// the object itself.
TKCEFormula::TKCEFormula(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCEPPOperand(Owner, UniqueCode, Name)
{
    Parser = std::make_unique<TEquationParser>(
        [this](const std::string& N, int32_t C, uint8_t& K, double& V, const void*& P, uint8_t& T,
               TEPValueGetter& G) { ResolveVariable(N, C, K, V, P, T, G); });
}

// Defined here, where the parser's class is complete, as the unique_ptr needs when it deletes the
// parser.
TKCEFormula::~TKCEFormula() = default;

bool TKCEFormula::PropSupportsInterface(int32_t Index, const TGUID& IID)
{
    // The class as a whole answers yes for the expression interface; this narrows it to the
    // formula property.
    return (Index == piFormula && IID == IID_IKCExpressionProperty) ||
           TKCEPPOperand::PropSupportsInterface(Index, IID);
}

// Gives a variable the value of the child operand with that name. If two children share a name,
// the first one counts, and a name that no child has becomes the constant 0 without an error.
void TKCEFormula::ResolveVariable(const std::string& Name, int32_t Context, uint8_t& Kind,
                                  double& Value, const void*& Ptr, uint8_t& PtrType,
                                  TEPValueGetter& Getter)
{
    Kind = epoConstant;
    Value = 0;
    for (int32_t I = 0; I < GetCount(); ++I) {
        TKCECustomOperand* Child = OperandAt(I);
        if (Child && SameText(Child->GetName(), Name)) {
            // The callback has no parameter for the item or the error collector, so both come from
            // the fields that Run has set.
            Value = Child->Evaluate(CurrentItem, CurrentErrors);
            return;
        }
    }
}

// The steps shared by Evaluate and GetValueText. It reports nothing itself: the outcome is
// returned, and each caller decides whether it becomes an error, a text or a stored 0.
TKCEFormula::TRun TKCEFormula::Run(TKCItem* Item, TKCEquation* Errors, double& Result)
{
    Result = 0;
    if (!ResolveTarget(Item))
        return TRun::NoTarget;
    // Set before the parser starts, because ResolveVariable reads them, and after ResolveTarget,
    // so that the children get the item as it left it.
    CurrentItem = Item;
    CurrentErrors = Errors;
    // The text is handed to the parser anew on each run, so a changed formula needs no step of its
    // own in SetFormula.
    Parser->SetEquation(Formula);
    if (!Parser->Parsed())
        return TRun::NotParsed;
    // Variables must have their values before the expression is evaluated, and there is no point
    // in fetching them for a formula that did not parse.
    Parser->ResolveVariables();
    Result = Parser->EvaluateEquation();
    return Parser->Evaluated() ? TRun::Done : TRun::EvaluationFailed;
}

// With no item, no formula or no target, the result is a stored 0 and no error. A formula that
// fails to parse or evaluate also returns 0, but it is reported and leaves the stored result as it
// was.
double TKCEFormula::Evaluate(TKCItem* Item, TKCEquation* Errors)
{
    double Result = 0;
    if (!Item || Formula.empty()) {
        StoreResult(0);
        return 0;
    }
    switch (Run(Item, Errors, Result)) {
    case TRun::NoTarget:
        StoreResult(0);
        return 0;
    case TRun::NotParsed:
        if (Errors)
            Errors->SetError(this, Item, SParseFailed);
        return 0;
    case TRun::EvaluationFailed:
        // Reported, so that the equation fails instead of storing a quiet 0.
        if (Errors)
            Errors->SetError(this, Item, WithError(SEvaluationFailed, Parser->ErrorText()));
        return 0;
    case TRun::Done:
        break;
    }
    StoreResult(Result);
    return Result;
}

// Here the failures become the text itself, with the parser's reason, and this method does not
// call SetError for them as Evaluate does.
void TKCEFormula::GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text)
{
    if (!Item) {
        Text = SKCItemClassError;
        return;
    }
    if (Formula.empty()) {
        Text = SEmptyEquationString;
        return;
    }
    double Result = 0;
    switch (Run(Item, Errors, Result)) {
    case TRun::NoTarget:
        Text.clear();
        return;
    case TRun::NotParsed:
        Text = WithError(SParsingFailed, Parser->ErrorText());
        return;
    case TRun::EvaluationFailed:
        Text = WithError(SEvaluationFailed, Parser->ErrorText());
        return;
    case TRun::Done:
        // The text is rounded to two decimals, but the stored result keeps its full precision:
        // 3.14159 shows as 3.14.
        Text = FloatToStrFixed(Result, 2);
        StoreResult(Result);
        return;
    }
}

void TKCEFormula::SetFormula(const std::string& Text)
{
    if (Text == Formula)
        return;
    Formula = Text;
    Notify(this, cfValue);
}

std::string TKCEFormula::GetText(int32_t Index)
{
    return Index == piFormula ? Formula : TKCEPPOperand::GetText(Index);
}

void TKCEFormula::SetText(int32_t Index, const std::string& S)
{
    if (Index == piFormula)
        return SetFormula(S);
    TKCEPPOperand::SetText(Index, S);
}

// TKCESelect

void TKCESelect::GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text)
{
    Text.clear();
    std::string Key;
    // A preset takes precedence over the target property. With neither source the text stays
    // empty.
    if (TKCSearchPreset* P = GetPreset()) {
        Key = P->GetValue();
    } else if (GetTargetClass() && !GetTargetProperty().empty() && Item) {
        // A copy is resolved to read the key, so that the children below still receive the item
        // that was passed in.
        TKCItem* Target = Item;
        if (!ResolveTarget(Target))
            return;
        Key = Target->GetText(IndexOfPropTag(&Target->ClassType(), GetTargetProperty()));
    } else {
        return;
    }
    const int32_t Count = GetCount();
    for (int32_t I = 0; I < Count; ++I) {
        TKCECustomOperand* Child = OperandAt(I);
        const bool Last = I == Count - 1;
        // In ranged mode each child's name is the lower bound of its range and the next child's
        // name the upper one. With children 0, 10 and 20, a key of 12 fails 0 to 10 and takes the
        // child 10, since 10 <= 12 < 20. A key of exactly 10 takes that child too, because the
        // upper bound is excluded.
        if (Ranged && Child) {
            // The last child has no upper bound and takes whatever no earlier range did: with 0,
            // 10 and 20 that is 25, but also -3. Testing this first also keeps I + 1 below within
            // the children.
            if (Last) {
                Child->GetValueText(Item, Errors, Text);
                return;
            }
            double K, Low, High;
            // A key or bound that is not a number ends the search with an empty text, before the
            // last child is reached.
            if (!TryStrToFloat(Key, K) || !TryStrToFloat(Child->GetName(), Low) ||
                !TryStrToFloat(GetItem(I + 1)->GetName(), High))
                return;
            if (Low <= K && K < High) {
                // An equation value is asked for its number here, so its text is the plain number
                // and not the equation's own formatted text.
                if (Child->IsInstanceOf(&TKCEEquationValue::ClassInfo))
                    Text = FloatToStr(Child->Evaluate(Item, Errors));
                else
                    Child->GetValueText(Item, Errors, Text);
                return;
            }
        } else if (Child && (Child->GetName() == Key || (Last && DefaultToLastChild))) {
            // Without ranges the name must equal the key exactly. With DefaultToLastChild,
            // children A, B and C and the key X give C; without it the text stays empty.
            Text = FloatToStr(Child->Evaluate(Item, Errors));
            return;
        }
    }
}

void TKCESelect::SetPreset(TKCSearchPreset* P)
{
    SetPresetLink(Preset, P);
}

void TKCESelect::SetRanged(bool Value)
{
    if (Value == Ranged)
        return;
    Ranged = Value;
    Notify(this, cfValue);
}

void TKCESelect::SetDefaultToLastChild(bool Value)
{
    if (Value == DefaultToLastChild)
        return;
    DefaultToLastChild = Value;
    Notify(this, cfValue);
}

long double TKCESelect::GetNumber(int32_t Index)
{
    long double V;
    // GetPresetNumber answers whether the index was one of the preset's; V holds a value only
    // then.
    if (GetPresetNumber(Index, piPreset, Preset, V))
        return V;
    return TKCEPPOperand::GetNumber(Index);
}

void TKCESelect::SetNumber(int32_t Index, long double V)
{
    // The same split as in GetNumber: an index that is not the preset's goes on to the base class.
    if (!SetPresetNumber(Index, piPreset, Preset, V))
        TKCEPPOperand::SetNumber(Index, V);
}

std::string TKCESelect::GetText(int32_t Index)
{
    switch (Index) {
    case piPreset:
    case piPresetName:
        // The kept name is shown without looking the preset up.
        return Preset.Name;
    default:
        return TKCEPPOperand::GetText(Index);
    }
}

void TKCESelect::SetText(int32_t Index, const std::string& S)
{
    if (Index == piPresetName) {
        // The hidden name is stored as it comes, with no notification and without changing which
        // preset is linked.
        Preset.Name = S;
        return;
    }
    TKCEPPOperand::SetText(Index, S);
}

bool TKCESelect::GetBool(int32_t Index)
{
    switch (Index) {
    case piRanged:
        return Ranged;
    case piDefaultToLastChild:
        return DefaultToLastChild;
    default:
        return TKCEPPOperand::GetBool(Index);
    }
}

void TKCESelect::SetBool(int32_t Index, bool Value)
{
    switch (Index) {
    case piRanged:
        return SetRanged(Value);
    case piDefaultToLastChild:
        return SetDefaultToLastChild(Value);
    default:
        return TKCEPPOperand::SetBool(Index, Value);
    }
}

TKCItem* TKCESelect::GetObject(int32_t Index)
{
    return Index == piPreset ? GetPreset() : TKCEPPOperand::GetObject(Index);
}

void TKCESelect::SetObject(int32_t Index, TKCItem* Item)
{
    if (Index == piPreset)
        return SetPresetLink(Preset, Item);
    TKCEPPOperand::SetObject(Index, Item);
}

void TKCESelect::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index == piPreset)
        return TKCPresetRef::ListChoices(this, Strings);
    TKCEPPOperand::GetChoices(Index, Strings);
}

// TKCELookup

bool TKCELookupClassInfo::SupportsInterface(const TGUID& IID) const
{
    return IID == IID_IKCPropTargetClass || TKCClassInfo::SupportsInterface(IID);
}

int32_t TKCELookup::QueryInterface(const TGUID& IID, void** Obj)
{
    if (IID == IID_IKCPropTargetClass) {
        *Obj = static_cast<IKCPropTargetClass*>(this);
        return S_OK;
    }
    return TKCECustomOperand::QueryInterface(IID, Obj);
}

// Tells from which class the tag of a target property is to be chosen: the class set on the same
// side. The answer is null for other tags and while that side has no class.
TKCItemClass TKCELookup::GetPropTargetClass(const std::string& Tag)
{
    if (Tag == "CTP")
        return Column.Class;
    if (Tag == "RTP")
        return Row.Class;
    return nullptr;
}

// Only the first child counts, and its class is tested before the cast, so callers must allow for
// null.
TKCTable* TKCELookup::GetTable() const
{
    if (GetCount() == 0 || !GetItem(0)->IsInstanceOf(&TKCTable::ClassInfo))
        return nullptr;
    return static_cast<TKCTable*>(GetItem(0));
}

// Finds one side's key, from its preset if that can be found, otherwise from the side's property
// of the item. FromPreset tells the caller which, since a preset's key needs no test of the item's
// class. False means that this side has no key.
bool TKCELookup::Key(TSide& Side, TKCItem* Item, std::string& Key, bool& FromPreset)
{
    FromPreset = false;
    if (TKCSearchPreset* P = Side.Preset.Find(this)) {
        Key = P->GetValue();
        FromPreset = true;
        return true;
    }
    if (Side.Property.empty() || !Item)
        return false;
    Key = Item->GetText(IndexOfPropTag(&Item->ClassType(), Side.Property));
    return true;
}

void TKCELookup::GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text)
{
    Text.clear();
    TKCTable* Table = GetTable();
    if (!Table)
        return;
    bool Inexact = false;
    std::string RowKey, ColumnKey;
    // Only a preset that was found stands in for the class test: a kept link to one that is
    // not there gives no key, and the item's own class decides.
    bool RowPreset = false, ColumnPreset = false;
    // Both keys are worked out first, since which of them exist decides how the table is read.
    const bool HasRow = Key(Row, Item, RowKey, RowPreset);
    const bool HasColumn = Key(Column, Item, ColumnKey, ColumnPreset);
    // An item fits a side only when both the item and the side's class are set, so an unset class
    // never matches.
    auto Fits = [Item](TKCItemClass Cls) { return Item && Cls && Item->IsInstanceOf(Cls); };
    // A missing key is replaced by the first row or column: with only a column key row 1 is read,
    // with only a row key column 1. With neither the text stays empty.
    if (!HasRow) {
        if (HasColumn)
            Table->LookupRow(1, ColumnKey, Text, Inexact, Ranged);
    } else if (HasColumn) {
        // With both keys, each side must have a preset or an item of its own class. One side that
        // fails leaves the text empty.
        if ((ColumnPreset || Fits(Column.Class)) && (RowPreset || Fits(Row.Class)))
            Table->Lookup(RowKey, ColumnKey, Text, Inexact, Ranged);
    } else if (RowPreset || Fits(Row.Class)) {
        Table->LookupInColumn(RowKey, 1, Text, Inexact, Ranged);
    }
}

void TKCELookup::SetSideClass(TSide& Side, TKCItemClass Cls)
{
    // Brought to its item class before the comparison, so the same class given in another form
    // does not count as a change.
    Cls = Cls ? Cls->AsItemClass() : nullptr;
    if (Cls == Side.Class)
        return;
    Side.Class = Cls;
    // The old tag belonged to the old class, so it is dropped. Code that sets both must therefore
    // set the class first, or the property is lost.
    Side.Property.clear();
    Notify(this, cfValue);
}

void TKCELookup::SetSideProperty(TSide& Side, const std::string& Tag)
{
    if (Tag == Side.Property)
        return;
    Side.Property = Tag;
    Notify(this, cfValue);
}

// Shows the property's display name, but gives the bare tag while the item is being written,
// because SetText takes tags and not display names. The tag is also shown when the side has no
// class or the class does not know it.
std::string TKCELookup::PropertyText(const TSide& Side)
{
    const int32_t P = Side.Class ? IndexOfPropTag(Side.Class, Side.Property) : -1;
    if (P < 0 || (GetState() & isWriting))
        return Side.Property;
    return Side.Class->GetPropName(P);
}

void TKCELookup::SetColumnTargetClass(TKCItemClass Cls)
{
    SetSideClass(Column, Cls);
}
void TKCELookup::SetColumnTargetProperty(const std::string& Tag)
{
    SetSideProperty(Column, Tag);
}
void TKCELookup::SetColumnLookupPreset(TKCSearchPreset* P)
{
    SetPresetLink(Column.Preset, P);
}
void TKCELookup::SetRowTargetClass(TKCItemClass Cls)
{
    SetSideClass(Row, Cls);
}
void TKCELookup::SetRowTargetProperty(const std::string& Tag)
{
    SetSideProperty(Row, Tag);
}
void TKCELookup::SetRowLookupPreset(TKCSearchPreset* P)
{
    SetPresetLink(Row.Preset, P);
}

void TKCELookup::SetRanged(bool Value)
{
    if (Value == Ranged)
        return;
    Ranged = Value;
    Notify(this, cfValue);
}

// The preset links answer with the kept ID, whether or not that preset can still be found.
long double TKCELookup::GetNumber(int32_t Index)
{
    switch (Index) {
    case piColumnLookupPreset:
        return Column.Preset.ID;
    case piRowLookupPreset:
        return Row.Preset.ID;
    default:
        return TKCECustomOperand::GetNumber(Index);
    }
}

void TKCELookup::SetNumber(int32_t Index, long double Value)
{
    switch (Index) {
    case piColumnLookupPreset:
        // Stores the code alone, without a search or a notification, so it also works while the
        // preset is not there. The value arrives as a floating-point number and is rounded, not
        // cut off.
        Column.Preset.ID = int32_t(RoundToInt64(Value));
        return;
    case piRowLookupPreset:
        Row.Preset.ID = int32_t(RoundToInt64(Value));
        return;
    default:
        return TKCECustomOperand::SetNumber(Index, Value);
    }
}

std::string TKCELookup::GetText(int32_t Index)
{
    switch (Index) {
    case piColumnTargetClass:
        // A side without a class shows an empty text.
        return Column.Class ? Column.Class->GetClassDisplayName() : std::string();
    case piRowTargetClass:
        return Row.Class ? Row.Class->GetClassDisplayName() : std::string();
    case piColumnTargetProperty:
        return PropertyText(Column);
    case piRowTargetProperty:
        return PropertyText(Row);
    case piColumnLookupPreset:
        return Column.Preset.Name;
    case piRowLookupPreset:
        return Row.Preset.Name;
    default:
        return TKCECustomOperand::GetText(Index);
    }
}

void TKCELookup::SetText(int32_t Index, const std::string& S)
{
    switch (Index) {
    // These take the property's tag and go through the setter, so a changed tag is notified.
    case piColumnTargetProperty:
        return SetColumnTargetProperty(S);
    case piRowTargetProperty:
        return SetRowTargetProperty(S);
    default:
        return TKCECustomOperand::SetText(Index, S);
    }
}

bool TKCELookup::GetBool(int32_t Index)
{
    return Index == piRanged ? Ranged : TKCECustomOperand::GetBool(Index);
}

void TKCELookup::SetBool(int32_t Index, bool Value)
{
    if (Index == piRanged)
        return SetRanged(Value);
    TKCECustomOperand::SetBool(Index, Value);
}

TKCItemClass TKCELookup::GetClassRef(int32_t Index)
{
    switch (Index) {
    case piColumnTargetClass:
        return Column.Class;
    case piRowTargetClass:
        return Row.Class;
    default:
        return TKCECustomOperand::GetClassRef(Index);
    }
}

void TKCELookup::SetClassRef(int32_t Index, TKCItemClass Value)
{
    switch (Index) {
    case piColumnTargetClass:
        return SetColumnTargetClass(Value);
    case piRowTargetClass:
        return SetRowTargetClass(Value);
    default:
        return TKCECustomOperand::SetClassRef(Index, Value);
    }
}

TKCItem* TKCELookup::GetObject(int32_t Index)
{
    switch (Index) {
    case piColumnLookupPreset:
        // Looks the preset up at each call, unlike GetNumber and GetText, which only read what the
        // link has kept.
        return Column.Preset.Find(this);
    case piRowLookupPreset:
        return Row.Preset.Find(this);
    default:
        return TKCECustomOperand::GetObject(Index);
    }
}

void TKCELookup::SetObject(int32_t Index, TKCItem* Item)
{
    switch (Index) {
    case piColumnLookupPreset:
        return SetPresetLink(Column.Preset, Item);
    case piRowLookupPreset:
        return SetPresetLink(Row.Preset, Item);
    default:
        return TKCECustomOperand::SetObject(Index, Item);
    }
}

void TKCELookup::GetChoices(int32_t Index, TStringList& Strings)
{
    switch (Index) {
    case piColumnTargetClass:
    case piRowTargetClass:
        // Both class properties offer the same list, and so do both presets below; the side makes
        // no difference to the choices.
        return FillItemClassChoices(Strings);
    case piColumnLookupPreset:
    case piRowLookupPreset:
        return TKCPresetRef::ListChoices(this, Strings);
    default:
        return TKCECustomOperand::GetChoices(Index, Strings);
    }
}

TKCItem* TKCELookup::CreateChild(int16_t ClassCode, int32_t Position, bool NewCode)
{
    // A second child is refused with null, since GetTable would only ever read the first.
    return GetCount() == 0 ? TKCECustomOperand::CreateChild(ClassCode, Position, NewCode) : nullptr;
}

// TKCEEquationValue

TKCEquation* TKCEEquationValue::GetEquation()
{
    // A negative ID means that no equation is linked.
    if (EquationID < 0)
        return nullptr;
    // The search starts at the equations root above this operand, and at the root of the whole
    // tree only when there is none.
    TKCItem* Where = FindOwnerByClass(&TKCEquationsRoot::ClassInfo);
    if (!Where)
        Where = GetRoot();
    TKCItem* Found = Where ? Where->FindByCode(EquationID, true) : nullptr;
    if (!Found || !Found->IsInstanceOf(&TKCEquation::ClassInfo)) {
        // A code that leads to no equation is forgotten, so later calls return at once. Calling
        // this before the tree holds the equation therefore drops the link, though the name is
        // kept.
        EquationID = -1;
        return nullptr;
    }
    // Taken over at each successful lookup, so the kept name follows a renamed equation.
    EquationName = Found->GetName();
    return static_cast<TKCEquation*>(Found);
}

void TKCEEquationValue::SetEquation(TKCEquation* Equation)
{
    const int32_t Code = Equation ? Equation->GetUniqueCode() : -1;
    // The name is renewed even when the link stays the same, and in that case without a
    // notification.
    EquationName = Equation ? Equation->GetName() : std::string();
    if (Code == EquationID)
        return;
    EquationID = Code;
    Notify(this, cfAppearance | cfValue);
}

void TKCEEquationValue::SetRecalculate(bool Value)
{
    if (Value == Recalculate)
        return;
    Recalculate = Value;
    Notify(this, cfValue);
}

// Returns the equation's last value when it was last worked out for this same item, and runs it
// again only for another item or when Recalculate is set. A value that has changed in the item
// since then is thus seen only with Recalculate.
double TKCEEquationValue::Evaluate(TKCItem* Item, TKCEquation* Errors)
{
    TKCEquation* E = GetEquation();
    // Without an equation the answer is 0, and the stored result is left as it was.
    if (!E)
        return 0;
    // The whole condition before the question mark decides, not just the comparison of the items.
    const double Result =
        Recalculate || Item != E->GetLastItem() ? E->Evaluate(Item, Errors) : E->GetLastValue();
    StoreResult(Result);
    return Result;
}

void TKCEEquationValue::GetValueText(TKCItem* Item, TKCEquation* Errors, std::string& Text)
{
    Text.clear();
    TKCEquation* E = GetEquation();
    if (!E)
        return;
    // The same test as in Evaluate, applied to the text: the equation's last text is reused for
    // the item it was last worked out for.
    if (Recalculate || Item != E->GetLastItem())
        E->GetValueText(Item, Errors, Text);
    else
        Text = E->GetLastText();
}

long double TKCEEquationValue::GetNumber(int32_t Index)
{
    switch (Index) {
    case piEquation:
    case piEquationID:
        // The kept code is given without checking that the equation exists, so reading it does not
        // drop a link as GetEquation can.
        return EquationID;
    default:
        return TKCECustomOperand::GetNumber(Index);
    }
}

void TKCEEquationValue::SetNumber(int32_t Index, long double Value)
{
    switch (Index) {
    case piEquation:
    case piEquationID:
        // Stored without a search or a notification. Whether the code leads to an equation is
        // found out at the next GetEquation.
        EquationID = int32_t(RoundToInt64(Value));
        return;
    default:
        return TKCECustomOperand::SetNumber(Index, Value);
    }
}

std::string TKCEEquationValue::GetText(int32_t Index)
{
    switch (Index) {
    case piEquation: {
        // The visible link shows the name of the equation as found now, so it is empty once that
        // is gone, while the hidden name still gives the last one known.
        TKCEquation* E = GetEquation();
        return E ? E->GetName() : std::string();
    }
    case piEquationName:
        return EquationName;
    default:
        return TKCECustomOperand::GetText(Index);
    }
}

void TKCEEquationValue::SetText(int32_t Index, const std::string& S)
{
    if (Index == piEquationName) {
        EquationName = S;
        return;
    }
    TKCECustomOperand::SetText(Index, S);
}

bool TKCEEquationValue::GetBool(int32_t Index)
{
    return Index == piRecalculate ? Recalculate : TKCECustomOperand::GetBool(Index);
}

void TKCEEquationValue::SetBool(int32_t Index, bool Value)
{
    if (Index == piRecalculate)
        return SetRecalculate(Value);
    TKCECustomOperand::SetBool(Index, Value);
}

TKCItem* TKCEEquationValue::GetObject(int32_t Index)
{
    // Goes through GetEquation, so merely asking for the object can clear a link that leads
    // nowhere.
    return Index == piEquation ? GetEquation() : TKCECustomOperand::GetObject(Index);
}

void TKCEEquationValue::SetObject(int32_t Index, TKCItem* Item)
{
    if (Index != piEquation)
        return TKCECustomOperand::SetObject(Index, Item);
    // An item that is not an equation clears the link, just as null does.
    SetEquation(Item && Item->IsInstanceOf(&TKCEquation::ClassInfo)
                    ? static_cast<TKCEquation*>(Item)
                    : nullptr);
}

void TKCEEquationValue::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index != piEquation)
        return TKCECustomOperand::GetChoices(Index, Strings);
    Strings.BeginUpdate();
    Strings.Clear();
    // When the application control is of another kind or has no equations root, the list is simply
    // left empty.
    auto* C = dynamic_cast<TKCExtAppControl*>(TKAppControl::AccessInstance(0));
    if (TKCItem* Root = C ? C->EquationsRoot : nullptr) {
        for (TKCFastTraveler Walk(Root); !Walk.IsDone(); Walk.Next()) {
            TKCItem* I = Walk.GetCurrent();
            // The walk also passes items that are not equations, such as the ones that group them,
            // and these are left out.
            if (I->IsInstanceOf(&TKCEquation::ClassInfo))
                Strings.AddObject((I->GetOwner() ? I->GetOwner()->GetName() : std::string()) + ":" +
                                      I->GetName(),
                                  I);
        }
    }
    // Reached on every path after BeginUpdate, a missing root included, so the two calls stay
    // paired.
    Strings.EndUpdate();
}
