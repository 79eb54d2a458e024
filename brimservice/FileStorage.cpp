/*
 * Keeps each stored file as a plain file below one folder, with its key as the relative path. A
 * key is put through IsValidKey before its path is used on disk, which is why PathOf joins the
 * strings without a check of its own. New content takes the place of the old in one step, by a
 * commit or a rename, so a failed write leaves the earlier file as it was. Large transfers step
 * outside the service lock while they run.
 */
#include "FileStorage.h"

#include "ServiceWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

namespace brimservice {

namespace {

constexpr qint64 KLargeFileBytes = 1024 * 1024;

} // namespace

bool IFileStorage::IsValidKey(const QString &AKey)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_.-]+(/[a-z0-9_.-]+)*$"));
    if (AKey.size() > 200 || !pattern.match(AKey).hasMatch())
        return false;
    // The pattern admits dots, so "a/../b" gets past it and is refused here, while "a..b" stays a
    // usable name.
    for (const QString &part : AKey.split(QLatin1Char('/')))
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

TFolderFileStorage::TFolderFileStorage(QString AFolder) : FFolder(std::move(AFolder)) {}

QString TFolderFileStorage::PathOf(const QString &AKey) const
{
    return FFolder + QLatin1Char('/') + AKey;
}

bool TFolderFileStorage::Put(const QString &AKey, const QByteArray &ABytes)
{
    if (!IsValidKey(AKey))
        return false;
    // Large files are written without the records' lock; small ones are
    // quicker than the hand-over.
    std::optional<TServiceLock::TOutside> outside;
    if (ABytes.size() > KLargeFileBytes)
        outside.emplace();
    const QString path = PathOf(AKey);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Unbuffered: a short write (full disk) shows in write()'s count and is
    // never committed; through the buffer its failure would be lost.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(ABytes) != ABytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> TFolderFileStorage::Get(const QString &AKey) const
{
    if (!IsValidKey(AKey))
        return std::nullopt;
    QFile file(PathOf(AKey));
    const QFileInfo info(file);
    // A valid key may name a folder: once "a/b" is stored, "a" exists but counts as absent.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<TServiceLock::TOutside> outside;
    if (info.size() > KLargeFileBytes)
        outside.emplace();
    return file.readAll();
}

bool TFolderFileStorage::Remove(const QString &AKey)
{
    return IsValidKey(AKey) && QFile::remove(PathOf(AKey));
}

bool TFolderFileStorage::Has(const QString &AKey) const
{
    return IsValidKey(AKey) && QFileInfo(PathOf(AKey)).isFile();
}

bool TFolderFileStorage::PutFile(const QString &AKey, const QString &AFile)
{
    const TServiceLock::TOutside outside;
    const QString path = PathOf(AKey);
    if (!IsValidKey(AKey) || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        QFile::remove(AFile);
        return false;
    }
    // Renamed over what was there in one step; copied when the file lies on
    // another file system.
    if (::rename(QFile::encodeName(AFile).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    QFile source(AFile);
    QSaveFile target(path);
    bool ok = source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly);
    // An empty chunk before the end means a failed read; without that test the loop would never
    // finish. An empty source skips the loop and commits an empty file.
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1024 * 1024);
        ok = !chunk.isEmpty() && target.write(chunk) == chunk.size();
    }
    ok = ok && target.commit();
    if (!ok)
        target.cancelWriting();
    // Reached after success and failure alike: the caller has given the file away, as with the
    // rename.
    QFile::remove(AFile);
    return ok;
}

QString TFolderFileStorage::LocalPath(const QString &AKey) const
{
    return Has(AKey) ? PathOf(AKey) : QString();
}

} // namespace brimservice
