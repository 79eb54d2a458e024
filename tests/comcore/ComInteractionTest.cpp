// Links, interaction areas, preview input and the editor marks of the
// component base.
#include "ComFakes.h"

#include "components/core/UBrimComInteraction.h"
#include "pcommon/language/UBrimLanguage.h"
#include "talvik/TalvikError.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

using namespace comfakes;

namespace {

// The page editor's own layer, switchable into preview.
class TWorkerLayer : public TFakeLayer, public IBrimPageWorker
{
public:
    // Read afresh at each GetIsPreview call. The components keep a preview flag of their own, set
    // through SetIsPreview, and EnterPreview sets both.
    bool Preview = false;
    bool GetIsPreview() override { return Preview; }
};

// Adds nothing to TTestCom but the IIncludePage base, so a difference in behaviour between the two
// comes from that base.
class TIncludePageCom : public TTestCom, public IIncludePage
{
public:
    using TTestCom::TTestCom;
};

// Paints on request, as the scene would.
class TProbeCom : public TTestCom
{
public:
    using TTestCom::TTestCom;
    using TTestCom::AfterPaint;
    using TTestCom::Paint;
};

// One call of the interaction starter. Targets are kept as IDs, so they can be compared without
// touching the target components again.
struct TStarted
{
    QString EventType;
    TBrimComponent *Source;
    QStringList Targets;
};

// Replaces the component base's clock and interaction starter, so the tests set the time and read
// in Started what would have run. Now stands still unless a test adds to it, while QTimer runs in
// real time: click lengths need a changed Now, long presses and delayed links a real wait in the
// event loop.
class ComInteractionTest : public ::testing::Test
{
protected:
    TFakeServices Services;
    TWorkerLayer Layer;
    qint64 Now = 100000;
    QList<TStarted> Started;
    std::unique_ptr<TFakeGroup> Root;

    void SetUp() override
    {
        ASSERT_TRUE(LanguageManager->LoadDefaultLanguage());
        SetComTickSource([this] { return Now; });
        RegisterInteractionStarter([this](const QString &type, TBrimComponent *source, TBrimComponent *,
                                          TInteractiveBehaviour *behaviour) {
            QStringList targets;
            // TargetCom() is dereferenced unchecked: this counts on the starter being called only
            // when every target is found, which StartInteractionNeedsEveryTarget checks.
            for (const auto &t : behaviour->TargetItems)
                targets << t->TargetCom()->ID();
            Started.append({type, source, targets});
        });
        Root.reset(TBrimComponent::Construct<TFakeGroup>(nullptr, "__group__", &Layer, -1));
        Root->SetSize(800, 600);
    }
    void TearDown() override
    {
        // The components go first, while Layer, clock and starter still exist. Both hooks hold the
        // fixture's address, so they are emptied before it is destroyed.
        Root.reset();
        SetComTickSource({});
        RegisterInteractionStarter({});
    }

    template <class T = TTestCom>
    T *NewCom(IBrimComGroup *parent, float x, float y, float w, float h)
    {
        T *c = TBrimComponent::Construct<T>(parent, "Button", &Layer, -1);
        c->SetPosition(QPointF(x, y));
        c->SetSize(w, h);
        return c;
    }

    // Call this after the components are made: the loop reaches the items Root holds at that
    // moment. Layer is switched first, so it already answers for the new state.
    void EnterPreview(TBrimPlatform platform)
    {
        Layer.Platform = platform;
        Layer.Preview = true;
        Root->SetIsPreview(true);
        for (TBrimComponent *c : Root->GetComItems())
            c->SetIsPreview(true);
    }

    // An event on entry 0 of the source that acts on the target.
    static void AddEvent(TBrimComponent *source, const QString &eventType, TBrimComponent *target)
    {
        TInteractiveRecord rec;
        source->AddInteractiveCmd(source->EntryList()->Items[0], eventType, rec, true, "Visibility", target);
    }

    QStringList StartedTypes() const
    {
        QStringList types;
        for (const TStarted &s : Started)
            types << s.EventType;
        return types;
    }

    // Only Now advances between press and release. Click runs no event loop of its own, so a large
    // heldMs does not make the long-press QTimer run out.
    void Click(TBrimComponent *c, TMouseButton button, qint64 heldMs, QPointF at = QPointF(5, 5))
    {
        c->MouseMove({}, static_cast<float>(at.x()), static_cast<float>(at.y()));
        c->MouseDown(button, {}, static_cast<float>(at.x()), static_cast<float>(at.y()));
        Now += heldMs;
        c->MouseUp(button, {}, static_cast<float>(at.x()), static_cast<float>(at.y()));
    }
};

TEST_F(ComInteractionTest, NewComponentHasOneLinkAndOneEntryOverItAndWritesNeither)
{
    TTestCom *c = NewCom(Root.get(), 10, 10, 100, 40);
    ASSERT_EQ(c->LinkList()->Count(), 1);
    ASSERT_EQ(c->EntryList()->Count(), 1);
    EXPECT_EQ(c->LinkList()->Items[0]->TargetPageID(), "");
    EXPECT_EQ(c->LinkList()->Items[0]->Area.Coords, QRectF(0, 0, 100, 40));
    EXPECT_EQ(c->EntryList()->Items[0]->Area.Coords, QRectF(0, 0, 100, 40));
    EXPECT_EQ(c->LinkList()->Items[0]->LinkType, ltPageLink);
    EXPECT_EQ(c->GetLinkAniDuration()->Value(), 500);
    const pugi::xml_node node = c->GetXmlNode();
    // The default link and entry lead nowhere, so the XML leaves both nodes out; a missing child
    // is an empty node that tests false.
    EXPECT_FALSE(GetChildNode(node, "links"));
    EXPECT_FALSE(GetChildNode(node, "interactiveData"));
}

TEST_F(ComInteractionTest, AreasFollowMovesAndResizes)
{
    TTestCom *c = NewCom(Root.get(), 10, 10, 100, 40);
    TTestCom *target = NewCom(Root.get(), 300, 300, 20, 20);
    c->LinkList()->Items[0]->SetTargetPageID("PAGE-2");
    AddEvent(c, "atClick", target);
    const QRectF item(0, 40, 100, 20);
    c->AddLink("PAGE-3", &item);
    c->AddEntry(&item);

    c->SetSize(200, 80);
    // Without any paint in between, the whole-component areas have grown.
    EXPECT_EQ(c->LinkList()->Items[0]->Area.Coords, QRectF(0, 0, 200, 80));
    EXPECT_EQ(c->EntryList()->Items[0]->Area.Coords, QRectF(0, 0, 200, 80));
    TTriggerRecord t;
    // (150,70) lies outside the old 100 by 40 and right of the item area, so a hit on index 0
    // proves that the whole-component areas grew.
    c->FillTrigger(t, QPointF(150, 70));
    EXPECT_EQ(t.Link, c->LinkList()->Items[0]);
    EXPECT_EQ(t.Entry, c->EntryList()->Items[0]);
    EXPECT_EQ(c->GetLinkIndexAt(QPointF(150, 70)), 0);
    // The right edge is exclusive: a 200 wide area ends before x = 200.
    EXPECT_EQ(c->GetLinkIndexAt(QPointF(200, 70)), -1);

    // A move keeps the areas where they are on the component: a scene point
    // over the moved component finds them.
    c->SetPosition(QPointF(400, 250));
    // With the component at (400,250), the scene point (410,260) becomes (10,10) locally, which is
    // above the item area.
    const QPointF local = c->AbsoluteToLocal(Root->LocalToAbsolute(QPointF(410, 260)));
    c->FillTrigger(t, local);
    EXPECT_EQ(t.Link, c->LinkList()->Items[0]);
    EXPECT_EQ(t.Entry, c->EntryList()->Items[0]);

    // An item area set on a link reaches its entry with the next editor paint.
    const QRectF moved(10, 50, 60, 20);
    // Links and entries pair by index, link 1 with entry 1. The area is assigned straight to the
    // link; MakeShotFeatureBitmap is the paint that carries it over.
    c->LinkList()->Items[1]->Area.Coords = moved;
    c->LinkList()->Items[1]->Area.Shape = StPath;
    c->MakeShotFeatureBitmap();
    EXPECT_EQ(c->EntryList()->Items[1]->Area.Coords, moved);
    EXPECT_EQ(c->EntryList()->Items[1]->Area.Shape, StPath);
}

TEST_F(ComInteractionTest, LongPressOnMobileFiresAfter800MsAndNotBefore)
{
    TTestCom *c = NewCom(Root.get(), 0, 0, 100, 40);
    TTestCom *target = NewCom(Root.get(), 200, 0, 20, 20);
    AddEvent(c, "atClick", target);
    AddEvent(c, "atLongPress", target);
    EnterPreview(MtMobile);

    // Released 799 ms after the press: a click, and the long press is off.
    Click(c, TMouseButton::mbLeft, 799);
    EXPECT_EQ(StartedTypes(), QStringList({"atClick"}));
    // Fetched once and used again for the next press, so the component has to keep one timer
    // object and restart it.
    const QTimer *timer = c->InputState().LongPressTimer.get();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), 800);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_FALSE(timer->isActive());
    QTest::qWait(20);
    EXPECT_EQ(StartedTypes(), QStringList({"atClick"}));

    // Held: nothing at the press, the long press when the timer runs out,
    // and the late release is no click.
    Started.clear();
    c->MouseDown(TMouseButton::mbLeft, {}, 5, 5);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Started.isEmpty(); }, 60000));
    EXPECT_EQ(StartedTypes(), QStringList({"atLongPress"}));
    // The real wait did not move Now; without this step the release would seem to come after 0 ms.
    Now += 900;
    c->MouseUp(TMouseButton::mbLeft, {}, 5, 5);
    EXPECT_EQ(StartedTypes(), QStringList({"atLongPress"}));

    // 800 ms is already past the limit of a click.
    Started.clear();
    // No event loop runs between press and release, so no atLongPress can come in and the empty
    // list speaks for the click limit alone: 799 ms counts, 800 does not.
    c->MouseDown(TMouseButton::mbLeft, {}, 5, 5);
    Now += 800;
    c->MouseUp(TMouseButton::mbLeft, {}, 5, 5);
    EXPECT_TRUE(Started.isEmpty());
}

TEST_F(ComInteractionTest, DoubleClickNeedsReleasesBetween150And400MsApart)
{
    TTestCom *c = NewCom(Root.get(), 0, 0, 100, 40);
    TTestCom *target = NewCom(Root.get(), 200, 0, 20, 20);
    AddEvent(c, "atClick", target);
    AddEvent(c, "atDoubleClick", target);
    EnterPreview(MtDesktop);
    struct TCase
    {
        qint64 Gap;
        QStringList Expected;
    };
    // Both limits are exclusive: 150 and 400 give no double click, 399 does. The double click
    // comes on top of the two clicks, after the second.
    const TCase cases[] = {
        {200, {"atClick", "atClick", "atDoubleClick"}},
        {100, {"atClick", "atClick"}},
        {150, {"atClick", "atClick"}},
        {399, {"atClick", "atClick", "atDoubleClick"}},
        {400, {"atClick", "atClick"}},
    };
    for (const TCase &tc : cases) {
        Started.clear();
        // Puts 10 s between the last release of one case and the first of the next, so the two
        // cannot pair up as a double click.
        Now += 10000;
        Click(c, TMouseButton::mbLeft, 0);
        Now += tc.Gap;
        Click(c, TMouseButton::mbLeft, 0);
        EXPECT_EQ(StartedTypes(), tc.Expected) << tc.Gap;
    }
}

TEST_F(ComInteractionTest, RightClickDependsOnThePlatform)
{
    TTestCom *c = NewCom(Root.get(), 0, 0, 100, 40);
    TTestCom *target = NewCom(Root.get(), 200, 0, 20, 20);
    AddEvent(c, "atClick", target);
    AddEvent(c, "atRightClick", target);
    EnterPreview(MtWeb);
    Click(c, TMouseButton::mbRight, 50);
    EXPECT_EQ(StartedTypes(), QStringList({"atRightClick"}));
    Started.clear();
    // The platform is asked of the layer when the mouse event comes, so no second EnterPreview is
    // needed.
    Layer.Platform = MtMobile;
    Click(c, TMouseButton::mbRight, 50);
    EXPECT_EQ(StartedTypes(), QStringList({"atClick"}));
}

TEST_F(ComInteractionTest, PageLinkIsFollowedTenMsLaterAndOnlyWhileItExists)
{
    TTestCom *c = NewCom(Root.get(), 0, 0, 100, 40);
    auto *include = NewCom<TIncludePageCom>(Root.get(), 0, 100, 100, 40);
    QList<TBrimLink *> followed;
    for (TBrimComponent *com : {static_cast<TBrimComponent *>(c), static_cast<TBrimComponent *>(include)}) {
        com->LinkList()->Items[0]->SetTargetPageID("PAGE-2");
        com->InputState().OnTriggerLinkEvent = [&](TBrimComponent *, TBrimLink *l) { followed << l; };
    }
    EnterPreview(MtDesktop);

    Click(c, TMouseButton::mbLeft, 50);
    EXPECT_TRUE(followed.isEmpty()); // not at once
    EXPECT_TRUE(QTest::qWaitFor([&] { return !followed.isEmpty(); }, 60000));
    EXPECT_EQ(followed, QList<TBrimLink *>({c->LinkList()->Items[0]}));

    followed.clear();
    // The link of an include page is not followed. This click is checked by the list that is still
    // empty at the end.
    Click(include, TMouseButton::mbLeft, 50);
    // A scheduled link whose list is replaced meanwhile is dropped.
    Now += 1000;
    Click(c, TMouseButton::mbLeft, 50);
    // The same XML goes back in, but it builds new link objects: the scheduled link is no longer
    // in the list, even though an equal one is.
    c->SetXMLStrToLinkList(c->GetLinkListXMLStr());
    QTest::qWait(60);
    EXPECT_TRUE(followed.isEmpty());
}

TEST_F(ComInteractionTest, StartInteractionNeedsEveryTarget)
{
    TTestCom *c = NewCom(Root.get(), 0, 0, 100, 40);
    auto *group = TBrimComponent::Construct<TFakeGroup>(Root.get(), "__group__", &Layer, -1);
    TTestCom *nested = NewCom(group, 0, 0, 10, 10);
    TTestCom *gone = NewCom(Root.get(), 50, 50, 10, 10);
    TInteractiveEntry *entry = c->EntryList()->Items[0];
    AddEvent(c, "atLoad", nested);
    c->StartInteraction("atLoad", entry, nullptr);
    ASSERT_EQ(Started.size(), 1);
    EXPECT_EQ(Started[0].Targets, QStringList({nested->ID()}));
    EXPECT_EQ(Started[0].Source, c);

    Started.clear();
    AddEvent(c, "atLoad", gone);
    // The event still names the deleted component, while its first target is alive. One missing
    // target holds back the whole start, not just its own part.
    delete gone;
    c->StartInteraction("atLoad", entry, nullptr);
    EXPECT_TRUE(Started.isEmpty());
}

TEST_F(ComInteractionTest, AddInteractiveCmdChecksItsArguments)
{
    TTestCom *c = NewCom(Root.get(), 0, 0, 100, 40);
    TInteractiveRecord rec;
    try {
        c->AddInteractiveCmd(c->EntryList()->Items[0], "atClick", rec, true, "Move", nullptr);
        FAIL() << "no error";
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), "A entry parameter must be assigned.");
    }
    TTestCom *target = NewCom(Root.get(), 200, 0, 20, 20);
    c->AddInteractiveCmd(c->EntryList()->Items[0], "atClick", rec, true, "Move", target);
    EXPECT_EQ(rec.EntryIndex, 0);
    EXPECT_EQ(rec.Command->CmdName, "Move");
    EXPECT_EQ(rec.Target->TargetCom(), target);
    EXPECT_TRUE(c->HasAvailableEntry());
    c->RemoveInteractiveTargetByID(target->ID());
    EXPECT_FALSE(c->HasAvailableEntry());
}

// The whole-component link loses its page, an item link loses its area. Both keep their place in
// the list, so the indexes of the other links stay valid.
TEST_F(ComInteractionTest, EmptyLinkEmptiesOnlyLinksToThatPage)
{
    TTestCom *c = NewCom(Root.get(), 0, 0, 100, 60);
    c->LinkList()->Items[0]->SetTargetPageID("A");
    const QRectF item(0, 20, 100, 20);
    c->AddLink("B", &item);
    c->AddLink("A", &item);
    c->EmptyLink("A");
    EXPECT_EQ(c->LinkList()->Items[0]->TargetPageID(), "");
    EXPECT_EQ(c->LinkList()->Items[1]->TargetPageID(), "B");
    EXPECT_TRUE(IsEmptyAreaRect(c->LinkList()->Items[2]->Area.Coords));
    EXPECT_TRUE(GetChildNode(c->GetXmlNode(), "links"));
    c->EmptyLink("B");
    EXPECT_FALSE(GetChildNode(c->GetXmlNode(), "links"));
}

TEST_F(ComInteractionTest, LinkContentWithThreeLinksGivesTheirAreas)
{
    TTestCom *c = NewCom(Root.get(), 0, 0, 100, 60);
    // Coordinates in the XML are left, top, right, bottom: (0,40,100,60) becomes a QRectF at
    // (0,40), 100 wide and 20 high. The loaded links replace the default one, hence three and not
    // four.
    c->SetXMLStrToLinkList(R"X(<links animate="AmFade" animateDuration="120">
      <link targetPageID="P1"><area coords="(0,0,100,20)"/></link>
      <link targetPageID="P2"><area coords="(0,20,100,40)"/></link>
      <link targetPageID="P3"><area coords="(0,40,100,60)"/></link></links>)X");
    ASSERT_EQ(c->LinkList()->Count(), 3);
    EXPECT_EQ(c->LinkList()->Items[2]->Area.Coords, QRectF(0, 40, 100, 20));
    EXPECT_EQ(c->GetPageLinkByPoint(QPointF(50, 30))->TargetPageID(), "P2");
    EXPECT_TRUE(Layer.Editor.Notified.contains("LinkContent"));
    TTriggerRecord t;
    c->FillTrigger(t, QPointF(50, 30));
    // The animation is written once on the links element and reaches the single link, here "P2".
    EXPECT_EQ(t.Link->Animate, AmFade);
    EXPECT_EQ(t.Link->AnimateDuration, 120);
}

TEST_F(ComInteractionTest, NestedPlainGroupChildHitTestsOnlyWithSomethingToDo)
{
    auto *outer = TBrimComponent::Construct<TFakeGroup>(Root.get(), "__group__", &Layer, -1);
    auto *inner = TBrimComponent::Construct<TFakeGroup>(outer, "__group__", &Layer, -1);
    TTestCom *child = NewCom(inner, 0, 0, 10, 10);
    // The layer stays in preview to the end while the child's flag goes on, off and on again, so
    // the change in HitTest comes from the component's own flag.
    Layer.Preview = true;
    child->SetIsPreview(true);
    EXPECT_FALSE(child->HitTest());
    child->SetIsPreview(false);
    EXPECT_TRUE(child->HitTest());
    child->SetExternalURL("https://example.org/");
    child->SetIsPreview(true);
    EXPECT_TRUE(child->HitTest());
}

TEST_F(ComInteractionTest, FrameColourAndHiddenPlaceholderInTheEditor)
{
    auto *c = NewCom<TProbeCom>(Root.get(), 0, 0, 40, 20);
    c->SetColor(0x00000000);
    // Starts from an empty image at each call, with the marks painted after the content. The
    // painter is ended before the image is handed out, as it must not outlive its device.
    auto paint = [&] {
        QImage img(40, 20, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        TCanvas canvas(&p);
        c->Paint(canvas);
        c->AfterPaint(canvas);
        p.end();
        return img;
    };
    // Pixel (20,0) is the middle of the top edge, on the frame. The test takes no flag back in
    // between, so locked size wins over auto size, and auto size over plain hover.
    c->SetIsHovered(true);
    EXPECT_EQ(paint().pixel(20, 0), 0xFF41C7D6u);
    c->SetIsAutoSize(true);
    EXPECT_EQ(paint().pixel(20, 0), 0xFF0000FFu);
    c->SetSizeLocked(true);
    EXPECT_EQ(paint().pixel(20, 0), 0xFFFE4066u);

    // The frame is off now, so the middle pixel shows the placeholder alone. It belongs to the
    // editor: in preview the same pixel stays empty.
    c->SetIsHovered(false);
    c->SetIsShow(false);
    const QColor hidden = QColor::fromRgba(paint().pixel(20, 10));
    EXPECT_GT(hidden.alpha(), 0);
    EXPECT_GT(hidden.red(), 200);
    EXPECT_LT(hidden.blue(), 50);
    Layer.Preview = true;
    c->SetIsPreview(true);
    EXPECT_EQ(paint().pixel(20, 10), 0u);
}

TEST_F(ComInteractionTest, OnlyTheHoveredAreaShowsInPreviewAtOpacityZero)
{
    auto *c = NewCom<TProbeCom>(Root.get(), 0, 0, 100, 40);
    c->SetColor(0x00000000);
    const QRectF bottom(0, 20, 100, 20);
    c->SetXMLStrToLinkList(R"X(<links><link targetPageID="P1"><area coords="(0,0,100,20)"/></link>
      <link targetPageID="P2"><area coords="(0,20,100,40)"/></link></links>)X");
    // The same area as the second link, whose XML corners (0,20,100,40) make it 20 high, so entry
    // 1 matches link 1.
    c->AddEntry(&bottom);
    EnterPreview(MtDesktop);
    c->SetIsShowLinkAreaWhenHover(true);
    // Opacity 0 hides the areas not under the pointer; the hovered one is still drawn with an
    // alpha of about 0.3.
    c->SetLinkAreaOpacity(0);
    c->MouseMove({}, 50, 30);
    EXPECT_EQ(c->InputState().HoverIndex, 1);
    QImage img(100, 40, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    TCanvas canvas(&p);
    c->AfterPaint(canvas);
    p.end();
    EXPECT_EQ(qAlpha(img.pixel(50, 10)), 0);
    const QColor hovered = QColor::fromRgba(img.pixel(50, 30));
    EXPECT_NEAR(hovered.alphaF(), 0.3, 0.02);
    EXPECT_GT(hovered.red(), 200);

    c->SetIsCommentCom(true);
    img.fill(Qt::transparent);
    QPainter p2(&img);
    TCanvas canvas2(&p2);
    c->AfterPaint(canvas2);
    p2.end();
    EXPECT_EQ(qAlpha(img.pixel(50, 30)), 0);
}

// Stands in for the page editor: it logs the calls that hand a press on and gives fixed answers to
// the questions. TryCurveAdjuster and ActiveGroupComAt answer that they have no use for the press.
class TEditorInput : public IBrimComEditorInput
{
public:
    QStringList Log;
    bool SelectionFrameAcceptsShift(TShiftState) override { return true; }
    bool ActiveGroupHoldsChild(TBrimComponent *) override { return true; }
    void AddToSelection(TBrimComponent *c) override { Log << "add " + c->ID(); }
    void PassToSelectionFrame(TMouseButton, TShiftState, const QPointF &at) override
    {
        Log << QStringLiteral("frame %1,%2").arg(at.x()).arg(at.y());
    }
    bool TryCurveAdjuster(TMouseButton, TShiftState, const QPointF &) override { return false; }
    void PassToTopLayer(TMouseButton, TShiftState, const QPointF &at) override
    {
        Log << QStringLiteral("top %1,%2").arg(at.x()).arg(at.y());
    }
    TBrimComponent *ActiveGroupComAt(const QPointF &) override { return nullptr; }
};

TEST_F(ComInteractionTest, EditorPressSelectsOrPassesOn)
{
    TEditorInput input;
    RegisterComEditorInput(&input);
    // Declared after input and therefore run before input is destroyed, so the registration does
    // not outlast the object.
    auto cleanup = qScopeGuard([] { RegisterComEditorInput(nullptr); });
    TTestCom *a = NewCom(Root.get(), 10, 10, 50, 50);
    TTestCom *b = NewCom(Root.get(), 100, 10, 50, 50);
    int leaves = 0;
    a->InputState().OnComLinkLeave = [&](TBrimComponent *, const TTriggerRecord &) { ++leaves; };

    // Points are passed on shifted by the component's position: (5,6) in a component at (10,10)
    // arrives as 15,16.
    a->MouseDown(TMouseButton::mbLeft, {}, 5, 6);
    EXPECT_EQ(Root->Selection, QList<TBrimComponent *>({a}));
    EXPECT_EQ(input.Log, QStringList({"frame 15,16"}));
    EXPECT_EQ(leaves, 1);
    // A press outside the component goes to the sibling under it, then to
    // the page's top layer when nothing is there.
    input.Log.clear();
    // From a at (10,10) this is (105,15), inside b, which spans x 100 to 150 and y 10 to 60.
    a->MouseDown(TMouseButton::mbLeft, {}, 95, 5);
    EXPECT_EQ(Root->Selection, QList<TBrimComponent *>({b}));
    EXPECT_EQ(input.Log, QStringList({"frame 105,15"}));
    input.Log.clear();
    a->MouseDown(TMouseButton::mbLeft, {}, 300, 300);
    EXPECT_TRUE(Root->Selection.isEmpty());
    EXPECT_EQ(input.Log, QStringList({"top 310,310"}));
    input.Log.clear();
    // With Shift the press ends at AddToSelection: no "frame" line follows in the log.
    b->MouseDown(TMouseButton::mbLeft, TShiftStateFlag::ssShift, 5, 5);
    EXPECT_EQ(input.Log, QStringList({"add " + b->ID()}));
}

TEST_F(ComInteractionTest, SupportedEventsFollowThePlatform)
{
    TTestCom *c = NewCom(Root.get(), 0, 0, 100, 40);
    TEventRecoList events;
    c->QueryEventsSupported(events);
    QStringList types;
    for (const auto &e : events)
        types << e->EventType;
    EXPECT_EQ(types, QStringList({"atClick", "atRightClick", "atDoubleClick", "atLoad"}));
    Layer.Platform = MtPad;
    // The call replaces the list's contents: three events come back in a list that held four.
    c->QueryEventsSupported(events);
    types.clear();
    for (const auto &e : events)
        types << e->EventType;
    EXPECT_EQ(types, QStringList({"atClick", "atLongPress", "atLoad"}));
}

} // namespace

