#pragma once
// The property area on the right of the main window. It shows the component
// face (a tab bar with the properties, interactions and page-links tabs) for
// a selection, or the page face for no selection on the page's root group.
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
    TFrame_PageProperty *FFrame;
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

    // parts
    TPageLinkPanel *PageLinkPanel() const { return FPageLinkPanel; }
    TLinkListBox *LinkListBox() const { return FLinkListBox; }
    TFrame_InteractivePanel *InteractivePanel() const { return FInteractivePanel; }
    TLayoutPanel *LayoutPanel() const { return FLayoutPanel; }
    TCommonPropertyPanel *CommonPropPanel() const { return FCommonPropPanel; }
    TPositionPropertyPanel *PositionPanel() const { return FPositionPanel; }
    TSizePropertyPanel *SizePanel() const { return FSizePanel; }
    TTextPropertyPanel *TextFontNamePanel() const { return FTextFontNamePanel; }
    TTextPropertyPanel2 *TextPanel2() const { return FTextPanel2; }
    TPagePropertyPanel *PagePropertyPanel() const { return FPagePropertyPanel; }
    TFrame_PropIconNavigateBar *SwitchBar() const { return FSwitchBar; }
    TPropLockLayer *LockLayer() const { return FLockLayer; }
    QWidget *LayoutProp() const { return FLayout_Prop; }
    QWidget *LayoutInteraction() const { return FLayout_Interaction; }
    QWidget *LayoutTopProp() const { return FLayout_Top_Prop; }
    QWidget *LineSpText() const { return FLine_sp_Text; }
    const QList<TBrimPropPanelBase *> &PropPanelList() const { return FPropPanelList; }
    const TBrimComList &CurrentComList() const { return FCurrentComList; }
    TBrimPage *CurrentPage() const { return FCurrentPage; }
    // The tab the bar shows.
    TBrimComPropPanelType CurrentTab() const { return FCurrentTab; }
    // A tab chosen by the user (what a click on the bar runs).
    void TabChosen(TBrimComPropPanelType ATab);

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void ShowTab(TBrimComPropPanelType ATab);
    void SwitchPanel(bool AIsShowPageProperty);
    void LinkRowChanged();
    bool IsLinkable() const;

    TPropLockLayer *FLockLayer = nullptr;
    TPropStylePanelBase *FStylePanel = nullptr;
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
