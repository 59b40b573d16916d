#include "itemframework/records/SafeFile.h"

#include "platform/core/CodePage.h"
#include "platform/core/StringList.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t ChunkSize = 4096;

TKFileWriteFunc& WriteFunc()
{
    static TKFileWriteFunc func;
    return func;
}

long WriteChunk(int Fd, const void* Data, size_t Count)
{
    if (WriteFunc())
        return WriteFunc()(Fd, Data, Count);
    return long(::write(Fd, Data, Count));
}

std::string ErrorText(int Error)
{
    return std::strerror(Error);
}

// Closes a descriptor when it goes out of scope, so no early return leaks one.
class TFd {
public:
    explicit TFd(int Fd) : FFd(Fd) {}
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    // Closes now and answers errno of a failed close, 0 on success.
    int Close()
    {
        int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int FFd;
};

enum class TSaveStage { Done, Create, Write, Rename };

struct TSaveResult {
    TSaveStage Stage = TSaveStage::Done;
    std::string Detail; // the system's text, empty for a write that just stopped short
};

// The directory holding FileName, for flushing the rename to disk.
std::string DirectoryOf(const std::string& FileName)
{
    size_t slash = FileName.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return FileName.substr(0, slash);
}

// The file a save of FileName must replace: FileName itself, or, when it is a symbolic link
// (or a chain of them), the file it finally points to, so that the link stays and its target
// receives the data. A dangling link names the file to create; a loop of links answers an
// empty name.
std::string SaveTarget(const std::string& FileName)
{
    std::string name = FileName;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return name;
        std::string link(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(name.c_str(), link.data(), link.size());
        if (n <= 0 || size_t(n) >= link.size())
            return name;
        link.resize(size_t(n));
        if (link[0] != '/') {
            const size_t slash = name.find_last_of('/');
            link = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + link;
        }
        name = link;
    }
    return "";
}

// Writes the data that Produce hands out, chunk by chunk, to the temporary beside the target,
// flushes it and renames it over the target. Produce answers the next chunk's size (0 at the
// end) or -1 with errno set.
using TProducer = std::function<long(const char*& Data)>;

TSaveResult SafeWriteFrom(const std::string& FileName, const TProducer& Produce)
{
    const std::string target = SaveTarget(FileName);
    if (target.empty())
        return {TSaveStage::Create, ErrorText(ELOOP)};
    const std::string temp = SafeSaveTempName(target);
    TFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.Get() < 0)
        return {TSaveStage::Create, ErrorText(errno)};
    // A replaced file keeps its permissions (a private file stays private).
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::fchmod(fd.Get(), old.st_mode & 07777);

    auto fail = [&](TSaveStage Stage, std::string Detail) {
        fd.Close();
        // The temporary file holds an incomplete copy: useless, and on a full disk in the way.
        ::unlink(temp.c_str());
        return TSaveResult{Stage, std::move(Detail)};
    };

    for (;;) {
        const char* p = nullptr;
        const long got = Produce(p);
        if (got < 0)
            return fail(TSaveStage::Write, ErrorText(errno));
        if (got == 0)
            break;
        size_t left = size_t(got);
        while (left > 0) {
            size_t chunk = left < ChunkSize ? left : ChunkSize;
            long written = WriteChunk(fd.Get(), p, chunk);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return fail(TSaveStage::Write, ErrorText(errno));
            if (written == 0)
                return fail(TSaveStage::Write, "");
            p += written;
            left -= size_t(written);
        }
    }
    if (::fsync(fd.Get()) != 0)
        return fail(TSaveStage::Write, ErrorText(errno));
    if (int error = fd.Close())
        return fail(TSaveStage::Write, ErrorText(error));

    if (::rename(temp.c_str(), target.c_str()) != 0) {
        // The old file is still whole under its name; a temporary left behind would only pile
        // up beside it at every save.
        const int error = errno;
        ::unlink(temp.c_str());
        return {TSaveStage::Rename, ErrorText(error)};
    }
    // Make the rename itself durable; a failure here cannot undo a complete file.
    TFd dir(::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        (void)::fsync(dir.Get());
    return {};
}

TSaveResult SafeWrite(const std::string& FileName, const void* Buffer, size_t Size)
{
    const char* next = static_cast<const char*>(Buffer);
    size_t left = Size;
    return SafeWriteFrom(FileName, [&](const char*& Data) -> long {
        Data = next;
        const size_t n = left;
        next += n;
        left = 0;
        return long(n);
    });
}

enum class TOpenResult { Ok, Missing, Failed };

TOpenResult OpenForReading(const std::string& FileName, int& Fd, uint64_t& Size)
{
    Fd = -1;
    struct stat st;
    if (::stat(FileName.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TOpenResult::Missing : TOpenResult::Failed;
    if (S_ISDIR(st.st_mode))
        return TOpenResult::Failed;
    Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return TOpenResult::Failed;
    if (::fstat(Fd, &st) != 0) {
        ::close(Fd);
        Fd = -1;
        return TOpenResult::Failed;
    }
    Size = uint64_t(st.st_size);
    return TOpenResult::Ok;
}

// Reads up to Count bytes from the descriptor's position in chunks; answers errno or 0, and
// Done the bytes that arrived (fewer when the file ended early).
int ReadChunks(int Fd, uint8_t* Into, uint64_t Count, uint64_t& Done)
{
    Done = 0;
    while (Done < Count) {
        size_t chunk = Count - Done < ChunkSize ? size_t(Count - Done) : ChunkSize;
        ssize_t r = ::read(Fd, Into + Done, chunk);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return errno;
        if (r == 0)
            break;
        Done += uint64_t(r);
    }
    return 0;
}

const char* const OutOfMemoryText = "Out of memory. Close some applications and try again.";

std::string LoadInto(int Fd, const std::string& FileName, uint64_t Count,
                     std::optional<std::vector<uint8_t>>& Buffer)
{
    std::vector<uint8_t> data;
    try {
        data.resize(size_t(Count));
    } catch (const std::bad_alloc&) {
        return OutOfMemoryText;
    } catch (const std::length_error&) {
        return OutOfMemoryText;
    }
    uint64_t done = 0;
    if (int error = ReadChunks(Fd, data.data(), Count, done))
        return "Error reading from " + FileName + " (" + ErrorText(error) + ").";
    // The file shrank since its size was taken: keep only what is really there.
    data.resize(size_t(done));
    Buffer = std::move(data);
    return "";
}

} // namespace

std::string SafeSaveTempName(const std::string& FileName)
{
    return FileName + ".$$$";
}

void SetFileWriteFunc(TKFileWriteFunc Func)
{
    WriteFunc() = std::move(Func);
}

std::string SaveBufferToFile(const std::string& FileName, const void* Buffer, size_t Size)
{
    if (FileName.empty())
        return "Unable to create file (FileName not specified).";
    TSaveResult r = SafeWrite(FileName, Buffer, Size);
    switch (r.Stage) {
    case TSaveStage::Done:
        return "";
    case TSaveStage::Create:
        return "Error saving to " + FileName + " (" + r.Detail + ").";
    case TSaveStage::Write:
        return "Unable to complete data transfer to " + FileName + " (" +
               (r.Detail.empty() ? std::string("Unknown error") : r.Detail) + ").";
    case TSaveStage::Rename:
        return "Unable to rename temporary output file to " + FileName + ".";
    }
    return "";
}

std::string CopyFileSafely(const std::string& Source, const std::string& Dest)
{
    if (Dest.empty())
        return "Unable to create file (FileName not specified).";
    int raw = -1;
    uint64_t size = 0;
    switch (OpenForReading(Source, raw, size)) {
    case TOpenResult::Missing:
        return "File (" + Source + ") does not exist.";
    case TOpenResult::Failed:
        return "Unable to open " + Source + ".";
    case TOpenResult::Ok:
        break;
    }
    TFd in(raw);
    char block[ChunkSize * 16];
    int readError = 0;
    TSaveResult r = SafeWriteFrom(Dest, [&](const char*& Data) -> long {
        for (;;) {
            const ssize_t n = ::read(in.Get(), block, sizeof block);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                readError = errno;
            Data = block;
            return long(n);
        }
    });
    if (readError)
        return "Error reading from " + Source + " (" + ErrorText(readError) + ").";
    switch (r.Stage) {
    case TSaveStage::Done:
        return "";
    case TSaveStage::Create:
        return "Error saving to " + Dest + " (" + r.Detail + ").";
    case TSaveStage::Write:
        return "Unable to complete data transfer to " + Dest + " (" +
               (r.Detail.empty() ? std::string("Unknown error") : r.Detail) + ").";
    case TSaveStage::Rename:
        return "Unable to rename temporary output file to " + Dest + ".";
    }
    return "";
}

std::string LoadFileToBuffer(const std::string& FileName, uint64_t MaxSize,
                             std::optional<std::vector<uint8_t>>& Buffer, uint64_t& Size)
{
    Buffer.reset();
    Size = 0;
    int raw = -1;
    uint64_t fileSize = 0;
    switch (OpenForReading(FileName, raw, fileSize)) {
    case TOpenResult::Missing:
        return "File (" + FileName + ") does not exist.";
    case TOpenResult::Failed:
        return "Unable to open " + FileName + ".";
    case TOpenResult::Ok:
        break;
    }
    TFd fd(raw);
    Size = fileSize;
    if (fileSize >= MaxSize)
        return "";
    std::string error = LoadInto(fd.Get(), FileName, fileSize, Buffer);
    if (Buffer)
        Size = Buffer->size();
    return error;
}

std::string LoadFileRange(const std::string& FileName, uint64_t Offset, uint64_t Count,
                          std::optional<std::vector<uint8_t>>& Buffer)
{
    Buffer.reset();
    int raw = -1;
    uint64_t fileSize = 0;
    switch (OpenForReading(FileName, raw, fileSize)) {
    case TOpenResult::Missing:
        return "File (" + FileName + ") does not exist.";
    case TOpenResult::Failed:
        return "Unable to open " + FileName + ".";
    case TOpenResult::Ok:
        break;
    }
    TFd fd(raw);
    if (Offset > fileSize || Count > fileSize - Offset)
        return "";
    if (::lseek(fd.Get(), off_t(Offset), SEEK_SET) == off_t(-1))
        return "Error reading from " + FileName + " (" + ErrorText(errno) + ").";
    return LoadInto(fd.Get(), FileName, Count, Buffer);
}

std::string LoadStringsFromFile(const std::string& FileName, TStringList* Strings, int MaxLines)
{
    if (!Strings)
        return "";
    int raw = -1;
    uint64_t fileSize = 0;
    switch (OpenForReading(FileName, raw, fileSize)) {
    case TOpenResult::Missing:
        return "File does not exist (" + FileName + ")";
    case TOpenResult::Failed:
        return "Error opening file (" + FileName + ")";
    case TOpenResult::Ok:
        break;
    }
    TFd fd(raw);
    struct TBracket {
        TStringList& L;
        explicit TBracket(TStringList& List) : L(List) { L.BeginUpdate(); }
        ~TBracket() { L.EndUpdate(); }
    } bracket(*Strings);
    Strings->Clear();
    const size_t limit = MaxLines > 0 ? size_t(MaxLines) : 0;
    std::string line;
    bool pending = false; // a line has begun (possibly empty, after its terminator)
    bool afterCR = false; // the last byte was CR: a following LF belongs to it
    char block[ChunkSize];
    while (size_t(Strings->Count()) < limit) {
        ssize_t r = ::read(fd.Get(), block, sizeof block);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return "Error opening file (" + FileName + ")";
        if (r == 0)
            break;
        for (ssize_t i = 0; i < r && size_t(Strings->Count()) < limit; ++i) {
            char c = block[i];
            if (c == '\n' && afterCR) {
                afterCR = false;
                continue;
            }
            afterCR = c == '\r';
            if (c == '\r' || c == '\n') {
                MakeUtf8(line); // older files hold Windows-1252
                Strings->Add(line);
                line.clear();
                pending = false;
            } else {
                line += c;
                pending = true;
            }
        }
    }
    if (pending && size_t(Strings->Count()) < limit) {
        MakeUtf8(line);
        Strings->Add(line);
    }
    return "";
}

std::string SaveStringsToFile(const std::string& FileName, const TStringList& Strings)
{
    if (FileName.empty())
        return "Unable to create file(FileName not specified).";
    std::string text;
    for (int i = 0; i < Strings.Count(); ++i) {
        text += Strings[i];
        text += "\r\n";
    }
    TSaveResult r = SafeWrite(FileName, text.data(), text.size());
    if (r.Stage == TSaveStage::Done)
        return "";
    std::string detail = r.Detail;
    if (r.Stage == TSaveStage::Rename)
        detail = "Unable to rename temporary output file: " + detail;
    else if (detail.empty())
        detail = "Unknown error";
    return "Error saving to " + FileName + " (" + detail + ").";
}
