#include "properties/UPropPanelContainer.h"

#include "components/core/UBrimComBase.h"
#include "editor/UBrimPageWorker.h"
#include "interactions/UBrimLinksData.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectEvents.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/FrameComLayout.h"
#include "properties/FramePropNavigateBar.h"
#include "properties/UBrimInteractiveStatePopupPanel.h"
#include "properties/UBrimPropertyPanel.h"
#include "properties/FrameInteractivePanel.h"
#include "properties/UPageLinkPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMetaProperty>
#include <QVBoxLayout>

namespace {

constexpr int kTopWithText = 172;
constexpr int kTopWithoutText = 110;

QWidget *MakeLine(QWidget *AParent)
{
    auto *line = new QWidget(AParent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #B9B9B9;"));
    return line;
}

bool HasPublishedProperty(TBrimComponent *ACom, const char *AName)
{
    return ACom->metaObject()->indexOfProperty(AName) >= 0;
}

} // namespace

// ---------------------------------------------------------------- page face host

TPagePropertyPanel::TPagePropertyPanel(QWidget *AOwner) : QWidget(AOwner)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    FFrame = new TFrame_PageProperty(this);
    v->addWidget(FFrame);
}

void TPagePropertyPanel::SetPage(TBrimPage *APage)
{
    FFrame->SetPage(APage);
}

void TPagePropertyPanel::SetProjectManager(TProjectManager *AManager)
{
    FFrame->SetProjectManager(AManager);
}

void TPagePropertyPanel::SetOnApply(TApplyPagePropertiesEvent AEvent)
{
    FFrame->FOnApply = std::move(AEvent);
}

void TPagePropertyPanel::RefreshPageSize(TBrimPage *APage)
{
    FFrame->RefreshPageSize(APage);
}

void TPagePropertyPanel::hideEvent(QHideEvent *AEvent)
{
    FFrame->SetPage(nullptr);
    QWidget::hideEvent(AEvent);
}

// ---------------------------------------------------------------- lock layer

TPropLockLayer::TPropLockLayer(QWidget *AOwner) : QWidget(AOwner)
{
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void TPropLockLayer::SetIsLocked(bool AValue)
{
    FIsLocked = AValue;
    setVisible(AValue);
    if (AValue)
        raise();
}

bool TPropLockLayer::eventFilter(QObject *AObject, QEvent *AEvent)
{
    return QWidget::eventFilter(AObject, AEvent);
}

// ---------------------------------------------------------------- container

TBrimPropPanelContainer::TBrimPropPanelContainer(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("PropPanelContainer"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *content = new QWidget(this);
    auto *cv = new QVBoxLayout(content);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    outer->addWidget(content, 1);

    FSwitchBar = new TFrame_PropIconNavigateBar(this);
    FSwitchBar->setFixedWidth(24);
    FSwitchBar->SetFillColor(QColor::fromRgba(0xFFD9D9D9));
    FSwitchBar->SetSelColor(QColor::fromRgba(0xFFE5E5E5));
    FSwitchBar->SetStrokeColor(QColor::fromRgba(0xFF999999));
    FSwitchBar->SetBitmapSize(16);
    outer->addWidget(FSwitchBar);

    // the properties tab
    FLayout_Prop = new QWidget(content);
    auto *pv = new QVBoxLayout(FLayout_Prop);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->setSpacing(0);
    FLayout_Top_Prop = new QWidget(FLayout_Prop);
    FLayout_Top_Prop->setFixedHeight(kTopWithText);
    auto *tv = new QVBoxLayout(FLayout_Top_Prop);
    tv->setContentsMargins(6, 0, 6, 0);
    tv->setSpacing(6);
    FLayoutPanel = new TLayoutPanel(FLayout_Top_Prop);
    FLayoutPanel->setFixedHeight(44);
    tv->addWidget(FLayoutPanel);
    tv->addWidget(MakeLine(FLayout_Top_Prop));
    FLayout_SizePos_Prop = new QWidget(FLayout_Top_Prop);
    FLayout_SizePos_Prop->setFixedHeight(46);
    FPositionPanel = new TPositionPropertyPanel(FLayout_SizePos_Prop);
    FPositionPanel->setGeometry(0, 0, 116, 46);
    FSizePanel = new TSizePropertyPanel(FLayout_SizePos_Prop);
    FSizePanel->setGeometry(116 + 26, 0, 116, 46);
    tv->addWidget(FLayout_SizePos_Prop);
    FLine_sp_Text = MakeLine(FLayout_Top_Prop);
    tv->addWidget(FLine_sp_Text);
    FTextFontNamePanel = new TTextPropertyPanel(FLayout_Top_Prop);
    tv->addWidget(FTextFontNamePanel);
    FTextPanel2 = new TTextPropertyPanel2(FLayout_Top_Prop);
    tv->addWidget(FTextPanel2);
    tv->addStretch(1);
    pv->addWidget(FLayout_Top_Prop);
    FCommonPropPanelScrollBox = new QScrollArea(FLayout_Prop);
    FCommonPropPanelScrollBox->setObjectName(QStringLiteral("framedscrollboxstyle"));
    FCommonPropPanelScrollBox->setFrameShape(QFrame::NoFrame);
    FCommonPropPanelScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FCommonPropPanelScrollBox->setWidgetResizable(false);
    FCommonPropPanel = new TCommonPropertyPanel;
    FCommonPropPanel->IsDrawLineWhenRetract = true;
    FCommonPropPanelScrollBox->setWidget(FCommonPropPanel);
    pv->addWidget(FCommonPropPanelScrollBox, 1);
    cv->addWidget(FLayout_Prop, 1);

    // the interactions and page-links tabs
    FLayout_Interaction = new QWidget(content);
    auto *iv = new QVBoxLayout(FLayout_Interaction);
    iv->setContentsMargins(6, 6, 6, 12);
    iv->setSpacing(6);
    FLinkListBox = new TLinkListBox(FLayout_Interaction);
    iv->addWidget(FLinkListBox);
    FPageLinkPanel = new TPageLinkPanel(FLayout_Interaction);
    iv->addWidget(FPageLinkPanel, 1);
    FInteractivePanel = new TFrame_InteractivePanel(FLayout_Interaction);
    iv->addWidget(FInteractivePanel, 1);
    cv->addWidget(FLayout_Interaction, 1);
    connect(FLinkListBox, &QListWidget::currentRowChanged, this, [this] {
        if (!FIsLinkRowHandlerDetached)
            LinkRowChanged();
    });

    FLockLayer = new TPropLockLayer(this);

    FPropPanelList = {FPositionPanel, FSizePanel, FTextFontNamePanel, FTextPanel2, FCommonPropPanel,
                      FPageLinkPanel->LinkPropPanel()};
    for (TBrimPropPanelBase *panel :
         QList<TBrimPropPanelBase *>{FCommonPropPanel, FTextFontNamePanel, FTextPanel2, FSizePanel, FPositionPanel})
        panel->Initia();
    // the common panel's height follows its sections inside the scroll box
    FCommonPropPanel->FOLoadFinished = [this](QObject *) {
        FCommonPropPanel->resize(FCommonPropPanelScrollBox->viewport()->width(), FCommonPropPanel->height());
    };

    FSwitchBar->OnChanged = [this](QObject *) { TabChosen(FSwitchBar->PropType()); };
    SwitchComPropChildPanel(PtProperty);
    PageLockedMessages()->RegObserver(this);
}

TBrimPropPanelContainer::~TBrimPropPanelContainer()
{
    PageLockedMessages()->UnRegObserver(this);
    // Editors hidden while the panels go may still commit; nothing listens any more.
    for (TBrimPropPanelBase *panel : FPropPanelList) {
        panel->Builder()->SetIsUpdateProperties(true);
        panel->Builder()->OnPropertyValueChange = nullptr;
    }
    FPageLinkPanel->FOnPropertyValueChange = nullptr;
    TBrimPropStateManager::I()->Builder()->OnPropertyValueChange = nullptr;
}

void TBrimPropPanelContainer::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    FLockLayer->setGeometry(rect());
    FCommonPropPanel->resize(FCommonPropPanelScrollBox->viewport()->width(), FCommonPropPanel->height());
}

bool TBrimPropPanelContainer::IsLinkable() const
{
    return FCurrentComList.size() == 1 && FCurrentCom && FCurrentCom->IsSupportSetAsSource();
}

void TBrimPropPanelContainer::ShowTab(TBrimComPropPanelType ATab)
{
    FCurrentTab = ATab;
    if (FCurrentComList.isEmpty()) {
        FLayout_Prop->hide();
        FLayout_Interaction->hide();
        return;
    }
    FLayout_Prop->setVisible(ATab == PtProperty);
    FLayout_Interaction->setVisible((ATab == PtInteraction || ATab == PtLink) && IsLinkable());
    FPageLinkPanel->setVisible(ATab == PtLink);
    FInteractivePanel->setVisible(ATab == PtInteraction);
}

void TBrimPropPanelContainer::SwitchComPropChildPanel(int ATab)
{
    const TBrimComPropPanelType tab =
        ATab == 255 || ATab < 0 || ATab > int(PtLink) ? PtProperty : TBrimComPropPanelType(ATab);
    auto changed = FSwitchBar->OnChanged;
    FSwitchBar->OnChanged = nullptr;
    FSwitchBar->SetPropType(tab);
    FSwitchBar->OnChanged = changed;
    ShowTab(tab);
}

void TBrimPropPanelContainer::TabChosen(TBrimComPropPanelType ATab)
{
    ShowTab(ATab);
    GetAppOption()->Properties.ComPropertiesShow = ATab;
    GetAppOption()->Save();
}

void TBrimPropPanelContainer::SwitchPanel(bool AIsShowPageProperty)
{
    if (FPagePropertyPanel)
        FPagePropertyPanel->setVisible(AIsShowPageProperty);
    if (AIsShowPageProperty) {
        FLayout_Prop->hide();
        FLayout_Interaction->hide();
    } else {
        ShowTab(FSwitchBar->PropType());
    }
    FSwitchBar->setVisible(!AIsShowPageProperty);
}

void TBrimPropPanelContainer::LoadComProperties(TBrimPage *APage, const TBrimComList &AComList)
{
    if (AComList.isEmpty())
        return;
    FCurrentComList = AComList;
    FCurrentPage = APage;
    FCurrentCom = AComList.first();
    TBrimComponent *com = AComList.first();

    int row = com->InputState().LastInteractiveRec.EntryIndex;
    const int entries = com->EntryList() ? com->EntryList()->Count() : 0;
    if (row == -1 || row >= entries)
        row = 0;

    for (TBrimPropPanelBase *panel : FPropPanelList)
        panel->Builder()->SetIsUpdateProperties(true);
    struct TClearFlags
    {
        QList<TBrimPropPanelBase *> Panels;
        ~TClearFlags()
        {
            for (TBrimPropPanelBase *panel : Panels)
                panel->Builder()->SetIsUpdateProperties(false);
        }
    } clearFlags{FPropPanelList};

    SwitchPanel(false);
    ShowSelf();

    bool allText = true;
    for (TBrimComponent *c : AComList)
        if (!HasPublishedProperty(c, "Text") && !HasPublishedProperty(c, "MultilineText"))
            allText = false;
    FTextFontNamePanel->setVisible(allText);
    FTextPanel2->setVisible(allText);
    FLine_sp_Text->setStyleSheet(allText ? QStringLiteral("background: #B9B9B9;")
                                         : QStringLiteral("background: transparent;"));
    FLayout_Top_Prop->setFixedHeight(allText ? kTopWithText : kTopWithoutText);

    FLinkListBox->LoadProperties(AComList, APage);
    if (FLinkListBox->count() == 0) {
        FInteractivePanel->Update(nullptr, TInteractiveRecord{-1}, true);
        FLayout_Interaction->hide();
    } else {
        if (row >= FLinkListBox->count())
            row = 0;
        if (FLinkListBox->currentRow() == row)
            LinkRowChanged();
        else
            FLinkListBox->setCurrentRow(row);
    }

    FPageLinkPanel->LoadProperties(AComList);
    for (TBrimPropPanelBase *panel : FPropPanelList)
        if (panel != FPageLinkPanel->LinkPropPanel())
            panel->LoadProperties(AComList);

    SwitchComPropChildPanel(int(GetAppOption()->Properties.ComPropertiesShow));
    FLayoutPanel->Update(AComList);
    if (FStylePanel)
        FStylePanel->SetComList(AComList, true);
}

void TBrimPropPanelContainer::LinkRowChanged()
{
    const int row = FLinkListBox->currentRow();
    if (row < 0 || !FCurrentCom)
        return;
    TBrimLinks *links = FCurrentCom->LinkList();
    const int count = links ? links->Count() : 0;
    if (row >= count) {
        if (count > 0)
            FLinkListBox->setCurrentRow(count - 1);
        return;
    }
    FPageLinkPanel->SetCurrentLink(FCurrentPage, FCurrentCom, FLinkListBox->RowLinkIndex(row));
    ShowInteractions();
}

void TBrimPropPanelContainer::ShowInteractions()
{
    if (!FCurrentCom || !IsLinkable()) {
        FInteractivePanel->Update(nullptr, TInteractiveRecord{-1}, true);
        return;
    }
    TInteractiveEntries *entries = FCurrentCom->EntryList();
    const int row = FLinkListBox->currentRow();
    TInteractiveRecord rec;
    rec.EntryIndex = entries && row >= 0 && row < entries->Count() ? row : (entries && entries->Count() > 0 ? 0 : -1);
    FInteractivePanel->Update(FCurrentCom, rec, true);
}

void TBrimPropPanelContainer::LoadPageProperties(TBrimPage *APage)
{
    ShowSelf();
    if (!FPagePropertyPanel) {
        FPagePropertyPanel = new TPagePropertyPanel(this);
        static_cast<QVBoxLayout *>(FLayout_Prop->parentWidget()->layout())->addWidget(FPagePropertyPanel, 1);
        FPagePropertyPanel->SetOnApply(FOnPagePropApplyChange);
        FLockLayer->raise();
    }
    FPagePropertyPanel->SetProjectManager(FProjectManager);
    FPagePropertyPanel->SetPage(APage);
    SwitchPanel(true);
    if (FStylePanel)
        FStylePanel->SetComList({}, false);
}

void TBrimPropPanelContainer::RefreshPageSizeProperty(TBrimPage *APage)
{
    ShowSelf();
    if (FPagePropertyPanel)
        FPagePropertyPanel->RefreshPageSize(APage);
}

void TBrimPropPanelContainer::UpdatePropControlValue(const QStringList &APropNames)
{
    for (TBrimPropPanelBase *panel : FPropPanelList)
        panel->UpdatePropControlValue(APropNames);
}

void TBrimPropPanelContainer::SetComPropEnable(const QString &APropName, bool AEnabled)
{
    for (TBrimPropPanelBase *panel : FPropPanelList)
        panel->SetPropEnable(APropName, AEnabled);
    update();
}

void TBrimPropPanelContainer::SetComPropVisible(const QString &APropName, bool AVisible, bool AIsUpdateAtOnce)
{
    for (TBrimPropPanelBase *panel : FPropPanelList)
        panel->SetPropVisible(APropName, AVisible, AIsUpdateAtOnce);
    update();
}

void TBrimPropPanelContainer::ChangeSelectedLinkIndex(int AIndex, bool AIsChanged)
{
    if (FLinkListBox->currentRow() == AIndex)
        return;
    FIsLinkRowHandlerDetached = !AIsChanged;
    FLinkListBox->setCurrentRow(AIndex);
    FIsLinkRowHandlerDetached = false;
}

void TBrimPropPanelContainer::ClearBuilderComListAfterSelComsDelete()
{
    for (TBrimPropPanelBase *panel : FPropPanelList) {
        panel->Builder()->ClearPropObjects();
        panel->Builder()->SetCurrentComList({});
    }
    FInteractivePanel->Clear();
    FCurrentComList.clear();
    if (FStylePanel)
        FStylePanel->SetComList({}, false);
}

void TBrimPropPanelContainer::NotifyLanguageChanged()
{
    for (TBrimPropPanelBase *panel : FPropPanelList)
        panel->ResetPropTitleString();
    FPageLinkPanel->ResetPropTitleString();
    FInteractivePanel->ApplyTexts();
    if (FStylePanel)
        FStylePanel->RetranslateTexts();
}

void TBrimPropPanelContainer::ShowSelf()
{
    show();
    update();
}

void TBrimPropPanelContainer::HideSelf()
{
    hide();
}

void TBrimPropPanelContainer::SetPageWorker(TBrimPageWorker *AWorker)
{
    FPageWorker = AWorker;
    FLayoutPanel->SetPageWorker(AWorker);
    FInteractivePanel->SetPageWorker(AWorker);
    if (FStylePanel)
        FStylePanel->SetUndoManager(AWorker ? AWorker->UndoManager() : nullptr);
    if (AWorker) {
        const TBrimPlatform p = AWorker->ProjectParams().BrimPlatform;
        FPageLinkPanel->SetIsMobilePlatForm(p == MtMobile || p == MtPad);
    }
}

void TBrimPropPanelContainer::SetStylePanel(TPropStylePanelBase *APanel)
{
    if (FStylePanel || !APanel)
        return;
    FStylePanel = APanel;
    APanel->setParent(FLayout_Prop);
    // As high as its tiles need (at most 195) where the column has room,
    // less where it has not. It keeps its height beside the properties
    // below, which scroll: a panel that ignored its height would get none of
    // it from their stretch.
    APanel->setMaximumHeight(195);
    APanel->setMinimumHeight(0);
    APanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *pv = static_cast<QVBoxLayout *>(FLayout_Prop->layout());
    pv->insertWidget(0, APanel);
    pv->insertSpacing(1, 2);
    APanel->SetUndoManager(FPageWorker ? FPageWorker->UndoManager() : nullptr);
    APanel->show();
}

void TBrimPropPanelContainer::SetProjectManager(TProjectManager *AManager)
{
    FProjectManager = AManager;
    FPageLinkPanel->SetProjectManager(AManager);
    // The page panel must not keep a closed project's manager.
    if (FPagePropertyPanel)
        FPagePropertyPanel->SetProjectManager(AManager);
}

void TBrimPropPanelContainer::SetOnPropertyValueChangeEvents(const TBrimPropValueChangeEvent &AEvent)
{
    for (TBrimPropPanelBase *panel : FPropPanelList)
        panel->Builder()->OnPropertyValueChange = AEvent;
    FPageLinkPanel->FOnPropertyValueChange = AEvent;
    TBrimPropStateManager::I()->Builder()->OnPropertyValueChange = AEvent;
}

void TBrimPropPanelContainer::SetOnDeactiveShortCutEvents(const std::function<void(QObject *)> &AEvent)
{
    for (TBrimPropPanelBase *panel : FPropPanelList)
        panel->Builder()->OnDeactiveShortCut = AEvent;
}

void TBrimPropPanelContainer::SetOnPagePropApplyChange(const TApplyPagePropertiesEvent &AEvent)
{
    FOnPagePropApplyChange = AEvent;
    if (FPagePropertyPanel)
        FPagePropertyPanel->SetOnApply(AEvent);
}

void TBrimPropPanelContainer::DoObserverNotify(TMessageBase *AMessage)
{
    if (auto *locked = dynamic_cast<TBrimPageLockedMessage *>(AMessage)) {
        const bool team = FProjectManager && FProjectManager->IsTeamProject();
        FLockLayer->SetIsLocked(team && !locked->IsCanEdit);
    } else if (auto *entry = dynamic_cast<TBrimEntryIndexChangedMessage *>(AMessage)) {
        FLinkListBox->setCurrentRow(entry->EntryIndex);
    }
}
