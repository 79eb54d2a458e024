// The floating toolbar of a single selected component: its item table, the
// self-sizing row, when it shows, where it sits beside the component, and how
// its items hand actions to the component.
#include "SelectFrameTestFixture.h"
#include "support/UserInput.h"

#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimFactory.h"
#include "editor/tools/UComAssistToolbar.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppRes.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "talvik/TalvikError.h"

#include <QApplication>
#include <QLabel>

#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include "vx/VxWait.h"

using framefixture::FrameTest;

namespace {

// A component offering whatever kinds the test sets, recording the actions
// it is handed.
class TStubAssistCom : public TBrimComponent, public IAssistToolbarCom
{
public:
    using TBrimComponent::TBrimComponent;

    // Static because BrimFactory builds the stubs while the page is made, so a test can set them
    // without holding an instance. Both Image components on a page share them, and SetUp puts them
    // back to known values for each test.
    static inline TBrimComAssistActionKinds Kinds;
    // Action kind and value of each call, in the order the calls arrived.
    static inline QList<QPair<int, QVariant>> Calls;
    static inline bool Fail = false;

    TBrimComAssistActionKinds AssistToolbar_GetKinds() override { return Kinds; }
    // The fixed colour is what ShowsTheOfferedItemsInTableOrder later finds in the swatch. Kinds
    // without a value of their own answer with an invalid QVariant.
    QVariant AssistToolbar_GetValue(TBrimComAssistActionKind AKind) override
    {
        if (AKind == asColor)
            return QVariant::fromValue<quint32>(0xFF123456u);
        if (AKind == asList)
            return 0;
        return QVariant();
    }
    // The call is recorded before the throw, so a failing action still counts in Calls.
    // AFailingActionIsNotReportedAndLeavesTheButtonUsable relies on this when it expects two calls
    // that both failed.
    void AssistToolbar_SetValue(TBrimComAssistActionKind AKind, const QVariant &AValue) override
    {
        Calls.append({static_cast<int>(AKind), AValue});
        if (Fail)
            throw ETalvikError(QStringLiteral("action failed"));
    }
};

// Creator registered for "Image" in SetUp; its signature has to stay the one RegisterCreator
// takes.
TBrimComponent *CreateStub(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *ALayer, int AZOrder)
{
    return TBrimComponent::Construct<TStubAssistCom>(static_cast<IBrimComGroup *>(AGroup), ATypeID, ALayer,
                                                      AZOrder);
}

// Two stubs ("Image" has no class in the editor's library) and a shape
// without the interface.
const QByteArray AssistControls = R"(<controls>
  <control controlID="I1" controlTypeID="Image" x="400" y="400" w="80" h="30" zOrder="0"/>
  <control controlID="I2" controlTypeID="Image" x="700" y="400" w="120" h="120" zOrder="1"/>
  <control controlID="S1" controlTypeID="Shape" x="100" y="600" w="80" h="40" zOrder="2"/>
</controls>)";

class AssistToolbar : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Must come before a test calls BuildBig, since the components are made there and a
        // creator registered later would miss them.
        ASSERT_TRUE(BrimFactory->RegisterCreator(QStringLiteral("Image"), &CreateStub));
        TStubAssistCom::Kinds = {asImg, asRotation, asHFlip};
        TStubAssistCom::Calls.clear();
        TStubAssistCom::Fail = false;
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        // The registration sits in the shared BrimFactory and would outlive this test, so it is
        // overwritten with null. The base TearDown goes first, so the creator stays registered
        // while the fixture cleans up.
        BrimFactory->RegisterCreator(QStringLiteral("Image"), nullptr);
    }

    // The page is far larger than the view, which leaves room to scroll a component out of sight,
    // as HidesWhileScrolledOutOfViewAndReturns does.
    void BuildBig() { Build(MtDesktop, QSize(3000, 3000), AssistControls); }

    // Selects the components as the user would (the worker updates the overlays).
    void SelectNow(const QList<const char *> &AIDs)
    {
        // Clears first so that calls do not add up: I2 after I1 leaves I2 alone selected. An empty
        // list therefore means nothing is selected.
        Group()->SelNone(false);
        for (const char *id : AIDs)
            Group()->AddComToSelItems(Com(id));
        W->UpdateSelection(true);
    }

    TAssistToolbar *Bar() const { return W->AssistToolbar(); }
    QRectF BarAbs() const { return Bar()->AbsoluteRect(); }
    QRectF ComAbs(const char *AID) const { return Com(AID)->AbsoluteRect(); }

    // Puts the component's absolute top-left at an offset from the visible
    // area's top-left.
    void PlaceAt(const char *AID, QPointF AOffset)
    {
        // Goes by way of absolute coordinates because the visible area is given in them while
        // SetPosition takes coordinates local to the parent. Rounding keeps the local position
        // whole. The callers select the component afterwards, which brings the toolbar up to date
        // with the new place.
        TBrimComponent *c = Com(AID);
        const QPointF abs = W->ScrollAreaAbsoluteRect().topLeft() + AOffset;
        const QPointF local = c->ParentControl()->AbsoluteToLocal(abs);
        c->SetPosition(QPointF(std::round(local.x()), std::round(local.y())));
    }

    // Kinds of the shown items, left to right.
    QList<int> ShownKinds() const
    {
        QList<TControl *> shown;
        for (TControl *c : Bar()->ControlList())
            if (c->Visible())
                shown << c;
        // Sorted by X so that the result tells what is seen on screen, whatever order the children
        // have in ControlList.
        std::sort(shown.begin(), shown.end(), [](TControl *a, TControl *b) { return a->X() < b->X(); });
        QList<int> kinds;
        for (TControl *c : shown)
            kinds << TAssistToolbar::KindOf(c);
        return kinds;
    }

    // Centre of an item in view coordinates, ready for a simulated click. The item has to be shown
    // and laid out by then, so call this after SelectNow.
    QPoint ItemViewPoint(TBrimComAssistActionKind AKind) const
    {
        TControl *item = Bar()->ItemOfKind(AKind);
        return View->mapFromScene(item->LocalToAbsolute(QPointF(item->Width() / 2, item->Height() / 2)));
    }
};

} // namespace

// ---------------------------------------------------------------- item table

namespace {

TEST(AssistConfig, HoldsTheFourteenRowsInToolbarOrder)
{
    // The tooltips below are compared with English literals, so the interface texts must be loaded
    // before the table is read.
    brim::test::EnsureInterfaceTexts();
    struct TRow
    {
        TBrimComAssistActionKind Kind;
        TBrimAssistControlType Type;
        const char *Icon;
        const char *Tooltip;
    };
    const TRow expected[] = {
        {asList, actComboEdit, "", ""},
        {asPlay, actButton, "play_s", "Preview"},
        {asMultiImage, actButton, "image", "Import image..."},
        {asImg, actButton, "image", "Import image..."},
        {asAdd, actButton, "plus", "Add"},
        {asDelete, actButton, "delete_prop", "Delete"},
        {asColor, actColorBox, "", "Color"},
        {asCrop, actButton, "crop", "Crop image"},
        {asBreak, actButton, "break", "Slice image"},
        {asRotation, actButton, "rotation", "Rotate"},
        {asVFlip, actButton, "vflip", "Vertical flip"},
        {asHFlip, actButton, "hflip", "Horizontal flip"},
        {asUp, actButton, "tofront", "Bring forward"},
        {asDown, actButton, "toback", "Send backward"},
    };
    const QList<TBrimComAssistItem> &items = TBrimComAssistConfig::Items();
    // A fatal check, because the loop indexes up to 13 and a shorter table would be read past its
    // end.
    ASSERT_EQ(items.size(), 14);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].Kind, expected[i].Kind);
        EXPECT_EQ(items[i].ControlType, expected[i].Type);
        EXPECT_EQ(items[i].IconAssets, QLatin1String(expected[i].Icon));
        EXPECT_EQ(items[i].Tooltip(), QString::fromUtf8(expected[i].Tooltip));
    }
    // One table per process.
    EXPECT_EQ(&TBrimComAssistConfig::Items(), &items);
}

TEST(AssistConfig, EveryNamedGlyphIsAPicture)
{
    // The items exist as soon as the bar is constructed, even with null arguments, so this test
    // needs no page or worker.
    TAssistToolbar bar(nullptr, nullptr);
    for (const TBrimComAssistItem &item : TBrimComAssistConfig::Items()) {
        // The list and the colour swatch have no icon; the other twelve rows go on to the checks.
        if (item.IconAssets.isEmpty())
            continue;
        SCOPED_TRACE(item.IconAssets.toStdString());
        const QImage *pic = GetResourceManager().GetPicRes(item.IconAssets);
        ASSERT_NE(pic, nullptr);
        EXPECT_FALSE(pic->isNull());
        // The cast is itself a check: a row that names an icon must have produced a speed button,
        // not another kind of control.
        auto *button = dynamic_cast<TToolSpeedButton *>(bar.ItemOfKind(item.Kind));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->Glyph().isNull());
        EXPECT_EQ(button->Hint(), item.Tooltip());
    }
}

// A toolbar made under one interface language speaks the next one chosen.
TEST(AssistConfig, HintsFollowTheInterfaceLanguage)
{
    brim::test::EnsureInterfaceTexts();
    TAssistToolbar bar(nullptr, nullptr);
    // The language is shared by the whole process. The guard restores it even when an ASSERT below
    // leaves the test early.
    const auto restore = qScopeGuard([] { LanguageManager->SwitchLanguage(QStringLiteral("en-US")); });
    // Reads the tooltips from the living controls on each call, not from the item table, so a hint
    // stored once at construction would be noticed. The samples cover two buttons and the colour
    // box.
    const auto hints = [&bar] {
        QStringList out;
        for (TBrimComAssistActionKind k : {asPlay, asColor, asDown})
            out << bar.ItemOfKind(k)->toolTip();
        return out;
    };
    const QStringList english = hints();
    ASSERT_EQ(english, (QStringList{"Preview", "Color", "Send backward"}));
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("zh-CN")));
    const QStringList chinese = hints();
    // MessageStrs is read after the switch and so holds the new language's texts.
    EXPECT_EQ(chinese, (QStringList{MessageStrs[msgPreview], MessageStrs[msgPropTitleColor], MessageStrs[msgSendBack]}));
    // Without this loop the comparison above would also pass if the switch had changed neither the
    // messages nor the hints.
    for (int i = 0; i < english.size(); ++i) {
        EXPECT_NE(chinese[i], english[i]) << english[i].toStdString();
    }
    // Switched back here, not just by the guard, because the same bar has to return to its first
    // texts as well.
    ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
    EXPECT_EQ(hints(), english);
}

// ---------------------------------------------------------------- the self-sizing row

TEST(CustomToolBar, KeepsAddedChildrenInOrderAndSizesToTheVisibleOnes)
{
    struct TCase
    {
        const char *Name;
        TChildLayout Layout;
        float Gap;
        QList<bool> Visible;
        QSizeF Size;
        QList<QPointF> Positions; // of the visible children
    };
    // Children 18, 160 and 30 long on the main axis.
    const TCase cases[] = {
        {"all in a row", TChildLayout::Horizontal, 0, {true, true, true}, {2 + 18 + 160 + 30 + 2, 22},
         {{2, 2}, {20, 2}, {180, 2}}},
        {"gap between items", TChildLayout::Horizontal, 3, {true, true, true}, {2 + 18 + 3 + 160 + 3 + 30 + 2, 22},
         {{2, 2}, {23, 2}, {186, 2}}},
        {"hidden middle", TChildLayout::Horizontal, 0, {true, false, true}, {2 + 18 + 30 + 2, 22},
         {{2, 2}, {20, 2}}},
        {"nothing shown", TChildLayout::Horizontal, 0, {false, false, false}, {0, 22}, {}},
        {"column", TChildLayout::Vertical, 1, {true, true, true}, {22, 2 + 18 + 1 + 160 + 1 + 30 + 2},
         {{2, 2}, {2, 21}, {2, 182}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomToolBar bar;
        // The cross size is there before any child is added: 18 for an item plus 2 of padding on
        // either side.
        EXPECT_FLOAT_EQ(bar.Height(), 22);
        EXPECT_EQ(bar.Padding(), QMarginsF(2, 2, 2, 2));
        EXPECT_EQ(bar.FillColor(), 0xFFFFFFFFu);
        EXPECT_EQ(bar.StrokeColor(), 0xFF666666u);
        std::vector<TControl *> kids;
        const float lengths[] = {18, 160, 30};
        for (int i = 0; i < 3; ++i) {
            auto *k = new TControl(&bar);
            // The length under test goes on the main axis. The 50 on the other axis is
            // deliberately too large, so the check for 18 below shows that the bar resizes its
            // children.
            if (c.Layout == TChildLayout::Horizontal)
                k->SetSize(lengths[i], 50);
            else
                k->SetSize(50, lengths[i]);
            k->SetVisible(c.Visible[i]);
            k->SetParentControl(&bar);
            kids.push_back(k);
        }
        // Hidden children are listed too; visibility affects the layout, not the membership.
        EXPECT_EQ(bar.ControlList(), kids);
        // Layout and gap are set after the children have joined, so the bar has to arrange them
        // again on these changes and not just when a child is added.
        bar.SetChildLayout(c.Layout);
        bar.SetItemGap(c.Gap);
        EXPECT_EQ(bar.Size(), c.Size);
        // Counts the visible children, because Positions has no entry for a hidden one.
        int v = 0;
        for (int i = 0; i < 3; ++i) {
            if (!c.Visible[i])
                continue;
            EXPECT_EQ(kids[i]->Position(), c.Positions[v++]);
            const float cross = c.Layout == TChildLayout::Horizontal ? kids[i]->Height() : kids[i]->Width();
            EXPECT_FLOAT_EQ(cross, 18);
        }
        // A child leaving the bar leaves the list.
        delete kids[1];
        // kids[1] dangles from here on, so the expected list is built from the other two pointers.
        EXPECT_EQ(bar.ControlList(), (std::vector<TControl *>{kids[0], kids[2]}));
    }
}

// ---------------------------------------------------------------- showing

TEST_F(AssistToolbar, IsCreatedHiddenOnTheWorkersParent)
{
    BuildBig();
    ASSERT_NE(Bar(), nullptr);
    EXPECT_FALSE(Bar()->Visible());
    EXPECT_FALSE(Bar()->CanShow());
    EXPECT_EQ(Bar()->ParentControl(), W->ParentControl());
    // The items for the whole table are made up front. Showing the bar for a component later
    // switches their visibility, which is why ShownKinds has to filter.
    EXPECT_EQ(Bar()->ControlList().size(), 14u);
}

TEST_F(AssistToolbar, ShowsForOneComponentOfferingActionsOnly)
{
    BuildBig();
    struct TCase
    {
        const char *Name;
        QList<const char *> Sel;
        TBrimComAssistActionKinds Kinds;
        bool Shown;
    };
    // Each false row breaks one condition: exactly one component selected, the component has the
    // interface, and it offers at least one kind at this moment.
    const TCase cases[] = {
        {"one offering actions", {"I1"}, {asImg, asRotation}, true},
        {"two selected", {"I1", "I2"}, {asImg, asRotation}, false},
        {"one without the interface", {"S1"}, {asImg}, false},
        {"one offering nothing now", {"I1"}, {}, false},
        {"nothing selected", {}, {asImg}, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Shown first, so that hiding is observed.
        TStubAssistCom::Kinds = {asImg};
        SelectNow({"I2"});
        ASSERT_TRUE(Bar()->Visible());
        // Changed after I2 brought the bar up, so the bar still shows the earlier offer until the
        // next selection makes it ask again.
        TStubAssistCom::Kinds = c.Kinds;
        SelectNow(c.Sel);
        EXPECT_EQ(Bar()->Visible(), c.Shown);
        // Both answers agree here because the components lie in view.
        // HidesWhileScrolledOutOfViewAndReturns covers the case where they differ.
        EXPECT_EQ(Bar()->CanShow(), c.Shown);
        // CurrentSelCom depends on the selection alone: it returns S1, and also an I1 that offers
        // nothing, although the bar stays hidden for them.
        EXPECT_EQ(Bar()->CurrentSelCom(), c.Sel.size() == 1 ? Com(c.Sel.first()) : nullptr);
    }
}

TEST_F(AssistToolbar, ShowsTheOfferedItemsInTableOrder)
{
    BuildBig();
    // Offered in another order than the table's.
    TStubAssistCom::Kinds = {asHFlip, asImg, asVFlip, asRotation, asColor, asCrop};
    SelectNow({"I1"});
    EXPECT_EQ(ShownKinds(), (QList<int>{asImg, asColor, asCrop, asRotation, asVFlip, asHFlip}));
    EXPECT_EQ(Bar()->ActionKinds(), TStubAssistCom::Kinds);
    // Five buttons and the swatch, 18 each, inside the padding.
    EXPECT_FLOAT_EQ(Bar()->Width(), 2 + 6 * 18 + 2);
    EXPECT_FLOAT_EQ(Bar()->Height(), 22);
    auto *box = dynamic_cast<TAssistColorBox *>(Bar()->ItemOfKind(asColor));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Color(), 0xFF123456u);
    // Shown items come first among the bar's children.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Bar()->Controls()[i]->Visible()) << i;
    }

    // A refresh after the component's offer changed.
    TStubAssistCom::Kinds = {asImg};
    // The selection is unchanged, so the worker has to be told to ask the component again. Five of
    // the six items go away and the bar shrinks from 112 to 2 + 18 + 2 = 22.
    W->updateAssistToolbar();
    EXPECT_EQ(ShownKinds(), (QList<int>{asImg}));
    EXPECT_FLOAT_EQ(Bar()->Width(), 22);
}

TEST_F(AssistToolbar, IsDrawnAboveTheComponentInTheGrabbedView)
{
    BuildBig();
    TStubAssistCom::Kinds = {asRotation};
    SelectNow({"I2"});
    ASSERT_TRUE(Bar()->Visible());
    // Lets pending layout and paint events run, so that the grabbed picture holds the bar in its
    // final place.
    QCoreApplication::processEvents();
    const QImage shot = View->viewport()->grab().toImage();
    // The bar's stroke (dark grey) on its left edge, its white fill inside.
    const QRect bar = View->mapFromScene(BarAbs()).boundingRect();
    EXPECT_EQ(QColor(shot.pixel(bar.left(), bar.center().y())).rgb() & 0xFFFFFF, 0x666666u);
    // One pixel in from the corner lies past the stroke but still within the padding of 2, so no
    // item can cover the fill there.
    EXPECT_EQ(QColor(shot.pixel(bar.left() + 1, bar.top() + 1)).rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_LT(bar.bottom(), View->mapFromScene(ComAbs("I2").topLeft()).y());
}

// ---------------------------------------------------------------- placement

TEST_F(AssistToolbar, SitsAboveInsideOrBelowTheComponent)
{
    BuildBig();
    TStubAssistCom::Kinds = {asRotation, asHFlip};
    enum TWhere { Above, Inside, Below };
    struct TCase
    {
        const char *Name;
        const char *ID; // I1 is 30 high, I2 120
        QPointF Offset; // from the visible area's top-left
        TWhere Where;
    };
    // The bar is 22 high and keeps a distance of 4, so it needs 26 above the component. At an
    // offset of 26 it just fits, and at 10 it does not. The tall I2 then takes it inside at 10 + 4
    // = 14, while I1 gets it below at 10 + 30 + 4 = 44. With I2 at -20 the inside place would
    // start at -16, so the bar goes below at -20 + 120 + 4 = 104.
    const TCase cases[] = {
        {"room above", "I1", {200, 200}, Above},
        {"exactly enough room above", "I1", {200, 26}, Above},
        {"no room, tall component", "I2", {200, 10}, Inside},
        {"no room, short component", "I1", {200, 10}, Below},
        // Inside would put the bar above the visible area: below instead.
        {"top above the visible area, tall", "I2", {200, -20}, Below},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        PlaceAt(c.ID, c.Offset);
        SelectNow({c.ID});
        ASSERT_TRUE(Bar()->Visible());
        const QRectF r = ComAbs(c.ID), b = BarAbs();
        // The left edges line up in all three placements; the choice is about the vertical place
        // alone.
        EXPECT_DOUBLE_EQ(b.left(), r.left());
        switch (c.Where) {
        case Above: EXPECT_DOUBLE_EQ(b.bottom(), r.top() - 4); break;
        case Inside: EXPECT_DOUBLE_EQ(b.top(), r.top() + 4); break;
        case Below: EXPECT_DOUBLE_EQ(b.top(), r.bottom() + 4); break;
        }
    }
}

TEST_F(AssistToolbar, ComponentCutOffOnTheLeftGetsTheBarOnItsRightEdge)
{
    BuildBig();
    TStubAssistCom::Kinds = {asRotation};
    // I2 is 120 wide, so it reaches from -40 to 80 and its left edge is out of sight. With one
    // button the bar is 22 wide and ends at 80, which puts it between 58 and 80.
    PlaceAt("I2", {-40, 200});
    SelectNow({"I2"});
    ASSERT_TRUE(Bar()->Visible());
    EXPECT_DOUBLE_EQ(BarAbs().right(), ComAbs("I2").right());
}

TEST_F(AssistToolbar, HidesWhileScrolledOutOfViewAndReturns)
{
    BuildBig();
    TStubAssistCom::Kinds = {asRotation};
    SelectNow({"I1"});
    ASSERT_TRUE(Bar()->Visible());
    TBrimPageWorkScrollArea *area = View->Container()->ScrollArea();
    // I1 lies 400 down the page and is 30 high, so this scrolls it well past the top. The bar must
    // react to the scroll itself, as the selection is not touched.
    area->SetPosValue(QPointF(0, 1500));
    EXPECT_FALSE(Bar()->Visible());
    // CanShow still holds because the component is selected and offers an action; being in view is
    // a further condition that counts for Visible.
    EXPECT_TRUE(Bar()->CanShow());
    area->SetPosValue(QPointF(0, 0));
    ASSERT_TRUE(Bar()->Visible());
    EXPECT_DOUBLE_EQ(BarAbs().bottom(), ComAbs("I1").top() - 4);
}

TEST_F(AssistToolbar, FollowsTheComponentWhenScrolledZoomedAndMovedByKey)
{
    BuildBig();
    TStubAssistCom::Kinds = {asRotation};
    PlaceAt("I1", {300, 300});
    SelectNow({"I1"});
    // An ASSERT inside the lambda leaves just the lambda, so after a failure the later steps of
    // the test still run.
    const auto follows = [this] {
        ASSERT_TRUE(Bar()->Visible());
        // At a scale of 1.5 the component can land on a fractional coordinate while the bar stays
        // on whole ones, so its edges are compared with the rounded position.
        EXPECT_DOUBLE_EQ(BarAbs().bottom(), std::round(ComAbs("I1").top()) - 4);
        EXPECT_DOUBLE_EQ(BarAbs().left(), std::round(ComAbs("I1").left()));
    };
    View->Container()->ScrollArea()->SetPosValue(QPointF(30, 50));
    follows();
    W->SetScaleValue(1.5f);
    follows();
    W->MoveCom(DtRight, false);
    follows();
}

// ---------------------------------------------------------------- dragging

TEST_F(AssistToolbar, HiddenWhileTheSelectionIsDraggedAndBackAfterwards)
{
    BuildBig();
    TStubAssistCom::Kinds = {asRotation};
    PlaceAt("I2", {300, 300});
    SelectNow({"I2"});
    ASSERT_TRUE(Bar()->Visible());
    // The middle of the 120 by 120 component, so the press grabs its body and not an edge.
    const QPointF start = Com("I2")->Position() + QPointF(60, 60);
    brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint(start));
    MoveTo(start + QPointF(20, 10), {});
    MoveTo(start + QPointF(40, 20), {});
    // Checked while the button is still down. The release below has to bring the bar back at the
    // new place without a fresh selection.
    EXPECT_FALSE(Bar()->Visible());
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(start + QPointF(40, 20)));
    ASSERT_TRUE(Bar()->Visible());
    EXPECT_DOUBLE_EQ(BarAbs().bottom(), ComAbs("I2").top() - 4);
    EXPECT_DOUBLE_EQ(BarAbs().left(), ComAbs("I2").left());
}

// ---------------------------------------------------------------- actions

TEST_F(AssistToolbar, ClickingAButtonHandsTheActionToTheComponentThenReportsIt)
{
    BuildBig();
    TStubAssistCom::Kinds = {asImg, asRotation};
    SelectNow({"I1"});
    ASSERT_TRUE(Bar()->Visible());
    // Sender, component and action kind of each report, compared after the click.
    QList<std::tuple<QObject *, TBrimComponent *, int>> reported;
    W->OnAssistActionExecute = [&](QObject *S, TBrimComponent *C, TBrimComAssistActionKind K) {
        // The component has already run the action.
        EXPECT_EQ(TStubAssistCom::Calls.size(), 1);
        reported.append({S, C, static_cast<int>(K)});
    };
    brim::test::UserClick(Port(), Qt::LeftButton, {}, ItemViewPoint(asRotation));
    ASSERT_EQ(TStubAssistCom::Calls.size(), 1);
    EXPECT_EQ(TStubAssistCom::Calls[0].first, asRotation);
    // A plain button has no value to pass, so the component receives an invalid QVariant.
    EXPECT_FALSE(TStubAssistCom::Calls[0].second.isValid());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(std::get<0>(reported[0]), Bar());
    EXPECT_EQ(std::get<1>(reported[0]), Com("I1"));
    EXPECT_EQ(std::get<2>(reported[0]), asRotation);
    EXPECT_TRUE(Bar()->ItemOfKind(asRotation)->isEnabled());
}

TEST_F(AssistToolbar, AFailingActionIsNotReportedAndLeavesTheButtonUsable)
{
    BuildBig();
    TStubAssistCom::Kinds = {asRotation};
    TStubAssistCom::Fail = true;
    SelectNow({"I1"});
    int reported = 0;
    W->OnAssistActionExecute = [&](QObject *, TBrimComponent *, TBrimComAssistActionKind) { ++reported; };
    // Called directly, the action lets the component's exception through to the caller. This is
    // the first of the two calls counted below.
    EXPECT_THROW(Bar()->ExecuteAction(asRotation, QVariant()), ETalvikError);
    // Through the button: the failure stops at the click and is told.
    QWidget *form = View->window();
    form->show();
    form->activateWindow();
    BRIM_WAIT_TRUE(QApplication::activeWindow() == form, 10000);
    brim::test::UserClick(Port(), Qt::LeftButton, {}, ItemViewPoint(asRotation));
    EXPECT_EQ(TStubAssistCom::Calls.size(), 2);
    // The report comes after the component's own work, so an exception there skips it on both
    // paths.
    EXPECT_EQ(reported, 0);
    EXPECT_TRUE(Bar()->ItemOfKind(asRotation)->isEnabled());
    QStringList told;
    // The message is looked for in toasts that are children of the window, which is how the user
    // learns of the failure.
    for (TToast *toast : form->findChildren<TToast *>())
        told << toast->Label()->text();
    EXPECT_EQ(told, QStringList{QStringLiteral("action failed")});
    qDeleteAll(form->findChildren<TToast *>());
}

TEST_F(AssistToolbar, NothingRunsWithoutOneComponentOfferingActions)
{
    BuildBig();
    int reported = 0;
    W->OnAssistActionExecute = [&](QObject *, TBrimComponent *, TBrimComAssistActionKind) { ++reported; };
    // Two components, one without the interface, and none at all. The kinds set in SetUp include
    // asRotation, so it is the selection that stops the action and not a missing offer.
    for (const QList<const char *> &sel : {QList<const char *>{"I1", "I2"}, QList<const char *>{"S1"},
                                          QList<const char *>{}}) {
        SelectNow(sel);
        // Called past the hidden bar, so the refusal is shown to lie in ExecuteAction itself and
        // not merely in the buttons being out of reach. It returns quietly instead of throwing.
        Bar()->ExecuteAction(asRotation, QVariant());
    }
    EXPECT_TRUE(TStubAssistCom::Calls.isEmpty());
    EXPECT_EQ(reported, 0);
}

TEST_F(AssistToolbar, SwatchAndListPassTheirValues)
{
    BuildBig();
    TStubAssistCom::Kinds = {asList, asColor};
    SelectNow({"I1"});
    auto *box = dynamic_cast<TAssistColorBox *>(Bar()->ItemOfKind(asColor));
    auto *combo = dynamic_cast<TCustomEditComboBox *>(Bar()->ItemOfKind(asList));
    ASSERT_TRUE(box && combo);
    EXPECT_EQ(combo->TargetCom(), Com("I1"));
    // The stub is no group: no entries to list.
    EXPECT_TRUE(combo->Items().isEmpty());
    // Three user steps follow, and each must cause exactly one call: a new colour, a picked row
    // and an edited text. Filling the list with SetItemText must cause none, or the count of 3
    // would be wrong.
    box->ChangeColor(0xFF00FF00u);
    combo->SetItemText(QStringLiteral("a,b,c"));
    combo->SelectRow(2);
    combo->SetCanEdit(true);
    combo->BeginEdit();
    // The line edit is asked for after BeginEdit has started the edit; EndEdit then hands over its
    // text.
    combo->InplaceEdit()->setText(QStringLiteral("renamed"));
    combo->EndEdit();
    ASSERT_EQ(TStubAssistCom::Calls.size(), 3);
    EXPECT_EQ(TStubAssistCom::Calls[0].first, asColor);
    EXPECT_EQ(TStubAssistCom::Calls[0].second.toUInt(), 0xFF00FF00u);
    EXPECT_EQ(TStubAssistCom::Calls[1].first, asList);
    // asList carries two sorts of value: the row number when an entry is picked and a string when
    // the text was edited. A component handling it has to tell them apart by the type in the
    // QVariant.
    EXPECT_EQ(TStubAssistCom::Calls[1].second.toInt(), 2);
    EXPECT_EQ(TStubAssistCom::Calls[2].first, asList);
    EXPECT_EQ(TStubAssistCom::Calls[2].second.toString(), QStringLiteral("renamed"));
}

// ---------------------------------------------------------------- the editable drop-down

TEST(EditComboBox, IndexShowsItsEntryAndAStaleOneShowsNothing)
{
    TCustomEditComboBox combo;
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(combo.RowCount(), 5);
    EXPECT_FLOAT_EQ(combo.ItemHeight(), 24);
    EXPECT_EQ(combo.Delimiter(), QLatin1Char(','));
    combo.SetItemText(QStringLiteral("one,two,three"));
    EXPECT_EQ(combo.Text(), QStringLiteral("one"));
    struct TCase
    {
        int Index;
        const char *Text;
    };
    // With three entries the valid indexes are 0 to 2. An index outside them is kept as given but
    // shows an empty text. The last case goes back to 1 to show that the combo recovers.
    const TCase cases[] = {{2, "three"}, {-1, ""}, {3, ""}, {4, ""}, {40, ""}, {1, "two"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Index);
        EXPECT_NO_THROW(combo.SetItemIndex(c.Index));
        EXPECT_EQ(combo.ItemIndex(), c.Index);
        EXPECT_EQ(combo.Text(), QString::fromLatin1(c.Text));
    }
    // The delimiter is set before the text that uses it. The index is still 1 from the last case,
    // so the new list shows its second entry, y.
    combo.SetDelimiterText(QStringLiteral(";"));
    combo.SetItemText(QStringLiteral("x;y"));
    EXPECT_EQ(combo.Items(), (QStringList{"x", "y"}));
    EXPECT_EQ(combo.Text(), QStringLiteral("y"));
    // The same text is reachable by name through Qt's property system, still joined with its
    // delimiter.
    EXPECT_EQ(combo.property("ItemText").toString(), QStringLiteral("x;y"));
}

TEST(EditComboBox, PopupListsTheEntriesAndChangesOnlyOnAnotherRow)
{
    TCustomEditComboBox combo;
    combo.SetItemText(QStringLiteral("a,b,c,d,e,f,g"));
    // Set before OnChange is connected, so the count below starts with the popup.
    combo.SetItemIndex(2);
    int changes = 0;
    combo.OnChange = [&](QObject *) { ++changes; };
    combo.OpenPopup();
    ASSERT_TRUE(combo.IsPopupOpen());
    EXPECT_EQ(combo.PopupList()->count(), 7);
    EXPECT_EQ(combo.PopupList()->currentRow(), 2);
    // Five rows of 24 and one pixel.
    EXPECT_EQ(combo.Popup()->height(), 5 * 24 + 1);
    EXPECT_EQ(combo.Popup()->width(), 160);
    // Picking the row that is already current closes the popup but is no change.
    combo.SelectRow(2);
    EXPECT_FALSE(combo.IsPopupOpen());
    EXPECT_EQ(changes, 0);
    combo.OpenPopup();
    QListWidget *list = combo.PopupList();
    // The rectangle is measured while the popup is open. Row 4 is the last of the five rows in
    // view, so the click reaches it without scrolling.
    const QRect row = list->visualItemRect(list->item(4));
    brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo.ItemIndex(), 4);
    EXPECT_EQ(combo.Text(), QStringLiteral("e"));
    EXPECT_FALSE(combo.IsPopupOpen());
}

TEST(EditComboBox, OpeningWithAnUnlistedTextTakesTheLastEntry)
{
    TCustomEditComboBox combo;
    combo.SetItemText(QStringLiteral("a,b"));
    // Index -1 leaves the text empty, and that text matches neither entry. Opening the popup then
    // moves the combo to b, the last one.
    combo.SetItemIndex(-1);
    combo.OpenPopup();
    EXPECT_EQ(combo.PopupList()->currentRow(), 1);
    EXPECT_EQ(combo.Text(), QStringLiteral("b"));
    // Fewer entries than RowCount make the popup shorter: two rows of 24 and one pixel give 49.
    EXPECT_EQ(combo.Popup()->height(), 2 * 24 + 1);
    combo.ClosePopup();
}

} // namespace
