// The HTML package from the main window, driven with the mouse and the
// keyboard: the export menu's entry opens the dialog, OK writes the package,
// a second export to the same folder asks once before replacing it, and
// Escape writes nothing. Under a virtual X display a picture of the dialog
// goes to the screenshots folder.
#include "MainWindowFixture.h"
#include "support/TestSupport.h"

#include "dialogs/UDialogForm.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/FormExportHtml.h"
#include "pbrimlake/export/UExportHtml.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "preview/FrameHtmlOptions.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "vx/VxTestUtil.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace {

class TExportHtmlRecordingUI : public TProjectSilentUserInterface
{
public:
    void Ok(const QString &AText, const QString &) override { Alerts << AText; }
    void SubmitErrorReport(const QString &AMethod, const QString &AData) override
    {
        Reports << AMethod + QStringLiteral(": ") + AData;
    }
    QStringList Alerts;
    QStringList Reports;
};

class ExportHtmlDriver : public brim::test::MainWindowFixture
{
protected:
    void OpenSite()
    {
        GetAppOption()->ExportData = TExportData();
        ASSERT_NE(OpenNewProject(QStringLiteral("Site.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}),
                  nullptr);
    }
    // Opens the main menu with the mouse and clicks Export > Export to HTML.
    void ClickExportHtml()
    {
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        QTest::mouseClick(Window->Btn_Brimlake, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 10000));
        QMenu *sub = Window->Menu(QStringLiteral("Mu_Export"));
        const QRect subRect = main->actionGeometry(sub->menuAction());
        QTest::mouseMove(main, subRect.center());
        QTest::mouseClick(main, Qt::LeftButton, {}, subRect.center());
        ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 10000));
        QAction *entry = Window->Action(QStringLiteral("Act_ExportHtml"));
        ASSERT_TRUE(entry->isEnabled());
        ASSERT_FALSE(entry->property("unavailable").toBool());
        const QRect r = sub->actionGeometry(entry);
        QTest::mouseMove(sub, r.center());
        QTest::mouseClick(sub, Qt::LeftButton, {}, r.center());
    }
};

class MainWindowExportHtmlTest : public ExportHtmlDriver
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UI = std::make_shared<TExportHtmlRecordingUI>();
        UseProjectUI(UI);
        ShowWindow(1400, 900);
        OpenSite();
    }
    void TearDown() override
    {
        TBrimExportHtmlResource::TemplateFolder().clear();
        MainWindowFixture::TearDown();
    }
    // One export through the dialog: the folder typed, OK clicked; when a
    // question is expected it is answered yes and counted.
    void ExportOnce(const QString &AFolder, bool AQuestion, bool ASelection = false)
    {
        bool dialogSeen = false;
        vxtest::WhenModal([&](QWidget *AWidget) {
            auto *d = qobject_cast<TFrm_ExportHtml *>(AWidget);
            ASSERT_NE(d, nullptr);
            dialogSeen = true;
            QTest::mouseClick(d->Edt_Path, Qt::LeftButton);
            QTest::keyClick(d->Edt_Path, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d->Edt_Path, AFolder);
            if (d->Chk_OpenFolder->isChecked())
                QTest::mouseClick(d->Chk_OpenFolder, Qt::LeftButton, {}, QPoint(6, d->Chk_OpenFolder->height() / 2));
            QRadioButton *scope = ASelection ? d->Rb_Selected : d->Rb_Whole;
            QTest::mouseClick(scope, Qt::LeftButton, {}, QPoint(6, scope->height() / 2));
            if (AQuestion)
                vxtest::WhenModal([this](QWidget *AAsked) {
                    auto *q = qobject_cast<TFrmDialogBase *>(AAsked);
                    ASSERT_NE(q, nullptr);
                    ASSERT_EQ(qobject_cast<TFrm_ExportHtml *>(AAsked), nullptr) << "no question came";
                    ++Questions;
                    QPushButton *yes = q->ButtonYes() ? q->ButtonYes() : q->ButtonOK();
                    ASSERT_NE(yes, nullptr);
                    QTest::mouseClick(yes, Qt::LeftButton);
                });
            QTest::mouseClick(d->ButtonOK(), Qt::LeftButton);
        });
        ClickExportHtml();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !UI->Alerts.isEmpty(); }, 20000));
        EXPECT_TRUE(dialogSeen);
    }

    std::shared_ptr<TExportHtmlRecordingUI> UI;
    int Questions = 0;
};

TEST_F(MainWindowExportHtmlTest, ExportMenuWritesThePackageAndAsksOnceTheSecondTime)
{
    const QString out = Dir.filePath(QStringLiteral("html"));
    const QString zip = out + QStringLiteral("/Site.zip");
    ExportOnce(out, false);
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Your demo project has been successfully exported.")});
    EXPECT_EQ(Questions, 0);
    TBrimZipFile package;
    package.Open(brim::test::ReadFile(zip), false);
    EXPECT_TRUE(package.IsExist(QStringLiteral("index.html")));
    EXPECT_TRUE(package.IsExist(QStringLiteral("app/Main.xml")));
    TBrimZipFile project;
    project.Open(brim::test::ReadFile(Window->ProjectManager()->FileName()), false);
    EXPECT_EQ(package.Read(QStringLiteral("app/Main.xml")), project.Read(QStringLiteral("Main.blk")));
    // The player's manifest places the pages the program draws.
    const QByteArray manifest = package.Read(QStringLiteral("app/manifest.js"));
    EXPECT_TRUE(manifest.startsWith("window.brimPlayerData="));
    EXPECT_TRUE(manifest.contains(Window->ProjectManager()->Document()->GetFirstPage()->ID().toUtf8()));
    EXPECT_EQ(GetAppOption()->ExportData.HtmlTargetDir, out);
    EXPECT_EQ(FunctionModules()->ModalFormCount(), 0);

    // Again into the same folder: one question, then the package is new.
    ASSERT_TRUE(brim::test::WriteFile(zip, "stale"));
    UI->Alerts.clear();
    ExportOnce(out, true);
    EXPECT_EQ(Questions, 1);
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Your demo project has been successfully exported.")});
    EXPECT_TRUE(brim::test::ReadFile(zip).startsWith("PK"));

    // Escape writes nothing and says nothing.
    UI->Alerts.clear();
    const QString other = Dir.filePath(QStringLiteral("other"));
    GetAppOption()->ExportData.HtmlTargetDir = other;
    vxtest::WhenModal([](QWidget *AWidget) { QTest::keyClick(AWidget, Qt::Key_Escape); });
    ClickExportHtml();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 10000));
    EXPECT_TRUE(UI->Alerts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST_F(MainWindowExportHtmlTest, SelectionScopeExportsTheSelectedPageAfterAsking)
{
    IProjectDisplay *display = Window->ProjectManager()->Display();
    ASSERT_NE(display->ExecuteAction(paNewPage, nullptr), nullptr);
    display->OpenPage(Window->ProjectManager()->Document()->GetFirstPage());
    const QString out = Dir.filePath(QStringLiteral("selection"));
    ExportOnce(out, true, true);
    EXPECT_EQ(Questions, 1) << "the question about the scope";
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Your demo project has been successfully exported.")});
    TBrimZipFile package;
    package.Open(brim::test::ReadFile(out + QStringLiteral("/Site.zip")), false);
    QStringList pages;
    for (const QString &name : package.FileNames())
        if (name.startsWith(QLatin1String("app/BBX/")))
            pages << name;
    EXPECT_EQ(pages.size(), 1) << pages.join(u',').toStdString();
    EXPECT_FALSE(GetAppOption()->ExportData.IsHtmlScopeAll);
}

TEST_F(MainWindowExportHtmlTest, BrokenTemplateIsReportedAndWritesNothing)
{
    TBrimExportHtmlResource::TemplateFolder() = Dir.filePath(QStringLiteral("dat"));
    TBrimZipFile broken;
    broken.Open(QByteArray(), true);
    broken.Write(QStringLiteral("index.html"), "<html>no marker</html>");
    broken.Write(QStringLiteral("js/config.js"), "<!-- CONFIG -->");
    ASSERT_TRUE(brim::test::WriteFile(TBrimExportHtmlResource::GetTemplatePath(), broken.Close()));
    const QString out = Dir.filePath(QStringLiteral("html"));
    ExportOnce(out, false);
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Export demo project failed.")});
    ASSERT_EQ(UI->Reports.size(), 1);
    EXPECT_TRUE(UI->Reports.first().startsWith(QLatin1String("ExportHtml: The HTML template is broken")))
        << UI->Reports.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/Site.zip")));
}

// The dialog as it looks on a real display.
class ExportHtmlUnderX : public ExportHtmlDriver
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "runs on a virtual X display (ctest app.EditingSessionUnderX)";
        MainWindowFixture::SetUp();
        ShowWindow(1400, 900);
        OpenSite();
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    }
    void TearDown() override
    {
        if (Window)
            MainWindowFixture::TearDown();
    }
};

TEST_F(ExportHtmlUnderX, DialogOnScreen)
{
    bool shot = false;
    vxtest::WhenModal([&shot](QWidget *AWidget) {
        QTest::qWait(50);
        auto *d = qobject_cast<TFrm_ExportHtml *>(AWidget);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->Frm_Options->isVisible());
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        shot = image.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/export-html-dialog.png"));
        QTest::keyClick(AWidget, Qt::Key_Escape);
    });
    ClickExportHtml();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 10000));
    EXPECT_TRUE(shot);
}

} // namespace
