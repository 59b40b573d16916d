#pragma once

// Values held in fixed base units shown in the units the user chose, with each unit's symbol
// and a number of decimals that suits it.
//
//     SetAreaUnit(3);                               // acres
//     std::string text, unit;
//     FormatInDisplayUnit(3, 1, text, 25000);       // m² in, "6.178" out
//     UnitName(3, GetAreaUnit(), unit);             // "acres"
//
// Kinds (base unit; units by number, the default first):
//   0 plain number        1 distance, km        2 length, m          3 area, m²
//   4 height above sea, m 5 length, cm          6 length, mm         7 length, mm
//   8 length, mm          9 small area          11 volume, m³        14 mm per year
//   18 angle, radians     19 mass, kg
// Kinds 10, 12, 13, 16, 17 and 20 are compound and use the units of other kinds; 15 has none.
// The current unit of each kind is global state the product's preferences set.

#include <cstdint>
#include <string>

// The current unit of a kind that has a choice of units; 0 for the other kinds. Only the low
// seven bits of Kind count.
uint8_t GetDisplayUnit(uint8_t Kind);
// Ignored for a kind without a choice of units.
void SetDisplayUnit(uint8_t Kind, uint8_t Unit);
// Every kind back at its default unit and the currency symbol at "NZ$".
void ResetDisplayUnits();

// The units the product's preferences name: distance (kind 1: 0 m, 1 km, 2 miles, 3 ft), area
// (kind 3: 0 m², 1 km², 2 ha, 3 acres), length (kind 5), small area (kind 9), volume (kind 11)
// and mass (kind 19).
inline uint8_t GetDistanceUnit() { return GetDisplayUnit(1); }
inline void SetDistanceUnit(uint8_t Unit) { SetDisplayUnit(1, Unit); }
inline uint8_t GetAreaUnit() { return GetDisplayUnit(3); }
inline void SetAreaUnit(uint8_t Unit) { SetDisplayUnit(3, Unit); }
inline uint8_t GetLengthUnit() { return GetDisplayUnit(5); }
inline void SetLengthUnit(uint8_t Unit) { SetDisplayUnit(5, Unit); }
inline uint8_t GetSmallAreaUnit() { return GetDisplayUnit(9); }
inline void SetSmallAreaUnit(uint8_t Unit) { SetDisplayUnit(9, Unit); }
inline uint8_t GetVolumeUnit() { return GetDisplayUnit(11); }
inline void SetVolumeUnit(uint8_t Unit) { SetDisplayUnit(11, Unit); }
inline uint8_t GetMassUnit() { return GetDisplayUnit(19); }
inline void SetMassUnit(uint8_t Unit) { SetDisplayUnit(19, Unit); }

// Default "NZ$".
const std::string& GetCurrencySymbol();
void SetCurrencySymbol(const std::string& Symbol);

// The unit's symbol; empty for kind 0; "Err" for a kind or unit without one (the compound kinds
// among them).
void UnitName(uint8_t Kind, uint8_t Unit, std::string& Text);

// Value, in the kind's base unit, in the kind's current unit; 0 when that unit is not one of the
// kind's, for kind 15 and for kinds above 20.
double ConvertToDisplayUnit(uint8_t Kind, double Value);

// The converted value written fixed-point with the locale's decimal separator and Decimals plus
// the unit's own extra decimals. Text stays as it was when the current unit is not one of the
// kind's, and for kind 15.
void FormatInDisplayUnit(uint8_t Kind, int32_t Decimals, std::string& Text, double Value);
