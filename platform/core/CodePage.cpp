/*
 * Checks, decodes, encodes and repairs UTF-8, with Windows-1252 as the reading for bytes that do
 * not fit. One strict decoder decides what is well formed, and both the validity test and the
 * stepping function rely on it, so they agree on where a sequence ends. Whole strings are either
 * converted at once when invalid, or repaired sequence by sequence.
 */
#include "platform/core/CodePage.h"

#include <cstdint>
#include <cstring>

namespace {

// 0x80 to 0x9F; the five holes of the code page map to the C1 controls of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The length of the well-formed sequence at Text[Pos] with its code point, 0 when malformed.
size_t DecodeAt(std::string_view Text, size_t Pos, char32_t& CodePoint)
{
    // Pos must lie inside Text, since the first byte is read without a check.
    const auto* p = reinterpret_cast<const unsigned char*>(Text.data()) + Pos;
    const size_t left = Text.size() - Pos;
    const unsigned char c = p[0];
    if (c < 0x80) {
        CodePoint = c;
        return 1;
    }
    size_t n;
    char32_t cp;
    char32_t least;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, cp = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, cp = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, cp = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    // The least value rejects overlong forms: E0 80 80 decodes to 0, below 0x800. CodePoint is
    // written only on success.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    CodePoint = cp;
    return n;
}

} // namespace

char32_t Cp1252ToUnicode(unsigned char C)
{
    return C >= 0x80 && C < 0xA0 ? char32_t(kHigh[C - 0x80]) : char32_t(C);
}

void AppendUtf8(std::string& Out, char32_t CodePoint)
{
    const char32_t cp = CodePoint;
    if (cp < 0x80) {
        Out += char(cp);
    } else if (cp < 0x800) {
        Out += char(0xC0 | (cp >> 6));
        Out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        Out += char(0xE0 | (cp >> 12));
        Out += char(0x80 | ((cp >> 6) & 0x3F));
        Out += char(0x80 | (cp & 0x3F));
    } else {
        Out += char(0xF0 | (cp >> 18));
        Out += char(0x80 | ((cp >> 12) & 0x3F));
        Out += char(0x80 | ((cp >> 6) & 0x3F));
        Out += char(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view Text)
{
    size_t i = 0;
    const size_t n = Text.size();
    // Names, tags and numbers are nearly always plain ASCII: eight bytes at a time.
    for (;;) {
        while (i + 8 <= n) {
            uint64_t word;
            // Copying avoids an unaligned read. The mask tests the top bit of each byte, so byte
            // order does not matter.
            std::memcpy(&word, Text.data() + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        while (i < n && static_cast<unsigned char>(Text[i]) < 0x80)
            ++i;
        if (i >= n)
            return true;
        // Here Text[i] is not ASCII. After a good sequence the outer loop goes back to the
        // eight-byte steps.
        char32_t cp;
        const size_t len = DecodeAt(Text, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
}

std::string Cp1252ToUtf8(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size() + Text.size() / 2);
    for (unsigned char c : Text)
        AppendUtf8(out, Cp1252ToUnicode(c));
    return out;
}

std::string RepairUtf8(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size() + 8);
    size_t i = 0;
    while (i < Text.size())
        AppendUtf8(out, NextCodePoint(Text, i));
    return out;
}

std::string_view Utf8Prefix(std::string_view Text, size_t MaxBytes)
{
    if (Text.size() <= MaxBytes)
        return Text;
    // Text is longer than MaxBytes, so Text[cut] exists. For "a" followed by E2 82 AC and a limit
    // of 3, cut moves from 3 to 1 and the result is "a". The view still points into the caller's
    // text.
    size_t cut = MaxBytes;
    // Back over continuation bytes to the start of the character that would be cut.
    while (cut > 0 && (static_cast<unsigned char>(Text[cut]) & 0xC0) == 0x80)
        --cut;
    return Text.substr(0, cut);
}

// The choice is made for the whole string: one malformed byte makes even its valid sequences be
// read as single bytes. A second call changes nothing, because the result of the first is valid.
void MakeUtf8(std::string& Text)
{
    if (!IsValidUtf8(Text))
        Text = Cp1252ToUtf8(Text);
}

// Pos must be below Text.size(). It moves by at least one byte, which is what lets RepairUtf8
// finish.
char32_t NextCodePoint(std::string_view Text, size_t& Pos)
{
    char32_t cp;
    const size_t len = DecodeAt(Text, Pos, cp);
    if (len == 0) {
        cp = Cp1252ToUnicode(static_cast<unsigned char>(Text[Pos]));
        ++Pos;
        return cp;
    }
    Pos += len;
    return cp;
}
