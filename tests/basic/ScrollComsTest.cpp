// Scrolling containers: the scroll layer's clamping, the wheel reaching the
// innermost container that can scroll, the scroll area's content, the scroll
// view, the panel and the icon bar.
#include "BasicComsFixture.h"
#include "libs/vxlib/kit/URootUI.h"
#include "pcommon/language/UMessageID.h"

#include <QGraphicsView>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

using namespace basicfixture;

namespace {

// ---------------------------------------------------------------- scroll layer

struct TLayerPage
{
    TControl Owner;
    TControl *Content = nullptr;
    TScrollLay *Layer = nullptr;
    int VerEvents = 0;

    explicit TLayerPage(bool AMobile)
    {
        Owner.SetSize(300, 400);
        Content = new TControl(&Owner);
        Content->SetParentControl(&Owner);
        Content->SetSize(300, 1000);
        Layer = new TScrollLay(&Owner);
        Layer->SetParentControl(&Owner);
        Layer->SetAlign(TAlignLayout::Client);
        Layer->SetIsMobilePlatform(AMobile);
        Layer->SetViewportSize(QSizeF(300, 400));
        Layer->SetMaxValue(QSizeF(300, 1000));
        Layer->SetViewPort(Content);
        Layer->SetCanVertScroll(true);
        Layer->SetCanHoriScroll(true);
        Layer->SetOnVerScroll([this](QObject *) { ++VerEvents; });
        Layer->SetIsLocked(false);
    }
};

TEST(ScrollLayerTest, OffsetsAreClampedToTheContentBeyondTheView)
{
    for (bool mobile : {false, true}) {
        TLayerPage page(mobile);
        page.Layer->ScrollBy(0, 700);
        EXPECT_EQ(page.Layer->VPosition(), 600) << mobile;
        EXPECT_EQ(page.Content->Y(), -600) << mobile;
        page.Layer->ScrollBy(0, -1000);
        EXPECT_EQ(page.Layer->VPosition(), 0) << mobile;
        EXPECT_EQ(page.Content->Y(), 0) << mobile;
        page.Layer->ScrollBy(50, 0); // content no wider than the view
        EXPECT_EQ(page.Layer->HPosition(), 0) << mobile;
        EXPECT_EQ(page.Content->X(), 0) << mobile;
        EXPECT_GT(page.VerEvents, 0) << mobile;
    }
}

TEST(ScrollLayerTest, LockedOrFittingContentDoesNotMove)
{
    TLayerPage page(true);
    page.Layer->SetIsLocked(true);
    page.Layer->ScrollBy(0, 100);
    page.Layer->ScrollTo(0, 100);
    EXPECT_EQ(page.Layer->VPosition(), 0);
    page.Layer->SetIsLocked(false);

    page.Layer->SetMaxValue(QSizeF(300, 300));
    page.VerEvents = 0;
    page.Layer->ScrollBy(0, 100);
    EXPECT_EQ(page.Layer->VPosition(), 0);
    EXPECT_EQ(page.VerEvents, 0);
}

TEST(ScrollLayerTest, MobileIndicatorsFadeFromThreeTenthsToNothing)
{
    TLayerPage page(true);
    page.Layer->ScrollBy(0, 100);
    EXPECT_FLOAT_EQ(page.Layer->IndicatorAlpha(), 0.3f);
    EXPECT_TRUE(page.Layer->VertValueIsChange());
    // The fade runs on the timer: wait for it to end, whenever that is.
    for (int i = 0; i < 500 && page.Layer->IndicatorAlpha() > 0; ++i)
        QTest::qWait(20);
    EXPECT_LE(page.Layer->IndicatorAlpha(), 0);
}

// ---------------------------------------------------------------- the wheel

// The main window's part: the view's mouse moves and wheel turns go to the
// window-wide hooks, in window coordinates.
class TWheelHookFeeder : public QObject
{
public:
    explicit TWheelHookFeeder(QGraphicsView *AView) : FView(AView)
    {
        // The window follows the mouse without a button held, as the main window does.
        AView->viewport()->setMouseTracking(true);
        AView->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        TFormUIManager *hooks = RootUI()->Manager();
        if (e->type() == QEvent::MouseMove) {
            auto *m = static_cast<QMouseEvent *>(e);
            const QPointF p = FView->viewport()->mapTo(FView->window(), m->position().toPoint());
            hooks->ExecHookMouseMove(m->modifiers(), static_cast<float>(p.x()), static_cast<float>(p.y()));
        } else if (e->type() == QEvent::Wheel) {
            auto *w = static_cast<QWheelEvent *>(e);
            bool handled = false;
            hooks->ExecHookMouseWheel(w->modifiers(), w->angleDelta().y(), handled);
            return true;
        }
        return false;
    }

private:
    QGraphicsView *FView;
};

class ScrollComsTest : public BasicComsTest
{
protected:
    void Wheel(QGraphicsView &AView, const QPoint &AAt, int ADelta, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QTest::mouseMove(AView.viewport(), AAt);
        // The offscreen platform does not always turn a cursor move into an
        // event; deliver one as the window system would.
        QMouseEvent move(QEvent::MouseMove, QPointF(AAt), QPointF(AView.viewport()->mapToGlobal(AAt)), Qt::NoButton,
                         Qt::NoButton, AMods);
        QApplication::sendEvent(AView.viewport(), &move);
        QWheelEvent e(QPointF(AAt), QPointF(AView.viewport()->mapToGlobal(AAt)), QPoint(), QPoint(0, ADelta),
                      Qt::NoButton, AMods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(AView.viewport(), &e);
    }
};

TEST_F(ScrollComsTest, TheWheelScrollsTheInnermostContainerThatCanScroll)
{
    auto *outer = Create<TBrimScrollView>("ScrollView", QPointF(0, 0));
    outer->SetSize(300, 400);
    outer->ContentGroup()->SetSize(300, 1000);
    auto *inner = dynamic_cast<TBrimScrollView *>(outer->CreateNewContextCom("ScrollView", QPointF(50, 50), "", false));
    ASSERT_NE(inner, nullptr);
    inner->SetSize(200, 200);
    inner->ContentGroup()->SetSize(200, 600);
    auto *fitting = dynamic_cast<TBrimScrollView *>(outer->CreateNewContextCom("ScrollView", QPointF(50, 280), "", false));
    ASSERT_NE(fitting, nullptr);
    fitting->SetSize(200, 100); // its content is no larger than itself
    // The content grew to take in the new views at their first size; with
    // them made smaller it is set back to its own width.
    outer->ContentGroup()->SetSize(300, 1000);
    Worker.Preview = true;
    SetPreviewDeep(Root.get(), true);
    ASSERT_NE(inner->ScrollLayer(), nullptr);
    ASSERT_NE(outer->ScrollLayer(), nullptr);

    QGraphicsView view(&Scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setSceneRect(0, 0, 500, 500); // all of it in sight: view and scene points agree
    view.resize(600, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TWheelHookFeeder feeder(&view);

    // Over the inner view: only it moves, 50 pixels per notch.
    Wheel(view, QPoint(100, 100), -120);
    EXPECT_EQ(inner->ContentGroup()->Y(), -50);
    EXPECT_EQ(outer->ContentGroup()->Y(), 0);
    EXPECT_TRUE(RootUI()->Manager()->StopMainMouseWheel());

    // Over the outer view only, or over an inner view whose content fits:
    // the outer one moves.
    Wheel(view, QPoint(20, 20), -120);
    EXPECT_EQ(outer->ContentGroup()->Y(), -50);
    Wheel(view, QPoint(100, 300), -120); // the fitting view, now at y 230 on screen
    EXPECT_EQ(outer->ContentGroup()->Y(), -100);
    EXPECT_EQ(inner->ContentGroup()->Y(), -50);

    // Turning the wheel away from the user scrolls back.
    Wheel(view, QPoint(20, 20), 120);
    EXPECT_EQ(outer->ContentGroup()->Y(), -50);

    // Shift scrolls sideways only where that is allowed: not here (mobile
    // pages excepted, desktop views allow it but the content is not wider).
    Wheel(view, QPoint(20, 20), -120, Qt::ShiftModifier);
    EXPECT_EQ(outer->ContentGroup()->X(), 0);

    // Leaving preview frees the layers and puts the content back.
    SetPreviewDeep(Root.get(), false);
    EXPECT_EQ(outer->ScrollLayer(), nullptr);
    EXPECT_EQ(outer->ContentGroup()->Position(), QPointF(0, 0));
}

// ---------------------------------------------------------------- scroll view

TEST_F(ScrollComsTest, ScrollViewContentHintsCommandsAndResizing)
{
    auto *view = Create<TBrimScrollView>("ScrollView");
    ASSERT_NE(view->ContentGroup(), nullptr);
    ASSERT_NE(view->BorderLayer(), nullptr);
    EXPECT_EQ(view->ContentGroup()->CurrentHint(), "Double click here to edit");
    view->SetSize(300, 400);
    view->ContentGroup()->SetSize(300, 1000);
    auto *child = view->CreateNewContextCom("Image", QPointF(10, 10), "", false);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(view->ContentGroup()->CurrentHint().isEmpty());

    // Shrinking leaves no empty band at the bottom.
    view->ContentGroup()->SetPosition(QPointF(0, -700));
    view->SetSize(300, 200);
    EXPECT_EQ(view->ContentGroup()->Y(), -700);
    view->SetSize(300, 500);
    EXPECT_EQ(view->ContentGroup()->Y(), -500);
    view->ContentGroup()->SetPosition(QPointF(0, 0));

    // "Scroll Position" bottom: content 1000 high in a view 400 high.
    view->SetSize(300, 400);
    SetPreviewDeep(view, true);
    EXPECT_EQ(view->ExecuteScrollPosition(2), 0);
    EXPECT_EQ(view->VertPosition(), 600);
    EXPECT_EQ(view->ContentGroup()->Y(), -600);
    view->SetCanVertScroll(false);
    EXPECT_EQ(view->ExecuteScrollPosition(0), -1);
    EXPECT_EQ(view->VertPosition(), 600);
    SetPreviewDeep(view, false);

    // Without scroll bars in editing, preview makes no layer.
    view->SetShowScrollBarInEditing(false);
    SetPreviewDeep(view, true);
    EXPECT_EQ(view->ScrollLayer(), nullptr);
}

TEST_F(ScrollComsTest, ContentGrowsLeftAndUpOnlyWhereScrollingIsAllowed)
{
    auto *view = Create<TBrimScrollView>("ScrollView");
    view->SetSize(200, 200);
    view->SetCanHoriScroll(true);
    TBrimScrollViewPanelContent *content = view->ContentGroup();
    auto *child = view->CreateNewContextCom("Image", QPointF(10, 10), "", false);
    child->SetPosition(QPointF(-30, -20));
    content->AdjustChildRect();
    EXPECT_EQ(child->Position(), QPointF(0, 0));
    EXPECT_EQ(content->Position(), QPointF(-30, -20));
    EXPECT_EQ(content->Size(), QSizeF(230, 220));

    view->SetCanHoriScroll(false);
    child->SetPosition(QPointF(-10, -10));
    content->AdjustChildRect();
    EXPECT_EQ(child->Position(), QPointF(-10, 0));
}

TEST_F(ScrollComsTest, AViewLoadedWithoutItsFlagsTakesTheTypeDefaults)
{
    const QList<TBrimComponent *> list = Load(
        "<control controlID=\"v1\" controlTypeID=\"ScrollView\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" zOrder=\"0\" "
        "isClipArea=\"True\"><canVertScroll>False</canVertScroll></control>");
    ASSERT_EQ(list.size(), 1);
    auto *view = dynamic_cast<TBrimScrollView *>(list.first());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->CanHoriScroll());
    EXPECT_TRUE(view->CanVertScroll()); // a clip area always scrolls vertically
    EXPECT_TRUE(view->IsClipArea());
    EXPECT_EQ(ControlXml(view).find("isClipArea"), std::string::npos);
}

// ---------------------------------------------------------------- scroll area

TEST_F(ScrollComsTest, ScrollAreaLoadsItsContentOnceAndLaysItOut)
{
    const QString img = "<control controlID=\"%1\" controlTypeID=\"Image\" x=\"%2\" y=\"%3\" w=\"50\" h=\"40\" "
                        "zOrder=\"%4\"/>";
    const QString xml =
        "<control controlID=\"a1\" controlTypeID=\"ScrollArea\" x=\"0\" y=\"0\" w=\"300\" h=\"300\" zOrder=\"0\">"
        "<groupChildrenDescriptors><control controlID=\"vp\" controlTypeID=\"ScrollViewPort\" x=\"0\" y=\"0\" "
        "w=\"300\" h=\"300\" zOrder=\"0\"><alias>viewPort</alias><groupChildrenDescriptors>"
        + img.arg("c1").arg(100).arg(50).arg(0) + img.arg("c2").arg(300).arg(200).arg(1)
        + "</groupChildrenDescriptors></control></groupChildrenDescriptors></control>";
    const QList<TBrimComponent *> list = Load(xml);
    ASSERT_EQ(list.size(), 1);
    auto *area = dynamic_cast<TBrimScrollArea *>(list.first());
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->ViewPort(), nullptr);
    EXPECT_TRUE(area->ViewPort()->Items().isEmpty()); // not created in the editor

    // Saving before the content was created keeps it.
    const std::string saved = ControlXml(area);
    EXPECT_NE(saved.find("controlID=\"c2\""), std::string::npos);

    area->SetContentLayout(clRelatively);
    area->SetCanVertScroll(true);
    SetPreviewDeep(area, true);
    area->LoadContent();
    area->LoadContent();
    ASSERT_EQ(area->ViewPort()->Items().size(), 2);
    EXPECT_EQ(area->ViewPort()->Items()[0]->Position(), QPointF(0, 0));
    EXPECT_EQ(area->ViewPort()->Items()[1]->Position(), QPointF(200, 150));
    EXPECT_EQ(area->ViewPort()->Size(), QSizeF(300, 300));
    ASSERT_NE(area->ScrollLayer(), nullptr);
    EXPECT_EQ(area->ScrollLayer()->MaxValue(), QSizeF(300, 300));

    // Links added to the area include a page and are not applied yet.
    TBrimLink *link = area->AddLink("page-2");
    EXPECT_EQ(link->LinkType, ltIncludePage);
    EXPECT_FALSE(link->IsApplyIncludePage);
}

TEST_F(ScrollComsTest, AbsoluteContentSizesTheViewportAndTheLayer)
{
    auto *area = Create<TBrimScrollArea>("ScrollArea", QPointF(0, 0));
    area->SetSize(300, 300);
    ASSERT_NE(area->ViewPort(), nullptr);
    EXPECT_EQ(area->PromptTextWhenEmpty(), QStringLiteral("Drag \"link point\" to a target page and set it as content."));
    EXPECT_EQ(area->CurrentHint(), area->PromptTextWhenEmpty());
    // An empty text given to it stands for the same prompt.
    area->SetPromptTextWhenEmpty(QStringLiteral("Checkout"));
    EXPECT_EQ(area->CurrentHint(), QStringLiteral("Checkout"));
    area->SetPromptTextWhenEmpty(QString());
    EXPECT_EQ(area->CurrentHint(), QStringLiteral("Drag \"link point\" to a target page and set it as content."));
    TBrimScrollViewPort *vp = area->ViewPort();
    vp->SetImmediatelyResolveChildNodes(true);
    vp->SetEditMode(emNormal);
    auto *child = vp->CreateNewCom("Image", QPointF(500, 900), false, "");
    ASSERT_NE(child, nullptr);
    child->SetPosition(QPointF(500, 900));
    SetPreviewDeep(area, true);
    area->RefreshContentLayout();
    EXPECT_EQ(vp->Size(), QSizeF(500 + child->Width(), 900 + child->Height()));
    EXPECT_EQ(area->ScrollLayer()->MaxValue(), vp->Size());
}

// ---------------------------------------------------------------- panel

TEST_F(ScrollComsTest, PanelFrameHintsAndItsXml)
{
    auto *panel = Create<TBrimPanel>("Panel");
    EXPECT_EQ(panel->Size(), QSizeF(300, 400));
    ASSERT_NE(panel->BorderLayer(), nullptr);
    EXPECT_TRUE(panel->BorderLayer()->BorderVisible());
    EXPECT_EQ(panel->BorderLayer()->BorderColor(), 0xFF666666u);
    EXPECT_EQ(panel->BorderLayer()->Thickness(), 1);
    Root->SelOneItem(panel);
    EXPECT_EQ(panel->CurrentHint(), "Double click here to edit");
    panel->SetIsEditing(true);
    EXPECT_EQ(panel->CurrentHint(), "Drag and drop a component here.\r\nDouble click or press Esc to exit.");
    // While open the frame lies under the children.
    EXPECT_EQ(panel->Items().first(), panel->BorderLayer());
    panel->SetIsEditing(false);
    EXPECT_EQ(panel->Items().last(), panel->BorderLayer());
    panel->CreateNewCom("Image", QPointF(10, 10), false, "");
    EXPECT_TRUE(panel->CurrentHint().isEmpty());

    TRange three(3, 1, 16, 1);
    panel->SetThickness(&three);
    panel->SetDashMode(SdDot);
    std::string xml = ControlXml(panel);
    EXPECT_NE(xml.find("<thinkness>3</thinkness>"), std::string::npos);
    EXPECT_NE(xml.find("<dashMode>SdDot</dashMode>"), std::string::npos);
    panel->SetDashMode(SdSolid);
    xml = ControlXml(panel);
    EXPECT_EQ(xml.find("<dashMode>"), std::string::npos);

    const QList<TBrimComponent *> list =
        Load("<control controlID=\"p9\" controlTypeID=\"Panel\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" zOrder=\"9\"/>");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(dynamic_cast<TBrimPanel *>(list.first())->Thickness()->Value(), 0);
    const QList<TBrimComponent *> wide = Load(
        "<control controlID=\"p8\" controlTypeID=\"Panel\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" zOrder=\"9\">"
        "<thinkness>99999999</thinkness></control>");
    EXPECT_EQ(dynamic_cast<TBrimPanel *>(wide.first())->Thickness()->Value(), 16);
}

TEST_F(ScrollComsTest, PanelWithoutRecursionHidesOnlyItsFrame)
{
    auto *panel = Create<TBrimPanel>("Panel");
    auto *child = panel->CreateNewCom("Image", QPointF(10, 10), false, "");
    panel->SetIsRecursionSetChildIsShow(false);
    panel->SetIsShow(false);
    EXPECT_FALSE(panel->BorderLayer()->IsShow());
    EXPECT_TRUE(child->IsShowInParent());
}

// ---------------------------------------------------------------- icon bar

TEST_F(ScrollComsTest, IconBarSpreadsItsFourButtonsEvenly)
{
    auto *bar = Create<TBrimIconbar>("IconBar");
    ASSERT_EQ(bar->Items().size(), 4);
    EXPECT_EQ(bar->Size(), QSizeF(300, 56));
    // The buttons size themselves; the bar centres each in an equal cell
    // (to the pixel, as positions are rounded).
    bar->LayoutButtons();
    const float w = bar->Items()[0]->Width(), h = bar->Items()[0]->Height();
    auto cellX = [&](float left, float cell, int i) { return left + i * cell + (cell - w) / 2; };
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(bar->Items()[i]->X(), cellX(0, 75, i), 1) << i;
        EXPECT_NEAR(bar->Items()[i]->Y(), (56 - h) / 2, 1) << i;
    }

    TRange margin(30, 0, 1000, 10);
    bar->SetHoriMargin(&margin);
    EXPECT_NEAR(bar->Items()[0]->X(), cellX(30, 60, 0), 1); // cells of 60 from 30
    EXPECT_NEAR(bar->Items()[3]->X(), cellX(30, 60, 3), 1);

    bar->SetSize(600, 56);
    EXPECT_NEAR(bar->Items()[0]->X(), cellX(30, 135, 0), 1);

    // The margin is not stored: a loaded bar has none.
    groupfakes::TGroupWorker otherWorker;
    std::unique_ptr<TBrimRootGroup> other(TBrimRootGroup::CreateRoot(nullptr, &otherWorker));
    otherWorker.Root = other.get();
    QList<TBrimComponent *> copy;
    other->CreateComItemsByXMLStr("<controls>" + QString::fromStdString(ControlXml(bar)) + "</controls>", &copy,
                                  QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    ASSERT_EQ(copy.size(), 1);
    auto *loaded = dynamic_cast<TBrimIconbar *>(copy.first());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->HoriMargin()->Value(), 0);
    EXPECT_EQ(loaded->Items().size(), 4);
}

} // namespace
