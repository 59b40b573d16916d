#pragma once

// Whether a data file can keep a text the user typed or pasted, and if not, why, in words that
// name the field. A text the format cannot hold would make every later save of its whole file
// fail, so each place that takes text from the user refuses it there, before anything changes.

#include <string>

class TStringList;

// Empty when Text fits; else e.g. `The text of "Name" is too long to be saved (90000 bytes; a
// text can hold at most 65535). Nothing was changed.`
std::string UnstorableTextMessage(const std::string& Field, const std::string& Text);
// The same for a list of lines: too many lines, or the first line that does not fit.
std::string UnstorableLinesMessage(const std::string& Field, const TStringList& Lines);
