#pragma once

// The display text of one property value and the comparison of two items by one property,
// both read through the typed getters.

#include <cstdint>
#include <string>

class TKCItem;

// "[Index Error]" for an index outside the class's properties; never raises for a good one.
std::string FormatPropertyValue(TKCItem* Item, int32_t Index);
// Negative when A sorts first; 0 for items that cannot be compared by that index.
double CompareItemsByProperty(TKCItem* A, TKCItem* B, int32_t Index);
