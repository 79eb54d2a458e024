// The network proxy dialog: which fields a proxy type enables, what OK
// stores and puts in force, and the connection test through a proxy to the
// service, also when the dialog goes while the test runs.
#include "AccountFixture.h"
#include "support/UserInput.h"

#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxNumbers.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/FormProxy.h"
#include "support/Socks5StandIn.h"
#include "vx/VxTestUtil.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

using brim::test::AccountFixture;

// The tests drive a real TFrmNetworkProxy and then read both places that hold a proxy:
// THttpRequestSetting for the one in force, GetAppOption()->Proxy for the stored one. Both outlive
// the dialog, so what a test leaves there has to be reset.
class ProxyDialogTest : public AccountFixture
{
protected:
    // Puts the shared proxy state back and waits for running connection tests before the base
    // fixture goes. RunningCount() is shared by all dialogs, so a leftover test would upset the
    // exact count of 1 that a later test expects.
    void TearDown() override
    {
        // Default parameters take the proxy out of force again; SavedSettingsComeBackAndAreInForce
        // relies on starting without one.
        TProxyParams none;
        THttpRequestSetting::I().SetProxyParams(&none);
        GetAppOption()->Proxy = TProxyData();
        EXPECT_TRUE(QTest::qWaitFor([] { return TTestProxy::RunningCount() == 0; }, 60000));
        AccountFixture::TearDown();
    }
    // Shown as the program shows it, so that a click reaches its buttons.
    static void ShowDialog(QWidget *ADialog)
    {
        ADialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ADialog));
    }
    // The text of the message box the next test result shows.
    QString RunTest(TFrmNetworkProxy &ADialog)
    {
        // Filled by the modal handler below; a text that is no longer empty is also the sign that
        // the box has been answered.
        QString text;
        // Registered before the click, so that the handler is in place whenever the box comes up.
        vxtest::WhenModal([&text](QWidget *w) {
            // A message box can hold more than one label, such as one for its icon, so the longest
            // visible text is taken as the message.
            for (QLabel *l : w->findChildren<QLabel *>())
                if (l->isVisible() && l->text().size() > text.size())
                    text = l->text();
            qobject_cast<QDialog *>(w)->done(1);
        });
        brim::test::UserClick(ADialog.Btn_Test, Qt::LeftButton);
        // The click only starts the test: straight after it the dialog reports a running test and
        // locks the address field. The result comes during the wait below.
        EXPECT_TRUE(ADialog.IsTesting());
        EXPECT_FALSE(ADialog.Edt_IpAddress->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 60000));
        EXPECT_FALSE(ADialog.IsTesting());
        return text;
    }
};

TEST_F(ProxyDialogTest, NoProxyDisablesTheFieldsAndOkTakesTheProxyAway)
{
    TProxyParams http;
    http.ProxyType = PtHttpProxy;
    http.IpAddress = QStringLiteral("127.0.0.1");
    http.Port = 3128;
    THttpRequestSetting::I().SetProxyParams(&http);
    GetAppOption()->Proxy.ProxyType = PtHttpProxy;
    TFrmNetworkProxy dialog;
    ShowDialog(&dialog);
    // The fields must start out enabled, from the stored HTTP type, or finding them disabled
    // further down would prove nothing.
    for (QWidget *w : {static_cast<QWidget *>(dialog.Edt_IpAddress), static_cast<QWidget *>(dialog.Btn_Test)}) {
        EXPECT_TRUE(w->isEnabled());
    }
    dialog.Cmb_ProxyType->setCurrentIndex(0);
    for (QWidget *w : {static_cast<QWidget *>(dialog.Edt_IpAddress), static_cast<QWidget *>(dialog.NbEdt_Prot),
                       static_cast<QWidget *>(dialog.Edt_UserName), static_cast<QWidget *>(dialog.Edt_Password),
                       static_cast<QWidget *>(dialog.Btn_Test)})
        EXPECT_FALSE(w->isEnabled());
    // OK has to clear the proxy in both places: ProxyParams() becomes empty and the stored type
    // becomes PtNone.
    brim::test::UserClick(dialog.ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(mrOk));
    EXPECT_FALSE(THttpRequestSetting::I().ProxyParams().has_value());
    EXPECT_EQ(GetAppOption()->Proxy.ProxyType, PtNone);
}

TEST_F(ProxyDialogTest, SavedSettingsComeBackAndAreInForce)
{
    {
        // This dialog lives in its own block, so it is gone before the second one opens and the
        // values found there can only come from what was stored.
        TFrmNetworkProxy dialog;
        ShowDialog(&dialog);
        dialog.Cmb_ProxyType->setCurrentIndex(2);
        // The spaces are there on purpose: both the proxy in force and the reopened dialog must
        // show the address without them.
        dialog.Edt_IpAddress->setText(QStringLiteral(" 127.0.0.1 "));
        // The highest TCP port is 65535, so 70000 must be refused; the same dialog then accepts
        // 1080.
        dialog.NbEdt_Prot->SetText(QStringLiteral("70000"));
        dialog.Edt_UserName->setText(QStringLiteral("u"));
        dialog.Edt_Password->setText(QStringLiteral("p"));
        // A port no connection can use is refused next to its field.
        brim::test::UserClick(dialog.ButtonOK(), Qt::LeftButton);
        EXPECT_NE(dialog.result(), int(mrOk));
        EXPECT_FALSE(THttpRequestSetting::I().ProxyParams().has_value());
        dialog.NbEdt_Prot->SetText(QStringLiteral("1080"));
        brim::test::UserClick(dialog.ButtonOK(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), int(mrOk));
    }
    const std::optional<TProxyParams> inForce = THttpRequestSetting::I().ProxyParams();
    ASSERT_TRUE(inForce.has_value());
    EXPECT_EQ(inForce->ProxyType, PtSocksProxy);
    EXPECT_EQ(inForce->IpAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(inForce->Port, 1080);
    // Never shown: constructing the dialog is enough to fill its fields from the stored settings.
    TFrmNetworkProxy again;
    EXPECT_EQ(again.Cmb_ProxyType->currentIndex(), 2);
    EXPECT_EQ(again.Edt_IpAddress->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(again.NbEdt_Prot->text(), QStringLiteral("1080"));
    EXPECT_EQ(again.Edt_UserName->text(), QStringLiteral("u"));
    EXPECT_EQ(again.Edt_Password->text(), QStringLiteral("p"));
}

TEST_F(ProxyDialogTest, TheTestReachesTheServiceThroughTheProxyOrFails)
{
    brim::test::Socks5StandIn socks;
    ASSERT_TRUE(socks.Start());
    TFrmNetworkProxy dialog;
    ShowDialog(&dialog);
    dialog.Cmb_ProxyType->setCurrentIndex(2);
    dialog.Edt_IpAddress->setText(QStringLiteral("127.0.0.1"));
    dialog.NbEdt_Prot->SetText(QString::number(socks.Port()));
    EXPECT_EQ(RunTest(dialog), QStringLiteral("Succeed in accessing to the proxy server."));
    // The success text alone could also come from a direct connection; a recorded target shows
    // that the request went through the proxy.
    EXPECT_FALSE(socks.Targets().isEmpty());
    EXPECT_TRUE(dialog.Btn_Test->isEnabled());

    // A proxy that is not there.
    QTcpServer closed;
    // Listening and closing again yields a port that was free a moment ago, so a connection to it
    // is refused quickly instead of timing out.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // Type and address stay as set for the first run; only the port changes.
    dialog.NbEdt_Prot->SetText(QString::number(port));
    EXPECT_EQ(RunTest(dialog), QStringLiteral("Failed to access to the proxy server."));
}

TEST_F(ProxyDialogTest, ADialogClosedDuringTheTestGetsNoCallback)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The accepted connection is kept open and never answered, which holds the connection test in
    // its running state for as long as needed.
    QTcpSocket *held = nullptr;
    bool refuse = false;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        QTcpSocket *s = silent.nextPendingConnection();
        if (refuse)
            s->abort(); // a retry of the client
        else
            held = s;
    });
    // On the heap, because the dialog has to be deleted in the middle of its own test.
    auto *dialog = new TFrmNetworkProxy;
    ShowDialog(dialog);
    dialog->Cmb_ProxyType->setCurrentIndex(1);
    dialog->Edt_IpAddress->setText(QStringLiteral("127.0.0.1"));
    dialog->NbEdt_Prot->SetText(QString::number(silent.serverPort()));
    brim::test::UserClick(dialog->Btn_Test, Qt::LeftButton);
    // Once the connection has arrived the test is really under way, so the deletion below falls
    // inside it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held != nullptr; }, 60000));
    EXPECT_EQ(TTestProxy::RunningCount(), 1);
    delete dialog;
    // Set before the abort: a retry that was held like the first connection would keep the test
    // running and the wait below would time out.
    refuse = true;
    held->abort(); // the test ends at once now, with nobody to tell
    ASSERT_TRUE(QTest::qWaitFor([] { return TTestProxy::RunningCount() == 0; }, 60000));
    // A late callback could still be queued when the count reaches zero; these 20 ms of event
    // handling give it the chance to show a box, which the last check would find.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
