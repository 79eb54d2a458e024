// The image export over a real project: the folder tree and its names, files
// that were there before, JPEG backgrounds, the 6000-pixel limit, hidden
// pages, cancelling and failures, and what a run leaves behind.
#include "ExportFixture.h"

#include "libs/vxlib/kit/UAppStatus.h"
#include "pbrimlake/export/UExportUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <cerrno>
#include <cstring>

namespace {

using namespace exportfixture;

// Paths come back relative to the folder and sorted, so a test can compare them with a literal
// list whatever order the directory is read in. The order is by character code: "T(1).png" comes
// before "T.png" and "P.png" before "P/Child.png". Hidden files are listed too, so a leftover
// whose name starts with a dot would show up. A folder that does not exist gives an empty list.
QStringList ExportedFilesUnder(const QString &AFolder)
{
    QStringList files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(AFolder).relativeFilePath(it.next());
    files.sort();
    return files;
}

class ImageExportTest : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // Out is only named here, not created: one test puts a plain file at this path, and
        // another checks that an empty run does not make it.
        Out = Dir.path() + QStringLiteral("/out");
    }
    // At scale 1 one page unit is one picture pixel, so tests can read pixels at page coordinates.
    // Tests that need something else change the returned copy.
    TExportPictureSetting Setting() const
    {
        TExportPictureSetting s;
        s.FilePath = Out;
        s.Scale = 1;
        s.IncludeChildPage = true;
        s.IncludeCommentComs = true;
        return s;
    }
    // Runs an export of the list; the failure message, or "ok".
    QString Run(const QList<TBrimAbstractNode *> &AList, const TExportPictureSetting &ASetting,
                std::function<void(TExportPicture &)> APrepare = {})
    {
        TExportPicture e(Worker, AList);
        e.SetSetting(ASetting);
        e.SetCacheManager(Cache.get());
        // The question goes through the fixture's UI, which records it in Questions and replies
        // with Answer, so a test can count the questions and choose the reply.
        e.ConfirmOverwrite = [this] { return UI->YesNo(QStringLiteral("overwrite?"), QString()) == BrimResultYes; };
        // The start value stays when neither procedure is called, which is how a cancelled run and
        // an empty one are told from success and failure.
        QString result = QStringLiteral("none");
        e.SuccessProc = [&] { result = QStringLiteral("ok"); };
        e.FailProc = [&](const QString &AMessage) { result = QStringLiteral("failed: ") + AMessage; };
        if (APrepare)
            APrepare(e);
        e.Start();
        // The exporter is local to this function, so its list is copied out here. Each call
        // overwrites Written, which therefore describes the last run only.
        Written = e.WrittenFiles();
        return result;
    }
    QString Out;
    QStringList Written;
};

// The module in the list becomes the folder "Proj", and a page with children gets both a picture
// and a folder of its name, as in P.png and P/Child.png. The second page titled T yields T(1).png,
// because the first already took the name.
TEST_F(ImageExportTest, TheFolderTreeMirrorsThePagesWithUniqueSafeNames)
{
    MakeProject(MtWeb, QSize(200, 100), QStringLiteral("T"));
    AddPage(Doc->MainModule(), QStringLiteral("T"), Green);
    TBrimPage *parent = AddPage(Doc->MainModule(), QStringLiteral("P"), Blue);
    AddPage(parent, QStringLiteral("Child"), Red);
    AddPage(Doc->MainModule(), QStringLiteral("../x"), Green);
    AddPage(Doc->MainModule(), QStringLiteral(".."), Green);
    AddPage(Doc->MainModule(), QStringLiteral("a/b\\c:d"), Green);

    ASSERT_EQ(Run({Doc->MainModule()}, Setting()), QStringLiteral("ok"));
    // The three awkward titles end up as single names inside Proj: "../x" as _x, ".." as _ and
    // "a/b\c:d" as a_b_c_d.
    EXPECT_EQ(ExportedFilesUnder(Out), (QStringList{"Proj/P.png", "Proj/P/Child.png", "Proj/T(1).png", "Proj/T.png",
                                                    "Proj/_.png", "Proj/_x.png", "Proj/a_b_c_d.png"}));
    EXPECT_TRUE(ExportedFilesUnder(Dir.path() + QStringLiteral("/x")).isEmpty()) << "nothing beside the folder";
    const QImage t(Out + QStringLiteral("/Proj/T.png"));
    const QImage t1(Out + QStringLiteral("/Proj/T(1).png"));
    // Checked before any pixel is read, since a picture that failed to load has no pixels.
    ASSERT_FALSE(t.isNull());
    EXPECT_EQ(t.pixel(5, 5), Red) << "the first T is the first page";
    EXPECT_EQ(t1.pixel(5, 5), Green);
    EXPECT_EQ(Worker->CurrentPage(), First) << "the page open before is open again";
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
}

// A target folder that can not be made says why, in plain words.
TEST_F(ImageExportTest, AFolderThatCannotBeMadeSaysWhy)
{
    MakeProject(MtWeb, QSize(200, 100), QStringLiteral("T"));
    {
        // A plain file at Out makes it impossible to create Out/Proj beneath it, which the system
        // reports as ENOTDIR. The inner block closes the file before the run starts.
        QFile f(Out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << "a file where the folder goes";
    }
    const QString result = Run({Doc->MainModule()}, Setting());
    // The expected reason is taken from strerror, so the test follows the wording of the system it
    // runs on. The path in front of it is the folder that could not be made, in native separators.
    EXPECT_EQ(result, QStringLiteral("failed: ") + QDir::toNativeSeparators(Out + QStringLiteral("/Proj")) +
                          QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    EXPECT_FALSE(result.contains(QStringLiteral("occupied")));
    EXPECT_EQ(Worker->CurrentPage(), First);
}

// Two runs over the same two files. In the first the answer is not yes, so the old files stay and
// the pictures go beside them under "(1)" names. In the second the answer is yes and the plain
// names are overwritten.
TEST_F(ImageExportTest, AFileThatWasThereIsReplacedOnlyAfterOneConfirmation)
{
    MakeProject(MtWeb, QSize(200, 100), QStringLiteral("T"));
    AddPage(Doc->MainModule(), QStringLiteral("U"), Green);
    const QString proj = Out + QStringLiteral("/Proj");
    ASSERT_TRUE(QDir().mkpath(proj));
    // These bytes are no valid picture, so finding them again proves the file was left alone, and
    // loading a red pixel later proves it was replaced.
    const QByteArray mine = "not a picture of this run";
    for (const char *name : {"T.png", "U.png"}) {
        QFile f(proj + u'/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mine);
    }

    ASSERT_EQ(Run({Doc->MainModule()}, Setting()), QStringLiteral("ok"));
    EXPECT_EQ(UI->Questions.size(), 1) << "asked once for the run";
    EXPECT_EQ(ExportedFilesUnder(Out), (QStringList{"Proj/T(1).png", "Proj/T.png", "Proj/U(1).png", "Proj/U.png"}));
    QFile kept(proj + QStringLiteral("/T.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), mine) << "untouched without the user's word";

    // The question of the first run is cleared, so the count of one below belongs to the second
    // run alone.
    UI->Questions.clear();
    UI->Answer = BrimResultYes;
    ASSERT_EQ(Run({Doc->MainModule()}, Setting()), QStringLiteral("ok"));
    EXPECT_EQ(UI->Questions.size(), 1);
    // The list holds full paths in page order. The "(1)" files of the first run are still in the
    // folder but are not in it, as this run did not write them.
    EXPECT_EQ(Written, (QStringList{proj + QStringLiteral("/T.png"), proj + QStringLiteral("/U.png")}));
    EXPECT_EQ(QImage(proj + QStringLiteral("/T.png")).pixel(5, 5), Red) << "replaced after the confirmation";
    EXPECT_FALSE(ExportedFilesUnder(Out).join(u',').contains(QStringLiteral(".tmp"))) << "no temporary file left";
}

TEST_F(ImageExportTest, JpegHasAWhiteBackgroundAndTheQualityAsked)
{
    MakeProject(MtWeb, QSize(200, 100), QStringLiteral("First"));
    TBrimPage *page = AddPage(Doc->MainModule(), QStringLiteral("J"), Red);
    // The only control covers the top left 50 by 50 units, which leaves the right side of the page
    // to its background.
    workerfixture::FillControls(*page, Controls({Probe("A", 0, 0, 50, 50, Red)}));
    // The alpha byte is 0, so the background is fully transparent. JPEG has no alpha channel, and
    // the exporter must therefore put some colour there, even with Transprant set.
    page->PageDocument()->SetBackgroundColor(0x00000000);
    TExportPictureSetting s = Setting();
    s.Transprant = true;
    s.FileExtension = QStringLiteral(".jpg");
    s.Quality = 90;
    ASSERT_EQ(Run({page}, s), QStringLiteral("ok"));
    // A page handed over directly lands in the target folder itself; the "Proj" level appears only
    // when the module is in the list.
    const QImage jpg(Out + QStringLiteral("/J.jpg"));
    ASSERT_FALSE(jpg.isNull());
    // With more than 100 pixels of width, the sample five pixels from the right edge is sure to
    // lie clear of the 50-pixel control.
    ASSERT_GT(jpg.width(), 100);
    const QColor empty = jpg.pixelColor(jpg.width() - 5, 5);
    // JPEG compression changes colours slightly, so the test asks for nearly white instead of an
    // exact value.
    EXPECT_GT(empty.lightness(), 245) << "transparent parts are white, not black: " << jpg.width() << "x"
                                      << jpg.height();
    EXPECT_GT(jpg.pixelColor(10, 10).red(), 200);
}

TEST_F(ImageExportTest, ATallPageAtThreeTimesStaysWithinSixThousandPixels)
{
    MakeProject(MtMobile, QSize(375, 2100), QStringLiteral("Tall"));
    TExportPictureSetting s = Setting();
    // Three times 2100 would be 6300 pixels, over the limit of 6000, so the scale has to drop to
    // 6000 / 2100, about 2.857.
    s.Scale = 3;
    ASSERT_EQ(Run({First}, s), QStringLiteral("ok"));
    // The cache entry of the page keeps the scale the picture was really drawn at, not the 3 that
    // was asked for.
    const TBrimPageCacheQueryParameter *entry = Cache->Entry(First->ID());
    ASSERT_NE(entry, nullptr);
    EXPECT_NEAR(entry->FScale, 6000.0 / 2100.0, 1e-4);
    const QImage picture(Out + QStringLiteral("/Tall.png"));
    EXPECT_LE(picture.height(), 6000);
    // The lower bound makes sure the page is reduced no further than the limit demands; a few
    // pixels are left for rounding.
    EXPECT_GE(picture.height(), 5990);
}

// The page is red, so its place in the device is found by colour: red just inside the screen's top
// left corner and something else just left of it. For the iPhone the page takes columns 24 to 398
// of 420, and rows 106 to 772 of 879.
TEST_F(ImageExportTest, TheDeviceChosenFramesThePage)
{
    MakeProject(MtMobile, QSize(375, 667), QStringLiteral("Phone"));
    struct Case
    {
        const char *Name;
        TShellOS OS;
        TShellDrawMode Mode;
        QSize Size;    // the device's size around a 375 by 667 page
        QPoint Screen; // where the page lies in it
    };
    for (const Case &c : {Case{"iphone", SoIOS, SmNormal, QSize(420, 879), QPoint(24, 106)},
                          Case{"android", SoAndroid, SmNormal, QSize(414, 785), QPoint(20, 64)}}) {
        SCOPED_TRACE(c.Name);
        TExportPictureSetting s = Setting();
        // Each device exports to a folder of its own; in a shared one the second Phone.png would
        // meet the first and raise the overwrite question.
        s.FilePath = Out + u'/' + QLatin1String(c.Name);
        s.ShowFacade = true;
        s.ShellOS = c.OS;
        s.ShellDrawMode = c.Mode;
        ASSERT_EQ(Run({First}, s), QStringLiteral("ok"));
        const QImage picture(s.FilePath + QStringLiteral("/Phone.png"));
        ASSERT_EQ(picture.size(), c.Size);
        EXPECT_EQ(picture.pixel(c.Screen.x() + 1, c.Screen.y() + 1), Red);
        EXPECT_NE(picture.pixel(c.Screen.x() - 2, c.Screen.y() + 5), Red);
        // The device picture above the screen, not the editor's grey outline.
        int opaque = 0;
        // Samples one row halfway between the picture's top and the screen, at y 53 for the iPhone
        // and 32 for Android. More than half of its 375 pixels must be fully opaque, which allows
        // for gaps in the device's shape.
        for (int x = c.Screen.x(); x < c.Screen.x() + 375; ++x)
            opaque += qAlpha(picture.pixel(x, c.Screen.y() / 2)) == 255 ? 1 : 0;
        EXPECT_GT(opaque, 375 / 2);
        EXPECT_NE(picture.pixel(c.Screen.x() / 2, picture.height() / 2), 0xFF666666u);
    }
}

// A component far wider than a picture may be lies mostly outside the
// phone's page, which is all the picture holds: the page keeps its scale,
// with or without the choice of components outside the canvas.
TEST_F(ImageExportTest, AVeryWideComponentLeavesThePhonePageItsScale)
{
    MakeProject(MtMobile, QSize(375, 667), QStringLiteral("Wide"));
    // W is 7000 units wide. If it counted towards the picture's size, the 6000-pixel limit would
    // shrink the whole page to about 0.86 of its scale.
    workerfixture::FillControls(*First, Controls({Probe("A", 0, 0, 375, 667, Red), Probe("W", 0, 300, 7000, 20, Blue)}));
    ASSERT_TRUE(Worker->LoadPage(First, false, false));
    QSize sizes[2];
    for (const bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "with components outside" : "without");
        TExportPictureSetting s = Setting();
        s.FilePath = Out + (outside ? QStringLiteral("/outside") : QStringLiteral("/inside"));
        s.ShowFacade = true;
        s.ShellOS = SoIOS;
        s.ShellDrawMode = SmNormal;
        s.IncludOutComs = outside;
        ASSERT_EQ(Run({First}, s), QStringLiteral("ok"));
        const QImage picture(s.FilePath + QStringLiteral("/Wide.png"));
        // The bool serves as the index: 0 holds the size without outside components, 1 the size
        // with them.
        sizes[outside] = picture.size();
        ASSERT_EQ(picture.size(), QSize(420, 879));
        // The page fills the device's screen; the device's corners are its own.
        EXPECT_EQ(picture.pixel(24 + 1, 106 + 1), Red);
        // The far corner of the 375 by 667 page: its last column and the last row but one. Red
        // here shows that the page was not shrunk.
        EXPECT_EQ(picture.pixel(24 + 374, 106 + 665), Red);
        // Row 310 of the page lies within the blue bar, which covers rows 300 to 319, so the part
        // of W on the page is still drawn.
        EXPECT_EQ(picture.pixel(24 + 200, 106 + 310), Blue);
    }
    EXPECT_EQ(sizes[0], sizes[1]);
}

// With both switches off, a hidden page takes its children out with it. IsShowPageParentHidden
// alone brings back Below, in a folder named after the parent that has no picture itself.
// IShowHidePage exports the hidden page, and its child follows although the other switch is off.
TEST_F(ImageExportTest, HiddenPagesFollowTheirSwitches)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("Shown"));
    TBrimPage *hidden = AddPage(Doc->MainModule(), QStringLiteral("Hidden"), Green);
    hidden->SetIsShowNode(false);
    AddPage(hidden, QStringLiteral("Below"), Blue);
    struct Case
    {
        bool HidePages, ParentHidden;
        QStringList Files;
    };
    const Case cases[] = {
        {false, false, {"Proj/Shown.png"}},
        {false, true, {"Proj/Hidden/Below.png", "Proj/Shown.png"}},
        {true, false, {"Proj/Hidden.png", "Proj/Hidden/Below.png", "Proj/Shown.png"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Files.join(u',').toStdString());
        // The pictures of the case before are removed, or they would appear in this case's list
        // and make the exporter ask about overwriting.
        QDir(Out).removeRecursively();
        TExportPictureSetting s = Setting();
        s.IShowHidePage = c.HidePages;
        s.IsShowPageParentHidden = c.ParentHidden;
        ASSERT_EQ(Run({Doc->MainModule()}, s), QStringLiteral("ok"));
        EXPECT_EQ(ExportedFilesUnder(Out), c.Files);
    }
}

// The number goes before the title in file names only: Cart becomes "2.1 Cart.png", yet its folder
// is still plain "Shop".
TEST_F(ImageExportTest, SerialNumbersGoBeforeTheTitles)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("Home"));
    TBrimPage *parent = AddPage(Doc->MainModule(), QStringLiteral("Shop"), Green);
    AddPage(parent, QStringLiteral("Cart"), Blue);
    Doc->ProjectParam()->Params.FIsShowIndexTitle = true;
    // The titles' numbers are set on every page node before the run, which then puts them into the
    // file names.
    for (TBrimAbstractNode *n : Doc->MainModule()->GetAllNodes(false, TNodeDataTypes{ndtPageData}))
        n->SetTitleIndex();
    TExportPictureSetting s = Setting();
    s.AutoAddSerialNumber = true;
    ASSERT_EQ(Run({Doc->MainModule()}, s), QStringLiteral("ok"));
    EXPECT_EQ(ExportedFilesUnder(Out), (QStringList{"Proj/1 Home.png", "Proj/2 Shop.png", "Proj/Shop/2.1 Cart.png"}));
}

TEST_F(ImageExportTest, CancellingStopsAfterThePageAndCallsOnlyTheCancelProcedure)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("A"));
    AddPage(Doc->MainModule(), QStringLiteral("B"), Green);
    AddPage(Doc->MainModule(), QStringLiteral("C"), Blue);
    bool cancelled = false;
    const QString result = Run({Doc->MainModule()}, Setting(), [&](TExportPicture &e) {
        // Cancel is called from inside the run, by way of its own progress report. At index 2 only
        // A has been written, and cancelling there keeps B and C from being written. The
        // references stay valid because the exporter and the flag both outlive Start.
        e.ProgressProc = [&e, &cancelled](int, int AIndex, TBrimAbstractNode *) {
            if (AIndex == 2)
                e.Cancel([&cancelled] { cancelled = true; });
        };
    });
    EXPECT_EQ(result, QStringLiteral("none")) << "neither success nor failure";
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(ExportedFilesUnder(Out), QStringList{"Proj/A.png"});
    EXPECT_EQ(Worker->CurrentPage(), First);
}

TEST_F(ImageExportTest, APageThatCannotBeDrawnFailsTheRunAndPutsEverythingBack)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("Good"));
    TBrimPage *bad = AddPage(Doc->MainModule(), QStringLiteral("Bad"), Green);
    // The hook is called as the probe control draws and makes drawing fail only while the bad page
    // is the open one, so Good is drawn normally first.
    TSnapProbeCom::OnDraw = [this, bad] { TSnapProbeCom::FailDrawing = Worker->CurrentPage() == bad; };
    const QString result = Run({Doc->MainModule()}, Setting());
    // Both members are static and outlive this test. Left set, they would make later tests fail,
    // and the hook would still hold pointers to this test's objects.
    TSnapProbeCom::OnDraw = nullptr;
    TSnapProbeCom::FailDrawing = false;
    // The message ends with the title of the page that failed, which tells the user where to look.
    EXPECT_EQ(result, QStringLiteral("failed: Failed to create images. Bad"));
    EXPECT_EQ(Worker->CurrentPage(), First) << "the page open before is back";
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asNormal);
    EXPECT_TRUE(QFileInfo(Dir.path() + QStringLiteral("/cache/Index.xml")).isFile()) << "the cache index was saved";
}

// A missing worker is refused in the constructor, before any setting is made. An empty list calls
// neither the success nor the failure procedure and does not even create the target folder.
TEST_F(ImageExportTest, NoWorkerIsRefusedAndAnEmptyListDoesNothing)
{
    MakeProject(MtWeb, QSize(100, 100), QStringLiteral("A"));
    EXPECT_THROW(TExportPicture(nullptr, {First}), ETalvikError);
    EXPECT_EQ(Run({}, Setting()), QStringLiteral("none"));
    EXPECT_FALSE(QFileInfo::exists(Out));
}

TEST(ExportSafeName, TitlesBecomeSingleNames)
{
    // Separators, control characters and the signs ? " < > | * : each become one underscore, so
    // "q" and seven signs give "q" and seven underscores. Dots and spaces at either end are
    // dropped: "end. " gives "end". A title with nothing left, such as "..", becomes "_".
    const std::pair<const char *, const char *> cases[] = {
        {"Home", "Home"},         {"../x", "_x"},       {"..", "_"},     {".", "_"},
        {"a/b", "a_b"},           {"a\\b", "a_b"},        {"end. ", "end"}, {"", "_"},
        {"tab\there", "tab_here"}, {"q?\"<>|*:", "q_______"}, {" lead", "lead"}, {".hidden", "hidden"},
    };
    for (const auto &[in, out] : cases) {
        EXPECT_EQ(TExportPicture::SafeName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    }
    // The character takes three bytes in UTF-8, so 300 of them are 900 bytes. The limit is counted
    // in bytes, not characters, which leaves at most 66 of these.
    const QString longName = TExportPicture::SafeName(QString(300, QChar(0x4E2D)));
    EXPECT_LE(longName.toUtf8().size(), 200);
    EXPECT_FALSE(longName.isEmpty());
}

} // namespace
