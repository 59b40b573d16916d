#pragma once

// The documents: one binding per top-level item and its data file. A binding observes its
// container and marks itself modified on every change that matters (not selection or
// expansion), loads the container from its object file and writes it back safely.
//
// A document is written only once it was read: until its Load ran (finding its file, none, or
// one it kept aside) it holds nothing of its file, and written it would stand in for it. A start
// that fails before the load leaves every file as it was. The changes made to such a document,
// or to one that cannot be saved (read-only, or guarding a file it could not keep aside), are
// not kept: SaveAll lists the changed ones it passed over (GetNotKept), so that the user is told
// which and why.
//
// A document counts as changed only when its content changed: a notification that changed
// nothing stored (a redraw, cells loaded or freed) marks it modified, but the save finds it
// holds what it was read with or last written as, and leaves the file as it is.
//
// Data is never lost: a file that exists but cannot be read (damaged, another application's or
// another class's, too large) is copied aside under its name with ".bad" appended before the
// document takes its defaults, and the event log says which file and why. When the copy cannot
// be made the binding refuses to save over the file. LoadAll hands every such problem to
// OnLoadProblems, through which the application tells the user at start-up.

#include "itemframework/items/KSingleton.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TKCItem;
class TKObservedItem;
class TKCFileIOManager;

// The handler may set or change FileName.
using TKFileNameEvent = std::function<void(TKCItem* Container, std::string& FileName)>;

// A data file that exists but could not be read.
struct TKCFileLoadProblem {
    std::string FileName;
    std::string Reason;
    // The copy the file was kept as; empty when none could be made.
    std::string KeptAs;
};

class TKCFileIOManItem {
public:
    TKCFileIOManItem(TKCFileIOManager* Manager, TKCItem* Container, TKFileNameEvent OnGetFileName,
                     TKFileNameEvent OnAdjustFileName, bool UseItemFileName, bool Reserved,
                     bool ExcludeFromSaveAll);
    virtual ~TKCFileIOManItem();
    TKCFileIOManItem(const TKCFileIOManItem&) = delete;
    TKCFileIOManItem& operator=(const TKCFileIOManItem&) = delete;

    // True when the file was read into the container. Otherwise the container (when it is one)
    // gets AfterLoad(true) to fill in its defaults. UpdateCounter loads the counter file after.
    virtual bool Load(bool UpdateCounter);
    // Writes the container when modified or Force, unless read-only, never read, or guarding an
    // unreadable file it could not keep aside. True when written, or when modified without Force
    // and holding what it was read with or last written as (the file is left as it is).
    virtual bool Save(bool Force, bool UpdateCounter);
    virtual int32_t ReservedQuery() { return 0; }

    void GetFileName(std::string& FileName);
    std::string GetFileName()
    {
        std::string S;
        GetFileName(S);
        return S;
    }

    bool GetModified() const { return Modified; }
    void SetModified(bool Value) { Modified = Value; }
    bool GetReadOnly() const { return ReadOnly; }
    void SetReadOnly(bool Value) { ReadOnly = Value; }
    // Set once a Load ran to its end, whether or not the file was there and could be read.
    bool IsRead() const { return Read; }
    bool GetExcludeFromSaveAll() const { return ExcludeFromSaveAll; }
    void SetExcludeFromSaveAll(bool Value) { ExcludeFromSaveAll = Value; }
    bool GetUseItemFileName() const { return UseItemFileName; }
    TKCItem* GetContainer() const { return Container; }
    TKCFileIOManager* GetManager() const { return Manager; }
    // The reason of the last Load or Save that failed on an existing file; empty otherwise.
    const std::string& GetLastError() const { return LastError; }
    // Set when the last Load found the file unreadable.
    const TKCFileLoadProblem* GetLoadProblem() const { return HasProblem ? &Problem : nullptr; }
    // Why the load of LoadAll raised, leaving the document unread; empty otherwise.
    const std::string& GetReadError() const { return ReadError; }
    // Why the document cannot be saved now (never read, read-only, or guarding a file it could
    // not keep aside), as a sentence naming its file; empty when it can.
    std::string SaveRefusal();
    // True when modified and the content differs from what it was read with or last written as
    // (for a document never read: from what it held when bound, or when its load raised). A
    // document found unchanged is no longer modified.
    bool ContentChanged();
    // True when the file may hold something the container does not: it exists and was never
    // read, or could not be read and was not written since, or the changes are not written.
    bool FileMayDiffer();

private:
    friend class TKCFileIOManager;

    void ContainerChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);
    void ReportUnreadable(const std::string& FileName, const std::string& Reason);
    // The container packed as it is saved; empty when it cannot be packed.
    std::vector<uint8_t> Pack();
    // Kept := the container's content now.
    void KeepContent();

    bool Modified = false;
    TKFileNameEvent OnAdjustFileName;
    TKFileNameEvent OnGetFileName;
    bool UseItemFileName;
    TKCFileIOManager* Manager;
    bool ReadOnly = false;
    TKCItem* Container;
    bool ExcludeFromSaveAll;

    std::string LastError;
    bool HasProblem = false;
    bool Read = false;
    std::string ReadError;
    // An unreadable file that could not be kept aside: never saved over.
    bool GuardFile = false;
    TKCFileLoadProblem Problem;
    // The content the container was read with or last written as (packed; its date aside);
    // empty when not known.
    std::vector<uint8_t> Kept;
    // Set when the file was read whole, or written, since: it holds Kept.
    bool FileHoldsKept = false;
};

class TKCFileIOManager {
public:
    K_SINGLETON_GATE(TKCFileIOManager)

    TKCFileIOManager() = default;
    virtual ~TKCFileIOManager();
    TKCFileIOManager(const TKCFileIOManager&) = delete;
    TKCFileIOManager& operator=(const TKCFileIOManager&) = delete;

    // The existing binding of Container, unchanged, or a new one appended.
    virtual TKCFileIOManItem* Register(TKCItem* Container, bool UseItemFileName,
                                       TKFileNameEvent OnGetFileName,
                                       TKFileNameEvent OnAdjustFileName, bool Reserved,
                                       bool ExcludeFromSaveAll);
    // Saves first when SaveFirst and modified, then frees the binding.
    virtual void Unregister(TKCItem* Container, bool SaveFirst);
    TKCFileIOManItem* FindItem(const TKCItem* Container) const;
    void Clear(bool SaveFirst);

    // Loads every document, then the counter; afterwards no binding is modified. Bindings not
    // loaded are in GetFailed(); unreadable files go to OnLoadProblems once, at the end.
    void LoadAll();
    // Saves the modified documents (all with Force), then the counter once. Documents that
    // cannot be saved (SaveRefusal) are kept as they are (the event log says so), and the ones
    // whose content changed are in GetNotKept(). True when every other file and the counter
    // were written; failures are in GetFailed() and the event log.
    bool SaveAll(bool Force, bool Reserved, bool IncludeExcluded);
    bool AnyModified(bool IncludeExcluded) const;

    int32_t GetFileTag() const { return FileTag; }
    void SetFileTag(int32_t Value) { FileTag = Value; }
    int32_t GetFileVersion() const { return FileVersion; }
    void SetFileVersion(int32_t Value) { FileVersion = Value; }
    const std::vector<std::unique_ptr<TKCFileIOManItem>>& GetItems() const { return Items; }
    const std::vector<TKCFileIOManItem*>& GetFailed() const { return Failed; }
    // The changed documents the last SaveAll passed over because they cannot be saved: their
    // changes are not kept; each one's GetLastError says why.
    const std::vector<TKCFileIOManItem*>& GetNotKept() const { return NotKept; }
    // The unreadable files of the last LoadAll, and the counter's trouble (empty when none).
    const std::vector<TKCFileLoadProblem>& GetLoadProblems() const { return LoadProblems; }
    const std::string& GetCounterError() const { return CounterError; }

    // Called at the end of LoadAll when files could not be read, with a message naming each
    // file, why it failed and where it was kept; the application shows it to the user.
    std::function<void(const std::string& Message)> OnLoadProblems;

private:
    int32_t FileTag = 0;
    int32_t FileVersion = 0;
    std::vector<std::unique_ptr<TKCFileIOManItem>> Items;
    std::vector<TKCFileIOManItem*> Failed;
    std::vector<TKCFileIOManItem*> NotKept;
    std::vector<TKCFileLoadProblem> LoadProblems;
    std::string CounterError;
};

// The message OnLoadProblems receives.
std::string LoadProblemsText(const std::vector<TKCFileLoadProblem>& Problems,
                             const std::string& CounterError);
