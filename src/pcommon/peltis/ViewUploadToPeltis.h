#pragma once
// The design-handoff upload dialog: team and project rows with the project
// box, a create-project panel, progress, the result, and a waiting layer,
// each brought to the front in turn. TPeltisProjectManager opens it for the
// open project.
#include "dialogs/UDialogForm.h"
#include "pcommon/peltis/PersenterPeltis.h"

#include <QObject>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TProjectComboBox;

// What the upload needs of the open project.
struct TPeltisProjectSource
{
    std::function<QString()> FileName;
    std::function<QString()> Name;
    std::function<bool()> CanSave;
    std::function<bool()> Save;
    std::function<bool()> IsPhone; // a mobile or pad project
};

class TForm_UploadPeltis : public TFrm_Dialog, public IPeltisView
{
    Q_OBJECT
public:
    explicit TForm_UploadPeltis(const TPeltisProjectSource &AProject, QWidget *parent = nullptr);
    ~TForm_UploadPeltis() override;
    void InitStringResource() override;

    TPeltisPersenter *Persenter() const { return FPersenter; }
    TProjectComboBox *ProjectBox() const { return FProjectCombBox; }

    // IPeltisView
    void ShowTeams() override;
    void ShowProjects() override;
    void ShowProgress(int APercent) override;
    void ShowSuccess(const QString &AMessage) override;
    void ShowToast(const QString &AMessage) override;
    void ShowUploadError(const QString &AMessage) override;
    void ShowAlert(const QString &AMessage) override;
    void ShowWaiting(bool AShow) override;

    // What the dialog showed last (the toast fades by itself).
    QString LastToast() const { return FLastToast; }
    QString LastAlert() const { return FLastAlert; }
    // Every value the progress bar took, in order.
    const QList<int> &ProgressValues() const { return FProgressValues; }
    // Alerts go through this when set (tests); otherwise a modal alert.
    std::function<void(const QString &)> AlertProc;

    QWidget *Lay_Main = nullptr;
    QLabel *Lab_Team = nullptr;
    QComboBox *Cmb_Team = nullptr;
    QLabel *Lab_Project = nullptr;
    QPushButton *Btn_AddNewProject = nullptr;
    QPushButton *Btn_RefreshProjects = nullptr;
    QPushButton *Btn_Upload = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QWidget *Pnl_Progress = nullptr;
    QProgressBar *Progress_Upload = nullptr;
    QLabel *Lab_Upload = nullptr;
    QWidget *Lay_CreateProject = nullptr;
    QWidget *Pnl_CreateProject = nullptr;
    QLabel *Lab_Title = nullptr;
    QPushButton *Btn_CloseCreate = nullptr;
    QLineEdit *Edt_ProjectName = nullptr;
    QRadioButton *Rb_Private = nullptr;
    QLabel *Lab_PrivateTips = nullptr;
    QRadioButton *Rb_Team = nullptr;
    QLabel *Lab_PublicTips = nullptr;
    QPushButton *Btn_Create = nullptr;
    QPushButton *Btn_CancelCreateProject = nullptr;
    QWidget *Pnl_Message = nullptr;
    QLabel *Img_Success = nullptr;
    QLabel *Img_Error = nullptr;
    QLabel *Lab_Msg = nullptr;
    QLabel *Lab_Support = nullptr;
    QPushButton *Btn_CheckProject = nullptr;
    QPushButton *Btn_CancelCheck = nullptr;
    QWidget *Lay_Wait = nullptr;
    QProgressBar *Ani_Wait = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void UpdateButtons();
    void BringToFront(QWidget *ALayer);
    void Btn_UploadClick();
    void Btn_CreateClick();
    void ShowCreatePanel();
    void HideCreatePanel(bool AClearName);
    void Btn_CheckProjectClick();

    TPeltisProjectSource FProject;
    TPeltisPersenter *FPersenter = nullptr;
    TProjectComboBox *FProjectCombBox = nullptr;
    bool FSignedInOnce = false;
    QString FLastToast;
    QString FLastAlert;
    QList<int> FProgressValues;
};

class TPeltisProjectManager : public QObject
{
    Q_OBJECT
public:
    static TPeltisProjectManager &I();
    // Shows the upload dialog for the project, modally, and frees it.
    void Execute(const TPeltisProjectSource &AProject, QWidget *AParent);
    // The dialog while it is open (tests).
    TForm_UploadPeltis *Form() const { return FForm; }

private:
    QPointer<TForm_UploadPeltis> FForm;
};
