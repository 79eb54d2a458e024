// The Subscribe dialog of the library panel against brimservice on
// 127.0.0.1: with no public library it says so; a subscribed library that
// its owner then deletes on the service stays listed, offering "Subscribe"
// again, and a click on it tells the service's answer and keeps its files.
#include "support/UserInput.h"
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "support/TestSupport.h"

#include "AppSignIn.h"
#include "app/FormMain.h"
#include "libraries/userlibs/FormPublicLibManagerDlg.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "libraries/userlibs/UBrimUserLibSync.h"
#include "libs/vxcoms/VXControls.h"
#include "resources/UHttpUtilsEx.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

// Runs the main window against a local service and looks at the Subscribe dialog the way a user
// would. Open brings up the library panel, OpenDialog presses its button, works the modal dialog
// and returns a snapshot, and the test compares snapshots taken before and after changes on the
// service. The client holds one token at a time, so acting as another account means swapping the
// token and putting it back. User libraries are emptied before a test, both in memory and on disk.
class MainWindowPublicLibsTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        brim::test::AppService().PointClientAtService();
        // HasInstance is asked first, so that the manager is not fetched merely to be emptied. It
        // is cleared before the folder goes, so that it does not keep libraries whose files are
        // gone.
        if (TBrimUserLibManager::HasInstance())
            TBrimUserLibManager::I()->Clear();
        QDir(GetUserLibsDir()).removeRecursively();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // The client settings are restored last, after the fixture has finished with the window
        // that was using them.
        brim::test::BrimServiceFixture::RestoreClientSettings();
    }
    void Open()
    {
        ShowWindow(1400, 900);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        ASSERT_NE(OpenNewProject(QStringLiteral("PublicLibs.bl")), nullptr);
        ASSERT_NE(Panel(), nullptr);
        // The Subscribe button belongs to the user library panel and can be clicked only once that
        // panel is in front; the assertion below confirms it.
        Window->SwitchLibPanel(LtUserLibs);
        ASSERT_TRUE(Panel()->Btn_Subscribe->isVisible());
    }
    TFrame_UserLibs *Panel() const { return Window->Pnl_MyLibs->findChild<TFrame_UserLibs *>(); }
    TBrimUserLibGroup *Group() const { return TBrimUserLibManager::I()->UserLibGroup(); }
    TBrimUserLibSync *Sync() const { return TBrimUserLibManager::I()->UserLibSync(); }
    // Whatever other tests of this service made public is taken back.
    static void NoPublicLibraries()
    {
        QString listed;
        ASSERT_EQ(brim::test::AppService().Admin({QStringLiteral("userlibs"), QStringLiteral("list")}, {}, &listed), 0);
        for (const QString &line : listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // A line of the listing has five cells parted by tabs, with the ID in the first and
            // the visibility in the fifth. Lines of another shape are passed over, and trimmed
            // drops a carriage return left at the end of the line.
            const QStringList cells = line.split(QLatin1Char('\t'));
            if (cells.size() == 5 && cells[4].trimmed() == QLatin1String("public")) {
                ASSERT_EQ(brim::test::AppService().Admin(
                              {QStringLiteral("userlibs"), QStringLiteral("public"), cells[0], QStringLiteral("off")}),
                          0);
            }
        }
    }
    // What the dialog shows once its list has come, as a user sees it.
    struct TShown
    {
        bool Listed = false;
        QString NoLibs;
        QStringList Names;
        QString Link;
        // Starts as true while the test expects false after the deletion, so a snapshot that was
        // never filled in cannot pass.
        bool Mark = true;
        QString Toast;
        QString LinkAfter;
    };
    // Opens Subscribe from the panel; with AClick, clicks the link of the
    // first item and waits for the answer.
    TShown OpenDialog(bool AClick)
    {
        TShown shown;
        // Old messages are removed because the wait after the click takes any toast as the answer.
        ClearToasts();
        bool done = false;
        // The driver is set up before the click that opens the dialog, since that click does not
        // return until the dialog closes. The lambda fills shown by reference, which works because
        // this function is still waiting at the click.
        auto driver = brim::test::DriveModal<TFrm_PublicLibManagerDlg>(done, [&](TFrm_PublicLibManagerDlg *ADlg) {
            if (!QTest::qWaitFor([ADlg] { return !ADlg->IsBusy() && ADlg->Lay_PublicLibs->isVisible(); }, 60000))
                return;
            shown.Listed = ADlg->ScrollBox_Download->isVisible();
            if (ADlg->Lab_NoLibs->isVisible())
                shown.NoLibs = ADlg->Lab_NoLibs->text();
            for (TFrame_PublicLibItem *item : ADlg->Items())
                if (item->isVisible())
                    shown.Names << item->Lab_Name->text();
            // With no items the snapshot ends here, with the "no libraries" text already taken;
            // first() below needs at least one.
            if (ADlg->Items().isEmpty())
                return;
            TFrame_PublicLibItem *item = ADlg->Items().first();
            shown.Link = item->Lab_Subscrib->isVisible() ? item->Lab_Subscrib->text() : QString();
            shown.Mark = item->Img_IsDownload->isVisible();
            if (!AClick || !brim::test::ClickReachable(item->Lab_Subscrib))
                return;
            // Waits for both signs, because a toast alone does not show that the dialog has
            // finished and updated its link.
            if (!QTest::qWaitFor([&] { return !ADlg->IsBusy() && !LastToast().isEmpty(); }, 60000))
                return;
            shown.Toast = LastToast();
            shown.LinkAfter = item->Lab_Subscrib->text();
            brim::test::ClickReachable(ADlg->Btn_Cancel);
        });
        brim::test::UserClick(Panel()->Btn_Subscribe, Qt::LeftButton);
        EXPECT_TRUE(done);
        return shown;
    }
};

TEST_F(MainWindowPublicLibsTest, ALibraryDeletedOnTheServiceStaysListed)
{
    Open();
    NoPublicLibraries();
    const TShown none = OpenDialog(false);
    EXPECT_FALSE(none.Listed);
    EXPECT_EQ(none.NoLibs, QStringLiteral("No libraries found."));

    // Another account publishes "Gone kit"; the service makes it public.
    const QString ownerEmail = QStringLiteral("gone-owner@example.org");
    const QString ownerPassword = QStringLiteral("gone-owner-secret-1");
    brim::test::AppService().RegisterAccount(ownerEmail, ownerPassword);
    const QString ownerToken = brim::test::AppService().LoginToken(ownerEmail, ownerPassword);
    ASSERT_FALSE(ownerToken.isEmpty());
    // The user's own token is kept before the owner's replaces it.
    const QString myToken = UHttpUtilsEx::Token();
    TBrimUserLibAsset *made = Group()->CreateLib(QStringLiteral("Gone kit"), QStringLiteral("soon gone"));
    ASSERT_NE(made, nullptr);
    QImage thumb(20, 20, QImage::Format_ARGB32);
    thumb.fill(Qt::green);
    ASSERT_NE(made->Add({QStringLiteral("Badge"), QStringLiteral("<ComponentLib><control caption=\"Badge\"/></ComponentLib>"),
                         thumb}),
              nullptr);
    bool done = false;
    UHttpUtilsEx::SetToken(ownerToken);
    // Publishing ends in a callback, so the owner's token has to stay set until done is true. The
    // callback's details are not read; a cloud ID that is no longer empty shows that it worked.
    Sync()->PublishUserLib(made->Info().ID, [&](const TUserLibSyncCallBackInfo &) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    UHttpUtilsEx::SetToken(myToken);
    // Copied now, because the library object is removed two steps later and the ID is needed to
    // the end of the test.
    const QString cloudID = made->Info().LibID;
    ASSERT_FALSE(cloudID.isEmpty());
    // The local library is removed so that the one found after subscribing can only have come from
    // the service.
    ASSERT_TRUE(Group()->RemoveLib(made, true));
    TBrimUserLibManager::I()->BuildLibrary(true, QString());
    ASSERT_EQ(brim::test::AppService().Admin(
                  {QStringLiteral("userlibs"), QStringLiteral("public"), cloudID, QStringLiteral("on")}),
              0);

    // Subscribed from the dialog.
    const TShown before = OpenDialog(true);
    EXPECT_EQ(before.Names, QStringList{QStringLiteral("Gone kit")});
    EXPECT_EQ(before.Link, QStringLiteral("Subscribe"));
    EXPECT_EQ(before.Toast, QStringLiteral("You have subscribed this library successfully."));
    EXPECT_EQ(before.LinkAfter, QStringLiteral("Unsubscribe"));
    TBrimUserLibAsset *lib = nullptr;
    // Searched by cloud ID, as the subscribed copy is a new local library with a local ID of its
    // own.
    for (TBrimUserLibAsset *l : Group()->UserLibList())
        if (l->Info().LibID == cloudID)
            lib = l;
    ASSERT_NE(lib, nullptr);
    ASSERT_TRUE(lib->Info().IsAddPublicLib);
    // The local ID is kept instead of the pointer: opening the dialog again may rebuild the list,
    // so the library is looked up afresh afterwards.
    const QString guid = lib->Info().ID;

    // Its owner deletes it on the service.
    ASSERT_EQ(brim::test::AppService()
                  .Call(QStringLiteral("/lib/remove"), {{QStringLiteral("id"), cloudID}}, ownerToken)
                  .value(QStringLiteral("code"))
                  .toInt(),
              0);

    // Still listed, its subscription ended; subscribing again is refused by
    // the service, whose words the toast shows, and the files stay.
    const TShown after = OpenDialog(true);
    EXPECT_TRUE(after.Listed);
    EXPECT_EQ(after.Names, QStringList{QStringLiteral("Gone kit")});
    EXPECT_EQ(after.Link, QStringLiteral("Subscribe"));
    EXPECT_FALSE(after.Mark);
    EXPECT_EQ(after.Toast, QStringLiteral("The library does not exist."));
    EXPECT_EQ(after.LinkAfter, QStringLiteral("Subscribe"));
    lib = Group()->FindLib(guid);
    ASSERT_NE(lib, nullptr);
    EXPECT_TRUE(lib->Info().IsCloudDeleted);
    EXPECT_TRUE(QFile::exists(lib->GetIndexPath())) << "its files stay until the user deletes it";
}

} // namespace
