/*
 * Turns a package file into new items in the data tree. ImportPackageFile chooses and loads the
 * file, ReadPackageHeader takes the item paths off its front, and UnpackPackageItems walks the
 * paths and the records behind them in step, with ResolvePackagePath making the item that each
 * record is read into. The position passed between these steps points into the loaded buffer,
 * which must therefore outlive the unpacking. Unpacking also uses the shared object linker, which
 * it clears first and consults once the records are in.
 */
#include "appframework/documents/KPackageFile.h"

#include "appframework/dialogs/KFileDialogs.h"

#include "appframework/documents/CommaText_p.h"
#include "appframework/documents/KObjectFile.h"
#include "appframework/documents/KObjectFile_p.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/items/KCPersistentChildren.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/records/KCCopyManager.h"
#include "itemframework/records/KCObjLinker.h"
#include "itemframework/records/KCRecord.h"
#include "itemframework/text/KCStrings.h"
#include "platform/core/StringList.h"

#include <charconv>
#include <exception>

const uint8_t* ReadPackageHeader(const uint8_t* Buffer, uint32_t Size, int32_t AppFileCode,
                                 bool Lenient, TStringList& Paths, std::string& Error, double& Date,
                                 int32_t& VersionCode)
{
    if (!CheckFileHeaderWords(Buffer, Size, AppFileCode, Lenient)) {
        Error = sUnknownFileFormat;
        return nullptr;
    }
    // The unsigned subtraction relies on the header check above having refused a buffer shorter
    // than the header.
    TKReadCursor C(Buffer + ObjectFileHeaderSize, Size - ObjectFileHeaderSize);
    // The paths go into a local list first, so a damaged list leaves the caller's Paths, Date and
    // VersionCode as they were and sets only Error.
    TStringList Read;
    try {
        ReadBufStringList(C, &Read);
    } catch (const std::exception&) {
        Error = sUnknownFileFormat;
        return nullptr;
    }
    Error.clear();
    VersionCode = int32_t(LoadLE32(Buffer + 12));
    Date = double(int32_t(LoadLE32(Buffer + 16)));
    Paths.Clear();
    for (int i = 0; i < Read.Count(); ++i)
        Paths.Add(Read[i]);
    return C.P;
}

namespace {

// A class-code token: wholly a decimal number ("952abc" is no code but a damaged path).
bool ParseCode(const std::string& Token, int32_t& Code)
{
    const char* First = Token.data();
    const char* Last = First + Token.size();
    // from_chars takes a leading minus but no plus, so a plus is stepped over: "+952" gives 952,
    // while "+" alone leaves nothing to read and fails.
    if (First != Last && *First == '+')
        ++First;
    const auto [End, Error] = std::from_chars(First, Last, Code);
    return Error == std::errc() && End == Last && First != Last;
}

// The class codes of a sound path, one per pair; false for a damaged path.
bool PathCodes(const std::vector<std::string>& Tokens, std::vector<int32_t>& Codes)
{
    // Four tokens are the least: a pair for the root and a pair for one level below it. The tokens
    // 5,A,7,B give the codes 5 and 7.
    if (Tokens.size() < 4 || Tokens.size() % 2 != 0)
        return false;
    Codes.clear();
    for (size_t i = 0; i < Tokens.size(); i += 2) {
        int32_t Code = 0;
        if (!ParseCode(Tokens[i], Code))
            return false;
        Codes.push_back(Code);
    }
    return true;
}

// The first child (never the container itself) of that name, ignoring case.
TKCItem* FindChildByName(TKC* Container, const std::string& Name)
{
    for (int32_t i = 0; i < Container->GetCount(); ++i) {
        TKCItem* Child = Container->GetItem(i);
        if (SameText(Child->GetName(), Name))
            return Child;
    }
    return nullptr;
}

// In a container of fixed children, the one child of exactly the class allowed for Code.
TKCItem* FixedChild(TKC* Container, int16_t Code)
{
    if (!dynamic_cast<TKCPersistentChildren*>(Container))
        return nullptr;
    TKCItemClass Cls = Container->GetChildClass(Container->IndexOfChildCode(Code));
    TKCItem* Found = nullptr;
    for (int32_t i = 0; i < Container->GetCount(); ++i) {
        TKCItem* Child = Container->GetItem(i);
        if (&Child->ClassType() != Cls)
            continue;
        // Two children of the class leave the choice open; the null answer sends ResolveTokens on
        // to the search by name.
        if (Found)
            return nullptr;
        Found = Child;
    }
    return Found;
}

bool ResolveTokens(const std::vector<std::string>& Tokens, const std::vector<TKCItem*>& Roots,
                   TKCItem*& Item)
{
    std::vector<int32_t> Codes;
    if (!PathCodes(Tokens, Codes))
        return false;
    const int32_t RootCode = Codes[0];
    TKC* Container = nullptr;
    // The first root with the code decides: if it is no container the path fails, and later roots
    // are not tried. The root's name, Tokens[1], is not compared.
    for (TKCItem* Root : Roots)
        if (Root && Root->ClassCode() == RootCode) {
            Container = Root->AsContainer();
            break;
        }
    if (!Container)
        return false;
    // Each pass goes one level down. With six tokens, i = 2 uses Codes[1] and Tokens[3], and i = 4
    // is the last pass because 4 + 2 equals the token count.
    for (size_t i = 2; i < Tokens.size(); i += 2) {
        const int32_t Code = Codes[i / 2];
        // The range is checked before the code is narrowed to 16 bits; otherwise 65537 would
        // become 1 and pass for another class.
        if (Code < INT16_MIN || Code > INT16_MAX || Container->IndexOfChildCode(int16_t(Code)) < 0)
            return false;
        const std::string& Name = Tokens[i + 1];
        TKCItem* Found = FixedChild(Container, int16_t(Code));
        if (!Found)
            Found = FindChildByName(Container, Name);
        const bool Last = i + 2 == Tokens.size();
        // Levels above the last are only passed through: an existing container is entered and
        // keeps its name, a missing one is created and named after the path.
        if (!Last) {
            if (Found) {
                Container = Found->AsContainer();
                if (!Container)
                    return false;
                continue;
            }
            TKCItem* Created = Container->CreateChild(int16_t(Code), Container->GetCount(), true);
            if (!Created || !Created->AsContainer())
                return false;
            Created->SetName(Name);
            Container = Created->AsContainer();
            continue;
        }
        // The name is freed before the new item takes it: an existing "A" becomes "A[old]" and the
        // imported item is then named "A".
        if (Found)
            Found->SetName(Found->GetName() + "[old]");
        TKCItem* Created = Container->CreateChild(int16_t(Code), Container->GetCount(), true);
        if (!Created)
            return false;
        Created->SetName(Name);
        Item = Created;
        return true;
    }
    // Not reached for tokens that passed PathCodes, since with at least four of them some pass is
    // the last one and returns.
    return false;
}

} // namespace

// An exception while the path is split or walked counts as a path that does not resolve, so
// UnpackPackageItems passes over that one record and goes on.
bool ResolvePackagePath(const std::string& Path, const std::vector<TKCItem*>& Roots, TKCItem*& Item)
{
    try {
        return ResolveTokens(SplitCommaText(Path), Roots, Item);
    } catch (const std::exception&) {
        return false;
    }
}

std::string UnpackPackageItems(const std::vector<TKCItem*>& Roots, const uint8_t*& Position,
                               const uint8_t* End, TStringList& Paths)
{
    THourGlass Cursor;
    if (!Position || End <= Position)
        return sNoDataToUnpack;
    TKCObjLinker* Linker = TKCObjLinker::Instance();
    // The linker is a shared instance, so entries queued by an earlier read are dropped before
    // this package adds its own.
    Linker->ClearQueues();
    Linker->SetKeep(true);
    // Switches the keeping off on every way out, also when a record raises.
    struct TKeepOff {
        TKCObjLinker* Linker;
        ~TKeepOff() { Linker->SetKeep(false); }
    } KeepOff{Linker};

    const TKCRecordSourceScope Import(TKCRecordSource::rsImport);
    TKReadCursor C(Position, size_t(End - Position));
    // Every record is checked before a path is resolved: resolving renames the item in the way
    // and creates the new one, so a package found damaged halfway would leave the tree half
    // imported. A record of another class than its path would not be read at all, after the
    // user's item was renamed for it.
    {
        // The check runs on a copy of the cursor, so C still stands at the first record for the
        // reading pass.
        TKReadCursor Check = C;
        std::vector<int32_t> Codes;
        for (int i = 0; i < Paths.Count(); ++i) {
            const int16_t RecordClass = PeekRecordHeader(Check).ClassCode;
            ValidateItemRecord(Check);
            // The last code of a path is the class of the item itself. A damaged path raises
            // nothing here; its record is skipped in the reading pass.
            if (PathCodes(SplitCommaText(Paths[i]), Codes) && Codes.back() != RecordClass)
                throw TKCException("the record of the path " + Paths[i] +
                                   " holds an item of another class");
        }
    }
    for (int i = 0; i < Paths.Count(); ++i) {
        // Cleared first, so a path that does not resolve ends with a null object and the linking
        // loop below leaves it out.
        Paths.SetObject(i, nullptr);
        TKCItem* Item = nullptr;
        if (!ResolvePackagePath(Paths[i], Roots, Item)) {
            // The record must be stepped over even without an item, or the next path would be
            // given this record.
            C.Skip(PeekRecordHeader(C).Size, "a package record");
            continue;
        }
        {
            // The guard's block ends before Notify, so the loaded notification goes out with the
            // item's former notification state restored.
            TReadingState Reading(Item);
            bool Skipped = false;
            uint8_t Kind = 0;
            Item->ReadRecord(C, false, true, true, Skipped, Kind, Linker, false);
            Paths.SetObject(i, Item);
            Item->AfterLoad(false);
        }
        Item->Notify(Item, cfLoaded);
    }
    Position = C.P;
    // Links are resolved only after the last record is read, when the items searched by FindByCode
    // are complete. Each item's codes are looked up starting from that item.
    for (int i = Paths.Count() - 1; i >= 0; --i)
        if (TKCItem* Item = Paths.ObjectAs<TKCItem>(i))
            Linker->Resolve(Item, [Item](int32_t Code, bool Recursive) {
                return Item->FindByCode(Code, Recursive);
            });
    return "";
}

// An empty answer stands for success, but also for missing roots and for a dialog the user
// cancelled; any other answer is the error text.
std::string ImportPackageFile(const std::vector<TKCItem*>* Roots, int32_t AppFileCode,
                              int32_t VersionCode, bool UseDialog, bool Lenient,
                              const std::string& Title, const std::string& Filter,
                              const std::string& DefaultExt, const std::string& FileName,
                              const std::string& Dir)
{
    (void)VersionCode;
    if (!Roots)
        return "";
    std::string Source = FileName;
    if (UseDialog &&
        !FileDialogs().OpenFileName({Title, Filter, DefaultExt, FileName, Dir}, Source))
        return "";
    std::vector<uint8_t> Buffer;
    std::string Error = LoadObjectFile(Source, Buffer);
    if (!Error.empty())
        return Error;
    TStringList Paths;
    double Date = 0;
    int32_t Version = 0;
    const uint8_t* Position = ReadPackageHeader(Buffer.data(), uint32_t(Buffer.size()), AppFileCode,
                                                Lenient, Paths, Error, Date, Version);
    if (!Position)
        return Error;
    // The record checks report damage by raising; here that becomes an error text naming the file.
    try {
        return UnpackPackageItems(*Roots, Position, Buffer.data() + Buffer.size(), Paths);
    } catch (const std::exception&) {
        return IncorrectFileFormatText(Source);
    }
}
