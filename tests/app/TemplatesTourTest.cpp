// The template dialogs on a virtual X display over the main window, with
// pictures of each in the screenshots folder: the page templates of a phone
// project, the example projects and the upload form.
#include "AppSignIn.h"
#include "talvik/TalvikHttpUtils.h"
#include "MainWindowFixture.h"

#include "navigation/FormNewTemplatePage.h"
#include "navigation/FormProjectExamples.h"
#include "navigation/FormTemplateUpload.h"
#include "navigation/UBrimProjectTemplate.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UAppUtils.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikHttpUtils.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QTest>

namespace {

// Opens three dialogs one after another over a real main window and saves a picture of the screen
// for each. SetUp empties the template store and points the service hosts at a local address
// before the window is shown; the test then opens a project and lets Seed fill the store, so the
// dialogs have records to list. Shot waits for running requests before it takes a picture, and
// TearDown waits for them again before it takes the window and settings down.
class TemplatesTourUnderX : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            // The skip leaves SetUp at once and the test body does not run, but GoogleTest still
            // calls TearDown, so the steps there must also work when no window was made.
            GTEST_SKIP() << "runs on a virtual X display (ctest app.EditingSessionUnderX)";
        }
        MainWindowFixture::SetUp();
        // The manager is freed before its folder is deleted, so no records held from an earlier
        // test outlive their files. TearDown keeps the same order.
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        // No service answers: the dialogs show the store as it is.
        SetServiceSettingsProvider([] {
            TServiceSettings s;
            // All three hosts are set, so the choice of locale cannot lead to a real service.
            s.InternationalApiHost = s.MainlandApiHost = s.JapaneseApiHost = QStringLiteral("http://127.0.0.1:9");
            return s;
        });
        TURLHelper::LoadURLs(mslEnglish);
        ShowWindow(1500, 950);
        // Saving a picture does not create missing folders, so the folder has to exist first.
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    }
    void TearDown() override
    {
        // Lets requests end while the window and the test's settings are still there; it returns
        // as soon as the count is 0 and gives up after 60 seconds.
        EXPECT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
        MainWindowFixture::TearDown();
        brim::test::BrimServiceFixture::RestoreClientSettings();
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
    }
    void Shot(QWidget *ADialog, const QString &AName)
    {
        // A failure here leaves only Shot; the calling test goes on with its next line.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ADialog));
        EXPECT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
        // Runs the event loop a little longer so that pending repaints can reach the screen.
        QTest::qWait(50);
        QScreen *screen = Window->screen();
        ASSERT_NE(screen, nullptr);
        // Window 0 means the whole screen, so the main window shows behind the dialog. The name
        // "examples" gives templates-examples.png.
        EXPECT_TRUE(screen->grabWindow(0).save(QStringLiteral(BRIM_SCREENSHOT_DIR "/templates-") + AName +
                                                QStringLiteral(".png")));
    }
    // A few records in the store, with a thumbnail for the first of each kind.
    static void Seed()
    {
        TTemplateFileManager &store = TTemplateManager::I().File();
        // The numbers 21, 22 and 11 are used again below as FuncID and CategoryID; change them
        // together.
        store.SetPageCategory({{tcPage, 21, "Login"}, {tcPage, 22, "Lists"}});
        store.SetSampleCategory({{tcSample, 11, "Shops"}});
        // Owns the records, while the two lists hold plain pointers to them, so it must live until
        // both SetTemplateList calls are done.
        std::vector<std::unique_ptr<TAbstractTemplate>> keep;
        QList<const TAbstractTemplate *> pages, samples;
        const char *titles[] = {"Sign in", "Contacts", "Feed", "Settings list"};
        for (int i = 0; i < 4; ++i) {
            auto p = std::make_unique<TPageTemplate>();
            p->ID = QStringLiteral("tp%1").arg(i);
            p->Title = QLatin1String(titles[i]);
            p->TemplateWidth = 375;
            p->TemplateHeight = 667;
            p->FuncID = i == 0 ? 21 : 22;
            p->Author = QStringLiteral("Ann");
            // The pointer is taken before the move on the next line, which leaves p empty.
            pages << p.get();
            keep.push_back(std::move(p));
            auto s = std::make_unique<TSampleTemplate>();
            s->ID = QStringLiteral("ts%1").arg(i);
            s->Title = QLatin1String(titles[i]) + QStringLiteral(" app");
            s->TemplateWidth = 375;
            s->TemplateHeight = 667;
            s->CategoryID = 11;
            samples << s.get();
            keep.push_back(std::move(s));
        }
        store.SetTemplateList(ttPageTemplate, pages);
        store.SetTemplateList(ttSampleTemplate, samples);
        for (TBrimTemplateType kind : {ttPageTemplate, ttSampleTemplate}) {
            const TAbstractTemplate *first = store.TemplatesOfType(kind).first();
            QImage thumb(200, 190, QImage::Format_ARGB32);
            QPainter p(&thumb);
            // A new QImage has undefined pixels, so the whole area is filled first.
            p.fillRect(thumb.rect(), QColor(0xBE, 0xED, 0xF3));
            p.fillRect(QRect(20, 20, 160, 30), QColor(0x41, 0xC7, 0xD6));
            p.end();
            thumb.save(first->LocalThumbPath());
        }
    }
};

TEST_F(TemplatesTourUnderX, TheThreeDialogs)
{
    // The project has the same 375x667 size as the records made by Seed.
    ASSERT_TRUE(OpenNewProject(QStringLiteral("Tour.bl"), {"--platform", "MtMobile", "--size", "375x667"}));
    Seed();
    {
        // Each dialog has its own block, so it is destroyed before the next one opens and stays
        // out of its picture.
        TFrm_NewTemplatePage dialog(Window.get());
        dialog.SetProjectManager(Window->ProjectManager());
        dialog.show();
        Shot(&dialog, QStringLiteral("new-page"));
        // Seed stores four page records; a lower bound lets the list hold other entries as well.
        EXPECT_GE(dialog.Lst_Template->count(), 4);
    }
    {
        TFrm_ProjectExamples dialog(Window.get());
        dialog.show();
        Shot(&dialog, QStringLiteral("examples"));
        EXPECT_GE(dialog.Lst_Template->count(), 4);
    }
    {
        TFrm_TemplateUpload dialog(Window.get());
        dialog.SetTemplateType(ttProjectTemplate);
        dialog.show();
        // Typed only so that the picture shows a filled title; nothing is uploaded.
        QTest::keyClicks(dialog.Edt_Title, QStringLiteral("Tour"));
        Shot(&dialog, QStringLiteral("upload"));
    }
}

} // namespace
