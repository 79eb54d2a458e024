/*
 * Shows and edits a table whose cells live in a property service; a selector service knows the
 * chosen cells and a command service carries out changes. For each cell wrapper a child control
 * paints fill and text, while the table itself draws the cell lines and the border in AfterPaint.
 * A typical edit opens with BeginEdit, runs a command, refreshes through TableAreaChanged when
 * sizes changed or MatrixChanged when rows or columns did, and closes with EndEdit, which turns
 * the difference into one undo step. FIsLoaded is false during setup and loading and keeps setters
 * and resizing from sending commands then. The table text is gathered from the cells and mirrored
 * in FTable and FText.
 */
#include "components/data/UBrimComExtsTable.h"

#include "components/core/UBrimGroup.h"
#include "components/data/UTableCommon.h"
#include "editor/UUndo.h"
#include "components/core/UBrimStaticComs.h"
#include "interactions/UBrimInteractiveCmdFactory.h"
#include "interactions/UBrimInteractiveData.h"
#include "interactions/UBrimLinksData.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "options/UAppRuntimeOptions.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikLogger.h"
#include "talvik/UBasicFontInfo.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

constexpr TAlphaColor TableHoverBorderColor = 0xAA41C7D6;
// Font sizes a damaged file may carry are kept to what can be painted.
constexpr int TableCellMaxFontSize = 1000;

// Rounds halves to the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5 gives
// 4. NaN and infinity become 0, and the clamp to a thousand million either way keeps the cast
// inside the range of int, outside which it would be undefined.
int TableRound(double AValue)
{
    return static_cast<int>(std::nearbyint(std::isfinite(AValue) ? std::clamp(AValue, -1e9, 1e9) : 0.0));
}

// A value outside the list draws as a solid line.
TStrokeDash TableDash(TBrimStrokeDash AValue)
{
    switch (AValue) {
    case SdDash: return TStrokeDash::Dash;
    case SdDot: return TStrokeDash::Dot;
    case SdDashDot: return TStrokeDash::DashDot;
    case SdDashDotDot: return TStrokeDash::DashDotDot;
    default: return TStrokeDash::Solid;
    }
}

// Whatever is neither centre nor right ends as Leading; TableVAlign treats top in the same way.
TTextAlign TableHAlign(THoriAlign AValue)
{
    return AValue == HaCenter ? TTextAlign::Center : AValue == HaRight ? TTextAlign::Trailing : TTextAlign::Leading;
}

TTextAlign TableVAlign(TVertAlign AValue)
{
    return AValue == VaMiddle ? TTextAlign::Center : AValue == VaBottom ? TTextAlign::Trailing : TTextAlign::Leading;
}

// The names the page worker is told after a change of the selection.
const QStringList &TableSelectionPropNames()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList names = {
        QStringLiteral("FontWeightStyle"), QStringLiteral("TextFontFamily"),   QStringLiteral("TextSize"),
        QStringLiteral("TextColor"),       QStringLiteral("TextHAlignEnum"),   QStringLiteral("TextVAlignEnum"),
        QStringLiteral("StylesEnum"),      QStringLiteral("CellLineVisible"),  QStringLiteral("CellLineColor"),
        QStringLiteral("CellLineDashMode"), QStringLiteral("CellLineWidth"),   QStringLiteral("CellFillColor"),
        QStringLiteral("TextWordWrap"),    QStringLiteral("Width"),            QStringLiteral("Height"),
        QStringLiteral("CellWidth"),       QStringLiteral("CellHeight")};
    return names;
}

} // namespace

// ---------------------------------------------------------------- cell controls

TCellControlBase::TCellControlBase(TControl *AOwner) : TControl(AOwner)
{
    // Cells take no mouse hits of their own. A press over a cell is left to the table, where
    // SelectCell finds the cell by its coordinates.
    SetHitTest(false);
}

TCellControlBase::~TCellControlBase()
{
    // The wrapper may already be bound to a newer control, and then its link must stay. If it
    // still points here, both the link and the callback have to go, because the callback captures
    // this object and would run on a deleted control.
    if (FCellData && FCellData->CellControl() == this) {
        FCellData->SetCellControl(nullptr);
        FCellData->OnTextPropertyChange = nullptr;
    }
}

void TCellControlBase::SetFontStyles(TFontStyles AValue)
{
    FFontStyles = AValue;
    Repaint();
}

void TCellControlBase::SetFontFamily(const QString &AValue)
{
    FFontFamily = AValue;
    Repaint();
}

// Binds wrapper and control both ways: the control takes its place and size from the wrapper's
// area, and the wrapper gets a callback that measures the text again when a text property changes.
void TCellControlBase::SetCellData(TCellWrapper *AValue)
{
    FCellData = AValue;
    if (!FCellData)
        return;
    const QRectF area = FCellData->Area();
    SetPosition(area.topLeft());
    SetSize(static_cast<float>(area.width()), static_cast<float>(area.height()));
    FCellData->SetCellControl(this);
    FCellData->OnTextPropertyChange = [this](TCellData *ASender) { AdjustTextHeight(ASender); };
}

// The area is copied, not followed, so this has to run after row or column sizes change;
// UpdateCellControlRects does it for the whole table. The text is not measured again here.
void TCellControlBase::UpdateRect()
{
    if (!FCellData)
        return;
    const QRectF area = FCellData->Area();
    SetPosition(area.topLeft());
    SetSize(static_cast<float>(area.width()), static_cast<float>(area.height()));
}

// Measuring and painting both take their font from here, so the height found for a text fits what
// is drawn. Sizes are held to 1 to 1000: 0 becomes 1 and 5000 becomes 1000. QFont does not accept
// a pixel size of 0 or less.
QFont TCellControlBase::PaintFont(const TCellWrapper *ACell)
{
    QFont font = TTableHelper::CellFont(ACell);
    if (ACell)
        font.setPixelSize(std::clamp(ACell->FontSize(), 1, TableCellMaxFontSize));
    return font;
}

// The argument is unused: the callback passes its sender and RebuildCellControls passes null, but
// the control measures its own cell in both cases.
void TCellControlBase::AdjustTextHeight(TCellData *)
{
    if (!FCellData)
        return;
    qreal width = FCellData->Area().width();
    // Without wrapping, or before the cell has a width, the limit is set to 2 to the power of 31,
    // so wide that lines break only where the text has line breaks.
    if (!FCellData->TextWordWrap() || width <= 0)
        width = 2147483648.0;
    QString text = FCellData->Text();
    // Turns a Windows line break into a single one so that it counts as one line; Paint does the
    // same before drawing.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QSize size = MeasureTextSize(PaintFont(FCellData), text, width);
    // GetTextRect takes 5 off the top and 5 off the bottom. Adding 12 covers both and leaves 2
    // over, so a text 20 high asks for 32.
    FCellData->SetTextHeight(static_cast<float>(size.height()) + 12);
    Repaint();
}

QRectF TCellControlBase::GetTextRect() const
{
    return LocalRect().adjusted(5, 5, -5, -5);
}

void TCellControlBase::Paint(TCanvas &Canvas)
{
    // Both pointers are set after construction, by SetCellData and SetTableData; until then there
    // is nothing to paint.
    if (!FCellData || !FTableData || !FTableData->IsShow())
        return;
    const float opacity = AbsoluteOpacity();
    // Filled before the test for empty text, so a cell without text still shows its background.
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, FCellData->BackColor()));
    TTextLayoutParams text;
    text.Text = FCellData->Text();
    text.Text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.Text.isEmpty())
        return;
    text.Font = PaintFont(FCellData);
    text.Color = FCellData->TextColor();
    text.WordWrap = FCellData->TextWordWrap();
    text.HorzAlign = TableHAlign(FCellData->TextHAlign());
    text.VertAlign = TableVAlign(FCellData->TextVAlign());
    Canvas.SaveState();
    // Clips to the whole cell and not to the inset text rectangle: text that is too tall may run
    // into the margin but not into a neighbouring cell.
    Canvas.IntersectClipRect(LocalRect());
    Canvas.FillText(GetTextRect(), text, opacity);
    Canvas.RestoreState();
}

// ---------------------------------------------------------------- the table

TBrimTable::TBrimTable(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                       int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FPropertyService(std::make_unique<TPropertyService>()),
      FThickness(std::make_unique<TRange>(1, 1, 5, 1)), FCellLineWidthRange(std::make_unique<TRange>(1, 1, 5, 1)),
      FCellWidthRange(std::make_unique<TRange>(180, 20, 1000, 1)),
      FCellHeightRange(std::make_unique<TRange>(30, 20, 1000, 1)),
      FCellStylesEnum(std::make_unique<TFontStylesEnum>())
{
    // The services refer to one another, so the order matters: the property service exists first,
    // the other two are built on it, and SetService then hands them back to it. The command
    // service also receives the table itself. FTable is a plain pointer to data reached through
    // the property service.
    FSelectorService = std::make_unique<TSelectorService>(FPropertyService.get());
    FCommandService = std::make_unique<TCommandService>(FPropertyService.get(), this);
    FPropertyService->SetService(FSelectorService.get(), FCommandService.get());
    FTable = FPropertyService->DataDaoFacade()->GetTableData();
}

TBrimTable::~TBrimTable()
{
    Destroying();
    // FEditor is emptied before the editor is told, so a ForgetEditor call coming back from
    // Unbundling finds no match and does nothing.
    if (FEditor) {
        ITableEditor *editor = FEditor;
        FEditor = nullptr;
        editor->Unbundling();
    }
    // The controls must go here, in the destructor body: their own destructors reach into the cell
    // wrappers, and the property service that supplies those is a member, destroyed after the
    // body. Emptying the list first keeps code that runs meanwhile from finding deleted controls.
    const QList<TCellControlBase *> controls = FCellControls;
    FCellControls.clear();
    qDeleteAll(controls);
}

void TBrimTable::InitializeCom()
{
    // With the flag down, the size and text calls below do not come back as commands: Resize
    // merely places the row links, and DoSetText stops after the base call.
    FIsLoaded = false;
    TBrimTextComponent::InitializeCom();
    RebuildCellControls();
    UpdateRowLinks();
    UpdateComSize();
    SetBorderVisible(true);
    FThickness->CopyFromNewDatas(1, 1, 5, 1);
    FPropertyService->InitTableProperty();
    SetMinSize(FPropertyService->GetTableMinSize());
    FTable->SetText(DataDao()->GetTableText());
    FIsLoaded = true;
}

void TBrimTable::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimTable::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextTable];
    // The default text separates cells with commas, while the table text uses tabs, so "a,b"
    // becomes "a", a tab and "b". XMLToProperty splits at tabs too.
    FText.replace(QLatin1Char(','), QLatin1Char('\t'));
}

// Calls TBrimComponent's version directly and passes over the one in TBrimTextComponent, so
// commands added by the text base are not taken over.
void TBrimTable::InitInteractiveCmdsSupported()
{
    // Visibility, move, scale, resize and rotate only: no colour or text.
    TBrimComponent::InitInteractiveCmdsSupported();
    InputState().InteractiveCmdsSupported.RemoveCmd(InteractiveCmdNames::SetColor);
}

void TBrimTable::DoSetPropInitiaToInspector()
{
    TBrimTextComponent::DoSetPropInitiaToInspector();
    DisplayPropInInspector(QStringLiteral("MultilineText"), false, true);
    UpdateCellPropRows();
}

void TBrimTable::DoSetIsShowInParent(bool AValue)
{
    TBrimTextComponent::DoSetIsShowInParent(AValue);
    FTable->SetIsParentShow(AValue);
    Repaint();
}

// The table data keeps its own visibility flag, and the cell controls, the cell lines and the
// border consult it before painting. Without this call they would go on showing the old state.
void TBrimTable::DoSetIsShow(bool AValue)
{
    TBrimTextComponent::DoSetIsShow(AValue);
    FTable->SetIsShow(AValue);
    Repaint();
}

void TBrimTable::DoSetText(const QString &AValue)
{
    TBrimTextComponent::DoSetText(AValue);
    // Three cases end here: loading, a content replacement by SetTableContent, and a text the
    // table already has. The last one also keeps a text that came from the cells from being spread
    // over them again.
    if (!FIsLoaded || FApplyingContent || AValue == FTable->Text())
        return;
    FPropertyService->AplayTableProperty(TableProp::Text, AValue);
    AutoRowHeight();
    Repaint();
}

void TBrimTable::DoSetTextWordWrap()
{
    TBrimTextComponent::DoSetTextWordWrap();
    if (!FIsLoaded)
        return;
    if (FEditor)
        FEditor->CloseTextInputer();
    // Asks the base by name, because this class's own GetTextWordWrap reads the cells and would
    // give back the old value.
    FPropertyService->AplayVariantProperty(TableProp::TextWordWrap, TBrimTextComponent::GetTextWordWrap());
}

void TBrimTable::DoDoubleClickAfterSelected(float X, float Y)
{
    if (FEditor)
        FEditor->DispatchCellClick(Qt::LeftButton, Qt::NoModifier, X, Y);
}

// ---------------------------------------------------------------- cell values

QVariant TBrimTable::CellValue(const QString &AName) const
{
    // With a selection the service is asked about the chosen cells together. Since the getters of
    // this class go through here, what the inspector reads changes with the selection.
    const QList<TCellWrapper *> &selected = FSelectorService->SelectedCells();
    if (selected.isEmpty()) {
        // The table as a whole: what its first cell shows.
        const QList<TCellWrapper *> all = FPropertyService->GetAllCells();
        if (!all.isEmpty())
            return FPropertyService->CheckVariantProperty({all.first()}, AName);
    }
    // Also reached with an empty list when the table has no cells.
    return FPropertyService->CheckVariantProperty(selected, AName);
}

void TBrimTable::ApplyCellValue(const QString &AName, const QVariant &AValue)
{
    // Property setters may run while a file is being read; without this test they would overwrite
    // cell values with those of the table as a whole.
    if (!FIsLoaded)
        return;
    // With no cell chosen the edit is for the table as a whole, as a user
    // who selected the table means it.
    if (FSelectorService->SelectedCells().isEmpty())
        FPropertyService->AplayVariantPropertyToAll(AName, AValue);
    else
        FPropertyService->AplayVariantProperty(AName, AValue);
    Repaint();
}

TAlphaColor TBrimTable::CellFillColor() const
{
    return static_cast<TAlphaColor>(CellValue(TableProp::CellFillColor).toUInt());
}

void TBrimTable::SetCellFillColor(TAlphaColor AValue)
{
    // Stored as an unsigned 32-bit number, the form CellFillColor reads back with toUInt; the
    // other colour setters do the same.
    ApplyCellValue(TableProp::CellFillColor, static_cast<quint32>(AValue));
}

bool TBrimTable::CellLineVisible() const
{
    return CellValue(TableProp::CellLineVisible).toBool();
}

void TBrimTable::SetCellLineVisible(bool AValue)
{
    ApplyCellValue(TableProp::CellLineVisible, AValue);
}

TAlphaColor TBrimTable::CellLineColor() const
{
    return static_cast<TAlphaColor>(CellValue(TableProp::CellLineColor).toUInt());
}

void TBrimTable::SetCellLineColor(TAlphaColor AValue)
{
    ApplyCellValue(TableProp::CellLineColor, static_cast<quint32>(AValue));
}

TBrimStrokeDash TBrimTable::CellLineDashMode() const
{
    const int v = CellValue(TableProp::CellLineDashMode).toInt();
    // A stored number outside the enumeration is shown as solid and not cast to a value that does
    // not exist.
    return v >= SdSolid && v <= SdDashDotDot ? static_cast<TBrimStrokeDash>(v) : SdSolid;
}

void TBrimTable::SetCellLineDashMode(TBrimStrokeDash AValue)
{
    ApplyCellValue(TableProp::CellLineDashMode, static_cast<int>(AValue));
}

TRange *TBrimTable::CellLineWidth() const
{
    // The same member object is refilled on each call, first the limits and then the value, so a
    // pointer kept from an earlier call shows the newer numbers. Changing it does not touch the
    // cells; that takes SetCellLineWidth. CellWidth and CellHeight work alike.
    FCellLineWidthRange->CopyFrom(FPropertyService->DefaultThinckness());
    FCellLineWidthRange->SetValue(CellValue(TableProp::CellLineWidth).toFloat());
    return FCellLineWidthRange.get();
}

void TBrimTable::SetCellLineWidth(TRange *AValue)
{
    // Line widths reach the cells as whole numbers: 1.4 is passed on as 1.
    if (AValue)
        ApplyCellValue(TableProp::CellLineWidth, TableRound(AValue->Value()));
}

TRange *TBrimTable::CellWidth() const
{
    FCellWidthRange->CopyFrom(FPropertyService->DefaultCellRange());
    FCellWidthRange->SetValue(CellValue(TableProp::CellWidth).toFloat());
    return FCellWidthRange.get();
}

void TBrimTable::SetCellWidth(TRange *AValue)
{
    if (AValue)
        ApplyCellWidth(AValue->Value());
}

TRange *TBrimTable::CellHeight() const
{
    FCellHeightRange->CopyFrom(FPropertyService->DefaultCellRange());
    FCellHeightRange->SetValue(CellValue(TableProp::CellHeight).toFloat());
    return FCellHeightRange.get();
}

void TBrimTable::SetCellHeight(TRange *AValue)
{
    if (AValue)
        ApplyCellHeight(AValue->Value());
}

TTableStyle TBrimTable::TableStyle() const
{
    return FTable->Style();
}

// The style belongs to the table and not to its cells, so the selection plays no part. The cell
// controls are asked to repaint one by one as well, since they draw the fills and texts.
void TBrimTable::SetTableStyle(TTableStyle AValue)
{
    FPropertyService->AplayTableProperty(QStringLiteral("TableStyle"), static_cast<int>(AValue));
    Repaint();
    for (TCellControlBase *c : std::as_const(FCellControls))
        c->Repaint();
    MarkPageModified();
}

QString TBrimTable::CellFontFamily() const
{
    return CellValue(TableProp::TextFontFamily).toString();
}

void TBrimTable::SetCellFontFamily(const QString &AValue)
{
    ApplyCellValue(TableProp::TextFontFamily, AValue);
}

TAlphaColor TBrimTable::CellTextColor() const
{
    return static_cast<TAlphaColor>(CellValue(TableProp::TextColor).toUInt());
}

void TBrimTable::SetCellTextColor(TAlphaColor AValue)
{
    ApplyCellValue(TableProp::TextColor, static_cast<quint32>(AValue));
}

int TBrimTable::CellTextSize() const
{
    return CellValue(TableProp::TextSize).toInt();
}

void TBrimTable::SetCellTextSize(int AValue)
{
    ApplyCellValue(TableProp::TextSize, AValue);
}

TFontStylesEnum *TBrimTable::CellStylesEnum()
{
    TFontStyles styles;
    // A style text that cannot be parsed counts as no styles, so that reading the property does
    // not throw.
    try {
        styles = StringToFontStylesLenient(CellValue(TableProp::TextFontStyles).toString());
    } catch (const std::exception &) {
        styles = TFontStyles();
    }
    FCellStylesEnum->SetFontStyles(styles);
    return FCellStylesEnum.get();
}

void TBrimTable::SetCellStylesEnum(TFontStylesEnum *AValue)
{
    if (AValue)
        ApplyCellValue(TableProp::TextFontStyles, FontStylesToString(AValue->FontStyles()));
}

QString TBrimTable::GetFontWeightStyle() const
{
    return CellValue(TableProp::FontWeightStyle).toString();
}

void TBrimTable::SetFontWeightStyle(const QString &AValue)
{
    TBrimTextComponent::SetFontWeightStyle(AValue);
    ApplyCellValue(TableProp::FontWeightStyle, AValue);
}

// The value goes to the text base and to the cells, but GetTextHAlign reads the cells alone. While
// loading, ApplyCellValue does nothing and just the base takes it. Vertical alignment and font
// weight follow the same pattern.
void TBrimTable::SetTextHAlign(THoriAlign AValue)
{
    TBrimTextComponent::SetTextHAlign(AValue);
    ApplyCellValue(TableProp::TextAlign, static_cast<int>(AValue));
}

void TBrimTable::SetTextVAlign(TVertAlign AValue)
{
    TBrimTextComponent::SetTextVAlign(AValue);
    ApplyCellValue(TableProp::TextVAlign, static_cast<int>(AValue));
}

THoriAlign TBrimTable::GetTextHAlign() const
{
    const int v = CellValue(TableProp::TextAlign).toInt();
    return v >= HaLeft && v <= HaRight ? static_cast<THoriAlign>(v) : HaLeft;
}

TVertAlign TBrimTable::GetTextVAlign() const
{
    const int v = CellValue(TableProp::TextVAlign).toInt();
    return v >= VaTop && v <= VaBottom ? static_cast<TVertAlign>(v) : VaTop;
}

bool TBrimTable::GetTextWordWrap() const
{
    return CellValue(TableProp::TextWordWrap).toBool();
}

void TBrimTable::SetThickness(TRange *AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    Repaint();
}

void TBrimTable::SetDashMode(TBrimStrokeDash AValue)
{
    FDashMode = AValue;
    Repaint();
}

// ---------------------------------------------------------------- undo steps

QString TBrimTable::TableContent() const
{
    // This text is the unit of undo: BeginEdit and EndEdit compare two of them, and
    // SetTableContent reads one back.
    return FPropertyService->SaveToXmlText();
}

void TBrimTable::SetTableContent(const QString &AValue)
{
    // An empty text is not taken as an empty table, and content equal to the present one would
    // merely cost a rebuild and the selection.
    if (AValue.isEmpty() || AValue == TableContent())
        return;
    // An open text input belongs to a cell of the old content, so it is closed before that content
    // is replaced.
    if (FEditor)
        FEditor->CloseTextInputer();
    QString error;
    // Holds until the method ends, ContentReplaced included, and keeps DoSetText from writing text
    // into the cells that were just read. The guard lowers the flag on the failure path too.
    FApplyingContent = true;
    auto done = qScopeGuard([this] { FApplyingContent = false; });
    if (!FPropertyService->ReadFromXmlText(AValue, &error)) {
        TLogger::GetInstance()->Error(QStringLiteral("TBrimTable.SetTableContent: ") + error);
        return;
    }
    ContentReplaced();
}

void TBrimTable::ContentReplaced()
{
    // The selection goes first because it refers to cells from before the replacement; the refresh
    // below must not work with them.
    FSelectorService->ClearSelected();
    FText = DataDao()->GetTableText();
    FTable->SetText(FText);
    SetMinSize(FPropertyService->GetTableMinSize());
    MatrixChanged();
    SelectChanged();
    MarkPageModified();
}

// Edits may nest, and the outermost one takes the snapshot. If one edit calls another, the depth
// goes 1, 2, 1, 0 and the whole becomes a single undo step.
void TBrimTable::BeginEdit()
{
    if (FEditDepth++ == 0)
        FEditBefore = TableContent();
}

void TBrimTable::EndEdit()
{
    // An EndEdit without its BeginEdit is ignored and does not push the depth below 0. With depth
    // 2 the counter drops to 1 and the method returns; with depth 1 it drops to 0 and the edit is
    // closed.
    if (FEditDepth == 0 || --FEditDepth > 0)
        return;
    const QString after = TableContent();
    const QString before = FEditBefore;
    FEditBefore.clear();
    // A command that failed or had no effect leaves equal texts, so neither an undo step nor a
    // modified page results.
    if (after == before)
        return;
    MarkPageModified();
    TUndoManager *manager = UndoManagerOf(this);
    // Without an undo manager the change stays in force and no step is recorded.
    if (!manager)
        return;
    try {
        auto cmd = std::make_unique<TPropertyCmd>();
        cmd->AddPropValue(this, QStringLiteral("_TableContent"), before, after, true);
        manager->AddCommand(std::move(cmd));
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TBrimTable.EndEdit: ") + QString::fromUtf8(e.what()));
    }
}

void TBrimTable::MarkPageModified()
{
    if (PageLayer())
        PageLayer()->MarkCurrentPageChanged();
}

// An editor that has been replaced in the meantime may still call this; it must not unbind its
// successor.
void TBrimTable::ForgetEditor(ITableEditor *AEditor)
{
    if (FEditor != AEditor)
        return;
    FEditor = nullptr;
    FIsSelectedTable = true;
}

// ---------------------------------------------------------------- cell controls and layout

void TBrimTable::RebuildCellControls()
{
    // The old controls are deleted before new ones are bound, and the list is emptied first so
    // that nothing walks over deleted entries. Pointers to cell controls are therefore invalid
    // after this call.
    const QList<TCellControlBase *> old = FCellControls;
    FCellControls.clear();
    qDeleteAll(old);
    BeginUpdate();
    for (TCellWrapper *cell : FPropertyService->GetAllCells()) {
        auto *control = new TTextCell(this);
        control->SetParentControl(this);
        // Table data and cell data must both be set before the height is measured: without a cell
        // AdjustTextHeight returns at once.
        control->SetTableData(FTable);
        control->SetCellData(cell);
        // Every cell knows the height its text needs, whether it came from a
        // file, a new table or an edit.
        control->AdjustTextHeight(nullptr);
        FCellControls.append(control);
    }
    EndUpdate();
    // The model's picture and flags stay above the cells.
    Repaint();
}

void TBrimTable::UpdateCellControlRects()
{
    BeginUpdate();
    for (TCellControlBase *c : std::as_const(FCellControls))
        c->UpdateRect();
    EndUpdate();
}

void TBrimTable::UpdateComSize()
{
    if (!FTable)
        return;
    // Sizes are rounded here in the same way as in Resize, so 300.4 becomes 300 on both sides. The
    // size change that this sets off is then seen as equal and does not turn into another size
    // command.
    SetSize(static_cast<float>(TableRound(FTable->TableWidth())), static_cast<float>(TableRound(FTable->TableHeight())));
}

void TBrimTable::UpdateRowLinks()
{
    TBrimLinks *links = LinkList();
    TInteractiveEntries *entries = EntryList();
    const int n = DataDao()->RowCount();
    if (links && entries) {
        // Links and entries are added until there is one per row but are not removed when rows go.
        // The loops below therefore stop at the row count as well as at the end of the list.
        while (links->Count() < n)
            AddLink(QString(), nullptr);
        while (entries->Count() < n)
            AddEntry(nullptr);
        FPropertyService->UpdateInteractiveLinks(*entries, *links);
    }
    UpdateRowLinkAreas();
    FTextItemsList.clear();
    const QString format = MessageStrs[msgComInteractiveTextTable];
    for (int i = 1; i <= n; ++i) {
        // Rows are numbered from 1 for display: the title with number 1 sits at index 0 and goes
        // to link 0.
        QString item = format;
        item.replace(QLatin1String("%d"), QString::number(i));
        FTextItemsList << item;
    }
    if (links)
        for (int i = 0; i < links->Count() && i < n; ++i)
            links->Items[i]->Title = FTextItemsList.at(i);
    if (entries)
        for (int i = 0; i < entries->Count() && i < n; ++i)
            entries->Items[i]->Title = FTextItemsList.at(i);
}

void TBrimTable::UpdateRowLinkAreas()
{
    TBrimLinks *links = LinkList();
    TInteractiveEntries *entries = EntryList();
    if (!links)
        return;
    const int n = DataDao()->RowCount();
    // Each link covers its row's rectangle, and the entry of the same index is brought into line
    // afterwards because it takes its area from the link. Needed after changes of size, since the
    // areas are stored.
    for (int i = 0; i < n && i < links->Count(); ++i) {
        links->Items[i]->Area.Coords = FPropertyService->GetRowRectByIndex(i);
        if (entries && i < entries->Count())
            SyncInteractiveEntryArea(i);
    }
}

void TBrimTable::UpdateCellPropRows()
{
    // Cell properties can be edited in cell mode alone; with the table selected they are greyed in
    // the inspector.
    const bool cellMode = !FIsSelectedTable;
    for (const char *name : {"CellFillColor", "CellLineVisible", "CellLineColor", "CellLineDashMode", "CellLineWidth",
                             "TextWordWrap", "CellWidth", "CellHeight"})
        EnablePropInInspector(QLatin1String(name), cellMode);
}

// Switches between handling the table as a whole and handling its cells. In table mode it can be
// resized and moved through its properties and the editor is hidden; in cell mode the resize
// directions are empty, so dragging does not stretch the table, and the editor is shown.
void TBrimTable::SetIsSelectTable(bool AValue)
{
    FIsSelectedTable = AValue;
    SetSizeModes(AValue ? TDirections{SmHori, SmVert} : TDirections{});
    for (const char *name : {"Width", "Height", "X", "Y"})
        EnablePropInInspector(QLatin1String(name), AValue);
    if (FEditor) {
        if (AValue)
            FEditor->HideSelf();
        else
            FEditor->ShowSelf();
    }
}

void TBrimTable::Resize()
{
    TBrimTextComponent::Resize();
    if (!FTable || !FPropertyService)
        return;
    // During setup and loading the size follows from the cells, so it must not be pushed back into
    // them.
    if (!FIsLoaded) {
        UpdateRowLinkAreas();
        return;
    }
    const bool widthDiffers = TableRound(Width()) != TableRound(FTable->TableWidth());
    const bool heightDiffers = TableRound(Height()) != TableRound(FTable->TableHeight());
    if (!widthDiffers && !heightDiffers) {
        // The base put link 0 over the whole component: rows keep their own.
        UpdateRowLinkAreas();
        return;
    }
    // Compared once more with the service just before each command, so a dimension that already
    // fits is left alone and the height test sees the table as it is after the width change.
    if (TableRound(Width()) != TableRound(FPropertyService->TableWidth())) {
        TChangeTableWidthCommand *cmd = FCommandService->ChangeTableWidthCommand();
        cmd->NewValue = Width();
        cmd->Execute();
    }
    if (TableRound(Height()) != TableRound(FPropertyService->TableHeight())) {
        TChangeTableHeightCommand *cmd = FCommandService->ChangeTableHeightCommand();
        cmd->NewValue = Height();
        cmd->Execute();
    }
    // If the commands could not reach the requested size exactly, UpdateComSize inside this call
    // sets the component to the size the table really has.
    TableAreaChanged();
}

// ---------------------------------------------------------------- painting

void TBrimTable::AfterPaint(TCanvas &Canvas)
{
    TBrimTextComponent::AfterPaint(Canvas);
    if (!IsDrawingEnabled() || !IsShow())
        return;
    // The border comes last so that it lies over the ends of the cell lines.
    DrawCellLines(Canvas);
    DrawTableBorder(Canvas);
}

void TBrimTable::DrawCellLines(TCanvas &Canvas)
{
    if (!FTable->IsShow())
        return;
    TStrokeBrush brush(TBrushKind::Solid, 0xFFC5C5C5);
    QList<TCellLine> lines;
    const auto draw = [&](bool AHorizontal) {
        for (const TCellLine &line : std::as_const(lines)) {
            if (!line.IsShow || line.Thinckness <= 0)
                continue;
            const float t = line.Thinckness;
            // A stroke is centred on its coordinates. With width 1 at y 30 the offset gives 30.5
            // and the line fills 30 to 31, one whole pixel row; with width 2 no offset is needed,
            // as it fills 29 to 31.
            const qreal offset = TableRound(t) % 2 != 0 ? 0.5 : 0.0;
            brush.Thickness = t;
            brush.Color = line.Color;
            brush.Dash = TableDash(line.DashMode);
            qreal sx = TableRound(line.StartPoint.x()) + offset;
            qreal sy = TableRound(line.StartPoint.y()) + offset;
            qreal ex = TableRound(line.EndPoint.x()) + offset;
            qreal ey = TableRound(line.EndPoint.y()) + offset;
            if (AHorizontal) {
                // Holds the ends inside the component by half the line width. With width 3 in a
                // table 300 wide, a line from 0 to 300 is drawn from 1.5 to 298.5. Vertical lines
                // are limited in the same way by the height.
                sx = std::max<qreal>(sx, t / 2);
                ex = std::min<qreal>(ex, Width() - t / 2);
            } else {
                sy = std::max<qreal>(sy, t / 2);
                ey = std::min<qreal>(ey, Height() - t / 2);
            }
            Canvas.DrawLine(QPointF(sx, sy), QPointF(ex, ey), Opacity(), brush);
        }
    };
    // The drawing lambda refers to this one list, so the horizontal lines must be drawn before the
    // vertical ones are fetched into it.
    FPropertyService->GetDiliverHoriLine(lines);
    draw(true);
    FPropertyService->GetDiliverVerTCellLine(lines);
    draw(false);
}

void TBrimTable::DrawTableBorder(TCanvas &Canvas)
{
    if (!BorderVisible() || !FTable->IsShow())
        return;
    const float t = FThickness->Value();
    if (t <= 0)
        return;
    // The hover colour appears during editing but not in a preview, whether the component or the
    // page is the one being previewed.
    const bool hover = IsMouseOver() && !IsPreview() && PageLayer() && !PageLayer()->GetIsPreview();
    TStrokeBrush brush(TBrushKind::Solid, hover ? TableHoverBorderColor : BorderColor());
    brush.Thickness = t;
    brush.Dash = TableDash(FDashMode);
    // Moved inwards by half the thickness so that the whole stroke stays inside. Thickness 4 on a
    // table of 300 by 90 gives a rectangle from 2, 2 to 298, 88.
    const QRectF r = LocalRect().adjusted(t / 2, t / 2, -t / 2, -t / 2);
    Canvas.DrawRect(r, 0, 0, AllCorners, AbsoluteOpacity(), brush);
}

// ---------------------------------------------------------------- size rules

QList<int> TBrimTable::SizeIndexes(int AIndex, THotKey AHotKey, bool ARows)
{
    QList<int> list;
    if (AHotKey == tsmCtrl || AHotKey == tsmShift) {
        const int n = ARows ? DataDao()->RowCount() : DataDao()->ColCount();
        for (int i = 0; i < n; ++i)
            list << i;
        return list;
    }
    if (ARows)
        FSelectorService->SelectedRowIndexes(list);
    else
        FSelectorService->SelectedColIndexes(list);
    if (!list.contains(AIndex))
        list = {AIndex};
    return list;
}

void TBrimTable::ChangeRowHeight(int ARowIndex, THotKey AHotKey, float ANewHeight)
{
    if (!FIsLoaded)
        return;
    BeginEdit();
    // Closes the edit however the method is left, and does so after the refresh, so the snapshot
    // shows the finished table.
    auto done = qScopeGuard([this] { EndEdit(); });
    TBatchAdjustGridCommand *cmd = FCommandService->ChangeRowHeightCommand();
    cmd->IsAdjustRow = true;
    cmd->MultiIndexList = SizeIndexes(ARowIndex, AHotKey, true);
    const int n = static_cast<int>(cmd->MultiIndexList.size());
    cmd->NewValue = ANewHeight;
    // Keeps the changed rows from running past the page limit by sharing out the room that is
    // left. With 1000 left and three rows, a height of 400 becomes 333.
    if (n > 0 && ANewHeight * n + Y() > MaxPageExtent)
        cmd->NewValue = std::trunc((MaxPageExtent - Y()) / n);
    if (cmd->Execute()) {
        // The old minimum has to be lifted first: TableAreaChanged sets the component's size
        // before it sets the new minimum, and the old one could hold back a table that has become
        // smaller.
        ResetMinSize();
        TableAreaChanged();
    }
}

void TBrimTable::ChangeColWidth(int AColIndex, THotKey AHotKey, float ANewWidth)
{
    if (!FIsLoaded)
        return;
    BeginEdit();
    auto done = qScopeGuard([this] { EndEdit(); });
    const auto capped = [this](float AWidth, int ACount) {
        if (ACount > 0 && AWidth * ACount + X() > MaxPageExtent)
            return std::trunc((MaxPageExtent - X()) / ACount);
        return AWidth;
    };
    bool changed = false;
    TBatchAdjustGridCommand *cmd = FCommandService->ChangeColWidthCommand();
    cmd->IsAdjustRow = false;
    if (AHotKey == tsmCtrl || AHotKey == tsmShift) {
        cmd->MultiIndexList = SizeIndexes(AColIndex, AHotKey, false);
        cmd->NewValue = capped(ANewWidth, static_cast<int>(cmd->MultiIndexList.size()));
        changed = cmd->Execute();
    } else {
        QList<int> selected;
        FSelectorService->SelectedColIndexes(selected);
        // Fewer than two selected columns, or a dragged column outside the selection, goes to the
        // command that adjusts at a single index. With several selected and the dragged one among
        // them, they receive the same width.
        if (!selected.contains(AColIndex) || selected.size() < 2) {
            TAdjustBetweenColCommand *between = FCommandService->AdjustColWidthCommand();
            between->NewValue = ANewWidth;
            between->AdjustIndex = AColIndex;
            changed = between->Execute();
        } else {
            cmd->MultiIndexList = selected;
            cmd->NewValue = capped(ANewWidth, static_cast<int>(selected.size()));
            changed = cmd->Execute();
        }
    }
    if (changed)
        TableAreaChanged();
}

void TBrimTable::AutoRowHeight()
{
    if (!FIsLoaded)
        return;
    TAdjustByTextComamnd *cmd = FCommandService->AdjustRowHeightCommand();
    // The command object is reused between calls, so the rows of the previous run have to be
    // cleared.
    cmd->MultiIndexList.clear();
    for (int i = 0; i < DataDao()->RowCount(); ++i)
        cmd->MultiIndexList << i;
    // Execute reports whether anything changed; if not, sizes stay as they are and a repaint is
    // enough.
    if (cmd->Execute()) {
        ResetMinSize();
        TableAreaChanged();
    } else {
        Repaint();
    }
}

void TBrimTable::AdjustRowByText(int ARowIndex)
{
    if (!FIsLoaded)
        return;
    BeginEdit();
    auto done = qScopeGuard([this] { EndEdit(); });
    TRecoveryAutoHeightCommand *cmd = FCommandService->RecoveryAutoHeightCommand();
    // Passing the normal key means that Ctrl or Shift cannot widen this to the full table: it
    // covers the selected rows or the one given.
    cmd->MultiIndexList = SizeIndexes(ARowIndex, tsmNormal, true);
    if (cmd->Execute()) {
        ResetMinSize();
        TableAreaChanged();
    }
}

bool TBrimTable::ApplyCellWidth(float AValue)
{
    return ApplyCellExtent(false, AValue);
}

bool TBrimTable::ApplyCellHeight(float AValue)
{
    return ApplyCellExtent(true, AValue);
}

// Columns and rows follow one rule: a spanning anchor cell takes the change on
// its first line, down to the minimum size, the rest carried on to the next.
bool TBrimTable::ApplyCellExtent(bool AIsRow, float AValue)
{
    if (!FIsLoaded)
        return false;
    const QList<TCellWrapper *> &selected = FSelectorService->SelectedCells();
    // The last cell of the selection decides how a spanning change is spread.
    TCellWrapper *anchor = selected.isEmpty() ? nullptr : selected.last();
    float v = AValue;
    QList<QPair<int, float>> anchorValues;
    const int span = anchor ? (AIsRow ? anchor->RowCount() : anchor->ColCount()) : 0;
    const bool spans = span > 1;
    if (spans) {
        // The difference between the wanted and the shown extent, spread over the spanned lines
        // below. Suppose a minimum of 20, lines of 30 and 40, and 70 shown: asking for 45 makes d
        // -25. The first line would drop to 5, so it gets 20 and d becomes (30 - 20) - 25 = -15;
        // the second gets 25, and 20 + 25 is 45.
        float d = v - anchor->GetPropertyToShow(AIsRow ? TableProp::CellHeight : TableProp::CellWidth).toFloat();
        const QRect b = anchor->IndexBounds();
        const int first = AIsRow ? b.top() : b.left();
        for (int k = 0; k < span; ++k) {
            const TRowData *row = AIsRow ? DataDao()->GetRowData(first + k) : nullptr;
            const TColData *col = AIsRow ? nullptr : DataDao()->GetColData(first + k);
            if (!row && !col)
                break;
            const float value = row ? row->ItemValue() : col->ItemValue();
            if (value + d < TableMinItemSize) {
                anchorValues.append({first + k, TableMinItemSize});
                d = (value - TableMinItemSize) + d;
                continue;
            }
            anchorValues.append({first + k, value + d});
            break;
        }
        // Other lines in the selection get an equal share of the value, cut to a whole number: 45
        // over two lines gives 22.
        v = std::trunc(v / span);
    }
    QList<int> lighted;
    if (AIsRow)
        FSelectorService->GetRowIndexesByCells(lighted);
    else
        FSelectorService->GetColIndexesByCells(lighted);
    // Refused before anything has been changed, so false means an untouched table. The selection
    // is refreshed so that the page editor shows the actual size again.
    if (lighted.size() * v + (AIsRow ? Y() : X()) > MaxPageExtent) {
        if (PageLayer() && PageLayer()->GetWorkerEditor())
            PageLayer()->GetWorkerEditor()->UpdateSelection(true);
        return false;
    }
    if (spans) {
        const QRect b = anchor->IndexBounds();
        const int lo = AIsRow ? b.top() : b.left();
        const int hi = AIsRow ? b.bottom() : b.right();
        // The anchor's lines are taken out because they receive their own values below.
        lighted.erase(std::remove_if(lighted.begin(), lighted.end(), [&](int i) { return i >= lo && i <= hi; }),
                      lighted.end());
    }
    TBatchAdjustGridCommand *cmd =
        AIsRow ? FCommandService->ChangeRowHeightCommand() : FCommandService->ChangeColWidthCommand();
    cmd->IsAdjustRow = AIsRow;
    cmd->NewValue = v;
    cmd->MultiIndexList = lighted;
    cmd->Execute();
    // One run per line, since the values differ and the command carries a single value for its
    // whole list.
    for (const auto &[index, value] : std::as_const(anchorValues)) {
        cmd->MultiIndexList = {index};
        cmd->NewValue = value;
        cmd->Execute();
    }
    ResetMinSize();
    TableAreaChanged();
    return true;
}

// ---------------------------------------------------------------- ITable

const QList<float> &TBrimTable::RowHeights()
{
    return FTable->RowHeights();
}

const QList<float> &TBrimTable::ColumnWidths()
{
    return FTable->ColWidths();
}

bool TBrimTable::InsertRow(int ARowIndex, TTableInsertMode AMode, int ARowCount)
{
    BeginEdit();
    auto done = qScopeGuard([this] { EndEdit(); });
    TInsertCommand *cmd = FCommandService->InsertRowCommand();
    cmd->InsertMode = AMode;
    cmd->InsertNum = ARowCount;
    // Works on the selected rows if ARowIndex is one of them, otherwise on ARowIndex alone.
    // InsertCol and the two delete methods choose in the same way.
    FSelectorService->SelectedRowIndexes(cmd->MultiIndexList);
    if (!cmd->MultiIndexList.contains(ARowIndex))
        cmd->MultiIndexList = {ARowIndex};
    // On failure the guard still closes the edit, and unchanged content leaves no undo step.
    if (!cmd->Execute())
        return false;
    MatrixChanged();
    return true;
}

bool TBrimTable::InsertCol(int AColIndex, TTableInsertMode AMode, int AColCount)
{
    BeginEdit();
    auto done = qScopeGuard([this] { EndEdit(); });
    TInsertCommand *cmd = FCommandService->InsertColCommand();
    cmd->InsertMode = AMode;
    cmd->InsertNum = AColCount;
    FSelectorService->SelectedColIndexes(cmd->MultiIndexList);
    if (!cmd->MultiIndexList.contains(AColIndex))
        cmd->MultiIndexList = {AColIndex};
    if (!cmd->Execute())
        return false;
    MatrixChanged();
    return true;
}

bool TBrimTable::DeleteRow(int ARowIndex)
{
    BeginEdit();
    auto done = qScopeGuard([this] { EndEdit(); });
    TDeleteCommand *cmd = FCommandService->DeleteRowCommand();
    FSelectorService->SelectedRowIndexes(cmd->MultiIndexList);
    if (!cmd->MultiIndexList.contains(ARowIndex))
        cmd->MultiIndexList = {ARowIndex};
    if (!cmd->Execute())
        return false;
    ResetMinSize();
    // The selection may hold cells of the deleted rows, so it is emptied before MatrixChanged
    // rebuilds the controls and notifies the editors.
    FSelectorService->ClearSelected();
    MatrixChanged();
    return true;
}

bool TBrimTable::DeleteCol(int AColIndex)
{
    BeginEdit();
    auto done = qScopeGuard([this] { EndEdit(); });
    TDeleteCommand *cmd = FCommandService->DeleteColCommand();
    FSelectorService->SelectedColIndexes(cmd->MultiIndexList);
    if (!cmd->MultiIndexList.contains(AColIndex))
        cmd->MultiIndexList = {AColIndex};
    if (!cmd->Execute())
        return false;
    ResetMinSize();
    FSelectorService->ClearSelected();
    MatrixChanged();
    return true;
}

void TBrimTable::ComboCell()
{
    BeginEdit();
    auto done = qScopeGuard([this] { EndEdit(); });
    TComboCellCommand *cmd = FCommandService->ComboCellCommand();
    FSelectorService->GetSelectedCells(cmd->MultiCellList);
    cmd->IsComboText = true;
    cmd->Execute();
}

void TBrimTable::SplitCell()
{
    BeginEdit();
    auto done = qScopeGuard([this] { EndEdit(); });
    TSplitCellCommand *cmd = FCommandService->SplitCellCommand();
    FSelectorService->GetSelectedCells(cmd->MultiCellList);
    cmd->Execute();
}

void TBrimTable::SelectAll()
{
    FSelectorService->SelectAll();
    SelectChanged();
}

void TBrimTable::SelectCell(THotKey AHotKey, float AX, float AY)
{
    // Cell mode comes first because SelectChanged shows or hides the editor according to it. It
    // stays on even if the selection turns out the same.
    SetIsSelectTable(false);
    if (FSelectorService->SelectCell(AHotKey, AX, AY))
        SelectChanged();
}

void TBrimTable::SelectedRowIndexes(QList<int> &ARowIndexes)
{
    FSelectorService->SelectedRowIndexes(ARowIndexes);
}

void TBrimTable::SelectedColIndexes(QList<int> &AColIndexes)
{
    FSelectorService->SelectedColIndexes(AColIndexes);
}

void TBrimTable::LightedRowIndexes(QList<int> &ARowIndexes)
{
    FSelectorService->GetRowIndexesByCells(ARowIndexes);
}

void TBrimTable::LightedColIndexes(QList<int> &AColIndexes)
{
    FSelectorService->GetColIndexesByCells(AColIndexes);
}

bool TBrimTable::IsSelectedAll()
{
    return FSelectorService->IsSelectedAll();
}

void TBrimTable::TriggerMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF &AMousePos)
{
    // Hiding the editor has to come before the search for a target, or the search could find the
    // editor itself.
    SwitchToCheckTable();
    // The press goes to whatever now lies under the pointer (the editor is
    // hidden), as if it had been pressed there first.
    const QPointF absolute = LocalToAbsolute(AMousePos);
    auto *scene = dynamic_cast<TControlScene *>(this->scene());
    TControl *target = scene ? scene->ControlAtPoint(absolute) : nullptr;
    if (!target)
        target = this;
    // Captures the mouse for the target so that the following moves and the release go to the
    // control that got the press.
    if (scene)
        scene->SetCaptured(target);
    // Buttons other than right and middle are passed on as left.
    const TMouseButton button = AButton == Qt::RightButton    ? TMouseButton::mbRight
                                : AButton == Qt::MiddleButton ? TMouseButton::mbMiddle
                                                              : TMouseButton::mbLeft;
    const QPointF local = target->AbsoluteToLocal(absolute);
    target->MouseDown(button, TControlScene::ShiftStateOf(AShift, AButton), static_cast<float>(local.x()),
                      static_cast<float>(local.y()));
}

// Asks the group for the topmost component at the point. With no group, or with nothing at the
// point, the answer is false.
bool TBrimTable::IsOnOtherCom(const QPointF &AMousePos)
{
    TBrimGroup *group = ParentGroup();
    if (!group)
        return false;
    const QPointF absolute = LocalToAbsolute(AMousePos);
    TBrimComponent *top = group->GetTopZOrderCom(absolute, true);
    return top && top != this;
}

void TBrimTable::SelectedMuitRects(QList<QRectF> &ARects)
{
    FSelectorService->SelectedMuitRects(ARects);
}

QRectF TBrimTable::SelectedRangeRect()
{
    return FSelectorService->SelectedRangeRect();
}

void TBrimTable::PropertyChanged(const QString &APropName)
{
    if (!FIsLoaded)
        return;
    // Limited to properties that affect the height of text, so a change of colour, for example,
    // need not run the height command.
    if (TTableUtils::IsTextHeightProp(APropName))
        AutoRowHeight();
    if (APropName == TableProp::Text) {
        FTable->SetText(DataDao()->GetTableText());
        // Set directly: an empty text must not bring the default text back.
        FText = FTable->Text();
        SetNeedMeasureSize(true);
    }
    for (TCellControlBase *c : std::as_const(FCellControls))
        c->Repaint();
    MarkPageModified();
}

void TBrimTable::SelectChanged()
{
    // The former value is remembered and put back, so a freeze set by the caller survives this
    // call. The inner block ends the freeze before the editor is refreshed.
    const bool frozen = TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker"));
    TAppRuntimeOptions::SetProperties(QStringLiteral("isFreezedWorker"), true);
    {
        auto restore = qScopeGuard(
            [frozen] { TAppRuntimeOptions::SetProperties(QStringLiteral("isFreezedWorker"), frozen); });
        if (PageLayer())
            if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
                editor->NotifyPropertiesChange(this, TableSelectionPropNames(), false);
    }
    UpdateCellPropRows();
    if (FEditor) {
        if (FIsSelectedTable)
            FEditor->HideSelf();
        else
            FEditor->ShowSelf();
        FEditor->RefreshSelect();
    }
}

// The lighter of the two refreshes, for when sizes changed but the set of cells did not: existing
// controls are moved and none are rebuilt. The component takes its new size first, because the
// selection frame updated later depends on it.
void TBrimTable::TableAreaChanged()
{
    if (!FIsLoaded)
        return;
    UpdateComSize();
    SetMinSize(FPropertyService->GetTableMinSize());
    IWorkerEditor *editor = PageLayer() ? PageLayer()->GetWorkerEditor() : nullptr;
    if (editor)
        editor->NotifyPropertiesChange(this, {QStringLiteral("Width"), QStringLiteral("Height")}, false);
    UpdateCellControlRects();
    UpdateRowLinkAreas();
    if (editor)
        editor->UpdateSelection(true);
    if (FEditor)
        FEditor->Refresh();
    Repaint();
}

// For a changed set of cells: controls are built anew and the row links are extended and titled
// again, which TableAreaChanged does not do. It does nothing while loading, where XMLToProperty
// makes the needed calls itself.
void TBrimTable::MatrixChanged()
{
    if (!FIsLoaded)
        return;
    UpdateComSize();
    SetMinSize(FPropertyService->GetTableMinSize());
    IWorkerEditor *editor = PageLayer() ? PageLayer()->GetWorkerEditor() : nullptr;
    if (editor)
        editor->NotifyPropertiesChange(this, {QStringLiteral("Width"), QStringLiteral("Height")}, false);
    RebuildCellControls();
    UpdateRowLinks();
    FPropertyService->InitTableProperty();
    if (editor)
        editor->UpdateSelection(true);
    if (FEditor)
        FEditor->Refresh();
    Repaint();
}

void TBrimTable::RefreshSelect()
{
    FSelectorService->FilterInvalidCell();
}

void TBrimTable::SetTableEditor(ITableEditor *AEditor)
{
    if (AEditor) {
        // The edit service is shared and not owned by a table, so it must be pointed at this
        // table's services before copying and pasting, which run through it.
        TEditService *edit = UTableServices::EditService();
        edit->SetSelectorService(FSelectorService.get());
        edit->SetDataDaoFacade(DataDao());
        edit->SetCommandService(FCommandService.get());
    } else {
        // Done while FEditor still holds the old editor, so that its open text input can be closed
        // before the pointer is dropped.
        SwitchToCheckTable();
    }
    FEditor = AEditor;
    // A newly attached editor starts hidden, with the table selected as a whole.
    SetIsSelectTable(true);
}

void TBrimTable::SwitchSelect(TPosDirection ADirection)
{
    if (FSelectorService->SwitchSelect(ADirection, false))
        SelectChanged();
}

bool TBrimTable::DeleteSelCellsContent()
{
    QList<TCellWrapper *> cells;
    FSelectorService->GetSelectedCells(cells);
    // Leaves before an edit is opened, since there is nothing to undo.
    if (cells.isEmpty())
        return false;
    BeginEdit();
    auto done = qScopeGuard([this] { EndEdit(); });
    for (TCellWrapper *cell : std::as_const(cells))
        cell->SetText(QString());
    // The cells were written directly and not through a command, so the joined text has to be
    // gathered again here. FText is set directly as well, so that clearing the last text does not
    // call up the default.
    FTable->SetText(DataDao()->GetTableText());
    FText = FTable->Text();
    AutoRowHeight();
    MarkPageModified();
    for (TCellControlBase *c : std::as_const(FCellControls))
        c->Repaint();
    Repaint();
    return true;
}

bool TBrimTable::CopySelCellsContent()
{
    // Works on the table whose services were last given to the edit service, which happens in
    // SetTableEditor.
    return UTableServices::EditService()->CopySelCellsContent();
}

bool TBrimTable::PasteSelCellsContent()
{
    BeginEdit();
    auto done = qScopeGuard([this] { EndEdit(); });
    const bool pasted = UTableServices::EditService()->PasteSelCellsContent();
    if (!pasted)
        return false;
    // The pasted cells are now the valid source, so both copies of the text are taken from them
    // before row heights are worked out.
    FTable->SetText(DataDao()->GetTableText());
    FText = FTable->Text();
    AutoRowHeight();
    RebuildCellControls();
    // Pasting can bring formatting along with text, so the page is told about the text properties
    // too.
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(this,
                                           {QStringLiteral("TextSize"), QStringLiteral("TextHAlignEnum"),
                                            QStringLiteral("TextVAlignEnum"), QStringLiteral("TextColor"),
                                            QStringLiteral("TextWordWrap"), QStringLiteral("TextFontFamily"),
                                            QStringLiteral("FontWeightStyle"), QStringLiteral("StylesEnum")},
                                           false);
    if (FEditor)
        FEditor->Refresh();
    return true;
}

void TBrimTable::SwitchToCheckTable()
{
    // Already in table mode there is nothing to close or clear, and repeated calls send no
    // notifications.
    if (FIsSelectedTable)
        return;
    // The input is closed while its cell is still selected; clearing the selection comes after.
    if (FEditor)
        FEditor->CloseTextInputer();
    SetIsSelectTable(true);
    FSelectorService->ClearSelected();
    SelectChanged();
}

void TBrimTable::ClearSelect()
{
    FSelectorService->ClearSelected();
    SelectChanged();
}

// ---------------------------------------------------------------- XML

void TBrimTable::PropertyToXML(pugi::xml_node AComNode)
{
    // The cells hold the valid text. It is copied to FText first because the base class writes its
    // own part of the node next.
    FText = DataDao()->GetTableText();
    FTable->SetText(FText);
    TBrimTextComponent::PropertyToXML(AComNode);
    // The table-level data uses the same element names as the text base: the
    // text base's values must not come back as table-level settings.
    for (const char *name : {"textColor", "textVAlign", "textWordWrap", "textStyles"})
        while (pugi::xml_node child = AComNode.child(name))
            AComNode.remove_child(child);
    WritePropInt(QStringLiteral("thickness"), TableRound(FThickness->Value()));
    WritePropString(QStringLiteral("dashMode"), StrokeDashToString(FDashMode));
    WritePropString(QStringLiteral("tableStyle"), TEnumHelper<TTableStyle>::EnumToStr(FTable->Style()));
    // Must follow the removal above: the service writes elements of the same names, and these
    // would otherwise be deleted with the others.
    FPropertyService->SaveToXML(AComNode);
}

void TBrimTable::XMLToProperty(pugi::xml_node AComNode)
{
    FIsLoaded = false;
    // Raises the flag on every way out, an exception included; otherwise the table would ignore
    // later edits.
    auto loaded = qScopeGuard([this] { FIsLoaded = true; });
    ResetMinSize();
    TBrimTextComponent::XMLToProperty(AComNode);
    // Points the reader at this node again, so the reads below do not depend on where the base
    // class left it.
    XmlReader()->SetComXmlNode(AComNode);
    FThickness->SetValue(static_cast<float>(ReadPropInt(QStringLiteral("thickness"))));
    FDashMode = StrToStrokeDash(ReadPropString(QStringLiteral("dashMode")));
    FTable->SetStyle(TEnumHelper<TTableStyle>::StrToEnum(ReadPropString(QStringLiteral("tableStyle"))));
    FPropertyService->ReadFromXML(AComNode);
    RebuildCellControls();
    UpdateRowLinks();
    FTable->SetIsShow(IsShow());
    const QStringList items = FText.split(QLatin1Char('\t'));
    // The saved text is spread over the cells only if its pieces match the grid: a table of 2 rows
    // and 3 columns needs 6 pieces, that is 5 tabs. With another count the cells keep the text
    // read with them. The cast makes the product a qsizetype, which on 64-bit systems does not
    // overflow as int could.
    if (items.size() == static_cast<qsizetype>(DataDao()->RowCount()) * DataDao()->ColCount())
        FPropertyService->AplayTableProperty(TableProp::Text, FText);
    // Taken from the cells in either case, so the table text agrees with them even when the saved
    // text was not used.
    FTable->SetText(DataDao()->GetTableText());
    SetMinSize(FPropertyService->GetTableMinSize());
    // Comes last, when cells and minimum are known, and with the loading flag still down, so
    // Resize places the row links and runs no size command.
    UpdateComSize();
}
