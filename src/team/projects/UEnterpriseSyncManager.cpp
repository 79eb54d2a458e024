/*
 * Sends the team's project requests and hands each answer to the caller's callbacks. A manager
 * serves one call: it is created with new, starts its request and then disposes of itself, usually
 * long before the reply arrives. The reply handlers therefore capture values and not the manager;
 * LoadProjectInfoList, which disposes after the reply, holds it through a guarded pointer. Plain
 * requests go through ManagerCall, and project files through ManagerDownloadProject, which checks
 * the bytes before passing them on. The Register functions connect this code to the revisions
 * window, the review dialog and the publish-result dialog.
 */
#include "UEnterpriseSyncManager.h"

#include "cloud/UPublishManager.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectManager.h"
#include "preview/FormReleaseAlert.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>

namespace {

// The one text callers get for a blank address, a failed transfer, rejected bytes or a failed
// save; the exact reason is not passed on.
const QString KSyncDownloadFailed = QStringLiteral("File download failed");

// The key is passed on as spelled. Some requests below use "ID" and others "id", so keep the
// spelling of each when editing.
THeaderParam ManagerParam(const char *AKey, const QString &AValue)
{
    return UHttpUtilsEx::MakeHeaderParam(QString::fromLatin1(AKey), AValue);
}

// One request through the call helper: code 0 hands the whole reply to
// AOnReply, anything else gives AFail the text.
void ManagerCall(QObject *AOwner, const QString &AURL, const THeaderParams &AParams, bool APost,
                 std::function<void(const QJsonObject &)> AOnReply, std::function<void(const QString &)> AFail)
{
    // Both handlers are set before the request starts, so even an immediate answer finds them.
    auto *http = new THTTP(AOwner, AURL, AParams);
    // Passed on without a check for empty, unlike AFail. The callers below pass a lambda that
    // tests its own callback.
    http->OnSuccess = std::move(AOnReply);
    http->OnFail = [AFail](const QString &AText) {
        if (AFail)
            AFail(AText);
    };
    if (APost)
        http->Post();
    else
        http->Get();
}

// Holds the registered window function. A static inside a function exists from its first use, so
// registering does not depend on the start-up order of other globals. The reference lets
// RegisterRevisionsWindow assign to it.
TSyncManager::TRevisionsWindowProc &RevisionsWindow()
{
    static TSyncManager::TRevisionsWindowProc proc;
    return proc;
}

// A project file into memory, checked before it is taken.
void ManagerDownloadProject(QObject *AOwner, const QString &AURL, std::function<void(const QByteArray &)> AOk,
                            TSyncManager::TProgressProc AProgress, TSyncManager::TFailProc AFail)
{
    const auto fail = [AFail] {
        if (AFail)
            AFail(KSyncDownloadFailed);
    };
    // A blank address fails at once, so AFail may run before the calling method has returned.
    if (AURL.trimmed().isEmpty()) {
        fail();
        return;
    }
    auto *download = new TMemoryDownloader(AOwner);
    // The same limit that CheckProjectBytes applies, given to the downloader as well so that it is
    // known during the transfer.
    download->MaxBytes = TSyncManager::MaxProjectBytes;
    download->Download(
        AURL,
        [AOk, fail](const QByteArray &ABytes) {
            // An empty result means the bytes are accepted. The problem text itself is dropped in
            // favour of the common failure text.
            if (!TSyncManager::CheckProjectBytes(ABytes).isEmpty()) {
                fail();
                return;
            }
            AOk(ABytes);
        },
        [fail](const QString &) { fail(); },
        [AProgress](int APercent) {
            if (AProgress)
                AProgress(APercent);
        });
}

// The team's requests behind the personal cloud's review dialog.
class TTeamCloudEnterpriseData : public ICloudEnterpriseData
{
public:
    // The two NotifyReview methods order their texts differently: this one takes the addresses
    // before the message, the manager takes the message first. Both are strings, so a mix-up would
    // compile.
    void NotifyReview(QObject *AOwner, const QString &ACloudID, const QString &AEmails, const QString &AMessage,
                      std::function<void()> ASuccess, TCloudFailProc AFail) const override
    {
        (new TSyncManager)->NotifyReview(
            AOwner, ACloudID, AMessage, AEmails,
            [ASuccess](const QJsonObject &) {
                if (ASuccess)
                    ASuccess();
            },
            AFail);
    }
    // Reduces the members to their trimmed addresses and skips blank ones. A reply without a list,
    // which arrives as null, becomes an empty list here, so the dialog cannot tell the two apart.
    void GetRecentAddContributorsInfo(QObject *AOwner, std::function<void(const QStringList &)> ASuccess,
                                      TCloudFailProc AFail) const override
    {
        (new TSyncManager)->GetRecentAddContributorsInfo(
            AOwner,
            [ASuccess](const QList<TEnterpriseMemberInfo> *AMembers) {
                QStringList emails;
                if (AMembers)
                    for (const TEnterpriseMemberInfo &m : *AMembers)
                        if (!m.FEmail.trimmed().isEmpty())
                            emails << m.FEmail.trimmed();
                if (ASuccess)
                    ASuccess(emails);
            },
            AFail);
    }
};

} // namespace

TSyncManager::TSyncManager(QObject *AParent) : QObject(AParent) {}

TSyncManager::~TSyncManager() = default;

// deleteLater waits for the event loop, so the running method can still finish after calling this.
// Calling it twice does no harm, but a manager on the stack or in a smart pointer would be deleted
// twice.
void TSyncManager::Dispose()
{
    deleteLater();
}

// Only fetches the address; nothing is downloaded. ASavePath is handed back unchanged so the
// caller can start the download with it. A reply without a "payload" string gives an empty
// address, which the download methods report as failed.
void TSyncManager::GetProjectDownloadURL(QObject *AOwner, const QString &ASavePath, const TProjectInfo &AProject,
                                         std::function<void(const QString &, const QString &)> ASuccess,
                                         TFailProc AFail)
{
    ManagerCall(AOwner, TURLHelper::TeamURL().ProjectDownloadByID(), {ManagerParam("ID", AProject.ID())}, false,
                [ASuccess, ASavePath](const QJsonObject &AReply) {
                    if (ASuccess)
                        ASuccess(AReply.value(QStringLiteral("payload")).toString(), ASavePath);
                },
                AFail);
    Dispose();
}

// Here "payload" is an object and is passed on whole, whereas the request by ID returns a plain
// string.
void TSyncManager::GetProjectDownloadURLByKey(QObject *AOwner, const QString &AKey, TReplyProc ASuccess,
                                              TFailProc AFail)
{
    ManagerCall(AOwner, TURLHelper::TeamURL().ProjectDownloadByKey(), {ManagerParam("Key", AKey)}, false,
                [ASuccess](const QJsonObject &AReply) {
                    if (ASuccess)
                        ASuccess(AReply.value(QStringLiteral("payload")).toObject());
                },
                AFail);
    Dispose();
}

// Success is reported only after the file has been written, so ASuccess can open AFileName right
// away.
void TSyncManager::DownladProject(QObject *AOwner, const QString &AFileName, const QString &AURL,
                                  TFileProc ASuccess, TProgressProc AProgress, TFailProc AFail)
{
    ManagerDownloadProject(
        AOwner, AURL,
        [AFileName, ASuccess, AFail](const QByteArray &ABytes) {
            // Checks the bytes a second time, because SaveProjectFile does so for every caller.
            const QString problem = SaveProjectFile(ABytes, AFileName);
            if (!problem.isEmpty()) {
                if (AFail)
                    AFail(KSyncDownloadFailed);
                return;
            }
            if (ASuccess)
                ASuccess(AFileName);
        },
        AProgress, AFail);
    Dispose();
}

// Has no Dispose of its own, since DownladProject already does it.
void TSyncManager::DownloadHistoryVersion(QObject *AOwner, const QString &ASavePath, const QString &ADownloadURL,
                                          TFileProc ASuccess, TProgressProc AProgress, TFailProc AFail)
{
    DownladProject(AOwner, ASavePath, ADownloadURL, std::move(ASuccess), std::move(AProgress), std::move(AFail));
}

// Unlike DownladProject this writes no file: the bytes go to the callback as a stream, and
// ASavePath is only passed along.
void TSyncManager::DownloadRevision(QObject *AOwner, const QString &ASavePath, const QString &ADownloadURL,
                                    TRevisionProc ASuccess, TProgressProc AProgress, TFailProc AFail)
{
    ManagerDownloadProject(
        AOwner, ADownloadURL,
        [ASavePath, ASuccess](const QByteArray &ABytes) {
            if (!ASuccess)
                return;
            // Lives on the stack of this handler. ASuccess has to read or copy what it needs
            // before it returns and must not keep the pointer.
            QBuffer stream;
            stream.setData(ABytes);
            stream.open(QIODevice::ReadOnly);
            ASuccess(&stream, ASavePath);
        },
        AProgress, AFail);
    Dispose();
}

// Toggles the state: a published project is withdrawn, any other is published. Without a project
// no request is sent and neither callback runs, so a caller must not wait for one.
void TSyncManager::PublishedProject(QObject *AOwner, TProjectInfo *AProject, TProjectProc ASuccess,
                                    TProjectFailProc AFail)
{
    if (!AProject) {
        Dispose();
        return;
    }
    // Read once before sending, so the address chosen and the state set after the reply belong
    // together even if the project changes meanwhile.
    const bool wasPublished = AProject->IsPublished();
    // The project object is the caller's; it may go before the reply.
    auto *project = AProject;
    ManagerCall(AOwner,
                wasPublished ? TURLHelper::TeamURL().ProjectUnPublishe() : TURLHelper::TeamURL().ProjectPublishe(),
                {ManagerParam("id", AProject->ID())}, true,
                [project, wasPublished, ASuccess](const QJsonObject &AReply) {
                    project->SetIsPublished(!wasPublished);
                    // These four fields are read from the top level of the reply, not from
                    // "payload". A field the reply lacks becomes an empty string and so clears the
                    // old value.
                    project->SetKey(AReply.value(QStringLiteral("Key")).toString());
                    project->SetShareURL(AReply.value(QStringLiteral("ShareURL")).toString());
                    project->SetPassword(AReply.value(QStringLiteral("Password")).toString());
                    project->SetQRCodeURL(AReply.value(QStringLiteral("URL")).toString());
                    if (ASuccess)
                        ASuccess(project);
                },
                [project, AFail](const QString &AText) {
                    if (AFail)
                        AFail(AText, project);
                });
    Dispose();
}

// Reads only the ID of AProject, and does so before returning, so a temporary project will do.
// SetHTMLConfig uses this as its last step.
void TSyncManager::ChangeSharePassword(QObject *AOwner, const TProjectInfo &AProject, const QString &NewPwd,
                                       std::function<void()> ASuccess, TFailProc AFail)
{
    ManagerCall(AOwner, TURLHelper::TeamURL().ProjectSetSharePassword(),
                {ManagerParam("id", AProject.ID()), ManagerParam("password", NewPwd)}, true,
                [ASuccess](const QJsonObject &) {
                    if (ASuccess)
                        ASuccess();
                },
                AFail);
    Dispose();
}

// Deletes the project on the server. The local object is not freed but handed to ASuccess, which
// decides what happens to it. A null project ends without any callback.
void TSyncManager::RemoveCloudProject(QObject *AOwner, TProjectInfo *AProject, TProjectProc ASuccess,
                                      TFailProc AFail)
{
    if (!AProject) {
        Dispose();
        return;
    }
    auto *project = AProject;
    ManagerCall(AOwner, TURLHelper::TeamURL().ProjectDelete(), {ManagerParam("id", AProject->ID())}, true,
                [project, ASuccess](const QJsonObject &) {
                    if (ASuccess)
                        ASuccess(project);
                },
                AFail);
    Dispose();
}

// The versions keep the order of the reply. A missing or non-array "payload" is treated as no
// versions, so ASuccess then gets an empty list and AFail is not called.
void TSyncManager::GetProjectHistoryVersion(QObject *AOwner, const QString &AProjectID, THistoryProc ASuccess,
                                            TFailProc AFail)
{
    ManagerCall(AOwner, TURLHelper::TeamURL().ProjectRevisions(), {ManagerParam("ID", AProjectID)}, false,
                [ASuccess](const QJsonObject &AReply) {
                    QList<TProjectHistoryVersionInfo> list;
                    for (const QJsonValue &v : AReply.value(QStringLiteral("payload")).toArray()) {
                        TProjectHistoryVersionInfo info;
                        info.CreateFrom(v.toObject());
                        list << info;
                    }
                    if (ASuccess)
                        ASuccess(list);
                },
                AFail);
    Dispose();
}

// Sends no request itself; the registered window does the work. Without one nothing happens and
// ADownloadedProc never runs.
void TSyncManager::ShowProjectHistoryVersion(const QString &AProjectID, const QString &AProjectName,
                                             TOpenProjectEvent ADownloadedProc)
{
    // Possible this early because the deletion waits for the event loop and nothing below uses the
    // manager.
    Dispose();
    const TRevisionsWindowProc window = RevisionsWindow();
    if (!window)
        return;
    window(AProjectID, AProjectName, [ADownloadedProc](const QString &AFileName) {
        // The short delay lets the window's callback return before the file is opened. Everything
        // is captured by value, as the manager may be gone by then. The mobile preview is updated
        // after the open, also when no open callback was given.
        QTimer::singleShot(5, [ADownloadedProc, AFileName] {
            if (ADownloadedProc)
                ADownloadedProc(AFileName);
            FunctionModules()->UpdateMobilePreviewStatus();
        });
    });
}

// The content comes before the addresses, and AEmails is sent as one string exactly as given.
void TSyncManager::NotifyReview(QObject *AOwner, const QString &AProjectID, const QString &AContent,
                                const QString &AEmails, TReplyProc ASuccess, TFailProc AFail)
{
    ManagerCall(AOwner, TURLHelper::TeamURL().ReviewNotify(),
                {ManagerParam("id", AProjectID), ManagerParam("content", AContent), ManagerParam("emails", AEmails)},
                true,
                [ASuccess](const QJsonObject &AReply) {
                    if (ASuccess)
                        ASuccess(AReply);
                },
                AFail);
    Dispose();
}

// Gives one entry per array element, in the same order. An element that is no object still
// produces an entry, filled from an empty object.
QList<TEnterpriseMemberInfo> TSyncManager::ParseMembers(const QJsonArray &AArray)
{
    QList<TEnterpriseMemberInfo> list;
    for (const QJsonValue &v : AArray) {
        TEnterpriseMemberInfo m;
        m.CreateFrom(v.toObject());
        list << m;
    }
    return list;
}

namespace {

// The member list of a contributors or contacts reply: the "payload" array,
// or the "contributors" array of a "payload" object (the shape the team
// network manager reads from the same path); no list without "payload".
TSyncManager::TReplyProc ManagerMembersReply(TSyncManager::TMembersProc ASuccess)
{
    return [ASuccess](const QJsonObject &AReply) {
        if (!ASuccess)
            return;
        // Keeps two cases apart: no "payload" gives a null pointer, an empty array gives a pointer
        // to an empty list. Callbacks have to test for null before they read the list.
        if (!AReply.contains(QStringLiteral("payload"))) {
            ASuccess(nullptr);
            return;
        }
        const QJsonValue payload = AReply.value(QStringLiteral("payload"));
        const QJsonArray array =
            payload.isObject() ? payload.toObject().value(QStringLiteral("contributors")).toArray() : payload.toArray();
        // The list lives only until ASuccess returns, so a callback that needs it later has to
        // copy it, not the pointer.
        const QList<TEnterpriseMemberInfo> list = TSyncManager::ParseMembers(array);
        ASuccess(&list);
    };
}

} // namespace

// Null or a list, as built by ManagerMembersReply.
void TSyncManager::GetContributorsInfo(QObject *AOwner, const QString &AProjectSyncID, TMembersProc ASuccess,
                                       TFailProc AFail)
{
    ManagerCall(AOwner, TURLHelper::EnterpriseURL().ProjectContributors(), {ManagerParam("id", AProjectSyncID)},
                false, ManagerMembersReply(ASuccess), AFail);
    Dispose();
}

// Needs no parameters, as it asks for the user's contacts and not for those of one project.
void TSyncManager::GetRecentAddContributorsInfo(QObject *AOwner, TMembersProc ASuccess, TFailProc AFail)
{
    ManagerCall(AOwner, TURLHelper::Endpoint(seUserContacts), {}, false, ManagerMembersReply(ASuccess), AFail);
    Dispose();
}

// The reply's content is ignored. ASuccess gets back the address that was passed in, so a caller
// adding several people can tell which request has finished.
void TSyncManager::AddProjectContributor(QObject *AOwner, const QString &AProjectSyncID, const QString &AMemberEmail,
                                         TEmailProc ASuccess, TFailProc AFail)
{
    ManagerCall(AOwner, TURLHelper::EnterpriseURL().ProjectAddContributor(),
                {ManagerParam("id", AProjectSyncID), ManagerParam("email", AMemberEmail)}, true,
                [ASuccess, AMemberEmail](const QJsonObject &) {
                    if (ASuccess)
                        ASuccess(AMemberEmail);
                },
                AFail);
    Dispose();
}

// Mirrors AddProjectContributor, including the address handed back to ASuccess.
void TSyncManager::RemoveProjectContributor(QObject *AOwner, const QString &AProjectSyncID,
                                            const QString &AMemberEmail, TEmailProc ASuccess, TFailProc AFail)
{
    ManagerCall(AOwner, TURLHelper::EnterpriseURL().ProjectRemoveContributor(),
                {ManagerParam("id", AProjectSyncID), ManagerParam("email", AMemberEmail)}, true,
                [ASuccess, AMemberEmail](const QJsonObject &) {
                    if (ASuccess)
                        ASuccess(AMemberEmail);
                },
                AFail);
    Dispose();
}

// One callback serves both outcomes: code 0 with an empty text for success, code 1 with the
// failure text otherwise. The 1 is set here, so the server's own code is not visible to the
// caller.
void TSyncManager::FreeUserAllLockPages(QObject *AOwner, const QString &AProjectSyncID, TResultProc ACallBackProc)
{
    ManagerCall(AOwner, TURLHelper::EnterpriseURL().ProjectLockFree(), {ManagerParam("id", AProjectSyncID)}, true,
                [ACallBackProc](const QJsonObject &AReply) {
                    if (ACallBackProc)
                        ACallBackProc({int(AReply.value(QStringLiteral("code")).toInteger()), QString()});
                },
                [ACallBackProc](const QString &AText) {
                    if (ACallBackProc)
                        ACallBackProc({1, AText});
                });
    Dispose();
}

// Reports both outcomes through ACallBack; callers look at Code, 0 for success and 1 for failure.
void TSyncManager::ResetCloudURL(QObject *AOwner, const QString &AProjectSyncID, TResetURLProc ACallBack)
{
    ManagerCall(AOwner, TURLHelper::EnterpriseURL().ResetCloudURL(), {ManagerParam("ID", AProjectSyncID)}, true,
                [ACallBack](const QJsonObject &AReply) {
                    TCloudProjectResetURLCallBackInfo info;
                    info.Code = 0;
                    info.ServerMessage = AReply.value(QStringLiteral("message")).toString();
                    // A reply without "payload" still counts as success, with URL and Key left at
                    // their defaults. Note the mixed spelling of the two names read below.
                    if (AReply.contains(QStringLiteral("payload"))) {
                        const QJsonObject payload = AReply.value(QStringLiteral("payload")).toObject();
                        info.URL = payload.value(QStringLiteral("URL")).toString();
                        info.Key = payload.value(QStringLiteral("key")).toString();
                    }
                    if (ACallBack)
                        ACallBack(info);
                },
                [ACallBack](const QString &AText) {
                    TCloudProjectResetURLCallBackInfo info;
                    info.Code = 1;
                    info.ServerMessage = AText;
                    if (ACallBack)
                        ACallBack(info);
                });
    Dispose();
}

// Runs up to three requests in a row: upload the icon, send the options, set the password. Each
// starts only after the one before succeeded, and the first failure ends the chain through AFail.
// Steps already done are not undone: when the password fails, the new options are already in
// place.
void TSyncManager::SetHTMLConfig(QObject *AOwner, const QString &AProjectID, const QString &ASharePassword,
                                 const THtmlOptions &AOption, std::function<void()> ASuccess, TFailProc AFail)
{
    // The guarded pointer turns null when the owner is destroyed, but it is also null when none
    // was given. hasOwner separates the two: without an owner the chain goes on, with a destroyed
    // one it stops and calls neither callback.
    const QPointer<QObject> owner(AOwner);
    const bool hasOwner = AOwner != nullptr;
    // Shared because the later steps run after this method has returned. Only the ID is filled in,
    // which is all that ChangeSharePassword reads.
    auto project = std::make_shared<TProjectInfo>();
    project->SetID(AProjectID);
    const auto fail = [AFail](const QString &AText) {
        if (AFail)
            AFail(AText);
    };
    // Steps two and three: the options, then the password.
    const auto sendConfig = [owner, hasOwner, project, ASharePassword, ASuccess, fail](THtmlOptions AOptions) {
        if (hasOwner && !owner)
            return;
        const QString config = ICloudEnterpriseData::I().HtmlOptionsToJSON(AOptions);
        ManagerCall(owner, TURLHelper::TeamURL().ProjectOnlineConfig(),
                    {ManagerParam("ID", project->ID()), ManagerParam("config", config)}, true,
                    [owner, hasOwner, project, ASharePassword, ASuccess, fail](const QJsonObject &) {
                        // Tested again, as the owner may have been destroyed while the options
                        // were being sent.
                        if (hasOwner && !owner)
                            return;
                        (new TSyncManager)->ChangeSharePassword(owner, *project, ASharePassword, ASuccess, fail);
                    },
                    fail);
    };
    // Without a browser icon there is nothing to upload: the options keep
    // the logo address they have.
    if (AOption.BrowserIcon.trimmed().isEmpty() || !QFileInfo(AOption.BrowserIcon).isFile()) {
        // Also taken when BrowserIcon names something that is not an existing file; this is not
        // reported as an error.
        sendConfig(AOption);
    } else {
        auto *upload = new TFileUpload(AOwner);
        upload->Upload(
            TURLHelper::TeamURL().UploadHTMLIcon(),
            {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("file"), AOption.BrowserIcon, FhFile)},
            [AOption, sendConfig](const QJsonObject &AReply) {
                THtmlOptions options = AOption;
                // Changes a copy of the options, so that the configuration sent next names the
                // uploaded icon. The caller's object stays as it was.
                options.LogoURL = AReply.value(QStringLiteral("URL")).toString();
                sendConfig(options);
            },
            fail);
    }
    // The upload and the later steps do not use this manager; the password step creates one of its
    // own.
    Dispose();
}

// Passes no owner, so the chain is not tied to the life of any object. The parameter order differs
// from SetHTMLConfig: options first, then ID and password.
void TSyncManager::SubmitHTMLConfigByCurrentProject(const THtmlOptions &AOption, const QString &AID,
                                                    const QString &APassword, std::function<void()> ASuccess,
                                                    TFailProc AFailt)
{
    SetHTMLConfig(nullptr, AID, APassword, AOption, std::move(ASuccess), std::move(AFailt));
}

void TSyncManager::LoadProjectInfoList(QObject *AOwner, TProjectListProc ASuccess, TFailProc AFail)
{
    // This manager stays alive until the reply. A callback may delete it first, and the guarded
    // pointer then skips the Dispose.
    const QPointer<TSyncManager> self(this);
    ManagerCall(AOwner, TURLHelper::TeamURL().ProjectList(), {}, false,
                [self, ASuccess](const QJsonObject &AReply) {
                    if (ASuccess) {
                        // The entries are unique pointers, so the list cannot be copied. Projects
                        // not moved out by ASuccess are freed when this handler ends.
                        std::vector<std::unique_ptr<TProjectInfo>> list;
                        for (const QJsonValue &v : AReply.value(QStringLiteral("payload")).toArray())
                            list.push_back(TProjectInfo::ParseFromJSON(v.toObject()));
                        ASuccess(list);
                    }
                    if (self)
                        self->Dispose();
                },
                [self, AFail](const QString &AText) {
                    if (AFail)
                        AFail(AText);
                    if (self)
                        self->Dispose();
                });
}

// Replaces a function registered before; an empty one turns ShowProjectHistoryVersion into a no-op
// again.
void TSyncManager::RegisterRevisionsWindow(TRevisionsWindowProc AProc)
{
    RevisionsWindow() = std::move(AProc);
}

// Has to run before the dialogs concerned are used, since it fills in the hooks through which they
// reach the team's requests.
void TSyncManager::RegisterCloudServices()
{
    ICloudEnterpriseData::Register(std::make_shared<TTeamCloudEnterpriseData>());
    // The publish-result dialog of a team project resets its share address here.
    TFrm_ReleaseAlert::TeamProjectSetup = [](TFrm_ReleaseAlert &ADialog, const TPublishProjectParam &AParam) {
        // Copied, because the hook set below may run long after AParam has gone.
        const QString id = AParam.ID;
        // The hook is stored in the dialog itself, so it holds only a guarded pointer and tests it
        // before each use.
        const QPointer<TFrm_ReleaseAlert> dialog(&ADialog);
        ADialog.ResetURLProc = [id, dialog](std::function<void(const QString &, const QString &)> ADone,
                                            std::function<void(const QString &)> AFail) {
            if (!dialog)
                return;
            (new TSyncManager)->ResetCloudURL(dialog, id, [ADone, AFail](const TCloudProjectResetURLCallBackInfo &AInfo) {
                // Splits the single result of ResetCloudURL into the two callbacks the dialog
                // expects.
                if (AInfo.Code == 0) {
                    if (ADone)
                        ADone(AInfo.URL, AInfo.Key);
                } else if (AFail) {
                    AFail(AInfo.ServerMessage);
                }
            });
        };
    };
}

// Returns an empty string when the bytes are acceptable, otherwise the reason. The cheap size
// tests come first, so the format test never sees empty or oversized data. A file of exactly
// MaxProjectBytes still passes.
QString TSyncManager::CheckProjectBytes(const QByteArray &ABytes)
{
    if (ABytes.isEmpty())
        return QStringLiteral("The file is empty.");
    if (ABytes.size() > MaxProjectBytes)
        return QStringLiteral("The file is too large.");
    if (!TProjectManager::ValidateFileFormat(ABytes))
        return QStringLiteral("The file is no project.");
    return QString();
}

// Follows the same convention: an empty result means the file was saved. Name and bytes are tested
// before anything is written, so a rejected file leaves an existing target untouched.
QString TSyncManager::SaveProjectFile(const QByteArray &ABytes, const QString &AFileName)
{
    if (AFileName.trimmed().isEmpty())
        return QStringLiteral("No file name.");
    const QString problem = CheckProjectBytes(ABytes);
    if (!problem.isEmpty())
        return problem;
    // A failed write without a text of its own gets a general one, since an empty result would be
    // read as success.
    QString error;
    // Written beside the target and renamed over it.
    if (!WriteFileAtomic(AFileName, ABytes, &error))
        return error.isEmpty() ? QStringLiteral("The file could not be written.") : error;
    return QString();
}
