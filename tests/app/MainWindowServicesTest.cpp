// The main window's service commands with real input: the update check from
// the main menu and by itself after the first show, and feedback.
#include "libs/vxcoms/VXControls.h"
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "AppSignIn.h"
#include "app/FormMain.h"
#include "app/UBrimErrorFeedBack.h"
#include "app/UStartup.h"
#include "dialogs/FormConfirmDlg.h"
#include "ModalDriver.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/FormUserFeedback.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/peltis/UPeltisControls.h"
#include "pcommon/peltis/ViewUploadToPeltis.h"
#include "pcommon/update/FormUpdate.h"
#include "pcommon/update/FrameMinorVersionUpdate.h"
#include "pcommon/update/UUpdateManager.h"
#include "platform/ShellLauncher.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"
#include "vx/VxTestUtil.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

namespace {

// Each entry is an address the application asked to open. The hook is a free function without
// access to the fixture, so the list is static; it outlives a case, which is why SetUp empties it.
QStringList &ServicesOpened()
{
    static QStringList list;
    return list;
}

// Records the address and returns true without starting a browser or file manager, so the cases
// compare the list instead of looking for an outside program.
bool ServicesOpenHook(const QString &AUrl)
{
    ServicesOpened() << AUrl;
    return true;
}

// The cases share four things that outlast a window: the service's release.json, the update
// options, the update folder and the open hook. SetUp resets all of them. Cases about the start-up
// check build Window themselves, because the delay and the replaced callbacks must be in place
// before the first show.
class MainWindowServicesTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ServicesOpened().clear();
        brim::platform::SetOpenHookForTests(&ServicesOpenHook);
        // A skipped version or a remembered installer left by another case would change what the
        // next check does, so the options start from their defaults.
        GetAppOption()->Update = TUpdateData();
        QFile::remove(ReleaseFile());
        // An installer another case downloaded must not count as this one's.
        QDir(GetUserDataDir() + QStringLiteral("/update")).removeRecursively();
        // These commands talk to the service; other window tests stay offline.
        brim::test::AppService().PointClientAtService();
    }
    // The base fixture is torn down while the client still points at the service; its settings go
    // back only after that.
    void TearDown() override
    {
        QFile::remove(ReleaseFile());
        brim::platform::SetOpenHookForTests(nullptr);
        MainWindowFixture::TearDown();
        brim::test::BrimServiceFixture::RestoreClientSettings();
    }
    static QString ReleaseFile() { return brim::test::AppService().DataDir() + QStringLiteral("/release.json"); }
    // Names a release without an installer, so "Update now" can only lead to pageURL. ASSERT_TRUE
    // needs a function returning void, and when it fails it ends this helper, not the calling
    // case.
    static void WriteRelease(const QString &AVersion)
    {
        ASSERT_TRUE(brim::test::WriteFile(
            ReleaseFile(), QJsonDocument(QJsonObject{{"version", AVersion},
                                                     {"pageURL", "https://brimlake.example/download"},
                                                     {"newerVersions", QJsonArray{}}})
                               .toJson()));
    }
    // The flag has to be off before the window shows, because the first show is what starts the
    // check. A check of its own would disturb the cases that count CheckFinished signals or
    // compare the questions asked.
    void ShowWithoutStartupCheck()
    {
        GetAppOption()->Update.IsCheckUpdate = false;
        ShowWindow();
    }
    // An installer for Linux in the service's releases folder, named by the
    // release with its notes; the bytes written.
    static QByteArray WriteReleaseWithInstaller(const QString &AVersion, bool AAutoUpdate, int AStars)
    {
        const QString name = QStringLiteral("brimlake-%1.tar.gz").arg(AVersion);
        const QByteArray bytes = (QStringLiteral("installer of ") + AVersion).toUtf8().repeated(4000);
        const QString folder = brim::test::AppService().DataDir() + QStringLiteral("/releases");
        EXPECT_TRUE(QDir().mkpath(folder));
        // EXPECT rather than ASSERT, since this function returns a value and ASSERT is allowed
        // only in void ones.
        EXPECT_TRUE(brim::test::WriteFile(folder + u'/' + name, bytes));
        // The panel case passes true for canAutoUpdate and the dialog cases pass false. The name
        // under "linux" must be the file written above, in the releases folder.
        EXPECT_TRUE(brim::test::WriteFile(
            ReleaseFile(),
            QJsonDocument(QJsonObject{{"version", AVersion},
                                      {"pageURL", "https://brimlake.example/download"},
                                      {"canAutoUpdate", AAutoUpdate},
                                      {"stars", AStars},
                                      {"files", QJsonObject{{"linux", name}}},
                                      {"newerVersions", QJsonArray{QJsonObject{{"version", AVersion},
                                                                               {"addTime", "2026-11-02T10:00:00Z"},
                                                                               {"updateLog", "Faster pages."}}}}})
                .toJson()));
        return bytes;
    }
    // Counts over the service's whole log, including earlier cases, so a single value means
    // nothing. Take it before and after a step and compare the two.
    static qsizetype InstallerDownloads() { return brim::test::AppService().Log().count("GET /release/"); }
    // The update manager's questions, answered from the list (No when it runs out).
    void AnswerQuestions(TUpdateManager *AUpdates)
    {
        // The question is noted before it is answered. The empty test comes first because
        // takeFirst must not be called on an empty list. With Answers = {true} the first question
        // gets Yes and the following ones No.
        AUpdates->AskYesNo = [this](const QString &AText) {
            Asked << AText;
            return !Answers.isEmpty() && Answers.takeFirst();
        };
    }
    QStringList Asked;
    // Used up from the front, one entry for each question, so a case sets it anew before each Yes
    // it wants to give.
    QList<bool> Answers;
};

TEST_F(MainWindowServicesTest, CheckForUpdatesFromTheMenuOffersANewerVersionOnly)
{
    ShowWithoutStartupCheck();
    TUpdateManager *updates = Window->UpdateManager();
    ASSERT_NE(updates, nullptr);
    EXPECT_EQ(updates->CheckCount(), 0) << "the start-up check is switched off";

    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    // The same version as ours changes nothing, also when the user asked.
    WriteRelease(QStringLiteral("3.6.1.6"));
    // The spy exists before the click, so the signal cannot slip past between the click and the
    // wait.
    QSignalSpy done(updates, &TUpdateManager::CheckFinished);
    QStringList toasts;
    // Toasts are read at the moment the check finishes, as they may no longer be visible once the
    // wait returns. The lambda refers to locals of this case, and it is disconnected before the
    // second check so that it sees the first one only.
    const QMetaObject::Connection seen = QObject::connect(updates, &TUpdateManager::CheckFinished, [&] {
        for (TToast *t : Window->findChildren<TToast *>())
            if (t->isVisible())
                toasts << t->Label()->text();
    });
    ClickMenuEntry(QStringLiteral("MenuItem72"), QStringLiteral("Act_CheckForUpdate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    QObject::disconnect(seen);
    EXPECT_EQ(updates->UpdateForm(), nullptr);
    EXPECT_EQ(toasts, QStringList{});

    WriteRelease(QStringLiteral("3.7.0.0"));
    ClickMenuEntry(QStringLiteral("MenuItem72"), QStringLiteral("Act_CheckForUpdate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates->UpdateForm() && updates->UpdateForm()->isVisible(); }, 60000));
    // This release carries no installer, so the button opens the release's page and closes the
    // dialog.
    brim::test::UserClick(updates->UpdateForm()->btn_UpdateNow, Qt::LeftButton);
    EXPECT_EQ(ServicesOpened(), QStringList{QStringLiteral("https://brimlake.example/download")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return updates->UpdateForm() == nullptr; }, 60000));
    // SetUp removed this folder, so finding it here would mean that this case had started a
    // download.
    EXPECT_FALSE(QFileInfo::exists(GetUserDataDir() + QStringLiteral("/update")));
}

TEST_F(MainWindowServicesTest, StartUpCheckRunsOnceAfterTheFirstShow)
{
    ASSERT_TRUE(brim::test::EnsureSignedIn());
    Window = std::make_unique<TFrm_Main>();
    // Pins the default delay before the case replaces it. The 0 below must be set before show(),
    // or the check would still wait for the default.
    EXPECT_EQ(Window->StartupUpdateCheckDelay, 800);
    Window->StartupUpdateCheckDelay = 0;
    // Written before the window shows: with no delay the check can go out as soon as the event
    // loop runs, and it must find the newer version.
    WriteRelease(QStringLiteral("3.7.0.1"));
    Window->resize(1200, 800);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    TUpdateManager *updates = Window->UpdateManager();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates->UpdateForm() && updates->UpdateForm()->isVisible(); }, 60000));
    EXPECT_EQ(updates->CheckCount(), 1);
    QTest::keyClick(updates->UpdateForm(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return updates->UpdateForm() == nullptr; }, 60000));
    Window->hide();
    Window->show();
    // The delay is still 0, so a check started by this second show would come due while the event
    // loop runs here.
    QTest::qWait(20);
    EXPECT_EQ(updates->CheckCount(), 1) << "only the first show checks";
}

TEST_F(MainWindowServicesTest, FeedbackFromTheMainWindowReachesTheService)
{
    ShowWithoutStartupCheck();
    ASSERT_NE(TUserManager::I().CurrentUser(), nullptr);
    bool seen = false;
    // Registered before the action is triggered, because trigger() returns only when the modal
    // dialog has closed. The dialog therefore has to be filled in and submitted from this
    // callback.
    vxtest::WhenModal([&seen](QWidget *w) {
        auto *d = qobject_cast<TFrm_UserFeedback *>(w);
        ASSERT_NE(d, nullptr);
        seen = true;
        d->Mem_Description->setFocus();
        QTest::keyClicks(d->Mem_Description, QStringLiteral("Sent from the main window."));
        brim::test::UserClick(d->Btn_Submit, Qt::LeftButton);
    });
    // The entry is hidden in the product menu; its action opens the dialog.
    Window->Action(QStringLiteral("Act_UserFeedback"))->trigger();
    // The assertions in the callback say nothing if no dialog came up; this flag catches that.
    EXPECT_TRUE(seen);
    QString out;
    ASSERT_EQ(brim::test::AppService().Admin({QStringLiteral("feedback"), QStringLiteral("list")}, {}, &out), 0);
    // The tabs on both sides make the e-mail match a whole field of the listing, not a part of
    // some longer text.
    EXPECT_TRUE(out.contains(QStringLiteral("\t") + TUserManager::I().CurrentUser()->Email() + QStringLiteral("\t")));
    EXPECT_TRUE(out.contains(QStringLiteral("Sent from the main window.")));
}

namespace {

// Raises an error from the event loop when the user clicks the watched
// widget: the click starts a timer whose handler fails, as a failing command
// of the window would.
class TFailingCommand : public QObject
{
public:
    // Messages already thrown, oldest first; a case waits on this list to know that an error has
    // really been raised.
    QStringList Raised;
    // Messages still to be thrown, one for each timer started. While the list is empty, clicks on
    // the watched widget pass through untouched.
    QStringList Pending;
    // A zero timer moves the failure out of the caller: it is thrown from a later turn of the
    // event loop, so it does not unwind through the code that called this.
    void FailSoon() { startTimer(0); }

protected:
    // Swallows the press while an error is waiting, so the watched button does not act on it and
    // only the failure follows.
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::MouseButtonPress && !Pending.isEmpty()) {
            FailSoon();
            return true;
        }
        return false;
    }
    void timerEvent(QTimerEvent *AEvent) override
    {
        // A Qt timer repeats until it is killed, and nothing after the throw would run, so the
        // timer has to be stopped first.
        killTimer(AEvent->timerId());
        if (Pending.isEmpty())
            return;
        // Moved to Raised before the throw, so that the message is on record however the exception
        // is handled.
        Raised << Pending.takeFirst();
        throw std::runtime_error(Raised.last().toStdString());
    }
};

// The service's error reports as "feedback list" shows them: message -> e-mail.
QMap<QString, QString> ServiceErrorReports()
{
    QString out;
    EXPECT_EQ(brim::test::AppService().Admin({QStringLiteral("feedback"), QStringLiteral("list")}, {}, &out), 0);
    QMap<QString, QString> reports;
    // Empty lines are dropped but empty fields are kept, so a report without an e-mail still has
    // its message at index 6. A line counts from seven fields on with "error" in the second. Two
    // reports with the same message leave only the later one in the map.
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (f.size() >= 7 && f[1] == QLatin1String("error"))
            reports.insert(f[6].trimmed(), f[3]);
    }
    return reports;
}

} // namespace

// An error that reaches the event loop while the window runs opens the
// error-feedback dialog once; what the user writes there is submitted with
// the signed-in user's address only, and a second error meanwhile is dropped.
TEST_F(MainWindowServicesTest, AnErrorInTheRunningWindowOpensTheFeedbackDialogOnce)
{
    // Exceptions from event handlers are dealt with by the application object, so this case needs
    // the real application class and switches its handling on for its own duration.
    auto *app = qobject_cast<TBrimApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    ShowWithoutStartupCheck();
    app->SetHandleExceptions(true);
    // A failed ASSERT returns from the middle of the case, so the switch is undone in a destructor
    // and does not stay on for the cases that follow.
    struct THandlerOff
    {
        TBrimApplication *App;
        ~THandlerOff() { App->SetHandleExceptions(false); }
    } off{app};
    // Installed on a widget that outlives it. Should the case end early, Qt drops a destroyed
    // filter object from the widget by itself.
    TFailingCommand failing;
    QWidget *target = Window->Btn_Brimlake;
    ASSERT_TRUE(brim::test::IsReachable(target));
    target->installEventFilter(&failing);

    struct Case
    {
        bool SignedIn;
        const char *Error;
        const char *Script;
    };
    // The second round also shows that "once" holds for one open dialog only: after it has closed,
    // a new error opens it again.
    for (const Case &c : {Case{true, "Broken command while signed in", "I opened the main menu."},
                          Case{false, "Broken command while signed out", "I opened it again."}}) {
        SCOPED_TRACE(c.Error);
        if (c.SignedIn)
            ASSERT_TRUE(brim::test::EnsureSignedIn());
        else
            brim::test::EnsureSignedOut();
        const QString error = QString::fromLatin1(c.Error);
        const QString dropped = error + QStringLiteral(" (second)");
        // The click below throws the first message. The second stays queued until the dialog's
        // callback calls FailSoon, so it arrives while the dialog is open.
        failing.Pending = {error, dropped};
        bool driven = false;
        QString thanks;
        // Armed before the click that raises the error, because the dialog is modal and everything
        // done in it has to happen from this callback.
        auto driver = brim::test::DriveModal<TFrm_ErrorFeedback>(driven, [&](TFrm_ErrorFeedback *d) {
            EXPECT_EQ(d->Title(), QStringLiteral("Submit error"));
            EXPECT_EQ(d->Lab_Prompt->text(), QStringLiteral("Sorry, an error occurred."));
            EXPECT_EQ(d->lab_support->text(), QStringLiteral("Get support"));
            EXPECT_EQ(d->Btn_submit->text(), QStringLiteral("Submit"));
            EXPECT_EQ(d->ErrorMessage(), error);
            // The memo has the dialog's focus when it shows.
            EXPECT_EQ(d->focusWidget(), d->Mem_ErrorScript);
            QTest::keyClicks(d->Mem_ErrorScript, QString::fromLatin1(c.Script));

            // A second error while the dialog is open opens nothing more.
            failing.FailSoon();
            // Waits until the second error has actually been thrown. Without it the checks below
            // would pass simply because nothing had happened yet.
            ASSERT_TRUE(QTest::qWaitFor([&] { return failing.Raised.contains(dropped); }, 60000));
            int dialogs = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                dialogs += qobject_cast<TFrm_ErrorFeedback *>(w) && w->isVisible() ? 1 : 0;
            EXPECT_EQ(dialogs, 1);
            EXPECT_EQ(QApplication::activeModalWidget(), d);
            // The dropped error must not replace the first message, nor wipe what the user has
            // already typed.
            EXPECT_EQ(d->ErrorMessage(), error);
            EXPECT_EQ(d->Mem_ErrorScript->toPlainText(), QString::fromLatin1(c.Script));

            bool answered = false;
            // Submitting brings up a modal confirmation on top of this dialog, so a second driver
            // is armed before the click. It copies the text because the box is gone by the time
            // the text is compared.
            auto box = brim::test::DriveModal<TFrm_ConfirmDlg>(answered, [&](TFrm_ConfirmDlg *ABox) {
                thanks = ABox->Label1->text();
                brim::test::ClickReachable(ABox->ButtonOK());
            });
            // The dialog may be deleted while the event loop runs in the wait below. A null guard
            // then counts as closed, where a plain pointer would dangle.
            QPointer<TFrm_ErrorFeedback> guard(d);
            ASSERT_TRUE(brim::test::ClickReachable(d->Btn_submit));
            ASSERT_TRUE(QTest::qWaitFor([&] { return answered && (!guard || !guard->isVisible()); }, 60000));
        });
        ASSERT_TRUE(brim::test::UserClick(target, Qt::LeftButton));
        ASSERT_TRUE(QTest::qWaitFor([&] { return driven && !QApplication::activeModalWidget(); }, 60000));
        driver.reset();
        // Both errors were thrown, so the single report checked below comes from dropping the
        // second one, not from its never having happened.
        EXPECT_EQ(failing.Raised, (QStringList{error, dropped}));
        EXPECT_EQ(thanks, MessageStrs[msgFeedbackThanks]);
        EXPECT_TRUE(thanks.startsWith(QStringLiteral("Your feedback has been submitted. We will fix it as soon as possible.")));
        EXPECT_TRUE(thanks.endsWith(QStringLiteral("\nThank you again for your support."))) << thanks.toStdString();
        const QMap<QString, QString> reports = ServiceErrorReports();
        // QMap::value gives an empty string for an unknown key too, which is just what the
        // signed-out round expects. Only this check tells a report without an e-mail from no
        // report at all.
        ASSERT_TRUE(reports.contains(error));
        EXPECT_EQ(reports.value(error),
                  c.SignedIn ? brim::test::AppTestEmail() : QString()) << "the Email field";
        EXPECT_FALSE(reports.contains(dropped));
        failing.Raised.clear();
    }
    target->removeEventFilter(&failing);
    // The last round leaves the client signed out, so the signed-in state is put back for whatever
    // runs next.
    ASSERT_TRUE(brim::test::EnsureSignedIn());
}

TEST_F(MainWindowServicesTest, UploadToDesignHandoffFromTheSyncMenu)
{
    GetAppOption()->Update.IsCheckUpdate = false;
    ASSERT_NE(OpenNewProject(QStringLiteral("Handoff.bl")), nullptr);
    const QString file = Window->ProjectManager()->FileName();
    ASSERT_TRUE(QFileInfo::exists(file));
    QString teamId;
    bool done = false;
    // Set up before the menu click and run while the dialog is open. It walks the whole path: wait
    // for the teams, create a project, upload, read the result and close.
    vxtest::WhenModal([&](QWidget *w) {
        auto *d = qobject_cast<TForm_UploadPeltis *>(w);
        ASSERT_NE(d, nullptr);
        // An alert here would mean that a step failed. It is reported as a test failure with its
        // text instead of waiting in a box that nobody answers.
        d->AlertProc = [](const QString &AText) { ADD_FAILURE() << AText.toStdString(); };
        // The teams arrive from the service, so both signs are needed: the list has entries and
        // the waiting layer is gone. The team's id is kept for asking the service later.
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->Cmb_Team->count() > 0 && !d->Lay_Wait->isVisible(); }, 60000));
        teamId = d->Cmb_Team->currentData().toString();
        brim::test::UserClick(d->Btn_AddNewProject, Qt::LeftButton);
        // The suggested name is the project's file name without its extension: Handoff.bl gives
        // "Handoff".
        EXPECT_EQ(d->Edt_ProjectName->text(), QStringLiteral("Handoff"));
        brim::test::UserClick(d->Btn_Create, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->ProjectBox()->Selected() && !d->Lay_Wait->isVisible(); }, 60000));
        brim::test::UserClick(d->Btn_Upload, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->Pnl_Message->isVisible(); }, 60000));
        // Any other message leaves done false, so the wait after the menu click runs out and the
        // case fails there.
        done = d->Lab_Msg->text() == MessageStrs[msgPeltisUploadSuccess];
        brim::test::UserClick(d->Btn_CancelCheck, Qt::LeftButton);
    });
    QMenu *sync = Window->Menu(QStringLiteral("Pop_ProjectSync"));
    brim::test::UserClick(Window->Control(QStringLiteral("Btn_SyncMenu")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sync] { return sync->isVisible(); }, 60000));
    QAction *entry = Window->MenuEntry(QStringLiteral("Mu_UploadToPeltis"));
    ASSERT_TRUE(entry->isEnabled());
    // A menu entry is not a widget of its own, so the click goes to the menu at the middle of the
    // entry's rectangle. An invalid rectangle means that the entry is not laid out in this menu.
    const QRect r = sync->actionGeometry(entry);
    ASSERT_TRUE(r.isValid());
    QTest::mouseMove(sync, r.center());
    brim::test::UserClick(sync, Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 60000));
    QString listed;
    ASSERT_EQ(brim::test::AppService().Admin({QStringLiteral("handoff"), QStringLiteral("projects"), teamId}, {}, &listed), 0);
    // The service lists name, size and MD5 side by side. Comparing them with the local file shows
    // that the uploaded content is the project as it lies on disk, not merely that a project was
    // created.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(brim::test::ReadFile(file), QCryptographicHash::Md5).toHex());
    EXPECT_TRUE(listed.contains(QStringLiteral("\tHandoff\t") + QString::number(QFileInfo(file).size()) + u'\t' + digest))
        << listed.toStdString();
}

TEST_F(MainWindowServicesTest, TheTeamMenusHelpOpensTheHelpPageSignedIn)
{
    ShowWindow(1400, 860);
    QMenu *team = Window->Menu(QStringLiteral("Pop_TeamManager"));
    brim::test::UserClick(Window->Control(QStringLiteral("Btn_Enterprise")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([team] { return team->isVisible(); }, 60000));
    QAction *entry = Window->Action(QStringLiteral("Act_EnterpriseHelp"));
    ASSERT_TRUE(entry->isEnabled());
    const QRect r = team->actionGeometry(entry);
    ASSERT_TRUE(r.isValid());
    QTest::mouseMove(team, r.center());
    brim::test::UserClick(team, Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(QTest::qWaitFor([] { return !ServicesOpened().isEmpty(); }, 60000));
    // The token goes into the address percent-encoded, since a character such as "+" has a meaning
    // of its own in a query and must appear as %2B.
    const QString token = UHttpUtilsEx::Token();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(ServicesOpened().last().endsWith(QStringLiteral("/team/help?sid=")
                                                 + QString::fromLatin1(QUrl::toPercentEncoding(token))))
        << ServicesOpened().last().toStdString();
}

// The cloud menu's Help opens the service's page on the personal cloud.
TEST_F(MainWindowServicesTest, TheCloudMenusHelpOpensTheServicesCloudHelpPage)
{
    GetAppOption()->Update.IsCheckUpdate = false;
    ASSERT_NE(OpenNewProject(QStringLiteral("Help.bl")), nullptr);
    ClickMenuEntry(QStringLiteral("Mu_CloudProject_Hot"), QStringLiteral("Act_CloudProjectHelp"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !ServicesOpened().isEmpty(); }, 60000));
    const QString opened = ServicesOpened().last();
    EXPECT_EQ(opened, brim::test::AppService().BaseURL() + QStringLiteral("/help/cloud"));
    // The address is also fetched, which shows that the service really has a page there. The reply
    // is declared after the manager and so is destroyed before it.
    QNetworkAccessManager nam;
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(QUrl(opened))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(reply->readAll().contains("<h1>Personal cloud</h1>"));
}

// At start-up a minor update is downloaded silently into the update folder
// and offered by the panel that slides up: its notes, the question before
// ignoring an important update, the skipped version, the file reused when
// its digest matches, and "Update now", which closes the window and shows
// the installer in its folder.
TEST_F(MainWindowServicesTest, AMinorUpdateIsPreparedAtStartUpAndOfferedInThePanel)
{
    const QByteArray installer = WriteReleaseWithInstaller(QStringLiteral("3.7.0.0"), true, 4);
    QDir(TUpdateManager::UpdateFolder()).removeRecursively();
    ASSERT_TRUE(brim::test::EnsureSignedIn());
    Window = std::make_unique<TFrm_Main>();
    Window->StartupUpdateCheckDelay = 0;
    TUpdateManager *updates = Window->UpdateManager();
    // The manager takes its answers from the fixture before the window shows, so no question of
    // the start-up check can reach a real message box.
    AnswerQuestions(updates);
    Window->resize(1200, 800);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    // The panel slides into place, so its geometry is worth comparing only once it has stopped
    // moving.
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates->MinorPanel() && !updates->MinorPanel()->IsMoving(); }, 60000));
    // The silent download stores the installer with "en_" before its name; the dialog's download
    // keeps the plain name.
    const QString file = TUpdateManager::UpdateFolder() + QStringLiteral("/en_brimlake-3.7.0.0.tar.gz");
    EXPECT_EQ(brim::test::ReadFile(file), installer);
    EXPECT_EQ(updates->UpdateForm(), nullptr);
    TFrame_MinorVersionUpdate *panel = updates->MinorPanel();
    EXPECT_TRUE(panel->isVisible());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. In a window 800 high
    // the panel's last row is 749, which leaves 50 pixels below it; right() works the same way
    // with 30.
    EXPECT_EQ(panel->geometry().bottom() + 1, Window->height() - 50);
    EXPECT_EQ(panel->geometry().right() + 1, Window->width() - 30);
    EXPECT_EQ(panel->Lab_Info->text(), QStringLiteral("Brimlake is ready to update."));
    EXPECT_EQ(panel->Lab_recommand->text(), QStringLiteral("Recommendation: ") + QString(4, QChar(0x2605)));

    brim::test::UserClick(panel->Lab_ViewNotes, Qt::LeftButton);
    // The notes open with an animation, so the wait asks for the full height as well as for the
    // end of the movement. The bottom edge checked below stays where it was: the panel grows
    // upwards.
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->height() == 244 && !panel->IsMoving(); }, 60000));
    EXPECT_TRUE(panel->Mem_Notes->isVisible());
    EXPECT_TRUE(panel->Mem_Notes->toPlainText().contains(QStringLiteral("Brimlake 3.7.0.0 Update")));
    EXPECT_EQ(panel->geometry().bottom() + 1, Window->height() - 50);

    // Four stars: ignoring asks first, and No keeps the panel.
    brim::test::UserClick(panel->Lab_IgnoreThis, Qt::LeftButton);
    // Answers is empty at this point, so the question was answered No.
    EXPECT_EQ(Asked, QStringList{QStringLiteral("This is a very important update. We highly recommend that you update "
                                                "immediately. Are you sure you still want to ignore this update?")});
    EXPECT_TRUE(panel->isVisible());
    Answers = {true};
    brim::test::UserClick(panel->Lab_IgnoreThis, Qt::LeftButton);
    EXPECT_EQ(GetAppOption()->Update.NoneAlertVersion, QStringLiteral("3.7.0.0"));
    ASSERT_TRUE(QTest::qWaitFor([updates] { return !updates->MinorPanel(); }, 60000));

    // Skipped at start-up; once no longer skipped, the file there is reused.
    QSignalSpy done(updates, &TUpdateManager::CheckFinished);
    // Asks the way the start-up check does. The check still finishes, but the skipped version
    // brings up no panel.
    updates->CheckUpdate(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    EXPECT_EQ(updates->MinorPanel(), nullptr);
    GetAppOption()->Update.NoneAlertVersion.clear();
    // Taken just before the check, so that any request for the installer from here on would show
    // as a difference.
    const qsizetype downloads = InstallerDownloads();
    updates->CheckUpdate(true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return done.count() == 2 && updates->MinorPanel() && !updates->MinorPanel()->IsMoving(); }, 60000));
    EXPECT_EQ(InstallerDownloads(), downloads) << "the installer in the update folder is reused";

    ServicesOpened().clear();
    brim::test::UserClick(updates->MinorPanel()->Lab_Update, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->isVisible(); }, 60000)) << "installing closes the window";
    // What gets opened is the folder holding the installer, not the installer itself.
    // canonicalPath resolves symbolic links, so the comparison also holds where the data folder is
    // reached through one.
    EXPECT_EQ(ServicesOpened(), QStringList{QUrl::fromLocalFile(QFileInfo(file).canonicalPath()).toString()});
}

// Another running instance keeps the silent download of the start-up check
// from starting. The start-up check itself runs (at once with the first
// show): a launch check of the case's own would meet it once its answer took
// longer than the start-up delay, and the two answers may come in together.
TEST_F(MainWindowServicesTest, NoMinorUpdateWhileAnotherInstanceRuns)
{
    WriteReleaseWithInstaller(QStringLiteral("3.7.0.1"), true, 2);
    QDir(TUpdateManager::UpdateFolder()).removeRecursively();
    ASSERT_TRUE(brim::test::EnsureSignedIn());
    GetAppOption()->Update.IsCheckUpdate = true;
    Window = std::make_unique<TFrm_Main>();
    Window->StartupUpdateCheckDelay = 0;
    TUpdateManager *updates = Window->UpdateManager();
    // Stands in for counting the real processes: this instance and one more. It is set before the
    // show, since the check starts with it.
    updates->ProcessCount = [] { return 2; };
    const qsizetype downloads = InstallerDownloads();
    QSignalSpy done(updates, &TUpdateManager::CheckFinished);
    Window->resize(1200, 800);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    // CheckFinished arrives even though nothing is downloaded, which gives a definite moment at
    // which to look for the absence of panel, dialog and file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    EXPECT_EQ(updates->CheckCount(), 1);
    EXPECT_EQ(updates->MinorPanel(), nullptr);
    EXPECT_EQ(updates->UpdateForm(), nullptr);
    EXPECT_EQ(InstallerDownloads(), downloads);
    EXPECT_FALSE(QFileInfo::exists(TUpdateManager::UpdateFolder() + QStringLiteral("/en_brimlake-3.7.0.1.tar.gz")));
}

// An installer that comes down different from the one the service published
// is refused where the user sees it: the download fails with its message, the
// file is not kept, nothing asks to install it and the download page opens.
TEST_F(MainWindowServicesTest, TheDialogRefusesAnInstallerThatIsNotThePublishedOne)
{
    WriteReleaseWithInstaller(QStringLiteral("3.8.1.0"), false, 3);
    QDir(TUpdateManager::UpdateFolder()).removeRecursively();
    ShowWithoutStartupCheck();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    TUpdateManager *updates = Window->UpdateManager();
    AnswerQuestions(updates);
    ClickMenuEntry(QStringLiteral("MenuItem72"), QStringLiteral("Act_CheckForUpdate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates->UpdateForm() && updates->UpdateForm()->isVisible(); }, 60000));
    // The answer carries the digest of the file as it was; the file changes.
    const QString served = brim::test::AppService().DataDir() + QStringLiteral("/releases/brimlake-3.8.1.0.tar.gz");
    // The order matters: the check has already delivered the digest, and the download has not
    // begun. Changed before the check, the new bytes could have been published with a digest that
    // fits them.
    ASSERT_TRUE(brim::test::WriteFile(served, QByteArray("not the published installer").repeated(500)));
    QPointer<TUpdateForm> form = updates->UpdateForm();
    QStringList errors;
    int barAtError = -1;
    // The bar is read inside the callback because the dialog is gone soon after. Afterwards -1
    // would mean that no error was shown, and -2 that the dialog no longer existed when it was.
    form->ShowError = [&errors, &barAtError, form](const QString &AText) {
        errors << AText;
        barAtError = form ? form->prg_Downlading->value() : -2;
    };
    ServicesOpened().clear();
    brim::test::UserClick(form->btn_UpdateNow, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updates->UpdateForm(); }, 60000));
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "Sorry. File downloading failed. Please go to the official website to download it.")});
    // By the time the user reads the error, the bar is back at 0 and no longer shows progress for
    // a refused file.
    EXPECT_EQ(barAtError, 0);
    EXPECT_TRUE(Asked.isEmpty()) << "nothing offers to install it";
    EXPECT_FALSE(QFileInfo::exists(TUpdateManager::UpdateFolder() + QStringLiteral("/brimlake-3.8.1.0.tar.gz")));
    EXPECT_EQ(ServicesOpened(), QStringList{QStringLiteral("https://brimlake.example/download")});
    EXPECT_TRUE(GetAppOption()->Update.MajorAlreadyDownloadPath.isEmpty());
    EXPECT_TRUE(Window->isVisible());
}

// The dialog downloads the installer with its progress; kept for later, the
// next check asks to install it, and Yes hands it over once its SHA-256
// matches the service's; a changed file is not handed over.
TEST_F(MainWindowServicesTest, TheDialogDownloadsTheInstallerAndTheNextCheckOffersIt)
{
    const QByteArray installer = WriteReleaseWithInstaller(QStringLiteral("3.8.0.0"), false, 3);
    QDir(TUpdateManager::UpdateFolder()).removeRecursively();
    ShowWithoutStartupCheck();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    TUpdateManager *updates = Window->UpdateManager();
    AnswerQuestions(updates);
    ClickMenuEntry(QStringLiteral("MenuItem72"), QStringLiteral("Act_CheckForUpdate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates->UpdateForm() && updates->UpdateForm()->isVisible(); }, 60000));
    QPointer<TUpdateForm> form = updates->UpdateForm();
    int progress = -1;
    // The last value is kept outside the dialog, which closes when the download ends. With the
    // form as context, the connection goes away together with it.
    QObject::connect(form->prg_Downlading, &QProgressBar::valueChanged, form, [&progress](int AValue) { progress = AValue; });
    brim::test::UserClick(form->btn_UpdateNow, Qt::LeftButton);
    // A small local file may be through before the click returns, so a dialog that has already
    // gone is accepted too.
    EXPECT_TRUE(!form || form->Lay_Download->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updates->UpdateForm(); }, 60000));
    EXPECT_EQ(progress, 100);
    const QString file = TUpdateManager::UpdateFolder() + QStringLiteral("/brimlake-3.8.0.0.tar.gz");
    EXPECT_EQ(brim::test::ReadFile(file), installer);
    // No answer is queued, so the offer to install is declined. The file stays, and its version
    // and path are remembered for the next check.
    EXPECT_EQ(Asked, QStringList{QStringLiteral("Download is done. Install this program now?")});
    EXPECT_EQ(GetAppOption()->Update.MajorAlreadyDownloadVersion, QStringLiteral("3.8.0.0"));
    EXPECT_EQ(GetAppOption()->Update.MajorAlreadyDownloadPath, file);

    // The next check asks at once; No forgets the file.
    Asked.clear();
    QSignalSpy done(updates, &TUpdateManager::CheckFinished);
    ClickMenuEntry(QStringLiteral("MenuItem72"), QStringLiteral("Act_CheckForUpdate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    EXPECT_EQ(Asked, QStringList{QStringLiteral("Install Brimlake 3.8.0.0 now?")});
    EXPECT_EQ(updates->UpdateForm(), nullptr);
    EXPECT_TRUE(GetAppOption()->Update.MajorAlreadyDownloadVersion.isEmpty());
    EXPECT_TRUE(GetAppOption()->Update.MajorAlreadyDownloadPath.isEmpty());

    // Kept again, then installed: a changed file is refused, the user is
    // told, the window stays and the file is forgotten.
    GetAppOption()->Update.MajorAlreadyDownloadVersion = QStringLiteral("3.8.0.0");
    // Puts back by hand what the declined question has just cleared, so that the next check finds
    // a kept installer again.
    GetAppOption()->Update.MajorAlreadyDownloadPath = file;
    ASSERT_TRUE(brim::test::WriteFile(file, installer + "tampered"));
    QStringList errors;
    // No dialog is open on this path, so the error comes through the manager's own callback, not
    // the form's.
    updates->ShowError = [&errors](const QString &AText) { errors << AText; };
    Answers = {true};
    ServicesOpened().clear();
    ClickMenuEntry(QStringLiteral("MenuItem72"), QStringLiteral("Act_CheckForUpdate"));
    // The spy has been counting since the previous check, so this one is the second signal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 2; }, 60000));
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "Sorry. File downloading failed. Please go to the official website to download it.")});
    EXPECT_TRUE(Window->isVisible()) << "a file that is not the published one is not handed over";
    EXPECT_TRUE(ServicesOpened().isEmpty());
    EXPECT_TRUE(GetAppOption()->Update.MajorAlreadyDownloadVersion.isEmpty());
    EXPECT_TRUE(GetAppOption()->Update.MajorAlreadyDownloadPath.isEmpty());

    // The untouched installer is shown in its folder.
    ASSERT_TRUE(brim::test::WriteFile(file, installer));
    GetAppOption()->Update.MajorAlreadyDownloadVersion = QStringLiteral("3.8.0.0");
    GetAppOption()->Update.MajorAlreadyDownloadPath = file;
    // The earlier Yes was used up by the refused file, so this check needs one of its own.
    Answers = {true};
    updates->CheckUpdate(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->isVisible(); }, 60000));
    EXPECT_EQ(ServicesOpened(), QStringList{QUrl::fromLocalFile(QFileInfo(file).canonicalPath()).toString()});
}

// A failed download says so and leads to the download page; closing the
// dialog while it downloads asks first.
TEST_F(MainWindowServicesTest, TheDialogsDownloadFailsToThePageAndAsksBeforeCancelling)
{
    // An address that answers nothing: the download runs until it is cancelled.
    QTcpServer silent;
    // Listens on the local machine at a port chosen by the system; the release below is given that
    // port.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });
    // WriteRelease has no downloadURL, which this case needs in order to send the download to an
    // address of its choice.
    const auto writeRelease = [](const QString &AURL) {
        ASSERT_TRUE(brim::test::WriteFile(
            ReleaseFile(), QJsonDocument(QJsonObject{{"version", "3.9.0.0"},
                                                     {"pageURL", "https://brimlake.example/download"},
                                                     {"downloadURL", AURL},
                                                     {"newerVersions", QJsonArray{}}})
                               .toJson()));
    };
    ShowWithoutStartupCheck();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    TUpdateManager *updates = Window->UpdateManager();
    AnswerQuestions(updates);

    writeRelease(QStringLiteral("http://127.0.0.1:%1/brimlake-3.9.0.0.tar.gz").arg(silent.serverPort()));
    ClickMenuEntry(QStringLiteral("MenuItem72"), QStringLiteral("Act_CheckForUpdate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates->UpdateForm() && updates->UpdateForm()->isVisible(); }, 60000));
    TUpdateForm *form = updates->UpdateForm();
    // Cancelling must not be reported as a failed download, so any error in this half fails the
    // case.
    form->ShowError = [](const QString &AText) { ADD_FAILURE() << "the download failed: " << AText.toStdString(); };
    brim::test::UserClick(form->btn_UpdateNow, Qt::LeftButton);
    ASSERT_TRUE(form->IsDownloading());
    EXPECT_TRUE(form->Lay_Download->isVisible());
    EXPECT_EQ(form->lbl_downloading->text(), QStringLiteral("Ready to download Brimlake 3.9.0.0..."));
    // Escape goes through the same question as the Cancel button. With no answer queued it gets
    // No, and the download goes on.
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_EQ(Asked, QStringList{QStringLiteral("Are you sure to cancel downloading?")});
    EXPECT_TRUE(form->isVisible()) << "No keeps the dialog";
    Answers = {true};
    brim::test::UserClick(form->btn_Cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updates->UpdateForm(); }, 60000));
    // A cancelled download leaves the user where he was; only a failed one, as below, leads to the
    // page.
    EXPECT_TRUE(ServicesOpened().isEmpty());

    // A file the service does not have: the failure, then the download page.
    writeRelease(brim::test::AppService().BaseURL() + QStringLiteral("/release/missing-3.9.0.0.tar.gz"));
    ClickMenuEntry(QStringLiteral("MenuItem72"), QStringLiteral("Act_CheckForUpdate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates->UpdateForm() && updates->UpdateForm()->isVisible(); }, 60000));
    // The first dialog has closed, so the pointer has to be taken again, and the new dialog needs
    // its own ShowError.
    form = updates->UpdateForm();
    QStringList errors;
    form->ShowError = [&errors](const QString &AText) { errors << AText; };
    brim::test::UserClick(form->btn_UpdateNow, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !updates->UpdateForm(); }, 60000));
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "Sorry. File downloading failed. Please go to the official website to download it.")});
    EXPECT_EQ(ServicesOpened(), QStringList{QStringLiteral("https://brimlake.example/download")});
    qDeleteAll(held);
}

} // namespace
