// The mobile widgets in the main window: a switch dragged from the drawer
// onto a phone page with the mouse, selected, and turned off from the
// property panel's check box; every mobile type has a drawer picture.
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "components/core/UBrimRootGroup.h"
#include "components/web/UBrimComExtsMobile.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "options/UBrimLakeOptions.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/UBrimPropertyPanel.h"
#include "properties/UPropPanelContainer.h"
#include "properties/colors/BrimColorboxs.h"
#include "properties/UBrimControls.h"
#include "libs/vxcoms/VXControls.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QGraphicsView>
#include <QListWidget>
#include <QTest>
#include <optional>

namespace {

class MainWindowMobileTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        GetAppOption()->IsRightPanelVisible = true;
        ShowWindow(1400, 900);
        W = OpenNewProject(QStringLiteral("Mobile.bl"), {QStringLiteral("--platform"), QStringLiteral("mobile")});
        ASSERT_NE(W, nullptr);
    }
    QGraphicsView *View() const { return qobject_cast<QGraphicsView *>(Window->PageWorkView()); }
    QPoint OnPage(const QPointF &APoint) const
    {
        return View()->mapFromScene(W->RootGroup()->LocalToAbsolute(APoint));
    }

    // Drops a component of the drawer on the page and selects it with a
    // click at ALocal.
    template <class T>
    T *DropAndSelect(const QString &AType, const QPointF &AAt, const QPointF &ALocal)
    {
        if (!DragFromDrawer(AType, OnPage(AAt)))
            return nullptr;
        TBrimGroup *root = W->RootGroup();
        if (root->Items().size() != 1)
            return nullptr;
        auto *com = dynamic_cast<T *>(root->Items().first());
        if (!com)
            return nullptr;
        brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, OnPage(com->Position() + ALocal));
        return root->SelItems() == QList<TBrimComponent *>{com} ? com : nullptr;
    }

    // Types into a field of the panel as a user does: click, select all,
    // type, Return.
    static void TypeIntoField(QLineEdit *AEdit, const QString &AText)
    {
        BringIntoView(AEdit);
        brim::test::UserClick(AEdit, Qt::LeftButton, {}, AEdit->rect().center());
        QTest::keyClick(AEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(AEdit, AText);
        QTest::keyClick(AEdit, Qt::Key_Return);
    }

    TBrimPageWorker *W = nullptr;
};

// The phone page's rotate button stands out from the shell around it, tells
// what it does while the pointer rests on it and turns the page when clicked.
TEST_F(MainWindowMobileTest, TheRotateButtonIsSeenHintsAndTurnsThePage)
{
    TControl *button = W->RotateButton();
    ASSERT_NE(button, nullptr);
    QWidget *port = View()->viewport();
    auto shownRect = [&] { return View()->mapFromScene(button->sceneBoundingRect()).boundingRect(); };
    // The pointer comes to rest on the point; the view is asked for its tip
    // there as the system asks after its wait.
    auto restOn = [&](QPoint APoint) {
        if (!brim::test::UserHover(port, APoint))
            return false;
        QHelpEvent help(QEvent::ToolTip, APoint, port->mapToGlobal(APoint));
        QApplication::sendEvent(port, &help);
        return true;
    };
    auto hintShown = [](const QString &AText) {
        THintManager *hints = HintManager();
        return QTest::qWaitFor([&] { return hints->IsBubbleShown() && hints->BubbleText()->text() == AText; },
                               60000);
    };

    ASSERT_TRUE(button->isVisible());
    QRect r = shownRect();
    ASSERT_TRUE(port->visibleRegion().contains(r)) << "the button is in view";
    QCoreApplication::processEvents();
    const QImage shown = port->grab().toImage();
    // Its drawing differs plainly from the shell colour just beside it.
    const QColor shell = shown.pixelColor(r.topLeft() - QPoint(3, 0));
    int far = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (std::abs(c.red() - shell.red()) + std::abs(c.green() - shell.green()) + std::abs(c.blue() - shell.blue()) > 240)
                ++far;
        }
    EXPECT_GT(far, 10) << "the button shows on the shell";

    ASSERT_TRUE(restOn(r.center() + QPoint(0, r.height() + 20)));
    ASSERT_TRUE(restOn(r.center()));
    EXPECT_TRUE(hintShown(QStringLiteral("Change to landscape")));

    ASSERT_TRUE(brim::test::UserClick(port, Qt::LeftButton, {}, r.center()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return W->ScreenOrientation() == MoLandscape; }, 60000));
    EXPECT_GT(W->GetContentSize().width(), W->GetContentSize().height()) << "the page lies on its side";
    ASSERT_TRUE(restOn(shownRect().center() + QPoint(0, r.height() + 20)));
    r = shownRect();
    ASSERT_TRUE(port->visibleRegion().contains(r));
    ASSERT_TRUE(restOn(r.center()));
    EXPECT_TRUE(hintShown(QStringLiteral("Change to portrait")));
    ASSERT_TRUE(brim::test::UserClick(port, Qt::LeftButton, {}, shownRect().center()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return W->ScreenOrientation() == MoPortrait; }, 60000))
        << "a second click turns the page back";
}

TEST_F(MainWindowMobileTest, EveryMobileTypeHasADrawerPicture)
{
    for (const char *type : {"Switch", "SwitchIOS", "StatusBar(IOS)", "StatusBar(Android)", "NavigationBar",
                             "Slider", "TextField", "Spinner", "LetterNavigation", "Keyboard", "TableView",
                             "ScopeBar", "Tabs", "Top ActionBar", "Contexual ActionBar", "Control PopOver",
                             "PointyButton", "Avatar(Mobile)", "TimePicker", "QuickContact"}) {
        const auto [list, entry] = DrawerEntry(QLatin1String(type));
        ASSERT_NE(entry, nullptr) << type;
        EXPECT_FALSE(entry->icon().isNull()) << type;
    }
}

TEST_F(MainWindowMobileTest, ASwitchDraggedFromTheDrawerIsTurnedOffInThePanel)
{
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Switch"), OnPage(QPointF(100, 200))));

    TBrimGroup *root = W->RootGroup();
    ASSERT_EQ(root->Items().size(), 1);
    auto *sw = dynamic_cast<TBrimAndroidSwitch *>(root->Items().first());
    ASSERT_NE(sw, nullptr);
    EXPECT_NEAR(sw->X(), 100, 1);
    EXPECT_NEAR(sw->Y(), 200, 1);
    ASSERT_TRUE(sw->IsOpen());

    QWidget *port = View()->viewport();
    brim::test::UserClick(port, Qt::LeftButton, {}, OnPage(QPointF(300, 500)));
    ASSERT_TRUE(root->SelItems().isEmpty());
    brim::test::UserClick(port, Qt::LeftButton, {}, OnPage(QPointF(110, 210)));
    ASSERT_EQ(root->SelItems(), QList<TBrimComponent *>{sw});

    QCheckBox *open = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (open = PropEditor<QCheckBox>(QStringLiteral("IsOpen"))); },
                                60000));
    EXPECT_TRUE(open->isChecked());
    BringIntoView(open);
    ASSERT_TRUE(brim::test::UserClick(open, Qt::LeftButton, {}, QPoint(6, open->height() / 2)));
    EXPECT_FALSE(sw->IsOpen());
    // The canvas shows the off half in the off colour.
    QCoreApplication::processEvents();
    const QImage shown = port->grab().toImage();
    EXPECT_EQ(shown.pixelColor(OnPage(sw->Position() + QPointF(5, 3))), QColor(0xC0, 0xC0, 0xC0));
    W->UndoManager()->Undo();
    EXPECT_TRUE(sw->IsOpen());
}


TEST_F(MainWindowMobileTest, BarsDraggedFromTheDrawerTakeTheirCatalogueLook)
{
    // Each is dropped on an empty page. A new component takes its text
    // colour and parsing from the catalogue; its colour is its own and its
    // text size the phone page's (the catalogue's size and background are
    // not applied to it).
    struct TCase
    {
        const char *Type;
        std::optional<TAlphaColor> Color;
        std::optional<int> TextSize;
        TAlphaColor TextColor;
        bool ParseText;
    };
    for (const TCase &c : {TCase{"Top ActionBar", 0xFFDDDDDD, 14, 0xFF000000, true},
                           TCase{"Contexual ActionBar", 0xFFFFFFFF, 14, 0xFF000000, false},
                           // White commands on the dark bubble.
                           TCase{"Control PopOver", std::nullopt, 14, 0xFFFFFFFF, true}}) {
        SCOPED_TRACE(c.Type);
        TBrimGroup *root = W->RootGroup();
        ASSERT_TRUE(DragFromDrawer(QLatin1String(c.Type), OnPage(QPointF(100, 300))));
        ASSERT_EQ(root->Items().size(), 1);
        auto *bar = dynamic_cast<TBrimTextComponent *>(root->Items().first());
        ASSERT_NE(bar, nullptr);
        if (c.Color) {
            EXPECT_EQ(bar->GetColor(), *c.Color);
        }
        if (c.TextSize) {
            EXPECT_EQ(bar->TextSize(), *c.TextSize);
        }
        EXPECT_EQ(bar->TextColor(), c.TextColor);
        EXPECT_EQ(bar->IsParseText(), c.ParseText);
        W->UndoManager()->Undo();
        ASSERT_TRUE(root->Items().isEmpty());
    }
}

TEST_F(MainWindowMobileTest, AStatusBarTakesItsOwnIconColourOnlyWithAutomaticColouringOff)
{
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("StatusBar(Android)"), OnPage(QPointF(100, 300))));
    TBrimGroup *root = W->RootGroup();
    ASSERT_EQ(root->Items().size(), 1);
    auto *bar = dynamic_cast<TBrimMobileImageBar *>(root->Items().first());
    ASSERT_NE(bar, nullptr);
    // Docked at the top of the phone page.
    EXPECT_EQ(bar->Position(), QPointF(0, 0));
    EXPECT_EQ(bar->Width(), root->Width());

    QWidget *port = View()->viewport();
    brim::test::UserClick(port, Qt::LeftButton, {}, OnPage(QPointF(100, 10)));
    ASSERT_EQ(root->SelItems(), QList<TBrimComponent *>{bar});
    QCheckBox *automatic = nullptr;
    TVxComboColorBox *own = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (automatic = PropEditor<QCheckBox>(QStringLiteral("IsAutoTextColor"))) &&
                   (own = PropEditor<TVxComboColorBox>(QStringLiteral("ForegroundColor")));
        },
        60000));
    // On the black bar the glyphs are white and the own colour is not offered.
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_FALSE(own->isEnabled());

    // The brightest pixel of the glyphs at the right end of the bar, clear
    // of the selection frame's handles.
    auto glyphs = [&] {
        QCoreApplication::processEvents();
        const QImage shown = port->grab().toImage();
        QColor brightest(Qt::black);
        for (int x = int(bar->Width()) - 104; x < int(bar->Width()) - 12; ++x)
            for (int y = 5; y < 15; ++y) {
                const QColor c = shown.pixelColor(OnPage(QPointF(x, y)));
                if (c.red() + c.green() + c.blue() > brightest.red() + brightest.green() + brightest.blue())
                    brightest = c;
            }
        return brightest;
    };
    EXPECT_EQ(glyphs(), QColor(Qt::white));

    // Automatic colouring off: the own colour is offered and, picked, tints
    // the glyphs.
    BringIntoView(automatic);
    ASSERT_TRUE(brim::test::UserClick(automatic, Qt::LeftButton, {}, QPoint(6, automatic->height() / 2)));
    EXPECT_FALSE(bar->IsAutoTextColor());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (own = PropEditor<TVxComboColorBox>(QStringLiteral("ForegroundColor"))) && own->isEnabled(); },
        60000));
    BringIntoView(own);
    ASSERT_TRUE(PickPaletteColour(own, 0xFFFF0000u));
    EXPECT_EQ(bar->ForegroundColor(), 0xFFFF0000u);
    EXPECT_EQ(glyphs(), QColor(Qt::red));
}

// A text field switched to numbers in the panel holds "123" in place of a
// text that is no number; typed numbers stay as typed, other typing becomes
// "123" again.
TEST_F(MainWindowMobileTest, ANumberTextFieldHoldsOnlyNumbersAnd123ForAnythingElse)
{
    auto *field = DropAndSelect<TBrimTextField>(QStringLiteral("TextField"), QPointF(20, 300), QPointF(30, 20));
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->Text(), QStringLiteral("Text Field"));

    QComboBox *model = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (model = PropEditor<QComboBox>(QStringLiteral("InputModel"))) && model->isEnabled(); }, 60000));
    const int number = model->findText(QStringLiteral("Number"));
    ASSERT_GE(number, 0);
    BringIntoView(model);
    ASSERT_TRUE(brim::test::UserClick(model, Qt::LeftButton, {}, QPoint(8, model->height() / 2)));
    QAbstractItemView *list = model->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 60000));
    const int from = list->currentIndex().isValid() ? list->currentIndex().row() : model->currentIndex();
    for (int i = from; i < number; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    for (int i = from; i > number; --i)
        QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->InputModel() == emNumber; }, 60000));
    EXPECT_EQ(field->Text(), QStringLiteral("123"));

    QLineEdit *text = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (text = PropEditor<QLineEdit>(QStringLiteral("Text"))) && text->text() == QLatin1String("123"); },
        60000))
        << "the panel shows " << (text ? text->text().toStdString() : std::string("no text row"));

    const struct
    {
        const char *Typed, *Held;
    } cases[] = {{"-3.25", "-3.25"}, {"1a", "123"}, {"7.", "7."}, {"007", "007"}, {"--1", "123"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return (text = PropEditor<QLineEdit>(QStringLiteral("Text"))); }, 60000));
        TypeIntoField(text, QLatin1String(c.Typed));
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->Text() == QLatin1String(c.Held); }, 60000))
            << field->Text().toStdString();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                text = PropEditor<QLineEdit>(QStringLiteral("Text"));
                return text && text->text() == QLatin1String(c.Held);
            },
            60000))
            << "the panel shows " << (text ? text->text().toStdString() : std::string("no text row"));
    }
}

// A keyboard on the phone page turned to landscape in the panel takes the
// landscape height across the page, and the portrait size when turned back.
TEST_F(MainWindowMobileTest, AKeyboardTurnedOnThePhonePageTakesTheSizeOfItsDirection)
{
    auto *kb = DropAndSelect<TBrimKeyboard>(QStringLiteral("Keyboard"), QPointF(20, 200), QPointF(40, 40));
    ASSERT_NE(kb, nullptr);
    TBrimGroup *root = W->RootGroup();
    const float pageWidth = root->Width();
    ASSERT_EQ(kb->Width(), pageWidth);
    ASSERT_EQ(kb->Height(), std::nearbyint(694 * pageWidth / 988));
    ASSERT_EQ(kb->Direction(), SmVert);

    const struct
    {
        const char *Name;
        TDirection Direction;
        QSize Picture;
        float Height;
    } cases[] = {{"SmHori", SmHori, QSize(780, 260), 178}, {"SmVert", SmVert, QSize(988, 694), 240}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TIconEnumGroup *group = nullptr;
        TVXSpeedButton *button = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                group = PropEditor<TIconEnumGroup>(QStringLiteral("KeyBoardDirection"));
                button = group ? group->PropObjectList().value(QLatin1String(c.Name)) : nullptr;
                return button && button->isVisible() && button->isEnabled();
            },
            60000));
        BringIntoView(group);
        ASSERT_TRUE(brim::test::UserClick(button, Qt::LeftButton, {}, button->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return kb->Direction() == c.Direction; }, 60000));
        EXPECT_EQ(kb->Picture().size(), c.Picture);
        EXPECT_EQ(kb->Size(), QSizeF(pageWidth, c.Height));
    }
}

} // namespace
