#pragma once
// The stack panel: same-size scroll views stacked in one box, one shown at a
// time. In the preview a "Switch Stack Panel" command brings another item
// to the front by filing push, slide, fade or plain visibility commands in
// the panel's first interaction entry for the runtime to play. In the editor
// the assist toolbar picks and reorders the items, and a page link dragged
// over the panel offers one drop button per item.
//
// The image slider is a stack panel whose items each hold one full-size
// picture; in the preview it changes pictures by itself and shows dots,
// chevrons and swipes to switch.
#include "components/basic/UBrimComContainers.h"
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimGroupExts.h"
#include "editor/UUndo.h"
#include "editor/tools/UBrimLinkDragManager.h"
#include "interactions/UBrimAniClock.h"
#include "resources/UBrimTypes.h"
#include "resources/UGlobalTypes.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TBrimImage;

// The event the switch commands are filed under.
inline const QString StackPanelSwitchEventType = QStringLiteral("atFire");

class TBrimStackPanel : public TBrimPanelGroupBase,
                        public IAssistToolbarCom,
                        public ICompositeCom,
                        public ILinkDragStackPanel,
                        public IContentPanelRefresh
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TStackPanelAniType AniType READ AniType WRITE SetAniType)

public:
    // A new item is "Panel " and its number.
    static QString ItemCaption(int ANumber);
    // The items are this long apart on the link-drag buttons.
    static constexpr float SniffButtonSize = 24;
    static constexpr float SniffButtonGap = 10;

    using TBrimPanelGroupBase::TBrimPanelGroupBase;
    ~TBrimStackPanel() override;

    // --- items
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int AValue);
    int ItemCount() const { return FItemCount; }
    void SetItemCount(int AValue);
    // The item at the index; none outside the item list.
    TBrimScrollView *GetItem(int AIndex) const;
    // The item shown (none while the panel has no item there).
    TBrimGroup *VisibleItem() const;
    // The caption of each item, in item order.
    QStringList ChildTags() const;
    TBrimComponent *RelationCom() const { return FRelationCom; }
    void SetRelationCom(TBrimComponent *AValue);
    int OldItemIndex() const { return FOldItemIndex; }
    bool IsBeginSniffer() const { return FIsBeginSniffer; }
    bool AddStatus() const { return FAddStatus; }

    virtual TBrimScrollView *AppendItem();
    void MoveToIndex(int AIndex);
    void ToFrontward();
    void ToBackward();
    void RemoveCurrentItem();

    // --- switching
    TStackPanelAniType AniType() const { return FAniType; }
    void SetAniType(TStackPanelAniType AValue) { FAniType = AValue; }
    QVariant CurrentCmdParamValue() const { return FCurrentCmdParamValue; }
    void SetCurrentCmdParamValue(const QVariant &AValue);
    virtual void DoSwitchByCmdParamValue(const QVariant &AValue);
    // Files the commands of a switch in the entry (the panel's first entry
    // when the runtime plays it).
    void MakeSwitchCommands(int ANewIndex, int AOldIndex, TStackPanelAniType AAniType, TInteractiveEntry *AEntry);
    TInteractiveEntry *MainEntry() const;
    TRange *PlayInterval() const { return FPlayInterval.get(); }
    void SetPlayInterval(TRange *AValue);

    // --- link dragging (ILinkDragStackPanel)
    QList<QRectF> ChildLaySniffRects() override;
    void BeginWhenSnifferLinkTarget() override;
    void EndWhenSnifferLinkTarget() override;
    void PreviewWithLinkDrag(int AIndex) override;
    void StopPreviewWithLinkDrag() override;

    // --- IAssistToolbarCom
    TBrimComAssistActionKinds AssistToolbar_GetKinds() override;
    void AssistToolbar_SetValue(TBrimComAssistActionKind AKind, const QVariant &AValue) override;
    QVariant AssistToolbar_GetValue(TBrimComAssistActionKind AKind) override;

    // --- ICompositeCom
    bool CanEditContentDirectly() override { return false; }
    bool CanTransToPopup() override { return true; }
    bool CanTransToMaster() override { return true; }

    // IContentPanelRefresh: undo brought items back or took them away.
    void Refresh() override;

    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;
    void SetColor(TAlphaColor AValue) override;
    void SetBorderColor(TAlphaColor AValue) override;
    TBrimComponent *DoFindTopInteractiveTargetCom(TBrimComponent *ASelCom, const QPointF &AbsolutePos) override;
    TBrimGroup *GetChildGroupIfIgnoreSelfEdit() override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

Q_SIGNALS:
    // The shown item changed in the preview (enclosed sliders listen).
    void PreviewItemIndexChanged(TBrimStackPanel *ASender);

protected:
    void InitializeCom() override;
    void InitInteractiveCmdsSupported() override;
    void DoStartInteraction() override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DoSetBorderVisible(bool AValue) override;
    void Resize() override;
    virtual void DoPreviewItemIndexChanged();
    // The items the panel counts (never more than it holds).
    int CountedItems() const;
    // Draws the item over the other items, keeping its place in the list.
    void RaiseItem(TBrimComponent *AItem);
    void ResizeItems();
    // The settings every item gets, new or loaded.
    virtual void PrepareItem(TBrimScrollView *AItem);

    std::unique_ptr<TRange> FPlayInterval;

private:
    int FItemIndex = 0;
    QPointer<TBrimComponent> FRelationCom;
    int FItemCount = 0;
    int FOldItemIndex = 0;
    bool FIsBeginSniffer = false;
    bool FAddStatus = false;
    QVariant FCurrentCmdParamValue = 0;
    TStackPanelAniType FAniType = spaNone;
};

// ---------------------------------------------------------------- image slider

class TBrimImageSlider : public TBrimStackPanel
{
    Q_OBJECT
    Q_PROPERTY(TRange *PlayInterval READ PlayInterval WRITE SetPlayInterval)
    Q_PROPERTY(UGlobalTypes::TImageSliderIndicatorType IndicatorType READ IndicatorType WRITE SetIndicatorType)
    Q_PROPERTY(quint32 IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)
    Q_PROPERTY(bool IsAutoPlay READ IsAutoPlay WRITE SetIsAutoPlay)
    Q_PROPERTY(UGlobalTypes::TImageSliderIndicatorDirection IndicatorDirection READ IndicatorDirection WRITE
                   SetIndicatorDirection)

public:
    inline static const QString BackgroundImageAlias = QStringLiteral("backgroundImage");
    // A stored interval below this would make the slider spin.
    static constexpr int MinPlayInterval = 1000;

    // The dots, chevrons and swipes over the slider in the preview.
    class TSliderIndicator : public TControl
    {
    public:
        static constexpr float DotSize = 16;
        static constexpr float DotPitch = 26;
        static constexpr float ChevronSide = 48;
        // A release this far from its press (horizontally) is a swipe.
        static constexpr float SwipeDistance = 20;

        explicit TSliderIndicator(TBrimImageSlider *ASlider);

        int Count() const { return FCount; }
        void SetCount(int AValue);
        int ItemIndex() const { return FItemIndex; }
        void SetItemIndex(int AValue);
        TImageSliderIndicatorType IndicatorType() const { return FIndicatorType; }
        void SetIndicatorType(TImageSliderIndicatorType AValue);
        TAlphaColor IndicatorColor() const { return FIndicatorColor; }
        void SetIndicatorColor(TAlphaColor AValue);
        TImageSliderIndicatorDirection IndicatorDirection() const { return FIndicatorDirection; }
        void SetIndicatorDirection(TImageSliderIndicatorDirection AValue);

        const std::vector<QRectF> &IndicatorRects() const { return FIndicatorRects; }
        QRectF BackRect() const { return FBackRect; }
        QRectF NextRect() const { return FNextRect; }
        bool IsShowLeftSkip() const { return FIsShowLeftSkip; }
        bool IsShowRightSkip() const { return FIsShowRightSkip; }
        bool CanGest() const { return FCanGest; }
        // Lays out the dots (and chevron areas) for the current size; the
        // paint does this too.
        void LayoutIndicators();
        // The picture of the indicator alone, at its size or a given one.
        QImage MakeScreenshotWithNotScenceScale();
        QImage MakeScreenshotScaleSize(const QSizeF &ASize);

        // The user picked an item (dot, chevron or swipe).
        std::function<void(int AIndex)> OnIndexChange;

        void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
        void MouseMove(TShiftState Shift, float X, float Y) override;
        void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
        void DoMouseLeave() override;

    protected:
        void Paint(TCanvas &Canvas) override;

    private:
        void DrawIndicators(TCanvas &Canvas);
        void DrawSkipArrows(TCanvas &Canvas);
        // Hands a press or release to what lies under the pointer.
        void PassOn(TMouseButton AButton, TShiftState AShift, const QPointF &APos, bool AIsDown);
        int DotAt(const QPointF &APos) const;

        TBrimImageSlider *FSlider;
        QRectF FBackRect;
        QRectF FNextRect;
        int FCount = 0;
        int FItemIndex = 0;
        std::vector<QRectF> FIndicatorRects;
        TImageSliderIndicatorType FIndicatorType = SiCircle;
        TAlphaColor FIndicatorColor = 0xFFFAFAFA;
        TImageSliderIndicatorDirection FIndicatorDirection = sidBottom;
        TStrokeBrush FStroke;
        bool FIsShowLeftSkip = false;
        bool FIsShowRightSkip = false;
        QPointF FDownPosition;
        bool FCanGest = false;
        bool FPressed = false;
        QPointer<TBrimComponent> FPassedTo;
    };

    using TBrimStackPanel::TBrimStackPanel;
    ~TBrimImageSlider() override;

    bool IsAutoPlay() const { return FIsAutoPlay; }
    void SetIsAutoPlay(bool AValue);
    TImageSliderIndicatorType IndicatorType() const { return FIndicatorType; }
    void SetIndicatorType(TImageSliderIndicatorType AValue);
    TAlphaColor IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(TAlphaColor AValue);
    TImageSliderIndicatorDirection IndicatorDirection() const { return FIndicatorDirection; }
    void SetIndicatorDirection(TImageSliderIndicatorDirection AValue);
    bool IsCanStart() const { return FIsCanStart; }
    TSliderIndicator *SliderIndicator() const { return FSliderIndicator; }

    // --- autoplay
    void Start();
    void Pause();
    void Stop();
    bool HasPlayTimer() const { return FPlayTimer != nullptr; }
    bool IsPlayTimerEnabled() const { return FPlayTimer && FPlayTimerEnabled; }
    // The timer's interval: the stored value, at least MinPlayInterval.
    int PlayTimerInterval() const;
    void PlayTimerTick();
    void SwitchTo(int AIndex);
    void IndicatorIndexChanged(int AIndex);

    // --- pictures
    TBrimScrollView *AppendItem() override;
    // Each file becomes the picture of an item, as one undo step.
    void AppendImage(const QStringList &AFiles);
    TBrimComponent *CreateBackgroundImage(TBrimScrollView *AItem, const QString &AFile);
    QList<TBrimComponent *> GetBackgroundImages() const;
    // The nearest stack panel around the slider (none at the page's top).
    TBrimStackPanel *FindEnclosingStackPanel() const;

    void doAfterNewComCreated() override;
    void doAfterInteractionFinish(bool IsByTerminate) override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void PrepareItem(TBrimScrollView *AItem) override;

private:
    void EnclosingItemChanged(TBrimStackPanel *APanel);
    void ItemComAdded(TBrimGroup *AGroup, const QList<TBrimComponent *> &AComs);
    void LayoutImage(TBrimComponent *AImage, TBrimScrollView *AItem);
    void WatchItem(TBrimScrollView *AItem);
    bool IsInsideShownItemOf(TBrimStackPanel *APanel) const;
    void ClearPageWorker();

    bool FIsAutoPlay = true;
    QPointer<TSliderIndicator> FSliderIndicator;
    std::unique_ptr<TBrimAniTimer> FPlayTimer;
    bool FPlayTimerEnabled = false;
    TImageSliderIndicatorType FIndicatorType = SiCircle;
    TAlphaColor FIndicatorColor = 0xFFFFFFFF;
    TImageSliderIndicatorDirection FIndicatorDirection = sidBottom;
    bool FIsCanStart = false;
    QMetaObject::Connection FEnclosingConnection;
    QList<QPointer<TBrimGroup>> FWatchedContents;
};
