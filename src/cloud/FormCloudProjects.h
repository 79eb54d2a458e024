#pragma once
// "My cloud projects": every project of the user's personal cloud in a table
// with a search box; per row publish or unpublish, the share address (open,
// copy), the share password, review invitations, the revisions, download
// and delete. A download closes the dialog with OK for the main window to
// open the file.
#include "cloud/UCloudData.h"
#include "dialogs/UDialogForm.h"

#include <QFrame>
#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class TCloudProjectsManager;

// One row of the table; its elements are addressed by name ("name", "btn", ...).
class TCloudProjectListBoxItem : public QFrame
{
    Q_OBJECT
public:
    TCloudProjectListBoxItem(const TCloudProjectInfo &AInfo, const QList<int> &AColWidths, QWidget *AParent = nullptr);
    TCloudProjectInfo CloudProjectInfo;
    void Redraw();
    void SetIsSelected(bool AValue);
    bool IsSelected() const { return FIsSelected; }
    QPushButton *Button(const char *AName) const;
    QLabel *Text(const char *AName) const;
    QWidget *Action() const { return FAction; }

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    QWidget *FAction = nullptr;
    bool FIsSelected = false;
};

class TFrm_CloudProjects : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_CloudProjects(QWidget *AParent = nullptr);

    void SetCloudProjectsManager(TCloudProjectsManager *AValue) { FCloudProjectsManager = AValue; }
    QString CurrentDownloadFile() const { return FCurrentDownloadFile; }
    const QList<TCloudProjectInfo> &CloudProjectList() const { return FCloudProjectList; }
    int RowCount() const;
    TCloudProjectListBoxItem *Row(int AIndex) const;
    int SelectedIndex() const;
    // The projects whose name holds the search text (all for blanks).
    static QList<int> FilterProjects(const QList<TCloudProjectInfo> &AList, const QString &AText);
    // Requests the list again (the error text's click).
    void RequestList();
    // Runs the timer's filter at once.
    void ApplySearch();
    // The row actions ("btn", "url", "copy", "key", "review", "reversion",
    // "download", "remove") of a row.
    void DoRowAction(TCloudProjectListBoxItem *ARow, const QString &AName);

    QLineEdit *Edt_Search = nullptr;
    QLabel *Lab_Search = nullptr;
    QTimer *Tmr_Search = nullptr;
    QListWidget *Lst_Project = nullptr;
    QWidget *Rect_Msg = nullptr;
    QLabel *Lbl_Msg = nullptr;
    QLabel *Lab_NoProject = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QWidget *Lay_Progress = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *Lbl_Progress = nullptr;

    // Toasts, message boxes, questions and the typed confirmation go here;
    // tests replace them. AskYesNoCancel answers mrYes, mrNo or mrCancel.
    std::function<void(const QString &)> ShowToast;
    std::function<void(const QString &)> ShowMessage;
    std::function<bool(const QString &)> AskYesNo;
    std::function<int(const QString &)> AskYesNoCancel;
    std::function<bool(const QString &)> ConfirmByTyping;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void reject() override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void ShowList(const QList<TCloudProjectInfo> &AList);
    void ShowListError(const QString &AText, int ACode);
    void BuildRows(const QList<int> &AIndexes);
    void SelectRow(int AIndex);
    void ChangePublishState(TCloudProjectListBoxItem *ARow);
    void RemoveRow(TCloudProjectListBoxItem *ARow);
    void Download(const TCloudProjectInfo &AInfo, bool AFromPublish);
    void SetDownloading(bool AValue);
    void StoreRow(const TCloudProjectListBoxItem *ARow);

    QList<int> FColWidths;
    TCloudProjectsManager *FCloudProjectsManager = nullptr;
    QString FCurrentDownloadFile;
    QList<TCloudProjectInfo> FCloudProjectList;
    bool FDownloading = false;
    bool FListRequested = false;
    bool FRetryOnClick = false;
};
