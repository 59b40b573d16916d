#pragma once

// Object files: one item with everything below it, packed as its item record behind a 40-byte
// header (little-endian words):
//
//   offset 0  TotalSize     size of the whole file, header included
//          4  Magic         ObjectFileMagic
//          8  AppFileCode   the writing application's data-file code
//         12  VersionCode   the writer's data version
//         16  ClassCode     class code of the packed item (16 bits, stored as 32)
//         20  CreationDate  whole days since 30 December 1899
//         24  Reserved      four words, written -1, skipped when read
//         40  the item record
//
// The same form serves the data files, single-item export and import, and colour schemes.
// Every routine that can fail answers an error text, empty on success. A header is checked
// before anything behind it is looked at: its size word must match the buffer and the magic
// must be there, also when loading leniently (which only forgives another application's code).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TKCItem;
struct TKReadCursor;
struct TKWriteCursor;

constexpr uint32_t ObjectFileMagic = 123123123;
constexpr size_t ObjectFileHeaderSize = 40;
// Object files and packages of this size or more are not read: they answer
// "Unknown file format.".
constexpr uint64_t MaxObjectFileSize = 10000000;
// Data files (documents, appframework/documents/KCFileIOManager.h) are object files with a
// larger limit; one of this size or more is not read and is reported with FileTooLargeText.
constexpr uint64_t MaxDocumentFileSize = 50000000;

struct TKObjectFileHeader {
    uint32_t TotalSize = 0;
    uint32_t Magic = 0;
    int32_t AppFileCode = 0;
    int32_t VersionCode = 0;
    int32_t ClassCode = 0;
    int32_t CreationDate = 0;
    int32_t Reserved[4] = {-1, -1, -1, -1};
};

// The error texts of the object-file routines.
extern const char* const sUnknownFileFormat;   // "Unknown file format."
extern const char* const sIncorrectFileFormat; // "Incorrect file format for", a blank, a name
extern const char* const sNoDataToUnpack;      // "No data to unpack"
extern const char* const sUnableToSaveNil;     // "Unable to save uninitialized item."
extern const char* const sUnableToLoadNil;     // "Unable to load uninitialized item."
// The message for a data file at or above MaxDocumentFileSize.
std::string FileTooLargeText(const std::string& FileName, uint64_t Size);
std::string IncorrectFileFormatText(const std::string& Name);

// Writes the ten words with today's date; answers the position after the header.
uint8_t* WriteObjectFileHeader(uint8_t* Buffer, int32_t TotalSize, int32_t AppFileCode,
                               int32_t VersionCode, int32_t ClassCode);
// Error is "Unknown file format." unless Size is at least 40, word 0 equals Size, word 1 is the
// magic and (unless Lenient) word 2 equals AppFileCode; nothing past those words is read then.
// On success the outputs are set, Error is empty and the answer is the position after the
// header; on failure the answer is null.
const uint8_t* ReadObjectFileHeader(const uint8_t* Buffer, uint32_t Size, int32_t AppFileCode,
                                    bool Lenient, std::string& Error, double& Date,
                                    int16_t& ClassCode, int32_t& VersionCode);

// The packed file image of Item: header with the item's class code, then its record with its
// children. Raises what the record writer raises.
std::vector<uint8_t> PackItem(TKCItem* Item, bool StreamFlag, int32_t AppFileCode,
                              int32_t VersionCode, int32_t PropertyFilter, bool ForceChildren);

// Reads Item back from a packed image. The header is always checked for size and magic; with
// CheckHeader also for AppFileCode. An image of another class, or whose record is damaged,
// leaves Item as it was and answers "Incorrect file format for" and the item's name. The item
// notifies cfLoaded in every case. VersionCode is not checked.
std::string UnpackItem(TKCItem* Item, const uint8_t* Buffer, int64_t Size, int32_t AppFileCode,
                       int32_t VersionCode, bool ClearChildren, bool KeepCode, bool CheckHeader,
                       bool ForceChildren);

std::string SaveItemToFileName(TKCItem* Item, bool StreamFlag, int32_t AppFileCode,
                               int32_t VersionCode, const std::string& FileName);
// An import: the record is read as one (TKCRecordSource::rsImport). A file of another class
// than ExpectedClassCode answers "Incorrect file format for" and the item's name, then what the
// file holds and where it can be imported.
std::string LoadItemFromFileName(TKCItem* Item, int32_t AppFileCode, int32_t VersionCode,
                                 int32_t ExpectedClassCode, bool ClearChildren, bool Lenient,
                                 const std::string& FileName, bool KeepCode);

// What an object file of a class holds and the item it can be imported into, in the words of
// the program's users ("icons", "a folder of icons"). Empty: the class's display name is used.
struct TKObjectFileKind {
    std::string Holds;
    std::string Into;
};
void SetObjectFileKindNames(std::function<TKObjectFileKind(int16_t ClassCode)> Names);

// With UseDialog the file comes from a save dialog of FileDialogs() (KFileDialogs.h) (cancel answers an empty text); else it is
// Dir + FileName. With RenameItem the item takes the file's name without folder and extension.
std::string SaveItemToFile(TKCItem* Item, bool StreamFlag, int32_t AppFileCode, int32_t VersionCode,
                           bool UseDialog, const std::string& Title, const std::string& Filter,
                           const std::string& DefaultExt, const std::string& FileName,
                           const std::string& Dir, bool RenameItem);
// With UseDialog the file comes from an open dialog; else it is FileName as given.
std::string LoadItemFromFile(TKCItem* Item, int32_t AppFileCode, int32_t VersionCode,
                             int32_t ExpectedClassCode, bool ClearChildren, bool UseDialog,
                             bool Lenient, const std::string& Title, const std::string& Filter,
                             const std::string& DefaultExt, const std::string& FileName,
                             const std::string& Dir, bool RenameItem, bool KeepCode);

// The file's name without folder and extension ("C:\a\b.dat" and "/a/b.dat" give "b").
std::string FileBaseName(const std::string& FileName);
