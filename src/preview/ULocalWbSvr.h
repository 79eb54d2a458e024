#pragma once
// The local web server of mobile preview and the QR-code control. The server
// hands the open project to a phone on the same network: the address the QR
// code shows, with its random per-session token, opens the project's HTML
// package in the phone's browser (its members below
// "/mobilepreview/<token>/"), and "/mobilepreview/<token>/mobilepreview.bl"
// is the served copy of the project file for a viewer app. A request without
// that token is sent to the page where the viewer can be obtained: nobody
// else on the network gets the project.
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class TLocalHttpServer;

// Ports come from the instance coordination so that two instances never
// serve on the same port; without a provider the fixed default is used.
struct TWebPortProvider
{
    std::function<int()> GetAvailablePort;
    std::function<void(int)> SetUsePort;
    std::function<void(int)> ReleasePort;
};
void RegisterWebPortProvider(TWebPortProvider AProvider);
const TWebPortProvider &WebPortProvider();

class TLocalWebServerManager : public QObject
{
    Q_OBJECT
public:
    using TLocalWebErrorEvent = std::function<void(QObject *, const std::exception &)>;
    // Port 0 listens on any free port (tests); the content flag changes nothing served.
    explicit TLocalWebServerManager(quint16 APort, bool IsEncryptContent = false);
    ~TLocalWebServerManager() override;

    bool Active() const;
    void SetActive(bool AValue);
    // "http://" + IP + ":" + the listening port.
    QString Root() const;
    quint16 port() const;
    QString IP() const { return FIP; }
    void SetIP(const QString &AValue) { FIP = AValue; }
    QStringList IPList() const { return FIPList; }
    QString ActiveErrLog() const { return FActiveErrLog; }
    QString ProjectID() const { return FProjectID; }
    void SetProjectID(const QString &AValue) { FProjectID = AValue; }
    QString ProjectName() const { return FProjectName; }
    void SetProjectName(const QString &AValue) { FProjectName = AValue; }
    // The token every file request must carry ("token" query parameter, or
    // the first part of the path below "/mobilepreview/"); new per server.
    QString Token() const { return FToken; }
    // The HTML package (a ZIP in memory) the address opens; empty: the
    // address serves the project file as such.
    void SetPlayerPackage(const QByteArray &AZip);
    bool HasPlayerPackage() const;
    TLocalWebErrorEvent OnError;

    // The served file of a project ID (empty for an ID that is no GUID).
    static QString PreviewFileName(const QString &AProjectID, bool AIsTeam);
    static bool IsProjectIDSafe(const QString &AProjectID);
    // The advertised address first: "192…" before addresses without "192".
    static void SortAddresses(QStringList &AList);
    // Dotted numbers, numerically: -1, 0 or 1.
    static int CompareVersions(const QString &A, const QString &B);

    static void HelpError();
    static void HelpWhatIsSprite();

    // The machine's local IPv4 addresses; tests replace it. Throwing means the
    // list cannot be had.
    static std::function<QStringList()> &AddressProvider();

private:
    friend class TLocalHttpServer;
    void Fail(const QString &AReason);
    void HandleRequest(const class QHttpServerRequest &ARequest, class QHttpServerResponder &AResponder);
    void ServeFile(const QString &AFile, class QHttpServerResponder &AResponder);
    void ServeMember(const QString &AMember, class QHttpServerResponder &AResponder);
    void Refuse(class QHttpServerResponder &AResponder);
    // The page a refused request is sent to: why, and where the app is.
    void ServeRefusal(class QHttpServerResponder &AResponder);

    std::unique_ptr<TLocalHttpServer> FServer;
    quint16 FPort;
    QString FIP;
    QStringList FIPList;
    QString FActiveErrLog;
    QString FProjectID;
    QString FProjectName;
    QString FToken;
    std::unique_ptr<class TBrimZipFile> FPlayer;
};

// Draws the QR code of its text; a phone outline while there is none.
class TVxQRCode : public QWidget
{
    Q_OBJECT
public:
    explicit TVxQRCode(QWidget *AParent = nullptr);
    QString Text() const { return FText; }
    void SetText(const QString &AValue);
    const QImage &Bitmap() const { return FBitmap; }
    // Modules per side of the current code, quiet zone included (0 without one).
    int ModuleCount() const { return FModules; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void Rebuild();
    QImage FBitmap;
    QString FText;
    int FModules = 0;
};
