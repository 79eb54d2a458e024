// brimtool export images, run as a program on a project made here: names,
// folders, JPEG, files that were there before, and bad arguments.
#include "ExportFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>

namespace {

using namespace exportfixture;

// Saves a small project to disk, runs the command-line program on it as a child process, and
// judges the run by its exit code, its printed text and the files it leaves. The project has to be
// saved first, because the program sees only the file and not the objects in memory. A run has
// ended by the time its exit code is used, so a test can read the exported files straight after
// it. Output goes under the fixture's Dir, which keeps the folder listings predictable.
class BrimToolExportTest : public ExportTest
{
protected:
    // A web project: T, T, P (with the child C) and "../x".
    QString WriteFixture()
    {
        // The first page comes with the project. It is the red one, which is how a later check
        // tells it from the second page, also called "T".
        MakeProject(MtWeb, QSize(120, 80), QStringLiteral("T"));
        TBrimPage *second = AddPage(Doc->MainModule(), QStringLiteral("T"), Green);
        TBrimPage *parent = AddPage(Doc->MainModule(), QStringLiteral("P"), Blue);
        AddPage(parent, QStringLiteral("C"), Red);
        AddPage(Doc->MainModule(), QStringLiteral("../x"), Green);
        workerfixture::FillControls(*second, Controls({Probe("A", 0, 0, 60, 40, Green)}));
        // Alpha 0 makes this page transparent outside its 60 by 40 probe, so the JPEG export has
        // something to fill with white.
        second->PageDocument()->SetBackgroundColor(0x00000000);
        const QString file = Dir.path() + QStringLiteral("/tree.bl");
        Project->SaveProjectToFile(file, sstNormal);
        return file;
    }
    int Tool(const QStringList &AArgs, QString *AOutput = nullptr)
    {
        QProcess p;
        // Errors and normal output arrive in one stream, so a test can look for a message without
        // knowing which channel it was written to.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(BRIMTOOL_EXE), AArgs);
        // This is EXPECT and not ASSERT because a fatal assertion needs a function that returns
        // void. The limit is 120000 ms, two minutes for one run.
        EXPECT_TRUE(p.waitForFinished(120000));
        if (AOutput)
            *AOutput = QString::fromUtf8(p.readAll());
        return p.exitCode();
    }
    static QStringList Files(const QString &AFolder)
    {
        QStringList files;
        // Hidden files are listed too, so a leftover whose name starts with a dot would also make
        // the comparison fail.
        QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(AFolder).relativeFilePath(it.next());
        // The iterator promises no order, so the list is sorted by character code. That puts
        // "T(1).png" before "T.png", and "P.png" before "P/C.png".
        files.sort();
        return files;
    }
};

TEST_F(BrimToolExportTest, ExportsTheTreeKeepsOldFilesAndWritesWhiteJpeg)
{
    const QString file = WriteFixture();
    const QString out = Dir.path() + QStringLiteral("/out");
    const QString proj = out + QStringLiteral("/tree"); // the project is named after its file
    // QFile creates no folders, so this one must exist before the old file can be written into it.
    ASSERT_TRUE(QDir().mkpath(proj));
    {
        // The inner block closes the file, so its three bytes are on disk before the program
        // starts.
        QFile old(proj + QStringLiteral("/T.png"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QString log;
    ASSERT_EQ(Tool({QStringLiteral("export"), QStringLiteral("images"), file, QStringLiteral("--out"), out}, &log), 0)
        << log.toStdString();
    QString info;
    // The component listing is fetched only to explain a failure below, so its exit code is not
    // checked.
    Tool({QStringLiteral("info"), file}, &info);
    // Six files are expected: five exported pages and the old "T.png". That name is taken, so the
    // two "T" pages become "T(1)" and "T(2)". The child "C" goes into a folder named after its
    // parent, and "../x" becomes "_x" and stays inside the project's folder.
    EXPECT_EQ(Files(out), (QStringList{"tree/P.png", "tree/P/C.png", "tree/T(1).png", "tree/T(2).png", "tree/T.png",
                                       "tree/_x.png"}))
        << log.toStdString() << info.toStdString();
    QFile old(proj + QStringLiteral("/T.png"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old")) << "untouched without --overwrite";
    EXPECT_TRUE(log.contains(QStringLiteral("5 file(s)"))) << log.toStdString();
    // Red proves that the first page took the first free number and that the numbering follows the
    // page order.
    EXPECT_EQ(QImage(proj + QStringLiteral("/T(1).png")).pixel(5, 5), Red);

    // JPEG at scale 2, replacing what is there.
    const QString jpgOut = Dir.path() + QStringLiteral("/jpg");
    ASSERT_EQ(Tool({QStringLiteral("export"), QStringLiteral("images"), file, QStringLiteral("--out"), jpgOut,
                    QStringLiteral("--jpg"), QStringLiteral("85"), QStringLiteral("--scale"), QStringLiteral("2")},
                   &log),
              0)
        << log.toStdString();
    // This folder starts out empty, so the first page gets "T.jpg" and the transparent second page
    // gets "T(1).jpg", one number lower than in the PNG run.
    const QImage second(jpgOut + QStringLiteral("/tree/T(1).jpg"));
    ASSERT_FALSE(second.isNull()) << log.toStdString();
    EXPECT_EQ(second.size(), QSize(240, 160));
    // At scale 2 the point (200, 140) is (100, 70) on the page, outside the 60 by 40 probe. JPEG
    // is lossy, so a lightness above 245 is accepted instead of exact white.
    EXPECT_GT(second.pixelColor(200, 140).lightness(), 245) << "white where the page is transparent";
    // This run leaves out --scale, so the new pictures differ in size from the old ones, and the
    // size check below can tell a replaced file from one left alone.
    ASSERT_EQ(Tool({QStringLiteral("export"), QStringLiteral("images"), file, QStringLiteral("--out"), jpgOut,
                    QStringLiteral("--jpg"), QStringLiteral("85"), QStringLiteral("--overwrite")},
                   &log),
              0);
    EXPECT_EQ(Files(jpgOut).size(), 5) << "replaced, not added";
    EXPECT_EQ(QImage(jpgOut + QStringLiteral("/tree/T(1).jpg")).size(), QSize(120, 80));
}

TEST_F(BrimToolExportTest, BadArgumentsEndWithOneLineAndAnError)
{
    const QString file = WriteFixture();
    // Each row holds one mistake: an unknown kind, a missing --out, a quality of 0, a scale that
    // is not a number, a project or runtime that does not exist.
    const QStringList cases[] = {
        {QStringLiteral("export"), QStringLiteral("pictures"), file, QStringLiteral("--out"), Dir.path()},
        {QStringLiteral("export"), QStringLiteral("images"), file},
        {QStringLiteral("export"), QStringLiteral("images"), file, QStringLiteral("--out"), Dir.path(),
         QStringLiteral("--jpg"), QStringLiteral("0")},
        {QStringLiteral("export"), QStringLiteral("images"), file, QStringLiteral("--out"), Dir.path(),
         QStringLiteral("--scale"), QStringLiteral("x")},
        {QStringLiteral("export"), QStringLiteral("images"), Dir.path() + QStringLiteral("/none.bl"),
         QStringLiteral("--out"), Dir.path()},
        {QStringLiteral("export"), QStringLiteral("app"), file},
        {QStringLiteral("export"), QStringLiteral("app"), file, QStringLiteral("--out"), Dir.path(),
         QStringLiteral("--kind"), QStringLiteral("exe")},
        {QStringLiteral("export"), QStringLiteral("app"), file, QStringLiteral("--out"), Dir.path(),
         QStringLiteral("--runtime"), Dir.path() + QStringLiteral("/no-program")},
        // No runtime template for Windows in a build.
        {QStringLiteral("export"), QStringLiteral("app"), file, QStringLiteral("--out"), Dir.path(),
         QStringLiteral("--kind"), QStringLiteral("win")},
    };
    for (const QStringList &args : cases) {
        QString log;
        EXPECT_NE(Tool(args, &log), 0) << args.join(u' ').toStdString();
        // Trimming removes the final line break, so a count of zero means at most one line. The
        // prefix check that follows rules out empty output.
        EXPECT_EQ(log.trimmed().count(u'\n'), 0) << log.toStdString();
        EXPECT_TRUE(log.startsWith(QStringLiteral("brimtool: "))) << log.toStdString();
    }
}

TEST_F(BrimToolExportTest, ExportsThePageTreeAsOutlineAndPicture)
{
    const QString file = WriteFixture();
    const QString csv = Dir.filePath(QStringLiteral("tree.csv"));
    QString log;
    ASSERT_EQ(Tool({QStringLiteral("export"), QStringLiteral("tree"), file, QStringLiteral("--kind"), QStringLiteral("csv"),
                    QStringLiteral("--out"), csv},
                   &log),
              0)
        << log.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    // The file opens with the UTF-8 byte order mark, directly followed by the first cell. The
    // bracket is no hex digit, so it ends the escape before it.
    EXPECT_TRUE(data.startsWith("\xEF\xBB\xBF[")) << data.toStdString();
    // Rows end in CR LF, top-level pages stand in the second column and their children in the
    // third, so "P" and "C" share a row. The name "../x" is kept as it is here, unlike in the
    // image file names.
    EXPECT_TRUE(data.endsWith(",T,\r\n,T,\r\n,P,C\r\n,../x,\r\n")) << data.toStdString();

    const QString png = Dir.filePath(QStringLiteral("tree.png"));
    ASSERT_EQ(Tool({QStringLiteral("export"), QStringLiteral("tree"), file, QStringLiteral("--kind"),
                    QStringLiteral("mindmap"), QStringLiteral("--out"), png},
                   &log),
              0)
        << log.toStdString();
    const QImage img(png);
    EXPECT_GT(img.width(), 200);
    EXPECT_GT(img.height(), 60);

    // A wrong kind, and a target that cannot be written.
    EXPECT_EQ(Tool({QStringLiteral("export"), QStringLiteral("tree"), file, QStringLiteral("--kind"), QStringLiteral("pdf"),
                    QStringLiteral("--out"), png},
                   &log),
              2);
    // The folder "no/such" was never made, so writing fails with status 1, while the unknown kind
    // above gives 2. Scripts can tell the two apart, so keep both values.
    EXPECT_EQ(Tool({QStringLiteral("export"), QStringLiteral("tree"), file, QStringLiteral("--kind"), QStringLiteral("xml"),
                    QStringLiteral("--out"), Dir.filePath(QStringLiteral("no/such/t.xml"))},
                   &log),
              1);
    EXPECT_TRUE(log.startsWith(QStringLiteral("brimtool: "))) << log.toStdString();
}

// What the editor shows only to help editing stays out of an exported
// picture: the empty items of a stack panel carry no "Double click here to
// edit" (the page's only dark pixels there would be that text).
TEST_F(BrimToolExportTest, ExportedPicturesCarryNoEditingHint)
{
    const QString out = Dir.path() + QStringLiteral("/hints");
    QString log;
    ASSERT_EQ(Tool({QStringLiteral("export"), QStringLiteral("images"),
                    QStringLiteral(BRIM_TESTS_DIR) + QStringLiteral("/pbrimlake/export/fixtures/parity.bl"),
                    QStringLiteral("--out"), out},
                   &log),
              0)
        << log.toStdString();
    const QImage page(out + QStringLiteral("/parity/Start.png"));
    ASSERT_FALSE(page.isNull()) << Files(out).join(u' ').toStdString();
    // The page lies in the phone's screen at (24, 106); the stack panel at
    // (10, 200), 120 by 50: inside its border there is nothing dark.
    ASSERT_EQ(page.size(), QSize(420, 879));
    // Page coordinates need this offset to become picture coordinates: the first pixel examined,
    // (14, 204) on the page, is (38, 310) in the picture.
    const QPoint origin(24, 106);
    int dark = 0;
    // The panel covers x 10 to 130 and y 200 to 250. Starting and stopping 4 pixels inside each
    // edge keeps the border out of the count.
    for (int y = 204; y < 246; ++y)
        for (int x = 14; x < 126; ++x)
            if (qGray(page.pixel(origin.x() + x, origin.y() + y)) < 160)
                ++dark;
    EXPECT_EQ(dark, 0);
}

// The component listing of info shows texts as they were typed, not in the
// encoded form the page keeps them in.
TEST_F(BrimToolExportTest, InfoListsTextsAsTyped)
{
    MakeProject(MtWeb, QSize(120, 80), QStringLiteral("T"));
    TBrimPage *page = AddPage(Doc->MainModule(), QStringLiteral("Texts"), Green);
    // The stored text is percent-encoded with "+" for a space, so it covers a two-byte character,
    // an encoded "&" and "%", and a CR LF pair.
    workerfixture::FillControls(
        *page, Controls({Probe("A", 0, 0, 60, 40, Green,
                               QStringLiteral("<text>Caf%C3%A9+%26+50%25%0D%0Atwo</text>"))}));
    const QString file = Dir.path() + QStringLiteral("/texts.bl");
    Project->SaveProjectToFile(file, sstNormal);
    QString info;
    ASSERT_EQ(Tool({QStringLiteral("info"), file}, &info), 0) << info.toStdString();
    // The CR LF pair has to come out as a backslash and an "n", which keeps a component with
    // several lines of text on one line of the listing.
    EXPECT_TRUE(info.contains(QStringLiteral("[A] at (0,0) size 60x40 text \"Caf\u00e9 & 50%\\ntwo\"")))
        << info.toStdString();
}

} // namespace
