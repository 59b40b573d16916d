// Small helpers for the line-based text extracts that the tide, name and network compilers read:
// a cursor over numbered lines that skips blank lines and "#" comments, field splitting and
// strict number parsing.
//
//     TTextLines lines(text);
//     std::string_view line;
//     while (lines.Next(line))
//         if (!ParseInt(Fields(line, '\t')[0], n, 0, 999))
//             return LineError(lines.Number(), "bad number");
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TTextLines {
public:
    explicit TTextLines(std::string_view Text, bool SkipComments = true);

    // The next line without its line end; false at the end of the text.
    bool Next(std::string_view& Line);
    // The number (from 1) of the line Next answered last.
    int Number() const { return FNumber; }

private:
    std::string_view FText;
    size_t FPos = 0;
    int FNumber = 0;
    bool FSkipComments;
};

// Split at every Sep (empty fields kept); Sep ' ' splits at runs of blanks and tabs instead.
std::vector<std::string_view> Fields(std::string_view Line, char Sep);
std::string_view TrimBlanks(std::string_view S);

bool ParseDouble(std::string_view S, double& V);
bool ParseInt(std::string_view S, int32_t& V, int32_t Lo, int32_t Hi);

std::string LineError(int Number, const std::string& What);
// The whole file; an error text naming it.
std::string ReadTextFile(const std::string& FileName, std::string& Text);
