// Undo and redo in the main window as a user meets them: every kind of edit
// made with the mouse, the keys or the property panel is taken back with
// Ctrl+Z and done again with Ctrl+Y, and again with the toolbar's Undo and
// Redo buttons; a page keeps at most 99 steps and a new edit ends what could
// be redone; each page keeps its own steps across page switches; edits in an
// opened repeater cell reach the other cells while undo is off; the status
// bar's link-flag button reaches every component of the page.
#include "PropertyEditing.h"

#include "components/basic/UBrimComExtsRepeater.h"
#include "editor/UBrimRepeaterHander.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UBrimTextInputer.h"
#include "editor/UUndo.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/FrameProjectPanel.h"
#include "navigation/UBrimProjectTree.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QMenu>
#include <QScopeGuard>

#include <functional>

namespace {

// The tests steer the window through its viewport with synthetic input and read the outcome back
// from the component tree. Checks that span an undo or redo compare IDs and the text from Page(),
// not pointers, so they hold whether a step restores the same object or builds a new one.
class MainWindowUndoTest : public brim::test::PropertyEditingFixture
{
protected:
    // The base fixture runs first, because opening a project needs what it sets up. A fatal
    // failure in here makes GoogleTest skip the test body, so the tests can rely on an open
    // project.
    void SetUp() override
    {
        PropertyEditingFixture::SetUp();
        ASSERT_NE(OpenNewProject(QStringLiteral("Undo.bl"), {QStringLiteral("--platform"), QStringLiteral("web")}),
                  nullptr);
    }

    QWidget *Port() const { return View()->viewport(); }
    QPoint At(const TControl *AControl, const QPointF &ALocal) const
    {
        // The point goes from the control's own coordinates to the scene and then to viewport
        // pixels, so it is right at whatever scroll position or zoom the view has at that moment.
        return View()->mapFromScene(AControl->LocalToAbsolute(ALocal));
    }
    QPoint CentreOf(const TControl *AControl) const
    {
        // Works for components nested in groups or cells too, since LocalToAbsolute starts from
        // the component's own coordinates. The point is a snapshot: ask again after the component
        // has moved.
        return At(AControl, QPointF(AControl->Width() / 2, AControl->Height() / 2));
    }
    void Drag(QPoint AFrom, QPoint ATo)
    {
        brim::test::UserPress(Port(), Qt::LeftButton, {}, AFrom);
        // Sends four moves between press and release, the last one exactly on ATo. Multiplying
        // before dividing keeps the rounding error from adding up: an offset of (80, 60) goes
        // through (20, 15), (40, 30) and (60, 45).
        for (int i = 1; i <= 4; ++i)
            brim::test::UserMove(Port(), AFrom + (ATo - AFrom) * i / 4);
        brim::test::UserRelease(Port(), Qt::LeftButton, {}, ATo);
    }
    void DoubleClick(QPoint APoint)
    {
        // Qt reports a double click as press, release, double click, release. The full click comes
        // first and the closing release last, so the button is not left held down for the next
        // action.
        brim::test::UserClick(Port(), Qt::LeftButton, {}, APoint);
        brim::test::UserDClick(Port(), Qt::LeftButton, {}, APoint);
        brim::test::UserRelease(Port(), Qt::LeftButton, {}, APoint);
    }
    // Set-up only: a component placed without an undo step.
    TBrimComponent *Add(const char *AType, QPointF APos)
    {
        TBrimComponent *c = W()->RootGroup()->CreateNewCom(QLatin1String(AType), APos, false, QString());
        // Takes the selection off the new component, so that in the tests it is the user's click
        // that selects.
        W()->RootGroup()->SelNone(true);
        return c;
    }
    // Set-up only: an empty page holding two buttons side by side.
    void Fresh()
    {
        TBrimGroup *root = W()->RootGroup();
        // Closes groups a previous row left open, from the innermost outwards. The limit of five
        // turns makes a group that will not close end in the assertion below instead of an endless
        // loop.
        for (int i = 0; i < 5 && W()->ActiveGroup() != root; ++i)
            W()->EndEditGroup(W()->ActiveGroup(), false, nullptr);
        ASSERT_EQ(W()->ActiveGroup(), root);
        // An open in-place editor belongs to a component that is about to be deleted, so it is
        // closed first.
        if (W()->TextInputer()->IsShown())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Nothing selected first, so that no panel holds what goes.
        root->SelNone(true);
        // Updating the selection and then running the pending events lets the panels drop the old
        // components before these are deleted below.
        W()->UpdateSelection(true);
        QCoreApplication::processEvents();
        // Walks a copy of the list, because DeleteCom2 takes items out of the group's own list
        // during the loop.
        for (TBrimComponent *c : QList<TBrimComponent *>(root->Items()))
            root->DeleteCom2(c, false, false, false);
        // Later expectations count from these places: A starts at (100, 100), so one press of
        // Right gives x = 101 and one press of Down gives y = 101.
        A = Add("Button", QPointF(100, 100));
        B = Add("Button", QPointF(320, 100));
        ASSERT_TRUE(A && B);
        // The IDs are kept as text so that a row which deletes or groups a button can still name
        // it afterwards.
        AID = A->ID();
        BID = B->ID();
    }
    // What the page holds: the group in edit, then every component with its
    // type, ID, place, size, z-order, lock and texts, groups with their members.
    static QString Describe(const TBrimGroup *AGroup)
    {
        QStringList parts;
        for (TBrimComponent *c : AGroup->Items()) {
            // A single-value arg() fills the lowest marker still open, so the order of the calls
            // must follow the numbers in the pattern. The last call fills %9 to %11 in one go, so
            // a percent sign inside a component's text is not taken for a marker.
            QString s = QStringLiteral("%1#%2 @%3,%4 %5x%6 z%7%8 size %9 '%10%11'")
                            .arg(c->TypeID(), c->ID())
                            .arg(c->X())
                            .arg(c->Y())
                            .arg(c->Width())
                            .arg(c->Height())
                            .arg(c->ZOrder())
                            .arg(c->Locked() ? QStringLiteral(" locked") : QString())
                            .arg(c->GetComponentPropValue(QStringLiteral("TextSize")).toString(),
                                 c->GetComponentPropValue(QStringLiteral("MultilineText")).toString(),
                                 c->GetComponentPropValue(QStringLiteral("Text")).toString());
            // Descends into groups, so a change to a member alters the text of the whole page, and
            // grouping shows as brackets around the members.
            if (const auto *g = dynamic_cast<const TBrimGroup *>(c))
                s += QStringLiteral(" [") + Describe(g) + QLatin1Char(']');
            parts << s;
        }
        return parts.join(QStringLiteral("; "));
    }
    QString Page() const
    {
        // The ID of the group in edit comes first, so merely opening a group already changes the
        // text, and the row that opens a group by double click depends on that. The selection is
        // not part of it and is checked separately.
        return QStringLiteral("editing %1: ").arg(W()->ActiveGroup()->ID()) + Describe(W()->RootGroup());
    }
    QStringList SelectedIDs() const
    {
        QStringList ids;
        for (TBrimComponent *c : W()->ActiveGroup()->SelItems())
            ids << c->ID();
        // Sorted, since the order in which components were selected does not matter here. A list
        // it is compared with must be sorted as well, which is what Sorted() is for.
        ids.sort();
        return ids;
    }
    // The page's components that are neither of the two buttons.
    QStringList OtherIDs() const
    {
        QStringList ids;
        // Looks at the direct items of the root group and not inside groups. After A and B are
        // grouped the result is therefore the new group's ID alone, and after a paste it is the ID
        // of the pasted button.
        for (TBrimComponent *c : W()->RootGroup()->Items())
            if (c->ID() != AID && c->ID() != BID)
                ids << c->ID();
        ids.sort();
        return ids;
    }
    static QStringList Sorted(QStringList AIDs)
    {
        AIDs.sort();
        return AIDs;
    }
    // The toolbar button shows and takes a click, or shows switched off.
    bool Offered(const char *AButton) const
    {
        QWidget *b = Window->Control(QLatin1String(AButton));
        return b && b->isVisible() && b->isEnabled();
    }
    // Not the plain opposite of Offered(): for a missing or hidden button both return false, so a
    // test that expects a switched-off button also proves that the button is on show.
    bool Refused(const char *AButton) const
    {
        QWidget *b = Window->Control(QLatin1String(AButton));
        return b && b->isVisible() && !b->isEnabled();
    }
    bool ClickTool(const char *AButton)
    {
        QWidget *b = Window->Control(QLatin1String(AButton));
        // The button's state may follow an edit with a delay, so the click waits for it. The
        // result is false when the button does not exist or stays disabled for a minute.
        return b && QTest::qWaitFor([this, AButton] { return Offered(AButton); }, 60000) &&
               brim::test::UserClick(b);
    }
    // A right click on the empty page opens its menu; a click on the entry.
    bool ChooseInPageMenu(const char *AAction)
    {
        QMenu *menu = Window->Menu(QStringLiteral("Pop_WorkPageContent"));
        QAction *entry = Window->Action(QLatin1String(AAction));
        if (!menu || !entry)
            return false;
        // The spot has to be free of components, since a right click on a component need not open
        // the page's menu.
        const QPoint empty = View()->mapFromScene(EmptySpot());
        if (!brim::test::UserClickThroughWindow(Port(), Qt::RightButton, empty) ||
            !QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000)) {
            ADD_FAILURE() << "the page menu did not open";
            return false;
        }
        // An action that is not laid out in the menu has an invalid rectangle, so this also
        // catches an entry that exists in the window but is hidden or absent here.
        if (!entry->isEnabled() || !menu->actionGeometry(entry).isValid()) {
            ADD_FAILURE() << AAction << " is not offered in the page menu";
            // Closed by hand, so that the popup does not stay over the page and catch the input
            // that follows.
            menu->close();
            return false;
        }
        const QPoint at = menu->actionGeometry(entry).center();
        // The pointer is brought onto the entry before the click, as it would be by hand.
        QTest::mouseMove(menu, at);
        brim::test::UserClick(menu, Qt::LeftButton, {}, at);
        // Returning once the menu has gone lets the caller's next key or click reach the page
        // again.
        return QTest::qWaitFor([menu] { return !menu->isVisible(); }, 60000);
    }
    // Set-up only: A and B grouped.
    TBrimGroup *GroupAB()
    {
        TBrimGroup *root = W()->RootGroup();
        // A becomes the sole selected item, B is added to it, and the two are then turned into the
        // selection that Group() works on.
        root->SelOneItem(A);
        root->AddComToSelItems(B);
        root->SelCurrentItems();
        TBrimGroup *g = W()->Group(false, QString());
        // Leaves nothing selected, so the click in the test decides what gets selected. The result
        // can be null, so callers check it.
        root->SelNone(true);
        return g;
    }

    // Fresh() sets both pointers and deletes what they pointed to the next time it runs. After a
    // step that deletes or cuts A, the tests go on with AID instead.
    TBrimComponent *A = nullptr;
    TBrimComponent *B = nullptr;
    QString AID, BID;
};

// Each kind of edit, made as a user makes it: Ctrl+Z puts the page back as it
// was and selects what the step names, Ctrl+Y makes it again; the toolbar's
// Undo and Redo do the same. After an edit Undo is offered and Redo is not.
TEST_F(MainWindowUndoTest, EveryKindOfEditIsTakenBackAndMadeAgainByKeysAndButtons)
{
    // Written by the Setup of the ungroup row and read when that row's expected selection is
    // worked out. The lambdas hold it by reference, so it has to be declared before the table.
    QString groupID;
    using TIDs = std::function<QStringList()>;
    // The expected IDs are functions and not lists, because the table is built before Fresh() has
    // made the buttons and each row gets new ones.
    const TIDs a = [this] { return QStringList{AID}; };
    const TIDs none = [] { return QStringList(); };
    const struct TRow
    {
        const char *Name;
        // Optional preparation that runs before the first snapshot, so its changes belong to the
        // starting state and not to the edit under test.
        std::function<void()> Setup;
        std::function<void()> Do;
        // A null function here or in the next field leaves the selection after that step
        // unchecked, while a function returning an empty list demands that nothing be selected.
        TIDs SelectedAfterUndo;
        TIDs SelectedAfterRedo;
    } rows[] = {
        {"moved by a drag", nullptr,
         [&] { Drag(CentreOf(A), CentreOf(A) + QPoint(80, 60)); }, a, a},
        {"sized by the frame's corner grip", nullptr,
         [&] {
             // The frame shows for a selected component, so the selection has to come before the
             // grip's position is asked for.
             ASSERT_TRUE(ClickToSelect(A));
             TBrimSelectFrame *frame = W()->SelectFrame();
             ASSERT_TRUE(frame->Visible());
             // The grip's place is given in the frame's coordinates, so the frame and not the
             // button is the control to convert from.
             const QPoint grip = At(frame, frame->GripCenter(TBrimSelectFrame::GripRB));
             Drag(grip, grip + QPoint(40, 30));
         },
         a, a},
        {"one unit wider with Alt+Right", nullptr,
         [&] {
             ASSERT_TRUE(ClickToSelect(A));
             QTest::keyClick(Port(), Qt::Key_Right, Qt::AltModifier);
         },
         a, a},
        {"text size typed into the panel", nullptr,
         [&] {
             ASSERT_TRUE(ClickToSelect(A));
             auto *size = qobject_cast<TNumberComboEdit *>(RowEditor(QStringLiteral("TextSize")));
             ASSERT_NE(size, nullptr);
             // The row may be scrolled out of the property panel, and typing as a user does needs
             // an editor that can be seen and reached.
             BringIntoView(size);
             ASSERT_TRUE(TypeInto(size->lineEdit(), QStringLiteral("30"), Qt::Key_Return));
         },
         a, a},
        {"width typed into the panel", nullptr,
         [&] {
             ASSERT_TRUE(ClickToSelect(A));
             auto *spin = qobject_cast<TVxSpinBox *>(RowEditor(QStringLiteral("Width")));
             ASSERT_NE(spin, nullptr);
             BringIntoView(spin);
             // The line edit of a Qt spin box is not publicly accessible, so it is looked up as a
             // child widget.
             ASSERT_TRUE(TypeInto(spin->findChild<QLineEdit *>(), QStringLiteral("150"), Qt::Key_Return));
         },
         a, a},
        {"text typed in place", nullptr,
         [&] {
             DoubleClick(CentreOf(A));
             // The editor must be open before typing, because the keys go to whichever widget has
             // the focus at that time.
             ASSERT_TRUE(QTest::qWaitFor([&] { return W()->TextInputer()->IsShown(); }, 60000));
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Taken back"));
             // Clicking beside the button ends the text editing. The row waits for the editor to
             // close, otherwise the next Ctrl+Z could land in the text field and undo typing
             // there.
             brim::test::UserClick(Port(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
             ASSERT_TRUE(QTest::qWaitFor([&] { return !W()->TextInputer()->IsShown(); }, 60000));
         },
         a, nullptr},
        {"added from the library", nullptr,
         [&] { ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), At(W()->RootGroup(), QPointF(520, 300)))); },
         none, [&] { return OtherIDs(); }},
        {"deleted with Delete", nullptr,
         [&] {
             ASSERT_TRUE(ClickToSelect(A));
             QTest::keyClick(Port(), Qt::Key_Delete);
         },
         a, none},
        {"cut with Ctrl+X", nullptr,
         [&] {
             ASSERT_TRUE(ClickToSelect(A));
             QTest::keyClick(Port(), Qt::Key_X, Qt::ControlModifier);
         },
         a, none},
        {"pasted with Ctrl+V", nullptr,
         [&] {
             ASSERT_TRUE(ClickToSelect(A));
             // Copying leaves the page as it was, so the change that the loop waits for comes from
             // the paste.
             QTest::keyClick(Port(), Qt::Key_C, Qt::ControlModifier);
             QTest::keyClick(Port(), Qt::Key_V, Qt::ControlModifier);
         },
         none, [&] { return OtherIDs(); }},
        {"duplicated with Ctrl+D", nullptr,
         [&] {
             ASSERT_TRUE(ClickToSelect(A));
             QTest::keyClick(Port(), Qt::Key_D, Qt::ControlModifier);
         },
         none, [&] { return OtherIDs(); }},
        {"grouped with Ctrl+G", nullptr,
         [&] {
             ASSERT_TRUE(ClickToSelect(A));
             brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, CentreOf(B));
             // Grouping needs both buttons, so the key waits until the Shift click has extended
             // the selection to two.
             ASSERT_TRUE(QTest::qWaitFor([&] { return W()->RootGroup()->SelItems().size() == 2; }, 60000));
             ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Group"), Qt::Key_G));
         },
         [&] { return Sorted({AID, BID}); }, [&] { return OtherIDs(); }},
        {"ungrouped with Ctrl+G",
         [&] {
             TBrimGroup *g = GroupAB();
             ASSERT_NE(g, nullptr);
             // Ungrouping does away with the group, so its ID is noted beforehand. The undo is
             // expected to bring back a group with this same ID.
             groupID = g->ID();
         },
         [&] {
             // With A and B inside it, the group is the one item left at the top level of the
             // page.
             TBrimComponent *g = W()->RootGroup()->Items().first();
             ASSERT_TRUE(ClickToSelect(g));
             ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_UnGroup"), Qt::Key_G));
         },
         [&] { return QStringList{groupID}; }, [&] { return Sorted({AID, BID}); }},
        {"group opened by a double click",
         [&] { ASSERT_NE(GroupAB(), nullptr); },
         [&] {
             DoubleClick(CentreOf(A));
             ASSERT_TRUE(QTest::qWaitFor([&] { return W()->ActiveGroup() != W()->RootGroup(); }, 60000));
             // The double click may also start text editing on the button under the pointer.
             // Escape ends that, so that Ctrl+Z goes to the page.
             if (W()->TextInputer()->IsShown())
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         },
         nullptr, nullptr},
        {"brought to the front with Ctrl+Shift+Up", nullptr,
         [&] {
             // A was added before B and so lies beneath it. Raising A therefore alters the z-order
             // in the snapshot.
             ASSERT_TRUE(ClickToSelect(A));
             QTest::keyClick(Port(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
         },
         a, a},
        {"locked with Ctrl+K", nullptr,
         [&] {
             ASSERT_TRUE(ClickToSelect(A));
             // The lock shows in the snapshot as the word "locked" behind the z-order, so this
             // edit is noticed although place and size stay the same.
             QTest::keyClick(Port(), Qt::Key_K, Qt::ControlModifier);
         },
         a, nullptr},
    };

    // The rows share one page and its history. Each takes back just the one step it made itself,
    // so steps left by earlier rows do no harm.
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        // A failed ASSERT returns from the function it stands in. With the body in a lambda called
        // on the spot, it ends this row and the following rows still run.
        [&] {
            // An ASSERT that fails inside Fresh(), Setup or Do returns from that function only.
            // The wrapper passes the stop on to this row.
            ASSERT_NO_FATAL_FAILURE(Fresh());
            if (row.Setup)
                ASSERT_NO_FATAL_FAILURE(row.Setup());
            const QString before = Page();
            ASSERT_NO_FATAL_FAILURE(row.Do());
            // Without this check an edit that did nothing would leave both snapshots equal, and
            // the undo and redo checks would pass without proving anything.
            ASSERT_TRUE(QTest::qWaitFor([&] { return Page() != before; }, 60000)) << "nothing changed";
            const QString after = Page();
            EXPECT_TRUE(QTest::qWaitFor([&] { return Offered("Btn_Undo") && Refused("Btn_Redo"); }, 60000))
                << "after an edit Undo is offered and Redo is not";

            ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
            ASSERT_TRUE(QTest::qWaitFor([&] { return Page() == before; }, 60000))
                << "Ctrl+Z\n  gave " << Page().toStdString() << "\n  before " << before.toStdString();
            if (row.SelectedAfterUndo)
                EXPECT_EQ(SelectedIDs(), row.SelectedAfterUndo()) << "selected after Ctrl+Z";
            // The Redo command is given time to become available before its key is pressed.
            EXPECT_TRUE(QTest::qWaitFor([&] { return Offered("Btn_Redo"); }, 60000)) << "Redo offered";
            ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Redo"), Qt::Key_Y));
            ASSERT_TRUE(QTest::qWaitFor([&] { return Page() == after; }, 60000))
                << "Ctrl+Y\n  gave " << Page().toStdString() << "\n  after " << after.toStdString();
            if (row.SelectedAfterRedo)
                EXPECT_EQ(SelectedIDs(), row.SelectedAfterRedo()) << "selected after Ctrl+Y";

            // The second round starts from the redone page, so it also shows that Ctrl+Y put the
            // step back where Undo can find it.
            ASSERT_TRUE(ClickTool("Btn_Undo"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return Page() == before; }, 60000))
                << "the Undo button gave " << Page().toStdString();
            ASSERT_TRUE(ClickTool("Btn_Redo"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return Page() == after; }, 60000))
                << "the Redo button gave " << Page().toStdString();
        }();
    }
}

// A page keeps its last 99 steps: after 100 moves with the arrow key, 99
// undos leave the first move in place and Undo is no longer offered. Two steps
// undone and a new edit made: the two cannot be redone any more, and the
// page menu's Undo and Redo take back and make again the new edit.
TEST_F(MainWindowUndoTest, APageKeepsNinetyNineStepsAndANewEditEndsTheRedo)
{
    ASSERT_NO_FATAL_FAILURE(Fresh());
    ASSERT_TRUE(ClickToSelect(A));
    const float x = A->X();
    // Every press has to count as a step of its own. If neighbouring moves were merged into one
    // step, the count of undos below would not come out.
    for (int i = 0; i < 100; ++i)
        QTest::keyClick(Port(), Qt::Key_Right);
    ASSERT_EQ(A->X(), x + 100);
    for (int i = 0; i < 99; ++i) {
        ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z)) << "undo " << i + 1;
        // The first undo (i = 0) leads from x + 100 to x + 99 and the last one (i = 98) to x + 1,
        // one unit short of the start.
        ASSERT_EQ(A->X(), x + 99 - i) << "undo " << i + 1;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return Refused("Btn_Undo"); }, 60000)) << "the first move was dropped";
    // The key is pressed although the command is switched off, and the button must stay at x + 1,
    // that is 101.
    QTest::keyClick(Port(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(A->X(), x + 1);

    // Three redos lead from x + 1 to x + 4 and the two undos after them back to x + 2. The page
    // then stands in the middle of its history, with steps both behind and ahead.
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Redo"), Qt::Key_Y));
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Redo"), Qt::Key_Y));
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Redo"), Qt::Key_Y));
    ASSERT_EQ(A->X(), x + 4);
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    ASSERT_EQ(A->X(), x + 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Offered("Btn_Redo"); }, 60000));
    // The new edit goes downwards while the earlier ones went right, so x and y tell apart which
    // step is undone or redone later.
    QTest::keyClick(Port(), Qt::Key_Down);
    ASSERT_EQ(A->Position(), QPointF(x + 2, 101));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Refused("Btn_Redo"); }, 60000)) << "nothing is left to redo";
    // Had the steps ahead survived the new edit, this would move the button to x + 3.
    QTest::keyClick(Port(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(A->Position(), QPointF(x + 2, 101));
    // The page's own menu offers the same two entries.
    ASSERT_TRUE(ChooseInPageMenu("Act_Undo"));
    // Only y goes back, from 101 to 100. An older step would have changed x instead.
    EXPECT_EQ(A->Position(), QPointF(x + 2, 100)) << "the new edit is the one taken back";
    ASSERT_TRUE(ChooseInPageMenu("Act_Redo"));
    EXPECT_EQ(A->Position(), QPointF(x + 2, 101));
}

// Each page keeps its own steps while the user goes from page to page: the
// page left is written back with its edit, and Ctrl+Z on it takes back its
// own last edit, not the other page's.
TEST_F(MainWindowUndoTest, EachPageKeepsItsOwnStepsAcrossPageSwitches)
{
    auto *tree = Window->MainProjectPanel()->findChild<TBrimProjectTree *>();
    ASSERT_NE(tree, nullptr);
    const auto pageItem = [&](const QString &APage) -> TBrimTreeViewItem * {
        // Tree items without a data source are passed over, since they have no ID to compare. Null
        // comes back when no item stands for the page.
        for (TBrimTreeViewItem *i : tree->AllItems())
            if (i->DataSource() && i->DataSource()->ID() == APage)
                return i;
        return nullptr;
    };
    const auto show = [&](const QString &APage) {
        TBrimTreeViewItem *item = pageItem(APage);
        ASSERT_NE(item, nullptr);
        // visualRect() answers in viewport coordinates, so the click is sent to the tree's
        // viewport and not to the tree itself.
        const QRect r = tree->visualRect(tree->TreeModel()->IndexOf(item));
        brim::test::UserClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        // The click starts the switch, and the window's current page tells when it is done.
        // Components looked at before that would still belong to the page being left.
        ASSERT_TRUE(QTest::qWaitFor([&] { return W()->CurrentPage() && W()->CurrentPage()->ID() == APage; }, 60000));
    };
    // Looks up the page's single component anew at every call, since after a page switch the
    // pointers taken earlier may no longer be good. Null means that the page holds none or
    // several.
    const auto only = [&] { return W()->RootGroup()->Items().size() == 1 ? W()->RootGroup()->Items().first() : nullptr; };

    const QString home = W()->CurrentPage()->ID();
    ASSERT_NO_FATAL_FAILURE(Fresh());
    // One button is left on the page, as only() requires.
    W()->RootGroup()->DeleteCom2(B, false, false, false);
    ASSERT_TRUE(ClickToSelect(A));
    QTest::keyClick(Port(), Qt::Key_Right);
    ASSERT_EQ(A->X(), 101);

    // A second page, opened by Ctrl+Return in the tree, with a button moved down.
    QStringList before;
    // Notes the IDs known so far, so that the page made next can be recognised as the one not in
    // the list.
    for (TBrimTreeViewItem *i : tree->AllItems())
        if (i->DataSource())
            before << i->DataSource()->ID();
    brim::test::UserClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualRect(tree->TreeModel()->IndexOf(pageItem(home))).center());
    QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    // The new item may open an editor for its name inside the tree. Escape closes it, so that it
    // does not swallow later keys. If the focus is on the tree itself or elsewhere, no key is
    // sent.
    if (QWidget *edit = QApplication::focusWidget(); edit && tree->isAncestorOf(edit) && edit != tree)
        QTest::keyClick(edit, Qt::Key_Escape);
    QString second;
    // The new page is the item that holds page data and was not there before. The type check
    // leaves out other kinds of nodes.
    for (TBrimTreeViewItem *i : tree->AllItems())
        if (i->DataSource() && i->DataSource()->NodeDataType() == ndtPageData && !before.contains(i->DataSource()->ID()))
            second = i->DataSource()->ID();
    ASSERT_FALSE(second.isEmpty());
    ASSERT_NO_FATAL_FAILURE(show(second));
    TBrimComponent *other = Add("Button", QPointF(100, 100));
    ASSERT_TRUE(ClickToSelect(other));
    // This page's step changes y and the first page's step changed x, so taking back the wrong
    // page's step would show at once.
    QTest::keyClick(Port(), Qt::Key_Down);
    ASSERT_EQ(other->Y(), 101);

    // Back on the first page: its button where it was left; Ctrl+Z moves it back.
    ASSERT_NO_FATAL_FAILURE(show(home));
    ASSERT_NE(only(), nullptr);
    EXPECT_EQ(only()->Position(), QPointF(101, 100)) << "the page was written back with its edit";
    // The page was reached by a click in the tree. Clicking on its empty part brings the keyboard
    // back to the page before Ctrl+Z.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    ASSERT_NE(only(), nullptr);
    EXPECT_EQ(only()->Position(), QPointF(100, 100));

    // The second page's step is still its own.
    ASSERT_NO_FATAL_FAILURE(show(second));
    ASSERT_NE(only(), nullptr);
    // The undo on the first page must not have touched this one, so its button is still one unit
    // down.
    EXPECT_EQ(only()->Position(), QPointF(100, 101));
    brim::test::UserClick(Port(), Qt::LeftButton, {}, View()->mapFromScene(EmptySpot()));
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    ASSERT_NE(only(), nullptr);
    EXPECT_EQ(only()->Position(), QPointF(100, 100));
    // The redo shows that the step also survived both switches in a form that can be made again.
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Redo"), Qt::Key_Y));
    ASSERT_NE(only(), nullptr);
    EXPECT_EQ(only()->Position(), QPointF(100, 101));
}

// A button and a shape turned into a repeater with the toolbar's button: in
// the cell opened by a double click, a text size typed into the panel, a move
// with the arrow keys and a change of stacking on the button reach the button
// of every other cell (each keeps its place in its own cell), and the shape
// deleted there goes from every cell. Undo is not offered while the cell is
// open, and is again once Escape has closed it.
TEST_F(MainWindowUndoTest, EditsInAnOpenedRepeaterCellReachTheOtherCells)
{
    // The hook is static and would outlive the test. The guard sets it back to null on every way
    // out, an early return from a failed ASSERT included.
    TBrimRepeater::SetTipsProc([](const QString &) { return false; });
    auto noTips = qScopeGuard([] { TBrimRepeater::SetTipsProc(nullptr); });
    ASSERT_NO_FATAL_FAILURE(Fresh());
    W()->RootGroup()->DeleteCom2(B, false, false, false);
    TBrimComponent *shape = Add("Shape", QPointF(100, 150));
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(ClickToSelect(A));
    brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, CentreOf(shape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->RootGroup()->SelItems().size() == 2; }, 60000));
    ASSERT_TRUE(ClickTool("Btn_TransToRepeater"));
    TBrimRepeater *rep = nullptr;
    // The conversion may finish after the click, so the page is searched repeatedly until a
    // repeater turns up among its items.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (TBrimComponent *c : W()->RootGroup()->Items())
            if (auto *r = dynamic_cast<TBrimRepeater *>(c))
                rep = r;
        return rep != nullptr;
    }, 60000));
    THander *hander = W()->SelectFrame()->Hander();
    ASSERT_NE(hander, nullptr);
    for (int i = 0; i < 2; ++i) {
        // The number of cells is taken anew in each turn, so each of the two clicks must add at
        // least one. Starting from one cell, that gives the three or more asserted below.
        const auto cells = rep->Cells().size();
        // The button for adding cells may be hidden while the repeater is laid out again after the
        // previous click.
        ASSERT_TRUE(QTest::qWaitFor([&] { return hander->Visible() && hander->VertBtn()->Visible(); }, 60000));
        ASSERT_TRUE(brim::test::UserClick(Port(), Qt::LeftButton, {}, CentreOf(hander->VertBtn())));
        ASSERT_TRUE(QTest::qWaitFor([&] { return rep->Cells().size() > cells; }, 60000));
    }
    ASSERT_GE(rep->Cells().size(), 3);
    // The button and the shape of a cell, wherever the cell holds them.
    const auto inCell = [](TBrimGroup *ACell, const char *AType) -> TBrimComponent * {
        // Searches depth first and returns the first component of the type. It is a std::function
        // because a lambda cannot call itself by name, and the references it holds are good since
        // it runs before inCell returns.
        std::function<TBrimComponent *(TBrimGroup *)> find = [&](TBrimGroup *g) -> TBrimComponent * {
            for (TBrimComponent *c : g->Items()) {
                if (c->TypeID() == QLatin1String(AType))
                    return c;
                if (auto *sub = dynamic_cast<TBrimGroup *>(c))
                    if (TBrimComponent *found = find(sub))
                        return found;
            }
            return nullptr;
        };
        return find(ACell);
    };
    TBrimRepeaterItem *first = rep->Cells()[0];
    TBrimComponent *button = inCell(first, "Button");
    ASSERT_NE(button, nullptr);
    const int before = button->GetComponentPropValue(QStringLiteral("TextSize")).toInt();

    DoubleClick(CentreOf(button));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rep->EditingItem() == first; }, 60000));
    if (W()->TextInputer()->IsShown())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Opening the cell may or may not leave the button selected. It is clicked only if needed, as
    // a further click so soon after the double click could have an effect of its own.
    if (W()->ActiveGroup()->SelItems() != QList<TBrimComponent *>{button})
        brim::test::UserClick(Port(), Qt::LeftButton, {}, CentreOf(button));
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->ActiveGroup()->SelItems() == QList<TBrimComponent *>{button}; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Refused("Btn_Undo"); }, 60000)) << "no undo inside an opened cell";

    auto *size = qobject_cast<TNumberComboEdit *>(RowEditor(QStringLiteral("TextSize")));
    ASSERT_NE(size, nullptr);
    BringIntoView(size);
    // The value typed must differ from the present one, or no edit would take place: a button at
    // 30 gets 32, any other gets 30.
    const int typed = before == 30 ? 32 : 30;
    ASSERT_TRUE(TypeInto(size->lineEdit(), QString::number(typed), Qt::Key_Return));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->GetComponentPropValue(QStringLiteral("TextSize")).toInt() == typed; }, 60000));
    // The edited cell is part of the loop as well, so one pass covers both the edit and its
    // copies.
    for (TBrimRepeaterItem *cell : rep->Cells()) {
        TBrimComponent *b = inCell(cell, "Button");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetComponentPropValue(QStringLiteral("TextSize")).toInt(), typed) << "cell " << rep->Cells().indexOf(cell);
    }

    const QPointF at = button->Position();
    QTest::keyClick(Port(), Qt::Key_Right);
    QTest::keyClick(Port(), Qt::Key_Right);
    // The distance is not checked, only that the button has left its old place. The loop below
    // then compares the other cells with wherever it went.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->Position() != at; }, 60000)) << "the button moves in its cell";
    for (TBrimRepeaterItem *cell : rep->Cells()) {
        TBrimComponent *b = inCell(cell, "Button");
        ASSERT_NE(b, nullptr);
        // Positions count from the parent, so equal numbers mean the same place within each cell
        // and not the same place on the page.
        EXPECT_EQ(b->Position(), button->Position()) << "cell " << rep->Cells().indexOf(cell);
    }

    // Each key once the window offers its command for the selection.
    const auto stackKey = [&](const char *AAction, Qt::Key AKey) {
        // Waiting for the action matters between the two calls: the first change of order can
        // alter which of the commands is available.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window->Action(QLatin1String(AAction))->isEnabled(); }, 60000)) << AAction;
        QTest::keyClick(Port(), AKey, Qt::ControlModifier | Qt::ShiftModifier);
    };
    ASSERT_NO_FATAL_FAILURE(stackKey("Act_BringToFront", Qt::Key_Up));
    // The button and the shape are numbered 0 and 1, so 1 puts the button on top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->ZOrder() == 1; }, 60000));
    ASSERT_NO_FATAL_FAILURE(stackKey("Act_SendToBack", Qt::Key_Down));
    const auto order = [&](TBrimGroup *ACell) {
        QStringList types;
        // The cell may hold its components in a further group, so the order is read from the
        // button's direct parent.
        TBrimGroup *holder = inCell(ACell, "Button")->ParentGroup();
        for (TBrimComponent *c : holder->Items())
            types << c->TypeID();
        return types;
    };
    // Items run from back to front, so the first entry is the rearmost component.
    ASSERT_EQ(order(first).first(), QStringLiteral("Button")) << "Ctrl+Shift+Down sends the button to the back";
    for (TBrimRepeaterItem *cell : rep->Cells())
        EXPECT_EQ(order(cell), order(first)) << "cell " << rep->Cells().indexOf(cell);

    // The shape deleted in the opened cell goes from every cell.
    TBrimComponent *cellShape = inCell(first, "Shape");
    ASSERT_NE(cellShape, nullptr);
    brim::test::UserClick(Port(), Qt::LeftButton, {}, CentreOf(cellShape));
    // Delete acts on the selection, so it has to hold the shape alone. Otherwise the key would
    // remove the button that the later checks still use.
    ASSERT_TRUE(QTest::qWaitFor([&] { return W()->ActiveGroup()->SelItems() == QList<TBrimComponent *>{cellShape}; }, 60000));
    QTest::keyClick(Port(), Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inCell(first, "Shape") == nullptr; }, 60000));
    for (TBrimRepeaterItem *cell : rep->Cells())
        EXPECT_EQ(inCell(cell, "Shape"), nullptr) << "cell " << rep->Cells().indexOf(cell);

    QTest::keyClick(Port(), Qt::Key_Z, Qt::ControlModifier);
    // Neither the deletion just made nor the earlier text size may be taken back while the cell is
    // open.
    EXPECT_EQ(inCell(first, "Shape"), nullptr) << "Ctrl+Z does nothing here";
    EXPECT_EQ(button->GetComponentPropValue(QStringLiteral("TextSize")).toInt(), typed);

    // One Escape may not be enough to leave the cell, so up to three are pressed, and none after
    // it has closed.
    for (int i = 0; i < 3 && rep->EditingItem(); ++i)
        QTest::keyClick(Port(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rep->EditingItem(); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Offered("Btn_Undo"); }, 60000)) << "undo is back once the cell is closed";
}

// The status bar's link-flag button shows or hides the link, remark and
// interaction flags of every component of the page, inside groups too.
TEST_F(MainWindowUndoTest, TheLinkFlagButtonReachesEveryFlagOfEveryComponent)
{
    ASSERT_NO_FATAL_FAILURE(Fresh());
    // This button stays outside the group, so the page has components at the top level as well as
    // inside a group.
    TBrimComponent *third = Add("Button", QPointF(100, 300));
    ASSERT_NE(third, nullptr);
    TBrimGroup *group = GroupAB();
    ASSERT_NE(group, nullptr);
    // Gives the three buttons a remark, so that the remark flag has something to stand for.
    for (TBrimComponent *c : {A, B, third})
        c->SetRemarkText(QStringLiteral("Remark of %1").arg(c->ID()));
    const auto flags = [&](TBrimComponent *c) {
        return QList<bool>{c->LinkFlagVisible(), c->RemarkFlagVisible(), c->InteractiveFlagVisible()};
    };
    auto *button = qobject_cast<TVXSpeedButton *>(Window->Control(QStringLiteral("Btn_ShowComLinksFlag")));
    ASSERT_NE(button, nullptr);
    // These options belong to the whole application. The guard restores them even when an ASSERT
    // ends the test early, so later tests start from the same settings.
    const bool shownAtStart = GetAppOption()->Worker.IsShowComLinkFlag;
    const bool targetsAtStart = GetAppOption()->Worker.IsShowComInteractiveTargetFlag;
    auto keep = qScopeGuard([&] {
        GetAppOption()->Worker.IsShowComLinkFlag = shownAtStart;
        GetAppOption()->Worker.IsShowComInteractiveTargetFlag = targetsAtStart;
    });
    // Two turns cover both directions from either starting state. If the flags are shown at first,
    // the first turn expects all of them hidden and the second all of them shown again.
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        const bool was = W()->IsShowComLinkFlag();
        ASSERT_TRUE(QTest::qWaitFor([button] { return brim::test::IsUserClickable(button, button->rect().center()); }, 60000));
        ASSERT_TRUE(brim::test::UserClick(button));
        ASSERT_TRUE(QTest::qWaitFor([&] { return W()->IsShowComLinkFlag() == !was; }, 60000));
        const QList<bool> expected{!was, !was, !was};
        // The list needs one element type, so the group is cast to the base class that the buttons
        // already have.
        for (TBrimComponent *c : {static_cast<TBrimComponent *>(group), A, B, third})
            EXPECT_EQ(flags(c), expected) << c->ID().toStdString();
    }
}

} // namespace
