#pragma once

// Letter case on whole characters, for every comparison and upper-casing that names, tags,
// file names and searches use: "ŌTAKI" and "Ōtaki" are the same text. Strings are UTF-8; a
// byte that is not part of a well-formed sequence counts as its Windows-1252 character.
// Simple one-to-one case mappings of the Basic Multilingual Plane; ASCII takes a fast path.

#include <cstdint>
#include <string>
#include <string_view>

char32_t UpCaseChar(char32_t C);
// S with every character upper-cased (the byte length may change).
std::string UpCaseText(std::string_view S);
// The same into Out, which keeps its room from call to call.
void UpCaseTextInto(std::string_view S, std::string& Out);
// Equal when upper-cased.
bool SameText(std::string_view A, std::string_view B);
// Below zero, zero or above zero as A sorts before, with or after B, without case, by code
// point.
int32_t CompareText(std::string_view A, std::string_view B);
// Whether Text starts at Pos with Sub, without case; Length answers how many bytes of Text the
// match took (0 when none).
bool MatchTextAt(std::string_view Text, size_t Pos, std::string_view Sub, size_t& Length);
// The byte position of the first occurrence of Sub in Text from byte From on, without case;
// npos when none or when Sub is empty.
size_t FindTextNoCase(std::string_view Text, std::string_view Sub, size_t From = 0);

// Searches without case also take a Māori vowel with a macron (Ā Ē Ī Ō Ū, either case) for the
// plain vowel, and a curly apostrophe (‘ ’, or the modifier letter ʼ) for the straight one: New
// Zealand names are typed both ways, "taupo" for "Taupō", "Arthur's Pass" for "Arthur’s Pass".
char32_t SearchKeyChar(char32_t C);
// MatchTextAt and FindTextNoCase with that folding.
bool MatchSearchTextAt(std::string_view Text, size_t Pos, std::string_view Sub, size_t& Length);
size_t FindSearchText(std::string_view Text, std::string_view Sub, size_t From = 0);
