#include "FileStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace brimservice {

bool IFileStorage::IsValidKey(const QString &AKey)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_.-]+(/[a-z0-9_.-]+)*$"));
    if (AKey.size() > 200 || !pattern.match(AKey).hasMatch())
        return false;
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
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool TFolderFileStorage::Remove(const QString &AKey)
{
    return IsValidKey(AKey) && QFile::remove(PathOf(AKey));
}

} // namespace brimservice
