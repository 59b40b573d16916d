/*
 * Loads and saves documents through items that tie one container to its file. An item tracks
 * changes in two stages: ContainerChanged sets Modified on a notice, then ContentChanged or Save
 * compares the packed bytes with Kept, the content at the last load or save. Load has to run
 * before Save, since an item not yet read refuses to write. Read, GuardFile and ReadOnly decide on
 * such a refusal. The manager owns the items, and its LoadAll and SaveAll handle the unique-code
 * counter once, after the documents.
 */
#include "appframework/documents/KCFileIOManager.h"

#include "appframework/documents/KCFileDatabaseManager.h"
#include "appframework/control/KCUser.h"
#include "appframework/control/KManagerClasses.h"
#include "appframework/documents/KObjectFile.h"
#include "appframework/documents/KObjectFile_p.h"
#include "appframework/control/KProcessGate.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/records/SafeFile.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Every change an observer of a document can see except selection and expansion.
constexpr int32_t DocumentChangeMask = 0x4FF;

bool FileExists(const std::string& FileName)
{
    std::error_code Ec;
    return !FileName.empty() && fs::exists(FileName, Ec);
}

// The header's date word: the day a document is packed on is no part of its content.
constexpr size_t PackedDateAt = 20;

// Compares two packed documents without bytes 20 to 23. An empty buffer equals nothing, not even
// another empty one, so a failed Pack counts as a change.
bool SameContent(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B)
{
    if (A.empty() || A.size() != B.size() || A.size() < PackedDateAt + 4)
        return false;
    return std::equal(A.begin(), A.begin() + PackedDateAt, B.begin()) &&
           std::equal(A.begin() + PackedDateAt + 4, A.end(), B.begin() + PackedDateAt + 4);
}

} // namespace

TKCFileIOManItem::TKCFileIOManItem(TKCFileIOManager* AManager, TKCItem* AContainer,
                                   TKFileNameEvent AOnGetFileName,
                                   TKFileNameEvent AOnAdjustFileName, bool AUseItemFileName,
                                   bool Reserved, bool AExcludeFromSaveAll)
    : OnAdjustFileName(std::move(AOnAdjustFileName)), OnGetFileName(std::move(AOnGetFileName)),
      UseItemFileName(AUseItemFileName), Manager(AManager), Container(AContainer),
      ExcludeFromSaveAll(AExcludeFromSaveAll)
{
    (void)Reserved;
    if (Container)
        TKObserverManager::Instance()->RegisterObserver(
            this, Container, TKObserverCallback(this, &TKCFileIOManItem::ContainerChanged),
            DocumentChangeMask, true);
    // Until it is read, what it holds now is what it holds unchanged.
    KeepContent();
}

TKCFileIOManItem::~TKCFileIOManItem()
{
    if (Container)
        if (TKObserverManager* Observers = TKObserverManager::AccessInstance(0))
            Observers->DeregisterObserver(
                this, Container, TKObserverCallback(this, &TKCFileIOManItem::ContainerChanged));
}

void TKCFileIOManItem::ContainerChanged(TKObservedItem*, TKObservedItem*, int32_t Flags)
{
    // The document is going away: dropping the pointer keeps later saves and the destructor off
    // freed memory.
    if (Flags & cfDestroying)
        Container = nullptr;
    else
        Modified = true;
}

void TKCFileIOManItem::GetFileName(std::string& FileName)
{
    FileName.clear();
    // No item class keeps a file name of its own, so UseItemFileName leaves the name empty
    // for OnAdjustFileName to supply.
    if (Container && !UseItemFileName && OnGetFileName)
        OnGetFileName(Container, FileName);
    // Runs after OnGetFileName, so it sees that name and may replace it; Container can be null
    // here once the document is destroyed.
    if (OnAdjustFileName)
        OnAdjustFileName(Container, FileName);
}

std::vector<uint8_t> TKCFileIOManItem::Pack()
{
    if (!Container)
        return {};
    try {
        return PackItem(Container, true, Manager->GetFileTag(), Manager->GetFileVersion(), 0, true);
    } catch (const std::exception&) {
        return {};
    }
}

void TKCFileIOManItem::KeepContent()
{
    Kept = Pack();
}

// Tells a real change from a mere notice. An edit that was taken back packs to the same bytes, so
// Modified is cleared here as a side effect and the next call returns at once.
bool TKCFileIOManItem::ContentChanged()
{
    if (!Modified)
        return false;
    if (!SameContent(Pack(), Kept))
        return true;
    Modified = false;
    return false;
}

bool TKCFileIOManItem::FileMayDiffer()
{
    // Packing the whole document is the costly part, so ContentChanged is asked only when the file
    // exists, was read and holds Kept.
    return FileExists(GetFileName()) && (!Read || !FileHoldsKept || ContentChanged());
}

// Answers why the file must not be written, or an empty text when it may be. The guard holds only
// while the file exists: once it is moved away there is nothing to overwrite, and saving is
// allowed again.
std::string TKCFileIOManItem::SaveRefusal()
{
    const std::string FileName = GetFileName();
    if (!Read)
        return "The data file " + FileName +
               (ReadError.empty() ? std::string(" was not read when the program started")
                                  : " could not be read (" + ReadError + ")") +
               "; it is not saved over.";
    if (GuardFile && FileExists(FileName))
        return "The data file " + FileName +
               " could not be read and not be kept aside; it is not saved over.";
    if (ReadOnly)
        return "The data file " + FileName + " is read-only; it is not saved over.";
    return "";
}

void TKCFileIOManItem::ReportUnreadable(const std::string& FileName, const std::string& Reason)
{
    HasProblem = true;
    LastError = Reason;
    Problem = {FileName, Reason, ""};
    const std::string AsideError = KeepFileAside(FileName, Problem.KeptAs);
    // No copy was made if there is an error, so GuardFile then blocks Save until a load succeeds
    // or the file is gone.
    GuardFile = !AsideError.empty();
    std::string Message = "The data file " + FileName + " could not be read: " + Reason;
    if (GuardFile)
        Message +=
            " It could not be kept aside (" + AsideError + "), so it will not be saved over.";
    else
        Message += " It was kept as " + Problem.KeptAs + "; the document starts afresh.";
    TKEventlogManager::Instance()->LogError(Message);
}

// Reads the file into Container and answers whether that worked; a missing file also gives false
// but records no problem. The item counts as read even after a failure, so later refusals come
// from GuardFile or ReadOnly alone. If an exception leaves the method, Read keeps its old value.
bool TKCFileIOManItem::Load(bool UpdateCounter)
{
    bool Loaded = false;
    HasProblem = false;
    FileHoldsKept = false;
    LastError.clear();
    const std::string FileName = GetFileName();
    if (Container && FileExists(FileName)) {
        TKProcessGate* Gate = TKProcessGate::AccessInstance(0);
        const std::string ClassName = Container->GetClassDisplayName();
        if (Gate)
            Gate->Progress(-1, "Retrieving " + ClassName, true, 0);
        std::vector<uint8_t> Buffer;
        std::string Error = LoadDocumentFile(FileName, Buffer);
        if (Gate)
            Gate->Progress(-1, "Unpacking " + ClassName, true, 0.5);
        if (Error.empty()) {
            try {
                // The users the file holds come back as they were saved.
                TKCStoredUsersScope StoredUsers;
                Error = UnpackItem(Container, Buffer.data(), int64_t(Buffer.size()),
                                   Manager->GetFileTag(), Manager->GetFileVersion(), true, true,
                                   true, true);
            } catch (const std::exception& E) {
                Error = E.what();
            }
        }
        Loaded = Error.empty();
        if (Loaded) {
            Modified = false;
            // The file reads again: what is saved now comes from it, so it may be saved over.
            GuardFile = false;
        } else
            ReportUnreadable(FileName, Error);
        FileHoldsKept = Loaded;
        if (UpdateCounter)
            if (TKCFileDatabaseManager* Db = TKCFileDatabaseManager::AccessInstance(0))
                Db->LoadCounter();
    }
    // A document that was not loaded still gets its AfterLoad call, and before KeepContent, so
    // whatever that call sets up counts as unchanged.
    if (!Loaded && Container)
        if (TKC* Document = Container->AsContainer())
            Document->AfterLoad(true);
    KeepContent();
    Read = true;
    ReadError.clear();
    return Loaded;
}

// False also means there was nothing to do: read-only, unmodified without Force, no container or
// no file name. LastError is set for failures and refusals, not for these.
bool TKCFileIOManItem::Save(bool Force, bool UpdateCounter)
{
    if (ReadOnly || (!Modified && !Force) || !Container)
        return false;
    const std::string FileName = GetFileName();
    if (FileName.empty())
        return false;
    if (!Read || (GuardFile && FileExists(FileName))) {
        LastError = SaveRefusal();
        TKEventlogManager::Instance()->LogError(LastError);
        return false;
    }
    std::string Error;
    std::vector<uint8_t> Buffer;
    try {
        // PackItem is called directly and not through Pack, which would swallow the exception text
        // needed for LastError.
        Buffer =
            PackItem(Container, true, Manager->GetFileTag(), Manager->GetFileVersion(), 0, true);
        // The file holds this already: it is left as it is.
        if (Force || !FileHoldsKept || !SameContent(Buffer, Kept) || !FileExists(FileName))
            Error = SaveBufferToFile(FileName, Buffer.data(), Buffer.size());
    } catch (const std::exception& E) {
        Error = E.what();
    }
    // Modified, Kept and GuardFile stay as they were, so a later save tries again.
    if (!Error.empty()) {
        LastError = Error;
        TKEventlogManager::Instance()->LogError("The data file " + FileName +
                                                " could not be saved: " + Error);
        return false;
    }
    LastError.clear();
    GuardFile = false;
    Modified = false;
    Kept = std::move(Buffer);
    FileHoldsKept = true;
    if (UpdateCounter)
        if (TKCFileDatabaseManager* Db = TKCFileDatabaseManager::AccessInstance(0)) {
            const std::string CounterError = Db->SaveCounter();
            if (!CounterError.empty())
                TKEventlogManager::Instance()->LogError(CounterError);
        }
    return true;
}

TKCFileIOManager::~TKCFileIOManager()
{
    KForgetInstance(this);
    Clear(false);
}

TKCFileIOManItem* TKCFileIOManager::Register(TKCItem* Container, bool UseItemFileName,
                                             TKFileNameEvent OnGetFileName,
                                             TKFileNameEvent OnAdjustFileName, bool Reserved,
                                             bool ExcludeFromSaveAll)
{
    // A registered container keeps its item: a second call answers the existing one and ignores
    // the other arguments.
    if (TKCFileIOManItem* Existing = FindItem(Container))
        return Existing;
    Items.push_back(std::make_unique<TKCFileIOManItem>(this, Container, std::move(OnGetFileName),
                                                       std::move(OnAdjustFileName), UseItemFileName,
                                                       Reserved, ExcludeFromSaveAll));
    return Items.back().get();
}

void TKCFileIOManager::Unregister(TKCItem* Container, bool SaveFirst)
{
    auto It = std::find_if(Items.begin(), Items.end(), [Container](const auto& Item) {
        return Item->GetContainer() == Container;
    });
    if (It == Items.end())
        return;
    if (SaveFirst && (*It)->GetModified())
        (*It)->Save(false, false);
    // Failed and NotKept hold plain pointers, so the item leaves them before Items frees it.
    std::erase(Failed, It->get());
    std::erase(NotKept, It->get());
    Items.erase(It);
}

TKCFileIOManItem* TKCFileIOManager::FindItem(const TKCItem* Container) const
{
    // Items whose document was destroyed hold a null container; without this test a null argument
    // would match one of them.
    if (!Container)
        return nullptr;
    for (const auto& Item : Items)
        if (Item->GetContainer() == Container)
            return Item.get();
    return nullptr;
}

void TKCFileIOManager::Clear(bool SaveFirst)
{
    if (SaveFirst)
        for (const auto& Item : Items)
            if (Item->GetModified())
                Item->Save(false, false);
    Failed.clear();
    NotKept.clear();
    Items.clear();
}

void TKCFileIOManager::LoadAll()
{
    Failed.clear();
    LoadProblems.clear();
    CounterError.clear();
    TKProcessGate* Gate = TKProcessGate::AccessInstance(0);
    double Share = 0;
    // The part of the progress range still open is split evenly: at progress 20 with 4 items, 80 /
    // 100 / 4 gives 0.2 for each. The test for empty Items avoids a division by zero.
    if (!Items.empty())
        Share = (Gate ? std::max(0.0, 100.0 - Gate->GetProgress()) / 100.0 : 1.0) /
                double(Items.size());
    for (size_t i = 0; i < Items.size(); ++i) {
        TKCFileIOManItem* Item = Items[i].get();
        const std::string ClassName =
            Item->GetContainer() ? Item->GetContainer()->GetClassDisplayName() : std::string();
        if (Gate)
            Gate->BeginSubRange(-1, "Loading " + ClassName, Share);
        bool Loaded = false;
        try {
            Loaded = Item->Load(false);
        } catch (const std::exception& E) {
            // A document that raises does not stop the rest. If it was never read, ReadError
            // records the reason, and SaveRefusal quotes it for as long as Read is false.
            if (!Item->IsRead()) {
                Item->ReadError = E.what();
                // Whatever the load left in it is what it holds unchanged.
                Item->KeepContent();
            }
            TKEventlogManager::Instance()->LogError("The data file " + Item->GetFileName() +
                                                    " could not be loaded: " + E.what());
        }
        // A document without a file lands here too, so Failed can hold more than LoadProblems
        // tells of.
        if (!Loaded)
            Failed.push_back(Item);
        if (const TKCFileLoadProblem* Problem = Item->GetLoadProblem())
            LoadProblems.push_back(*Problem);
        if (Gate)
            Gate->EndSubRange(-1);
    }
    // Comes last, because the fallback for a damaged counter file looks for the highest code in
    // the loaded documents.
    if (TKCFileDatabaseManager* Db = TKCFileDatabaseManager::AccessInstance(0))
        CounterError = Db->LoadCounter();
    for (const auto& Item : Items)
        Item->SetModified(false);
    if ((!LoadProblems.empty() || !CounterError.empty()) && OnLoadProblems)
        OnLoadProblems(LoadProblemsText(LoadProblems, CounterError));
}

// Saves the modified documents, or with Force the unmodified ones too, then the counter. Refused
// documents do not make the answer false; those with real changes go into NotKept, so a caller has
// to look there as well.
bool TKCFileIOManager::SaveAll(bool Force, bool Reserved, bool IncludeExcluded)
{
    (void)Reserved;
    Failed.clear();
    NotKept.clear();
    CounterError.clear();
    // A document that cannot be saved is left as it is (one never read, as the start failed
    // before the load or its load raised; a read-only one; one guarding a file it could not
    // keep aside): that is no save that failed. The changes made to it are listed, for the user
    // to be told they are not kept.
    for (const auto& Item : Items) {
        if ((!IncludeExcluded && Item->GetExcludeFromSaveAll()) || !(Item->GetModified() || Force))
            continue;
        if (std::string Refusal = Item->SaveRefusal(); !Refusal.empty()) {
            if (Item->GetContainer() && Item->ContentChanged()) {
                TKEventlogManager::Instance()->LogError(Refusal);
                Item->LastError = std::move(Refusal);
                NotKept.push_back(Item.get());
            }
            continue;
        }
        // The counter is left out here since it is written once after the loop. Save also answers
        // false without a file name, so such a document counts as failed.
        if (!Item->Save(Force, false))
            Failed.push_back(Item.get());
    }
    // Written even if documents failed: codes already given out must not be issued again.
    if (TKCFileDatabaseManager* Db = TKCFileDatabaseManager::AccessInstance(0))
        CounterError = Db->SaveCounter();
    if (!CounterError.empty())
        TKEventlogManager::Instance()->LogError(CounterError);
    return Failed.empty() && CounterError.empty();
}

// Goes by the flag without packing, so a change that was taken back still counts until
// ContentChanged or Save clears it.
bool TKCFileIOManager::AnyModified(bool IncludeExcluded) const
{
    return std::any_of(Items.begin(), Items.end(), [IncludeExcluded](const auto& Item) {
        return (IncludeExcluded || !Item->GetExcludeFromSaveAll()) && Item->GetModified();
    });
}

// Gives two lines for a problem, then the counter's text: one problem and a one-line counter error
// make three lines. The final line break is removed, and with nothing to report the text is empty.
std::string LoadProblemsText(const std::vector<TKCFileLoadProblem>& Problems,
                             const std::string& CounterError)
{
    std::string Text;
    for (const TKCFileLoadProblem& P : Problems) {
        Text += "The data file " + P.FileName + " could not be read: " + P.Reason + "\n";
        Text += P.KeptAs.empty() ? "It could not be kept aside and will not be saved over.\n"
                                 : "It was kept as " + P.KeptAs + ".\n";
    }
    if (!CounterError.empty())
        Text += CounterError + "\n";
    if (!Text.empty())
        Text.pop_back();
    return Text;
}
