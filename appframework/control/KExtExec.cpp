/*
 * Chooses how a file is opened and turns the outcome into a message. OpenFile matches the
 * upper-cased extension against InternalHandlers, then ProgramHandlers, and falls back to the
 * desktop's association. These routes leave a numeric code, where a value above 32 means success,
 * and ShellExecuteErrorText makes the text from it; only the refusal of runnable files writes its
 * message directly.
 */
#include "appframework/control/KExtExec.h"

#include "appframework/documents/CommaText_p.h"
#include "platform/system/Shell.h"
#include "platform/system/SystemQueries.h"

#include <vector>

namespace {

// Only ASCII letters change, so the result does not depend on the locale.
std::string UpperAscii(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return s;
}

// The extension with its dot, from the last dot after the last path delimiter; empty when none.
std::string ExtractFileExt(const std::string& FileName)
{
    const size_t dot = FileName.find_last_of(std::string(".") + PathDelim);
    // When the only dot is in a folder name, the last hit is the delimiter and there is no
    // extension; report.tar.gz gives .gz.
    if (dot == std::string::npos || FileName[dot] != '.')
        return {};
    return FileName.substr(dot);
}

// The first entry of List with three fields whose extension is Ext; false when none.
bool FindEntry(const TStringList& List, const std::string& Ext, std::string& Entry,
               std::vector<std::string>& Fields)
{
    for (int i = 0; i < List.Count(); ++i) {
        const std::string& line = List[i];
        std::vector<std::string> fields = SplitCommaText(line);
        // Ext must already be in upper case, since only the entry's side is converted here.
        if (fields.size() == 3 && UpperAscii(fields[0]) == Ext) {
            Entry = line;
            Fields = std::move(fields);
            return true;
        }
    }
    return false;
}

} // namespace

void TKFileExec::OpenFile(const std::string& FileName, std::string& ErrorText)
{
    const std::string ext = UpperAscii(ExtractFileExt(FileName));
    bool handled = false;
    uint16_t code = 0;
    std::string entry;
    std::vector<std::string> fields;
    if (FindEntry(InternalHandlers, ext, entry, fields) && OnOpenInternal) {
        handled = OnOpenInternal(this, FileName, ext, entry);
        // Any code above 32 reads as success. When the owner declined the file, a later step
        // replaces the code or returns before it is used.
        code = 33;
    }
    if (!handled && FindEntry(ProgramHandlers, ext, entry, fields)) {
        // The file name travels as one argument, whatever characters it holds.
        code = ShellStartProgram(fields[1], {FileName});
        // Set even when the start failed: its error is then reported, and the association is not
        // tried.
        handled = true;
    }
    if (!handled) {
        // This test covers only the association; a file with a matching program entry has already
        // been passed to that program.
        if (IsRunnableFile(FileName)) {
            ErrorText = "The file " + FileName +
                        " is a program or script and is not opened, so that it cannot run.";
            return;
        }
        code = ShellOpenDocument(FileName);
    }
    ErrorText = ShellExecuteErrorText(code);
}

std::string ShellExecuteErrorText(uint16_t Code)
{
    switch (Code) {
    case 0:
        return "The operating system is out of memory or resources.";
    case 2:
        return "The specified file was not found.";
    case 3:
        return "The specified path was not found.";
    case 5:
        return "The operating system denied access to the specified file.";
    case 8:
        return "There was not enough memory to complete the operation.";
    case 11:
        return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case 26:
        return "A sharing violation occurred.";
    case 27:
        return "The filename association is incomplete or invalid.";
    case 28:
        return "The DDE transaction could not be completed because the request timed out.";
    case 29:
        return "The DDE transaction failed.";
    case 30:
        return "The DDE transaction could not be completed because other DDE transactions were "
               "being processed.";
    case 31:
        return "There is no application associated with the given filename extension.";
    case 32:
        return "The specified Dyn-link library was not found.";
    default:
        // The codes listed above are all below 33, so 33 gives an empty text, while an unlisted 4
        // gives the unknown error.
        return Code > 32 ? std::string() : "Unknown system error.";
    }
}
