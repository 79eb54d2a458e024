/*
 * Takes the desktop program from its command line to its exit code. StartApplication parses the
 * options, registers services, dialogs and component classes, loads the language, and then either
 * leaves a project to the instance that has it open or creates the main window and runs the event
 * loop. Order matters throughout: logging is set up before the other registrations, the instance
 * manager is created before the preview check and the port functions use it, and exceptions are
 * caught in notify() only while StartApplication has that switched on. The stored run settings
 * carry the service configuration to windows started as new processes.
 */
#include "UStartup.h"
#include "team/sync/UProjectEnterpriseHelper.h"
#include "team/UTeamProjectServiceRequests.h"

#include "UAppProjectUserInterface.h"
#include "UProjectDesktopAlert.h"
#include "UNewProjectTemplateSource.h"

#include "FormMain.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "UBrimErrorFeedBack.h"
#include "UBrimLoggers.h"
#include "UMultiInstanceService.h"
#include "assets/autofill/UAutoFitManager.h"
#include "team/projects/UEnterpriseSyncManager.h"
#include "assets/icons/UIconManager.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/data/UBrimDataComs.h"
#include "components/web/UBrimWebComs.h"
#include "components/basic/UBrimComExtsImage.h"
#include "dialogs/UAlert.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "libs/vxlib/kit/URequestIndicator.h"
#include "navigation/UBrimProjectTree.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "UPreviewControllerIntf.h"
#include "preview/UBrimPreviewController.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pbrimlake/export/UExportApp.h"
#include "preview/ULocalWbSvr.h"
#include "pcommon/access/UUserDisplayDesktop.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/notices/UNoticesManager.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "properties/UBrimPropDescriptions.h"
#include "properties/image/UBrimUtils.h"
#include "platform/PlatformPaths.h"
#include "resources/UAppUtils.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikFonts.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include "team/sync/FormTeamProjectRevision.h"
#include "team/sync/UProjectEnterpriseHelper.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemSemaphore>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// StartApplication appends a hyphen and the user ID, so user 1000 gets a name ending in -1000 and
// different users do not share a semaphore.
const QString ApplicationMutexName = QStringLiteral("Talvik_Brimlake_21EA5DA6-603F-41F0-8558-063050B36184");

// Adapter that lets the network layer call AddServiceRequestParameters on a request before it is
// sent.
class TBeforeRequestCallback : public IBeforeRequestCallback
{
public:
    void BeforeRequest(TBaseRequest *ARequest) override { AddServiceRequestParameters(ARequest); }
};

// SIGTERM and SIGINT close the main window as the user would.
int g_SignalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls are allowed. It therefore writes a
// single byte with write() and leaves the Qt work to the notifier at the other end of the socket
// pair.
void OnTerminationSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_SignalPipe[0], &c, 1);
}

// AProc runs from the event loop of AContext's thread, not inside the signal handler. AContext
// owns the notifier, so destroying it ends the notifications. If no socket pair can be made, the
// signals keep the action they had.
void InstallTerminationHandler(QObject *AContext, std::function<void()> AProc)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_SignalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_SignalPipe[1], QSocketNotifier::Read, AContext);
    QObject::connect(notifier, &QSocketNotifier::activated, AContext, [AProc] {
        char c;
        // Takes one byte for each run of AProc; a byte left by a second signal makes the notifier
        // fire again.
        [[maybe_unused]] ssize_t n = ::read(g_SignalPipe[1], &c, 1);
        AProc();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by these signals are resumed where the system supports it, instead
    // of failing with EINTR.
    action.sa_flags = SA_RESTART;
    // The handlers go in last, when the sockets they write to already exist.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

// ---------------------------------------------------------------- application

TBrimApplication::TBrimApplication(int &argc, char **argv) : QApplication(argc, argv) {}

// Each event passes through here, so this is where an exception from an event handler can be
// stopped before it unwinds through Qt's event loop, which does not support that. In nested event
// loops the innermost call catches it. After a caught exception the result is false and the
// program carries on.
bool TBrimApplication::notify(QObject *receiver, QEvent *event)
{
    if (!FHandleExceptions)
        return QApplication::notify(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ErrorFeedBackManager()->ApplicationExecption(receiver, e);
    } catch (...) {
        ErrorFeedBackManager()->Show(QStringLiteral("Unknown error."));
    }
    return false;
}

// Options with a value are accepted as two arguments or joined by an equals sign. The first
// argument without leading dashes becomes the project file and later ones are ignored, as are
// unknown options and an option whose value is missing at the end.
TStartOptions ParseStartOptions(const QStringList &AArguments)
{
    TStartOptions options;
    // Argument 0 is the program itself. Taking a value with ++i also keeps it from being read as
    // the project file: in "--screenshot a.png b", a.png is the screenshot and b the project.
    for (int i = 1; i < AArguments.size(); ++i) {
        const QString &arg = AArguments[i];
        if (arg == QLatin1String("--screenshot") && i + 1 < AArguments.size())
            options.ScreenshotFile = AArguments[++i];
        else if (arg.startsWith(QLatin1String("--screenshot=")))
            options.ScreenshotFile = arg.mid(13);
        else if (arg == QLatin1String("--service-config") && i + 1 < AArguments.size())
            options.ServiceConfigFile = AArguments[++i];
        else if (arg.startsWith(QLatin1String("--service-config=")))
            options.ServiceConfigFile = arg.mid(17);
        else if (options.FileName.isEmpty() && !arg.startsWith(QLatin1String("--")))
            options.FileName = arg;
    }
    // The environment variable counts only when the command line named no file.
    if (options.ServiceConfigFile.isEmpty())
        options.ServiceConfigFile = qEnvironmentVariable("BRIMLAKE_SERVICE_CONFIG");
    return options;
}

namespace {
TStartOptions g_RunSettings;
QString g_NewWindowProgram;
}

// Keeps just the service configuration. The project file and the screenshot are left out, so a new
// window does not open the same project or take a picture and close.
void SetRunSettings(const TStartOptions &AOptions)
{
    g_RunSettings = TStartOptions();
    // The new process may start in another folder.
    if (!AOptions.ServiceConfigFile.isEmpty())
        g_RunSettings.ServiceConfigFile = QFileInfo(AOptions.ServiceConfigFile).absoluteFilePath();
}

// Produces the two-argument form that ParseStartOptions reads. The path is a list entry of its
// own, so spaces in it need no quoting; with no configuration the list is empty.
QStringList NewWindowArguments()
{
    QStringList args;
    if (!g_RunSettings.ServiceConfigFile.isEmpty())
        args << QStringLiteral("--service-config") << g_RunSettings.ServiceConfigFile;
    return args;
}

// An empty name returns StartNewWindow to the running program's own executable.
void SetNewWindowProgram(const QString &AProgram) { g_NewWindowProgram = AProgram; }

// The new process is detached and outlives this one. True means only that it was started, not that
// its window has appeared.
bool StartNewWindow()
{
    const QString program =
        g_NewWindowProgram.isEmpty() ? QCoreApplication::applicationFilePath() : g_NewWindowProgram;
    if (QProcess::startDetached(program, NewWindowArguments()))
        return true;
    Log()->Error(QStringLiteral("A new window could not be started: ") + program);
    return false;
}

// Replaces the service addresses with those of a JSON file. On failure it returns false, fills
// AError if the caller passed one, and leaves the current settings provider in place.
bool UseServiceConfigFile(const QString &AFileName, QString *AError)
{
    auto fail = [AError](const QString &AText) {
        if (AError)
            *AError = AText;
        return false;
    };
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the service settings %1").arg(AFileName));
    // At most 64 KiB are read. Text that is cut off or is not valid JSON gives an empty object, so
    // it fails at the address check below rather than here.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(64 * 1024));
    const QJsonObject o = doc.object();
    const QString api = o.value(QStringLiteral("apiHost")).toString().trimmed();
    // Without a webSite entry the API address serves for both, so a file may name apiHost alone.
    const QString web = o.value(QStringLiteral("webSite")).toString(api).trimmed();
    const QString secret = o.value(QStringLiteral("signSecret")).toString();
    // Both addresses must have a host and an http or https scheme; a bare "myhost" has no scheme
    // and is refused.
    for (const QString &address : {api, web}) {
        const QUrl url(address);
        if (!url.isValid() || url.host().isEmpty()
            || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
            return fail(QStringLiteral("the service settings %1 name no http(s) address").arg(AFileName));
    }
    // The values are captured by copy because the provider is called after this function has
    // returned. Each call starts from the settings in the options and overrides the fields named
    // here, so the others still follow the options.
    SetServiceSettingsProvider([api, web, secret] {
        TServiceSettings s = ServiceSettingsFromOptions();
        s.MainlandApiHost = s.InternationalApiHost = s.JapaneseApiHost = api;
        s.MainlandWebSite = s.InternationalWebSite = web;
        // brimservice serves the design-handoff service beside its own API.
        s.MainlandHandoffApi = s.InternationalHandoffApi = api + QStringLiteral("/handoff/api");
        s.MainlandHandoffURL = s.InternationalHandoffURL = api + QStringLiteral("/handoff");
        s.SignatureSecret = secret;
        return s;
    });
    return true;
}

// ---------------------------------------------------------------- registrations

void InitLogger()
{
    const QString logsDir = GetUserDataDir() + QStringLiteral("/logs");
    brim::platform::MakePrivateDir(GetUserDataDir());
    brim::platform::MakePrivateDir(logsDir);
    SetLogDirectory(logsDir);
    SetDefaultLevel(TLevel::Info());
    SetProcessId(qint32(::getpid()));
}

// Adds the client's version, system and language to requests for the program's own service;
// requests to other addresses go out unchanged.
void AddServiceRequestParameters(TBaseRequest *ARequest)
{
    const QString base = TURLHelper::ApiBase();
    // The empty test is needed because every string contains the empty string: without it, a
    // missing base address would make all requests match.
    if (base.isEmpty() || !ARequest->URL().contains(base))
        return;
    ARequest->AddParameter(QStringLiteral("clientversion"), BrimClientVersion());
    ARequest->AddParameter(QStringLiteral("system"), QStringLiteral("windows"));
    ARequest->AddParameter(QStringLiteral("lang"), LanguageManager->CurrentLanguageID().LangKey);
}

void RegisterBeforeRequestCallback()
{
    TNetworkServiceGroup::I().RegisterCallback(std::make_shared<TBeforeRequestCallback>());
}

// Connects the components' picture requests to desktop dialogs, so the component code needs no
// dialog of its own.
void RegisterFileChoosers()
{
    // Image and GIF components ask for their pictures through these.
    RegisterImportImageHandler([](const QSizeF &APageSize, bool AIsMobile) {
        TImportImageResult result;
        ImportImage(AIsMobile, result.Bitmap, result.Path, result.UseImageSize, AIsMobile, APageSize);
        return result;
    });
    RegisterChooseGifHandler([] {
        // A cancelled dialog returns an empty string, which is passed on as the chosen path.
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(),
                                            QStringLiteral("Gif Files (*.gif)"));
    });
}

// Connects the parts of the program through their registration functions. It must finish before
// the language is loaded and the main window is made, because both rely on what is registered
// here.
void RegisterStartupClasses()
{
    InitLogger();
    GetFontManager()->Load();
    RegisterBeforeRequestCallback();
    TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
    RegisterProjectDisplayFactory(std::make_shared<TBrimProjectTreeFactory>());
    // The editor tree's page locks and the signed-in member of the node tree.
    TProjectHelper::Register();
    RegisterTeamProjectWindows();
    // The component classes of the basic library fill the factory before any
    // page is read.
    RegisterBasicComponents();
    // Components hand their interactions to the runtime.
    InstallInteractionRuntime();
    RegisterPreviewControllerFactory(&CreateBrimPreviewController);
    RegisterWebComponents();
    RegisterDataComponents();
    // The property map follows the language loaded below.
    RegisterPropertyPanel();
    RegisterFileChoosers();
    // The page worker's pictures and the template-package page images.
    RegisterPageSnapshots();
    RegisterProjectUserInterface(std::make_shared<TProjectAppUserInterface>());
    // The new-project dialog lists the project templates of the template store.
    static TNewProjectTemplateSource templates;
    // Only the address is handed over, so the object is static and outlives this function.
    RegisterNewProjectTemplates(&templates);
    TUserManager::RegisterDisplayClass([] { return std::make_unique<TDesktopUserDisplay>(); });
    THttpRequestSetting::I().LoadProxyOptions();
    RegisterRequestIndicator();
    // Team projects: review notices, contacts and the share-address reset.
    TSyncManager::RegisterCloudServices();
    // Team projects: revisions open in their window, saved team projects go to their team file.
    TFormTeamProjectRevisions::RegisterWindow();
    TProjectHelper::RegisterTeamFilePaths();
}

// ---------------------------------------------------------------- start-up files

void CopyFolderFiles(const QString &ASource, const QString &ATarget)
{
    const QDir source(ASource);
    if (!source.exists())
        return;
    // Hidden and system entries are not listed by default, so they are asked for; "." and ".."
    // must stay out or the recursion would not end.
    for (const QFileInfo &entry :
         source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QDir(ATarget).filePath(entry.fileName());
        if (entry.isDir() && !entry.isSymLink()) {
            if (QDir().mkpath(target))
                CopyFolderFiles(entry.absoluteFilePath(), target);
        } else if (entry.isFile() && !QFileInfo::exists(target)) {
            // An existing file is never replaced.
            QFile::copy(entry.absoluteFilePath(), target);
        }
    }
}

// The target is the parent of the user data folder: absolutePath() drops the last name, so with
// /a/b as data folder the file StartUp/b/x arrives as /a/b/x.
void CopyStartUpFiles()
{
    const QString source = GetAppDir() + QStringLiteral("/StartUp");
    const QString target = QFileInfo(GetUserDataDir()).absolutePath();
    if (QDir(source).exists())
        CopyFolderFiles(source, target);
}

// ---------------------------------------------------------------- hand-over

bool CheckPreviewApp()
{
    TBrimExportAppResource resource;
    if (!resource.Default()->GetIsPreview())
        return false;
    TAppRestoreParams params;
    try {
        params = resource.Default()->ResotreSource();
    } catch (const std::exception &e) {
        // A damaged package starts as the design tool.
        Log()->Error(QStringLiteral("The appended project cannot be restored: ") + ExceptionMessage(e));
        return false;
    }
    if (params.IsEmpty() || !QFileInfo(params.ProjectPath).isFile())
        return false;
    // StartApplication reads these again when the window is first shown, to open the restored
    // project.
    PreviewAppRestoreParams() = params;
    SetTempDir(params.PreviewDir);
    SetIconsDir(params.IconLibPath);
    IsPreviewAppMode = true;
    // A disabled manager also makes the port functions of RegisterWebPorts use the fixed port and
    // skip their bookkeeping.
    if (TMultiInstanceManager *m = MultiInstanceManager())
        m->SetEnable(false);
    Log()->Info(QStringLiteral("Stand-alone preview of ") + params.ProjectPath);
    return true;
}

// Supplies the local web server with functions to get, claim and release a port. They ask for the
// instance manager at each call instead of keeping a pointer, so they still work when there is
// none or it is disabled.
void RegisterWebPorts()
{
    // Sessions keep their own lists: a port another one (or another program)
    // listens on is passed over.
    if (TMultiInstanceManager *m = MultiInstanceManager())
        m->SetPortCheck([](int APort) {
            QTcpServer probe;
            // A port counts as free if a listener can be opened on it. The probe closes when it
            // goes out of scope, which frees the port for the real server.
            return probe.listen(QHostAddress::Any, quint16(APort));
        });
    TWebPortProvider ports;
    ports.GetAvailablePort = [] {
        TMultiInstanceManager *m = MultiInstanceManager();
        // Without an enabled manager and its web service the port is always 6568.
        return m && m->Enable() && m->WebService() ? m->WebService()->GetAvailablePort() : 6568;
    };
    ports.SetUsePort = [](int APort) {
        if (TMultiInstanceManager *m = MultiInstanceManager(); m && m->Enable() && m->WebService())
            m->WebService()->SetUsePort(APort);
    };
    ports.ReleasePort = [](int APort) {
        if (TMultiInstanceManager *m = MultiInstanceManager(); m && m->Enable() && m->WebService())
            m->WebService()->ReleaseProt(APort);
    };
    RegisterWebPortProvider(std::move(ports));
}

// True means another instance has confirmed that it takes the project, and this start should end.
// Without a file name, a manager or an existing file it returns false, and the caller goes on to
// make its own window.
bool HandOverToRunningInstance(const QString &AFileName)
{
    TMultiInstanceManager *m = MultiInstanceManager();
    if (AFileName.isEmpty() || !m || !QFileInfo(AFileName).isFile())
        return false;
    // The instances may run in different folders, so the path is made absolute before it is looked
    // up or sent.
    const QString path = QFileInfo(AFileName).absoluteFilePath();
    if (!m->ProjectService()->IsProjectOpened(path))
        return false;
    Log()->Info(QStringLiteral("The project is open in another instance: ") + path);
    if (m->ProjectService()->OpenProjectByExternalInstance(path))
        return true;
    // Nobody confirmed the path: this start opens the project itself, and the
    // entry that pointed elsewhere goes.
    Log()->Warn(QStringLiteral("The other instance did not take the project; it is opened here: ") + path);
    m->ProjectService()->SetCloseProject(path);
    return false;
}

// ---------------------------------------------------------------- the main procedure

int StartApplication(TBrimApplication &AApp)
{
    // What the units' initialisation did: no report address yet, the
    // start-up files, the instance manager.
    TBrimLogger::SetURL(QString());
    const TStartOptions options = ParseStartOptions(AApp.arguments());

    RegisterStartupClasses();
    Log()->Info(QStringLiteral("application start."));
    if (!options.ServiceConfigFile.isEmpty()) {
        QString error;
        if (UseServiceConfigFile(options.ServiceConfigFile, &error))
            Log()->Info(QStringLiteral("Service settings taken from ") + options.ServiceConfigFile);
        else
            Log()->Error(error);
    }
    SetRunSettings(options);
    CopyStartUpFiles();
    // The auto-fill pack is unpacked in the background while the window starts.
    TAutoFitManager::I()->StartExtraction();
    CreateMultiInstanceManager(InstanceScope());

    int exitCode = 0;
    // Without a language no window is attempted; control goes straight to the release steps.
    if (!LanguageManager->LoadDefaultLanguage()) {
        Log()->Error(QStringLiteral("load default language error."));
        exitCode = 1;
    } else {
        TURLHelper::Attach(LanguageManager.Get());
        // Every editable property of every component class against the
        // editor the property map gives it (faults are logged; the test suite
        // fails on them).
        CheckComponentPropDescriptions();
        ErrorFeedBackManager();
        // From here on notify() reports exceptions through the error feedback manager, which is
        // called for on the line before.
        AApp.SetHandleExceptions(true);

        const bool previewApp = CheckPreviewApp();
        RegisterWebPorts();
        // A stand-alone preview opens its own restored project, so it is not offered to other
        // instances.
        if (!previewApp && HandOverToRunningInstance(options.FileName)) {
            exitCode = 0;
        } else {
            // Marks that an instance runs; never waited on.
            QSystemSemaphore applicationMutex(ApplicationMutexName + QLatin1Char('-') + QString::number(::getuid()),
                                              1, QSystemSemaphore::Open);
            std::unique_ptr<TFrm_Main> window;
            try {
                // An exception here is thrown outside notify(), so it needs its own handler.
                window = std::make_unique<TFrm_Main>();
            } catch (const std::exception &e) {
                window.reset();
                const QString message = ExceptionMessage(e);
                Log()->Error(QStringLiteral("TFrm_Main.AppInit error: ") + message);
                // An ETalvikError carries a message meant for display and is shown as it is; for
                // other exceptions the user sees a general text and the details go to the log.
                if (dynamic_cast<const ETalvikError *>(&e)) {
                    TAlert::Ok(message);
                    TBrimLogger::Submit(QStringLiteral("TFrm_Main.AppInit"));
                } else {
                    TBrimLogger::Submit(QStringLiteral("TFrm_Main.AppInit"));
                    TAlert::Ok(MessageStrs[msgMainAppInitiaError]);
                }
                exitCode = 1;
            }
            if (window) {
                const QString file = options.FileName;
                const QString screenshot = options.ScreenshotFile;
                TFrm_Main *w = window.get();
                // Must be set before showMaximized() below, which shows the window for the first
                // time. A restored preview project takes precedence over a file from the command
                // line.
                w->OnFirstShown = [w, file, screenshot, previewApp] {
                    if (previewApp) {
                        // The restored project opens straight into preview.
                        if (w->OpenProjectFromFile(PreviewAppRestoreParams().ProjectPath, true))
                            w->StartPreview();
                    } else if (!file.isEmpty() && QFileInfo(file).isFile()) {
                        w->OpenProjectFromFile(file, true);
                    }
                    // The 300 ms leave time for painting. With the window as context, the timer is
                    // dropped if the window is destroyed first. Closing afterwards ends the
                    // program whether or not the picture was saved.
                    if (!screenshot.isEmpty())
                        QTimer::singleShot(300, w, [w, screenshot] {
                            const bool saved = w->grab().save(screenshot, "PNG");
                            Log()->Info(QStringLiteral("Screenshot ") + (saved ? QStringLiteral("saved: ")
                                                                                : QStringLiteral("failed: ")) +
                                        screenshot);
                            w->close();
                        });
                };
                InstallTerminationHandler(w, [w] {
                    // A modal dialog (the login gate, a question) would keep the
                    // window from closing: leave every event loop instead.
                    if (QApplication::activeModalWidget())
                        QCoreApplication::exit(0);
                    else
                        w->close();
                });
                QObject::connect(&AApp, &QGuiApplication::lastWindowClosed, &AApp, &QCoreApplication::quit);
                // Without a window manager nothing maximises the window: give it
                // the screen's area first.
                if (QScreen *screen = QGuiApplication::primaryScreen())
                    w->setGeometry(screen->availableGeometry());
                w->showMaximized();
                exitCode = AApp.exec();
                // The window is destroyed while the managers freed below, and the application
                // object, still exist.
                window.reset();
                TBrimUserLibManager::FreeInstance();
                // The profile is written as the account ends.
                TNoticesManager::FreeInstance();
                TUserManager::FreeInstance();
                // The icon groups write their recent-icon files.
                TIconManager::FreeInstance();
            }
        }
    }
    // Switched off before the manager is freed, because notify() calls that manager whenever it
    // catches something.
    AApp.SetHandleExceptions(false);
    FreeErrorFeedBackManager();
    FreeMultiInstanceManager();
    Log()->Info(QStringLiteral("application end."));
    return exitCode;
}
