#pragma once
// Opens the backup dialogs: the backups of a project (or of every project),
// the clean-up, and the start-up check of the backup folder's size.
#include <QFuture>
#include <QString>
#include <functional>

class TProjectManager;

class TBackupUtils
{
public:
    TBackupUtils() = delete;

    // The backups dialog and the restore. Without a project manager (or for
    // a team project) the backup is written to the file the user chose and
    // handed to AProc, which opens it.
    static void ShowProjectHistory(TProjectManager *AManager, const std::function<void(const QString &)> &AProc);
    static void ShowCleanBackup(TProjectManager *AManager);
    // Measures the backup folder off the UI thread when the option asks for
    // it, and hands AAsk (default: AskCleanBackup) to the UI thread when the
    // folder has reached the size set in the options.
    static QFuture<void> CheckBackupDiskSizeAndClean(std::function<void()> AAsk = {});
    // True when ASize reaches the limit of AMegabytes.
    static bool IsBackupFolderTooBig(qint64 ASize, int AMegabytes);
    static void AskCleanBackup();
};
