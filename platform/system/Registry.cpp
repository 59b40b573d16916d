/*
 * Keeps registry keys and values in one INI file for each root, with keys as nested QSettings
 * groups and values as text carrying a type tag. SetRootKey chooses the file, checks it when it
 * has changed, and has a damaged one put aside. ResolveKey turns a backslash path into stored
 * group names, which OpenKey keeps in FGroups as the place where values are looked up. Writes pass
 * through Store and Commit, which renews the digest, syncs and notes the file's new stamp. The
 * file names and stamps are shared by the registry objects of the process.
 */
#include "platform/system/Registry.h"

#include "platform/core/QtText.h"
#include "platform/system/UserNotices.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unistd.h>

namespace {

// Every key carries this entry so that a key without values still exists in the file. Encoded
// names never contain a '%' that is not followed by 25, 2F or 5C, so no value can be named so.
const QString KeyMarker = QStringLiteral("%KEY");
// A digest of every other entry, renewed at each write: a file whose entries no longer give it
// was damaged since (cut, bits flipped). Files written before it was kept have none.
const QString CheckKey = QStringLiteral("%CHECK");
// Settings are small; a file past this size is not read, and would otherwise be rewritten whole
// at every change.
constexpr uintmax_t MaxRegistryFileSize = 1 << 20;

// Entries kept for bookkeeping, which must not show up as values of a key.
bool IsHiddenKey(const QString& Key)
{
    return Key == KeyMarker || Key == CheckKey;
}

// The files set in place of the default ones, by root.
std::map<HKEY, std::string>& RegistryFiles()
{
    static std::map<HKEY, std::string> files;
    return files;
}

// Null for a root outside the four, which GetRegistryFile turns into an empty name and SetRootKey
// into an exception.
const char* RootName(HKEY Root)
{
    switch (Root) {
    case HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
        return "HKEY_USERS";
    default:
        return nullptr;
    }
}

// QSettings splits keys at '/' and '\', which registry names may contain.
QString EncodeName(const std::string& Name)
{
    // The '%' is encoded too, so decoding is unambiguous: "a/b%" is stored as "a%2Fb%25", and a
    // name that already reads "%2F" becomes "%252F".
    QString out;
    for (QChar c : ToQString(Name)) {
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c == u'\\')
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

std::string DecodeName(const QString& Stored)
{
    QString out;
    for (qsizetype i = 0; i < Stored.size(); ++i) {
        // Two characters must follow the '%'. In "a%2Fb" the code at index 1 gives '/', and i
        // moves on to 'b' at index 4. Other uses of '%', such as "50%" in a file edited by hand,
        // are copied as they stand.
        if (Stored[i] == u'%' && i + 2 < Stored.size()) {
            const QString code = Stored.mid(i + 1, 2).toUpper();
            if (code == u"25" || code == u"2F" || code == u"5C") {
                out += code == u"25" ? u'%' : code == u"2F" ? u'/' : u'\\';
                i += 2;
                continue;
            }
        }
        out += Stored[i];
    }
    return FromQString(out);
}

// Names are compared decoded and without regard to case, as in the Windows registry, so "Width"
// and "width" are the same value.
bool SameName(const QString& Stored, const std::string& Name)
{
    return QString::compare(ToQString(DecodeName(Stored)), ToQString(Name), Qt::CaseInsensitive) ==
           0;
}

// Empty parts are dropped, so leading, doubled and trailing backslashes do not matter:
// "\Software\\Maps\" gives "Software" and "Maps".
std::vector<std::string> SplitKey(const std::string& Key)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : Key) {
        if (c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::string Quoted(const std::string& Name)
{
    return "'" + Name + "'";
}

// QSettings reads an unquoted INI value with commas as a list. Joining it again makes a
// hand-written "a,b" one text instead of an empty one.
QString ValueText(const QVariant& Raw)
{
    return Raw.metaType().id() == QMetaType::QStringList ? Raw.toStringList().join(u',')
                                                         : Raw.toString();
}

QString Digest(QSettings& Settings)
{
    QStringList keys = Settings.allKeys();
    // The digest cannot cover the entry it is stored in. Sorting makes the result independent of
    // the order in which the keys are listed.
    keys.removeAll(CheckKey);
    keys.sort();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& key : keys) {
        hash.addData(key.toUtf8());
        // The zero byte after each key and each value keeps their borders in the digest: without
        // it, key "ab" with value "c" would hash like key "a" with value "bc".
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(ValueText(Settings.value(key)).toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    // 32 hex digits are the first 16 bytes of the hash.
    return QString::fromLatin1(hash.result().toHex().left(32));
}

// Size and time of each file as it was last found sound or written, so an unchanged file is
// not checked again.
struct TFileStamp {
    uintmax_t Size = 0;
    std::filesystem::file_time_type Time;
    bool operator==(const TFileStamp&) const = default;
};

std::map<std::string, TFileStamp>& VerifiedFiles()
{
    static std::map<std::string, TFileStamp> files;
    return files;
}

// False when the file is missing or cannot be asked; Stamp must not be used then.
bool StampOf(const std::string& File, TFileStamp& Stamp)
{
    std::error_code ec;
    Stamp.Size = std::filesystem::file_size(File, ec);
    if (ec)
        return false;
    Stamp.Time = std::filesystem::last_write_time(File, ec);
    return !ec;
}

void MarkVerified(const std::string& File)
{
    TFileStamp stamp;
    if (StampOf(File, stamp))
        VerifiedFiles()[File] = stamp;
}

// Why the text of a settings file cannot be an INI file we wrote; empty when it can.
std::string TextDamage(const std::string& File)
{
    std::ifstream in(File, std::ios::binary);
    if (!in)
        return "it cannot be opened";
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Looked for before decoding, because a zero byte is valid UTF-8 and would pass the test that
    // follows.
    if (bytes.find('\0') != std::string::npos)
        return "it holds zero bytes";
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(QByteArrayView(bytes));
    if (utf8.hasError())
        return "it is not text";
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Trimming also removes the '\r' of Windows line ends. A line then has to be blank, a
        // comment, a "[group]" or hold a '='; a value cut off as "Wid" fails.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#') ||
            (line.startsWith(u'[') && line.endsWith(u']')) || line.contains(u'='))
            continue;
        return "a line is neither a key nor a value";
    }
    return {};
}

// Why the settings opened on a file cannot be used; empty when they are sound. A file that
// parses is used whatever its check says: a value edited by hand (a serial device, say) must
// not reset every other setting. The check is written anew with the next change.
std::string Damage(QSettings& Settings)
{
    if (Settings.status() == QSettings::FormatError)
        return "it is not in the settings format";
    return {};
}

// Moves a damaged file out of the way under the first free ".bad" name, as damaged data files
// are kept; one already kept with the same bytes is not kept twice.
bool SetAside(const std::string& File, std::string& KeptAs, std::string& Error)
{
    namespace fs = std::filesystem;
    // The names tried are ".bad", ".bad2", ".bad3" and so on up to ".bad999".
    for (int n = 1; n < 1000; ++n) {
        const std::string candidate = File + ".bad" + (n == 1 ? "" : std::to_string(n));
        std::error_code ec;
        if (fs::exists(candidate, ec)) {
            std::ifstream a(File, std::ios::binary), b(candidate, std::ios::binary);
            // Comparing the sizes first spares reading two files of different length.
            if (fs::file_size(File, ec) == fs::file_size(candidate, ec) && !ec &&
                std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                           std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>())) {
                // Both copies are the same, so the original can go and the older copy is reported
                // as the one kept. The stream on it is closed before the removal.
                a.close();
                if (fs::remove(File, ec)) {
                    KeptAs = candidate;
                    return true;
                }
                Error = ec.message();
                return false;
            }
            // The name is taken by other contents, so the next number is tried.
            continue;
        }
        fs::rename(File, candidate, ec);
        if (!ec) {
            KeptAs = candidate;
            return true;
        }
        Error = ec.message();
        return false;
    }
    Error = "too many copies exist";
    return false;
}

} // namespace

// What Fetch found. Exists with rdUnknown means an entry that is there but whose tagged content
// cannot be read, such as "dword:abc".
struct TRegistry::TStoredValue {
    bool Exists = false;
    TRegDataType Type = rdUnknown;
    int32_t Integer = 0;
    std::string Text;
    std::vector<uint8_t> Bytes;
};

// Takes effect at the next SetRootKey for this root; an object already open on it keeps its
// QSettings. An empty name goes back to the default file.
void SetRegistryFile(HKEY Root, const std::string& FileName)
{
    if (FileName.empty())
        RegistryFiles().erase(Root);
    else
        RegistryFiles()[Root] = FileName;
}

std::string GetRegistryFile(HKEY Root)
{
    // A file set by SetRegistryFile comes first, so even a root without a name of its own can be
    // given one.
    auto it = RegistryFiles().find(Root);
    if (it != RegistryFiles().end())
        return it->second;
    const char* name = RootName(Root);
    if (!name)
        return {};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (folder + QStringLiteral("/Padrel/") + QString::fromLatin1(name) +
            QStringLiteral(".ini"))
        .toStdString();
}

TRegistry::TRegistry(HKEY Root) : FRoot(0)
{
    SetRootKey(Root);
}

TRegistry::~TRegistry()
{
    if (FSettings)
        FSettings->sync();
}

void TRegistry::SetRootKey(HKEY Root)
{
    // The open key belongs to the old root's file and means nothing in the new one.
    CloseKey();
    if (FSettings)
        FSettings->sync();
    FRoot = Root;
    const std::string file = GetRegistryFile(Root);
    if (file.empty())
        throw ERegistryException("Invalid root key");
    TFileStamp stamp;
    const bool present = StampOf(file, stamp);
    const auto known = VerifiedFiles().find(file);
    // A missing file has nothing to check and counts as empty settings. A file with the size and
    // time of its last check is opened without reading it twice.
    if (!present || (known != VerifiedFiles().end() && known->second == stamp)) {
        FSettings = std::make_unique<QSettings>(QString::fromStdString(file), QSettings::IniFormat);
        return;
    }
    // A file changed since it was last found sound (or never seen) is checked before any of it
    // is used, and a damaged one is not read at all.
    // We never write an empty file: an empty one lost its settings and is kept for the user.
    std::string damage = stamp.Size > MaxRegistryFileSize ? "it is too large"
                         : stamp.Size == 0               ? "it is empty"
                                                         : TextDamage(file);
    if (damage.empty()) {
        FSettings = std::make_unique<QSettings>(QString::fromStdString(file), QSettings::IniFormat);
        damage = Damage(*FSettings);
        if (damage.empty()) {
            MarkVerified(file);
            return;
        }
        // Dropped before the file is moved, so that this object no longer works on the damaged
        // file.
        FSettings.reset();
    }
    ReportDamagedFile(file, damage);
    // The name is asked for again instead of using file, because ReportDamagedFile may have
    // pointed this root at a session file.
    FSettings = std::make_unique<QSettings>(QString::fromStdString(GetRegistryFile(Root)),
                                            QSettings::IniFormat);
}

void TRegistry::ReportDamagedFile(const std::string& File, const std::string& Damage)
{
    std::string keptAs, error;
    std::string text = "The settings file \"" + File + "\" is damaged (" + Damage +
                       ") and was not read: the settings were reset to their defaults. ";
    if (SetAside(File, keptAs, error)) {
        text += "The old file was kept as \"" + keptAs + "\".";
    } else {
        // It stays as it is; this session's settings go to a file of their own.
        const std::string session =
            (QDir::tempPath() + QStringLiteral("/Padrel-") + QString::number(FRoot, 16) +
             QStringLiteral("-") + QString::number(QCoreApplication::applicationPid()) +
             QStringLiteral(".ini"))
                .toStdString();
        // Registered for the root and not just for this object, so registry objects made later in
        // this run share the session's file. The process id in its name keeps two running programs
        // apart.
        SetRegistryFile(FRoot, session);
        text += "The old file could not be kept aside (" + error +
                ") and is left as it was; the settings of this session are not kept.";
    }
    PostUserNotice(text);
}

// Groups "Software" and "Maps" give "Software/Maps", and the root gives an empty text. The parts
// are encoded already, so a '/' in the result is always a separator.
QString TRegistry::GroupPrefix(const std::vector<QString>& Groups) const
{
    QString prefix;
    for (const QString& g : Groups) {
        if (!prefix.isEmpty())
            prefix += u'/';
        prefix += g;
    }
    return prefix;
}

// Walks Key part by part and fills Groups and Path even when the key does not exist, so that
// CreateGroups can make it. A leading backslash starts at the root, otherwise the walk starts at
// the open key. An empty Key therefore stands for the open key itself and counts as existing.
bool TRegistry::ResolveKey(const std::string& Key, std::vector<QString>& Groups, bool& Exists,
                           std::string& Path)
{
    const bool absolute = !Key.empty() && Key[0] == '\\';
    Groups = absolute ? std::vector<QString>{} : FGroups;
    Path = absolute ? std::string() : FCurrentPath;
    Exists = true;
    for (const std::string& part : SplitKey(Key)) {
        QString stored;
        if (Exists) {
            const QString prefix = GroupPrefix(Groups);
            if (!prefix.isEmpty())
                FSettings->beginGroup(prefix);
            // Lists the groups directly below the prefix. The endGroup that follows is needed,
            // since later calls on FSettings would otherwise be taken relative to this group.
            const QStringList children = FSettings->childGroups();
            if (!prefix.isEmpty())
                FSettings->endGroup();
            // The spelling in the file wins: with "Software" stored, asking for "software\maps"
            // goes on under "Software" and does not start a second group.
            for (const QString& child : children) {
                if (SameName(child, part)) {
                    stored = child;
                    break;
                }
            }
            // Nothing can exist below a missing part, so the remaining parts skip the search and
            // are only encoded.
            if (stored.isEmpty())
                Exists = false;
        }
        if (stored.isEmpty())
            stored = EncodeName(part);
        Groups.push_back(stored);
        if (!Path.empty())
            Path += '\\';
        Path += DecodeName(stored);
    }
    return Exists;
}

bool TRegistry::CreateGroups(const std::vector<QString>& Groups)
{
    QString prefix;
    for (const QString& g : Groups) {
        // Every level gets a marker: for "Software" and "Maps" these are "Software/%KEY" and
        // "Software/Maps/%KEY". The parent thus survives when the child is deleted.
        prefix += prefix.isEmpty() ? g : u'/' + g;
        const QString marker = prefix + u'/' + KeyMarker;
        // Markers already present are left alone.
        if (!FSettings->contains(marker))
            FSettings->setValue(marker, QString());
    }
    return Commit();
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate)
{
    std::vector<QString> groups;
    bool exists = false;
    std::string path;
    ResolveKey(Key, groups, exists, path);
    if (!exists && (!CanCreate || !CreateGroups(groups)))
        return false;
    // The open key changes only after success, so a failed call leaves the earlier key open with
    // its read-only state.
    FGroups = std::move(groups);
    FCurrentPath = std::move(path);
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key)
{
    if (!OpenKey(Key, false))
        return false;
    // Set after OpenKey, which clears it.
    FReadOnly = true;
    return true;
}

// Goes back to the root and allows writing again. The settings file stays open.
void TRegistry::CloseKey()
{
    FGroups.clear();
    FCurrentPath.clear();
    FReadOnly = false;
}

bool TRegistry::KeyExists(const std::string& Key)
{
    std::vector<QString> groups;
    bool exists = false;
    std::string path;
    // Only looks: the open key stays as it is.
    return ResolveKey(Key, groups, exists, path);
}

bool TRegistry::CreateKey(const std::string& Key)
{
    std::vector<QString> groups;
    bool exists = false;
    std::string path;
    // A key that exists already counts as success. The open key does not change in either case.
    if (ResolveKey(Key, groups, exists, path))
        return true;
    if (!CreateGroups(groups))
        throw ERegistryException("Failed to create key " + Key);
    return true;
}

bool TRegistry::DeleteKey(const std::string& Key)
{
    std::vector<QString> groups;
    bool exists = false;
    std::string path;
    // The root itself is refused: its prefix is empty, and QSettings takes remove("") as removing
    // everything.
    if (!ResolveKey(Key, groups, exists, path) || groups.empty())
        return false;
    // Removes the key with its values and subkeys, since QSettings drops all entries below the
    // group.
    FSettings->remove(GroupPrefix(groups));
    return Commit();
}

bool TRegistry::HasSubKeys()
{
    std::vector<std::string> names;
    GetKeyNames(names);
    return !names.empty();
}

void TRegistry::GetKeyNames(std::vector<std::string>& Names)
{
    Names.clear();
    const QString prefix = GroupPrefix(FGroups);
    if (!prefix.isEmpty())
        FSettings->beginGroup(prefix);
    const QStringList children = FSettings->childGroups();
    if (!prefix.isEmpty())
        FSettings->endGroup();
    for (const QString& child : children)
        Names.push_back(DecodeName(child));
}

void TRegistry::GetValueNames(std::vector<std::string>& Names)
{
    Names.clear();
    const QString prefix = GroupPrefix(FGroups);
    if (!prefix.isEmpty())
        FSettings->beginGroup(prefix);
    const QStringList keys = FSettings->childKeys();
    if (!prefix.isEmpty())
        FSettings->endGroup();
    for (const QString& key : keys) {
        // The key's marker, and at the root the digest, are left out.
        if (!IsHiddenKey(key))
            Names.push_back(DecodeName(key));
    }
}

// Answers the entry's full path from the root, because the group is closed again before callers
// use it. The result is empty when no visible entry has the name.
QString TRegistry::FindValueKey(const std::string& Name) const
{
    const QString prefix = GroupPrefix(FGroups);
    if (!prefix.isEmpty())
        FSettings->beginGroup(prefix);
    const QStringList keys = FSettings->childKeys();
    if (!prefix.isEmpty())
        FSettings->endGroup();
    for (const QString& key : keys) {
        if (!IsHiddenKey(key) && SameName(key, Name))
            return prefix.isEmpty() ? key : prefix + u'/' + key;
    }
    return {};
}

// Stored forms: "dword:<decimal>", "sz:<text>", "expand_sz:<text>", "hex:<two digits a byte>".
// An entry without a tag (written by hand) reads as a string.
TRegistry::TStoredValue TRegistry::Fetch(const std::string& Name) const
{
    TStoredValue v;
    const QString key = FindValueKey(Name);
    if (key.isEmpty())
        return v;
    const QString text = ValueText(FSettings->value(key));
    // Set before the content is parsed, so an entry with unreadable content exists with type
    // rdUnknown and is not taken for a missing one.
    v.Exists = true;
    if (text.startsWith(u"dword:")) {
        bool ok = false;
        // Decimal with an optional sign. Text that is no number, or one outside the range of int,
        // leaves the type rdUnknown.
        const int value = text.mid(6).toInt(&ok);
        if (ok) {
            v.Type = rdInteger;
            v.Integer = value;
        }
    } else if (text.startsWith(u"sz:")) {
        v.Type = rdString;
        v.Text = FromQString(text.mid(3));
    } else if (text.startsWith(u"expand_sz:")) {
        v.Type = rdExpandString;
        v.Text = FromQString(text.mid(10));
    } else if (text.startsWith(u"hex:")) {
        const QByteArray hex = text.mid(4).toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // fromHex skips characters that are no hex digits, so the bytes are turned back and
        // compared: "0g" gives one byte, which reads "00" and is refused. Capital digits are
        // accepted.
        if (hex.size() == bytes.size() * 2 && bytes.toHex() == hex.toLower()) {
            v.Type = rdBinary;
            v.Bytes.assign(bytes.begin(), bytes.end());
        }
    } else {
        v.Type = rdString;
        v.Text = FromQString(text);
    }
    return v;
}

bool TRegistry::ValueExists(const std::string& Name)
{
    return !FindValueKey(Name).isEmpty();
}

bool TRegistry::DeleteValue(const std::string& Name)
{
    const QString key = FindValueKey(Name);
    // A value under a key opened read-only is kept, and the answer is the same as for a missing
    // value.
    if (key.isEmpty() || FReadOnly)
        return false;
    FSettings->remove(key);
    return Commit();
}

TRegDataType TRegistry::GetDataType(const std::string& Name)
{
    return Fetch(Name).Type;
}

int32_t TRegistry::GetDataSize(const std::string& Name)
{
    const TStoredValue v = Fetch(Name);
    // A missing value gives -1, which tells it from an empty binary value with size 0.
    if (!v.Exists)
        return -1;
    switch (v.Type) {
    case rdInteger:
        return 4;
    case rdString:
    case rdExpandString:
        // Counts the closing zero as the Windows registry does, so "abc" has size 4.
        return int32_t(v.Text.size() + 1);
    case rdBinary:
        return int32_t(v.Bytes.size());
    default:
        return 0;
    }
}

// Throws both for a missing value and for one of another type; there is no default to fall back
// on.
int32_t TRegistry::ReadInteger(const std::string& Name)
{
    const TStoredValue v = Fetch(Name);
    if (!v.Exists)
        throw ERegistryException("Failed to get data for " + Quoted(Name));
    if (v.Type != rdInteger)
        throw ERegistryException("Invalid data type for " + Quoted(Name));
    return v.Integer;
}

bool TRegistry::ReadBool(const std::string& Name)
{
    return ReadInteger(Name) != 0;
}

std::string TRegistry::ReadString(const std::string& Name)
{
    const TStoredValue v = Fetch(Name);
    // Unlike ReadInteger and ReadFloat, a missing value is no error here and reads as empty.
    if (!v.Exists)
        return {};
    if (v.Type != rdString && v.Type != rdExpandString)
        throw ERegistryException("Invalid data type for " + Quoted(Name));
    // An expandable string comes back as stored, with its variables not replaced.
    return v.Text;
}

double TRegistry::ReadFloat(const std::string& Name)
{
    const TStoredValue v = Fetch(Name);
    if (!v.Exists)
        throw ERegistryException("Failed to get data for " + Quoted(Name));
    // WriteFloat stores a double as its raw bytes, so a binary value of any other length cannot be
    // one.
    if (v.Type != rdBinary || v.Bytes.size() != sizeof(double))
        throw ERegistryException("Invalid data type for " + Quoted(Name));
    double value;
    // Copied because the byte vector holds no double object that could be read in place.
    std::memcpy(&value, v.Bytes.data(), sizeof value);
    return value;
}

int32_t TRegistry::ReadBinaryData(const std::string& Name, void* Buffer, int32_t BufSize)
{
    const TStoredValue v = Fetch(Name);
    if (!v.Exists)
        return 0;
    // The size is compared in 64 bits and must fit whole; nothing is copied in part. An entry of
    // type rdUnknown has no bytes and answers 0.
    if ((v.Type != rdBinary && v.Type != rdUnknown) || int64_t(v.Bytes.size()) > BufSize)
        throw ERegistryException("Invalid data type for " + Quoted(Name));
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!v.Bytes.empty())
        std::memcpy(Buffer, v.Bytes.data(), v.Bytes.size());
    return int32_t(v.Bytes.size());
}

std::vector<uint8_t> TRegistry::ReadBinary(const std::string& Name)
{
    const TStoredValue v = Fetch(Name);
    if (!v.Exists)
        return {};
    // Stricter than ReadBinaryData, which lets an entry of type rdUnknown through.
    if (v.Type != rdBinary)
        throw ERegistryException("Invalid data type for " + Quoted(Name));
    return v.Bytes;
}

bool TRegistry::Commit()
{
    // Computed after the change and before the sync, so that the digest and the entries it covers
    // reach the file together.
    FSettings->setValue(CheckKey, Digest(*FSettings));
    FSettings->sync();
    if (FSettings->status() != QSettings::NoError)
        return false;
    // This write changed the file's size or time. Without the new stamp the next SetRootKey would
    // check the program's own file again.
    MarkVerified(GetRegistryFile(FRoot));
    return true;
}

namespace {

// Why File cannot be written, as the system says it. Only asks: nothing is made or changed.
std::string WriteProblem(const std::string& File)
{
    const std::filesystem::path path(File);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return "a folder stands where the file belongs";
    // The file is replaced through a new file beside it, so the folder must take one.
    std::filesystem::path folder = path.parent_path();
    // Folders still missing are passed over until one exists, since that is where they would be
    // made. Comparing with the parent ends the climb at "/", which is its own parent.
    while (!folder.empty() && !std::filesystem::exists(folder, ec) &&
           folder != folder.parent_path())
        folder = folder.parent_path();
    // The errno of access is read at once, before another call can change it.
    if (::access(folder.c_str(), W_OK) != 0)
        return "its folder cannot be written: " + std::string(std::strerror(errno));
    if (std::filesystem::exists(path, ec) && ::access(File.c_str(), W_OK) != 0)
        return std::strerror(errno);
    return "the file could not be written";
}

// Once a run for each file: every later value fails the same way.
void ReportWriteFailure(const std::string& File)
{
    static std::set<std::string> reported;
    // insert answers false in second when the name was there already, so the notice goes out for
    // the first failure only.
    if (!reported.insert(File).second)
        return;
    PostUserNotice("Your settings could not be saved to \"" + File + "\" (" + WriteProblem(File) +
                   "): the changes of this session are not kept.");
}

} // namespace

// Commits the change, and on failure takes FailedKey out again, tells the user once and throws
// Message.
void TRegistry::SyncOrRaise(const QString& FailedKey, const std::string& Message)
{
    if (!Commit()) {
        // Keep the value that could not be stored out of the in-memory copy other registry
        // objects of this file share.
        FSettings->remove(FailedKey);
        ReportWriteFailure(GetRegistryFile(FRoot));
        throw ERegistryException(Message);
    }
}

// The one way by which values are written. It refuses a key opened read-only and an empty name
// before anything is changed.
void TRegistry::Store(const std::string& Name, const QString& Encoded)
{
    const std::string failed = "Failed to set data for " + Quoted(Name);
    if (FReadOnly || Name.empty())
        throw ERegistryException(failed);
    // An entry that exists keeps its spelling: writing "width" where "Width" is stored changes
    // that entry and adds no second one. Only a new name is encoded.
    QString key = FindValueKey(Name);
    if (key.isEmpty()) {
        const QString prefix = GroupPrefix(FGroups);
        key = prefix.isEmpty() ? EncodeName(Name) : prefix + u'/' + EncodeName(Name);
    }
    FSettings->setValue(key, Encoded);
    SyncOrRaise(key, failed);
}

void TRegistry::WriteInteger(const std::string& Name, int32_t Value)
{
    Store(Name, QStringLiteral("dword:") + QString::number(Value));
}

void TRegistry::WriteBool(const std::string& Name, bool Value)
{
    // Stored as an integer, so ReadInteger can read it too; ReadBool takes each value other than 0
    // as true.
    WriteInteger(Name, Value ? 1 : 0);
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value)
{
    // The tag also protects the text: the string "dword:5" is stored as "sz:dword:5" and reads
    // back as a string, not as the number 5.
    Store(Name, QStringLiteral("sz:") + ToQString(Value));
}

void TRegistry::WriteExpandString(const std::string& Name, const std::string& Value)
{
    Store(Name, QStringLiteral("expand_sz:") + ToQString(Value));
}

void TRegistry::WriteFloat(const std::string& Name, double Value)
{
    // Keeps the bytes as they lie in memory, so ReadFloat gets exactly the same number back,
    // without rounding through decimal text.
    WriteBinaryData(Name, &Value, sizeof Value);
}

void TRegistry::WriteBinaryData(const std::string& Name, const void* Buffer, int32_t Size)
{
    // QByteArray takes a negative size to mean text ending in a zero byte, and would read Buffer
    // up to the first one.
    if (Size < 0)
        throw ERegistryException("Failed to set data for " + Quoted(Name));
    const QByteArray bytes(static_cast<const char*>(Buffer), Size);
    // The bytes 0x0A and 0xFF become "hex:0aff". A size of 0 stores "hex:", which reads back as an
    // empty binary value.
    Store(Name, QStringLiteral("hex:") + QString::fromLatin1(bytes.toHex()));
}
