// The pages a component links to know it as their link source: when the link
// is made, when the component is pasted or its page is loaded. Trashing a
// page then clears the links to it, and the saved project keeps the table.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "editor/tools/UBrimLinks.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimComLinkSource.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"

#include <QApplication>
#include <QGraphicsView>
#include <QTest>
#include <gtest/gtest.h>
#include "vx/VxWait.h"

namespace {

// Deleting a page asks first; the user agrees.
class TAgreeingUI : public TProjectSilentUserInterface
{
public:
    // Both arguments are ignored, so each yes/no question put through this interface is answered
    // at once, whatever its text.
    int YesNo(const QString &, const QString &) override { return BrimResultYes; }
};

// Each test starts from a project with the pages Home, Target and Other, where Home is open and
// holds one Button. The tests drive the real window with mouse events, then check both ends of a
// link: the source table of the linked page and the link nodes in the linking page's document.
class MainWindowLinkSourceTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UseProjectUI(std::make_shared<TAgreeingUI>());
        GetAppOption()->IsLeftPanelVisible = true;
        GetAppOption()->IsRightPanelVisible = true;
        // The options object is shared by the whole program, so this switch outlives the test;
        // TearDown turns it on again.
        GetAppOption()->Worker.IsDisplayBadLinkFrm = false;
        ShowWindow(1400, 860);
        W = OpenNewProject(QStringLiteral("Sources.bl"));
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so the
        // tests can use these pointers without checking them again.
        ASSERT_NE(W, nullptr);
        Display = Window->ProjectManager()->Display();
        Tree = dynamic_cast<TBrimProjectTree *>(Display);
        ASSERT_NE(Tree, nullptr);
        Home = W->CurrentPage();
        ASSERT_NE(Home, nullptr);
        Target = static_cast<TBrimPage *>(Display->ExecuteAction(paNewPage, nullptr));
        Other = static_cast<TBrimPage *>(Display->ExecuteAction(paNewPage, nullptr));
        ASSERT_TRUE(Target && Other);
        Target->SetTitle(QStringLiteral("Target"));
        Other->SetTitle(QStringLiteral("Other"));
        // Home must be the open page before the Button is inserted, because the tests expect Home
        // to be the source of its links.
        Display->OpenPage(Home);
        ASSERT_EQ(W->CurrentPage(), Home);
        Button = Window->InsertComFromLibrary(QStringLiteral("Button"), true, 0, 0);
        ASSERT_NE(Button, nullptr);
        // LinkByDragTo takes the first entry of this list without a check, so SetUp waits up to 10
        // seconds until the entry exists and is visible.
        BRIM_WAIT_TRUE(!W->LinkDragButtonbarList().isEmpty() && W->LinkDragButtonbarList().first()->isVisible(), 10000);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        GetAppOption()->Worker.IsDisplayBadLinkFrm = true;
    }

    QGraphicsView *View() const { return W->scene()->views().first(); }
    // The result is in window coordinates, because LinkByDragTo sends its move and release to the
    // window. A page without a row gives QPoint(), which is (0, 0).
    QPoint TreePointOf(TBrimAbstractNode *APage) const
    {
        TBrimTreeViewItem *item = Tree->FindTreeViewItem(APage);
        return item ? Tree->viewport()->mapTo(Window.get(), Tree->ItemRect(item).center()) : QPoint();
    }
    void ClickTreeRow(TBrimAbstractNode *APage)
    {
        TBrimTreeViewItem *item = Tree->FindTreeViewItem(APage);
        // This leaves only the helper, not the calling test, so callers check the current page
        // themselves after a click.
        ASSERT_NE(item, nullptr);
        brim::test::UserClick(Tree->viewport(), Qt::LeftButton, {}, Tree->ItemRect(item).center());
        QApplication::processEvents();
    }
    // The link point of the selected component dropped on a page of the tree.
    void LinkByDragTo(TBrimPage *APage)
    {
        TBrimLinkDragButton *btn = W->LinkDragButtonbarList().first()->DragBtn();
        // The point goes from the button's own coordinates to the scene and then to the viewport,
        // which receives the press.
        const QPoint press = View()->mapFromScene(btn->LocalToAbsolute(QPointF(6.5, 6.5)));
        const QPoint row = TreePointOf(APage);
        brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, press);
        QTest::mouseMove(Window.get(), row);
        brim::test::UserRelease(Window.get(), Qt::LeftButton, {}, row);
    }
    static bool HasSource(TBrimPage *ATarget, TBrimPage *ASource, const QString &AComID)
    {
        // The lookup key is the pair of source page ID and component ID, not pointers, so the same
        // check works on a project that was opened again.
        return ATarget->LinkSources()->FindComLinkSource(TBrimLinkSourceQueryParameter{ASource->ID(), AComID});
    }
    static QStringList TargetsInDocument(TBrimPage *APage)
    {
        QStringList targets;
        // Reads the link nodes of the page's document rather than live components, so it also
        // works for a page that is not shown. Each link adds one entry, so a page linked twice is
        // listed twice.
        APage->PageDocument()->TraversalAllLink([&](const QString &, pugi::xml_node link) {
            targets << QString::fromUtf8(link.attribute("targetPageID").value());
        });
        return targets;
    }

    TBrimPageWorker *W = nullptr;
    IProjectDisplay *Display = nullptr;
    TBrimProjectTree *Tree = nullptr;
    // Raw pointers into the open project. A test that closes it must look the pages up again by
    // ID.
    TBrimPage *Home = nullptr;
    TBrimPage *Target = nullptr;
    TBrimPage *Other = nullptr;
    TBrimComponent *Button = nullptr;
};

TEST_F(MainWindowLinkSourceTest, ALinkMadeByDragIsSavedAsSourceAndTrashingItsPageClearsIt)
{
    const QString buttonID = Button->ID();
    LinkByDragTo(Target);
    ASSERT_EQ(Button->LinkList()->Items[0]->TargetPageID(), Target->ID());
    EXPECT_TRUE(HasSource(Target, Home, buttonID)) << "the target page knows the link";

    // The saved project keeps the table: opened again, the target still knows.
    const QString file = Window->ProjectManager()->FileName();
    // The IDs are copied as strings before the project closes, since the page objects belong to
    // the project being closed.
    const QString homeID = Home->ID(), targetID = Target->ID(), otherID = Other->ID();
    brim::test::UserClick(Window->Control(QStringLiteral("Btn_Save")), Qt::LeftButton);
    ASSERT_TRUE(Window->CloseProject(false));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    W = Window->PageWorker();
    TBrimDocument *doc = Window->ProjectManager()->Document();
    Display = Window->ProjectManager()->Display();
    Tree = dynamic_cast<TBrimProjectTree *>(Display);
    Home = doc->FindPageByID(homeID);
    // A local variable takes over here; the fixture's Target and Button still point into the
    // closed project and are not used again.
    TBrimPage *target = doc->FindPageByID(targetID);
    Other = doc->FindPageByID(otherID);
    ASSERT_TRUE(Home && target && Other && Tree);
    EXPECT_TRUE(HasSource(target, Home, buttonID)) << "the link source was saved with the project";

    // Another page is shown, so the link lives only in the home page's document.
    ClickTreeRow(Other);
    ASSERT_EQ(W->CurrentPage(), Other);
    // Without this check the last expectation would also pass if the link had never been in the
    // document.
    ASSERT_TRUE(TargetsInDocument(Home).contains(target->ID()));
    ClickTreeRow(target);
    // The delete action below is given no page, so the right page has to be the current one first.
    ASSERT_EQ(W->CurrentPage(), target);
    Display->ExecuteAction(paDelete, nullptr);
    // Either outcome counts as trashed: the page is marked deleted, or the document no longer
    // finds it by its ID.
    ASSERT_TRUE(target->IsDeleted() || !doc->FindPageByID(targetID));
    EXPECT_FALSE(TargetsInDocument(Home).contains(targetID)) << "the link to the trashed page is gone";
}

TEST_F(MainWindowLinkSourceTest, PastedCopiesAndLoadedPagesRecordTheirLinks)
{
    LinkByDragTo(Target);
    ASSERT_EQ(Button->LinkList()->Items[0]->TargetPageID(), Target->ID());

    // A copy pasted on the page links to the same page and is recorded too.
    Window->Action(QStringLiteral("Act_CopyCom"))->trigger();
    Window->Action(QStringLiteral("Act_PasteCom"))->trigger();
    TBrimGroup *root = W->RootGroup();
    // The original Button and its copy; the copy is expected at the end of the list.
    ASSERT_EQ(root->Items().size(), 2);
    TBrimComponent *copy = root->Items().last();
    // With equal IDs the next check would find the original's entry and prove nothing about the
    // copy.
    ASSERT_NE(copy->ID(), Button->ID());
    EXPECT_TRUE(HasSource(Target, Home, copy->ID()));

    // A table that lost its entries is made whole when the page loads again.
    const QString buttonID = Button->ID(), copyID = copy->ID();
    // Empties only the table of Target; the links themselves stay in Home.
    Target->LinkSources()->CleanAllLinkSource();
    // Home is already open, so the test leaves it first; the click on its row then loads it again.
    ClickTreeRow(Other);
    ClickTreeRow(Home);
    ASSERT_EQ(W->CurrentPage(), Home);
    EXPECT_TRUE(HasSource(Target, Home, buttonID));
    // Both entries must return, the dragged link's and the pasted one's, since the table was
    // emptied of both.
    EXPECT_TRUE(HasSource(Target, Home, copyID));
}

} // namespace
