#pragma once

// The program's string table: user-visible texts identified by a 16-bit number, reachable by
// number from every subsystem. The library's own texts (ids 65120 to 65279: common
// words, messages, enumeration texts and colour names) are always present; each subsystem adds
// its own ranges with RegisterResStrings before it first asks for one of them.

#include <cstdint>
#include <span>
#include <string>

struct TKResString {
    uint16_t Id;
    const char* Text; // UTF-8
};

// Adds the texts of a table. Registering a text again under the same id does nothing; an id
// that already holds a different text is a programming error and raises TKCException, so two
// subsystems can never silently fight over a number.
void RegisterResStrings(std::span<const TKResString> Texts);

// The text with that id; empty when no table holds it.
std::string LoadResString(uint16_t Id);
bool HasResString(uint16_t Id);
