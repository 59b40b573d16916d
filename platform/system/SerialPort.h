#pragma once

// A receive-only serial line over POSIX termios, and the map from the port names "COM1" to
// "COM4" to the devices behind them.
//
// A port is opened read-only, non-blocking and never as the controlling terminal; it is held
// exclusively (TIOCEXCL, plus an advisory lock, since TIOCEXCL does not stop a privileged second
// opener). The line is raw 8-bit: no echo, no canonical mode, no CR/LF translation, no flow
// control and no parity checking, so bytes arrive exactly as sent. Nothing here depends on Qt.

#include <cstdint>
#include <string>
#include <vector>

// In the order of the parity codes of the line settings (0 to 4).
enum TSerialParity : uint8_t { spNone, spOdd, spEven, spMark, spSpace };

struct TSerialSettings {
    int32_t Baud = 9600;
    // 5 to 8; termios knows no other byte size.
    int32_t DataBits = 8;
    // 1 or 2; any other value leaves what the device had.
    int32_t StopBits = 1;
    TSerialParity Parity = spNone;
};

class TSerialPort {
public:
    TSerialPort() = default;
    ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // Opens Device with Settings; answers an error text, empty meaning success. Closes a port
    // held before; a failed open holds nothing.
    std::string Open(const std::string& Device, const TSerialSettings& Settings);
    void Close();
    bool IsOpen() const { return FHandle >= 0; }

    // Copies up to Size waiting bytes into Buffer without waiting for more; 0 when nothing is
    // waiting, the port is closed, the device hung up or the read failed.
    int32_t Read(void* Buffer, int32_t Size);
    // The last Read found the device gone (unplugged, or the other side of a pseudo-terminal
    // closed): nothing will come through this handle again. Any other failed read is only
    // no bytes.
    bool HungUp() const { return FHungUp; }

    // Raises or clears the DTR or RTS line; false when closed or the device has no such line
    // (a pseudo-terminal).
    bool SetDTR(bool Value);
    bool SetRTS(bool Value);

private:
    bool SetModemLine(int Line, bool Value);

    int FHandle = -1;
    bool FHungUp = false;
};

// The device behind port Index (0 for "COM1" to 3 for "COM4"): the value "COM<n>" under
// HKEY_CURRENT_USER "\Software\Korvel Software\Serial Ports" when set, otherwise the device of
// that rank among FindSerialDevices(SerialDevicesFolder()); empty when there is none. The rank
// changes as devices come and go: a receiver unplugged hands its number to the next device.
std::string SerialDevicePath(int32_t Index);
// Where the serial devices are looked for when the settings name none ("/dev" unless set; an
// empty Folder puts that back).
const std::string& SerialDevicesFolder();
void SetSerialDevicesFolder(const std::string& Folder);
// Stores the device of port Index (an empty Device removes the setting).
void SetSerialDevicePath(int32_t Index, const std::string& Device);
// The serial devices present in Folder, receivers' first: ttyUSB*, then ttyACM*, then ttyS*,
// each group in the order of its numbers; full paths.
std::vector<std::string> FindSerialDevices(const std::string& Folder = "/dev");
