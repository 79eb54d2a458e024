#include "UBrimProjectFile.h"

#include "UBrimDocumentReader.h"
#include "UBrimZipFile.h"
#include "talvik/TalvikError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

std::function<void(qint64)> &WriteProbe()
{
    static std::function<void(qint64)> value;
    return value;
}

} // namespace

void SetProjectFileWriteProbe(std::function<void(qint64 AWritten)> AProbe) { WriteProbe() = std::move(AProbe); }

QByteArray ReadProjectFile(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EIngoreInfoError(MsgProjectReadFileError() + QStringLiteral("\r\n") + file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EIngoreInfoError(MsgProjectReadFileError() + QStringLiteral("\r\n") + file.errorString());
    return bytes;
}

void CheckProjectContainer(const QByteArray &ABytes)
{
    TBrimZipFile zip;
    zip.Open(ABytes, false);
    if (!zip.IsExist(BrimMainIndexEntry))
        throw ETalvikError(QStringLiteral("The file is not a project file: it has no \"Main.blk\"."));
}

void WriteProjectFile(const QString &AFileName, const QByteArray &ABytes)
{
    QSaveFile file(AFileName);
    auto fail = [&](const QString &reason) {
        file.cancelWriting();
        throw ETalvikError(QStringLiteral("The project could not be saved to \"%1\": %2. The file on disk is unchanged.")
                               .arg(QFileInfo(AFileName).fileName(), reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    constexpr qint64 chunk = 1 << 20;
    qint64 written = 0;
    while (written < ABytes.size()) {
        const qint64 n = std::min(chunk, qint64(ABytes.size()) - written);
        if (file.write(ABytes.constData() + written, n) != n)
            fail(file.errorString());
        written += n;
        if (WriteProbe()) {
            try {
                WriteProbe()(written);
            } catch (const std::exception &e) {
                fail(QString::fromUtf8(e.what()));
            }
        }
    }
    if (!file.commit())
        fail(file.errorString());
}
