/*
 * Keeps copied items as finished record bytes, not as pointers, so a copy outlives its original.
 * Copy sizes and writes one record per item; Paste feeds those bytes back into existing items or
 * into new children, then lets the reference linker set the links that the reading queued.
 * SaveTransfer and LoadTransfer turn the same records into one block and back, and a loaded block
 * marks the next pastes as imports. While Paste runs, a scope tells item code on this thread what
 * kind of data it is reading.
 */
#include "itemframework/records/KCCopyManager.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/records/KCObjLinker.h"
#include "itemframework/records/KCRecord.h"
#include "platform/core/CodePage.h"

#include <cstring>

namespace {

// "PDIR" and the version of the transfer block.
constexpr uint8_t TransferSignature[4] = {'P', 'D', 'I', 'R'};
constexpr uint16_t TransferVersion = 1;

// The function holds Root as a bare pointer, so it must not be used after Root is gone; Paste
// hands it straight to Resolve.
TKCFindFunc FindIn(TKCItem* Root)
{
    return [Root](int32_t Code, bool Recursive) { return Root->FindByCode(Code, Recursive); };
}

// Reads from the start of the stored bytes without changing them, so one record can be pasted into
// several targets. The skipped and kind results are not used here.
void ReadInto(TKCItem* Item, const std::vector<uint8_t>& Record, TKCObjLinker* Linker)
{
    TKReadCursor c(Record.data(), Record.size());
    bool skipped = false;
    uint8_t kind = 0;
    Item->ReadRecord(c, true, true, true, skipped, kind, Linker, false);
}

// Holds isReading on an item for a block. It clears the state at the end only when it was the one
// to set it, so that a nested scope cannot end the reading state of an outer one.
class TReading {
public:
    // FWasSet is taken in the initialiser list, before the body sets the state; taken later it
    // would be true each time and the state would never be cleared.
    explicit TReading(TKCItem* Item) : FItem(Item), FWasSet(Item->GetState() & isReading)
    {
        Item->IncludeState(isReading);
    }
    ~TReading()
    {
        if (!FWasSet)
            FItem->ExcludeState(isReading);
    }
    TReading(const TReading&) = delete;
    TReading& operator=(const TReading&) = delete;

private:
    TKCItem* FItem;
    bool FWasSet;
};

// Per thread, so a paste on one thread does not change what a load on another thread sees.
// SourceDepth counts the open scopes, to tell when the outermost one ends.
thread_local TKCRecordSource Source = TKCRecordSource::rsOwnData;
thread_local int32_t SourceDepth = 0;

// One hook for all threads, made on first use so that it can be set during static initialisation.
// It runs on the thread whose outermost scope ends.
std::function<void()>& SourceDone()
{
    static std::function<void()> Hook;
    return Hook;
}

} // namespace

TKCRecordSource CurrentRecordSource()
{
    return Source;
}

TKCRecordSourceScope::TKCRecordSourceScope(TKCRecordSource ASource) : FWas(Source)
{
    Source = ASource;
    ++SourceDepth;
}

// The former source is restored before the hook runs, so the hook no longer sees the ended read.
// With an import opened inside a copy, the inner end takes the depth from 2 to 1 and stays silent;
// the outer end takes it to 0 and calls the hook.
TKCRecordSourceScope::~TKCRecordSourceScope()
{
    Source = FWas;
    if (--SourceDepth == 0 && SourceDone())
        SourceDone()();
}

// An empty function switches the hook off, as the scope tests it before the call.
void SetRecordSourceDone(std::function<void()> Hook)
{
    SourceDone() = std::move(Hook);
}

TKCCopyManager::~TKCCopyManager()
{
    KForgetInstance<TKCCopyManager>(this);
}

// Mode, LastName, LastError and the Pasted list keep their values; Copy sets the mode and clears
// the error itself.
void TKCCopyManager::Discard()
{
    Records.clear();
    CopiedClass = nullptr;
    FromTransfer = false;
}

// The earlier copies go first, even when nothing new can be copied. The class is fixed by the
// first item whose record was written: if item 1 fails and item 2 is of another class, item 2
// decides. LastError keeps the last failure only.
void TKCCopyManager::Copy(const TKCItemList& Items, uint8_t AMode)
{
    Discard();
    Mode = AMode;
    LastError.clear();
    const bool withChildren = Mode == cmWithChildren;
    for (TKCItem* item : Items) {
        if (!item || (CopiedClass && &item->ClassType() != CopiedClass))
            continue;
        try {
            uint16_t count = 0;
            // The same choices must go to GetRecordSize and WriteRecord, though their parameters
            // come in a different order: then the write takes the size just worked out instead of
            // sizing the tree again.
            uint32_t size = item->GetRecordSize(true, withChildren, false, 0, count);
            if (size == 0)
                continue;
            std::vector<uint8_t> block(size);
            TKWriteCursor c(block.data(), block.size());
            item->WriteRecord(c, true, withChildren, 0, false);
            LastName = item->GetName();
            Records.push_back(std::move(block));
            if (!CopiedClass)
                CopiedClass = &item->ClassType();
        } catch (const std::exception& e) {
            LastError = e.what();
        }
    }
}

// With pmInto, one record may go to many targets, or records and targets pair up: 2 records for 3
// targets are refused. As children, many records may also go into one target. The targets must
// share one class, which is why Targets[0] can answer for all of them.
bool TKCCopyManager::CanPaste(const TKCItemList& Targets, int32_t PasteMode) const
{
    if (Targets.empty() || Records.empty() || !CopiedClass)
        return false;
    for (TKCItem* t : Targets)
        if (!t || &t->ClassType() != &Targets[0]->ClassType())
            return false;
    const size_t records = Records.size();
    const size_t targets = Targets.size();
    switch (PasteMode) {
    case pmInto:
        return (records == 1 || records == targets) &&
               (Mode == cmAnyClass || &Targets[0]->ClassType() == CopiedClass);
    case pmAsChildren:
        return (records == 1 || targets == 1 || records == targets) && Targets[0]->AsContainer() &&
               Targets[0]->IndexOfChildCode(CopiedClass->ClassCode()) >= 0;
    default:
        return false;
    }
}

void TKCCopyManager::Paste(const TKCItemList& Targets, int32_t PasteMode)
{
    if (!CanPaste(Targets, PasteMode))
        return;
    TKCObjLinker* linker = TKCObjLinker::Instance();
    // Links left in the queues by an earlier read would otherwise be resolved against the items
    // pasted here.
    linker->ClearQueues();
    const size_t records = Records.size();
    const TKCRecordSourceScope source(FromTransfer ? TKCRecordSource::rsImport
                                                   : TKCRecordSource::rsCopy);

    if (PasteMode == pmInto) {
        for (size_t i = 0; i < Targets.size(); ++i) {
            TKCItem* target = Targets[i];
            ReadInto(target, Records[records == 1 ? 0 : i], linker);
            // Resolved target by target: several targets may be filled from the same record and so
            // carry the same stored codes, which must be looked up under their own target.
            if (target->AsContainer())
                linker->Resolve(target, FindIn(target));
        }
        // Pasted still lists the children of the last paste that made some.
        return;
    }

    Pasted.clear();
    // Adds one child, reads the record into it and sets its links, looking for the linked items
    // under the child itself. When the container makes no child, the record is passed over. The
    // child is listed in Pasted before the read, so it is there even if the read raises.
    auto pasteOne = [&](TKC* Target, const std::vector<uint8_t>& Record) {
        TKCItem* child = Target->AddChildOfClass(CopiedClass);
        if (!child)
            return;
        Pasted.push_back(child);
        ReadInto(child, Record, linker);
        linker->Resolve(child, FindIn(child));
        Target->ChildrenAdded();
    };
    if (records == 1 || records == Targets.size()) {
        for (size_t i = 0; i < Targets.size(); ++i) {
            TKC* target = Targets[i]->AsContainer();
            if (!target)
                continue;
            TReading reading(target);
            pasteOne(target, Records[records == 1 ? 0 : i]);
        }
    } else {
        // Reached only with several records and one target, whose AsContainer CanPaste has already
        // found not null. One reading scope covers all the records.
        TKC* target = Targets[0]->AsContainer();
        TReading reading(target);
        for (const std::vector<uint8_t>& record : Records)
            pasteOne(target, record);
    }
}

std::vector<uint8_t> TKCCopyManager::SaveTransfer() const
{
    if (Records.empty() || !CopiedClass)
        return {};
    // Only a hint for the paste: a name no string can hold goes cut at a whole character.
    const std::string name =
        FitsBufString(LastName) ? LastName : std::string(Utf8Prefix(LastName, MaxBufCount));
    // Signature, version, class code, mode and record count take 11 bytes besides the name; a
    // record of 40 bytes adds 44 with its length. The sum must match the writes below, and their
    // order must match the reads in LoadTransfer.
    size_t size = 4 + 2 + 2 + 1 + SizeOfBufString(name) + 2;
    for (const auto& r : Records)
        size += 4 + r.size();
    std::vector<uint8_t> block(size);
    TKWriteCursor c(block.data(), block.size());
    c.Put(TransferSignature, 4, "a signature");
    WriteBufWord(c, TransferVersion);
    WriteBufSmallInt(c, CopiedClass->ClassCode());
    WriteBufByte(c, Mode);
    WriteBufString(c, name);
    WriteBufWord(c, uint16_t(Records.size()));
    for (const auto& r : Records) {
        WriteBufLongWord(c, uint32_t(r.size()));
        c.Put(r.data(), r.size(), "a record");
    }
    return block;
}

// Everything is parsed into locals, and the members are assigned only after the last check, so a
// refused block leaves the held copies as they were.
std::string TKCCopyManager::LoadTransfer(const uint8_t* Data, size_t Size)
{
    // A null pointer counts as an empty block and ends at the signature test.
    TKReadCursor c(Data, Data ? Size : 0);
    int16_t classCode = 0;
    uint8_t mode = 0;
    std::string lastName;
    std::vector<std::vector<uint8_t>> records;
    try {
        if (c.Left() < 4 || std::memcmp(c.P, TransferSignature, 4) != 0)
            return "The clipboard holds no copied items.";
        c.Skip(4, "a signature");
        if (ReadBufWord(c) != TransferVersion)
            return "The copied items come from another version of the program.";
        classCode = ReadBufSmallInt(c);
        mode = ReadBufByte(c);
        ReadBufString(c, lastName);
        uint16_t count = ReadBufWord(c);
        for (uint16_t i = 0; i < count; ++i) {
            uint32_t size = ReadBufLongWord(c);
            TKReadCursor record(c.Take(size, "a record"), size);
            // The check moves its cursor past the record, while the bytes are later copied from
            // record.P to record.End; hence the second cursor.
            TKReadCursor check = record;
            if (PeekRecordHeader(record).ClassCode != classCode)
                return "The copied items are damaged (a record of another class).";
            ValidateItemRecord(check);
            // The record must fill its block exactly: a block of 50 bytes whose record header says
            // 46 is refused.
            if (!check.AtEnd())
                return "The copied items are damaged (a record shorter than its block).";
            records.emplace_back(record.P, record.End);
        }
        if (!c.AtEnd())
            return "The copied items are damaged (data after the last record).";
    } catch (const TKCException& e) {
        return std::string("The copied items are damaged (") + e.what() + ")";
    }
    TKCItemClass cls = TKCClassManager::Instance()->FindByCode(classCode);
    if (!cls)
        return "The copied items are of a class this program does not know (class code " +
               std::to_string(classCode) + ").";
    if (records.empty())
        return "The clipboard holds no copied items.";
    CopiedClass = cls;
    Mode = mode;
    LastName = std::move(lastName);
    Records = std::move(records);
    // Makes Paste read these records as rsImport until Copy or Discard resets it.
    FromTransfer = true;
    LastError.clear();
    return "";
}
