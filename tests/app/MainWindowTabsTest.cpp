// Tab bars, accordion, annotations and the tree in the main window: a tree
// dragged from the drawer onto the page with the mouse, selected with a
// click, and its check boxes switched on with a click in the property panel;
// every offered type has a drawer entry with its picture and the retired
// types have none.
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "components/core/UBrimRootGroup.h"
#include "components/data/UBrimComExtsTree.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "options/UBrimLakeOptions.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/UBrimPropertyPanel.h"
#include "properties/UPropPanelContainer.h"

#include <QCheckBox>
#include <QGraphicsView>
#include <QListWidget>
#include <QTest>

namespace {

class MainWindowTabsTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        GetAppOption()->IsRightPanelVisible = true;
        ShowWindow(1400, 900);
        W = OpenNewProject(QStringLiteral("Tabs.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
        ASSERT_NE(W, nullptr);
    }
    QGraphicsView *View() const { return qobject_cast<QGraphicsView *>(Window->PageWorkView()); }
    QPoint OnPage(const QPointF &APoint) const
    {
        return View()->mapFromScene(W->RootGroup()->LocalToAbsolute(APoint));
    }

    TBrimPageWorker *W = nullptr;
};

TEST_F(MainWindowTabsTest, OfferedTypesHaveDrawerEntriesAndRetiredOnesNone)
{
    for (const char *type :
         {"Tab", "VerticalTabBar", "Accordion", "StickyNote", "CallOut", "HCurly", "VCurly", "RedX", "ScratchOut", "Tree"}) {
        const auto [list, entry] = DrawerEntry(QLatin1String(type));
        ASSERT_NE(entry, nullptr) << type;
        EXPECT_FALSE(entry->icon().isNull()) << type;
    }
    for (const char *type : {"BigTitle", "Subtitle", "Form", "ComboBox", "IconButton", "IconLabel", "AlarmIcon", "Webcam"}) {
        EXPECT_EQ(DrawerEntry(QLatin1String(type)).second, nullptr) << type;
    }
}

TEST_F(MainWindowTabsTest, ATreeDraggedFromTheDrawerShowsCheckBoxesSwitchedOnInThePanel)
{
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Tree"), OnPage(QPointF(200, 100))));

    TBrimGroup *root = W->RootGroup();
    ASSERT_EQ(root->Items().size(), 1);
    auto *tree = dynamic_cast<TBrimTreeEx *>(root->Items().first());
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->CheckBoxVisible());

    QWidget *port = View()->viewport();
    brim::test::UserClick(port, Qt::LeftButton, {}, OnPage(QPointF(300, 150)));
    ASSERT_EQ(root->SelItems(), QList<TBrimComponent *>{tree});

    QCheckBox *box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = PropEditor<QCheckBox>(QStringLiteral("CheckBoxVisible"))); },
                                60000));
    ASSERT_FALSE(box->isChecked());
    BringIntoView(box);
    ASSERT_TRUE(brim::test::UserClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)));
    EXPECT_TRUE(tree->CheckBoxVisible());
    QCoreApplication::processEvents();
    // The first row now shows its check box on the canvas.
    const QImage shown = port->grab().toImage();
    const QRectF mark = tree->Nodes().front()->CheckBoxArea;
    ASSERT_FALSE(mark.isEmpty());
    const QRect onScreen(OnPage(tree->Position() + mark.topLeft()), OnPage(tree->Position() + mark.bottomRight()));
    int outline = 0;
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y)
        for (int x = onScreen.left(); x <= onScreen.right(); ++x)
            outline += shown.pixelColor(x, y).lightness() < 0xAA;
    EXPECT_GT(outline, 8);
    W->UndoManager()->Undo();
    EXPECT_FALSE(tree->CheckBoxVisible());
}

} // namespace
