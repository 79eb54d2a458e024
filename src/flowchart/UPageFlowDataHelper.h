#pragma once
// The page links of a page as the flowchart draws them, read from the
// page's flowchart document (page coordinates, clipped to the page).
#include "flowchart/UFlowChartTypes.h"

#include <QList>
#include <QPoint>

#include <pugixml.hpp>

// A rectangle written as four numbers (left, top, right, bottom) separated by
// commas, with or without parentheses, each rounded; empty when it does not parse.
TFlowRect ParseFlowRect(const QString &AText);
// Clears AList and fills it with the page links of the document. The
// document must be given.
void ReadPageLinkAreas(QList<TLinkArea> &AList, const pugi::xml_document *AXmlDocument);
// Collects the links of the components under ANode (recursively into
// groups, whose children are relative to the group).
void CollectLinkAreas(QList<TLinkArea> &AList, const pugi::xml_node &ANode, const TFlowRect &AClipRect,
                      const QPoint &AOffset);
