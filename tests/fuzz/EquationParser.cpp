// fuzz-links: itemframework
// Equation texts come from users and from stored formulas and data views: whatever the bytes,
// parsing and evaluating must end in a value or an error text.
#include "itemframework/equations/EquationParser.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static double cell = 2.5;
    static const int16_t small = -7;
    // Wide enough for every pointer type, with bytes that are no proper number of most of them.
    alignas(16) static const unsigned char raw[16] = {
        0xff, 0x7f, 0x00, 0x80, 0x01, 0xfe, 0x3c, 0xc3, 0x55, 0xaa, 0x12, 0x34, 0, 0, 0, 0};
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Names resolve by their first letter, so every way of resolving gets exercised.
    TEquationParser parser([](const std::string& Name, int32_t, uint8_t& Kind, double& Value,
                              const void*& Ptr, uint8_t& PtrType, TEPValueGetter& Getter) {
        Kind = 0;
        switch (Name.empty() ? 0 : Name[0]) {
        case 'A':
            Kind = epoConstant;
            Value = 0;
            break;
        case 'B':
            Kind = epoPointer;
            PtrType = epptDouble;
            Ptr = &cell;
            break;
        case 'C':
            Kind = epoPointer;
            PtrType = epptInt16;
            Ptr = &small;
            break;
        case 'D':
            Kind = epoPointer;
            PtrType = uint8_t(Name.size());
            Ptr = Name.size() % 2 ? nullptr : raw;
            break;
        case 'E':
            Kind = epoGetter;
            Getter = [](const std::string& N, int32_t, bool& Failed) {
                Failed = N.size() % 3 == 0;
                return double(N.size());
            };
            break;
        case 'G':
            Kind = uint8_t(Name.size());
            Value = -1;
            break;
        default:
            break;
        }
    });
    parser.OnExtFunction = [](uint8_t Code, const std::string& ArgText, bool& Failed) {
        Failed = ArgText.size() % 2 != 0;
        return Code == epcEntCnt ? double(ArgText.size()) : 1e300;
    };
    parser.SetEquation(text);
    if (parser.Parsed()) {
        parser.ResolveVariables();
        parser.EvaluateEquation();
        parser.EvaluateEquation();
    } else {
        parser.EvaluateEquation();
    }
    return 0;
}
