/*
 * Draws platform tiles and keeps one of them selected. A tile reports clicks and hovering through
 * callbacks that AddItem sets; a click leads to SetSelectedIndex, which refreshes the tiles and
 * then tells OnSelectedChange. SetContent must come before AddItem. A tile's index is also its
 * TBrimPlatform value, so tiles have to be added in the order of that enum.
 */
#include "UBrimPlatformTiles.h"

#include "talvik/TalvikError.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

TPlatformItem::TPlatformItem(QWidget *AParent) : QFrame(AParent)
{
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(0);
    FImage = new QLabel(this);
    FImage->setAlignment(Qt::AlignCenter);
    // Lets clicks on the picture reach the tile, whose own handler reports them.
    FImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLab = new QLabel(this);
    FLab->setObjectName(QStringLiteral("Lab_Title"));
    FLab->setFixedHeight(24);
    FLab->setAlignment(Qt::AlignCenter);
    FLab->setWordWrap(true);
    FLab->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(FImage, 1);
    layout->addWidget(FLab);
}

void TPlatformItem::SetImage(const QImage &AImage)
{
    FImage->setPixmap(QPixmap::fromImage(AImage));
}

void TPlatformItem::SetTitle(const QString &ATitle)
{
    FLab->setText(ATitle);
}

QString TPlatformItem::Title() const
{
    return FLab->text();
}

void TPlatformItem::SetFill(QRgb AValue)
{
    FFill = AValue;
    update();
}

void TPlatformItem::SetSelected(bool AValue)
{
    FSelected = AValue;
    SetFill(AValue ? 0xFF41C7D6 : 0x00000000);
    if (AValue)
        setFocus();
}

void TPlatformItem::mouseReleaseEvent(QMouseEvent *e)
{
    QFrame::mouseReleaseEvent(e);
    // A press that is dragged off the tile before the release does not count as a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnMouseUp)
        OnMouseUp(this);
}

void TPlatformItem::enterEvent(QEnterEvent *e)
{
    QFrame::enterEvent(e);
    if (OnHover)
        OnHover(this, true);
}

void TPlatformItem::leaveEvent(QEvent *e)
{
    QFrame::leaveEvent(e);
    if (OnHover)
        OnHover(this, false);
}

void TPlatformItem::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    // Painted before the base class so that the frame lies on top; a fill with zero alpha leaves
    // the background as it is.
    p.fillRect(rect(), QColor::fromRgba(FFill));
    QFrame::paintEvent(e);
}

TPlatformItemGroup::~TPlatformItemGroup()
{
    // The content widget is the tiles' parent and may have deleted them already; the pointers are
    // then null and the delete does nothing.
    for (const QPointer<TPlatformItem> &item : FItems)
        delete item.data();
}

TPlatformItem *TPlatformItemGroup::AddItem(const QImage &AImage, const QString &ATitle, int ARow, int ACol)
{
    if (!FContent)
        throw ETalvikError(QStringLiteral("Miss Layout!"));
    auto *item = new TPlatformItem(FContent);
    // Cells are 124 by 140 with a gap of 20 between tiles: row 1, column 2 lands at x 258, y 160.
    item->setGeometry(10 + 124 * ACol, 20 + 140 * ARow, 104, 120);
    item->SetImage(AImage);
    item->SetTitle(ATitle);
    item->OnMouseUp = [this](TPlatformItem *AItem) { SetSelectedIndex(int(FItems.indexOf(AItem))); };
    item->OnHover = [](TPlatformItem *AItem, bool AEnter) {
        // The selected tile keeps its fill while the mouse passes over it.
        if (!AItem->Selected())
            AItem->SetFill(AEnter ? 0xFFBEEDF3 : 0x00000000);
    };
    item->show();
    FItems.append(item);
    return item;
}

void TPlatformItemGroup::RefreshContent(int AItemWidth)
{
    if (!FContent || FItems.isEmpty())
        return;
    const double step = double(FContent->width()) / FItems.size();
    double x = 0;
    for (const QPointer<TPlatformItem> &item : FItems) {
        if (item)
            item->setGeometry(int(x), 0, AItemWidth, FContent->height());
        // For three tiles over 500 pixels the step is 166.67, giving x = 0, 167 and 334. A
        // destroyed tile still takes up its slot.
        x = std::round(x + step);
    }
}

void TPlatformItemGroup::SetSelectedIndex(int AValue)
{
    const int old = FSelectedIndex;
    // Stored before the callback, which therefore sees the new index. A value that matches no
    // tile, such as -1, deselects them all, and choosing the same index again still reports.
    FSelectedIndex = AValue;
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i])
            FItems[i]->SetSelected(i == AValue);
    if (OnSelectedChange)
        OnSelectedChange(this, AValue, old);
}

TBrimPlatform TPlatformItemGroup::GetBrimPlatform() const
{
    if (FSelectedIndex == -1)
        throw ETalvikError(QStringLiteral("SelectedIndex Error"));
    return TBrimPlatform(FSelectedIndex);
}
