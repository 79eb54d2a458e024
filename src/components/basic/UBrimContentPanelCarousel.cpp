// The image carousel: its pictures, autoplay, indicator marks, arrows and
// swipes (declared in UBrimContentPanel.h).
#include "components/basic/FormMultiImgSelect.h"
#include "components/basic/UBrimBasicHelpers.h"
#include "components/basic/UBrimContentPanel.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using basichelpers::FirstLink;
using basichelpers::EditorFrameColor;

// Side of the square arrow areas, also used for their hit test. In a carousel 400 wide and 100
// high, LayoutIndicators puts the back area at x 0, y 26 and the next area at x 352, y 26.
constexpr float ArrowSide = 48;

// The chooser lives in a function-local static, so it is built on first use and can be registered
// at any time. It stays empty until then, and EditPictures falls back to the dialog for an empty
// one.
TCarouselPictureChooser &PictureChooser()
{
    static TCarouselPictureChooser chooser;
    return chooser;
}

// Runs the multi-image dialog modally, filled with the current pictures. After a cancel the result
// keeps its defaults, an empty path list and index -1, so a caller has to look at Accepted before
// using the paths: an empty list passed on would remove every picture.
TCarouselPictureChoice ChooseWithDialog(int ACount, const QStringList &APaths, int AItemIndex)
{
    TForm_MultiImgSelected dialog(GetMainForm());
    dialog.SetCount(ACount);
    dialog.SetImgList(APaths);
    dialog.SetItemIndex(AItemIndex);
    TCarouselPictureChoice choice;
    choice.Accepted = dialog.exec() == mrOk;
    if (choice.Accepted) {
        choice.Paths = dialog.ImgList();
        choice.ItemIndex = dialog.ItemIndex();
    }
    return choice;
}

} // namespace

// Replaces the chooser for all carousels, as it is shared. Registering an empty function brings
// the dialog back.
void RegisterCarouselPictureChooser(TCarouselPictureChooser AChooser)
{
    PictureChooser() = std::move(AChooser);
}

// ====================================================================== indicator layer

TCarouselIndicatorLayer::TCarouselIndicatorLayer(TBrimImageCarousel *ACarousel)
    : TControl(ACarousel), FCarousel(ACarousel)
{
    // The layer covers the carousel from its origin at full size, so pointer positions on it can
    // be handed to the carousel without conversion.
    SetParentControl(ACarousel);
    SetAlign(TAlignLayout::Contents);
    SetPosition(QPointF(0, 0));
    TControl::SetSize(ACarousel->Width(), ACarousel->Height());
    // The layer has to take the pointer itself; marks, arrows and swipes are all worked out from
    // the events it forwards.
    SetHitTest(true);
}

void TCarouselIndicatorLayer::Paint(TCanvas &Canvas)
{
    // The hover flags are kept in the carousel, where LayerMouseMove sets them before it asks for
    // this repaint.
    FCarousel->PaintIndicators(Canvas, FCarousel->GetSelectedIndex(), FCarousel->FShowBack, FCarousel->FShowNext);
}

void TCarouselIndicatorLayer::MouseDown(TMouseButton, TShiftState, float X, float Y)
{
    FCarousel->LayerMouseDown(QPointF(X, Y));
}

void TCarouselIndicatorLayer::MouseMove(TShiftState Shift, float X, float Y)
{
    FCarousel->LayerMouseMove(Shift, QPointF(X, Y));
}

void TCarouselIndicatorLayer::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    FCarousel->LayerMouseUp(Button, Shift, QPointF(X, Y));
}

// ====================================================================== carousel

TBrimImageCarousel::~TBrimImageCarousel()
{
    // Does nothing when the end of a preview or the clearing of the page has already released the
    // layer and timer.
    ReleaseAutoPlay();
}

void TBrimImageCarousel::InitializeCom()
{
    TBrimContentPanelBase::InitializeCom();
    FFitMode = fmAutoFit;
    // Calls the group's setter directly, past the override in the content panel base. The alpha
    // byte is 0, so the background starts fully transparent.
    TBrimPanelGroupBase::SetColor(0x00FFFFFF);
    SetBackgroundVisible(true);
    FIsAutoPlay = true;
    FIsShowIndicator = true;
    FIndicatorDirection = sidBottom;
    FIndicatorColor = 0xFFFFFFFF;
    FIndicatorType = SiCircle;
    SetEditMode(emReadonly);
    SetIsSupportSetAsTarget(true);
    // An empty carousel has no picture whose link it could carry. AddItem, Refresh,
    // doAfterNewComCreated and ApplyPictureList turn this on once there are items, and removing
    // the last one turns it off again.
    SetIsSupportSetAsSource(false);
    SetSize(400, 100);
    FAutoPlayTimer = std::make_unique<TBrimAniTimer>();
}

// ---------------------------------------------------------------- settings

void TBrimImageCarousel::ApplyInspectorRules()
{
    for (const char *name : {"IndicatorColor", "IndicatorType", "IndicatorDirection"})
        EnablePropInInspector(QString::fromLatin1(name), FIsShowIndicator);
    EnablePropInInspector(QStringLiteral("PlayInterval"), FIsAutoPlay);
}

void TBrimImageCarousel::DoSetPropInitiaToInspector()
{
    TBrimContentPanelBase::DoSetPropInitiaToInspector();
    EnablePropInInspector(QStringLiteral("Alpha100"), false);
    ApplyInspectorRules();
}

void TBrimImageCarousel::SetIsAutoPlay(bool AValue)
{
    FIsAutoPlay = AValue;
    ApplyInspectorRules();
}

void TBrimImageCarousel::SetIsShowIndicator(bool AValue)
{
    FIsShowIndicator = AValue;
    ApplyInspectorRules();
    // The layer exists during preview; in the editor the pointer is null and there is nothing to
    // repaint. The marks are laid out again on each paint, so no layout call is needed here.
    if (FIndicatorLayer)
        FIndicatorLayer->Repaint();
}

void TBrimImageCarousel::SetIndicatorType(TImageSliderIndicatorType AValue)
{
    FIndicatorType = AValue;
    if (FIndicatorLayer)
        FIndicatorLayer->Repaint();
}

void TBrimImageCarousel::SetIndicatorColor(TAlphaColor AValue)
{
    FIndicatorColor = AValue;
    if (FIndicatorLayer)
        FIndicatorLayer->Repaint();
}

void TBrimImageCarousel::SetIndicatorDirection(TImageSliderIndicatorDirection AValue)
{
    FIndicatorDirection = AValue;
    if (FIndicatorLayer)
        FIndicatorLayer->Repaint();
}

void TBrimImageCarousel::SetFitMode(TImageCarouselFitMode AValue)
{
    // The mode is kept here as well as passed on, because items made later get it from this field
    // through PassItemSettings.
    FFitMode = AValue;
    for (TBrimComponent *item : Items())
        if (auto *bg = dynamic_cast<TBrimImageBackground *>(item))
            bg->SetFitMode(AValue);
}

void TBrimImageCarousel::SetBorderColor(TAlphaColor AValue)
{
    // The border is held by the carousel and by each picture, since the pictures cover the
    // carousel's whole area. Both have to be changed together.
    TBrimContentPanelBase::SetBorderColor(AValue);
    for (TBrimComponent *item : Items())
        item->SetBorderColor(AValue);
}

void TBrimImageCarousel::DoSetBorderVisible(bool AValue)
{
    TBrimContentPanelBase::DoSetBorderVisible(AValue);
    for (TBrimComponent *item : Items())
        item->SetBorderVisible(AValue);
    Repaint();
}

// Brings an item that was just created or restored in line with the carousel: fit mode, border,
// and a place at the origin with the full size. The pictures lie stacked on each other, and
// ShowSelectedOnly decides which one is seen. The item must not be null.
void TBrimImageCarousel::PassItemSettings(TBrimComponent *AItem)
{
    if (auto *bg = dynamic_cast<TBrimImageBackground *>(AItem))
        bg->SetFitMode(FFitMode);
    if (auto *group = dynamic_cast<TBrimGroup *>(AItem))
        group->SetIsIgnoreParentGroupEdit(true);
    AItem->SetBorderVisible(BorderVisible());
    AItem->SetBorderColor(BorderColor());
    AItem->SetPosition(QPointF(0, 0));
    AItem->SetSize(Width(), Height());
}

void TBrimImageCarousel::Resize()
{
    TBrimContentPanelBase::Resize();
    // Every picture is resized, hidden ones too, so that a later switch shows it at the right size
    // at once.
    for (TBrimComponent *item : Items()) {
        item->SetPosition(QPointF(0, 0));
        item->SetSize(Width(), Height());
    }
}

// ---------------------------------------------------------------- items

void TBrimImageCarousel::ShowSelectedOnly()
{
    // The remembered item may have been removed. The list is searched for the pointer without
    // dereferencing it, and if it is gone the item at the selected index takes its place. Without
    // such an item, nothing matches below and the remaining items are hidden.
    if (!FSelectedItem || !Items().contains(FSelectedItem))
        FSelectedItem = ItemAt(FSelectedIndex);
    for (TBrimComponent *item : Items())
        item->SetVisible(item == FSelectedItem);
}

void TBrimImageCarousel::AddItem()
{
    TBrimComponent *item = CreateItem(QStringLiteral("ImageBackground"));
    if (!item)
        return;
    // The new picture becomes the selected one, so adding several in a row leaves the last one
    // selected.
    SetSelectedItem(item);
    SetIsSupportSetAsSource(true);
}

void TBrimImageCarousel::RemoveSelectedItem()
{
    if (!FSelectedItem)
        return;
    // Removed with an undo record, unlike the removals in ApplyPictureList.
    RemoveItem(FSelectedItem, true);
    if (Items().isEmpty())
        SetIsSupportSetAsSource(false);
}

void TBrimImageCarousel::DoSelectedIndexChanged(int AIndex)
{
    Q_UNUSED(AIndex)
    ShowSelectedOnly();
    if (IsPreview()) {
        // Closes the gate for jumps while the switch runs; InteractionFinished opens it again.
        // Until then JumpTo refuses, and a press on the layer does not count as the start of a
        // swipe.
        FCanSkip = false;
        // The change of picture can alter the drawing order, so the layer is put back on top to
        // keep the marks visible and go on receiving the pointer.
        if (FIndicatorLayer)
            FIndicatorLayer->BringToFront();
    }
    // A click on the carousel follows the link of the picture shown.
    if (TBrimLink *own = FirstLink(this))
        if (TBrimLink *shown = FirstLink(FSelectedItem))
            own->SetTargetPageID(shown->TargetPageID());
}

// The counterpart of the copy in DoSelectedIndexChanged: there the picture's target goes to the
// carousel's link, here the link's target, event and animation settings go to the selected
// picture's own link. Each picture can thus lead to a different page. Without a link on either
// side nothing changes.
void TBrimImageCarousel::SetLinktoChildren(TBrimLink *ALink)
{
    TBrimLink *link = FirstLink(FSelectedItem);
    if (!ALink || !link)
        return;
    link->SetTargetPageID(ALink->TargetPageID());
    link->EventType = ALink->EventType;
    link->Animate = ALink->Animate;
    link->AnimateDuration = ALink->AnimateDuration;
    link->AnimateAutoDelay = ALink->AnimateAutoDelay;
}

// Called when undo has added or removed items. Restored items take the carousel's settings first,
// then the last item is selected: with 3 pictures that is index 2. Visibility is settled last,
// when the selection is final.
void TBrimImageCarousel::Refresh()
{
    for (TBrimComponent *item : Items())
        PassItemSettings(item);
    TBrimContentPanelBase::Refresh();
    if (ItemCount() > 0)
        SetSelectedIndex(ItemCount() - 1);
    ShowSelectedOnly();
    SetIsSupportSetAsSource(ItemCount() > 0);
}

void TBrimImageCarousel::doAfterNewComCreated()
{
    TBrimContentPanelBase::doAfterNewComCreated();
    for (TBrimComponent *item : Items())
        PassItemSettings(item);
    // Needed after the settings are passed, so that just one of the stacked pictures is visible in
    // the new carousel.
    ShowSelectedOnly();
    SetIsSupportSetAsSource(ItemCount() > 0);
}

// ---------------------------------------------------------------- picture editing

void TBrimImageCarousel::EditPictures()
{
    // Paths are collected in item order, so the selected index sent along with them points at the
    // same picture in the list.
    QStringList urls;
    for (TBrimComponent *item : Items())
        if (auto *bg = dynamic_cast<TBrimImageBackground *>(item))
            urls << bg->URL();
    const TCarouselPictureChoice choice = PictureChooser() ? PictureChooser()(ItemCount(), urls, FSelectedIndex)
                                                           : ChooseWithDialog(ItemCount(), urls, FSelectedIndex);
    if (!choice.Accepted)
        return;
    // The list has to be applied first, because the returned index counts positions in the new
    // list, not in the old one.
    ApplyPictureList(choice.Paths);
    if (choice.ItemIndex != -1)
        SetSelectedIndex(choice.ItemIndex);
    // Adding and removing pictures can disturb the editor's selection, so the carousel is selected
    // again as the single item.
    if (TBrimGroup *parent = ParentGroup()) {
        parent->SelNone(false);
        parent->SelOneItem(this);
    }
}

// Makes the items match the paths position by position: surplus items are removed from the end,
// existing ones get a new picture where the path differs, and missing ones are added. Paths beyond
// MaxPictures are dropped, so 10 paths give 8 items. An empty list removes every item.
void TBrimImageCarousel::ApplyPictureList(const QStringList &APaths)
{
    const int n = static_cast<int>(std::min<qsizetype>(APaths.size(), MaxPictures));
    // Taken before any change, to tell existing items from new ones. With 2 items and 4 paths,
    // positions 2 and 3 go through AddItem; with 5 items and 3 paths, two are removed and none is
    // added.
    const int oldCount = ItemCount();
    // Paired with an EndUpdate on both ways out. The catch block closes the update and passes the
    // exception on, as otherwise the carousel would stay in its updating state.
    BeginUpdate();
    try {
        while (ItemCount() > n)
            RemoveItem(ItemAt(ItemCount() - 1), false);
        // Without a page layer the size is empty, and the check further down then leaves pictures
        // at their own size.
        const QSizeF canvas = PageLayer() ? PageLayer()->GetComsAvailablePositionArea().size() : QSizeF();
        for (int i = 0; i < n; ++i) {
            const QString &path = APaths[i];
            const QString caption = QFileInfo(path).completeBaseName();
            if (i >= oldCount) {
                AddItem();
                if (TBrimComponent *made = ItemAt(i))
                    made->SetCaption(caption);
            }
            auto *item = dynamic_cast<TBrimImageBackground *>(ItemAt(i));
            if (!item)
                continue;
            // The picture must not take the pointer or be dragged out of place; clicks and moves
            // in the editor are meant for the carousel as a whole.
            item->SetHitTest(false);
            item->SetCanMove(false);
            item->SetFitMode(FFitMode);
            // An unchanged path skips the whole load. This matters because SetBitmap writes a new
            // file each time, so reapplying the same list would otherwise copy every picture
            // again.
            if (item->URL() != path) {
                // A file that does not decode leaves the item's picture as it was.
                QImage image;
                QFile file(path);
                if (file.open(QIODevice::ReadOnly) && image.loadFromData(file.readAll()) && !image.isNull()) {
                    // Pictures larger than the page area are reduced to fit it, keeping their
                    // proportions: 2000 by 1000 on an area of 1000 by 800 becomes 1000 by 500.
                    // Smaller ones are not enlarged.
                    if (canvas.width() > 0 && canvas.height() > 0 &&
                        (image.width() > canvas.width() || image.height() > canvas.height()))
                        image = image.scaled(canvas.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    item->SetBitmap(image);
                    item->SetCaption(caption);
                }
            }
            item->SetPosition(QPointF(0, 0));
            item->SetSize(Width(), Height());
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Done after the update is closed, since the loop may have removed the selected item or
    // selected an added one.
    ShowSelectedOnly();
    SetIsSupportSetAsSource(ItemCount() > 0);
}

void TBrimImageCarousel::DoDoubleClickAfterSelected(float, float)
{
    EditPictures();
}

TBrimComAssistActionKinds TBrimImageCarousel::AssistToolbar_GetKinds()
{
    // With no pictures there is nothing to list or delete, so the toolbar offers just the picture
    // chooser.
    if (Items().isEmpty())
        return {asMultiImage};
    return {asList, asMultiImage, asDelete};
}

QVariant TBrimImageCarousel::AssistToolbar_GetValue(TBrimComAssistActionKind AKind)
{
    if (AKind == asList)
        return static_cast<qint32>(FSelectedIndex);
    return QVariant();
}

void TBrimImageCarousel::AssistToolbar_SetValue(TBrimComAssistActionKind AKind, const QVariant &AValue)
{
    switch (AKind) {
    case asList:
        SetSelectedIndex(AValue.toInt());
        break;
    case asMultiImage:
        EditPictures();
        break;
    case asDelete:
        RemoveSelectedItem();
        break;
    default:
        // An unknown action leaves without touching the toolbar. The handled ones go on to refresh
        // it, because they can change the index it shows or, by emptying or filling the carousel,
        // the actions it offers.
        return;
    }
    if (IPageWorkerLayer *layer = PageLayer())
        layer->updateAssistToolbar();
}

// ---------------------------------------------------------------- autoplay

void TBrimImageCarousel::StartAutoPlay()
{
    if (IsPreview() && FIsAutoPlay && IsShowInParent()) {
        if (!FIsTerminate && ItemCount() >= 2 && FAutoPlayTimer) {
            // The fraction of the interval is cut off, so 1500.9 starts the timer with 1500.
            FAutoPlayTimer->Start(static_cast<qint64>(std::trunc(FPlayInterval->Value())), this, [this] { Tick(); });
        }
    } else {
        Stop();
    }
}

void TBrimImageCarousel::Stop()
{
    // Blocks later starts too, not just the running timer: an animation that ends afterwards calls
    // StartAutoPlay, which finds this flag set. Entering preview or a change of visibility during
    // preview clears it.
    FIsTerminate = true;
    if (FAutoPlayTimer)
        FAutoPlayTimer->Stop();
}

void TBrimImageCarousel::Tick()
{
    // The timer stays stopped while the animation runs; otherwise a short interval could start the
    // next switch before this one is finished.
    if (FAutoPlayTimer)
        FAutoPlayTimer->Stop();
    if (!IsPreview())
        return;
    FIsStoped = false;
    // With 3 pictures the index goes 0, 1, 2 and back to 0. The wrap belongs to autoplay; arrows
    // and swipes stop at the first and last picture.
    if (ItemCount() > 0)
        SwitchTo(FSelectedIndex + 1 >= ItemCount() ? 0 : FSelectedIndex + 1);
}

void TBrimImageCarousel::SwitchTo(int AIndex)
{
    if (ItemCount() < 2)
        return;
    // The order matters: in preview, setting the index puts the switch commands on the main entry,
    // and StartInteraction then plays what that entry holds.
    SetSelectedIndex(AIndex);
    StartInteraction(StackSwitchEventType, MainEntry(), nullptr);
}

void TBrimImageCarousel::JumpTo(int AIndex)
{
    if (AIndex == FSelectedIndex || !FCanSkip)
        return;
    // A jump replaces the pending autoplay step. The end of its animation arms the timer afresh,
    // so the picture jumped to stays for a full interval.
    if (FAutoPlayTimer)
        FAutoPlayTimer->Stop();
    SwitchTo(AIndex);
}

void TBrimImageCarousel::InteractionFinished(bool AByTerminate)
{
    // The gate is opened before autoplay resumes, so the user can jump during the whole waiting
    // time.
    FCanSkip = true;
    ShowSelectedOnly();
    if (AByTerminate)
        ReleaseAutoPlay();
    else
        StartAutoPlay();
}

void TBrimImageCarousel::doAfterInteractionFinish(bool IsByTerminate)
{
    TBrimContentPanelBase::doAfterInteractionFinish(IsByTerminate);
    InteractionFinished(IsByTerminate);
}

// Ends the preview state and may be called repeatedly: leaving preview, a terminated animation,
// clearing the page and the destructor all come here. FIsStoped lets the first call through and
// makes the others return. Since the timer is gone afterwards, every user of it has to check for
// null.
void TBrimImageCarousel::ReleaseAutoPlay()
{
    if (FIsStoped)
        return;
    FIsStoped = true;
    // Deleting a null pointer is harmless, and QPointer already reads as null if the layer was
    // destroyed along with its parent.
    delete FIndicatorLayer.data();
    FIndicatorLayer = nullptr;
    if (FAutoPlayTimer)
        FAutoPlayTimer->Stop();
    FAutoPlayTimer.reset();
    FIndicatorRects.clear();
}

void TBrimImageCarousel::CreateIndicatorLayer()
{
    // An existing layer is kept, so a repeated call does not stack a second one over the carousel.
    if (!FIndicatorLayer)
        FIndicatorLayer = new TCarouselIndicatorLayer(this);
    FIndicatorLayer->SetVisible(IsShow());
    FIndicatorLayer->BringToFront();
}

void TBrimImageCarousel::DoSetIsPreview(bool AValue)
{
    TBrimContentPanelBase::DoSetIsPreview(AValue);
    if (AValue) {
        ShowSelectedOnly();
        // Both this flag and FIsStoped are left over from the preceding preview. With FIsTerminate
        // still set, StartAutoPlay would never arm the timer.
        FIsTerminate = false;
        FCanSkip = true;
        // Every preview plays: the timer and layer freed when the last one
        // ended are made again.
        FIsStoped = false;
        if (!FAutoPlayTimer)
            FAutoPlayTimer = std::make_unique<TBrimAniTimer>();
        // One empty rectangle for each item keeps the list the right length until the first layout
        // fills in the places.
        FIndicatorRects.assign(static_cast<size_t>(ItemCount()), QRectF());
        CreateIndicatorLayer();
        StartAutoPlay();
    } else {
        FCanSkip = false;
        FPress = false;
        ReleaseAutoPlay();
        // A switch animation that was cut short can leave pictures shifted or half transparent, so
        // each is put back at the origin and made opaque for the editor.
        for (TBrimComponent *item : Items()) {
            item->SetPosition(QPointF(0, 0));
            item->SetOpacity(1);
        }
        ShowSelectedOnly();
    }
}

void TBrimImageCarousel::DoSetIsShowInParent(bool AValue)
{
    TBrimContentPanelBase::DoSetIsShowInParent(AValue);
    if (FIndicatorLayer)
        FIndicatorLayer->SetVisible(IsShowInParent());
    if (IsPreview()) {
        // Has to be cleared before the call below. Hiding the carousel leads to Stop, which sets
        // the flag, and without this line autoplay would not come back when the carousel is shown
        // again.
        FIsTerminate = false;
        StartAutoPlay();
    }
}

// ---------------------------------------------------------------- painting

void TBrimImageCarousel::AfterPaint(TCanvas &Canvas)
{
    if (!IsPreview())
        TBrimContentPanelBase::AfterPaint(Canvas);
}

void TBrimImageCarousel::DrawCom(TCanvas &Canvas)
{
    TBrimContentPanelBase::DrawCom(Canvas);
    if (!Items().isEmpty())
        return;
    const QRectF local = LocalRect();
    const float opacity = AbsoluteOpacity();
    if (IsDrawingEditingAids()) {
        TTextLayoutParams text;
        text.Text = MessageStrs[msgComImageSliderDbClickAddImages];
        text.Font.setFamily(GetDefaultFontFamily());
        text.Color = 0xFF000000;
        text.HorzAlign = TTextAlign::Center;
        text.VertAlign = TTextAlign::Center;
        text.WordWrap = true;
        Canvas.FillText(local.adjusted(10, 10, -10, -10), text, opacity);
    } else {
        TStrokeBrush stroke = Stroke();
        stroke.Kind = TBrushKind::Solid;
        stroke.Color = 0xFF444444;
        // The half-unit inset puts the line's centre in the middle of the edge pixels, so a thin
        // line stays sharp and inside the bounds.
        const QRectF frame = local.adjusted(0.5, 0.5, -0.5, -0.5);
        Canvas.DrawRect(frame, 0, 0, AllCorners, opacity, stroke);
        const QRectF inner = frame.adjusted(5, 5, -5, -5);
        Canvas.DrawLine(inner.topLeft(), inner.bottomRight(), opacity, stroke);
        Canvas.DrawLine(inner.topRight(), inner.bottomLeft(), opacity, stroke);
        const float cx = static_cast<float>(local.center().x());
        // The dots are 15 high and end 20 above the lower edge: at a height of 100 they reach from
        // 65 to 80.
        const float top = static_cast<float>(local.bottom()) - 20 - 15;
        Canvas.FillEllipse(QRectF(cx, top, 15, 15), opacity, TBrush(TBrushKind::Solid, 0xFFC7C7C7));
        Canvas.FillEllipse(QRectF(cx - 25, top, 15, 15), opacity, TBrush(TBrushKind::Solid, 0xFFF0F0F0));
        Canvas.FillEllipse(QRectF(cx + 25, top, 15, 15), opacity, TBrush(TBrushKind::Solid, 0xFFF0F0F0));
    }
    if (BorderVisible()) {
        TStrokeBrush pen(TBrushKind::Solid, BorderColor());
        Canvas.DrawRect(local.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity, pen);
    } else if (IsDrawingEditingAids()) {
        TStrokeBrush pen(TBrushKind::Solid, EditorFrameColor);
        pen.Dash = TStrokeDash::Dash;
        Canvas.DrawRect(local.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity, pen);
    }
}

// Works everything out anew from the current size, count, type and direction. Painting and the
// pointer handlers call it first, so hit areas match what is drawn even after a resize or a change
// of settings.
void TBrimImageCarousel::LayoutIndicators()
{
    const int count = ItemCount();
    FIndicatorRects.assign(static_cast<size_t>(count), QRectF());
    const float w = Width(), h = Height();
    // Marks on the left or right would share the side with an arrow, so the arrows get empty areas
    // there. An empty rectangle contains no point and is skipped in painting, which turns them off
    // for both uses.
    if (FIndicatorDirection == sidLeft || FIndicatorDirection == sidRight) {
        FBackRect = QRectF();
        FNextRect = QRectF();
    } else {
        FBackRect = QRectF(0, (h - ArrowSide) / 2, ArrowSide, ArrowSide);
        FNextRect = QRectF(w - ArrowSide, (h - ArrowSide) / 2, ArrowSide, ArrowSide);
    }
    if (count == 0)
        return;
    const float m = FIndicatorType == SiNumber ? 16 : 10;
    // Length of the row with gaps of 10 between marks. Three plain marks of 10 take 30 + 20 = 50;
    // three number marks of 16 take 48 + 20 = 68. A single mark adds no gap.
    float length = count * m;
    if (count * m > 10)
        length += (count - 1) * 10;
    float x = 0, y = 0;
    switch (FIndicatorDirection) {
    case sidTop:
        x = (w - length) / 2;
        y = 10;
        break;
    case sidBottom:
        // Centred along the lower edge: three plain marks in a 400 by 100 carousel start at x 175,
        // y 80, and the following ones stand at x 195 and 215.
        x = (w - length) / 2;
        y = h - 10 - m;
        break;
    case sidLeft:
        x = 10;
        y = (h - length) / 2;
        break;
    case sidRight:
        x = w - 10 - m;
        y = (h - length) / 2;
        break;
    }
    const bool across = FIndicatorDirection == sidTop || FIndicatorDirection == sidBottom;
    for (int i = 0; i < count; ++i) {
        FIndicatorRects[static_cast<size_t>(i)] = QRectF(x, y, m, m);
        if (across)
            x += m + 10;
        else
            y += m + 10;
    }
}

QImage TBrimImageCarousel::IndicatorPicture(int ASelected, bool ABack, bool ANext)
{
    // A carousel without width or height still gets an image of at least 1 by 1, as a painter
    // cannot work on an empty one.
    QImage image(QSize(qRound(Width()), qRound(Height())).expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before the half-transparent
    // marks are painted on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    PaintIndicators(canvas, ASelected, ABack, ANext);
    // Painting has to be finished before the image is returned.
    painter.end();
    return image;
}

void TBrimImageCarousel::PaintIndicators(TCanvas &Canvas, int ASelected, bool ABack, bool ANext)
{
    if (!FIsShowIndicator || Width() <= 0 || Height() <= 0 || Items().isEmpty())
        return;
    LayoutIndicators();
    const float m = FIndicatorType == SiNumber ? 16 : 10;
    // The selected mark is drawn 1 larger on each side, so a plain mark of 10 becomes 12 wide and
    // the radius of 10 / 2 + 1 = 6 makes it a full circle. Other types get square corners.
    const float radius = FIndicatorType == SiCircle ? m / 2 + 1 : 0;
    const TBrush fill(TBrushKind::Solid, FIndicatorColor);
    // A selection of -1 skips all the marks but not the arrows below.
    for (int i = 0; i < ItemCount() && ASelected >= 0; ++i) {
        const QRectF r = FIndicatorRects[static_cast<size_t>(i)];
        const bool selected = i == ASelected;
        Canvas.FillRect(selected ? r.adjusted(-1, -1, 1, 1) : r, radius, radius, AllCorners, selected ? 0.8f : 0.5f,
                        fill);
        if (FIndicatorType == SiNumber) {
            TTextLayoutParams text;
            text.Text = QString::number(i + 1);
            text.Font.setFamily(GetDefaultFontFamily());
            text.Font.setPointSizeF(10);
            text.Color = 0xFF000000;
            text.HorzAlign = TTextAlign::Center;
            text.VertAlign = TTextAlign::Center;
            Canvas.FillText(r, text, 1);
        }
    }
    TStrokeBrush pen(TBrushKind::Solid, FIndicatorColor);
    pen.Thickness = 5;
    auto arrow = [&](const QRectF &ARect, bool ABack) {
        // The arrow fills the middle third of its area, less 5 above and below: an area of 48 by
        // 48 gives a shape 16 wide and 38 high. The clickable area remains the full square.
        const QRectF r = ARect.adjusted(ARect.width() / 3, 5, -ARect.width() / 3, -5);
        QPainterPath path;
        if (ABack) {
            path.moveTo(r.topRight());
            path.lineTo(r.left(), r.center().y());
            path.lineTo(r.bottomRight());
        } else {
            path.moveTo(r.topLeft());
            path.lineTo(r.right(), r.center().y());
            path.lineTo(r.bottomLeft());
        }
        Canvas.DrawPath(path, 0.5f, pen);
    };
    if (ABack && !FBackRect.isEmpty())
        arrow(FBackRect, true);
    if (ANext && !FNextRect.isEmpty())
        arrow(FNextRect, false);
}

// ---------------------------------------------------------------- pointer on the layer

void TBrimImageCarousel::LayerMouseDown(const QPointF &APos)
{
    // Stored before any return, as the release measures the swipe from this point.
    FDownPos = APos;
    if (Items().isEmpty())
        return;
    if (FIsShowIndicator) {
        LayoutIndicators();
        for (int i = 0; i < ItemCount(); ++i)
            if (FIndicatorRects[static_cast<size_t>(i)].contains(APos)) {
                // Marks and arrows act on the press and return before FPress is set, so the
                // matching release is not taken as a swipe or click. Marks are tested first and
                // win where they overlap an arrow.
                JumpTo(i);
                return;
            }
        if (FBackRect.contains(APos)) {
            if (FSelectedIndex > 0)
                JumpTo(FSelectedIndex - 1);
            // Returns at the first picture too: the press on the arrow is used up there without
            // any switch.
            return;
        }
        if (FNextRect.contains(APos)) {
            if (FSelectedIndex < ItemCount() - 1)
                JumpTo(FSelectedIndex + 1);
            return;
        }
    }
    // A press during a running switch is not recorded, and its release is then ignored by
    // LayerMouseUp.
    FPress = FCanSkip;
}

void TBrimImageCarousel::LayerMouseMove(TShiftState AShift, const QPointF &APos)
{
    // The arrows do not react while a swipe may be under way.
    if (FPress)
        return;
    if (FIsShowIndicator) {
        LayoutIndicators();
        FShowBack = FBackRect.contains(APos);
        FShowNext = FNextRect.contains(APos);
        if (FIndicatorLayer)
            FIndicatorLayer->Repaint();
    }
    TBrimContentPanelBase::MouseMove(AShift, static_cast<float>(APos.x()), static_cast<float>(APos.y()));
}

void TBrimImageCarousel::LayerMouseUp(TMouseButton AButton, TShiftState AShift, const QPointF &APos)
{
    if (!FPress || Items().isEmpty() || !IsPreview())
        return;
    FPress = false;
    // Negative when the pointer moved left, which leads to the next picture. From 200 to 140 is
    // -60 and switches; from 200 to 150 is exactly -50 and still counts as a click.
    const qreal dx = APos.x() - FDownPos.x();
    int target = -1;
    if (dx < -SwipeDistance)
        target = FSelectedIndex + 1;
    else if (dx > SwipeDistance)
        target = FSelectedIndex - 1;
    // There is no wrap for swipes. One that goes past either end has no target and is handled as a
    // click below.
    if (target < 0 || target >= ItemCount() || ItemCount() < 2)
        target = -1;
    if (target != -1) {
        JumpTo(target);
        return;
    }
    // No swipe: a click on the picture shown.
    TBrimComponent *item = ItemAt(FSelectedIndex);
    if (!item) {
        // The index can fail to name an item, so the remembered item's position is tried next and
        // then the first picture.
        const int at = static_cast<int>(Items().indexOf(FSelectedItem));
        item = ItemAt(at >= 0 ? at : 0);
    }
    if (!item)
        return;
    // The picture gets the release without having seen the press, which stayed with the layer, so
    // its long-press handling is switched off for touch.
    if (IsMobilePlatform())
        item->InputState().IsIgnoreLongPress = true;
    // The picture expects positions relative to itself, so its offset in the carousel is taken
    // off.
    const QPointF local = APos - item->Position();
    item->MouseUp(AButton, AShift, static_cast<float>(local.x()), static_cast<float>(local.y()));
}

// ---------------------------------------------------------------- XML

void TBrimImageCarousel::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimContentPanelBase::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    WritePropBool(QStringLiteral("isAutoPlay"), FIsAutoPlay);
    // Enumerations are stored by name, not number, so reordering their values does not change the
    // meaning of saved pages. The property names here must match those in XMLToProperty.
    WritePropString(QStringLiteral("indicatorDirection"), StoredEnumName(FIndicatorDirection));
    WritePropString(QStringLiteral("indicatorType"), StoredEnumName(FIndicatorType));
    WritePropInt(QStringLiteral("indicatorColor"), static_cast<quint32>(FIndicatorColor));
    WritePropBool(QStringLiteral("isShowIndicator"), FIsShowIndicator);
    WritePropString(QStringLiteral("fitMode"), StoredEnumName(FFitMode));
}

void TBrimImageCarousel::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimContentPanelBase::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Sets the interval's value once more, after the base has read its properties, to apply the
    // carousel's own limits to it.
    SetPlayIntervalValue(FPlayInterval->Value());
    FIsAutoPlay = ReadPropBool(QStringLiteral("isAutoPlay"));
    FIndicatorDirection =
        StoredEnumOf<TImageSliderIndicatorDirection>(ReadPropString(QStringLiteral("indicatorDirection")));
    FIndicatorType = StoredEnumOf<TImageSliderIndicatorType>(ReadPropString(QStringLiteral("indicatorType")));
    FIndicatorColor = static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("indicatorColor")));
    // The setter also refreshes the inspector rules, which depend on FIsAutoPlay as well. That
    // field was assigned directly above, so this call has to come after it.
    SetIsShowIndicator(ReadPropBool(QStringLiteral("isShowIndicator")));
    // Goes through the setter so that pictures already present take the mode too.
    SetFitMode(StoredEnumOf<TImageCarouselFitMode>(ReadPropString(QStringLiteral("fitMode"))));
}
