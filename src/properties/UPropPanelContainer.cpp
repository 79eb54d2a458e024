/*
 * Hosts the property area for the selected components or for a page, and passes selections in and
 * edits out. The tabs are costly parts built on first need through Parts(); managers and event
 * handlers given earlier are kept in members and handed over at the end of BuildParts.
 * LoadComProperties stores the selection, fills the panels and picks a link row, and the row
 * change then feeds the page-links panel and, while it shows, the interaction panel. The page face
 * is made separately and can show without the tabs. A lock layer lies above everything and must be
 * raised again after new parts are added.
 */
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
#include "properties/UBrimPropertyControl.h"
#include "properties/UBrimPropertyPanel.h"
#include "properties/FrameInteractivePanel.h"
#include "properties/UPageLinkPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMetaProperty>
#include <QVBoxLayout>

namespace {

constexpr int kTopWithText = 172;
// The sum of the rows that stay without text: 44 for the layout panel, 1 for the line, 46 for
// position and size, 1 for the second line, and three gaps of 6, which makes 110. A change to one
// of these heights in BuildParts must be followed here.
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
    // The lookup covers inherited properties too and gives -1 for a missing one.
    return ACom->metaObject()->indexOfProperty(AName) >= 0;
}

// A widget whose focus goes to a widget inside it moves through the tab
// chain together with what it holds.
bool InsideCompound(const QWidget *AWidget, const QWidget *ARoot)
{
    // Climbs from the parent of AWidget and stops below ARoot, so ARoot itself does not count as a
    // compound. Proxies are followed to the last one, the widget that really gets the focus.
    for (const QWidget *p = AWidget->parentWidget(); p && p != ARoot; p = p->parentWidget()) {
        const QWidget *proxy = p->focusProxy();
        while (proxy && proxy->focusProxy())
            proxy = proxy->focusProxy();
        if (p->focusPolicy() != Qt::NoFocus && proxy && p->isAncestorOf(proxy))
            return true;
    }
    return false;
}

// Widgets made after their window join the end of its tab chain. The ones
// that take focus under the parts (a part listed later wins over one that
// holds it) go back to where widgets made with AOwner would stand, straight
// after it: part by part, each in the order its widgets were made.
void ReturnToTabPlace(QWidget *AOwner, const QList<const QWidget *> &AParts)
{
    QWidget *window = AOwner->window();
    if (window == AOwner)
        return;
    // One group for each part, also for a null part, whose group stays empty. The widgets are
    // collected before the chain is changed, because setTabOrder rewires the very chain this loop
    // walks.
    QList<QList<QWidget *>> groups(AParts.size());
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->focusPolicy() == Qt::NoFocus || InsideCompound(w, AOwner))
            continue;
        // Searched from the back so that the later part wins: a field of the position panel also
        // lies in the properties tab, but lands in the position panel's group.
        for (qsizetype i = AParts.size() - 1; i >= 0; --i)
            if (AParts[i] && (AParts[i] == w || AParts[i]->isAncestorOf(w))) {
                groups[i].append(w);
                break;
            }
    }
    // The owner takes no focus; it is the first link only while the chain is set.
    const Qt::FocusPolicy policy = AOwner->focusPolicy();
    AOwner->setFocusPolicy(Qt::TabFocus);
    QWidget *prev = AOwner;
    for (const QList<QWidget *> &group : groups)
        for (QWidget *w : group) {
            QWidget::setTabOrder(prev, w);
            prev = w;
        }
    AOwner->setFocusPolicy(policy);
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
    // The frame lets go of its page as soon as it is hidden, also when a parent is hidden. Whoever
    // shows it again has to set the page again, as LoadPageProperties does.
    FFrame->SetPage(nullptr);
    QWidget::hideEvent(AEvent);
}

// ---------------------------------------------------------------- lock layer

TPropLockLayer::TPropLockLayer(QWidget *AOwner) : QWidget(AOwner)
{
    // With no background of its own the layer leaves the panels readable, while lying on top it
    // takes the mouse events meant for them.
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void TPropLockLayer::SetIsLocked(bool AValue)
{
    FIsLocked = AValue;
    // Raised on each lock, since widgets made after the layer stack above it.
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
    FContent = new QWidget(this);
    auto *cv = new QVBoxLayout(FContent);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    outer->addWidget(FContent, 1);
    FLockLayer = new TPropLockLayer(this);
    // Messages can arrive from here on, before the parts exist, so DoObserverNotify has to cope
    // with missing ones. The destructor ends the registration.
    PageLockedMessages()->RegObserver(this);
}

TBrimPropPanelContainer *TBrimPropPanelContainer::Parts() const
{
    // Const callers may trigger the build too, hence the cast. BuildParts itself reaches Parts()
    // again through SwitchComPropChildPanel, so ArePartsBuilt must be true by that point or the
    // build would start over.
    auto *self = const_cast<TBrimPropPanelContainer *>(this);
    if (!ArePartsBuilt())
        self->BuildParts();
    return self;
}

void TBrimPropPanelContainer::BuildParts()
{
    // The casts rely on the layouts the constructor made; changing the layout type there breaks
    // them here.
    auto *outer = static_cast<QHBoxLayout *>(layout());
    auto *cv = static_cast<QVBoxLayout *>(FContent->layout());
    FSwitchBar = new TFrame_PropIconNavigateBar(this);
    FSwitchBar->setFixedWidth(24);
    FSwitchBar->SetFillColor(QColor::fromRgba(0xFFD9D9D9));
    FSwitchBar->SetSelColor(QColor::fromRgba(0xFFE5E5E5));
    FSwitchBar->SetStrokeColor(QColor::fromRgba(0xFF999999));
    FSwitchBar->SetBitmapSize(16);
    outer->addWidget(FSwitchBar);

    // the properties tab
    FLayout_Prop = new QWidget(FContent);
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
    // QRect::right() is x + width - 1, here 142 + 116 - 1 = 257, so the bracket placed from this
    // geometry starts at 258, directly after the panel.
    FSizePanel->setGeometry(116 + 26, 0, 116, 46);
    // The bracket joins the width and height rows at their right end; the
    // page worker reads the lock from the options.
    auto *locker = new TProportionLocker(FLayout_SizePos_Prop);
    locker->setObjectName(QStringLiteral("ProportionLocker"));
    // The panels fill the row but for the few pixels beside the size panel.
    locker->setGeometry(FSizePanel->geometry().right() + 1, 3, 6, 40);
    // The stored state is set before OnChange is attached, so showing it does not write the option
    // back.
    locker->SetIsSelected(GetAppOption()->Worker.IsProportionLocked);
    locker->OnChange = [locker](QObject *) { GetAppOption()->Worker.IsProportionLocked = locker->IsSelected(); };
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
    // The area leaves the panel's size alone: the height comes from its sections, and the width is
    // set here in the container, by resizeEvent, eventFilter and FOLoadFinished.
    FCommonPropPanelScrollBox->setWidgetResizable(false);
    // Made without a parent, as setWidget takes ownership.
    FCommonPropPanel = new TCommonPropertyPanel;
    FCommonPropPanel->IsDrawLineWhenRetract = true;
    FCommonPropPanelScrollBox->setWidget(FCommonPropPanel);
    // The rows end where the list's scroll bar begins, also when the bar
    // comes or goes or the area is shown again at another width.
    FCommonPropPanelScrollBox->viewport()->installEventFilter(this);
    pv->addWidget(FCommonPropPanelScrollBox, 1);
    // Above the page face, which may have been made first.
    cv->insertWidget(0, FLayout_Prop, 1);

    // the interactions and page-links tabs
    FLayout_Interaction = new QWidget(FContent);
    auto *iv = new QVBoxLayout(FLayout_Interaction);
    iv->setContentsMargins(6, 6, 6, 12);
    iv->setSpacing(6);
    // The link list serves both tabs of this page; ShowTab decides which of the two panels below
    // it is visible.
    FLinkListBox = new TLinkListBox(FLayout_Interaction);
    iv->addWidget(FLinkListBox);
    FPageLinkPanel = new TPageLinkPanel(FLayout_Interaction);
    iv->addWidget(FPageLinkPanel, 1);
    FInteractivePanel = new TFrame_InteractivePanel(FLayout_Interaction);
    iv->addWidget(FInteractivePanel, 1);
    cv->insertWidget(1, FLayout_Interaction, 1);
    // ChangeSelectedLinkIndex raises the flag to move the row without its effects.
    connect(FLinkListBox, &QListWidget::currentRowChanged, this, [this] {
        if (!FIsLinkRowHandlerDetached)
            LinkRowChanged();
    });
    FLockLayer->raise();

    // Until this line the list is empty, so the methods that loop over it do nothing before the
    // parts exist. The link properties take part in the loops although they sit inside the
    // page-links panel.
    FPropPanelList = {FPositionPanel, FSizePanel, FTextFontNamePanel, FTextPanel2, FCommonPropPanel,
                      FPageLinkPanel->LinkPropPanel()};
    for (TBrimPropPanelBase *panel :
         QList<TBrimPropPanelBase *>{FCommonPropPanel, FTextFontNamePanel, FTextPanel2, FSizePanel, FPositionPanel})
        panel->Initia();
    // the common panel's height follows its sections inside the scroll box
    FCommonPropPanel->FOLoadFinished = [this](QObject *) {
        FCommonPropPanel->resize(FCommonPropPanelScrollBox->viewport()->width(), FCommonPropPanel->height());
    };

    // A tab clicked by the user goes through TabChosen, which saves it as an option. The call
    // below goes around that, so building the parts does not overwrite the saved tab.
    FSwitchBar->OnChanged = [this](QObject *) { TabChosen(FSwitchBar->PropType()); };
    SwitchComPropChildPanel(PtProperty);
    // Beside the page face the tab bar stays hidden, as it is while that shows.
    FSwitchBar->setVisible(!FPagePropertyPanel || FPagePropertyPanel->isHidden());
    PlaceStylePanel();

    // What the container was given before.
    for (TBrimPropPanelBase *panel : FPropPanelList) {
        panel->Builder()->OnPropertyValueChange = FOnPropertyValueChange;
        panel->Builder()->OnDeactiveShortCut = FOnDeactiveShortCut;
    }
    FPageLinkPanel->FOnPropertyValueChange = FOnPropertyValueChange;
    // Passing the members to their own setters looks idle, but now that the panels exist the
    // setters forward the values to them.
    SetProjectManager(FProjectManager);
    SetPageWorker(FPageWorker);
    // Tab walks the properties tab as it is laid out: position, size, text,
    // then the common panel (the panels are made in another order).
    ReturnToTabPlace(this, {FSwitchBar, FLayout_Prop, FPositionPanel, FSizePanel, FTextFontNamePanel, FTextPanel2,
                            FCommonPropPanelScrollBox, FLayout_Interaction, FStylePanel});
    // Raised last, so the listener finds the parts complete and already wired.
    if (OnPartsBuilt)
        OnPartsBuilt();
}

TBrimPropPanelContainer::~TBrimPropPanelContainer()
{
    // The child widgets are destroyed after this body, by the base class, when the members are
    // already gone. Whatever could call back has to be cut off here.
    PageLockedMessages()->UnRegObserver(this);
    // Editors hidden while the panels go may still commit; nothing listens any more.
    for (TBrimPropPanelBase *panel : FPropPanelList) {
        panel->Builder()->SetIsUpdateProperties(true);
        panel->Builder()->OnPropertyValueChange = nullptr;
    }
    if (FPageLinkPanel)
        FPageLinkPanel->FOnPropertyValueChange = nullptr;
    // This builder is shared and not one of the panels above, but SetOnPropertyValueChangeEvents
    // put a handler into it, which has to be withdrawn as well.
    TBrimPropStateManager::I()->Builder()->OnPropertyValueChange = nullptr;
}

void TBrimPropPanelContainer::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    FLockLayer->setGeometry(rect());
    if (FCommonPropPanel)
        FCommonPropPanel->resize(FCommonPropPanelScrollBox->viewport()->width(), FCommonPropPanel->height());
}

bool TBrimPropPanelContainer::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Only the width is matched and the height is kept. When just the height of the view changes,
    // the widths agree and nothing is done.
    if (AEvent->type() == QEvent::Resize && FCommonPropPanelScrollBox && FCommonPropPanel &&
        AObject == FCommonPropPanelScrollBox->viewport() &&
        FCommonPropPanel->width() != FCommonPropPanelScrollBox->viewport()->width())
        FCommonPropPanel->resize(FCommonPropPanelScrollBox->viewport()->width(), FCommonPropPanel->height());
    return QWidget::eventFilter(AObject, AEvent);
}

bool TBrimPropPanelContainer::IsLinkable() const
{
    // FCurrentCom alone is not enough: it is the first of several in a multiple selection, and it
    // is not reset when the list is cleared after a deletion.
    return FCurrentComList.size() == 1 && FCurrentCom && FCurrentCom->IsSupportSetAsSource();
}

void TBrimPropPanelContainer::ShowTab(TBrimComPropPanelType ATab)
{
    Parts();
    // Remembered even when nothing is selected and both tabs get hidden. With several components
    // selected, the interaction and link tabs show an empty area, as IsLinkable fails.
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

// The comparison saves a reload when the panel already shows this component and row.
// isVisibleTo(this) asks about the tab within the container, so the answer does not depend on
// whether the container itself is on screen.
void TBrimPropPanelContainer::CatchUpInteractions()
{
    // The interaction panel follows the link row only while it shows, so it
    // may lag behind a row or component chosen on another tab.
    if (FCurrentTab == PtInteraction && FLayout_Interaction->isVisibleTo(this) && FCurrentCom &&
        (FInteractivePanel->CurrentCom() != FCurrentCom || FInteractivePanel->SelEntryIndex() != InteractionRow()))
        ShowInteractions();
}

void TBrimPropPanelContainer::SwitchComPropChildPanel(int ATab)
{
    Parts();
    // Numbers outside the enum, such as 255 or -1, fall back to the properties tab. Unlike
    // TabChosen, this leaves the saved option untouched.
    const TBrimComPropPanelType tab =
        ATab == 255 || ATab < 0 || ATab > int(PtLink) ? PtProperty : TBrimComPropPanelType(ATab);
    MarkTab(tab);
    ShowTab(tab);
    CatchUpInteractions();
}

void TBrimPropPanelContainer::MarkTab(TBrimComPropPanelType ATab)
{
    // The handler is taken off while the mark is set, so that the mark cannot come back as a
    // choice. TabChosen calls this method itself and could otherwise be entered again.
    auto changed = FSwitchBar->OnChanged;
    FSwitchBar->OnChanged = nullptr;
    FSwitchBar->SetPropType(ATab);
    FSwitchBar->OnChanged = changed;
}

void TBrimPropPanelContainer::TabChosen(TBrimComPropPanelType ATab)
{
    // Chosen by the program too (a dropped link shows its interaction): the
    // bar marks the tab shown, so a click on another one switches.
    Parts();
    MarkTab(ATab);
    ShowTab(ATab);
    CatchUpInteractions();
    // LoadComProperties reads this option, so the next selection opens on the tab chosen here.
    GetAppOption()->Properties.ComPropertiesShow = ATab;
    GetAppOption()->Save();
}

void TBrimPropPanelContainer::SwitchPanel(bool AIsShowPageProperty)
{
    if (FPagePropertyPanel)
        FPagePropertyPanel->setVisible(AIsShowPageProperty);
    // The page face works without the tabs, so showing a page does not cause them to be built.
    if (AIsShowPageProperty && !ArePartsBuilt())
        return;
    Parts();
    if (AIsShowPageProperty) {
        FLayout_Prop->hide();
        FLayout_Interaction->hide();
    } else {
        // The bar keeps its mark while the page face covers it, which brings back the tab that was
        // open before.
        ShowTab(FSwitchBar->PropType());
    }
    FSwitchBar->setVisible(!AIsShowPageProperty);
}

void TBrimPropPanelContainer::LoadComProperties(TBrimPage *APage, const TBrimComList &AComList)
{
    // An empty selection changes nothing, and what was loaded before stays.
    if (AComList.isEmpty())
        return;
    Parts();
    FCurrentComList = AComList;
    FCurrentPage = APage;
    FCurrentCom = AComList.first();
    TBrimComponent *com = AComList.first();

    // The row to open is the entry the component remembers. With 3 entries, a remembered -1 or 3
    // becomes row 0.
    int row = com->InputState().LastInteractiveRec.EntryIndex;
    const int entries = com->EntryList() ? com->EntryList()->Count() : 0;
    if (row == -1 || row >= entries)
        row = 0;

    // The flags go up on each builder before the first panel is touched, as loading one part can
    // reach others through the link row.
    for (TBrimPropPanelBase *panel : FPropPanelList)
        panel->Builder()->SetIsUpdateProperties(true);
    // A guard object, so the flags are cleared on each way out of the method, also when loading
    // throws.
    struct TClearFlags
    {
        QList<TBrimPropPanelBase *> Panels;
        ~TClearFlags()
        {
            for (TBrimPropPanelBase *panel : Panels)
                panel->Builder()->SetIsUpdateProperties(false);
        }
    } clearFlags{FPropPanelList};

    // Has to follow the assignment of FCurrentComList, because ShowTab hides both tabs while that
    // list is empty.
    SwitchPanel(false);
    ShowSelf();

    // One component without a text property is enough to hide the text rows for the whole
    // selection.
    bool allText = true;
    for (TBrimComponent *c : AComList)
        if (!HasPublishedProperty(c, "Text") && !HasPublishedProperty(c, "MultilineText"))
            allText = false;
    FTextFontNamePanel->setVisible(allText);
    FTextPanel2->setVisible(allText);
    // The line is made transparent and not hidden, so it keeps its place in the layout; the
    // smaller fixed height counts it in.
    FLine_sp_Text->setStyleSheet(allText ? QStringLiteral("background: #B9B9B9;")
                                         : QStringLiteral("background: transparent;"));
    FLayout_Top_Prop->setFixedHeight(allText ? kTopWithText : kTopWithoutText);

    FLinkListBox->LoadProperties(AComList, APage);
    if (FLinkListBox->count() == 0) {
        FInteractivePanel->Update(nullptr, TInteractiveRecord{-1}, true);
        FLayout_Interaction->hide();
    } else {
        // The row came from the number of entries, but the list may hold fewer rows than that.
        if (row >= FLinkListBox->count())
            row = 0;
        // setCurrentRow signals only a real change. If the row number stays the same for another
        // component, the handler must be called directly or the link panels would keep the old
        // component.
        if (FLinkListBox->currentRow() == row)
            LinkRowChanged();
        else
            FLinkListBox->setCurrentRow(row);
    }

    FPageLinkPanel->LoadProperties(AComList);
    for (TBrimPropPanelBase *panel : FPropPanelList)
        if (panel != FPageLinkPanel->LinkPropPanel())
            panel->LoadProperties(AComList);

    // The saved tab decides what is shown at the end. This also catches up the interaction panel,
    // which the row change above skips while its tab is hidden.
    SwitchComPropChildPanel(int(GetAppOption()->Properties.ComPropertiesShow));
    FLayoutPanel->Update(AComList);
    if (FStylePanel)
        FStylePanel->SetComList(AComList, true);
}

void TBrimPropPanelContainer::LinkRowChanged()
{
    const int row = FLinkListBox->currentRow();
    // The current row is -1 when the list has none, for example after it was emptied.
    if (row < 0 || !FCurrentCom)
        return;
    TBrimLinks *links = FCurrentCom->LinkList();
    const int count = links ? links->Count() : 0;
    // A row past the last link is moved back, and the signal enters this method again with the
    // valid row: with 2 links, row 2 becomes row 1. Without links there is nothing to show.
    if (row >= count) {
        if (count > 0)
            FLinkListBox->setCurrentRow(count - 1);
        return;
    }
    FPageLinkPanel->SetCurrentLink(FCurrentPage, FCurrentCom, FLinkListBox->RowLinkIndex(row));
    // A row chosen on the page-links tab leaves the remembered interaction
    // place of the component alone.
    if (FCurrentTab == PtInteraction && FLayout_Interaction->isVisibleTo(this))
        ShowInteractions();
}

int TBrimPropPanelContainer::InteractionRow() const
{
    TInteractiveEntries *entries = FCurrentCom ? FCurrentCom->EntryList() : nullptr;
    const int row = FLinkListBox->currentRow();
    // A list row without an entry of its own falls back to the first entry: row 5 of 2 entries
    // gives 0. No entries give -1.
    return entries && row >= 0 && row < entries->Count() ? row : (entries && entries->Count() > 0 ? 0 : -1);
}

void TBrimPropPanelContainer::ShowInteractions()
{
    if (!FCurrentCom || !IsLinkable()) {
        // No component together with index -1 empties the panel.
        FInteractivePanel->Update(nullptr, TInteractiveRecord{-1}, true);
        return;
    }
    TInteractiveRecord rec;
    rec.EntryIndex = InteractionRow();
    FInteractivePanel->Update(FCurrentCom, rec, true);
}

void TBrimPropPanelContainer::LoadPageProperties(TBrimPage *APage)
{
    ShowSelf();
    // Made on first use, possibly before the tabs. It is added at the end of the column, and
    // BuildParts later inserts the tabs above it by index.
    if (!FPagePropertyPanel) {
        FPagePropertyPanel = new TPagePropertyPanel(this);
        static_cast<QVBoxLayout *>(FContent->layout())->addWidget(FPagePropertyPanel, 1);
        FPagePropertyPanel->SetOnApply(FOnPagePropApplyChange);
        FLockLayer->raise();
    }
    FPagePropertyPanel->SetProjectManager(FProjectManager);
    FPagePropertyPanel->SetPage(APage);
    SwitchPanel(true);
    // No component is shown beside a page, so the style panel is emptied.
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
    // Reaches the panels that exist now; unlike the managers and events, the setting is not kept
    // for parts built later.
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
    // Unbuilt, the list shows nothing; it selects the row when loaded.
    if (!FLinkListBox || FLinkListBox->currentRow() == AIndex)
        return;
    // With AIsChanged false just the marked row moves, and the panels keep the link they show.
    FIsLinkRowHandlerDetached = !AIsChanged;
    FLinkListBox->setCurrentRow(AIndex);
    FIsLinkRowHandlerDetached = false;
}

void TBrimPropPanelContainer::ClearBuilderComListAfterSelComsDelete()
{
    for (TBrimPropPanelBase *panel : FPropPanelList) {
        // The builders must let go of the deleted components, or a later update would reach them
        // through old pointers.
        panel->Builder()->ClearPropObjects();
        panel->Builder()->SetCurrentComList({});
    }
    if (FInteractivePanel)
        FInteractivePanel->Clear();
    // With the list empty, the next ShowTab hides both tabs until a new selection is loaded.
    FCurrentComList.clear();
    if (FStylePanel)
        FStylePanel->SetComList({}, false);
}

void TBrimPropPanelContainer::NotifyLanguageChanged()
{
    // Parts made later take the texts of their day.
    if (ArePartsBuilt()) {
        for (TBrimPropPanelBase *panel : FPropPanelList)
            panel->ResetPropTitleString();
        FPageLinkPanel->ResetPropTitleString();
        FInteractivePanel->ApplyTexts();
    }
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
    // Stored before the early return, as BuildParts reads it from here.
    FPageWorker = AWorker;
    if (FStylePanel)
        FStylePanel->SetUndoManager(AWorker ? AWorker->UndoManager() : nullptr);
    if (!ArePartsBuilt())
        return;
    FLayoutPanel->SetPageWorker(AWorker);
    FInteractivePanel->SetPageWorker(AWorker);
    // Without a worker the platform is unknown, and the mobile setting stays as it was. Pads count
    // as mobile.
    if (AWorker) {
        const TBrimPlatform p = AWorker->ProjectParams().BrimPlatform;
        FPageLinkPanel->SetIsMobilePlatForm(p == MtMobile || p == MtPad);
    }
}

void TBrimPropPanelContainer::SetStylePanel(TPropStylePanelBase *APanel)
{
    // The first panel stays for good; later calls are ignored.
    if (FStylePanel || !APanel)
        return;
    FStylePanel = APanel;
    APanel->SetUndoManager(FPageWorker ? FPageWorker->UndoManager() : nullptr);
    if (ArePartsBuilt()) {
        PlaceStylePanel();
        return;
    }
    // It follows the style libraries from now on; it is placed with the parts.
    APanel->setParent(this);
    APanel->hide();
}

void TBrimPropPanelContainer::PlaceStylePanel()
{
    TPropStylePanelBase *APanel = FStylePanel;
    if (!APanel)
        return;
    APanel->setParent(FLayout_Prop);
    // 195 high where the column has room, less where it has not. It keeps
    // its height beside the properties below, which scroll: a panel that
    // ignored its height would get none of it from their stretch.
    APanel->setMaximumHeight(195);
    APanel->setMinimumHeight(0);
    APanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *pv = static_cast<QVBoxLayout *>(FLayout_Prop->layout());
    // The panel becomes the first item, the gap of 2 the second, and the fixed top rows follow.
    // This must run once per container, or another gap would be added: SetStylePanel places the
    // panel itself when the parts exist and otherwise leaves it to BuildParts.
    pv->insertWidget(0, APanel);
    pv->insertSpacing(1, 2);
    // A widget is hidden when its parent changes, and SetStylePanel may have hidden it before, so
    // it has to be shown explicitly.
    APanel->show();
}

void TBrimPropPanelContainer::SetProjectManager(TProjectManager *AManager)
{
    FProjectManager = AManager;
    if (FPageLinkPanel)
        FPageLinkPanel->SetProjectManager(AManager);
    // The page panel must not keep a closed project's manager.
    if (FPagePropertyPanel)
        FPagePropertyPanel->SetProjectManager(AManager);
}

void TBrimPropPanelContainer::SetOnPropertyValueChangeEvents(const TBrimPropValueChangeEvent &AEvent)
{
    // Kept for BuildParts, which hands it to panels that do not exist yet.
    FOnPropertyValueChange = AEvent;
    for (TBrimPropPanelBase *panel : FPropPanelList)
        panel->Builder()->OnPropertyValueChange = AEvent;
    if (FPageLinkPanel)
        FPageLinkPanel->FOnPropertyValueChange = AEvent;
    // The shared builder does not depend on the parts, so it gets the handler at once, even before
    // they are built.
    TBrimPropStateManager::I()->Builder()->OnPropertyValueChange = AEvent;
}

void TBrimPropPanelContainer::SetOnDeactiveShortCutEvents(const std::function<void(QObject *)> &AEvent)
{
    FOnDeactiveShortCut = AEvent;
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
        // Locks in team projects alone; without a project manager the layer is taken away. The
        // state is worked out when a message arrives, so a manager set later does not change it by
        // itself.
        FLockLayer->SetIsLocked(team && !locked->IsCanEdit);
    } else if (auto *entry = dynamic_cast<TBrimEntryIndexChangedMessage *>(AMessage); entry && FLinkListBox) {
        // Goes through the row signal, so a real change of row also updates the link and
        // interaction panels.
        FLinkListBox->setCurrentRow(entry->EntryIndex);
    }
}
