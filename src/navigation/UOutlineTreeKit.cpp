/*
 * Builds the outline panel's options button under the given parent and draws its three-dot glyph
 * in code.
 */
#include "navigation/UOutlineTreeKit.h"

#include "libs/vxcoms/VXControls.h"

#include <QImage>
#include <QPainter>

QAbstractButton *CreateOutlineOptionsButton(QWidget *AParent)
{
    auto *button = new TVXSpeedButton(AParent);
    button->setObjectName(QStringLiteral("Btn_Opation"));
    button->setFixedSize(24, 24);
    // Three dots: the options of the panel.
    QImage glyph(QSize(16, 16), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared first.
    glyph.fill(Qt::transparent);
    {
        // The block ends the painter before the glyph is handed on.
        QPainter p(&glyph);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFF555555));
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(3.5 + i * 4.5, 8), 1.3, 1.3);
    }
    button->SetBitmap(glyph);
    return button;
}
