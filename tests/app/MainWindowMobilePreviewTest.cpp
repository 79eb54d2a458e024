// Mobile preview and the preview package from the main window, driven with
// the mouse: the toolbar's QR button opens the panel whose code names the
// served copy of the project on a local address; the panel's buttons close it,
// pick another address and refresh; the export menu writes a package.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "support/TestSupport.h"
#include "support/HeadlessBrowser.h"
#include "support/PrivateSessionBus.h"

#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/UDialogForm.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/FormExportApp.h"
#include "pbrimlake/export/UExportApp.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "preview/FormDownloadApp.h"
#include "preview/PresenterLocalWebServer.h"
#include "preview/ViewLocalWebServer.h"
#include "resources/UAppUtils.h"
#include "vx/VxTestUtil.h"

#include <algorithm>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QDir>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpSocket>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>
#include <QToolButton>

namespace {

// Keeps the text of each alert, so a test can compare the whole list: a missing, extra or repeated
// alert then fails it.
class TMobilePreviewRecordingUI : public TProjectSilentUserInterface
{
public:
    void Ok(const QString &AText, const QString &) override { Alerts << AText; }
    QStringList Alerts;
};

// Sends one GET, blocks until the reply is finished and returns its body. AStatus is optional.
// Without an HTTP answer the status attribute is missing and toInt() gives 0, which matches none
// of the codes the tests expect. On a timeout the expectation fails, but the function still
// returns whatever has arrived.
QByteArray MobilePreviewGet(const QString &AUrl, int *AStatus = nullptr)
{
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(AUrl)};
    // Redirects are handed back, not followed: a refused address is answered with 302, and
    // following it would report the status of the page it leads to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Declared after the manager, so the reply is destroyed before the manager that made it.
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    // Waiting this way keeps the event loop turning, which the reply needs to make progress and
    // which lets other objects of this thread handle their events meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60000));
    if (AStatus)
        *AStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->readAll();
}

// Where the mobile-preview panel was moved to, in order.
class TPanelMoves : public QObject
{
public:
    QList<QPoint> Places;

protected:
    // Meant to be installed on the application, where it sees the events of all widgets; the cast
    // picks out the panel. pos() is the new place, relative to the panel's parent.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Move && qobject_cast<TFrameLocalWebServer *>(AWatched))
            Places << static_cast<QMoveEvent *>(AEvent)->pos();
        // False passes the event on, so watching doesn't change how the panel moves.
        return false;
    }
};

// Opens a mobile project in a window of known size and replaces what the preview would take from
// the machine: its addresses, its port bookkeeping and its message boxes. The callbacks capture
// the fixture, so TearDown has to unregister them before the fixture goes away.
class MainWindowMobilePreviewTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UI = std::make_shared<TMobilePreviewRecordingUI>();
        UseProjectUI(UI);
        // Off by default, so that a click on the QR button doesn't stop at the modal download
        // prompt. Tests that are about the prompt switch it on themselves.
        GetAppOption()->IsShowDownloadAppForm = false;
        Addresses = {QStringLiteral("127.0.0.1")};
        // Reads the member at each call, so a test can change Addresses before the preview starts,
        // or while it runs, and the next query sees the new list.
        TLocalWebServerManager::AddressProvider() = [this] { return Addresses; };
        TWebPortProvider ports;
        ports.GetAvailablePort = [] { return 0; }; // any free port
        // The two callbacks keep a balance: PortsInUse is 1 while a preview holds its port and
        // back at 0 once it is released. A double release would show as -1.
        ports.SetUsePort = [this](int) { ++PortsInUse; };
        ports.ReleasePort = [this](int) { --PortsInUse; };
        RegisterWebPortProvider(ports);
        ShowWindow(1400, 900);
        W = OpenNewProject(QStringLiteral("Mobile.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
        // A fatal failure in SetUp makes the framework skip the test body, so tests can use W
        // without checking it.
        ASSERT_NE(W, nullptr);
    }
    void TearDown() override
    {
        // Stopped first, while the counting port callbacks are still registered. After that the
        // callbacks holding this fixture are replaced, and the window goes last, with the base
        // class.
        FunctionModules()->StopMobilePreview();
        FunctionModules()->OnMobilePreview = nullptr;
        RegisterWebPortProvider({});
        TLocalWebServerManager::AddressProvider() = [] { return QStringList(); };
        // ExportPackage points this shared path at a file of its own test; cleared, it doesn't
        // carry over into the next one.
        TBrimExportAppResource::ExecutablePath().clear();
        MainWindowFixture::TearDown();
    }
    // The toolbar's button as a user sees and clicks it.
    void ClickQRButton()
    {
        // A failed assertion in this helper leaves only the helper, not the calling test. That is
        // why callers check Panel() or MobilePreview() again afterwards. No panel after the click
        // is not an error here, since a preview may rightly refuse to start.
        auto *button = Window->findChild<TVXSpeedButton *>(QStringLiteral("Btn_QRCode"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        ASSERT_TRUE(brim::test::UserClick(button, Qt::LeftButton, {}, button->rect().center()));
        // A panel slides into its place before a user reaches for it.
        if (TFrameLocalWebServer *panel = Panel())
            QTRY_COMPARE(panel->pos(), panel->PlaceOfParent());
    }
    // Looks the panel up afresh on each call and gives null when no preview runs. Closing the
    // preview ends the panel's life, so a pointer fetched earlier must not be used after a close
    // and a reopen.
    TFrameLocalWebServer *Panel() const
    {
        TLocalWebServerPresenter *p = FunctionModules()->MobilePreview();
        return p ? qobject_cast<TFrameLocalWebServer *>(p->ViewWidget()) : nullptr;
    }

    // Exports the Linux package from the main menu; with AOpenFolder the
    // dialog's open-folder choice is ticked, and nothing is waited for.
    void ExportPackage(bool ASelection, bool AOpenFolder = false);
    // Set when the question about exporting only the selected pages appears. It is a member
    // because the handler that sets it is registered inside another handler, while the test reads
    // it after ExportPackage has returned.
    bool ScopeAsked = false;

    std::shared_ptr<TMobilePreviewRecordingUI> UI;
    QStringList Addresses;
    // Goes up and down through the port callbacks registered in SetUp; no test changes it
    // directly.
    int PortsInUse = 0;
    // The page worker of the project opened in SetUp. It is not updated when a test closes that
    // project and opens another.
    TBrimPageWorker *W = nullptr;
};

// Follows one preview through its life: the prompt before the start, the panel's slide and place,
// what the server hands out and refuses, and the release of the port on closing. A second start
// then checks the larger Japanese panel.
TEST_F(MainWindowMobilePreviewTest, QRButtonServesTheProjectUntilThePanelCloses)
{
    GetAppOption()->IsShowDownloadAppForm = true;
    bool promptSeen = false;
    // Registered before the click, because the modal dialog runs inside the click and
    // ClickQRButton returns only when the dialog is gone. A failed assertion in the handler leaves
    // only the handler, so promptSeen is checked separately.
    vxtest::WhenModal([&](QWidget *AWidget) {
        auto *d = qobject_cast<TForm_DownloadApp *>(AWidget);
        ASSERT_NE(d, nullptr);
        promptSeen = true;
        EXPECT_TRUE(d->Btn_Publish->isEnabled()); // a personal project can be published instead
        // Clicks 6 pixels from the left edge, on the box itself; the middle of a wide check box
        // may lie beside its text, where a click has no effect.
        brim::test::UserClick(d->Chk_NoShow, Qt::LeftButton, {}, QPoint(6, d->Chk_NoShow->height() / 2));
        brim::test::UserClick(d->ButtonOK(), Qt::LeftButton);
    });
    TPanelMoves moves;
    // The panel doesn't exist yet, so the filter goes on the application; installed on the panel
    // after the click, it would miss the start of the slide.
    qApp->installEventFilter(&moves);
    ClickQRButton();
    EXPECT_TRUE(promptSeen);
    EXPECT_FALSE(GetAppOption()->IsShowDownloadAppForm);
    TFrameLocalWebServer *panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The panel is a child inside the main window and not a window of its own, so the positions
    // below are in the window's coordinates.
    EXPECT_EQ(panel->window(), Window.get());
    EXPECT_TRUE(panel->Lay_QRCode->isVisible());
    EXPECT_FALSE(panel->Lay_Error->isVisible());
    EXPECT_FALSE(panel->Img_Set->isVisible()); // one address
    EXPECT_EQ(panel->size(), QSize(250, 290));
    // It slides up from below the window to near the bottom right, and stays
    // there after the window changes size.
    QTRY_COMPARE(panel->geometry().bottomRight() + QPoint(301, 81), QPoint(Window->width(), Window->height()));
    // Recording ends before the resize below, so the list holds the slide alone and its last entry
    // is where the panel came to rest.
    qApp->removeEventFilter(&moves);
    ASSERT_FALSE(moves.Places.isEmpty());
    EXPECT_TRUE(std::any_of(moves.Places.begin(), moves.Places.end(),
                            [&](QPoint APlace) { return APlace.y() >= Window->height(); }))
        << "the panel did not come from below the window";
    EXPECT_EQ(moves.Places.last(), panel->pos());
    Window->resize(1300, 850);
    // A window system may apply a resize later, so the new width is awaited. The panel's place is
    // then compared without waiting: it follows at once, to 750, 480 in a window of 1300 by 850.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->width() == 1300; }, 60000));
    EXPECT_EQ(panel->geometry().bottomRight() + QPoint(301, 81), QPoint(1300, 850));
    EXPECT_EQ(PortsInUse, 1);
    TLocalWebServerPresenter *presenter = FunctionModules()->MobilePreview();
    const QString url = panel->QRCode()->Text();
    // The code, the presenter and the requests below must all agree on one address; a phone sees
    // only the one in the code.
    EXPECT_EQ(url, presenter->RunURL());
    EXPECT_TRUE(url.startsWith(QLatin1String("http://127.0.0.1:")));
    EXPECT_GT(panel->QRCode()->ModuleCount(), 0);
    // The address opens the project's HTML package, its members below the
    // token; the project file is there too, for a viewer app.
    int status = 0;
    const QString token = presenter->ServerManager()->Token();
    const QByteArray page = MobilePreviewGet(url, &status);
    EXPECT_EQ(status, 200);
    // The base element makes the page's relative links resolve below the token, so a browser asks
    // for js/player.js with the token in its path although the page itself was opened with a
    // query.
    const QByteArray base = QByteArray("<base href=\"/mobilepreview/") + token.toLatin1() + QByteArray("/\">");
    EXPECT_TRUE(page.contains(base)) << page.left(400).toStdString();
    EXPECT_TRUE(page.contains("js/player.js"));
    const QString root = presenter->ServerManager()->Root() + QStringLiteral("/mobilepreview/") + token;
    EXPECT_TRUE(MobilePreviewGet(root + QStringLiteral("/app/manifest.js"), &status).startsWith("window.brimPlayerData="));
    EXPECT_EQ(status, 200);
    // The project is served under this fixed name whatever its file is called, here Mobile.bl, and
    // must match the file on disk byte for byte.
    EXPECT_EQ(MobilePreviewGet(root + QStringLiteral("/mobilepreview.bl"), &status),
              brim::test::ReadFile(Window->ProjectManager()->FileName()));
    EXPECT_EQ(status, 200);
    // Without the token, or with another, nothing of the project.
    const QString withoutToken = url.left(url.indexOf(u'?'));
    // As long as the real token, so a check of the length alone would not be enough to refuse it.
    const QString otherToken = presenter->ServerManager()->Root() + QStringLiteral("/mobilepreview/") +
                               QString(token.size(), u'0') + QStringLiteral("/index.html");
    // Three ways to be wrong: no query at all, another token in the path, and the right address
    // less its last character.
    for (const QString &refused : {withoutToken, otherToken, url.left(url.size() - 1)}) {
        MobilePreviewGet(refused, &status);
        EXPECT_EQ(status, 302) << refused.toStdString();
    }
    // Only members of the package, by their plain names.
    MobilePreviewGet(root + QStringLiteral("/app/../../mobilepreview.bl"), &status);
    // Resolved, this path climbs from app to the token and then above it, to
    // /mobilepreview/mobilepreview.bl, which has no token in it. How it is turned down is left
    // open; only a 200 would be wrong.
    EXPECT_NE(status, 200);

    // Read now, because the presenter is gone once the panel has closed.
    const quint16 port = presenter->ServerManager()->port();
    brim::test::UserClick(panel->Img_Close, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return FunctionModules()->MobilePreview() == nullptr; }, 60000));
    // The port is awaited separately from the presenter, since its release may come a little
    // later.
    ASSERT_TRUE(QTest::qWaitFor([this] { return PortsInUse == 0; }, 60000));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The count only shows that the release was reported; a failed connection shows that nothing
    // listens on the port any more.
    EXPECT_FALSE(socket.waitForConnected(10000));

    // Japanese texts get a larger panel, in the same place.
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("ja-JP")));
    ClickQRButton();
    // Switched back before the next assertion can end the test, because the other tests compare
    // English texts. The open panel keeps the size it got in Japanese.
    LanguageManager->SwitchLanguage(QStringLiteral("en-US"));
    panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), QSize(265, 310));
    EXPECT_EQ(panel->Lab_Download->height(), 30);
    // The gaps to the window's edges are the same as before, so the larger panel grows up and to
    // the left: its top left is at 735, 460 in the window of 1300 by 850.
    QTRY_COMPARE(panel->geometry().bottomRight() + QPoint(301, 81), QPoint(Window->width(), Window->height()));
}

// The panel names itself and shows the address its code carries, with a copy
// button; Esc closes it like a dialog. The page a phone gets fits the phone,
// and a refused address is answered once, with why, at the address the phone
// can reach.
TEST_F(MainWindowMobilePreviewTest, ThePanelShowsTheAddressAndThePhoneGetsAPageThatFits)
{
    // The computer's address on the network (not the loopback the service uses).
    Addresses = {QStringLiteral("127.0.0.2")};
    ClickQRButton();
    TFrameLocalWebServer *panel = Panel();
    ASSERT_NE(panel, nullptr);
    const QString url = FunctionModules()->MobilePreview()->RunURL();
    // On Linux the whole loopback network reaches this computer, so a second address from it can
    // play the network address without needing a network.
    ASSERT_TRUE(url.startsWith(QLatin1String("http://127.0.0.2:"))) << url.toStdString();
    ASSERT_TRUE(brim::test::IsUserClickable(panel->Lab_Title));
    EXPECT_EQ(panel->Lab_Title->text(), QStringLiteral("Mobile preview"));
    ASSERT_TRUE(brim::test::IsUserClickable(panel->Edt_URL));
    EXPECT_EQ(panel->Edt_URL->text(), url);
    // Emptied first, so that text left from an earlier copy can't pass for this one.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(brim::test::UserClick(panel->Btn_CopyURL, Qt::LeftButton));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url);

    // A refused address: one Content-Length, and a Location on this computer's
    // address that says why.
    QTcpSocket raw;
    // The header is read from a plain socket, as it was sent. An HTTP client could merge or reject
    // a repeated Content-Length, and the count below would then mean nothing.
    const QUrl served(url);
    raw.connectToHost(served.host(), quint16(served.port()));
    ASSERT_TRUE(raw.waitForConnected(10000));
    raw.write("GET /mobilepreview HTTP/1.1\r\nHost: " + served.authority().toLatin1() + "\r\nConnection: close\r\n\r\n");
    QByteArray head;
    // The header may arrive in several pieces, so they are collected until the blank line that
    // ends it. Each round waits at most 50 ms on the socket and then lets the event loop run.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        raw.waitForReadyRead(50);
        head += raw.readAll();
        return head.contains("\r\n\r\n");
    }, 60000));
    head = head.left(head.indexOf("\r\n\r\n"));
    EXPECT_TRUE(head.startsWith("HTTP/1.1 302")) << head.toStdString();
    // Header names ignore case, so both searches work on lower-case text; the location's value is
    // taken from the original line.
    EXPECT_EQ(head.toLower().count("content-length:"), 1) << head.toStdString();
    QByteArray location;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes
    // along with the space after the colon. "location:" has 9 characters, hence mid(9).
    for (const QByteArray &line : head.split('\n'))
        if (line.toLower().startsWith("location:"))
            location = line.mid(9).trimmed();
    EXPECT_TRUE(location.startsWith("http://127.0.0.2:")) << location.toStdString();
    int status = 0;
    const QByteArray why = MobilePreviewGet(QString::fromLatin1(location), &status);
    // So a refusal takes two steps: 302 at the address asked for, then 403 with the explanation at
    // the address it points to.
    EXPECT_EQ(status, 403);
    EXPECT_TRUE(why.contains("Scan the QR code")) << why.left(300).toStdString();

    // The page on a phone 400 wide: the page fills the screen, no page tree over it.
    const QString chromium = THeadlessBrowser::FindChromium();
    // A missing browser is recorded as a failure but doesn't end the test, so the check of Esc
    // below still runs.
    if (chromium.isEmpty()) {
        ADD_FAILURE() << "chromium is not installed (Debian package chromium)";
    } else {
        THeadlessBrowser phone;
        ASSERT_TRUE(phone.Start(chromium, 400, 800, true)) << phone.Error.toStdString();
        ASSERT_TRUE(phone.Open(url)) << phone.Error.toStdString();
        // Until the player has a current page there is no finished layout to measure.
        ASSERT_TRUE(phone.WaitFor(QStringLiteral("!!(window.brimPlayer && brimPlayer.currentPage())")));
        // Fetches all measurements in one call, so they describe the same layout. An element that
        // isn't displayed has a rectangle of zeros, which is how the hidden page tree comes out
        // with width 0.
        const QJsonObject fit =
            phone.Eval(QStringLiteral("(function(){var p=document.querySelector('.brim-panel').getBoundingClientRect();"
                                      "var d=document.querySelector('.brim-device').getBoundingClientRect();"
                                      "var f=document.querySelector('.brim-frame');"
                                      "return {panel:p.width, left:d.left, right:d.right, top:d.top, bottom:d.bottom,"
                                      "frame:!f.hidden, high:window.innerHeight,"
                                      "wide:document.documentElement.scrollWidth};})()"))
                .toObject();
        EXPECT_EQ(fit.value(QStringLiteral("panel")).toDouble(), 0) << "no page tree on a phone";
        EXPECT_GE(fit.value(QStringLiteral("left")).toDouble(), 0);
        // Rectangles can have fractions, so half a pixel is allowed here and at the bottom edge;
        // scrollWidth is a whole number and gets no allowance.
        EXPECT_LE(fit.value(QStringLiteral("right")).toDouble(), 400.5) << "the page fits the width";
        EXPECT_LE(fit.value(QStringLiteral("wide")).toDouble(), 400) << "nothing to scroll sideways";
        // The phone's frame is shown whole: its bottom is on the screen too.
        EXPECT_TRUE(fit.value(QStringLiteral("frame")).toBool()) << "a phone project plays in its frame";
        EXPECT_GE(fit.value(QStringLiteral("top")).toDouble(), 0);
        EXPECT_LE(fit.value(QStringLiteral("bottom")).toDouble(), fit.value(QStringLiteral("high")).toDouble() + 0.5)
            << "the bottom of the frame is cut off";
        // Saving an image doesn't create missing folders.
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
        phone.Screenshot(0, 0, 400, 800).save(QStringLiteral(BRIM_SCREENSHOT_DIR "/mobile-preview-phone.png"));
    }

    // Esc, wherever the focus is in the window, closes the panel.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    // The key goes where a user's would, to the focused widget, or to the window itself when
    // nothing has the focus.
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : Window.get();
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return FunctionModules()->MobilePreview() == nullptr; }, 60000));
}

// The button is there for phone and tablet projects only.
TEST_F(MainWindowMobilePreviewTest, TheQRButtonShowsForPhoneAndTabletProjects)
{
    const struct
    {
        const char *Platform;
        bool Shown;
    } cases[] = {{"mobile", true}, {"pad", true}, {"web", false}, {"desktop", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Platform);
        // Closes the project left open by SetUp or by the round before, so each platform starts
        // from a window without a project.
        Window->CloseProject(false);
        ASSERT_NE(OpenNewProject(QStringLiteral("Platform-%1.bl").arg(QLatin1String(c.Platform)),
                                 {QStringLiteral("--platform"), QString::fromLatin1(c.Platform)}),
                  nullptr);
        auto *button = Window->findChild<TVXSpeedButton *>(QStringLiteral("Btn_QRCode"));
        ASSERT_NE(button, nullptr);
        // Checked in both directions: the button must be usable for the first two platforms and
        // must not be for the other two.
        EXPECT_EQ(brim::test::IsUserClickable(button), c.Shown);
    }
    // Without a project there is nothing to serve.
    Window->CloseProject(false);
    EXPECT_FALSE(Window->findChild<TVXSpeedButton *>(QStringLiteral("Btn_QRCode"))->isVisible());
}

TEST_F(MainWindowMobilePreviewTest, UnsavedChangesAreSavedAndASaveServesTheNewState)
{
    // Marks the project as changed without changing its content, which is enough to make it need
    // saving.
    Window->ProjectManager()->Document()->SetIsModified(true);
    ASSERT_TRUE(Window->ProjectManager()->CanSave());
    ClickQRButton();
    ASSERT_NE(Panel(), nullptr);
    // Starting the preview has saved the project, so what is served can't lag behind the file.
    EXPECT_FALSE(Window->ProjectManager()->CanSave());
    TFrameLocalWebServer *panel = Panel();
    EXPECT_FALSE(panel->Btn_OK->isVisible());
    TLocalWebServerPresenter *presenter = FunctionModules()->MobilePreview();
    // Built once and used before and after the save, so the second request also shows that the
    // token stayed the same.
    const QString served = presenter->ServerManager()->Root() + QStringLiteral("/mobilepreview/") +
                           presenter->ServerManager()->Token() + QStringLiteral("/mobilepreview.bl");
    int status = 0;
    const QByteArray before = MobilePreviewGet(served, &status);
    ASSERT_EQ(status, 200);
    ASSERT_EQ(before, brim::test::ReadFile(Window->ProjectManager()->FileName()));
    const quint16 port = presenter->ServerManager()->port();
    // A new page, saved with Ctrl+S: the phone gets the saved project at
    // once, without a Refresh and without a restart of the server.
    ASSERT_NE(Window->ProjectManager()->Display()->ExecuteAction(paNewPage, nullptr), nullptr);
    ASSERT_TRUE(Window->ProjectManager()->CanSave());
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->ProjectManager()->CanSave(); }, 60000));
    const QByteArray saved = brim::test::ReadFile(Window->ProjectManager()->FileName());
    // Without a real difference, the comparison below would also pass for a copy that was never
    // renewed.
    ASSERT_NE(saved, before);
    EXPECT_EQ(MobilePreviewGet(served, &status), saved);
    EXPECT_EQ(status, 200);
    EXPECT_FALSE(panel->Btn_OK->isVisible()) << "nothing left to refresh";
    EXPECT_TRUE(panel->Lay_QRCode->isVisible());
    EXPECT_EQ(presenter->ServerManager()->port(), port);
    EXPECT_TRUE(presenter->Active());
}

// An edit, before any save, offers the running preview a refresh; Refresh
// saves the project and copies it again without a restart.
TEST_F(MainWindowMobilePreviewTest, AnEditOffersTheRunningPreviewARefresh)
{
    ClickQRButton();
    TFrameLocalWebServer *panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->Btn_OK->isVisible());
    auto *view = qobject_cast<QGraphicsView *>(Window->PageWorkView());
    ASSERT_NE(view, nullptr);
    // The drop point is converted from the page's root group to the scene and from there to the
    // view, so it lands on the page wherever the view has placed it.
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), view->mapFromScene(W->RootGroup()->LocalToAbsolute(QPointF(60, 80)))));
    ASSERT_EQ(W->RootGroup()->Items().size(), 1);
    EXPECT_TRUE(Window->ProjectManager()->CanSave()) << "not saved yet";
    // The offer may come some time after the edit, so it is awaited; the check above shows that it
    // doesn't depend on a save.
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->Btn_OK->isVisible(); }, 60000));
    EXPECT_EQ(panel->Btn_OK->text(), QStringLiteral("Refresh"));
    const quint16 port = FunctionModules()->MobilePreview()->ServerManager()->port();
    const QString served = FunctionModules()->MobilePreview()->PreviewFilename();
    // With the copy deleted, its presence after the click proves that Refresh wrote a new one.
    // Saving and copying are both done by the time the click returns, so nothing is awaited.
    QFile::remove(served);
    brim::test::UserClick(panel->Btn_OK, Qt::LeftButton);
    EXPECT_FALSE(Window->ProjectManager()->CanSave()) << "Refresh saves first";
    EXPECT_TRUE(QFileInfo::exists(served));
    EXPECT_EQ(brim::test::ReadFile(served), brim::test::ReadFile(Window->ProjectManager()->FileName()));
    EXPECT_FALSE(panel->Btn_OK->isVisible());
    EXPECT_EQ(FunctionModules()->MobilePreview()->ServerManager()->port(), port);
    EXPECT_TRUE(FunctionModules()->MobilePreview()->Active());
}

TEST_F(MainWindowMobilePreviewTest, FailedCopyKeepsTheErrorWhileTheServerListens)
{
    // A file where the copy's folder should be.
    const QString blocker = GetTempDir() + u'/' + Window->ProjectManager()->ID();
    // A folder from an earlier preview would keep the blocking file from being written.
    QDir(blocker).removeRecursively();
    ASSERT_TRUE(brim::test::WriteFile(blocker, "in the way"));
    ClickQRButton();
    TFrameLocalWebServer *panel = Panel();
    ASSERT_NE(panel, nullptr);
    // The server and the copy fail independently: the server listens, yet the panel must show the
    // error and an empty code, so that nobody scans an address with nothing behind it.
    EXPECT_TRUE(FunctionModules()->MobilePreview()->Active());
    EXPECT_TRUE(panel->Lay_Error->isVisible());
    EXPECT_FALSE(panel->Lay_QRCode->isVisible());
    EXPECT_EQ(panel->Lab_error->text(), QStringLiteral("Failed to create file."));
    EXPECT_TRUE(panel->QRCode()->Text().isEmpty());
    // Removed again, so that the file doesn't block the folder for whatever uses this path next.
    QFile::remove(blocker);
}

TEST_F(MainWindowMobilePreviewTest, TwoAddressesOfferTheChoiceThatRestartsTheServer)
{
    Addresses = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    ClickQRButton();
    TFrameLocalWebServer *panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Img_Set->isVisible());
    // A network joined after the panel opened is offered too.
    Addresses << QStringLiteral("127.0.0.3");
    QStringList offered;
    // Answers in place of the address dialog. The list is what would be offered, AIP carries the
    // choice back, and true means accepted.
    FunctionModules()->MobilePreview()->ChooseIP = [&offered](const QStringList &AList, QString &AIP) {
        offered = AList;
        AIP = QStringLiteral("127.0.0.2");
        return true;
    };
    brim::test::UserClick(panel->Img_Set, Qt::LeftButton);
    // Includes the address added after the panel opened, so the list is asked for at the click and
    // not kept from the start.
    EXPECT_EQ(offered, Addresses);
    EXPECT_TRUE(panel->QRCode()->Text().startsWith(QLatin1String("http://127.0.0.2:")));
    int status = 0;
    MobilePreviewGet(panel->QRCode()->Text(), &status);
    EXPECT_EQ(status, 200);

    // Cancelled, the choice stays and the project is copied again all the same.
    const QString served = TLocalWebServerManager::PreviewFileName(Window->ProjectManager()->ID(), false);
    // The removal must succeed, which shows that the copy was there; finding it again below then
    // means it was written anew.
    ASSERT_TRUE(QFile::remove(served));
    // False means cancelled. The second address, chosen before, must stay in the code.
    FunctionModules()->MobilePreview()->ChooseIP = [](const QStringList &, QString &) { return false; };
    brim::test::UserClick(panel->Img_Set, Qt::LeftButton);
    EXPECT_TRUE(panel->QRCode()->Text().startsWith(QLatin1String("http://127.0.0.2:")));
    EXPECT_TRUE(QFile::exists(served));
    MobilePreviewGet(panel->QRCode()->Text(), &status);
    EXPECT_EQ(status, 200);
}

TEST_F(MainWindowMobilePreviewTest, NeverSavedProjectOnlyAlerts)
{
    // With its file gone the project counts as never saved, and there is nothing on disk to serve.
    QFile::remove(Window->ProjectManager()->FileName());
    ClickQRButton();
    EXPECT_EQ(FunctionModules()->MobilePreview(), nullptr);
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Please save your file before previewing.")});
    // The refusal comes without a port being left in use.
    EXPECT_EQ(PortsInUse, 0);
}

TEST_F(MainWindowMobilePreviewTest, ExportMenuWritesTheLinuxPackage)
{
    ExportPackage(false);
}

TEST_F(MainWindowMobilePreviewTest, SelectionScopePacksTheSelectedPagesAfterAsking)
{
    // Makes the export ask before it packs only a selection; ExportPackage answers Yes.
    GetAppOption()->ExportData.IsAppScopeSelectedPromptAgain = true;
    ExportPackage(true);
    EXPECT_TRUE(ScopeAsked);
    // The packed project is the selection, a project of its own.
    TBrimZipFile zipFile;
    zipFile.Open(brim::test::ReadFile(Dir.filePath(QStringLiteral("packages/Mobile-Linux.zip"))), false);
    const QByteArray program = zipFile.Read(QStringLiteral("Mobile"));
    // The last 48 bytes of the packed program are a trailer with the sizes of the parts in front
    // of it.
    const TAppPackageTrailer t = TAppPackageTrailer::FromBytes(program.right(48));
    // The project follows the program, icon library, name and extension, so it starts at the sum
    // of their sizes. With sizes of 8, 100, 6 and 3, for example, it would start at byte 117.
    const QByteArray project = program.mid(t.ExeSize + t.IconLibSize + t.NameSize + t.ExtensionSize, t.ProjectSize);
    EXPECT_TRUE(TProjectManager::ValidateFileFormat(project));
    // Being valid and yet different from the saved file shows that a separate project was packed
    // and not the whole one.
    EXPECT_NE(project, brim::test::ReadFile(Window->ProjectManager()->FileName()));
}

// Registers what to do in the export dialog, then opens that dialog through the menus with the
// mouse. The handlers come first, because a modal dialog holds up the click that opens it. As in
// any helper, a failed assertion returns to the calling test without ending it.
void MainWindowMobilePreviewTest::ExportPackage(bool ASelection, bool AOpenFolder)
{
    const QString runtime = Dir.filePath(QStringLiteral("runtime"));
    // A few bytes are enough as the runtime program, since the package is only written and taken
    // apart here, never run.
    ASSERT_TRUE(brim::test::WriteFile(runtime, "RUNTIME!"));
    TBrimExportAppResource::ExecutablePath() = runtime;
    const QString out = Dir.filePath(QStringLiteral("packages"));
    ASSERT_TRUE(QDir().mkpath(out));
    bool dialogSeen = false;
    vxtest::WhenModal([&](QWidget *AWidget) {
        auto *d = qobject_cast<TFrmExportApp *>(AWidget);
        ASSERT_NE(d, nullptr);
        dialogSeen = true;
        // The "Target folder" field takes no typing: Browse chooses it (the
        // chooser behind it is the desktop's).
        const QString before = d->Edt_Path->text();
        ASSERT_TRUE(brim::test::IsUserClickable(d->Edt_Path));
        brim::test::UserClick(d->Edt_Path, Qt::LeftButton);
        // Select all, typing and Backspace would each change an editable field, so unchanged text
        // rules out all three.
        QTest::keyClick(d->Edt_Path, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->Edt_Path, QStringLiteral("typed"));
        QTest::keyClick(d->Edt_Path, Qt::Key_Backspace);
        EXPECT_EQ(d->Edt_Path->text(), before) << "typed into a read-only field";
        QString started;
        // Takes the place of the folder chooser, notes where it would have started and returns the
        // target folder.
        d->ChooseFolder = [&started, out](const QString &AStart) {
            started = AStart;
            return out;
        };
        ASSERT_TRUE(brim::test::IsUserClickable(d->Btn_Browse));
        brim::test::UserClick(d->Btn_Browse, Qt::LeftButton);
        EXPECT_EQ(started, before) << "the chooser starts in the folder shown";
        EXPECT_EQ(d->Edt_Path->text(), out);
        // Clicks a box only if its state differs from the wanted one, as the dialog may open with
        // either state. Linux must end up ticked and the open-folder box must equal AOpenFolder:
        // if that is false and the box is ticked, it is clicked once; if it is already clear, it
        // is left alone.
        for (QCheckBox *c : {d->Chk_OpenFolder, d->Chk_Linux})
            if (c->isChecked() != (c == d->Chk_Linux || (c == d->Chk_OpenFolder && AOpenFolder)))
                brim::test::UserClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
        QRadioButton *scope = ASelection ? d->Rb_Selected : d->Rb_Whole;
        brim::test::UserClick(scope, Qt::LeftButton, {}, QPoint(6, scope->height() / 2));
        // The question comes up inside the click on OK, so its handler has to be registered before
        // that click.
        if (ASelection)
            vxtest::WhenModal([this](QWidget *AQuestion) {
                ScopeAsked = true;
                auto *q = qobject_cast<TFrmDialogBase *>(AQuestion);
                ASSERT_NE(q, nullptr);
                ASSERT_NE(q->ButtonYes(), nullptr);
                brim::test::UserClick(q->ButtonYes(), Qt::LeftButton);
            });
        brim::test::UserClick(d->ButtonOK(), Qt::LeftButton);
    });
    QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
    brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
    QMenu *sub = Window->Menu(QStringLiteral("Mu_Export"));
    // A submenu has no widget of its own in its parent menu; its entry is found through the
    // rectangle of its menu action.
    const QRect subRect = main->actionGeometry(sub->menuAction());
    QTest::mouseMove(main, subRect.center());
    brim::test::UserClick(main, Qt::LeftButton, {}, subRect.center());
    ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 60000));
    QAction *entry = Window->Action(QStringLiteral("Act_ExportApp"));
    ASSERT_TRUE(entry->isEnabled());
    const QRect r = sub->actionGeometry(entry);
    QTest::mouseMove(sub, r.center());
    brim::test::UserClick(sub, Qt::LeftButton, {}, r.center());
    // In this mode no success alert comes, so waiting for one would run into the timeout. The
    // caller waits for the file manager instead.
    if (AOpenFolder)
        return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !UI->Alerts.isEmpty(); }, 60000));
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Your demo project has been successfully exported.")});
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("Mobile-Linux.zip"))));
    // The folder chosen with Browse is kept in the options after the export.
    EXPECT_EQ(GetAppOption()->ExportData.AppTargetDir, out);
}

// With "Open folder after the exporting is done" the package is shown
// selected in the desktop's file manager, and nothing else is said.
TEST_F(MainWindowMobilePreviewTest, TheExportedPackageIsShownSelectedInTheFileManager)
{
    // Has to be running before the export starts, or the request to show the package would not be
    // recorded.
    brim::test::TDesktopFileManager desktop;
    ASSERT_TRUE(desktop.Failure().isEmpty()) << qPrintable(desktop.Failure());
    brim::test::TFileManagerStandIn &manager = desktop.Manager;
    ExportPackage(false, true);
    ASSERT_TRUE(QTest::qWaitFor([&manager] { return !manager.ShownItems.isEmpty(); }, 60000));
    const QString zip = Dir.filePath(QStringLiteral("packages/Mobile-Linux.zip"));
    // canonicalFilePath() is empty for a missing file, so the package must exist before its
    // address is built.
    ASSERT_TRUE(QFileInfo(zip).isFile());
    // Symbolic links are resolved and special characters encoded, so the text can be compared
    // exactly with the item received.
    const QString item = QUrl::fromLocalFile(QFileInfo(zip).canonicalFilePath()).toString(QUrl::FullyEncoded);
    // Exactly one request with exactly one item; the next line rules out that the folder was
    // merely opened.
    EXPECT_EQ(manager.ShownItems, QList<QStringList>{QStringList{item}});
    EXPECT_TRUE(manager.ShownFolders.isEmpty());
    EXPECT_TRUE(UI->Alerts.isEmpty()) << UI->Alerts.join(u'\n').toStdString();
}

// Taking the adapter away (also by registering none) stops the preview of
// the project it stood for and frees its port.
TEST_F(MainWindowMobilePreviewTest, RegisteringNoAdapterStopsTheRunningPreview)
{
    ClickQRButton();
    ASSERT_NE(FunctionModules()->MobilePreview(), nullptr);
    ASSERT_EQ(PortsInUse, 1);
    FunctionModules()->RegisterAdapter(nullptr);
    // The preview is gone as soon as the call returns, while the port may be released a little
    // later and is awaited below.
    EXPECT_EQ(FunctionModules()->MobilePreview(), nullptr);
    EXPECT_EQ(FunctionModules()->Adapter(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return PortsInUse == 0; }, 60000));
}

// Asking for mobile preview again while it runs changes nothing: the same
// server, no prompt, and the project is not copied again.
TEST_F(MainWindowMobilePreviewTest, AskingAgainWhileItRunsDoesNothing)
{
    ClickQRButton();
    TLocalWebServerPresenter *presenter = FunctionModules()->MobilePreview();
    ASSERT_NE(presenter, nullptr);
    const quint16 port = presenter->ServerManager()->port();
    const QString served = presenter->PreviewFilename();
    // With the copy deleted, its absence at the end proves that the second request didn't copy the
    // project again.
    ASSERT_TRUE(QFile::remove(served));
    // Switched on only after the first start, so the second request would bring up the prompt if
    // it went through a start again.
    GetAppOption()->IsShowDownloadAppForm = true;
    bool prompted = false;
    // Closes whatever modal window appears, so an unexpected prompt makes the test fail instead of
    // hang.
    vxtest::WhenModal([&prompted](QWidget *AWidget) {
        prompted = true;
        AWidget->close();
    });
    ClickQRButton();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(prompted) << "the download prompt comes before a start only";
    // The same presenter, port and port count together rule out a stop followed by a new start.
    EXPECT_EQ(FunctionModules()->MobilePreview(), presenter);
    EXPECT_EQ(presenter->ServerManager()->port(), port);
    EXPECT_TRUE(presenter->Active());
    EXPECT_FALSE(QFileInfo::exists(served)) << "the running preview was refreshed";
    EXPECT_EQ(PortsInUse, 1);
    GetAppOption()->IsShowDownloadAppForm = false;
}

} // namespace
