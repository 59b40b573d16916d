#pragma once

// The rows of the property editor: one display line per shown property, with what the editor
// draws (name, common value, colours, fonts) and what it checks (type, range limits, whether
// it can be typed into or has a dialog). Rows are numbered from 1 outside this class; 0 means
// no row. Row numbers are plain integers: a class may show more than 255 rows.

#include "itemframework/items/KCTypes.h"
#include "platform/core/Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The four range limits of a row, in this order.
enum : int32_t { rlMinAllowed = 0, rlMinProbable = 1, rlMaxProbable = 2, rlMaxAllowed = 3 };

struct TKCEDisplayLine {
    std::string FontName;
    // Empty when the edited items differ.
    std::string ValueText;
    int32_t ValueWidth = 0;
    int32_t FractionWidth = 0;
    TColor FontColor = clWindowText;
    bool NoTyping = false;
    bool NoButton = false;
    TColor RowColor = clBtnFace;
    std::array<bool, 4> RangeEnabled{};
    std::array<double, 4> RangeLimits{};
    int32_t PropIndex = 0;
    TKCPropType PropType = ptNone;
    TKCPropSubType PropSubType = psNone;
    // At most 15 bytes.
    std::string Tag;
    // At most 45 bytes.
    std::string DisplayName;
};

class TKCEDisplayInfo {
public:
    TKCEDisplayLine* AddLine();
    void Clear();
    // Null when no line is current.
    TKCEDisplayLine* GetCurrentLine() const;
    int32_t GetCurrentRow() const { return CurrentIndex + 1; }
    void SetCurrentRow(int32_t Row) { CurrentIndex = Row - 1; }
    // 1-based; null outside the lines.
    TKCEDisplayLine* GetLine(int32_t Row) const;
    int32_t GetLineCount() const { return int32_t(Lines.size()); }
    TColor GetLineColor() const { return LineColor; }
    void SetLineColor(TColor Value) { LineColor = Value; }

private:
    std::vector<std::unique_ptr<TKCEDisplayLine>> Lines;
    int32_t CurrentIndex = -1;
    TColor LineColor = clBtnShadow;
};

// Cuts Text to at most Limit bytes without splitting a UTF-8 character.
std::string CutToBytes(const std::string& Text, size_t Limit);
