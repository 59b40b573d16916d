// "View 3D" over a layer tree the user has edited: a contour layer whose name or label holds no
// height. Run under Xvfb and openbox (the 3D view needs OpenGL), skipped elsewhere.
#include "product/app/PDFormControler.h"
#include "terrain3d/KC3DOpenGLFm.h"
#include "terrain3d/KDTMBuilder.h"
#include "tests/product/ProgramFolder.h"
#include "tests/support/MessageCatcher.h"

#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// 100 km square round Taupo (map units).
constexpr TKMapRect Hills{27300000, 62300000, 28300000, 61300000};

// An octagon about the middle of Hills, closed.
std::vector<TKMapPoint> Ring(int32_t Radius)
{
    const TKMapPoint c = MapRectCenter(Hills);
    std::vector<TKMapPoint> p;
    for (int i = 0; i <= 8; ++i) {
        const double a = (i % 8) * M_PI / 4 + M_PI / 8;
        p.push_back({c.x + int32_t(std::lround(Radius * std::cos(a))),
                     c.y + int32_t(std::lround(Radius * std::sin(a)))});
    }
    return p;
}

// One contour layer: its entry, and its name or its label text.
struct TContour {
    const char* Entry;
    const char* Name;
    const char* Label; // nil: a layer of the folder of named contours
};

// A program folder whose map is an island with rings of contours on it: its layer (1001), the
// named contours (folder 1003) and the labelled ones (folder 1004), as the user left them.
class ContourProgram {
public:
    explicit ContourProgram(const std::vector<TContour>& Contours)
    {
        TDMDFixture f;
        const auto entry = [&](const std::string& Name, uint8_t Kind, int32_t Radius) {
            TDMDObject o;
            o.DrawBounds = Hills;
            o.MapData = TShapeRecordWriter(0).Line(Kind, Ring(Radius)).Bytes();
            f.Entries.push_back({Name, o});
        };
        entry("land", 1, 450000);
        entry("c10", 2, 350000);
        entry("c20", 2, 250000);
        entry("c30", 2, 150000);
        entry("c50", 2, 80000);
        EXPECT_TRUE(SaveDMDFile(File("Padrel.cme"), WriteDMDFixture(f, nullptr)));

        auto tree = NewItem<TKDMORoot>(nullptr, -1, "Dynamic Map Root");
        const auto add = [](TKC* Parent, int16_t Class, const std::string& Name, int32_t ID) {
            auto* l = static_cast<TKDMOLayer*>(Parent->AddChild(Class));
            l->SetName(Name);
            l->SetLayerID(ID);
            return l;
        };
        auto* island = add(tree.get(), TKDMOLayerFolder::ClassInfo.ClassCode(), "North Island", -1);
        add(island, TKDMOLayer::ClassInfo.ClassCode(), "Land", 1001)->SetFileName("land");
        auto* named = add(island, TKDMOLayerFolder::ClassInfo.ClassCode(), "Contours", 1003);
        auto* labelled = add(island, TKDMOLayerFolder::ClassInfo.ClassCode(), "Heights", 1004);
        for (const TContour& c : Contours) {
            TKDMOLayer* l = add(c.Label ? labelled : named, TKDMOLayer::ClassInfo.ClassCode(),
                                c.Name, -1);
            l->SetFileName(c.Entry);
            if (c.Label)
                l->SetLabelText(c.Label);
        }
        EXPECT_EQ(SaveItemToFileName(tree.get(), false, PDAppFileCode, 0, File("Padrel.ml")), "");
        NameProgramFolder(Dir.Path().string());
    }

    std::string File(const std::string& Name) const { return Dir.File(Name); }

    TempRegistry Registry;
    TempDir Dir;
};

} // namespace

TEST(PDView3DScreen, AContourWithoutAHeightEndsTheCollectionAndTheViewOpensOnTheOthers)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X screen";
    const struct {
        const char* What;
        std::vector<TContour> Contours;
        std::string Message;
        std::vector<std::string> Sources; // lowest first
        uint16_t Highest;
    } cases[] = {
        {"the last named contour renamed \"Contours\"",
         {{"c10", "10 m", nullptr}, {"c20", "20 m", nullptr}, {"c30", "Contours", nullptr},
          {"c50", "Summit", "50"}},
         "'' is not a valid integer value",
         {"Land", "10 m", "20 m"},
         20},
        {"the last labelled contour labelled \"high\"",
         {{"c10", "10 m", nullptr}, {"c20", "20 m", nullptr}, {"c30", "Ridge", "30"},
          {"c50", "Summit", "high"}},
         "'high' is not a valid integer value",
         {"Land", "10 m", "20 m", "Ridge"},
         30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ContourProgram folder(c.Contours);
        auto form = StartPadrel<TPDMainForm>();
        TPDAppControl& control = *form->Control();
        TPDFormControler& f = *control.FormControler;
        form->MainMap->SetViewRect(Hills, true, true);
        ASSERT_TRUE(RunUntil([&] { return !form->MainMap->IsViewChangePending(); }));

        MessageCatcher catcher;
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form->MainMap, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(catcher.Texts(), std::vector<std::string>{c.Message});
        ASSERT_NE(f.View3DForm, nullptr);
        ASSERT_TRUE(RunUntil([&] { return f.View3DForm->isVisible(); }));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.View3DForm));

        // The terrain of the layers before the one without a height.
        ASSERT_NE(f.TerrainBuilder, nullptr);
        std::vector<std::string> sources;
        for (const TDTMHeightSource& s : f.TerrainBuilder->GetSources())
            sources.push_back(s.Item->GetName());
        EXPECT_EQ(sources, c.Sources);
        EXPECT_EQ(f.TerrainBuilder->GetMin(), 0);
        EXPECT_EQ(f.TerrainBuilder->GetMax(), c.Highest);
        EXPECT_GT(f.View3DForm->GetTerrainHeight(0, 0), 0);

        // A second "View 3D" does not collect again, so it asks nothing.
        f.View3DForm->hide();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form->MainMap, Qt::Key_D, Qt::ControlModifier);
        ASSERT_TRUE(RunUntil([&] { return f.View3DForm->isVisible(); }));
        EXPECT_EQ(catcher.Count(), 1u);
        CloseAndFree(form);
    }
}
