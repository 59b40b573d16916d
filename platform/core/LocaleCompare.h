#pragma once

// Text order as the user's locale sorts it (case-sensitive), for searches and sorted lists.

#include <string>

// Negative, 0 or positive as A sorts before, with or after B under the collation of the
// program's locale (byte order under the C locale).
int AnsiCompareStr(const std::string& A, const std::string& B);
