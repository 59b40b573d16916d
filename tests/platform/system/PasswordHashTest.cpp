/*
 * Checks password hashes stored as text of four parts split by "$": scheme, iteration count, salt
 * and key, the last two in base64. StoredHash builds such a value with Qt's own PBKDF2, so the
 * verifier is compared with a second source and not just with HashPassword. The remaining tests
 * bend single parts of a good value and try the limits of the count, where both the format check
 * and the password check must refuse.
 */
#include "platform/system/PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <gtest/gtest.h>

namespace {

// A stored value made independently of the code under test.
std::string StoredHash(const std::string& Password, const QByteArray& Salt, int Iterations)
{
    // The password is hashed as raw bytes without any change of encoding. The 32 bytes asked for
    // are the full length of a SHA-256 result.
    const QByteArray Key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, QByteArray::fromStdString(Password), Salt, Iterations, 32);
    return "pbkdf2-sha256$" + std::to_string(Iterations) + "$" + Salt.toBase64().toStdString() +
           "$" + Key.toBase64().toStdString();
}

TEST(PasswordHash, FreshSaltEveryTime)
{
    const std::string A = HashPassword("tarakihi");
    const std::string B = HashPassword("tarakihi");
    // The salts differ, so equal passwords give different texts. Hashes cannot be compared with
    // each other; VerifyPassword has to derive the key again with the stored salt.
    EXPECT_NE(A, B);
    EXPECT_TRUE(IsPasswordHash(A));
    EXPECT_EQ(A.rfind("pbkdf2-sha256$60000$", 0), 0u);
    EXPECT_TRUE(VerifyPassword("tarakihi", A));
    EXPECT_TRUE(VerifyPassword("tarakihi", B));
    EXPECT_FALSE(VerifyPassword("Tarakihi", A));
    EXPECT_FALSE(VerifyPassword("", A));
}

TEST(PasswordHash, ChecksStoredValuesOfOtherCounts)
{
    const QByteArray Salt("0123456789abcdef");
    // The single byte E9 is not valid UTF-8, so this fails if the password is converted on its way
    // to the hash.
    const std::string Stored = StoredHash("p\xE9rch", Salt, 1000);
    EXPECT_TRUE(VerifyPassword("p\xE9rch", Stored));
    EXPECT_FALSE(VerifyPassword("perch", Stored));
}

TEST(PasswordHash, MalformedValuesLetNothingThrough)
{
    const QByteArray Salt("0123456789abcdef");
    const std::string Good = StoredHash("x", Salt, 1000);
    const std::string Key = Good.substr(Good.rfind('$') + 1);
    const std::string SaltText = Salt.toBase64().toStdString();
    // From the third value on, each departs from Good in one place. A count of 999 is refused
    // where 1000 passes, and dropping four base64 characters leaves a key of 29 bytes instead of
    // 32.
    const std::string Cases[] = {
        "",
        "x",
        "pbkdf2-sha256$1000$" + SaltText,
        "pbkdf2-sha1$1000$" + SaltText + "$" + Key,
        "pbkdf2-sha256$999$" + SaltText + "$" + Key,
        "pbkdf2-sha256$2000000000$" + SaltText + "$" + Key,
        "pbkdf2-sha256$-5$" + SaltText + "$" + Key,
        "pbkdf2-sha256$1e3$" + SaltText + "$" + Key,
        "pbkdf2-sha256$1000$" + SaltText + "$" + Key + "$",
        "pbkdf2-sha256$1000$!!!!$" + Key,
        "pbkdf2-sha256$1000$" + SaltText + "$" + Key.substr(4),
        "pbkdf2-sha256$1000$QUJD$" + Key,
    };
    for (const std::string& S : Cases) {
        EXPECT_FALSE(IsPasswordHash(S)) << S;
        // The password is the right one for Good, so the refusal comes from the damaged value.
        EXPECT_FALSE(VerifyPassword("x", S)) << S;
    }
    EXPECT_TRUE(IsPasswordHash(Good));
}

TEST(PasswordHash, CountsFarAboveTheDefaultAreRefused)
{
    // One check of a count of 10,000,000 takes tens of seconds: a stored value must not make
    // a logon hang, so the count is kept near the default.
    const QByteArray Salt("0123456789abcdef");
    const std::string Good = StoredHash("x", Salt, 1000);
    // Tail runs from the second "$" to the end, salt and key included, so only the count changes.
    // The key does not belong to the new counts, which does not matter to IsPasswordHash: it
    // judges the form alone.
    const std::string Tail = Good.substr(Good.find('$', Good.find('$') + 1));
    const auto WithCount = [&](int64_t Count) {
        return "pbkdf2-sha256$" + std::to_string(Count) + Tail;
    };
    EXPECT_TRUE(IsPasswordHash(WithCount(PasswordHashIterations)));
    EXPECT_TRUE(IsPasswordHash(WithCount(PasswordHashMaxIterations)));
    EXPECT_EQ(PasswordHashMaxIterations, 10 * PasswordHashIterations);
    EXPECT_FALSE(IsPasswordHash(WithCount(PasswordHashMaxIterations + 1)));
    EXPECT_FALSE(IsPasswordHash(WithCount(10000000)));
    EXPECT_FALSE(VerifyPassword("x", WithCount(10000000)));
}

} // namespace
