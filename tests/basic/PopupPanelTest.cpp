// Popups: what each kind builds when made, the show and hide commands the
// popup state produces for the runtime, the position policies, closing by a
// click outside while open in the preview, inspector rules and page XML.
// The runtime is not part of the tests: they read the commands the popup
// files for it and call the popup's own finishing step themselves.
#include "BasicFakes.h"

#include "components/basic/UBrimPopupPanel.h"
#include "components/basic/UBrimComContainers.h"
#include "components/core/UBrimFactory.h"
#include "editor/UBrimEditorPrompts.h"
#include "interactions/UBrimInteractiveData.h"
#include "libs/vxlib/kit/URootUI.h"
#include "talvik/TalvikError.h"

namespace {

// One command as the runtime reads it: name and the parameters asked for.
struct TCmdView
{
    // Cmd is a borrowed pointer into the popup's own entry. Setting the popup's state files its
    // commands anew, so the tests call Commands() again after each state change instead of reusing
    // an earlier view.
    QString Name;
    TInteractiveCommand *Cmd = nullptr;
    // Returns the raw QVariant and the test picks the conversion, such as toInt for enum values
    // and toFloat for coordinates. Cmd is dereferenced without a check, so a default-made view
    // must not be indexed.
    QVariant operator[](const char *AParam) const { return Cmd->GetValue(QString::fromLatin1(AParam)); }
};

// Shared fixture for the popup tests. It works on the Worker and Root of BasicPage, puts recorders
// in place of the editor's prompts, and offers helpers that make a popup, read the commands filed
// for its parts and switch the page to preview.
class PopupPanelTest : public basicfakes::BasicPage
{
protected:
    // Texts of the alerts raised during one test, in order; a refused setting is recognised by the
    // growth of this list.
    QStringList Alerts;

    void SetUp() override
    {
        BasicPage::SetUp();
        // Alerts are recorded and every question is answered with yes, so no test waits for a
        // dialog. The first lambda captures this, which is why TearDown has to take both procs out
        // again.
        SetEditorPromptProcs([this](const QString &AText) { Alerts << AText; }, [](const QString &) { return true; });
    }
    void TearDown() override
    {
        // Must come before the fixture is gone: the installed alert proc writes to Alerts through
        // this.
        SetEditorPromptProcs({}, {});
        BasicPage::TearDown();
    }

    // A page of that platform and size, then a new popup of the type on it.
    template <class T = TBrimPopupPanelBase>
    T *Make(const QString &AType, TBrimPlatform APlatform = MtDesktop, QSizeF APage = QSizeF(800, 600))
    {
        // Platform and page size have to be in place before the popup is made, because creation
        // reads them: a PopupMenu gets a Menu or a List by platform, the background takes the
        // page's size, and the content is placed relative to the page.
        Worker.Platform = APlatform;
        Root->SetSize(static_cast<float>(APage.width()), static_cast<float>(APage.height()));
        return New<T>(AType);
    }

    // The commands filed for a target under the popup's event, in order.
    static QList<TCmdView> Commands(TBrimPopupPanelBase *APopup, TBrimComponent *ATarget)
    {
        QList<TCmdView> result;
        TInteractiveEntry *entry = APopup->MainEntry();
        // The commands sit under the main entry, keyed by the popup's fire event and the ID of the
        // part they act on. With no entry or no such target the result is an empty list, so
        // callers assert the size before they index.
        TInteractiveTarget *t = entry ? entry->FindTarget(PopupFireEventType, ATarget->ID()) : nullptr;
        if (!t)
            return result;
        // The filed order is kept because the tests address commands by position: where a show has
        // three commands, the first sets the start, the second makes the part visible and the
        // third animates.
        for (int i = 0; i < t->CommandItems.Count(); ++i)
            result << TCmdView{t->CommandItems[i]->CmdName, t->CommandItems[i]};
        return result;
    }
    // Reduces the views to their names, so a whole command sequence can be compared in one
    // expectation.
    static QStringList Names(const QList<TCmdView> &ACmds)
    {
        QStringList n;
        for (const TCmdView &c : ACmds)
            n << c.Name;
        return n;
    }
    // The range setters take a pointer, so callers store this result in a local variable and pass
    // its address; a temporary would not do.
    static TRange Value(float AValue) { return TRange(AValue, 0, 1000000, 1); }
    // The page worker switches every component, groups before their children.
    void SetPreview(bool AValue)
    {
        // The worker's flag goes first, so a component that asks the worker during its own switch
        // already sees the new mode.
        Worker.Preview = AValue;
        // A std::function rather than an auto lambda, since the body has to call itself by name.
        // It captures itself by reference, which holds because it is only called before this
        // method returns.
        std::function<void(TBrimComponent *)> each = [&](TBrimComponent *c) {
            c->SetIsPreview(AValue);
            if (auto *g = dynamic_cast<TBrimGroup *>(c))
                for (TBrimComponent *child : g->Items())
                    each(child);
        };
        // Starts at the root itself, so the page is switched along with everything below it.
        each(Root.get());
    }
};

// ---------------------------------------------------------------- creation

TEST_F(PopupPanelTest, EachKindStartsWithItsOwnSettingsAndParts)
{
    // One row per kind. Only PopupMenu closes on a click anywhere and has no phone animation, and
    // only SlidingDrawer has a plain Panel as content; AlertWindow and SlidingDrawer are the two
    // that start with a shown, fading background.
    struct Case
    {
        const char *Type;
        TBrimPlatform Platform;
        bool ShowBackground;
        bool BackgroundFade;
        TPopupPanelCloseByClickMode CloseMode;
        TPopupPanelAniType_Mobile AniMobile;
        const char *ContentType;
    };
    const Case cases[] = {
        {"PopupPanel", MtDesktop, false, false, cmClickOutSizeArea, aniFade, "PopupPanelContent"},
        {"HoverPanel", MtDesktop, false, false, cmClickOutSizeArea, aniFade, "PopupPanelContent"},
        {"AlertWindow", MtMobile, true, true, cmClickOutSizeArea, aniFade, "PopupPanelContent"},
        {"PopupMenu", MtMobile, false, false, cmClickAllArea, aniNone, "PopupPanelContent"},
        {"SlidingDrawer", MtMobile, true, true, cmClickOutSizeArea, aniFade, "Panel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Type);
        // The 375 x 667 page is what the background's width and height are compared with further
        // down.
        auto *p = Make(QString::fromLatin1(c.Type), c.Platform, QSizeF(375, 667));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->IsShowBackground(), c.ShowBackground);
        EXPECT_EQ(p->IsBackgroundFade(), c.BackgroundFade);
        EXPECT_EQ(p->CloseByClickMode(), c.CloseMode);
        EXPECT_EQ(p->AniType_Mobile(), c.AniMobile);
        EXPECT_EQ(p->GetColor(), 0x70000000u);
        // The popup itself is only a 46 x 46 marker on the page. Its background and content have
        // bounds of their own, which do not follow from this size.
        EXPECT_EQ(p->Width(), 46);
        EXPECT_EQ(p->Height(), 46);
        ASSERT_NE(p->Background(), nullptr);
        ASSERT_NE(p->Content(), nullptr);
        EXPECT_EQ(p->Background()->TypeID(), QStringLiteral("Panel"));
        EXPECT_EQ(p->Content()->TypeID(), QString::fromLatin1(c.ContentType));
        // The page-covering background, hidden until opened.
        EXPECT_EQ(p->Background()->Width(), 375);
        EXPECT_EQ(p->Background()->Height(), 667);
        EXPECT_FALSE(p->Background()->Visible());
        EXPECT_FALSE(p->Content()->Visible());
        EXPECT_EQ(p->EditMode(), emCreateDeleteChildDeny);
        // A shown background is tinted, a hidden one fully transparent.
        EXPECT_EQ(p->Background()->GetColor() >> 24, c.ShowBackground ? 0x70u : 0u);
        // Popups never go into another popup or a master.
        EXPECT_FALSE(BrimFactory->CanTranstlateToPopup(p));
        EXPECT_FALSE(BrimFactory->CanTranstlateToMaster(p));
    }
}

TEST_F(PopupPanelTest, PopupPanelContentIsCentredAtItsEmptySize)
{
    auto *p = Make(QStringLiteral("PopupPanel"), MtDesktop, QSizeF(800, 600));
    ASSERT_NE(p, nullptr);
    // Centred on the 800 x 600 page: x = (800 - 200) / 2 = 300 and y = (600 - 300) / 2 = 150. The
    // click tests rely on these bounds for their inside and outside points.
    EXPECT_EQ(p->Content()->BoundsRect(), QRectF(300, 150, 200, 300));
    EXPECT_TRUE(p->Content()->Locked());
    // White with alpha 0, so the fresh content frame paints no fill of its own.
    EXPECT_EQ(p->Content()->GetColor(), 0x00FFFFFFu);
}

TEST_F(PopupPanelTest, AlertWindowContentIsTwoThirdsOfThePortraitWidth)
{
    auto *p = Make<TBrimAlertWindow>(QStringLiteral("AlertWindow"), MtMobile, QSizeF(360, 640));
    ASSERT_NE(p, nullptr);
    // Width is 360 x 2 / 3 = 240. The frame is centred both ways: x = (360 - 240) / 2 = 60 and y =
    // (640 - 156) / 2 = 242.
    EXPECT_EQ(p->Content()->BoundsRect(), QRectF(60, 242, 240, 156));
    auto *content = dynamic_cast<TBrimGroup *>(p->Content());
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->Items().size(), 1);
    TBrimComponent *alert = content->Items().first();
    EXPECT_EQ(alert->TypeID(), QStringLiteral("Alert"));
    EXPECT_EQ(alert->Alias(), QStringLiteral("alert"));
    // The alert fills its frame exactly, in the frame's own coordinates, hence the origin (0, 0)
    // and not (60, 242).
    EXPECT_EQ(alert->BoundsRect(), QRectF(0, 0, 240, 156));
    // Its single child can neither go nor get company.
    EXPECT_EQ(content->EditMode(), emCreateDeleteChildDeny);
    EXPECT_FALSE(p->Content()->IsSupportSetAsTarget());
}

TEST_F(PopupPanelTest, PopupMenuHoldsAMenuOnTheDesktopAndAListOnAPhone)
{
    // Web counts as desktop here and a tablet counts as a phone. The body keeps the alias menu in
    // both cases, whichever type it has.
    const std::pair<TBrimPlatform, const char *> cases[] = {{MtDesktop, "Menu"}, {MtWeb, "Menu"},
                                                            {MtMobile, "List"}, {MtPad, "List"}};
    for (const auto &[platform, type] : cases) {
        SCOPED_TRACE(type);
        auto *p = Make(QStringLiteral("PopupMenu"), platform, QSizeF(800, 600));
        ASSERT_NE(p, nullptr);
        auto *content = dynamic_cast<TBrimGroup *>(p->Content());
        ASSERT_NE(content, nullptr);
        ASSERT_EQ(content->Items().size(), 1);
        EXPECT_EQ(content->Items().first()->TypeID(), QString::fromLatin1(type));
        EXPECT_EQ(content->Items().first()->Alias(), QStringLiteral("menu"));
        // Top-right corner of the page.
        EXPECT_EQ(p->Content()->X() + p->Content()->Width(), 800);
        EXPECT_EQ(p->Content()->Y(), 0);
    }
}

TEST_F(PopupPanelTest, SlidingDrawerIsOnlyMadeOnPhoneAndTabletPages)
{
    // Sets the platform by hand, as the creation below is expected to throw and so cannot go
    // through Make.
    Worker.Platform = MtDesktop;
    // At page level the wrong platform is an exception, whereas a wrong parent group, tested
    // further down, gives nullptr.
    EXPECT_THROW(Root->CreateNewCom(QStringLiteral("SlidingDrawer"), QPointF(10, 10), false, QString()),
                 EBrimError);
    const int before = Root->Items().size();
    auto *d = Make<TBrimSlidingDrawer>(QStringLiteral("SlidingDrawer"), MtPad, QSizeF(768, 1024));
    ASSERT_NE(d, nullptr);
    // Background and content belong to the drawer, so the page gains one item and not three.
    EXPECT_EQ(Root->Items().size(), before + 1);
    // The drawer starts at the left edge with the full page height and four fifths of the width:
    // 768 x 0.8 = 614.4, kept as 614.
    EXPECT_EQ(d->Content()->BoundsRect(), QRectF(0, 0, 614, 1024));
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the comma inside the braces.
    EXPECT_EQ(d->Content()->SizeModes(), (TDirections{SmHori, SmVert}));
    EXPECT_FALSE(d->Content()->IsSupportSetAsSource());
}

TEST_F(PopupPanelTest, PopupsAreRefusedInsideANonRootGroup)
{
    auto *panel = New<TBrimGroup>(QStringLiteral("Panel"));
    ASSERT_NE(panel, nullptr);
    for (const char *type : {"PopupPanel", "HoverPanel", "AlertWindow", "PopupMenu", "SlidingDrawer"}) {
        SCOPED_TRACE(type);
        // On a phone page all five kinds may be made at page level, the drawer included, so a
        // nullptr here can only come from the parent being an ordinary group.
        Worker.Platform = MtMobile;
        EXPECT_EQ(panel->CreateNewCom(QString::fromLatin1(type), QPointF(0, 0), false, QString()), nullptr);
    }
}

// ---------------------------------------------------------------- popup state and commands

TEST_F(PopupPanelTest, StateValuesShowHideAndToggle)
{
    auto *p = Make(QStringLiteral("PopupPanel"));
    ASSERT_NE(p, nullptr);
    struct Step
    {
        // The command value: 0 shows, 1 hides and 2 toggles.
        int Value;
        bool ToggledAfter;
        bool Shows; // the content's commands show it
    };
    // Toggle opens a closed popup and closes an open one; show and hide
    // decide alone.
    const Step steps[] = {{2, true, true}, {2, false, false}, {1, false, false}, {0, true, true},
                          {2, false, false}, {0, true, true}, {1, false, false}};
    int i = 0;
    // All steps run on the same popup and each starts from the state the one before it left, so
    // rows cannot be reordered alone. For example the third row hides an already closed popup, and
    // the fifth toggles one that the fourth has opened.
    for (const Step &s : steps) {
        SCOPED_TRACE(i++);
        p->SetCurrentCmdParamValue(s.Value);
        EXPECT_EQ(p->IsToggled(), s.ToggledAfter);
        EXPECT_EQ(p->IsOpening(), s.Shows);
        // The background gets a single visibility change in both directions; it takes no part in
        // the content's animation.
        const QList<TCmdView> bg = Commands(p, p->Background());
        ASSERT_EQ(bg.size(), 1);
        EXPECT_EQ(bg[0].Name, QStringLiteral("Change Visibility"));
        EXPECT_EQ(bg[0]["Value"].toInt(), s.Shows ? vbShow : vbHide);
        const QList<TCmdView> content = Commands(p, p->Content());
        ASSERT_FALSE(content.isEmpty());
        // The last command is read because a show may file several. This works for the animation a
        // new popup starts with, where the visibility change comes last; with a zoom or a move the
        // last command would be a Scale or Move.
        EXPECT_EQ(content.last()["Value"].toInt(), s.Shows ? vbShow : vbHide);
    }
}

TEST_F(PopupPanelTest, StateChangeNeedsBothParts)
{
    // A damaged file: the popup lost its content.
    auto *p = LoadAs<TBrimPopupPanelBase>(QStringLiteral(
        "<control controlID=\"P1\" controlTypeID=\"PopupPanel\" x=\"10\" y=\"10\" zOrder=\"0\">"
        "<groupChildrenDescriptors><control controlID=\"B1\" controlTypeID=\"Panel\" x=\"0\" y=\"0\" "
        "w=\"800\" h=\"600\" zOrder=\"0\"><alias>background</alias></control></groupChildrenDescriptors>"
        "</control>"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Content(), nullptr);
    p->SetCurrentCmdParamValue(0);
    // The value is dropped and not stored when a part is missing, so the popup does not count as
    // open without anything to show.
    EXPECT_FALSE(p->CurrentCmdParamValue().isValid());
    EXPECT_FALSE(p->IsToggled());
    SetPreview(true);
    // The same damaged popup must also survive the preview paths, where a command or a mouse press
    // reaches it without content to place or to hit-test.
    EXPECT_NO_THROW(p->RunPopupCommand(2, nullptr));
    EXPECT_NO_THROW(p->HandleRootMouseDown(QPointF(5, 5)));
    SetPreview(false);
}

TEST_F(PopupPanelTest, BackgroundFadeDecidesTheBackgroundAnimation)
{
    auto *p = Make(QStringLiteral("PopupPanel"));
    ASSERT_NE(p, nullptr);
    for (bool fade : {false, true}) {
        p->SetIsBackgroundFade(fade);
        // The fade flag is read when the commands are built, so the state is set again after each
        // change. In the second pass the popup is already shown, and value 0 must still file fresh
        // commands, or aiNone from the first pass would remain.
        p->SetCurrentCmdParamValue(0);
        const QList<TCmdView> bg = Commands(p, p->Background());
        ASSERT_EQ(bg.size(), 1);
        EXPECT_EQ(bg[0]["AniInterpolation"].toInt(), fade ? aiLinear : aiNone);
        EXPECT_TRUE(bg[0]["ForceSetVisible"].toBool());
    }
}

TEST_F(PopupPanelTest, ShowAnimationsOnAPhonePage)
{
    struct Case
    {
        TPopupPanelAniType_Mobile Ani;
        QStringList Names;
    };
    const QString vis = QStringLiteral("Change Visibility");
    const QString move = QStringLiteral("Move");
    const QString scale = QStringLiteral("Scale");
    const QString resize = QStringLiteral("Resize");
    // None and fade are one visibility change and differ only in its interpolation. The others
    // wrap that change in two commands of one kind: the first puts the still hidden content at its
    // start, the second runs it to its end.
    const Case cases[] = {{aniNone, {vis}},
                          {aniFade, {vis}},
                          {aniZoomIn, {scale, vis, scale}},
                          {aniMoveUp, {move, vis, move}},
                          {aniMoveDown, {move, vis, move}},
                          {aniMoveLeft, {move, vis, move}},
                          {aniMoveRight, {move, vis, move}},
                          {aniExpandDown, {resize, vis, resize}},
                          {aniExpandRight, {resize, vis, resize}}};
    auto *p = Make(QStringLiteral("PopupPanel"), MtMobile, QSizeF(375, 667));
    ASSERT_NE(p, nullptr);
    TRange delay = Value(300);
    p->SetDelayBeforePopup(&delay);
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Ani));
        p->SetAniType_Mobile(c.Ani);
        // Each pass shows a popup that is already shown. The exact comparison of names below also
        // proves that new commands replace the old ones instead of being added to them.
        p->SetCurrentCmdParamValue(0);
        const QList<TCmdView> cmds = Commands(p, p->Content());
        EXPECT_EQ(Names(cmds), c.Names);
        ASSERT_FALSE(cmds.isEmpty());
        // The delay comes first, the animation last.
        EXPECT_EQ(cmds.first()["Delay"].toInt(), 300);
        const bool animated = c.Ani != aniNone;
        EXPECT_EQ(cmds.last()["AniInterpolation"].toInt(), animated ? aiLinear : aiNone);
    }
    // A hide is one plain visibility change, whatever the animation.
    p->SetCurrentCmdParamValue(1);
    const QList<TCmdView> hide = Commands(p, p->Content());
    // The animation left by the loop is aniExpandRight, so the single command shows that the show
    // animation is not played backwards. A SlidingDrawer differs: its hide moves the content out.
    ASSERT_EQ(hide.size(), 1);
    EXPECT_EQ(hide[0]["Value"].toInt(), vbHide);
    EXPECT_EQ(hide[0]["AniInterpolation"].toInt(), aiNone);
}

TEST_F(PopupPanelTest, MoveUpEntersFromTheBottomEdgeAndEndsFlush)
{
    auto *p = Make(QStringLiteral("PopupPanel"), MtMobile, QSizeF(375, 667));
    ASSERT_NE(p, nullptr);
    p->Content()->SetSize(300, 300);
    p->Content()->SetPosition(QPointF(20, 100));
    p->SetAniType_Mobile(aniMoveUp);
    TRange duration(450, 0, 1000000, 100);
    p->SetAniDuration(&duration);
    p->SetCurrentCmdParamValue(0);
    const QList<TCmdView> cmds = Commands(p, p->Content());
    ASSERT_EQ(cmds.size(), 3);
    EXPECT_EQ(cmds[0]["MoveMode"].toInt(), mmMoveTo);
    EXPECT_EQ(cmds[0]["ToX"].toFloat(), 20);
    // 667 is the page height, so the content starts just below the visible page while its x stays
    // at 20.
    EXPECT_EQ(cmds[0]["ToY"].toFloat(), 667);
    EXPECT_EQ(cmds[2]["MoveMode"].toInt(), mmMoveBy);
    EXPECT_EQ(cmds[2]["ByX"].toFloat(), 0);
    // Moves up by the content's own height and so ends at 667 - 300 = 367, its lower edge on the
    // page's lower edge. The stored y of 100 plays no part in this.
    EXPECT_EQ(cmds[2]["ByY"].toFloat(), -300);
    EXPECT_EQ(cmds[2]["AniDuration"].toInt(), 450);
}

TEST_F(PopupPanelTest, DesktopPagesChooseByTheDesktopAnimation)
{
    auto *p = Make(QStringLiteral("PopupPanel"), MtDesktop);
    ASSERT_NE(p, nullptr);
    p->SetAniType_Mobile(aniMoveUp); // not used on a desktop page
    // Both animation settings are given, with different results: if the phone setting were used,
    // the names below would be Move and not Scale.
    p->SetAniType(dnZoomIn);
    p->SetCurrentCmdParamValue(0);
    EXPECT_EQ(Names(Commands(p, p->Content())),
              (QStringList{QStringLiteral("Scale"), QStringLiteral("Change Visibility"), QStringLiteral("Scale")}));
}

TEST_F(PopupPanelTest, SlidingDrawerFromTheRight)
{
    auto *d = Make<TBrimSlidingDrawer>(QStringLiteral("SlidingDrawer"), MtMobile, QSizeF(375, 667));
    ASSERT_NE(d, nullptr);
    d->SetDrawerSlideDirection(sdRight);
    d->Content()->SetWidth(300);
    // The free position is where the closed drawer is parked outside the page: x = 375, the page
    // width, for the right side, and minus the drawer's width for the left.
    EXPECT_EQ(d->GetFreePosition().x(), 375);
    d->SetCurrentCmdParamValue(0);
    QList<TCmdView> show = Commands(d, d->Content());
    ASSERT_EQ(show.size(), 3);
    EXPECT_EQ(show[0]["ToX"].toFloat(), 375);
    EXPECT_EQ(show[2]["FromX"].toFloat(), 375);
    EXPECT_EQ(show[2]["ByX"].toFloat(), -300); // ends at 75
    // The slide uses the drawer's own constant and not the AniDuration property that the other
    // kinds obey.
    EXPECT_EQ(show[2]["AniDuration"].toInt(), TBrimSlidingDrawer::SlideDuration);
    d->SetCurrentCmdParamValue(1);
    QList<TCmdView> hide = Commands(d, d->Content());
    ASSERT_EQ(hide.size(), 1);
    // The hide starts at the open position: 75 + 300 = 375 takes the drawer back to where it was
    // parked.
    EXPECT_EQ(hide[0]["ByX"].toFloat(), 300);

    d->SetDrawerSlideDirection(sdLeft);
    EXPECT_EQ(d->GetFreePosition().x(), -300);
    d->SetCurrentCmdParamValue(0);
    show = Commands(d, d->Content());
    ASSERT_EQ(show.size(), 3);
    EXPECT_EQ(show[2]["FromX"].toFloat(), -300);
    EXPECT_EQ(show[2]["ByX"].toFloat(), 300); // ends at 0
}

// ---------------------------------------------------------------- positions

TEST_F(PopupPanelTest, PositionPolicies)
{
    struct Case
    {
        TPopupPanelPositionPolicy Policy;
        TPopupPositoinScreenMode Screen;
        TPopupPositoinComMode Com;
        // The margin of 8 is kept from the page edge or the source. Screen top gives y = 8, centre
        // (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250, bottom 600 - 100 - 8 = 492. Beside the
        // source, top is 200 - 100 - 8 = 92, bottom 200 + 40 + 8 = 248, left 300 - 200 - 8 = 92
        // and right 300 + 100 + 8 = 408. The other coordinate stays as stored.
        QPointF Expected;
    };
    // Page 800 x 600, content 200 x 100 at (50, 60), margin 8, source at
    // (300, 200) sized 100 x 40.
    const Case cases[] = {
        {ppFree, psCenter, pcBottom, QPointF(50, 60)},
        {ppScreenFix, psTop, pcBottom, QPointF(50, 8)},
        {ppScreenFix, psCenter, pcBottom, QPointF(300, 250)},
        {ppScreenFix, psBottom, pcBottom, QPointF(50, 492)},
        {ppSourceCom, psCenter, pcTop, QPointF(50, 92)},
        {ppSourceCom, psCenter, pcBottom, QPointF(50, 248)},
        {ppSourceCom, psCenter, pcLeft, QPointF(92, 60)},
        {ppSourceCom, psCenter, pcRight, QPointF(408, 60)},
    };
    auto *p = Make(QStringLiteral("PopupPanel"), MtDesktop, QSizeF(800, 600));
    ASSERT_NE(p, nullptr);
    TBrimComponent *source = New(QStringLiteral("Button"));
    ASSERT_NE(source, nullptr);
    source->SetPosition(QPointF(300, 200));
    source->SetSize(100, 40);
    // The ppSourceCom rows measure from this component; it stands in for the one whose interaction
    // opens the popup.
    p->SetInteractiveSourceCom(source);
    p->Content()->SetSize(200, 100);
    p->Content()->SetPosition(QPointF(50, 60));
    TRange margin = Value(8);
    p->SetPositionMargin(&margin);
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.Policy).arg(c.Screen).arg(c.Com).toStdString());
        p->SetPositionPolicy(c.Policy);
        p->SetPositionScreenMode(c.Screen);
        p->SetPositionComMode(c.Com);
        // PolicyPosition only computes and must not move the content: the later rows still expect
        // the stored 50 or 60 on the axis their policy leaves alone.
        EXPECT_EQ(p->PolicyPosition(), c.Expected);
    }
}

TEST_F(PopupPanelTest, OpeningInThePreviewPlacesTheContentAndClosingPutsItBack)
{
    auto *p = Make(QStringLiteral("PopupPanel"), MtDesktop, QSizeF(800, 600));
    ASSERT_NE(p, nullptr);
    p->SetPositionPolicy(ppScreenFix);
    p->SetPositionScreenMode(psTop);
    TRange margin = Value(10);
    p->SetPositionMargin(&margin);
    SetPreview(true);
    // Taken before the popup opens, because this is the position that closing has to restore.
    const QPointF before = p->Content()->Position();
    p->RunPopupCommand(0, nullptr);
    EXPECT_TRUE(p->IsOpened());
    EXPECT_EQ(p->Content()->Y(), 10);
    EXPECT_TRUE(p->ContentPosChanged());
    // Plays the runtime's part: once the commands have run it calls this step, and the popup then
    // stays open or closes according to the last value.
    p->FinishInteraction(false);
    EXPECT_TRUE(p->IsOpened()); // a show stays open
    EXPECT_TRUE(p->IsMouseDownHooked());
    // A "Terminate" closes whatever the value.
    p->FinishInteraction(true);
    EXPECT_FALSE(p->IsOpened());
    EXPECT_EQ(p->Content()->Position(), before);
    EXPECT_FALSE(p->IsMouseDownHooked());
    SetPreview(false);
}

TEST_F(PopupPanelTest, HideOnAClosedPopupOpensAndClosesAtOnce)
{
    auto *p = Make(QStringLiteral("PopupPanel"));
    ASSERT_NE(p, nullptr);
    SetPreview(true);
    // Running a command opens the popup even for a hide, and the closing happens only in
    // FinishInteraction. A hide whose finishing step is never called would leave it open.
    p->RunPopupCommand(1, nullptr);
    EXPECT_TRUE(p->IsOpened());
    p->FinishInteraction(false);
    EXPECT_FALSE(p->IsOpened());
    EXPECT_FALSE(p->IsMouseDownHooked());
    SetPreview(false);
}

TEST_F(PopupPanelTest, ScreenFixIsRefusedOnABlankProjectWithOneAlertInTwo)
{
    auto *p = Make(QStringLiteral("PopupPanel"), MtBlank);
    ASSERT_NE(p, nullptr);
    // Refusals alternate between loud and silent: the first of these calls alerts, the second does
    // not, and the third one below alerts again, giving the counts 1 and then 2. The policy stays
    // ppFree throughout.
    p->SetPositionPolicy(ppScreenFix);
    p->SetPositionPolicy(ppScreenFix);
    EXPECT_EQ(Alerts.size(), 1);
    EXPECT_EQ(p->PositionPolicy(), ppFree);
    // The editor is told about the property although its value did not change, since its row may
    // still show the refused choice.
    EXPECT_TRUE(Worker.Editor.Notified.contains(QStringLiteral("PositionPolicy")));
    p->SetPositionPolicy(ppScreenFix);
    EXPECT_EQ(Alerts.size(), 2);
    p->SetPositionPolicy(ppSourceCom);
    EXPECT_EQ(p->PositionPolicy(), ppSourceCom);
}

TEST_F(PopupPanelTest, AStoredScreenFixOnABlankProjectReadsAsFreeWithoutAlert)
{
    auto *p = Make(QStringLiteral("PopupPanel"), MtBlank);
    ASSERT_NE(p, nullptr);
    QString xml = ToXml(p);
    // QString::replace changes every closing tag, so nested controls get the element as well; only
    // the popup's is looked at. The popup's own text has no positionPolicy yet, because a
    // PopupPanel omits the default.
    xml.replace(QStringLiteral("</control>"), QStringLiteral("<positionPolicy>ppScreenFix</positionPolicy></control>"));
    // Loaded while the platform is still MtBlank. Reading a page corrects the value quietly,
    // unlike the setter, which alerts.
    auto *copy = dynamic_cast<TBrimPopupPanelBase *>(LoadXml(xml));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->PositionPolicy(), ppFree);
    EXPECT_TRUE(Alerts.isEmpty());
    // The same element on another project keeps its policy.
    Worker.Platform = MtMobile;
    auto *phone = dynamic_cast<TBrimPopupPanelBase *>(LoadXml(xml));
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->PositionPolicy(), ppScreenFix);
}

TEST_F(PopupPanelTest, AlertAndMenuWithoutABodyOpenWithoutOne)
{
    for (const char *type : {"AlertWindow", "PopupMenu"}) {
        SCOPED_TRACE(type);
        auto *p = Make(QString::fromLatin1(type), MtMobile, QSizeF(375, 667));
        ASSERT_NE(p, nullptr);
        auto *content = dynamic_cast<TBrimGroup *>(p->Content());
        ASSERT_NE(content, nullptr);
        // A damaged page: the body frame lost its one child.
        content->SetIsForceCreateChild(true);
        // Deletion goes through only because the force flag lifts the frame's ban on removing its
        // child. The loop reads Items() afresh each time and would never end if the deletion were
        // refused.
        while (!content->Items().isEmpty())
            content->DeleteCom2(content->Items().first(), false, false, false);
        EXPECT_NO_THROW(p->Open());
        EXPECT_TRUE(p->IsOpened());
        if (auto *alert = dynamic_cast<TBrimAlertWindow *>(p)) {
            // The accessor looks for the body and answers nullptr once it is gone, so code that
            // uses it has to check.
            EXPECT_EQ(alert->Alert(), nullptr);
        }
        if (auto *menu = dynamic_cast<TBrimPopupMenu *>(p)) {
            EXPECT_EQ(menu->Menu(), nullptr);
        }
        p->Close();
        EXPECT_FALSE(p->IsOpened());
    }
}

// ---------------------------------------------------------------- clicks while open

class PopupClickTest : public PopupPanelTest
{
protected:
    // Set by OpenPopup. A second call in the same test points it to a new popup and leaves the
    // earlier one on the page.
    TBrimPopupPanelBase *Popup = nullptr;

    // Brings a new popup to the settled open state the click tests start from. It returns void
    // because gtest's ASSERT macros require that, and a failing one leaves only this helper, not
    // the calling test.
    void OpenPopup(TPopupPanelCloseByClickMode AMode)
    {
        Popup = Make(QStringLiteral("PopupPanel"), MtDesktop, QSizeF(800, 600));
        ASSERT_NE(Popup, nullptr);
        Popup->SetCloseByClickMode(AMode);
        // Comes after creation, so that the walk over the page reaches the new popup too.
        SetPreview(true);
        Popup->RunPopupCommand(0, nullptr);
        // Ends the show as the runtime would; the popup stays open with its mouse hook set, ready
        // for the presses the tests send.
        Popup->FinishInteraction(false);
        ASSERT_TRUE(Popup->IsOpened());
    }
    void TearDown() override
    {
        // Takes away the hooks of a popup left open before the page is torn down. Some tests have
        // already left the preview by then, so switching it off twice must do no harm.
        SetPreview(false);
        PopupPanelTest::TearDown();
    }
    // HandleRootMouseDown expects absolute coordinates, while the tests think in page points.
    QPointF Abs(const QPointF &APagePoint) const { return Root->LocalToAbsolute(APagePoint); }
};

TEST_F(PopupClickTest, ClickInsideTheContentKeepsItOpenAndOutsideClosesIt)
{
    OpenPopup(cmClickOutSizeArea);
    const QRectF content = Popup->Content()->BoundsRect(); // (300, 150, 200, 300)
    Popup->HandleRootMouseDown(Abs(content.center()));
    EXPECT_TRUE(Popup->IsToggled());
    EXPECT_TRUE(Popup->IsMouseDownHooked());
    Popup->HandleRootMouseDown(Abs(QPointF(20, 20)));
    // A click outside works in two stages. The press at once turns the state to hide and drops the
    // hook, but IsOpened stays true until the finishing step below.
    EXPECT_FALSE(Popup->IsToggled());
    EXPECT_FALSE(Popup->IsOpening());
    EXPECT_FALSE(Popup->IsMouseDownHooked());
    Popup->FinishInteraction(false);
    EXPECT_FALSE(Popup->IsOpened());
}

TEST_F(PopupClickTest, FormHooksComeWithTheOpenPopupAndGoWithIt)
{
    TFormUIManager *hooks = RootUI()->Manager();
    // Counted relative to the start, since the manager belongs to the root UI and may hold hooks
    // of others.
    const int before = hooks->MouseDownHookCount();
    OpenPopup(cmClickOutSizeArea);
    EXPECT_EQ(hooks->MouseDownHookCount(), before + 1);
    // Opening again does not hook twice.
    Popup->RunPopupCommand(0, nullptr);
    Popup->FinishInteraction(false);
    EXPECT_EQ(hooks->MouseDownHookCount(), before + 1);
    Popup->HandleRootMouseDown(Abs(QPointF(20, 20)));
    EXPECT_EQ(hooks->MouseDownHookCount(), before);
    // Leaving the preview while open takes the hooks away.
    OpenPopup(cmClickOutSizeArea);
    EXPECT_EQ(hooks->MouseDownHookCount(), before + 1);
    // No finishing step is run here, so leaving the preview must release the hook by itself.
    SetPreview(false);
    EXPECT_EQ(hooks->MouseDownHookCount(), before);
}

TEST_F(PopupClickTest, ClickOnTheOpenerIsLeftToTheOpener)
{
    OpenPopup(cmClickOutSizeArea);
    TBrimComponent *button = New(QStringLiteral("Button"));
    ASSERT_NE(button, nullptr);
    button->SetPosition(QPointF(20, 20));
    TInteractiveEntry *entry = button->NewEntryOverLocalRect();
    TInteractiveRecord rec;
    // This makes the button an opener of the popup. The press at (25, 25) lies outside the content
    // and would otherwise close it; the button's own command, which toggles by default, would then
    // open it again.
    button->AddInteractiveCmd(entry, ComEventTypes::Click, rec, true, QStringLiteral("Popup State Change"), Popup);
    Popup->HandleRootMouseDown(Abs(QPointF(25, 25)));
    EXPECT_TRUE(Popup->IsToggled());
    EXPECT_TRUE(Popup->IsMouseDownHooked());
}

TEST_F(PopupClickTest, CloseModes)
{
    // (400, 300) is the centre of the content and (20, 20) lies outside it, so each mode is tried
    // once on either side.
    struct Case
    {
        TPopupPanelCloseByClickMode Mode;
        QPointF At;
        bool Closes;
    };
    const Case cases[] = {{cmNone, QPointF(20, 20), false},
                          {cmNone, QPointF(400, 300), false},
                          {cmClickAllArea, QPointF(400, 300), true},
                          {cmClickAllArea, QPointF(20, 20), true},
                          {cmClickOutSizeArea, QPointF(400, 300), false},
                          {cmClickOutSizeArea, QPointF(20, 20), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2,%3").arg(c.Mode).arg(c.At.x()).arg(c.At.y()).toStdString());
        OpenPopup(c.Mode);
        Popup->HandleRootMouseDown(Abs(c.At));
        EXPECT_EQ(!Popup->IsToggled(), c.Closes);
        // The release is sent for each mode, and no mouse-up hook may remain after it, whether or
        // not the press closed the popup.
        Popup->HandleRootMouseUp();
        EXPECT_FALSE(Popup->IsMouseUpHooked());
        // Rows that keep the popup open end here with its hook still set; leaving the preview
        // removes it, so the next row starts with only its own popup listening.
        SetPreview(false);
    }
}

// ---------------------------------------------------------------- inspector

TEST_F(PopupPanelTest, InspectorRowsFollowThePolicy)
{
    // Animation, duration and delay rows are enabled only under ppFree, with the platform choosing
    // between the two animation rows. Either fixed policy enables the margin, plus the one mode
    // row that belongs to it.
    struct Case
    {
        TBrimPlatform Platform;
        TPopupPanelPositionPolicy Policy;
        bool AniType, AniMobile, Margin, Screen, Com, Duration;
    };
    const Case cases[] = {{MtDesktop, ppFree, true, false, false, false, false, true},
                          {MtMobile, ppFree, false, true, false, false, false, true},
                          {MtDesktop, ppScreenFix, false, false, true, true, false, false},
                          {MtMobile, ppSourceCom, false, false, true, false, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.Platform).arg(c.Policy).toStdString());
        auto *p = Make(QStringLiteral("PopupPanel"), c.Platform);
        ASSERT_NE(p, nullptr);
        // Cleared after creation, so that only what SetPositionPolicy reports is seen. The ppFree
        // rows set the value the popup already has, so the setter must report the rows even
        // without a change.
        Worker.Editor.Enabled.clear();
        p->SetPositionPolicy(c.Policy);
        const auto &e = Worker.Editor.Enabled;
        EXPECT_EQ(e.value(QStringLiteral("AniType")), c.AniType);
        EXPECT_EQ(e.value(QStringLiteral("AniType_Mobile")), c.AniMobile);
        EXPECT_EQ(e.value(QStringLiteral("PositionMargin")), c.Margin);
        EXPECT_EQ(e.value(QStringLiteral("PositionScreenMode")), c.Screen);
        EXPECT_EQ(e.value(QStringLiteral("PositionComMode")), c.Com);
        EXPECT_EQ(e.value(QStringLiteral("AniDuration")), c.Duration);
        EXPECT_EQ(e.value(QStringLiteral("DelayBeforePopup")), c.Duration);
        // The default of true means the row must be reported as disabled explicitly; a row that
        // was never mentioned would fail.
        EXPECT_FALSE(e.value(QStringLiteral("IsShow"), true));
    }
}

TEST_F(PopupPanelTest, SlidingDrawerHidesThePositionAndAnimationRows)
{
    auto *d = Make(QStringLiteral("SlidingDrawer"), MtMobile, QSizeF(375, 667));
    ASSERT_NE(d, nullptr);
    Worker.Editor.Shown.clear();
    // The rows are hidden during this refresh and not at creation, as Shown was just emptied. With
    // the default of true below, a row left out counts as shown.
    d->SetPropInitiaToInspector();
    for (const char *row :
         {"PositionPolicy", "PositionMargin", "PositionScreenMode", "AniType_Mobile", "AniType", "PositionComMode"})
        EXPECT_FALSE(Worker.Editor.Shown.value(QString::fromLatin1(row), true)) << row;
}

TEST_F(PopupPanelTest, HoverPanelEvents)
{
    for (TBrimPlatform platform : {MtDesktop, MtWeb, MtMobile, MtPad}) {
        SCOPED_TRACE(static_cast<int>(platform));
        auto *h = Make(QStringLiteral("HoverPanel"), platform);
        ASSERT_NE(h, nullptr);
        TEventRecoList events;
        h->QueryEventsSupported(events);
        // Touch pages have no hovering pointer, so the panel offers no event there, yet it keeps
        // its Hover command on all four platforms.
        const bool touch = platform == MtMobile || platform == MtPad;
        EXPECT_EQ(events.Count(), touch ? 0 : 1);
        if (!touch) {
            EXPECT_NE(events.FindByType(ComEventTypes::MouseHovered), nullptr);
        }
        EXPECT_NE(h->InputState().InteractiveCmdsSupported.FindByName(QStringLiteral("Hover")), nullptr);
        EXPECT_EQ(h->InputState().InteractiveCmdsSupported.FindByName(QStringLiteral("Popup State Change")),
                  nullptr);
    }
}

TEST_F(PopupPanelTest, PopupOffersOnlyItsStateCommand)
{
    auto *p = Make(QStringLiteral("PopupPanel"));
    ASSERT_NE(p, nullptr);
    const TInteractiveCommandList &cmds = p->InputState().InteractiveCmdsSupported;
    ASSERT_EQ(cmds.Count(), 1);
    EXPECT_EQ(cmds[0]->CmdName, QStringLiteral("Popup State Change"));
    // Toggle is the value a newly added command starts with, so one button can both open and close
    // the popup.
    EXPECT_EQ(cmds[0]->GetValue(QStringLiteral("Value")).toInt(), psToggle);
}

// ---------------------------------------------------------------- page XML

TEST_F(PopupPanelTest, EveryKindRoundTripsThroughPageXml)
{
    for (const char *type : {"PopupPanel", "HoverPanel", "AlertWindow", "PopupMenu", "SlidingDrawer"}) {
        SCOPED_TRACE(type);
        auto *p = Make(QString::fromLatin1(type), MtMobile, QSizeF(375, 667));
        ASSERT_NE(p, nullptr);
        // The two flags start differently by kind, so they are inverted rather than set: defaults
        // may be left out of the XML, and an unchanged value would not prove that it was written
        // and read.
        p->SetIsBackgroundFade(!p->IsBackgroundFade());
        p->SetAniType(dnFade);
        p->SetAniType_Mobile(aniExpandRight);
        p->SetCloseByClickMode(cmNone);
        p->SetIsShowBackground(!p->IsShowBackground());
        // Three different numbers, so that two ranges swapped in writing or reading would be
        // noticed.
        TRange delay = Value(500), duration = Value(1500), margin = Value(12);
        p->SetDelayBeforePopup(&delay);
        p->SetAniDuration(&duration);
        p->SetPositionPolicy(ppSourceCom);
        p->SetPositionMargin(&margin);
        p->SetPositionScreenMode(psBottom);
        p->SetPositionComMode(pcRight);
        if (auto *d = dynamic_cast<TBrimSlidingDrawer *>(p))
            d->SetDrawerSlideDirection(sdRight);
        auto *copy = dynamic_cast<TBrimPopupPanelBase *>(RoundTrip(p));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->IsBackgroundFade(), p->IsBackgroundFade());
        EXPECT_EQ(copy->AniType(), dnFade);
        EXPECT_EQ(copy->AniType_Mobile(), aniExpandRight);
        EXPECT_EQ(copy->CloseByClickMode(), cmNone);
        EXPECT_EQ(copy->IsShowBackground(), p->IsShowBackground());
        EXPECT_EQ(copy->DelayBeforePopup()->Value(), 500);
        EXPECT_EQ(copy->AniDuration()->Value(), 1500);
        EXPECT_EQ(copy->PositionPolicy(), ppSourceCom);
        EXPECT_EQ(copy->PositionMargin()->Value(), 12);
        EXPECT_EQ(copy->PositionScreenMode(), psBottom);
        EXPECT_EQ(copy->PositionComMode(), pcRight);
        ASSERT_NE(copy->Content(), nullptr);
        ASSERT_NE(copy->Background(), nullptr);
        // The bounds must come from the stored child and not from a new default placement on the
        // page.
        EXPECT_EQ(copy->Content()->BoundsRect(), p->Content()->BoundsRect());
        if (auto *d = dynamic_cast<TBrimSlidingDrawer *>(copy)) {
            EXPECT_EQ(d->DrawerSlideDirection(), sdRight);
        }
    }
}

TEST_F(PopupPanelTest, DefaultsAreOmittedExceptWhereTheTypeHasNoEntry)
{
    auto *panel = Make(QStringLiteral("PopupPanel"));
    ASSERT_NE(panel, nullptr);
    const QString panelXml = ToXml(panel);
    EXPECT_FALSE(panelXml.contains(QStringLiteral("<aniDuration>"))) << panelXml.toStdString();
    EXPECT_FALSE(panelXml.contains(QStringLiteral("<positionPolicy>")));
    // No type defaults for the hover panel: everything is written.
    auto *hover = Make(QStringLiteral("HoverPanel"));
    ASSERT_NE(hover, nullptr);
    const QString hoverXml = ToXml(hover);
    // 200 is the duration a HoverPanel starts with; it is written although nobody changed it.
    EXPECT_TRUE(hoverXml.contains(QStringLiteral("<aniDuration>200</aniDuration>"))) << hoverXml.toStdString();
    EXPECT_TRUE(hoverXml.contains(QStringLiteral("<positionPolicy>ppFree</positionPolicy>")));
}

TEST_F(PopupPanelTest, UnknownNamesReadAsTheFirstValue)
{
    auto *p = LoadAs<TBrimPopupPanelBase>(
        QStringLiteral("<control controlID=\"P1\" controlTypeID=\"PopupPanel\" x=\"10\" y=\"10\" zOrder=\"0\">"
                       "<aniType>dnSpin</aniType><closeByClickMode>cmWhatever</closeByClickMode>"
                       "<positionComMode>pcMiddle</positionComMode><aniDuration>x</aniDuration></control>"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->AniType(), dnNone);
    // A new PopupPanel starts with cmClickOutSizeArea, so cmNone proves that the unknown name was
    // read as the first value and did not just leave the old one in place.
    EXPECT_EQ(p->CloseByClickMode(), cmNone);
    EXPECT_EQ(p->PositionComMode(), pcTop);
    // Text that is not a number reads as 0 and does not keep the starting duration.
    EXPECT_EQ(p->AniDuration()->Value(), 0);
}

TEST_F(PopupPanelTest, EveryKindRendersItsMarker)
{
    for (const char *type : {"PopupPanel", "HoverPanel", "AlertWindow", "PopupMenu", "SlidingDrawer"}) {
        SCOPED_TRACE(type);
        auto *p = Make(QString::fromLatin1(type), MtMobile, QSizeF(375, 667));
        ASSERT_NE(p, nullptr);
        // Checks only that an image comes back for each kind, not what it shows.
        EXPECT_FALSE(Render(p).isNull());
    }
}

} // namespace
