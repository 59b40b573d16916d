#pragma once

// Every string of the item model and of every file is one byte per character in the
// Windows-1252 code page, as the files store them; these convert at the user-interface edge.

#include <string>
#include <string_view>

std::string Cp1252ToUtf8(std::string_view Text);
// Characters that Windows-1252 cannot hold become '?'; malformed UTF-8 bytes are read as
// Windows-1252 characters of their own, so nothing is lost from text that was never UTF-8.
std::string Utf8ToCp1252(std::string_view Text);
// The Unicode code point of one Windows-1252 byte.
char32_t Cp1252ToUnicode(unsigned char C);
