/*
 * Provides the page-link part of the property panel: a list of a component's links, a toolbar, a
 * target field with a drop-down page tree, and a dialog for a new page. TPageLinkPanel ties the
 * toolbar, field and page tree together: SetCurrentLink fixes the link being worked on, and the
 * children's callbacks lead back into the panel. Changes of target leave through the panel's own
 * callbacks; the panel does not write them into the link itself. LoadProperties decides whether
 * the controls are usable for a selection. TLinkListBox works on its own from the selection and
 * gives each row a link drag button.
 */
#include "properties/UPageLinkPanel.h"
#include "resources/UUiPictures.h"

#include "components/core/UBrimComBase.h"
#include "components/basic/UBrimComExtsButton.h"
#include "components/basic/UBrimContentPanel.h"
#include "components/core/UBrimComText.h"
#include "editor/tools/UBrimLinks.h"
#include "interactions/UBrimInteractiveData.h"
#include "interactions/UBrimLinksData.h"
#include "interactions/runtime/UAnimate.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "navigation/UBrimSimpleProject.h"
#include "options/UAppRuntimeOptions.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/UBrimPropertyPanel.h"

#include <QCheckBox>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QTimer>
#include <QHash>
#include <QVBoxLayout>

namespace {

// The list grows up to this many rows; further ones are reached by scrolling.
constexpr int kMaxVisibleLinkRows = 6;

// The toolbar's and the target field's pictures, from the program's set.
QImage ToolGlyph(const QString &AName, int ASize)
{
    // Names not in the table are used as they are: "interaction_goback" becomes "link_back", while
    // "plus_point" stays "plus_point".
    static const QHash<QString, QString> pictures = {
        {QStringLiteral("interaction_remove"), QStringLiteral("link_remove")},
        {QStringLiteral("interaction_newPage"), QStringLiteral("link_new_page")},
        {QStringLiteral("interaction_goback"), QStringLiteral("link_back")},
        {QStringLiteral("interaction_Skip"), QStringLiteral("link_skip")},
    };
    return UiPicture(pictures.value(AName, AName), ASize, QColor(0x66, 0x66, 0x66));
}

} // namespace

// ---------------------------------------------------------------- link list

namespace {

// Shows one row's link point: the point is a canvas control, so each row
// carries a small view of its own scene.
class TLinkRowDragHost : public QGraphicsView
{
public:
    explicit TLinkRowDragHost(QWidget *AParent) : QGraphicsView(AParent), FScene(new TControlScene(this))
    {
        setScene(FScene);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setBackgroundBrush(Qt::NoBrush);
        setStyleSheet(QStringLiteral("background: transparent"));
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setFixedSize(TLinkListBox::DragButtonWidth, TLinkListBox::RowHeight);
        // The scene is exactly as large as the view, so the button drawn in it lines up with the
        // row and there is nothing to scroll.
        setSceneRect(0, 0, TLinkListBox::DragButtonWidth, TLinkListBox::RowHeight);
        // Moves are then delivered without a pressed button too, so the view can follow the
        // pointer as it hovers.
        setMouseTracking(true);
        // The list makes a row's widget its editor and focuses it when the
        // row becomes current: a click on the canvas selecting a component
        // would hand the canvas's keys to the link point.
        setFocusPolicy(Qt::NoFocus);
    }
    TControlScene *Scene() const { return FScene; }

private:
    TControlScene *FScene;
};

} // namespace

TLinkListBox::TLinkListBox(QWidget *AOwner) : QListWidget(AOwner)
{
    setObjectName(QStringLiteral("listboxInvertstyle"));
    // Room for each row's link point at its far left.
    setStyleSheet(QStringLiteral("QListWidget::item { padding-left: %1px; }").arg(DragButtonWidth + 2));
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TLinkListBox::LoadProperties(const TBrimComList &AComList, TBrimPage *APage)
{
    {
        // Holds back the list's Qt signals while rows vanish. OnDragButtonsChanged is a plain
        // callback and is not affected by the blocker.
        const QSignalBlocker block(this);
        clear();
    }
    // The buttons lived in the scenes of the rows just cleared, so their pointers must not be
    // kept.
    FLinkDragButtonItems.clear();
    FVisibleRows = 0;
    // Links are listed for exactly one component that can be a source. In other cases the list
    // hides, and the callback still runs so that its listener learns there are no buttons left.
    if (!APage || AComList.size() != 1 || !AComList.first() || !AComList.first()->IsSupportSetAsSource()) {
        hide();
        if (OnDragButtonsChanged)
            OnDragButtonsChanged(this);
        return;
    }
    TBrimComponent *com = AComList.first();
    TBrimLinks *links = com->LinkList();
    int count = links ? links->Count() : 0;
    QStringList captions;
    // A single link stands for the whole component, so the row shows the component's name even if
    // it is a text with lines.
    if (count == 1) {
        captions << com->DisplayName();
    } else {
        auto *text = dynamic_cast<TBrimTextComponent *>(com);
        // A choice group's lines carry their state marks ("[x]"): the row shows the words.
        auto *choices = dynamic_cast<TBrimChoiceGroupBase *>(com);
        // Keeps at(i) below within range when there are more links than lines: 5 links on a text
        // of 3 lines give 3 rows.
        if (text && text->Items().size() < count)
            count = int(text->Items().size());
        for (int i = 0; i < count; ++i) {
            if (choices)
                captions << choices->DisplayText(text->Items().at(i)).remove(QStringLiteral("\r\n"));
            else if (text)
                captions << QString(text->Items().at(i)).remove(QStringLiteral("\r\n"));
            else
                captions << com->DisplayName() + QLatin1Char(' ') + QString::number(i + 1);
        }
    }
    const QSignalBlocker block(this);
    for (int i = 0; i < captions.size(); ++i) {
        auto *item = new QListWidgetItem(captions.at(i), this);
        item->setSizeHint(QSize(0, RowHeight));
        // The link's index travels with the item; RowLinkIndex reads it back.
        item->setData(Qt::UserRole, i);
        setItemWidget(item, CreateRowDragHost(com, i));
    }
    FVisibleRows = std::min(int(captions.size()), kMaxVisibleLinkRows);
    // The fixed height includes the frame, so its width is added at top and bottom. With 8 links
    // FVisibleRows is 6 and the height is 6 rows plus the frame.
    setFixedHeight(FVisibleRows * RowHeight + 2 * frameWidth());
    setVisible(!captions.isEmpty());
    if (OnDragButtonsChanged)
        OnDragButtonsChanged(this);
}

QWidget *TLinkListBox::CreateRowDragHost(TBrimComponent *ACom, int AIndex)
{
    // Created without a parent, because setItemWidget in LoadProperties hands the host to the
    // list. The button in turn belongs to the scene once it has been added there.
    auto *host = new TLinkRowDragHost(nullptr);
    auto *btn = new TBrimLinkDragButton(nullptr);
    btn->SetSize(DragButtonWidth, RowHeight);
    host->Scene()->addItem(btn);
    TBrimLinks *links = ACom->LinkList();
    TInteractiveEntries *entries = ACom->EntryList();
    btn->SetSourceCom(ACom);
    // Links and entries are separate lists that may differ in length or be absent, so each index
    // is checked on its own and the button gets null where there is nothing.
    btn->SetLink(links && AIndex < links->Count() ? links->Items[AIndex] : nullptr);
    btn->SetEntry(entries && AIndex < entries->Count() ? entries->Items[AIndex] : nullptr);
    HintManager()->SetHint(host, MessageStrs[msgInteractionDragHereSetTarget], QString(), 1000);
    FLinkDragButtonItems << btn;
    return host;
}

int TLinkListBox::RowLinkIndex(int ARow) const
{
    const QListWidgetItem *it = item(ARow);
    // A row that does not exist gives -1, which SetCurrentLink treats as no link.
    return it ? it->data(Qt::UserRole).toInt() : -1;
}

QStringList TLinkListBox::Captions() const
{
    QStringList r;
    for (int i = 0; i < count(); ++i)
        r << item(i)->text();
    return r;
}

// ---------------------------------------------------------------- target field

TItemRect::TItemRect(QWidget *AOwner) : QWidget(AOwner)
{
    setContentsMargins(4, 4, 4, 4);
}

void TItemRect::SetIsPopuped(bool AValue)
{
    if (FIsPopuped == AValue)
        return;
    // Besides choosing the plus or minus picture, this flag keeps TPageLinkSetPanel from opening
    // the page tree a second time.
    FIsPopuped = AValue;
    update();
}

void TItemRect::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor(0x99, 0x99, 0x99));
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const QImage icon = ToolGlyph(FIsPopuped ? QStringLiteral("minus_point") : QStringLiteral("plus_point"), 12);
    const QSizeF size(12, 12);
    // Rounded so that the picture is not smeared across two pixel rows. In a field 24 high the
    // 12-pixel picture starts at 6.
    const double top = std::nearbyint((height() - size.height()) / 2);
    p.drawImage(QRectF(QPointF(width() - 6 - size.width(), top), size), icon);
}

TPageLinkSetPanel::TPageLinkSetPanel(QWidget *AOwner) : QWidget(AOwner)
{
    setFixedHeight(24);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 3, 0);
    FRect_Target = new TItemRect(this);
    h->addWidget(FRect_Target);
    auto *inner = new QHBoxLayout(FRect_Target);
    // The right margin keeps the text clear of the picture, which is 12 wide and ends 6 from the
    // edge: 18 pixels, plus a gap of 4.
    inner->setContentsMargins(4, 0, 22, 0);
    FLab_Target = new QLabel(FRect_Target);
    FLab_Target->setObjectName(QStringLiteral("LinkLabel"));
    FLab_Target->setCursor(Qt::PointingHandCursor);
    FLab_Target->setStyleSheet(QStringLiteral("QLabel:hover { text-decoration: underline; }"));
    FLab_Target->installEventFilter(this);
    inner->addWidget(FLab_Target);
}

bool TPageLinkSetPanel::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // An event filter sees the mouse release even when the widget is disabled, so the enabled
    // state has to be tested here.
    if (AObject == FLab_Target && AEvent->type() == QEvent::MouseButtonRelease && isEnabled() &&
        !FRect_Target->IsPopuped()) {
        if (OnShowTargetPageSelector)
            OnShowTargetPageSelector(this);
        return true;
    }
    return QWidget::eventFilter(AObject, AEvent);
}

void TPageLinkSetPanel::Update()
{
    // A missing panel, page or component shows the error text. A link without a target, or with a
    // target the document cannot find, passes this test and shows the "none" text instead.
    if (!ParentPanel || !ParentPanel->CurrentPage() || !ParentPanel->CurrentCom()) {
        FLab_Target->setText(MessageStrs[msgErrorInfo]);
        HintManager()->CancelHint(FLab_Target);
        return;
    }
    TBrimLink *link = ParentPanel->CurrentLink();
    TBrimPage *target = nullptr;
    if (link) {
        TBrimAbstractDocument *doc = ParentPanel->CurrentPage()->Document();
        if (doc)
            target = doc->FindPageByID(link->TargetPageID());
    }
    UpdateLinkTitle(target);
}

void TPageLinkSetPanel::UpdateLinkTitle(TBrimPage *APage)
{
    if (!APage) {
        FLab_Target->setText(MessageStrs[msgNone]);
        HintManager()->CancelHint(FLab_Target);
        return;
    }
    FLab_Target->setText(APage->Title());
    // The hint repeats the title, so it can be read in full when the label is too narrow for it.
    HintManager()->SetHint(FLab_Target, APage->Title());
}

QString TPageLinkSetPanel::TargetText() const
{
    return FLab_Target->text();
}

QString TPageLinkSetPanel::TargetHint() const
{
    // An empty string means the label has no hint, as after UpdateLinkTitle has been given no
    // page.
    return HintManager()->IsRegistered(FLab_Target) ? HintManager()->HintOf(FLab_Target) : QString();
}

// ---------------------------------------------------------------- page selector

TTargetPageSelector::TTargetPageSelector(QWidget *AOwner) : QWidget(AOwner, Qt::Popup)
{
    resize(360, 242);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    FRect_background = new QFrame(this);
    FRect_background->setObjectName(QStringLiteral("TargetPageBackground"));
    FRect_background->setStyleSheet(QStringLiteral("#TargetPageBackground { border: 1px solid #999999; background: white; }"));
    auto *inner = new QVBoxLayout(FRect_background);
    inner->setContentsMargins(1, 1, 1, 1);
    v->addWidget(FRect_background);
}

// Chooses the page the tree opens at, taking the first that applies: the link's present target,
// the page picked last time, the page open in the editor, then a page marked as last open. An
// empty result leaves the tree without an opened page.
QString TTargetPageSelector::PageIDToShow() const
{
    if (!FCurrentPageID.isEmpty())
        return FCurrentPageID;
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!doc)
        return QString();
    const QString last = TAppRuntimeOptions::GetProperties(PropLinkPageIDOption).toString();
    // The remembered ID is stored in the application's options, not in the document, so it counts
    // only if this document has such a page.
    if (!last.isEmpty() && doc->FindPageByID(last))
        return last;
    if (FProjectManager->Display())
        if (TBrimAbstractPage *open = FProjectManager->Display()->GetCurrentOpenPage())
            return open->ID();
    // Reached when there is no display or it has no open page.
    for (TBrimPage *page : doc->GetAllPages())
        if (page->IsLastOpen())
            return page->ID();
    return QString();
}

void TTargetPageSelector::DoPopup(const QPoint &AGlobalPos)
{
    // The tree is built anew for each popup, so it shows the document as it is now, and
    // SelectedPage does not return an earlier pick.
    delete FTree;
    FTree = nullptr;
    FSelectedPage = nullptr;
    move(AGlobalPos);
    show();
    if (!FProjectManager || !FProjectManager->Document())
        return;
    FTree = new TBrimSimpleProjectTree(FRect_background, FProjectManager);
    FTree->IsUserControlClick = true;
    FTree->IsAssociationManagerStatus = false;
    FTree->OnItemClick = [this](TBrimTreeViewItem *AItem) { NodeClick(AItem); };
    FRect_background->layout()->addWidget(FTree);
    FTree->show();
    FTree->LoadProject(false);
    // The tree must have been loaded by now, since OpenPage looks for the page among its nodes.
    const QString id = PageIDToShow();
    if (!id.isEmpty())
        FTree->OpenPage(id);
}

void TTargetPageSelector::NodeClick(TBrimTreeViewItem *AItem)
{
    // Clicks on nodes that are not pages do nothing and leave the popup open.
    if (!AItem || AItem->ItemType() != ItPage || !AItem->DataSource())
        return;
    auto *page = dynamic_cast<TBrimPage *>(AItem->DataSource());
    if (!page)
        return;
    if (FTree && FTree->Selected() != AItem)
        FTree->SelectItems({AItem});
    // Remembered for PageIDToShow, which offers this page the next time a link has no target yet.
    TAppRuntimeOptions::SetProperties(PropLinkPageIDOption, page->ID());
    FSelectedPage = page;
    // FSelectedPage is set before this and OnSelected comes after: hide() runs hideEvent and so
    // OnClosed, which means the target field already shows its closed state when the pick is
    // handled.
    hide();
    if (OnSelected)
        OnSelected(this);
}

void TTargetPageSelector::hideEvent(QHideEvent *AEvent)
{
    QWidget::hideEvent(AEvent);
    // Runs however the popup goes away, by a pick or by a click outside it, so the target field
    // cannot stay marked as open.
    if (OnClosed)
        OnClosed(this);
}

// ---------------------------------------------------------------- toolbar

TPageLinkToolbar::TPageLinkToolbar(QWidget *AOwner) : QWidget(AOwner)
{
    setFixedHeight(20);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    FLab_Title = new QLabel(this);
    h->addWidget(FLab_Title);
    h->addStretch(1);
    // Takes a pointer to the callback member, not its value: the callbacks are assigned after this
    // constructor has run, and the click must read whatever is set by then.
    auto make = [this](const char *AIcon, std::function<void(QObject *)> TPageLinkToolbar::*AEvent) {
        auto *b = new TVXSpeedButton(this);
        b->setFixedSize(22, 20);
        b->SetBitmapSize(12);
        b->SetBitmap(ToolGlyph(QLatin1String(AIcon), 12));
        connect(b, &QAbstractButton::clicked, this, [this, AEvent] {
            if (this->*AEvent)
                (this->*AEvent)(this);
        });
        return b;
    };
    // right to left from the edge: Remove, New page, Skip, Back
    FBtn_Back = make("interaction_goback", &TPageLinkToolbar::OnGoBack);
    FBtn_Skip = make("interaction_Skip", &TPageLinkToolbar::OnSkipPage);
    FBtn_NewPage = make("interaction_newPage", &TPageLinkToolbar::OnCreateNewPage);
    FBtn_Remove = make("interaction_remove", &TPageLinkToolbar::OnRemoveLink);
    // These three are each followed by a gap of 4 pixels; Remove comes last, flush with the right
    // edge.
    for (TVXSpeedButton *b : {FBtn_Back, FBtn_Skip, FBtn_NewPage}) {
        h->addWidget(b);
        h->addSpacing(4);
    }
    h->addWidget(FBtn_Remove);
    ApplyTexts();
}

// Kept apart from the constructor because TPageLinkPanel::ResetPropTitleString calls it again to
// renew the texts.
void TPageLinkToolbar::ApplyTexts()
{
    FLab_Title->setText(MessageStrs[msgTarget]);
    // the hints keep their leading blank
    HintManager()->SetHint(FBtn_Remove, QLatin1Char(' ') + MessageStrs[msgRemove]);
    HintManager()->SetHint(FBtn_NewPage, QLatin1Char(' ') + MessageStrs[msgLinkBarCreateNewTargetPage]);
    HintManager()->SetHint(FBtn_Back, QLatin1Char(' ') + MessageStrs[msgLinkBarCreateBackLink]);
    HintManager()->SetHint(FBtn_Skip, QLatin1Char(' ') + MessageStrs[msgLinkBarSkipTargetPage]);
}

// ---------------------------------------------------------------- page-links tab

TPageLinkPanel::TPageLinkPanel(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("PageLinkPanel"));
    setFocusPolicy(Qt::ClickFocus);
    // Without this a child widget would not paint the palette's window colour set below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));
    setPalette(pal);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    FPageLinkToolbar = new TPageLinkToolbar(this);
    FPageLinkToolbar->ParentPanel = this;
    v->addWidget(FPageLinkToolbar);
    FLinkSetBar = new TPageLinkSetPanel(this);
    FLinkSetBar->ParentPanel = this;
    v->addWidget(FLinkSetBar);
    v->addSpacing(4);
    FLinkPropPanel = new TLinkPropertyPanel(this);
    v->addWidget(FLinkPropPanel);
    v->addSpacing(4);
    FAniSelector = new TAniSelector(this);
    FAniSelector->setObjectName(QStringLiteral("LinkAniSelector"));
    FAniSelector->SetGaps(6, 6);
    FAniSelector->setMinimumHeight(20);
    v->addWidget(FAniSelector);
    v->addStretch(1);
    FAniSelector->OnItemSelectedChange = [this](QObject *ASender, TAniSelectorItem *AItem) {
        if (FOnAniSelectedChange)
            FOnAniSelectedChange(ASender, AItem);
    };
    // Gives the selector its first set of tiles, so it has to follow the creation of FAniSelector.
    SetIsMobilePlatForm(false);
    FTargetPageSelector = new TTargetPageSelector(this);
    FTargetPageSelector->hide();
    FLinkSetBar->FTargetPageSelector = FTargetPageSelector;

    // The lambdas from here on capture this panel and read its FOn... callbacks when they run, so
    // those may be set or replaced at any later time.
    FLinkSetBar->OnShowTargetPageSelector = [this](QObject *) { ShowTargetPageSelector(); };
    FTargetPageSelector->OnSelected = [this](QObject *) { TargetPageSelected(FTargetPageSelector->SelectedPage()); };
    FTargetPageSelector->OnClosed = [this](QObject *) { FLinkSetBar->FRect_Target->SetIsPopuped(false); };
    FPageLinkToolbar->OnRemoveLink = [this](QObject *) {
        // The field shows "none" at once; the null page passed to the callback is what tells the
        // owner to drop the target.
        FLinkSetBar->UpdateLinkTitle(nullptr);
        if (FOnTargetLinkSelected)
            FOnTargetLinkSelected(this, FCurrentLink, nullptr);
    };
    FPageLinkToolbar->OnCreateNewPage = [this](QObject *ASender) {
        // The component is passed by ID, which is empty when there is no current component.
        if (FOnCreateNewPageFromLink)
            FOnCreateNewPageFromLink(ASender, FCurrentCom ? FCurrentCom->ID() : QString(), FCurrentLink);
    };
    FPageLinkToolbar->OnGoBack = [this](QObject *ASender) {
        if (FOnCreateGoBackLink)
            FOnCreateGoBackLink(ASender, FCurrentCom, FCurrentLink);
    };
    FPageLinkToolbar->OnSkipPage = [this](QObject *) { PageLinkSkipPageProc(); };
    FLinkPropPanel->Builder()->OnPropertyValueChange = (
        [this](const TBrimComList &AComList, const QString &APropName, const QVariant &AValue, TBrimComState *AState,
               TUndoValuePtr AUndoValue, bool AIsUpdateSelection) {
            if (FOnPropertyValueChange)
                FOnPropertyValueChange(AComList, APropName, AValue, AState, AUndoValue, AIsUpdateSelection);
        });
    FLinkPropPanel->Initia();
}

TPageLinkPanel::~TPageLinkPanel() = default;

void TPageLinkPanel::SetIsMobilePlatForm(bool AValue)
{
    FIsMobilePlatForm = AValue;
    TBrimLinkAnimateTypes offered;
    if (AValue)
        for (int i = AmNone; i <= AmIris; ++i)
            offered << TBrimLinkAnimateType(i);
    else
        offered << AmNone;
    FAniSelector->SetData(offered);
    // The hints belong to the tiles, so they are set again once SetData has supplied the new ones.
    ApplyAniHints();
}

void TPageLinkPanel::ApplyAniHints()
{
    for (TAniSelectorItem *item : FAniSelector->Items()) {
        QString text;
        try {
            text = GetEnumNameStr(item->AniType());
        } catch (const std::exception &) {
            // No texts loaded yet: the tile goes without a hint.
        }
        HintManager()->SetHint(item, text);
    }
}

void TPageLinkPanel::SetProjectManager(TProjectManager *AManager)
{
    FProjectManager = AManager;
    FTargetPageSelector->SetProjectManager(AManager);
}

void TPageLinkPanel::ResetPropTitleString()
{
    FPageLinkToolbar->ApplyTexts();
    ApplyAniHints();
}

void TPageLinkPanel::LoadProperties(const TBrimComList &AComList)
{
    // One unsuitable component is enough to lock the panel for the whole selection: a null entry,
    // one that cannot be a source, or a content panel. An empty selection passes.
    bool editable = true;
    for (TBrimComponent *c : AComList)
        if (!c || !c->IsSupportSetAsSource() || dynamic_cast<TBrimContentPanel *>(c))
            editable = false;
    if (!editable) {
        FLinkPropPanel->hide();
        FAniSelector->hide();
        FLinkSetBar->setEnabled(false);
        FPageLinkToolbar->setEnabled(false);
        return;
    }
    FLinkPropPanel->show();
    FLinkSetBar->setEnabled(true);
    FPageLinkToolbar->setEnabled(true);
    FLinkPropPanel->LoadProperties(AComList);
    // Delay and duration belong to the animated transition, so they can be edited only on the
    // mobile platform, like the selector shown at the end of this method.
    FLinkPropPanel->SetPropEnable(QStringLiteral("LinkAniAutoDelay"), FIsMobilePlatForm);
    FLinkPropPanel->SetPropEnable(QStringLiteral("LinkAniDuration"), FIsMobilePlatForm);
    if (AComList.size() == 1 && AComList.first()->Links()) {
        // The selection's own transition, without a change event.
        const TBrimLinks *links = AComList.first()->LinkList();
        // The handler is taken out while the type is set and put back afterwards; otherwise merely
        // loading a selection would be reported as a change made by the user.
        const auto handler = std::exchange(FAniSelector->OnItemSelectedChange, nullptr);
        FAniSelector->SetAniType(links ? links->Animate() : AmNone);
        FAniSelector->OnItemSelectedChange = handler;
    }
    FAniSelector->setVisible(FIsMobilePlatForm);
}

void TPageLinkPanel::SetCurrentLink(TBrimPage *APage, TBrimComponent *ACom, int AIndex)
{
    // A null page or component leaves the former link, page and component in force.
    if (!APage || !ACom)
        return;
    FCurrentPage = APage;
    FCurrentCom = ACom;
    TBrimLinks *links = ACom->LinkList();
    // An index outside the list gives no link: with 2 links, index 0 or 1 is valid and 2 or -1
    // yields null. The field then shows "none".
    FCurrentLink = links && AIndex >= 0 && AIndex < links->Count() ? links->Items[AIndex] : nullptr;
    // Comes last, because the field reads the page, component and link back from this panel.
    FLinkSetBar->Update();
}

void TPageLinkPanel::ShowTargetPageSelector()
{
    // Without a link there is nothing to retarget, so the page tree does not open and the field is
    // put back to its closed look.
    if (!FCurrentLink) {
        FLinkSetBar->FRect_Target->SetIsPopuped(false);
        return;
    }
    FLinkSetBar->FRect_Target->SetIsPopuped(true);
    // Has to precede DoPopup, which settles the page to open in the tree from this ID.
    FTargetPageSelector->SetCurrentPageID(FCurrentLink->TargetPageID());
    // At least 360 wide, and as wide as the panel when that is more: a panel of 300 gives 360, one
    // of 500 gives 500.
    FTargetPageSelector->resize(std::max(width(), 360), 242);
    FTargetPageSelector->DoPopup(FLinkSetBar->mapToGlobal(QPoint(0, FLinkSetBar->height())));
}

void TPageLinkPanel::TargetPageSelected(TBrimPage *APage)
{
    // Picking the page that is already the target is not a change, so the owner's callback is not
    // run.
    if (!FCurrentLink || !APage || APage->ID() == FCurrentLink->TargetPageID())
        return;
    FLinkSetBar->UpdateLinkTitle(APage);
    if (FOnTargetLinkSelected)
        FOnTargetLinkSelected(this, FCurrentLink, APage);
}

void TPageLinkPanel::PageLinkSkipPageProc()
{
    // Skipping needs both a link that is valid and the component it starts from; if either is
    // missing, the click does nothing.
    if (!FOnSkipToTargetPage || !FCurrentLink || !FCurrentCom || !FCurrentLink->IsValidLink())
        return;
    // The IDs are copied because the link or the component may be gone by the time the timer
    // fires.
    const QString comID = FCurrentCom->ID();
    const QString pageID = FCurrentLink->TargetPageID();
    // Raised after the click has been handled: the handler opens another page.
    QTimer::singleShot(0, this, [this, comID, pageID] {
        // Tested a second time, as the callback may have been cleared while the timer was waiting.
        if (FOnSkipToTargetPage)
            FOnSkipToTargetPage(this, comID, pageID);
    });
}

// ---------------------------------------------------------------- new page dialog

TFrm_CreateNewPageWithLink::TFrm_CreateNewPageWithLink(QWidget *AParent) : TFrm_Dialog(AParent)
{
    SetTitle(MessageStrs[msgProjectNewPage]);
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(24, 12, 24, 0);
    v->addWidget(new QLabel(MessageStrs[msgLinkCreateNewPageTitle], ClientArea()));
    Edt_Title = new QLineEdit(ClientArea());
    v->addWidget(Edt_Title);
    auto *info = new QLabel(MessageStrs[msgLinkCreateNewPagePrompt], ClientArea());
    info->setWordWrap(true);
    v->addWidget(info);
    Chk_Clone = new QCheckBox(MessageStrs[msgLinkCreateNewPageByClone], ClientArea());
    v->addWidget(Chk_Clone);
    Chk_AfterOpen = new QCheckBox(MessageStrs[msgLinkCreateNewPageAndSkip], ClientArea());
    v->addWidget(Chk_AfterOpen);
    v->addStretch(1);
    resize(420, 260);
    DoCreateInitia({TDialogButtonType::BtOk, TDialogButtonType::BtCancel},
                   {TDialogShortKeyType::StReturn, TDialogShortKeyType::StEscape}, false);
    // The title starts empty, so OK starts disabled and then follows the field each time its text
    // changes.
    ButtonOK()->setEnabled(false);
    connect(Edt_Title, &QLineEdit::textChanged, this,
            [this](const QString &AText) { ButtonOK()->setEnabled(!AText.isEmpty()); });
}

void TFrm_CreateNewPageWithLink::SetShowClone(bool AShow)
{
    Chk_Clone->setVisible(AShow);
    // A hidden box must not stay ticked, or IsClone would report a choice the user can no longer
    // see.
    if (!AShow)
        Chk_Clone->setChecked(false);
}

bool TFrm_CreateNewPageWithLink::IsClone() const
{
    return Chk_Clone->isChecked();
}

bool TFrm_CreateNewPageWithLink::IsAfterOpenPage() const
{
    return Chk_AfterOpen->isChecked();
}

QString TFrm_CreateNewPageWithLink::PageTitle() const
{
    // blanks and control characters at either end go
    const QString text = Edt_Title->text();
    // The two ends move inwards to the first and last character above 0x20. "  Home " has 7
    // characters: b stops at 2, e at 6, and the middle 4 are returned. If there are only blanks, b
    // meets e and the result is empty.
    int b = 0, e = int(text.size());
    while (b < e && text.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

bool TFrm_CreateNewPageWithLink::CanAcceptReturn() const
{
    // Return follows the OK button, so the key cannot accept the dialog while the button is
    // disabled.
    return ButtonOK()->isEnabled();
}

void TFrm_CreateNewPageWithLink::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Done on each showing after the base class has had the event; with the text selected, typing
    // replaces a title that is already there.
    Edt_Title->setFocus();
    Edt_Title->selectAll();
}
