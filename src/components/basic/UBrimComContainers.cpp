/*
 * Implements the container components: a panel framed by a border child, an area that scrolls a
 * viewport whose children are resolved late, and a view that scrolls an editable content panel.
 * The inner children are created under fixed aliases in doCreateNewComChildren and looked up again
 * in doAfterNewComCreated, which fills the pointers that other methods test before use. Setters
 * store a value first and pass it to the border or scroll layer only if that exists, so one
 * created later picks up the stored state. Scroll layers are created for preview and deleted when
 * it ends.
 */
#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimBasicHelpers.h"

#include "components/core/UBrimRootGroup.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/kit/URootUI.h"
#include "options/UAppRuntimeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QMetaEnum>

#include <algorithm>
#include <cmath>

namespace {

using basichelpers::EditorFrameColor;

const QString BorderAlias = QStringLiteral("borderLayer");
const QString ViewPortAlias = QStringLiteral("viewPort");
const QString ContentPanelAlias = QStringLiteral("contentPanel");

bool IsMobileOrPad(TBrimPlatform APlatform)
{
    return APlatform == MtMobile || APlatform == MtPad;
}

void DrawDashedFrame(TCanvas &Canvas, const QRectF &ALocal, float AOpacity)
{
    TStrokeBrush pen(TBrushKind::Solid, EditorFrameColor);
    pen.Thickness = 1;
    pen.Dash = TStrokeDash::Dash;
    // The stroke is centred on its path, so the rect is moved in by half the pen width. A frame
    // 100 wide is stroked from 0.5 to 99.5 and covers exactly 0 to 100, with nothing cut off at
    // the edges.
    Canvas.DrawRect(ALocal.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, AOpacity, pen);
}

// Children created through the group while it refuses new children.
TBrimComponent *ForceCreate(TBrimGroup *AGroup, const QString &ATypeID, const QString &AAlias)
{
    // The earlier value is put back on both exits, not simply set to false, so a caller that had
    // already forced child creation keeps its setting.
    const bool before = AGroup->IsForceCreateChild();
    AGroup->SetIsForceCreateChild(true);
    TBrimComponent *com = nullptr;
    try {
        com = AGroup->CreateNewCom(ATypeID, QPointF(0, 0), false, AAlias);
    } catch (...) {
        AGroup->SetIsForceCreateChild(before);
        throw;
    }
    AGroup->SetIsForceCreateChild(before);
    return com;
}

} // namespace

void DrawContainerHint(TCanvas &Canvas, const QRectF &ARect, const QString &AText, TAlphaColor ABackground,
                       float AOpacity)
{
    TTextLayoutParams text;
    text.Text = AText;
    text.Font.setPointSizeF(12);
    // Picks black text on a light background and white on a dark one so the hint stays readable
    // whatever colour the container has.
    text.Color = IsLightColor(ABackground) ? 0xFF000000 : 0xFFFFFFFF;
    text.HorzAlign = TTextAlign::Center;
    text.VertAlign = TTextAlign::Center;
    text.WordWrap = true;
    Canvas.FillText(ARect, text, AOpacity);
}

// ====================================================================== panel

TBrimPanel::~TBrimPanel() = default;

void TBrimPanel::InitializeCom()
{
    // Created first because doAfterNewComCreated and PropertyToXML dereference the range without
    // testing it.
    FThickness = std::make_unique<TRange>(1, 1, 16, 1);
    FDashMode = SdSolid;
    FIsRecursionSetChildIsShow = true;
    TBrimPanelGroupBase::InitializeCom();
    SetBorderVisible(true);
    SetBorderColor(0xFF666666);
    FIsShowTip = true;
    FIsHoverShowTip = true;
    SetIsAllowEmpty(true);
    SetSize(300, 400);
}

// The border is a real child component, made through ForceCreate because the panel may refuse new
// children. Only its alignment is set here; the rest of its setup waits for doAfterNewComCreated.
void TBrimPanel::doCreateNewComChildren()
{
    TBrimPanelGroupBase::doCreateNewComChildren();
    if (TBrimComponent *border = ForceCreate(this, QStringLiteral("Border"), BorderAlias))
        border->SetAlign(TAlignLayout::Contents);
}

// Finds the border by alias and brings it in line with the panel. Colour, visibility, thickness
// and dash may have been set while FBorderLayer was still null, as InitializeCom does with
// 0xFF666666, so they are all passed on again here. Hit testing and editing are turned off so the
// frame does not get in the way of the panel's own children.
void TBrimPanel::doAfterNewComCreated()
{
    TBrimPanelGroupBase::doAfterNewComCreated();
    FBorderLayer = dynamic_cast<TBrimBorder *>(GetComByAlias(BorderAlias));
    if (!FBorderLayer)
        return;
    FBorderLayer->SetHitTest(false);
    FBorderLayer->SetCanEdited(false);
    FBorderLayer->SetIsIgnorenalHitTestCheckInPreview(true);
    FBorderLayer->SetIsSupportSetAsSource(false);
    FBorderLayer->SetIsSupportSetAsTarget(false);
    FBorderLayer->SetBorderColor(BorderColor());
    FBorderLayer->SetBorderVisible(BorderVisible());
    FBorderLayer->SetThickness(FThickness->Value());
    FBorderLayer->SetDashMode(FDashMode);
    FBorderLayer->SetAlign(TAlignLayout::Contents);
}

// Copies the numbers out of AValue and does not keep the pointer, so the caller still owns it.
// With null the stored range stays as it is and the border is merely given the current value
// again.
void TBrimPanel::SetThickness(TRange *AValue)
{
    if (AValue)
        FThickness->CopyFromNewDatas(AValue->Value(), AValue->Min(), AValue->Max(), AValue->Frequency());
    if (FBorderLayer)
        FBorderLayer->SetThickness(FThickness->Value());
    Repaint();
}

void TBrimPanel::SetDashMode(TBrimStrokeDash AValue)
{
    FDashMode = AValue;
    if (FBorderLayer)
        FBorderLayer->SetDashMode(AValue);
    Repaint();
}

void TBrimPanel::SetBorderColor(TAlphaColor AValue)
{
    TBrimPanelGroupBase::SetBorderColor(AValue);
    if (FBorderLayer)
        FBorderLayer->SetBorderColor(AValue);
}

void TBrimPanel::DoSetBorderVisible(bool AValue)
{
    TBrimPanelGroupBase::DoSetBorderVisible(AValue);
    if (FBorderLayer)
        FBorderLayer->SetBorderVisible(AValue);
}

void TBrimPanel::doSetIsEditing(bool AValue)
{
    if (!FBorderLayer) {
        TBrimPanelGroupBase::doSetIsEditing(AValue);
        return;
    }
    // While open, the frame goes under the children so they can be picked.
    if (AValue) {
        FBorderLayer->SendToBackSelf();
        TBrimPanelGroupBase::doSetIsEditing(AValue);
    } else {
        // Closing runs in the opposite order: the base finishes the edit first, and then the frame
        // returns to the front, above the children.
        TBrimPanelGroupBase::doSetIsEditing(AValue);
        FBorderLayer->BringtoFrontSelf();
    }
}

// With recursion switched off the base is not called at all: only the border is shown or hidden,
// and the other children are left as they are.
void TBrimPanel::DoSetIsShow(bool AValue)
{
    if (FIsRecursionSetChildIsShow)
        TBrimPanelGroupBase::DoSetIsShow(AValue);
    else if (FBorderLayer)
        FBorderLayer->SetIsShow(AValue);
}

void TBrimPanel::DoSetIsShowInParent(bool AValue)
{
    // The same flag decides here, but the other branch still calls an ancestor, stepping over the
    // handling in TBrimPanelGroupBase.
    if (FIsRecursionSetChildIsShow)
        TBrimPanelGroupBase::DoSetIsShowInParent(AValue);
    else
        TBrimGroupBase::DoSetIsShowInParent(AValue);
}

void TBrimPanel::SetIsShowTip(bool AValue)
{
    FIsShowTip = AValue;
    Repaint();
}

void TBrimPanel::SetIsHoverShowTip(bool AValue)
{
    FIsHoverShowTip = AValue;
    Repaint();
}

// Chooses the hint for an empty panel, or returns an empty string for none. The order matters: an
// open panel asks for components to be dragged in before the read-only test is reached, and only a
// closed, editable panel offers the double click, when hovered with that option on or when it is
// the sole selection of its parent.
QString TBrimPanel::CurrentHint()
{
    if (!FIsShowTip || !IsDrawingEditingAids())
        return QString();
    // The border is itself an item, so a panel holding nothing else still counts as empty.
    const bool empty = Items().isEmpty() || (Items().size() == 1 && Items().first() == FBorderLayer);
    if (!empty)
        return QString();
    if (IsEditing())
        return MessageStrs[msgComInteractiveDragComForEdit];
    if (EditMode() == emReadonly)
        return QString();
    TBrimGroup *parent = ParentGroup();
    const bool onlySelected = parent && parent->SelItems().size() == 1 && parent->SelItems().first() == this;
    if ((IsMouseOver() && FIsHoverShowTip) || onlySelected)
        return MessageStrs[msgComInteractiveInfoDbClickToEdit];
    return QString();
}

void TBrimPanel::DrawCom(TCanvas &Canvas)
{
    TBrimPanelGroupBase::DrawCom(Canvas);
    const QString hint = CurrentHint();
    if (!hint.isEmpty())
        DrawContainerHint(Canvas, LocalRect(), hint, GetColor(), AbsoluteOpacity());
}

void TBrimPanel::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Stored as a whole number with the fraction dropped, so 2.7 is written as 2. XMLToProperty
    // reads the same key, so its spelling must stay the same in both places or stored pages lose
    // their thickness.
    WritePropInt(QStringLiteral("thinkness"), static_cast<qint64>(std::trunc(FThickness->Value())));
    WritePropString(QStringLiteral("dashMode"),
                    QString::fromLatin1(QMetaEnum::fromType<TBrimStrokeDash>().valueToKey(FDashMode)));
}

void TBrimPanel::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // A frame wider than the widest the editor offers is drawn at that width.
    const qint64 thickness = std::clamp<qint64>(ReadPropInt(QStringLiteral("thinkness")), 0, 16);
    FThickness->CopyFromNewDatas(static_cast<float>(thickness), 1, 5, 1);
    FDashMode = StrToStrokeDash(ReadPropString(QStringLiteral("dashMode")));
    if (FBorderLayer) {
        FBorderLayer->SetThickness(FThickness->Value());
        FBorderLayer->SetDashMode(FDashMode);
    }
}

// ====================================================================== scroll area

void TBrimScrollViewPort::InitializeCom()
{
    TBrimPanelGroupBase::InitializeCom();
    // Child nodes are not turned into components while the page loads. They wait until
    // TBrimScrollArea::LoadContent calls ResolveChildNodes.
    SetImmediatelyResolveChildNodes(false);
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
}

// Saving must not lose children that were never resolved. Once they exist as components the base
// writes them; before that the copy kept by XMLToProperty is written back unchanged, or an empty
// node if there was none.
void TBrimScrollViewPort::PropertyToXML(pugi::xml_node AComNode)
{
    if (ChildrenCreated()) {
        TBrimPanelGroupBase::PropertyToXML(AComNode);
        return;
    }
    TBrimGroupBase::PropertyToXML(AComNode);
    if (pugi::xml_node stored = FStoredChildren.first_child())
        AComNode.append_copy(stored);
    else
        AComNode.append_child("groupChildrenDescriptors");
}

// Keeps a deep copy of the children's XML in a document of its own, so it stays valid after the
// caller's document is gone. The reset drops the copy from an earlier load, which would otherwise
// remain the first child and be the one saved.
void TBrimScrollViewPort::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::XMLToProperty(AComNode);
    FStoredChildren.reset();
    if (pugi::xml_node children = AComNode.child("groupChildrenDescriptors"))
        FStoredChildren.append_copy(children);
}

void TBrimScrollViewPort::DoSetIsPreview(bool AValue)
{
    TBrimPanelGroupBase::DoSetIsPreview(AValue);
    InputState().IsStopTriggerInteractionByMouseUp = true;
    // A viewport that is already hidden when preview starts has its hidden state applied once
    // more.
    if (AValue && !IsShow())
        DoSetIsShow(IsShow());
}

TBrimScrollArea::~TBrimScrollArea() = default;

void TBrimScrollArea::InitializeCom()
{
    FContentLayout = clAbsolute;
    FShowScrollBars = true;
    TBrimPanelGroupBase::InitializeCom();
    SetColor(0xFFFFFFFF);
    FPromptTextWhenEmpty = MessageStrs[msgLinkDragContentPanelPrompt];
    SetIsSupportSetAsTarget(false);
    SetBackgroundVisible(true);
    SetIsForceHitTestInPreview(true);
}

// Does nothing if a viewport already exists under the alias, so there is one per area. Its colour
// is 0, fully transparent, which lets the background of the area show through.
void TBrimScrollArea::doCreateNewComChildren()
{
    TBrimPanelGroupBase::doCreateNewComChildren();
    if (GetComByAlias(ViewPortAlias))
        return;
    TBrimComponent *vp = ForceCreate(this, QStringLiteral("ScrollViewPort"), ViewPortAlias);
    if (!vp)
        return;
    vp->SetCaption(QStringLiteral("ScrollViewPort"));
    vp->SetPosition(QPointF(0, 0));
    vp->SetSize(Width(), Height());
    vp->SetColor(0);
    vp->SetBorderVisible(false);
}

// The viewport is an inner part, so it is locked against editing and moving and takes the mouse
// only in preview.
void TBrimScrollArea::doAfterNewComCreated()
{
    TBrimPanelGroupBase::doAfterNewComCreated();
    FViewPort = dynamic_cast<TBrimScrollViewPort *>(GetComByAlias(ViewPortAlias));
    if (!FViewPort)
        return;
    FViewPort->SetHitTest(IsPreview());
    FViewPort->SetCanEdited(false);
    FViewPort->SetCanMove(false);
    FViewPort->SetEditMode(emReadonly);
    FViewPort->SetBorderVisible(false);
    FViewPort->SetLinkFlagVisible(false);
    FViewPort->SetIsShow(true);
    // When preview was switched on before the viewport was known, SetupScrollLayer returned
    // without doing anything, so it is run again now.
    if (IsPreview())
        SetupScrollLayer();
}

// A new link on the area is of the include-page type but is left unapplied. SetLinktoChildren
// marks the viewport's link as applied instead.
void TBrimScrollArea::InitNewLink(TBrimLink *ALink)
{
    TBrimPanelGroupBase::InitNewLink(ALink);
    ALink->LinkType = ltIncludePage;
    ALink->IsApplyIncludePage = false;
}

// Passes the target page of ALink to the first link of the viewport. The viewport must already
// have a link; none is created here, and without one the call has no effect.
void TBrimScrollArea::SetLinktoChildren(TBrimLink *ALink)
{
    if (!FViewPort || !ALink || !FViewPort->LinkList() || FViewPort->LinkList()->Count() == 0)
        return;
    TBrimLink *first = FViewPort->LinkList()->Items.First();
    first->LinkType = ltIncludePage;
    first->IsApplyIncludePage = true;
    first->SetTargetPageID(ALink->TargetPageID());
}

void TBrimScrollArea::DoSetPropInitiaToInspector()
{
    TBrimPanelGroupBase::DoSetPropInitiaToInspector();
    // The content panel the area belongs to decides its scrolling and keeps
    // it in the page; the area's own rows only show it.
    EnablePropInInspector(QStringLiteral("CanHoriScroll"), false);
    EnablePropInInspector(QStringLiteral("CanVertScroll"), false);
}

void TBrimScrollArea::SetCanHoriScroll(bool AValue)
{
    FCanHoriScroll = AValue;
    if (FScrollLayer)
        FScrollLayer->SetCanHoriScroll(AValue);
}

void TBrimScrollArea::SetCanVertScroll(bool AValue)
{
    FCanVertScroll = AValue;
    if (FScrollLayer)
        FScrollLayer->SetCanVertScroll(AValue);
}

void TBrimScrollArea::SetShowScrollBars(bool AValue)
{
    FShowScrollBars = AValue;
    if (FScrollLayer)
        FScrollLayer->SetShowScrollBars(AValue);
}

void TBrimScrollArea::SetContentLayout(TBrimContentLayout AValue)
{
    FContentLayout = AValue;
    RefreshContentLayout();
}

void TBrimScrollArea::SetPromptTextWhenEmpty(const QString &AValue)
{
    // Clearing the text brings back the default prompt, so an empty area is not left without an
    // explanation.
    FPromptTextWhenEmpty = AValue.isEmpty() ? MessageStrs[msgLinkDragContentPanelPrompt] : AValue;
    Repaint();
}

// Fits the viewport to its children and tells the scroll layer the new range. Take children
// spanning x -20 to 180 and y 30 to 230 in an area of 150 by 300. With clRelatively they are moved
// by (20, -30) to start at 0, 0, and the viewport becomes 200 by 300. With clAbsolute nothing
// moves and it becomes 180 by 300. An empty viewport keeps its size.
void TBrimScrollArea::RefreshContentLayout()
{
    if (!FViewPort || FViewPort->Items().isEmpty())
        return;
    QRectF r = FViewPort->GetAvailableComsRect(FViewPort->Items());
    if (FContentLayout == clRelatively) {
        const QPointF offset(-r.left(), -r.top());
        for (TBrimComponent *c : FViewPort->Items())
            c->SetPosition(c->Position() + offset);
        r.translate(offset);
    }
    // The area's own size is the lower limit, so the viewport fills the window even when its
    // content is small.
    FViewPort->SetSize(static_cast<float>(std::max<qreal>(Width(), r.right())),
                       static_cast<float>(std::max<qreal>(Height(), r.bottom())));
    if (FScrollLayer)
        FScrollLayer->SetMaxValue(FViewPort->Size());
}

// Turns the stored child nodes into components, once: later calls stop at the ChildrenCreated
// test. The layout is refreshed last because it measures the children that have just been made.
void TBrimScrollArea::LoadContent()
{
    if (!FViewPort || FViewPort->ChildrenCreated())
        return;
    const bool wasShown = FViewPort->IsShow();
    // The viewport counts as shown while its children are resolved and then gets its former state
    // back. The call to DoSetIsShowInParent afterwards applies the area's visibility to the new
    // children too.
    FViewPort->SetIsShow(true);
    FViewPort->ResolveChildNodes();
    FViewPort->SetIsShow(wasShown);
    DoSetIsShowInParent(IsShowInParent());
    RefreshContentLayout();
}

// Creates the scroll layer, or reuses the present one, and passes it everything the setters stored
// while there was none. It can therefore be called again, as doAfterNewComCreated and
// DoSetIsPreview both do.
void TBrimScrollArea::SetupScrollLayer()
{
    if (!FViewPort)
        return;
    if (!FScrollLayer)
        FScrollLayer = new TScrollLay(this);
    FScrollLayer->SetParentControl(this);
    FScrollLayer->SetVisible(IsShowInParent());
    FScrollLayer->SetHitTest(false);
    FScrollLayer->SetAlign(TAlignLayout::Client);
    FScrollLayer->SetViewPort(FViewPort);
    FScrollLayer->SetCanHoriScroll(FCanHoriScroll);
    FScrollLayer->SetCanVertScroll(FCanVertScroll);
    FScrollLayer->SetShowScrollBars(FShowScrollBars);
    FScrollLayer->SetViewportSize(Size());
    FScrollLayer->SetMaxValue(FViewPort->Size());
    const TBrimPlatform platform = PageLayer() ? PageLayer()->GetPageDocumentPlatform() : MtDesktop;
    // Touch-style scrolling is chosen from the page's platform, but only while the layer has no
    // vertical bar and is not already in mobile mode. Without a page layer the platform counts as
    // desktop.
    if (!FScrollLayer->VScrollBar() && !FScrollLayer->IsMobilePlatform())
        FScrollLayer->SetIsMobilePlatform(IsMobileOrPad(platform));
    // Scroll offsets are the viewport's position with the sign turned round: a viewport at (0,
    // -120) is scrolled down by 120.
    FScrollLayer->ScrollTo(-FViewPort->X(), -FViewPort->Y());
    FScrollLayer->SetIsLocked(false);
    FScrollLayer->SetTrackMode(TMobileScrollTrackMode::StNone);
    if (PageLayer()) {
        FScrollLayer->SetSceneScale(PageLayer()->GetScaleValue());
        FScrollLayer->SetPageWorker(dynamic_cast<QObject *>(PageLayer()));
    }
}

void TBrimScrollArea::DoSetIsPreview(bool AValue)
{
    TBrimPanelGroupBase::DoSetIsPreview(AValue);
    if (AValue) {
        SetupScrollLayer();
    } else if (FScrollLayer) {
        delete FScrollLayer;
        // The setters test this pointer to decide whether to forward a value, so it must not
        // outlive the layer.
        FScrollLayer = nullptr;
    }
    if (FViewPort) {
        FViewPort->SetHitTest(AValue);
        FViewPort->SetIsPreview(AValue);
    }
}

void TBrimScrollArea::DoSetIsShowInParent(bool AValue)
{
    TBrimPanelGroupBase::DoSetIsShowInParent(AValue);
    // Reads the state back after the base call instead of using AValue, so the layer follows
    // whatever the base settled on.
    if (FScrollLayer)
        FScrollLayer->SetVisible(IsShowInParent());
}

QString TBrimScrollArea::CurrentHint() const
{
    // The prompt is held back while a link is being dragged, but DrawCom still draws the dashed
    // frame then.
    if (!IsDrawingEditingAids() || TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging")))
        return QString();
    return FPromptTextWhenEmpty;
}

void TBrimScrollArea::DrawCom(TCanvas &Canvas)
{
    TBrimPanelGroupBase::DrawCom(Canvas);
    if (!IsDrawingEditingAids())
        return;
    const QString hint = CurrentHint();
    if (!hint.isEmpty())
        DrawContainerHint(Canvas, LocalRect().adjusted(10, 10, -10, -10), hint, GetColor(), AbsoluteOpacity());
    DrawDashedFrame(Canvas, LocalRect(), AbsoluteOpacity());
}

// ====================================================================== scroll view content

TBrimScrollViewPanelContent::~TBrimScrollViewPanelContent()
{
    // The root UI's manager holds a callback bound to this object, so it has to be removed before
    // the object goes away.
    UnhookWheel();
}

void TBrimScrollViewPanelContent::InitializeCom()
{
    TBrimPanelGroupBase::InitializeCom();
    SetBorderVisible(false);
    SetBorderColor(0xFF000000);
    SetHitTest(false);
    SetMinSize(QSizeF(10, 10));
    SetSize(0, 0);
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
    FIsSupportUsesScrollWhenEdit = true;
    SetCaption(MessageStrs[msgComTitleScrollViewPort]);
}

// The owner set by the scroll view comes first and the parent group is the fallback. The result is
// null when the one chosen is not a scroll view, so callers test it.
TBrimScrollView *TBrimScrollViewPanelContent::View() const
{
    return dynamic_cast<TBrimScrollView *>(FOwnerPanel ? FOwnerPanel.data() : ParentGroup());
}

bool TBrimScrollViewPanelContent::GetCanHoriScroll()
{
    const TBrimScrollView *view = View();
    return view && view->CanHoriScroll();
}

bool TBrimScrollViewPanelContent::GetCanVertScroll()
{
    const TBrimScrollView *view = View();
    return view && view->CanVertScroll();
}

// Stores the position without moving the panel. The bounds remembered from before the edit are
// moved to the panel's current position and keep their size.
void TBrimScrollViewPanelContent::SetScrollPos(const QPointF &AValue)
{
    FScrollPos = AValue;
    QRectF r = OldBoundBeforeEdit();
    r.moveTopLeft(Position());
    SetOldBoundBeforeEdit(r);
}

QRectF TBrimScrollViewPanelContent::GetContentAbsoluteBounds()
{
    // Reports the visible window of the view, not the whole content, which may be far larger than
    // what is on screen.
    if (TBrimScrollView *view = View())
        return view->GetAbsoluteRect();
    return GetAbsoluteRect();
}

void TBrimScrollViewPanelContent::doAfterNewComCreated()
{
    TBrimPanelGroupBase::doAfterNewComCreated();
    if (OnComAdded)
        OnComAdded(this, this, false);
    if (dynamic_cast<IBrimPageWorker *>(PageLayer()))
        AdjustChildRect();
}

void TBrimScrollViewPanelContent::doChildComMoved()
{
    TBrimPanelGroupBase::doChildComMoved();
    AdjustChildRect();
}

void TBrimScrollViewPanelContent::doChildComSized()
{
    TBrimPanelGroupBase::doChildComSized();
    AdjustChildRect();
}

// Enlarges the panel until it holds all its children; it never shrinks it. Take a panel of 300 by
// 400 at (0, 0) with children spanning x -20 to 100 and y 50 to 450, horizontal scrolling on. The
// children move 20 to the right, the panel moves to x -20, and its size becomes 320 by 450.
// Preview and an empty panel are left alone.
void TBrimScrollViewPanelContent::AdjustChildRect()
{
    TBrimScrollView *view = View();
    if (IsPreview() || Items().isEmpty())
        return;
    float w = Width(), h = Height();
    const QRectF r = GetAvailableComsRect(Items());
    float ox = 0, oy = 0;
    // Overhang on the left counts only when the view can scroll sideways. Overhang at the top is
    // always taken in.
    if (view && view->CanHoriScroll() && r.left() < 0)
        ox = static_cast<float>(std::abs(r.left()));
    if (r.top() < 0)
        oy = static_cast<float>(std::abs(r.top()));
    // Content growing to the left or top keeps its children where they are
    // on screen.
    if (ox != 0 || oy != 0) {
        for (TBrimComponent *c : Items())
            c->SetPosition(c->Position() + QPointF(ox, oy));
        w += ox;
        h += oy;
        SetPosition(Position() - QPointF(ox, oy));
    }
    const QRectF moved = r.translated(ox, oy);
    w = std::max(w, static_cast<float>(moved.right()));
    h = std::max(h, static_cast<float>(moved.bottom()));
    // The selection frame is refreshed only after a real change of size, and the bounds remembered
    // for editing are then replaced by the new ones.
    if (w != Width() || h != Height()) {
        SetSize(w, h);
        if (PageLayer()) {
            PageLayer()->RefreshSelectFrame();
            if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
                editor->UpdateSelection(true);
        }
        SetOldBoundBeforeEdit(BoundsRect());
    }
}

QString TBrimScrollViewPanelContent::CurrentHint()
{
    if (!IsDrawingEditingAids() || !Items().isEmpty())
        return QString();
    return IsEditing() ? MessageStrs[msgComInteractiveDragComForEdit] : MessageStrs[msgComInteractiveInfoDbClickToEdit];
}

void TBrimScrollViewPanelContent::DrawCom(TCanvas &Canvas)
{
    TBrimPanelGroupBase::DrawCom(Canvas);
    const QString hint = CurrentHint();
    if (hint.isEmpty())
        return;
    // The scroll view creates this panel with a transparent colour and it can be larger than the
    // window, so the size and background for the hint come from the view.
    TBrimScrollView *view = View();
    const QSizeF size = view ? view->Size() : Size();
    const TAlphaColor back = view ? view->GetColor() : GetColor();
    // While editing the hint stays in the visible window.
    const QPointF at = IsEditing() ? QPointF(-X(), -Y()) : QPointF(0, 0);
    // With the panel scrolled to (0, -80) while editing, the rect starts at (0, 80) in the panel's
    // own coordinates, which is the top left corner of the view.
    DrawContainerHint(Canvas, QRectF(at, size), hint, back, AbsoluteOpacity());
}

void TBrimScrollViewPanelContent::doSetIsEditing(bool AValue)
{
    TBrimPanelGroupBase::doSetIsEditing(AValue);
    if (OnEditingChange)
        OnEditingChange(this);
    if (AValue) {
        if (TBrimScrollView *view = View())
            view->SetClipChildren(true);
        // The flag keeps the hook from being added twice when editing is switched on repeatedly,
        // and it tells UnhookWheel whether there is anything to remove.
        if (!FWheelHooked) {
            RootUI()->Manager()->HookMouseWheel(TMouseWheelEvent::Of(this, &TBrimScrollViewPanelContent::ContentWheel),
                                                false, false, false);
            FWheelHooked = true;
        }
    } else {
        UnhookWheel();
    }
}

void TBrimScrollViewPanelContent::UnhookWheel()
{
    if (!FWheelHooked)
        return;
    // ContentWheel may have left the main wheel handling stopped. Releasing it here keeps the page
    // from staying unscrollable after the edit ends. Further calls do nothing.
    RootUI()->Manager()->SetStopMainMouseWheel(false);
    RootUI()->Manager()->UnHookMouseWheel(TMouseWheelEvent::Of(this, &TBrimScrollViewPanelContent::ContentWheel));
    FWheelHooked = false;
}

// Scrolls the content while it is being edited, sideways with Shift held. The main wheel handling
// is released first and stopped again only when the mouse is over the view, so the page scrolls
// normally everywhere else.
void TBrimScrollViewPanelContent::ContentWheel(QObject *, Qt::KeyboardModifiers Shift, int WheelDelta, bool &)
{
    RootUI()->Manager()->SetStopMainMouseWheel(false);
    TBrimScrollView *view = View();
    if (!view || !IsEditing())
        return;
    const QPointF mouse = view->AbsoluteToLocal(
        QPointF(RootUI()->Manager()->GlobalX(), RootUI()->Manager()->GlobalY()));
    if (!view->LocalRect().contains(mouse))
        return;
    RootUI()->Manager()->SetStopMainMouseWheel(true);
    // Half the wheel delta is used as the distance. With a view 400 high, a panel 1000 high at y
    // -580 and a delta of -120, the new y would be -640 and is held at -600, the end of the
    // content. The inner min keeps the lower limit at or below 0 when the panel is smaller than
    // the view, as std::clamp requires.
    const float d = WheelDelta / 2.0f;
    if (Shift.testFlag(Qt::ShiftModifier))
        SetPosition(QPointF(std::clamp(X() + d, std::min(0.0f, view->Width() - Width()), 0.0f), Y()));
    else
        SetPosition(QPointF(X(), std::clamp(Y() + d, std::min(0.0f, view->Height() - Height()), 0.0f)));
    if (PageLayer())
        PageLayer()->RefreshSelectFrame();
}

void TBrimScrollViewPanelContent::DoSetIsPreview(bool AValue)
{
    TBrimPanelGroupBase::DoSetIsPreview(AValue);
    // Set after the base call so that hit testing is off in preview as well as in editing.
    SetHitTest(false);
}

void TBrimScrollViewPanelContent::DoMouseEnter()
{
    TBrimPanelGroupBase::DoMouseEnter();
    if (IsIgnoreParentGroupEdit())
        SetIsHovered(false);
    Repaint();
}

// ====================================================================== scroll view

TBrimScrollView::~TBrimScrollView() = default;

void TBrimScrollView::InitializeCom()
{
    FShowScrollBars = true;
    FVertPosition = 0;
    TBrimPanelGroupBase::InitializeCom();
    SetBorderVisible(true);
    SetBorderColor(0xFF666666);
    FIsClipArea = false;
    // Sideways scrolling starts switched off on mobile platforms; vertical scrolling starts
    // switched on everywhere.
    FCanHoriScroll = !IsMobilePlatform();
    FCanVertScroll = true;
    FShowScrollBarInEditing = true;
    SetPadding(QMarginsF(0, 0, 0, 0));
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(true);
}

// Falls back to the view itself until the content panel has been found, so callers get a usable
// group at any time.
TBrimGroup *TBrimScrollView::GetContentPanel()
{
    return FContentPanel ? static_cast<TBrimGroup *>(FContentPanel.data()) : this;
}

// Each inner child is created only if its alias is missing, so running this again adds no second
// content panel or border.
void TBrimScrollView::doCreateNewComChildren()
{
    TBrimPanelGroupBase::doCreateNewComChildren();
    if (!GetComByAlias(ContentPanelAlias)) {
        auto *content = dynamic_cast<TBrimScrollViewPanelContent *>(
            ForceCreate(this, QStringLiteral("ScrollViewContentPanel"), ContentPanelAlias));
        if (content) {
            // Set right after creation so that the panel's View() finds this scroll view.
            content->SetOwnerPanel(this);
            content->SetPosition(QPointF(0, 0));
            content->SetSize(Width(), Height());
            content->SetColor(0);
            FOldContentBound = content->BoundsRect();
        }
    }
    if (!GetComByAlias(BorderAlias))
        CreateBorder();
}

void TBrimScrollView::CreateBorder()
{
    auto *border = dynamic_cast<TBrimBorder *>(ForceCreate(this, QStringLiteral("Border"), BorderAlias));
    if (!border)
        return;
    border->SetBorderVisible(BorderVisible());
    border->SetBorderColor(BorderColor());
    border->SetHitTest(false);
    FBorderLayer = border;
    PlaceBorder();
}

// The border has no alignment to follow the view by. It is given the view's size here, and Resize
// must call this again after each change.
void TBrimScrollView::PlaceBorder()
{
    if (!FBorderLayer)
        return;
    FBorderLayer->SetHitTest(false);
    FBorderLayer->SetIsIgnorenalHitTestCheckInPreview(true);
    FBorderLayer->SetIsSupportSetAsSource(false);
    FBorderLayer->SetIsSupportSetAsTarget(false);
    FBorderLayer->SetPosition(QPointF(0, 0));
    FBorderLayer->SetSize(Width(), Height());
    FBorderLayer->SetCanEdited(false);
}

void TBrimScrollView::doAfterNewComCreated()
{
    TBrimPanelGroupBase::doAfterNewComCreated();
    FContentPanel = dynamic_cast<TBrimScrollViewPanelContent *>(GetComByAlias(ContentPanelAlias));
    if (FContentPanel) {
        FContentPanel->SetOwnerPanel(this);
        FContentPanel->SetIsIgnoreParentGroupEdit(true);
        // The handler may have been set before the panel was known, so it is passed on here as
        // well as in SetOnComAdded.
        FContentPanel->OnComAdded = FOnComAdded;
        if (FIsClipArea) {
            FContentPanel->SetColor(0);
            SetColor(0);
        }
        FContentPanel->SetIsLocked(true, false);
        FContentPanel->SetCanEdited(false);
    }
    FBorderLayer = dynamic_cast<TBrimBorder *>(GetComByAlias(BorderAlias));
    PlaceBorder();
    RefreshScrollLayer();
}

// New components go into the content panel, not into the view itself, so that they scroll with it.
// Returns null when there is no content panel.
TBrimComponent *TBrimScrollView::CreateNewContextCom(const QString &ATypeID, const QPointF &APoint,
                                                     const QString &AAlias, bool IsAddUndo)
{
    if (!FContentPanel)
        return nullptr;
    return FContentPanel->CreateNewCom(ATypeID, APoint, IsAddUndo, AAlias);
}

void TBrimScrollView::DoSetBorderVisible(bool AValue)
{
    TBrimPanelGroupBase::DoSetBorderVisible(AValue);
    if (FBorderLayer)
        FBorderLayer->SetBorderVisible(AValue);
}

void TBrimScrollView::SetBorderColor(TAlphaColor AValue)
{
    TBrimPanelGroupBase::SetBorderColor(AValue);
    if (FBorderLayer)
        FBorderLayer->SetBorderColor(AValue);
}

void TBrimScrollView::SetCanHoriScroll(bool AValue)
{
    FCanHoriScroll = AValue;
    if (FScrollLayer)
        FScrollLayer->SetCanHoriScroll(AValue);
}

void TBrimScrollView::SetCanVertScroll(bool AValue)
{
    FCanVertScroll = AValue;
    if (FScrollLayer)
        FScrollLayer->SetCanVertScroll(AValue);
}

void TBrimScrollView::SetShowScrollBars(bool AValue)
{
    FShowScrollBars = AValue;
    if (FScrollLayer)
        FScrollLayer->SetShowScrollBars(AValue);
}

void TBrimScrollView::doSetIsEditing(bool AValue)
{
    TBrimPanelGroupBase::doSetIsEditing(AValue);
    // Closing the view also clears the selection inside the content panel, which is a separate
    // group with its own selection.
    if (!AValue && FContentPanel)
        FContentPanel->SelNone(false);
    SetClipChildren(true);
}

void TBrimScrollView::DoSetIsShowInParent(bool AValue)
{
    TBrimPanelGroupBase::DoSetIsShowInParent(AValue);
    if (FScrollLayer)
        FScrollLayer->SetVisible(IsShowInParent());
}

// Keeps the content panel at least as large as the view. An empty panel outside preview takes
// exactly the view's size and so can also shrink with it; in other cases it only grows. A panel
// with an alignment of its own is not touched.
void TBrimScrollView::Resize()
{
    TBrimPanelGroupBase::Resize();
    if (FContentPanel && FContentPanel->Align() == TAlignLayout::None) {
        float cw = FContentPanel->Width(), ch = FContentPanel->Height();
        if (!IsPreview() && FContentPanel->Items().isEmpty()) {
            cw = Width();
            ch = Height();
        } else {
            cw = std::max(cw, Width());
            ch = std::max(ch, Height());
        }
        FContentPanel->SetSize(cw, ch);
        // No empty band at the bottom or right.
        const float y = std::max(FContentPanel->Y(), std::min(Height() - ch, 0.0f));
        const float x = std::max(FContentPanel->X(), std::min(Width() - cw, 0.0f));
        FContentPanel->SetPosition(QPointF(x, y));
        RefreshScrollLayer();
    }
    PlaceBorder();
}

QSizeF TBrimScrollView::MaxValue() const
{
    return FContentPanel ? FContentPanel->Size() : QSizeF();
}

QPointF TBrimScrollView::ScrollPos() const
{
    return FContentPanel ? FContentPanel->ScrollPos() : QPointF();
}

void TBrimScrollView::SetScrollPos(const QPointF &AValue)
{
    if (FContentPanel)
        FContentPanel->SetScrollPos(AValue);
}

// The value is stored even without a scroll layer. The current horizontal offset is passed along
// so that only the vertical position changes.
void TBrimScrollView::SetVertPosition(float AValue)
{
    FVertPosition = AValue;
    if (FScrollLayer && FContentPanel)
        FScrollLayer->ScrollTo(-FContentPanel->X(), AValue);
}

// Scrolls to the middle for 1, to the bottom for 2 and to the top for any other value. With
// content 1000 high in a view of 400 the range is 600, giving 300, 600 and 0. Returns the position
// before the move, or -1 when vertical scrolling is off or there is no content panel.
float TBrimScrollView::ExecuteScrollPosition(int AScrollTo)
{
    if (!FCanVertScroll || !FContentPanel)
        return -1;
    const float old = FVertPosition;
    const float range = FContentPanel->Height() - Height();
    float target = 0;
    if (AScrollTo == 1)
        target = static_cast<float>(RoundHalfEven(range / 2));
    else if (AScrollTo == 2)
        target = range;
    // Content shorter than the view gives a negative range, which ends up at the top.
    SetVertPosition(std::max(0.0f, target));
    return old;
}

void TBrimScrollView::SetIsTopInMousePos(bool AValue)
{
    if (IsPreview() && FScrollLayer)
        FScrollLayer->SetIsFocused(AValue);
}

void TBrimScrollView::SetOnComAdded(TBrimOnComCreated AValue)
{
    FOnComAdded = std::move(AValue);
    if (FContentPanel)
        FContentPanel->OnComAdded = FOnComAdded;
}

void TBrimScrollView::DoSetPropInitiaToInspector()
{
    TBrimPanelGroupBase::DoSetPropInitiaToInspector();
    EnablePropInInspector(QStringLiteral("IsCommentCom"), false);
    EnablePropInInspector(QStringLiteral("ExternalURL"), false);
}

void TBrimScrollView::InitInteractiveCmdsSupported()
{
    TBrimPanelGroupBase::InitInteractiveCmdsSupported();
    TInteractiveCommandList &cmds = InteractiveCmdsSupported();
    const QString name = QStringLiteral("Scroll Position");
    cmds.doCreateCommandInit(name);
    // The parameter is attached by command name, so the command must be created first and under
    // the same name.
    cmds.AssignParam(name, QStringLiteral("ScrollTo"), InteractiveSmallInt(spTop));
    cmds.InitVisibilityCmd();
    cmds.InitMoveCmd();
}

// Brings the layer's range, window and position in line with the content panel. Does nothing
// outside preview. The panel sits at zero or negative coordinates when scrolled, so a y of -120
// becomes a scroll position of 120.
void TBrimScrollView::RefreshScrollLayer()
{
    if (!IsPreview() || !FScrollLayer || !FContentPanel)
        return;
    FScrollLayer->SetMaxValue(FContentPanel->Size());
    FScrollLayer->SetViewportSize(Size());
    FScrollLayer->SetViewPort(FContentPanel);
    FScrollLayer->SetHPosition(std::abs(FContentPanel->X()));
    FScrollLayer->SetVPosition(std::abs(FContentPanel->Y()));
}

// Leaving preview deletes the layer and puts the content back at its origin, so editing starts
// unscrolled. Entering creates the layer once; a second call finds it and returns early.
void TBrimScrollView::DoSetIsPreview(bool AValue)
{
    TBrimPanelGroupBase::DoSetIsPreview(AValue);
    FIsScrolling = false;
    if (!AValue) {
        delete FScrollLayer;
        FScrollLayer = nullptr;
        if (FContentPanel)
            FContentPanel->SetPosition(QPointF(0, 0));
        return;
    }
    SetHitTest(IsShowInParent());
    FIsScrolling = true;
    FPlatform = PageLayer() ? PageLayer()->GetPageDocumentPlatform() : MtDesktop;
    if (!FShowScrollBarInEditing || FScrollLayer)
        return;
    FScrollLayer = new TScrollLay(this);
    FScrollLayer->SetParentControl(this);
    FScrollLayer->SetVisible(IsShowInParent());
    FScrollLayer->SetAlign(TAlignLayout::Client);
    FScrollLayer->SetTrackMode(TMobileScrollTrackMode::StNone);
    FScrollLayer->SetIsMobilePlatform(IsMobileOrPad(FPlatform));
    // Works only now that FScrollLayer is assigned and the base call has switched preview on,
    // because it tests both.
    RefreshScrollLayer();
    FScrollLayer->SetCanHoriScroll(FCanHoriScroll);
    FScrollLayer->SetCanVertScroll(FCanVertScroll);
    FScrollLayer->SetShowScrollBars(FShowScrollBars);
    FScrollLayer->SetHitTest(false);
    FScrollLayer->SetIsLocked(false);
    // Keeps FVertPosition in step when the user scrolls, so ExecuteScrollPosition returns the real
    // earlier position. OnScrollChange is raised only for clip areas.
    FScrollLayer->SetOnVerScroll([this](QObject *) {
        if (!FScrollLayer)
            return;
        FVertPosition = FScrollLayer->VPosition();
        if (IsPreview() && FIsClipArea && OnScrollChange)
            OnScrollChange(this, FScrollLayer->HPosition(), FVertPosition);
    });
    if (PageLayer()) {
        FScrollLayer->SetSceneScale(PageLayer()->GetScaleValue());
        FScrollLayer->SetPageWorker(dynamic_cast<QObject *>(PageLayer()));
    }
}

void TBrimScrollView::DrawCom(TCanvas &Canvas)
{
    TBrimPanelGroupBase::DrawCom(Canvas);
    // A view without a visible border gets a dashed frame outside preview, so its extent can still
    // be seen.
    if (!IsPreview() && !BorderVisible())
        DrawDashedFrame(Canvas, LocalRect(), AbsoluteOpacity());
}

void TBrimScrollView::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    WritePropBool(QStringLiteral("canHoriScroll"), FCanHoriScroll);
    WritePropBool(QStringLiteral("canVertScroll"), FCanVertScroll);
    WritePropBool(QStringLiteral("showScrollBars"), FShowScrollBars);
}

void TBrimScrollView::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Written straight to the fields, past the setters, so a scroll layer that already exists is
    // not told. One created later reads them in DoSetIsPreview.
    FCanHoriScroll = ReadPropBool(QStringLiteral("canHoriScroll"));
    FCanVertScroll = ReadPropBool(QStringLiteral("canVertScroll"));
    FShowScrollBars = ReadPropBool(QStringLiteral("showScrollBars"));
    FIsClipArea = AComNode.attribute("isClipArea").as_bool(false)
                  || QString::fromUtf8(AComNode.attribute("isClipArea").as_string()).compare(
                         QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    // A clip area scrolls vertically whatever the stored canVertScroll says.
    if (FIsClipArea)
        FCanVertScroll = true;
}
