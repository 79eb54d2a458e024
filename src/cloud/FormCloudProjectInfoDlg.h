#pragma once
// The revisions of a cloud project: the list request, the download of one
// revision as a project file, the share-address reset, and the revision
// history dialog with one row per revision (newest first).
#include "cloud/UCloudUtils.h"
#include "dialogs/UDialogForm.h"

#include <QDateTime>
#include <QFrame>
#include <QListWidget>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// One revision of a cloud project.
struct TCloudRevisionInfo
{
    int Version = 0;
    QDateTime SyncTime; // UTC
    QString Comments;
    QString DownloadURL;
    QString PreviewURL; // "-" when there is none
};

struct TNetCallBackInfo
{
    QString ProjectID;
    int Code = 0;
    QString ServerMessage;
};

struct TCloudProjectResetURLCallBackInfo
{
    int Code = 0;
    QString ServerMessage;
    QString URL;
    QString Key;
};

class TCloudProjectNet
{
public:
    TCloudProjectNet() = delete;
    // A failed request reaches AResult too, with its text and a code other than 0.
    static void GetProjectInfoList(QObject *AOwner, const QString &AName,
                                   std::function<void(const QList<TCloudRevisionInfo> &, const TNetCallBackInfo &)> AResult,
                                   const QString &ACloudID);
    // The reply's revisions, the last element numbered 1.
    static QList<TCloudRevisionInfo> ParseRevisions(const QJsonObject &AReply);
    // Downloads the revision at AURL (only from the service) into AFileName
    // (checked and replaced atomically): code 0 on success, 1 with the text.
    static void DownloadProject(QObject *AOwner, const QString &AProjectID, TCloudSycnProgressProc AProgress,
                                std::function<void(const TNetCallBackInfo &)> ADone, const QString &AFileName,
                                const QString &AURL);
    static void ResetProjectURL(QObject *AOwner, const QString &ACloudID,
                                std::function<void(const TCloudProjectResetURLCallBackInfo &)> ADone);
};

// One row of the revision list.
class TFrame_CloudProjectInfoRender : public QFrame
{
    Q_OBJECT
public:
    explicit TFrame_CloudProjectInfoRender(const TCloudRevisionInfo &AInfo, QWidget *AParent = nullptr);
    void SetIsSelected(bool AValue);
    const TCloudRevisionInfo &ProjectInfo() const { return FProjectInfo; }

    std::function<void(const TCloudRevisionInfo &)> OnDownLoad;
    std::function<void(const TCloudRevisionInfo &)> OnPreview;
    QLabel *Lab_Version = nullptr;
    QLabel *Lab_Time = nullptr;
    QLabel *Lab_Comment = nullptr;
    QPushButton *Btn_Download = nullptr;
    QPushButton *Btn_Preview = nullptr;

private:
    TCloudRevisionInfo FProjectInfo;
    bool FIsSelected = false;
};

class TFrm_CloudProjectInfoDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_CloudProjectInfoDlg(QWidget *AParent = nullptr);

    void SetProjectName(const QString &AValue);
    void SetProjectCloudID(const QString &AValue) { FProjectCloudID = AValue; }
    void SetIsDemo(bool AValue) { FIsDemo = AValue; }
    QString ProjectFileName() const { return FProjectFileName; }
    TFrame_CloudProjectInfoRender *Row(int AIndex) const;
    int RowCount() const { return Lst_Revisions->count(); }
    bool IsBusy() const;

    QLabel *Lab_ProjectName = nullptr;
    QListWidget *Lst_Revisions = nullptr;
    QLabel *Lab_NoRevision = nullptr;
    QWidget *Rect_Indicator = nullptr;
    QWidget *Lay_Progress = nullptr;
    QProgressBar *Pb_Progress = nullptr;
    QLabel *Lab_Progress = nullptr;
    QPushButton *Btn_Close = nullptr;
    // Toasts and questions go here; tests replace them.
    std::function<void(const QString &)> ShowToast;
    std::function<bool(const QString &)> AskYesNo;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void LoadRevisions();
    void ShowRevisions(const QList<TCloudRevisionInfo> &AList, const TNetCallBackInfo &AInfo);
    void AddRow(const TCloudRevisionInfo &AInfo);
    void SelectRow(int AIndex);
    void Download(const TCloudRevisionInfo &AInfo);
    void Preview(const TCloudRevisionInfo &AInfo);
    void SetBusy(bool AValue);
    void Downloaded();

    QString FProjectID;
    QString FProjectName;
    QString FProjectFileName;
    bool FIsDemo = false;
    QString FProjectCloudID;
    bool FLoaded = false;
};

// Shows the revision dialog and raises the open-downloaded-project event.
class TBrimCloudProjectManager
{
public:
    static TBrimCloudProjectManager &I();
    // Nothing while a revision dialog is open. With OK, the downloaded file
    // goes to ADownloaded, or without one to OnOpenDownloadProject.
    void ShowCloudProjectInfo(bool AIsDemo, const QString &ACloudID, std::function<void(const QString &)> ADownloaded,
                              const QString &AProjectName);
    bool IsShowProjectManagerDlg() const { return FIsShowProjectManagerDlg; }
    void DispatchOpenDownloadProjectEvent(const QString &AFileName);
    // The main window's open-project handler.
    std::function<void(const QString &)> OnOpenDownloadProject;
    QWidget *MainForm = nullptr;

private:
    bool FIsShowProjectManagerDlg = false;
};
