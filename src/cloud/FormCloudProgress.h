#pragma once
// The sync dialog: what a sync check found (the cloud newer, the local file
// newer, or both), the two sides' times and page counts, upload with a
// comment or download, the progress, and the completed or failed end.
#include "cloud/UCloudData.h"
#include "dialogs/UDialogForm.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TForm_CloudProgress : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TForm_CloudProgress(QWidget *AParent = nullptr);

    void SetCheckedState(TCloudCheckedState AValue);
    void SetAutoStart(bool AValue);
    void SetCloudProjectInfo(const TCloudProjectInfo &AValue) { FCloudProjectInfo = AValue; }
    void SetLocalProjectInfo(const TLocalProjectInfo &AValue) { FLocalProjectInfo = AValue; }
    TCloudCheckedState CheckedState() const { return FCheckedState; }
    bool IsAutoStart() const { return FIsAutoStart; }
    TSyncAction SyncAction() const { return FSyncAction; }
    bool IsCompleted() const { return FIsCompleted; }

    void OnProgress(int APercent);
    void Complete();
    void Failed();

    void InitStringResource() override;

    TCloudPullProc OnPull;
    TCloudPushProc OnPush;

    QPushButton *Btn_Upload = nullptr;
    QPushButton *Btn_Download = nullptr;
    QPushButton *Btn_Finish = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QPlainTextEdit *Mmo_Comment = nullptr;
    QLabel *Img_Download = nullptr;
    QLabel *Img_Upload = nullptr;
    QLabel *Lay_Conflict = nullptr;
    QLabel *Txt_SyncMsg = nullptr;
    QPushButton *Lab_CheckDetail = nullptr;
    QWidget *Lay_CompareInfo = nullptr;
    QLabel *Txt_CloudInfo = nullptr;
    QLabel *Txt_LocalInfo = nullptr;
    QProgressBar *Pb_Percent = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void ApplyButtons();
    void ApplyLayouts();
    void ApplyTexts();
    void StartUpload();
    void StartDownload();
    void FitHeight();
    QString DetailText(const QString &ASide, const QDateTime &ATime, int APages) const;

    TCloudProjectInfo FCloudProjectInfo;
    TLocalProjectInfo FLocalProjectInfo;
    TCloudCheckedState FCheckedState = csNone;
    TSyncAction FSyncAction = saUpload;
    bool FIsAutoStart = false;
    bool FIsCompleted = false;
    bool FStarted = false;
    QWidget *FStateArea = nullptr;
    QWidget *FDetailArea = nullptr;
    QWidget *FButtonBar = nullptr;
};

// AText with each "%s" and "%d" replaced by the next argument, in order.
QString CloudFormat(QString AText, const QStringList &AArgs);
