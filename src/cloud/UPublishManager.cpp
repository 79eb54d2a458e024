/*
 * Publishes cloud projects, saves downloaded ones and runs the dialogs around both. Requests
 * answer through success and failure closures, so a job of several steps is a chain in which one
 * reply starts the next request. TCloudProjectsManager serves the project list and hands
 * publishing work to its TPublishManager, which keeps the project on show in FCloudProjectInfo for
 * its dialogs' handlers to read and update. Share options come from the ICloudEnterpriseData
 * instance, which Register can swap. The longer chains hold QPointers, since an owner or the
 * manager may be gone when a reply arrives.
 */
#include "cloud/UPublishManager.h"

#include "cloud/FormCloudProjectInfoDlg.h"
#include "cloud/FormCloudProjects.h"
#include "cloud/FormSendReview.h"
#include "cloud/FormSetSharePassword.h"
#include "cloud/UCloudZip.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocumentReader.h"
#include "pcommon/pages/UProjectManager.h"
#include "platform/ShellLauncher.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "preview/FormReleaseAlert.h"
#include "preview/FormShareOptions.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace {

// Holds the one shared instance, built on first use. The reference to the pointer itself is
// returned so that Register can replace what I() hands out.
std::shared_ptr<ICloudEnterpriseData> &CloudEnterpriseData()
{
    static std::shared_ptr<ICloudEnterpriseData> data = std::make_shared<ICloudEnterpriseData>();
    return data;
}

// Looks the text up in the current message table and falls back to the English given by the caller
// when the table's entry is empty, so a missing translation still shows a readable message.
QString CloudPublishText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// EBrimError carries its text as a QString, which is taken as it is; for other exceptions what()
// is read as UTF-8.
QString CloudPublishErrorText(const std::exception &AError)
{
    if (const auto *e = dynamic_cast<const EBrimError *>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

} // namespace

THtmlOptions ICloudEnterpriseData::GetHtmlOptions(TShellOS AShellOS, TBrimPlatform APlatform) const
{
    THtmlOptions o;
    o.Init(AShellOS, APlatform);
    return o;
}

// Sends the ID, the addresses and the message as request parameters. AEmails goes out as one
// string exactly as given, without being split or checked here. The reply's content is ignored: a
// successful request is enough for ASuccess, which may be empty.
void ICloudEnterpriseData::NotifyReview(QObject *AOwner, const QString &ACloudID, const QString &AEmails,
                                        const QString &AMessage, std::function<void()> ASuccess,
                                        TCloudFailProc AFail) const
{
    const THeaderParams params = {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("ID"), ACloudID),
                                  UHttpUtilsEx::MakeHeaderParam(QStringLiteral("emails"), AEmails),
                                  UHttpUtilsEx::MakeHeaderParam(QStringLiteral("message"), AMessage)};
    auto *http = new THTTP(AOwner, TURLHelper::TeamURL().ReviewNotify(), params);
    http->OnSuccess = [ASuccess = std::move(ASuccess)](const QJsonObject &) {
        if (ASuccess)
            ASuccess();
    };
    http->OnFail = std::move(AFail);
    http->Post();
}

// Collects the addresses from the reply's "contacts" array, in the service's order and with
// duplicates kept. A reply without that array still counts as success and gives an empty list.
void ICloudEnterpriseData::GetRecentAddContributorsInfo(QObject *AOwner, std::function<void(const QStringList &)> ASuccess,
                                                        TCloudFailProc AFail) const
{
    auto *http = new THTTP(AOwner, TURLHelper::Endpoint(seUserContacts));
    http->ShowIndicator = false;
    http->OnSuccess = [ASuccess = std::move(ASuccess)](const QJsonObject &AReply) {
        QStringList emails;
        for (const QJsonValue &v : AReply.value(QStringLiteral("contacts")).toArray()) {
            // A contact that is not an object, or has no "email" string, reads as an empty string
            // here and is skipped below, as is one made of blanks.
            const QString e = v.toObject().value(QStringLiteral("email")).toString().trimmed();
            if (!e.isEmpty())
                emails.append(e);
        }
        if (ASuccess)
            ASuccess(emails);
    };
    http->OnFail = std::move(AFail);
    http->Get();
}

ICloudEnterpriseData &ICloudEnterpriseData::I() { return *CloudEnterpriseData(); }

// A null value puts the default implementation back, so I() can dereference without a check. The
// replaced object is released here, so a reference got from I() must not be kept across this call.
void ICloudEnterpriseData::Register(std::shared_ptr<ICloudEnterpriseData> AValue)
{
    CloudEnterpriseData() = AValue ? std::move(AValue) : std::make_shared<ICloudEnterpriseData>();
}

namespace UCloudFiles {

std::function<QString(QWidget *, const QString &)> AskSaveProjectFileName;

// Returns an empty string on success and a message for the user on failure. The write comes last,
// after the size and archive checks, so a rejected download leaves a file already at AFileName as
// it was.
QString SaveDownloadedProject(const QByteArray &ABytes, const QString &AFileName)
{
    const QString failed = CloudPublishText(msgCloudProjectDownloadFailedHint, "Failed to download.");
    // Refuses an empty download or one above the limit before the archive is looked at; a download
    // of exactly MaxProjectBytes passes.
    if (AFileName.isEmpty() || ABytes.isEmpty() || ABytes.size() > TCloudRequest::MaxProjectBytes)
        return failed;
    try {
        // The check reports a bad archive by throwing; its details are dropped in favour of the
        // general download message.
        TZIPManager::CheckProject(ABytes);
    } catch (const std::exception &) {
        return failed;
    }
    QString error;
    // Only a failed write adds its own reason to the message, since a disk or permission problem
    // is something the user can act on.
    if (!WriteFileAtomic(AFileName, ABytes, &error))
        return failed + QLatin1Char(' ') + error;
    return QString();
}

// Returns the chosen path, or an empty string when the dialog was cancelled.
// AskSaveProjectFileName, when set, replaces the dialog and its answer is returned unchanged, with
// no suffix added.
QString AskProjectFileName(QWidget *AParent, const QString &AProposedName)
{
    if (AskSaveProjectFileName)
        return AskSaveProjectFileName(AParent, AProposedName);
    QString name = QFileDialog::getSaveFileName(AParent, QString(), AProposedName + QStringLiteral(".bl"),
                                                QStringLiteral("Brimlake Project(*.bl)"));
    // The suffix is added just where there is none: "plan" becomes "plan.bl", while "plan.v2"
    // stays, because "v2" counts as its suffix. The empty test keeps a cancelled dialog from
    // turning into a file called ".bl".
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".bl");
    return name;
}

// Hands an address to the system's handler if it is http or https; other schemes, such as file or
// mailto, give false. True means the address was passed on, not that a page opened.
bool OpenWebAddress(const QString &AURL)
{
    const QUrl url(AURL.trimmed());
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    brim::platform::OpenExternal(url.toString());
    return true;
}

// Strips characters with codes below 33 (the space and control characters) from both ends, then
// rejects a space or an ideographic space in what is left. " ab " gives from 1 and to 3, so "ab"
// is valid, while "a b" is not. An empty password is valid. ATrimmed, if given, is filled in even
// when the answer is false.
bool IsValidSharePassword(const QString &APassword, QString *ATrimmed)
{
    qsizetype from = 0;
    qsizetype to = APassword.size();
    while (from < to && APassword.at(from).unicode() < 33)
        ++from;
    // Stopping at from keeps the range from turning negative when the password is nothing but
    // blanks; the result is then empty.
    while (to > from && APassword.at(to - 1).unicode() < 33)
        --to;
    const QString trimmed = APassword.mid(from, to - from);
    if (ATrimmed)
        *ATrimmed = trimmed;
    // U+3000 is not below 33, so the trimming leaves it in place and one at either end is rejected
    // too.
    return !trimmed.contains(QLatin1Char(' ')) && !trimmed.contains(QChar(0x3000));
}

// Both versions must be at or below their limits. "2.0" with page version "4.1" is too old; "2.0"
// with "4.2" is not, since one newer number is enough.
bool IsCloudProjectTooOld(const QString &AVersion, const QString &APageVersion)
{
    return CompareVersion(AVersion, QStringLiteral("2.0")) <= 0
           && CompareVersion(APageVersion, QStringLiteral("4.1")) <= 0;
}

} // namespace UCloudFiles

// ---------------------------------------------------------------- TPublishManager

TPublishManager::TPublishManager(QObject *AOwner) : QObject(AOwner)
{
    // Read once from the preview options; a later change of that option does not reach this
    // manager.
    FCurrentShellOS = GetAppOption()->Preview.PreviewShellOS;
}

// Changes the published state and nothing else: options and the prototype package are sent by
// PublishSynced. The closures come here with failure first, while TCloudRequest takes success
// first.
void TPublishManager::PublishProject(QObject *AOwner, const TCloudProjectInfo &AInfo, bool AShowIndicator,
                                     TCloudFailProc AFail, TCloudReplyProc ASuccess)
{
    TCloudRequest::Publish(AOwner, AInfo.ID, AShowIndicator, std::move(ASuccess), std::move(AFail));
}

void TPublishManager::UnPublishProject(QObject *AOwner, const TCloudProjectInfo &AInfo, TCloudFailProc AFail,
                                       TCloudReplyProc ASuccess)
{
    TCloudRequest::UnPublish(AOwner, AInfo.ID, std::move(ASuccess), std::move(AFail));
}

void TPublishManager::SetSharePassword(QObject *AOwner, const QString &AID, TCloudFailProc AFail,
                                       std::function<void()> ASuccess, const QString &APassword)
{
    TCloudRequest::SetSharePassword(AOwner, AID, APassword, std::move(ASuccess), std::move(AFail));
}

// Runs up to three requests in order: the icon upload if there is an icon, the options, then the
// share password from AInfo. ASuccess goes to the last one, so it means the whole chain went
// through. The first failure calls AFail and stops the chain; steps already done are not undone.
void TPublishManager::ResetOptions(QObject *AOwner, const TCloudProjectInfo &AInfo, const THtmlOptions &AOptions,
                                   std::function<void()> ASuccess, TCloudFailProc AFail)
{
    // A freed owner ends the chain; without one the requests have the default owner.
    QPointer<QObject> owner(AOwner);
    // A null QPointer looks the same for an owner that was freed and for one that was not given;
    // this flag tells the two apart inside the closures.
    const bool owned = AOwner != nullptr;
    auto configure = [owner, owned, AInfo, ASuccess, AFail](const THtmlOptions &AOptionsWithLogo) {
        if (owned && !owner)
            return;
        TCloudRequest::SetConfig(
            owner, AInfo.ID, ICloudEnterpriseData::I().HtmlOptionsToJSON(AOptionsWithLogo),
            [owner, owned, AInfo, ASuccess, AFail](const QJsonObject &) {
                if (owned && !owner)
                    return;
                TCloudRequest::SetSharePassword(owner, AInfo.ID, AInfo.Password, ASuccess, AFail);
            },
            AFail);
    };
    // Without a browser icon there is no logo to upload.
    if (AOptions.BrowserIcon.isEmpty() || !QFileInfo(AOptions.BrowserIcon).isFile()) {
        // The options go out with the LogoURL they already hold, so a logo set earlier is kept.
        configure(AOptions);
        return;
    }
    TCloudRequest::UploadImage(
        AOwner, AOptions.BrowserIcon,
        [AOptions, configure](const QJsonObject &AReply) {
            // The captured options are const inside the closure, so the uploaded logo's address
            // goes into a copy. The upload must come first because the options carry that address,
            // not the image.
            THtmlOptions o = AOptions;
            o.LogoURL = AReply.value(QStringLiteral("URL")).toString();
            configure(o);
        },
        AFail);
}

// Overwrites the share fields with the reply's; a member missing from the reply leaves its field
// empty rather than keeping the old value. The ID, name and platform stay as they were.
void TPublishManager::ApplyPublishReply(TCloudProjectInfo &AInfo, const QJsonObject &AReply)
{
    AInfo.key = AReply.value(QStringLiteral("Key")).toString();
    AInfo.Password = AReply.value(QStringLiteral("Password")).toString();
    AInfo.ShareURL = AReply.value(QStringLiteral("ShareURL")).toString();
    AInfo.PublishedState = true;
}

// Starts from the default options and lays the reply's "Config" over them. Each default is passed
// as the fallback, so a missing member or one of the wrong type changes nothing: a Config with
// just showQRCode set to false turns off the QR code and leaves the rest.
THtmlOptions TPublishManager::PublishedOptions(const TCloudProjectInfo &AInfo, const QJsonObject &AReply) const
{
    THtmlOptions o = ICloudEnterpriseData::I().GetHtmlOptions(FCurrentShellOS, AInfo.platform);
    const QJsonObject config = AReply.value(QStringLiteral("Config")).toObject();
    if (!config.isEmpty()) {
        o.ShowControlPanel = config.value(QStringLiteral("showControlPanel")).toBool(o.ShowControlPanel);
        o.ShowQRCode = config.value(QStringLiteral("showQRCode")).toBool(o.ShowQRCode);
        o.ShowIOSGuide = config.value(QStringLiteral("iOSGuide")).toBool(o.ShowIOSGuide);
        o.IsShowAllPageNode = config.value(QStringLiteral("isShowAllPageNode")).toBool(o.IsShowAllPageNode);
        o.IsShowPreviewTools = config.value(QStringLiteral("isShowPreviewTools")).toBool(o.IsShowPreviewTools);
        o.LogoURL = config.value(QStringLiteral("logo")).toString(o.LogoURL);
    }
    // Set after the merge, so that neither the defaults nor a registered implementation can turn
    // it on here.
    o.ShowInvitationInfo = false;
    return o;
}

// Publishes, stores the merged options, uploads the prototype and then shows the completion
// dialog. If publishing itself fails, AFail is called and no dialog appears; a failed prototype
// upload calls AFail but the dialog still follows.
void TPublishManager::PublishSynced(QWidget *AOwner, const TCloudProjectInfo &AInfo, TCloudFailProc AFail)
{
    QPointer<QWidget> owner(AOwner);
    QPointer<TPublishManager> self(this);
    PublishProject(this, AInfo, false, AFail, [self, owner, AInfo, AFail](const QJsonObject &AReply) {
        if (!self)
            return;
        // The captured record is const, so the new key, password and address go into a copy, which
        // is then used for the upload and the dialog.
        TCloudProjectInfo info = AInfo;
        ApplyPublishReply(info, AReply);
        const THtmlOptions options = self->PublishedOptions(info, AReply);
        // The options go up on their own; the dialog does not wait for them.
        TCloudRequest::SetConfig(self, info.ID, ICloudEnterpriseData::I().HtmlOptionsToJSON(options), {}, {});
        // The share address shows the prototype: it is there before the
        // dialog offers to view it.
        self->UploadPrototype(info, options,
                              [self, owner, info] {
                                  if (self)
                                      self->ShowPublishCompleteForm(owner, info);
                              },
                              AFail);
    });
}

// One builder shared by every manager. It is returned by reference so that it can be assigned;
// while it is empty, UploadPrototype skips the upload.
TPublishManager::TPackageBuilder &TPublishManager::PackageBuilder()
{
    static TPackageBuilder builder;
    return builder;
}

// Skipped, failed or uploaded, each path ends in ADone, so the caller's next step does not depend
// on the upload. ADone must therefore be set, while AFail may be empty and is called before ADone.
void TPublishManager::UploadPrototype(const TCloudProjectInfo &AInfo, const THtmlOptions &AOptions,
                                      std::function<void()> ADone, TCloudFailProc AFail)
{
    // Nothing can be packed without a builder and an open project, and nothing can be stored
    // without a cloud ID; this counts as done, not as a failure.
    if (!PackageBuilder() || !FProjectManager || AInfo.ID.isEmpty()) {
        ADone();
        return;
    }
    QByteArray package;
    // Building runs before any request is made, so an exception here leaves the cloud's package
    // untouched.
    try {
        package = PackageBuilder()(FProjectManager, AOptions);
    } catch (const std::exception &e) {
        if (AFail)
            AFail(CloudPublishErrorText(e));
        ADone();
        return;
    }
    TCloudRequest::UploadSharePackage(
        this, false, AInfo.ID, package, [ADone](const QJsonObject &) { ADone(); },
        [ADone, AFail](const QString &AText) {
            if (AFail)
                AFail(AText);
            ADone();
        });
}

// Runs the dialog modally. Its handlers work on FCloudProjectInfo rather than on AInfo, so a
// password or address changed in the dialog is what a later reset or review sees.
void TPublishManager::ShowPublishCompleteForm(QWidget *AOwner, const TCloudProjectInfo &AInfo)
{
    FCloudProjectInfo = AInfo;
    TFrm_ReleaseAlert dialog(AOwner);
    dialog.setObjectName(QStringLiteral("Frm_PublishComplete"));
    const TPublishProjectParam param(AInfo.ID, AInfo.key, AInfo.ShareURL, AInfo.ShareURL, AInfo.Password,
                                     AInfo.platform);
    QPointer<TPublishManager> self(this);
    // The dialog lives on the stack, so the handlers reach it through a QPointer, which turns null
    // once exec has returned and the dialog is destroyed.
    QPointer<TFrm_ReleaseAlert> d(&dialog);
    dialog.Setup(FProjectManager, param,
                 [self, d](const THtmlOptions &AOptions, const QString &, const QString &APassword,
                           std::function<void()> ASuccess, std::function<void(const QString &)> AFail) {
                     if (!self)
                         return;
                     // Must be set before ResetOptions, which takes the password to send from this
                     // record and not from a parameter of its own.
                     self->FCloudProjectInfo.Password = APassword;
                     // With the dialog as owner, closing it ends the chain between two requests;
                     // the manager stands in if the dialog is already gone.
                     self->ResetOptions(d ? static_cast<QObject *>(d) : self.data(), self->FCloudProjectInfo,
                                        AOptions, std::move(ASuccess), std::move(AFail));
                 });
    // The demo project has no cloud copy: no new address, no invitations.
    if (!AInfo.ID.isEmpty()) {
        dialog.ResetURLProc = [self](std::function<void(const QString &, const QString &)> ADone,
                                     std::function<void(const QString &)> AFail) {
            if (!self)
                return;
            TCloudProjectNet::ResetProjectURL(
                self, self->FCloudProjectInfo.ID, [self, ADone, AFail](const TCloudProjectResetURLCallBackInfo &AInfo) {
                    // Zero is success; another code passes the service's message on and leaves the
                    // stored address and key alone.
                    if (AInfo.Code != 0) {
                        AFail(AInfo.ServerMessage);
                        return;
                    }
                    // The record is updated before ADone, so it already matches when the dialog
                    // takes over the new address.
                    if (self) {
                        self->FCloudProjectInfo.ShareURL = AInfo.URL;
                        self->FCloudProjectInfo.key = AInfo.Key;
                    }
                    ADone(AInfo.URL, AInfo.Key);
                });
        };
        dialog.ReviewProc = [self, d] {
            if (self && d)
                self->ShowReviewForm(d, self->FCloudProjectInfo);
        };
    }
    dialog.UpdateOptionalButtons();
    dialog.exec();
}

// Runs the options dialog on a project and sends what is submitted through ResetOptions, as the
// completion dialog does. AInfo supplies the starting values; changes collect in
// FCloudProjectInfo.
void TPublishManager::ShowHtmlOptionsForm(QWidget *AOwner, const TCloudProjectInfo &AInfo,
                                          std::function<void(const TCloudProjectInfo &)> ACallBack)
{
    FCloudProjectInfo = AInfo;
    TForm_ShareOptions dialog(AOwner);
    dialog.SetProjectManager(FProjectManager);
    // With no open project to go by, the form falls back on the preview system read at
    // construction.
    if (!FProjectManager)
        dialog.OptionFrame()->SetPreviewShellOS(FCurrentShellOS);
    dialog.SetProjectID(AInfo.ID);
    dialog.SetSharePassword(AInfo.Password);
    dialog.SetProjectPlatform(AInfo.platform);
    QPointer<TPublishManager> self(this);
    QPointer<TForm_ShareOptions> d(&dialog);
    dialog.SetSubmitProc([self, d](const THtmlOptions &AOptions, const QString &, const QString &APassword,
                                   std::function<void()> ASuccess, std::function<void(const QString &)> AFail) {
        if (!self)
            return;
        self->FCloudProjectInfo.Password = APassword;
        self->ResetOptions(d ? static_cast<QObject *>(d) : self.data(), self->FCloudProjectInfo, AOptions,
                           std::move(ASuccess), std::move(AFail));
    });
    const int r = dialog.exec();
    // The form's options are saved on OK or Yes alone; cancelling skips this.
    if (r == mrOk || r == mrYes)
        dialog.SaveOption();
    // Runs after a cancel as well, handing back the record with the last password submitted, if
    // there was one.
    if (ACallBack)
        ACallBack(FCloudProjectInfo);
}

void TPublishManager::ShowReviewForm(QWidget *AOwner, const TCloudProjectInfo &AInfo)
{
    TForm_SendReview dialog(AOwner);
    dialog.SetCloudProjectInfo(AInfo);
    dialog.exec();
}

void TPublishManager::ShowReversionForm(QWidget *AOwner, const TCloudProjectInfo &AInfo,
                                        std::function<void(const QString &)> ADownloaded)
{
    Q_UNUSED(AOwner)
    TBrimCloudProjectManager::I().ShowCloudProjectInfo(false, AInfo.ID, std::move(ADownloaded), AInfo.Name);
}

// ---------------------------------------------------------------- TCloudProjectsManager

TCloudProjectsManager::TCloudProjectsManager(QObject *AOwner)
    : QObject(AOwner), FPublishManager(new TPublishManager(AOwner ? AOwner : this))
{
}

void TCloudProjectsManager::GetCloudProjectList(QObject *AOwner,
                                                std::function<void(const QList<TCloudProjectInfo> &)> ASuccess,
                                                std::function<void(const QString &, int)> AError)
{
    TCloudRequest::RequestCloudProjectList(AOwner, std::move(ASuccess), std::move(AError));
}

// Asks the service for a download address, fetches the file from it, then checks and saves it
// under AFileName. ASuccess runs after the file is on disk, not when the bytes arrive. AProgress
// follows the file transfer, not the address request.
void TCloudProjectsManager::DownloadCloudProject(QObject *AOwner, const QString &AID, TCloudSycnProgressProc AProgress,
                                                 TCloudFailProc AFail, std::function<void()> ASuccess,
                                                 const QString &AFileName)
{
    QPointer<QObject> owner(AOwner);
    const bool owned = AOwner != nullptr;
    TCloudRequest::GetDownloadURL(
        AOwner, AID,
        [owner, owned, AProgress, AFail, ASuccess, AFileName](const QJsonObject &AReply) {
            if (owned && !owner)
                return;
            TCloudRequest::DownloadFile(
                owner, AReply.value(QStringLiteral("URL")).toString(),
                [AFail, ASuccess, AFileName](const QByteArray &ABytes) {
                    // An empty string means saved; otherwise it is the text for the user.
                    const QString error = UCloudFiles::SaveDownloadedProject(ABytes, AFileName);
                    if (!error.isEmpty()) {
                        if (AFail)
                            AFail(error);
                        return;
                    }
                    if (ASuccess)
                        ASuccess();
                },
                [AFail](const QString &) {
                    // The transfer's own error text is replaced by the general message, while a
                    // failed address request passes its text to AFail unchanged.
                    if (AFail)
                        AFail(CloudPublishText(msgCloudProjectDownloadFailedHint, "Failed to download."));
                },
                AProgress);
        },
        AFail);
}

void TCloudProjectsManager::RemoveProject(QObject *AOwner, const QString &AID, TCloudFailProc AFail,
                                          TCloudReplyProc ASuccess)
{
    TCloudRequest::DeleteProject(AOwner, AID, std::move(ASuccess), std::move(AFail));
}

// Publishes with the busy indicator on, unlike PublishSynced. Neither direction sends options or a
// package.
void TCloudProjectsManager::ChangeProjectPublishState(QObject *AOwner, const TCloudProjectInfo &AInfo,
                                                      TCloudFailProc AFail, TCloudReplyProc ASuccess, bool APublish)
{
    if (APublish)
        FPublishManager->PublishProject(AOwner, AInfo, true, std::move(AFail), std::move(ASuccess));
    else
        FPublishManager->UnPublishProject(AOwner, AInfo, std::move(AFail), std::move(ASuccess));
}

void TCloudProjectsManager::ShowSetSharePasswordForm(QWidget *AOwner, const TCloudProjectInfo &AInfo,
                                                     std::function<void(const QString &)> ASuccess)
{
    TForm_SetSharePassword dialog(AOwner);
    dialog.SetProject(AInfo);
    const int r = dialog.exec();
    // NewPassword is read while the dialog still exists; a cancelled dialog leaves the caller's
    // password as it is.
    if ((r == mrOk || r == mrYes) && ASuccess)
        ASuccess(dialog.NewPassword());
}

void TCloudProjectsManager::ShowReversionForm(QWidget *AOwner, const TCloudProjectInfo &AInfo,
                                              std::function<void(const QString &)> ADownloaded)
{
    FPublishManager->ShowReversionForm(AOwner, AInfo, std::move(ADownloaded));
}

// Shows the project list and, if it closes with OK or Yes and a downloaded file, passes that
// file's path to AOpen. The dialog is still alive during that call, as it is destroyed when this
// function returns.
void ShowCloudProjects(QWidget *AMainForm, std::function<void(const QString &)> AOpen)
{
    TFrm_CloudProjects dialog(AMainForm);
    // The dialog is the manager's parent and frees it, so the manager must not be kept beyond this
    // function.
    dialog.SetCloudProjectsManager(new TCloudProjectsManager(&dialog));
    const int r = dialog.exec();
    const QString file = dialog.CurrentDownloadFile();
    if ((r == mrOk || r == mrYes) && !file.isEmpty() && AOpen)
        AOpen(file);
}
