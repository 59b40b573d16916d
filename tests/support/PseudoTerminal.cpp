#include "tests/support/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    char name[128];
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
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
            pollfd p{FMaster, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return false;
            continue;
        }
        Bytes.remove_prefix(n);
    }
    return true;
}
