// fuzz-links: platform
// A stored password value from a data file is a well-formed hash or refused, never a crash;
// the input is the password typed, a line break, and the stored value. A stored value that
// lets a password through is one the parser calls a hash. Checking costs the hash's own
// iterations, so only values of few iterations are checked.
#include "platform/system/PasswordHash.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    const std::string typed = cut == std::string::npos ? "" : input.substr(0, cut);
    const std::string stored = cut == std::string::npos ? input : input.substr(cut + 1);
    const bool isHash = IsPasswordHash(stored);
    if (isHash && stored.rfind("pbkdf2-sha256$", 0) != 0)
        __builtin_trap();
    const std::string prefix = "pbkdf2-sha256$";
    if (stored.rfind(prefix, 0) == 0) {
        const size_t end = stored.find('$', prefix.size());
        const std::string count = stored.substr(prefix.size(), end - prefix.size());
        if (!count.empty() && count.size() <= 4 &&
            count.find_first_not_of("0123456789") == std::string::npos &&
            std::stoi(count) <= 2000 && VerifyPassword(typed, stored) && !isHash)
            __builtin_trap();
    }
    return 0;
}
