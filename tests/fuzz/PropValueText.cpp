// fuzz-links: itemframework
// Whatever a user types into a property field: every parser answers a value or its "not found"
// answer, never a crash, and the answers stay within their ranges.
#include "itemframework/items/KCPropValues.h"
#include "platform/graphics/ColorText.h"
#include "platform/core/StringList.h"
#include "platform/core/Variant.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string s(reinterpret_cast<const char*>(data), size);
    ParseBooleanText(s, 15);
    ParseBooleanText(s, 16);
    const int32_t color = ParseColor(s);
    if (color < -1 || color > 0xFFFFFF)
        __builtin_trap();
    const double month = ParseMonthYear(s);
    // Year 1 to year 9999, the dates the platform reads at all.
    if (month != -1.0 && !(month >= -693593.0 && month < 2958466.0))
        __builtin_trap();
    TStringList list;
    list.Add("Low");
    list.Add("High");
    list.Add(s.substr(0, s.size() / 2));
    const int32_t entry = FindListEntry(s, list);
    if (entry < -1 || entry >= list.Count())
        __builtin_trap();
    TColor c = 0;
    TryStringToColor(s, c);
    const TVariant v(s);
    double d = 0;
    v.TryAsDouble(d);
    try {
        v.AsBoolean();
    } catch (const EVariantError&) {
    }
    return 0;
}
