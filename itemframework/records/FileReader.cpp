/*
 * Opens a regular file read-only and reads blocks at given offsets, without a shared file
 * position.
 */
#include "itemframework/records/FileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TKFileReader::~TKFileReader()
{
    Close();
}

bool TKFileReader::Open(const std::string& FileName)
{
    // A failed Open therefore leaves the reader closed, not on the former file.
    Close();
    int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    FFd = fd;
    // The size is taken once here; ReadAt tests offsets against it.
    FSize = uint64_t(st.st_size);
    return true;
}

void TKFileReader::Close()
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
    FSize = 0;
}

size_t TKFileReader::ReadAt(uint64_t Offset, void* Into, size_t Count) const
{
    if (FFd < 0 || Offset >= FSize)
        return 0;
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(Into);
    // pread may deliver less than asked, so it repeats until Count, the end or an error.
    while (done < Count) {
        ssize_t r = ::pread(FFd, out + done, Count - done, off_t(Offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += size_t(r);
    }
    return done;
}
