// While the pointer rests on a link point the editor shows where the link
// leads: an arrow into the project tree at the page, arrows onto the
// components its interaction drives.
#include "LinkDragFixture.h"

#include "interactions/UBrimInteractiveData.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"

#include <QImage>

using namespace linkdrag;
using namespace selstandins;

namespace {

// The full red is (254, 64, 102) and passes. Three parts red with one part white, about (254, 112,
// 140), still passes, while an even mix, about (254, 160, 179), does not. White fails on green and
// blue.
bool IsAccent(QRgb APixel)
{
    // The arrow red 0xFE4066, allowing for antialiased edges.
    return qRed(APixel) > 200 && qGreen(APixel) < 140 && qBlue(APixel) < 160;
}

// Whether any pixel within one pixel of the point is the arrow red.
bool AccentNear(const QImage &AImage, QPoint APoint)
{
    // Looks at a block of 3 by 3 pixels and stops at the first hit. The point must lie at least
    // one pixel inside the image, since no bounds are checked.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (IsAccent(AImage.pixel(APoint + QPoint(dx, dy))))
                return true;
    return false;
}

// Keeps the order of the names, which is also the order in which the command text lists them.
void AddCommands(TInteractiveTarget *ATarget, const QStringList &ANames)
{
    for (const QString &name : ANames)
        ATarget->CommandItems.Add(new TInteractiveCommand(name, QString()));
}

// Adds to the drag fixture a component that has both kinds of target, so that one hover should
// give one page arrow and one component arrow.
class LinkTargetIndicator : public LinkDragManager
{
protected:
    void SetUp() override
    {
        LinkDragManager::SetUp();
        // Both switches are shared options that single tests turn off, so they are set here and
        // put back in TearDown.
        GetAppOption()->Worker.IsShowComInteractiveTargetFlag = true;
        GetAppOption()->IsLeftPanelVisible = true;
        // T1 leads to the page "Second" and drives T2 with two commands.
        Com(QStringLiteral("T1"))->LinkList()->Items[0]->SetTargetPageID(Second->ID());
        TInteractiveRecord rec =
            Com(QStringLiteral("T1"))->EntryList()->Items[0]->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("T2"), true);
        AddCommands(rec.Target, {QStringLiteral("Move"), QStringLiteral("Resize")});
        Btn = SelectAndHook(QStringLiteral("T1"));
        // Enter and Leave use the button without a check, so SetUp must fail here if there is
        // none; the test body is then skipped.
        ASSERT_NE(Btn, nullptr);
    }

    void TearDown() override
    {
        GetAppOption()->Worker.IsShowComInteractiveTargetFlag = true;
        GetAppOption()->IsLeftPanelVisible = true;
        LinkDragManager::TearDown();
    }

    // Calls the button's own handler directly, so the hover does not depend on where the real
    // pointer is.
    void Enter() { Btn->OnDragMouseEnter(Btn); }
    void Leave() { Btn->OnDragMouseLeave(Btn); }
    // The manager's list may also hold hidden indicators, so visibility is checked as well as the
    // kind.
    QList<TBrimLinkTargetIndicator *> Shown(bool APage) const
    {
        QList<TBrimLinkTargetIndicator *> list;
        for (TBrimLinkTargetIndicator *ind : Manager.IndicatorList())
            if (ind->isVisible() && ind->TargetIsPage() == APage)
                list << ind;
        return list;
    }
    // The corner is mapped to the form but the size is taken over unscaled, so the result is right
    // only while one scene unit is one pixel.
    QRectF FormRectOfCom(const QString &AID) const
    {
        TBrimComponent *com = Com(AID);
        return QRectF(QPointF(FormPointOfCom(AID, QPointF(0, 0))), QSizeF(com->Width(), com->Height()));
    }

    TBrimLinkDragButton *Btn = nullptr;
};

TEST_F(LinkTargetIndicator, HoveringALinkPointDrawsArrowsToThePageAndTheTargetsUntilLeft)
{
    const QRectF t2 = FormRectOfCom(QStringLiteral("T2"));
    // The middle of T2's left edge, where the frame should run. It is checked for red before the
    // hover, so red found there later comes from the indicator.
    const QPoint onFrame(qRound(t2.left()), qRound(t2.center().y()));
    ASSERT_FALSE(AccentNear(Form->grab().toImage(), onFrame));

    Enter();
    const QList<TBrimLinkTargetIndicator *> pages = Shown(true);
    const QList<TBrimLinkTargetIndicator *> coms = Shown(false);
    ASSERT_EQ(pages.size(), 1);
    ASSERT_EQ(coms.size(), 1);
    EXPECT_EQ(pages[0]->TargetBound(), QRectF(Host.PageRow));
    EXPECT_EQ(pages[0]->LineStartPos(), QPointF(0, 0)) << "the tree's corner";
    // The row is (0, 0, 200, 30): its left edge is at x 0 and half its height is 15.
    EXPECT_EQ(pages[0]->LineEndPos(), QPointF(0, 15)) << "the row's left edge, half way down";
    // The indicator covers the whole form from its corner, so positions inside it equal form
    // coordinates.
    EXPECT_EQ(pages[0]->geometry(), Form->rect());
    EXPECT_EQ(coms[0]->TargetBound(), t2);
    // T2 is 120 wide, so (60, 0) is the middle of its top edge. The line starts 30 above that and
    // runs straight down onto it.
    EXPECT_EQ(coms[0]->LineEndPos(), QPointF(FormPointOfCom(QStringLiteral("T2"), QPointF(60, 0))));
    EXPECT_EQ(coms[0]->LineStartPos(), QPointF(FormPointOfCom(QStringLiteral("T2"), QPointF(60, -30))));
    EXPECT_EQ(coms[0]->InteractiveCmdText(), QStringLiteral("Move , Resize"));
    const QImage shown = Form->grab().toImage();
    EXPECT_TRUE(AccentNear(shown, onFrame)) << "the target is framed";
    EXPECT_TRUE(AccentNear(shown, QPoint(qRound(t2.right()), qRound(t2.center().y()))));

    Leave();
    EXPECT_TRUE(Shown(true).isEmpty());
    EXPECT_TRUE(Shown(false).isEmpty());
    EXPECT_FALSE(Manager.IsLinkTargetIndicatorShown());
    EXPECT_FALSE(AccentNear(Form->grab().toImage(), onFrame));

    // A second hover rebuilds them instead of adding more.
    Enter();
    Enter();
    // One for the page and one for T2. If the second Enter only added, there would be 4.
    EXPECT_EQ(Manager.IndicatorList().size(), 2);
}

TEST_F(LinkTargetIndicator, WhatIsLeftOutAndWhy)
{
    struct TCase
    {
        const char *Name;
        std::function<void()> Arrange;
        int Pages;
        int Coms;
    };
    // Each row spoils one condition and leaves the rest, against the first row as the normal case.
    // Pointing PageNode at the folder makes the host's ProjectTreePageRow return false for the
    // linked page, so there is nothing for the page arrow to point at.
    const TCase cases[] = {
        {"everything", [] {}, 1, 1},
        {"display switched off in the options",
         [] { GetAppOption()->Worker.IsShowComInteractiveTargetFlag = false; }, 0, 0},
        {"project panel hidden", [] { GetAppOption()->IsLeftPanelVisible = false; }, 0, 1},
        {"page deleted", [this] { Second->SetIsDeleted(true); }, 0, 1},
        {"page without a tree row", [this] { Host.PageNode = Host.FolderNode; }, 0, 1},
        {"target out of sight",
         [this] {
             // The canvas is only 820 by 620 pixels, so at 5000 the component is far outside the
             // visible part. The page arrow does not depend on it and stays.
             Com(QStringLiteral("T2"))->SetX(5000);
             Com(QStringLiteral("T2"))->SetY(5000);
         },
         1, 0},
        {"link point that may not reach pages", [this] { Btn->SetIsDragToPageAllowed(false); },
         0, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // What one case arranges would last into the next, so the old arrows are hidden and every
        // condition is put back first; T2 returns to the (300, 200) it has in the page text. A new
        // case that changes something else needs its own line here.
        Leave();
        GetAppOption()->Worker.IsShowComInteractiveTargetFlag = true;
        GetAppOption()->IsLeftPanelVisible = true;
        Second->SetIsDeleted(false);
        Host.PageNode = Second;
        Com(QStringLiteral("T2"))->SetX(300);
        Com(QStringLiteral("T2"))->SetY(200);
        Btn->SetIsDragToPageAllowed(true);
        c.Arrange();
        Enter();
        EXPECT_EQ(Shown(true).size(), c.Pages);
        EXPECT_EQ(Shown(false).size(), c.Coms);
    }
}

TEST_F(LinkTargetIndicator, SwitchingTheDisplayOffHidesWhatWasShown)
{
    Enter();
    ASSERT_TRUE(Manager.IsLinkTargetIndicatorShown());
    GetAppOption()->Worker.IsShowComInteractiveTargetFlag = false;
    // There is no Leave in between: a hover with the display off must also hide the arrows of the
    // hover before it, and not merely skip drawing new ones.
    Enter();
    EXPECT_FALSE(Manager.IsLinkTargetIndicatorShown());
}

TEST_F(LinkTargetIndicator, AGroupBeingEditedShowsNothing)
{
    TBrimGroup *root = W->RootGroup();
    root->SetIsEditing(true);
    // Built by hand from the button's link and entry, so that the same trigger can be shown for
    // two different sources.
    TTriggerRecord trigger;
    trigger.Link = Btn->Link();
    trigger.Entry = Btn->Entry();
    Manager.ShowLinkTargetIndicator(root, trigger, true, true);
    EXPECT_TRUE(Manager.IndicatorList().isEmpty());
    // The same trigger gives both arrows for T1, which proves that the empty list above came from
    // the group being edited and not from the trigger.
    Manager.ShowLinkTargetIndicator(Com(QStringLiteral("T1")), trigger, true, true);
    EXPECT_EQ(Manager.IndicatorList().size(), 2);
}

TEST_F(LinkTargetIndicator, CommandTextNamesThreeCommandsPerBehaviour)
{
    TBrimComponent *t1 = Com(QStringLiteral("T1"));
    TInteractiveEntry *entry = t1->EntryList()->Items[0];
    // Replace the fixture's target: five commands on click, one on double click.
    entry->RemoveTargetByID(QStringLiteral("T2"));
    TInteractiveRecord click = entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("T2"), true);
    AddCommands(click.Target, {"A", "B", "C", "D", "E"});
    EXPECT_EQ(TBrimLinkDragManager::InteractiveCmdTextFor(t1, QStringLiteral("T2")), QStringLiteral("A , B , C..."));

    // A new event already has its first behaviour, which the next lines rely on when they index it
    // with 0.
    TInteractiveEvent *dbl = entry->Data.EventItems.Add(new TInteractiveEvent(QStringLiteral("atDoubleClick")));
    auto *target = dbl->BehaviourItems[0]->TargetItems.Add(new TInteractiveTarget);
    target->TargetID = QStringLiteral("T2");
    AddCommands(target, {"F"});
    // A second target of the same ID in one behaviour is not counted again.
    auto *again = dbl->BehaviourItems[0]->TargetItems.Add(new TInteractiveTarget);
    again->TargetID = QStringLiteral("T2");
    AddCommands(again, {"G"});
    // Each behaviour adds its own part: the click gives three names and dots for the two left out,
    // the double click gives its single name without dots. "G" is missing because its target
    // repeats an ID already taken in that behaviour.
    EXPECT_EQ(TBrimLinkDragManager::InteractiveCmdTextFor(t1, QStringLiteral("T2")),
              QStringLiteral("A , B , C... , F"));
    // A component that is no target and a null source both give an empty text.
    EXPECT_EQ(TBrimLinkDragManager::InteractiveCmdTextFor(t1, QStringLiteral("CP")), QString());
    EXPECT_EQ(TBrimLinkDragManager::InteractiveCmdTextFor(nullptr, QStringLiteral("T2")), QString());
}

TEST_F(LinkTargetIndicator, CommandTextShowsTheCommandsTitles)
{
    TBrimComponent *t1 = Com(QStringLiteral("T1"));
    TInteractiveEntry *entry = t1->EntryList()->Items[0];
    entry->RemoveTargetByID(QStringLiteral("T2"));
    TInteractiveRecord click = entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("T2"), true);
    // These are the names stored in the commands. The text must show their titles from the message
    // table instead, while names such as "A" in the test above appear unchanged.
    AddCommands(click.Target, {"Change Visibility", "Scale", "Popup State Change"});
    EXPECT_EQ(TBrimLinkDragManager::InteractiveCmdTextFor(t1, QStringLiteral("T2")),
              MessageStrs[msgVisibility] + " , " + MessageStrs[msgScale] + " , " + MessageStrs[msgPopupStateChange]);
    // Title and stored name differ here, so the comparison above could not pass if the raw name
    // "Scale" were shown.
    EXPECT_EQ(MessageStrs[msgScale], QStringLiteral("Zoom"));
}

TEST_F(LinkTargetIndicator, PageArrowBendsAtTheTreeEdgeWhenThePageIsScrolledAway)
{
    // Tree corner (300, 100); the page's row (340, 200, 150, 30).
    struct TCase
    {
        TItemInVisualAreaMode Mode;
        QPointF End;
        // Points that must turn red, and in Clear points whose surroundings must not change at
        // all.
        QList<QPoint> Drawn;
        QList<QPoint> Clear;
    };
    // In the first case the arrow ends at the row's left edge, 200 + 30 / 2 = 215. In the second
    // the bend is at 500 - 39 = 461, so (316, 470) is on the line and (316, 450) above it stays
    // clear. In the third it is at 100 + 25 = 125, with (316, 115) drawn and (316, 135) clear.
    const TCase cases[] = {
        // Straight in from the left, then the row is framed.
        {amContain, QPointF(340, 215), {{300, 216}, {339, 216}, {490, 215}, {420, 200}}, {{300, 250}, {316, 470}}},
        // Below the visible rows: along 39 above the tree's bottom, then down.
        {amDownOver, QPointF(300, 500), {{290, 461}, {316, 470}}, {{490, 215}, {316, 450}}},
        // Above them: along 25 below the tree's top, then up.
        {amUpOver, QPointF(300, 100), {{290, 125}, {316, 115}}, {{490, 215}, {316, 135}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.Mode));
        // Taken anew for each case, while no indicator is visible.
        const QImage before = Form->grab().toImage();
        // Lives on the stack as a child of the form. It is destroyed at the end of each round,
        // before the form, and takes itself off the form's list of children.
        TBrimLinkTargetIndicator indicator(Form.get());
        indicator.SetTargetIsPage(true);
        indicator.SetTargetInTreeViewMode(c.Mode);
        indicator.SetLineStartPos(QPointF(300, 100));
        indicator.SetLineEndPos(c.End);
        // Set in all three cases, although only the first frames the row; (490, 215) on the row's
        // right edge has to stay clear in the other two.
        indicator.SetTargetBound(QRectF(340, 200, 150, 30));
        indicator.ShowSelf();
        ASSERT_TRUE(indicator.isVisible());
        const QImage image = Form->grab().toImage();
        // The canvas below may hold red of its own: compare with it.
        for (const QPoint &p : c.Drawn) {
            EXPECT_TRUE(AccentNear(image, p) && !AccentNear(before, p)) << p.x() << "," << p.y();
        }
        for (const QPoint &p : c.Clear) {
            // Compares blocks of 5 by 5 pixels around the point exactly, so a change of any colour
            // counts, not only red.
            EXPECT_EQ(image.copy(QRect(p - QPoint(2, 2), QSize(5, 5))), before.copy(QRect(p - QPoint(2, 2), QSize(5, 5))))
                << p.x() << "," << p.y();
        }
        indicator.HideSelf();
        EXPECT_FALSE(indicator.isVisible());
    }
}

} // namespace
