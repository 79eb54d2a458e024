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

} // namespace
