#pragma once
// Team projects kept by the service: the project (owner, team, title,
// publish data), its contributors, every revision as a whole project file,
// the version at which each page or master last changed, and the page locks.
//
// Synchronisation works on the project's index ("Main.blk"): its
// "enterprise" syncversion is the revision the client's copy is based on,
// nodes marked ismodified are the client's changes and nodes stored above
// that revision are the others' changes; a node in both is a conflict. A
// merge stores the next revision and answers with the new index and the
// entries the client takes. Files leave the service only at random download
// addresses that expire.
//
// Only contributors, or team members whose role the permission table allows
// the action, act on a project; creating one needs that of the team role.
#include "ServiceCloud.h"
#include "ServiceCore.h"
#include "ServiceRequest.h"
#include "ServiceTeams.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brimservice {

struct TTeamProjectRow
{
    QString Id;
    QString Title;
    qint64 OwnerId = 0;
    qint64 TeamId = 0;
    int Version = 0;
    QString Platform;
    qint64 CreatedAt = 0;
    qint64 UpdatedAt = 0;
    bool Published = false;
    QString ShareKey;
    QString ViewCode;
    QString Password;
};

class TTeamProjectService
{
public:
    // The largest project file, patch or index taken, and its entries inflated.
    static constexpr qint64 MaxProjectBytes = 256LL * 1024 * 1024;
    static constexpr qint64 MaxDiffBytes = 4LL * 1024 * 1024;
    static constexpr qint64 DownloadLifetimeMs = 10LL * 60 * 1000;
    // An index nests its elements at most this deep and holds at most this many.
    static constexpr int MaxIndexDepth = 256;
    static constexpr int MaxIndexElements = 200000;
    // Characters of a view code (five random bits each).
    static constexpr int ViewCodeLength = 10;

    // Contributors added and review addresses become the caller's recent
    // contacts of ACloud.
    TTeamProjectService(TServiceCore &ACore, TTeamService &ATeams, TCloudService &ACloud);

    static bool Handles(const QString &AEndpoint);
    // Replies whose data stands beside "code" and "message".
    static bool IsTopLevelReply(const QString &AEndpoint);
    // The team sync requests that carry a project file or a diff.
    static bool IsUpload(const QString &AEndpoint);
    TServiceResult Answer(const QString &AEndpoint, const TServiceRequest &ARequest, const TClientInfo &AClient);
    // True when the ID names a stored team project (review notices).
    bool IsProject(const QString &AID);

    // The bytes of a download address; none once it has expired.
    std::optional<TServedFile> DownloadFile(const QString &AKey);
    // A published project's share page data.
    std::optional<TCloudService::TShareInfo> Share(const QString &AShareKey);
    std::optional<QByteArray> ProjectFile(const QString &AProjectId, int AVersion);
    // The same as a reply sends it.
    std::optional<TServedFile> ServedProjectFile(const QString &AProjectId, int AVersion);

    // Administration and tests.
    QList<TTeamProjectRow> Projects();
    std::optional<TTeamProjectRow> Project(const QString &AId);
    // node ID to (version, deleted)
    QHash<QString, QPair<int, bool>> NodeVersions(const QString &AId);

    // An entry name of the project layout that a package may carry.
    static bool IsLayoutEntryName(const QString &AName);
    // The layout and the project's settings: what a whole project file holds.
    static bool IsProjectEntryName(const QString &AName);

private:
    bool EnsureSchema();
    QString NewDownloadURL(const QString &AProjectId, const QByteArray &ABytes, const TClientInfo &AClient);
    bool AddContributor(const QString &AProjectId, qint64 AAccountId);
    bool IsContributor(const QString &AProjectId, qint64 AAccountId);
    // AWrites: the request changes the project (a guest of the team only reads).
    bool Allowed(const TTeamProjectRow &AProject, qint64 AAccountId, TOperationName AOperation, bool AWrites);
    static bool TakesPartInProjects(TEnterpriseRole ARole);
    // Why the account may not change the page (another member holds its
    // lock); empty when it may.
    QString LockRefusal(const TAccount &AAccount, const TTeamProjectRow &AProject, const QString &APageId);
    std::optional<TZipEntries> Container(const QString &AProjectId, int AVersion);
    bool StoreRevision(const TTeamProjectRow &AProject, int AVersion, qint64 AAuthor, const QString &AMessage,
                       const QHash<QString, QByteArray> &AEntries);

    TServiceResult Push(const TAccount &AAccount, const TServiceRequest &ARequest, const TClientInfo &AClient);
    TServiceResult Fetch(const TAccount &AAccount, const QString &ACode, const TClientInfo &AClient);
    TServiceResult Check(const TTeamProjectRow &AProject, const TServiceRequest &ARequest, const TClientInfo &AClient);
    TServiceResult Pull(const TTeamProjectRow &AProject, const TServiceRequest &ARequest, const TClientInfo &AClient);
    TServiceResult Merge(const TAccount &AAccount, const TTeamProjectRow &AProject, const TServiceRequest &ARequest,
                         const TClientInfo &AClient);
    TServiceResult Lock(const TAccount &AAccount, const TTeamProjectRow &AProject, const QString &APageIDs);
    TServiceResult Unlock(const TAccount &AAccount, const TTeamProjectRow &AProject, const QString &APageIDs);
    TServiceResult Locks(const TTeamProjectRow &AProject);
    TServiceResult Contributors(const TAccount &AAccount, const TTeamProjectRow &AProject);
    TServiceResult AddContributors(const TAccount &AAccount, const TTeamProjectRow &AProject, const QString &AEmails);
    TServiceResult RemoveContributors(const TAccount &AAccount, const TTeamProjectRow &AProject,
                                      const QString &AEmails);
    TServiceResult ChangeOwner(const TTeamProjectRow &AProject, const QString &AUserId);
    TServiceResult Revisions(const TTeamProjectRow &AProject, const TClientInfo &AClient);
    TServiceResult Publish(const TTeamProjectRow &AProject, bool APublish, const TClientInfo &AClient);
    TServiceResult ResetShare(const TTeamProjectRow &AProject, const TClientInfo &AClient);
    TServiceResult List(const TAccount &AAccount, const TClientInfo &AClient);
    TServiceResult Remove(const TTeamProjectRow &AProject);
    TServiceResult Review(const TAccount &AAccount, const TTeamProjectRow &AProject, const QString &AContent,
                          const QString &AEmails, const TClientInfo &AClient);
    TServiceResult SetContactName(const TAccount &AAccount, const QString &AEmail, const QString &AName);
    QString ShareURLOf(const TTeamProjectRow &AProject, const TClientInfo &AClient) const;
    QJsonObject ProjectJson(const TTeamProjectRow &AProject, qint64 AAccountId, const TClientInfo &AClient) const;

    TServiceCore &FCore;
    TTeamService &FTeams;
    TCloudService &FCloud;
    bool FSchemaReady = false;
};

} // namespace brimservice
