// The HTML package from the main window, driven with the mouse and the
// keyboard: the export menu's entry opens the dialog, OK writes the package,
// a second export to the same folder asks once before replacing it, and
// Escape writes nothing. Under a virtual X display a picture of the dialog
// goes to the screenshots folder.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "support/TestSupport.h"

#include "dialogs/UDialogForm.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/FormExportHtml.h"
#include "pbrimlake/export/UExportHtml.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "preview/FrameHtmlOptions.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "vx/VxTestUtil.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace {

// Stands in for the user interface of the project, so that a message raised during an export ends
// up in a list the test can read. The first argument of Ok is kept and the second is dropped. The
// waits in the tests use a non-empty Alerts as the sign that an export has ended, whether it
// succeeded or failed.
class TExportHtmlRecordingUI : public TProjectSilentUserInterface
{
public:
    void Ok(const QString &AText, const QString &) override { Alerts << AText; }
    void SubmitErrorReport(const QString &AMethod, const QString &AData) override
    {
        // Joins the two parts into one line, so a report from ExportHtml begins with "ExportHtml:
        // ". The broken template test matches that prefix.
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
        // The options outlive a single test, so a folder, scope or device chosen earlier would
        // show up in the next dialog. They go back to a freshly constructed value before the
        // project opens.
        GetAppOption()->ExportData = TExportData();
        ASSERT_NE(OpenNewProject(QStringLiteral("Site.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}),
                  nullptr);
    }
    // Opens the main menu with the mouse and clicks Export > Export to HTML.
    void ClickExportHtml()
    {
        // The QAction and the two QMenu objects are looked up by name, but the clicks go to real
        // rectangles inside the open menus. Each menu must therefore be visible before a point in
        // it is clicked. The ASSERT macros leave the enclosing function, which is why these
        // helpers return void.
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
        QMenu *sub = Window->Menu(QStringLiteral("Mu_Export"));
        // actionGeometry answers in the coordinates of the menu it is asked of, so the same centre
        // serves the move and the click on that menu.
        const QRect subRect = main->actionGeometry(sub->menuAction());
        QTest::mouseMove(main, subRect.center());
        brim::test::UserClick(main, Qt::LeftButton, {}, subRect.center());
        ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 60000));
        QAction *entry = Window->Action(QStringLiteral("Act_ExportHtml"));
        ASSERT_TRUE(entry->isEnabled());
        // A dynamic property that was never set reads as an invalid QVariant and converts to
        // false, so an action without the mark passes.
        ASSERT_FALSE(entry->property("unavailable").toBool());
        const QRect r = sub->actionGeometry(entry);
        QTest::mouseMove(sub, r.center());
        // The dialog comes up as a result of this click. A caller has to register its WhenModal
        // handler before calling this helper.
        brim::test::UserClick(sub, Qt::LeftButton, {}, r.center());
    }
};

class MainWindowExportHtmlTest : public ExportHtmlDriver
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the later steps work on its window. The recorder is
        // in place before the project opens, so messages from opening are recorded too.
        MainWindowFixture::SetUp();
        UI = std::make_shared<TExportHtmlRecordingUI>();
        UseProjectUI(UI);
        ShowWindow(1400, 900);
        OpenSite();
    }
    void TearDown() override
    {
        // TemplateFolder hands out a reference to shared state, which the broken template test
        // points into its own folder. Clearing it keeps that folder from being used by the next
        // test.
        TBrimExportHtmlResource::TemplateFolder().clear();
        MainWindowFixture::TearDown();
    }
    // One export through the dialog: the folder typed, OK clicked; when a
    // question is expected it is answered yes and counted.
    void ExportOnce(const QString &AFolder, bool AQuestion, bool ASelection = false)
    {
        // The handler writes to this local by reference. That holds because the handler is
        // expected to run during the click and the wait below, while this function is still
        // active.
        bool dialogSeen = false;
        vxtest::WhenModal([&](QWidget *AWidget) {
            auto *d = qobject_cast<TFrm_ExportHtml *>(AWidget);
            ASSERT_NE(d, nullptr);
            dialogSeen = true;
            brim::test::UserClick(d->Edt_Path, Qt::LeftButton);
            // Selecting the whole text first makes the typed folder replace the proposed one
            // instead of being added to it.
            QTest::keyClick(d->Edt_Path, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d->Edt_Path, AFolder);
            // A click toggles the box, so it is sent only when the box is ticked. The point lies 6
            // pixels from the left edge at half height, on the indicator: the centre of a wide
            // widget may lie beyond its text.
            if (d->Chk_OpenFolder->isChecked())
                brim::test::UserClick(d->Chk_OpenFolder, Qt::LeftButton, {}, QPoint(6, d->Chk_OpenFolder->height() / 2));
            QRadioButton *scope = ASelection ? d->Rb_Selected : d->Rb_Whole;
            brim::test::UserClick(scope, Qt::LeftButton, {}, QPoint(6, scope->height() / 2));
            // The question opens as a consequence of the OK click, so its handler is registered
            // from inside the first one, just before that click.
            if (AQuestion)
                vxtest::WhenModal([this](QWidget *AAsked) {
                    auto *q = qobject_cast<TFrmDialogBase *>(AAsked);
                    ASSERT_NE(q, nullptr);
                    // Without a question, the modal widget found may still be the export dialog
                    // itself. This check stops the handler from pressing a button there and
                    // counting a question that was not asked.
                    ASSERT_EQ(qobject_cast<TFrm_ExportHtml *>(AAsked), nullptr) << "no question came";
                    ++Questions;
                    // A form that has no Yes button is answered with its OK button.
                    QPushButton *yes = q->ButtonYes() ? q->ButtonYes() : q->ButtonOK();
                    ASSERT_NE(yes, nullptr);
                    brim::test::UserClick(yes, Qt::LeftButton);
                });
            brim::test::UserClick(d->ButtonOK(), Qt::LeftButton);
        });
        ClickExportHtml();
        // Alerts has to be empty when this function is called, otherwise the wait ends at once on
        // an old message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !UI->Alerts.isEmpty(); }, 60000));
        EXPECT_TRUE(dialogSeen);
    }

    std::shared_ptr<TExportHtmlRecordingUI> UI;
    // Counts over the exports of one test. GoogleTest builds a new fixture object for each test,
    // so it starts at 0 there.
    int Questions = 0;
};

TEST_F(MainWindowExportHtmlTest, ExportMenuWritesThePackageAndAsksOnceTheSecondTime)
{
    const QString out = Dir.filePath(QStringLiteral("html"));
    const QString zip = out + QStringLiteral("/Site.zip");
    ExportOnce(out, false);
    // Comparing the whole list also proves that the message came exactly once.
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Your demo project has been successfully exported.")});
    EXPECT_EQ(Questions, 0);
    TBrimZipFile package;
    package.Open(brim::test::ReadFile(zip), false);
    EXPECT_TRUE(package.IsExist(QStringLiteral("index.html")));
    EXPECT_TRUE(package.IsExist(QStringLiteral("app/Main.xml")));
    TBrimZipFile project;
    project.Open(brim::test::ReadFile(Window->ProjectManager()->FileName()), false);
    // The main file of the project goes into the package under another name but with the same
    // bytes.
    EXPECT_EQ(package.Read(QStringLiteral("app/Main.xml")), project.Read(QStringLiteral("Main.blk")));
    // The player's manifest places the pages the program draws.
    const QByteArray manifest = package.Read(QStringLiteral("app/manifest.js"));
    // The manifest is a script that assigns an object, not bare JSON. The device test below cuts
    // the object out of it for this reason.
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
    // The folder is put into the options instead of being typed, so the handler needs to do no
    // more than press Escape. The folder does not exist yet, and its absence afterwards shows that
    // nothing was written.
    const QString other = Dir.filePath(QStringLiteral("other"));
    GetAppOption()->ExportData.HtmlTargetDir = other;
    vxtest::WhenModal([](QWidget *AWidget) { QTest::keyClick(AWidget, Qt::Key_Escape); });
    ClickExportHtml();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(UI->Alerts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(other));
}

// What the user deleted stays at home: a page in the recycle bin, its
// thumbnail and a picture only it used are not in the package.
TEST_F(MainWindowExportHtmlTest, APageInTheRecycleBinIsNotExported)
{
    TBrimDocument *doc = Window->ProjectManager()->Document();
    TBrimAbstractPage *kept = doc->GetFirstPage();
    TBrimPage *deleted = doc->AddPage(doc->MainModule(), QStringLiteral("Secret"));
    ASSERT_TRUE(deleted);
    // The ID is copied now because the later checks need it, and the page object is not touched
    // again after it goes to the recycle bin.
    const QString deletedID = deleted->ID();
    deleted->MoveToTrash();
    ASSERT_TRUE(Window->ProjectManager()->Save());
    {
        TBrimZipFile saved;
        saved.Open(brim::test::ReadFile(Window->ProjectManager()->FileName()), false);
        // Without this precondition the test could pass for the wrong reason: a page missing from
        // the saved project would be missing from the package as well.
        ASSERT_TRUE(saved.IsExist(QStringLiteral("BBX/") + deletedID + QStringLiteral(".bbx")))
            << "the project itself keeps its recycle bin";
    }

    const QString out = Dir.filePath(QStringLiteral("html"));
    ExportOnce(out, false);
    ASSERT_EQ(UI->Alerts, QStringList{QStringLiteral("Your demo project has been successfully exported.")});
    TBrimZipFile package;
    package.Open(brim::test::ReadFile(out + QStringLiteral("/Site.zip")), false);
    // Looks for the ID anywhere in the name, so an entry in another folder or with another
    // extension is caught too.
    for (const QString &name : package.FileNames())
        EXPECT_FALSE(name.contains(deletedID)) << name.toStdString();
    // The page that stays has to be there, so an empty package cannot pass.
    EXPECT_TRUE(package.IsExist(QStringLiteral("app/BBX/") + kept->ID() + QStringLiteral(".xml")));
    // A reference may remain in the text after the file it names is gone, so the contents are
    // searched as well as the names.
    EXPECT_FALSE(package.Read(QStringLiteral("app/Main.xml")).contains(deletedID.toUtf8()));
    EXPECT_FALSE(package.Read(QStringLiteral("index.html")).contains(deletedID.toUtf8()));
}

TEST_F(MainWindowExportHtmlTest, SelectionScopeExportsTheSelectedPageAfterAsking)
{
    IProjectDisplay *display = Window->ProjectManager()->Display();
    // With a second page in the project, a selection of one differs from the whole. The first page
    // is opened again so that it is the current one.
    ASSERT_NE(display->ExecuteAction(paNewPage, nullptr), nullptr);
    display->OpenPage(Window->ProjectManager()->Document()->GetFirstPage());
    const QString out = Dir.filePath(QStringLiteral("selection"));
    ExportOnce(out, true, true);
    // The folder is new, so this question cannot be the one about replacing a package.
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
    // Has to be set before GetTemplatePath is called below, so that the broken template is written
    // where the export will look for it.
    TBrimExportHtmlResource::TemplateFolder() = Dir.filePath(QStringLiteral("dat"));
    TBrimZipFile broken;
    // Opened on empty bytes with true, the archive is written to, and Close returns its bytes.
    // Elsewhere false is passed to read an existing one.
    broken.Open(QByteArray(), true);
    broken.Write(QStringLiteral("index.html"), "<html>no marker</html>");
    broken.Write(QStringLiteral("js/config.js"), "<!-- CONFIG -->");
    ASSERT_TRUE(brim::test::WriteFile(TBrimExportHtmlResource::GetTemplatePath(), broken.Close()));
    const QString out = Dir.filePath(QStringLiteral("html"));
    ExportOnce(out, false);
    // A failure takes two ways: a short sentence for the user through Ok, and the details through
    // SubmitErrorReport.
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Export demo project failed.")});
    ASSERT_EQ(UI->Reports.size(), 1);
    EXPECT_TRUE(UI->Reports.first().startsWith(QLatin1String("ExportHtml: The HTML template is broken")))
        << UI->Reports.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/Site.zip")));
}

// A phone project: the device chosen in the dialog frames its pages.
class MainWindowExportHtmlShellTest : public ExportHtmlDriver
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UI = std::make_shared<TExportHtmlRecordingUI>();
        UseProjectUI(UI);
        ShowWindow(1400, 900);
        GetAppOption()->ExportData = TExportData();
        ASSERT_NE(OpenNewProject(QStringLiteral("Phone.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile"),
                                                              QStringLiteral("--size"), QStringLiteral("375x667")}),
                  nullptr);
    }
    std::shared_ptr<TExportHtmlRecordingUI> UI;
};

TEST_F(MainWindowExportHtmlShellTest, TheDeviceChosenInTheDialogFramesThePages)
{
    const QString out = Dir.filePath(QStringLiteral("phone"));
    // A failed ASSERT in the handler leaves just the handler, so the test checks this flag
    // afterwards before it looks at the package.
    bool chosen = false;
    vxtest::WhenModal([&](QWidget *AWidget) {
        auto *d = qobject_cast<TFrm_ExportHtml *>(AWidget);
        ASSERT_NE(d, nullptr);
        brim::test::UserClick(d->Edt_Path, Qt::LeftButton);
        QTest::keyClick(d->Edt_Path, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->Edt_Path, out);
        if (d->Chk_OpenFolder->isChecked())
            brim::test::UserClick(d->Chk_OpenFolder, Qt::LeftButton, {}, QPoint(6, d->Chk_OpenFolder->height() / 2));
        // The device list offers the phones; the user picks Android in it.
        QComboBox *shell = d->Frm_Options->Cmb_Shell;
        ASSERT_TRUE(shell->isVisible());
        ASSERT_EQ(shell->count(), 2);
        ASSERT_EQ(shell->itemText(1), QStringLiteral("Android"));
        // Starting from entry 0 makes the single Down key below land on entry 1, Android.
        shell->setCurrentIndex(0);
        brim::test::UserClick(shell, Qt::LeftButton);
        QAbstractItemView *list = shell->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 60000));
        // The list ignores a release that comes at once after it opened:
        // the keys choose in it.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, 60000));
        // Read from the combo box before OK, while the dialog is certain to exist.
        chosen = shell->currentText() == QLatin1String("Android");
        brim::test::UserClick(d->ButtonOK(), Qt::LeftButton);
    });
    ClickExportHtml();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !UI->Alerts.isEmpty(); }, 60000));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Your demo project has been successfully exported.")});
    EXPECT_EQ(GetAppOption()->ExportData.HtmlShellOS, QStringLiteral("Android"));

    TBrimZipFile package;
    package.Open(brim::test::ReadFile(out + QStringLiteral("/Phone.zip")), false);
    EXPECT_TRUE(package.Read(QStringLiteral("js/config.js")).contains("\"shell\":\"Android\""));
    // The page's frame: the Android device, 414 by 785 around the 375 by 667
    // page, which lies in its screen at (20, 64).
    const QString page = Window->ProjectManager()->Document()->GetFirstPage()->ID();
    const QByteArray manifest = package.Read(QStringLiteral("app/manifest.js"));
    // Cuts from the first opening brace to the last closing one. For
    // window.brimPlayerData={"a":1}; the braces are at 22 and 28, so 28 - 22 + 1 = 7 characters
    // are taken.
    const QJsonObject entry = QJsonDocument::fromJson(manifest.mid(manifest.indexOf('{'), manifest.lastIndexOf('}') -
                                                                                            manifest.indexOf('{') + 1))
                                  .object()[QStringLiteral("pages")]
                                  .toObject()[page]
                                  .toObject();
    // A missing key gives an empty object and no error, so a page absent from the manifest is
    // noticed here.
    ASSERT_FALSE(entry.isEmpty()) << manifest.left(300).toStdString();
    EXPECT_EQ(entry[QStringLiteral("fx")].toDouble(), 20);
    EXPECT_EQ(entry[QStringLiteral("fy")].toDouble(), 64);
    EXPECT_FALSE(entry.contains(QStringLiteral("over"))) << "nothing of this phone lies over the page";
    QImage frame;
    ASSERT_TRUE(frame.loadFromData(package.Read(entry[QStringLiteral("frame")].toString()), "PNG"));
    EXPECT_EQ(frame.size(), QSize(414, 785));
    int device = 0;
    // The columns 20 to 394 are the 375 columns of the page, and row 32 lies above the screen,
    // which starts at 64. More than 187 of these pixels must be opaque.
    for (int x = 20; x < 395; ++x)
        device += qAlpha(frame.pixel(x, 32)) == 255 ? 1 : 0;
    EXPECT_GT(device, 375 / 2) << "the device picture above the screen";
    // The point is left of the screen, which starts at x = 20, and about halfway down the 785
    // rows.
    EXPECT_NE(frame.pixel(10, 392), 0xFF666666u) << "not the editor's outline";
}

// The dialog as it looks on a real display.
class ExportHtmlUnderX : public ExportHtmlDriver
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp before the window is made. TearDown still runs, hence its
        // test of Window.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "runs on a virtual X display (ctest app.EditingSessionUnderX)";
        }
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
        // Gives the dialog a moment to be painted before the screen is grabbed.
        QTest::qWait(50);
        auto *d = qobject_cast<TFrm_ExportHtml *>(AWidget);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->Frm_Options->isVisible());
        // Window 0 stands for the whole screen, so the picture shows the dialog together with the
        // main window behind it.
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        shot = image.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/export-html-dialog.png"));
        QTest::keyClick(AWidget, Qt::Key_Escape);
    });
    ClickExportHtml();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(shot);
}

} // namespace
