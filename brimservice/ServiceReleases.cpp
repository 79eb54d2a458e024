/*
 * Adds an installer's address and digests to the answer of an update check, and hands the
 * installer out. AddDownload looks up the platform's file name in release.json, and File later
 * serves that name from the releases folder. Both take a name only through IsReleaseFileName, as
 * it becomes part of a path. A check that fails in AddDownload leaves the answer as it was, so the
 * client still gets its reply, only without a download.
 */
#include "ServiceReleases.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace brimservice {

bool TReleaseService::IsReleaseFileName(const QString &AName)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]{0,199}$"));
    // Dots pass the pattern after the first character, so "a..b" matches it and is refused by the
    // second test alone.
    return plain.match(AName).hasMatch() && !AName.contains(QLatin1String(".."));
}

void TReleaseService::AddDownload(const QString &ADataFolder, TServiceResult &AResult, const QString &APlatform,
                                  const QString &AAskedVersion, const TClientInfo &AClient)
{
    if (ADataFolder.isEmpty() || AResult.Code != scOk || !AResult.Payload.isObject())
        return;
    QFile f(ADataFolder + QStringLiteral("/release.json"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QJsonObject release = QJsonDocument::fromJson(f.read(1024 * 1024)).object();
    QJsonObject value = AResult.Payload.toObject();
    // Only an answer that offers this release to an older client gets its installer.
    const QString newest = release.value(QStringLiteral("version")).toString().trimmed();
    if (value.value(QStringLiteral("version")).toString() != newest || AAskedVersion.trimmed() == newest)
        return;
    const QString name = release.value(QStringLiteral("files")).toObject().value(APlatform.trimmed().toLower()).toString();
    if (!IsReleaseFileName(name))
        return;
    const QFileInfo file(ADataFolder + QStringLiteral("/releases/") + name);
    if (!file.isFile())
        return;
    TDigests &d = FDigests[name];
    // Digests are kept per file name and hold while size and modification time stay the same. A
    // new entry has Size -1, which no file has, so the first request reads the file.
    if (d.Size != file.size() || d.Modified != file.lastModified().toMSecsSinceEpoch()) {
        QFile in(file.filePath());
        if (!in.open(QIODevice::ReadOnly))
            return;
        QCryptographicHash md5(QCryptographicHash::Md5), sha(QCryptographicHash::Sha256);
        while (!in.atEnd()) {
            const QByteArray block = in.read(1 << 20);
            md5.addData(block);
            sha.addData(block);
        }
        d = {file.size(), file.lastModified().toMSecsSinceEpoch(), QString::fromLatin1(md5.result().toHex()),
             QString::fromLatin1(sha.result().toHex())};
    }
    const QString url = AClient.PublicBase + QStringLiteral("/release/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
    value.insert(QStringLiteral("downloadURL"), url);
    value.insert(QStringLiteral("MD5"), d.MD5);
    value.insert(QStringLiteral("SHA256"), d.SHA256);
    AResult.Payload = value;
}

THttpReply TReleaseService::File(const QString &ADataFolder, const QString &AName)
{
    if (ADataFolder.isEmpty() || !IsReleaseFileName(AName))
        return {404, "text/plain; charset=utf-8", "no such file\n", {}};
    // Sent from disk as the client takes it, never read whole.
    const QString path = ADataFolder + QStringLiteral("/releases/") + AName;
    if (!QFileInfo(path).isFile())
        return {404, "text/plain; charset=utf-8", "no such file\n", {}};
    return {200,
            "application/octet-stream",
            {},
            {{"Content-Disposition", "attachment; filename=\"" + AName.toLatin1() + "\""}},
            path,
            false};
}

} // namespace brimservice
