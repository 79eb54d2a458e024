#pragma once
// Personal cloud copies of projects. Every upload stores a version: the list
// of the project file's entries with their MD5 digests, the entries' bytes
// kept once per digest below "cloud/<account>/". A client sends the digest
// list of its file; the version whose list equals it, or else the version
// that shares the most entries with it, is the base the file grew from.
// Entries that differ from the base travel up; entries in which the newest
// version differs from the base travel down as a patch archive, handed out
// at an address that expires.
#include "ServiceCore.h"
#include "ServiceRequest.h"
#include "ServiceZip.h"

#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

namespace brimservice {

// One version's entries: name to upper-case MD5.
using TCloudManifest = QMap<QString, QString>;

// What the lists tell of a version from its index, read once when it is
// stored (never from the stored index on every list).
struct TCloudIndexFacts
{
    QString Version;
    QString PageVersion;
    QString Platform = QStringLiteral("MtMobile");
    int PageCount = 0;
};

struct TCloudVersion
{
    int Number = 0;
    qint64 CreatedAt = 0;
    int PageCount = 0;
    QString Comment;
    TCloudManifest Manifest;
    QString Facts; // TCloudIndexFacts as text; empty for versions stored before they were kept
};


class TCloudService
{
public:
    // The largest patch an upload may carry, and what its entries may hold
    // once inflated.
    static constexpr qint64 MaxPatchBytes = 256LL * 1024 * 1024;
    static constexpr qint64 MaxInflatedBytes = 1024LL * 1024 * 1024;
    static constexpr int MaxEntries = 20000;
    static constexpr TZipBudget ProjectZipBudget{MaxInflatedBytes, MaxEntries};
    // How long a download address of a patch stays valid.
    static constexpr qint64 PatchLifetimeMs = 10LL * 60 * 1000;

    explicit TCloudService(TServiceCore &ACore);

    // True for the endpoints this service answers ("/sync/preSync", ...).
    static bool Handles(const QString &AEndpoint);
    TServiceResult Answer(const QString &AEndpoint, const TServiceRequest &ARequest, const TClientInfo &AClient);

    TServiceResult PreSync(const QString &AToken, const QString &ALocalId, const QString &ATitle,
                           const QString &AIndex);
    TServiceResult Push(const QString &AToken, const QString &ALocalId, const QString &ATitle,
                        const QString &ADiff, const QString &AComment, const QByteArray &APatch);
    TServiceResult Pull(const QString &AToken, const QString &ALocalId, const QString &ADiff,
                        const TClientInfo &AClient);
    TServiceResult Exists(const QString &AToken, const QString &ALocalId);
    // The patch handed out by Pull; none once it has expired.
    std::optional<TServedFile> PatchFile(const QString &AKey);

    // The account's projects with their publish state ("projects").
    TServiceResult List(const QString &AToken, const TClientInfo &AClient);
    // Publishing keeps a random share key (the address), a view code and an
    // optional share password per project; AID is the cloud ID.
    TServiceResult Publish(const QString &AToken, const QString &AID, const TClientInfo &AClient);
    TServiceResult UnPublish(const QString &AToken, const QString &AID);
    TServiceResult SetPassword(const QString &AToken, const QString &AID, const QString &APassword);
    TServiceResult SetConfig(const QString &AToken, const QString &AID, const QString &AConfig);
    TServiceResult ResetShareInfo(const QString &AToken, const QString &AID, const TClientInfo &AClient);
    TServiceResult Delete(const QString &AToken, const QString &AID);
    // A download address of the newest version's project file.
    TServiceResult Download(const QString &AToken, const QString &AID, const TClientInfo &AClient);
    // The versions, newest first, each with a download address.
    TServiceResult Revisions(const QString &AToken, const QString &AID, const TClientInfo &AClient);
    // A picture for the published demo (PNG, JPEG, GIF, BMP or ICO).
    TServiceResult UploadImage(const QString &AToken, const QByteArray &ABytes, const TClientInfo &AClient);
    // Review invitations: every address of an account gets a notice; the
    // addresses are kept as the sender's recent contacts.
    TServiceResult NotifyReview(const QString &AToken, const QString &AID, const QString &AEmails,
                                const QString &AMessage, const TClientInfo &AClient);
    // The sender's recent review addresses, newest first ("contacts").
    TServiceResult Contacts(const QString &AToken);
    // Keeps the addresses as the account's most recent contacts.
    bool AddContacts(qint64 AAccountId, const QStringList &AEmails);
    static constexpr int MaxReviewAddresses = 50;

    // The project file of a download address; none once it has expired.
    std::optional<TServedFile> DownloadFile(const QString &AKey);

    // A published project as its share address shows it.
    struct TShareInfo
    {
        QString ProjectId;
        QString Title;
        QString Password;
        int PageCount = 0;
        int Version = 0;
        qint64 AccountId = 0;
        QString Config; // the stored publish settings (JSON text)
    };
    std::optional<TShareInfo> Share(const QString &AShareKey);
    // The project file of a version, built from its stored entries into a
    // temporary file.
    std::optional<TServedFile> VersionFile(qint64 AAccountId, const QString &AProjectId, int ANumber);

    static constexpr qint64 MaxImageBytes = 2LL * 1024 * 1024;
    static constexpr qint64 DownloadLifetimeMs = 10LL * 60 * 1000;

    // The versions of an account's project, oldest first (tests, admin).
    QList<TCloudVersion> Versions(qint64 AAccountId, const QString &ALocalId);

    // The base of a manifest among the versions: the one equal to it, else
    // the one sharing the most entries (on a tie the one holding fewer
    // entries the manifest lacks, then the newer); -1 for none.
    static int BaseVersionIndex(const QList<TCloudVersion> &AVersions, const TCloudManifest &AManifest);
    // True for an entry name of a project container: relative, "/"
    // separated, without "..", backslashes or drive letters.
    static bool IsSafeEntryName(const QString &AName);

private:
    bool EnsureSchema();
    // The account's project of a cloud ID with its local ID.
    std::optional<QString> LocalIdOf(qint64 AAccountId, const QString &AID);
    QList<TCloudVersion> VersionsOf(const QString &AProjectId);
    QString NewDownloadURL(qint64 AAccountId, const QString &AProjectId, int ANumber, const TClientInfo &AClient);
    QString ShareURLOf(const QString &AShareKey, const TClientInfo &AClient) const;
    bool EnsurePublishRow(const QString &AProjectId, bool AMobile);
    bool SetPublishValue(const QString &AProjectId, const char *AColumn, const QVariant &AValue);
    std::optional<QString> ProjectId(qint64 AAccountId, const QString &ALocalId);
    bool StoreVersion(const QString &AProjectId, const TCloudVersion &AVersion);
    QString EntryKey(qint64 AAccountId, const QString &AMd5) const;
    // The facts of a version, read from its stored index (a piece at a
    // time) and kept when the version has none yet.
    TCloudIndexFacts FactsOf(qint64 AAccountId, const QString &AProjectId, const TCloudVersion &AVersion);
    void DropExpiredPatches();

    TServiceCore &FCore;
    bool FSchemaReady = false;
};

} // namespace brimservice
