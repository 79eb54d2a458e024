/*
 * Runs the backup dialogs and acts on their answers: restoring the picked backup, or opening the
 * clean-up after the user agrees to it. The size check reads its options first, measures on a
 * worker thread and comes back to the UI thread through a queued call on the application object.
 */
#include "UBrimBackupUtils.h"

#include "FormCheckAlert.h"
#include "FormProjectBackup.h"
#include "UCleanBackup.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "resources/UAppUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

void TBackupUtils::ShowProjectHistory(TProjectManager *AManager, const std::function<void(const QString &)> &AProc)
{
    // Filled only when the project has no backup manager to lend; it must live until the restore
    // below is done.
    std::unique_ptr<TBackupManager> own;
    TBackupManager *backups = AManager ? AManager->BackupManager() : nullptr;
    if (!backups) {
        own = TBackupFactory::CreateBackupManager(nullptr);
        backups = own.get();
    }
    std::unique_ptr<TBackupEntry> copy;
    {
        TFrmProjectHistory dialog;
        dialog.SetHistoryManager(backups);
        // Cloned while the dialog still exists, so the choice can be used after the block has
        // destroyed it.
        if (dialog.exec() == mrOk && dialog.CurrentHistoryEntry())
            copy = dialog.CurrentHistoryEntry()->Clone();
    }
    if (!copy)
        return;
    if (!AManager || !backups->Manager() || copy->ProjectType() == ptTeamProject)
        backups->RestoreProjectByGlobal(copy.get(), copy->ProjectPath(), AProc);
    else
        backups->RestoreProject(copy.get());
    if (own)
        own->WaitForLoad();
}

void TBackupUtils::ShowCleanBackup(TProjectManager *AManager)
{
    TFrmCleanBackup dialog;
    if (AManager)
        dialog.SetProjectManager(AManager);
    dialog.exec();
}

bool TBackupUtils::IsBackupFolderTooBig(qint64 ASize, int AMegabytes)
{
    // Widened before multiplying: 2048 MB is 2147483648 bytes, one more than a 32-bit int holds.
    return ASize >= qint64(AMegabytes) * 1048576;
}

QFuture<void> TBackupUtils::CheckBackupDiskSizeAndClean(std::function<void()> AAsk)
{
    const TProjectData &options = GetAppOption()->Project;
    if (!options.IsCleanBackupMoreThanSettingSize || !QDir(GetBackupDir()).exists())
        return {};
    const int limit = options.CleanBackupDirSize;
    // Becomes null when the application object is destroyed, so a late worker does not post to it.
    QPointer<QCoreApplication> app(QCoreApplication::instance());
    std::function<void()> ask = AAsk ? std::move(AAsk) : std::function<void()>(&TBackupUtils::AskCleanBackup);
    return QtConcurrent::run([limit, app, ask] {
        if (!IsBackupFolderTooBig(TBackupManager::GetBackupDiskSize(), limit) || !app)
            return;
        QMetaObject::invokeMethod(app, ask, Qt::QueuedConnection);
    });
}

void TBackupUtils::AskCleanBackup()
{
    int answer = mrNo;
    {
        TFrmCheckAlert prompt;
        answer = prompt.exec();
    }
    if (answer == mrYes || answer == mrOk)
        ShowCleanBackup(nullptr);
}
