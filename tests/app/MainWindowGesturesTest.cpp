// The first gestures of a user in the main window, sent as real input events
// to the widgets that take them: the canvas viewport, the component library
// list, the project tree and the outline rows.
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "components/basic/UBrimMaster.h"
#include "dialogs/FormPromptAgain.h"
#include "editor/tools/UBrimLinks.h"
#include "libs/vxcoms/VXControls.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "navigation/FrameTrashDisplay.h"
#include "app/FrameLibButtonBar.h"
#include "navigation/FrameMasterDisplay.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "editor/UBrimPageWorkContainer.h"
#include "platform/PlatformScrollBar.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimTextInputer.h"
#include "editor/UUndo.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxlib/kit/VxAction.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "navigation/FrameOutlineTreeView.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "navigation/UOutlineTreeItem.h"
#include "properties/FramePropNavigateBar.h"
#include "properties/UPropPanelContainer.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "vx/VxWait.h"

#include <QAbstractButton>
#include <QMenu>
#include "libs/vxlib/kit/VxCallout.h"
#include <QApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Deleting pages is confirmed; closing does not save.
class TYesProjectUI : public TProjectSilentUserInterface
{
public:
    int YesNo(const QString &, const QString &) override { return BrimResultYes; }
    int YesNoCancel(const QString &, const QString &) override { return BrimResultNo; }
};

class MainWindowGestures : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UseProjectUI(std::make_shared<TYesProjectUI>());
        ShowWindow(1400, 900);
        Worker = OpenNewProject(QStringLiteral("Gestures.bl"));
        ASSERT_NE(Worker, nullptr);
        View = qobject_cast<QGraphicsView *>(Window->PageWorkView());
        ASSERT_NE(View, nullptr);
    }

    QWidget *Port() const { return View->viewport(); }
    // A point of the page (root group coordinates) in the canvas viewport.
    QPoint OnPage(QPointF APoint) const { return View->mapFromScene(Worker->RootGroup()->LocalToAbsolute(APoint)); }
    QPoint CenterOf(TBrimComponent *ACom) const { return View->mapFromScene(ACom->AbsoluteRect().center()); }
    TBrimComponent *AddButton(float X, float Y)
    {
        TBrimComponent *c = Window->InsertComFromLibrary(QStringLiteral("Button"), false, X, Y);
        Worker->RootGroup()->SelNone(true);
        return c;
    }
    QList<TBrimComponent *> Selection() const { return Worker->ActiveGroup()->SelItems(); }
    // Press, release, then the double click and its release, as the window
    // system delivers them.
    static void DoubleClick(QWidget *AWidget, QPoint APoint)
    {
        brim::test::UserClick(AWidget, Qt::LeftButton, {}, APoint);
        brim::test::UserDClick(AWidget, Qt::LeftButton, {}, APoint);
        brim::test::UserRelease(AWidget, Qt::LeftButton, {}, APoint);
    }
    static void Drag(QWidget *AWidget, QPoint AFrom, QPoint ATo)
    {
        brim::test::UserPress(AWidget, Qt::LeftButton, {}, AFrom);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(AWidget, AFrom + (ATo - AFrom) * i / 4);
        brim::test::UserRelease(AWidget, Qt::LeftButton, {}, ATo);
    }
    QString ComText(TBrimComponent *ACom) const
    {
        return ACom->GetComponentPropValue(QStringLiteral("MultilineText")).toString();
    }
    TBrimProjectTree *Tree() const { return Window->MainProjectPanel()->findChild<TBrimProjectTree *>(); }
    QStringList PageIDs() const
    {
        QStringList ids;
        for (TBrimTreeViewItem *item : Tree()->AllItems())
            if (item->DataSource() && item->DataSource()->NodeDataType() == ndtPageData)
                ids << item->DataSource()->ID();
        return ids;
    }
    // F2 on the row, then the name typed over the old one and Return.
    void RenameWithF2(TBrimTreeViewItem *AItem, const QString &AName)
    {
        ClickTreeItem(AItem);
        QTest::keyClick(Tree(), Qt::Key_F2);
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(edit && Tree()->isAncestorOf(edit));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, AName);
        QTest::keyClick(edit, Qt::Key_Return);
        // The view hands the edited text on once the key is through.
        QCoreApplication::processEvents();
    }
    void ClickTreeItem(TBrimTreeViewItem *AItem)
    {
        const QRect r = Tree()->visualRect(Tree()->TreeModel()->IndexOf(AItem));
        brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, r.center());
    }
    QString Hint(const char *AControl) const
    {
        return HintManager()->HintOf(Window->Control(QLatin1String(AControl)));
    }
    TBrimTreeViewItem *PageItem(const QString &AID) const
    {
        for (TBrimTreeViewItem *i : Tree()->AllItems())
            if (i->DataSource() && i->DataSource()->ID() == AID)
                return i;
        return nullptr;
    }
    // Ctrl+Return in the tree adds a page; its name is kept. The new page's ID.
    QString AddPageByKeys()
    {
        const QStringList before = PageIDs();
        QTest::keyClick(Tree(), Qt::Key_Return, Qt::ControlModifier);
        if (QWidget *edit = QApplication::focusWidget(); edit && Tree()->isAncestorOf(edit) && edit != Tree())
            QTest::keyClick(edit, Qt::Key_Escape);
        for (const QString &id : PageIDs())
            if (!before.contains(id))
                return id;
        return QString();
    }
    // A click on the page's row shows it; a click on its empty canvas gives
    // the canvas the keys.
    void ShowPage(const QString &AID)
    {
        ASSERT_NE(PageItem(AID), nullptr);
        ClickTreeItem(PageItem(AID));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Worker->CurrentPage() && Worker->CurrentPage()->ID() == AID; }, 60000));
        brim::test::UserClick(Port(), Qt::LeftButton, {}, OnPage(QPointF(700, 500)));
    }

    TBrimPageWorker *Worker = nullptr;
    QGraphicsView *View = nullptr;
};

TEST_F(MainWindowGestures, AClickSelectsAComponentArrowsMoveItAndADragCarriesIt)
{
    TBrimComponent *button = AddButton(200, 150);
    TBrimComponent *other = AddButton(400, 150);
    ASSERT_TRUE(button && other);
    QTest::mouseMove(Port(), CenterOf(button));
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(button));
    ASSERT_EQ(Selection(), QList<TBrimComponent *>{button});

    QTest::keyClick(Port(), Qt::Key_Right);
    QTest::keyClick(Port(), Qt::Key_Right);
    QTest::keyClick(Port(), Qt::Key_Down);
    EXPECT_EQ(button->Position(), QPointF(202, 151));

    // A press on another component selects it and drags it at once.
    const QPoint from = CenterOf(other);
    Drag(Port(), from, from + QPoint(40, 30));
    EXPECT_EQ(Selection(), QList<TBrimComponent *>{other});
    EXPECT_EQ(other->Position(), QPointF(440, 180));
    EXPECT_EQ(button->Position(), QPointF(202, 151));

    // A click on the empty page clears the selection.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, OnPage(QPointF(700, 500)));
    EXPECT_TRUE(Selection().isEmpty());
}

// Copied on one page and pasted on another where the copied place is in
// view: the first paste keeps the place, the next ones step 6 pixels further
// each; a visit to another page starts the steps again.
TEST_F(MainWindowGestures, PastesOnAnotherPageKeepThePlaceFirstAndThenStepSix)
{
    const QString first = Worker->CurrentPage()->ID();
    TBrimComponent *button = AddButton(200, 150);
    ASSERT_NE(button, nullptr);
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(button));
    ASSERT_EQ(Selection(), QList<TBrimComponent *>{button});
    const QPointF from = button->Position();
    QTest::keyClick(Port(), Qt::Key_C, Qt::ControlModifier);

    const QString second = AddPageByKeys();
    ASSERT_FALSE(second.isEmpty());
    auto paste = [&](QPointF AExpected, const char *ACase) {
        const int before = Worker->RootGroup()->Items().size();
        QTest::keyClick(Port(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Worker->RootGroup()->Items().size() == before + 1; }, 60000)) << ACase;
        EXPECT_EQ(Worker->RootGroup()->Items().last()->Position(), AExpected) << ACase;
    };
    ShowPage(second);
    paste(from, "first paste on the other page");
    paste(from + QPointF(6, 6), "second");
    paste(from + QPointF(12, 12), "third");
    ShowPage(first);
    ShowPage(second);
    paste(from, "first paste after a visit to another page");
}

// A page left scrolled comes back scrolled to the same place, whatever the
// other page was scrolled to meanwhile.
TEST_F(MainWindowGestures, APageComesBackScrolledWhereItWasLeft)
{
    const QString first = Worker->CurrentPage()->ID();
    // A component far down makes the page taller than the view.
    ASSERT_NE(AddButton(200, 2500), nullptr);
    const QString second = AddPageByKeys();
    ASSERT_FALSE(second.isEmpty());
    ShowPage(second);
    ASSERT_NE(AddButton(200, 2500), nullptr);
    TScrollBar *bar = Window->PageWorkContainer()->ScrollArea()->VertScrollBar();
    ASSERT_NE(bar, nullptr);
    const auto wheel = [&](int ANotches) {
        const double was = bar->Value();
        ASSERT_TRUE(brim::test::UserWheel(Port(), OnPage(QPointF(700, 500)), QPoint(0, -120 * ANotches), Qt::NoModifier));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->Value() != was; }, 60000)) << "the wheel scrolls";
    };
    ShowPage(first);
    wheel(3);
    const double left = bar->Value();
    ASSERT_GT(left, 0);
    ShowPage(second);
    wheel(6);
    ASSERT_NE(bar->Value(), left);
    ShowPage(first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->Value() == left; }, 60000)) << bar->Value() << " for " << left;
}

// A master taken from the master list with a double click lands 24 pixels
// inside the visible corner of a scrolled canvas.
TEST_F(MainWindowGestures, AMasterFromTheListLandsInsideTheVisibleCornerOfAScrolledCanvas)
{
    TBrimComponent *button = AddButton(100, 100);
    // Components far right and far down make the page larger than the view.
    ASSERT_NE(AddButton(2500, 2500), nullptr);
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(button));
    ASSERT_EQ(Selection(), QList<TBrimComponent *>{button});
    QCoreApplication::processEvents();
    QAction *toMaster = Window->Action(QStringLiteral("Act_Master"));
    ASSERT_TRUE(toMaster->isEnabled());
    toMaster->trigger();
    Worker->RootGroup()->SelNone(true);

    TScrollBar *vert = Window->PageWorkContainer()->ScrollArea()->VertScrollBar();
    TScrollBar *hori = Window->PageWorkContainer()->ScrollArea()->HoriScrollBar();
    ASSERT_TRUE(vert && hori);
    ASSERT_TRUE(brim::test::UserWheel(Port(), Port()->rect().center(), QPoint(0, -360), Qt::NoModifier));
    ASSERT_TRUE(QTest::qWaitFor([&] { return vert->Value() > 0; }, 60000)) << "the wheel scrolls down";
    ASSERT_TRUE(brim::test::UserWheel(Port(), Port()->rect().center(), QPoint(-360, 0), Qt::NoModifier));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hori->Value() > 0; }, 60000)) << "the wheel scrolls right";

    TFrame_MasterDisplay *masters = OpenMasterList(1);
    ASSERT_NE(masters, nullptr);
    const QList<TBrimComponent *> before = Worker->RootGroup()->Items();
    const QPoint tile = masters->Lst_Master->visualItemRect(masters->Lst_Master->item(0)).center();
    brim::test::UserClick(masters->Lst_Master->viewport(), Qt::LeftButton, {}, tile);
    brim::test::UserDClick(masters->Lst_Master->viewport(), Qt::LeftButton, {}, tile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Worker->RootGroup()->Items().size() == before.size() + 1; }, 60000));
    TBrimComponent *placed = nullptr;
    for (TBrimComponent *c : Worker->RootGroup()->Items())
        if (!before.contains(c))
            placed = c;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->TypeID(), QStringLiteral("Master"));
    const QPoint corner = View->mapFromScene(placed->AbsoluteRect().topLeft());
    // The visible canvas starts inside the rulers.
    const QPoint visible = View->mapFromScene(Window->PageWorkContainer()->ScrollArea()->LocalToAbsolute(QPointF(0, 0)));
    EXPECT_NEAR(corner.x() - visible.x(), 24, 1) << "from the left edge of the visible canvas";
    EXPECT_NEAR(corner.y() - visible.y(), 24, 1) << "from the top edge of the visible canvas";
}

// A master made on the first page shows no link points; while no other page
// uses it, Return opens it without a question. Placed on a second page, the
// instance on the first page asks first when double-clicked, naming the
// other page: Cancel keeps it closed, OK opens it, and with the box ticked
// the question stops.
TEST_F(MainWindowGestures, AMasterUsedOnAnotherPageAsksBeforeItOpens)
{
    ASSERT_TRUE(GetAppOption()->IsPromptUpdateMaster) << "asking is the default";
    auto restore = qScopeGuard([] { GetAppOption()->IsPromptUpdateMaster = true; });
    TBrimComponent *button = AddButton(100, 100);
    ASSERT_NE(button, nullptr);
    const QString first = Worker->CurrentPage()->ID();
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(button)));
    ASSERT_EQ(Selection(), QList<TBrimComponent *>{button});
    ASSERT_TRUE(button->LinkList() && button->LinkList()->Count() > 0) << "the button has a link to point from";
    const auto barShown = [this] {
        for (TBrimLinkDragButtonBar *bar : Worker->LinkDragButtonbarList())
            if (bar->isVisible())
                return true;
        return false;
    };
    ASSERT_TRUE(brim::test::UserHover(Port(), CenterOf(button) + QPoint(2, 2)));
    ASSERT_TRUE(QTest::qWaitFor(barShown, 60000)) << "a selected button shows its link point";

    // The component menu turns it into a master.
    ASSERT_TRUE(brim::test::UserClickThroughWindow(Port(), Qt::RightButton, CenterOf(button)));
    QMenu *menu = Window->Menu(QStringLiteral("Pop_coms"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
    QAction *toMaster = Window->Action(QStringLiteral("Act_Master"));
    ASSERT_TRUE(toMaster->isEnabled() && toMaster->isVisible());
    const QRect entry = menu->actionGeometry(toMaster);
    QTest::mouseMove(menu, entry.center());
    ASSERT_TRUE(brim::test::UserClick(menu, Qt::LeftButton, {}, entry.center()));
    TBrimMaster *made = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            made = Selection().size() == 1 ? dynamic_cast<TBrimMaster *>(Selection().first()) : nullptr;
            return made != nullptr;
        },
        60000));

    // No link points beside a selected master, though it has a link: the
    // bars are made for it and stay hidden.
    ASSERT_TRUE(made->LinkList() && made->LinkList()->Count() > 0);
    ASSERT_TRUE(brim::test::UserHover(Port(), CenterOf(made)));
    ASSERT_TRUE(brim::test::UserHover(Port(), CenterOf(made) + QPoint(2, 2)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<TBrimLinkDragButtonBar *> bars = Worker->LinkDragButtonbarList();
            return !bars.isEmpty() && bars.first()->Link() == made->LinkList()->Items[0];
        },
        60000));
    EXPECT_FALSE(barShown()) << "a link point beside the master";

    // While no other page uses it, Return opens it at once: nothing asks.
    bool asked = false;
    {
        auto watch = brim::test::DriveModal<TFrm_PromptAgain>(asked, [](TFrm_PromptAgain *) {});
        QTest::keyClick(Port(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Worker->ActiveGroup() == made; }, 60000)) << "Return opens the master";
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(asked);
    QTest::keyClick(Port(), Qt::Key_Escape);
    if (Worker->ActiveGroup() != Worker->RootGroup())
        QTest::keyClick(Port(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Worker->ActiveGroup() == Worker->RootGroup(); }, 60000));

    // A second page with the master on it, placed from the master list.
    const QString second = AddPageByKeys();
    ASSERT_FALSE(second.isEmpty());
    ShowPage(second);
    TFrame_MasterDisplay *masters = OpenMasterList(1);
    ASSERT_NE(masters, nullptr);
    const QPoint tile = masters->Lst_Master->visualItemRect(masters->Lst_Master->item(0)).center();
    brim::test::UserClick(masters->Lst_Master->viewport(), Qt::LeftButton, {}, tile);
    brim::test::UserDClick(masters->Lst_Master->viewport(), Qt::LeftButton, {}, tile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Worker->RootGroup()->Items().size() == 1; }, 60000));
    ASSERT_EQ(Worker->RootGroup()->Items().first()->TypeID(), QStringLiteral("Master"));
    const QString secondName = PageItem(second)->DataSource()->Title();
    auto *secondPage = dynamic_cast<TBrimPage *>(PageItem(second)->DataSource());
    ASSERT_NE(secondPage, nullptr);
    const QString secondPath = secondPage->GetTreePath(QStringLiteral("/"));
    ShowPage(first);

    const auto instance = [&]() -> TBrimMaster * {
        const QList<TBrimComponent *> items = Worker->RootGroup()->Items();
        return items.size() == 1 ? dynamic_cast<TBrimMaster *>(items.first()) : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return instance() != nullptr; }, 60000));

    struct Round
    {
        const char *Name;
        bool Asks;
        bool Tick;
        bool Ok;
    };
    const Round rounds[] = {
        {"Cancel keeps it closed", true, false, false},
        {"OK opens it and asks again next time", true, false, true},
        {"OK with the box ticked opens it", true, true, true},
        {"after the ticked box nothing asks", false, false, true},
    };
    for (const Round &r : rounds) {
        SCOPED_TRACE(r.Name);
        TBrimMaster *m = instance();
        ASSERT_NE(m, nullptr);
        bool shown = false;
        QString text, title;
        bool boxShown = false, boxTicked = true;
        auto driver = brim::test::DriveModal<TFrm_PromptAgain>(shown, [&](TFrm_PromptAgain *d) {
            text = d->Text1->text();
            title = d->Title();
            boxShown = d->CheckBox() && d->CheckBox()->isVisible();
            boxTicked = boxShown && d->CheckBox()->isChecked();
            if (r.Tick && boxShown)
                EXPECT_TRUE(brim::test::ClickReachable(d->CheckBox()));
            EXPECT_TRUE(brim::test::ClickReachable(r.Ok ? d->ButtonOK() : d->ButtonCancel()));
        });
        DoubleClick(Port(), CenterOf(m));
        TBrimGroup *opened = r.Ok ? static_cast<TBrimGroup *>(m) : Worker->RootGroup();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return shown == r.Asks && !QApplication::activeModalWidget() && Worker->ActiveGroup() == opened; },
            60000))
            << "asked " << shown;
        driver.reset();
        if (r.Asks) {
            const QString crlf = QStringLiteral("\r\n");
            const QString head = QStringLiteral("The master is using by the following page(s), modify it will also "
                                                "lead to these pages are modified: ");
            EXPECT_EQ(MessageStrs[msgProjectUpdateMasterMessages], head + crlf);
            EXPECT_EQ(text, head + crlf + crlf + secondPath) << "the heading, then the one other page";
            EXPECT_TRUE(secondPath.endsWith(secondName)) << secondPath.toStdString();
            EXPECT_EQ(title, QStringLiteral("Are you sure to edit this master?"));
            EXPECT_TRUE(boxShown);
            EXPECT_FALSE(boxTicked) << "the box starts unticked";
        }
        EXPECT_EQ(GetAppOption()->IsPromptUpdateMaster, !r.Tick && r.Asks);
        if (!r.Ok)
            continue;
        // Esc ends the edit; the page shows the master anew.
        QTest::keyClick(Port(), Qt::Key_Escape);
        if (Worker->ActiveGroup() != Worker->RootGroup())
            QTest::keyClick(Port(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Worker->ActiveGroup() == Worker->RootGroup() && instance(); }, 60000));
    }
}

TEST_F(MainWindowGestures, ALibraryEntryDraggedOntoThePageLandsAtThePointer)
{
    TVXListBox *library = Window->Lst_BasicComs;
    QListWidgetItem *entry = nullptr;
    for (int i = 0; i < library->count(); ++i)
        if (library->item(i)->data(Qt::UserRole).toString() == QLatin1String("Button"))
            entry = library->item(i);
    ASSERT_NE(entry, nullptr);
    library->scrollToItem(entry);
    const QPoint from = library->visualItemRect(entry).center();
    const QPoint target = library->viewport()->mapFromGlobal(Port()->mapToGlobal(OnPage(QPointF(300, 220))));
    Drag(library->viewport(), from, target);

    const QList<TBrimComponent *> items = Worker->RootGroup()->Items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->TypeID(), QStringLiteral("Button"));
    EXPECT_NEAR(items.first()->X(), 300, 1);
    EXPECT_NEAR(items.first()->Y(), 220, 1);
    EXPECT_EQ(Selection(), items);
}

// A component found by the drawer's search is placed when chosen, with
// Return or with a click on its row.
TEST_F(MainWindowGestures, AComponentChosenInTheSearchIsPlaced)
{
    TVxSearchEdit *search = Window->Edt_SearchCom;
    ASSERT_TRUE(search->isVisible());
    const auto find = [&](const QString &AText) {
        brim::test::UserClick(search, Qt::LeftButton, {}, search->rect().center());
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(search, AText);
        return QTest::qWaitFor([search] { return !search->Timer()->isActive() && !search->SearchResult().isEmpty(); },
                               10000);
    };
    ASSERT_TRUE(find(QStringLiteral("table")));
    const QString first = search->SearchResult().first()->GetKey();
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(Worker->RootGroup()->Items().size(), 1);
    EXPECT_EQ(Worker->RootGroup()->Items().first()->TypeID(), first);

    ASSERT_TRUE(find(QStringLiteral("tree")));
    TSearchListViewItem *row = search->ListView()->GetItem(0);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([row] { return row->isVisible(); }, 60000));
    const QString type = search->SearchResult().at(row->Tag)->GetKey();
    ASSERT_TRUE(brim::test::UserClick(row));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Worker->RootGroup()->Items().size() == 2; }, 60000));
    EXPECT_EQ(Worker->RootGroup()->Items().last()->TypeID(), type);
}

// The drawer's search field shows "Search components" in light grey
// (0xFFC0C0C0) while it is empty; typing hides it, and leaving the field
// clears the typed text and shows it again.
TEST_F(MainWindowGestures, TheComponentSearchShowsItsGreyPromptWhileEmpty)
{
    TVxSearchEdit *search = Window->Edt_SearchCom;
    ASSERT_TRUE(search->isVisible());
    QLabel *prompt = search->Prompt();
    const auto darkestInPrompt = [&] {
        const QImage shot = search->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const qreal dpr = shot.devicePixelRatio();
        const QRect r = prompt->geometry().intersected(search->rect().adjusted(2, 2, -2, -2));
        QRgb darkest = 0xFFFFFFFFu;
        for (int y = int(r.top() * dpr); y < int((r.bottom() + 1) * dpr); ++y)
            for (int x = int(r.left() * dpr); x < int((r.right() + 1) * dpr); ++x)
                if (qGray(shot.pixel(x, y)) < qGray(darkest))
                    darkest = shot.pixel(x, y);
        return darkest;
    };
    ASSERT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->text(), QStringLiteral("Search components"));
    // What the user sees: the prompt's glyphs, no darker than its grey.
    const QRgb ink = darkestInPrompt();
    EXPECT_LE(std::abs(qRed(ink) - 0xC0) + std::abs(qGreen(ink) - 0xC0) + std::abs(qBlue(ink) - 0xC0), 12)
        << std::hex << ink;

    ASSERT_TRUE(brim::test::UserClick(search, Qt::LeftButton, {}, search->rect().center()));
    QTest::keyClicks(search, QStringLiteral("zzq"));
    ASSERT_EQ(search->text(), QStringLiteral("zzq"));
    EXPECT_FALSE(prompt->isVisible());

    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, QPoint(5, 5)));
    ASSERT_TRUE(QTest::qWaitFor([search] { return !search->hasFocus(); }, 60000));
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(prompt->isVisible());
}

TEST_F(MainWindowGestures, F2InTheTreeRenamesThePage)
{
    TBrimTreeViewItem *page = Tree()->OpenItem();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(RenameWithF2(page, QStringLiteral("Start")));
    EXPECT_EQ(page->DataSource()->Title(), QStringLiteral("Start"));
    // Typing stops at the longest title a page may have; what was typed up
    // to there becomes the name (a longer one was dropped without a word).
    const QString longName = QString(59, QLatin1Char('n')) + QStringLiteral("XYZ");
    ASSERT_NO_FATAL_FAILURE(RenameWithF2(page, longName));
    EXPECT_EQ(page->DataSource()->Title(), longName.left(60));
}

// A click on the row of the page already open only lets the selection go;
// renaming it refreshes the status bar's page text. Neither loads the page
// again: the components on the canvas stay the very same.
TEST_F(MainWindowGestures, TheOpenPagesRowAndItsRenameLeaveTheCanvasAsItIs)
{
    TBrimComponent *button = AddButton(100, 100);
    ASSERT_NE(button, nullptr);
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(button));
    ASSERT_EQ(Selection(), QList<TBrimComponent *>{button});
    TBrimTreeViewItem *page = Tree()->OpenItem();
    ASSERT_NE(page, nullptr);
    ClickTreeItem(page);
    EXPECT_TRUE(Worker->RootGroup()->SelItems().isEmpty());
    ASSERT_EQ(Worker->RootGroup()->Items(), QList<TBrimComponent *>{button});

    ASSERT_NO_FATAL_FAILURE(RenameWithF2(page, QStringLiteral("Checkout")));
    EXPECT_EQ(page->DataSource()->Title(), QStringLiteral("Checkout"));
    auto *status = qobject_cast<QLabel *>(Window->Control(QStringLiteral("Lab_PageWokeStatus")));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([status] { return status->text().contains(QStringLiteral("Checkout")); }, 60000))
        << status->text().toStdString();
    EXPECT_EQ(Worker->RootGroup()->Items(), QList<TBrimComponent *>{button});
}

// A name the tree refuses keeps the old one and says why under the row.
TEST_F(MainWindowGestures, ARefusedPageNameIsExplainedUnderTheRow)
{
    TBrimTreeViewItem *page = Tree()->OpenItem();
    ASSERT_NE(page, nullptr);
    const QString before = page->DataSource()->Title();
    ASSERT_NO_FATAL_FAILURE(RenameWithF2(page, QStringLiteral("../../x/evil")));
    EXPECT_EQ(page->DataSource()->Title(), before);
    auto *bubble = Tree()->findChild<TPageRenameAlert *>();
    ASSERT_NE(bubble, nullptr) << "the refusal is said";
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_TRUE(bubble->TextLabel()->text().contains(QStringLiteral("can't contain signs like"))) << bubble->TextLabel()->text().toStdString();
    const QRect row = Tree()->visualRect(Tree()->TreeModel()->IndexOf(page)).translated(Tree()->viewport()->pos());
    EXPECT_GE(bubble->y(), row.bottom()) << "under the row";
    EXPECT_TRUE(Tree()->rect().intersects(bubble->geometry()));
}

TEST_F(MainWindowGestures, ADoubleClickEditsTheTextInPlaceAndAClickOutsideCommitsIt)
{
    TBrimComponent *button = AddButton(200, 150);
    DoubleClick(Port(), CenterOf(button));
    TBrimTextInputer *inputer = Worker->TextInputer();
    ASSERT_TRUE(inputer->IsShown());
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && inputer->isAncestorOf(editor));
    EXPECT_EQ(editor->font().pixelSize(), 14);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Go"));
    brim::test::UserClick(Port(), Qt::LeftButton, {}, OnPage(QPointF(800, 600)));
    EXPECT_FALSE(inputer->IsShown());
    EXPECT_EQ(ComText(button), QStringLiteral("Go"));

    // Undo takes the text back in one step.
    QTest::keyClick(Port(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ComText(button), QStringLiteral("OK"));

    // A click in the page tree commits as well, and Ctrl+Return does in the
    // editor of several lines.
    DoubleClick(Port(), CenterOf(button));
    ASSERT_TRUE(inputer->IsShown());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tree"));
    brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, {}, QPoint(60, 8));
    EXPECT_FALSE(inputer->IsShown());
    EXPECT_EQ(ComText(button), QStringLiteral("Tree"));
    Worker->RootGroup()->SelOneItem(button);
    Worker->ShowTextInputer();
    ASSERT_TRUE(inputer->IsShown());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Keys"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(inputer->IsShown());
    EXPECT_EQ(ComText(button), QStringLiteral("Keys"));
}

TEST_F(MainWindowGestures, CtrlShiftZRedoesAndGroupKeysAgreeWithTheirHints)
{
    TBrimComponent *a = AddButton(100, 100);
    TBrimComponent *b = AddButton(300, 100);
    Worker->RootGroup()->SelOneItem(a);
    Worker->FocusSelFrameIfVisible();
    QTest::keyClick(Port(), Qt::Key_Right);
    ASSERT_EQ(a->X(), 101);
    QTest::keyClick(Port(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(a->X(), 100);
    QTest::keyClick(Port(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(a->X(), 101);
    QTest::keyClick(Port(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Port(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(a->X(), 101);
    EXPECT_EQ(Hint("Btn_Redo"), QStringLiteral("Redo (Ctrl+Y)"));
    EXPECT_EQ(Window->Action(QStringLiteral("Act_Redo"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));

    // Ctrl+G groups, and on the group it ungroups: one key, as both hints say.
    Worker->RootGroup()->AddComToSelItems(b);
    Worker->RootGroup()->SelCurrentItems();
    QCoreApplication::processEvents();
    ASSERT_EQ(Selection().size(), 2);
    QTest::keyClick(Port(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(Worker->RootGroup()->Items().size(), 1);
    EXPECT_EQ(Worker->RootGroup()->Items().first()->TypeID(), QStringLiteral("__group__"));
    // The commands follow the new selection once the key is through.
    QCoreApplication::processEvents();
    QTest::keyClick(Port(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Worker->RootGroup()->Items().size(), 2);
    EXPECT_EQ(Hint("Btn_Group"), QStringLiteral("Group (Ctrl+G)"));
    EXPECT_EQ(Hint("Btn_UnGroup"), QStringLiteral("Ungroup (Ctrl+G)"));
}

// The second and fourth of five buttons, picked with Shift+click, become a
// group where the fourth was: the page's z-orders stay 0, 1, 2, 3 and the
// two keep their order inside. Ctrl+G again puts them back there, selected.
TEST_F(MainWindowGestures, GroupingTwoOfFiveKeepsTheStackingAndUngroupingPutsThemBack)
{
    QList<TBrimComponent *> b;
    for (int i = 0; i < 5; ++i)
        b << AddButton(100 + 150 * i, 120 + 40 * (i % 2));
    ASSERT_EQ(Worker->RootGroup()->Items(), b);
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(b[1]));
    brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, CenterOf(b[3]));
    ASSERT_EQ(Selection().size(), 2);
    QCoreApplication::processEvents();
    QTest::keyClick(Port(), Qt::Key_G, Qt::ControlModifier);
    const QList<TBrimComponent *> page = Worker->RootGroup()->Items();
    ASSERT_EQ(page.size(), 4);
    auto *group = dynamic_cast<TBrimGroup *>(page[2]);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(page, (QList<TBrimComponent *>{b[0], b[2], group, b[4]}));
    for (int i = 0; i < page.size(); ++i)
        EXPECT_EQ(page[i]->ZOrder(), i) << "on the page, " << i;
    ASSERT_EQ(group->Items(), (QList<TBrimComponent *>{b[1], b[3]}));
    EXPECT_EQ(b[1]->ZOrder(), 0);
    EXPECT_EQ(b[3]->ZOrder(), 1);
    EXPECT_EQ(Selection(), QList<TBrimComponent *>{group});

    QCoreApplication::processEvents();
    QTest::keyClick(Port(), Qt::Key_G, Qt::ControlModifier);
    const QList<TBrimComponent *> back = Worker->RootGroup()->Items();
    EXPECT_EQ(back, (QList<TBrimComponent *>{b[0], b[2], b[1], b[3], b[4]}));
    for (int i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i]->ZOrder(), i) << "after ungrouping, " << i;
    EXPECT_EQ(Selection(), (QList<TBrimComponent *>{b[1], b[3]}));
    EXPECT_EQ(b[3]->Position(), QPointF(550, 160)) << "back at its place";
}

// Inside a group being edited, Ctrl+G with every one of its children
// selected would leave the group empty: nothing happens, and the toolbar's
// Group button is off. With only some of them selected it groups them there.
TEST_F(MainWindowGestures, GroupingEveryChildOfAnEditedGroupDoesNothing)
{
    QList<TBrimComponent *> b;
    for (int i = 0; i < 3; ++i)
        b << AddButton(100 + 150 * i, 120);
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(b[0]));
    brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, CenterOf(b[1]));
    brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, CenterOf(b[2]));
    ASSERT_EQ(Selection().size(), 3);
    QCoreApplication::processEvents();
    QTest::keyClick(Port(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(Worker->RootGroup()->Items().size(), 1);
    auto *group = dynamic_cast<TBrimGroup *>(Worker->RootGroup()->Items().first());
    ASSERT_NE(group, nullptr);
    ASSERT_FALSE(group->IsAllowEmpty());

    // A double click on a member opens the group for editing.
    DoubleClick(Port(), CenterOf(b[0]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Worker->ActiveGroup() == group; }, 60000));
    QTest::keyClick(Port(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(Selection(), b);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Window->Control(QStringLiteral("Btn_Group"))->isEnabled());
    QTest::keyClick(Port(), Qt::Key_G, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(group->Items(), b);
    EXPECT_EQ(Worker->RootGroup()->Items(), QList<TBrimComponent *>{group});
    EXPECT_EQ(Worker->ActiveGroup(), group);

    // Two of the three (Shift+click takes the third out): a group inside the edited one.
    brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, CenterOf(b[2]));
    ASSERT_EQ(Selection(), (QList<TBrimComponent *>{b[0], b[1]}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Window->Control(QStringLiteral("Btn_Group"))->isEnabled());
    QTest::keyClick(Port(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(group->Items().size(), 2);
    auto *inner = dynamic_cast<TBrimGroup *>(group->Items().value(0) == b[2] ? group->Items().value(1)
                                                                               : group->Items().value(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Items(), (QList<TBrimComponent *>{b[0], b[1]}));
}

TEST_F(MainWindowGestures, ARubberBandSelectionIsGroupedByCtrlGAtOnce)
{
    TBrimComponent *a = AddButton(100, 100);
    TBrimComponent *b = AddButton(200, 100);
    // The commands are brought up to date with nothing selected (no grouping)...
    QCoreApplication::processEvents();
    ASSERT_FALSE(Window->Action(QStringLiteral("Act_Group"))->isEnabled());
    Drag(Port(), OnPage(QPointF(400, 300)), OnPage(QPointF(80, 80)));
    ASSERT_EQ(Selection().size(), 2);
    // ... and again once the button is up, before the user's next key.
    QCoreApplication::processEvents();
    QTest::keyClick(Port(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(Worker->RootGroup()->Items().size(), 1);
    auto *group = dynamic_cast<TBrimGroup *>(Worker->RootGroup()->Items().first());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Items(), (QList<TBrimComponent *>{a, b}));
}

// The rubber band takes the components wholly inside it, with Alt also
// those it only crosses, a locked one never; with Ctrl or Shift the press
// draws no band at all.
TEST_F(MainWindowGestures, TheRubberBandTakesWhatItHoldsOrWithAltWhatItCrossesNeverALockedOne)
{
    TBrimComponent *inside = AddButton(100, 100);
    const float w = inside->Width(), h = inside->Height();
    TBrimComponent *crossed = AddButton(100 + w + 40, 100);
    TBrimComponent *locked = AddButton(100, 100 + h + 30);
    locked->SetIsLocked(true, true);
    const QPoint from = OnPage(QPointF(80, 80));
    const QPoint to = OnPage(QPointF(crossed->Position().x() + w / 2, locked->Position().y() + h + 10));
    auto band = [&](Qt::KeyboardModifiers AMods) {
        Worker->RootGroup()->SelNone(true);
        brim::test::UserPress(Port(), Qt::LeftButton, AMods, from);
        for (int i = 1; i <= 4; ++i)
            brim::test::UserMove(Port(), from + (to - from) * i / 4);
        brim::test::UserRelease(Port(), Qt::LeftButton, AMods, to);
        return Selection();
    };
    EXPECT_EQ(band({}), QList<TBrimComponent *>{inside});
    const QList<TBrimComponent *> withAlt = band(Qt::AltModifier);
    EXPECT_EQ(withAlt.size(), 2);
    EXPECT_TRUE(withAlt.contains(inside) && withAlt.contains(crossed));
    EXPECT_TRUE(band(Qt::ControlModifier).isEmpty());
    EXPECT_TRUE(band(Qt::ShiftModifier).isEmpty());
}

// Keys pressed in the project tree act on pages, never on the components of the canvas.
// Shift or Ctrl pressed while a page name is typed does not leave the tree
// selecting ranges afterwards; with Shift held, Up and Down grow or shrink a
// range at the end the step is on.
TEST_F(MainWindowGestures, ArrowKeysSelectRangesOnlyWhileAModifierIsHeld)
{
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(Tree(), Qt::Key_Return, Qt::ControlModifier);
        if (QWidget *edit = QApplication::focusWidget(); edit && Tree()->isAncestorOf(edit) && edit != Tree())
            QTest::keyClick(edit, Qt::Key_Escape);
    }
    const QStringList ids = PageIDs();
    ASSERT_EQ(ids.size(), 4);
    auto item = [this](const QString &AID) {
        for (TBrimTreeViewItem *i : Tree()->AllItems())
            if (i->DataSource() && i->DataSource()->ID() == AID)
                return i;
        return static_cast<TBrimTreeViewItem *>(nullptr);
    };
    for (const QString &id : ids)
        ASSERT_EQ(item(id)->ParentItem(), item(ids.first())->ParentItem());
    // The rows the tree shows selected, as positions among the pages.
    auto selected = [&] {
        QList<int> rows;
        const QModelIndexList sel = Tree()->selectionModel()->selectedIndexes();
        for (int i = 0; i < ids.size(); ++i)
            if (sel.contains(Tree()->TreeModel()->IndexOf(item(ids[i]))))
                rows << i;
        return rows;
    };
    auto rowCenter = [&](int ARow) { return Tree()->visualRect(Tree()->TreeModel()->IndexOf(item(ids[ARow]))).center(); };

    // A capital letter and Ctrl+A typed into the name editor.
    ClickTreeItem(item(ids[1]));
    QTest::keyClick(Tree(), Qt::Key_F2);
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(edit && Tree()->isAncestorOf(edit));
    QTest::keyPress(edit, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(edit, Qt::Key_Control);
    QTest::keyPress(edit, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(edit, 'N', Qt::ShiftModifier);
    QTest::keyRelease(edit, Qt::Key_Shift);
    QTest::keyClicks(edit, QStringLiteral("ews"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(item(ids[1])->DataSource()->Title(), QStringLiteral("News"));
    ClickTreeItem(item(ids[2]));
    EXPECT_EQ(selected(), QList<int>{2});
    QTest::keyClick(Tree(), Qt::Key_Down);
    EXPECT_EQ(selected(), QList<int>{3}) << "a plain Down selects one page";

    // A range made by Shift+click, then Shift held again.
    ClickTreeItem(item(ids[1]));
    ASSERT_TRUE(brim::test::UserClick(Tree()->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCenter(3)));
    ASSERT_EQ(selected(), (QList<int>{1, 2, 3}));
    QTest::keyPress(Tree(), Qt::Key_Shift, Qt::ShiftModifier);
    const struct
    {
        Qt::Key Key;
        QList<int> Rows;
    } steps[] = {
        {Qt::Key_Up, {1, 2}},   // shrinks at the bottom, where the step is
        {Qt::Key_Down, {1, 2, 3}},
        {Qt::Key_Up, {1, 2}},
        {Qt::Key_Up, {1}},
        {Qt::Key_Up, {0, 1}},   // past the top end it grows upward
        {Qt::Key_Down, {1}},    // and shrinks back from the top
        {Qt::Key_Down, {1, 2}},
    };
    for (const auto &step : steps) {
        QTest::keyClick(Tree(), step.Key, Qt::ShiftModifier);
        EXPECT_EQ(selected(), step.Rows) << (step.Key == Qt::Key_Up ? "Up" : "Down");
    }
    QTest::keyRelease(Tree(), Qt::Key_Shift);
    QTest::keyClick(Tree(), Qt::Key_Down);
    EXPECT_EQ(selected(), QList<int>{3});
}

// Undoing every change since the last save takes the change mark off the
// project row as well as off the page; a change still kept leaves it on.
TEST_F(MainWindowGestures, UndoingEveryChangeTakesTheMarkOffTheProject)
{
    TBrimTreeViewItem *page = Tree()->OpenItem();
    TBrimTreeViewItem *project = Tree()->FindTreeViewItem(Window->ProjectManager()->Document()->MainModule());
    ASSERT_TRUE(page && project);
    auto state = [&] { return std::make_pair(page->IsModified(), project->IsModified()); };
    const auto marked = std::make_pair(true, true), clean = std::make_pair(false, false);
    // A button, saved with Ctrl+S.
    TBrimComponent *button = AddButton(100, 100);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(state(), marked);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_S));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state() == clean; }, 60000));

    // One change, undone.
    ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(button)));
    QTest::keyClick(Port(), Qt::Key_Right);
    ASSERT_EQ(button->X(), 101);
    EXPECT_EQ(state(), marked);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    ASSERT_EQ(button->X(), 100);
    EXPECT_EQ(state(), clean);

    // Two changes, one undone: both stay marked; the second undo clears them.
    QTest::keyClick(Port(), Qt::Key_Right);
    QTest::keyClick(Port(), Qt::Key_Down);
    ASSERT_EQ(button->Position(), QPointF(101, 101));
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    ASSERT_EQ(button->Position(), QPointF(101, 100));
    EXPECT_EQ(state(), marked) << "the first move is still a change";
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    ASSERT_EQ(button->Position(), QPointF(100, 100));
    EXPECT_EQ(state(), clean);
    // Redone, the change is back and so is the mark.
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Redo"), Qt::Key_Y));
    ASSERT_EQ(button->Position(), QPointF(101, 100));
    EXPECT_EQ(state(), marked);
}

TEST_F(MainWindowGestures, KeysInTheProjectTreeActOnPages)
{
    TBrimComponent *button = AddButton(100, 100);
    Worker->RootGroup()->SelOneItem(button);
    const QString home = PageIDs().first();
    ClickTreeItem(Tree()->OpenItem());
    EXPECT_TRUE(Selection().isEmpty());
    const QSizeF size = button->Size();
    // The open page changes with the page keys; its copy of the button stays as it was.
    auto componentsUntouched = [&] {
        ASSERT_EQ(Worker->RootGroup()->Items().size(), 1);
        EXPECT_EQ(Worker->RootGroup()->Items().first()->Position(), QPointF(100, 100));
        EXPECT_EQ(Worker->RootGroup()->Items().first()->Size(), size);
    };

    QTest::keyClick(Tree(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(PageIDs().size(), 2);
    const QString clone = PageIDs().last();
    componentsUntouched();

    QTest::keyClick(Tree(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(PageIDs(), (QStringList{clone, home}));
    componentsUntouched();
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(Tree(), k, Qt::AltModifier);
    componentsUntouched();

    QTest::keyClick(Tree(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(Tree(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(PageIDs().size(), 3);
    componentsUntouched();

    QTest::keyClick(Tree(), Qt::Key_Delete);
    EXPECT_EQ(PageIDs().size(), 2);
    componentsUntouched();

    // Back on the canvas the component keys work again.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(Worker->RootGroup()->Items().first()));
    QTest::keyClick(Port(), Qt::Key_Right);
    EXPECT_EQ(Worker->RootGroup()->Items().first()->X(), 101);
}

// The window's × at the top right quits as a desktop program's close does,
// asking first to save a changed project (Cancel keeps everything open);
// Ctrl+W closes only the project and clears the property header.
TEST_F(MainWindowGestures, TheCloseButtonQuitsAskingToSaveAndCtrlWClosesOnlyTheProject)
{
    TBrimComponent *button = AddButton(100, 100);
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(button));
    EXPECT_EQ(Window->Tx_SelComName->text(), QStringLiteral("Button"));
    EXPECT_EQ(Hint("Btn_ProjectClose"), QStringLiteral("Exit"));
    auto *closer = qobject_cast<QAbstractButton *>(Window->Control(QStringLiteral("Btn_ProjectClose")));
    ASSERT_NE(closer, nullptr);

    // The project changed: the × asks; Cancel keeps the window and the project.
    class TAnswerUI : public TProjectSilentUserInterface
    {
    public:
        int Answer = BrimResultCancel;
        QStringList Questions;
        int YesNoCancel(const QString &AText, const QString &) override
        {
            Questions << AText;
            return Answer;
        }
    };
    auto ui = std::make_shared<TAnswerUI>();
    UseProjectUI(ui);
    ASSERT_TRUE(Window->ProjectManager()->CanSave());
    brim::test::UserClick(closer, Qt::LeftButton);
    EXPECT_EQ(ui->Questions.size(), 1) << "the × asks to save";
    EXPECT_TRUE(Window->isVisible());
    ASSERT_NE(Window->ProjectManager(), nullptr) << "Cancel keeps the project open";

    // Ctrl+W closes only the project; the window stays.
    ui->Answer = BrimResultNo;
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Save"), Qt::Key_W));
    ASSERT_EQ(Window->ProjectManager(), nullptr);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->Tx_SelComName->text(), QString());

    // The × quits, with a project open as on the start page.
    Worker = OpenNewProject(QStringLiteral("Again.bl"));
    ASSERT_NE(Worker, nullptr);
    ASSERT_TRUE(closer->isVisible() && closer->isEnabled());
    auto quitting = qScopeGuard([] { AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asQuitApp); });
    brim::test::UserClick(closer, Qt::LeftButton);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asQuitApp);
}

TEST_F(MainWindowGestures, ChoosingAnOutlineRowOutOfSightScrollsTheCanvasToIt)
{
    auto *outline = qobject_cast<TOutlineTreeView *>(Window->OutlineTree());
    ASSERT_NE(outline, nullptr);
    const QRect port = Port()->rect();
    for (QPointF at : {QPointF(200, 3000), QPointF(1020, 40), QPointF(30, 5000)}) {
        SCOPED_TRACE(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y()).toStdString());
        TBrimComponent *far = AddButton(float(at.x()), float(at.y()));
        QCoreApplication::processEvents();
        if (port.contains(CenterOf(far)))
            continue; // in sight already (a wide view)
        TOutlineTreeItem *row = outline->RootItem()->FindItemByCom(far);
        ASSERT_NE(row, nullptr);
        outline->ScrollToItems({row});
        QWidget *rows = outline->ContentScollBox()->viewport();
        brim::test::UserClick(rows, Qt::LeftButton, {},
                          outline->ContentScollBox()->mapFromScene(row->LocalToAbsolute(QPointF(120, 12))));
        ASSERT_TRUE(vxtest::WaitUntil([&] { return port.contains(CenterOf(far)); }, 2000));
        EXPECT_EQ(Selection(), QList<TBrimComponent *>{far});
    }
}

// A component chosen in the outline is deleted with the Delete key there.
TEST_F(MainWindowGestures, DeleteInTheOutlineDeletesTheChosenComponent)
{
    auto *outline = qobject_cast<TOutlineTreeView *>(Window->OutlineTree());
    ASSERT_NE(outline, nullptr);
    TBrimComponent *keep = AddButton(100, 100);
    TBrimComponent *gone = AddButton(300, 100);
    QCoreApplication::processEvents();
    TOutlineTreeItem *row = outline->RootItem()->FindItemByCom(gone);
    ASSERT_NE(row, nullptr);
    outline->ScrollToItems({row});
    QWidget *rows = outline->ContentScollBox()->viewport();
    brim::test::UserClick(rows, Qt::LeftButton, {}, outline->ContentScollBox()->mapFromScene(row->LocalToAbsolute(QPointF(120, 12))));
    ASSERT_EQ(Selection(), QList<TBrimComponent *>{gone});
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Delete);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Worker->RootGroup()->Items() == QList<TBrimComponent *>{keep}; }, 60000))
        << "the keys went to " << focus->metaObject()->className();
}

// Enter on a selected component edits its text, whichever tab of the
// property panel shows: the key goes where the keyboard focus is.
TEST_F(MainWindowGestures, EnterEditsTheSelectedTextOnEveryPropertyTab)
{
    TBrimComponent *button = AddButton(200, 150);
    TFrame_PropIconNavigateBar *tabs = Window->PropPanelContainer()->SwitchBar();
    for (TPropNavigateTab *tab : {tabs->Rect_Interactive, tabs->Rect_PageLink, tabs->Rect_Property}) {
        SCOPED_TRACE(tab->objectName().toStdString());
        brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(button));
        ASSERT_EQ(Selection(), QList<TBrimComponent *>{button});
        ASSERT_TRUE(tab->isVisible());
        brim::test::UserClick(tab, Qt::LeftButton);
        brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(button));
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, Qt::Key_Return);
        TBrimTextInputer *inputer = Worker->TextInputer();
        EXPECT_TRUE(inputer->IsShown());
        if (inputer->IsShown())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_FALSE(inputer->IsShown());
    }
}

// After the in-place editor closes, with Escape or by committing, the keys
// move the selected component again without another click.
TEST_F(MainWindowGestures, KeysReachTheSelectionAfterTheInPlaceEditorCloses)
{
    TBrimComponent *button = AddButton(200, 150);
    TBrimTextInputer *inputer = Worker->TextInputer();
    // A button's editor takes several lines: Ctrl+Return commits there.
    for (const Qt::KeyboardModifiers close : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        SCOPED_TRACE(close ? "Ctrl+Return" : "Escape");
        brim::test::UserClick(Port(), Qt::LeftButton, {}, CenterOf(button));
        ASSERT_EQ(Selection(), QList<TBrimComponent *>{button});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(inputer->IsShown());
        QTest::keyClick(QApplication::focusWidget(), close ? Qt::Key_Return : Qt::Key_Escape, close);
        ASSERT_FALSE(inputer->IsShown());
        const float x = button->X();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Right);
        EXPECT_EQ(button->X(), x + 1) << "the keys went to " << focus->metaObject()->className();
        EXPECT_EQ(Selection(), QList<TBrimComponent *>{button});
    }
}

// The right click on the empty page opens its menu on the press; the release
// and the Escape go to the menu. The next click on a component selects it.
TEST_F(MainWindowGestures, AClickAfterThePageMenuSelectsAtOnce)
{
    TBrimComponent *button = AddButton(200, 150);
    QWindow *window = Window->windowHandle();
    ASSERT_NE(window, nullptr);
    const auto inWindow = [&](QPoint APortPoint) { return window->mapFromGlobal(Port()->mapToGlobal(APortPoint)); };
    QMenu *menu = Window->Menu(QStringLiteral("Pop_WorkPageContent"));
    ASSERT_NE(menu, nullptr);
    // Without the menu a click through the window selects.
    ASSERT_TRUE(brim::test::UserClickThroughWindow(Port(), Qt::LeftButton, CenterOf(button)));
    ASSERT_EQ(Selection(), QList<TBrimComponent *>{button});
    brim::test::UserClick(Port(), Qt::LeftButton, {}, OnPage(QPointF(700, 500)));
    ASSERT_TRUE(Selection().isEmpty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The press goes through the window, which opens the menu on it.
        ASSERT_TRUE(brim::test::IsUserClickable(Port(), OnPage(QPointF(700, 500))));
        const QPoint empty = inWindow(OnPage(QPointF(700, 500)));
        QTest::mousePress(window, Qt::RightButton, {}, empty);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
        QTest::mouseRelease(window, Qt::RightButton, {}, empty);
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 60000));
        ASSERT_TRUE(brim::test::UserClickThroughWindow(Port(), Qt::LeftButton, CenterOf(button)));
        EXPECT_EQ(Selection(), QList<TBrimComponent *>{button}) << "the first click selects";
        brim::test::UserClick(Port(), Qt::LeftButton, {}, OnPage(QPointF(700, 500)));
        ASSERT_TRUE(Selection().isEmpty());
    }
}

// Renaming and deleting a page are steps of Ctrl+Z and Ctrl+Y like any edit:
// the page comes back where it stood, with its components, and leaves the
// bin. The bin shows the deleted page's picture, and its hover picture goes
// when a menu or a dialog opens over it.
TEST_F(MainWindowGestures, RenamingAndDeletingAPageAreUndoneWithCtrlZ)
{
    TBrimComponent *button = AddButton(100, 100);
    ASSERT_NE(button, nullptr);
    const QString home = PageIDs().first();
    QTest::keyClick(Tree(), Qt::Key_Return, Qt::ControlModifier); // a second page, opened
    ASSERT_EQ(PageIDs().size(), 2);
    const QString second = PageIDs().last();
    if (QWidget *edit = QApplication::focusWidget(); edit && Tree()->isAncestorOf(edit) && edit != Tree())
        QTest::keyClick(edit, Qt::Key_Escape);
    TBrimTreeViewItem *homeItem = nullptr;
    for (TBrimTreeViewItem *item : Tree()->AllItems())
        if (item->DataSource() && item->DataSource()->ID() == home)
            homeItem = item;
    ASSERT_NE(homeItem, nullptr);
    ClickTreeItem(homeItem);
    ASSERT_TRUE(QTest::qWaitFor([this, home] { return Worker->CurrentPage() && Worker->CurrentPage()->ID() == home; }, 60000));
    const QString title = homeItem->DataSource()->Title();

    ASSERT_NO_FATAL_FAILURE(RenameWithF2(homeItem, QStringLiteral("Start")));
    ASSERT_EQ(homeItem->DataSource()->Title(), QStringLiteral("Start"));
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_EQ(Window->ProjectManager()->Document()->FindPageByID(home)->Title(), title) << "Ctrl+Z takes back the name";
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Redo"), Qt::Key_Y));
    EXPECT_EQ(Window->ProjectManager()->Document()->FindPageByID(home)->Title(), QStringLiteral("Start"));

    // The open page with its button goes to the bin.
    TBrimProjectTree *tree = Tree();
    for (TBrimTreeViewItem *item : tree->AllItems())
        if (item->DataSource() && item->DataSource()->ID() == home)
            ClickTreeItem(item);
    QTest::keyClick(tree, Qt::Key_Delete);
    ASSERT_EQ(PageIDs(), QStringList{second});
    auto *bin = dynamic_cast<TFrame_TrashDisplay *>(Window->ProjectManager()->TrashDisplay());
    ASSERT_NE(bin, nullptr);
    TVXSpeedButton *show = Window->MainProjectPanel()->Btn_ShowPageTrash;
    brim::test::UserClick(show, Qt::LeftButton);
    TVXListBox *list = bin->Lst_Trash();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible() && list->count() == 1; }, 60000));
    const QImage thumb = list->item(0)->data(Qt::DecorationRole).value<QImage>();
    ASSERT_FALSE(thumb.isNull());
    int inked = 0;
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x)
            if (QColor(thumb.pixel(x, y)).lightness() < 200)
                ++inked;
    EXPECT_GT(inked, 20) << "the bin shows the page's button, not a blank picture";
    // The hover picture goes when the row's menu opens over it.
    const QPoint row = list->visualItemRect(list->item(0)).center();
    ASSERT_TRUE(brim::test::UserHover(list->viewport(), row));
    ASSERT_TRUE(QTest::qWaitFor([bin] { return bin->Zoomer()->isVisible(); }, 60000)) << "hovering shows the page";
    brim::test::UserClickThroughWindow(list->viewport(), Qt::RightButton, row);
    EXPECT_TRUE(QTest::qWaitFor([bin] { return !bin->Zoomer()->isVisible(); }, 60000)) << "the picture lies over the menu";
    if (QWidget *menu = QApplication::activePopupWidget())
        menu->close();

    // Ctrl+Z in the tree brings the page back in its place, with its button.
    tree->setFocus();
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_EQ(PageIDs(), (QStringList{home, second}));
    ASSERT_TRUE(QTest::qWaitFor([this, home] { return Worker->CurrentPage() && Worker->CurrentPage()->ID() == home; }, 60000));
    ASSERT_EQ(Worker->RootGroup()->Items().size(), 1);
    EXPECT_EQ(Worker->RootGroup()->Items().first()->TypeID(), QStringLiteral("Button"));
    EXPECT_TRUE(QTest::qWaitFor([list] { return list->count() == 0; }, 60000)) << "the page left the bin";
    // Ctrl+Y deletes it again.
    ASSERT_TRUE(Worker->UndoManager()->CanRedo()) << "steps " << Worker->UndoManager()->ProjectStepCount()
                                                  << ", page header " << Worker->UndoManager()->CurrentPage()->Header()
                                                  << " of " << Worker->UndoManager()->CurrentPage()->Count();
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Redo"), Qt::Key_Y));
    EXPECT_EQ(PageIDs(), QStringList{second});
}

} // namespace
