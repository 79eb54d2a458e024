// The accordion: section heights and positions, empty sections, the content
// gap, the mouse rules of the bar and the expand event.
#include "libs/vxcoms/VxAccordion.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds small accordions from fixed-height blocks and checks the geometry, mouse handling and
// events that result. The usual order is to add sections, fill them with controls, call
// ReCalcLayout and then read heights and positions; a visible bar is 26 high throughout. Tests
// that look at the button rectangle or the bottom line first call grab() on the bar, because
// painting is what records them. The mouse tests share ClickFixture, which is laid out, painted
// and logging events before the first click.
QWidget *Block(int h)
{
    // Has no parent at first; AddControl places it among the children of the section's Content(),
    // and Qt deletes it with that widget.
    auto *w = new QWidget;
    w->setFixedHeight(h);
    return w;
}

TEST(Accordion, HeightsAndPositionsFollowTheSections)
{
    TVxAccordion acc;
    TVxAccordionItem *a = acc.AddAccordionItem(QStringLiteral("Common"), false);
    TVxAccordionItem *b = acc.AddAccordionItem(QStringLiteral("Text"), false);
    TVxAccordionItem *c = acc.AddAccordionItem(QStringLiteral("Empty"), false);
    EXPECT_EQ(b->y(), 26); // stacked below the sections before it
    a->AddControl(Block(20));
    a->AddControl(Block(30));
    b->AddControl(Block(40));
    acc.ReCalcLayout();
    EXPECT_EQ(a->height(), 26 + 50);
    EXPECT_EQ(a->Content()->height(), 50);
    EXPECT_EQ(a->Content()->children().size(), 2);
    // The second block starts where the first one, 20 high, ends. The cast relies on the count
    // above: Content() holds just the two blocks.
    EXPECT_EQ(static_cast<QWidget *>(a->Content()->children()[1])->y(), 20);
    EXPECT_EQ(b->y(), 76);
    EXPECT_EQ(b->height(), 66);
    EXPECT_EQ(c->height(), 0); // an empty category disappears
    EXPECT_EQ(acc.height(), 142);
    // IsLast follows the order of adding, not visibility: c has no height but is still last, and
    // b, the lowest section on screen, is not.
    EXPECT_TRUE(c->IsLast);
    EXPECT_FALSE(b->IsLast);
    EXPECT_EQ(a->GetNext(), b);
    EXPECT_EQ(a->GetPrior(), nullptr);
    EXPECT_EQ(c->GetNext(), nullptr);
    EXPECT_EQ(a->Title(), QStringLiteral("Common"));
    EXPECT_EQ(a->ID, QStringLiteral("Common"));
    acc.show(); // resize events reach shown controls
    acc.resize(250, acc.height());
    EXPECT_EQ(b->width(), 250);
    EXPECT_EQ(b->Content()->width(), 250);
}

TEST(Accordion, AllEmptyGivesZeroHeight)
{
    TVxAccordion acc;
    acc.AddAccordionItem(QStringLiteral("a"), false);
    acc.AddAccordionItem(QStringLiteral("b"), true);
    // ReCalcLayout is not called here, so adding empty sections must by itself leave the height at
    // 0.
    EXPECT_EQ(acc.height(), 0);
}

TEST(Accordion, HiddenControlsCollapseTheSectionUntilShown)
{
    TVxAccordion acc;
    TVxAccordionItem *s = acc.AddAccordionItem(QStringLiteral("a"), false);
    QWidget *w = Block(25);
    s->AddControl(w);
    // The accordion is never shown, so isVisible() would be false even after show() below. The
    // section has to go by the control's own hidden flag to reach 26 + 25 = 51.
    w->hide();
    acc.ReCalcLayout();
    EXPECT_EQ(s->height(), 0);
    w->show();
    acc.ReCalcLayout();
    EXPECT_EQ(s->height(), 51);
}

TEST(Accordion, ContentGapShiftsTheBodyNotTheHeight)
{
    TVxAccordion acc;
    acc.ItemContentGap = 4;
    TVxAccordionItem *s = acc.AddAccordionItem(QStringLiteral("a"), false);
    s->AddControl(Block(30));
    acc.ReCalcLayout();
    EXPECT_EQ(s->Content()->y(), 30);
    // The height is 26 + 30; the gap of 4 moves the body down to 30 but is not added.
    EXPECT_EQ(s->height(), 56);
}

TEST(Accordion, CollapsedSectionIsBarHigh)
{
    TVxAccordion acc;
    TVxAccordionItem *s = acc.AddAccordionItem(QStringLiteral("a"), false);
    s->AddControl(Block(30));
    s->SetIsExpand(false);
    acc.ReCalcLayout();
    // Unlike an empty section, which drops to 0, a collapsed one keeps its bar so that it can be
    // opened again.
    EXPECT_EQ(s->height(), 26);
}

struct ClickFixture
{
    TVxAccordion acc;
    TVxAccordionItem *s;
    std::vector<std::pair<bool, TVxAccordionItem *>> events;
    // Starts at a value no widget height can have, so a missing event cannot pass for a measured
    // height.
    double heightAtEvent = -1;
    ClickFixture()
    {
        s = acc.AddAccordionItem(QStringLiteral("Section"), false);
        s->AddControl(Block(40));
        acc.AddAccordionItem(QStringLiteral("Other"), false)->AddControl(Block(10));
        acc.ReCalcLayout();
        acc.OnExpandChange = [this](QObject *sender, bool expand, TVxAccordionItem *item) {
            EXPECT_EQ(sender, &acc);
            events.emplace_back(expand, item);
            // Read inside the callback to catch the order of steps: collapsing the 66-high section
            // must already have left 26, plus 36 for the other one.
            heightAtEvent = acc.height();
        };
        // Paint once so the button rectangle is known.
        s->Bar()->grab();
    }
};

TEST(Accordion, SingleClickOnTitleDoesNothingDoubleClickToggles)
{
    ClickFixture f;
    TVxAccordionItemBar *bar = f.s->Bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(100, 13));
    EXPECT_TRUE(f.s->IsExpand());
    EXPECT_TRUE(f.events.empty());
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(100, 13));
    EXPECT_FALSE(f.s->IsExpand());
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_FALSE(f.events[0].first);
    EXPECT_EQ(f.events[0].second, f.s);
    // The layout was recomputed before the event.
    EXPECT_EQ(f.heightAtEvent, 26 + 36);
}

TEST(Accordion, ClickNearTheButtonToggles)
{
    ClickFixture f;
    const QRectF r = f.s->Bar()->ButtonRect();
    EXPECT_EQ(r, QRectF(0, 5, 12, 12)); // (26 - 12) / 2, moved up by 2
    // The button ends at x = 12, so this click is 4 beyond it and still counts as a hit.
    QTest::mouseClick(f.s->Bar(), Qt::LeftButton, {}, QPoint(16, 6));
    EXPECT_FALSE(f.s->IsExpand());
    EXPECT_EQ(f.events.size(), 1u);
    QTest::mouseClick(f.s->Bar(), Qt::LeftButton, {}, QPoint(18, 6)); // 6 beyond the button
    EXPECT_FALSE(f.s->IsExpand());
}

TEST(Accordion, WithoutDoubleClickRuleAnyClickToggles)
{
    ClickFixture f;
    f.acc.IsDoubleClickSwitchItem = false;
    // x = 150 is far from the button, so the bar itself must react to a single click.
    QTest::mouseClick(f.s->Bar(), Qt::LeftButton, {}, QPoint(150, 13));
    EXPECT_FALSE(f.s->IsExpand());
    QTest::mouseClick(f.s->Bar(), Qt::LeftButton, {}, QPoint(150, 13));
    EXPECT_TRUE(f.s->IsExpand());
    EXPECT_EQ(f.events.size(), 2u);
}

TEST(Accordion, BottomLineOnlyWhenExpandedOrLast)
{
    ClickFixture f;
    TVxAccordionItem *last = f.acc.Items[1];
    f.s->SetIsExpand(false);
    last->SetIsExpand(false);
    f.acc.ReCalcLayout();
    f.s->Bar()->grab();
    last->Bar()->grab();
    EXPECT_FALSE(f.s->Bar()->DrewBottomLine());
    EXPECT_TRUE(last->Bar()->DrewBottomLine());
    // Setting the state by code raises no event.
    EXPECT_TRUE(f.events.empty());
}

TEST(Accordion, RightButtonPlacement)
{
    TVxAccordion acc;
    acc.ButtonDirection = TButtonDirection::bdRight;
    acc.ButtonIcon = TButtonIcon::biArrow;
    TVxAccordionItem *s = acc.AddAccordionItem(QStringLiteral("a"), false);
    s->AddControl(Block(10));
    acc.ReCalcLayout();
    s->Bar()->grab();
    EXPECT_EQ(s->Bar()->ButtonRect(), QRectF(200 - 22, 5, 12, 12));
}

} // namespace
