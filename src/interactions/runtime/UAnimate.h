#pragma once
// Page transitions: TAniUtil plays a transition between two controls (the
// page shown and the page coming, or the two miniature pages of a picker
// tile) on the animation clock. TAniSelector is the picker of the page-link
// settings: a flow of tiles, one per offered transition, each previewing its
// transition in miniature while the mouse is over it.
#include "platform/PlatformControl.h"
#include "resources/UGlobalTypes.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TBrimFloatAni;
class TAniSelector;
class TAniSelectorItem;

using TBrimLinkAnimateTypes = QList<TBrimLinkAnimateType>;
using TAniSelectedChangeEvent = std::function<void(QObject *Sender, TAniSelectorItem *Item)>;

class TAniUtil
{
public:
    // Push and slide turn to the other side; the rest stays.
    static TBrimLinkAnimateType GetReverseAni(TBrimLinkAnimateType Ani);
    // The duration PlayPageAni gives a transition, in milliseconds.
    static int PageAniDuration(TBrimLinkAnimateType AniType);
    static void PlayPageAni(TBrimLinkAnimateType AniType, TControl *Current, TControl *Target);
    // Places the target and animates. With IsWait the call returns when the
    // transition has played, or when either control is destroyed.
    static void Play(TBrimLinkAnimateType AniType, TControl *Current, TControl *Target, int Duration, bool IsWait);
    // One animation of a control's property from its current value; earlier
    // animations of that property on the control stop first. Without waiting
    // the animation frees itself at its end and is answered; after waiting
    // it is freed and null is answered.
    static TBrimFloatAni *AnimateFloat(TControl *AControl, const QString &APropName, bool IsWait, double ADuration,
                                       double AStopValue);
    // The transition's length factor for the current control (fade by its
    // area, vertical moves on portrait pages).
    static double DurationFactor(TBrimLinkAnimateType AniType, const QSizeF &ACurrentSize);
};

class TAniSelectorItem : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
public:
    static constexpr QRgb TileColor = 0xFF41C7D6;
    static constexpr QRgb TargetColor = 0xFFFACF4E;
    static constexpr QRgb SelectedColor = 0xFF1E828C;
    static constexpr int PreviewDuration = 500;

    explicit TAniSelectorItem(TAniSelector *ASelector);
    ~TAniSelectorItem() override;

    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    TBrimLinkAnimateType AniType() const { return FAniType; }
    void SetAniType(TBrimLinkAnimateType AValue) { FAniType = AValue; }
    TAniSelector *Selector() const { return FSelector; }
    // The miniature pages (not in any scene; the tile paints them).
    TControl *Current() const { return FCurrent.get(); }
    TControl *Target() const { return FTarget.get(); }
    bool IsPreviewing() const { return FPreviewing; }
    QRgb FillColor() const { return FFill; }
    QRgb CurrentColor() const { return FCurrentFill; }
    QRgb TargetFillColor() const { return FTargetFill; }
    // The pictures of the tile and of the two pages.
    void SetImages(const QImage &AImage);
    const QImage &Img() const { return FImg; }

    void StartPreview();
    void StopPreview();

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void ResetPages();

    TAniSelector *FSelector;
    TBrimLinkAnimateType FAniType = AmNone;
    bool FSelected = false;
    bool FPreviewing = false;
    QRgb FFill = TileColor;
    QRgb FCurrentFill = TileColor;
    QRgb FTargetFill = TargetColor;
    QImage FImg;
    QImage FCurrentImg;
    QImage FTargetImg;
    std::unique_ptr<TControl> FCurrent;
    std::unique_ptr<TControl> FTarget;
};

class TAniSelector : public QWidget
{
    Q_OBJECT
public:
    explicit TAniSelector(QWidget *AOwner = nullptr);

    TBrimLinkAnimateType AniType() const { return FAniType; }
    // Selects the tile of that type, when there is one.
    void SetAniType(TBrimLinkAnimateType AValue);
    const TBrimLinkAnimateTypes &Data() const { return FData; }
    // One tile per offered type, in a fixed order with "none" last; the iris
    // is never offered.
    void SetData(const TBrimLinkAnimateTypes &AValue);
    const QList<TAniSelectorItem *> &Items() const { return FItems; }
    TAniSelectorItem *SelItem() const { return FSelItem; }
    TAniSelectorItem *ItemOf(TBrimLinkAnimateType AType) const;
    void SetGaps(int AHorizontal, int AVertical);
    // The key of a type's tile picture ("pushLeft" … "none").
    static QString PictureKey(TBrimLinkAnimateType AType);
    static QImage TilePicture(TBrimLinkAnimateType AType, const QSize &ASize);

    TAniSelectedChangeEvent OnItemSelectedChange;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int AWidth) const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    friend class TAniSelectorItem;
    int LayoutTiles(int AWidth, bool AApply) const;

    TBrimLinkAnimateType FAniType = AmNone;
    TBrimLinkAnimateTypes FData;
    QList<TAniSelectorItem *> FItems;
    TAniSelectorItem *FSelItem = nullptr;
    int FHGap = 10;
    int FVGap = 10;
};
