#pragma once

// Cutting an NMEA-0183 byte stream into sentences, and checking and splitting one sentence.
// A sentence runs from "$" to the carriage return of a CR LF pair:
//
//     $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47<CR><LF>
//
// Nothing here depends on Qt; the receiver feeds the bytes it reads.

#include "gps/KCGPSInterfaces.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class TNMEAFramer {
public:
    // The buffer never holds more than this; bytes that would overflow it empty it instead.
    static constexpr size_t MaxBuffer = 1024;

    // Appends Bytes and hands every completed sentence (without "$" and CR LF) to Sink, in
    // order. A "$" starts one sentence only: a later CR LF without a new "$" yields nothing.
    template <class TSink> void Append(std::string_view Bytes, TSink&& Sink);

    const std::string& Buffer() const { return FBuffer; }
    void Clear();

private:
    std::string FBuffer;
    // Index of the "$" of the sentence not yet completed, npos when there is none.
    size_t FDollar = std::string::npos;
    // Where the next scan starts: everything before it has been looked at.
    size_t FScanned = 0;
};

template <class TSink> void TNMEAFramer::Append(std::string_view Bytes, TSink&& Sink)
{
    if (FBuffer.size() + Bytes.size() > MaxBuffer) {
        Clear();
        return;
    }
    FBuffer.append(Bytes);
    const char* const p = FBuffer.data();
    const size_t n = FBuffer.size();
    size_t done = 0; // text before this index is used up
    size_t i = FScanned;
    while (i < n) {
        // Up to the next line feed, the last "$" is the one that counts.
        const void* found = std::memchr(p + i, '\n', n - i);
        const size_t lf = found ? size_t(static_cast<const char*>(found) - p) : n;
        if (const void* d = memrchr(p + i, '$', lf - i))
            FDollar = size_t(static_cast<const char*>(d) - p);
        if (!found)
            break;
        i = lf + 1;
        // FDollar < lf - 1 here when the character before the line feed is the CR.
        if (FDollar == std::string::npos || lf == 0 || p[lf - 1] != '\r')
            continue;
        const size_t start = FDollar + 1;
        FDollar = std::string::npos;
        done = i;
        Sink(std::string_view(p + start, lf - 1 - start));
    }
    const size_t keep = FDollar != std::string::npos ? FDollar : done;
    FBuffer.erase(0, keep);
    if (FDollar != std::string::npos)
        FDollar = 0;
    FScanned = FBuffer.size();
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
