#include "properties/colors/UBrimColorPicker.h"

#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "properties/colors/UBrimColorSelectors.h"
#include "resources/UGlobalTypes.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

// ---------------------------------------------------------------- magnifier

TMagnifier::TMagnifier(QWidget *parent) : QWidget(parent)
{
    resize(200, 200);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TMagnifier::SetMousePos(QPoint p)
{
    FMousePos = p;
    update();
}

QImage TMagnifier::MakeScreenshotWithNotScenceScale()
{
    return ControlToBitmap(this);
}

QImage TMagnifier::MakeScreenshotScaleSize(QSizeF AScale)
{
    return ControlToBitmapScaled(this, AScale.width(), AScale.height());
}

void TMagnifier::paintEvent(QPaintEvent *)
{
    if (BmpData.isNull())
        return;
    QPainter p(this);
    const qreal w = width(), h = height();
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const QPoint src(FMousePos.x() + j - 10, FMousePos.y() + i - 10);
            const QRgb c = BmpData.rect().contains(src) ? BmpData.pixel(src) : 0xFF000000;
            p.fillRect(QRectF(10 * j, 10 * i, 10, 10), QColor::fromRgb(c | 0xFF000000u));
        }
    const qreal half = 0.5; // half the edge stroke
    const QPen marker(QColor::fromRgba(0xFFFE4066), 1);
    p.setPen(marker);
    p.setBrush(Qt::NoBrush);
    auto shrink = [half](QRectF r) { return r.adjusted(half, half, -half, -half); };
    p.drawRect(shrink(QRectF(w / 2, h / 2, 10, 10)));
    p.drawRect(shrink(QRectF(w / 2 + 5, h / 2 - 10, 1, 10)));
    p.drawRect(shrink(QRectF(w / 2 + 5, h / 2 + 10, 1, 10)));
    p.drawRect(shrink(QRectF(w / 2 - 10, h / 2 + 5, 10, 1)));
    p.drawRect(shrink(QRectF(w / 2 + 10, h / 2 + 5, 10, 1)));
    p.setPen(QPen(QColor::fromRgba(0xFF202020), 1));
    p.drawRect(shrink(QRectF(rect())));
}

// ---------------------------------------------------------------- pick panel

TPickPanel::TPickPanel(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    FInfoBox = new QWidget(this);
    FInfoBox->setGeometry(0, 0, 208, 260);
    FInfoBox->setAutoFillBackground(true);
    QPalette pal = FInfoBox->palette();
    pal.setColor(QPalette::Window, Qt::white);
    FInfoBox->setPalette(pal);
    FInfoBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    FMagnifier = new TMagnifier(FInfoBox);
    FMagnifier->move(4, 4);
    FColorBlock = new QWidget(FInfoBox);
    FColorBlock->setGeometry(4, 210, 44, 44);
    FColorBlock->setAutoFillBackground(true);
    FColorLabel = new QLabel(QStringLiteral("#FFFFFF"), FInfoBox);
    QFont f = FColorLabel->font();
    f.setPixelSize(18);
    FColorLabel->setFont(f);
    FColorLabel->setGeometry(64, 210, 140, 24);
    FPositionLabel = new QLabel(FInfoBox);
    f.setPixelSize(12);
    FPositionLabel->setFont(f);
    FPositionLabel->setGeometry(64, 236, 140, 18);
}

void TPickPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, Picture);
}

void TPickPanel::mouseMoveEvent(QMouseEvent *e)
{
    if (OnMove)
        OnMove(e);
}

void TPickPanel::mouseReleaseEvent(QMouseEvent *e)
{
    if (OnUp)
        OnUp(e);
}

void TPickPanel::keyPressEvent(QKeyEvent *e)
{
    if (OnKey)
        OnKey(e);
}

// ---------------------------------------------------------------- picker

TPicker::TPicker(QWidget *parent) : TVXSpeedButton(parent) {}

TPicker::~TPicker()
{
    if (FPickPanel)
        StopPicking();
}

void TPicker::Start()
{
    if (FPickPanel)
        return;
    QWidget *main = GetMainForm();
    if (!main)
        return;
    // A frozen picture: what changes on screen afterwards is not seen.
    const QImage shot = ControlToBitmap(main);
    auto *panel = new TPickPanel(main);
    panel->setGeometry(main->rect());
    panel->Picture = shot;
    FData = shot.convertToFormat(QImage::Format_ARGB32);
    FMapped = !FData.isNull();
    panel->Magnifier()->BmpData = FMapped ? FData : QImage();
    panel->setCursor(Qt::CrossCursor);
    panel->OnMove = [this](QMouseEvent *e) { PanelMouseMove(e); };
    panel->OnUp = [this](QMouseEvent *e) { PanelMouseUp(e); };
    panel->OnKey = [this](QKeyEvent *e) { PanelKeyDown(e); };
    panel->show();
    panel->raise();
    panel->setFocus(Qt::OtherFocusReason);
    FPickPanel = panel;
    AppStatusManager()->SetAppStatus(TBrimAppStatus::asSuspend);
}

void TPicker::StopPicking()
{
    AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asSuspend);
    if (FPickPanel) {
        FPickPanel->hide();
        FPickPanel->deleteLater();
    }
    FPickPanel = nullptr;
    FData = QImage();
    FMapped = false;
}

void TPicker::ReadPixel(QPointF p)
{
    const QPoint px(int(std::lround(p.x())), int(std::lround(p.y())));
    if (FMapped && FData.rect().contains(px))
        FColor = FData.pixel(px);
}

void TPicker::PanelMouseMove(QMouseEvent *e)
{
    if (!FPickPanel)
        return;
    const QPointF pos = e->position();
    ReadPixel(pos);
    const QPoint r(int(std::lround(pos.x())), int(std::lround(pos.y())));
    FPickPanel->Magnifier()->SetMousePos(r);
    QPalette pal = FPickPanel->ColorBlock()->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(FColor));
    FPickPanel->ColorBlock()->setPalette(pal);
    FPickPanel->ColorLabel()->setText(ColorHexText(FColor));
    FPickPanel->PositionLabel()->setText(QStringLiteral("x,y=(%1,%2)").arg(r.x()).arg(r.y()));
    QWidget *box = FPickPanel->InfoBox();
    if (box->geometry().contains(r)) {
        if (box->x() != 0)
            box->move(0, 0);
        else
            box->move(FPickPanel->width() - 208, FPickPanel->height() - 260);
    }
}

void TPicker::PanelMouseUp(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        StopPicking();
        return;
    }
    ReadPixel(e->position());
    FData = QImage();
    FMapped = false;
    if (OnPickColorChanged)
        OnPickColorChanged(this, FColor);
}

void TPicker::PanelKeyDown(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape)
        StopPicking();
}
