#pragma once
// Interfaces that components implement beside their class, asked by the
// groups, the factory and the page editor.
#include "resources/UBrimTypes.h"
#include "libs/vxlib/USysUtils.h"
#include "platform/PlatformControl.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

// Components that take in-place text input from the page editor.
class IComTextInputer
{
public:
    virtual ~IComTextInputer() = default;
    virtual bool IsMultiLineInput() = 0;
    virtual QPointF GetInputPos() = 0;
    virtual QString GetInputText() = 0;
    virtual void SetInputText(const QString &AText) = 0;
    virtual QString GetInputPropName() = 0;
    virtual bool CanInputText() = 0;
    virtual bool IsPointInInputArea(float AX, float AY) = 0;
};

// Containers made of fixed parts or with their own content handling.
class ICompositeCom
{
public:
    virtual ~ICompositeCom() = default;
    virtual bool CanEditContentDirectly() = 0;
    virtual bool CanTransToPopup() = 0;
    virtual bool CanTransToMaster() = 0;
};

class ITableEditor;

// What a table asks of the in-canvas editor bound to it.
class ITableEditor
{
public:
    virtual ~ITableEditor() = default;
    // Rebuilds the bars, handles and cell frames from the table data.
    virtual void Refresh() = 0;
    // Closes the memo, drops a drag in progress and repaints the bar states.
    virtual void RefreshSelect() = 0;
    // The table is going: forget it without calling back.
    virtual void Unbundling() = 0;
    virtual void HideSelf() = 0;
    virtual void ShowSelf() = 0;
    // Commits and closes the cell text memo.
    virtual void CloseTextInputer() = 0;
    // Selects the cell under a point in table coordinates.
    virtual void DispatchCellClick(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, float AX, float AY) = 0;
};

// The table component (cannot become a repeater): what its in-canvas editor
// and its edit commands ask of it. Index ranges are inclusive QRect
// coordinates: left/right are columns, top/bottom rows.
class ITable
{
public:
    virtual ~ITable() = default;

    virtual const QList<float> &RowHeights() = 0;
    virtual const QList<float> &ColumnWidths() = 0;
    virtual bool InsertRow(int ARowIndex, TTableInsertMode AMode, int ARowCount) = 0;
    virtual bool InsertCol(int AColIndex, TTableInsertMode AMode, int AColCount) = 0;
    virtual bool DeleteCol(int AColIndex) = 0;
    virtual bool DeleteRow(int ARowIndex) = 0;
    virtual void ComboCell() = 0;
    virtual void SplitCell() = 0;
    virtual void ChangeRowHeight(int ARowIndex, THotKey AHotKey, float ANewHeight) = 0;
    virtual void ChangeColWidth(int AColIndex, THotKey AHotKey, float ANewWidth) = 0;
    virtual void AutoRowHeight() = 0;
    virtual void AdjustRowByText(int ARowIndex) = 0;
    virtual void SelectAll() = 0;
    virtual void SelectCell(THotKey AHotKey, float AX, float AY) = 0;
    virtual void SelectedRowIndexes(QList<int> &ARowIndexes) = 0;
    virtual void SelectedColIndexes(QList<int> &AColIndexes) = 0;
    virtual void LightedRowIndexes(QList<int> &ARowIndexes) = 0;
    virtual void LightedColIndexes(QList<int> &AColIndexes) = 0;
    virtual bool IsSelectedAll() = 0;
    virtual bool IsSelectTable() = 0;
    virtual void TriggerMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF &AMousePos) = 0;
    virtual bool IsOnOtherCom(const QPointF &AMousePos) = 0;
    virtual void SelectedMuitRects(QList<QRectF> &ARects) = 0;
    virtual QRectF SelectedRangeRect() = 0;
    // Told by the edit commands and the editor.
    virtual void PropertyChanged(const QString &APropName) = 0;
    virtual void SelectChanged() = 0;
    virtual void TableAreaChanged() = 0;
    virtual void MatrixChanged() = 0;
    virtual void RefreshSelect() = 0;
    virtual void SetTableEditor(ITableEditor *AEditor) = 0;
    virtual ITableEditor *GetEditor() = 0;
    virtual QString GetTableInputText() = 0;
    virtual void SetTableInputText(const QString &AText) = 0;
    virtual void SwitchSelect(TPosDirection ADirection) = 0;
    virtual bool DeleteSelCellsContent() = 0;
    virtual bool CopySelCellsContent() = 0;
    virtual bool PasteSelCellsContent() = 0;
    virtual void SwitchToCheckTable() = 0;
    virtual void ClearSelect() = 0;
};

// Told before the component is taken off the page for delayed freeing, so it
// stops its own activity (timers, players, cached pictures).
class IComponentDelayReleaseNotify
{
public:
    virtual ~IComponentDelayReleaseNotify() = default;
    virtual void DoComponentRemovedUINotification() = 0;
};

// Components whose picture can be fitted to its own size or proportions.
class IImageFit
{
public:
    virtual ~IImageFit() = default;
    virtual void FitToWidth() = 0;
    virtual void FitToHeight() = 0;
    virtual void ActualSize() = 0;
    virtual bool IsLoadImage() = 0;
};

// Components that offer actions on the floating assist toolbar.
class IAssistToolbarCom
{
public:
    virtual ~IAssistToolbarCom() = default;
    virtual TBrimComAssistActionKinds AssistToolbar_GetKinds() = 0;
    virtual void AssistToolbar_SetValue(TBrimComAssistActionKind AKind, const QVariant &AValue) = 0;
    virtual QVariant AssistToolbar_GetValue(TBrimComAssistActionKind AKind) { return QVariant(); }
};

// IIncludePage is declared with the interaction neighbours (UBrimComInteraction.h).

// Components the auto-fill manager fills with sample content.
class IAutoFitCom
{
public:
    virtual ~IAutoFitCom() = default;
    virtual void SetFitValue(const QVariant &AValue) = 0;
    virtual TAutoFitType GetFitType() = 0;
    // The property reported as changed after a fill.
    virtual QString GetFitPropName() = 0;
};
class IAutoFitTextCom
{
public:
    virtual ~IAutoFitTextCom() = default;
    virtual bool GetNeedMultiText() = 0;
};

// The component menu's "Fill Again" and "Clear" on one text component.
class ITextAutoFill
{
public:
    virtual ~ITextAutoFill() = default;
    virtual void AutoFill() = 0;
    virtual void ClearFill() = 0;
};

// What the preview text entry reads of an input component.
class IComEdit
{
public:
    virtual ~IComEdit() = default;
    virtual QString GetPlaceHolder() = 0;
    virtual TEditInputModel GetInputModel() = 0;
};

// What the property panel shows for each button-selection value of a
// component with two buttons (the alert names them by their own texts).
class IAlertButtonSelection
{
public:
    virtual ~IAlertButtonSelection() = default;
    virtual QString GetButtonSelectionText(TBrimYesAndNo ASelection) = 0;
};

// Asked when the link-drag handles of a multi-item component are placed:
// true when the items do not all stand in one row / one column.
class IInvalidDragButtonOverTopRule
{
public:
    virtual ~IInvalidDragButtonOverTopRule() = default;
    virtual bool IsInvalidDragButtonOverTop() = 0;
};
class IInvalidDragButtonOverRightRule
{
public:
    virtual ~IInvalidDragButtonOverRightRule() = default;
    virtual bool IsInvalidDragButtonOverRight() = 0;
};

// A master instance on a page: the group that shows a master of the project.
// The editor knows instances only through this, below the basic components.
class IBrimMasterInstance
{
public:
    virtual ~IBrimMasterInstance() = default;
    virtual QString GetMasterID() const = 0;
    virtual void SetMasterID(const QString &AValue) = 0;
};

// IStackCom (content panel, image carousel) is in UBrimComIntfStack.h.
// ---------------------------------------------------------------- repeaters
// The editor reaches the repeater and its cells only through these.

// TGaperMode and TGaperDownMode (UBrimTypes.h): top and left handles resize
// the cells, right and bottom ones change the gap.

// The gap handle as the repeater places it.
class IGaper
{
public:
    virtual ~IGaper() = default;
    virtual void Init(float AHoriGap, float AVertGap) = 0;
    virtual void UpdateBounds(TGaperMode AMode, const QRectF &ABounds, TGaperDownMode APosMode, float AMinPos) = 0;
    virtual void SetReferencePoint(float AValue) = 0;
    // How close to a gap edge the pointer must be (unscaled).
    virtual float GetHitTolerance() = 0;
};

class TBrimComponent;

class IRepeaterItem
{
public:
    virtual ~IRepeaterItem() = default;
    virtual void SetIsDetached(bool AValue) = 0;
    virtual bool GetIsDetached() = 0;
};

class IRepeater
{
public:
    virtual ~IRepeater() = default;
    // After a gap-handle drag: AMode SmVert for rows, SmHori for columns.
    virtual void ResetLayout(TDirection AMode, float AGap, TGaperDownMode ADownPos) = 0;
    virtual IRepeaterItem *DownItem() = 0;
    virtual TRepeatLayout GetRepeatLayout() = 0;
    virtual void AppendRow() = 0;
    virtual void AppendColumn() = 0;
    // Places the gap handle for a pointer position in frame coordinates and
    // sets the frame's cursor.
    virtual void UpdateGaperRect(IGaper *AGaper, TControl *ASelFrame, const QPointF &APos) = 0;
    virtual void TriggerMouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y) = 0;
    // Turns the cells back into plain groups before the repeater is dissolved.
    virtual void ReleaseRepeat() = 0;
    // The prompt shown when editing starts (when the option asks for it).
    virtual void ShowTips() = 0;
};

// What a repeater needs of the page editor (the page worker implements it).
class IRepeaterEditor
{
public:
    virtual ~IRepeaterEditor() = default;
    virtual bool RepeaterEditing() = 0;
    // Assigns a property value as the property panel would, with undo.
    virtual void AssignRepeaterPropValue(TBrimComponent *ACom, const QString &APropName, const QVariant &AValue) = 0;
    // Refreshes the active group's offset, the selection frame and the mask.
    virtual void RefreshRepeaterOverlay() = 0;
};
