/*
 * Shows a popup with a tree of the page's components and a link to the current selection, and
 * reports the component picked through OnSelected. Popup builds the frame, the link and the tree;
 * a double-click in the tree or a mouse release on the link ends in Fire, which delivers the pick
 * from a short timer. When the popup hides, eventFilter schedules Release, which runs the
 * FCloseSelf callback, unless ClosePopup has cleared FAutoRelease first. TargetOfPick stands apart
 * from the popup and turns a picked component into an ID, a parameter name and a value.
 */
#include "properties/UInteractiveComSelector.h"

#include "components/basic/UBrimContentPanel.h"
#include "components/basic/UBrimStackPanel.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UUiPictures.h"
#include "talvik/TalvikSystemUtils.h"

#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Under this role an item keeps the address of its component as an integer; ComOf turns it back
// into a pointer.
constexpr int kSelectorComRole = Qt::UserRole + 1;

// A caption with "%" must appear as it is, so the text is filled in one pass.
QString SelectorFill(const QString &AText, const QString &AArg)
{
    QString out = AText;
    // Only the first "%s" is replaced and the inserted text is not scanned again. A message
    // without the mark comes back unchanged.
    const int at = out.indexOf(QLatin1String("%s"));
    if (at >= 0)
        out.replace(at, 2, AArg);
    return out;
}

} // namespace

TComponentTreeView::TComponentTreeView(QWidget *AParent) : QTreeWidget(AParent)
{
    setHeaderHidden(true);
    setIndentation(17);
}

void TComponentTreeView::SetPageWorker(TBrimPageWorker *AWorker)
{
    // Set before the tree is filled, because AddChildren asks FPageWorker for the active group.
    FPageWorker = AWorker;
    clear();
    if (AWorker && AWorker->RootGroup())
        AddChildren(AWorker->RootGroup(), invisibleRootItem());
    expandAll();
}

TBrimComponent *TComponentTreeView::ComOf(QTreeWidgetItem *AItem) const
{
    // An item without the role's data yields 0 and so a null pointer. The address does not follow
    // the component's lifetime, so it may be used only while that component exists.
    return AItem ? reinterpret_cast<TBrimComponent *>(AItem->data(0, kSelectorComRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem *TComponentTreeView::ItemOf(const TBrimComponent *ACom) const
{
    for (QTreeWidgetItemIterator it(const_cast<TComponentTreeView *>(this)); *it; ++it)
        if (ComOf(*it) == ACom)
            return *it;
    return nullptr;
}

void TComponentTreeView::AddChildren(TBrimGroup *AGroup, QTreeWidgetItem *AParent)
{
    TBrimGroup *active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    TBrimComponent *firstSel = active && !active->SelItems().isEmpty() ? active->SelItems().first() : nullptr;
    const QString groupType = AGroup->TypeID();
    // Children of a composite group are left out, except where alwaysKept lets them through; a
    // ScrollView is not counted as composite here, so its children stay.
    const bool composite = dynamic_cast<ICompositeCom *>(AGroup) && groupType != QLatin1String("ScrollView");
    for (TBrimComponent *child : AGroup->Items()) {
        const QString type = child->TypeID();
        if (type == QLatin1String("Border"))
            continue;
        // These are listed even when they cannot be targets themselves: a child of a "Panel"
        // appears whatever IsSupportSetAsTarget returns.
        const bool alwaysKept = groupType == QLatin1String("Panel") || groupType == QLatin1String("ContentPanel")
                                || type == QLatin1String("ScrollView")
                                || type == QLatin1String("ScrollViewContentPanel");
        // Skipping a child also skips everything below it, since the recursion comes later in this
        // loop.
        if (!alwaysKept && (!child->IsSupportSetAsTarget() || composite))
            continue;
        auto *item = new QTreeWidgetItem(AParent);
        item->setText(0, child->Caption());
        item->setData(0, kSelectorComRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(child)));
        // The marker shows which component the selection starts from.
        if (child == firstSel)
            item->setIcon(0, QIcon(QPixmap::fromImage(UiPicture(QStringLiteral("tree_circle"), 12))));
        auto *group = dynamic_cast<TBrimGroup *>(child);
        // A "Master" is listed as a leaf: it can be picked, but what it contains is not shown.
        if (!group || type == QLatin1String("Master"))
            continue;
        // A plain group is closed unless it is the one being edited.
        if (type == QLatin1String("__group__") && group != active)
            continue;
        AddChildren(group, item);
    }
}

void TComponentTreeView::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    QTreeWidget::mouseDoubleClickEvent(AEvent);
    // A double-click on empty space gives a null item, which ComOf passes on as a null component
    // and ItemDoubleClicked ignores.
    if (AEvent->button() == Qt::LeftButton)
        ItemDoubleClicked(itemAt(AEvent->position().toPoint()));
}

void TComponentTreeView::ItemDoubleClicked(QTreeWidgetItem *AItem)
{
    TBrimComponent *com = ComOf(AItem);
    if (!com || !ClickProc)
        return;
    // The scroll view's content panel is in the tree so that its children can be reached, but it
    // is refused as a target itself: the user gets a toast and ClickProc is not called.
    if (com->TypeID() == QLatin1String("ScrollViewContentPanel")) {
        TToast::ShowToast(SelectorFill(MessageStrs[msgInteractionTargetIsInvalid], com->Caption()));
        return;
    }
    ClickProc(com);
}

TInteractiveComSelector::TInteractiveComSelector() = default;

TInteractiveComSelector::~TInteractiveComSelector()
{
    // The filter goes first, because destroying a visible frame sends a Hide event that would
    // otherwise reach eventFilter of this half-destroyed object. FPopup is null here if the parent
    // widget has already deleted the frame.
    if (FPopup) {
        FPopup->removeEventFilter(this);
        delete FPopup.data();
    }
}

void TInteractiveComSelector::Popup(QWidget *AParent, QWidget *APlacementTarget, const QString &AEventType,
                                    TBrimPageWorker *AWorker)
{
    Q_UNUSED(AEventType)
    FPageWorker = AWorker;
    FPopup = new QFrame(AParent, Qt::Popup);
    // Closing only hides the frame, so its link and tree stay valid until the destructor or the
    // parent widget deletes it.
    FPopup->setAttribute(Qt::WA_DeleteOnClose, false);
    FPopup->setStyleSheet(QStringLiteral("QFrame { border: 1px solid #393939; background: white; }"));
    FPopup->resize(300, 400);
    auto *v = new QVBoxLayout(FPopup);
    v->setContentsMargins(2, 2, 2, 2);
    FSelfLink = new QLabel(FPopup);
    FSelfLink->setFixedHeight(30);
    FSelfLink->setContentsMargins(10, 2, 10, 2);
    FSelfLink->setCursor(Qt::PointingHandCursor);
    FSelfLink->setStyleSheet(QStringLiteral("QLabel { color: #FE4066; text-decoration: underline; border: none; }"));
    QString text = MessageStrs[msgInteractionLinkToSelf];
    TBrimGroup *active = AWorker ? AWorker->ActiveGroup() : nullptr;
    // The link names the first selected component, the same one eventFilter fires when the link is
    // clicked.
    if (active && !active->SelItems().isEmpty())
        text += QStringLiteral(" (") + active->SelItems().first()->Caption() + QLatin1Char(')');
    FSelfLink->setText(text);
    FSelfLink->installEventFilter(this);
    v->addWidget(FSelfLink);
    FTree = new TComponentTreeView(FPopup);
    v->addWidget(FTree, 1);
    FTree->SetPageWorker(AWorker);
    FTree->ClickProc = [this](TBrimComponent *ACom) { Fire(ACom); };
    FPopup->installEventFilter(this);
    if (APlacementTarget) {
        // Above the button, kept inside the screen the button is on: near
        // the screen's right edge the popup shifts left instead of running off.
        const QPoint at = APlacementTarget->mapToGlobal(QPoint(0, 0));
        // With the button at y 900 and a height of 400 the popup starts at 500. At y 300 it would
        // start at -100, above a screen whose top is 0, so it opens below the button instead.
        QRect place(QPoint(at.x(), at.y() - FPopup->height()), FPopup->size());
        if (const QScreen *screen = APlacementTarget->screen()) {
            const QRect area = screen->availableGeometry();
            if (place.top() < area.top())
                place.moveTop(at.y() + APlacementTarget->height());
            // QRect::right() is left + width - 1, hence the + 1: on a screen from 0 to 1919 a
            // popup 300 wide starts at 1620 at most. The inner max keeps the upper bound from
            // falling below the lower one when the popup is larger than the screen, which
            // std::clamp does not allow.
            place.moveLeft(std::clamp(place.left(), area.left(), std::max(area.left(), area.right() + 1 - place.width())));
            place.moveTop(std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() + 1 - place.height())));
        }
        // A popup has no frame: its place is its client rectangle.
        FPopup->setGeometry(place);
    }
    FPopup->show();
}

void TInteractiveComSelector::Fire(TBrimComponent *ACom)
{
    // The component may be deleted before the timer fires; the guarded pointer is then null and
    // the pick is dropped.
    QPointer<TBrimComponent> com(ACom);
    // After the click that picked has finished.
    CallByTimeOut(2, [this, com] {
        if (OnSelected && com)
            OnSelected(this, com);
    }, this);
}

bool TInteractiveComSelector::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == FSelfLink && AEvent->type() == QEvent::MouseButtonRelease) {
        TBrimGroup *active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
        if (active && !active->SelItems().isEmpty())
            Fire(active->SelItems().first());
        // The release is consumed even when nothing is selected and no pick is fired.
        return true;
    }
    // Release waits for the event loop, so the FCloseSelf callback does not run inside the frame's
    // own Hide event.
    if (AObject == FPopup && AEvent->type() == QEvent::Hide && FAutoRelease)
        CallByTimeOut(0, [this] { Release(); }, this);
    return QObject::eventFilter(AObject, AEvent);
}

void TInteractiveComSelector::ClosePopup()
{
    // Cleared before hide(), which sends the Hide event at once. After this the popup's hiding no
    // longer triggers Release, so FCloseSelf runs only if Release is called directly.
    FAutoRelease = false;
    if (FPopup)
        FPopup->hide();
}

void TInteractiveComSelector::Release()
{
    if (FCloseSelf) {
        // Moved to a local first, so the callback runs at most once and stays alive even if it
        // destroys this selector. No member is touched after the call.
        auto proc = std::move(FCloseSelf);
        FCloseSelf = nullptr;
        proc();
    }
}

void TargetOfPick(TBrimComponent *APicked, QString &AID, QString &AParamName, QVariant &AValue)
{
    AID = APicked->ID();
    AParamName.clear();
    AValue = QString();
    // Tested before the parent, so a stack panel nested in another one targets itself at index 0,
    // not its place in the outer panel.
    if (dynamic_cast<TBrimStackPanel *>(APicked) || dynamic_cast<TBrimContentPanel *>(APicked)) {
        AParamName = QStringLiteral("SelecedIndex");
        AValue = QVariant::fromValue<quint8>(0);
        return;
    }
    TBrimComponent *parent = APicked->ParentGroupCom();
    if (auto *stack = dynamic_cast<TBrimStackPanel *>(parent)) {
        int index = -1;
        for (int i = 0; i < stack->ItemCount(); ++i)
            if (stack->GetItem(i) == APicked)
                index = i;
        // When GetItem finds no match, the position in Items() is used instead. The third item of
        // a stack gives the stack's ID and the value 2.
        if (index < 0)
            index = stack->Items().indexOf(APicked);
        AID = stack->ID();
        AParamName = QStringLiteral("SelecedIndex");
        AValue = index;
    } else if (auto *content = dynamic_cast<TBrimContentPanel *>(parent)) {
        AID = content->ID();
        AParamName = QStringLiteral("SelecedIndex");
        AValue = int(content->Items().indexOf(APicked));
    }
}
