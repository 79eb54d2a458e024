/*
 * Turns the page links in a page's XML tree into target rectangles in page coordinates.
 * ReadPageLinkAreas takes the page size from the root and starts CollectLinkAreas at the controls
 * node; that walk descends through nested groups, adding up their positions, and parses each area
 * with ParseFlowRect. The walk only filters by position, and cutting to the page happens
 * afterwards in ReadPageLinkAreas.
 */
#include "flowchart/UPageFlowDataHelper.h"

#include "components/core/UComXmlHelper.h"
#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include "interactions/UBrimInteractiveTypes.h"

#include <cmath>
#include <stdexcept>

TFlowRect ParseFlowRect(const QString &AText)
{
    const QRectF r = AreaCoordsFromStr(AText);
    if (r.isNull())
        return TFlowRect();
    // Clamping comes first because casting a double outside the int range is undefined. In the
    // default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    auto round = [](double v) { return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9))); };
    return TFlowRect(round(r.left()), round(r.top()), round(r.right()), round(r.bottom()));
}

void CollectLinkAreas(QList<TLinkArea> &AList, const pugi::xml_node &ANode, const TFlowRect &AClipRect,
                      const QPoint &AOffset)
{
    const TFlowRect margin = AClipRect.Inflated(1, 1);
    for (pugi::xml_node com = ANode.first_child(); com; com = com.next_sibling()) {
        if (com.type() != pugi::node_element)
            continue;
        const int x = ReadAttrInt(com, QStringLiteral("x"), 0);
        const int y = ReadAttrInt(com, QStringLiteral("y"), 0);
        // A component without links yields a null node, whose child loop simply doesn't run.
        const pugi::xml_node links = GetChildNode(com, QStringLiteral("links"));
        for (pugi::xml_node link = links.first_child(); link; link = link.next_sibling()) {
            if (link.type() != pugi::node_element)
                continue;
            const QString target = ReadAttrStr(link, QStringLiteral("targetPageID"));
            const TBrimLinkType type = TComXmlHelper::StrToLinkType(ReadAttrStr(link, QStringLiteral("linkType")));
            if (target.isEmpty() || type != ltPageLink)
                continue;
            const pugi::xml_node area = GetChildNode(link, QStringLiteral("area"));
            if (!area)
                continue;
            TFlowRect r = ParseFlowRect(ReadAttrStr(area, QStringLiteral("coords")));
            if (r.IsEmpty())
                continue;
            // Coords are relative to the component: one at (20, 30) in a group at (100, 50) shifts
            // its areas by (120, 80).
            r = r.Offset(x + AOffset.x(), y + AOffset.y());
            if (margin.ContainsRect(r) || margin.Intersects(r))
                AList.append({r, target});
        }
        const pugi::xml_node children = GetChildNode(com, QStringLiteral("groupChildrenDescriptors"));
        if (children)
            CollectLinkAreas(AList, children, AClipRect, AOffset + QPoint(x, y));
    }
}

void ReadPageLinkAreas(QList<TLinkArea> &AList, const pugi::xml_document *AXmlDocument)
{
    if (!AXmlDocument)
        throw std::logic_error("ReadPageLinkAreas: no document");
    const pugi::xml_node root = AXmlDocument->document_element();
    const TFlowRect clip(0, 0, ReadAttrInt(root, QStringLiteral("measureW"), 0),
                         ReadAttrInt(root, QStringLiteral("measureH"), 0));
    QList<TLinkArea> collected;
    CollectLinkAreas(collected, GetChildNode(root, QStringLiteral("controls")), clip, QPoint(0, 0));
    // Cleared only after collecting, so the throw above leaves the caller's list untouched.
    AList.clear();
    const TFlowRect margin = clip.Inflated(1, 1);
    for (const TLinkArea &a : collected) {
        // One pixel of overhang is tolerated uncut: on a page 800 wide, a right edge of 801 stays,
        // while 805 is cut to 800.
        if (margin.ContainsRect(a.Rect))
            AList.append(a);
        else if (margin.Intersects(a.Rect)) {
            const TFlowRect cut = a.Rect.Intersected(clip);
            // Touching only the margin leaves nothing of it on the page.
            if (!cut.IsEmpty())
                AList.append({cut, a.PageID});
        }
    }
}
