// The program folder's map files damaged as they are met in the field (cut short, zeroed,
// emptied): the user is told once which file it is, and the map keeps what is sound.
#include "appframework/documents/KObjectFile.h"
#include "itemframework/items/KCTraveler.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "platform/system/UserNotices.h"
#include "product/app/PDAppFileCode.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

const std::string ProgramDir = PADREL_PROGRAM_DIR;

std::unique_ptr<TKDMORoot> LoadTree(const std::string& File, std::string& Error)
{
    auto root = NewItem<TKDMORoot>(nullptr, -1, "Dynamic Map Root");
    Error = LoadItemFromFileName(root.get(), PDAppFileCode, 0, TKDMORoot::ClassInfo.ClassCode(),
                                 true, false, File, false);
    return root;
}

// The layers of the tree that hold map objects once the map data are bound.
int LayersWithData(TKDMORoot* Root)
{
    int n = 0;
    TKCFastTraveler walk(Root);
    bool done = walk.Start(Root);
    while (!done && !walk.IsDone()) {
        auto* layer = dynamic_cast<TKDMOLayer*>(walk.GetCurrent());
        if (layer && !dynamic_cast<TKDMOLayerFolder*>(layer)) {
            n += layer->GetCount() > 0;
            walk.SkipChildren();
            continue;
        }
        walk.Next();
    }
    return n;
}

// Binds a copy of the program's layer tree to the map data of Folder, as the program does at
// start, and answers how many layers got data and what the user was told.
int BindFolder(const std::string& Folder, std::vector<std::string>& Told)
{
    std::string error;
    auto root = LoadTree(ProgramDir + "/Padrel.ml", error);
    EXPECT_EQ(error, "");
    TakeUserNotices();
    auto* manager = static_cast<TDMDCompiledFileManager*>(
        KAccessInstance<TKCCompiledFileManager, TDMDCompiledFileManager>(1));
    manager->AddSearchDir(Folder);
    manager->AddRef("Padrel.cme", false);
    manager->AddClient(root.get());
    manager->Refresh(false);
    manager->Refresh(true); // as when the view asks again: no second word
    const int bound = LayersWithData(root.get());
    Told = TakeUserNotices();
    delete manager;
    return bound;
}

} // namespace

TEST(DamagedProgramFiles, ADamagedLayerTreeIsRefused)
{
    const std::string whole = FileBytes(ProgramDir + "/Padrel.ml");
    const struct {
        const char* What;
        std::string Bytes;
    } cases[] = {
        {"empty", ""},
        {"zeros", std::string(whole.size(), '\0')},
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"100 bytes", whole.substr(0, 100)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string file = dir.File("Padrel.ml");
        PutFileBytes(file, c.Bytes);
        std::string error;
        LoadTree(file, error);
        EXPECT_EQ(error, "Unknown file format.");
    }
}

TEST(DamagedProgramFiles, DamagedMapDataAreReportedOnceAndWhatIsSoundIsShown)
{
    std::vector<std::string> told;
    const int sound = BindFolder(ProgramDir, told);
    ASSERT_GT(sound, 1);
    EXPECT_TRUE(told.empty()) << told.front();

    const std::string whole = FileBytes(ProgramDir + "/Padrel.cme");
    const struct {
        const char* What;
        std::string Bytes;
        const char* Problem;
        bool SomeShown;
    } cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2), "map layers lie past its end", true},
        {"100 bytes", whole.substr(0, 100), "its directory does not fit in the file", false},
        {"zeros", std::string(whole.size(), '\0'), "it holds no map layers", false},
        {"empty", "", "it is too short to hold map data", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TempDir dir;
        const std::string file = dir.File("Padrel.cme");
        PutFileBytes(file, c.Bytes);
        const int bound = BindFolder(dir.Path().string(), told);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind("The map data file \"" + file + "\" is damaged: ", 0), 0u)
            << told[0];
        EXPECT_NE(told[0].find(c.Problem), std::string::npos) << told[0];
        if (c.SomeShown) {
            EXPECT_GT(bound, 0);
            EXPECT_LT(bound, sound);
            EXPECT_NE(told[0].find("The map shows what could be read of it."), std::string::npos);
        } else {
            EXPECT_EQ(bound, 0);
            EXPECT_NE(told[0].find("The map shows nothing from it."), std::string::npos);
        }
    }
}
