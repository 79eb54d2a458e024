/*
 * Shows a floating bar of buttons, a list box and a colour swatch beside the single selected
 * component of a page and passes the user's choices to it. Refresh asks the component which
 * actions it offers, shows the matching controls with its current values, sizes the bar and then
 * places it. A click, pick, typed text or colour goes the other way, through ExecuteAction into
 * the component and on to the OnActionExecute listener. Each control carries its action kind as
 * item data, which ties control, table row and action together. Controls are created once and
 * afterwards only shown, hidden, reordered and filled.
 */
#include "editor/tools/UComAssistToolbar.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppRes.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "libs/vxlib/USysUtils.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScopeGuard>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The tag of an item: the action kind of its row.
constexpr int KindKey = 0x41535354;

// Takes the scene's first view. The result is null while the item is in no scene or the scene has
// no view, so callers must cope without one.
QGraphicsView *ViewOf(const QGraphicsItem *AItem)
{
    QGraphicsScene *scene = AItem ? AItem->scene() : nullptr;
    if (!scene || scene->views().isEmpty())
        return nullptr;
    return scene->views().first();
}

} // namespace

// The glyphs live in this library's resources; they must be registered
// outside any namespace.
static void InitAssistResources()
{
    // The initialiser of a function-local static runs once, so building several toolbars registers
    // the resources a single time.
    static const bool done = [] {
        BRIM_INIT_RESOURCE(AssistToolbarRes);
        return true;
    }();
    Q_UNUSED(done);
}

// ---------------------------------------------------------------- toolbar

TCustomToolBar::TCustomToolBar(TControl *AOwner) : TControl(AOwner)
{
    SetHeight(DefaultHeight);
    SetPadding(QMarginsF(DefaultPadding, DefaultPadding, DefaultPadding, DefaultPadding));
}

TCustomToolBar::~TCustomToolBar()
{
    // The list holds plain pointers; clearing it deletes no child.
    FControlList.clear();
}

void TCustomToolBar::SetChildLayout(TChildLayout AValue)
{
    FChildLayout = AValue;
    MeasureSize();
}

void TCustomToolBar::SetItemGap(float AValue)
{
    FItemGap = AValue;
    MeasureSize();
}

void TCustomToolBar::SetFillColor(quint32 AValue)
{
    FFillColor = AValue;
    Repaint();
}

void TCustomToolBar::SetStroke(quint32 AColor, float AThickness)
{
    FStrokeColor = AColor;
    FStrokeThickness = AThickness;
    Repaint();
}

// Lays the visible items out in list order and fits the bar around them. With padding 3, gap 4 and
// two items 18 wide, the items stand at 3 and 25 and the bar is 46 wide: the gap after the last
// item does not count. With nothing visible the extent is 0. itemChange only keeps the list, so
// whoever adds, shows or hides items calls this afterwards.
void TCustomToolBar::MeasureSize()
{
    const bool hori = FChildLayout == TChildLayout::Horizontal;
    const QMarginsF pad = Padding();
    const float inner = DefaultHeight - static_cast<float>(hori ? pad.top() + pad.bottom() : pad.left() + pad.right());
    float extent = 0;
    float at = static_cast<float>(hori ? pad.left() : pad.top());
    for (TControl *c : FControlList) {
        // Done before the visibility test, so that hidden items give up their alignment as well
        // and do not compete with the positions set here.
        c->SetAlign(TAlignLayout::None);
        if (!c->Visible())
            continue;
        if (hori) {
            c->SetPosition(QPointF(at, pad.top()));
            c->SetHeight(inner);
            at += c->Width() + FItemGap;
            extent = c->X() + c->Width() + static_cast<float>(pad.right());
        } else {
            c->SetPosition(QPointF(pad.left(), at));
            c->SetWidth(inner);
            at += c->Height() + FItemGap;
            extent = c->Y() + c->Height() + static_cast<float>(pad.bottom());
        }
    }
    const QSizeF target = hori ? QSizeF(extent, DefaultHeight) : QSizeF(DefaultHeight, extent);
    if (target != Size())
        SetSize(static_cast<float>(target.width()), static_cast<float>(target.height()));
}

void TCustomToolBar::Paint(TCanvas &Canvas)
{
    QPainter *p = Canvas.Painter();
    if (!p || Width() <= 0 || Height() <= 0)
        return;
    p->save();
    // A pen is centred on the outline, so the rectangle shrinks by half the thickness to keep the
    // whole stroke inside the bar: a stroke of 2 moves each edge in by 1.
    const float half = FStrokeThickness / 2;
    const QRectF r = LocalRect().adjusted(half, half, -half, -half);
    p->setBrush(QColor::fromRgba(FFillColor));
    if (FStrokeThickness > 0)
        p->setPen(QPen(QColor::fromRgba(FStrokeColor), FStrokeThickness));
    else
        p->setPen(Qt::NoPen);
    p->drawRect(r);
    p->restore();
}

// Keeps FControlList in step with the graphics children, whichever way they are attached or
// removed. New children go to the end, so the order of attaching is the order of layout until the
// children are reordered.
QVariant TCustomToolBar::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // The cast gives null for children that are not controls, and they stay out of the layout. The
    // search keeps a child that is reported twice from being listed twice.
    if (change == ItemChildAddedChange) {
        auto *item = value.value<QGraphicsItem *>();
        if (auto *c = dynamic_cast<TControl *>(item))
            if (std::find(FControlList.begin(), FControlList.end(), c) == FControlList.end())
                FControlList.push_back(c);
    } else if (change == ItemChildRemovedChange) {
        // The child may be half destroyed: compare addresses only.
        auto *item = value.value<QGraphicsItem *>();
        // The cast to QGraphicsItem matters: in an object with several bases that part can have
        // another address than the TControl pointer. It is an upcast, so it does not need the
        // destroyed part of the child.
        FControlList.erase(std::remove_if(FControlList.begin(), FControlList.end(),
                                          [item](TControl *c) { return static_cast<QGraphicsItem *>(c) == item; }),
                           FControlList.end());
    }
    return TControl::itemChange(change, value);
}

// ---------------------------------------------------------------- button

TToolSpeedButton::TToolSpeedButton(TControl *AOwner) : TControl(AOwner)
{
    SetSize(18, 18);
}

void TToolSpeedButton::SetGlyph(const QImage &AValue)
{
    FGlyph = AValue;
    Repaint();
}

void TToolSpeedButton::SetGlyphSize(int AValue)
{
    FGlyphSize = AValue;
    Repaint();
}

void TToolSpeedButton::Click()
{
    // The enabled test also stops a second click while the first action still runs, because
    // TAssistToolbar::ButtonClick disables the button for that time.
    if (!isEnabled() || !OnClick)
        return;
    // The scene's event is the outermost caller: a failed action is logged
    // here instead of unwinding through the event loop.
    try {
        OnClick(this);
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TToolSpeedButton.Click ") + QString::fromUtf8(e.what()));
    }
}

// Paint reads the hover state, so entering and leaving both need a repaint for the wash to appear
// and go.
void TToolSpeedButton::DoMouseEnter()
{
    TControl::DoMouseEnter();
    Repaint();
}

void TToolSpeedButton::DoMouseLeave()
{
    TControl::DoMouseLeave();
    Repaint();
}

void TToolSpeedButton::Paint(TCanvas &Canvas)
{
    QPainter *p = Canvas.Painter();
    if (!p)
        return;
    p->save();
    if (IsMouseOver() && isEnabled()) {
        QColor wash(Qt::black);
        wash.setAlphaF(FHoverOpacity);
        p->fillRect(LocalRect(), wash);
    }
    if (!FGlyph.isNull()) {
        const float s = static_cast<float>(FGlyphSize);
        // Centres the glyph: 16 in a button of 18 leaves 1 on each side.
        const QRectF dest((Width() - s) / 2, (Height() - s) / 2, s, s);
        // Multiplies the opacity already set on the painter instead of replacing it, so a disabled
        // button drawn at 0.5 comes out at 0.2.
        p->setOpacity(p->opacity() * (isEnabled() ? 1.0 : 0.4));
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawImage(dest, FGlyph);
    }
    p->restore();
}

// ---------------------------------------------------------------- colour swatch

namespace {
// A static inside the function is built on first use, so a chooser can be set during the start of
// the program without depending on the order of global objects. One chooser serves all colour
// boxes.
TAssistColorChooser &ChooserSlot()
{
    static TAssistColorChooser chooser;
    return chooser;
}
} // namespace

void SetAssistColorChooser(const TAssistColorChooser &AChooser)
{
    ChooserSlot() = AChooser;
}

const TAssistColorChooser &AssistColorChooser()
{
    return ChooserSlot();
}

TAssistColorBox::TAssistColorBox(TControl *AOwner) : TControl(AOwner)
{
    SetSize(18, 18);
}

// Changes the colour without telling OnColorChanged. ApplyActionKinds relies on this: loading a
// component's colour into the box must not be sent back to it as an edit.
void TAssistColorBox::SetColor(quint32 AValue)
{
    if (FColor == AValue)
        return;
    FColor = AValue;
    Repaint();
}

// The way for a colour picked by the user: it is reported even when it equals the current one.
void TAssistColorBox::ChangeColor(quint32 AValue)
{
    SetColor(AValue);
    if (OnColorChanged)
        OnColorChanged(this, AValue);
}

// The chooser receives the box itself, so it can read the old colour and hand back the new one.
// Without a chooser the click does nothing.
void TAssistColorBox::Click()
{
    if (!isEnabled())
        return;
    try {
        if (const TAssistColorChooser &chooser = AssistColorChooser())
            chooser(this);
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TAssistColorBox.Click ") + QString::fromUtf8(e.what()));
    }
}

void TAssistColorBox::Paint(TCanvas &Canvas)
{
    QPainter *p = Canvas.Painter();
    if (!p)
        return;
    p->save();
    const QRectF r = LocalRect().adjusted(2.5, 2.5, -2.5, -2.5);
    const QColor c = QColor::fromRgba(FColor);
    if (c.alpha() < 255) {
        // Checkerboard under a translucent colour.
        p->fillRect(r, Qt::white);
        // The two grey squares lie at the top left and from the centre to the bottom right, over
        // white. In a box of 18 the inner square is 13 and each cell 6.5.
        const qreal cell = r.width() / 2;
        p->fillRect(QRectF(r.topLeft(), QSizeF(cell, cell)), QColor(0xCC, 0xCC, 0xCC));
        p->fillRect(QRectF(r.center(), QSizeF(cell, cell)), QColor(0xCC, 0xCC, 0xCC));
    }
    p->fillRect(r, c);
    p->setPen(QPen(QColor(0xFF999999u), 1));
    p->setBrush(Qt::NoBrush);
    p->drawRect(r);
    p->restore();
}

// ---------------------------------------------------------------- editable drop-down

namespace {

// Closes the popup list of a drop-down when a row is clicked.
class TComboPopup : public QFrame
{
public:
    explicit TComboPopup(QWidget *AParent) : QFrame(AParent, Qt::Popup | Qt::FramelessWindowHint)
    {
        // Closing must not delete the popup: it is kept with its rows and shown again by the next
        // OpenPopup.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
};

// Ends the in-place edit on Return and when the focus leaves.
class TInplaceEditFilter : public QObject
{
public:
    explicit TInplaceEditFilter(TCustomEditComboBox *ABox, QObject *AParent) : QObject(AParent), FBox(ABox) {}

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        // The focus event still goes on to the line edit after the edit has ended, since the edit
        // needs it for its own state. Return is swallowed instead, because it has done its work
        // here.
        if (AEvent->type() == QEvent::FocusOut) {
            if (FBox)
                FBox->EndEdit();
        } else if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(AEvent)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FBox) {
                FBox->EndEdit();
                return true;
            }
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    // The filter is owned by the line edit, not by the box, so this pointer has to clear itself
    // when the box goes first.
    QPointer<TCustomEditComboBox> FBox;
};

} // namespace

TCustomEditComboBox::TCustomEditComboBox(TControl *AOwner) : TControl(AOwner)
{
    SetSize(160, 18);
}

// The popup and the line edit are widgets under the view or without a parent, not children of this
// item, so they are deleted here. If the view took them along earlier, the guarded pointers are
// null and deleting does nothing.
TCustomEditComboBox::~TCustomEditComboBox()
{
    Destroying();
    delete FPopup.data();
    delete FInplaceEdit.data();
}

TBrimComponent *TCustomEditComboBox::TargetCom() const
{
    return FTargetCom.data();
}

void TCustomEditComboBox::SetTargetCom(TBrimComponent *AValue)
{
    FTargetCom = AValue;
}

// Null until the list was opened for the first time.
QFrame *TCustomEditComboBox::Popup() const
{
    return FPopup.data();
}

QLineEdit *TCustomEditComboBox::InplaceEdit() const
{
    return FInplaceEdit.data();
}

// Replaces the entries but not the shown text. Call SetItemIndex afterwards, which looks the text
// up in the new list.
void TCustomEditComboBox::SetItems(const QStringList &AValue)
{
    FItems = AValue;
}

// Uses just the first character; an empty string leaves the delimiter as it was.
void TCustomEditComboBox::SetDelimiterText(const QString &AValue)
{
    if (!AValue.isEmpty())
        FDelimiter = AValue.at(0);
}

QString TCustomEditComboBox::ItemText() const
{
    return FItems.join(FDelimiter);
}

// The empty text needs its own case, because split would turn it into a list with one empty entry.
// An entry that contains the delimiter comes back from ItemText and this method as several.
void TCustomEditComboBox::SetItemText(const QString &AValue)
{
    FItems = AValue.isEmpty() ? QStringList() : AValue.split(FDelimiter);
    ShowEntry();
}

void TCustomEditComboBox::SetItemIndex(int AValue)
{
    // A stale index from a component shows no entry; it is no reason to fail.
    FItemIndex = AValue;
    ShowEntry();
}

// Derives the shown text from the index; an index outside the list gives the empty text.
void TCustomEditComboBox::ShowEntry()
{
    FText = FItemIndex >= 0 && FItemIndex < FItems.size() ? FItems.at(FItemIndex) : QString();
    // While the user is typing, the line edit keeps the typed text; only a hidden one is brought
    // up to date.
    if (FInplaceEdit && !IsEditing())
        FInplaceEdit->setText(FText);
    Repaint();
}

// Switching editing off in the middle of an edit goes through EndEdit, so the typed text is taken
// over and not dropped.
void TCustomEditComboBox::SetCanEdit(bool AValue)
{
    FCanEdit = AValue;
    setCursor(AValue ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (!AValue && IsEditing())
        EndEdit();
}

// The three rectangles build on each other. For a box of 160 by 18 the button is 16 by 16 at (143,
// 1), the edit area runs from 0 to 143, and the arrow of 7 by 6 starts at (147.5, 6), centred in
// the button.
QRectF TCustomEditComboBox::ButtonRect() const
{
    // Aligned right with margins (0, 1, 1, 1), as wide as the height minus 2.
    const float w = std::max(0.0f, Height() - 2);
    return QRectF(Width() - 1 - w, 1, w, std::max(0.0f, Height() - 2));
}

QRectF TCustomEditComboBox::EditRect() const
{
    const QRectF b = ButtonRect();
    return QRectF(0, 0, std::max(0.0, b.left()), Height());
}

QRectF TCustomEditComboBox::ArrowRect() const
{
    const QRectF b = ButtonRect();
    return QRectF(b.center().x() - 3.5, b.center().y() - 3, 7, 6);
}

void TCustomEditComboBox::Paint(TCanvas &Canvas)
{
    QPainter *p = Canvas.Painter();
    if (!p)
        return;
    p->save();
    p->setPen(QPen(QColor(0xFF999999u), 1));
    p->setBrush(Qt::white);
    p->drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
    p->fillRect(ButtonRect(), QColor(0xFFFAFAFAu));
    // The arrow "M0,0 L2,0 L1,2" stretched over its rectangle.
    const QRectF a = ArrowRect();
    QPainterPath arrow;
    arrow.moveTo(a.left(), a.top());
    arrow.lineTo(a.right(), a.top());
    arrow.lineTo(a.center().x(), a.bottom());
    arrow.closeSubpath();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(arrow, Qt::black);
    // During an edit the line edit lies over this area and shows the text itself.
    if (!IsEditing()) {
        p->setPen(Qt::black);
        QFont f = p->font();
        f.setPixelSize(12);
        p->setFont(f);
        p->drawText(EditRect().adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    FText);
    }
    p->restore();
}

// The arrow button opens or closes the list in both modes. Elsewhere the press starts an edit if
// the box can be edited, and otherwise acts like the button.
void TCustomEditComboBox::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (Button != TMouseButton::mbLeft)
        return;
    const QPointF at(X, Y);
    if (ButtonRect().contains(at)) {
        TogglePopup();
        return;
    }
    if (!FCanEdit)
        TogglePopup();
    else
        BeginEdit();
}

// Goes from the item over the scene and the viewport to the screen, so scrolling and zoom of the
// view are included. Without a view the local point is returned, merely rounded.
QPoint TCustomEditComboBox::GlobalPoint(const QPointF &ALocal) const
{
    QGraphicsView *view = ViewOf(this);
    if (!view)
        return ALocal.toPoint();
    return view->viewport()->mapToGlobal(view->mapFromScene(LocalToAbsolute(ALocal)));
}

// Created on first use, because only then is the view likely to be there whose window becomes the
// parent. If that window is destroyed the guarded pointer turns null and the next call builds
// popup and list anew.
void TCustomEditComboBox::EnsurePopup()
{
    if (FPopup)
        return;
    QGraphicsView *view = ViewOf(this);
    FPopup = new TComboPopup(view ? view->window() : nullptr);
    // Padding left, right and bottom 1 over the dark stroke colour.
    FPopup->setStyleSheet(QStringLiteral("QFrame { background: #FF666666; }"));
    auto *layout = new QVBoxLayout(FPopup);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(0);
    // The popup takes exactly the rows it shows, however few.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    FList = new QListWidget(FPopup);
    // Lifts the list's own minimum size, which would otherwise keep the popup from shrinking to
    // one or two rows.
    FList->setMinimumSize(1, 1);
    FList->setFrameShape(QFrame::NoFrame);
    FList->setStyleSheet(QStringLiteral("QListWidget { background: #FFFFFF; }"));
    FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(FList);
    // With the popup as context object the connection ends with it.
    QObject::connect(FList, &QListWidget::itemClicked, FPopup, [this](QListWidgetItem *AItem) {
        SelectRow(FList->row(AItem));
    });
}

bool TCustomEditComboBox::IsPopupOpen() const
{
    return FPopup && FPopup->isVisible();
}

// Rebuilds the rows only when they differ from the entries, for example after EndEdit changed one.
// Otherwise rows, current row and size stay as they are and the popup is just moved and shown.
void TCustomEditComboBox::OpenPopup()
{
    EnsurePopup();
    QStringList listed;
    for (int i = 0; i < FList->count(); ++i)
        listed << FList->item(i)->text();
    if (listed != FItems) {
        FList->clear();
        for (const QString &s : FItems) {
            auto *row = new QListWidgetItem(s, FList);
            row->setSizeHint(QSize(0, static_cast<int>(FItemHeight)));
        }
        int found = FItems.indexOf(FText);
        // When the text matches no entry, as after index -1, the last entry is shown instead. This
        // alters the text only: FItemIndex stays, so picking that row still counts as a change in
        // SelectRow.
        if (found < 0 && !FItems.isEmpty()) {
            found = static_cast<int>(FItems.size()) - 1;
            FText = FItems.at(found);
            Repaint();
        }
        FList->setCurrentRow(found);
        // At most FRowCount rows are visible and the list scrolls for the rest. The extra 1 in the
        // height is the bottom margin of the layout: three rows of 24 give 73.
        const int rows = std::min(FRowCount, static_cast<int>(FItems.size()));
        FPopup->resize(static_cast<int>(std::lround(Width())), static_cast<int>(FItemHeight * rows + 1));
    }
    // Placed at the box's lower left corner on each opening, as the bar may have moved since the
    // last one.
    FPopup->move(GlobalPoint(QPointF(0, Height())));
    FPopup->show();
}

void TCustomEditComboBox::ClosePopup()
{
    if (FPopup)
        FPopup->hide();
}

void TCustomEditComboBox::TogglePopup()
{
    if (IsPopupOpen())
        ClosePopup();
    else
        OpenPopup();
}

// Picking the current row again, or an index outside the list, just closes the popup. Otherwise
// text, committed text and index are set and the popup is hidden before OnChange runs, because the
// handler reads the new index and may refill the box.
void TCustomEditComboBox::SelectRow(int AIndex)
{
    if (AIndex != FItemIndex && AIndex >= 0 && AIndex < FItems.size()) {
        FText = FItems.at(AIndex);
        FCommittedText = FText;
        FItemIndex = AIndex;
        Repaint();
        ClosePopup();
        if (OnChange)
            OnChange(this);
        return;
    }
    ClosePopup();
}

// The line edit is kept between edits, so its being visible is what marks an edit in progress.
bool TCustomEditComboBox::IsEditing() const
{
    return FInplaceEdit && FInplaceEdit->isVisible();
}

// Makes the line edit on the first edit and reuses it later. It is a widget on the viewport, not a
// graphics item, so its place has to be computed from the scene.
void TCustomEditComboBox::BeginEdit()
{
    if (!FCanEdit)
        return;
    QGraphicsView *view = ViewOf(this);
    if (!FInplaceEdit) {
        FInplaceEdit = new QLineEdit(view ? view->viewport() : nullptr);
        FInplaceEdit->setFrame(false);
        FInplaceEdit->installEventFilter(new TInplaceEditFilter(this, FInplaceEdit));
    }
    FInplaceEdit->setText(FText);
    if (view) {
        const QRectF r = EditRect();
        // Both corners are mapped separately, which makes the size follow the view's zoom. For a
        // box of 160 by 18 they are the local points (1, 1) and (143, 17), leaving the border
        // visible.
        const QPoint tl = view->mapFromScene(LocalToAbsolute(r.topLeft().toPoint() + QPointF(1, 1)));
        const QPoint br = view->mapFromScene(LocalToAbsolute(r.bottomRight() - QPointF(0, 1)));
        FInplaceEdit->setGeometry(QRect(tl, br));
    }
    FInplaceEdit->show();
    FInplaceEdit->setFocus();
    FInplaceEdit->selectAll();
    Repaint();
}

// Ends the edit and writes the text into the current entry. Return and the loss of focus both lead
// here; a call that finds no visible line edit does nothing. With no valid index there is no entry
// to change and the typed text is dropped.
void TCustomEditComboBox::EndEdit()
{
    if (!IsEditing())
        return;
    const QString text = FInplaceEdit->text();
    FInplaceEdit->hide();
    if (FItemIndex >= 0 && FItemIndex < FItems.size()) {
        FItems[FItemIndex] = text;
        FText = text;
        // FCommittedText holds the text last picked in SelectRow or committed here. It is updated
        // before the handler runs, so that a nested call does not report the same text again.
        if (text != FCommittedText) {
            FCommittedText = text;
            if (OnTextChange)
                OnTextChange(this);
        }
    }
    Repaint();
}

// ---------------------------------------------------------------- item table

TBrimComAssistConfig::TBrimComAssistConfig()
{
    // The order of the rows is the order of the controls in the bar. A message of -1 means no
    // tooltip, and an empty icon name a control without a glyph.
    const auto row = [this](TBrimComAssistActionKind AKind, TBrimAssistControlType AType, const char *AIcon,
                            int AMsg) {
        FItems.append({AKind, AType, QString::fromLatin1(AIcon), AMsg});
    };
    row(asList, actComboEdit, "", -1);
    row(asPlay, actButton, "play_s", msgPreview);
    row(asMultiImage, actButton, "image", msgInsertImage);
    row(asImg, actButton, "image", msgInsertImage);
    row(asAdd, actButton, "plus", msgAdd);
    row(asDelete, actButton, "delete_prop", msgDelete);
    row(asColor, actColorBox, "", msgPropTitleColor);
    row(asCrop, actButton, "crop", msgCropImage);
    row(asBreak, actButton, "break", msgSliceImage);
    row(asRotation, actButton, "rotation", msgRotation);
    row(asVFlip, actButton, "vflip", msgPropTitleFlipVertical);
    row(asHFlip, actButton, "hflip", msgPropTitleFlipHorizontal);
    row(asUp, actButton, "tofront", msgBringUp);
    row(asDown, actButton, "toback", msgSendBack);
}

// The table stores message numbers, not texts, so each call gives the text of the language in use
// at that time.
QString TBrimComAssistItem::Tooltip() const
{
    return TooltipMsg < 0 ? QString() : MessageStrs[TooltipMsg];
}

const QList<TBrimComAssistItem> &TBrimComAssistConfig::Items()
{
    static const TBrimComAssistConfig config;
    return config.FItems;
}

// ---------------------------------------------------------------- assist toolbar

TAssistToolbar::TAssistToolbar(TControl *AOwner, TBrimPageWorker *APageWorker)
    : TCustomToolBar(AOwner), FPageWorker(APageWorker)
{
    // Must come before the loop, which loads the glyphs from these resources.
    InitAssistResources();
    const float inner = DefaultHeight - 2 * DefaultPadding;
    for (const TBrimComAssistItem &item : TBrimComAssistConfig::Items()) {
        TControl *control = nullptr;
        switch (item.ControlType) {
        case actButton: {
            auto *b = new TToolSpeedButton(this);
            b->SetGlyphSize(16);
            b->SetSize(inner, inner);
            b->SetHoverOpacity(0.1f);
            if (!item.IconAssets.isEmpty())
                if (const QImage *glyph = GetResourceManager().GetPicRes(item.IconAssets))
                    b->SetGlyph(*glyph);
            b->OnClick = [this](QObject *Sender) { ButtonClick(Sender); };
            control = b;
            break;
        }
        case actComboEdit: {
            auto *combo = new TCustomEditComboBox(this);
            combo->SetSize(160, 18);
            combo->SetItemHeight(24);
            // Both events of the list box arrive under the same kind and differ in the type of the
            // value: a picked row sends its index as a number, an edited entry sends its text as a
            // string.
            combo->OnChange = [this](QObject *Sender) {
                auto *c = static_cast<TCustomEditComboBox *>(Sender);
                ExecuteAction(static_cast<TBrimComAssistActionKind>(KindOf(c)), c->ItemIndex());
            };
            combo->OnTextChange = [this](QObject *Sender) {
                auto *c = static_cast<TCustomEditComboBox *>(Sender);
                ExecuteAction(static_cast<TBrimComAssistActionKind>(KindOf(c)), c->Text());
            };
            control = combo;
            break;
        }
        case actColorBox: {
            auto *box = new TAssistColorBox(this);
            box->SetSize(18, 18);
            box->OnColorChanged = [this](QObject *Sender, quint32 AColor) {
                ExecuteAction(static_cast<TBrimComAssistActionKind>(KindOf(static_cast<TControl *>(Sender))),
                              AColor);
            };
            control = box;
            break;
        }
        }
        // KindOf reads this tag; it is the one link from a control back to its table row.
        control->setData(KindKey, static_cast<int>(item.Kind));
        // Attaching the control makes itemChange append it to the list, which MeasureSize needs
        // below.
        control->SetParentControl(this);
    }
    MeasureSize();
    ApplyTexts();
    if (TLanguageManager *languages = LanguageManager.Get())
        connect(languages, &TLanguageManager::LanguageChanged, this, &TAssistToolbar::ApplyTexts);
}

TAssistToolbar::~TAssistToolbar() = default;

// Runs at construction and again on each language change. The list box is left out, as its row has
// no message.
void TAssistToolbar::ApplyTexts()
{
    for (const TBrimComAssistItem &item : TBrimComAssistConfig::Items())
        if (TControl *control = ItemOfKind(item.Kind); control && item.ControlType != actComboEdit)
            control->setToolTip(item.Tooltip());
}

TBrimComponent *TAssistToolbar::CurrentSelCom() const
{
    return FCurrentSelCom.data();
}

void TAssistToolbar::SetCurrentSelCom(TBrimComponent *AValue)
{
    FCurrentSelCom = AValue;
}

// Gives -1 for null and for an item without a tag, which matches no action kind.
int TAssistToolbar::KindOf(const TControl *AItem)
{
    const QVariant v = AItem ? AItem->data(KindKey) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

TControl *TAssistToolbar::ItemOfKind(TBrimComAssistActionKind AKind) const
{
    for (TControl *c : ControlList())
        if (KindOf(c) == static_cast<int>(AKind))
            return c;
    return nullptr;
}

// Asked anew on each use instead of being stored, so an action goes to the component selected now.
// Without a page worker or an active group there is none.
TBrimComponent *TAssistToolbar::SelOneItem() const
{
    TBrimGroup *group = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    return group ? group->GetSelOneItem() : nullptr;
}

void TAssistToolbar::ApplyActionKinds(const TBrimComAssistActionKinds &AKinds)
{
    FActionKinds = AKinds;
    TBrimComponent *sel = SelOneItem();
    auto *intf = dynamic_cast<IAssistToolbarCom *>(sel);
    std::vector<TControl *> shown;
    for (TControl *c : ControlList()) {
        const int kind = KindOf(c);
        // The range is tested before the cast, so that the -1 of an untagged child is not looked
        // up as an action kind.
        const bool member = kind >= 0 && kind <= 15 && AKinds.Contains(static_cast<TBrimComAssistActionKind>(kind));
        c->SetVisible(member);
        if (!member)
            continue;
        shown.push_back(c);
        if (auto *combo = dynamic_cast<TCustomEditComboBox *>(c)) {
            combo->SetTargetCom(sel);
            QStringList entries;
            if (auto *group = dynamic_cast<TBrimGroup *>(sel))
                for (TBrimComponent *child : group->Items())
                    entries << (child->Alias().isEmpty() ? child->Caption() : child->Alias());
            // The entries go in before the index, because SetItemIndex takes the shown text from
            // them. A selection that is not a group gives an empty list.
            combo->SetItems(entries);
            // A missing interface or an invalid value ends as index -1, which shows no entry.
            const QVariant index = intf ? intf->AssistToolbar_GetValue(asList) : QVariant();
            combo->SetItemIndex(index.isValid() ? index.toInt() : -1);
        } else if (auto *box = dynamic_cast<TAssistColorBox *>(c)) {
            const QVariant color = intf ? intf->AssistToolbar_GetValue(asColor) : QVariant();
            // Without a valid colour the box keeps the one it showed before.
            if (color.isValid())
                box->SetColor(color.toUInt());
        }
    }
    // Shown items first, in table order, so that they are painted over the rest.
    for (int i = 0; i < static_cast<int>(shown.size()); ++i)
        MoveControl(shown[i], i);
    MeasureSize();
}

// To be called when the selection or its actions changed. The order matters: ApplyActionKinds sets
// the bar's size, which UpdatePos needs to place it.
void TAssistToolbar::Refresh()
{
    if (ParentControl())
        BringToFront();
    TBrimComponent *sel = SelOneItem();
    // Remembered for ShowSelf, which compares it with the selection at that time.
    FCurrentSelCom = sel;
    auto *intf = dynamic_cast<IAssistToolbarCom *>(sel);
    const TBrimComAssistActionKinds kinds = intf ? intf->AssistToolbar_GetKinds() : TBrimComAssistActionKinds();
    // Also true when nothing is selected or the component does not offer the interface. Clearing
    // FCanShow keeps ShowSelf and UpdatePos from showing the bar until a later Refresh finds
    // actions.
    if (kinds.IsEmpty()) {
        SetVisible(false);
        FCanShow = false;
        return;
    }
    ApplyActionKinds(kinds);
    // The component offers actions: the bar may show; whether it does depends
    // on the component being in view (UpdatePos), so that a component outside
    // the visible area gets its bar back once it is scrolled into view.
    FCanShow = true;
    UpdatePos();
}

// Places the bar next to the selected component and hides it when the component is out of view. R
// and V are absolute rectangles, while P is in the parent's coordinates. The bar joins the parent
// of the page worker here if it has no parent yet.
void TAssistToolbar::UpdatePos()
{
    TControl *workerParent = FPageWorker ? FPageWorker->ParentControl() : nullptr;
    if (!ParentControl() && workerParent)
        SetParentControl(workerParent);
    TControl *parent = ParentControl();
    TBrimComponent *sel = SelOneItem();
    if (!parent || !sel)
        return;
    const QRectF R = RoundRectF(sel->AbsoluteRect());
    QPointF P = parent->AbsoluteToLocal(R.topLeft());
    const QRectF V = FPageWorker->ScrollAreaAbsoluteRect();
    // Two units of tolerance, so a component lying exactly on the edge of the visible area still
    // counts as inside.
    const QRectF grown = V.adjusted(-2, -2, 2, 2);
    const auto inside = [&grown](const QPointF &c) {
        return c.x() >= grown.left() && c.x() < grown.right() && c.y() >= grown.top() && c.y() < grown.bottom();
    };
    const QPointF corners[] = {R.topLeft(), QPointF(R.right(), R.top()), QPointF(R.left(), R.bottom()),
                               R.bottomRight()};
    // One visible corner is enough. A component with all four corners outside gets no bar, even if
    // its middle crosses the area.
    if (std::none_of(std::begin(corners), std::end(corners), inside)) {
        SetVisible(false);
        return;
    }
    SetVisible(FCanShow);
    if (!Visible())
        return;
    const qreal H = Height();
    // Above the component if there is room, else inside its top edge if it is at least two bars
    // high, else below it. With a bar of 24, a gap of 4 and the area starting at 0: a top at 100
    // puts the bar 28 higher; with a top at 10, a height of 60 puts it 4 below the top and a
    // height of 30 puts it 34 below.
    if (V.top() <= R.top() - (H + Gap))
        P.ry() -= H + Gap;
    else if (R.height() >= 2 * H)
        P.ry() += Gap;
    else
        P.ry() += R.height() + Gap;
    // A bar reaching over the parent's upper edge goes under the component if the visible area has
    // room there, and otherwise to the very top.
    if (P.y() < 0) {
        if (V.bottom() > R.bottom() + Gap + H)
            P.setY(R.bottom() + Gap - V.top());
        else
            P.setY(0);
    }
    // When the component's left side is cut off, the bar lines up with its right edge instead. A
    // component from -50 to 150 and a bar of 120 give x = -50 + 200 - 120 = 30, so both end at
    // 150.
    if (R.left() < V.left())
        P.rx() += R.width() - Width();
    SetPosition(RoundPointF(P));
}

// Leaves FCanShow and the controls untouched, so ShowSelf can bring the bar back without a
// Refresh.
void TAssistToolbar::HideSelf()
{
    SetVisible(false);
}

void TAssistToolbar::ShowSelf()
{
    // An empty bar is never shown: only a selection offering actions has one.
    if (!FCanShow || !SelOneItem() || SelOneItem() != FCurrentSelCom)
        return;
    SetVisible(true);
    // Has the last word: it hides the bar again if the component is out of view.
    UpdatePos();
}

void TAssistToolbar::ExecuteAction(TBrimComAssistActionKind AKind, const QVariant &AValue)
{
    TBrimComponent *sel = SelOneItem();
    auto *intf = dynamic_cast<IAssistToolbarCom *>(sel);
    if (!intf)
        return;
    // The action may destroy the component, for instance when it deletes it. The guarded pointer
    // is then null and the listener is not called with a dangling one.
    QPointer<TBrimComponent> guard(sel);
    intf->AssistToolbar_SetValue(AKind, AValue);
    if (OnActionExecute && guard)
        OnActionExecute(this, sel, AKind);
}

void TAssistToolbar::ButtonClick(QObject *Sender)
{
    auto *button = qobject_cast<TControl *>(Sender);
    if (!button)
        return;
    const int kind = KindOf(button);
    QPointer<TControl> guard(button);
    // The action may run its own event loop, for example in a dialog; a disabled button ignores
    // further clicks during that time.
    button->setEnabled(false);
    // Enables the button again however the method is left. The guarded pointer covers an action
    // that destroys the button itself.
    const auto enable = qScopeGuard([guard] {
        if (guard)
            guard->setEnabled(true);
    });
    // The click is the outermost caller: a failed action is logged and told
    // to the user here, never passed on into the event loop.
    try {
        ExecuteAction(static_cast<TBrimComAssistActionKind>(kind), QVariant());
    } catch (const std::exception &e) {
        const QString what = QString::fromUtf8(e.what());
        TLogger::GetInstance()->Error(QStringLiteral("TAssistToolbar.ButtonClick ") + what);
        TToast::ShowToast(what);
    }
}
