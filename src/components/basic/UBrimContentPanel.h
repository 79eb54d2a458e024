#pragma once
// Containers that show one of several items at a time: the base keeps the
// selected item, removes items with undo and, in preview, turns a switch of
// the selected item into interaction commands on its own main entry. The
// content panel's items are scroll areas that include other pages; the image
// carousel's items are image backgrounds, switched by autoplay, indicator
// marks, arrows and swipes in preview.
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComIntfStack.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "components/core/UBrimGroupExts.h"
#include "editor/UUndo.h"
#include "interactions/UBrimAniClock.h"

#include <QImage>
#include <QMetaEnum>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TBrimScrollArea;

// The interaction event the switch commands are filed under.
inline const QString StackSwitchEventType = QStringLiteral("atFire");

// The identifier name of an enumeration value as the page files store it; a
// name that is no value of the enumeration reads as its first value.
template <class TEnum>
QString StoredEnumName(TEnum AValue)
{
    return QString::fromLatin1(QMetaEnum::fromType<TEnum>().valueToKey(static_cast<int>(AValue)));
}
template <class TEnum>
TEnum StoredEnumOf(const QString &AName)
{
    const QMetaEnum meta = QMetaEnum::fromType<TEnum>();
    bool ok = false;
    const int v = meta.keyToValue(AName.toLatin1().constData(), &ok);
    return static_cast<TEnum>(ok ? v : meta.value(0));
}

using TSelectedIndexChangeEvent = std::function<void(int AOldIndex, int ANewIndex)>;

// ---------------------------------------------------------------- base

class TBrimContentPanelBase : public TBrimPanelGroupBase,
                              public IStackCom,
                              public ICompositeCom,
                              public IContentPanelRefresh
{
    Q_OBJECT

public:
    using TBrimPanelGroupBase::TBrimPanelGroupBase;
    ~TBrimContentPanelBase() override;

    // IStackCom
    int GetSelectedIndex() const override { return FSelectedIndex; }
    void SetSelectedIndex(int AValue) override;
    void SetLinktoChildren(TBrimLink *ALink) override {}

    TBrimComponent *SelectedItem() const { return FSelectedItem; }
    void SetSelectedItem(TBrimComponent *AValue);
    void SetSelectedItemAlias(const QString &AValue);
    TStackPanelAniType AniType() const { return FAniType; }
    void SetAniType(TStackPanelAniType AValue) { FAniType = AValue; }
    int AniDuration() const { return FAniDuration; }
    void SetAniDuration(int AValue) { FAniDuration = AValue; }
    TRange *PlayInterval() const { return FPlayInterval.get(); }
    void SetPlayInterval(TRange *AValue);
    // The value with the limits the carousel reads its files with.
    void SetPlayIntervalValue(float AValue);
    TSelectedIndexChangeEvent OnSelectedIndexChange;

    void SetColor(TAlphaColor AValue) override;
    // One z-order step of an item (none: the selected one) among the items.
    void MoveItemBackward(TBrimComponent *AItem);
    void MoveItemForward(TBrimComponent *AItem);

    virtual void PrepareItemForSwitch(int AIndex);
    virtual TBrimComponent *CreateItem(const QString &ATypeID);
    // None: the selected item. Raises for a position outside the items.
    virtual void RemoveItem(TBrimComponent *AItem, bool IsAddUndo);
    virtual void DoSelectedIndexChanged(int AIndex) {}
    virtual void AddItem() {}
    virtual void RemoveSelectedItem() {}
    // Raises when a position is outside the items.
    virtual void BuildSwitchAnimation(int AOldIndex, int ANewIndex);
    // IContentPanelRefresh (undo of item additions and removals)
    void Refresh() override;

    void doAfterNewComCreated() override;

    // ICompositeCom
    bool CanEditContentDirectly() override { return false; }
    bool CanTransToPopup() override { return true; }
    bool CanTransToMaster() override { return true; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DoSetIsPreview(bool AValue) override;
    // Draws the item over its siblings without changing its place among
    // the items, which the selected index counts.
    void RaiseItem(TBrimComponent *AItem);
    int ItemCount() const { return static_cast<int>(Items().size()); }
    TBrimComponent *ItemAt(int AIndex) const;
    // The main entry's switch commands are added under the switch event.
    TInteractiveEntry *MainEntry() const;
    // Records an item addition or removal on the page's undo list.
    void RecordItemUndo(std::unique_ptr<TMultiPanelAddCmd> ACmd, TBrimComponent *AItem);

    TStackPanelAniType FAniType = spaNone;
    int FAniDuration = 200;
    std::unique_ptr<TRange> FPlayInterval;
    TBrimComponent *FSelectedItem = nullptr;
    int FSelectedIndex = 0;

private:
    void MoveItemBy(TBrimComponent *AItem, TComsZOrderMode AMode);
};

// ---------------------------------------------------------------- content panel

// The title of a page a content panel item includes: found, and whether it
// is the page the panel stands on. The main window registers the look-up in
// the open project.
struct TIncludedPageInfo
{
    bool Found = false;
    bool IsCurrentPage = false;
    QString Title;
};
using TIncludedPageFinder = std::function<TIncludedPageInfo(IPageWorkerLayer *ALayer, const QString &APageID)>;
void RegisterIncludedPageFinder(TIncludedPageFinder AFinder);
// The registered look-up (nothing found without one or without a page ID).
TIncludedPageInfo LookUpIncludedPage(IPageWorkerLayer *ALayer, const QString &APageID);

class TBrimContentPanel : public TBrimContentPanelBase,
                          public IAssistToolbarCom,
                          public IIncludePage,
                          public ILinkDragContentPanel
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TStackPanelAniType AniType READ AniType WRITE SetAniType)
    Q_PROPERTY(UBrimTypes::TBrimContentLayout ContentLayout READ ContentLayout WRITE SetContentLayout)
    Q_PROPERTY(bool CanHoriScroll READ CanHoriScroll WRITE SetCanHoriScroll)
    Q_PROPERTY(bool CanVertScroll READ CanVertScroll WRITE SetCanVertScroll)
    Q_PROPERTY(bool ShowScrollBars READ ShowScrollBars WRITE SetShowScrollBars)

public:
    using TBrimContentPanelBase::TBrimContentPanelBase;

    TBrimContentLayout ContentLayout() const { return FContentLayout; }
    void SetContentLayout(TBrimContentLayout AValue);
    bool CanHoriScroll() const { return FCanHoriScroll; }
    void SetCanHoriScroll(bool AValue);
    bool CanVertScroll() const { return FCanVertScroll; }
    void SetCanVertScroll(bool AValue);
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool AValue);
    bool CanSwitch() const { return FCanSwitch; }

    void AddItem() override;
    void RemoveSelectedItem() override;
    void DoSelectedIndexChanged(int AIndex) override;
    void PrepareItemForSwitch(int AIndex) override;
    void SetLinktoChildren(TBrimLink *ALink) override;
    // ILinkDragContentPanel: the rows a dragged link point offers.
    QStringList LinkDragItemAliases() override;
    void InitNewLink(TBrimLink *ALink) override;
    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;
    void doAfterInteractionFinish(bool IsByTerminate) override;
    // Items re-created by undo take the panel's settings again.
    void Refresh() override;
    // Shows the title of the included page on the selected item (editor).
    void RefreshIncludedTitle(const QString &APageID);

    // IAssistToolbarCom
    TBrimComAssistActionKinds AssistToolbar_GetKinds() override;
    void AssistToolbar_SetValue(TBrimComAssistActionKind AKind, const QVariant &AValue) override;
    QVariant AssistToolbar_GetValue(TBrimComAssistActionKind AKind) override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitInteractiveCmdsSupported() override;
    void DoInitEventsSupported(TEventRecoList &AList) override;
    void DoSetPropInitiaToInspector() override;
    void DoSetIsPreview(bool AValue) override;
    void Resize() override;
    // Link areas are not drawn in preview.
    void AfterPaint(TCanvas &Canvas) override;

private:
    TBrimScrollArea *ItemArea(int AIndex) const;
    TBrimScrollArea *SelectedArea() const;
    void PassItemSettings(TBrimScrollArea *AArea);
    void AddNewItem(bool AIsAddUndo);
    void DeleteSelfLater();

    bool FCanSwitch = true;
    TBrimContentLayout FContentLayout = clAbsolute;
    bool FCanVertScroll = true;
    bool FCanHoriScroll = true;
    bool FShowScrollBars = true;
};

// ---------------------------------------------------------------- image background

class TBrimImageBackground : public TBrimPanelGroupBase
{
    Q_OBJECT
    Q_PROPERTY(QString URL READ URL WRITE SetURL)

public:
    using TBrimPanelGroupBase::TBrimPanelGroupBase;
    ~TBrimImageBackground() override;

    const QString &URL() const { return FURL; }
    void SetURL(const QString &AValue);
    // Saves the picture as a new PNG in the temp folder and shows that copy.
    void SetBitmap(const QImage &ABitmap);
    const QImage *Bitmap() const { return FBitmap.get(); }
    bool IsLoaded() const { return FIsLoaded; }
    TImageCarouselFitMode FitMode() const { return FFitMode; }
    void SetFitMode(TImageCarouselFitMode AValue);
    // The part of the picture drawn into the bounds.
    QRectF SourceRect() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DrawCom(TCanvas &Canvas) override;

private:
    void LoadPicture();

    QString FURL;
    std::unique_ptr<QImage> FBitmap;
    bool FIsLoaded = false;
    TImageCarouselFitMode FFitMode = fmAutoFit;
};

// ---------------------------------------------------------------- image carousel

class TBrimImageCarousel;

// The transparent layer over a carousel in preview: paints the marks and
// arrows and takes the pointer.
class TCarouselIndicatorLayer : public TControl
{
    Q_OBJECT

public:
    TCarouselIndicatorLayer(TBrimImageCarousel *ACarousel);
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TBrimImageCarousel *FCarousel;
};

// The picture chooser of the carousel: (item count, picture paths, selected
// index) -> whether the user confirmed, the chosen paths and selected index.
// The multi-image dialog by default; tests put their own in.
struct TCarouselPictureChoice
{
    bool Accepted = false;
    QStringList Paths;
    int ItemIndex = -1;
};
using TCarouselPictureChooser =
    std::function<TCarouselPictureChoice(int ACount, const QStringList &APaths, int AItemIndex)>;
void RegisterCarouselPictureChooser(TCarouselPictureChooser AChooser);

class TBrimImageCarousel : public TBrimContentPanelBase, public IAssistToolbarCom, public IComponentDelayReleaseNotify
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoPlay READ IsAutoPlay WRITE SetIsAutoPlay)
    Q_PROPERTY(bool IsShowIndicator READ IsShowIndicator WRITE SetIsShowIndicator)
    Q_PROPERTY(UGlobalTypes::TImageSliderIndicatorType IndicatorType READ IndicatorType WRITE SetIndicatorType)
    Q_PROPERTY(quint32 IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)
    Q_PROPERTY(UGlobalTypes::TImageSliderIndicatorDirection IndicatorDirection READ IndicatorDirection WRITE
                   SetIndicatorDirection)
    Q_PROPERTY(UBrimTypes::TImageCarouselFitMode FitMode READ FitMode WRITE SetFitMode)
    Q_PROPERTY(UBrimTypes::TStackPanelAniType AniType READ AniType WRITE SetAniType)
    Q_PROPERTY(TRange *PlayInterval READ PlayInterval WRITE SetPlayInterval)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)

public:
    using TBrimContentPanelBase::TBrimContentPanelBase;
    ~TBrimImageCarousel() override;

    static constexpr int MaxPictures = 8;
    // A release farther than this from its press is a swipe.
    static constexpr float SwipeDistance = 50;

    bool IsAutoPlay() const { return FIsAutoPlay; }
    void SetIsAutoPlay(bool AValue);
    bool IsShowIndicator() const { return FIsShowIndicator; }
    void SetIsShowIndicator(bool AValue);
    TImageSliderIndicatorType IndicatorType() const { return FIndicatorType; }
    void SetIndicatorType(TImageSliderIndicatorType AValue);
    TAlphaColor IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(TAlphaColor AValue);
    TImageSliderIndicatorDirection IndicatorDirection() const { return FIndicatorDirection; }
    void SetIndicatorDirection(TImageSliderIndicatorDirection AValue);
    TImageCarouselFitMode FitMode() const { return FFitMode; }
    void SetFitMode(TImageCarouselFitMode AValue);
    void SetBorderColor(TAlphaColor AValue) override;

    // --- preview state, for the layer and for inspection
    TBrimAniTimer *AutoPlayTimer() const { return FAutoPlayTimer.get(); }
    bool IsAutoPlayArmed() const { return FAutoPlayTimer && FAutoPlayTimer->IsActive(); }
    TCarouselIndicatorLayer *IndicatorLayer() const { return FIndicatorLayer; }
    const std::vector<QRectF> &IndicatorRects() const { return FIndicatorRects; }
    QRectF BackRect() const { return FBackRect; }
    QRectF NextRect() const { return FNextRect; }
    bool CanSkip() const { return FCanSkip; }
    bool IsStoped() const { return FIsStoped; }
    // Places the marks and the arrow areas for the current size and count.
    void LayoutIndicators();
    // The indicator layer as the preview paints it over the whole carousel:
    // the marks with the item at ASelected selected (none when -1), and the
    // back or next arrow as under the pointer.
    QImage IndicatorPicture(int ASelected, bool ABack, bool ANext);

    void StartAutoPlay();
    void Stop();
    // The autoplay timer fired: on to the next item, wrapping to the first.
    void Tick();
    // Switches with the animation when there are at least two items.
    void SwitchTo(int AIndex);
    // A user's jump (mark, arrow, swipe), taken only while no switch runs.
    void JumpTo(int AIndex);
    // The switch animation ended (terminated: the preview is being left).
    void InteractionFinished(bool AByTerminate);
    void doAfterInteractionFinish(bool IsByTerminate) override;
    // Frees the indicator layer and the timer (once until the next tick).
    void ReleaseAutoPlay();

    // --- picture editing (editor)
    void EditPictures();
    void ApplyPictureList(const QStringList &APaths);

    void AddItem() override;
    void RemoveSelectedItem() override;
    void DoSelectedIndexChanged(int AIndex) override;
    void SetLinktoChildren(TBrimLink *ALink) override;
    void Refresh() override;
    void doAfterNewComCreated() override;
    void DoDoubleClickAfterSelected(float X, float Y) override;

    // IAssistToolbarCom
    TBrimComAssistActionKinds AssistToolbar_GetKinds() override;
    void AssistToolbar_SetValue(TBrimComAssistActionKind AKind, const QVariant &AValue) override;
    QVariant AssistToolbar_GetValue(TBrimComAssistActionKind AKind) override;
    // IComponentDelayReleaseNotify: the page is being cleared.
    void DoComponentRemovedUINotification() override { ReleaseAutoPlay(); }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    friend class TCarouselIndicatorLayer;
    void InitializeCom() override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DrawCom(TCanvas &Canvas) override;
    void Resize() override;
    // Link areas are not drawn in preview.
    void AfterPaint(TCanvas &Canvas) override;

    void PaintIndicators(TCanvas &Canvas, int ASelected, bool ABack, bool ANext);
    void LayerMouseDown(const QPointF &APos);
    void LayerMouseMove(TShiftState AShift, const QPointF &APos);
    void LayerMouseUp(TMouseButton AButton, TShiftState AShift, const QPointF &APos);

private:
    void ShowSelectedOnly();
    void PassItemSettings(TBrimComponent *AItem);
    void ApplyInspectorRules();
    void CreateIndicatorLayer();

    // On the interaction clock, as the switch animations it waits for.
    std::unique_ptr<TBrimAniTimer> FAutoPlayTimer;
    bool FIsAutoPlay = true;
    bool FIsShowIndicator = true;
    TImageSliderIndicatorDirection FIndicatorDirection = sidBottom;
    TAlphaColor FIndicatorColor = 0xFFFFFFFF;
    TImageSliderIndicatorType FIndicatorType = SiCircle;
    QPointer<TCarouselIndicatorLayer> FIndicatorLayer;
    std::vector<QRectF> FIndicatorRects;
    QRectF FBackRect;
    QRectF FNextRect;
    bool FShowBack = false;
    bool FShowNext = false;
    QPointF FDownPos;
    bool FPress = false;
    bool FCanSkip = false;
    bool FIsStoped = false;
    bool FIsTerminate = false;
    TImageCarouselFitMode FFitMode = fmAutoFit;
};
