// The canvas under the pointer in the main window: snapping while a
// component is dragged, the limits of where it may go, opening a group,
// the link points beside a selection, component fragments, the keys and the
// automatic scrolling of a drag, and the handles of an arrow. Every gesture
// is a real mouse or key event on the canvas viewport or a menu.
#include "PropertyEditing.h"
#include "ModalDriver.h"

#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimComExtsArrow.h"
#include "components/basic/UBrimMaster.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/FormConfirmDlg.h"
#include "editor/UBrimCurvedLineAdjuster.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimSnapAlignLine.h"
#include "editor/UBrimTextInputer.h"
#include "editor/UScrollViewController.h"
#include "editor/UUndo.h"
#include "editor/tools/UBrimLinks.h"
#include "navigation/FrameOutlineTreeView.h"
#include "navigation/UPageZoomer.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "platform/PlatformScrollBar.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <functional>

namespace {

class CanvasPointerTest : public brim::test::PropertyEditingFixture
{
protected:
    bool Open(const char *APlatform, const QStringList &AExtra = {})
    {
        QStringList args{QStringLiteral("--platform"), QLatin1String(APlatform)};
        args << AExtra;
        return OpenNewProject(QStringLiteral("Pointer%1.bl").arg(++Projects), args) != nullptr;
    }
    TBrimComponent *Add(const char *AType, QPointF APos)
    {
        TBrimComponent *c = W()->RootGroup()->CreateNewCom(QLatin1String(AType), APos, true, QString());
        W()->RootGroup()->SelNone(true);
        return c;
    }
    QWidget *Port() const { return View()->viewport(); }
    QPoint ViewPointOf(const QPointF &AAbsolute) const { return View()->mapFromScene(AAbsolute); }
    QPoint PointOf(TControl *AControl, const QPointF &ALocal) const
    {
        return ViewPointOf(AControl->LocalToAbsolute(ALocal));
    }
    QPoint CentreOf(TControl *AControl) const
    {
        return PointOf(AControl, QPointF(AControl->Width() / 2, AControl->Height() / 2));
    }
    // The control's rectangle as the screen shows it.
    QRect ScreenRectOf(TControl *AControl, const QRectF &ALocal) const
    {
        return QRect(PointOf(AControl, ALocal.topLeft()), PointOf(AControl, ALocal.bottomRight()));
    }
    // Press, moves on the way, AWhileHeld with the button still down, release.
    void DragWith(QPoint AFrom, QPoint ATo, const std::function<void()> &AWhileHeld = {},
                  Qt::KeyboardModifiers AMods = {})
    {
        ASSERT_TRUE(brim::test::UserPress(Port(), Qt::LeftButton, AMods, AFrom));
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(brim::test::UserMove(Port(), AFrom + (ATo - AFrom) * i / 3));
        if (AWhileHeld)
            AWhileHeld();
        ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::LeftButton, AMods, ATo));
    }
    static void DoubleClick(QWidget *AWidget, QPoint APoint)
    {
        brim::test::UserClick(AWidget, Qt::LeftButton, {}, APoint);
        brim::test::UserDClick(AWidget, Qt::LeftButton, {}, APoint);
        brim::test::UserRelease(AWidget, Qt::LeftButton, {}, APoint);
    }
    QList<TBrimComponent *> Selection() const { return W()->ActiveGroup()->SelItems(); }
    // A and B clicked, the second with Shift, and grouped with Ctrl+G; the new
    // group, or none.
    TBrimGroup *GroupByClicks(TBrimComponent *A, TBrimComponent *B)
    {
        if (!brim::test::UserClick(Port(), Qt::LeftButton, {}, CentreOf(A)) ||
            !brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, CentreOf(B)) || Selection().size() != 2)
            return nullptr;
        QCoreApplication::processEvents();
        QTest::keyClick(Port(), Qt::Key_G, Qt::ControlModifier);
        auto *group = dynamic_cast<TBrimGroup *>(Selection().value(0));
        return group && group->Items() == QList<TBrimComponent *>{A, B} ? group : nullptr;
    }
    QList<TBrimSnapAlignLine *> Lines() const
    {
        return {W()->LeftSnapAlignLine(), W()->RightSnapAlignLine(), W()->CenterSnapAlignLine(),
                W()->TopSnapAlignLine(), W()->BottomSnapAlignLine(), W()->MiddleAlignLine()};
    }
    bool AnyLineShown() const
    {
        for (TBrimSnapAlignLine *l : Lines())
            if (l->Visible())
                return true;
        return false;
    }
    // Types into the zoom box as a user does and waits for the zoom.
    void ZoomTo(int APercent)
    {
        auto *box = Window->findChild<TPercentComboEdit *>(QStringLiteral("PercentComboEdit"));
        ASSERT_NE(box, nullptr);
        QLineEdit *text = box->findChild<QLineEdit *>();
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(TypeInto(text, QString::number(APercent), Qt::Key_Return));
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::lround(W()->ScaleValue() * 100) == APercent; }, 60000));
    }
    // Opens the menu of the canvas with a right click and clicks AAction there.
    void MenuCommand(QPoint AAt, const char *AMenu, const char *AAction)
    {
        ASSERT_TRUE(brim::test::UserClickThroughWindow(Port(), Qt::RightButton, AAt));
        QMenu *menu = Window->Menu(QLatin1String(AMenu));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000)) << AMenu;
        QAction *entry = Window->Action(QLatin1String(AAction));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled() && entry->isVisible()) << AAction;
        const QRect r = menu->actionGeometry(entry);
        ASSERT_TRUE(r.isValid());
        QTest::mouseMove(menu, r.center());
        ASSERT_TRUE(brim::test::UserClick(menu, Qt::LeftButton, {}, r.center()));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 60000));
    }

    // Space pressed over the canvas with the pointer at AAt: whether the
    // hand-pan started; letting Space go ends it.
    bool HoldSpaceAt(QPoint AAt)
    {
        QCursor::setPos(Port()->mapToGlobal(AAt));
        QWidget *keys = QApplication::focusWidget();
        EXPECT_NE(keys, nullptr);
        if (!keys)
            return false;
        QTest::keyPress(keys, Qt::Key_Space);
        const bool dragging = W()->IsDragging();
        QTest::keyRelease(keys, Qt::Key_Space);
        EXPECT_FALSE(W()->IsDragging()) << "letting Space go ends it";
        return dragging;
    }

    int Projects = 0;
};

// A dragged component is pulled to a page edge, a margin of 10 from it or a
// neighbour's edge once it comes within 4 units (both bounds counted), and a
// line marks the edge while the button is held; a neighbour's margin counts
// only beside it. However far it is dragged it stays in the placement area.
TEST_F(CanvasPointerTest, ADraggedComponentSnapsWithinFourUnitsAndStaysInThePlacementArea)
{
    ASSERT_TRUE(Open("web", {QStringLiteral("--size"), QStringLiteral("800x1600")}));
    ASSERT_EQ(W()->GetContentSize(), QSizeF(800, 1600));
    ASSERT_EQ(W()->ScaleValue(), 1.0f);
    ASSERT_TRUE(W()->Params()->IsSnapAlign()) << "snapping is on in a new session";
    ASSERT_FALSE(W()->Params()->IsSnapToGrid());
    TBrimComponent *moved = Add("Button", QPointF(100, 300));
    TBrimComponent *other = Add("Button", QPointF(300, 300));
    ASSERT_TRUE(moved && other);
    const qreal w = moved->Width();
    const qreal beside = other->X() + other->Width();
    TBrimSnapAlignLine *left = W()->LeftSnapAlignLine();
    TBrimSnapAlignLine *right = W()->RightSnapAlignLine();

    const struct
    {
        const char *Name;
        QPointF Drop;
        QPointF Lands;
        TBrimSnapAlignLine *Line;
        qreal LineAt;
        int Limit; // -1, +1: lands at the left or right end of the placement area
    } cases[] = {
        {"3 from the margin", {13, 300}, {10, 300}, left, 10, 0},
        {"4 from the margin", {14, 300}, {10, 300}, left, 10, 0},
        {"5 from the margin and the double margin", {15, 300}, {15, 300}, nullptr, 0, 0},
        {"3 from the page's left edge", {3, 300}, {0, 300}, left, 0, 0},
        {"2 short of a neighbour's margin on its row", {beside + 8, 300}, {beside + 10, 300}, left, beside + 10, 0},
        {"the same place below the neighbour's row", {beside + 8, 500}, {beside + 8, 500}, nullptr, 0, 0},
        {"right edge 3 inside the right margin", {800 - 10 + 3 - w, 500}, {800 - 10 - w, 500}, right, 790, 0},
        {"far left of the page", {-600, 500}, {}, nullptr, 0, -1},
        {"far right of the page", {1800, 500}, {}, nullptr, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QPointF grab(w / 2, moved->Height() / 2);
        ASSERT_TRUE(ScrollToShow(moved, grab));
        const QPoint from = PointOf(moved, grab);
        const QRectF area = W()->GetComsAvailablePositionArea();
        const QPointF lands = c.Limit < 0 ? QPointF(area.left(), c.Drop.y())
                              : c.Limit > 0 ? QPointF(area.right() - w, c.Drop.y())
                                            : c.Lands;
        const QPointF delta = c.Drop - moved->Position();
        const QPoint to = from + QPoint(int(std::lround(delta.x())), int(std::lround(delta.y())));
        DragWith(from, to, [&] {
            if (c.Line) {
                EXPECT_TRUE(c.Line->Visible()) << "the line marks the edge while the button is held";
                EXPECT_EQ(c.Line->X(), c.LineAt);
            }
            for (TBrimSnapAlignLine *l : {left, right, W()->CenterSnapAlignLine()})
                if (l != c.Line)
                    EXPECT_FALSE(l->Visible()) << "no other line across";
        });
        EXPECT_EQ(moved->Position(), lands);
        EXPECT_EQ(Selection(), QList<TBrimComponent *>{moved});
        EXPECT_FALSE(AnyLineShown()) << "the release takes the lines away";
    }
    EXPECT_EQ(other->Position(), QPointF(300, 300));
}

// Sizing by the right grip pulls the dragged edge to a neighbour's left
// edge within 4 units and marks it with the line.
TEST_F(CanvasPointerTest, TheRightGripSnapsTheEdgeToANeighbour)
{
    ASSERT_TRUE(Open("web", {QStringLiteral("--size"), QStringLiteral("800x1600")}));
    ASSERT_EQ(W()->ScaleValue(), 1.0f);
    TBrimComponent *sized = Add("Shape", QPointF(100, 300));
    TBrimComponent *other = Add("Shape", QPointF(400, 300));
    ASSERT_TRUE(sized && other);
    ASSERT_TRUE(ClickToSelect(sized));
    const QPoint grip = PointOf(sized, QPointF(sized->Width(), sized->Height() / 2));
    const QPoint to = PointOf(W()->RootGroup(), QPointF(other->X() - 3, 300 + sized->Height() / 2));
    DragWith(grip, to, [&] {
        EXPECT_TRUE(W()->LeftSnapAlignLine()->Visible());
        EXPECT_EQ(W()->LeftSnapAlignLine()->X(), other->X());
    });
    EXPECT_EQ(sized->X(), 100);
    EXPECT_EQ(sized->X() + sized->Width(), other->X()) << "the right edge meets the neighbour";
    EXPECT_FALSE(AnyLineShown());
}

// A double click on a group opens it: it is the one group in the chain,
// the component outside is frozen at half opacity and takes no clicks, and a
// click where two children overlap takes the upper one. Esc closes the
// group again with every component where it was; undo opens and closes it.
TEST_F(CanvasPointerTest, ADoubleClickOpensAGroupAndFreezesTheRest)
{
    ASSERT_TRUE(Open("web"));
    TBrimComponent *under = Add("Shape", QPointF(100, 100));
    TBrimComponent *over = Add("Shape", QPointF(160, 140));
    TBrimComponent *outside = Add("Shape", QPointF(500, 100));
    ASSERT_TRUE(under && over && outside);
    TBrimGroup *root = W()->RootGroup();
    const QPointF shared(180, 160);
    ASSERT_TRUE(under->BoundsRect().contains(shared) && over->BoundsRect().contains(shared));
    const QPointF underOnly(110, 110);
    ASSERT_FALSE(over->BoundsRect().contains(underOnly));

    // On the page, the upper of two overlapping components takes the click.
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, PointOf(root, shared)));
    ASSERT_EQ(Selection(), QList<TBrimComponent *>{over});
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, PointOf(root, underOnly)));
    ASSERT_EQ(Selection().size(), 2);
    QCoreApplication::processEvents();
    QTest::keyClick(Port(), Qt::Key_G, Qt::ControlModifier);
    auto *group = dynamic_cast<TBrimGroup *>(Selection().value(0));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Items(), (QList<TBrimComponent *>{under, over}));
    const QPointF underAt = under->LocalToAbsolute(QPointF(0, 0));
    const QPointF overAt = over->LocalToAbsolute(QPointF(0, 0));

    DoubleClick(Port(), PointOf(root, underOnly));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->ActiveGroup() == group; }, 60000));
    EXPECT_EQ(W()->GroupChainItems(), QList<TBrimComponent *>{group});
    EXPECT_EQ(W()->FreezeComItems(), QList<TBrimComponent *>{outside});
    EXPECT_FALSE(outside->HitTest());
    EXPECT_EQ(outside->Opacity(), 0.5f) << "frozen components show at half opacity";
    EXPECT_TRUE(under->HitTest() && over->HitTest());
    EXPECT_EQ(under->LocalToAbsolute(QPointF(0, 0)), underAt);
    EXPECT_EQ(over->LocalToAbsolute(QPointF(0, 0)), overAt);

    // Inside, the upper child takes a click where both lie.
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, PointOf(root, shared)));
    EXPECT_EQ(Selection(), QList<TBrimComponent *>{over});
    // The frozen component is not chosen by a click; with a child selected
    // the click only empties the selection and the group stays open.
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, CentreOf(outside)));
    EXPECT_FALSE(root->SelItems().contains(outside));
    EXPECT_FALSE(outside->IsSelected());
    EXPECT_TRUE(Selection().isEmpty());
    EXPECT_EQ(W()->ActiveGroup(), group);

    // Ctrl+click adds a child, then toggles the topmost one under the pointer.
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, Qt::ControlModifier, PointOf(root, underOnly)));
    EXPECT_EQ(Selection(), QList<TBrimComponent *>{under});
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, Qt::ControlModifier, PointOf(root, shared)));
    EXPECT_EQ(Selection(), (QList<TBrimComponent *>{under, over}));
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, Qt::ControlModifier, PointOf(root, shared)));
    EXPECT_EQ(Selection(), QList<TBrimComponent *>{under});
    EXPECT_EQ(W()->ActiveGroup(), group);

    // Esc leaves the group: the outside component is back as it was.
    if (!Selection().isEmpty())
        QTest::keyClick(Port(), Qt::Key_Escape);
    ASSERT_TRUE(Selection().isEmpty());
    QTest::keyClick(Port(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->ActiveGroup() == root; }, 60000));
    EXPECT_EQ(root->SelItems(), QList<TBrimComponent *>{group});
    EXPECT_TRUE(W()->GroupChainItems().isEmpty());
    EXPECT_TRUE(W()->FreezeComItems().isEmpty());
    EXPECT_TRUE(outside->HitTest());
    EXPECT_EQ(outside->Opacity(), 1.0f);
    EXPECT_EQ(under->LocalToAbsolute(QPointF(0, 0)), underAt);
    EXPECT_EQ(over->LocalToAbsolute(QPointF(0, 0)), overAt);

    // Undo finds the group by its path: it opens again, then closes.
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_TRUE(QTest::qWaitFor([&] { return W()->ActiveGroup() == group; }, 60000));
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_TRUE(QTest::qWaitFor([&] { return W()->ActiveGroup() == root; }, 60000));
    EXPECT_EQ(group->Items(), (QList<TBrimComponent *>{under, over})) << "the grouping itself stays";
}

// Return opens a selected group. On the shell beside the page a click only
// empties the group's selection; a double click there ends the edit.
TEST_F(CanvasPointerTest, ADoubleClickOnTheShellBesideThePageClosesTheOpenGroup)
{
    ASSERT_TRUE(Open("desktop"));
    TBrimComponent *a = Add("Shape", QPointF(100, 100));
    TBrimComponent *b = Add("Shape", QPointF(300, 100));
    ASSERT_TRUE(a && b);
    TBrimGroup *root = W()->RootGroup();
    TBrimGroup *group = GroupByClicks(a, b);
    ASSERT_NE(group, nullptr);

    QTest::keyClick(Port(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->ActiveGroup() == group; }, 60000)) << "Return opens the group";
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, CentreOf(a)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Selection() == QList<TBrimComponent *>{a}; }, 60000));

    const QRectF page = W()->Content()->BoundsRect();
    ASSERT_GT(page.left(), 4) << "the shell lies left of the page";
    const QPoint shell = PointOf(W(), QPointF(page.left() / 2, page.center().y()));
    ASSERT_TRUE(Port()->rect().contains(shell));
    // The pointer is where the user clicks.
    QCursor::setPos(Port()->mapToGlobal(shell));
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, shell));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Selection().isEmpty(); }, 60000));
    EXPECT_EQ(W()->ActiveGroup(), group) << "a click beside the page keeps the group open";

    DoubleClick(Port(), shell);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->ActiveGroup() == root; }, 60000))
        << "a double click on the shell ends the edit";
    EXPECT_TRUE(W()->GroupChainItems().isEmpty());
    EXPECT_EQ(group->Items().size(), 2);
}

// The link point of a selected component sits above its link area, 2 screen
// pixels over it and 4 inside its right end, at its own screen size at 100 %
// and at 200 %; with no room above in the view it goes 2 pixels below.
TEST_F(CanvasPointerTest, TheLinkPointKeepsItsScreenSizeAndItsPlaceBesideTheLinkArea)
{
    ASSERT_TRUE(Open("web"));
    TBrimComponent *shape = Add("Shape", QPointF(300, 400));
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(shape->LinkList() && shape->LinkList()->Count() == 1);
    const auto bar = [this]() -> TBrimLinkDragButtonBar * {
        const QList<TBrimLinkDragButtonBar *> bars = W()->LinkDragButtonbarList();
        return bars.size() == 1 && bars.first()->isVisible() ? bars.first() : nullptr;
    };
    const auto check = [&](bool ABelow) {
        TBrimLinkDragButtonBar *b = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (b = bar()) != nullptr; }, 60000)) << "the link point shows";
        const QRect onScreen = ScreenRectOf(b, QRectF(0, 0, b->Width(), b->Height()));
        const QRect areaOnScreen = ScreenRectOf(shape, shape->LinkList()->Items[0]->Area.Coords);
        EXPECT_NEAR(onScreen.width(), b->Width(), 1) << "its own size on the screen";
        EXPECT_NEAR(onScreen.height(), b->Height(), 1);
        EXPECT_NEAR(areaOnScreen.right() - onScreen.right(), 4, 1) << "4 pixels inside the right end";
        if (ABelow)
            EXPECT_NEAR(onScreen.top() - ScreenRectOf(shape, shape->LocalRect()).bottom(), 2, 1) << "2 below";
        else
            EXPECT_NEAR(areaOnScreen.top() - onScreen.bottom(), 2, 1) << "2 above the area";
    };
    ASSERT_TRUE(ClickToSelect(shape));
    {
        SCOPED_TRACE("100 %");
        check(false);
    }
    ZoomTo(200);
    {
        SCOPED_TRACE("200 %");
        check(false);
    }
    ZoomTo(100);

    // Scrolled so that the top of the shape is just out of sight, then chosen.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Selection().isEmpty(); }, 60000));
    TScrollBar *vbar = Window->PageWorkContainer()->ScrollArea()->VertScrollBar();
    ASSERT_NE(vbar, nullptr);
    for (int i = 0; i < 40 && shape->LocalToAbsolute(QPointF(0, 0)).y() >= ShownArea().top(); ++i) {
        const double was = vbar->Value();
        ASSERT_TRUE(brim::test::UserWheel(Port(), Port()->rect().center(), QPoint(0, -120)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return vbar->Value() != was; }, 60000)) << "the wheel scrolls";
    }
    const qreal top = shape->LocalToAbsolute(QPointF(0, 0)).y();
    ASSERT_LT(top, ShownArea().top());
    ASSERT_GT(top + shape->Height() * W()->ScaleValue(), ShownArea().top() + 20) << "most of it is in sight";
    const QPoint visiblePart = PointOf(shape, QPointF(shape->Width() / 2, shape->Height() - 10));
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, visiblePart));
    ASSERT_EQ(Selection(), QList<TBrimComponent *>{shape});
    {
        SCOPED_TRACE("top out of sight");
        check(true);
    }
}

// A master made from a button keeps the button's link, yet selected it shows
// no link point: not after a click, a drag, an arrow key or a zoom. A button
// beside it shows its own link point after each of these.
TEST_F(CanvasPointerTest, ASelectedMasterShowsNoLinkPointWhereAButtonBesideItDoes)
{
    ASSERT_TRUE(Open("web"));
    TBrimComponent *button = Add("Button", QPointF(100, 300));
    TBrimComponent *toMaster = Add("Button", QPointF(400, 300));
    ASSERT_TRUE(button && toMaster);
    ASSERT_TRUE(ClickToSelect(toMaster));
    MenuCommand(CentreOf(toMaster), "Pop_coms", "Act_Master");
    TBrimMaster *master = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            master = Selection().size() == 1 ? dynamic_cast<TBrimMaster *>(Selection().first()) : nullptr;
            return master != nullptr;
        },
        60000));
    ASSERT_TRUE(master->LinkList() && master->LinkList()->Count() == 1) << "the master keeps the button's link";
    ASSERT_TRUE(master->LinkList()->Items[0]->Enabled);

    // The bars made for the selected component, once they are laid out.
    const auto barsOf = [this](TBrimComponent *ACom) {
        const QList<TBrimLinkDragButtonBar *> bars = W()->LinkDragButtonbarList();
        return bars.size() == 1 && bars.first()->Link() == ACom->LinkList()->Items[0] ? bars : QList<TBrimLinkDragButtonBar *>();
    };
    const auto pointShown = [&](TBrimComponent *ACom) {
        const QList<TBrimLinkDragButtonBar *> bars = barsOf(ACom);
        return !bars.isEmpty() && bars.first()->isVisible();
    };
    const std::pair<const char *, std::function<void(TBrimComponent *)>> steps[] = {
        {"selected by a click", [&](TBrimComponent *ACom) { ASSERT_TRUE(ClickToSelect(ACom)); }},
        {"dragged", [&](TBrimComponent *ACom) { DragWith(CentreOf(ACom), CentreOf(ACom) + QPoint(30, 20)); }},
        {"moved by an arrow key", [&](TBrimComponent *) { QTest::keyClick(Port(), Qt::Key_Right); }},
        {"at 200 %", [&](TBrimComponent *) { ZoomTo(200); }},
        {"back at 100 %", [&](TBrimComponent *) { ZoomTo(100); }},
    };
    for (TBrimComponent *com : {static_cast<TBrimComponent *>(master), button}) {
        const bool isMaster = com == master;
        SCOPED_TRACE(isMaster ? "the master" : "the button");
        for (const auto &[name, step] : steps) {
            SCOPED_TRACE(name);
            const QPointF was = com->Position();
            step(com);
            if (std::string(name) == "dragged" || std::string(name) == "moved by an arrow key")
                ASSERT_TRUE(QTest::qWaitFor([&] { return com->Position() != was; }, 60000)) << "it moved";
            ASSERT_EQ(Selection(), QList<TBrimComponent *>{com});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !barsOf(com).isEmpty(); }, 60000)) << "its bar is made";
            if (isMaster)
                EXPECT_FALSE(pointShown(com)) << "a link point beside the master";
            else
                EXPECT_TRUE(QTest::qWaitFor([&] { return pointShown(com); }, 60000)) << "the button shows its link point";
        }
    }
}

// Return on the one selected component: a text component opens the editor
// in place, a group opens for editing as one undo step, and a read-only group
// (a content panel, an image carousel) stays as it is: nothing opens and no
// step is recorded.
TEST_F(CanvasPointerTest, ReturnOpensATextOrAGroupButNotAReadOnlyGroup)
{
    ASSERT_TRUE(Open("web"));
    TBrimGroup *root = W()->RootGroup();
    TBrimComponent *label = Add("Label", QPointF(100, 60));
    TBrimComponent *a = Add("Shape", QPointF(100, 150));
    TBrimComponent *b = Add("Shape", QPointF(300, 150));
    TBrimComponent *panel = Add("ContentPanel", QPointF(100, 400));
    TBrimComponent *carousel = Add("ImageCarousel", QPointF(500, 400));
    ASSERT_TRUE(label && a && b && panel && carousel);
    TBrimGroup *group = GroupByClicks(a, b);
    ASSERT_NE(group, nullptr);
    for (TBrimComponent *c : {panel, carousel}) {
        auto *g = dynamic_cast<TBrimGroup *>(c);
        ASSERT_TRUE(g && g->EditMode() == emReadonly) << c->TypeID().toStdString();
    }
    TBrimTextInputer *inputer = W()->TextInputer();
    ASSERT_NE(inputer, nullptr);
    const auto undoSteps = [this] {
        TUndoPage *page = W()->UndoManager()->CurrentPage();
        return page ? page->Header() : 0;
    };

    enum TThen { OpensTheEditor, OpensTheGroup, Stays };
    const struct
    {
        const char *Name;
        TBrimComponent *Com;
        TThen Then;
    } cases[] = {
        {"a label", label, OpensTheEditor},
        {"a group", group, OpensTheGroup},
        {"a content panel", panel, Stays},
        {"an image carousel", carousel, Stays},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(ClickToSelect(c.Com));
        ASSERT_TRUE(W()->SelectFrame()->hasFocus()) << "the click gave the selection the keys";
        const int steps = undoSteps();
        QTest::keyClick(Port(), Qt::Key_Return);
        switch (c.Then) {
        case OpensTheEditor:
            ASSERT_TRUE(QTest::qWaitFor([&] { return inputer->IsShown(); }, 60000)) << "the text editor opens";
            EXPECT_EQ(W()->ActiveGroup(), root);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !inputer->IsShown(); }, 60000));
            break;
        case OpensTheGroup:
            ASSERT_TRUE(QTest::qWaitFor([&] { return W()->ActiveGroup() == group; }, 60000)) << "the group opens";
            EXPECT_EQ(W()->GroupChainItems(), QList<TBrimComponent *>{group});
            EXPECT_EQ(undoSteps(), steps + 1) << "one undo step";
            EXPECT_FALSE(inputer->IsShown());
            // Undo closes it again.
            ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
            ASSERT_TRUE(QTest::qWaitFor([&] { return W()->ActiveGroup() == root; }, 60000)) << "undo closes it";
            break;
        case Stays:
            EXPECT_EQ(W()->ActiveGroup(), root);
            EXPECT_TRUE(W()->GroupChainItems().isEmpty());
            EXPECT_FALSE(static_cast<TBrimGroup *>(c.Com)->IsEditing());
            EXPECT_EQ(Selection(), QList<TBrimComponent *>{c.Com});
            EXPECT_EQ(undoSteps(), steps) << "no undo step";
            EXPECT_FALSE(inputer->IsShown());
            break;
        }
    }
}

// F2 with the selection on the canvas starts renaming the component in the
// outline (the window's own key) and does not open the text editor.
TEST_F(CanvasPointerTest, F2OnTheCanvasRenamesTheComponentInTheOutline)
{
    ASSERT_TRUE(Open("web"));
    TBrimComponent *label = Add("Label", QPointF(200, 200));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(ClickToSelect(label));
    auto *outline = qobject_cast<TOutlineTreeView *>(Window->OutlineTree());
    ASSERT_NE(outline, nullptr);
    ASSERT_TRUE(W()->SelectFrame()->hasFocus()) << "the click gave the selection the keys";
    QTest::keyClick(Port(), Qt::Key_F2);
    QLineEdit *edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return edit && outline->isAncestorOf(edit) && edit->isVisible();
    }, 60000)) << "the outline's name editor takes the keys";
    EXPECT_FALSE(W()->TextInputer()->IsShown());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("Title label"));
    QTest::keyClick(edit, Qt::Key_Return);
    const auto caption = [label] { return label->GetComponentPropValue(QStringLiteral("Caption")).toString(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return caption() == QLatin1String("Title label"); }, 60000))
        << caption().toStdString();
    EXPECT_NE(label->GetComponentPropValue(QStringLiteral("Text")).toString(), QStringLiteral("Title label"))
        << "the label's text is not what was renamed";
}

// Dragging a component to within 40 pixels of the bottom of the view of a
// web page scrolls the view down by 10 at a time with the component under
// the pointer; moving the pointer back up stops it.
TEST_F(CanvasPointerTest, DraggingNearTheBottomOfAWebPageScrollsUntilThePointerMovesBack)
{
    ASSERT_TRUE(Open("web"));
    TBrimComponent *moved = Add("Button", QPointF(200, 200));
    ASSERT_NE(moved, nullptr);
    ASSERT_TRUE(ScrollToShow(moved, QPointF(10, 10)));
    TScrollBar *vbar = Window->PageWorkContainer()->ScrollArea()->VertScrollBar();
    ASSERT_NE(vbar, nullptr);
    const double start = vbar->Value();
    const QPoint from = PointOf(moved, QPointF(10, 10));
    const QPoint nearBottom(from.x(), Port()->height() - 20);
    const QPoint back(from.x(), Port()->height() / 2);
    ASSERT_TRUE(brim::test::UserPress(Port(), Qt::LeftButton, {}, from));
    ASSERT_TRUE(brim::test::UserMove(Port(), (from + nearBottom) / 2));
    ASSERT_TRUE(brim::test::UserMove(Port(), nearBottom));
    ASSERT_TRUE(QTest::qWaitFor([&] { return vbar->Value() >= start + 30; }, 60000)) << "the view scrolls down";
    EXPECT_TRUE(W()->IsAutoScrolling());
    ASSERT_TRUE(brim::test::UserMove(Port(), back));
    EXPECT_FALSE(W()->IsAutoScrolling()) << "the pointer moved back up";
    const double stopped = vbar->Value();
    EXPECT_EQ(std::fmod(stopped - start, 10.0), 0.0) << "steps of 10: " << stopped - start;
    ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::LeftButton, {}, back));
    EXPECT_EQ(vbar->Value(), stopped);
    // The component lies under the pointer where it was let go.
    const QPoint grabbed = PointOf(moved, QPointF(10, 10));
    EXPECT_NEAR(grabbed.x(), back.x(), 1);
    EXPECT_NEAR(grabbed.y(), back.y(), 1);
}

// Space held over the canvas pans it only while nothing is being sized.
TEST_F(CanvasPointerTest, TheHandPanDoesNotStartWhileTheSelectionIsSized)
{
    ASSERT_TRUE(Open("web"));
    TBrimComponent *shape = Add("Shape", QPointF(100, 100));
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(ClickToSelect(shape));
    const float width = shape->Width();

    // While the right grip is dragged.
    const QPoint grip = PointOf(shape, QPointF(shape->Width(), shape->Height() / 2));
    const QPoint sizedTo = grip + QPoint(47, 0);
    ASSERT_TRUE(brim::test::UserPress(Port(), Qt::LeftButton, {}, grip));
    ASSERT_TRUE(brim::test::UserMove(Port(), grip + QPoint(20, 0)));
    ASSERT_TRUE(brim::test::UserMove(Port(), sizedTo));
    EXPECT_FALSE(HoldSpaceAt(sizedTo)) << "no hand-pan while sizing";
    ASSERT_TRUE(brim::test::UserRelease(Port(), Qt::LeftButton, {}, sizedTo));
    EXPECT_GT(shape->Width(), width) << "the sizing went on";

    // Afterwards, over the empty part of the page, which is taller than the view.
    const QPoint empty = View()->mapFromScene(EmptySpot());
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, empty));
    ASSERT_TRUE(Selection().isEmpty());
    EXPECT_TRUE(HoldSpaceAt(empty));
}

// A page that fits the view is not panned.
TEST_F(CanvasPointerTest, TheHandPanDoesNotStartOnAPageThatFitsTheView)
{
    ASSERT_TRUE(Open("desktop", {QStringLiteral("--size"), QStringLiteral("400x300")}));
    const QPoint onPage = PointOf(W()->RootGroup(), QPointF(200, 150));
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, onPage));
    EXPECT_FALSE(HoldSpaceAt(onPage));
}

// A component of an opened scroll view dragged below the content's end:
// after the release the controller reads the content's new size.
TEST_F(CanvasPointerTest, AComponentDraggedInAnOpenedScrollViewUpdatesItsController)
{
    ASSERT_TRUE(Open("web"));
    auto *view = dynamic_cast<TBrimScrollView *>(Add("ScrollView", QPointF(120, 100)));
    ASSERT_NE(view, nullptr);
    view->SetSize(300, 300);
    TBrimScrollViewPanelContent *content = view->ContentGroup();
    content->SetSize(300, 300);
    TBrimComponent *inside = content->CreateNewCom(QStringLiteral("Button"), QPointF(20, 20), true, QString());
    ASSERT_NE(inside, nullptr);
    W()->RootGroup()->SelNone(true);
    TScrollViewController *ctl = W()->ScrollViewController();
    ASSERT_NE(ctl, nullptr);
    const QPoint at = CentreOf(view) + QPoint(60, 60);
    DoubleClick(Port(), at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->ActiveGroup() == content && ctl->Visible(); }, 60000))
        << "a double click opens the view's content";
    ASSERT_EQ(ctl->Info(), QStringLiteral("w : 300  h : 300"));

    const QPoint from = CentreOf(inside);
    DragWith(from, from + QPoint(0, 320));
    ASSERT_GT(inside->Y(), 300) << "dropped below the content's end";
    ASSERT_GT(content->Height(), 300) << "the content grew";
    const QString expected = QStringLiteral("w : %1  h : %2").arg(std::lround(content->Width())).arg(std::lround(content->Height()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ctl->Info() == expected; }, 60000))
        << ctl->Info().toStdString() << " for " << expected.toStdString();
}

// A new arrow bends: a press on its curve drags it and its handles follow;
// a press on the straight line between its ends is off the arrow and moves
// nothing. After the drop the handles show again at the arrow's ends.
TEST_F(CanvasPointerTest, AnArrowIsDraggedByItsCurveOnlyAndShowsItsHandlesAfterTheDrop)
{
    ASSERT_TRUE(Open("web"));
    auto *arrow = dynamic_cast<TBrimArrowBase *>(Add("Arrow", QPointF(200, 200)));
    ASSERT_NE(arrow, nullptr);
    ASSERT_FALSE(arrow->IsCurved()) << "a new arrow bends";
    TCurvedLineAdujster *adjuster = W()->ArrowCurveAdjuster();
    ASSERT_NE(adjuster, nullptr);
    const auto onCurve = [&] {
        const QPointF s = arrow->StartPoint(), c = arrow->ControlPoint(), e = arrow->EndPoint();
        return 0.25 * s + 0.5 * c + 0.25 * e;
    };
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, PointOf(arrow, onCurve())));
    ASSERT_EQ(Selection(), QList<TBrimComponent *>{arrow});
    ASSERT_TRUE(QTest::qWaitFor([&] { return adjuster->Visible() && adjuster->GetArrow() == arrow; }, 60000));

    // From the curve: the arrow goes along.
    const QPointF before = arrow->Position();
    const QPoint from = PointOf(arrow, onCurve());
    DragWith(from, from + QPoint(60, 40));
    EXPECT_EQ(arrow->Position(), before + QPointF(60, 40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return adjuster->Visible(); }, 60000)) << "the handles show after the drop";
    EXPECT_EQ(adjuster->GetStartAbsolutePoint(), arrow->LocalToAbsolute(arrow->StartPoint()));
    EXPECT_EQ(adjuster->GetEndAbsolutePoint(), arrow->LocalToAbsolute(arrow->EndPoint()));

    // From the middle of the straight line between its ends: off the curve.
    const QPointF chord = (arrow->StartPoint() + arrow->EndPoint()) / 2;
    ASSERT_FALSE(arrow->ContainSelectionPoints(chord)) << "the curve passes elsewhere";
    const QPointF still = arrow->Position();
    const QPoint off = PointOf(arrow, chord);
    DragWith(off, off + QPoint(60, 40));
    EXPECT_EQ(arrow->Position(), still);
    EXPECT_FALSE(adjuster->Visible()) << "a press beside the handles and off the arrow closes them";
    ASSERT_EQ(Selection(), QList<TBrimComponent *>{arrow}) << "the press went to the page, which keeps the selection";

    // With the handles closed the frame takes the drag; the drop shows them again.
    const QPointF before2 = arrow->Position();
    const QPoint from2 = PointOf(arrow, onCurve());
    DragWith(from2, from2 + QPoint(-30, 50));
    EXPECT_EQ(arrow->Position(), before2 + QPointF(-30, 50));
    EXPECT_TRUE(QTest::qWaitFor([&] { return adjuster->Visible() && adjuster->GetArrow() == arrow; }, 60000))
        << "the handles show again after the drop";
    EXPECT_EQ(adjuster->GetStartAbsolutePoint(), arrow->LocalToAbsolute(arrow->StartPoint()));
}

// Component fragments through the component and page menus: one selected
// component proposes its name for the file, two propose none; a fragment
// imported twice gives two copies with new IDs; a fragment of a higher
// version is refused with the message that says so.
TEST_F(CanvasPointerTest, FragmentsProposeANameImportAsNewCopiesAndRefuseAHigherVersion)
{
    ASSERT_TRUE(Open("web"));
    TBrimComponent *button = Add("Button", QPointF(100, 100));
    TBrimComponent *label = Add("Label", QPointF(300, 100));
    ASSERT_TRUE(button && label);
    TBrimGroup *root = W()->RootGroup();
    const QString file = Dir.filePath(QStringLiteral("part.cx"));
    QStringList proposed;
    Window->OnAskSaveFileName = [&](const QString &AProposed) {
        proposed << AProposed;
        return file;
    };
    ASSERT_TRUE(ClickToSelect(button));
    MenuCommand(CentreOf(button), "Pop_coms", "Act_ExportControlFragment");
    ASSERT_TRUE(QFileInfo(file).isFile());
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, CentreOf(label)));
    ASSERT_EQ(Selection().size(), 2);
    MenuCommand(CentreOf(label), "Pop_coms", "Act_ExportControlFragment");
    EXPECT_EQ(proposed, (QStringList{button->DisplayName(), QString()}));

    // The two-component fragment twice, each time where the page menu opened.
    QString open = file;
    Window->OnAskOpenFileName = [&open] { return open; };
    const QList<TBrimComponent *> mine = root->Items();
    for (const QPointF at : {QPointF(100, 400), QPointF(100, 600)}) {
        brim::test::UserClick(Port(), Qt::LeftButton, {}, PointOf(root, at));
        MenuCommand(PointOf(root, at), "Pop_WorkPageContent", "Act_ImportControlFragment");
    }
    ASSERT_EQ(root->Items().size(), 6);
    QStringList ids;
    for (TBrimComponent *c : root->Items())
        ids << c->ID();
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 6) << "every copy has its own ID";
    EXPECT_EQ(root->Items().mid(0, 2), mine);

    // The same fragment marked as made by a higher version.
    TBrimZipFile in;
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    in.Open(read.readAll(), false);
    QString sheet = QString::fromUtf8(in.Read(QStringLiteral("index.xml")));
    ASSERT_TRUE(sheet.contains(QLatin1String("version=\"5.3\"")));
    sheet.replace(QLatin1String("version=\"5.3\""), QLatin1String("version=\"5.4\""));
    TBrimZipFile outZip;
    outZip.Open(QByteArray(), true);
    outZip.Write(QStringLiteral("index.xml"), sheet.toUtf8());
    const QString higher = Dir.filePath(QStringLiteral("higher.cx"));
    QFile write(higher);
    ASSERT_TRUE(write.open(QIODevice::WriteOnly));
    write.write(outZip.Close());
    write.close();
    open = higher;
    bool shown = false;
    QString text;
    auto driver = brim::test::DriveModal<TFrm_Dialog>(shown, [&text](TFrm_Dialog *ADlg) {
        auto *box = qobject_cast<TFrm_ConfirmDlg *>(ADlg);
        text = box ? box->Label1->text() : QString();
        brim::test::ClickReachable(ADlg->ButtonOK());
    });
    MenuCommand(PointOf(root, QPointF(600, 500)), "Pop_WorkPageContent", "Act_ImportControlFragment");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_EQ(text, QStringLiteral("This file is made by a higher version of Brimlake. Please upgrade your copy of "
                                   "Brimlake and re-open it."));
    EXPECT_EQ(root->Items().size(), 6) << "nothing came in";
}

} // namespace
