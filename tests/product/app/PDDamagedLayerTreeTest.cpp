// A layer tree "Padrel.ml" that cannot be read, over several starts and closes: each start says
// which file it is, no close writes over it or over the colour scheme, and a sound tree put back
// loads again.
#include "product/app/PDAppControl.h"

#include "product/app/PDMainForm.h"
#include "product/app/PDManager.h"
#include "tests/product/ProgramFolder.h"
#include "tests/support/MessageCatcher.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

std::string ReadBytes(const std::string& File)
{
    std::ifstream in(File, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& File, const std::string& Bytes)
{
    std::ofstream(File, std::ios::binary | std::ios::trunc) << Bytes;
}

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
    const std::string sound = ReadBytes(tree);
    const std::string colours = ReadBytes(scheme);
    ASSERT_GT(colours.size(), 40u);

    const std::string half = sound.substr(0, sound.size() / 2);
    WriteBytes(tree, half);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        MessageCatcher boxes;
        auto form = StartPadrel<TPDMainForm>();
        ASSERT_TRUE(RunUntil([&] { return boxes.Count() > 0; }, 3000));
        EXPECT_EQ(boxes.Texts()[0], "The data file " + tree +
                                        " could not be read: Unknown file format.\nIt was kept as " +
                                        tree + ".bad.");
        EXPECT_TRUE(TopFolders(*form).empty());
        CloseAndFree(form);
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_TRUE(ReadBytes(tree) == half) << ReadBytes(tree).size() << " bytes written over it";
        EXPECT_TRUE(ReadBytes(scheme) == colours)
            << ReadBytes(scheme).size() << " bytes written over the scheme's " << colours.size();
        EXPECT_TRUE(ReadBytes(tree + ".bad") == half);
        EXPECT_FALSE(std::filesystem::exists(tree + ".bad2"));
    }

    // The user puts the tree back whole: it loads as ever, and nothing is said.
    WriteBytes(tree, sound);
    MessageCatcher boxes;
    auto form = StartPadrel<TPDMainForm>();
    EXPECT_EQ(TopFolders(*form), std::vector<std::string>{"North Island"});
    EXPECT_TRUE(form->Control()->IsDefaultSchemeSavable());
    CloseAndFree(form);
    EXPECT_EQ(boxes.Count(), 0u) << boxes.Texts().front();
    EXPECT_TRUE(ReadBytes(tree) == sound);
}
