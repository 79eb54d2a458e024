#pragma once
// The drop shadow that floating panels share: one look for all of them, and
// at most one shadow per control.
#include <QGraphicsDropShadowEffect>

class QObject;
class QWidget;

namespace USysEffects {

// The look of the shadow, for those that check or copy it.
inline constexpr double KShadowDirection = 90;  // degrees: straight down
inline constexpr double KShadowDistance = 24;   // pixels
inline constexpr double KShadowOpacity = 0.15;
inline constexpr double KShadowSoftness = 1.2;

// A new enabled shadow owned by AOwner (null: unowned).
QGraphicsDropShadowEffect *CreateShadowEffect(QObject *AOwner);
// Gives AControl the shared shadow: its own shadow is switched back on when it
// has one, otherwise a new one is set. Nothing for a null control.
QGraphicsDropShadowEffect *AddShadowEffect(QWidget *AControl);

} // namespace USysEffects
