// GPS: a receiver on a pseudo-terminal replays a drive up the Kāpiti Coast; "GPS" finds it,
// the unit is renamed in its window, the live position moves on the map while the track is
// recorded; the receiver is unplugged and plugged back in behind the same device link, and the
// drive goes on on the map and in the track by itself; after a restart the unit still lists
// the one recording.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/support/PseudoTerminal.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineF>
#include <QList>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <termios.h>
#include <thread>

using journeys::ClickShowing;

namespace {

// The device of "COM1", set in the user's settings file as an installer would: the program
// searches "COM1" first.
QByteArray PortSetting(const std::string& Device)
{
    return QByteArray("[Software]\n"
                      "%25KEY=\n"
                      "Korvel%20Software\\%25KEY=\n"
                      "Korvel%20Software\\Serial%20Ports\\%25KEY=\n"
                      "Korvel%20Software\\Serial%20Ports\\COM1=sz:") +
           QByteArray::fromStdString(Device) + "\n";
}

// Replays a receiver's log into the line once the program has opened its end (the line turns
// raw), one fix (its GGA and RMC sentences) every 250 ms: four times as fast as it was driven,
// within what the program reads (64 bytes every 100 ms).
class Replay {
public:
    Replay(PseudoTerminal& Line, QList<QByteArray> Sentences)
        : FThread([this, &Line, Sentences = std::move(Sentences)] {
              termios t{};
              while (!FStop && (::tcgetattr(Line.Master(), &t) != 0 || (t.c_lflag & ICANON)))
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              for (qsizetype i = 0; !FStop && i + 1 < Sentences.size(); i += 2) {
                  if (!Line.Write(
                          (Sentences[i] + "\r\n" + Sentences[i + 1] + "\r\n").toStdString()))
                      ++FLost;
                  ++FFixes;
                  std::this_thread::sleep_for(std::chrono::milliseconds(250));
              }
          })
    {
    }
    ~Replay()
    {
        FStop = true;
        FThread.join();
    }
    int Fixes() const { return FFixes; }
    // Fixes the program did not read in time (its end closed, or not read for a second).
    int Lost() const { return FLost; }

private:
    std::atomic<bool> FStop{false};
    std::atomic<int> FFixes{0};
    std::atomic<int> FLost{0};
    std::thread FThread;
};

// The live position's marker: its wedges are pure yellow and red.
bool MarkerYellow(QRgb P)
{
    return Near(qRgb(255, 255, 0), 2)(P);
}

// The map below the toolbar, in the main window's picture.
QRect MapArea(const QImage& Shot)
{
    return QRect(0, 60, Shot.width(), Shot.height() - 60);
}

// Places in the Preferences' client area (840 x 573): the page "GPS" in the tree, the first
// GPS unit, the list of its recordings and OK.
constexpr QPoint GPSPage(40, 172);
constexpr QPoint FirstUnit(247, 82);
const QRect RecordingsList(203, 331, 516, 193);
// Its rows below the first.
const QRect LaterRecordings(203, 346, 516, 178);
constexpr QPoint FirstRecording(270, 337);
constexpr QPoint RecordingProperties(773, 368);
constexpr QPoint PreferencesOK(616, 550);
// In the "New GPS Unit" properties (320 x 321): "Recording", its name, "Adjust Map to keep GPS
// visible", "Close".
constexpr QPoint RecordingButton(57, 30);
constexpr QPoint NameField(179, 189);
constexpr QPoint KeepVisibleBox(27, 216);
constexpr QPoint CloseButton(268, 298);
// PageDown halves the map's width: from the whole country to a few kilometres.
constexpr int ZoomSteps = 9;

// Closes in on the middle of the map one PageDown at a time, each once the map has drawn the
// last: keys pressed while it draws are not all taken. The scale bar at the foot of the map
// changes with every step; the map's left edge, away from the position's blinking marker,
// tells when the view is drawn. Answers the steps taken.
int ZoomIn(Journey& J, const JWindow& Main)
{
    const QRect scale(0, Main.Rect.height() - 24, Main.Rect.width(), 24);
    const QRect edge(0, 80, 80, Main.Rect.height() - 120);
    for (int i = 0; i < ZoomSteps; ++i) {
        const QImage before = J.Grab(Main).copy(scale);
        J.Key("Next");
        const bool changed =
            Journey::WaitUntil([&] { return J.Grab(Main).copy(scale) != before; }, 10000);
        if (!changed || !J.WaitForStill(Main, edge))
            return i;
    }
    J.Shot("zoomed-in");
    return ZoomSteps;
}

} // namespace

TEST(J08GPS, TheLivePositionMovesAndItsTrackIsKeptOverARestart)
{
    JOURNEY_NEEDS_SCREEN();
    PseudoTerminal line;
    ASSERT_TRUE(line.Valid());
    QFile log(QStringLiteral(PADREL_TEST_DATA "/gps/kapiti-drive.nmea"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    QList<QByteArray> sentences = log.readAll().split('\n');
    for (QByteArray& s : sentences)
        s = s.trimmed();
    sentences.removeAll(QByteArray());

    Journey j("J08GPS");
    JWindow main;
    const QString settings = QString::fromStdString(j.RegistryFile());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
    // The receiver's lasting name, as the system's links under /dev/serial give a USB receiver.
    DeviceLink link(QDir(QString::fromStdString(j.Home())).filePath("gps-receiver").toStdString());
    ASSERT_TRUE(link.PlugIn(line));
    ASSERT_TRUE(Journey::WriteFile(j.RegistryFile(), PortSetting(link.Path())));
    const auto title = [&] { return j.Refresh(main).Title; };
    const auto showing = [&](const char* Text) { return title().find(Text) != std::string::npos; };

    ASSERT_TRUE(j.Start());
    main = j.WaitForMainWindow();
    ASSERT_TRUE(main) << j.Output().toStdString();
    ASSERT_TRUE(PastFirstStart(j));

    {
        auto replay = std::make_unique<Replay>(line, sentences);
        const auto fixes = [&] { return replay->Fixes(); };
        const auto lost = [&] { return replay->Lost(); };
        // "GPS": with no unit yet the program offers to look for one.
        ASSERT_TRUE(j.Activate(main));
        j.Key("Ctrl+w");
        ASSERT_TRUE(j.WaitForActive("Padrel", 10000, true)) << "no question to connect";
        j.Shot("connect-question");
        j.Key("Return");
        JWindow unit = j.WaitForWindow("New GPS Unit", 10000, true);
        ASSERT_TRUE(unit);
        EXPECT_TRUE(Journey::WaitUntil([&] { return showing("Found GPS"); }, 15000))
            << "the unit on " << line.SlavePath() << " was not found; title " << title();
        j.Shot("found");

        ASSERT_TRUE(j.Activate(unit));
        ASSERT_TRUE(ClickShowing(j, unit, KeepVisibleBox, 8)) << "the box took no tick";
        ASSERT_TRUE(ClickShowing(j, unit, RecordingButton, 30)) << "recording did not start";
        j.Shot("recording");
        // Renamed there, the unit gives its window the new name.
        j.Click(unit, NameField);
        ASSERT_TRUE(j.WaitForActive("New GPS Unit", 10000, true)) << WindowList(j);
        j.Key("Ctrl+a");
        j.Type("Handheld GPS");
        unit = j.WaitForWindow("Handheld GPS", 10000, true);
        ASSERT_TRUE(unit) << "the title kept the old name; " << WindowList(j);
        j.Shot("renamed");
        j.Click(unit, CloseButton);
        ASSERT_TRUE(j.WaitForNoWindow("Handheld GPS", 10000, true));

        // Close in on the position: the map keeps it in view.
        ASSERT_TRUE(j.Activate(main));
        ASSERT_EQ(ZoomIn(j, main), ZoomSteps)
            << "the map did not close in; fixes sent " << fixes() << ", lost " << lost();
        // The marker shows, then moves on with the drive.
        const auto markerMoves = [&](const char* Step) {
            QPointF first(-1, -1);
            EXPECT_TRUE(Journey::WaitUntil(
                [&] {
                    const QImage shot = j.Grab(main);
                    first = Centroid(shot, MarkerYellow, MapArea(shot));
                    return CountPixels(shot, MarkerYellow, MapArea(shot)) > 40;
                },
                20000))
                << "no position marker on the map " << Step;
            QPointF now = first;
            EXPECT_TRUE(Journey::WaitUntil(
                [&] {
                    const QImage shot = j.Grab(main);
                    now = Centroid(shot, MarkerYellow, MapArea(shot));
                    return now.x() >= 0 && QLineF(first, now).length() > 10;
                },
                20000))
                << "the marker stayed at " << first.x() << "," << first.y() << " " << Step;
        };
        markerMoves("at the start");
        j.Shot("position-moved");
        // A stretch more of the drive on the track.
        int at = fixes();
        Journey::WaitUntil([&] { return fixes() > at + 12; }, 10000);
        j.Shot("driven");

        // The receiver unplugged: within a few seconds the title says the program is searching
        // for it, with no box over the map.
        const int sent = fixes();
        replay.reset();
        line.CloseMaster();
        link.Unplug();
        QElapsedTimer away;
        away.start();
        EXPECT_TRUE(Journey::WaitUntil([&] { return showing("Searching for GPS..."); }, 15000))
            << "nothing said the receiver is gone; title " << title();
        j.Shot("receiver-unplugged");
        EXPECT_FALSE(j.FindWindow("Padrel", true)) << WindowList(j);
        // Away three seconds; the program goes on waiting.
        Journey::WaitUntil([&] { return away.elapsed() >= 3000; }, 10000);
        EXPECT_TRUE(showing("Searching for GPS...")) << title();
        j.Shot("receiver-away");

        // Plugged back in behind the same link, the drive going on from where it stopped: found
        // again, and the marker moves on, with nobody pressing Disconnect or Connect.
        PseudoTerminal back;
        ASSERT_TRUE(back.Valid());
        ASSERT_TRUE(link.PlugIn(back));
        replay = std::make_unique<Replay>(back, sentences.mid(2 * sent));
        EXPECT_TRUE(Journey::WaitUntil([&] { return showing("Found GPS"); }, 15000))
            << "the receiver plugged back in was not read; title " << title();
        markerMoves("after the receiver was plugged back in");
        at = fixes();
        Journey::WaitUntil([&] { return fixes() > at + 12; }, 10000);
        j.Shot("driven-on");
        EXPECT_FALSE(j.FindWindow("Padrel", true)) << WindowList(j);
        EXPECT_EQ(lost(), 0);
        ASSERT_EQ(j.Close(), 0) << j.Output().toStdString();
    }
    EXPECT_GT(QFileInfo(QString::fromStdString(j.File("Padrel.gps"))).size(), 0);

    ASSERT_TRUE(j.Start());
    main = j.WaitForMainWindow();
    ASSERT_TRUE(main) << j.Output().toStdString();
    ASSERT_TRUE(j.Activate(main));
    j.Key("F10");
    JWindow prefs = j.WaitForWindow("Preferences", 10000, true);
    ASSERT_TRUE(prefs);
    ASSERT_TRUE(ClickShowing(j, prefs, GPSPage, 6)) << "the GPS page was not chosen";
    ASSERT_TRUE(ClickShowing(j, prefs, FirstUnit, 6)) << "the unit was not selected";
    const auto listed = [&] {
        return CountPixels(
            j.Grab(prefs), [](QRgb P) { return qGray(P) < 100; }, RecordingsList);
    };
    EXPECT_TRUE(Journey::WaitUntil([&] { return listed() > 20; }, 5000))
        << "the unit lists no recording";
    j.Shot("recordings");
    // The drive before and after the receiver was unplugged is one recording.
    EXPECT_LT(CountPixels(
                  j.Grab(prefs), [](QRgb P) { return qGray(P) < 100; }, LaterRecordings),
              5)
        << "the unit lists more than one recording";

    // "Properties" of the recording: the user-object window, named after it, comes up over the
    // preferences and takes the keyboard; closed, the preferences take input again.
    ASSERT_TRUE(ClickShowing(j, prefs, FirstRecording, 6)) << "the recording was not selected";
    // The button takes the click once the recording is chosen: its caption turns from grey
    // to black.
    const QRect propertiesCaption(RecordingProperties - QPoint(24, 6), QSize(49, 13));
    ASSERT_TRUE(Journey::WaitUntil(
        [&] {
            return CountPixels(
                       j.Grab(prefs), [](QRgb P) { return qGray(P) < 60; },
                       propertiesCaption) > 20;
        },
        10000))
        << "the recording's Properties stayed disabled";
    j.Click(prefs, RecordingProperties);
    const JWindow props = j.WaitForActive("New Plotted GPS Line", 20000, true);
    if (!props)
        j.Shot("no-recording-properties");
    ASSERT_TRUE(props) << WindowList(j);
    ASSERT_TRUE(j.WaitForStill(props));
    j.Shot("recording-properties");
    // The window manager raises it over the preferences in its own time.
    std::vector<JWindow> stack;
    Journey::WaitUntil(
        [&] {
            stack = j.Windows(true);
            return StackPlace(stack, "New Plotted GPS Line") > StackPlace(stack, "Preferences");
        },
        5000);
    EXPECT_GT(StackPlace(stack, "New Plotted GPS Line"), StackPlace(stack, "Preferences"))
        << WindowList(j);
    j.Key("Escape");
    ASSERT_TRUE(j.WaitForNoWindow("New Plotted GPS Line", 10000, true)) << "the window took no key";
    ASSERT_TRUE(j.WaitForActive("Preferences", 10000, true)) << WindowList(j);
    j.Click(prefs, PreferencesOK);
    ASSERT_TRUE(j.WaitForNoWindow("Preferences", 10000, true));
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}
