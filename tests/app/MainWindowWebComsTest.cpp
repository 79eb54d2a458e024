// The web and data components in the main window: the drawer inserts real
// lists, site maps, grids and shells (no placeholders), the editor draws
// them, and the keyboard deletes one with undo.
#include "MainWindowFixture.h"

#include "components/core/UBrimComInteraction.h"
#include "components/core/UBrimRootGroup.h"
#include "components/data/UBrimComExtsDataGrid.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimComExtsPhoneShell.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UUndo.h"

#include <QGraphicsView>
#include <QApplication>
#include <QListWidget>
#include <QTest>

namespace {

class MainWindowWebComsTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow(1300, 860);
        W = OpenNewProject(QStringLiteral("Web.bl"), {QStringLiteral("--platform"), QStringLiteral("web")});
        ASSERT_NE(W, nullptr);
    }
    QGraphicsView *View() const { return W->scene()->views().first(); }
    QPoint ViewPoint(TBrimComponent *ACom, const QPointF &ALocal) const
    {
        return View()->mapFromScene(ACom->LocalToAbsolute(ALocal));
    }

    TBrimPageWorker *W = nullptr;
};

TEST_F(MainWindowWebComsTest, TheDrawerInsertsRealComponentsAndBackspaceDeletesOneWithUndo)
{
    TBrimGroup *root = W->RootGroup();
    for (const QString &type : {QStringLiteral("List"), QStringLiteral("SiteMap"), QStringLiteral("DataGrid"),
                                QStringLiteral("IPhone2")}) {
        const auto [list, entry] = DrawerEntry(type);
        ASSERT_NE(entry, nullptr) << type.toStdString();
        EXPECT_FALSE(entry->icon().isNull()) << type.toStdString();
        const qsizetype before = root->Items().size();
        Q_EMIT list->itemDoubleClicked(entry);
        ASSERT_EQ(root->Items().size(), before + 1) << type.toStdString();
        EXPECT_EQ(root->Items().last()->TypeID(), type);
    }
    auto *list = dynamic_cast<TBrimList *>(root->Items().at(0));
    auto *map = dynamic_cast<TBrimSiteMap *>(root->Items().at(1));
    auto *grid = dynamic_cast<TBrimDataGrid *>(root->Items().at(2));
    auto *shell = dynamic_cast<TBrimVectorIPhone *>(root->Items().at(3));
    ASSERT_TRUE(list && map && grid && shell);
    // Spread them out; what the editor shows: the grid's grey header and the
    // shell's body.
    list->SetPosition(QPointF(20, 20));
    map->SetPosition(QPointF(220, 20));
    grid->SetPosition(QPointF(20, 400));
    shell->SetPosition(QPointF(600, 20));
    root->SelNone(true);
    QCoreApplication::processEvents();
    const QImage shown = View()->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(ViewPoint(grid, QPointF(100, 3))), QColor(0x99, 0x99, 0x99));
    EXPECT_EQ(shown.pixelColor(ViewPoint(shell, QPointF(8, 300))), QColor(0xF8, 0xF9, 0xF9));

    // Backspace on the canvas deletes the selected grid; undo brings back a
    // real grid with the same rows, read from what the delete recorded.
    root->SelectOnly(grid);
    const QString text = grid->Text();
    View()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(View(), Qt::Key_Backspace);
    ASSERT_EQ(root->Items().size(), 3);
    W->UndoManager()->Undo();
    ASSERT_EQ(root->Items().size(), 4);
    auto *back = dynamic_cast<TBrimDataGrid *>(root->Items().at(2));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Text(), text);
    EXPECT_EQ(back->BoundsRect(), QRectF(20, 400, 400, 200));
}

} // namespace
