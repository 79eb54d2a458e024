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

#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QString>

#include <optional>

namespace brimservice {

// One version's entries: name to upper-case MD5.
using TCloudManifest = QMap<QString, QString>;

struct TCloudVersion
{
    int Number = 0;
    qint64 CreatedAt = 0;
    int PageCount = 0;
    QString Comment;
    TCloudManifest Manifest;
};

// The inflated entries of an archive held in memory within the limits of
// TCloudService (entry names checked); false for anything else.
bool ReadCloudZip(const QByteArray &ABytes, QHash<QString, QByteArray> &AEntries);
// A new deflated archive of the entries in the given order.
std::optional<QByteArray> WriteCloudZip(const QList<QPair<QString, QByteArray>> &AEntries);

class TCloudService
{
public:
    // The largest patch an upload may carry, and what its entries may hold
    // once inflated.
    static constexpr qint64 MaxPatchBytes = 256LL * 1024 * 1024;
    static constexpr qint64 MaxInflatedBytes = 1024LL * 1024 * 1024;
    static constexpr int MaxEntries = 20000;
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
    // The bytes of a patch handed out by Pull; none once it has expired.
    std::optional<QByteArray> PatchFile(const QString &AKey);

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
    std::optional<QString> ProjectId(qint64 AAccountId, const QString &ALocalId);
    bool StoreVersion(const QString &AProjectId, const TCloudVersion &AVersion);
    QString EntryKey(qint64 AAccountId, const QString &AMd5) const;
    int PageCountOf(qint64 AAccountId, const TCloudManifest &AManifest);
    void DropExpiredPatches();

    TServiceCore &FCore;
    bool FSchemaReady = false;
};

} // namespace brimservice
