/*
 * Declares three containers on the common base TBrimPanelGroupBase: a panel, a scroll area
 * wrapping a viewport, and a scroll view wrapping a content group. The scrolling containers reach
 * their inner component through a QPointer and give out their scroll layer through
 * OfferedScrollLayer. The content group keeps the scroll position and exposes it through
 * IBrimScrollViewContent, while the view holds the scroll directions, the bars and the border.
 * Inner components, borders and scroll layers start out null, so code that runs before they are
 * created has to test them.
 */
#pragma once
// Container components: the panel (a framed box the user fills after a
// double click), the scroll area with its viewport (shows an included page's
// components and scrolls them in preview) and the scroll view with its
// content group (a window onto a larger content that scrolls in preview).
#include "components/basic/UScrollLayer.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimScrollViewContent.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimStaticComs.h"

#include <QPointer>

#include <memory>

// ---------------------------------------------------------------- panel

class TBrimPanel : public TBrimPanelGroupBase, public ICompositeCom
{
    Q_OBJECT
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(UBrimTypes::TBrimStrokeDash DashMode READ DashMode WRITE SetDashMode)

public:
    using TBrimPanelGroupBase::TBrimPanelGroupBase;
    ~TBrimPanel() override;

    // The panel owns the range through FThickness. Callers borrow this pointer: they must not
    // delete it or keep it longer than the panel lives.
    TRange *Thickness() const { return FThickness.get(); }
    void SetThickness(TRange *AValue);
    TBrimStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TBrimStrokeDash AValue);
    void SetBorderColor(TAlphaColor AValue) override;
    bool IsShowTip() const { return FIsShowTip; }
    void SetIsShowTip(bool AValue);
    bool IsHoverShowTip() const { return FIsHoverShowTip; }
    void SetIsHoverShowTip(bool AValue);
    // Stores the flag and does nothing more, so children already shown or hidden do not change at
    // the moment of the call.
    void SetIsRecursionSetChildIsShow(bool AValue) { FIsRecursionSetChildIsShow = AValue; }
    // Null before the border is created and again once it has been deleted, because the field is a
    // QPointer.
    TBrimBorder *BorderLayer() const { return FBorderLayer; }
    // The hint painted now ("" when none).
    QString CurrentHint();

    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;
    // The content area of a panel is simply its own absolute rectangle, since a panel does not
    // scroll and has no separate content component.
    QRectF GetContentAbsoluteBounds() override { return GetAbsoluteRect(); }

    // These three answers are fixed for the type and do not depend on state. TBrimScrollView gives
    // the same ones, TBrimScrollArea the opposite.
    bool CanEditContentDirectly() override { return true; }
    bool CanTransToPopup() override { return true; }
    bool CanTransToMaster() override { return true; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
    void DoSetBorderVisible(bool AValue) override;
    void doSetIsEditing(bool AValue) override;
    void DoSetIsShow(bool AValue) override;
    void DoSetIsShowInParent(bool AValue) override;

private:
    bool FIsHoverShowTip = true;
    bool FIsShowTip = true;
    // The border is a separate component that can be destroyed apart from the panel. The QPointer
    // then turns null instead of dangling, so test it before each use.
    QPointer<TBrimBorder> FBorderLayer;
    std::unique_ptr<TRange> FThickness;
    TBrimStrokeDash FDashMode = SdSolid;
    // On by default, so code that wants the children left alone has to switch it off before
    // changing the visibility.
    bool FIsRecursionSetChildIsShow = true;
};

// ---------------------------------------------------------------- scroll area

class TBrimScrollViewPort : public TBrimPanelGroupBase
{
    Q_OBJECT

public:
    using TBrimPanelGroupBase::TBrimPanelGroupBase;
    // Whether the stored children have been created.
    bool ChildrenCreated() const { return ImmediatelyResolveChildNodes(); }
    // Reading and writing have to agree on FStoredChildren. While ChildrenCreated() is false the
    // viewport has no live children to describe, and the stored description is the one source for
    // them.
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DoSetIsPreview(bool AValue) override;

private:
    // The children's description while they are not created, written back
    // unchanged so saving never drops them.
    pugi::xml_document FStoredChildren;
};

// Frame around a TBrimScrollViewPort. The children belong to the viewport, not to the area, and
// they stay a stored description until LoadContent creates them. The area itself holds the scroll
// switches, the layout mode and the prompt text.
class TBrimScrollArea : public TBrimPanelGroupBase, public IIncludePage, public ICompositeCom, public IScrollLayerOwner
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool CanHoriScroll READ CanHoriScroll WRITE SetCanHoriScroll)
    Q_PROPERTY(bool CanVertScroll READ CanVertScroll WRITE SetCanVertScroll)

public:
    using TBrimPanelGroupBase::TBrimPanelGroupBase;
    ~TBrimScrollArea() override;

    // Null until the viewport has been created, and null again if it is deleted.
    TBrimScrollViewPort *ViewPort() const { return FViewPort; }
    TScrollLay *ScrollLayer() const { return FScrollLayer; }
    bool CanHoriScroll() const { return FCanHoriScroll; }
    void SetCanHoriScroll(bool AValue);
    bool CanVertScroll() const { return FCanVertScroll; }
    void SetCanVertScroll(bool AValue);
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool AValue);
    TBrimContentLayout ContentLayout() const { return FContentLayout; }
    void SetContentLayout(TBrimContentLayout AValue);
    // Returns a reference to the member, so the text seen through it changes with the next
    // SetPromptTextWhenEmpty. Copy it if the old value is still needed.
    const QString &PromptTextWhenEmpty() const { return FPromptTextWhenEmpty; }
    void SetPromptTextWhenEmpty(const QString &AValue);
    // The prompt painted now ("" when none).
    QString CurrentHint() const;

    // Creates the viewport's stored children once (preview).
    void LoadContent();
    // Deliberately does nothing when called: children that LoadContent has created stay in the
    // viewport.
    void ClearContent() {}
    void RefreshContentLayout();
    void SetLinktoChildren(TBrimLink *ALink);

    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;
    void InitNewLink(TBrimLink *ALink) override;
    // A refresh request for the included page is the same call as RefreshContentLayout, so a
    // change to that method also changes what IIncludePage callers get.
    void RefreshIncludeContent() override { RefreshContentLayout(); }

    // All three are refused, unlike in the panel and the scroll view: the components shown here
    // come from an included page and are not the area's own content.
    bool CanEditContentDirectly() override { return false; }
    bool CanTransToPopup() override { return false; }
    bool CanTransToMaster() override { return false; }
    // Answers null as long as no scroll layer has been set up, so the caller has to check.
    TScrollLay *OfferedScrollLayer() override { return FScrollLayer; }

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetPropInitiaToInspector() override;

private:
    void SetupScrollLayer();

    QPointer<TBrimScrollViewPort> FViewPort;
    // A plain pointer, unlike FViewPort: it does not become null by itself when the layer is
    // destroyed, so code that removes the layer must also reset this field.
    TScrollLay *FScrollLayer = nullptr;
    // Both directions start switched off in the area, whereas TBrimScrollView starts with both on.
    bool FCanHoriScroll = false;
    QString FPromptTextWhenEmpty;
    TBrimContentLayout FContentLayout = clAbsolute;
    bool FCanVertScroll = false;
    bool FShowScrollBars = true;
};

// ---------------------------------------------------------------- scroll view

class TBrimScrollView;

// The scrolled side of a TBrimScrollView. It keeps the position in FScrollPos and answers scroll
// queries through IBrimScrollViewContent, so callers can work with the interface without knowing
// the view.
class TBrimScrollViewPanelContent : public TBrimPanelGroupBase, public IBrimScrollViewContent
{
    Q_OBJECT

public:
    // --- IBrimScrollViewContent
    bool IsScrollEditable() override { return FIsSupportUsesScrollWhenEdit; }
    // Reads the same field as ScrollPos(), and SetScrollPosition forwards to SetScrollPos.
    // Interface callers and class callers therefore share one position and one path for changing
    // it.
    QPointF GetScrollPos() override { return FScrollPos; }
    void SetScrollPosition(const QPointF &AValue) override { SetScrollPos(AValue); }
    bool GetCanHoriScroll() override;
    bool GetCanVertScroll() override;

    using TBrimPanelGroupBase::TBrimPanelGroupBase;
    ~TBrimScrollViewPanelContent() override;

    void SetOwnerPanel(TBrimGroup *AGroup) { FOwnerPanel = AGroup; }
    // Prefers the group given to SetOwnerPanel. When none was set, or that group has been
    // destroyed and the QPointer is null, it falls back to the parent group.
    TBrimGroup *GetOwnerPanel() override { return FOwnerPanel ? FOwnerPanel.data() : ParentGroup(); }
    TBrimOnComCreated OnComAdded;
    // Empty until someone assigns it. Calling an empty std::function throws, so test it first.
    std::function<void(QObject *)> OnEditingChange;
    bool IsSupportUsesScrollWhenEdit() const { return FIsSupportUsesScrollWhenEdit; }
    void SetIsSupportUsesScrollWhenEdit(bool AValue) { FIsSupportUsesScrollWhenEdit = AValue; }
    QPointF ScrollPos() const { return FScrollPos; }
    void SetScrollPos(const QPointF &AValue);
    QRectF GetContentAbsoluteBounds() override;
    // The hint painted now ("" when none).
    QString CurrentHint();

    void doAfterNewComCreated() override;
    void AdjustChildRect() override;
    // A child moved or sized in the editor may reach past the content's
    // edges: the content grows to hold it.
    void doChildComMoved() override;
    void doChildComSized() override;

protected:
    void InitializeCom() override;
    QString GetDisplayName() const override { return Caption(); }
    void DrawCom(TCanvas &Canvas) override;
    void doSetIsEditing(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoMouseEnter() override;

private:
    TBrimScrollView *View() const;
    void ContentWheel(QObject *Sender, Qt::KeyboardModifiers Shift, int WheelDelta, bool &Handled);
    void UnhookWheel();

    QPointer<TBrimGroup> FOwnerPanel;
    bool FIsSupportUsesScrollWhenEdit = true;
    QPointF FScrollPos;
    bool FWheelHooked = false;
};

using THVScrollChangeEvet = std::function<void(QObject *Sender, float HVavlue, float VValue)>;

// The fixed window in front of a TBrimScrollViewPanelContent. Scroll switches, bars, border and
// scroll layer belong to the view, while the children live in the content group that moves behind
// it.
class TBrimScrollView : public TBrimPanelGroupBase, public ICompositeCom, public IScrollLayerOwner
{
    Q_OBJECT
    Q_PROPERTY(bool CanHoriScroll READ CanHoriScroll WRITE SetCanHoriScroll)
    Q_PROPERTY(bool CanVertScroll READ CanVertScroll WRITE SetCanVertScroll)
    Q_PROPERTY(bool ShowScrollBars READ ShowScrollBars WRITE SetShowScrollBars)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)

public:
    using TBrimPanelGroupBase::TBrimPanelGroupBase;
    ~TBrimScrollView() override;

    bool CanHoriScroll() const { return FCanHoriScroll; }
    void SetCanHoriScroll(bool AValue);
    bool CanVertScroll() const { return FCanVertScroll; }
    void SetCanVertScroll(bool AValue);
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool AValue);
    void SetBorderColor(TAlphaColor AValue) override;
    bool ShowScrollBarInEditing() const { return FShowScrollBarInEditing; }
    // Stores the flag only; nothing is refreshed by this call, in contrast to a setter that has to
    // act on the scroll layer at once.
    void SetShowScrollBarInEditing(bool AValue) { FShowScrollBarInEditing = AValue; }
    bool IsClipArea() const { return FIsClipArea; }
    float VertPosition() const { return FVertPosition; }
    void SetVertPosition(float AValue);
    // The whole size of the view. No room is taken off for the border or the scroll bars.
    QSizeF ViewPortSize() const { return Size(); }
    QSizeF MaxValue() const;
    QPointF ScrollPos() const;
    void SetScrollPos(const QPointF &AValue);
    TScrollLay *ScrollLayer() const { return FScrollLayer; }
    // Null until the content group has been created or after it was deleted.
    TBrimScrollViewPanelContent *ContentGroup() const { return FContentPanel; }
    TBrimBorder *BorderLayer() const { return FBorderLayer; }
    void SetOnComAdded(TBrimOnComCreated AValue);
    // Called with the horizontal value before the vertical one, as the parameter order of the type
    // shows. It may be empty, so test it before calling.
    THVScrollChangeEvet OnScrollChange;
    void SetIsTopInMousePos(bool AValue);
    // The "Scroll Position" command: 0 top, 1 middle, 2 bottom; answers the
    // position before (for undoing), or -1 when vertical scrolling is off.
    float ExecuteScrollPosition(int AScrollTo);

    TBrimComponent *CreateNewContextCom(const QString &ATypeID, const QPointF &APoint, const QString &AAlias,
                                        bool IsAddUndo);
    TBrimGroup *GetContentPanel() override;
    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;

    bool CanEditContentDirectly() override { return true; }
    bool CanTransToPopup() override { return true; }
    bool CanTransToMaster() override { return true; }
    TScrollLay *OfferedScrollLayer() override { return FScrollLayer; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;
    void Resize() override;
    void DoSetBorderVisible(bool AValue) override;
    void doSetIsEditing(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void InitInteractiveCmdsSupported() override;

private:
    // The content group may use the private members below, so changing them can affect both
    // classes.
    friend class TBrimScrollViewPanelContent;
    void CreateBorder();
    void PlaceBorder();
    void RefreshScrollLayer();

    bool FShowScrollBarInEditing = true;
    bool FShowScrollBars = true;
    QPointer<TBrimScrollViewPanelContent> FContentPanel;
    QPointer<TBrimBorder> FBorderLayer;
    QRectF FOldContentBound;
    // Not a QPointer, in contrast to the content and the border above: it has to be reset by hand
    // when the layer goes away.
    TScrollLay *FScrollLayer = nullptr;
    bool FIsScrolling = false;
    TBrimPlatform FPlatform = MtMobile;
    TBrimOnComCreated FOnComAdded;
    bool FCanHoriScroll = true;
    bool FIsClipArea = false;
    float FVertPosition = 0;
    bool FCanVertScroll = true;
};

// Hint text shared by the containers: centred, word-wrapped, black on a light
// background and white on a dark one.
void DrawContainerHint(TCanvas &Canvas, const QRectF &ARect, const QString &AText, TAlphaColor ABackground,
                       float AOpacity);
