#include "ServiceSpool.h"

#include <QDir>

namespace brimservice {

namespace {

QString &SpoolFolderSetting()
{
    static QString folder;
    return folder;
}

} // namespace

void SetSpoolFolder(const QString &AFolder)
{
    SpoolFolderSetting() = AFolder;
}

QString SpoolFolder()
{
    const QString &folder = SpoolFolderSetting();
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

TByteSpool::TByteSpool() : FFile(SpoolFolder() + QStringLiteral("/spool-XXXXXX"))
{
    FOk = FFile.open();
}

TByteSpool::~TByteSpool()
{
    if (FMap)
        FFile.unmap(FMap);
}

bool TByteSpool::Append(const char *AData, qint64 ASize)
{
    if (!FOk || FMap)
        return false;
    if (ASize > 0 && FFile.write(AData, ASize) != ASize)
        FOk = false;
    else
        FSize += ASize;
    return FOk;
}

std::optional<QByteArray> TByteSpool::Bytes()
{
    if (!FOk)
        return std::nullopt;
    if (FSize == 0)
        return QByteArray();
    if (!FMap) {
        if (!FFile.flush())
            return std::nullopt;
        FMap = FFile.map(0, FSize, QFileDevice::MapPrivateOption);
        if (!FMap)
            return std::nullopt;
    }
    return QByteArray::fromRawData(reinterpret_cast<const char *>(FMap), qsizetype(FSize));
}

} // namespace brimservice
