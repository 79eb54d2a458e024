// The main window with an open project: Backspace and Esc on the canvas and
// in text fields, the single-letter component keys, and the answers to the
// project's page events.
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "components/basic/UBrimBasicComs.h"
#include "navigation/UBrimProjectTree.h"
#include "properties/UBrimPropConsts.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UAppRuntimeOptions.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"
#include "editor/UBrimTextInputer.h"

#include <QApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <pugixml.hpp>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Searches the page's stored control tree depth first, so a control nested inside others is found
// as well. It reads the page's document and not the canvas, which lets PageEvents tell a saved
// component from one that is only on screen. The id of the starting node itself is not compared.
bool DocumentHasControl(TBrimPage *APage, const QString &AID)
{
    // The lambda calls itself, so it needs a named std::function captured by reference; with auto
    // it could not refer to itself here.
    std::function<bool(pugi::xml_node)> find = [&](pugi::xml_node n) {
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            // pugixml gives an empty string for a missing attribute, so a node without controlID
            // does not match a real id, yet its children are still searched.
            if (QString::fromUtf8(c.attribute("controlID").value()) == AID || find(c))
                return true;
        }
        return false;
    };
    return find(APage->PageDocument()->ControlsData());
}

// Answers the next modal window with Escape and keeps the texts it showed.
class TModalCatcher : public QObject
{
public:
    QStringList Texts;
    // Goes up on each timer tick that finds a modal window, so a result of 1 also means that the
    // first close was enough.
    int Count = 0;
    TModalCatcher()
    {
        // A modal window runs its own event loop while the test's code waits inside the call that
        // opened it. The timer still fires in that loop, so the catcher has to exist before the
        // action is triggered.
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m)
                return;
            ++Count;
            // The texts are read before the window is closed, while its labels are sure to exist.
            for (QLabel *l : m->findChildren<QLabel *>())
                Texts << l->text();
            m->close();
        });
        FTimer.start();
    }

private:
    QTimer FTimer;
};

// Gives each test a shown window with the new project Keys.bl open and Worker pointing at its page
// editor. The helpers work on whichever group is active, so they follow the test into a group that
// is being edited.
class MainWindowKeysTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow(0, 0);
        Worker = OpenNewProject(QStringLiteral("Keys.bl"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use Worker
        // without checking it again.
        ASSERT_NE(Worker, nullptr);
        Project = Dir.filePath(QStringLiteral("Keys.bl"));
        QApplication::processEvents();
    }
    // Both settings live outside the window and would carry over into the next test. They are
    // reset here because a failed ASSERT leaves a test body before its own last lines.
    void TearDown() override
    {
        GetAppOption()->IsUseSingleLetterShortcut = false;
        TAppRuntimeOptions::SetProperties(QStringLiteral("isLinkDraging"), false);
        MainWindowFixture::TearDown();
    }
    // Leaves the new shape as the one selected, so after two calls only the second is selected;
    // tests that need both call SelAll.
    TBrimComponent *AddShape(QPointF APos)
    {
        TBrimComponent *c = Worker->ActiveGroup()->CreateNewCom(QStringLiteral("Shape"), APos, true, QString());
        Worker->ActiveGroup()->SelOneItem(c);
        return c;
    }
    QGraphicsView *View() const { return qobject_cast<QGraphicsView *>(Window->PageWorkView()); }
    // Counts the active group only, so two results can be compared only while the same group stays
    // active.
    int Count() const { return Worker->ActiveGroup()->Items().size(); }
    void FocusCanvas()
    {
        // The canvas tests send their keys to the view, and processing events lets the focus
        // change take effect first.
        View()->setFocus();
        QApplication::processEvents();
    }

    QString Project;
    TBrimPageWorker *Worker = nullptr;
};

TEST_F(MainWindowKeysTest, BackspaceInATextFieldNeverDeletesComponents)
{
    AddShape(QPointF(20, 20));
    const int before = Count();
    // The parent lies inside the main window, so the field shares the window's key handling, and
    // Qt deletes it with that parent.
    auto *edit = new QLineEdit(Window->Control(QStringLiteral("Lay_Output")));
    edit->setText(QStringLiteral("abc"));
    edit->show();
    edit->setFocus();
    QApplication::processEvents();
    // Without the focus in the field, the key press would prove nothing about text fields.
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    // The shape is still selected, so Backspace had something it could have deleted.
    EXPECT_EQ(Worker->ActiveGroup()->SelItems().size(), 1);
}

TEST_F(MainWindowKeysTest, BackspaceOnTheCanvasDeletesTheSelectionInOneUndoStep)
{
    AddShape(QPointF(20, 20));
    AddShape(QPointF(120, 20));
    Worker->ActiveGroup()->SelAll();
    const int before = Count();
    FocusCanvas();
    QTest::keyClick(View(), Qt::Key_Backspace);
    EXPECT_EQ(Count(), before - 2);
    // One step brings both back.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Count(), before);
}

// Sets up three things Esc can end at once: a selected shape, a group being edited and full
// screen. Each press may end only the innermost one left, so the outer states are checked again
// after each key.
TEST_F(MainWindowKeysTest, EscapeClearsTheSelectionThenEndsTheGroupEditThenLeavesFullScreen)
{
    TBrimComponent *a = AddShape(QPointF(20, 20));
    TBrimComponent *b = AddShape(QPointF(120, 20));
    Worker->ActiveGroup()->SelAll();
    TBrimGroup *group = Worker->Group(true, QString());
    ASSERT_NE(group, nullptr);
    Worker->EditGroup(group, true, nullptr);
    ASSERT_EQ(Worker->ActiveGroup(), group);
    // Selecting a gives the first Esc something to clear inside the group.
    group->SelOneItem(a);
    Q_UNUSED(b);
    Window->Action(QStringLiteral("Act_FullScreen"))->trigger();
    ASSERT_TRUE(Window->IsFullScreen());
    FocusCanvas();

    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_TRUE(group->SelItems().isEmpty());
    EXPECT_EQ(Worker->ActiveGroup(), group);
    EXPECT_TRUE(Window->IsFullScreen());

    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_NE(Worker->ActiveGroup(), group);
    EXPECT_TRUE(Window->IsFullScreen());

    // The group that was left comes back selected: one more Esc clears that.
    if (!Worker->ActiveGroup()->SelItems().isEmpty()) {
        QTest::keyClick(View(), Qt::Key_Escape);
        EXPECT_TRUE(Worker->ActiveGroup()->SelItems().isEmpty());
        EXPECT_TRUE(Window->IsFullScreen());
    }
    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_FALSE(Window->IsFullScreen());
}

TEST_F(MainWindowKeysTest, EscapeWhileALinkIsDraggedDoesNothing)
{
    AddShape(QPointF(20, 20));
    Window->Action(QStringLiteral("Act_FullScreen"))->trigger();
    // The flag is set by hand in place of a real drag. Its key is a plain string, so the spelling
    // must be the same wherever it is set.
    TAppRuntimeOptions::SetProperties(QStringLiteral("isLinkDraging"), true);
    FocusCanvas();
    QTest::keyClick(View(), Qt::Key_Escape);
    // Without the flag, the first Esc would have cleared this selection, as the test above shows.
    EXPECT_EQ(Worker->ActiveGroup()->SelItems().size(), 1);
    EXPECT_TRUE(Window->IsFullScreen());
    TAppRuntimeOptions::SetProperties(QStringLiteral("isLinkDraging"), false);
    Window->Action(QStringLiteral("Act_FullScreen"))->trigger();
}

TEST_F(MainWindowKeysTest, SingleLetterAddsAComponentOnlyWhenSwitchedOn)
{
    FocusCanvas();
    const QPoint inView = View()->viewport()->rect().center();
    // Puts the pointer over the middle of the canvas before the letter is typed.
    QCursor::setPos(View()->viewport()->mapToGlobal(inView));
    const int before = Count();
    QTest::keyClick(View(), Qt::Key_B);
    EXPECT_EQ(Count(), before);

    GetAppOption()->IsUseSingleLetterShortcut = true;
    QTest::keyClick(View(), Qt::Key_B);
    ASSERT_EQ(Count(), before + 1);
    EXPECT_EQ(Worker->ActiveGroup()->SelItems().size(), 1);
    EXPECT_EQ(Worker->ActiveGroup()->SelItems().first()->TypeID(), QStringLiteral("Button"));

    // Typed into a text field it is a letter.
    auto *edit = new QLineEdit(Window->Control(QStringLiteral("Lay_Output")));
    edit->show();
    edit->setFocus();
    QApplication::processEvents();
    // The option is still on, so only the focus decides here: the count stays at before + 1 and
    // the field receives the letter.
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(Count(), before + 1);
    EXPECT_EQ(edit->text(), QStringLiteral("b"));
}

// Takes one shape through the page events in an order that matters: the save has to come before
// the reload, which would otherwise find no shape in the document. Comparing pointers shows
// whether the component was kept or built anew, while the id finds it in both cases.
TEST_F(MainWindowKeysTest, PageEvents)
{
    TBrimPage *page = Worker->CurrentPage();
    TBrimComponent *shape = AddShape(QPointF(20, 20));
    const QString id = shape->ID();

    // Renaming refreshes texts only: the components on the canvas stay.
    Window->DoProjectPageChangeEvent(page, PmRename);
    EXPECT_EQ(Worker->ActiveGroup()->Items().size(), Count());
    EXPECT_TRUE(Worker->RootGroup()->GetComByID(id, true) == shape);

    // Opening the page that is current does not reload it, and clears the selection.
    Window->DoProjectPageChangeEvent(page, PmNone);
    EXPECT_TRUE(Worker->RootGroup()->GetComByID(id, true) == shape);
    EXPECT_TRUE(Worker->RootGroup()->SelItems().isEmpty());

    // Save writes the canvas into the page's document.
    Window->DoProjectPageChangeEvent(page, PmOnlySave);
    EXPECT_TRUE(DocumentHasControl(page, id));

    // Reload builds the canvas again from the document.
    Window->DoProjectPageChangeEvent(page, PmReload);
    EXPECT_NE(Worker->RootGroup()->GetComByID(id, true), nullptr);
    // The same id now belongs to another object. The old pointer is only compared from here on,
    // not followed.
    EXPECT_FALSE(Worker->RootGroup()->GetComByID(id, true) == shape);

    // Removing the page that is shown clears the editor.
    Window->DoProjectPageChangeEvent(page, PmRemove);
    EXPECT_EQ(Worker->CurrentPage(), nullptr);
}

TEST_F(MainWindowKeysTest, GridKeysSwitchShowingAndSnappingEachOnItsOwn)
{
    TBrimWorkerParams *params = Worker->Params();
    // A reference, so each check in the loop reads the current option; a copy would keep the
    // values from before the first key.
    const TWorkerData &o = GetAppOption()->Worker;
    // The table holds absolute states that count from both settings being off: show gives on/off,
    // snap on/on, show off/on, snap off/off, snap off/on, show on/on.
    ASSERT_FALSE(params->IsShowGrid());
    ASSERT_FALSE(params->IsSnapToGrid());
    FocusCanvas();
    const Qt::KeyboardModifiers show = Qt::ControlModifier;
    const Qt::KeyboardModifiers snap = Qt::ControlModifier | Qt::ShiftModifier;
    // Each key switches its own setting only; hiding the grid keeps snapping.
    const struct
    {
        Qt::KeyboardModifiers Mods;
        bool Shown, Snapping;
    } steps[] = {
        {show, true, false}, {snap, true, true}, {show, false, true},
        {snap, false, false}, {snap, false, true}, {show, true, true},
    };
    int n = 0;
    for (const auto &step : steps) {
        ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Export"), Qt::Key_Comma, step.Mods)) << n;
        EXPECT_EQ(params->IsShowGrid(), step.Shown) << n;
        EXPECT_EQ(params->IsSnapToGrid(), step.Snapping) << n;
        // Each setting is kept in the editor's parameters and in the application options, and both
        // must change with the key.
        EXPECT_EQ(o.IsShowGrid, step.Shown) << n;
        EXPECT_EQ(o.IsSnapToGrid, step.Snapping) << n;
        ++n;
    }
}

TEST_F(MainWindowKeysTest, OpenActionRefusesAZipFile)
{
    const QString zip = Dir.filePath(QStringLiteral("Keys.zip"));
    // The copy has the content of a real project, so only its extension can be the reason for the
    // refusal.
    ASSERT_TRUE(QFile::copy(Project, zip));
    // Supplies the file name in place of a file dialog. The lambda holds its own copy of the path.
    Window->OnAskOpenFileName = [zip] { return zip; };
    TModalCatcher catcher;
    Window->Action(QStringLiteral("Act_ProjectOpen"))->trigger();
    EXPECT_EQ(catcher.Count, 1);
    // Compares only the first 20 characters of the message, so whatever follows them may differ.
    EXPECT_TRUE(catcher.Texts.join(QLatin1Char(' ')).contains(MessageStrs[msgProjectExtensionError].left(20)))
        << catcher.Texts.join(QLatin1Char('|')).toStdString();
    // The project that was open stays open.
    ASSERT_NE(Window->ProjectManager(), nullptr);
    EXPECT_EQ(Window->ProjectManager()->FileName(), QFileInfo(Project).absoluteFilePath());
}

// Keys a user types over the canvas: Space over a selected label edits it in
// place, Space over the empty page drags the canvas by hand until it is
// released, and "/" puts the keys into the component search.
TEST_F(MainWindowKeysTest, SpaceEditsTheLabelUnderThePointerOrDragsTheCanvasAndSlashSearches)
{
    QGraphicsView *view = View();
    // Goes from page coordinates to scene coordinates and then to view pixels, which the mouse
    // helpers expect.
    const QPoint drop = view->mapFromScene(Worker->RootGroup()->LocalToAbsolute(QPointF(60, 80)));
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Label"), drop));
    ASSERT_EQ(Worker->ActiveGroup()->SelItems().size(), 1);
    TBrimComponent *label = Worker->ActiveGroup()->SelItems().first();
    ASSERT_EQ(label->TypeID(), QStringLiteral("Label"));
    const QPoint onLabel =
        view->mapFromScene(label->LocalToAbsolute(QPointF(label->Width() / 2, label->Height() / 2)));
    ASSERT_TRUE(brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, onLabel));
    ASSERT_EQ(Worker->ActiveGroup()->SelItems(), QList<TBrimComponent *>{label});
    QCursor::setPos(view->viewport()->mapToGlobal(onLabel));
    // Keys go to whichever widget has the focus after the click, as they would for a user.
    QWidget *keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Worker->TextInputer() && Worker->TextInputer()->isVisible(); }, 60000));
    EXPECT_FALSE(Worker->IsDragging());
    // The focus is asked for again, since the text editor may have taken it from the earlier
    // widget.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Worker->TextInputer()->isVisible(); }, 60000));

    // Over the empty page: the hand drag lasts while Space is held.
    const QPoint empty = view->mapFromScene(Worker->RootGroup()->LocalToAbsolute(QPointF(250, 400)));
    // The click on the empty page drops the label from the selection, so Space no longer has a
    // label to edit.
    ASSERT_TRUE(brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, empty));
    ASSERT_TRUE(Worker->ActiveGroup()->SelItems().isEmpty());
    QCursor::setPos(view->viewport()->mapToGlobal(empty));
    keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    // Press and release are sent apart because keyClick would send both at once and leave no
    // moment to see the drag.
    QTest::keyPress(keys, Qt::Key_Space);
    EXPECT_TRUE(Worker->IsDragging());
    EXPECT_FALSE(Worker->TextInputer()->isVisible());
    QTest::keyRelease(keys, Qt::Key_Space);
    EXPECT_FALSE(Worker->IsDragging());

    // "/" hands the keys to the search of the components shown at the left.
    QTest::keyClicks(keys, QStringLiteral("/"));
    QWidget *search = Window->Control(QStringLiteral("Edt_SearchCom"));
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([search] {
        QWidget *f = QApplication::focusWidget();
        // The focus may land on a child of the search box, so both the box and its descendants
        // count.
        return f && (f == search || search->isAncestorOf(f));
    }, 60000));
}

} // namespace
