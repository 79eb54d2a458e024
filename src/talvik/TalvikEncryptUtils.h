#pragma once
// Encryption of option files and of single secret texts: AES-256-CBC with an
// HMAC-SHA256 tag (encrypt-then-MAC), keys derived from a pass phrase with
// PBKDF2. Layout: "BLE1", 16-byte salt, 16-byte IV, ciphertext, 32-byte tag.
// The program reads only what it writes itself, so no outside format applies.
// Derived keys are kept while the process runs, and one pass phrase encrypts
// under one salt per process (a random IV per text): fields written together
// read back with one derivation.
#include <QByteArray>
#include <QString>

class QIODevice;

class TDesUtil
{
public:
    // Encrypts the whole of plainText (from position 0) into cipherText.
    static bool EntryptStream(QIODevice &plainText, QIODevice &cipherText, const QByteArray &key);
    // False for a wrong key or damaged data; nothing is written then.
    static bool DecryptStream(QIODevice &plainText, QIODevice &cipherText, const QByteArray &key);
    // Lower-case hexadecimal ciphertext of the UTF-8 text; empty on failure.
    static QString EncryptString(const QString &text, const QByteArray &key);
    // The text back; empty when anything fails (not hexadecimal, wrong key...).
    static QString DecryptString(const QString &hex, const QByteArray &key);

    static bool Encrypt(const QByteArray &plain, const QByteArray &key, QByteArray &cipher);
    static bool Decrypt(const QByteArray &cipher, const QByteArray &key, QByteArray &plain);
};

// The per-installation secret behind option-file and text encryption: 32
// random bytes kept (hex) in "option.key" of the config folder, readable by
// the user alone, created on first use.
QString OptionKeyFileName();
// Tests point the key file elsewhere; an empty name restores the default.
void SetOptionKeyFileName(const QString &fileName);
// Pass phrases derived from the secret, one per use.
QByteArray OptionFileKey();
QByteArray OptionTextKey();
// Enciphered pictures of the page image cache.
QByteArray ImageCacheKey();
