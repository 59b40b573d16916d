/*
 * Saving, copying and loading routines are run here against real files in a temporary folder. A
 * test typically lays down bytes with WriteAll, calls a routine and checks the returned message,
 * where an empty string means success, then reads the bytes back with ReadAll. Saves go to a
 * sibling file ending in ".$$$" that is renamed over the target, so failure tests look both at the
 * old content and for a leftover sibling. Failing disks are imitated by InjectedWrite, which swaps
 * the write function the save routines share and so has to be limited to a scope.
 */
#include "itemframework/records/SafeFile.h"

#include "platform/core/StringList.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps carriage returns and zero bytes as they are on disk. A file that cannot be
// opened reads as an empty string, so a test that must tell missing from empty has to ask
// fs::exists as well.
std::string ReadAll(const std::string& Name)
{
    std::ifstream in(Name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The unnamed stream truncates an existing file and closes at the end of the statement, so the
// bytes are on file before the caller goes on. A failed write is not reported.
void WriteAll(const std::string& Name, const std::string& Data)
{
    std::ofstream(Name, std::ios::binary) << Data;
}

TStringList Lines(std::initializer_list<const char*> Texts)
{
    TStringList list;
    for (const char* t : Texts)
        list.Add(t);
    return list;
}

// Copying into a vector lets one EXPECT_EQ compare the count and the texts together and print both
// sides on a mismatch.
std::vector<std::string> AsVector(const TStringList& List)
{
    std::vector<std::string> out;
    for (int i = 0; i < List.Count(); ++i)
        out.push_back(List[i]);
    return out;
}

// Restores the real write call when a test that injected one ends, even when it fails.
struct InjectedWrite {
    // Lambdas passed here capture locals by reference, so those locals must be declared before
    // this object; it is then destroyed first and no dangling reference stays installed.
    explicit InjectedWrite(TKFileWriteFunc Func) { SetFileWriteFunc(std::move(Func)); }
    // An empty function selects the real write again. It does not bring back an earlier injected
    // one, so two of these objects must not be nested.
    ~InjectedWrite() { SetFileWriteFunc({}); }
};

} // namespace

TEST(SafeFile, SavesInChunksAndReplacesTheOldFile)
{
    TempDir dir;
    const std::string name = dir.File("data.dat");
    WriteAll(name, "old content");
    std::string data(10000, '\0');
    // Because 7 is odd, the pattern runs through all 256 byte values, zero and line-end bytes
    // included, so any text translation or stop at a zero byte would show in the comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);

    std::vector<size_t> chunks;
    {
        // The spy passes each chunk on to the real write and returns its result, so the save truly
        // completes while the sizes are recorded.
        InjectedWrite spy([&](int Fd, const void* Data, size_t Count) {
            chunks.push_back(Count);
            return long(::write(Fd, Data, Count));
        });
        EXPECT_EQ(SaveBufferToFile(name, data.data(), data.size()), "");
    }
    // 10000 bytes are two full chunks of 4096 and a rest of 1808; no empty write may follow the
    // rest.
    EXPECT_EQ(chunks, (std::vector<size_t>{4096, 4096, 1808}));
    EXPECT_EQ(ReadAll(name), data);
    EXPECT_FALSE(fs::exists(name + ".$$$"));
}

TEST(SafeFile, TemporaryNameKeepsTheWholeName)
{
    // The suffix is added after the extension rather than in place of it. Otherwise a.dat and
    // a.idx would share one temporary name and could overwrite each other's unfinished save.
    EXPECT_EQ(SafeSaveTempName("/d/a.dat"), "/d/a.dat.$$$");
    EXPECT_NE(SafeSaveTempName("a.dat"), SafeSaveTempName("a.idx"));

    // A stale temporary file from an earlier crash is simply replaced.
    TempDir dir;
    const std::string name = dir.File("a.dat");
    // The old temporary is longer than the new data on purpose: if it were opened without
    // truncation, its tail would follow "new" in the saved file.
    WriteAll(name + ".$$$", "stale and much longer than the new data");
    EXPECT_EQ(SaveBufferToFile(name, "new", 3), "");
    EXPECT_EQ(ReadAll(name), "new");
    EXPECT_FALSE(fs::exists(name + ".$$$"));
}

TEST(SafeFile, EmptyBufferAndMissingName)
{
    TempDir dir;
    const std::string name = dir.File("empty.dat");
    WriteAll(name, "something");
    // A null pointer is accepted together with size 0 and still replaces the file, leaving one of
    // length 0.
    EXPECT_EQ(SaveBufferToFile(name, nullptr, 0), "");
    EXPECT_TRUE(fs::exists(name));
    EXPECT_EQ(fs::file_size(name), 0u);
    EXPECT_EQ(SaveBufferToFile("", "x", 1), "Unable to create file (FileName not specified).");
}

TEST(SafeFile, ShortWriteLeavesTheOldFileIntact)
{
    TempDir dir;
    const std::string name = dir.File("user.dat");
    WriteAll(name, "the old, complete file");
    const std::string data(9000, 'n');

    struct Case {
        const char* Name;
        long Result; // what the disk answers once the first chunk is in
        // Set by the injected write just before it returns. With 0 there is no system reason to
        // quote, which the message shows as "Unknown error".
        int Errno;
        std::string Message;
    };
    const Case cases[] = {
        {"write stops short", 0, 0,
         "Unable to complete data transfer to " + name + " (Unknown error)."},
        {"disk full", -1, ENOSPC,
         "Unable to complete data transfer to " + name + " (No space left on device)."},
    };
    for (const Case& k : cases) {
        // Counted afresh for each case, so every case gets one partly successful write before its
        // failure.
        int calls = 0;
        // The first call takes only half of what is offered, for instance 2048 of a 4096-byte
        // chunk. The saver has to come back with the remainder, and it is this second call that
        // fails, after some new data has already reached the temporary file.
        InjectedWrite full([&](int Fd, const void* Data, size_t Count) -> long {
            if (calls++ == 0)
                return long(::write(Fd, Data, Count / 2));
            errno = k.Errno;
            return k.Result;
        });
        EXPECT_EQ(SaveBufferToFile(name, data.data(), data.size()), k.Message) << k.Name;
        EXPECT_EQ(ReadAll(name), "the old, complete file") << k.Name;
        EXPECT_FALSE(fs::exists(name + ".$$$")) << k.Name;
    }
}

TEST(SafeFile, ReadOnlyFolderLeavesTheOldFileIntact)
{
    // The superuser could still create the temporary file in the locked folder, so the save would
    // succeed and the expected error would not appear.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TempDir dir;
    const fs::path folder = dir.Path() / "locked";
    fs::create_directory(folder);
    const std::string name = (folder / "user.dat").string();
    WriteAll(name, "old");
    // The folder can be entered and read but no entry can be added, while user.dat itself stays
    // writable. The save must therefore fail rather than fall back on overwriting the file in
    // place.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error = SaveBufferToFile(name, "new data", 8);
    std::string textError = SaveStringsToFile(name, Lines({"new", "lines"}));
    // Both results are held in variables so that write access returns before anything is checked;
    // without it the folder's contents could not be removed afterwards.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(error, "Error saving to " + name + " (Permission denied).");
    EXPECT_EQ(textError, "Error saving to " + name + " (Permission denied).");
    EXPECT_EQ(ReadAll(name), "old");
}

TEST(SafeFile, FailuresBeforeAndAtTheRenameKeepTheOldContent)
{
    TempDir dir;
    // The temporary file cannot be created (its name is taken by a folder).
    const std::string name = dir.File("blocked.dat");
    WriteAll(name, "old");
    fs::create_directory(name + ".$$$");
    // rfind with start position 0 can match only at index 0, so this is a "starts with" test. The
    // text after the bracket is left open because it is the system's own reason.
    EXPECT_EQ(SaveBufferToFile(name, "new", 3).rfind("Error saving to " + name + " (", 0), 0u);
    EXPECT_EQ(ReadAll(name), "old");

    // The rename cannot replace the target (a folder that is not empty): what was there stays,
    // and no temporary file is left beside it to pile up at every save, whichever routine saved.
    const std::string folder = dir.File("folder.dat");
    // The inner folder makes the target impossible to replace by a plain file and serves as the
    // content that must survive.
    fs::create_directories(fs::path(folder) / "inside");
    const std::string source = dir.File("source.dat");
    WriteAll(source, "copied");
    const std::string rename = "Unable to rename temporary output file to " + folder + ".";
    // Each pair holds the expected start of the message and the save that should give it. The
    // lambdas run only in the loop below, one after the other on the same target, so a temporary
    // left by one would show up before the next begins.
    const std::pair<std::string, std::function<std::string()>> saves[] = {
        {rename, [&] { return SaveBufferToFile(folder, "new", 3); }},
        {rename, [&] { return CopyFileSafely(source, folder); }},
        {"Error saving to " + folder + " (Unable to rename temporary output file: ",
         [&] { return SaveStringsToFile(folder, Lines({"new"})); }},
    };
    for (const auto& [said, save] : saves) {
        EXPECT_EQ(save().rfind(said, 0), 0u) << said;
        EXPECT_TRUE(fs::is_directory(fs::path(folder) / "inside"));
        EXPECT_FALSE(fs::exists(folder + ".$$$")) << said;
    }
    EXPECT_EQ(ReadAll(source), "copied");
}

TEST(SafeFile, ReplacedFileKeepsItsPermissions)
{
    TempDir dir;
    const std::string name = dir.File("private.dat");
    WriteAll(name, "old");
    // The rename puts a newly created file in place of the old one, so the mode has to be carried
    // over; otherwise a private file could become readable by others after its first save.
    fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(SaveBufferToFile(name, "new", 3), "");
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SafeFile, LoadsWholeFiles)
{
    TempDir dir;
    const std::string name = dir.File("f.bin");
    // The explicit length 3 is needed because the literal has a zero byte in the middle, where a
    // plain C string would end.
    WriteAll(name, std::string("\x01\x00\x02", 3));
    std::optional<std::vector<uint8_t>> buffer;
    // Starts at a value none of the checks expects, so a size that was not written would be
    // noticed.
    uint64_t size = 99;

    EXPECT_EQ(LoadFileToBuffer(name, 100, buffer, size), "");
    ASSERT_TRUE(buffer);
    EXPECT_EQ(*buffer, (std::vector<uint8_t>{1, 0, 2}));
    EXPECT_EQ(size, 3u);

    // At the limit: no buffer, no error, the size tells why.
    EXPECT_EQ(LoadFileToBuffer(name, 3, buffer, size), "");
    // The limit is exclusive: 3 bytes under a limit of 3 are not loaded, and the buffer from the
    // previous call is cleared. Callers must test the buffer as well as the message.
    EXPECT_FALSE(buffer);
    EXPECT_EQ(size, 3u);

    const std::string missing = dir.File("missing.bin");
    EXPECT_EQ(LoadFileToBuffer(missing, 100, buffer, size),
              "File (" + missing + ") does not exist.");
    // A folder exists but cannot be read as a file, hence a message other than the one for a
    // missing name.
    EXPECT_EQ(LoadFileToBuffer(dir.Path().string(), 100, buffer, size),
              "Unable to open " + dir.Path().string() + ".");

    // An empty file is an empty buffer, not a failure.
    const std::string empty = dir.File("empty.bin");
    WriteAll(empty, "");
    EXPECT_EQ(LoadFileToBuffer(empty, 100, buffer, size), "");
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(buffer->empty());
    EXPECT_EQ(size, 0u);
}

TEST(SafeFile, LoadsRanges)
{
    TempDir dir;
    const std::string name = dir.File("r.bin");
    std::string data(150, '\0');
    // Each byte equals its own offset, so the first and last byte of a loaded range show exactly
    // where it began and ended.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i);
    WriteAll(name, data);
    std::optional<std::vector<uint8_t>> buffer;

    // 100 + 50 is 150, the exact end of the file, so the range is still whole.
    EXPECT_EQ(LoadFileRange(name, 100, 50, buffer), "");
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->size(), 50u);
    EXPECT_EQ((*buffer)[0], 100);
    EXPECT_EQ((*buffer)[49], 149);

    // One byte past the end gives no buffer and no error; the range is not shortened to the 50
    // bytes available.
    EXPECT_EQ(LoadFileRange(name, 100, 51, buffer), "");
    EXPECT_FALSE(buffer);
    // Offset plus length wraps round to 1 in 64 bits, which would look like a range inside the
    // file. The bounds check must not rely on that plain sum.
    EXPECT_EQ(LoadFileRange(name, UINT64_MAX, 2, buffer), "");
    EXPECT_FALSE(buffer);

    // Zero bytes at a valid offset are a success with an empty buffer, distinct from the absent
    // buffer above.
    EXPECT_EQ(LoadFileRange(name, 10, 0, buffer), "");
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(buffer->empty());
}

TEST(SafeFile, TextFiles)
{
    TempDir dir;
    const std::string name = dir.File("lines.txt");
    // All three line endings are mixed. The two carriage returns in a row end "mac" and then an
    // empty line, and "last" counts although nothing ends it.
    WriteAll(name, "dos\r\nunix\nmac\r\rlast");
    TStringList lines = Lines({"stale"});
    int changes = 0;
    lines.OnChange = [&] { ++changes; };
    EXPECT_EQ(LoadStringsFromFile(name, &lines, 100), "");
    EXPECT_EQ(AsVector(lines), (std::vector<std::string>{"dos", "unix", "mac", "", "last"}));
    // Dropping the stale line and adding five new ones is announced as a single change.
    EXPECT_EQ(changes, 1);

    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += "line " + std::to_string(i) + "\n";
    WriteAll(name, ten);
    // The last argument caps the number of lines: three of the ten are kept and the cut is not an
    // error.
    EXPECT_EQ(LoadStringsFromFile(name, &lines, 3), "");
    EXPECT_EQ(AsVector(lines), (std::vector<std::string>{"line 0", "line 1", "line 2"}));
    EXPECT_EQ(LoadStringsFromFile(name, &lines, 100), "");
    EXPECT_EQ(lines.Count(), 10);

    EXPECT_EQ(LoadStringsFromFile(name, nullptr, 5), "");
    const std::string missing = dir.File("none.txt");
    EXPECT_EQ(LoadStringsFromFile(missing, &lines, 5), "File does not exist (" + missing + ")");

    EXPECT_EQ(SaveStringsToFile(name, Lines({"a", "", "Taup\xC5\x8D \xE6\x9D\xB1"})), "");
    // Every line, the empty and the last one included, is ended by CR LF, and the UTF-8 bytes are
    // written unchanged with no byte order mark in front.
    EXPECT_EQ(ReadAll(name), "a\r\n\r\nTaup\xC5\x8D \xE6\x9D\xB1\r\n");
    EXPECT_FALSE(fs::exists(name + ".$$$"));
    EXPECT_EQ(LoadStringsFromFile(name, &lines, 100), "");
    EXPECT_EQ(AsVector(lines), (std::vector<std::string>{"a", "", "Taup\xC5\x8D \xE6\x9D\xB1"}));
    // An older Windows-1252 text file reads as its characters, line by line.
    {
        std::ofstream old(name, std::ios::binary | std::ios::trunc);
        old << "caf\xE9\r\n\x93quoted\x94\r\n\xC5\x8Ctaki";
    }
    EXPECT_EQ(LoadStringsFromFile(name, &lines, 100), "");
    // The decision is made per line: the first two are not valid UTF-8 and are converted, so E9
    // becomes C3 A9, while the third already is valid UTF-8 and keeps its bytes.
    EXPECT_EQ(AsVector(lines), (std::vector<std::string>{"caf\xC3\xA9", "\xE2\x80\x9Cquoted\xE2\x80\x9D",
                                                        "\xC5\x8Ctaki"}));
    EXPECT_EQ(SaveStringsToFile("", Lines({"x"})),
              "Unable to create file(FileName not specified).");
}

TEST(SafeFile, TextSaveThatFailsKeepsTheOldFile)
{
    TempDir dir;
    const std::string name = dir.File("notes.txt");
    WriteAll(name, "old notes\r\n");
    // Even the first write fails here, so no new text reaches the disk before the save gives up.
    InjectedWrite full([](int, const void*, size_t) -> long {
        errno = ENOSPC;
        return -1;
    });
    EXPECT_EQ(SaveStringsToFile(name, Lines({"new notes"})),
              "Error saving to " + name + " (No space left on device).");
    EXPECT_EQ(ReadAll(name), "old notes\r\n");
}

TEST(SafeFile, SavingThroughASymbolicLinkWritesItsTargetAndKeepsTheLink)
{
    TempDir dir;
    const fs::path real = dir.Path() / "store" / "user.dat";
    fs::create_directories(real.parent_path());
    WriteAll(real.string(), "old");
    // A relative link, and a link to that link in another folder.
    const fs::path link = dir.Path() / "user.dat";
    fs::create_symlink("store/user.dat", link);
    fs::create_directories(dir.Path() / "elsewhere");
    const fs::path chained = dir.Path() / "elsewhere" / "again.dat";
    // Following this link leads to user.dat and then to the relative text "store/user.dat", which
    // must be resolved from the folder holding that second link, not from "elsewhere".
    fs::create_symlink(link, chained);

    // Renaming the temporary over the link's own name would turn the link into a plain file and
    // leave the real one old, so the link has to be followed before the temporary is placed.
    ASSERT_EQ(SaveBufferToFile(link.string(), "new", 3), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "store/user.dat");
    EXPECT_EQ(ReadAll(real.string()), "new");
    EXPECT_FALSE(fs::exists(real.string() + ".$$$"));
    EXPECT_FALSE(fs::exists(link.string() + ".$$$"));

    ASSERT_EQ(SaveStringsToFile(chained.string(), Lines({"a", "b"})), "");
    EXPECT_TRUE(fs::is_symlink(chained));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(real.string()), "a\r\nb\r\n");

    // A link whose file is not there yet creates it.
    const fs::path dangling = dir.Path() / "later.dat";
    fs::create_symlink("store/later.dat", dangling);
    ASSERT_EQ(SaveBufferToFile(dangling.string(), "x", 1), "");
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadAll((dir.Path() / "store" / "later.dat").string()), "x");

    // A loop of links is no file: the save fails and nothing is replaced.
    const fs::path loopA = dir.Path() / "loopA", loopB = dir.Path() / "loopB";
    fs::create_symlink(loopB, loopA);
    fs::create_symlink(loopA, loopB);
    // Only the fact of an error is checked, not its wording.
    EXPECT_NE(SaveBufferToFile(loopA.string(), "y", 1), "");
    EXPECT_TRUE(fs::is_symlink(loopA));
}

TEST(SafeFile, CopiesGoThroughATemporary)
{
    TempDir dir;
    const std::string source = dir.File("damaged.dat");
    std::string data(100000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 13);
    WriteAll(source, data);
    const std::string copy = dir.File("damaged.dat.bad");
    ASSERT_EQ(CopyFileSafely(source, copy), "");
    EXPECT_EQ(ReadAll(copy), data);
    EXPECT_FALSE(fs::exists(copy + ".$$$"));

    // A copy that stops short leaves no file under the copy's name.
    fs::remove(copy);
    {
        int calls = 0;
        InjectedWrite full([&](int Fd, const void* Data, size_t Count) -> long {
            // Three writes succeed and the fourth fails, so the temporary already holds part of
            // the 100000 bytes when the copy has to be abandoned.
            if (calls++ < 3)
                return long(::write(Fd, Data, Count));
            errno = ENOSPC;
            return -1;
        });
        EXPECT_EQ(CopyFileSafely(source, copy),
                  "Unable to complete data transfer to " + copy + " (No space left on device).");
    }
    // The good copy was removed beforehand, so a file found here could only come from the failed
    // attempt.
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(copy + ".$$$"));
    EXPECT_EQ(CopyFileSafely(dir.File("missing"), copy),
              "File (" + dir.File("missing") + ") does not exist.");
}
