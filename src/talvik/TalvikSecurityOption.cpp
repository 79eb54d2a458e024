/*
 * Stores the option JSON as ciphertext in place of the base class's plain text. Open() decrypts
 * and then parses, while Save() dumps, encrypts and writes through WriteFileAtomic. EncryptText
 * and DecryptText handle single texts under the key from OptionTextKey(), and turn an exception
 * into an empty text.
 */
#include "talvik/TalvikSecurityOption.h"

#include "talvik/TalvikEncryptUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QFile>
#include <QFileInfo>

void TSecurityOptionBase::Open()
{
    const QString fileName = GetOptionFileName();
    if (!QFileInfo::exists(fileName)) {
        ResetToDefault();
        return;
    }
    try {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly)) {
            LoadDefaults();
            return;
        }
        const QByteArray cipher = f.readAll();
        f.close();
        QByteArray plain;
        // Both steps must succeed: bytes that decrypt to something other than a JSON object count
        // as damage and fall through to the set-aside below.
        if (TDesUtil::Decrypt(cipher, OptionFileKey(), plain) && ParseJsonObject(plain, FData))
            return;
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TSecurityOptionBase.Open ") + fileName + QStringLiteral("  ")
                                      + QString::fromUtf8(e.what()));
        // The defaults are held in memory only; nothing is written here.
        LoadDefaults();
        return; // the key could not be had: leave the file as it is
    }
    SetAsideDamagedFile(fileName);
    ResetToDefault();
}

bool TSecurityOptionBase::Save()
{
    const QString fileName = GetOptionFileName();
    try {
        QByteArray cipher;
        // Thrown so that encryption and write failures meet in one handler, which logs the file
        // name and returns false.
        if (!TDesUtil::Encrypt(QByteArray::fromStdString(FData.dump(2)), OptionFileKey(), cipher))
            throw EInOutError(QStringLiteral("encryption failed"));
        QString error;
        if (!WriteFileAtomic(fileName, cipher, &error))
            throw EInOutError(error);
        return true;
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TSecurityOptionBase.Save ") + fileName + QStringLiteral("  ")
                                      + QString::fromUtf8(e.what()));
        return false;
    }
}

QString TSecurityOptionBase::EncryptText(const QString &text)
{
    try {
        return TDesUtil::EncryptString(text, OptionTextKey());
    } catch (...) {
        return QString();
    }
}

QString TSecurityOptionBase::DecryptText(const QString &hex)
{
    try {
        return TDesUtil::DecryptString(hex, OptionTextKey());
    } catch (...) {
        return QString();
    }
}
