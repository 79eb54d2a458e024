#pragma once
// The team's member and group lists as last fetched from the service, the
// signed-in user's company record, and every member, group, role and company
// request of the team network manager. The model owns each request it
// starts: freeing it drops the answers still on their way.
#include "pcommon/access/UBrimEnterpriseNetManager.h"

#include <QList>
#include <QObject>

#include <functional>

class TUserInfo;

// Shows a toast (not centred) on the active window of the team dialogs and
// keeps its text, so that tests can read what the user was told.
void ShowMemberToast(const QString &AText);
QString LastMemberToast();
void ClearLastMemberToast();

class TEnterpriseMemberManagerModel : public QObject
{
    Q_OBJECT
public:
    using TFailProc = std::function<void(const QString &)>;
    using TTextProc = std::function<void(const QString &)>;
    using TMembersProc = std::function<void(const QList<TEnterpriseMember> &)>;
    using TMemberProc = std::function<void(const TEnterpriseMember &)>;
    using TGroupsProc = std::function<void(const QList<TEnterpriseGroupInfo> &)>;

    explicit TEnterpriseMemberManagerModel(QObject *AOwner = nullptr);

    // The signed-in user (the user manager's, or the one tests set).
    static TUserInfo *CurrentUserInfo();
    static inline TUserInfo *UserForTests = nullptr;
    // The signed-in user's id as a number; 0 when nobody is signed in or the
    // id is no number, and 0 never matches a member.
    static qint64 SignedInUserID();
    static bool IsSignedInUser(const TEnterpriseMember &AMember);
    static bool SameMember(const TEnterpriseMember &A, const TEnterpriseMember &B);

    // Replaces the list; the signed-in user's entry sets that user's team
    // role and group (and the role every permission check uses).
    void RefreshMemberList(const QList<TEnterpriseMember> &AList);
    // Appends unless an entry equal in every field is there already.
    void AddMemberToList(const TEnterpriseMember &AMember);
    // Removes the first entry equal in every field.
    void RemoveMemberFromList(const TEnterpriseMember &AMember);
    // Replaces every entry with the member's id, or appends it.
    void SetMemberInfo(const TEnterpriseMember &AMember);

    TEnterpriseCompanyInfo CompanyInfo() const;
    void SetCompanyInfo(const TEnterpriseCompanyInfo &AInfo);
    QList<TEnterpriseMember> MemberArray() const { return FMemberList; }
    QList<TEnterpriseGroupInfo> Groups() const { return FGroups; }
    void SetGroups(const QList<TEnterpriseGroupInfo> &AGroups) { FGroups = AGroups; }

    void RequestMemberList(TMembersProc ASuccess, TFailProc AFail);
    void RequestGroups(TGroupsProc ASuccess, TFailProc AFail);
    void RequestGetInvitationLink(TTextProc ASuccess, TFailProc AFail);
    void RequestJoinTeam(const QString &ACode, TTextProc ASuccess, TFailProc AFail);
    void RequestMemberAdd(const TEnterpriseMember &AMemberInfo, TMemberProc ASuccess, TFailProc AFail);
    void RequestMemberRemove(const TEnterpriseMember &AMemberInfo, TTextProc ASuccess, TFailProc AFail);
    void RequestMemberEditInfo(const TEnterpriseMember &AMemberInfo, TTextProc ASuccess, TFailProc AFail);
    void RequestSetRole(const TEnterpriseMember &AMemberInfo, TTextProc ASuccess, TFailProc AFail);
    void RequestSetManager(const TEnterpriseMember &AMember, TTextProc ASuccess, TFailProc AFail);
    void RequestCancelManager(const TEnterpriseMember &AMember, TTextProc ASuccess, TFailProc AFail);
    void RequestCompanyEditInfo(const TEnterpriseCompanyInfo &ACompanyInfo, TTextProc ASuccess, TFailProc AFail);
    void RequestGroupSetMember(const TEnterpriseMember &AMember, const TEnterpriseGroupInfo &AGroup, TTextProc ASuccess,
                               TFailProc AFail);

private:
    QList<TEnterpriseMember> FMemberList;
    QList<TEnterpriseGroupInfo> FGroups;
};
