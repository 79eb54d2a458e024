// The table in the main window, driven by real input events: dragged from
// the component drawer, edited cell by cell (double click, typing, mouse
// selection, the editor's menu alone on a right click), undone with the window's keys, saved and
// opened again. Typed text never reaches the log.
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
#include "talvik/TalvikLogger.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QListWidget>
#include <QMenu>
#include <QTest>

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

} // namespace
