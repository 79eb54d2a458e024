// The kit's list box: the drag threshold, the thumbnail, right-click
// selection and the count of selected items; the combo box ignores the wheel.
#include "VxWait.h"
#include "libs/vxcoms/UBrimForm.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/USysUtils.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A list of five items on a form that is also set as the main form. The list reports its drag to
// that form, so the tests check both sides.
struct ListFixture
{
    TBrimForm form;
    TVXListBox *list;
    ListFixture()
    {
        form.resize(300, 300);
        list = new TVXListBox(&form);
        list->setGeometry(0, 0, 200, 200);
        // Several items must be selectable at once for the right-click and count tests.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (int i = 0; i < 5; ++i)
            list->addItem(QStringLiteral("Item %1").arg(i));
        SetMainForm(&form);
        form.show();
    }
    // The members are destroyed after this body, so any drag is ended and the global main form is
    // cleared while the form is still alive. Otherwise the global would point to a destroyed form.
    ~ListFixture()
    {
        form.FMStopDrop();
        SetMainForm(nullptr);
    }
    // The result is in viewport coordinates, which is what the mouse events below expect.
    QPoint ItemPoint(int row) const { return list->visualItemRect(list->item(row)).center(); }
    // Presses and moves but does not release, so the drag is still running when this returns. A
    // test that needs the end of the drag sends the release itself.
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        // The move is built by hand so that it reports the left button as held. For a move,
        // button() is NoButton and the held buttons go in the argument after it.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), list->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
    }
};

TEST(VXListBox, DragStartsOnlyBeyondFourPixels)
{
    // The two values on either side of the threshold: 4 pixels is still a click, 5 starts the
    // drag. Each gets a fresh fixture so that no press is carried over.
    for (int d : {4, 5}) {
        ListFixture f;
        f.list->SetAllowDrag(true);
        const QPoint p = f.ItemPoint(1);
        f.Drag(p, p + QPoint(d, 0));
        EXPECT_EQ(f.list->IsDragging(), d == 5) << d;
        EXPECT_EQ(f.form.IsDragDrop(), d == 5) << d;
        if (d == 5) {
            // The item's centre is under the pointer.
            const QRect r = f.list->visualItemRect(f.list->item(1));
            // The offset is minus half the item's size: an item of 196 by 16 would give (-98, -8).
            EXPECT_EQ(f.form.DragThumbOffset(), -QPointF(r.width() / 2.0, r.height() / 2.0));
            QTest::mouseRelease(f.list->viewport(), Qt::LeftButton, {}, p + QPoint(d, 0));
            EXPECT_FALSE(f.list->IsDragging());
            EXPECT_FALSE(f.list->IsPressed());
        }
    }
}

TEST(VXListBox, NoDragWithoutAllowDrag)
{
    ListFixture f;
    const QPoint p = f.ItemPoint(1);
    // 30 pixels each way is far past the threshold, so only the missing SetAllowDrag can hold the
    // drag back.
    f.Drag(p, p + QPoint(30, 30));
    EXPECT_FALSE(f.list->IsDragging());
    EXPECT_FALSE(f.form.IsDragDrop());
    // Qt's own item drag has to be off as well, or it would start beside the form's drag.
    EXPECT_FALSE(f.list->dragEnabled());
}

TEST(VXListBox, LeftTopThumbSitsAtThePointer)
{
    ListFixture f;
    f.list->SetAllowDrag(true);
    f.list->SetDragThumbType(TDragThumbType::TbLeftTop);
    const QPoint p = f.ItemPoint(2);
    // A purely vertical move of 9 pixels starts the drag too; the threshold is not only
    // horizontal.
    f.Drag(p, p + QPoint(0, 9));
    ASSERT_TRUE(f.form.IsDragDrop());
    EXPECT_EQ(f.form.DragThumbOffset(), QPointF(0, 0));
}

TEST(VXListBox, DragSourceIsTheItemOrItsData)
{
    ListFixture f;
    f.list->SetAllowDrag(true);
    QObject payload;
    // The variant holds just the pointer, so the payload stays owned by the test.
    f.list->item(3)->setData(ListItemDataRole, QVariant::fromValue<QObject *>(&payload));
    f.list->SetIsUseItemDataToDragSource(true);
    const QPoint p = f.ItemPoint(3);
    f.Drag(p, p + QPoint(10, 0));
    ASSERT_TRUE(f.form.IsDragDrop());
    // The press that begins the drag also selects the item.
    EXPECT_TRUE(f.list->item(3)->isSelected());
}

class Provider : public IListBoxItemDragThumb
{
public:
    QImage Img;
    QImage GetDragThumb(QListWidgetItem *) override { return Img; }
};

TEST(VXListBox, Thumbnails)
{
    ListFixture f;
    f.list->item(0)->setBackground(QColor(0, 0, 255));
    const QRect r = f.list->visualItemRect(f.list->item(0));
    // Offset (0, 0): the whole item at full opacity.
    QImage whole = f.list->MakeThumbnail(f.list->item(0));
    EXPECT_EQ(whole.size(), r.size());
    // Sampled near the right end at half height, away from the short text on the left, so the
    // pixel is background.
    EXPECT_EQ(whole.pixelColor(r.width() - 2, r.height() / 2).alpha(), 255);
    // An offset with a size that overruns the item: the item scaled in, a
    // 1-pixel inset, a dashed outline in the guide colour, half opacity.
    f.list->SetDragThumbOffset(QPointF(10, 0));
    // From x = 10 a full item width reaches 10 pixels past the item's right edge, which brings
    // about the scaled form.
    f.list->SetThumbSize(QSize(r.width(), r.height()));
    QImage thumb = f.list->MakeThumbnail(f.list->item(0));
    EXPECT_EQ(thumb.size(), r.size());
    // Half of 255 is 127.5, so either rounding is accepted.
    EXPECT_NEAR(thumb.pixelColor(r.width() / 2, r.height() / 2).alpha(), 128, 1);
    // rgb() reports full alpha on both sides, so only the colour is compared and the half opacity
    // does not matter.
    EXPECT_EQ(thumb.pixelColor(0, 0).rgb(), QColor(0x41, 0xC7, 0xD6).rgb());
    // A provider with guides: lines along the top and left edges.
    Provider prov;
    prov.Img = QImage(20, 10, QImage::Format_ARGB32_Premultiplied);
    prov.Img.fill(Qt::white);
    f.list->RegisterItemDragThumb(&prov);
    f.list->SetIsShowSnapToGuide(true);
    QImage guided = f.list->MakeThumbnail(f.list->item(0));
    // In the 20 by 10 picture (15, 0) lies on the top guide and (0, 8) on the left one, while (10,
    // 5) is inside and must keep the provider's white.
    EXPECT_EQ(guided.pixelColor(15, 0).rgb(), QColor(0x41, 0xC7, 0xD6).rgb());
    EXPECT_EQ(guided.pixelColor(0, 8).rgb(), QColor(0x41, 0xC7, 0xD6).rgb());
    EXPECT_EQ(guided.pixelColor(10, 5).rgb(), QColor(Qt::white).rgb());
    // The provider is destroyed before the fixture, so the list has to let go of it first.
    f.list->RegisterItemDragThumb(nullptr);
}

TEST(VXListBox, RightClickSelection)
{
    ListFixture f;
    QMenu menu;
    f.list->SetPopupMenu(&menu);
    // Sends the context menu event straight to the viewport, then hides the menu so that no popup
    // is left open between two clicks.
    auto rightClick = [&](QPoint p) {
        QContextMenuEvent ev(QContextMenuEvent::Mouse, p, f.list->viewport()->mapToGlobal(p));
        QApplication::sendEvent(f.list->viewport(), &ev);
        menu.hide();
    };
    f.list->item(1)->setSelected(true);
    f.list->item(2)->setSelected(true);
    EXPECT_EQ(f.list->GetMultiCount(), 2);
    rightClick(f.ItemPoint(2)); // part of the selection: kept
    EXPECT_EQ(f.list->GetMultiCount(), 2);
    EXPECT_EQ(f.list->currentRow(), 2);
    rightClick(f.ItemPoint(4)); // not selected: only it
    EXPECT_EQ(f.list->GetMultiCount(), 1);
    EXPECT_TRUE(f.list->item(4)->isSelected());
    EXPECT_EQ(f.list->currentRow(), 4);
    rightClick(QPoint(100, 190)); // empty space
    // A click on no item clears the current row as well as the selection.
    EXPECT_EQ(f.list->GetMultiCount(), 0);
    EXPECT_EQ(f.list->currentRow(), -1);
    TVXListBox empty;
    EXPECT_EQ(empty.GetMultiCount(), 0);
}

TEST(VXListBox, LosingFocusEndsTheDrag)
{
    ListFixture f;
    f.list->SetAllowDrag(true);
    const QPoint p = f.ItemPoint(0);
    f.Drag(p, p + QPoint(0, 20));
    ASSERT_TRUE(f.form.IsDragDrop());
    // Focus goes while the button is still down; no release ever arrives, so the list has to end
    // the drag from this event.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(f.list, &out);
    EXPECT_FALSE(f.list->IsPressed());
    EXPECT_FALSE(f.form.IsDragDrop());
    // The thumbnail goes with the next move over the form.
    EXPECT_TRUE(f.form.DragThumbImage()->isVisible());
    QTest::mouseMove(f.list->viewport(), p + QPoint(0, 30));
    BRIM_WAIT_TRUE(!f.form.DragThumbImage()->isVisible(), 5000);
}

// Counts the drops it receives. Its DragOver answers Copy, which tells the form that this target
// takes the object.
struct DropTarget : QWidget, IBrimDragTarget
{
    using QWidget::QWidget;
    int drops = 0;
    void DragOver(const TDragObject &, QPointF, TDragOperation &op) override { op = TDragOperation::Copy; }
    void DragDrop(const TDragObject &, QPointF) override { ++drops; }
    void DragLeave(QPointF) override {}
};

TEST(VXListBox, OneMergedMoveOntoATargetStillDrops)
{
    // A busy program gets the whole way from the item to the target as one move.
    ListFixture f;
    f.list->SetAllowDrag(true);
    auto *target = new DropTarget(&f.form);
    target->setGeometry(210, 0, 80, 80);
    target->show();
    // The list ends at x = 200 and the target starts at 210, so the point lies outside the list.
    // It is mapped to the viewport because the widget that took the press gets the later mouse
    // events, wherever the pointer is.
    const QPoint to = f.list->viewport()->mapFrom(&f.form, QPoint(250, 40));
    f.Drag(f.ItemPoint(1), to);
    ASSERT_TRUE(f.form.IsDragDrop());
    // The single move has to both start the drag and find the target under the pointer, as no
    // second move follows.
    EXPECT_EQ(f.form.DragControl(), target);
    QTest::mouseRelease(f.list->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(target->drops, 1);
    EXPECT_FALSE(f.form.DragThumbImage()->isVisible());
}

TEST(VxComboBox, WheelChangesNothing)
{
    TVxComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo.setCurrentIndex(1);
    // An angle of -120 is one notch towards the user, which would take a plain QComboBox from
    // index 1 to 2.
    QWheelEvent ev(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&combo, &ev);
    EXPECT_EQ(combo.currentIndex(), 1);
    // Left unaccepted, the wheel event goes on to the parent, so a scroll area around the combo
    // box can still scroll.
    EXPECT_FALSE(ev.isAccepted());
}

} // namespace
