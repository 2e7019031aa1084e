/*
 * Turns a password into one self-describing string and checks later attempts against it. Hashing
 * draws a new salt, derives the hash and joins both behind the prefix; verifying takes the salt
 * back out of the string and derives again.
 */
#include "store/PasswordHash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace tessarin {

namespace {

// Not recorded in the stored string: another count here makes every existing hash fail to verify.
constexpr int Iterations = 60000;
constexpr int SaltBytes = 9; // 12 base64 characters
constexpr int HashBytes = 24; // 32 base64 characters
const QString Prefix = QStringLiteral("p1$");

QByteArray derive(const QString &password, const QByteArray &salt)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(HashBytes, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                      int(salt.size()), Iterations, EVP_sha256(), HashBytes,
                      reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

} // namespace

QString hashPassword(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes);
    return Prefix + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
           + QString::fromLatin1(derive(password, salt).toBase64());
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(Prefix) && stored.count(QLatin1Char('$')) == 2;
}

bool verifyPassword(const QString &password, const QString &stored)
{
    if (!isPasswordHash(stored))
        return false;
    // The prefix holds one of the two '$', so exactly one is left and both parts exist.
    const QStringList parts = stored.mid(Prefix.size()).split(QLatin1Char('$'));
    const QByteArray salt = QByteArray::fromBase64(parts[0].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[1].toLatin1());
    // The comparison below reads HashBytes bytes from both sides, so a shorter decoded hash must
    // stop here.
    if (salt.isEmpty() || expected.size() != HashBytes)
        return false;
    const QByteArray actual = derive(password, salt);
    return CRYPTO_memcmp(actual.constData(), expected.constData(), HashBytes) == 0;
}

} // namespace tessarin
