/*
 * Paints one member row from the item's data, without any child widgets. Drawing starts at both
 * ends: x moves right past the optional tick box and the avatar disc, while right moves left past
 * the optional role tag. The text gets what remains between them and is shortened with an ellipsis
 * when it does not fit.
 */
#include "UMemberItemDelegate.h"

#include "team/data/UEnterpriseUtils.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

TMemberItemDelegate::TMemberItemDelegate(const QString &AStyleLookup, QObject *AParent)
    : QStyledItemDelegate(AParent), FStyleLookup(AStyleLookup)
{
}

// An exact, case-sensitive comparison: any other style name, also an empty one, draws no box.
bool TMemberItemDelegate::IsCheckStyle(const QString &AStyleLookup)
{
    return AStyleLookup == QLatin1String("listboxitementerpriselibmember");
}

// The same size for each row, whatever its text; paint shortens the text to the real width.
QSize TMemberItemDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    Q_UNUSED(AOption)
    Q_UNUSED(AIndex)
    return QSize(200, 60);
}

void TMemberItemDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                const QModelIndex &AIndex) const
{
    // Pairs with the restore at the end, so pen, brush and font do not leak into the next row.
    APainter->save();
    const QRect r = AOption.rect;
    if (AOption.state & QStyle::State_Selected)
        APainter->fillRect(r, QColor(0xE8, 0xF1, 0xFC));
    else if (AOption.state & QStyle::State_MouseOver)
        APainter->fillRect(r, QColor(0xF5, 0xF5, 0xF5));
    int x = r.left() + 14;
    const int cy = r.center().y();
    APainter->setRenderHint(QPainter::Antialiasing);
    const QVariant own = AIndex.data(KStyleLookupRole);
    // A style set on the row decides alone, so it can also take the box away from a list that has
    // one.
    if (own.isValid() ? IsCheckStyle(own.toString()) : HasCheckPart()) {
        const QRect box(x, cy - 8, 16, 16);
        const bool on = AIndex.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        APainter->setPen(QColor(on ? 0x2F7BF5 : 0xB0B0B0));
        APainter->setBrush(on ? QColor(0x2F7BF5) : QColor(Qt::white));
        APainter->drawRoundedRect(box, 3, 3);
        if (on) {
            APainter->setPen(QPen(Qt::white, 2));
            APainter->drawPolyline(QPolygon({QPoint(box.left() + 4, cy), QPoint(box.left() + 7, cy + 3),
                                             QPoint(box.right() - 3, cy - 4)}));
        }
        // In a row starting at 0 the disc begins at 14 without the box and at 42 with it.
        x += 28;
    }
    // "colortag" and "indextag"
    const QColor color = AIndex.data(TMemberListBoxItem::rrAvatarColor).value<QColor>();
    const QRect disc(x, cy - 18, 36, 36);
    APainter->setPen(Qt::NoPen);
    // Rows without a valid colour get a grey disc.
    APainter->setBrush(color.isValid() ? color : QColor(0x9E9E9E));
    APainter->drawEllipse(disc);
    APainter->setPen(Qt::white);
    QFont f = AOption.font;
    f.setBold(true);
    APainter->setFont(f);
    APainter->drawText(disc, Qt::AlignCenter, AIndex.data(TMemberListBoxItem::rrAvatarLetter).toString());
    x = disc.right() + 12;
    // "role"
    const QString role = AIndex.data(TMemberListBoxItem::rrRoleText).toString();
    int right = r.right() - 14;
    APainter->setFont(AOption.font);
    if (!role.isEmpty()) {
        // The tag grows with its text, 8 pixels spare on each side: a text of 40 gives a tag of
        // 56.
        const int w = APainter->fontMetrics().horizontalAdvance(role) + 16;
        const QRect tag(right - w, cy - 11, w, 22);
        APainter->setPen(QColor(0x2F7BF5));
        APainter->setBrush(QColor(0xE8, 0xF1, 0xFC));
        APainter->drawRoundedRect(tag, 11, 11);
        APainter->drawText(tag, Qt::AlignCenter, role);
        right = tag.left() - 10;
    }
    // "text"
    APainter->setPen(QColor(0x333333));
    // A long role in a narrow row could push right past x; the width then stops at 0 and not
    // below.
    const QRect textRect(x, r.top(), qMax(0, right - x), r.height());
    APainter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                       APainter->fontMetrics().elidedText(AIndex.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                          textRect.width()));
    APainter->restore();
}
