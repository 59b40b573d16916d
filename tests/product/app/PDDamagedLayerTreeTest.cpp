// A layer tree "Padrel.ml" that cannot be read, over several starts and closes: each start says
// which file it is, no close writes over it or over the colour scheme, and a sound tree put back
// loads again.
#include "product/app/PDAppControl.h"

#include "mapengine/legend/DMOLegend.h"
#include "mapengine/legend/KDMOLegendCategory.h"
#include "product/app/PDMainForm.h"
#include "product/app/PDManager.h"
#include "tests/product/ProgramFolder.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// The names of the layer tree's top folders as the started program holds them.
std::vector<std::string> TopFolders(TPDMainForm& Form)
{
    std::vector<std::string> names;
    TKC* tree = Form.Control()->GetDataManager()->GetMapData();
    for (int32_t i = 0; i < tree->GetCount(); ++i)
        names.push_back(tree->GetItem(i)->GetName());
    return names;
}

} // namespace

TEST(PDDamagedLayerTree, IsSaidAtEachStartAndNothingIsWrittenOverItOrTheScheme)
{
    ProgramFolder folder;
    const std::string tree = folder.File("Padrel.ml");
    const std::string scheme = folder.File("Padrel.SCH");
    {
        // A whole start writes the scheme of the whole tree at its close.
        auto form = StartPadrel<TPDMainForm>();
        CloseAndFree(form);
    }
    const std::string sound = FileBytes(tree);
    const std::string colours = FileBytes(scheme);
    ASSERT_GT(colours.size(), 40u);

    const struct {
        const char* What;
        std::string Bytes;
    } damages[] = {
        {"cut in half", sound.substr(0, sound.size() / 2)},
        {"100 bytes", sound.substr(0, 100)},
        {"zeros", std::string(sound.size(), '\0')},
        {"empty", ""},
    };
    for (const auto& d : damages) {
        PutFileBytes(tree, d.Bytes);
        std::filesystem::remove(tree + ".bad");
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(std::string(d.What) + ", start " + std::to_string(start));
            MessageCatcher boxes;
            auto form = StartPadrel<TPDMainForm>();
            ASSERT_TRUE(RunUntil([&] { return boxes.Count() > 0; }, 3000));
            const std::string& told = boxes.Texts()[0];
            EXPECT_EQ(told.rfind("The data file " + tree + " could not be read: ", 0), 0u) << told;
            EXPECT_TRUE(told.ends_with("\nIt was kept as " + tree + ".bad.")) << told;
            EXPECT_TRUE(TopFolders(*form).empty());
            CloseAndFree(form);
            EXPECT_EQ(boxes.Count(), 1u);
            EXPECT_TRUE(FileBytes(tree) == d.Bytes)
                << FileBytes(tree).size() << " bytes written over it";
            EXPECT_TRUE(FileBytes(scheme) == colours)
                << FileBytes(scheme).size() << " bytes written over the scheme's "
                << colours.size();
            EXPECT_TRUE(FileBytes(tree + ".bad") == d.Bytes);
            EXPECT_FALSE(std::filesystem::exists(tree + ".bad2"));
        }
    }

    // The user puts the tree back whole: it loads as ever, nothing is said, and a colour the
    // user sets is kept at the close again.
    PutFileBytes(tree, sound);
    MessageCatcher boxes;
    auto form = StartPadrel<TPDMainForm>();
    EXPECT_EQ(TopFolders(*form), std::vector<std::string>{"North Island"});
    const std::vector<TKDMOLegendCategory*> categories =
        form->Control()->Legend->GetCategories().AllCategories();
    ASSERT_FALSE(categories.empty());
    categories[0]->LineColor = 0x123456;
    CloseAndFree(form);
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Texts().front();
    EXPECT_TRUE(FileBytes(tree) == sound);
    EXPECT_FALSE(FileBytes(scheme) == colours) << "the new colour was not kept";
}
