/*
 * Runs the serial port driver against four pseudo-terminals, so opening, line settings and reading
 * are checked on real device files with no hardware attached. Before each test the fixture makes
 * the terminals and maps port numbers 0 to 3 to their slave paths. The driver then opens a slave
 * by its port number, while the test reads the settings or writes bytes at the master end. Several
 * tests reuse one driver from step to step, so the order of their statements matters.
 */
#include "gps/CommDriver.h"

#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace {

class CommDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t i = 0; i < 4; ++i) {
            Ptys[i] = std::make_unique<PseudoTerminal>();
            ASSERT_TRUE(Ptys[i]->Valid());
            SetSerialDevicePath(i, Ptys[i]->SlavePath());
        }
    }
    // Both ends of a pseudo-terminal share one set of line settings, so what the driver sets on
    // the slave shows here through the master, and the device need not be opened a second time.
    termios Line(int32_t Port)
    {
        termios tio{};
        EXPECT_EQ(tcgetattr(Ptys[Port]->Master(), &tio), 0);
        return tio;
    }

    TempRegistry Registry;
    std::unique_ptr<PseudoTerminal> Ptys[4];
};

} // namespace

TEST_F(CommDriverTest, DefaultsAndOutOfRangeSettings)
{
    TCommDriver comm;
    EXPECT_EQ(comm.GetPort(), cnCOM1);
    EXPECT_EQ(comm.GetBaud(), 9600);
    EXPECT_EQ(comm.GetDataBits(), 8);
    EXPECT_EQ(comm.GetStopBits(), 1);
    EXPECT_EQ(comm.GetParity(), cpNone);
    EXPECT_FALSE(comm.IsOpen());

    // One driver takes all the rows in turn, so each row expects what earlier rows left. 9, 3 and
    // 0 suit neither setting and change nothing; 2 is taken as stop bits only, so 8 data bits
    // stay; 5 is taken as data bits only, so the 2 stop bits stay.
    struct Case {
        int32_t Value;
        int32_t DataBits; // kept after SetDataBits(Value)
        int32_t StopBits; // kept after SetStopBits(Value)
    } const Cases[] = {{9, 8, 1}, {3, 8, 1}, {0, 8, 1}, {2, 8, 2}, {5, 5, 2}, {4, 4, 2}, {1, 4, 1}};
    for (const Case& c : Cases) {
        comm.SetDataBits(c.Value);
        comm.SetStopBits(c.Value);
        EXPECT_EQ(comm.GetDataBits(), c.DataBits) << c.Value;
        EXPECT_EQ(comm.GetStopBits(), c.StopBits) << c.Value;
    }
}

TEST_F(CommDriverTest, OpensTheMappedDeviceWithItsSettings)
{
    struct Case {
        TCommName Port;
        int32_t Baud, DataBits, StopBits;
        TCommParity Parity;
        speed_t Speed;
        bool TwoStops;
        tcflag_t ParityKind;
    } const Cases[] = {
        {cnCOM1, 4800, 8, 1, cpNone, B4800, false, 0},
        {cnCOM2, 9600, 7, 2, cpOdd, B9600, true, PARODD},
        {cnCOM3, 2400, 8, 1, cpMark, B2400, false, PARODD | CMSPAR},
        {cnCOM4, 600, 8, 2, cpSpace, B600, true, CMSPAR},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(int(c.Port));
        TCommDriver comm;
        comm.SetPort(c.Port);
        comm.SetBaud(c.Baud);
        comm.SetDataBits(c.DataBits);
        comm.SetStopBits(c.StopBits);
        comm.SetParity(c.Parity);
        ASSERT_TRUE(comm.Open()) << comm.LastError();
        const termios tio = Line(c.Port);
        EXPECT_EQ(cfgetispeed(&tio), c.Speed);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.TwoStops);
        // Linux tells the kinds apart by two bits: odd is PARODD, mark is PARODD with CMSPAR,
        // space is CMSPAR alone.
        EXPECT_EQ(tio.c_cflag & (PARODD | CMSPAR), c.ParityKind);
        // The port opened is the mapped one: bytes written there arrive.
        ASSERT_TRUE(Ptys[c.Port]->Write("$GP\r\n"));
        std::string text;
        // Read returns 0 at once when nothing has arrived, so the loop tries up to 500 times, a
        // millisecond apart.
        for (int i = 0; i < 500 && text.empty(); ++i) {
            if (comm.Read(text) == 0)
                usleep(1000);
        }
        EXPECT_EQ(text, "$GP\r\n");
    }
}

TEST_F(CommDriverTest, FailedOpensHoldNothing)
{
    // Holder and second both use the default port, so second fails for as long as holder keeps it
    // open.
    TCommDriver holder;
    ASSERT_TRUE(holder.Open());
    TCommDriver second;
    EXPECT_FALSE(second.Open());
    EXPECT_FALSE(second.IsOpen());
    EXPECT_NE(second.LastError().find("COM1"), std::string::npos);

    // Four data bits is a configuration the line refuses.
    TCommDriver four;
    four.SetPort(cnCOM2);
    // termios has character sizes for 5 to 8 bits only. The same driver must open once it is set
    // to 8, which shows that the failed attempt left neither the port nor the driver blocked.
    four.SetDataBits(4);
    EXPECT_FALSE(four.Open());
    EXPECT_FALSE(four.IsOpen());
    four.SetDataBits(8);
    EXPECT_TRUE(four.Open());

    SetSerialDevicePath(2, "/nonexistent/ttyUSB9");
    TCommDriver missing;
    missing.SetPort(cnCOM3);
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.IsOpen());

    holder.Close();
    EXPECT_FALSE(holder.IsOpen());
    EXPECT_TRUE(second.Open());
}

TEST_F(CommDriverTest, ReadsNeverWaitAndLinesNeverRaise)
{
    TCommDriver comm;
    // A marker text: a read that returns 0 must leave the caller's string as it was, whether the
    // port is closed or merely has nothing waiting.
    std::string text = "untouched";
    EXPECT_EQ(comm.Read(text), 0);
    comm.SetDTR(false);
    comm.SetRTS(true);
    ASSERT_TRUE(comm.Open());
    EXPECT_EQ(comm.Read(text), 0);
    EXPECT_EQ(text, "untouched");
    // A pseudo-terminal has no modem lines: the calls fail inside and raise nothing.
    EXPECT_NO_THROW(comm.SetDTR(true));
    EXPECT_NO_THROW(comm.SetRTS(false));

    // More than a chunk waiting is handed out 64 bytes at a time.
    ASSERT_TRUE(Ptys[0]->Write(std::string(100, 'x')));
    // 100 bytes need at least two reads, for example 64 and then 36, and each read replaces text,
    // so the pieces are gathered here.
    std::string all;
    for (int i = 0; i < 500 && all.size() < 100; ++i) {
        const int32_t n = comm.Read(text);
        EXPECT_LE(n, TCommDriver::ReadChunk);
        if (n > 0) {
            EXPECT_EQ(text.size(), size_t(n));
            all += text;
        } else {
            usleep(1000);
        }
    }
    EXPECT_EQ(all, std::string(100, 'x'));

    Ptys[0]->CloseMaster();
    text = "kept";
    EXPECT_EQ(comm.Read(text), 0);
    EXPECT_EQ(text, "kept");
}

// A port's name may lead to another device by now (a receiver unplugged hands its number to
// the next serial device): opened again, the port is the device it had; opened as asked, it is
// the device the name leads to now.
TEST_F(CommDriverTest, OpenedAgainThePortIsTheDeviceItHad)
{
    TCommDriver comm;
    EXPECT_TRUE(comm.OpenDeviceAgain()) << "before any open, as Open";
    EXPECT_EQ(comm.Device(), Ptys[0]->SlavePath());
    // The driver still has the first terminal open while its port name moves to the second.
    SetSerialDevicePath(0, Ptys[1]->SlavePath());
    struct Case {
        const char* Name;
        bool Again;
        int Held;
    } const Cases[] = {{"again", true, 0}, {"as asked", false, 1}, {"again after that", true, 1}};
    // The rows build on each other: opening again keeps terminal 0, a plain open moves to terminal
    // 1, and opening again after that stays on 1.
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Again ? comm.OpenDeviceAgain() : comm.Open());
        EXPECT_GE(OpenDescriptorOf(Ptys[c.Held]->SlavePath()), 0);
        // With two terminals in play, 1 - Held is the other one; it must no longer be open in this
        // process.
        EXPECT_EQ(OpenDescriptorOf(Ptys[1 - c.Held]->SlavePath()), -1);
    }
}
