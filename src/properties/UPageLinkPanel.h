#pragma once
// The page links of the selected component in the property area: the list of
// its link hotspots, the page-links tab (toolbar, target field, link
// properties) and the popup page tree the target page is picked from. The
// panel edits nothing itself; it raises events that the main window turns
// into a change of the component's "LinkContent" with undo.
#include "dialogs/UDialogForm.h"
#include "properties/UBrimPropertyTypes.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class TBrimComponent;
class TBrimLink;
class TBrimLinkDragButton;
class TBrimLinks;
class TBrimPage;
class TBrimSimpleProjectTree;
class TBrimTreeViewItem;
class TLinkPropertyPanel;
class TPageLinkPanel;
class TProjectManager;
class TAniSelector;
class TAniSelectorItem;
class TVXSpeedButton;
class TVxlabel;

using TLinkTargetPageChangeEvent = std::function<void(QObject *Sender, TBrimLink *ALink, TBrimPage *ANewTargetPage)>;
using TSkipToTargetPageEvent = std::function<void(QObject *Sender, const QString &AComID, const QString &TargetPageID)>;
using TCreateNewPageWithLinkEvent =
    std::function<void(QObject *Sender, const QString &ASourceComID, TBrimLink *ALink)>;
using TCreateGoBackLinkEvent = std::function<void(QObject *Sender, TBrimComponent *ASelCom, TBrimLink *ALink)>;
using TPageLinkAniSelectedEvent = std::function<void(QObject *Sender, TAniSelectorItem *AItem)>;

// The run-time option that remembers the last page picked in any selector.
inline const QString PropLinkPageIDOption = QStringLiteral("__PROP_LINK_PAGE_ID__");

// One row per link hotspot of the selected component.
class TLinkListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TLinkListBox(QWidget *AOwner = nullptr);
    // Rebuilds the rows for the selection; hides the list unless exactly one
    // linkable component on a page is given.
    void LoadProperties(const TBrimComList &AComList, TBrimPage *APage);
    // The link and entry index of each row.
    int RowLinkIndex(int ARow) const;
    // The captions of the rows, in order.
    QStringList Captions() const;
    // How many rows the list shows without scrolling.
    int VisibleRowCount() const { return FVisibleRows; }
    static constexpr int RowHeight = 20;
    static constexpr int DragButtonWidth = 20;
    // The link point of each row, in row order; the link drag manager hooks
    // them. They go with their rows.
    const QList<TBrimLinkDragButton *> &LinkDragButtons() const { return FLinkDragButtonItems; }
    // Told after the rows (and their link points) were rebuilt.
    std::function<void(TLinkListBox *Sender)> OnDragButtonsChanged;

private:
    QWidget *CreateRowDragHost(TBrimComponent *ACom, int AIndex);

    int FVisibleRows = 0;
    QList<TBrimLinkDragButton *> FLinkDragButtonItems;
};

// The target page field of the page-links tab.
class TItemRect : public QWidget
{
    Q_OBJECT
public:
    explicit TItemRect(QWidget *AOwner = nullptr);
    bool IsPopuped() const { return FIsPopuped; }
    void SetIsPopuped(bool AValue);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool FIsPopuped = false;
};

// The popup page tree a link's target page is picked from.
class TTargetPageSelector : public QWidget
{
    Q_OBJECT
public:
    explicit TTargetPageSelector(QWidget *AOwner = nullptr);
    void SetProjectManager(TProjectManager *AManager) { FProjectManager = AManager; }
    void SetCurrentPageID(const QString &AValue) { FCurrentPageID = AValue; }
    TBrimPage *SelectedPage() const { return FSelectedPage; }
    TBrimSimpleProjectTree *Tree() const { return FTree; }
    std::function<void(QObject *Sender)> OnSelected;
    std::function<void(QObject *Sender)> OnClosed;
    // Builds the tree and shows the popup at a point (global coordinates).
    void DoPopup(const QPoint &AGlobalPos);
    // The page the tree opens on: the current target, else the last page
    // picked, else the page open in the editor (none without a project).
    QString PageIDToShow() const;
    // A page row was clicked (folders do nothing).
    void NodeClick(TBrimTreeViewItem *AItem);

protected:
    void hideEvent(QHideEvent *) override;

private:
    QWidget *FRect_background = nullptr;
    TBrimSimpleProjectTree *FTree = nullptr;
    TProjectManager *FProjectManager = nullptr;
    QString FCurrentPageID;
    TBrimPage *FSelectedPage = nullptr;
};

class TPageLinkToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit TPageLinkToolbar(QWidget *AOwner = nullptr);
    void ApplyTexts();
    TVXSpeedButton *FBtn_Back = nullptr;
    TVXSpeedButton *FBtn_NewPage = nullptr;
    TVXSpeedButton *FBtn_Remove = nullptr;
    TVXSpeedButton *FBtn_Skip = nullptr;
    QLabel *FLab_Title = nullptr;
    std::function<void(QObject *Sender)> OnRemoveLink;
    std::function<void(QObject *Sender)> OnGoBack;
    std::function<void(QObject *Sender)> OnCreateNewPage;
    std::function<void(QObject *Sender)> OnSkipPage;
    TPageLinkPanel *ParentPanel = nullptr;
};

class TPageLinkSetPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPageLinkSetPanel(QWidget *AOwner = nullptr);
    // Shows the current link's target from the parent panel.
    void Update();
    void UpdateLinkTitle(TBrimPage *APage);
    QString TargetText() const;
    QString TargetHint() const;
    TItemRect *FRect_Target = nullptr;
    QLabel *FLab_Target = nullptr;
    TTargetPageSelector *FTargetPageSelector = nullptr;
    std::function<void(QObject *Sender)> OnShowTargetPageSelector;
    TPageLinkPanel *ParentPanel = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
};

class TPageLinkPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPageLinkPanel(QWidget *AOwner = nullptr);
    ~TPageLinkPanel() override;

    // Shows or disables the editing parts for the selection.
    void LoadProperties(const TBrimComList &AComList);
    void SetCurrentLink(TBrimPage *APage, TBrimComponent *ACom, int AIndex);
    void SetIsMobilePlatForm(bool AValue);
    bool IsMobilePlatForm() const { return FIsMobilePlatForm; }
    void SetProjectManager(TProjectManager *AManager);
    void ResetPropTitleString();

    TBrimPage *CurrentPage() const { return FCurrentPage; }
    TBrimComponent *CurrentCom() const { return FCurrentCom; }
    TBrimLink *CurrentLink() const { return FCurrentLink; }
    TLinkPropertyPanel *LinkPropPanel() const { return FLinkPropPanel; }
    TPageLinkToolbar *Toolbar() const { return FPageLinkToolbar; }
    TPageLinkSetPanel *LinkSetBar() const { return FLinkSetBar; }
    TTargetPageSelector *TargetPageSelector() const { return FTargetPageSelector; }
    // The transition picker (shown in mobile projects only).
    TAniSelector *AniSelector() const { return FAniSelector; }

    // Opens the page tree below the target field for the current link.
    void ShowTargetPageSelector();
    // The page picked in the selector.
    void TargetPageSelected(TBrimPage *APage);
    void PageLinkSkipPageProc();

    TBrimPropValueChangeEvent FOnPropertyValueChange;
    TLinkTargetPageChangeEvent FOnTargetLinkSelected;
    TSkipToTargetPageEvent FOnSkipToTargetPage;
    TCreateNewPageWithLinkEvent FOnCreateNewPageFromLink;
    TCreateGoBackLinkEvent FOnCreateGoBackLink;
    // A transition picked in the picker (not when the panel shows the
    // selection's own).
    TPageLinkAniSelectedEvent FOnAniSelectedChange;

private:
    void ApplyAniHints();

    TLinkPropertyPanel *FLinkPropPanel = nullptr;
    TAniSelector *FAniSelector = nullptr;
    bool FIsMobilePlatForm = false;
    TPageLinkSetPanel *FLinkSetBar = nullptr;
    TTargetPageSelector *FTargetPageSelector = nullptr;
    TPageLinkToolbar *FPageLinkToolbar = nullptr;
    TBrimPage *FCurrentPage = nullptr;
    QPointer<TBrimComponent> FCurrentCom;
    TBrimLink *FCurrentLink = nullptr;
    TProjectManager *FProjectManager = nullptr;
};

// Asks for the title of a new page that the current page will link to.
class TFrm_CreateNewPageWithLink : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_CreateNewPageWithLink(QWidget *AParent = nullptr);
    void SetShowClone(bool AShow);
    bool IsClone() const;
    QString PageTitle() const;
    bool IsAfterOpenPage() const;
    bool CanAcceptReturn() const override;

    QLineEdit *Edt_Title = nullptr;
    QCheckBox *Chk_Clone = nullptr;
    QCheckBox *Chk_AfterOpen = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
};
