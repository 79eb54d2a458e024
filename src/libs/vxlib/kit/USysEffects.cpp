#include "libs/vxlib/kit/USysEffects.h"

#include <QWidget>

#include <cmath>

namespace USysEffects {

QGraphicsDropShadowEffect *CreateShadowEffect(QObject *AOwner)
{
    auto *shadow = new QGraphicsDropShadowEffect(AOwner);
    // Direction and distance make the offset; the softness scales the blur.
    const double radians = KShadowDirection * M_PI / 180.0;
    shadow->setOffset(std::round(std::cos(radians) * KShadowDistance), std::round(std::sin(radians) * KShadowDistance));
    shadow->setBlurRadius(KShadowSoftness * 20.0);
    QColor color(0, 0, 0);
    color.setAlphaF(float(KShadowOpacity));
    shadow->setColor(color);
    shadow->setEnabled(true);
    return shadow;
}

QGraphicsDropShadowEffect *AddShadowEffect(QWidget *AControl)
{
    if (!AControl)
        return nullptr;
    // A widget holds one graphics effect; a shadow of ours stays a child of
    // the control, so a later call finds it even when it was switched off.
    if (auto *own = qobject_cast<QGraphicsDropShadowEffect *>(AControl->graphicsEffect())) {
        own->setEnabled(true);
        return own;
    }
    auto *shadow = CreateShadowEffect(AControl);
    AControl->setGraphicsEffect(shadow);
    return shadow;
}

} // namespace USysEffects
