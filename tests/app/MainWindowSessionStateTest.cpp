// What the main window keeps between sessions and tells at the next start:
// the options file, the colour history, and the notice after a project was
// not closed.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "app/UMultiInstanceService.h"
#include "components/core/UBrimComBase.h"
#include "options/UBrimLakeOptions.h"
#include "properties/UPropPanelContainer.h"
#include "properties/colors/BrimColorboxs.h"
#include "properties/colors/UBrimColorSelectors.h"
#include "properties/colors/UBrimColorsManager.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"
#include "support/TestSupport.h"
#include "vx/VxTestUtil.h"
#include "vx/VxWait.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MainWindowSessionStateTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // No window is open: the history starts empty and without a file.
        FreeColorsManager();
        QFile::remove(TBrimColorsManager::FileName());
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        FreeMultiInstanceManager();
        GetAppOption()->IsPromptProjectExceptionSave = true;
        GetAppOption()->OpenProjectFilename.clear();
    }
    static int RecentCount(quint32 AColor)
    {
        int n = 0;
        for (const TColorValue *v : *GlobalRecentColors)
            n += v->Color == AColor ? 1 : 0;
        return n;
    }
};

TEST_F(MainWindowSessionStateTest, ColourHistoryIsWrittenWhenTheWindowGoesAndReadBackOnce)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("Colours.bl")), nullptr);
    ASSERT_NE(Window->InsertComFromLibrary(QStringLiteral("Button"), true, 0, 0), nullptr);
    QApplication::processEvents();
    TVxComboColorBox *box = nullptr;
    for (TVxComboColorBox *b : Window->PropPanelContainer()->findChildren<TVxComboColorBox *>())
        if (!box && b->isVisible() && b->isEnabled())
            box = b;
    ASSERT_NE(box, nullptr) << "the selected button shows a colour box";

    // Red from the palette of the box's popup.
    brim::test::UserClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->IsPopupShown());
    brim::test::UserClick(box->Palette()->Items()[8], Qt::LeftButton);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return !box->IsUpdatePending(); }));
    ASSERT_EQ(RecentCount(0xFFFF0000u), 1);

    ASSERT_TRUE(Window->CloseProject(false));
    Window.reset();
    const QByteArray written = brim::test::ReadFile(TBrimColorsManager::FileName());
    EXPECT_TRUE(written.contains("color=\"4294901760\"")) << written.constData();

    // The next window of the process reads the file instead of adding to
    // what the lists held.
    ShowWindow();
    EXPECT_EQ(RecentCount(0xFFFF0000u), 1);
}

TEST_F(MainWindowSessionStateTest, NoticeAfterAnUnclosedProjectPointsToTheBackups)
{
    CreateMultiInstanceManager(QStringLiteral("notice") + QString::number(QCoreApplication::applicationPid()));
    GetAppOption()->IsPromptProjectExceptionSave = true;
    GetAppOption()->OpenProjectFilename = Dir.filePath(QStringLiteral("Lost.bl"));
    QStringList shown;
    vxtest::WhenModal([&shown](QWidget *dialog) {
        for (QLabel *l : dialog->findChildren<QLabel *>())
            shown << l->text();
        dialog->close();
    });
    ShowWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 60000));
    const QString text = shown.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "Your project was not closed properly last time. You can restore your project from backups.")))
        << text.toStdString();
    // The backups it points to are one entry of the main menu away.
    QAction *backups = Window->Action(QStringLiteral("Act_ProjectHistory"));
    EXPECT_TRUE(backups->isEnabled());
    EXPECT_TRUE(Window->Menu(QStringLiteral("Pop_MainHot"))->actions().contains(backups));
    EXPECT_TRUE(GetAppOption()->OpenProjectFilename.isEmpty());
    EXPECT_FALSE(GetAppOption()->IsPromptProjectExceptionSave);
}

// A demo package's program shares the user's options with the design tool
// but runs a copy of its own project: it starts without the notice and
// leaves the design tool's record of its open project as it was.
TEST_F(MainWindowSessionStateTest, AStandAlonePreviewStartsWithoutTheNoticeAndKeepsTheRecord)
{
    const QString copy = NewProject(QStringLiteral("Demo.bl"));
    ASSERT_FALSE(copy.isEmpty());
    CreateMultiInstanceManager(QStringLiteral("package") + QString::number(QCoreApplication::applicationPid()));
    // As the start-up of a package sets it.
    MultiInstanceManager()->SetEnable(false);
    const QString designed = Dir.filePath(QStringLiteral("Designed.bl"));
    GetAppOption()->IsPromptProjectExceptionSave = true;
    GetAppOption()->OpenProjectFilename = designed;
    IsPreviewAppMode = true;
    const auto back = qScopeGuard([] { IsPreviewAppMode = false; });
    QStringList shown;
    vxtest::WhenModal([&shown](QWidget *dialog) {
        shown << dialog->windowTitle();
        for (QLabel *l : dialog->findChildren<QLabel *>())
            shown << l->text();
        dialog->close();
    });
    // The notice would come up inside the first show, before it returns.
    ShowWindow();
    ASSERT_TRUE(Window->isVisible());
    ASSERT_TRUE(Window->OpenProjectFromFile(copy, true));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(GetAppOption()->OpenProjectFilename, designed);
    ASSERT_TRUE(Window->CloseProject(false));
    EXPECT_EQ(GetAppOption()->OpenProjectFilename, designed);
    EXPECT_TRUE(GetAppOption()->IsPromptProjectExceptionSave);
    EXPECT_EQ(TAppOption::LoadFromFile(TAppOption::OptionsFileName())->OpenProjectFilename, designed);
}

TEST_F(MainWindowSessionStateTest, ShowingTheWindowWritesTheOptionsFile)
{
    // A first start that ends before a close still leaves its settings.
    const QString file = TAppOption::OptionsFileName();
    QFile::remove(file);
    ASSERT_FALSE(QFileInfo::exists(file));
    GetAppOption()->Cloud.ShowContributorsTips = false;
    const auto restore = qScopeGuard([] { GetAppOption()->Cloud.ShowContributorsTips = true; });
    ShowWindow();
    ASSERT_TRUE(Window->isVisible());
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(TAppOption::LoadFromFile(file)->Cloud.ShowContributorsTips);
}

} // namespace
