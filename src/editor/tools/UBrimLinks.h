#pragma once
// Link points: the small handle of one page link that the user drags onto a
// page or a component to set the link's target, the bar the page editor
// places beside a link area to carry it, and the panel that shows a link
// target page's thumbnail.
#include "platform/PlatformControl.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QString>

#include <functional>

class TBrimComponent;
class TBrimLink;
class TInteractiveEntry;
class TBrimPage;

using TLinkDragMouseEvent =
    std::function<void(QObject *Sender, TMouseButton Button, TShiftState Shift, float X, float Y)>;
using TLinkDragNotifyEvent = std::function<void(QObject *Sender)>;
using TSkipToTargetPageEvent =
    std::function<void(QObject *Sender, const QString &AComID, const QString &ATargetPageID)>;

// The link point of one page link and the interaction entry of the same index.
// Links and entries belong to their component: the button answers them only
// while the component still holds them (the component list may be rebuilt
// by an undo while the button lives).
class TBrimLinkDragButton : public TControl
{
    Q_OBJECT

public:
    static constexpr float DefaultSize = 13;

    explicit TBrimLinkDragButton(TControl *AOwner);

    // The component whose link and entry the button stands for; without it
    // the link and entry are taken as they are.
    TBrimComponent *SourceCom() const;
    void SetSourceCom(TBrimComponent *ACom);
    TBrimLink *Link() const;
    void SetLink(TBrimLink *AValue) { FLink = AValue; Repaint(); }
    TInteractiveEntry *Entry() const;
    void SetEntry(TInteractiveEntry *AValue) { FEntry = AValue; Repaint(); }

    bool IsDragToPageAllowed() const { return FIsDragToPageAllowed; }
    void SetIsDragToPageAllowed(bool AValue) { FIsDragToPageAllowed = AValue; }
    bool IsDragToComAllowed() const { return FIsDragToComAllowed; }
    void SetIsDragToComAllowed(bool AValue) { FIsDragToComAllowed = AValue; }
    bool IsHovered() const { return FIsHovered; }
    // A hover hint shown once the pointer has rested ADelay ms on the button.
    void SetHoverHint(const QString &AText, int ADelay);
    const QString &HoverHint() const { return FHoverHint; }
    const QTimer &HoverHintTimer() const { return FHoverHintTimer; }

    TLinkDragMouseEvent OnDragMouseDown;
    TLinkDragNotifyEvent OnDragMouseEnter;
    TLinkDragNotifyEvent OnDragMouseLeave;

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;

    // The button painted at its own size, or enlarged by a factor.
    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(float AScale);

protected:
    void Paint(TCanvas &Canvas) override;

private:
    QPointer<TBrimComponent> FSourceCom;
    bool FHasSourceCom = false;
    TBrimLink *FLink = nullptr;
    TInteractiveEntry *FEntry = nullptr;
    bool FIsDragToPageAllowed = true;
    bool FIsDragToComAllowed = true;
    bool FIsHovered = false;
    QString FHoverHint;
    QTimer FHoverHintTimer;
    void ShowHoverHint();
    TStrokeBrush FStroke;
    TStrokeBrush FInnerStroke;
    TBrush FFill;
};

// Carries one drag button beside a link area of the selected component; it
// paints nothing itself.
class TBrimLinkDragButtonBar : public TControl
{
    Q_OBJECT

public:
    // The two flags are kept for callers and change nothing.
    TBrimLinkDragButtonBar(TControl *AOwner, bool AIsCreateBar, bool AIsCreateGoBackButton, TBrimPage *ACurrentPage);

    TBrimLink *Link() const { return FDragBtn->Link(); }
    void SetLink(TBrimLink *AValue) { FDragBtn->SetLink(AValue); }
    TInteractiveEntry *InteractiveEntry() const { return FDragBtn->Entry(); }
    void SetInteractiveEntry(TInteractiveEntry *AValue) { FDragBtn->SetEntry(AValue); }
    void SetSourceCom(TBrimComponent *ACom) { FDragBtn->SetSourceCom(ACom); }
    TBrimPage *CurrentPage() const { return FCurrentPage; }
    bool IsCanShow() const { return FIsCanShow; }
    void SetIsCanShow(bool AValue) { FIsCanShow = AValue; }
    bool IsVertLayout() const { return FIsVertLayout; }
    void SetIsVertLayout(bool AValue) { FIsVertLayout = AValue; }
    TBrimLinkDragButton *DragBtn() const { return FDragBtn; }
    // The page editor passes 1 / zoom so the handle keeps its screen size.
    void SetScale(float Sx, float Sy) { TControl::SetScale(QPointF(Sx, Sy)); }

    TLinkDragNotifyEvent OnDragMouseLeave;

    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(float AScale);

private:
    TBrimPage *FCurrentPage;
    TBrimLinkDragButton *FDragBtn;
    bool FIsCanShow = true;
    bool FIsVertLayout = false;
};

// The thumbnail and title of a link's target page; a click asks to open it.
class TBrimLinkTargetPageThumbPanel : public TControl
{
    Q_OBJECT

public:
    explicit TBrimLinkTargetPageThumbPanel(TControl *AOwner);

    TBrimPage *TargetPage() const { return FTargetPage; }
    // Pos is in the panel's parent's coordinates.
    void ShowThumb(TBrimPage *ATargetPage, const QPointF &APos);
    void HideThumb() { SetVisible(false); }
    const QImage &ThumbImage() const { return FThumbImage; }
    QString Label() const { return FLabel; }

    TSkipToTargetPageEvent OnSkip;

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void Click() override;
    // The picture goes when the pointer leaves it.
    void DoMouseLeave() override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TBrimPage *FTargetPage = nullptr;
    QImage FThumbImage;
    QString FLabel;
};

// Paints a control and its children into a picture of its size times a scale.
QImage PaintControlToImage(TControl *AControl, float AScale);
