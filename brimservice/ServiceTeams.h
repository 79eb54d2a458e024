#pragma once
// Teams kept by the service: a team (its company data and invitation code),
// its groups and its members with their roles. Every request is decided by
// the caller's stored role with the program's own permission table; acting
// on another member needs both the caller's rule for the operation and its
// rule towards that member's role.
#include "ServiceCore.h"
#include "ServiceRequest.h"

#include "team/access/UOperationTypes.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brimservice {

// Reply code of a request the caller's role does not allow.
inline constexpr int scTeamRefused = 1010;
// How long an invitation code admits new members (ms); asking for the link
// after that issues a new code, and the old one admits nobody.
inline constexpr qint64 KTeamInviteLifetime = qint64(7) * 24 * 3600 * 1000;

struct TTeamRecord
{
    qint64 Id = 0;
    QString Name;
    QString Phone;
    QString HomePage;
    qint64 OwnerId = 0;
    QString InviteCode; // 24 hexadecimal digits
    qint64 CreatedAt = 0;
};

struct TTeamMembership
{
    qint64 TeamId = 0;
    qint64 AccountId = 0;
    TEnterpriseRole Role = erGuest;
    qint64 GroupId = 0;
};

class TTeamService
{
public:
    explicit TTeamService(TServiceCore &ACore);

    // True for the paths this service answers.
    static bool Handles(const QString &AEndpoint);
    TServiceResult Answer(const QString &AEndpoint, const TServiceRequest &ARequest, const TClientInfo &AClient);

    // Administration: a new team owned by an existing account in no team.
    TServiceResult CreateTeam(const QString &AName, const QString &AOwnerEmail);
    QList<TTeamRecord> Teams();
    std::optional<TTeamRecord> Team(qint64 AId);
    // The address a new member opens to join.
    static QString InvitationLink(const QString &ABase, const QString &ACode);

    // The team fields of the account's user-information reply ("teamRole",
    // "teamGroup" in the user object, "team" beside it).
    void AddUserTeamFields(qint64 AAccountId, QJsonObject &AUser, QJsonObject &APayload);

    std::optional<TTeamMembership> Membership(qint64 AAccountId);
    // The team's invitation code, a new one when the current has expired;
    // empty when it cannot be stored.
    QString CurrentInviteCode(qint64 ATeamId);

private:
    bool EnsureSchema();
    QList<TTeamMembership> Members(qint64 ATeamId);
    bool SetRole(qint64 AAccountId, TEnterpriseRole ARole);
    bool SetGroup(qint64 AAccountId, qint64 AGroupId);
    bool AddMembership(const TTeamMembership &AMember);
    // Ends the membership and every right that came with it.
    bool RemoveMembership(qint64 AAccountId, qint64 ATeamId);
    bool MadeByTeam(qint64 AAccountId, qint64 ATeamId);
    bool GroupBelongs(qint64 AGroupId, qint64 ATeamId);
    QString GroupName(qint64 AGroupId);
    qint64 NextId(const QString &ATable);
    // When the team's current code was issued (its creation for older teams).
    qint64 InviteIssuedAt(qint64 ATeamId);

    TServiceCore &FCore;
    bool FSchemaReady = false;
};

} // namespace brimservice
