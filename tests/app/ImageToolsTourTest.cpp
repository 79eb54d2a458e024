// A new user on a real (virtual) X display: a picture cropped from the assist
// toolbar, another sliced, and a word replaced in all pages through the
// dialog. Pictures of each step go to the build's screenshots folder.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "components/basic/UBrimComExtsImage.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/tools/FormComTextSearchAndReplace.h"
#include "editor/tools/UComAssistToolbar.h"
#include "editor/tools/UCropUtil.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/VxAction.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"

#include <QDir>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace {

// Plays a user who crops one picture, slices another and replaces a word across two pages, with
// screenshots between the steps. Picture inserts a drawn image, Select makes it the selection, and
// ClickAssist presses the toolbar button that the selection brings up. Crop and slice share one
// TImageCropManager and its layer, and mouse events go straight to that layer. The replace step
// runs inside a handler that the window calls with its dialog, so the handler must be set before
// the action is triggered.
class ImageToolsTourUnderX : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "runs on a virtual X display (ctest app.EditingSessionUnderX)";
        }
        MainWindowFixture::SetUp();
        ShowWindow(1500, 950);
        QDir().mkpath(QStringLiteral(BRIM_SCREENSHOT_DIR));
    }
    void TearDown() override
    {
        // Also runs when an assertion ended the test halfway, so cropping may still be active. It
        // is stopped before the base fixture takes its own things down.
        if (TImageCropManager *m = TImageCropManager::Existing())
            m->Stop();
        MainWindowFixture::TearDown();
    }
    void Shot(const QString &AName)
    {
        // Pending events run first so that the last input is painted before the grab. Window 0
        // stands for the whole screen, which takes in popups and dialogs too.
        QCoreApplication::processEvents();
        QScreen *screen = Window->screen();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->grabWindow(0).save(QStringLiteral(BRIM_SCREENSHOT_DIR "/image-tools-") + AName +
                                        QStringLiteral(".png")))
            << AName.toStdString();
    }
    QGraphicsView *View() const { return Window->PageWorker()->scene()->views().first(); }
    TBrimImage *Picture(const QRectF &ABounds)
    {
        // A new QImage holds undefined pixels, and the gradient fill covers all of them. The
        // painter ends before the image is passed on, so no drawing is still open on it.
        QImage picture(400, 240, QImage::Format_ARGB32);
        QPainter p(&picture);
        QLinearGradient g(0, 0, 400, 240);
        g.setColorAt(0, QColor(0x41, 0xC7, 0xD6));
        g.setColorAt(1, QColor(0xFE, 0x40, 0x66));
        p.fillRect(picture.rect(), g);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Roboto"), 40));
        p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Brimlake"));
        p.end();
        return InsertPicture(ABounds, picture);
    }
    void Select(TBrimComponent *ACom)
    {
        // The selection is changed in the active group first, then the page worker is told to
        // update. ClickAssist relies on this having been done, as it requires a visible toolbar.
        Window->PageWorker()->ActiveGroup()->SelOneItem(ACom);
        Window->PageWorker()->UpdateSelection(true);
    }
    QPoint OnCanvas(TControl *AControl, const QPointF &ALocal) const
    {
        // Goes from the control's own coordinates to the scene and from there to viewport pixels,
        // so the result suits events sent to the view's viewport.
        return View()->mapFromScene(AControl->LocalToAbsolute(ALocal));
    }
    void ClickAssist(int AHint)
    {
        // Finds the button by its hint text, taken from the message table, so the lookup does not
        // depend on button order. Hidden buttons are passed over. The click lands halfway across
        // and 8 units down: a button 24 wide is hit at (12, 8). A failure here leaves only this
        // helper, and the test goes on to its next assertion.
        TAssistToolbar *bar = Window->PageWorker()->AssistToolbar();
        ASSERT_TRUE(bar && bar->Visible());
        for (TControl *c : bar->ControlList())
            if (auto *b = dynamic_cast<TToolSpeedButton *>(c); b && b->Visible() && b->Hint() == MessageStrs[AHint]) {
                brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, OnCanvas(b, QPointF(b->Width() / 2, 8)));
                return;
            }
        FAIL() << "no assist button";
    }
};

TEST_F(ImageToolsTourUnderX, CropSliceAndReplaceInAllPages)
{
    TBrimPageWorker *w = OpenNewProject(QStringLiteral("Tour.bl"));
    ASSERT_NE(w, nullptr);
    w->ApplyScale(1.0f);
    TBrimImage *first = Picture(QRectF(60, 60, 400, 240));
    TBrimImage *second = Picture(QRectF(520, 60, 400, 240));
    ASSERT_TRUE(first && second);

    // Crop: the picture selected, the toolbar's crop, a corner dragged, Crop.
    Select(first);
    ClickAssist(msgCropImage);
    TImageCropManager *crop = TImageCropManager::Existing();
    ASSERT_TRUE(crop && crop->IsRuning());
    // The slice step below uses this same pointer again, so the layer has to outlive the crop.
    TCropFrame *layer = crop->CropLayer();
    // The press lands 3 pixels beyond the corner on both axes. The moves then take it 120 right
    // and 80 down in two steps, with the picture taken while the button is still held.
    const QPoint corner = layer->CropRect().bottomRight().toPoint() + QPoint(3, 3);
    brim::test::UserPress(layer, Qt::LeftButton, {}, corner);
    QTest::mouseMove(layer, corner + QPoint(60, 40));
    QTest::mouseMove(layer, corner + QPoint(120, 80));
    Shot(QStringLiteral("1-crop-drag"));
    brim::test::UserRelease(layer, Qt::LeftButton, {}, corner + QPoint(120, 80));
    brim::test::UserClick(crop->CropBar()->Btn_Crop, Qt::LeftButton);
    EXPECT_FALSE(crop->IsRuning());
    // The picture was inserted 400 wide. Although the corner was dragged outward, the crop must
    // leave it narrower than that.
    EXPECT_LT(first->Width(), 400);
    Shot(QStringLiteral("2-cropped"));

    // Slice: the other picture, the toolbar's slice, a click at the cut.
    Select(second);
    ClickAssist(msgSliceImage);
    ASSERT_TRUE(crop->IsRuning());
    // The cut is given in the picture's own coordinates and mapped to the layer. At (150, 100) in
    // a 400 by 240 picture it divides both width and height, which gives the 4 selected items
    // expected below.
    const QPoint cut = crop->ComToLayer(QPointF(150, 100)).toPoint();
    QTest::mouseMove(layer, cut);
    Shot(QStringLiteral("3-slice-guides"));
    brim::test::UserClick(layer, Qt::LeftButton, {}, cut);
    EXPECT_EQ(w->ActiveGroup()->SelItems().size(), 4);
    Shot(QStringLiteral("4-sliced"));

    // Replace: a word on this page and on a second page.
    auto *home = w->CurrentPage();
    dynamic_cast<TBrimTextComponent *>(Window->InsertComFromLibrary(QStringLiteral("Label"), false, 60, 360))
        ->SetMultilineText(QStringLiteral("Hello world"));
    IProjectDisplay *display = Window->ProjectManager()->Display();
    auto *other = static_cast<TBrimPage *>(display->ExecuteAction(paNewPage, nullptr));
    // The new page is opened before the insert so that the second label lands there. Going back to
    // the first page afterwards means the replace has to reach a page that is not the current one.
    display->OpenPage(other);
    dynamic_cast<TBrimTextComponent *>(Window->InsertComFromLibrary(QStringLiteral("Label"), false, 60, 60))
        ->SetMultilineText(QStringLiteral("Goodbye world"));
    display->OpenPage(home);
    Window->OnShowReplaceDialog = [this](QDialog *ADialog) {
        auto *d = qobject_cast<TFrm_TextSearchAndReplace *>(ADialog);
        ASSERT_NE(d, nullptr);
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        QTest::keyClicks(d->Edt_Find, QStringLiteral("world"));
        QTest::keyClicks(d->Edt_Replace, QStringLiteral("Brimlake"));
        // A radio button reacts only over its indicator and text, so the click goes near the left
        // edge instead of the centre, which can be empty in a wide widget.
        brim::test::UserClick(d->RadioButton_AllProject, Qt::LeftButton, {}, QPoint(6, d->RadioButton_AllProject->height() / 2));
        brim::test::UserClick(d->Btn_Replace, Qt::LeftButton);
        Shot(QStringLiteral("5-replaced"));
        // "Hello world" and "Goodbye world" each hold the word once, on separate pages, hence 2
        // replacements in 2 pages.
        EXPECT_EQ(d->Txt_ReplacePrompt->text(), QStringLiteral("Made 2 replacement(s) in 2 page(s) or master(s)."));
        brim::test::UserClick(d->Btn_Cancel, Qt::LeftButton);
    };
    Window->Action(QStringLiteral("Act_Replace"))->trigger();
    // The handler captures the fixture, so it is dropped as soon as the dialog step is over.
    Window->OnShowReplaceDialog = nullptr;
    Shot(QStringLiteral("6-after-replace"));
}

} // namespace
