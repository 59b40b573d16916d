/*
 * Runs the master side of a pseudo-terminal, keeps a symbolic link pointing at its slave side, and
 * searches this process's open descriptors through /proc. FMaster carries the line's state: it is
 * -1 after a failed construction or CloseMaster, and writing then gives up at once.
 */
#include "tests/support/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    // O_NOCTTY keeps the line from becoming the controlling terminal, and O_CLOEXEC keeps a
    // program started by exec from holding it open.
    const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    char name[128];
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Set only after each step has succeeded, so Valid() also means that the slave path is known.
    FMaster = fd;
    FSlavePath = name;
}

PseudoTerminal::~PseudoTerminal()
{
    CloseMaster();
}

void PseudoTerminal::CloseMaster()
{
    if (FMaster >= 0)
        ::close(FMaster);
    // Makes a second call harmless, the destructor's included.
    FMaster = -1;
}

size_t PseudoTerminal::WriteSome(std::string_view Bytes)
{
    if (FMaster < 0 || Bytes.empty())
        return 0;
    for (;;) {
        const ssize_t n = ::write(FMaster, Bytes.data(), Bytes.size());
        if (n >= 0)
            return size_t(n);
        // Only an interrupted call is repeated; a full line ends here with EAGAIN and answers 0.
        if (errno != EINTR)
            return 0;
    }
}

bool PseudoTerminal::Write(std::string_view Bytes)
{
    while (!Bytes.empty()) {
        const size_t n = WriteSome(Bytes);
        if (n == 0) {
            if (FMaster < 0)
                return false;
            // The master does not block, so the wait for room happens here. The second starts anew
            // after each wait that finds room.
            pollfd p{FMaster, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return false;
            continue;
        }
        Bytes.remove_prefix(n);
    }
    return true;
}

bool DeviceLink::PlugIn(const PseudoTerminal& Line)
{
    // Made beside the link and renamed over it, so that an opener never finds it missing.
    const std::string made = FPath + ".new";
    std::error_code ec;
    // A link left under this name would make create_symlink fail.
    std::filesystem::remove(made, ec);
    std::filesystem::create_symlink(Line.SlavePath(), made, ec);
    if (ec)
        return false;
    std::filesystem::rename(made, FPath, ec);
    return !ec;
}

void DeviceLink::Unplug()
{
    std::error_code ec;
    std::filesystem::remove(FPath, ec);
}

int OpenDescriptorOf(const std::string& Device)
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return -1;
    int found = -1;
    while (const dirent* entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        // atoi turns "." and ".." into 0, a real descriptor number, so the first character is
        // tested too. The descriptor reading this folder is passed over.
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || fd == ::dirfd(folder))
            continue;
        std::error_code ec;
        const auto target =
            std::filesystem::read_symlink(std::string("/proc/self/fd/") + entry->d_name, ec);
        if (!ec && target == Device) {
            found = fd;
            break;
        }
    }
    ::closedir(folder);
    return found;
}
