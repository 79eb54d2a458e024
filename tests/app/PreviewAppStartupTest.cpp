// The start-up check for an appended project: a package restores into a new
// preview folder and switches the run to stand-alone preview; a forged
// package starts as the design tool.
#include "app/UStartup.h"
#include "pbrimlake/export/UExportApp.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The start-up code keeps its result in process-wide state: the preview flag, the restore
// parameters, the temporary and icon folders and the executable path. SetUp clears the first two
// and TearDown resets them all, so a switch made by one test does not reach the next.
class PreviewAppStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        IsPreviewAppMode = false;
        PreviewAppRestoreParams() = {};
        TBrimZipFile icons;
        icons.Open(QByteArray(), true);
        icons.Write(QStringLiteral("lib/a.svg"), QByteArray("<svg/>"));
        Icons = icons.Close();
        Project = Dir.filePath(QStringLiteral("Shop.bl"));
        ASSERT_TRUE(brim::test::WriteFile(Project, QByteArray("PK-project")));
    }
    void TearDown() override
    {
        IsPreviewAppMode = false;
        PreviewAppRestoreParams() = {};
        SetTempDir(QString());
        SetIconsDir(QString());
        TBrimExportAppResource::ExecutablePath().clear();
    }
    QString Program(const QByteArray &AExtension)
    {
        const QString program = Dir.filePath(QStringLiteral("program"));
        EXPECT_TRUE(brim::test::WriteFile(program, QByteArray("ELF-program")));
        AppendAppPackage(program, Icons, QStringLiteral("Shop"), QString::fromLatin1(AExtension), Project);
        TBrimExportAppResource::ExecutablePath() = program;
        return program;
    }
    QTemporaryDir Dir;
    QByteArray Icons;
    QString Project;
};

TEST_F(PreviewAppStartupTest, APackageRestoresAndSwitchesToStandAlonePreview)
{
    Program("bl");
    // Read before CheckPreviewApp, which moves the temporary folder into the preview folder.
    const QString normalTemp = GetTempDir();
    ASSERT_TRUE(CheckPreviewApp());
    EXPECT_TRUE(IsPreviewAppMode);
    const TAppRestoreParams &p = PreviewAppRestoreParams();
    EXPECT_TRUE(p.PreviewDir.startsWith(GetPreviewDir() + u'/'));
    EXPECT_EQ(brim::test::ReadFile(p.ProjectPath), QByteArray("PK-project"));
    EXPECT_EQ(GetTempDir(), p.PreviewDir + QStringLiteral("/temp"));
    EXPECT_NE(GetTempDir(), normalTemp);
    EXPECT_EQ(GetIconsDir(), p.PreviewDir + QStringLiteral("/icons"));
    EXPECT_EQ(brim::test::ReadFile(GetIconsDir() + QStringLiteral("/lib/a.svg")), QByteArray("<svg/>"));
    // The restored folder lies under GetPreviewDir(), so it is removed here and not left to the
    // fixture's QTemporaryDir.
    QDir(p.PreviewDir).removeRecursively();
}

TEST_F(PreviewAppStartupTest, PlainOrForgedProgramsStartAsTheDesignTool)
{
    const QString plain = Dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(brim::test::WriteFile(plain, QByteArray("ELF-program-without-anything")));
    TBrimExportAppResource::ExecutablePath() = plain;
    EXPECT_FALSE(CheckPreviewApp());
    // The extension must be bl or blt.
    Program("ex");
    EXPECT_FALSE(CheckPreviewApp());
    EXPECT_FALSE(IsPreviewAppMode);
    EXPECT_TRUE(PreviewAppRestoreParams().IsEmpty());
    // A refused package must also leave the temporary folder where it was.
    EXPECT_FALSE(GetTempDir().startsWith(GetPreviewDir()));
}

} // namespace
