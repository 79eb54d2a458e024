#pragma once
// The project file's side of a sync: the MD5 list of its entries, the patch
// archive of changed entries, and the merge of a downloaded patch. A merge
// never writes: it answers the merged bytes once they open as a project.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class TZIPManager
{
public:
    TZIPManager() = delete;

    // What a patch may hold once inflated (1 GB); tests set a smaller limit.
    static qint64 MaxPatchInflatedBytes();
    static void SetMaxPatchInflatedBytes(qint64 AValue);

    // The JSON array [{"name","MD5"}] of the file's entries in archive
    // order, without folders and thumbnails, digests in upper case. The
    // index's "name" and "ID" go to AName and AID. Raises ETalvikError
    // "Errors in file index." on a damaged file.
    static QString RetrievalMD5(const QByteArray &AFile, QString *AName = nullptr, QString *AID = nullptr);
    // A new archive at ATarget with the listed entries the file has (deflated,
    // in list order). Raises "Errors in extraction of patch package.".
    static void MakePatchFile(const QByteArray &AFile, const QStringList &ANames, const QString &ATarget);
    // The patch's entries, then the file's entries the patch lacks, leaving
    // out thumbnails and the removed names. Refuses (raising "Errors in
    // merging patch packages into the current project.") names outside the
    // container's form, a removal of "Main.blk", an oversized patch and a
    // result that does not open as a project with at least one page.
    // The patch's pages of an older format are upgraded first; a page the
    // upgrade cannot read raises its own text.
    static QByteArray Meger(const QByteArray &ALocal, const QByteArray &APatch, const QStringList &ARemoved);
    // The patch's page and master documents of an older format, upgraded
    // (by entry name); raises when one cannot be read.
    static QHash<QString, QByteArray> UpgradePatch(const QByteArray &APatch);
    // Raises when the bytes are no project whose index and every page read.
    static void CheckProject(const QByteArray &ABytes);

    // A relative "/" separated name without "..", backslashes or drive letters.
    static bool IsContainerEntryName(const QString &AName);
    static bool IsThumbEntry(const QString &AName);
};
