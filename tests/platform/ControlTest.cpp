/*
 * Checks how TControl handles input, ownership, layout and painting when its controls live in a
 * TControlScene. The input tests send synthetic mouse events straight to the scene and read back
 * the shared log that the TProbe controls write, so both the receiver and the order of calls are
 * compared. The tree and geometry tests work on bare controls and compare notifications, freeing
 * order and rectangles. The paint tests either render a scene into an image and read single
 * pixels, or show it in a real view and compare the visible pixels with a full repaint after each
 * change. Controls are plain heap pointers freed by their parent, their scene or the test itself,
 * so the order of removing and deleting them matters throughout.
 */
#include <gtest/gtest.h>

#include "platform/PlatformControl.h"
#include "support/ShownPixels.h"

#include <QColor>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QTest>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace {

// A control that logs its input and fills itself with a colour.
class TProbe : public TControl
{
public:
    // The parent is set before the bounds, so the position counts from that parent. Null bounds,
    // with zero width and height, leave position and size at the control's defaults.
    TProbe(const QString &name, QStringList *log, TControl *parent = nullptr, QRectF bounds = {})
        : FName(name), FLog(log)
    {
        if (parent)
            SetParentControl(parent);
        if (!bounds.isNull()) {
            SetPosition(bounds.topLeft());
            SetSize(static_cast<float>(bounds.width()), static_cast<float>(bounds.height()));
        }
    }
    // Zero means the probe paints nothing, which suits the input tests; otherwise the value is
    // read as ARGB, so 0xFF0000FF is opaque blue.
    TAlphaColor FillColor = 0;
    // Chooses the pass that does the fill: false fills in Paint, true in AfterPaint, never both.
    bool AfterFill = false;

    void MouseDown(TMouseButton, TShiftState s, float x, float y) override
    {
        // Coordinates are logged as received, local to the control, so a press at scene (25,25) on
        // a control whose origin is (20,20) reads "down(5,5)". The "dbl" suffix appears only when
        // the shift state carries ssDouble.
        Log(QStringLiteral("down(%1,%2)%3").arg(x).arg(y).arg(s.testFlag(TShiftStateFlag::ssDouble) ? "dbl" : ""));
    }
    void MouseMove(TShiftState, float x, float y) override { Log(QStringLiteral("move(%1,%2)").arg(x).arg(y)); }
    void MouseUp(TMouseButton, TShiftState, float x, float y) override
    {
        Log(QStringLiteral("up(%1,%2)").arg(x).arg(y));
    }
    void Click() override { Log(QStringLiteral("click")); }
    void DblClick() override { Log(QStringLiteral("dblclick")); }
    void DoMouseEnter() override
    {
        // The base handler still runs, so the probe adds a log entry without replacing the
        // control's own reaction to the pointer.
        TControl::DoMouseEnter();
        Log(QStringLiteral("enter"));
    }
    void DoMouseLeave() override
    {
        TControl::DoMouseLeave();
        Log(QStringLiteral("leave"));
    }

protected:
    void Paint(TCanvas &c) override
    {
        // The fill is given the absolute opacity, which already includes the parents' share. The
        // canvas must therefore set this value and not multiply it with what an outer step left in
        // the painter.
        if (FillColor && !AfterFill)
            c.FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, FillColor));
    }
    void AfterPaint(TCanvas &c) override
    {
        if (FillColor && AfterFill)
            c.FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, FillColor));
    }

private:
    void Log(const QString &what)
    {
        // A probe built without a log stays silent, as in the paint tests, where only pixels
        // count.
        if (FLog)
            FLog->append(FName + QLatin1Char(':') + what);
    }
    QString FName;
    // Not owned. Several probes share one list, so their entries appear in the order in which the
    // calls happened across controls.
    QStringList *FLog;
};

// Delivers one mouse event to the scene directly, without a view. The button argument is the one
// that changed, while buttons holds those still down once the event has happened. sendEvent
// returns after the handling is done, so a caller may read the log at once.
void SendMouse(QGraphicsScene &scene, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QGraphicsSceneMouseEvent ev(type);
    ev.setScenePos(at);
    ev.setButton(button);
    ev.setButtons(buttons);
    QCoreApplication::sendEvent(&scene, &ev);
}

void Press(QGraphicsScene &s, QPointF p)
{
    // The left button is both the one that changed and one that is now held.
    SendMouse(s, QEvent::GraphicsSceneMousePress, p, Qt::LeftButton, Qt::LeftButton);
}
void Move(QGraphicsScene &s, QPointF p, Qt::MouseButtons b = Qt::NoButton)
{
    // A move changes no button. The held ones come from the caller, so a drag passes
    // Qt::LeftButton and plain hovering passes nothing.
    SendMouse(s, QEvent::GraphicsSceneMouseMove, p, Qt::NoButton, b);
}
void Release(QGraphicsScene &s, QPointF p)
{
    // On release the button is named as the one that changed but is no longer among those held.
    SendMouse(s, QEvent::GraphicsSceneMouseRelease, p, Qt::LeftButton, Qt::NoButton);
}

// root R (0,0 100x100) > A (10,10 50x50, hit test off) > B (10,10 20x20)
struct TInputTree
{
    // The offsets add up: B starts at scene 0+10+10 = 20 and covers 20 to 40 on both axes, and A
    // covers 10 to 60. Scene (25,25) is therefore (5,5) inside B, while (50,50) lies in A but
    // outside B.
    TControlScene Scene;
    QStringList Log;
    TProbe *R = new TProbe(QStringLiteral("R"), &Log, nullptr, QRectF(0, 0, 100, 100));
    TProbe *A = new TProbe(QStringLiteral("A"), &Log, R, QRectF(10, 10, 50, 50));
    TProbe *B = new TProbe(QStringLiteral("B"), &Log, A, QRectF(10, 10, 20, 20));

    TInputTree()
    {
        A->SetHitTest(false);
        // Only the root is added. A and B come along as its children, and the scene then owns the
        // whole tree and frees it.
        Scene.addItem(R);
    }
};

TEST(ControlInput, PressGoesToDeepestHitTestableControl)
{
    struct TCase
    {
        QPointF At;
        QString Expected;
    };
    const TCase cases[] = {
        {{25, 25}, "B:down(5,5)"},  // B inside A, whose own hit test is off
        {{50, 50}, "R:down(50,50)"}, // inside A only: A is skipped, not its parent
        {{95, 95}, "R:down(95,95)"},
    };
    for (const TCase &c : cases) {
        // A new tree for each case gives an empty log and no capture or hover state left over from
        // the previous press.
        TInputTree t;
        Press(t.Scene, c.At);
        ASSERT_FALSE(t.Log.isEmpty()) << c.At.x();
        // A press may also log an enter, so only the down entries are compared. Matching the whole
        // filtered list also proves that no second control received the press.
        EXPECT_EQ(t.Log.filter(QStringLiteral(":down")), QStringList{c.Expected});
    }
}

TEST(ControlInput, CaptureKeepsPressedControlUntilRelease)
{
    TInputTree t;
    Press(t.Scene, {25, 25});
    // The point is far outside B, yet B still gets the move as (90-20, 90-20) = (70,70), because
    // the press captured it.
    Move(t.Scene, {90, 90}, Qt::LeftButton);
    Release(t.Scene, {90, 90});
    // The full log is compared, so it also shows what must be absent: no click, since the release
    // was outside B, and no enter for R before the capture ended. Hover changes hands only after
    // the up.
    EXPECT_EQ(t.Log.join(' ').toStdString(), "B:enter B:down(5,5) B:move(70,70) B:up(70,70) B:leave R:enter");
}

TEST(ControlInput, ClickOnlyWhenReleasedOverThePressedControl)
{
    TInputTree t;
    Press(t.Scene, {25, 25});
    // Scene (26,26) is one pixel from the press and still inside B, which makes the pair a click.
    Release(t.Scene, {26, 26});
    EXPECT_TRUE(t.Log.contains("B:click"));
}

TEST(ControlInput, EnterAndLeaveFollowTheHitControl)
{
    TInputTree t;
    Move(t.Scene, {25, 25});
    // A second move within the same control must add a move entry but no further enter.
    Move(t.Scene, {26, 26});
    Move(t.Scene, {80, 80});
    // The point (200,200) lies outside R's 100 x 100, so R gets its leave and no control gets a
    // move.
    Move(t.Scene, {200, 200});
    EXPECT_EQ(t.Log.join(' ').toStdString(),
              "B:enter B:move(5,5) B:move(6,6) B:leave R:enter R:move(80,80) R:leave");
    EXPECT_FALSE(t.R->IsMouseOver());
}

TEST(ControlInput, DoubleClickIsAPressWithDoubleThenDblClick)
{
    TInputTree t;
    // Only the double-click event is sent, without a press before it, so the down entry in the log
    // must have been made from this event alone.
    SendMouse(t.Scene, QEvent::GraphicsSceneMouseDoubleClick, {25, 25}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(t.Log.contains("B:down(5,5)dbl"));
    // The dblclick has to come after the down, hence the check on the last entry.
    EXPECT_EQ(t.Log.last(), "B:dblclick");
}

TEST(ControlInput, HiddenClippedAndReorderedControls)
{
    TInputTree t;
    // B hidden: the press falls through to R (A does not hit test).
    t.B->SetVisible(false);
    // B is hidden and A takes no hits, so the search goes on to R, which also covers the point.
    EXPECT_EQ(t.Scene.ControlAtPoint({25, 25}), t.R);
    t.B->SetVisible(true);

    // A child sticking out of a clipping parent is not hit outside it.
    auto *out = new TProbe(QStringLiteral("O"), &t.Log, t.A, QRectF(40, 40, 30, 30)); // scene 50..80
    // A ends at 60, so (75,75) is outside A but inside its child. Without clipping the child is
    // still found there.
    EXPECT_EQ(t.Scene.ControlAtPoint({75, 75}), out);
    t.A->SetClipChildren(true);
    // With clipping on, the part of the child beyond 60 can no longer be hit and the point goes to
    // R. Scene (55,55) is inside both rectangles and still finds the child.
    EXPECT_EQ(t.Scene.ControlAtPoint({75, 75}), t.R);
    EXPECT_EQ(t.Scene.ControlAtPoint({55, 55}), out);

    // Overlapping siblings: the later one is on top until sent to back.
    auto *c1 = new TProbe(QStringLiteral("C1"), &t.Log, t.R, QRectF(70, 0, 20, 20));
    auto *c2 = new TProbe(QStringLiteral("C2"), &t.Log, t.R, QRectF(70, 0, 20, 20));
    EXPECT_EQ(t.Scene.ControlAtPoint({80, 10}), c2);
    c2->SendToBack();
    // Index 0 is the bottom of the parent's list, so sending to back moves the control below all
    // its siblings, not just the one it overlaps.
    EXPECT_EQ(t.R->IndexOfControl(c2), 0);
    EXPECT_EQ(t.Scene.ControlAtPoint({80, 10}), c1);
    c2->BringToFront();
    EXPECT_EQ(t.Scene.ControlAtPoint({80, 10}), c2);
}

// Top-level controls overlapping at one point: the press reaches the one Qt
// stacks on top (higher z, then the later added), through additions,
// removals, re-parenting, z changes and frees.
TEST(ControlInput, APressReachesTheTopLevelControlQtStacksOnTop)
{
    TControlScene scene;
    const QPointF at(5, 5);
    // What Qt's own stacking puts on top at the point.
    const auto qtTop = [&]() -> TControl * {
        // Walks the scene's items from top to bottom and skips those with a parent, since
        // ObjectAtPoint on a top-level control already searches its children. A control that is
        // not hit returns null and the next one below is tried.
        for (QGraphicsItem *item : scene.items(Qt::DescendingOrder))
            if (!item->parentItem())
                if (auto *c = dynamic_cast<TControl *>(item))
                    if (TControl *hit = c->ObjectAtPoint(at))
                        return hit;
        return nullptr;
    };
    auto *a = new TProbe(QStringLiteral("A"), nullptr, nullptr, QRectF(0, 0, 10, 10));
    auto *b = new TProbe(QStringLiteral("B"), nullptr, nullptr, QRectF(0, 0, 10, 10));
    auto *c = new TProbe(QStringLiteral("C"), nullptr, nullptr, QRectF(0, 0, 10, 10));
    // The holder lies away from the tested point, so a control moved under it leaves the point
    // too, as its position then counts from (100,100).
    auto *holder = new TProbe(QStringLiteral("H"), nullptr, nullptr, QRectF(100, 100, 10, 10));
    scene.addItem(holder);
    struct TStep
    {
        const char *What;
        std::function<void()> Do;
        // The control expected at the point once the step is done. The pointer is only compared,
        // never followed.
        TControl *Top;
    };
    // The steps build on each other and must run in this order. With equal z the later added
    // control wins, so lowering a back to 0 gives the point to c, and adding a again puts it above
    // c. In the last step b is gone and a wins with -1 over -2.
    const TStep steps[] = {
        {"added a", [&] { scene.addItem(a); }, a},
        {"added b", [&] { scene.addItem(b); }, b},
        {"added c", [&] { scene.addItem(c); }, c},
        {"a raised", [&] { a->setZValue(1); }, a},
        {"a lowered again", [&] { a->setZValue(0); }, c},
        {"c under the holder", [&] { c->SetParentControl(holder); }, b},
        {"c back on top", [&] { c->SetParentControl(nullptr), scene.addItem(c); }, c},
        {"c out of the scene", [&] { scene.removeItem(c); }, b},
        {"b freed", [&] { delete b; }, a},
        {"c added again", [&] { scene.addItem(c); }, c},
        {"a re-added", [&] { scene.removeItem(a), scene.addItem(a); }, a},
        {"a and c below 0", [&] { a->setZValue(-1), c->setZValue(-2); }, a},
    };
    for (const TStep &step : steps) {
        step.Do();
        // The written-down expectation and Qt's own stacking are checked separately, so a mistake
        // shared by the lookup and the Qt walk still fails against the table.
        EXPECT_EQ(scene.ControlAtPoint(at), step.Top) << step.What;
        EXPECT_EQ(scene.ControlAtPoint(at), qtTop()) << step.What;
    }
}

// A scene freed before the controls it no longer holds, and one freed with
// its controls, leave nothing dangling.
TEST(ControlInput, ControlsOutliveOrGoWithTheirScene)
{
    auto *kept = new TProbe(QStringLiteral("K"), nullptr, nullptr, QRectF(0, 0, 10, 10));
    {
        TControlScene scene;
        scene.addItem(kept);
        auto *gone = new TProbe(QStringLiteral("G"), nullptr, nullptr, QRectF(0, 0, 10, 10));
        scene.addItem(gone);
        // removeItem gives the control back to the test, so the inner scene frees only the other
        // one when the block ends.
        scene.removeItem(kept);
        EXPECT_EQ(scene.ControlAtPoint({5, 5}), gone);
    }
    TControlScene other;
    // Adding the control to a second scene shows that it is still usable after its first scene is
    // gone.
    other.addItem(kept);
    EXPECT_EQ(other.ControlAtPoint({5, 5}), kept);
    delete kept;
    // Deleting a control that is still in a scene must also take it out of the lookup, leaving
    // nothing at the point.
    EXPECT_EQ(other.ControlAtPoint({5, 5}), nullptr);
}

TEST(ControlInput, ControlFreedDuringItsPressLeavesNoCapture)
{
    TInputTree t;
    // The guarded pointer turns null when the control is destroyed, whereas t.B keeps the old
    // address and must not be followed after the delete.
    QPointer<TProbe> b = t.B;
    Press(t.Scene, {25, 25});
    delete t.B;
    // The point (30,30) is still within the place B occupied, so the move and the release come
    // where the freed control would have received them.
    Move(t.Scene, {30, 30}, Qt::LeftButton);
    Release(t.Scene, {30, 30});
    EXPECT_FALSE(b);
    EXPECT_EQ(t.Scene.Captured(), nullptr);
}

TEST(ControlTree, FreeNotificationMarksAndTellsOnDestruction)
{
    struct TWatcher : TControl
    {
        // Stays null unless a removal is reported, so other operations cannot satisfy the test.
        TControl *Removed = nullptr;
        void Notification(TControl *c, TOperation op) override
        {
            if (op == TOperation::opRemove)
                Removed = c;
        }
    } watcher;
    auto *c = new TControl();
    EXPECT_FALSE(c->ComponentState().testFlag(TComponentStateFlag::csFreeNotification));
    c->FreeNotification(&watcher);
    EXPECT_TRUE(c->ComponentState().testFlag(TComponentStateFlag::csFreeNotification));
    delete c;
    // Compares addresses only, as the control has already been freed and must not be read.
    EXPECT_EQ(watcher.Removed, c);
}

TEST(ControlTree, ChildrenAreFreedLastToFirstWhileParentIsDestroying)
{
    QStringList order;
    struct TChild : TControl
    {
        QString Name;
        QStringList *Order;
        TChild(QString n, QStringList *o, TControl *p) : Name(std::move(n)), Order(o) { SetParentControl(p); }
        ~TChild() override
        {
            Destroying();
            // A plus records that the child could still reach its parent and that the parent
            // already reported its own destruction; a minus means one of the two did not hold.
            Order->append(Name + (ParentControl() && ParentControl()->IsDestroying() ? "+" : "-"));
        }
    };
    auto *p = new TControl();
    new TChild("a", &order, p);
    new TChild("b", &order, p);
    new TChild("c", &order, p);
    delete p;
    // The letters come in reverse order of adding, and each carries a plus.
    EXPECT_EQ(order, (QStringList{"c+", "b+", "a+"}));
}

TEST(ControlTree, OwnerFreesOwnedControls)
{
    auto *owner = new TControl();
    // The constructor argument is the owner, not the visual parent. No parent is set here, so
    // ownership alone must free the control.
    QPointer<TControl> owned = new TControl(owner);
    EXPECT_EQ(owned->Owner(), owner);
    delete owner;
    EXPECT_FALSE(owned);
}

TEST(ControlGeometry, AlignMarginsAndPaddingLayOutChildren)
{
    TControl parent;
    parent.SetSize(200, 100);
    // The padding leaves (5,5) with 190 x 90 for the aligned children.
    parent.SetPadding(QMarginsF(5, 5, 5, 5));
    TControl top, left, client;
    top.SetSize(10, 20);
    left.SetSize(30, 10);
    top.SetParentControl(&parent);
    left.SetParentControl(&parent);
    client.SetParentControl(&parent);
    top.SetAlign(TAlignLayout::Top);
    left.SetAlign(TAlignLayout::Left);
    left.SetMargins(QMarginsF(2, 0, 3, 0));
    client.SetAlign(TAlignLayout::Client);
    // The top child takes the full inner width and keeps its height of 20, so the rest starts at y
    // = 25 and is 90-20 = 70 high.
    EXPECT_EQ(top.BoundsRect(), QRectF(5, 5, 190, 20));
    // The left margin of 2 moves x to 5+2 = 7, while the width stays 30 and the height fills the
    // remaining 70.
    EXPECT_EQ(left.BoundsRect(), QRectF(7, 25, 30, 70));
    // The client starts after the left child and its right margin, 7+30+3 = 40, and runs to the
    // inner edge at 195, which gives a width of 155.
    EXPECT_EQ(client.BoundsRect(), QRectF(40, 25, 155, 70));
    parent.SetSize(300, 100);
    // The parent is wider by 100 and the client takes the whole gain, 155+100 = 255; its origin
    // stays put.
    EXPECT_EQ(client.BoundsRect(), QRectF(40, 25, 255, 70));
    // Children must leave before the stack objects they live beside go.
    client.SetParentControl(nullptr);
    left.SetParentControl(nullptr);
    top.SetParentControl(nullptr);
}

TEST(ControlGeometry, RotationScaleAndCoordinateMapping)
{
    TControlScene scene;
    auto *root = new TControl();
    scene.addItem(root);
    root->SetSize(400, 400);
    auto *c = new TControl();
    c->SetParentControl(root);
    c->SetPosition({100, 50});
    c->SetSize(40, 20);
    EXPECT_EQ(c->LocalToAbsolute({0, 0}), QPointF(100, 50));
    c->SetRotationAngle(90); // about the centre (120, 60)
    // The corner lies (-20,-10) from the centre. A quarter turn clockwise, with y pointing down,
    // makes this (10,-20), so it lands at (130,40). The comparisons allow a small error because
    // the rotation is computed in floating point.
    const QPointF tl = c->LocalToAbsolute({0, 0});
    EXPECT_NEAR(tl.x(), 130, 1e-6);
    EXPECT_NEAR(tl.y(), 40, 1e-6);
    const QPointF back = c->AbsoluteToLocal(tl);
    EXPECT_NEAR(back.x(), 0, 1e-6);
    EXPECT_NEAR(back.y(), 0, 1e-6);
    // After the turn the 40 x 20 control stands upright, so its bounding width is the former
    // height.
    EXPECT_NEAR(c->AbsoluteRect().width(), 20, 1e-6);
    // The angle goes back to zero first, so the next checks measure the scale alone.
    c->SetRotationAngle(0);
    c->SetScale({2, 2});
    // Scaling keeps the top-left corner in place, unlike rotation: 100+40*2 = 180 and 50+20*2 =
    // 90. The hit test below uses a point past the unscaled end at (140,70), so it succeeds only
    // if the scale is applied there too.
    EXPECT_EQ(c->LocalToAbsolute({40, 20}), QPointF(180, 90));
    EXPECT_EQ(scene.ControlAtPoint({170, 85}), c);
}

TEST(ControlPaint, OpacityIsSetOnceClipAndRotationApply)
{
    TControlScene scene;
    auto *root = new TProbe(QStringLiteral("root"), nullptr, nullptr, QRectF(0, 0, 160, 100));
    scene.addItem(root);
    auto *p = new TProbe(QStringLiteral("p"), nullptr, root, QRectF(20, 20, 40, 40));
    p->FillColor = 0xFF0000FF;
    p->SetOpacity(0.5f);
    p->SetClipChildren(true);
    auto *c = new TProbe(QStringLiteral("c"), nullptr, p, QRectF(30, 30, 40, 40)); // scene 50..90
    c->FillColor = 0xFFFF0000;
    auto *r = new TProbe(QStringLiteral("r"), nullptr, root, QRectF(100, 0, 40, 20));
    r->FillColor = 0xFF00FF00;
    r->SetRotationAngle(90); // spans x 110..130, y -10..30

    QImage img(160, 100, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The block ends the painter before the pixels are read. Source and target rectangles are
        // equal, so one scene unit is one image pixel.
        QPainter painter(&img);
        scene.render(&painter, QRectF(0, 0, 160, 100), QRectF(0, 0, 160, 100));
    }
    auto near = [](QRgb got, QRgb want) {
        // Allows three steps per channel for rounding, far less than the gap to the values a
        // doubled opacity would give.
        return std::abs(qRed(got) - qRed(want)) <= 3 && std::abs(qGreen(got) - qGreen(want)) <= 3 &&
               std::abs(qBlue(got) - qBlue(want)) <= 3;
    };
    // blue at 0.5 over white (0.25, multiplied twice, would give 191,191,255)
    EXPECT_TRUE(near(img.pixel(30, 30), qRgb(127, 127, 255))) << std::hex << img.pixel(30, 30);
    // red at the parent's 0.5 over the half-blue parent (0.25 would give 159,95,191)
    EXPECT_TRUE(near(img.pixel(55, 55), qRgb(191, 63, 127))) << std::hex << img.pixel(55, 55);
    // Inside the child (50 to 90) but outside its clipping parent (20 to 60), so the background
    // must remain.
    EXPECT_TRUE(near(img.pixel(70, 70), qRgb(255, 255, 255))) << std::hex << img.pixel(70, 70);
    // Covered only by the turned rectangle, since the unturned one ends at y = 20. The next point,
    // (105,10), is the opposite case: inside the unturned shape only, so it stays white.
    EXPECT_TRUE(near(img.pixel(120, 25), qRgb(0, 255, 0))) << std::hex << img.pixel(120, 25);
    EXPECT_TRUE(near(img.pixel(105, 10), qRgb(255, 255, 255))) << std::hex << img.pixel(105, 10);
}

TEST(ControlPaint, AfterPaintDrawsAboveChildren)
{
    TControlScene scene;
    auto *p = new TProbe(QStringLiteral("p"), nullptr, nullptr, QRectF(0, 0, 20, 20));
    scene.addItem(p);
    p->FillColor = 0xFF0000FF;
    p->AfterFill = true;
    auto *c = new TProbe(QStringLiteral("c"), nullptr, p, QRectF(0, 0, 20, 20));
    c->FillColor = 0xFFFF0000;
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        scene.render(&painter, QRectF(0, 0, 20, 20), QRectF(0, 0, 20, 20));
    }
    // Parent and child cover the same square. Blue means the parent's fill came after the child's;
    // a fill in the normal pass would leave red here.
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 0, 255));
}

// ---------------------------------------------------------------- many children

namespace {

// Shows the scene's 600 x 400 at its top left, without frame or scroll bars.
bool ShowPlainView(QGraphicsView &AView)
{
    AView.setFrameShape(QFrame::NoFrame);
    AView.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AView.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scene rectangle has the same size as the view, so nothing is scrolled or centred and a
    // scene point is also the pixel position in the view.
    AView.setSceneRect(0, 0, 600, 400);
    AView.resize(600, 400);
    AView.show();
    // False means that the window was not shown in time. Callers must check it before reading
    // pixels.
    return QTest::qWaitForWindowExposed(&AView);
}

// The children of AParent in the order the scene stacks them, bottom first.
std::vector<TControl *> StackedChildren(QGraphicsScene &AScene, TControl *AParent)
{
    std::vector<TControl *> out;
    // Matches on ParentControl and not on Qt's parent item, because a control's direct Qt parent
    // can be an item placed between it and its parent control.
    for (QGraphicsItem *item : AScene.items(Qt::AscendingOrder))
        if (auto *c = dynamic_cast<TControl *>(item); c && c->ParentControl() == AParent)
            out.push_back(c);
    return out;
}

struct TStackCase
{
    const char *Name;
    // Gets the parent and its original 150 children, and may free some of them. Pointers in the
    // vector can be stale afterwards, so the test goes on with the parent's own list.
    std::function<void(TControl *AParent, std::vector<TControl *> &AKept)> Change;
};

class ManyChildrenStackTest : public ::testing::TestWithParam<TStackCase>
{
};

} // namespace

TEST_P(ManyChildrenStackTest, SceneStacksChildrenAsTheParentListsThem)
{
    TControlScene scene;
    auto *parent = new TProbe(QStringLiteral("p"), nullptr, nullptr, QRectF(0, 0, 500, 500));
    scene.addItem(parent);
    std::vector<TControl *> kept;
    // Ten to a row, spaced 40 x 30 but sized 50 x 40, so neighbours overlap by 10 and stacking
    // order shows in the picture.
    for (int i = 0; i < 150; ++i)
        kept.push_back(new TProbe(QString::number(i), nullptr, parent, QRectF(i % 10 * 40, i / 10 * 30, 50, 40)));
    GetParam().Change(parent, kept);
    EXPECT_EQ(StackedChildren(scene, parent), parent->Controls());
    // The top-most child at a point is the one the parent lists last there.
    const auto &list = parent->Controls();
    ASSERT_FALSE(list.empty());
    // The cast holds because the children made here and in the change cases are probes.
    auto *top = static_cast<TProbe *>(list.back());
    top->FillColor = 0xFF00FF00;
    for (TControl *c : list)
        if (c != top)
            static_cast<TProbe *>(c)->FillColor = 0xFFFF0000;
    // The centre of the last listed child. It is green and its siblings are red, so a sibling
    // wrongly painted above it at this point would turn the pixel red.
    const QPointF at = top->LocalToAbsolute(QPointF(top->Width() / 2, top->Height() / 2));
    QImage img(500, 500, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        scene.render(&painter, QRectF(0, 0, 500, 500), QRectF(0, 0, 500, 500));
    }
    EXPECT_EQ(img.pixel(at.toPoint()), qRgb(0, 255, 0));
    delete parent;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ManyChildrenStackTest,
    ::testing::Values(
        TStackCase{"appended", [](TControl *, std::vector<TControl *> &) {}},
        TStackCase{"inserted_at_front_middle_and_end",
                   [](TControl *p, std::vector<TControl *> &) {
                       // The index cycles through 0, 75 and the current end, so the 70 inserts hit
                       // the front, the middle and the back in turn while the list grows to 220.
                       for (int i = 0; i < 70; ++i)
                           p->InsertControl(i % 3 == 0 ? 0 : i % 3 == 1 ? 75 : p->ControlsCount(),
                                            new TProbe(QStringLiteral("n"), nullptr, nullptr, QRectF(i * 5, i * 5, 50, 40)));
                   }},
        TStackCase{"brought_to_front_and_sent_back",
                   [](TControl *, std::vector<TControl *> &k) {
                       // Uses every third child up to 117, with even steps sent back and odd ones
                       // brought to the front.
                       for (int i = 0; i < 40; ++i)
                           i % 2 ? k[size_t(i * 3)]->BringToFront() : k[size_t(i * 3)]->SendToBack();
                   }},
        TStackCase{"moved_within",
                   [](TControl *p, std::vector<TControl *> &k) {
                       // Moves children 0, 2, up to 118 to scattered places within the 150; step
                       // 4, for instance, goes to 188 % 150 = 38.
                       for (int i = 0; i < 60; ++i)
                           p->MoveControl(k[size_t(i * 2)], (i * 47) % 150);
                   }},
        TStackCase{"removed_deleted_and_added_again",
                   [](TControl *p, std::vector<TControl *> &k) {
                       // The first 40 are detached but stay alive, the next 100 are freed, and 10
                       // remain. The even detached ones then return at index 0 to 6, which is
                       // always within the list, and the odd ones have no parent to free them, so
                       // the case deletes them itself.
                       for (int i = 0; i < 40; ++i)
                           k[size_t(i)]->SetParentControl(nullptr);
                       for (int i = 40; i < 140; ++i)
                           delete k[size_t(i)];
                       for (int i = 0; i < 40; i += 2)
                           p->InsertControl(i % 7, k[size_t(i)]);
                       for (int i = 1; i < 40; i += 2)
                           delete k[size_t(i)];
                   }},
        // Removals leave the z-values of the others as they were: places
        // next to the gaps are taken by inserts and moves both ways.
        TStackCase{"gaps_filled_by_inserts_and_moves",
                   [](TControl *p, std::vector<TControl *> &k) {
                       // Frees 65 alternate children and leaves 85. The indices below are taken
                       // modulo the current count, so they stay valid as the list grows to 115.
                       for (int i = 10; i < 140; i += 2)
                           delete k[size_t(i)];
                       for (int i = 0; i < 30; ++i)
                           p->InsertControl((i * 13) % p->ControlsCount(),
                                            new TProbe(QStringLiteral("g"), nullptr, nullptr, QRectF(i * 7, i * 3, 50, 40)));
                       for (int i = 0; i < 30; ++i)
                           p->MoveControl(p->Controls()[size_t((i * 31) % p->ControlsCount())], (i * 17) % p->ControlsCount());
                       // The list shrinks with each delete, so the index i * 5 is looked up afresh
                       // every time and does not refer to the original numbering.
                       for (int i = 0; i < 8; ++i)
                           delete p->Controls()[size_t(i * 5)];
                       p->InsertControl(0, new TProbe(QStringLiteral("f"), nullptr, nullptr, QRectF(0, 0, 50, 40)));
                   }},
        TStackCase{"moved_to_another_parent_with_many",
                   [](TControl *p, std::vector<TControl *> &k) {
                       // The new parent is itself a child of p. One hundred children move into it
                       // and 30 of those come back, so p ends with 151-100+30 = 81 and the other
                       // keeps 70.
                       auto *other = new TProbe(QStringLiteral("o"), nullptr, p, QRectF(0, 0, 500, 500));
                       for (int i = 0; i < 100; ++i)
                           k[size_t(i)]->SetParentControl(other);
                       for (int i = 0; i < 30; ++i)
                           k[size_t(i * 3)]->SetParentControl(p);
                   }}),
    [](const auto &AInfo) { return std::string(AInfo.param.Name); });

TEST(ControlPaint, ViewShowsWhatAFullRepaintShowsWhileManyChildrenMove)
{
    TControlScene scene;
    auto *parent = new TProbe(QStringLiteral("p"), nullptr, nullptr, QRectF(0, 0, 600, 400));
    parent->FillColor = 0xFFFFFFFF;
    scene.addItem(parent);
    std::vector<TProbe *> kids;
    for (int i = 0; i < 200; ++i) {
        // Twenty to a row on a 30 x 40 grid with 26 x 36 children, so they do not touch at first
        // and later overlaps come from the changes alone.
        kids.push_back(new TProbe(QString::number(i), nullptr, parent, QRectF(i % 20 * 30, i / 20 * 40, 26, 36)));
        kids.back()->FillColor = QColor::fromHsv(i * 7 % 360, 220, 220).rgba();
    }
    QGraphicsView view(&scene);
    ASSERT_TRUE(ShowPlainView(view));
    brim::test::TShownPixels pixels(&view);
    auto shown = [&] { return pixels.Image(); };
    auto repainted = [&] { return pixels.Repainted(); };
    // A child that alone spans its run's area to the right moves inwards (the
    // area shrinks), others move across runs and back, then one moves in
    // pixel steps over and under its neighbours.
    const std::pair<int, QPointF> moves[] = {{19, {10, 10}}, {0, {200, 150}}, {31, {5, 5}}, {199, {0, 0}}, {0, {590, 390}},
                                             {105, {151, 121}}, {105, {152, 121}}, {105, {153, 122}},
                                             {105, {170, 130}}, {105, {140, 110}}};
    EXPECT_EQ(shown(), repainted()) << "once shown";
    for (const auto &[index, to] : moves) {
        // Child 105 starts at (150,200). Its first move, to (151,121), puts it almost exactly over
        // child 65 at (150,120), and the small steps after that expose thin strips which must be
        // redrawn.
        kids[size_t(index)]->SetPosition(to);
        EXPECT_EQ(shown(), repainted()) << "after moving " << index;
    }
    // Growing covers many neighbours and shrinking uncovers them again, so both the new and the
    // old area have to be repainted.
    kids[42]->SetSize(300, 200);
    EXPECT_EQ(shown(), repainted()) << "after growing";
    kids[42]->SetSize(10, 10);
    EXPECT_EQ(shown(), repainted()) << "after shrinking";
    delete kids[43];
    EXPECT_EQ(shown(), repainted()) << "after deleting";
    kids[44]->SetVisible(false);
    EXPECT_EQ(shown(), repainted()) << "after hiding";
    // Once nothing moves, the areas shrink back to their children.
    QGraphicsItem *run = kids[0]->parentItem();
    // Waits with events being processed, as the areas shrink some time after the last change and
    // not within the call that moved a child.
    EXPECT_TRUE(QTest::qWaitFor([run] { return brim::test::AreaFitsChildren(run); }, 60000));
    EXPECT_EQ(shown(), repainted()) << "after the areas shrank";
    // The view lets go of the scene before the controls are freed, so the teardown is not
    // displayed.
    view.setScene(nullptr);
    delete parent;
}

// A control whose children sit in runs, one of them holding a page whose
// own children sit in runs (the editor's overlays beside the page): what
// moves deep inside the page, and the page moved to another overlay, shows
// as a full repaint shows it, and the runs' areas come back to their
// children's.
TEST(ControlPaint, RunsAroundAPageOfRunsCoverWhatMovesInsideIt)
{
    TControlScene scene;
    auto *root = new TProbe(QStringLiteral("r"), nullptr, nullptr, QRectF(0, 0, 600, 400));
    root->FillColor = 0xFFFFFFFF;
    scene.addItem(root);
    auto *area = new TProbe(QStringLiteral("area"), nullptr, root, QRectF(0, 0, 400, 300));
    auto *page = new TProbe(QStringLiteral("page"), nullptr, area, QRectF(10, 10, 380, 280));
    for (int i = 0; i < 100; ++i) {
        auto *kid = new TProbe(QString::number(i), nullptr, page, QRectF(i % 10 * 36, i / 10 * 26, 30, 20));
        kid->FillColor = QColor::fromHsv(i * 7 % 360, 220, 220).rgba();
    }
    auto *frame = new TProbe(QStringLiteral("f"), nullptr, page, QRectF(20, 20, 40, 30));
    frame->FillColor = 0xFF4080FF;
    // The frame shows at its place on the screen (the full repaint goes
    // through the same areas, so it alone would not tell).
    const auto frameShown = [&](const QImage &AShown) {
        // The centre is taken through LocalToAbsolute, so the check follows the frame wherever the
        // page and its parents are.
        const QPoint middle = frame->LocalToAbsolute(QPointF(frame->Width() / 2, frame->Height() / 2)).toPoint();
        return AShown.pixelColor(middle) == QColor(0x40, 0x80, 0xFF);
    };
    std::vector<TProbe *> overlays;
    for (int i = 0; i < 80; ++i) {
        // Together with the area this makes 81 children of the root. They occupy x 420 to 572 and
        // y 10 to 292, to the right of the area.
        overlays.push_back(new TProbe(QStringLiteral("o%1").arg(i), nullptr, root,
                                      QRectF(420 + i % 8 * 20, 10 + i / 8 * 30, 12, 12)));
        overlays.back()->FillColor = 0xFF20A040;
    }
    QGraphicsView view(&scene);
    ASSERT_TRUE(ShowPlainView(view));
    brim::test::TShownPixels pixels(&view);
    // The checks below mean little unless the children really sit in runs, so the test stops here
    // if a control hangs directly on its parent.
    ASSERT_NE(frame->parentItem(), page) << "the page keeps its children in runs";
    ASSERT_NE(area->parentItem(), root) << "and so does the root";
    EXPECT_EQ(pixels.Image(), pixels.Repainted()) << "once shown";
    // Deep inside, out of the page's children's area, past the area's own
    // rectangle and the overlays (from there on to a place below them all,
    // where the old and the new place both lie outside what the runs held
    // before), then back.
    for (const QPointF to : {QPointF(30, 25), QPointF(300, 250), QPointF(390, 290), QPointF(460, 300),
                             QPointF(520, 330), QPointF(5, 5)}) {
        // The page starts at (10,10), so a frame at (460,300) shows at (470,310), outside the 400
        // x 300 area and below the overlays, which end at 292.
        frame->SetPosition(to);
        const QImage shown = pixels.Image();
        EXPECT_TRUE(frameShown(shown)) << "frame at " << to.x() << ", " << to.y();
        EXPECT_EQ(shown, pixels.Repainted()) << "frame at " << to.x() << ", " << to.y();
    }
    frame->SetSize(200, 120);
    EXPECT_EQ(pixels.Image(), pixels.Repainted()) << "frame grown";
    // The page moves to an overlay and back, its frame moving there.
    page->SetParentControl(overlays[10]);
    // Overlay 10 stands at (460,40), so the page lands at (60,-20) and the frame at (120,20), well
    // away from the overlay that now holds it.
    page->SetPosition(QPointF(-400, -60));
    frame->SetPosition(QPointF(60, 40));
    EXPECT_TRUE(frameShown(pixels.Image())) << "page under an overlay";
    EXPECT_EQ(pixels.Image(), pixels.Repainted()) << "page under an overlay";
    page->SetParentControl(area);
    page->SetPosition(QPointF(10, 10));
    frame->SetPosition(QPointF(100, 100));
    EXPECT_TRUE(frameShown(pixels.Image())) << "page back";
    EXPECT_EQ(pixels.Image(), pixels.Repainted()) << "page back";
    // The run is fetched now and not earlier, so it is the item that holds the area at the time of
    // the wait.
    QGraphicsItem *run = area->parentItem();
    EXPECT_TRUE(QTest::qWaitFor([run] { return brim::test::AreaFitsChildren(run); }, 60000));
    EXPECT_EQ(pixels.Image(), pixels.Repainted()) << "after the areas shrank";
    delete page;
    EXPECT_EQ(pixels.Image(), pixels.Repainted()) << "page freed";
    view.setScene(nullptr);
    delete root;
}

// Children drawn from their parent's picture: a translucent frame dragged
// above them repaints its trail from the picture without painting them
// again, and every change below or around them shows at once, each with a
// new picture. The screen's own pixels are compared with a full repaint.
TEST(ControlPaint, ChildrenDrawnFromAPictureShowWhatAFullRepaintShows)
{
    TControlScene scene;
    auto *root = new TProbe(QStringLiteral("r"), nullptr, nullptr, QRectF(0, 0, 600, 400));
    root->FillColor = 0xFFFFFFFF;
    scene.addItem(root);
    auto *page = new TProbe(QStringLiteral("page"), nullptr, root, QRectF(0, 0, 600, 400));
    std::vector<TProbe *> kids;
    for (int i = 0; i < 200; ++i) {
        kids.push_back(new TProbe(QString::number(i), nullptr, page, QRectF(i % 20 * 30, i / 20 * 40, 26, 36)));
        kids.back()->FillColor = QColor::fromHsv(i * 7 % 360, 220, 220).rgba();
    }
    auto *frame = new TProbe(QStringLiteral("f"), nullptr, root, QRectF(20, 20, 80, 50));
    // The alpha of 0x50 lets the children show through, so a wrong picture under the frame is
    // visible as well as a wrong trail.
    frame->FillColor = 0x504080FF;
    QGraphicsView view(&scene);
    ASSERT_TRUE(ShowPlainView(view));
    brim::test::TShownPixels pixels(&view);
    const auto same = [&](int ATolerance = 0) {
        // Compares the largest difference in a colour channel. Zero demands identical pixels, and
        // a change that blends may ask for slightly more.
        return brim::test::MaxChannelDifference(pixels.OnScreen(), pixels.Repainted()) <= ATolerance;
    };

    page->SetDrawnFromPicture(true);
    ASSERT_TRUE(page->IsDrawnFromPicture());
    EXPECT_TRUE(same()) << "switched on";
    EXPECT_EQ(page->PicturesTaken(), 1);
    for (int step = 1; step <= 12; ++step) {
        // The last step puts the frame at (464,296); with its 80 x 50 it remains inside the 600 x
        // 400 view, so its trail is visible throughout.
        frame->SetPosition(QPointF(20 + step * 37, 20 + step * 23));
        EXPECT_TRUE(same()) << "frame step " << step;
    }
    EXPECT_EQ(page->PicturesTaken(), 1) << "the frame's trail came from the one picture";

    struct TChange
    {
        const char *What;
        // The changes add up, each working on the scene the previous ones left.
        std::function<void()> Do;
        int Tolerance = 0;
    };
    const TChange changes[] = {
        {"a child's colour", [&] {
             // FillColor is a plain field and setting it announces nothing, so Repaint has to
             // follow.
             kids[45]->FillColor = 0xFF000000;
             kids[45]->Repaint();
         }},
        {"a child moved over others", [&] { kids[46]->SetPosition(QPointF(310, 170)); }},
        {"the moved child brought to the front", [&] { kids[46]->BringToFront(); }},
        {"a child sized", [&] { kids[47]->SetSize(80, 20); }},
        {"a child hidden", [&] { kids[48]->SetVisible(false); }},
        {"a child added", [&] {
             auto *k = new TProbe(QStringLiteral("n"), nullptr, page, QRectF(100, 100, 50, 50));
             k->FillColor = 0xFF00FF00;
         }},
        {"a child freed", [&] { delete kids[49]; }},
        {"the page scrolled", [&] { page->SetPosition(QPointF(-15, -25)); }},
        // Blending the faded children twice may round a channel by one.
        {"the page faded", [&] { page->SetOpacity(0.5f); }, 2},
    };
    for (const TChange &c : changes) {
        const int before = page->PicturesTaken();
        c.Do();
        EXPECT_TRUE(same(c.Tolerance)) << c.What;
        // Requires a new picture but not an exact number, since one change may cause more than one
        // repaint.
        EXPECT_GT(page->PicturesTaken(), before) << c.What;
        // Moves the frame once more so that its trail is drawn from the picture just taken. Nine
        // moves of (-29,-11) bring it from (464,296) to (203,197), still inside the view.
        frame->SetPosition(frame->Position() + QPointF(-29, -11));
        EXPECT_TRUE(same(c.Tolerance)) << c.What << ", then the frame moved";
    }

    page->SetDrawnFromPicture(false);
    EXPECT_FALSE(page->IsDrawnFromPicture());
    // Switching off also resets the count, so a later comparison cannot start from the old number.
    EXPECT_EQ(page->PicturesTaken(), 0);
    kids[50]->FillColor = 0xFF0000FF;
    kids[50]->Repaint();
    // The page still has its opacity of 0.5 from the last change, so the tolerance of 2 remains
    // necessary.
    EXPECT_TRUE(same(2)) << "switched off";
    view.setScene(nullptr);
    delete root;
}

TEST(Canvas, RoundedRectangleWithChosenCorners)
{
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        TCanvas canvas(&painter);
        // Only the corners named in the set are rounded. With radius 15 the arc's centre is
        // (15,15), and pixel (1,1) is about 19 away from it, so it stays white; the two unnamed
        // corners fill right to the edge.
        canvas.FillRect(QRectF(0, 0, 40, 40), 15, 15, TCorner::TopLeft | TCorner::BottomRight, 1,
                        TBrush(TBrushKind::Solid, 0xFF000000));
    }
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 255, 255));   // rounded away
    EXPECT_EQ(img.pixel(38, 38), qRgb(255, 255, 255)); // rounded away
    EXPECT_EQ(img.pixel(38, 1), qRgb(0, 0, 0));        // square corner
    EXPECT_EQ(img.pixel(1, 38), qRgb(0, 0, 0));        // square corner
}

TEST(Canvas, BitmapOpacityIsSetNotMultiplied)
{
    QImage src(10, 10, QImage::Format_ARGB32);
    src.fill(Qt::black);
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        painter.setOpacity(0.5); // left over from an outer drawing step
        TCanvas canvas(&painter);
        canvas.DrawBitmap(src, QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 10), 0.5f);
    }
    // Black at 0.5 over white gives about 127. Multiplying with the painter's leftover 0.5 would
    // give 0.25 and about 191, far outside the tolerance.
    EXPECT_NEAR(qRed(img.pixel(5, 5)), 127, 2);
}

TEST(Canvas, TextWrapsInsideTheRectangle)
{
    TTextLayoutParams t;
    t.Text = QStringLiteral("one two three four five six");
    t.Font.setPixelSize(12);
    t.WordWrap = true;
    // A width of 0 means no limit, so the text stays on one line even with WordWrap on and gives
    // the reference size.
    const QSizeF oneLine = TCanvas::TextSize(t, 0);
    const QSizeF wrapped = TCanvas::TextSize(t, oneLine.width() / 2);
    // Half the width needs at least two lines. The factor 1.5 lies clearly between one line and
    // two, so small differences in font metrics do not matter.
    EXPECT_GT(wrapped.height(), oneLine.height() * 1.5);
    // The extra 1 leaves room for rounding in the measured width.
    EXPECT_LE(wrapped.width(), oneLine.width() / 2 + 1);
}

} // namespace
