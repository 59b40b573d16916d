#pragma once

// The colour dialog: a chosen colour and the sixteen custom colours, kept as the lines
// "ColorA=BBGGRR" to "ColorP=BBGGRR" (six hex digits of the colour value), one per slot.

#include "platform/core/StringList.h"
#include "platform/core/Types.h"

class QWidget;

class TColorDialog {
public:
    TColor Color = clBlack;
    TStringList CustomColors;

    // Shows the dialog modally; true when a colour was chosen. The custom colours are handed to
    // the dialog and read back afterwards as sixteen lines.
    bool Execute(QWidget* Parent = nullptr);
};
