// What the main window does around editing in progress: saving ends an open
// component editor first, hand-pan waits for a handle drag, and the project
// events speak in full sentences.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "app/UMultiInstanceService.h"
#include "components/basic/UBrimComExtsGraffiti.h"
#include "components/basic/UGraffitiEditor.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/UDialogForm.h"
#include "editor/UBrimCurvedLineAdjuster.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/VxAction.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "pcommon/pages/UProjectEvents.h"
#include "properties/FramePageProperty.h"
#include "properties/UPropPanelContainer.h"
#include "vx/VxTestUtil.h"
#include "vx/VxWait.h"

#include <QApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixture for tests that act on a shown main window through its widgets, keys and pointer. It adds
// a project UI whose save-as answer a test can set, and it resets the process-wide hooks that a
// test may have replaced.
class MainWindowEditingGuardsTest : public brim::test::MainWindowFixture
{
protected:
    // The base fixture goes first because the project UI and the window are set up through it. The
    // window is shown last, so each test starts with a visible window whose view can map points
    // and take keys.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UI = std::make_shared<brim::test::TSaveAsProjectUI>();
        UseProjectUI(UI);
        ShowWindow(1400, 900);
    }
    void TearDown() override
    {
        // The manager and the process hooks outlive a single test, so a faked handle or validator
        // left here would reach the next one. They are reset before the base fixture takes its own
        // part down.
        FreeMultiInstanceManager();
        TProcessTools::ResetProcs();
        TProcessTools::SetMainWindowHandle(0);
        MainWindowFixture::TearDown();
    }
    // Gives null if the page work view is not a graphics view, so callers rely on that cast
    // holding.
    QGraphicsView *View() const { return qobject_cast<QGraphicsView *>(Window->PageWorkView()); }
    // Keys go where the keyboard focus is, as they would for the user.
    QWidget *KeyTarget() const { return QApplication::focusWidget() ? QApplication::focusWidget() : View(); }
    // Goes from the control's own coordinates to the scene and then to pixels of the viewport. The
    // result is therefore meant for events sent to View()->viewport(), not to the view itself.
    QPoint ViewPoint(TControl *AControl, const QPointF &ALocal) const
    {
        return View()->mapFromScene(AControl->LocalToAbsolute(ALocal));
    }

    // Kept by the test as well as handed to the window, so that SaveName can be filled in after
    // SetUp, just before the save-as that asks for it.
    std::shared_ptr<brim::test::TSaveAsProjectUI> UI;
};

TEST_F(MainWindowEditingGuardsTest, SavingClosesTheGraffitiEditorAndKeepsItsStrokes)
{
    TBrimPageWorker *w = OpenNewProject(QStringLiteral("Graffiti.bl"));
    ASSERT_NE(w, nullptr);
    // The path and, below, the component's ID are copied as strings now, because they are what
    // finds the same project and component again after the close and reopen.
    const QString file = Window->ProjectManager()->FileName();
    auto *graffiti = dynamic_cast<TBrimGraffiti *>(Window->InsertComFromLibrary(QStringLiteral("Graffiti"), true, 0, 0));
    ASSERT_NE(graffiti, nullptr);
    const QString id = graffiti->ID();
    QApplication::processEvents();

    // A double click on the selected graffiti opens its drawing editor.
    const QPoint centre = ViewPoint(graffiti, QPointF(graffiti->Width() / 2, graffiti->Height() / 2));
    brim::test::UserDClick(View()->viewport(), Qt::LeftButton, {}, centre);
    // The release ends the double click, so the stroke below starts from a fresh press.
    brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, centre);
    // The cast gives null both when no editor opened and when an editor of another type did, so
    // one check covers both.
    auto *editor = dynamic_cast<TGraffitiCanvas *>(w->GetCurrentComEditor());
    ASSERT_NE(editor, nullptr) << "the double click opens the editor";

    // One stroke across the drawing surface.
    TGraffitiSurface *surface = editor->Surface();
    brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, ViewPoint(surface, QPointF(20, 20)));
    // Five moves, with x at 40, 60, 80, 100 and 120 and y at 20 + x / 2, that is 40, 50, 60, 70
    // and 80. The last one lands on (120, 80), where the button is released.
    for (int x = 40; x <= 120; x += 20)
        QTest::mouseMove(View()->viewport(), ViewPoint(surface, QPointF(x, 20 + x / 2)));
    brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, ViewPoint(surface, QPointF(120, 80)));
    // A lower bound, because how many of the press, moves and release become points is not what is
    // tested here. Three are enough to tell a stroke from a single click.
    ASSERT_GE(editor->Points().size(), 3) << "the stroke reached the editor";
    // This baseline gives the later check its meaning: points found in the component after the
    // save can only have arrived since this line.
    ASSERT_TRUE(graffiti->PointList().isEmpty()) << "the component has nothing until the editor closes";

    // The toolbar's save button, with the editor still open.
    QWidget *save = Window->Control(QStringLiteral("Btn_Save"));
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled());
    brim::test::UserClick(save, Qt::LeftButton);
    EXPECT_EQ(w->GetCurrentComEditor(), nullptr) << "saving ends the drawing";
    EXPECT_FALSE(graffiti->PointList().isEmpty());

    // What was written holds the stroke.
    ASSERT_TRUE(Window->CloseProject(false));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    auto *back = dynamic_cast<TBrimGraffiti *>(Window->PageWorker()->RootGroup()->GetComByID(id, true));
    ASSERT_NE(back, nullptr);
    EXPECT_GE(back->PointList().size(), 3);
}

TEST_F(MainWindowEditingGuardsTest, HandPanWaitsWhileAnArrowHandleIsDragged)
{
    TBrimPageWorker *w =
        OpenNewProject(QStringLiteral("Pan.bl"), {QStringLiteral("--platform"), QStringLiteral("web"),
                                                   QStringLiteral("--size"), QStringLiteral("1000x4000")});
    ASSERT_NE(w, nullptr);
    TBrimComponent *arrow = Window->InsertComFromLibrary(QStringLiteral("Arrow"), true, 0, 0);
    ASSERT_NE(arrow, nullptr);
    QApplication::processEvents();
    TCurvedLineAdujster *adjuster = w->ArrowCurveAdjuster();
    // The adjuster supplies the handle position used below, so it has to exist and be shown before
    // any point is taken from it.
    ASSERT_TRUE(adjuster && adjuster->IsShown()) << "the selected arrow shows its handles";

    // The space key pans where the pointer rests: inside the page, away from
    // the arrow (over the arrow it would open the arrow's text instead).
    const QPoint end = ViewPoint(adjuster, adjuster->EndPoint());
    const QPoint rest = View()->viewport()->rect().center() + QPoint(200, 200);
    // The resting point is an offset in viewport pixels, so it is mapped back to the scene to
    // prove that it misses the arrow.
    ASSERT_FALSE(arrow->AbsoluteRect().contains(View()->mapToScene(rest)));
    // A key event carries no pointer position, so the real cursor is moved to where the pan should
    // happen. Focus then goes to the view so that KeyTarget() picks it.
    QCursor::setPos(View()->viewport()->mapToGlobal(rest));
    View()->setFocus();
    QApplication::processEvents();

    brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, end);
    // Proves that the press caught the end handle. Without it the check that no pan starts could
    // pass simply because no handle drag was going on.
    ASSERT_EQ(adjuster->DragType(), DgEndPoint);
    QTest::mouseMove(View()->viewport(), end + QPoint(30, 20));
    QTest::keyPress(KeyTarget(), Qt::Key_Space);
    EXPECT_FALSE(w->IsDragging()) << "hand-pan must not take over a handle drag";
    // The focus staying on the view shows that the space key did not open a text editor in the
    // middle of the drag.
    EXPECT_EQ(QApplication::focusWidget(), View());
    QTest::keyRelease(KeyTarget(), Qt::Key_Space);
    brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, end + QPoint(30, 20));
    // The handle drag has to be over here, or the second half would repeat the first case instead
    // of showing the contrast.
    ASSERT_EQ(adjuster->DragType(), DgNone);

    // Without a drag the same key pans.
    QTest::keyPress(KeyTarget(), Qt::Key_Space);
    EXPECT_TRUE(w->IsDragging());
    EXPECT_FALSE(adjuster->HitTest()) << "the handles let the pan through";
    QTest::keyRelease(KeyTarget(), Qt::Key_Space);
    EXPECT_FALSE(w->IsDragging());
    EXPECT_TRUE(adjuster->HitTest());
}

// With no project open the editing and project keys do nothing: no project
// appears, nothing asks and the window stays.
TEST_F(MainWindowEditingGuardsTest, EditingAndProjectKeysDoNothingWithoutAProject)
{
    ASSERT_EQ(Window->ProjectManager(), nullptr);
    Window->activateWindow();
    // Key shortcuts depend on the window being active, so the test stops here if it is not;
    // otherwise the keys could do nothing for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    bool asked = false;
    // Set up before the first key, since a modal dialog would run its own event loop and hold the
    // test up. The handler notes the dialog and closes it, so the loop goes on and the failure is
    // reported.
    vxtest::WhenModal([&asked](QWidget *dialog) {
        asked = true;
        dialog->close();
    });
    struct Key
    {
        Qt::Key Code;
        Qt::KeyboardModifiers Mods;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    for (const Key &k : {Key{Qt::Key_G, ctrl}, Key{Qt::Key_G, ctrlShift}, Key{Qt::Key_Z, ctrl}, Key{Qt::Key_Y, ctrl},
                         Key{Qt::Key_Up, ctrlShift}, Key{Qt::Key_Down, ctrlShift}, Key{Qt::Key_S, ctrl},
                         Key{Qt::Key_S, ctrlShift}}) {
        QTest::keyClick(KeyTarget(), k.Code, k.Mods);
        // Runs what the key may have queued, so that a delayed effect is seen in this round and
        // blamed on the right key.
        QCoreApplication::processEvents();
        EXPECT_EQ(Window->ProjectManager(), nullptr) << QKeySequence(k.Code | k.Mods).toString().toStdString();
        // Having no page worker and having one without a current page both count as no page.
        EXPECT_EQ(Window->PageWorker() ? Window->PageWorker()->CurrentPage() : nullptr, nullptr);
        EXPECT_FALSE(asked) << QKeySequence(k.Code | k.Mods).toString().toStdString();
        EXPECT_TRUE(Window->isVisible());
    }
}

TEST_F(MainWindowEditingGuardsTest, SaveAsOntoAProjectOpenElsewhereNamesIt)
{
    ASSERT_NE(OpenNewProject(QStringLiteral("Mine.bl")), nullptr);
    const QString other = NewProject(QStringLiteral("Theirs.bl"));
    ASSERT_FALSE(other.isEmpty());
    // Another instance (handle 4242) has that file open.
    TProcessTools::ValidateProc = [](qint64 h) { return h == 4242; };
    TMultiInstanceManager *m =
        CreateMultiInstanceManager(QStringLiteral("guards") + QString::number(QCoreApplication::applicationPid()));
    // The order matters: the other project is recorded while the process poses as handle 4242,
    // then the handle changes to 1. From then on the window under test is a different instance
    // from the one holding the file.
    TProcessTools::SetMainWindowHandle(4242);
    m->SetOpenProject(other);
    TProcessTools::SetMainWindowHandle(1);

    UI->SaveName = other;
    QStringList shown;
    // The label texts are collected before the dialog is closed, because they are read from its
    // live child widgets.
    vxtest::WhenModal([&shown](QWidget *dialog) {
        for (QLabel *l : dialog->findChildren<QLabel *>())
            shown << l->text();
        dialog->close();
    });
    // "Save as" from the main menu, as the user picks it.
    QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
    brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
    QAction *entry = Window->Action(QStringLiteral("Act_ProjectSaveAs"));
    ASSERT_TRUE(entry->isEnabled());
    // A menu gives no valid rectangle for an action it does not hold, so this also proves that the
    // entry is in this menu.
    const QRect r = main->actionGeometry(entry);
    ASSERT_TRUE(r.isValid());
    QTest::mouseMove(main, r.center());
    brim::test::UserClick(main, Qt::LeftButton, {}, r.center());
    // Waits for both the collected text and the end of the dialog, so that the checks run after
    // the save-as has been turned down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty() && !QApplication::activeModalWidget(); }, 60000));
    const QString text = shown.join(QLatin1Char('\n'));
    // The message names the project without its folder or extension, so Theirs.bl appears as
    // Theirs.
    EXPECT_TRUE(text.contains(QStringLiteral("Theirs is already open in another instance of Brimlake.")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("%s")));
    // The open project keeps its own file name, which shows that the save-as did not go through.
    EXPECT_NE(Window->ProjectManager()->FileName(), other);
}

TEST_F(MainWindowEditingGuardsTest, ApplyingWithNothingTickedStoresTheCanvasAndCountsAsApplied)
{
    TBrimPageWorker *w = OpenNewProject(QStringLiteral("Props.bl"));
    ASSERT_NE(w, nullptr);
    TBrimComponent *button = Window->InsertComFromLibrary(QStringLiteral("Button"), true, 0, 0);
    ASSERT_NE(button, nullptr);
    TBrimPage *page = w->CurrentPage();
    // The property area's apply event with no property ticked (its Apply
    // button stays disabled then, so other callers are the ones to ask).
    TFrame_PageProperty *frame = Window->PropPanelContainer()->PagePropertyPanel()->Frame();
    ASSERT_TRUE(frame && frame->FOnApply);
    // Starts as false, so a true after the call can only have been set by the handler.
    bool applied = false;
    frame->FOnApply(TPageProperties(), TPageProps(), false, applied);
    EXPECT_TRUE(applied);
    bool stored = false;
    // A std::function is used because the walk calls itself. It visits every element at any depth,
    // and once a match is found the flag stays true. An element without the attribute yields an
    // empty string, which does not match.
    std::function<void(pugi::xml_node)> find = [&](pugi::xml_node n) {
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            stored = stored || QString::fromUtf8(c.attribute("controlID").value()) == button->ID();
            find(c);
        }
    };
    find(page->PageDocument()->ControlsData());
    EXPECT_TRUE(stored) << "the canvas is written into the page first";
}

// A size ticked, typed and applied to this page in the page panel shows on
// the canvas at once: the open page is stored first and shown again after.
TEST_F(MainWindowEditingGuardsTest, AnAppliedPageSizeShowsOnTheCanvasAtOnce)
{
    TBrimPageWorker *w =
        OpenNewProject(QStringLiteral("Sized.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
    ASSERT_NE(w, nullptr);
    TBrimComponent *button = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 10, 10);
    ASSERT_NE(button, nullptr);
    // A click on an empty spot of the page brings up the page's panel.
    const QSizeF before = w->Content()->Size();
    QGraphicsView *view = w->scene()->views().first();
    const QPoint empty = view->mapFromScene(w->Content()->LocalToAbsolute(QPointF(300, 300)));
    ASSERT_TRUE(brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, empty));
    TFrame_PageProperty *frame = Window->PropPanelContainer()->PagePropertyPanel()->Frame();
    ASSERT_NE(frame, nullptr);
    BRIM_WAIT_TRUE(frame->isVisible() && frame->Chk_Size->isVisible(), 10000);
    // A hundred more than the current width, so the target always differs from what is shown and
    // an apply that did nothing would fail.
    const int width = qRound(before.width()) + 100;
    // A click toggles the box, so it is clicked only when it is not ticked yet.
    if (!frame->Chk_Size->isChecked()) {
        ASSERT_TRUE(brim::test::UserClick(frame->Chk_Size));
    }
    ASSERT_TRUE(frame->Chk_Size->isChecked());
    ASSERT_TRUE(brim::test::UserClick(frame->Rb_CurrentPage));
    BRIM_WAIT_TRUE(frame->Spn_W->isVisible(), 10000);
    ASSERT_TRUE(brim::test::UserClick(frame->Spn_W));
    // Selects the old number so that the typed digits replace it; otherwise they would be added to
    // it.
    QTest::keyClick(frame->Spn_W, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(frame->Spn_W, QString::number(width));
    // Also shows that the box accepted the whole number, without cutting it to its range.
    ASSERT_EQ(frame->Spn_W->value(), width);
    ASSERT_TRUE(brim::test::UserClick(frame->Btn_Apply));

    // The page's document must have the new width as soon as the click returns, while the canvas
    // below is given time to follow.
    EXPECT_EQ(w->CurrentPage()->PageDocument()->PageSize().width(), width);
    BRIM_WAIT_TRUE(qRound(w->Content()->Width()) == width, 10000);
    // What was on the canvas is still there.
    ASSERT_EQ(w->RootGroup()->Items().size(), 1);
    EXPECT_EQ(w->RootGroup()->Items().first()->ID(), button->ID());
}

// A page size applied to all pages asks first; No changes no page and not
// the editor's size, but what is on the canvas has been written into the page.
TEST_F(MainWindowEditingGuardsTest, NoToApplyingToAllPagesChangesNothingButKeepsTheCanvas)
{
    TBrimPageWorker *w =
        OpenNewProject(QStringLiteral("AllPages.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
    ASSERT_NE(w, nullptr);
    QGraphicsView *view = w->scene()->views().first();
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Button"), view->mapFromScene(w->Content()->LocalToAbsolute(QPointF(40, 40)))));
    ASSERT_EQ(w->RootGroup()->Items().size(), 1);
    const QString id = w->RootGroup()->Items().first()->ID();
    TBrimPage *page = w->CurrentPage();
    // Two sizes are remembered, the page's own and the project's default for pages, because
    // applying to all pages could change either one.
    const QSize pageSize = page->PageDocument()->PageSize();
    const QSize projectSize = w->ProjectParams().FDefaultPageSize;
    const QPoint empty = view->mapFromScene(w->Content()->LocalToAbsolute(QPointF(500, 500)));
    ASSERT_TRUE(brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, empty));
    TFrame_PageProperty *frame = Window->PropPanelContainer()->PagePropertyPanel()->Frame();
    ASSERT_NE(frame, nullptr);
    BRIM_WAIT_TRUE(frame->isVisible() && frame->Chk_Size->isVisible(), 10000);
    if (!frame->Chk_Size->isChecked())
        ASSERT_TRUE(brim::test::UserClick(frame->Chk_Size));
    ASSERT_TRUE(brim::test::UserClick(frame->Rb_AllPages));
    BRIM_WAIT_TRUE(frame->Spn_W->isVisible(), 10000);
    ASSERT_TRUE(brim::test::UserClick(frame->Spn_W));
    QTest::keyClick(frame->Spn_W, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(frame->Spn_W, QString::number(pageSize.width() + 100));
    QStringList asked;
    // Set up before Apply is clicked, since the question blocks until it is answered. A failed
    // ASSERT in here leaves only this handler, not the test.
    vxtest::WhenModal([&asked](QWidget *AQuestion) {
        auto *q = qobject_cast<TFrmDialogBase *>(AQuestion);
        ASSERT_NE(q, nullptr);
        asked << q->Title();
        // Only labels that are visible and have text are kept, so the checks below see what the
        // user would read.
        for (QLabel *l : q->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty())
                asked << l->text();
        ASSERT_NE(q->ButtonNo(), nullptr);
        brim::test::UserClick(q->ButtonNo(), Qt::LeftButton);
    });
    BRIM_WAIT_TRUE(frame->Btn_Apply->isEnabled(), 10000);
    ASSERT_TRUE(brim::test::UserClick(frame->Btn_Apply));
    BRIM_WAIT_TRUE(!asked.isEmpty() && !QApplication::activeModalWidget(), 60000);
    // The title is matched as a whole entry of the list, while the two sentences are searched for
    // in the joined text, so it does not matter how they are spread over the labels.
    EXPECT_TRUE(asked.contains(QStringLiteral("Prompt"))) << asked.join(u'|').toStdString();
    const QString text = asked.join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("These changes will apply to all pages of this project. You cannot undo this action.")) &&
                text.contains(QStringLiteral("Are you sure you want to continue?")))
        << text.toStdString();
    // After No, the page's stored size, the project's default and the width on the canvas must
    // each be as they were.
    EXPECT_EQ(page->PageDocument()->PageSize(), pageSize);
    EXPECT_EQ(w->ProjectParams().FDefaultPageSize, projectSize);
    EXPECT_EQ(qRound(w->Content()->Width()), pageSize.width());
    bool stored = false;
    std::function<void(pugi::xml_node)> find = [&](pugi::xml_node n) {
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            stored = stored || QString::fromUtf8(c.attribute("controlID").value()) == id;
            find(c);
        }
    };
    // The project has not been saved or closed, so finding the button's ID in the page's data
    // shows that Apply itself wrote the canvas there, even though the answer was No.
    find(page->PageDocument()->ControlsData());
    EXPECT_TRUE(stored) << "the canvas is written into the page before the question";
}

} // namespace
