/*
 * Keeps the team's member and group lists in memory and passes requests to the shared team network
 * manager. No request writes to the lists itself: the caller's success callback has to hand the
 * result to RefreshMemberList, SetGroups or one of the list edits. CurrentUserInfo is the one
 * place that decides who is signed in, so the list refresh, the company record and the id checks
 * see the same user, in tests too. The toast functions share one string for the whole process.
 */
#include "UEnterpriseMemberModel.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/access/UUserManager.h"

namespace {
// The string is created on first use and returned by reference, so writers and readers work on the
// same object.
QString &MemberToastText()
{
    static QString text;
    return text;
}
} // namespace

void ShowMemberToast(const QString &AText)
{
    // The text is stored before the empty check, so an empty call wipes the remembered toast and
    // shows nothing.
    MemberToastText() = AText;
    if (!AText.isEmpty())
        TToast::ShowToast(AText, false);
}

QString LastMemberToast()
{
    return MemberToastText();
}

void ClearLastMemberToast()
{
    MemberToastText().clear();
}

TEnterpriseMemberManagerModel::TEnterpriseMemberManagerModel(QObject *AOwner) : QObject(AOwner) {}

TUserInfo *TEnterpriseMemberManagerModel::CurrentUserInfo()
{
    // A test user wins even when the user manager has somebody signed in.
    if (UserForTests)
        return UserForTests;
    // The instance is checked first, so that I() is not called without a manager. Callers must
    // expect null.
    return TUserManager::HasInstance() ? TUserManager::I().CurrentUser() : nullptr;
}

qint64 TEnterpriseMemberManagerModel::SignedInUserID()
{
    TUserInfo *user = CurrentUserInfo();
    if (!user)
        return 0;
    bool ok = false;
    // The whole trimmed text must be a decimal number: " 42 " gives 42, "42a" and an empty id
    // fail, and "-5" parses but is turned down by the check for a positive id. All refused ids
    // become 0.
    const qint64 id = user->ID().trimmed().toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

bool TEnterpriseMemberManagerModel::IsSignedInUser(const TEnterpriseMember &AMember)
{
    const qint64 self = SignedInUserID();
    // Without the test for 0, a member whose id is 0 would pass as the signed-in user while nobody
    // is signed in.
    return self != 0 && AMember.FID == self;
}

bool TEnterpriseMemberManagerModel::SameMember(const TEnterpriseMember &A, const TEnterpriseMember &B)
{
    // Records with one id but, say, different roles count as different here. AddMemberToList can
    // therefore hold the same id twice, and RemoveMemberFromList misses an entry that was edited
    // meanwhile; to update by id, use SetMemberInfo.
    return A.FID == B.FID && A.FName == B.FName && A.FEmail == B.FEmail && A.FRole == B.FRole
           && A.FGroupInfo.FGroupID == B.FGroupInfo.FGroupID && A.FGroupInfo.FGroupName == B.FGroupInfo.FGroupName
           && A.FPassword == B.FPassword && A.FIsProjectOwner == B.FIsProjectOwner && A.FProjectRole == B.FProjectRole;
}

void TEnterpriseMemberManagerModel::RefreshMemberList(const QList<TEnterpriseMember> &AList)
{
    // AList must not refer to FMemberList itself, which is emptied before the copying starts.
    // MemberArray returns a copy and can be passed.
    FMemberList.clear();
    for (const TEnterpriseMember &m : AList) {
        FMemberList.append(m);
        // A match implies a signed-in id other than 0, and so a user that is not null; that is why
        // the pointer is used unchecked. If the user is not in the list, the earlier role stays.
        if (IsSignedInUser(m))
            CurrentUserInfo()->AssignMemberRoleInfo(m);
    }
}

void TEnterpriseMemberManagerModel::AddMemberToList(const TEnterpriseMember &AMember)
{
    for (const TEnterpriseMember &m : FMemberList)
        if (SameMember(m, AMember))
            return;
    FMemberList.append(AMember);
}

void TEnterpriseMemberManagerModel::RemoveMemberFromList(const TEnterpriseMember &AMember)
{
    for (int i = 0; i < FMemberList.size(); ++i)
        if (SameMember(FMemberList.at(i), AMember)) {
            FMemberList.removeAt(i);
            return;
        }
}

void TEnterpriseMemberManagerModel::SetMemberInfo(const TEnterpriseMember &AMember)
{
    bool found = false;
    // The loop goes on after a match, so duplicates of an id all get the new record.
    for (TEnterpriseMember &m : FMemberList)
        if (m.FID == AMember.FID) {
            m = AMember;
            found = true;
        }
    if (!found)
        FMemberList.append(AMember);
}

TEnterpriseCompanyInfo TEnterpriseMemberManagerModel::CompanyInfo() const
{
    // With nobody signed in the caller gets a default record, and SetCompanyInfo drops its value
    // without a sign.
    TUserInfo *user = CurrentUserInfo();
    return user ? user->EnterpriseInfo().FCompanyInfo : TEnterpriseCompanyInfo();
}

void TEnterpriseMemberManagerModel::SetCompanyInfo(const TEnterpriseCompanyInfo &AInfo)
{
    if (TUserInfo *user = CurrentUserInfo())
        user->EnterpriseInfo().FCompanyInfo = AInfo;
}

void TEnterpriseMemberManagerModel::RequestMemberList(TMembersProc ASuccess, TFailProc AFail)
{
    // The callbacks are taken by value and moved on, so the model keeps none of them. The other
    // requests follow the same pattern.
    TBrimEnterpriseNetManager::I().GetMemberList(this, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestGroups(TGroupsProc ASuccess, TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().GroupGetList(this, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestGetInvitationLink(TTextProc ASuccess, TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().GetInvitationLink(this, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestJoinTeam(const QString &ACode, TTextProc ASuccess, TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().JoinTeam(this, ACode, std::move(ASuccess), std::move(AFail));
}

// Success delivers a member record, which the caller can put into the list. Removing and editing
// deliver only text, so there the caller must apply the change from the record it sent.
void TEnterpriseMemberManagerModel::RequestMemberAdd(const TEnterpriseMember &AMemberInfo, TMemberProc ASuccess,
                                                     TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().AddMember(this, AMemberInfo, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestMemberRemove(const TEnterpriseMember &AMemberInfo, TTextProc ASuccess,
                                                        TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().RemoveMember(this, AMemberInfo, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestMemberEditInfo(const TEnterpriseMember &AMemberInfo, TTextProc ASuccess,
                                                          TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().SetMemberInfo(this, AMemberInfo, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestSetRole(const TEnterpriseMember &AMemberInfo, TTextProc ASuccess,
                                                   TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().SetMemberRole(this, AMemberInfo, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestSetManager(const TEnterpriseMember &AMember, TTextProc ASuccess,
                                                      TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().SetMemberManager(this, AMember, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestCancelManager(const TEnterpriseMember &AMember, TTextProc ASuccess,
                                                         TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().CancelMemberManager(this, AMember, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestCompanyEditInfo(const TEnterpriseCompanyInfo &ACompanyInfo,
                                                           TTextProc ASuccess, TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().CompanyEditInfo(this, ACompanyInfo, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestGroupSetMember(const TEnterpriseMember &AMember,
                                                          const TEnterpriseGroupInfo &AGroup, TTextProc ASuccess,
                                                          TFailProc AFail)
{
    TBrimEnterpriseNetManager::I().GroupSetMember(this, AMember, AGroup, std::move(ASuccess), std::move(AFail));
}
