// The fixture project and its reference picture: brimtool's flowchart
// output and the view's own export both match the picture committed beside
// the fixture. fixtures/make_flow_fixture.sh writes both again.
#include "FlowFixture.h"
#include "support/ImageCompare.h"
#include "support/TestSupport.h"

#include "flowchart/UFlowChartExport.h"
#include "flowchart/UPageFlowChartContent.h"
#include "options/UBrimLakeOptions.h"

#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kFlowFixture = QStringLiteral("flowchart/fixtures/flow.bl");
const QString kFlowReference = QStringLiteral("flowchart/fixtures/flow.png");

void ExpectFlowMatches(const QImage &AActual, const QString &AName)
{
    const QImage expected(brim::test::FixturePath(kFlowReference));
    ASSERT_FALSE(expected.isNull());
    const brim::test::TImageComparison c = brim::test::CompareImages(AActual, expected, 24, 0.002);
    if (!c.Matches)
        brim::test::SaveImageDifference(AActual, expected, 24, QDir::temp().filePath(AName + QStringLiteral("-diff.png")));
    EXPECT_TRUE(c.Matches) << c.Message.toStdString();
}

TEST(FlowReference, FixtureIsMade)
{
    flowfixture::EnsureFlowProjectFactory();
    QTemporaryDir dir;
    // With the variable set, this test writes the project to the path it names; otherwise the file
    // goes to a directory that is removed at the end. The checks below run on it either way.
    const QString target = qEnvironmentVariableIsSet("BRIM_WRITE_FLOW_FIXTURE")
                               ? qEnvironmentVariable("BRIM_WRITE_FLOW_FIXTURE")
                               : dir.filePath(QStringLiteral("flow.bl"));
    TBrimDocument doc;
    flowfixture::MakeFlowDocument(doc);
    flowfixture::WriteFlowDocument(doc, target);
    TBrimDocument again;
    QBuffer buffer;
    const QByteArray bytes = ReadProjectFile(target);
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    again.Open(buffer, omRead, QStringLiteral("flow"));
    EXPECT_EQ(again.GetAllPages().size(), 5);
    // Only Hidden is marked as hidden, but its Child drops out with it, which leaves Home, Wide
    // and End.
    EXPECT_EQ(again.GetAllPagesWithoutHide(false).size(), 3);
}

TEST(FlowReference, BrimtoolMatchesTheReference)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("flow.png"));
    QProcess tool;
    // The tool runs without a display and with its own data directory, so that settings or caches
    // of the user running the tests stay out of the picture. The later runs use the same process
    // object and keep this environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(BRIMTOOL_EXE),
               {QStringLiteral("flowchart"), brim::test::FixturePath(kFlowFixture), QStringLiteral("--out"), out});
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // The hidden page is counted as well. The six lines are the fixture's links: three from Home,
    // one of them to itself, two from Wide and one from End.
    EXPECT_TRUE(tool.readAllStandardOutput().contains("pages: 5, lines: 6"));
    ExpectFlowMatches(QImage(out), QStringLiteral("flow-brimtool"));

    // Bad input: one line and a non-zero exit, nothing written.
    for (const QStringList &args : {QStringList{QStringLiteral("flowchart"), dir.filePath(QStringLiteral("none.bl")),
                                                QStringLiteral("--out"), dir.filePath(QStringLiteral("x.png"))},
                                    QStringList{QStringLiteral("flowchart"), brim::test::FixturePath(kFlowFixture),
                                                QStringLiteral("--out"), dir.filePath(QStringLiteral("x.jpg"))}}) {
        tool.start(QStringLiteral(BRIMTOOL_EXE), args);
        ASSERT_TRUE(tool.waitForFinished(120000));
        EXPECT_NE(tool.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.png"))));
    }
}

TEST(FlowReference, ViewMatchesTheReference)
{
    flowfixture::EnsureFlowProjectFactory();
    TBrimDocument doc;
    QBuffer buffer;
    buffer.setData(ReadProjectFile(brim::test::FixturePath(kFlowFixture)));
    buffer.open(QIODevice::ReadOnly);
    doc.Open(buffer, omRead, QStringLiteral("flow"));
    QTemporaryDir dir;
    TPageFlowScrollView view(nullptr, dir.path());
    view.resize(1600, 1000);
    view.show();
    // Default parameters are loaded before the pages, so the layout does not depend on settings
    // kept elsewhere.
    view.Content()->Params()->LoadFrom(TFlowChartData());
    view.Content()->LoadPages(&doc, doc.GetAllPages());
    bool done = false;
    TFlowExportResult result = TFlowExportResult::erWriteFailed;
    // The export is started from the loading callback, so that it does not run on half-loaded
    // pages. The result starts as a failure and done is set after it, so the check below passes
    // only if the export itself reported success.
    view.Content()->WaitLoadingDone([&] {
        ExportFlowChartImages(view.Content(), dir.filePath(QStringLiteral("view.png")),
                              [&](TFlowExportResult R, QStringList) {
                                  result = R;
                                  done = true;
                              });
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    ASSERT_EQ(result, TFlowExportResult::erOk);
    ExpectFlowMatches(QImage(dir.filePath(QStringLiteral("view.png"))), QStringLiteral("flow-view"));
}

TEST(FlowReference, ExportPlanBandsAndTiles)
{
    struct Case
    {
        qint64 W, H;
        qint64 Bands;
        QList<QRect> Rects;
        QStringList Files;
    };
    // The plan allows 40,000,000 pixels for a band, and the number of bands is the area divided by
    // that, rounded up: 2000 x 30000 is 60 million, which gives 2, while 1000 x 40000 fits in one.
    // The last band takes the rows left by the division, so 40001 rows split into 20000 and 20001.
    // Numbers are added to the file name only when there is more than one band. 50000 x 100000 is
    // 5,000 million pixels and needs 125 bands.
    const QList<Case> cases = {
        {2000, 30000, 2, {QRect(0, 0, 2000, 15000), QRect(0, 15000, 2000, 15000)},
         {"/out/flow_1.png", "/out/flow_2.png"}},
        {1000, 40000, 1, {QRect(0, 0, 1000, 40000)}, {"/out/flow.png"}},
        {1000, 40001, 2, {QRect(0, 0, 1000, 20000), QRect(0, 20000, 1000, 20001)},
         {"/out/flow_1.png", "/out/flow_2.png"}},
        // The pixel count of a very tall flowchart does not fit in 32 bits.
        {50000, 100000, 125, {}, {}},
        {0, 100, 0, {}, {}},
    };
    for (const Case &c : cases) {
        const TFlowExportPlan plan = TFlowExportPlan::Make(c.W, c.H, QStringLiteral("/out/flow.png"));
        EXPECT_EQ(plan.Bands, c.Bands) << c.W << "x" << c.H;
        if (!c.Rects.isEmpty()) {
            EXPECT_EQ(plan.BandRects, c.Rects);
            EXPECT_EQ(plan.Files, c.Files);
        }
        if (c.Bands > 0) {
            qint64 total = 0;
            for (const QRect &r : plan.BandRects)
                total += r.height();
            EXPECT_EQ(total, c.H);
        }
    }
    const QList<QRect> tiles = TFlowExportPlan::Tiles(QRect(0, 15000, 2000, 15000));
    // A tile measures at most 3000 by 3000 and keeps the coordinates of the whole picture: the
    // band from 15000 to 30000 gives 15000/3000=5 tiles, the first at 15000.
    ASSERT_EQ(tiles.size(), 5);
    EXPECT_EQ(tiles.first(), QRect(0, 15000, 2000, 3000));
    EXPECT_EQ(tiles.last(), QRect(0, 27000, 2000, 3000));
    const QList<QRect> grid = TFlowExportPlan::Tiles(QRect(0, 0, 6500, 3500));
    // Tiles run down each column before moving right. 6500 splits into 3000, 3000 and 500, and
    // 3500 into 3000 and 500, which makes six.
    EXPECT_EQ(grid, (QList<QRect>{QRect(0, 0, 3000, 3000), QRect(0, 3000, 3000, 500), QRect(3000, 0, 3000, 3000),
                                  QRect(3000, 3000, 3000, 500), QRect(6000, 0, 500, 3000), QRect(6000, 3000, 500, 500)}));
}

} // namespace
