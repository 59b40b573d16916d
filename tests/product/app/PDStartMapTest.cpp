#include "product/app/PDStartMap.h"

#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/images/KGeoImage.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

const std::string ProgramDir = PADREL_PROGRAM_DIR;
// The map's sea as the view draws it (colour values are $00BBGGRR).
const QColor Sea(0xC8, 0xDC, 0xEB);

// The share of the view's last picture, inside its sunken border, that is not sea.
double LandShare(TPDStartMap& Map, TKMOMapper& View)
{
    const QImage& img = Map.Host().Canvas.GetBitmap().Image();
    int land = 0, all = 0;
    for (int y = 2; y < View.Height() - 2; ++y)
        for (int x = 2; x < View.Width() - 2; ++x, ++all)
            land += img.pixelColor(x, y) != Sea;
    return all ? double(land) / all : 0;
}

} // namespace

TEST(StartMap, OpensTheProgramFolderOnNewZealandWithItsSheets)
{
    std::string error;
    auto map = TPDStartMap::Open(ProgramDir, error);
    ASSERT_TRUE(map) << error;
    EXPECT_TRUE(map->MissingData().empty()) << map->MissingData();
    EXPECT_GT(map->Root()->GetCount(), 0);
    EXPECT_EQ(map->Images()->GetCount(), 12);

    QWidget form;
    form.resize(600, 700);
    TKMOIconMapper* view = map->CreateView(&form);
    view->SetBounds(0, 0, 600, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    view->SetViewRect(TPDStartMap::HomeRect(), true, true);
    view->repaint();
    QCoreApplication::processEvents();

    // The country lies in the middle of the sea: land, not the sea alone and not a blank.
    const double land = LandShare(*map, *view);
    EXPECT_GT(land, 0.10);
    EXPECT_LT(land, 0.80);
    EXPECT_GT(view->GetDrawContext().DrawnCount, 0);
}

TEST(StartMap, AFolderWithoutTheMapIsNamedAndNothingOpens)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(TPDStartMap::Open(dir.Path().string(), error));
    EXPECT_NE(error.find("Padrel.ml"), std::string::npos) << error;

    // A damaged tree is refused with the reader's message.
    std::ofstream(dir.File("Padrel.ml"), std::ios::binary) << "not an object file";
    error.clear();
    EXPECT_FALSE(TPDStartMap::Open(dir.Path().string(), error));
    EXPECT_FALSE(error.empty());
}

TEST(StartMap, ATreeWithoutCompiledDataOpensAndSaysWhatIsMissing)
{
    TempDir dir;
    std::filesystem::copy_file(ProgramDir + "/Padrel.ml", dir.File("Padrel.ml"));
    std::string error;
    auto map = TPDStartMap::Open(dir.Path().string(), error);
    ASSERT_TRUE(map) << error;
    EXPECT_NE(map->MissingData().find("Padrel.cme"), std::string::npos);
    EXPECT_EQ(map->Images()->GetCount(), 0);

    QWidget form;
    TKMOIconMapper* view = map->CreateView(&form);
    view->SetBounds(0, 0, 300, 300);
    view->SetShowScale(false); // sea alone, without the bar
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    view->SetViewRect(TPDStartMap::HomeRect(), true, true);
    view->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(LandShare(*map, *view), 0.0);
}
