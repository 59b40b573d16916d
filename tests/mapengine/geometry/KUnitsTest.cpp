/*
 * Checks conversion, formatting and naming of values by kind and by the unit chosen for that kind.
 * The choices are shared by the whole process: a setter changes what later conversions and formats
 * return, which is why the fixture resets them before and after each test. Simple kinds use one
 * factor from a table, while compound kinds such as 10, 12 and 20 combine the choices of two other
 * kinds. Results are judged by factor, by the number of decimals and by whether the output text
 * was written at all.
 */
#include "mapengine/geometry/KUnits.h"

#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Every test starts from the default units and leaves them so.
class KUnits : public ::testing::Test {
protected:
    void SetUp() override { ResetDisplayUnits(); }
    void TearDown() override { ResetDisplayUnits(); }

    // The starting text tells a call that writes nothing apart from one that writes an empty
    // string.
    static std::string Format(uint8_t Kind, int32_t Decimals, double Value)
    {
        std::string text = "untouched";
        FormatInDisplayUnit(Kind, Decimals, text, Value);
        return text;
    }
    static std::string Name(uint8_t Kind, uint8_t Unit)
    {
        std::string text = "untouched";
        UnitName(Kind, Unit, text);
        return text;
    }
};

// Counts the characters after the current decimal separator, so "2.500" gives 5 - 1 - 1 = 3. Text
// without a separator has 0 decimals.
int32_t DecimalsOf(const std::string& Text)
{
    const size_t dot = Text.find(FormatSettings().DecimalSeparator);
    return dot == std::string::npos ? 0 : int32_t(Text.size() - dot - 1);
}

constexpr double Acre = 4046.8564224; // m², the international acre

} // namespace

TEST_F(KUnits, EveryKindAndUnit)
{
    // The factor is the display value of 1 base unit; extra is the decimals beyond the caller's.
    const struct {
        // The pair selects one table row. The decimals asked for are raised by extra, so
        // kilometres with 1 requested show 1 + 2 = 3.
        uint8_t kind, unit;
        const char* symbol;
        double factor;
        int32_t extra;
    } cases[] = {
        {1, 0, "m", 1000, 0},
        {1, 1, "km", 1, 2},
        {1, 2, "miles", 0.621371192237334, 2},
        {1, 3, "ft", 3280.839895013123, 0},
        {2, 0, "m", 1, 0},
        {2, 1, "km", 0.001, 2},
        {2, 2, "miles", 0.000621371192237334, 2},
        {2, 3, "ft", 3.280839895013123, 0},
        {3, 0, "m\u00b2", 1, 0},
        {3, 1, "km\u00b2", 1e-6, 3},
        {3, 2, "ha", 1e-4, 2},
        {3, 3, "acres", 1 / Acre, 2},
        {4, 0, "mas", 1, 0},
        {4, 1, "fas", 3.2808398950131235, 2},
        {5, 0, "cm", 1, 0},
        {5, 1, "m", 0.01, 2},
        {5, 2, "ft", 0.032808398950131235, 2},
        {5, 3, "in", 0.3937007874015748, 0},
        {6, 0, "mm", 1, 0},
        {6, 1, "cm", 0.1, 1},
        {6, 2, "m", 0.001, 2},
        {6, 3, "in", 0.03937007874015748, 1},
        {6, 4, "ft", 0.0032808398950131235, 2},
        {7, 0, "mm", 1, 0},
        {7, 1, "cm", 0.1, 1},
        {7, 2, "in", 0.03937007874015748, 1},
        {8, 0, "cm", 0.1, 0},
        {8, 1, "m", 0.001, 2},
        {8, 2, "in", 0.03937007874015748, 1},
        {8, 3, "ft", 0.0032808398950131235, 1},
        {9, 0, "dm\u00b2", 0.01, 3},
        {9, 1, "m\u00b2", 1, 2},
        {9, 2, "ft\u00b2", 0.09290304, 2},
        {11, 0, "m\u00b3", 1, 3},
        {11, 1, "ft\u00b3", 35.31466672148859, 2},
        {14, 0, "mm/annum", 1, 0},
        {14, 1, "in/annum", 0.03937007874015748, 2},
        {18, 0, "Radians", 1, 4},
        {18, 1, "Degrees", 57.29577951308232, 1},
        {19, 0, "kg", 1, 1},
        {19, 1, "lb", 2.2046, 1},
        {19, 2, "tonne", 0.001, 4},
        {19, 3, "tons (UK/long)", 0.000984251968503937, 4},
        {19, 4, "tons (US/short)", 0.0011025358324145535, 4},
    };
    for (const auto& c : cases) {
        SetDisplayUnit(c.kind, c.unit);
        EXPECT_EQ(GetDisplayUnit(c.kind), c.unit);
        EXPECT_EQ(Name(c.kind, c.unit), c.symbol) << int(c.kind) << "/" << int(c.unit);
        // The tolerance scales with the factor, since the factors run from 1e-6 to above 3000 and
        // one fixed limit would not suit both ends.
        EXPECT_NEAR(ConvertToDisplayUnit(c.kind, 1.0), c.factor, c.factor * 1e-14)
            << int(c.kind) << "/" << int(c.unit);
        EXPECT_EQ(DecimalsOf(Format(c.kind, 1, 1.0)), 1 + c.extra)
            << int(c.kind) << "/" << int(c.unit);
        // One past the table: nothing converts, the text stays, the name is "Err".
        SetDisplayUnit(c.kind, 5);
        EXPECT_EQ(ConvertToDisplayUnit(c.kind, 1.0), 0) << int(c.kind);
        EXPECT_EQ(Format(c.kind, 1, 1.0), "untouched") << int(c.kind);
        EXPECT_EQ(Name(c.kind, 5), "Err") << int(c.kind);
    }
}

TEST_F(KUnits, Defaults)
{
    const std::pair<uint8_t, uint8_t> defaults[] = {{1, 1}, {2, 0},  {3, 2},  {4, 0},  {5, 1},
                                                    {6, 1}, {7, 0},  {8, 1},  {9, 1},  {11, 0},
                                                    {14, 0}, {18, 1}, {19, 0}};
    for (const auto& [kind, unit] : defaults)
        EXPECT_EQ(GetDisplayUnit(kind), unit) << int(kind);
    // These getters agree with the defaults of kinds 1 and 3 in the table above.
    EXPECT_EQ(GetDistanceUnit(), 1);
    EXPECT_EQ(GetAreaUnit(), 2);
    EXPECT_EQ(GetCurrencySymbol(), "NZ$");

    EXPECT_EQ(ConvertToDisplayUnit(1, 2.5), 2.5);
    EXPECT_EQ(Format(1, 1, 2.5), "2.500");
    EXPECT_EQ(Name(1, 1), "km");
    // 25000 m² / 10000 is 2.5, and hectares add 2 decimals to the 1 requested.
    EXPECT_EQ(Format(3, 1, 25000), "2.500"); // 2.5 ha

    // The separator is global too, but the fixture does not reset it, so the test puts it back
    // itself.
    const char old = FormatSettings().DecimalSeparator;
    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(Format(1, 1, 2.5), "2,500"); // display units keep the locale's separator
    FormatSettings().DecimalSeparator = old;
}

TEST_F(KUnits, AcreIsTheInternationalAcre)
{
    SetAreaUnit(3);
    EXPECT_NEAR(ConvertToDisplayUnit(3, Acre), 1.0, 1e-15);
    EXPECT_EQ(Format(3, 1, Acre), "1.000");
    // 25000 / 4046.8564224 is about 6.1776, shown with 1 + 2 decimals.
    EXPECT_EQ(Format(3, 1, 25000), "6.178");
    // Per area (16): a value per m² per acre; per hectare (13): a value per ha per acre.
    EXPECT_NEAR(ConvertToDisplayUnit(16, 1.0), Acre, 1e-9);
    // A value per hectare shrinks when given per acre, because an acre is about 0.4047 ha.
    EXPECT_NEAR(ConvertToDisplayUnit(13, 1.0), Acre / 10000, 1e-15);
}

TEST_F(KUnits, KindsWithoutUnits)
{
    // Kind 0 has an empty name and not "Err". It also passes values through unchanged and formats
    // them with just the decimals requested.
    EXPECT_EQ(Name(0, 3), "");
    EXPECT_EQ(Name(10, 0), "Err");
    for (uint8_t kind : {10, 12, 13, 15, 16, 17, 20, 21, 200})
        EXPECT_EQ(Name(kind, 0), "Err") << int(kind);
    EXPECT_EQ(ConvertToDisplayUnit(0, 12.5), 12.5);
    EXPECT_EQ(Format(0, 2, 12.5), "12.50");
    // Kinds without a conversion return 0 and leave the text alone, so a caller has to fill the
    // text beforehand if it will be shown.
    EXPECT_EQ(ConvertToDisplayUnit(15, 12.5), 0);
    EXPECT_EQ(Format(15, 2, 12.5), "untouched");
    EXPECT_EQ(ConvertToDisplayUnit(21, 12.5), 0);
    EXPECT_EQ(Format(21, 2, 12.5), "untouched");
    // Only the low seven bits of the kind count.
    EXPECT_EQ(ConvertToDisplayUnit(128 + 1, 2.5), 2.5);
    // A kind without a choice keeps no unit.
    SetDisplayUnit(10, 3);
    EXPECT_EQ(GetDisplayUnit(10), 0);

    // The setter does not fall back to a valid unit: 5 takes effect, and conversions then give 0
    // until another unit is set.
    SetDistanceUnit(5);
    EXPECT_EQ(ConvertToDisplayUnit(1, 2.5), 0);
    EXPECT_EQ(Format(1, 1, 2.5), "untouched");

    SetCurrencySymbol("\u20ac");
    EXPECT_EQ(GetCurrencySymbol(), "\u20ac");
    ResetDisplayUnits();
    EXPECT_EQ(GetCurrencySymbol(), "NZ$");
}

TEST_F(KUnits, CompoundKindsInTwoSteps)
{
    // The five choices belong to kinds 9, 3, 11, 19 and 5 of the first table. For kind 20 with
    // mass 2 and length 2, 1 kg/m becomes 0.001 tonne per 3.2808 ft, or about 0.0003048. An
    // invalid first unit leaves the value as it is for the second step, while an invalid second
    // unit makes the result 0.
    const struct {
        uint8_t kind;
        uint8_t smallArea, area, volume, mass, length;
        double factor;
        int32_t extra; // -1: the text stays
    } cases[] = {
        // 10: by the small-area unit, then per hectare in the area unit.
        {10, 1, 2, 0, 0, 1, 1, 3},
        {10, 0, 2, 0, 0, 1, 0.01, 3},
        {10, 1, 0, 0, 0, 1, 1e-4, 3},
        {10, 1, 1, 0, 0, 1, 100, 3},
        {10, 2, 3, 0, 0, 1, 0.09290304 * Acre / 10000, 2},
        {10, 7, 2, 0, 0, 1, 1, 3}, // first step outside its table: unchanged
        {10, 1, 7, 0, 0, 1, 0, -1},
        // 12: by the volume unit, then per hectare.
        {12, 1, 2, 1, 0, 1, 35.31466672148859, 1},
        {12, 1, 0, 0, 0, 1, 1e-4, 0},
        {12, 1, 3, 9, 0, 1, Acre / 10000, 1},
        // 13: per hectare only.
        {13, 1, 1, 0, 0, 1, 100, 0},
        {13, 1, 0, 0, 0, 1, 1e-4, 3},
        // 16: per area unit; 17: per volume unit.
        {16, 1, 1, 0, 0, 1, 1e6, 2},
        {16, 1, 0, 0, 0, 1, 1, 0},
        {16, 1, 2, 0, 0, 1, 1e4, 2},
        {17, 1, 2, 1, 0, 1, 1 / 35.31466672148859, 2},
        {17, 1, 2, 2, 0, 1, 0, -1},
        // 20: by the mass unit, then per metre in the length unit of kind 5.
        {20, 1, 2, 0, 1, 1, 2.2046, 1},
        {20, 1, 2, 0, 0, 0, 0.01, 1},
        {20, 1, 2, 0, 2, 2, 0.001 / 3.2808398950131235, 4},
        {20, 1, 2, 0, 0, 3, 1 / 39.37007874015748, 1},
        {20, 1, 2, 0, 9, 1, 1, -1}, // mass unit outside: unchanged value, no decimals
        {20, 1, 2, 0, 0, 9, 0, 1},
    };
    for (const auto& c : cases) {
        // Setting the five units on each pass keeps a case from inheriting a choice from the one
        // before.
        SetSmallAreaUnit(c.smallArea);
        SetAreaUnit(c.area);
        SetVolumeUnit(c.volume);
        SetMassUnit(c.mass);
        SetLengthUnit(c.length);
        const std::string where = std::to_string(c.kind) + " " + std::to_string(c.smallArea) +
                                  std::to_string(c.area) + std::to_string(c.volume) +
                                  std::to_string(c.mass) + std::to_string(c.length);
        // With an expected factor of 0 the tolerance is 0 as well, so the result has to be exactly
        // 0.
        EXPECT_NEAR(ConvertToDisplayUnit(c.kind, 1.0), c.factor, std::fabs(c.factor) * 1e-14)
            << where;
        if (c.extra < 0)
            EXPECT_EQ(Format(c.kind, 1, 1.0), "untouched") << where;
        else
            EXPECT_EQ(DecimalsOf(Format(c.kind, 1, 1.0)), 1 + c.extra) << where;
    }
}
