#pragma once

// The registry as the program expects it: root keys, keys addressed by backslash paths, and
// typed values (integers, strings, binary data). Each root key lives in an INI file of its own
// kept through QSettings; a key path is a group and a value is an entry tagged with its type, so
// a value reads back with the type it was written with. Key and value names are matched without
// regard to case, as the registry does.
//
// A root's file is checked the first time it is opened (and whenever it changed on disk since):
// one that is damaged or past 1 MB is not read but kept as "<file>.bad", the root starts empty,
// and a user notice (platform/system/UserNotices.h) says so.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QSettings;
class QString;

using HKEY = uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
constexpr HKEY HKEY_USERS = 0x80000003;

// Raised by the readers for a missing value or one of the wrong type, and by failing writes.
class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The file that holds a root key. By default <user config folder>/Padrel/<root name>.ini;
// an empty FileName restores the default (tests point the roots at temporary files).
void SetRegistryFile(HKEY Root, const std::string& FileName);
std::string GetRegistryFile(HKEY Root);

class TRegistry {
public:
    explicit TRegistry(HKEY Root = HKEY_CURRENT_USER);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return FRoot; }
    // Closes the open key and switches to another root.
    void SetRootKey(HKEY Root);

    // A key path with a leading backslash starts at the root, otherwise at the open key.
    bool OpenKey(const std::string& Key, bool CanCreate);
    bool OpenKeyReadOnly(const std::string& Key);
    void CloseKey();
    // The path of the open key from the root, without a leading backslash; empty at the root.
    const std::string& CurrentPath() const { return FCurrentPath; }

    bool KeyExists(const std::string& Key);
    // Creates the key and every missing key above it; raises when it cannot be stored.
    bool CreateKey(const std::string& Key);
    // Deletes the key with everything below it; false when there is no such key.
    bool DeleteKey(const std::string& Key);
    bool HasSubKeys();
    void GetKeyNames(std::vector<std::string>& Names);
    void GetValueNames(std::vector<std::string>& Names);

    bool ValueExists(const std::string& Name);
    bool DeleteValue(const std::string& Name);
    TRegDataType GetDataType(const std::string& Name);
    // The size of the stored data in bytes (strings with their terminating zero); -1 when the
    // value does not exist.
    int32_t GetDataSize(const std::string& Name);

    int32_t ReadInteger(const std::string& Name);
    bool ReadBool(const std::string& Name);
    // A string or expandable string; empty when the value does not exist.
    std::string ReadString(const std::string& Name);
    // A real stored as 8 bytes of binary data.
    double ReadFloat(const std::string& Name);
    // Copies binary data into Buffer and answers its size; 0 when the value does not exist.
    // Raises when the data do not fit or are of another type.
    int32_t ReadBinaryData(const std::string& Name, void* Buffer, int32_t BufSize);
    std::vector<uint8_t> ReadBinary(const std::string& Name);

    void WriteInteger(const std::string& Name, int32_t Value);
    void WriteBool(const std::string& Name, bool Value);
    void WriteString(const std::string& Name, const std::string& Value);
    void WriteExpandString(const std::string& Name, const std::string& Value);
    void WriteFloat(const std::string& Name, double Value);
    void WriteBinaryData(const std::string& Name, const void* Buffer, int32_t Size);

private:
    struct TStoredValue;
    bool ResolveKey(const std::string& Key, std::vector<QString>& Groups, bool& Exists,
                    std::string& Path);
    QString GroupPrefix(const std::vector<QString>& Groups) const;
    QString FindValueKey(const std::string& Name) const;
    TStoredValue Fetch(const std::string& Name) const;
    void Store(const std::string& Name, const QString& Encoded);
    // Renews the file's check and writes it; false when it cannot be stored.
    bool Commit();
    void SyncOrRaise(const QString& FailedKey, const std::string& Message);
    // Keeps a damaged file aside and tells the user once.
    void ReportDamagedFile(const std::string& File, const std::string& Damage);
    bool CreateGroups(const std::vector<QString>& Groups);

    HKEY FRoot;
    std::unique_ptr<QSettings> FSettings;
    // The stored (encoded) group names of the open key; empty for the root.
    std::vector<QString> FGroups;
    std::string FCurrentPath;
    bool FReadOnly = false;
};
