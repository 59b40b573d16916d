#pragma once

// Compiled map-data files (".cme") and the manager that binds map layers to their entries.
//
//   offset 0   4 bytes   not read
//          4   4 bytes   signed entry count N
//          8   4 bytes   not read
//         12   64 N      directory: name length (0..51), 51 name bytes, signed data offset
//                        relative to the data area, 8 bytes not read
//   12 + 64 N  rest      data area: per entry the record of the layer's top TKDMO and the
//                        records of all its cells, positions relative to the entry start
//
//     auto* m = static_cast<TDMDCompiledFileManager*>(
//         KAccessInstance<TKCCompiledFileManager, TDMDCompiledFileManager>(1));
//     m->AddSearchDir("/media/maps");
//     m->AddRef("Topo.cme", false);
//     m->AddClient(root);
//     m->Refresh(false);   // finds, loads and binds the shown layers of root

#include "appframework/documents/KCCompiledFileManager.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TKDMOLayer;
class TStringList;

constexpr size_t DMDHeaderSize = 12;
constexpr size_t DMDEntrySize = 64;
constexpr uint8_t DMDMaxNameLength = 51;

class TDMDCompiledFile : public TKCCompiledFile {
public:
    ~TDMDCompiledFile() override;

    // Reads header and directory; false (and nothing kept) for a missing, short or
    // inconsistent file. The stream is closed again on every path.
    bool Load(const std::string& FileName);
    void Unload();
    bool IsLoaded() const { return FLoaded; }
    // Why the last Load refused the file, or what of it is damaged when it loaded with the
    // sound part only; empty for a sound or missing file.
    const std::string& GetProblem() const { return FProblem; }
    const std::string& GetFileName() const { return FFileName; }
    int32_t GetEntryCount() const { return FLoaded ? FHeader[1] : 0; }
    std::string GetEntryName(int32_t Index) const;
    int64_t GetDataBase() const { return FDataBase; }

    std::istream* GetStream() override { return FStream.get(); }
    bool OpenStream() override;
    void CloseStream() override;
    // 0 when not loaded or Index is outside 1..N, and for an entry whose start lies outside
    // the data area.
    int32_t GetEntryOffset(int32_t Index) override;
    int32_t FindEntry(const std::string& Name) override;

private:
    bool FLoaded = false;
    std::string FFileName;
    std::unique_ptr<std::ifstream> FStream;
    std::array<int32_t, 3> FHeader{};
    std::vector<uint8_t> FDirectory;
    int64_t FDataBase = 0;
    int64_t FFileSize = 0;
    std::string FProblem;
};

class TDMDCompiledFileRef : public TKCCompiledFileRef {
public:
    explicit TDMDCompiledFileRef(const std::string& FileName);

    std::string GetName() const override { return FName; }
    bool GetSearchCD() const override { return FSearchCD; }
    void SetSearchCD(bool Value) override { FSearchCD = Value; }
    std::string GetPath() const override { return FPath; }
    TKCCompiledFile* GetFile() const override { return FFile.get(); }
    TDMDCompiledFile* GetDMDFile() const { return FFile.get(); }
    bool Locate(const TStringList& SearchFolders) override;
    bool OpenStream() override;
    void CloseStream() override;
    bool Update(const TStringList& SearchFolders, bool& Changed) override;

private:
    std::string FName;
    bool FSearchCD = false;
    std::string FPath;
    std::unique_ptr<TDMDCompiledFile> FFile;
};

class TDMDCompiledFileManager : public TKCCompiledFileManager {
public:
    TDMDCompiledFileManager();
    ~TDMDCompiledFileManager() override;

    int32_t GetRefCount() const override { return int32_t(FRefs.size()); }
    TKCCompiledFileRef* GetRef(int32_t Index) const override;
    void AddSearchDir(const std::string& Folder) override;
    void AddClient(TKC* Root) override;
    TKCCompiledFileRef* AddRef(const std::string& FileName, bool SearchCD) override;
    bool RemoveRef(const std::string& FileName) override;
    void ListRefNames(TStringList& Strings) const override;
    void GetSearchDirs(TStringList& Strings) const override;
    void SetSearchDirs(const TStringList& Strings) override;
    TKCCompiledFileRef* FindRef(const std::string& FileName) const override;
    void CloseAll() override;
    void UpdateLayers(TKCCompiledFileRef* Ref, bool Detach, bool Missing) override;
    // Also reports each damaged file once, naming it, as a user notice
    // (platform/system/UserNotices.h).
    void Refresh(bool Force) override;
    // The last damage reported, empty when none was.
    const std::string& LastProblem() const { return FLastProblem; }

private:
    void ReportProblem(const std::string& Path, const std::string& Problem, bool SomeRead);
    void UpdateLayer(TKDMOLayer* Layer, TDMDCompiledFileRef* Ref, bool Detach, bool Missing);

    std::vector<TKC*> FClients;
    std::vector<std::unique_ptr<TDMDCompiledFileRef>> FRefs;
    std::unique_ptr<TStringList> FSearchDirs;
    std::set<std::string> FReported;
    std::string FLastProblem;
};
