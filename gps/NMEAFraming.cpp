#include "gps/NMEAFraming.h"

void TNMEAFramer::Clear()
{
    FBuffer.clear();
    FDollar = std::string::npos;
    FScanned = 0;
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
    unsigned sum = 0;
    for (size_t i = 0; i < 5; ++i) {
        // A comma or "*" inside the address field leaves no address to read.
        if (p[i] == ',' || p[i] == '*')
            return false;
        sum ^= static_cast<unsigned char>(p[i]);
    }
    sum ^= ',';
    // One pass: the checksum and the field boundaries together.
    Fields.clear();
    size_t from = 6;
    size_t end = 6;
    for (; end < n; ++end) {
        const char c = p[end];
        if (c == '*')
            break;
        sum ^= static_cast<unsigned char>(c);
        if (c == ',') {
            if (Fields.size() == NMEAMaxFields)
                return false;
            Fields.emplace_back(p + from, end - from);
            from = end + 1;
        }
    }
    if (end < n && (n < end + 3 || !HexDigitMatches(p[end + 1], sum >> 4) ||
                    !HexDigitMatches(p[end + 2], sum)))
        return false;
    if (Fields.size() == NMEAMaxFields)
        return false;
    Fields.emplace_back(p + from, end - from);
    Talker = Sentence.substr(0, 2);
    ID = Sentence.substr(2, 3);
    return true;
}
