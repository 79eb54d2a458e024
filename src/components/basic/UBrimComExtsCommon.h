#pragma once
// Small pieces the extension components share.
#include "components/core/UBrimComBase.h"

#include <QStringList>

// Replaces the interaction commands a component accepts as a target by the
// named ones, each with its full declaration; "Set Color" starts at the
// colour given.
void DeclareInteractiveCmds(TBrimComponent *ACom, const QStringList &ACmdNames, TAlphaColor AColor);
// Clamps a size or position read from a file to what can be drawn; NaN and
// infinities give the fallback.
float ClampReadValue(float AValue, float AMin, float AMax, float AFallback);
