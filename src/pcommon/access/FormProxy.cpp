/*
 * Lets the user choose a proxy and try it out before keeping it. The dialog loads its controls
 * from the application options, and Apply writes them back, saves them and passes them to the HTTP
 * requests once ReadControls accepts them. A test takes its values straight from the controls, so
 * unsaved settings can be tried. It runs in a TTestProxy on a thread of its own, and the reply
 * returns through the application object to TestFinished, which unlocks the controls and shows the
 * result.
 */
#include "FormProxy.h"

#include "dialogs/UAlert.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxNumbers.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UURLHelper.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

namespace {
QAtomicInteger<int> GRunningTests;
} // namespace

// ---------------------------------------------------------------- test

TTestProxy::TTestProxy() = default;

TTestProxy::~TTestProxy() = default;

int TTestProxy::RunningCount()
{
    // A relaxed read is enough, as the number guards no other data.
    return GRunningTests.loadRelaxed();
}

void TTestProxy::SetObserver(QObject *AObserver)
{
    FObserver = AObserver;
    // Dropping the callback when the observer dies also frees what it captured. With this as
    // context, the connection ends together with the test.
    if (AObserver)
        connect(AObserver, &QObject::destroyed, this, [this] { SuccessProc = nullptr; });
}

void TTestProxy::Start()
{
    // The thread gets copies, so it never reads this object's fields. Set the fields before Start,
    // as later changes do not reach the request.
    const TProxyParams params = ProxyParams;
    const QString url = URL;
    GRunningTests.ref();
    QPointer<TTestProxy> self(this);
    QThread *thread = QThread::create([self, params, url] {
        const QString reply = THttpService::TestProxy(params, url);
        // TestProxy blocks the worker, so its reply is posted to the thread of the application
        // object. The pointers are followed there and not on the worker.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, reply] {
            if (!self)
                return;
            // The copy keeps the callback alive while it runs, even if the observer dies meanwhile
            // and the destroyed handler clears SuccessProc.
            const auto proc = self->SuccessProc;
            if (proc && self->FObserver)
                proc(reply);
            // This is reached with or without a delivered reply, so the object must come from new
            // and must not be deleted by its creator.
            self->FReleased = true;
            self->deleteLater();
        });
    });
    connect(thread, &QThread::finished, thread, [thread] {
        GRunningTests.deref();
        thread->deleteLater();
    });
    thread->start();
}

// ---------------------------------------------------------------- dialog

TFrmNetworkProxy::TFrmNetworkProxy(QWidget *parent) : TFrm_Dialog(parent)
{
    setObjectName(QStringLiteral("FrmNetworkProxy"));
    auto *grid = new QGridLayout(ClientArea());
    grid->setContentsMargins(24, 16, 24, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    auto label = [this](QLabel *&ALabel) {
        ALabel = new QLabel(ClientArea());
        return ALabel;
    };
    Cmb_ProxyType = new TVxComboBox(ClientArea());
    Cmb_ProxyType->setObjectName(QStringLiteral("Cmb_ProxyType"));
    // The three empty entries fix the indexes: 0 is direct, 1 is HTTP and 2 is SOCKS.
    // InitStringResource names them and ReadControls decodes them by these positions.
    Cmb_ProxyType->addItems({QString(), QString(), QString()});
    Edt_IpAddress = new QLineEdit(ClientArea());
    Edt_IpAddress->setObjectName(QStringLiteral("Edt_IpAddress"));
    NbEdt_Prot = new TNumberEdit(ClientArea());
    NbEdt_Prot->setObjectName(QStringLiteral("NbEdt_Prot"));
    // These limits are wider than a real port range, so 70000 passes here. ReadControls does the
    // strict check, and does so only when a proxy is chosen.
    NbEdt_Prot->SetMinValue(0);
    NbEdt_Prot->SetMaxValue(100000);
    NbEdt_Prot->SetIsAllowEmpty(true);
    Edt_UserName = new QLineEdit(ClientArea());
    Edt_UserName->setObjectName(QStringLiteral("Edt_UserName"));
    Edt_Password = new QLineEdit(ClientArea());
    Edt_Password->setObjectName(QStringLiteral("Edt_Password"));
    Edt_Password->setEchoMode(QLineEdit::Password);
    Btn_Test = new QPushButton(ClientArea());
    Btn_Test->setObjectName(QStringLiteral("Btn_Test"));
    Btn_Test->setAutoDefault(false);
    grid->addWidget(label(Txt_ProxyType), 0, 0);
    grid->addWidget(Cmb_ProxyType, 0, 1);
    grid->addWidget(Btn_Test, 0, 3);
    grid->addWidget(label(Txt_IpAddress), 1, 0);
    grid->addWidget(Edt_IpAddress, 1, 1);
    grid->addWidget(label(Txt_Port), 1, 2);
    grid->addWidget(NbEdt_Prot, 1, 3);
    grid->addWidget(label(Txt_UserName), 2, 0);
    grid->addWidget(Edt_UserName, 2, 1);
    grid->addWidget(label(Txt_Password), 2, 2);
    grid->addWidget(Edt_Password, 2, 3);

    const TAppOption *options = GetAppOption();
    // The stored type is used directly as the index, so its numeric values must follow the order
    // of the entries. The signals are connected afterwards, so loading triggers no handler.
    Cmb_ProxyType->setCurrentIndex(int(options->Proxy.ProxyType));
    Edt_IpAddress->setText(options->Proxy.ProxyIpAdress);
    NbEdt_Prot->SetText(QString::number(options->Proxy.ProxyPort));
    Edt_UserName->setText(options->Proxy.ProxyUsername);
    Edt_Password->setText(options->Proxy.ProxyPassword);

    connect(Cmb_ProxyType, &QComboBox::currentIndexChanged, this, [this] { Cmb_ProxyTypeChange(); });
    connect(Btn_Test, &QPushButton::clicked, this, [this] { Btn_TestClick(); });
    DoCreateInitia({TDialogButtonType::BtOk, TDialogButtonType::BtCancel}, {TDialogShortKeyType::StEscape}, false);
    // OK applies first; the dialog closes only with usable settings.
    disconnect(ButtonOK(), &QPushButton::clicked, this, nullptr);
    connect(ButtonOK(), &QPushButton::clicked, this, [this] {
        if (Apply())
            done(mrOk);
    });
    SetFormSize(620, 200);
    Cmb_ProxyTypeChange();
}

TFrmNetworkProxy::~TFrmNetworkProxy()
{
    // Covers a reply during destruction. Afterwards the observer check in TTestProxy keeps the
    // reply away.
    FIsDestory = true;
}

void TFrmNetworkProxy::InitStringResource()
{
    SetTitle(MessageStrs[msgProxyCaption]);
    Txt_ProxyType->setText(MessageStrs[msgProxyType]);
    Txt_IpAddress->setText(MessageStrs[msgProxyAddress]);
    Txt_Port->setText(MessageStrs[msgProxyProt]);
    Txt_UserName->setText(MessageStrs[msgUsername]);
    Txt_Password->setText(MessageStrs[msgPassword]);
    Btn_Test->setText(MessageStrs[msgProxyConnectTest]);
    // Renaming the entries in place keeps the selected index, which clearing and refilling the
    // list would lose.
    Cmb_ProxyType->setItemText(0, MessageStrs[msgProxyNotUseProxy]);
    Cmb_ProxyType->setItemText(1, MessageStrs[msgProxyUseHttpProxy]);
    Cmb_ProxyType->setItemText(2, MessageStrs[msgProxyUseSocksProxy]);
}

void TFrmNetworkProxy::SetFieldsEnabled(bool AEnabled)
{
    // The type box is left out because it is the control that turns these back on; Btn_TestClick
    // locks it separately.
    for (QWidget *w : std::initializer_list<QWidget *>{Edt_IpAddress, NbEdt_Prot, Edt_UserName, Edt_Password, Btn_Test})
        w->setEnabled(AEnabled);
}

void TFrmNetworkProxy::Cmb_ProxyTypeChange()
{
    // While a test runs, a change of type must not unlock the fields.
    if (FTesting)
        return;
    SetFieldsEnabled(Cmb_ProxyType->currentIndex() > 0);
}

// AParams is filled even when the result is false, so callers must check the result before using
// it.
bool TFrmNetworkProxy::ReadControls(TProxyParams &AParams, bool APrompt)
{
    const int index = Cmb_ProxyType->currentIndex();
    AParams.ProxyType = index == 1 ? PtHttpProxy : index == 2 ? PtSocksProxy : PtNone;
    AParams.IpAddress = Edt_IpAddress->text().trimmed();
    // Empty or non-numeric text becomes 0, which the range check below refuses.
    AParams.Port = NbEdt_Prot->text().trimmed().toInt();
    AParams.UserName = Edt_UserName->text().trimmed();
    AParams.Password = Edt_Password->text().trimmed();
    // A direct connection needs no address or port. Whatever the fields hold is still returned, so
    // Apply keeps it for a later switch back to a proxy.
    if (AParams.ProxyType == PtNone)
        return true;
    // A proxy without an address or with a port no connection can use is refused.
    if (AParams.IpAddress.isEmpty()) {
        if (APrompt)
            TPromptMessage::ShowPrompt(Edt_IpAddress, MessageStrs[msgProxyAddress]);
        return false;
    }
    if (AParams.Port < 1 || AParams.Port > 65535) {
        if (APrompt)
            TPromptMessage::ShowPrompt(NbEdt_Prot, MessageStrs[msgProxyProt] + QStringLiteral(": 1-65535"));
        return false;
    }
    return true;
}

bool TFrmNetworkProxy::Apply()
{
    // Nothing is written until the controls pass, so a refusal leaves the options and the running
    // requests as they were.
    TProxyParams params;
    if (!ReadControls(params, true))
        return false;
    TAppOption *options = GetAppOption();
    options->Proxy.ProxyType = params.ProxyType;
    options->Proxy.ProxyIpAdress = params.IpAddress;
    options->Proxy.ProxyPort = params.Port;
    options->Proxy.ProxyUsername = params.UserName;
    options->Proxy.ProxyPassword = params.Password;
    options->Save();
    THttpRequestSetting::I().SetProxyParams(&params);
    return true;
}

void TFrmNetworkProxy::Btn_TestClick()
{
    if (!ReadControls(FProxyParams, true))
        return;
    FTesting = true;
    Cmb_ProxyType->setEnabled(false);
    SetFieldsEnabled(false);
    // It has no parent because the thread may outlast the dialog. OK and Cancel stay usable during
    // the test.
    auto *test = new TTestProxy;
    test->URL = TURLHelper::Endpoint(seTestProxy);
    test->ProxyParams = FProxyParams;
    // Without an observer the reply would be dropped, even with SuccessProc set.
    test->SetObserver(this);
    test->SuccessProc = [this](const QString &AReply) { TestFinished(AReply); };
    test->Start();
}

void TFrmNetworkProxy::TestFinished(const QString &AReply)
{
    if (FIsDestory)
        return;
    // Must be cleared first, as Cmb_ProxyTypeChange returns early while it is set.
    FTesting = false;
    Cmb_ProxyType->setEnabled(true);
    Cmb_ProxyTypeChange();
    const QJsonDocument doc = QJsonDocument::fromJson(AReply.toUtf8());
    // Success needs a JSON object whose code is the number 0. An empty reply, a missing code or
    // the string "0" counts as a failure.
    const bool ok = doc.isObject() && doc.object().value(QStringLiteral("code")).toInteger(-1) == 0
                    && doc.object().contains(QStringLiteral("code"));
    const QString text = MessageStrs[ok ? msgProxyConnectSuccess : msgProxyConnectError];
    TAlert::Ok(text);
}

void ShowNetworkProxyDialog(QWidget *AParent)
{
    // The dialog ends with this function. A test still running then loses its observer and its
    // reply is discarded.
    TFrmNetworkProxy dialog(AParent);
    dialog.exec();
}
