/*
 * Draws a floating zoom window for an icon and drives a button whose icon blinks. SetSourceData
 * gives the window a copy of the picture and its comma-separated text, sizes the parts and leaves
 * their placing to LayoutParts, which also runs on resizing. The button's timer alternates between
 * the stored icon and an empty bitmap; Play starts it, and Stop ends it with the icon showing.
 */
#include "UBrimLakeCtrls.h"

#include "libs/vxlib/kit/VxTheme.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

using VxTheme::Argb;

namespace {
constexpr int ZoomerSize = 164;
constexpr int ZoomImage = 60;
constexpr int RowHeight = 14;
constexpr int RowWidth = 144;
// With the 76-pixel image area the text starts at 5 + 76 + 4 = 85 and has 164 - 85 - 4 = 75
// pixels, enough for five rows of 14.
constexpr int MaxRows = 5;

class TZoomerBackground : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(0.8);
        p.fillRect(rect(), Argb(VxTheme::ZoomerFill));
        p.setPen(Argb(VxTheme::ZoomerStroke));
        // The half-pixel offset puts the one-pixel pen on pixel centres, so the whole frame stays
        // inside the widget.
        p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
};
} // namespace

void TIconZoomerText::SetText(const QString &t)
{
    FText = t;
    update();
}

QFont TIconZoomerText::RowFont() const
{
    QFont f = font();
    f.setPixelSize(11);
    return f;
}

QStringList TIconZoomerText::DrawnRows() const
{
    QStringList rows;
    // Splitting an empty text would give one empty row.
    if (FText.isEmpty())
        return rows;
    const QStringList parts = FText.split(QLatin1Char(','));
    const QFontMetrics fm(RowFont());
    for (int i = 0; i < parts.size() && i < MaxRows; ++i)
        rows.append(fm.elidedText(parts[i], Qt::ElideRight, RowWidth));
    return rows;
}

void TIconZoomerText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(RowFont());
    p.setPen(Qt::black);
    const QStringList rows = DrawnRows();
    for (int i = 0; i < rows.size(); ++i)
        p.drawText(QRectF(0, RowHeight * i, RowWidth, RowHeight), Qt::AlignCenter | Qt::TextSingleLine, rows[i]);
}

// ---------------------------------------------------------------------------
TIconZoomer::TIconZoomer(QWidget *parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    FBackground = new TZoomerBackground(this);
    FLayout = new QWidget(FBackground);
    FImage = new QLabel(FLayout);
    FImage->setAlignment(Qt::AlignCenter);
    FDisplayText = new TIconZoomerText(FBackground);
    LayoutParts();
}

TIconZoomer::~TIconZoomer() = default;

void TIconZoomer::LayoutParts()
{
    FBackground->setGeometry(rect());
    const int w = FBackground->width();
    FLayout->setGeometry(10, 5, qMax(0, w - 20), FLayout->height());
    FImage->setGeometry((FLayout->width() - FImage->width()) / 2, (FLayout->height() - FImage->height()) / 2,
                        FImage->width(), FImage->height());
    const int top = FLayout->y() + FLayout->height() + 4;
    FDisplayText->setGeometry(10, top, qMax(0, w - 20), qMax(0, FBackground->height() - top - 4));
}

void TIconZoomer::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    LayoutParts();
}

void TIconZoomer::SetSourceData(const QImage *ABmp, const QString &AName)
{
    // The copy is deep, so the caller may change or free its picture afterwards. A null ABmp
    // leaves the former picture and text in place.
    if (ABmp) {
        FSourceBmp = ABmp->copy();
        FSourceName = AName;
        resize(ZoomerSize, ZoomerSize);
        FImage->resize(ZoomImage, ZoomImage);
        FImage->setPixmap(QPixmap::fromImage(
            FSourceBmp.scaled(ZoomImage, ZoomImage, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        FLayout->resize(FLayout->width(), 76);
        FDisplayText->SetText(AName);
        // Resizing the inner parts causes no resize event of this window, so the placing is asked
        // for here. The image lands at (42, 8) in its area.
        LayoutParts();
    }
    update();
}

// ---------------------------------------------------------------------------
TBrimReviewMessageIcon::TBrimReviewMessageIcon(QWidget *parent) : TVXSpeedButton(parent) { SetInterval(600); }

// The timer is created without a parent, so it has to be deleted here.
TBrimReviewMessageIcon::~TBrimReviewMessageIcon() { delete FTimer; }

void TBrimReviewMessageIcon::SetInterval(quint32 v)
{
    FInterval = v;
    if (!FTimer) {
        FTimer = new QTimer;
        connect(FTimer, &QTimer::timeout, this, [this] { BlinkStep(); });
    }
    FTimer->setInterval(int(v));
}

void TBrimReviewMessageIcon::SetIconBmp(const QImage &AValue)
{
    QImage img(AValue.size(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(AValue.devicePixelRatio());
    img.fill(QColor::fromRgba(0xFFFFFFFF));
    {
        QPainter p(&img);
        // Source mode replaces the white fill, alpha included; with normal blending transparent
        // parts of the icon would turn white.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, AValue);
    }
    FIconBmp = img;
    FHasIcon = true;
    ShowIcon();
    update();
}

void TBrimReviewMessageIcon::Play()
{
    FTimer->start();
    FIsPlay = true;
}

void TBrimReviewMessageIcon::Stop()
{
    FPlayMode = TPlayMode::PmNone;
    FTimer->stop();
    FIsPlay = false;
    // The blink may have been stopped in its hidden half.
    ShowIcon();
}

void TBrimReviewMessageIcon::ShowIcon() { SetBitmap(FHasIcon ? FIconBmp : QImage()); }

void TBrimReviewMessageIcon::HideIcon() { SetBitmap(QImage()); }

void TBrimReviewMessageIcon::BlinkStep()
{
    // The shown bitmap is itself the blink state; at 600 ms per step a full cycle takes 1200 ms.
    if (Bitmap().isNull())
        ShowIcon();
    else
        HideIcon();
    update();
}
