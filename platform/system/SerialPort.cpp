/*
 * Turns line settings into a termios configuration, reads waiting bytes from a device through one
 * descriptor, and maps four port numbers to device paths. Open takes the descriptor through a
 * fixed sequence (settings check, open, terminal check, lock, exclusive use, configuration) and
 * stores it in FHandle only once all of that has succeeded, so the other methods need test only
 * FHandle. Path lookup is separate from the port: it asks the registry first and then ranks what a
 * folder scan finds. The scan folder is process-wide state shared by the free functions at the
 * end.
 */
#include "platform/system/SerialPort.h"
#include "platform/system/SerialPort_p.h"

#include "platform/system/Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char* const PortsKey = "\\Software\\Korvel Software\\Serial Ports";
const char* const DefaultDevicesFolder = "/dev";

// The static is built on first use, and the setter writes through the returned reference. There is
// no locking around that write.
std::string& DevicesFolder()
{
    static std::string Folder = DefaultDevicesFolder;
    return Folder;
}

// The B constants are termios codes that need not equal the rate, hence the table. Code is left
// unwritten when the rate is not listed.
bool BaudCode(int32_t Baud, speed_t& Code)
{
    static const struct {
        int32_t Baud;
        speed_t Code;
    } Rates[] = {
        {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& r : Rates) {
        if (r.Baud == Baud) {
            Code = r.Code;
            return true;
        }
    }
    return false;
}

bool DataBitsCode(int32_t Bits, tcflag_t& Code)
{
    switch (Bits) {
    case 5:
        Code = CS5;
        return true;
    case 6:
        Code = CS6;
        return true;
    case 7:
        Code = CS7;
        return true;
    case 8:
        Code = CS8;
        return true;
    default:
        return false;
    }
}

std::string ErrnoText(const std::string& What, const std::string& Device, int Error)
{
    return What + " " + Device + ": " + std::strerror(Error);
}

} // namespace

TSerialPort::~TSerialPort()
{
    Close();
}

// Refusal depends on Settings alone, never on what Tio holds. Open relies on this when it tries
// the settings on a blank structure first.
std::string ApplySerialSettings(const TSerialSettings& Settings, termios& Tio)
{
    speed_t speed;
    if (!BaudCode(Settings.Baud, speed))
        return "the serial line knows no " + std::to_string(Settings.Baud) + " baud";
    tcflag_t size;
    if (!DataBitsCode(Settings.DataBits, size))
        return "the serial line knows no " + std::to_string(Settings.DataBits) + " data bits";
    // All changes go to a copy, so a refused setting leaves the caller's structure as it was.
    termios tio = Tio;
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR);
    // cfmakeraw has cleared BRKINT and PARMRK, so without IGNBRK a break on the line would be read
    // as a zero byte.
    tio.c_iflag |= IGNBRK;
    tio.c_oflag &= ~OPOST;
    // The size is a multi-bit field and cfmakeraw has set it to CS8. Adding CS7 without clearing
    // CSIZE first would still give 8 bits.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CRTSCTS);
    // CREAD turns the receiver on; CLOCAL ignores the carrier line, so a device that does not
    // raise it can still be read.
    tio.c_cflag |= size | CREAD | CLOCAL;
    // CMSPAR makes the parity bit constant: 1 with PARODD (mark), 0 without it (space). Other
    // values get no parity, since the bits were cleared above.
    switch (Settings.Parity) {
    case spOdd:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case spEven:
        tio.c_cflag |= PARENB;
        break;
    case spMark:
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case spSpace:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (Settings.StopBits == 1)
        tio.c_cflag &= ~CSTOPB;
    else if (Settings.StopBits == 2)
        tio.c_cflag |= CSTOPB;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
    // A read answers at once with whatever is waiting.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    Tio = tio;
    return {};
}

std::string TSerialPort::Open(const std::string& Device, const TSerialSettings& Settings)
{
    Close();
    if (Device.empty())
        return "No serial device is set for this port";
    // Refused settings are told before the device is touched.
    termios probe{};
    const std::string invalid = ApplySerialSettings(Settings, probe);
    if (!invalid.empty())
        return Device + ": " + invalid;

    // O_NONBLOCK also keeps the open itself from waiting for a carrier, as CLOCAL is not set yet
    // at this point.
    const int fd = ::open(Device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return ErrnoText("Cannot open", Device, errno);
    // Text is complete before the call, so closing the descriptor cannot change the errno it
    // describes.
    auto fail = [fd](std::string Text) {
        ::close(fd);
        return Text;
    };
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return fail(Device + " is not a serial device");
    // A second opener is refused by the device (unprivileged) or by the lock (anybody).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(errno == EWOULDBLOCK ? Device + " is in use"
                                         : ErrnoText("Cannot lock", Device, errno));
    ::ioctl(fd, TIOCEXCL);
    // The result can be ignored: the same settings already passed on the probe.
    ApplySerialSettings(Settings, tio);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        // Saved first because the ioctl below may overwrite errno.
        const int error = errno;
        ::ioctl(fd, TIOCNXCL);
        return fail(ErrnoText("Cannot configure", Device, error));
    }
    FHandle = fd;
    return {};
}

void TSerialPort::Close()
{
    // Cleared even when no port is open, so a hang-up seen on an earlier handle does not carry
    // over to the next.
    FHungUp = false;
    if (FHandle < 0)
        return;
    // Exclusive use would outlive this handle on some devices and lock out the next open.
    ::ioctl(FHandle, TIOCNXCL);
    ::close(FHandle);
    FHandle = -1;
}

int32_t TSerialPort::Read(void* Buffer, int32_t Size)
{
    FHungUp = false;
    if (FHandle < 0 || Size <= 0)
        return 0;
    // Repeats only when a signal interrupted the read; every other outcome returns.
    for (;;) {
        const ssize_t n = ::read(FHandle, Buffer, static_cast<size_t>(Size));
        if (n > 0)
            return static_cast<int32_t>(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // EIO: the other side is gone (a pseudo-terminal's master closed); EAGAIN and the
            // rest: no bytes this time.
            FHungUp = errno == EIO;
            return 0;
        }
        // With no minimum and no time-out an empty line reads 0 too; a device that was hung up
        // (a USB receiver unplugged) says so to poll.
        pollfd p{FHandle, POLLIN, 0};
        // The zero time-out makes poll answer at once. A quiet but connected line leaves the flag
        // false.
        FHungUp = ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
        return 0;
    }
}

bool TSerialPort::SetModemLine(int Line, bool Value)
{
    if (FHandle < 0)
        return false;
    // The request takes a pointer to a mask and changes just the lines in it, so setting DTR
    // leaves RTS alone.
    int bits = Line;
    return ::ioctl(FHandle, Value ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

bool TSerialPort::SetDTR(bool Value)
{
    return SetModemLine(TIOCM_DTR, Value);
}

bool TSerialPort::SetRTS(bool Value)
{
    return SetModemLine(TIOCM_RTS, Value);
}

std::vector<std::string> FindSerialDevices(const std::string& Folder)
{
    static const char* const Groups[] = {"ttyUSB", "ttyACM", "ttyS"};
    std::vector<std::string> result;
    std::error_code ec;
    std::vector<std::pair<int, std::string>> found[3];
    // A folder that cannot be opened sets ec and yields no entries, so the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(Folder, ec)) {
        const std::string name = entry.path().filename().string();
        for (int g = 0; g < 3; ++g) {
            const std::string prefix = Groups[g];
            if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
                continue;
            const std::string digits = name.substr(prefix.size());
            // Six digits at most keep stoi within int. Names such as "ttyS0a" are dropped here.
            if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
                continue;
            found[g].emplace_back(std::stoi(digits), entry.path().string());
        }
    }
    for (auto& group : found) {
        // Sorting on the number puts ttyUSB2 before ttyUSB10, which sorting by name would reverse.
        std::sort(group.begin(), group.end());
        for (auto& [number, path] : group)
            result.push_back(path);
    }
    return result;
}

std::string SerialDevicePath(int32_t Index)
{
    if (Index < 0 || Index > 3)
        return {};
    const std::string name = "COM" + std::to_string(Index + 1);
    {
        TRegistry reg(HKEY_CURRENT_USER);
        // The type is checked first because ReadString raises on a value of another type. A
        // missing, empty or non-string value falls through to the ranking.
        if (reg.OpenKeyReadOnly(PortsKey) && reg.GetDataType(name) == rdString) {
            const std::string device = reg.ReadString(name);
            if (!device.empty())
                return device;
        }
    }
    const std::vector<std::string> devices = FindSerialDevices(SerialDevicesFolder());
    // With ttyUSB0, ttyUSB1 and ttyS0 present, Index 2 gives ttyS0 and Index 3 gives an empty
    // path.
    return Index < int32_t(devices.size()) ? devices[Index] : std::string();
}

// An Index outside 0 to 3 is ignored, as is a key that cannot be opened; a failing write raises
// ERegistryException.
void SetSerialDevicePath(int32_t Index, const std::string& Device)
{
    if (Index < 0 || Index > 3)
        return;
    const std::string name = "COM" + std::to_string(Index + 1);
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(PortsKey, true))
        return;
    if (Device.empty())
        reg.DeleteValue(name);
    else
        reg.WriteString(name, Device);
}

const std::string& SerialDevicesFolder()
{
    return DevicesFolder();
}

// Affects the ranking in SerialDevicePath; FindSerialDevices called without a folder still scans
// its own default.
void SetSerialDevicesFolder(const std::string& Folder)
{
    DevicesFolder() = Folder.empty() ? std::string(DefaultDevicesFolder) : Folder;
}
