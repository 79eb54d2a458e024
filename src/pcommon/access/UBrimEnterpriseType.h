#pragma once
// The team records an account carries (role, group, company) and the input
// records of the login and registration panels with their checks. Only what
// the account needs is here; the team workspace builds on it.
#include <QString>

#include <functional>

enum TEnterpriseRole { erOwner, erAdmin, erMember, erGuest };
// A member's role in one team project.
enum TEnterpriseProjectRole { eprManager, eprEditor, eprViewer };

struct TEnterpriseGroupInfo
{
    qint64 FGroupID = 0;
    QString FGroupName;
};

struct TEnterpriseCompanyInfo
{
    QString FName;
    QString FPhone;
    QString FHomePage;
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

// A member record of team data, as far as the account takes from it.
struct TEnterpriseMember
{
    TEnterpriseRole FRole = erGuest;
    TEnterpriseGroupInfo FGroupInfo;
    TEnterpriseProjectRole FProjectRole = eprViewer;
};

namespace UBrimEnterpriseType {
// The service's role names "owner", "admin", "member", "guest"; anything
// else (or nothing) is a guest, so an unknown role never grants rights.
TEnterpriseRole StrToEnterpriseRole(const QString &AText);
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
    bool Validate(const TValidateInputProc &ACallback) const;
};

// Answers the permission questions of the team workspace from the roles of
// the signed-in user.
class TAccessManager
{
public:
    static TAccessManager &I();
    void SetUserRoleInfo(TEnterpriseRole ARole) { FRole = ARole; }
    void SetUserProjectRoleInfo(TEnterpriseProjectRole ARole) { FProjectRole = ARole; }
    TEnterpriseRole UserRole() const { return FRole; }
    TEnterpriseProjectRole UserProjectRole() const { return FProjectRole; }
    bool IsManager() const { return FRole == erOwner || FRole == erAdmin; }
    // Back to a guest without project rights (after a logout).
    void Reset();

private:
    TEnterpriseRole FRole = erGuest;
    TEnterpriseProjectRole FProjectRole = eprViewer;
};

class QObject;

// The team requests the account panels use.
class TBrimEnterpriseNetManager
{
public:
    static TBrimEnterpriseNetManager &I();
    // Asks the service to send a text-message code to the phone; AOwner
    // (may be null) drops the callbacks when it goes first.
    void GetMobilePhoneCode(QObject *AOwner, const QString &APhone, std::function<void(const QString &)> ASucceed,
                            std::function<void(const QString &)> AFail);
};
