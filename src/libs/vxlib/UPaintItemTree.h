#pragma once
// Painting a tree of graphics items off screen where one item's children
// are known (see PaintItemTree in UGraphicsUtils.h).
#include <QList>

class QGraphicsItem;
class QPainter;

// Paints as PaintItemTree does, where the item `parent` somewhere in the tree
// has only `children` (in stacking order): the caller knows that its other
// children paint nothing, and a large parent is not walked again for each
// picture. `item` clips its children to its shape when `clipsChildren`,
// whatever its own flag says.
void PaintItemTree(QPainter *painter, QGraphicsItem *item, bool paintHidden, const QGraphicsItem *parent,
                   const QList<QGraphicsItem *> &children, bool clipsChildren);
