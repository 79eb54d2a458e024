#pragma once
// The team's own requests to the service: members, roles and admins, the
// company data, the invitation link, groups, and the phone code of the
// registration. Each call reports through exactly one callback on the UI
// thread, or through none when its owner is freed first.
#include "UBrimEnterpriseType.h"

#include <QObject>

#include <functional>

class TBrimEnterpriseNetManager
{
public:
    using TFailProc = std::function<void(const QString &)>;
    using TTextProc = std::function<void(const QString &)>;
    using TMembersProc = std::function<void(const QList<TEnterpriseMember> &)>;
    using TMemberProc = std::function<void(const TEnterpriseMember &)>;
    using TGroupsProc = std::function<void(const QList<TEnterpriseGroupInfo> &)>;
    using TGroupProc = std::function<void(const TEnterpriseGroupInfo &)>;

    static TBrimEnterpriseNetManager &I();

    void GetMemberList(QObject *AOwner, TMembersProc ASuccess, TFailProc AFail);
    void AddMember(QObject *AOwner, const TEnterpriseMember &AInfo, TMemberProc ASuccess, TFailProc AFail);
    void GetInvitationLink(QObject *AOwner, TTextProc ASuccess, TFailProc AFail);
    // The signed-in account joins the team of an invitation code.
    void JoinTeam(QObject *AOwner, const QString &ACode, TTextProc ASuccess, TFailProc AFail);
    // The code of an invitation as the user pastes it: the link the team's
    // owner sent (its "code" query item) or the bare code; empty when neither.
    static QString InvitationCode(const QString &ALinkOrCode);
    void CompanyEditInfo(QObject *AOwner, const TEnterpriseCompanyInfo &AInfo, TTextProc ASuccess, TFailProc AFail);
    void RemoveMember(QObject *AOwner, const TEnterpriseMember &AInfo, TTextProc ASuccess, TFailProc AFail);
    void SetMemberInfo(QObject *AOwner, const TEnterpriseMember &AInfo, TTextProc ASuccess, TFailProc AFail);
    void SetMemberRole(QObject *AOwner, const TEnterpriseMember &AMember, TTextProc ASuccess, TFailProc AFail);
    void SetMemberManager(QObject *AOwner, const TEnterpriseMember &AInfo, TTextProc ASuccess, TFailProc AFail);
    void CancelMemberManager(QObject *AOwner, const TEnterpriseMember &AInfo, TTextProc ASuccess, TFailProc AFail);
    void GroupGetList(QObject *AOwner, TGroupsProc ASuccess, TFailProc AFail);
    void GroupAdd(QObject *AOwner, const TEnterpriseGroupInfo &AGroup, TGroupProc ASuccess, TFailProc AFail);
    void GroupRemove(QObject *AOwner, const TEnterpriseGroupInfo &AGroup, TTextProc ASuccess, TFailProc AFail);
    void GroupSetMember(QObject *AOwner, const TEnterpriseMember &AMember, const TEnterpriseGroupInfo &AGroup,
                        TTextProc ASuccess, TFailProc AFail);

    // ---- user library sharing (the library's cloud ID; members by e-mail)
    // The accounts the library is shared with, read from the reply's
    // top-level "users".
    void GetLibShareMemberList(QObject *AOwner, const QString &ALibServerID, TMembersProc ASuccess, TFailProc AFail);
    void LibAddMember(QObject *AOwner, const QString &ALibServerID, const QList<TEnterpriseMember> &AUserList,
                      TTextProc ASuccess, TFailProc AFail);
    void LibAddMemberByEmail(QObject *AOwner, const QString &ALibServerID, const QString &AEmail, TTextProc ASuccess,
                             TFailProc AFail);
    void LibRemoveMember(QObject *AOwner, const QString &ALibServerID, const QList<TEnterpriseMember> &AUserList,
                         TTextProc ASuccess, TFailProc AFail);
    // ---- end of user library sharing

    // Contributors of a team project.
    // The members of the payload's "contributors" and its "teamID" (0 when absent).
    using TProjectMembersProc = std::function<void(const QList<TEnterpriseMember> &, qint64 ATeamID)>;
    void GetProjectMembers(QObject *AOwner, const QString &AProjectServerID, TProjectMembersProc ASuccess,
                           TFailProc AFail);
    // "emails" is AEmail as given.
    void ProjectAddContributor(QObject *AOwner, const QString &AProjectID, const QString &AEmail, TTextProc ASuccess,
                               TFailProc AFail);
    // "emails" is the members' addresses joined by ",".
    void ProjectAddMember(QObject *AOwner, const QString &AProjectServerID, const QList<TEnterpriseMember> &AMember,
                          TTextProc ASuccess, TFailProc AFail);
    void ProjectRemoveMember(QObject *AOwner, const QString &AProjectServerID, const QList<TEnterpriseMember> &AMember,
                             TTextProc ASuccess, TFailProc AFail);
    // "userID" is the new owner's ID.
    void ProjectChangeOwner(QObject *AOwner, const QString &AProjectServerID, const TEnterpriseMember &AMember,
                            TTextProc ASuccess, TFailProc AFail);

    // Asks the service to send a text-message code to the phone (no login).
    void GetMobilePhoneCode(QObject *AOwner, const QString &APhone, TTextProc ASucceed, TFailProc AFail);
    // The same as an e-mail to the address, from a service that sends e-mail.
    void GetEmailCode(QObject *AOwner, const QString &AEmail, TTextProc ASucceed, TFailProc AFail);
};
