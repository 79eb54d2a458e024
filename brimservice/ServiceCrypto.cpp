/*
 * Wraps OpenSSL and Qt hashing for the rest of the service. Random values come from RandomBytes
 * and turn into tokens, identifiers, salts and view codes. HashPassword writes the scheme,
 * iteration count, salt and hash into one string, and VerifyPassword reads them back, derives the
 * hash again with the stored count and compares. A failing OpenSSL call raises instead of
 * returning weak or empty bytes.
 */
#include "ServiceCrypto.h"

#include "ServiceWork.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <stdexcept>

namespace brimservice {

namespace {
constexpr int KSaltBytes = 16;
constexpr int KHashBytes = 32;
const QString KHashScheme = QStringLiteral("pbkdf2-sha256");

QByteArray Pbkdf2(const QByteArray &APassword, const QByteArray &ASalt, int AIterations)
{
    QByteArray out(KHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(APassword.constData(), int(APassword.size()),
                          reinterpret_cast<const unsigned char *>(ASalt.constData()), int(ASalt.size()), AIterations,
                          EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}
} // namespace

QByteArray RandomBytes(int ACount)
{
    QByteArray bytes(ACount, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), ACount) != 1)
        throw std::runtime_error("no random bytes");
    return bytes;
}

QString NewToken()
{
    return QString::fromLatin1(RandomBytes(32).toHex());
}

QString NewObjectId()
{
    return QString::fromLatin1(RandomBytes(12).toHex());
}

bool IsObjectId(const QString &AText)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{24}$"));
    return pattern.match(AText).hasMatch();
}

QString TokenDigest(const QString &AToken)
{
    return QString::fromLatin1(QCryptographicHash::hash(AToken.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString HashPassword(const QString &APassword, int AIterations)
{
    const TServiceLock::TOutside outside; // the slow part of a login
    const QByteArray salt = RandomBytes(KSaltBytes);
    const QByteArray hash = Pbkdf2(APassword.toUtf8(), salt, AIterations);
    return QStringList{KHashScheme, QString::number(AIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(QLatin1Char('$'));
}

int HashIterations(const QString &AStored)
{
    const QStringList parts = AStored.split(QLatin1Char('$'));
    // A positive result also promises four parts, which VerifyPassword relies on when it indexes
    // parts[2] and parts[3].
    if (parts.size() != 4 || parts[0] != KHashScheme)
        return 0;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    return ok && iterations > 0 ? iterations : 0;
}

bool VerifyPassword(const QString &APassword, const QString &AStored)
{
    const TServiceLock::TOutside outside;
    const int iterations = HashIterations(AStored);
    if (iterations <= 0)
        return false;
    const QStringList parts = AStored.split(QLatin1Char('$'));
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // Refuses a damaged record before the costly derivation is run.
    if (salt.isEmpty() || expected.size() != KHashBytes)
        return false;
    return ConstantTimeEquals(Pbkdf2(APassword.toUtf8(), salt, iterations), expected);
}

bool ConstantTimeEquals(const QByteArray &A, const QByteArray &B)
{
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must agree
    // first.
    if (A.size() != B.size())
        return false;
    return CRYPTO_memcmp(A.constData(), B.constData(), size_t(A.size())) == 0;
}

namespace {
// The 32 characters divide the 256 byte values evenly, so the remainder in NewViewCode favours
// none of them. A different length would need another way to pick.
const char KViewCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
} // namespace

QString NewViewCode(int ALength)
{
    const QByteArray random = RandomBytes(ALength);
    // The cast to quint8 keeps the index from going negative where char is signed. Byte 200 gives
    // 200 % 32 = 8, which is 'J'.
    QString code;
    for (const char c : random)
        code.append(QLatin1Char(KViewCodeAlphabet[quint8(c) % 32]));
    return code;
}

bool IsViewCode(const QString &AText, int ALength)
{
    if (AText.size() != ALength)
        return false;
    // Zero is refused because strchr would find the terminator. Values above 127 are refused
    // because narrowing to char could turn them into a valid letter: U+0141 would become 'A'.
    for (const QChar c : AText)
        if (c.unicode() == 0 || c.unicode() > 127 || !std::strchr(KViewCodeAlphabet, char(c.unicode())))
            return false;
    return true;
}

} // namespace brimservice
