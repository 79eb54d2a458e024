/*
 * Repeats one cell of content over a grid inside a page editor, as tiles, a single row or a single
 * column. The seed, normally the first cell that is still attached, is kept as XML text, and a
 * size change on the editor canvas recounts rows and columns, stores away cells that fall outside
 * and builds the absent ones from that text. Setters for gaps and cell size go the other way: they
 * lay the cells out and then fit the repeater around them. FCanCreateItems and FInLayout stop
 * these two directions from triggering each other. Detached cells keep their own content but still
 * follow the grid.
 */
#include "components/basic/UBrimComExtsRepeater.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimRootGroup.h"
#include "components/core/UComXmlHelper.h"
#include "dialogs/UAlert.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QMetaEnum>

#include <algorithm>
#include <cmath>

namespace {

// Matches the lower limit of the cell width and height ranges and the minimum size set in
// InitializeCom, so these have to change together.
constexpr float MinCellSize = 10;
// Colours here carry alpha in the top byte: 0xFF is opaque, and 0x40 is 64 of 255, about a
// quarter.
constexpr TAlphaColor HighlightColor = 0xFF007FFF;
constexpr TAlphaColor EditingFrameColor = 0x4041C7D6;
constexpr TAlphaColor GuideFarColor = 0xFFFF0000;
constexpr TAlphaColor GuideNearColor = 0x40000000;
const QString SeedError = QStringLiteral("Error. Repeater''s seed cannot create.");

using Mode = TCreateComFromXMLZOrderMode;

// Counts how many cells are needed to cover an extent, where the step is cell plus gap. With cells
// of 100 and a gap of 20, an extent of 340 gives 2.83 and so 3 cells. The small subtraction
// absorbs float noise: 240.001 / 120 is just above 2 and still counts as 2. The result is at least
// 1, also for a zero extent or step.
int CeilDiv(float AExtent, float AStep)
{
    if (AStep <= 0)
        return 1;
    return std::max(1, static_cast<int>(std::ceil(AExtent / AStep - 1e-4f)));
}

// Dash styles are saved by enum key, so renaming a key makes older saved text unknown to
// DashFromName.
QString DashName(TBrimStrokeDash ADash)
{
    return QString::fromLatin1(QMetaEnum::fromType<TBrimStrokeDash>().valueToKey(ADash));
}

// Text that matches no key, including a missing property, gives a solid line instead of an error.
TBrimStrokeDash DashFromName(const QString &AName)
{
    bool ok = false;
    const int v = QMetaEnum::fromType<TBrimStrokeDash>().keyToValue(AName.toLatin1().constData(), &ok);
    return ok ? static_cast<TBrimStrokeDash>(v) : SdSolid;
}

// Converts by number alone, so both enums must keep the same order and values.
TStrokeDash PlatformDash(TBrimStrokeDash ADash)
{
    return static_cast<TStrokeDash>(static_cast<int>(ADash));
}

// A range takes a new value within its own limits and step.
void CopyRangePosition(TRange *ATarget, const TRange *ASource)
{
    // Only the value is taken from the source; the target keeps its limits and frequency. A null
    // on either side leaves the target as it was.
    if (ATarget && ASource)
        ATarget->CopyFromNewDatas(ASource->Value(), ATarget->Min(), ATarget->Max(), ATarget->Frequency());
}

// One callback shared by all repeaters. Returning a reference lets SetTipsProc assign it and
// ShowTips test and call it; it is empty until assigned.
std::function<bool(const QString &)> &TipsProc()
{
    static std::function<bool(const QString &)> proc;
    return proc;
}

// The component rectangle of every component below a group, nested groups
// included, in the group's child coordinates.
QRectF ContentBounds(TBrimGroup *AGroup)
{
    // A null rectangle means that nothing has been gathered yet. An empty group therefore returns
    // one, and RefreshLayout and AdjustItemPos both leave early on it.
    QRectF r;
    for (TBrimComponent *c : AGroup->Items())
        r = r.isNull() ? c->BoundsRect() : r.united(c->BoundsRect());
    return r;
}

} // namespace

// ====================================================================== cell

void TBrimRepeaterItem::InitializeCom()
{
    // The base class runs first so that the settings below override its defaults. Being allowed to
    // stay empty lets a cell outlive its last child; ReleaseRepeat withdraws that permission
    // before it ungroups the cells.
    TBrimCreateChildableGroup::InitializeCom();
    SetColor(0);
    SetIsAutoSize(true);
    SetIsIgnoreParentGroupEdit(true);
    SetIsSupportSetAsTarget(false);
    SetIsSupportSetAsSource(false);
    SetChildrenCoordinateMode(cmRelative);
    SetIsChildrenLayoutAutoSize(false);
    SetIsAllowEmpty(true);
    SetCanEdited(false);
    SetCanMove(false);
    SetClipChildren(true);
    SetIsLocked(true, false);
    FIsDetached = false;
}

QString TBrimRepeaterItem::GetDisplayName() const
{
    return MessageStrs[msgComTitleRepeaterItem];
}

// Null while the cell is not a direct child of a repeater, so each caller checks the result.
TBrimRepeater *TBrimRepeaterItem::Repeater() const
{
    return dynamic_cast<TBrimRepeater *>(ParentGroup());
}

void TBrimRepeaterItem::SetIsMouseDownItem(bool AValue)
{
    // TriggerMouseDown calls this for every cell on each press; leaving early limits the repaint
    // to cells whose state changes.
    if (FIsMouseDown == AValue)
        return;
    FIsMouseDown = AValue;
    Repaint();
}

// At least one cell must stay attached to serve as the seed. With two attached cells one may
// detach; after that the count is 1 and the other is refused.
bool TBrimRepeaterItem::CanDetach()
{
    TBrimRepeater *r = Repeater();
    return r && r->AttachedCount() > 1;
}

// Detaching only sets the flag and keeps the content, while attaching again first replaces the
// cell's content from the seed, so its own changes are given up.
void TBrimRepeaterItem::SetIsDetached(bool AValue)
{
    if (AValue == FIsDetached)
        return;
    if (AValue) {
        if (!CanDetach())
            return;
    } else if (TBrimRepeater *r = Repeater()) {
        // The flag is still set at this point, so SeedCell passes over this cell as long as
        // another one is attached.
        r->RestoreCellFromSeed(this);
    }
    FIsDetached = AValue;
    Repaint();
}

// Shrinks the cell to its content without moving that content on the page. If the content starts
// at (5, 8) in a cell at (100, 100), the children move by (-5, -8) and the cell goes to (105,
// 108), then takes the content's width and height.
void TBrimRepeaterItem::RefreshLayout()
{
    const QRectF r = ContentBounds(this);
    if (r.isNull())
        return;
    // Switched off so that the new size does not carry over to the children, which have just been
    // placed; the earlier setting returns at the end.
    const bool follow = IsAllowChildChangeByResize();
    SetIsAllowChildChangeByResize(false);
    const QPointF delta = r.topLeft();
    for (TBrimComponent *c : Items())
        c->SetPosition(c->Position() - delta);
    SetPosition(Position() + delta);
    SetSize(static_cast<float>(r.width()), static_cast<float>(r.height()));
    SetIsAllowChildChangeByResize(follow);
}

void TBrimRepeaterItem::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimCreateChildableGroup::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    WritePropInt(QStringLiteral("row"), FRow);
    WritePropInt(QStringLiteral("col"), FCol);
    // The spelling of this key is part of the saved format and must be the same in XMLToProperty,
    // or the detached state is lost on loading.
    WritePropBool(QStringLiteral("isDetched"), FIsDetached);
}

void TBrimRepeaterItem::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimCreateChildableGroup::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FRow = static_cast<int>(ReadPropInt(QStringLiteral("row")));
    FCol = static_cast<int>(ReadPropInt(QStringLiteral("col")));
    FIsDetached = ReadPropBool(QStringLiteral("isDetched"));
}

void TBrimRepeaterItem::AfterPaint(TCanvas &Canvas)
{
    TBrimCreateChildableGroup::AfterPaint(Canvas);
    TBrimRepeater *r = Repeater();
    // The markers below are editing aids: they appear only on the editor's layer, outside preview
    // and while the repeater itself is selected.
    if (!r || !IsPageWorkerLayer() || IsPreview() || !r->IsSelected())
        return;
    if (FIsDetached) {
        // A triangle of 8 by 8 units in the top left corner marks a detached cell.
        QPolygonF tri;
        tri << QPointF(0, 0) << QPointF(8, 0) << QPointF(0, 8);
        TBrush fill(TBrushKind::Solid, HighlightColor);
        QPainterPath path;
        path.addPolygon(tri);
        path.closeSubpath();
        Canvas.FillPath(path, AbsoluteOpacity(), fill);
    }
    if (FIsMouseDown && r->IsShow())
        Canvas.FillRect(LocalRect(), 0, 0, AllCorners, 0.1f * AbsoluteOpacity(), TBrush(TBrushKind::Solid, HighlightColor));
}

void TBrimRepeaterItem::DoSetIsPreview(bool AValue)
{
    TBrimCreateChildableGroup::DoSetIsPreview(AValue);
    // Hit testing goes off whichever value comes in, because the repeater finds the pressed cell
    // itself from the coordinates in TriggerMouseDown.
    SetHitTest(false);
}

void TBrimRepeaterItem::doSetIsEditing(bool AValue)
{
    TBrimCreateChildableGroup::doSetIsEditing(AValue);
    // Editing a cell puts the whole repeater into its open state, in which separators, border and
    // guides are not drawn and the edited cell gets a frame. The pressed state is cleared so that
    // its tint does not remain over the content.
    if (AValue) {
        if (TBrimRepeater *r = Repeater()) {
            r->FDownItem = nullptr;
            r->FIsOpen = true;
        }
        FIsMouseDown = false;
    }
}

// ====================================================================== repeater

TBrimRepeater::~TBrimRepeater() = default;

void TBrimRepeater::InitializeCom()
{
    // The ranges are created before the base class initialises, because calls made from there can
    // reach overrides in this class, such as Resize and DoSetBorderVisible.
    FGaperStroke = TStrokeBrush(TBrushKind::Solid, 0xFFFF0000);
    FGaperStroke.Thickness = 1;
    FCellWidth = std::make_unique<TRange>(10, 10, 10000, 1);
    FCellHeight = std::make_unique<TRange>(10, 10, 10000, 1);
    FRowGap = std::make_unique<TRange>(20, 0, 1000, 1);
    FColumnGap = std::make_unique<TRange>(20, 0, 1000, 1);
    FSeparatorThickness = std::make_unique<TRange>(1, 1, 5, 1);
    FSeparatorMargin = std::make_unique<TRange>(0, 0, 10000, 1);
    // Created last, so a non-null FThickness tells the overrides that the other ranges exist too.
    // Keep it last when adding a range.
    FThickness = std::make_unique<TRange>(1, 1, 5, 1);
    TBrimPanelGroupBase::InitializeCom();
    SetClipChildren(true);
    SetChildrenCoordinateMode(cmRelative);
    SetIsChildrenLayoutAutoSize(false);
    SetEditMode(emCreateDeleteChildDeny);
    SetMinSize(QSizeF(10, 10));
    SetColor(0x00FFFFFF);
    SetBorderVisible(false);
    SetIsSupportSetAsSource(false);
}

QString TBrimRepeater::GetDisplayName() const
{
    return MessageStrs[msgComTitleRepeater];
}

// Null when there is no page layer or when the layer does not offer the repeater editor interface.
IRepeaterEditor *TBrimRepeater::Editor() const
{
    return dynamic_cast<IRepeaterEditor *>(PageLayer());
}

bool TBrimRepeater::OnEditorCanvas() const
{
    return IsPageWorkerLayer();
}

// Width the border takes on each side. Cell positions add it once and total sizes add it twice; a
// hidden border takes nothing.
float TBrimRepeater::BorderOffset() const
{
    return BorderVisible() ? FThickness->Value() : 0;
}

// Builds a new list in child order on each call. Callers can therefore delete cells while walking
// it, but the list still holds the deleted pointers afterwards.
QList<TBrimRepeaterItem *> TBrimRepeater::Cells() const
{
    QList<TBrimRepeaterItem *> list;
    for (TBrimComponent *c : Items())
        if (auto *cell = dynamic_cast<TBrimRepeaterItem *>(c))
            list << cell;
    return list;
}

// Null means a hole in the grid, which RegenerateCells fills.
TBrimRepeaterItem *TBrimRepeater::CellAt(int ARow, int ACol) const
{
    for (TBrimRepeaterItem *c : Cells())
        if (c->RowIndex() == ARow && c->ColIndex() == ACol)
            return c;
    return nullptr;
}

// The first attached cell in child order. If all are detached the first cell stands in, so the
// result is null only for a repeater without cells.
TBrimRepeaterItem *TBrimRepeater::SeedCell() const
{
    const QList<TBrimRepeaterItem *> cells = Cells();
    for (TBrimRepeaterItem *c : cells)
        if (!c->IsDetached())
            return c;
    return cells.isEmpty() ? nullptr : cells.first();
}

int TBrimRepeater::AttachedCount() const
{
    int n = 0;
    for (TBrimRepeaterItem *c : Cells())
        if (!c->IsDetached())
            ++n;
    return n;
}

// With an editor layer the change is handed to it; without one the property is set directly. The
// names passed in must match the component's property names.
void TBrimRepeater::AssignProp(const QString &APropName, const QVariant &AValue)
{
    if (IRepeaterEditor *e = Editor())
        e->AssignRepeaterPropValue(this, APropName, AValue);
    else
        SetComponentPropValue(APropName, AValue);
}

// ---------------------------------------------------------------- setters

void TBrimRepeater::LayOutAndFit(bool AHoldCreate)
{
    // The earlier value is restored rather than simply set to true, so a caller that already
    // forbids creation keeps it forbidden.
    const bool hold = FCanCreateItems;
    if (AHoldCreate)
        FCanCreateItems = false;
    // Has to come before the fit: in the single row and single column layouts it forces FRows or
    // FCols to 1, and FitSizeToGrid multiplies by those counts.
    LayoutCells();
    FitSizeToGrid();
    if (AHoldCreate)
        FCanCreateItems = hold;
}

// Common tail of the grid setters. With ACanvasOnly set, a repeater outside the editor canvas just
// stores the value and repaints, leaving its cells where they are.
void TBrimRepeater::GridSettingChanged(bool ACanvasOnly, bool AHoldCreate)
{
    FNeedAdjustItemPos = false;
    if (!ACanvasOnly || OnEditorCanvas())
        LayOutAndFit(AHoldCreate);
    Repaint();
}

void TBrimRepeater::SetHoriGap(float AValue)
{
    // The gap is held twice: the plain float feeds the grid arithmetic and the range holds it as a
    // property. Each setter has to update both, and the same goes for the row gap and the cell
    // sizes.
    FHoriGap = AValue;
    FColumnGap->SetValue(AValue);
    GridSettingChanged(true, true);
}

void TBrimRepeater::SetVertGap(float AValue)
{
    FVertGap = AValue;
    FRowGap->SetValue(AValue);
    GridSettingChanged(true, true);
}

void TBrimRepeater::SetColumnGap(TRange *AValue)
{
    CopyRangePosition(FColumnGap.get(), AValue);
    FHoriGap = FColumnGap->Value();
    GridSettingChanged(false, false);
}

void TBrimRepeater::SetRowGap(TRange *AValue)
{
    CopyRangePosition(FRowGap.get(), AValue);
    FVertGap = FRowGap->Value();
    GridSettingChanged(true, false);
}

void TBrimRepeater::SetCellWidth(TRange *AValue)
{
    CopyRangePosition(FCellWidth.get(), AValue);
    // Raised to the minimum before it is copied to FItemWidth, so that the layout and the range
    // work with the same number.
    FCellWidth->SetValue(std::max(MinCellSize, FCellWidth->Value()));
    FItemWidth = FCellWidth->Value();
    GridSettingChanged(true, true);
}

void TBrimRepeater::SetCellHeight(TRange *AValue)
{
    CopyRangePosition(FCellHeight.get(), AValue);
    FCellHeight->SetValue(std::max(MinCellSize, FCellHeight->Value()));
    FItemHeight = FCellHeight->Value();
    GridSettingChanged(true, true);
}

void TBrimRepeater::SetThickness(TRange *AValue)
{
    CopyRangePosition(FThickness.get(), AValue);
    GridSettingChanged(true, false);
}

void TBrimRepeater::SetRepeatLayout(TRepeatLayout AValue)
{
    FRepeatLayout = AValue;
    if (OnEditorCanvas()) {
        ApplyInspectorRules();
        FNeedAdjustItemPos = false;
        LayoutCells();
    }
    Repaint();
}

void TBrimRepeater::SetShowSeparator(bool AValue)
{
    FShowSeparator = AValue;
    ApplyInspectorRules();
    Repaint();
}

void TBrimRepeater::SetSeparatorColor(TAlphaColor AValue)
{
    FSeparatorColor = AValue;
    Repaint();
}

void TBrimRepeater::SetDashMode(TBrimStrokeDash AValue)
{
    FDashMode = AValue;
    Repaint();
}

void TBrimRepeater::SetSeparatorDashMode(TBrimStrokeDash AValue)
{
    FSeparatorDashMode = AValue;
    Repaint();
}

void TBrimRepeater::SetSeparatorMargin(TRange *AValue)
{
    CopyRangePosition(FSeparatorMargin.get(), AValue);
    Repaint();
}

void TBrimRepeater::SetSeparatorThickness(TRange *AValue)
{
    CopyRangePosition(FSeparatorThickness.get(), AValue);
    Repaint();
}

void TBrimRepeater::DoSetBorderVisible(bool AValue)
{
    TBrimPanelGroupBase::DoSetBorderVisible(AValue);
    // Showing or hiding the border shifts every cell. With a thickness of 3 the first cell moves
    // from 0 to 3 and the repeater grows by 6 in both directions. The null test covers calls that
    // arrive before InitializeCom has made the ranges.
    if (FThickness && OnEditorCanvas()) {
        LayOutAndFit(false);
        ApplyInspectorRules();
    }
}

// Disables properties that have no effect at present: the row gap in a single row, the column gap
// in a single column, and the separator and border details while those are hidden. It has to run
// again whenever one of these conditions changes.
void TBrimRepeater::ApplyInspectorRules()
{
    EnablePropInInspector(QStringLiteral("RowGap"), FRepeatLayout != rlHori);
    EnablePropInInspector(QStringLiteral("ColumnGap"), FRepeatLayout != rlVert);
    for (const char *name : {"SeparatorColor", "SeparatorThickness", "SeparatorMargin", "SeparatorDashMode"})
        EnablePropInInspector(QString::fromLatin1(name), FShowSeparator);
    for (const char *name : {"BorderColor", "DashMode", "Thickness"})
        EnablePropInInspector(QString::fromLatin1(name), BorderVisible());
}

void TBrimRepeater::DoSetPropInitiaToInspector()
{
    TBrimPanelGroupBase::DoSetPropInitiaToInspector();
    ApplyInspectorRules();
}

// ---------------------------------------------------------------- persistence

void TBrimRepeater::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Gaps and sizes are saved as whole numbers, so a fraction does not survive saving and
    // loading. The row and column counts are not saved; doAfterNewComCreated works them out from
    // the size.
    WritePropInt(QStringLiteral("horiGap"), RoundHalfEven(FHoriGap));
    WritePropInt(QStringLiteral("vertGap"), RoundHalfEven(FVertGap));
    WritePropString(QStringLiteral("layout"),
                    QString::fromLatin1(QMetaEnum::fromType<TRepeatLayout>().valueToKey(FRepeatLayout)));
    WritePropString(QStringLiteral("dashMode"), DashName(FDashMode));
    WritePropBool(QStringLiteral("showSeparator"), FShowSeparator);
    WritePropInt(QStringLiteral("separatorThickness"), RoundHalfEven(FSeparatorThickness->Value()));
    // Written as unsigned decimal text because an opaque colour does not fit a signed 32-bit
    // integer: 0xFF000000 is 4278190080.
    WritePropString(QStringLiteral("separatorColor"), QString::number(static_cast<quint32>(FSeparatorColor)));
    WritePropInt(QStringLiteral("separatorMargin"), RoundHalfEven(FSeparatorMargin->Value()));
    WritePropString(QStringLiteral("separatorDashMode"), DashName(FSeparatorDashMode));
    WritePropInt(QStringLiteral("thickness"), RoundHalfEven(FThickness->Value()));
    WritePropInt(QStringLiteral("itemWidth"), RoundHalfEven(FItemWidth));
    WritePropInt(QStringLiteral("itemHeight"), RoundHalfEven(FItemHeight));
}

void TBrimRepeater::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FHoriGap = static_cast<float>(ReadPropInt(QStringLiteral("horiGap")));
    FVertGap = static_cast<float>(ReadPropInt(QStringLiteral("vertGap")));
    // The fields are assigned directly and the ranges filled from them, without the property
    // setters, so that loading does not start a layout for each value.
    FColumnGap->SetValue(FHoriGap);
    FRowGap->SetValue(FVertGap);
    bool ok = false;
    const int layout = QMetaEnum::fromType<TRepeatLayout>().keyToValue(
        ReadPropString(QStringLiteral("layout")).toLatin1().constData(), &ok);
    // An unknown or missing layout name falls back to tiles.
    FRepeatLayout = ok ? static_cast<TRepeatLayout>(layout) : rlTile;
    FDashMode = DashFromName(ReadPropString(QStringLiteral("dashMode")));
    FShowSeparator = ReadPropBool(QStringLiteral("showSeparator"));
    FSeparatorThickness->SetValue(static_cast<float>(ReadPropInt(QStringLiteral("separatorThickness"))));
    FSeparatorColor = static_cast<TAlphaColor>(ReadPropString(QStringLiteral("separatorColor")).toULongLong());
    FSeparatorMargin->SetValue(static_cast<float>(ReadPropInt(QStringLiteral("separatorMargin"))));
    FSeparatorDashMode = DashFromName(ReadPropString(QStringLiteral("separatorDashMode")));
    FThickness->SetValue(static_cast<float>(ReadPropInt(QStringLiteral("thickness"))));
    FItemWidth = static_cast<float>(ReadPropInt(QStringLiteral("itemWidth")));
    FItemHeight = static_cast<float>(ReadPropInt(QStringLiteral("itemHeight")));
    FCellWidth->SetValue(FItemWidth);
    FCellHeight->SetValue(FItemHeight);
    // From here on a size change on the canvas may add or remove cells.
    FCanCreateItems = true;
    FNeedAdjustItemPos = false;
}

// Finishes a loaded or pasted repeater once its children exist. It takes the seed text, fills in
// sizes that were not stored, derives the grid from the outer size and then brings the cells into
// line with it.
void TBrimRepeater::doAfterNewComCreated()
{
    TBrimPanelGroupBase::doAfterNewComCreated();
    const QList<TBrimRepeaterItem *> cells = Cells();
    if (OnEditorCanvas() && !cells.isEmpty()) {
        RefreshSeedXML();
        for (TBrimRepeaterItem *c : cells)
            Subscribe(c);
    }
    if (cells.isEmpty())
        return;
    // A size that was not stored is taken from the first cell, since the divisions below need a
    // real cell size.
    if (FItemWidth <= 0)
        FItemWidth = cells.first()->Width();
    if (FItemHeight <= 0)
        FItemHeight = cells.first()->Height();
    FCellWidth->SetValue(FItemWidth);
    FCellHeight->SetValue(FItemHeight);
    // With a width of 340, cells of 100 and a gap of 20 this gives 3 columns. A single column
    // layout has one column whatever its width.
    FCols = FRepeatLayout == rlVert ? 1 : CeilDiv(Width(), FItemWidth + FHoriGap);
    FRows = FRepeatLayout == rlHori ? 1 : CeilDiv(Height(), FItemHeight + FVertGap);
    NormaliseCells();
}

// Makes the children of the repeater consistent with the grid. Foreign children are deleted from
// the last index down, because a deletion shifts those after it. Row and column numbers then
// follow child order and replace the stored ones.
void TBrimRepeater::NormaliseCells()
{
    // 1. Only cells belong to a repeater.
    for (int i = Items().size() - 1; i >= 0; --i)
        if (!dynamic_cast<TBrimRepeaterItem *>(Items()[i]))
            DeleteCom2(Items()[i], false, false, false);
    // 2. Leading cells that all claim the origin came from a file without
    // cell positions: they are kept and numbered in order below, so that no
    // cell's content is lost.
    // 3. Cells are renumbered in child order.
    const QList<TBrimRepeaterItem *> cells = Cells();
    // Guards the division and remainder below against a column count of zero.
    const int cols = std::max(1, FCols);
    bool changed = false;
    // Tiles fill row by row: with 2 columns, index 3 becomes row 1, column 1. In a single row the
    // index is the column, and in a single column it is the row.
    for (int i = 0; i < cells.size(); ++i) {
        const int row = FRepeatLayout == rlHori ? 0 : i / cols;
        const int col = FRepeatLayout == rlHori ? i : (FRepeatLayout == rlVert ? 0 : i % cols);
        const int r = FRepeatLayout == rlVert ? i : row;
        if (cells[i]->RowIndex() != r || cells[i]->ColIndex() != col) {
            cells[i]->SetRowIndex(r);
            cells[i]->SetColIndex(col);
            changed = true;
        }
    }
    if (changed) {
        int maxRow = 0, maxCol = 0;
        for (TBrimRepeaterItem *c : cells) {
            maxRow = std::max(maxRow, c->RowIndex());
            maxCol = std::max(maxCol, c->ColIndex());
        }
        // The counts only grow here. More cells than the outer size suggests enlarge the grid
        // instead of being dropped.
        FRows = std::max(FRows, maxRow + 1);
        FCols = std::max(FCols, maxCol + 1);
        LayOutAndFit(true);
    }
    // 4. Repeat IDs.
    for (TBrimRepeaterItem *c : cells)
        if (c->IsDetached() && c->RepeatID().isEmpty())
            CompleteRepeatIDs(c);
    TBrimRepeaterItem *seed = SeedCell();
    if (seed && seed->RepeatID().isEmpty()) {
        CompleteRepeatIDs(seed);
        PropagateRepeatIDsFromSeed();
    } else if (seed) {
        // Cells that differ from the seed in structure cannot follow it.
        PropagateRepeatIDsFromSeed();
    }
    // The detached cell itself shares the seed's ID even though its content no longer follows.
    if (seed)
        for (TBrimRepeaterItem *c : cells)
            if (c->IsDetached())
                c->SetRepeatID(seed->RepeatID());
}

// ---------------------------------------------------------------- layout

void TBrimRepeater::LayoutCells()
{
    // Setting the width or height below leads to Resize, and a nested layout would work on
    // half-placed cells. The flag makes both this method and Resize return at once.
    if (FInLayout)
        return;
    FInLayout = true;
    const float b = BorderOffset();
    const bool hold = FCanCreateItems;
    FCanCreateItems = false;
    // In a single row or column the cross size is dictated by the cell: a cell height of 80 with a
    // border of 1 makes the repeater 82 high.
    if (FRepeatLayout == rlHori && FItemHeight > 0)
        SetHeight(FItemHeight + 2 * b);
    else if (FRepeatLayout == rlVert && FItemWidth > 0)
        SetWidth(FItemWidth + 2 * b);
    FCanCreateItems = hold;
    IRepeaterEditor *e = Editor();
    // Content is not shifted while a cell is being edited, as it would move under the user's
    // hands.
    if (FNeedAdjustItemPos && !(e && e->RepeaterEditing()))
        AdjustItemPos();
    for (TBrimRepeaterItem *c : Cells()) {
        const bool follow = c->IsAllowChildChangeByResize();
        // Stops the children from being scaled when the cell takes its grid size; the cell's own
        // setting returns after the resize.
        c->SetIsAllowChildChangeByResize(false);
        if (FRepeatLayout == rlVert) {
            c->SetColIndex(0);
            FCols = 1;
        } else if (FRepeatLayout == rlHori) {
            c->SetRowIndex(0);
            FRows = 1;
        }
        // With a cell width of 100, a gap of 20 and a border of 1, column 2 starts at 2 * 120 + 1
        // = 241.
        c->SetPosition(QPointF(c->ColIndex() * (FItemWidth + FHoriGap) + b, c->RowIndex() * (FItemHeight + FVertGap) + b));
        c->SetSize(FItemWidth, FItemHeight);
        c->SetIsAllowChildChangeByResize(follow);
    }
    FInLayout = false;
    Repaint();
}

// Removes empty space before the first cell's content. The repeater moves by that offset and the
// children of every cell move back by it, so the content stays in place on the page. The other
// cells use the first cell's offset too, which keeps them aligned with one another.
void TBrimRepeater::AdjustItemPos()
{
    const QList<TBrimRepeaterItem *> cells = Cells();
    if (cells.isEmpty())
        return;
    const QRectF r = ContentBounds(cells.first());
    if (r.isNull() || r.topLeft() == QPointF(0, 0))
        return;
    SetPosition(Position() + r.topLeft());
    for (TBrimRepeaterItem *c : cells)
        for (TBrimComponent *com : c->Items())
            com->SetPosition(com->Position() - r.topLeft());
}

// Sets the outer size from the counts. The gap lies only between cells, so one gap is taken off: 3
// columns of 100 with a gap of 20 and a border of 1 give 360 - 20 + 2 = 342.
void TBrimRepeater::FitSizeToGrid()
{
    if (FRows <= 0 || FCols <= 0)
        return;
    const float b = 2 * BorderOffset();
    const float h = (FItemHeight + FVertGap) * FRows - FVertGap + b;
    const float w = (FItemWidth + FHoriGap) * FCols - FHoriGap + b;
    const bool hold = FCanCreateItems;
    // SetSize leads to Resize, which would otherwise regenerate cells from the size that was just
    // computed from them.
    FCanCreateItems = false;
    SetSize(w, h);
    FCanCreateItems = hold;
    // The remembered rectangle keeps its corner but takes the new size, so it agrees with the
    // fitted repeater.
    QRectF old = OldBoundBeforeEdit();
    old.setSize(QSizeF(w, h));
    SetOldBoundBeforeEdit(old);
    if (IWorkerEditor *e = PageLayer() ? PageLayer()->GetWorkerEditor() : nullptr)
        e->UpdateSelection(false);
}

void TBrimRepeater::FullUpdate(bool AHoldCreate)
{
    // Held during the overlay refresh as well; creation is allowed after.
    if (AHoldCreate)
        FCanCreateItems = false;
    LayOutAndFit(false);
    if (IRepeaterEditor *e = Editor())
        e->RefreshRepeaterOverlay();
    if (AHoldCreate)
        FCanCreateItems = true;
}

void TBrimRepeater::Resize()
{
    TBrimPanelGroupBase::Resize();
    // Only a real size change on the editor canvas may rebuild cells. Changes during construction,
    // layout or preview stop here, and so does a call made before the ranges exist.
    if (!FThickness || IsCreateRuning() || FInLayout || !OnEditorCanvas() || IsPreview())
        return;
    // Taken before any cell is added, so that new cells copy the seed's present content.
    RefreshSeedXML();
    const float b = BorderOffset();
    // In a single row the height belongs to the cell: a height of 82 with a border of 1 gives
    // cells of 80. A single column does the same with the width.
    if (FRepeatLayout == rlHori) {
        FItemHeight = Height() - 2 * b;
        FCellHeight->SetValue(FItemHeight);
    } else if (FRepeatLayout == rlVert) {
        FItemWidth = Width() - 2 * b;
        FCellWidth->SetValue(FItemWidth);
    }
    if (FCanCreateItems)
        RegenerateCells();
    // Read again because regenerating may have deleted cells from an earlier list.
    const QList<TBrimRepeaterItem *> cells = Cells();
    // Shrinking can take away the last attached cell. The first remaining one is then attached, so
    // it becomes the seed and its content is what new cells copy.
    if (!cells.isEmpty() && AttachedCount() == 0) {
        cells.first()->SetDetachedFlag(false);
        cells.first()->Repaint();
        RefreshSeedXML();
    }
}

// Builds the cell for one grid position, either from its stored text or from the seed, and returns
// null if the XML yields no cell. The new cell still needs LayoutCells for its final place and
// size.
TBrimRepeaterItem *TBrimRepeater::NewCellFromSeed(int ARow, int ACol)
{
    // A cell the grid lost to a smaller size comes back with its own content.
    const QString kept = FRemovedCells.take(qMakePair(ARow, ACol));
    QString xml = kept.isEmpty() ? FSeedXML : kept;
    // A copy of the seed needs fresh control IDs, because the seed is still present with its own.
    // A returning cell keeps its IDs, since the original was deleted.
    if (kept.isEmpty())
        TComXmlHelper::ResetControlIDs(xml, 0);
    const TBrimRepeaterItem *first = Cells().isEmpty() ? nullptr : Cells().first();
    const float w = first ? first->Width() : FItemWidth;
    const float h = first ? first->Height() : FItemHeight;
    QList<TBrimComponent *> created;
    CreateComItemsByXMLStr(xml, &created, QPointF((w + FHoriGap) * ACol, (h + FVertGap) * ARow), Mode::zmReferenceEx,
                           false);
    TBrimRepeaterItem *cell = created.isEmpty() ? nullptr : dynamic_cast<TBrimRepeaterItem *>(created.first());
    if (!cell)
        return nullptr;
    cell->SetHitTest(false);
    cell->SetRowIndex(ARow);
    cell->SetColIndex(ACol);
    if (kept.isEmpty()) {
        cell->SetDetachedFlag(false);
    } else if (!cell->IsDetached()) {
        // An attached cell must still match the seed.
        TBrimRepeaterItem *seed = SeedCell();
        // The seed may have changed while this cell was away. If the repeat IDs cannot be copied
        // across, its content is rebuilt from the seed.
        if (seed && seed != cell && !CopyRepeatIDs(seed, cell))
            RestoreCellFromSeed(cell);
    }
    Subscribe(cell);
    return cell;
}

// Fits the set of cells to the current outer size. It does nothing without seed text or without a
// cell to measure.
void TBrimRepeater::RegenerateCells()
{
    const QList<TBrimRepeaterItem *> cells = Cells();
    if (FSeedXML.isEmpty() || cells.isEmpty())
        return;
    BeginUpdate();
    try {
        const TBrimRepeaterItem *first = cells.first();
        // For cells of 100 with a gap of 20, shrinking the width from 340 to 200 goes from 3
        // columns to 2, as 200 / 120 is 1.67 and a partly visible cell counts.
        const int cols = FRepeatLayout == rlVert ? 1 : CeilDiv(Width(), first->Width() + FHoriGap);
        const int rows = FRepeatLayout == rlHori ? 1 : CeilDiv(Height(), first->Height() + FVertGap);
        // Cells outside the grid are kept as written, so that growing the
        // grid again (undoing the resize) brings back their own content.
        for (TBrimRepeaterItem *c : cells) {
            if (c->RowIndex() < rows && c->ColIndex() < cols)
                continue;
            // The pressed cell is about to be deleted, so the pointer must not outlive it.
            if (c == FDownItem)
                FDownItem = nullptr;
            // Stored by grid position in the same wrapping element as the seed text, so that
            // NewCellFromSeed can create from either. A later removal at the same position
            // replaces the entry.
            FRemovedCells.insert(qMakePair(c->RowIndex(), c->ColIndex()), ComXmlText(c).prepend("<controls>") + "</controls>");
            Unsubscribe(c);
            DeleteCom2(c, false, false, false);
        }
        // Only holes are filled, so cells that stayed in the grid keep their content.
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < cols; ++col)
                if (!CellAt(r, col))
                    NewCellFromSeed(r, col);
        FRows = rows;
        FCols = cols;
        LayoutCells();
    } catch (...) {
        // The update started above has to be ended on the failing path as well.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TBrimRepeater::RefreshSeedXML()
{
    TBrimRepeaterItem *seed = SeedCell();
    // Without a cell the previous seed text is kept.
    if (!seed)
        return;
    FSeedXML = QStringLiteral("<controls>") + ComXmlText(seed) + QStringLiteral("</controls>");
}

// ---------------------------------------------------------------- operations

void TBrimRepeater::CreateSeed(const QString &ASeedXMLStr, float ASeedHeight, float ASeedWidth)
{
    try {
        FSeedXML = ASeedXMLStr;
        FItemWidth = ASeedWidth;
        FItemHeight = ASeedHeight;
        FCellWidth->SetValue(ASeedWidth);
        FCellHeight->SetValue(ASeedHeight);
        // The IDs are reset on a copy because ResetControlIDs changes its argument.
        QString xml = ASeedXMLStr;
        TComXmlHelper::ResetControlIDs(xml, 0);
        const bool force = IsForceCreateChild();
        // Forces creation for this one call, since the edit mode set in InitializeCom denies
        // adding children. The earlier value is put back on both the normal and the failing path.
        SetIsForceCreateChild(true);
        QList<TBrimComponent *> created;
        try {
            CreateComItemsByXMLStr(xml, &created, QPointF(0, 0), Mode::zmReferenceEx, true);
        } catch (...) {
            SetIsForceCreateChild(force);
            throw;
        }
        SetIsForceCreateChild(force);
        auto *cell = created.isEmpty() ? nullptr : dynamic_cast<TBrimRepeaterItem *>(created.first());
        if (!cell)
            RaiseError(SeedError);
        CompleteRepeatIDs(cell);
        Subscribe(cell);
        cell->SetRowIndex(0);
        cell->SetColIndex(0);
        // Replaces the template with the text of the finished cell, after its repeat IDs and
        // position have been set, so that later copies start from that state.
        RefreshSeedXML();
        FRows = 1;
        FCols = 1;
    } catch (const EBrimError &) {
        RaiseError(SeedError);
    } catch (const std::exception &) {
        RaiseError(SeedError);
    }
    // Allowed only now, because size changes before this point had no complete seed to copy from.
    FCanCreateItems = true;
}

void TBrimRepeater::AppendRow()
{
    // Height the present rows need. For 3 rows of 50 with a gap of 10 that is 170: a repeater
    // already 170 high grows to 230, one of 150 only to 170. The new cells come from Resize, which
    // reacts to the assigned height.
    float h = (FItemHeight + FVertGap) * FRows - FVertGap + 2 * BorderOffset();
    // A repeater shorter than its rows first completes the last row.
    if (Height() >= h)
        h += FItemHeight + FVertGap;
    AssignProp(QStringLiteral("Height"), h);
    if (PageLayer())
        PageLayer()->RefreshSelectFrame();
}

void TBrimRepeater::AppendColumn()
{
    float w = (FItemWidth + FHoriGap) * FCols - FHoriGap + 2 * BorderOffset();
    if (Width() >= w)
        w += FItemWidth + FHoriGap;
    AssignProp(QStringLiteral("Width"), w);
    if (PageLayer())
        PageLayer()->RefreshSelectFrame();
}

// Applies a finished drag. AGap means two things: on the bottom or right handle it is the new gap
// itself, on the top or left handle it is the change in cell size. A cell of 100 with a change of
// -95 stops at the minimum of 10.
void TBrimRepeater::ResetLayout(TDirection AMode, float AGap, TGaperDownMode ADownPos)
{
    if (AMode == SmVert) {
        if (ADownPos == dpBottom) {
            FVertGap = AGap;
            AssignProp(QStringLiteral("RowGap"), AGap);
        } else if (ADownPos == dpTop) {
            AssignProp(QStringLiteral("CellHeight"), std::max(MinCellSize, FCellHeight->Value() + AGap));
        }
    } else {
        if (ADownPos == dpLeft) {
            AssignProp(QStringLiteral("CellWidth"), std::max(MinCellSize, FItemWidth + AGap));
        } else if (ADownPos == dpRight) {
            FHoriGap = AGap;
            AssignProp(QStringLiteral("ColumnGap"), AGap);
        }
    }
}

// Finds the handle under the pointer by walking the cell boundaries. For cells of 100 with a gap
// of 20 and no border, e runs over 100, 220 and n over 120, 240. The edge at e resizes the cell,
// and the edge at n changes the gap.
void TBrimRepeater::UpdateGaperRect(IGaper *AGaper, TControl *ASelFrame, const QPointF &APos)
{
    if (!AGaper || !ASelFrame)
        return;
    AGaper->Init(FHoriGap, FVertGap);
    const float g = AGaper->GetHitTolerance();
    const float b = BorderOffset();
    Qt::CursorShape cursor = Qt::ArrowCursor;
    bool hit = false;
    if (FRepeatLayout == rlTile || FRepeatLayout == rlHori) {
        float left = b;
        while (!hit) {
            const float e = left + FItemWidth;
            // The outer end of the last cell is no handle, so the walk stops there.
            if (e >= Width() - b)
                break;
            // Tested before n, so this edge wins where a narrow gap puts both within the
            // tolerance. With no gap the two edges coincide and the test is skipped, which leaves
            // the boundary to the gap handle and lets a gap be opened.
            if (FHoriGap > 0 && std::abs(APos.x() - e) < g) {
                AGaper->SetReferencePoint(-FItemWidth);
                AGaper->UpdateBounds(gmHori, QRectF(QPointF(e, 0), QPointF(e + FHoriGap, ASelFrame->Height())), dpLeft,
                                     e - FItemWidth + MinCellSize);
                hit = true;
                break;
            }
            const float n = e + FHoriGap;
            if (std::abs(APos.x() - n) < g) {
                AGaper->UpdateBounds(gmHori, QRectF(QPointF(n - FHoriGap, 0), QPointF(n, ASelFrame->Height())),
                                     dpRight, n - FHoriGap - FItemWidth + MinCellSize);
                hit = true;
                break;
            }
            left = n;
        }
        if (hit)
            cursor = Qt::SizeHorCursor;
    }
    // Rows are searched only if no column edge was hit, so the horizontal handle wins where the
    // two cross.
    if (!hit && (FRepeatLayout == rlTile || FRepeatLayout == rlVert)) {
        float top = b;
        while (!hit) {
            const float e = top + FItemHeight;
            if (e >= Height() - b)
                break;
            if (FVertGap > 0 && std::abs(APos.y() - e) < g) {
                AGaper->SetReferencePoint(-FItemHeight);
                AGaper->UpdateBounds(gmVert, QRectF(QPointF(0, e), QPointF(ASelFrame->Width(), e + FVertGap)), dpTop,
                                     e - FItemHeight + MinCellSize);
                hit = true;
                break;
            }
            const float n = e + FVertGap;
            if (std::abs(APos.y() - n) < g) {
                AGaper->UpdateBounds(gmVert, QRectF(QPointF(0, n - FVertGap), QPointF(ASelFrame->Width(), n)),
                                     dpBottom, n - FVertGap - FItemHeight + MinCellSize);
                hit = true;
                break;
            }
            top = n;
        }
        if (hit)
            cursor = Qt::SizeVerCursor;
    }
    // Also set without a hit, which returns the cursor to the arrow after it leaves a handle.
    ASelFrame->setCursor(cursor);
}

void TBrimRepeater::TriggerMouseDown(TMouseButton, TShiftState, float X, float Y)
{
    FDownItem = nullptr;
    // The loop goes on after a match because every cell must be told its state, or an earlier
    // press would stay highlighted. Where cells overlap, the first in child order wins.
    for (TBrimRepeaterItem *c : Cells()) {
        const bool inside = c->BoundsRect().contains(QPointF(X, Y));
        if (inside && !FDownItem)
            FDownItem = c;
        c->SetIsMouseDownItem(c == FDownItem);
    }
}

void TBrimRepeater::DoDoubleClickAfterSelected(float X, float Y)
{
    TBrimPanelGroupBase::DoDoubleClickAfterSelected(X, Y);
    FEditingItem = nullptr;
    for (TBrimRepeaterItem *c : Cells()) {
        // Each cell's area is extended by the gap to its right and below, so a double click in a
        // gap opens the cell to the left or above.
        const QRectF r = c->BoundsRect().adjusted(0, 0, FHoriGap, FVertGap);
        if (r.contains(QPointF(X, Y))) {
            FEditingItem = c;
            break;
        }
    }
}

TBrimGroup *TBrimRepeater::GetChildGroupIfIgnoreSelfEdit()
{
    // Falls back to the first cell when no double click chose one; the result is null only if
    // there are no cells.
    if (!FEditingItem) {
        const QList<TBrimRepeaterItem *> cells = Cells();
        if (!cells.isEmpty())
            FEditingItem = cells.first();
    }
    return FEditingItem;
}

// Refuses container types, including the repeater and its own cell type, so that repeaters cannot
// be nested. The comparison is case-sensitive.
bool TBrimRepeater::ValidateInsertComType(const QString &ATypeID)
{
    static const QStringList refused{"Panel",         "ImageCarousel", "ContentPanel", "PopupPanel",
                                     "PopupMenu",     "AlertWindow",   "SlidingDrawer", "StackPanel",
                                     "ImageSlider",   "ScrollView",    "Repeater",      "RepeaterItem"};
    return !refused.contains(ATypeID);
}

// Accepts XML only if it parses, holds at least one control element and has no refused type at any
// depth. A refused type nested in an accepted group therefore rejects the whole text.
bool TBrimRepeater::ValidateInsertXML(const QString &AXmlStr)
{
    pugi::xml_document doc;
    if (!doc.load_string(AXmlStr.toUtf8().constData()))
        return false;
    int count = 0;
    bool ok = true;
    const std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (QLatin1String(c.name()) == QLatin1String("control")) {
                ++count;
                if (!ValidateInsertComType(QString::fromUtf8(c.attribute("controlTypeID").value())))
                    ok = false;
            }
            walk(c);
        }
    };
    walk(doc);
    return count > 0 && ok;
}

// Assigning an empty function makes ShowTips use the built-in alert again.
void TBrimRepeater::SetTipsProc(std::function<bool(const QString &)> AProc)
{
    TipsProc() = std::move(AProc);
}

void TBrimRepeater::ShowTips()
{
    TAppOption *options = GetAppOption();
    // Once the user has declined further prompts, the stored option ends the method here.
    if (!options || !options->Worker.IsPromptWhenRepeaterEdited)
        return;
    const QString text = MessageStrs[msgComRepeaterEditingPrompt];
    bool again = true;
    if (TipsProc())
        again = TipsProc()(text);
    else
        TAlert::PromptAgain({TDialogButtonType::BtOk}, text, again);
    options->Worker.IsPromptWhenRepeaterEdited = again;
}

// Dissolves the repeater's cells into ordinary content. Repeat IDs are cleared and the cells
// unsubscribed before ungrouping, so the freed components are no longer tied to one another.
// Without a page layer the cells remain as groups.
void TBrimRepeater::ReleaseRepeat()
{
    QList<TBrimComponent *> all;
    GetAllChildComs(all);
    for (TBrimComponent *c : all)
        c->SetRepeatID(QString());
    for (TBrimRepeaterItem *c : Cells())
        Unsubscribe(c);
    IPageWorkerLayer *layer = PageLayer();
    const QList<TBrimRepeaterItem *> cells = Cells();
    for (int i = cells.size() - 1; i >= 0; --i) {
        cells[i]->SetIsAllowEmpty(false);
        if (layer)
            layer->UnGroupItem(cells[i], true);
    }
}

// ---------------------------------------------------------------- painting

void TBrimRepeater::DrawCom(TCanvas &Canvas)
{
    TBrimPanelGroupBase::DrawCom(Canvas);
    // Separators are left out while a cell is open for editing.
    if (FIsOpen || !FShowSeparator)
        return;
    TStrokeBrush pen(TBrushKind::Solid, FSeparatorColor);
    const float t = FSeparatorThickness->Value();
    pen.Thickness = t;
    pen.Dash = PlatformDash(FSeparatorDashMode);
    const float b = BorderOffset();
    const float m = FSeparatorMargin->Value();
    const float half = t / 2;
    // Moves lines of odd thickness by half a unit so that they cover whole pixels: thickness 1
    // gives a shift of 0.5, thickness 2 gives none.
    const float shift = half - std::floor(half);
    for (int p = 1; p < FRows; ++p) {
        // Centres the line in the gap before row p. With rows of 50 and a gap of 10, the first
        // line lies at 60 - 5 = 55.
        const float y = (FItemHeight + FVertGap) * p - RoundHalfEven(FVertGap / 2) + b;
        const float x1 = half + m + b;
        const float x2 = Width() - m - half - b;
        // A margin so large that the ends would meet or cross leaves the line out, and so does a
        // position beyond the repeater's height.
        if (y < Height() && x2 > x1)
            Canvas.DrawLine(QPointF(x1, y - shift), QPointF(x2, y - shift), AbsoluteOpacity(), pen);
    }
    for (int p = 1; p < FCols; ++p) {
        const float x = (FItemWidth + FHoriGap) * p - RoundHalfEven(FHoriGap / 2) + b;
        const float y1 = half + m + b;
        const float y2 = Height() - m - half - b;
        if (x < Width() && y2 > y1)
            Canvas.DrawLine(QPointF(x - shift, y1), QPointF(x - shift, y2), AbsoluteOpacity(), pen);
    }
}

void TBrimRepeater::AfterPaint(TCanvas &Canvas)
{
    TBrimPanelGroupBase::AfterPaint(Canvas);
    if (!OnEditorCanvas() || IsPreview() || !IsDrawingEnabled())
        return;
    const float b = BorderOffset();
    if (!IsEditing() && !FIsOpen && BorderVisible()) {
        TStrokeBrush pen(TBrushKind::Solid, BorderColor());
        pen.Thickness = FThickness->Value();
        pen.Dash = PlatformDash(FDashMode);
        // The rectangle is inset by half the pen, so a border of 3 stays within the 3 units that
        // BorderOffset reserves and does not cover the cells.
        const float h = pen.Thickness / 2;
        Canvas.DrawRect(LocalRect().adjusted(h, h, -h, -h), 0, 0, AllCorners, AbsoluteOpacity(), pen);
    }
    if (IsSelected() && !FIsOpen) {
        TStrokeBrush far(TBrushKind::Solid, GuideFarColor);
        TStrokeBrush near(TBrushKind::Solid, GuideNearColor);
        if (FRepeatLayout != rlVert && FItemWidth > 0) {
            bool isFar = true;
            for (float x = b + FItemWidth; x < Width() - b; x += isFar ? FHoriGap : FItemWidth) {
                Canvas.DrawLine(QPointF(x, 0), QPointF(x, Height()), AbsoluteOpacity(), isFar ? far : near);
                isFar = !isFar;
            }
        }
        if (FRepeatLayout != rlHori && FItemHeight > 0) {
            const float limit = FRepeatLayout == rlVert ? Height() : Height() - b;
            bool isFar = true;
            for (float y = b + FItemHeight; y < limit; y += isFar ? FVertGap : FItemHeight) {
                Canvas.DrawLine(QPointF(0, y), QPointF(Width(), y), AbsoluteOpacity(), isFar ? far : near);
                isFar = !isFar;
            }
        }
    }
    if (FIsOpen && FEditingItem) {
        TStrokeBrush pen(TBrushKind::Solid, EditingFrameColor);
        pen.Thickness = 3;
        // The frame is pushed out by half its thickness of 3, so its inner edge lies on the cell's
        // bounds and the content stays uncovered.
        Canvas.DrawRect(FEditingItem->BoundsRect().adjusted(-1.5, -1.5, 1.5, 1.5), 0, 0, AllCorners, AbsoluteOpacity(),
                        pen);
    }
}
