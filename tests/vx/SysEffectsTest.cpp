// The shared drop shadow of floating panels.
#include "libs/vxlib/kit/USysEffects.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Checks how a drop shadow is created, attached to a widget and painted. The two helpers measure
// what the tests need: one counts the shadow effects parented directly to a widget, the other
// renders the host and reads one pixel under the panel.
int SysEffectsShadowCount(const QWidget &AWidget)
{
    return int(AWidget.findChildren<QGraphicsDropShadowEffect *>(Qt::FindDirectChildrenOnly).size());
}

// Grey level below the panel's lower edge, in the middle.
int SysEffectsGreyBelow(QWidget &AHost, const QWidget &APanel)
{
    const QImage image = AHost.grab().toImage();
    const QPoint p(APanel.geometry().center().x(), APanel.geometry().bottom() + 12);
    return qGray(image.pixel(p));
}

TEST(SysEffects, NewShadowHasTheSharedLook)
{
    QObject owner;
    QGraphicsDropShadowEffect *shadow = USysEffects::CreateShadowEffect(&owner);
    EXPECT_EQ(shadow->parent(), &owner);
    EXPECT_TRUE(shadow->isEnabled());
    EXPECT_EQ(shadow->offset(), QPointF(0, 24)); // straight down
    // Colour channels are stored as integers, so 0.15 may come back slightly off, for example 38 /
    // 255 = 0.149.
    EXPECT_NEAR(shadow->color().alphaF(), 0.15, 0.01);
    EXPECT_EQ(shadow->color().rgb() & 0xFFFFFF, 0u);
    EXPECT_GT(shadow->blurRadius(), 0);
}

TEST(SysEffects, AddingTwiceLeavesOneShadowSwitchedOn)
{
    QWidget panel;
    QGraphicsDropShadowEffect *first = USysEffects::AddShadowEffect(&panel);
    ASSERT_NE(first, nullptr);
    // Switched off here so that the second call has to switch the same effect on again.
    first->setEnabled(false);
    QGraphicsDropShadowEffect *second = USysEffects::AddShadowEffect(&panel);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(second->isEnabled());
    EXPECT_EQ(panel.graphicsEffect(), second);
    EXPECT_EQ(SysEffectsShadowCount(panel), 1);
    EXPECT_EQ(USysEffects::AddShadowEffect(nullptr), nullptr);
}

TEST(SysEffects, ShadowDarkensBelowThePanel)
{
    QWidget host;
    host.setAutoFillBackground(true);
    host.setStyleSheet(QStringLiteral("background: white"));
    host.resize(200, 200);
    auto *panel = new QWidget(&host);
    panel->setStyleSheet(QStringLiteral("background: white"));
    panel->setGeometry(40, 40, 100, 60);
    // Baseline taken before the shadow exists. The panel's bottom row is 99, so row 111 is read;
    // moved down by 24, the shadow's shape spans rows 64 to 123 and covers it.
    const int plain = SysEffectsGreyBelow(host, *panel);
    USysEffects::AddShadowEffect(panel);
    const int shaded = SysEffectsGreyBelow(host, *panel);
    EXPECT_EQ(plain, 255);
    EXPECT_LT(shaded, 250);
}

} // namespace
