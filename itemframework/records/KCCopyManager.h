#pragma once

// The application's item clipboard: copies of items kept as records written with every value,
// pasted into existing items (overwriting the properties they share, across classes when the
// copy allows it) or as new children of containers. Pasted items get new codes; references
// among them follow the copies through the reference linker.

#include "itemframework/items/KCTypes.h"
#include "itemframework/items/KSingleton.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the records read on this thread now are. An item that names something kept outside its
// record (a file, by number) asks, so that a copy or an import never comes to name what another
// item names, while a load of the program's own data reads every value as it was written.
enum class TKCRecordSource : uint8_t {
    rsOwnData, // the program's own files: no scope is open
    rsCopy,    // copies of items of this program, pasted
    rsImport,  // items from a file or from another program
};
TKCRecordSource CurrentRecordSource();

// Marks the reads of its lifetime with Source. When the outermost one ends, the hook of
// SetRecordSourceDone is called, so that what the items met on the way (a file that could not
// be copied) is told once the read is over. The hook runs in a destructor: it must not raise.
class TKCRecordSourceScope {
public:
    explicit TKCRecordSourceScope(TKCRecordSource Source);
    ~TKCRecordSourceScope();
    TKCRecordSourceScope(const TKCRecordSourceScope&) = delete;
    TKCRecordSourceScope& operator=(const TKCRecordSourceScope&) = delete;

private:
    TKCRecordSource FWas;
};
void SetRecordSourceDone(std::function<void()> Hook);

class TKCCopyManager {
public:
    K_SINGLETON_GATE(TKCCopyManager)

    // Copy modes.
    enum : uint8_t { cmPlain = 0, cmAnyClass = 1, cmWithChildren = 2 };
    // Paste modes.
    enum : int32_t { pmInto = 0, pmAsChildren = 1 };

    TKCCopyManager() = default;
    TKCCopyManager(const TKCCopyManager&) = delete;
    TKCCopyManager& operator=(const TKCCopyManager&) = delete;
    virtual ~TKCCopyManager();

    // Copies the items of the first item's class, in order (children too in cmWithChildren).
    // An item whose record cannot be written is left out; LastError tells why.
    void Copy(const TKCItemList& Items, uint8_t Mode);
    int32_t Count() const { return int32_t(Records.size()); }
    bool CanPaste(const TKCItemList& Targets, int32_t PasteMode) const;
    // Does nothing unless CanPaste. The records are read as copies, or as imports when they
    // came from another program (LoadTransfer).
    void Paste(const TKCItemList& Targets, int32_t PasteMode);
    void Discard();

    TKCItemClass GetCopiedClass() const { return CopiedClass; }
    uint8_t GetMode() const { return Mode; }
    const std::string& GetLastName() const { return LastName; }
    const std::string& GetLastError() const { return LastError; }
    const std::vector<uint8_t>& GetRecord(int32_t Index) const { return Records.at(size_t(Index)); }
    // The items the last paste as children made (not owned).
    const TKCItemList& GetPasted() const { return Pasted; }

    // The copies as one block, to hand them to another program through the clipboard: a
    // signature, the class code, the mode, the last name and the records. Empty when none.
    std::vector<uint8_t> SaveTransfer() const;
    // Takes copies from such a block, checking every size and record in it first; answers an
    // error text (empty on success), and changes nothing on error.
    std::string LoadTransfer(const uint8_t* Data, size_t Size);

private:
    TKCItemClass CopiedClass = nullptr;
    std::vector<std::vector<uint8_t>> Records;
    TKCItemList Pasted;
    std::string LastName;
    std::string LastError;
    uint8_t Mode = cmPlain;
    bool FromTransfer = false;
};
