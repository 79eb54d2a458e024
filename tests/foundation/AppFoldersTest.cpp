/*
 * Checks the paths that the folder routines return, first with their defaults and then with
 * overrides in force. The expected strings are built from two roots: the user data folder under
 * XDG_DATA_HOME and the folder of the running program. The overrides act on the whole process, so
 * the second test has to take them back before it ends.
 */
#include <gtest/gtest.h>

#include "resources/UAppUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TEST(AppFolders, ResolveBelowTheTwoRoots)
{
    // cleanPath drops a trailing or doubled separator, so the plain string comparison below does
    // not depend on how the variable was written.
    const QString data = QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME")) + QStringLiteral("/Brimlake2");
    const QString app = QCoreApplication::applicationDirPath();
    // Holding the routines as plain function pointers lets the loop recognise one of them by its
    // address.
    struct Case { QString (*routine)(); QString expected; };
    const Case cases[] = {
        {GetUserDataDir, data},
        {GetTempDir, data + "/temp"},
        {GetUpdateDir, data + "/update"},
        {GetUserDir, data + "/user"},
        {GetUserLibsDir, data + "/user_libs"},
        {GetBlogDir, data + "/blog"},
        {GetDemoDir, data + "/demo"},
        {GetBackupDir, data + "/backup"},
        {GetTemplatesDir, data + "/templates"},
        {GetAutoFitResourceDir, data + "/autoFitResource"},
        {GetAutoFitResource2Dir, data + "/autoFitResource2"},
        {GetImageCacheDir, data + "/cache/Image"},
        {GetFlowCacheDir, data + "/cache/UIFlow"},
        {GetConfigDir, data + "/config"},
        {GetSyncDir, data + "/sync"},
        {GetSyncRecordFile, data + "/sync/syncRecord.xml"},
        {GetPreviewDir, data + "/preview"},
        {GetComStyleLibrarysDir, data + "/comStyleLibrarys/"},
        {GetLanguageDir, data + "/language"},
        {GetAppDir, app},
        {GetLibsDir, app + "/libs"},
        {GetIconsDir, app + "/libs/icons"},
        {GetWireframeIconsDir, app + "/libs/icons/wireframe"},
        {GetDatDir, app + "/dat"},
        {GetResourceImagesPath, "Resource/images"},
    };
    for (const Case &c : cases) {
        const QString got = c.routine();
        EXPECT_EQ(got, c.expected);
        // Only the style-library folder ends with a separator; asking creates nothing.
        EXPECT_EQ(got.endsWith(QLatin1Char('/')), c.routine == GetComStyleLibrarysDir) << qPrintable(got);
        if (got.startsWith(data) && got != data) { // other tests may have made the root
            EXPECT_FALSE(QFileInfo::exists(got)) << qPrintable(got);
        }
    }
}

TEST(AppFolders, OverridesNameTheParentFolder)
{
    // With or without a closing slash, the parent gives the same join: "/opt/preview/" and
    // "/opt/preview" both lead to a single separator.
    SetTempDir(QStringLiteral("/opt/preview/"));
    SetIconsDir(QStringLiteral("/opt/preview"));
    EXPECT_EQ(GetTempDir(), QStringLiteral("/opt/preview/temp"));
    EXPECT_EQ(GetIconsDir(), QStringLiteral("/opt/preview/icons"));
    EXPECT_EQ(GetWireframeIconsDir(), QStringLiteral("/opt/preview/icons/wireframe"));
    // A null string withdraws the override and brings the default path back.
    SetTempDir(QString());
    SetIconsDir(QString());
    EXPECT_EQ(GetTempDir(), GetUserDataDir() + QStringLiteral("/temp"));
    EXPECT_EQ(GetIconsDir(), GetLibsDir() + QStringLiteral("/icons"));
}
