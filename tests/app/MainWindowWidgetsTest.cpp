// The widgets, layouts, static pictures and charts in the main window: an
// alert dragged from the drawer onto the page with the mouse, clicked, and
// its highlighted button chosen in the property panel with the mouse, where the
// choices read as the alert's own buttons; every new type has a drawer entry
// with its picture.
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "components/core/UBrimRootGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimTextInputer.h"
#include "editor/UUndo.h"
#include <QComboBox>
#include "options/UBrimLakeOptions.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/UBrimPropertyPanel.h"
#include "properties/UPropPanelContainer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGraphicsView>
#include <QListWidget>
#include <QTest>

#include <algorithm>

namespace {

class MainWindowWidgetsTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        GetAppOption()->IsRightPanelVisible = true;
        ShowWindow(1400, 900);
        W = OpenNewProject(QStringLiteral("Widgets.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
        ASSERT_NE(W, nullptr);
    }
    QGraphicsView *View() const { return qobject_cast<QGraphicsView *>(Window->PageWorkView()); }
    QPoint OnPage(const QPointF &APoint) const
    {
        return View()->mapFromScene(W->RootGroup()->LocalToAbsolute(APoint));
    }

    // Opens a property's drop-down with a click and clicks the entry that
    // holds AValue (shown as AShownText); the failed step otherwise.
    ::testing::AssertionResult PickInPanel(const QString &APropName, int AValue, const QString &AShownText)
    {
        QComboBox *combo = nullptr;
        if (!QTest::qWaitFor([&] { return (combo = PropEditor<QComboBox>(APropName)) && combo->isEnabled(); }, 60000))
            return ::testing::AssertionFailure() << "no enabled drop-down";
        BringIntoView(combo);
        if (!brim::test::UserClick(combo, Qt::LeftButton))
            return ::testing::AssertionFailure() << "the click on the drop-down was refused";
        QAbstractItemView *popup = combo->view();
        if (!QTest::qWaitFor([popup] { return popup->isVisible(); }, 60000))
            return ::testing::AssertionFailure() << "the list did not open";
        const int row = combo->findData(AValue);
        if (row < 0 || combo->itemText(row) != AShownText)
            return ::testing::AssertionFailure() << "no entry " << AShownText.toStdString();
        const QRect item = popup->visualRect(popup->model()->index(row, 0));
        QTest::mouseMove(popup->viewport(), item.center());
        brim::test::UserClick(popup->viewport(), Qt::LeftButton, {}, item.center());
        if (!QTest::qWaitFor([popup] { return !popup->isVisible(); }, 60000))
            return ::testing::AssertionFailure() << "the list stayed open";
        return ::testing::AssertionSuccess();
    }

    TBrimPageWorker *W = nullptr;
};

TEST_F(MainWindowWidgetsTest, EveryNewTypeHasADrawerEntryWithItsPicture)
{
    for (const char *type :
         {"HotSpot", "ColorPicker", "Link", "ToolTip", "NumericStepper", "DateTimePicker", "Search",
          "CircleProgressBar", "ProgressBar", "Alert", "TitleWindow", "BrowserWindow", "GroupBox", "HSplitter",
          "VSplitter", "HorizontalScrollBar", "VerticalScrollbar", "HRule", "VRule", "QRCode", "Calendar",
          "VolumeSlider", "VideoPlayer", "Media_Control", "Map", "EditToolbar", "FormattingToolbar", "ColumnChartEx",
          "BarChartEx", "PieChartEx", "LineChartEx"}) {
        const auto [list, entry] = DrawerEntry(QLatin1String(type));
        ASSERT_NE(entry, nullptr) << type;
        EXPECT_FALSE(entry->icon().isNull()) << type;
    }
    // The older charts and the modal screen are made only from pages.
    EXPECT_EQ(DrawerEntry(QStringLiteral("PieChart")).second, nullptr);
    EXPECT_EQ(DrawerEntry(QStringLiteral("ModalScreen")).second, nullptr);
}

TEST_F(MainWindowWidgetsTest, AnAlertDraggedFromTheDrawerTakesItsButtonChoiceFromThePanel)
{
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Alert"), OnPage(QPointF(300, 200))));

    TBrimGroup *root = W->RootGroup();
    ASSERT_EQ(root->Items().size(), 1);
    auto *alert = dynamic_cast<TBrimAlert *>(root->Items().first());
    ASSERT_NE(alert, nullptr);
    EXPECT_NEAR(alert->X(), 300, 1);
    EXPECT_NEAR(alert->Y(), 200, 1);
    alert->SetText(QStringLiteral("Leave?\r\nYour changes are kept.\r\nStay,Leave"));

    // A click on the empty page, then on the alert's title, selects it.
    QWidget *port = View()->viewport();
    brim::test::UserClick(port, Qt::LeftButton, {}, OnPage(QPointF(900, 600)));
    ASSERT_TRUE(root->SelItems().isEmpty());
    brim::test::UserClick(port, Qt::LeftButton, {}, OnPage(QPointF(400, 215)));
    ASSERT_EQ(root->SelItems(), QList<TBrimComponent *>{alert});

    // The panel names the choices by the alert's buttons.
    QComboBox *choice = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (choice = PropEditor<QComboBox>(QStringLiteral("BtnSelection"))); },
                                60000));
    QStringList texts;
    for (int i = 0; i < choice->count(); ++i)
        texts << choice->itemText(i);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("None"), QStringLiteral("Leave"), QStringLiteral("Stay")}));
    EXPECT_EQ(choice->currentText(), QStringLiteral("None"));

    // Its list opened with a click, the right button picked with another;
    // the canvas outlines that button in the dark grey.
    ASSERT_TRUE(choice->isEnabled());
    BringIntoView(choice);
    ASSERT_TRUE(brim::test::UserClick(choice, Qt::LeftButton));
    QAbstractItemView *popup = choice->view();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 60000));
    const QRect item = popup->visualRect(popup->model()->index(1, 0));
    QTest::mouseMove(popup->viewport(), item.center());
    brim::test::UserClick(popup->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(choice->currentIndex(), 1) << choice->currentText().toStdString();
    EXPECT_EQ(alert->BtnSelection(), MBYes);
    QCoreApplication::processEvents();
    const QImage shown = port->grab().toImage();
    const QPoint edge = OnPage(alert->Position() + QPointF(150, alert->Height() - 35));
    EXPECT_EQ(shown.pixelColor(edge), QColor(0x66, 0x66, 0x66));
    // Undo takes the choice back.
    W->UndoManager()->Undo();
    EXPECT_EQ(alert->BtnSelection(), MBNone);
}

TEST_F(MainWindowWidgetsTest, ADisabledSearchBoxFadesItsMagnifierWithItsBorderAndText)
{
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Search"), OnPage(QPointF(300, 200))));
    TBrimGroup *root = W->RootGroup();
    ASSERT_EQ(root->Items().size(), 1);
    auto *search = dynamic_cast<TBrimSearchBox *>(root->Items().first());
    ASSERT_NE(search, nullptr);
    QWidget *port = View()->viewport();

    // Its text typed into the editor that a double click opens on it.
    const QPoint at = OnPage(search->Position() + QPointF(50, 12));
    brim::test::UserClick(port, Qt::LeftButton, {}, at);
    brim::test::UserDClick(port, Qt::LeftButton, {}, at);
    brim::test::UserRelease(port, Qt::LeftButton, {}, at);
    TBrimTextInputer *inputer = W->TextInputer();
    ASSERT_TRUE(QTest::qWaitFor([inputer] { return inputer->IsShown(); }, 60000));
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && inputer->isAncestorOf(editor));
    QTest::keyClicks(editor, QStringLiteral("Mmmm"));
    brim::test::UserClick(port, Qt::LeftButton, {}, OnPage(QPointF(900, 600)));
    ASSERT_TRUE(QTest::qWaitFor([inputer] { return !inputer->IsShown(); }, 60000));
    ASSERT_EQ(search->Text(), QStringLiteral("Mmmm"));

    // The darkest pixels of the magnifier, the text and the top border as
    // the canvas shows them, with the box not selected (no frame over it).
    struct TInk
    {
        int Icon = 255, Text = 255, Border = 255;
    };
    auto ink = [&] {
        brim::test::UserClick(port, Qt::LeftButton, {}, OnPage(QPointF(900, 600)));
        QCoreApplication::processEvents();
        const QImage shown = port->grab().toImage();
        auto darkest = [&](const QRectF &ALocal) {
            int value = 255;
            for (int x = int(ALocal.left()); x < int(ALocal.right()); ++x)
                for (int y = int(ALocal.top()); y < int(ALocal.bottom()); ++y)
                    value = std::min(value,
                                     shown.pixelColor(OnPage(search->Position() + QPointF(x, y))).red());
            return value;
        };
        const qreal iconTop = (search->Height() - 16) / 2;
        return TInk{darkest(QRectF(8, iconTop, 16, 16)), darkest(QRectF(30, 3, 56, search->Height() - 6)),
                    darkest(QRectF(40, 0, 40, 1))};
    };
    const TInk enabled = ink();
    ASSERT_LT(enabled.Icon, 200);
    ASSERT_LT(enabled.Text, 200);
    ASSERT_LT(enabled.Border, 200);

    // Status "Disabled" picked in the panel with the mouse.
    brim::test::UserClick(port, Qt::LeftButton, {}, OnPage(search->Position() + QPointF(60, 12)));
    ASSERT_EQ(root->SelItems(), QList<TBrimComponent *>{search});
    ASSERT_TRUE(PickInPanel(QStringLiteral("Status"), static_cast<int>(CsDisabled), QStringLiteral("Disabled")));
    ASSERT_EQ(search->SearchStatus(), CsDisabled);

    // Border, text and magnifier all at 0.4 of their colours over the white
    // box: each pixel keeps 0.4 of its darkening.
    const TInk disabled = ink();
    const auto faded = [](int AEnabled) { return 255 - 0.4 * (255 - AEnabled); };
    EXPECT_NEAR(disabled.Icon, faded(enabled.Icon), 1.5);
    EXPECT_NEAR(disabled.Text, faded(enabled.Text), 1.5);
    EXPECT_NEAR(disabled.Border, faded(enabled.Border), 1.5);
}

TEST_F(MainWindowWidgetsTest, AStripedProgressBarHidesItsValueAndIndicatorRows)
{
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("ProgressBar"), OnPage(QPointF(300, 200))));
    TBrimGroup *root = W->RootGroup();
    ASSERT_EQ(root->Items().size(), 1);
    auto *bar = dynamic_cast<TBrimProgressBar *>(root->Items().first());
    ASSERT_NE(bar, nullptr);
    QWidget *port = View()->viewport();
    brim::test::UserClick(port, Qt::LeftButton, {}, OnPage(bar->Position() + QPointF(50, 10)));
    ASSERT_EQ(root->SelItems(), QList<TBrimComponent *>{bar});

    auto rowsShown = [&](bool AShown) {
        return QTest::qWaitFor(
            [&] {
                return ShownPropRows(QStringLiteral("Progress")).isEmpty() != AShown &&
                       ShownPropRows(QStringLiteral("IndicatorColor")).isEmpty() != AShown;
            },
            60000);
    };
    ASSERT_TRUE(rowsShown(true));
    ASSERT_TRUE(PickInPanel(QStringLiteral("BarStyle"), static_cast<int>(MfStripe), QStringLiteral("Stripe")));
    EXPECT_EQ(bar->BarStyle(), MfStripe);
    EXPECT_TRUE(rowsShown(false));
    ASSERT_TRUE(PickInPanel(QStringLiteral("BarStyle"), static_cast<int>(MfBar), QStringLiteral("Bar")));
    EXPECT_EQ(bar->BarStyle(), MfBar);
    EXPECT_TRUE(rowsShown(true));
}

} // namespace
