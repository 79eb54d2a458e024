#pragma once
// The request layer of page-wise synchronisation of a team project: check,
// pull, merge and the first push, page locks and the new-version question.
// It knows nothing of the open document: it sends files and identifiers its
// caller prepared, reads the replies into the records of UEnterpriseTypes.h
// and hands them to callbacks on the UI thread. Every operation returns at
// once and keeps no state; its callbacks are dropped when the owner goes.
//
// Packages the service hands out are checked before a callback sees them:
// at most MaxPackageBytes, a ZIP archive whose entry names are those of the
// project container's layout, else the whole package is refused.
#include "team/data/UEnterpriseTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QBuffer;

class TBrimEnterpriseSync
{
public:
    // Runs instead of the success toast after a sync; passed through untouched.
    using TPublishProc = std::function<void()>;
    // (check record, the uploaded index file, outcome, the publish procedure
    // that was passed in). Code 2: the project is already in sync.
    using TCheckProc = std::function<void(const TSyncCheckInfo &ACheckInfo, const QString &AFilePath,
                                          const TEnterpriseCallBackInfo &AInfo, const TPublishProc &APublishProc)>;
    // (package or index at position 0, or null; whether it is a whole index
    // document; outcome). The stream lives only while the callback runs.
    using TDownloadProc =
        std::function<void(QBuffer *AStream, bool AIsIndexFile, const TEnterpriseCallBackInfo &AInfo)>;
    // (the project's sync ID, the index document or null, outcome).
    using TIndexProc =
        std::function<void(const QString &AProjectSyncID, QBuffer *AStream, const TEnterpriseCallBackInfo &AInfo)>;
    // (the comma-separated page IDs that were sent, outcome).
    using TLockProc = std::function<void(const QString &APagesID, const TEnterpriseCallBackInfo &AInfo)>;
    // (the locks, empty on failure; outcome). The list lives only while the
    // callback runs.
    using TLockListProc =
        std::function<void(const QList<TEnterprisePageLockInfo> &ALocks, const TEnterpriseCallBackInfo &AInfo)>;
    // (whether the service has a newer version, outcome).
    using TNewVersionProc = std::function<void(bool AHasNewerVersion, const TEnterpriseCallBackInfo &AInfo)>;

    // The largest package, index or pushed-project reply taken into memory.
    static constexpr qint64 MaxPackageBytes = 256LL * 1024 * 1024;

    TBrimEnterpriseSync() = default;

    // POST "/coprojectsync/check": "file" (the index copy), "id".
    void Check(QObject *AComponent, const QString &AFilePath, const QString &AProjectSyncID, TCheckProc ACheckProc,
               TPublishProc APublishProc = {});
    // POST "/coprojectsync/pull": "id", "message", "baseVersion", "choose",
    // "diff" (file); the reply's patch (or index) is downloaded.
    void GetPages(QObject *AComponent, const QString &AProjectSyncID, const QString &AComments,
                  const QString &AChoose, int ABaseVersion, const QString &ADiffFilePath, TDownloadProc ADownloadProc);
    // POST "/coprojectsync/merge": as GetPages plus "file", the patch
    // package; no file part when APathFilePath names no file.
    void Merge(QObject *AComponent, const QString &AProjectSyncID, const QString &AComments, const QString &AChoose,
               int ABaseVersion, const QString &ADiffFilePath, const QString &APathFilePath,
               TDownloadProc ADownloadProc);
    // POST "/coprojectsync/push": "file" (the whole project), "message"; the
    // reply's index is downloaded. A reply without "indexURL" fails with
    // "Failed to upload file.".
    void Push(QObject *AComponent, const QString &AComments, const QString &AFilePath, TIndexProc AUpdateIndexProc);
    // POST "/coprojectlock/lock" and "/coprojectlock/freelock": "id", "pageIDs".
    void LockPage(QObject *AComponent, const QString &AProjectSyncID, const QString &APagesID,
                  TLockProc ACallBackProc);
    void UnLockPage(QObject *AComponent, const QString &AProjectSyncID, const QString &APagesID,
                    TLockProc ACallBackProc);
    // GET "/coprojectsync/hasnewerversion": "id", "version".
    void CheckNewVersion(QObject *AComponent, const QString &AProjectSyncID, int AProjectVersion,
                         TNewVersionProc ACallBackProc);
    // GET "/coprojectlock/getlocks": "id".
    void GetPagesLockInfo(QObject *AComponent, const QString &AProjectSyncID, TLockListProc ACallBackProc);

    // Reply readers (also used by tests).
    // The "payload" of a check reply; an empty record for a missing payload.
    static TSyncCheckInfo ParseCheckPayload(const QJsonObject &APayload);
    // The top-level "locks" array of a lock list reply.
    static QList<TEnterprisePageLockInfo> ParseLockList(const QJsonObject &AReply);

    // The "diff" file: "page"/"master" each with "local" and "remote", each
    // with "add", "update", "remove". Written through a temporary file;
    // false with the reason when it could not be written.
    static bool WriteDiffFile(const QString &AFileName, const TSyncInfo &APageLocal, const TSyncInfo &APageRemote,
                              const TSyncInfo &AMasterLocal, const TSyncInfo &AMasterRemote,
                              QString *AError = nullptr);
    static QJsonObject DiffJson(const TSyncInfo &APageLocal, const TSyncInfo &APageRemote,
                                const TSyncInfo &AMasterLocal, const TSyncInfo &AMasterRemote);

    // The lists a synchronisation sends and applies. Without a conflict they
    // are the plain lists; with one, each of add, update and remove is the
    // plain list followed by the chosen side's entries not yet in it.
    static TSyncInfo UnionSyncInfo(const TSyncInfo &APlain, const TSyncInfo &ASide);
    struct TChosenLists
    {
        TSyncInfo PageLocal, PageRemote, MasterLocal, MasterRemote;
    };
    static TChosenLists ChooseLists(const TSyncCheckInfo &ACheck, bool AMine);

    // An entry name of the project container's layout: "Main.blk",
    // "BBX/<GUID>.bbx", "Master/<GUID>.bbx", or a plain file name inside the
    // image or thumbnail folder. Anything else ("../x", "/abs",
    // "BBX/../../y", back slashes, other folders) is refused.
    static bool IsPackageEntryName(const QString &AName);
    // Empty when the bytes are a package to take (a ZIP archive of at most
    // MaxPackageBytes whose every entry has a layout name), else the reason.
    static QString CheckPackage(const QByteArray &ABytes);
    // Empty when the bytes are an index document (XML, at most MaxPackageBytes).
    static QString CheckIndexDocument(const QByteArray &ABytes);
};
