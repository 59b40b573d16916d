#pragma once

#include <string>
#include <string_view>
#include <utility>

// A pseudo-terminal standing in for a serial device: the code under test opens SlavePath() as
// its port, the test writes what a receiver would send into the master side and reads the line
// settings back there.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Valid() const { return FMaster >= 0; }
    int Master() const { return FMaster; }
    const std::string& SlavePath() const { return FSlavePath; }

    // Writes all of Bytes, waiting while the line is full; false when the master is closed or
    // the line stays full for a second (nobody reads the other side).
    bool Write(std::string_view Bytes);
    // Writes as much of Bytes as the line takes now; answers the count.
    size_t WriteSome(std::string_view Bytes);
    // Hangs up the line: the other side reads nothing from then on.
    void CloseMaster();

private:
    int FMaster = -1;
    std::string FSlavePath;
};

// A device's lasting name, as the links under /dev/serial name a USB receiver: it leads to a
// pseudo-terminal while the receiver is plugged in, and to nothing while it is not. The link is
// removed when this goes.
class DeviceLink {
public:
    explicit DeviceLink(std::string Path) : FPath(std::move(Path)) {}
    ~DeviceLink() { Unplug(); }
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    const std::string& Path() const { return FPath; }
    // The link leads to Line's device from now on; false when it could not be made.
    bool PlugIn(const PseudoTerminal& Line);
    void Unplug();

private:
    std::string FPath;
};

// The descriptor this process holds open on Device (the device's own name, not a link to it);
// -1 when there is none.
int OpenDescriptorOf(const std::string& Device);
