/*
 * Exercises a registry kept in an INI file: values keep their types, names match without regard to
 * case, and keys can be nested, listed and deleted. The fixture points the current-user root at a
 * file in a temporary folder, so each test starts with an empty store. Many tests write through
 * one TRegistry and read through another, which shows that the data went through the shared store
 * and not just one object. The last test moves the root to a path that cannot be written.
 */
#include "platform/system/Registry.h"

#include "platform/system/UserNotices.h"
#include "tests/support/TempDir.h"

#include <QSettings>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { SetRegistryFile(HKEY_CURRENT_USER, Dir.File("user.ini")); }
    // The root is released before Dir is destroyed, since members outlive TearDown.
    void TearDown() override { SetRegistryFile(HKEY_CURRENT_USER, ""); }
    TempDir Dir;
};

} // namespace

TEST_F(RegistryTest, ValuesReadBackWithTheirTypes)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Korvel Software\\Padrel\\1.00\\Defaults\\", true));
        reg.WriteInteger("Main Width", -640);
        reg.WriteBool("Main Maximised", true);
        // Commas, quotes, semicolons and percent signs have a meaning in INI files or in their
        // escapes, so the text comes back whole only if it is escaped properly.
        reg.WriteString("Caption", "Caf\xC3\xA9, \"quoted\"; 100%");
        reg.WriteString("Last Place", "\xC5\x8Ctaki, Taup\xC5\x8D, \xE6\x9D\xB1\xE4\xBA\xAC");
        reg.WriteString("Taup\xC5\x8D Folder", "/home/u/Taup\xC5\x8D/trip.dat");
        reg.WriteString("Empty", "");
        reg.WriteFloat("Scale", 0.125);
        // The zero byte in second place would cut the value short if it were handled as a C
        // string.
        const uint8_t bytes[] = {0x01, 0x00, 0xFF, 0x7F};
        reg.WriteBinaryData("Blob", bytes, 4);
    }
    // A new registry object reads what the first one stored in the file.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Korvel Software\\Padrel\\1.00\\Defaults"));
    // The leading and trailing backslashes given to OpenKey are not part of the current path.
    EXPECT_EQ(reg.CurrentPath(), "Software\\Korvel Software\\Padrel\\1.00\\Defaults");
    EXPECT_EQ(reg.ReadInteger("Main Width"), -640);
    EXPECT_TRUE(reg.ReadBool("Main Maximised"));
    EXPECT_EQ(reg.ReadString("Caption"), "Caf\xC3\xA9, \"quoted\"; 100%");
    EXPECT_EQ(reg.ReadString("Last Place"), "\xC5\x8Ctaki, Taup\xC5\x8D, \xE6\x9D\xB1\xE4\xBA\xAC");
    // Value names with macrons keep them and compare without case.
    EXPECT_EQ(reg.ReadString("TAUP\xC5\x8C FOLDER"), "/home/u/Taup\xC5\x8D/trip.dat");
    EXPECT_EQ(reg.ReadString("Empty"), "");
    // ReadString also answers "" for a missing value, so only ValueExists tells an empty string
    // from none.
    EXPECT_TRUE(reg.ValueExists("Empty"));
    EXPECT_DOUBLE_EQ(reg.ReadFloat("Scale"), 0.125);
    uint8_t back[8] = {};
    // The answer is the stored length, 4, and not the size of the larger buffer.
    EXPECT_EQ(reg.ReadBinaryData("Blob", back, sizeof back), 4);
    EXPECT_EQ(back[2], 0xFF);
    EXPECT_EQ(reg.GetDataType("Main Width"), rdInteger);
    EXPECT_EQ(reg.GetDataType("Caption"), rdString);
    EXPECT_EQ(reg.GetDataType("Blob"), rdBinary);
    // The size of a string counts its closing null, so an empty one has size 1, while -1 means
    // that there is no such value.
    EXPECT_EQ(reg.GetDataSize("Empty"), 1);
    EXPECT_EQ(reg.GetDataSize("Missing"), -1);

    // The key path is a group of the INI file.
    QSettings ini(QString::fromStdString(Dir.File("user.ini")), QSettings::IniFormat);
    EXPECT_TRUE(ini.childGroups().contains("Software"));
}

TEST_F(RegistryTest, MissingOrMistypedValuesRaise)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Test", true));
    reg.WriteString("Text", "12");
    reg.WriteInteger("Number", 12);
    // Types are compared, not converted: the text "12" is not read as a number, nor the number 12
    // as text or as a float. A missing integer raises because no number could stand for "none",
    // while a missing string gives "" and missing binary data a length of 0.
    EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
    EXPECT_THROW(reg.ReadString("Number"), ERegistryException);
    EXPECT_THROW(reg.ReadFloat("Number"), ERegistryException);
    EXPECT_EQ(reg.ReadString("Missing"), "");
    uint8_t small[2];
    reg.WriteBinaryData("Blob", "abcd", 4);
    // Four bytes do not fit into two, and the read raises instead of handing back a part.
    EXPECT_THROW(reg.ReadBinaryData("Blob", small, sizeof small), ERegistryException);
    EXPECT_EQ(reg.ReadBinaryData("Missing", small, sizeof small), 0);
}

TEST_F(RegistryTest, KeysAreFoundWithoutRegardToCase)
{
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("\\Software\\Missing", false));
    // Opening without leave to create must not have left the key behind.
    EXPECT_FALSE(reg.KeyExists("\\Software\\Missing"));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Korvel Software", true));
    reg.WriteInteger("Value", 7);
    // An empty key exists too.
    ASSERT_TRUE(reg.CreateKey("\\Software\\Korvel Software\\Empty"));

    TRegistry other;
    EXPECT_TRUE(other.KeyExists("\\SOFTWARE\\korvel software\\EMPTY"));
    ASSERT_TRUE(other.OpenKey("\\software\\KORVEL SOFTWARE", false));
    // The path is reported in the spelling the key was created with, not the one it was opened by.
    EXPECT_EQ(other.CurrentPath(), "Software\\Korvel Software");
    EXPECT_EQ(other.ReadInteger("VALUE"), 7);
    other.WriteInteger("value", 8); // replaces, does not add a second value
    std::vector<std::string> names;
    other.GetValueNames(names);
    // The first spelling of the name stays, though the last write used "value".
    EXPECT_EQ(names, std::vector<std::string>{"Value"});
    other.GetKeyNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"Empty"});

    // A relative path continues from the open key.
    ASSERT_TRUE(other.OpenKey("Empty", false));
    EXPECT_EQ(other.CurrentPath(), "Software\\Korvel Software\\Empty");
    EXPECT_FALSE(other.HasSubKeys());
}

TEST_F(RegistryTest, NamesWithSlashesAndPercentSignsStayWhole)
{
    TRegistry reg;
    // Only the backslash separates keys, so this path makes "A/B" with "50%" below it. In a value
    // name even the backslash is an ordinary character, and the text "%2F" must not be decoded to
    // a slash.
    ASSERT_TRUE(reg.OpenKey("\\A/B\\50%", true));
    reg.WriteInteger("x/y\\z %2F", 3);
    std::vector<std::string> names;
    reg.GetValueNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"x/y\\z %2F"});
    // With no key open, names are listed from the root and relative paths start there.
    reg.CloseKey();
    reg.GetKeyNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"A/B"});
    ASSERT_TRUE(reg.OpenKey("A/B", false));
    reg.GetKeyNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"50%"});
}

TEST_F(RegistryTest, DeletesKeysAndValues)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Top\\Sub\\Leaf", true));
    reg.WriteInteger("V", 1);
    EXPECT_TRUE(reg.DeleteValue("v"));
    EXPECT_FALSE(reg.ValueExists("V"));
    EXPECT_FALSE(reg.DeleteValue("V"));
    // Deleting a key takes everything below it along, here Leaf, but leaves the parent. A second
    // try finds nothing and answers false.
    EXPECT_TRUE(reg.DeleteKey("\\Top\\Sub"));
    EXPECT_FALSE(reg.KeyExists("\\Top\\Sub\\Leaf"));
    EXPECT_TRUE(reg.KeyExists("\\Top"));
    EXPECT_FALSE(reg.DeleteKey("\\Top\\Sub"));
}

TEST_F(RegistryTest, WritesThatCannotBeStoredRaise)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Key", true));
    reg.WriteInteger("V", 1);
    // Opening the key again read-only replaces the write access this object had. The refused write
    // must leave the stored 1 in place.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Key"));
    EXPECT_THROW(reg.WriteInteger("V", 2), ERegistryException);
    EXPECT_EQ(reg.ReadInteger("V"), 1);

    // A settings file below a plain file can never be written.
    std::ofstream(Dir.File("plain")) << "x";
    // A path that runs through a plain file fails for any user, even root, whom permission bits
    // would not stop.
    SetRegistryFile(HKEY_CURRENT_USER, Dir.File("plain") + "/user.ini");
    TRegistry broken;
    EXPECT_FALSE(broken.OpenKey("\\Key", true));
    // OpenKey failed, so there is no open key to write to. The write must raise and not be lost in
    // silence.
    EXPECT_THROW(broken.WriteInteger("V", 1), ERegistryException);
    EXPECT_THROW(broken.CreateKey("\\Other"), ERegistryException);
    EXPECT_FALSE(broken.ValueExists("V"));
    // Said once for the file, however many writes fail.
    EXPECT_EQ(TakeUserNotices(),
              std::vector<std::string>{"Your settings could not be saved to \"" +
                                       Dir.File("plain") +
                                       "/user.ini\" (the file could not be written): the changes "
                                       "of this session are not kept."});
}
