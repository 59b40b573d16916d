#pragma once

// Unique codes for items from two counters: the persistent one continues across runs through
// the counter file, the transient one restarts with every run. Also the manager of shared
// string lists.

#include "itemframework/items/KSingleton.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TKUniqueIDManager {
public:
    K_SINGLETON_GATE(TKUniqueIDManager)

    TKUniqueIDManager() = default;
    virtual ~TKUniqueIDManager();

    // The counter's value; the counter then grows by 1. Raises TKCException once every
    // 32-bit code has been issued, rather than wrapping round to negative or used codes.
    int32_t NextTransientCode();
    int32_t NextPersistentCode();
    // When Code is at or above the counter, the counter becomes Code + 1.
    void RaiseTransient(int32_t Code);
    void RaisePersistent(int32_t Code);

    // The next code each counter would issue; above the largest 32-bit value once exhausted.
    int64_t GetTransientCounter() const { return TransientCounter; }
    int64_t GetPersistentCounter() const { return PersistentCounter; }

    // The counter file: exactly 4 bytes, the next persistent code as a little-endian signed
    // 32-bit integer. Loading raises the persistent counter with the stored value; a missing
    // file is no error. Both answer an error text, empty on success; saving writes a temporary
    // file first, so a failed save leaves the old file as it was.
    std::string LoadCounterFile(const std::string& FileName);
    std::string SaveCounterFile(const std::string& FileName) const;

private:
    int64_t TransientCounter = 0;
    int64_t PersistentCounter = 0;
};

// Owns string lists shared by the application and frees them at shutdown.
class TKStrListManager {
public:
    K_SINGLETON_GATE(TKStrListManager)

    TKStrListManager() = default;
    virtual ~TKStrListManager();

    // Takes ownership of any object; answers it.
    template <class T> T* Add(std::unique_ptr<T> Object)
    {
        T* Raw = Object.get();
        Lists.push_back(std::shared_ptr<void>(std::move(Object)));
        return Raw;
    }
    void Clear() { Lists.clear(); }
    int Count() const { return int(Lists.size()); }

private:
    std::vector<std::shared_ptr<void>> Lists;
};
