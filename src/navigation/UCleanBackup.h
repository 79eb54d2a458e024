#pragma once
// Lists the projects that have backups, with their latest backup time, and
// deletes every backup of the projects ticked.
#include "dialogs/UDialogForm.h"

#include <QDateTime>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QWidget;
class TBackupManager;
class TProjectManager;

class TFrmCleanBackup : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmCleanBackup(QWidget *AParent = nullptr);
    ~TFrmCleanBackup() override;

    TProjectManager *ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager *AValue) { FProjectManager = AValue; }
    TBackupManager *HistoryManager() const { return FHistoryManager.get(); }

    // The rows from the loaded lists; the open project is left out.
    void FillProjectList();
    // Asks, then deletes the backups of the ticked rows.
    void OkClick();
    // Deletes the ticked rows' backups; rows whose files could not all be
    // deleted stay, and the failures are shown once at the end.
    void DeleteCheckedBackups();
    int CheckedCount() const;

    // Tests only: the "now" the ages of the backups are measured from.
    static void SetCleanBackupClock(std::function<QDateTime()> AClock);

    QCheckBox *Chk_SelectAll = nullptr;
    QListWidget *Lst_Projects = nullptr;
    QLabel *Lab_Alert = nullptr;
    QWidget *Layout_Prompt = nullptr;
    QProgressBar *AniIndicator1 = nullptr;
    QLabel *Lab_Prompt = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void ShowPrompt(const QString &AText);
    void HidePrompt();
    std::unique_ptr<TBackupManager> FHistoryManager;
    TProjectManager *FProjectManager = nullptr;
    bool FLoadStarted = false;
};
