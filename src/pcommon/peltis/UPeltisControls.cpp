/*
 * Shows a tree of projects as nested row widgets in a drop-down. SetItems makes a row for each
 * top-level project and SetData makes the rows of a set below it, so the widgets mirror the tree.
 * Clicks reach a row through its event filter: the arrow of a set flips Collapse and has the box
 * laid out again, while a project goes through ItemClicked to SetSelected and then OnChange. The
 * open state lives in the projects themselves and the layout methods read it, so a change to
 * Collapse shows only after LayoutItems has run.
 */
#include "pcommon/peltis/UPeltisControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

namespace {
const QColor KPeltisTextColor(0x1A, 0x1A, 0x1A);
const QColor KPeltisMarkColor(0x41, 0xC7, 0xD6);
} // namespace

// ---------------------------------------------------------------- arrow

TPeltisArrow::TPeltisArrow(QWidget *AParent) : QWidget(AParent)
{
    setFixedWidth(20);
}

void TPeltisArrow::SetShape(TShape AShape)
{
    FShape = AShape;
    update();
}

void TPeltisArrow::paintEvent(QPaintEvent *)
{
    QPainterPath path;
    if (FShape == asDown) { // "M0 1 L8 1 L4 7Z"
        path.moveTo(0, 1);
        path.lineTo(8, 1);
        path.lineTo(4, 7);
    } else { // "M1 0 L7 4 L1 8Z"
        path.moveTo(1, 0);
        path.lineTo(7, 4);
        path.lineTo(1, 8);
    }
    path.closeSubpath();
    // An 8 by 8 figure in the middle of the button.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The division drops fractions: a button 20 wide and 26 high moves the figure by 6 and 9.
    p.translate((width() - 8) / 2, (height() - 8) / 2);
    p.fillPath(path, KPeltisTextColor);
}

// ---------------------------------------------------------------- row

TProjectComboBoxItem::TProjectComboBoxItem(TProjectComboBox *ABox, QWidget *AParent)
    : QWidget(AParent), FListBox(ABox)
{
    FTitle = new QWidget(this);
    FTitle->setObjectName(QStringLiteral("Title"));
    FTitle->setAutoFillBackground(true);
    FTitle->setAttribute(Qt::WA_Hover);
    FTitle->installEventFilter(this);
    auto *row = new QHBoxLayout(FTitle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    FLabel = new QLabel(FTitle);
    FLabel->setContentsMargins(5, 0, 5, 0);
    FLabel->setStyleSheet(QStringLiteral("color: #1A1A1A"));
    // The label lets the mouse through, so a click on the name arrives at FTitle, which the filter
    // watches.
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FArrow = new TPeltisArrow(FTitle);
    FButton = FArrow;
    FButton->setObjectName(QStringLiteral("ArrowButton"));
    FButton->setCursor(Qt::PointingHandCursor);
    FButton->installEventFilter(this);
    row->addWidget(FLabel, 1);
    row->addWidget(FButton);
    FButton->setVisible(false);
    FContent = new QWidget(this);
    FContent->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    SetIsHoverOrSelect(false);
}

void TProjectComboBoxItem::SetIsHoverOrSelect(bool AValue)
{
    FIsHoverOrSelect = AValue;
    QPalette pal = FTitle->palette();
    pal.setColor(QPalette::Window, AValue ? KPeltisMarkColor : QColor(Qt::transparent));
    FTitle->setPalette(pal);
}

void TProjectComboBoxItem::SetData(TPeltisBlProject *AData)
{
    FData = AData;
    // Old child rows go first, so the method can be called again for other data.
    qDeleteAll(FItemList);
    FItemList.clear();
    if (!FData)
        return;
    const int h = FListBox->ItemHeight();
    const QString name = FData->Name;
    // The name is cut for the row's present width: 200 wide leaves 170 pixels, and 40 is the
    // least. The tool tip keeps the full name.
    FLabel->setText(FLabel->fontMetrics().elidedText(name, Qt::ElideRight, std::max(40, width() - 30)));
    FLabel->setToolTip(name);
    FButton->setVisible(FData->IsAppSet);
    if (FData->IsAppSet) {
        int y = 0;
        for (TPeltisBlProject *child : FData->AppSets) {
            auto *item = new TProjectComboBoxItem(FListBox, FContent);
            // Child rows all start at 0 and indent only their label, so rows of a nested set get
            // the same 20 and no more.
            item->FLabel->setContentsMargins(20, 0, 5, 0);
            item->SetData(child);
            item->move(0, y);
            y += h;
            FItemList.append(item);
        }
    }
    DrawArrow();
    SizeItem();
}

void TProjectComboBoxItem::DrawArrow()
{
    FArrow->SetShape(FData && FData->IsAppSet && FData->Collapse ? TPeltisArrow::asRight : TPeltisArrow::asDown);
}

// Works from the leaves up: each child sizes itself first, because its height decides where the
// next one starts. With a row height of 26, an open set of three projects becomes 26 + 78 = 104
// high, a closed one stays at 26.
void TProjectComboBoxItem::SizeItem()
{
    const int h = FListBox->ItemHeight();
    const bool open = FData && FData->IsAppSet && !FData->Collapse;
    FContent->setVisible(open);
    int height = h;
    int y = 0;
    for (TProjectComboBoxItem *item : FItemList) {
        item->SizeItem();
        item->setGeometry(0, y, width(), item->height());
        y += item->height();
    }
    if (open)
        height += y;
    resize(width(), height);
    FTitle->setGeometry(0, 0, width(), h);
    FContent->setGeometry(0, h, width(), y);
    DrawArrow();
}

// Handles hover and clicks for the title and for the arrow inside it. A handled click returns
// true, so a release on the arrow does not travel on to the title.
bool TProjectComboBoxItem::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject != FTitle && AObject != FButton)
        return QWidget::eventFilter(AObject, AEvent);
    switch (AEvent->type()) {
    case QEvent::Enter:
        SetIsHoverOrSelect(true);
        break;
    case QEvent::Leave:
        // Leaving must not wipe the mark of the chosen project, so the row stays marked when its
        // ID is the selected one.
        SetIsHoverOrSelect(FData && FListBox->Selected() && FListBox->Selected()->ID == FData->ID);
        break;
    case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent *>(AEvent)->button() != Qt::LeftButton || !FData)
            break;
        if (AObject == FButton && FData->IsAppSet) {
            FData->Collapse = !FData->Collapse;
            SizeItem();
            // The new height shifts the rows below and may change the need for a scroll bar, so
            // the whole box is laid out again.
            FListBox->LayoutItems();
            return true;
        }
        // A click on a set's title matches neither case, which keeps sets from being chosen.
        if (AObject == FTitle && !FData->IsAppSet) {
            SetIsHoverOrSelect(true);
            FListBox->ItemClicked(this);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(AObject, AEvent);
}

// ---------------------------------------------------------------- box

TProjectComboBox::TProjectComboBox(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("ProjectComboBox"));
    setMinimumHeight(26);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    FText = new QLabel(this);
    FText->setContentsMargins(5, 0, 5, 0);
    FText->setStyleSheet(QStringLiteral("color: #1A1A1A"));
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    FArrow = new TPeltisArrow(this);
    FButton = FArrow;
    FButton->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(FText, 1);
    row->addWidget(FButton);

    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setObjectName(QStringLiteral("ProjectPopup"));
    // Fill F0F0F0, border C7C7C7.
    FPopup->setAutoFillBackground(true);
    QPalette popupPalette = FPopup->palette();
    popupPalette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    popupPalette.setColor(QPalette::WindowText, QColor(0xC7, 0xC7, 0xC7));
    FPopup->setPalette(popupPalette);
    // No frame: the rows fill the drop-down's whole height.
    FPopup->setFrameShape(QFrame::NoFrame);
    auto *popupLayout = new QHBoxLayout(FPopup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    FScrollBox = new QScrollArea(FPopup);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area leaves the size of FListBox alone; LayoutItems sets it.
    FScrollBox->setWidgetResizable(false);
    FListBox = new QWidget;
    FListBox->setObjectName(QStringLiteral("ProjectRows"));
    FScrollBox->setWidget(FListBox);
    popupLayout->addWidget(FScrollBox);
}

TProjectComboBox::~TProjectComboBox() = default;

void TProjectComboBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    p.setPen(QColor(0x99, 0x99, 0x99));
    // With a one-pixel pen drawRect reaches one pixel past the given width and height, so the
    // rectangle is made smaller to keep the right and bottom lines inside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TProjectComboBox::SetItems(const QList<TPeltisBlProject *> &AItems)
{
    // Deletes the row widgets only, not the projects they point to.
    qDeleteAll(FListItems);
    FListItems.clear();
    FItems = AItems;
    // The old choice may be gone with its list.
    FSelected = nullptr;
    FText->clear();
    for (TPeltisBlProject *p : FItems) {
        auto *item = new TProjectComboBoxItem(this, FListBox);
        // The width has to be there before SetData, which cuts the name to fit it.
        item->resize(std::max(width(), 100), FItemHeight);
        item->SetData(p);
        item->show();
        FListItems.append(item);
    }
    LayoutItems();
}

void TProjectComboBox::SetItemHeight(int AValue)
{
    FItemHeight = AValue;
    LayoutItems();
}

// Example: two projects and an open set of three give 2 + 1 + 3 = 6 rows; with the set closed, 3.
int TProjectComboBox::VisibleRowCount() const
{
    // Sets may nest: an open set counts the rows below it, open sets inside included.
    std::function<int(const QList<TProjectComboBoxItem *> &)> count = [&count](const QList<TProjectComboBoxItem *> &AItems) {
        int rows = 0;
        for (TProjectComboBoxItem *item : AItems) {
            ++rows;
            if (item->Data() && item->Data()->IsAppSet && !item->Data()->Collapse)
                rows += count(item->ItemList());
        }
        return rows;
    };
    return count(FListItems);
}

void TProjectComboBox::LayoutItems()
{
    // The rows take the drop-down's width, less the scroll bar when it scrolls.
    const bool scrolls = VisibleRowCount() > MaxRowCount;
    FScrollBox->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int w = std::max(1, width() - (scrolls ? FScrollBox->verticalScrollBar()->sizeHint().width() : 0));
    int y = 0;
    for (TProjectComboBoxItem *item : FListItems) {
        item->resize(w, item->height());
        item->SizeItem();
        item->move(0, y);
        y += item->height();
    }
    FListBox->resize(w, y);
    UpdatePopupSize();
}

void TProjectComboBox::UpdatePopupSize()
{
    const int rows = std::min(VisibleRowCount(), MaxRowCount);
    // Rows past the eighth are reached by scrolling: nine rows of 26 give a height of 208, not
    // 234.
    FPopup->resize(width(), rows * FItemHeight);
}

void TProjectComboBox::TogglePopup()
{
    if (FPopup->isVisible()) {
        FPopup->hide();
        return;
    }
    LayoutItems();
    // The drop-down is a window of its own and needs screen coordinates.
    FPopup->move(mapToGlobal(QPoint(0, height())));
    FPopup->show();
    LayoutItems();
}

void TProjectComboBox::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        TogglePopup();
}

// SetSelected itself stays silent; OnChange is called here, after a user's click, so code can set
// a choice without starting a project switch.
void TProjectComboBox::ItemClicked(TProjectComboBoxItem *AItem)
{
    FPopup->hide();
    SetSelected(AItem->Data());
    if (OnChange)
        OnChange();
}

void TProjectComboBox::SetSelected(TPeltisBlProject *AProject)
{
    FSelected = AProject;
    FText->setText(AProject ? AProject->Name : QString());
    // Marks the row of the project; every set on the way to it opens.
    std::function<bool(const QList<TProjectComboBoxItem *> &)> mark = [&mark, AProject](const QList<TProjectComboBoxItem *> &AItems) {
        bool found = false;
        for (TProjectComboBoxItem *item : AItems) {
            TPeltisBlProject *d = item->Data();
            if (!d)
                continue;
            const bool marked = !d->IsAppSet && d == AProject;
            item->SetIsHoverOrSelect(marked);
            // The search goes on after a hit, because the other rows must lose their old mark.
            // Collapse is cleared while the recursion returns, which opens the sets from the
            // inside out.
            if (d->IsAppSet && mark(item->ItemList()))
                d->Collapse = false, found = true;
            found = found || marked;
        }
        return found;
    };
    mark(FListItems);
    LayoutItems();
}
