#pragma once
// Team records as the service sends them: members, groups, the company, the
// signed-in user's team data, the project record of the project list, the
// member picker's settings, and the login and registration input with their
// checks. Roles come from the one role reader (team/access/UOperationTypes.h).
#include "team/access/UOperationTypes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <functional>

#include "resources/UBrimTypes.h"

struct TEnterpriseGroupInfo
{
    qint64 FGroupID = 0; // 0 or less: in no group
    QString FGroupName;

    qint64 GroupID() const { return FGroupID; }
    const QString &GroupName() const { return FGroupName; }
    void SetGroupID(qint64 AID) { FGroupID = AID; }
    void SetGroupName(const QString &AName) { FGroupName = AName; }
};

struct TEnterpriseCompanyInfo
{
    QString FName;
    QString FPhone;
    QString FHomePage;

    const QString &Name() const { return FName; }
    const QString &Phone() const { return FPhone; }
    const QString &HomePage() const { return FHomePage; }
    void SetName(const QString &AName) { FName = AName; }
    void SetPhone(const QString &APhone) { FPhone = APhone; }
    void SetHomePage(const QString &AHomePage) { FHomePage = AHomePage; }
};

struct TEnterpriseUserInfo
{
    // Nobody is more than a guest until the service says otherwise.
    TEnterpriseRole FRole = erGuest;
    TEnterpriseGroupInfo FGroupInfo;
    qint64 FID = 0; // team id, 0 outside a team
    int FMemberLimit = 0;
    TEnterpriseCompanyInfo FCompanyInfo;

    void SetRole(TEnterpriseRole ARole) { FRole = ARole; }
    void SetGroupID(qint64 AID) { FGroupInfo.FGroupID = AID; }
    void SetGroupName(const QString &AName) { FGroupInfo.FGroupName = AName; }
    void SetID(qint64 AID) { FID = AID; }
    void SetMemberLimit(int ALimit) { FMemberLimit = ALimit; }
    void SetCompanyName(const QString &AName) { FCompanyInfo.FName = AName; }
    void SetCompanyPhone(const QString &APhone) { FCompanyInfo.FPhone = APhone; }
    void SetCompanyHomePage(const QString &AHomePage) { FCompanyInfo.FHomePage = AHomePage; }
};

// A team member, also a project contributor.
struct TEnterpriseMember
{
    QString FName;
    QString FEmail;
    TEnterpriseRole FRole = erGuest;
    TEnterpriseGroupInfo FGroupInfo;
    QString FPassword; // only while a member is created or edited
    qint64 FID = 0;    // the service's user id ("userID")
    bool FIsProjectOwner = false;
    TEnterpriseProjectRole FProjectRole = prMember;

    const QString &Name() const { return FName; }
    const QString &Email() const { return FEmail; }
    TEnterpriseRole Role() const { return FRole; }
    const TEnterpriseGroupInfo &GroupInfo() const { return FGroupInfo; }
    const QString &Password() const { return FPassword; }
    qint64 ID() const { return FID; }
    bool IsProjectOwner() const { return FIsProjectOwner; }
    TEnterpriseProjectRole ProjectRole() const { return FProjectRole; }
    void SetName(const QString &AName) { FName = AName; }
    void SetEmail(const QString &AEmail) { FEmail = AEmail; }
    void SetRole(TEnterpriseRole ARole) { FRole = ARole; }
    void SetGroupInfo(const TEnterpriseGroupInfo &AGroup) { FGroupInfo = AGroup; }
    void SetPassword(const QString &APassword) { FPassword = APassword; }
    void SetID(qint64 AID) { FID = AID; }
    void SetIsProjectOwner(bool AValue) { FIsProjectOwner = AValue; }
    void SetProjectRole(TEnterpriseProjectRole ARole) { FProjectRole = ARole; }
};

// The members something is shared with, as a share dialog keeps them: one
// entry per member ID, in the order they came.
class TSharedMemberList
{
public:
    QList<TEnterpriseMember> Members() const { return FMemberList; }
    int MemberCount() const { return int(FMemberList.size()); }
    void RefreshMemberList(const QList<TEnterpriseMember> &AMembers) { FMemberList = AMembers; }
    // Replaces entries of the same members, then appends them in order.
    void AddMember(const QList<TEnterpriseMember> &AMembers)
    {
        RemoveMember(AMembers);
        FMemberList.append(AMembers);
    }
    void RemoveMember(const QList<TEnterpriseMember> &AMembers)
    {
        for (const TEnterpriseMember &m : AMembers)
            FMemberList.removeIf([&m](const TEnterpriseMember &AHad) { return AHad.FID == m.FID; });
    }

private:
    QList<TEnterpriseMember> FMemberList;
};

// A team project as the team's project list reports it.
struct TEnterpriseProjectInfo
{
    QString FKey;
    QString FLocalPath;
    QString FShareURL;
    qint64 FOwner = 0;
    QDateTime FUpdateTime;
    QString FServerID;
    QString FTitle;
    QString FQRCodeURL;
    bool FIsPublished = false;
    TBrimPlatform FPlatform = MtMobile;
    QString FPassword;
    bool FIsMine = false;
    qint64 FTeamID = 0;
};

// Settings of the member picker.
struct TSelectMemberDlgInfo
{
    QString FTitle;
    QString FOKText;
    QString FCancelText;
    bool FIsContainSelf = false;
    QList<TEnterpriseMember> FAddMembers;
};

namespace UBrimEnterpriseType {
// The service's role names "owner", "admin", "member", "guest"; anything
// else (or nothing) is a guest, so an unknown role never grants rights.
TEnterpriseRole StrToEnterpriseRole(const QString &AText);
QString EnterpriseRoleToStr(TEnterpriseRole ARole);
// The display text of a role in the current language.
QString EnterpriseRoleDisplayText(TEnterpriseRole ARole);
// Reads a member array into AList (emptied first). Each element starts as an
// empty member. An unknown "teamRole" or "role" text raises "UnKnown Error.",
// a "role" that is not a text "Type error!"; the members read before stay.
void ParseMemberList(QList<TEnterpriseMember> &AList, const QJsonArray &AArray);
// The e-mail addresses in order, joined by ",".
QString MembersToEmails(const QList<TEnterpriseMember> &AMembers);
// Parses an ISO 8601 time as UTC; invalid for anything else.
QDateTime ParseUtcTime(const QString &AText);
// A platform by identifier name ("MtMobile", any letter case); MtMobile otherwise.
TBrimPlatform PlatformFromName(const QString &AName);
} // namespace UBrimEnterpriseType

namespace TEnumConvert {
// Role identifiers as files store them ("erOwner" ...); unknown text reads
// as erGuest.
TEnterpriseRole StrToEnterpriseRole(const QString &AText);
QString EnumToStr(TEnterpriseRole ARole);
} // namespace TEnumConvert

// Reports the first faulty input: 0 e-mail, 1 password, 2 password
// confirmation, 3 phone number, 4 verification code.
using TValidateInputProc = std::function<void(int AIndex, const QString &AMessage)>;

struct TEnterpriseLoginInfo
{
    QString FEmail;
    QString FPassword;
    bool Validate(const TValidateInputProc &ACallback) const;
};

struct TEnterpriseRegisterInfo
{
    QString FEmail;
    QString FPassword;
    TEnterpriseCompanyInfo FCompanyInfo;
    QString FConfirmPassword;
    QString FWorkExperience;
    QString FPost;
    QString FCode; // the code the service e-mailed, once it asked for one
    bool Validate(const TValidateInputProc &ACallback) const;
};
