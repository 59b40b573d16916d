#pragma once

// The texts of the product's progress messages, shown in the main window's caption while a
// long piece of work runs:
//
//     std::string Text;
//     GetProgressMessage(1005, Text);               // "Searching"
//     Caption = ProgressCaption("Padrel", Text);    // "Padrel - Searching..."

#include <cstdint>
#include <string>

// Ids 1001 to 1009 are the product's own; every other id gets the framework's status text
// (empty for an id nobody knows).
void GetProgressMessage(int32_t Id, std::string& Text);
// Title, " - ", Text and "..."; the title alone for an empty text.
std::string ProgressCaption(const std::string& Title, const std::string& Text);
