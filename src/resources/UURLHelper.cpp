/*
 * Builds every service and web address from a few configured hosts and keeps them in one shared
 * table. LoadURLs picks the hosts for a locale, turns them into bases and appends the fixed paths;
 * Attach runs it at once and again on each language change. The accessors only read the table, so
 * before the first fill they give empty texts. A changed host setting takes effect at the next
 * LoadURLs.
 */
#include "resources/UURLHelper.h"

#include "pcommon/language/UBrimLanguage.h"
#include "talvik/TalvikHttpUtils.h"

#include <QObject>

#include <array>

namespace {

// Everything LoadURLs fills, in one place. The bases come from the settings, and the modules and
// the two arrays are derived from them, so a base changed alone would leave the derived addresses
// behind.
struct TTable
{
    TURLHelper::TTeamURL Team;
    TURLHelper::TUserURL User;
    TURLHelper::TNoticeURL Notice;
    TURLHelper::TComStyleLibraryURL ComStyleLibrary;
    TURLHelper::TEnterpriseURL Enterprise;
    TURLHelper::TTutorialURL Tutorial;
    QString ApiBase;
    QString WebSite;
    QString Documentation;
    QString SupportMail;
    QString DemoHost;
    QString Handoff;
    QString HandoffApi;
    std::array<QString, seEndpointCount> Endpoints;
    std::array<QString, wlWebLinkCount> WebLinks;
};

// The table is created on first use, which makes it usable from other static initialisers whatever
// their order. It is refilled in place and never replaced, so references from TeamURL and its
// siblings stay valid while their contents change.
TTable &Table()
{
    static TTable table;
    return table;
}

// Indexed by TServiceEndpoint, so the order must match the enum exactly; for instance, index 13 is
// both seSyncDownload and "/sync/download?ID=%s". A surplus entry does not compile, but a lacking
// one leaves a null at the end and a swapped pair goes unnoticed. Each "%s" is stored as it
// stands, to be filled in by the user of the address.
const char *const KEndpointPaths[seEndpointCount] = {
    "/lib/upload", "/lib/check", "/lib/sync", "/lib/patch", "/lib/download", "/lib/remove", "/lib/share",
    "/lib/unshare", "/lib/sharedusers", "/lib/publiclibs", "/lib/addpubliclib", "/lib/removepubliclib",
    // The login token travels in the Authorization header, never in an address.
    "/sync/revisions2", "/sync/download?ID=%s", "/sync/list", "/sync/preSync",
    "/sync/pull", "/sync/push", "/sync/exists", "/sync/delete?ID=%s",
    "/sync/publish?ID=%s", "/sync/unpublish?ID=%s", "/upload/image", "/sync/config",
    "/sync/setpassword", "/sync/resetshareinfo", "/sync/sharepackage",
    "/coprojectsync/push", "/coprojectsync/check", "/coprojectsync/pull", "/coprojectsync/merge",
    "/coprojectsync/contributors", "/coprojectsync/addcontributor", "/coprojectsync/removecontributor",
    "/coprojectsync/hasnewerversion", "/user/contacts", "/coprojectsync/sharepackage",
    "/template/upload", "/template/categories", "/template/templates", "/template/samples", "/samplepage/pages",
    "/template/download", "/samplepage/download",
    "/software/checkNewerVersionForBrimupV2", "/feedback/error", "/test/proxy", "/article/random",
};

// Selects the base a web link is put on: the web site or the documentation site.
enum TLinkBase { lbWeb, lbDocs };
struct TLinkPath
{
    TLinkBase Base;
    const char *Path;
};
// Indexed by TWebLink, with the same need for matching order as the endpoint paths. A new link
// goes at the same position in both, ahead of wlWebLinkCount in the enum.
const TLinkPath KWebLinkPaths[wlWebLinkCount] = {
    {lbWeb, "/support"},
    {lbWeb, "/blog"},
    {lbWeb, "/samples"},
    {lbWeb, "/terms"},
    {lbWeb, "/privacy"},
    {lbWeb, "/account?sid=%s"},
    {lbWeb, "/forgot-password?platform=%s"},
    {lbWeb, "/redirect?sid=%s"},
    {lbWeb, "/community"},
    {lbDocs, "/mobile/full-screen-preview"},
    {lbDocs, "/mobile/preview-help"},
    {lbDocs, "/mobile/preview-devices"},
    {lbWeb, "/mobile/install-preview-app"},
    {lbDocs, "/articles/masters"},
    {lbDocs, "/articles/page-links"},
    {lbDocs, "/articles/backups"},
    {lbDocs, "/articles/export"},
    {lbDocs, "/articles/page-errors"},
    {lbDocs, "/articles/interaction-states"},
    {lbDocs, "/articles/templates"},
    {lbDocs, "/articles/import-design"},
    {lbWeb, "/social/1"},
    {lbWeb, "/social/2"},
    // The personal cloud's help, a page of the service's own web site.
    {lbWeb, "/help/cloud"},
};

// A host setting becomes an address base: "https://" unless it names its own
// scheme (a test server does), never with a trailing "/".
QString AddressOf(QString AHost)
{
    // Trimming comes first, because a blank at the end would hide the slash from the loop below.
    AHost = AHost.trimmed();
    while (AHost.endsWith(QLatin1Char('/')))
        AHost.chop(1);
    // An empty host stays empty instead of becoming a bare scheme.
    if (AHost.isEmpty() || AHost.contains(QLatin1String("://")))
        return AHost;
    return QStringLiteral("https://") + AHost;
}

} // namespace

// ABase must come without a trailing slash, since each path brings its own leading one. Some paths
// here, such as the project list and the image upload, also stand in TEnterpriseURL or in the
// endpoint table, so a path changed on the server has to be changed in each place.
void TURLHelper::TTeamURL::Load(const QString &ABase)
{
    FAllProjectList = ABase + "/project/all";
    FProjectList = ABase + "/coproject/list";
    FProjectDownloadByID = ABase + "/coprojectsync/download";
    FProjectDownloadByKey = ABase + "/coprojectsync/fetch";
    FProjectOnlineConfig = ABase + "/coprojectsync/config";
    FProjectRevisions = ABase + "/coprojectsync/revisions";
    FProjectDelete = ABase + "/coprojectsync/remove";
    FProjectPublishe = ABase + "/coprojectsync/publish";
    FProjectUnPublishe = ABase + "/coprojectsync/unpublish";
    FProjectSetSharePassword = ABase + "/coprojectsync/setpassword";
    FUploadHTMLIcon = ABase + "/upload/image";
    FReviewNotify = ABase + "/project/reviewnotify";
    FSetMemberName = ABase + "/user/updatecontractname";
}

void TURLHelper::TUserURL::Load(const QString &ABase)
{
    FRefresh = ABase + "/user/userinfo";
    FLogin = ABase + "/user/login";
    FRegisterNew = ABase + "/user/register";
    FResetPassword = ABase + "/user/resetpassword";
    FResetNickName = ABase + "/user/setname";
}

void TURLHelper::TNoticeURL::Load(const QString &ABase)
{
    FAllNotices = ABase + "/message/all";
    FTagReaded = ABase + "/message/setreaded";
}

void TURLHelper::TComStyleLibraryURL::Load(const QString &ABase)
{
    FShareURL = ABase + "/style/share";
    FUnShareURL = ABase + "/style/unshare";
    FPatchURL = ABase + "/style/patch";
    FDownloadURL = ABase + "/style/download";
    FCheckSyncURL = ABase + "/style/check";
    FSyncURL = ABase + "/style/sync";
    FUploadURL = ABase + "/style/upload";
    FRemoveURL = ABase + "/style/remove";
    FListURL = ABase + "/style/list";
    FShareUserListURL = ABase + "/style/sharedUsers";
}

// Fills the addresses on the API base only. The two web pages belong to another base and are set
// by LoadWebPages; neither method touches the other's fields, so their order is free but both must
// run.
void TURLHelper::TEnterpriseURL::Load(const QString &ABase)
{
    FRegisters = ABase + "/user/register";
    FSendCode = ABase + "/user/sendcode";
    FUserInfo = ABase + "/team/userinfo";
    FMemberList = ABase + "/team/members";
    FGroupList = ABase + "/group/getgroups";
    FGroupAdd = ABase + "/group/addgroup";
    FGroupRemove = ABase + "/group/removegroup";
    FGroupSetMember = ABase + "/user/setgroup";
    FMemberInvatitionLink = ABase + "/team/invitationlink";
    FMemberJoin = ABase + "/team/join";
    FMemberAdd = ABase + "/team/createmember";
    FMemberRemove = ABase + "/team/removemember";
    FMemberSetRole = ABase + "/team/setrole";
    FMemberSetManager = ABase + "/team/setadmin";
    FMemberCancelManager = ABase + "/team/removeadmin";
    FMemberUpdateInfo = ABase + "/team/updatemember";
    FCompanyEditInfo = ABase + "/team/updateteam";
    FProjectList = ABase + "/coproject/list";
    FProjectAllList = ABase + "/project/all";
    FProjectContributors = ABase + "/coprojectsync/contributors";
    FProjectAddContributor = ABase + "/coprojectsync/addcontributor";
    FProjectRemoveContributor = ABase + "/coprojectsync/removecontributor";
    FProjectChangeOwner = ABase + "/coprojectsync/updateowner";
    FProjectLockInfo = ABase + "/coprojectlock/getlocks";
    FProjectLockLock = ABase + "/coprojectlock/lock";
    FProjectLockUnLock = ABase + "/coprojectlock/freelock";
    FProjectLockFree = ABase + "/coprojectlock/freeall";
    FLibList = ABase + "/lib/list";
    FLibShareMemberList = ABase + "/lib/SharedUsers";
    FLibAddMember = ABase + "/lib/share";
    FLibRemoveMember = ABase + "/lib/unshare";
    FResetCloudURL = ABase + "/coprojectsync/resetshareinfo";
}

// The "%s" for the SID stays in the text, as in the link table.
void TURLHelper::TEnterpriseURL::LoadWebPages(const QString &AWebSite)
{
    FTeamManagerHelper = AWebSite + "/go/to?sid=%s&id=teammanage";
    FTeamHelpURL = AWebSite + "/team/help?sid=%s";
}

// Unlike the other modules, this one is given the documentation base and not the API base.
void TURLHelper::TTutorialURL::Load(const QString &ABase)
{
    FAutoFitDataURL = ABase + "/articles/auto-fill-data";
    FFormatPainterURL = ABase + "/articles/format-painter";
}

// Computes the bases first, because everything after them is built by appending to them. A
// Japanese locale has its own API host but shares the web, documentation, mail, demo and handoff
// settings with the international one. With it, seSyncList becomes the Japanese host's address
// followed by "/v6" and "/sync/list".
void TURLHelper::LoadURLs(TBrimLanguageLocale ALocale)
{
    const TServiceSettings s = GetServiceSettings();
    TTable &t = Table();
    const bool mainland = ALocale == mslChinese;
    // The version part belongs to the API base, so it reaches all endpoints and modules built on
    // it: "/v7" for Chinese, "/v6" for the others.
    if (mainland)
        t.ApiBase = AddressOf(s.MainlandApiHost) + QStringLiteral("/v7");
    else if (ALocale == mslJapanese)
        t.ApiBase = AddressOf(s.JapaneseApiHost) + QStringLiteral("/v6");
    else
        t.ApiBase = AddressOf(s.InternationalApiHost) + QStringLiteral("/v6");
    t.WebSite = AddressOf(mainland ? s.MainlandWebSite : s.InternationalWebSite);
    t.Documentation = AddressOf(mainland ? s.MainlandDocSite : s.InternationalDocSite);
    t.SupportMail = mainland ? s.MainlandSupportMail : s.InternationalSupportMail;
    t.DemoHost = AddressOf(mainland ? s.MainlandDemoHost : s.InternationalDemoHost);
    t.Handoff = AddressOf(mainland ? s.MainlandHandoffURL : s.InternationalHandoffURL);
    t.HandoffApi = AddressOf(mainland ? s.MainlandHandoffApi : s.InternationalHandoffApi);
    while (t.HandoffApi.endsWith(u'/'))
        t.HandoffApi.chop(1);

    t.Enterprise.LoadWebPages(t.WebSite);
    for (int i = 0; i < seEndpointCount; ++i)
        t.Endpoints[size_t(i)] = t.ApiBase + QLatin1String(KEndpointPaths[i]);
    // The base is chosen link by link, so one array can mix pages of both sites.
    for (int i = 0; i < wlWebLinkCount; ++i)
        t.WebLinks[size_t(i)] = (KWebLinkPaths[i].Base == lbWeb ? t.WebSite : t.Documentation)
                                + QLatin1String(KWebLinkPaths[i].Path);
    t.Team.Load(t.ApiBase);
    t.User.Load(t.ApiBase);
    t.Notice.Load(t.ApiBase);
    t.ComStyleLibrary.Load(t.ApiBase);
    t.Enterprise.Load(t.ApiBase);
    t.Tutorial.Load(t.Documentation);
}

// A null manager changes nothing: the table and an earlier subscription both stay.
void TURLHelper::Attach(TLanguageManager *AManager)
{
    if (!AManager)
        return;
    // One subscription at a time, whatever manager it was made with.
    static QMetaObject::Connection subscription;
    // Without this, attaching again would refill the table several times for one change, or let a
    // former manager overwrite it with its own locale. On the first call the connection is still
    // empty and disconnecting it does nothing.
    QObject::disconnect(subscription);
    // AManager is also the context object, so Qt drops the connection when the manager is
    // destroyed and the lambda cannot run with a dangling pointer.
    subscription = QObject::connect(AManager, &TLanguageManager::LanguageChanged, AManager,
                                    [AManager] { LoadURLs(AManager->CurrentLocale()); });
    // The signal reports later changes only, so the current locale has to be loaded here.
    LoadURLs(AManager->CurrentLocale());
}

// The reference follows later refills. A QString copied out of it keeps the address of the region
// that was current at the time.
const TURLHelper::TTeamURL &TURLHelper::TeamURL() { return Table().Team; }
const TURLHelper::TUserURL &TURLHelper::UserURL() { return Table().User; }
const TURLHelper::TNoticeURL &TURLHelper::NoticeURL() { return Table().Notice; }
const TURLHelper::TComStyleLibraryURL &TURLHelper::ComStyleLibraryURL() { return Table().ComStyleLibrary; }
const TURLHelper::TEnterpriseURL &TURLHelper::EnterpriseURL() { return Table().Enterprise; }
const TURLHelper::TTutorialURL &TURLHelper::TutorialURL() { return Table().Tutorial; }

QString TURLHelper::ApiBase() { return Table().ApiBase; }
// Returns a copy, so fetch it again after a language change. Passing seEndpointCount itself makes
// at() throw std::out_of_range; WebLink does the same for its own count.
QString TURLHelper::Endpoint(TServiceEndpoint AEndpoint) { return Table().Endpoints.at(size_t(AEndpoint)); }
QString TURLHelper::WebLink(TWebLink ALink) { return Table().WebLinks.at(size_t(ALink)); }
QString TURLHelper::WebSiteBase() { return Table().WebSite; }
QString TURLHelper::DocumentationBase() { return Table().Documentation; }
QString TURLHelper::SupportMail() { return Table().SupportMail; }
QString TURLHelper::DemoHost() { return Table().DemoHost; }
QString TURLHelper::DesignHandoffURL() { return Table().Handoff; }
QString TURLHelper::DesignHandoffApiBase() { return Table().HandoffApi; }

bool TURLHelper::IsServiceURL(const QString &AURL)
{
    const QString base = ApiBase();
    // Every text contains the empty text, so without the first test any address would match before
    // the table is filled.
    return !base.isEmpty() && AURL.contains(base);
}
