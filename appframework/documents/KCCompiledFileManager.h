#pragma once

// Compiled read-only data files that the application opens by name from a list of search
// folders. The classes here are the abstract interface; the compiled map data implement them.
// The manager is a singleton whose class is the one its first caller builds it with:
//     KAccessInstance<TKCCompiledFileManager, TMyManager>(1)

#include "itemframework/items/KSingleton.h"

#include <cstdint>
#include <istream>
#include <string>

class TKC;
class TStringList;

// One compiled file: a directory of named entries over a stream opened on demand.
class TKCCompiledFile {
public:
    virtual ~TKCCompiledFile() = default;
    // The open stream, or none.
    virtual std::istream* GetStream() = 0;
    virtual bool OpenStream() = 0;
    virtual void CloseStream() = 0;
    // The start of entry Index (1-based), as a position in the file.
    virtual int32_t GetEntryOffset(int32_t Index) = 0;
    // The 1-based index of the entry named Name, -1 when there is none.
    virtual int32_t FindEntry(const std::string& Name) = 0;
};

// A registered file name, the place where it was found and the file read from there.
// Implementations are built from the file name they stand for.
class TKCCompiledFileRef {
public:
    virtual ~TKCCompiledFileRef() = default;
    virtual std::string GetName() const = 0;
    virtual bool GetSearchCD() const = 0;
    virtual void SetSearchCD(bool Value) = 0;
    virtual std::string GetPath() const = 0;
    virtual TKCCompiledFile* GetFile() const = 0;
    virtual bool Locate(const TStringList& SearchFolders) = 0;
    virtual bool OpenStream() = 0;
    virtual void CloseStream() = 0;
    // Answers whether the file is loaded; Changed tells whether it was (re)loaded or vanished.
    virtual bool Update(const TStringList& SearchFolders, bool& Changed) = 0;
};

// The base manager holds nothing: no references, and every lookup answers none.
class TKCCompiledFileManager {
public:
    K_SINGLETON_GATE(TKCCompiledFileManager)

    TKCCompiledFileManager() = default;
    virtual ~TKCCompiledFileManager();
    TKCCompiledFileManager(const TKCCompiledFileManager&) = delete;
    TKCCompiledFileManager& operator=(const TKCCompiledFileManager&) = delete;

    virtual int32_t GetRefCount() const { return 0; }
    virtual TKCCompiledFileRef* GetRef(int32_t Index) const { return nullptr; }
    virtual void AddSearchDir(const std::string& Folder) {}
    // The layer roots whose layers are bound to the files.
    virtual void AddClient(TKC* Root) {}
    virtual TKCCompiledFileRef* AddRef(const std::string& FileName, bool SearchCD)
    {
        return nullptr;
    }
    virtual bool RemoveRef(const std::string& FileName) { return false; }
    virtual void ListRefNames(TStringList& Strings) const {}
    virtual void GetSearchDirs(TStringList& Strings) const {}
    // The search folders become Strings, in that order (each once).
    virtual void SetSearchDirs(const TStringList& Strings) {}
    virtual TKCCompiledFileRef* FindRef(const std::string& FileName) const { return nullptr; }
    virtual void CloseAll() {}
    virtual void UpdateLayers(TKCCompiledFileRef* Ref, bool Detach, bool Missing) {}
    virtual void Refresh(bool Force) {}
};
