// Image export and printing from the main window's menu, driven with the
// mouse and the keyboard: the dialogs come up, the files are written, and
// the window is as it was afterwards. Printing goes to a PDF file.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "support/PrivateSessionBus.h"

#include "app/FormMain.h"
#include "PlayerParity.h"
#include "app/UPreviewControllerIntf.h"
#include "interactions/UBrimAniClock.h"
#include "preview/UBrimPreviewController.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimRootGroup.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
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
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "vx/VxTestUtil.h"

#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

namespace {

// Keeps the texts passed to Ok in the order they come. The image tests wait for the first one as
// the sign that the export has ended, while the print tests expect the list to stay empty.
class TExportPrintRecordingUI : public TProjectSilentUserInterface
{
public:
    void Ok(const QString &AText, const QString &) override { Alerts << AText; }
    QStringList Alerts;
};

// Searches the subfolders too, so a test need not know how the export arranges its files. The
// order of the result is not defined by the iterator, so callers use the count or the only entry.
QStringList ExportPrintPngs(const QString &AFolder)
{
    QStringList files;
    QDirIterator it(AFolder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Counts the page objects by their text in the file. The class [^s] leaves out the "/Type /Pages"
// node of the page tree: a file with one such node and four pages gives 4. Latin-1 maps each byte
// to one character, so binary parts do no harm to the search. A file that cannot be opened gives
// -1, which differs from a file without pages.
int ExportPrintPdfPages(const QString &AFile)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(
        QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// For check boxes and radio buttons: the point is near the left edge at half height, where the
// indicator is. The click toggles a check box, so callers look at its state first.
void ExportPrintClick(QWidget *AWidget)
{
    brim::test::UserClick(AWidget, Qt::LeftButton, {}, QPoint(6, AWidget->height() / 2));
}

// Common ground of the image and print tests: a project with two pages and the way through the
// main menu. W and First are plain pointers to objects owned elsewhere, and they have to be
// fetched again after another project is opened.
class ExportPrintDriver : public brim::test::MainWindowFixture
{
protected:
    void OpenTwoPageProject()
    {
        W = OpenNewProject(QStringLiteral("Exporting.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
        ASSERT_NE(W, nullptr);
        IProjectDisplay *display = Window->ProjectManager()->Display();
        // The new page is added first and the first page is opened afterwards, so First is the
        // page that an export or a print has to leave open.
        ASSERT_NE(display->ExecuteAction(paNewPage, nullptr), nullptr);
        display->OpenPage(Window->ProjectManager()->Document()->GetFirstPage());
        First = W->CurrentPage();
    }
    // Opens the main menu with the mouse and clicks the entry (in the
    // submenu when one is named). The pointer moves through the menu's
    // window, as everywhere else in these tests: QTest's move over a widget
    // warps the real pointer on a display, whose motion and crossing events
    // reach the open menu at some later point, outside any wait.
    void ClickMainMenu(const QString &AAction, const QString &ASubmenu = QString())
    {
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
        // Being visible is not enough: the menu must also be the active popup, since that is the
        // one that receives the mouse.
        ASSERT_TRUE(
            QTest::qWaitFor([main] { return main->isVisible() && QApplication::activePopupWidget() == main; }, 60000));
        QMenu *menu = main;
        if (!ASubmenu.isEmpty()) {
            QMenu *sub = Window->Menu(ASubmenu);
            const QRect r = main->actionGeometry(sub->menuAction());
            // An action that has no place in the menu gives an invalid rectangle. Stopping here
            // reports that directly instead of clicking on some unrelated point.
            ASSERT_TRUE(r.isValid());
            brim::test::UserHover(main, r.center());
            brim::test::UserClick(main, Qt::LeftButton, {}, r.center());
            ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 60000));
            menu = sub;
        }
        // The action is looked up in the window by its name, but its rectangle is asked of the
        // menu opened last. An entry named without its submenu therefore fails the validity check
        // below.
        QAction *entry = Window->Action(AAction);
        ASSERT_TRUE(entry->isEnabled()) << AAction.toStdString();
        const QRect r = menu->actionGeometry(entry);
        ASSERT_TRUE(r.isValid());
        brim::test::UserHover(menu, r.center());
        // As the dialog opens from this click, the handler for it has to be registered before
        // ClickMainMenu is called.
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
        // The dialogs keep the user's last choices (copies, scale, margins,
        // the device frame) in the options: every test starts from a new
        // user's, whatever an earlier test chose.
        GetAppOption()->Print.RestoreDefaultOption(opRestoreDefault);
        GetAppOption()->ExportData.RestoreDefaultOption(opRestoreDefault);
        // The target folder is cleared separately after the defaults are restored, so no folder
        // from an earlier test is proposed.
        GetAppOption()->ExportData.PicTargetDir.clear();
        ShowWindow(1400, 900);
        // Comes last because it needs the shown window, and after the options are reset, so the
        // project is opened under the defaults.
        OpenTwoPageProject();
    }
    void TearDown() override
    {
        // The devices in these tests carry a callback with a path inside the folder of the test,
        // so the device is taken away before the fixture is torn down. The options are restored
        // after the window is gone, which also undoes anything stored while it closes.
        SetPrintDevice(nullptr);
        MainWindowFixture::TearDown();
        GetAppOption()->Print.RestoreDefaultOption(opRestoreDefault);
        GetAppOption()->ExportData.RestoreDefaultOption(opRestoreDefault);
    }
    std::shared_ptr<TExportPrintRecordingUI> UI;
};

TEST_F(MainWindowExportPrintTest, ExportToImagesFromTheMainMenu)
{
    // An unset property converts to false, so this fails just for an action that is explicitly
    // marked.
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
        // The scope is chosen explicitly, and the title checked below then has to count both pages
        // of the project.
        ExportPrintClick(d->Rad_Whole);
        if (d->Chk_OpenFolder->isChecked())
            ExportPrintClick(d->Chk_OpenFolder);
        EXPECT_EQ(d->Title(), QStringLiteral("Export to images - 2 pages exported."));
        EXPECT_FALSE(d->PreviewPicture().isNull()) << "the live picture of the open page";
        // The choices have to be complete before this click, because it starts the export and
        // closes the dialog.
        brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
    });
    ClickMainMenu(QStringLiteral("Act_ExportImages"), QStringLiteral("Mu_Export"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !UI->Alerts.isEmpty(); }, 60000));
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Image exporting is done.")});
    // One picture for each of the two pages. The names are printed on failure to show what was
    // written instead.
    EXPECT_EQ(ExportPrintPngs(out).size(), 2) << ExportPrintPngs(out).join(u',').toStdString();
    EXPECT_EQ(W->CurrentPage(), First) << "the page open before is open again";
    // This runtime option is not part of the window. If an export left it set, the effect would
    // reach beyond this export.
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")));
    EXPECT_EQ(GetAppOption()->ExportData.PicTargetDir, out) << "the choices are kept";
    EXPECT_EQ(FunctionModules()->ModalFormCount(), 0);

    // Escape leaves no files and says nothing.
    UI->Alerts.clear();
    const QString other = Dir.filePath(QStringLiteral("other"));
    // The folder goes straight into the options, so the handler can press Escape without touching
    // a field. As the folder does not exist beforehand, finding it later would mean that the
    // cancelled dialog had written something.
    GetAppOption()->ExportData.PicTargetDir = other;
    vxtest::WhenModal([](QWidget *AWidget) { QTest::keyClick(AWidget, Qt::Key_Escape); });
    ClickMainMenu(QStringLiteral("Act_ExportImages"), QStringLiteral("Mu_Export"));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(UI->Alerts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(other));
}

// With "Open folder after the exporting is done" one exported picture is
// shown selected in the desktop's file manager, and nothing else is said.
TEST_F(MainWindowExportPrintTest, OneExportedPictureIsShownSelectedInTheFileManager)
{
    brim::test::TDesktopFileManager desktop;
    ASSERT_TRUE(desktop.Failure().isEmpty()) << qPrintable(desktop.Failure());
    brim::test::TFileManagerStandIn &manager = desktop.Manager;
    const QString out = Dir.filePath(QStringLiteral("one"));
    vxtest::WhenModal([&](QWidget *AWidget) {
        auto *d = qobject_cast<TFrm_ExportImage *>(AWidget);
        ASSERT_NE(d, nullptr);
        brim::test::UserClick(d->Edt_Path, Qt::LeftButton);
        QTest::keyClick(d->Edt_Path, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->Edt_Path, out);
        ExportPrintClick(d->Rad_Selection);
        // Pages below the selected one would be exported with it. The box is unticked when it is
        // offered, so that PageCount can be 1.
        if (d->Chk_ChildPage->isVisible() && d->Chk_ChildPage->isChecked())
            ExportPrintClick(d->Chk_ChildPage);
        // The reverse of the other tests: here the box has to be ticked.
        if (!d->Chk_OpenFolder->isChecked())
            ExportPrintClick(d->Chk_OpenFolder);
        ASSERT_EQ(d->PageCount(), 1);
        brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
    });
    ClickMainMenu(QStringLiteral("Act_ExportImages"), QStringLiteral("Mu_Export"));
    // Waits for the request to the file manager, not for a message, because no message is expected
    // on this path.
    ASSERT_TRUE(QTest::qWaitFor([&manager] { return !manager.ShownItems.isEmpty(); }, 60000));
    const QStringList pngs = ExportPrintPngs(out);
    ASSERT_EQ(pngs.size(), 1);
    // The temporary folder may be reached through a symbolic link, so the path is resolved first.
    // Full encoding turns a character such as a space into %20, to match a URL that is passed on
    // in encoded form.
    const QString item = QUrl::fromLocalFile(QFileInfo(pngs.first()).canonicalFilePath()).toString(QUrl::FullyEncoded);
    // The outer list holds the requests and the inner one the items of a request, so this demands
    // one request that names one file.
    EXPECT_EQ(manager.ShownItems, QList<QStringList>{QStringList{item}});
    EXPECT_TRUE(manager.ShownFolders.isEmpty());
    EXPECT_TRUE(UI->Alerts.isEmpty()) << UI->Alerts.join(u'\n').toStdString();
}

// The picture's size where a user asks for it: a 375 x 667 phone page at the
// custom width 750 is drawn at scale 2 (750 x 1334); an empty blank page
// gives a 100 x 100 picture.
class ExportPictureSizeTest : public ExportPrintDriver
{
protected:
    // Opens no project: the test opens one for each case of its table.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UI = std::make_shared<TExportPrintRecordingUI>();
        UseProjectUI(UI);
        GetAppOption()->ExportData.RestoreDefaultOption(opRestoreDefault);
        GetAppOption()->ExportData.PicTargetDir.clear();
        ShowWindow(1400, 900);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        GetAppOption()->ExportData.RestoreDefaultOption(opRestoreDefault);
    }
    // Exports the open page into AFolder, with the custom width when given.
    void ExportOpenPage(const QString &AFolder, int ACustomWidth)
    {
        // The function runs once for each case. A message left from the case before would end the
        // wait below before this export is done.
        UI->Alerts.clear();
        bool seen = false;
        vxtest::WhenModal([&](QWidget *AWidget) {
            auto *d = qobject_cast<TFrm_ExportImage *>(AWidget);
            ASSERT_NE(d, nullptr);
            seen = true;
            brim::test::UserClick(d->Edt_Path, Qt::LeftButton);
            QTest::keyClick(d->Edt_Path, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d->Edt_Path, AFolder);
            ExportPrintClick(d->Rad_Selection);
            // Each of these boxes is clicked only if a user could do so and it is ticked. Which
            // ones are visible or enabled can depend on the kind of project, so the state is asked
            // each time.
            for (TVxCheckBox *off : {d->Chk_Shell, d->Chk_Border, d->Chk_OpenFolder})
                if (off->isVisible() && off->isEnabled() && off->isChecked())
                    ExportPrintClick(off);
            // Only the content area: an empty page has none.
            if (d->Chk_OnlyValidRect->isVisible() && !d->Chk_OnlyValidRect->isChecked())
                ExportPrintClick(d->Chk_OnlyValidRect);
            // A width of 0 means that the case leaves the scale as the dialog offers it.
            if (ACustomWidth > 0) {
                ExportPrintClick(d->Rad_ZoomCustom);
                // The field must be enabled before text is typed into it: key events sent to a
                // disabled widget would leave the old value.
                ASSERT_TRUE(d->Edt_CustomWidth->isEnabled());
                brim::test::UserClick(d->Edt_CustomWidth, Qt::LeftButton);
                QTest::keyClick(d->Edt_CustomWidth, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(d->Edt_CustomWidth, QString::number(ACustomWidth));
                // Reading the value back shows that the spin box took the number as typed. A
                // number beyond its range would not arrive unchanged.
                EXPECT_EQ(d->Edt_CustomWidth->value(), ACustomWidth);
            }
            ASSERT_EQ(d->PageCount(), 1);
            brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
        });
        ClickMainMenu(QStringLiteral("Act_ExportImages"), QStringLiteral("Mu_Export"));
        // Waits for the message and for the dialog to be gone, so the next case does not find an
        // old modal widget when it opens its own.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !UI->Alerts.isEmpty() && !QApplication::activeModalWidget(); }, 60000));
        EXPECT_TRUE(seen);
        EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Image exporting is done.")});
    }
    std::shared_ptr<TExportPrintRecordingUI> UI;
};

TEST_F(ExportPictureSizeTest, ACustomWidthScalesThePhonePageAndAnEmptyBlankPageIsAHundredSquare)
{
    // A null Size leaves out the --size argument, and a CustomWidth of 0 types no width. In the
    // first case the scale is 750 / 375 = 2, which makes the height 667 * 2 = 1334.
    const struct
    {
        const char *Platform, *Size;
        int CustomWidth;
        QSize Expected;
    } cases[] = {{"mobile", "375x667", 750, QSize(750, 1334)}, {"blank", nullptr, 0, QSize(100, 100)}};
    int n = 0;
    for (const auto &c : cases) {
        // Adds the platform to the text of any failure in this round, as the checks are the same
        // for both cases.
        SCOPED_TRACE(c.Platform);
        QStringList args{QStringLiteral("--platform"), QLatin1String(c.Platform)};
        if (c.Size)
            args << QStringLiteral("--size") << QLatin1String(c.Size);
        // The counter is raised here and used again for the folder, so the first case has Size1.bl
        // and size1. With a folder for each case, exactly one picture is expected in it.
        W = OpenNewProject(QStringLiteral("Size%1.bl").arg(++n), args);
        ASSERT_NE(W, nullptr);
        const QString out = Dir.filePath(QStringLiteral("size%1").arg(n));
        ExportOpenPage(out, c.CustomWidth);
        const QStringList pngs = ExportPrintPngs(out);
        ASSERT_EQ(pngs.size(), 1);
        EXPECT_EQ(QImage(pngs.first()).size(), c.Expected);
    }
}

TEST_F(MainWindowExportPrintTest, PrintFromTheMainMenuIntoAPdfFile)
{
    auto device = std::make_shared<TQtPrintDevice>();
    device->SetActivePrinter(PdfPrinterName());
    const QString pdf = Dir.filePath(QStringLiteral("printed.pdf"));
    // Answers the question for the file name without a file dialog. The path is captured by value,
    // because the device keeps the callback and is shared with the application through
    // SetPrintDevice.
    device->AskPdfFileName = [pdf] { return pdf; };
    SetPrintDevice(device);
    vxtest::WhenModal([](QWidget *AWidget) {
        auto *d = qobject_cast<TPrintForm *>(AWidget);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->Rad_Scope_Page->isChecked()) << "the menu entry prints the current page";
        EXPECT_EQ(d->cmb_Printer->currentText(), PdfPrinterName());
        // The menu entry opens the dialog on the current page alone. The switch to the project
        // brings the count to 2 pages.
        ExportPrintClick(d->Rad_Scope_Project);
        EXPECT_EQ(d->Lbl_PageCount->text(), QStringLiteral("2 pages"));
        d->edt_Copies->setFocus();
        // Selects the old number so that the typed one replaces it: added behind a 1 it would make
        // 12 copies.
        QTest::keyClick(d->edt_Copies, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->edt_Copies, QStringLiteral("2"));
        brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
    });
    ClickMainMenu(QStringLiteral("Act_PrintCurrentPage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(pdf); }, 60000));
    // Each copy is written out as pages of its own, so 2 pages times 2 copies make 4.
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
        // The count is 1 while the form is open and 0 after it has closed, which shows that the
        // form is entered and taken out again.
        EXPECT_EQ(FunctionModules()->ModalFormCount(), 1);
        FunctionModules()->CloseModalForms();
    });
    // The file of the first print is removed, so the check at the end tells whether this second,
    // cancelled dialog printed.
    QFile::remove(pdf);
    TAcrossAction *all = Window->Action(QStringLiteral("Act_PrintAllPages"));
    ASSERT_TRUE(all->isEnabled());
    // Started through the action itself, with no menu involved. The flag is checked right after
    // this call without a wait, so the dialog has to open and close inside it.
    all->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "closed by the function modules";
    EXPECT_EQ(FunctionModules()->ModalFormCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// A PDF print that also records every picture put on a sheet and where.
class TRecordingPdfDevice : public TQtPrintDevice
{
public:
    // Target is the rectangle on the sheet and Picture the size of the image in pixels. Their
    // ratio is the scale at which the page was printed.
    struct TSheet
    {
        QRect Target;
        QSize Picture;
    };
    void DrawImage(const QRect &ATarget, const QImage &AImage, const QRect &AClip) override
    {
        // The size is noted before the call is passed on to the base class, which does the real
        // drawing. Without that call the PDF would lack the pictures.
        Sheets << TSheet{ATarget, AImage.size()};
        TQtPrintDevice::DrawImage(ATarget, AImage, AClip);
    }
    QList<TSheet> Sheets;
};

// The print dialog's sheet is the paper's shape and shows the first page as
// it is printed (turned when auto rotation turns it, at its scale). Pages
// print their content alone, each fitted to the printable area on its own;
// the dialog offers one scale for the whole print and the frame of Export to
// images ("Form border" on a desktop page). The margin fields read "Top",
// "Bottom", "Left" and "Right".
TEST_F(MainWindowExportPrintTest, ThePreviewShowsWhatIsPrintedAndEachPageIsFittedOnItsOwn)
{
    // SetUp has already opened the project with two web pages. It is closed here, and W and First
    // are set anew, because the old pointers belonged to that project.
    Window->CloseProject(false);
    W = OpenNewProject(QStringLiteral("Desk.bl"), {QStringLiteral("--platform"), QStringLiteral("desktop"),
                                                   QStringLiteral("--size"), QStringLiteral("1200x800")});
    ASSERT_NE(W, nullptr);
    IProjectDisplay *display = Window->ProjectManager()->Display();
    First = W->CurrentPage();
    // A null result stays null through the cast, so the assertion below still catches an action
    // that made no page.
    auto *tall = static_cast<TBrimPage *>(display->ExecuteAction(paNewPage, nullptr));
    ASSERT_NE(tall, nullptr);
    // Same width as the first page but three times its height. The two shapes, 3:2 and 1:2, are
    // what makes a scale for each page differ from one common scale.
    tall->PageDocument()->SetPageSize(QSize(1200, 2400));
    display->OpenPage(First);
    ASSERT_TRUE(Window->ProjectManager()->Save());

    auto device = std::make_shared<TRecordingPdfDevice>();
    device->SetActivePrinter(PdfPrinterName());
    const QString pdf = Dir.filePath(QStringLiteral("desk.pdf"));
    device->AskPdfFileName = [pdf] { return pdf; };
    SetPrintDevice(device);
    // The values are copied out of the dialog, which is not used after its OK. The two flags start
    // as the opposite of what is expected, so a handler that did not run cannot pass for a correct
    // default.
    QRectF shownSheet, shownPicture, sheetOnControl;
    bool fittedByDefault = false, framedByDefault = true;
    QString frameText;
    QStringList marginLabels;
    // Runs one complete print with the two boxes set as asked. The recorded sheets and the file
    // are removed first, so the wait at the end is met by this run and not by the one before. The
    // defaults it notes are those of a new user in the first run alone: the dialog keeps the
    // choices afterwards.
    const auto print = [&](bool AFitEach, bool AFrame) {
        device->Sheets.clear();
        QFile::remove(pdf);
        vxtest::WhenModal([&, AFitEach, AFrame](QWidget *AWidget) {
            auto *d = qobject_cast<TPrintForm *>(AWidget);
            ASSERT_NE(d, nullptr);
            ExportPrintClick(d->Rad_Scope_Project);
            ASSERT_EQ(d->Lbl_PageCount->text(), QStringLiteral("2 pages"));
            fittedByDefault = d->chk_FitToPage->isChecked();
            framedByDefault = d->chk_DeviceFrame->isChecked();
            // Both boxes have to be within reach of the mouse, otherwise the clicks below would
            // have no effect.
            ASSERT_TRUE(brim::test::IsUserClickable(d->chk_FitToPage));
            ASSERT_TRUE(brim::test::IsUserClickable(d->chk_DeviceFrame));
            frameText = d->chk_DeviceFrame->text();
            marginLabels.clear();
            for (QWidget *edit : {static_cast<QWidget *>(d->edt_Top), static_cast<QWidget *>(d->edt_Bottom),
                                  static_cast<QWidget *>(d->edt_Left), static_cast<QWidget *>(d->edt_Right)}) {
                // The label just before each field, as the user reads it.
                QLabel *nearest = nullptr;
                // A label counts if its centre is less than 6 pixels above or below that of the
                // field and it ends left of the field. Of several, the one ending furthest right
                // wins: for a field starting at 130, a label ending at 120 beats one ending at 40.
                // Since geometry() is relative to the parent, labels and fields are compared
                // within one common parent.
                for (QLabel *l : d->findChildren<QLabel *>())
                    if (l->isVisible() && std::abs(l->geometry().center().y() - edit->geometry().center().y()) < 6 &&
                        l->geometry().right() < edit->geometry().left() &&
                        (!nearest || l->geometry().right() > nearest->geometry().right()))
                        nearest = l;
                // An empty text is added when no label is found, so the four results keep their
                // order and the comparison shows which one is missing.
                marginLabels << (nearest ? nearest->text() : QString());
            }
            if (d->chk_FitToPage->isChecked() != AFitEach)
                ExportPrintClick(d->chk_FitToPage);
            if (d->chk_DeviceFrame->isChecked() != AFrame)
                ExportPrintClick(d->chk_DeviceFrame);
            // Read after the boxes are set and before OK, so these rectangles belong to the
            // settings that are printed.
            shownSheet = d->Preview()->SheetUnits();
            shownPicture = d->Preview()->PictureUnits();
            sheetOnControl = d->Preview()->SheetOnControl();
            brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
        });
        ClickMainMenu(QStringLiteral("Act_PrintCurrentPage"));
        // Two sheets are expected: two pages and one copy, as SetUp has restored the default
        // options.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(pdf) && device->Sheets.size() == 2; }, 60000));
    };
    // The size of the content of the open page, which is the first one. The print draws it
    // enlarged by ImgScale: with a factor of 2, a content of 1200 x 800 would give a picture of
    // 2400 x 1600.
    const QSize content(qRound(W->Content()->Width()), qRound(W->Content()->Height()));
    const int quality = GetAppOption()->Print.ImgScale;
    // Undoes the turn of auto rotation for the comparison: a picture of 800 x 1200 becomes 1200 x
    // 800, and one that is already wider than high stays as it is.
    const auto upright = [](QSize APicture) {
        return APicture.width() > APicture.height() ? APicture : APicture.transposed();
    };
    // Units on the sheet for each pixel of the picture: a picture 1200 pixels wide on a target of
    // 600 gives 0.5. The cast keeps the division from being done in integers.
    const auto scaleOf = [](const TRecordingPdfDevice::TSheet &ASheet) {
        return double(ASheet.Target.width()) / ASheet.Picture.width();
    };

    // As the dialog opens: each page fitted, the page alone.
    print(true, false);
    EXPECT_TRUE(fittedByDefault);
    EXPECT_FALSE(framedByDefault);
    EXPECT_EQ(frameText, QStringLiteral("Form border"));
    EXPECT_EQ(marginLabels, (QStringList{QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Left"),
                                         QStringLiteral("Right")}));
    ASSERT_EQ(device->Sheets.size(), 2);
    // The sheet keeps the paper's shape on the screen.
    ASSERT_FALSE(shownSheet.isEmpty());
    // The control and the sheet use different units, so the ratio of width to height is compared
    // and not the sizes.
    EXPECT_NEAR(sheetOnControl.width() / sheetOnControl.height(), shownSheet.width() / shownSheet.height(), 0.01);
    const auto &first = device->Sheets.at(0), &second = device->Sheets.at(1);
    EXPECT_EQ(shownPicture.toRect(), first.Target) << "the preview shows what is printed";
    EXPECT_EQ(upright(first.Picture), content * quality) << "the page's content, no frame";
    // If the height limits both pages, sheets of height H give H / 1200 for the turned first page
    // and H / 2400 for the second, a ratio of 2. A common scale would give 1, so a difference of
    // more than 5 percent is enough.
    EXPECT_GT(std::abs(scaleOf(first) / scaleOf(second) - 1.0), 0.05) << "each page fills the sheet on its own";

    // One scale and the frame, when the user asks for them.
    print(false, true);
    ASSERT_EQ(device->Sheets.size(), 2);
    EXPECT_EQ(shownPicture.toRect(), device->Sheets.at(0).Target);
    // The first page alone is content.width() * quality wide. Anything beyond that width comes
    // from the frame.
    EXPECT_GT(upright(device->Sheets.at(0).Picture).width(), content.width() * quality) << "the frame around the page";
    // The targets are whole units, so rounding can shift each scale a little. One percent is
    // allowed for it.
    EXPECT_NEAR(scaleOf(device->Sheets.at(0)) / scaleOf(device->Sheets.at(1)), 1.0, 0.01)
        << "one scale for both pages";
}

// Printing into a PDF file proposes the project's name, not a folder's.
TEST_F(MainWindowExportPrintTest, PrintToPdfProposesTheProjectsName)
{
    auto device = std::make_shared<TQtPrintDevice>();
    device->SetActivePrinter(PdfPrinterName());
    // AskPdfFileName is left unset here, unlike in the other print tests, so that the file dialog
    // comes up.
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
            // The field is found by the object name that the file dialog of Qt gives it. If it is
            // not found, the proposed name stays empty and the comparison at the end fails.
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                proposed = name->text();
            files->reject();
        });
        // The click follows the registration of the inner handler, since the file dialog opens
        // during the print that it starts.
        brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
    });
    ClickMainMenu(QStringLiteral("Act_PrintCurrentPage"));
    // The second condition waits for both dialogs to be gone, so the handler is done with the
    // proposed name before it is compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_EQ(proposed, QStringLiteral("Exporting.pdf"));
    EXPECT_TRUE(UI->Alerts.isEmpty()) << "a cancelled file choice prints nothing and says nothing";
}

// What the editor draws only to help editing (the empty Scribble's frame
// and hint, the empty Image carousel's dashed box and hint, the Hot spot's
// tint) stays out of what is exported, as it stays out of the preview.
class ExportLooksTest : public ExportPrintDriver
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The test with F5 needs a controller that can run the preview. The factory is registered
        // before the window is shown and the project opens.
        RegisterPreviewControllerFactory(&CreateBrimPreviewController);
        // Pictures are compared pixel by pixel, so animations must not move with the real time
        // that passes between two of them.
        AniClock().SetVirtual(true);
        UI = std::make_shared<TExportPrintRecordingUI>();
        UseProjectUI(UI);
        GetAppOption()->ExportData.PicTargetDir.clear();
        ShowWindow(1400, 900);
    }
    void TearDown() override
    {
        // A failed assertion between F5 and Escape leaves the test with the preview still running.
        // It is stopped here while the window still exists. The factory and the clock, which are
        // shared with other tests, are reset after that.
        if (Window && Window->PreviewController() && Window->PreviewController()->IsStarted())
            Window->StopPreview();
        MainWindowFixture::TearDown();
        RegisterPreviewControllerFactory({});
        AniClock().SetVirtual(false);
    }
    // A null image counts as empty. The conversion gives each pixel an alpha value, and the search
    // ends at the first one that is not fully transparent. A format without an alpha channel
    // converts to opaque pixels and therefore counts as drawn.
    static bool DrawsNothing(const QImage &AImage)
    {
        if (AImage.isNull())
            return true;
        const QImage a = AImage.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (qAlpha(a.pixel(x, y)) != 0)
                    return false;
        return true;
    }
    // Every component below the group, groups before their children.
    static void Walk(TBrimGroup *AGroup, QList<TBrimComponent *> &AOut)
    {
        // Appends to the list and does not empty it, which the recursion relies on. A component
        // that is not a group gives null in the cast and ends the descent there.
        for (TBrimComponent *c : AGroup->Items()) {
            AOut << c;
            if (auto *g = dynamic_cast<TBrimGroup *>(c))
                Walk(g, AOut);
        }
    }
    // The export picture of each component (as the HTML package takes it)
    // and its picture while the page is in preview; the types whose two
    // pictures differ, with their count of differing pixels.
    QStringList ExportDiffersFromPreview(const QString &AWhat)
    {
        // The three lists run in step: index i is the same component in each of them. That is why
        // the components are collected once and both series of pictures follow the same order.
        QList<TBrimComponent *> coms;
        Walk(W->RootGroup(), coms);
        QList<QImage> exported;
        for (TBrimComponent *c : std::as_const(coms))
            exported << TExportBitmapUtil::SnapBitmap(c, 1.0f);
        // Preview is switched on once for the whole page, after the editor pictures are taken, and
        // off again before the comparison. The page is thus back in its editing state when the
        // function returns.
        W->SetIsPreview(true);
        QList<QImage> previewed;
        for (TBrimComponent *c : std::as_const(coms))
            previewed << TExportBitmapUtil::SnapBitmap(c, 1.0f);
        W->SetIsPreview(false);
        QStringList differing;
        // Entries look like "empty HotSpot (12)". The pictures are saved just for a component that
        // differs, and the caller decides when to fail, so one run can report the differences of
        // several types.
        for (qsizetype i = 0; i < coms.size(); ++i) {
            QImage diff;
            // A component that draws nothing either way (a drop-down's closed
            // list) may measure differently: there is nothing to compare.
            const int n = DrawsNothing(exported[i]) && DrawsNothing(previewed[i])
                              ? 0
                              : brim::test::DifferingPixels(exported[i].convertToFormat(QImage::Format_ARGB32),
                                                            previewed[i].convertToFormat(QImage::Format_ARGB32), 24, &diff);
            if (n != 0) {
                differing << QStringLiteral("%1 %2 (%3)").arg(AWhat, coms[i]->TypeID()).arg(n);
                QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
                exported[i].save(QStringLiteral(BRIM_SCREENSHOT_DIR "/export-look-%1-%2-export.png").arg(AWhat, coms[i]->TypeID()));
                previewed[i].save(QStringLiteral(BRIM_SCREENSHOT_DIR "/export-look-%1-%2-preview.png").arg(AWhat, coms[i]->TypeID()));
            }
        }
        return differing;
    }
    std::shared_ptr<TExportPrintRecordingUI> UI;
};

TEST_F(ExportLooksTest, DroppedScribbleCarouselAndHotSpotExportAsThePreviewShowsThem)
{
    W = OpenNewProject(QStringLiteral("Looks.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
    ASSERT_NE(W, nullptr);
    auto *view = qobject_cast<QGraphicsView *>(Window->PageWorkView());
    ASSERT_NE(view, nullptr);
    const QList<std::pair<QString, QPointF>> drops{{QStringLiteral("Graffiti"), QPointF(60, 60)},
                                                    {QStringLiteral("ImageCarousel"), QPointF(60, 320)},
                                                    {QStringLiteral("HotSpot"), QPointF(360, 60)}};
    for (const auto &[type, at] : drops) {
        // The number of items before the drop is the reference for the wait: a drop has arrived
        // when there is one more.
        const qsizetype before = W->RootGroup()->Items().size();
        ASSERT_TRUE(DragFromDrawer(type, brim::test::PreviewViewportPoint(W, at))) << type.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return W->RootGroup()->Items().size() == before + 1; }, 60000))
            << type.toStdString();
    }
    // Where each lies (the preview builds the page anew).
    QList<std::pair<QString, QRect>> dropped;
    // toAlignedRect gives the smallest whole-number rectangle around the bounds, so no edge is
    // lost: from 60.5 to 160.5 it covers 60 to 161. Type and rectangle are kept as values because
    // the components themselves may not be there after the preview.
    for (TBrimComponent *c : W->RootGroup()->Items())
        dropped << std::make_pair(c->TypeID(), c->BoundsRect().toAlignedRect());
    // A white sheet behind the page makes both pictures comparable.
    const QString out = Dir.filePath(QStringLiteral("looks"));
    vxtest::WhenModal([&](QWidget *AWidget) {
        auto *d = qobject_cast<TFrm_ExportImage *>(AWidget);
        ASSERT_NE(d, nullptr);
        brim::test::UserClick(d->Edt_Path, Qt::LeftButton);
        QTest::keyClick(d->Edt_Path, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->Edt_Path, out);
        if (d->Chk_OpenFolder->isChecked())
            ExportPrintClick(d->Chk_OpenFolder);
        if (d->Chk_Transparent->isChecked())
            ExportPrintClick(d->Chk_Transparent);
        // With this box off the picture holds the whole page, not its content area alone. The
        // rectangles taken from the page then fit the picture without an offset.
        if (d->Chk_OnlyValidRect->isChecked())
            ExportPrintClick(d->Chk_OnlyValidRect);
        brim::test::UserClick(d->Btn_OK, Qt::LeftButton);
    });
    ClickMainMenu(QStringLiteral("Act_ExportImages"), QStringLiteral("Mu_Export"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !UI->Alerts.isEmpty(); }, 60000));
    ASSERT_EQ(UI->Alerts, QStringList{QStringLiteral("Image exporting is done.")});
    const QStringList pngs = ExportPrintPngs(out);
    // The project has a single page, so one file is expected and it can be taken without looking
    // at its name.
    ASSERT_EQ(pngs.size(), 1) << pngs.join(u',').toStdString();
    const QImage exported = QImage(pngs.first()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(exported.isNull());

    ASSERT_NE(StartPreviewWithF5(view), nullptr);
    // The frame is taken while the preview runs and Escape follows at once. The null check waits
    // until after that, so a failed picture does not leave the preview open.
    const QImage shown = brim::test::PreviewPageFrame(W);
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_FALSE(shown.isNull());
    QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    exported.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/export-look-page-exported.png"));
    shown.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/export-look-page-preview.png"));
    for (const auto &[type, r] : dropped) {
        // QImage::copy fills the parts outside the image with zero pixels. A rectangle reaching
        // beyond one of the pictures would then compare filling and not content.
        ASSERT_TRUE(exported.rect().contains(r)) << type.toStdString();
        ASSERT_TRUE(shown.rect().contains(r)) << type.toStdString();
        QImage diff;
        // Both pieces are cut with the same rectangle, so they have the same size and differ in
        // content alone.
        const int n = brim::test::DifferingPixels(exported.copy(r), shown.copy(r), 24, &diff);
        if (n != 0) {
            exported.copy(r).save(QStringLiteral(BRIM_SCREENSHOT_DIR "/export-look-%1-exported.png").arg(type));
            shown.copy(r).save(QStringLiteral(BRIM_SCREENSHOT_DIR "/export-look-%1-preview.png").arg(type));
        }
        // Does not stop the loop, so all three types are checked and reported in one run.
        EXPECT_EQ(n, 0) << type.toStdString() << " is exported unlike the preview shows it";
    }
}

// Every type of the catalogue, as the drawer makes it (empty) and as the
// gallery project holds it (filled): its export picture is its preview picture.
TEST_F(ExportLooksTest, EveryTypeExportsAsThePreviewDrawsIt)
{
    W = OpenNewProject(QStringLiteral("Catalogue.bl"), {QStringLiteral("--platform"), QStringLiteral("blank")});
    ASSERT_NE(W, nullptr);
    QStringList made;
    // The position moves down by 20 for each component that is made, so the first lies at 20 and
    // the second at 40. A refused type takes no place. Overlaps do not matter, as a picture is
    // taken of each component on its own.
    double y = 20;
    for (const QString &type : BrimFactory->BuiltTypeIDs()) {
        // Types that the page itself refuses are skipped before anything is created.
        if (!W->RootGroup()->AcceptsChildType(type))
            continue;
        try {
            if (W->RootGroup()->CreateNewCom(type, QPointF(20, y), false, QString())) {
                made << type;
                y += 20;
            }
        } catch (const std::exception &) {
            // A type the page does not take on its own (an item of a list).
        }
    }
    // Guards the test itself: if creation failed for most types, the comparison below would find
    // no difference and pass without having tested much.
    ASSERT_GT(made.size(), 100) << "the catalogue's types";
    // The result is collected and not checked yet, so a difference among the empty types does not
    // hide those in the gallery.
    QStringList differing = ExportDiffersFromPreview(QStringLiteral("empty"));

    const QString gallery = Dir.filePath(QStringLiteral("gallery.bl"));
    // Works on a copy in the folder of the test, so that nothing done to the opened project can
    // reach the fixture.
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/basic/fixtures/gallery.bl"), gallery));
    // QFile::copy takes over the permissions of the source, so a copy of a read-only fixture would
    // be read-only too.
    QFile::setPermissions(gallery, QFile::ReadOwner | QFile::WriteOwner);
    Window->CloseProject(false);
    ASSERT_TRUE(Window->OpenProjectFromFile(gallery, true));
    // Fetched again after the change of project, since the earlier pointer may not be valid any
    // more.
    W = Window->PageWorker();
    ASSERT_NE(W, nullptr);
    IProjectDisplay *display = Window->ProjectManager()->Display();
    for (TBrimPage *page : Window->ProjectManager()->Document()->GetAllPages()) {
        display->OpenPage(page);
        // The comparison works on whatever page W shows. Without this check a page that did not
        // open would be passed over, and another one compared in its place.
        ASSERT_EQ(W->CurrentPage(), page);
        differing += ExportDiffersFromPreview(QStringLiteral("filled"));
    }
    EXPECT_TRUE(differing.isEmpty()) << differing.join(u'\n').toStdString();
}

// Both dialogs as they look on a real display.
class ExportPrintUnderX : public ExportPrintDriver
{
protected:
    void SetUp() override
    {
        // The skip returns before the window exists, and TearDown runs all the same.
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
        // Stands before the check of Window because the device is set independently of it, and
        // resetting it does no harm after a skip.
        SetPrintDevice(nullptr);
        if (Window)
            MainWindowFixture::TearDown();
    }
    // Grabs the whole screen after a short wait for painting. It is static, so the handlers can
    // call it without capturing the test. The visibility check comes after the grab: a dialog that
    // had closed by then might be missing from the picture.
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
    // Selecting the PDF printer keeps the print dialog from depending on the printers installed on
    // the machine.
    device->SetActivePrinter(PdfPrinterName());
    SetPrintDevice(device);
    vxtest::WhenModal([](QWidget *AWidget) {
        Shoot(AWidget, "export-image-dialog.png");
        QTest::keyClick(AWidget, Qt::Key_Escape);
    });
    ClickMainMenu(QStringLiteral("Act_ExportImages"), QStringLiteral("Mu_Export"));
    // The first dialog has to be gone before the next handler is registered, otherwise that
    // handler could meet it instead of the print dialog.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 60000));
    vxtest::WhenModal([](QWidget *AWidget) {
        Shoot(AWidget, "print-dialog.png");
        QTest::keyClick(AWidget, Qt::Key_Escape);
    });
    ClickMainMenu(QStringLiteral("Act_PrintCurrentPage"));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 60000));
}

} // namespace
