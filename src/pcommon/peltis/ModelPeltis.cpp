/*
 * Turns each operation into an HTTP request to the design-handoff service, reads the JSON reply
 * and hands the useful part of its "payload" to the caller's closure. All operations but the file
 * upload go through Send, which checks the address, adds the headers and sorts replies by their
 * "code"; the upload builds its own request and repeats those checks. SignIn has to succeed first,
 * because the other operations send the token it stores in FToken. Failures reach the error
 * closure as a number and a text, and the text may be empty.
 */
#include "pcommon/peltis/ModelPeltis.h"

#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikDownloader.h"
#include "talvik/TalvikHttpUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {
// These paths are relative to the API base and have no leading slash, because the slash is added
// when the two are joined. "%1" takes an id that has already been percent-encoded.
const char *const KPeltisSignIn = "user/signin";
const char *const KPeltisTeams = "team";
const char *const KPeltisProjects = "app/all/%1";
const char *const KPeltisUpload = "app/%1/importFromBrimlakeBL";
const char *const KPeltisCreate = "app/";
const char *const KPeltisShouldUpdate = "app/%1/shouldUpdate";
const char *const KPeltisViewCode = "app/%1/viewCode";

QString PeltisNetworkText() { return MessageStrs[msgConnectionNetworkError]; }

// Path parts from a service reply or the user go in percent-encoded.
QString PeltisPathPart(const QString &AText) { return QString::fromLatin1(QUrl::toPercentEncoding(AText)); }
} // namespace

// Only an object at the root is accepted: "{}" gives an empty object, while "[]", an empty text or
// an HTML page gives none.
std::optional<QJsonObject> PeltisReplyObject(const QString &AText)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(AText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

TPeltisModel::TPeltisModel(QObject *AOwner) : QObject(AOwner)
{
    FApiBase = TURLHelper::DesignHandoffApiBase();
    // "%1" and "%2" stay in the stored address as placeholders; whoever opens the page fills them
    // in.
    FCheckURL = TURLHelper::DesignHandoffURL() + QStringLiteral("/gotomyapps?appID=%1&code=%2");
}

TPeltisModel::~TPeltisModel() = default;

// The three parts are separated by bars: a client version of 1.2 gives
// "peltis-for-brimlake|1.2|linux".
QString TPeltisModel::CustomParam()
{
    return QStringLiteral("peltis-for-brimlake|") + GetServiceSettings().ClientVersion + QStringLiteral("|linux");
}

// Parameters go into the query for a GET and into form fields otherwise. AFail gets 1 when the
// request was not sent or the transport failed, 2 when the reply is not a JSON object, and
// otherwise the service's own code. ANetworkText decides whether code 1 comes with the general
// network text or with an empty one that the caller replaces.
void TPeltisModel::Send(TPeltisMethod AMethod, const QString &APath, const QList<QPair<QString, QString>> &AParams,
                        bool AWithToken, std::function<void(const QJsonObject &)> ASuccess, TErrorProc AFail,
                        bool ANetworkText)
{
    const QString url = FApiBase + u'/' + APath;
    // This wrapper makes a null AFail harmless and holds its own copy, because the closures below
    // run after Send has returned.
    auto fail = [AFail](int ACode, const QString &AText) {
        if (AFail)
            AFail(ACode, AText);
    };
    // Tokens and the account's login go only to https or to this computer.
    if (FApiBase.isEmpty() || !UHttpUtilsEx::IsSecureServiceURL(url)) {
        // This failure is reported before Send returns, so a caller has to finish its own
        // preparations, such as showing a wait state, before it calls.
        fail(1, ANetworkText ? PeltisNetworkText() : QString());
        return;
    }
    auto *request = new THttpRequest(url);
    request->SetMethod(AMethod == pmGet ? HmGET : AMethod == pmPost ? HmPOST : HmPut);
    request->SetBodyType(btFormUrlencoded);
    for (const auto &[key, value] : AParams) {
        if (AMethod == pmGet)
            request->AddParameter(key, value);
        else
            request->AddFormHeader(key, value, FhText);
    }
    request->AddHeader(QStringLiteral("X-BRIMLAKE-APP"), CustomParam());
    if (AWithToken)
        request->AddHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + FToken);
    // The tie to the model and both closures are set before Start, so no answer can come in while
    // one of them is missing.
    request->AddFreeNotifySelf(this);
    request->SuccessProc = [ASuccess, fail](const QString &AReply) {
        const std::optional<QJsonObject> reply = PeltisReplyObject(AReply);
        if (!reply) {
            // Not the service's JSON: say so with what came back.
            fail(2, QStringLiteral("The design-handoff service answered: %1").arg(AReply.left(200).simplified()));
            return;
        }
        // A missing or non-numeric code becomes -1 and so counts as a failure: {"payload":{}} ends
        // in AFail with -1 and an empty text, not in ASuccess.
        const int code = reply->value(QStringLiteral("code")).toInt(-1);
        if (code != 0) {
            fail(code, reply->value(QStringLiteral("message")).toString());
            return;
        }
        if (ASuccess)
            ASuccess(*reply);
    };
    request->FailProc = [fail, ANetworkText](THttpError) { fail(1, ANetworkText ? PeltisNetworkText() : QString()); };
    request->Start();
}

// Without a logged-in user or login token this fails at once with code 1 and no request. On
// success ASucces becomes the owner of the user info it receives.
void TPeltisModel::SignIn(std::function<void(TPeltisUserInfo *)> ASucces, TErrorProc AFail)
{
    const TUserInfo *user = TUserManager::HasInstance() ? TUserManager::I().CurrentUser() : nullptr;
    if (!user || user->SID().isEmpty()) {
        if (AFail)
            AFail(1, QString());
        return;
    }
    const QString email = user->Email();
    QPointer<TPeltisModel> self(this);
    // No bearer token goes along here, since this is the call that obtains it.
    Send(pmPost, QLatin1String(KPeltisSignIn), {{QStringLiteral("email"), email}, {QStringLiteral("token"), user->SID()}},
         false,
         [self, email, ASucces](const QJsonObject &AReply) {
             const QJsonObject payload = AReply.value(QStringLiteral("payload")).toObject();
             const QJsonObject u = payload.value(QStringLiteral("user")).toObject();
             auto *info = new TPeltisUserInfo;
             info->Token = payload.value(QStringLiteral("token")).toString();
             info->ID = u.value(QStringLiteral("id")).toInteger();
             info->DefaultPeltisTeamID = u.value(QStringLiteral("defaultPeltisTeamID")).toString();
             info->Email = email;
             // The reply may outlive the model, so the token is stored only while the model still
             // exists; the closure gets the info either way.
             if (self)
                 self->FToken = info->Token;
             // The info has no other owner, so without a closure it is freed here.
             if (ASucces)
                 ASucces(info);
             else
                 delete info;
         },
         AFail, true);
}

// A reply with code 0 but no "payload" array still succeeds, with an empty list. A team entry
// lacking a name or id gets an empty string for it.
void TPeltisModel::LoadTeams(std::function<void(const QList<TTeam> &)> ASuccessd, TErrorProc AFail)
{
    Send(pmGet, QLatin1String(KPeltisTeams), {}, true,
         [ASuccessd](const QJsonObject &AReply) {
             QList<TTeam> teams;
             for (const QJsonValue &v : AReply.value(QStringLiteral("payload")).toArray())
                 teams.append({v.toObject().value(QStringLiteral("name")).toString(),
                               v.toObject().value(QStringLiteral("id")).toString()});
             if (ASuccessd)
                 ASuccessd(teams);
         },
         AFail, false);
}

void TPeltisModel::LoadProjects(const QString &ATeamID, std::function<void(QList<TPeltisBlProject *> &)> ASuccess,
                                TErrorProc AFail)
{
    Send(pmGet, QLatin1String(KPeltisProjects).arg(PeltisPathPart(ATeamID)),
         {{QStringLiteral("source"), QStringLiteral("brimlake")}, {QStringLiteral("needAppSet"), QStringLiteral("true")}},
         true,
         [ASuccess](const QJsonObject &AReply) {
             QList<TPeltisBlProject *> list;
             for (const QJsonValue &v : AReply.value(QStringLiteral("payload")).toArray()) {
                 auto *p = new TPeltisBlProject;
                 p->ParseFromJson(v.toObject());
                 list.append(p);
             }
             // The objects pass to the closure through the list; with no closure to take them they
             // are freed here.
             if (ASuccess)
                 ASuccess(list);
             else
                 qDeleteAll(list);
         },
         AFail, false);
}

// Form fields carry text, so the flag is sent as "true" or "false". The closure gets just the new
// project's id, which is empty if the reply has none.
void TPeltisModel::CreateProject(const QString &AName, const QString &AType, const QString &ATeamID, bool AIsPublic,
                                 std::function<void(const QString &)> ASucces, TErrorProc AFail)
{
    Send(pmPut, QLatin1String(KPeltisCreate),
         {{QStringLiteral("name"), AName},
          {QStringLiteral("appType"), AType},
          {QStringLiteral("teamID"), ATeamID},
          {QStringLiteral("source"), QStringLiteral("brimlake")},
          {QStringLiteral("isPublic"), AIsPublic ? QStringLiteral("true") : QStringLiteral("false")}},
         true,
         [ASucces](const QJsonObject &AReply) {
             if (ASucces)
                 ASucces(AReply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("_id")).toString());
         },
         AFail, false);
}

// A reply without a boolean "shouldUpdate" reads as false, which means that no upload is needed.
void TPeltisModel::CheckShouldUpdate(const QString &AAppID, const QString &AClientHash,
                                     std::function<void(bool)> ASuccess, TErrorProc AFail)
{
    Send(pmGet, QLatin1String(KPeltisShouldUpdate).arg(PeltisPathPart(AAppID)),
         {{QStringLiteral("clientHash"), AClientHash}, {QStringLiteral("source"), QStringLiteral("brimlake")}}, true,
         [ASuccess](const QJsonObject &AReply) {
             if (ASuccess)
                 ASuccess(AReply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("shouldUpdate")).toBool());
         },
         AFail, false);
}

// The project id is encoded into the path and the token travels in a header, so the query stays
// empty. A reply without a code string gives an empty one.
void TPeltisModel::RequestViewCode(const QString &AAppID, std::function<void(const QString &)> ASuccess,
                                   TErrorProc AFail)
{
    Send(pmGet, QLatin1String(KPeltisViewCode).arg(PeltisPathPart(AAppID)), {}, true,
         [ASuccess](const QJsonObject &AReply) {
             if (ASuccess)
                 ASuccess(AReply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("code")).toString());
         },
         AFail, false);
}

// Does not use Send, because it needs a file field, a longer exchange and progress reports. The
// address check, the headers and the error numbers match those of Send, so a change to one belongs
// in the other too.
void TPeltisModel::UploadProject(const QString &AAppID, const QString &AFileName, const QString &AClientHash,
                                 std::function<void()> ASuccess, std::function<void(int)> AProgress, TErrorProc AFail)
{
    auto fail = [AFail](int ACode, const QString &AText) {
        if (AFail)
            AFail(ACode, AText);
    };
    const QString url = FApiBase + u'/' + QLatin1String(KPeltisUpload).arg(PeltisPathPart(AAppID));
    if (FApiBase.isEmpty() || !UHttpUtilsEx::IsSecureServiceURL(url)) {
        fail(1, PeltisNetworkText());
        return;
    }
    auto *u = new TFileUploader(url);
    u->AddFormHeader(QStringLiteral("file"), AFileName, FhFile);
    u->AddFormHeader(QStringLiteral("clientHash"), AClientHash, FhText);
    u->AddHeader(QStringLiteral("X-BRIMLAKE-APP"), CustomParam());
    u->AddHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + FToken);
    u->SetReadTimeout(180000);
    u->AddFreeNotifySelf(this);
    u->OnProgressProc = [AProgress](int APercent) {
        if (AProgress)
            AProgress(APercent);
    };
    // A completed transfer is not yet a success: the service must also answer with a JSON object
    // whose code is 0. The uploader is captured because the reply text is read from it.
    u->OnCompleteProc = [u, ASuccess, fail] {
        const std::optional<QJsonObject> reply = PeltisReplyObject(u->Response());
        if (!reply) {
            fail(2, QStringLiteral("The design-handoff service answered: %1").arg(u->Response().left(200).simplified()));
            return;
        }
        const int code = reply->value(QStringLiteral("code")).toInt(-1);
        if (code != 0)
            fail(code, reply->value(QStringLiteral("message")).toString());
        else if (ASuccess)
            ASuccess();
    };
    u->OnFailedProc = [fail] { fail(1, PeltisNetworkText()); };
    u->Start();
}
