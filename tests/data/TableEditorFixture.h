/*
 * Runs a live editor around one table and turns table positions into viewport points, so that
 * tests can aim at cells by row and column. SetUp loads the component models; a derived fixture
 * then calls Build, which shows the view, gives it a worker, loads the page and creates the table,
 * in that order. The helpers work through the view, the worker and the table, so they can be used
 * only after Build.
 */
#pragma once
// A shown page editor canvas with one new table on its page, and helpers
// that send real mouse and key events to the canvas viewport.
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "components/data/UBrimComExtsTable.h"
#include "components/data/UTableViews.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/UUndo.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMenu>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>

namespace tableeditor {

using UTableViews::TAppendBtn;
using UTableViews::TEditControl;
using UTableViews::TTableEditor;

class TableEditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ComModelManager().Init(BcWireframe);
        ASSERT_TRUE(ComModelManager().Load());
    }
    void TearDown() override
    {
        // W and Table are plain pointers into the editor and are cleared before it goes. The view
        // is destroyed before the page because its worker was given that page. Sending the
        // deferred deletes keeps leftover objects out of the next test.
        W = nullptr;
        Table = nullptr;
        View.reset();
        Page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A web page of APage with a new table at (AX, AY), selected.
    void Build(float AX = 100, float AY = 100, QSize APage = QSize(1024, 768))
    {
        View = std::make_unique<TBrimPageWorkView>();
        View->resize(1000, 700);
        View->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
        TBrimPageWorkContainer *c = View->Container();
        c->OnScrollResize = [c](QObject *) { c->ScrollArea()->ReAlign(0, 0); };
        TBrimProjectParams p;
        p.BrimPlatform = MtWeb;
        p.FDefaultPageSize = APage;
        p.PageRatio = 2;
        p.ScreenOrientation = MoPortrait;
        // Created only once the window is exposed, since it takes the size of the view area.
        // SetWorker hands it to the container, and this fixture never deletes it.
        W = new TBrimPageWorker(c->ScrollArea(), c->GetViewAreaSize(), p);
        W->SetScaleList({"25%", "50%", "100%", "200%"});
        c->SetWorker(W);
        Page = std::make_unique<TBrimPage>(nullptr, QStringLiteral("P1"));
        Page->PageDocument()->SetBrimPlatform(MtWeb);
        Page->PageDocument()->SetPageSize(APage);
        Page->PageDocument()->SetDefaultPageSize(APage);
        ASSERT_TRUE(W->LoadPage(Page.get(), false, false));
        c->ScrollArea()->ReAlign(0, 0);
        c->ShowWorker();
        Table = dynamic_cast<TBrimTable *>(W->RootGroup()->CreateNewCom(QStringLiteral("Table"), QPointF(AX, AY), false, QString()));
        ASSERT_NE(Table, nullptr);
        Table->SetPosition(QPointF(AX, AY));
        // The table editor is reached through the select frame, so the table is selected before a
        // test asks for Editor().
        W->RootGroup()->SelOneItem(Table);
        View->setFocus();
        QCoreApplication::processEvents();
    }

    QWidget *Port() const { return View->viewport(); }
    TTableEditor *Editor() const
    {
        return dynamic_cast<TTableEditor *>(W->SelectFrame()->TableEditor());
    }
    // A point of the table (table coordinates) in the viewport.
    QPoint At(QPointF ALocal) const { return View->mapFromScene(Table->LocalToAbsolute(ALocal)); }
    // The point holds only until the view scrolls or the table changes, so ask again after either.
    // In a new table, cell (1,1) has its centre at (270, 45) in table coordinates.
    QPoint AtCell(int ARow, int ACol) const
    {
        return At(Table->GetTableMode()->GetCellArea(ARow, ACol).center());
    }
    TCellWrapper *Cell(int ARow, int ACol) const { return Table->DataDao()->GetCell(ARow, ACol); }
    QList<TCellWrapper *> Selected() const { return Table->GetSelectorService()->SelectedCells(); }
    // Gives 0 when there is no current undo page, so tests can compare counts before and after an
    // edit.
    int UndoCount() const
    {
        TUndoPage *page = W->UndoManager()->CurrentPage();
        return page ? page->Count() : 0;
    }
    // The two presses of a double click as the window system delivers them.
    void DoubleClick(QPoint APoint)
    {
        QTest::mouseClick(Port(), Qt::LeftButton, {}, APoint);
        QTest::mouseDClick(Port(), Qt::LeftButton, {}, APoint);
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, APoint);
    }
    void Drag(QPoint AFrom, QPoint ATo, Qt::KeyboardModifiers AMods = {}, int ASteps = 4)
    {
        QTest::mousePress(Port(), Qt::LeftButton, AMods, AFrom);
        for (int i = 1; i <= ASteps; ++i) {
            // Built by hand because QTest::mouseMove takes no modifiers. The event reports the
            // left button as held, and the last step lands exactly on ATo: 40 pixels in 4 steps go
            // 10, 20, 30, 40.
            QMouseEvent move(QEvent::MouseMove, AFrom + (ATo - AFrom) * i / ASteps,
                             Port()->mapToGlobal(AFrom + (ATo - AFrom) * i / ASteps), Qt::NoButton, Qt::LeftButton,
                             AMods);
            QApplication::sendEvent(Port(), &move);
        }
        QTest::mouseRelease(Port(), Qt::LeftButton, AMods, ATo);
    }
    // Turns the wheel over the canvas (Shift turns it sideways) until the
    // table's point lies inside the view, clear of its scroll bars, as a
    // user scrolls to it.
    bool ScrollToShow(QPointF ALocal)
    {
        for (int turn = 0; turn < 400; ++turn) {
            const QPoint at = At(ALocal);
            const QRect inner = Port()->rect().adjusted(4, 4, -20, -20);
            if (inner.contains(at))
                return true;
            // Scrolls up or down first, and sideways only once the point's height fits the view.
            const bool sideways = at.y() >= inner.top() && at.y() <= inner.bottom();
            const int off = sideways ? (at.x() < inner.left() ? 1 : -1) : (at.y() < inner.top() ? 1 : -1);
            QWheelEvent wheel(QPointF(inner.center()), QPointF(Port()->mapToGlobal(inner.center())), QPoint(),
                              QPoint(0, off * 120), Qt::NoButton, sideways ? Qt::ShiftModifier : Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(Port(), &wheel);
            // If the point has not moved within two seconds, scrolling has no further effect and
            // the search gives up.
            if (!QTest::qWaitFor([&] { return At(ALocal) != at; }, 2000))
                return false;
        }
        return false;
    }
    // Enters cell editing with a double click on the cell.
    void EditCells(int ARow = 0, int ACol = 0) { DoubleClick(AtCell(ARow, ACol)); }
    // A merged cell repeats its text for each column it covers.
    QStringList RowTexts(int ARow) const
    {
        QStringList texts;
        for (int c = 0; c < Table->DataDao()->ColCount(); ++c)
            texts << Cell(ARow, c)->Text();
        return texts;
    }

    std::unique_ptr<TBrimPage> Page;
    std::unique_ptr<TBrimPageWorkView> View;
    TBrimPageWorker *W = nullptr;
    // A test that deletes the table and brings it back must set this to the new object, as the
    // helpers read through it.
    TBrimTable *Table = nullptr;
};

} // namespace tableeditor
