/*
 * Reworks page XML without building components: it renews IDs, numbers z-orders, and makes
 * self-contained page documents. Such a document starts as copies of the page's controls; included
 * pages are copied in below the controls that name them, recursively, with a shared list of page
 * IDs that stops cycles. After that z-orders are numbered and master instances are filled with
 * their master's content. For mobile pages the normal page document also gets its clip area turned
 * into a scroll view, before the numbering. The text versions of the ID helpers parse the text,
 * run the node step and write it back.
 */
#include "components/core/UComXmlHelper.h"

#include "components/core/UBrimComXmlReader.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UComDataDefault.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikSystemUtils.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <sstream>

namespace {

const char *const ControlTag = "control";
const char *const ChildrenTag = "groupChildrenDescriptors";

QString TypeOf(const pugi::xml_node &AControl)
{
    return ReadAttrStr(AControl, QStringLiteral("controlTypeID"));
}

bool IsInvisualInteractiveType(const QString &ATypeID)
{
    return BrimFactory->IsInvisualInteractiveCom(ATypeID);
}

pugi::xml_node FindOrAddChild(pugi::xml_node ANode, const char *AName)
{
    pugi::xml_node child = ANode.child(AName);
    return child ? child : ANode.append_child(AName);
}

void CopyAttributes(pugi::xml_node ADest, const pugi::xml_node &ASource)
{
    // Attributes are appended without looking for one of the same name, so the destination should
    // be a new element.
    for (const pugi::xml_attribute &a : ASource.attributes())
        ADest.append_attribute(a.name()).set_value(a.value());
}

// Finds controls at any depth, but not ANode itself. The result is a list made beforehand, so
// callers can add or change nodes while they go through it.
QList<pugi::xml_node> DescendantControls(const pugi::xml_node &ANode)
{
    QList<pugi::xml_node> list;
    for (const pugi::xpath_node &xn : ANode.select_nodes(".//control"))
        list.append(xn.node());
    return list;
}

// Runs a text helper over a parsed copy of the text; the text stays as it
// was when it does not parse or anything fails.
void TransformXmlText(QString &AXml, const std::function<void(pugi::xml_node)> &AStep)
{
    if (AXml.isEmpty())
        return;
    try {
        pugi::xml_document doc;
        if (!LoadXmlDocument(doc, AXml.toUtf8()))
            return;
        AStep(doc.document_element());
        std::ostringstream out;
        unsigned flags = pugi::format_indent;
        // pugixml writes a declaration by default, so it is switched off for text that came
        // without one.
        if (!AXml.trimmed().startsWith(QLatin1String("<?xml")))
            flags |= pugi::format_no_declaration;
        doc.save(out, "  ", flags, pugi::encoding_utf8);
        // Assigned last, so a failure in any earlier step leaves the caller's text as it was.
        AXml = QString::fromStdString(out.str());
    } catch (...) {
        // The text is left unchanged.
    }
}

void WriteChildText(pugi::xml_node ANode, const char *AName, const QString &AValue)
{
    WriteChildStr(ANode, QString::fromLatin1(AName), AValue);
}

} // namespace

// ---------------------------------------------------------------- small helpers

TBrimLinkType TComXmlHelper::StrToLinkType(const QString &AName)
{
    return AName == QLatin1String("ltIncludePage") ? ltIncludePage : ltPageLink;
}

QString TComXmlHelper::IncludedPageID(const pugi::xml_node &AControl)
{
    // Only the first link counts. It must be of the include type and have its apply flag set; a
    // missing flag reads as false. An empty result means that the control includes no page.
    const pugi::xml_node link = AControl.child("links").first_child();
    if (!link)
        return QString();
    if (StrToLinkType(ReadAttrStr(link, QStringLiteral("linkType"))) != ltIncludePage)
        return QString();
    if (!ReadAttrBool(link, QStringLiteral("isApplyIncludePage"), false))
        return QString();
    return ReadAttrStr(link, QStringLiteral("targetPageID"));
}

void TComXmlHelper::RenumberZOrders(pugi::xml_node ANode)
{
    // Numbers start again at 0 in each children element, by document order: a group holding two
    // controls and followed by a sibling gives 0 (with 0 and 1 inside) and 1. Whatever numbers
    // were stored are overwritten.
    int z = 0;
    for (pugi::xml_node child = ANode.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        WriteAttrInt(child, QStringLiteral("zOrder"), z++);
        if (pugi::xml_node children = child.child(ChildrenTag))
            RenumberZOrders(children);
    }
}

// Renews the IDs of the controls below ANode, not ANode's own, and then points links at the new
// IDs. With a start value of 5 the direct children get z-orders 5, 6, 7 and so on; -1 leaves the
// z-orders alone, and deeper levels are never renumbered here.
void TComXmlHelper::ResetNodeControlIDs(pugi::xml_node ANode, int AStartZOrder)
{
    QHash<QString, QString> renamed;
    for (pugi::xml_node control : DescendantControls(ANode)) {
        const QString oldID = ReadAttrStr(control, QStringLiteral("controlID"));
        const QString newID = NewGUIDString();
        WriteAttrStr(control, QStringLiteral("controlID"), newID);
        renamed.insert(oldID, newID);
    }
    if (AStartZOrder != -1) {
        int z = AStartZOrder;
        for (pugi::xml_node child = ANode.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element)
                WriteAttrInt(child, QStringLiteral("zOrder"), z++);
    }
    // A second pass, since a link may name a control that comes later. Targets outside this
    // element are not in the map and keep their ID.
    for (const pugi::xpath_node &xn : ANode.select_nodes(".//target")) {
        const QString id = ReadAttrStr(xn.node(), QStringLiteral("targetID"));
        if (const auto it = renamed.constFind(id); it != renamed.constEnd())
            WriteAttrStr(xn.node(), QStringLiteral("targetID"), it.value());
    }
}

void TComXmlHelper::ResetControlIDs(QString &AXml, int AStartZOrder)
{
    TransformXmlText(AXml, [AStartZOrder](pugi::xml_node root) { ResetNodeControlIDs(root, AStartZOrder); });
}

void TComXmlHelper::NewRepeatIDs(QString &AXml)
{
    TransformXmlText(AXml, [](pugi::xml_node root) {
        QList<pugi::xml_node> controls = DescendantControls(root);
        // The descendant search leaves out the root, so a root that is itself a control is added
        // by hand.
        if (QLatin1String(root.name()) == QLatin1String(ControlTag))
            controls.prepend(root);
        for (pugi::xml_node c : controls)
            WriteAttrStr(c, QStringLiteral("repeatID"), NewGUIDString());
    });
}

bool TComXmlHelper::IsInRepeaterItem(const pugi::xml_node &AControl)
{
    // Goes up two parents at a time, because a control's parent is the children element and only
    // the one above that is a control again. The walk stops at the first element that is not a
    // control. The control itself counts too, so a repeater item answers true.
    for (pugi::xml_node c = AControl; c; c = c.parent().parent()) {
        if (QLatin1String(c.name()) != QLatin1String(ControlTag))
            break;
        if (TypeOf(c) == QLatin1String("RepeaterItem"))
            return true;
    }
    return false;
}

void TComXmlHelper::ClearRepeatIDs(QString &AXml)
{
    TransformXmlText(AXml, [](pugi::xml_node root) {
        QList<pugi::xml_node> controls = DescendantControls(root);
        if (QLatin1String(root.name()) == QLatin1String(ControlTag))
            controls.prepend(root);
        for (pugi::xml_node c : controls)
            if (!IsInRepeaterItem(c))
                c.remove_attribute("repeatID");
    });
}

void TComXmlHelper::RenewControlIDs(pugi::xml_node ANode)
{
    // The old and new IDs are collected for all controls before any link is changed, so links
    // between the copied controls stay within the copy. ANode's own ID is kept, which leaves links
    // from outside to it intact.
    QHash<QString, QString> renamed;
    for (pugi::xml_node control : DescendantControls(ANode)) {
        const QString newID = NewGUIDString();
        renamed.insert(ReadAttrStr(control, QStringLiteral("controlID")), newID);
        WriteAttrStr(control, QStringLiteral("controlID"), newID);
    }
    for (const pugi::xpath_node &xn : ANode.select_nodes(".//target")) {
        const QString id = ReadAttrStr(xn.node(), QStringLiteral("targetID"));
        // A control with an empty ID puts an empty key in the map; without this test, links that
        // have no target would be pointed at that control.
        if (id.isEmpty())
            continue;
        if (const auto it = renamed.constFind(id); it != renamed.constEnd())
            WriteAttrStr(xn.node(), QStringLiteral("targetID"), it.value());
    }
}

// ---------------------------------------------------------------- masters and included pages

namespace {

// For every copy, and every control below it, that includes a page not on
// the visited list: a copy of that page's controls with new IDs is handed to
// AAppend with the control's children element. The page stays on the list
// while it is being inlined, which ends cycles; sibling controls that
// include the same page each get their own copy.
void InlineIncludedPages(IBrimComXmlProject &AProject, const QList<pugi::xml_node> &ACopies, QStringList &AVisited,
                         const std::function<void(pugi::xml_node, pugi::xml_node)> &AAppend)
{
    for (const pugi::xml_node &copy : ACopies) {
        // The copy itself may include a page (a panel lying on the page), and
        // so may any control below it.
        QList<pugi::xml_node> controls{copy};
        // Listed before anything is copied in, so the loop does not meet the controls of included
        // pages; those are handled by the recursion inside AAppend.
        controls += DescendantControls(copy);
        for (pugi::xml_node control : controls) {
            const QString pageID = TComXmlHelper::IncludedPageID(control);
            // With page A on the list and A including B, B is added while its controls are copied
            // in, and a control in B that includes A is passed over.
            if (pageID.isEmpty() || AVisited.contains(pageID))
                continue;
            const pugi::xml_node page = AProject.FindPageRoot(pageID);
            if (!page)
                continue;
            AVisited.append(pageID);
            // A separate document, so new IDs and later changes do not reach the project's own
            // page. It ends with this round of the loop, so AAppend has to copy what it wants to
            // keep.
            pugi::xml_document included;
            pugi::xml_node controls = included.append_copy(page.child("controls"));
            TComXmlHelper::RenewControlIDs(controls);
            AAppend(FindOrAddChild(control, ChildrenTag), controls);
            AVisited.removeOne(pageID);
        }
    }
}

} // namespace

void TComXmlHelper::ExpandMasterInstances(IBrimComXmlProject &AProject, pugi::xml_node AControls)
{
    for (pugi::xml_node instance : DescendantControls(AControls)) {
        if (TypeOf(instance) != QLatin1String("Master"))
            continue;
        // Instances carry the ID as an attribute; the child element is the older form.
        QString masterID = ReadAttrStr(instance, QStringLiteral("masterID"));
        if (masterID.isEmpty())
            masterID = ReadChildStr(instance, QStringLiteral("masterID"));
        pugi::xml_node children = FindOrAddChild(instance, ChildrenTag);
        // What the instance held before is dropped. If the master is not found, the instance ends
        // up as an empty group.
        ClearXmlNode(children);
        if (const pugi::xml_node master = AProject.FindMasterRoot(masterID)) {
            // The master's first control is only a wrapper: its children, not the control itself,
            // go into the instance.
            const pugi::xml_node content = master.child("controls").first_child().child(ChildrenTag);
            for (pugi::xml_node c = content.first_child(); c; c = c.next_sibling())
                children.append_copy(c);
        }
        WriteAttrStr(instance, QStringLiteral("controlTypeID"), QStringLiteral("__group__"));
        // Two instances of one master would otherwise hold the same IDs. The instance's own ID is
        // kept, so links to it still work.
        RenewControlIDs(instance);
    }
}

void TComXmlHelper::AppendPageControls(IBrimComXmlProject &AProject, pugi::xml_node ATopControls,
                                       pugi::xml_node ATarget, const pugi::xml_node &ASource, QStringList &AVisited)
{
    QList<pugi::xml_node> copies;
    for (pugi::xml_node child = ASource.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        // Controls of these types go to the document's top level however deep the included page
        // lies; the others go below the control that includes the page.
        pugi::xml_node into = IsInvisualInteractiveType(TypeOf(child)) ? ATopControls : ATarget;
        copies.append(into.append_copy(child));
    }
    // The recursion passes the same top element and visited list on, so the rule above and the
    // stop for cycles hold at every depth.
    InlineIncludedPages(AProject, copies, AVisited, [&](pugi::xml_node AChildren, pugi::xml_node AControls) {
        AppendPageControls(AProject, ATopControls, AChildren, AControls, AVisited);
    });
}

// Reduces content panels to their selected child. It removes nodes from ASource itself, so callers
// must pass a copy.
void TComXmlHelper::KeepSelectedContentPanels(pugi::xml_node ASource)
{
    for (pugi::xml_node control = ASource.first_child(); control; control = control.next_sibling()) {
        if (control.type() != pugi::node_element)
            continue;
        pugi::xml_node children = control.child(ChildrenTag);
        if (TypeOf(control) != QLatin1String("ContentPanel")) {
            if (children)
                KeepSelectedContentPanels(children);
            continue;
        }
        const int selected = ReadChildInt(control, QStringLiteral("selectedIndex"), 0);
        // The panels are collected first, because removing a node while stepping through its
        // siblings would break the walk.
        QList<pugi::xml_node> panels;
        for (pugi::xml_node p = children.first_child(); p; p = p.next_sibling())
            if (p.type() == pugi::node_element)
                panels.append(p);
        // An index outside the list leaves the panels as they are.
        if (selected < 0 || selected >= panels.size())
            continue;
        for (int i = 0; i < panels.size(); ++i)
            if (i != selected)
                children.remove_child(panels[i]);
        // With index 2 of 4, panels 0, 1 and 3 are removed and the one left is now number 0.
        // Without the element the index already reads as 0, so nothing is written.
        if (control.child("selectedIndex"))
            WriteChildStr(control, QStringLiteral("selectedIndex"), QStringLiteral("0"));
    }
}

void TComXmlHelper::AppendFlowControls(IBrimComXmlProject &AProject, pugi::xml_node ATarget, pugi::xml_node ASource,
                                       QStringList &AVisited)
{
    // Done before the copying, so panels that are not shown are neither copied nor searched for
    // included pages.
    KeepSelectedContentPanels(ASource);
    QList<pugi::xml_node> copies;
    // Unlike in the page document, direct children of the types without a visible part are left
    // out, not moved to the top level.
    for (pugi::xml_node child = ASource.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && !IsInvisualInteractiveType(TypeOf(child)))
            copies.append(ATarget.append_copy(child));
    InlineIncludedPages(AProject, copies, AVisited, [&](pugi::xml_node AChildren, pugi::xml_node AControls) {
        AppendFlowControls(AProject, AChildren, AControls, AVisited);
    });
}

// ---------------------------------------------------------------- documents

std::unique_ptr<pugi::xml_document> TComXmlHelper::CreatePageDocument(IBrimComXmlProject &AProject,
                                                                      const pugi::xml_node &APageRoot,
                                                                      const QString &APageID)
{
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_node controls;
    try {
        if (!APageRoot)
            return nullptr;
        pugi::xml_node root = doc->append_child("brimup");
        // The clip area step below reads platform, sizes and clip area from these attributes, so
        // they must be copied before it.
        CopyAttributes(root, APageRoot);
        controls = root.append_child("controls");
        // The page itself is on the list from the start, so a control that includes its own page
        // is not expanded.
        QStringList visited{APageID};
        AppendPageControls(AProject, controls, controls, APageRoot.child("controls"), visited);
    } catch (...) {
        // A null page and an error while copying give the same null result. Errors in the steps
        // after this block go on to the caller.
        return nullptr;
    }
    ConvertClipAreaToScrollView(AProject.GetScreenOrientation(), doc->document_element());
    // Comes after the clip step, which adds a scroll view and moves controls, and before the
    // masters are filled in, so the content of a master keeps the z-orders stored with it.
    RenumberZOrders(controls);
    ExpandMasterInstances(AProject, controls);
    return doc;
}

std::unique_ptr<pugi::xml_document> TComXmlHelper::CreatePageFlowDocument(IBrimComXmlProject &AProject,
                                                                          const pugi::xml_node &APageRoot)
{
    // The flow version removes panels from its source, so it works on a copy and the project's
    // page stays whole. What the result needs is copied on into doc, since this document ends with
    // the function.
    pugi::xml_document work;
    pugi::xml_node workRoot = work.append_copy(APageRoot);
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_node root = doc->append_child("brimup");
    CopyAttributes(root, workRoot);
    if (pugi::xml_node param = workRoot.child("param"))
        root.append_copy(param);
    pugi::xml_node controls = root.append_child("controls");
    QStringList visited;
    AppendFlowControls(AProject, controls, workRoot.child("controls"), visited);
    RenumberZOrders(controls);
    ExpandMasterInstances(AProject, controls);
    return doc;
}

// ---------------------------------------------------------------- clip area

pugi::xml_node TComXmlHelper::CreateClipScrollViewNode(pugi::xml_node AControl, const QRectF &AClipRect,
                                                       const QSizeF &AMeasured, const QSizeF &ADefault)
{
    // Builds the scroll view with its content panel and answers the panel's empty children
    // element, where the caller puts the controls. AClipRect is expected 3 wider on every side
    // than the stored area; the + 3 and - 6 below take that back for the view, while the panel
    // keeps the wider size.
    const auto r = [](double v) { return RoundHalfEven(v); };
    const auto attr = [](pugi::xml_node n, const char *name, const QString &value) {
        WriteAttrStr(n, QString::fromLatin1(name), value);
    };
    const auto num = [](qint64 v) { return QString::number(v); };
    attr(AControl, "controlID", NewGUIDString());
    attr(AControl, "controlTypeID", QStringLiteral("ScrollView"));
    attr(AControl, "x", num(r(AClipRect.left()) + 3));
    attr(AControl, "y", num(r(AClipRect.top()) + 3));
    attr(AControl, "w", num(r(AClipRect.width()) - 6));
    // The view gives up the height by which the page is taller than the default. With a stored
    // area from 100 to 900 (806 high after widening), a measured height of 1000 and a default of
    // 640, it is 640 - (1000 - 806) - 6 = 440.
    attr(AControl, "h", num(r(ADefault.height() - (AMeasured.height() - AClipRect.height())) - 6));
    attr(AControl, "measuredW", QStringLiteral("0"));
    attr(AControl, "measuredH", QStringLiteral("0"));
    attr(AControl, "zOrder", QStringLiteral("0"));
    attr(AControl, "isClipArea", QStringLiteral("True"));
    attr(AControl, "isHitTestInPreview", QStringLiteral("True"));
    const QList<QPair<const char *, QString>> viewChildren = {
        {"isShow", "True"},          {"caption", "ScrollView"},      {"locked", "False"},
        {"sizeLocked", "False"},     {"canHoriScroll", "False"},     {"color", "4294967295"},
        {"borderVisible", "True"},   {"borderColor", "4282664004"},  {"isAutoSize", "False"},
        {"status", "MsEnabled"},     {"opacity", "1"},               {"isCommentCom", "False"},
        {"canMove", "True"},         {"alias", ClipAreaAlias}};
    for (const auto &c : viewChildren)
        WriteChildText(AControl, c.first, c.second);

    pugi::xml_node panel = AControl.append_child(ChildrenTag).append_child(ControlTag);
    attr(panel, "controlID", NewGUIDString());
    attr(panel, "controlTypeID", QStringLiteral("ScrollViewContentPanel"));
    attr(panel, "x", QStringLiteral("0"));
    attr(panel, "y", QStringLiteral("0"));
    attr(panel, "w", num(r(AClipRect.width())));
    attr(panel, "h", num(r(AClipRect.height())));
    attr(panel, "measuredW", QStringLiteral("0"));
    attr(panel, "measuredH", QStringLiteral("0"));
    attr(panel, "zOrder", QStringLiteral("0"));
    attr(panel, "isHitTestInPreview", QStringLiteral("True"));
    const QList<QPair<const char *, QString>> panelChildren = {
        {"isShow", "True"},         {"caption", "UnKown..."},      {"locked", "False"},
        {"sizeLocked", "False"},    {"color", "4294967295"},       {"borderVisible", "False"},
        {"borderColor", "4282664004"}, {"isAutoSize", "False"},    {"status", "MsEnabled"},
        {"opacity", "1"},           {"isCommentCom", "False"},     {"canMove", "True"},
        {"alias", "contentPanel"}};
    for (const auto &c : panelChildren)
        WriteChildText(panel, c.first, c.second);
    return panel.append_child(ChildrenTag);
}

namespace {

// "(l,t,r,b)" as left, top, right, bottom; an empty rectangle on bad text.
QRectF ParseClipArea(const QString &AText)
{
    // The pattern checks only the shape and the characters; whether each part is a number is
    // decided by the conversion below. "(0,100,360,900)" gives a rectangle 360 wide and 800 high.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*\(\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\)\s*$)"));
    const QRegularExpressionMatch m = re.match(AText);
    if (!m.hasMatch())
        return QRectF();
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!TryStrToFloatInv(m.captured(i + 1), v[i]))
            return QRectF();
    return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
}

} // namespace

void TComXmlHelper::ConvertClipAreaToScrollView(TBrimScreenOrientation AProjectOrientation, pugi::xml_node ARoot)
{
    const QString platform = ReadAttrStr(ARoot, QStringLiteral("platform"));
    if (platform != QLatin1String("MtMobile") && platform != QLatin1String("MtPad"))
        return;
    pugi::xml_node controls = ARoot.child("controls");
    if (!controls)
        return;
    const bool landscape = ReadAttrStr(ARoot, QStringLiteral("screenOrientation")) == QLatin1String("MoLandscape");
    const int dw = ReadAttrInt(ARoot, QStringLiteral("defaultW"), 0);
    const int dh = ReadAttrInt(ARoot, QStringLiteral("defaultH"), 0);
    const bool same = landscape == (AProjectOrientation == MoLandscape);
    // Width and height change places when the page's orientation differs from the project's: 360 x
    // 640 is then taken as 640 x 360.
    const QSizeF defaultSize = same ? QSizeF(dw, dh) : QSizeF(dh, dw);
    const QSizeF measured(ReadAttrInt(ARoot, QStringLiteral("measureW"), 0),
                          ReadAttrInt(ARoot, QStringLiteral("measureH"), 0));
    // The page must be more than 20 taller than the default: with 640, a measured 660 changes
    // nothing and 661 goes on. Each of these early returns leaves the document untouched.
    if (defaultSize.isNull() || defaultSize == measured || measured.height() - defaultSize.height() <= 20)
        return;
    if (!ARoot.attribute("clipArea"))
        return;
    const QRectF clip = ParseClipArea(ReadAttrStr(ARoot, QStringLiteral("clipArea"), QStringLiteral("(0,0,0,0)")))
                            .adjusted(-3, -3, 3, 3);

    // Taken before the scroll view is added, so the view is not among the controls to be sorted,
    // and later moves do not disturb the loop.
    QList<pugi::xml_node> tops;
    for (pugi::xml_node c = controls.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            tops.append(c);
    QList<bool> isComment;
    for (pugi::xml_node c : tops) {
        const QString type = TypeOf(c);
        bool comment = false;
        // The control's own value comes first, then its type's default. An empty type is not
        // looked up, because that would be an assertion failure.
        if (c.child("isCommentCom"))
            comment = TBrimComXmlReader::TextToBoolean(ReadChildStr(c, QStringLiteral("isCommentCom")));
        else if (!type.isEmpty())
            comment = TBrimComXmlReader::TextToBoolean(
                ComDefaultDataMaps().GetComDefaultData(type)->GetDefault(QStringLiteral("isCommentCom")));
        comment = comment || IsInvisualInteractiveType(type);
        // Written before any control is copied, so the copies inside the scroll view carry the
        // mark too.
        WriteChildStr(c, QStringLiteral("_isCommentCom_"), BoolToStr(comment));
        isComment.append(comment);
    }

    pugi::xml_node view = controls.append_child(ControlTag);
    pugi::xml_node content = CreateClipScrollViewNode(view, clip, measured, defaultSize);
    // The lower edge of the shortened view, again widened by 3. In the example of 640, 1000 and a
    // widened area from 97 to 903 this is 640 + 97 - (1000 - 806) = 543, while the view itself
    // ends at 100 + 440 = 540.
    const double cutLine = static_cast<double>(
        RoundHalfEven(defaultSize.height() + clip.top() - (measured.height() - clip.height())));

    QList<pugi::xml_node> moved;
    for (int i = 0; i < tops.size(); ++i) {
        // Comment controls are neither moved into the view nor shifted.
        if (isComment[i])
            continue;
        pugi::xml_node c = tops[i];
        const QRectF r(ReadAttrFloat(c, QStringLiteral("x")), ReadAttrFloat(c, QStringLiteral("y")),
                       ReadAttrFloat(c, QStringLiteral("w")), ReadAttrFloat(c, QStringLiteral("h")));
        // A control may stick out of the widened area by up to 3 and still count as inside. With
        // its top at 97, a control from 95 to 300 goes into the view, while one from 90 to 300
        // crosses the edge and stays on the page.
        const bool startsAbove = r.top() < clip.top() - 3 && r.bottom() > clip.top();
        const bool endsBelow = r.bottom() > clip.bottom() + 3 && r.top() < clip.bottom();
        if (clip.contains(r) || (clip.intersects(r) && !startsAbove && !endsBelow)) {
            pugi::xml_node copy = content.append_copy(c);
            WriteAttrInt64(copy, QStringLiteral("x"), static_cast<qint64>(std::trunc(r.left())));
            // Made relative to the stored area's top: with a widened top of 97, a control at 150
            // gets 50.
            WriteAttrInt64(copy, QStringLiteral("y"), static_cast<qint64>(std::trunc(r.top() - clip.top() - 3)));
            moved.append(c);
        } else if (r.top() + 3 > cutLine) {
            // Controls under the area move up with the shortened view: one at 900 goes to 543 +
            // 900 - 903 = 540, right at the view's lower edge.
            WriteAttrInt64(c, QStringLiteral("y"), static_cast<qint64>(std::trunc(cutLine + r.top() - clip.bottom())));
        }
    }
    // The originals go only now, after the loop has read them; their copies are already in the
    // view.
    for (pugi::xml_node c : moved)
        controls.remove_child(c);

    // Finds the place of the view in the stacking order from the gap the moved controls left. With
    // 0 to 4 stored and 2 and 3 moved, 0, 1 and 4 remain; the 4 stands at position 2, so the view
    // goes before it. Numbering the controls earlier would close the gap. Without a gap the view
    // stays last, above the others.
    int position = 0;
    pugi::xml_node before;
    for (pugi::xml_node c = controls.first_child(); c && c != view; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (ReadAttrInt(c, QStringLiteral("zOrder"), 0) != position) {
            before = c;
            break;
        }
        ++position;
    }
    if (before)
        controls.insert_move_before(view, before);
    // Closes the gaps and gives the view its own number: the example ends as 0, 1, 2 for the view,
    // and 3.
    int z = 0;
    for (pugi::xml_node c = controls.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            WriteAttrInt(c, QStringLiteral("zOrder"), z++);
}
