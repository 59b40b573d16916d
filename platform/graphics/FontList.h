#pragma once

// The font families the screen offers, for the font pickers. Qt-free, so the item framework can
// build the pick lists without a user-interface header.

#include <string>
#include <vector>

struct TFontFamily {
    std::string Name; // UTF-8
    // An outline font that scales smoothly to every size, which is what the pickers mean by
    // a TrueType font.
    bool TrueType = false;
};

// As the system's font database reports them, unsorted; names may repeat. Empty when no
// graphical application object exists yet, since the font database needs one.
std::vector<TFontFamily> ScreenFontFamilies();
