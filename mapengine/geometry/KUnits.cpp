/*
 * Converts values to the user's chosen display units and writes them as text. A fixed table gives
 * factors, symbols and decimals for each kind of quantity that has units of its own, and one
 * process-wide state holds the current unit index per kind and the currency symbol. Compound
 * kinds, such as a value per area, have no table entry and follow the units chosen for other
 * kinds. Formatting first finds the decimals for the current unit, then converts the value, so a
 * changed unit affects the next call at once.
 */
#include "mapengine/geometry/KUnits.h"

#include "itemframework/text/KCStrings.h"

#include <array>
#include <vector>

namespace {

// Kinds run from 0 to 20. This bounds both the unit table and the array of current units, so one
// check against it covers an index into either.
constexpr int KindCount = 21;

// The international acre: 4046.8564224 m² (the US survey acre is 4 ppm larger).
constexpr double SquareMetresPerAcre = 4046.8564224;
constexpr double AcresPerHectare = 10000 / SquareMetresPerAcre;
constexpr double FeetPerMetre = 3.2808398950131235;
constexpr double InchesPerMetre = 39.37007874015748;
constexpr double CubicFeetPerCubicMetre = 35.31466672148859;

// One unit of a kind: its symbol, the value times First then times Second, and the decimals
// written beyond the caller's.
struct TUnitInfo {
    const char* Symbol;
    double First;
    double Second;
    int32_t ExtraDecimals;
};

struct TKindInfo {
    uint8_t DefaultUnit;
    std::vector<TUnitInfo> Units;
};

const std::array<TKindInfo, KindCount>& Kinds()
{
    // Built once, on the first call. Kinds not assigned below (0, 10, 12, 13, 15, 16, 17 and 20)
    // keep an empty unit list, which is how HasUnits recognises them.
    static const std::array<TKindInfo, KindCount> kinds = [] {
        std::array<TKindInfo, KindCount> k{};
        k[1] = {1,
                {{"m", 1000, 1, 0},
                 {"km", 1, 1, 2},
                 {"miles", 0.621371192237334, 1, 2},
                 {"ft", 3280.839895013123, 1, 0}}};
        k[2] = {0,
                {{"m", 1, 1, 0},
                 {"km", 0.001, 1, 2},
                 {"miles", 0.001, 0.621371192237334, 2},
                 {"ft", 0.001, 3280.839895013123, 0}}};
        k[3] = {2,
                {{"m\u00b2", 1, 1, 0},
                 {"km\u00b2", 1e-6, 1, 3},
                 {"ha", 1e-4, 1, 2},
                 {"acres", 1 / SquareMetresPerAcre, 1, 2}}};
        k[4] = {0, {{"mas", 1, 1, 0}, {"fas", FeetPerMetre, 1, 2}}};
        // Values come in centimetres: the first factor makes metres, the second the target unit.
        // 250 in feet is 250 * 0.01 = 2.5, then 2.5 * 3.28084 = about 8.2.
        k[5] = {1,
                {{"cm", 0.01, 100, 0},
                 {"m", 0.01, 1, 2},
                 {"ft", 0.01, FeetPerMetre, 2},
                 {"in", 0.01, InchesPerMetre, 0}}};
        k[6] = {1,
                {{"mm", 0.001, 1000, 0},
                 {"cm", 0.001, 100, 1},
                 {"m", 0.001, 1, 2},
                 {"in", 0.001, InchesPerMetre, 1},
                 {"ft", 0.001, FeetPerMetre, 2}}};
        k[7] = {0,
                {{"mm", 0.001, 1000, 0}, {"cm", 0.1, 1, 1}, {"in", 0.001, InchesPerMetre, 1}}};
        k[8] = {1,
                {{"cm", 0.001, 100, 0},
                 {"m", 0.001, 1, 2},
                 {"in", 0.001, InchesPerMetre, 1},
                 {"ft", 0.001, FeetPerMetre, 1}}};
        k[9] = {1, {{"dm\u00b2", 0.01, 1, 3}, {"m\u00b2", 1, 1, 2}, {"ft\u00b2", 0.09290304, 1, 2}}};
        k[11] = {0, {{"m\u00b3", 1, 1, 3}, {"ft\u00b3", CubicFeetPerCubicMetre, 1, 2}}};
        k[14] = {0, {{"mm/annum", 0.001, 1000, 0}, {"in/annum", 0.001, InchesPerMetre, 2}}};
        k[18] = {1, {{"Radians", 1, 1, 4}, {"Degrees", 57.29577951308232, 1, 1}}};
        k[19] = {0,
                 {{"kg", 1, 1, 1},
                  {"lb", 2.2046, 1, 1},
                  {"tonne", 0.001, 1, 4},
                  {"tons (UK/long)", 0.000984251968503937, 1, 4},
                  {"tons (US/short)", 0.0011025358324145535, 1, 4}}};
        return k;
    }();
    return kinds;
}

bool HasUnits(uint8_t Kind)
{
    // The range test must come first, since it guards the index into the table.
    return Kind < KindCount && !Kinds()[Kind].Units.empty();
}

struct TUnitState {
    std::array<uint8_t, KindCount> Units{};
    std::string CurrencySymbol;
    TUnitState() { Reset(); }
    // Restores the currency symbol along with the units, and also serves as the constructor's
    // initialisation.
    void Reset()
    {
        for (int k = 0; k < KindCount; ++k)
            Units[size_t(k)] = Kinds()[size_t(k)].DefaultUnit;
        CurrencySymbol = "NZ$";
    }
};

TUnitState& State()
{
    static TUnitState state;
    return state;
}

// Value through the current unit of a kind with units; false when that unit is not one of them.
bool ByUnit(uint8_t Kind, double& Value)
{
    const auto& units = Kinds()[Kind].Units;
    const uint8_t unit = State().Units[Kind];
    // The setter stores any index, so it is checked here before use. On failure Value stays as it
    // was.
    if (unit >= units.size())
        return false;
    Value = Value * units[unit].First * units[unit].Second;
    return true;
}

// Divisors of a value per area unit (kind 16) and per volume unit (kind 17).
constexpr double PerAreaDivisor[4] = {1, 1e-6, 1e-4, 1 / SquareMetresPerAcre};
// Dividing by units per cubic metre turns a value per m³ into one per ft³: 70.63 per m³ becomes
// about 2 per ft³.
constexpr double PerVolumeDivisor[2] = {1, CubicFeetPerCubicMetre};

// A value per hectare in the area unit: per m², per km², per ha, per acre.
bool PerHectare(double& Value)
{
    switch (State().Units[3]) {
    case 0:
        Value /= 10000;
        return true;
    case 1:
        Value *= 100;
        return true;
    case 2:
        return true;
    case 3:
        // A hectare holds about 2.471 acres, so 10 per hectare becomes about 4.05 per acre.
        Value /= AcresPerHectare;
        return true;
    default:
        return false;
    }
}

// A value per metre in the length unit of kind 5: per cm, per m, per ft, per in.
bool PerMetre(double& Value)
{
    switch (State().Units[5]) {
    case 0:
        Value /= 100;
        return true;
    case 1:
        return true;
    case 2:
        Value /= FeetPerMetre;
        return true;
    case 3:
        Value /= InchesPerMetre;
        return true;
    default:
        return false;
    }
}

// The unit whose decimals apply to a kind, and those extra decimals; false for "leave the text".
bool ExtraDecimals(uint8_t Kind, int32_t& Extra)
{
    static constexpr int8_t Dash = -1;
    // Compound kinds: their own decimals by the unit of the kind they follow.
    struct TCompound {
        uint8_t Kind, ByKind;
        int8_t Extra[5];
    };
    // Each row gives the compound kind, the kind whose current unit picks the column, then the
    // decimals per unit. With acres (unit 3 of kind 3), kind 10 takes 2 extra decimals.
    static constexpr TCompound compounds[] = {
        {10, 3, {3, 3, 3, 2, Dash}},         {12, 3, {0, 2, 1, 1, Dash}},
        {13, 3, {3, 0, 0, 1, Dash}},         {16, 3, {0, 2, 2, 2, Dash}},
        {17, 11, {2, 2, Dash, Dash, Dash}},  {20, 19, {1, 1, 4, 4, 4}},
    };
    if (Kind == 0) {
        Extra = 0;
        return true;
    }
    for (const auto& c : compounds)
        if (c.Kind == Kind) {
            const uint8_t unit = State().Units[c.ByKind];
            // The bound of 5 is the width of the row and must be tested before the row is indexed.
            if (unit >= 5 || c.Extra[unit] == Dash)
                return false;
            Extra = c.Extra[unit];
            return true;
        }
    if (!HasUnits(Kind))
        return false;
    const auto& units = Kinds()[Kind].Units;
    const uint8_t unit = State().Units[Kind];
    if (unit >= units.size())
        return false;
    Extra = units[unit].ExtraDecimals;
    return true;
}

} // namespace

uint8_t GetDisplayUnit(uint8_t Kind)
{
    Kind &= 0x7F;
    // Compound kinds answer 0 here, because their units are held under the kinds they follow.
    return HasUnits(Kind) ? State().Units[Kind] : 0;
}

void SetDisplayUnit(uint8_t Kind, uint8_t Unit)
{
    Kind &= 0x7F;
    // Kinds without units are ignored. The index itself is stored unchecked; an index past the
    // kind's list makes conversion of that kind give 0 and formatting leave the text alone.
    if (HasUnits(Kind))
        State().Units[Kind] = Unit;
}

void ResetDisplayUnits()
{
    State().Reset();
}

const std::string& GetCurrencySymbol()
{
    // The reference is to the shared state, so a later set or reset changes what the holder sees.
    return State().CurrencySymbol;
}

void SetCurrencySymbol(const std::string& Symbol)
{
    State().CurrencySymbol = Symbol;
}

void UnitName(uint8_t Kind, uint8_t Unit, std::string& Text)
{
    if (Kind == 0)
        Text.clear();
    else if (HasUnits(Kind) && Unit < Kinds()[Kind].Units.size())
        Text = Kinds()[Kind].Units[Unit].Symbol;
    else
        Text = "Err";
}

double ConvertToDisplayUnit(uint8_t Kind, double Value)
{
    // The top bit of the kind is dropped, so 0x81 is treated as kind 1.
    Kind &= 0x7F;
    switch (Kind) {
    case 0:
        return Value;
    case 10:
        ByUnit(9, Value);
        return PerHectare(Value) ? Value : 0;
    case 12:
        // The numerator is converted first, then the area. 10 m³ per hectare shown in ft³ and
        // acres is 353.15 / 2.471, about 142.9.
        ByUnit(11, Value);
        return PerHectare(Value) ? Value : 0;
    case 13:
        return PerHectare(Value) ? Value : 0;
    case 16: {
        const uint8_t unit = State().Units[3];
        // A value per area grows with the area unit, hence the division: 5 per m² is 5 / 1e-6 =
        // 5,000,000 per km².
        return unit < 4 ? Value / PerAreaDivisor[unit] : 0;
    }
    case 17: {
        const uint8_t unit = State().Units[11];
        return unit < 2 ? Value / PerVolumeDivisor[unit] : 0;
    }
    case 20:
        ByUnit(19, Value);
        return PerMetre(Value) ? Value : 0;
    default:
        if (HasUnits(Kind) && ByUnit(Kind, Value))
            return Value;
        // Reached by kinds with neither units nor a case above, such as 15 or anything over 20,
        // and by a stored unit index outside the list.
        return 0;
    }
}

void FormatInDisplayUnit(uint8_t Kind, int32_t Decimals, std::string& Text, double Value)
{
    Kind &= 0x7F;
    int32_t extra;
    // Without a usable unit Text keeps the caller's content, so the caller can preset a fallback.
    if (!ExtraDecimals(Kind, extra))
        return;
    // The unit's decimals add to the caller's: 1.5 of kind 1 in kilometres with Decimals 0 is
    // written with 2 decimals, in metres as 1500 with none.
    Text = FloatToStrDigits(Decimals + extra, ffFixed, 15, ConvertToDisplayUnit(Kind, Value));
}
