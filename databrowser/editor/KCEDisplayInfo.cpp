/*
 * Holds each row in its own allocation, so a line's address stays valid while more are added,
 * until Clear.
 */
#include "databrowser/editor/KCEDisplayInfo.h"

TKCEDisplayLine* TKCEDisplayInfo::AddLine()
{
    Lines.push_back(std::make_unique<TKCEDisplayLine>());
    return Lines.back().get();
}

void TKCEDisplayInfo::Clear()
{
    Lines.clear();
    CurrentIndex = -1;
}

TKCEDisplayLine* TKCEDisplayInfo::GetCurrentLine() const
{
    return GetLine(CurrentIndex + 1);
}

TKCEDisplayLine* TKCEDisplayInfo::GetLine(int32_t Row) const
{
    if (Row < 1 || Row > GetLineCount())
        return nullptr;
    return Lines[size_t(Row - 1)].get();
}

std::string CutToBytes(const std::string& Text, size_t Limit)
{
    if (Text.size() <= Limit)
        return Text;
    // "aé" is 61 C3 A9: with Limit 2, end moves from A9 to C3 and "a" remains.
    size_t end = Limit;
    // Back off continuation bytes so the cut falls between characters.
    while (end > 0 && (uint8_t(Text[end]) & 0xC0) == 0x80)
        --end;
    return Text.substr(0, end);
}
