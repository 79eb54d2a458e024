/*
 * Turns each team, group, library and project operation into one HTTP request and hands the
 * outcome to the caller's callbacks. The request methods all go through NetCall, which sets up the
 * request, starts it and picks the failure text. Lists, new records and the invitation link are
 * read from the JSON reply by a handler of the method itself; other operations ignore the reply
 * and report a fixed text through NetTextReply. Reads are sent as GET and changes as POST. The
 * manager keeps no state between calls, so they need no set order, and results arrive only through
 * the callbacks.
 */
#include "UBrimEnterpriseNetManager.h"

#include "pcommon/language/UMessageID.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

using TReplyProc = std::function<void(const QJsonObject &)>;

THeaderParam NetParam(const char *AKey, const QVariant &AValue)
{
    return UHttpUtilsEx::MakeHeaderParam(QString::fromLatin1(AKey), AValue);
}

// One request. A failed transfer, a reply that is not a JSON object and a
// reply whose data cannot be read all report the operation's own text; a
// refusal of the service reports its message.
void NetCall(QObject *AOwner, const QString &AURL, const THeaderParams &AParams, bool APost, TBrimMessageID AFailText,
             TReplyProc AOnReply, TBrimEnterpriseNetManager::TFailProc AFail, bool ASendToken = true)
{
    // The request is tied to AOwner and its pointer is not kept here, so the caller has no handle
    // to it once this function returns.
    auto *http = new THTTP(AOwner, AURL, AParams);
    http->ShowIndicator = false;
    // On by default; only the two requests for a registration code turn it off, as they are made
    // without a login.
    http->SendToken = ASendToken;
    // Both handlers are set before Post or Get below, so they are in place however early the
    // request reports.
    http->OnSuccess = std::move(AOnReply);
    // Captures by value, because the handler runs after NetCall has returned and its parameters
    // are gone.
    http->OnErrorCode = [AFail, AFailText](const QString &AText, int ACode) {
        if (!AFail)
            return;
        // For these three codes the text that came with the error is dropped in favour of the
        // operation's own. With code 0 the user reads MessageStrs[AFailText]; with code 5 the user
        // reads AText unchanged.
        const bool ownText = ACode == -1 || ACode == -2 || ACode == 0;
        AFail(ownText ? MessageStrs[AFailText] : AText);
    };
    if (APost)
        http->Post();
    else
        http->Get();
}

// A success that hands over a fixed text of the current language.
TReplyProc NetTextReply(TBrimEnterpriseNetManager::TTextProc ASuccess, TBrimMessageID AText)
{
    // The text is looked up when the reply arrives, not when the request is made, so it follows
    // the language in use at that moment. An empty ASuccess is allowed and makes the reply pass
    // silently.
    return [ASuccess, AText](const QJsonObject &) {
        if (ASuccess)
            ASuccess(MessageStrs[AText]);
    };
}

// IDs and role numbers travel as decimal text, so 42 is sent as "42".
QString NetNumber(qint64 AValue)
{
    return QString::number(AValue);
}

} // namespace

TBrimEnterpriseNetManager &TBrimEnterpriseNetManager::I()
{
    // Created on the first call and shared from then on; the language makes this initialization
    // run once even if threads race for it.
    static TBrimEnterpriseNetManager manager;
    return manager;
}

void TBrimEnterpriseNetManager::GetMemberList(QObject *AOwner, TMembersProc ASuccess, TFailProc AFail)
{
    // The members are the elements of the "payload" array. A reply without such an array gives the
    // parser an empty one, since toArray returns an empty array for any other kind of value.
    NetCall(AOwner, TURLHelper::EnterpriseURL().MemberList(), {}, false, msgEnterpriseMemberGetListFailedHint,
            [ASuccess](const QJsonObject &AReply) {
                QList<TEnterpriseMember> members;
                UBrimEnterpriseType::ParseMemberList(members, AReply.value(QStringLiteral("payload")).toArray());
                if (ASuccess)
                    ASuccess(members);
            },
            AFail);
}

void TBrimEnterpriseNetManager::AddMember(QObject *AOwner, const TEnterpriseMember &AInfo, TMemberProc ASuccess,
                                          TFailProc AFail)
{
    // The role goes out as a number here and in SetMemberInfo, whereas SetMemberRole sends it as
    // text; the two forms are not interchangeable between the requests.
    NetCall(AOwner, TURLHelper::EnterpriseURL().MemberAdd(),
            {NetParam("email", AInfo.FEmail), NetParam("password", AInfo.FPassword), NetParam("name", AInfo.FName),
             NetParam("role", NetNumber(UOperationTypes::RoleToNumber(AInfo.FRole))),
             NetParam("groupID", NetNumber(AInfo.FGroupInfo.FGroupID))},
            true, msgEnterpriseMemberAddFailedHint,
            [ASuccess, AInfo](const QJsonObject &AReply) {
                // The new member is put together from two sources: ID, name and role are taken
                // from the reply, so the service has the last word on them, while password and
                // group are carried over from the request. A missing "id" reads as 0 and a missing
                // "name" as an empty string.
                const QJsonObject payload = AReply.value(QStringLiteral("payload")).toObject();
                TEnterpriseMember m;
                m.FID = payload.value(QStringLiteral("id")).toInteger();
                m.FName = payload.value(QStringLiteral("name")).toString();
                m.FRole = UOperationTypes::RoleFromNumber(payload.value(QStringLiteral("role")).toInteger());
                m.FPassword = AInfo.FPassword;
                m.FGroupInfo = AInfo.FGroupInfo;
                if (ASuccess)
                    ASuccess(m);
            },
            AFail);
}

void TBrimEnterpriseNetManager::GetInvitationLink(QObject *AOwner, TTextProc ASuccess, TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().MemberInvatitionLink(), {}, false,
            msgEnterpriseMemberGetInviteLinkFailedHint,
            [ASuccess](const QJsonObject &AReply) {
                // Here "payload" is the link itself, a plain string. Any other kind of value
                // reaches ASuccess as an empty string, so a caller should be ready for one.
                if (ASuccess)
                    ASuccess(AReply.value(QStringLiteral("payload")).toString());
            },
            AFail);
}

// Sends ACode exactly as given; text pasted by the user has to go through InvitationCode first,
// which also filters out what cannot be a code.
void TBrimEnterpriseNetManager::JoinTeam(QObject *AOwner, const QString &ACode, TTextProc ASuccess, TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().MemberJoin(), {NetParam("code", ACode)}, true,
            msgEnterpriseJoinTeamFailedHint, NetTextReply(ASuccess, msgEnterpriseJoinTeamSucceedHint), AFail);
}

QString TBrimEnterpriseNetManager::InvitationCode(const QString &ALinkOrCode)
{
    // A code is exactly 24 hexadecimal digits; the anchors reject longer text that merely contains
    // such a run. The expression is static so that it is built only once.
    static const QRegularExpression code(QStringLiteral("^[0-9A-Fa-f]{24}$"));
    const QString text = ALinkOrCode.trimmed();
    // The bare code is tried before the link. Lower case gives one spelling for the same code, so
    // "AB12..." and "ab12..." return the same result.
    if (code.match(text).hasMatch())
        return text.toLower();
    // Strict mode refuses malformed text instead of repairing it. The scheme test is still needed,
    // because a plain word such as "hello" is a valid relative URL with an empty scheme. QUrl
    // stores the scheme in lower case, so "HTTPS" passes as well.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return {};
    // The item gets the same test as a bare code. From a query like "a=1&code=X" only X is taken,
    // and it must be 24 hexadecimal digits; a link without "code" yields an empty item, which
    // fails the match and returns an empty string.
    const QString item = QUrlQuery(url).queryItemValue(QStringLiteral("code"));
    return code.match(item).hasMatch() ? item.toLower() : QString();
}

// Of AInfo only the name and the home page are sent.
void TBrimEnterpriseNetManager::CompanyEditInfo(QObject *AOwner, const TEnterpriseCompanyInfo &AInfo,
                                                TTextProc ASuccess, TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().CompanyEditInfo(),
            {NetParam("name", AInfo.FName), NetParam("homepage", AInfo.FHomePage)}, true,
            msgEnterpriseCompanySetInfoFailedHint, NetTextReply(ASuccess, msgEnterpriseCompanySetInfoSucceesHint), AFail);
}

// The ID alone names the member to remove, so AInfo needs a valid FID and its other fields are not
// read.
void TBrimEnterpriseNetManager::RemoveMember(QObject *AOwner, const TEnterpriseMember &AInfo, TTextProc ASuccess,
                                             TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().MemberRemove(), {NetParam("userID", NetNumber(AInfo.FID))}, true,
            msgEnterpriseMemberRemoveFailedHint, NetTextReply(ASuccess, msgEnterpriseMemberRemoveSucceedHint), AFail);
}

// Name, role and password are sent on each call just as AInfo holds them, changed or not. A caller
// that means to alter one of them still has to fill in the others.
void TBrimEnterpriseNetManager::SetMemberInfo(QObject *AOwner, const TEnterpriseMember &AInfo, TTextProc ASuccess,
                                              TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().MemberUpdateInfo(),
            {NetParam("userID", NetNumber(AInfo.FID)), NetParam("name", AInfo.FName),
             NetParam("role", NetNumber(UOperationTypes::RoleToNumber(AInfo.FRole))),
             NetParam("password", AInfo.FPassword)},
            true, msgEnterpriseMemberSetInfoFailedHint, NetTextReply(ASuccess, msgEnterpriseMemberSetInfoSucceedHint),
            AFail);
}

// Changes the role alone and sends it as the text from EnterpriseRoleToStr, not as the number that
// AddMember and SetMemberInfo use.
void TBrimEnterpriseNetManager::SetMemberRole(QObject *AOwner, const TEnterpriseMember &AMember, TTextProc ASuccess,
                                              TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().MemberSetRole(),
            {NetParam("userID", NetNumber(AMember.FID)),
             NetParam("role", UBrimEnterpriseType::EnterpriseRoleToStr(AMember.FRole))},
            true, msgEnterpriseMemberSetRoleFailedHint, NetTextReply(ASuccess, msgEnterpriseMemberSetRoleSucceedHint),
            AFail);
}

// The address of the request says what is to happen, so only the ID is sent; the FRole held by
// AInfo is not read. CancelMemberManager is its counterpart and works the same way.
void TBrimEnterpriseNetManager::SetMemberManager(QObject *AOwner, const TEnterpriseMember &AInfo, TTextProc ASuccess,
                                                 TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().MemberSetManager(), {NetParam("userID", NetNumber(AInfo.FID))}, true,
            msgEnterpriseMemberSetManagerFailedHint, NetTextReply(ASuccess, msgEnterpriseMemberSetManagerSucceedHint),
            AFail);
}

// Takes back what SetMemberManager grants, again with the ID as the only parameter.
void TBrimEnterpriseNetManager::CancelMemberManager(QObject *AOwner, const TEnterpriseMember &AInfo,
                                                    TTextProc ASuccess, TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().MemberCancelManager(), {NetParam("userID", NetNumber(AInfo.FID))},
            true, msgEnterpriseMemberCancelManagerFailedHint,
            NetTextReply(ASuccess, msgEnterpriseMemberCancelManagerSucceedHint), AFail);
}

void TBrimEnterpriseNetManager::GroupGetList(QObject *AOwner, TGroupsProc ASuccess, TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().GroupList(), {}, false, msgEnterpriseGroupGetListFailedHint,
            [ASuccess](const QJsonObject &AReply) {
                QList<TEnterpriseGroupInfo> groups;
                // An element that is not an object becomes an empty one and still adds a group,
                // with ID 0 and an empty name; an absent "payload" gives an empty list and counts
                // as a success.
                for (const QJsonValue &v : AReply.value(QStringLiteral("payload")).toArray()) {
                    const QJsonObject o = v.toObject();
                    // The braces fill the group by position, ID first and name second, so this
                    // line depends on the field order of TEnterpriseGroupInfo, as does GroupAdd.
                    groups.append({o.value(QStringLiteral("id")).toInteger(), o.value(QStringLiteral("name")).toString()});
                }
                if (ASuccess)
                    ASuccess(groups);
            },
            AFail);
}

// Only the name is sent, since the service assigns the ID; an FGroupID already in AGroup is
// ignored.
void TBrimEnterpriseNetManager::GroupAdd(QObject *AOwner, const TEnterpriseGroupInfo &AGroup, TGroupProc ASuccess,
                                         TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().GroupAdd(), {NetParam("name", AGroup.FGroupName)}, true,
            msgEnterpriseGroupAddFailedHint,
            [ASuccess, AGroup](const QJsonObject &AReply) {
                // In this reply "payload" is the bare ID of the new group, not an object. It is
                // joined with the requested name, so a payload of 12 for "Layout" reports the
                // group {12, "Layout"}. A payload that is not a whole number gives ID 0.
                if (ASuccess)
                    ASuccess({AReply.value(QStringLiteral("payload")).toInteger(), AGroup.FGroupName});
            },
            AFail);
}

// The parameter is called "group" here but "groupID" in AddMember and GroupSetMember, though all
// three carry the same kind of ID.
void TBrimEnterpriseNetManager::GroupRemove(QObject *AOwner, const TEnterpriseGroupInfo &AGroup, TTextProc ASuccess,
                                            TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().GroupRemove(), {NetParam("group", NetNumber(AGroup.FGroupID))}, true,
            msgEnterpriseGroupRemoveFailedHint, NetTextReply(ASuccess, msgEnterpriseGroupRemoveSucceedHint), AFail);
}

// Links one member to one group by their two IDs; names and other fields of both records are not
// read.
void TBrimEnterpriseNetManager::GroupSetMember(QObject *AOwner, const TEnterpriseMember &AMember,
                                               const TEnterpriseGroupInfo &AGroup, TTextProc ASuccess, TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().GroupSetMember(),
            {NetParam("userID", NetNumber(AMember.FID)), NetParam("groupID", NetNumber(AGroup.FGroupID))}, true,
            msgEnterpriseGroupSetFailedHint, NetTextReply(ASuccess, msgEnterpriseGroupSetSucceedHint), AFail);
}

// ---- user library sharing

void TBrimEnterpriseNetManager::GetLibShareMemberList(QObject *AOwner, const QString &ALibServerID,
                                                      TMembersProc ASuccess, TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().LibShareMemberList(), {NetParam("id", ALibServerID)}, false,
            msgEnterpriseLibGetShareListFailedHint,
            [ASuccess, AFail](const QJsonObject &AReply) {
                QList<TEnterpriseMember> members;
                // The parser can throw on data it cannot read. Catching that here turns it into
                // the operation's own failure text.
                try {
                    UBrimEnterpriseType::ParseMemberList(members, AReply.value(QStringLiteral("users")).toArray());
                } catch (const std::exception &) {
                    if (AFail)
                        AFail(MessageStrs[msgEnterpriseLibGetShareListFailedHint]);
                    // Leaves before ASuccess, so that a failed read reports through one callback
                    // only. ASuccess is called outside the try block, so an exception thrown by
                    // the caller's code is not mistaken for an unreadable reply.
                    return;
                }
                if (ASuccess)
                    ASuccess(members);
            },
            AFail);
}

// Shares with several members in one request. They are identified by e-mail, so each record needs
// its address; the IDs are not sent.
void TBrimEnterpriseNetManager::LibAddMember(QObject *AOwner, const QString &ALibServerID,
                                             const QList<TEnterpriseMember> &AUserList, TTextProc ASuccess,
                                             TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().LibAddMember(),
            {NetParam("id", ALibServerID), NetParam("emails", UBrimEnterpriseType::MembersToEmails(AUserList))}, true,
            msgEnterpriseLibShareFailedHint, NetTextReply(ASuccess, msgEnterpriseLibShareSucceedHint), AFail);
}

// Makes the same request as LibAddMember for an address typed in or otherwise known without a
// member record. AEmail is sent as given, with no check here.
void TBrimEnterpriseNetManager::LibAddMemberByEmail(QObject *AOwner, const QString &ALibServerID,
                                                    const QString &AEmail, TTextProc ASuccess, TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().LibAddMember(),
            {NetParam("id", ALibServerID), NetParam("emails", AEmail)}, true, msgEnterpriseLibShareFailedHint,
            NetTextReply(ASuccess, msgEnterpriseLibShareSucceedHint), AFail);
}

// Takes the same parameters as LibAddMember, again by e-mail; only the address of the request and
// the texts differ.
void TBrimEnterpriseNetManager::LibRemoveMember(QObject *AOwner, const QString &ALibServerID,
                                                const QList<TEnterpriseMember> &AUserList, TTextProc ASuccess,
                                                TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().LibRemoveMember(),
            {NetParam("id", ALibServerID), NetParam("emails", UBrimEnterpriseType::MembersToEmails(AUserList))}, true,
            msgEnterpriseLibUnShareFailedHint, NetTextReply(ASuccess, msgEnterpriseLibUnShareSucceedHint), AFail);
}

// ---- end of user library sharing

void TBrimEnterpriseNetManager::GetProjectMembers(QObject *AOwner, const QString &AProjectServerID,
                                                  TProjectMembersProc ASuccess, TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().ProjectContributors(), {NetParam("id", AProjectServerID)}, false,
            msgEnterpriseProjectGetContributorsFailedHint,
            [ASuccess, AFail](const QJsonObject &AReply) {
                // Unlike the library list, this one is nested: the members sit in "contributors"
                // inside "payload". Without a payload object the result is an empty list and team
                // 0, reported as a success.
                const QJsonObject payload = AReply.value(QStringLiteral("payload")).toObject();
                QList<TEnterpriseMember> members;
                // Guards the parser in the same way as GetLibShareMemberList: a failed read goes
                // to AFail and the return keeps ASuccess from being called too.
                try {
                    UBrimEnterpriseType::ParseMemberList(members,
                                                         payload.value(QStringLiteral("contributors")).toArray());
                } catch (const std::exception &) {
                    if (AFail)
                        AFail(MessageStrs[msgEnterpriseProjectGetContributorsFailedHint]);
                    return;
                }
                // A "teamID" that is present but null or not a number also reads as 0. That fits
                // TAccessManager::HaveTeamProjectPermission, which never takes project team 0 for
                // the user's own.
                const qint64 teamId = payload.contains(QStringLiteral("teamID"))
                                          ? payload.value(QStringLiteral("teamID")).toInteger()
                                          : 0;
                if (ASuccess)
                    ASuccess(members, teamId);
            },
            AFail);
}

// Goes to the same address and uses the same texts as ProjectAddMember; the difference is that the
// e-mail comes straight from the caller instead of from member records.
void TBrimEnterpriseNetManager::ProjectAddContributor(QObject *AOwner, const QString &AProjectID,
                                                      const QString &AEmail, TTextProc ASuccess, TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().ProjectAddContributor(),
            {NetParam("id", AProjectID), NetParam("emails", AEmail)}, true, msgEnterpriseProjectAddContributorFailedHint,
            NetTextReply(ASuccess, msgEnterpriseProjectAddContributorSucceedHint), AFail);
}

// Adds all the members with a single request, so there is one outcome for the whole list and no
// report for each member.
void TBrimEnterpriseNetManager::ProjectAddMember(QObject *AOwner, const QString &AProjectServerID,
                                                 const QList<TEnterpriseMember> &AMember, TTextProc ASuccess,
                                                 TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().ProjectAddContributor(),
            {NetParam("id", AProjectServerID), NetParam("emails", UBrimEnterpriseType::MembersToEmails(AMember))}, true,
            msgEnterpriseProjectAddContributorFailedHint,
            NetTextReply(ASuccess, msgEnterpriseProjectAddContributorSucceedHint), AFail);
}

// Mirrors ProjectAddMember: one request and one outcome for the list, with the members named by
// e-mail.
void TBrimEnterpriseNetManager::ProjectRemoveMember(QObject *AOwner, const QString &AProjectServerID,
                                                    const QList<TEnterpriseMember> &AMember, TTextProc ASuccess,
                                                    TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().ProjectRemoveContributor(),
            {NetParam("id", AProjectServerID), NetParam("emails", UBrimEnterpriseType::MembersToEmails(AMember))}, true,
            msgEnterpriseProjectRemoveContributorFailedHint,
            NetTextReply(ASuccess, msgEnterpriseProjectRemoveContributorSucceedHint), AFail);
}

// Names the new owner by ID, while the contributor requests above use e-mails, so here FID must be
// valid and the address is not read.
void TBrimEnterpriseNetManager::ProjectChangeOwner(QObject *AOwner, const QString &AProjectServerID,
                                                   const TEnterpriseMember &AMember, TTextProc ASuccess,
                                                   TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().ProjectChangeOwner(),
            {NetParam("id", AProjectServerID), NetParam("userID", NetNumber(AMember.FID))}, true,
            msgEnterpriseProjectChangeOwnerFailedHint,
            NetTextReply(ASuccess, msgEnterpriseProjectChangeOwnerSucceedHint), AFail);
}

// The last argument, false, keeps the login token out of the request, because somebody who is
// still registering has no account to sign in with.
void TBrimEnterpriseNetManager::GetMobilePhoneCode(QObject *AOwner, const QString &APhone, TTextProc ASucceed,
                                                   TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().SendCode(), {NetParam("phone", APhone)}, true,
            msgUserRegisterSendPhoneCodeFailedHint, NetTextReply(ASucceed, msgUserRegisterSendPhoneCodeSucceedHint),
            AFail, false);
}

// Uses the same address as GetMobilePhoneCode; the parameter name, "email" instead of "phone",
// tells the service where the code should go. The token is left out here too.
void TBrimEnterpriseNetManager::GetEmailCode(QObject *AOwner, const QString &AEmail, TTextProc ASucceed,
                                             TFailProc AFail)
{
    NetCall(AOwner, TURLHelper::EnterpriseURL().SendCode(), {NetParam("email", AEmail)}, true,
            msgUserRegisterSendPhoneCodeFailedHint, NetTextReply(ASucceed, msgUserRegisterSendPhoneCodeSucceedHint),
            AFail, false);
}
