// The main window as a user meets it: every command of its menus does
// something or says it is not available, the outline follows page switches,
// the project tree's menu and thumbnails, masters and picture files dropped
// on the page, the status bar's zoom box, the right column's outline area,
// the idle pause of backups, the preview layout and the start page's folder.
#include "MainWindowFixture.h"
#include "dialogs/FormConfirmDlg.h"
#include "ModalDriver.h"
#include "support/UserInput.h"
#include "preview/UBrimPreviewController.h"
#include "app/FormMain.h"
#include "app/FrameLibButtonBar.h"
#include "app/FrameStartup.h"
#include "app/UOutlinePanel.h"
#include "app/UPreviewControllerIntf.h"
#include "components/basic/UBrimComExtsImage.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/VxAction.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "navigation/FrameMasterDisplay.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "options/UAppRuntimeOptions.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "talvik/TalvikOptionBase.h"
#include "platform/ShellLauncher.h"
#include "properties/UBrimControls.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QApplication>
#include <QDropEvent>
#include <QGraphicsView>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QAbstractItemView>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

using brim::test::MainWindowFixture;

// How many receivers a signal of any object has (the count is protected in
// QObject; a pointer to it taken in a subclass may be used on any object).
struct TReceiverPeek : QObject
{
    static int Count(const QObject *AObject, const char *ASignal)
    {
        return (AObject->*(&TReceiverPeek::receivers))(ASignal);
    }
};

// Every entry of a menu and of its submenus, depth first.
void CollectMenuEntries(QMenu *AMenu, QList<QAction *> &AEntries, QSet<QMenu *> &ASeen)
{
    if (!AMenu || ASeen.contains(AMenu))
        return;
    ASeen.insert(AMenu);
    for (QAction *a : AMenu->actions()) {
        AEntries << a;
        CollectMenuEntries(a->menu(), AEntries, ASeen);
    }
}

class MainWindowWiringTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // As the start-up registers it; tests with a stand-in replace it.
        RegisterPreviewControllerFactory(&CreateBrimPreviewController);
        ShowWindow(1400, 900);
    }
    void TearDown() override
    {
        brim::platform::SetOpenHookForTests(nullptr);
        RegisterPreviewControllerFactory({});
        MainWindowFixture::TearDown();
    }
    QGraphicsView *View() const { return qobject_cast<QGraphicsView *>(Window->PageWorkView()); }
    TBrimProjectTree *Tree() const
    {
        return Window->ProjectManager() ? dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display())
                                        : nullptr;
    }
    // A new web project whose page holds three buttons.
    TBrimPageWorker *OpenButtonsProject(const QString &AName)
    {
        TBrimPageWorker *worker =
            OpenNewProject(AName, {QStringLiteral("--platform"), QStringLiteral("web")});
        if (!worker)
            return nullptr;
        for (int i = 0; i < 3; ++i)
            if (!Window->InsertComFromLibrary(QStringLiteral("Button"), false, 40, 40 + 60 * i))
                return nullptr;
        worker->RootGroup()->SelNone(true);
        return worker;
    }
    // A click on the tree row of a node, through the tree's viewport.
    void ClickTreeNode(TBrimAbstractNode *ANode)
    {
        TBrimTreeViewItem *item = Tree()->FindTreeViewItem(ANode);
        ASSERT_NE(item, nullptr);
        const QRect r = Tree()->ItemRect(item);
        ASSERT_TRUE(r.isValid());
        brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // A right click as the window system delivers it (press, context menu,
    // release) at a point of a widget of the window.
    void RightClick(QWidget *AWidget, const QPoint &APos)
    {
        brim::test::UserClickThroughWindow(AWidget, Qt::RightButton, APos);
    }
    // Clicks an entry of a shown menu.
    static void ClickEntry(QMenu *AMenu, QAction *AEntry)
    {
        ASSERT_TRUE(AMenu->isVisible());
        const QRect r = AMenu->actionGeometry(AEntry);
        ASSERT_TRUE(r.isValid());
        brim::test::UserClick(AMenu, Qt::LeftButton, {}, r.center());
    }
};

// ---------------------------------------------------------------- every command

TEST_F(MainWindowWiringTest, EveryActionAndMenuEntryIsConnectedOrMarkedUnavailable)
{
    // Built without a project: every connection is made with the window.
    QList<QAction *> entries;
    for (TAcrossAction *a : Window->Actions())
        entries << a;
    QSet<QMenu *> seen;
    for (QMenu *menu : Window->findChildren<QMenu *>())
        CollectMenuEntries(menu, entries, seen);
    QStringList idle;
    QStringList byDesign;
    for (QAction *a : entries) {
        if (a->isSeparator() || a->menu())
            continue;
        // What is left after the receivers the kit adds itself: each menu
        // holding the entry, its action group and the window's update request.
        int own = 0;
        for (QObject *o : a->associatedObjects())
            own += qobject_cast<QMenu *>(o) ? 1 : 0;
        own += a->actionGroup() ? 1 : 0;
        if (QObject::disconnect(a, &QAction::triggered, Window.get(), &TFrm_Main::RequestActionUpdate)) {
            ++own;
            QObject::connect(a, &QAction::triggered, Window.get(), &TFrm_Main::RequestActionUpdate);
        }
        const bool connected = TReceiverPeek::Count(a, SIGNAL(triggered(bool))) > own ||
                               TReceiverPeek::Count(a, SIGNAL(toggled(bool))) > 0;
        if (connected || a->property("unavailable").toBool())
            continue;
        if (a->property("idleByDesign").toBool()) {
            byDesign << a->objectName();
            continue;
        }
        idle << (a->objectName().isEmpty() ? QStringLiteral("\"") + a->text() + QStringLiteral("\"") : a->objectName()) +
                    QStringLiteral(" in ") + (a->parent() ? a->parent()->objectName() : QString());
    }
    idle.removeDuplicates();
    EXPECT_GT(entries.size(), 150) << "the walk reached the menus";
    EXPECT_TRUE(idle.isEmpty()) << idle.join(QStringLiteral(", ")).toStdString();
    // Only the commands that do nothing by design go without a task.
    byDesign.removeDuplicates();
    byDesign.sort();
    EXPECT_EQ(byDesign, (QStringList{"Act_EnterpriseTeam", "Act_ShowPropWindow", "Mu_ProjectImportPicturePages",
                                     "Mu_TeamManager"}));

    // The README's "What does not work yet" names exactly the marked commands.
    QSet<QString> marked;
    for (QAction *a : entries)
        if (a->property("unavailable").toBool())
            marked.insert(a->objectName());
    const QString readme = QString::fromUtf8(brim::test::ReadFile(QStringLiteral(BRIM_TESTS_DIR "/../README.md")));
    const qsizetype from = readme.indexOf(QStringLiteral("## What does not work yet"));
    ASSERT_GE(from, 0);
    QSet<QString> listed;
    const QRegularExpression name(QStringLiteral("`((?:Act|Mu)_[A-Za-z0-9_]+)`"));
    for (auto it = name.globalMatch(readme.mid(from)); it.hasNext();)
        listed.insert(it.next().captured(1));
    QStringList missing = QStringList(marked.begin(), marked.end());
    missing.removeIf([&listed](const QString &n) { return listed.contains(n); });
    QStringList extra = QStringList(listed.begin(), listed.end());
    extra.removeIf([&marked](const QString &n) { return marked.contains(n); });
    EXPECT_TRUE(missing.isEmpty()) << "not in the README: " << missing.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(extra.isEmpty()) << "in the README but usable: " << extra.join(QStringLiteral(", ")).toStdString();
}

TEST_F(MainWindowWiringTest, ToolbarMenusShowNoEmptyRows)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("Menus.bl")), nullptr);
    // Every row of a shown menu has a text; separators never follow each other.
    auto checkRows = [](QMenu *AMenu) {
        bool lastWasSeparator = true;
        int rows = 0;
        for (QAction *a : AMenu->actions()) {
            if (!a->isVisible() || AMenu->actionGeometry(a).isEmpty())
                continue;
            if (a->isSeparator()) {
                EXPECT_FALSE(lastWasSeparator) << AMenu->objectName().toStdString() << " before "
                                               << a->objectName().toStdString();
                lastWasSeparator = true;
                continue;
            }
            ++rows;
            lastWasSeparator = false;
            EXPECT_FALSE(a->text().trimmed().isEmpty())
                << AMenu->objectName().toStdString() << ": " << a->objectName().toStdString();
        }
        return rows;
    };
    QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
    brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
    EXPECT_GT(checkRows(main), 10);
    main->close();
    // The menu beside the preview and sync buttons.
    QMenu *sync = Window->Menu(QStringLiteral("Pop_ProjectSync"));
    brim::test::UserClick(Window->Control(QStringLiteral("Btn_SyncMenu")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sync] { return sync->isVisible(); }, 60000));
    EXPECT_GT(checkRows(sync), 0);
    for (QAction *a : sync->actions())
        if (a->isVisible() && !a->isSeparator()) {
            EXPECT_FALSE(a->toolTip().isEmpty()) << a->objectName().toStdString();
        }
    sync->close();
}

// ---------------------------------------------------------------- project tree, outline, project panel

TEST_F(MainWindowWiringTest, TheTreeShowsThumbnailsAndItsMenuAndTheOutlineAndButtonsFollowEveryPage)
{
    GetAppOption()->Project.IsShowPageThumb = true;
    TBrimPageWorker *worker = OpenButtonsProject(QStringLiteral("Tree.bl"));
    ASSERT_NE(worker, nullptr);
    TBrimDocument *doc = Window->ProjectManager()->Document();
    TBrimPage *home = worker->CurrentPage();

    // Resting on the open page's row shows its thumbnail beside the tree.
    TPageZoomer *zoomer = Tree()->PageZoomer();
    ASSERT_NE(zoomer, nullptr);
    EXPECT_EQ(zoomer->window(), Window.get()) << "the thumbnail shows inside the main window";
    const QPoint row = Tree()->ItemRect(Tree()->FindTreeViewItem(home)).center();
    QTest::mouseMove(Tree()->viewport(), row + QPoint(0, 1));
    QTest::mouseMove(Tree()->viewport(), row);
    ASSERT_TRUE(QTest::qWaitFor([zoomer] { return zoomer->isVisible(); }, 60000));
    EXPECT_FALSE(home->Thumb().isNull());
    EXPECT_GT(zoomer->x(), Tree()->mapTo(Window.get(), QPoint(0, 0)).x());
    QTest::mouseMove(Window->PageWorkView(), Window->PageWorkView()->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([zoomer] { return !zoomer->isVisible(); }, 60000)) << "leaving the tree hides it";

    // A right click on the row pops the page menu up; its entry acts on that row.
    QMenu *menu = Window->Menu(QStringLiteral("Pop_Projects"));
    RightClick(Tree()->viewport(), row);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
    EXPECT_EQ(Tree()->MultiSelected(), TBrimTreeItems{Tree()->FindTreeViewItem(home)});
    QAction *clone = Window->MenuEntry(QStringLiteral("Mu_ProjectClone"));
    EXPECT_TRUE(clone->isEnabled());
    EXPECT_FALSE(Window->MenuEntry(QStringLiteral("Mu_ProjectLockPage"))->isVisible()) << "a personal project";
    ClickEntry(menu, clone);
    EXPECT_FALSE(menu->isVisible());
    const QList<TBrimPage *> pages = doc->GetAllPages();
    ASSERT_EQ(pages.size(), 2);

    // Clicks on the rows: the outline lists each page's components and the
    // panel's move buttons follow the row chosen.
    TFrame_ProjectPanel *panel = Window->MainProjectPanel();
    for (const auto &[page, up, down] :
         {std::tuple{pages[1], true, false}, std::tuple{pages[0], false, true}, std::tuple{pages[1], true, false}}) {
        ClickTreeNode(page);
        ASSERT_EQ(worker->CurrentPage(), page);
        const int components = int(worker->RootGroup()->Items().size());
        EXPECT_EQ(components, 3);
        EXPECT_TRUE(QTest::qWaitFor([&] { return OutlinePanelRowCount(Window->OutlineTree()) == components; }, 60000))
            << page->Title().toStdString() << ": " << OutlinePanelRowCount(Window->OutlineTree()) << " rows";
        const bool upEnabled = up;
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->Btn_ProjectMoveUp->isEnabled() == upEnabled; }, 60000))
            << page->Title().toStdString();
        EXPECT_EQ(panel->Btn_ProjectMoveDown->isEnabled(), down) << page->Title().toStdString();
    }
}

// Ctrl+S typed at once after an edit saves it: the command's state used to
// follow the edit only on the next turn of the event loop, and the key found
// Save still switched off.
TEST_F(MainWindowWiringTest, CtrlSRightAfterAnEditSavesIt)
{
    TBrimPageWorker *worker = OpenButtonsProject(QStringLiteral("Quick.bl"));
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->ProjectManager()->CanSave(); }, 60000));
    TBrimComponent *button = worker->RootGroup()->Items().first();
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {},
                          View()->mapFromScene(button->mapToScene(button->boundingRect().center())));
    ASSERT_EQ(worker->RootGroup()->SelItems(), QList<TBrimComponent *>{button});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->Action(QStringLiteral("Act_ProjectSave"))->isEnabled(); }, 60000));
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const float x = button->X();
    // No turn of the event loop between the two keys, as when typed quickly.
    QTest::keyClick(focus, Qt::Key_Right);
    ASSERT_EQ(button->X(), x + 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Window->ProjectManager()->CanSave()) << "the moved button waits unsaved";
    // The shown page keeps its elements as text through the open and the
    // save (its tree and its components never meet), and the text holds the move.
    TBrimPageDocument *doc = worker->CurrentPage()->PageDocument();
    EXPECT_TRUE(doc->IsControlsParked());
    const QByteArray id = button->ID().toUtf8();
    const pugi::xml_node saved = doc->ControlsData().find_child_by_attribute("controlID", id.constData());
    EXPECT_EQ(ReadAttrInt(saved, QStringLiteral("x")), qRound(x + 1));
}

// The library panel's maximise button gives the libraries the left column's
// height, not more: the window kept growing past the screen and its status
// bar went out of sight.
TEST_F(MainWindowWiringTest, MaximisingTheLibrariesKeepsTheWindowsSize)
{
    ASSERT_NE(OpenButtonsProject(QStringLiteral("Libs.bl")), nullptr);
    TFrame_LibButtonBar *bar = Window->LibsButtonBar();
    QWidget *libs = Window->Lay_Libs;
    const QSize window = Window->size();
    const int normal = libs->height();
    // Maximised, then back as it was (the state is kept for later windows).
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        const int before = libs->height();
        ASSERT_TRUE(brim::test::UserClick(bar->Rect_Layout));
        ASSERT_TRUE(QTest::qWaitFor([&] { return libs->height() != before; }, 60000));
        EXPECT_EQ(Window->size(), window);
        QWidget *status = Window->Rect_StatusBar;
        EXPECT_TRUE(Window->rect().contains(QRect(status->mapTo(Window.get(), QPoint(0, 0)), status->size())));
        EXPECT_LE(libs->mapTo(Window.get(), QPoint(0, libs->height())).y(), Window->height());
    }
    EXPECT_EQ(libs->height(), normal);
}

// ---------------------------------------------------------------- canvas menus, pictures, masters, files

class MainWindowCanvasTest : public MainWindowWiringTest
{
protected:
    // The point of the view's viewport over a component's centre.
    QPoint ViewPointOf(TBrimComponent *ACom) const
    {
        return View()->mapFromScene(ACom->mapToScene(ACom->boundingRect().center()));
    }
    // Right-clicks a component (or, without one, an empty part of the page)
    // and waits for the menu.
    QMenu *RightClickCanvas(const QPoint &AViewportPos, const char *AMenu)
    {
        RightClick(View()->viewport(), AViewportPos);
        QMenu *menu = Window->Menu(QLatin1String(AMenu));
        return QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000) ? menu : nullptr;
    }
    // A red shape with a button over part of it, on a web page.
    void ShapeUnderButton()
    {
        ASSERT_NE(OpenNewProject(QStringLiteral("Canvas.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}), nullptr);
        Shape = Window->InsertComFromLibrary(QStringLiteral("Shape"), false, 40, 40);
        ASSERT_NE(Shape, nullptr);
        Shape->SetSize(300, 200);
        ASSERT_TRUE(Shape->setProperty("Color", quint32(0xFFFF0000)));
        Button = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 100, 100);
        ASSERT_NE(Button, nullptr);
        Window->PageWorker()->RootGroup()->SelNone(true);
    }
    static int RedPixels(const QImage &AImage)
    {
        int n = 0;
        const QImage img = AImage.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.alpha() > 200 && c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
            }
        return n;
    }
    TBrimComponent *Shape = nullptr;
    TBrimComponent *Button = nullptr;
};

TEST_F(MainWindowCanvasTest, SelectionPicturesAndMasterThumbnailsHoldTheSelectionAloneAndMastersDragOntoThePage)
{
    ShapeUnderButton();
    TBrimGroup *root = Window->PageWorker()->RootGroup();
    QMenu *menu = RightClickCanvas(ViewPointOf(Button), "Pop_coms");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(root->SelItems(), QList<TBrimComponent *>{Button});
    QString file = Dir.filePath(QStringLiteral("button.png"));
    Window->OnAskSaveFileName = [&file](const QString &AProposed) {
        EXPECT_TRUE(AProposed.endsWith(QLatin1String(".png")));
        return file;
    };
    ClickEntry(menu, Window->Action(QStringLiteral("Act_SaveAsComsToImage")));
    const QImage saved(file);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(int(Button->Width()), int(Button->Height())));
    EXPECT_EQ(RedPixels(saved), 0) << "the shape beneath stays out";
    // Only the button: none of the editor's frame of the selection.
    const QColor frame = QColor::fromRgba(0xFF41C7D6);
    int framePixels = 0;
    const QImage argb = saved.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            framePixels += c.alpha() > 200 && std::abs(c.red() - frame.red()) < 30 && std::abs(c.green() - frame.green()) < 30
                           && std::abs(c.blue() - frame.blue()) < 30;
        }
    EXPECT_EQ(framePixels, 0);

    // A picture that cannot be written is reported, not dropped in silence.
    file = Dir.filePath(QStringLiteral("missing/folder/button.png"));
    menu = RightClickCanvas(ViewPointOf(Button), "Pop_coms");
    ASSERT_NE(menu, nullptr);
    bool shown = false;
    QString said;
    auto driver = brim::test::DriveModal<TFrm_Dialog>(shown, [&said](TFrm_Dialog *ADlg) {
        auto *box = qobject_cast<TFrm_ConfirmDlg *>(ADlg);
        said = box ? box->Label1->text() : QString();
        brim::test::ClickReachable(ADlg->ButtonOK());
    });
    ClickEntry(menu, Window->Action(QStringLiteral("Act_SaveAsComsToImage")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(said.startsWith(QStringLiteral("Failed to save file."))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("button.png"))) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));

    // The same button made into a master: its thumbnail is the button alone.
    menu = RightClickCanvas(ViewPointOf(Button), "Pop_coms");
    ASSERT_NE(menu, nullptr);
    ClickEntry(menu, Window->Action(QStringLiteral("Act_Master")));
    TBrimDocument *doc = Window->ProjectManager()->Document();
    TBrimMasterPage *master = nullptr;
    for (TBrimAbstractNode *n : doc->MasterModule()->AllNodeItems())
        if (n->NodeDataType() == ndtMasterPageData)
            master = static_cast<TBrimMasterPage *>(n);
    ASSERT_NE(master, nullptr);
    const QImage thumb = master->Thumb();
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(RedPixels(thumb), 0);
    EXPECT_FALSE(thumb.convertToFormat(QImage::Format_ARGB32).pixelColor(thumb.rect().center()).alpha() == 0)
        << "the button itself is there";

    // The master dragged out of the master list lands where it is dropped.
    ASSERT_EQ(root->Items().size(), 2);
    const QList<TBrimComponent *> before = root->Items();
    brim::test::UserClick(Window->LibsButtonBar()->Rect_Masters, Qt::LeftButton);
    ASSERT_EQ(Window->CurrentLibType(), LtMaster);
    auto *masters = Window->findChild<TFrame_MasterDisplay *>();
    ASSERT_NE(masters, nullptr);
    TVXListBox *list = masters->Lst_Master;
    ASSERT_EQ(list->count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 60000));
    EXPECT_EQ(masters->geometry(), masters->parentWidget()->rect()) << "the list fills its area";
    // The tile takes its share of the list's width (it was a few pixels wide
    // until the panel was resized by hand).
    QWidget *tile = list->itemWidget(list->item(0));
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tile->width() >= 60; }, 60000))
        << tile->width() << " of " << list->viewport()->width();
    const QPoint from = list->visualItemRect(list->item(0)).center();
    // Press on the master, move out of the list and over the page, release.
    const QPoint target = View()->viewport()->mapTo(Window.get(), ViewPointOf(Shape) + QPoint(60, 40));
    QWidget *vp = list->viewport();
    brim::test::UserPress(vp, Qt::LeftButton, {}, from);
    QTest::mouseMove(vp, from + QPoint(10, 10));
    QTest::mouseMove(vp, vp->mapFrom(Window.get(), target) - QPoint(5, 5));
    QTest::mouseMove(vp, vp->mapFrom(Window.get(), target));
    brim::test::UserRelease(vp, Qt::LeftButton, {}, vp->mapFrom(Window.get(), target));
    ASSERT_EQ(root->Items().size(), 3);
    TBrimComponent *instance = nullptr;
    for (TBrimComponent *c : root->Items())
        if (!before.contains(c))
            instance = c;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->TypeID(), QStringLiteral("Master"));
    const QPointF dropped = root->AbsoluteToLocal(View()->mapToScene(View()->viewport()->mapFrom(Window.get(), target)));
    EXPECT_NEAR(instance->Position().x(), dropped.x(), 1.0);
    EXPECT_NEAR(instance->Position().y(), dropped.y(), 1.0);

    // Typing part of its title in the master search finds it; Return places it.
    TVxSearchEdit *search = masters->Edt_Search;
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    brim::test::UserClick(search, Qt::LeftButton, {}, search->rect().center());
    QTest::keyClicks(search, master->Title().left(3));
    ASSERT_TRUE(QTest::qWaitFor([search] { return !search->Timer()->isActive(); }, 60000));
    ASSERT_EQ(search->SearchResult().size(), 1) << master->Title().toStdString();
    EXPECT_EQ(search->SearchResult().first()->GetKey(), master->ID());
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(root->Items().size(), 4);

    // Opened again (as a restored backup is): the new project's list fills the area too.
    const QString project = Window->ProjectManager()->FileName();
    ASSERT_TRUE(Window->ProjectManager()->Save());
    ASSERT_TRUE(Window->CloseProject(true));
    ASSERT_TRUE(Window->OpenProjectFromFile(project, true));
    brim::test::UserClick(Window->LibsButtonBar()->Rect_Masters, Qt::LeftButton);
    TFrame_MasterDisplay *again = nullptr;
    for (TFrame_MasterDisplay *d : Window->findChildren<TFrame_MasterDisplay *>())
        if (d->isVisible())
            again = d;
    ASSERT_NE(again, nullptr) << "a master list shows";
    EXPECT_EQ(again->Lst_Master->count(), 1);
    EXPECT_EQ(again->geometry(), again->parentWidget()->rect());
}

// The master list in the main window: F2 on the chosen master edits its
// name (at most 50 characters; Enter without a change renames nothing, a
// trimmed new name is taken), and Delete refuses a master that a page uses,
// naming that page.
class TMasterMessagesUI : public TProjectSilentUserInterface
{
public:
    void Ok(const QString &AText, const QString &ATitle) override { Shown << (ATitle + u'|' + AText); }
    QStringList Shown;
};

TEST_F(MainWindowCanvasTest, AMasterIsRenamedWithF2AndKeptWhileAPageUsesIt)
{
    auto ui = std::make_shared<TMasterMessagesUI>();
    UseProjectUI(ui);
    ShapeUnderButton();
    QMenu *menu = RightClickCanvas(ViewPointOf(Button), "Pop_coms");
    ASSERT_NE(menu, nullptr);
    ClickEntry(menu, Window->Action(QStringLiteral("Act_Master")));
    TBrimDocument *doc = Window->ProjectManager()->Document();
    TBrimMasterPage *master = nullptr;
    for (TBrimAbstractNode *n : doc->MasterModule()->AllNodeItems())
        if (n->NodeDataType() == ndtMasterPageData)
            master = static_cast<TBrimMasterPage *>(n);
    ASSERT_NE(master, nullptr);
    brim::test::UserClick(Window->LibsButtonBar()->Rect_Masters, Qt::LeftButton);
    TFrame_MasterDisplay *masters = nullptr;
    for (TFrame_MasterDisplay *d : Window->findChildren<TFrame_MasterDisplay *>())
        if (d->isVisible())
            masters = d;
    ASSERT_NE(masters, nullptr);
    TVXListBox *list = masters->Lst_Master;
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible() && list->count() == 1; }, 60000));
    const auto choose = [list] {
        brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        return !list->selectedItems().isEmpty();
    };
    ASSERT_TRUE(choose());
    TItemRender *render = masters->ItemRender(0);
    ASSERT_NE(render, nullptr);
    QLineEdit *editor = render->EditControl();
    const QString before = master->Title();

    // Enter without a change.
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->isVisible(); }, 60000));
    EXPECT_EQ(editor->text(), before);
    EXPECT_EQ(editor->selectedText(), before);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(master->Title(), before);

    // A 51st character is not taken; a trimmed name is.
    ASSERT_TRUE(choose());
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->isVisible(); }, 60000));
    QTest::keyClicks(editor, QString(51, u'm'));
    EXPECT_EQ(editor->text(), QString(50, u'm'));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("  Header bar  "));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([master] { return master->Title() == QStringLiteral("Header bar"); }, 60000))
        << master->Title().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([masters] { return masters->ItemRender(0) != nullptr; }, 60000));
    EXPECT_EQ(masters->ItemRender(0)->TextControl()->text(), QStringLiteral("Header bar"));

    // The button became the master on its page: Delete names that page and
    // keeps the master.
    ASSERT_TRUE(std::any_of(Window->PageWorker()->RootGroup()->Items().cbegin(),
                            Window->PageWorker()->RootGroup()->Items().cend(),
                            [](TBrimComponent *c) { return c->TypeID() == QStringLiteral("Master"); }));
    TBrimPage *page = Window->PageWorker()->CurrentPage();
    ASSERT_TRUE(choose());
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(ui->Shown.size(), 1);
    EXPECT_EQ(ui->Shown.first(), QStringLiteral("Cannot remove this master.|This master is used by the following page(s): \r\n\r\n")
                                     + page->GetTreePath(QStringLiteral("/")));
    EXPECT_EQ(doc->FindMasterByID(master->ID()), master);
    EXPECT_EQ(list->count(), 1);
}

TEST_F(MainWindowCanvasTest, PictureFilesDroppedOnThePageBecomeImagesThirtyPixelsApart)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("Drop.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}), nullptr);
    QList<QUrl> urls;
    for (int i = 0; i < 3; ++i) {
        QImage picture(40 + i, 30, QImage::Format_ARGB32);
        picture.fill(QColor(0, 128, 255));
        const QString file = Dir.filePath(QStringLiteral("p%1.png").arg(i));
        ASSERT_TRUE(picture.save(file));
        urls << QUrl::fromLocalFile(file);
    }
    const QString text = Dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(brim::test::WriteFile(text, "not a picture"));
    QWidget *vp = View()->viewport();
    const QPoint at = vp->rect().center();
    auto dragEnter = [&](const QList<QUrl> &AUrls) {
        QMimeData data;
        data.setUrls(AUrls);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &enter);
        return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    };
    EXPECT_FALSE(dragEnter({QUrl::fromLocalFile(text)})) << "only pictures may be dropped";
    ASSERT_TRUE(dragEnter(urls));
    QMimeData data;
    data.setUrls(urls);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &drop);
    TBrimGroup *root = Window->PageWorker()->RootGroup();
    ASSERT_EQ(root->Items().size(), 3);
    const QPointF first = root->AbsoluteToLocal(View()->mapToScene(at));
    for (int i = 0; i < 3; ++i) {
        TBrimComponent *c = root->Items()[i];
        EXPECT_TRUE(dynamic_cast<TBrimImage *>(c)) << i;
        EXPECT_NEAR(c->Position().x(), first.x() + 30 * i, 1.0) << i;
        EXPECT_NEAR(c->Position().y(), first.y() + 30 * i, 1.0) << i;
        EXPECT_EQ(int(c->Width()), 40 + i);
    }
    EXPECT_EQ(root->SelItems().size(), 3);
}

TEST_F(MainWindowCanvasTest, TheComponentAndPageMenusRunTheirFragmentAndFillCommands)
{
    ShapeUnderButton();
    TBrimGroup *root = Window->PageWorker()->RootGroup();
    // The button out as a component fragment...
    const QString fragment = Dir.filePath(QStringLiteral("button.cx"));
    Window->OnAskSaveFileName = [&fragment](const QString &) { return fragment; };
    QMenu *menu = RightClickCanvas(ViewPointOf(Button), "Pop_coms");
    ASSERT_NE(menu, nullptr);
    ClickEntry(menu, Window->Action(QStringLiteral("Act_ExportControlFragment")));
    ASSERT_TRUE(QFileInfo(fragment).isFile());
    // ...and back in where the page menu was opened, away from both.
    Window->OnAskOpenFileName = [&fragment] { return fragment; };
    const QPoint empty = View()->mapFromScene(root->LocalToAbsolute(QPointF(600, 400)));
    menu = RightClickCanvas(empty, "Pop_WorkPageContent");
    ASSERT_NE(menu, nullptr);
    ClickEntry(menu, Window->Action(QStringLiteral("Act_ImportControlFragment")));
    ASSERT_EQ(root->Items().size(), 3);
    EXPECT_EQ(root->Items().last()->TypeID(), QStringLiteral("Button"));
    EXPECT_NEAR(root->Items().last()->Position().x(), 600, 2.0);

    // A text area's fill commands.
    TBrimComponent *area = Window->InsertComFromLibrary(QStringLiteral("TextArea"), false, 400, 40);
    ASSERT_NE(area, nullptr);
    area->SetComponentPropValue(QStringLiteral("MultilineText"), QStringLiteral("typed by hand"));
    menu = RightClickCanvas(ViewPointOf(area), "Pop_coms");
    ASSERT_NE(menu, nullptr);
    QAction *fill = Window->MenuEntry(QStringLiteral("Mu_AutoFill"));
    ASSERT_TRUE(fill->isVisible());
    QMenu *sub = Window->Menu(QStringLiteral("Mu_AutoFill"));
    ClickEntry(menu, fill);
    ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 60000));
    ClickEntry(sub, Window->MenuEntry(QStringLiteral("Mu_AutoFIllClear")));
    EXPECT_TRUE(area->GetComponentPropValue(QStringLiteral("MultilineText")).toString().isEmpty());
}

TEST_F(MainWindowCanvasTest, UnlockAllFromThePageMenuIsOneUndoStepAndAChangeToSave)
{
    ShapeUnderButton();
    TBrimGroup *root = Window->PageWorker()->RootGroup();
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(View(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(Shape->Locked() && Button->Locked());
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->PageWorker()->CurrentPage()->IsModified(); }, 60000));

    const QPoint empty = View()->mapFromScene(root->LocalToAbsolute(QPointF(600, 400)));
    QMenu *menu = RightClickCanvas(empty, "Pop_WorkPageContent");
    ASSERT_NE(menu, nullptr);
    ClickEntry(menu, Window->Action(QStringLiteral("Act_UnlockAllComs")));
    EXPECT_FALSE(Shape->Locked());
    EXPECT_FALSE(Button->Locked());
    EXPECT_TRUE(Window->PageWorker()->CurrentPage()->IsModified()) << "Ctrl+S would write nothing";
    // One Ctrl+Z locks both again.
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Shape->Locked());
    EXPECT_TRUE(Button->Locked());
}

TEST_F(MainWindowCanvasTest, EditsOnAFrozenCanvasDoNotMarkThePageChanged)
{
    ShapeUnderButton();
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
    TBrimPage *page = Window->PageWorker()->CurrentPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->IsModified(); }, 60000));
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(Button));
    ASSERT_EQ(Window->PageWorker()->RootGroup()->SelItems().size(), 1);
    // What an export or an in-place editor sets while it runs.
    TAppRuntimeOptions::SetProperties(QStringLiteral("isFreezedWorker"), true);
    QTest::keyClick(View(), Qt::Key_Right);
    TAppRuntimeOptions::SetProperties(QStringLiteral("isFreezedWorker"), false);
    EXPECT_FALSE(page->IsModified());
    QTest::keyClick(View(), Qt::Key_Right);
    EXPECT_TRUE(page->IsModified());
}

TEST_F(MainWindowCanvasTest, DroppedComponentsTakeTheCatalogueSize)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("Sizes.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}), nullptr);
    TBrimGroup *root = Window->PageWorker()->RootGroup();
    const struct {
        const char *type;
        QSizeF size;
    } cases[] = {{"Shape", {120, 100}}, {"Line", {120, 120}}};
    for (const auto &c : cases) {
        const int before = int(root->Items().size());
        const QPoint at = View()->mapFromScene(root->LocalToAbsolute(QPointF(100 + 150 * (&c - cases), 100)));
        ASSERT_TRUE(DragFromDrawer(QLatin1String(c.type), at)) << c.type;
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(root->Items().size()) == before + 1; }, 60000)) << c.type;
        EXPECT_EQ(root->Items().last()->TypeID(), QLatin1String(c.type));
        EXPECT_EQ(root->Items().last()->Size(), c.size) << c.type;
    }
}

// A line dragged from the drawer is a straight one ("As straight line"
// ticked), and one Ctrl+Z takes it away again.
TEST_F(MainWindowCanvasTest, ALineFromTheDrawerIsStraightAndOneUndoRemovesIt)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("Line.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}), nullptr);
    TBrimGroup *root = Window->PageWorker()->RootGroup();
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Line"), View()->mapFromScene(root->LocalToAbsolute(QPointF(100, 100)))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->Items().size() == 1; }, 60000));
    TBrimComponent *line = root->Items().first();
    ASSERT_EQ(line->TypeID(), QStringLiteral("Line"));
    EXPECT_EQ(line->GetComponentPropValue(QStringLiteral("IsCurved")), QVariant(true));
    QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return root->Items().isEmpty(); }, 60000)) << "the line's creation is one step";
}

// Button, Label and Shape dragged from the drawer onto a web page, Ctrl+A
// and Ctrl+G: one group of three. Their places on the page, by ID.
class MainWindowGroupDeleteTest : public MainWindowCanvasTest
{
protected:
    void GroupOfThree()
    {
        ASSERT_NE(OpenNewProject(QStringLiteral("GroupDelete.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}),
                  nullptr);
        TBrimGroup *root = Window->PageWorker()->RootGroup();
        const struct {
            const char *Type;
            QPointF At;
        } drops[] = {{"Button", {100, 100}}, {"Label", {320, 100}}, {"Shape", {100, 220}}};
        for (const auto &d : drops) {
            const int before = int(root->Items().size());
            ASSERT_TRUE(DragFromDrawer(QLatin1String(d.Type), View()->mapFromScene(root->LocalToAbsolute(d.At))))
                << d.Type;
            ASSERT_TRUE(QTest::qWaitFor([&] { return int(root->Items().size()) == before + 1; }, 60000)) << d.Type;
            Members << root->Items().last();
            Ids << Members.last()->ID();
        }
        for (TBrimComponent *c : Members)
            Places.insert(c->ID(), OnPage(c));
        View()->setFocus();
        QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(root->SelItems().size(), 3);
        QCoreApplication::processEvents();
        QTest::keyClick(View(), Qt::Key_G, Qt::ControlModifier);
        ASSERT_EQ(root->Items().size(), 1);
        Group = dynamic_cast<TBrimGroup *>(root->Items().first());
        ASSERT_NE(Group, nullptr);
        ASSERT_EQ(Group->Items(), Members);
        GroupID = Group->ID();
    }
    // A component's rectangle in page coordinates.
    QRectF OnPage(TBrimComponent *ACom) const
    {
        TBrimGroup *root = Window->PageWorker()->RootGroup();
        return QRectF(root->AbsoluteToLocal(ACom->LocalToAbsolute(QPointF(0, 0))), ACom->Size());
    }
    // The page as it stands: one visible group holding the three members at
    // their places, none of them anywhere else.
    void ExpectTheGroupOfThree(const char *AWhen)
    {
        SCOPED_TRACE(AWhen);
        TBrimGroup *root = Window->PageWorker()->RootGroup();
        ASSERT_EQ(root->Items().size(), 1);
        auto *group = dynamic_cast<TBrimGroup *>(root->Items().first());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->TypeID(), QStringLiteral("__group__"));
        EXPECT_EQ(group->ID(), GroupID);
        EXPECT_TRUE(group->Visible());
        QStringList ids;
        for (TBrimComponent *c : group->Items()) {
            ids << c->ID();
            EXPECT_TRUE(Places.contains(c->ID())) << c->TypeID().toStdString();
            EXPECT_EQ(OnPage(c), Places.value(c->ID())) << c->TypeID().toStdString();
            EXPECT_TRUE(c->Visible());
        }
        EXPECT_EQ(ids, Ids);
        // Outside its edit mode the group is just as large as its children.
        if (!group->IsEditing())
            EXPECT_EQ(OnPage(group), Places.value(Ids[0]).united(Places.value(Ids[1])).united(Places.value(Ids[2])));
    }
    QList<TBrimComponent *> Members;
    QStringList Ids;
    QHash<QString, QRectF> Places;
    TBrimGroup *Group = nullptr;
    QString GroupID;
};

// Two of a group's three children deleted (double click into the group,
// click, Shift+click, Delete): the group goes and the third stays on the page;
// one Ctrl+Z brings both back and the group around all three, as they were,
// and that is what Ctrl+S writes.
TEST_F(MainWindowGroupDeleteTest, OneUndoBringsBackTwoDeletedChildrenAndTheirGroup)
{
    GroupOfThree();
    TBrimPageWorker *worker = Window->PageWorker();
    TBrimGroup *root = worker->RootGroup();
    QWidget *port = View()->viewport();
    const QPoint button = ViewPointOf(Members[0]);
    brim::test::UserClick(port, Qt::LeftButton, {}, button);
    brim::test::UserDClick(port, Qt::LeftButton, {}, button);
    brim::test::UserRelease(port, Qt::LeftButton, {}, button);
    ASSERT_EQ(worker->ActiveGroup(), Group) << "the double click opens the group";
    brim::test::UserClick(port, Qt::LeftButton, {}, ViewPointOf(Members[0]));
    brim::test::UserClick(port, Qt::LeftButton, Qt::ShiftModifier, ViewPointOf(Members[1]));
    ASSERT_EQ(Group->SelItems(), (QList<TBrimComponent *>{Members[0], Members[1]}));
    QTest::keyClick(View(), Qt::Key_Delete);

    // The group is dissolved: the shape alone stands on the page, where it was.
    ASSERT_EQ(root->Items().size(), 1);
    TBrimComponent *shape = root->Items().first();
    EXPECT_EQ(shape->ID(), Ids[2]);
    EXPECT_EQ(OnPage(shape), Places.value(Ids[2]));

    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    ExpectTheGroupOfThree("after one Ctrl+Z");
    ASSERT_EQ(worker->ActiveGroup()->ID(), GroupID);
    QStringList selected;
    for (TBrimComponent *c : worker->ActiveGroup()->SelItems())
        selected << c->ID();
    EXPECT_EQ(selected, Ids.mid(0, 2)) << "the two come back selected";

    // Redo deletes them again and dissolves the group once more.
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Redo"), Qt::Key_Y));
    ASSERT_EQ(root->Items().size(), 1);
    EXPECT_EQ(root->Items().first()->ID(), Ids[2]);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    ExpectTheGroupOfThree("after redo and undo");

    const QString file = Window->ProjectManager()->FileName();
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->ProjectManager()->CanSave(); }, 60000));
    ExpectTheGroupOfThree("after Ctrl+S");
    ASSERT_TRUE(Window->CloseProject(true));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    ASSERT_NE(Window->PageWorker(), nullptr);
    ExpectTheGroupOfThree("opened again");
}

// A Label or Shape read from a page has no items, so its selected index
// reads as -1, and the next save writes that.
TEST_F(MainWindowGroupDeleteTest, ALabelOrShapeReadFromAPageHasNoSelectedItemAndSavesIt)
{
    GroupOfThree();
    const QString file = Window->ProjectManager()->FileName();
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->ProjectManager()->CanSave(); }, 60000));
    TBrimPageDocument *doc = Window->PageWorker()->CurrentPage()->PageDocument();
    const auto savedIndex = [&](const QString &AID) {
        const QByteArray id = AID.toUtf8();
        const pugi::xml_node group = doc->ControlsData().find_child_by_attribute("controlID", GroupID.toUtf8().constData());
        const pugi::xml_node c = group.child("groupChildrenDescriptors").find_child_by_attribute("controlID", id.constData());
        EXPECT_TRUE(c) << AID.toStdString();
        return c.child("selectedIndex") ? ReadChildStr(c, QStringLiteral("selectedIndex")) : QStringLiteral("(none)");
    };
    // Made in the window, their index is 0, the type's default: not written.
    EXPECT_EQ(savedIndex(Ids[1]), QStringLiteral("(none)"));
    EXPECT_EQ(savedIndex(Ids[2]), QStringLiteral("(none)"));

    ASSERT_TRUE(Window->CloseProject(true));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    TBrimPageWorker *worker = Window->PageWorker();
    ASSERT_NE(worker, nullptr);
    auto *group = dynamic_cast<TBrimGroup *>(worker->RootGroup()->Items().first());
    ASSERT_NE(group, nullptr);
    for (int i : {1, 2}) {
        auto *text = dynamic_cast<TBrimTextComponent *>(group->Items()[i]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->SelectedIndex(), -1) << text->TypeID().toStdString();
    }
    // An edit (the group moved by a key) and Ctrl+S: the index is written.
    brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, ViewPointOf(group->Items()[0]));
    ASSERT_EQ(worker->RootGroup()->SelItems(), QList<TBrimComponent *>{group});
    QTest::keyClick(View(), Qt::Key_Right);
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->ProjectManager()->CanSave(); }, 60000));
    doc = worker->CurrentPage()->PageDocument();
    EXPECT_EQ(savedIndex(Ids[1]), QStringLiteral("-1"));
    EXPECT_EQ(savedIndex(Ids[2]), QStringLiteral("-1"));
}

// ---------------------------------------------------------------- status bar, panels, idle pause

TEST_F(MainWindowWiringTest, TheStatusBarAndTheRightColumnKeepTheirStateAndIdleTimePausesBackups)
{
    TBrimPageWorker *worker = OpenButtonsProject(QStringLiteral("Panels.bl"));
    ASSERT_NE(worker, nullptr);

    // The zoom box: typed into, it sets the scale; a zoom key changes the
    // scale and the box follows.
    TPercentComboEdit *box = Window->PercentComboEdit;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Window->Lay_Scale->isAncestorOf(box));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->currentText(), QStringLiteral("%1%").arg(qRound(worker->ScaleValue() * 100)));
    QLineEdit *edit = box->lineEdit();
    brim::test::UserClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("200"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FLOAT_EQ(worker->ScaleValue(), 2.0f);
    QTest::keyClick(View(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(worker->ScaleValue(), 2.0f);
    EXPECT_EQ(box->currentText(), QStringLiteral("%1%").arg(qRound(worker->ScaleValue() * 100)));
    // Its list opens on the value shown (it marked the first value, then the one before).
    brim::test::UserClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->view()->isVisible(); }, 60000));
    if (box->findText(box->currentText()) >= 0)
        EXPECT_EQ(box->view()->currentIndex().data().toString(), box->currentText());
    else
        EXPECT_FALSE(box->view()->currentIndex().isValid()) << box->currentText().toStdString();
    QTest::keyClick(box->view(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([box] { return !box->view()->isVisible(); }, 60000));
    // Zooming in answers every key a user finds for it: Ctrl+=, Ctrl++ (Shift
    // and =) and Ctrl with the keypad's plus.
    const struct
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    } zoomIn[] = {{Qt::Key_Equal, Qt::ControlModifier},
                  {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier},
                  {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier}};
    for (const auto &k : zoomIn) {
        const float scale = worker->ScaleValue();
        QTest::keyClick(View(), k.Key, k.Modifiers);
        EXPECT_GT(worker->ScaleValue(), scale) << QKeySequence(k.Key | k.Modifiers).toString().toStdString();
    }

    // The outline area: its splitter's limits follow the column's height.
    auto &layout = GetAppOption()->MainView;
    QWidget *column = Window->Lay_RightPanel;
    TVXSplitter *splitter = Window->Splitter_OutlineTree;
    ASSERT_TRUE(column->isVisible());
    EXPECT_EQ(splitter->MaxSize(), column->height() - splitter->height() - 56);
    EXPECT_EQ(splitter->MinSize(), 24);
    // Dragged up by 80, the outline grows by 80 and its share is stored
    // (points fixed in the window: the splitter moves under the pointer).
    const int before = Window->Lay_Outline->height();
    const QPoint grip = splitter->mapTo(Window.get(), QPoint(splitter->width() / 3, splitter->height() / 2));
    auto at = [&](QWidget *AOn, const QPoint &AFrom, const QPoint &AMove) {
        return AOn->mapFrom(Window.get(), AFrom + AMove);
    };
    brim::test::UserPress(splitter, Qt::LeftButton, {}, at(splitter, grip, {}));
    QTest::mouseMove(splitter, at(splitter, grip, QPoint(0, -40)));
    QTest::mouseMove(splitter, at(splitter, grip, QPoint(0, -80)));
    brim::test::UserRelease(splitter, Qt::LeftButton, {}, at(splitter, grip, QPoint(0, -80)));
    const int dragged = Window->Lay_Outline->height();
    EXPECT_EQ(dragged, before + 80);
    EXPECT_NEAR(layout.OutlinePanelHeightRadio, double(dragged) / column->height(), 1e-6);
    EXPECT_FALSE(layout.OutlinePanelUseDefaultHeight);
    // The property title's switch shrinks the outline away and brings it
    // back at its share.
    QWidget *expand = Window->Rect_LayoutRight;
    brim::test::UserClick(expand, Qt::LeftButton);
    EXPECT_EQ(Window->Lay_Outline->height(), 0);
    EXPECT_EQ(layout.OutlinePanelExpandState, esMin);
    QWidget *restore = Window->Control(QStringLiteral("Img_Restore"));
    ASSERT_NE(restore, nullptr);
    EXPECT_TRUE(restore->isVisibleTo(expand));
    brim::test::UserClick(expand, Qt::LeftButton);
    EXPECT_EQ(layout.OutlinePanelExpandState, esNormal);
    EXPECT_EQ(Window->Lay_Outline->height(), qRound(column->height() * layout.OutlinePanelHeightRadio));

    // Left alone longer than the backup interval and a minute, the window
    // pauses backups; back in use, they run again.
    TBackupManager *backups = Window->ProjectManager()->BackupManager();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    ASSERT_TRUE(backups->BackupEnable());
    {
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        QTimer *idle = Window->Timer_Idel;
        ASSERT_TRUE(idle->isActive()) << "leaving the window starts the idle timer";
        EXPECT_EQ(idle->interval(), GetAppOption()->Project.AutoBackupInternal * 60000 + 60000);
        idle->start(0); // the interval passes
        ASSERT_TRUE(QTest::qWaitFor([backups] { return !backups->BackupEnable(); }, 60000));
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        EXPECT_FALSE(idle->isActive());
        EXPECT_TRUE(backups->BackupEnable());
    }

    // The right splitter widens the right column; closing the window stores
    // the panel widths.
    TVXSplitter *right = Window->Splitter_Right;
    const int wide = column->width();
    const QPoint handle = right->mapTo(Window.get(), QPoint(right->width() / 2, right->height() / 3));
    brim::test::UserPress(right, Qt::LeftButton, {}, at(right, handle, {}));
    QTest::mouseMove(right, at(right, handle, QPoint(-20, 0)));
    QTest::mouseMove(right, at(right, handle, QPoint(-40, 0)));
    brim::test::UserRelease(right, Qt::LeftButton, {}, at(right, handle, QPoint(-40, 0)));
    EXPECT_EQ(column->width(), wide + 40);
    const int panelWidth = Window->Pnl_Right->width();
    GetAppOption()->RightPanelExpandWidth = 1;
    Window->Action(QStringLiteral("Act_ProjectSave"))->trigger(); // nothing left to ask about
    ASSERT_TRUE(Window->close());
    EXPECT_EQ(GetAppOption()->RightPanelExpandWidth, panelWidth);
    AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asQuitApp);
}

// ---------------------------------------------------------------- preview

class TStandInPreview : public QObject, public IBrimPreviewController
{
public:
    using QObject::QObject;
    void SetPageWorkContainer(TBrimPageWorkContainer *) override {}
    void SetPageWorker(TBrimPageWorker *) override {}
    void SetProjectManager(TProjectManager *) override {}
    void Start(int) override
    {
        Started = true;
        OnStartPreviewBefore();
    }
    void ContinueAndShow() override {}
    void Stop() override
    {
        Started = false;
        OnEndPreviewAfter();
    }
    bool IsStarted() const override { return Started; }
    bool IsReleased() const override { return false; }
    void ShowFullScreenNotice() override {}
    void SetFullScreen(bool) override {}
    bool Started = false;
};

TEST_F(MainWindowWiringTest, PreviewLeavesGroupEditingAndFoldsTheStatusBarAway)
{
    QPointer<TStandInPreview> preview;
    RegisterPreviewControllerFactory([&preview](QWidget *AOwner) {
        preview = new TStandInPreview(AOwner);
        return std::pair<QObject *, IBrimPreviewController *>{preview.data(), preview.data()};
    });
    ASSERT_NE(OpenNewProject(QStringLiteral("Preview.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}), nullptr);
    TBrimPageWorker *worker = Window->PageWorker();
    ASSERT_NE(Window->InsertComFromLibrary(QStringLiteral("Button"), false, 20, 20), nullptr);
    ASSERT_NE(Window->InsertComFromLibrary(QStringLiteral("Label"), false, 20, 80), nullptr);
    worker->RootGroup()->SelAll();
    Window->Action(QStringLiteral("Act_Group"))->trigger();
    ASSERT_EQ(worker->RootGroup()->Items().size(), 1);
    auto *group = dynamic_cast<TBrimGroup *>(worker->RootGroup()->Items().first());
    ASSERT_NE(group, nullptr);
    worker->EditGroup(group, true, nullptr);
    ASSERT_EQ(worker->ActiveGroup(), group);
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));

    QTest::keyClick(View(), Qt::Key_F5);
    ASSERT_TRUE(preview && preview->Started);
    EXPECT_EQ(worker->ActiveGroup(), static_cast<TBrimGroup *>(worker->RootGroup())) << "group editing ended";
    EXPECT_TRUE(Window->Rect_StatusBar->isHidden());
    EXPECT_TRUE(Window->Lay_RightPanel->isHidden());
    Window->StopPreview();
    EXPECT_FALSE(Window->Rect_StatusBar->isHidden());
    EXPECT_FALSE(Window->Lay_RightPanel->isHidden());
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
}

// ---------------------------------------------------------------- start page

QStringList &OpenedByShell()
{
    static QStringList opened;
    return opened;
}

bool RecordShellOpen(const QString &AUrl)
{
    OpenedByShell() << AUrl;
    return true;
}

TEST_F(MainWindowWiringTest, TheStartPageOpensTheFolderOfARecentProjectOfTheLastSession)
{
    Window.reset();
    const QString file = Dir.filePath(QStringLiteral("Shop.bl"));
    ASSERT_TRUE(brim::test::WriteFile(file, "x"));
    {
        // What the last session left in the recent list.
        auto option = TAppOptionBase::Create<THistoryOption>();
        option->HistoryData() = nlohmann::ordered_json::array({file.toStdString()});
        option->Save();
    }
    THistoryProjectManager::ReleaseInstance();
    OpenedByShell().clear();
    brim::platform::SetOpenHookForTests(&RecordShellOpen);
    // The start page alone in the window, as a small screen shows it.
    GetAppOption()->IsLeftPanelVisible = false;
    GetAppOption()->IsRightPanelVisible = false;
    ShowWindow(1400, 900);
    TFrameStartup *start = Window->StartupFrame();
    ASSERT_TRUE(start && start->isVisible());
    ASSERT_EQ(start->HistoryRows().size(), 1);
    QLabel *row = start->HistoryRows().first();
    RightClick(row, QPoint(20, row->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([start] { return start->PopupMenu1->isVisible(); }, 60000));
    ASSERT_TRUE(start->Mem_OpenDir->isVisible());
    ClickEntry(start->PopupMenu1, start->Mem_OpenDir);
    ASSERT_EQ(OpenedByShell().size(), 1);
    EXPECT_EQ(QUrl(OpenedByShell().first()).toLocalFile(), QFileInfo(Dir.path()).canonicalFilePath());
    THistoryProjectManager::Instance()->CleanAll();
    GetAppOption()->IsLeftPanelVisible = true;
    GetAppOption()->IsRightPanelVisible = true;
}

} // namespace
