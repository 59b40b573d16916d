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

bool NMEACheckAndSplit(std::string_view Sentence, std::string& Talker, std::string& ID,
                       TNMEAFields& Fields)
{
    if (Sentence.size() <= 6 || Sentence.find(',') != 5)
        return false;
    const size_t star = Sentence.find('*');
    if (star != std::string_view::npos) {
        // A "*" inside the address field leaves no address to read.
        if (star < 5)
            return false;
        unsigned sum = 0;
        for (size_t i = 0; i < star; ++i)
            sum ^= static_cast<unsigned char>(Sentence[i]);
        if (Sentence.size() < star + 3 || !HexDigitMatches(Sentence[star + 1], sum >> 4) ||
            !HexDigitMatches(Sentence[star + 2], sum))
            return false;
        Sentence = Sentence.substr(0, star);
    }
    // Reuses the field strings of the last sentence, so a steady stream allocates nothing.
    size_t count = 0;
    size_t pos = 6;
    for (;;) {
        const size_t comma = Sentence.find(',', pos);
        const std::string_view field = Sentence.substr(
            pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        if (count == NMEAMaxFields)
            return false;
        if (count < Fields.size())
            Fields[count].assign(field);
        else
            Fields.emplace_back(field);
        ++count;
        if (comma == std::string_view::npos)
            break;
        pos = comma + 1;
    }
    Fields.resize(count);
    Talker.assign(Sentence.substr(0, 2));
    ID.assign(Sentence.substr(2, 3));
    return true;
}
