#pragma once
// The frame on the left of the main window that hosts the project tree: a
// toolbar of page commands, a page search box and the tree's area. The frame
// edits nothing itself; its buttons ask the open project's display.
#include "libs/vxlib/UBrimInterface.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class TProjectManager;
class TVXSpeedButton;
class TVxPanel;
class TVxSearchEdit;
class TBrimAbstractNode;
class TBrimProjectTree;
class QMenu;

// Feeds the search box with the pages of the open project.
class TProjectSearchAdapter : public ISearchDataAdapter
{
public:
    class TSearchData : public ISearchData
    {
    public:
        TSearchData(const QString &AID, const QString &ADisplayName, const QString &ASearchContent)
            : FID(AID), FDisplayName(ADisplayName), FSearchContent(ASearchContent) {}
        QString GetMatchContent() override { return FSearchContent; }
        QString GetDisplayName() override { return FDisplayName; }
        QString GetKey() override { return FID; }
        QImage GetBitmap() override { return QImage(); }

    private:
        QString FID, FDisplayName, FSearchContent;
    };

    int GetCount() override { return int(FList.size()); }
    ISearchDataPtr GetItem(int AIndex) override { return FList.value(AIndex); }
    void Refresh(TProjectManager *AManager);

private:
    QList<ISearchDataPtr> FList;
};

class TFrame_ProjectPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_ProjectPanel(QWidget *AParent = nullptr);

    void SetProjectManager(TProjectManager *AManager) { FManager = AManager; }
    // The area that receives the project tree.
    QWidget *TreeArea() const { return FLay_Tree; }
    void AfterCreateProjectAction();
    // After the open project was reopened (a sync, a restored backup).
    void AfterProjectReload();
    void SetButtonEnabledState();
    void OnPageChange(TBrimAbstractNode *ANode);
    void OnPageSelectedChange(const QList<TBrimAbstractNode *> &APages);
    void PagePrevious();
    void PageNext();
    void SetTexts();

    TVXSpeedButton *Btn_NewPage = nullptr;
    TVXSpeedButton *BtnNewFolder = nullptr;
    TVXSpeedButton *Btn_ProjectMoveUp = nullptr;
    TVXSpeedButton *Btn_ProjectMoveDown = nullptr;
    TVXSpeedButton *Btn_Search = nullptr;
    TVXSpeedButton *Btn_ChangePageStatus = nullptr;
    // A team project's contributors (shown instead of the mind map button);
    // the main window opens the window for a project that was synchronised.
    TVXSpeedButton *Btn_Contributors = nullptr;
    std::function<void()> OnContributors;
    TVXSpeedButton *Btn_PageTemplate = nullptr;
    TVXSpeedButton *Btn_ShowIndexTitle = nullptr;
    TVXSpeedButton *Btn_HideNode = nullptr;
    TVXSpeedButton *Btn_ShowPageTrash = nullptr;
    // Opens the mind map; the main window answers whether it may.
    TVXSpeedButton *Btn_MindMap = nullptr;
    std::function<void()> OnMindMap;
    std::function<bool()> CanMindMap;
    TVxSearchEdit *Edt_Search = nullptr;
    // The row that holds the buttons above.
    TVxPanel *VxPanel1 = nullptr;
    std::shared_ptr<TProjectSearchAdapter> Adapter() const { return FAdapter; }

private:
    TBrimProjectTree *Tree() const;
    // Lays the row out again with the buttons of a team or a personal project.
    void RefreshTools(bool ATeam);
    void Run(int AAction, void *AData = nullptr);
    // Opens the page template dialog and imports the chosen template.
    void NewPageFromTemplate();

    TProjectManager *FManager = nullptr;
    QWidget *FLay_Tree = nullptr;
    QMenu *FPopup_ChangePageStatus = nullptr;
    std::shared_ptr<TProjectSearchAdapter> FAdapter;
};
