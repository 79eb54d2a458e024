/*
 * Runs mobile preview from the presenter's side: it claims a port, owns the web server, writes the
 * served copy of the project and tells the bound view what to show. Setting the project manager,
 * activating and refreshing all pass through PreparePreviewFile, which saves the project, writes
 * the copy and has the player package built. Success is reported by its callers, once the copy is
 * ready and the server is active. FPreparing is set while that step runs, so a refresh that its
 * own save sets off is dropped.
 */
#include "preview/PresenterLocalWebServer.h"

#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "preview/FormWebPreviewSetting.h"
#include "preview/ViewLocalWebServer.h"
#include "resources/UGlobalTypes.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"

#include <QScopedValueRollback>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// An empty entry in the message table gives the English text instead, so a status is not shown
// without words.
QString LwsPresenterText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}
} // namespace

// The port has to be settled before the server object is made, because the server takes it in its
// constructor. With no GetAvailablePort set, the default of FWebPort stays and nothing is claimed.
TLocalWebServerPresenter::TLocalWebServerPresenter(QObject *AOwner) : TMvpPresenter(AOwner)
{
    const TWebPortProvider &ports = WebPortProvider();
    if (ports.GetAvailablePort) {
        FWebPort = ports.GetAvailablePort();
        if (ports.SetUsePort) {
            ports.SetUsePort(FWebPort);
            // Marks a port that was registered through the provider; without this flag the
            // destructor gives nothing back.
            FPortClaimed = true;
        }
    }
    FServerManager = std::make_unique<TLocalWebServerManager>(quint16(FWebPort), false);
    FServerManager->OnError = [this](QObject *, const std::exception &) {
        ShowStatus(lwLaunchError, LwsPresenterText(msgWebServerCannotStart, "Can't start the service..."));
    };
    // AIP carries the preselected address in and the chosen one out. On cancel it is left as it
    // was.
    ChooseIP = [this](const QStringList &AList, QString &AIP) {
        TFrm_WebPreviewSetting dialog(FViewWidget ? FViewWidget->window() : nullptr);
        dialog.SetIPList(AList);
        dialog.SetIP(AIP);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        AIP = dialog.IP();
        return true;
    };
}

TLocalWebServerPresenter::~TLocalWebServerPresenter()
{
    FServerManager.reset(); // stops listening before the port is given back
    const TWebPortProvider &ports = WebPortProvider();
    if (FPortClaimed && ports.ReleasePort)
        ports.ReleasePort(FWebPort);
}

QWidget *TLocalWebServerPresenter::ViewWidget() const { return FViewWidget; }

// The view is kept twice: as an interface for status calls and as a QPointer to its widget. The
// plain interface pointer cannot tell that the view was destroyed, so callers test the QPointer
// along with it.
void TLocalWebServerPresenter::DoCreateBinding(QWidget *AParent)
{
    IMvpView *view = BindingView(&TFrameLocalWebServer::staticMetaObject, AParent);
    FLocalWebView = dynamic_cast<ILocalWebServerView *>(view);
    FViewWidget = view->GetViewControl();
}

void TLocalWebServerPresenter::DoShow()
{
    TMvpPresenter::DoShow();
    ShowStatus(lwLaunchBefore, QString());
}

// The text is stored even when no view is bound, so ErrorMessage() can still answer later.
// lwLaunchBefore leaves an earlier error text in place.
void TLocalWebServerPresenter::ShowStatus(TLocalWebServerStatus AStatus, const QString &AError)
{
    if (AStatus == lwLaunchError)
        FErrorMessage = AError;
    else if (AStatus == lwLaunchSuccess)
        FErrorMessage.clear();
    if (FLocalWebView && FViewWidget)
        FLocalWebView->UpdateWebServerStatus(AStatus, AError);
}

void TLocalWebServerPresenter::SetProjectManager(TProjectManager *AValue)
{
    FProjectManager = AValue;
    PreparePreviewFile();
}

// True means that the copy, and the package if a builder is set, are ready. A missing document or
// a failed save returns early, with no status shown and FPreviewFilename unchanged; a later
// failure clears the name and shows the error.
bool TLocalWebServerPresenter::PreparePreviewFile()
{
    if (!FProjectManager || !FProjectManager->Document())
        return false;
    const QScopedValueRollback<bool> preparing(FPreparing, true);
    // Unsaved changes are saved first; a failed save prepares nothing.
    if (FProjectManager->CanSave() && !FProjectManager->Save())
        return false;
    const bool isTeam = FProjectManager->IsTeamProject();
    FServerManager->SetProjectID(FProjectManager->ID());
    FServerManager->SetProjectName(FProjectManager->Name());
    FPreviewFilename = TLocalWebServerManager::PreviewFileName(FProjectManager->ID(), isTeam);
    bool ok = !FPreviewFilename.isEmpty();
    if (ok) {
        // Written aside and renamed over: a request in flight keeps the old
        // copy. The phone gets no page of the recycle bin.
        QByteArray bytes;
        try {
            bytes = ProjectBytesWithoutTrash(ReadProjectFile(FProjectManager->FileName()));
        } catch (const std::exception &e) {
            Log()->Error(QStringLiteral("Mobile preview: ") + QString::fromUtf8(e.what()));
            ok = false;
        }
        TAtomicSaveFile target(FPreviewFilename);
        // The chain stops at its first failure, so commit() is reached only after the full number
        // of bytes was written.
        ok = ok && QDir().mkpath(QFileInfo(FPreviewFilename).absolutePath()) && target.open(QIODevice::WriteOnly) &&
             target.write(bytes) == bytes.size() && target.commit();
        if (!ok)
            Log()->Error(QStringLiteral("Mobile preview: cannot write ") + FPreviewFilename);
    }
    if (ok && BuildPlayerPackage) {
        try {
            FServerManager->SetPlayerPackage(BuildPlayerPackage());
        } catch (const std::exception &e) {
            Log()->Error(QStringLiteral("Mobile preview: the HTML package cannot be built: ") + QString::fromUtf8(e.what()));
            // An empty package replaces the earlier one, so a browser is not given a build of an
            // older project state.
            FServerManager->SetPlayerPackage(QByteArray());
            ok = false;
        }
    }
    if (!ok) {
        FPreviewFilename.clear();
        ShowStatus(lwLaunchError, LwsPresenterText(msgWebServerCreateFileFailed, "Failed to create file."));
    }
    return ok;
}

bool TLocalWebServerPresenter::Active() const { return FServerManager->Active(); }

void TLocalWebServerPresenter::SetActive(bool AValue)
{
    const bool prepared = AValue ? PreparePreviewFile() : false;
    FServerManager->SetActive(AValue);
    if (prepared && FServerManager->Active())
        ShowStatus(lwLaunchSuccess, QString());
}

QString TLocalWebServerPresenter::RunURL() const
{
    return FServerManager->Root() + QStringLiteral("/mobilepreview?token=") + FServerManager->Token();
}

void TLocalWebServerPresenter::RefreshWebServer()
{
    if (FLocalWebView && FViewWidget && FServerManager->Active())
        FLocalWebView->NotifyRefresh();
}

// The save inside PreparePreviewFile can lead back here; returning then keeps a second copy from
// starting within the first.
void TLocalWebServerPresenter::GoRefresh()
{
    if (FPreparing)
        return;
    if (PreparePreviewFile() && FServerManager->Active())
        ShowStatus(lwLaunchSuccess, QString());
}

void TLocalWebServerPresenter::GoClose()
{
    FServerManager->SetActive(false);
    if (OnCloseProc)
        OnCloseProc();
}

void TLocalWebServerPresenter::GoHelpError() { TLocalWebServerManager::HelpError(); }

void TLocalWebServerPresenter::GoShowIPListView()
{
    // A restart reads the machine's addresses again, so that the list offers
    // a network joined since the panel opened.
    if (FServerManager->Active())
        FServerManager->SetActive(false);
    FServerManager->SetActive(true);
    QString ip = FServerManager->IP();
    // Picking the address already in use costs no further restart, since ChangeIP ignores it. The
    // refresh below runs after a cancel as well.
    if (ChooseIP && ChooseIP(FServerManager->IPList(), ip))
        ChangeIP(ip);
    GoRefresh();
}

void TLocalWebServerPresenter::ChangeIP(const QString &AIP)
{
    if (AIP.isEmpty() || AIP == FServerManager->IP())
        return;
    FServerManager->SetActive(false);
    FServerManager->SetIP(AIP);
    FServerManager->SetActive(true);
}
