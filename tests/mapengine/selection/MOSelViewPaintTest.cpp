// The selection as the user sees it: drawn by a painted map view over real compiled data, and
// following an edit through the view's observation of its roots.

#include "mapengine/selection/MOSelObjContainers.h"

#include "mapengine/objects/KMO.h"
#include "tests/mapengine/MapViewFixture.h"

#include <gtest/gtest.h>

namespace {

// The view (0, 750)-(1000, 0) at scale 0.8 fills 800 x 600 pixels: map (x, y) is pixel
// (0.8 x, 600 - 0.8 y).
const TKMapRect Whole{0, 750, 1000, 0};
const TKMapRect Land{100, 400, 400, 100}; // pixels (80, 280)-(320, 520)

class SelectionInViewTest : public MapViewTest {
protected:
    void SetUp() override
    {
        MapViewTest::SetUp();
        TDMDFixture f;
        f.Entries.push_back({"land", BoxObject(Land)});
        FilledLayer("land", clGreen);
        Register(f);
        View->RegisterLayer(Root.get(), "Map", 0, true, false, nullptr, true, 1);

        User = NewItem<TKMO>(nullptr, 100, "user");
        auto track = NewItem<TKMO>(nullptr, 101, "track");
        const TBytes rec =
            TShapeRecordWriter().Line(2, {{500, 500}, {700, 500}, {700, 600}}).Bytes();
        track->SetMapData(rec.size(), rec.data());
        track->SetLineColor(clBlue);
        Track = track.get();
        User->InsertChild(track.release(), -1, true);
        View->RegisterLayer(User.get(), "User", 1, false, false, nullptr, true, 2);
        View->SetViewRect(Whole, false, true);
        Sel.SetMapper(View);
    }
    void TearDown() override
    {
        View->UnregisterAll();
        User.reset();
        MapViewTest::TearDown();
    }

    std::unique_ptr<TKMO> User;
    TKMO* Track = nullptr;
    TMOSelObjContainers Sel;
};

} // namespace

TEST_F(SelectionInViewTest, DrawnOverTheMapAndMovedWithItsObject)
{
    Show();
    Paint();
    EXPECT_EQ(At(480, 160), clWhite); // where the frame will be
    Sel.Select(Track, false);
    Paint();
    // The frame of the track's bounds (500, 600)-(700, 500): pixels (400, 120)-(560, 200).
    EXPECT_EQ(At(480, 120), clLime);
    EXPECT_EQ(At(400, 160), clLime);
    EXPECT_EQ(At(200, 400), clGreen); // the map beneath is untouched

    // Moved: the frame goes along with the track.
    ASSERT_TRUE(Sel.MoveBy(-250, 0));
    Paint();
    EXPECT_NE(At(400, 160), clLime);
    EXPECT_EQ(At(200, 160), clLime);

    Sel.Select(nullptr, false);
    Paint();
    EXPECT_EQ(At(200, 160), clWhite);
}
