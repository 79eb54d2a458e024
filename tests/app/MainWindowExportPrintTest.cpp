// Image export and printing from the main window's menu, driven with the
// mouse and the keyboard: the dialogs come up, the files are written, and
// the window is as it was afterwards. Printing goes to a PDF file.
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "app/FormMain.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UAppRuntimeOptions.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/FormExportImage.h"
#include "pbrimlake/export/FormPrinter.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "vx/VxTestUtil.h"

#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

namespace {

class TExportPrintRecordingUI : public TProjectSilentUserInterface
{
public:
    void Ok(const QString &AText, const QString &) override { Alerts << AText; }
    QStringList Alerts;
};

QStringList ExportPrintPngs(const QString &AFolder)
{
    QStringList files;
    QDirIterator it(AFolder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

int ExportPrintPdfPages(const QString &AFile)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(
        QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

void ExportPrintClick(QWidget *AWidget)
{
    brim::test::UserClick(AWidget, Qt::LeftButton, {}, QPoint(6, AWidget->height() / 2));
}

class ExportPrintDriver : public brim::test::MainWindowFixture
{
protected:
    void OpenTwoPageProject()
    {
        W = OpenNewProject(QStringLiteral("Exporting.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
        ASSERT_NE(W, nullptr);
        IProjectDisplay *display = Window->ProjectManager()->Display();
        ASSERT_NE(display->ExecuteAction(paNewPage, nullptr), nullptr);
        display->OpenPage(Window->ProjectManager()->Document()->GetFirstPage());
        First = W->CurrentPage();
    }
    // Opens the main menu with the mouse and clicks the entry (in the
    // submenu when one is named).
    void ClickMainMenu(const QString &AAction, const QString &ASubmenu = QString())
    {
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 3000));
        QMenu *menu = main;
        if (!ASubmenu.isEmpty()) {
            QMenu *sub = Window->Menu(ASubmenu);
            const QRect r = main->actionGeometry(sub->menuAction());
            ASSERT_TRUE(r.isValid());
            QTest::mouseMove(main, r.center());
            brim::test::UserClick(main, Qt::LeftButton, {}, r.center());
            ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 3000));
            menu = sub;
        }
        QAction *entry = Window->Action(AAction);
        ASSERT_TRUE(entry->isEnabled()) << AAction.toStdString();
        const QRect r = menu->actionGeometry(entry);
        ASSERT_TRUE(r.isValid());
        QTest::mouseMove(menu, r.center());
        brim::test::UserClick(menu, Qt::LeftButton, {}, r.center());
    }

    TBrimPageWorker *W = nullptr;
    TBrimPage *First = nullptr;
};

class MainWindowExportPrintTest : public ExportPrintDriver
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UI = std::make_shared<TExportPrintRecordingUI>();
        UseProjectUI(UI);
        GetAppOption()->ExportData.PicTargetDir.clear();
        ShowWindow(1400, 900);
        OpenTwoPageProject();
    }
    void TearDown() override
    {
        SetPrintDevice(nullptr);
        MainWindowFixture::TearDown();
    }
    std::shared_ptr<TExportPrintRecordingUI> UI;
};

TEST_F(MainWindowExportPrintTest, ExportToImagesFromTheMainMenu)
{
    ASSERT_FALSE(Window->Action(QStringLiteral("Act_ExportImages"))->property("unavailable").toBool());
    const QString out = Dir.filePath(QStringLiteral("pictures"));
    bool dialogSeen = false;
    vxtest::WhenModal([&](QWidget *AWidget) {
        auto *d = qobject_cast<TFrm_ExportImage *>(AWidget);
        ASSERT_NE(d, nullptr);
        dialogSeen = true;
        brim::test::UserClick(d->Edt_Path, Qt::LeftButton);
        QTest::keyClick(d->Edt_Path, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->Edt_Path, out);
        ExportPrintClick(d->Rad_Whole);
        if (d->Chk_OpenFolder->isChecked())
            ExportPrintClick(d->Chk_OpenFolder);
        EXPECT_EQ(d->Title(), QStringLiteral("Export to images - Pages to export: 2"));
        EXPECT_FALSE(d->PreviewPicture().isNull()) << "the live picture of the open page";
        brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
    });
    ClickMainMenu(QStringLiteral("Act_ExportImages"), QStringLiteral("Mu_Export"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !UI->Alerts.isEmpty(); }, 20000));
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Image exporting is done.")});
    EXPECT_EQ(ExportPrintPngs(out).size(), 2) << ExportPrintPngs(out).join(u',').toStdString();
    EXPECT_EQ(W->CurrentPage(), First) << "the page open before is open again";
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")));
    EXPECT_EQ(GetAppOption()->ExportData.PicTargetDir, out) << "the choices are kept";
    EXPECT_EQ(FunctionModules()->ModalFormCount(), 0);

    // Escape leaves no files and says nothing.
    UI->Alerts.clear();
    const QString other = Dir.filePath(QStringLiteral("other"));
    GetAppOption()->ExportData.PicTargetDir = other;
    vxtest::WhenModal([](QWidget *AWidget) { QTest::keyClick(AWidget, Qt::Key_Escape); });
    ClickMainMenu(QStringLiteral("Act_ExportImages"), QStringLiteral("Mu_Export"));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
    EXPECT_TRUE(UI->Alerts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST_F(MainWindowExportPrintTest, PrintFromTheMainMenuIntoAPdfFile)
{
    auto device = std::make_shared<TQtPrintDevice>();
    device->SetActivePrinter(PdfPrinterName());
    const QString pdf = Dir.filePath(QStringLiteral("printed.pdf"));
    device->AskPdfFileName = [pdf] { return pdf; };
    SetPrintDevice(device);
    vxtest::WhenModal([](QWidget *AWidget) {
        auto *d = qobject_cast<TPrintForm *>(AWidget);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->Rad_Scope_Page->isChecked()) << "the menu entry prints the current page";
        EXPECT_EQ(d->cmb_Printer->currentText(), PdfPrinterName());
        ExportPrintClick(d->Rad_Scope_Project);
        EXPECT_EQ(d->Lbl_PageCount->text(), QStringLiteral("2 pages"));
        d->edt_Copies->setFocus();
        QTest::keyClick(d->edt_Copies, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->edt_Copies, QStringLiteral("2"));
        brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
    });
    ClickMainMenu(QStringLiteral("Act_PrintCurrentPage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(pdf); }, 20000));
    EXPECT_EQ(ExportPrintPdfPages(pdf), 4) << "two pages, two copies";
    EXPECT_TRUE(UI->Alerts.isEmpty()) << UI->Alerts.join(u'\n').toStdString();
    EXPECT_EQ(W->CurrentPage(), First);
    EXPECT_EQ(GetAppOption()->Print.Copies, 2);

    // The key of "print all pages" opens the dialog on the whole project; the
    // function modules close it as they close every form they opened.
    bool seen = false;
    vxtest::WhenModal([&seen](QWidget *AWidget) {
        auto *d = qobject_cast<TPrintForm *>(AWidget);
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_TRUE(d->Rad_Scope_Project->isChecked());
        EXPECT_EQ(FunctionModules()->ModalFormCount(), 1);
        FunctionModules()->CloseModalForms();
    });
    QFile::remove(pdf);
    TAcrossAction *all = Window->Action(QStringLiteral("Act_PrintAllPages"));
    ASSERT_TRUE(all->isEnabled());
    all->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "closed by the function modules";
    EXPECT_EQ(FunctionModules()->ModalFormCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// Printing into a PDF file proposes the project's name, not a folder's.
TEST_F(MainWindowExportPrintTest, PrintToPdfProposesTheProjectsName)
{
    auto device = std::make_shared<TQtPrintDevice>();
    device->SetActivePrinter(PdfPrinterName());
    SetPrintDevice(device);
    QString proposed;
    bool asked = false;
    vxtest::WhenModal([&](QWidget *AWidget) {
        auto *d = qobject_cast<TPrintForm *>(AWidget);
        ASSERT_NE(d, nullptr);
        // The file dialog that the print opens next: its name, then Cancel.
        vxtest::WhenModal([&](QWidget *AFileDialog) {
            auto *files = qobject_cast<QFileDialog *>(AFileDialog);
            ASSERT_NE(files, nullptr);
            asked = true;
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                proposed = name->text();
            files->reject();
        });
        brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
    });
    ClickMainMenu(QStringLiteral("Act_PrintCurrentPage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked && !QApplication::activeModalWidget(); }, 20000));
    EXPECT_EQ(proposed, QStringLiteral("Exporting.pdf"));
    EXPECT_TRUE(UI->Alerts.isEmpty()) << "a cancelled file choice prints nothing and says nothing";
}

// Both dialogs as they look on a real display.
class ExportPrintUnderX : public ExportPrintDriver
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "runs on a virtual X display (ctest app.EditingSessionUnderX)";
        }
        MainWindowFixture::SetUp();
        ShowWindow(1400, 900);
        OpenTwoPageProject();
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    }
    void TearDown() override
    {
        SetPrintDevice(nullptr);
        if (Window)
            MainWindowFixture::TearDown();
    }
    static void Shoot(QWidget *ADialog, const char *AName)
    {
        QTest::qWait(50);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(shot.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/") + QLatin1String(AName)));
        EXPECT_TRUE(ADialog->isVisible());
    }
};

TEST_F(ExportPrintUnderX, BothDialogsOnScreen)
{
    auto device = std::make_shared<TQtPrintDevice>();
    device->SetActivePrinter(PdfPrinterName());
    SetPrintDevice(device);
    vxtest::WhenModal([](QWidget *AWidget) {
        Shoot(AWidget, "export-image-dialog.png");
        QTest::keyClick(AWidget, Qt::Key_Escape);
    });
    ClickMainMenu(QStringLiteral("Act_ExportImages"), QStringLiteral("Mu_Export"));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
    vxtest::WhenModal([](QWidget *AWidget) {
        Shoot(AWidget, "print-dialog.png");
        QTest::keyClick(AWidget, Qt::Key_Escape);
    });
    ClickMainMenu(QStringLiteral("Act_PrintCurrentPage"));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
}

} // namespace
