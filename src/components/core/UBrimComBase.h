#pragma once
// The base class of every component that can stand on a page: identity, place
// in its parent group, geometry, visibility and locking, colours and opacity,
// rotation, scroll-bar and shadow settings, property states, XML persistence
// and generic access to its published properties by name.
//
// Construction is two-phase: the C++ constructor only gives every member its
// default; TBrimComponent::Construct then runs the virtual initialisation
// chain (InitializeCom, base steps first) and AfterConstruction. A failure
// there removes the half-built component from its parent and frees it.
#include "components/core/UBrimComHooks.h"
#include "components/core/UBrimComInteraction.h"
#include "components/core/UBrimLazyRange.h"
#include "components/core/UBrimComStates.h"
#include "editor/messages/UBrimDispatcher.h"
#include "libs/vxlib/USysUtils.h"

#include <QMetaProperty>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include <pugixml.hpp>

class TBrimComponent;

// The fixed ID of the root group of every page.
inline const QString RootGroupID = QStringLiteral("621CFE42-60CC-48BB-A615-C257C072AFEF");

// Bounds of a child as ratios of its group.
struct TRectRatios
{
    float XRatio = 1;
    float YRatio = 1;
    float WRatio = 1;
    float HRatio = 1;
    bool isMostRight = false;
    bool isMostBottom = false;
};

enum TSelectionMode : int { SmAuto, SmManual };

// A property-change listener: an object and one of its methods. Equal only
// when both are the same.
class TBrimComPropertyChangeEvent
{
public:
    using TCall = std::function<void(TBrimComponent *ACom, const QString &APropName, const QVariant &APropValue)>;

    template <class T>
    TBrimComPropertyChangeEvent(T *AObject,
                                void (T::*AMethod)(TBrimComponent *, const QString &, const QVariant &))
        : FObject(AObject), FMethodKey(reinterpret_cast<const char *>(&AMethod), sizeof(AMethod)),
          FCall([AObject, AMethod](TBrimComponent *c, const QString &n, const QVariant &v) {
              (AObject->*AMethod)(c, n, v);
          })
    {
    }
    void operator()(TBrimComponent *c, const QString &n, const QVariant &v) const { FCall(c, n, v); }
    friend bool operator==(const TBrimComPropertyChangeEvent &a, const TBrimComPropertyChangeEvent &b)
    {
        return a.FObject == b.FObject && a.FMethodKey == b.FMethodKey;
    }

private:
    const void *FObject;
    QByteArray FMethodKey;
    TCall FCall;
};

// Raised by PropChangedProc: (component, property name, value, state, undo
// value, update selection).
using TBrimPropertyChangeEvent = std::function<void(TBrimComponent *Sender, const QString &APropName,
                                                    const QVariant &AValue, TBrimComState *AState,
                                                    const QVariant &AUndoValue, bool AIsUpdateSel)>;

// A colour stored as a whole number (older files write it signed).
inline TAlphaColor ColorOfInt(qint64 v)
{
    return static_cast<TAlphaColor>(static_cast<quint64>(v) & 0xFFFFFFFFu);
}

// While a picture meant for an output is drawn (exported images, the HTML
// package, printing), what the editor shows only to help editing (hints in
// empty containers, their dashed frames) stays out of it, as in preview.
class TBrimOutputPaintScope
{
public:
    TBrimOutputPaintScope();
    ~TBrimOutputPaintScope();
    TBrimOutputPaintScope(const TBrimOutputPaintScope &) = delete;
    TBrimOutputPaintScope &operator=(const TBrimOutputPaintScope &) = delete;
    static bool IsActive();
};

class TBrimComponent : public TBrimDispatcherControl
{
    Q_OBJECT
    // Published properties: the names states, interactions, style copying,
    // the property panel and undo use.
    Q_PROPERTY(QString LinkEvent READ GetLinkEvent WRITE SetLinkEvent)
    Q_PROPERTY(TRange *LinkAniDuration READ GetLinkAniDuration WRITE SetLinkAniDuration)
    Q_PROPERTY(float ScaleX READ GetScaleX WRITE SetScaleX)
    Q_PROPERTY(float ScaleY READ GetScaleY WRITE SetScaleY)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(TRange *Alpha100 READ GetAlpha100 WRITE SetAlpha100)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString LinkContent READ GetLinkContent)
    Q_PROPERTY(float X READ GetX WRITE SetX)
    Q_PROPERTY(float Y READ GetY WRITE SetY)
    Q_PROPERTY(QString RemarkText READ RemarkText WRITE SetRemarkText)
    Q_PROPERTY(QString ExternalURL READ ExternalURL WRITE SetExternalURL)
    Q_PROPERTY(bool IsCommentCom READ IsCommentCom WRITE SetIsCommentCom)
    Q_PROPERTY(bool IsShow READ IsShow WRITE SetIsShow)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(float RotateAngle READ RotationAngle WRITE SetRotateAngle)
    Q_PROPERTY(QPointF RotationCenter READ RotationCenter WRITE SetRotationCenter)

public:
    // Only defaults; no virtual call, no look-up. Use Construct.
    TBrimComponent(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                   int AZOrder);
    ~TBrimComponent() override;

    // The one way to make a component: constructs, runs the initialisation
    // chain and AfterConstruction. On failure the half-built component leaves
    // its parent, is freed, and the error is passed on.
    template <class T, class... TArgs>
    static T *Construct(TArgs &&...AArgs)
    {
        std::unique_ptr<T> com(new T(std::forward<TArgs>(AArgs)...));
        com->RunConstruction();
        return com.release();
    }

    // --- identity
    const QString &ID() const { return FID; }
    const QString &TypeID() const { return FTypeID; }
    IBrimComModel *Model() const { return FModel; }
    QString DisplayName() const { return GetDisplayName(); }
    IPageWorkerLayer *PageLayer() const { return FPageLayer; }
    void _ResetID_(const QString &AID) { FID = AID; }
    bool IsCreateRuning() const { return FIsCreateRunning; }
    const QString &RepeatID() const { return FRepeatID; }
    void SetRepeatID(const QString &AValue) { FRepeatID = AValue; }
    bool CanCreateChildOfType(const QString &ATypeID);
    bool IsRootGroup() const { return !FParentGroup && FID == RootGroupID; }

    // --- place in the page
    TBrimGroup *ParentGroup() const { return FParentGroup ? FParentGroup->AsGroup() : nullptr; }
    IBrimComGroup *ParentGroupIntf() const { return FParentGroup; }
    // Grouping moves live components into another group; the caller moves
    // the item and the visual child, this only re-points the parent.
    void SetParentGroup(IBrimComGroup *AParentGroup)
    {
        FParentGroup = AParentGroup;
        FParentGroupCom = AParentGroup ? AParentGroup->AsComponent() : nullptr;
    }
    TBrimComponent *ParentGroupCom() const { return FParentGroupCom; }
    int ZOrder() const { return FZOrder; }
    void SetZOrder(int AValue) { FZOrder = AValue; }
    void DoChangeZOrder(int ANewIndex, bool AIsAddUndo);
    void BringtoFrontSelf();
    void SendToBackSelf();
    void BringForwardBy(int ADelta);
    void SendBackwardBy(int ADelta);
    // The root group above the component (or the component itself when it is
    // a parentless group); raises when there is none.
    TBrimComponent *GetGroupGroup();
    void GetGroupPathToRootGroup(QString &APath) const;

    // --- geometry
    float GetX() const { return X(); }
    float GetY() const { return Y(); }
    void SetX(float AValue) { SetPosition(QPointF(AValue, Y())); }
    void SetY(float AValue) { SetPosition(QPointF(X(), AValue)); }
    void SetPoisition(float AX, float AY) { SetPosition(QPointF(AX, AY)); }
    float GetWidth() const { return Width(); }
    float GetHeight() const { return Height(); }
    void SetWidth(float AValue) override;
    void SetHeight(float AValue) override;
    void SetSize(float AWidth, float AHeight) override;
    QSizeF GetDefaultSize() const override { return QSizeF(60, 60); }
    float GetScaleX() const { return static_cast<float>(Scale().x()); }
    float GetScaleY() const { return static_cast<float>(Scale().y()); }
    void SetScaleX(float AValue) { SetScale(QPointF(AValue, Scale().y())); }
    void SetScaleY(float AValue) { SetScale(QPointF(Scale().x(), AValue)); }
    void SetRotateAngle(float AValue) { SetRotationAngle(AValue); }
    QSizeF MinSize() const { return GetMinSize(); }
    void SetMinSize(const QSizeF &AValue) { FMinSize = AValue; }
    TRectRatios &RectRatios() { return FRectRatiosInGroup; }
    // The model's size for the page's platform (0 where it gives none).
    QSize MeasuredSize() const { return QSize(FMeasuredW, FMeasuredH); }
    // A new component's size: the catalogue's for the page platform, side by
    // side, else the type's own.
    void SetSizeFromModel(float ADefaultW, float ADefaultH)
    {
        SetSize(FMeasuredW > 0 ? FMeasuredW : ADefaultW, FMeasuredH > 0 ? FMeasuredH : ADefaultH);
    }
    float BoundGap() const { return FBoundGap; }

    virtual QRectF GetValidBound() const;
    virtual bool IntersectsWith(const QRectF &R) const;
    QRectF GetAbsoluteRect() const override;
    bool PointInObjectLocal(float X, float Y) const override;
    virtual void GetKeyAreaRect(QRectF &ARect) const { ARect = LocalRect(); }
    virtual void GetContentRect(QRectF &ARect) const;
    virtual void GetSnapAlignInnerRect(QRectF &ARect) const { GetContentRect(ARect); }
    virtual bool IsPointInSelection(const QPointF &APoint) const { return LocalRect().contains(APoint); }
    virtual QSizeF GetMinSize() const { return FMinSize; }

    // --- platform defaults
    bool IsMobilePlatform() const;
    bool IsWebPlatform() const;
    bool IsLandscape() const;
    float GetDefaultBarHeight() const { return 48; }
    float GetDefaultIconBarHeight() const { return 56; }
    float GetDefaultButtonHeight() const;
    float GetDefaultCheckBoxSize() const;
    float GetDefaultRadioButtonSize() const { return GetDefaultCheckBoxSize(); }
    float GetDefaultInputHeight() const;
    float GetDefaultListItemHeight() const;
    float GetDefaultIconSize() const { return 24; }
    int GetDefaultTextSize() const;

    // --- visibility, locking, size
    bool IsShow() const { return FIsShow; }
    void SetIsShow(bool AValue);
    bool IsShowInParent() const { return FIsShowInParent; }
    bool Locked() const { return FIsLocked; }
    void SetIsLocked(bool AValue, bool AIsUpdateSel);
    bool SizeLocked() const { return FSizeLocked; }
    void SetSizeLocked(bool AValue) { DoSetSizeLocked(AValue); }
    bool IsAutoSize() const { return FIsAutoSize; }
    void SetIsAutoSize(bool AValue);
    TDirections SizeModes() const { return FSizeModes; }
    void SetSizeModes(TDirections AValue);
    bool IsEditing() const { return FIsEditing; }
    void SetIsEditing(bool AValue);
    bool CanMove() const { return FCanMove; }
    void SetCanMove(bool AValue);
    bool HitTestChangedByIsShow() const { return FHitTestChangedByIsShow; }
    void SetHitTestChangedByIsShow(bool AValue) { FHitTestChangedByIsShow = AValue; }
    void SetHitTest(bool AValue) override;

    // --- look
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &AValue) { FCaption = AValue; }
    const QString &Alias() const { return FAlias; }
    void SetAlias(const QString &AValue);
    const QString &RemarkText() const { return FRemarkText; }
    void SetRemarkText(const QString &AValue);
    const QString &ExternalURL() const { return FExternalURL; }
    void SetExternalURL(const QString &AValue);
    bool IsCommentCom() const { return FIsCommentCom; }
    virtual void SetIsCommentCom(bool AValue);
    virtual TAlphaColor GetColor() const { return FColor; }
    virtual void SetColor(TAlphaColor AValue);
    TAlphaColor BorderColor() const { return FBorderColor; }
    virtual void SetBorderColor(TAlphaColor AValue);
    bool BorderVisible() const { return FBorderVisible; }
    virtual void SetBorderVisible(bool AValue);
    TBrimComStatus2 Status() const { return FStatus; }
    virtual void SetStatus(TBrimComStatus2 AValue);
    TRange *Alpha() const { return FAlpha.Get(); }
    virtual void SetAlpha(TRange *AValue);
    TRange *GetAlpha100();
    void SetAlpha100(TRange *AValue);
    TRange *Rotation() const { return FRotation.Get(); }
    void SetRotation(TRange *AValue);
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }

    bool ShowHorizontalScrollBar() const { return FIsShowHorizontalBar; }
    void SetShowHorizontalScrollBar(bool AValue);
    bool ShowVerticalScrollBar() const { return FIsShowVerticalbar; }
    void SetShowVerticalScrollBar(bool AValue);
    TRange *HScrollProgress() const { return FHorizontalProgress.Get(); }
    void SetHScrollProgress(TRange *AValue);
    TRange *VScrollProgress() const { return FVerticalProgress.Get(); }
    void SetVScrollProgress(TRange *AValue);
    void SetHorizontalScrollBarRect(const QRectF &ARect);
    void SetVerticalScrollBarRect(const QRectF &ARect);

    bool UseShadowEffect() const { return FIsUseShadowEffect; }
    void SetUseShadowEffect(bool AValue);
    TAlphaColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TAlphaColor AValue);
    TRange *ShadowOffset() const { return FShadowOffset.Get(); }
    TRange *ShadowAngle() const { return FShadowAngle.Get(); }
    TRange *ShadowBlur() const { return FShadowBlur.Get(); }

    // --- state flags set by subclasses and the editor
    bool IsPreview() const { return FIsPreview; }
    // The editor's helps are drawn: not in preview, not into an output.
    bool IsDrawingEditingAids() const { return !FIsPreview && !TBrimOutputPaintScope::IsActive(); }
    bool IsSelected() const { return FIsSelected; }
    void SetIsSelected(bool AValue) { FIsSelected = AValue; }
    bool IsDisableState() const { return FIsDisableState; }
    void SetIsDisableState(bool AValue) { FIsDisableState = AValue; }
    bool IsSelectedState() const { return FIsSelectedState; }
    void SetIsSelectedState(bool AValue) { FIsSelectedState = AValue; }
    bool IsFocusState() const { return FIsFocusState; }
    void SetIsFocusState(bool AValue) { FIsFocusState = AValue; }
    bool IsForceHitTestInPreview() const { return FIsForceHitTestInPreview; }
    void SetIsForceHitTestInPreview(bool AValue) { FIsForceHitTestInPreview = AValue; }
    bool IsIgnorenalHitTestCheckInPreview() const { return FIsIgnorenalHitTestCheckInPreview; }
    void SetIsIgnorenalHitTestCheckInPreview(bool AValue) { FIsIgnorenalHitTestCheckInPreview = AValue; }
    // Whether the model's skin picture is painted under the component.
    bool IsAutoDrawSkin() const { return FIsAutoDrawlSkin; }
    void SetIsAutoDrawSkin(bool AValue) { FIsAutoDrawlSkin = AValue; }
    // The border the model skin draws (a component may hide it itself).
    bool IsActualBorderVisible() const { return FIsActualBorderVisible; }
    void SetIsActualBorderVisible(bool AValue) { FIsActualBorderVisible = AValue; }
    bool CanEdited() const { return FCanEdited; }
    void SetCanEdited(bool AValue) { FCanEdited = AValue; }
    bool IsSupportSetAsSource() const { return FIsSupportSetAsSource; }
    void SetIsSupportSetAsSource(bool AValue) { FIsSupportSetAsSource = AValue; }
    bool IsSupportSetAsTarget() const { return FIsSupportSetAsTarget; }
    void SetIsSupportSetAsTarget(bool AValue) { FIsSupportSetAsTarget = AValue; }
    bool IsCanTransToOtherCom() const { return FIsCanTransToOtherCom; }
    bool IsSizingProportionAllowed() const { return FIsSizingProportionAllowed; }
    bool IsProportionAlways() const { return FIsProportionAlways; }
    // Sizing in the editor keeps the width-to-height ratio.
    void SetIsProportionAlways(bool AValue) { FIsProportionAlways = AValue; }
    // The editor snaps other components to GetSnapAlignInnerRect.
    bool IsSnapAlignInnerRect() const { return FIsSnapAlignInnerRect; }
    void SetIsSnapAlignInnerRect(bool AValue) { FIsSnapAlignInnerRect = AValue; }
    // Shown scroll bars are drawn only while allowed.
    void SetScrollBarsAllowed(bool AValue) { FShowHorizontalBarAllowed = FShowVerticalbarAllowed = AValue; }
    TSelectionMode SelectionMode() const { return FSelectionMode; }
    // Manual: the editor outlines GetSelectionPath and tracks hovering itself.
    void SetSelectionMode(TSelectionMode AValue) { FSelectionMode = AValue; }
    bool IsFillSelectedBackground() const { return FIsFillSelectedBackground; }
    void SetIsFillSelectedBackground(bool AValue) { FIsFillSelectedBackground = AValue; }
    bool LinkFlagVisible() const { return FLinkFlagVisible; }
    bool InteractiveFlagVisible() const { return FInteractiveFlagVisible; }
    bool RemarkFlagVisible() const { return FRemarkTextFlagVisible; }
    bool HintVisible() const { return FHintVisible; }

    // --- links and interactions
    // Both lists are made on first use: until then the component has only link
    // 0 and entry 0, which lead nowhere, and keeps just their area.
    IBrimComLinks *Links() const;
    IBrimComInteractiveEntries *InteractiveEntries() const;
    bool HasLinkLists() const { return FLinks != nullptr; }
    QString GetLinkEvent() const;
    void SetLinkEvent(const QString &AValue);
    TRange *GetLinkAniDuration();
    void SetLinkAniDuration(TRange *AValue);
    QString GetLinkContent() const;

    // --- property panel
    void DisplayPropInInspector(const QString &APropName, bool AIsShow, bool AIsUpdateAtOnce);
    void EnablePropInInspector(const QString &APropName, bool AIsEnabled);
    void SetPropInitiaToInspector() { DoSetPropInitiaToInspector(); }

    // --- property change notification
    virtual void PropChangedProc(const QMetaProperty &APropInfo, const QVariant &AValue, const QVariant &AUndoValue,
                                 TBrimComState *AState);
    void NotifyPropertyChange(const QString &APropName, const QVariant &AValue);
    void AddPropertyChangeNotify(const TBrimComPropertyChangeEvent &AEvent);
    void RemovePropertyChangeNotify(const TBrimComPropertyChangeEvent &AEvent);
    TBrimPropertyChangeEvent OnPropChanged;

    // --- generic property access by published name
    // Whether the class (TBrimComponent or a subclass) publishes the name.
    bool HasPublishedProperty(const QString &APropName) const;
    QStringList PublishedPropertyNames() const;
    QVariant GetComponentPropValue(const QString &APropName);
    // Swallows every failure (states and interactions rely on that).
    void SetComponentPropValue(const QString &APropName, const QVariant &AValue);
    // The same write, raising EBrimError when the property is unknown, the
    // value does not convert or the write fails.
    void WriteComponentPropValue(const QString &APropName, const QVariant &AValue);
    QVariant GetPropObjectValue(const QMetaProperty &APropInfo, const QVariant &APropObject);

    // --- drawing suspension
    void SuspendDrawing() { ++FSuspendDrawingCounter; }
    void ResumeDrawing();
    bool IsDrawingEnabled() const { return FSuspendDrawingCounter == 0; }

    // --- states
    // Made on first use: most components have no states.
    TBrimComStateList &States()
    {
        if (!FStates)
            FStates = std::make_unique<TBrimComStateList>(this);
        return *FStates;
    }
    const QList<TBrimComStateReco> &StatesSupported() const { return FStatesSupported; }
    bool IsInState() const { return FIsInState; }
    void ApplyState(const QString &AStateType);
    void RestoreState(const QString &AStateType);
    void SaveStateOldValues();
    void RestoreAllStates();

    // --- editor gestures on the selected component
    // Return on the selected component: true lets the editor's default follow.
    virtual bool DoExecuteReturnKey() { return true; }
    // A double click on the selected component (component coordinates).
    virtual void DoDoubleClickAfterSelected(float X, float Y) {}
    bool HasAllStatesChecked() const;

    // --- XML persistence
    virtual void PropertyToXML(pugi::xml_node AComNode);
    virtual void XMLToProperty(pugi::xml_node AComNode);
    void ComPropertyToXML(pugi::xml_node AComNode) { PropertyToXML(AComNode); }
    void ComXMLToProperty(pugi::xml_node AComNode) { XMLToProperty(AComNode); }
    // Writes the component into its own element and returns it.
    pugi::xml_node GetXmlNode();
    // Loads the component from a copy of another element of its type.
    void SetXmlNode(const pugi::xml_node &AValue);

    QString ReadPropString(const QString &AName);
    bool ReadPropBool(const QString &AName);
    qint64 ReadPropInt(const QString &AName);
    float ReadPropFloat(const QString &AName);
    void WritePropString(const QString &AName, const QString &AValue);
    void WritePropBool(const QString &AName, bool AValue);
    void WritePropInt(const QString &AName, qint64 AValue);
    void WritePropFloat(const QString &AName, float AValue);

    std::function<void(TBrimComponent *)> OnBeforeDestroy;

protected:
    friend class TBrimComponentTestAccess;

    // The initialisation chain. Overrides call the inherited step first.
    virtual void InitializeCom();
    virtual void DoAfterConstruction() {}
    virtual QString GetDisplayName() const;
    virtual void InitFromModel();
    // Declares the commands the component accepts as a target (base:
    // visibility, move, scale, resize, rotate and colour) into
    // InteractiveCmdsSupported(), which calls it on first use.
    virtual void InitInteractiveCmdsSupported();
    // Brings the declared start values ("Set Color" and the like) to the
    // component's current values before a command is copied from them.
    virtual void RefreshInteractiveCmdValues(TInteractiveCommandList &ACmds);
    // The class answers whether it is an annotation (comment) component.
    virtual bool ImplementsCommentCom() const { return false; }
    // Composite components handle states through their parts.
    virtual bool IsCompositeCom() const { return false; }

    virtual void DoSetIsShowInParent(bool AValue);
    virtual void DoSetIsShow(bool AValue) {}
    virtual void doSetIsEditing(bool AValue) {}
    virtual void DoSetSizeLocked(bool AValue);
    virtual void DoSetIsAutoSize(bool AValue) {}
    virtual void DoSetBorderVisible(bool AValue) {}
    virtual void DoSetPropInitiaToInspector();
    virtual void DoAfterResumeDrawing() {}
    virtual void UpdateRemarkFlag() {}

    // Painting: the base paints nothing but the widget body hook while
    // drawing is enabled.
    void Paint(TCanvas &Canvas) override;
    virtual void DrawCom(TCanvas &Canvas) {}

    // Removes the component from its parent's items and children.
    void RemoveFromParentGroup();

    QString FXmlReaderTypeID() const { return FTypeID; }
    IBrimComXmlReader *XmlReader() const { return FXmlReader.get(); }
    // The copy of the element the component was read from (see
    // KeepsXmlAfterReading) or last written.
    pugi::xml_node OwnXmlNode() const { return FXmlNode; }
    // Whether the element read stays for later look-ups (groups: the master
    // and the children made later).
    virtual bool KeepsXmlAfterReading() const { return false; }
    // Whether a child of the element read stays with it (see
    // KeepsXmlAfterReading); what the component builds from the element at
    // once need not.
    virtual bool KeepsXmlChildAfterReading(const pugi::xml_node &AChild) const { return true; }

private:
    void RunConstruction();
    void AfterConstruction();
    // The document that holds the elements of this component and of the
    // others under the same root group, made on first use.
    const std::shared_ptr<pugi::xml_document> &SharedXmlDocument();
    pugi::xml_node EnsureXmlNode();
    void WriteStates(pugi::xml_node AComNode);
    void ReadStates(const pugi::xml_node &AStatesNode);
    std::unique_ptr<TRange> NewRange(float AFrequency, float AMin, float AMax, float AValue);
    void EnsureLinkLists() const;
    // SetAlpha with the current opacity range.
    void ReapplyAlpha();

    // construction arguments
    IBrimComGroup *FParentGroup;
    TBrimComponent *FParentGroupCom;
    std::unique_ptr<IBrimComXmlReader> FXmlReader;
    IPageWorkerLayer *FPageLayer;
    std::vector<TBrimComPropertyChangeEvent> FPropertyChangeEventList;
    // A document of its own for each component costs a 32 kB memory page:
    // the components of one page (one root group, one thread) share one, and
    // each keeps only its own "control" element in it.
    std::shared_ptr<pugi::xml_document> FXmlDocument;
    pugi::xml_node FXmlNode;
    QSizeF FMinSize{4, 4};
    QPointF FMousePos;
    IBrimComModel *FModel = nullptr;
    TDirections FSizeModes;
    QRectF FHorizontalScrollBarRectF;
    QRectF FVerticalScrollBarRectF;
    std::unique_ptr<TBrimComStateList> FStates;
    std::unique_ptr<TRange> FLinkAniDuration;
    std::unique_ptr<TRange> FLinkAniAutoDelay;
    QList<TBrimComStateReco> FStatesSupported;
    TBrimLazyRange FShadowOffset{1, 0, 10, 3};
    TBrimLazyRange FShadowAngle{45, 0, 360, 45};
    TBrimLazyRange FShadowBlur{0.1f, 0, 1, 0.5f};
    TBrimLazyRange FRotation{1, -360, 360, 0};
    mutable std::unique_ptr<IBrimComInteractiveEntries> FInteractiveEntries;
    QString FCaption;
    QString FAlias;
    QString FRemarkText;
    QString FExternalURL;
    QString FID;
    mutable std::unique_ptr<IBrimComLinks> FLinks;
    // Until the lists are made: the area of link 0 and entry 0 (and the
    // animation the worker's option gave when the component was made,
    // FDefaultLinkAnimate).
    QRectF FDefaultLinkArea;
    QString FTypeID;
    QMarginsF FCanvasPadding;
    TBrimLazyRange FVerticalProgress{10, 0, 100, 0};
    TBrimLazyRange FHorizontalProgress{10, 0, 100, 0};
    TDirections FNormalSizeMode;
    TBrimLazyRange FAlpha{0.1f, 0, 1, 1};
    std::unique_ptr<TRange> FAlpha100;
    QString FRepeatID;
    // Four-byte values and flags last, packed.
    int FConstructZOrder; // construction argument
    TRectRatios FRectRatiosInGroup;
    float FBoundGap = 1;
    TSelectionMode FSelectionMode = SmAuto;
    TAlphaColor FBackgroundColor = 0xFFFFFFFF;
    int FDblClickCount = 0;
    TAlphaColor FShadowColor = 0xFF000000;
    TAlphaColor FColor = 0xFFFFFFFF;
    TAlphaColor FBorderColor = 0xFF666666;
    int FZOrder = 0;
    TBrimComStatus2 FStatus{};
    TBrimLinkAnimateType FDefaultLinkAnimate = AmNone;
    int FMeasuredW = 0;
    int FMeasuredH = 0;
    int FSuspendDrawingCounter = 0;
    bool FIsCreateRunning = true;
    bool FIsShowInView = true;
    bool FHintVisible = true;
    bool FRemarkTextFlagVisible = false;
    bool FRemarkTextShowed = false;
    bool FIsEditing = false;
    bool FLinkFlagVisible = false;
    bool FIsSelected = false;
    bool FIsMakeSnapshot = false;
    bool FIsUseNewHorizontalRectF = false;
    bool FIsUseNewVerticalRectF = false;
    bool FIsShowLinkAreaWhenHover = false;
    bool FIsToggled = false;
    bool FInteractiveFlagVisible = false;
    bool FIsSupportSetAsSource = true;
    bool FIsSupportSetAsTarget = true;
    bool FIsDisableState = false;
    bool FIsSelectedState = false;
    bool FIsFocusState = false;
    bool FLeftBtnPress = false;
    bool FCanEdited = true;
    bool FIsInState = false;
    bool FIsForceHitTestInPreview = false;
    bool FIsIgnorenalHitTestCheckInPreview = false;
    bool FIsDrawNoShowState = true;
    bool FIsCanTransToOtherCom = true;
    bool FIsUseShadowEffect = false;
    bool FIsRepeaterChild = false;
    bool FIsHovered = false;
    bool FIsInMultiSelectScope = false;
    bool FIsShow = true;
    bool FHitTestChangedByIsShow = true;
    bool FSizeLocked = false;
    bool FIsLocked = false;
    bool FIsCommentCom = false;
    bool FBorderVisible = true;
    bool FIsAutoSize = false;
    bool FCanMove = true;
    bool FIsShowHorizontalBar = false;
    bool FIsShowVerticalbar = false;
    bool FShowHorizontalBarAllowed = true;
    bool FShowVerticalbarAllowed = true;
    bool FCanDrawModelSkin = true;
    bool FIsActualBorderVisible = true;
    bool FIsAutoDrawlSkin = true;
    bool FIsFillSelectedBackground = true;
    bool FIsTestActualRect = false;
    bool FIsSizingProportionAllowed = true;
    bool FIsProportionAlways = false;
    bool FIsSnapAlignInnerRect = false;
    bool FIsPreview = false;
    bool FIsShowInParent = true;

#include "components/core/UBrimComBaseInteraction.inc"
};
