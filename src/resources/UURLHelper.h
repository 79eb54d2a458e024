#pragma once
// The addresses of the product's web service and of its web pages, for the
// region of the interface language. Hosts come from the settings; the table
// is refilled on every language change.
#include "pcommon/language/ULanguageTypes.h"

#include <QString>

class TLanguageManager;

// Endpoints of the service that belong to no module (on the API base).
enum TServiceEndpoint {
    // user component libraries
    seLibUpload, seLibCheck, seLibSync, seLibPatch, seLibDownload, seLibRemove, seLibShare, seLibUnshare,
    seLibSharedUsers, seLibPublicLibs, seLibAddPublicLib, seLibRemovePublicLib,
    // personal cloud and publishing ("%s": token, identifier, as in the path)
    seSyncRevisions, seSyncDownload, seSyncList, seSyncPreSync, seSyncPull, seSyncPush, seSyncExists,
    seSyncDelete, seSyncPublish, seSyncUnpublish, seUploadImage, seSyncConfig, seSyncSetPassword,
    seSyncResetShareInfo, seSyncSharePackage,
    // team project synchronisation
    seCoProjectPush, seCoProjectCheck, seCoProjectPull, seCoProjectMerge, seCoProjectContributors,
    seCoProjectAddContributor, seCoProjectRemoveContributor, seCoProjectHasNewerVersion, seUserContacts,
    seCoProjectSharePackage,
    // templates and sample pages
    seTemplateUpload, seTemplateCategories, seTemplateTemplates, seTemplateSamples, seSamplePagePages,
    seTemplateDownload, seSamplePageDownload,
    // update check, error reports, proxy test, start-page teaser
    seCheckNewerVersion, seFeedbackError, seTestProxy, seArticleRandom,
    seEndpointCount
};

// Web pages opened in the browser ("%s": the user's SID or the platform).
enum TWebLink {
    wlSupport, wlBlog, wlSample, wlTermsOfUse, wlPrivacyPolicy, wlAccount, wlForgotPassword, wlRedirect,
    wlChatGroup, wlMobileFullScreenPreview, wlMobileHelp1, wlMobileHelp2, wlInstallPreviewApp,
    wlHelpMasters, wlHelpLinks, wlHelpBackups, wlHelpExport, wlHelpPageErrors, wlHelpInteractionStates,
    wlHelpTemplates, wlHelpImportDesign, wlSocialPage1, wlSocialPage2, wlCloudHelp,
    wlWebLinkCount
};

#define BRIM_URL(Name)                                                                                                \
public:                                                                                                               \
    const QString &Name() const { return F##Name; }                                                                   \
                                                                                                                      \
private:                                                                                                              \
    QString F##Name;

class TURLHelper
{
public:
    class TURLModule
    {
    public:
        virtual ~TURLModule() = default;
        virtual void Load(const QString &ABase) {}
    };

    class TTeamURL : public TURLModule
    {
    public:
        void Load(const QString &ABase) override;
        BRIM_URL(AllProjectList) BRIM_URL(ProjectList) BRIM_URL(ProjectDownloadByID) BRIM_URL(ProjectDownloadByKey)
        BRIM_URL(ProjectOnlineConfig) BRIM_URL(ProjectRevisions) BRIM_URL(ProjectDelete) BRIM_URL(ProjectPublishe)
        BRIM_URL(ProjectUnPublishe) BRIM_URL(ProjectSetSharePassword) BRIM_URL(UploadHTMLIcon) BRIM_URL(ReviewNotify)
        BRIM_URL(SetMemberName)
    };

    class TUserURL : public TURLModule
    {
    public:
        void Load(const QString &ABase) override;
        BRIM_URL(Refresh) BRIM_URL(Login) BRIM_URL(RegisterNew) BRIM_URL(ResetPassword) BRIM_URL(ResetNickName)
    };

    class TNoticeURL : public TURLModule
    {
    public:
        void Load(const QString &ABase) override;
        BRIM_URL(AllNotices) BRIM_URL(TagReaded)
    };

    class TComStyleLibraryURL : public TURLModule
    {
    public:
        void Load(const QString &ABase) override;
        BRIM_URL(ShareURL) BRIM_URL(UnShareURL) BRIM_URL(PatchURL) BRIM_URL(DownloadURL) BRIM_URL(CheckSyncURL)
        BRIM_URL(SyncURL) BRIM_URL(UploadURL) BRIM_URL(RemoveURL) BRIM_URL(ListURL) BRIM_URL(ShareUserListURL)
    };

    class TEnterpriseURL : public TURLModule
    {
    public:
        void Load(const QString &ABase) override;
        // The two help pages on the web site ("%s": the user's SID).
        void LoadWebPages(const QString &AWebSite);
        BRIM_URL(Registers) BRIM_URL(SendCode) BRIM_URL(UserInfo) BRIM_URL(MemberList) BRIM_URL(GroupList)
        BRIM_URL(GroupAdd) BRIM_URL(GroupRemove) BRIM_URL(GroupSetMember) BRIM_URL(MemberInvatitionLink) BRIM_URL(MemberJoin)
        BRIM_URL(MemberAdd) BRIM_URL(MemberRemove) BRIM_URL(MemberSetRole) BRIM_URL(MemberSetManager)
        BRIM_URL(MemberCancelManager) BRIM_URL(MemberUpdateInfo) BRIM_URL(CompanyEditInfo) BRIM_URL(ProjectList)
        BRIM_URL(ProjectAllList) BRIM_URL(ProjectContributors) BRIM_URL(ProjectAddContributor)
        BRIM_URL(ProjectRemoveContributor) BRIM_URL(ProjectChangeOwner) BRIM_URL(ProjectLockInfo)
        BRIM_URL(ProjectLockLock) BRIM_URL(ProjectLockUnLock) BRIM_URL(ProjectLockFree) BRIM_URL(LibList)
        BRIM_URL(LibShareMemberList) BRIM_URL(LibAddMember) BRIM_URL(LibRemoveMember) BRIM_URL(ResetCloudURL)
        BRIM_URL(TeamManagerHelper) BRIM_URL(TeamHelpURL)
    };

    class TTutorialURL : public TURLModule
    {
    public:
        void Load(const QString &ABase) override;
        BRIM_URL(AutoFitDataURL)
        BRIM_URL(FormatPainterURL)
    };

    // Fills the table for ALocale from the current settings.
    static void LoadURLs(TBrimLanguageLocale ALocale);
    // Fills the table for the language manager's locale now and after every
    // language change.
    static void Attach(TLanguageManager *AManager);

    static const TTeamURL &TeamURL();
    static const TUserURL &UserURL();
    static const TNoticeURL &NoticeURL();
    static const TComStyleLibraryURL &ComStyleLibraryURL();
    static const TEnterpriseURL &EnterpriseURL();
    static const TTutorialURL &TutorialURL();

    // The prefix of every service endpoint; empty before the first fill.
    static QString ApiBase();
    static QString Endpoint(TServiceEndpoint AEndpoint);
    static QString WebLink(TWebLink ALink);
    static QString WebSiteBase();
    static QString DocumentationBase();
    static QString SupportMail();
    static QString DemoHost();
    static QString DesignHandoffURL();
    // The design-handoff service's API base (no "/" at its end).
    static QString DesignHandoffApiBase();
    // True when AURL goes to the service of the current region.
    static bool IsServiceURL(const QString &AURL);
};

#undef BRIM_URL
