#pragma once
// The master panel: the open project's masters as thumbnails, with search,
// sorting, rename, delete and an enlarged preview while the pointer rests on
// one. Using a master is left to the receiver of the project events.
#include "libs/vxlib/UBrimInterface.h"
#include "pcommon/pages/UBrimProjectDisplay.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QMenu;
class QListWidgetItem;
class TProjectManager;
class TBrimMasterPage;
class TVXListBox;
class TVXSpeedButton;
class TVxSearchEdit;

// Feeds the search box with every master of the document.
class TMasterSearchAdapter : public ISearchDataAdapter
{
public:
    class TMasterSearchData : public ISearchData
    {
    public:
        TMasterSearchData(const QString &AID, const QString &ASearchText, const QString &ADisplayName)
            : FID(AID), FSearchText(ASearchText), FDisplayName(ADisplayName) {}
        QString GetMatchContent() override { return FSearchText; }
        QString GetDisplayName() override { return FDisplayName; }
        QString GetKey() override { return FID; }
        QImage GetBitmap() override { return QImage(); }

    private:
        QString FID, FSearchText, FDisplayName;
    };

    int GetCount() override { return int(FList.size()); }
    ISearchDataPtr GetItem(int AIndex) override { return FList.value(AIndex); }
    void Refresh(TProjectManager *AManager);

private:
    QList<ISearchDataPtr> FList;
};

// One master in the list: thumbnail, title and the rename editor.
class TItemRender : public QWidget
{
    Q_OBJECT
public:
    explicit TItemRender(QWidget *AParent = nullptr);

    TBrimMasterPage *MasterPage() const { return FPage; }
    void SetMasterPage(TBrimMasterPage *APage);
    QLineEdit *EditControl() const { return FEdit; }
    QLabel *TextControl() const { return FText; }
    bool HasExited = true;
    std::function<void(TBrimMasterPage *, const QString &)> OnRename;
    std::function<void(TBrimMasterPage *)> OnDelete;

    void StartRename();
    void DoKeyUP(int AKey);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void CommitRename();
    void CancelRename();

    TBrimMasterPage *FPage = nullptr;
    QLineEdit *FEdit = nullptr;
    QLabel *FText = nullptr;
    QImage FImage;
};

// The enlarged preview beside the list.
class TMasterZoomer : public QWidget
{
    Q_OBJECT
public:
    explicit TMasterZoomer(QWidget *AParent = nullptr);
    void ShowMaster(TBrimMasterPage *APage);
    TBrimMasterPage *Master() const { return FMaster; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    TBrimMasterPage *FMaster = nullptr;
    QImage FImage;
    QString FTitle;
};

class TFrame_MasterDisplay : public QWidget, public IMasterDisplay
{
    Q_OBJECT
public:
    TFrame_MasterDisplay(QWidget *AOwner, TProjectManager *AProjectManager);
    ~TFrame_MasterDisplay() override;

    void RefreshMasters() override;
    void SetSearchFocus() override;
    QWidget *GetParent() override { return parentWidget(); }

    TVXListBox *Lst_Master = nullptr;
    TVxSearchEdit *Edt_Search = nullptr;
    TVXSpeedButton *BtnMasterSort = nullptr;
    QLabel *Lab_MasterTitle = nullptr;
    QMenu *Popup_Options = nullptr;
    QMenu *Popup_Items = nullptr;
    QAction *Mem_SortByName = nullptr;
    QAction *Mem_SortByDate = nullptr;
    QAction *Mem_Rename = nullptr;
    QAction *Mem_Delete = nullptr;

    TMasterZoomer *Zoomer() const { return FMasterZoomer; }
    TItemRender *ItemRender(int AIndex) const;
    TItemRender *SelectedRender() const;
    int ColumnCount() const { return FColumnCount; }
    void SetTexts();
    // The sort menu as it opens: the current sort type carries the check.
    void PrepareSortMenu();
    void SortBy(TAssetSortType AType);
    void RenameMaster(TBrimMasterPage *AMaster, const QString &AName);
    void DeleteMaster(TBrimMasterPage *AMaster);
    // Hover preview at a point of the list's viewport; null point hides it.
    void HoverAt(const QPoint &AViewportPos);
    void UseSearchResult(const QString &AID);

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void LayoutColumns();
    void UseItemAt(const QPoint &AViewportPos);

    TProjectManager *FProjectManager = nullptr;
    std::shared_ptr<TMasterSearchAdapter> FAdapter;
    QPointer<TMasterZoomer> FMasterZoomer;
    int FColumnCount = 1;
};
