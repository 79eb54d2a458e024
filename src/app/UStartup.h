#pragma once
// The program's spine from process start to the event loop and back.
#include <QApplication>
#include <QString>
#include <QStringList>

class TBaseRequest;
class TFrm_Main;

// The application object: an exception that reaches the event loop goes to
// the error-feedback manager instead of ending the program.
class TBrimApplication : public QApplication
{
    Q_OBJECT
public:
    TBrimApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    // On from the point in start-up where the handler is installed.
    void SetHandleExceptions(bool v) { FHandleExceptions = v; }

private:
    bool FHandleExceptions = false;
};

// What the command line asks for.
struct TStartOptions
{
    QString FileName;       // the first argument, as given
    QString ScreenshotFile; // "--screenshot FILE": save the window once shown, then quit
    // "--service-config FILE" (or the environment's BRIMLAKE_SERVICE_CONFIG):
    // the client settings a service wrote, used instead of the options' hosts.
    QString ServiceConfigFile;
};
TStartOptions ParseStartOptions(const QStringList &AArguments);

// What a process this run starts again ("New window") is given: the settings
// this run was started with (its service), never its file or screenshot.
QStringList NewWindowArguments();
// Remembers the settings of this run for NewWindowArguments.
void SetRunSettings(const TStartOptions &AOptions);
// Starts the program again with those settings ("New window"); false when
// it could not be started.
bool StartNewWindow();
// The program StartNewWindow runs: this one, unless a test names the real
// program (a test program is not it).
void SetNewWindowProgram(const QString &AProgram);

// Points the requests at the service a client settings file names ("apiHost",
// "webSite", "signSecret"; the hosts for every region) for this run; the
// options file keeps its own hosts. False with a reason when the file cannot
// be used.
bool UseServiceConfigFile(const QString &AFileName, QString *AError);

// Runs the whole start-up, the event loop and the clean-up; the exit code.
int StartApplication(TBrimApplication &AApp);

// The start-up registrations: logging, fonts, the request hook, the project
// displays and dialogs, the address table and the request indicator.
void RegisterStartupClasses();
// The choosers the picture components open: the import-image dialog and the
// open-file dialog for GIF files.
void RegisterFileChoosers();
void InitLogger();
void RegisterBeforeRequestCallback();
// Adds "clientversion", "system" and "lang" to requests for the service.
void AddServiceRequestParameters(TBaseRequest *ARequest);

// Copies the "StartUp" folder beside the program into the parent of the user
// data folder, never replacing an existing file.
void CopyStartUpFiles();
void CopyFolderFiles(const QString &ASource, const QString &ATarget);

// True when another instance has the file open and confirmed that it got the
// path; otherwise this start opens the file itself.
bool HandOverToRunningInstance(const QString &AFileName);

// Stand-alone preview: when the program carries an appended project, restores
// it into a new preview folder, points the temp and icon folders there, turns
// instance coordination off and sets the preview-app mode. False otherwise
// (also for a damaged package, which then starts as the design tool).
bool CheckPreviewApp();
// Mobile preview takes its ports from the instance coordination.
void RegisterWebPorts();
