/*
 * Tests how compiled map files are read and how their data are bound to the layers of a map. The
 * first tests use TDMDCompiledFile alone and check its directory of named entries. The others go
 * through Manager: layers, search folders, file references and the client are set up first, then
 * Refresh finds the files, binds layers by name and reports damage as user notices. Test files are
 * built in memory, damaged where a case needs it, and saved into a temporary folder.
 */
#include "mapengine/mapdata/DMDCompiledFile.h"

#include "platform/core/StringList.h"
#include "platform/system/UserNotices.h"
#include "tests/mapengine/DMDFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each layer uses a different index encoding, so both are written and read. The capital and small
// initials serve the tests of matching without regard to case.
TDMDFixture TwoLayers()
{
    TDMDFixture F;
    F.Entries.push_back({"Roads", GridObject(2, 2, TDMDIndexEncoding::ChildInfo)});
    F.Entries.push_back({"rivers", GridObject(2, 2, TDMDIndexEncoding::ExistBits)});
    return F;
}

TEST_F(DMDTest, FileDirectory)
{
    TDMDFixture F = TwoLayers();
    // The writer notes in Layout where each entry starts, which gives the expected offsets below.
    ASSERT_TRUE(SaveDMDFile(Dir.File("a.cme"), WriteDMDFixture(F, &Layout)));
    TDMDCompiledFile file;
    ASSERT_TRUE(file.Load(Dir.File("a.cme")));
    EXPECT_EQ(file.GetEntryCount(), 2);
    // Entries are numbered from 1, while Layout counts from 0; -1 means not found, also for an
    // empty name.
    EXPECT_EQ(file.FindEntry("  ROADS "), 1);
    EXPECT_EQ(file.FindEntry("Rivers"), 2);
    EXPECT_EQ(file.FindEntry(""), -1);
    EXPECT_EQ(file.FindEntry("lakes"), -1);
    EXPECT_EQ(file.GetEntryOffset(1), Layout.EntryStarts[0]);
    EXPECT_EQ(file.GetEntryOffset(2), Layout.EntryStarts[1]);
    // A number outside 1 to the entry count gives offset 0 and is never used as an index.
    EXPECT_EQ(file.GetEntryOffset(0), 0);
    EXPECT_EQ(file.GetEntryOffset(3), 0);
    EXPECT_EQ(file.GetEntryOffset(-1), 0);
    // Load reads the directory and leaves no stream open; it takes OpenStream to get one.
    EXPECT_EQ(file.GetStream(), nullptr);
    ASSERT_TRUE(file.OpenStream());
    EXPECT_NE(file.GetStream(), nullptr);
    file.CloseStream();
    EXPECT_EQ(file.GetStream(), nullptr);
    file.Unload();
    // Unload forgets the file as well as its directory, so there is nothing left to open.
    EXPECT_FALSE(file.OpenStream());
    EXPECT_EQ(file.FindEntry("Roads"), -1);
}

TEST_F(DMDTest, DamagedDirectoriesAreRefused)
{
    // The last case cuts at byte 106: 12 bytes of header, one whole entry of 64 and 30 bytes of
    // the second. A count of 1 << 24 claims over 16 million entries in a small file.
    const struct {
        const char* What;
        std::function<void(TDMDFixture&)> Damage;
    } cases[] = {
        {"negative count", [](TDMDFixture& F) { F.EntryCount = -1; }},
        {"count past the end", [](TDMDFixture& F) { F.EntryCount = 1 << 24; }},
        {"name length 52", [](TDMDFixture& F) { F.Entries[1].NameLength = 52; }},
        {"cut in the header", [](TDMDFixture& F) { F.TruncateTo = 8; }},
        {"cut in the directory", [](TDMDFixture& F) { F.TruncateTo = 12 + 64 + 30; }},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so that the damages do not add up.
        TDMDFixture F = TwoLayers();
        c.Damage(F);
        ASSERT_TRUE(SaveDMDFile(Dir.File("bad.cme"), WriteDMDFixture(F, nullptr)));
        TDMDCompiledFile file;
        EXPECT_FALSE(file.Load(Dir.File("bad.cme"))) << c.What;
        // After a failed load the object looks like one that was never loaded, except that it
        // keeps the text of the problem.
        EXPECT_FALSE(file.IsLoaded()) << c.What;
        EXPECT_EQ(file.GetFileName(), "") << c.What;
        EXPECT_FALSE(file.GetProblem().empty()) << c.What;
    }
    TDMDCompiledFile file;
    EXPECT_FALSE(file.Load(Dir.File("missing.cme")));
    // A missing file also fails to load but has no problem text, because it is not damaged.
    EXPECT_EQ(file.GetProblem(), "");
}

TEST_F(DMDTest, ACutFileIsReportedOnceByNameAndItsSoundLayersBind)
{
    TDMDLayout whole;
    // Written only to learn where the rivers' data begin. Cutting a second copy right there keeps
    // the directory and the roads whole.
    WriteDMDFixture(TwoLayers(), &whole);
    TDMDFixture F = TwoLayers();
    F.TruncateTo = size_t(whole.EntryStarts[1]); // the rivers' data are gone
    TKDMOLayer* roads = AddLayer(Root.get(), "roads");
    TKDMOLayer* rivers = AddLayer(Root.get(), "rivers");
    // Taking the notices also empties the list, so only those from Register are compared below.
    TakeUserNotices();
    Register(F);

    EXPECT_NE(roads->GetBoundFile(), nullptr);
    EXPECT_GT(roads->GetCount(), 0);
    EXPECT_EQ(rivers->GetBoundFile(), nullptr);
    EXPECT_EQ(rivers->GetCount(), 0);
    const std::string expected = "The map data file \"" + Dir.File("Map.cme") +
                                 "\" is damaged: 1 of its 2 map layers lie past its end. The "
                                 "map shows what could be read of it.";
    EXPECT_EQ(Manager->LastProblem(), expected);
    // Neither a forced nor a plain refresh may tell the user again about damage already reported.
    Manager->Refresh(true);
    Manager->Refresh(false);
    EXPECT_EQ(TakeUserNotices(), std::vector<std::string>{expected});
}

TEST_F(DMDTest, AnUnreadableFileIsReportedByName)
{
    // Zeros read as an entry count of 0, hence "no map layers". The bytes 0x5A make a count far
    // larger than 100 bytes can hold.
    const struct {
        const char* What;
        std::vector<uint8_t> Bytes;
        const char* Problem;
    } cases[] = {
        {"empty", {}, "it is too short to hold map data"},
        {"100 bytes", std::vector<uint8_t>(100, 0x5A), "its directory does not fit in the file"},
        {"zeros", std::vector<uint8_t>(4096, 0), "it holds no map layers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Restarts the fixture by hand, so no reference or search folder is left over from the
        // case before.
        TearDown();
        SetUp();
        const std::string name = std::string(c.What) + ".cme";
        ASSERT_TRUE(SaveDMDFile(Dir.File(name), c.Bytes));
        TakeUserNotices();
        Manager->AddSearchDir(Dir.Path().string());
        Manager->AddRef(name, false);
        Manager->Refresh(false);
        const std::vector<std::string> told = TakeUserNotices();
        // Exactly one notice, and already after a plain refresh.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], "The map data file \"" + Dir.File(name) + "\" is damaged: " +
                               c.Problem + ". The map shows nothing from it.");
    }
}

TEST_F(DMDTest, AnEntryOutsideTheDataAreaBindsNothing)
{
    TDMDFixture F = TwoLayers();
    // The directory itself is sound, so the file loads and only its layers are turned down. One
    // offset lies far past the end and the other before the start; the notice counts both in the
    // same way.
    F.Entries[0].DataOffset = 1 << 28;
    F.Entries[1].DataOffset = -20;
    TKDMOLayer* roads = AddLayer(Root.get(), "roads");
    TKDMOLayer* rivers = AddLayer(Root.get(), "rivers");
    Register(F);
    EXPECT_EQ(roads->GetBoundFile(), nullptr);
    EXPECT_EQ(rivers->GetBoundFile(), nullptr);
    EXPECT_EQ(roads->GetCount(), 0);
    EXPECT_EQ(rivers->GetCount(), 0);
    EXPECT_EQ(TakeUserNotices(),
              std::vector<std::string>{"The map data file \"" + Dir.File("Map.cme") +
                                       "\" is damaged: 2 of its 2 map layers lie past its end. "
                                       "The map shows what could be read of it."});
}

TEST_F(DMDTest, AnEmptyDirectoryLoadsAndBindsNothing)
{
    TKDMOLayer* roads = AddLayer(Root.get(), "roads");
    Register(TDMDFixture{});
    // Manager hands out the base type of a reference; the cast is needed to reach the file object.
    auto* ref = static_cast<TDMDCompiledFileRef*>(Manager->GetRef(0));
    ASSERT_NE(ref->GetDMDFile(), nullptr);
    // Having no entries does not make the load fail, though the user is still told.
    EXPECT_TRUE(ref->GetDMDFile()->IsLoaded());
    EXPECT_EQ(ref->GetDMDFile()->GetEntryCount(), 0);
    EXPECT_EQ(roads->GetBoundFile(), nullptr);
    EXPECT_EQ(TakeUserNotices(),
              std::vector<std::string>{"The map data file \"" + Dir.File("Map.cme") +
                                       "\" is damaged: it holds no map layers. The map shows "
                                       "nothing from it."});
}

TEST_F(DMDTest, LayersBindByTheirFileNamePart)
{
    // Only the part after the last slash or backslash counts, with either separator and in any
    // letter case. The entry in the file is "Roads".
    TKDMOLayer* roads = AddLayer(Root.get(), "D:\\Data\\ROADS");
    // Layers inside a folder must be reached too, not just those directly under the root.
    auto* folder = Root->AddChild(TKDMOLayerFolder::ClassInfo.ClassCode())->AsContainer();
    TKDMOLayer* rivers = AddLayer(folder, "/maps/Rivers");
    TKDMOLayer* lakes = AddLayer(folder, "lakes");
    Register(TwoLayers(), "Map.cme");
    ASSERT_NE(Top(roads), nullptr);
    ASSERT_NE(Top(rivers), nullptr);
    EXPECT_EQ(roads->GetEntryStart(), Layout.EntryStarts[0]);
    EXPECT_EQ(rivers->GetEntryStart(), Layout.EntryStarts[1]);
    // The file has no entry of this name, which leaves the layer unbound.
    EXPECT_EQ(lakes->GetBoundFile(), nullptr);
    EXPECT_EQ(Top(roads)->GetDrawBounds(), (TKMapRect{0, 1000, 1000, 0}));
    // The streams are closed after the refresh.
    EXPECT_EQ(Manager->GetRef(0)->GetFile()->GetStream(), nullptr);
}

TEST_F(DMDTest, NamesAreTrimmedAndCompareIgnoringCase)
{
    TKCCompiledFileRef* r = Manager->AddRef("  Map.cme  ", false);
    EXPECT_EQ(r->GetName(), "Map.cme");
    // The same name in other letters returns the existing reference but takes over the new search
    // setting, so nothing is added twice.
    EXPECT_EQ(Manager->AddRef("MAP.CME", true), r);
    EXPECT_TRUE(r->GetSearchCD());
    EXPECT_EQ(Manager->GetRefCount(), 1);
    EXPECT_EQ(Manager->FindRef("map.cme"), r);
    TKDMOLayer* roads = AddLayer(Root.get(), "roads");
    ASSERT_TRUE(SaveDMDFile(Dir.File("Map.cme"), WriteDMDFixture(TwoLayers(), nullptr)));
    Manager->AddSearchDir(Dir.Path().string());
    Manager->AddClient(Root.get());
    Manager->Refresh(false);
    EXPECT_NE(roads->GetBoundFile(), nullptr);
    TStringList names;
    Manager->ListRefNames(names);
    ASSERT_EQ(names.Count(), 1);
    // The first spelling is kept, without its blanks.
    EXPECT_EQ(names[0], "Map.cme");
    EXPECT_FALSE(Manager->RemoveRef("other.cme"));
    // Removing the reference unbinds its layers at once, with no refresh in between.
    EXPECT_TRUE(Manager->RemoveRef("map.CME"));
    EXPECT_EQ(roads->GetBoundFile(), nullptr);
    EXPECT_EQ(roads->GetCount(), 0);
}

TEST_F(DMDTest, SearchFoldersKeepTheirCase)
{
    const std::string mixed = Dir.File("Maps");
    std::filesystem::create_directory(mixed);
    Manager->AddSearchDir(mixed);
    // The same folder with and without a closing slash is one entry, stored with the slash.
    Manager->AddSearchDir(mixed + "/");
    TStringList dirs;
    Manager->GetSearchDirs(dirs);
    ASSERT_EQ(dirs.Count(), 1);
    // Names of files compare without regard to case, but a folder must keep its spelling: on a
    // case-sensitive file system the changed path would not exist.
    EXPECT_EQ(dirs[0], mixed + "/");
    ASSERT_TRUE(SaveDMDFile(mixed + "/Map.cme", WriteDMDFixture(TwoLayers(), nullptr)));
    TKDMOLayer* roads = AddLayer(Root.get(), "roads");
    Manager->AddRef("Map.cme", false);
    Manager->AddClient(Root.get());
    Manager->Refresh(false);
    EXPECT_NE(roads->GetBoundFile(), nullptr);
    EXPECT_EQ(Manager->GetRef(0)->GetPath(), mixed + "/Map.cme");
}

TEST_F(DMDTest, AFileThatVanishesAndReappearsElsewhere)
{
    const std::string a = Dir.File("a"), b = Dir.File("b");
    std::filesystem::create_directory(a);
    std::filesystem::create_directory(b);
    ASSERT_TRUE(SaveDMDFile(a + "/Map.cme", WriteDMDFixture(TwoLayers(), nullptr)));
    // Folders are searched in the order they were added, so "a" comes before "b".
    Manager->AddSearchDir(a);
    Manager->AddSearchDir(b);
    Manager->AddRef("Map.cme", false);
    TKDMOLayer* roads = AddLayer(Root.get(), "roads");
    Manager->AddClient(Root.get());
    Manager->Refresh(false);
    ASSERT_NE(Top(roads), nullptr);
    TKDMOCrecheControl* cc = Root->GetCrecheControl();
    // Loads cells first, so the layer holds real content at the moment its file disappears.
    cc->LoadCellsForView({100, 400, 400, 100}, false, 1.0);
    EXPECT_EQ(Top(roads)->GetCount(), 1);

    // The temporary folder itself is not searched, so for Manager the file is gone.
    std::filesystem::rename(a + "/Map.cme", Dir.File("Map.cme"));
    // A plain refresh is enough to notice that a file has vanished, and later that it is back.
    Manager->Refresh(false);
    EXPECT_EQ(roads->GetBoundFile(), nullptr);
    EXPECT_EQ(roads->GetCount(), 0);

    std::filesystem::rename(Dir.File("Map.cme"), b + "/Map.cme");
    Manager->Refresh(false);
    EXPECT_NE(roads->GetBoundFile(), nullptr);
    // Fetched again, because the object from before went away when the layer was emptied.
    ASSERT_NE(Top(roads), nullptr);
    EXPECT_EQ(Manager->GetRef(0)->GetPath(), b + "/Map.cme");
}

TEST_F(DMDTest, AVanishedFileThatFailsToReloadUnbindsItsLayers)
{
    const std::string a = Dir.File("a"), b = Dir.File("b");
    std::filesystem::create_directory(a);
    std::filesystem::create_directory(b);
    ASSERT_TRUE(SaveDMDFile(a + "/Map.cme", WriteDMDFixture(TwoLayers(), nullptr)));
    TDMDFixture bad = TwoLayers();
    // The second folder holds a file of the same name that cannot load. It comes into play only
    // once the sound one in "a" is removed.
    bad.EntryCount = -3;
    ASSERT_TRUE(SaveDMDFile(b + "/Map.cme", WriteDMDFixture(bad, nullptr)));
    Manager->AddSearchDir(a);
    Manager->AddSearchDir(b);
    Manager->AddRef("Map.cme", false);
    TKDMOLayer* roads = AddLayer(Root.get(), "roads");
    Manager->AddClient(Root.get());
    Manager->Refresh(false);
    ASSERT_NE(roads->GetBoundFile(), nullptr);
    std::filesystem::remove(a + "/Map.cme");
    Manager->Refresh(false);
    // The failed reload must not leave the layer tied to the data of the deleted file. The notice
    // names the path in "b", the file that was tried last.
    EXPECT_EQ(roads->GetBoundFile(), nullptr);
    EXPECT_EQ(roads->GetCount(), 0);
    EXPECT_EQ(TakeUserNotices(),
              std::vector<std::string>{"The map data file \"" + b +
                                       "/Map.cme\" is damaged: its directory does not fit in "
                                       "the file. The map shows nothing from it."});
}

TEST_F(DMDTest, AHiddenLayerIsBoundOnceShown)
{
    TKDMOLayer* roads = AddLayer(Root.get(), "roads");
    roads->SetShow(false);
    Register(TwoLayers());
    // Hidden layers are passed over when binding.
    EXPECT_EQ(roads->GetBoundFile(), nullptr);
    roads->SetShow(true);
    Manager->Refresh(false);
    EXPECT_EQ(roads->GetBoundFile(), nullptr); // nothing changed
    // Showing a layer changes no file, so a plain refresh leaves it unbound; the forced one binds
    // again.
    Manager->Refresh(true);
    EXPECT_NE(roads->GetBoundFile(), nullptr);
    EXPECT_NE(Top(roads), nullptr);
}

TEST_F(DMDTest, ALayerRecordHoldsNoContent)
{
    auto* folder = static_cast<TKDMOLayerFolder*>(
        Root->AddChild(TKDMOLayerFolder::ClassInfo.ClassCode()));
    TKDMOLayer* roads = AddLayer(folder, "roads");
    Register(TwoLayers());
    ASSERT_NE(Top(roads), nullptr);
    // The layer has content from its file at this point, so an empty child part shows that this
    // content is left out on purpose.
    const std::vector<uint8_t> layerRec = RecordOf(*roads);
    // The child part of a layer: a count of 0.
    EXPECT_EQ(layerRec[0], 1);
    EXPECT_EQ(layerRec[layerRec.size() - 2], 0);
    EXPECT_EQ(layerRec[layerRec.size() - 1], 0);
    // A folder writes its layers.
    const std::vector<uint8_t> rootRec = RecordOf(*Root);
    // Reads the record into a new root to show that folder and layer come back whole. The data do
    // not: they have to be bound again from the map file.
    auto copy = NewItem<TKDMORoot>(nullptr, -1, "copy");
    TKReadCursor C(rootRec.data(), rootRec.size());
    bool skipped = false;
    uint8_t kind = 0;
    copy->ReadRecord(C, false, false, true, skipped, kind, nullptr, false);
    ASSERT_EQ(copy->GetCount(), 1);
    auto* f = static_cast<TKDMOLayerFolder*>(copy->GetItem(0));
    ASSERT_EQ(f->GetCount(), 1);
    auto* l = static_cast<TKDMOLayer*>(f->GetItem(0));
    // The file name is kept, and it is what a later binding needs.
    EXPECT_EQ(l->GetFileName(), "roads");
    EXPECT_EQ(l->GetCount(), 0);
}

TEST_F(DMDTest, LayerOfItsOwnFile)
{
    // A single entry without header or directory, which is the form of a layer's own file.
    const std::vector<uint8_t> entry =
        WriteDMDEntry(GridObject(2, 2, TDMDIndexEncoding::ExistBits), nullptr);
    ASSERT_TRUE(SaveDMDFile(Dir.File("lakes.dmd"), entry));
    TKDMOLayer* lakes = AddLayer(Root.get(), Dir.File("lakes.dmd"));
    lakes->SetCanLoadFromOwnFile(true);
    // The shared file has no entry "lakes", so whatever the layer shows must come from its own
    // file.
    Register(TwoLayers());
    ASSERT_NE(Top(lakes), nullptr);
    // No shared file is bound although the layer has its object, so this null alone does not mean
    // that a layer is empty.
    EXPECT_EQ(lakes->GetBoundFile(), nullptr);
    // The object exists before any cell does; the cells are read from the layer's own file when a
    // view asks for them.
    Root->GetCrecheControl()->LoadCellsForView({100, 400, 400, 100}, false, 1.0);
    EXPECT_EQ(Top(lakes)->GetCount(), 1);
}

} // namespace
