// The table in the main window, driven by real input events: dragged from
// the component drawer, edited cell by cell (double click, typing, mouse
// selection, the editor's menu alone on a right click), undone with the window's keys, saved and
// opened again. Typed text never reaches the log. The append buttons' hints.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "support/TestSupport.h"

#include "app/UMainManager.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "components/data/UBrimComExtsTable.h"
#include "components/data/UTableViews.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UUndo.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "talvik/TalvikLogger.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QHelpEvent>

namespace {

class MainWindowTable : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow(1400, 900);
        W = OpenNewProject(QStringLiteral("Tables.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
        ASSERT_NE(W, nullptr);
        View = qobject_cast<QGraphicsView *>(Window->PageWorkView());
        ASSERT_NE(View, nullptr);
    }
    QWidget *Port() const { return View->viewport(); }
    QPoint OnPage(QPointF APoint) const { return View->mapFromScene(W->RootGroup()->LocalToAbsolute(APoint)); }
    QPoint AtCell(TBrimTable *ATable, int ARow, int ACol) const
    {
        return View->mapFromScene(ATable->LocalToAbsolute(ATable->GetTableMode()->GetCellArea(ARow, ACol).center()));
    }
    UTableViews::TTableEditor *Editor() const
    {
        return dynamic_cast<UTableViews::TTableEditor *>(W->SelectFrame()->TableEditor());
    }
    void DoubleClick(QPoint APoint)
    {
        brim::test::UserClick(Port(), Qt::LeftButton, {}, APoint);
        brim::test::UserDClick(Port(), Qt::LeftButton, {}, APoint);
        brim::test::UserRelease(Port(), Qt::LeftButton, {}, APoint);
    }

    // A table dragged from the drawer, in cell editing after a double click.
    TBrimTable *EditedTable()
    {
        if (!DragFromDrawer(QStringLiteral("Table"), OnPage(QPointF(100, 120))))
            return nullptr;
        auto *table = dynamic_cast<TBrimTable *>(W->RootGroup()->Items().value(0));
        if (!table)
            return nullptr;
        DoubleClick(AtCell(table, 1, 0));
        return !table->IsSelectTable() && Editor() && Editor()->isVisible() ? table : nullptr;
    }
    QPoint AtEditor(TBrimTable *ATable, const QRectF &ABounds) const
    {
        return View->mapFromScene(ATable->LocalToAbsolute(ABounds.center()));
    }
    // The pointer comes to rest over the point: after the system's wait, the
    // view is asked for the tip there (sent here, as a window that is never
    // active on this display gets no tips of its own).
    bool RestPointer(QPoint APoint)
    {
        if (!brim::test::UserHover(Port(), APoint))
            return false;
        QHelpEvent help(QEvent::ToolTip, APoint, Port()->mapToGlobal(APoint));
        QApplication::sendEvent(Port(), &help);
        return true;
    }

    TBrimPageWorker *W = nullptr;
    QGraphicsView *View = nullptr;
};

TEST_F(MainWindowTable, ATableFromTheDrawerIsEditedCellByCellUndoneSavedAndOpenedAgain)
{
    // Everything the program logs while the cells are typed goes to a folder of our own.
    const QString logs = Dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    const QString oldLogs = GetLogDirectory();
    SetLogDirectory(logs);
    SetDefaultLevel(TLevel::Debug());

    // Dragged from the drawer onto the page.
    QListWidgetItem *entry = DrawerEntry(QStringLiteral("Table")).second;
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->icon().isNull());
    ASSERT_TRUE(DragFromDrawer(QStringLiteral("Table"), OnPage(QPointF(100, 120))));
    TBrimGroup *root = W->RootGroup();
    ASSERT_EQ(root->Items().size(), 1);
    auto *table = dynamic_cast<TBrimTable *>(root->Items().first());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(root->SelItems(), QList<TBrimComponent *>{table});
    const int afterInsert = W->UndoManager()->CurrentPage()->Count();

    // A double click on a cell edits the cells; letters type into it (and
    // insert no component), Tab commits and moves on.
    DoubleClick(AtCell(table, 1, 0));
    ASSERT_FALSE(table->IsSelectTable());
    ASSERT_TRUE(Editor() && Editor()->isVisible());
    QTest::keyClicks(View, QStringLiteral("Secret plan"));
    ASSERT_TRUE(Editor()->IsInputerPopup());
    QTest::keyClick(View, Qt::Key_Tab);
    EXPECT_EQ(table->DataDao()->GetCell(1, 0)->Text(), QStringLiteral("Secret plan"));
    EXPECT_EQ(root->Items().size(), 1);
    // Delete empties the selected cell instead of deleting the table.
    QTest::keyClicks(View, QStringLiteral("b"));
    QTest::keyClick(View, Qt::Key_Tab);
    EXPECT_EQ(table->DataDao()->GetCell(1, 1)->Text(), QStringLiteral("b"));
    QTest::keyClick(View, Qt::Key_Left);
    QTest::keyClick(View, Qt::Key_Delete);
    EXPECT_EQ(root->Items().size(), 1);
    EXPECT_EQ(table->DataDao()->GetCell(1, 1)->Text(), QString());

    // Select two cells with the mouse and merge them through the editor's menu.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, AtCell(table, 1, 0));
    brim::test::UserClick(Port(), Qt::LeftButton, Qt::ShiftModifier, AtCell(table, 1, 1));
    ASSERT_EQ(table->GetSelectorService()->SelectedCells().size(), 2);
    brim::test::UserClick(Port(), Qt::RightButton, {}, AtCell(table, 1, 1));
    QMenu *menu = Editor()->PopupMenu();
    ASSERT_NE(menu, nullptr);
    // Only the cells' own menu opens, not the canvas menu over it.
    EXPECT_TRUE(menu->isVisible());
    for (const char *canvasMenu : {"Pop_coms", "Pop_WorkPageContent"}) {
        EXPECT_FALSE(Window->Menu(QLatin1String(canvasMenu))->isVisible()) << canvasMenu;
    }
    QAction *merge = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("Merge cells"))
            merge = a;
    ASSERT_TRUE(merge && merge->isEnabled());
    ASSERT_TRUE(brim::test::UserClick(menu, Qt::LeftButton, {}, menu->actionGeometry(merge).center()));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 60000));
    EXPECT_EQ(table->DataDao()->GetCell(1, 0), table->DataDao()->GetCell(1, 1));
    EXPECT_EQ(W->UndoManager()->CurrentPage()->Count(), afterInsert + 4);

    // The window's undo and redo keys take back and bring back the merge.
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Undo"), Qt::Key_Z));
    EXPECT_NE(table->DataDao()->GetCell(1, 0), table->DataDao()->GetCell(1, 1));
    EXPECT_EQ(table->DataDao()->GetCell(1, 0)->Text(), QStringLiteral("Secret plan"));
    ASSERT_TRUE(PressCommandKey(QStringLiteral("Btn_Redo"), Qt::Key_Y));
    EXPECT_EQ(table->DataDao()->GetCell(1, 0), table->DataDao()->GetCell(1, 1));

    // Saved and opened again.
    const QString file = Dir.filePath(QStringLiteral("Tables.bl"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(Main()->ProjectAction()->Save());
    ASSERT_TRUE(Window->CloseProject(true));
    ASSERT_TRUE(Window->OpenProjectFromFile(file, true));
    W = Window->PageWorker();
    ASSERT_NE(W, nullptr);
    auto *back = dynamic_cast<TBrimTable *>(W->RootGroup()->Items().value(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->DataDao()->GetCell(1, 0), back->DataDao()->GetCell(1, 1));
    EXPECT_EQ(back->DataDao()->GetCell(1, 0)->Text(), QStringLiteral("Secret plan"));
    EXPECT_EQ(back->DataDao()->GetCell(0, 2)->Text(), QStringLiteral("Column 3"));

    QString logged;
    for (const QFileInfo &f : QDir(logs).entryInfoList(QDir::Files))
        logged += QString::fromUtf8(brim::test::ReadFile(f.filePath()));
    EXPECT_FALSE(logged.contains(QStringLiteral("Secret"))) << logged.toStdString();
    SetDefaultLevel(TLevel::Info());
    SetLogDirectory(oldLogs);
}

// Resting the pointer on an append button shows what a click and a drag do,
// one on each line.
TEST_F(MainWindowTable, TheAppendButtonsHintTheirClickAndTheirDrag)
{
    TBrimTable *table = EditedTable();
    ASSERT_NE(table, nullptr);
    const struct
    {
        UTableViews::TAppendBtn *Button;
        QString Hint;
    } buttons[] = {
        {Editor()->AppendRowBtn(), QStringLiteral("Click to insert a row\ndrag to insert multiple rows")},
        {Editor()->AppendColBtn(), QStringLiteral("Click to insert a column\ndrag to insert multiple columns")},
    };
    for (const auto &b : buttons) {
        ASSERT_TRUE(b.Button->isVisible());
        // Away from the buttons first, so that each hint is a new one.
        ASSERT_TRUE(RestPointer(AtCell(table, 1, 1)));
        ASSERT_TRUE(RestPointer(AtEditor(table, b.Button->BoundsRect())));
        THintManager *hints = HintManager();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return hints->IsBubbleShown() && hints->BubbleText()->text() == b.Hint; }, 10000))
            << "shown: " << hints->BubbleText()->text().toStdString();
    }
}

} // namespace
