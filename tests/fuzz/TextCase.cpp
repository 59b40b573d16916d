// fuzz-links: itemframework
// Any bytes, as a string read from a file: taken as UTF-8 or Windows-1252 they become valid
// UTF-8, and letter case over them stays within the text, never crashing or reading past it.
#include "itemframework/text/KCTextCase.h"
#include "platform/core/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string Raw(reinterpret_cast<const char*>(data), size);
    std::string Text = Raw;
    MakeUtf8(Text);
    if (!IsValidUtf8(Text) || (IsValidUtf8(Raw) && Text != Raw))
        std::abort();
    const std::string Repaired = RepairUtf8(Raw);
    if (!IsValidUtf8(Repaired) || (IsValidUtf8(Raw) && Repaired != Raw))
        std::abort();
    size_t Pos = 0, Count = 0;
    while (Pos < Raw.size()) {
        const size_t Before = Pos;
        NextCodePoint(Raw, Pos);
        if (Pos <= Before || Pos > Raw.size())
            std::abort();
        ++Count;
    }
    // Stray bytes count as the characters the repair makes of them.
    const std::string Upper = UpCaseText(Raw);
    if (!SameText(Upper, Raw) || !SameText(Raw, Repaired) || CompareText(Raw, Upper) != 0)
        std::abort();
    // The first half is found in the whole.
    const std::string Half(Utf8Prefix(Repaired, Repaired.size() / 2));
    if (!Half.empty() && FindTextNoCase(Upper, Half) == std::string::npos)
        std::abort();
    return int(Count & 0);
}
