#pragma once

// Colours as the text that settings, forms and users write: a colour identifier ("clRed",
// "clBtnFace", any case) or "$" and hexadecimal digits in 0x00BBGGRR order ("$0000FF" is red).

#include "platform/core/Types.h"

#include <string>

// The colour of an identifier; false for a text that is none.
bool IdentToColor(const std::string& Ident, TColor& Color);
// The identifier of a colour that has one; false for any other value.
bool ColorToIdent(TColor Color, std::string& Ident);
// An identifier, "$" and up to eight hexadecimal digits, or a decimal integer; blanks around
// the text are ignored. False (Color unchanged) for anything else.
bool TryStringToColor(const std::string& S, TColor& Color);
// As TryStringToColor; raises std::invalid_argument naming the text that is no colour.
TColor StringToColor(const std::string& S);
// The identifier, else "$" and eight hexadecimal digits.
std::string ColorToString(TColor Color);
