// Every file the program reads, damaged beside the real program or made unwritable: the start,
// or the first use of the file, says which file; its bytes are kept; the user's new data is
// saved past the damage; the close ends cleanly.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace journeys;

// The text of the message box the program shows now ("Padrel"), dismissed; empty when none
// shows within Ms.
std::string TakeMessage(Journey& J, int Ms = 10000)
{
    const JWindow message = J.WaitForActive("Padrel", Ms, true);
    if (!message)
        return "";
    J.ClearClipboard();
    QString text;
    // A message box copies its text; a key sent while the box still takes the focus is lost,
    // so it is sent again until the text arrives.
    for (int tries = 0; tries < 10 && text.isEmpty(); ++tries) {
        J.Key("Ctrl+C");
        Journey::WaitUntil([&] { return !(text = J.Clipboard()).isEmpty(); }, 500);
    }
    J.Key("Return");
    J.WaitForNoWindow("Padrel", 5000, true);
    return text.toStdString();
}

// Until the program holds still for Ms with only its main window shown: each message taken
// (its text kept), each dialog (the first-start preferences, Search, the tides chart) closed
// with Escape; tool windows stay. Answers the messages, joined.
std::string Settle(Journey& J, int Ms)
{
    std::string said;
    QElapsedTimer quiet, all;
    quiet.start();
    all.start();
    while (J.Running() && quiet.elapsed() < Ms && all.elapsed() < 60000) {
        bool acted = false;
        for (const JWindow& w : J.Windows()) {
            if (w.Title == "Padrel") {
                said += TakeMessage(J, 3000) + "\n";
                acted = true;
                break;
            }
            if (w.Title == "Preferences" || w.Title == "Search" ||
                w.Title == "Tides & Moonphases") {
                J.Activate(w);
                J.Key("Escape");
                J.WaitForNoWindow(w.Title, 3000, true);
                acted = true;
                break;
            }
            if (w.Title.find(" - ") != std::string::npos)
                acted = true; // still loading
        }
        if (acted)
            quiet.restart();
        Journey::WaitUntil([] { return false; }, 100);
    }
    return said;
}

QByteArray Garbage(qsizetype Size)
{
    QByteArray bytes(Size, '\0');
    for (qsizetype i = 0; i < Size; ++i)
        bytes[i] = char((i * 7919 + 13) % 251);
    return bytes;
}

struct TDamage {
    const char* Name;
    // The file damaged, in the program folder, or in the home when it starts with ".config".
    std::string File;
    // Damages it; answers the bytes to find kept (beside as ".bad" or in place), or null bytes
    // when the damage leaves nothing to keep (a folder in its place).
    std::function<QByteArray(const std::string& Path)> Damage;
    // What the user does for the program to read the file after the start.
    std::function<void(Journey&, const JWindow&)> Use;
    // Where the message comes: at the start or the use, or at the close.
    bool AtClose = false;
};

QByteArray Replace(const std::string& Path, const QByteArray& Bytes)
{
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
    Journey::WriteFile(Path, Bytes);
    return Bytes;
}

QByteArray MakeFolder(const std::string& Path)
{
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
    std::filesystem::create_directories(Path + "/inside", ec);
    return {};
}

void Search(Journey& J, const JWindow& Main)
{
    J.Activate(Main);
    J.Key("F3");
    if (!J.WaitForActive("Search", 10000, true))
        return;
    J.Type("Taupo");
    J.Key("Return");
}

// A search of the place names that runs: every category, Enter once the form stands still.
void SearchPlaces(Journey& J, const JWindow& Main)
{
    J.Activate(Main);
    J.Key("F3");
    const JWindow search = J.WaitForActive("Search", 10000, true);
    if (!search)
        return;
    J.WaitForStill(search); // keys sent while it still opens may be lost
    J.Type("Taupo");
    J.Key("Tab");
    J.Key("Home"); // "Restrict Search To": "All Categories (No Road Names)"
    J.WaitForStill(search);
    J.Shot("search");
    J.Key("Return");
    // Gone before the settling looks: an Escape meant for it would close the message instead.
    J.WaitForNoWindow("Search", 30000, true);
}

void OpenTides(Journey& J, const JWindow& Main)
{
    J.Activate(Main);
    J.Key("Ctrl+i");
}

} // namespace

// Each file the program reads, damaged beside the real program: the start or the first use says
// which file, its bytes are kept, the close saves the user's new data and ends cleanly.
TEST(J11DamagedFiles, EveryDamagedOrUnwritableFileIsNamedKeptAndTheCloseEndsCleanly)
{
    JOURNEY_NEEDS_SCREEN();
    const std::string settings = ".config/Padrel/HKEY_CURRENT_USER.ini";
    auto half = [](const std::string& P) {
        const QByteArray whole = Journey::ReadFile(P);
        return Replace(P, whole.left(whole.size() / 2));
    };
    auto garbage = [](const std::string& P) {
        return Replace(P, Garbage(Journey::ReadFile(P).size()));
    };
    const TDamage cases[] = {
        {"settings file emptied", settings, [](auto& P) { return Replace(P, ""); }},
        {"settings file a folder", settings, MakeFolder, nullptr, true},
        {"scheme of the last close garbage", "Padrel.SCH", garbage},
        {"a relief sheet garbage", "GeoImages/NIOPSheet3.CMI", garbage},
        {"a relief sheet cut", "GeoImages/NIOPSheet3.CMI", half, nullptr},
        {"the place names' categories cut", "NZNames.pnc", half, Search},
        // The index garbled, its names sound: the index is named, not the names.
        {"the place index garbage", "NZNames.pni", garbage, SearchPlaces},
        {"the tides file garbage", "Padrel.pd", garbage, OpenTides},
        {"the user data a folder", "Padrel.umd", MakeFolder},
    };
    for (const TDamage& c : cases) {
        SCOPED_TRACE(c.Name);
        Journey j(std::string("J11Damaged-") + c.File.substr(c.File.rfind('/') + 1));
        // A first start and close writes every file as a user's program folder holds them.
        JWindow main = j.StartToMap();
        ASSERT_TRUE(main) << WindowList(j);
        ASSERT_TRUE(AddTextAndSave(j, main, "First Camp")) << WindowList(j);
        ASSERT_EQ(j.Close(), 0) << j.Output().toStdString();
        const std::string path =
            c.File.rfind(".config", 0) == 0 ? j.Home() + "/" + c.File : j.File(c.File);
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        const QByteArray damaged = c.Damage(path);

        ASSERT_TRUE(j.Start());
        std::string said = Settle(j, 2500);
        main = j.FindWindow("Padrel ");
        ASSERT_TRUE(main) << WindowList(j);
        if (c.Use) {
            c.Use(j, main);
            said += Settle(j, 2500);
        }
        const std::string name = c.File.substr(c.File.rfind('/') + 1);
        // A busy machine reads the file late: its message is waited for, not a quiet moment.
        QElapsedTimer waited;
        waited.start();
        while (!c.AtClose && said.find(name) == std::string::npos && j.Running() &&
               waited.elapsed() < 30000)
            said += Settle(j, 1000);
        if (!c.AtClose)
            EXPECT_NE(said.find(name), std::string::npos) << "said: " << said;
        j.Shot("after-the-message");
        main = j.Refresh(main);
        // The user's new data is saved past the damage.
        if (c.File != "Padrel.umd")
            EXPECT_TRUE(AddTextAndSave(j, main, "New Camp")) << WindowList(j);
        said += Settle(j, 1000);
        j.Close(1000);
        const std::string atClose = Settle(j, 2000);
        if (c.AtClose)
            EXPECT_NE(atClose.find(name), std::string::npos) << "said at close: " << atClose;
        EXPECT_EQ(j.WaitForExit(), 0) << j.Output().toStdString();
        const auto holds = [&](const std::string& P) {
            return std::filesystem::is_regular_file(P) && Journey::ReadFile(P) == damaged;
        };
        if (!damaged.isNull())
            EXPECT_TRUE(holds(path + ".bad") || holds(path)) << "the damaged bytes were not kept";
        if (c.File != "Padrel.umd")
            EXPECT_TRUE(Journey::ReadFile(j.File("Padrel.umd")).contains("New Camp"));
    }
}
