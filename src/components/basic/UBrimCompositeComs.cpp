/*
 * Builds a combo box from three child parts, a text input, an arrow button and a list, and runs it
 * in the page editor and in the preview. The list holds the rows and the selection, and the input
 * shows the selected row. While edited, the box grows to hold the list, and FBaseHeight keeps the
 * height it has without it. In the preview an opened list moves under the page's root group, and
 * hooks on the form's mouse events pick a row or close it. A line edit over the input takes
 * typing. Leaving the preview restores the saved rows and selection.
 */
#include "components/basic/UBrimCompositeComs.h"

#include "components/basic/UBrimAtomComs.h"
#include "components/basic/UBrimComExtsButton.h"
#include "components/basic/UBrimComExtsLabels.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimRootGroup.h"
#include "interactions/UBrimAniClock.h"
#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsProxyWidget>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

// Ends typing when the field loses the focus and hands its releases to the box.
class TComboTypingFilter : public QObject
{
public:
    // AParent is the line edit being watched, so the filter is deleted together with it. The box
    // is held by a guarded pointer, because the filter does not own it.
    TComboTypingFilter(TCompositeComboBox *ABox, QObject *AParent) : QObject(AParent), FBox(ABox) {}

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (!FBox)
            return false;
        if (AEvent->type() == QEvent::FocusOut) {
            // The callback captures this copy and not the filter, which may be deleted along with
            // the field before the callback runs.
            QPointer<TCompositeComboBox> box = FBox;
            // After the event: ending frees nothing, but hides the field.
            AniClock().CallAfter(0, box, [box] {
                if (box)
                    box->EndTyping();
            });
        } else if (AEvent->type() == QEvent::MouseButtonRelease) {
            // A release over the field goes to the embedded widget and not to the box's MouseUp,
            // so the same follow-up is started from here.
            FBox->HookAfterRelease();
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QPointer<TCompositeComboBox> FBox;
};

TAlphaColor ComboArrowColor()
{
    return 0xFF666666;
}

} // namespace

TCompositeComboBox::~TCompositeComboBox()
{
    UnhookMouseDown();
    UnhookMouseUp();
    UnhookWheel();
    // The list goes with the box's children, never with the page.
    CloseDropDown(false);
}

void TCompositeComboBox::InitializeCom()
{
    // Both objects are created before the base initialisation. Other methods use FRowCount without
    // a null check, so it has to exist for the whole life of the box. XMLToProperty clamps to the
    // same limits of 1 to 20.
    FRowCount = std::make_unique<TRange>(5, 1, 20, 1);
    FFontStylesEnum = std::make_unique<TFontStylesEnum>();
    TBrimPanelGroupBase::InitializeCom();
    // Open until ConfigureChildren has found all three parts. CreateNewCom refuses every request
    // after that.
    FCanCreate = true;
    FCanInput = false;
    SetSizeModes(TDirections{SmHori, SmVert});
    FBaseHeight = GetDefaultInputHeight();
    SetSize(200, FBaseHeight);
    SetBackgroundVisible(false);
    SetClipChildren(true);
    SetChildrenCoordinateMode(cmRelative);
    FTextFontFamily = ComModelManager().FontFamily();
    FTextSize = GetDefaultTextSize();
    FTextColor = 0xFF000000;
    FFontStyles = TFontStyles();
    EnablePropInInspector(QStringLiteral("Text"), false);
}

void TCompositeComboBox::InitInteractiveCmdsSupported()
{
    TInteractiveCommandList &cmds = InteractiveCmdsSupported();
    cmds.Clear();
    cmds.InitVisibilityCmd();
    cmds.InitMoveCmd();
    cmds.InitScaleCmd();
    cmds.InitResizeCmd();
    cmds.InitSetColorCmd(GetColor());
    cmds.InitSetTextColorCmd(FTextColor);
}

void TCompositeComboBox::DoSetPropInitiaToInspector()
{
    TBrimPanelGroupBase::DoSetPropInitiaToInspector();
    DisplayPropInInspector(QStringLiteral("Text"), false, false);
}

// Null both when the list part is gone and when the component under that alias lacks the
// interface, so each caller checks the result.
IBrimComboDropDownList *TCompositeComboBox::DropDownList() const
{
    return dynamic_cast<IBrimComboDropDownList *>(FDropDown.data());
}

// The page layer's root group comes first. Without one, the topmost ancestor group serves, and the
// result is null for a box that has no parent group.
TBrimGroup *TCompositeComboBox::PageRoot() const
{
    if (PageLayer())
        if (TBrimGroup *root = PageLayer()->GetRootGroup())
            return root;
    TBrimGroup *g = ParentGroup();
    while (g && g->ParentGroup())
        g = g->ParentGroup();
    return g;
}

// ---------------------------------------------------------------- children

TBrimComponent *TCompositeComboBox::CreateNewCom(const QString &TypeID, const QPointF &Pos, bool IsAddUndo,
                                                 const QString &AAlias)
{
    // A complete box takes nothing more.
    if (!FCanCreate)
        return nullptr;
    return TBrimPanelGroupBase::CreateNewCom(TypeID, Pos, IsAddUndo, AAlias);
}

void TCompositeComboBox::doCreateNewComChildren()
{
    TBrimPanelGroupBase::doCreateNewComChildren();
    // The previous flag is put back on both ways out, also when creating a part throws.
    const bool force = IsForceCreateChild();
    SetIsForceCreateChild(true);
    try {
        const std::pair<const char *, const QString *> parts[] = {
            {"TextInput", &InputAlias}, {"Button", &ButtonAlias}, {"List", &DropDownAlias}};
        // Only a missing part is created, so parts that already exist under their alias are kept.
        for (const auto &[type, alias] : parts)
            if (!GetComByAlias(*alias))
                if (TBrimComponent *c = CreateNewCom(QString::fromLatin1(type), QPointF(0, 0), false, *alias))
                    c->SetPosition(QPointF(0, 0));
    } catch (...) {
        SetIsForceCreateChild(force);
        throw;
    }
    SetIsForceCreateChild(force);
    FindChildren();
    ConfigureChildren();
}

// The pointers are looked up afresh by alias. An input or button of another type counts as
// missing, while the list is kept as a plain component and asked for its interface separately.
void TCompositeComboBox::FindChildren()
{
    FInput = dynamic_cast<TBrimTextInput *>(GetComByAlias(InputAlias));
    FBtn = dynamic_cast<TBrimButton *>(GetComByAlias(ButtonAlias));
    FDropDown = GetComByAlias(DropDownAlias);
}

void TCompositeComboBox::doAfterNewComCreated()
{
    TBrimPanelGroupBase::doAfterNewComCreated();
    FindChildren();
    ConfigureChildren();
    ApplyTextStyle();
    SetEditMode(emCreateDeleteChildDeny);
}

// Runs more than once on the way to a finished box, so each step can be repeated: the arrow is
// created a single time and the list's callbacks are simply set again. Each part is checked by
// itself, as one may be missing.
void TCompositeComboBox::ConfigureChildren()
{
    const bool preview = IsPreview();
    if (FInput) {
        FInput->SetColor(GetColor());
        FInput->SetBorderColor(BorderColor());
        FInput->SetBorderVisible(BorderVisible());
        FInput->SetSizeModes(TDirections());
        FInput->SetPlaceHolder(QString());
        FInput->SetCanMove(false);
        // Input and button take no presses themselves. The box's own MouseDown gets them and
        // decides between typing and opening the list.
        FInput->SetHitTest(false);
        FInput->SetTextFontStyles(FFontStyles);
        FInput->SetIsIgnorenalHitTestCheckInPreview(true);
        FInput->SetCanEdited(false);
        FInput->SetIsPreview(preview);
        FInput->SetIsSupportSetAsTarget(false);
        FInput->SetCanInputTextWhenPreview(false);
    }
    if (FBtn) {
        FBtn->SetColor(GetColor());
        FBtn->SetBorderColor(BorderColor());
        FBtn->SetBorderVisible(BorderVisible());
        FBtn->SetSizeModes(TDirections());
        FBtn->SetCanMove(false);
        FBtn->SetText(QString());
        FBtn->SetHitTest(false);
        FBtn->SetCanEdited(false);
        FBtn->SetIsIgnorenalHitTestCheckInPreview(true);
        FBtn->SetIsPreview(preview);
        FBtn->SetIsSupportSetAsTarget(false);
        TRange radius(0, 0, 1000, 1);
        FBtn->SetRadius(&radius);
        // Later calls reuse the arrow and refresh just its visibility. The size and the centring
        // set here last until Resize places the arrow by hand.
        if (!FArrow) {
            FArrow = CreateDownArrowShape(FBtn);
            FArrow->SetColor(ComboArrowColor());
            FArrow->SetParentControl(FBtn);
            FArrow->SetSize(7, 6);
            FArrow->SetAlign(TAlignLayout::Center);
            FArrow->SetHitTest(false);
        }
        FArrow->SetVisible(FBtn->IsShowInParent());
    }
    if (FDropDown) {
        FDropDown->SetHitTest(false);
        FDropDown->SetIsShow(false);
        FDropDown->SetSizeModes(TDirections());
        FDropDown->SetCanMove(false);
        FDropDown->SetIsIgnorenalHitTestCheckInPreview(true);
        FDropDown->SetIsPreview(preview);
        FDropDown->SetIsSupportSetAsTarget(false);
        FDropDown->SetBorderColor(BorderColor());
        FDropDown->SetBorderVisible(BorderVisible());
        if (IBrimComboDropDownList *list = DropDownList()) {
            list->SetInterlaceColor(0xFFFFFFFF);
            // The callbacks hold a guarded pointer, so a call that comes after the box is
            // destroyed does nothing.
            QPointer<TCompositeComboBox> self = this;
            list->SetOnChange([self](QObject *) {
                if (self)
                    self->DropDownChanged();
            });
            list->SetIsInComboBoxChild(true);
            // Set in the editor only. In the preview the row is picked on the release, by
            // HandleRootMouseUp, and DoSetIsPreview removes and restores this handler accordingly.
            if (!preview)
                list->SetOnMouseDown([self](QObject *, TMouseButton, TShiftState, float, float Y) {
                    if (self)
                        self->DropDownMouseDown(Y);
                });
        }
    }
    ShowSelectedRowInInput();
    if (FInput && FBtn && FDropDown)
        FCanCreate = false;
    // Comes last, because it positions the parts and skips those that FindChildren did not find.
    Resize();
}

// With no valid selection the input keeps the text it has. DropDownChanged differs here, as it
// empties the input in the editor.
void TCompositeComboBox::ShowSelectedRowInInput()
{
    IBrimComboDropDownList *list = DropDownList();
    if (!list || !FInput)
        return;
    const QStringList rows = list->GetRows();
    const int index = list->GetSelectedIndex();
    if (index >= 0 && index < rows.size())
        FInput->SetText(rows.at(index));
}

// ---------------------------------------------------------------- settings

void TCompositeComboBox::SetColor(TAlphaColor AValue)
{
    TBrimPanelGroupBase::SetColor(AValue);
    // The colour goes to the input and the button. The list is left out, although it does follow
    // the border settings below.
    if (FInput)
        FInput->SetColor(AValue);
    if (FBtn)
        FBtn->SetColor(AValue);
}

void TCompositeComboBox::SetBorderColor(TAlphaColor AValue)
{
    TBrimPanelGroupBase::SetBorderColor(AValue);
    for (TBrimComponent *c : {static_cast<TBrimComponent *>(FInput.data()), static_cast<TBrimComponent *>(FBtn.data()),
                              FDropDown.data()})
        if (c)
            c->SetBorderColor(AValue);
}

void TCompositeComboBox::DoSetBorderVisible(bool AValue)
{
    TBrimPanelGroupBase::DoSetBorderVisible(AValue);
    for (TBrimComponent *c : {static_cast<TBrimComponent *>(FInput.data()), static_cast<TBrimComponent *>(FBtn.data()),
                              FDropDown.data()})
        if (c)
            c->SetBorderVisible(AValue);
}

void TCompositeComboBox::SetTextColor(TAlphaColor AValue)
{
    FTextColor = AValue;
    ApplyTextStyle();
}

void TCompositeComboBox::SetTextSize(int AValue)
{
    FTextSize = AValue;
    ApplyTextStyle();
}

void TCompositeComboBox::SetTextFontFamily(const QString &AValue)
{
    FTextFontFamily = AValue;
    ApplyTextStyle();
}

// Once the input exists its own styles object is handed out. Before that the box's object is
// brought up to date from FFontStyles and returned.
TFontStylesEnum *TCompositeComboBox::GetStylesEnum()
{
    if (FInput)
        return FInput->GetStylesEnum();
    FFontStylesEnum->SetFontStyles(FFontStyles);
    return FFontStylesEnum.get();
}

void TCompositeComboBox::SetStylesEnum(TFontStylesEnum *AValue)
{
    if (!AValue)
        return;
    FFontStyles = AValue->FontStyles();
    FFontStylesEnum->SetFontStyles(FFontStyles);
    ApplyTextStyle();
}

// The list is the source of the rows. FText counts only while there is no list.
QString TCompositeComboBox::Text() const
{
    if (IBrimComboDropDownList *list = DropDownList())
        return list->GetListText();
    return FText;
}

void TCompositeComboBox::SetText(const QString &AValue)
{
    FText = AValue;
    // The rows are the list's: the text goes there, so that it is stored
    // and an undo of it brings the old rows back.
    if (IBrimComboDropDownList *list = DropDownList()) {
        list->SetListText(AValue);
        // A selection beyond the new rows is dropped: index 4 with three rows left becomes -1.
        // This has to precede the update of the input, which reads the row under the index.
        const int rows = static_cast<int>(list->GetRows().size());
        if (list->GetSelectedIndex() >= rows)
            list->SetSelectedIndex(-1);
        ShowSelectedRowInInput();
        if (IsEditing())
            FitDropDownHeight();
    }
}

void TCompositeComboBox::SetRowCount(TRange *AValue)
{
    if (!AValue)
        return;
    // FRowCount stays the same object and takes over just the numbers, so the argument remains the
    // caller's.
    FRowCount->CopyFromNewDatas(AValue->Value(), AValue->Min(), AValue->Max(), AValue->Frequency());
    // Fractions of a row are cut off: 5.7 rows at a row height of 40 give 5 * 40 + 2 = 202.
    if (FDropDown)
        FDropDown->SetHeight(std::trunc(FRowCount->Value()) * RowHeight() + 2);
}

void TCompositeComboBox::ApplyTextStyle()
{
    if (FInput) {
        FInput->SetTextFontFamily(FTextFontFamily);
        FInput->SetTextColor(FTextColor);
        FInput->SetTextSize(FTextSize);
        FInput->SetTextFontStyles(FFontStyles);
    }
    // The list shares family, size and styles with the input, but its rows are black whatever
    // FTextColor is. A list that is not a text component keeps its own style.
    if (auto *list = dynamic_cast<TBrimTextComponent *>(FDropDown.data())) {
        list->SetTextFontFamily(FTextFontFamily);
        list->SetTextSize(FTextSize);
        list->SetTextFontStyles(FFontStyles);
        list->SetTextColor(0xFF000000);
    }
}

// ---------------------------------------------------------------- layout

float TCompositeComboBox::RowHeight() const
{
    // Gives 0 when there is no list or no item height. SelectRowAt tests for that before it
    // divides.
    IBrimComboDropDownList *list = DropDownList();
    TRange *height = list ? list->GetItemHeight() : nullptr;
    return height ? height->Value() : 0;
}

// Works in two stages. Outside preview and editing the box's height becomes the base height, and
// input and button are fitted to it. After that the list is placed above or below the input,
// unless it is open on the page.
void TCompositeComboBox::Resize()
{
    TBrimPanelGroupBase::Resize();
    if (!IsPreview() && !IsEditing()) {
        // Taken over in this state only. While edited, the height may include the list, and
        // storing it here would make the input as tall as both together.
        FBaseHeight = Height();
        if (FInput) {
            FInput->SetPosition(QPointF(0, 0));
            FInput->SetSize(Width() - 23, FBaseHeight);
            FInput->SetIsLocked(true, false);
        }
        if (FBtn) {
            // The button overlaps the input by one pixel, so that their borders coincide. At width
            // 200 the input is 177 wide and the button runs from 176 to 200. Without an input the
            // button has the same place.
            FBtn->SetPosition(QPointF(FInput ? FInput->Width() - 1 : Width() - 24, 0));
            FBtn->SetSize(24, FBaseHeight);
            FBtn->SetIsLocked(true, false);
            if (FArrow) {
                // The centring from ConfigureChildren is switched off first, so that it does not
                // compete with the position set below. In a button 24 by 30 the arrow lands at 8,
                // 12, and cutting fractions keeps it on whole pixels.
                FArrow->SetAlign(TAlignLayout::None);
                FArrow->SetSize(8, 6);
                FArrow->SetPosition(
                    QPointF(std::trunc(FBtn->Width() / 2 - 4), std::trunc(FBtn->Height() / 2 - 3)));
            }
        }
    }
    // An open list is a child of the page and positioned in page coordinates, so the box's own
    // coordinates must not be applied to it.
    if (!FDropDown || FIsOpen)
        return;
    FDropDown->SetWidth(Width());
    FDropDown->SetX(0);
    const float inputHeight = FInput ? FInput->Height() : FBaseHeight;
    // When opened upwards the list takes the top of the box, and input and button move down by its
    // height. PlaceInEditor has moved the box up by the same amount, so the input stays still on
    // the page.
    if (IsEditing() && FPopupDirection == pdUp) {
        FDropDown->SetY(0);
        if (FInput)
            FInput->SetY(FDropDown->Height());
        if (FBtn)
            FBtn->SetY(FDropDown->Height());
    } else {
        FDropDown->SetY(inputHeight);
        if (FInput)
            FInput->SetY(0);
        if (FBtn)
            FBtn->SetY(0);
    }
    if (!IsPreview() && !IsEditing())
        FitItemHeight();
}

// Makes a row at least as tall as the letter A in the row font, the base height and the range's
// minimum. With 17, 30 and 1 the row height becomes 30.
void TCompositeComboBox::FitItemHeight()
{
    IBrimComboDropDownList *list = DropDownList();
    TRange *height = list ? list->GetItemHeight() : nullptr;
    if (!height)
        return;
    const QFontMetricsF metrics(list->GetRowFont());
    const float textHeight = static_cast<float>(std::ceil(metrics.boundingRect(QStringLiteral("A")).height()));
    height->SetValue(std::max({textHeight, FBaseHeight, height->Min()}));
}

void TCompositeComboBox::FitDropDownHeight()
{
    if (!FDropDown)
        return;
    const float rows = std::trunc(FRowCount->Value());
    // Reads the row height anew on each call, because FitItemHeight may change it between the two
    // uses. Five rows of 30 with a visible border need 152.
    auto wanted = [&] { return rows * RowHeight() + (FDropDown->BorderVisible() ? 2 : 0); };
    float h = wanted();
    // Fonts are measured only if the list's height differs from the wanted one.
    if (h != FDropDown->Height()) {
        FitItemHeight();
        h = wanted();
    }
    FDropDown->SetHeight(h);
}

// A list of 152 over a base height of 30 makes the box 182 tall. Resize leaves FBaseHeight alone
// while the box is edited, so the way back to 30 is not lost.
void TCompositeComboBox::FitHeightToDropDown()
{
    SetHeight((FDropDown ? FDropDown->Height() : 0) + FBaseHeight);
}

void TCompositeComboBox::FitHeightToBase()
{
    SetHeight(FBaseHeight);
}

// Both visibility flags of the list have to be set for the box to grow. doSetIsEditing sets them
// before it calls this.
void TCompositeComboBox::FitHeightToState()
{
    if (FDropDown && FDropDown->Visible() && FDropDown->IsShow())
        FitHeightToDropDown();
    else
        FitHeightToBase();
}

// Runs at the start and at the end of editing. A box at y 500 with a list of 152 opens upwards by
// moving to 348, with the input at 152 inside it. At the end 348 + 152 gives 500 again, which
// works only while the input still has that offset.
void TCompositeComboBox::PlaceInEditor()
{
    const TPopupDirection before = FPopupDirection;
    FPopupDirection = pdDown;
    const float inputHeight = FInput ? FInput->Height() : FBaseHeight;
    // An estimate that takes each row as tall as the input. It decides whether the list fits
    // below.
    const float needed = std::trunc(FRowCount->Value()) * inputHeight;
    if (!IsEditing()) {
        // The box goes back to where its input is.
        if (before == pdUp && FInput)
            SetY(Y() + FInput->Y());
        return;
    }
    TBrimGroup *page = PageRoot();
    if (!page || !FInput)
        return;
    const QRectF area = page->AbsoluteRect();
    const QRectF input = FInput->AbsoluteRect();
    if (input.bottom() + needed <= area.bottom())
        return;
    // Lack of space alone does not turn the list upwards, the input must also lie in the lower
    // half of the page. On a page 800 high, an input from 700 to 730 that needs 150 goes up. One
    // in the upper half keeps its list below, even past the page's edge.
    if (input.center().y() > area.center().y()) {
        // Up by the list's own height, so that the input stays where it is.
        SetY(Y() - (FDropDown ? FDropDown->Height() : needed));
        FPopupDirection = pdUp;
    }
}

// AOffset is measured from the top of the list. Offset 95 at row height 30 gives 3.17, cut to row
// 3, the fourth one. An offset below the last row changes nothing.
void TCompositeComboBox::SelectRowAt(float AOffset)
{
    IBrimComboDropDownList *list = DropDownList();
    if (!list || !FDropDown || !FDropDown->Visible())
        return;
    // The height is tested in negated form, so that a NaN stops here just as zero does.
    const float rowHeight = RowHeight();
    // A list without a row height has no rows to hit.
    if (!(rowHeight > 0) || AOffset < 0)
        return;
    const QStringList rows = list->GetRows();
    const int row = static_cast<int>(std::trunc(AOffset / rowHeight));
    if (row >= rows.size())
        return;
    list->SetSelectedIndex(row);
    if (FInput)
        FInput->SetText(rows.at(row));
}

// ---------------------------------------------------------------- list events

void TCompositeComboBox::DropDownChanged()
{
    IBrimComboDropDownList *list = DropDownList();
    if (!list)
        return;
    const QStringList rows = list->GetRows();
    const int index = list->GetSelectedIndex();
    // An index outside the rows stands for no selection and gives an empty text.
    const QString text = index >= 0 && index < rows.size() ? rows.at(index) : QString();
    if (IsPreview()) {
        // In the preview a change counts as a choice only while the list is visible. Rows
        // rewritten by EndTyping with the list closed therefore leave the input as it is.
        if (FDropDown && FDropDown->Visible()) {
            if (FInput)
                FInput->SetText(text);
            SetDropDownOpen(false);
        }
        return;
    }
    // The input always shows the selected row outside the preview.
    if (FInput)
        FInput->SetText(text);
    if (IsEditing())
        FitDropDownHeight();
}

// Y counts from the top of the list, as SelectRowAt expects. In the preview the root handlers do
// this work.
void TCompositeComboBox::DropDownMouseDown(float Y)
{
    if (IsPreview() || !FDropDown || !FDropDown->Visible())
        return;
    SelectRowAt(Y);
}

// ---------------------------------------------------------------- editing

void TCompositeComboBox::doSetIsEditing(bool AValue)
{
    TBrimPanelGroupBase::doSetIsEditing(AValue);
    // The list may reach beyond the box while it is edited, and clipping would cut it off.
    SetClipChildren(!AValue);
    if (FDropDown) {
        FDropDown->SetIsShow(AValue);
        FDropDown->SetVisible(AValue);
        // A locked list is shown but takes no presses, and the delayed selection at the end is
        // skipped for it.
        FDropDown->SetHitTest(AValue && !FDropDown->Locked());
    }
    for (TBrimComponent *c : {static_cast<TBrimComponent *>(FInput.data()), static_cast<TBrimComponent *>(FBtn.data())})
        if (c) {
            c->SetHitTest(false);
            c->SetIsLocked(true, false);
            c->SetCanFocus(false);
            c->SetVisible(AValue || c->IsShowInParent());
        }
    if (FArrow)
        FArrow->SetVisible(AValue || (FBtn && FBtn->IsShowInParent()));
    if (IBrimComboDropDownList *list = DropDownList())
        list->SetIsChangePropInspector(AValue);
    // The order matters when editing ends. PlaceInEditor reads the input's offset before Resize
    // sets it to 0, and the height has to be back at FBaseHeight before Resize stores the current
    // height as the new base.
    PlaceInEditor();
    FitHeightToState();
    Resize();
    if (FDropDown && FDropDown->HitTest() && AValue) {
        QPointer<TCompositeComboBox> self = this;
        // The list is selected a little later through the clock. Editing may have ended or the
        // list may be gone by then, so both are checked again.
        AniClock().CallAfter(1, this, [self] {
            if (self && self->IsEditing() && self->FDropDown)
                self->SelOneItem(self->FDropDown);
        });
    }
}

// ---------------------------------------------------------------- opening and closing

void TCompositeComboBox::SetDropDownOpen(bool AValue)
{
    // Outside the preview the list is never opened on the page, so any call, even with true,
    // closes it.
    if (!IsPreview()) {
        CloseDropDown(false);
        FIsOpen = false;
        return;
    }
    if (FIsOpen == AValue)
        return;
    if (AValue && IsShowInParent())
        OpenDropDown();
    else
        CloseDropDown(AValue);
    // Updated after the two calls above, because CloseDropDown compares the new state with the old
    // FIsOpen. A box that is not shown never counts as open.
    FIsOpen = AValue && IsShowInParent();
}

void TCompositeComboBox::OpenDropDown()
{
    TBrimGroup *page = PageRoot();
    if (!FDropDown || !page)
        return;
    // The lower left corner of the input in the page's coordinates, the place for a list that
    // opens downwards.
    QPointF p = page->AbsoluteToLocal(LocalToAbsolute(QPointF(0, FBaseHeight)));
    const float listHeight = FDropDown->Height();
    // Opens upwards if the list would pass the page's bottom and the box lies in the lower half.
    // On a page 800 high, with base 30, list 152 and p.y 720, the end would be 872. The list then
    // starts at 720 - 152 - 30 = 538 and ends at 690, the top of the box.
    if (p.y() + listHeight > page->Height() && p.y() + FBaseHeight / 2 > page->Height() / 2)
        p.setY(p.y() - listHeight - FBaseHeight);
    // Under the page the list is free of the box's bounds and can lie over its neighbours. The
    // parent is changed before the position is set, since p is in the page's coordinates.
    FDropDown->SetParentControl(page);
    FDropDown->SetPosition(p);
    FDropDown->BringToFront();
    FDropDown->SetIsShow(true);
    FDropDown->SetVisible(IsShowInParent());
    FDropDown->SetHitTest(true);
    // As a child of the page the list no longer takes part in the box's opacity, so it gets the
    // same value. CloseDropDown sets it back to 1.
    FDropDown->SetOpacity(Opacity());
}

// AValue is the state being changed to, while FIsOpen still holds the old one. The press hook is
// released only if the two differ. The list is reset in either case, so closing a closed box does
// no harm.
void TCompositeComboBox::CloseDropDown(bool AValue)
{
    if (FIsOpen != AValue && FIsHooked) {
        UnhookMouseDown();
        FIsHooked = false;
    }
    if (!FDropDown)
        return;
    // The list returns to the box before it is positioned, because the position below is relative
    // to the box.
    if (FDropDown->ParentControl() != this)
        FDropDown->SetParentControl(this);
    FDropDown->SetIsShow(false);
    FDropDown->SetVisible(false);
    FDropDown->SetHitTest(false);
    FDropDown->SetPosition(QPointF(0, FBaseHeight));
    FDropDown->SetOpacity(1);
}

// ---------------------------------------------------------------- preview clicks

void TCompositeComboBox::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TBrimPanelGroupBase::MouseDown(Button, Shift, X, Y);
    if (!IsPreview() || !IsShowInParent() || Button != TMouseButton::mbLeft)
        return;
    bool typingStarted = false;
    if (FCanInput) {
        // X and Y can be compared directly with the input's bounds, as the input sits at the box's
        // origin in the preview.
        if (FInput && FInput->BoundsRect().contains(QPointF(X, Y))) {
            const bool was = FIsInput;
            StartTyping();
            typingStarted = !was && FIsInput;
        } else {
            EndTyping();
        }
    }
    // The press that starts typing leaves the list closed. A further press on the input finds
    // typing already on and opens the list, and the next one closes it.
    if (!FIsOpen) {
        if (!typingStarted)
            SetDropDownOpen(true);
    } else {
        SetDropDownOpen(false);
    }
}

void TCompositeComboBox::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TBrimPanelGroupBase::MouseUp(Button, Shift, X, Y);
    HookAfterRelease();
}

// Called from MouseUp and from the typing filter. It waits for the release, so that the press
// which opened the list has passed before the hook is taken.
void TCompositeComboBox::HookAfterRelease()
{
    if (!IsPreview())
        return;
    // FIsHooked keeps this to one hook. CloseDropDown clears it when the list closes, and the
    // release after the next opening hooks again.
    if ((FIsOpen || FIsInput) && !FIsHooked) {
        UnhookMouseDown();
        HookMouseDownOnly();
        FIsHooked = true;
    }
}

void TCompositeComboBox::HandleRootMouseDown(const QPointF &AAbsolute)
{
    if (!IsPreview() || !IsShowInParent())
        return;
    const QRectF box = AbsoluteRect().adjusted(1, 1, -1, -1);
    if (box.contains(AAbsolute)) {
        // The box's own press handles it while the box takes presses.
        if (HitTest())
            return;
        // Reached only while the box takes no presses, so its MouseDown will not run. A press on
        // the input starts typing and one elsewhere in the box toggles the list.
        if (FCanInput && FInput && FInput->AbsoluteRect().contains(AAbsolute)) {
            SetDropDownOpen(false);
            StartTyping();
        } else {
            SetDropDownOpen(!FIsOpen);
        }
        return;
    }
    // A press outside box and list closes the list and ends typing. A press on the open list is
    // left alone, because the release picks the row.
    if (FIsOpen && FDropDown && !FDropDown->AbsoluteRect().contains(AAbsolute)) {
        SetDropDownOpen(false);
        EndTyping();
    } else if (!FIsOpen) {
        EndTyping();
    }
}

void TCompositeComboBox::HandleRootMouseUp(const QPointF &AAbsolute)
{
    if (!FIsOpen || !FDropDown)
        return;
    // The list is a child of the page at this point, so the point is converted by the list itself
    // and gives the offset from its top.
    const QPointF local = FDropDown->AbsoluteToLocal(AAbsolute);
    if (!FDropDown->LocalRect().contains(local))
        return;
    SelectRowAt(static_cast<float>(local.y()));
    // Closing waits until this release has been handled. If the new selection has already closed
    // the list through DropDownChanged, SetDropDownOpen finds the state unchanged and returns.
    QPointer<TCompositeComboBox> self = this;
    AniClock().CallAfter(1, this, [self] {
        if (self)
            self->SetDropDownOpen(false);
    });
    EndTyping();
}

void TCompositeComboBox::HandleRootMouseWheel()
{
    EndTyping();
    SetDropDownOpen(false);
}

// The form's coordinates are turned into scene coordinates, which AbsoluteRect uses as well. If
// the conversion fails, the event is ignored.
void TCompositeComboBox::OnRootMouseDown(QObject *Sender, Qt::MouseButton, Qt::KeyboardModifiers, float X, float Y)
{
    QPointF p;
    if (FormPointToScene(this, Sender, X, Y, p))
        HandleRootMouseDown(p);
}

void TCompositeComboBox::OnRootMouseUp(QObject *Sender, Qt::MouseButton, Qt::KeyboardModifiers, float X, float Y)
{
    QPointF p;
    if (FormPointToScene(this, Sender, X, Y, p))
        HandleRootMouseUp(p);
}

void TCompositeComboBox::OnRootMouseWheel(QObject *, Qt::KeyboardModifiers, int, bool &)
{
    HandleRootMouseWheel();
}

void TCompositeComboBox::HookMouseDownOnly()
{
    RootUI()->Manager()->HookMouseDown(TMouseEvent::Of(this, &TCompositeComboBox::OnRootMouseDown), false, false,
                                       false);
}

// Leaves FIsHooked as it is, unlike UnhookMouseUp and UnhookWheel, which clear their own flags.
// The callers have to keep FIsHooked in step.
void TCompositeComboBox::UnhookMouseDown()
{
    RootUI()->Manager()->UnHookMouseDown(TMouseEvent::Of(this, &TCompositeComboBox::OnRootMouseDown));
}

void TCompositeComboBox::UnhookMouseUp()
{
    RootUI()->Manager()->UnHookMouseUp(TMouseEvent::Of(this, &TCompositeComboBox::OnRootMouseUp));
    FUpHooked = false;
}

// The flag allows a single registration, so entering the preview twice does not hook the wheel
// twice.
void TCompositeComboBox::HookWheel()
{
    if (FWheelHooked)
        return;
    RootUI()->Manager()->HookMouseWheel(TMouseWheelEvent::Of(this, &TCompositeComboBox::OnRootMouseWheel), false,
                                        false, false);
    FWheelHooked = true;
}

void TCompositeComboBox::UnhookWheel()
{
    if (!FWheelHooked)
        return;
    RootUI()->Manager()->UnHookMouseWheel(TMouseWheelEvent::Of(this, &TCompositeComboBox::OnRootMouseWheel));
    FWheelHooked = false;
}

// Old hooks are released first, so repeated calls with true leave one of each. The wheel is
// released here but hooked in DoSetIsPreview, when the box enters the preview.
void TCompositeComboBox::HookRootMouse(bool AValue)
{
    UnhookMouseDown();
    UnhookMouseUp();
    FIsHooked = false;
    if (AValue) {
        HookMouseDownOnly();
        FIsHooked = true;
        RootUI()->Manager()->HookMouseUp(TMouseEvent::Of(this, &TCompositeComboBox::OnRootMouseUp), false, false,
                                         false);
        FUpHooked = true;
    } else {
        UnhookWheel();
    }
}

// ---------------------------------------------------------------- typing

void TCompositeComboBox::StartTyping()
{
    if (!FCanInput || !FInput)
        return;
    // The field is created at the first typing and reused until FreeTypingEdit removes it.
    if (!FEdit) {
        auto *edit = new QLineEdit;
        edit->setObjectName(TypingEditName);
        edit->setFrame(false);
        edit->setTextMargins(0, 0, 0, 0);
        edit->installEventFilter(new TComboTypingFilter(this, edit));
        QPointer<TCompositeComboBox> self = this;
        connect(edit, &QLineEdit::returnPressed, this, [self] {
            if (self)
                self->EndTyping();
        });
        // As a child item of the input the proxy moves along with it. It takes ownership of the
        // line edit.
        auto *proxy = new QGraphicsProxyWidget(FInput);
        proxy->setWidget(edit);
        proxy->setVisible(false);
        FEditProxy = proxy;
        FEdit = edit;
    }
    // Margins left 3, top 2, right 2, bottom 2 inside the input.
    FEditProxy->setGeometry(QRectF(3, 2, std::max(0.0f, FInput->Width() - 5), std::max(0.0f, FInput->Height() - 4)));
    if (!FEditProxy->isVisible()) {
        FEditProxy->setVisible(true);
        FIsInput = true;
        // Only a field just shown takes the input's text: a second press
        // while typing keeps what was typed.
        FEdit->setText(FInput->Text());
        // The input is emptied while the field is visible, otherwise its text would show through
        // the transparent background.
        FInput->SetText(QString());
    }
    // Font and colours are set at each start, so a style changed since the last typing is taken
    // up. Qt accepts only pixel sizes above zero, hence the lower limit of 1.
    QFont font(FTextFontFamily);
    font.setPixelSize(std::max(1, FTextSize));
    font.setBold(FFontStyles.testFlag(fsBold));
    font.setItalic(FFontStyles.testFlag(fsItalic));
    font.setUnderline(FFontStyles.testFlag(fsUnderline));
    font.setStrikeOut(FFontStyles.testFlag(fsStrikeOut));
    FEdit->setFont(font);
    QPalette palette = FEdit->palette();
    palette.setColor(QPalette::Text, QColor::fromRgba(FTextColor));
    palette.setColor(QPalette::Base, Qt::transparent);
    FEdit->setPalette(palette);
    // The proxy needs the focus in the scene and the line edit the focus inside the proxy before
    // keys reach the field.
    FEditProxy->setFocus();
    FEdit->setFocus();
    FEdit->setCursorPosition(static_cast<int>(FEdit->text().size()));
}

// Does nothing unless the field is visible, so it can be called from any event that might end
// typing.
void TCompositeComboBox::EndTyping()
{
    if (!FEdit || !FEditProxy || !FEditProxy->isVisible())
        return;
    const QString typed = FEdit->text();
    // Hidden first: the focus change that hiding causes ends nothing twice.
    FEditProxy->setVisible(false);
    FIsInput = false;
    if (FInput)
        FInput->SetText(typed);
    if (IBrimComboDropDownList *list = DropDownList()) {
        const int index = list->GetSelectedIndex();
        QStringList rows = list->GetRows();
        // The typed text replaces the selected row: rows a, b, c with index 1 and the text x
        // become a, x, c. Without a selection the text stays in the input and the rows do not
        // change.
        if (index >= 0 && index < rows.size()) {
            rows[index] = typed;
            list->SetListText(rows.join(QLatin1Char('\n')));
            // The index is set again after the rows were replaced, so that the edited row is the
            // selected one.
            list->SetSelectedIndex(index);
        }
    }
}

// Deleting the proxy deletes the embedded line edit and, with it, the event filter. Text still in
// the field is dropped, so EndTyping has to run first if it is to be kept.
void TCompositeComboBox::FreeTypingEdit()
{
    delete FEditProxy.data();
    FEditProxy = nullptr;
    FEdit = nullptr;
    FIsInput = false;
}

// ---------------------------------------------------------------- preview

void TCompositeComboBox::DoSetIsShow(bool AValue)
{
    TBrimPanelGroupBase::DoSetIsShow(AValue);
    // In the preview a hidden box must not catch presses meant for what lies under it.
    if (IsPreview())
        SetHitTest(AValue);
}

void TCompositeComboBox::DoSetIsShowInParent(bool AValue)
{
    TBrimPanelGroupBase::DoSetIsShowInParent(AValue);
    if (FInput)
        FInput->SetVisible(AValue);
    if (FBtn)
        FBtn->SetVisible(AValue);
    if (FArrow)
        FArrow->SetVisible(AValue);
    if (!IsPreview())
        return;
    if (!AValue)
        SetDropDownOpen(false);
    // The form's mouse events are followed only while the box is shown. The list is closed before
    // the hooks go, as nothing would close it from outside afterwards.
    HookRootMouse(AValue);
}

// Entering saves the rows and the selection and hooks the mouse. Leaving undoes what happened in
// the preview: it restores rows and selection, brings the list home, deletes the typing field and
// releases the hooks.
void TCompositeComboBox::DoSetIsPreview(bool AValue)
{
    if (PageLayer() && PageLayer()->GetIsPreview())
        FitDropDownHeight();
    FDropDonwIsPress = false;
    // Typing ends before anything is restored, so the restored rows stay.
    if (!AValue)
        EndTyping();
    FIsInput = false;
    FIsHooked = false;
    TBrimPanelGroupBase::DoSetIsPreview(AValue);
    SetHitTest(true);
    FIsOpen = false;
    // Clipping is off in the preview and comes back with the editor.
    SetClipChildren(!AValue);
    for (TBrimComponent *c : {static_cast<TBrimComponent *>(FInput.data()), static_cast<TBrimComponent *>(FBtn.data()),
                              FDropDown.data()})
        if (c)
            c->SetIsPreview(AValue);
    IBrimComboDropDownList *list = DropDownList();
    if (AValue) {
        if (FInput)
            FInput->SetHitTest(false);
        if (FBtn)
            FBtn->SetHitTest(false);
        if (list) {
            // Typing in the preview rewrites rows, so the text and the index are kept here and put
            // back on leaving.
            FOriginalText = list->GetListText();
            FOriginalSelIndex = list->GetSelectedIndex();
            list->SetOnMouseDown({});
        }
        HookWheel();
        // A box shown before its page entered the preview takes the form's
        // presses and releases from now on: the release over the list picks
        // the row under the pointer.
        if (IsShowInParent())
            HookRootMouse(true);
        return;
    }
    if (list) {
        // The rows come back before the index, because the index refers to them.
        list->SetListText(FOriginalText);
        list->SetSelectedIndex(FOriginalSelIndex);
        const QStringList rows = list->GetRows();
        if (FInput)
            FInput->SetText(FOriginalSelIndex >= 0 && FOriginalSelIndex < rows.size() ? rows.at(FOriginalSelIndex)
                                                                                       : QString());
        QPointer<TCompositeComboBox> self = this;
        list->SetOnMouseDown([self](QObject *, TMouseButton, TShiftState, float, float Y) {
            if (self)
                self->DropDownMouseDown(Y);
        });
    }
    // FIsOpen is already false here, so this call takes the list back without releasing the press
    // hook. The unhook calls at the end do that.
    CloseDropDown(false);
    SetHeight(FBaseHeight);
    FreeTypingEdit();
    UnhookMouseDown();
    UnhookMouseUp();
    UnhookWheel();
}

// Once the box is off the page, the form must not call it any more and its list must not stay
// behind on the page.
void TCompositeComboBox::DoComponentRemovedUINotification()
{
    UnhookMouseDown();
    UnhookMouseUp();
    UnhookWheel();
    FIsHooked = false;
    CloseDropDown(false);
    FIsOpen = false;
}

// ---------------------------------------------------------------- page XML

void TCompositeComboBox::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::PropertyToXML(AComNode);
    // The property calls below name no node, so the reader is pointed at this component's node
    // after the base class has done its part.
    XmlReader()->SetComXmlNode(AComNode);
    WritePropInt(QStringLiteral("rowCount"), static_cast<qint64>(std::trunc(FRowCount->Value())));
    WritePropBool(QStringLiteral("canInput"), FCanInput);
    WritePropFloat(QStringLiteral("baseHeight"), FBaseHeight);
    // An existing font node is reused, so saving into the same node again does not add a second
    // one.
    pugi::xml_node font = GetChildNode(AComNode, QStringLiteral("font"));
    if (!font)
        font = AComNode.append_child("font");
    WriteAttrStr(font, QStringLiteral("family"), URLEncode(FTextFontFamily));
    WritePropInt(QStringLiteral("textColor"), static_cast<quint32>(FTextColor));
    WritePropInt(QStringLiteral("textSize"), FTextSize);
    WritePropString(QStringLiteral("textStyles"), FontStylesToStr(FFontStyles));
}

void TCompositeComboBox::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    const qint64 rows = ReadPropInt(QStringLiteral("rowCount"));
    // A row count outside the limits is moved to the nearest one: 0 gives 1 and 50 gives 20.
    FRowCount->CopyFromNewDatas(static_cast<float>(std::clamp<qint64>(rows, 1, 20)), 1, 20, 1);
    FCanInput = ReadPropBool(QStringLiteral("canInput"));
    const float base = ReadPropFloat(QStringLiteral("baseHeight"));
    // A base height that is zero, negative or not finite is ignored, and the current one stays.
    if (std::isfinite(base) && base > 0)
        FBaseHeight = base;
    pugi::xml_node font = GetChildNode(AComNode, QStringLiteral("font"));
    if (!font)
        font = AComNode.append_child("font");
    const QString family = URLDecode(ReadAttrStr(font, QStringLiteral("family")));
    // An empty family keeps the current font, and the line below writes the family in use back to
    // the node.
    if (!family.isEmpty())
        FTextFontFamily = family;
    WriteAttrStr(font, QStringLiteral("family"), URLEncode(FTextFontFamily));
    SetTextSize(static_cast<int>(std::clamp<qint64>(ReadPropInt(QStringLiteral("textSize")), 1, 1000)));
    SetTextColor(ColorOfInt(ReadPropInt(QStringLiteral("textColor"))));
    const TFontStyles styles = ReadFontStyles(ReadPropString(QStringLiteral("textStyles")));
    FFontStyles = styles;
    FFontStylesEnum->SetFontStyles(styles);
    // The two setters above already applied the style, but with the old font styles. This call
    // brings the new ones to the input and the list.
    ApplyTextStyle();
}
