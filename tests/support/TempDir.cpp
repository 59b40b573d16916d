/*
 * Makes a uniquely named folder for a test and clears it away again, and reads and writes whole
 * files as byte strings.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

TempDir::TempDir()
{
    // mkdtemp replaces the six X's in place, so it needs a writable string, and FPath is taken
    // from it afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "padrel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    FPath = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Folders made read-only by a test must be writable again before they can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(FPath, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Changed before the iterator advances, because advancing is what opens a subfolder.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(FPath, ec);
}

std::string FileBytes(const std::string& File)
{
    std::ifstream in(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutFileBytes(const std::string& File, const std::string& Bytes)
{
    // The unnamed stream closes at the end of the statement, so the bytes are written out on
    // return.
    std::ofstream(File, std::ios::binary | std::ios::trunc) << Bytes;
}
