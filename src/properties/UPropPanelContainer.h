#pragma once
// The property area on the right of the main window. It shows the component
// face (a tab bar with the properties, interactions and page-links tabs) for
// a selection, or the page face for no selection on the page's root group.
// Both faces are made when first shown: the component face holds an editor
// for every property of every component class.
#include "options/UOptionEnums.h"
#include "properties/FramePageProperty.h"
#include "properties/UBrimPropertyTypes.h"
#include "talvik/TalvikTypes.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>

class TBrimComponent;
class TBrimPage;
class TBrimPageWorker;
class TBrimPropPanelBase;
class TCommonPropertyPanel;
class TFrame_PropIconNavigateBar;
class TFrame_InteractivePanel;
class TLayoutPanel;
class TLinkListBox;
class TPageLinkPanel;
class TPositionPropertyPanel;
class TProjectManager;
class TSizePropertyPanel;
class TTextPropertyPanel;
class TTextPropertyPanel2;

class TUndoManager;

// The style strip above the properties. It is made by the style libraries,
// which build on this library, and handed to the container.
class TPropStylePanelBase : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // As high as it may be where the column has room, down to nothing where
    // it has not.
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), maximumHeight()}; }
    QSize minimumSizeHint() const override { return {0, 0}; }
    // AIsSet false: no selection (cleared, or its components deleted).
    virtual void SetComList(const QList<TBrimComponent *> &AList, bool AIsSet) = 0;
    virtual void SetUndoManager(TUndoManager *AUndoManager) = 0;
    virtual void RetranslateTexts() = 0;
};

// The host the container keeps for the page face.
class TPagePropertyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPagePropertyPanel(QWidget *AOwner = nullptr);

    TFrame_PageProperty *Frame() const { return FFrame; }
    void SetPage(TBrimPage *APage);
    void SetProjectManager(TProjectManager *AManager);
    void SetOnApply(TApplyPagePropertiesEvent AEvent);
    void RefreshPageSize(TBrimPage *APage);

protected:
    void hideEvent(QHideEvent *AEvent) override;

private:
    TFrame_PageProperty *FFrame = nullptr;
};

// A transparent cover that takes every pointer event while locked.
class TPropLockLayer : public QWidget
{
    Q_OBJECT
public:
    explicit TPropLockLayer(QWidget *AOwner);
    bool IsLocked() const { return FIsLocked; }
    void SetIsLocked(bool AValue);

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    bool FIsLocked = false;
};

class TBrimPropPanelContainer : public QWidget, public IObserver
{
    Q_OBJECT
public:
    explicit TBrimPropPanelContainer(QWidget *AOwner = nullptr);
    ~TBrimPropPanelContainer() override;

    void LoadComProperties(TBrimPage *APage, const TBrimComList &AComList);
    void LoadPageProperties(TBrimPage *APage);
    void RefreshPageSizeProperty(TBrimPage *APage);
    void UpdatePropControlValue(const QStringList &APropNames);
    // Selects a tab without storing it; 255 (-1) means the properties tab.
    void SwitchComPropChildPanel(int ATab);
    void SetComPropEnable(const QString &APropName, bool AEnabled);
    void SetComPropVisible(const QString &APropName, bool AVisible, bool AIsUpdateAtOnce);
    void ChangeSelectedLinkIndex(int AIndex, bool AIsChanged);
    void ClearBuilderComListAfterSelComsDelete();
    void NotifyLanguageChanged();
    void ShowSelf();
    void HideSelf();
    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    void SetPageWorker(TBrimPageWorker *AWorker);
    TProjectManager *ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager *AManager);
    void SetOnPropertyValueChangeEvents(const TBrimPropValueChangeEvent &AEvent);
    void SetOnDeactiveShortCutEvents(const std::function<void(QObject *)> &AEvent);
    void SetOnPagePropApplyChange(const TApplyPagePropertiesEvent &AEvent);
    // Places the style strip at the top of the properties tab (owned).
    void SetStylePanel(TPropStylePanelBase *APanel);
    TPropStylePanelBase *StylePanel() const { return FStylePanel; }

    // IObserver: page locks and chosen interaction entries.
    void DoObserverNotify(TMessageBase *AMessage) override;

    // The component face's parts, made on the first of these calls if the
    // face has not been shown yet.
    TPageLinkPanel *PageLinkPanel() const { return Parts()->FPageLinkPanel; }
    TLinkListBox *LinkListBox() const { return Parts()->FLinkListBox; }
    TFrame_InteractivePanel *InteractivePanel() const { return Parts()->FInteractivePanel; }
    TLayoutPanel *LayoutPanel() const { return Parts()->FLayoutPanel; }
    TCommonPropertyPanel *CommonPropPanel() const { return Parts()->FCommonPropPanel; }
    TPositionPropertyPanel *PositionPanel() const { return Parts()->FPositionPanel; }
    TSizePropertyPanel *SizePanel() const { return Parts()->FSizePanel; }
    TTextPropertyPanel *TextFontNamePanel() const { return Parts()->FTextFontNamePanel; }
    TTextPropertyPanel2 *TextPanel2() const { return Parts()->FTextPanel2; }
    TFrame_PropIconNavigateBar *SwitchBar() const { return Parts()->FSwitchBar; }
    QWidget *LayoutProp() const { return Parts()->FLayout_Prop; }
    QWidget *LayoutInteraction() const { return Parts()->FLayout_Interaction; }
    QWidget *LayoutTopProp() const { return Parts()->FLayout_Top_Prop; }
    QWidget *LineSpText() const { return Parts()->FLine_sp_Text; }
    const QList<TBrimPropPanelBase *> &PropPanelList() const { return Parts()->FPropPanelList; }
    bool ArePartsBuilt() const { return FSwitchBar != nullptr; }
    // Run once the component face's parts exist, to hook them up.
    std::function<void()> OnPartsBuilt;
    // Null until the page face is first shown.
    TPagePropertyPanel *PagePropertyPanel() const { return FPagePropertyPanel; }
    TPropLockLayer *LockLayer() const { return FLockLayer; }
    const TBrimComList &CurrentComList() const { return FCurrentComList; }
    TBrimPage *CurrentPage() const { return FCurrentPage; }
    // The tab the bar shows.
    TBrimComPropPanelType CurrentTab() const { return FCurrentTab; }
    // A tab chosen by the user (what a click on the bar runs).
    void TabChosen(TBrimComPropPanelType ATab);

protected:
    void resizeEvent(QResizeEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    TBrimPropPanelContainer *Parts() const;
    void BuildParts();
    void PlaceStylePanel();
    void ShowTab(TBrimComPropPanelType ATab);
    // The switch bar marks ATab without reporting a change.
    void MarkTab(TBrimComPropPanelType ATab);
    void SwitchPanel(bool AIsShowPageProperty);
    void LinkRowChanged();
    // The interaction entry the selected link row stands for (-1: none).
    int InteractionRow() const;
    void CatchUpInteractions();
    bool IsLinkable() const;

    QWidget *FContent = nullptr;
    TPropLockLayer *FLockLayer = nullptr;
    TPropStylePanelBase *FStylePanel = nullptr;
    TBrimPropValueChangeEvent FOnPropertyValueChange;
    std::function<void(QObject *)> FOnDeactiveShortCut;
    QWidget *FLine_sp_Text = nullptr;
    TBrimComList FCurrentComList;
    TBrimPage *FCurrentPage = nullptr;
    TFrame_PropIconNavigateBar *FSwitchBar = nullptr;
    QScrollArea *FCommonPropPanelScrollBox = nullptr;
    QWidget *FLayout_Prop = nullptr;
    QWidget *FLayout_Interaction = nullptr;
    QWidget *FLayout_Top_Prop = nullptr;
    QWidget *FLayout_SizePos_Prop = nullptr;
    TPageLinkPanel *FPageLinkPanel = nullptr;
    TLayoutPanel *FLayoutPanel = nullptr;
    TCommonPropertyPanel *FCommonPropPanel = nullptr;
    TPositionPropertyPanel *FPositionPanel = nullptr;
    TSizePropertyPanel *FSizePanel = nullptr;
    TTextPropertyPanel *FTextFontNamePanel = nullptr;
    TPagePropertyPanel *FPagePropertyPanel = nullptr;
    TApplyPagePropertiesEvent FOnPagePropApplyChange;
    TBrimPageWorker *FPageWorker = nullptr;
    TProjectManager *FProjectManager = nullptr;
    QList<TBrimPropPanelBase *> FPropPanelList;
    TLinkListBox *FLinkListBox = nullptr;
    TFrame_InteractivePanel *FInteractivePanel = nullptr;
    void ShowInteractions();
    TTextPropertyPanel2 *FTextPanel2 = nullptr;
    QPointer<TBrimComponent> FCurrentCom;
    TBrimComPropPanelType FCurrentTab = PtProperty;
    bool FIsLinkRowHandlerDetached = false;
};
