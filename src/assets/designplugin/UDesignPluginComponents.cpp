/*
 * Builds the widgets of a design resource panel: a side bar to pick the kind of resource, and
 * titled sections holding tiles for colours, pictures and components or full-width rows for font
 * styles. Data comes in as raw pointers: the panel makes one section per section record, the
 * section gets a matching control from CreateResourceControl, and SetData fills it. Clicks travel
 * back from control to section to panel through callbacks looked up at click time. Building does
 * not lay anything out; the panel's Measure must follow, as it sizes the sections and shows their
 * controls. Picture files arrive asynchronously from the image cache, and bitmaps are decoded when
 * in view and can be dropped again outside it.
 */
#include "assets/designplugin/UDesignPluginComponents.h"

#include "assets/designplugin/UDesignSystemPluginManager.h"
#include "assets/designsystem/UDesignResourceCache.h"
#include "assets/designsystem/UDesignSystemUtils.h"
#include "assets/designsystem/UResDownloader.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxcoms/UBrimForm.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UBrimLanguage.h"

#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSvgRenderer>
#include <QToolButton>

#include <cmath>

namespace {

// Upper bound, in megabytes, on what QImageReader may allocate for one tile. A picture that would
// need more fails to decode, and its tile then stays without a picture.
constexpr int KDesignTileAllocMB = 128;

// fromRgba keeps the alpha byte, which the plain QColor constructor from an integer would ignore.
QColor DesignColor(TAlphaColor AColor) { return QColor::fromRgba(AColor); }

// Brings the enclosing panel frame to the front.
void DesignRaiseFrame(QWidget *AControl)
{
    // Matches by class name through the meta-object, so the frame's type need not be known here.
    // The walk starts at the control itself and stops at the nearest match; without one nothing
    // happens.
    for (QWidget *w = AControl; w; w = w->parentWidget())
        if (w->inherits("TFrameDesign")) {
            w->raise();
            return;
        }
}

QString DesignElided(const QFontMetrics &AMetrics, const QString &AText, int AWidth)
{
    // Narrow widgets can make the computed width negative, so it is clamped to 0 before eliding.
    return AMetrics.elidedText(AText, Qt::ElideRight, std::max(0, AWidth));
}

} // namespace

// Draws a named line icon inside ARect without needing image files. An unknown name draws nothing,
// and the painter's state is restored, so callers may go on with their own pen, brush and font.
void PaintDesignGlyph(QPainter &p, const QString &AName, const QRectF &ARect, const QColor &AColor)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(AColor, 1.5);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The 2 pixel inset leaves room for the 1.5 pixel pen. A 16 by 16 icon is thus drawn in 12 by
    // 12, which is also the pixel size of the letter glyphs.
    const QRectF r = ARect.adjusted(2, 2, -2, -2);
    const QPointF c = r.center();
    if (AName == QLatin1String("plus")) {
        p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
        p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
    } else if (AName == QLatin1String("design_color_border")) {
        p.drawRect(r.adjusted(1, 1, -1, -1));
    } else if (AName == QLatin1String("design_color_text")) {
        QFont f = p.font();
        f.setPixelSize(int(r.height()));
        f.setBold(true);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("T"));
    } else if (AName == QLatin1String("design_color_fill")) {
        p.setBrush(AColor);
        p.drawRect(r.adjusted(1, 1, -1, -1));
    } else if (AName == QLatin1String("design_type_logo")) {
        p.drawEllipse(r);
        p.drawEllipse(r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4));
    } else if (AName == QLatin1String("design_type_color")) {
        p.drawEllipse(r);
        p.setBrush(AColor);
        // Qt counts pie angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 90 and spanning 180 degrees fills the left half of the circle.
        p.drawPie(r, 90 * 16, 180 * 16);
    } else if (AName == QLatin1String("design_type_icon")) {
        QPainterPath star;
        // Ten points 36 degrees apart, starting at the top, alternate between the full radius and
        // 0.4 of it, which gives a five-pointed star. The sine is subtracted because y grows
        // downwards on screen.
        for (int i = 0; i < 10; ++i) {
            const double radius = (i % 2 ? 0.4 : 1.0) * r.width() / 2;
            const double a = M_PI / 2 + i * M_PI / 5;
            const QPointF pt(c.x() + radius * std::cos(a), c.y() - radius * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
    } else if (AName == QLatin1String("design_type_image")) {
        p.drawRect(r);
        p.drawPolyline(QPolygonF({QPointF(r.left(), r.bottom() - 2), QPointF(c.x() - 1, c.y()),
                                  QPointF(r.right(), r.bottom() - 1)}));
    } else if (AName == QLatin1String("design_type_fontstyle")) {
        QFont f = p.font();
        f.setPixelSize(int(r.height()));
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Aa"));
    } else if (AName == QLatin1String("design_type_component")) {
        // Four squares, one in each corner: in a 12 pixel area each side is 12 / 2 - 1 = 5,
        // leaving a 2 pixel gap between them.
        const double h = r.width() / 2 - 1;
        p.drawRect(QRectF(r.left(), r.top(), h, h));
        p.drawRect(QRectF(r.right() - h, r.top(), h, h));
        p.drawRect(QRectF(r.left(), r.bottom() - h, h, h));
        p.drawRect(QRectF(r.right() - h, r.bottom() - h, h, h));
    }
    p.restore();
}

// ---------------------------------------------------------------- TCustomResource

TCustomResource::TCustomResource(QWidget *AParent) : QWidget(AParent)
{
    // A control stays hidden until TSection::MeasureSize places and shows it, so it never flashes
    // at an unplaced position.
    hide();
}

// Binds the control to its record and keeps the raw pointer, which clicks and drags hand out
// later, so the record must stay alive as long as the control uses it. The name and id are set
// before DoSetData because the overrides read them. Null clears both.
void TCustomResource::SetData(TResDataBase *AData)
{
    FData = AData;
    FResID = AData ? AData->ResID() : QString();
    FResName = AData ? AData->ResName() : QString();
    setObjectName(QStringLiteral("Res_") + FResID);
    DoSetData(AData);
}

void TCustomResource::SetResName(const QString &Value)
{
    FResName = Value;
    update();
}

// By default the drag picture is a rendering of the widget as it looks now; image tiles replace it
// with their picture alone.
QImage TCustomResource::MakeDragBitmap()
{
    return grab().toImage();
}

void TCustomResource::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    // A press only arms the control. The move handler may turn it into a drag, and the release
    // handler decides whether it was a click.
    FPressed = true;
    FDragging = false;
    FPressPos = e->position().toPoint();
    // Draggable controls show the page's top layer for the length of the press; the release
    // handler hides it again. There may be no page worker, in which case this step is skipped.
    if (FIsSupportDrag)
        if (TBrimPageWorker *w = TDesignSystemPluginManager::I().PageWorker())
            w->ShowTopLayer();
    DesignRaiseFrame(this);
}

void TCustomResource::mouseMoveEvent(QMouseEvent *e)
{
    QWidget::mouseMoveEvent(e);
    if (!FPressed || FDragging || !FIsSupportDrag || !(e->buttons() & Qt::LeftButton))
        return;
    // Small jitters must not become drags. The distance is the sum of both axes: a move by 2 and 1
    // gives 3 and is ignored, one by 2 and 2 gives 4 and starts the drag.
    if ((e->position().toPoint() - FPressPos).manhattanLength() < 4)
        return;
    // The main form runs the drag if it is a TBrimForm, else the window holding this control. With
    // neither there is no drag, and the press can still end as a click.
    auto *form = qobject_cast<TBrimForm *>(GetMainForm());
    if (!form)
        form = qobject_cast<TBrimForm *>(window());
    if (!form)
        return;
    // Set before the drag begins, so that further moves do not start a second one and the release
    // is not taken for a click.
    FDragging = true;
    const QImage bitmap = MakeDragBitmap();
    // The offset is minus half the bitmap's size, for example -40 and -30 for one of 80 by 60.
    form->SetDragThumbOffset(-QPointF(bitmap.width() / 2.0, bitmap.height() / 2.0));
    form->FMBeginDragDrop(this, bitmap, 1, e->globalPosition());
}

void TCustomResource::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    // Worked out before the flags are reset, since it depends on them. A click needs an armed
    // press, no drag, and a release still inside the control, so sliding off cancels it.
    const bool click = FPressed && !FDragging && rect().contains(e->position().toPoint());
    FPressed = false;
    FDragging = false;
    if (FIsSupportDrag)
        if (TBrimPageWorker *w = TDesignSystemPluginManager::I().PageWorker())
            w->HideTopLayer();
    // The callback runs last, after the state is reset and the top layer hidden, and no member is
    // touched once it returns.
    if (click && FIsSupportApplyWhenClick && OnApplyRes)
        OnApplyRes(FData, GetApplyPropName());
}

// Tells a drop target which record is being dragged. The result is null when the source is null,
// is not a resource control, or does not support dragging.
TResDataBase *DesignResOfDragSource(QObject *ASource)
{
    auto *res = qobject_cast<TCustomResource *>(ASource);
    return res && res->IsSupportDrag() ? res->Data() : nullptr;
}

// ---------------------------------------------------------------- tiles

TTileResourceBase::TTileResourceBase(QWidget *AParent) : TCustomResource(AParent)
{
    resize(TileWidth, TileHeight);
}

void TTileResourceBase::MeasureSize() { resize(TileWidth, TileHeight); }

// The tooltip comes from FResName, so an override that changes the name must do so before calling
// this.
void TTileResourceBase::DoSetData(TResDataBase *AData)
{
    Q_UNUSED(AData)
    setToolTip(FResName);
}

void TTileResourceBase::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect content = ContentRect();
    // A fill of 0 means no background is painted, so the widget's own shows through.
    if (FContentFill)
        p.fillRect(content, DesignColor(FContentFill));
    // The subclass draws between the background and the border, so the border lies on top of its
    // content. The pens are set afresh afterwards because the subclass may have changed them.
    PaintContent(p);
    p.setPen(QColor(0xFFDDDEDB));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(content).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QColor(0xFF1B1B1B));
    const QRect title(5, height() - 24, width() - 10, 20);
    p.drawText(title, Qt::AlignCenter, DesignElided(p.fontMetrics(), FResName, title.width()));
}

TColorResource::TColorResource(QWidget *AParent) : TTileResourceBase(AParent)
{
    FIsSupportApplyWhenClick = true;
    // Without tracking, moves would arrive only while a button is held, and the hover mask could
    // not follow the pointer.
    setMouseTracking(true);
}

// Data that is not a colour gives a fill of 0. A nameless colour takes its hex text as its name,
// and this must precede the base call, which copies the name into the tooltip.
void TColorResource::DoSetData(TResDataBase *AData)
{
    auto *color = dynamic_cast<TColorResData *>(AData);
    FContentFill = color ? color->Color() : 0;
    if (color && FResName.isEmpty())
        FResName = TDesignUtils::ColorToHexText(color->Color(), QString());
    TTileResourceBase::DoSetData(AData);
}

// Gives the area of one of the three mask buttons, shared by painting, hints and clicks so that
// they agree. Buttons are 20 wide in steps of 24, so their left edges lie 3, 27 and 51 pixels
// inside the content area.
QRect TColorResource::ButtonRect(int AIndex) const
{
    const QRect content = ContentRect();
    return QRect(content.left() + 1 + 2 + AIndex * 24, content.bottom() - 24, 20, 24);
}

void TColorResource::PaintContent(QPainter &p)
{
    if (!FMaskVisible)
        return;
    const QRect content = ContentRect();
    const QRect strip(content.left() + 1, content.bottom() - 24, content.width() - 2, 24);
    p.fillRect(strip, QColor(0x80000000));
    // The order border, text, fill must match the hints in UpdateHint and the property names in
    // mousePressEvent, as all three are indexed by the same button number.
    const char *names[] = {"design_color_border", "design_color_text", "design_color_fill"};
    for (int i = 0; i < 3; ++i)
        PaintDesignGlyph(p, QString::fromLatin1(names[i]), QRectF(ButtonRect(i)).adjusted(2, 4, -2, -4), Qt::white);
}

void TColorResource::UpdateHint(const QPoint &APos)
{
    // Each button of the mask has its own hint; elsewhere the tile's name.
    static const TBrimMessageID hints[] = {msgDesignSystemBorderColor, msgDesignSystemTextColor,
                                           msgDesignSystemFillColor};
    QString hint = FResName;
    if (FMaskVisible)
        for (int i = 0; i < 3; ++i)
            if (ButtonRect(i).contains(APos))
                hint = MessageStrs[hints[i]];
    // The tooltip is set only when it changes, because this runs on every mouse move.
    if (toolTip() != hint)
        setToolTip(hint);
}

void TColorResource::mousePressEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    const char *props[] = {"BorderColor", "TextColor", "Color"};
    // The property is chosen at the press, before the base handler runs. The plain tile gives
    // Color, or BorderColor with Shift; a mask button overrides both, so a Shift press on the
    // middle button still gives TextColor.
    FApplyProp = (e->modifiers() & Qt::ShiftModifier) ? QStringLiteral("BorderColor") : QStringLiteral("Color");
    if (FMaskVisible)
        for (int i = 0; i < 3; ++i)
            if (ButtonRect(i).contains(pt))
                FApplyProp = QString::fromLatin1(props[i]);
    TTileResourceBase::mousePressEvent(e);
}

void TColorResource::enterEvent(QEnterEvent *e)
{
    TTileResourceBase::enterEvent(e);
    // The pointer may enter over the title below the content area, where the mask stays hidden.
    FMaskVisible = ContentRect().contains(e->position().toPoint());
    UpdateHint(e->position().toPoint());
    update();
}

void TColorResource::mouseMoveEvent(QMouseEvent *e)
{
    const bool inside = ContentRect().contains(e->position().toPoint());
    // Repaints only when the pointer crosses the edge of the content area, not on each move within
    // it.
    if (inside != FMaskVisible) {
        FMaskVisible = inside;
        update();
    }
    UpdateHint(e->position().toPoint());
    TTileResourceBase::mouseMoveEvent(e);
}

void TColorResource::leaveEvent(QEvent *e)
{
    TTileResourceBase::leaveEvent(e);
    FMaskVisible = false;
    // With the mask already off the position no longer matters, and the hint falls back to the
    // tile's name.
    UpdateHint(QPoint(-1, -1));
    update();
}

// ---------------------------------------------------------------- font style

TFontStyleResource::TFontStyleResource(QWidget *AParent) : TCustomResource(AParent)
{
    FIsSupportApplyWhenClick = true;
    FIsSupportDrag = true;
}

// Builds the font from the record, for both measuring and painting, so the two match. Without a
// font record it is the widget's own font. An empty family keeps the widget's family, and the size
// is at least 1 because Qt rejects pixel sizes of 0 or less.
QFont TFontStyleResource::TextFont() const
{
    auto *font = dynamic_cast<TFontStyleResData *>(FData);
    QFont f = this->font();
    if (!font)
        return f;
    if (!font->FontFamily().isEmpty())
        f.setFamily(font->FontFamily());
    f.setPixelSize(std::max(1, font->FontSize()));
    f.setBold(font->FontStyles() & fsBold);
    f.setItalic(font->FontStyles() & fsItalic);
    f.setUnderline(font->FontStyles() & fsUnderline);
    f.setStrikeOut(font->FontStyles() & fsStrikeOut);
    return f;
}

void TFontStyleResource::DoSetData(TResDataBase *AData)
{
    setToolTip(FResName);
    Q_UNUSED(AData)
    MeasureSize();
}

// Takes the parent's width, so the section must have its final width first. The height is the
// font's line plus the record's LineHeight plus 20 for the 10 pixel margins used in painting: a
// line of 18 and a LineHeight of 4 give 42. The result is also written back to the record, even
// without a parent.
void TFontStyleResource::MeasureSize()
{
    auto *font = dynamic_cast<TFontStyleResData *>(FData);
    const double line = std::ceil(QFontMetricsF(TextFont()).height());
    const double h = line + (font ? font->LineHeight() : 0) + 20;
    if (parentWidget())
        resize(parentWidget()->width(), int(std::ceil(h)));
    if (font)
        font->SetMeasureHeight(float(std::ceil(h)));
}

void TFontStyleResource::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    auto *font = dynamic_cast<TFontStyleResData *>(FData);
    if (!font)
        return;
    p.fillRect(rect(), DesignColor(font->BackgroundColor()));
    p.setPen(DesignColor(font->TextColor()));
    p.setFont(TextFont());
    const Qt::Alignment h = font->TextAlign() == TDesignTextAlign::Center     ? Qt::AlignHCenter
                            : font->TextAlign() == TDesignTextAlign::Trailing ? Qt::AlignRight
                                                                               : Qt::AlignLeft;
    const QRect text = rect().adjusted(10, 10, -10, -10);
    // A style without a sample text shows its own name instead.
    const QString sample = font->Text().isEmpty() ? FResName : font->Text();
    p.drawText(text, h | Qt::AlignVCenter, DesignElided(p.fontMetrics(), sample, text.width()));
    if (y() > 0) {
        p.setPen(QColor(0xFFCCCCCC));
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }
}

// ---------------------------------------------------------------- image tiles

TImageResource::TImageResource(QWidget *AParent) : TTileResourceBase(AParent) { FIsSupportDrag = true; }

// The cache callbacks check this flag besides their QPointer, which is cleared only later, when
// the QWidget part is destroyed.
TImageResource::~TImageResource() { FIsDestory = true; }

// Copies what the tile needs from the record before asking for the files, so the fields are in
// place whenever the reply comes. Data that is not an image record stops after the base call and
// requests nothing.
void TImageResource::DoSetData(TResDataBase *AData)
{
    TTileResourceBase::DoSetData(AData);
    auto *image = dynamic_cast<TImageResData *>(AData);
    if (!image)
        return;
    FURL = image->URL();
    if (auto *bitmap = dynamic_cast<TBitmapResData *>(image))
        FThumbURL = bitmap->ThumbURL();
    FExtesion = image->Extension();
    FContentFill = image->BackgroundColor();
    DownloadSource();
}

void TImageResource::DownloadSource()
{
    // The reply can arrive after the tile is gone, for instance once the panel was cleared, so the
    // callbacks hold a guarded pointer instead of relying on this.
    QPointer<TImageResource> self(this);
    if (auto *com = dynamic_cast<TComResData *>(FData)) {
        // A component has only its thumbnail recorded here and loads it as soon as the reply
        // comes, without the check for visibility that images go through.
        TDesignImgCache::I().QueryComCache(this, com, [self](const QString &, const QString &AThumb) {
            if (!self || self->FIsDestory)
                return;
            self->FThumbFileName = AThumb;
            self->LoadSource();
        });
        return;
    }
    if (auto *image = dynamic_cast<TImageResData *>(FData))
        TDesignImgCache::I().QueryImageCache(this, image, [self](const QString &AFile, const QString &AThumb) {
            if (!self || self->FIsDestory)
                return;
            self->FImageFileName = AFile;
            // When both names are the same file there is no separate thumbnail, which an empty
            // name records.
            self->FThumbFileName = AThumb == AFile ? QString() : AThumb;
            self->LoadWhenVisible();
        });
}

// Puts off decoding bitmaps that are out of view; the panel's LoadResWhenInViewPort picks them up
// on scrolling. Other kinds, and tiles not placed in a section of a panel, load at once.
void TImageResource::LoadWhenVisible()
{
    if (!IsBitmapResource()) {
        LoadSource();
        return;
    }
    auto *panel = parentWidget() ? qobject_cast<TResPanel *>(parentWidget()->parentWidget()) : nullptr;
    if (!panel) {
        LoadSource();
        return;
    }
    const double top = mapTo(panel, QPoint(0, 0)).y();
    const QRectF view = panel->ViewPort();
    // True when some part of the tile is in view. With a view from 200 to 600 and a tile 100 high,
    // tops between 100 and 600, both excluded, load now.
    if (top < view.bottom() && top > view.top() - height())
        LoadSource();
}

void TImageResource::LoadSource()
{
    // Marks the attempt, not its success: it stays set when the file is missing or cannot be
    // decoded. A picture already held is kept, so repeated calls are cheap.
    FIsLoaded = true;
    const QString file = SourceFile();
    if (!FPicture.isNull() || file.isEmpty() || !QFileInfo::exists(file))
        return;
    QImageReader reader(file);
    reader.setAllocationLimit(KDesignTileAllocMB);
    // A GIF shows its first frame.
    FPicture = reader.read();
    update();
}

// Frees the pixels but keeps the file names, so LoadSource can read the picture again when the
// tile returns to view.
void TImageResource::ReleaseBitmap()
{
    FPicture = QImage();
    FIsLoaded = false;
    update();
}

QImage TImageResource::MakeDragBitmap()
{
    if (!FPicture.isNull())
        return FPicture.scaled(ContentRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return TTileResourceBase::MakeDragBitmap();
}

void TImageResource::PaintContent(QPainter &p)
{
    if (FPicture.isNull())
        return;
    const QRect area = ContentRect().adjusted(2, 2, -2, -2);
    QSize size = FPicture.size();
    // Centred unscaled when it fits, else scaled to fit.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    // The 1 makes up for QRect::center rounding down. In an area from 0 to 99 the centre is 49, so
    // a picture 60 wide starts at 49 - 30 + 1 = 20 and leaves 20 pixels on either side.
    const QRect target(area.center().x() - size.width() / 2 + 1, area.center().y() - size.height() / 2 + 1,
                       size.width(), size.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, FPicture);
}

TSVGResource::TSVGResource(QWidget *AParent) : TImageResource(AParent) {}

TSVGResource::~TSVGResource() = default;

void TSVGResource::LoadSource()
{
    FIsLoaded = true;
    const QString file = SourceFile();
    if (FSvg || file.isEmpty() || !QFileInfo::exists(file))
        return;
    QFile f(file);
    // The size is checked before reading, so an oversized file is never brought into memory. Such
    // a file, or one that cannot be opened, shows the invalid-SVG text, whereas a missing file
    // leaves the tile blank.
    if (f.size() > KDesignMaxPictureBytes || !f.open(QIODevice::ReadOnly)) {
        FInvalid = true;
        update();
        return;
    }
    // Qt Svg reads UTF-8 and loads no outside reference.
    auto svg = std::make_unique<QSvgRenderer>();
    if (!svg->load(f.readAll()) || !svg->isValid()) {
        FInvalid = true;
        update();
        return;
    }
    FInvalid = false;
    // The renderer is kept only once it has loaded and proved valid, so a non-null FSvg can be
    // drawn without further checks.
    FSvg = std::move(svg);
    update();
}

void TSVGResource::PaintContent(QPainter &p)
{
    if (FInvalid) {
        p.setPen(QColor(0xFFFF9555));
        QFont f = p.font();
        f.setPixelSize(9);
        p.setFont(f);
        p.drawText(ContentRect().adjusted(3, 3, -3, -3), Qt::AlignCenter | Qt::TextWordWrap,
                   MessageStrs[msgDesignSystemInvalidSVG]);
        return;
    }
    if (!FSvg) {
        // Loads on first paint if nothing has tried yet. FIsLoaded keeps a failed attempt from
        // being repeated at each repaint.
        if (!FIsLoaded)
            const_cast<TSVGResource *>(this)->LoadSource();
        if (!FSvg)
            return;
    }
    const QRect area = ContentRect().adjusted(2, 2, -2, -2);
    QSizeF size = FSvg->defaultSize();
    auto *image = dynamic_cast<TImageResData *>(FData);
    // A recorded size smaller than the area is honoured, as a square of its shorter side: 24 by 32
    // in an area 100 wide is drawn 24 by 24. With no size, or one too large, the drawing's default
    // size is scaled to fit the area.
    const double s = image ? std::min(image->Size().width(), image->Size().height()) : 0;
    if (s > 0 && s < area.width())
        size = QSizeF(s, s);
    else
        size.scale(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center().x() - size.width() / 2 + 1, area.center().y() - size.height() / 2 + 1,
                        size.width(), size.height());
    FSvg->render(&p, target);
}

// Picks the control from the record's runtime type; the first match wins, so the order matters if
// one record type derives from another. Null or an unknown type gives null, which callers must
// check. SetData is called after construction, so that the subclass's DoSetData runs.
TCustomResource *CreateResourceControl(TResDataBase *AData, QWidget *AParent)
{
    TCustomResource *res = nullptr;
    if (dynamic_cast<TColorResData *>(AData))
        res = new TColorResource(AParent);
    else if (dynamic_cast<TFontStyleResData *>(AData))
        res = new TFontStyleResource(AParent);
    else if (dynamic_cast<TBitmapResData *>(AData))
        res = new TBitmapResource(AParent);
    else if (dynamic_cast<TSVGResData *>(AData))
        res = new TSVGResource(AParent);
    else if (dynamic_cast<TGIFResData *>(AData))
        res = new TGIFResource(AParent);
    else if (dynamic_cast<TComResData *>(AData))
        res = new TComResource(AParent);
    if (res)
        res->SetData(AData);
    return res;
}

// ---------------------------------------------------------------- TSection

TSection::TSection(QWidget *AParent) : QWidget(AParent)
{
    FAddBtn = new QToolButton(this);
    FAddBtn->setObjectName(QStringLiteral("Btn_AddRes"));
    FAddBtn->setAutoRaise(true);
    FAddBtn->setToolTip(MessageStrs[msgDesignSystemAddResource]);
    FAddBtn->setText(QStringLiteral("+"));
    FAddBtn->hide();
    // The ids are read when the button is clicked, so the panel can fill them in after the section
    // is made.
    connect(FAddBtn, &QToolButton::clicked, this, [this] {
        if (OnAddRes)
            OnAddRes(FSectionID, FLibID, FResType);
    });
    // The button takes the press for itself, so the frame has to be raised from here.
    connect(FAddBtn, &QToolButton::pressed, this, [this] { DesignRaiseFrame(this); });
    resize(300, TitleBarHeight);
}

QString TSection::Title() const
{
    // An unnamed section is titled with the text for its kind of resource.
    return FSectionName.isEmpty() ? TDesignUtils::EntityTypeText(FResType) : FSectionName;
}

void TSection::SetSectionName(const QString &Value)
{
    FSectionName = Value;
    update();
}

void TSection::SetEditEnabled(bool Value)
{
    FEditEnabled = Value;
    FAddBtn->setVisible(Value);
}

QList<TCustomResource *> TSection::Resources() const { return FItems; }

// Adds a control without placing it: it stays hidden until the section is measured again. Records
// with no matching control are skipped.
void TSection::AppendRes(TResDataBase *ARes)
{
    TCustomResource *res = CreateResourceControl(ARes, this);
    if (!res)
        return;
    // Looks up the section's callback at click time, which matters because the panel sets it only
    // after the controls are built.
    res->OnApplyRes = [this](TResDataBase *AData, const QString &AProp) {
        if (OnApplyRes)
            OnApplyRes(AData, AProp);
    };
    FItems << res;
}

void TSection::BuilderRes(const std::vector<TResDataBase *> &AList)
{
    for (TResDataBase *res : AList)
        AppendRes(res);
}

// Lays out the controls for the current width and sets the height to match, so the width must be
// set first. Tiles flow in rows, while font styles stack from just under the title bar. An empty
// section shrinks to its title bar.
void TSection::MeasureSize()
{
    FAddBtn->setGeometry(width() - 16 - 10, 5, 16, TitleBarHeight - 10);
    int x = 12, y = 12, bottom = 0;
    bool first = true;
    for (TCustomResource *res : FItems) {
        res->show();
        res->MeasureSize();
        if (qobject_cast<TTileResourceBase *>(res)) {
            res->move(x, TitleBarHeight + y);
            x += res->width() + 24;
            // Wraps when another tile of this width would not fit. With a width of 300 and tiles
            // 80 wide, they start at 12, 116 and 220; the next would start at 324, so each row
            // holds three.
            if (x + res->width() > width()) {
                x = 12;
                y += res->height() + 12;
                // After a wrap y is already the end of the finished row, so a full last row leaves
                // no blank row below it.
                bottom = y;
            } else {
                bottom = y + res->height() + 12;
            }
        } else {
            if (first)
                y = 0;
            res->move(0, TitleBarHeight + y);
            y += res->height();
            bottom += res->height();
        }
        first = false;
    }
    resize(width(), TitleBarHeight + bottom);
}

void TSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor(0xFFCCCCCC));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    p.drawLine(QPointF(0, TitleBarHeight - 0.5), QPointF(width(), TitleBarHeight - 0.5));
    p.setPen(Qt::black);
    // In edit mode 31 pixels are kept free on the right: the add button starts 26 from the edge,
    // and 5 more separate it from the title.
    const QRect title(5, 0, width() - 5 - (FEditEnabled ? 31 : 5), TitleBarHeight);
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, DesignElided(p.fontMetrics(), Title(), title.width()));
}

// ---------------------------------------------------------------- TAddSectionBar

TAddSectionBar::TAddSectionBar(QWidget *AParent) : QWidget(AParent)
{
    FBtn = new QPushButton(MessageStrs[msgDesignSystemCreateNewSection], this);
    FBtn->setObjectName(QStringLiteral("Btn_NewSection"));
    FBtn->setStyleSheet(QStringLiteral("QPushButton{background:#FFFFFF;border:1px solid #CCCCCC;}"
                                       "QPushButton:hover{background:#FBFBF9;}"));
    connect(FBtn, &QPushButton::clicked, this, [this] {
        if (OnAddSection)
            OnAddSection();
    });
    resize(300, 26);
}

void TAddSectionBar::Measure()
{
    resize(parentWidget() ? parentWidget()->width() : width(), 26);
    // The button fits its translated caption plus 12 pixels but is at least 80 wide: a caption of
    // 100 gives 112, one of 50 gives 80.
    const int w = std::max(80, int(std::ceil(QFontMetricsF(FBtn->font()).horizontalAdvance(FBtn->text()))) + 12);
    FBtn->setGeometry(width() - 10 - w, 3, w, 20);
}

void TAddSectionBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Keeps the button at the right edge on any resize, with the width found by Measure.
    const int w = FBtn->width();
    FBtn->move(width() - 10 - w, 3);
}

void TAddSectionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QPen dash(QColor(0xFFCCCCCC));
    dash.setStyle(Qt::DashLine);
    p.setPen(dash);
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    p.setPen(Qt::black);
    p.drawText(QRect(5, 0, width() - FBtn->width() - 25, height()), Qt::AlignLeft | Qt::AlignVCenter,
               MessageStrs[msgDesignSystemNewSection]);
}

// ---------------------------------------------------------------- TResPanel

TResPanel::TResPanel(QWidget *AParent) : QWidget(AParent)
{
    FAdd = new TAddSectionBar(this);
    FAdd->OnAddSection = [this] {
        if (OnAddSection)
            OnAddSection(FSelLibID, FSelEntityType);
    };
    FAdd->hide();
}

// Deletion waits for the event loop, so a section whose own callback led here is not destroyed
// while still running. Hiding takes it off the screen at once, and its controls go with it as
// children. The add bar stays.
void TResPanel::Clear()
{
    for (TSection *s : FSections) {
        s->hide();
        s->deleteLater();
    }
    FSections.clear();
}

// Makes a section from its record, stamping it with the panel's current library, resource kind and
// edit flag, so these must be set beforehand. Its controls point into AData's resources, which
// must outlive them. The caller has to call Measure afterwards.
TSection *TResPanel::NewSection(TSectionData *AData)
{
    auto *section = new TSection(this);
    section->resize(width(), TSection::TitleBarHeight);
    section->SetEditEnabled(FEditEnabled);
    section->FLibID = FSelLibID;
    section->FSectionID = AData->SectionID();
    section->FResType = FSelEntityType;
    section->SetSectionName(AData->SectionName());
    std::vector<TResDataBase *> list;
    for (const auto &res : AData->Resources())
        list.push_back(res.get());
    section->BuilderRes(list);
    section->OnAddRes = [this](const QString &ASectionID, const QString &ALibID, TEntityType AType) {
        if (OnAddResource)
            OnAddResource(ASectionID, ALibID, AType);
    };
    section->OnApplyRes = [this](TResDataBase *AData, const QString &AProp) {
        if (OnApplyResource)
            OnApplyResource(AData, AProp);
    };
    section->show();
    FSections << section;
    return section;
}

// Adds to the sections already there and does not measure; callers clear before and measure after
// as needed.
void TResPanel::BuilderSections(const std::vector<TSectionData *> &AList)
{
    for (TSectionData *data : AList)
        NewSection(data);
}

void TResPanel::AppendSection(TSectionData *ASection)
{
    NewSection(ASection);
    Measure();
}

// Adds the resource to the section with this id and lays out the panel again, since its growth
// moves the sections below. An unknown id does nothing.
void TResPanel::AppendRes(const QString &ASectionID, TResDataBase *ARes)
{
    for (TSection *s : FSections)
        if (s->SectionID() == ASectionID) {
            s->AppendRes(ARes);
            Measure();
        }
}

// Stacks the sections from the top and sizes the panel to their total height. Each section gets
// its width first, because its height depends on how many tiles fit in a row.
void TResPanel::Measure()
{
    int y = 0;
    for (TSection *s : FSections) {
        s->resize(width(), s->height());
        s->MeasureSize();
        s->move(0, y);
        y += s->height();
    }
    // isVisibleTo tells whether the bar would show along with the panel, so the height is right
    // even while the panel itself is hidden.
    if (FAdd->isVisibleTo(this)) {
        FAdd->resize(width(), 26);
        FAdd->Measure();
        FAdd->move(0, y);
        y += FAdd->height();
    }
    setMinimumHeight(y);
    resize(width(), y);
}

// The bar for new sections shows only in edit mode, and not for font styles.
void TResPanel::UpdateAddBar() { FAdd->setVisible(FEditEnabled && FSelEntityType != rtFontStyle); }

void TResPanel::SetEditEnabled(bool Value)
{
    // Sections copy this flag when they are made, so it should be set before they are built.
    FEditEnabled = Value;
    UpdateAddBar();
}

void TResPanel::SetSelEntityType(TEntityType Value)
{
    FSelEntityType = Value;
    UpdateAddBar();
}

// Loads the bitmaps at least partly in view, with the parent's height taken as the height of the
// view. Sections wholly outside are skipped without looking at their controls. A control's y is
// relative to its section, so the section's y is added.
void TResPanel::LoadResWhenInViewPort(QPointF AViewPortPosition)
{
    const double top = AViewPortPosition.y();
    const double bottom = top + (parentWidget() ? parentWidget()->height() : height());
    for (TSection *s : FSections) {
        if (s->y() > bottom || s->y() + s->height() < top)
            continue;
        for (TCustomResource *res : s->Resources()) {
            const double y = s->y() + res->y();
            if (res->IsBitmapResource() && y <= bottom && y + res->height() >= top)
                res->LoadBitmap();
        }
    }
}

// Counterpart of LoadResWhenInViewPort: frees bitmaps wholly outside the view to bound memory.
// With a top of 500, a tile 100 high at 390 ends at 490 and is released, while one at 450 is kept.
// Sections entirely in view are skipped.
void TResPanel::RecyclingResource(double ATop)
{
    const double bottom = ATop + (parentWidget() ? parentWidget()->height() : height());
    for (TSection *s : FSections) {
        if (s->y() >= ATop && s->y() + s->height() <= bottom)
            continue;
        for (TCustomResource *res : s->Resources()) {
            const double y = s->y() + res->y();
            if (res->IsBitmapResource() && (y + res->height() < ATop || y >= bottom))
                res->ReleaseBitmap();
        }
    }
}

// ---------------------------------------------------------------- TEntityBar

TEntityBar::TEntityBar(QWidget *AParent) : QWidget(AParent)
{
    setFixedWidth(22);
}

// The numeric value of the type is its slot, 40 pixels high below a 25 pixel margin: type 2 spans
// 105 to 145. Painting and clicks both use this.
QRect TEntityBar::ItemRect(TEntityType AType) const { return QRect(0, 25 + int(AType) * 40, width(), 40); }

void TEntityBar::SetSelectedType(TEntityType Value)
{
    // Choosing the current type again does nothing, so OnChanged runs only on a real change,
    // whether from a click or from code.
    if (Value == FSelectedType)
        return;
    FSelectedType = Value;
    update();
    if (OnChanged)
        OnChanged();
}

void TEntityBar::mousePressEvent(QMouseEvent *e)
{
    for (int i = 0; i < KEntityTypeCount; ++i)
        if (ItemRect(TEntityType(i)).contains(e->position().toPoint())) {
            SetSelectedType(TEntityType(i));
            break;
        }
    // The control under the bar still sees the press (the frame comes to the front).
    TDesignUtils::PassMouseDownToParent(this, e);
}

void TEntityBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFFDDDEDB));
    p.setPen(QColor(0xFFCCCCCC));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
    // Indexed by the numeric value of TEntityType, so the order must follow that enumeration and
    // there must be a name for each of its KEntityTypeCount values.
    const char *names[] = {"design_type_logo",  "design_type_color",     "design_type_icon",
                           "design_type_image", "design_type_fontstyle", "design_type_component"};
    for (int i = 0; i < KEntityTypeCount; ++i) {
        const QRect r = ItemRect(TEntityType(i));
        const bool selected = i == int(FSelectedType);
        if (selected) {
            p.fillRect(r, Qt::white);
            p.setPen(QColor(0xFFCCCCCC));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.bottomLeft(), r.bottomRight());
        }
        const QRectF icon(r.center().x() - 7.5, r.center().y() - 7.5, 16, 16);
        PaintDesignGlyph(p, QString::fromLatin1(names[i]), icon, selected ? QColor(0xFF009CFF) : QColor(Qt::black));
    }
}
