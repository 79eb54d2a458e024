/*
 * Lays out the tags of an icon group as a bar of clickable chips, with a menu for those that do
 * not fit. Rebuild makes the chips anew from the tag set whenever the set, width, height limit or
 * parent changes. A click checks a chip, whose OnCheckChange leads to TagCheckChange, which
 * unchecks the others and reports the tag through SelectTag and OnTagChange. A menu pick ends in
 * the same SelectTag. The chosen title is remembered, so that a rebuild can check the matching
 * chip again.
 */
#include "assets/icons/UIconTagsPanel.h"

#include "assets/icons/UIconPanelResources.h"
#include "libs/vxcoms/VXControls.h"
#include "resources/UAppRes.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// ---------------------------------------------------------------- chip

TBrimIconTag::TBrimIconTag(QWidget *AParent) : QWidget(AParent)
{
    resize(100, TBrimIconTagPanel::ChipHeight);
    setCursor(Qt::PointingHandCursor);
    FTextCtl = new QLabel(this);
    QFont f = FTextCtl->font();
    f.setPixelSize(12);
    f.setBold(false);
    f.setItalic(false);
    FTextCtl->setFont(f);
    FTextCtl->setWordWrap(false);
    FTextCtl->setAlignment(Qt::AlignCenter);
    QPalette pal = FTextCtl->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(0xFF000000));
    FTextCtl->setPalette(pal);
    // Without this the label would take the clicks on the text, and the chip would miss the
    // release.
    FTextCtl->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBrimIconTag::SetTagSource(TIconTagSource *AValue)
{
    FTagSource = AValue;
    FTextCtl->setText(AValue ? AValue->Title() : QString());
    FitToText();
}

void TBrimIconTag::SetExpandWidth(int AValue)
{
    FExpandWidth = AValue;
    FitToText();
}

void TBrimIconTag::FitToText()
{
    const int textWidth = FTextCtl->fontMetrics().horizontalAdvance(FTextCtl->text());
    FTextCtl->resize(textWidth, FTextCtl->fontMetrics().height());
    // The text is centred, so the extra width is shared by both sides: a text of 40 with an extra
    // width of 10 makes a chip 51 wide.
    resize(textWidth + FExpandWidth + 1, height());
}

void TBrimIconTag::SetIsChecked(bool AValue)
{
    // Only the step from unchecked to checked is reported. TagCheckChange can thus uncheck the
    // other chips without being called again, and a click on the checked chip does nothing.
    const bool becomes = AValue && !FIsChecked;
    FIsChecked = AValue;
    update();
    if (becomes && OnCheckChange)
        OnCheckChange(this);
}

void TBrimIconTag::paintEvent(QPaintEvent *)
{
    // The label is centred here: a chip cut short by the bar keeps its text
    // centred in what is left.
    FTextCtl->move((width() - FTextCtl->width()) / 2, (height() - FTextCtl->height()) / 2);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 3, 3);
    p.fillPath(path, Fill());
}

void TBrimIconTag::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    // Dragging off the chip before the release cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        SetIsChecked(true);
}

// ---------------------------------------------------------------- bar

TBrimIconTagPanel::TBrimIconTagPanel(QWidget *AOwner) : QWidget(AOwner)
{
    // Children are clipped to the bar: a chip is cut at its edge.
    FLastParent = parentWidget();
}

TBrimIconTagPanel::~TBrimIconTagPanel()
{
    // The chips go before the list that tracks them.
    FreeTags();
}

void TBrimIconTagPanel::SetIconTags(const std::shared_ptr<IIconTags> &AValue)
{
    FIconTags = AValue;
    Rebuild();
    if (!FIconTags)
        return;
    for (TBrimIconTag *tag : FTagList)
        if (tag->TagSource() == FIconTags->GetAll()) {
            // This replaces a choice that Rebuild may have restored by title. The loop must end
            // here, since a receiver of the change may rebuild the bar and alter FTagList.
            tag->SetIsChecked(true);
            break;
        }
}

void TBrimIconTagPanel::SetMaxHeight(int AValue)
{
    FMaxHeight = AValue;
    Rebuild();
}

// Gives nullptr when the current tag was picked from the more menu, because no chip is checked
// then.
TBrimIconTag *TBrimIconTagPanel::CheckedTag() const
{
    for (TBrimIconTag *tag : FTagList)
        if (tag->IsChecked())
            return tag;
    return nullptr;
}

void TBrimIconTagPanel::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The bar sets its own height after a layout; only a new width moves chips.
    if (e->size().width() != e->oldSize().width())
        Rebuild();
}

void TBrimIconTagPanel::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // Rebuild does nothing without a parent, so a bar filled before it had one gets its chips
    // here.
    if (e->type() == QEvent::ParentChange && parentWidget() != FLastParent) {
        FLastParent = parentWidget();
        Rebuild();
    }
}

TBrimIconTag *TBrimIconTagPanel::AddTag(TIconTagSource *ATag)
{
    auto *tag = new TBrimIconTag(this);
    tag->resize(100, ChipHeight);
    tag->SetExpandWidth(FIconTagExpandWidth);
    tag->SetTagSource(ATag);
    tag->OnCheckChange = [this](TBrimIconTag *ASender) { TagCheckChange(ASender); };
    // Rebuild also deletes single chips directly; this keeps them out of FTagList, so that its
    // last entry is the last chip placed.
    connect(tag, &QObject::destroyed, this, [this, tag] { FTagList.removeAll(tag); });
    FTagList.append(tag);
    tag->show();
    return tag;
}

void TBrimIconTagPanel::FreeTags()
{
    // The list is emptied before the deletes, so the destroyed handlers do not change the list
    // being walked.
    const QList<TBrimIconTag *> tags = FTagList;
    FTagList.clear();
    for (TBrimIconTag *tag : tags) {
        tag->OnCheckChange = nullptr;
        delete tag;
    }
}

void TBrimIconTagPanel::Rebuild()
{
    // FIsChanging stops a nested rebuild, which would delete chips that the outer one is still
    // placing.
    if (!FIconTags || !parentWidget() || FIsChanging)
        return;
    FIsChanging = true;
    FreeTags();
    const int barWidth = width();
    int x = FHoriInterval;
    int y = 0;
    int placed = 0;
    const QList<TIconTagSource *> &tags = FIconTags->GetTags();
    for (TIconTagSource *source : tags) {
        TBrimIconTag *tag = AddTag(source);
        const int w = tag->width();
        // A row is the last one when its top, the chip height and the gap together exceed
        // FMaxHeight. With chips 20 high, a gap of 4 and a limit of 40, the row at 0 gives 24 and
        // may wrap, while the row at 24 gives 48 and is the last.
        const int h = tag->height();
        // On the last row that may be used the chip must leave room for the
        // more button.
        if (FMaxHeight < h + y + FVertInterval && x + MoreButtonWidth + FHoriInterval + w > barWidth) {
            delete tag;
            break;
        }
        if (x + w > barWidth) {
            y += FVertInterval + h;
            x = FHoriInterval;
        }
        tag->move(x, y);
        x += w + FHoriInterval;
        ++placed;
    }
    if (placed < tags.size()) {
        CreateMoreButton();
        if (!FTagList.isEmpty()) {
            TBrimIconTag *last = FTagList.last();
            if (last->width() + x > barWidth) {
                // The last chip gets the width left before the button and one gap. In a bar 200
                // wide with a button of 20 and gaps of 4, a chip of 180 at x = 4 is cut to 172.
                const int cut = barWidth - last->x() - MoreButtonWidth - FHoriInterval;
                if (cut > 0) {
                    last->resize(cut, last->height());
                } else {
                    // No room left at all: its tag goes into the menu.
                    delete last;
                    --placed;
                }
            }
        }
        FSpeedButton->setGeometry(barWidth - MoreButtonWidth, y, MoreButtonWidth, ChipHeight);
        FSpeedButton->show();
        FSpeedButton->raise();
        FillMoreMenu(placed);
    } else if (FSpeedButton) {
        FSpeedButton->hide();
    }
    FMeasureHeight = FBottomMargin + y + 21;
    // Runs while FIsChanging is still set, because checking a chip can raise OnTagChange and its
    // receiver may ask for another rebuild. When the current tag is in the menu, no chip matches
    // and nothing is reported.
    CheckCurrentTag();
    FIsChanging = false;
    if (height() != FMeasureHeight)
        setFixedHeight(FMeasureHeight);
    if (OnMeasureChange)
        OnMeasureChange(this);
}

void TBrimIconTagPanel::CreateMoreButton()
{
    // The button is made once and kept; Rebuild hides it when all the tags fit.
    if (FSpeedButton)
        return;
    FSpeedButton = new TVXSpeedButton(this);
    FSpeedButton->setObjectName(QStringLiteral("Btn_IconTagMore"));
    if (const QImage *glyph = IconPanelPicture(QStringLiteral("IconTagMore")))
        FSpeedButton->SetBitmap(*glyph);
    FSpeedButton->SetBitmapSize(12);
    FSpeedButton->SetBorderVisible(false);
    connect(FSpeedButton, &QAbstractButton::clicked, this, [this] { MoreButtonClick(); });
}

void TBrimIconTagPanel::FillMoreMenu(int AFrom)
{
    if (!FPopupMenu) {
        FPopupMenu = new QMenu(this);
        FPopupMenu->setObjectName(QStringLiteral("Pop_IconTagMore"));
    }
    // Clearing also deletes the menu's old actions, and their connections go with them.
    FPopupMenu->clear();
    const QList<TIconTagSource *> &tags = FIconTags->GetTags();
    // AFrom is the number of chips placed, so with 12 tags and 9 chips the menu takes tags 9 to
    // 11, counted from 0.
    for (int i = AFrom; i < tags.size(); ++i) {
        QAction *item = FPopupMenu->addAction(tags[i]->Title());
        item->setCheckable(true);
        item->setData(QVariant::fromValue(static_cast<void *>(tags[i])));
        connect(item, &QAction::triggered, this, [this, item] { MoreMenuItemClick(item); });
    }
}

void TBrimIconTagPanel::CheckCurrentTag()
{
    // Compared by title and not by pointer, so the choice carries over to a new tag set that has
    // the same title.
    for (TBrimIconTag *tag : FTagList)
        if (tag->TagSource() && tag->TagSource()->Title() == FCurrentTagTitle) {
            tag->SetIsChecked(true);
            return;
        }
}

void TBrimIconTagPanel::UncheckMenuItems()
{
    if (FPopupMenu)
        for (QAction *item : FPopupMenu->actions())
            item->setChecked(false);
}

void TBrimIconTagPanel::SelectTag(TIconTagSource *ATag)
{
    if (!ATag)
        return;
    // Stored before the call, so that a rebuild started by the receiver already restores the new
    // choice.
    FCurrentTagTitle = ATag->Title();
    if (OnTagChange)
        OnTagChange(ATag);
}

void TBrimIconTagPanel::TagCheckChange(TBrimIconTag *ASender)
{
    if (ASender && ASender->IsChecked() && FTagList.contains(ASender)) {
        // The bar may be rebuilt by the receiver: take the others first.
        const QList<TBrimIconTag *> others = FTagList;
        for (TBrimIconTag *tag : others)
            if (tag != ASender)
                tag->SetIsChecked(false);
        SelectTag(ASender->TagSource());
    }
    // Chips and menu items share one selection, so checking a chip clears the marks in the menu.
    UncheckMenuItems();
}

void TBrimIconTagPanel::MoreButtonClick()
{
    if (!FPopupMenu || !FSpeedButton)
        return;
    FPopupMenu->popup(FSpeedButton->mapToGlobal(QPoint(0, FSpeedButton->height())));
}

void TBrimIconTagPanel::MoreMenuItemClick(QAction *AItem)
{
    if (!AItem || !FPopupMenu || !FPopupMenu->actions().contains(AItem))
        return;
    for (TBrimIconTag *tag : FTagList)
        tag->SetIsChecked(false);
    UncheckMenuItems();
    // Triggering a checkable action toggles it, so picking the marked item again would leave it
    // unmarked without this.
    AItem->setChecked(true);
    auto *tag = static_cast<TIconTagSource *>(AItem->data().value<void *>());
    // The item holds a bare pointer, which is used only if the present tag set still contains it.
    if (FIconTags && FIconTags->GetTags().contains(tag))
        SelectTag(tag);
}
