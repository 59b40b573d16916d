/*
 * Moves values between items and loose text or variants. A write enters through
 * SetPropertyFromVariant, which checks the index and catches exceptions; SetFromVariant then picks
 * a setter by the property's type, and a false from that setter goes straight back to the caller.
 * The field parsers work on text alone: the colour and list parsers try whole matches before
 * prefixes, and the month parsers try a full date before a month and year. Answers also depend on
 * the string table, the format settings and the current date. The last two routines read items,
 * one to search their properties and one to outline a tree.
 */
#include "itemframework/items/KCPropValues.h"

#include "itemframework/items/KC.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/text/KCResStrings.h"
#include "itemframework/text/KCStrings.h"
#include "itemframework/text/KCTexts.h"
#include "itemframework/items/KCTraveler.h"
#include "platform/graphics/ColorText.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"
#include "platform/core/Variant.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace {

// The string-table words the kind names are built from.
enum : uint16_t {
    idText = 65184,
    idTrue = 65186,
    idType = 65187,
    idUnknown = 65189,
    idYes = 65193,
    idReal = 65206,
    idString = 65214,
    idLink = 65217,
    idList = 65218,
    idListIndex = 65219,
    idNo = 65224,
    idNumber = 65230,
    idFalse = 65234,
    idFile = 65236,
    idFont = 65240,
    idInteger = 65246,
    idBinaryData = 65248,
    idBoolean = 65249,
    idColor = 65253,
    idDate = 65258,
    idDirectory = 65260,
};

std::string Res(uint16_t Id)
{
    return LoadResString(Id);
}

// Strips spaces and control characters from both ends. The cast to unsigned char matters: where
// char is signed, a byte above 127 would be negative, compare as less than a space and be cut off.
// An all-blank text leaves B equal to E and gives an empty string.
std::string Trimmed(const std::string& S)
{
    size_t B = 0, E = S.size();
    while (B < E && static_cast<unsigned char>(S[B]) <= ' ')
        ++B;
    while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ')
        --E;
    return S.substr(B, E - B);
}

// A text shorter than the prefix compares unequal, so no length check is needed. An empty prefix
// matches everything, which is why callers test for empty input first.
bool StartsWith(const std::string& S, const std::string& Prefix)
{
    return S.compare(0, Prefix.size(), Prefix) == 0;
}

// The value of a run of decimal digits, saturated at Limit so any length reads safely.
int32_t DigitsValue(const std::string& Digits, int32_t Limit)
{
    // V is at most Limit before each step, so ten times V plus nine fits easily in 64 bits. With
    // Limit 3000, "99999" runs 9, 99, 999, 9999 and stops there with 3000. The characters must
    // already be known to be digits.
    int64_t V = 0;
    for (char C : Digits) {
        V = V * 10 + (C - '0');
        if (V > Limit)
            return Limit;
    }
    return int32_t(V);
}

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

void SetColorFromText(TKCItem* Item, int32_t Index, const std::string& Text)
{
    // A bare name is a colour identifier without its prefix: "Red" is clRed.
    const std::string S = StartsWith(Text, "$") ? Text : "cl" + Text;
    Item->SetNumber(Index, int32_t(StringToColor(S)));
}

bool SetDateFromVariant(TKCItem* Item, int32_t Index, const TVariant& Value)
{
    switch (Value.Type()) {
    case varNumber:
    case varDate:
        Item->SetNumber(Index, Value.AsDouble());
        return true;
    case varText: {
        TDateTime D = 0;
        // A text that is no date is refused before the setter runs, so the property is left alone.
        if (!TryStrToDate(Value.AsText(), D))
            return false;
        Item->SetNumber(Index, D);
        return true;
    }
    default:
        // Nothing to take a date from; the value stays and that is no failure.
        return true;
    }
}

bool SetBoolFromVariant(TKCItem* Item, int32_t Index, const TVariant& Value)
{
    bool B;
    if (Value.IsText()) {
        // Any stretch of the two words counts: "Y", "ES" and "RU" all read as true.
        const std::string U = UpCaseText(Value.AsText());
        // The underscores keep the two words apart. With the words Yes and True, "ST" would
        // otherwise match across the join of "YESTRUE".
        const std::string Words = UpCaseText(Res(idYes) + "__" + Res(idTrue));
        // Searching for an empty string succeeds at position 0, so without the first test an empty
        // text would read as true. Text that matches nothing is stored as false rather than
        // refused.
        B = !U.empty() && Words.find(U) != std::string::npos;
    } else {
        B = Value.AsBoolean();
    }
    Item->SetBool(Index, B);
    return true;
}

// The registered class shown under that name, else the one declared under it; null for none.
TKCItemClass RegisteredClass(const std::string& Name)
{
    const TKClassManager* M = TKCClassManager::Instance();
    if (TKCItemClass C = M->FindByDisplayName(Name))
        return C;
    // The declared name must match exactly, case included. Entries that are not item classes give
    // null from AsItemClass and are passed over.
    for (int32_t I = 0; I < M->Count(); ++I)
        if (const TKCClassInfo* C = M->GetEntry(I).Cls->AsItemClass(); C && Name == C->ClassName())
            return C;
    return nullptr;
}

bool SetListIndexFromVariant(TKCItem* Item, int32_t Index, const TVariant& Value)
{
    // A value that reads as a number is taken as the index itself, before the choices are fetched.
    // Other values are compared with the choices regardless of case, and the position of the first
    // match is stored.
    double D = 0;
    if (Value.TryAsDouble(D)) {
        Item->SetNumber(Index, D);
        return true;
    }
    TStringList Choices;
    Item->GetChoices(Index, Choices);
    const std::string Text = Value.AsText();
    int32_t I = 0;
    while (I < Choices.Count() && !SameText(Choices[I], Text))
        ++I;
    if (I == Choices.Count())
        return false;
    Item->SetNumber(Index, I);
    return true;
}

bool SetFromVariant(TKCItem* Item, int32_t Index, const TVariant& Value)
{
    TKCPropSubType Sub = psNone;
    // GetPropType returns the type and fills Sub through the reference. The mask drops the other
    // bits, which would otherwise keep the switch from matching a case.
    const TKCPropType Type = Item->GetPropType(Index, Sub) & ptTypeMask;
    switch (Type) {
    case ptString:
        Item->SetText(Index, Value.AsText());
        return true;
    case ptNumber:
        if (Sub == psColor) {
            if (Value.IsText())
                SetColorFromText(Item, Index, Value.AsText());
            else
                Item->SetNumber(Index, Value.AsDouble());
            return true;
        }
        if (Sub == psDate)
            return SetDateFromVariant(Item, Index, Value);
        Item->SetNumber(Index, Value.AsDouble());
        return true;
    case ptBoolean:
        return SetBoolFromVariant(Item, Index, Value);
    case ptLinkType:
        // An unknown name passes a null class to SetClassRef and still reports success, unlike a
        // list choice that is not found.
        Item->SetClassRef(Index, RegisteredClass(Value.AsText()));
        return true;
    case ptListIndex:
        return SetListIndexFromVariant(Item, Index, Value);
    default:
        return false;
    }
}

} // namespace

std::string PropertyKindName(TKCPropType Kind, TKCPropSubType SubType)
{
    switch (Kind & ptTypeMask) {
    case ptString:
        if (SubType == psFileName)
            return Res(idFile);
        if (SubType == psDirectory)
            return Res(idDirectory);
        if (SubType == psFontName)
            return Res(idFont);
        return Res(idString);
    case ptNumber:
        // This test relies on the declaration order of TKCPropSubType: whatever stands from
        // psSingle to psCurrency is named a real number. A subtype inserted between them gets that
        // name too, and number subtypes handled by no test here fall through to the integer name.
        if (SubType >= psSingle && SubType <= psCurrency)
            return Res(idReal) + " " + Res(idNumber);
        if (SubType == psColor)
            return Res(idColor);
        if (SubType == psDate)
            return Res(idDate);
        return Res(idInteger) + " " + Res(idNumber);
    case ptBoolean:
        if (SubType == psYesNo)
            return Res(idYes) + "/" + Res(idNo);
        if (SubType == psTrueFalse)
            return Res(idTrue) + "/" + Res(idFalse);
        return Res(idBoolean);
    case ptLink:
        return Res(idLink);
    case ptLinkType:
        return Res(idLink) + " " + Res(idType);
    case ptText:
        return Res(idText);
    case ptListIndex:
        return Res(idListIndex);
    case ptList:
        return Res(idList);
    case ptBinary:
        return Res(idBinaryData);
    default:
        return Res(idUnknown);
    }
}

bool SetPropertyFromVariant(TKCItem* Item, int32_t Index, const TVariant& Value)
{
    // The null test must come first, because PropCount is called on the item.
    if (!Item || Index < 0 || Index >= Item->PropCount())
        return false;
    try {
        return SetFromVariant(Item, Index, Value);
    } catch (const std::exception&) {
        // The caller (a plug-in) gets the answer; the property keeps its value.
        return false;
    }
}

bool ParseBooleanText(const std::string& S, TKCPropSubType SubType)
{
    const std::string T = UpCaseText(Trimmed(S));
    // An empty field would be a prefix of both words; it is read as no rather than yes.
    if (T.empty())
        return false;
    int32_t N = 0;
    // Numbers are tried before words, so "0" is false and "-1" is true whatever the subtype.
    if (TryStrToInt(T, N))
        return N != 0;
    // The typed text must be a beginning of the word, not the other way round: with the word Yes,
    // "y" and "YE" are true but "yess" is false.
    if (SubType == psYesNo)
        return StartsWith(UpCaseText(Res(idYes)), T);
    if (SubType == psTrueFalse)
        return StartsWith(UpCaseText(Res(idTrue)), T);
    return false;
}

int32_t FindListEntry(const std::string& S, const TStringList& List)
{
    int32_t I = List.IndexOf(S);
    // An empty text stops here with the answer of the plain search. Further down it would count as
    // a prefix of the first entry.
    if (I >= 0 || S.empty())
        return I;
    const std::string T = Trimmed(S);
    if ((I = List.IndexOf(T)) >= 0)
        return I;
    const std::string U = UpCaseText(T);
    if ((I = List.IndexOf(U)) >= 0)
        return I;
    // Prefixes come last, so an entry that matches as a whole wins over an earlier one that merely
    // begins with the text. Among several prefix matches the first in list order is taken.
    for (int32_t J = 0; J < List.Count(); ++J)
        if (StartsWith(UpCaseText(List[J]), U))
            return J;
    return -1;
}

double ParseMonthYear(const std::string& S)
{
    TDateTime D = 0;
    // A text that converts as a full date is answered with that very day, not with the first of
    // its month.
    if (TryStrToDate(S, D))
        return D;
    std::string MonthDigits, Rest;
    SplitLeadingDigits(Trimmed(S), MonthDigits, Rest);
    if (MonthDigits.empty())
        return -1.0;
    // DigitsValue already holds large numbers at 12, so "13" becomes December. The clamp is what
    // lifts 0 to January.
    const int32_t Month = std::clamp(DigitsValue(MonthDigits, 12), 1, 12);
    std::string YearDigits, Tail;
    // Whatever stands between month and year is skipped. "11/1999" splits into "11" and "/1999",
    // the year is read from "1999", and the answer is 1 November 1999.
    SplitLeadingDigits(CopyFromFirstDigit(Rest), YearDigits, Tail);
    // Taken as written: "05" is the year 5, not 2005.
    const int32_t Year = YearDigits.empty() ? int32_t(DecodeDate(Date()).Year)
                                            : std::clamp(DigitsValue(YearDigits, 3000), 1, 3000);
    return EncodeDate(Year, Month, 1);
}

bool TryParseMonthYear(const std::string& S, double& Result)
{
    TDateTime D = 0;
    if (TryStrToDate(S, D)) {
        Result = D;
        return true;
    }
    const std::string T = Trimmed(S);
    // Three numbers are a day, a month and a year, and the date conversion has just said that
    // the calendar has no such day; read as a month and a year they would name another one.
    int32_t Groups = 0;
    // Counts runs of digits by their first digit. "11/31/2026" has three; without the refusal
    // below, it would be read as November of the year 31.
    for (size_t I = 0; I < T.size(); ++I)
        if (IsDigit(T[I]) && (I == 0 || !IsDigit(T[I - 1])))
            ++Groups;
    if (Groups > 2)
        return false;
    std::string MonthDigits, Rest;
    SplitLeadingDigits(T, MonthDigits, Rest);
    if (MonthDigits.empty())
        return false;
    // The limit lies one past the last month, so a number that is too large stays recognisable:
    // "14" becomes 13 and is refused below, where a limit of 12 would have turned it into
    // December. The year uses 3001 for the same reason.
    const int32_t Month = DigitsValue(MonthDigits, 13);
    std::string YearDigits, Tail;
    SplitLeadingDigits(CopyFromFirstDigit(Rest), YearDigits, Tail);
    const int32_t Year =
        YearDigits.empty() ? int32_t(DecodeDate(Date()).Year) : DigitsValue(YearDigits, 3001);
    if (Month < 1 || Month > 12 || Year < 1 || Year > 3000)
        return false;
    // The refusals above return before this point and leave Result untouched.
    return TryEncodeDate(Year, Month, 1, Result);
}

std::string FirstImpossibleTime(const std::string& S)
{
    const TFormatSettings& Fs = FormatSettings();
    const auto Digits = [&](size_t& I) {
        int64_t V = 0;
        for (; I < S.size() && IsDigit(S[I]); ++I)
            V = std::min<int64_t>(V * 10 + (S[I] - '0'), 1000);
        return V;
    };
    const auto IsLetter = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); };
    // "AM" or "PM" (also "am", "a", "p") as a word of its own at I; its length, 0 when none.
    const auto DayHalf = [&](size_t I) -> size_t {
        // A match followed by another letter does not count, so the "a" in "10:30 apples" is no
        // day half.
        for (const std::string& W : {Fs.TimeAMString, Fs.TimePMString, std::string("am"),
                                     std::string("pm"), std::string("a"), std::string("p")}) {
            if (W.empty() || I + W.size() > S.size() ||
                UpCaseText(S.substr(I, W.size())) != UpCaseText(W))
                continue;
            if (I + W.size() == S.size() || !IsLetter(S[I + W.size()]))
                return W.size();
        }
        return 0;
    };
    for (size_t I = 0; I < S.size(); ++I) {
        // Only the first digit of a run can start a time. After a run that turns out not to be a
        // clock time, this test also skips its remaining digits.
        if (!IsDigit(S[I]) || (I > 0 && IsDigit(S[I - 1])))
            continue;
        const size_t Start = I;
        size_t J = I;
        const int64_t Hours = Digits(J);
        // The length test comes first because J may already be at the end of the text. A number
        // without a separator and a further digit, such as "10" or "10:", is passed over.
        if (J + 1 >= S.size() || S[J] != Fs.TimeSeparator || !IsDigit(S[J + 1]))
            continue;
        ++J;
        const int64_t Minutes = Digits(J);
        int64_t Seconds = 0;
        if (J + 1 < S.size() && S[J] == Fs.TimeSeparator && IsDigit(S[J + 1])) {
            ++J;
            Seconds = Digits(J);
        }
        size_t End = J, K = J;
        // The blanks are looked past but join the reported text only when a day half follows:
        // "25:99 today" gives "25:99", while "13:00 PM" is returned whole.
        while (K < S.size() && S[K] == ' ')
            ++K;
        const size_t Half = K < S.size() ? DayHalf(K) : 0;
        if (Half)
            End = K + Half;
        // The day half decides the range of hours: "0:30" exists, but "0:30 am" does not, and
        // "13:00" exists, but "13:00 PM" does not.
        const bool Exists =
            Minutes < 60 && Seconds < 60 && (Half ? Hours >= 1 && Hours <= 12 : Hours <= 23);
        if (!Exists)
            return S.substr(Start, End - Start);
        // The loop's own increment then lands on End, so the minutes of a valid time are not taken
        // for the hours of another.
        I = End - 1;
    }
    return {};
}

bool NumberLimitsOf(TKCPropSubType SubType, TKCNumberLimits& Limits)
{
    const auto Whole = [&](long double Min, long double Max) {
        Limits = {Min, Max, true};
        return true;
    };
    const auto Real = [&](long double Max) {
        // The lower end is the negated maximum. The min of numeric_limits is the smallest positive
        // normal value for floating types and would shut out negative numbers.
        Limits = {-Max, Max, false};
        return true;
    };
    switch (SubType) {
    case psInt8:
        return Whole(-128, 127);
    case psInt16:
        return Whole(-32768, 32767);
    case psInt32:
        return Whole(-2147483648.0L, 2147483647.0L);
    case psInt64:
        return Whole(-9223372036854775807.0L - 1, 9223372036854775807.0L);
    case psByte:
        return Whole(0, 255);
    case psWord:
        return Whole(0, 65535);
    case psLongWord:
        return Whole(0, 4294967295.0L);
    case psComp:
        return Whole(-9223372036854775807.0L, 9223372036854775807.0L);
    case psSingle:
        return Real(std::numeric_limits<float>::max());
    case psDouble:
        return Real(std::numeric_limits<double>::max());
    case psExtended:
        return Real(std::numeric_limits<long double>::max());
    case psCurrency:
        // A 64-bit count of ten-thousandths.
        return Real(922337203685477.5807L);
    default:
        return false;
    }
}

int32_t ParseColor(const std::string& S)
{
    const std::string T = UpCaseText(Trimmed(S));
    // An empty field would be the start of every name; it picks no colour.
    if (T.empty())
        return -1;
    const auto& Names = ColorNameMap();
    // Whole names are checked in a pass of their own, so a name that is also the start of another
    // one still finds itself. The prefix pass then takes the first hit in map order.
    for (const TKColorNameEntry& E : Names)
        if (UpCaseText(E.Name) == T)
            return int32_t(E.Value);
    for (const TKColorNameEntry& E : Names)
        if (StartsWith(UpCaseText(E.Name), T))
            return int32_t(E.Value);
    // "255,128,0": red, green and blue.
    int32_t Parts[3] = {0, 0, 0};
    int32_t Found = 0;
    for (size_t I = 0; I < T.size() && Found < 3;) {
        if (!IsDigit(T[I])) {
            ++I;
            continue;
        }
        int32_t V = 0;
        // Reducing after each digit gives the same remainder as reducing at the end and cannot
        // overflow: "300" runs 3, 30, 300 and ends as 44.
        for (; I < T.size() && IsDigit(T[I]); ++I)
            V = (V * 10 + (T[I] - '0')) % 256;
        Parts[Found++] = V;
    }
    if (Found == 0)
        return -1;
    return int32_t(RGB(uint8_t(Parts[0]), uint8_t(Parts[1]), uint8_t(Parts[2])));
}

bool ItemContainsText(TKCItem* Item, const std::string& Text, bool CaseSensitive)
{
    // This comes before the null test, so an empty text matches even without an item.
    if (Text.empty())
        return true;
    if (!Item)
        return false;
    const int32_t N = Item->PropCount();
    for (int32_t I = 0; I < N; ++I) {
        // What the user cannot see is not found either: a track's hidden point data, say.
        if (Item->GetPropFlags(I) & (pfNotSearched | pfHidden))
            continue;
        std::string Value;
        try {
            TKCPropSubType Sub = psNone;
            // Multi-line text is read through GetStrings because GetText may answer a mere label
            // for it, as a table column does with "[Edit Column Values]".
            if ((Item->GetPropType(I, Sub) & ptTypeMask) == ptText) {
                const TStringList* Lines = Item->GetStrings(I);
                Value = Lines ? Lines->Text() : std::string();
            } else {
                Value = Item->GetText(I);
            }
        } catch (const std::exception&) {
            // A property its class cannot show holds nothing to find; the search goes on.
            continue;
        }
        if (TextMatches(Text, Value, true, CaseSensitive))
            return true;
    }
    return false;
}

void ItemTreeToStrings(TStringList& Lines, TKCItem* Root)
{
    Lines.BeginUpdate();
    Lines.Clear();
    if (Root) {
        Lines.Add(Root->GetName());
        // Root may itself lie deep in a larger tree, so indents are measured from its depth. With
        // Root at depth 2, an item at depth 4 gets two tabs.
        const int32_t Base = Root->GetDepth();
        for (TKCFastTraveler T(Root); !T.IsDone(); T.Next()) {
            TKCItem* Item = T.GetCurrent();
            Lines.Add(std::string(size_t(std::max(1, Item->GetDepth() - Base)), '\t') +
                      Item->GetName());
        }
    }
    Lines.EndUpdate();
}
