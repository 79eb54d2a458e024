// Hints in the main window: every tool bar button has one, and the tips of
// panels (plain tool tips of their controls) show in the kit's hint bubble,
// never in the system's tool tip.
#include "MainWindowFixture.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "navigation/FrameProjectPanel.h"
#include "pcommon/language/UMessageID.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QLabel>
#include <QTest>
#include <QToolTip>

namespace {

class MainWindowHints : public brim::test::MainWindowFixture
{
protected:
    void Open()
    {
        ASSERT_NE(OpenNewProject(QStringLiteral("hints.bl")), nullptr);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
    // The mouse comes onto AControl and rests there, as Qt tells a widget:
    // an enter event, then (after the system's wait) a tool tip request.
    bool Hover(QWidget *AControl)
    {
        const QPoint at = AControl->rect().center();
        QTest::mouseMove(AControl, at);
        QEnterEvent enter(at, AControl->mapTo(Window.get(), at), AControl->mapToGlobal(at));
        QApplication::sendEvent(AControl, &enter);
        THintManager *hints = HintManager();
        if (!hints->IsRegistered(AControl)) {
            QHelpEvent help(QEvent::ToolTip, at, AControl->mapToGlobal(at));
            QApplication::sendEvent(AControl, &help);
        }
        return QTest::qWaitFor(
            [&] {
                return hints->IsBubbleShown() &&
                       (hints->BubbleControl() == AControl || hints->TipControl() == AControl);
            },
            15000);
    }
};

TEST_F(MainWindowHints, EveryToolBarButtonHasItsHint)
{
    ShowWindow();
    Open();
    if (HasFatalFailure())
        return;
    QWidget *bar = Window->Control(QStringLiteral("ToolBar_Main"));
    ASSERT_NE(bar, nullptr);
    QStringList without;
    int buttons = 0;
    for (TVXSpeedButton *b : bar->findChildren<TVXSpeedButton *>()) {
        if (!b->isVisibleTo(bar) || !b->text().isEmpty())
            continue;
        ++buttons;
        if (HintManager()->HintOf(b).isEmpty() && b->toolTip().isEmpty())
            without << b->objectName();
    }
    EXPECT_GE(buttons, 10);
    EXPECT_TRUE(without.isEmpty()) << without.join(QLatin1Char(' ')).toStdString();

    auto *share = Window->Control(QStringLiteral("Btn_Share"));
    ASSERT_TRUE(share && share->isVisible());
    ASSERT_TRUE(Hover(share));
    EXPECT_EQ(HintManager()->BubbleText()->text(), MessageStrs[msgCloudRelease]);
}

TEST_F(MainWindowHints, PanelTipsShowInTheHintBubble)
{
    ShowWindow();
    Open();
    if (HasFatalFailure())
        return;
    // The project panel's buttons carry plain tool tips.
    auto *templates = Window->findChild<QWidget *>(QStringLiteral("Btn_PageTemplate"));
    ASSERT_TRUE(templates && templates->isVisible());
    ASSERT_FALSE(templates->toolTip().isEmpty());
    ASSERT_FALSE(HintManager()->IsRegistered(templates));
    ASSERT_TRUE(Hover(templates));
    EXPECT_EQ(HintManager()->BubbleText()->text(), templates->toolTip());
    EXPECT_FALSE(QToolTip::isVisible());
    // The bubble is the kit's: a child of the window, just below the button.
    EXPECT_EQ(HintManager()->Bubble()->window(), Window.get());
    EXPECT_EQ(HintManager()->Bubble()->y(), templates->mapTo(Window.get(), QPoint(0, templates->height())).y() + 2);
    QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    Window->grab().save(QStringLiteral(BRIM_SCREENSHOT_DIR "/hint-bubble.png"));
}

// The page-tag menu: every row shows its tag and its name, also the first ("no tag").
TEST_F(MainWindowHints, PageTagMenuRowsEachShowTheirTag)
{
    ShowWindow();
    Open();
    if (HasFatalFailure())
        return;
    TVXSpeedButton *tags = Window->MainProjectPanel()->Btn_ChangePageStatus;
    ASSERT_TRUE(QTest::qWaitFor([tags] { return tags->isVisible() && tags->isEnabled(); }, 60000));
    brim::test::UserClick(tags, Qt::LeftButton);
    QMenu *menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        },
        60000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QImage shown = menu->grab().toImage();
    ASSERT_EQ(menu->actions().size(), 6);
    // Each row names its colour, so a tag is told by more than its hue.
    QStringList names;
    for (const QAction *a : menu->actions())
        names << a->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("No tag"), QStringLiteral("Blue"), QStringLiteral("Turquoise"),
                                  QStringLiteral("Orange"), QStringLiteral("Yellow"), QStringLiteral("Grey")}));
    for (int i = 0; i < menu->actions().size(); ++i) {
        const QRect row = menu->actionGeometry(menu->actions().at(i));
        // Pixels of the row that differ from the menu's own background.
        const QColor ground = shown.pixelColor(row.right() - 2, row.center().y());
        int marked = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                marked += std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                              std::abs(c.blue() - ground.blue()) > 60;
            }
        EXPECT_GT(marked, 30) << "row " << i;
    }
    QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    shown.save(QStringLiteral(BRIM_SCREENSHOT_DIR "/page-tag-menu.png"));
    menu->close();
}

} // namespace
