/*
 * Brings the index and page entries of older projects up to the current format while the document
 * opens, working on the index tree in memory and on the entries through the storage strategy. An
 * ordered table of steps, chosen by the version in the index, changes the index; a separate pass
 * runs over the page entries and takes pictures the conversion left outside the project into the
 * container. The document reaches all this through the routines registered at the end. Between the
 * index call and the page call of one open, state is kept in function-local statics, so the index
 * routine must run first and two opens must not interleave. Entries that cannot be converted are
 * reported, not fatal.
 */
#include "UBrimDocumentCompatibile.h"
#include "pcommon/pages/UPagesXml.h"

#include "UBrimDocument.h"
#include "UBrimDocumentReader.h"
#include "UBrimPageDocument.h"
#include "UComDataUpdateManager.h"
#include "options/UBrimLakeOptions.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

using pagesxml::Node;
using pagesxml::S;
using pagesxml::Attr;
using pagesxml::SetAttr;

// One list for the whole process: ReportDamaged fills it, TakeDamagedPageEntries hands it out and
// empties it.
QStringList &DamagedEntries()
{
    static QStringList list;
    return list;
}

// Pages of the index step that converts the page entries which now refer to
// pictures outside the project; handed on with the document's own page
// upgrade so that they are loaded and their pictures taken in.
QStringList &PendingReloadIDs()
{
    static QStringList list;
    return list;
}

// Text and comments do not count, so an element holding only those is treated as a leaf by the
// deleted-node moves.
bool HasElementChildren(Node ANode)
{
    for (Node c = ANode.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return true;
    return false;
}

QByteArray ReadEntry(IDocumentStrategy *AStrategy, const QString &APath)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    AStrategy->LoadResource(APath, buffer);
    return buffer.data();
}

void WriteEntry(IDocumentStrategy *AStrategy, const QString &APath, const QByteArray &ABytes)
{
    // QBuffer wants a pointer to a byte array it may change, so the const argument is copied
    // first; Qt shares the bytes until one side writes.
    QByteArray copy = ABytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    AStrategy->AddResource(APath, buffer);
}

void ReportDamaged(const QString &APath, const QString &AReason, const char *AMethod)
{
    // The same entry can fail in several steps of one open, for instance in 1.6 and again in the
    // page upgrade. It is listed once but logged each time.
    if (!DamagedEntries().contains(APath))
        DamagedEntries() << APath;
    Log()->Error(S(AMethod) + QStringLiteral(": the entry \"") + APath
                 + QStringLiteral("\" could not be converted and was left as it was: ") + AReason);
}

// The entry parsed, or false (reported) when it is no readable XML.
bool ParseEntry(IDocumentStrategy *AStrategy, const QString &APath, pugi::xml_document &ADoc, const char *AMethod)
{
    QString error;
    // A document that parses but has no root element counts as damaged too, because the callers
    // use the root without a further check.
    if (LoadXmlDocument(ADoc, ReadEntry(AStrategy, APath), &error) && ADoc.document_element())
        return true;
    ReportDamaged(APath, error.isEmpty() ? QStringLiteral("no root element") : error, AMethod);
    return false;
}

// The index of the open that runs the page upgrade, when one is known.
pugi::xml_document *&OpenIndex()
{
    // Not owned: it points at the document's own index and is set only between the index upgrade
    // and the page upgrade of the same open. The accessor returns a reference to the pointer so
    // that callers can assign it.
    static pugi::xml_document *index = nullptr;
    return index;
}

// The index element of the page or master with that ID, found node by node.
Node FindIndexNode(Node ARoot, const QString &AID)
{
    // Only pages are descended into, and the old "modules" section is not searched. Step 2.5 gets
    // here after step 2.2 has renamed that section to "pages" and its modules to page elements. A
    // missing section gives a null node, which simply has no children.
    for (const char *section : {"pages", "trash", "masters"}) {
        std::vector<Node> stack{ARoot.child(section)};
        while (!stack.empty()) {
            Node n = stack.back();
            stack.pop_back();
            for (Node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element)
                    continue;
                const QLatin1String name(c.name());
                if ((name == QLatin1String("page") || name == QLatin1String("master")) && Attr(c, "ID") == AID)
                    return c;
                if (name == QLatin1String("page"))
                    stack.push_back(c);
            }
        }
    }
    return Node();
}

void AddImageKey(Node AParent, const QString &AKey)
{
    // Adding a key twice leaves one image element, so callers need not check for duplicates.
    Node images = FindOrAddChild(AParent, "images");
    for (Node image : images.children("image"))
        if (Attr(image, "key") == AKey)
            return;
    SetAttr(images.append_child("image"), "key", AKey);
}

// Pictures a step wrote beside the project become images of the container,
// referred to by key as every stored page does; the index learns the keys.
// Answers false when a picture could not be taken in.
bool TakeInPictures(IDocumentStrategy *AStrategy, pugi::xml_document &AIndex, const QString &AID, QByteArray &APage)
{
    // The page bytes are replaced only at the end. If they cannot be parsed here, the caller keeps
    // what it passed in and gets false, which makes it name the page for loading.
    pugi::xml_document page;
    if (!LoadXmlDocument(page, APage))
        return false;
    bool complete = true;
    QStringList keys;
    // The URL elements are collected before any is changed, because the loop below replaces their
    // child nodes and would otherwise alter the tree it is walking.
    for (Node url : [&] {
             std::vector<Node> nodes;
             std::vector<Node> stack{page.document_element()};
             while (!stack.empty()) {
                 Node n = stack.back();
                 stack.pop_back();
                 for (Node c = n.last_child(); c; c = c.previous_sibling())
                     if (c.type() == pugi::node_element) {
                         if (QLatin1String(c.name()) == QLatin1String("URL"))
                             nodes.push_back(c);
                         stack.push_back(c);
                     }
             }
             return nodes;
         }()) {
        const QString path = XmlNodeText(url);
        // URLs that the update manager does not recognise as its own upgrade pictures, such as
        // keys already in the container, are left as they are.
        if (!TComDataUpdateManager::IsUpgradePicture(path))
            continue;
        try {
            // The key comes from the file's MD5, so two URLs showing the same picture get the same
            // key, and the check below stores the entry only once.
            const QString key = FileMD5(path) + QStringLiteral(".png");
            const QString entry = BrimImageFolder + u'/' + key;
            if (!AStrategy->IsExist(entry)) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    throw EInOutError(file.errorString());
                WriteEntry(AStrategy, entry, file.readAll());
            }
            // The text is replaced only after the entry exists in the container; a failure above
            // therefore leaves the URL pointing at the file it had.
            url.remove_children();
            url.append_child(pugi::node_pcdata).set_value(key.toUtf8().constData());
            keys << key;
        } catch (const EBrimError &e) {
            Log()->Error(QStringLiteral("UpgradeDocumentPages: a picture of page ") + AID + QStringLiteral(" could not be taken in: ")
                         + e.Message());
            // One failed picture does not stop the others. The false answer puts the page on the
            // reload list, so that loading it can deal with what remains.
            complete = false;
        }
    }
    // Each key goes into the image list of the whole project and into that of the page's own node.
    // A page entry without a node in the index still gets its keys into the project list.
    const Node root = AIndex.document_element();
    const Node node = FindIndexNode(root, AID);
    for (const QString &key : keys) {
        AddImageKey(root, key);
        if (node)
            AddImageKey(node, key);
    }
    // Written back even when some pictures failed, so that those already taken in keep their keys.
    APage = ProjectXmlBytes(page);
    return complete;
}

bool IsPageEntry(const QString &APath) { return APath.endsWith(QLatin1String(".bbx"), Qt::CaseInsensitive); }

// "(w,h)" as a size; false when the text is no size.
bool ReadSize(const QString &AText, QSize &ASize)
{
    // Turns the conversion error into a plain answer; ASize keeps its former value when the text
    // is no size.
    try {
        ASize = StrToSize(AText);
        return true;
    } catch (const EBrimError &) {
        return false;
    }
}

// What the steps share during one upgrade. The accessors create their elements when missing, so a
// step that must not create them has to look them up with child() instead. PageVersion is read
// once, before the first step runs.
struct TIndexStep
{
    pugi::xml_document &Index;
    Node Root;
    TDocumentType DocumentType;
    TDocumentOpenMode OpenMode;
    QString FileName;
    IDocumentStrategy *Strategy;
    QString PageVersion;

    Node Params() { return FindOrAddChild(Root, "params"); }
    Node PageParam() { return FindOrAddChild(Params(), "pageParam"); }
    Node ProjectParam() { return FindOrAddChild(Params(), "projectParam"); }
};

// --- the steps ----------------------------------------------------------------------------------

void Index_1_3(TIndexStep &s)
{
    if (Node images = s.Root.child("_images_")) {
        images.set_name("images");
        for (Node image = images.first_child(); image; image = image.next_sibling()) {
            QString key = Attr(image, "key");
            // Old keys carry the folder, new ones only the name: the folder name, a slash and
            // "a.png" become "a.png". The extra 1 removes the slash.
            if (key.startsWith(BrimImageFolder)) {
                key.remove(0, BrimImageFolder.size() + 1);
                SetAttr(image, "key", key);
            }
        }
    }
    // Both values are read before the attributes are removed below; afterwards they would come
    // back empty.
    const QString platform = Attr(s.Root, "platform");
    const QString scale = Attr(s.Root, "mobileScreenScale");
    for (const char *name : {"platform", "mobileScreenScale", "addTime"})
        s.Root.remove_attribute(name);
    if (!platform.isEmpty()) {
        // Called for its side effect: it creates the pageParam element if there is none, ahead of
        // projectParam.
        s.PageParam();
        Node projectParam = s.ProjectParam();
        SetAttr(projectParam, "platform", platform);
        // The scale moves along only when a platform was given; without one it goes away with the
        // root attributes.
        if (!scale.isEmpty())
            SetAttr(projectParam, "mobileScreenScale", scale);
    }
}

void Index_1_5(TIndexStep &s)
{
    // Rebuilds the list so that each image keeps nothing but its key. The keys are copied out
    // first because remove_children destroys the nodes they are read from.
    Node images = FindOrAddChild(s.Root, "images");
    QStringList keys;
    for (Node image = images.first_child(); image; image = image.next_sibling())
        if (image.type() == pugi::node_element)
            keys << Attr(image, "key");
    images.remove_children();
    images.remove_attributes();
    for (const QString &key : keys)
        SetAttr(images.append_child("image"), "key", key);
    // Only an open for reading and writing removes the link source entry; a read-only open leaves
    // it in the container.
    if (s.OpenMode == omReadWrite && s.Strategy->IsExist(BrimComLinkSourceEntry))
        s.Strategy->RemoveResource(BrimComLinkSourceEntry);
}

void Index_1_6(TIndexStep &s)
{
    // Applies to page formats 3.1 to 3.4, both included: 3.0 and 3.5 return here. In that range
    // the refPages of a master are copied from its own entry into its index node.
    if (CompareVersion(s.PageVersion, QStringLiteral("3.1")) < 0
        || CompareVersion(s.PageVersion, QStringLiteral("3.4")) > 0)
        return;
    for (const QString &path : s.Strategy->GetFileNames()) {
        if (!path.startsWith(QLatin1String("Master")) || !path.endsWith(QLatin1String(".bbx")))
            continue;
        pugi::xml_document entry;
        if (!ParseEntry(s.Strategy, path, entry, "UpgradeIndexData"))
            continue;
        const Node entryRoot = entry.document_element();
        const Node refPages = entryRoot.child("refPages");
        if (!refPages)
            continue;
        // The master is found by comparing IDs node by node: the ID comes from
        // the file and never becomes part of a query.
        const QString id = Attr(entryRoot, "ID");
        Node master;
        for (Node m : s.Root.child("masters").children("master"))
            if (Attr(m, "ID") == id) {
                master = m;
                break;
            }
        // A master entry that the index does not know is passed over; no node is created for it.
        if (!master)
            continue;
        Node target = FindOrAddChild(master, "refPages");
        // Copied, not moved, so the master's entry stays unchanged; the copies are added after any
        // references the index node already holds.
        for (Node ref = refPages.first_child(); ref; ref = ref.next_sibling())
            target.append_copy(ref);
    }
}

void Index_1_7(TIndexStep &s)
{
    Node projectParam = s.ProjectParam();
    QSize size;
    // Continues only for a page size of zero, which a missing attribute also gives. A size that is
    // set, or text that cannot be read as one, is left alone.
    if (!ReadSize(Attr(projectParam, "pageSize", S("(0,0)")), size) || size != QSize(0, 0))
        return;
    for (const QString &path : s.Strategy->GetFileNames()) {
        if (!path.startsWith(QLatin1String("BBX")) || !path.endsWith(QLatin1String(".bbx")))
            continue;
        pugi::xml_document entry;
        if (!ParseEntry(s.Strategy, path, entry, "UpgradeIndexData"))
            continue;
        const Node root = entry.document_element();
        const int w = ReadAttrInt(root, S("defaultW"), 0);
        const int h = ReadAttrInt(root, S("defaultH"), 0);
        // The first page entry with a width or a height decides, in the order the strategy lists
        // them. One non-zero side is enough: defaultW 320 without defaultH gives 320 by 0.
        if (w != 0 || h != 0) {
            SetAttr(projectParam, "pageSize", SizeToStr(QSize(w, h)));
            return;
        }
    }
}

// Sets a status only where a page has none, and goes down through pages and modules alone.
// SetStatusOfModules, in contrast, overwrites the status a module has.
void MarkPagesWhite(Node AParent)
{
    for (Node c = AParent.first_child(); c; c = c.next_sibling()) {
        const QLatin1String name(c.name());
        if (name == QLatin1String("page") && !c.attribute("status"))
            SetAttr(c, "status", S("psWhite"));
        if (name == QLatin1String("page") || name == QLatin1String("module"))
            MarkPagesWhite(c);
    }
}

void Index_1_8(TIndexStep &s)
{
    Node projectParam = s.ProjectParam();
    // A missing platform counts as mobile. This step relies on 1.7 having run before it, since
    // that one may just have filled in the page size compared below.
    const TBrimPlatform platform = NameToPlatform(Attr(projectParam, "platform", S("MtMobile")));
    QSize size;
    if (!ReadSize(Attr(projectParam, "pageSize", S("(0,0)")), size))
        size = QSize(0, 0);
    if (platform == MtMobile) {
        // The comparison is exact, orientation included: 375 by 667 gives mmtIOS, while 667 by 375
        // or 360 by 640 gives mmtAndroid. A size that could not be read is zero here and also ends
        // as mmtAndroid.
        const bool ios = size == QSize(320, 568) || size == QSize(375, 667) || size == QSize(414, 736);
        SetAttr(projectParam, "mobileType", ios ? S("mmtIOS") : S("mmtAndroid"));
    } else if (platform == MtPad) {
        SetAttr(projectParam, "mobileType", size == QSize(768, 1024) ? S("mmtPad") : S("mmtTablet"));
    }
    if (Node modules = s.Root.child("modules"))
        MarkPagesWhite(modules);
}

void Index_2_0(TIndexStep &s)
{
    SetAttr(s.PageParam(), "minAllowVersion", S("4.1"));
    SetAttr(s.ProjectParam(), "minAllowVersion", S("2.1"));
}

void SetStatusOfModules(Node AParent)
{
    // Descends into every child element, not only modules, so modules nested below other elements
    // are reached too.
    for (Node c = AParent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (QLatin1String(c.name()) == QLatin1String("module"))
            SetAttr(c, "status", S("psWhite"));
        SetStatusOfModules(c);
    }
}

void Index_2_1(TIndexStep &s)
{
    if (Node modules = s.Root.child("modules"))
        SetStatusOfModules(modules);
    for (Node master = s.Root.child("masters").first_child(); master; master = master.next_sibling())
        if (master.type() == pugi::node_element)
            SetAttr(master, "status", S("psWhite"));
    Node others = s.Root.child("others");
    // Favourite colours leave the index for an entry of their own. The copies are written out
    // before "others" is removed, and that element goes as a whole, but only when it held
    // favourite colours.
    if (Node favorites = others.child("favoriteColors")) {
        pugi::xml_document colors;
        Node root = colors.append_child("colors");
        SetAttr(root, "version", S("1.0"));
        for (Node c = favorites.first_child(); c; c = c.next_sibling())
            root.append_copy(c);
        WriteEntry(s.Strategy, BrimColorsEntry, ProjectEntryBytes(colors));
        s.Root.remove_child(others);
    }
    // Records the name of the file when it differs from the name kept in the index; streams opened
    // without a file name skip this.
    if (!s.FileName.isEmpty() && Attr(s.Root, "name") != s.FileName)
        SetAttr(s.ProjectParam(), "filename_2_2_8", s.FileName);
}

void ConvertTree(Node AParent)
{
    for (Node c = AParent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        // The tree must be converted only once: a folder already renamed to "page" would be taken
        // for a plain page on a second pass and get isfolder False.
        ConvertTree(c);
        // This is a view of the node's own name, so it must not be read again after set_name
        // below.
        const QLatin1String name(c.name());
        if (name == QLatin1String("module")) {
            c.set_name("page");
            SetAttr(c, "isfolder", S("True"));
        } else if (name == QLatin1String("page")) {
            SetAttr(c, "isfolder", S("False"));
        }
    }
}

void Index_2_2(TIndexStep &s)
{
    Node modules = s.Root.child("modules");
    // Renaming "modules" to "pages" also guards against a second run, which finds no "modules" and
    // ends here.
    if (!modules)
        return;
    modules.set_name("pages");
    ConvertTree(modules);
}

void Index_2_3(TIndexStep &s)
{
    // Looked up without creating it, unlike in the other steps. The presence of an "enterprise"
    // element is what makes a team project.
    Node projectParam = s.Root.child("params").child("projectParam");
    if (!projectParam)
        return;
    SetAttr(projectParam, "projectType", s.Root.child("enterprise") ? S("ptTeamProject") : S("ptPersonalProject"));
}

// Declared ahead because step 2.5 calls it while its body follows the public routines. Both
// unnamed namespaces are the same one within this unit; the default argument may stand only here.
QStringList UpgradePagesOf(IDocumentStrategy *AStrategy, const TDocumentUpdateProgressCallback &AProgress,
                           pugi::xml_document *AIndex, bool *AIndexChanged = nullptr);

void Index_2_5(TIndexStep &s)
{
    // Upgrades the page entries from within the index step, while the index is at hand to learn
    // the picture keys. Pages whose pictures could not all be taken in wait in the pending list
    // until the registered page routine returns them.
    for (const QString &id : UpgradePagesOf(s.Strategy, nullptr, &s.Index))
        if (!PendingReloadIDs().contains(id))
            PendingReloadIDs() << id;
}

// Changes nothing, but its place in the table keeps 2.8 among the listed versions and lets it be
// run by name.
void Index_2_8(TIndexStep &) {}

void Index_2_9(TIndexStep &s)
{
    Node deletes = FindOrAddChild(s.Root, "deletes");
    // The children are noted before the new "pages" element is added; otherwise that element would
    // be among the nodes moved into itself.
    std::vector<Node> children;
    for (Node c = deletes.first_child(); c; c = c.next_sibling())
        children.push_back(c);
    Node pages = deletes.append_child("pages");
    // Moved back to front, so a, b, c end as c, b, a, the same order in which MoveDeleted appends
    // its nodes.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        pages.append_move(*it);
    ExtractDeletedNodes(s.Index);
}

// One row of the upgrade table; Version is the newest index version the step still applies to.
struct TIndexStepEntry
{
    const char *Version;
    bool ForEveryType; // else not for backups
    void (*Run)(TIndexStep &);
};

// The rows must stay in ascending order because later steps build on earlier ones: 1.8 reads the
// size set by 1.7, and 2.5 needs the "pages" section made by 2.2. A backup runs only 1.3, 2.2,
// 2.3, 2.8 and 2.9.
const TIndexStepEntry IndexSteps[] = {
    {"1.3", true, Index_1_3},  {"1.5", false, Index_1_5}, {"1.6", false, Index_1_6}, {"1.7", false, Index_1_7},
    {"1.8", false, Index_1_8}, {"2.0", false, Index_2_0}, {"2.1", false, Index_2_1}, {"2.2", true, Index_2_2},
    {"2.3", true, Index_2_3},  {"2.5", false, Index_2_5}, {"2.8", true, Index_2_8},  {"2.9", true, Index_2_9},
};

TIndexStep MakeIndexStep(pugi::xml_document &AIndex, TDocumentType AType, TDocumentOpenMode AMode,
                         const QString &AFileName, IDocumentStrategy *AStrategy)
{
    Node root = AIndex.document_element();
    Node params = root.child("params");
    if (!params) {
        params = root.append_child("params");
        params.append_child("pageParam");
        params.append_child("projectParam");
    }
    // Empty when the index names no page version. The text is copied here, so later changes to
    // pageParam do not reach the steps.
    const QString pageVersion = ReadAttrStr(params.child("pageParam"), S("version"), QString());
    return TIndexStep{AIndex, root, AType, AMode, AFileName, AStrategy, pageVersion};
}

// --- deleted nodes -------------------------------------------------------------------------------

qint64 SyncVersion(Node ANode) { return ReadAttrInt64(ANode, S("syncversion"), 0); }

// Empties a deleted element but keeps a tombstone for each named descendant that has a sync
// version. Those are moved flat into the target, each after its own children were handled, so
// tombstones do not nest.
void MoveSynchronised(Node AElement, Node ATarget, const char *AName)
{
    for (Node c = AElement.last_child(); c;) {
        // Noted first because moving c takes it out of this list, and its sibling would then be
        // one of the target.
        Node previous = c.previous_sibling();
        if (HasElementChildren(c))
            MoveSynchronised(c, ATarget, AName);
        if (QLatin1String(c.name()) == QLatin1String(AName) && SyncVersion(c) != 0) {
            SetAttr(c, "isdeleted", S("True"));
            ATarget.append_move(c);
        }
        c = previous;
    }
    // What is left was never synchronised or has another name, and is dropped with the element's
    // content.
    AElement.remove_children();
}

void MoveDeleted(Node AParent, Node ATarget, const char *AName)
{
    for (Node c = AParent.last_child(); c;) {
        Node previous = c.previous_sibling();
        // Deleted nodes further down are taken out first, whether or not this node is deleted
        // itself.
        if (HasElementChildren(c))
            MoveDeleted(c, ATarget, AName);
        if (QLatin1String(c.name()) == QLatin1String(AName) && ReadAttrBool(c, S("isdeleted"), false)) {
            // Example: a deleted page with sync version 0 and a child with sync version 7. The
            // child moves to the target marked as deleted, and the page itself is then removed
            // without a trace. With a sync version of its own the page would follow the child.
            MoveSynchronised(c, ATarget, AName);
            if (SyncVersion(c) != 0) {
                SetAttr(c, "isdeleted", S("True"));
                ATarget.append_move(c);
            } else {
                AParent.remove_child(c);
            }
        }
        c = previous;
    }
}

} // namespace

// --- public routines -----------------------------------------------------------------------------

QStringList IndexUpgradeStepVersions()
{
    QStringList result;
    for (const TIndexStepEntry &step : IndexSteps)
        result << S(step.Version);
    return result;
}

bool RunIndexUpgradeStep(const QString &AStep, pugi::xml_document &AIndex, TDocumentType ADocumentType,
                         TDocumentOpenMode AOpenMode, const QString &AWithoutExtensionFilename,
                         IDocumentStrategy *AStrategy)
{
    // Runs the one step with no look at the index version or the document type. An unknown version
    // changes nothing and gives false.
    for (const TIndexStepEntry &step : IndexSteps) {
        if (AStep == QLatin1String(step.Version)) {
            TIndexStep s = MakeIndexStep(AIndex, ADocumentType, AOpenMode, AWithoutExtensionFilename, AStrategy);
            step.Run(s);
            return true;
        }
    }
    return false;
}

void UpgradeIndexData(pugi::xml_document &AIndex, TDocumentType ADocumentType, TDocumentOpenMode AOpenMode,
                      const QString &AWithoutExtensionFilename, IDocumentStrategy *AStrategy)
{
    AssertTrue(AStrategy != nullptr, QStringLiteral("The index upgrade needs a storage strategy."));
    TIndexStep s = MakeIndexStep(AIndex, ADocumentType, AOpenMode, AWithoutExtensionFilename, AStrategy);
    // An index without a version counts as 1.0 and so gets the whole table. The version attribute
    // itself is not changed by this routine.
    const QString version = ReadAttrStr(s.Root.child("params").child("projectParam"), S("version"), S("1.0"));
    // Dotted numbers, so that "2.10" would count as newer than "2.9".
    if (CompareVersion(version, BrimIndexFormatVersion) >= 0)
        return;
    for (const TIndexStepEntry &step : IndexSteps) {
        // A step also runs for an index of exactly its version: 2.1 gets steps 2.1, 2.2 and so on,
        // but not 2.0.
        if (CompareVersion(version, S(step.Version)) > 0)
            continue;
        if (!step.ForEveryType && ADocumentType == dtBackup)
            continue;
        step.Run(s);
    }
    // Older indexes kept no default page colour; left at 0 every page added
    // later would be transparent. Such pages were shown on the editor's old
    // background, which the page upgrade also gives the old pages.
    Node projectParam = s.Root.child("params").child("projectParam");
    // Only the low 32 bits count. A missing colour reads as 0 and is replaced, while -1 becomes
    // 0xFFFFFFFF under the mask and is kept.
    if (projectParam && (ReadAttrInt64(projectParam, S("backgroundColor"), 0) & 0xFFFFFFFFLL) == 0)
        SetAttr(projectParam, "backgroundColor", QString::number(GetAppOption()->Worker.OldPageWorkerBackground));
}

namespace {

QStringList UpgradePagesOf(IDocumentStrategy *AStrategy, const TDocumentUpdateProgressCallback &AProgress,
                           pugi::xml_document *AIndex, bool *AIndexChanged)
{
    AssertTrue(AStrategy != nullptr, QStringLiteral("The page upgrade needs a storage strategy."));
    // The names are gathered before the loop because it writes entries into the same container;
    // this also gives the total for the progress report.
    QStringList entries;
    for (const QString &path : AStrategy->GetFileNames())
        if (IsPageEntry(path))
            entries << path;
    // At least 1, so a project without page entries reports 1 of 1 at the end and the callback
    // never gets a total of zero.
    const int total = std::max<int>(1, int(entries.size()));
    QStringList reload;
    int counter = 0;
    for (const QString &path : entries) {
        if (AProgress)
            AProgress(0, total, counter);
        ++counter;
        const QByteArray bytes = ReadEntry(AStrategy, path);
        Log()->Debug(path);
        bool updated = false;
        QByteArray upgraded;
        try {
            upgraded = TComDataUpdateManager::UpgradePageBytes(bytes, updated);
        } catch (const EAssertionFailed &) {
            // A failed assertion points to an error in the program, not in the page, so it stops
            // the upgrade. This handler must stay before the general one, which would otherwise
            // report it as a damaged entry.
            throw;
        } catch (const std::exception &e) {
            // One damaged page must not keep the rest of the project from opening.
            ReportDamaged(path, QString::fromUtf8(e.what()), "UpgradeDocumentPages");
            // Skips the write below, so the entry keeps its old bytes, and the page is not named
            // for loading.
            continue;
        }
        const QString name = QFileInfo(path).fileName();
        // Cuts the four characters of ".bbx": "BBX12.bbx" gives the ID "BBX12", which is also what
        // the index is searched for.
        const QString id = name.left(name.size() - 4);
        // With the index at hand the pictures are taken in at once; otherwise
        // the page is named for loading.
        if (updated && AIndex) {
            // Set for any updated page, even if no key is added in the end; the index is then at
            // worst written once more than needed.
            if (AIndexChanged)
                *AIndexChanged = true;
            if (TakeInPictures(AStrategy, *AIndex, id, upgraded))
                updated = false;
        }
        // The converted bytes are stored in either case. A page on the returned list is thus
        // already in the new format and only its pictures still need loading.
        WriteEntry(AStrategy, path, upgraded);
        if (updated)
            reload << id;
    }
    if (AProgress)
        AProgress(0, total, total);
    return reload;
}

} // namespace

QStringList UpgradeDocumentPages(IDocumentStrategy *AStrategy, TDocumentUpdateProgressCallback AProgress)
{
    // Without an index no pictures are taken in here, so every page the conversion marks as
    // updated is returned for loading.
    return UpgradePagesOf(AStrategy, AProgress, nullptr);
}

void UpgradeLegacyPageEntries(IDocumentStrategy *AStrategy)
{
    AssertTrue(AStrategy != nullptr, QStringLiteral("The page upgrade needs a storage strategy."));
    for (const QString &path : AStrategy->GetFileNames()) {
        if (!IsPageEntry(path))
            continue;
        pugi::xml_document doc;
        if (!ParseEntry(AStrategy, path, doc, "UpgradeLegacyPageEntries"))
            continue;
        // A std::function because the lambda calls itself, which one held in an auto variable
        // could not do by name.
        std::function<void(Node)> walk = [&](Node n) {
            for (Node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element)
                    continue;
                const QLatin1String name(c.name());
                if (name == QLatin1String("icon")) {
                    // Both parts end up present and empty; a missing one is created.
                    for (const char *part : {"libName", "skin"})
                        FindOrAddChild(c, part).remove_children();
                } else if (name == QLatin1String("links")) {
                    const QString animate = Attr(c, "animate");
                    bool isNumber = false;
                    animate.trimmed().toInt(&isNumber);
                    // Numbers stay for the page upgrade, which maps them to names.
                    if (!isNumber) {
                        // A known animation name stays and other text becomes "AmNone". "3" or " 3
                        // " does not get here, since the number test trims the text first.
                        const QString value = IsLinkAnimateName(animate) ? animate : S("AmNone");
                        SetAttr(c, "animate", value);
                    }
                }
                walk(c);
            }
        };
        walk(doc.document_element());
        WriteEntry(AStrategy, path, ProjectXmlBytes(doc));
    }
}

void ExtractDeletedNodes(pugi::xml_document &AIndex)
{
    Node root = AIndex.document_element();
    // Without a "pages" section nothing is done, not even for masters. Otherwise the "deletes"
    // section is created if missing, even when no node turns out to be deleted.
    Node pages = root.child("pages");
    if (!pages)
        return;
    Node deletes = FindOrAddChild(root, "deletes");
    MoveDeleted(pages, FindOrAddChild(deletes, "pages"), "page");
    if (Node masters = root.child("masters"))
        MoveDeleted(masters, FindOrAddChild(deletes, "masters"), "master");
}

// Hands the list over and empties it, so a second call gives nothing until more damage is found.
// It must be called before the next open, whose index upgrade clears the list.
QStringList TakeDamagedPageEntries()
{
    QStringList result = DamagedEntries();
    DamagedEntries().clear();
    return result;
}

// Has to run before an older project is opened. The lambdas capture nothing; what they share lies
// in the static accessors above.
void InstallDocumentUpgrade()
{
    TBrimDocumentUpgradeRoutines routines;
    routines.UpgradeIndexData = [](pugi::xml_document &AIndex, TDocumentType AType, TDocumentOpenMode AMode,
                                   const QString &AFileName, IDocumentStrategy *AStrategy) {
        // A new open starts a new report.
        OpenIndex() = nullptr;
        // Both lists are cleared before the upgrade and not after it, because step 2.5 may fill
        // them during the call below.
        TakeDamagedPageEntries();
        PendingReloadIDs().clear();
        UpgradeIndexData(AIndex, AType, AMode, AFileName, AStrategy);
        // The document keeps this index until its open ends; its page
        // upgrade, when the pages are older, follows within the same open.
        const QString pages = ReadAttrStr(AIndex.document_element().child("params").child("pageParam"),
                                          QStringLiteral("version"), QStringLiteral("1.0"));
        // Kept only when the pages are older than the current format and their upgrade will
        // follow. Otherwise the pointer would outlive the document's index.
        OpenIndex() = CompareVersion(pages, BrimPageFormatVersion) < 0 ? &AIndex : nullptr;
    };
    routines.UpgradeDocumentPages = [](IDocumentStrategy *AStrategy, TDocumentUpdateProgressCallback AProgress) {
        // Taken and reset in one go, so the pointer serves a single page upgrade; a later call
        // without a new index upgrade works without an index.
        pugi::xml_document *index = std::exchange(OpenIndex(), nullptr);
        bool indexChanged = false;
        QStringList reload = UpgradePagesOf(AStrategy, AProgress, index, &indexChanged);
        // The document stored the index before its pages were upgraded; the
        // keys of pictures taken in since must reach the container too.
        if (indexChanged)
            WriteEntry(AStrategy, BrimMainIndexEntry, ProjectEntryBytes(*index));
        // Adds the pages left over from step 2.5, each ID once, and empties the pending list.
        for (const QString &id : std::exchange(PendingReloadIDs(), {}))
            if (!reload.contains(id))
                reload << id;
        return reload;
    };
    routines.UpgradeLegacyPageEntries = [](IDocumentStrategy *AStrategy) { UpgradeLegacyPageEntries(AStrategy); };
    routines.ExtractDeletedNodes = [](pugi::xml_document &AIndex) { ExtractDeletedNodes(AIndex); };
    RegisterDocumentUpgradeRoutines(std::move(routines));
}
