#pragma once

// Comma text as the framework's string lists read it: items separated by commas or blanks, an
// item in double quotes may hold both (a doubled quote stands for one); control characters and
// blanks around items are skipped. "a, \"b c\",d" -> a | b c | d.

#include <string>
#include <vector>

inline std::vector<std::string> SplitCommaText(const std::string& Text)
{
    std::vector<std::string> items;
    size_t i = 0;
    const size_t n = Text.size();
    auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (i < n && isSpace(Text[i]))
        ++i;
    while (i < n) {
        std::string item;
        if (Text[i] == '"') {
            ++i;
            while (i < n) {
                if (Text[i] == '"') {
                    if (i + 1 < n && Text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += Text[i++];
            }
        } else {
            while (i < n && !isSpace(Text[i]) && Text[i] != ',')
                item += Text[i++];
        }
        items.push_back(item);
        while (i < n && isSpace(Text[i]))
            ++i;
        if (i < n && Text[i] == ',') {
            ++i;
            // A comma at the very end still ends an empty last item.
            if (i == n)
                items.emplace_back();
            while (i < n && isSpace(Text[i]))
                ++i;
        }
    }
    return items;
}
