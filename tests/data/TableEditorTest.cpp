// The in-canvas table editor driven by real mouse and key events on the
// canvas viewport: entering cell editing, selecting with the mouse, the
// memo and its keys, the context menu, the boundary and append handles,
// and undo of each edit.
#include "TableEditorFixture.h"

#include "components/data/UTableServices.h"

#include <QScopeGuard>

namespace {

using tableeditor::TableEditorFixture;
using UTableViews::TAppendBtn;
using UTableViews::TEditControl;

class TableEditorGestures : public TableEditorFixture
{
protected:
    void SetUp() override
    {
        TableEditorFixture::SetUp();
        Build();
    }
    QMenu *OpenMenu() const { return Editor()->PopupMenu(); }
    QAction *MenuAction(const QString &AText) const
    {
        for (QAction *a : OpenMenu()->actions())
            if (a->text() == AText)
                return a;
        return nullptr;
    }
};

TEST_F(TableEditorGestures, ADoubleClickEntersCellEditingOnTheCellUnderThePointer)
{
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Table->IsSelectTable());
    EXPECT_FALSE(Editor()->isVisible());
    EditCells(1, 2);
    EXPECT_FALSE(Table->IsSelectTable());
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(Selected(), QList<TCellWrapper *>{Cell(1, 2)});
    ASSERT_EQ(Editor()->RowBarItems().size(), 3);
    ASSERT_EQ(Editor()->ColBarItems().size(), 3);
    EXPECT_EQ(Editor()->ColBarItems()[2]->Caption(), QStringLiteral("C"));
    EXPECT_TRUE(Editor()->HasKeyboard());
    // The bars stand left of and above the table.
    EXPECT_EQ(Editor()->RowBarItems()[1]->BoundsRect(), QRectF(-48, 30, 40, 30));
    EXPECT_EQ(Editor()->ColBarItems()[1]->BoundsRect(), QRectF(180, -28, 180, 20));

    // A click on the page beside the table leaves cell editing.
    QTest::mouseClick(Port(), Qt::LeftButton, {}, At(QPointF(700, 300)));
    EXPECT_TRUE(Table->IsSelectTable());
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(Editor()->Master(), nullptr);
}

TEST_F(TableEditorGestures, ClicksWithCtrlAndShiftAndADragSelectCells)
{
    EditCells(0, 0);
    QTest::mouseClick(Port(), Qt::LeftButton, Qt::ControlModifier, AtCell(2, 2));
    EXPECT_EQ(Selected().size(), 2);
    EXPECT_TRUE(Selected().contains(Cell(0, 0)) && Selected().contains(Cell(2, 2)));
    QTest::mouseClick(Port(), Qt::LeftButton, {}, AtCell(1, 1));
    EXPECT_EQ(Selected(), QList<TCellWrapper *>{Cell(1, 1)});
    QTest::mouseClick(Port(), Qt::LeftButton, Qt::ShiftModifier, AtCell(2, 2));
    EXPECT_EQ(Selected().size(), 4);
    Drag(AtCell(0, 0), AtCell(1, 2));
    EXPECT_EQ(Selected().size(), 6);
    QList<int> rows;
    Table->LightedRowIndexes(rows);
    EXPECT_EQ(rows, (QList<int>{0, 1}));
    EXPECT_TRUE(Editor()->RowBarItems()[1]->IsLighted());
    EXPECT_FALSE(Editor()->RowBarItems()[2]->IsLighted());
    // A click on a row number selects the row; the select-all corner all.
    QTest::mouseClick(Port(), Qt::LeftButton, {}, At(QPointF(-28, 75)));
    QList<int> selectedRows;
    Table->SelectedRowIndexes(selectedRows);
    EXPECT_EQ(selectedRows, QList<int>{2});
    QTest::mouseClick(Port(), Qt::LeftButton, {}, At(QPointF(-30, -15)));
    EXPECT_TRUE(Table->IsSelectedAll());
    EXPECT_TRUE(Editor()->GlobalBtn()->IsSelected());
}

TEST_F(TableEditorGestures, TypingOpensTheMemoAndKeysCommitAndMove)
{
    EditCells(1, 0);
    QTest::keyClick(View.get(), Qt::Key_A);
    ASSERT_TRUE(Editor()->IsInputerPopup());
    TEditControl *memo = Editor()->EditControl();
    EXPECT_EQ(memo->Text(), QStringLiteral("a"));
    EXPECT_EQ(memo->TextItem()->textCursor().position(), 1);
    EXPECT_FALSE(memo->TextItem()->textCursor().hasSelection());
    QTest::keyClicks(View.get(), QStringLiteral("bc"));
    // Escape in the memo changes nothing: it stays open with its text.
    QTest::keyClick(View.get(), Qt::Key_Escape);
    EXPECT_TRUE(Editor()->IsInputerPopup());
    EXPECT_EQ(memo->Text(), QStringLiteral("abc"));
    EXPECT_EQ(Cell(1, 0)->Text(), QString());
    // Right in a memo opened by typing commits and moves right.
    QTest::keyClick(View.get(), Qt::Key_Right);
    EXPECT_FALSE(Editor()->IsInputerPopup());
    EXPECT_EQ(Cell(1, 0)->Text(), QStringLiteral("abc"));
    EXPECT_EQ(Selected(), QList<TCellWrapper *>{Cell(1, 1)});
    const int steps = UndoCount();

    // Enter opens the memo with the old text selected; Enter alone breaks
    // the line, Ctrl+Enter commits and moves down.
    QTest::keyClick(View.get(), Qt::Key_Left);
    EXPECT_EQ(Selected(), QList<TCellWrapper *>{Cell(1, 0)});
    QTest::keyClick(View.get(), Qt::Key_Return);
    ASSERT_TRUE(Editor()->IsInputerPopup());
    EXPECT_EQ(memo->TextItem()->textCursor().selectedText(), QStringLiteral("abc"));
    QTest::keyClick(View.get(), Qt::Key_End);
    QTest::keyClick(View.get(), Qt::Key_Return);
    QTest::keyClicks(View.get(), QStringLiteral("d"));
    EXPECT_TRUE(Editor()->IsInputerPopup());
    QTest::keyClick(View.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(Editor()->IsInputerPopup());
    EXPECT_EQ(Cell(1, 0)->Text(), QStringLiteral("abc\r\nd"));
    EXPECT_EQ(Selected(), QList<TCellWrapper *>{Cell(2, 0)});
    EXPECT_EQ(UndoCount(), steps + 1);

    // Escape does nothing; Tab wraps to the next row.
    QTest::keyClick(View.get(), Qt::Key_Escape);
    EXPECT_FALSE(Table->IsSelectTable());
    QTest::mouseClick(Port(), Qt::LeftButton, {}, AtCell(0, 2));
    QTest::keyClick(View.get(), Qt::Key_Tab);
    EXPECT_EQ(Selected(), QList<TCellWrapper *>{Cell(1, 0)});

    // After a click into the memo, Right moves the caret instead.
    QTest::keyClick(View.get(), Qt::Key_Return);
    ASSERT_TRUE(Editor()->IsInputerPopup());
    QTest::mouseClick(Port(), Qt::LeftButton, {}, AtCell(1, 0));
    QTest::keyClick(View.get(), Qt::Key_Home);
    const int home = memo->TextItem()->textCursor().position();
    QTest::keyClick(View.get(), Qt::Key_Right);
    EXPECT_TRUE(Editor()->IsInputerPopup());
    EXPECT_EQ(memo->TextItem()->textCursor().position(), home + 1);

    // Closing the memo with the text unchanged records nothing.
    const int before = UndoCount();
    Page->SetIsModified(false);
    Editor()->CloseTextInputer();
    EXPECT_EQ(UndoCount(), before);
    EXPECT_FALSE(Page->IsModified());
}

TEST_F(TableEditorGestures, EachEditIsOneUndoStepThatUndoesAndRedoesExactly)
{
    EditCells(0, 0);
    const QString start = Table->TableContent();
    QTest::keyClicks(View.get(), QStringLiteral("Name"));
    QTest::keyClick(View.get(), Qt::Key_Tab);
    const QString typed = Table->TableContent();
    EXPECT_EQ(Cell(0, 0)->Text(), QStringLiteral("Name"));
    EXPECT_EQ(Table->Text(), QStringLiteral("Name\tColumn 2\tColumn 3\t\t\t\t\t\t"));
    W->UndoManager()->Undo();
    EXPECT_EQ(Table->TableContent(), start);
    EXPECT_EQ(Table->DataDao()->GetCell(0, 0)->Text(), QStringLiteral("Column 1"));
    W->UndoManager()->Redo();
    EXPECT_EQ(Table->TableContent(), typed);
    EXPECT_EQ(Table->DataDao()->GetCell(0, 0)->Text(), QStringLiteral("Name"));
}

TEST_F(TableEditorGestures, RightClickKeepsOrReplacesTheSelectionAndMergesThroughTheMenu)
{
    EditCells(0, 0);
    QTest::mouseClick(Port(), Qt::LeftButton, Qt::ShiftModifier, AtCell(1, 1));
    ASSERT_EQ(Selected().size(), 4);
    QTest::mouseClick(Port(), Qt::RightButton, {}, AtCell(1, 0));
    EXPECT_EQ(Selected().size(), 4);
    ASSERT_NE(OpenMenu(), nullptr);
    QAction *merge = MenuAction(QStringLiteral("Merge cells"));
    QAction *split = MenuAction(QStringLiteral("Split cells"));
    ASSERT_TRUE(merge && split);
    EXPECT_TRUE(merge->isEnabled());
    EXPECT_FALSE(split->isEnabled());
    OpenMenu()->hide();
    const int steps = UndoCount();
    merge->trigger();
    EXPECT_EQ(Cell(0, 0), Cell(1, 1));
    EXPECT_EQ(UndoCount(), steps + 1);

    // The merged cell and a plain one: split is disabled.
    QTest::mouseClick(Port(), Qt::LeftButton, {}, AtCell(0, 0));
    QTest::mouseClick(Port(), Qt::LeftButton, Qt::ControlModifier, AtCell(2, 2));
    QTest::mouseClick(Port(), Qt::RightButton, {}, AtCell(2, 2));
    EXPECT_FALSE(MenuAction(QStringLiteral("Split cells"))->isEnabled());
    OpenMenu()->hide();
    // Right-clicking outside the selection selects that cell alone.
    QTest::mouseClick(Port(), Qt::RightButton, {}, AtCell(0, 0));
    EXPECT_EQ(Selected().size(), 2);
    QTest::mouseClick(Port(), Qt::RightButton, {}, AtCell(2, 0));
    EXPECT_EQ(Selected(), QList<TCellWrapper *>{Cell(2, 0)});
    OpenMenu()->hide();
    QTest::mouseClick(Port(), Qt::RightButton, {}, AtCell(0, 1));
    EXPECT_TRUE(MenuAction(QStringLiteral("Split cells"))->isEnabled());
    MenuAction(QStringLiteral("Split cells"))->trigger();
    EXPECT_NE(Cell(0, 0), Cell(1, 1));

    W->UndoManager()->Undo();
    EXPECT_EQ(Table->DataDao()->GetCell(0, 0), Table->DataDao()->GetCell(1, 1));
    W->UndoManager()->Undo();
    EXPECT_NE(Table->DataDao()->GetCell(0, 0), Table->DataDao()->GetCell(1, 1));
}

TEST_F(TableEditorGestures, AppendButtonsAddOneByClickAndOnePerItemDragged)
{
    EditCells(0, 0);
    TAppendBtn *rows = Editor()->AppendRowBtn();
    const QPoint rowBtn = At(rows->BoundsRect().center());
    QTest::mouseClick(Port(), Qt::LeftButton, {}, rowBtn);
    EXPECT_EQ(Table->DataDao()->RowCount(), 4);
    EXPECT_EQ(Table->Height(), 120);
    W->UndoManager()->Undo();
    EXPECT_EQ(Table->DataDao()->RowCount(), 3);

    // Moved more than 4 px only across its drag direction, it adds nothing.
    Drag(rowBtn, rowBtn + QPoint(12, 0));
    EXPECT_EQ(Table->DataDao()->RowCount(), 3);

    // Delete a row (2 x 3), then drag by three row heights: three rows, and
    // the label reads the new size while dragging.
    ASSERT_TRUE(Table->DeleteRow(2));
    const QPoint from = At(Editor()->AppendRowBtn()->BoundsRect().center());
    QTest::mousePress(Port(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 3; ++i) {
        QMouseEvent move(QEvent::MouseMove, from + QPoint(0, 30 * i), Port()->mapToGlobal(from + QPoint(0, 30 * i)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(Port(), &move);
    }
    EXPECT_EQ(Editor()->AppendRowBtn()->AppendCount(), 3);
    EXPECT_EQ(Editor()->PressedSeparate(), Editor()->AppendRowBtn());
    const QImage shown = Port()->grab().toImage();
    QTest::mouseRelease(Port(), Qt::LeftButton, {}, from + QPoint(0, 90));
    EXPECT_EQ(Table->DataDao()->RowCount(), 5);
    EXPECT_EQ(Editor()->PressedSeparate(), nullptr);
    // Something black stands where the "5 x 3" label goes.
    const QPoint label = At(QPointF(540, 60 + 90 + 15));
    bool ink = false;
    for (int dx = -25; dx <= 25 && !ink; ++dx)
        for (int dy = -8; dy <= 8 && !ink; ++dy)
            ink = qGray(shown.pixel(label + QPoint(dx, dy))) < 80;
    EXPECT_TRUE(ink);

    // The column button has no limit: a far drag, the pointer well outside
    // the canvas, adds a column for every column width dragged, the table
    // reaching past 6000 on the page.
    const QPoint colFrom = At(Editor()->AppendColBtn()->BoundsRect().center());
    Drag(colFrom, colFrom + QPoint(6000, 0), {}, 20);
    EXPECT_EQ(Table->DataDao()->ColCount(), 3 + 34);
    EXPECT_EQ(Table->Width(), 37 * 180);
    EXPECT_GT(Table->X() + Table->Width(), 6000);
    // The row button drags down by 980 at most: 33 rows of 30.
    const QPoint rowFrom = At(Editor()->AppendRowBtn()->BoundsRect().center());
    Drag(rowFrom, rowFrom + QPoint(0, 1500), {}, 20);
    EXPECT_EQ(Table->DataDao()->RowCount(), 5 + 33);
}

// Where another component lies on the table, the cell under it shows no
// hover frame, and a press there leaves cell editing and goes to that
// component.
TEST_F(TableEditorGestures, APressWhereAnotherComponentCoversACellGoesToThatComponent)
{
    TBrimComponent *shape = W->RootGroup()->CreateNewCom(QStringLiteral("Shape"), QPointF(300, 120), false, QString());
    ASSERT_NE(shape, nullptr);
    shape->SetPosition(QPointF(300, 120));
    shape->SetSize(60, 50);
    W->RootGroup()->SelOneItem(Table);
    EditCells(0, 0);
    ASSERT_FALSE(Table->IsSelectTable());
    ASSERT_TRUE(Editor()->isVisible());
    // Cell (1, 1) spans x 280..460 and y 130..160 of the page; the shape covers x 300..360 of it.
    const QPoint covered = View->mapFromScene(W->RootGroup()->LocalToAbsolute(QPointF(330, 145)));
    const QPoint open = View->mapFromScene(W->RootGroup()->LocalToAbsolute(QPointF(420, 145)));
    QTest::mouseMove(Port(), open);
    EXPECT_FALSE(Editor()->CoverFrame(1, 1)->IsOnOtherCom());
    QTest::mouseMove(Port(), covered);
    EXPECT_TRUE(Editor()->CoverFrame(1, 1)->IsOnOtherCom());
    QTest::mouseClick(Port(), Qt::LeftButton, {}, covered);
    EXPECT_TRUE(Table->IsSelectTable());
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(W->RootGroup()->SelItems(), QList<TBrimComponent *>{shape});
}

// A click on an append button adds one row or column also where the new one
// reaches past the page's 6000 limit.
// A table near the far corner of the largest page.
class TableEditorPastThePageLimit : public TableEditorFixture
{
protected:
    void SetUp() override
    {
        TableEditorFixture::SetUp();
        Build(5400, 5890, QSize(6000, 6000));
    }
};

TEST_F(TableEditorPastThePageLimit, AClickOnAnAppendButtonAddsOneWhereverTheTableReaches)
{
    ASSERT_TRUE(ScrollToShow(QPointF(270, 45)));
    EditCells(1, 1);
    ASSERT_TRUE(Editor()->isVisible());
    const QPointF colButton = Editor()->AppendColBtn()->BoundsRect().center();
    ASSERT_TRUE(ScrollToShow(colButton));
    QTest::mouseClick(Port(), Qt::LeftButton, {}, At(colButton));
    EXPECT_EQ(Table->DataDao()->ColCount(), 4);
    EXPECT_EQ(Table->X() + Table->Width(), 5400 + 4 * 180);
    const QPointF rowButton = Editor()->AppendRowBtn()->BoundsRect().center();
    ASSERT_TRUE(ScrollToShow(rowButton));
    QTest::mouseClick(Port(), Qt::LeftButton, {}, At(rowButton));
    EXPECT_EQ(Table->DataDao()->RowCount(), 4);
    EXPECT_EQ(Table->Y() + Table->Height(), 5890 + 4 * 30);
}

TEST_F(TableEditorGestures, ColumnBoundaryDragsMoveTheBorderOrPushWithCtrl)
{
    EditCells(2, 2);
    const QPoint boundary = At(QPointF(180, -18));
    Drag(boundary, boundary + QPoint(40, 0));
    EXPECT_EQ(Table->ColumnWidths(), (QList<float>{220, 140, 180}));
    EXPECT_EQ(Table->Width(), 540);
    W->UndoManager()->Undo();
    EXPECT_EQ(Table->ColumnWidths(), (QList<float>{180, 180, 180}));
    Drag(boundary, boundary + QPoint(40, 0), Qt::ControlModifier);
    EXPECT_EQ(Table->ColumnWidths(), (QList<float>{220, 220, 220}));
    EXPECT_EQ(Table->Width(), 660);

    // A row boundary drag and a double click on it that fits the row again.
    const QPoint rowLine = At(QPointF(-28, 30));
    Drag(rowLine, rowLine + QPoint(0, 50));
    EXPECT_EQ(Table->RowHeights()[0], 80);
    DoubleClick(At(QPointF(-28, 80)));
    EXPECT_EQ(Table->RowHeights()[0], 30);
}

TEST_F(TableEditorGestures, DeletingTheTableWhileItsMemoIsOpenLeavesNoDanglingLinks)
{
    EditCells(1, 1);
    QTest::keyClick(View.get(), Qt::Key_X);
    ASSERT_TRUE(Editor()->IsInputerPopup());
    W->RootGroup()->SelOneItem(Table);
    W->RootGroup()->DeleteSelComs(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(Editor()->Master(), nullptr);
    EXPECT_FALSE(Editor()->isVisible());
    W->UndoManager()->Undo();
    auto *back = dynamic_cast<TBrimTable *>(W->RootGroup()->Items().value(0));
    ASSERT_NE(back, nullptr);
    Table = back;
    W->RootGroup()->SelOneItem(back);
    EditCells(0, 0);
    EXPECT_EQ(Editor()->Master(), static_cast<ITable *>(back));
}

} // namespace
