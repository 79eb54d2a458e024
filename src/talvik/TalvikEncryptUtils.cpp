/*
 * Encrypts and decrypts byte arrays, streams and strings under a caller's pass phrase, and keeps
 * the secret from which the program's own pass phrases are made. The stream and string methods
 * convert their input and hand it to Encrypt or Decrypt, which fetch their keys through a
 * process-wide table. The functions at the end lead from DerivedKey to Secret, which loads or
 * creates the key file at first need and remembers the result by file name.
 */
#include "talvik/TalvikEncryptUtils.h"

#include "platform/PlatformPaths.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[] = "BLE1";
constexpr int kMagicLen = 4;
constexpr int kSaltLen = 16;
constexpr int kIvLen = 16;
constexpr int kTagLen = 32;
// The count is not stored in the encrypted data, so a different value here would make everything
// written before fail its tag check.
constexpr int kIterations = 4096;

struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

// Stretches the pass phrase into 64 bytes in one run and splits them: bytes 0 to 31 encrypt, bytes
// 32 to 63 key the tag. Encrypt and Decrypt must agree on this split.
bool DeriveKeys(const QByteArray &passPhrase, const QByteArray &salt, QByteArray &encKey, QByteArray &macKey)
{
    QByteArray out(64, '\0');
    if (PKCS5_PBKDF2_HMAC(passPhrase.constData(), int(passPhrase.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), kIterations,
                          EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char *>(out.data())) != 1)
        return false;
    encKey = out.left(32);
    macKey = out.mid(32);
    return true;
}

bool RandomBytes(QByteArray &bytes, int count)
{
    bytes.resize(count);
    return RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) == 1;
}

// A derivation is slow by design, and a file holds many encrypted fields:
// the keys are kept per pass phrase and salt while the process runs, and a
// pass phrase encrypts under one random salt per process (each text still
// gets a random IV and a tag of its own), so that the fields written together
// are read back with one derivation. The pass phrases are held in memory all
// the same; the keys add nothing to that.
struct DerivedKeyPair
{
    QByteArray Enc, Mac;
};

// KeysFor empties the whole table when it is full: after 256 pairs the next new one is stored
// alone, and the others are derived again when needed.
constexpr int kMaxDerivedKeys = 256;
QMutex g_derivedMutex;
QHash<QByteArray, DerivedKeyPair> g_derivedKeys; // pass phrase digest + salt
QHash<QByteArray, QByteArray> g_encryptSalts;    // pass phrase digest

QByteArray PassPhraseId(const QByteArray &passPhrase)
{
    return QCryptographicHash::hash(passPhrase, QCryptographicHash::Sha256);
}

bool KeysFor(const QByteArray &passPhrase, const QByteArray &salt, QByteArray &encKey, QByteArray &macKey)
{
    const QByteArray id = PassPhraseId(passPhrase) + salt;
    {
        QMutexLocker lock(&g_derivedMutex);
        const auto known = g_derivedKeys.constFind(id);
        if (known != g_derivedKeys.constEnd()) {
            encKey = known->Enc;
            macKey = known->Mac;
            return true;
        }
    }
    // The lock is released during the slow derivation, so other threads can still fetch known
    // keys. Two threads may derive the same pair at once; the second insert then stores equal
    // bytes over the first.
    if (!DeriveKeys(passPhrase, salt, encKey, macKey))
        return false;
    QMutexLocker lock(&g_derivedMutex);
    // Old files carry a salt per field: the memory stays bounded.
    if (g_derivedKeys.size() >= kMaxDerivedKeys)
        g_derivedKeys.clear();
    g_derivedKeys.insert(id, {encKey, macKey});
    return true;
}

bool EncryptionSalt(const QByteArray &passPhrase, QByteArray &salt)
{
    const QByteArray id = PassPhraseId(passPhrase);
    // Held from lookup to insert, so two threads with the same pass phrase cannot settle on
    // different salts. If the random generator fails, nothing is stored and the next call tries
    // again.
    QMutexLocker lock(&g_derivedMutex);
    const auto known = g_encryptSalts.constFind(id);
    if (known != g_encryptSalts.constEnd()) {
        salt = *known;
        return true;
    }
    if (!RandomBytes(salt, kSaltLen))
        return false;
    g_encryptSalts.insert(id, salt);
    return true;
}

QByteArray ReadAllFromStart(QIODevice &device)
{
    if (!device.isSequential())
        device.seek(0);
    return device.readAll();
}

bool WriteAllFromStart(QIODevice &device, const QByteArray &bytes)
{
    if (!device.isSequential())
        device.seek(0);
    if (device.write(bytes) != bytes.size())
        return false;
    if (!device.isSequential())
        device.seek(0);
    return true;
}

} // namespace

bool TDesUtil::Encrypt(const QByteArray &plain, const QByteArray &key, QByteArray &cipher)
{
    QByteArray salt, iv, encKey, macKey;
    if (!EncryptionSalt(key, salt) || !RandomBytes(iv, kIvLen) || !KeysFor(key, salt, encKey, macKey))
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                                   reinterpret_cast<const unsigned char *>(encKey.constData()),
                                   reinterpret_cast<const unsigned char *>(iv.constData())) != 1)
        return false;
    // Padding adds 1 to 16 bytes, so the output can outgrow the input by a whole block: 20 bytes
    // become 32, 16 also become 32, and empty input becomes 16.
    QByteArray body(plain.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    int len1 = 0, len2 = 0;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(body.data()), &len1,
                          reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(body.data()) + len1, &len2) != 1)
        return false;
    body.resize(len1 + len2);
    QByteArray out = QByteArray(kMagic, kMagicLen) + salt + iv + body;
    // The tag covers the mark, salt, IV and ciphertext, so a change to one of them is noticed. For
    // 20 bytes of text the result has 4 + 16 + 16 + 32 + 32 = 100 bytes.
    out += QMessageAuthenticationCode::hash(out, macKey, QCryptographicHash::Sha256);
    OPENSSL_cleanse(encKey.data(), size_t(encKey.size()));
    // Set only after the steps above have worked; on failure the caller's array keeps its old
    // content.
    cipher = out;
    return true;
}

bool TDesUtil::Decrypt(const QByteArray &cipher, const QByteArray &key, QByteArray &plain)
{
    const int headerLen = kMagicLen + kSaltLen + kIvLen;
    // The shortest accepted input has 36 + 16 + 32 = 84 bytes, because even empty text is padded
    // to one block. Past this check the slices below have their full length.
    if (cipher.size() < headerLen + 16 + kTagLen || !cipher.startsWith(QByteArray(kMagic, kMagicLen)))
        return false;
    const QByteArray salt = cipher.mid(kMagicLen, kSaltLen);
    const QByteArray iv = cipher.mid(kMagicLen + kSaltLen, kIvLen);
    const QByteArray signedPart = cipher.left(cipher.size() - kTagLen);
    const QByteArray tag = cipher.right(kTagLen);
    QByteArray encKey, macKey;
    if (!KeysFor(key, salt, encKey, macKey))
        return false;
    const QByteArray expected = QMessageAuthenticationCode::hash(signedPart, macKey, QCryptographicHash::Sha256);
    // Compares in constant time, so the timing does not show where the bytes differ, and before
    // decrypting, so data with a wrong tag does not reach the cipher.
    if (CRYPTO_memcmp(expected.constData(), tag.constData(), size_t(kTagLen)) != 0)
        return false; // wrong key or damaged data
    const QByteArray body = signedPart.mid(headerLen);
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                                   reinterpret_cast<const unsigned char *>(encKey.constData()),
                                   reinterpret_cast<const unsigned char *>(iv.constData())) != 1)
        return false;
    QByteArray out(body.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    int len1 = 0, len2 = 0;
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len1,
                          reinterpret_cast<const unsigned char *>(body.constData()), int(body.size())) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + len1, &len2) != 1)
        return false;
    out.resize(len1 + len2);
    OPENSSL_cleanse(encKey.data(), size_t(encKey.size()));
    plain = out;
    return true;
}

bool TDesUtil::EntryptStream(QIODevice &plainText, QIODevice &cipherText, const QByteArray &key)
{
    try {
        QByteArray out;
        return Encrypt(ReadAllFromStart(plainText), key, out) && WriteAllFromStart(cipherText, out);
    } catch (...) {
        return false;
    }
}

// The parameters keep the order of EntryptStream: plainText comes first although it is the output
// here.
bool TDesUtil::DecryptStream(QIODevice &plainText, QIODevice &cipherText, const QByteArray &key)
{
    try {
        QByteArray out;
        return Decrypt(ReadAllFromStart(cipherText), key, out) && WriteAllFromStart(plainText, out);
    } catch (...) {
        return false;
    }
}

QString TDesUtil::EncryptString(const QString &text, const QByteArray &key)
{
    // Even an empty text gives 84 bytes, that is 168 digits, so an empty result means failure.
    QByteArray out;
    if (!Encrypt(text.toUtf8(), key, out))
        return QString();
    return QString::fromLatin1(out.toHex());
}

QString TDesUtil::DecryptString(const QString &hex, const QByteArray &key)
{
    // fromHex skips characters that are not hexadecimal digits instead of failing, so the form is
    // checked first. The pattern asks for at least one whole pair; an empty string or an odd
    // number of digits ends here.
    static const QRegularExpression hexOnly(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
    if (!hexOnly.match(hex).hasMatch())
        return QString();
    QByteArray plain;
    if (!Decrypt(QByteArray::fromHex(hex.toLatin1()), key, plain))
        return QString();
    return QString::fromUtf8(plain);
}

// ------------------------------------------------------------------ the key setting

namespace {

QMutex g_keyMutex;
QString g_keyFileOverride;
QString g_cachedFile;
QByteArray g_cachedSecret;

bool IsHexSecret(const QByteArray &text)
{
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Writes the new key to a private temporary file and links it into place, so
// that a concurrent start never sees a half-written key and never replaces
// one that another process made first.
bool CreateKeyFile(const QString &fileName, const QByteArray &hex)
{
    const QByteArray tmp = QFile::encodeName(fileName + QStringLiteral(".tmp-") + QString::number(::getpid()));
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // fsync comes before the link, so the final name appears only after the key's bytes were
    // flushed.
    bool ok = ::write(fd, hex.constData(), size_t(hex.size())) == hex.size() && ::fsync(fd) == 0;
    ::close(fd);
    // link fails when the name exists, whereas a rename would replace the other process's key.
    if (ok)
        ok = ::link(tmp.constData(), QFile::encodeName(fileName).constData()) == 0;
    ::unlink(tmp.constData());
    return ok;
}

// Returns the 32 raw bytes, from the file if it holds a well-formed key, else from a fresh one
// written here. Data encrypted under a secret that was set aside does not open with the new one.
QByteArray LoadOrCreateSecret(const QString &fileName)
{
    QFile f(fileName);
    if (f.exists()) {
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll().trimmed();
            f.close();
            if (IsHexSecret(text))
                return QByteArray::fromHex(text);
        }
        // Unusable: keep it aside for inspection and make a new one.
        const QString aside = fileName + QStringLiteral(".damaged-")
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QFile::rename(fileName, aside);
        TLogger::GetInstance()->Error(QStringLiteral("Option key file unusable, set aside as ") + aside);
    }
    const QFileInfo info(fileName);
    // New folders above the key are the user's alone; an existing folder
    // (the key file may be pointed elsewhere) keeps its permissions.
    for (const QString &dir : {GetUserDataDir(), info.absolutePath()})
        if (!QFileInfo::exists(dir))
            brim::platform::MakePrivateDir(dir);
    QDir().mkpath(info.absolutePath());
    QByteArray secret;
    if (!RandomBytes(secret, 32))
        throw EInOutError(QStringLiteral("Cannot make the option key"));
    // If the link failed because another process was first, its key is used and the one made here
    // is dropped; otherwise the two processes would encrypt under different secrets.
    if (!CreateKeyFile(fileName, secret.toHex())) {
        // Another process may have made it in the meantime.
        QFile again(fileName);
        if (again.open(QIODevice::ReadOnly)) {
            const QByteArray text = again.readAll().trimmed();
            if (IsHexSecret(text))
                return QByteArray::fromHex(text);
        }
        throw EInOutError(QStringLiteral("Cannot write the option key file ") + fileName);
    }
    return secret;
}

QByteArray Secret()
{
    // Held through loading, so that threads of this process do not create the file side by side.
    // If loading throws, the cache is unchanged and the next call tries again.
    QMutexLocker lock(&g_keyMutex);
    const QString fileName = OptionKeyFileName();
    if (g_cachedFile != fileName || g_cachedSecret.isEmpty()) {
        g_cachedSecret = LoadOrCreateSecret(fileName);
        g_cachedFile = fileName;
    }
    return g_cachedSecret;
}

// Computes an HMAC of the purpose text under the secret, which gives each purpose its own pass
// phrase of 64 hexadecimal digits. Changing a purpose text makes data written under it unreadable.
// An EInOutError from Secret passes through to the caller.
QByteArray DerivedKey(const char *purpose)
{
    return QMessageAuthenticationCode::hash(QByteArray(purpose), Secret(), QCryptographicHash::Sha256).toHex();
}

} // namespace

QString OptionKeyFileName()
{
    // Takes no lock: Secret calls this with g_keyMutex held, and locking a plain QMutex twice in
    // one thread deadlocks.
    return g_keyFileOverride.isEmpty() ? GetConfigDir() + QStringLiteral("/option.key") : g_keyFileOverride;
}

void SetOptionKeyFileName(const QString &fileName)
{
    QMutexLocker lock(&g_keyMutex);
    g_keyFileOverride = fileName;
    // Forgetting the cached secret makes the next key request read or create the file at the new
    // place.
    g_cachedFile.clear();
    g_cachedSecret.clear();
}

QByteArray OptionFileKey()
{
    return DerivedKey("option-file");
}

QByteArray OptionTextKey()
{
    return DerivedKey("option-text");
}

QByteArray ImageCacheKey()
{
    return DerivedKey("image-cache");
}
