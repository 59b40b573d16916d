// fuzz-links: platform
// A stored password value from a data file is a well-formed hash or refused, never a crash.
#include "platform/system/PasswordHash.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string Stored(reinterpret_cast<const char*>(data), size);
    // Only the parse: checking a password costs the hash's own iterations.
    if (IsPasswordHash(Stored) && Stored.rfind("pbkdf2-sha256$", 0) != 0)
        __builtin_trap();
    return 0;
}
