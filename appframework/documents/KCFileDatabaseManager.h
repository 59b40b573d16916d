#pragma once

// The data folder, the file registered for each document and the unique-code counter file.
//
// The counter file holds exactly 4 bytes: the next persistent unique code as a little-endian
// signed 32-bit integer, no header. It is written through a temporary file like every data
// file. A counter file that cannot be read is kept aside and logged, and the counter then goes
// on above the highest code found in the loaded documents, so no code is issued twice. The
// counter is written only once it was read: before, it holds none of the codes the documents
// were given.

#include "itemframework/items/KSingleton.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TKCItem;

class TKCFileDatabaseManager {
public:
    K_SINGLETON_GATE(TKCFileDatabaseManager)

    TKCFileDatabaseManager() = default;
    virtual ~TKCFileDatabaseManager();
    TKCFileDatabaseManager(const TKCFileDatabaseManager&) = delete;
    TKCFileDatabaseManager& operator=(const TKCFileDatabaseManager&) = delete;

    // Empty or ending with a folder separator.
    virtual std::string GetWorkingDir() const { return WorkingDir; }
    // Only an existing folder is taken; "/" is appended unless it ends with "/" or "\".
    virtual void SetWorkingDir(const std::string& Dir);
    virtual std::string ReservedText() const { return ""; }
    // Raises the persistent counter with the stored value. A missing file is no error; an
    // unreadable one is kept aside, logged and answered, and the counter is raised past every
    // code in the registered documents instead.
    virtual std::string LoadCounter();
    // WorkingDir + the file name of Container's first entry; empty when it has none.
    virtual void GetDocumentFileName(TKCItem* Container, std::string& FileName);
    // Writes the persistent counter, once LoadCounter ran; answers the save error text.
    virtual std::string SaveCounter();

    // Appends the entry (duplicates allowed); answers its index.
    int32_t RegisterFile(TKCItem* Container, const std::string& FileName);
    const std::vector<std::pair<std::string, TKCItem*>>& GetFiles() const { return Files; }
    // Forgets Container's entries (a document that is freed).
    void UnregisterFile(TKCItem* Container);

    const std::string& GetCounterFileName() const { return CounterFileName; }
    void SetCounterFileName(const std::string& Name) { CounterFileName = Name; }
    // WorkingDir + CounterFileName; empty without a counter file.
    std::string CounterFilePath() const;

private:
    std::string WorkingDir;
    std::vector<std::pair<std::string, TKCItem*>> Files;
    std::string CounterFileName;
    // Set once LoadCounter ran, whether or not the file was there and could be read.
    bool CounterRead = false;
};

// Copies a file that could not be read to its name with ".bad" appended (".bad2", ".bad3" ...
// when that name holds something else), so that nothing saved later can lose it. A copy with
// the same content is reused. Answers the error text; KeptAs is the copy's name.
std::string KeepFileAside(const std::string& FileName, std::string& KeptAs);

// The highest unique code of Root and everything below it; -1 for none.
int32_t HighestUniqueCode(TKCItem* Root);
