// The shared click routine refuses what a user could not reach: a hidden
// widget, one outside its window or scrolled out of its parent, one under
// another widget, and a window behind a modal dialog; it clicks the rest.
#include "support/UserInput.h"

#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using brim::test::UserClick;
using brim::test::WhyUnclickable;

// Puts a shown window with one button before each test, then asks whether a click on a widget
// would be accepted. One function gives the reason for a refusal, or an empty text when there is
// none; the other performs the click and reports a refusal as a test failure. A signal spy
// confirms that refused clicks never reach the button. The window must be exposed before a test
// starts, because the checks depend on what is really on screen.
class UserInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Window = std::make_unique<QWidget>();
        Window->resize(300, 200);
        Button = new QPushButton(QStringLiteral("Go"), Window.get());
        Button->setGeometry(10, 10, 80, 30);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }
    std::unique_ptr<QWidget> Window;
    // Owned by Window as its child, so it is never deleted here.
    QPushButton *Button = nullptr;
};

TEST_F(UserInputTest, AShownButtonIsClicked)
{
    QSignalSpy clicked(Button, &QPushButton::clicked);
    EXPECT_TRUE(UserClick(Button));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(UserInputTest, WhatAUserCannotReachIsRefusedAndNotClicked)
{
    QSignalSpy clicked(Button, &QPushButton::clicked);
    struct Case
    {
        const char *Name;
        std::function<void()> Arrange;
        // Must restore the button fully, since the cases run one after another on the same window.
        std::function<void()> Undo;
        const char *Reason;
    };
    auto *cover = new QWidget(Window.get());
    // Covers columns 0 to 69 of the window. The button spans 10 to 89, so its middle near x = 50
    // is covered while its right end stays free.
    cover->setGeometry(0, 0, 70, 50);
    cover->hide();
    // In the hidden-parent case, setParent hides a widget, so the button is shown again after both
    // moves. It must leave the panel before the panel is deleted, or it would be deleted with it.
    // In the outside case the button starts at 280 in a window 300 wide, which puts its middle
    // near 320.
    const Case cases[] = {
        {"hidden", [&] { Button->hide(); }, [&] { Button->show(); }, "it is hidden"},
        {"hidden parent",
         [&] {
             auto *panel = new QWidget(Window.get());
             panel->setObjectName(QStringLiteral("Panel"));
             Button->setParent(panel);
             Button->show();
             panel->hide();
         },
         [&] {
             QWidget *panel = Button->parentWidget();
             Button->setParent(Window.get());
             Button->show();
             delete panel;
         },
         "its parent QWidget \"Panel\" is hidden"},
        {"outside the window", [&] { Button->move(280, 10); }, [&] { Button->move(10, 10); },
         "the point lies outside its window"},
        {"under another widget", [&] { cover->show(); cover->raise(); }, [&] { cover->hide(); }, "lies on top of it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Arrange();
        EXPECT_TRUE(WhyUnclickable(Button).contains(QLatin1String(c.Reason))) << WhyUnclickable(Button).toStdString();
        // A refused click records a test failure itself; the macro swallows exactly one whose text
        // contains "refused". Had the click gone through, the inner check would fail with a
        // different text.
        EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(UserClick(Button)), "refused");
        c.Undo();
    }
    EXPECT_EQ(clicked.count(), 0);
    // Clicked at its right edge half outside the window: only the inside counts.
    Button->move(250, 10);
    // 250 + 70 = 320 is past the window's width of 300, while 250 + 20 = 270 below is inside it.
    EXPECT_TRUE(WhyUnclickable(Button, QPoint(70, 15)).contains(QLatin1String("outside its window")));
    EXPECT_TRUE(UserClick(Button, Qt::LeftButton, {}, QPoint(20, 15)));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(UserInputTest, AWidgetScrolledOutOfItsAreaIsRefused)
{
    auto *area = new QScrollArea(Window.get());
    area->setGeometry(0, 0, 200, 100);
    auto *content = new QWidget;
    content->resize(180, 600);
    auto *far = new QPushButton(QStringLiteral("Far"), content);
    // At y = 400 in a view 100 high, the button is far below the visible part until the area
    // scrolls.
    far->setGeometry(10, 400, 80, 30);
    area->setWidget(content);
    area->show();
    EXPECT_TRUE(WhyUnclickable(far).contains(QLatin1String("outside what")));
    area->ensureWidgetVisible(far);
    EXPECT_TRUE(WhyUnclickable(far).isEmpty()) << WhyUnclickable(far).toStdString();
}

TEST_F(UserInputTest, AModalDialogKeepsTheWindowBehindFromInput)
{
    QDialog dialog(Window.get());
    // Modality has to be set before the dialog is shown to take effect.
    dialog.setModal(true);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setGeometry(10, 10, 60, 30);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(WhyUnclickable(Button).contains(QLatin1String("modal dialog")));
    EXPECT_TRUE(WhyUnclickable(ok).isEmpty()) << WhyUnclickable(ok).toStdString();
    // Hiding the dialog ends its modality, so the window behind accepts clicks again.
    dialog.hide();
    EXPECT_TRUE(WhyUnclickable(Button).isEmpty());
}

} // namespace
