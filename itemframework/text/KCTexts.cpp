/*
 * Turns enumeration values, colours and status codes into display texts. For the seven
 * string-table enumerations, one id table serves both the text routine and the filler, so an
 * entry's index in a filled list is its value and can be passed back to the text routine. Those
 * texts are loaded at each call, whereas the colour names are loaded once and kept. Status texts
 * are literals, one of them built from two shared variables that must be set before the call.
 */
#include "itemframework/text/KCTexts.h"

#include "itemframework/items/KCException.h"
#include "itemframework/text/KCResStrings.h"

namespace {

// The string-table ids of each enumeration's texts, in value order.
constexpr uint16_t AlignmentIds[] = {65180, 65178, 65179};
constexpr uint16_t BevelIds[] = {65181, 65182, 65183, 65152};
constexpr uint16_t ComparisonIds[] = {65167, 65136, 65137, 65138, 65139, 65140};
constexpr uint16_t PenStyleIds[] = {65153, 65154, 65155, 65156, 65157, 65158};
constexpr uint16_t BrushStyleIds[] = {65159, 65160, 65161, 65162, 65163, 65164, 65165, 65166};
// Value 2 loads 65148 and value 3 loads 65147; sorting the ids would swap those two texts.
constexpr uint16_t DateChoiceIds[] = {65145, 65146, 65148, 65147};
constexpr uint16_t ArithmeticOpIds[] = {65141, 65142, 65143, 65144};

// Fallback is used as an index without a check, so it must lie inside Ids.
std::string EnumText(std::span<const uint16_t> Ids, int32_t Value, size_t Fallback)
{
    // The sign is tested before the cast, as -1 turned into size_t would be a huge number. With
    // the four bevel ids, 3 is known, while 4 and -1 take the fallback.
    const bool known = Value >= 0 && size_t(Value) < Ids.size();
    return LoadResString(Ids[known ? size_t(Value) : Fallback]);
}

void FillNames(std::vector<std::string>& Strings, std::span<const uint16_t> Ids)
{
    Strings.clear();
    for (uint16_t id : Ids)
        Strings.push_back(LoadResString(id));
}

} // namespace

std::string AlignmentText(int32_t Value)
{
    return EnumText(AlignmentIds, Value, 0);
}
void FillAlignmentNames(std::vector<std::string>& Strings)
{
    FillNames(Strings, AlignmentIds);
}

std::string BevelText(int32_t Value)
{
    return EnumText(BevelIds, Value, 0);
}
void FillBevelNames(std::vector<std::string>& Strings)
{
    FillNames(Strings, BevelIds);
}

std::string ComparisonText(int32_t Value)
{
    return EnumText(ComparisonIds, Value, std::size(ComparisonIds) - 1);
}
void FillComparisonNames(std::vector<std::string>& Strings)
{
    FillNames(Strings, ComparisonIds);
}

std::string PenStyleText(int32_t Value)
{
    return EnumText(PenStyleIds, Value, 0);
}
void FillPenStyleNames(std::vector<std::string>& Strings)
{
    FillNames(Strings, PenStyleIds);
}

std::string BrushStyleText(int32_t Value)
{
    return EnumText(BrushStyleIds, Value, 0);
}
void FillBrushStyleNames(std::vector<std::string>& Strings)
{
    FillNames(Strings, BrushStyleIds);
}

std::string DateChoiceText(int32_t Value)
{
    return EnumText(DateChoiceIds, Value, 0);
}
void FillDateChoiceNames(std::vector<std::string>& Strings)
{
    FillNames(Strings, DateChoiceIds);
}

std::string ArithmeticOpText(int32_t Value)
{
    return EnumText(ArithmeticOpIds, Value, 0);
}
void FillArithmeticOpNames(std::vector<std::string>& Strings)
{
    FillNames(Strings, ArithmeticOpIds);
}

std::string OnOffText(bool Value)
{
    return LoadResString(Value ? 65194 : 65195);
}

void FillEnumNames(std::vector<std::string>& Strings, const TKEnumInfo& Enumeration,
                   int32_t MinValue, int32_t MaxValue)
{
    // Runs before the clear, so Strings keeps its entries when this throws. With three
    // identifiers, 0 to 2 passes and 1 to 3 throws; 2 to 1 skips the test and leaves an empty
    // list.
    if (MaxValue >= MinValue &&
        (MinValue < 0 || size_t(MaxValue) >= Enumeration.Identifiers.size()))
        throw TKCException(std::string(Enumeration.TypeName) + " has no values " +
                           std::to_string(MinValue) + " to " + std::to_string(MaxValue));
    Strings.clear();
    for (int64_t v = MinValue; v <= MaxValue; ++v)
        Strings.emplace_back(Enumeration.Identifiers[size_t(v)]);
}

const std::array<TKColorNameEntry, 16>& ColorNameMap()
{
    // Built on the first call and shared by later ones, so a string table changed afterwards does
    // not alter these names.
    static const std::array<TKColorNameEntry, 16> map = [] {
        struct Named {
            TColor value;
            uint16_t id;
        };
        // The order is the pick lists' order, not the colours' or the ids'.
        constexpr Named named[16] = {
            {0xFFFF00, 65149}, {0x000000, 65150}, {0xFF0000, 65151}, {0x808080, 65120},
            {0xFF00FF, 65121}, {0x008000, 65122}, {0x00FF00, 65123}, {0xC0C0C0, 65124},
            {0x000080, 65125}, {0x800000, 65126}, {0x008080, 65127}, {0x800080, 65128},
            {0x0000FF, 65129}, {0x808000, 65130}, {0xFFFFFF, 65131}, {0x00FFFF, 65132},
        };
        std::array<TKColorNameEntry, 16> m;
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = {named[i].value, LoadResString(named[i].id)};
        return m;
    }();
    return map;
}

std::string ColorName(TColor Color)
{
    // Compares the whole value, so a colour with bits set in its top byte finds no name.
    for (const TKColorNameEntry& e : ColorNameMap())
        if (e.Value == Color)
            return e.Name;
    return {};
}

std::string ProcessStatusText(int32_t Code)
{
    switch (Code) {
    case 501:
        return "Loading GeoReferenced Images...";
    case 601:
        return "Searching for GPS...";
    case 605:
        return "Found GPS. Looking for Active Route...";
    case 609:
        // With the name HUT and the count 12 this gives: Receiving Waypoint "HUT" [12 Expected].
        return "Receiving Waypoint \"" + ReceivingWaypointName + "\" [" +
               std::to_string(ReceivingWaypointCount) + " Expected]";
    default:
        return {};
    }
}
