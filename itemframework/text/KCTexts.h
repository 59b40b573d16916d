#pragma once

// The library's user-visible vocabulary: display texts of the small enumerations with the
// fillers of their pick lists, the 16 named colours and the status texts of the process gate's
// message codes. The texts come from the string table (KCResStrings.h) at the time of use.

#include "platform/core/Types.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Each text routine answers the text of one value (the first value's text for one outside the
// enumeration, ">=" for comparisons); each filler clears Strings and adds every value's text in
// value order.

// 0 left, 1 right, 2 centre (the values of TAlignment).
std::string AlignmentText(int32_t Value);
void FillAlignmentNames(std::vector<std::string>& Strings);
// 0 none, 1 lowered, 2 raised, 3 space.
std::string BevelText(int32_t Value);
void FillBevelNames(std::vector<std::string>& Strings);
// The search criteria: 0 =, 1 not =, 2 <, 3 >, 4 <=, 5 >=.
std::string ComparisonText(int32_t Value);
void FillComparisonNames(std::vector<std::string>& Strings);
// Solid, dash, dot, dash-dot, dash-dot-dot, none.
std::string PenStyleText(int32_t Value);
void FillPenStyleNames(std::vector<std::string>& Strings);
// Solid, clear, horizontal, vertical, forward diagonal, backward diagonal, cross, diagonal cross.
std::string BrushStyleText(int32_t Value);
void FillBrushStyleNames(std::vector<std::string>& Strings);
// The search date modes: specified date, today, months from today, months from specified date.
std::string DateChoiceText(int32_t Value);
void FillDateChoiceNames(std::vector<std::string>& Strings);
// 0 +, 1 -, 2 *, 3 /.
std::string ArithmeticOpText(int32_t Value);
void FillArithmeticOpNames(std::vector<std::string>& Strings);

// "On" or "Off".
std::string OnOffText(bool Value);

// The declared identifiers of an enumeration type, in value order from 0.
struct TKEnumInfo {
    std::string_view TypeName;
    std::span<const std::string_view> Identifiers;
};

// Clears Strings and adds the identifiers of the values MinValue .. MaxValue; nothing when
// MaxValue < MinValue. A value the enumeration does not declare raises TKCException.
void FillEnumNames(std::vector<std::string>& Strings, const TKEnumInfo& Enumeration,
                   int32_t MinValue, int32_t MaxValue);

struct TKColorNameEntry {
    TColor Value; // 0x00BBGGRR
    std::string Name;
};

// The 16 named colours, loaded from the string table on first use.
const std::array<TKColorNameEntry, 16>& ColorNameMap();
// The name of one of the 16 colours; empty for any other value.
std::string ColorName(TColor Color);

// What the GPS controller is receiving; set just before it reports status code 609.
inline std::string ReceivingWaypointName;
inline int32_t ReceivingWaypointCount = 0;

// The status text of a process-gate message code of the map images (501) and the GPS download
// (601, 605, 609); empty for any other code.
std::string ProcessStatusText(int32_t Code);
