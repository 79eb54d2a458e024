#pragma once
// The signed-in user's team projects: the local team files never
// synchronised, then the projects the service lists. Each row shows the
// project's share state; the selected row offers the actions (open, replace
// the local copy, publish, share address and password, review, revisions,
// contributors, remove), every one checked against the project permissions.
#include "dialogs/UDialogForm.h"
#include "talvik/TalvikTypes.h"
#include "team/data/UEnterpriseData.h"

#include <QListWidgetItem>
#include <QObject>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

// Where the removal of a team project is announced (the start page listens).
IObservable *TeamProjectRemovedMessages();

// The row of one project: owns the project, draws the row's parts and maps a
// point to the part under it. Parts carry the names of the row's controls.
class TFrameProjectItemRender : public QObject
{
    Q_OBJECT
public:
    struct TPart
    {
        QString Name;
        int Action = -1; // a TSyncProjectAction, or -1 for a part that is only shown
        QRect Rect;
        bool Enabled = true;
        QString Hint;
    };
    static constexpr int KRowHeight = 48;
    // The column widths; 0 means the rest of the row.
    static const QList<int> &ColumnWidths();

    explicit TFrameProjectItemRender(QObject *AParent = nullptr);
    ~TFrameProjectItemRender() override;

    TProjectInfo *ProjectInfo() const { return FProjectInfo.get(); }
    // Takes the project, subscribes to its "Change" event and draws it.
    void SetProjectInfo(std::unique_ptr<TProjectInfo> AValue);
    void SetOnProjectAction(TProjectActionEvent AValue) { FOnProjectAction = std::move(AValue); }
    bool IsSelected() const { return FSelected; }
    void SetSelected(bool AValue);
    void SetColumnWidth(const QList<int> &AWidths) { FWidths = AWidths; }
    // Recomputes the enabled state of the buttons.
    void Refresh();
    bool IsActionEnabled(TSyncProjectAction AAction) const;
    // The visible parts of a row drawn in ARect.
    QList<TPart> Parts(const QRect &ARect) const;
    QString PartText(const QString &AName) const;
    void Paint(QPainter *APainter, const QRect &ARect) const;
    // The font a button's caption is drawn in: smaller when it would not fit.
    static QFont ButtonFont(const QFont &AFont, const QString &AText, int AWidth);
    // The shared click handler of the action parts; a disabled or hidden part
    // does nothing.
    void OnButtonClick(TSyncProjectAction AAction);
    // Asks the list to draw the row again.
    std::function<void()> OnChanged;

private:
    void ProjectChanged(TDispatcher *);
    std::unique_ptr<TProjectInfo> FProjectInfo;
    TProjectActionEvent FOnProjectAction;
    QList<int> FWidths;
    bool FSelected = false;
    bool FEnabled[paReplace + 1] = {};
};

class TProjectListBoxItem : public QListWidgetItem
{
public:
    static constexpr int KItemType = QListWidgetItem::UserType + 69;
    explicit TProjectListBoxItem(QListWidget *AList);
    ~TProjectListBoxItem() override;

    TFrameProjectItemRender *ItemRender() const { return FItemRender; }
    TProjectInfo *ProjectInfo() const { return FItemRender->ProjectInfo(); }
    void SetProjectInfo(std::unique_ptr<TProjectInfo> AValue);
    void SetOnProjectAction(TProjectActionEvent AValue) { FItemRender->SetOnProjectAction(std::move(AValue)); }
    void SetColumnWidth(const QList<int> &AWidths) { FItemRender->SetColumnWidth(AWidths); }
    void SetIsSelected(bool AValue) { FItemRender->SetSelected(AValue); }
    void Refresh() { FItemRender->Refresh(); }

private:
    TFrameProjectItemRender *FItemRender = nullptr;
};

// Draws the project rows and hands clicks on their parts to the row.
class TProjectItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    bool editorEvent(QEvent *AEvent, QAbstractItemModel *AModel, const QStyleOptionViewItem &AOption,
                     const QModelIndex &AIndex) override;
    bool helpEvent(QHelpEvent *AEvent, QAbstractItemView *AView, const QStyleOptionViewItem &AOption,
                   const QModelIndex &AIndex) override;
};

class TFormTeamProjectList : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFormTeamProjectList(QWidget *AParent = nullptr);
    ~TFormTeamProjectList() override;
    void InitStringResource() override;
    bool CanAcceptReturn() const override { return false; }

    TOpenProjectEvent OnOpenDownloadProject;
    // The team project open in the editor (set by whoever shows the window):
    // it may not be removed.
    QString OpenProjectID;
    QString OpenProjectFileName;

    void RefreshList();
    TProjectListBoxItem *Row(int AIndex) const;
    TProjectListBoxItem *SelectedRow() const;
    int SearchListSize() const { return int(FProjectList.size()); }
    bool IsBusy() const { return FBusy; }
    bool IsModalShown() const;
    // The window's handler of every row action.
    void DoProjectAction(TProjectInfo *AProject, TSyncProjectAction AAction);

    // What the window asks and tells; tests replace them.
    std::function<void(const QString &)> ShowMessage;
    std::function<void(const QString &)> ShowToast;
    // The typed-word confirmation of a removal.
    std::function<bool(const QString &AText)> ConfirmDelete;
    std::function<bool(QWidget *)> ConfirmReplace;
    std::function<int(QDialog &)> ExecDialog;

    QLineEdit *Edt_Search = nullptr;
    QLabel *Lab_Search = nullptr;
    QTimer *Tmr_Search = nullptr;
    QWidget *Lay_Head = nullptr;
    QListWidget *Lst_Project = nullptr;
    QWidget *Lay_Modal = nullptr;
    QWidget *Rect_Msg = nullptr;
    QLabel *Lab_Msg = nullptr;
    // For an owner: the members who see no project yet, and the offer to
    // add them as contributors of the selected project.
    QWidget *Lay_NoProjectMembers = nullptr;
    QLabel *Lab_NoProjectMembers = nullptr;
    QPushButton *Btn_AddNoProjectMembers = nullptr;
    // The addresses of those members (empty when the offer is not shown).
    const QStringList &MembersWithoutProject() const { return FMembersWithoutProject; }
    QProgressBar *Pb_Download = nullptr;
    QPushButton *Btn_Refresh = nullptr;
    QPushButton *Btn_Close = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void BuildHeader();
    TProjectListBoxItem *AddRow(std::unique_ptr<TProjectInfo> AProject);
    void SelectionChanged();
    void SetBusy(bool AOn);
    void ShowModal(bool AOn);
    void Search();
    void OpenProject(TProjectInfo *AProject, bool AReplace);
    void Download(const QString &AProjectID, const QString &ATarget);
    void HandOver(const QString &AFileName);
    void RemoveProject(TProjectInfo *AProject);
    void Removed(TProjectInfo *AProject);
    void Publish(TProjectInfo *AProject);
    void ShowContributors(TProjectInfo *AProject);
    bool CheckAction(TProjectInfo *AProject, TSyncProjectAction AAction);
    TProjectListBoxItem *RowOf(const TProjectInfo *AProject) const;
    // After a refresh: a member told why the list is empty, an owner offered
    // to add the members who see no project.
    void ExplainEmptyList();
    void FindMembersWithoutProject();
    void ShowMembersWithoutProject(const QStringList &AEmails);
    void AddMembersWithoutProject();

    std::vector<std::unique_ptr<TProjectInfo>> FProjectList;
    bool FBusy = false;
    bool FShown = false;
    QStringList FMembersWithoutProject;
};
