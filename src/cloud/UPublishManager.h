#pragma once
// Publishing of personal cloud projects and the cloud project list: the two
// managers between the cloud dialogs and the requests, the safe saving of a
// downloaded project file, and the dialog openers.
#include "cloud/UCloudUtils.h"
#include "resources/UHtmlOptions.h"

#include <QObject>
#include <QPointer>

class QWidget;
class TProjectManager;

// The calls into the team side that publishing needs. The default sends the
// options as their JSON text; the team workspace may register its own.
class ICloudEnterpriseData
{
public:
    virtual ~ICloudEnterpriseData() = default;
    virtual QString HtmlOptionsToJSON(const THtmlOptions &AOptions) const { return AOptions.ToJSONString(); }
    virtual THtmlOptions GetHtmlOptions(TShellOS AShellOS, TBrimPlatform APlatform) const;
    // Review invitations: the addresses joined with ",", the message in the
    // form body.
    virtual void NotifyReview(QObject *AOwner, const QString &ACloudID, const QString &AEmails, const QString &AMessage,
                              std::function<void()> ASuccess, TCloudFailProc AFail) const;
    // The user's recent review addresses.
    virtual void GetRecentAddContributorsInfo(QObject *AOwner, std::function<void(const QStringList &)> ASuccess,
                                              TCloudFailProc AFail) const;
    static ICloudEnterpriseData &I();
    static void Register(std::shared_ptr<ICloudEnterpriseData> AValue);
};

namespace UCloudFiles {
// Stores a downloaded project file at AFileName: only bytes of at most
// TCloudRequest::MaxProjectBytes that open as a project are written, beside
// the target and then moved over it, so a failure keeps an existing file
// whole. Empty on success, else the reason.
QString SaveDownloadedProject(const QByteArray &ABytes, const QString &AFileName);
// Asks where to save a project file (".bl", asking before overwriting);
// empty when the user cancelled. Tests replace it.
extern std::function<QString(QWidget *AParent, const QString &AProposedName)> AskSaveProjectFileName;
QString AskProjectFileName(QWidget *AParent, const QString &AProposedName);
// Opens an address in the browser when it is http or https.
bool OpenWebAddress(const QString &AURL);
// The share password rule: trimmed; no blank or ideographic space inside.
bool IsValidSharePassword(const QString &APassword, QString *ATrimmed = nullptr);
// "Version" and "PageVersion" compared as dotted numbers: a project not
// above 2.0 whose pages are not above 4.1 is too old to publish as it is.
bool IsCloudProjectTooOld(const QString &AVersion, const QString &APageVersion);
} // namespace UCloudFiles

class TPublishManager : public QObject
{
    Q_OBJECT
public:
    explicit TPublishManager(QObject *AOwner = nullptr);

    void SetProjectManager(TProjectManager *AValue) { FProjectManager = AValue; }
    void SetCurrentShellOS(TShellOS AValue) { FCurrentShellOS = AValue; }
    const TCloudProjectInfo &CloudProjectInfo() const { return FCloudProjectInfo; }

    void PublishProject(QObject *AOwner, const TCloudProjectInfo &AInfo, bool AShowIndicator, TCloudFailProc AFail,
                        TCloudReplyProc ASuccess);
    void UnPublishProject(QObject *AOwner, const TCloudProjectInfo &AInfo, TCloudFailProc AFail,
                          TCloudReplyProc ASuccess);
    void SetSharePassword(QObject *AOwner, const QString &AID, TCloudFailProc AFail, std::function<void()> ASuccess,
                          const QString &APassword);
    // Logo upload (when there is a browser icon), the options, the password.
    void ResetOptions(QObject *AOwner, const TCloudProjectInfo &AInfo, const THtmlOptions &AOptions,
                      std::function<void()> ASuccess, TCloudFailProc AFail);

    // Publishes a project that has just been synced: the reply fills the
    // record, the options go to the cloud, and the publish-complete dialog
    // shows. AFail gets the failure text.
    void PublishSynced(QWidget *AOwner, const TCloudProjectInfo &AInfo, TCloudFailProc AFail);
    // Fills the record from a publish reply.
    static void ApplyPublishReply(TCloudProjectInfo &AInfo, const QJsonObject &AReply);
    // The options sent after publishing: the defaults, then the reply's "Config".
    THtmlOptions PublishedOptions(const TCloudProjectInfo &AInfo, const QJsonObject &AReply) const;

    void ShowPublishCompleteForm(QWidget *AOwner, const TCloudProjectInfo &AInfo);
    // Builds the open project's HTML package with the options and uploads it
    // for the share address; AFail gets a failure's text, ADone runs after
    // either way. Without a package builder only ADone runs.
    void UploadPrototype(const TCloudProjectInfo &AInfo, const THtmlOptions &AOptions, std::function<void()> ADone,
                         TCloudFailProc AFail);
    // Builds the HTML package of a project with the viewer options (the
    // export registers it); raises on failure.
    using TPackageBuilder = std::function<QByteArray(TProjectManager *, const THtmlOptions &)>;
    static TPackageBuilder &PackageBuilder();
    void ShowHtmlOptionsForm(QWidget *AOwner, const TCloudProjectInfo &AInfo,
                             std::function<void(const TCloudProjectInfo &)> ACallBack);
    // The revision history of a cloud project; ADownloaded gets the file of
    // a downloaded revision.
    void ShowReversionForm(QWidget *AOwner, const TCloudProjectInfo &AInfo,
                           std::function<void(const QString &)> ADownloaded);
    void ShowReviewForm(QWidget *AOwner, const TCloudProjectInfo &AInfo);

private:
    TCloudProjectInfo FCloudProjectInfo;
    TProjectManager *FProjectManager = nullptr;
    TShellOS FCurrentShellOS = SoIOS;
};

class TCloudProjectsManager : public QObject
{
    Q_OBJECT
public:
    explicit TCloudProjectsManager(QObject *AOwner = nullptr);
    TPublishManager *PublishManager() const { return FPublishManager; }

    void GetCloudProjectList(QObject *AOwner, std::function<void(const QList<TCloudProjectInfo> &)> ASuccess,
                             std::function<void(const QString &, int)> AError);
    // URL, download, then the checked, atomic save into AFileName.
    void DownloadCloudProject(QObject *AOwner, const QString &AID, TCloudSycnProgressProc AProgress,
                              TCloudFailProc AFail, std::function<void()> ASuccess, const QString &AFileName);
    void RemoveProject(QObject *AOwner, const QString &AID, TCloudFailProc AFail, TCloudReplyProc ASuccess);
    void ChangeProjectPublishState(QObject *AOwner, const TCloudProjectInfo &AInfo, TCloudFailProc AFail,
                                   TCloudReplyProc ASuccess, bool APublish);
    // Asks for the share password and stores it on the cloud; ASuccess gets it.
    void ShowSetSharePasswordForm(QWidget *AOwner, const TCloudProjectInfo &AInfo,
                                  std::function<void(const QString &)> ASuccess);
    void ShowReversionForm(QWidget *AOwner, const TCloudProjectInfo &AInfo,
                           std::function<void(const QString &)> ADownloaded);
    void ShowReviewForm(QWidget *AOwner, const TCloudProjectInfo &AInfo) { FPublishManager->ShowReviewForm(AOwner, AInfo); }

private:
    TPublishManager *FPublishManager = nullptr;
};

// Shows the cloud projects dialog; when it closes with OK, AOpen gets the
// project file it downloaded.
void ShowCloudProjects(QWidget *AMainForm, std::function<void(const QString &)> AOpen);
