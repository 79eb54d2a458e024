#pragma once
// Passwords, tokens and identifiers of the service. Passwords are kept only as
// salted PBKDF2-HMAC-SHA256 hashes, tokens only as SHA-256 digests.
#include <QByteArray>
#include <QString>

namespace brimservice {

// Random bytes from the operating system's generator; raises on failure.
QByteArray RandomBytes(int ACount);
// A new login token: 256 random bits as 64 lower-case hexadecimal digits.
QString NewToken();
// A new record identifier: 24 lower-case hexadecimal digits.
QString NewObjectId();
bool IsObjectId(const QString &AText);
// What the database keeps of a token.
QString TokenDigest(const QString &AToken);

// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
QString HashPassword(const QString &APassword, int AIterations);
// True when the password matches the stored hash (compared in constant time).
bool VerifyPassword(const QString &APassword, const QString &AStored);
// The iteration count a stored hash was made with (0 for an unreadable one).
int HashIterations(const QString &AStored);

// A view code: letters and digits without the ones that read alike (0/O,
// 1/I), each worth five random bits.
QString NewViewCode(int ALength);
bool IsViewCode(const QString &AText, int ALength);

// Equal byte strings, compared in time independent of where they differ.
bool ConstantTimeEquals(const QByteArray &A, const QByteArray &B);

} // namespace brimservice
