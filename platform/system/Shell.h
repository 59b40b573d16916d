#pragma once

// Opening files the way the desktop does, and starting programs, answering the platform's shell
// codes: above 32 is success; 0 out of resources, 2 file not found, 3 path not found, 5 access
// denied, 31 no application associated.

#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t ShellSuccess = 42;

// Opens a file with the program the desktop associates with it.
uint16_t ShellOpenDocument(const std::string& FileName);
// Starts Program with Arguments, each handed over as one argument (no shell reads them).
uint16_t ShellStartProgram(const std::string& Program, const std::vector<std::string>& Arguments);

// Whether opening the file would run it: a program (ELF, DOS or Windows executable), a script
// (it starts with "#!" or its type or extension says so), a desktop entry or an installer.
bool IsRunnableFile(const std::string& FileName);
