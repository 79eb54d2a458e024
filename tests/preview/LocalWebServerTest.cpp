// The local web server of mobile preview on 127.0.0.1: its replies, the
// token that guards the project file, what it listens on and when, and the
// QR-code control.
#include "preview/FormWebPreviewSetting.h"
#include "support/UserInput.h"
#include "preview/PresenterLocalWebServer.h"
#include "preview/ULocalWbSvr.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Has the form of a GUID, which PreviewFileName requires before it gives a file name; the
// fixture's folder and file depend on it.
const QString LwsTestID = QStringLiteral("0F8C1E52-8C7E-4A7D-9B43-6D2A1E0B7C11");

struct LwsReply
{
    // Stays 0 when no HTTP reply arrived, because a missing status attribute converts to 0; no
    // expected status matches that.
    int Status = 0;
    QByteArray ContentType;
    QByteArray Location;
    QByteArray Body;
};

// Fetches one URL and copies what the tests compare. The wait runs the event loop, which the
// request needs to make progress; a timeout is recorded as a failure but does not stop the test.
LwsReply LwsGet(const QString &AUrl)
{
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(AUrl)};
    // Keeps a 302 and its Location header visible; following the redirect would fetch the target
    // page instead.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Declared after the access manager and so destroyed before it. The reply is the manager's
    // child, and the reverse order would delete it twice.
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60000)) << AUrl.toStdString();
    LwsReply r;
    r.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.ContentType = reply->rawHeader("Content-Type");
    r.Location = reply->rawHeader("Location");
    r.Body = reply->readAll();
    return r;
}

// Gives each test its own server, not yet active, with a project ID, a name and a preview file on
// disk. Tests call SetActive themselves, so they can first change the file or the settings. Errors
// collects what the server reports through OnError.
class LocalWebServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // The provider is shared by all managers, not owned by one, so it is replaced here and
        // again in TearDown.
        TLocalWebServerManager::AddressProvider() = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
        // No fixed port is asked for; tests take the real one from port() or from Root().
        Server = std::make_unique<TLocalWebServerManager>(0);
        Server->SetProjectID(LwsTestID);
        Server->SetProjectName(QStringLiteral("Shop One"));
        Server->OnError = [this](QObject *, const std::exception &e) { Errors << QString::fromUtf8(e.what()); };
        // Asking the server's own function for the path puts the file where a request with the
        // token will look. The content need not be a real project, since the reply is compared
        // byte for byte.
        const QString file = TLocalWebServerManager::PreviewFileName(LwsTestID, false);
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(brim::test::WriteFile(file, QByteArray("PK-project-bytes")));
    }
    void TearDown() override
    {
        // The server goes first, while its provider and files are still in place. The provider is
        // then left returning an empty list, so a later test that sets none finds no address.
        Server.reset();
        TLocalWebServerManager::AddressProvider() = [] { return QStringList(); };
        QDir(GetTempDir() + u'/' + LwsTestID).removeRecursively();
    }
    QString Url(const QString &APath) const { return Server->Root() + APath; }

    std::unique_ptr<TLocalWebServerManager> Server;
    QStringList Errors;
};

TEST_F(LocalWebServerTest, RepliesToTheViewerAndGuardsTheFileWithTheToken)
{
    Server->SetActive(true);
    ASSERT_TRUE(Server->Active()) << Server->ActiveErrLog().toStdString();
    EXPECT_EQ(Server->IP(), QStringLiteral("127.0.0.1"));
    EXPECT_GE(Server->Token().size(), 32); // 128 bits in hexadecimal
    // A null ContentType skips that check, and a null Success means the reply is not JSON. Status
    // 200 with a null Success therefore marks the row that expects the project file.
    struct Case
    {
        QString Path;
        int Status;
        const char *ContentType;
        const char *Success; // JSON replies; null for others
        bool HasName;
    };
    const QString token = Server->Token();
    // Both versions must reach their minimum, 5.3 for the page and 2.9 for the project; the two
    // "fail" rows each miss one of them. The wrong token keeps its length and differs in the first
    // character only: an "a" becomes "b", anything else becomes "a", so it can never equal the
    // real one.
    const Case cases[] = {
        {QStringLiteral("/"), 200, "text/json", "ok", false},
        {QStringLiteral("/anything/else?x=1"), 200, "text/json", "ok", false},
        {QStringLiteral("/mobilepreview?pageVersion2=5.2&projectVersion2=2.9"), 200, "text/json", "fail", false},
        {QStringLiteral("/mobilepreview?pageVersion2=5.3&projectVersion2=2.8"), 200, "text/json", "fail", false},
        {QStringLiteral("/mobilepreview?pageVersion2=5.3&projectVersion2=2.9"), 200, "text/json", "ok", true},
        // Versions are numbers: 10.0 is above 5.3, 2.10 above 2.9.
        {QStringLiteral("/mobilepreview?pageVersion2=10.0&projectVersion2=2.10"), 200, "text/json", "ok", true},
        {QStringLiteral("/mobilepreview"), 302, nullptr, nullptr, false},
        {QStringLiteral("/mobilepreview?token=") + QString(token).replace(0, 1, token[0] == u'a' ? u'b' : u'a'),
         302, nullptr, nullptr, false},
        {QStringLiteral("/mobilepreview?token=") + token, 200, "application/octet-stream", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        const LwsReply r = LwsGet(Url(c.Path));
        EXPECT_EQ(r.Status, c.Status);
        if (c.ContentType) {
            EXPECT_EQ(r.ContentType, QByteArray(c.ContentType));
        }
        // A missing token and a wrong one get the same redirect with an empty body, so the reply
        // does not tell them apart.
        if (c.Status == 302) {
            EXPECT_TRUE(r.Location.endsWith("/product/needDownloadApp")) << r.Location.toStdString();
            EXPECT_TRUE(r.Body.isEmpty());
        }
        if (c.Success) {
            // A body that is not valid JSON gives an empty object, so the checks below fail
            // instead of crashing.
            const QJsonObject o = QJsonDocument::fromJson(r.Body).object();
            EXPECT_EQ(o.value(QStringLiteral("success")).toString(), QLatin1String(c.Success));
            EXPECT_EQ(o.value(QStringLiteral("version")).toString(), QStringLiteral("3.6.1.6"));
            EXPECT_EQ(o.contains(QStringLiteral("projectName")), c.HasName);
            if (c.HasName) {
                // The name travels percent-encoded: the space in "Shop One" becomes %20.
                EXPECT_EQ(o.value(QStringLiteral("projectName")).toString(), QStringLiteral("Shop%20One"));
                // The default of true makes a missing or non-boolean value fail, so the field has
                // to be present and false.
                EXPECT_EQ(o.value(QStringLiteral("isTeamProject")).toBool(true), false);
            }
        }
        if (c.Status == 200 && !c.Success) {
            EXPECT_EQ(r.Body, QByteArray("PK-project-bytes"));
        }
    }
}

TEST_F(LocalWebServerTest, MissingFileIsPlainNotFoundThatEchoesNothing)
{
    // Removes the file SetUp wrote. The token sent below is valid, so the request gets past the
    // redirect and fails on the file itself.
    QFile::remove(TLocalWebServerManager::PreviewFileName(LwsTestID, false));
    Server->SetActive(true);
    ASSERT_TRUE(Server->Active());
    const LwsReply r = LwsGet(Url(QStringLiteral("/mobilepreview?token=") + Server->Token() + QStringLiteral("&page=%3Cscript%3E")));
    EXPECT_EQ(r.Status, 404);
    EXPECT_TRUE(r.ContentType.startsWith("text/plain")) << r.ContentType.toStdString();
    // Searching for the bare word catches an echo in either form, percent-encoded or decoded to a
    // tag.
    EXPECT_FALSE(r.Body.contains("script"));
    EXPECT_FALSE(r.Body.isEmpty());
    // Below the address a path segment that is not the token is refused, and not echoed either.
    const LwsReply below = LwsGet(Url(QStringLiteral("/mobilepreview/%3Cscript%3E/index.html")));
    EXPECT_EQ(below.Status, 302);
    EXPECT_FALSE(below.Body.contains("script"));

    // A project ID that is no GUID never names a file.
    Server->SetProjectID(QStringLiteral("../../etc"));
    EXPECT_EQ(LwsGet(Url(QStringLiteral("/mobilepreview?token=") + Server->Token())).Status, 404);
}

TEST_F(LocalWebServerTest, NothingListensOnceStopped)
{
    Server->SetActive(true);
    ASSERT_TRUE(Server->Active());
    // Read while the server still runs, because the port is needed after the stop.
    const quint16 port = Server->port();
    Server->SetActive(false);
    EXPECT_FALSE(Server->Active());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A refused connection returns false at once; the ten seconds are only an upper limit.
    EXPECT_FALSE(socket.waitForConnected(10000));
    // An ordinary stop is not reported as an error.
    EXPECT_TRUE(Errors.isEmpty());
}

// Each failure leaves its own reason in ActiveErrLog, while OnError gets the same general message
// for all three. The provider decides how far activation comes: it throws, it returns nothing, or
// it returns addresses that cannot be bound.
TEST_F(LocalWebServerTest, ActivationFailuresAreLoggedAndReported)
{
    struct Case
    {
        std::function<QStringList()> Provider;
        const char *Reason;
    };
    const Case cases[] = {
        {[]() -> QStringList { throw std::runtime_error("no interfaces"); }, "Can not get IP address list."},
        {[] { return QStringList(); }, "IP address not found."},
        // Not an address of this machine: the server cannot bind.
        {[] { return QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("192.0.2.7")}; }, "Can not active service."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Reason);
        Errors.clear();
        TLocalWebServerManager::AddressProvider() = c.Provider;
        TLocalWebServerManager server(0);
        server.OnError = [this](QObject *, const std::exception &e) { Errors << QString::fromUtf8(e.what()); };
        // The exception thrown by the first provider must not leave SetActive; it has to end up in
        // the log like the other failures.
        server.SetActive(true);
        EXPECT_FALSE(server.Active());
        EXPECT_TRUE(server.ActiveErrLog().contains(QLatin1String(c.Reason))) << server.ActiveErrLog().toStdString();
        // Exactly one report per failed activation. This is an ASSERT because first() must not be
        // called on an empty list.
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_EQ(Errors.first(), QStringLiteral("Network error, please check it..."));
    }
    // The "192" address is advertised first.
    TLocalWebServerManager server(0);
    // The provider of the last case is still installed. Its "192" address stands second in the
    // list, and it is chosen even though binding fails.
    server.SetActive(true);
    EXPECT_EQ(server.IP(), QStringLiteral("192.0.2.7"));
    // An address the user picked stays while the machine has it.
    TLocalWebServerManager picked(0);
    // Picked before activation. The provider lists this address too, so the choice wins over the
    // preference for "192".
    picked.SetIP(QStringLiteral("10.0.0.5"));
    picked.SetActive(true);
    EXPECT_EQ(picked.IP(), QStringLiteral("10.0.0.5"));
}

TEST(LocalWebServerRules, AddressOrderVersionsAndProjectIDs)
{
    QStringList list{QStringLiteral("10.0.0.5"), QStringLiteral("172.16.192.1"), QStringLiteral("192.168.1.7"),
                     QStringLiteral("10.1.1.1"), QStringLiteral("192.168.0.2")};
    // Addresses that begin with "192" move to the front, and both groups keep their given order:
    // 1.7 stays before 0.2 although it is higher. The "172" entry has 192 as its third part and
    // does not count.
    TLocalWebServerManager::SortAddresses(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("192.168.1.7"), QStringLiteral("192.168.0.2"), QStringLiteral("10.0.0.5"),
                                 QStringLiteral("172.16.192.1"), QStringLiteral("10.1.1.1")}));

    struct VersionCase
    {
        const char *A, *B;
        int Result;
    };
    // Parts are compared as numbers from the left: in "2.10" against "2.9" the 2s are equal and 10
    // is above 9, where a text comparison would say the opposite. With equal leading parts the
    // longer version is higher, and an empty one is below "5.3".
    for (const VersionCase &c : {VersionCase{"5.2", "5.3", -1}, VersionCase{"5.3", "5.3", 0},
                                 VersionCase{"10.0", "5.3", 1}, VersionCase{"2.10", "2.9", 1},
                                 VersionCase{"5.3.1", "5.3", 1}, VersionCase{"", "5.3", -1}})
        EXPECT_EQ(TLocalWebServerManager::CompareVersions(QLatin1String(c.A), QLatin1String(c.B)), c.Result)
            << c.A << " vs " << c.B;

    // Upper or lower case and surrounding braces are both accepted.
    for (const char *id : {"0F8C1E52-8C7E-4A7D-9B43-6D2A1E0B7C11", "{0f8c1e52-8c7e-4a7d-9b43-6d2a1e0b7c11}"}) {
        EXPECT_TRUE(TLocalWebServerManager::IsProjectIDSafe(QLatin1String(id))) << id;
    }
    // The fourth entry starts with a valid GUID, so the whole string has to match and not just its
    // beginning. A refused ID gives an empty file name.
    for (const char *id : {"", "..", "../x", "0F8C1E52-8C7E-4A7D-9B43-6D2A1E0B7C11/..", "abc"}) {
        EXPECT_TRUE(TLocalWebServerManager::PreviewFileName(QLatin1String(id), false).isEmpty()) << id;
    }
    EXPECT_TRUE(TLocalWebServerManager::PreviewFileName(LwsTestID, true).endsWith(QLatin1String("/mobilepreview.blt")));
}

TEST(LocalWebServerPresenterPorts, ClaimsThePortAndGivesItBack)
{
    brim::test::EnsureInterfaceTexts();
    QList<int> used, released;
    // The presenter asks for a port, reports it as used while it lives and releases it when
    // destroyed. The lists record these calls.
    TWebPortProvider ports;
    ports.GetAvailablePort = [] { return 6570; };
    ports.SetUsePort = [&used](int p) { used << p; };
    ports.ReleasePort = [&released](int p) { released << p; };
    RegisterWebPortProvider(ports);
    {
        // The inner block ends the presenter's life before the release is checked. Being declared
        // second, it is destroyed while its parent still exists.
        QWidget parent;
        TLocalWebServerPresenter presenter(&parent);
        EXPECT_EQ(presenter.WebPort(), 6570);
        EXPECT_EQ(used, QList<int>{6570});
        EXPECT_TRUE(released.isEmpty());
    }
    EXPECT_EQ(released, QList<int>{6570});
    // The registered callbacks refer to this test's local lists, so they must be replaced before
    // those lists go.
    RegisterWebPortProvider({});
}

TEST(VxQRCodeTest, DrawsThePhoneWithoutTextAndTheCodeWithIt)
{
    TVxQRCode qr;
    qr.resize(128, 128);
    // grab() paints the widget into an image without showing it on screen.
    const QImage empty = qr.grab().toImage();
    EXPECT_TRUE(qr.Bitmap().isNull());
    // The placeholder phone: its stroke colour in the middle column near the top.
    int strokes = 0;
    // Walks down column 64, the middle of 128, and counts the pixels whose red part is below half.
    // Blank light paper would give 0.
    for (int y = 0; y < 128; ++y)
        strokes += QColor(empty.pixel(64, y)).red() < 0x80 ? 1 : 0;
    EXPECT_GT(strokes, 2);

    qr.SetText(QStringLiteral("http://127.0.0.1:6568/mobilepreview?token=00112233445566778899aabbccddeeff"));
    // 21 modules is the side of the smallest QR code, and this text needs a larger one. The check
    // also keeps the division below from having a zero divisor.
    ASSERT_GT(qr.ModuleCount(), 21);
    const QImage code = qr.Bitmap();
    ASSERT_FALSE(code.isNull());
    // Whole pixels per module. With 41 modules, a width of 123 gives 3 and passes the next check;
    // a width of 128 also gives 3, but 3 * 41 is 123, so it fails.
    const int m = code.width() / qr.ModuleCount();
    EXPECT_EQ(code.width(), qr.ModuleCount() * m);
    EXPECT_EQ(code.pixel(0, 0), 0xFFFFFFFFu);                 // quiet zone
    // Samples the centre of the module in column 2 and row 2: with 4 pixels per module that is
    // pixel 10, clear of the module's edges.
    EXPECT_EQ(code.pixel(2 * m + m / 2, 2 * m + m / 2), 0xFF000000u); // finder pattern corner
    qr.SetText(QString());
    EXPECT_TRUE(qr.Bitmap().isNull());
}

} // namespace

namespace {

TEST(WebPreviewSettingDialog, OkNeedsASelectedAddress)
{
    // Has to come before the dialogs are built, because their labels are compared with the
    // interface texts.
    brim::test::EnsureInterfaceTexts();
    TFrm_WebPreviewSetting one;
    one.SetIPList({QStringLiteral("10.0.0.5")});
    EXPECT_EQ(one.Lab_IPInfo->text(), QStringLiteral("IP address"));
    EXPECT_EQ(one.IP(), QStringLiteral("10.0.0.5")); // the first when none is selected
    // IP() already falls back to the first entry here, but OK follows the selection and not that
    // value.
    EXPECT_FALSE(one.ButtonOK()->isEnabled());
    one.SetIP(QStringLiteral("10.0.0.5"));
    EXPECT_TRUE(one.ButtonOK()->isEnabled());
    EXPECT_TRUE(one.Lab_IP->text().isEmpty()); // shown only when there is a choice

    TFrm_WebPreviewSetting two;
    two.SetIPList({QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.7")});
    EXPECT_TRUE(two.Lab_IPInfo->text().startsWith(QLatin1String("There are multiple IP addresses")));
    two.show();
    // The click below needs a window that is shown and laid out, so that the list item has its
    // real position.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&two, 10000));
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list itself.
    const QRect second = two.Lst_IPList->visualItemRect(two.Lst_IPList->item(1));
    brim::test::UserClick(two.Lst_IPList->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(two.IP(), QStringLiteral("192.168.1.7"));
    EXPECT_EQ(two.Lab_IP->text(), QStringLiteral("192.168.1.7"));
    EXPECT_TRUE(two.ButtonOK()->isEnabled());
    // Setting an unlisted address drops the earlier selection, so OK goes from enabled back to
    // disabled.
    two.SetIP(QStringLiteral("172.16.0.1")); // not in the list
    EXPECT_FALSE(two.ButtonOK()->isEnabled());
    QTest::keyClick(&two, Qt::Key_Return);
    EXPECT_TRUE(two.isVisible()); // Return waits for an address
}

} // namespace
