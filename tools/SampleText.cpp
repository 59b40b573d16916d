/*
 * Cuts a text into numbered lines, lines into fields and fields into checked numbers, and loads
 * whole files for that. Lines and fields are views into the caller's text, which must outlive
 * them. Bad numbers are answered with false and file errors with a text; nothing is thrown for
 * them here.
 */
#include "tools/SampleText.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

TTextLines::TTextLines(std::string_view Text, bool SkipComments)
    : FText(Text), FSkipComments(SkipComments)
{
}

bool TTextLines::Next(std::string_view& Line)
{
    while (FPos < FText.size()) {
        size_t end = FText.find('\n', FPos);
        if (end == std::string_view::npos)
            end = FText.size();
        Line = FText.substr(FPos, end - FPos);
        FPos = end + 1;
        ++FNumber;
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        // A line of blanks counts as blank, and this test also makes sure that front() has a
        // character to look at. Blanks around a line that is handed out are kept.
        if (!TrimBlanks(Line).empty() && !(FSkipComments && Line.front() == '#'))
            return true;
    }
    return false;
}

std::vector<std::string_view> Fields(std::string_view Line, char Sep)
{
    std::vector<std::string_view> parts;
    if (Sep != ' ') {
        size_t start = 0;
        for (;;) {
            const size_t at = Line.find(Sep, start);
            // For the last field at is npos, and the overlong length is cut to the rest of the
            // line.
            parts.push_back(Line.substr(start, at - start));
            if (at == std::string_view::npos)
                return parts;
            start = at + 1;
        }
    }
    size_t i = 0;
    while (i < Line.size()) {
        while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < Line.size() && Line[i] != ' ' && Line[i] != '\t')
            ++i;
        if (i > start)
            parts.push_back(Line.substr(start, i - start));
    }
    return parts;
}

std::string_view TrimBlanks(std::string_view S)
{
    while (!S.empty() && (S.front() == ' ' || S.front() == '\t'))
        S.remove_prefix(1);
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t'))
        S.remove_suffix(1);
    return S;
}

// The number must fill S with no blanks around it; "inf" and "nan" are refused.
bool ParseDouble(std::string_view S, double& V)
{
    const char* end = S.data() + S.size();
    auto [p, ec] = std::from_chars(S.data(), end, V);
    return !S.empty() && ec == std::errc() && p == end && std::isfinite(V);
}

// V may be overwritten even when the answer is false.
bool ParseInt(std::string_view S, int32_t& V, int32_t Lo, int32_t Hi)
{
    const char* end = S.data() + S.size();
    auto [p, ec] = std::from_chars(S.data(), end, V);
    return !S.empty() && ec == std::errc() && p == end && V >= Lo && V <= Hi;
}

std::string LineError(int Number, const std::string& What)
{
    return "line " + std::to_string(Number) + ": " + What;
}

std::string ReadTextFile(const std::string& FileName, std::string& Text)
{
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        return "cannot open " + FileName;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad())
        return "cannot read " + FileName;
    Text = std::move(s).str();
    return "";
}
