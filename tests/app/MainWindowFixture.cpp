#include "MainWindowFixture.h"

#include <algorithm>

#include "AppSignIn.h"

#include "components/basic/UBrimBasicComs.h"
#include "components/data/UBrimDataComs.h"
#include "components/web/UBrimWebComs.h"
#include "editor/UBrimPageWorker.h"
#include "navigation/UBrimProjectTree.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace brim::test {

void EnsureMainWindowServices()
{
    static bool registered = false;
    if (registered)
        return;
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    RegisterProjectDisplayFactory(std::make_shared<TBrimProjectTreeFactory>());
    RegisterBasicComponents();
    RegisterWebComponents();
    RegisterDataComponents();
    RegisterPropertyPanel();
    RegisterPageSnapshots();
    registered = true;
}

void MainWindowFixture::SetUp()
{
    EnsureInterfaceTexts();
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
    EnsureMainWindowServices();
    UseProjectUI(std::make_shared<TProjectSilentUserInterface>());
    ASSERT_TRUE(Dir.isValid());
    // The program opens its window only for a logged-in user.
    ASSERT_TRUE(EnsureSignedIn());
}

void MainWindowFixture::TearDown()
{
    if (Window && Window->ProjectManager())
        Window->CloseProject(false);
    Window.reset();
    RegisterProjectUserInterface(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void MainWindowFixture::UseProjectUI(std::shared_ptr<IProjectUserInterface> AUI)
{
    RegisterProjectUserInterface(std::move(AUI));
}

void MainWindowFixture::ShowWindow(int AWidth, int AHeight)
{
    Window = std::make_unique<TFrm_Main>();
    if (AWidth > 0 && AHeight > 0)
        Window->resize(AWidth, AHeight);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    // The editing tests reach page points up to about x 1000 at 100 %: the
    // window is at least as wide as a desktop screen's usual 1550 pixels,
    // whatever the size of the test display.
    if (AWidth > 0 && AHeight > 0)
        Window->resize(std::max(AWidth, 1550), Window->height());
}

QString MainWindowFixture::NewProject(const QString &AName, const QStringList &AExtra)
{
    const QString path = Dir.filePath(AName);
    QProcess tool;
    tool.start(QStringLiteral(BRIMTOOL_EXE), QStringList{QStringLiteral("new"), path} + AExtra);
    return tool.waitForFinished(120000) && tool.exitCode() == 0 ? path : QString();
}

TBrimPageWorker *MainWindowFixture::OpenNewProject(const QString &AName, const QStringList &AExtra)
{
    if (!Window)
        ShowWindow();
    const QString file = NewProject(AName, AExtra);
    if (file.isEmpty() || !Window->OpenProjectFromFile(file, true))
        return nullptr;
    TBrimPageWorker *worker = Window->PageWorker();
    return worker && worker->CurrentPage() ? worker : nullptr;
}

} // namespace brim::test
