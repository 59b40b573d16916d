#pragma once

// Every string of the item model and of every file is UTF-8, the system code page here;
// lengths are byte counts. Text from older files may still be Windows-1252: a string that is
// not valid UTF-8 is read as Windows-1252 and converted, so no byte of it is lost.

#include <string>
#include <string_view>

// Whether Text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view Text);
// Text unchanged when it is UTF-8; otherwise every byte read as a Windows-1252 character.
// Call it on every string read from a file.
void MakeUtf8(std::string& Text);
std::string Cp1252ToUtf8(std::string_view Text);
// Text with its well-formed sequences kept and every other byte read as its Windows-1252
// character: for text already in the program that may have been cut or damaged, where one bad
// byte must not turn the rest into other characters.
std::string RepairUtf8(std::string_view Text);
// At most MaxBytes bytes of Text, never ending inside a character.
std::string_view Utf8Prefix(std::string_view Text, size_t MaxBytes);
// The Unicode code point of one Windows-1252 byte.
char32_t Cp1252ToUnicode(unsigned char C);

// The code point at Text[Pos], moving Pos past it. A byte that does not start a well-formed
// sequence is read as the Windows-1252 character it would be, one byte long.
char32_t NextCodePoint(std::string_view Text, size_t& Pos);
void AppendUtf8(std::string& Out, char32_t CodePoint);
