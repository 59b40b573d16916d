/*
 * Reads the directories of compiled map-data files, finds the files on disk and fills map layers
 * from their entries. Refresh drives this: each reference checks or reloads its file, and when
 * something changed or the caller forces it, the manager walks the item trees of its clients and
 * binds, fills or clears their layers. Layers are matched to entries by file name without folder,
 * ignoring case. The directory stays in memory, while the streams are closed when Refresh ends.
 * References and clients must be registered first, since Refresh works only on those.
 */
#include "mapengine/mapdata/DMDCompiledFile.h"

#include "appframework/documents/FileUtils.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/text/KCStrings.h"
#include "itemframework/text/KCTextCase.h"
#include "itemframework/items/KCTraveler.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "platform/core/StringList.h"
#include "platform/system/UserNotices.h"

#include <algorithm>
#include <filesystem>

namespace {

bool FileExists(const std::string& Name)
{
    // The error code overload turns a failed query into false instead of an exception. A folder of
    // that name does not count as a file.
    std::error_code ec;
    return !Name.empty() && std::filesystem::is_regular_file(Name, ec);
}

// The name part of a path in either delimiter.
std::string FileNamePart(const std::string& Path)
{
    // A drive colon ends the folder part too, so "C:Roads" gives "Roads".
    const size_t p = Path.find_last_of("/\\:");
    return p == std::string::npos ? Path : Path.substr(p + 1);
}

bool SameFolder(const std::string& A, const std::string& B)
{
#ifdef _WIN32
    // Windows folder names ignore case, so "Maps" and "maps" are one folder here and two
    // elsewhere.
    return SameText(A, B);
#else
    return A == B;
#endif
}

// Ends the suspension of a client root on every path.
class TSuspension {
public:
    // Root must not be null; AddClient keeps null roots out of the client list.
    explicit TSuspension(TKC* Root) : FRoot(Root) { FRoot->SetSuspended(true); }
    ~TSuspension() { FRoot->SetSuspended(false); }

private:
    TKC* FRoot;
};

} // namespace

// The file.

TDMDCompiledFile::~TDMDCompiledFile() = default;

bool TDMDCompiledFile::Load(const std::string& FileName)
{
    // The old contents go first, so a failed load leaves the object unloaded, not holding the
    // previous file.
    Unload();
    FProblem.clear();
    const auto refuse = [this](const char* Why) {
        FProblem = Why;
        return false;
    };
    try {
        // A missing file sets no problem text, so Refresh has nothing to report about it.
        if (!FileExists(FileName))
            return false;
        std::ifstream s(FileName, std::ios::binary);
        if (!s)
            return refuse("it cannot be opened");
        s.seekg(0, std::ios::end);
        const int64_t size = int64_t(s.tellg());
        s.seekg(0);
        uint8_t head[DMDHeaderSize];
        if (size < int64_t(DMDHeaderSize) || !s.read(reinterpret_cast<char*>(head), DMDHeaderSize))
            return refuse("it is too short to hold map data");
        // The header is stored before it is checked. Code that uses the count looks at FLoaded
        // first, which is set only at the end.
        for (int i = 0; i < 3; ++i)
            FHeader[size_t(i)] = int32_t(LoadLE32(head + 4 * i));
        const int32_t n = FHeader[1];
        // The directory must lie inside the file before anything is allocated for it.
        if (n < 0 || int64_t(DMDHeaderSize) + int64_t(DMDEntrySize) * n > size)
            return refuse("its directory does not fit in the file");
        // An empty directory loads (it binds nothing), but a map file without layers is
        // what a zeroed file looks like.
        if (n == 0)
            FProblem = "it holds no map layers";
        std::vector<uint8_t> dir(DMDEntrySize * size_t(n));
        if (n > 0 && !s.read(reinterpret_cast<char*>(dir.data()), std::streamsize(dir.size())))
            return refuse("its directory cannot be read");
        const int64_t base = int64_t(DMDHeaderSize) + int64_t(DMDEntrySize) * n;
        int32_t outside = 0;
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* e = dir.data() + DMDEntrySize * size_t(i);
            // Byte 0 is the length and bytes 1 to 51 hold the name, so a greater length would run
            // into the offset at byte 52. GetEntryName relies on this check.
            if (e[0] > DMDMaxNameLength)
                return refuse("its directory is damaged");
            const int32_t offset = int32_t(LoadLE32(e + 52));
            // The condition adds 0 or 1. With two entries the data area starts at 140, so in a
            // file of 1000 bytes an offset of 860 is already outside.
            outside += offset < 0 || base + offset >= size;
        }
        // A cut file keeps its directory: the layers whose data are still there are used.
        if (outside > 0)
            FProblem = std::to_string(outside) + " of its " + std::to_string(n) +
                       " map layers lie past its end";
        FDirectory = std::move(dir);
        FDataBase = base;
        FFileSize = size;
        FFileName = FileName;
        FLoaded = true;
        return true;
    } catch (...) {
        Unload();
        FLoaded = false;
        return refuse("it cannot be read");
    }
}

void TDMDCompiledFile::Unload()
{
    CloseStream();
    FDirectory.clear();
    FFileName.clear();
    FHeader = {};
    FDataBase = 0;
    FFileSize = 0;
    FLoaded = false;
}

std::string TDMDCompiledFile::GetEntryName(int32_t Index) const
{
    // Entries count from 1, so entry 1 sits at byte 0 of the directory.
    if (!FLoaded || Index < 1 || Index > FHeader[1])
        return {};
    const uint8_t* e = FDirectory.data() + DMDEntrySize * size_t(Index - 1);
    return std::string(reinterpret_cast<const char*>(e + 1), e[0]);
}

bool TDMDCompiledFile::OpenStream()
{
    if (FStream)
        return true;
    if (!FLoaded)
        return false;
    try {
        // The stream goes into FStream only once it has opened, so a non-null FStream lets later
        // calls return at once.
        auto s = std::make_unique<std::ifstream>(FFileName, std::ios::binary);
        if (!*s)
            return false;
        FStream = std::move(s);
        return true;
    } catch (...) {
        return false;
    }
}

void TDMDCompiledFile::CloseStream()
{
    // FStream is emptied before the file object is destroyed, so GetStream answers null whatever
    // happens while closing.
    std::unique_ptr<std::ifstream> s = std::move(FStream);
    FStream.reset();
    try {
        s.reset();
    } catch (...) {
    }
}

int32_t TDMDCompiledFile::GetEntryOffset(int32_t Index)
{
    if (!FLoaded || Index < 1 || Index > FHeader[1])
        return 0;
    const uint8_t* e = FDirectory.data() + DMDEntrySize * size_t(Index - 1);
    const int32_t offset = int32_t(LoadLE32(e + 52));
    // The stored offset counts from the data area, the answer from the start of the file: with the
    // data area at 140, an offset of 100 gives 240. Zero can mean failure because header and
    // directory precede the data.
    const int64_t start = FDataBase + offset;
    if (offset < 0 || start >= FFileSize)
        return 0;
    return int32_t(start);
}

int32_t TDMDCompiledFile::FindEntry(const std::string& Name)
{
    const std::string n = Trim(Name);
    if (!FLoaded || n.empty())
        return -1;
    // If a name occurs twice, the first entry wins.
    for (int32_t i = 1; i <= FHeader[1]; ++i)
        if (SameText(GetEntryName(i), n))
            return i;
    return -1;
}

// The reference.

TDMDCompiledFileRef::TDMDCompiledFileRef(const std::string& FileName) : FName(Trim(FileName)) {}

bool TDMDCompiledFileRef::Locate(const TStringList& SearchFolders)
{
    // A path found earlier is kept while its file exists, without searching the folders again.
    if (!FPath.empty() && FileExists(FPath))
        return true;
    FPath.clear();
    for (int i = 0; i < SearchFolders.Count(); ++i) {
        // Plain joining needs folders that end in a delimiter, which AddSearchDir adds.
        const std::string p = SearchFolders[i] + FName;
        if (FileExists(p)) {
            FPath = p;
            return true;
        }
    }
    std::string found;
    if (FSearchCD && FindFileOnCDROM(FName, found, ""))
        FPath = found;
    return !FPath.empty();
}

bool TDMDCompiledFileRef::OpenStream()
{
    return FFile && FFile->OpenStream();
}

void TDMDCompiledFileRef::CloseStream()
{
    if (FFile)
        FFile->CloseStream();
}

bool TDMDCompiledFileRef::Update(const TStringList& SearchFolders, bool& Changed)
{
    Changed = false;
    const bool loaded = FFile && FFile->IsLoaded();
    // A loaded file that is still present is kept without reading it again; only its existence is
    // tested.
    if (loaded && FileExists(FFile->GetFileName()))
        return true;
    // A loaded file that vanished changed, whether or not it loads again elsewhere.
    if (loaded)
        Changed = true;
    if (Locate(SearchFolders)) {
        // The file object is reused for a reload, so layers bound to the old contents hold the
        // same pointer and UpdateLayer can recognise and detach them.
        if (!FFile)
            FFile = std::make_unique<TDMDCompiledFile>();
        // Load stands first because || would skip it when Changed is already true.
        Changed = FFile->Load(FPath) || Changed;
    } else if (FFile)
        FFile->Unload();
    return FFile && FFile->IsLoaded();
}

// The manager.

TDMDCompiledFileManager::TDMDCompiledFileManager() : FSearchDirs(std::make_unique<TStringList>())
{
}

TDMDCompiledFileManager::~TDMDCompiledFileManager()
{
    KForgetInstance<TKCCompiledFileManager>(this);
}

TKCCompiledFileRef* TDMDCompiledFileManager::GetRef(int32_t Index) const
{
    return Index >= 0 && Index < GetRefCount() ? FRefs[size_t(Index)].get() : nullptr;
}

void TDMDCompiledFileManager::AddSearchDir(const std::string& Folder)
{
    // The folder keeps its case: a case-sensitive file system finds nothing upper-cased.
    const std::string f = AddTrailingBackslash(Folder);
    for (int i = 0; i < FSearchDirs->Count(); ++i)
        if (SameFolder((*FSearchDirs)[i], f))
            return;
    FSearchDirs->Add(f);
}

void TDMDCompiledFileManager::AddClient(TKC* Root)
{
    if (Root && std::find(FClients.begin(), FClients.end(), Root) == FClients.end())
        FClients.push_back(Root);
}

TKCCompiledFileRef* TDMDCompiledFileManager::FindRef(const std::string& FileName) const
{
    for (const auto& r : FRefs)
        if (SameText(r->GetName(), FileName))
            return r.get();
    return nullptr;
}

TKCCompiledFileRef* TDMDCompiledFileManager::AddRef(const std::string& FileName, bool SearchCD)
{
    TKCCompiledFileRef* r = FindRef(FileName);
    // A known name keeps its reference and takes only the new CD setting. A new reference loads
    // nothing until Refresh.
    if (!r) {
        FRefs.push_back(std::make_unique<TDMDCompiledFileRef>(FileName));
        r = FRefs.back().get();
    }
    r->SetSearchCD(SearchCD);
    return r;
}

bool TDMDCompiledFileManager::RemoveRef(const std::string& FileName)
{
    TKCCompiledFileRef* r = FindRef(FileName);
    if (!r)
        return false;
    auto it = std::find_if(FRefs.begin(), FRefs.end(), [r](const auto& p) { return p.get() == r; });
    // The reference leaves the list but stays alive in this local until UpdateLayers has unbound
    // its layers; destroying it earlier would leave them pointing to a deleted file.
    std::unique_ptr<TDMDCompiledFileRef> owned = std::move(*it);
    FRefs.erase(it);
    UpdateLayers(owned.get(), true, true);
    return true;
}

void TDMDCompiledFileManager::ListRefNames(TStringList& Strings) const
{
    Strings.Clear();
    for (const auto& r : FRefs)
        Strings.Add(r->GetName());
}

void TDMDCompiledFileManager::GetSearchDirs(TStringList& Strings) const
{
    Strings.Clear();
    for (int i = 0; i < FSearchDirs->Count(); ++i)
        Strings.Add((*FSearchDirs)[i]);
}

void TDMDCompiledFileManager::SetSearchDirs(const TStringList& Strings)
{
    FSearchDirs->Clear();
    // Going through AddSearchDir adds the delimiter and drops duplicates.
    for (int i = 0; i < Strings.Count(); ++i)
        AddSearchDir(Strings[i]);
}

void TDMDCompiledFileManager::CloseAll()
{
    for (const auto& r : FRefs)
        r->CloseStream();
}

void TDMDCompiledFileManager::UpdateLayer(TKDMOLayer* Layer, TDMDCompiledFileRef* Ref,
                                          bool Detach, bool Missing)
{
    TDMDCompiledFile* file = Ref->GetDMDFile();
    // Only layers bound to this file are detached. Clearing them as well lets the test below
    // accept them for binding again in the same call.
    if (Detach && file && Layer->GetBoundFile() == file) {
        Layer->Bind(nullptr, 0);
        Layer->Clear();
    }
    // Hidden layers wait until they are shown, and layers already bound or filled are left alone,
    // so repeated calls do not read them twice.
    if (Missing || !Layer->GetShow() || Layer->GetBoundFile() || Layer->GetCount() > 0 || !file)
        return;
    const int32_t entry = file->FindEntry(FileNamePart(Layer->GetFileName()));
    const int32_t start = entry > 0 ? file->GetEntryOffset(entry) : 0;
    // A start of 0 covers both an unknown name and an entry outside the data area; the layer's own
    // file is then tried.
    if (start > 0 && file->OpenStream() && file->GetStream()) {
        Layer->Bind(file, start);
        TKDMO::ReadIndexedRecord(*file->GetStream(), Layer, start, 0, 0);
        return;
    }
    // This reads from the beginning of the layer's own file and leaves the layer unbound.
    if (Layer->GetCanLoadFromOwnFile() && FileExists(Layer->GetFileName())) {
        std::ifstream s(Layer->GetFileName(), std::ios::binary);
        if (s)
            TKDMO::ReadIndexedRecord(s, Layer, 0, 0, 0);
    }
}

void TDMDCompiledFileManager::UpdateLayers(TKCCompiledFileRef* Ref, bool Detach, bool Missing)
{
    auto* ref = dynamic_cast<TDMDCompiledFileRef*>(Ref);
    // Binding needs an open stream, but with Missing set layers are only detached, so no stream is
    // opened.
    if (!ref || (!Missing && !ref->OpenStream()))
        return;
    for (TKC* root : FClients) {
        TSuspension suspended(root);
        TKCFastTraveler walk(root);
        bool done = walk.Start(root);
        while (!done && !walk.IsDone()) {
            TKCItem* item = walk.GetCurrent();
            auto* layer = dynamic_cast<TKDMOLayer*>(item);
            // Folders are walked into, so the layers inside them are reached. A plain layer is
            // handled as a whole and its contents skipped, with SkipChildren taking the place of
            // Next.
            if (layer && !dynamic_cast<TKDMOLayerFolder*>(item)) {
                UpdateLayer(layer, ref, Detach, Missing);
                walk.SkipChildren();
                continue;
            }
            walk.Next();
        }
    }
}

void TDMDCompiledFileManager::Refresh(bool Force)
{
    // The destructor closes the streams on every way out of Refresh, an exception included.
    struct TCloseAll {
        TDMDCompiledFileManager* M;
        ~TCloseAll() { M->CloseAll(); }
    } closer{this};
    for (const auto& r : FRefs) {
        bool changed = false;
        const bool loaded = r->Update(*FSearchDirs, changed);
        // A vanished file gives changed and not loaded, so its layers are detached and nothing is
        // bound. Force on an unchanged, loaded file detaches nothing and only fills shown layers
        // that are still empty.
        if (changed || Force)
            UpdateLayers(r.get(), changed, !loaded);
        if (const TDMDCompiledFile* f = r->GetDMDFile(); f && !f->GetProblem().empty())
            ReportProblem(r->GetPath(), f->GetProblem(), loaded && f->GetEntryCount() > 0);
    }
}

void TDMDCompiledFileManager::ReportProblem(const std::string& Path, const std::string& Problem,
                                            bool SomeRead)
{
    // Refresh runs again and again; the user hears of each damage once.
    if (!FReported.insert(Path + '\n' + Problem).second)
        return;
    const std::string text =
        "The map data file \"" + Path + "\" is damaged: " + Problem + ". " +
        (SomeRead ? "The map shows what could be read of it." : "The map shows nothing from it.");
    FLastProblem = text;
    PostUserNotice(text);
}
