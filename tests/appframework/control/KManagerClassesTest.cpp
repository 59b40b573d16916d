/*
 * Tests three managers that each exist once per process: the stack of screen cursors, the current
 * configuration and the event log. Instance creates a manager on first use and then returns the
 * same object, so state would leak from one test to the next; the fixture therefore releases all
 * three after each test. The cursor tests also look at Qt's override cursor, to see that the
 * manager's number and the shape on screen agree.
 */
#include "appframework/control/KManagerClasses.h"

#include "appframework/documents/CommaText_p.h"
#include "platform/core/DateTime.h"

#include <QCursor>
#include <QGuiApplication>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class ManagersTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TKCursorManager::ReleaseInstance();
        TKConfigManager::ReleaseInstance();
        TKEventlogManager::ReleaseInstance();
    }
};

// Qt returns null when no override is set, which is reported here as the plain arrow.
Qt::CursorShape OverrideShape()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

} // namespace

TEST_F(ManagersTest, CursorStackRestoresWhatWasThere)
{
    TKCursorManager* cursors = TKCursorManager::Instance();
    EXPECT_EQ(TKCursorManager::Instance(), cursors);
    // Set directly, not pushed, so this is the value the first PushCursor has to save.
    SetScreenCursor(crCross);
    cursors->PushCursor(crHourGlass);
    EXPECT_EQ(GetScreenCursor(), crHourGlass);
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    cursors->PushCursor(crAppStart);
    EXPECT_EQ(GetScreenCursor(), crAppStart);
    EXPECT_EQ(OverrideShape(), Qt::BusyCursor);
    // PushCursor saves the cursor it replaces, as decimal text. The stack now holds crCross and
    // then crHourGlass, whose number is -11; crAppStart is on screen and not in the list.
    EXPECT_EQ(cursors->GetSaved()[1], "-11");
    cursors->PopCursor();
    EXPECT_EQ(GetScreenCursor(), crHourGlass);
    cursors->PopCursor();
    EXPECT_EQ(GetScreenCursor(), crCross);
    // Nothing saved: the default cursor, no error.
    cursors->PopCursor();
    EXPECT_EQ(GetScreenCursor(), crDefault);
    // The default cursor means no override at all, not an override with an arrow shape.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    cursors->PushCursor(crHourGlass);
    // Pushing the cursor already shown still adds an entry, so pushes and pops stay paired.
    cursors->PushCursor(crHourGlass);
    cursors->ClearCursors();
    EXPECT_TRUE(cursors->GetSaved().Empty());
    EXPECT_EQ(GetScreenCursor(), crDefault);

    // Freeing the manager forgets it and resets the screen cursor.
    cursors->PushCursor(crHourGlass);
    TKCursorManager::ReleaseInstance();
    // Asking with 0 only looks for an instance and does not create one.
    EXPECT_EQ(TKCursorManager::AccessInstance(0), nullptr);
    EXPECT_EQ(GetScreenCursor(), crDefault);
}

TEST_F(ManagersTest, MapCursorsAreInstalledAsNumbersOneToFifteen)
{
    // Registered shapes outlive the managers, so numbers left by earlier code are removed first.
    for (TCursor n = 1; n <= 15; ++n)
        RemoveScreenCursorShape(n);
    // A cursor the program registered itself is kept.
    RegisterCursorResource("KMapPan", QCursor(Qt::PointingHandCursor));
    TKCursorManager::Instance()->LoadMapCursors();
    for (TCursor n = 1; n <= 15; ++n)
        EXPECT_TRUE(HasScreenCursorShape(n)) << n;
    // KMapPan belongs to number 3, so the hand registered above shows up there instead of the
    // built-in bitmap.
    EXPECT_EQ(CursorShape(3).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(CursorShape(1).shape(), Qt::BitmapCursor);
    EXPECT_FALSE(CursorShape(1).pixmap().isNull());
    EXPECT_FALSE(HasScreenCursorShape(16));
    // A number without a shape falls back to the arrow.
    EXPECT_EQ(CursorShape(16).shape(), Qt::ArrowCursor);
}

TEST_F(ManagersTest, ConfigManagerAnnouncesOnlyChanges)
{
    TKConfigManager* config = TKConfigManager::Instance();
    EXPECT_EQ(config->GetCurrent(), -1);
    int calls = 0;
    void* sender = nullptr;
    int32_t param = 0;
    config->OnChange = [&](void* Sender, int32_t Param) {
        ++calls;
        sender = Sender;
        param = Param;
    };
    // -1 is already current, so nothing is announced, even with a new Param.
    config->SetCurrent(-1, 5);
    EXPECT_EQ(calls, 0);
    config->SetCurrent(42, 7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, config);
    EXPECT_EQ(param, 7);
    EXPECT_EQ(config->GetCurrent(), 42);
    // Only the value is compared; a Param of 8 instead of 7 does not count as a change.
    config->SetCurrent(42, 8);
    EXPECT_EQ(calls, 1);
}

namespace {
class TRightsConfigManager : public TKConfigManager {
public:
    int32_t GetMaxSecurityLevel() const { return 4; }
};
} // namespace

TEST_F(ManagersTest, TheFirstCallerChoosesTheConfigManagerClass)
{
    // The second template argument is the class to build if no instance exists. An instance left
    // by another test would be returned instead, which is why TearDown matters here.
    TKConfigManager* built = KAccessInstance<TKConfigManager, TRightsConfigManager>(1);
    EXPECT_NE(dynamic_cast<TRightsConfigManager*>(built), nullptr);
    EXPECT_EQ(TKConfigManager::Instance(), built);
    // A request code that is not supported throws instead of returning null.
    EXPECT_THROW(TKConfigManager::AccessInstance(3), std::runtime_error);
}

TEST_F(ManagersTest, EventLogKeepsThreeHundredLinesBeforeEachNewOne)
{
    TKEventlogManager* log = TKEventlogManager::Instance();
    for (int i = 0; i < 305; ++i)
        log->LogInfo("entry " + std::to_string(i));
    // The log is cut to 300 lines before a line is added, so it settles at 301. Of entries 0 to
    // 304 the first four are gone, leaving entry 4 at index 0.
    ASSERT_EQ(log->GetEvents().Count(), 301);
    EXPECT_EQ(SplitCommaText(log->GetEvents()[0])[2], "entry 4");
    EXPECT_EQ(SplitCommaText(log->GetEvents()[300])[2], "entry 304");
    EXPECT_FALSE(log->GetHasWarnings());
    EXPECT_FALSE(log->GetHasErrors());
    EXPECT_TRUE(log->GetProcesses().Empty());
}

TEST_F(ManagersTest, EventLogFlagsAndLineFields)
{
    TKEventlogManager* log = TKEventlogManager::Instance();
    log->LogWarning("disk low");
    log->LogInfo("He said \"hi\", then \"\" left");
    EXPECT_TRUE(log->GetHasWarnings());
    EXPECT_FALSE(log->GetHasErrors());
    log->LogError("failed");
    EXPECT_TRUE(log->GetHasErrors());
    // The flags are independent: logging an error leaves the warning flag set.
    EXPECT_TRUE(log->GetHasWarnings());

    // A line has three fields: the kind (0 info, 1 warning, 2 error), the time and the text.
    const std::vector<std::string> fields = SplitCommaText(log->GetEvents()[1]);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], "0");
    EXPECT_EQ(fields[2], "He said \"hi\", then \"\" left");
    TDateTime stamp = 0;
    ASSERT_TRUE(TryStrToDateTime(fields[1], stamp)) << fields[1];
    // The stamp has whole seconds (tolerance in days: two seconds).
    EXPECT_NEAR(stamp, Now(), 2.0 / 86400);
    EXPECT_EQ(SplitCommaText(log->GetEvents()[0])[0], "1");
    EXPECT_EQ(SplitCommaText(log->GetEvents()[2])[0], "2");
    // Date and text are quoted even when they contain no comma or space, and a quote inside is
    // doubled so that SplitCommaText can restore it.
    EXPECT_EQ(EventLogLine(2, "1/01/2026", "a\"b"), "2,\"1/01/2026\",\"a\"\"b\"");
}
