#pragma once

// Stateless text routines shared by the whole program: padding, filters, splitting and quoting
// of lists, replace-all (plain and with one wildcard), search from a position, matching, number
// filters for edit fields, the text forms of points and rectangles kept in settings, and the
// sorted font list of the font pickers. Strings are UTF-8; lengths and positions count bytes,
// positions from 1. Letter case is KCTextCase.h's, OnOffText is in KCTexts.h.

#include "itemframework/text/KCTextCase.h"
#include "platform/graphics/FontList.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Value in Format with Precision significant digits (1 to 18) and Digits decimals (0 to 18; the
// least number of exponent digits, 0 to 4, for ffGeneral and ffExponent), with the locale's
// separators. Fixed, number and currency forms fall back to the general form for a value with
// more integer digits than Precision.
std::string FloatToStrDigits(int32_t Digits, TFloatFormat Format, int32_t Precision,
                             long double Value);

// S without the control characters and blanks at both ends.
std::string Trim(const std::string& S);

// PadChar put in front of S until it is Width characters long; a longer S is unchanged.
std::string PadLeft(const std::string& S, uint16_t Width, char PadChar);
// Empty for Count <= 0.
std::string RepeatStr(const std::string& S, int32_t Count);
std::string RemoveChar(const std::string& S, char Ch);
// Digits = the leading run of decimal digits, Rest = everything after it.
void SplitLeadingDigits(const std::string& S, std::string& Digits, std::string& Rest);
// From the first decimal digit on; empty when S has none.
std::string CopyFromFirstDigit(const std::string& S);

// Every occurrence of OldText (case-sensitive), left to right; inserted text is never searched
// again. An empty OldText replaces nothing.
std::string ReplaceAllText(const std::string& S, const std::string& OldText,
                           const std::string& NewText);

// Case-insensitive replace-all with at most one wildcard. A plain Pattern is replaced wherever
// it occurs. "Pre*Post" replaces each stretch from Pre to the first Post after it: by NewText,
// or, when NewText is "NPre*NPost", by NPre, the stretch's middle and NPost. The scan ends at
// the first Pre without a Post after it. A Pattern that could match empty text ("", "*", "a*",
// "*b") replaces nothing, as no empty text is ever found.
std::string ReplaceWildcardText(const std::string& S, const std::string& Pattern,
                                const std::string& NewText);

// "X,Y" and "Top,Left,Bottom,Right" of the coordinates times Scale with Digits decimals, as kept
// in settings. Note the rectangle's order. The readers round to the nearest, halves to even.
std::string PointToStr(TPoint P, int32_t Digits, double Scale);
// False without a "," or for a number that does not convert (X may be set by then).
bool StrToPoint(const std::string& S, TPoint& P, double Scale);
std::string RectToStr(const TRect& R, int32_t Digits, double Scale);
// False for fewer than four numbers or one that does not convert; R is only set on success.
bool StrToRect(const std::string& S, TRect& R, double Scale);

// Clears List and adds each Separator-delimited field, unquoted: an empty S gives no entry, a
// leading or doubled separator an empty entry, a trailing one nothing. An empty Separator gives
// the whole (unquoted) S as one entry.
void SplitText(const std::string& S, std::vector<std::string>& List, std::string_view Separator);
void SplitTabText(const std::string& S, std::vector<std::string>& List);
// Each entry in double quotes (inner quotes not doubled), joined by ",".
std::string QuotedCommaText(const std::vector<std::string>& Strings);
// Nothing when either list is missing; a list appended to itself is doubled.
void AppendStrings(std::vector<std::string>* Dest, const std::vector<std::string>* Src);

// The characters of a number as a user types it: digits, DecimalSep (not when IntegerOnly) and a
// leading "-"; everything else is dropped.
std::string FilterNumericText(const std::string& S, bool IntegerOnly, char DecimalSep);
// The number at the front of a text such as "12.5kg": as FilterNumericText, but after the
// decimal separator the first character that is neither a digit nor "-" ends it. 0 when there
// is no number.
double ExtractNumber(const std::string& S, bool IntegerOnly, char DecimalSep);
// Without the characters that cannot stand in a file name: * / : < > ? \ | and control
// characters; nor dots or blanks at its start ("." and ".." name folders, a leading dot hides).
std::string StripFileNameChars(const std::string& S);
// Without the enclosing double quotes when there are two.
std::string UnquoteText(const std::string& S);

// Index of the first entry whose object is Obj, -1 when none. The entries are (text, object)
// pairs.
template <class List, class Object>
int32_t StringsIndexOfObject(const List& Entries, const Object* Obj)
{
    int32_t i = 0;
    for (const auto& e : Entries) {
        if (std::get<1>(e) == Obj)
            return i;
        ++i;
    }
    return -1;
}

// Equal, or (AllowPartial) Needle inside Haystack; an empty Needle is inside nothing.
bool TextMatches(const std::string& Needle, const std::string& Haystack, bool AllowPartial,
                 bool CaseSensitive);

// The first position from StartPos on where the first SubLen characters of SubText occur within
// the first TextLen characters of Text; 0 when none. An empty SubText is found nowhere, a
// StartPos below 1 searches from the start, and lengths beyond the strings are cut to them.
int32_t FindTextFrom(std::string_view Text, std::string_view SubText, int32_t TextLen,
                     int32_t SubLen, int32_t StartPos, bool CaseSensitive);

// Replaces Strings with the screen's font families, each once (compared without case), sorted;
// only TrueType ones when TrueTypeOnly.
void GetFontNames(std::vector<std::string>& Strings, bool TrueTypeOnly);
// The same from a given report of families.
void CollectFontNames(const std::vector<TFontFamily>& Families, bool TrueTypeOnly,
                      std::vector<std::string>& Strings);
