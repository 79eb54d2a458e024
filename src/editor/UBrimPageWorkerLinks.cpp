// The link-drag bars of the page worker: one bar per page link of the single
// selected component, carried by the selection frame and placed beside the
// link's area so that it keeps its screen size at every zoom.
#include "editor/UBrimPageWorker.h"

#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimSelectFrame.h"
#include "editor/tools/UBrimLinks.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// Type IDs of the classes whose bars follow their own layout rules.
const QString ComboBoxTypeID = QStringLiteral("ComboBox");
const QString TopActionBarTypeID = QStringLiteral("Top ActionBar");

// The four edges must be exactly zero. A zero-sized area at (10, 10) does not count as empty,
// because its left edge is 10.
bool IsEmptyArea(const QRectF &ARect)
{
    return ARect.left() == 0 && ARect.top() == 0 && ARect.right() == 0 && ARect.bottom() == 0;
}

} // namespace

// Null stands for no active group, an empty selection or several selected components alike; the
// bar methods take it as nothing to do.
TBrimComponent *TBrimPageWorker::SingleSelectedCom() const
{
    if (!FActiveGroup || FActiveGroup->SelItems().size() != 1)
        return nullptr;
    return FActiveGroup->SelItems().first();
}

// Keeps the order in which CreateLinkDragButtonbars appended the bars, so that the layout can pair
// bar i with link i.
QList<TBrimLinkDragButtonBar *> TBrimPageWorker::LinkDragButtonbarList() const
{
    QList<TBrimLinkDragButtonBar *> bars;
    for (TControl *c : FLinkDragButtonbars)
        if (auto *bar = qobject_cast<TBrimLinkDragButtonBar *>(c))
            bars << bar;
    return bars;
}

void TBrimPageWorker::CreateLinkDragButtonbars()
{
    // Comes before the checks, so that selecting something without links still drops the bars of
    // the previous selection.
    RemoveLinkDragButtonbars();
    TBrimComponent *com = SingleSelectedCom();
    if (!com || !com->IsShow() || !FSelectFrame)
        return;
    TBrimLinks *links = com->LinkList();
    TInteractiveEntries *entries = com->EntryList();
    if (!links)
        return;
    for (int i = 0; i < links->Count(); ++i) {
        TBrimLink *link = links->Items[i];
        auto *bar = new TBrimLinkDragButtonBar(FSelectFrame, true, link->LinkType == ltPageLink, FCurrentPage);
        bar->SetParentControl(FSelectFrame);
        bar->SetVisible(false);
        bar->SetSourceCom(com);
        bar->SetLink(link);
        // Entries are matched to links by index; with three links and two entries the third bar
        // gets null.
        bar->SetInteractiveEntry(entries && i < entries->Count() ? entries->Items[i] : nullptr);
        FLinkDragButtonbars << bar;
    }
    if (!FLinkDragButtonbars.isEmpty()) {
        // The row flag has to be settled before the bars are shown, because the layout reads it to
        // choose the side each bar goes to.
        ResetLinkDragButtonbars(false);
        ShowLinkDragButtonbars();
    }
}

void TBrimPageWorker::ResetLinkDragButtonbars(bool AIsNeedDelay)
{
    TBrimComponent *com = SingleSelectedCom();
    if (!com)
        return;
    TBrimLinks *links = com->LinkList();
    const int count = links ? links->Count() : 0;
    // The else branch needs at least two links, which also guarantees that links is not null
    // there.
    if (count == 1 || com->TypeID() == ComboBoxTypeID || count == 0) {
        FIsAllLinkItemsHoriLayout = false;
    } else {
        // Tops are compared exactly: 10, 10, 10 make a row, while 10, 10, 12 do not.
        const qreal top = links->Items[0]->Area.Coords.top();
        FIsAllLinkItemsHoriLayout = true;
        for (int i = 1; i < count; ++i)
            if (links->Items[i]->Area.Coords.top() != top) {
                FIsAllLinkItemsHoriLayout = false;
                break;
            }
    }
    if (!AIsNeedDelay) {
        LayoutLinkDragButtonbars();
        return;
    }
    // The row flag is already updated at this point; only placing and showing wait for the event
    // loop. ShowLinkDragButtonbars does its own layout, so none is needed here.
    QTimer::singleShot(1, this, [self = QPointer<TBrimPageWorker>(this)] {
        if (self)
            self->ShowLinkDragButtonbars();
    });
}

void TBrimPageWorker::ShowLinkDragButtonbars()
{
    const QList<TBrimLinkDragButtonBar *> bars = LinkDragButtonbarList();
    // A single bar without a link stops the whole method before the layout, so the loops below can
    // use Link() unchecked.
    for (TBrimLinkDragButtonBar *bar : bars)
        if (!bar->Link())
            return;
    TBrimComponent *com = SingleSelectedCom();
    if (!com || bars.isEmpty())
        return;
    // Must run before the loop below: it computes the IsCanShow value of each placed bar, and its
    // own visibility setting is overruled there.
    LayoutLinkDragButtonbars();
    const bool isMaster = dynamic_cast<IBrimMasterInstance *>(com) != nullptr;
    for (TBrimLinkDragButtonBar *bar : bars)
        bar->SetVisible(bar->IsCanShow() && bar->Link()->Enabled && !isMaster);
}

void TBrimPageWorker::HideLinkDragButtonbars()
{
    const QList<TBrimLinkDragButtonBar *> bars = LinkDragButtonbarList();
    if (bars.isEmpty() || !bars.first()->Visible())
        return;
    if (FContent)
        FContent->Repaint();
    for (TBrimLinkDragButtonBar *bar : bars)
        bar->SetVisible(false);
}

void TBrimPageWorker::LayoutLinkDragButtonbars()
{
    TBrimComponent *com = SingleSelectedCom();
    if (!com)
        return;
    com->Repaint();
    TBrimLinks *links = com->LinkList();
    const QList<TBrimLinkDragButtonBar *> bars = LinkDragButtonbarList();
    const int linkCount = links ? links->Count() : 0;
    // Links may have been added or removed since the bars were made, so only the pairs that exist
    // on both sides are laid out.
    const int n = std::min(linkCount, static_cast<int>(bars.size()));
    for (int i = 0; i < n; ++i) {
        TBrimLinkDragButtonBar *bar = bars[i];
        TBrimLink *link = links->Items[i];
        // Links side by side leave little width, so their bars stand upright.
        bar->SetIsVertLayout(FIsAllLinkItemsHoriLayout);
        bar->SetVisible(link->Enabled);
        PlaceLinkDragButtonbar(bar, link, com, linkCount);
    }
}

void TBrimPageWorker::PlaceLinkDragButtonbar(TBrimLinkDragButtonBar *ABar, TBrimLink *ALink, TBrimComponent *ACom,
                                             int ALinkCount)
{
    // A zoom of zero or less would break the divisions below, so it counts as 1.
    const float s = FScaleValue > 0 ? FScaleValue : 1.0f;
    const QRectF a = ALink->Area.Coords;
    const float bw = ABar->Width();
    const float bh = ABar->Height();
    const float cw = ACom->Width();
    const float ch = ACom->Height();
    const bool oneLink = ALinkCount == 1;
    // At zoom 2 a bar 60 wide covers 30 component units and is still drawn 60 wide.
    ABar->SetScale(1 / s, 1 / s);

    // Row mode puts the bar above its link or below the component; otherwise it goes to the right
    // of the link or to the left of the component.
    const bool rowMode = ((FIsAllLinkItemsHoriLayout || oneLink) && !dynamic_cast<IAssistToolbarCom *>(ACom))
                         || ACom->TypeID() == TopActionBarTypeID;
    const QRectF visible = ScrollAreaAbsoluteClientRect();
    const QPointF comAbsolute = ACom->LocalToAbsolute(QPointF(0, 0));

    bool putBelow = false;
    bool putLeft = false;
    qreal y;
    if (rowMode) {
        // Absolute coordinates already include the zoom, so the bar height is not divided here.
        // With the visible top at 0, the component at 20 and a bar 24 high, 0 > -6 holds and the
        // bar goes below.
        bool noRoomAbove = visible.top() > comAbsolute.y() - 2 - bh;
        if (auto *rule = dynamic_cast<IInvalidDragButtonOverTopRule *>(ACom); rule && rule->IsInvalidDragButtonOverTop())
            noRoomAbove = false;
        putBelow = noRoomAbove;
        // Local coordinates need screen distances divided by the zoom: at zoom 2, an area top of
        // 40 and a bar 24 high give 40 - 13 = 27.
        y = noRoomAbove ? ch + 2 / s : a.top() - (bh + 2) / s;
    } else if (oneLink) {
        y = a.top();
    } else {
        y = a.top() + (a.height() - bh / s) / 2;
    }

    qreal x;
    if (!rowMode) {
        // The component width is scaled to absolute units. With the visible right edge at 500, x
        // 300, zoom 1.5, width 100 and a bar 60 wide, 300 + 150 + 6 + 60 = 516 does not fit, so
        // the bar goes left.
        bool noRoomRight = visible.right() < comAbsolute.x() + s * cw + 6 + bw;
        if (auto *rule = dynamic_cast<IInvalidDragButtonOverRightRule *>(ACom);
            rule && rule->IsInvalidDragButtonOverRight())
            noRoomRight = false;
        putLeft = noRoomRight;
        x = noRoomRight ? -(bw + 6) / s : a.right() + 6 / s;
    } else if (oneLink) {
        x = a.right() - (bw + 4) / s;
    } else {
        x = a.left() + (a.width() - bw / s) / 2;
    }
    ABar->SetPosition(QPointF(RoundHalfEven(x), RoundHalfEven(y)));

    // The bar's extent as drawn: it is scaled by 1 / zoom.
    const QRectF b(ABar->Position(), QSizeF(bw / s, bh / s));
    // With several links, a bar that would reach past the component's own extent stays hidden, as
    // for list rows cut off at the bottom. A single link is exempt, unless its area is empty.
    bool canShow;
    if (IsEmptyArea(a))
        canShow = false;
    else if (oneLink)
        canShow = true;
    else if (putLeft)
        canShow = ch >= b.bottom();
    else if (putBelow)
        canShow = cw >= b.right();
    else
        canShow = ch >= b.bottom() && cw >= a.right();
    ABar->SetIsCanShow(canShow);
}
