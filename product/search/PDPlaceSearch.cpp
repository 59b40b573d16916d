/*
 * Finds places, roads and the user's own map objects by name and keeps the hits in three parallel
 * lists, one row per index. Run fills the nearest-town cache when it is wanted, then calls Search,
 * which packs its arguments into a TSearchRun and goes by scope to the name files, the current
 * results or an item tree. MatchText and InView judge a candidate and AddResult stores it. The
 * cache is filled along the same path: while Preloading is set, AddResult diverts hits to the Near
 * lists. CheckNameFiles examines a pair of name files before its records are searched, so that
 * damage can be named.
 */
#include "product/search/PDPlaceSearch.h"

#include "appframework/documents/CommaText_p.h"
#include "appframework/control/KProcessGate.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KCException.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/text/KCStrings.h"
#include "itemframework/text/KCTextCase.h"
#include "itemframework/items/KCTraveler.h"
#include "mapengine/objects/KDescribedMO.h"
#include "mapengine/objects/KMO.h"
#include "platform/system/UserNotices.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

void FillList(TStringList& Strings, std::initializer_list<const char*> Items)
{
    Strings.BeginUpdate();
    Strings.Clear();
    for (const char* s : Items)
        Strings.Add(s);
    Strings.EndUpdate();
}

// Orders by lower-cased bytes, and a text that is the start of a longer one comes first: "Bay"
// sorts before "Bays". The casts to unsigned char are needed because tolower is undefined for
// negative values, which bytes above 0x7F would be where char is signed.
int CompareTextNoCase(const std::string& A, const std::string& B)
{
    const size_t n = std::min(A.size(), B.size());
    for (size_t i = 0; i < n; ++i) {
        const int a = std::tolower(static_cast<unsigned char>(A[i]));
        const int b = std::tolower(static_cast<unsigned char>(B[i]));
        if (a != b)
            return a - b;
    }
    return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

// Why an existing file cannot be read as a file; empty when it can.
std::string UnreadableReason(const std::string& Name)
{
    // The error_code overloads report failure by returning false instead of throwing. The kind of
    // file is settled before fopen, because opening a folder for reading can succeed and opening a
    // pipe can block.
    std::error_code ec;
    if (std::filesystem::is_directory(Name, ec))
        return "it is a folder";
    if (!std::filesystem::is_regular_file(Name, ec))
        return "it is not a file";
    std::FILE* f = std::fopen(Name.c_str(), "rb");
    if (!f)
        return std::strerror(errno);
    std::fclose(f);
    return {};
}

// Reads exactly N bytes or raises with the file's name.
void ReadExactly(std::ifstream& In, void* Data, size_t N, const std::string& FileName)
{
    In.read(static_cast<char*>(Data), std::streamsize(N));
    // A short read only sets the stream's fail bits, so the byte count is what reveals it.
    if (size_t(In.gcount()) != N)
        throw TKCException("Read beyond end of file: " + FileName);
}

// A name file read in blocks, for the one pass that checks a pair of them.
class TBlockReader {
public:
    explicit TBlockReader(std::ifstream& In) : FIn(In) {}
    // The length of the next name up to and including its terminating zero; 0 when the file
    // ends before one.
    uint64_t NextName()
    {
        // The terminating zero is counted, so an empty name gives 1 and 0 stays free to mean the
        // end of the file. A name may cross blocks: with 3 bytes left in one block and its zero as
        // the fifth byte of the next, the result is 8.
        uint64_t length = 0;
        for (;;) {
            if (FAt == FEnd && !Fill())
                return 0;
            const void* zero = std::memchr(FBlock + FAt, 0, FEnd - FAt);
            if (zero) {
                const size_t n = size_t(static_cast<const char*>(zero) - (FBlock + FAt)) + 1;
                FAt += n;
                return length + n;
            }
            length += FEnd - FAt;
            FAt = FEnd;
        }
    }

private:
    // Overwrites the block, so it may run only once FAt has reached FEnd. The last block is
    // usually shorter than the buffer, which is why FEnd comes from the count read.
    bool Fill()
    {
        FIn.read(FBlock, sizeof FBlock);
        FAt = 0;
        FEnd = size_t(FIn.gcount());
        return FEnd > 0;
    }
    std::ifstream& FIn;
    char FBlock[65536];
    size_t FAt = 0;
    size_t FEnd = 0;
};

std::string DamagedNameFile(const std::string& FileName, const std::string& Why)
{
    return "The name file \"" + FileName + "\" is damaged: " + Why + ".";
}

// Whether a category record's counted name is one: no control characters in it.
bool IsCategoryName(const uint8_t* Record)
{
    // Checked first because it bounds the loop: with the longest name, 71 bytes, the last byte
    // looked at is 5 + 70 = 75, the end of the 76-byte record. Bytes from 0x80 up pass, so
    // accented names in UTF-8 are accepted, and so is an empty name.
    if (Record[4] > PlaceCategoryNameSize)
        return false;
    for (size_t i = 0; i < Record[4]; ++i)
        if (Record[5 + i] < 0x20 || Record[5 + i] == 0x7F)
            return false;
    return true;
}

// Writes x, then y, in tens of map units, rounded to the nearest: 19726096 becomes "1972610".
// RefineResults reads this text back as the row's position, so the two must agree on order and
// divisor.
std::string PositionText(const TKMapPoint& Point)
{
    return std::to_string(std::llround(Point.x / 10.0)) + "," +
           std::to_string(std::llround(Point.y / 10.0));
}

} // namespace

// The entries stand in the order of TPDSearchScope, so an entry's index equals its scope value; a
// reordering here must be matched there.
void ListSearchScopes(TStringList& Strings)
{
    FillList(Strings, {"All Categories (No Road Names)", "Selected Categories", "Road Names",
                       "Current Results (Refine Search Results)", "User Icons",
                       "User Map Objects"});
}

// The index of an entry equals its TPDMatchMode value, from mmExact at 0 to mmFirstPart at 3.
void ListMatchModes(TStringList& Strings)
{
    FillList(Strings, {"Search For Exactly", "All Words in Search For (Any Order)",
                       "At least one Word in Search For",
                       "First Part of Result matches Search For"});
}

void ListResultActions(TStringList& Strings)
{
    FillList(Strings, {"Center Map on Result", "Center Map on Result and Zoom in",
                       "Center Map on Result and Zoom in Close"});
}

// The arguments of one search, gathered so that the scope-specific methods share them. Text is
// matched whole by the exact and first-part modes, Words one by one by the other two. NoFilter
// means there is nothing to match, so the name test is skipped and the view and category filters
// alone decide.
struct TPDSearchControler::TSearchRun {
    std::string Text;
    std::vector<std::string> Words;
    bool NoFilter = true;
    int32_t Scope = 0;
    bool ShowProgress = false;
    TKMapRect ViewRect;
    bool InViewOnly = false;
    bool CaseSensitive = false;
    bool ShowNearest = false;
    int32_t MaxResults = 0;
    int32_t MatchMode = 0;

    bool InView(const TKMapPoint& P) const
    {
        return !InViewOnly || PointInMapRect(ViewRect, P, true);
    }
};

// Sets names by plain joining and opens nothing, so it must come before LoadCategories. Without
// its closing separator "/maps" would give "/mapsNZNames.pnc".
void TPDSearchControler::SetDataFolder(const std::string& Folder)
{
    CategoryFileName = Folder + "NZNames.pnc";
    PlaceIndexFileName = Folder + "NZNames.pni";
    PlaceNamesFileName = Folder + "NZNames.pnn";
    RoadIndexFileName = Folder + "NZRoadNames.pni";
    RoadNamesFileName = Folder + "NZRoadNames.pnn";
}

void TPDSearchControler::LoadCategories()
{
    // Cleared before anything can return, so categories from an earlier load do not survive a
    // missing or damaged file. A missing file leaves the list empty without a notice.
    Categories.Clear();
    std::error_code ec;
    if (!std::filesystem::exists(CategoryFileName, ec))
        return;
    // Records are collected here first and reach Categories only when the whole file has proved
    // good.
    std::vector<std::pair<std::string, int32_t>> entries;
    const std::string unreadable = UnreadableReason(CategoryFileName);
    std::ifstream in(CategoryFileName, std::ios::binary);
    if (!unreadable.empty() || !in) {
        PostUserNotice("The place categories \"" + CategoryFileName + "\" cannot be read (" +
                       unreadable + "): the search has no categories to choose from.");
        return;
    }
    // A damaged file is named and nothing of it is kept: garbage would only fill the search's
    // list of categories and name every place's category wrongly.
    const auto damaged = [this](const std::string& Why) {
        PostUserNotice("The place categories \"" + CategoryFileName + "\" are damaged (" + Why +
                       "): the search has no categories to choose from.");
    };
    uint8_t rec[PlaceCategoryRecordSize];
    for (;;) {
        in.read(reinterpret_cast<char*>(rec), sizeof rec);
        const size_t got = size_t(in.gcount());
        if (got == 0)
            break;
        // The file must be a whole number of records: 160 bytes are two records of 76 and a rest
        // of 8, which is reported as damage.
        if (got != sizeof rec)
            return damaged("the last record is cut short");
        if (!IsCategoryName(rec))
            return damaged("record " + std::to_string(entries.size() + 1) +
                           " holds no category name");
        entries.emplace_back(std::string(reinterpret_cast<const char*>(rec + 5), rec[4]),
                             int32_t(LoadLE32(rec)));
    }
    if (entries.empty())
        return damaged("the file is empty");
    // The sort is stable, so categories whose names differ only in case keep their file order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& A, const auto& B) {
        return CompareTextNoCase(A.first, B.first) < 0;
    });
    Categories.BeginUpdate();
    for (const auto& [name, id] : entries)
        Categories.AddObject(name, CategoryIdObject(id));
    Categories.EndUpdate();
}

// Searches the list in order, and the first entry with the id wins. An unknown id leaves Name
// empty, as does a category list that was never loaded.
void TPDSearchControler::GetCategoryName(int32_t Id, std::string& Name) const
{
    Name.clear();
    for (int i = 0; i < Categories.Count(); ++i)
        if (CategoryIdOf(Categories, i) == Id) {
            Name = Categories[i];
            return;
        }
}

void TPDSearchControler::Run(const std::string& Text, int32_t Scope, bool ShowProgress,
                             const TKMapRect& ViewRect, bool InViewOnly, bool CaseSensitive,
                             bool ShowNearest, bool Append, int32_t MaxResults, int32_t MatchMode)
{
    // Damaged town names cost only the nearest-town column: the hits are found all the same,
    // and the damage is said once, after them.
    std::string nearFailure;
    if (ShowNearest && !NearLoaded && !NearFailed) {
        try {
            LoadNearestPlaces(ShowProgress);
        } catch (const std::exception& E) {
            // Remembered so that later runs neither try the load again nor repeat the message;
            // AddResult then writes NearestUnknown. The load may have stopped midway, so the three
            // lists are emptied together.
            NearFailed = true;
            NearNames.Clear();
            NearNorthings.clear();
            NearEastings.clear();
            nearFailure = E.what();
        }
    }
    Preloading = false;
    Search(Text, Scope, ShowProgress, ViewRect, InViewOnly, CaseSensitive, ShowNearest, Append,
           MaxResults, MatchMode);
    // Raised only after Search has returned, so the hits are already in the result lists when the
    // caller sees the exception. If Search itself throws, its own message goes out instead.
    if (!nearFailure.empty())
        throw TKCException(nearFailure + " The nearest towns of the results are unknown.");
}

bool TPDSearchControler::MatchText(const TSearchRun& R, std::string_view Name) const
{
    // Without case, a vowel with a macron is the plain vowel too; with case, bytes are exact.
    auto found = [&](const std::string& Word) {
        // An empty word would be found in any name, so it counts as not found. In the all-words
        // mode a single empty word therefore rejects the name.
        if (Word.empty())
            return false;
        return R.CaseSensitive ? Name.find(Word) != std::string_view::npos
                               : FindSearchText(Name, Word) != std::string_view::npos;
    };
    switch (R.MatchMode) {
    case mmAllWords:
        return std::all_of(R.Words.begin(), R.Words.end(), found);
    case mmAnyWord:
        return std::any_of(R.Words.begin(), R.Words.end(), found);
    case mmFirstPart: {
        // A name shorter than the text yields a shorter piece, which cannot be equal, so no length
        // test is needed.
        if (R.CaseSensitive)
            return Name.substr(0, R.Text.size()) == R.Text;
        size_t length = 0;
        return MatchSearchTextAt(Name, 0, R.Text, length);
    }
    default:
        return found(R.Text);
    }
}

void TPDSearchControler::ReportProgress(const TSearchRun& R, double Fraction)
{
    if (!R.ShowProgress)
        return;
    // The gate may be absent, and the search then runs without reporting.
    if (TKProcessGate* gate = TKProcessGate::AccessInstance(0))
        gate->NotifyProgress(this, Fraction);
}

// Takes a hit that has passed the filters. The three result lists gain one entry each, and the
// three Near lists do the same during a preload; an index means the same row throughout its group,
// so none may be changed alone.
void TPDSearchControler::AddResult(const TSearchRun& R, const std::string& Name,
                                   const std::string& Category, const TKMapPoint& Point)
{
    if (Preloading) {
        NearNames.Add(Name);
        NearNorthings.push_back(Point.y);
        NearEastings.push_back(Point.x);
        return;
    }
    // A single blank stands in the details when no nearest town was asked for. FindNearestPlace
    // clears it, so with an empty cache the field becomes empty.
    std::string nearest = " ";
    if (R.ShowNearest && NearFailed)
        nearest = NearestUnknown;
    else if (R.ShowNearest)
        FindNearestPlace(Point, nearest);
    ResultNames.Add(Name);
    ResultDetails.Add(QuotedCommaText({Category, nearest}));
    ResultPositions.Add(PositionText(Point));
}

void TPDSearchControler::Search(const std::string& Text, int32_t Scope, bool ShowProgress,
                                const TKMapRect& ViewRect, bool InViewOnly, bool CaseSensitive,
                                bool ShowNearest, bool Append, int32_t MaxResults,
                                int32_t MatchMode)
{
    // Old results stay in three cases: when appending, when refining, since they are the input,
    // and when preloading, since those hits go to the Near lists.
    if (!Preloading && !Append && Scope != ssCurrentResults) {
        ResultNames.Clear();
        ResultDetails.Clear();
        ResultPositions.Clear();
    }
    TSearchRun r;
    r.Text = Text;
    r.Words = SplitCommaText(Text);
    // A text that splits into no words also counts as no filter; otherwise the all-words mode
    // would meet an empty list.
    r.NoFilter = Text.empty() || r.Words.empty();
    r.Scope = Scope;
    r.ShowProgress = ShowProgress;
    r.ViewRect = ViewRect;
    r.InViewOnly = InViewOnly;
    r.CaseSensitive = CaseSensitive;
    r.ShowNearest = ShowNearest;
    r.MaxResults = MaxResults;
    r.MatchMode = MatchMode;

    switch (Scope) {
    case ssAllCategories:
    case ssSelectedCategories:
        SearchNameFiles(r, PlaceIndexFileName, PlaceNamesFileName, true);
        break;
    case ssRoadNames:
        SearchNameFiles(r, RoadIndexFileName, RoadNamesFileName, false);
        break;
    case ssCurrentResults:
        RefineResults(r);
        break;
    case ssUserIcons:
        SearchUserItems(r, IconRoot, "User Icons");
        break;
    case ssUserMapObjects:
        SearchUserItems(r, UserObjectRoot, "User Map Objects");
        break;
    default:
        break;
    }
    ReportProgress(r, 0);
}

// Walks the index and names files in step, one record and one name at a time. Missing files give
// no results and no error; unreadable or damaged ones raise.
void TPDSearchControler::SearchNameFiles(const TSearchRun& R, const std::string& IndexFile,
                                         const std::string& NamesFile, bool Places)
{
    std::error_code ec;
    if (!std::filesystem::exists(IndexFile, ec) || !std::filesystem::exists(NamesFile, ec))
        return;
    // A name file that is there but cannot be read is said, not answered with "no matches".
    for (const std::string* file : {&IndexFile, &NamesFile})
        if (const std::string why = UnreadableReason(*file); !why.empty())
            throw TKCException("The name file \"" + *file + "\" cannot be read: " + why + ".");
    const TNameFilesCheck& check = CheckNameFiles(IndexFile, NamesFile, Places);
    std::ifstream index(IndexFile, std::ios::binary);
    std::ifstream names(NamesFile, std::ios::binary);
    if (!index || !names)
        throw TKCException("The name file \"" + (index ? NamesFile : IndexFile) +
                           "\" cannot be read.");
    // Must come before the header is read: a names file shorter than its header ends up here with
    // its own message instead of a bare read error.
    if (check.Sound == 0 && !check.Damage.empty())
        throw TKCException(check.Damage);
    uint8_t header[PlaceNamesHeaderSize];
    ReadExactly(names, header, sizeof header, NamesFile);
    const uint32_t count = LoadLE32(header + 4);
    // Past the records both files hold soundly the search stops and names the damaged file.
    const uint32_t sound = std::min(count, check.Sound);
    std::string name;
    std::string category = "Road Names";
    uint8_t rec[PlaceIndexRecordSize];
    uint32_t i = 0;
    for (; i < sound; ++i) {
        // The division is sound because the loop runs only when count is above zero.
        if (i % 2000 == 0)
            ReportProgress(R, double(i) / count);
        ReadExactly(index, rec, sizeof rec, IndexFile);
        TKReadCursor c(rec, sizeof rec);
        c.Skip(4, "index record");
        const uint16_t length = LoadLE16(c.Take(2, "name length"));
        c.Skip(2, "index record");
        const int32_t northing = int32_t(LoadLE32(c.Take(4, "northing")));
        const int32_t easting = int32_t(LoadLE32(c.Take(4, "easting")));
        const int32_t id = int32_t(LoadLE32(c.Take(4, "category")));
        // The name is read even for a record that will be filtered out, because the names have no
        // index of their own and the stream must move on to the next one.
        name.resize(length);
        if (length > 0)
            ReadExactly(names, name.data(), length, NamesFile);
        // The stored length counts the terminating zero.
        if (!name.empty())
            name.pop_back();
        // The file stores northing first, while a map point takes x, the easting, first.
        const TKMapPoint point{easting, northing};
        bool passes = true;
        if (Places && R.Scope == ssSelectedCategories) {
            // An empty selection lets no place through. Only ids are compared; the names in
            // SelectedCategories do not matter here.
            passes = false;
            for (int k = 0; k < SelectedCategories.Count() && !passes; ++k)
                passes = CategoryIdOf(SelectedCategories, k) == id;
        }
        if (passes && R.InView(point) && (R.NoFilter || MatchText(R, name))) {
            if (Places)
                GetCategoryName(id, category);
            AddResult(R, name, category, point);
        }
        // The limit counts rows kept from earlier searches when appending. A preload ignores it,
        // as its hits never reach ResultNames.
        if (!Preloading && ResultNames.Count() >= R.MaxResults)
            break;
    }
    // Reached with i equal to sound only when the limit did not stop the loop. With 100 names
    // announced and 40 sound, the 40 are searched and then the damage is raised; if the limit is
    // met within them, the break leaves i below 40 and nothing is raised.
    if (i == sound && sound < count)
        throw TKCException(check.Damage.empty() ? "Read beyond end of file: " + NamesFile
                                                : check.Damage);
}

// Reads both files through once and caches the verdict for each pair, so a preload and a later
// place search share one check. The reference returned points at that cache and changes with the
// next check of the same pair.
const TPDSearchControler::TNameFilesCheck&
TPDSearchControler::CheckNameFiles(const std::string& IndexFile, const std::string& NamesFile,
                                   bool Places)
{
    TNameFilesCheck& check = Places ? PlaceFilesCheck : RoadFilesCheck;
    std::string key;
    for (const std::string* file : {&IndexFile, &NamesFile}) {
        struct stat st;
        if (::stat(file->c_str(), &st) != 0) {
            // Gone since it was looked for: the reads say so.
            check = {};
            // The largest value leaves the header's count as the only bound in SearchNameFiles.
            // The key stays empty, so the next call checks again.
            check.Sound = UINT32_MAX;
            return check;
        }
        key += *file + '\n' + std::to_string(st.st_ino) + '\n' + std::to_string(st.st_size) +
               '\n' + std::to_string(st.st_mtim.tv_sec) + '.' +
               std::to_string(st.st_mtim.tv_nsec) + '\n';
    }
    // A freshly built key is never empty, so a check that has not run yet cannot match.
    if (key == check.Key)
        return check;
    // Sound starts at 0 so that an early return means nothing can be searched.
    check = {key, 0, {}};
    std::ifstream index(IndexFile, std::ios::binary);
    std::ifstream names(NamesFile, std::ios::binary);
    uint8_t header[PlaceNamesHeaderSize];
    names.read(reinterpret_cast<char*>(header), sizeof header);
    if (size_t(names.gcount()) != sizeof header) {
        check.Damage = DamagedNameFile(NamesFile, "it is shorter than its 12-byte header");
        return check;
    }
    const uint32_t count = LoadLE32(header + 4);
    // Each index record's name length must end its name on the name's terminating zero. Where
    // the two part, the names file is to blame when it does not hold as many names as its
    // header says on its own; else the index.
    TBlockReader reader(names);
    uint8_t rec[PlaceIndexRecordSize];
    uint32_t i = 0;
    uint64_t length = 0;
    bool indexEnded = false;
    for (; i < count; ++i) {
        index.read(reinterpret_cast<char*>(rec), sizeof rec);
        if (size_t(index.gcount()) != sizeof rec) {
            indexEnded = true;
            break;
        }
        length = reader.NextName();
        // The reader returns 0 when the names run out. Otherwise the index must state the same
        // length, the zero included: "Bluff" needs 6.
        if (length == 0 || length != LoadLE16(rec + 4))
            break;
    }
    check.Sound = i;
    if (i == count)
        return check;
    // Counts the names the file really holds. Say 5 are announced and the lengths part at the
    // fourth record: i is 3, the mismatched name makes 4, one more makes 5, so the names file is
    // whole and record 4 of the index is blamed. Had the names ended there, length would be 0 and
    // held would stay 3. When the index ended, length belongs to the record before, already
    // counted in i.
    uint64_t held = i + (length > 0 && !indexEnded ? 1 : 0);
    while (held < count && reader.NextName() > 0)
        ++held;
    if (held < count)
        check.Damage = DamagedNameFile(NamesFile, "it holds " + std::to_string(held) + " of the " +
                                                      std::to_string(count) +
                                                      " names its header announces");
    else if (indexEnded)
        check.Damage = DamagedNameFile(IndexFile, "it holds " + std::to_string(i) + " of the " +
                                                      std::to_string(count) +
                                                      " records its names need");
    else
        check.Damage = DamagedNameFile(IndexFile, "its record " + std::to_string(i + 1) +
                                                      " does not fit the name it stands for");
    return check;
}

// Narrows the present rows by text and view. Details stay as they were, including the nearest
// town, and the result limit is not consulted.
void TPDSearchControler::RefineResults(const TSearchRun& R)
{
    const int count = ResultNames.Count();
    // Runs from the end so that a deletion shifts only rows already judged.
    for (int i = count - 1; i >= 0; --i) {
        if (i % 10 == 0)
            ReportProgress(R, double(i) / count);
        TPoint p;
        TKMapPoint point;
        // A row whose position cannot be parsed is dropped. The 10 matches the divisor in
        // PositionText; since that rounded, the view test works on the rounded position.
        bool keep = StrToPoint(ResultPositions[i], p, 10);
        if (keep) {
            point = {p.X, p.Y};
            keep = R.InView(point) && (R.NoFilter || MatchText(R, ResultNames[i]));
        }
        if (!keep) {
            ResultNames.Delete(i);
            ResultDetails.Delete(i);
            ResultPositions.Delete(i);
        }
    }
}

// Walks the tree under Root and tests each map object that has map data. The description is tried
// first, then the name, each on its own, so in the all-words mode all the words must occur within
// one of them.
void TPDSearchControler::SearchUserItems(const TSearchRun& R, TKCItem* Root,
                                         const std::string& Category)
{
    if (!Root)
        return;
    TKCFastTraveler walk(Root);
    double progress = 0;
    int32_t visited = 0;
    for (; !walk.IsDone(); walk.Next()) {
        if (ResultNames.Count() >= R.MaxResults)
            break;
        if (visited++ % 200 == 0) {
            // The number of items is not known beforehand, so the progress climbs by 0.1 per 200
            // items and starts over once it passes 1.
            progress += 0.1;
            if (progress > 1)
                progress = 0.1;
            ReportProgress(R, progress);
        }
        auto* mo = dynamic_cast<TKMO*>(walk.GetCurrent());
        if (!mo || mo->MapDataUsed() == 0)
            continue;
        // The centre of the object stands for it, both in the view test and as the position of the
        // result.
        const TKMapPoint point = MapRectCenter(mo->GetExtent(false));
        if (!R.InView(point))
            continue;
        bool matched = R.NoFilter;
        if (!matched) {
            auto* described = dynamic_cast<TKDescribedMO*>(mo);
            if (described && described->HasDescription()) {
                const TStringList* lines = described->GetDescription();
                std::string text;
                for (int k = 0; k < lines->Count(); ++k) {
                    // Lines are joined with a space so that words do not run together and a phrase
                    // can match across a line end: "Old" and "Mill" answer to "old mill".
                    if (k > 0)
                        text += ' ';
                    text += (*lines)[k];
                    // Stops collecting once enough is held; the last line may overshoot, so the
                    // text is cut to size below.
                    if (text.size() >= SearchTextBufferSize)
                        break;
                }
                std::replace(text.begin(), text.end(), '\r', ' ');
                std::replace(text.begin(), text.end(), '\n', ' ');
                if (text.size() > SearchTextBufferSize)
                    text.resize(SearchTextBufferSize);
                matched = !text.empty() && MatchText(R, text);
            }
        }
        if (!matched)
            matched = MatchText(R, mo->GetName());
        if (matched)
            AddResult(R, mo->GetName(), Category, point);
    }
}

// Fills the Near lists by running an unfiltered search over four town categories, borrowing
// SelectedCategories for the purpose.
void TPDSearchControler::LoadNearestPlaces(bool ShowProgress)
{
    NearNames.Clear();
    NearNorthings.clear();
    NearEastings.clear();
    // The caller's filter comes back even when a name file turns out damaged.
    struct TRestore {
        // Kept takes its copy before the list is cleared below. The destructor runs on return and
        // on an exception alike, so Preloading cannot stay set and divert later hits.
        TPDSearchControler& S;
        TStringList Kept;
        ~TRestore()
        {
            S.SelectedCategories.Assign(Kept);
            S.Preloading = false;
        }
    } restore{*this, SelectedCategories};
    SelectedCategories.Clear();
    SelectedCategories.AddObject("Metropolis", CategoryIdObject(CategoryMetropolis));
    SelectedCategories.AddObject("Town", CategoryIdObject(CategoryTown));
    SelectedCategories.AddObject("Populated Place", CategoryIdObject(CategoryPopulatedPlace));
    SelectedCategories.AddObject("Suburb", CategoryIdObject(CategorySuburb));
    Preloading = true;
    // The empty text turns name matching off, and the view is not consulted, so the empty
    // rectangle does no harm. The limit of 1500 has no effect while Preloading is set.
    Search("", ssSelectedCategories, ShowProgress, EmptyMapRect, false, true, false, false, 1500,
           mmExact);
    // Skipped when Search throws, so a partly filled cache is never marked as loaded.
    NearLoaded = true;
}

// Measures the distance to each cached place, so its cost per hit grows with the cache.
void TPDSearchControler::FindNearestPlace(const TKMapPoint& Point, std::string& Name) const
{
    Name.clear();
    double best = 0;
    const int n = std::min<int>(NearNames.Count(), int(NearEastings.size()));
    for (int i = 0; i < n; ++i) {
        const double d = PointDistance(TPoint{Point.x, Point.y},
                                       TPoint{NearEastings[size_t(i)], NearNorthings[size_t(i)]});
        // The first place sets the mark and only a strictly smaller distance replaces it: with 50,
        // 30 and 30 the second place is named.
        if (i == 0 || d < best) {
            best = d;
            Name = NearNames[i];
        }
    }
}
