// The team file commands of the main menu, chosen with the mouse: a personal
// project upgraded into a collaboration project (asked, upgraded, confirmed),
// and the revisions of a team project.
#include "MainWindowFixture.h"

#include "dialogs/UDialogForm.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UGlobalTypes.h"
#include "team/UEnterpriseFileManager.h"
#include "team/sync/UProjectEnterpriseHelper.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class MainWindowTeamFilesTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TProjectHelper::RegisterTeamFilePaths();
        QDir(TEnterpriseFileManager::I().GetFileFolder()).removeRecursively();
        GetAppOption()->IsPromptUpdateToTeamFile = true;
        GetAppOption()->IsPromptUpdateToTeamFileSucceed = true;
        ShowWindow(1400, 900);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        RegisterTeamFilePathMaker(nullptr);
        CurrentProjectType = ptPersonalProject;
        QDir(TEnterpriseFileManager::I().GetFileFolder()).removeRecursively();
    }
    // Opens the main menu with the mouse and clicks the named entry.
    void ChooseFromMainMenu(const QString &AAction)
    {
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        QTest::mouseClick(Window->Btn_Brimlake, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 10000));
        QAction *entry = Window->Action(AAction);
        ASSERT_TRUE(entry->isVisible() && entry->isEnabled());
        const QRect r = main->actionGeometry(entry);
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(main, Qt::LeftButton, {}, r.center());
    }
};

TEST_F(MainWindowTeamFilesTest, UpgradingAPersonalProjectIntoACollaborationProject)
{
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Plan.bl")));
    const QString personal = Window->ProjectManager()->FileName();
    const QByteArray personalBytes = ReadProjectFile(personal);
    const QString oldID = Window->ProjectManager()->ID();
    // Answers the question with Yes and the confirmation with OK, as a user does.
    QStringList seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, Window.get(), [&] {
        auto *dialog = qobject_cast<TFrmDialogBase *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        QLabel *text = nullptr;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("collaboration project")))
                text = label;
        seen << (text ? text->text() : QStringLiteral("?"));
        QPushButton *button = dialog->ButtonYes() && dialog->ButtonYes()->isVisible() ? dialog->ButtonYes()
                                                                                       : dialog->ButtonOK();
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    poll.start();
    ChooseFromMainMenu(QStringLiteral("Act_EnterpriseUpdateToTeamFile"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 2 && !QApplication::activeModalWidget(); }, 10000));
    poll.stop();

    ASSERT_EQ(seen.size(), 2) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(seen[0].contains(QStringLiteral("Do you need to upgrade this project into a collaboration project?")));
    EXPECT_TRUE(seen[1].contains(QStringLiteral("upgraded into a collaboration project successfully")));
    TProjectManager *project = Window->ProjectManager();
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->IsTeamProject());
    EXPECT_EQ(CurrentProjectType, ptTeamProject);
    EXPECT_NE(project->ID(), oldID);
    EXPECT_TRUE(project->FileName().startsWith(TEnterpriseFileManager::I().GetFileFolder()))
        << project->FileName().toStdString();
    EXPECT_EQ(ReadProjectFile(personal), personalBytes) << "the personal file stays as it was";
    EXPECT_EQ(project->EnterpriseAlertWindow(), nullptr);
    EXPECT_TRUE(Window->windowTitle().startsWith(QStringLiteral("{ "))) << Window->windowTitle().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return !Window->Action(QStringLiteral("Act_EnterpriseUpdateToTeamFile"))->isVisible(); }, 10000))
        << "a team project is not upgraded again";
}

} // namespace
