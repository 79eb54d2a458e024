// A new user's first tour of a project on a real (virtual) X display: the
// gallery project opened, pages made from the tree's menu and visited, the
// outline following each page, and a master dragged onto the page. Pictures of
// each step go to the build's screenshots folder.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "app/FrameLibButtonBar.h"
#include "app/UOutlinePanel.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/FrameMasterDisplay.h"
#include "navigation/UBrimProjectTree.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

namespace {

class GalleryTourUnderX : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "runs on a virtual X display (ctest app.EditingSessionUnderX)";
        }
        MainWindowFixture::SetUp();
        ShowWindow(1500, 950);
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    }
    void Shot(const QString &AName)
    {
        QCoreApplication::processEvents();
        // The whole screen: menus are windows of their own.
        QScreen *screen = Window->screen();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->grabWindow(0).save(QStringLiteral(BRIM_SCREENSHOT_DIR "/gallery-tour-") + AName +
                                        QStringLiteral(".png")))
            << AName.toStdString();
    }
    // A right click delivered through the window at a point of one of its widgets.
    void RightClick(QWidget *AWidget, const QPoint &APos)
    {
        brim::test::UserClickThroughWindow(AWidget, Qt::RightButton, APos);
    }
    static void ClickEntry(QMenu *AMenu, QAction *AEntry)
    {
        ASSERT_TRUE(QTest::qWaitFor([AMenu] { return AMenu->isVisible(); }, 60000));
        brim::test::UserClick(AMenu, Qt::LeftButton, {}, AMenu->actionGeometry(AEntry).center());
    }
    TBrimProjectTree *Tree() const { return dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display()); }
    QPoint RowOf(TBrimAbstractNode *ANode) const { return Tree()->ItemRect(Tree()->FindTreeViewItem(ANode)).center(); }
};

TEST_F(GalleryTourUnderX, PagesOutlineTreeMenuAndAMasterDraggedOntoThePage)
{
    const QString file = Dir.filePath(QStringLiteral("gallery.bl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRIM_TESTS_DIR "/basic/fixtures/gallery.bl"), file));
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    TBrimPageWorker *worker = Window->PageWorker();
    ASSERT_NE(worker, nullptr);
    TBrimDocument *doc = Window->ProjectManager()->Document();
    QMenu *pageMenu = Window->Menu(QStringLiteral("Pop_Projects"));

    // Two more pages, cloned from the tree's menu.
    const qsizetype pagesBefore = doc->GetAllPages().size();
    for (int i = 0; i < 2; ++i) {
        RightClick(Tree()->viewport(), RowOf(doc->GetAllPages().first()));
        if (i == 0)
            Shot(QStringLiteral("1-tree-menu"));
        ClickEntry(pageMenu, Window->MenuEntry(QStringLiteral("Mu_ProjectClone")));
    }
    const QList<TBrimPage *> pages = doc->GetAllPages();
    ASSERT_EQ(pages.size(), pagesBefore + 2);

    // Three switches; the outline lists the components of each page.
    int step = 2;
    for (TBrimPage *page : {pages[1], pages[2], pages[0]}) {
        brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, RowOf(page));
        ASSERT_EQ(worker->CurrentPage(), page);
        const int components = int(worker->RootGroup()->Items().size());
        EXPECT_TRUE(QTest::qWaitFor([&] { return OutlinePanelRowCount(Window->OutlineTree()) == components; }, 60000))
            << page->Title().toStdString();
        EXPECT_GT(components, 0);
        Shot(QStringLiteral("%1-page-%2").arg(step++).arg(page->Title()));
    }

    // A component of the page becomes a master through its menu.
    auto *view = qobject_cast<QGraphicsView *>(Window->PageWorkView());
    TBrimComponent *first = worker->RootGroup()->Items().first();
    RightClick(view->viewport(), view->mapFromScene(first->mapToScene(first->boundingRect().center())));
    ClickEntry(Window->Menu(QStringLiteral("Pop_coms")), Window->Action(QStringLiteral("Act_Master")));
    const QList<TBrimComponent *> before = worker->RootGroup()->Items();

    // The master list from the library bar, then the master dragged onto an
    // empty part of the page.
    brim::test::UserClick(Window->LibsButtonBar()->Rect_Masters, Qt::LeftButton);
    ASSERT_EQ(Window->CurrentLibType(), LtMaster);
    auto *masters = Window->findChild<TFrame_MasterDisplay *>();
    ASSERT_NE(masters, nullptr);
    TVXListBox *list = masters->Lst_Master;
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible() && list->count() == 1; }, 60000));
    QWidget *vp = list->viewport();
    const QPoint from = list->visualItemRect(list->item(0)).center();
    const QPoint target = view->viewport()->mapTo(
        Window.get(), view->mapFromScene(worker->RootGroup()->LocalToAbsolute(QPointF(900, 700))));
    brim::test::UserPress(vp, Qt::LeftButton, {}, from);
    QTest::mouseMove(vp, from + QPoint(12, 12));
    QTest::mouseMove(vp, vp->mapFrom(Window.get(), target) - QPoint(6, 6));
    QTest::mouseMove(vp, vp->mapFrom(Window.get(), target));
    brim::test::UserRelease(vp, Qt::LeftButton, {}, vp->mapFrom(Window.get(), target));
    QList<TBrimComponent *> added;
    for (TBrimComponent *c : worker->RootGroup()->Items())
        if (!before.contains(c))
            added << c;
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first()->TypeID(), QStringLiteral("Master"));
    Shot(QStringLiteral("%1-master-dropped").arg(step));
}

} // namespace
