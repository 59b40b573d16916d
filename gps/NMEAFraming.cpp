#include "gps/NMEAFraming.h"

#include <bit>
#include <cstdint>
#include <cstring>

void TNMEAFramer::Clear()
{
    FBuffer.clear();
    FStart = 0;
    FDollar = std::string::npos;
}

namespace {

bool HexDigitMatches(char C, unsigned Value)
{
    static const char Digits[] = "0123456789ABCDEF";
    return C == Digits[Value & 0xF];
}

} // namespace

bool NMEACheckAndSplit(std::string_view Sentence, std::string_view& Talker, std::string_view& ID,
                       TNMEAFieldViews& Fields)
{
    const size_t n = Sentence.size();
    const char* const p = Sentence.data();
    if (n <= 6 || p[5] != ',')
        return false;
    unsigned sum = ',';
    for (size_t i = 0; i < 5; ++i) {
        // A "*" inside the address field leaves no address to read.
        if (p[i] == ',' || p[i] == '*')
            return false;
        sum ^= static_cast<unsigned char>(p[i]);
    }
    Fields.clear();
    size_t from = 6;
    size_t i = 6;
    // The fields end at the first "*", found in the same pass. Whole blocks before the block
    // holding it go eight characters at a time (sixteen where the processor compares them
    // so): their XOR folds into the checksum, and the commas among them come out lowest
    // address first. The rest goes a character at a time.
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t folded = 0;
#if defined(__SSE2__)
        const __m128i commas = _mm_set1_epi8(','), stars = _mm_set1_epi8('*');
        __m128i wide = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(w, stars)) != 0)
                break;
            wide = _mm_xor_si128(wide, w);
            for (unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(w, commas))); m != 0;
                 m &= m - 1) {
                const size_t comma = i + size_t(std::countr_zero(m));
                Fields.emplace_back(p + from, comma - from);
                from = comma + 1;
            }
        }
        wide = _mm_xor_si128(wide, _mm_srli_si128(wide, 8));
        std::memcpy(&folded, &wide, 8);
#endif
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (NMEABytesOf(w, '*') != 0)
                break;
            folded ^= w;
            for (uint64_t m = NMEABytesOf(w, ','); m != 0; m &= m - 1) {
                const size_t comma = i + size_t(std::countr_zero(m) >> 3);
                Fields.emplace_back(p + from, comma - from);
                from = comma + 1;
            }
        }
        folded ^= folded >> 32;
        folded ^= folded >> 16;
        folded ^= folded >> 8;
        sum ^= unsigned(folded & 0xFF);
    }
    for (; i < n && p[i] != '*'; ++i) {
        sum ^= static_cast<unsigned char>(p[i]);
        if (p[i] == ',') {
            Fields.emplace_back(p + from, i - from);
            from = i + 1;
        }
    }
    const size_t end = i;
    const bool starred = end < n;
    Fields.emplace_back(p + from, end - from);
    if (Fields.size() > NMEAMaxFields)
        return false;
    if (starred && (n < end + 3 || !HexDigitMatches(p[end + 1], sum >> 4) ||
                   !HexDigitMatches(p[end + 2], sum & 0xF)))
        return false;
    Talker = Sentence.substr(0, 2);
    ID = Sentence.substr(2, 3);
    return true;
}
