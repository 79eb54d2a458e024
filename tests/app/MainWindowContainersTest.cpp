// Stack panels and composite combo boxes in the main window: a link point
// dragged over a stack panel shows the item under its button and the old
// one again afterwards; the assist toolbar's buttons reorder the items; a
// combo box from the library opens its list for editing on Return, a click
// picks a row, and the in-place editor writes the rows as one undo step.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "components/basic/UBrimCompositeComs.h"
#include "components/basic/UBrimStackPanel.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimTextInputer.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "editor/tools/UBrimLinks.h"
#include "editor/tools/UComAssistToolbar.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UBrimLakeOptions.h"
#include "support/TestSupport.h"
#include "vx/VxWait.h"

#include <QGraphicsView>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MainWindowContainersTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        GetAppOption()->Worker.IsDisplayBadLinkFrm = false;
        ShowWindow(1400, 860);
        W = OpenNewProject(QStringLiteral("Containers.bl"), {QStringLiteral("--platform"), QStringLiteral("desktop")});
        ASSERT_NE(W, nullptr);
        QApplication::setActiveWindow(Window.get());
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        GetAppOption()->Worker.IsDisplayBadLinkFrm = true;
    }
    QGraphicsView *View() const { return W->scene()->views().first(); }
    QWidget *Port() const { return View()->viewport(); }
    // A point of a control in the view's and in the window's coordinates.
    QPoint ViewPoint(const TControl *AControl, const QPointF &ALocal) const
    {
        return View()->mapFromScene(AControl->LocalToAbsolute(ALocal));
    }
    QPoint WindowPoint(const TControl *AControl, const QPointF &ALocal) const
    {
        return Port()->mapTo(Window.get(), ViewPoint(AControl, ALocal));
    }
    void Select(TBrimComponent *ACom)
    {
        W->ActiveGroup()->SelOneItem(ACom);
        W->UpdateSelection(true);
    }

    TBrimPageWorker *W = nullptr;
};

TEST_F(MainWindowContainersTest, ALinkPointOverAStackPanelShowsTheItemUnderItsButton)
{
    auto *panel = dynamic_cast<TBrimStackPanel *>(Window->InsertComFromLibrary(QStringLiteral("StackPanel"), false, 60, 60));
    ASSERT_NE(panel, nullptr);
    panel->SetSize(100, 100);
    for (int i = 0; i < 3; ++i)
        panel->AppendItem();
    panel->SetItemIndex(0);
    TBrimComponent *button = Window->InsertComFromLibrary(QStringLiteral("Button"), false, 400, 300);
    ASSERT_NE(button, nullptr);
    Select(button);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return !W->LinkDragButtonbarList().isEmpty() && W->LinkDragButtonbarList().first()->isVisible(); }));
    TBrimLinkDragButton *point = W->LinkDragButtonbarList().first()->DragBtn();

    const QList<QRectF> buttons = panel->ChildLaySniffRects();
    ASSERT_EQ(buttons.size(), 4);
    brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint(point, QPointF(6.5, 6.5)));
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        QTest::mouseMove(Window.get(), WindowPoint(panel, buttons[index].center()));
        EXPECT_EQ(panel->ItemIndex(), index);
        EXPECT_TRUE(panel->IsBeginSniffer());
    }
    // Released beside the buttons: the panel shows its own item again.
    const QPoint beside = WindowPoint(panel, QPointF(90, 90));
    QTest::mouseMove(Window.get(), beside);
    brim::test::UserRelease(Window.get(), Qt::LeftButton, {}, beside);
    EXPECT_FALSE(Window->LinkDragManager()->IsDragging());
    EXPECT_EQ(panel->ItemIndex(), 0);
    EXPECT_FALSE(panel->IsBeginSniffer());
}

TEST_F(MainWindowContainersTest, TheAssistToolbarMovesTheShownItemForwardAndBack)
{
    auto *panel =
        dynamic_cast<TBrimStackPanel *>(Window->InsertComFromLibrary(QStringLiteral("StackPanel"), false, 100, 120));
    ASSERT_NE(panel, nullptr);
    panel->AppendItem();
    panel->AppendItem();
    panel->SetItemIndex(0);
    const QList<TBrimComponent *> order = panel->Items();
    Select(panel);
    TAssistToolbar *bar = W->AssistToolbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return bar->Visible(); }));
    TControl *up = bar->ItemOfKind(asUp);
    ASSERT_TRUE(up && up->Visible());
    brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(up, QPointF(up->Width() / 2, up->Height() / 2)));
    EXPECT_EQ(panel->Items(), (QList<TBrimComponent *>{order[1], order[0], order[2]}));
    EXPECT_EQ(panel->ItemIndex(), 1);
    TControl *down = bar->ItemOfKind(asDown);
    ASSERT_TRUE(down && down->Visible());
    brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(down, QPointF(down->Width() / 2, down->Height() / 2)));
    EXPECT_EQ(panel->Items(), order);
    EXPECT_EQ(panel->ItemIndex(), 0);
    // The moves are undone as any z-order change.
    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(panel->Items(), (QList<TBrimComponent *>{order[1], order[0], order[2]}));
}

TEST_F(MainWindowContainersTest, AComboBoxFromTheLibraryEditsItsRowsInPlace)
{
    auto *box = dynamic_cast<TCompositeComboBox *>(
        Window->InsertComFromLibrary(QStringLiteral("CompositeComboBox"), false, 120, 140));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Size(), QSizeF(200, 24));
    // The program's own list is the drop-down.
    auto *list = dynamic_cast<TBrimList *>(box->DropDown());
    ASSERT_NE(list, nullptr);
    const QStringList rows = list->GetRows();
    ASSERT_GE(rows.size(), 3);
    Select(box);

    // Return opens the box for editing: its list shows below the input.
    W->FocusSelFrameIfVisible();
    QTest::keyClick(Port(), Qt::Key_Return);
    ASSERT_TRUE(box->IsEditing());
    ASSERT_TRUE(vxtest::WaitUntil([&] { return box->DropDown()->Visible(); }));
    EXPECT_EQ(box->Height(), 24 + box->DropDown()->Height());
    const float row = list->GetItemHeight()->Value();
    brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(box->DropDown(), QPointF(40, 2.5f * row)));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_EQ(box->Input()->Text(), rows[2]);
    // Esc first lets go of the list, then ends the box's editing.
    QTest::keyClick(Port(), Qt::Key_Escape);
    EXPECT_TRUE(box->IsEditing());
    EXPECT_TRUE(box->SelItems().isEmpty());
    QTest::keyClick(Port(), Qt::Key_Escape);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return !box->IsEditing(); }));
    EXPECT_EQ(box->Height(), 24);

    // The in-place editor offers the rows and writes them back.
    Select(box);
    Window->Action(QStringLiteral("Act_DisplayTextinputer"))->trigger();
    TBrimTextInputer *inputer = W->TextInputer();
    ASSERT_TRUE(inputer && inputer->IsShown());
    QPlainTextEdit *memo = inputer->Memo();
    ASSERT_TRUE(memo && memo->isVisible());
    memo->selectAll();
    QTest::keyClicks(memo, QStringLiteral("North"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("South"));
    // A click elsewhere on the page commits.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, View()->mapFromScene(W->RootGroup()->LocalToAbsolute(QPointF(600, 500))));
    EXPECT_FALSE(inputer->IsShown());
    EXPECT_EQ(list->GetRows(), (QStringList{"North", "South"}));
    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(list->GetRows(), rows);
}

} // namespace
