#pragma once

#include "platform/core/StringList.h"

#include <initializer_list>
#include <string>
#include <vector>

// The strings of a list, for comparing with an expected vector in a test.
inline std::vector<std::string> Strings(const TStringList& List)
{
    std::vector<std::string> out;
    for (int i = 0; i < List.Count(); ++i)
        out.push_back(List[i]);
    return out;
}

inline void SetStrings(TStringList& List, std::initializer_list<const char*> Lines)
{
    List.Clear();
    for (const char* line : Lines)
        List.Add(line);
}
