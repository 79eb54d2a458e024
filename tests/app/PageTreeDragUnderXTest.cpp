// Pages dragged in the main window's page tree with the mouse of a real X
// display: the tree's drag is the system's, which only a real display
// delivers. The pointer is moved through the X server step by step, each step
// once the one before has shown its effect. CTest runs it under xvfb.
#include "MainWindowFixture.h"

#include "app/FormMain.h"
#include "navigation/UBrimProjectTree.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int KWait = 60000;

class PageTreeDragUnderX : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs an X display";
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            GTEST_SKIP() << "needs xdotool";
        }
        MainWindowFixture::SetUp();
        UseProjectUI(std::make_shared<TProjectSilentUserInterface>());
        ShowWindow(1400, 900);
        ASSERT_NE(OpenNewProject(QStringLiteral("TreeDrag.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}),
                  nullptr);
        // The first page, then Alpha with a page below it, Beta and the folder Gamma.
        TBrimDocument *doc = Doc();
        TBrimAbstractNode *alpha = doc->AddPage(doc->MainModule(), QStringLiteral("Alpha"));
        doc->AddPage(alpha, QStringLiteral("Alpha kid"));
        alpha->SetIsExpanded(true);
        doc->AddPage(doc->MainModule(), QStringLiteral("Beta"));
        doc->AddModule(doc->MainModule(), QStringLiteral("Gamma"));
        Window->ProjectManager()->Display()->LoadProject(false);
        ASSERT_NE(Tree(), nullptr);
        ASSERT_TRUE(Tree()->isVisible() && Tree()->isEnabled());
    }
    TBrimDocument *Doc() const { return Window->ProjectManager()->Document(); }
    TBrimProjectTree *Tree() const { return dynamic_cast<TBrimProjectTree *>(Window->ProjectManager()->Display()); }
    static TBrimAbstractNode *FindIn(TBrimAbstractNode *ANode, const QString &ATitle)
    {
        for (TBrimAbstractNode *n : ANode->AllNodeItems()) {
            if (n->Title() == ATitle)
                return n;
            if (TBrimAbstractNode *found = FindIn(n, ATitle))
                return found;
        }
        return nullptr;
    }
    TBrimAbstractNode *Node(const QString &ATitle) const { return FindIn(Doc()->MainModule(), ATitle); }
    TBrimTreeViewItem *Item(const QString &ATitle) const { return Tree()->FindTreeViewItem(Node(ATitle)); }
    QRect Row(const QString &ATitle) const { return Tree()->ItemRect(Item(ATitle)); }
    QPoint Screen(QPoint ALocal) const { return Tree()->viewport()->mapToGlobal(ALocal); }
    static QStringList MoveTo(QPoint AScreen)
    {
        return {QStringLiteral("mousemove"), QString::number(AScreen.x()), QString::number(AScreen.y())};
    }

    // A step of the gesture: xdotool's arguments, and what the tree shows once
    // the step has arrived. The steps run from a timer because the drag, once
    // started, runs its own event loop until the button is released.
    struct TStep
    {
        QStringList Args;
        std::function<bool()> Arrived;
    };
    // Runs the steps in order; answers the index of the step that never
    // arrived, or -1 when all did.
    int Gesture(const QList<TStep> &ASteps)
    {
        int step = -1;
        bool running = false;
        QProcess xdotool;
        QTimer pump;
        pump.setInterval(10);
        QObject::connect(&pump, &QTimer::timeout, [&] {
            if (running && (xdotool.state() != QProcess::NotRunning || !ASteps.at(step).Arrived()))
                return;
            if (step + 1 >= ASteps.size()) {
                running = false;
                step = int(ASteps.size());
                pump.stop();
                return;
            }
            ++step;
            running = true;
            xdotool.start(QStringLiteral("xdotool"), ASteps.at(step).Args);
        });
        pump.start();
        const bool done = QTest::qWaitFor([&] { return step == int(ASteps.size()); }, KWait);
        pump.stop();
        if (xdotool.state() != QProcess::NotRunning)
            xdotool.waitForFinished(KWait);
        // Whatever happened, the button goes up again for the next case.
        if (!done)
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
        return done ? -1 : step;
    }
};

// A page dragged by its row and dropped far right on the lower half of a
// collapsed folder goes into that folder: the line under the folder marks
// "into", the folder opens and the dragged page stays selected. Over the upper
// half of a page's first child, half a step right of that page's indentation,
// the dragged page goes after that page on its level. The document's order
// follows the tree's.
TEST_F(PageTreeDragUnderX, ARowDraggedWithTheMouseMovesThePageWhereTheMarkerShows)
{
    struct TCase
    {
        const char *Dragged;
        const char *Over;
        bool FarRight;   // far right of the row, else near its left edge
        bool LowerHalf;
        TDragMarker Marker;
        const char *Dest;    // the item the line is drawn under
        const char *Parent;  // the page or folder that receives it; null for the project
        int Index;           // its position there afterwards
    };
    const TCase cases[] = {
        {"Beta", "Gamma", true, true, DmEnter, "Gamma", "Gamma", 0},
        // Half a step right of Alpha's own indentation: after Alpha, on its level.
        {"Beta", "Alpha kid", false, false, DmAfter, "Alpha", nullptr, 2},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Dragged) + " over " + c.Over);
        const QString dragged = QString::fromLatin1(c.Dragged);
        TBrimTreeViewItem *destItem = Item(QString::fromLatin1(c.Dest));
        ASSERT_NE(destItem, nullptr);
        ASSERT_TRUE(Tree()->DragList().isEmpty());
        TBrimAbstractNode *parent = c.Parent ? Node(QString::fromLatin1(c.Parent)) : Doc()->MainModule();
        ASSERT_NE(parent, nullptr);
        const QRect from = Row(dragged);
        const QRect over = Row(QString::fromLatin1(c.Over));
        ASSERT_TRUE(Tree()->viewport()->rect().contains(from.center()));
        ASSERT_TRUE(Tree()->viewport()->rect().contains(over.center()));
        const QPoint press = Screen(from.center());
        // The first level is drawn one step in when the roots carry an expander.
        const int step = Tree()->indentation();
        const int shift = Tree()->rootIsDecorated() ? step : 0;
        const int overX = c.FarRight ? Tree()->viewport()->width() - 8 : shift + (Item(QString::fromLatin1(c.Dest))->Level() - 1) * step + step / 2;
        const int overY = c.LowerHalf ? over.top() + over.height() * 3 / 4 : over.top() + over.height() / 4;
        const QPoint drop = Screen(QPoint(overX, overY));

        const int failed = Gesture({
            {MoveTo(press) << QStringLiteral("mousedown") << QStringLiteral("1"),
             [] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; }},
            // 10 pixels down leaves the 4-pixel square round the press point.
            {MoveTo(press + QPoint(0, 10)), [&] { return !Tree()->DragList().isEmpty(); }},
            {MoveTo(drop - QPoint(3, 0)) + MoveTo(drop),
             [&] {
                 const TDragData &d = Tree()->DragData();
                 return d.DestItem == destItem && d.DragMarker == c.Marker;
             }},
            {{QStringLiteral("mouseup"), QStringLiteral("1")},
             [&] { return Tree()->DragList().isEmpty() && Node(dragged)->ParentNode() == parent; }},
        });
        ASSERT_EQ(failed, -1) << "the gesture stopped at step " << failed;

        EXPECT_EQ(parent->AllNodeItems().indexOf(Node(dragged)), c.Index);
        TBrimTreeViewItem *parentItem = Tree()->FindTreeViewItem(parent);
        EXPECT_EQ(Item(dragged)->ParentItem(), parentItem);
        EXPECT_EQ(Item(dragged)->Index(), c.Index);
        EXPECT_TRUE(parentItem->IsExpanded());
        EXPECT_EQ(Tree()->MultiSelected(), TBrimTreeItems{Item(dragged)});
        EXPECT_EQ(Tree()->Selected(), Item(dragged));
    }
}

} // namespace
