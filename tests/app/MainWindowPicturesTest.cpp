// Pictures in the main window: "Copy as picture" from the component menu on
// a component selected with the mouse; the page image cache following the
// open project (its adapter) and the window (saved when it goes); pictures
// chosen through the program's own choosers: an image's import dialog and
// the shared decoded picture, a GIF's open-file dialog and its limits.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "components/basic/UBrimComExtsImage.h"
#include "components/basic/UBrimImageCache.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "dialogs/FormConfirmDlg.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/VxAction.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "properties/image/FormImportImage.h"
#include "resources/UAppFileAccess.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"
#include "vx/VxTestUtil.h"

#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include "vx/VxWait.h"

namespace {

class MainWindowPicturesTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow(1400, 860);
        W = OpenNewProject(QStringLiteral("Pictures.bl"));
        ASSERT_NE(W, nullptr);
    }
    QGraphicsView *View() const { return W->scene()->views().first(); }
    QPoint ViewPointOf(TControl *AControl, QPointF ALocal) const
    {
        return View()->mapFromScene(AControl->LocalToAbsolute(ALocal));
    }
    QPoint CentreOf(TBrimComponent *ACom) const
    {
        return ViewPointOf(ACom, QPointF(ACom->Width() / 2, ACom->Height() / 2));
    }
    // A component of the type dragged from the drawer to a page point.
    template <class T>
    T *Place(const QString &ATypeID, QPointF APagePoint)
    {
        const QList<TBrimComponent *> before = W->RootGroup()->Items();
        if (!DragFromDrawer(ATypeID, ViewPointOf(W->RootGroup(), APagePoint)))
            return nullptr;
        T *made = nullptr;
        (void)QTest::qWaitFor([&] {
            for (TBrimComponent *c : W->RootGroup()->Items())
                if (!before.contains(c))
                    made = dynamic_cast<T *>(c);
            return made != nullptr;
        }, 60000);
        return made;
    }
    // A double click on a component that is not selected yet, as a user
    // opens it: the first click selects, the second one opens.
    void DoubleClick(TBrimComponent *ACom)
    {
        W->RootGroup()->SelNone(true);
        const QPoint at = CentreOf(ACom);
        ASSERT_TRUE(brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, at));
        ASSERT_TRUE(brim::test::UserDClick(View()->viewport(), Qt::LeftButton, {}, at));
        brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, at);
    }
    // The image opened with a double click; in its import dialog the local
    // file page, the folder button and AFile in the open-file dialog, then OK.
    void ImportByDoubleClick(TBrimImage *AImage, const QString &AFile)
    {
        bool imported = false;
        vxtest::WhenModalOf<TFrm_ImportImage>([&](TFrm_ImportImage *ADlg) {
            QListWidget *pages = ADlg->ListBox1;
            ASSERT_TRUE(brim::test::UserClick(pages->viewport(), Qt::LeftButton, {},
                                              pages->visualItemRect(pages->item(0)).center()));
            ASSERT_TRUE(QTest::qWaitFor([ADlg] { return brim::test::IsUserClickable(ADlg->Btn_Local_Folder); }, 60000));
            PickFileWhenAsked(AFile);
            ASSERT_TRUE(brim::test::UserClick(ADlg->Btn_Local_Folder, Qt::LeftButton));
            ASSERT_TRUE(QTest::qWaitFor([ADlg] { return !ADlg->Img_Local->Bitmap().isNull(); }, 60000));
            ASSERT_TRUE(brim::test::UserClick(ADlg->ButtonOK(), Qt::LeftButton));
            imported = true;
        });
        ASSERT_NO_FATAL_FAILURE(DoubleClick(AImage));
        ASSERT_TRUE(QTest::qWaitFor([&] { return imported && !QApplication::activeModalWidget(); }, 60000));
    }
    // The colour the view shows at a component's centre.
    QColor ShownAtCentre(TBrimComponent *ACom) const
    {
        const QImage shot = View()->viewport()->grab().toImage();
        return QColor(shot.pixel(CentreOf(ACom) * shot.devicePixelRatio()));
    }

    TBrimPageWorker *W = nullptr;
};

bool NearlyTheColour(const QColor &A, const QColor &B)
{
    return std::abs(A.red() - B.red()) <= 3 && std::abs(A.green() - B.green()) <= 3 && std::abs(A.blue() - B.blue()) <= 3;
}

TEST_F(MainWindowPicturesTest, CopyAsPictureFromTheComponentMenu)
{
    TBrimComponent *shape = Window->InsertComFromLibrary(QStringLiteral("Shape"), true, 0, 0);
    ASSERT_NE(shape, nullptr);
    shape->SetColor(0xFFFF0000);
    W->ActiveGroup()->SelNone(true);
    ASSERT_TRUE(W->ActiveGroup()->SelItems().isEmpty());
    // Selected with the mouse: a band drawn around it on the page.
    const QRectF around = shape->BoundsRect().adjusted(-10, -10, 10, 10);
    const QPoint from = ViewPointOf(W->Content(), around.topLeft());
    const QPoint to = ViewPointOf(W->Content(), around.bottomRight());
    brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(View()->viewport(), (from + to) / 2);
    QTest::mouseMove(View()->viewport(), to);
    brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, to);
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{shape});

    QGuiApplication::clipboard()->clear();
    QMenu *menu = Window->Menu(QStringLiteral("Pop_coms"));
    ASSERT_NE(menu, nullptr);
    menu->popup(Window->mapToGlobal(QPoint(200, 200)));
    BRIM_WAIT_TRUE(menu->isVisible(), 10000);
    TAcrossAction *copy = Window->Action(QStringLiteral("Act_CopyComToBitmap"));
    ASSERT_TRUE(copy && copy->isEnabled());
    brim::test::UserClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
    BRIM_WAIT_TRUE(!QGuiApplication::clipboard()->image().isNull(), 10000);
    const QImage picture = QGuiApplication::clipboard()->image();
    EXPECT_EQ(picture.size(), QSize(qRound(shape->Width()), qRound(shape->Height())));
    EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, picture.height() / 2)), QColor(Qt::red));
    EXPECT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{shape}) << "the selection stays";
}

TEST_F(MainWindowPicturesTest, TheCacheFollowsTheProjectAndIsSavedWithTheWindow)
{
    auto *adapter = dynamic_cast<TBrimCacheAdapter *>(CacheManager()->CacheAdapter());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->PageWorker(), W);
    // A picture of the open page through the adapter.
    TBrimPageCacheQueryParameter query(W->CurrentPage());
    query.FOnlyContent = true;
    ASSERT_NE(CacheManager()->FindPageCache(&query, true), nullptr);
    EXPECT_EQ(CacheManager()->Count(), 1);

    Window->CloseProject(false);
    EXPECT_EQ(CacheManager()->CacheAdapter(), nullptr);
    Window.reset();
    EXPECT_EQ(ExistingCacheManager(), nullptr);
    EXPECT_TRUE(QFileInfo(GetImageCacheDir() + QStringLiteral("/Index.xml")).isFile());
    auto reopened = std::make_unique<TBrimCacheManager>(GetImageCacheDir(), false);
    EXPECT_EQ(reopened->Count(), 1);
}

// Two images, each given a picture through its import dialog: two files
// with the same bytes under different names. Both hold one decoded picture,
// counted twice; the second image deleted with the Delete key lets go of it
// and leaves the first one showing the picture, now its only holder.
TEST_F(MainWindowPicturesTest, TwoImagesOfOnePictureContentShareItsBitmapUntilTheLastGoes)
{
    // The import dialog's "original size" box as a new user finds it.
    GetAppOption()->Worker.IsImportImageComIsOriginSize = true;
    const QColor colour(0x41, 0xC7, 0xD6);
    QImage picture(120, 80, QImage::Format_ARGB32);
    picture.fill(colour);
    const QString first = Dir.filePath(QStringLiteral("harbour.png"));
    ASSERT_TRUE(picture.save(first));
    const QString second = Dir.filePath(QStringLiteral("harbour copy.png"));
    ASSERT_TRUE(QFile::copy(first, second));

    auto *a = Place<TBrimImage>(QStringLiteral("Image"), QPointF(60, 60));
    ASSERT_NE(a, nullptr);
    auto *b = Place<TBrimImage>(QStringLiteral("Image"), QPointF(400, 60));
    ASSERT_NE(b, nullptr);
    ASSERT_NO_FATAL_FAILURE(ImportByDoubleClick(a, first));
    ASSERT_NO_FATAL_FAILURE(ImportByDoubleClick(b, second));

    // Each image shows the picture at its own size, from a copy in the temp folder.
    for (TBrimImage *image : {a, b}) {
        EXPECT_EQ(image->Size(), QSizeF(120, 80));
        EXPECT_TRUE(image->URL().startsWith(GetTempDir())) << image->URL().toStdString();
    }
    const QImage *shared = a->SourceBmp2();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(b->SourceBmp2(), shared) << "one decoded picture for both";
    EXPECT_TRUE(QTest::qWaitFor([&] { return BrimImageCache().RefCountOf(shared) == 2; }, 60000))
        << BrimImageCache().RefCountOf(shared) << " holders";

    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    W->RootGroup()->SelNone(true);
    ASSERT_TRUE(brim::test::UserClick(View()->viewport(), Qt::LeftButton, {}, CentreOf(b)));
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{b});
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 60000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !W->RootGroup()->Items().contains(b); }, 60000));
    EXPECT_EQ(a->SourceBmp2(), shared);
    EXPECT_TRUE(QTest::qWaitFor([&] { return BrimImageCache().RefCountOf(shared) == 1; }, 60000))
        << BrimImageCache().RefCountOf(shared) << " holders";
    W->RootGroup()->SelNone(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return NearlyTheColour(ShownAtCentre(a), colour); }, 60000))
        << "the first image still shows the picture: " << ShownAtCentre(a).name().toStdString();
}

// A GIF opened with a double click offers the program's open-file dialog for
// GIF files. A pick past a limit is refused with its alert and changes
// nothing: 51 frames, a file the reader cannot parse, 512001 bytes. 50
// frames in 512000 bytes are taken, and the GIF takes the picture's size
// although its auto size is off.
TEST_F(MainWindowPicturesTest, AGifRefusesPicksPastItsLimitsWithTheirAlerts)
{
    auto *gif = Place<TBrimGif>(QStringLiteral("Gif"), QPointF(80, 80));
    ASSERT_NE(gif, nullptr);
    ASSERT_FALSE(gif->IsAutoSize());
    const QSizeF placed = gif->Size();
    struct TCase
    {
        const char *File;
        QByteArray Bytes;
        const char *Alert; // nullptr: taken without an alert
    } cases[] = {
        {"fifty-one frames.gif", brim::test::GifBytes(51, 4000), "GIF image can not exceed 50 frames."},
        {"broken.gif", QByteArray("GIF89a broken"), "GIF image can not exceed 50 frames."},
        {"one byte too many.gif", brim::test::GifBytes(50, 512001), "GIF file can not exceed 500k."},
        {"fifty frames.gif", brim::test::GifBytes(50, 512000, 40, 30), nullptr},
    };
    // Outside the loop: a driver left waiting by a failed case acts on these.
    QStringList filters;
    bool alerted = false;
    QString alert;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.File);
        const QString path = Dir.filePath(QString::fromUtf8(c.File));
        ASSERT_TRUE(brim::test::WriteFile(path, c.Bytes));
        filters.clear();
        alerted = false;
        alert.clear();
        PickFileWhenAsked(path, &filters);
        vxtest::WhenModalOf<TFrm_ConfirmDlg>([&](TFrm_ConfirmDlg *ABox) {
            alerted = true;
            alert = ABox->Label1->text();
            ASSERT_TRUE(brim::test::UserClick(ABox->ButtonOK(), Qt::LeftButton));
        });
        ASSERT_NO_FATAL_FAILURE(DoubleClick(gif));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !filters.isEmpty() && !QApplication::activeModalWidget(); }, 60000));
        EXPECT_EQ(filters, QStringList{QStringLiteral("Gif Files (*.gif)")});
        if (c.Alert) {
            EXPECT_TRUE(alerted);
            EXPECT_EQ(alert, QString::fromUtf8(c.Alert));
            EXPECT_TRUE(gif->URL().isEmpty()) << gif->URL().toStdString();
            EXPECT_EQ(gif->Size(), placed);
        } else {
            EXPECT_FALSE(alerted) << alert.toStdString();
            EXPECT_TRUE(gif->URL().startsWith(GetTempDir()) && gif->URL().endsWith(QStringLiteral(".gif")))
                << gif->URL().toStdString();
            EXPECT_EQ(gif->Size(), QSizeF(40, 30));
        }
    }
}

} // namespace
