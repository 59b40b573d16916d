/*
 * Issues 32-bit codes from two 64-bit counters and keeps the persistent one in a 4-byte file. Draw
 * and Raise hold the arithmetic for both, so the public methods only choose the counter. The file
 * must be loaded before persistent codes are drawn, or codes of an earlier run would be issued
 * again.
 */
#include "itemframework/items/KUniqueIDManager.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/records/SafeFile.h"

#include "itemframework/items/KCException.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

constexpr int64_t kLastCode = std::numeric_limits<int32_t>::max();

int32_t Draw(int64_t& Counter, const char* Which)
{
    if (Counter > kLastCode)
        throw TKCException(std::string("TKUniqueIDManager - The ") + Which +
                           " unique-code counter is exhausted: every 32-bit code has been issued.");
    // At 2147483647 this still issues that code and leaves 2147483648, which fits the 64-bit
    // counter and makes the next call throw.
    return int32_t(Counter++);
}

void Raise(int64_t& Counter, int32_t Code)
{
    // Widened before the addition, since adding 1 to the largest code would overflow 32 bits. With
    // the counter at 10, code 4 changes nothing and code 10 gives 11.
    if (int64_t(Code) >= Counter)
        Counter = int64_t(Code) + 1;
}

} // namespace

TKUniqueIDManager::~TKUniqueIDManager()
{
    KForgetInstance(this);
}

int32_t TKUniqueIDManager::NextTransientCode()
{
    return Draw(TransientCounter, "transient");
}

int32_t TKUniqueIDManager::NextPersistentCode()
{
    return Draw(PersistentCounter, "persistent");
}

void TKUniqueIDManager::RaiseTransient(int32_t Code)
{
    Raise(TransientCounter, Code);
}

void TKUniqueIDManager::RaisePersistent(int32_t Code)
{
    Raise(PersistentCounter, Code);
}

std::string TKUniqueIDManager::LoadCounterFile(const std::string& FileName)
{
    std::error_code Ec;
    if (!std::filesystem::exists(FileName, Ec))
        return "";
    std::FILE* F = std::fopen(FileName.c_str(), "rb");
    if (!F)
        return "Error opening file " + FileName + ": " + std::strerror(errno);
    unsigned char B[4];
    size_t Got = std::fread(B, 1, 4, F);
    std::fclose(F);
    if (Got != 4)
        return "The counter file " + FileName + " is shorter than 4 bytes";
    // Goes through Raise, so an older file never lowers the counter; a stored 500 gives 501.
    RaisePersistent(int32_t(LoadLE32(B)));
    return "";
}

std::string TKUniqueIDManager::SaveCounterFile(const std::string& FileName) const
{
    // An exhausted counter is kept at the largest code, which reads back as exhausted.
    int32_t V = int32_t(PersistentCounter > kLastCode ? kLastCode : PersistentCounter);
    uint8_t B[4];
    StoreLE32(B, uint32_t(V));
    return SaveBufferToFile(FileName, B, sizeof B);
}

TKStrListManager::~TKStrListManager()
{
    KForgetInstance(this);
}
