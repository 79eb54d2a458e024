// The base form's in-form drag: thumbnail, drag-over target, drop, leave,
// stop, cursor.
#include "libs/vxcoms/UBrimForm.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Target : public QWidget, public IBrimDragTarget
{
public:
    using QWidget::QWidget;
    TDragOperation answer = TDragOperation::Move;
    bool raise = false;
    int overs = 0, drops = 0, leaves = 0;
    QObject *dropped = nullptr;
    void DragOver(const TDragObject &, QPointF, TDragOperation &op) override
    {
        ++overs;
        if (raise)
            throw std::runtime_error("bad target");
        op = answer;
    }
    void DragDrop(const TDragObject &d, QPointF) override
    {
        ++drops;
        dropped = d.Source;
    }
    void DragLeave(QPointF) override { ++leaves; }
};

struct DragForm : ::testing::Test
{
    TBrimForm form;
    Target *a = nullptr;
    Target *b = nullptr;
    QObject source;
    void SetUp() override
    {
        form.resize(400, 300);
        a = new Target(&form);
        a->setGeometry(0, 0, 100, 100);
        b = new Target(&form);
        b->setGeometry(200, 0, 100, 100);
        form.setCursor(Qt::IBeamCursor);
        form.show();
        QImage thumb(20, 10, QImage::Format_ARGB32);
        thumb.fill(Qt::blue);
        form.SetDragThumbOffset(QPointF(-5, -5));
        form.FMBeginDragDrop(&source, thumb, 1);
    }
    void Move(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, p, form.mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&form, &e);
    }
    void Release(QPoint p)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, p, form.mapToGlobal(p), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(&form, &e);
    }
};

TEST_F(DragForm, DropOnTheDragOverControl)
{
    EXPECT_TRUE(form.IsDragDrop());
    EXPECT_TRUE(form.DragThumbImage()->isVisible());
    EXPECT_EQ(form.cursor().shape(), Qt::DragMoveCursor);
    Move(QPoint(50, 50));
    EXPECT_EQ(form.DragThumbImage()->pos(), QPoint(45, 45));
    EXPECT_EQ(a->overs, 1);
    Move(QPoint(60, 50));
    EXPECT_EQ(a->overs, 2); // every move, same control
    Release(QPoint(60, 50));
    EXPECT_EQ(a->drops, 1);
    EXPECT_EQ(a->dropped, &source);
    EXPECT_FALSE(form.IsDragDrop());
    EXPECT_FALSE(form.DragThumbImage()->isVisible());
    EXPECT_EQ(form.cursor().shape(), Qt::IBeamCursor);
}

TEST_F(DragForm, EmptyBackgroundChangesNothing)
{
    Move(QPoint(50, 50));
    Move(QPoint(150, 200)); // no control there
    EXPECT_EQ(form.DragControl(), a);
    EXPECT_EQ(form.DragOperation(), TDragOperation::Move);
    EXPECT_EQ(a->leaves, 0);
}

TEST_F(DragForm, SwitchingTargetsSendsLeave)
{
    Move(QPoint(50, 50));
    Move(QPoint(250, 50));
    EXPECT_EQ(a->leaves, 1);
    EXPECT_EQ(form.DragControl(), b);
}

TEST_F(DragForm, NoneOperationMeansLeaveOnRelease)
{
    a->answer = TDragOperation::None;
    Move(QPoint(50, 50));
    Release(QPoint(50, 50));
    EXPECT_EQ(a->drops, 0);
    EXPECT_EQ(a->leaves, 1);
}

TEST_F(DragForm, ReleaseOverAnotherControlLeavesThatOne)
{
    Move(QPoint(50, 50));
    // The thumbnail jumps: release happens over b without a move there.
    Release(QPoint(250, 50));
    EXPECT_EQ(a->drops, 0);
    EXPECT_EQ(a->leaves, 0);
    EXPECT_EQ(b->leaves, 1);
}

TEST_F(DragForm, RaisingTargetDoesNotEndTheDrag)
{
    a->raise = true;
    Move(QPoint(50, 50));
    EXPECT_TRUE(form.IsDragDrop());
}

// A stopped drag only ends: the thumbnail and the drag-over control stay
// until the next move, which hides the thumbnail and puts the default cursor
// back; a release then drops nothing.
TEST_F(DragForm, StopDropEndsTheDragAtTheNextMove)
{
    Move(QPoint(50, 50));
    form.FMStopDrop();
    EXPECT_FALSE(form.IsDragDrop());
    EXPECT_TRUE(form.DragThumbImage()->isVisible());
    EXPECT_EQ(form.DragControl(), a);
    EXPECT_EQ(a->leaves, 0);
    Move(QPoint(60, 60));
    EXPECT_FALSE(form.DragThumbImage()->isVisible());
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor) << "the default cursor, not the one from before the drag";
    EXPECT_EQ(a->overs, 1) << "no drag-over after the stop";
    Release(QPoint(60, 60));
    EXPECT_EQ(a->drops, 0);
    EXPECT_EQ(a->leaves, 0);
    EXPECT_EQ(form.DragControl(), a) << "held until replaced or freed";
}

// A release right after the stop, with no move between, drops nothing either;
// the thumbnail waits for the next move.
TEST_F(DragForm, ReleaseAfterStopDropsNothing)
{
    Move(QPoint(50, 50));
    form.FMStopDrop();
    Release(QPoint(50, 50));
    EXPECT_EQ(a->drops, 0);
    EXPECT_EQ(a->leaves, 0);
    EXPECT_TRUE(form.DragThumbImage()->isVisible());
    Move(QPoint(52, 52));
    EXPECT_FALSE(form.DragThumbImage()->isVisible());
}

TEST_F(DragForm, ADragStartedOverATargetDropsThereWithoutAnotherMove)
{
    // The mouse moves that start a drag may come merged into one, already over the target.
    form.FMStopDrop();
    QImage thumb(20, 10, QImage::Format_ARGB32);
    thumb.fill(Qt::blue);
    form.FMBeginDragDrop(&source, thumb, 1, form.mapToGlobal(QPointF(60, 40)));
    EXPECT_EQ(form.DragThumbImage()->pos(), QPoint(55, 35));
    EXPECT_EQ(a->overs, 1);
    Release(QPoint(60, 40));
    EXPECT_EQ(a->drops, 1);
    EXPECT_EQ(a->dropped, &source);
}

TEST_F(DragForm, FreedTargetIsForgotten)
{
    Move(QPoint(50, 50));
    delete a;
    a = nullptr;
    EXPECT_EQ(form.DragControl(), nullptr);
    Release(QPoint(50, 50)); // must not touch the freed control
    EXPECT_FALSE(form.IsDragDrop());
}

} // namespace
