// The map's picture: export through the presenter (tiles, the size limit,
// errors), and the shown map and its export against committed references.
#include "MindMapFixture.h"

#include "pcommon/language/UMessageID.h"
#include "support/ImageCompare.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>

#include <cerrno>
#include <cstring>

using MindMapExportTest = MindMapProjectTest;

namespace {

QString MindMapReference(const char *AName)
{
    return QStringLiteral(BRIM_TESTS_DIR "/mindmap/") + QLatin1String(AName);
}

// Compares with the reference beside the test; a missing reference fails and is written for review.
void MindMapExpectMatches(const QImage &AActual, const char *AName)
{
    const QString path = MindMapReference(AName);
    QImage expected(path);
    if (expected.isNull()) {
        AActual.save(QStringLiteral("%1.new.png").arg(path));
        FAIL() << "no reference " << path.toStdString() << " (the picture was written beside it as .new.png)";
    }
    const brim::test::TImageComparison cmp =
        brim::test::CompareImages(AActual.convertToFormat(QImage::Format_ARGB32),
                                  expected.convertToFormat(QImage::Format_ARGB32), 48, 0.01);
    if (!cmp.Matches)
        AActual.save(QStringLiteral("%1.actual.png").arg(path));
    EXPECT_TRUE(cmp.Matches) << cmp.Message.toStdString();
}

TEST_F(MindMapExportTest, WideMapIsCutIntoThreeColumns)
{
    Open();
    // A chain deep enough to pass 9000 pixels at twice the size.
    Select("P1");
    for (int i = 0; i < 45; ++i) {
        Worker()->NewChildNode();
        Worker()->SelectedNode()->SetIsEditTitle(false);
    }
    Worker()->SetContentScale(2);
    const QSize size = Worker()->ExportSize();
    ASSERT_GT(size.width(), 8000);
    ASSERT_LT(size.height(), 4000);
    EXPECT_EQ(TDiagramWorker::ExportTiles(size.width(), size.height()).size(), 3);
    const QString file = Path("wide.png");
    ASSERT_TRUE(Presenter->ExportImageTo(file)) << Errors.join('\n').toStdString();
    EXPECT_EQ(Errors, QStringList({MessageStrs[msgExportCompleted]}));
    const QImage image(file);
    ASSERT_EQ(image.size(), size);
    // The last node of the chain is in the third column, drawn in the page colour.
    TNode *last = Worker()->SelectedNode();
    const QPointF centre = last->Bounds().center() * 2;
    ASSERT_GT(centre.x(), 8000);
    // Pages that deep are underlined: the line is in the theme's strong colour.
    const QColor line = image.pixelColor(int(centre.x()), int(last->Bounds().bottom() * 2) - 1);
    EXPECT_EQ(line, QColor::fromRgba(last->Style().PageStrokeColor));
    // Above the chain the picture is background.
    EXPECT_EQ(image.pixelColor(int(centre.x()), 2), QColor(Qt::white));
}

TEST_F(MindMapExportTest, PictureOverTheLimitIsRefusedWithAMessage)
{
    Open();
    Worker()->SetInnerPadding(20000);
    Worker()->Layout();
    Worker()->SetContentScale(3);
    const QString file = Path("huge.png");
    EXPECT_FALSE(Presenter->ExportImageTo(file));
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors.first().contains(QString::number(TDiagramWorker::ExportSideLimit))) << Errors.first().toStdString();
    EXPECT_FALSE(QFile::exists(file));
    // Zoomed out it fits again.
    Worker()->SetContentScale(0.1);
    Errors.clear();
    EXPECT_TRUE(Presenter->ExportImageTo(file));
    EXPECT_TRUE(QFile::exists(file));
}

// A file that cannot be written: the message says what failed (the file and
// the system's reason), the old file stays as it was and the map stays open.
TEST_F(MindMapExportTest, UnwritableFileShowsTheErrorAndLeavesTheMapOpen)
{
    Open();
    ASSERT_TRUE(QDir().mkpath(Path("taken.png")));
    ASSERT_TRUE(brim::test::WriteFile(Path("old.png"), "old"));
    struct Case
    {
        const char *Name;
        QString File;
        int Code;
        bool DiskFull;
    };
    const QList<Case> cases = {
        {"a folder that does not exist", Path("no/such/folder/map.png"), ENOENT, false},
        {"a folder of that name", Path("taken.png"), EISDIR, false},
        {"a full disk", Path("old.png"), ENOSPC, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.DiskFull)
            SetFileWriteTestHooks({[](const QString &) { return qint64(10); }, {}});
        Errors.clear();
        EXPECT_FALSE(Presenter->ExportImageTo(c.File));
        SetFileWriteTestHooks({});
        const QString expected = MessageStrs[msgExportFail] + QLatin1Char('\n') + QDir::toNativeSeparators(c.File)
                                 + QLatin1Char('\n') + QString::fromLocal8Bit(std::strerror(c.Code));
        EXPECT_EQ(Errors, QStringList{expected});
        EXPECT_FALSE(Errors.join(QString()).contains(QStringLiteral("in use by another program")));
        EXPECT_FALSE(Presenter->IsReleased());
    }
    EXPECT_EQ(brim::test::ReadFile(Path("old.png")), QByteArray("old"));
}

TEST_F(MindMapExportTest, ExportButtonProposesTheProjectNameAndWritesTheTypedFormat)
{
    Open();
    struct Case
    {
        const char *Typed, *Written, *Format;
    };
    // A name without an extension becomes a PNG picture; a typed extension
    // is kept and chooses the format.
    const QList<Case> cases = {
        {"via-button", "via-button.png", "png"},
        {"Upper.PNG", "Upper.PNG", "png"},
        {"photo.jpg", "photo.jpg", "jpeg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Typed);
        QString proposed;
        Presenter->AskExportFileName = [&](const QString &AName) {
            proposed = AName;
            return Path(c.Typed);
        };
        ASSERT_TRUE(brim::test::UserClick(Presenter->Frame()->Btn_ExportBitmap, Qt::LeftButton));
        EXPECT_EQ(proposed, Manager->Name() + QStringLiteral(".png"));
        QImageReader reader(Path(c.Written));
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(c.Format));
        EXPECT_FALSE(QFile::exists(Path(c.Written) + QStringLiteral(".png")));
    }
}

TEST_F(MindMapExportTest, ShownMapAndItsExportMatchTheReferences)
{
    Open();
    Select("A1");
    Worker()->SelNone();
    QTest::qWait(0);
    MindMapExpectMatches(Presenter->Frame()->grab().toImage(), "MindMapView.png");
    const QString file = Path("map.png");
    ASSERT_TRUE(Presenter->ExportImageTo(file));
    MindMapExpectMatches(QImage(file), "MindMapExport.png");
}

} // namespace
