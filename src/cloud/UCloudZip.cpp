/*
 * Lists the digests of a project archive's entries, packs chosen entries into a patch archive, and
 * merges a downloaded patch over a local project. Archives are handled as bytes in memory;
 * MakePatchFile alone writes to disk. Meger works in a fixed order: it checks entry names and
 * sizes, upgrades old pages through UpgradePatch, writes patch entries ahead of local ones so that
 * the patch wins, and passes the result through CheckProject before returning it. The
 * inflated-size limit is the state shared between calls. Detailed causes go to an error report,
 * while callers mostly get a general message.
 */
#include "cloud/UCloudZip.h"

#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UComDataUpdateManager.h"
#include "pcommon/pages/UBrimDocumentReader.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSaveFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <pugixml.hpp>

namespace {

QString CloudZipErrorText(const std::exception &AError)
{
    if (const auto *e = dynamic_cast<const EBrimError *>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Without a project UI the report is dropped, so error paths may call this in a process that has
// none.
void CloudZipReport(const QString &AMethod, const QString &AText)
{
    if (IProjectUserInterface *ui = ProjectUI())
        ui->SubmitErrorReport(AMethod, AText);
}

qint64 GCloudMaxPatchInflatedBytes = 1024LL * 1024 * 1024;

// A folder is told by its trailing separator alone, in either slash style.
bool CloudIsFolderEntry(const QString &AName)
{
    return AName.endsWith(QLatin1Char('/')) || AName.endsWith(QLatin1Char('\\'));
}

} // namespace

qint64 TZIPManager::MaxPatchInflatedBytes()
{
    return GCloudMaxPatchInflatedBytes;
}

// Zero or a negative value brings back the 1 GiB default, so a lowered limit is undone by passing
// 0.
void TZIPManager::SetMaxPatchInflatedBytes(qint64 AValue)
{
    GCloudMaxPatchInflatedBytes = AValue > 0 ? AValue : 1024LL * 1024 * 1024;
}

// Guards against names that would leave the container. "pages/a.bbx" passes; "/a", "../a", "a//b"
// and "C:x" fail. A folder name such as "pages/" fails too, because its last part is empty, so
// callers skip folder entries before asking.
bool TZIPManager::IsContainerEntryName(const QString &AName)
{
    // The 400 counts UTF-16 units, not bytes. The colon rules out drive letters.
    if (AName.isEmpty() || AName.size() > 400 || AName.startsWith(QLatin1Char('/'))
        || AName.contains(QLatin1Char('\\')) || AName.contains(QLatin1Char(':')))
        return false;
    for (const QChar c : AName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    // split keeps empty parts, so "a//b" gives "a", "" and "b" and is refused. Dots are judged per
    // whole part: "a..b" is an ordinary name.
    for (const QString &part : AName.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// Matches the folder text anywhere in the name and in either case, not just as a prefix.
bool TZIPManager::IsThumbEntry(const QString &AName)
{
    return AName.contains(BrimThumbFolder, Qt::CaseInsensitive);
}

// Digests cover each entry's content rather than its packed form, so repacking a file with the
// same contents gives the same digests.
QString TZIPManager::RetrievalMD5(const QByteArray &AFile, QString *AName, QString *AID)
{
    try {
        TBrimZipFile zip;
        zip.Open(AFile, false);
        QJsonArray list;
        // Every entry but folders travels, the page thumbnails too: the cloud
        // copy is the whole project.
        for (const QString &name : zip.FileNames()) {
            if (CloudIsFolderEntry(name))
                continue;
            const QByteArray bytes = zip.Read(name);
            list.append(QJsonObject{
                {"name", name},
                {"MD5", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()).toUpper()}});
        }
        // The index is loaded even when both output pointers are null: a file whose index cannot
        // be parsed must fail here instead of yielding a list.
        pugi::xml_document index;
        QString error;
        if (!LoadXmlDocument(index, zip.Read(BrimMainIndexEntry), &error))
            throw ETalvikError(error);
        if (AName)
            *AName = ReadAttrStr(index.document_element(), QStringLiteral("name"));
        if (AID)
            *AID = ReadAttrStr(index.document_element(), QStringLiteral("ID"));
        return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    } catch (const std::exception &e) {
        CloudZipReport(QStringLiteral("TZIPManager.RetrievalMD5"), QStringLiteral("Get MD5 error : ") + CloudZipErrorText(e));
        throw ETalvikError(MessageStrs[msgCloudFileIndexError]);
    }
}

void TZIPManager::MakePatchFile(const QByteArray &AFile, const QStringList &ANames, const QString &ATarget)
{
    try {
        TBrimZipFile source;
        source.Open(AFile, false);
        TBrimZipFile patch;
        patch.Open(QByteArray(), true);
        // Unsuitable names and names the file lacks are skipped without an error, so the patch may
        // hold fewer entries than were asked for, or none.
        for (const QString &name : ANames)
            if (IsContainerEntryName(name) && source.IsExist(name))
                patch.Write(name, source.Read(name));
        QByteArray bytes = patch.Close();
        // An end record on its own, 4 signature bytes and 18 zero bytes, is a complete 22-byte ZIP
        // that readers can open as empty.
        if (bytes.isEmpty()) // an archive without entries
            bytes = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        // The conditions run left to right, so a failed open or a short write skips the commit.
        TAtomicSaveFile file(ATarget);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw EInOutError(file.errorString());
    } catch (const std::exception &e) {
        CloudZipReport(QStringLiteral("TZIPManager.MakePatchFile"), CloudZipErrorText(e));
        throw ETalvikError(MessageStrs[msgCloudExtractPatchError]);
    }
}

// The result holds just the pages that needed an upgrade; for a name that is absent the caller
// uses the patch's own bytes.
QHash<QString, QByteArray> TZIPManager::UpgradePatch(const QByteArray &APatch)
{
    TBrimZipFile patch;
    patch.Open(APatch, false);
    QHash<QString, QByteArray> result;
    for (const QString &name : patch.FileNames()) {
        if (!name.endsWith(QLatin1String(".bbx"), Qt::CaseInsensitive))
            continue;
        const QByteArray bytes = patch.Read(name);
        pugi::xml_document page;
        QString error;
        // XML that loads but has no root element is refused as well, since there would be no
        // version to read.
        if (!LoadXmlDocument(page, bytes, &error) || !page.document_element())
            throw ETalvikError(QStringLiteral("The page \"%1\" of the patch cannot be read: %2").arg(name, error));
        // Pages of the current format stay byte for byte, so that their
        // digests still match the cloud's.
        const QString version = ReadAttrStr(page.document_element(), QStringLiteral("version"), QStringLiteral("1.0"));
        // A page without a version attribute counts as "1.0". Pages newer than the current format
        // are left alone too.
        if (CompareVersion(version, BrimPageFormatVersion) >= 0)
            continue;
        bool updated = false;
        result.insert(name, TComDataUpdateManager::UpgradePageBytes(bytes, updated));
    }
    return result;
}

QByteArray TZIPManager::Meger(const QByteArray &ALocal, const QByteArray &APatch, const QStringList &ARemoved)
{
    // Returns the exception instead of throwing it, so that each catch block visibly ends in a
    // throw.
    const auto mergeFailed = [](const std::exception &e) {
        CloudZipReport(QStringLiteral("TZIPManager.Meger"), QStringLiteral("Meger ZIP patch error : ") + CloudZipErrorText(e));
        return ETalvikError(MessageStrs[msgCloudMergerPatchError]);
    };
    QSet<QString> removed;
    try {
        TBrimZipFile patch;
        patch.Open(APatch, false);
        qint64 inflated = 0;
        // Sizes come from the entry list, so an oversized patch is refused before its entries are
        // read here. With a 1 GiB limit, entries of 600 MiB and 500 MiB fail at the second, where
        // the sum reaches 1100 MiB.
        for (const TBrimZipEntryInfo &e : patch.Entries()) {
            if (CloudIsFolderEntry(e.Name))
                continue;
            inflated += e.Size;
            if (!IsContainerEntryName(e.Name))
                throw ETalvikError(QStringLiteral("The patch holds an entry outside the project: ") + e.Name);
            if (inflated > MaxPatchInflatedBytes())
                throw ETalvikError(QStringLiteral("The patch is too large."));
        }
        for (const QString &name : ARemoved) {
            if (!IsContainerEntryName(name))
                throw ETalvikError(QStringLiteral("The patch removes an entry outside the project: ") + name);
            // Names are compared folded, so another spelling that folds alike cannot slip the
            // index past this check. A patch may still replace the index by carrying its own.
            if (TBrimZipFile::FoldName(name) == TBrimZipFile::FoldName(BrimMainIndexEntry))
                throw ETalvikError(QStringLiteral("The patch removes the project index."));
            removed.insert(TBrimZipFile::FoldName(name));
        }
    } catch (const std::exception &e) {
        throw mergeFailed(e);
    }
    // Pages written by an older program come to the current format before
    // they replace local ones; its failure is told as it is.
    QHash<QString, QByteArray> upgraded;
    try {
        upgraded = UpgradePatch(APatch);
    } catch (const std::exception &e) {
        CloudZipReport(QStringLiteral("TZIPManager.Meger"), QStringLiteral("Upgrade Patch error : ") + CloudZipErrorText(e));
        throw ETalvikError(CloudZipErrorText(e));
    }
    try {
        TBrimZipFile patch;
        patch.Open(APatch, false);
        TBrimZipFile merged;
        merged.Open(QByteArray(), true);
        // Folded names already written from the patch; the local pass consults them so that one
        // entry does not end up in the archive twice.
        QSet<QString> written;
        try {
            for (const QString &name : patch.FileNames()) {
                if (CloudIsFolderEntry(name))
                    continue;
                merged.Write(name, upgraded.contains(name) ? upgraded.value(name) : patch.Read(name));
                written.insert(TBrimZipFile::FoldName(name));
            }
        } catch (const std::exception &e) {
            // Reports which half of the merge failed, then rethrows to the outer catch, which
            // reports again and substitutes the general text.
            CloudZipReport(QStringLiteral("TZIPManager.Meger"), QStringLiteral("Meger patch to ZIP error : ") + CloudZipErrorText(e));
            throw;
        }
        try {
            TBrimZipFile local;
            local.Open(ALocal, false);
            for (const QString &name : local.FileNames()) {
                const QString folded = TBrimZipFile::FoldName(name);
                // Removal applies to local entries alone: a name that is both in the patch and in
                // the removed list stays, with the patch's content.
                if (CloudIsFolderEntry(name) || removed.contains(folded) || written.contains(folded))
                    continue;
                merged.Write(name, local.Read(name));
            }
        } catch (const std::exception &e) {
            CloudZipReport(QStringLiteral("TZIPManager.Meger"), QStringLiteral("Meger old source to ZIP error : ") + CloudZipErrorText(e));
            throw;
        }
        const QByteArray bytes = merged.Close();
        // Must precede the return, because the caller overwrites the project file with these
        // bytes.
        CheckProject(bytes);
        return bytes;
    } catch (const std::exception &e) {
        throw mergeFailed(e);
    }
}

void TZIPManager::CheckProject(const QByteArray &ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    TBrimDocument doc;
    doc.Open(buffer, omRead, QStringLiteral("check"));
    const QList<TBrimAbstractNode *> pages =
        doc.GetAllNodes(TNodeDataTypes{ndtPageData, ndtMasterPageData});
    int pageCount = 0;
    for (TBrimAbstractNode *node : pages) {
        // The cast relies on the node types requested above; widening that set means revisiting
        // it.
        auto *page = static_cast<TBrimAbstractPage *>(node);
        if (!page->AbstractPageDocument())
            throw ETalvikError(QStringLiteral("A page of the project cannot be read: ") + node->Title());
        // Master pages must be readable but do not count, so a project of masters alone is refused
        // below.
        if (node->NodeDataType() == ndtPageData)
            ++pageCount;
    }
    if (pageCount == 0)
        throw ETalvikError(QStringLiteral("The project has no pages."));
}
