#pragma once
// Page links of a component: hotspot areas that open another page (or go back
// to the previous one) in preview, with a transition. The list-wide trigger
// and animation settings are the authority; only they are stored.
#include "interactions/UBrimInteractiveData.h"
#include "interactions/UBrimInteractiveTypes.h"
#include "resources/UGlobalTypes.h"

#include <QString>

#include <functional>

#include <pugixml.hpp>

namespace UBrimLinksData {
Q_NAMESPACE
enum TBrimLinkType : int { ltPageLink, ltIncludePage };
Q_ENUM_NS(TBrimLinkType)
enum TBrimLinkDragType : int { soPageLink, soIncludePage, soInteraction };
Q_ENUM_NS(TBrimLinkDragType)
} // namespace UBrimLinksData
using namespace UBrimLinksData;

// The reserved target that returns to the previously shown page.
inline const QString LinkTargetBack = QStringLiteral("command:back");

class TBrimLink
{
public:
    TBrimLink();
    TBrimLink(const TBrimLink &) = delete;
    TBrimLink &operator=(const TBrimLink &) = delete;

    QString Title;
    bool Enabled = true;
    TPageLinkEventType EventType = AtClick;
    TBrimLinkAnimateType Animate = AmNone;
    int AnimateDuration = 500;
    TBrimLinkArea Area;
    // Fired by every assignment of the target (also while reading XML).
    std::function<void(TBrimLink *Sender)> OnLinkChange;
    int AnimateAutoDelay = 0;
    TBrimLinkType LinkType = ltPageLink;
    bool IsApplyIncludePage = false;
    // Unique for the process: a link made later at a freed one's address
    // is not taken for it.
    const quint64 Serial;

    const QString &TargetPageID() const { return FTargetPageID; }
    void SetTargetPageID(const QString &AValue);

    bool IsValidLink() const;
    // A valid link that opens a page (not the way back).
    bool IsValidPageLink() const { return IsValidLink() && FTargetPageID != LinkTargetBack; }
    bool ContainsPoint(const QPointF &Pt) const { return AreaRectContains(Area.Coords, Pt); }
    // Empties the target and the area; nothing else changes.
    void Clear();
    // Copies everything but the change handler, without firing it.
    void Assign(const TBrimLink &ALink);

private:
    QString FTargetPageID;
};
using __TBrimLink = TBrimLink;

class TBrimLinks
{
public:
    TBrimLinks() = default;
    TBrimLinks(const TBrimLinks &) = delete;
    TBrimLinks &operator=(const TBrimLinks &) = delete;

    TInteractiveObjectList<TBrimLink> Items;

    int Count() const { return Items.Count(); }
    bool HasLinks() const { return !Items.IsEmpty(); }
    bool OnlyOneLink() const { return Items.Count() == 1; }

    TPageLinkEventType EventType() const { return FEventType; }
    TBrimLinkAnimateType Animate() const { return FAnimate; }
    int AnimateDuration() const { return FAnimateDuration; }
    int AnimateAutoDelay() const { return FAnimateAutoDelay; }
    // Each stores the value and copies it into every link.
    void SetEventType(TPageLinkEventType AValue);
    void SetAnimate(TBrimLinkAnimateType AValue);
    void SetAnimateDuration(int AValue);
    void SetAnimateAutoDelay(int AValue);

    // Empties the list; the list-wide values go to AtClick, AmNone, 0 and 0.
    void Clear();
    void Assign(const TBrimLinks &ALinks);
    TBrimLink *GetLinkByPoint(const QPointF &MousePos) const;
    bool HasAvailablePageLink() const;
    bool HasAvailabelSkipPageLink() const;

    void ExportToXML(pugi::xml_node AXmlNode) const;
    void ImportFromXML(const pugi::xml_node &AXmlNode);
    // The "links" element as indented XML text.
    QString ToXmlStr() const;
    // Raises EConvertError on text that is no XML.
    void ImportFromXMLStr(const QString &ASource);

private:
    TPageLinkEventType FEventType = AtClick;
    TBrimLinkAnimateType FAnimate = AmNone;
    int FAnimateDuration = 500;
    int FAnimateAutoDelay = 0;
};

// What a click on a component hit (references, not owned).
struct TTriggerRecord
{
    TBrimLink *Link = nullptr;
    TInteractiveEntry *Entry = nullptr;
    TInteractiveState *State = nullptr;

    void Reset() { *this = TTriggerRecord(); }
};
