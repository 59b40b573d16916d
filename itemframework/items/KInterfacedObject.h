#pragma once

// Interface identifiers and the base of the framework's interfaced objects, whose reference
// counting is switched off: their owners free them.

#include <cstdint>

struct TGUID {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    uint8_t D4[8] = {};
    friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
};

constexpr int32_t S_OK = 0;
constexpr int32_t E_NOINTERFACE = int32_t(0x80004002u);

class TKInterfacedObject {
public:
    virtual ~TKInterfacedObject() = default;
    // S_OK with Obj set when the object implements the interface; the base knows none.
    virtual int32_t QueryInterface(const TGUID& IID, void** Obj);
    // Never free the object.
    int32_t _AddRef() { return 1; }
    int32_t _Release() { return 1; }
};
