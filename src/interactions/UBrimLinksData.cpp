/*
 * Holds a component's page links, finds the one under the mouse, and turns the list to and from
 * XML. The list keeps one trigger and one set of animation values; its setters push them into the
 * links already present, and export writes them once on the list's element. Loading reads these
 * values before the links, because new links take their trigger and auto delay from them. Hit
 * testing and both availability queries depend on IsValidLink, so a link that fails it stays in
 * the list but has no effect there.
 */
#include "interactions/UBrimLinksData.h"

#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <atomic>

// ====================================================================== one link

namespace {
// Raised before use, so the first link gets serial 1 and 0 belongs to no link. Being atomic, it
// gives distinct numbers even to links made on several threads.
std::atomic<quint64> LinkSerials{0};
}

TBrimLink::TBrimLink() : Title(MessageStrs[msgLink]), Serial(++LinkSerials) {}

// The handler runs after the value is stored, so it can read the new target from the sender.
// Setting the same ID again calls it again.
void TBrimLink::SetTargetPageID(const QString &AValue)
{
    FTargetPageID = AValue;
    if (OnLinkChange)
        OnLinkChange(this);
}

bool TBrimLink::IsValidLink() const
{
    // An include-page link needs a target and the apply flag but no hotspot, so its area is not
    // looked at.
    if (LinkType == ltIncludePage)
        return !FTargetPageID.isEmpty() && IsApplyIncludePage;
    return !FTargetPageID.isEmpty() && !IsEmptyAreaRect(Area.Coords);
}

void TBrimLink::Clear()
{
    FTargetPageID.clear();
    Area.Coords = QRectF();
}

void TBrimLink::Assign(const TBrimLink &ALink)
{
    if (&ALink == this)
        return;
    FTargetPageID = ALink.FTargetPageID;
    Area.Assign(ALink.Area);
    Title = ALink.Title;
    Enabled = ALink.Enabled;
    EventType = ALink.EventType;
    Animate = ALink.Animate;
    AnimateDuration = ALink.AnimateDuration;
    AnimateAutoDelay = ALink.AnimateAutoDelay;
    LinkType = ALink.LinkType;
    IsApplyIncludePage = ALink.IsApplyIncludePage;
}

// ====================================================================== the list

void TBrimLinks::SetEventType(TPageLinkEventType AValue)
{
    FEventType = AValue;
    for (const auto &l : Items)
        l->EventType = AValue;
}

void TBrimLinks::SetAnimate(TBrimLinkAnimateType AValue)
{
    FAnimate = AValue;
    for (const auto &l : Items)
        l->Animate = AValue;
}

void TBrimLinks::SetAnimateDuration(int AValue)
{
    FAnimateDuration = AValue;
    for (const auto &l : Items)
        l->AnimateDuration = AValue;
}

void TBrimLinks::SetAnimateAutoDelay(int AValue)
{
    FAnimateAutoDelay = AValue;
    for (const auto &l : Items)
        l->AnimateAutoDelay = AValue;
}

void TBrimLinks::Clear()
{
    Items.Clear();
    FEventType = AtClick;
    FAnimate = AmNone;
    FAnimateDuration = 0;
    FAnimateAutoDelay = 0;
}

void TBrimLinks::Assign(const TBrimLinks &ALinks)
{
    // Without this test, assigning a list to itself would empty it in Clear before anything was
    // copied.
    if (&ALinks == this)
        return;
    Clear();
    FEventType = ALinks.FEventType;
    FAnimate = ALinks.FAnimate;
    FAnimateDuration = ALinks.FAnimateDuration;
    FAnimateAutoDelay = ALinks.FAnimateAutoDelay;
    for (const auto &l : ALinks.Items)
        Items.Add(new TBrimLink)->Assign(*l);
}

// Where hotspots overlap, the link nearer the start of the list wins. Invalid links are passed
// over, so they cannot hide a later one. Null means nothing was hit.
TBrimLink *TBrimLinks::GetLinkByPoint(const QPointF &MousePos) const
{
    for (const auto &l : Items)
        if (l->IsValidLink() && l->ContainsPoint(MousePos))
            return l.get();
    return nullptr;
}

bool TBrimLinks::HasAvailablePageLink() const
{
    for (const auto &l : Items)
        if (l->IsValidLink())
            return true;
    return false;
}

// Include-page links do not count here, but a link back to the previous page does, as its target
// is a non-empty ID like any other.
bool TBrimLinks::HasAvailabelSkipPageLink() const
{
    for (const auto &l : Items)
        if (l->LinkType == ltPageLink && l->IsValidLink())
            return true;
    return false;
}

void TBrimLinks::ExportToXML(pugi::xml_node AXmlNode) const
{
    ClearXmlNode(AXmlNode);
    WriteAttrStr(AXmlNode, QStringLiteral("eventType"), TEnumHelper<TPageLinkEventType>::EnumToStr(FEventType));
    WriteAttrStr(AXmlNode, QStringLiteral("animate"), TEnumHelper<TBrimLinkAnimateType>::EnumToStr(FAnimate));
    WriteAttrInt(AXmlNode, QStringLiteral("animateAutoDelay"), FAnimateAutoDelay);
    WriteAttrInt(AXmlNode, QStringLiteral("animateDuration"), FAnimateDuration);
    for (const auto &l : Items) {
        pugi::xml_node ln = AXmlNode.append_child("link");
        WriteAttrStr(ln, QStringLiteral("targetPageID"), l->TargetPageID());
        WriteAttrStr(ln, QStringLiteral("linkType"), TEnumHelper<TBrimLinkType>::EnumToStr(l->LinkType));
        WriteAttrBool(ln, QStringLiteral("isApplyIncludePage"), l->IsApplyIncludePage);
        // ImportFromXML decodes the title again, so the two calls must change together.
        WriteAttrStr(ln, QStringLiteral("title"), URLEncode(l->Title));
        WriteLinkAreaXml(ln.append_child("area"), l->Area);
    }
}

void TBrimLinks::ImportFromXML(const pugi::xml_node &AXmlNode)
{
    // A null node leaves the list as it was instead of emptying it.
    if (!AXmlNode)
        return;
    FAnimate = TEnumHelper<TBrimLinkAnimateType>::StrToEnum(ReadAttrStr(AXmlNode, QStringLiteral("animate")));
    FAnimateDuration = ReadAttrInt(AXmlNode, QStringLiteral("animateDuration"), 500);
    FAnimateAutoDelay = ReadAttrInt(AXmlNode, QStringLiteral("animateAutoDelay"), 0);
    FEventType = TEnumHelper<TPageLinkEventType>::StrToEnum(ReadAttrStr(AXmlNode, QStringLiteral("eventType")));
    Items.Clear();
    for (pugi::xml_node ln = AXmlNode.first_child(); ln; ln = ln.next_sibling()) {
        // Text and comment nodes are siblings of the elements and are skipped. The element name is
        // not checked, so any child element becomes a link.
        if (ln.type() != pugi::node_element)
            continue;
        auto link = std::make_unique<TBrimLink>();
        link->SetTargetPageID(ReadAttrStr(ln, QStringLiteral("targetPageID")));
        link->LinkType = TEnumHelper<TBrimLinkType>::StrToEnum(ReadAttrStr(ln, QStringLiteral("linkType")));
        link->IsApplyIncludePage = ReadAttrBool(ln, QStringLiteral("isApplyIncludePage"));
        link->Title = URLDecode(ReadAttrStr(ln, QStringLiteral("title")));
        link->EventType = FEventType;
        link->AnimateAutoDelay = FAnimateAutoDelay;
        // A link without an area element is kept, but as a page link it is then invalid.
        if (const pugi::xml_node area = GetChildNode(ln, QStringLiteral("area")))
            ReadLinkAreaXml(area, link->Area);
        else
            link->Area.Coords = QRectF();
        Items.Add(std::move(link));
    }
}

QString TBrimLinks::ToXmlStr() const
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("links");
    ExportToXML(root);
    struct TWriter : pugi::xml_writer
    {
        // pugixml may deliver the output in pieces. They are decoded together at the end, since a
        // multi-byte character could be split between two of them.
        QByteArray Data;
        void write(const void *data, size_t size) override
        {
            Data.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
        }
    } writer;
    root.print(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    return QString::fromUtf8(writer.Data);
}

void TBrimLinks::ImportFromXMLStr(const QString &ASource)
{
    pugi::xml_document doc;
    QString error;
    // Parsing goes into a local document, so bad text raises before the list is touched.
    if (!LoadXmlDocument(doc, ASource.toUtf8(), &error))
        throw EConvertError(error);
    ImportFromXML(doc.document_element());
}
