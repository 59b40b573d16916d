// "Route Properties" shows the speed the legs are timed at, also the planner's own 75 km/h that
// lies between the list's steps of 10, and OK without a change keeps the legs' travel times.

#include "routing/PDRouteSettingsFm.h"

#include "routing/PDRouteClasses.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/support/WindowShots.h"

#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <memory>

namespace {

class RouteSettingsSpeed : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        // A new planner, with its own speed, and a leg taking it: 208.2 km takes 2:47 at
        // 75 km/h and 2:58 at 70 km/h (as Blenheim to Amberley does).
        Routes = NewItem<TPDRoutes>(nullptr, 1, "Route Planner");
        Leg = dynamic_cast<TPDRoute*>(Routes->AddChild(TPDRoute::ClassInfo.ClassCode()));
        ASSERT_NE(Leg, nullptr);
        Leg->SetTotalDistance(208200);
        Form.SetRoutes(Routes.get());
    }
    void TearDown() override
    {
        Routes.reset();
        MapObjectTest::TearDown();
    }
    QStringList Speeds() const
    {
        QStringList texts;
        for (int i = 0; i < Form.AvgSpeedCB->count(); ++i)
            texts << Form.AvgSpeedCB->itemText(i);
        return texts;
    }
    static QStringList Steps(std::initializer_list<int> Extra)
    {
        QStringList texts;
        for (int s = 10; s <= 100; s += 10) {
            for (int e : Extra)
                if (e > s - 10 && e < s)
                    texts << QStringLiteral("%1 km/h").arg(e);
            texts << QStringLiteral("%1 km/h").arg(s);
        }
        return texts;
    }

    std::unique_ptr<TPDRoutes> Routes;
    TPDRoute* Leg = nullptr;
    TPDRouteSettingsForm Form;
};

TEST_F(RouteSettingsSpeed, TheDefaultSpeedShowsAndOKKeepsTheLegsTimes)
{
    ASSERT_EQ(Routes->GetAverageTravelSpeed(), 75);
    ASSERT_EQ(Leg->GetAverageSpeed(), 75.0f);
    EXPECT_EQ(Leg->GetName(), "New Route [Distance 208.20km, Travel time 2:47].");

    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    EXPECT_EQ(Form.AvgSpeedCB->currentText(), "75 km/h");
    EXPECT_EQ(Speeds(), Steps({75}));
    EXPECT_FALSE(Form.ApplyBtn->isEnabled());
    SaveScreenShot("route-properties");
    QTest::mouseClick(Form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(Routes->GetAverageTravelSpeed(), 75);
    EXPECT_EQ(Leg->GetName(), "New Route [Distance 208.20km, Travel time 2:47].");

    // Another entry is taken as chosen, and the planner's list is the plain one after it.
    Form.show();
    Form.AvgSpeedCB->setCurrentIndex(Form.AvgSpeedCB->findText("70 km/h"));
    QTest::mouseClick(Form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(Routes->GetAverageTravelSpeed(), 70);
    EXPECT_EQ(Leg->GetName(), "New Route [Distance 208.20km, Travel time 2:58].");
    Form.show();
    EXPECT_EQ(Form.AvgSpeedCB->currentText(), "70 km/h");
    EXPECT_EQ(Speeds(), Steps({}));
    Form.hide();
}

TEST_F(RouteSettingsSpeed, SpeedsOffTheStepsAreListedInTheirPlace)
{
    const struct {
        int32_t Stored;
        QStringList Listed;
    } cases[] = {
        {75, Steps({75})},
        {43, Steps({43})},
        {5, QStringList{"5 km/h"} + Steps({})},
        {0, QStringList{"0 km/h"} + Steps({})},
        {250, Steps({}) + QStringList{"250 km/h"}},
        {100, Steps({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        Routes->SetAverageTravelSpeed(c.Stored);
        Form.show();
        EXPECT_EQ(Speeds(), c.Listed);
        EXPECT_EQ(Form.AvgSpeedCB->currentText(), QStringLiteral("%1 km/h").arg(c.Stored));
        EXPECT_FALSE(Form.GetChanged());
        QTest::mouseClick(Form.OKBtn, Qt::LeftButton);
        EXPECT_EQ(Routes->GetAverageTravelSpeed(), c.Stored);
        EXPECT_EQ(Leg->GetAverageSpeed(), float(c.Stored));
    }
}

} // namespace
