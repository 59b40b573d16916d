#pragma once

// Opens a file by its extension: an internal handler of the owner first, then a program entry,
// else the desktop's association. Programs, scripts and desktop entries are never handed to the
// association (they would run); the caller gets a message instead.

#include "platform/core/StringList.h"
#include <cstdint>

#include <functional>
#include <string>

class TKFileExec;

// True when the owner opened the file itself.
using TKOpenInternalEvent = std::function<bool(TKFileExec* Sender, const std::string& FileName,
                                               const std::string& Ext, const std::string& Entry)>;

class TKFileExec {
public:
    TKFileExec() = default;
    virtual ~TKFileExec() = default;

    // Entries are comma text of exactly three fields: the extension with its dot (any case), the
    // program, its parameters (not used when a program is started). Others are ignored.
    TStringList InternalHandlers;
    TStringList ProgramHandlers;
    TKOpenInternalEvent OnOpenInternal;

    // ErrorText is empty on success, else the reason the file was not opened.
    void OpenFile(const std::string& FileName, std::string& ErrorText);
};

// Empty for a code above 32 (success), else the shell's text for the code.
std::string ShellExecuteErrorText(uint16_t Code);
