#pragma once
// The backups of the open project, or of every project when none is open:
// the page thumbnails of a chosen backup, and its restore (or export to a
// project file).
#include "dialogs/UDialogForm.h"

#include <QList>

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;
class TBackupEntry;
class TBackupManager;

class TFrmProjectHistory : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmProjectHistory(QWidget *AParent = nullptr);
    ~TFrmProjectHistory() override;

    TBackupManager *HistoryManager() const { return FHistoryManager; }
    // A manager of every project starts loading at once; a project's manager
    // is used as it stands.
    void SetHistoryManager(TBackupManager *AValue);
    TBackupEntry *CurrentHistoryEntry() const { return FCurrentProjectHistoryEntry; }
    bool IsLoading() const { return FIsLoading; }
    // The entries of the rows of Lst_HistoryRecord.
    const QList<TBackupEntry *> &ShownEntries() const { return FShownEntries; }

    void ShowLoaded();
    void SetContentVisible(bool AValue);
    void FillProjectSwitch();
    void ShowEntries(const QList<TBackupEntry *> &AEntries);
    void ChooseRestoreFile();
    void OkClick();

    QWidget *Rct_None = nullptr;
    QLabel *Lab_Alert = nullptr;
    QProgressBar *AniIndicator1 = nullptr;
    QWidget *Lay_Content = nullptr;
    QListWidget *Lst_HistoryThumb = nullptr;
    QWidget *Layout4 = nullptr;
    QLabel *Lab_Project = nullptr;
    QComboBox *Cmb_SwitchProject = nullptr;
    QWidget *Layout5 = nullptr;
    QLabel *Txt_Name = nullptr;
    QLabel *Txt_Info = nullptr;
    QListWidget *Lst_HistoryRecord = nullptr;
    QPushButton *Btn_Ok = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QPushButton *Btn_Help = nullptr;
    QLabel *Lab_BackupProperites = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void FormMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPointF P) override;

private:
    void Lst_HistoryRecordChange();
    QString FormatTime(const TBackupEntry *AEntry) const;
    QString ShownName(const TBackupEntry *AEntry) const;

    TBackupManager *FHistoryManager = nullptr;
    TBackupEntry *FCurrentProjectHistoryEntry = nullptr;
    QList<TBackupEntry *> FShownEntries;
    bool FIsShow = false;
    bool FIsLoading = false;
};
