// The main window's service commands with real input: the update check from
// the main menu and by itself after the first show, and feedback.
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "AppSignIn.h"
#include "app/FormMain.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/FormUserFeedback.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/peltis/UPeltisControls.h"
#include "pcommon/peltis/ViewUploadToPeltis.h"
#include "pcommon/update/FormUpdate.h"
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

QStringList &ServicesOpened()
{
    static QStringList list;
    return list;
}

bool ServicesOpenHook(const QString &AUrl)
{
    ServicesOpened() << AUrl;
    return true;
}

class MainWindowServicesTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ServicesOpened().clear();
        brim::platform::SetOpenHookForTests(&ServicesOpenHook);
        GetAppOption()->Update = TUpdateData();
        QFile::remove(ReleaseFile());
        // These commands talk to the service; other window tests stay offline.
        brim::test::AppService().PointClientAtService();
    }
    void TearDown() override
    {
        QFile::remove(ReleaseFile());
        brim::platform::SetOpenHookForTests(nullptr);
        MainWindowFixture::TearDown();
        brim::test::BrimServiceFixture::RestoreClientSettings();
    }
    static QString ReleaseFile() { return brim::test::AppService().DataDir() + QStringLiteral("/release.json"); }
    static void WriteRelease(const QString &AVersion)
    {
        ASSERT_TRUE(brim::test::WriteFile(
            ReleaseFile(), QJsonDocument(QJsonObject{{"version", AVersion},
                                                     {"pageURL", "https://brimlake.example/download"},
                                                     {"newerVersions", QJsonArray{}}})
                               .toJson()));
    }
    void ShowWithoutStartupCheck()
    {
        GetAppOption()->Update.IsCheckUpdate = false;
        ShowWindow();
    }
};

TEST_F(MainWindowServicesTest, CheckForUpdatesFromTheMenuOffersANewerVersionOnly)
{
    ShowWithoutStartupCheck();
    TUpdateManager *updates = Window->UpdateManager();
    ASSERT_NE(updates, nullptr);
    EXPECT_EQ(updates->CheckCount(), 0) << "the start-up check is switched off";

    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    // The same version as ours: no update dialog, and a word that this is the latest.
    WriteRelease(QStringLiteral("3.6.1.6"));
    QSignalSpy done(updates, &TUpdateManager::CheckFinished);
    QStringList toasts;
    const QMetaObject::Connection seen = QObject::connect(updates, &TUpdateManager::CheckFinished, [&] {
        for (TToast *t : Window->findChildren<TToast *>())
            if (t->isVisible())
                toasts << t->Label()->text();
    });
    ClickMenuEntry(QStringLiteral("MenuItem72"), QStringLiteral("Act_CheckForUpdate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 10000));
    QObject::disconnect(seen);
    EXPECT_EQ(updates->UpdateForm(), nullptr);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("You are using the latest version of Brimlake.")});

    WriteRelease(QStringLiteral("3.7.0.0"));
    ClickMenuEntry(QStringLiteral("MenuItem72"), QStringLiteral("Act_CheckForUpdate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates->UpdateForm() && updates->UpdateForm()->isVisible(); }, 10000));
    brim::test::UserClick(updates->UpdateForm()->btn_UpdateNow, Qt::LeftButton);
    EXPECT_EQ(ServicesOpened(), QStringList{QStringLiteral("https://brimlake.example/download")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return updates->UpdateForm() == nullptr; }, 10000));
    EXPECT_FALSE(QFileInfo::exists(GetUserDataDir() + QStringLiteral("/update")));
}

TEST_F(MainWindowServicesTest, StartUpCheckRunsOnceAfterTheFirstShow)
{
    ASSERT_TRUE(brim::test::EnsureSignedIn());
    Window = std::make_unique<TFrm_Main>();
    EXPECT_EQ(Window->StartupUpdateCheckDelay, 800);
    Window->StartupUpdateCheckDelay = 0;
    WriteRelease(QStringLiteral("3.7.0.1"));
    Window->resize(1200, 800);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    TUpdateManager *updates = Window->UpdateManager();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates->UpdateForm() && updates->UpdateForm()->isVisible(); }, 10000));
    EXPECT_EQ(updates->CheckCount(), 1);
    QTest::keyClick(updates->UpdateForm(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return updates->UpdateForm() == nullptr; }, 10000));
    Window->hide();
    Window->show();
    QTest::qWait(20);
    EXPECT_EQ(updates->CheckCount(), 1) << "only the first show checks";
}

TEST_F(MainWindowServicesTest, FeedbackFromTheMainWindowReachesTheService)
{
    ShowWithoutStartupCheck();
    ASSERT_NE(TUserManager::I().CurrentUser(), nullptr);
    bool seen = false;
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
    EXPECT_TRUE(seen);
    QString out;
    ASSERT_EQ(brim::test::AppService().Admin({QStringLiteral("feedback"), QStringLiteral("list")}, {}, &out), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("\t") + TUserManager::I().CurrentUser()->Email() + QStringLiteral("\t")));
    EXPECT_TRUE(out.contains(QStringLiteral("Sent from the main window.")));
}

TEST_F(MainWindowServicesTest, UploadToDesignHandoffFromTheSyncMenu)
{
    GetAppOption()->Update.IsCheckUpdate = false;
    ASSERT_NE(OpenNewProject(QStringLiteral("Handoff.bl")), nullptr);
    const QString file = Window->ProjectManager()->FileName();
    ASSERT_TRUE(QFileInfo::exists(file));
    QString teamId;
    bool done = false;
    vxtest::WhenModal([&](QWidget *w) {
        auto *d = qobject_cast<TForm_UploadPeltis *>(w);
        ASSERT_NE(d, nullptr);
        d->AlertProc = [](const QString &AText) { ADD_FAILURE() << AText.toStdString(); };
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->Cmb_Team->count() > 0 && !d->Lay_Wait->isVisible(); }, 10000));
        teamId = d->Cmb_Team->currentData().toString();
        brim::test::UserClick(d->Btn_AddNewProject, Qt::LeftButton);
        EXPECT_EQ(d->Edt_ProjectName->text(), QStringLiteral("Handoff"));
        brim::test::UserClick(d->Btn_Create, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->ProjectBox()->Selected() && !d->Lay_Wait->isVisible(); }, 10000));
        brim::test::UserClick(d->Btn_Upload, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->Pnl_Message->isVisible(); }, 10000));
        done = d->Lab_Msg->text() == MessageStrs[msgPeltisUploadSuccess];
        brim::test::UserClick(d->Btn_CancelCheck, Qt::LeftButton);
    });
    QMenu *sync = Window->Menu(QStringLiteral("Pop_ProjectSync"));
    brim::test::UserClick(Window->Control(QStringLiteral("Btn_SyncMenu")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sync] { return sync->isVisible(); }, 10000));
    QAction *entry = Window->MenuEntry(QStringLiteral("Mu_UploadToPeltis"));
    ASSERT_TRUE(entry->isEnabled());
    const QRect r = sync->actionGeometry(entry);
    ASSERT_TRUE(r.isValid());
    QTest::mouseMove(sync, r.center());
    brim::test::UserClick(sync, Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 10000));
    QString listed;
    ASSERT_EQ(brim::test::AppService().Admin({QStringLiteral("handoff"), QStringLiteral("projects"), teamId}, {}, &listed), 0);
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
    ASSERT_TRUE(QTest::qWaitFor([team] { return team->isVisible(); }, 10000));
    QAction *entry = Window->Action(QStringLiteral("Act_EnterpriseHelp"));
    ASSERT_TRUE(entry->isEnabled());
    const QRect r = team->actionGeometry(entry);
    ASSERT_TRUE(r.isValid());
    QTest::mouseMove(team, r.center());
    brim::test::UserClick(team, Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(QTest::qWaitFor([] { return !ServicesOpened().isEmpty(); }, 10000));
    const QString token = UHttpUtilsEx::Token();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(ServicesOpened().last().endsWith(QStringLiteral("/team/help?sid=")
                                                 + QString::fromLatin1(QUrl::toPercentEncoding(token))))
        << ServicesOpened().last().toStdString();
}

} // namespace
