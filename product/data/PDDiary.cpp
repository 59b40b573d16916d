/*
 * Defines the diary's item classes: the tables of their properties, their class records and the
 * storage of their values. An item's constructor builds a TPDDiaryValues from its class record,
 * with one typed slot for each property the class adds. The shared base class
 * TPDNullSupportedValue then sends a read or write to the slot when index and type match, and to
 * TKC otherwise. Writes that change a slot raise a notification, while the constructors fill slots
 * directly and stay silent. A fish's condition factor is not kept but worked out from its weight
 * and length on reading.
 */
#include "product/data/PDDiary.h"

#include "platform/core/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A row's place in its table decides its property index, counted from the class's first own
// property, so inserting or moving a row shifts the indexes after it. The subtype in the fourth
// column selects how TPDDiaryValues::SetNumber rounds and limits a number.
constexpr TKCPropInfo FishingProps[] = {
    {"LOC", "Location", ptString, psPlainText, 0},
    // The tags and names of the two position texts are crossed; the files hold the tags.
    {"EST", "Latitude/Northing", ptString, psPlainText, 0},
    {"LNS", "Comments", ptText, psMemo, 0},
    {"NTH", "Longitude/Easting", ptString, psPlainText, 0},
    {"TIM", "Date", ptNumber, psDate, 0},
    {"BOT", "Boat", ptString, psPlainText, 0},
    {"FSC", "Fish Caught", ptNumber, psWord, 0},
    {"FLU", "Fuel Used", ptNumber, psSingle, 0},
    {"HSF", "Hours Fished", ptNumber, psSingle, 0},
    {"MNF", "Moon Phase", ptString, psPlainText, 0},
    {"PSP", "Persons Present", ptString, psPlainText, 0},
    {"WEC", "Weather Conditions", ptString, psPlainText, 0},
    {"WCL", "Water Colour", ptString, psPlainText, 0},
    {"WTM", "Water Temperature", ptString, psPlainText, 0},
    {"FLS", "Fish Lost", ptNumber, psInt16, 0},
};

// The "QUA" row is flagged read-only and not stored because TPDFish computes its text from "WET"
// and "LEN".
constexpr TKCPropInfo FishProps[] = {
    {"RIG", "Rig", ptString, psPlainText, 0},
    {"LNE", "Line", ptString, psPlainText, 0},
    {"SIN", "Sinker", ptString, psPlainText, 0},
    {"TRA", "Trace", ptString, psPlainText, 0},
    {"HOO", "Hook", ptString, psPlainText, 0},
    {"BAI", "Bait", ptString, psPlainText, 0},
    {"APP", "Appearance", ptString, psPlainText, 0},
    {"WHE", "Where", ptString, psPlainText, 0},
    {"HOW", "How", ptString, psPlainText, 0},
    {"QUA", "Condition Factor", ptString, psPlainText, pfReadOnly | pfNotStored},
    {"BYW", "Caught By Whom", ptString, psPlainText, 0},
    {"CLP", "Clips", ptString, psPlainText, 0},
    {"COM", "Comments", ptText, psMemo, 0},
    {"LEN", "Fish Length (cm)", ptNumber, psDouble, 0},
    {"KPT", "Kept", ptBoolean, psYesNo, 0},
    {"SEX", "Sex", ptString, psPlainText, 0},
    {"STC", "Stomach Contents", ptString, psPlainText, 0},
    {"TAG", "Tags", ptString, psPlainText, 0},
    {"TIM", "Time Caught", ptString, psPlainText, pfTimeOfDay},
    {"WET", "Weight (Kg)", ptNumber, psDouble, 0},
    {"TDE", "Tide", ptString, psPlainText, 0},
    {"DPT", "Depth", ptString, psPlainText, 0},
    {"LUR", "Lure", ptString, psPlainText, 0},
    {"SOL", "Solunar Phase", ptString, psPlainText, 0},
};

constexpr TKCPropInfo HuntingProps[] = {
    {"hdl", "Location", ptString, psPlainText, 0},
    {"hdc", "Comments", ptText, psMemo, 0},
    {"hsd", "Start date", ptNumber, psDate, 0},
    {"hed", "End date", ptNumber, psDate, 0},
    {"hpp", "Persons present", ptString, psPlainText, 0},
    {"hcl", "Camp Location", ptString, psPlainText, 0},
    {"hfe", "Hours from road end", ptNumber, psDouble, 0},
    {"hds", "Quarry shot", ptNumber, psWord, 0},
    {"hse", "Quarry seen", ptNumber, psWord, 0},
    {"hdh", "Quarry heard", ptNumber, psWord, 0},
    {"htm", "Transport method", ptString, psPlainText, 0},
    {"hmp", "Moon phase", ptString, psPlainText, 0},
    {"hpn", "Permit No", ptString, psPlainText, 0},
    {"hwc", "Weather conditions", ptString, psPlainText, 0},
};

constexpr TKCPropInfo QuarryProps[] = {
    {"QDT", "Date", ptNumber, psDate, 0},
    {"QSB", "Shot by", ptString, psPlainText, 0},
    {"QTM", "Time", ptString, psPlainText, pfTimeOfDay},
    {"QWC", "Weapon/Calibre", ptString, psPlainText, 0},
    {"QEL", "Exact location", ptString, psPlainText, 0},
    {"QAL", "Altitude", ptString, psPlainText, 0},
    {"QSP", "Species", ptString, psPlainText, 0},
    {"QSX", "Sex", ptString, psPlainText, 0},
    {"QPT", "Points", ptNumber, psDouble, 0},
    {"QAG", "Age", ptNumber, psDouble, 0},
    {"QCN", "Condition", ptString, psPlainText, 0},
    {"QHB", "Habitat", ptString, psPlainText, 0},
    {"QQS", "Quarry seen", ptNumber, psWord, 0},
    {"QQH", "Quarry heard", ptNumber, psWord, 0},
    {"QDW", "Distance walked", ptString, psPlainText, 0},
    {"QPP", "Persons present", ptString, psPlainText, 0},
    {"QCM", "Comments", ptText, psMemo, 0},
};

// The folder appears in its own list of children, so folders can be nested; the diary and the
// folder share this list.
constexpr const TKCClassInfo* DiaryChildren[] = {&TPDDiaryEntryFolder::ClassInfo,
                                                 &TPDFishingDiaryEntry::ClassInfo,
                                                 &TPDHuntingDiaryEntry::ClassInfo};
constexpr const TKCClassInfo* FishingChildren[] = {&TPDFish::ClassInfo};
constexpr const TKCClassInfo* HuntingChildren[] = {&TPDQuarry::ClassInfo};

// A 16-bit count or signed number: nearest integer, halves to even, inside the type's range.
long double Keep16(long double Value, long double Min, long double Max)
{
    // Tested first, because a NaN fails both comparisons inside std::clamp and would come out
    // unchanged.
    if (std::isnan(Value))
        return 0;
    // Rounded before it is limited: for an unsigned count 2.5 gives 2, 70000 gives 65535 and -1
    // gives 0.
    return std::clamp<long double>(std::nearbyintl(Value), Min, Max);
}

} // namespace

// Defines a class's static ClassInfo from its own name, its parent's record, a factory and the
// braced definition. The definition arrives as variadic arguments because the preprocessor splits
// it at its commas. With constinit the record is initialized at compile time, so code running
// during static initialization already finds it complete.
#define PD_DEFINE_DIARY_CLASS(Cls, Info, Parent, ...)                                              \
    constinit const Info Cls::ClassInfo                                                            \
    {                                                                                              \
#Cls, &Parent::ClassInfo, KCFactoryOf < Cls>(), TKCClassDef __VA_ARGS__                    \
    }

PD_DEFINE_DIARY_CLASS(
    TPDDiary, TPDDiaryClassInfo, TKC,
    {.ClassCode = 21124, .DisplayName = "Diary", .ImageIndex = 71, .ChildClasses = DiaryChildren});
PD_DEFINE_DIARY_CLASS(TPDDiaryEntryFolder, TPDDiaryClassInfo, TKC,
                      {.ClassCode = 21125,
                       .DisplayName = "Trips Folder",
                       .ImageIndex = 72,
                       .ChildClasses = DiaryChildren});
// Declares -1 as the value meaning "not given" for the trip and detail classes derived from this
// one. The constructors below and ConditionFactorText use the same number, so a change here has to
// be made there too.
KC_DEFINE_ITEM_CLASS(TPDNullSupportedValue, TKC, {.NullSupported = true, .NullValue = -1});
PD_DEFINE_DIARY_CLASS(TPDFishingDiaryEntry, TPDDiaryClassInfo, TPDNullSupportedValue,
                      {.ClassCode = 21126,
                       .DisplayName = "Fishing Trip",
                       .ImageIndex = 73,
                       .Props = FishingProps,
                       .ChildClasses = FishingChildren});
PD_DEFINE_DIARY_CLASS(TPDFish, TPDFishClassInfo, TPDNullSupportedValue,
                      {.ClassCode = 9011,
                       .DisplayName = "Fish Detail",
                       .ImageIndex = 74,
                       .Props = FishProps,
                       .ChildClasses = FishingChildren});
PD_DEFINE_DIARY_CLASS(TPDHuntingDiaryEntry, TPDDiaryClassInfo, TPDNullSupportedValue,
                      {.ClassCode = 21127,
                       .DisplayName = "Hunting Trip",
                       .ImageIndex = 75,
                       .Props = HuntingProps,
                       .ChildClasses = HuntingChildren});
PD_DEFINE_DIARY_CLASS(TPDQuarry, TPDDiaryClassInfo, TPDNullSupportedValue,
                      {.ClassCode = 9012,
                       .DisplayName = "Quarry Detail",
                       .ImageIndex = 76,
                       .Props = QuarryProps,
                       .ChildClasses = TKCClassList{}});

int32_t TPDDiaryClassInfo::RegistryFlags() const
{
    // Adds to what the parent reports; a class without an item parent starts from 0.
    return (ItemParent() ? ItemParent()->RegistryFlags() : 0) + 4;
}

std::string TPDFishClassInfo::GetPropName(int32_t Index) const
{
    // Only the label changes: a fish's species is kept in the ordinary name property that the item
    // inherits.
    return Index == TKCItem::piName ? "Species" : TPDDiaryClassInfo::GetPropName(Index);
}

// With the weight in kilograms and the length in centimetres, 2 and 50 give 2000 / 125000 = 0.016,
// times 3613 = 57.808, shown as "57.81".
std::string ConditionFactorText(double Weight, double Length)
{
    // The diary's "no value" is -1: a weight or length not given has no factor.
    constexpr double NoValue = -1;
    // An exact comparison works here, as -1 has an exact floating-point form and is stored without
    // rounding.
    if (Weight == NoValue || Length == NoValue)
        return "Unable to calculate";
    double k = Weight * 1000 / (Length * Length * Length) * 3613;
    // Catches a length of 0: the division gives infinity, or NaN when the weight is 0 as well.
    if (!std::isfinite(k))
        return "Unable to calculate";
    // No weight over a negative length is 0.00, not "-0.00".
    if (k == 0)
        k = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%1.2f", k);
    return text;
}

// TPDDiaryValues

TPDDiaryValues::TPDDiaryValues(const TKCClassInfo& Cls, bool TruncateDates)
    : FFirst(Cls.FirstOwnProp()), FTruncateDates(TruncateDates)
{
    // Slots exist only for the properties the class adds. If the first own index is 5 and the
    // count is 20, there are 15 slots and index 5 uses the first. The max keeps a negative
    // difference from turning into a huge size.
    FSlots.resize(size_t(std::max(0, Cls.PropCount() - FFirst)));
    for (int32_t i = FFirst; i < Cls.PropCount(); ++i) {
        TSlot& s = Slot(i);
        // The type and subtype are copied into the slot, so later reads and writes need no class
        // record.
        s.Type = Cls.GetPropType(i, s.SubType);
    }
}

bool TPDDiaryValues::Owns(int32_t Index, TKCPropType Type) const
{
    // The range is checked before the slot is touched. The type has to match too, so asking for a
    // text property as a number counts as not owned. The getters and setters below check neither,
    // so their callers must ask here first or pass an index known to fit.
    return Index >= FFirst && Index < FFirst + int32_t(FSlots.size()) && Slot(Index).Type == Type;
}

const std::string& TPDDiaryValues::GetText(int32_t Index) const
{
    return Slot(Index).Text;
}

long double TPDDiaryValues::GetNumber(int32_t Index) const
{
    return Slot(Index).Number;
}

bool TPDDiaryValues::GetBool(int32_t Index) const
{
    return Slot(Index).Bool;
}

TStringList* TPDDiaryValues::GetStrings(int32_t Index)
{
    // Hands out the slot's own list, not a copy: lines edited through the pointer change the item
    // without passing SetStrings, and so without its notification.
    return &Slot(Index).Lines;
}

bool TPDDiaryValues::SetText(int32_t Index, const std::string& S)
{
    TSlot& s = Slot(Index);
    // The result tells the caller whether anything changed, which decides whether it notifies.
    if (s.Text == S)
        return false;
    s.Text = S;
    return true;
}

bool TPDDiaryValues::SetNumber(int32_t Index, long double Value)
{
    TSlot& s = Slot(Index);
    switch (s.SubType) {
    case psWord:
        Value = Keep16(Value, 0, 65535);
        break;
    case psInt16:
        Value = Keep16(Value, -32768, 32767);
        break;
    case psSingle:
        // Narrowed to the nearest float before the comparison below, so setting 0.1 twice counts
        // as one change.
        Value = float(Value);
        break;
    case psDate:
        // With truncation on, the time of day is cut off and 45000.75 becomes 45000; otherwise the
        // date is kept exactly as given.
        if (FTruncateDates)
            Value = std::trunc(Value);
        break;
    default:
        Value = double(Value);
        break;
    }
    // Compares the converted value, not the one passed in: a word slot holding 2 that is set to
    // 2.4 stays at 2 and reports no change.
    if (s.Number == Value)
        return false;
    s.Number = Value;
    return true;
}

bool TPDDiaryValues::SetBool(int32_t Index, bool Value)
{
    TSlot& s = Slot(Index);
    if (s.Bool == Value)
        return false;
    s.Bool = Value;
    return true;
}

bool TPDDiaryValues::SetStrings(int32_t Index, const TStringList& Strings)
{
    TSlot& s = Slot(Index);
    // GetStrings gives out this very list, so a caller may pass it straight back; it is then left
    // alone. Any other list counts as a change, even with equal lines, since the contents are not
    // compared.
    if (&Strings == &s.Lines)
        return false;
    s.Lines.Assign(Strings);
    return true;
}

// TPDNullSupportedValue

void TPDNullSupportedValue::DefineValues(const TKCClassInfo& Cls, bool TruncateDates)
{
    // Called from the constructor of each concrete class, which knows its own record. Until then
    // Values is empty, which is why the accessors test it before use. A second call would throw
    // away the values held.
    Values.emplace(Cls, TruncateDates);
}

bool TPDNullSupportedValue::GetBool(int32_t Index)
{
    if (Values && Values->Owns(Index, ptBoolean))
        return Values->GetBool(Index);
    return TKC::GetBool(Index);
}

long double TPDNullSupportedValue::GetNumber(int32_t Index)
{
    // Properties outside the slots, such as those inherited from TKC, and requests of the wrong
    // type fall through to the base class.
    if (Values && Values->Owns(Index, ptNumber))
        return Values->GetNumber(Index);
    return TKC::GetNumber(Index);
}

std::string TPDNullSupportedValue::GetText(int32_t Index)
{
    if (Values && Values->Owns(Index, ptString))
        return Values->GetText(Index);
    return TKC::GetText(Index);
}

TStringList* TPDNullSupportedValue::GetStrings(int32_t Index)
{
    if (Values && Values->Owns(Index, ptText))
        return Values->GetStrings(Index);
    return TKC::GetStrings(Index);
}

void TPDNullSupportedValue::SetBool(int32_t Index, bool Value)
{
    if (!Values || !Values->Owns(Index, ptBoolean))
        return TKC::SetBool(Index, Value);
    if (Values->SetBool(Index, Value))
        Notify(this, cfValue);
}

void TPDNullSupportedValue::SetNumber(int32_t Index, long double Value)
{
    if (!Values || !Values->Owns(Index, ptNumber))
        return TKC::SetNumber(Index, Value);
    // Setting an equal value stays silent, so listeners are not told of a change that did not
    // happen.
    if (Values->SetNumber(Index, Value))
        Notify(this, cfValue);
}

void TPDNullSupportedValue::SetText(int32_t Index, const std::string& S)
{
    if (!Values || !Values->Owns(Index, ptString))
        return TKC::SetText(Index, S);
    if (Values->SetText(Index, S))
        Notify(this, cfValue);
}

void TPDNullSupportedValue::SetStrings(int32_t Index, const TStringList& Strings)
{
    if (!Values || !Values->Owns(Index, ptText))
        return TKC::SetStrings(Index, Strings);
    if (Values->SetStrings(Index, Strings))
        Notify(this, cfValue);
}

// The classes

TPDFishingDiaryEntry::TPDFishingDiaryEntry(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TPDNullSupportedValue(Owner, UniqueCode, Name)
{
    // Truncation is asked for here, so a trip's date is a whole day whatever time is passed in.
    DefineValues(ClassInfo, true);
    // Set on Values directly, not through the item's SetNumber, so that no notification goes out
    // for a half-built item. A new trip is dated today.
    Values->SetNumber(piDate, Date());
}

TPDFish::TPDFish(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TPDNullSupportedValue(Owner, UniqueCode, Name)
{
    DefineValues(ClassInfo);
    Values->SetBool(piKept, true);
}

std::string TPDFish::GetText(int32_t Index)
{
    // Worked out afresh on each read, so it follows any change of weight or length; the slot
    // behind this index is not consulted.
    if (Index == piConditionFactor)
        return ConditionFactorText(double(GetNumber(piWeight)), double(GetNumber(piLength)));
    return TPDNullSupportedValue::GetText(Index);
}

void TPDFish::SetText(int32_t Index, const std::string& S)
{
    // A write to the computed property is dropped silently, with neither a stored text nor a
    // notification.
    if (Index != piConditionFactor)
        TPDNullSupportedValue::SetText(Index, S);
}

TPDHuntingDiaryEntry::TPDHuntingDiaryEntry(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TPDNullSupportedValue(Owner, UniqueCode, Name)
{
    DefineValues(ClassInfo);
    // These start as "not given", since 0 would be a real answer for the hours. The quarry counts
    // are left out: their word slots would turn -1 into 0.
    for (int32_t i : {piStartDate, piEndDate, piHoursFromRoadEnd})
        Values->SetNumber(i, -1);
}

TPDQuarry::TPDQuarry(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TPDNullSupportedValue(Owner, UniqueCode, Name)
{
    DefineValues(ClassInfo);
    // Points and age can truly be 0, so -1 sets a blank entry apart from a recorded zero.
    for (int32_t i : {piDate, piPoints, piAge})
        Values->SetNumber(i, -1);
}
