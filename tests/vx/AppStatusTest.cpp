// Application status locking, parked open requests, and action shortcuts.
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/VxAction.h"

#include <gtest/gtest.h>

namespace {

using S = TBrimAppStatus;

// Checks that a status other than asNormal acts as a lock: it refuses other statuses until
// RestoreAppStatus is called with the same value. Ending it also runs an open request parked in
// FilePath and StatusProc. The last test covers actions whose shortcut can be switched off and on.
TEST(AppStatus, OnlyTheHolderEndsAStatus)
{
    TBrimAppStatusManager m;
    int changes = 0;
    m.OnChange = [&](TBrimAppStatusManager *) { ++changes; };
    // Setting the status already in force reports no change.
    m.SetAppStatus(S::asNormal);
    EXPECT_EQ(changes, 0);
    m.SetAppStatus(S::asPreview);
    m.SetAppStatus(S::asExporting); // locked: ignored
    EXPECT_EQ(m.AppStatus(), S::asPreview);
    m.RestoreAppStatus(S::asExporting); // not the holder
    EXPECT_EQ(m.AppStatus(), S::asPreview);
    EXPECT_EQ(changes, 1);
    m.RestoreAppStatus(S::asPreview);
    EXPECT_EQ(m.AppStatus(), S::asNormal);
    EXPECT_FALSE(m.IsAppStatusLocked());
    EXPECT_EQ(changes, 2);
}

TEST(AppStatus, ParkedOpenRequestRunsOnceWhenTheStatusEnds)
{
    TBrimAppStatusManager m;
    QStringList opened;
    m.SetAppStatus(S::asOpeningProject);
    m.FilePath = QStringLiteral("/tmp/a.bl");
    m.StatusProc = [&](const QString &p) { opened << p; };
    m.FilePath = QStringLiteral("/tmp/b.bl"); // a later request replaces the earlier one
    m.RestoreAppStatus(S::asOpeningProject);
    EXPECT_EQ(opened, QStringList{QStringLiteral("/tmp/b.bl")});
    // A second status with nothing newly parked must not repeat the request, so the first run has
    // to clear it.
    m.SetAppStatus(S::asClosingProject);
    m.RestoreAppStatus(S::asClosingProject);
    EXPECT_EQ(opened.size(), 1);
}

TEST(AcrossAction, ShortcutSwitchRestoresTheDesktopShortcut)
{
    TAcrossAction a;
    a.SetWinShortCut(QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(a.ShortCutText(), QKeySequence(QStringLiteral("Ctrl+S")).toString(QKeySequence::NativeText));
    a.SetIsUseShortCut(false);
    EXPECT_TRUE(a.shortcut().isEmpty());
    EXPECT_TRUE(a.ShortCutText().isEmpty());
    // Set while shortcuts are off, this does not replace the stored Ctrl+S, which comes back on
    // the next switch.
    a.setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    a.SetIsUseShortCut(true);
    EXPECT_EQ(a.shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
}

} // namespace
