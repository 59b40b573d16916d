/*
 * Supplies the default interface answer, no interface known, and two helpers that report wrong
 * singleton access by throwing std::runtime_error, so neither of them returns.
 */
#include "itemframework/items/KInterfacedObject.h"

#include "itemframework/items/KSingleton.h"

#include <stdexcept>
#include <string>

int32_t TKInterfacedObject::QueryInterface(const TGUID& IID, void** Obj)
{
    // Clears the output first, so a failed query leaves null there.
    if (Obj)
        *Obj = nullptr;
    return E_NOINTERFACE;
}

void RaiseIllegalInstanceRequest(int32_t Request)
{
    throw std::runtime_error("Illegal request " + std::to_string(Request) + " in AccessInstance");
}

void RaiseAccessThroughInstance(const char* ClassName)
{
    throw std::runtime_error(std::string("Access class ") + ClassName + " through Instance only");
}
