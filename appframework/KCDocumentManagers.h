#pragma once

// What the item application control needs of the two managers that keep its documents in data
// files: the file-database manager (the data folder, the file name of each document and the
// unique-code counter file) and the file I/O manager (one binding per document that notices
// changes, loads the document from its file and saves it back). The managers implement these
// interfaces; the control's class hooks answer the access functions of their classes.

#include <cstdint>
#include <functional>
#include <string>

class TKCItem;

// May set or change the file name of Container's document.
using TKFileNameEvent = std::function<void(TKCItem* Container, std::string& FileName)>;

class IKCFileDatabaseManager {
public:
    // The manager forgets itself as the singleton instance.
    virtual ~IKCFileDatabaseManager() = default;
    // Empty or ending with the path delimiter.
    virtual std::string GetWorkingDir() = 0;
    // Only an existing folder is taken.
    virtual void SetWorkingDir(const std::string& Dir) = 0;
    // Relative to the working folder; empty for no counter file.
    virtual void SetCounterFileName(const std::string& FileName) = 0;
    // Appends FileName (relative to the working folder) for Container; answers its index.
    virtual int32_t RegisterFile(TKCItem* Container, const std::string& FileName) = 0;
    // The working folder and the first file name registered for Container; empty when none.
    virtual void GetDocumentFileName(TKCItem* Container, std::string& FileName) = 0;
};

class IKCFileIOManager {
public:
    virtual ~IKCFileIOManager() = default;
    // The data-file code written to and expected in every file header, and the version.
    virtual void SetFileTag(int32_t Tag) = 0;
    virtual void SetFileVersion(int32_t Version) = 0;
    // Binds Container to its file (an existing binding stays as it is).
    virtual void Register(TKCItem* Container, bool UseItemFileName,
                          const TKFileNameEvent& OnGetFileName,
                          const TKFileNameEvent& OnAdjustFileName, bool Reserved,
                          bool ExcludeFromSaveAll) = 0;
    // Loads every document, then the counter; afterwards no document counts as modified.
    virtual void LoadAll() = 0;
    // Saves the modified documents (every one with Force), then the counter.
    virtual void SaveAll(bool Force, bool Reserved, bool IncludeExcluded) = 0;
    virtual bool AnyModified(bool IncludeExcluded) = 0;
    // Drops every binding, saving the modified documents first with SaveFirst.
    virtual void Clear(bool SaveFirst) = 0;
};

// Class hooks answer access functions: request 0 the running manager, 1 the manager made on
// first use.
using TKCFileDatabaseManagerClass = IKCFileDatabaseManager* (*)(int32_t Request);
using TKCFileIOManagerClass = IKCFileIOManager* (*)(int32_t Request);
