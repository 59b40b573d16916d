/*
 * Turns one item with its children into a single byte image, a fixed header followed by the item
 * record, and back, and carries such images to and from files and file dialogs. Saving packs the
 * whole image in memory before the file is touched. Loading reads the file into a buffer, judges
 * the header, checks the complete record and only then changes the item. Failures mostly travel
 * upward as texts, where empty means no error; packing raises instead, and the save path turns
 * that into a text. Reading uses the shared linker, whose queues must be cleared before a record
 * is read and resolved after it.
 */
#include "appframework/documents/KObjectFile.h"

#include "appframework/control/KManagerClasses.h"
#include "appframework/documents/KObjectFile_p.h"

#include "appframework/dialogs/KFileDialogs.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/records/KCCopyManager.h"
#include "itemframework/records/KCObjLinker.h"
#include "itemframework/records/KCRecord.h"
#include "itemframework/records/SafeFile.h"
#include "platform/core/DateTime.h"

#include <cmath>
#include <exception>
#include <optional>

const char* const sUnknownFileFormat = "Unknown file format.";
const char* const sIncorrectFileFormat = "Incorrect file format for";
const char* const sNoDataToUnpack = "No data to unpack";
const char* const sUnableToSaveNil = "Unable to save uninitialized item.";
const char* const sUnableToLoadNil = "Unable to load uninitialized item.";

std::string FileTooLargeText(const std::string& FileName, uint64_t Size)
{
    return "The file " + FileName + " is too large to be read (" + std::to_string(Size) +
           " bytes; the limit is " + std::to_string(MaxDocumentFileSize) + " bytes).";
}

std::string IncorrectFileFormatText(const std::string& Name)
{
    return std::string(sIncorrectFileFormat) + " " + Name;
}

THourGlass::THourGlass() : Manager(TKCursorManager::AccessInstance(0))
{
    if (Manager)
        Manager->PushCursor(crHourGlass);
}

// The manager is asked for again, because it may have gone or been replaced while the cursor was
// shown; the pop happens only on the one that received the push.
THourGlass::~THourGlass()
{
    if (Manager && TKCursorManager::AccessInstance(0) == Manager)
        Manager->PopCursor();
}

// Both earlier states are remembered, so that scopes can nest: an inner one finds the item already
// suspended and reading, and leaves it so for the outer one.
TReadingState::TReadingState(TKCItem* AItem) : Item(AItem)
{
    WasSuspended = Item->IsSuspended();
    WasReading = (Item->GetState() & isReading) != 0;
    Item->SetSuspended(true);
    Item->IncludeState(isReading);
}

TReadingState::~TReadingState()
{
    if (!WasReading)
        Item->ExcludeState(isReading);
    Item->SetSuspended(WasSuspended);
}

// The floor drops the time of day, so 45000.75 gives 45000.
int32_t TodaySerial()
{
    return int32_t(std::floor(Date()));
}

// Buffer must have room for 40 bytes. The words are stored little-endian one by one, so the image
// does not depend on the machine's byte order.
uint8_t* WriteObjectFileHeader(uint8_t* Buffer, int32_t TotalSize, int32_t AppFileCode,
                               int32_t VersionCode, int32_t ClassCode)
{
    const uint32_t Words[10] = {uint32_t(TotalSize),   ObjectFileMagic,
                                uint32_t(AppFileCode), uint32_t(VersionCode),
                                uint32_t(ClassCode),   uint32_t(TodaySerial()),
                                0xFFFFFFFFu,           0xFFFFFFFFu,
                                0xFFFFFFFFu,           0xFFFFFFFFu};
    for (int i = 0; i < 10; ++i)
        StoreLE32(Buffer + 4 * i, Words[i]);
    return Buffer + ObjectFileHeaderSize;
}

bool CheckFileHeaderWords(const uint8_t* Buffer, uint32_t Size, int32_t AppFileCode, bool Lenient)
{
    // The length is tested first, since the words read below lie within the first 40 bytes.
    if (!Buffer || Size < ObjectFileHeaderSize)
        return false;
    if (LoadLE32(Buffer) != Size || LoadLE32(Buffer + 4) != ObjectFileMagic)
        return false;
    return Lenient || int32_t(LoadLE32(Buffer + 8)) == AppFileCode;
}

// On failure Date, ClassCode and VersionCode keep what the caller put in them.
const uint8_t* ReadObjectFileHeader(const uint8_t* Buffer, uint32_t Size, int32_t AppFileCode,
                                    bool Lenient, std::string& Error, double& Date,
                                    int16_t& ClassCode, int32_t& VersionCode)
{
    if (!CheckFileHeaderWords(Buffer, Size, AppFileCode, Lenient)) {
        Error = sUnknownFileFormat;
        return nullptr;
    }
    Error.clear();
    VersionCode = int32_t(LoadLE32(Buffer + 12));
    // The class code was widened to 32 bits when written; the low half restores it with its sign.
    // For example, -2 is stored as FFFFFFFE, whose low 16 bits FFFE read as -2 again.
    ClassCode = int16_t(uint16_t(LoadLE32(Buffer + 16)));
    Date = double(int32_t(LoadLE32(Buffer + 20)));
    return Buffer + ObjectFileHeaderSize;
}

std::vector<uint8_t> PackItem(TKCItem* Item, bool StreamFlag, int32_t AppFileCode,
                              int32_t VersionCode, int32_t PropertyFilter, bool ForceChildren)
{
    THourGlass Cursor;
    uint16_t Count = 0;
    // The record always carries its children; StreamFlag only sizes it, and every caller
    // passes true, so the two agree.
    const uint64_t RecordSize =
        Item->GetRecordSize(false, StreamFlag, ForceChildren, PropertyFilter, Count);
    // The sum is made in 64 bits and tested before it is narrowed, as the header holds the size as
    // a signed 32-bit word. A record of 60 bytes gives an image of 100: word 0 is 100 and the
    // record starts at offset 40.
    const uint64_t Size = RecordSize + ObjectFileHeaderSize;
    if (Size > 0x7FFFFFFF)
        throw TKCException("The item " + Item->GetName() + " is too large to be packed.");
    std::vector<uint8_t> Buffer(Size);
    WriteObjectFileHeader(Buffer.data(), int32_t(Size), AppFileCode, VersionCode,
                          Item->ClassCode());
    // The cursor gets exactly the size computed above, so GetRecordSize and WriteRecord must agree
    // on the children and the property filter.
    TKWriteCursor C(Buffer.data() + ObjectFileHeaderSize, RecordSize);
    Item->WriteRecord(C, false, true, PropertyFilter, ForceChildren);
    return Buffer;
}

std::string UnpackItem(TKCItem* Item, const uint8_t* Buffer, int64_t Size, int32_t AppFileCode,
                       int32_t VersionCode, bool ClearChildren, bool KeepCode, bool CheckHeader,
                       bool ForceChildren)
{
    (void)VersionCode;
    if (!Item)
        return sUnableToLoadNil;
    std::string Error;
    {
        THourGlass Cursor;
        if (!Buffer || Size <= 0) {
            // Each failure only sets Error and falls through to the notification at the end; only
            // a null item leaves early.
            Error = sNoDataToUnpack;
        } else if (Size > int64_t(UINT32_MAX)) {
            // The header's size word has 32 bits, so a larger buffer could never match it;
            // refusing here also keeps the cast below from cutting the size.
            Error = sUnknownFileFormat;
        } else {
            double Date = 0;
            int16_t ClassCode = 0;
            int32_t Version = 0;
            const uint8_t* Pos = ReadObjectFileHeader(
                Buffer, uint32_t(Size), AppFileCode, !CheckHeader, Error, Date, ClassCode, Version);
            // A null Pos always comes with an Error set, so the block below never sees it.
            if (Pos && ClassCode != Item->ClassCode())
                Error = IncorrectFileFormatText(Item->GetName());
            if (Error.empty()) {
                TKReadCursor C(Pos, size_t(Size) - ObjectFileHeaderSize);
                // The record is checked whole before the item is cleared, so a damaged file
                // never costs the item its content.
                try {
                    // The check runs on a copy of the cursor; C stays at the start of the record
                    // for the real read.
                    TKReadCursor Check = C;
                    if (PeekRecordHeader(Check).ClassCode != Item->ClassCode())
                        throw TKCException("the record holds another item class");
                    ValidateItemRecord(Check);
                } catch (const std::exception& E) {
                    Error = IncorrectFileFormatText(Item->GetName()) + " (" + E.what() + ")";
                }
                if (Error.empty()) {
                    // The reading state covers clearing, reading, linking and AfterLoad, and ends
                    // with this block, before the item notifies cfLoaded.
                    TReadingState Reading(Item);
                    if (TKC* Container = Item->AsContainer(); Container && ClearChildren)
                        Container->ClearContent();
                    TKCObjLinker* Linker = TKCObjLinker::Instance();
                    // The linker is shared, so entries left from an earlier read must go before
                    // this one queues its own.
                    Linker->ClearQueues();
                    bool Skipped = false;
                    uint8_t Kind = 0;
                    Item->ReadRecord(C, false, ForceChildren, true, Skipped, Kind, Linker,
                                     KeepCode);
                    // References are resolved once the whole record is in, because one may name an
                    // item that is read later; codes are looked up from Item downward.
                    if (Item->AsContainer())
                        Linker->Resolve(Item, [Item](int32_t Code, bool Recursive) {
                            return Item->FindByCode(Code, Recursive);
                        });
                    Item->AfterLoad(false);
                }
            }
        }
    }
    Item->Notify(Item, cfLoaded);
    return Error;
}

std::string SaveItemToFileName(TKCItem* Item, bool StreamFlag, int32_t AppFileCode,
                               int32_t VersionCode, const std::string& FileName)
{
    if (!Item)
        return sUnableToSaveNil;
    std::vector<uint8_t> Buffer;
    // An item that cannot be packed is answered as a text here, before the file is touched.
    try {
        Buffer = PackItem(Item, StreamFlag, AppFileCode, VersionCode, 0, true);
    } catch (const std::exception& E) {
        return E.what();
    }
    return SaveBufferToFile(FileName, Buffer.data(), Buffer.size());
}

namespace {

// The whole file when it is smaller than Limit; Size is its size either way.
std::string LoadFileBelow(const std::string& FileName, uint64_t Limit,
                          std::vector<uint8_t>& Buffer, bool& TooLarge, uint64_t& Size)
{
    std::optional<std::vector<uint8_t>> Data;
    std::string Error = LoadFileToBuffer(FileName, Limit, Data, Size);
    // No error and yet no data means that the file reached Limit. A file of 12000000 bytes is
    // refused by LoadObjectFile but read by LoadDocumentFile.
    TooLarge = Error.empty() && !Data;
    if (Data)
        Buffer = std::move(*Data);
    return Error;
}

// A static inside the function is built on first use, so the names can be set even while other
// static objects are being constructed.
std::function<TKObjectFileKind(int16_t)>& KindNames()
{
    static std::function<TKObjectFileKind(int16_t)> Names;
    return Names;
}

// After "Incorrect file format for <item>": what the file holds and where it can go.
std::string WhatTheFileHolds(int16_t ClassCode)
{
    const TKCItemClass Class = TKCClassManager::Instance()->FindByCode(ClassCode);
    if (!Class)
        return ". The file holds items this program does not know (class code " +
               std::to_string(ClassCode) + ").";
    const std::string Name = Class->GetClassDisplayName();
    TKObjectFileKind Kind;
    if (KindNames())
        Kind = KindNames()(ClassCode);
    // Both parts are needed for the sentence; when either is empty the class's display name serves
    // alone.
    if (Kind.Holds.empty() || Kind.Into.empty())
        return ". The file holds an item of the kind \"" + Name +
               "\": import it into an item of that kind.";
    return ". The file holds " + Kind.Holds + " (" + Name + "): import it into " + Kind.Into + ".";
}

} // namespace

void SetObjectFileKindNames(std::function<TKObjectFileKind(int16_t ClassCode)> Names)
{
    KindNames() = std::move(Names);
}

std::string LoadObjectFile(const std::string& FileName, std::vector<uint8_t>& Buffer)
{
    bool TooLarge = false;
    uint64_t Size = 0;
    const std::string Error = LoadFileBelow(FileName, MaxObjectFileSize, Buffer, TooLarge, Size);
    return TooLarge ? sUnknownFileFormat : Error;
}

std::string LoadDocumentFile(const std::string& FileName, std::vector<uint8_t>& Buffer)
{
    bool TooLarge = false;
    uint64_t Size = 0;
    const std::string Error = LoadFileBelow(FileName, MaxDocumentFileSize, Buffer, TooLarge, Size);
    return TooLarge ? FileTooLargeText(FileName, Size) : Error;
}

std::string LoadItemFromFileName(TKCItem* Item, int32_t AppFileCode, int32_t VersionCode,
                                 int32_t ExpectedClassCode, bool ClearChildren, bool Lenient,
                                 const std::string& FileName, bool KeepCode)
{
    (void)VersionCode;
    if (!Item)
        return sUnableToLoadNil;
    std::vector<uint8_t> Buffer;
    std::string Error = LoadObjectFile(FileName, Buffer);
    if (!Error.empty())
        return Error;
    double Date = 0;
    int16_t ClassCode = 0;
    int32_t Version = 0;
    if (!ReadObjectFileHeader(Buffer.data(), uint32_t(Buffer.size()), AppFileCode, Lenient, Error,
                              Date, ClassCode, Version))
        return Error;
    // Tested before unpacking, to give the fuller message and leave the item untouched. UnpackItem
    // still compares the file's class with the item's own.
    if (ClassCode != ExpectedClassCode)
        return IncorrectFileFormatText(Item->GetName()) + WhatTheFileHolds(ClassCode);
    // Must live until UnpackItem returns, so that the record is read as an import. CheckHeader is
    // false there because the application code was already judged above, according to Lenient.
    const TKCRecordSourceScope Import(TKCRecordSource::rsImport);
    return UnpackItem(Item, Buffer.data(), int64_t(Buffer.size()), AppFileCode, Version,
                      ClearChildren, KeepCode, false, true);
}

// The folder goes first, so a dot in a folder name does no harm. Only the last extension is cut
// ("a.tar.gz" gives "a.tar"), and a leading dot is kept (".dat" stays ".dat").
std::string FileBaseName(const std::string& FileName)
{
    size_t Slash = FileName.find_last_of("\\/:");
    std::string Name = Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
    size_t Dot = Name.rfind('.');
    if (Dot != std::string::npos && Dot > 0)
        Name.erase(Dot);
    return Name;
}

std::string SaveItemToFile(TKCItem* Item, bool StreamFlag, int32_t AppFileCode, int32_t VersionCode,
                           bool UseDialog, const std::string& Title, const std::string& Filter,
                           const std::string& DefaultExt, const std::string& FileName,
                           const std::string& Dir, bool RenameItem)
{
    if (!Item)
        return "";
    // No separator is added, so Dir must end with one unless it is empty.
    std::string Target = Dir + FileName;
    if (UseDialog &&
        !FileDialogs().SaveFileName({Title, Filter, DefaultExt, FileName, Dir}, Target))
        return "";
    // Renamed before packing, so that the written record is made from the item under its new name.
    if (RenameItem)
        Item->SetName(FileBaseName(Target));
    return SaveItemToFileName(Item, StreamFlag, AppFileCode, VersionCode, Target);
}

std::string LoadItemFromFile(TKCItem* Item, int32_t AppFileCode, int32_t VersionCode,
                             int32_t ExpectedClassCode, bool ClearChildren, bool UseDialog,
                             bool Lenient, const std::string& Title, const std::string& Filter,
                             const std::string& DefaultExt, const std::string& FileName,
                             const std::string& Dir, bool RenameItem, bool KeepCode)
{
    // Dir only serves the dialog; without one it is not used. A cancelled dialog also answers an
    // empty text, so an empty answer does not prove that the item was read.
    std::string Source = FileName;
    if (UseDialog &&
        !FileDialogs().OpenFileName({Title, Filter, DefaultExt, FileName, Dir}, Source))
        return "";
    std::string Error = LoadItemFromFileName(Item, AppFileCode, VersionCode, ExpectedClassCode,
                                             ClearChildren, Lenient, Source, KeepCode);
    // Renamed only after a successful load, so that reading the record cannot replace the new name
    // and a failed load leaves the old one.
    if (Error.empty() && RenameItem)
        Item->SetName(FileBaseName(Source));
    return Error;
}
