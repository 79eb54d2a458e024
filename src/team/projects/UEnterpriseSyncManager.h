#pragma once
// Requests about one team project other than page synchronisation: the
// project download, publishing, the share password, removal, contributors
// and recent contacts, releasing all page locks, a new share address,
// review notices, revisions, the online HTML options with their browser icon,
// and the list of the user's team projects.
//
// A manager is made for one operation and disposes of itself: create it with
// new, call one operation, forget it. Every callback may be empty and runs on
// the UI thread; failures get the text to show. Owners cancel their requests
// when they are freed first.
//
// Project and revision files are fetched into memory (at most
// MaxProjectBytes), checked to be a project container and written beside the
// target, then renamed over it: a failure leaves an existing file untouched.
#include "team/data/UEnterpriseData.h"

#include "cloud/FormCloudProjectInfoDlg.h"
#include "resources/UHtmlOptions.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QBuffer;

class TSyncManager : public QObject
{
    Q_OBJECT
public:
    using TFailProc = std::function<void(const QString &)>;
    using TProgressProc = std::function<void(int APercent)>;
    using TProjectProc = std::function<void(TProjectInfo *AProject)>;
    using TProjectFailProc = std::function<void(const QString &AMessage, TProjectInfo *AProject)>;
    using TReplyProc = std::function<void(const QJsonObject &AReply)>;
    using TFileProc = std::function<void(const QString &AFileName)>;
    // A member list, or null when the reply carried no "payload". The list
    // lives only while the callback runs.
    using TMembersProc = std::function<void(const QList<TEnterpriseMemberInfo> *AMembers)>;
    using TEmailProc = std::function<void(const QString &AEmail)>;
    using THistoryProc = std::function<void(const QList<TProjectHistoryVersionInfo> &AList)>;
    // The projects pass to the receiver.
    using TProjectListProc = std::function<void(std::vector<std::unique_ptr<TProjectInfo>> &AList)>;
    using TResultProc = std::function<void(const TEnterpriseCallBackInfo &AInfo)>;
    using TResetURLProc = std::function<void(const TCloudProjectResetURLCallBackInfo &AInfo)>;
    // (the downloaded project bytes at position 0, the save path).
    using TRevisionProc = std::function<void(QBuffer *AStream, const QString &ASavePath)>;
    // Opens the revisions window of a project modally; AOnDownloaded gets the
    // path of each revision file it saved. The revisions window registers it.
    using TRevisionsWindowProc =
        std::function<void(const QString &AProjectID, const QString &AProjectName, TFileProc AOnDownloaded)>;

    // The largest project or revision file taken.
    static constexpr qint64 MaxProjectBytes = 256LL * 1024 * 1024;

    explicit TSyncManager(QObject *AParent = nullptr);
    ~TSyncManager() override;

    // GET "/coprojectsync/download" "ID": ASuccess(address, ASavePath).
    void GetProjectDownloadURL(QObject *AOwner, const QString &ASavePath, const TProjectInfo &AProject,
                               std::function<void(const QString &AURL, const QString &ASavePath)> ASuccess,
                               TFailProc AFail);
    // GET "/coprojectsync/fetch" "Key": ASuccess(the "payload" object).
    void GetProjectDownloadURLByKey(QObject *AOwner, const QString &AKey, TReplyProc ASuccess, TFailProc AFail);
    // The project file at AURL into AFileName (checked, beside, renamed).
    void DownladProject(QObject *AOwner, const QString &AFileName, const QString &AURL, TFileProc ASuccess,
                        TProgressProc AProgress, TFailProc AFail);
    void DownloadHistoryVersion(QObject *AOwner, const QString &ASavePath, const QString &ADownloadURL,
                                TFileProc ASuccess, TProgressProc AProgress, TFailProc AFail);
    // A revision into memory, checked to be a project container.
    void DownloadRevision(QObject *AOwner, const QString &ASavePath, const QString &ADownloadURL,
                          TRevisionProc ASuccess, TProgressProc AProgress, TFailProc AFail);
    // POST "/coprojectsync/unpublish" when published, else "/coprojectsync/publish".
    // Success flips IsPublished and takes "Key", "ShareURL", "Password" and
    // "URL" (QR code) from the reply's top level.
    void PublishedProject(QObject *AOwner, TProjectInfo *AProject, TProjectProc ASuccess, TProjectFailProc AFail);
    void ChangeSharePassword(QObject *AOwner, const TProjectInfo &AProject, const QString &NewPwd,
                             std::function<void()> ASuccess, TFailProc AFail);
    void RemoveCloudProject(QObject *AOwner, TProjectInfo *AProject, TProjectProc ASuccess, TFailProc AFail);
    void GetProjectHistoryVersion(QObject *AOwner, const QString &AProjectID, THistoryProc ASuccess,
                                  TFailProc AFail);
    // Opens the revisions window; a saved revision reaches ADownloadedProc
    // 5 ms later, then the mobile preview's server status is refreshed.
    void ShowProjectHistoryVersion(const QString &AProjectID, const QString &AProjectName,
                                   TOpenProjectEvent ADownloadedProc);
    void NotifyReview(QObject *AOwner, const QString &AProjectID, const QString &AContent, const QString &AEmails,
                      TReplyProc ASuccess, TFailProc AFail);
    void GetContributorsInfo(QObject *AOwner, const QString &AProjectSyncID, TMembersProc ASuccess,
                             TFailProc AFail);
    void GetRecentAddContributorsInfo(QObject *AOwner, TMembersProc ASuccess, TFailProc AFail);
    void AddProjectContributor(QObject *AOwner, const QString &AProjectSyncID, const QString &AMemberEmail,
                               TEmailProc ASuccess, TFailProc AFail);
    void RemoveProjectContributor(QObject *AOwner, const QString &AProjectSyncID, const QString &AMemberEmail,
                                  TEmailProc ASuccess, TFailProc AFail);
    // One callback for both outcomes: Code 0, or 1 with the failure text.
    void FreeUserAllLockPages(QObject *AOwner, const QString &AProjectSyncID, TResultProc ACallBackProc);
    void ResetCloudURL(QObject *AOwner, const QString &AProjectSyncID, TResetURLProc ACallBack);
    // The browser icon (skipped when the options name no icon file), the
    // options, the share password; the first failure ends the chain.
    void SetHTMLConfig(QObject *AOwner, const QString &AProjectID, const QString &ASharePassword,
                       const THtmlOptions &AOption, std::function<void()> ASuccess, TFailProc AFail);
    void SubmitHTMLConfigByCurrentProject(const THtmlOptions &AOption, const QString &AID, const QString &APassword,
                                          std::function<void()> ASuccess, TFailProc AFailt);
    // GET "/coproject/list": one TProjectInfo per "payload" element.
    void LoadProjectInfoList(QObject *AOwner, TProjectListProc ASuccess, TFailProc AFail);

    // The window ShowProjectHistoryVersion opens.
    static void RegisterRevisionsWindow(TRevisionsWindowProc AProc);
    // Registers the team's side of publishing: review notices and recent
    // contacts of the cloud dialogs, and the share-address reset of a team
    // project's publish-result dialog, go through this manager.
    static void RegisterCloudServices();

    // Readers of the member and project replies (tests use them too).
    static QList<TEnterpriseMemberInfo> ParseMembers(const QJsonArray &AArray);
    // Writes project bytes beside AFileName and renames them over it once
    // they are checked; empty on success, else the reason.
    static QString SaveProjectFile(const QByteArray &ABytes, const QString &AFileName);
    // Empty when the bytes are a project container of at most MaxProjectBytes.
    static QString CheckProjectBytes(const QByteArray &ABytes);

private:
    void Dispose();
};
