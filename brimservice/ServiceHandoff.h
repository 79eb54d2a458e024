#pragma once
// The design-handoff service: its own API under "/handoff/api/" with its own
// bearer tokens, signed into with an account's e-mail and login token. Every
// account has a personal team; more teams, members and project sets come
// from the command line. Uploaded project files are kept with their MD5
// digest, and each project has a page that opens with a one-time code.
#include "ServiceCore.h"
#include "ServiceRequest.h"

#include <QList>
#include <QString>

namespace brimservice {

struct THandoffTeam
{
    QString Id;
    QString Name;
    qint64 PersonalOf = 0; // the account whose personal team it is, 0 for others
};

struct THandoffApp
{
    QString Id;
    QString TeamId;
    QString ParentId; // the project set holding it, empty at the top
    QString Name;
    bool IsSet = false;
    QString AppType;
    bool IsPublic = false;
    QString ClientHash; // MD5 of the last upload, lower case
    QString FileKey;
    qint64 FileBytes = 0;
    qint64 UpdatedAt = 0;
};

class THandoffService
{
public:
    static constexpr qint64 MaxUploadBytes = 64LL * 1024 * 1024;
    static constexpr qint64 TokenLifetimeMs = 24LL * 3600 * 1000;
    static constexpr qint64 ViewCodeLifetimeMs = 60 * 1000;

    explicit THandoffService(TServiceCore &ACore);

    // One call of the API; APath is what follows "/handoff/api/".
    TServiceResult Call(const QString &APath, const TServiceRequest &ARequest);
    // The project page (HTML) for a project and a one-time code.
    QByteArray Page(const QString &AAppId, const QString &ACode);

    // Administration.
    std::optional<THandoffTeam> AddTeam(const QString &AName, QString *AError);
    bool AddMember(const QString &ATeamId, const QString &AEmail, QString *AError);
    std::optional<THandoffApp> AddApp(const QString &ATeamId, const QString &AName, bool AIsSet,
                                      const QString &AParentId, QString *AError);
    QList<THandoffTeam> Teams();
    QList<THandoffApp> Apps(const QString &ATeamId);
    // The personal team of an account, made on first need.
    std::optional<THandoffTeam> PersonalTeam(const TAccount &AAccount);

private:
    bool EnsureSchema();
    std::optional<TAccount> Authenticate(const TServiceRequest &ARequest);
    bool IsMember(const QString &ATeamId, qint64 AAccountId);
    std::optional<THandoffApp> App(const QString &AId);
    TServiceResult SignIn(const TServiceRequest &ARequest);
    TServiceResult TeamList(const TAccount &AAccount);
    TServiceResult AppList(const TAccount &AAccount, const QString &ATeamId);
    TServiceResult CreateApp(const TAccount &AAccount, const TServiceRequest &ARequest);
    TServiceResult ShouldUpdate(const TAccount &AAccount, const QString &AAppId, const TServiceRequest &ARequest);
    TServiceResult Import(const TAccount &AAccount, const QString &AAppId, const TServiceRequest &ARequest);
    TServiceResult ViewCode(const TAccount &AAccount, const QString &AAppId);

    TServiceCore &FCore;
    bool FSchemaReady = false;
};

} // namespace brimservice
