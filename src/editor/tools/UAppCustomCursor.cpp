/*
 * Keeps one image widget that is moved along with the mouse as a drawn pointer. GetCustomCursor
 * has to be called first, since SetCursor and Show do nothing without an instance; SetCursor then
 * sets picture and hot spot, Show places it and Close hides it. Size and hot spot live in file
 * variables beside the widget, so they outlast it until Release resets them.
 */
#include "editor/tools/UAppCustomCursor.h"

#include "libs/vxlib/USysUtils.h"

#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

// Turns null by itself when the main window deletes the widget as its child; GetCustomCursor then
// makes a new one.
QPointer<TCustomCursor> GCustomCursor;
// The unit's own state beside the instance: the size and the hot spot.
QSizeF GCursorSize;
QPointF GCursorOffset;

} // namespace

TCustomCursor::TCustomCursor(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("CustomCursor"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

TCustomCursor *GetCustomCursor()
{
    QWidget *form = GetMainForm();
    if (GCustomCursor && GCustomCursor->parentWidget() != form && form) {
        // Made before the main window was there, or for an earlier one.
        GCustomCursor->setParent(form);
        GCustomCursor->hide();
    }
    if (!GCustomCursor) {
        GCustomCursor = new TCustomCursor(form);
        // SetSize may have run before there was a widget, so the remembered size is applied here.
        const QSize size(int(std::lround(GCursorSize.width())), int(std::lround(GCursorSize.height())));
        GCustomCursor->resize(size);
    }
    return GCustomCursor;
}

void TCustomCursor::SetCursor(const QImage &ABitmap, float OffsetX, float OffsetY)
{
    if (!GCustomCursor)
        return;
    GCustomCursor->FBitmap = ABitmap;
    GCursorOffset = QPointF(OffsetX, OffsetY);
    if (!ABitmap.isNull())
        SetSize(QSizeF(ABitmap.width(), ABitmap.height()));
    GCustomCursor->update();
}

void TCustomCursor::SetCursor(const QString &ABitmapFile, float OffsetX, float OffsetY)
{
    SetCursor(QImage(ABitmapFile), OffsetX, OffsetY);
}

void TCustomCursor::SetSize(const QSizeF &AValue)
{
    GCursorSize = AValue;
    if (GCustomCursor)
        GCustomCursor->resize(int(std::lround(AValue.width())), int(std::lround(AValue.height())));
}

void TCustomCursor::Show(float X, float Y)
{
    TCustomCursor *c = GCustomCursor;
    // Without a window there is nowhere to draw it.
    if (!c || !c->parentWidget())
        return;
    // With the mouse at (500, 300) and a hot spot of (8, 8), the picture's corner goes to (492,
    // 292) on the screen and is then mapped into the parent.
    const QPointF screen(X - GCursorOffset.x(), Y - GCursorOffset.y());
    const QPointF local = c->parentWidget()->mapFromGlobal(screen);
    c->move(int(std::lround(local.x())), int(std::lround(local.y())));
    if (c->isHidden()) {
        c->show();
        ++c->FShowCount;
    }
    c->raise();
}

void TCustomCursor::Close()
{
    if (GCustomCursor && !GCustomCursor->isHidden())
        GCustomCursor->hide();
}

void TCustomCursor::Release()
{
    delete GCustomCursor.data();
    GCustomCursor = nullptr;
    // A later instance starts without a picture's size and hot spot.
    GCursorSize = QSizeF();
    GCursorOffset = QPointF();
}

bool TCustomCursor::IsShown()
{
    return GCustomCursor && !GCustomCursor->isHidden();
}

QPointF TCustomCursor::HotSpot() const
{
    return GCursorOffset;
}

QSizeF TCustomCursor::CursorSize() const
{
    return GCursorSize;
}

void TCustomCursor::paintEvent(QPaintEvent *)
{
    if (FBitmap.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is stretched to the widget, so a SetSize after SetCursor scales it.
    p.drawImage(rect(), FBitmap);
}
