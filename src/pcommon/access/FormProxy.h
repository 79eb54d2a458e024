#pragma once
// The network proxy dialog: direct connection, an HTTP proxy or a SOCKS 5
// proxy for the requests to the service, with a test against the service.
#include "dialogs/UDialogForm.h"
#include "talvik/TalvikHttpUtils.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TNumberEdit;
class TVxComboBox;

// Runs the proxy test on a worker thread and hands the reply text (empty on
// any failure) to the UI thread, unless the observer is gone by then. It
// frees itself once its thread has ended.
class TTestProxy : public QObject
{
    Q_OBJECT
public:
    TTestProxy();
    ~TTestProxy() override;

    void SetObserver(QObject *AObserver);
    QObject *Observer() const { return FObserver; }
    TProxyParams ProxyParams;
    QString URL;
    std::function<void(const QString &)> SuccessProc;
    void Start();
    bool IsSelfReleased() const { return FReleased; }
    // Test objects whose threads still run (tests wait for none).
    static int RunningCount();

private:
    QPointer<QObject> FObserver;
    bool FReleased = false;
};

class TFrmNetworkProxy : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmNetworkProxy(QWidget *parent = nullptr);
    ~TFrmNetworkProxy() override;
    void InitStringResource() override;

    // The proxy settings as the controls show them; false (with a prompt next
    // to the wrong field) when a proxy lacks a usable address or port.
    bool ReadControls(TProxyParams &AParams, bool APrompt);
    // Writes the settings to the options and hands them to the requests.
    bool Apply();
    bool IsTesting() const { return FTesting; }

    TVxComboBox *Cmb_ProxyType = nullptr;
    QLineEdit *Edt_IpAddress = nullptr;
    TNumberEdit *NbEdt_Prot = nullptr;
    QLineEdit *Edt_UserName = nullptr;
    QLineEdit *Edt_Password = nullptr;
    QPushButton *Btn_Test = nullptr;
    QLabel *Txt_ProxyType = nullptr;
    QLabel *Txt_IpAddress = nullptr;
    QLabel *Txt_Port = nullptr;
    QLabel *Txt_UserName = nullptr;
    QLabel *Txt_Password = nullptr;

private:
    void Cmb_ProxyTypeChange();
    void Btn_TestClick();
    void TestFinished(const QString &AReply);
    void SetFieldsEnabled(bool AEnabled);

    TProxyParams FProxyParams;
    bool FIsDestory = false;
    bool FTesting = false;
};

// Opens the dialog modally (from the login dialog's title bar).
void ShowNetworkProxyDialog(QWidget *AParent);
