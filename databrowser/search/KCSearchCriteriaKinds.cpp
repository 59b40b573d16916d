/*
 * Compares one property of an item with a stored value, for each value type a search criterion can
 * have: text, string list, object, list index, number, yes/no, colour, date and class. Evaluate
 * first calls the base, which loads a preset's value, then finds the property in the item's own
 * class and reads it; most kinds turn the comparison into a sign for CompareResult to judge, while
 * the yes/no kind tests plain equality. The text kinds share one Evaluate and differ in how they
 * read the item and supply the value. Setters ignore an unchanged value and otherwise notify,
 * because the criterion's displayed name is computed from these values.
 */
#include "databrowser/search/KCSearchCriteriaKinds.h"

#include "browserservices/KCSearchPreset.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/text/KCTextCase.h"
#include "itemframework/text/KCTexts.h"
#include "platform/graphics/ColorText.h"
#include "platform/core/LocaleCompare.h"

#include <cmath>
#include <cstdlib>

namespace {

// In each table the comparison value comes first: it is property 11, directly after the properties
// TKCSearchCriteriaItem itself declares.
constexpr TKCPropInfo TextKindProps[] = {
    {"CCV", "Comparison value", ptString, psPlainText, 0},
    {"CPM", "Partial match", ptBoolean, psYesNo, 0},
    {"CCS", "Case sensitive", ptBoolean, psYesNo, 0},
};
// The same three properties as the other text kinds, but the value is a multi-line text edited as
// a memo.
constexpr TKCPropInfo StringsProps[] = {
    {"CCV", "Comparison value", ptText, psMemo, 0},
    {"CPM", "Partial match", ptBoolean, psYesNo, 0},
    {"CCS", "Case sensitive", ptBoolean, psYesNo, 0},
};
constexpr TKCPropInfo NumberProps[] = {{"CCV", "Comparison value", ptNumber, psDouble, 0}};
constexpr TKCPropInfo BooleanProps[] = {{"CCV", "Comparison value", ptBoolean, psYesNo, 0}};
constexpr TKCPropInfo ColorProps[] = {{"CCV", "Comparison value", ptNumber, psColor, 0}};
// The months count only in the two modes that are relative to a date; the specified date is not
// used by the modes that start from today.
constexpr TKCPropInfo DateProps[] = {
    {"CCV", "Comparison date", ptNumber, psDate, 0},
    {"CDA", "Compare date against", ptListIndex, psWord, 0},
    {"CDM", "Comparison months", ptNumber, psInt16, 0},
};
constexpr TKCPropInfo ClassProps[] = {{"CCV", "Comparison value", ptLinkType, psClass, 0}};

// The first Count characters (not bytes) of UTF-8 text, and whether there was more.
std::string FirstChars(const std::string& S, size_t Count, bool& Cut)
{
    // Counts lead bytes and steps over UTF-8 continuation bytes (10xxxxxx), so a cut never splits
    // a character.
    size_t Chars = 0;
    for (size_t I = 0; I < S.size(); ++I) {
        if ((uint8_t(S[I]) & 0xC0) == 0x80)
            continue;
        // True at the lead byte of character Count + 1: with Count 20, a text of exactly 20
        // characters comes back whole and uncut, while one of 21 is cut just before its last
        // character.
        if (Chars++ == Count) {
            Cut = true;
            return S.substr(0, I);
        }
    }
    Cut = false;
    return S;
}

// Every line gets a CR LF, the last one too, so the lines A and B give "A", CR LF, "B", CR LF. An
// empty list gives an empty text, while a list of one empty line gives a single CR LF.
std::string JoinLines(const TStringList& L)
{
    std::string Text;
    for (int32_t I = 0; I < L.Count(); ++I)
        Text += L[I] + "\r\n";
    return Text;
}

// The reverse of JoinLines: a break ends a line and does not start another, so a text ending in CR
// LF gives no extra empty line. CR LF, a lone CR and a lone LF each count as one break, and two
// breaks in a row give an empty line.
void SplitLines(const std::string& Text, TStringList& Into)
{
    Into.BeginUpdate();
    Into.Clear();
    size_t Start = 0;
    while (Start < Text.size()) {
        size_t End = Text.find_first_of("\r\n", Start);
        if (End == std::string::npos) {
            Into.Add(Text.substr(Start));
            // Leaves the loop, not the function, so that EndUpdate still closes BeginUpdate.
            break;
        }
        Into.Add(Text.substr(Start, End - Start));
        // At a CR LF both characters are passed over; stepping by one would find the LF again and
        // add an empty line after each real one.
        Start = End + (Text.compare(End, 2, "\r\n") == 0 ? 2 : 1);
    }
    Into.EndUpdate();
}

int Sign(double A, double B)
{
    return A < B ? -1 : (A > B ? 1 : 0);
}

// An empty answer means no preset is set or it is gone, and callers then show the value itself.
// The brackets keep the answer non-empty even for a preset without a name.
std::string PresetPart(TKCSearchCriteriaItem* C)
{
    TKCSearchPreset* P = C->GetPreset();
    return P ? "[" + P->GetName() + "]" : std::string();
}

} // namespace

// The shared part of the text kinds; each gives its own table (the value's type differs).
KC_DEFINE_ITEM_CLASS(TKCSearchCriteriaTextItem, TKCSearchCriteriaItem, {});
KC_DEFINE_ITEM_CLASS(TKCSearchCriteriaStringsItem, TKCSearchCriteriaTextItem,
                     {.ClassCode = 58, .Props = StringsProps});
KC_DEFINE_ITEM_CLASS(TKCSearchCriteriaStringItem, TKCSearchCriteriaTextItem,
                     {.ClassCode = 50, .Props = TextKindProps});
KC_DEFINE_ITEM_CLASS(TKCSearchCriteriaObjectItem, TKCSearchCriteriaTextItem,
                     {.ClassCode = 56, .Props = TextKindProps});
KC_DEFINE_ITEM_CLASS(TKCSearchCriteriaListIndexItem, TKCSearchCriteriaTextItem,
                     {.ClassCode = 57, .Props = TextKindProps});
KC_DEFINE_ITEM_CLASS(TKCSearchCriteriaNumberItem, TKCSearchCriteriaItem,
                     {.ClassCode = 51, .Props = NumberProps});
KC_DEFINE_ITEM_CLASS(TKCSearchCriteriaBooleanItem, TKCSearchCriteriaItem,
                     {.ClassCode = 52, .Props = BooleanProps});
KC_DEFINE_ITEM_CLASS(TKCSearchCriteriaColorItem, TKCSearchCriteriaItem,
                     {.ClassCode = 53, .Props = ColorProps});
KC_DEFINE_ITEM_CLASS(TKCSearchCriteriaDateItem, TKCSearchCriteriaItem,
                     {.ClassCode = 54, .Props = DateProps});
KC_DEFINE_ITEM_CLASS(TKCSearchCriteriaClassItem, TKCSearchCriteriaItem,
                     {.ClassCode = 55, .Props = ClassProps});

// Text kinds

bool TKCSearchCriteriaTextItem::Evaluate(TKCItem* Item)
{
    // Must come before PreparedValue: loading the preset can change the comparison value, and a
    // prepared text taken earlier would be the old one.
    TKCSearchCriteriaItem::Evaluate(Item);
    const std::string Text = ItemText(Item, ItemPropIndex(Item));
    const std::string& Value = PreparedValue();
    if (CaseSensitive) {
        // The occurrence cut out of the text is the value itself: equal, with no comparison.
        if (PartialMatch && Text.find(Value) != std::string::npos)
            return CompareResult(0);
        return CompareResult(AnsiCompareStr(Text, Value));
    }
    // Without case the texts are compared character by character in place; only an order
    // (the user's locale) needs the upper-cased text itself.
    if (PartialMatch && (Value.empty() || FindTextNoCase(Text, Value) != std::string::npos))
        return CompareResult(0);
    // Types 0 and 1 ask only whether the texts are equal, so no order is needed. With a partial
    // match the value is already known to be absent, and the sign 1 stands for "not equal":
    // "contains" fails and "does not contain" holds.
    const int32_t Type = GetComparisonType();
    // Equal texts would have been found as a part: no need to compare them whole.
    if (Type == 0 || Type == 1)
        return CompareResult(PartialMatch ? 1 : CompareText(Text, Value));
    // The prepared value is already in upper case here, so both sides of the ordered comparison
    // have the same casing.
    UpCaseTextInto(Text, UpperText);
    return CompareResult(AnsiCompareStr(UpperText, Value));
}

// Upper-cases the value once instead of for every item walked. The result depends on the value and
// on CaseSensitive, so a change to either must go through ValueChanged; SetPartialMatch needs no
// such call.
const std::string& TKCSearchCriteriaTextItem::PreparedValue()
{
    if (!PreparedValid) {
        Prepared = CaseSensitive ? ComparisonValue() : UpCaseText(ComparisonValue());
        PreparedValid = true;
    }
    return Prepared;
}

// With a partial match, types 0 and 1 read as containing or not containing, and the other types
// keep their operator behind a prefix: type 3 gives "(part of) >".
std::string TKCSearchCriteriaTextItem::OperatorPart(bool BlankAfterContains) const
{
    if (!PartialMatch)
        return OperatorText();
    switch (GetComparisonType()) {
    case 0:
        return BlankAfterContains ? "contains " : "contains";
    case 1:
        return "does not contain";
    default:
        return "(part of) " + OperatorText();
    }
}

std::string TKCSearchCriteriaTextItem::ShownValue(const std::string& Text) const
{
    bool Cut = false;
    std::string Shown = FirstChars(Text, 20, Cut);
    if (Cut)
        Shown += "...";
    return CaseSensitive ? UpCaseText(Shown) : Shown;
}

void TKCSearchCriteriaTextItem::GetComparisonText(std::string& Text)
{
    // A preset's name stands in the value's place and is cased as the value would be.
    const std::string Preset = PresetPart(this);
    const std::string Shown =
        Preset.empty() ? ShownValue(Value) : (CaseSensitive ? UpCaseText(Preset) : Preset);
    Text = OperatorPart(false) + "\"" + Shown + "\"";
}

void TKCSearchCriteriaTextItem::SetValueText(const std::string& Text)
{
    SetValue(Text);
}

void TKCSearchCriteriaTextItem::SetValue(const std::string& Text)
{
    // A preset is loaded before every comparison and may bring the same text again; returning here
    // spares a new preparation and a notification per item.
    if (Text == Value)
        return;
    Value = Text;
    ValueChanged();
    Notify(this, cfAppearance);
}

void TKCSearchCriteriaTextItem::SetPartialMatch(bool V)
{
    if (V == PartialMatch)
        return;
    PartialMatch = V;
    Notify(this, cfAppearance);
}

void TKCSearchCriteriaTextItem::SetCaseSensitive(bool V)
{
    if (V == CaseSensitive)
        return;
    CaseSensitive = V;
    ValueChanged();
    Notify(this, cfAppearance);
}

bool TKCSearchCriteriaTextItem::GetBool(int32_t Index)
{
    switch (Index) {
    case piPartialMatch:
        return PartialMatch;
    case piCaseSensitive:
        return CaseSensitive;
    default:
        return TKCSearchCriteriaItem::GetBool(Index);
    }
}

void TKCSearchCriteriaTextItem::SetBool(int32_t Index, bool V)
{
    switch (Index) {
    case piPartialMatch:
        return SetPartialMatch(V);
    case piCaseSensitive:
        return SetCaseSensitive(V);
    default:
        return TKCSearchCriteriaItem::SetBool(Index, V);
    }
}

std::string TKCSearchCriteriaTextItem::GetText(int32_t Index)
{
    return Index == piValue ? Value : TKCSearchCriteriaItem::GetText(Index);
}

void TKCSearchCriteriaTextItem::SetText(int32_t Index, const std::string& S)
{
    if (Index == piValue)
        return SetValue(S);
    TKCSearchCriteriaItem::SetText(Index, S);
}

// New object criteria start with "Find any type of target" on, so items of classes derived from
// the target class are tested as well.
TKCSearchCriteriaObjectItem::TKCSearchCriteriaObjectItem(TKC* Owner, int32_t UniqueCode,
                                                         const std::string& Name)
    : TKCSearchCriteriaTextItem(Owner, UniqueCode, Name)
{
    SetFindAnyType(true);
}

// String list

std::string TKCSearchCriteriaStringsItem::ItemText(TKCItem* Item, int32_t Index)
{
    // A missing list counts as an empty one, so it equals a comparison value without lines.
    TStringList* L = Item->GetStrings(Index);
    return L ? JoinLines(*L) : std::string();
}

// Both sides are compared as joined text, so the order of lines matters. In a partial match the
// value's lines must follow each other in the item, and the last must end where a line ends: the
// value "B" is found in the line "AB" but not in "BA".
std::string TKCSearchCriteriaStringsItem::ComparisonValue() const
{
    return JoinLines(Lines);
}

void TKCSearchCriteriaStringsItem::GetComparisonText(std::string& Text)
{
    // A single line is shown as text, while several are shown only by their number, as in "[3
    // Lines]".
    Text = OperatorPart(true);
    if (std::string Preset = PresetPart(this); !Preset.empty())
        Text += " " + Preset;
    else if (Lines.Count() == 0)
        Text += " \"\"";
    else if (Lines.Count() == 1)
        Text += "\"" + ShownValue(Lines[0]) + "\"";
    else
        Text += " [" + std::to_string(Lines.Count()) + " Lines]";
}

// This kind keeps its value in Lines and not in the text kinds' Value, so each access to the value
// is overridden here to lead to Lines.
void TKCSearchCriteriaStringsItem::SetValueText(const std::string& Text)
{
    TStringList L;
    SplitLines(Text, L);
    SetLines(L);
}

void TKCSearchCriteriaStringsItem::SetLines(const TStringList& V)
{
    // The counts are compared first, so the loop never reads past the end of the shorter list.
    bool Same = V.Count() == Lines.Count();
    for (int32_t I = 0; Same && I < V.Count(); ++I)
        Same = V[I] == Lines[I];
    if (Same)
        return;
    Lines = V;
    ValueChanged();
    Notify(this, cfAppearance);
}

std::string TKCSearchCriteriaStringsItem::GetText(int32_t Index)
{
    return Index == piValue ? JoinLines(Lines) : TKCSearchCriteriaTextItem::GetText(Index);
}

void TKCSearchCriteriaStringsItem::SetText(int32_t Index, const std::string& S)
{
    if (Index == piValue)
        return SetValueText(S);
    TKCSearchCriteriaTextItem::SetText(Index, S);
}

// Hands out the list itself, not a copy. A new value belongs in SetStrings, which discards the
// prepared text and notifies.
TStringList* TKCSearchCriteriaStringsItem::GetStrings(int32_t Index)
{
    return Index == piValue ? &Lines : TKCSearchCriteriaTextItem::GetStrings(Index);
}

void TKCSearchCriteriaStringsItem::SetStrings(int32_t Index, const TStringList& Strings)
{
    if (Index == piValue)
        return SetLines(Strings);
    TKCSearchCriteriaTextItem::SetStrings(Index, Strings);
}

// Number

bool TKCSearchCriteriaNumberItem::Evaluate(TKCItem* Item)
{
    TKCSearchCriteriaItem::Evaluate(Item);
    // The item's number is narrowed to double because the stored value is one. Where long double
    // is wider, 0.1 in the two precisions would differ and "=" would fail.
    return CompareResult(Sign(double(Item->GetNumber(ItemPropIndex(Item))), Value));
}

void TKCSearchCriteriaNumberItem::GetComparisonText(std::string& Text)
{
    std::string Preset = PresetPart(this);
    Text = OperatorText() + " " + (Preset.empty() ? FloatToStr(Value) : Preset);
}

void TKCSearchCriteriaNumberItem::SetValueText(const std::string& Text)
{
    double V = 0;
    // Text that is not a number sets the value to 0; the previous value is not kept.
    if (!TryStrToFloat(Text, V))
        V = 0;
    SetValue(V);
}

void TKCSearchCriteriaNumberItem::SetValue(double V)
{
    if (V == Value)
        return;
    Value = V;
    Notify(this, cfAppearance);
}

long double TKCSearchCriteriaNumberItem::GetNumber(int32_t Index)
{
    return Index == piValue ? Value : TKCSearchCriteriaItem::GetNumber(Index);
}

void TKCSearchCriteriaNumberItem::SetNumber(int32_t Index, long double V)
{
    if (Index == piValue)
        return SetValue(double(V));
    TKCSearchCriteriaItem::SetNumber(Index, V);
}

// Boolean

bool TKCSearchCriteriaBooleanItem::Evaluate(TKCItem* Item)
{
    TKCSearchCriteriaItem::Evaluate(Item);
    // Compares for equality alone; the comparison type plays no part in the answer.
    return Item->GetBool(ItemPropIndex(Item)) == Value;
}

void TKCSearchCriteriaBooleanItem::GetComparisonText(std::string& Text)
{
    std::string Preset = PresetPart(this);
    Text = OperatorText() + " " + (Preset.empty() ? GetText(piValue) : Preset);
}

void TKCSearchCriteriaBooleanItem::SetValueText(const std::string& Text)
{
    // Only the first character counts: "True" and "t" set true, and any text that starts
    // otherwise, or is empty, sets false.
    SetValue(!Text.empty() && (Text[0] == 'T' || Text[0] == 't'));
}

void TKCSearchCriteriaBooleanItem::SetValue(bool V)
{
    if (V == Value)
        return;
    Value = V;
    Notify(this, cfAppearance);
}

bool TKCSearchCriteriaBooleanItem::GetBool(int32_t Index)
{
    return Index == piValue ? Value : TKCSearchCriteriaItem::GetBool(Index);
}

void TKCSearchCriteriaBooleanItem::SetBool(int32_t Index, bool V)
{
    if (Index == piValue)
        return SetValue(V);
    TKCSearchCriteriaItem::SetBool(Index, V);
}

// The wording follows the tested property: "Yes" or "No" when it is a yes/no property of the
// target class, else "True" or "False". The class and index are checked first, since the index is
// -1 while the tag is not found. GetComparisonText takes its wording from here.
std::string TKCSearchCriteriaBooleanItem::GetText(int32_t Index)
{
    if (Index != piValue)
        return TKCSearchCriteriaItem::GetText(Index);
    TKCItemClass Cls = GetTargetClass();
    const bool YesNo =
        Cls && GetPropertyIndex() >= 0 && PropSubTypeOf(Cls, GetPropertyIndex()) == psYesNo;
    if (YesNo)
        return Value ? "Yes" : "No";
    return Value ? "True" : "False";
}

// Colour

bool TKCSearchCriteriaColorItem::Evaluate(TKCItem* Item)
{
    TKCSearchCriteriaItem::Evaluate(Item);
    // Colours are ordered by their plain numeric value, so "greater" says nothing about
    // brightness.
    return CompareResult(Sign(double(Item->GetNumber(ItemPropIndex(Item))), double(Value)));
}

void TKCSearchCriteriaColorItem::GetComparisonText(std::string& Text)
{
    std::string Preset = PresetPart(this);
    if (Preset.empty()) {
        // A colour without a name is shown in the form ColorToString gives it.
        Preset = ColorName(Value);
        if (Preset.empty())
            Preset = ColorToString(Value);
    }
    Text = OperatorText() + " " + Preset;
}

void TKCSearchCriteriaColorItem::SetValueText(const std::string& Text)
{
    // The name must match exactly, case included. An unknown name leaves the value as it was,
    // unlike the number and date kinds, which fall back to a fixed value.
    for (const TKColorNameEntry& E : ColorNameMap())
        if (E.Name == Text)
            return SetValue(E.Value);
}

void TKCSearchCriteriaColorItem::SetValue(TColor V)
{
    if (V == Value)
        return;
    Value = V;
    Notify(this, cfAppearance);
}

long double TKCSearchCriteriaColorItem::GetNumber(int32_t Index)
{
    return Index == piValue ? Value : TKCSearchCriteriaItem::GetNumber(Index);
}

void TKCSearchCriteriaColorItem::SetNumber(int32_t Index, long double V)
{
    // Rounds to a whole number before the conversion to TColor, so a fraction is not simply cut
    // off.
    if (Index == piValue)
        return SetValue(TColor(int64_t(RoundToInt64(V))));
    TKCSearchCriteriaItem::SetNumber(Index, V);
}

// Date

TDateTime TKCSearchCriteriaDateItem::ComparedDate() const
{
    // Today's date is read at each evaluation, so a stored search moves with the calendar. Months
    // may be negative: -3 compares against the date three months back. An unknown mode compares
    // against the specified date.
    switch (DateMode) {
    case dmToday:
        return Date();
    case dmMonthsFromToday:
        return IncMonth(Date(), Months);
    case dmMonthsFromSpecified:
        return IncMonth(Value, Months);
    default:
        return Value;
    }
}

bool TKCSearchCriteriaDateItem::Evaluate(TKCItem* Item)
{
    TKCSearchCriteriaItem::Evaluate(Item);
    // The time of day is not cut off the item's value: 45000.5 against the date 45000 gives the
    // sign 1, so it counts as later and not as equal.
    return CompareResult(Sign(double(Item->GetNumber(ItemPropIndex(Item))), ComparedDate()));
}

void TKCSearchCriteriaDateItem::GetComparisonText(std::string& Text)
{
    // A preset's name replaces the specified date and therefore shows only in the two modes that
    // use that date.
    std::string DateText = PresetPart(this);
    if (DateText.empty())
        DateText = DateToStr(Value);
    const std::string Op = OperatorText();
    // The sign becomes a word: -3 reads "3 Months Before " and 3 reads "3 Months After ", with 0
    // counted as after.
    const std::string Relative =
        std::to_string(std::abs(Months)) + " Months " + (Months < 0 ? "Before" : "After") + " ";
    switch (DateMode) {
    case dmSpecified:
        Text = Op + " " + DateText;
        break;
    case dmToday:
        Text = Op + "Today";
        break;
    case dmMonthsFromToday:
        Text = Op + " " + Relative + "Today";
        break;
    case dmMonthsFromSpecified:
        Text = Op + " " + Relative + DateText;
        break;
    default:
        Text = "another";
    }
}

void TKCSearchCriteriaDateItem::SetValueText(const std::string& Text)
{
    TDateTime D;
    // Text that is not a date sets 1 January 2001 instead of keeping the previous date.
    if (!TryStrToDate(Text, D))
        D = EncodeDate(2001, 1, 1);
    SetValue(D);
}

void TKCSearchCriteriaDateItem::SetValue(TDateTime V)
{
    if (V == Value)
        return;
    Value = V;
    Notify(this, cfAppearance);
}

void TKCSearchCriteriaDateItem::SetDateMode(int32_t V)
{
    // The mode is stored without a range check; the default branches of ComparedDate and
    // GetComparisonText take the unknown ones.
    if (V == DateMode)
        return;
    DateMode = V;
    Notify(this, cfAppearance);
}

void TKCSearchCriteriaDateItem::SetMonths(int32_t V)
{
    if (V == Months)
        return;
    Months = V;
    Notify(this, cfAppearance);
}

long double TKCSearchCriteriaDateItem::GetNumber(int32_t Index)
{
    switch (Index) {
    case piValue:
        return Value;
    case piDateMode:
        return DateMode;
    case piMonths:
        return Months;
    default:
        return TKCSearchCriteriaItem::GetNumber(Index);
    }
}

void TKCSearchCriteriaDateItem::SetNumber(int32_t Index, long double V)
{
    switch (Index) {
    case piValue:
        return SetValue(double(V));
    case piDateMode:
        return SetDateMode(int32_t(RoundToInt64(V)));
    // A number beyond the 16-bit range wraps: 40000 is stored as -25536.
    case piMonths:
        // Stored in 16 bits, signed.
        return SetMonths(int32_t(int16_t(RoundToInt64(V))));
    default:
        return TKCSearchCriteriaItem::SetNumber(Index, V);
    }
}

std::string TKCSearchCriteriaDateItem::GetText(int32_t Index)
{
    return Index == piDateMode ? DateChoiceText(DateMode) : TKCSearchCriteriaItem::GetText(Index);
}

void TKCSearchCriteriaDateItem::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index != piDateMode)
        return TKCSearchCriteriaItem::GetChoices(Index, Strings);
    std::vector<std::string> Names;
    FillDateChoiceNames(Names);
    Strings.BeginUpdate();
    // The caller's list is replaced, not extended.
    Strings.Clear();
    for (const std::string& N : Names)
        Strings.Add(N);
    Strings.EndUpdate();
}

// Class

bool TKCSearchCriteriaClassItem::Evaluate(TKCItem* Item)
{
    TKCSearchCriteriaItem::Evaluate(Item);
    // An unset class compares as an empty name.
    TKCItemClass Cls = Item->GetClassRef(ItemPropIndex(Item));
    // Classes are compared by display name and not by identity, so two classes shown alike are
    // equal, and an unset class sorts before every named one.
    const std::string A = Cls ? Cls->GetClassDisplayName() : std::string();
    const std::string B = Value ? Value->GetClassDisplayName() : std::string();
    const int C = A.compare(B);
    // std::string::compare promises only the sign of its answer, so it is brought to -1, 0 or 1 as
    // the other kinds pass it.
    return CompareResult(C < 0 ? -1 : (C > 0 ? 1 : 0));
}

void TKCSearchCriteriaClassItem::GetComparisonText(std::string& Text)
{
    Text = OperatorText() +
           (Value ? " \"" + Value->GetClassDisplayName() + "\"" : std::string(" [unassigned]"));
}

void TKCSearchCriteriaClassItem::SetValue(TKCItemClass Cls)
{
    // Converted before the comparison, so that the unchanged test sees the same form that is
    // stored. Null is accepted and shows as "[unassigned]".
    Cls = Cls ? Cls->AsItemClass() : nullptr;
    if (Cls == Value)
        return;
    Value = Cls;
    Notify(this, cfAppearance);
}

TKCItemClass TKCSearchCriteriaClassItem::GetClassRef(int32_t Index)
{
    return Index == piValue ? Value : TKCSearchCriteriaItem::GetClassRef(Index);
}

void TKCSearchCriteriaClassItem::SetClassRef(int32_t Index, TKCItemClass V)
{
    if (Index == piValue)
        return SetValue(V);
    TKCSearchCriteriaItem::SetClassRef(Index, V);
}

std::string TKCSearchCriteriaClassItem::GetText(int32_t Index)
{
    if (Index == piValue)
        return Value ? Value->GetClassDisplayName() : std::string();
    return TKCSearchCriteriaItem::GetText(Index);
}

void TKCSearchCriteriaClassItem::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index == piValue)
        return FillItemClassChoices(Strings);
    TKCSearchCriteriaItem::GetChoices(Index, Strings);
}
