#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// NMEA-0183 sentences from their body (talker, identifier and fields, without "$" and "*"):
// NMEASentence("GPGLL,4916.45,N,12311.12,W,225444,A") gives "$GPGLL,...,A*31\r\n".
inline std::string NMEAChecksum(std::string_view Body)
{
    unsigned sum = 0;
    for (char c : Body)
        sum ^= static_cast<unsigned char>(c);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", sum & 0xFF);
    return hex;
}

inline std::string NMEASentence(std::string_view Body)
{
    std::string s;
    s.reserve(Body.size() + 6);
    s += '$';
    s += Body;
    s += '*';
    s += NMEAChecksum(Body);
    s += "\r\n";
    return s;
}
