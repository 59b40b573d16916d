#pragma once

// Answers the program's file dialogs in the user's place: the names set in Answers (none is
// a cancel), and remembers the settings each dialog was opened with. Installed for its
// lifetime.

#include "appframework/dialogs/KFileDialogs.h"

#include <string>
#include <vector>

class TScriptedFileDialogs : public IKFileDialogs {
public:
    TScriptedFileDialogs() { FOld = SetFileDialogs(this); }
    ~TScriptedFileDialogs() override { SetFileDialogs(FOld); }
    TScriptedFileDialogs(const TScriptedFileDialogs&) = delete;
    TScriptedFileDialogs& operator=(const TScriptedFileDialogs&) = delete;

    bool OpenFileName(const TKFileDialogParams& Params, std::string& FileName) override
    {
        return Answer(Params, FileName);
    }
    bool SaveFileName(const TKFileDialogParams& Params, std::string& FileName) override
    {
        Saving = true;
        return Answer(Params, FileName);
    }
    bool OpenFileNames(const TKFileDialogParams& Params,
                       std::vector<std::string>& FileNames) override
    {
        Asked.push_back(Params);
        if (Answers.empty())
            return false;
        FileNames = Answers;
        return true;
    }

    std::vector<std::string> Answers;
    std::vector<TKFileDialogParams> Asked;
    bool Saving = false;

private:
    bool Answer(const TKFileDialogParams& Params, std::string& FileName)
    {
        Asked.push_back(Params);
        if (Answers.empty())
            return false;
        FileName = Answers.front();
        return true;
    }
    IKFileDialogs* FOld = nullptr;
};
