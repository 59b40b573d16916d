#include "platform/system/Registry.h"

#include "platform/system/UserNotices.h"
#include "tests/support/TempDir.h"

#include <QSettings>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace {

class RegistryDamage : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryFile(HKEY_CURRENT_USER, File());
        TakeUserNotices();
    }
    void TearDown() override { SetRegistryFile(HKEY_CURRENT_USER, ""); }
    std::string File() const { return Dir.File("user.ini"); }

    // The settings a user has after a session: a few keys with values of each type.
    void WriteSettings()
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Padrel\\Main", true));
        reg.WriteInteger("Width", 1024);
        reg.WriteString("Last Folder", "/home/u/maps");
        reg.WriteFloat("Scale", 0.25);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Padrel\\Recent", true));
        for (int i = 0; i < 20; ++i)
            reg.WriteString("File" + std::to_string(i), "/home/u/trip" + std::to_string(i));
    }
    static bool SettingsRead()
    {
        TRegistry reg;
        return reg.OpenKeyReadOnly("\\Software\\Padrel\\Main") && reg.ValueExists("Width");
    }

    TempDir Dir;
};

} // namespace

TEST_F(RegistryDamage, SoundSettingsReadBackWithoutANotice)
{
    WriteSettings();
    EXPECT_TRUE(SettingsRead());
    // As at the next start: the file is checked again and found sound.
    PutFileBytes(File(), FileBytes(File()));
    EXPECT_TRUE(SettingsRead());
    EXPECT_TRUE(TakeUserNotices().empty());
    EXPECT_FALSE(std::filesystem::exists(File() + ".bad"));
}

TEST_F(RegistryDamage, AFileOfAnEarlierVersionWithoutACheckIsRead)
{
    {
        QSettings old(QString::fromStdString(File()), QSettings::IniFormat);
        old.setValue("Software/Padrel/Main/Width", "dword:800");
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Padrel\\Main"));
    EXPECT_EQ(reg.ReadInteger("Width"), 800);
    EXPECT_TRUE(TakeUserNotices().empty());
}

// A value edited by hand (as a user sets a serial device) no longer matches the file's check:
// the file still parses, so it is read whole, the edit included, and nothing is reset.
TEST_F(RegistryDamage, AValueEditedByHandIsReadWithEveryOtherSetting)
{
    WriteSettings();
    std::string text = FileBytes(File());
    const size_t at = text.find("dword:1024");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 10, "dword:1424");
    PutFileBytes(File(), text);
    std::filesystem::last_write_time(
        File(), std::filesystem::last_write_time(File()) + std::chrono::seconds(2));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Padrel\\Main"));
    EXPECT_EQ(reg.ReadInteger("Width"), 1424);
    EXPECT_EQ(reg.ReadString("Last Folder"), "/home/u/maps");
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Padrel\\Recent"));
    EXPECT_EQ(reg.ReadString("File19"), "/home/u/trip19");
    EXPECT_TRUE(TakeUserNotices().empty());
    EXPECT_FALSE(std::filesystem::exists(File() + ".bad"));

    // Cut short where a line ends, it still parses: what it holds is read, the rest defaults.
    text = FileBytes(File());
    PutFileBytes(File(), text.substr(0, text.find("Padrel\\\\Recent\\\\File10=")));
    std::filesystem::last_write_time(
        File(), std::filesystem::last_write_time(File()) + std::chrono::seconds(4));
    TRegistry cut;
    ASSERT_TRUE(cut.OpenKeyReadOnly("\\Software\\Padrel\\Main"));
    EXPECT_EQ(cut.ReadInteger("Width"), 1424);
    EXPECT_FALSE(std::filesystem::exists(File() + ".bad"));
}

TEST_F(RegistryDamage, ADamagedFileIsKeptAsBadAndNotRead)
{
    const struct {
        const char* What;
        std::function<std::string(std::string)> Damage;
    } cases[] = {
        {"random bytes",
         [](std::string S) {
             std::mt19937 random(7);
             for (char& c : S)
                 c = char(random());
             return S;
         }},
        {"zeros", [](std::string S) { return std::string(S.size(), '\0'); }},
        {"emptied", [](std::string) { return std::string(); }},
        {"many megabytes",
         [](std::string S) { return S + "\n[Junk]\n" + std::string(3 << 20, 'x') + "=1\n"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::filesystem::remove(File() + ".bad");
        std::filesystem::remove(File());
        WriteSettings();
        const std::string damaged = c.Damage(FileBytes(File()));
        PutFileBytes(File(), damaged);
        // As found at the next start, not within the same clock tick as the last write.
        std::filesystem::last_write_time(
            File(), std::filesystem::last_write_time(File()) + std::chrono::seconds(2));
        TakeUserNotices();

        // Nothing of it is read, and the first write leaves the damaged bytes in the copy.
        EXPECT_FALSE(SettingsRead());
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("\\Software\\Padrel\\Main", true));
            reg.WriteInteger("Width", 640);
        }
        EXPECT_EQ(FileBytes(File() + ".bad"), damaged);
        const std::vector<std::string> told = TakeUserNotices();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("The settings file \"" + File() + "\" is damaged"),
                  std::string::npos)
            << told[0];
        EXPECT_NE(told[0].find("the settings were reset to their defaults. The old file was kept "
                               "as \"" +
                               File() + ".bad\"."),
                  std::string::npos)
            << told[0];

        // What is written now reads back, and is not taken for damage again.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Padrel\\Main"));
        EXPECT_EQ(reg.ReadInteger("Width"), 640);
        EXPECT_TRUE(TakeUserNotices().empty());
    }
}

TEST_F(RegistryDamage, ASecondDamagedFileDoesNotReplaceTheFirstCopy)
{
    PutFileBytes(File(), std::string(64, '\0'));
    EXPECT_FALSE(SettingsRead());
    PutFileBytes(File(), std::string(64, '\x01'));
    EXPECT_FALSE(SettingsRead());
    EXPECT_EQ(FileBytes(File() + ".bad"), std::string(64, '\0'));
    EXPECT_EQ(FileBytes(File() + ".bad2"), std::string(64, '\x01'));
    EXPECT_EQ(TakeUserNotices().size(), 2u);
}
