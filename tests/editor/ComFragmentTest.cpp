// Component fragments (".cx"): what an export writes, what an import takes,
// and archives that are refused without writing anything.
#include "PageWorkerFixture.h"

#include "editor/UBrimEditorPrompts.h"
#include "editor/UComFragment.h"
#include "editor/UComSheetPacker.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocumentNode.h"
#include "pcommon/pages/UBrimDocumentParams.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "resources/UGlobalTypes.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace workerfixture;

namespace {

// Exports image controls from a page to a zip archive and imports archives built by hand, checking
// names, contents, positions and the files left on disk. SetUp writes the pictures first, then
// loads a page with three image controls and hands its worker to the fragment object. The free
// functions make PNG bytes, control XML, an index and a finished archive, which WriteArchive puts
// on disk for an import. Callbacks stand in for the file dialogs and alerts are gathered in a
// list, so a test never waits for an answer. Refused archives share one parameterised test that
// compares folder listings from before and after.
const QString ImageDir = QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA");
const QString ThumbDir = QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E");
// Upper case only, and without a capture group of its own, so that a pattern built around it can
// number its groups from 1.
const QString Guid = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

// Different colours give different bytes, which lets a test tell from the file contents which
// picture came back.
QByteArray PngBytes(QRgb AColor)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Nothing is escaped, so the arguments must already fit into XML. The URL is a full path for the
// page the fixture loads and a name relative to the image folder for most of the archives.
QString ImageControl(const char *AID, int AX, const QString &AUrl)
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="Image" x="%2" y="10" w="30" h="20">)"
                          R"(<controlProperties><URL>%3</URL></controlProperties></control>)")
        .arg(QLatin1String(AID))
        .arg(AX)
        .arg(AUrl);
}

// Entries are written in list order and under exactly the names given. The refused cases rely on
// this: names with ".." or a backslash must reach the archive unchanged.
QByteArray Archive(const QList<QPair<QString, QByteArray>> &AEntries)
{
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    for (const auto &e : AEntries)
        zip.Write(e.first, e.second);
    return zip.Close();
}

// One arg call fills in all three values, so a percent sign inside the controls is not taken for
// another placeholder. The minimum allowed version stays at 5.3, so cases differ in the version
// attribute alone.
QByteArray Index(const QString &AVersion, const QString &AControls)
{
    return QStringLiteral("<%1 version=\"%2\" minAllowVersion=\"5.3\" platform=\"MtDesktop\" pageID=\"P\" "
                          "projectID=\"X\">%3</%1>")
        .arg(TComSheetPacker::CopySheetRoot, AVersion, AControls)
        .toUtf8();
}

// Every file below a folder, relative.
QStringList FilesBelow(const QString &AFolder)
{
    QStringList list;
    // Hidden files are listed too, otherwise a leftover dot file would go unnoticed in a
    // comparison.
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        list << QDir(AFolder).relativeFilePath(it.next());
    // The iterator promises no order, while the listings are compared element by element.
    list.sort();
    return list;
}

class ComFragmentTest : public WorkerTest
{
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        ASSERT_TRUE(Out.isValid());
        ASSERT_TRUE(QDir().mkpath(GetTempDir()));
        Picture = GetTempDir() + QStringLiteral("/shared-picture.png");
        // This picture lies in the temp folder, where an export picks it up. The second one lies
        // in the test's own folder, and an export must leave its path as it is.
        ASSERT_TRUE(brim::test::WriteFile(Picture, PngBytes(qRgb(200, 10, 10))));
        Outside = Out.filePath(QStringLiteral("outside.png"));
        ASSERT_TRUE(brim::test::WriteFile(Outside, PngBytes(qRgb(10, 10, 200))));
        MakeWorker(MtDesktop, QSize(1024, 768));
        // I1 and I2 share one file on purpose: the export test needs to see how a picture used
        // twice is stored.
        const QString controls = QStringLiteral("<controls>") + ImageControl("I1", 10, Picture)
                                 + ImageControl("I2", 60, Picture) + ImageControl("I3", 110, Outside)
                                 + QStringLiteral("</controls>");
        ASSERT_TRUE(Worker->LoadPage(MakePage("P", QSize(1024, 768), controls.toUtf8()), false, false));
        Fragment.SetPageWorker(Worker);
        // Alerts are kept for the tests to check, and a question is answered with yes. The first
        // callback points to this fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        SetEditorPromptProcs([this](const QString &AText) { Alerts << AText; }, [](const QString &) { return true; });
    }
    void TearDown() override
    {
        SetEditorPromptProcs(nullptr, nullptr);
        WorkerTest::TearDown();
    }
    QString WriteArchive(const QByteArray &ABytes)
    {
        const QString file = Out.filePath(QStringLiteral("in.cx"));
        // An ASSERT cannot be used in a function that returns a value, so a failed write is
        // recorded here and the test goes on.
        EXPECT_TRUE(brim::test::WriteFile(file, ABytes));
        return file;
    }
    // Counts the top level of the page, which holds 3 components after SetUp.
    int ComCount() const { return static_cast<int>(Worker->RootGroup()->Items().size()); }

    QTemporaryDir Out;
    QString Picture;
    QString Outside;
    TComFragment Fragment;
    QStringList Alerts;
};

TEST_F(ComFragmentTest, ExportListsGuidPicturesTheIndexAndAThumbnail)
{
    Worker->RootGroup()->SelAll();
    // Starts with a value that is not empty, so the check for an empty proposal also proves that
    // the callback ran.
    QString proposed = QStringLiteral("unset");
    Fragment.OnAskSaveFileName = [&](const QString &AName) {
        proposed = AName;
        // Neither the folder "sub" nor an extension exists yet. The archive is read back from
        // "sub/three.cx", so the export has to supply both.
        return Out.filePath(QStringLiteral("sub/three"));
    };
    Fragment.ExportFragment();
    EXPECT_EQ(proposed, QString()) << "several components propose no name";
    ASSERT_TRUE(Alerts.isEmpty()) << Alerts.join('\n').toStdString();

    TBrimZipFile zip;
    zip.Open(brim::test::ReadFile(Out.filePath(QStringLiteral("sub/three.cx"))), false);
    const QStringList names = zip.FileNames();
    // Four entries: a picture each for I1 and I2, the index and the thumbnail. A fifth would mean
    // that the outside picture of I3 was packed as well.
    ASSERT_EQ(names.size(), 4) << names.join(", ").toStdString();
    // Group 1 takes the file name without its folder, because that bare name is what the index is
    // expected to hold as the URL.
    const QRegularExpression picture(QStringLiteral("^%1/(%2\\.png)$").arg(ImageDir, Guid));
    const auto m1 = picture.match(names[0]);
    const auto m2 = picture.match(names[1]);
    ASSERT_TRUE(m1.hasMatch() && m2.hasMatch()) << names.join(", ").toStdString();
    EXPECT_NE(names[0], names[1]) << "one entry per use of the picture";
    EXPECT_EQ(names[2], "index.xml");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1/%2\\.png$").arg(ThumbDir, Guid)).match(names[3]).hasMatch());
    // The picture is stored byte for byte, not encoded again.
    EXPECT_EQ(zip.Read(names[0]), brim::test::ReadFile(Picture));
    EXPECT_FALSE(QImage::fromData(zip.Read(names[3])).isNull());

    const QString index = QString::fromUtf8(zip.Read("index.xml"));
    EXPECT_TRUE(index.contains(TComSheetPacker::CopySheetRoot));
    EXPECT_TRUE(index.contains(QStringLiteral("<URL>%1</URL>").arg(m1.captured(1))));
    EXPECT_TRUE(index.contains(QStringLiteral("<URL>%1</URL>").arg(m2.captured(1))));
    EXPECT_TRUE(index.contains(QStringLiteral("<URL>%1</URL>").arg(Outside)))
        << "a file outside the readable folders is neither read nor renamed";
}

TEST_F(ComFragmentTest, ExportOfOneComponentProposesItsNameAndCancelWritesNothing)
{
    Worker->RootGroup()->SelOneItem(Worker->RootGroup()->GetComByID("I1", false));
    QString proposed;
    Fragment.OnAskSaveFileName = [&](const QString &AName) {
        proposed = AName;
        // An empty file name stands for a cancelled dialog.
        return QString();
    };
    Fragment.ExportFragment();
    EXPECT_EQ(proposed, Worker->RootGroup()->GetComByID("I1", false)->DisplayName());
    EXPECT_FALSE(proposed.isEmpty());
    // The one file expected is the picture SetUp put there.
    EXPECT_TRUE(FilesBelow(Out.path()) == QStringList{"outside.png"});
}

TEST_F(ComFragmentTest, ImportTwiceGivesTwoIndependentCopiesWithTheirPictures)
{
    const QByteArray picture = PngBytes(qRgb(1, 2, 3));
    const QString file = WriteArchive(Archive({{ImageDir + "/pic-a.png", picture},
                                               {"index.xml", Index("5.3", ImageControl("F1", 0, "pic-a.png"))}}));
    const QList<TBrimComponent *> first = Fragment.ImportFragmentFromFile(file, QPointF(200, 300));
    const QList<TBrimComponent *> second = Fragment.ImportFragmentFromFile(file, QPointF(400, 300));
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_NE(first[0]->ID(), second[0]->ID());
    // The ID from the archive is replaced on import; keeping it would make the second import clash
    // with the first.
    EXPECT_NE(first[0]->ID(), "F1");
    // The index places F1 at (0, 10), so the position comes from the drop point and not from the
    // archive.
    EXPECT_EQ(first[0]->Position(), QPointF(200, 300));
    // The 3 components of the page plus one from each import.
    EXPECT_EQ(ComCount(), 5);
    const QRegularExpression url(QStringLiteral("<URL>([^<]+)</URL>"));
    const QString path1 = url.match(GetComXmlText(first[0])).captured(1);
    const QString path2 = url.match(GetComXmlText(second[0])).captured(1);
    EXPECT_TRUE(path1.startsWith(GetTempDir() + '/')) << path1.toStdString();
    EXPECT_NE(path1, path2) << "a picture file that is there already is not replaced";
    EXPECT_EQ(brim::test::ReadFile(path1), picture);
    EXPECT_EQ(brim::test::ReadFile(path2), picture);
}

TEST_F(ComFragmentTest, APictureStoredWithABackslashIsFound)
{
    const QByteArray picture = PngBytes(qRgb(9, 9, 9));
    // The doubled backslash is a single one in the entry name, while the index refers to the bare
    // file name.
    const QString file = WriteArchive(Archive({{ImageDir + "\\pic-b.png", picture},
                                               {"index.xml", Index("5.3", ImageControl("F1", 0, "pic-b.png"))}}));
    const QList<TBrimComponent *> list = Fragment.ImportFragmentFromFile(file, QPointF(10, 10));
    ASSERT_EQ(list.size(), 1);
    const QString path = QRegularExpression(QStringLiteral("<URL>([^<]+)</URL>")).match(GetComXmlText(list[0])).captured(1);
    EXPECT_EQ(brim::test::ReadFile(path), picture);
}

// In a team project a fragment goes only into a page this user holds: for a
// page held by another member or by nobody the import asks for no file and
// inserts nothing.
TEST_F(ComFragmentTest, InATeamProjectOnlyAPageTheUserHoldsTakesAFragment)
{
    // The image has an empty URL, so the archive needs no picture and the lock alone decides the
    // outcome.
    const QString file = WriteArchive(Archive({{"index.xml", Index("5.3", ImageControl("F1", 0, QString()))}}));
    const TBrimProjectType wasType = CurrentProjectType;
    CurrentProjectType = ptTeamProject;
    RegisterCurrentUserProvider([] { return TBrimNodeUser{QStringLiteral("7"), QStringLiteral("me"), QString()}; });
    // Project type and user provider are global. The guard puts the type back and clears the
    // provider even when a failed ASSERT leaves the test early.
    auto restore = qScopeGuard([wasType] {
        CurrentProjectType = wasType;
        RegisterCurrentUserProvider(nullptr);
    });
    struct Case
    {
        const char *Name;
        // Compared with the current user's ID, which the provider above gives as the text "7"; 0
        // means that nobody holds the page.
        int Holder;
        // Serves both as the number of times the file is asked for and as the number of components
        // added.
        int Taken;
    };
    const Case cases[] = {
        {"held by another member", 8, 0},
        {"held by nobody", 0, 0},
        {"held by the user", 7, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TEnterprisePageLockInfo lock;
        lock.PageID = Worker->CurrentPage()->ID();
        lock.UserID = c.Holder;
        Worker->CurrentPage()->SetLockEidtorInfo(lock);
        int asked = 0;
        Fragment.OnAskOpenFileName = [&] {
            ++asked;
            return file;
        };
        // Counted anew for each case, since an accepted import leaves its component on the page.
        const int before = ComCount();
        Fragment.ImportFragment(QPointF(0, 0));
        EXPECT_EQ(asked, c.Taken) << "the file is asked for only when the page may take it";
        EXPECT_EQ(ComCount(), before + c.Taken);
        EXPECT_TRUE(Alerts.isEmpty()) << Alerts.join('|').toStdString();
    }
}

struct TRefusedFragment
{
    const char *Name;
    QByteArray Bytes;
    const char *Message; // part of the alert; empty for the generic one
};

class RefusedFragmentTest : public ComFragmentTest, public ::testing::WithParamInterface<TRefusedFragment>
{
};

TEST_P(RefusedFragmentTest, InsertsAndWritesNothing)
{
    const QString file = WriteArchive(GetParam().Bytes);
    // Both listings are taken after the archive itself was written, so "in.cx" does not show up as
    // a difference.
    const QStringList tempBefore = FilesBelow(GetTempDir());
    const QStringList outBefore = FilesBelow(Out.path());
    Fragment.OnAskOpenFileName = [&]() { return file; };
    Fragment.ImportFragment(QPointF(0, 0));
    // Exactly one alert: a refusal must neither pass silently nor report twice.
    ASSERT_EQ(Alerts.size(), 1);
    // The first character is read directly, so a case without a text of its own must give an empty
    // string and not a null pointer.
    const QString expected = *GetParam().Message ? QString::fromUtf8(GetParam().Message)
                                                 : MessageStrs[msgFragmentImportFailure];
    EXPECT_TRUE(Alerts.first().contains(expected)) << Alerts.first().toStdString();
    EXPECT_EQ(ComCount(), 3);
    EXPECT_EQ(FilesBelow(GetTempDir()), tempBefore);
    EXPECT_EQ(FilesBelow(Out.path()), outBefore);
    // A listing of the temp folder cannot show a file written beside it. The name "..\evil.png"
    // joined to that folder, with the backslash read as a separator, would end up here.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(GetTempDir()).absolutePath() + "/evil.png"));
}

// Valid image data, so that a case using it is refused for its names or its missing index and not
// for a broken picture.
const QByteArray Pic = PngBytes(qRgb(5, 5, 5));

// Five cases expect a text of their own; the last three, where the index or the whole archive
// cannot be read, expect the general one. In "SecondPictureBad" a good picture comes before the
// bad one, so the names must be checked before the first file is written, or "good.png" would stay
// behind. The case names become part of the test names and must be unique, with letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Archives, RefusedFragmentTest,
    ::testing::Values(
        TRefusedFragment{"NewerVersion",
                         Archive({{"index.xml", Index("5.4", ImageControl("F1", 0, QString()))}}),
                         "made by a higher version"},
        TRefusedFragment{"ParentFolderName",
                         Archive({{ImageDir + "/../../evil.png", Pic},
                                  {"index.xml", Index("5.3", ImageControl("F1", 0, "../../evil.png"))}}),
                         "outside its folder"},
        TRefusedFragment{"AbsoluteName",
                         Archive({{ImageDir + "//tmp/evil.png", Pic},
                                  {"index.xml", Index("5.3", ImageControl("F1", 0, "/tmp/evil.png"))}}),
                         "outside its folder"},
        TRefusedFragment{"SecondPictureBad",
                         Archive({{ImageDir + "/good.png", Pic},
                                  {ImageDir + "/..\\evil.png", Pic},
                                  {"index.xml", Index("5.3", ImageControl("F1", 0, "good.png")
                                                                 + ImageControl("F2", 40, "..\\evil.png"))}}),
                         "outside its folder"},
        TRefusedFragment{"MissingPicture", Archive({{"index.xml", Index("5.3", ImageControl("F1", 0, "gone.png"))}}),
                         "misses the picture"},
        TRefusedFragment{"NoIndex", Archive({{ImageDir + "/a.png", Pic}}), ""},
        TRefusedFragment{"DamagedIndex", Archive({{"index.xml", QByteArray("<brimuplake_coms_sheet_x><control")}}),
                         ""},
        TRefusedFragment{"NotAnArchive", QByteArray("PK this is no archive"), ""}),
    [](const ::testing::TestParamInfo<TRefusedFragment> &AInfo) { return std::string(AInfo.param.Name); });

} // namespace
