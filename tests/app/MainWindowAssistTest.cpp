// The main window and the image tools of the assist toolbar: crop and slice
// started from the toolbar, worked with the mouse and keys on the layer over
// the window, one undo step each; the cut-outs keep what the user saw, Copy
// leaves the page alone, and a cut that has nothing to cut changes nothing.
#include "MainWindowFixture.h"
#include "libs/vxlib/USysUtils.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "components/basic/UBrimComExtsImage.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UComSheetPacker.h"
#include "editor/tools/UComAssistToolbar.h"
#include "editor/tools/UCropUtil.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsView>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A picture in four coloured quarters.
QImage AssistQuarterPicture(int AWidth, int AHeight)
{
    // The image starts with undefined pixels, so the four rectangles must cover all of it. The
    // right and bottom ones take what the integer division leaves: a width of 5 gives 2 and 3. At
    // 2 x 2 each colour is a single pixel.
    QImage img(AWidth, AHeight, QImage::Format_ARGB32);
    QPainter p(&img);
    p.fillRect(0, 0, AWidth / 2, AHeight / 2, Qt::red);
    p.fillRect(AWidth / 2, 0, AWidth - AWidth / 2, AHeight / 2, Qt::green);
    p.fillRect(0, AHeight / 2, AWidth / 2, AHeight - AHeight / 2, Qt::blue);
    p.fillRect(AWidth / 2, AHeight / 2, AWidth - AWidth / 2, AHeight - AHeight / 2, Qt::yellow);
    return img;
}

// Each test puts one picture on a fresh page, starts a tool and drives it through the layer or the
// manager's own calls, then compares the page, the bitmap and the undo position. Three coordinate
// systems meet here: points inside the component, pixels of the layer and positions on the page.
class MainWindowAssistTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Both options belong to the application, not to a test: the first crop rectangle takes
        // its size from CropSize, and the slice buttons write ClipImageBreakMode. Setting them
        // before each test keeps one test's choice out of the next.
        GetAppOption()->CropSize = QSize(100, 50);
        GetAppOption()->ClipImageBreakMode = 0;
        ShowWindow(1400, 900);
        QApplication::setActiveWindow(Window.get());
        W = OpenNewProject(QStringLiteral("Images.bl"));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use W without
        // checking it again.
        ASSERT_NE(W, nullptr);
        // At scale 1 a page unit is one layer pixel. The tests count on it when they add mouse
        // distances to page positions.
        W->ApplyScale(1.0f);
        W->ScrollArea()->SetPosValue(QPointF(0, 0));
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test while its tool still runs, so the tool is stopped
        // before the base fixture takes its turn. No manager exists if no tool was ever started.
        if (TImageCropManager *m = TImageCropManager::Existing())
            m->Stop();
        MainWindowFixture::TearDown();
    }
    // Returns null when nothing was inserted or the new component is no image; callers assert on
    // that. ABounds is in page coordinates and need not match the picture's size.
    TBrimImage *AddImage(const QRectF &ABounds, const QImage &APicture)
    {
        auto *img = dynamic_cast<TBrimImage *>(
            Window->InsertComFromLibrary(QStringLiteral("Image"), false, float(ABounds.x()), float(ABounds.y())));
        if (!img)
            return nullptr;
        img->CropSetBitmap(APicture, QStringLiteral(".png"));
        // Size and position are set after the bitmap, so the requested bounds hold whatever the
        // picture measures, such as 2 x 2 pixels shown at 200 x 100.
        img->SetSize(float(ABounds.width()), float(ABounds.height()));
        img->SetPosition(ABounds.topLeft());
        // The new image is left unselected; a test selects it when it wants the assist toolbar to
        // work on it.
        W->ActiveGroup()->SelNone(true);
        return img;
    }
    void Select(TBrimComponent *ACom)
    {
        W->ActiveGroup()->SelOneItem(ACom);
        W->UpdateSelection(true);
    }
    QGraphicsView *View() const { return W->scene()->views().first(); }
    static TImageCropManager *Crop() { return TImageCropManager::Existing(); }
    // Null until a manager exists, so tests assert Crop() and IsRuning() before they use it. The
    // layer outlives a run: it is still asked for its visibility after the tool has ended.
    TCropFrame *Layer() const { return Crop() ? Crop()->CropLayer() : nullptr; }
    // A click on the assist toolbar's button with that hint, on the canvas.
    void ClickAssistButton(int AHint)
    {
        // A failed ASSERT leaves just this helper, not the calling test, which is why the callers
        // assert that the tool runs right afterwards.
        ASSERT_NE(W->AssistToolbar(), nullptr);
        ASSERT_TRUE(W->AssistToolbar()->Visible());
        for (TControl *c : W->AssistToolbar()->ControlList())
            if (auto *b = dynamic_cast<TToolSpeedButton *>(c); b && b->Visible() && b->Hint() == MessageStrs[AHint]) {
                // The button is a control on the canvas and no widget of its own, so its centre
                // goes from its own coordinates to the scene and on to the viewport, which
                // receives the click.
                const QPoint at = View()->mapFromScene(b->LocalToAbsolute(QPointF(b->Width() / 2, b->Height() / 2)));
                brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        FAIL() << "no assist button " << MessageStrs[AHint].toStdString();
    }
    // AComPoint counts from the component's top-left corner, not the page's. The result is rounded
    // to a whole pixel because the simulated mouse takes a QPoint.
    QPoint LayerAt(const QPointF &AComPoint) const { return Crop()->ComToLayer(AComPoint).toPoint(); }
    // Mouse input on the layer with the buttons and keys held.
    void LayerMouse(QEvent::Type AType, const QPointF &APos, Qt::MouseButtons AButtons,
                    Qt::KeyboardModifiers AModifiers = {})
    {
        // Qt's convention: a move names no button as its cause and reports the held ones in
        // AButtons. A release names the left button but passes an empty AButtons, since that
        // button is no longer down.
        const Qt::MouseButton button = AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(AType, APos, Layer()->mapToGlobal(APos), button, AButtons, AModifiers);
        // sendEvent delivers at once and straight to the layer, so a check on the next line
        // already sees the effect.
        QApplication::sendEvent(Layer(), &e);
    }
    void LayerDrag(const QPointF &AFrom, const QPointF &ATo, Qt::KeyboardModifiers AModifiers = {})
    {
        LayerMouse(QEvent::MouseButtonPress, AFrom, Qt::LeftButton, AModifiers);
        // The stop halfway gives the layer two moves, so a rectangle that adds up its steps
        // wrongly would end in the wrong place.
        LayerMouse(QEvent::MouseMove, (AFrom + ATo) / 2, Qt::LeftButton, AModifiers);
        LayerMouse(QEvent::MouseMove, ATo, Qt::LeftButton, AModifiers);
        LayerMouse(QEvent::MouseButtonRelease, ATo, Qt::NoButton, AModifiers);
    }
    // The undo position of the current page. Tests compare it with a value read earlier, so what
    // the setup put on the stack does not matter.
    int UndoCount() const { return W->UndoManager()->CurrentPage()->Header(); }

    TBrimPageWorker *W = nullptr;
};

TEST_F(MainWindowAssistTest, CropWithTheMouseFromTheAssistToolbarIsOneUndoStep)
{
    TBrimImage *image = AddImage(QRectF(40, 40, 200, 100), AssistQuarterPicture(200, 100));
    ASSERT_NE(image, nullptr);
    const QString oldURL = image->URL();
    Select(image);
    ClickAssistButton(msgCropImage);
    ASSERT_TRUE(Crop() && Crop()->IsRuning());
    EXPECT_TRUE(Layer()->isVisible());
    EXPECT_TRUE(Crop()->CropBar()->isVisible());
    EXPECT_FALSE(Crop()->BreakBar()->isVisible());
    EXPECT_TRUE(Window->IsActionListSuspended());
    // The first rectangle has the last crop size, at the picture's corner.
    const QRectF first = Layer()->CropRect();
    EXPECT_EQ(first.size(), QSizeF(100, 50));
    EXPECT_EQ(first.topLeft(), QPointF(LayerAt(QPointF(1, 1))));

    // Moved by the mouse, then cut out with the toolbar's Crop.
    const QPoint from = first.center().toPoint();
    // The press is in the middle of the rectangle, away from its handles, so the drag moves it and
    // keeps its size.
    brim::test::UserPress(Layer(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Layer(), from + QPoint(30, 15));
    QTest::mouseMove(Layer(), from + QPoint(60, 30));
    brim::test::UserRelease(Layer(), Qt::LeftButton, {}, from + QPoint(60, 30));
    EXPECT_EQ(Layer()->CropRect().topLeft(), first.topLeft() + QPointF(60, 30));
    const int undoBefore = UndoCount();
    brim::test::UserClick(Crop()->CropBar()->Btn_Crop, Qt::LeftButton);
    EXPECT_FALSE(Crop()->IsRuning());
    EXPECT_FALSE(Layer()->isVisible());
    EXPECT_FALSE(Window->IsActionListSuspended());

    // The rectangle began at point (1, 1) of the component and moved by (60, 30), so the cut
    // starts at (61, 31) inside an image placed at (40, 40).
    EXPECT_EQ(image->BoundsRect(), QRectF(40 + 61, 40 + 31, 100, 50));
    ASSERT_NE(image->CropSourceBitmap(), nullptr);
    const QImage cut = image->CropSourceBitmap()->convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(cut.size(), QSize(100, 50));
    // The cut starts at picture pixel (61, 31) and the quarters meet at (100, 50). So (10, 10) was
    // (71, 41), red; (60, 10) was (121, 41), green; (60, 40) was (121, 71), yellow.
    EXPECT_EQ(QColor(cut.pixel(10, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(cut.pixel(60, 10)), QColor(Qt::green));
    EXPECT_EQ(QColor(cut.pixel(60, 40)), QColor(Qt::yellow));
    EXPECT_EQ(GetAppOption()->CropSize, QSize(100, 50));
    EXPECT_EQ(UndoCount(), undoBefore + 1);

    // A single undo has to bring back the URL, the bounds and the bitmap together.
    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(image->URL(), oldURL);
    EXPECT_EQ(image->BoundsRect(), QRectF(40, 40, 200, 100));
    EXPECT_EQ(image->CropSourceBitmap()->size(), QSize(200, 100));
}

TEST_F(MainWindowAssistTest, TheRectangleStaysNormalAndInsideThePicture)
{
    TBrimImage *image = AddImage(QRectF(40, 40, 200, 160), AssistQuarterPicture(200, 160));
    ASSERT_NE(image, nullptr);
    Select(image);
    W->OnAssistActionExecute(W->AssistToolbar(), image, asCrop);
    ASSERT_TRUE(Crop() && Crop()->IsRuning());
    const QRectF picture = Layer()->BitmapRect();
    // Keys move the rectangle: three times ten down.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(Layer(), Qt::Key_Down, Qt::ShiftModifier);
    QRectF r = Layer()->CropRect();
    ASSERT_EQ(r.top(), picture.top() + 30);

    // The bottom-right handle dragged above the top becomes the top-right one.
    const QPointF corner = r.bottomRight() + QPointF(3, 3);
    // The drag is sent event by event, not with LayerDrag, because the handle's index must be read
    // while the button is still down. The press lies 3 pixels outside the corner and still takes
    // handle 4.
    LayerMouse(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    ASSERT_EQ(Layer()->FocusIndex(), 4);
    LayerMouse(QEvent::MouseMove, QPointF(r.right() - 20, r.top() - 15), Qt::LeftButton);
    EXPECT_EQ(Layer()->FocusIndex(), 2);
    // The old top edge becomes the bottom one. From 100 x 50 the rectangle turns into 80 x 15: the
    // width loses 20 and the height is the 15 pixels above the old top.
    EXPECT_EQ(Layer()->CropRect(), QRectF(QPointF(r.left(), r.top() - 15), QPointF(r.right() - 20, r.top())));
    LayerMouse(QEvent::MouseButtonRelease, QPointF(r.right() - 20, r.top() - 15), Qt::NoButton);

    // Dragged far beyond the picture, the rectangle stops at its edge.
    r = Layer()->CropRect();
    // A press in the centre moves the whole rectangle. The check for the corner below is needed as
    // well, since a rectangle that had not moved at all would also lie inside the picture.
    LayerDrag(r.center(), r.center() + QPointF(900, 900));
    EXPECT_TRUE(picture.contains(Layer()->CropRect())) << Layer()->CropRect().right() << " " << picture.right();
    EXPECT_EQ(Layer()->CropRect().bottomRight(), picture.bottomRight());

    // Shift squares a corner drag, not an edge drag.
    r = Layer()->CropRect();
    // The pointer goes 43 left and 23 down, unequal distances, so equal sides can come only from
    // Shift. The opposite corner must stay where it was.
    LayerDrag(r.topLeft() - QPointF(3, 3), r.topLeft() + QPointF(-40, 20), Qt::ShiftModifier);
    EXPECT_EQ(Layer()->CropRect().width(), Layer()->CropRect().height());
    EXPECT_EQ(Layer()->CropRect().bottomRight(), r.bottomRight());
    r = Layer()->CropRect();
    // The handle sits at half the height rounded to a whole pixel, halves upwards: a height of 25
    // gives 13.
    const QPointF rightMiddle(r.right() + 3, r.top() + std::floor(r.height() / 2 + 0.5));
    LayerDrag(rightMiddle, rightMiddle + QPointF(-25, 0), Qt::ShiftModifier);
    // The edge follows the mouse (pressed 3 outside it).
    EXPECT_EQ(Layer()->CropRect().width(), r.width() + 3 - 25);
    // The unchanged height shows that Shift was ignored here; a squared rectangle would have
    // changed it along with the width.
    EXPECT_EQ(Layer()->CropRect().height(), r.height());

    // Escape ends the tool and selects the picture again.
    QTest::keyClick(Layer(), Qt::Key_Escape);
    EXPECT_FALSE(Crop()->IsRuning());
    EXPECT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{image});
    EXPECT_FALSE(Window->IsActionListSuspended());
}

TEST_F(MainWindowAssistTest, CutOutsKeepWhatTheUserSaw)
{
    // Left half red, right half blue, shown mirrored: blue on the left.
    QImage halves(200, 100, QImage::Format_ARGB32);
    halves.fill(Qt::red);
    // The temporary painter is gone at the end of the statement, so painting has finished before
    // the image is handed on.
    QPainter(&halves).fillRect(100, 0, 100, 100, Qt::blue);
    TBrimImage *image = AddImage(QRectF(40, 40, 200, 100), halves);
    ASSERT_NE(image, nullptr);
    image->SetFlipHorizontal(true);
    Select(image);
    W->OnAssistActionExecute(W->AssistToolbar(), image, asCrop);
    ASSERT_TRUE(Crop() && Crop()->IsRuning());
    // CutOut takes layer coordinates, so the left half as seen, (0, 0) to (100, 100) in the
    // component, is converted first. The same rectangle serves all three cuts.
    const QRectF leftHalf(Crop()->ComToLayer(QPointF(0, 0)), Crop()->ComToLayer(QPointF(100, 100)));

    // Copy: on the clipboard, the page as it was.
    const int items = W->ActiveGroup()->Items().size();
    const int undo = UndoCount();
    // Adding and flipping the image may have marked the page as changed. Clearing the mark, and
    // the clipboard too, makes sure that what is found afterwards comes from the copy.
    W->CurrentPage()->SetIsModified(false);
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(Crop()->CutOut(cmCopy, leftHalf));
    EXPECT_EQ(W->ActiveGroup()->Items().size(), items);
    EXPECT_FALSE(W->CurrentPage()->IsModified());
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(TComSheetPacker::CopySheetRoot));

    // Clone: a new image with a new ID, one undo step.
    ASSERT_TRUE(Crop()->CutOut(cmClone, leftHalf));
    ASSERT_EQ(W->ActiveGroup()->Items().size(), items + 1);
    // The clone is expected to be the selection. value(0) gives null for an empty selection, which
    // the next assert reports instead of a crash.
    auto *clone = dynamic_cast<TBrimImage *>(W->ActiveGroup()->SelItems().value(0));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->ID(), image->ID());
    EXPECT_TRUE(clone->FlipHorizontal());
    EXPECT_EQ(clone->BoundsRect(), QRectF(40, 40, 100, 100));
    // Undoing the clone puts the page back to the one image before the crop is tried.
    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(W->ActiveGroup()->Items().size(), items);

    // Crop of the mirrored picture: the part that was seen (blue), still mirrored.
    ASSERT_TRUE(Crop()->CutOut(cmCrop, leftHalf));
    EXPECT_TRUE(image->FlipHorizontal());
    // The stored bitmap is not mirrored, only its display is. The left half on screen is therefore
    // columns 100 to 199 of the source, the blue ones.
    const QImage kept = image->CropSourceBitmap()->convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(kept.size(), QSize(100, 100));
    // Two opposite corners and the middle: a cut shifted by even one column to the left would
    // bring in red at x = 0.
    for (const QPoint p : {QPoint(0, 0), QPoint(50, 50), QPoint(99, 99)}) {
        EXPECT_EQ(QColor(kept.pixel(p)), QColor(Qt::blue)) << p.x();
    }
}

TEST_F(MainWindowAssistTest, ACutUnderOnePicturePixelChangesNothing)
{
    // A picture of 2 x 2 pixels stretched over 200 x 100.
    TBrimImage *image = AddImage(QRectF(40, 40, 200, 100), AssistQuarterPicture(2, 2));
    ASSERT_NE(image, nullptr);
    Select(image);
    W->OnAssistActionExecute(W->AssistToolbar(), image, asBreak);
    ASSERT_TRUE(Crop() && Crop()->IsRuning());
    const QString url = image->URL();
    const int items = W->ActiveGroup()->Items().size();
    const int undo = UndoCount();
    // Each picture pixel covers 100 x 50 of the component, so a 20 x 20 cut is 0.2 x 0.4 of a
    // pixel. It must be refused before the URL, the bounds or the undo stack change.
    EXPECT_FALSE(Crop()->CutOut(cmCrop, QRectF(Crop()->ComToLayer(QPointF(10, 10)), QSizeF(20, 20))));
    // A slice 10 pixels in: less than one picture pixel for the first piece.
    EXPECT_FALSE(Crop()->Break(Crop()->ComToLayer(QPointF(10, 60)), BmVH));
    EXPECT_EQ(image->URL(), url);
    EXPECT_EQ(image->BoundsRect(), QRectF(40, 40, 200, 100));
    EXPECT_EQ(W->ActiveGroup()->Items().size(), items);
    EXPECT_EQ(UndoCount(), undo);
    // A component without width: nothing to divide by.
    image->TControl::SetSize(0, 100);
    // The width was set through the qualified base call, which passes over any override. Scaling
    // from component to picture would now divide by zero, so both cuts must return false and leave
    // the page alone.
    EXPECT_FALSE(Crop()->CutOut(cmCrop, QRectF(Crop()->ComToLayer(QPointF(0, 0)), QSizeF(20, 20))));
    EXPECT_FALSE(Crop()->Break(Crop()->ComToLayer(QPointF(0, 50)), BmV));
    EXPECT_EQ(W->ActiveGroup()->Items().size(), items);
    EXPECT_EQ(UndoCount(), undo);
}

TEST_F(MainWindowAssistTest, SliceWithTheMouseGivesFourPiecesInOneUndoStep)
{
    TBrimImage *image = AddImage(QRectF(40, 40, 200, 100), AssistQuarterPicture(200, 100));
    ASSERT_NE(image, nullptr);
    const QString id = image->ID();
    Select(image);
    ClickAssistButton(msgSliceImage);
    ASSERT_TRUE(Crop() && Crop()->IsRuning());
    EXPECT_TRUE(Crop()->BreakBar()->isVisible());
    ASSERT_TRUE(Layer()->VertLine() && Layer()->HoriLine());
    EXPECT_TRUE(Layer()->VertLine()->isVisible());
    EXPECT_TRUE(Layer()->HoriLine()->isVisible());
    const int items = W->ActiveGroup()->Items().size();
    const int undo = UndoCount();

    const QPoint at = LayerAt(QPointF(50, 30));
    // The guide point follows the mouse before any button is pressed; the click then cuts at that
    // point.
    QTest::mouseMove(Layer(), at);
    EXPECT_EQ(Layer()->BreakPoint(), QPointF(at));
    brim::test::UserClick(Layer(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(Crop()->IsRuning());

    const QList<TBrimComponent *> pieces = W->ActiveGroup()->SelItems();
    ASSERT_EQ(pieces.size(), 4);
    // The original goes and four pieces come, hence three more items. From here on image serves
    // only as an address to compare and is not dereferenced.
    EXPECT_EQ(W->ActiveGroup()->Items().size(), items + 3);
    EXPECT_FALSE(W->ActiveGroup()->Items().contains(image));
    // The cut at (50, 30) splits 200 x 100 into widths 50 and 150 and heights 30 and 70; the right
    // column starts at 40 + 50 = 90, the lower row at 40 + 30 = 70.
    const QList<QRectF> expected = {QRectF(40, 40, 50, 30), QRectF(90, 40, 150, 30), QRectF(40, 70, 50, 70),
                                    QRectF(90, 70, 150, 70)};
    double area = 0;
    QSet<QString> ids;
    for (TBrimComponent *p : pieces) {
        // The order of the pieces is left open here. The sum of the areas, 1500 + 4500 + 3500 +
        // 10500 = 20000, together with the four different IDs catches a piece that came twice.
        EXPECT_TRUE(expected.contains(p->BoundsRect())) << p->X() << "," << p->Y() << " " << p->Width();
        area += p->Width() * p->Height();
        ids.insert(p->ID());
        auto *piece = dynamic_cast<TBrimImage *>(p);
        ASSERT_NE(piece, nullptr);
        // Picture and component have the same size in this test, so each piece's bitmap has as
        // many pixels as its bounds have units.
        EXPECT_EQ(piece->CropSourceBitmap()->size(), p->BoundsRect().size().toSize());
    }
    EXPECT_EQ(area, 200.0 * 100.0);
    EXPECT_EQ(ids.size(), 4);
    EXPECT_FALSE(ids.contains(id));
    EXPECT_EQ(UndoCount(), undo + 1);

    Window->Action(QStringLiteral("Act_Undo"))->trigger();
    EXPECT_EQ(W->ActiveGroup()->Items().size(), items);
    // The original is looked up by its ID, because undo need not bring back the same object.
    TBrimComponent *back = W->ActiveGroup()->GetComByID(id, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->BoundsRect(), QRectF(40, 40, 200, 100));
}

TEST_F(MainWindowAssistTest, SlicesFollowTheEdgeAndThePictureScale)
{
    // At is a point in the component, Bounds are page positions and Parts are bitmap sizes in
    // picture pixels. Bounds and Parts list the pieces row by row, from left to right, and unlike
    // the mouse test this one checks that order.
    struct Case
    {
        QPointF At;
        TBreakMode Mode;
        QList<QRectF> Bounds;
        QList<QSize> Parts;
    };
    // The picture is twice the component's size.
    const Case cases[] = {
        // On the left edge column, vertically inside: only across.
        {QPointF(0, 40), BmVH, {QRectF(40, 40, 200, 40), QRectF(40, 80, 200, 60)}, {QSize(400, 80), QSize(400, 120)}},
        {QPointF(50, 30), BmVH,
         {QRectF(40, 40, 50, 30), QRectF(90, 40, 150, 30), QRectF(40, 70, 50, 70), QRectF(90, 70, 150, 70)},
         {QSize(100, 60), QSize(300, 60), QSize(100, 140), QSize(300, 140)}},
        {QPointF(150, 30), BmH, {QRectF(40, 40, 150, 100), QRectF(190, 40, 50, 100)}, {QSize(300, 200), QSize(100, 200)}},
    };
    // Parts are twice the piece's size: a 50 x 30 piece holds 100 x 60 pixels. At x = 0 there is
    // nothing to the left of the cut, so the mode that otherwise gives four pieces gives two, 80
    // and 120 pixels high.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Bounds.size());
        TBrimImage *image = AddImage(QRectF(40, 40, 200, 100), AssistQuarterPicture(400, 200));
        ASSERT_NE(image, nullptr);
        Select(image);
        W->OnAssistActionExecute(W->AssistToolbar(), image, asBreak);
        ASSERT_TRUE(Crop() && Crop()->IsRuning());
        ASSERT_TRUE(Crop()->Break(Crop()->ComToLayer(c.At), c.Mode));
        // Break was called directly and not by a click, so the test ends the tool itself before
        // the next round.
        Crop()->Stop();
        const QList<TBrimComponent *> pieces = W->ActiveGroup()->SelItems();
        ASSERT_EQ(pieces.size(), c.Bounds.size());
        for (int i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i]->BoundsRect(), c.Bounds[i]);
            EXPECT_EQ(dynamic_cast<TBrimImage *>(pieces[i])->CropSourceBitmap()->size(), c.Parts[i]);
        }
        // pieces is a list of its own, so it survives the cleared selection. Nothing is selected
        // any more when the pieces are deleted, and the next case starts on an empty page.
        W->ActiveGroup()->SelNone(true);
        for (TBrimComponent *p : pieces)
            W->ActiveGroup()->DeleteCom2(p, false, false, false);
    }
}

TEST_F(MainWindowAssistTest, SliceModesShowTheirGuideLines)
{
    TBrimImage *image = AddImage(QRectF(40, 40, 200, 100), AssistQuarterPicture(200, 100));
    ASSERT_NE(image, nullptr);
    Select(image);
    ClickAssistButton(msgSliceImage);
    ASSERT_TRUE(Crop() && Crop()->IsRuning());
    TFrmBreakToolBar *bar = Crop()->BreakBar();
    // Stored is the value the button leaves in ClipImageBreakMode. Vert and Hori tell which guide
    // lines show: Btn_H has the vertical line, Btn_V the horizontal one.
    struct Case
    {
        TVXSpeedButton *Button;
        bool Vert;
        bool Hori;
        int Stored;
    };
    // Btn_HV comes last because the fixture starts in mode 0; in this order each click really
    // changes the mode.
    for (const Case &c : {Case{bar->Btn_H, true, false, 2}, Case{bar->Btn_V, false, true, 1},
                          Case{bar->Btn_HV, true, true, 0}}) {
        SCOPED_TRACE(c.Stored);
        brim::test::UserClick(c.Button, Qt::LeftButton);
        EXPECT_TRUE(c.Button->IsChecked());
        EXPECT_EQ(Layer()->VertLine()->isVisible(), c.Vert);
        EXPECT_EQ(Layer()->HoriLine()->isVisible(), c.Hori);
        EXPECT_EQ(GetAppOption()->ClipImageBreakMode, c.Stored);
        // Space holds the tool (the canvas pans); its release brings the lines back.
        QTest::keyPress(Layer(), Qt::Key_Space);
        // The key is pressed and released in separate calls so that the state in between can be
        // checked.
        EXPECT_TRUE(Layer()->IsSuspended());
        EXPECT_FALSE(Layer()->VertLine()->isVisible() || Layer()->HoriLine()->isVisible());
        EXPECT_TRUE(W->IsDragging());
        QTest::keyRelease(Layer(), Qt::Key_Space);
        EXPECT_FALSE(Layer()->IsSuspended());
        EXPECT_FALSE(W->IsDragging());
        // The release must restore the lines of the chosen mode, not simply show both.
        EXPECT_EQ(Layer()->VertLine()->isVisible(), c.Vert);
        EXPECT_EQ(Layer()->HoriLine()->isVisible(), c.Hori);
    }
    // The toolbar's Cancel ends the tool without a change.
    brim::test::UserClick(bar->Btn_Cancel, Qt::LeftButton);
    EXPECT_FALSE(Crop()->IsRuning());
    EXPECT_TRUE(W->ActiveGroup()->Items().contains(image));
    EXPECT_FALSE(Window->IsActionListSuspended());
}

TEST_F(MainWindowAssistTest, OtherActionsNeedNothingOfTheWindow)
{
    TBrimImage *image = AddImage(QRectF(40, 40, 200, 100), AssistQuarterPicture(200, 100));
    ASSERT_NE(image, nullptr);
    Select(image);
    // Toasts left from earlier steps are hidden first, so a visible one found at the end can only
    // come from the action under test.
    for (QWidget *t : QApplication::allWidgets())
        if (qobject_cast<TToast *>(t))
            t->hide();
    ASSERT_NE(GetActiveForm(), nullptr) << "a toast could show now";
    W->OnAssistActionExecute(W->AssistToolbar(), image, asRotation);
    // The manager may not exist at all here, and that is as good as one that is not running.
    EXPECT_TRUE(!Crop() || !Crop()->IsRuning());
    for (QWidget *t : QApplication::allWidgets())
        if (auto *toast = qobject_cast<TToast *>(t)) {
            EXPECT_FALSE(toast->isVisible());
        }
}

} // namespace

// Crop and slice end by Return, Escape, a cut, their toolbar's Cancel or
// Ctrl+W: a click beside the canvas (on the project tree) leaves the tool on;
// Ctrl+W ends it and closes no project; Cancel ends it without selecting the
// picture again.
TEST_F(MainWindowAssistTest, TheImageToolsEndOnlyTheirOwnWaysAndCtrlW)
{
    TBrimImage *image = AddImage(QRectF(40, 40, 200, 100), AssistQuarterPicture(200, 100));
    ASSERT_NE(image, nullptr);
    QWidget *tree = Window->ProjectManager()->Display()->GetControl();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->isVisible());
    struct Case
    {
        const char *Name;
        // An index into MessageStrs: the button is found by its hint, and the same value picks the
        // matching Cancel button below.
        int Action;
    };
    for (const Case &c : {Case{"crop", msgCropImage}, Case{"slice", msgSliceImage}}) {
        SCOPED_TRACE(c.Name);
        Select(image);
        ClickAssistButton(c.Action);
        ASSERT_TRUE(Crop() && Crop()->IsRuning());
        // Read after the tool has started, so the later checks cover just what the click and
        // Ctrl+W do.
        const int undoBefore = UndoCount();
        const QRectF before = image->BoundsRect();

        // The tree lies under the layer: the click reaches the layer there.
        const QPoint onTree = Layer()->mapFromGlobal(tree->mapToGlobal(tree->rect().center()));
        // Makes sure the point really lies outside the layer's active area; in slice mode a click
        // on the picture would cut it and end the tool for another reason.
        ASSERT_FALSE(Layer()->ActivityRect().contains(onTree));
        brim::test::UserClick(Layer(), Qt::LeftButton, {}, onTree);
        EXPECT_TRUE(Crop()->IsRuning()) << "a click on the project tree keeps the tool on";
        QTest::keyClick(Layer(), Qt::Key_W, Qt::ControlModifier);
        EXPECT_FALSE(Crop()->IsRuning()) << "Ctrl+W ends the tool";
        EXPECT_NE(Window->ProjectManager()->Document(), nullptr) << "and closes no project";
        EXPECT_FALSE(Layer()->isVisible());
        EXPECT_EQ(image->BoundsRect(), before);
        EXPECT_EQ(UndoCount(), undoBefore);

        // Again, ended by Cancel this time.
        Select(image);
        ClickAssistButton(c.Action);
        ASSERT_TRUE(Crop() && Crop()->IsRuning());
        ASSERT_TRUE(Layer()->isVisible());

        QWidget *cancel = c.Action == msgCropImage ? static_cast<QWidget *>(Crop()->CropBar()->Btn_Cancel)
                                                   : static_cast<QWidget *>(Crop()->BreakBar()->Btn_Cancel);
        brim::test::UserClick(cancel, Qt::LeftButton);
        EXPECT_FALSE(Crop()->IsRuning());
        EXPECT_FALSE(Layer()->isVisible());
        EXPECT_TRUE(W->ActiveGroup()->SelItems().isEmpty()) << "Cancel leaves the picture unselected";
        EXPECT_EQ(image->BoundsRect(), before);
        EXPECT_EQ(UndoCount(), undoBefore);
        // The commands must be free again after Cancel, or the next round would start with a
        // suspended window.
        EXPECT_FALSE(Window->IsActionListSuspended());
    }
}
