/*
 * Tests serial ports on pseudo-terminals: TSerialPort opens the slave side while the test plays
 * the device on the master side. One group checks how baud rate, data bits, stop bits and parity
 * become termios flags, first on a plain structure and then as read back from an open line.
 * Another covers holding a port, reads that do not wait, and telling a lost device from a silent
 * one. The last tests list device files in number order and map port numbers to paths, either set
 * by the user or taken by rank from that list.
 */
#include "platform/system/SerialPort.h"
#include "platform/system/SerialPort_p.h"

#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempRegistry.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// On Linux both sides of a pseudo-terminal share one set of line settings, so asking the master
// shows what the port applied to the slave. The structure starts zeroed because a failed call is
// only recorded and the function still returns.
termios MasterSettings(const PseudoTerminal& Pty)
{
    termios tio{};
    EXPECT_EQ(tcgetattr(Pty.Master(), &tio), 0);
    return tio;
}

// One line setting together with the termios values it must turn into.
struct LineCase {
    TSerialSettings Settings;
    speed_t Speed;
    tcflag_t Size;
    bool TwoStops;
    tcflag_t ParityBits; // of PARENB | PARODD | CMSPAR
};

} // namespace

// The rows cover data sizes 5 to 8 and five kinds of parity. With CMSPAR the parity bit is
// constant and PARODD chooses its value: set for mark, clear for space.
const LineCase LineCases[] = {
    {{9600, 8, 1, spNone}, B9600, CS8, false, 0},
    {{4800, 7, 2, spOdd}, B4800, CS7, true, PARENB | PARODD},
    {{600, 6, 1, spEven}, B600, CS6, false, PARENB},
    {{1200, 5, 2, spMark}, B1200, CS5, true, PARENB | PARODD | CMSPAR},
    {{115200, 8, 1, spSpace}, B115200, CS8, false, PARENB | CMSPAR},
};

// Expects a line that passes bytes through as they are: no echo, no line editing, no signals from
// control characters, no flow control and no output processing. CLOCAL makes the line ignore the
// carrier signal, and CREAD turns the receiver on.
void ExpectRawLine(const termios& Tio)
{
    // CR and LF must arrive untouched for the framing to see CR LF.
    EXPECT_EQ(Tio.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(Tio.c_iflag & (ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF), 0u);
    EXPECT_EQ(Tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(Tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(Tio.c_cflag & CRTSCTS, 0u);
    // With both VMIN and VTIME at 0 a read returns at once with what is there, even if that is
    // nothing.
    EXPECT_EQ(Tio.c_cc[VMIN], 0);
    EXPECT_EQ(Tio.c_cc[VTIME], 0);
}

TEST(SerialPortTest, SettingsBecomeARawTermiosLine)
{
    for (const LineCase& c : LineCases) {
        SCOPED_TRACE(c.Settings.Baud);
        termios tio{};
        // Whatever the device had before is overridden.
        tio.c_lflag = ECHO | ICANON;
        tio.c_iflag = ICRNL | IXON | INPCK;
        // The stop bit flag starts as the opposite of what is expected, so a setting that was
        // never applied cannot pass by luck.
        tio.c_cflag = CS7 | PARENB | CRTSCTS | (c.TwoStops ? 0 : CSTOPB);
        ASSERT_EQ(ApplySerialSettings(c.Settings, tio), "");
        EXPECT_EQ(cfgetospeed(&tio), c.Speed);
        EXPECT_EQ(cfgetispeed(&tio), c.Speed);
        EXPECT_EQ(tio.c_cflag & CSIZE, c.Size);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.TwoStops);
        EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.ParityBits);
        ExpectRawLine(tio);
    }
    // Settings termios cannot express leave the line as it was.
    for (const TSerialSettings& bad :
         {TSerialSettings{9600, 4, 1, spNone}, TSerialSettings{9600, 9, 1, spNone},
          TSerialSettings{12345, 8, 1, spNone}}) {
        // CS7 marks the old state. The settings must be checked before the structure is touched,
        // or a refused call would leave it half changed. Data bits of 4 and 9 lie outside termios'
        // range of 5 to 8, and 12345 has no speed constant.
        termios tio{};
        tio.c_cflag = CS7;
        EXPECT_NE(ApplySerialSettings(bad, tio), "");
        EXPECT_EQ(tio.c_cflag, tcflag_t(CS7));
    }
}

TEST(SerialPortTest, LineSettingsReadBackOnTheOtherSide)
{
    for (const LineCase& c : LineCases) {
        SCOPED_TRACE(c.Settings.Baud);
        PseudoTerminal pty;
        ASSERT_TRUE(pty.Valid());
        TSerialPort port;
        ASSERT_EQ(port.Open(pty.SlavePath(), c.Settings), "");
        const termios tio = MasterSettings(pty);
        EXPECT_EQ(cfgetospeed(&tio), c.Speed);
        EXPECT_EQ(cfgetispeed(&tio), c.Speed);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.TwoStops);
        // A pseudo-terminal keeps 8 data bits and no parity enable, but the parity kind.
        EXPECT_EQ(tio.c_cflag & (PARODD | CMSPAR), c.ParityBits & (PARODD | CMSPAR));
        ExpectRawLine(tio);
    }
}

TEST(SerialPortTest, StopBitsOutsideOneAndTwoLeaveTheDevicesValue)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    TSerialPort port;
    // The first open leaves two stop bits on the device, and they last after Close because the
    // master keeps the pair alive. The second open asks for 3, which neither sets nor clears the
    // flag, so it must still be set.
    ASSERT_EQ(port.Open(pty.SlavePath(), {9600, 8, 2, spNone}), "");
    port.Close();
    ASSERT_EQ(port.Open(pty.SlavePath(), {9600, 8, 3, spNone}), "");
    EXPECT_NE(MasterSettings(pty).c_cflag & CSTOPB, 0u);
}

TEST(SerialPortTest, RefusedOpensHoldNothing)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    TempDir dir;
    const std::string plainFile = dir.File("notatty");
    std::ofstream(plainFile) << "x";
    struct Case {
        std::string Device;
        TSerialSettings Settings;
    } const Cases[] = {
        {"", {}},
        {dir.File("missing"), {}},
        {plainFile, {}},
        {pty.SlavePath(), {9600, 4, 1, spNone}},  // termios knows 5 to 8 data bits
        {pty.SlavePath(), {12345, 8, 1, spNone}}, // no such baud rate
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Device);
        TSerialPort port;
        // The plain file can be opened but is not a terminal, so it must be refused at a later
        // step than the missing one. For the last two cases the device is already known to be good
        // and only the settings fail.
        EXPECT_NE(port.Open(c.Device, c.Settings), "");
        EXPECT_FALSE(port.IsOpen());
    }
    // None of the refused opens left the device held.
    TSerialPort port;
    // This would be refused if an earlier port still held the device, since a held port turns away
    // a second opener.
    EXPECT_EQ(port.Open(pty.SlavePath(), {}), "");
}

TEST(SerialPortTest, AHeldPortRefusesASecondOpener)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    // Both ports live in one process, so the hold has to work between two opens of the same
    // process. POSIX record locks would not do that, as they belong to the process as a whole.
    TSerialPort first, second;
    ASSERT_EQ(first.Open(pty.SlavePath(), {}), "");
    EXPECT_NE(second.Open(pty.SlavePath(), {}), "");
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    EXPECT_EQ(second.Open(pty.SlavePath(), {}), "");
}

TEST(SerialPortTest, ReadsAreEightBitCleanAndNeverWait)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    TSerialPort port;
    ASSERT_EQ(port.Open(pty.SlavePath(), {}), "");
    char buffer[64];
    // Nothing has been sent yet, so a read that waited for data would go past the limit of half a
    // second.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    // The length is given because the zero byte would otherwise end the string. 0x11 and 0x13 are
    // flow control characters, 0x03 is the interrupt and 0x7f the erase character, so each would
    // be swallowed by a line that is not raw.
    const std::string sent("$GP\r\n\r\x00\xff\x11\x13\x03\x7f", 12);
    ASSERT_TRUE(pty.Write(sent));
    std::string got;
    // Bytes may arrive late or in pieces, so the loop gathers them and gives up after 200 tries,
    // with a sleep of a millisecond after each empty one. At five bytes a read the 12 bytes need
    // at least three reads: 5, 5 and 2.
    for (int i = 0; i < 200 && got.size() < sent.size(); ++i) {
        const int32_t n = port.Read(buffer, 5);
        EXPECT_LE(n, 5);
        got.append(buffer, size_t(n));
        if (n == 0)
            usleep(1000);
    }
    EXPECT_EQ(got, sent);

    pty.CloseMaster();
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
}

// A device gone is told apart from a line with nothing waiting: a pseudo-terminal whose other
// side closed, and a line the system hung up, as it does a USB receiver unplugged. Either the
// read fails with EIO or it answers 0 as an empty line does, and poll says the line hung up.
TEST(SerialPortTest, AHangUpIsToldApartFromNothingWaiting)
{
    char buffer[64];
    // Waits for the first bytes to arrive and returns their count, or 0 after 2000 empty reads,
    // which is a second or more.
    const auto readSome = [&](TSerialPort& Port) {
        int32_t n = 0;
        for (int i = 0; i < 2000 && n == 0; ++i) {
            n = Port.Read(buffer, sizeof buffer);
            if (n == 0)
                usleep(500);
        }
        return n;
    };
    {
        PseudoTerminal pty;
        ASSERT_TRUE(pty.Valid());
        TSerialPort port;
        ASSERT_EQ(port.Open(pty.SlavePath(), {}), "");
        EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
        // An empty read alone is no hang-up; the same answer of 0 counts as one only once the
        // other side is gone.
        EXPECT_FALSE(port.HungUp());
        ASSERT_TRUE(pty.Write("$GP"));
        EXPECT_EQ(readSome(port), 3);
        EXPECT_FALSE(port.HungUp());
        pty.CloseMaster();
        EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
        EXPECT_TRUE(port.HungUp());
        // It stays gone until the port is closed.
        EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
        EXPECT_TRUE(port.HungUp());
        port.Close();
        // Close forgets the hang-up, and reading a closed port answers 0 without bringing it back.
        EXPECT_FALSE(port.HungUp());
        EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
        EXPECT_FALSE(port.HungUp());
    }
    {
        PseudoTerminal pty;
        ASSERT_TRUE(pty.Valid());
        TSerialPort port;
        ASSERT_EQ(port.Open(pty.SlavePath(), {}), "");
        ASSERT_TRUE(pty.Write("$GP"));
        EXPECT_EQ(readSome(port), 3);
        // The line hung up for every opener, the master still open.
        const int other = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // O_NOCTTY keeps the line from becoming this process's controlling terminal, as hanging
        // that up could send the test itself a SIGHUP.
        ASSERT_GE(other, 0);
        const bool hungUp = ::ioctl(other, TIOCVHANGUP) == 0;
        ::close(other);
        // Without the privilege the line is still up, so the checks below would fail for the wrong
        // reason and are skipped.
        if (!hungUp)
            GTEST_SKIP() << "hanging up a line needs CAP_SYS_ADMIN";
        EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
        EXPECT_TRUE(port.HungUp());
    }
}

TEST(SerialPortTest, ModemLinesOfAPseudoTerminalAreRefusedQuietly)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    TSerialPort port;
    // The port is not open yet, so there is no line to set and the answer is false.
    EXPECT_FALSE(port.SetDTR(true));
    EXPECT_FALSE(port.SetRTS(false));
    ASSERT_EQ(port.Open(pty.SlavePath(), {}), "");
    EXPECT_FALSE(port.SetDTR(true));
    EXPECT_FALSE(port.SetRTS(true));
    // A device without modem lines stays usable: the refusal must not close the port.
    EXPECT_TRUE(port.IsOpen());
}

TEST(SerialPortTest, DefaultDevicesPutReceiversFirstInNumberOrder)
{
    TempDir dir;
    // Names without a plain number at the end ("ttyUSBx", "ttyS") and those of other families
    // ("tty0", "console") must be left out.
    for (const char* name : {"ttyS10", "ttyS2", "ttyS0", "ttyACM0", "ttyUSB10", "ttyUSB1",
                             "ttyUSB0", "ttyUSBx", "ttyS", "tty0", "console"})
        std::ofstream(dir.File(name)) << "";
    // USB devices come first, then ACM, then the built-in ports. Within a family the number
    // decides, so ttyS2 precedes ttyS10, which sorting as text would turn round.
    const std::vector<std::string> expected = {
        dir.File("ttyUSB0"), dir.File("ttyUSB1"), dir.File("ttyUSB10"), dir.File("ttyACM0"),
        dir.File("ttyS0"),   dir.File("ttyS2"),   dir.File("ttyS10")};
    EXPECT_EQ(FindSerialDevices(dir.Path().string()), expected);
    EXPECT_TRUE(FindSerialDevices(dir.File("missing")).empty());
}

TEST(SerialPortTest, PortNamesMapToTheSetDevicesOrTheDefaults)
{
    TempRegistry registry;
    // The real devices differ from machine to machine, so the expected paths are worked out from
    // this list and not written down.
    const std::vector<std::string> defaults = FindSerialDevices();
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(SerialDevicePath(i), i < int32_t(defaults.size()) ? defaults[i] : "");
    // A path that was set wins over the default of the same rank, and setting "" brings the
    // default back.
    SetSerialDevicePath(3, "/dev/pts/77");
    EXPECT_EQ(SerialDevicePath(3), "/dev/pts/77");
    SetSerialDevicePath(3, "");
    EXPECT_EQ(SerialDevicePath(3), defaults.size() > 3 ? defaults[3] : "");
    // Port numbers run from 0 to 3. Outside that range the answer is empty, however many devices
    // there are.
    EXPECT_EQ(SerialDevicePath(4), "");
    EXPECT_EQ(SerialDevicePath(-1), "");

    // The defaults come from the devices folder; a device gone hands its rank to the next.
    TempDir dir;
    for (const char* name : {"ttyS0", "ttyUSB0"})
        std::ofstream(dir.File(name)) << "";
    SetSerialDevicesFolder(dir.Path().string());
    EXPECT_EQ(SerialDevicesFolder(), dir.Path().string());
    EXPECT_EQ(SerialDevicePath(0), dir.File("ttyUSB0"));
    EXPECT_EQ(SerialDevicePath(1), dir.File("ttyS0"));
    EXPECT_EQ(SerialDevicePath(2), "");
    // The folder is looked at again on each query: with the USB device gone, ttyS0 moves up from
    // rank 1 to rank 0.
    std::filesystem::remove(dir.File("ttyUSB0"));
    EXPECT_EQ(SerialDevicePath(0), dir.File("ttyS0"));
    // An empty name restores /dev. The override has to be taken back here, as it would otherwise
    // point to a folder that is removed with dir.
    SetSerialDevicesFolder("");
    EXPECT_EQ(SerialDevicesFolder(), "/dev");
    EXPECT_EQ(SerialDevicePath(0), defaults.empty() ? "" : defaults[0]);
}
