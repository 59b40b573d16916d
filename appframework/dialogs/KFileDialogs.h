#pragma once

// The file dialogs of the program: builders of the platform's open and save dialogs, and the
// small interface through which the rest of the program asks for a file name, so that tests can
// answer in the user's place.

#include "platform/widgets/FileDialog.h"

#include <string>
#include <vector>

class QFileDialog;
class QWidget;

// A new open dialog with these settings, owned by Owner (without one the caller frees it).
// With a Filter the first of its filters is chosen. DefaultExt is added to a name typed without
// an extension.
QFileDialog* CreateOpenDialog(QWidget* Owner, const std::string& Title,
                              const std::string& InitialDir, const std::string& Filter,
                              const std::string& FileName, const std::string& DefaultExt,
                              TOpenOptions Options);
QFileDialog* CreateSaveDialog(QWidget* Owner, const std::string& Title,
                              const std::string& InitialDir, const std::string& Filter,
                              const std::string& FileName, const std::string& DefaultExt,
                              TOpenOptions Options);

struct TKFileDialogParams {
    std::string Title;
    // "Description|*.ext;*.ex2|..." as the platform's dialogs take it.
    std::string Filter;
    // Without the dot, as "txt"; added to a name typed without an extension.
    std::string DefaultExt;
    // The name proposed, with or without a folder.
    std::string FileName;
    // The folder the dialog opens in when FileName has none.
    std::string InitialDir;
    TOpenOptions Options = DefaultOpenOptions;
};

class IKFileDialogs {
public:
    virtual ~IKFileDialogs() = default;
    // True with the full name of the file chosen; false, with FileName unchanged, when the
    // user cancels.
    virtual bool OpenFileName(const TKFileDialogParams& Params, std::string& FileName) = 0;
    virtual bool SaveFileName(const TKFileDialogParams& Params, std::string& FileName) = 0;
    // Several existing files at once (the files chosen, in order); by default the one file of
    // OpenFileName.
    virtual bool OpenFileNames(const TKFileDialogParams& Params, std::vector<std::string>& FileNames);
};

// The platform's dialogs, opened over the active window. The open dialog only takes an existing
// file; the save dialog asks before it overwrites one.
class TKFileDialogs : public IKFileDialogs {
public:
    bool OpenFileName(const TKFileDialogParams& Params, std::string& FileName) override;
    bool SaveFileName(const TKFileDialogParams& Params, std::string& FileName) override;
    bool OpenFileNames(const TKFileDialogParams& Params, std::vector<std::string>& FileNames) override;
};

// The file dialogs the program uses: the platform's unless replaced.
IKFileDialogs& FileDialogs();
// Replaces them (nullptr: back to the platform's); the caller keeps Dialogs alive while it is
// set. Answers the ones replaced, nullptr for the platform's.
IKFileDialogs* SetFileDialogs(IKFileDialogs* Dialogs);
