#pragma once

// Stateless routines over one property of an item, read and written through the item's typed
// accessors: the display name of a property kind, a property set from a variant, the parsers
// behind the property editor's fields, the free-text match of an item and the outline of a
// tree. The parsers answer their "not found" value (-1, -1.0, false) and never raise.

#include "itemframework/items/KCTypes.h"

#include <cstdint>
#include <string>

class TKCItem;
class TStringList;
class TVariant;

// "Integer Number", "Yes/No", "Link Type" and the like, from the string table.
std::string PropertyKindName(TKCPropType Kind, TKCPropSubType SubType);

// False for an index outside the item's properties, for the types none, link, text, list and
// binary, and when a conversion or the setter fails (the property then keeps its value).
bool SetPropertyFromVariant(TKCItem* Item, int32_t Index, const TVariant& Value);

// A yes/no (psYesNo) or true/false (psTrueFalse) field: an integer is true unless 0, else the
// text must begin "Yes" or "True" (any case). A blank text is false.
bool ParseBooleanText(const std::string& S, TKCPropSubType SubType);

// The list entry a user means by S: the exact entry (any case), then the trimmed text, then the
// first entry that begins with it. -1 when none.
int32_t FindListEntry(const std::string& S, const TStringList& List);

// A date, or month and year such as "3 2001" or "11/1999" (the month clamped to 1..12, the year
// to 1..3000, the current year when none is given): the first day of that month. -1.0 when the
// text starts with no month.
double ParseMonthYear(const std::string& S);
// The same reading, for a text the user typed: false where ParseMonthYear would answer a day
// other than the one written, or none at all. So a day, month and year that the calendar does
// not have (31/02/2026), a month outside 1..12, a year outside 1..3000 and a text that starts
// with no month are refused, not moved to the nearest month or read as no date.
bool TryParseMonthYear(const std::string& S, double& Result);

// The first clock time written in S ("25:99" in "about 25:99") that names no time of day, or
// empty when every one does. A clock time is hours, the time separator and minutes, perhaps
// seconds and "AM"/"PM"; with those, the hours run from 1 to 12, else from 0 to 23. Words and
// numbers that are not written as clock times are no concern of it.
std::string FirstImpossibleTime(const std::string& S);

// The values a number of this stored width can hold, and whether only whole ones. False for
// subtypes that are no width of their own (none, colour, date and the like): those take what
// the field's own reading gives.
struct TKCNumberLimits {
    long double Min = 0, Max = 0;
    bool Whole = false;
};
bool NumberLimitsOf(TKCPropSubType SubType, TKCNumberLimits& Limits);

// One of the 16 colour names or the start of one ("B" is black), else "R,G,B" (any separators,
// each part modulo 256, missing parts 0). -1 for a blank text or one without digits.
int32_t ParseColor(const std::string& S);

// Whether a searchable property of Item holds Text; true for an empty Text.
bool ItemContainsText(TKCItem* Item, const std::string& Text, bool CaseSensitive);

// Lines := Root's name, then every item below it in pre-order, indented by one TAB per level.
void ItemTreeToStrings(TStringList& Lines, TKCItem* Root);
