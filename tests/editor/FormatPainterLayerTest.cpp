// The format painter's layer over a page worker in its view: clicks and
// bands painted through the worker's style copy, one undo step per stroke,
// the band rule, what closes the painter and what closing restores.
#include "SelectionStandInsTest.h"
#include "support/UserInput.h"

#include "components/core/UBrimGroupExts.h"
#include "editor/tools/UFormatPainterLayer.h"
#include "options/UBrimLakeOptions.h"
#include "platform/PlatformScrollBar.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// A drawer-like component: invisible in the preview until opened, never
// painted by a band.
class TPainterDrawerStandIn : public TBrimInvisualInteractiveCom
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)

public:
    using TBrimInvisualInteractiveCom::TBrimInvisualInteractiveCom;
};

// The source S0 and three shapes in a row; a text without a colour; a shape
// far down the page.
const QByteArray PainterControls = R"(<controls>
  <control controlID="S0" controlTypeID="ScratchOut" x="40" y="40" w="80" h="40" zOrder="0"/>
  <control controlID="S1" controlTypeID="ScratchOut" x="200" y="40" w="80" h="40" zOrder="1"/>
  <control controlID="S2" controlTypeID="ScratchOut" x="320" y="40" w="80" h="40" zOrder="2"/>
  <control controlID="S3" controlTypeID="ScratchOut" x="440" y="40" w="80" h="40" zOrder="3"/>
  <control controlID="T1" controlTypeID="BigTitle" x="200" y="200" w="120" h="30" zOrder="4"/>
  <control controlID="LK" controlTypeID="ScratchOut" x="200" y="300" w="80" h="40" zOrder="5"/>
  <control controlID="FAR" controlTypeID="ScratchOut" x="40" y="700" w="80" h="40" zOrder="6"/>
  <control controlID="DR" controlTypeID="SlidingDrawer" x="440" y="85" w="60" h="30" zOrder="7"/>
</controls>)";

// Painted() compares against this exact value, so a shape that is painted twice in one test must
// be given another colour in between, or the second check would pass on the old paint.
constexpr quint32 PainterSourceColor = 0xFF112233u;

// Tests send mouse input to the layer and read the result from the components' colours and the
// undo count. Points are written in content coordinates, as in PainterControls, and turned into
// layer coordinates by At().
class FormatPainterLayer : public selstandins::SelectionFixture
{
protected:
    // The drawer creator has to be registered before Build(), because the page names that control
    // type. S0 gets its colour and thickness after Build(), because the page text carries neither.
    void SetUp() override
    {
        SelectionFixture::SetUp();
        BrimFactory->RegisterCreator(QStringLiteral("SlidingDrawer"), &selstandins::Create<TPainterDrawerStandIn>);
        GetAppOption()->Worker.IsSelectComIntersect = false;
        const QStringList style = {"Color", "Radius", "Thickness"};
        // The lambda holds its own copy of the list, since the registered filter is still called
        // after SetUp() has returned.
        TBrimPageWorker::RegisterStyleCopyFilter([style](const QString &AName) { return style.contains(AName); });
        Build(MtDesktop, QSize(1024, 1400), PainterControls);
        Layer = new TFormatPainterLayer(FView.get());
        Layer->SetPageWorker(W);
        Layer->OnClose = [this](QObject *) { ++Closes; };
        Shape("S0")->SetColor(PainterSourceColor);
        Shape("S0")->SetThickness(4);
    }
    void TearDown() override
    {
        // The option is shared application state, and the test of the band rule ends with it
        // switched on. Without this reset the value would leak into later tests.
        GetAppOption()->Worker.IsSelectComIntersect = false;
        SelectionFixture::TearDown();
    }
    selstandins::TTestShapeCom *Shape(const char *AID) const
    {
        return ComAs<selstandins::TTestShapeCom>(QLatin1String(AID));
    }
    // Selects the source and switches the painter on, as the window does.
    void Open(const QStringList &ASource)
    {
        if (ASource.isEmpty())
            W->ActiveGroup()->SelNone(true);
        else
            Select(ASource);
        // The selection must be made before this call, because the style is copied from what is
        // selected at this moment. Later strokes use that copy.
        W->StartCopyStyle();
        Layer->SetIsOpen(true);
        ASSERT_TRUE(Layer->isVisible());
    }
    // Goes from content to scene, to the view's port, to the screen and then to the layer, since
    // port and layer are different widgets. The result depends on the current scroll position, so
    // call it again after scrolling instead of keeping an old point.
    QPoint At(const QPointF &AContent) const
    {
        const QPoint inPort = FView->mapFromScene(W->Content()->LocalToAbsolute(AContent));
        return Layer->mapFromGlobal(Port()->mapToGlobal(inPort));
    }
    // Drags through the midpoint to the end, so (190, 30) to (360, 90) passes (275, 60). The
    // modifiers are sent with the release only, which means that Alt counts at the moment the
    // button goes up.
    void Band(const QPointF &AFrom, const QPointF &ATo, Qt::KeyboardModifiers AReleaseMods = {})
    {
        brim::test::UserPress(Layer, Qt::LeftButton, {}, At(AFrom));
        QTest::mouseMove(Layer, At((AFrom + ATo) / 2));
        QTest::mouseMove(Layer, At(ATo));
        brim::test::UserRelease(Layer, Qt::LeftButton, AReleaseMods, At(ATo));
    }
    bool Painted(const char *AID) const { return Shape(AID)->GetColor() == PainterSourceColor; }

    TFormatPainterLayer *Layer = nullptr;
    int Closes = 0;
};

TEST_F(FormatPainterLayer, WithoutASingleSourceClicksAndBandsChangeNothing)
{
    for (const QStringList &sel : {QStringList(), QStringList{"S0", "S1"}}) {
        SCOPED_TRACE(sel.join(',').toStdString());
        Open(sel);
        // Read after Open(), so that only steps made by the strokes themselves are compared.
        const int steps = UndoCount();
        // (240, 60) is the centre of S1, and the band after it wholly covers S1, S2 and S3. Both
        // strokes would paint if there were exactly one source.
        brim::test::UserClick(Layer, Qt::LeftButton, {}, At({240, 60}));
        Band({150, 20}, {600, 120});
        EXPECT_FALSE(Painted("S1"));
        EXPECT_FALSE(Painted("S2"));
        EXPECT_EQ(UndoCount(), steps);
        EXPECT_FALSE(Com("S2")->IsInMultiSelectScope()) << "the band's marks go";
        EXPECT_TRUE(Layer->IsOpen());
        Layer->SetIsOpen(false);
    }
}

TEST_F(FormatPainterLayer, ABandOverThreeComponentsIsOneUndoStep)
{
    Open({"S0"});
    const quint32 before = Shape("S1")->GetColor();
    const int steps = UndoCount();
    // Press and move are sent without Band(), because the marks exist only until the release and
    // have to be checked in the middle of the drag.
    brim::test::UserPress(Layer, Qt::LeftButton, {}, At({150, 20}));
    QTest::mouseMove(Layer, At({600, 120}));
    EXPECT_TRUE(Com("S3")->IsInMultiSelectScope()) << "marked while the band is drawn";
    EXPECT_FALSE(Com("T1")->IsInMultiSelectScope());
    // Makes sure the registered creator really built the drawer. DR lies at (440, 85) to (500,
    // 115), wholly inside the band, so it is its kind and not its place that keeps it unmarked.
    ASSERT_NE(dynamic_cast<TPainterDrawerStandIn *>(Com("DR")), nullptr);
    EXPECT_FALSE(Com("DR")->IsInMultiSelectScope()) << "drawers are never caught";
    brim::test::UserRelease(Layer, Qt::LeftButton, {}, At({600, 120}));
    for (const char *id : {"S1", "S2", "S3"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Painted(id));
        EXPECT_EQ(Shape(id)->Thickness(), 4);
        EXPECT_FALSE(Com(id)->IsInMultiSelectScope());
    }
    EXPECT_NE(Com("DR")->GetColor(), PainterSourceColor);
    EXPECT_EQ(UndoCount(), steps + 1);
    // A single undo must bring back all three shapes. The colour read from S1 serves for each of
    // them, as the page gives the three no colour of their own.
    W->UndoManager()->Undo();
    for (const char *id : {"S1", "S2", "S3"}) {
        EXPECT_EQ(Shape(id)->GetColor(), before) << id;
    }
    EXPECT_TRUE(Layer->IsOpen()) << "the painter stays on";
}

TEST_F(FormatPainterLayer, ClicksPaintOneTargetButNeverTheSourceOrALockedOne)
{
    Com("LK")->SetIsLocked(true, false);
    Open({"S0"});
    const int steps = UndoCount();
    brim::test::UserClick(Layer, Qt::LeftButton, {}, At({80, 60}));
    EXPECT_EQ(UndoCount(), steps) << "a click on the source";
    brim::test::UserClick(Layer, Qt::LeftButton, {}, At({240, 60}));
    EXPECT_TRUE(Painted("S1"));
    EXPECT_FALSE(Painted("S2"));
    EXPECT_EQ(UndoCount(), steps + 1);
    // A band that catches the source and a locked shape paints neither.
    Shape("S1")->SetColor(0xFFFFFFFF);
    Band({20, 20}, {300, 360});
    // The band from (20, 20) to (300, 360) wholly covers S0, S1 and LK. T1 reaches to x = 320 and
    // so is not caught under the rule of whole cover.
    EXPECT_TRUE(Painted("S1"));
    EXPECT_EQ(Shape("S0")->Thickness(), 4);
    EXPECT_FALSE(Painted("LK"));
    EXPECT_EQ(UndoCount(), steps + 2) << "S1 alone was caught";
}

TEST_F(FormatPainterLayer, AltFlipsTheBandRule)
{
    // S1 ends at x = 280, inside the band, while S2 runs from 320 to 400 and is cut at 360. S2
    // alone therefore shows which rule was used.
    Open({"S0"});
    // The band covers S1 wholly and only half of S2.
    const QPointF from(190, 30), to(360, 90);
    struct TCase
    {
        bool Intersect;
        Qt::KeyboardModifiers Mods;
        bool S2Painted;
    };
    // S2 is painted when exactly one of the two holds: the option is on, or Alt is down. With both
    // or neither, only wholly covered shapes are caught.
    const TCase cases[] = {{false, {}, false}, {false, Qt::AltModifier, true}, {true, {}, true},
                           {true, Qt::AltModifier, false}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Intersect << " " << int(c.Mods));
        // Both shapes are reset for each case, because paint left by the case before would still
        // count as painted.
        Shape("S1")->SetColor(0xFFFFFFFF);
        Shape("S2")->SetColor(0xFFFFFFFF);
        GetAppOption()->Worker.IsSelectComIntersect = c.Intersect;
        Band(from, to, c.Mods);
        EXPECT_TRUE(Painted("S1"));
        EXPECT_EQ(Painted("S2"), c.S2Painted);
    }
}

TEST_F(FormatPainterLayer, ATargetLackingAPropertyKeepsItsOwn)
{
    Open({"S0"});
    auto *text = ComAs<selstandins::TTestTextCom>(QStringLiteral("T1"));
    ASSERT_NE(text, nullptr);
    const quint32 own = text->GetColor();
    const int steps = UndoCount();
    // (260, 215) is the centre of T1, so the click does reach the text. The undo count must stay
    // the same because no property changed.
    brim::test::UserClick(Layer, Qt::LeftButton, {}, At({260, 215}));
    EXPECT_EQ(text->GetColor(), own);
    EXPECT_EQ(UndoCount(), steps) << "nothing changed, nothing to undo";
    // In a band with a shape only the shape changes, in one step.
    Band({190, 30}, {330, 240});
    // The band ran to (330, 240) and wholly covered both S1 and T1, which ends at (320, 230). The
    // text was caught too and still kept its colour.
    EXPECT_EQ(text->GetColor(), own);
    EXPECT_TRUE(Painted("S1"));
    EXPECT_EQ(UndoCount(), steps + 1);
}

TEST_F(FormatPainterLayer, OtherButtonsPressesOutsideAndResizingClose)
{
    struct TCase
    {
        const char *Name;
        std::function<void()> Act;
    };
    const TCase cases[] = {
        {"right button", [this] { brim::test::UserClick(Layer, Qt::RightButton, {}, At({600, 400})); }},
        {"outside the canvas",
         [this] {
             // On the rulers' corner.
             C->SetIsShowRuler(true);
             // A point of the layer itself, not passed through At(), since the rulers' corner is
             // not part of the page content.
             brim::test::UserClick(Layer, Qt::LeftButton, {}, QPoint(2, 2));
         }},
        {"window resized", [this] { FView->resize(800, 600); }},
        {"window closed", [this] { FView->close(); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The view must be shown before Open(), which asserts that the layer is visible, and a
        // child widget is visible only while its parents are.
        FView->show();
        Open({"S0"});
        // Closes keeps counting through the cases, so each one compares with its own start and
        // expects exactly one more call.
        const int closes = Closes;
        c.Act();
        EXPECT_FALSE(Layer->IsOpen());
        EXPECT_FALSE(Layer->isVisible());
        EXPECT_EQ(Closes, closes + 1);
        EXPECT_EQ(Layer->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(FormatPainterLayer, ScrollingUnderThePainterStaysAfterItCloses)
{
    TBrimPageWorkScrollArea *area = C->ScrollArea();
    // The page is 1400 high, which is what gives the area a vertical bar. Without scrolling the
    // positions checked below would mean nothing.
    ASSERT_TRUE(area->HasVertScroll());
    Open({"S0"});
    ASSERT_TRUE(Layer->VScrollBar()->isVisible());
    EXPECT_EQ(Layer->VScrollBar()->geometry().height(), int(area->VertScrollBar()->Height()));
    // The wheel over the layer scrolls the page.
    QWheelEvent wheel(QPointF(At({300, 300})), QPointF(Layer->mapToGlobal(At({300, 300}))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Layer, &wheel);
    // An angle delta of -120 is one wheel notch towards the user, and here it moves the page down
    // by 60.
    EXPECT_EQ(area->PosValue().y(), 60);
    // Then the layer's own bar.
    Layer->VScrollBar()->setValue(150);
    // The bar sets an absolute position: the page is at 150, not at 60 + 150.
    EXPECT_EQ(area->PosValue().y(), 150);
    // A click lands where the page now shows.
    brim::test::UserClick(Layer, Qt::LeftButton, {}, At({80, 720}));
    EXPECT_TRUE(Painted("FAR"));
    Layer->SetIsOpen(false);
    EXPECT_EQ(area->PosValue().y(), 150);
}

TEST_F(FormatPainterLayer, AWorkerThatGoesAwayClosesThePainter)
{
    Open({"S0"});
    // The button stays down, so the worker disappears while a band is still being drawn.
    brim::test::UserPress(Layer, Qt::LeftButton, {}, At({150, 20}));
    QTest::mouseMove(Layer, At({600, 120}));
    // The worker is detached before it is deleted, so the canvas does not keep a pointer to it. W
    // is then cleared for the same reason.
    C->SetWorker(nullptr);
    delete W;
    W = nullptr;
    EXPECT_FALSE(Layer->IsOpen());
    EXPECT_EQ(Closes, 1);
    EXPECT_FALSE(Layer->isVisible());
    // Input that still arrives is dropped (an event sent straight to the
    // closed layer, as the event loop may still deliver one).
    QTest::mouseRelease(Layer, Qt::LeftButton, {}, QPoint(300, 300));
    Layer->SetIsOpen(false);
    // The stray release added no call. The second one comes from SetIsOpen(false), which reports a
    // close even when the layer is closed already.
    EXPECT_EQ(Closes, 2) << "closing always tells";
}

} // namespace

#include "FormatPainterLayerTest.moc"
