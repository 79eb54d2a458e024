/*
 * Raises the XML of a saved page or component fragment to the current format by editing the
 * pugixml tree in place. A table holds one step per version, and UpgradeNodeByVersion runs, in
 * ascending order, those whose version is not below the data's, so a step can rely on the shape
 * left by earlier ones. UpgradePageBytes and UpgradePageStream handle whole pages and stamp the
 * new version; UpgradeXMLString handles component text. Two statics outlive a call: the icon
 * lookup callback, to be set before upgrading, and the set of pictures the steps wrote to the temp
 * folder.
 */
#include "UComDataUpdateManager.h"
#include "pcommon/pages/UPagesXml.h"

#include "UBrimDocumentReader.h"
#include "UBrimPageDocument.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppRes.h"
#include "resources/UAppUtils.h"
#include "resources/UGlobalTypes.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"
#include "talvik/TalvikSystemUtils.h"
#include "libs/vxlib/USysUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <cmath>
#include <initializer_list>
#include <sstream>
#include <vector>

// Resources of a static library are registered by hand, outside any namespace.
static void InitPagesResources()
{
    // The initialiser of a function-local static runs once, on the first call, so repeated calls
    // do not register the resources again.
    static const bool done = [] {
        BRIM_INIT_RESOURCE(UBrimPagesRes);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

using pagesxml::Node;
using pagesxml::S;
using pagesxml::Attr;
using pagesxml::SetAttr;
using pagesxml::MessageText;

// Holds the callback that turns a library icon ID into an image. It stays empty until
// SetPngIconLookup stores one, and LibraryIconToPicture leaves icons as they are while it is
// empty.
TComDataUpdateManager::TPngIconLookup &IconLookup()
{
    static TComDataUpdateManager::TPngIconLookup lookup;
    return lookup;
}

// --- small node helpers -----------------------------------------------------------------------

QString Child(Node ANode, const char *AName, const QString &ADefault = QString())
{
    return ReadChildStr(ANode, S(AName), ADefault);
}

void SetChild(Node ANode, const char *AName, const QString &AValue) { WriteChildStr(ANode, S(AName), AValue); }

// Num prints signed values and ColorText unsigned 32-bit ones, so an opaque colour comes out
// positive: 0xFF444444 is written as 4282664004.
QString Num(qint64 AValue) { return QString::number(AValue); }
QString ColorText(quint32 AValue) { return QString::number(AValue); }
QString FloatText(double AValue) { return FloatToStrInv(AValue); }

// The element's whole content becomes one text (none for an empty text).
void SetText(Node ANode, const QString &AText)
{
    if (!ANode)
        return;
    // Everything below the element goes, child elements included, so an empty AText leaves an
    // empty element.
    ANode.remove_children();
    if (!AText.isEmpty())
        ANode.append_child(pugi::node_pcdata).set_value(AText.toUtf8().constData());
}

// The comparison is exact and case-sensitive, so type names have to match the spelling in the
// data.
bool IsOneOf(const QString &AValue, std::initializer_list<const char *> ANames)
{
    for (const char *n : ANames)
        if (AValue == QLatin1String(n))
            return true;
    return false;
}

// Rounds halves to the even neighbour (the default floating-point mode).
qint64 RoundEven(double AValue) { return qint64(std::nearbyint(AValue)); }

// An older colour (red in the lowest byte) with an opacity from 0 to 1.
quint32 ColorWithOpacity(qint64 AColor, double AOpacity)
{
    // The top byte of AColor is dropped and red and blue swap places. For 0x000000FF with opacity
    // 0.5, 127.5 rounds to 128 (0x80) and the result is 0x80FF0000.
    const quint32 alpha = quint32(RoundEven(AOpacity * 255.0)) & 0xFF;
    const quint32 v = quint32(AColor);
    return (alpha << 24) | ((v & 0xFF) << 16) | (((v >> 8) & 0xFF) << 8) | ((v >> 16) & 0xFF);
}

QString Type(Node AControl) { return Attr(AControl, "controlTypeID"); }
Node Props(Node AControl) { return AControl.child("controlProperties"); }
// Works on data from before step 4.7. That step moves groupChildrenDescriptors from
// controlProperties onto the control itself, so later steps read it from there.
Node Members(Node AControl) { return Props(AControl).child("groupChildrenDescriptors"); }

// A parent is stored before the controls inside it. Steps that must treat inner controls first
// walk the list backwards.
void CollectControls(Node AParent, std::vector<Node> &AResult)
{
    for (Node c = AParent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (QLatin1String(c.name()) == QLatin1String("control"))
            AResult.push_back(c);
        CollectControls(c, AResult);
    }
}

// Every control below the element at any depth, in document order.
std::vector<Node> AllControls(Node AScope)
{
    // The list is a snapshot of node handles taken before the caller edits. Controls added during
    // the loop are not visited, and a handle must not be used once its node has been removed.
    std::vector<Node> result;
    CollectControls(AScope, result);
    return result;
}

// Takes the immediate control children, again as a snapshot, so a loop over it may insert or
// remove siblings.
std::vector<Node> DirectControls(Node AParent)
{
    std::vector<Node> result;
    for (Node c : AParent.children("control"))
        result.push_back(c);
    return result;
}

// Finds elements of the given name at any depth in document order. The scope element itself is not
// tested, and a match is still searched for further matches inside it.
std::vector<Node> Descendants(Node AScope, const char *AName)
{
    std::vector<Node> result;
    std::function<void(Node)> walk = [&](Node n) {
        for (Node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            if (QLatin1String(c.name()) == QLatin1String(AName))
                result.push_back(c);
            walk(c);
        }
    };
    walk(AScope);
    return result;
}

// Gives the control children 0, 1, 2 and so on in document order, whatever values they had; other
// elements between them do not count.
void RenumberZOrders(Node AParent)
{
    int i = 0;
    for (Node c : AParent.children("control"))
        WriteAttrInt(c, S("zOrder"), i++);
}

// A colour child and its alpha child become one colour child.
void MergeColor(Node AProps, const char *AColor, const char *AAlpha, bool AAlways)
{
    // With AAlways a missing colour is still written: colour 0 and opacity 1 give 0xFF000000,
    // opaque black. Without it a missing colour ends the call early and the alpha child stays.
    if (!AAlways && !AProps.child(AColor))
        return;
    const qint64 color = ReadChildInt64(AProps, S(AColor), 0);
    const float alpha = ReadChildFloat(AProps, S(AAlpha), 1);
    AProps.remove_child(AAlpha);
    SetChild(AProps, AColor, ColorText(ColorWithOpacity(color, alpha)));
}

// "(left,top,right,bottom)" with the brackets removed and split at commas.
QStringList CoordParts(const QString &ACoords)
{
    // "(10,5,110,25)" gives the four parts 10, 5, 110 and 25. Empty text gives one empty part, so
    // callers test for exactly four before using them.
    QString text = ACoords.trimmed();
    text.remove(u'(');
    text.remove(u')');
    return text.split(u',');
}

// A picture written for a component beside the project: a new file in the
// temp folder, or empty when it could not be written.
QSet<QString> &WrittenPictures()
{
    // Grows for the life of the process and is never trimmed. IsUpgradePicture uses it to tell
    // files written here from any other path found in a document.
    static QSet<QString> paths;
    return paths;
}

QString SavePicture(const std::function<bool(const QString &)> &AWrite)
{
    // The new GUID in the name keeps pictures of different controls and runs apart, so no existing
    // file has to be checked for.
    const QString dir = GetTempDir();
    QDir().mkpath(dir);
    const QString path = dir + u'/' + NewGUIDString() + QStringLiteral(".png");
    if (!AWrite(path))
        return QString();
    // The path is recorded only after the write succeeded, so a failed picture is never reported
    // by IsUpgradePicture.
    WrittenPictures().insert(path);
    return path;
}

// The flag is a temporary root attribute through which a step, which returns nothing, tells
// UpgradePageBytes that it wrote a picture. It has to be taken off again before the tree becomes
// text.
void SetUpdateFlag(Node ARoot) { SetAttr(ARoot, PageUpdateFlagAttr, S("True")); }

// What a step works on: handles into the caller's document, which must outlive it. Controls is the
// "controls" element or, when there is none, Root itself.
struct TStep
{
    Node Root;
    Node Controls;
    // Empty when the root names no known platform; step 2.1 is the one step that reads it.
    std::optional<TBrimPlatform> Platform;
};

// --- steps up to 3.8 ------------------------------------------------------------------------------

} // namespace

// Tells a stored enum name from an older numeric value. Text starting with a digit is refused
// whatever the enum lookup says, so "3" still reaches the number table of step 2.1.
bool IsLinkAnimateName(const QString &AText)
{
    bool ok = false;
    QMetaEnum::fromType<TBrimLinkAnimateType>().keyToValue(AText.toLatin1().constData(), &ok);
    return ok && !AText.isEmpty() && !AText.at(0).isDigit();
}

namespace {

// Turns numeric link animations into enum names. On web, desktop and blank pages every links
// element gets AmNone, whatever was stored.
void Step_2_1(TStep &s)
{
    const bool flat = s.Platform && (*s.Platform == MtWeb || *s.Platform == MtDesktop || *s.Platform == MtBlank);
    for (Node links : Descendants(s.Controls, "links")) {
        if (flat) {
            SetAttr(links, "animate", S("AmNone"));
            continue;
        }
        const QString text = Attr(links, "animate");
        // An animation already stored by name keeps it.
        if (IsLinkAnimateName(text))
            continue;
        static const char *const names[] = {"AmNone",      "AmSlideLeft", "AmSlideRight", "AmSlideUp",
                                            "AmSlideDown", "AmNone",      "AmFade"};
        // The number is an index into the names: 1 becomes AmSlideLeft and 6 AmFade. A missing
        // attribute reads as 0 and becomes AmNone, while a number outside 0 to 6 is left as it
        // stands.
        const int n = ReadAttrInt(links, S("animate"), 0);
        if (n >= 0 && n <= 6)
            SetAttr(links, "animate", S(names[n]));
    }
}

// From here on these texts are stored URL-encoded, and later steps compare and decode them in that
// form. The step does not detect text that is already encoded, so running it twice encodes twice.
void Step_2_2(TStep &s)
{
    for (const char *name : {"text", "remarkText", "title"})
        for (Node n : Descendants(s.Controls, name))
            SetText(n, URLEncode(XmlNodeText(n)));
}

// Makes document order the stacking order, for the top-level controls and separately for the
// members of each group, so numbering restarts at 0 in every group.
void Step_2_3(TStep &s)
{
    RenumberZOrders(s.Controls);
    for (Node c : AllControls(s.Controls))
        if (Type(c) == QLatin1String("__group__"))
            RenumberZOrders(Members(c));
}

// Changes nothing, but its entry keeps "2.4" a valid version for RunStep and StepVersions.
void Step_2_4(TStep &) {}

// Plain rectangles lose a stored corner radius. A shape without a radius child does not gain one,
// and other border types keep theirs.
void Step_2_5(TStep &s)
{
    for (Node c : AllControls(s.Controls)) {
        const Node p = Props(c);
        if (Type(c) == QLatin1String("Shape") && Child(p, "shapeBorderType") == QLatin1String("SbRectangle")
            && p.child("radius"))
            SetChild(p, "radius", S("0"));
    }
}

void Step_2_6(TStep &s)
{
    if (Node param = s.Root.child("param"))
        ClearXmlNode(param);
    for (Node c : AllControls(s.Root)) {
        const Node p = Props(c);
        if (!p || !IsOneOf(Type(c), {"Phone", "IPhone"}))
            continue;
        // The old opacity has to be copied before the next line overwrites it. A phone with
        // opacity 0.4 ends with isTransparent 0.4 and opacity 1.
        SetChild(p, "isTransparent", Child(p, "opacity"));
        SetChild(p, "opacity", S("1"));
    }
}

// Applies to data whose root has no "controls" element; with one present the step does nothing.
void Step_2_7(TStep &s)
{
    if (s.Root.child("controls"))
        return;
    Node param = FindOrAddChild(s.Root, "param");
    // A missing colour reads as 0, so absent and zero are treated alike and both take the
    // configured old background. Any other colour is kept.
    if (ReadChildInt64(param, S("backgroundColor"), 0) == 0)
        SetChild(param, "backgroundColor", ColorText(GetAppOption()->Worker.OldPageWorkerBackground));
}

// Colour and alpha are still separate children here; step 3.0 merges them. These values are greys
// or black, so the red and blue swap made by that merge does not change them.
void Step_2_8(TStep &s)
{
    for (Node c : AllControls(s.Controls)) {
        const Node p = Props(c);
        if (!p)
            continue;
        const QString type = Type(c);
        if (type == QLatin1String("Button")) {
            SetChild(p, "borderColor", ColorText(0xFF444444));
        } else if (IsOneOf(type, {"StatusBar(IOS)", "StatusBar(Android)"})) {
            SetChild(p, "backgroundColor", ColorText(0xFF000000));
            SetChild(p, "backgroundAlpha", S("1"));
        } else if (type == QLatin1String("COM_NAVIGATIONBAR")) {
            SetChild(p, "backgroundColor", ColorText(0xFF999999));
            SetChild(p, "backgroundAlpha", S("1"));
        }
    }
}

// Overwrites backgroundColor and backgroundAlpha, so a caller that still needs the old values has
// to read them first.
void OpaqueWhiteBackground(Node p, const QString &ABorderAlpha)
{
    SetChild(p, "borderAlpha", ABorderAlpha);
    SetChild(p, "backgroundColor", ColorText(0xFFFFFFFF));
    SetChild(p, "backgroundAlpha", S("1"));
}

void Step_2_9(TStep &s)
{
    for (Node c : AllControls(s.Controls)) {
        const Node p = Props(c);
        if (!p)
            continue;
        const QString type = Type(c);
        if (IsOneOf(type, {"ScopeBar", "ButtonBar"})) {
            SetChild(p, "borderColor", ColorText(0xFF444444));
            SetChild(p, "borderAlpha", S("1"));
        } else if (IsOneOf(type, {"LabelTextInput", "Search", "Form"})) {
            SetChild(p, "borderColor", ColorText(0xFF444444));
            OpaqueWhiteBackground(p, S("1"));
        } else if (IsOneOf(type, {"DateTimePicker", "NumericStepper"})) {
            // The old background becomes the border colour and its alpha the border alpha, so both
            // are read before OpaqueWhiteBackground replaces them with opaque white.
            const int background = ReadChildInt(p, S("backgroundColor"), 0);
            const QString alpha = Child(p, "backgroundAlpha");
            SetChild(p, "borderColor", Num(background));
            OpaqueWhiteBackground(p, alpha);
            SetChild(p, "textColor", ColorText(0xFF000000));
            SetChild(p, "textAlpha", S("1"));
        } else if (type == QLatin1String("ProgressBar")) {
            const int background = ReadChildInt(p, S("backgroundColor"), 0);
            const float alpha = ReadChildFloat(p, S("backgroundAlpha"), 1);
            SetChild(p, "borderColor", ColorText(0xFF444444));
            SetChild(p, "borderAlpha", S("1"));
            // Already written in the final form with alpha on top. Step 3.0 does not list
            // indicatorColor among its merges, so the bytes are not swapped a second time.
            SetChild(p, "indicatorColor", ColorText(ColorWithOpacity(background, alpha)));
            SetChild(p, "trackColor", ColorText(0xFFFFFFFF));
        } else if (type == QLatin1String("ComboBox")) {
            // Treated like the pickers above, except that the text colour is left alone.
            const int background = ReadChildInt(p, S("backgroundColor"), 0);
            const QString alpha = Child(p, "backgroundAlpha");
            SetChild(p, "borderColor", Num(background));
            OpaqueWhiteBackground(p, alpha);
        } else if (IsOneOf(type, {"LinkBar", "BreadCrumbs"})) {
            SetChild(p, "gap", S("12"));
        }
    }
}

// The border types CanvasToShape may leave behind. The match is case-sensitive, and a name outside
// the list ends up as SbRectangle.
const char *const ShapeTypeNames[] = {"SbEllipse", "SbRectangle", "SbDiamond", "SbStar", "SbParallelogram", "SbTriangle"};

// Rewrites the border of a Canvas in terms of a Shape. Rounded variants become a rectangle with a
// radius, dotted ones a rectangle with a dash mode.
void CanvasToShape(Node p)
{
    const QString s = Child(p, "shapeBorderType");
    const bool round = s.compare(QLatin1String("SbRoundDotRectangle"), Qt::CaseInsensitive) == 0
                       || s.compare(QLatin1String("SbRoundRectangle"), Qt::CaseInsensitive) == 0;
    // Must happen before the type is reduced to SbRectangle, because afterwards only the radius
    // shows that the border was round. SbRoundRectangle without a radius ends as SbRectangle with
    // radius 18.
    if (round && Child(p, "radius").isEmpty())
        SetChild(p, "radius", S("18"));
    QString result = S("SbRectangle");
    if (!s.isEmpty()) {
        if (s.compare(QLatin1String("SbRoundDotRectangle"), Qt::CaseInsensitive) == 0)
            SetChild(p, "dashMode", S("SdDash"));
        else
            result = s;
    } else if (p.child("borderType")) {
        // Used when shapeBorderType is empty. BtDottedLine sets the dash and keeps the radius,
        // BtRoundRectangle changes nothing, and every other border type gets square corners.
        const QString border = Child(p, "borderType");
        if (border == QLatin1String("BtDottedLine"))
            SetChild(p, "dashMode", S("SdDash"));
        else if (border != QLatin1String("BtRoundRectangle"))
            SetChild(p, "radius", S("0"));
    }
    // SbRoundRectangle is not in the list, so it too is written as SbRectangle; its rounding
    // survives in the radius child.
    bool known = false;
    for (const char *n : ShapeTypeNames)
        known = known || result == QLatin1String(n);
    SetChild(p, "shapeBorderType", known ? result : S("SbRectangle"));
}

// Colour names, "#" codes and plain numbers.
bool ParseColorText(const QString &AText, quint32 &AColor)
{
    // Numbers are tried first and cut to 32 bits, so "-1" gives 0xFFFFFFFF. A name lookup result
    // of 0 counts as not found. When nothing matches, AColor is left untouched.
    bool ok = false;
    const qint64 number = AText.trimmed().toLongLong(&ok);
    if (ok) {
        AColor = quint32(number);
        return true;
    }
    if (const quint32 named = FindNamedColor(AText)) {
        AColor = named;
        return true;
    }
    if (IsColorText(AText)) {
        AColor = TextToColor(AText);
        return true;
    }
    return false;
}

// Regroups the flat properties: colours absorb their alpha, general settings go into "basic" and
// text settings into "textSet". Steps 3.3 to 4.6 expect these two groups, and step 4.7 dissolves
// them again.
void Step_3_0(TStep &s)
{
    for (Node c : AllControls(s.Controls)) {
        // Every control gets a new ID, the old one being discarded even when it was unique.
        SetAttr(c, "controlID", NewGUIDString());
        Node p = Props(c);
        const QString type = Type(c);
        if (type == QLatin1String("Canvas")) {
            SetAttr(c, "controlTypeID", S("Shape"));
            if (p)
                CanvasToShape(p);
        }
        // Colour 0 with alpha 1 passes through the merge below and becomes 0xFF000000, opaque
        // black. type still holds the value read before any Canvas was renamed.
        if (type == QLatin1String("LetterNavigation")) {
            SetChild(p, "backgroundColor", FloatText(0));
            SetChild(p, "backgroundAlpha", FloatText(1));
        }
        if (!p)
            continue;
        // colours with their opacity
        MergeColor(p, "backgroundColor", "backgroundAlpha", true);
        // These colours are merged only where they exist, whereas the background above is always
        // written. Merging comes before the basic group is filled, since that group copies the
        // finished values.
        for (auto pair : {std::pair{"borderColor", "borderAlpha"}, {"selectedColor", "selectedAlpha"},
                          {"iconColor", "iconAlpha"}, {"ForegroundColor", "ForegroundAlpha"},
                          {"textBackgroundColor", "textBackgroundAlpha"}, {"textBorderColor", "textBorderAlpha"}})
            MergeColor(p, pair.first, pair.second, false);
        // basic group
        Node basic = p.append_child("basic");
        // The values are copied, not moved, so the old children stay beside the group. Defaults
        // stand in for missing children, so each attribute here is written for every control that
        // has properties.
        SetAttr(basic, "isAutoSize", BoolToStr(ReadChildBool(p, S("isAutoSize"), false)));
        SetAttr(basic, "status", Child(p, "status", S("MsEnabled")));
        SetAttr(basic, "opacity", FloatText(ReadChildFloat(p, S("opacity"), 1)));
        SetAttr(basic, "isCommentCom", BoolToStr(ReadChildBool(p, S("isCommentCom"), false)));
        SetAttr(basic, "canMove", BoolToStr(ReadChildBool(p, S("canMove"), true)));
        SetAttr(basic, "alias", Child(p, "alias"));
        // The source child is spelled borderVisiable in the data while the attribute is
        // borderVisible. A missing child counts as visible.
        SetAttr(basic, "borderVisible", BoolToStr(ReadChildBool(p, S("borderVisiable"), true)));
        // Reads the colour already merged above, with alpha in the top byte; done earlier it would
        // copy the old byte order. Without a border colour 0xFF444444 is used.
        SetAttr(basic, "borderColor", Num(ReadChildInt64(p, S("borderColor"), 0xFF444444)));
        SetAttr(basic, "color", Num(ReadChildInt64(p, S("backgroundColor"), 0xFF000000)));
        // text group
        Node textSet = p.append_child("textSet");
        if (Node text = p.child("text"))
            textSet.append_move(text);
        // Black stays unless both the colour and its alpha are present. A merged result of 0,
        // fully transparent black, is also turned into opaque black.
        quint32 textColor = 0xFF000000;
        if (p.child("textColor") && p.child("textAlpha")) {
            textColor = ColorWithOpacity(ReadChildInt64(p, S("textColor"), 0), ReadChildFloat(p, S("textAlpha"), 1));
            if (textColor == 0)
                textColor = 0xFF000000;
        }
        p.remove_child("textColor");
        p.remove_child("textAlpha");
        SetAttr(textSet, "textColor", ColorText(textColor));
        for (const char *name : {"textSize", "textFontFamily", "textAlign", "textVAlign", "useDefaultTextSize"}) {
            // Each setting moves from a child element to an attribute of textSet; one that is
            // missing is not created.
            if (Node n = p.child(name)) {
                SetAttr(textSet, name, XmlNodeText(n));
                p.remove_child(n);
            }
        }
        if (Node styles = p.child("textStyles")) {
            // Values are listed in the fixed order bold, italic, underLine, strikeOut, and only
            // for attributes that exist: bold "True" with italic "False" gives "[True,False]".
            QStringList values;
            for (const char *name : {"bold", "italic", "underLine", "strikeOut"})
                if (styles.attribute(name))
                    values << Attr(styles, name);
            SetAttr(textSet, "textStyles", u'[' + values.join(u',') + u']');
            p.remove_child(styles);
        }
        // link event
        if (Node links = p.child("links"))
            SetAttr(links, "eventType", S("AtClick"));
        // interlace colour
        if (p.child("interlaceColor")) {
            // Text that is neither a number, a known name nor a colour code ends up as light grey,
            // 0xFFF0F0F0.
            quint32 color = 0xFFF0F0F0;
            if (!ParseColorText(Child(p, "interlaceColor"), color))
                color = 0xFFF0F0F0;
            SetChild(p, "interlaceColor", ColorText(color));
        }
    }
}

// Marks each existing link as a page link that is not applied to included pages. Step 4.5 writes
// the same two attributes for the link it creates itself.
void Step_3_1(TStep &s)
{
    for (Node p : Descendants(s.Controls, "controlProperties")) {
        Node links = p.child("links");
        for (Node link = links.first_child(); link; link = link.next_sibling()) {
            if (link.type() != pugi::node_element)
                continue;
            SetAttr(link, "linkType", S("ltPageLink"));
            SetAttr(link, "isApplyIncludePage", S("False"));
        }
    }
}

// Testing for the attribute first keeps the step from adding empty captions or titles where there
// were none.
void EncodeAttrIfPresent(Node ANode, const char *AName)
{
    if (ANode.attribute(AName))
        SetAttr(ANode, AName, URLEncode(Attr(ANode, AName)));
}

void Step_3_2(TStep &s)
{
    for (Node c : AllControls(s.Controls)) {
        EncodeAttrIfPresent(c, "caption");
        // Calls on a null pugixml node return null nodes, so a control without properties or
        // interactiveData simply skips the loop.
        for (Node item = Props(c).child("interactiveData").first_child(); item; item = item.next_sibling()) {
            if (item.type() != pugi::node_element)
                continue;
            EncodeAttrIfPresent(item, "title");
            EncodeAttrIfPresent(item.child("events"), "title");
        }
    }
}

// Encodes the texts that steps 2.2 and 3.2 left plain. It looks for the font in textSet and the
// alias in basic, so it depends on step 3.0 having built both groups.
void Step_3_3(TStep &s)
{
    if (Node param = s.Root.child("param")) {
        SetChild(param, "remark", URLEncode(Child(param, "remark")));
        SetChild(param, "fontFamily", URLEncode(Child(param, "fontFamily")));
    }
    for (Node p : Descendants(s.Root, "controlProperties")) {
        if (Node textSet = p.child("textSet"))
            SetAttr(textSet, "textFontFamily", URLEncode(Attr(textSet, "textFontFamily")));
        if (Node basic = p.child("basic"))
            SetAttr(basic, "alias", URLEncode(Attr(basic, "alias")));
        // Written for every control, as an empty child when there was no address. Step 4.2 decodes
        // it, completes it and encodes it again.
        SetChild(p, "externalURL", URLEncode(Child(p, "externalURL")));
    }
}

// The Panel loses its own border here; step 3.5 then adds a separate Border member to each Panel
// that has a member list.
void Step_3_4(TStep &s)
{
    for (Node c : AllControls(s.Root)) {
        const QString type = Type(c);
        if (type == QLatin1String("StickyNote"))
            SetChild(Props(c), "isShowTabBar", S("True"));
        else if (type == QLatin1String("Panel"))
            SetAttr(Props(c).child("basic"), "borderVisible", S("False"));
    }
}

// Adds a locked Border control the size of the panel as its last member. It starts with a white
// colour (4294967295 is 0xFFFFFFFF) and an invisible border in 0xFF444444.
Node AppendBorderLayer(Node AMembers, Node APanel)
{
    Node layer = AMembers.append_child("control");
    SetAttr(layer, "controlID", NewGUIDString());
    SetAttr(layer, "controlTypeID", S("Border"));
    SetAttr(layer, "caption", S("Border"));
    SetAttr(layer, "isShow", S("True"));
    // The zero zOrder is provisional. The caller renumbers the members afterwards, which gives the
    // layer the highest number: with three members before it, it gets 3.
    for (const char *name : {"x", "y", "measuredW", "measuredH", "zOrder", "isInGroup"})
        SetAttr(layer, name, S("0"));
    SetAttr(layer, "w", Num(ReadAttrInt(APanel, S("w"), 0)));
    SetAttr(layer, "h", Num(ReadAttrInt(APanel, S("h"), 0)));
    SetAttr(layer, "locked", S("True"));
    SetAttr(layer, "sizeLocked", S("False"));
    Node p = layer.append_child("controlProperties");
    SetChild(p, "thickness", S("1"));
    SetChild(p, "dashMode", S("SdSolid"));
    Node basic = p.append_child("basic");
    SetAttr(basic, "color", S("4294967295"));
    SetAttr(basic, "borderVisible", S("False"));
    SetAttr(basic, "borderColor", S("4282664004"));
    SetAttr(basic, "isAutoSize", S("False"));
    SetAttr(basic, "status", S("MsEnabled"));
    SetAttr(basic, "opacity", S("1"));
    SetAttr(basic, "isCommentCom", S("False"));
    SetAttr(basic, "canMove", S("True"));
    SetAttr(basic, "alias", S("borderLayer"));
    SetAttr(basic, "rotation", S("0"));
    return layer;
}

void Step_3_5(TStep &s)
{
    // The default caption of lines and arrows depended on the language, so the current locale
    // decides which label is looked for below.
    const bool chinese = LanguageManager->CurrentLocale() == mslChinese;
    // One snapshot serves all three passes, so the Border layers added in the last pass are not
    // visited as controls themselves.
    const std::vector<Node> controls = AllControls(s.Root);
    for (Node c : controls) {
        const QString type = Type(c);
        Node p = Props(c);
        if (IsOneOf(type, {"Line", "Arrow"})) {
            Node text = p.child("textSet").child("text");
            QString label = type;
            if (chinese)
                label = type == QLatin1String("Line") ? QStringLiteral("线段") : QStringLiteral("箭头");
            // Stored text has been encoded since step 2.2, so the label is encoded before
            // comparing. A Line whose text is just the default label loses it; text typed by the
            // user stays.
            if (text && XmlNodeText(text).trimmed() == URLEncode(label).trimmed())
                SetText(text, QString());
        } else if (p && IsOneOf(type, {"RadioButton", "RadioButtonGroup"})) {
            // The stored side is that of the button and the new one that of the text, so a button
            // on the right puts the text on the left. Anything else, a missing value included,
            // gives tdRight.
            const bool right = Child(p, "radioDirection") == QLatin1String("rdRadioRight");
            SetChild(p, "textDirection", right ? S("tdLeft") : S("tdRight"));
            p.remove_child("radioDirection");
        }
    }
    for (Node c : controls) {
        if (!IsOneOf(Type(c), {"ContentPanel", "ImageCarousel"}))
            continue;
        SetAttr(Props(c).child("basic"), "borderVisible", S("False"));
        // Every control inside the container loses its border as well, at any depth and whatever
        // its type.
        for (Node inner : AllControls(c))
            SetAttr(Props(inner).child("basic"), "borderVisible", S("False"));
    }
    for (Node c : controls) {
        if (!IsOneOf(Type(c), {"Panel", "ScrollView"}))
            continue;
        // A panel without groupChildrenDescriptors gets no layer, since there is no member list to
        // hold it.
        if (Node members = Members(c)) {
            AppendBorderLayer(members, c);
            RenumberZOrders(members);
        }
    }
}

// Turns on word wrap for types that hold running text, provided step 3.0 gave them a textSet.
// Buttons are also centred vertically, replacing any stored alignment.
void Step_3_6(TStep &s)
{
    for (Node c : AllControls(s.Root)) {
        const QString type = Type(c);
        Node textSet = Props(c).child("textSet");
        if (!textSet || !IsOneOf(type, {"Button", "Shape", "TextArea", "HCurly", "VCurly", "StickyNote"}))
            continue;
        SetAttr(textSet, "textWordWrap", S("True"));
        if (type == QLatin1String("Button"))
            SetAttr(textSet, "textVAlign", S("VaMiddle"));
    }
}

// Lifts nested scrollbar and filter settings to direct children of the properties. The nested
// elements are left in place.
void Step_3_7(TStep &s)
{
    for (Node c : AllControls(s.Root)) {
        Node p = Props(c);
        if (!p)
            continue;
        const QString type = Type(c);
        const Node bars = p.child("scrollbar");
        if (const Node v = bars.child("verticalScrollbar")) {
            SetChild(p, "verticalScrollbarShow", BoolToStr(ReadChildBool(v, S("isShow"), false)));
            SetChild(p, "verticalScrollbarProgress", Num(ReadChildInt(v, S("progress"), 0)));
        }
        if (const Node h = bars.child("horizontalScrollbar")) {
            SetChild(p, "horizontalScrollbarShow", BoolToStr(ReadChildBool(h, S("isShow"), false)));
            SetChild(p, "horizontalScrollbarProgress", Num(ReadChildInt(h, S("progress"), 0)));
        }
        if (type == QLatin1String("Image")) {
            if (const Node filter = p.child("filter")) {
                static const char *const names[] = {"MfNone", "MfPencil", "MfSketch", "MfMono"};
                const int kind = ReadChildInt(filter, S("filterType"), 0);
                // The number indexes the names, so 2 becomes MfSketch; 0, a missing value and
                // anything outside 1 to 3 become MfNone.
                SetChild(p, "filterType", S(kind >= 1 && kind <= 3 ? names[kind] : names[0]));
                SetChild(p, "filterPencilValue", Num(ReadChildInt(filter, S("filterPencilValue"), 0)));
                SetChild(p, "filterSketchValue", Num(ReadChildInt(filter, S("filterSketchValue"), 0)));
            }
        } else if (type == QLatin1String("SwitchIOS")) {
            SetChild(p, "isOpen", BoolToStr(ReadChildBool(p, S("switchStatus"), false)));
        }
    }
}

QString HelpButtonPicture()
{
    // The resource can be found only once it is registered, so this has to come before
    // GetResourceStream. A resource that cannot be read gives an empty path instead of ending the
    // upgrade.
    InitPagesResources();
    QByteArray bytes;
    try {
        bytes = GetResourceStream(S("components_wireframe_helpButton"))->readAll();
    } catch (const std::exception &) {
        return QString();
    }
    return SavePicture([&](const QString &path) { return WriteFileAtomic(path, bytes); });
}

// Item height of a vertical check or radio group: the first link area's height.
int FirstAreaHeight(Node AProps, int AControlHeight)
{
    // The coordinates are left, top, right, bottom, so "(0,5,100,25)" gives 25 - 5 = 20.
    // Coordinates that cannot be read leave 0, which the minimum raises to 15. Without any link
    // the control's own height is returned.
    const std::vector<Node> links = Descendants(AProps, "link");
    if (links.empty())
        return AControlHeight;
    const QStringList parts = CoordParts(Attr(links.front().child("area"), "coords"));
    double top = 0, bottom = 0;
    int height = 0;
    if (parts.size() == 4 && TryStrToFloatInv(parts.at(1).trimmed(), top)
        && TryStrToFloatInv(parts.at(3).trimmed(), bottom))
        height = int(bottom - top);
    return std::max(height, 15);
}

// Runs in separate passes because they build on each other: the first reads the radius before the
// third doubles it, and help buttons become images before the per-type changes look at the type.
void Step_3_8(TStep &s)
{
    // 1. visibility, colours, radius on the control
    for (Node c : AllControls(s.Root)) {
        if (!c.attribute("isShow"))
            SetAttr(c, "isShow", S("True"));
        const QString type = Type(c);
        Node p = Props(c);
        if (type == QLatin1String("CircleProgressBar") && p) {
            // The alpha child is spelled indicatoAlpha in the data. The merge is forced, so a
            // missing colour becomes opaque black.
            MergeColor(p, "indicatorColor", "indicatoAlpha", true);
            MergeColor(p, "trackColor", "trackAlpha", true);
        }
        if (IsOneOf(type, {"RadioButton", "CheckBox"}))
            SetAttr(p.child("basic"), "borderColor", ColorText(0xFF666666));
        if (!c.child("radiusPercent")) {
            SetChild(c, "radiusPercent", S("True"));
            // The control gets twice the radius stored in the properties, 12.5 becoming 25. This
            // must precede the third pass, which doubles the property itself; in the other order
            // the control would receive four times the value.
            if (p.child("radius"))
                SetChild(c, "radius", FloatText(double(ReadChildFloat(p, S("radius"), 0)) * 2));
        }
    }
    // 2. help buttons become images
    for (Node c : AllControls(s.Root)) {
        if (Type(c) != QLatin1String("HelpButton"))
            continue;
        Node p = Props(c);
        Node basic = p.child("basic");
        // White background with a border of 0xFF808080, which is 4286611584 in decimal.
        SetAttr(basic, "color", S("4294967295"));
        SetAttr(basic, "borderVisible", S("True"));
        SetAttr(basic, "borderColor", S("4286611584"));
        SetChild(p, "rotationAngle", S("TdZero"));
        SetChild(p, "clipShapeType", S("SbRectangle"));
        SetChild(p, "radius", S("0"));
        SetChild(p, "radiusIsPercent", S("True"));
        SetChild(p, "filterType", S("MfNone"));
        SetChild(p, "filterPencilValue", S("0"));
        SetChild(p, "filterSketchValue", S("0"));
        SetChild(p, "FlipHorizontal", S("False"));
        SetChild(p, "FlipVertical", S("False"));
        // An index at this stage; step 4.7 turns 2 into fmStretch for images.
        SetChild(p, "fitMode", S("2"));
        // The flag is set only when a picture was really written. Otherwise URL is left empty and
        // the control still becomes an Image.
        const QString path = HelpButtonPicture();
        if (!path.isEmpty())
            SetUpdateFlag(s.Root);
        SetChild(p, "URL", path);
        SetAttr(c, "controlTypeID", S("Image"));
    }
    // 3. per type
    for (Node c : AllControls(s.Root)) {
        Node p = Props(c);
        if (!p)
            continue;
        const QString type = Type(c);
        Node basic = p.child("basic");
        if (p.child("radius")) {
            SetChild(p, "radiusIsPercent", S("True"));
            // Doubles the radius and rounds halves to the even neighbour: 3.25 becomes 6.5 and
            // then 6. The radius 0 given to former help buttons stays 0.
            SetChild(p, "radius", Num(RoundEven(double(ReadChildFloat(p, S("radius"), 0)) * 2)));
        }
        if (type == QLatin1String("Tabs")) {
            SetChild(p, "thickness", S("1"));
            SetChild(p, "indicatorPercentWidth", S("100"));
            SetChild(p, "indicatorHeight", S("6"));
            SetChild(p, "dividerPercentHeight", S("50"));
            SetChild(p, "dividerColor", ColorText(0xFF000000));
            SetAttr(basic, "borderVisible", S("True"));
            SetAttr(basic, "borderColor", ColorText(0xFF000000));
        } else if (IsOneOf(type, {"ScopeBar", "ButtonBar"})) {
            if (type == QLatin1String("ScopeBar")) {
                // Replaces the doubled percentage set just above with a fixed radius of 4.
                SetChild(p, "radiusIsPercent", S("False"));
                SetChild(p, "radius", S("4"));
            } else {
                // The selected text keeps the normal text colour, so the look does not change
                // until someone sets another one.
                const qint64 color = ReadAttrInt64(p.child("textSet"), S("textColor"), 0);
                SetChild(p, "selectedTextColor", ColorText(quint32(color)));
            }
            SetChild(p, "thickness", S("1"));
            SetChild(p, "showHover", S("False"));
            const quint32 selected = quint32(ReadChildInt64(p, S("selectedColor"), 0xFF41C7D6));
            // Takes the selected colour with its alpha replaced by 0x40, a quarter opaque:
            // 0xFF41C7D6 gives 0x4041C7D6. The property is spelled hoverdColor.
            SetChild(p, "hoverdColor", ColorText((selected & 0x00FFFFFF) | 0x40000000));
        } else if (IsOneOf(type, {"CheckBox", "CheckBoxGroup", "RadioButton", "RadioButtonGroup"})) {
            SetChild(p, "size", S("15"));
            SetAttr(basic, "borderColor", ColorText(0xFF666666));
            // Single boxes and buttons are finished here; the rest concerns lists of items.
            if (!IsOneOf(type, {"CheckBoxGroup", "RadioButtonGroup"}))
                continue;
            QStringList lines;
            // The text was encoded by step 2.2, so it is decoded before splitting into one line
            // per item. Only the radio group uses the lines.
            SplitText(lines, 0, URLDecode(XmlNodeText(p.child("textSet").child("text"))));
            if (type == QLatin1String("CheckBoxGroup")) {
                SetChild(p, "selectedIndex", S("-1"));
                SetChild(p, "textDirection", S("tdRight"));
                // In a check box group the click-like events on entries now fire when an entry
                // becomes checked; other event types are kept.
                for (Node entry : Descendants(p, "entry"))
                    for (Node event : Descendants(entry, "event"))
                        if (IsOneOf(Attr(event, "eventType"), {"atClick", "atRightClick", "atDoubleClick", "atLongPress"}))
                            SetAttr(event, "eventType", S("atCheckedChangeTrue"));
            } else {
                // The first line starting with "(o)" or "-(o)" is the selected item, so "( ) A"
                // followed by "(o) B" gives 1. Without a mark the first item, index 0, is
                // selected.
                int selected = 0;
                for (int i = 0; i < lines.size(); ++i) {
                    if (lines.at(i).startsWith(QLatin1String("(o)"), Qt::CaseInsensitive)
                        || lines.at(i).startsWith(QLatin1String("-(o)"), Qt::CaseInsensitive)) {
                        selected = i;
                        break;
                    }
                }
                SetChild(p, "selectedIndex", Num(selected));
            }
            // There was one gap for either direction; it is copied to both, so the result does not
            // depend on the layout.
            const QString gap = FloatText(ReadChildFloat(p, S("gap"), 0));
            SetChild(p, "rowGap", gap);
            SetChild(p, "columnGap", gap);
            // The number of links stands for the number of items and is at least 1, so columnCount
            // never becomes 0.
            const int links = std::max<int>(1, int(Descendants(p, "link").size()));
            const int height = ReadAttrInt(c, S("h"), 0);
            // Anything but "vertical", a missing layout included, becomes one row: three links
            // give three columns as high as the control. A vertical layout gets one column and the
            // height of its first link area.
            if (Child(p, "layout") != QLatin1String("vertical")) {
                SetChild(p, "columnCount", Num(links));
                SetChild(p, "itemHeight", Num(height));
            } else {
                SetChild(p, "columnCount", S("1"));
                SetChild(p, "itemHeight", Num(FirstAreaHeight(p, height)));
            }
            // Removed once columnCount expresses the direction; it has to be read before this
            // point.
            p.remove_child("layout");
        }
    }
}

// --- steps 4.0 to 5.0 ----------------------------------------------------------------------------

void UniqueIDs(Node AControl, QSet<QString> &ASeen)
{
    // The first control with an ID keeps it and later ones get a new GUID. ASeen is shared by the
    // whole walk, so duplicates in different groups are found too.
    QString id = Attr(AControl, "controlID");
    if (ASeen.contains(id)) {
        id = NewGUIDString();
        SetAttr(AControl, "controlID", id);
    }
    ASeen.insert(id);
    // Counts all element siblings before the control, not just controls, so another element in
    // front leaves a gap at the start of the numbering.
    int index = 0;
    for (Node n = AControl.parent().first_child(); n && n != AControl; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            ++index;
    WriteAttrInt(AControl, S("zOrder"), index);
    for (Node member : DirectControls(Members(AControl)))
        UniqueIDs(member, ASeen);
}

void Step_4_0(TStep &s)
{
    // One set for the whole page; a set per top-level control would miss duplicates between two of
    // them.
    QSet<QString> seen;
    for (Node c : DirectControls(s.Controls))
        UniqueIDs(c, seen);
}

// Fills in settings older data lacks; a value already present is kept. For whole pages
// UpgradePageBytes later replaces minAllowVersion.
void Step_4_1(TStep &s)
{
    SetAttr(s.Root, "minAllowVersion", S("4.1"));
    for (Node c : AllControls(s.Root)) {
        Node p = Props(c);
        const QString type = Type(c);
        if (IsOneOf(type, {"CheckBox", "CheckBoxGroup", "RadioButton", "RadioButtonGroup"}) && !p.child("textDirection"))
            SetChild(p, "textDirection", S("tdRight"));
        else if (type == QLatin1String("LabelTextInput") && !p.child("textDirection"))
            SetChild(p, "textDirection", S("tdLeft"));
        else if (type == QLatin1String("Keyboard") && !p.child("keyboardType"))
            SetChild(p, "keyboardType", S("ktLetter"));
    }
}

void LibraryIconToPicture(TStep &s, Node p)
{
    const Node icon = p.child("icon");
    // An icon with a font name or a code is drawn from a font and needs no picture. A missing
    // iconCode reads as -1, so an icon with neither goes on to the lookup by ID.
    if (!icon || !Child(icon, "iconFontName").isEmpty() || ReadChildInt(icon, S("iconCode"), -1) != -1)
        return;
    const QString id = Child(icon, "ID");
    if (id.isEmpty() || !IconLookup())
        return;
    const QImage image = IconLookup()(id);
    if (image.isNull())
        return;
    // A null image was ruled out above. If the save fails the error is logged and the control
    // keeps its data without URL, so one bad icon does not stop the page.
    const QString path = SavePicture([&](const QString &file) { return SaveImageAtomic(image, file, "PNG"); });
    if (path.isEmpty()) {
        TLogger::GetInstance()->Error(S("TComDataUpdateManager.Convert_4_2_AndBelow save bitmap error."));
        return;
    }
    SetChild(p, "URL", path);
    SetUpdateFlag(s.Root);
}

// An address with a scheme stays as it is (in decoded form); anything else
// is taken as a web address.
QString NormaliseExternalURL(const QString &AText)
{
    const QUrl url(AText, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty())
        return QUrl::fromPercentEncoding(url.toEncoded());
    return QStringLiteral("http://") + AText;
}

// Adds the settings newer controls expect, chosen so that existing pages keep their look, and
// turns library icons into picture files.
void Step_4_2(TStep &s)
{
    for (Node c : AllControls(s.Root)) {
        Node p = Props(c);
        if (!p)
            continue;
        const QString type = Type(c);
        Node b = p.child("basic");
        LibraryIconToPicture(s, p);
        // Decoded first because step 3.3 stored it encoded; checked in encoded form it would not
        // show its scheme. An empty address stays empty and gets no prefix.
        const QString url = URLDecode(Child(p, "externalURL"));
        if (!url.isEmpty())
            SetChild(p, "externalURL", URLEncode(NormaliseExternalURL(url)));
        if (IsOneOf(type, {"Button", "TextArea", "Shape", "Line", "Arrow", "StickyNote", "CallOut", "HCurly",
                           "VCurly", "LabelTextInput", "ToolTip", "CheckBoxGroup", "RadioButtonGroup", "List", "Menu",
                           "Alert", "Tree", "SiteMap", "DataGrid", "Accordion", "BrowserWindow", "TableView", "Form"})) {
            // The states of these multi-line types now refer to their text as MultilineText; other
            // types keep the name Text.
            for (Node state = p.child("states").first_child(); state; state = state.next_sibling())
                if (Attr(state, "propName") == QLatin1String("Text"))
                    SetAttr(state, "propName", S("MultilineText"));
        }
        Node textSet = p.child("textSet");
        if (IsOneOf(type, {"Tab", "VerticalTabBar"})) {
            if (type == QLatin1String("Tab"))
                SetChild(p, "tabStyle", S("csLean"));
            else
                SetChild(p, "tabDirection", S("SmHori"));
            SetChild(p, "tabEdge", S("20"));
            SetChild(p, "radius", S("0"));
            SetChild(p, "tabColor", ColorText(0xFFDDDDDD));
            // The selected tab takes over what was the background of the whole control, white when
            // none was stored.
            SetChild(p, "selectedColor", Num(ReadAttrInt64(b, S("color"), 0xFFFFFFFF)));
        } else if (type == QLatin1String("SwitchIOS")) {
            SetAttr(b, "borderColor", S("0"));
            SetChild(p, "onColor", ColorText(0xFF4AD662));
            SetChild(p, "offColor", ColorText(0xFFDDDDDD));
        } else if (type == QLatin1String("Switch")) {
            SetAttr(b, "color", ColorText(0xFFDDDDDD));
            SetChild(p, "onColor", ColorText(0xFF41C7D6));
            SetChild(p, "offColor", ColorText(0xFFC0C0C0));
        } else if (type == QLatin1String("CircleProgressBar") && textSet) {
            const double w = ReadAttrFloat(c, S("w"), 0), h = ReadAttrFloat(c, S("h"), 0);
            // The text follows the shorter side: for 100 by 80, 80 * 0.75 * 0.3 gives 18.
            SetAttr(textSet, "textSize", Num(RoundEven(std::min(w, h) * 0.75 * 0.3)));
        } else if (type == QLatin1String("Top ActionBar")) {
            // Appended to the local variable too, so the font step at the end of the loop also
            // reaches a textSet created here.
            if (!textSet)
                textSet = p.append_child("textSet");
            SetAttr(textSet, "textColor", ColorText(0xFF000000));
            SetAttr(textSet, "textSize", S("12"));
            // Stored URL-encoded, the form step 3.3 gave to all font names.
            SetAttr(textSet, "textFontFamily", S("%E5%BE%AE%E8%BD%AF%E9%9B%85%E9%BB%91"));
            SetAttr(textSet, "lineSpacingMultiple", S("1"));
            SetAttr(textSet, "textAlign", S("HaCenter"));
            SetAttr(textSet, "textVAlign", S("VaMiddle"));
            SetAttr(textSet, "textWordWrap", S("False"));
            SetAttr(textSet, "lineSpacing", S("16"));
            SetAttr(textSet, "useDefaultTextSize", S("True"));
            SetText(FindOrAddChild(textSet, "text"), QString());
        } else if (type == QLatin1String("Image")) {
            SetChild(p, "showText", S("False"));
        } else if (type == QLatin1String("Tree")) {
            SetChild(p, "iconSize", S("16"));
            SetChild(p, "iconColor", Num(ReadAttrInt64(textSet, S("textColor"), 0xFF444444)));
        } else if (type == QLatin1String("TableView")) {
            SetChild(p, "iconSize", S("16"));
            SetChild(p, "iconColor", ColorText(0xFF444444));
        } else if (type == QLatin1String("List")) {
            // Read before the old child is removed. A list without ShowHLine gets no separator.
            const bool show = ReadChildBool(p, S("ShowHLine"), false);
            p.remove_child("ShowHLine");
            SetChild(p, "showSeparator", BoolToStr(show));
            SetChild(p, "separatorColor", ColorText(0xFF444444));
        } else if (type == QLatin1String("Accordion")) {
            SetChild(p, "showSeparator", S("True"));
            SetChild(p, "separatorColor", ColorText(0xFF444444));
        } else if (type == QLatin1String("DataGrid")) {
            SetChild(p, "separatorColor", ColorText(0xFF444444));
        }
        if (IsOneOf(type, {"TextInput", "LabelTextInput", "Switch", "TitleWindow", "Search", "SwitchIOS",
                           "NumericStepper", "PointyButton", "ProgressBar"}))
            SetAttr(b, "borderVisible", S("True"));
        else if (IsOneOf(type, {"ImageCarousel", "ContentPanel", "Image"}))
            SetAttr(b, "borderVisible", S("False"));
        if (IsOneOf(type, {"TextArea", "Menu", "MenuBar", "TitleWindow", "Tree", "DataGrid", "Tab", "PointyButton",
                           "TableView", "Accordion", "GroupBox", "SwitchIOS", "VerticalTabBar"}))
            SetAttr(b, "borderColor", ColorText(0xFF444444));
        // Comes last, when textFontFamily has its final value, and repeats that name in a font
        // child. Step 4.7 carries the child over to the control.
        if (textSet)
            SetAttr(FindOrAddChild(textSet, "font"), "family", Attr(textSet, "textFontFamily"));
    }
}

// Removes everything after the first child. A parent that is null or has at most one child is left
// unchanged.
void KeepFirstChild(Node AParent)
{
    Node first = AParent.first_child();
    while (first && first.next_sibling())
        AParent.remove_child(first.next_sibling());
}

// A BrowserWindow keeps only its first link and first interactive item; the others are dropped
// from the data.
void Step_4_3(TStep &s)
{
    for (Node c : AllControls(s.Root)) {
        if (Type(c) != QLatin1String("BrowserWindow"))
            continue;
        KeepFirstChild(Props(c).child("links"));
        KeepFirstChild(Props(c).child("interactiveData"));
    }
}

void Step_4_4(TStep &s)
{
    for (Node c : AllControls(s.Root)) {
        Node p = Props(c);
        if (!p)
            continue;
        const QString type = Type(c);
        if (IsOneOf(type, {"HSlider", "VSlider"})) {
            SetChild(p, "trackColor", ColorText(0xFF000000));
            SetChild(p, "indicatorColor", ColorText(0xFF000000));
            SetChild(p, "sliderShapeType", S("SIncisive"));
        } else if (type == QLatin1String("Tree")) {
            SetChild(p, "iconVisible", S("True"));
            const Node textSet = p.child("textSet");
            // The row is the text size plus 16, so size 12 gives 28. A tree without a textSet or
            // size gets 32, which is 16 + 16.
            SetChild(p, "itemHeight", Num(textSet ? ReadAttrInt(textSet, S("textSize"), 16) + 16 : 32));
        }
    }
}

// Wraps the content control of alert windows and popup menus in a new PopupPanelContent. Only
// top-level windows are looked at, and one without an Alert, List or Menu is left alone.
void Step_4_5(TStep &s)
{
    for (Node window : DirectControls(s.Controls)) {
        const QString windowType = Type(window);
        Node p = Props(window);
        if (!p || !IsOneOf(windowType, {"AlertWindow", "PopupMenu"}))
            continue;
        Node found;
        // Document order decides: the first match is wrapped and any further ones stay where they
        // are.
        for (Node c : AllControls(p))
            if (IsOneOf(Type(c), {"Alert", "List", "Menu"})) {
                found = c;
                break;
            }
        if (!found)
            continue;
        // Inserted directly before the content, so the panel takes over its place in the order
        // once the original is removed.
        Node panel = found.parent().insert_child_before("control", found);
        SetAttr(panel, "controlID", NewGUIDString());
        SetAttr(panel, "controlTypeID", S("PopupPanelContent"));
        SetAttr(panel, "isShow", S("True"));
        SetAttr(panel, "caption", URLEncode(MessageText(msgUnknown, "Unknown") + QStringLiteral("...")));
        // The panel takes the position, size and zOrder of the content, which is then set to 0, 0
        // inside it and so stays at the same spot on the page.
        for (const char *name : {"x", "y", "w", "h", "measuredW", "measuredH", "zOrder"})
            SetAttr(panel, name, Num(ReadAttrInt(found, S(name), 0)));
        SetAttr(panel, "locked", S("True"));
        SetAttr(panel, "sizeLocked", S("False"));
        Node props = panel.append_child("controlProperties");
        Node basic = props.append_child("basic");
        SetAttr(basic, "color", ColorText(0x00FFFFFF));
        SetAttr(basic, "borderVisible", S("False"));
        SetAttr(basic, "borderColor", ColorText(0xFF666666));
        SetAttr(basic, "isAutoSize", S("False"));
        SetAttr(basic, "status", S("MsEnabled"));
        SetAttr(basic, "opacity", S("1"));
        SetAttr(basic, "isCommentCom", S("False"));
        SetAttr(basic, "canMove", S("True"));
        SetAttr(basic, "alias", S("content"));
        SetAttr(basic, "rotation", S("0"));
        props.append_child("states");
        SetChild(props, "verticalScrollbarShow", S("False"));
        SetChild(props, "verticalScrollbarProgress", S("0"));
        SetChild(props, "horizontalScrollbarShow", S("False"));
        SetChild(props, "horizontalScrollbarProgress", S("0"));
        Node links = props.append_child("links");
        SetAttr(links, "eventType", S("AtClick"));
        SetAttr(links, "animate", S("AmNone"));
        SetAttr(links, "animateAutoDelay", S("0"));
        SetAttr(links, "animateDuration", S("500"));
        Node link = links.append_child("link");
        SetAttr(link, "targetPageID", QString());
        SetAttr(link, "linkType", S("ltPageLink"));
        SetAttr(link, "isApplyIncludePage", S("False"));
        SetAttr(link, "title", QString());
        // A deep copy goes into the panel before the original is removed below. Removing first
        // would destroy the subtree that has to be copied.
        Node copy = props.append_child("groupChildrenDescriptors").append_copy(found);
        SetAttr(copy, "zOrder", S("0"));
        SetAttr(copy, "x", S("0"));
        SetAttr(copy, "y", S("0"));
        SetAttr(copy, "alias", windowType == QLatin1String("AlertWindow") ? S("alert") : S("menu"));
        found.parent().remove_child(found);
    }
}

// Placeholder texts were still plain; after this step they are encoded like the other texts.
void Step_4_6(TStep &s)
{
    for (Node c : AllControls(s.Controls)) {
        if (!IsOneOf(Type(c), {"TextInput", "TextField"}))
            continue;
        Node p = Props(c);
        SetChild(p, "placeHolder", URLEncode(Child(p, "placeHolder")));
    }
}

// Each attribute of the element becomes a child element of the target.
void AttributesToChildren(Node AFrom, Node ATo)
{
    // The source keeps its attributes; the caller removes the whole element afterwards.
    for (pugi::xml_attribute a : AFrom.attributes())
        WriteChildStr(ATo, QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
}

// Builds a JSON array with one rectangle per link area. "(0,5,100,24.5)" gives left 0, top 5,
// right 100 and bottom 24, halves going to the even neighbour. Without areas the result is "[]".
QString ItemRects(Node AProps)
{
    QStringList items;
    for (Node area : Descendants(AProps.child("links"), "area")) {
        const QStringList parts = CoordParts(Attr(area, "coords"));
        qint64 v[4] = {0, 0, 0, 0};
        // Coordinates without exactly four parts give a rectangle of zeros. Four parts with one
        // that is not a number raise EConvertError, which ends the whole upgrade.
        if (parts.size() == 4) {
            for (int i = 0; i < 4; ++i) {
                double d = 0;
                if (!TryStrToFloatInv(parts.at(i).trimmed(), d))
                    throw EConvertError(QStringLiteral("'%1' is not a valid number in an area of a link.")
                                            .arg(parts.at(i).trimmed()));
                v[i] = RoundEven(d);
            }
        }
        items << QStringLiteral("{\"left\":%1,\"top\":%2,\"right\":%3,\"bottom\":%4}")
                     .arg(v[0])
                     .arg(v[1])
                     .arg(v[2])
                     .arg(v[3]);
    }
    return u'[' + items.join(u',') + u']';
}

// Dissolves basic, textSet and controlProperties so that settings become direct children of the
// control. Helpers such as Props and Members find nothing afterwards, and the steps from 4.8 on
// read the control itself.
void Step_4_7(TStep &s)
{
    static const char *const fitModes[] = {"fmFit", "fmFill", "fmStretch", "fmTile", "fmCenter"};
    for (Node c : AllControls(s.Root)) {
        Node p = Props(c);
        if (!p)
            continue;
        const QString type = Type(c);
        // 1. border sides become one set
        if (IsOneOf(type, {"Shape", "Circle"})) {
            // The four flags become one list: left and top visible gives "[bmLeft,bmTop]". A
            // missing flag counts as not visible, so a shape without any of them gets "[]".
            QStringList sides;
            static const std::pair<const char *, const char *> flags[] = {
                {"rectangleBorderLeftVisible", "bmLeft"},
                {"rectangleBorderTopVisible", "bmTop"},
                {"rectangleBorderRightVisible", "bmRight"},
                {"rectangleBorderBottomVisible", "bmBottom"}};
            for (const auto &[name, mode] : flags) {
                if (ReadChildBool(p, S(name), false))
                    sides << S(mode);
                p.remove_child(name);
            }
            SetChild(p, "borderMode", u'[' + sides.join(u',') + u']');
        }
        // 2. and 3. the groups flatten into the properties
        if (Node basic = p.child("basic")) {
            // Must happen before the element is removed, because the attributes go with it.
            AttributesToChildren(basic, p);
            p.remove_child(basic);
        }
        if (Node textSet = p.child("textSet")) {
            AttributesToChildren(textSet, p);
            // These are child elements, not attributes, so they are moved separately; removing
            // textSet first would lose the text.
            for (const char *name : {"font", "text"})
                if (Node n = textSet.child(name))
                    p.append_move(n);
            p.remove_child(textSet);
        }
        // 4. link areas as item rectangles
        if (IsOneOf(type, {"DataGrid", "CheckBoxGroup", "RadioButtonGroup", "SiteMap"}))
            SetChild(c, "itemRect", ItemRects(p));
        // 5. the properties move onto the control
        while (Node last = p.last_child())
            c.append_move(last);
        // The children were moved last to first, so they now stand on the control in reverse
        // order. Moving keeps the node handles valid, and the nested controls collected at the
        // start can still be visited.
        AttributesToChildren(p, c);
        c.remove_child(p);
        // 6. control attributes become children
        for (const char *name : {"isShow", "caption", "locked", "sizeLocked"}) {
            // Only these four attributes turn into children; others such as controlTypeID, zOrder
            // and the size stay attributes. IsHidden relies on isShow being a child.
            if (const pugi::xml_attribute a = c.attribute(name)) {
                SetChild(c, name, QString::fromUtf8(a.value()));
                c.remove_attribute(a);
            }
        }
        // 7. picture fit and flips
        if (type == QLatin1String("Image")) {
            // The index picks the name, so 2 becomes fmStretch, and a missing value reads as 0 and
            // becomes fmFit. A number outside 0 to 4 is not replaced.
            const int mode = ReadChildInt(c, S("fitMode"), 0);
            if (mode >= 0 && mode <= 4)
                SetChild(c, "fitMode", S(fitModes[mode]));
        }
        if (IsOneOf(type, {"Image", "Icon"})) {
            // Repeats until no child with the old name is left, so repeated elements are renamed
            // as well.
            for (const auto &[from, to] : {std::pair{"FlipHorizontal", "flipHorizontal"}, {"FlipVertical", "flipVertical"}})
                for (Node n = c.child(from); n; n = c.child(from))
                    n.set_name(to);
        }
    }
}

// Reads isShow as a child element, so it needs data that went through step 4.7. A missing value
// counts as shown.
bool IsHiddenContainer(Node AControl)
{
    return IsOneOf(Type(AControl), {"__group__", "Master", "ContentPanel", "Panel", "ImageCarousel", "ScrollView",
                                    "ScrollViewContentPanel", "AlarmIcon2", "IconLabel2", "IconButton2", "AvatarEx2",
                                    "CompositeComboBox"})
           && !ReadChildBool(AControl, S("isShow"), true);
}

bool IsHidden(Node AControl) { return !ReadChildBool(AControl, S("isShow"), true); }

// Shows the members of a hidden container, whose own isShow stays False and still hides them.
// Top-level containers are handled first, with everything below them.
void Step_4_8(TStep &s)
{
    for (Node c : DirectControls(s.Controls)) {
        if (!IsHiddenContainer(c))
            continue;
        for (Node inner : AllControls(c.child("groupChildrenDescriptors")))
            if (IsHidden(inner))
                SetChild(inner, "isShow", S("True"));
    }
    const std::vector<Node> all = AllControls(s.Controls);
    // Runs from the innermost container outwards. If a hidden panel P holds a hidden panel Q, Q's
    // members are shown before P marks Q as shown. The other way round, Q would no longer count as
    // hidden and its members would stay hidden.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!IsHiddenContainer(*it))
            continue;
        for (Node member : DirectControls(it->child("groupChildrenDescriptors")))
            if (IsHidden(member))
                SetChild(member, "isShow", S("True"));
    }
}

void Step_4_9(TStep &s)
{
    // Last to first: dropping a control's members must not free controls
    // that are still to be visited.
    const std::vector<Node> all = AllControls(s.Root);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Node c = *it;
        if (Type(c) != QLatin1String("AvatarEx"))
            continue;
        if (Node members = c.child("groupChildrenDescriptors")) {
            // Shape and icon are recognised only when the avatar has exactly two members, in
            // either order. With any other number no look is taken over, but the members are still
            // removed.
            Node shape, icon;
            Node first = members.first_child();
            Node second = first ? first.next_sibling() : Node();
            if (first && second && !second.next_sibling()) {
                shape = Type(second) == QLatin1String("Shape") ? second
                        : Type(first) == QLatin1String("Shape") ? first
                                                                 : Node();
                icon = Type(second) == QLatin1String("Icon") ? second
                       : Type(first) == QLatin1String("Icon") ? first
                                                               : Node();
            }
            if (shape)
                for (const char *name : {"borderVisible", "borderColor", "thickness"})
                    if (shape.child(name))
                        SetChild(c, name, Child(shape, name));
            // The icon data and URL are copied up to the avatar before its members are removed;
            // the handles are useless after that.
            if (icon) {
                if (Node iconData = icon.child("icon"))
                    c.append_copy(iconData);
                SetChild(c, "URL", Child(icon, "URL"));
            }
            c.remove_child(members);
            // Values are copied to the new names where the old child exists; the old children
            // stay.
            for (const auto &[to, from] : {std::pair{"avatarType", "avatartype"}, {"avatarBackgroundColor", "avatarbordcolor"},
                                           {"avatarColor", "avatarcolor"}, {"avatarColorStyle", "colorstyle"},
                                           {"avatarShapeStyle", "avatarshapestyle"}})
                if (c.child(from))
                    SetChild(c, to, Child(c, from));
        }
        SetAttr(c, "controlTypeID", S("AvatarEx2"));
    }
}

// Works on Table controls alone: rows get automatic height, and cells get a combined border and an
// edit index.
void Step_5_0(TStep &s)
{
    for (Node c : AllControls(s.Root)) {
        if (Type(c) != QLatin1String("Table"))
            continue;
        for (Node row = c.child("rows").first_child(); row; row = row.next_sibling())
            if (row.type() == pugi::node_element)
                SetChild(row, "isAutoRowHeight", S("True"));
        std::vector<Node> cells;
        for (Node cell = c.child("cells").first_child(); cell; cell = cell.next_sibling())
            if (cell.type() == pugi::node_element)
                cells.push_back(cell);
        const int n = int(cells.size());
        for (int i = 0; i < n; ++i) {
            Node cell = cells[size_t(i)];
            bool complete = false;
            // Each group is checked alone, and the names, Thinckness included, match the spelling
            // in the data. When all four sides exist, the value of the left side is taken for the
            // whole cell.
            for (const char *group : {"Color", "Visible", "Thinckness", "DashMode"}) {
                const QString g = S(group);
                const QString left = QStringLiteral("leftBorder") + g;
                bool all = true;
                for (const char *side : {"leftBorder", "topBorder", "rightBorder", "bottomBorder"})
                    all = all && HasChildNode(cell, S(side) + g);
                if (all) {
                    WriteChildStr(cell, QStringLiteral("cellBorder") + g, ReadChildStr(cell, left));
                    complete = true;
                }
            }
            // Cells with at least one complete group get numbers above all others. With four
            // cells, cell 1 gets 1, or 4 + 1 = 5 when a group is complete.
            SetChild(cell, "editIndex", Num(complete ? n + i : i));
        }
    }
}

// One row of the table: the version a step converts from and the function that does it.
struct TStepEntry
{
    const char *Version;
    void (*Run)(TStep &);
};

// The order is the running order and has to stay ascending, since steps depend on earlier ones. A
// new step belongs at the end.
const TStepEntry Steps[] = {
    {"2.1", Step_2_1}, {"2.2", Step_2_2}, {"2.3", Step_2_3}, {"2.4", Step_2_4}, {"2.5", Step_2_5},
    {"2.6", Step_2_6}, {"2.7", Step_2_7}, {"2.8", Step_2_8}, {"2.9", Step_2_9}, {"3.0", Step_3_0},
    {"3.1", Step_3_1}, {"3.2", Step_3_2}, {"3.3", Step_3_3}, {"3.4", Step_3_4}, {"3.5", Step_3_5},
    {"3.6", Step_3_6}, {"3.7", Step_3_7}, {"3.8", Step_3_8}, {"4.0", Step_4_0}, {"4.1", Step_4_1},
    {"4.2", Step_4_2}, {"4.3", Step_4_3}, {"4.4", Step_4_4}, {"4.5", Step_4_5}, {"4.6", Step_4_6},
    {"4.7", Step_4_7}, {"4.8", Step_4_8}, {"4.9", Step_4_9}, {"5.0", Step_5_0},
};

// Fragments without a "controls" element are treated as the container themselves. The lookup is
// repeated for every step, so it follows changes made to the root in between.
TStep MakeStep(Node ARoot, std::optional<TBrimPlatform> APlatform)
{
    Node controls = ARoot.child("controls");
    return TStep{ARoot, controls ? controls : ARoot, APlatform};
}

// Compares the attribute with the name of each platform in the enum range. An unknown or missing
// name gives no platform, and step 2.1 then converts animations instead of clearing them.
std::optional<TBrimPlatform> RootPlatform(Node ARoot)
{
    const QString name = Attr(ARoot, "platform");
    for (int i = MtMobile; i <= MtCustom; ++i)
        if (PlatformToName(TBrimPlatform(i)) == name)
            return TBrimPlatform(i);
    return std::nullopt;
}

// Reads and removes in one go, so the temporary attribute does not reach the saved page.
bool TakeUpdateFlag(Node ARoot)
{
    const bool flag = ReadAttrBool(ARoot, S(PageUpdateFlagAttr), false);
    ARoot.remove_attribute(PageUpdateFlagAttr);
    return flag;
}

// The steps walk the tree recursively; a document nested deeper than any
// page the program writes is refused instead of exhausting the stack.
constexpr int MaxNesting = 1000;

void CheckNesting(pugi::xml_document &ADoc)
{
    struct TDepth : pugi::xml_tree_walker
    {
        int Max = 0;
        bool for_each(pugi::xml_node &) override
        {
            // Returning false stops the traversal at the first node that is too deep, so the rest
            // of an oversized document is not walked.
            Max = std::max(Max, depth());
            return Max <= MaxNesting;
        }
    } walker;
    // pugixml traverses with a loop and not by recursion, so the check itself does not use up the
    // stack. It has to run before any step.
    ADoc.traverse(walker);
    if (walker.Max > MaxNesting)
        throw EConvertError(QStringLiteral("The component data is nested too deeply."));
}

} // namespace

// The path has to match the recorded text exactly and the file must still exist. A path that
// merely appears in a document is not accepted.
bool TComDataUpdateManager::IsUpgradePicture(const QString &APath)
{
    return WrittenPictures().contains(APath) && QFileInfo(APath).isFile();
}

// Replaces any earlier callback for all later upgrades. Without one, step 4.2 leaves library icons
// without a picture.
void TComDataUpdateManager::SetPngIconLookup(TPngIconLookup ALookup) { IconLookup() = std::move(ALookup); }

QStringList TComDataUpdateManager::StepVersions()
{
    QStringList result;
    for (const TStepEntry &step : Steps)
        result << S(step.Version);
    return result;
}

// Runs a single step whatever version the data has, and does not change the version attribute. The
// text must match exactly: "4.0" is found, "4" is not, and an unknown step returns false.
bool TComDataUpdateManager::RunStep(const QString &AStep, pugi::xml_node ARoot, std::optional<TBrimPlatform> APlatform)
{
    for (const TStepEntry &step : Steps) {
        if (AStep == QLatin1String(step.Version)) {
            TStep s = MakeStep(ARoot, APlatform);
            step.Run(s);
            return true;
        }
    }
    return false;
}

void TComDataUpdateManager::UpgradeNodeByVersion(const QString &AVersion, pugi::xml_node ARoot,
                                                 std::optional<TBrimPlatform> APlatform)
{
    // The current version is compared as text and ends the call at once. The version attribute is
    // not written here; that is left to the caller.
    if (!ARoot || AVersion == BrimPageFormatVersion)
        return;
    // Dotted numbers: an empty version runs every step, one above the last step none.
    for (const TStepEntry &step : Steps) {
        // A step is named after the version it converts from, so equal versions run it too: data
        // stamped 4.2 starts with step 4.2, data stamped 3.9 with 4.0.
        if (CompareVersion(AVersion, S(step.Version)) <= 0) {
            TStep s = MakeStep(ARoot, APlatform);
            step.Run(s);
        }
    }
}

QByteArray TComDataUpdateManager::UpgradePageBytes(const QByteArray &ABytes, bool &IsUpdated)
{
    pugi::xml_document doc;
    LoadEntryXml(doc, ABytes, QStringLiteral("page"));
    Node root = doc.document_element();
    // Checked before the root is used, so data without an element ends in an error and not in an
    // empty page.
    if (!root)
        throw ETalvikError(QStringLiteral("The page data has no root element."));
    CheckNesting(doc);
    UpgradeNodeByVersion(Attr(root, "version"), root, RootPlatform(root));
    // Stamped after the steps have run, since the old value selects them, and on every page, even
    // one that needed no step.
    SetAttr(root, "version", BrimPageFormatVersion);
    SetAttr(root, "minAllowVersion", BrimPageFormatVersion);
    // True when the flag was set, which steps do after writing a picture; a higher version alone
    // does not set it. Taken before the next line writes the tree, otherwise the flag would be
    // saved.
    IsUpdated = TakeUpdateFlag(root);
    return ProjectXmlBytes(doc);
}

std::unique_ptr<QIODevice> TComDataUpdateManager::UpgradePageStream(QIODevice &aStream, bool &IsUpdated)
{
    // A stream that can seek is read from its start, wherever the caller left it; a sequential one
    // is read from its current position.
    if (!aStream.isSequential())
        aStream.seek(0);
    auto result = std::make_unique<QBuffer>();
    // QBuffer accepts new data only while closed, so this comes before open, which leaves the
    // position at 0. The caller owns the buffer.
    result->setData(UpgradePageBytes(aStream.readAll(), IsUpdated));
    result->open(QIODevice::ReadWrite);
    return result;
}

// AResult is the document as text whether or not a step ran. The version attribute keeps the value
// it came with.
void TComDataUpdateManager::UpgradeXMLString(const QString &AXML, int AKind, QString &AResult)
{
    pugi::xml_document doc;
    LoadEntryXml(doc, AXML.toUtf8(), QStringLiteral("component data"));
    CheckNesting(doc);
    Node root = doc.document_element();
    const QString version = Attr(root, "version");
    bool run = false;
    // Kind 0 needs a version and kind 4 also a platform, so unmarked data passes through
    // unchanged. Kinds 1 and 3 upgrade without a version too, which then runs every step. Any
    // other kind is only reformatted.
    switch (AKind) {
    case 0: run = root && !version.isEmpty(); break;
    case 1: run = bool(root); break;
    case 3: run = true; break;
    case 4: run = root && !version.isEmpty() && !Attr(root, "platform").isEmpty(); break;
    default: break;
    }
    if (run)
        UpgradeNodeByVersion(version, root, RootPlatform(root));
    // There is no output for the flag here, so it is simply removed; a picture written on the way
    // can still be recognised with IsUpgradePicture.
    if (root)
        root.remove_attribute(PageUpdateFlagAttr);
    AResult = XmlDocumentText(doc);
}
