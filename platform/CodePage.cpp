/*
 * Converts text between UTF-8 and Windows-1252 one character at a time. Towards UTF-8, a byte
 * becomes a code point through the table for 0x80 to 0x9F and is then encoded. Towards
 * Windows-1252, a sequence is decoded to a code point and looked up in the same table in reverse,
 * so the two directions agree as long as they share it.
 */
#include "platform/CodePage.h"

namespace {

// 0x80 to 0x9F; the five holes of the code page map to the C1 controls of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

char UnicodeToCp1252(char32_t cp)
{
    // Outside 0x80 to 0x9F the code page equals Latin-1, so the value is the byte.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return char(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return char(0x80 + i);
    return '?';
}

} // namespace

char32_t Cp1252ToUnicode(unsigned char C)
{
    return C >= 0x80 && C < 0xA0 ? char32_t(kHigh[C - 0x80]) : char32_t(C);
}

std::string Cp1252ToUtf8(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size());
    for (unsigned char c : Text)
        AppendUtf8(out, Cp1252ToUnicode(c));
    return out;
}

std::string Utf8ToCp1252(std::string_view Text)
{
    std::string out;
    out.reserve(Text.size());
    size_t i = 0;
    while (i < Text.size()) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
        if (c < 0x80 || extra == 0 || i + size_t(extra) >= Text.size()) {
            out += char(c);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3
        // continuation bytes. E2 82 AC gives 2, then 0x82, then 0x20AC, which is written as byte
        // 0x80.
        char32_t cp = c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(Text[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is copied; the bytes after it are examined afresh.
            out += char(c);
            ++i;
            continue;
        }
        out += UnicodeToCp1252(cp);
        i += size_t(extra) + 1;
    }
    return out;
}
