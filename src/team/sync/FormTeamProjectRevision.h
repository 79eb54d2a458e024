#pragma once
// The revisions of one team project on the service: each can be saved as a
// personal project file (with a new project ID) or its preview address
// copied. Opened modally by the team project request manager.
#include "dialogs/UDialogForm.h"
#include "team/sync/FrameRevisionItemRender.h"

#include <QPointer>

#include <functional>

class QBuffer;
class QLabel;
class QPushButton;
class TVXListBox;
class TVxProgressBar;

class TFormTeamProjectRevisions : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFormTeamProjectRevisions(QWidget *AParent = nullptr);
    ~TFormTeamProjectRevisions() override;

    QString ProjectID;
    QString ProjectName;
    std::function<void(const QString &AFileName)> OnDownloaded;

    // What the window asks and shows; tests replace them.
    std::function<QString(const QString &AProposedName)> AskSaveFileName;
    std::function<void(const QString &AText)> ShowToast;
    std::function<void(const QString &AText)> ShowAlert;

    QWidget *Lay_Header = nullptr;
    QWidget *Head_Version = nullptr;
    QWidget *Head_Date = nullptr;
    QWidget *Head_Owner = nullptr;
    QWidget *Head_Comment = nullptr;
    QLabel *Lab_Version = nullptr;
    QLabel *Lab_Date = nullptr;
    QLabel *Lab_Owner = nullptr;
    QLabel *Lab_Comment = nullptr;
    TVXListBox *Lst_Version = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    TVxProgressBar *Pb_Progress = nullptr;

    THistoryVersionListBoxItem *Row(int AIndex) const;
    int RowCount() const;
    QListWidgetItem *HoverItem() const { return FHoverItem; }

    // Shows the service's answer: the rows numbered from n down to 1.
    void ShowRevisions(const QList<TProjectHistoryVersionInfo> &AList);
    // The handlers of a row's buttons.
    void DownloadRevision(const TProjectHistoryVersionInfo &AInfo);
    void CopyPreviewURL(const TProjectHistoryVersionInfo &AInfo);
    // A downloaded revision: converted into a personal project and written.
    void RevisionDownloaded(QBuffer *AStream, const QString &APath);

    void ApplyLanguageTexts() override;

    // Makes this window the one the request manager opens for revisions.
    static void RegisterWindow();

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void FormShow();
    void Lst_VersionChange();
    void Lst_VersionMouseMove(const QPoint &APos);
    void Lst_VersionMouseLeave();
    void RowMouseEnter(QListWidgetItem *AItem, const QPoint &APos);
    void RowMouseLeave(QListWidgetItem *AItem);
    QString AskRevisionFileName();

    QListWidgetItem *FHoverItem = nullptr;
    // The callout of a row's comment stands next to this (the comment's place).
    QWidget *FCommentAnchor = nullptr;
    bool FShown = false;
};
