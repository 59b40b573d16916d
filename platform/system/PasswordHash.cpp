/*
 * Turns a password into a text of scheme, iteration count, salt and derived key, and checks a
 * password against such a text. HashPassword and VerifyPassword share DeriveKey, so equal inputs
 * give equal keys. ParseHash decides what counts as a stored hash, both for IsPasswordHash and for
 * VerifyPassword.
 */
#include "platform/system/PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace {

constexpr const char* Scheme = "pbkdf2-sha256";
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
// Stored counts outside this range are refused as damaged: a damaged or hostile record must not
// make one check run for seconds (the default takes about 0.1 s, so the limit about 1 s).
constexpr int32_t MinIterations = 1000;
constexpr int32_t MaxIterations = PasswordHashMaxIterations;

QByteArray DeriveKey(const std::string& Password, const QByteArray& Salt, int32_t Iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, QByteArray(Password.data(), qsizetype(Password.size())), Salt,
        Iterations, KeyBytes);
}

struct TParsedHash {
    int32_t Iterations = 0;
    QByteArray Salt;
    QByteArray Key;
};

bool ParseHash(const std::string& Stored, TParsedHash& Parsed)
{
    const QStringList Parts =
        QString::fromLatin1(Stored.data(), qsizetype(Stored.size())).split('$');
    // The scheme and base64 text contain no '$', so a well-formed hash splits into exactly four
    // parts.
    if (Parts.size() != 4 || Parts[0] != QLatin1String(Scheme))
        return false;
    bool Ok = false;
    const qlonglong Count = Parts[1].toLongLong(&Ok);
    // The range is checked on the 64-bit number, before it is narrowed to int32_t below.
    if (!Ok || Count < MinIterations || Count > MaxIterations)
        return false;
    const auto Decode = [](const QString& Text, QByteArray& Out, int Expected) {
        auto Result = QByteArray::fromBase64Encoding(Text.toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
        // The decoded length must match exactly: 16 bytes for the salt, which are 24 base64
        // characters, and 32 for the key, which are 44.
        if (!Result || Result.decoded.size() != Expected)
            return false;
        Out = Result.decoded;
        return true;
    };
    if (!Decode(Parts[2], Parsed.Salt, SaltBytes) || !Decode(Parts[3], Parsed.Key, KeyBytes))
        return false;
    Parsed.Iterations = int32_t(Count);
    return true;
}

// Looks at every byte whatever the content, so the time taken tells nothing about where the
// first difference lies.
bool ConstantTimeEqual(const QByteArray& A, const QByteArray& B)
{
    if (A.size() != B.size())
        return false;
    // Differences are gathered with OR, so a later equal byte cannot erase one: 0x41 against 0x43
    // leaves 0x02 in Diff to the end.
    unsigned char Diff = 0;
    for (qsizetype I = 0; I < A.size(); ++I)
        Diff |= static_cast<unsigned char>(A[I] ^ B[I]);
    return Diff == 0;
}

} // namespace

std::string HashPassword(const std::string& Password)
{
    // Left unset because the fill covers it whole: 16 / 4 gives four 32-bit words. A salt size
    // that is no multiple of 4 would leave its last bytes unset.
    QByteArray Salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(Salt.data()),
                                          SaltBytes / int(sizeof(quint32)));
    const QByteArray Key = DeriveKey(Password, Salt, PasswordHashIterations);
    return std::string(Scheme) + "$" + std::to_string(PasswordHashIterations) + "$" +
           Salt.toBase64().toStdString() + "$" + Key.toBase64().toStdString();
}

bool IsPasswordHash(const std::string& Stored)
{
    TParsedHash Parsed;
    return ParseHash(Stored, Parsed);
}

bool VerifyPassword(const std::string& Password, const std::string& Stored)
{
    TParsedHash Parsed;
    if (!ParseHash(Stored, Parsed))
        return false;
    // Uses the count from the stored text and not the present default, so hashes made with another
    // count still match.
    return ConstantTimeEqual(DeriveKey(Password, Parsed.Salt, Parsed.Iterations), Parsed.Key);
}
