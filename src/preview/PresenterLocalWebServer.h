#pragma once
// Mobile preview: the presenter owns the local web server for as long as its
// panel is open, writes the served copy of the project and tells the panel
// what to show.
#include "preview/ULocalWbSvr.h"
#include "talvik/framework/MvpFramework.h"

#include <QPointer>
#include <functional>

class TProjectManager;

enum TLocalWebServerStatus { lwLaunchBefore, lwLaunchSuccess, lwLaunchError };

class ILocalWebServerView
{
public:
    virtual ~ILocalWebServerView() = default;
    virtual void UpdateWebServerStatus(TLocalWebServerStatus AStatus, const QString &AErrorInfo) = 0;
    virtual void NotifyRefresh() = 0;
};

class TLocalWebServerPresenter : public TMvpPresenter
{
    Q_OBJECT
public:
    explicit TLocalWebServerPresenter(QObject *AOwner = nullptr);
    ~TLocalWebServerPresenter() override;

    bool Active() const;
    // True: the served copy is written first; success is shown only when it
    // was written and the server listens.
    void SetActive(bool AValue);
    TProjectManager *ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager *AValue);
    QStringList IPList() const { return FServerManager->IPList(); }
    // The address of the QR code: root, "/mobilepreview" and the session token.
    QString RunURL() const;
    QString ErrorMessage() const { return FErrorMessage; }
    QString PreviewFilename() const { return FPreviewFilename; }
    int WebPort() const { return FWebPort; }
    TLocalWebServerManager *ServerManager() const { return FServerManager.get(); }
    ILocalWebServerView *LocalWebView() const { return FLocalWebView; }
    QWidget *ViewWidget() const;
    std::function<void()> OnCloseProc;
    // Picks the network address: the dialog by default; tests replace it.
    // Answers false when the user cancels.
    std::function<bool(const QStringList &, QString &)> ChooseIP;
    // Builds the project's HTML package, which the address opens in a
    // browser; set by whoever starts mobile preview (raises on failure).
    std::function<QByteArray()> BuildPlayerPackage;

    // After a save of the project: the panel offers a refresh.
    void RefreshWebServer();
    // Copies the project again; the server keeps running.
    void GoRefresh();
    void GoClose();
    void GoHelpError();
    void GoShowIPListView();
    // Restarts the server on another of the machine's addresses.
    void ChangeIP(const QString &AIP);

protected:
    void DoShow() override;
    void DoCreateBinding(QWidget *AParent) override;
    void ArrangeView(IMvpView *) override {}

private:
    bool PreparePreviewFile();
    void ShowStatus(TLocalWebServerStatus AStatus, const QString &AError);

    QString FPreviewFilename;
    ILocalWebServerView *FLocalWebView = nullptr;
    QPointer<QWidget> FViewWidget;
    std::unique_ptr<TLocalWebServerManager> FServerManager;
    QString FErrorMessage;
    int FWebPort = 6568;
    bool FPortClaimed = false;
    // Set while the served copy is made: the save it may start asks for a
    // refresh that this copy already gives.
    bool FPreparing = false;
    TProjectManager *FProjectManager = nullptr;
};
