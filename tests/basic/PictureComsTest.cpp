// Picture components: fitting, the shared image cache, the image's turns and
// its refusal of foreign paths, the GIF limits and the cover flow's slot.
#include "BasicComsFixture.h"
#include "components/basic/UBrimImageCache.h"
#include "pcommon/language/UMessageID.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

using namespace basicfixture;

namespace {

QString Rect(const QRectF &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// ---------------------------------------------------------------- fitting

struct TPictureFitCase
{
    const char *Name;
    TImageFitMode Mode;
    QRectF B, T;
    QRectF Source;
    QList<QRectF> Dests;
};

TEST(ImageFitTest, SourceAndDestinationRectanglesOfEveryMode)
{
    const QRectF T(0, 0, 200, 100);
    const TPictureFitCase cases[] = {
        {"stretch", fmStretch, QRectF(0, 0, 50, 50), T, QRectF(0, 0, 50, 50), {T}},
        // fit: scaled by min(200/400, 100/100) = 0.5, centred
        {"fit wide", fmFit, QRectF(0, 0, 400, 100), T, QRectF(0, 0, 400, 100), {QRectF(0, 25, 200, 50)}},
        {"fit tall", fmFit, QRectF(0, 0, 100, 200), T, QRectF(0, 0, 100, 200), {QRectF(75, 0, 50, 100)}},
        // fill: scaled by max(200/100, 100/100) = 2; the source is T / 2 centred in B
        {"fill", fmFill, QRectF(0, 0, 100, 100), T, QRectF(0, 25, 100, 50), {T}},
        // centre, picture larger: cropped to T's size, centred in B
        {"center large", fmCenter, QRectF(0, 0, 400, 300), T, QRectF(100, 100, 200, 100), {T}},
        // centre, picture smaller: whole, centred in T
        {"center small", fmCenter, QRectF(0, 0, 50, 40), T, QRectF(0, 0, 50, 40), {QRectF(75, 30, 50, 40)}},
        // centre, wider only: cropped horizontally, centred vertically in T
        {"center wide", fmCenter, QRectF(0, 0, 300, 40), T, QRectF(50, 0, 200, 40), {QRectF(0, 30, 200, 40)}},
        // tile, picture larger: its top-left part unscaled
        {"tile large", fmTile, QRectF(0, 0, 300, 300), T, QRectF(0, 0, 200, 100), {T}},
        // tile, picture smaller: repeated across, then down
        {"tile small",
         fmTile,
         QRectF(0, 0, 80, 60),
         T,
         QRectF(0, 0, 80, 60),
         {QRectF(0, 0, 80, 60), QRectF(80, 0, 80, 60), QRectF(160, 0, 80, 60), QRectF(0, 60, 80, 60),
          QRectF(80, 60, 80, 60), QRectF(160, 60, 80, 60)}},
        // an empty picture keeps source and target as they are
        {"fit empty", fmFit, QRectF(0, 0, 0, 0), T, QRectF(0, 0, 0, 0), {T}},
        {"fill empty", fmFill, QRectF(0, 0, 0, 0), T, QRectF(0, 0, 0, 0), {T}},
    };
    for (const TPictureFitCase &c : cases) {
        const TImageFitPlan plan = PlanImageFit(c.Mode, c.B, c.T);
        EXPECT_EQ(Rect(plan.Source), Rect(c.Source)) << c.Name;
        QStringList got, want;
        for (const QRectF &d : plan.Dests)
            got << Rect(d);
        for (const QRectF &d : c.Dests)
            want << Rect(d);
        EXPECT_EQ(got, want) << c.Name;
    }
}

// ---------------------------------------------------------------- cache

class PictureComsTest : public BasicComsTest
{
};

TEST_F(PictureComsTest, IdenticalPicturesShareOneBitmapUntilTheLastHolderLetsGo)
{
    const QImage picture = Checker(40, 30);
    const QString a = TempPicture("cache-a.png", picture);
    const QString b = GetTempDir() + "/cache-b.png";
    QFile::remove(b);
    ASSERT_TRUE(QFile::copy(a, b)); // same bytes, another name
    const int before = BrimImageCache().Count();

    auto *first = Create<TBrimImage>("Image");
    auto *second = Create<TBrimImage>("Image", QPointF(200, 10));
    first->SetURL(a);
    second->SetURL(b);
    ASSERT_NE(first->SourceBmp2(), nullptr);
    EXPECT_EQ(first->SourceBmp2(), second->SourceBmp2());
    const QImage *shared = first->SourceBmp2();
    EXPECT_EQ(BrimImageCache().RefCountOf(shared), 2);
    EXPECT_EQ(BrimImageCache().Count(), before + 1);

    // Deleting one: removed from the page, freed later; the other keeps it.
    first->DoComponentRemovedUINotification();
    EXPECT_EQ(BrimImageCache().RefCountOf(shared), 1);
    Root->DeleteCom2(first, false, false, false);
    EXPECT_EQ(BrimImageCache().RefCountOf(shared), 1);
    EXPECT_EQ(second->SourceBmp2()->size(), QSize(40, 30));

    // A second release of an already released bitmap changes nothing.
    BrimImageCache().DecrementReference(nullptr);
    second->SetURL(QString());
    EXPECT_EQ(BrimImageCache().RefCountOf(shared), 0);
    EXPECT_EQ(BrimImageCache().Count(), before);
}

TEST_F(PictureComsTest, UndecodableChangedAndForeignPicturesFollowTheContent)
{
    const QString bad = GetTempDir() + "/not-a-picture.png";
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is text, not a picture");
    }
    const int before = BrimImageCache().Count();
    EXPECT_EQ(BrimImageCache().GetBitmap(bad), nullptr);
    EXPECT_EQ(BrimImageCache().Count(), before);

    auto *image = Create<TBrimImage>("Image");
    image->SetURL(bad);
    EXPECT_TRUE(image->URL().isEmpty());

    // A file changed on disk gets a new entry; the old holder keeps the old one.
    const QString path = TempPicture("changing.png", Checker(10, 10));
    QImage *old = BrimImageCache().GetBitmap(path);
    TempPicture("changing.png", Checker(12, 12));
    QImage *fresh = BrimImageCache().GetBitmap(path);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(old, fresh);
    EXPECT_EQ(old->size(), QSize(10, 10));
    BrimImageCache().DecrementReference(old);
    BrimImageCache().DecrementReference(fresh);

    // A page naming a picture outside the project's folders reads nothing.
    QTemporaryDir outside;
    const QString foreign = outside.path() + "/secret.png";
    ASSERT_TRUE(Checker(8, 8).save(foreign));
    image->SetURL(foreign);
    EXPECT_TRUE(image->URL().isEmpty());
    EXPECT_EQ(image->SourceBmp2(), nullptr);
    // Nor through a link placed inside the temp folder.
    const QString link = GetTempDir() + "/link-to-secret.png";
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(foreign, link));
    image->SetURL(link);
    EXPECT_TRUE(image->URL().isEmpty());
}

// ---------------------------------------------------------------- image

TEST_F(PictureComsTest, QuarterTurnsSwapTheSidesAroundTheCentreAndHalfTurnsKeepThem)
{
    auto *image = Create<TBrimImage>("Image", QPointF(100, 100));
    image->SetURL(TempPicture("turn.png", Checker(60, 20)));
    image->SetSize(200, 100);
    image->SetPropInitiaToInspector(); // the editor's first refresh
    image->SetRotationAngle(TdOneHundredEighty);
    EXPECT_EQ(image->BoundsRect(), QRectF(100, 100, 200, 100));
    image->SetRotationAngle(TdTwoHundredSeventy);
    EXPECT_EQ(image->BoundsRect(), QRectF(150, 50, 100, 200));
    ASSERT_NE(image->DrawingBmp(), nullptr);
    // The fitted bitmap is laid out before the turn: 200 x 100 again.
    EXPECT_EQ(image->DrawingBmp()->size(), QSize(200, 100));

    // A turned image read from a page keeps its stored bounds.
    const QList<TBrimComponent *> list =
        Load("<control controlID=\"t1\" controlTypeID=\"Image\" x=\"10\" y=\"20\" w=\"200\" h=\"100\" zOrder=\"5\">"
             "<rotationAngle>TdNinety</rotationAngle><horizontalScrollbarShow>True</horizontalScrollbarShow></control>");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first()->BoundsRect(), QRectF(10, 20, 200, 100));
}

TEST_F(PictureComsTest, MirroringHappensBeforeFittingOnlyForAPlainRectangle)
{
    QImage half(20, 10, QImage::Format_ARGB32);
    half.fill(0xFF0000FF);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            half.setPixel(x, y, 0xFFFF0000); // red left half
    auto *image = Create<TBrimImage>("Image");
    image->SetURL(TempPicture("half.png", half));
    image->SetSize(40, 20);
    image->SetFlipHorizontal(true);
    image->RebuildDrawingBitmap();
    ASSERT_NE(image->DrawingBmp(), nullptr);
    EXPECT_EQ(image->DrawingBmp()->pixel(2, 10), 0xFF0000FF); // red went right
    EXPECT_TRUE(image->ClipMaskPath().isEmpty());

    // With a radius it is clipped, and the corners are cut away.
    TRange radius(5, 0, 100, 1);
    image->SetRadius(&radius);
    image->RebuildDrawingBitmap();
    ASSERT_NE(image->DrawingBmp(), nullptr);
    EXPECT_FALSE(image->ClipMaskPath().isEmpty());
    EXPECT_EQ(qAlpha(image->DrawingBmp()->pixel(0, 0)), 0);
    EXPECT_EQ(image->DrawingBmp()->pixel(2, 10), 0xFF0000FF);

    // An ellipse leaves the corners transparent and the middle painted.
    image->SetShapeTypeEnum(SbEllipse);
    EXPECT_EQ(qAlpha(image->DrawingBmp()->pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(image->DrawingBmp()->pixel(20, 10)), 255);
}

TEST_F(PictureComsTest, UnknownNamesReadAsTheFirstValueAndTheBorderIsNotKept)
{
    const QList<TBrimComponent *> list =
        Load("<control controlID=\"i1\" controlTypeID=\"Image\" x=\"0\" y=\"0\" w=\"80\" h=\"60\" zOrder=\"0\">"
             "<clipShapeType>SbBlob</clipShapeType><fitMode>fmSqueeze</fitMode>"
             "<rotationAngle>TdWhatever</rotationAngle><borderVisible>True</borderVisible>"
             "<radius>-7</radius></control>");
    ASSERT_EQ(list.size(), 1);
    auto *image = dynamic_cast<TBrimImage *>(list.first());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ShapeType(), SbEllipse);
    EXPECT_EQ(image->FitMode(), fmFit);
    EXPECT_EQ(image->GetRotationAngle(), TdZero);
    EXPECT_FALSE(image->BorderVisible());
    EXPECT_EQ(image->GetRadius()->Value(), 0);
}

TEST_F(PictureComsTest, AssistToolbarKindsAndActionsRecordUndo)
{
    auto *image = Create<TBrimImage>("Image");
    EXPECT_EQ(image->AssistToolbar_GetKinds(), TBrimComAssistActionKinds({asImg}));
    image->SetURL(TempPicture("assist.png", Checker(16, 16)));
    EXPECT_EQ(image->AssistToolbar_GetKinds(),
              TBrimComAssistActionKinds({asCrop, asBreak, asImg, asRotation, asHFlip, asVFlip}));
    image->SetRepeatID("R1");
    EXPECT_EQ(image->AssistToolbar_GetKinds(), TBrimComAssistActionKinds({asImg, asRotation, asHFlip, asVFlip}));
    Worker.Props.clear();
    image->AssistToolbar_SetValue(asHFlip, QVariant());
    image->AssistToolbar_SetValue(asRotation, QVariant());
    EXPECT_TRUE(image->FlipHorizontal());
    EXPECT_EQ(image->GetRotationAngle(), TdNinety);
    ASSERT_EQ(Worker.Props.size(), 2);
    EXPECT_EQ(Worker.Props[0].PropName, "FlipHorizontal");
    EXPECT_EQ(Worker.Props[1].PropName, "RotationAngle");
    EXPECT_EQ(Worker.Props[1].OldValue.toString(), "TdZero");
    EXPECT_EQ(Worker.Props[1].NewValue.toString(), "TdNinety");
}

// ---------------------------------------------------------------- GIF

// A GIF of one-pixel frames, padded with a comment to exactly ASize bytes.
QByteArray MakeGif(int AFrames, int ASize)
{
    const QByteArray gif = brim::test::GifBytes(AFrames, ASize);
    EXPECT_EQ(gif.size(), ASize);
    return gif;
}

QString WriteFile(const QString &APath, const QByteArray &ABytes)
{
    QFile f(APath);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
    return APath;
}

TEST_F(PictureComsTest, GifSizeAndFrameLimitsAreCheckedWithTheirMessages)
{
    const QString dir = GetTempDir();
    struct TCase
    {
        const char *Name;
        int Frames, Size;
        TGIFState State;
    };
    const TCase cases[] = {
        {"at both limits", 50, 512000, gsNormal},
        {"one byte too large", 50, 512001, gsFileSizeOut},
        {"one frame too many", 51, 4000, gsCountOut},
    };
    for (const TCase &c : cases) {
        const QString path = WriteFile(dir + "/limit.gif", MakeGif(c.Frames, c.Size));
        QSizeF size(7, 7);
        EXPECT_EQ(TBrimGif::ValidateGIF(path, size), c.State) << c.Name;
        if (c.State == gsNormal) {
            EXPECT_EQ(size, QSizeF(1, 1)) << c.Name;
        }
    }
    QSizeF size;
    EXPECT_EQ(TBrimGif::ValidateGIF(dir + "/missing.gif", size), gsNoFile);
    EXPECT_EQ(TBrimGif::ValidateGIF(WriteFile(dir + "/garbage.gif", "GIF89a broken"), size), gsCountOut);

    EXPECT_EQ(TBrimGif::GifStateMessage(gsFileSizeOut), "GIF file can not exceed 500k.");
    EXPECT_EQ(TBrimGif::GifStateMessage(gsCountOut), "GIF image can not exceed 50 frames.");
    EXPECT_EQ(TBrimGif::GifStateMessage(gsNoFile), "Failed to load the image.");

    // The check shows the refusal to the user and answers false.
    const QString big = WriteFile(dir + "/big.gif", MakeGif(50, 512001));
    auto seen = std::make_shared<QString>();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&poll, seen] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        for (QLabel *label : modal->findChildren<QLabel *>())
            *seen += label->text() + QLatin1Char('\n');
        poll.stop();
        modal->close();
    });
    poll.start();
    EXPECT_FALSE(TBrimGif::CheckGifFile(big, size));
    EXPECT_TRUE(seen->contains("GIF file can not exceed 500k.")) << seen->toStdString();
    QSizeF ok;
    EXPECT_TRUE(TBrimGif::CheckGifFile(WriteFile(dir + "/ok.gif", MakeGif(50, 512000)), ok));
}

TEST_F(PictureComsTest, GifShowsItsFirstFrameInTheEditorAndPlaysOnlyInPreview)
{
    auto *gif = Create<TBrimGif>("Gif");
    gif->SetIsAutoSize(true);
    gif->SetURL(WriteFile(GetTempDir() + "/play.gif", MakeGif(3, 2000)));
    gif->EnsureLoaded();
    ASSERT_TRUE(gif->IsLoaded());
    EXPECT_EQ(gif->Size(), QSizeF(1, 1)); // auto size takes the GIF's size
    EXPECT_FALSE(gif->IsPlaying());
    gif->SetIsPreview(true);
    EXPECT_TRUE(gif->IsPlaying());
    gif->SetIsPreview(false);
    EXPECT_FALSE(gif->IsPlaying());

    // An over-large GIF named by a page is not loaded.
    auto *big = Create<TBrimGif>("Gif");
    big->SetURL(WriteFile(GetTempDir() + "/toobig.gif", MakeGif(50, 512001)));
    big->EnsureLoaded();
    EXPECT_FALSE(big->IsLoaded());
    EXPECT_EQ(big->URL(), GetTempDir() + "/toobig.gif"); // kept, as the page has it
}

// ---------------------------------------------------------------- cover flow

TEST_F(PictureComsTest, CoverFlowKeepsThePictureInTheFrontSlot)
{
    auto *cover = Create<TBrimCoverFlow>("CoverFlow");
    EXPECT_EQ(cover->Size(), QSizeF(482, 197));
    cover->SetURL(TempPicture("front.png", Checker(30, 30)));
    EXPECT_FALSE(cover->Picture().isNull());
    // The slot (310, 45)-(683, 337) of the 992 x 404 wireframe, scaled.
    cover->SetSize(992, 404);
    EXPECT_EQ(cover->PictureRect(), QRectF(310, 45, 373, 292));
    const QRectF before = cover->PictureRect();
    cover->SetShowHorizontalScrollBar(true);
    EXPECT_LT(cover->PictureRect().top(), before.top());

    // The wireframe is drawn: pixels of the cover outlines show.
    EXPECT_GT(PixelsDrawnBy(cover), 1000);
}

} // namespace
