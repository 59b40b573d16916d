/*
 * Keeps the data folder, the pairs of file name and document, and the stored counter of unique
 * codes. Files holds plain pointers, so a document must be taken out with UnregisterFile before it
 * is freed. LoadCounter has to run after the documents are loaded, as its fallback walks them
 * through HighestUniqueCode, and SaveCounter refuses to write until it has run. KeepFileAside
 * makes the copy of an unreadable file, here for the counter.
 */
#include "appframework/documents/KCFileDatabaseManager.h"

#include "itemframework/records/BufCodec.h"

#include "appframework/documents/KCFileIOManager.h"
#include "appframework/control/KManagerClasses.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "itemframework/records/SafeFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

TKCFileDatabaseManager::~TKCFileDatabaseManager()
{
    KForgetInstance(this);
}

void TKCFileDatabaseManager::SetWorkingDir(const std::string& Dir)
{
    std::error_code Ec;
    if (Dir.empty() || !fs::is_directory(Dir, Ec))
        return;
    WorkingDir = Dir;
    if (WorkingDir.back() != '/' && WorkingDir.back() != '\\')
        WorkingDir += '/';
}

int32_t TKCFileDatabaseManager::RegisterFile(TKCItem* Container, const std::string& FileName)
{
    Files.emplace_back(FileName, Container);
    return int32_t(Files.size()) - 1;
}

void TKCFileDatabaseManager::UnregisterFile(TKCItem* Container)
{
    // Indexes that RegisterFile gave for later entries shift down: once entry 0 is gone, the file
    // at 2 is found at 1.
    std::erase_if(Files, [Container](const auto& Entry) { return Entry.second == Container; });
}

void TKCFileDatabaseManager::GetDocumentFileName(TKCItem* Container, std::string& FileName)
{
    FileName.clear();
    for (const auto& [Name, Item] : Files)
        if (Item == Container) {
            FileName = WorkingDir + Name;
            return;
        }
}

std::string TKCFileDatabaseManager::CounterFilePath() const
{
    return CounterFileName.empty() ? std::string() : WorkingDir + CounterFileName;
}

// Walks the tree depth first. A null Root gives -1, which std::max drops in favour of a higher
// code: 5 at the root with 9 and 7 below gives 9.
int32_t HighestUniqueCode(TKCItem* Root)
{
    if (!Root)
        return -1;
    int32_t Highest = Root->GetUniqueCode();
    if (TKC* Container = Root->AsContainer())
        for (int32_t i = 0; i < Container->GetCount(); ++i) {
            TKCItem* Child = Container->GetItem(i);
            // Entries held without ownership belong to another tree, which is walked there.
            if (Child->GetOwner() == Container)
                Highest = std::max(Highest, HighestUniqueCode(Child));
        }
    return Highest;
}

std::string TKCFileDatabaseManager::LoadCounter()
{
    const std::string Path = CounterFilePath();
    std::error_code Ec;
    // Without a file there is no stored counter to lose; marking it as read lets SaveCounter
    // create the file.
    if (Path.empty() || !fs::exists(Path, Ec)) {
        CounterRead = true;
        return "";
    }
    std::optional<std::vector<uint8_t>> Buffer;
    uint64_t Size = 0;
    std::string Error = LoadFileToBuffer(Path, 4096, Buffer, Size);
    TKUniqueIDManager* Codes = TKUniqueIDManager::Instance();
    // The first four bytes are the counter, lowest byte first: 2C 01 00 00 gives 300.
    if (Error.empty() && Buffer && Buffer->size() >= 4) {
        Codes->RaisePersistent(int32_t(LoadLE32(Buffer->data())));
        CounterRead = true;
        return "";
    }
    if (Error.empty())
        Error = "The counter file " + Path + " is damaged (" + std::to_string(Size) +
                " bytes in place of 4).";
    std::string KeptAs;
    // The copy is tried before CounterRead lets SaveCounter write over the damaged file.
    const std::string AsideError = KeepFileAside(Path, KeptAs);
    int32_t Highest = -1;
    for (const auto& Entry : Files)
        Highest = std::max(Highest, HighestUniqueCode(Entry.second));
    // A document may be known to the IO manager without an entry in Files, so both lists are
    // walked; a null container adds nothing.
    if (TKCFileIOManager* IO = TKCFileIOManager::AccessInstance(0))
        for (const auto& Binding : IO->GetItems())
            Highest = std::max(Highest, HighestUniqueCode(Binding->GetContainer()));
    // Highest stays -1 when no code was found; the counter is then left as it is.
    if (Highest >= 0)
        Codes->RaisePersistent(Highest);
    std::string Message = Error + " Unique codes go on after the highest code in the data (" +
                          std::to_string(Highest) + ").";
    Message += AsideError.empty() ? " The damaged file was kept as " + KeptAs + "."
                                  : " It could not be kept aside: " + AsideError;
    TKEventlogManager::Instance()->LogError(Message);
    // Raised past every code there is: a sound counter to write.
    CounterRead = true;
    return Message;
}

std::string TKCFileDatabaseManager::SaveCounter()
{
    const std::string Path = CounterFilePath();
    if (Path.empty())
        return "";
    // Saving now would replace the stored counter by one that was never raised to it, and codes
    // could be issued twice.
    if (!CounterRead) {
        TKEventlogManager::Instance()->LogError(
            "The counter file " + Path +
            " was not read when the program started; it is not saved over.");
        return "";
    }
    return TKUniqueIDManager::Instance()->SaveCounterFile(Path);
}

namespace {

bool SameContent(const std::string& A, const std::string& B)
{
    std::error_code Ec;
    // A failed file_size answers the largest uintmax_t: one failure makes the sizes differ, and if
    // both fail Ec is set, so neither case passes for equal.
    if (fs::file_size(A, Ec) != fs::file_size(B, Ec) || Ec)
        return false;
    std::ifstream FA(A, std::ios::binary), FB(B, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(FA), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(FB), std::istreambuf_iterator<char>());
}

} // namespace

std::string KeepFileAside(const std::string& FileName, std::string& KeptAs)
{
    KeptAs.clear();
    for (int N = 1; N < 1000; ++N) {
        // N runs to 999: with other content under ".bad" and nothing under ".bad2", the copy
        // becomes ".bad2".
        const std::string Candidate = FileName + ".bad" + (N == 1 ? "" : std::to_string(N));
        std::error_code Ec;
        if (fs::exists(Candidate, Ec)) {
            // A damaged file met again at the next start finds its earlier copy here and adds no
            // other.
            if (SameContent(FileName, Candidate)) {
                KeptAs = Candidate;
                return "";
            }
            continue;
        }
        // Through a temporary and a rename, like every save: a copy cut short leaves no
        // partial file under the ".bad" name.
        if (const std::string Error = CopyFileSafely(FileName, Candidate); !Error.empty())
            return "Unable to copy " + FileName + " to " + Candidate + ": " + Error;
        KeptAs = Candidate;
        return "";
    }
    return "Unable to keep " + FileName + " aside: too many copies exist.";
}
