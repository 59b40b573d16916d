#pragma once

#include <string>
#include <string_view>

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
