// The product's application file code: written into the object-file header of every data file
// of Padrel (the documents, colour schemes, the tides file) and expected when they are read.
#pragma once

#include <cstdint>

constexpr int32_t PDAppFileCode = 0x50616472; // "Padr"
