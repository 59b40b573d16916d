/*
 * Runs place searches against small name and category files and checks what the result lists then
 * hold. The main fixture writes sound files to a temporary folder, points a controller at it and
 * loads the categories; a test then rewrites or breaks files as it needs, runs a search, and reads
 * names, details and positions by a shared index. Categories are read when they are loaded, and
 * name files when a search runs, so files must be in place before those calls. Failures surface in
 * two ways: a category file is reported through user notices, a name file through an exception.
 * Later tests take their names from the sample map or from the shipped files instead.
 */
#include "product/search/PDPlaceSearch.h"

#include "appframework/documents/KObjectFile.h"
#include "appframework/control/KProcessGate.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "product/app/PDAppFileCode.h"
#include "itemframework/items/KCException.h"
#include "mapengine/objects/KDescribedMO.h"
#include "platform/system/UserNotices.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDUserMapObjs.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/support/writers/PlaceNameWriter.h"
#include "tests/support/TempDir.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace {

// The order here is deliberately not alphabetical, so that the sorted list expected after loading
// cannot come from file order alone.
const std::vector<PlaceCategoryRecord> TestCategories = {
    {CategoryTown, "Town"},
    {CategorySuburb, "Suburb"},
    {2001, "Bay"},
    {CategoryMetropolis, "Metropolis"},
    {2002, "Island"},
};

// Map units are tenths of a metre of the NZ Map Grid.
const std::vector<PlaceNameRecord> TestPlaces = {
    {"Wellington", 17490000, 54280000, CategoryMetropolis},
    {"Island Bay", 17480000, 54200000, CategorySuburb},
    {"Bay of Islands", 16990000, 61100000, 2001},
    {"Whangārei", 17190000, 60480000, CategoryTown},
    {"Kapiti Island", 17660000, 54750000, 2002},
    {"Mystery Rock", 17500000, 54300000, 9999}, // a category the category file lacks
};

// Bytes that stand for a file overwritten with garbage: the same every run.
std::string Garbage(size_t Size)
{
    // The bytes follow a fixed rule: the first is 13, the second (7919 + 13) % 251 = 151, the
    // third 38. As 251 is prime, the sequence runs through the values 0 to 250 once before it
    // repeats.
    std::string Bytes(Size, '\0');
    for (size_t i = 0; i < Size; ++i)
        Bytes[i] = char((i * 7919 + 13) % 251);
    return Bytes;
}

void WriteBytes(const std::string& File, const std::string& Bytes)
{
    // An earlier damage may have left a folder at this name, which an output stream cannot open
    // and would fail on without a word. Removing whatever is there first makes the write work in
    // either case.
    std::filesystem::remove_all(File);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are on disk when the function returns.
    std::ofstream(File, std::ios::binary) << Bytes;
}

// The ways a shipped file is found damaged; each leaves the file (or a folder) at its name.
struct TFileDamage {
    // Goes into the test trace, so that a failing case says which damage it had.
    const char* What;
    std::function<void(const std::string& File)> Do;
};

const std::vector<TFileDamage>& FileDamages()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The garbage entry keeps the file's length, which means a check of the size alone
    // cannot notice it; the emptied and halved entries change the length.
    static const std::vector<TFileDamage> Damages = {
        {"garbage", [](const std::string& F) { WriteBytes(F, Garbage(FileBytes(F).size())); }},
        {"emptied", [](const std::string& F) { WriteBytes(F, ""); }},
        {"cut in half",
         [](const std::string& F) {
             // The content has to be read before WriteBytes is called, because that removes the
             // file first.
             const std::string Whole = FileBytes(F);
             WriteBytes(F, Whole.substr(0, Whole.size() / 2));
         }},
        {"a folder",
         [](const std::string& F) {
             std::filesystem::remove_all(F);
             // Creates the folder in the file's place and another one inside it. Because it is not
             // empty, a plain remove would fail on it, so the tests clear up with remove_all.
             std::filesystem::create_directories(F + "/inside");
         }},
    };
    return Damages;
}

// Copies a string list into a vector, which the test macros can compare as a whole and print when
// it differs.
std::vector<std::string> Names(const TStringList& List)
{
    std::vector<std::string> out;
    for (int i = 0; i < List.Count(); ++i)
        out.push_back(List[i]);
    return out;
}

class PlaceSearchTest : public MapObjectTest {
protected:
    // The files are written before LoadCategories reads them. The folder is handed over with its
    // trailing slash. Road names get category 0, as their results are labelled by the scope and
    // not by a category.
    void SetUp() override
    {
        MapObjectTest::SetUp();
        WritePlaceCategories(Dir.File("NZNames.pnc"), TestCategories);
        WritePlaceNames(Dir.File("NZNames.pni"), Dir.File("NZNames.pnn"), TestPlaces);
        WritePlaceNames(Dir.File("NZRoadNames.pni"), Dir.File("NZRoadNames.pnn"),
                        {{"Lambton Quay", 17489000, 54282000, 0},
                         {"Island Bay Parade", 17481000, 54199000, 0}});
        S.SetDataFolder(Dir.Path().string() + "/");
        S.LoadCategories();
    }
    // Shortens Run for searches over whole files: no limiting rectangle, and a new result list
    // instead of an appended one. Tests that refine, append or use the remaining flag call Run
    // themselves.
    void Find(const std::string& Text, int32_t Scope, int32_t Mode, bool CaseSensitive = false,
              bool Nearest = false, int32_t Max = 100)
    {
        S.Run(Text, Scope, false, EmptyMapRect, false, CaseSensitive, Nearest, false, Max, Mode);
    }

    // Declared before the controller, so it is destroyed after it: the folder outlives the object
    // that was given its path.
    TempDir Dir;
    TPDSearchControler S;
};

TEST_F(PlaceSearchTest, CategoriesAreSortedByNameWithTheirIds)
{
    EXPECT_EQ(Names(S.Categories),
              (std::vector<std::string>{"Bay", "Island", "Metropolis", "Suburb", "Town"}));
    // The stale text shows that an unknown id empties the caller's string and does not leave it as
    // it was.
    std::string name = "stale";
    S.GetCategoryName(CategorySuburb, name);
    EXPECT_EQ(name, "Suburb");
    S.GetCategoryName(9999, name);
    EXPECT_EQ(name, "");
}

TEST_F(PlaceSearchTest, DamagedOrMissingCategoryFileGivesNoCategories)
{
    // Taking the notices also clears them, so the count checked below covers just the load that
    // follows.
    TakeUserNotices();
    // Leaves two whole records and ten bytes. Even the two whole ones must not become categories:
    // a damaged file counts as a whole.
    std::filesystem::resize_file(Dir.File("NZNames.pnc"), PlaceCategoryRecordSize * 2 + 10);
    S.LoadCategories();
    EXPECT_TRUE(S.Categories.Empty());
    // A damaged file is named; a missing one is the data set without categories.
    std::vector<std::string> told = TakeUserNotices();
    ASSERT_EQ(told.size(), 1u);
    // rfind with position 0 can match at the start alone, so a result of 0 means that the message
    // begins with this text.
    EXPECT_EQ(told[0].rfind("The place categories \"" + Dir.File("NZNames.pnc") +
                                "\" are damaged",
                            0),
              0u)
        << told[0];
    // A sound file is loaded again first, so that the list is filled and the empty list after the
    // removal proves that LoadCategories drops the old entries.
    WritePlaceCategories(Dir.File("NZNames.pnc"), TestCategories);
    S.LoadCategories();
    std::filesystem::remove(Dir.File("NZNames.pnc"));
    S.LoadCategories();
    EXPECT_TRUE(S.Categories.Empty());
    EXPECT_TRUE(TakeUserNotices().empty());
    std::filesystem::create_directory(Dir.File("NZNames.pnc"));
    S.LoadCategories();
    told = TakeUserNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("cannot be read (it is a folder)"), std::string::npos) << told[0];
}

// A name file that is there but cannot be read says so instead of finding nothing.
TEST_F(PlaceSearchTest, AnUnreadableNameFileIsNamed)
{
    // The file must go first, since a folder cannot be created under a name that a file holds.
    std::filesystem::remove(Dir.File("NZNames.pni"));
    std::filesystem::create_directory(Dir.File("NZNames.pni"));
    try {
        Find("Wellington", ssAllCategories, mmExact);
        // Reached just when Find does not throw, which is how a missing error fails the test.
        ADD_FAILURE() << "no error";
    } catch (const TKCException& E) {
        EXPECT_EQ(std::string(E.what()), "The name file \"" + Dir.File("NZNames.pni") +
                                             "\" cannot be read: it is a folder.");
    }
}

// However a categories file is damaged it is named once, and none of its garbage becomes a
// category.
TEST_F(PlaceSearchTest, AnEmptyOrGarbledCategoryFileIsNamed)
{
    const std::string File = Dir.File("NZNames.pnc");
    // Both lengths are whole multiples of the record size, zero included. The damage therefore has
    // to be told from the emptiness or the content, not from a partial record at the end.
    for (const std::string& Bytes : {std::string(), Garbage(PlaceCategoryRecordSize * 5)}) {
        SCOPED_TRACE(Bytes.size());
        WriteBytes(File, Bytes);
        TakeUserNotices();
        S.LoadCategories();
        // The streamed part is evaluated on failure alone, so indexing the list does no harm when
        // it is empty as expected.
        EXPECT_TRUE(S.Categories.Empty()) << S.Categories[0];
        const std::vector<std::string> Told = TakeUserNotices();
        ASSERT_EQ(Told.size(), 1u);
        EXPECT_EQ(Told[0].rfind("The place categories \"" + File + "\" are damaged (", 0), 0u)
            << Told[0];
    }
}

// One file of a name pair damaged: the message names it, not its sound partner, whose read
// would run out first.
TEST_F(PlaceSearchTest, ADamagedNameFileIsNamedNotItsPartner)
{
    const std::vector<PlaceNameRecord> Roads = {{"Lambton Quay", 17489000, 54282000, 0},
                                                {"Island Bay Parade", 17481000, 54199000, 0}};
    // Records is a reference; the vectors it is bound to, one global and one local to this test,
    // both outlive the array of pairs.
    struct Pair {
        int32_t Scope;
        std::string Index, Names;
        const std::vector<PlaceNameRecord>& Records;
    };
    const Pair Pairs[] = {
        {ssAllCategories, Dir.File("NZNames.pni"), Dir.File("NZNames.pnn"), TestPlaces},
        {ssRoadNames, Dir.File("NZRoadNames.pni"), Dir.File("NZRoadNames.pnn"), Roads},
    };
    // Two pairs, two files in each and four damages give 32 cases, with just one file of the pair
    // damaged in each.
    for (const Pair& P : Pairs)
        for (const bool IndexDamaged : {true, false})
            for (const TFileDamage& D : FileDamages()) {
                const std::string& Damaged = IndexDamaged ? P.Index : P.Names;
                const std::string& Partner = IndexDamaged ? P.Names : P.Index;
                SCOPED_TRACE(Damaged + " " + D.What);
                // The previous case may have left a folder at either name, so both are cleared
                // before a sound pair is written and one of its files damaged.
                std::filesystem::remove_all(P.Index);
                std::filesystem::remove_all(P.Names);
                WritePlaceNames(P.Index, P.Names, P.Records);
                D.Do(Damaged);
                // Stays empty when nothing is thrown, and then the first expectation below fails.
                // That is why no separate check for a missing exception is needed.
                std::string Said;
                try {
                    Find("", P.Scope, mmExact);
                } catch (const TKCException& E) {
                    Said = E.what();
                }
                EXPECT_NE(Said.find("\"" + Damaged + "\""), std::string::npos) << Said;
                // The two paths differ in their last letter, so finding the damaged one does not
                // imply finding the partner.
                EXPECT_EQ(Said.find(Partner), std::string::npos) << Said;
            }
    // Sound again: found without a word.
    std::filesystem::remove_all(Pairs[1].Names);
    // The last case of the loop left a folder at this pair's names file, which is why that name
    // was cleared before this write.
    WritePlaceNames(Pairs[1].Index, Pairs[1].Names, Roads);
    EXPECT_NO_THROW(Find("", ssRoadNames, mmExact));
    std::vector<std::string> Found = Names(S.ResultNames);
    // The order of the results is not what is tested here, so they are sorted before the
    // comparison.
    std::sort(Found.begin(), Found.end());
    EXPECT_EQ(Found, (std::vector<std::string>{"Island Bay Parade", "Lambton Quay"}));
}

// The user's own objects are found whatever the place names hold: only their nearest town is
// unknown, and the damage is said once.
TEST_F(PlaceSearchTest, TheUsersObjectsAreFoundWhateverThePlaceNamesHold)
{
    auto Objects = NewItem<TPDUserMapObjs>(nullptr, 1, "Shapes & Text");
    auto* Folder = Objects->AddChild(TPDUserMapObjsFolder::ClassInfo.ClassCode());
    auto* Camp = dynamic_cast<TPDPolyMapObj*>(
        Folder->AsContainer()->AddChild(TPDPolyMapObj::ClassInfo.ClassCode()));
    // The cast gives null if the child is of another class; the assertion then ends the test
    // before the pointer is used.
    ASSERT_NE(Camp, nullptr);
    Camp->SetName("Camp Site");
    // This point is equally far from Wellington and Island Bay, 5000 units across and 40000 up or
    // down. The next point is nearer to Wellington, at 4000 and 39000 against 6000 and 41000.
    // Wellington also comes first in the file, so it is the town expected at the end.
    Camp->AddPoint({17485000, 54240000});
    Camp->AddPoint({17486000, 54241000});
    const std::string IndexFile = Dir.File("NZNames.pni"), NamesFile = Dir.File("NZNames.pnn");
    const auto Run = [&](TPDSearchControler& C) {
        C.Run("camp", ssUserMapObjects, false, EmptyMapRect, false, false, true, false, 100,
              mmExact);
    };
    for (const bool IndexDamaged : {true, false})
        for (const TFileDamage& D : FileDamages()) {
            const std::string& Damaged = IndexDamaged ? IndexFile : NamesFile;
            SCOPED_TRACE(Damaged + " " + D.What);
            std::filesystem::remove_all(IndexFile);
            std::filesystem::remove_all(NamesFile);
            WritePlaceNames(IndexFile, NamesFile, TestPlaces);
            D.Do(Damaged);
            // A new controller for each damage, because the controller remembers that it has
            // reported the problem; a reused one would stay silent in the next case.
            TPDSearchControler C;
            C.SetDataFolder(Dir.Path().string() + "/");
            C.UserObjectRoot = Objects.get();
            std::string Said;
            try {
                Run(C);
            } catch (const TKCException& E) {
                Said = E.what();
            }
            EXPECT_NE(Said.find("\"" + Damaged + "\""), std::string::npos) << Said;
            EXPECT_NE(Said.find("The nearest towns of the results are unknown."), std::string::npos)
                << Said;
            // The first pass checks the results left by the run that threw, then searches again;
            // the second checks the results of that silent run. So the exception must come after
            // the results are filled in, and repeating the search must neither lose nor double
            // them.
            for (int Again = 0; Again < 2; ++Again) {
                ASSERT_EQ(Names(C.ResultNames), std::vector<std::string>{"Camp Site"});
                EXPECT_EQ(C.ResultDetails[0], "\"User Map Objects\",\"Unknown\"");
                EXPECT_NO_THROW(Run(C)) << "said once";
            }
        }
    // Sound files name the town.
    std::filesystem::remove_all(NamesFile);
    WritePlaceNames(IndexFile, NamesFile, TestPlaces);
    TPDSearchControler C;
    C.SetDataFolder(Dir.Path().string() + "/");
    C.UserObjectRoot = Objects.get();
    EXPECT_NO_THROW(Run(C));
    ASSERT_EQ(C.ResultDetails.Count(), 1);
    EXPECT_EQ(C.ResultDetails[0], "\"User Map Objects\",\"Wellington\"");
}

TEST_F(PlaceSearchTest, MatchModesFindTheRightPlaces)
{
    struct Case {
        std::string text;
        int32_t mode;
        bool caseSensitive;
        std::set<std::string> found;
    };
    // Exact looks for the whole text anywhere in the name, so "bay island" finds nothing, though
    // all words finds "Bay of Islands", where "island" is part of a longer word. First part ties
    // the text to the start of the name: "island" gives Island Bay but not Kapiti Island. A quoted
    // phrase counts as one word, so "island bay" in quotes does not find Bay of Islands.
    const Case cases[] = {
        {"wel", mmFirstPart, false, {"Wellington"}},
        {"wel", mmFirstPart, true, {}},
        {"island", mmFirstPart, false, {"Island Bay"}},
        {"bay island", mmAllWords, false, {"Island Bay", "Bay of Islands"}},
        {"bay island", mmExact, false, {}},
        {"bay island", mmAnyWord, false, {"Island Bay", "Bay of Islands", "Kapiti Island"}},
        {"\"island bay\" x", mmAnyWord, false, {"Island Bay"}},
        {"Island", mmExact, true, {"Island Bay", "Kapiti Island", "Bay of Islands"}},
        {"island", mmExact, true, {}},
        {"Whangārei", mmExact, false, {"Whangārei"}},
        {"ngār", mmExact, true, {"Whangārei"}},
        // Without case a macron is not needed, nor a plain vowel kept from it.
        {"whangarei", mmExact, false, {"Whangārei"}},
        {"WHANGAREI", mmExact, false, {"Whangārei"}},
        {"WHANGĀ", mmFirstPart, false, {"Whangārei"}},
        {"whanga", mmFirstPart, false, {"Whangārei"}},
        {"wellīngton", mmAllWords, false, {"Wellington"}},
        {"whangarei", mmExact, true, {}},
        {"Whangarei", mmFirstPart, true, {}},
        {"", mmExact, true,
         {"Wellington", "Island Bay", "Bay of Islands", "Whangārei", "Kapiti Island",
          "Mystery Rock"}},
    };
    for (const Case& c : cases) {
        Find(c.text, ssAllCategories, c.mode, c.caseSensitive);
        // Compared as sets, since this test is about which places match and not about their order.
        const auto got = Names(S.ResultNames);
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), c.found)
            << c.text << " mode " << c.mode;
    }
}

TEST_F(PlaceSearchTest, HitsCarryCategoryAndPositionInMetres)
{
    Find("Wellington", ssAllCategories, mmExact);
    ASSERT_EQ(Names(S.ResultNames), std::vector<std::string>{"Wellington"});
    // A detail is two quoted fields, the category and the nearest town. The town is a single blank
    // when it was not asked for, unlike the "Unknown" shown when it could not be found out.
    EXPECT_EQ(S.ResultDetails[0], "\"Metropolis\",\" \"");
    // Positions are given in metres, a tenth of the map units: 17490000 becomes 1749000.
    EXPECT_EQ(S.ResultPositions[0], "1749000,5428000");
    Find("Mystery", ssAllCategories, mmExact);
    ASSERT_EQ(S.ResultDetails.Count(), 1);
    // The place has category 9999, which is not in the category file; it is still found, with an
    // empty category field.
    EXPECT_EQ(S.ResultDetails[0], "\"\",\" \"");
    Find("island", ssRoadNames, mmExact);
    ASSERT_EQ(Names(S.ResultNames), std::vector<std::string>{"Island Bay Parade"});
    EXPECT_EQ(S.ResultDetails[0], "\"Road Names\",\" \"");
}

TEST_F(PlaceSearchTest, SelectedCategoriesFilterThePlaces)
{
    S.SelectedCategories.AddObject("Island", CategoryIdObject(2002));
    S.SelectedCategories.AddObject("Bay", CategoryIdObject(2001));
    // "Island Bay" contains "is" as well, but it is a suburb and so is held back by the two
    // selected categories.
    Find("is", ssSelectedCategories, mmExact);
    const auto got = Names(S.ResultNames);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
              (std::set<std::string>{"Bay of Islands", "Kapiti Island"}));
}

TEST_F(PlaceSearchTest, StopsAtTheResultLimitAndAppendsWhenAsked)
{
    std::vector<PlaceNameRecord> many;
    for (int i = 0; i < 80; ++i)
        many.push_back({"Creek " + std::to_string(i), 17000000 + i, 55000000, 2001});
    WritePlaceNames(Dir.File("NZNames.pni"), Dir.File("NZNames.pnn"), many);
    // Of the 80 matches the first 50 in file order are kept, which makes "Creek 49" the last one.
    Find("creek", ssAllCategories, mmExact, false, false, 50);
    EXPECT_EQ(S.ResultNames.Count(), 50);
    EXPECT_EQ(S.ResultNames[49], "Creek 49");
    // The flag before the limit asks to append: the road is added as entry 50 and the earlier 50
    // results stay.
    S.Run("Lambton", ssRoadNames, false, EmptyMapRect, false, false, false, true, 100, mmExact);
    EXPECT_EQ(S.ResultNames.Count(), 51);
    EXPECT_EQ(S.ResultNames[50], "Lambton Quay");
}

TEST_F(PlaceSearchTest, RefineKeepsOnlyMatchingResultsInTheView)
{
    // Empty text matches every place, which gives the refining runs below a full list to start
    // from.
    Find("", ssAllCategories, mmExact);
    ASSERT_EQ(S.ResultNames.Count(), 6);
    // Around Wellington: Wellington, Island Bay and Mystery Rock, not Kapiti or the north.
    const TKMapRect view{17400000, 54400000, 17550000, 54200000};
    // The rectangle runs left, top, right, bottom, with the larger northing on top. Island Bay
    // lies at 54200000, exactly on the bottom edge, so a place on the edge counts as inside.
    S.Run("", ssCurrentResults, false, view, true, false, false, false, 100, mmExact);
    EXPECT_EQ(Names(S.ResultNames),
              (std::vector<std::string>{"Wellington", "Island Bay", "Mystery Rock"}));
    // Refines what the previous refinement left, so each run narrows the list further. The details
    // and positions must shrink with the names, as the three lists share one index.
    S.Run("bay", ssCurrentResults, false, view, true, false, false, false, 100, mmExact);
    EXPECT_EQ(Names(S.ResultNames), std::vector<std::string>{"Island Bay"});
    EXPECT_EQ(S.ResultDetails.Count(), 1);
    EXPECT_EQ(Names(S.ResultPositions), std::vector<std::string>{"1748000,5420000"});
}

TEST_F(PlaceSearchTest, NearestTownIsCachedOnceAndFirstOfEqualsWins)
{
    TKProcessGate* gate = TKProcessGate::Instance();
    int reports = 0;
    // Counts just the reports sent by this controller, since the gate is shared by the whole
    // process.
    gate->SetOnProgress([&](void* Sender, int32_t) { reports += Sender == &S; });
    S.Run("Kapiti", ssAllCategories, true, EmptyMapRect, false, false, true, false, 100,
          mmExact);
    // The handler refers to a local variable, while the gate is shared and not owned by this test,
    // so it is taken off as soon as the search is done.
    gate->SetOnProgress(nullptr);
    EXPECT_GT(reports, 1); // the cache load and the search
    EXPECT_TRUE(S.NearLoaded);
    EXPECT_FALSE(S.Preloading);
    // The cache holds the places of the town, suburb and metropolis categories in file order. The
    // bay, the island and the place of unknown category are left out.
    EXPECT_EQ(Names(S.NearNames),
              (std::vector<std::string>{"Wellington", "Island Bay", "Whangārei"}));
    ASSERT_EQ(S.ResultDetails.Count(), 1);
    EXPECT_EQ(S.ResultDetails[0], "\"Island\",\"Wellington\"");
    EXPECT_TRUE(S.SelectedCategories.Empty()); // the caller's filter is back

    // A later search reuses the cache, even with the town files gone.
    WritePlaceNames(Dir.File("NZNames.pni"), Dir.File("NZNames.pnn"),
                    {{"Halfway", 17485000, 54240000, 2001}});
    Find("Halfway", ssAllCategories, mmExact, false, true);
    ASSERT_EQ(S.ResultDetails.Count(), 1);
    // Halfway is 5000 across and 40000 up or down from both Wellington and Island Bay, so the tie
    // goes to Wellington, the earlier of the two.
    EXPECT_EQ(S.ResultDetails[0], "\"Bay\",\"Wellington\"");
    std::string name = "stale";
    S.FindNearestPlace({17485000, 54240000}, name);
    EXPECT_EQ(name, "Wellington");

    // Two towns as near as each other: the earlier one in the place file is named.
    TPDSearchControler twin;
    // Eastbourne and Petone are each 10000 units from Between, on either side of it, and Westown
    // is 20000 away.
    WritePlaceNames(Dir.File("NZNames.pni"), Dir.File("NZNames.pnn"),
                    {{"Eastbourne", 17500000, 54250000, CategorySuburb},
                     {"Petone", 17480000, 54250000, CategoryTown},
                     {"Westown", 17470000, 54250000, CategoryTown},
                     {"Between", 17490000, 54250000, 2001}});
    twin.SetDataFolder(Dir.Path().string() + "/");
    twin.Run("Between", ssAllCategories, false, EmptyMapRect, false, false, true, false, 10,
             mmExact);
    ASSERT_EQ(twin.ResultDetails.Count(), 1);
    // The category is empty because this controller never loaded the category file.
    EXPECT_EQ(twin.ResultDetails[0], "\"\",\"Eastbourne\"");
    // Here Petone is 6000 units away and Westown 4000, so the nearer town wins although it comes
    // later in the file.
    twin.FindNearestPlace({17474000, 54250000}, name);
    EXPECT_EQ(name, "Westown");
}

TEST_F(PlaceSearchTest, ShortNameFileRaisesAndKeepsWhatWasFound)
{
    WritePlaceNames(Dir.File("NZNames.pni"), Dir.File("NZNames.pnn"), TestPlaces, 3);
    EXPECT_THROW(Find("", ssAllCategories, mmExact), TKCException);
    // All six places are in the list although the search threw, so the error is raised only after
    // the readable names have been taken in.
    EXPECT_EQ(S.ResultNames.Count(), int(TestPlaces.size()));
    // A cut index file: the names file claims more than the index holds.
    WritePlaceNames(Dir.File("NZNames.pni"), Dir.File("NZNames.pnn"), TestPlaces);
    // Two whole index records and five bytes remain, so two places are found before the read
    // fails.
    std::filesystem::resize_file(Dir.File("NZNames.pni"), PlaceIndexRecordSize * 2 + 5);
    EXPECT_THROW(Find("", ssAllCategories, mmExact), TKCException);
    EXPECT_EQ(S.ResultNames.Count(), 2);
    // The cache load fails the same way and leaves the caller's filter in place.
    S.SelectedCategories.AddObject("Bay", CategoryIdObject(2001));
    // Asking for the nearest town makes the cache load run, and that is what fails here. Loading
    // the cache uses the selected categories as its own filter, so they must be put back on the
    // way out of the exception too.
    EXPECT_THROW(Find("x", ssAllCategories, mmExact, false, true), TKCException);
    EXPECT_FALSE(S.Preloading);
    EXPECT_FALSE(S.NearLoaded);
    EXPECT_EQ(Names(S.SelectedCategories), std::vector<std::string>{"Bay"});
    // Missing files give no results and no error.
    std::filesystem::remove(Dir.File("NZRoadNames.pnn"));
    EXPECT_NO_THROW(Find("", ssRoadNames, mmExact));
    EXPECT_TRUE(S.ResultNames.Empty());
}

TEST_F(PlaceSearchTest, UserIconsMatchByNameOrDescription)
{
    auto icons = NewItem<TPDIconPoints>(nullptr, 1, "Icon Points");
    SetIconGeometry(icons.get(), {17000000, 55000000}, 100, 1); // the root is never a hit
    auto add = [&](const std::string& Name, TKMapPoint At) {
        auto* icon = dynamic_cast<TPDIconPoint*>(
            icons->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
        icon->SetName(Name);
        // The geometry is part of what makes an icon findable: the one added further down without
        // any is skipped.
        SetIconGeometry(icon, At, 100, 2);
        return icon;
    };
    add("Hut", {17000000, 55000000});
    TPDIconPoint* spot = add("Fishing spot", {17100000, 55100000});
    TStringList lines;
    lines.Add("Good trout");
    lines.Add("near the hut");
    spot->SetDescription(lines);
    // Its name contains "Hut", so it would show up in the "hut" and empty-text cases if an icon
    // without a position could be a hit.
    auto* shapeless = dynamic_cast<TPDIconPoint*>(
        icons->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
    shapeless->SetName("Hut without a place");
    S.IconRoot = icons.get();

    struct Case {
        std::string text;
        int32_t mode;
        std::vector<std::string> found;
    };
    // The descriptions are searched along with the names: "hut" finds the fishing spot through its
    // second line. The expected lists are vectors, so the order in which the icons were added is
    // checked as well.
    const Case cases[] = {
        {"hut", mmExact, {"Hut", "Fishing spot"}},
        {"trout near", mmAllWords, {"Fishing spot"}},
        {"trout near", mmExact, {"Fishing spot"}}, // the lines are joined by a blank
        {"trout hut", mmExact, {}},
        {"trout near", mmAnyWord, {"Fishing spot"}},
        {"Icon", mmExact, {}},
        {"", mmExact, {"Hut", "Fishing spot"}},
    };
    for (const Case& c : cases) {
        Find(c.text, ssUserIcons, c.mode);
        EXPECT_EQ(Names(S.ResultNames), c.found) << c.text;
    }
    Find("", ssUserIcons, mmExact, false, false, 1);
    EXPECT_EQ(Names(S.ResultNames), std::vector<std::string>{"Hut"});
    ASSERT_EQ(S.ResultDetails.Count(), 1);
    EXPECT_EQ(S.ResultDetails[0], "\"User Icons\",\" \"");
    // The icons belong to this test while the controller belongs to the fixture and lives longer,
    // so the pointer must not stay set. The search after it shows that no icon tree means no
    // results.
    S.IconRoot = nullptr;
    Find("", ssUserIcons, mmExact);
    EXPECT_TRUE(S.ResultNames.Empty());
}

TEST_F(PlaceSearchTest, ResultRowsShowCategoryNearestAndPosition)
{
    Find("bay", ssAllCategories, mmExact);
    QTreeWidget list;
    list.setColumnCount(4);
    // The old row must be gone after filling: "bay" matches two places, and two rows are expected,
    // not three.
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"old row"}));
    S.FillResultList(&list);
    // A null list is accepted and ignored.
    S.FillResultList(nullptr);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    QTreeWidgetItem* row = list.topLevelItem(0);
    EXPECT_EQ(row->text(0).toStdString(), "Island Bay");
    EXPECT_EQ(row->text(1).toStdString(), "Suburb");
    EXPECT_EQ(row->text(2).toStdString(), " ");
    EXPECT_EQ(row->text(3).toStdString(), "1748000,5420000");
    std::string pos = "stale";
    TPDSearchControler::GetResultPosition(row, pos);
    EXPECT_EQ(pos, "1748000,5420000");
    // This row has no position column; the caller's string is then emptied, not left with the
    // previous position.
    QTreeWidgetItem bare(QStringList{"a", "b"});
    TPDSearchControler::GetResultPosition(&bare, pos);
    EXPECT_EQ(pos, "");
}

// The place names of the sample map in the program folder, written out as the shipped name
// files: each name layer's objects with their category by layer, so the search runs on real,
// macronised names.
class SampleMapPlaceSearchTest : public ::testing::Test {
protected:
    // Drops the process-wide objects, so that neither this fixture nor the tests around it work
    // with instances left by another. It runs before the map is loaded, after the map is closed
    // and again in TearDown, which also covers a SetUp that ended early on a failed assertion.
    static void ReleaseSingletons()
    {
        delete TKCCompiledFileManager::AccessInstance(0);
        delete TKProcessGate::AccessInstance(0);
        TKObserverManager::ReleaseInstance();
        TKUniqueIDManager::ReleaseInstance();
    }
    // Walks the tree depth first, visiting an item before its children; the starting item itself
    // is not visited. An item that is no container gives a null pointer, which ends the descent.
    static void ForEachItem(TKCItem* Item, const std::function<void(TKCItem*)>& Visit)
    {
        TKC* c = Item->AsContainer();
        for (int32_t i = 0; c && i < c->GetCount(); ++i) {
            Visit(c->GetItem(i));
            ForEachItem(c->GetItem(i), Visit);
        }
    }
    void SetUp() override
    {
        const std::string programDir = PADREL_PROGRAM_DIR;
        ReleaseSingletons();
        // Creates the manager as the derived class, which the cast relies on; the release just
        // before makes sure that no other instance exists already.
        auto* manager = static_cast<TDMDCompiledFileManager*>(
            KAccessInstance<TKCCompiledFileManager, TDMDCompiledFileManager>(1));
        auto root = NewItem<TKDMORoot>(nullptr, -1, "Dynamic Map Root");
        ASSERT_EQ(LoadItemFromFileName(root.get(), PDAppFileCode, 0,
                                       TKDMORoot::ClassInfo.ClassCode(), true, false,
                                       programDir + "/Padrel.ml", false),
                  "");
        // The compiled file is referred to by its bare name, so the folder to look in is added
        // first; Refresh comes once the file and the client are both known.
        manager->AddSearchDir(programDir);
        manager->AddRef("Padrel.cme", false);
        manager->AddClient(root.get());
        manager->Refresh(false);
        const std::map<std::string, int32_t> categoryOfLayer = {
            {"Cities", CategoryMetropolis},
            {"Towns", CategoryTown},
            {"Villages", CategoryPopulatedPlace},
            {"Localities", CategorySuburb},
        };
        std::vector<PlaceNameRecord> places;
        std::vector<TKDMOLayer*> layers;
        // The layers are gathered first and their cells loaded afterwards, so the tree is not
        // being walked while objects are loaded into it. Layer folders are excluded, and the owner
        // must be the "Names" item.
        ForEachItem(root.get(), [&](TKCItem* i) {
            auto* l = dynamic_cast<TKDMOLayer*>(i);
            if (l && !dynamic_cast<TKDMOLayerFolder*>(i) && l->GetOwner()->GetName() == "Names")
                layers.push_back(l);
        });
        for (TKDMOLayer* l : layers) {
            if (!categoryOfLayer.count(l->GetName()))
                continue; // peaks and the like are no towns
            ASSERT_GT(l->GetCount(), 0);
            auto* top = dynamic_cast<TKDMO*>(l->GetItem(0));
            ASSERT_NE(top, nullptr);
            std::istream* s = nullptr;
            int64_t base = 0;
            // Set by OpenCellStream to say whether the stream is the caller's to delete; a stream
            // that is not owned must be left alone.
            bool owned = false;
            ASSERT_TRUE(top->OpenCellStream(s, base, owned));
            // Loading for the object's whole draw bounds brings in the cells of the full map, so
            // the walk after it sees the names of the whole country.
            top->LoadCells(top->GetDrawBounds(), *s, base, 1.0, true);
            if (owned)
                delete s;
            ForEachItem(l, [&](TKCItem* i) {
                auto* mo = dynamic_cast<TKDMO*>(i);
                const TKShapeRecord* rec = mo ? mo->GetMapData() : nullptr;
                // Parts are numbered from 1. The test of rec also skips items that are not map
                // objects or have no map data.
                for (int32_t p = 1; rec && p <= ShapePartCount(rec); ++p) {
                    // A name has no point of its own here, so the centre of its part's bounds
                    // serves as the place's position.
                    const TKMapPoint at = MapRectCenter(GetShapePartBounds(rec, p));
                    places.push_back({GetShapePartText(rec, p), at.x, at.y,
                                      categoryOfLayer.at(l->GetName())});
                }
            });
        }
        // The files are closed and the tree is freed while the manager still exists, as the tree
        // is its client; the singletons go last. The places gathered are plain copies and remain
        // usable.
        manager->CloseAll();
        root.reset();
        ReleaseSingletons();
        ASSERT_FALSE(places.empty());
        WritePlaceCategories(Dir.File("NZNames.pnc"), {{CategoryMetropolis, "Metropolis"},
                                                       {CategoryTown, "Town"},
                                                       {CategoryPopulatedPlace, "Populated Place"},
                                                       {CategorySuburb, "Suburb"}});
        WritePlaceNames(Dir.File("NZNames.pni"), Dir.File("NZNames.pnn"), places);
        S.SetDataFolder(Dir.Path().string() + "/");
        S.LoadCategories();
    }
    void TearDown() override { ReleaseSingletons(); }

    TempDir Dir;
    TPDSearchControler S;
};

TEST_F(SampleMapPlaceSearchTest, FindsWellingtonAndWhangarei)
{
    struct Case {
        std::string text;
        int32_t mode;
        std::string name;
        std::string category;
    };
    const Case cases[] = {
        {"Wellington", mmExact, "Wellington", "Metropolis"},
        {"Whangārei", mmExact, "Whangārei", "Metropolis"},
        {"whangā", mmFirstPart, "Whangārei", "Metropolis"},
    };
    for (const Case& c : cases) {
        S.Run(c.text, ssAllCategories, false, EmptyMapRect, false, false, true, false, 100,
              c.mode);
        const auto names = Names(S.ResultNames);
        const auto at = std::find(names.begin(), names.end(), c.name);
        ASSERT_NE(at, names.end()) << c.text;
        // The index found in the names serves for the details too, as the lists run in parallel.
        const int i = int(at - names.begin());
        // A place is its own nearest town.
        EXPECT_EQ(S.ResultDetails[i], "\"" + c.category + "\",\"" + c.name + "\"") << c.text;
    }
}

// The names the program ships, as a user searches them: an apostrophe typed with the keyboard
// finds a name written with a curly one, and a curly one (or the modifier letter) typed finds
// a name written with the straight one; a case-sensitive search takes them as written.
TEST(ShippedPlaceNames, AnApostropheTypedEitherWayFindsTheName)
{
    TPDSearchControler S;
    S.SetDataFolder(std::string(PADREL_PROGRAM_DIR) + "/");
    S.LoadCategories();
    const std::string Arthurs = "Arthur\u2019s Pass", Jacks = "Jack's Point";
    struct Case {
        std::string Text;
        int32_t Mode;
        bool CaseSensitive;
        std::set<std::string> Found;
    };
    // Without case, the straight, curly and modifier apostrophes count as the same sign, but one
    // must still be there: "Arthurs Pass" finds nothing. With case, the sign must be the one in
    // the name, so the straight one misses the curly spelling.
    const Case Cases[] = {
        {"Arthur's Pass", mmExact, false, {Arthurs}},
        {"arthur's", mmFirstPart, false, {Arthurs}},
        {"pass arthur's", mmAllWords, false, {Arthurs}},
        {"Arthur\u2018s Pass", mmExact, false, {Arthurs}},
        {"Jack\u2019s Point", mmExact, false, {Jacks}},
        {"jack\u02BCs", mmFirstPart, false, {Jacks}},
        {"Jack's Point", mmExact, false, {Jacks}},
        {Arthurs, mmExact, true, {Arthurs}},
        {"Arthur's Pass", mmExact, true, {}},
        {"Arthurs Pass", mmExact, false, {}},
    };
    for (const Case& c : Cases) {
        S.Run(c.Text, ssAllCategories, false, EmptyMapRect, false, c.CaseSensitive, false, false,
              100, c.Mode);
        const auto got = Names(S.ResultNames);
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), c.Found)
            << c.Text << " mode " << c.Mode << (c.CaseSensitive ? " with case" : "");
    }
}

TEST(PlaceSearchLists, ChoiceListsInOrder)
{
    TStringList l;
    l.Add("old");
    // The entry added before must disappear: each of these functions replaces the list's content,
    // which is also why one list can serve all three.
    ListSearchScopes(l);
    ASSERT_EQ(l.Count(), 6);
    EXPECT_EQ(l[3], "Current Results (Refine Search Results)");
    EXPECT_EQ(l[5], "User Map Objects");
    ListMatchModes(l);
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l[3], "First Part of Result matches Search For");
    ListResultActions(l);
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l[2], "Center Map on Result and Zoom in Close");
}

} // namespace
