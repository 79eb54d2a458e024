// The team project list from the main window, against the test program's
// brimservice: another account pushes a project and adds the signed-in
// account as its contributor; the start page's "open collaboration project"
// button shows the never-synchronised local team file first and that project
// after it; a double-click downloads it into the team folder and the main
// window opens it. The window's picture goes to the screenshots folder.
#include "AppSignIn.h"
#include "support/UserInput.h"
#include "MainWindowFixture.h"

#include "app/FrameStartup.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UAccessManager.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UHttpUtilsEx.h"
#include "support/TestSupport.h"
#include "team/FormTeamProjectList.h"
#include "team/UEnterpriseFileManager.h"
#include "team/UTeamProjectServiceRequests.h"
#include "team/sync/UEnterpriseSync.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace brim::test {
namespace {

// Opens the team project list from the start page, checks its order and downloads a project
// through it. The case first prepares two entries: a project that a second account pushes and
// shares, and a local team file written straight to its path. The click that opens the list
// returns only once the list has closed, so a timer started beforehand finds the list and does the
// checks and the double-click. The client holds one token for all requests; it is switched for the
// push and then set back.
class MainWindowTeamProjectsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // What the program's start-up registers.
        RegisterTeamProjectWindows();
        AppService().PointClientAtService();
        TAccessManager::I().Reset();
    }
    void TearDown() override
    {
        TAccessManager::I().Reset();
        GetAppOption()->StartupProjectTypeIndex = 0;
        MainWindowFixture::TearDown();
    }
};

TEST_F(MainWindowTeamProjectsTest, TheListShowsLocalFilesThenServiceProjectsAndOpensOne)
{
    ASSERT_TRUE(EnsureSignedIn());
    // Kept so that the client can go back to the tester's account after the push below.
    const QString myToken = UHttpUtilsEx::Token();
    // A creates a team project on the service and makes the signed-in user a contributor.
    const QString other = QStringLiteral("creator-a@brimlake.test");
    ASSERT_TRUE(AppService().RegisterAccount(other, QStringLiteral("creator-secret-1")));
    const QString otherToken = AppService().LoginToken(other, QStringLiteral("creator-secret-1"));
    // Puts both accounts into one team, with the tester as owner and the other account as member.
    ASSERT_TRUE(AppService().MakeTeam(QStringLiteral("Main Team"), AppTestEmail(), {otherToken}));
    const QString pushed = Dir.filePath(QStringLiteral("from-a.blt"));
    {
        // A team file: the project with its team element.
        TBrimZipFile zip;
        zip.Open(ReadFile(FixturePath(QStringLiteral("web/fixtures/mobile.bl"))), true);
        QByteArray index = zip.Read(QStringLiteral("Main.blk"));
        // Inserts the team element just before the closing tag. Its empty syncid and version 0
        // describe a project that has not been uploaded yet.
        index.replace("</project>", "  <enterprise syncid=\"\" syncversion=\"0\"/>\n</project>");
        zip.Write(QStringLiteral("Main.blk"), index);
        ASSERT_TRUE(WriteFile(pushed, zip.Close()));
    }
    // Push takes no token of its own and uses the client's, so the client has to be the other
    // account while it runs.
    UHttpUtilsEx::SetToken(otherToken);
    QObject owner;
    TBrimEnterpriseSync sync;
    QString projectId;
    // An empty optional means that no answer has come yet, which a plain code of 0 couldn't tell
    // apart from success.
    std::optional<TEnterpriseCallBackInfo> result;
    sync.Push(&owner, QStringLiteral("first"), pushed,
              [&](const QString &AID, QBuffer *, const TEnterpriseCallBackInfo &AInfo) {
                  projectId = AID;
                  result = AInfo;
              });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
    // Set back before the result is checked, so a refused push doesn't leave the client with the
    // other account's token.
    UHttpUtilsEx::SetToken(myToken);
    ASSERT_EQ(result->Code, 0) << result->ServerMessage.toStdString();
    // Sent with the token of the account that pushed the project, since it is the one sharing it.
    ASSERT_EQ(AppService()
                  .Call(QStringLiteral("/coprojectsync/addcontributor"),
                        {{QStringLiteral("id"), projectId}, {QStringLiteral("emails"), AppTestEmail()}}, otherToken)
                  .value(QStringLiteral("code"))
                  .toInt(-1),
              0);
    // A team file of this computer, never synchronised.
    const QString draft = TEnterpriseFileManager::I().MakeFilePath(
        QStringLiteral("Local draft"), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), QString());
    ASSERT_TRUE(WriteFile(draft, ReadFile(FixturePath(QStringLiteral("web/fixtures/mobile.bl")))));

    ShowWindow();
    ASSERT_TRUE(Window->StartupFrame());
    TVxTabButtonBar *tabs = Window->StartupFrame()->Tab_Collaboration;
    brim::test::UserClick(tabs->Items().at(1), Qt::LeftButton);
    QAbstractButton *open = Window->StartupFrame()->Btn_OpenCollaboration;
    ASSERT_TRUE(QTest::qWaitFor([&] { return open->isVisible(); }, 60000));

    bool driven = false;
    QString downloaded;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        // The cast gives null when there is no modal window or a different one, and the next tick
        // looks again.
        auto *list = qobject_cast<TFormTeamProjectList *>(QApplication::activeModalWidget());
        if (!list || driven)
            return;
        // Stopped first, because the waits below run the event loop and would let this handler
        // start again inside itself.
        timer.stop();
        driven = true;
        // Becomes null if the list is deleted on closing, so the code after the double-click asks
        // the guard and not the raw pointer.
        QPointer<TFormTeamProjectList> guard(list);
        // A failed ASSERT returns only from this inner lambda, so the clean-up after it still
        // runs.
        [&] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !list->IsBusy() && list->Lst_Project->count() == 2; }, 60000));
            EXPECT_EQ(list->windowTitle().isEmpty() ? list->Title() : list->windowTitle(),
                      MessageStrs[msgTeamProjectListTitle]);
            EXPECT_EQ(list->Row(0)->ProjectInfo()->LocalPath(), draft);
            EXPECT_EQ(list->Row(1)->ProjectInfo()->ID(), projectId);
            QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
            list->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/team-project-list.png"));
            QListWidget *rows = list->Lst_Project;
            // Worked out once, before the clicks, because the row may be gone after the
            // double-click.
            const QPoint p = rows->visualItemRect(list->Row(1)).topLeft() + QPoint(40, 20);
            brim::test::UserClick(rows->viewport(), Qt::LeftButton, {}, p);
            brim::test::UserDClick(rows->viewport(), Qt::LeftButton, {}, p);
            brim::test::UserRelease(rows->viewport(), Qt::LeftButton, {}, p);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 60000));
        }();
        // Reached with an open list only if a check failed. Closing it ends the modal loop,
        // without which the click that opened it would not return.
        if (guard && guard->isVisible())
            guard->done(mrCancel);
    });
    timer.start();
    brim::test::UserClick(open, Qt::LeftButton);
    ASSERT_TRUE(driven);
    // The path is looked up by the project's ID on the service; an empty answer means that nothing
    // was downloaded.
    downloaded = TEnterpriseFileManager::I().GetFilePathBySyncID(projectId);
    ASSERT_FALSE(downloaded.isEmpty());
    // The window may open the file only after the list has closed, so the file name is waited for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Window->ProjectManager() && Window->ProjectManager()->FileName() == downloaded; }, 60000));
}

} // namespace
} // namespace brim::test
