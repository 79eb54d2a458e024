// The page-tree export from the main window's menu, driven with the mouse:
// the dialog comes up with its preview, the forms and the scope switch
// rebuild it, and Export writes the chosen file.
#include "MainWindowFixture.h"
#include "support/PrivateSessionBus.h"
#include "support/UserInput.h"

#include "app/FormMain.h"
#include "libs/vxcoms/VXControls.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/FormExportTree.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimProjectDisplay.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "navigation/UBrimTreeView.h"
#include "pbrimlake/export/UExportTreeDemos.h"
#include "platform/ShellLauncher.h"
#include "properties/colors/BrimColorboxs.h"
#include "vx/VxTestUtil.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {

// Stands in for the project's user interface so that messages end up in a list instead of on
// screen. Only the first argument of Ok is kept, and the tests compare the whole list, so an extra
// message makes them fail as well as a missing one.
class TExportTreeRecordingUI : public TProjectSilentUserInterface
{
public:
    void Ok(const QString &AText, const QString &) override { Alerts << AText; }
    QStringList Alerts;
};

// The open hook is a plain function and can't reach the fixture's members, so its list is a
// function-level static. It outlives each test, which is why SetUp empties it.
QStringList &ExportTreeOpened()
{
    static QStringList list;
    return list;
}

bool ExportTreeOpenHook(const QString &AUrl)
{
    ExportTreeOpened() << AUrl;
    return true;
}

// Clicks 6 pixels in from the left edge at half height, so a box 20 high is hit at (6, 10). The
// centre of a box much wider than its label could fall on empty space beside the text.
void ExportTreeClick(QWidget *AWidget)
{
    brim::test::UserClick(AWidget, Qt::LeftButton, {}, QPoint(6, AWidget->height() / 2));
}

// visualItemRect answers in viewport coordinates, so the click has to go to the viewport and not
// to the list itself. Rows count from 0, and nothing here scrolls, so the row must already be in
// view.
void ExportTreeClickRow(QListWidget *AList, int ARow)
{
    const QRect r = AList->visualItemRect(AList->item(ARow));
    brim::test::UserClick(AList->viewport(), Qt::LeftButton, {}, r.center());
}

class MainWindowExportTreeTest : public brim::test::MainWindowFixture
{
protected:
    // Sets the export options before any dialog opens, because the dialog writes the user's
    // choices back to them and the tests rely on known starting ticks. The project then gets a
    // folder Shop holding Cart, and a page Secret marked as not shown.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UI = std::make_shared<TExportTreeRecordingUI>();
        UseProjectUI(UI);
        ExportTreeOpened().clear();
        brim::platform::SetOpenHookForTests(&ExportTreeOpenHook);
        GetAppOption()->ExportData.TreeExportScope = esWhole;
        GetAppOption()->ExportData.IsTreeAfterOpenFile = true;
        GetAppOption()->ExportData.IsTreeAfterOpenFolder = false;
        GetAppOption()->ExportData.IsShowHideNode = true;
        ShowWindow(1400, 900);
        ASSERT_NE(OpenNewProject(QStringLiteral("TreeExport.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}),
                  nullptr);
        TBrimDocument *doc = Window->ProjectManager()->Document();
        TBrimModule *folder = doc->AddModule(doc->MainModule(), QStringLiteral("Shop"));
        doc->AddPage(folder, QStringLiteral("Cart"));
        doc->AddPage(doc->MainModule(), QStringLiteral("Secret"))->SetIsShowNode(false);
        // The pages were added straight to the document, so the project tree is loaded again to
        // take them in.
        Window->ProjectManager()->Display()->LoadProject(false);
    }
    void TearDown() override
    {
        // The callbacks set by the tests capture their local variables by reference, so they must
        // not stay installed once a test has returned.
        FunctionModules()->OnExportTreeForm = nullptr;
        brim::platform::SetOpenHookForTests(nullptr);
        MainWindowFixture::TearDown();
    }
    // Walks the real menus with the mouse, waiting for each to show before asking where its
    // entries lie. Tests register their WhenModal handler before calling this, since the last
    // click brings up the dialog. An ASSERT that fails in here leaves only this helper; the test's
    // own wait then has to notice.
    void ClickExportTreeEntry()
    {
        QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
        brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
        QMenu *sub = Window->Menu(QStringLiteral("Mu_Export"));
        // A submenu appears in its parent as its menuAction, so the parent menu is the one to ask
        // for the rectangle.
        const QRect r = main->actionGeometry(sub->menuAction());
        QTest::mouseMove(main, r.center());
        brim::test::UserClick(main, Qt::LeftButton, {}, r.center());
        ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 60000));
        QAction *entry = Window->Action(QStringLiteral("Act_ExportTree"));
        ASSERT_TRUE(entry->isEnabled());
        const QRect e = sub->actionGeometry(entry);
        QTest::mouseMove(sub, e.center());
        brim::test::UserClick(sub, Qt::LeftButton, {}, e.center());
    }
    // Shared with the fixture through UseProjectUI; the test keeps its own pointer to read the
    // alerts.
    std::shared_ptr<TExportTreeRecordingUI> UI;
};

TEST_F(MainWindowExportTreeTest, MenuOpensTheDialogAndExportWritesTheChosenForm)
{
    ASSERT_FALSE(Window->Action(QStringLiteral("Act_ExportTree"))->property("unavailable").toBool());
    const QString target = Dir.filePath(QStringLiteral("tree.csv"));
    QString filter, proposed;
    // Replaces the dialog's file chooser with one that returns the target at once and notes what
    // it was offered. The captured locals belong to the test body, which waits for the dialog to
    // close before it reads them.
    FunctionModules()->OnExportTreeForm = [&](TFrm_ExportTree *AForm) {
        AForm->ChooseSaveFile = [&](const QString &AFilter, const QString &AName) {
            filter = AFilter;
            proposed = AName;
            return target;
        };
    };
    // Without this flag the wait below could pass before the dialog had ever appeared, as there is
    // no modal widget then either.
    bool seen = false;
    vxtest::WhenModal([&](QWidget *AWidget) {
        auto *d = qobject_cast<TFrm_ExportTree *>(AWidget);
        ASSERT_NE(d, nullptr);
        seen = true;
        // The tree view comes first, built for the whole project.
        EXPECT_EQ(d->Lst_Type->currentRow(), 0);
        EXPECT_TRUE(d->Lab_DemoInfo->text().startsWith(QStringLiteral("Tree View ("))) << d->Lab_DemoInfo->text().toStdString();
        EXPECT_TRUE(d->Rect_Options->isVisible());
        // The two choices for after the export, in their own words.
        EXPECT_TRUE(d->Chk_OpenFolder->isVisible());
        EXPECT_EQ(d->Chk_OpenFolder->text(), QStringLiteral("Open folder after the exporting is done"));
        EXPECT_TRUE(d->Chk_OpenFile->isVisible());
        EXPECT_EQ(d->Chk_OpenFile->text(), QStringLiteral("Open file after the exporting is done"));
        // The mind map: clearing the background makes the preview clear.
        ExportTreeClickRow(d->Lst_Type, 1);
        // Fetched again after each change of form, because the cast also proves which kind of
        // preview is current. The pointer is then used across the background changes, so those
        // must update this preview and not replace it.
        auto *map = qobject_cast<TDiagramDemo *>(d->CurrentDemo());
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->isVisible());
        EXPECT_NE(map->Worker()->RootNode(), nullptr);
        ExportTreeClick(d->Chk_ShowBackground);
        EXPECT_EQ(map->Content()->Fill().alpha(), 0);
        EXPECT_FALSE(d->Color_background->isEnabled());
        // Ticking the box again also gives the colour box back its use for the next step.
        ExportTreeClick(d->Chk_ShowBackground);
        EXPECT_EQ(map->Content()->Fill().alpha(), 255);
        // The background's colour comes from the colour box's palette.
        ASSERT_TRUE(PickPaletteColour(d->Color_background, 0xFFFF0000u));
        // The value is ARGB: FF alpha, FF red, 00 green, 00 blue, which equals the opaque
        // QColor(0xFF, 0, 0) expected of the preview.
        EXPECT_EQ(d->Color_background->Color(), 0xFFFF0000u);
        EXPECT_EQ(map->Content()->Fill(), QColor(0xFF, 0, 0));
        d->Color_background->Close(false);

        // CSV, with the hint, and the hidden page left out once unticked.
        ExportTreeClickRow(d->Lst_Type, 3);
        EXPECT_TRUE(d->Lab_DemoInfo->text().startsWith(QStringLiteral("CSV (Can open with Excel)"))) << d->Lab_DemoInfo->text().toStdString();
        EXPECT_FALSE(d->Rect_Options->isVisible());
        auto *csv = qobject_cast<TTextDemo *>(d->CurrentDemo());
        ASSERT_NE(csv, nullptr);
        // Secret is present at first because SetUp turned IsShowHideNode on; the click below turns
        // it off.
        EXPECT_TRUE(csv->Text().contains(QStringLiteral("Secret")));
        ExportTreeClick(d->Chk_ShowHideNode);
        EXPECT_FALSE(csv->Text().contains(QStringLiteral("Secret")));
        // Each level has its own column and folders stand in brackets, so Shop is in the second
        // column and its first page, Cart, follows in the third on the same row.
        EXPECT_TRUE(csv->Text().contains(QStringLiteral(",[Shop],Cart"))) << csv->Text().toStdString();

        // One rebuild per switch of the scope.
        const int before = d->DemoBuildCount();
        ExportTreeClick(d->Rad_Sel);
        EXPECT_EQ(d->Scope(), esSelNodes);
        EXPECT_EQ(d->DemoBuildCount(), before + 1);
        ExportTreeClick(d->Rad_Whole);
        EXPECT_EQ(d->Scope(), esWhole);
        EXPECT_EQ(d->DemoBuildCount(), before + 2);

        brim::test::UserClick(d->Btn_Export, Qt::LeftButton);
        EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Export completed.")});
        // A successful export leaves the dialog up, so the test closes it itself.
        brim::test::UserClick(d->Btn_Close, Qt::LeftButton);
    });
    ClickExportTreeEntry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_EQ(filter, QStringLiteral("CSV File (*.csv)"));
    EXPECT_EQ(proposed, Window->ProjectManager()->Name() + QStringLiteral(".csv"));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    // The file begins with the UTF-8 byte order mark EF BB BF, then the main module's title in
    // brackets. The bracket also ends the last hex escape; a hex digit there would be read as part
    // of it.
    const QByteArray root = "\xEF\xBB\xBF[" + Window->ProjectManager()->Document()->MainModule()->Title().toUtf8() + "]";
    EXPECT_TRUE(data.startsWith(root)) << data.toStdString();
    EXPECT_TRUE(data.contains(",[Shop],Cart\r\n"));
    EXPECT_FALSE(data.contains("Secret"));
    // The file was opened, and the choices are kept.
    ASSERT_EQ(ExportTreeOpened().size(), 1);
    EXPECT_TRUE(ExportTreeOpened().first().endsWith(QStringLiteral("tree.csv")));
    EXPECT_FALSE(GetAppOption()->ExportData.IsShowHideNode);
    // The scope went to the selection and back, so the last choice is the one kept.
    EXPECT_EQ(GetAppOption()->ExportData.TreeExportScope, esWhole);
    EXPECT_EQ(FunctionModules()->ModalFormCount(), 0);
}

// "Current selection" starts the outline at the page chosen in the project
// tree: a page two levels deep keeps its depth, so its child is three tabs in;
// the tree view's root is that page.
TEST_F(MainWindowExportTreeTest, TheCurrentSelectionStartsAtThePageChosenInTheTree)
{
    TBrimDocument *doc = Window->ProjectManager()->Document();
    TBrimAbstractNode *cart = nullptr;
    for (TBrimAbstractNode *n : doc->MainModule()->GetAllVisibleNodes(false))
        if (n->Title() == QStringLiteral("Cart"))
            cart = n;
    ASSERT_NE(cart, nullptr);
    doc->AddPage(cart, QStringLiteral("Receipt"));
    // Cart and its parent are both opened before the reload, so that the rows down to Receipt can
    // show in the tree.
    cart->SetIsExpanded(true);
    cart->ParentNode()->SetIsExpanded(true);
    Window->ProjectManager()->Display()->LoadProject(false);
    auto *tree = dynamic_cast<TBrimTreeView *>(Window->ProjectManager()->Display());
    ASSERT_NE(tree, nullptr);
    TBrimTreeViewItem *row = tree->FindTreeViewItem(cart);
    ASSERT_NE(row, nullptr);
    const QRect r = tree->ItemRect(row);
    // A row outside the visible part would let the click miss without any other sign.
    ASSERT_TRUE(tree->viewport()->rect().contains(r.center()));
    // The click lands a sixth of the width right of the centre: for a row 120 wide that is 20
    // pixels, still well inside its half width of 60.
    brim::test::UserClick(tree->viewport(), Qt::LeftButton, {}, r.center() + QPoint(r.width() / 6, 0));
    // The dialog takes its scope from this selection, so the row must be the only one selected
    // before the menu is opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->MultiSelected() == TBrimTreeItems{row}; }, 60000));

    bool seen = false;
    vxtest::WhenModal([&](QWidget *AWidget) {
        auto *d = qobject_cast<TFrm_ExportTree *>(AWidget);
        ASSERT_NE(d, nullptr);
        seen = true;
        ExportTreeClick(d->Rad_Sel);
        ASSERT_EQ(d->Scope(), esSelNodes);
        auto *view = qobject_cast<TDiagramDemo *>(d->CurrentDemo());
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->Worker()->RootNode(), nullptr);
        EXPECT_EQ(view->Worker()->RootNode()->Title(), cart->TitleWithIndex());
        ExportTreeClickRow(d->Lst_Type, 2);
        auto *text = qobject_cast<TTextDemo *>(d->CurrentDemo());
        ASSERT_NE(text, nullptr);
        // Counting the main module as 0, Shop is 1, Cart 2 and Receipt 3, hence three tabs. Cart
        // itself, as the starting line, has none.
        EXPECT_EQ(text->Text(), cart->TitleWithIndex() + QStringLiteral("\r\n\t\t\tReceipt\r\n"))
            << text->Text().toStdString();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    ClickExportTreeEntry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 60000));
}

// "Open folder after the exporting is done" brings the folder up with the
// written file selected in the desktop's file manager; the other choice,
// left unticked by the user, opens nothing.
TEST_F(MainWindowExportTreeTest, TheOpenFolderChoiceShowsTheWrittenFileSelected)
{
    // Lives for the whole test, since the request to show the file may arrive after the dialog has
    // closed.
    brim::test::TDesktopFileManager desktop;
    ASSERT_TRUE(desktop.Failure().isEmpty()) << qPrintable(desktop.Failure());
    brim::test::TFileManagerStandIn &manager = desktop.Manager;
    const QString target = Dir.filePath(QStringLiteral("outline.txt"));
    FunctionModules()->OnExportTreeForm = [&](TFrm_ExportTree *AForm) {
        AForm->ChooseSaveFile = [&](const QString &, const QString &) { return target; };
    };
    bool seen = false;
    vxtest::WhenModal([&](QWidget *AWidget) {
        auto *d = qobject_cast<TFrm_ExportTree *>(AWidget);
        ASSERT_NE(d, nullptr);
        seen = true;
        ExportTreeClickRow(d->Lst_Type, 2);
        ASSERT_NE(qobject_cast<TTextDemo *>(d->CurrentDemo()), nullptr);
        // A click only flips a tick, so the starting states are checked first; otherwise the
        // clicks could set the opposite choices.
        ASSERT_FALSE(d->Chk_OpenFolder->isChecked());
        ASSERT_TRUE(d->Chk_OpenFile->isChecked());
        ExportTreeClick(d->Chk_OpenFolder);
        ExportTreeClick(d->Chk_OpenFile);
        ASSERT_TRUE(d->Chk_OpenFolder->isChecked());
        ASSERT_FALSE(d->Chk_OpenFile->isChecked());
        brim::test::UserClick(d->Btn_Export, Qt::LeftButton);
        EXPECT_EQ(UI->Alerts, QStringList{QStringLiteral("Export completed.")});
        brim::test::UserClick(d->Btn_Close, Qt::LeftButton);
    });
    ClickExportTreeEntry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&manager] { return !manager.ShownItems.isEmpty(); }, 60000));
    // canonicalFilePath returns an empty string for a file that doesn't exist, so this has to hold
    // before the expected address is built.
    ASSERT_TRUE(QFileInfo::exists(target));
    // The expected item is a fully encoded file URL, in which a space in the path would read %20.
    const QString item = QUrl::fromLocalFile(QFileInfo(target).canonicalFilePath()).toString(QUrl::FullyEncoded);
    // One request carrying one item: the outer list holds the calls, the inner one the files named
    // in each.
    EXPECT_EQ(manager.ShownItems, QList<QStringList>{QStringList{item}});
    EXPECT_TRUE(manager.ShownFolders.isEmpty());
    EXPECT_TRUE(ExportTreeOpened().isEmpty()) << ExportTreeOpened().join(u'\n').toStdString();
    EXPECT_TRUE(GetAppOption()->ExportData.IsTreeAfterOpenFolder);
    EXPECT_FALSE(GetAppOption()->ExportData.IsTreeAfterOpenFile);
}

TEST_F(MainWindowExportTreeTest, AFailedSaveKeepsTheDialogOpenWithTheReason)
{
    // The folders in this path are never created, so the save can't succeed. The form is left as
    // the dialog opens with it.
    FunctionModules()->OnExportTreeForm = [this](TFrm_ExportTree *AForm) {
        AForm->ChooseSaveFile = [this](const QString &, const QString &) {
            return Dir.filePath(QStringLiteral("missing/folder/tree.png"));
        };
    };
    bool stillOpen = false;
    vxtest::WhenModal([&](QWidget *AWidget) {
        auto *d = qobject_cast<TFrm_ExportTree *>(AWidget);
        ASSERT_NE(d, nullptr);
        brim::test::UserClick(d->Btn_Export, Qt::LeftButton);
        // Read after the export click and before Escape, the only moment that tells whether the
        // failure itself closed the dialog.
        stillOpen = d->isVisible();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    ClickExportTreeEntry();
    // Waits on the alert instead of a flag, as the alert is proof that the export was tried.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !UI->Alerts.isEmpty() && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(UI->Alerts.size(), 1);
    // Only the first line is fixed; the reason after the line break is left open.
    EXPECT_TRUE(UI->Alerts.first().startsWith(QStringLiteral("Failed to save file.\n"))) << UI->Alerts.first().toStdString();
    EXPECT_TRUE(ExportTreeOpened().isEmpty());
}

} // namespace
