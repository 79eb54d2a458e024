// Tab bars, accordion, annotations and the tree in the main window: a tree
// dragged from the drawer onto the page with the mouse, selected with a
// click, and its check boxes switched on with a click in the property panel;
// every offered type has a drawer entry with its picture and the retired
// types have none.
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "components/core/UBrimRootGroup.h"
#include "components/data/UBrimComExtsTree.h"
#include "components/web/UBrimComExtsLayouts.h"
#include "components/web/UBrimComExtsTabs.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/UBrimPropertyControl.h"
#include "properties/UBrimPropertyPanel.h"
#include "properties/UPropPanelContainer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QListWidget>
#include <QTest>

namespace {

// Drives the main window with simulated mouse and key input, then checks the component model and,
// where drawing matters, the pixels of the page view. SetUp leaves a web project open with its
// page worker in W. Places are given in page coordinates and pass through OnPage to become
// viewport pixels, so clicks, drops and pixel scans agree whatever the view's scroll or zoom. The
// panel tests select a component first and then poll for its property editor, since the editor may
// appear later than the click.
class MainWindowTabsTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Set between the base SetUp and ShowWindow, so the window is first shown with this option
        // on.
        GetAppOption()->IsRightPanelVisible = true;
        ShowWindow(1400, 900);
        W = OpenNewProject(QStringLiteral("Tabs.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use W without
        // checking it again.
        ASSERT_NE(W, nullptr);
    }
    QGraphicsView *View() const { return qobject_cast<QGraphicsView *>(Window->PageWorkView()); }
    // LocalToAbsolute takes the page point to scene coordinates and mapFromScene then applies the
    // view's scroll and zoom. The result is relative to the viewport, so clicks made with it must
    // go to View()->viewport().
    QPoint OnPage(const QPointF &APoint) const
    {
        return View()->mapFromScene(W->RootGroup()->LocalToAbsolute(APoint));
    }

    // Not owned here. It goes with the open project, so a test that closes and reopens the project
    // has to fetch it again.
    TBrimPageWorker *W = nullptr;
};

TEST_F(MainWindowTabsTest, OfferedTypesHaveDrawerEntriesAndRetiredOnesNone)
{
    for (const char *type :
         {"Tab", "VerticalTabBar", "Accordion", "StickyNote", "CallOut", "HCurly", "VCurly", "RedX", "ScratchOut", "Tree"}) {
        const auto [list, entry] = DrawerEntry(QLatin1String(type));
        // Has to be fatal, because the next line dereferences the entry.
        ASSERT_NE(entry, nullptr) << type;
        EXPECT_FALSE(entry->icon().isNull()) << type;
    }
    for (const char *type : {"BigTitle", "Subtitle", "Form", "ComboBox", "IconButton", "IconLabel", "AlarmIcon", "Webcam"}) {
        EXPECT_EQ(DrawerEntry(QLatin1String(type)).second, nullptr) << type;
    }
}

TEST_F(MainWindowTabsTest, ATreeDraggedFromTheDrawerShowsCheckBoxesSwitchedOnInThePanel)
{
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Tree"), OnPage(QPointF(200, 100))));

    TBrimGroup *root = W->RootGroup();
    ASSERT_EQ(root->Items().size(), 1);
    auto *tree = dynamic_cast<TBrimTreeEx *>(root->Items().first());
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->CheckBoxVisible());

    QWidget *port = View()->viewport();
    // The point is 100 to the right of and 50 below the drop point, and must lie on the tree for
    // the click to select it.
    brim::test::UserClick(port, Qt::LeftButton, {}, OnPage(QPointF(300, 150)));
    ASSERT_EQ(root->SelItems(), QList<TBrimComponent *>{tree});

    QCheckBox *box = nullptr;
    // The predicate stores the editor in box as it polls, so box is set once the wait succeeds.
    // The 60000 ms are an upper limit, not a delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = PropEditor<QCheckBox>(QStringLiteral("CheckBoxVisible"))); },
                                60000));
    // The click below toggles, so it switches the option on only when starting from unchecked.
    ASSERT_FALSE(box->isChecked());
    BringIntoView(box);
    // Aims 8 pixels from the left edge, at the indicator. The widget may be wider than its
    // indicator and text, and a click in the empty part would not toggle it.
    ASSERT_TRUE(brim::test::UserClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)));
    EXPECT_TRUE(tree->CheckBoxVisible());
    QCoreApplication::processEvents();
    // The first row now shows its check box on the canvas.
    const QImage shown = port->grab().toImage();
    const QRectF mark = tree->Nodes().front()->CheckBoxArea;
    ASSERT_FALSE(mark.isEmpty());
    // CheckBoxArea is relative to the tree, hence the added Position. Mapping both corners carries
    // the zoom into the size as well.
    const QRect onScreen(OnPage(tree->Position() + mark.topLeft()), OnPage(tree->Position() + mark.bottomRight()));
    int outline = 0;
    // Counts pixels with a lightness under 0xAA, which is 170 of 255: white adds 0 and a mid grey
    // of 128 adds 1. A one pixel outline of 12 by 12 would give 44, well over the 8 asked for.
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y)
        for (int x = onScreen.left(); x <= onScreen.right(); ++x)
            outline += shown.pixelColor(x, y).lightness() < 0xAA;
    EXPECT_GT(outline, 8);
    // A single Undo has to take the change back, so the click in the panel must have been recorded
    // as one step.
    W->UndoManager()->Undo();
    EXPECT_FALSE(tree->CheckBoxVisible());
}

// An accordion with auto size on grows and shrinks with the section chosen in
// the panel: four rows and two spare ones with the first item, six and two
// with "Item2 " open.
TEST_F(MainWindowTabsTest, AnAutoSizedAccordionFollowsTheSectionChosenInThePanel)
{
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Accordion"), OnPage(QPointF(200, 100))));
    TBrimGroup *root = W->RootGroup();
    ASSERT_EQ(root->Items().size(), 1);
    auto *acc = dynamic_cast<TBrimAccordion *>(root->Items().first());
    ASSERT_NE(acc, nullptr);
    QWidget *port = View()->viewport();
    // Measured from the accordion's own position, so the click does not depend on how the drop
    // aligned it.
    brim::test::UserClick(port, Qt::LeftButton, {}, OnPage(acc->Position() + QPointF(40, 15)));
    ASSERT_EQ(root->SelItems(), QList<TBrimComponent *>{acc});

    QCheckBox *autoSize = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (autoSize = PropEditor<QCheckBox>(QStringLiteral("IsAutoSize"))); },
                                60000));
    BringIntoView(autoSize);
    ASSERT_TRUE(brim::test::UserClick(autoSize, Qt::LeftButton, {}, QPoint(8, autoSize->height() / 2)));
    // Six rows in all make 174, that is 29 a row; eight rows make 232. Option and height are
    // awaited together because the height may settle later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return acc->IsAutoSize() && acc->Height() == 174; }, 60000))
        << acc->Height();

    // The list offers "None" first, then the items in order.
    const struct
    {
        int Selected;
        float Height;
    } cases[] = {{1, 232}, {-1, 174}, {3, 232}, {0, 174}};
    // In list entries the cases are 2, 0, 4 and 1, so the later rounds go two up, four down and
    // three up, which uses both key loops.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Selected);
        // "None" takes entry 0, so index -1 becomes entry 0 and index 3 becomes entry 4.
        const int entry = c.Selected + 1;
        QComboBox *selected = nullptr;
        // The editor is looked up anew in each round rather than kept, since a change of the
        // selection may rebuild the panel.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (selected = PropEditor<QComboBox>(QStringLiteral("SelectedIndex"))) && selected->isEnabled(); },
            60000));
        BringIntoView(selected);
        ASSERT_TRUE(brim::test::UserClick(selected, Qt::LeftButton, {}, QPoint(8, selected->height() / 2)));
        QAbstractItemView *list = selected->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 60000));
        // An invalid index has row -1, which would cost one Down too many, so the combo box's own
        // index is used instead.
        const int from = list->currentIndex().isValid() ? list->currentIndex().row() : selected->currentIndex();
        for (int i = from; i < entry; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        for (int i = from; i > entry; --i)
            QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return acc->SelectedIndex() == c.Selected && acc->Height() == c.Height; }, 60000))
            << acc->SelectedIndex() << " " << acc->Height();
        EXPECT_GE(acc->Width(), 60);
    }
}

// A browser window's page title stands centred on the window, above its
// address bar.
TEST_F(MainWindowTabsTest, ABrowserWindowShowsItsTitleCentredAboveTheAddress)
{
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("BrowserWindow"), OnPage(QPointF(300, 250))));
    TBrimGroup *root = W->RootGroup();
    ASSERT_EQ(root->Items().size(), 1);
    auto *browser = dynamic_cast<TBrimBrowserWindow *>(root->Items().first());
    ASSERT_NE(browser, nullptr);
    // A selection frame around the window could put dark pixels into the band scanned below.
    root->SelNone(true);
    QWidget *port = View()->viewport();
    QImage shown;
    // The band above the address box, on the screen.
    const QRectF box = browser->AddressRect();
    // The inset of 2 on each side keeps the window's outline and the top of the address box out of
    // the scan.
    const QPoint from = OnPage(browser->Position() + QPointF(2, 2));
    const QPoint to = OnPage(browser->Position() + QPointF(browser->Width() - 2, box.top() - 2));
    int left = -1, right = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown = port->grab().toImage();
            // Reset on each try, so that columns found in an earlier picture do not count.
            left = right = -1;
            // Walks the band column by column and leaves a column at its first dark pixel. Dark
            // columns from 480 to 520 give left 480 and right 520, with the middle at 500.
            for (int x = from.x(); x <= to.x(); ++x)
                for (int y = from.y(); y <= to.y(); ++y)
                    if (qGray(shown.pixel(x, y)) < 60) {
                        if (left < 0)
                            left = x;
                        right = x;
                        break;
                    }
            return left >= 0;
        },
        60000));
    const QPoint centre = OnPage(browser->Position() + QPointF(browser->Width() / 2, 0));
    // Dividing by 2.0 keeps the half pixel: columns 401 to 500 have their middle at 450.5.
    EXPECT_NEAR((left + right) / 2.0, centre.x(), 3.0) << left << ".." << right;
    EXPECT_GT(left, from.x() + 100) << "not at the window's left";
}

// The retired icon components of a page saved and opened again: Enter on
// a selected one, or a double click on it, brings up the icon library.
TEST_F(MainWindowTabsTest, RetiredIconsOfAReopenedPageBringUpTheIconLibrary)
{
    const struct
    {
        const char *Type;
        QPointF At;
    } cases[] = {{"IconButton", QPointF(60, 60)}, {"IconLabel", QPointF(200, 60)}, {"AlarmIcon", QPointF(340, 60)}};
    for (const auto &c : cases)
        ASSERT_NE(W->RootGroup()->CreateNewCom(QLatin1String(c.Type), c.At, true, QString()), nullptr) << c.Type;
    // Read before the project is closed, as the name is needed to open it again.
    const QString file = Window->ProjectManager()->FileName();
    Window->Action(QStringLiteral("Act_ProjectSave"))->trigger();
    ASSERT_TRUE(Window->CloseProject(false));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    W = Window->PageWorker();
    ASSERT_NE(W, nullptr);
    Window->activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(Window.get())); // offscreen windows may never report it

    QWidget *port = View()->viewport();
    QWidget *components = Window->findChild<QWidget *>(QStringLiteral("Rect_Components"));
    ASSERT_TRUE(components && components->isVisible());
    TBrimGroup *root = W->RootGroup();
    // com and middle live outside the loop because the double click after it uses the values of
    // the last round.
    TBrimComponent *com = nullptr;
    QPoint middle;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        com = nullptr;
        // Reopening builds new components, so each one is found again by its type. com starts as
        // null, which exposes a type that was not read back.
        for (TBrimComponent *item : root->Items())
            if (item->TypeID() == QLatin1String(c.Type))
                com = item;
        ASSERT_NE(com, nullptr) << "not read back";
        middle = OnPage(com->Position() + QPointF(com->Width() / 2, com->Height() / 2));

        // Goes back to the component library first. Otherwise the icon library left open by the
        // previous round would satisfy the wait below at once.
        brim::test::UserClick(components, Qt::LeftButton, {}, components->rect().center());
        ASSERT_EQ(Window->CurrentLibType(), LtCom);
        brim::test::UserClick(port, Qt::LeftButton, {}, middle);
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->SelItems() == QList<TBrimComponent *>{com}; }, 60000));
        W->FocusSelFrameIfVisible();
        QTest::keyClick(port, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Window->CurrentLibType() == LtIcon; }, 60000)) << "Enter on it";
    }
    // The last one, still selected: a double click on it.
    brim::test::UserClick(components, Qt::LeftButton, {}, components->rect().center());
    ASSERT_EQ(Window->CurrentLibType(), LtCom);
    // Switching the library must leave the page's selection alone, so the double click lands on a
    // component that is already selected.
    ASSERT_EQ(root->SelItems(), QList<TBrimComponent *>{com});
    brim::test::UserDClick(port, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->CurrentLibType() == LtIcon; }, 60000)) << "a double click on it";
}

} // namespace
