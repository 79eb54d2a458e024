#pragma once
// The HTML prototype at a share address. When the program publishes a
// project it uploads the HTML package it builds; the share address then
// serves that package with the project's stored publish settings. A share
// password is checked here: the package lives below an access token that
// only a visitor who typed the password is sent to (a digest of the password
// under a secret of the package, so a new password or a new package ends
// the old addresses). Every member goes out under a sandboxing
// Content-Security-Policy: the prototype's scripts run in an origin of
// their own and reach none of the service's pages.
#include "ServiceCloud.h"
#include "ServiceCore.h"
#include "ServiceHttpConnection.h"
#include "ServiceRequest.h"
#include "ServiceZip.h"

#include <QString>

#include <optional>

namespace brimservice {

class TTeamProjectService;

class TSharePackageService
{
public:
    static constexpr qint64 MaxPackageBytes = 64LL * 1024 * 1024;
    static constexpr TZipBudget PackageZipBudget{512LL * 1024 * 1024, 20000};

    TSharePackageService(TServiceCore &ACore, TCloudService &ACloud, TTeamProjectService &ATeamProjects);

    // "/sync/sharepackage" (a cloud project, "ID") and
    // "/coprojectsync/sharepackage" (a team project, "id"), with the package
    // as the file part "file".
    static bool Handles(const QString &AEndpoint);
    // Publishes the project as its publish request does (so only who may
    // publish it uploads) and keeps the package; answers what publishing
    // answers.
    TServiceResult Upload(const QString &AEndpoint, const TServiceRequest &ARequest, const TClientInfo &AClient);

    // A project is gone: its package goes with it, files and all.
    void ProjectRemoved(bool ATeam, const QString &AProjectId);

    // The address of the package's first page, with its access token; none
    // without a package. Only for a visitor who has passed the share's
    // password (or when it has none).
    std::optional<QString> EntryPath(const QString &AShareKey);
    // A member of the package: ARest is "<token>/<member>" below the share
    // key's address; 404 for anything but a member of the package behind a
    // valid token.
    THttpReply Member(const QString &AShareKey, const QString &ARest, const TClientInfo &AClient);

    // The player settings of a stored publish configuration, only the
    // members and forms the player reads; none for a damaged text.
    static std::optional<QByteArray> PlayerConfigScript(const QString &AConfig);
    // The headers every member goes out with.
    static QList<QPair<QByteArray, QByteArray>> PackageHeaders(bool ACacheable);

private:
    struct TShare
    {
        QString Scope; // "cloud" or "team"
        TCloudService::TShareInfo Info;
    };
    struct TPackage
    {
        QString Id;
        QByteArray Salt;
    };
    bool EnsureSchema();
    std::optional<TShare> ShareOf(const QString &AShareKey);
    std::optional<TPackage> PackageOf(const TShare &AShare);
    static QString AccessToken(const TPackage &APackage, const QString &AShareKey, const QString &APassword);
    static QString MemberKey(const QString &APackageId, const QString &AName);
    bool RemovePackageFiles(const QString &APackageId);

    TServiceCore &FCore;
    TCloudService &FCloud;
    TTeamProjectService &FTeamProjects;
    bool FSchemaReady = false;
};

} // namespace brimservice
