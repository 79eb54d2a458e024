/*
 * Paints the rows of a revision list and turns clicks on their buttons into calls of the handlers
 * kept on the row's item. The item holds the data, the selection flag and the label widths; the
 * delegate finds it through ItemOf and reads them from there. Painting, clicks and hover hints all
 * take their rectangles from ElementRect, so what is drawn and what reacts stay in step. A click
 * needs a press and a release on the same button of the same row, and the delegate remembers the
 * press in between. Rows of another item type go to QStyledItemDelegate.
 */
#include "team/sync/FrameRevisionItemRender.h"

#include "pcommon/language/UMessageID.h"
#include "resources/UUiPictures.h"
#include "libs/vxlib/kit/UBrimHints.h"

#include <QHelpEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>

namespace {

QString RevisionRowText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

constexpr int RevisionButtonSize = 22;
constexpr int RevisionButtonGap = 6;

} // namespace

// ---------------------------------------------------------------- item

THistoryVersionListBoxItem::THistoryVersionListBoxItem(QListWidget *AList) : QListWidgetItem(AList, UserType + 1)
{
    setSizeHint(QSize(0, ItemHeight));
}

void THistoryVersionListBoxItem::SetHistoryVersion(const TProjectHistoryVersionInfo &AValue)
{
    FHistoryVersion = AValue;
    setText(VersionText());
    setToolTip(QString());
}

void THistoryVersionListBoxItem::DoSetIsSelected(bool AValue)
{
    if (FIsSelected == AValue)
        return;
    // The flag has to change before setData, because the repaint that follows reads IsSelected()
    // for the background and the buttons.
    FIsSelected = AValue;
    // Only the model's data change makes the view paint the row again.
    setData(Qt::UserRole + 7, AValue);
}

void THistoryVersionListBoxItem::SetColumnWidth(const QList<int> &AWidths)
{
    // Widths come in as version, owner, date; a fourth one is ignored, since the comment takes the
    // space left over. With 100, 120, 160 the labels get 90, 110 and 150, and a width below the
    // margins gives 0. A list shorter than three leaves the remaining labels as they were.
    for (int i = 0; i < AWidths.size() && i < 3; ++i)
        FLabelWidth[i] = qMax(0, AWidths[i] - LabelMarginLeft - LabelMarginRight);
    setData(Qt::UserRole + 8, AWidths.isEmpty() ? 0 : AWidths.first());
}

QString THistoryVersionListBoxItem::VersionText() const { return QString::number(FHistoryVersion.Version); }

QString THistoryVersionListBoxItem::DateText() const
{
    if (!FHistoryVersion.SyncTime.isValid())
        return QString();
    return FHistoryVersion.SyncTime.toLocalTime().toString(QStringLiteral("MM/dd/yyyy hh:mm"));
}

QString THistoryVersionListBoxItem::CommentText() const
{
    // Works on a copy, so the stored comment keeps its line breaks. Both characters are dropped
    // with nothing put in their place: "a\r\nb" gives "ab".
    QString text = FHistoryVersion.Comments;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// ---------------------------------------------------------------- renderer

TFrameHistoryItemRender::TFrameHistoryItemRender(QListWidget *AList) : QStyledItemDelegate(AList), FList(AList) {}

QString TFrameHistoryItemRender::DownloadHint()
{
    return RevisionRowText(msgEnterpriseProjectHistoryRevert, "Export to BL file");
}

QString TFrameHistoryItemRender::CopyHint() { return RevisionRowText(msgCopy, "Copy"); }

QRect TFrameHistoryItemRender::ElementRect(const THistoryVersionListBoxItem &AItem, const QString &AElement,
                                           const QRect &ARow)
{
    using I = THistoryVersionListBoxItem;
    const int top = ARow.top();
    const int h = ARow.height();
    // Visual order: version, date, owner, comment; buttons at the far right.
    const int versionCell = AItem.LabelWidth(0) + I::LabelMarginLeft + I::LabelMarginRight;
    // The index follows FLabelWidth, where the owner is 1 and the date 2, although the date is
    // drawn before the owner.
    const int dateCell = AItem.LabelWidth(2) + I::LabelMarginLeft + I::LabelMarginRight;
    const int ownerCell = AItem.LabelWidth(1) + I::LabelMarginLeft + I::LabelMarginRight;
    // QRect::right() is the last pixel inside, hence the + 1. In a row from x 0 to 599 the
    // download cell covers 572 to 599 and its button 572 to 593, which leaves a gap of 6 at the
    // edge; the copy cell covers 544 to 571.
    const QRect layDownload(ARow.right() - RevisionButtonGap - RevisionButtonSize + 1, top,
                            RevisionButtonSize + RevisionButtonGap, h);
    const QRect layCopy(layDownload.left() - RevisionButtonSize - RevisionButtonGap, top,
                        RevisionButtonSize + RevisionButtonGap, h);
    const auto button = [&](const QRect &ALay) {
        return QRect(ALay.left(), top + (h - RevisionButtonSize) / 2, RevisionButtonSize, RevisionButtonSize);
    };
    int x = ARow.left();
    if (AElement == QLatin1String("Lab_Version"))
        return QRect(x + I::LabelMarginLeft, top, AItem.LabelWidth(0), h);
    x += versionCell;
    if (AElement == QLatin1String("Lab_Date"))
        return QRect(x + I::LabelMarginLeft, top, AItem.LabelWidth(2), h);
    x += dateCell;
    if (AElement == QLatin1String("Lab_Owner"))
        return QRect(x + I::LabelMarginLeft, top, AItem.LabelWidth(1), h);
    x += ownerCell;
    if (AElement == QLatin1String("Lab_Comment")) {
        // Room for the download button is kept even while it is hidden, so the text gets shorter
        // only where the copy button shows. With the default widths in a row 600 wide the comment
        // is 572 - 380 - 10 = 182 wide, or 154 beside the copy button. qMax keeps a narrow row
        // from giving a negative width.
        int right = layDownload.left();
        if (AItem.IsCopyVisible())
            right = layCopy.left();
        return QRect(x + I::LabelMarginLeft, top, qMax(0, right - x - I::LabelMarginLeft - I::LabelMarginRight), h);
    }
    if (AElement == QLatin1String("Lay_Download"))
        return AItem.IsDownloadVisible() ? layDownload : QRect();
    if (AElement == QLatin1String("Btn_Download"))
        return AItem.IsDownloadVisible() ? button(layDownload) : QRect();
    if (AElement == QLatin1String("Lay_Copy"))
        return AItem.IsCopyVisible() ? layCopy : QRect();
    if (AElement == QLatin1String("Btn_Copy"))
        return AItem.IsCopyVisible() ? button(layCopy) : QRect();
    return {};
}

THistoryVersionListBoxItem *TFrameHistoryItemRender::ItemOf(const QModelIndex &AIndex) const
{
    if (!FList || !AIndex.isValid())
        return nullptr;
    QListWidgetItem *item = FList->item(AIndex.row());
    // The cast is valid only for items built with type UserType + 1, which the constructor of
    // THistoryVersionListBoxItem passes to its base; anything else counts as no revision row.
    return item && item->type() == QListWidgetItem::UserType + 1 ? static_cast<THistoryVersionListBoxItem *>(item)
                                                                  : nullptr;
}

void TFrameHistoryItemRender::paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                    const QModelIndex &AIndex) const
{
    const THistoryVersionListBoxItem *item = ItemOf(AIndex);
    if (!item) {
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
        return;
    }
    APainter->save();
    const QRect row = AOption.rect;
    QColor back(Qt::white);
    if (item->IsSelected())
        back = QColor(0xFD, 0xEC, 0xEC);
    else if (AOption.state & QStyle::State_MouseOver)
        back = QColor(0xF5, 0xF5, 0xF5);
    APainter->fillRect(row, back);
    APainter->setPen(QColor(0xEE, 0xEE, 0xEE));
    APainter->drawLine(row.bottomLeft(), row.bottomRight());
    APainter->setFont(AOption.font);
    APainter->setPen(QColor(0x33, 0x33, 0x33));
    const QFontMetrics fm(AOption.font);
    const auto label = [&](const QString &AName, const QString &AText) {
        const QRect r = ElementRect(*item, AName, row);
        APainter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                           fm.elidedText(AText, Qt::ElideRight, r.width()));
    };
    label(QStringLiteral("Lab_Version"), item->VersionText());
    label(QStringLiteral("Lab_Date"), item->DateText());
    label(QStringLiteral("Lab_Owner"), item->OwnerText());
    label(QStringLiteral("Lab_Comment"), item->CommentText());
    const qreal dpr = APainter->device() ? APainter->device()->devicePixelRatioF() : 1.0;
    const auto button = [&](const QString &AName, const QString &APicture) {
        const QRect r = ElementRect(*item, AName, row);
        // A hidden button has an empty rectangle, and this test is what keeps it from being drawn.
        if (r.isEmpty())
            return;
        const QImage image = UiPicture(APicture, 16, QColor(0x60, 0x60, 0x60), dpr);
        // center() rounds down: a button from 572 to 593 has its centre at 582, so the icon runs
        // from 575 to 590, 3 pixels in from either side. The image is scaled into this rectangle
        // whatever its own pixel size.
        const QRect icon(r.center().x() - 7, r.center().y() - 7, 16, 16);
        APainter->drawImage(icon, image);
    };
    button(QStringLiteral("Btn_Download"), QStringLiteral("export_bl"));
    button(QStringLiteral("Btn_Copy"), QStringLiteral("copy"));
    APainter->restore();
}

QSize TFrameHistoryItemRender::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    Q_UNUSED(AIndex);
    return {AOption.rect.width(), THistoryVersionListBoxItem::ItemHeight};
}

bool TFrameHistoryItemRender::editorEvent(QEvent *AEvent, QAbstractItemModel *AModel,
                                          const QStyleOptionViewItem &AOption, const QModelIndex &AIndex)
{
    THistoryVersionListBoxItem *item = ItemOf(AIndex);
    if (!item || (AEvent->type() != QEvent::MouseButtonPress && AEvent->type() != QEvent::MouseButtonRelease))
        return QStyledItemDelegate::editorEvent(AEvent, AModel, AOption, AIndex);
    auto *mouse = static_cast<QMouseEvent *>(AEvent);
    if (mouse->button() != Qt::LeftButton)
        return QStyledItemDelegate::editorEvent(AEvent, AModel, AOption, AIndex);
    const QPoint p = mouse->position().toPoint();
    QString hit;
    // Hidden buttons have empty rectangles that contain no point, and the two shown ones do not
    // overlap, so at most one name matches.
    for (const QString &name : {QStringLiteral("Btn_Download"), QStringLiteral("Btn_Copy")})
        if (ElementRect(*item, name, AOption.rect).contains(p))
            hit = name;
    if (AEvent->type() == QEvent::MouseButtonPress) {
        // Only a button that was shown when the press came counts.
        FPressedIndex = hit.isEmpty() ? QPersistentModelIndex() : QPersistentModelIndex(AIndex);
        FPressedButton = hit;
        return false;
    }
    // A press on an unselected row finds no button and stores an empty name. If that press selects
    // the row, the release over the button that has just appeared is therefore no click.
    const bool click = !hit.isEmpty() && hit == FPressedButton && FPressedIndex == AIndex;
    // Cleared whether or not the release matched, and before a handler runs, so one press gives at
    // most one click.
    FPressedIndex = QPersistentModelIndex();
    FPressedButton.clear();
    if (!click)
        return false;
    // A copy, so the handler's argument stays the same even if the handler sets a new revision on
    // the item.
    const TProjectHistoryVersionInfo info = item->HistoryVersion();
    if (hit == QLatin1String("Btn_Download")) {
        if (item->OnDownload)
            item->OnDownload(info);
    } else if (item->OnPreview) {
        item->OnPreview(info);
    }
    return true;
}

bool TFrameHistoryItemRender::helpEvent(QHelpEvent *AEvent, QAbstractItemView *AView,
                                        const QStyleOptionViewItem &AOption, const QModelIndex &AIndex)
{
    const THistoryVersionListBoxItem *item = ItemOf(AIndex);
    // A tooltip event on a revision row counts as handled even beside the buttons, so the base
    // class shows no tooltip of its own there.
    if (item && AEvent->type() == QEvent::ToolTip) {
        const QPoint p = AEvent->pos();
        const QRect download = ElementRect(*item, QStringLiteral("Btn_Download"), AOption.rect);
        const QRect copy = ElementRect(*item, QStringLiteral("Btn_Copy"), AOption.rect);
        if (download.contains(p))
            HintManager()->ShowHintAt(AView->viewport(), download, DownloadHint());
        else if (copy.contains(p))
            HintManager()->ShowHintAt(AView->viewport(), copy, CopyHint());
        return true;
    }
    return QStyledItemDelegate::helpEvent(AEvent, AView, AOption, AIndex);
}
