/*
 * Plays the transition between two pages, and offers small tiles from which a transition is
 * picked. TAniUtil::Play places both controls, then AnimateFloat moves one property over time,
 * returning at once or waiting on the animation clock. A tile previews its type by running Play on
 * two controls of its own: their change signals repaint the tile, and paintEvent draws them where
 * they currently stand. Selecting a tile updates the selector, deselects the other tiles and then
 * calls the selector's handler. SetData builds the tiles, so it has to come before SetAniType if a
 * tile is to be marked.
 */
#include "interactions/runtime/UAnimate.h"

#include "interactions/UBrimAniClock.h"
#include "interactions/UBrimInteractiveTypes.h"
#include "talvik/TalvikLogger.h"
#include "libs/vxlib/USysUtils.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

// Resources of a static library are registered by hand; the call must be
// made outside any namespace.
static void InitAniTileResources()
{
    static bool done = false;
    if (!done) {
        BRIM_INIT_RESOURCE(AniSelectorRes);
        done = true;
    }
}

namespace {

// Waits for the animation while both controls live; the wait passes time on
// the animation clock.
void WaitForAnimation(const QPointer<TBrimFloatAni> &AAni, const QPointer<TControl> &AFirst,
                      const QPointer<TControl> &ASecond, bool AHasSecond)
{
    // The pointers are tested again after each slice, since a control or the animation may be
    // destroyed during the wait. AHasSecond tells a second control that was never given from one
    // that has died; without it, a single-control wait would end at once.
    while (AAni && AAni->Running() && AFirst && (!AHasSecond || ASecond))
        AniClock().WaitSlice();
}

void LogPlayError(const char *AWhere, const QString &AText)
{
    TLogger::GetInstance()->Error(QStringLiteral("%1: %2").arg(QLatin1String(AWhere), AText));
}

} // namespace

// ====================================================================== TAniUtil

TBrimLinkAnimateType TAniUtil::GetReverseAni(TBrimLinkAnimateType Ani)
{
    switch (Ani) {
    case AmPushLeft:
        return AmPushRight;
    case AmPushRight:
        return AmPushLeft;
    case AmPushUp:
        return AmPushDown;
    case AmPushDown:
        return AmPushUp;
    case AmSlideLeft:
        return AmSlideRight;
    case AmSlideRight:
        return AmSlideLeft;
    case AmSlideUp:
        return AmSlideDown;
    case AmSlideDown:
        return AmSlideUp;
    default:
        return Ani;
    }
}

int TAniUtil::PageAniDuration(TBrimLinkAnimateType AniType)
{
    switch (AniType) {
    case AmPushUp:
    case AmPushDown:
    case AmSlideUp:
    case AmSlideDown:
        return 180;
    case AmFade:
        return 120;
    case AmPushLeft:
    case AmPushRight:
    case AmSlideLeft:
    case AmSlideRight:
    case AmIris:
        return 280;
    default:
        return 0;
    }
}

void TAniUtil::PlayPageAni(TBrimLinkAnimateType AniType, TControl *Current, TControl *Target)
{
    Play(AniType, Current, Target, PageAniDuration(AniType), false);
}

// Vertical moves take longer on a portrait page, and a square counts as portrait because the test
// is strict. A fade goes by area: 100 by 100 still gives 1.0, 500 by 500 gives 1.5, and anything
// larger 2.0.
double TAniUtil::DurationFactor(TBrimLinkAnimateType AniType, const QSizeF &ACurrentSize)
{
    const bool landscape = ACurrentSize.height() < ACurrentSize.width();
    switch (AniType) {
    case AmSlideUp:
    case AmSlideDown:
    case AmPushUp:
    case AmPushDown:
        return landscape ? 1.0 : 1.5;
    case AmFade: {
        const double area = ACurrentSize.width() * ACurrentSize.height();
        if (area <= 10000)
            return 1.0;
        return area <= 250000 ? 1.5 : 2.0;
    }
    default:
        return 1.0;
    }
}

// ADuration is in seconds. Without waiting, the result is an animation that deletes itself on
// finishing, so a caller that keeps the pointer needs a QPointer. With waiting, the animation is
// gone on return and the result is null.
TBrimFloatAni *TAniUtil::AnimateFloat(TControl *AControl, const QString &APropName, bool IsWait, double ADuration,
                                      double AStopValue)
{
    if (!AControl)
        return nullptr;
    // A second transition on the control takes the property over from
    // where the control has just been placed.
    for (TBrimFloatAni *old : AControl->findChildren<TBrimFloatAni *>(QString(), Qt::FindDirectChildrenOnly))
        if (old->Running() && old->PropertyName.compare(APropName, Qt::CaseInsensitive) == 0)
            old->Stop(false);
    auto *ani = new TBrimFloatAni(AControl);
    ani->SetTarget(AControl);
    ani->Duration = ADuration;
    ani->PropertyName = APropName;
    ani->StartFromCurrent = true;
    ani->StopValue = AStopValue;
    if (!IsWait) {
        // The animation itself calls this handler, so it must not be deleted on the spot. Setting
        // the handler before Start covers an animation that ends immediately.
        ani->OnFinish = [](TBrimFloatAni *ASender) { ASender->deleteLater(); };
        ani->Start();
        return ani;
    }
    QPointer<TBrimFloatAni> guard = ani;
    QPointer<TControl> control = AControl;
    ani->Start();
    WaitForAnimation(guard, control, nullptr, false);
    // If the control died during the wait, its child animation went with it; the guard is then
    // null and the delete does nothing.
    delete guard.data();
    return nullptr;
}

void TAniUtil::Play(TBrimLinkAnimateType AniType, TControl *Current, TControl *Target, int Duration, bool IsWait)
{
    if (!Current || !Target)
        return;
    try {
        const QSizeF cur = Current->Size();
        const QSizeF tgt = Target->Size();
        // Milliseconds become seconds here. AmPushUp through PlayPageAni on a 400 by 800 page
        // gives 180 / 1000 * 1.5 = 0.27.
        const double t = Duration / 1000.0 * DurationFactor(AniType, cur);
        Current->SetPosition(QPointF(0, 0));
        // Has to come before the animation starts, because AnimateFloat starts from the control's
        // current value.
        auto place = [&](double AX, double AY) {
            Target->SetPosition(QPointF(AX, AY));
            Target->BringToFront();
        };
        QPointer<TControl> current = Current;
        QPointer<TControl> target = Target;
        // The animation waited for, started last.
        auto run = [&](TControl *AControl, const char *AProp, double AStop) {
            TBrimFloatAni *ani = AnimateFloat(AControl, QString::fromLatin1(AProp), false, t, AStop);
            if (!IsWait || !ani)
                return;
            // Either control may be gone when this returns, so the cases below touch neither of
            // them after run.
            WaitForAnimation(ani, current, target, true);
        };
        // Both pages move for the same time, and only the current page's animation, started
        // second, is waited for. With pages 400 wide, AmPushLeft puts the target at x = 400 and
        // moves it to 0 while the current page goes from 0 to -400.
        auto push = [&](const char *AProp, double ATargetStop, double ACurrentStop) {
            AnimateFloat(Target, QString::fromLatin1(AProp), false, t, ATargetStop);
            run(Current, AProp, ACurrentStop);
        };
        switch (AniType) {
        case AmSlideLeft:
            place(cur.width(), 0);
            run(Target, "Position.X", 0);
            break;
        case AmSlideRight:
            // Uses the target's own width, so its right edge starts at x = 0 even when the pages
            // differ in size.
            place(-tgt.width(), 0);
            run(Target, "Position.X", 0);
            break;
        case AmSlideUp:
            place(0, cur.height());
            run(Target, "Position.Y", 0);
            break;
        case AmSlideDown:
            place(0, -tgt.height());
            run(Target, "Position.Y", 0);
            break;
        case AmPushLeft:
            place(cur.width(), 0);
            push("Position.X", 0, -cur.width());
            break;
        case AmPushRight:
            place(-tgt.width(), 0);
            push("Position.X", 0, cur.width());
            break;
        case AmPushUp:
            place(0, cur.height());
            push("Position.Y", 0, -cur.height());
            break;
        case AmPushDown:
            place(0, -tgt.height());
            push("Position.Y", 0, cur.height());
            break;
        case AmFade:
            place(0, 0);
            Target->SetOpacity(0);
            run(Target, "Opacity", 1);
            break;
        default:
            place(0, 0);
            break;
        }
    } catch (const std::exception &e) {
        LogPlayError("TAniUtil.Play", QString::fromUtf8(e.what()));
    }
}

// ====================================================================== tiles

TAniSelectorItem::TAniSelectorItem(TAniSelector *ASelector)
    : QWidget(ASelector), FSelector(ASelector), FCurrent(std::make_unique<TControl>()),
      FTarget(std::make_unique<TControl>())
{
    setFixedSize(20, 20);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    for (TControl *page : {FCurrent.get(), FTarget.get()}) {
        page->SetHitTest(false);
        page->SetVisible(false);
        // The tile draws the pages itself in paintEvent, so their changes have to ask it for a
        // repaint.
        for (auto signal : {&QGraphicsObject::xChanged, &QGraphicsObject::yChanged, &QGraphicsObject::opacityChanged})
            connect(page, signal, this, qOverload<>(&QWidget::update));
    }
    ResetPages();
}

TAniSelectorItem::~TAniSelectorItem()
{
    // Animations of the pages go with them; none may report to the tile.
    for (TControl *page : {FCurrent.get(), FTarget.get()})
        for (TBrimFloatAni *a : page->findChildren<TBrimFloatAni *>())
            a->OnFinish = nullptr;
}

void TAniSelectorItem::SetImages(const QImage &AImage)
{
    FImg = AImage;
    FCurrentImg = AImage;
    FTargetImg = AImage;
    update();
}

// Rest position: the current page fills the tile and the target waits just beyond its right edge.
// Opacity is reset too, since a fade cut short leaves the target partly transparent.
void TAniSelectorItem::ResetPages()
{
    FCurrent->SetSize(width(), height());
    FTarget->SetSize(width(), height());
    FCurrent->SetPosition(QPointF(0, 0));
    FTarget->SetPosition(QPointF(width(), 0));
    FCurrent->SetOpacity(1);
    FTarget->SetOpacity(1);
}

void TAniSelectorItem::resizeEvent(QResizeEvent *)
{
    if (!FPreviewing)
        ResetPages();
}

void TAniSelectorItem::StartPreview()
{
    // Stays set after the animation has ended, so the target page remains in view until the mouse
    // leaves.
    FPreviewing = true;
    FCurrent->SetVisible(true);
    FTarget->SetVisible(true);
    TAniUtil::Play(FAniType, FCurrent.get(), FTarget.get(), PreviewDuration, false);
    update();
}

void TAniSelectorItem::StopPreview()
{
    FPreviewing = false;
    for (TControl *page : {FCurrent.get(), FTarget.get()}) {
        page->SetVisible(false);
        // Running animations are ended before ResetPages, or they would move the pages away from
        // their rest position again.
        for (TBrimFloatAni *a : page->findChildren<TBrimFloatAni *>())
            if (a->Running())
                a->Ternimate();
    }
    ResetPages();
    update();
}

void TAniSelectorItem::enterEvent(QEnterEvent *)
{
    StartPreview();
}

void TAniSelectorItem::leaveEvent(QEvent *)
{
    StopPreview();
}

void TAniSelectorItem::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() == Qt::LeftButton)
        SetSelected(true);
}

void TAniSelectorItem::SetSelected(bool AValue)
{
    // Without a change no handler is called, so clicking the selected tile again does nothing.
    if (AValue == FSelected)
        return;
    FSelected = AValue;
    if (AValue) {
        FFill = FCurrentFill = FTargetFill = SelectedColor;
        if (FSelector) {
            // The selector already points to this tile when the others are deselected. They take
            // the branch below, which neither changes the selector nor calls its handler.
            FSelector->FSelItem = this;
            FSelector->FAniType = FAniType;
            for (TAniSelectorItem *other : FSelector->Items())
                if (other != this)
                    other->SetSelected(false);
        }
        update();
        // Comes last, so the handler finds the selection complete. It also runs when SetAniType
        // selects the tile, not just on a click.
        if (FSelector && FSelector->OnItemSelectedChange)
            FSelector->OnItemSelectedChange(FSelector, this);
        return;
    }
    FFill = TileColor;
    FCurrentFill = TileColor;
    FTargetFill = TargetColor;
    update();
}

void TAniSelectorItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    p.fillRect(box, QColor::fromRgba(FFill));
    auto centred = [&](const QImage &AImage, const QRectF &AIn) {
        if (AImage.isNull())
            return;
        // The picture takes 70% of the rectangle in its own proportions: in a 20 by 20 tile, a
        // square one becomes 14 by 14 at offset 3.
        const QSizeF s = AImage.size().scaled(AIn.size().toSize() * 0.7, Qt::KeepAspectRatio);
        p.drawImage(QRectF(AIn.center() - QPointF(s.width() / 2, s.height() / 2), s), AImage);
    };
    if (!FPreviewing) {
        centred(FImg, box);
        return;
    }
    p.setClipRect(box);
    // The target page is in front.
    const std::pair<TControl *, std::pair<QRgb, const QImage *>> pages[] = {
        {FCurrent.get(), {FCurrentFill, &FCurrentImg}}, {FTarget.get(), {FTargetFill, &FTargetImg}}};
    for (const auto &[page, look] : pages) {
        if (!page->Visible())
            continue;
        p.setOpacity(page->Opacity());
        const QRectF r(page->Position(), page->Size());
        p.fillRect(r, QColor::fromRgba(look.first));
        centred(*look.second, r);
    }
}

// ====================================================================== selector

TAniSelector::TAniSelector(QWidget *AOwner) : QWidget(AOwner)
{
    InitAniTileResources();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TAniSelector::SetGaps(int AHorizontal, int AVertical)
{
    FHGap = AHorizontal;
    FVGap = AVertical;
    LayoutTiles(width(), true);
    updateGeometry();
}

// The keys are file names in the tile resources, so they must match the SVG files. A type without
// a case here shares the picture for none.
QString TAniSelector::PictureKey(TBrimLinkAnimateType AType)
{
    switch (AType) {
    case AmPushLeft:
        return QStringLiteral("pushLeft");
    case AmPushRight:
        return QStringLiteral("pushRight");
    case AmPushUp:
        return QStringLiteral("pushUp");
    case AmPushDown:
        return QStringLiteral("pushDown");
    case AmSlideLeft:
        return QStringLiteral("left");
    case AmSlideRight:
        return QStringLiteral("right");
    case AmSlideUp:
        return QStringLiteral("up");
    case AmSlideDown:
        return QStringLiteral("down");
    case AmFade:
        return QStringLiteral("fade");
    default:
        return QStringLiteral("none");
    }
}

QImage TAniSelector::TilePicture(TBrimLinkAnimateType AType, const QSize &ASize)
{
    InitAniTileResources();
    QSvgRenderer svg(QStringLiteral(":/anitiles/%1.svg").arg(PictureKey(AType)));
    if (!svg.isValid())
        return QImage();
    // Twice the asked size, so a 20 by 20 tile gets 40 by 40 pixels, which paintEvent scales down.
    // A new QImage has undefined pixels, hence the fill before drawing.
    QImage image(ASize * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    svg.render(&p);
    return image;
}

// Afterwards no tile is selected, while FAniType keeps its value; a caller who wants that type
// marked must call SetAniType again.
void TAniSelector::SetData(const TBrimLinkAnimateTypes &AValue)
{
    for (TAniSelectorItem *item : std::as_const(FItems))
        delete item;
    FItems.clear();
    FSelItem = nullptr;
    FData = AValue;
    // Tiles follow this table, whatever order the set has. A type that is not in it gets no tile.
    static const TBrimLinkAnimateType order[] = {AmPushLeft,  AmPushRight, AmPushUp,    AmPushDown, AmSlideLeft,
                                                 AmSlideRight, AmSlideUp,  AmSlideDown, AmFade,     AmNone};
    for (TBrimLinkAnimateType type : order) {
        if (!AValue.contains(type))
            continue;
        auto *item = new TAniSelectorItem(this);
        item->SetAniType(type);
        item->SetImages(TilePicture(type, item->size()));
        // A child added to a widget that is already on screen stays hidden until it is shown.
        item->show();
        FItems << item;
    }
    LayoutTiles(width(), true);
    updateGeometry();
}

// The value is stored even when no tile has that type; no handler is called then.
void TAniSelector::SetAniType(TBrimLinkAnimateType AValue)
{
    FAniType = AValue;
    if (TAniSelectorItem *item = ItemOf(AValue))
        item->SetSelected(true);
}

TAniSelectorItem *TAniSelector::ItemOf(TBrimLinkAnimateType AType) const
{
    for (TAniSelectorItem *item : FItems)
        if (item->AniType() == AType)
            return item;
    return nullptr;
}

// Places the tiles, or with AApply false only measures the height they need. Four 20-pixel tiles
// with gaps of 4 in a width of 70 stand at x = 0, 24 and 48; the fourth would end at 92, so it
// goes to x = 0, y = 24, and the height is 44.
int TAniSelector::LayoutTiles(int AWidth, bool AApply) const
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (TAniSelectorItem *item : FItems) {
        const QSize s = item->size();
        // The test for x > 0 keeps a tile wider than the row from wrapping at the row's start,
        // which would shift it down by a gap.
        if (x > 0 && x + s.width() > AWidth) {
            x = 0;
            y += rowHeight + FVGap;
            rowHeight = 0;
        }
        if (AApply)
            item->move(x, y);
        x += s.width() + FHGap;
        rowHeight = std::max(rowHeight, s.height());
    }
    return FItems.isEmpty() ? 0 : y + rowHeight;
}

void TAniSelector::resizeEvent(QResizeEvent *)
{
    LayoutTiles(width(), true);
}

int TAniSelector::heightForWidth(int AWidth) const
{
    return LayoutTiles(AWidth, false);
}

QSize TAniSelector::sizeHint() const
{
    int w = 0;
    for (TAniSelectorItem *item : FItems)
        w += item->width() + FHGap;
    // The width fits one unbroken row without the last gap: ten tiles with gaps of 4 give 240 - 4
    // = 236. An empty list would go negative, hence the lower limit of 0.
    return QSize(std::max(0, w - FHGap), LayoutTiles(std::max(width(), 20), false));
}
