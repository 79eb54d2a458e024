/*
 * Draws and drives the editing layer of a table: header bars, cell covers, size handles, append
 * buttons, an in-place memo and context menus. The child controls take the mouse and report to the
 * editor, which passes selections to the selector service and changes to the bound table. Refresh
 * matches the children to the table's rows and columns, while RefreshSelect updates just the
 * selection marks. Drags are previewed by moving bars and growing the overlay, and reach the table
 * on release. SetMaster binds a table and must come before the rest, since the handlers do nothing
 * without one.
 */
#include "components/data/UTableViews.h"

#include "components/data/UBrimComExtsTable.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikFileReader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// Colours are 0xAARRGGBB. ViewSelectionColor has alpha 0xAA, about two thirds, so what lies under
// the selection frames shows through; the others are opaque.
constexpr TAlphaColor ViewSelectedFill = 0xFF41C7D6;
constexpr TAlphaColor ViewHoverFill = 0xFFDDDDDD;
constexpr TAlphaColor ViewNormalFill = 0xFFEEEEEE;
constexpr TAlphaColor ViewLightedFill = 0xFFBEEDF3;
constexpr TAlphaColor ViewMarkColor = 0xFF666666;
constexpr TAlphaColor ViewBarLineColor = 0xFFC5C5C5;
constexpr TAlphaColor ViewGuideColor = 0xFFFF0000;
constexpr TAlphaColor ViewSelectionColor = 0xAA41C7D6;
constexpr TAlphaColor ViewHoverFrameColor = 0xFFFE4066;
constexpr TAlphaColor ViewAppendHoverColor = 0xFF41C7D6;
// How long, in milliseconds, the double-click flags of the cell covers and separator lines stay
// raised before their timers drop them.
constexpr float ViewDoubleClickMs = 200;
// A press that moves less than this is no drag.
constexpr float ViewDragSlop = 4;

// Infinity and NaN become 0, since the clamp would let a NaN through. With the default rounding
// mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
float ViewRound(double AValue)
{
    return static_cast<float>(std::nearbyint(std::isfinite(AValue) ? std::clamp(AValue, -1e9, 1e9) : 0.0));
}

// Rounds the edges rather than the size, so rects that share an edge still meet afterwards: 0 to
// 10.4 and 10.4 to 20.8 become 0 to 10 and 10 to 21.
QRectF ViewRoundRect(const QRectF &ARect)
{
    return QRectF(QPointF(ViewRound(ARect.left()), ViewRound(ARect.top())),
                  QPointF(ViewRound(ARect.right()), ViewRound(ARect.bottom())));
}

// The Windows key codes the shared edit service moves a cell selection by.
int ViewMoveKey(int AKey)
{
    switch (AKey) {
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Tab: return 0x09;
    // Key_Backtab would end here as 0; both key handlers pass Key_Tab in its place.
    default: return 0;
    }
}

bool ViewIsArrow(int AKey)
{
    return AKey == Qt::Key_Left || AKey == Qt::Key_Right || AKey == Qt::Key_Up || AKey == Qt::Key_Down;
}

QString ViewMessage(TBrimMessageID AID)
{
    QString text = MessageStrs[AID];
    // The first replace turns the eight-bit escape text, a backslash followed by r and so on, into
    // a line break; the second does the same for a real CR LF pair.
    text.replace(QLatin1String("\\r\\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace

namespace UTableViews {

// ---------------------------------------------------------------- base controls

TCustomTableEditControl::TCustomTableEditControl(TTableEditor *AMaster) : TControl(AMaster), FMaster(AMaster)
{
    SetHitTest(true);
    SetParentControl(AMaster);
}

// Shift wins when Shift and Ctrl are held together, and Alt has no influence.
THotKey TCustomTableEditControl::HotKeyOf(TShiftState AShift)
{
    if (AShift.testFlag(TShiftStateFlag::ssShift))
        return tsmShift;
    if (AShift.testFlag(TShiftStateFlag::ssCtrl))
        return tsmCtrl;
    return tsmNormal;
}

void TCustomTableEditControl::MouseDown(TMouseButton, TShiftState Shift, float, float)
{
    // The mode is fixed at the press. Drag code reads it later, so letting go of Ctrl or Shift
    // halfway does not change what the drag does.
    FHotKey = HotKeyOf(Shift);
}

void TCustomTableEditControl::DoMouseEnter()
{
    TControl::DoMouseEnter();
    Repaint();
}

void TCustomTableEditControl::DoMouseLeave()
{
    TControl::DoMouseLeave();
    Repaint();
}

void TSelectableControl::SetIsSelected(bool AValue)
{
    if (FIsSelected == AValue)
        return;
    FIsSelected = AValue;
    Repaint();
}

// The order of the tests is the priority: a selected control keeps its selected colour under the
// mouse. TBaseBarItem builds on this and fits its lighted colour in below hover.
TAlphaColor TSelectableControl::ApplyStateFill() const
{
    if (FIsSelected)
        return ViewSelectedFill;
    if (IsMouseOver())
        return ViewHoverFill;
    return ViewNormalFill;
}

TGlobalBtn::TGlobalBtn(TTableEditor *AMaster) : TSelectableControl(AMaster)
{
    SetPosition(QPointF(TTableEditor::SelectAllX, TTableEditor::SelectAllY));
    SetSize(48, 28);
    setToolTip(ViewMessage(msgSelectAll));
}

void TGlobalBtn::MouseUp(TMouseButton Button, TShiftState, float X, float Y)
{
    // The release has to fall inside the button, so a press can be called off by moving away
    // before letting go.
    if (Button == TMouseButton::mbLeft && LocalRect().contains(QPointF(X, Y)))
        FMaster->ItemClick(this);
}

void TGlobalBtn::Paint(TCanvas &Canvas)
{
    const QRectF r = LocalRect();
    Canvas.FillRect(r, 0, 0, AllCorners, 1, TBrush(TBrushKind::Solid, ApplyStateFill()));
    QPainterPath tri;
    tri.moveTo(r.right(), r.bottom() - 8);
    tri.lineTo(r.right(), r.bottom());
    tri.lineTo(r.right() - 8, r.bottom());
    tri.closeSubpath();
    Canvas.FillPath(tri, 1, TBrush(TBrushKind::Solid, ViewMarkColor));
}

// ---------------------------------------------------------------- items

TBaseItem::TBaseItem(TTableEditor *AMaster) : TSelectableControl(AMaster)
{
    setCursor(Qt::PointingHandCursor);
}

void TBaseItem::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // Has to run first: it sets FHotKey, which SelectByPressed gets further down.
    TSelectableControl::MouseDown(Button, Shift, X, Y);
    // The mask drops flags such as ssDouble, so the comparison below means the right button with
    // no modifier and no other button. A right press with Ctrl held therefore selects like a left
    // one instead of opening the menu.
    const TShiftState buttons = Shift & (TShiftState(TShiftStateFlag::ssLeft) | TShiftStateFlag::ssRight |
                                         TShiftStateFlag::ssMiddle | TShiftStateFlag::ssShift |
                                         TShiftStateFlag::ssCtrl | TShiftStateFlag::ssAlt);
    if (buttons == TShiftState(TShiftStateFlag::ssRight)) {
        if (OnPopupMenuEvent)
            OnPopupMenuEvent(this);
        return;
    }
    FMaster->SelectByPressed(this, FHotKey);
    FMousePressed = true;
    FOldDownPos = QPointF(X, Y);
}

void TBaseItem::MouseMove(TShiftState Shift, float X, float Y)
{
    if (!FMousePressed || !Shift.testFlag(TShiftStateFlag::ssLeft))
        return;
    // Drag selection belongs to plain presses. A press with Shift or Ctrl has already changed the
    // selection in its own way, and an open memo keeps the mouse from selecting cells.
    if (FHotKey != tsmNormal || FMaster->IsInputerPopup())
        return;
    // Both axes must stay below the slop for the move to be ignored: (3, 3) does nothing, (4, 0)
    // selects. The press point is not moved along, so on coming back near it the range stays as
    // the last move left it.
    if (std::abs(X - FOldDownPos.x()) < ViewDragSlop && std::abs(Y - FOldDownPos.y()) < ViewDragSlop)
        return;
    FMaster->SelectByPressedMove(this, X, Y);
}

void TBaseItem::MouseUp(TMouseButton, TShiftState, float, float)
{
    FMousePressed = false;
}

TCellCoverFrame::TCellCoverFrame(TTableEditor *AMaster) : TBaseItem(AMaster)
{
    FTimer.setSingleShot(true);
    FTimer.setInterval(static_cast<int>(ViewDoubleClickMs));
    // The flag is dropped when the time is up, so a later single press on the same cell does not
    // count as a double click.
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { FIsDbClicked = false; });
}

void TCellCoverFrame::SetCellData(TCellWrapper *AValue)
{
    FCellData = AValue;
    // Null just cuts the link to the cell; the frame keeps its place and size until it gets
    // another one.
    if (!FCellData)
        return;
    const QRectF area = FCellData->Area();
    SetPosition(area.topLeft());
    SetSize(static_cast<float>(area.width()), static_cast<float>(area.height()));
}

QRectF TCellCoverFrame::boundingRect() const
{
    // One larger at the right and bottom because Paint draws there: in a frame 100 wide the right
    // line is centred on 100.5 and ends at 101. Without the margin, traces of the hover frame
    // could stay behind.
    return LocalRect().adjusted(0, 0, 1, 1);
}

void TCellCoverFrame::DblClick()
{
    FIsDbClicked = true;
    FTimer.start();
}

void TCellCoverFrame::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // The press comes in the frame's own coordinates, while the master looks for other components
    // in those of the editor. A press that such a component takes must end here, before the
    // selection changes.
    const QPointF editorPos = Position() + QPointF(X, Y);
    if (FMaster->IsClickOtherCom(Button, Shift, editorPos))
        return;
    // A second press in quick succession opens the memo on the cell.
    if (Shift.testFlag(TShiftStateFlag::ssDouble))
        DblClick();
    TBaseItem::MouseDown(Button, Shift, X, Y);
    // Tested after the base call, which has just updated the selection. The memo opens only if
    // this cell is now the single selected one, so a double press that leaves several cells
    // selected, for example with Ctrl, does not open it.
    if (FIsDbClicked && Button == TMouseButton::mbLeft && FCellData && FMaster->SelectorService() &&
        FMaster->SelectorService()->GetSelOneCell() == FCellData)
        FMaster->PopupTextInputer(FCellData);
}

void TCellCoverFrame::MouseMove(TShiftState Shift, float X, float Y)
{
    const bool onOther = FMaster->IsOnOtherCom(Position() + QPointF(X, Y));
    // Repaints just when the pointer crosses onto or off another component, not at each move;
    // Paint hides the hover frame while the flag is set.
    if (onOther != FIsOnOtherCom) {
        FIsOnOtherCom = onOther;
        Repaint();
    }
    TBaseItem::MouseMove(Shift, X, Y);
}

void TCellCoverFrame::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TBaseItem::MouseUp(Button, Shift, X, Y);
    // The press that opens the memo is released here on the cover, so the focus and the full text
    // selection are set once more when the button comes up.
    if (FMaster->IsInputerPopup() && FMaster->EditControl()) {
        FMaster->EditControl()->FocusText();
        FMaster->EditControl()->SelectAllText();
    }
}

void TCellCoverFrame::Paint(TCanvas &Canvas)
{
    if (!IsMouseOver() || FIsOnOtherCom || FMousePressed || FMaster->IsInputerPopup())
        return;
    QRectF r = ViewRoundRect(LocalRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    r.adjust(0, 0, 1, 1);
    TStrokeBrush stroke(TBrushKind::Solid, ViewHoverFrameColor);
    stroke.Thickness = 1;
    Canvas.DrawRect(r, 0, 0, AllCorners, 0.4f, stroke);
}

// ---------------------------------------------------------------- bar items

TBarPopupButton::TBarPopupButton(TControl *AOwner) : TControl(AOwner)
{
    SetParentControl(AOwner);
    SetSize(8, 8);
    SetHitTest(true);
    setCursor(Qt::PointingHandCursor);
}

void TBarPopupButton::MouseDown(TMouseButton Button, TShiftState, float, float)
{
    if (Button == TMouseButton::mbLeft && OnClick)
        OnClick();
}

void TBarPopupButton::DoMouseEnter()
{
    TControl::DoMouseEnter();
    FFillColor = 0xFF000000;
    Repaint();
}

void TBarPopupButton::DoMouseLeave()
{
    TControl::DoMouseLeave();
    FFillColor = ViewMarkColor;
    Repaint();
}

void TBarPopupButton::Paint(TCanvas &Canvas)
{
    // "M1,0 V1 H0 Z" over the 8 x 8 square.
    QPainterPath p;
    p.moveTo(8, 0);
    p.lineTo(8, 8);
    p.lineTo(0, 8);
    p.closeSubpath();
    Canvas.FillPath(p, 1, TBrush(TBrushKind::Solid, FFillColor));
}

TBaseBarItem::TBaseBarItem(TTableEditor *AMaster, TBarItemMode AMode)
    : TBaseItem(AMaster), FPopupBtn(new TBarPopupButton(this)), FBarItemMode(AMode)
{
    FPopupBtn->SetVisible(false);
    // OnPopupMenuEvent is looked up at the click, not now, because the editor assigns it after the
    // bar has been constructed.
    FPopupBtn->OnClick = [this] {
        if (OnPopupMenuEvent)
            OnPopupMenuEvent(this);
    };
}

void TBaseBarItem::SetIsLighted(bool AValue)
{
    if (FIsLighted == AValue)
        return;
    FIsLighted = AValue;
    Repaint();
}

void TBaseBarItem::SetIsShowPopupBtn(bool AValue)
{
    FPopupBtn->SetVisible(AValue);
}

TAlphaColor TBaseBarItem::ApplyStateFill() const
{
    const TAlphaColor fill = TSelectableControl::ApplyStateFill();
    // The lighted colour replaces just the normal fill, which gives the order selected, hover,
    // lighted, normal.
    return fill == ViewNormalFill && FIsLighted ? ViewLightedFill : fill;
}

void TBaseBarItem::Resize()
{
    TBaseItem::Resize();
    // Keeps the 8 x 8 button in the lower right corner: in a bar of 100 x 28 it sits at (92, 20).
    FPopupBtn->SetPosition(QPointF(Width() - 8, Height() - 8));
}

void TBaseBarItem::Paint(TCanvas &Canvas)
{
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, 1, TBrush(TBrushKind::Solid, ApplyStateFill()));
    // Runs between the fill and the caption, so what it draws covers the background and stays
    // under the text.
    PaintExtra(Canvas);
    TTextLayoutParams text;
    text.Text = Caption();
    text.Font = QFont(GetDefaultFontFamily());
    text.Font.setPixelSize(14);
    text.Color = 0xFF000000;
    text.HorzAlign = TTextAlign::Center;
    text.VertAlign = TTextAlign::Center;
    Canvas.FillText(ViewRoundRect(LocalRect()), text, 1);
}

void TRowBarItem::SetRowData(TRowData *AValue)
{
    FRowData = AValue;
    UpdatePosition();
}

void TRowBarItem::UpdatePosition()
{
    // Both links are needed: without row data there is no index, and without table data no area.
    // ClearReferences passes null here, and the bar then stays where it was.
    if (!FRowData || !FMaster->TableData())
        return;
    const QRectF area = FMaster->TableData()->GetRowArea(FRowData->ItemIndex());
    SetPosition(QPointF(TTableEditor::SelectAllX, area.top()));
    SetSize(TTableEditor::RowBarWidth, static_cast<float>(area.height()));
    Repaint();
}

void TColumnBarItem::SetColData(TColData *AValue)
{
    FColData = AValue;
    UpdatePosition();
}

QString TColumnBarItem::ColumnLetters(int AIndex)
{
    if (AIndex < 0)
        return QString();
    // Letters only, however many columns a file brings: A..Z, AA..ZZ, AAA...
    QString s;
    int n = AIndex;
    do {
        s.prepend(QChar(u'A' + n % 26));
        // The letters have no zero, hence the - 1. Index 25 gives Z and n becomes -1, which ends
        // the loop; 26 gives A, then n = 0 gives another A, so "AA"; 27 gives "AB", and 702 is the
        // first with three letters, "AAA".
        n = n / 26 - 1;
    } while (n >= 0);
    return s;
}

void TColumnBarItem::UpdatePosition()
{
    if (!FColData || !FMaster->TableData())
        return;
    FColNum = ColumnLetters(FColData->ItemIndex());
    const QRectF area = FMaster->TableData()->GetColArea(FColData->ItemIndex());
    SetPosition(QPointF(area.left(), TTableEditor::SelectAllY));
    SetSize(static_cast<float>(area.width()), TTableEditor::ColBarHeight);
    Repaint();
}

// ---------------------------------------------------------------- handles

TSizeAdjuster::TSizeAdjuster(TTableEditor *AMaster) : TCustomTableEditControl(AMaster) {}

void TSizeAdjuster::SetIsHoriDirection(bool AValue)
{
    FIsHoriDirection = AValue;
    DirectionChanged();
}

void TSizeAdjuster::SetMultiData(TBaseMultiData *AValue)
{
    FMultiData = AValue;
    MultiDataChanged();
}

// Ends a press. The editor's link is cleared only if this handle holds it, so resetting one handle
// cannot release another. FOffset and the size rect are left alone on purpose of use: MouseUp of a
// separator line still reads them after this call.
void TSizeAdjuster::Reset()
{
    FIsMousePressed = false;
    if (FMaster->PressedSeparate() == this)
        FMaster->SetPressedSeparate(nullptr);
    Repaint();
    FMouseDownPos = QPointF();
}

void TSizeAdjuster::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TCustomTableEditControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft)
        return;
    // Ctrl lets the columns behind move along instead of taking the width from the next one. For
    // column lines UpdateBarStates sets the flag anew, so the choice ends with the next refresh.
    if (FHotKey == tsmCtrl)
        FIsPushOther = true;
    if (FIsMousePressed)
        return;
    FIsMousePressed = true;
    // Two origins are kept: the pointer within the handle, for the single step, and the handle
    // within the editor, for the whole distance.
    FMouseDownPos = QPointF(X, Y);
    FOldPosition = Position();
    FOffset = 0;
    FDValue = 0;
    FMaster->SetPressedSeparate(this);
}

void TSizeAdjuster::MouseMove(TShiftState Shift, float X, float Y)
{
    if (!FIsMousePressed || !Shift.testFlag(TShiftStateFlag::ssLeft))
        return;
    if (FIsHoriDirection) {
        // The handle moves along with the pointer, so d is the step since the last move and not
        // the whole way. Pressed at 4 and now at 10, d is 6; the handle moves by 6 and the pointer
        // is at 4 in it again. FOffset holds the total.
        float d = Y - static_cast<float>(FMouseDownPos.y());
        const float h = static_cast<float>(FSizeRect.height());
        // The step is cut rather than the size, so rect, handle and FDValue stay in agreement.
        // With a height of 30 and a limit of 1000, a step of 980 becomes 970.
        if (h + d < TableMinItemSize)
            d = TableMinItemSize - h;
        if (h + d > FMaxSizeValue)
            d = FMaxSizeValue - h;
        FSizeRect.setHeight(h + d);
        SetPosition(Position() + QPointF(0, d));
        FDValue = d;
        FOffset = static_cast<float>(Position().y() - FOldPosition.y());
    } else {
        float d = X - static_cast<float>(FMouseDownPos.x());
        const float w = static_cast<float>(FSizeRect.width());
        if (w + d < TableMinItemSize)
            d = TableMinItemSize - w;
        // The limit protects the next column, which gives up the width. When the columns behind
        // are pushed along nothing is taken from them, so there is no upper bound.
        if (!FIsPushOther && w + d > FMaxSizeValue)
            d = FMaxSizeValue - w;
        FSizeRect.setWidth(w + d);
        SetPosition(Position() + QPointF(d, 0));
        FDValue = d;
        FOffset = static_cast<float>(Position().x() - FOldPosition.x());
    }
    AfterDragMove();
}

TSeparateLine::TSeparateLine(TTableEditor *AMaster) : TSizeAdjuster(AMaster)
{
    FTimer.setSingleShot(true);
    FTimer.setInterval(static_cast<int>(ViewDoubleClickMs));
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { FIsDbClicked = false; });
}

void TSeparateLine::DirectionChanged()
{
    // A starting value. UpdateBarDatas replaces it for column lines, depending on the width of the
    // column to the right.
    FMaxSizeValue = 1000;
    if (FIsHoriDirection) {
        SetSize(TTableEditor::RowBarWidth, 8);
        SetPosition(QPointF(TTableEditor::SelectAllX, Y()));
        setCursor(Qt::SizeVerCursor);
    } else {
        SetSize(8, TTableEditor::ColBarHeight);
        SetPosition(QPointF(X(), TTableEditor::SelectAllY));
        setCursor(Qt::SizeHorCursor);
    }
}

void TSeparateLine::MultiDataChanged()
{
    if (!FMultiData || !FMaster->TableData())
        return;
    TTableData *table = FMaster->TableData();
    if (FIsHoriDirection) {
        FSizeRect = table->GetRowArea(FMultiData->ItemIndex());
        // The line is 8 thick, so taking off 4 centres it on the row's edge: a bottom at 90 gives
        // a handle from 86 to 94. The overlay adds the 4 back to draw its guide.
        SetPosition(QPointF(TTableEditor::SelectAllX, ViewRound(FSizeRect.bottom() - 4)));
    } else {
        FSizeRect = table->GetColArea(FMultiData->ItemIndex());
        SetPosition(QPointF(ViewRound(FSizeRect.right() - 4), TTableEditor::SelectAllY));
    }
}

void TSeparateLine::AfterDragMove()
{
    FMaster->UpdateByDragSeparate(this);
}

void TSeparateLine::DblClick()
{
    FIsDbClicked = true;
    FTimer.start();
}

void TSeparateLine::MouseUp(TMouseButton Button, TShiftState Shift, float, float)
{
    if (Button != TMouseButton::mbLeft || !FIsMousePressed)
        return;
    // The double click comes as a press of its own.
    const bool dbl = FIsDbClicked || Shift.testFlag(TShiftStateFlag::ssDouble);
    // Releases the handle before the table is changed, because both calls below end in Refresh,
    // which rebuilds the handles' data. The offset survives Reset; if it is 0, the press was a
    // plain click and nothing is changed.
    Reset();
    if (dbl)
        FMaster->AplaySeparateDbClick(this);
    else if (FOffset != 0)
        FMaster->ChangeByDrag(this);
}

TAppendBtn::TAppendBtn(TTableEditor *AMaster) : TSizeAdjuster(AMaster)
{
    // Appending takes no size from a neighbour, so a drag to the right is not held back by
    // FMaxSizeValue.
    FIsPushOther = true;
    FMaxSizeValue = 1000;
    SetSize(16, 16);
    setCursor(Qt::PointingHandCursor);
}

void TAppendBtn::DirectionChanged()
{
    setToolTip(ViewMessage(FIsHoriDirection ? msgDragAppendRow : msgDragAppendCol));
}

void TAppendBtn::MultiDataChanged()
{
    if (!FMultiData || !FMaster->TableData())
        return;
    // A row or column of no size would make every drag step divide by zero.
    FNewItemValue = FMultiData->ItemValue() > 0 ? FMultiData->ItemValue() : TableMinItemSize;
    TTableData *table = FMaster->TableData();
    if (FIsHoriDirection) {
        const float bottom = static_cast<float>(table->GetRowArea(FMultiData->ItemIndex()).bottom());
        // A start rect 20 deep just behind the last row. Dragging changes its height and leaves
        // its top, from where the overlay draws the column lines of the preview.
        FSizeRect = QRectF(QPointF(-40, bottom), QPointF(0, bottom + 20));
    } else {
        const float right = static_cast<float>(table->GetColArea(FMultiData->ItemIndex()).right());
        FSizeRect = QRectF(QPointF(right, -20), QPointF(right + 20, 0));
    }
}

void TAppendBtn::AfterDragMove()
{
    // A row or column counts as soon as the drag enters it: with an item of 30, an offset of 30
    // gives 1 and 31 gives 2. Dragging back past the start would give a negative number, which
    // becomes 0.
    FAppendCount = std::max(static_cast<int>(std::ceil(FOffset / FNewItemValue)), 0);
    FMaster->UpdateByDragAppend(this);
}

void TAppendBtn::MouseUp(TMouseButton Button, TShiftState, float X, float Y)
{
    if (Button != TMouseButton::mbLeft || !FIsMousePressed)
        return;
    // The button follows the pointer, so the pointer's place within it hardly changes even in a
    // long drag. The button's own way has to be looked at as well; only if both stayed within the
    // slop is this a click, which appends one item.
    const bool pointerStayed = std::abs(X - FMouseDownPos.x()) <= ViewDragSlop &&
                               std::abs(Y - FMouseDownPos.y()) <= ViewDragSlop;
    const bool buttonStayed = std::abs(Position().x() - FOldPosition.x()) <= ViewDragSlop &&
                              std::abs(Position().y() - FOldPosition.y()) <= ViewDragSlop;
    if (pointerStayed && buttonStayed)
        FAppendCount = 1;
    // AppendByDrag reads the count, so it is zeroed afterwards. Reset comes last: it takes the
    // button from the editor, and the overlay then shrinks back without the preview.
    FMaster->AppendByDrag(this);
    FAppendCount = 0;
    Reset();
}

void TAppendBtn::Paint(TCanvas &Canvas)
{
    TStrokeBrush stroke(TBrushKind::Solid, IsMouseOver() ? ViewAppendHoverColor : 0xFF000000);
    stroke.Thickness = 2;
    const QPointF c = LocalRect().center();
    Canvas.DrawLine(c - QPointF(6, 0), c + QPointF(6, 0), 1, stroke);
    Canvas.DrawLine(c - QPointF(0, 6), c + QPointF(0, 6), 1, stroke);
}

// ---------------------------------------------------------------- memo

TMemoTextItem::TMemoTextItem(TEditControl *AOwner) : QGraphicsTextItem(AOwner), FOwner(AOwner)
{
    setTextInteractionFlags(Qt::TextEditorInteraction);
    document()->setDocumentMargin(2);
}

void TMemoTextItem::PlaceCaret(const QPointF &APoint, bool AExtend)
{
    // The hit test wants item coordinates and with FuzzyHit takes the nearest position, so a click
    // beside the text still places the caret. A result of -1 becomes the start of the text.
    const int pos = document()->documentLayout()->hitTest(mapFromParent(APoint), Qt::FuzzyHit);
    QTextCursor c = textCursor();
    c.setPosition(std::max(pos, 0), AExtend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(c);
}

void TMemoTextItem::keyPressEvent(QKeyEvent *AEvent)
{
    // When this returns true the editor has dealt with the key and may already have closed the
    // memo and moved the selection, so the key must not be typed into the text as well.
    if (FOwner->Master()->InputerKeyDown(AEvent->key(), AEvent->modifiers())) {
        AEvent->accept();
        return;
    }
    QGraphicsTextItem::keyPressEvent(AEvent);
    // Keys the memo does not use go nowhere else while it is open.
    AEvent->accept();
}

bool TMemoTextItem::sceneEvent(QEvent *AEvent)
{
    // Tab moves between cells, not the keyboard focus between items.
    if (AEvent->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    if (AEvent->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        // The window's save and undo keys stay the window's.
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        // Accepting a ShortcutOverride makes Qt deliver the key as a normal press instead of
        // firing a shortcut, so typing reaches the memo. Shift is not looked at, so Ctrl+Shift+Z
        // is treated like Ctrl+Z.
        if (!(ctrl && (key->key() == Qt::Key_S || key->key() == Qt::Key_Z || key->key() == Qt::Key_Y))) {
            AEvent->accept();
            return true;
        }
    }
    return QGraphicsTextItem::sceneEvent(AEvent);
}

TEditControl::TEditControl(TTableEditor *AMaster)
    : TControl(AMaster), FMaster(AMaster), FTextItem(new TMemoTextItem(this))
{
    SetParentControl(AMaster);
    SetHitTest(true);
    setCursor(Qt::IBeamCursor);
    QObject::connect(FTextItem->document(), &QTextDocument::contentsChanged, this,
                     [this] {
                         // The document also changes when the editor fills the memo.
                         // PopupTextInputer raises the flag and sets the cell before it does so,
                         // which lets the first text size the memo too; once closed, changes are
                         // ignored.
                         if (FMaster->IsInputerPopup())
                             FMaster->InputerChangeTracking();
                     });
}

QString TEditControl::Text() const
{
    QString t = FTextItem->toPlainText();
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // Brings both kinds of line break down to "\n" before widening them to CR LF. Without this
    // step an existing "\r\n" would come out as "\r\r\n".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void TEditControl::SetText(const QString &AText)
{
    QString t = AText;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    FTextItem->setPlainText(t);
}

void TEditControl::SetWordWrap(bool AValue)
{
    FWordWrap = AValue;
    QTextOption option = FTextItem->document()->defaultTextOption();
    option.setWrapMode(AValue ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    FTextItem->document()->setDefaultTextOption(option);
    // The text width depends on the flag just set, so it is worked out again here even though the
    // size of the control is the same.
    Resize();
}

void TEditControl::SelectAllText()
{
    QTextCursor c = FTextItem->textCursor();
    c.select(QTextCursor::Document);
    FTextItem->setTextCursor(c);
}

void TEditControl::CaretToEnd()
{
    QTextCursor c = FTextItem->textCursor();
    c.movePosition(QTextCursor::End);
    FTextItem->setTextCursor(c);
}

void TEditControl::FocusText()
{
    FTextItem->setFocus(Qt::OtherFocusReason);
}

void TEditControl::Resize()
{
    TControl::Resize();
    // A width of -1 means unlimited: lines then run on, and InputerChangeTracking widens the memo
    // instead.
    FTextItem->setTextWidth(FWordWrap ? Width() : -1);
}

void TEditControl::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // A click into the memo: the arrows move the caret from now on.
    FMaster->SetIsQuikeEdit(false);
    FocusText();
    if (Button == TMouseButton::mbLeft)
        FTextItem->PlaceCaret(QPointF(X, Y), Shift.testFlag(TShiftStateFlag::ssShift));
}

void TEditControl::MouseMove(TShiftState Shift, float X, float Y)
{
    if (Shift.testFlag(TShiftStateFlag::ssLeft))
        FTextItem->PlaceCaret(QPointF(X, Y), true);
}

void TEditControl::Paint(TCanvas &Canvas)
{
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, 1, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    TStrokeBrush stroke(TBrushKind::Solid, ViewSelectedFill);
    stroke.Thickness = 1;
    Canvas.DrawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, 1, stroke);
}

// ---------------------------------------------------------------- menus

TMenuItemEx::TMenuItemEx(QObject *AParent, const TMenuItemConfig &AConfig, int AItemIndex)
    : QAction(AConfig.Text, AParent), Action(AConfig.Action), FItemIndex(AItemIndex)
{
    // Entries with eaNone are the dividing lines of the menu; their "-" text is a mark and stands
    // for no command.
    if (AConfig.Action == eaNone)
        setSeparator(true);
}

// ---------------------------------------------------------------- overlay

TTableEditorOverlay::TTableEditorOverlay(TTableEditor *AMaster) : TControl(AMaster), FMaster(AMaster)
{
    SetParentControl(AMaster);
    SetHitTest(false);
}

void TTableEditorOverlay::UpdateArea()
{
    float w = FMaster->EditorWidth();
    float h = FMaster->EditorHeight();
    // During a drag the editor's size runs ahead of or behind the table's, so the larger of each
    // is taken and neither the old nor the new outline is cut off.
    if (TTableData *table = FMaster->TableData()) {
        w = std::max(w, table->TableWidth());
        h = std::max(h, table->TableHeight());
    }
    if (auto *append = dynamic_cast<TAppendBtn *>(FMaster->PressedSeparate())) {
        // Makes room for the previewed items and, with the 60, for the size label behind them. Two
        // rows of 30 add 120 to the height.
        const float grow = append->AppendCount() * append->NewItemValue() + 60;
        if (append->IsHoriDirection())
            h += grow;
        else
            w += grow;
    }
    // Leaves a margin of 50 on each side: the area starts 50 before the corner of the header bars
    // and, after the sum below, ends at w + 50 and h + 50.
    SetPosition(QPointF(TTableEditor::SelectAllX - 50, TTableEditor::SelectAllY - 50));
    SetSize(w - TTableEditor::SelectAllX + 100, h - TTableEditor::SelectAllY + 100);
    Repaint();
}

void TTableEditorOverlay::Paint(TCanvas &Canvas)
{
    if (!FMaster->TableData())
        return;
    QPainter *painter = Canvas.Painter();
    painter->save();
    // Moves the origin back to the editor's, so that bars, handles and table edges can be used
    // below without conversion. The save and restore around it keep the shift from reaching later
    // painting.
    painter->translate(-Position());
    const float half = 0.5f;
    const float W = FMaster->EditorWidth();
    const float H = FMaster->EditorHeight();
    // The outline of the two header bars.
    {
        // The half steps put a line of width 1 on the middle of a pixel, so it fills one pixel row
        // instead of spreading over two. The path is left open: it follows the outer edges of the
        // bars and not the inner side of the table.
        const QRectF r = QRectF(QPointF(TTableEditor::SelectAllX, TTableEditor::SelectAllY), QPointF(W, H))
                             .adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.moveTo(r.left() + 39, r.bottom());
        path.lineTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top());
        path.lineTo(r.right(), r.top());
        path.lineTo(r.right(), r.top() + 19);
        TStrokeBrush stroke(TBrushKind::Solid, ViewMarkColor);
        stroke.Thickness = 1;
        Canvas.DrawPath(path, 1, stroke);
    }
    TStrokeBrush lines(TBrushKind::Solid, ViewBarLineColor);
    lines.Thickness = 1;
    for (TRowBarItem *bar : FMaster->RowBarItems()) {
        const qreal y = bar->Y() + 0.5;
        Canvas.DrawLine(QPointF(TTableEditor::SelectAllX + 1.5, y),
                        QPointF(TTableEditor::SelectAllX + TTableEditor::RowBarWidth - 0.5, y), 1, lines);
    }
    for (TColumnBarItem *bar : FMaster->ColBarItems()) {
        const qreal x = bar->X() + 0.5;
        Canvas.DrawLine(QPointF(x, TTableEditor::SelectAllY + 1.5),
                        QPointF(x, TTableEditor::SelectAllY + TTableEditor::ColBarHeight - 0.5), 1, lines);
    }
    TSizeAdjuster *pressed = FMaster->PressedSeparate();
    if (auto *line = dynamic_cast<TSeparateLine *>(pressed)) {
        TStrokeBrush guide(TBrushKind::Solid, ViewGuideColor);
        guide.Thickness = 1;
        if (line->IsHoriDirection()) {
            // A handle begins 4 before the edge it moves, so adding 4 puts the guide on the edge:
            // a handle at 86 gives a line at 90.5.
            const qreal y = ViewRound(line->Y()) + 4 + half;
            Canvas.DrawLine(QPointF(TTableEditor::SelectAllX + half, y), QPointF(ViewRound(W - half), y), 1, guide);
        } else {
            const qreal x = ViewRound(line->X()) + 4 + half;
            Canvas.DrawLine(QPointF(x, TTableEditor::SelectAllY + half), QPointF(x, ViewRound(H) - half), 1, guide);
        }
    } else if (auto *append = dynamic_cast<TAppendBtn *>(pressed)) {
        TTableData *table = FMaster->TableData();
        int rows = table->RowCount();
        int cols = table->ColCount();
        // Copies that grow with each previewed item. The table's own sizes stay as they are and
        // serve below to tell whether anything was previewed.
        float tw = table->TableWidth();
        float th = table->TableHeight();
        const float item = append->NewItemValue();
        if (append->IsHoriDirection()) {
            for (int i = 0; i < append->AppendCount(); ++i) {
                // Each rect starts one before the previous bottom, so neighbouring borders fall on
                // the same line instead of doubling.
                Canvas.DrawRect(QRectF(QPointF(0, th - 1), QPointF(W, th + item)).adjusted(0.5, 0.5, -0.5, -0.5), 0,
                                0, AllCorners, 1, lines);
                th += item;
            }
            const QList<float> &rights = table->ColsRightX();
            // The last right edge is left out because the sides of the rects above draw it
            // already.
            for (int j = 0; j + 1 < rights.size(); ++j)
                Canvas.DrawLine(QPointF(rights[j] + half, append->SizeRect().top()), QPointF(rights[j] + half, th - half),
                                1, lines);
            rows += append->AppendCount();
        } else {
            for (int i = 0; i < append->AppendCount(); ++i) {
                Canvas.DrawRect(QRectF(QPointF(tw - 1, 0), QPointF(tw + item, H)).adjusted(0.5, 0.5, -0.5, -0.5), 0, 0,
                                AllCorners, 1, lines);
                tw += item;
            }
            const QList<float> &bottoms = table->RowsBottomY();
            for (int i = 0; i + 1 < bottoms.size(); ++i)
                Canvas.DrawLine(QPointF(append->SizeRect().left(), bottoms[i] + half),
                                QPointF(tw - half, bottoms[i] + half), 1, lines);
            cols += append->AppendCount();
        }
        // Without a previewed item both sizes are still equal to the table's and no label appears.
        // Otherwise it stands below the new corner, 60 wide and centred on it: for tw = 540 it
        // runs from 510 to 570, with text such as "5 x 3", rows first.
        if (tw != table->TableWidth() || th != table->TableHeight()) {
            TTextLayoutParams text;
            text.Text = QStringLiteral("%1 x %2").arg(rows).arg(cols);
            text.Font = QFont(GetDefaultFontFamily());
            text.Font.setPixelSize(12);
            text.Color = 0xFF000000;
            text.HorzAlign = TTextAlign::Center;
            text.VertAlign = TTextAlign::Center;
            Canvas.FillText(QRectF(tw - 30, th, 60, 30), text, 1);
        }
    }
    painter->restore();
}

// ---------------------------------------------------------------- the editor

TTableEditor::TTableEditor(TControl *AOwner) : TControl(AOwner)
{
    if (AOwner)
        SetParentControl(AOwner);
    SetVisible(false);
    // The editor itself takes no presses; its children switch hit testing on for themselves. Empty
    // places between them are thus not blocked by the editor.
    SetHitTest(false);
    SetAlign(TAlignLayout::Client);
    FGlobalBtn = new TGlobalBtn(this);
    FAppendRowBtn = new TAppendBtn(this);
    FAppendRowBtn->SetIsHoriDirection(true);
    FAppendColBtn = new TAppendBtn(this);
    FAppendColBtn->SetIsHoriDirection(false);
    FOverlay = new TTableEditorOverlay(this);
    FEditControl = new TEditControl(this);
    FEditControl->SetVisible(false);
    SetCanFocus(true);
    FIsInputerPopup = false;
    InitMenuConfigs();
}

TTableEditor::~TTableEditor()
{
    Destroying();
    // The menu belongs to the window, or to nobody if there was no view, so it does not go away
    // with the editor's children and has to be deleted here.
    if (FPopupMenu)
        delete FPopupMenu.data();
    // The table keeps no link to an editor that is gone.
    if (TBrimTable *table = FTableCom.data())
        table->ForgetEditor(this);
    // The pointers are dropped directly instead of through SetMaster(nullptr), which would close
    // the memo and call the table. It happens while the children are still there, since
    // ClearReferences walks through them.
    FMaster = nullptr;
    ClearReferences();
}

void TTableEditor::InitMenuConfigs()
{
    // Texts are fetched once, when the editor is made, and each menu later shows them in this
    // order.
    const auto item = [](TEditAction AAction, TBrimMessageID AID) {
        return TMenuItemConfig{AAction, AAction == eaNone ? QStringLiteral("-") : ViewMessage(AID)};
    };
    const TMenuItemConfig sep{eaNone, QStringLiteral("-")};
    FRowMenuItems = {item(eaPrependRow, msgAboveInsertOne), item(eaAppendRow, msgBottomInsertOne), sep,
                     item(eaPrepend3Rows, msgAboveInsertThree), item(eaAppend3Rows, msgBottomInsertThree), sep,
                     item(eaRemoveRow, msgDelete)};
    FColMenuItems = {item(eaPrependColumn, msgLeftInsertOne), item(eaAppendColumn, msgRightInsertOne), sep,
                     item(eaPrepend3Columns, msgLeftInsertThree), item(eaAppend3Columns, msgRightInsertThree), sep,
                     item(eaRemoveColumn, msgDelete)};
    FCellMenuItems = {item(eaCutText, msgCut), item(eaCopyText, msgCopy), item(eaPasteText, msgPaste), sep,
                      item(eaComboCell, msgComboCell), item(eaSplitCell, msgSplitCell)};
}

QRectF TTableEditor::boundingRect() const
{
    return LocalRect().adjusted(-50, -50, 50, 50);
}

void TTableEditor::Resize()
{
    TControl::Resize();
    // The constructor aligns the editor before it creates the overlay, so the pointer is tested
    // here.
    if (FOverlay)
        FOverlay->UpdateArea();
}

TCellCoverFrame *TTableEditor::CoverFrame(int ARow, int ACol) const
{
    // Checks the column against the row's own list, and gives null for a place outside the grid
    // rather than reading past the end.
    if (ARow < 0 || ARow >= FCellCoverFrames.size() || ACol < 0 || ACol >= FCellCoverFrames[ARow].size())
        return nullptr;
    return FCellCoverFrames[ARow][ACol];
}

void TTableEditor::SetPressedSeparate(TSizeAdjuster *AValue)
{
    FPressedAdjuster = AValue;
    // The overlay's size depends on which handle is pressed, as an append button needs room for
    // its preview, so the area is worked out again at the press and at the release.
    FOverlay->UpdateArea();
    Repaint();
}

// ---------------------------------------------------------------- binding

void TTableEditor::ClearReferences()
{
    // The children are kept for the next table and only lose their links; they stay where they are
    // until a Refresh gives them new data. FMaster is not touched here, so the callers set it to
    // null themselves.
    FPropertyService = nullptr;
    FSelectorSevice = nullptr;
    FTableData = nullptr;
    FTableCom.clear();
    // Nothing of a table that may be gone stays reachable from the children.
    for (TRowBarItem *bar : std::as_const(FRowBarItems))
        bar->SetRowData(nullptr);
    for (TColumnBarItem *bar : std::as_const(FColBarItems))
        bar->SetColData(nullptr);
    for (TSeparateLine *line : std::as_const(FRowSeparates))
        line->SetMultiData(nullptr);
    for (TSeparateLine *line : std::as_const(FColSeparates))
        line->SetMultiData(nullptr);
    if (FAppendRowBtn)
        FAppendRowBtn->SetMultiData(nullptr);
    if (FAppendColBtn)
        FAppendColBtn->SetMultiData(nullptr);
    for (const QList<TCellCoverFrame *> &row : std::as_const(FCellCoverFrames))
        for (TCellCoverFrame *frame : row)
            frame->SetCellData(nullptr);
    if (FEditControl)
        FEditControl->SetCellData(nullptr);
    FPressedAdjuster = nullptr;
}

void TTableEditor::SetMaster(ITable *AValue)
{
    if (AValue == FMaster)
        return;
    if (FMaster) {
        ITable *old = FMaster;
        // Closed while the old table is still bound, so typed text is written to the table it was
        // typed for. After FMaster has changed it would be too late.
        CloseTextInputer();
        old->SetTableEditor(nullptr);
    }
    FMaster = AValue;
    if (!AValue) {
        ClearReferences();
        return;
    }
    // The services and the data come from TBrimTable. For another kind of ITable they stay null,
    // and Refresh then returns before it touches the bars.
    auto *table = dynamic_cast<TBrimTable *>(AValue);
    FTableCom = table;
    FPropertyService = table ? table->GetPropertyService() : nullptr;
    FSelectorSevice = table ? table->GetSelectorService() : nullptr;
    FTableData = table ? table->GetTableMode() : nullptr;
    AValue->SetTableEditor(this);
    Refresh();
}

void TTableEditor::Unbundling()
{
    // Clearing the flag first throws the open text away: CloseTextInputer would return at once
    // after this. That is the difference from SetMaster(nullptr), which writes the text and tells
    // the table.
    FIsInputerPopup = false;
    if (FEditControl)
        FEditControl->SetVisible(false);
    FMaster = nullptr;
    ClearReferences();
    SetVisible(false);
}

bool TTableEditor::IsEditingCells()
{
    return FMaster && Visible();
}

bool TTableEditor::HasKeyboard()
{
    if (!IsEditingCells() || !scene())
        return false;
    QGraphicsItem *focus = scene()->focusItem();
    // While typing, the focus is on the text item inside the memo and not on the memo control, so
    // that is the one to compare with.
    return focus && (focus == this || focus == FEditControl->TextItem());
}

void TTableEditor::FocusSelf()
{
    if (!IsEditingCells())
        return;
    if (FIsInputerPopup)
        FEditControl->FocusText();
    else
        SetFocus();
}

void TTableEditor::HideSelf()
{
    // Hidden before the memo is closed, because CloseTextInputer hands the focus back to the
    // editor only while it is visible.
    SetVisible(false);
    CloseTextInputer();
}

void TTableEditor::ShowSelf()
{
    if (!FMaster)
        return;
    SetVisible(true);
    if (!FIsInputerPopup)
        SetFocus();
}

void TTableEditor::DispatchCellClick(Qt::MouseButton, Qt::KeyboardModifiers, float AX, float AY)
{
    if (!FMaster)
        return;
    // The cells begin at (0, 0), so a point with a negative coordinate or past the editor's size
    // is dropped. The button and the modifiers have no effect; the cell is picked in normal mode.
    if (AX >= 0 && AY >= 0 && AX <= FEditorWidth && AY <= FEditorHeight)
        FMaster->SelectCell(tsmNormal, AX, AY);
}

// ---------------------------------------------------------------- refresh

void TTableEditor::Refresh()
{
    // Goes first because committing the memo can change text and row heights, and the steps below
    // read the sizes.
    CloseTextInputer();
    if (!FMaster || !FTableData || !FPropertyService)
        return;
    // The order matters. The first two steps bring the lists to the table's counts, UpdateBarDatas
    // then indexes them without checks and sets the editor size, and the button positions and the
    // overlay use that size.
    UpdateBarItems();
    UpdateSeparates();
    UpdateBarDatas();
    UpdateBarStates();
    UpdateCellCoverFrames();
    UpdateButtonsPosition();
    FOverlay->UpdateArea();
    // New children lie above older ones, so the overlay is raised after they have been made and
    // the memo after the overlay. The overlay takes no mouse input, so the handles below it can
    // still be pressed.
    FOverlay->BringToFront();
    FEditControl->BringToFront();
    Repaint();
}

void TTableEditor::UpdateBarItems()
{
    const int rows = FTableData->RowCount();
    const int cols = FTableData->ColCount();
    BeginUpdate();
    // Items are added and removed at the end and the rest are reused, so that after the data step
    // list index i is row or column i.
    while (FRowBarItems.size() > rows)
        delete FRowBarItems.takeLast();
    while (FRowBarItems.size() < rows) {
        auto *bar = new TRowBarItem(this);
        bar->OnPopupMenuEvent = [this](TBaseItem *AItem) { PopupMenuByItem(AItem); };
        FRowBarItems.append(bar);
    }
    while (FColBarItems.size() > cols)
        delete FColBarItems.takeLast();
    while (FColBarItems.size() < cols) {
        auto *bar = new TColumnBarItem(this);
        bar->OnPopupMenuEvent = [this](TBaseItem *AItem) { PopupMenuByItem(AItem); };
        FColBarItems.append(bar);
    }
    EndUpdate();
}

void TTableEditor::UpdateSeparates()
{
    const int rows = FTableData->RowCount();
    const int cols = FTableData->ColCount();
    BeginUpdate();
    while (FRowSeparates.size() > rows)
        delete FRowSeparates.takeLast();
    while (FRowSeparates.size() < rows) {
        auto *line = new TSeparateLine(this);
        line->SetIsHoriDirection(true);
        FRowSeparates.append(line);
    }
    while (FColSeparates.size() > cols)
        delete FColSeparates.takeLast();
    while (FColSeparates.size() < cols) {
        auto *line = new TSeparateLine(this);
        line->SetIsHoriDirection(false);
        FColSeparates.append(line);
    }
    EndUpdate();
}

void TTableEditor::UpdateBarDatas()
{
    TDataDaoFacade *dao = FPropertyService->DataDaoFacade();
    const int rows = FTableData->RowCount();
    const int cols = FTableData->ColCount();
    for (int i = 0; i < rows; ++i) {
        FRowBarItems[i]->SetRowData(dao->GetRowData(i));
        FRowSeparates[i]->SetMultiData(dao->GetRowData(i));
        // A handle reaches 4 into the next bar, which would cover that half and take its presses
        // if the handle were not raised.
        FRowSeparates[i]->BringToFront();
    }
    const QList<float> &widths = FTableData->ColWidths();
    for (int j = 0; j < cols; ++j) {
        FColBarItems[j]->SetColData(dao->GetColData(j));
        FColSeparates[j]->SetMultiData(dao->GetColData(j));
        FColSeparates[j]->BringToFront();
        // Leaves the next column at least 20: widths of 180 and 120 give a limit of 280. The last
        // column has no neighbour to take from and gets 1000.
        FColSeparates[j]->SetMaxSizeValue(j + 1 < cols && j + 1 < widths.size() ? widths[j] + widths[j + 1] - 20
                                                                                 : 1000);
    }
    FAppendRowBtn->SetIsHoriDirection(true);
    FAppendRowBtn->SetMultiData(rows > 0 ? dao->GetRowData(rows - 1) : nullptr);
    FAppendColBtn->SetIsHoriDirection(false);
    FAppendColBtn->SetMultiData(cols > 0 ? dao->GetColData(cols - 1) : nullptr);
    // Drags change these two sizes step by step; here they return to what the table really has.
    FEditorWidth = FTableData->TableWidth();
    FEditorHeight = FTableData->TableHeight();
}

void TTableEditor::UpdateBarStates()
{
    if (!FMaster)
        return;
    QList<int> rows, cols;
    FMaster->LightedRowIndexes(rows);
    FMaster->LightedColIndexes(cols);
    for (int i = 0; i < FRowBarItems.size(); ++i)
        FRowBarItems[i]->SetIsLighted(rows.contains(i));
    for (int j = 0; j < FColBarItems.size(); ++j)
        FColBarItems[j]->SetIsLighted(cols.contains(j));
    // The same lists are used twice, first for the lighted and now for the selected indexes, so
    // they are emptied in between.
    rows.clear();
    cols.clear();
    FMaster->SelectedRowIndexes(rows);
    FMaster->SelectedColIndexes(cols);
    for (int i = 0; i < FRowBarItems.size(); ++i) {
        TRowBarItem *bar = FRowBarItems[i];
        bar->SetIsSelected(false);
        bar->SetIsShowPopupBtn(false);
        if (i < FRowSeparates.size())
            FRowSeparates[i]->SetWidth(TTableEditor::RowBarWidth);
        if (rows.contains(i)) {
            bar->SetIsSelected(true);
            // The menu button shows for a single selected row only. The separator line is raised
            // above the bars, so it is shortened to 32 to leave the bar's right end, where the
            // button sits, free for the mouse.
            if (rows.size() == 1) {
                if (i < FRowSeparates.size())
                    FRowSeparates[i]->SetWidth(32);
                bar->SetIsShowPopupBtn(true);
            }
        }
    }
    for (int j = 0; j < FColBarItems.size(); ++j) {
        TColumnBarItem *bar = FColBarItems[j];
        bar->SetIsSelected(false);
        bar->SetIsShowPopupBtn(false);
        if (j < FColSeparates.size())
            FColSeparates[j]->SetHeight(TTableEditor::ColBarHeight);
        if (cols.contains(j)) {
            bar->SetIsSelected(true);
            if (cols.size() == 1) {
                // The same for a column: the line keeps its upper 12 and leaves the lower corner
                // of the bar to the button.
                if (j < FColSeparates.size())
                    FColSeparates[j]->SetHeight(12);
                bar->SetIsShowPopupBtn(true);
            }
        }
        // When several columns are selected, a drag on one of them moves the columns behind it
        // instead of narrowing the neighbour. This also clears a flag that a Ctrl press has set.
        if (j < FColSeparates.size())
            FColSeparates[j]->SetIsPushOther(cols.size() > 1 && cols.contains(j));
    }
    FGlobalBtn->SetIsSelected(FMaster->IsSelectedAll());
}

void TTableEditor::UpdateCellCoverFrames()
{
    const int rows = FTableData->RowCount();
    const int cols = FTableData->ColCount();
    TDataDaoFacade *dao = FPropertyService->DataDaoFacade();
    BeginUpdate();
    while (FCellCoverFrames.size() > rows) {
        const QList<TCellCoverFrame *> row = FCellCoverFrames.takeLast();
        qDeleteAll(row);
    }
    while (FCellCoverFrames.size() < rows)
        FCellCoverFrames.append(QList<TCellCoverFrame *>());
    // Rows just added are still empty, and this loop brings old and new ones to the same length.
    // The assignment below can then use [i][j] over the whole grid.
    for (QList<TCellCoverFrame *> &row : FCellCoverFrames) {
        while (row.size() > cols)
            delete row.takeLast();
        while (row.size() < cols) {
            auto *frame = new TCellCoverFrame(this);
            frame->OnPopupMenuEvent = [this](TBaseItem *AItem) { PopupMenuByItem(AItem); };
            row.append(frame);
        }
    }
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            if (TCellWrapper *cell = dao->GetCell(i, j))
                FCellCoverFrames[i][j]->SetCellData(cell);
    EndUpdate();
}

void TTableEditor::UpdateButtonsPosition()
{
    FGlobalBtn->SetPosition(QPointF(SelectAllX, SelectAllY));
    // The append buttons stand 4 behind the table and centred on the bars: with an editor height
    // of 90 the row button is at y = 94.
    FAppendRowBtn->SetPosition(QPointF(ViewRound((RowBarWidth - FAppendRowBtn->Width()) / 2 + SelectAllX),
                                       FEditorHeight + 4));
    FAppendColBtn->SetPosition(QPointF(FEditorWidth + 4,
                                       ViewRound((ColBarHeight - FAppendColBtn->Height()) / 2) + SelectAllY));
}

void TTableEditor::RefreshSelect()
{
    CloseTextInputer();
    // A selection change breaks off a drag in progress, as the handle forgets its press and the
    // preview goes away. Bars and frames are not rebuilt here; Refresh does that.
    if (FPressedAdjuster)
        FPressedAdjuster->Reset();
    UpdateBarStates();
    Repaint();
}

// ---------------------------------------------------------------- selection by mouse

bool TTableEditor::IsOnOtherCom(const QPointF &APos)
{
    return FMaster && FMaster->IsOnOtherCom(APos);
}

bool TTableEditor::IsClickOtherCom(TMouseButton AButton, TShiftState AShift, const QPointF &APos)
{
    if (!FMaster || !FMaster->IsOnOtherCom(APos))
        return false;
    Qt::KeyboardModifiers mods;
    if (AShift.testFlag(TShiftStateFlag::ssShift))
        mods |= Qt::ShiftModifier;
    if (AShift.testFlag(TShiftStateFlag::ssCtrl))
        mods |= Qt::ControlModifier;
    if (AShift.testFlag(TShiftStateFlag::ssAlt))
        mods |= Qt::AltModifier;
    // Tells right and middle apart and passes any other button on as the left one.
    const Qt::MouseButton button = AButton == TMouseButton::mbRight    ? Qt::RightButton
                                   : AButton == TMouseButton::mbMiddle ? Qt::MiddleButton
                                                                       : Qt::LeftButton;
    FMaster->TriggerMouseDown(button, mods, APos);
    return true;
}

void TTableEditor::SelectByPressed(TBaseItem *ASender, THotKey AHotKey)
{
    if (!FMaster || !FSelectorSevice)
        return;
    bool changed = false;
    if (auto *row = dynamic_cast<TRowBarItem *>(ASender))
        changed = row->RowData() && FSelectorSevice->SelectRow(row->RowData(), AHotKey);
    else if (auto *col = dynamic_cast<TColumnBarItem *>(ASender))
        changed = col->ColData() && FSelectorSevice->SelectCol(col->ColData(), AHotKey);
    else if (auto *frame = dynamic_cast<TCellCoverFrame *>(ASender))
        changed = frame->CellData() && FSelectorSevice->SelectCell(frame->CellData(), AHotKey);
    Q_UNUSED(changed);
    // Reported after each press, even if the selection stayed the same. SelectByPressedMove
    // reports changes only, as it runs at each mouse move.
    FMaster->SelectChanged();
}

void TTableEditor::SelectByPressedMove(TBaseItem *ASender, float X, float Y)
{
    if (!FMaster || !FSelectorSevice)
        return;
    bool changed = false;
    if (auto *row = dynamic_cast<TRowBarItem *>(ASender))
        changed = row->RowData() && FSelectorSevice->SelectRangeRowByMove(row->RowData(), X, Y);
    else if (auto *col = dynamic_cast<TColumnBarItem *>(ASender))
        changed = col->ColData() && FSelectorSevice->SelectRangeColByMove(col->ColData(), X, Y);
    else if (auto *frame = dynamic_cast<TCellCoverFrame *>(ASender))
        changed = frame->CellData() && FSelectorSevice->SelectRangeCellByMove(frame->CellData(), X, Y);
    if (changed)
        FMaster->SelectChanged();
}

void TTableEditor::SelectByRightClick(TBaseItem *AItem)
{
    if (!FMaster || !FSelectorSevice)
        return;
    // A right click inside the selection keeps it, so the menu applies to all that is selected.
    // Outside of it, the clicked item alone becomes the selection first.
    bool inSelection = false;
    bool changed = false;
    if (auto *row = dynamic_cast<TRowBarItem *>(AItem)) {
        inSelection = FSelectorSevice->SelectedRows().contains(row->RowData());
        if (!inSelection && row->RowData())
            changed = FSelectorSevice->SelectRow(row->RowData(), tsmNormal);
    } else if (auto *col = dynamic_cast<TColumnBarItem *>(AItem)) {
        inSelection = FSelectorSevice->SelectedCols().contains(col->ColData());
        if (!inSelection && col->ColData())
            changed = FSelectorSevice->SelectCol(col->ColData(), tsmNormal);
    } else if (auto *frame = dynamic_cast<TCellCoverFrame *>(AItem)) {
        inSelection = FSelectorSevice->SelectedCells().contains(frame->CellData());
        if (!inSelection && frame->CellData())
            changed = FSelectorSevice->SelectCell(frame->CellData(), tsmNormal);
    }
    if (!inSelection)
        FMaster->SelectChanged();
    Q_UNUSED(changed);
}

// ---------------------------------------------------------------- context menu

void TTableEditor::CreatePopupMenuItems(const QList<TMenuItemConfig> &AConfigs, int AItemIndex)
{
    // Made at first use and refilled after that. The window of the first view becomes its owner;
    // without a view it has none.
    if (!FPopupMenu) {
        QWidget *owner = nullptr;
        if (scene() && !scene()->views().isEmpty())
            owner = scene()->views().first()->window();
        FPopupMenu = new QMenu(owner);
        FPopupMenu->setObjectName(QStringLiteral("TableEditorMenu"));
    }
    // The menu owns its items: clearing it frees them.
    FPopupMenu->clear();
    FMenuItems.clear();
    for (const TMenuItemConfig &config : AConfigs) {
        auto *item = new TMenuItemEx(FPopupMenu.data(), config, AItemIndex);
        QObject::connect(item, &QAction::triggered, this, [this, item] { ItemClick(item); });
        FPopupMenu->addAction(item);
        FMenuItems.append(item);
        if (!FSelectorSevice)
            continue;
        if (config.Action == eaComboCell)
            item->setEnabled(FSelectorSevice->IsCanComboCells());
        if (config.Action == eaSplitCell) {
            // One enabled cell of a single slot among the selected is enough to switch splitting
            // off: a merged 2 x 2 cell alone can be split, together with a plain one it cannot.
            bool plain = false;
            for (TCellWrapper *cell : FSelectorSevice->SelectedCells())
                if (cell && cell->IsEnable() && cell->IndexBounds().width() == 1 && cell->IndexBounds().height() == 1)
                    plain = true;
            item->setEnabled(!plain);
        }
    }
}

void TTableEditor::PopupMenuByItem(TBaseItem *AItem)
{
    if (!FMaster)
        return;
    // Must come before the items are made, because merging and splitting are enabled according to
    // the selection.
    SelectByRightClick(AItem);
    const QPoint at = QCursor::pos();
    if (auto *row = dynamic_cast<TRowBarItem *>(AItem))
        CreatePopupMenuItems(FRowMenuItems, row->ItemIndex());
    else if (auto *col = dynamic_cast<TColumnBarItem *>(AItem))
        CreatePopupMenuItems(FColMenuItems, col->ItemIndex());
    else
        CreatePopupMenuItems(FCellMenuItems, 0);
    // Does not wait for a choice. The chosen item comes back through its triggered signal to
    // ItemClick, by which time this method has ended.
    FPopupMenu->popup(at);
}

void TTableEditor::ItemClick(QObject *ASender)
{
    if (ASender == FEditControl)
        FIsQuikeEdit = false;
    if (!FMaster)
        return;
    if (ASender == FGlobalBtn) {
        FMaster->SelectAll();
        return;
    }
    // Menu items carry their command and index through this interface; a sender without it is
    // ignored. Rows and columns use the index, while the cell commands work on the selection and
    // get 0.
    auto *action = dynamic_cast<IEditAction *>(ASender);
    if (!action)
        return;
    const int index = action->GetItemIndex();
    ITable *table = FMaster;
    switch (action->EditAction()) {
    case eaPrependRow: table->InsertRow(index, timPrepend, 1); break;
    case eaAppendRow: table->InsertRow(index, timAppend, 1); break;
    case eaPrepend3Rows: table->InsertRow(index, timPrepend, 3); break;
    case eaAppend3Rows: table->InsertRow(index, timAppend, 3); break;
    case eaRemoveRow: table->DeleteRow(index); break;
    case eaPrependColumn: table->InsertCol(index, timPrepend, 1); break;
    case eaAppendColumn: table->InsertCol(index, timAppend, 1); break;
    case eaPrepend3Columns: table->InsertCol(index, timPrepend, 3); break;
    case eaAppend3Columns: table->InsertCol(index, timAppend, 3); break;
    case eaRemoveColumn: table->DeleteCol(index); break;
    case eaCutText:
        // Copying comes first, as after the deletion there would be no content left to copy.
        // Ctrl+X keeps the same order.
        table->CopySelCellsContent();
        table->DeleteSelCellsContent();
        break;
    case eaCopyText: table->CopySelCellsContent(); break;
    case eaPasteText: table->PasteSelCellsContent(); break;
    case eaComboCell: table->ComboCell(); break;
    case eaSplitCell: table->SplitCell(); break;
    case eaNone: break;
    }
}

// ---------------------------------------------------------------- keyboard and memo

template <class F>
void TTableEditor::TableEdit(F AEdit)
{
    TBrimTable *table = FTableCom.data();
    if (table)
        table->BeginEdit();
    // The guard closes the edit on each way out, an exception included, so BeginEdit never stays
    // without its EndEdit. With no table bound, the edit runs without the pair.
    auto done = qScopeGuard([table] {
        if (table)
            table->EndEdit();
    });
    AEdit();
}

bool TTableEditor::sceneEvent(QEvent *AEvent)
{
    // Tab moves between cells, not the keyboard focus between items.
    if (AEvent->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    if (AEvent->type() == QEvent::ShortcutOverride && IsEditingCells()) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        // Shift and the keypad flag are taken out, so capitals and keypad digits count as plain
        // keys and go to the editor even if the window uses them as shortcuts.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        const bool ctrlKey = mods == Qt::ControlModifier &&
                             (key->key() == Qt::Key_C || key->key() == Qt::Key_X || key->key() == Qt::Key_V ||
                              key->key() == Qt::Key_A);
        // Plain keys and the cell clipboard keys belong to the editor; the
        // window keeps its other shortcuts (undo, save).
        if (mods == Qt::NoModifier || ctrlKey) {
            AEvent->accept();
            return true;
        }
    }
    return TControl::sceneEvent(AEvent);
}

void TTableEditor::keyPressEvent(QKeyEvent *AEvent)
{
    if (EditorKeyDown(AEvent->key(), AEvent->text(), AEvent->modifiers()))
        AEvent->accept();
    else
        AEvent->ignore();
}

bool TTableEditor::EditorKeyDown(int AKey, const QString &AText, Qt::KeyboardModifiers AShift)
{
    // The result says whether the key is used up. False hands it on, as happens for Ctrl
    // combinations not listed below; nearly everything else is swallowed, even when there is
    // nothing to do, such as typing with several cells selected.
    if (!FMaster || !FSelectorSevice)
        return false;
    const Qt::KeyboardModifiers mods = AShift & ~Qt::KeypadModifier;
    if (AKey == Qt::Key_Escape)
        return true;
    if (AKey == Qt::Key_Tab || AKey == Qt::Key_Backtab) {
        SwitchSelectByKey(Qt::Key_Tab);
        return true;
    }
    if (mods == Qt::ControlModifier) {
        switch (AKey) {
        case Qt::Key_C: FMaster->CopySelCellsContent(); return true;
        case Qt::Key_X:
            FMaster->CopySelCellsContent();
            FMaster->DeleteSelCellsContent();
            return true;
        case Qt::Key_V: FMaster->PasteSelCellsContent(); return true;
        case Qt::Key_A: FMaster->SelectAll(); return true;
        default: return false;
        }
    }
    if (AKey == Qt::Key_Delete || AKey == Qt::Key_Backspace) {
        FMaster->DeleteSelCellsContent();
        return true;
    }
    if (ViewIsArrow(AKey) && mods == Qt::NoModifier) {
        SwitchSelectByKey(AKey);
        return true;
    }
    TCellWrapper *cell = FSelectorSevice->GetSelOneCell();
    if (!cell)
        return true;
    if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter) {
        PopupTextInputer(cell);
        return true;
    }
    if (!AText.isEmpty() && AText.at(0).isPrint()) {
        // Opens with the cell's old text first, so that is what the later comparison is made
        // against, and then puts the typed character in its place. Typing x on a cell with "abc"
        // leaves "x" in the memo, which is written on closing as a change.
        PopupTextInputer(cell);
        if (FIsInputerPopup) {
            FEditControl->SetText(AText);
            FEditControl->CaretToEnd();
        }
        return true;
    }
    return true;
}

bool TTableEditor::InputerKeyDown(int AKey, Qt::KeyboardModifiers AShift)
{
    const Qt::KeyboardModifiers mods = AShift & ~Qt::KeypadModifier;
    // Ctrl+Enter commits and moves on. Plain Enter is not handled here, so the memo gets it and
    // starts a new line.
    if ((AKey == Qt::Key_Return || AKey == Qt::Key_Enter) && mods == Qt::ControlModifier && FIsInputerPopup) {
        SwitchSelectByKey(Qt::Key_Return);
        return true;
    }
    if (AKey == Qt::Key_Tab || AKey == Qt::Key_Backtab) {
        SwitchSelectByKey(Qt::Key_Tab);
        return true;
    }
    // Until the user clicks into the memo, the arrows commit and go to the next cell. The click
    // clears the flag, and from then on they move the caret.
    if (FIsQuikeEdit && ViewIsArrow(AKey) && mods == Qt::NoModifier) {
        SwitchSelectByKey(AKey);
        return true;
    }
    // Escape neither commits nor drops the typing: the memo stays open.
    return AKey == Qt::Key_Escape;
}

void TTableEditor::SwitchSelectByKey(int AKey)
{
    // The typed text is written before the selection moves on, so the commit is over when the next
    // cell is chosen.
    CloseTextInputer();
    if (!FMaster)
        return;
    UTableServices::EditService()->SwitchSelect(ViewMoveKey(AKey));
    FMaster->SelectChanged();
}

void TTableEditor::PopupTextInputer(TCellWrapper *ACell)
{
    // A call while the memo is open is ignored, even for another cell; it has to be closed first
    // for its text to be written.
    if (!ACell || FIsInputerPopup || !FMaster)
        return;
    // The flag and the cell are set before the text, because filling the document triggers
    // InputerChangeTracking, which needs both to size the memo. Font and wrapping are set earlier
    // for the same reason.
    FIsInputerPopup = true;
    FIsQuikeEdit = true;
    FEditControl->SetCellData(ACell);
    const QRectF area = ACell->Area();
    FEditControl->SetPosition(area.topLeft());
    FEditControl->SetSize(static_cast<float>(area.width()), static_cast<float>(area.height()));
    FEditControl->TextItem()->setFont(TCellControlBase::PaintFont(ACell));
    FEditControl->TextItem()->setDefaultTextColor(AlphaColorToQColor(ACell->TextColor()));
    FEditControl->SetWordWrap(ACell->TextWordWrap());
    FEditControl->SetText(TrimBlanksAndControls(ACell->Text()));
    // Read back from the memo instead of taken from the cell, so both sides of the later
    // comparison have the same form: a stored "a\nb" reads "a\r\nb" here. Blanks trimmed on
    // opening therefore do not count as a change.
    FInputerOpenText = FEditControl->Text();
    // Has to be visible before it gets the focus, since a hidden item cannot take it.
    FEditControl->SetVisible(true);
    FEditControl->BringToFront();
    FEditControl->FocusText();
    FEditControl->SelectAllText();
    Repaint();
}

void TTableEditor::InputerChangeTracking()
{
    TCellWrapper *cell = FEditControl->CellData();
    if (!cell || !FSelectorSevice)
        return;
    const QFont font = FEditControl->TextItem()->font();
    QString text = FEditControl->Text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (FEditControl->WordWrap() && FEditControl->Width() > 0) {
        // Wrapped text grows downwards only. The memo is enlarged when the document plus 6 no
        // longer fits, by as much as the selector service allows, and it does not shrink when text
        // is deleted.
        const float needed = static_cast<float>(FEditControl->TextItem()->boundingRect().height()) + 6;
        if (FEditControl->Height() < needed)
            FEditControl->SetHeight(
                std::max(FEditControl->Height(),
                         static_cast<float>(FSelectorSevice->GetExtendEditingRect(cell, needed).height())));
    } else {
        float needed = 0;
        if (!text.isEmpty()) {
            const QFontMetricsF metrics(font);
            qreal widest = 0;
            for (const QString &line : text.split(QLatin1Char('\n')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            // Room for the widest line plus a share for the font and a margin of 4: with a widest
            // line of 100 and a 12 pixel font that is 100 + 4 + 4 = 108. Without wrapping just the
            // width grows.
            needed = static_cast<float>(widest + std::ceil(font.pixelSize() / 3.0)) + 4;
        }
        if (FEditControl->Width() < needed)
            FEditControl->SetWidth(
                std::max(FEditControl->Width(),
                         static_cast<float>(FSelectorSevice->GetExtendEditingRect(cell, needed).width())));
    }
}

void TTableEditor::CloseTextInputer()
{
    if (!FIsInputerPopup || !FEditControl->CellData())
        return;
    // Cleared before the table is changed, so a call that comes back to this method on the way
    // returns at once and the text is not written twice.
    FIsInputerPopup = false;
    // Asked before hiding, because a hidden item loses its focus and the answer would then be
    // false.
    const bool hadFocus = FEditControl->TextItem()->hasFocus();
    FEditControl->SetVisible(false);
    TCellWrapper *cell = FEditControl->CellData();
    FEditControl->SetCellData(nullptr);
    const QString text = FEditControl->Text();
    // An unchanged memo records nothing and leaves the page as it was.
    if (FPropertyService && text != FInputerOpenText) {
        // Text, row heights and the notice form one edit of the table. The comparison above uses
        // the text as typed, while the stored one is trimmed, so " x " is saved as "x".
        TableEdit([&] {
            FPropertyService->AplayVariantProperty(cell, TableProp::Text, text.trimmed());
            if (FMaster) {
                FMaster->AutoRowHeight();
                FMaster->PropertyChanged(TableProp::Text);
            }
        });
    }
    FInputerOpenText.clear();
    if (hadFocus && Visible())
        SetFocus();
    Repaint();
}

// ---------------------------------------------------------------- handles

void TTableEditor::UpdateByDragSeparate(TSizeAdjuster *ASeparate)
{
    // Moves bars only, as a preview; the table learns the new size in ChangeByDrag. The value is
    // the step since the last mouse move, so it is added to the present sizes.
    const float d = ASeparate->DValue();
    if (d == 0 || !FTableData)
        return;
    const int index = ASeparate->MultiData() ? ASeparate->MultiData()->ItemIndex() : -1;
    if (index < 0)
        return;
    if (ASeparate->IsHoriDirection()) {
        if (index < FRowBarItems.size())
            FRowBarItems[index]->SetHeight(FRowBarItems[index]->Height() + d);
        for (int i = index + 1; i < FRowBarItems.size(); ++i)
            FRowBarItems[i]->SetPosition(FRowBarItems[i]->Position() + QPointF(0, d));
        FAppendRowBtn->SetPosition(FAppendRowBtn->Position() + QPointF(0, d));
        FEditorHeight += d;
    } else {
        // The last column has no neighbour that could give up width, so it grows the table
        // whatever the flag says.
        const bool push = ASeparate->IsPushOther() || index + 1 >= FColBarItems.size();
        if (index < FColBarItems.size())
            FColBarItems[index]->SetWidth(FColBarItems[index]->Width() + d);
        if (push) {
            for (int j = index + 1; j < FColBarItems.size(); ++j)
                FColBarItems[j]->SetPosition(FColBarItems[j]->Position() + QPointF(d, 0));
            FAppendColBtn->SetPosition(FAppendColBtn->Position() + QPointF(d, 0));
            FEditorWidth += d;
        } else {
            // What one column gains the next one loses: widths of 100 and 80 with a step of 10
            // become 110 and 70. The outer edge stays, and so do the editor width and the append
            // button.
            TColumnBarItem *next = FColBarItems[index + 1];
            next->SetPosition(next->Position() + QPointF(d, 0));
            next->SetWidth(next->Width() - d);
        }
    }
    FOverlay->UpdateArea();
    Repaint();
}

void TTableEditor::ChangeByDrag(TSeparateLine *ASeparateLine)
{
    if (!FMaster || !ASeparateLine->MultiData())
        return;
    const int index = ASeparateLine->MultiData()->ItemIndex();
    // Hands over the final size and not the distance, together with the mode held since the press.
    if (ASeparateLine->IsHoriDirection())
        FMaster->ChangeRowHeight(index, ASeparateLine->HotKey(), static_cast<float>(ASeparateLine->SizeRect().height()));
    else
        FMaster->ChangeColWidth(index, ASeparateLine->HotKey(), static_cast<float>(ASeparateLine->SizeRect().width()));
    // A change the table refused leaves the bars where the table is.
    Refresh();
}

void TTableEditor::AplaySeparateDbClick(TSeparateLine *ASepate)
{
    if (!FMaster || !ASepate->MultiData())
        return;
    // Only a row is fitted to its text. For a column line the refresh is all that happens.
    if (ASepate->IsHoriDirection())
        FMaster->AdjustRowByText(ASepate->MultiData()->ItemIndex());
    Refresh();
}

void TTableEditor::UpdateByDragAppend(TAppendBtn *AAppendBtn)
{
    // Lets the outline of the bars follow the button. The table itself is not changed before
    // AppendByDrag.
    if (AAppendBtn->DValue() != 0) {
        if (AAppendBtn->IsHoriDirection())
            FEditorHeight += AAppendBtn->DValue();
        else
            FEditorWidth += AAppendBtn->DValue();
    }
    FOverlay->UpdateArea();
    Repaint();
}

void TTableEditor::AppendByDrag(TAppendBtn *AAppendBtn)
{
    if (!FMaster || !FTableData)
        return;
    const int count = AAppendBtn->AppendCount();
    bool changed = false;
    if (count > 0) {
        if (AAppendBtn->IsHoriDirection())
            changed = FMaster->InsertRow(FTableData->RowCount() - 1, timAppend, count);
        else
            changed = FMaster->InsertCol(FTableData->ColCount() - 1, timAppend, count);
    }
    // With a count of 0, or if the table refused, the button and the editor size are still where
    // the drag left them, and Refresh puts them back.
    if (!changed)
        Refresh();
}

// ---------------------------------------------------------------- painting

void TTableEditor::Paint(TCanvas &Canvas)
{
    if (!FMaster)
        return;
    QList<QRectF> rects;
    FMaster->SelectedMuitRects(rects);
    // The range rect joins the list after it has been filled. One without area, as when no range
    // is selected, is skipped in the loop below.
    rects.append(FMaster->SelectedRangeRect());
    TStrokeBrush stroke(TBrushKind::Solid, ViewSelectionColor);
    stroke.Thickness = 3;
    for (const QRectF &r : std::as_const(rects)) {
        if (r.isEmpty())
            continue;
        Canvas.DrawRect(ViewRoundRect(r).adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, 1, stroke);
    }
}

} // namespace UTableViews

// ---------------------------------------------------------------- registration

void RegisterTableEditor()
{
    // Has to run before a select frame needs its editor. Each call of the creator makes a new one
    // with that frame as its parent control.
    RegisterTableEditorCreator([](TBrimSelectFrame *AFrame) -> ISelFrameTableEditor * {
        return new UTableViews::TTableEditor(AFrame);
    });
}
