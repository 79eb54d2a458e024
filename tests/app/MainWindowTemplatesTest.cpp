// Templates from the main window, with the mouse: a page template that the
// test program's brimservice lists is picked in the project panel's dialog,
// downloaded and imported as a new page of the open project.
#include "AppSignIn.h"
#include "MainWindowFixture.h"

#include "navigation/FormNewTemplatePage.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTemplate.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectFragment.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "libs/vxcoms/VXControls.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikHttpUtils.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Answers Yes to the import question.
class TTemplatesYesUI : public TProjectSilentUserInterface
{
public:
    int YesNo(const QString &, const QString &) override { return BrimResultYes; }
};

class MainWindowTemplatesTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        UseProjectUI(std::make_shared<TTemplatesYesUI>());
        brim::test::AppService().PointClientAtService();
        ShowWindow(1400, 900);
    }
    void TearDown() override
    {
        QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 10000);
        MainWindowFixture::TearDown();
        brim::test::BrimServiceFixture::RestoreClientSettings();
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
    }
    static int PageCount(TProjectManager *AManager)
    {
        int n = 0;
        AManager->Document()->TraverseAllPages([&n](TBrimPage *) { ++n; });
        return n;
    }
};

TEST_F(MainWindowTemplatesTest, APageTemplateIsPickedDownloadedAndImported)
{
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Phone.bl"), {"--platform", "MtMobile", "--size", "375x667"}));
    TProjectManager *manager = Window->ProjectManager();
    ASSERT_TRUE(manager);
    const int pagesBefore = PageCount(manager);

    // A page of this very project becomes a page template on the service.
    const QString fragment = Dir.filePath(QStringLiteral("page.bx"));
    manager->Fragment()->ExportFragmentThrowError(fragment);
    TTemplateUploadOptions o;
    o.TemplateType = ttPageTemplate;
    o.Title = QStringLiteral("Sign-in form");
    o.ProjectCategory = QStringLiteral("21");
    o.TemplatePlatform = MtMobile;
    o.TemplateWidth = 375;
    o.TemplateHeight = 667;
    o.TemplatePageCount = 1;
    TCallbackInfo up{-100, {}};
    TTemplateManager::I().Upload(Window.get(), fragment, o,
                                 [&up](const QString &, const QString &, const TCallbackInfo &AInfo) { up = AInfo; });
    ASSERT_TRUE(QTest::qWaitFor([&up] { return up.Code != -100; }, 20000));
    ASSERT_EQ(up.Code, 0) << up.ServerInfo.toStdString();

    TFrame_ProjectPanel *panel = Window->findChild<TFrame_ProjectPanel *>();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->Btn_PageTemplate->isVisible());
    ASSERT_TRUE(panel->Btn_PageTemplate->isEnabled());
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, Window.get(), [&] {
        auto *dialog = qobject_cast<TFrm_NewTemplatePage *>(QApplication::activeModalWidget());
        if (!dialog || ran)
            return;
        poll.stop();
        ran = true;
        // The service's list arrives; the uploaded template is there.
        int row = -1;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int i = 0; i < dialog->Lst_Template->count(); ++i)
                    if (dialog->TemplateOfRow(i)->Title == QStringLiteral("Sign-in form"))
                        row = i;
                return row >= 0;
            },
            20000));
        QListWidgetItem *item = dialog->Lst_Template->item(row);
        dialog->Lst_Template->scrollToItem(item);
        const QPoint at = dialog->Lst_Template->visualItemRect(item).center();
        QTest::mouseClick(dialog->Lst_Template->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(dialog->Lst_Template->currentRow(), row);
        QTest::mouseDClick(dialog->Lst_Template->viewport(), Qt::LeftButton, {}, at);
    });
    poll.start();
    QTest::mouseClick(panel->Btn_PageTemplate, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 20000));
    EXPECT_EQ(PageCount(manager), pagesBefore + 1) << "the template's page was imported";
    const QList<TAbstractTemplate *> pages = TTemplateManager::I().File().TemplatesOfType(ttPageTemplate);
    ASSERT_FALSE(pages.isEmpty());
    bool downloaded = false;
    for (const TAbstractTemplate *t : pages)
        downloaded = downloaded || (t->Title == QStringLiteral("Sign-in form") && t->IsDownload());
    EXPECT_TRUE(downloaded);
}

TEST_F(MainWindowTemplatesTest, ThePageTemplateButtonWaitsForAPhoneOrTabletProject)
{
    TFrame_ProjectPanel *panel = Window->findChild<TFrame_ProjectPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->Btn_PageTemplate->isEnabled()) << "no project";
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Site.bl"), {"--platform", "MtWeb", "--size", "1200x800"}));
    panel->SetButtonEnabledState();
    EXPECT_FALSE(panel->Btn_PageTemplate->isEnabled()) << "a web project";
}

} // namespace
