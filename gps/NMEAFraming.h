#pragma once

// Cutting an NMEA-0183 byte stream into sentences, and checking and splitting one sentence.
// A sentence runs from "$" to the carriage return of a CR LF pair:
//
//     $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47<CR><LF>
//
// Nothing here depends on Qt; the receiver feeds the bytes it reads.

#include "gps/KCGPSInterfaces.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class TNMEAFramer {
public:
    // The buffer never holds more than this; bytes that would overflow it empty it instead.
    static constexpr size_t MaxBuffer = 1024;

    // Appends Bytes and hands every completed sentence (without "$" and CR LF) to Sink, in
    // order. A "$" starts one sentence only: a later CR LF without a new "$" yields nothing.
    template <class TSink> void Append(std::string_view Bytes, TSink&& Sink);

    // The text held for the next sentence.
    std::string_view Buffer() const
    {
        return std::string_view(FBuffer).substr(FStart);
    }
    void Clear();

private:
    // Text before FStart is used up; it is moved out only when the room runs short, so that
    // most appends move nothing.
    std::string FBuffer;
    size_t FStart = 0;
    // Index of the "$" of the sentence not yet completed, npos when there is none.
    size_t FDollar = std::string::npos;
};

// 0x80 in each byte of W that is C, 0 in every other byte.
inline uint64_t NMEABytesOf(uint64_t W, char C)
{
    constexpr uint64_t Ones = 0x0101010101010101ull;
    constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t x = W ^ (Ones * uint8_t(C));
    return ~(((x & Low7) + Low7) | x | Low7);
}

template <class TSink> void TNMEAFramer::Append(std::string_view Bytes, TSink&& Sink)
{
    if (FBuffer.size() - FStart + Bytes.size() > MaxBuffer) {
        Clear();
        return;
    }
    if (FBuffer.size() + Bytes.size() > 2 * MaxBuffer) {
        FBuffer.erase(0, FStart);
        if (FDollar != std::string::npos)
            FDollar -= FStart;
        FStart = 0;
    }
    // Everything held has been looked at, so the new bytes are all there is to scan. They are
    // read where the caller has them: read back from the buffer just written, each wide load
    // would wait for the copy's stores.
    const size_t base = FBuffer.size();
    FBuffer.append(Bytes);
    const char* const p = FBuffer.data();
    const char* const q = Bytes.data();
    const size_t n = Bytes.size();
    size_t done = FStart; // text before this index of the buffer is used up
    // One pass over the new bytes: a "$" starts a sentence (the last one before a line feed
    // counts), a line feed after a CR ends it.
    auto at = [&](size_t J) {
        const size_t I = base + J;
        if (q[J] == '$') {
            FDollar = I;
        } else if (FDollar != std::string::npos && I > 0 && p[I - 1] == '\r') {
            // FDollar < I - 1 here, as p[I - 1] is the CR.
            const size_t start = FDollar + 1;
            FDollar = std::string::npos;
            done = I + 1;
            Sink(std::string_view(p + start, I - 1 - start));
        }
    };
    size_t j = 0;
#if defined(__SSE2__)
    // Sixteen bytes a compare: the marks of both characters come out lowest address first.
    const __m128i dollars = _mm_set1_epi8('$'), feeds = _mm_set1_epi8('\n');
    for (; j + 16 <= n; j += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + j));
        for (unsigned m = unsigned(_mm_movemask_epi8(
                 _mm_or_si128(_mm_cmpeq_epi8(w, dollars), _mm_cmpeq_epi8(w, feeds))));
             m != 0; m &= m - 1)
            at(j + size_t(std::countr_zero(m)));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; j + 8 <= n; j += 8) {
            uint64_t w;
            std::memcpy(&w, q + j, 8);
            for (uint64_t m = NMEABytesOf(w, '$') | NMEABytesOf(w, '\n'); m != 0; m &= m - 1)
                at(j + size_t(std::countr_zero(m) >> 3));
        }
    }
    for (; j < n; ++j)
        if (q[j] == '$' || q[j] == '\n')
            at(j);
    FStart = FDollar != std::string::npos ? FDollar : done;
    // All used up (or emptied meanwhile): start again at the front.
    if (FStart >= FBuffer.size()) {
        FBuffer.clear();
        FStart = 0;
        FDollar = std::string::npos;
    }
}

// The most fields a sentence may have; a longer one is dropped whole.
constexpr size_t NMEAMaxFields = 63;

// The fields of one sentence as views into its text.
using TNMEAFieldViews = std::vector<std::string_view>;

// Checks Sentence (the text between "$" and the CR) and splits it. False, with nothing
// promised about the outputs, for a sentence to drop: six characters or fewer, the first comma
// not the sixth character, a checksum after "*" that is not the XOR of the characters before it
// in two upper-case hexadecimal digits, or more than 63 fields. A sentence without "*" passes
// unchecked. Talker is the first two characters, ID the next three; Fields are the texts after
// the address field, empty ones kept. The outputs are views into Sentence.
bool NMEACheckAndSplit(std::string_view Sentence, std::string_view& Talker, std::string_view& ID,
                       TNMEAFieldViews& Fields);
