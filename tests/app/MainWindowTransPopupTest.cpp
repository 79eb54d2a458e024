// The main window's "Convert to popup panel": the action converts a
// convertible selection, and a selection with a component that cannot go
// into a popup gets the warning and stays as it was.
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/basic/UBrimPopupPanel.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "interactions/UBrimInteractiveTypes.h"
#include "interactions/UBrimLinksData.h"
#include "support/UserInput.h"
#include "dialogs/UDialogForm.h"
#include "libs/vxlib/kit/VxAction.h"
#include "navigation/UBrimProjectTree.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "support/TestSupport.h"
#include "vx/VxTestUtil.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMenu>
#include <QPushButton>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every test here starts on a fresh project whose page worker is kept in Worker. Components go
// straight into the root group through Add. A conversion is then started by triggering the action,
// by calling the window or by clicking the menu entry, and judged by what the root group holds
// afterwards.
class MainWindowTransPopupTest : public brim::test::MainWindowFixture
{
protected:
    // The base set-up runs first and the project is opened on top of it. A failed assertion here
    // makes GoogleTest skip the test body, so the tests use Worker and its root group without
    // checking them again.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Worker = OpenNewProject(QStringLiteral("Popup.bl"));
        ASSERT_NE(Worker, nullptr);
        ASSERT_NE(Worker->RootGroup(), nullptr);
    }
    // Creates the component directly in the root group, without a mouse. The result may be null,
    // so callers that go on to use it assert it first.
    TBrimComponent *Add(const char *AType, QPointF APos)
    {
        return Worker->RootGroup()->CreateNewCom(QLatin1String(AType), APos, false, QString());
    }
    // The text of the next message box, answered with Return.
    static void CaptureAlert(QString *AText)
    {
        // To be called before the code that opens the box, as the handler only runs once a modal
        // widget is up. It writes through AText at that later time, so the caller's string has to
        // live until then.
        vxtest::WhenModal([AText](QWidget *w) {
            QStringList texts;
            for (QLabel *l : w->findChildren<QLabel *>())
                texts << l->text();
            *AText = texts.join(QLatin1Char('\n'));
            // The labels are read before this key press, since answering the box may take its
            // widgets away.
            QTest::keyClick(w, Qt::Key_Return);
        });
    }

    TBrimPageWorker *Worker = nullptr;
};

TEST_F(MainWindowTransPopupTest, ActionConvertsTheSelection)
{
    TAcrossAction *action = Window->Action(QStringLiteral("Act_TranstoPopupPanel"));
    ASSERT_NE(action, nullptr);
    TBrimRootGroup *root = Worker->RootGroup();
    TBrimComponent *a = Add("Shape", QPointF(40, 40));
    TBrimComponent *b = Add("Shape", QPointF(140, 90));
    ASSERT_TRUE(a && b);
    // Emptied first so that the selection is exactly the two shapes, whatever creating them may
    // have selected.
    root->SelNone(false);
    root->AddComToSelItems(a);
    root->AddComToSelItems(b);
    const int before = root->Items().size();
    action->trigger();
    // Two shapes leave the root group and one panel arrives: with 2 items before, 1 remains. This
    // is an assertion because last() below must not be called on an empty list.
    ASSERT_EQ(root->Items().size(), before - 1);
    TBrimComponent *panel = root->Items().last();
    EXPECT_EQ(panel->TypeID(), QStringLiteral("PopupPanel"));
    // The new panel takes over the selection, and neither converted shape remains in it.
    EXPECT_EQ(root->SelItems(), QList<TBrimComponent *>{panel});
}

TEST_F(MainWindowTransPopupTest, ASelectedPopupGetsTheWarningAndNothingChanges)
{
    TBrimRootGroup *root = Worker->RootGroup();
    TBrimComponent *shape = Add("Shape", QPointF(40, 40));
    TBrimComponent *popup = Add("PopupPanel", QPointF(300, 40));
    ASSERT_TRUE(shape && popup);
    root->SelNone(false);
    root->AddComToSelItems(shape);
    root->AddComToSelItems(popup);
    const int before = root->Items().size();
    QString shown;
    // Armed before the call below, which brings up the warning that has to be answered.
    CaptureAlert(&shown);
    // Called directly rather than through the action so that its result can be checked: null means
    // that no panel was made.
    EXPECT_EQ(Window->RunTransToPopupPanel(), nullptr);
    EXPECT_TRUE(shown.contains(QStringLiteral("Cannot convert current component to pop-up panel.")))
        << shown.toStdString();
    EXPECT_EQ(root->Items().size(), before);
    // The item count alone would not show the shape moving elsewhere while something else took its
    // place, so its parent is checked too.
    EXPECT_EQ(shape->ParentGroup(), static_cast<TBrimGroup *>(root));
}

// Several components selected with the mouse go into a popup panel through
// their own menu: a right click on one of them or in the gap between them
// keeps the whole selection and opens the components' menu.
TEST_F(MainWindowTransPopupTest, TheMenuOfASelectionConvertsAllOfIt)
{
    auto *view = qobject_cast<QGraphicsView *>(Window->PageWorkView());
    ASSERT_NE(view, nullptr);
    // Turns a point in a component's own coordinates into a scene point and then into a viewport
    // point. QGraphicsView maps to viewport coordinates, which is why the clicks below go to
    // view->viewport() and not to the view itself.
    auto pointOf = [view](TBrimComponent *ACom, QPointF ALocal) {
        return view->mapFromScene(ACom->LocalToAbsolute(ALocal));
    };
    enum TWhere { OnAComponent, InTheGap };
    // Both passes share one page, so each has to remove its panel at the end before the next
    // places its shapes at the same spot.
    for (TWhere where : {OnAComponent, InTheGap}) {
        SCOPED_TRACE(where == OnAComponent ? "on a component" : "in the gap");
        TBrimRootGroup *root = Worker->RootGroup();
        TBrimComponent *a = Add("Shape", QPointF(60, 60));
        ASSERT_NE(a, nullptr);
        // Placed from the right edge of the first shape, which leaves a gap whatever the default
        // size is. If the first shape spans 60 to 160, this one goes to 360 and the gap point used
        // below lies at 260.
        TBrimComponent *b = Add("Shape", QPointF(a->BoundsRect().right() + 200, 60));
        ASSERT_NE(b, nullptr);
        // Copied while the shape is still in the root group, because the check after the
        // conversion looks it up by ID and not through the pointer.
        const QString idA = a->ID();
        const QPointF centre(a->Width() / 2, a->Height() / 2);
        root->SelNone(true);
        // A plain click selects the first shape and a Shift click adds the second. The wait for
        // two selected items keeps the right click from arriving before the selection is complete.
        ASSERT_TRUE(brim::test::UserClick(view->viewport(), Qt::LeftButton, {}, pointOf(a, centre)));
        ASSERT_TRUE(brim::test::UserClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, pointOf(b, centre)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->SelItems().size() == 2; }, 60000));
        const int before = root->Items().size();

        const QPoint at = where == OnAComponent ? pointOf(b, centre)
                                                : pointOf(a, QPointF(a->Width() + 100, a->Height() / 2));
        // Checks the test's own aim: the point must hit the second shape in one pass and nothing
        // in the other, or the right click would not exercise the case named in the trace.
        ASSERT_EQ(root->GetTopZOrderCom(view->mapToScene(at), true), where == OnAComponent ? b : nullptr);
        QMenu *menu = Window->Menu(QStringLiteral("Pop_coms"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(brim::test::UserClickThroughWindow(view->viewport(), Qt::RightButton, at));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
        EXPECT_EQ(root->SelItems().size(), 2) << "the press keeps the selection";
        QAction *entry = Window->Action(QStringLiteral("Act_TranstoPopupPanel"));
        ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled());
        // The entry's rectangle is taken from the menu once it is visible, and its centre is
        // clicked as a user would.
        brim::test::UserClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->Items().size() == before - 1; }, 60000));
        TBrimComponent *panel = root->Items().last();
        EXPECT_EQ(panel->TypeID(), QStringLiteral("PopupPanel"));
        EXPECT_EQ(root->GetComByID(idA, false), nullptr) << "the components went into the panel";
        // Leaves the panel as the whole selection and deletes it, so that the next pass finds the
        // page without it.
        root->SelNone(true);
        root->SelOneItem(panel);
        root->DeleteSelComs(false);
    }
}

// "Convert to image" on a menu whose items lead nowhere yet: a group of the
// picture and one hot spot over each item, each keeping its item's link.
TEST_F(MainWindowTransPopupTest, AMenuBecomesAPictureWithAHotSpotPerItem)
{
    auto *view = qobject_cast<QGraphicsView *>(Window->PageWorkView());
    ASSERT_NE(view, nullptr);
    TBrimRootGroup *root = Worker->RootGroup();
    TBrimComponent *menuCom = Add("Menu", QPointF(60, 60));
    ASSERT_NE(menuCom, nullptr);
    // The conversion replaces the component, so from then on it is found by its ID and menuCom is
    // not used again.
    const QString id = menuCom->ID();
    root->SelNone(true);
    const QPoint at = view->mapFromScene(menuCom->LocalToAbsolute(QPointF(8, 8)));
    ASSERT_TRUE(brim::test::UserClickThroughWindow(view->viewport(), Qt::RightButton, at));
    QMenu *menu = Window->Menu(QStringLiteral("Pop_coms"));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 60000));
    // The item areas as the shown menu has laid them out.
    QList<QRectF> areas;
    // Read before the conversion, while the menu still has its links. Links with an empty area are
    // left out because the hot spots are matched one to one with this list.
    for (const auto &l : menuCom->LinkList()->Items) {
        EXPECT_TRUE(l->TargetPageID().isEmpty()) << "no item leads anywhere yet";
        if (!IsEmptyAreaRect(l->Area.Coords))
            areas << l->Area.Coords;
    }
    ASSERT_GT(areas.size(), 1) << "the menu has a link per item";
    QAction *entry = Window->Action(QStringLiteral("Act_TransToImg"));
    ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled());
    brim::test::UserClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    TBrimComponent *result = nullptr;
    // Each poll stores the latest lookup in result. The wait goes on while the ID finds nothing or
    // still finds the menu, and ends when another component answers to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (result = root->GetComByID(id, false)) && result->TypeID() != QStringLiteral("Menu"); }, 60000));

    auto *group = dynamic_cast<TBrimGroup *>(result);
    ASSERT_NE(group, nullptr) << result->TypeID().toStdString();
    // The picture comes first and the hot spots follow in link order. With 5 areas the group holds
    // 6 items, and area 0 belongs to item 1, hence the i + 1 below.
    ASSERT_EQ(group->Items().size(), areas.size() + 1);
    EXPECT_EQ(group->Items().first()->TypeID(), QStringLiteral("Image"));
    for (int i = 0; i < areas.size(); ++i) {
        TBrimComponent *spot = group->Items()[i + 1];
        EXPECT_EQ(spot->TypeID(), QStringLiteral("HotSpot")) << i;
        EXPECT_EQ(spot->BoundsRect(), areas[i]) << i;
    }
}

// A popup's change of animation curve reaches the interactions already aimed
// at it on the open page, and only those.
TEST_F(MainWindowTransPopupTest, APopupsCurveReachesTheInteractionsAimedAtIt)
{
    auto *popup = dynamic_cast<TBrimPopupPanelBase *>(Add("PopupPanel", QPointF(300, 40)));
    ASSERT_NE(popup, nullptr);
    TBrimComponent *button = Add("Shape", QPointF(40, 40));
    TBrimComponent *other = Add("Shape", QPointF(40, 200));
    const QString command = QStringLiteral("Change Visibility");
    const QString curve = QStringLiteral("AniInterpolation");
    // Gives the source's first entry a click target that points at the other component by ID. The
    // curve starts as linear so that a later change to bounce can be told apart.
    auto aim = [&](TBrimComponent *ASource, TBrimComponent *ATarget) {
        TInteractiveTarget *t =
            ASource->EntryList()->Items[0]->CreateNewTarget(QStringLiteral("atClick"), ATarget->ID(), true).Target;
        t->CommandItems.AssignParam(command, curve, int(aiLinear));
        return t;
    };
    TInteractiveTarget *atPopup = aim(button, popup);
    // The control case: this interaction aims at the button, so the popup's change must leave it
    // linear.
    TInteractiveTarget *atOther = aim(other, button);
    popup->SetAniInterpoationType(aiBounce);
    // Read straight after the setter with no wait, so the interactions have to be updated within
    // that call.
    EXPECT_EQ(atPopup->CommandItems.GetCmdParamValue(command, curve).toInt(), int(aiBounce));
    EXPECT_EQ(atOther->CommandItems.GetCmdParamValue(command, curve).toInt(), int(aiLinear));
}

// "Convert to image" on a group asks first: No leaves the group as it was;
// Yes puts a picture with the group's ID in its place, and Undo brings the
// group back.
TEST_F(MainWindowTransPopupTest, AGroupBecomesAPictureOnlyAfterYes)
{
    TBrimRootGroup *root = Worker->RootGroup();
    TBrimComponent *a = Add("Shape", QPointF(40, 40));
    TBrimComponent *b = Add("Shape", QPointF(200, 40));
    root->SelNone(false);
    root->AddComToSelItems(a);
    root->AddComToSelItems(b);
    root->SelCurrentItems();
    TBrimComponent *group = Worker->Group(true, QString());
    ASSERT_NE(group, nullptr);
    const QString id = group->ID();
    // Runs one whole conversion with the given answer. A failed check inside returns from this
    // lambda only, not from the test, so the caller checks the page itself.
    auto convert = [this](bool AYes, QString *AAsked) {
        vxtest::WhenModal([AYes, AAsked](QWidget *w) {
            for (QLabel *l : w->findChildren<QLabel *>())
                *AAsked += l->text();
            auto *dlg = qobject_cast<TFrm_Dialog *>(w);
            QPushButton *button = dlg ? (AYes ? dlg->ButtonYes() : dlg->ButtonNo()) : nullptr;
            // Any other modal widget is simply closed, so an unexpected one cannot keep the test
            // waiting.
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            else
                w->close();
        });
        QMenu *menu = Window->Menu(QStringLiteral("Pop_coms"));
        menu->popup(Window->mapToGlobal(QPoint(300, 300)));
        QTRY_VERIFY(menu->isVisible());
        QAction *entry = Window->Action(QStringLiteral("Act_TransToImg"));
        ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled());
        brim::test::UserClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        // The caller reads the page next, so both the question and the menu have to be gone first.
        QTRY_VERIFY(!QApplication::activeModalWidget() && !menu->isVisible());
    };
    QString asked;
    convert(false, &asked);
    EXPECT_TRUE(asked.contains(QStringLiteral("to image, all the interactions and links of the child components will be lost.")))
        << asked.toStdString();
    // Compares pointers: after No, the very same group must still be the only item.
    ASSERT_EQ(root->Items(), QList<TBrimComponent *>{group});
    EXPECT_EQ(group->TypeID(), QStringLiteral("__group__"));

    // The handler appends to the text, so the first question has to be cleared out.
    asked.clear();
    convert(true, &asked);
    ASSERT_EQ(root->Items().size(), 1);
    TBrimComponent *picture = root->Items().first();
    EXPECT_EQ(picture->TypeID(), QStringLiteral("Image"));
    EXPECT_EQ(picture->ID(), id);
    EXPECT_EQ(root->SelItems(), QList<TBrimComponent *>{picture});

    QWidget *undo = Window->Control(QStringLiteral("Btn_Undo"));
    ASSERT_TRUE(QTest::qWaitFor([undo] { return undo->isEnabled(); }, 60000));
    brim::test::UserClick(undo, Qt::LeftButton, {}, undo->rect().center());
    // The size is tested before first() is called, so the poll copes with a list that is empty for
    // a moment. The group is then recognised by type and ID, not by its old pointer.
    ASSERT_TRUE(QTest::qWaitFor([root] { return root->Items().size() == 1 && root->Items().first()->TypeID() == QStringLiteral("__group__"); }, 60000));
    EXPECT_EQ(root->Items().first()->ID(), id);
}

} // namespace
