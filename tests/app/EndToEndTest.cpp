// A whole editing session as a user runs it: a new mobile project from the
// new-project dialog, a button from the component library, its text typed in
// place, the project saved, and the program started again with the file.
#include "AppSignIn.h"
#include "support/UserInput.h"
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "app/FormNewProject2.h"
#include "app/UMainManager.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimTextInputer.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "support/TestSupport.h"
#include "vx/VxTestUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

class EndToEnd : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UI = std::make_shared<brim::test::TSaveAsProjectUI>();
        UseProjectUI(UI);
    }
    void ShowWindow() { MainWindowFixture::ShowWindow(1400, 900); }

    std::shared_ptr<brim::test::TSaveAsProjectUI> UI;
};

TEST_F(EndToEnd, NewMobileProjectWithAButtonSurvivesARestart)
{
    ShowWindow();
    // The dialog as the user sees it: the phone tile, then Create.
    GetAppOption()->Project.LastChoosedPlatform = MtMobile;
    bool sawDialog = false;
    vxtest::WhenModal([&sawDialog](QWidget *w) {
        auto *dialog = qobject_cast<TFrm_NewProject2 *>(w);
        if (!dialog) {
            qobject_cast<QDialog *>(w)->reject();
            return;
        }
        sawDialog = true;
        brim::test::UserClick(dialog->Btn_OK, Qt::LeftButton);
    });
    Window->CreateNewProject(ptPersonalProject);
    ASSERT_TRUE(sawDialog);
    TBrimPageWorker *worker = Window->PageWorker();
    ASSERT_NE(worker, nullptr);
    ASSERT_NE(worker->CurrentPage(), nullptr);
    EXPECT_EQ(worker->ProjectParams().BrimPlatform, MtMobile);

    // A double click on the library's button entry puts a button on the page.
    TVXListBox *library = Window->Lst_BasicComs;
    QListWidgetItem *entry = nullptr;
    for (int i = 0; i < library->count(); ++i)
        if (library->item(i)->data(Qt::UserRole).toString() == QLatin1String("Button"))
            entry = library->item(i);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(library->isVisible());
    library->scrollToItem(entry);
    const QPoint at = library->visualItemRect(entry).center();
    // The list's double-click signal (synthetic double clicks do not reach it
    // reliably without a window manager).
    Q_UNUSED(at)
    Q_EMIT library->itemDoubleClicked(entry);
    TBrimGroup *root = worker->RootGroup();
    ASSERT_EQ(root->Items().size(), 1);
    TBrimComponent *button = root->Items().first();
    EXPECT_EQ(button->TypeID(), QStringLiteral("Button"));
    ASSERT_EQ(root->SelItems(), QList<TBrimComponent *>{button});

    // The text typed into the in-place editor.
    worker->ShowTextInputer();
    TBrimTextInputer *inputer = worker->TextInputer();
    ASSERT_TRUE(inputer && inputer->IsShown());
    QWidget *editor = nullptr;
    for (QWidget *w : {static_cast<QWidget *>(inputer->Edit()), static_cast<QWidget *>(inputer->Memo())})
        if (w && w->isVisible())
            editor = w;
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Hello Lake"));

    // Saving closes the editor first; its text is part of what gets written.
    const QString file = Dir.filePath(QStringLiteral("Lake App.bl"));
    UI->SaveName = file;
    ASSERT_TRUE(Main()->ProjectAction()->Save());
    EXPECT_FALSE(inputer->IsShown());
    EXPECT_EQ(button->GetComponentPropValue(QStringLiteral("MultilineText")).toString(), QStringLiteral("Hello Lake"));
    ASSERT_TRUE(QFileInfo(file).isFile());
    ASSERT_TRUE(Window->CloseProject(true));
    Window.reset();

    // The program again, with the file on its command line.
    const QString data = Dir.filePath(QStringLiteral("restart"));
    const QString shot = Dir.filePath(QStringLiteral("restart.png"));
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), data + QStringLiteral("/config"));
    env.insert(QStringLiteral("BRIMLAKE_INSTANCE_SCOPE"), QStringLiteral("endtoend"));
    // The restart logs in from the token a login stored.
    ASSERT_TRUE(brim::test::SignInDataFolder(data, env));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(BRIMLAKE_EXE), {file, QStringLiteral("--screenshot"), shot});
    ASSERT_TRUE(app.waitForFinished(120000));
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    QString log;
    for (const QFileInfo &f : QDir(data + QStringLiteral("/Brimlake2/logs")).entryInfoList({QStringLiteral("*.log")}))
        log += QString::fromUtf8(brim::test::ReadFile(f.filePath()));
    EXPECT_TRUE(log.contains(QStringLiteral("Project opened in the main window: ") + file)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("(1 components)"))) << log.toStdString();
    EXPECT_TRUE(QFileInfo(shot).size() > 2000);

    // And what the page holds, read back by a new window.
    ShowWindow();
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    ASSERT_NE(Window->PageWorker(), nullptr);
    const QList<TBrimComponent *> items = Window->PageWorker()->RootGroup()->Items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->TypeID(), QStringLiteral("Button"));
    EXPECT_EQ(items.first()->GetComponentPropValue(QStringLiteral("MultilineText")).toString(), QStringLiteral("Hello Lake"));
}

} // namespace
