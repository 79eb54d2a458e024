/*
 * Keeps team projects on the server: accepts a new project archive, compares a client's index with
 * the stored one, merges changes, and handles page locks, contributors, ownership, publishing and
 * revisions. A request enters through Answer, which signs the caller in, loads the project, checks
 * the operation against Allowed and then calls the handler. Synchronising runs Check, then Pull or
 * Merge; Check names the differences since the client's base version, and the client sends its
 * chosen lists back as a diff. The project version ties this together: it stands in the stored
 * index, in the node rows and in the archive's path, and grows by one with each merge that changes
 * a node. Files go to clients through short-lived addresses made by NewDownloadURL.
 */
#include "ServiceTeamProjects.h"

#include "ServiceWork.h"
#include "ServiceXml.h"

#include "ServiceCrypto.h"

#include "team/access/UBrimEnterprisePermissionConfigManager.h"

#include <QDateTime>
#include <QTimeZone>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <pugixml.hpp>

#include <functional>
#include <sstream>

namespace brimservice {

namespace {

const QString KTpSignIn = QStringLiteral("Please log in again.");
const QString KTpNoProject = QStringLiteral("The team project does not exist.");
const QString KTpRefused = QStringLiteral("You don't have permission to do this in the team project.");
const QString KTpStoreFailed = QStringLiteral("The service could not store the data.");
const QString KTpBadFile = QStringLiteral("The project file is damaged.");
const QString KTpChanged = QStringLiteral("The project has changed since the last check. Please sync again.");
// The marker takes the name of the offending archive entry, so the user can see which one made
// Push refuse the archive.
const QString KTpForeignEntry = QStringLiteral("The project file holds \"%1\", which is no part of a project.");
// The entry holding the project's XML index. StoreRevision writes it first, and Push and Merge
// replace it with a stamped copy before storing.
const QString KMainIndex = QStringLiteral("Main.blk");
// Archive folder of the pictures. Nothing here records which page uses which picture, so the
// folder is handed out and merged as a whole.
const QString KImageFolder = QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA");
// Archive folder of the thumbnails, one PNG per node ID, see TpThumbOf.
const QString KThumbFolder = QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E");

// Logs a failed statement and turns it into false; callers answer with KTpStoreFailed or an empty
// result, so the database's own text goes to the log and not to the client.
bool TpExec(QSqlQuery &AQuery)
{
    if (AQuery.exec())
        return true;
    qWarning("database error: %s", qPrintable(AQuery.lastError().text()));
    return false;
}

// SQL NULL for a null text would break the NOT NULL columns.
QVariant TpText(const QString &AText)
{
    return AText.isNull() ? QVariant(QStringLiteral("")) : QVariant(AText);
}

// 16 random bytes become 32 lower-case hex digits. That is the length of the VARCHAR(32) key
// columns and the form the key patterns accept, so a change here must be made in those places as
// well. It serves project IDs, share keys and download keys.
QString TpRandomKey()
{
    return QString::fromLatin1(RandomBytes(16).toHex());
}

// Guards more than the query: the ID becomes a folder name under teamprojects/, so text with a
// slash or a dot must stop here.
bool TpIsProjectId(const QString &AId)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    return pattern.match(AId).hasMatch();
}

// IDs come from client files and end up in archive entry names and database keys. Letters, digits
// and hyphens, with optional braces, leave no room for a slash or a dot, and 64 characters plus
// two braces fit the VARCHAR(70) columns.
bool TpIsNodeId(const QString &AId)
{
    static const QRegularExpression pattern(QStringLiteral("^\\{?[0-9A-Za-z-]{1,64}\\}?$"));
    return pattern.match(AId).hasMatch();
}

// The text is in UTC and drops the milliseconds: 1500 gives 1970-01-01T00:00:01Z.
QString TpIso(qint64 AMs)
{
    return QDateTime::fromMSecsSinceEpoch(AMs, QTimeZone::utc()).toString(Qt::ISODate);
}

// The code here writes "True" and "False" with a capital, hence the comparison without case. A
// missing attribute reads as empty text and so as false.
bool TpBool(const pugi::xml_node &ANode, const char *AName)
{
    const QString v = QString::fromUtf8(ANode.attribute(AName).value()).trimmed();
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

// The node is passed by value, but a pugixml node is a handle, so the change lands in the caller's
// document. An existing attribute is overwritten, since appending blindly would give the element
// the same attribute twice.
void TpSetAttr(pugi::xml_node ANode, const char *AName, const QString &AValue)
{
    pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        a = ANode.append_attribute(AName);
    a.set_value(AValue.toUtf8().constData());
}

// A missing attribute, or a null node, gives empty text and not an error; callers chain child()
// calls and rely on that.
QString TpAttr(const pugi::xml_node &ANode, const char *AName)
{
    return QString::fromUtf8(ANode.attribute(AName).value());
}

// True when no element of the document lies deeper than the limit and it
// holds no more elements than the limit; everything that walks an index may
// then walk it.
bool TpShapeIsSound(const pugi::xml_document &ADoc)
{
    // The root counts as depth 0. In <project><a>t</a></project> the element a is at depth 1 and
    // its text at depth 2, because a step down to a text node counts as a level too.
    int depth = 0;
    int nodes = 0;
    pugi::xml_node n = ADoc.document_element();
    while (n) {
        // Text and comments are walked but not counted; the element limit is about elements alone.
        if (n.type() == pugi::node_element && ++nodes > TTeamProjectService::MaxIndexElements)
            return false;
        if (n.first_child()) {
            if (++depth > TTeamProjectService::MaxIndexDepth)
                return false;
            n = n.first_child();
            continue;
        }
        // Climbs from the last child to the nearest ancestor that has a next sibling, giving back
        // one level per step so that depth stays true. It stops at the root, so whatever follows
        // the root element is not walked.
        while (n && !n.next_sibling() && n != ADoc.document_element()) {
            n = n.parent();
            --depth;
        }
        if (!n || n == ADoc.document_element())
            break;
        n = n.next_sibling();
    }
    return true;
}

// Used for uploads and for the stored index alike. Size is checked first, then the limits on the
// raw bytes, then the parse, and last the shape of the tree; a caller that gets true may walk the
// document with TpNodes.
bool TpLoad(pugi::xml_document &ADoc, const QByteArray &ABytes)
{
    if (ABytes.isEmpty() || ABytes.size() > TTeamProjectService::MaxProjectBytes)
        return false;
    const TServiceLock::TOutside outside;
    // The limits hold while the index is read, before any tree of it is built.
    if (!IsXmlWithinLimits(ABytes, {TTeamProjectService::MaxIndexDepth + 1, TTeamProjectService::MaxIndexElements}))
        return false;
    const pugi::xml_parse_result r = ADoc.load_buffer(ABytes.constData(), size_t(ABytes.size()));
    return r && ADoc.document_element() && QLatin1String(ADoc.document_element().name()) == QLatin1String("project")
           && TpShapeIsSound(ADoc);
}

QByteArray TpSave(const pugi::xml_document &ADoc)
{
    std::ostringstream out;
    ADoc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

// The values are stored in the kind column of team_project_nodes and index the sides array in
// Check, so they must keep their numbers: 0 for a page, 1 for a master.
enum TTpKind { tkPage, tkMaster };

// A snapshot of one element. Element is a live handle that holds only while its document exists
// and the element has not been removed; the other fields are copies, so after an edit to the
// document the list must be built anew to see the change.
struct TTpNode
{
    QString Id;
    TTpKind Kind = tkPage;
    pugi::xml_node Element;
    QString Title;
    bool Deleted = false;
    bool Modified = false;
};

// A page element without an ID attribute does not count as a page, and since TpNodes does not
// descend into it, the pages below it are left out as well.
bool TpIsPageElement(const pugi::xml_node &ANode)
{
    return ANode.type() == pugi::node_element && QLatin1String(ANode.name()) == QLatin1String("page")
           && ANode.attribute("ID");
}

// The nodes of an index: pages (nested, folders too, in document order) and
// masters. The walk keeps its own stack: an index is outside input.
QList<TTpNode> TpNodes(const pugi::xml_document &ADoc)
{
    QList<TTpNode> nodes;
    const pugi::xml_node root = ADoc.document_element();
    QList<pugi::xml_node> stack;
    // Children go on the stack from last to first, so the first one is taken off first. With pages
    // A (holding A1) and B the result is A, A1, B: a parent comes before its children, which Merge
    // relies on when it places new pages.
    for (pugi::xml_node c = root.child("pages").last_child(); c; c = c.previous_sibling())
        stack.append(c);
    while (!stack.isEmpty()) {
        const pugi::xml_node c = stack.takeLast();
        if (!TpIsPageElement(c))
            continue;
        nodes.append({TpAttr(c, "ID").trimmed(), tkPage, c, TpAttr(c, "name"), TpBool(c, "isdeleted"),
                      TpBool(c, "ismodified")});
        for (pugi::xml_node child = c.last_child(); child; child = child.previous_sibling())
            stack.append(child);
    }
    // Masters form a flat list, so no stack is needed. They follow the pages in the result.
    for (pugi::xml_node c = root.child("masters").first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && c.attribute("ID"))
            nodes.append({TpAttr(c, "ID").trimmed(), tkMaster, c, TpAttr(c, "name"), TpBool(c, "isdeleted"),
                          TpBool(c, "ismodified")});
    return nodes;
}

// The pointer leads into the caller's list, so that list must be a named variable that outlives
// the pointer, not a temporary. With a repeated ID the first node wins.
const TTpNode *TpFind(const QList<TTpNode> &ANodes, const QString &AId)
{
    for (const TTpNode &n : ANodes)
        if (n.Id == AId)
            return &n;
    return nullptr;
}

// Page a1 is stored as BBX/a1.bbx and master a1 as Master/a1.bbx. IsLayoutEntryName checks for the
// same two folders and the same ending, so the two must change together.
QString TpEntryOf(TTpKind AKind, const QString &AId)
{
    return (AKind == tkPage ? QStringLiteral("BBX/") : QStringLiteral("Master/")) + AId + QStringLiteral(".bbx");
}

QString TpThumbOf(const QString &AId)
{
    return KThumbFolder + QLatin1Char('/') + AId + QStringLiteral(".png");
}

// One set of changes: IDs added, updated and removed. Check builds such sets and writes them with
// Json; the client's diff comes back through From.
struct TTpLists
{
    QStringList Add, Update, Remove;
    bool IsEmpty() const { return Add.isEmpty() && Update.isEmpty() && Remove.isEmpty(); }
    QStringList All() const { return Add + Update + Remove; }
    QJsonObject Json() const
    {
        return QJsonObject{{"add", QJsonArray::fromStringList(Add)},
                           {"update", QJsonArray::fromStringList(Update)},
                           {"remove", QJsonArray::fromStringList(Remove)}};
    }
    // Reads client input leniently: a missing key gives an empty list, and entries that are not
    // node IDs or repeat within the list are dropped. The same ID may still stand in two different
    // lists.
    static TTpLists From(const QJsonValue &AValue)
    {
        TTpLists l;
        const QJsonObject o = AValue.toObject();
        const auto read = [&o](const char *AKey) {
            QStringList list;
            for (const QJsonValue &v : o.value(QLatin1String(AKey)).toArray())
                if (TpIsNodeId(v.toString()) && !list.contains(v.toString()))
                    list << v.toString();
            return list;
        };
        l.Add = read("add");
        l.Update = read("update");
        l.Remove = read("remove");
        return l;
    }
    // Maps the category numbers that Check assigns: 0 add, 1 update, anything else remove.
    QStringList &Of(int ACategory) { return ACategory == 0 ? Add : ACategory == 1 ? Update : Remove; }
};


// Sets the versions of the changed nodes and clears every modified mark.
void TpStampIndex(pugi::xml_document &ADoc, const QString &AProjectId, int AVersion, const QSet<QString> &AChanged,
                  qint64 AEditor)
{
    // The modified mark is cleared on all nodes, but the version and editor are set just on the
    // changed ones. Stamping version 8 with one changed page leaves another page at, say,
    // syncversion 5.
    for (const TTpNode &n : TpNodes(ADoc)) {
        TpSetAttr(n.Element, "ismodified", QStringLiteral("False"));
        if (AChanged.contains(n.Id)) {
            TpSetAttr(n.Element, "syncversion", QString::number(AVersion));
            if (AEditor > 0)
                TpSetAttr(n.Element, "lasteditor", QString::number(AEditor));
        }
    }
    pugi::xml_node root = ADoc.document_element();
    // The syncversion written here is what Check later reads back as the client's base version, so
    // the index a client receives has to be stamped before it is saved.
    pugi::xml_node e = root.child("enterprise");
    if (!e)
        e = root.append_child("enterprise");
    TpSetAttr(e, "syncid", AProjectId);
    TpSetAttr(e, "syncversion", QString::number(AVersion));
    TpSetAttr(e, "ismodified", QStringLiteral("False"));
}

// Copies a node element of the client's index without the nodes below it.
void TpCopyShallow(pugi::xml_node ATarget, const pugi::xml_node &ASource)
{
    // Attributes are added or overwritten; one that the target has and the source lacks stays.
    for (pugi::xml_attribute a = ASource.first_attribute(); a; a = a.next_attribute())
        TpSetAttr(ATarget, a.name(), QString::fromUtf8(a.value()));
    // Non-node children (images, references) follow the client's copy.
    for (pugi::xml_node c = ATarget.first_child(); c;) {
        // The next sibling is taken before the removal, because a removed node no longer leads to
        // it.
        pugi::xml_node next = c.next_sibling();
        // Nested pages are left in place here and left out of the copy below. They are nodes of
        // their own with their own entries in the change lists, and replacing them here would
        // overwrite changes made by others.
        if (!(QLatin1String(c.name()) == QLatin1String("page") && c.attribute("ID")))
            ATarget.remove_child(c);
        c = next;
    }
    for (pugi::xml_node c = ASource.first_child(); c; c = c.next_sibling())
        if (!(QLatin1String(c.name()) == QLatin1String("page") && c.attribute("ID")))
            ATarget.append_copy(c);
}

// A failed write comes back as an empty array.
QByteArray TpZip(const QList<QPair<QString, QByteArray>> &AEntries)
{
    const std::optional<QByteArray> bytes = WriteServiceZip(AEntries);
    return bytes ? *bytes : QByteArray();
}

QJsonArray TpStringArray(const QStringList &AList)
{
    return QJsonArray::fromStringList(AList);
}

} // namespace

TTeamProjectService::TTeamProjectService(TServiceCore &ACore, TTeamService &ATeams, TCloudService &ACloud)
    : FCore(ACore), FTeams(ATeams), FCloud(ACloud)
{
}

// Called before the tables are used and cheap after the first success. FSchemaReady is set at the
// very end, so a failure halfway is tried again at the next call; the statements allow that
// because they create just what does not exist yet.
bool TTeamProjectService::EnsureSchema()
{
    if (FSchemaReady)
        return true;
    // In team_project_nodes, version is the project version in which the node last changed, not a
    // counter of its own. Rows of removed nodes stay with deleted = 1, so a client with an older
    // base can still learn of the removal.
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS team_projects (id VARCHAR(32) PRIMARY KEY, title VARCHAR(400) NOT NULL,"
                       " owner_id BIGINT NOT NULL, team_id BIGINT NOT NULL, version INTEGER NOT NULL,"
                       " platform VARCHAR(40) NOT NULL, created_at BIGINT NOT NULL, updated_at BIGINT NOT NULL,"
                       " published INTEGER NOT NULL, share_key VARCHAR(32) NOT NULL, view_code VARCHAR(16) NOT NULL,"
                       " password VARCHAR(100) NOT NULL, config TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS team_project_contributors (project_id VARCHAR(32) NOT NULL,"
                       " account_id BIGINT NOT NULL, added_at BIGINT NOT NULL, PRIMARY KEY (project_id, account_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS team_project_revisions (project_id VARCHAR(32) NOT NULL,"
                       " number INTEGER NOT NULL, author_id BIGINT NOT NULL, created_at BIGINT NOT NULL,"
                       " message TEXT NOT NULL, PRIMARY KEY (project_id, number))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS team_project_nodes (project_id VARCHAR(32) NOT NULL,"
                       " node_id VARCHAR(70) NOT NULL, kind INTEGER NOT NULL, version INTEGER NOT NULL,"
                       " deleted INTEGER NOT NULL, PRIMARY KEY (project_id, node_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS team_project_locks (project_id VARCHAR(32) NOT NULL,"
                       " page_id VARCHAR(70) NOT NULL, account_id BIGINT NOT NULL, locked_at BIGINT NOT NULL,"
                       " PRIMARY KEY (project_id, page_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS team_project_files (file_key VARCHAR(32) PRIMARY KEY,"
                       " project_id VARCHAR(32) NOT NULL, expires_at BIGINT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS team_contact_names (account_id BIGINT NOT NULL,"
                       " email VARCHAR(100) NOT NULL, name VARCHAR(100) NOT NULL, PRIMARY KEY (account_id, email))"),
    };
    for (const QString &s : statements) {
        QSqlQuery q(FCore.Store().Database());
        if (!q.exec(s)) {
            qWarning("database error: %s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    // View codes of the older, guessable form get one of the current form.
    QSqlQuery codes(FCore.Store().Database());
    codes.prepare(QStringLiteral("SELECT id, view_code FROM team_projects WHERE view_code <> ''"));
    // The IDs are collected first and updated afterwards, so that no row is changed while the
    // SELECT is still being read. Projects with an empty code have not been given one yet and are
    // left to Publish.
    QStringList stale;
    if (TpExec(codes))
        while (codes.next())
            if (!IsViewCode(codes.value(1).toString(), ViewCodeLength))
                stale << codes.value(0).toString();
    for (const QString &id : stale) {
        QSqlQuery u(FCore.Store().Database());
        u.prepare(QStringLiteral("UPDATE team_projects SET view_code = ? WHERE id = ?"));
        u.addBindValue(NewViewCode(ViewCodeLength));
        u.addBindValue(id);
        if (!TpExec(u))
            return false;
    }
    FSchemaReady = true;
    return true;
}

bool TTeamProjectService::Handles(const QString &AEndpoint)
{
    static const QStringList paths = {
        QStringLiteral("/coprojectsync/check"),        QStringLiteral("/coprojectsync/pull"),
        QStringLiteral("/coprojectsync/merge"),        QStringLiteral("/coprojectsync/push"),
        QStringLiteral("/coprojectsync/hasnewerversion"), QStringLiteral("/coprojectsync/download"),
        QStringLiteral("/coprojectsync/fetch"),        QStringLiteral("/coprojectsync/publish"),
        QStringLiteral("/coprojectsync/unpublish"),    QStringLiteral("/coprojectsync/setpassword"),
        QStringLiteral("/coprojectsync/remove"),       QStringLiteral("/coprojectsync/revisions"),
        QStringLiteral("/coprojectsync/contributors"), QStringLiteral("/coprojectsync/addcontributor"),
        QStringLiteral("/coprojectsync/removecontributor"), QStringLiteral("/coprojectsync/updateowner"),
        QStringLiteral("/coprojectsync/resetshareinfo"), QStringLiteral("/coprojectsync/config"),
        QStringLiteral("/coprojectlock/lock"),         QStringLiteral("/coprojectlock/freelock"),
        QStringLiteral("/coprojectlock/getlocks"),     QStringLiteral("/coprojectlock/freeall"),
        QStringLiteral("/coproject/list"),             QStringLiteral("/user/updatecontractname")};
    return paths.contains(AEndpoint);
}

bool TTeamProjectService::IsTopLevelReply(const QString &AEndpoint)
{
    return AEndpoint == QLatin1String("/coprojectsync/publish") || AEndpoint == QLatin1String("/coprojectsync/unpublish")
           || AEndpoint == QLatin1String("/coprojectlock/getlocks");
}

// These are the endpoints whose handlers read ARequest.Files: Check and Push take "file", Pull
// takes "diff", Merge takes both.
bool TTeamProjectService::IsUpload(const QString &AEndpoint)
{
    static const QStringList uploads = {QStringLiteral("/coprojectsync/check"), QStringLiteral("/coprojectsync/pull"),
                                        QStringLiteral("/coprojectsync/merge"), QStringLiteral("/coprojectsync/push")};
    return uploads.contains(AEndpoint);
}

// The wider rule, used by Push. The three settings entries enter a project with its first archive;
// Merge applies the narrower IsLayoutEntryName to its patch, so there they are carried over from
// the stored version.
bool TTeamProjectService::IsProjectEntryName(const QString &AName)
{
    static const QStringList settings = {QStringLiteral("Config/Preview.xml"), QStringLiteral("Config/Colors.xml"),
                                         QStringLiteral("Config/ComLinkSource.xml")};
    return IsLayoutEntryName(AName) || settings.contains(AName);
}

// BBX/a1.bbx passes: two parts, a known folder, and "a1" is left once the four characters of the
// ending are cut off. BBX/a/b.bbx fails because it has three parts. In the picture and thumbnail
// folders a safe name is enough.
bool TTeamProjectService::IsLayoutEntryName(const QString &AName)
{
    if (AName == KMainIndex)
        return true;
    if (!TCloudService::IsSafeEntryName(AName))
        return false;
    const QStringList parts = AName.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return false;
    if (parts[0] == QLatin1String("BBX") || parts[0] == QLatin1String("Master"))
        return parts[1].endsWith(QLatin1String(".bbx")) && TpIsNodeId(parts[1].chopped(4));
    return parts[0] == KImageFolder || parts[0] == KThumbFolder;
}

// A malformed ID, a failed query and an unknown project all give an empty result. The values are
// read by position, so the column list and the numbers below must change together. The config
// column is not loaded; Share reads it with a query of its own.
std::optional<TTeamProjectRow> TTeamProjectService::Project(const QString &AId)
{
    if (!TpIsProjectId(AId) || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id, title, owner_id, team_id, version, platform, created_at, updated_at,"
                             " published, share_key, view_code, password FROM team_projects WHERE id = ?"));
    q.addBindValue(AId);
    if (!TpExec(q) || !q.next())
        return std::nullopt;
    TTeamProjectRow r;
    r.Id = q.value(0).toString();
    r.Title = q.value(1).toString();
    r.OwnerId = q.value(2).toLongLong();
    r.TeamId = q.value(3).toLongLong();
    r.Version = q.value(4).toInt();
    r.Platform = q.value(5).toString();
    r.CreatedAt = q.value(6).toLongLong();
    r.UpdatedAt = q.value(7).toLongLong();
    r.Published = q.value(8).toInt() != 0;
    r.ShareKey = q.value(9).toString();
    r.ViewCode = q.value(10).toString();
    r.Password = q.value(11).toString();
    return r;
}

QList<TTeamProjectRow> TTeamProjectService::Projects()
{
    QList<TTeamProjectRow> list;
    if (!EnsureSchema())
        return list;
    QSqlQuery q(FCore.Store().Database());
    // Just the IDs are read here; Project then loads each row, so the reading of columns stays in
    // one place. A project that can no longer be loaded is left out.
    QStringList ids;
    q.prepare(QStringLiteral("SELECT id FROM team_projects ORDER BY created_at, id"));
    if (TpExec(q))
        while (q.next())
            ids << q.value(0).toString();
    for (const QString &id : ids)
        if (const std::optional<TTeamProjectRow> p = Project(id))
            list << *p;
    return list;
}

bool TTeamProjectService::IsProject(const QString &AID)
{
    return Project(AID).has_value();
}

// Maps a node ID to the project version of its last change and its deleted mark. Removed nodes are
// included: Check and Merge need them, while callers that count must skip those whose second value
// is true.
QHash<QString, QPair<int, bool>> TTeamProjectService::NodeVersions(const QString &AId)
{
    QHash<QString, QPair<int, bool>> result;
    if (!EnsureSchema())
        return result;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT node_id, version, deleted FROM team_project_nodes WHERE project_id = ?"));
    q.addBindValue(AId);
    if (TpExec(q))
        while (q.next())
            result.insert(q.value(0).toString(), {q.value(1).toInt(), q.value(2).toInt() != 0});
    return result;
}

// Looks for a contributor row and nothing else. The owner is found because Push and ChangeOwner
// give owners such a row, not because of the owner_id column.
bool TTeamProjectService::IsContributor(const QString &AProjectId, qint64 AAccountId)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT 1 FROM team_project_contributors WHERE project_id = ? AND account_id = ?"));
    q.addBindValue(AProjectId);
    q.addBindValue(AAccountId);
    return TpExec(q) && q.next();
}

// Adding someone twice succeeds and keeps the first added_at, which orders the list in
// Contributors. Without the check the second insert would break the primary key.
bool TTeamProjectService::AddContributor(const QString &AProjectId, qint64 AAccountId)
{
    if (IsContributor(AProjectId, AAccountId))
        return true;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO team_project_contributors (project_id, account_id, added_at) VALUES (?, ?, ?)"));
    q.addBindValue(AProjectId);
    q.addBindValue(AAccountId);
    q.addBindValue(FCore.Now());
    return TpExec(q);
}

bool TTeamProjectService::TakesPartInProjects(TEnterpriseRole ARole)
{
    // The roles that may make projects may change them; a guest only looks
    // at the projects it takes part in.
    return TEnterprisePermissionConfigManager::Default().HaveTeamPermission(ARole, soProjectCreate);
}

// The checks run from wide to narrow: membership of the project's team, the rights of the team
// role, the bar on writing for roles that may not create projects, then the owner's and the
// contributor's rights. AWrites matters just for the last two, since a team role that holds the
// operation has already passed.
bool TTeamProjectService::Allowed(const TTeamProjectRow &AProject, qint64 AAccountId, TOperationName AOperation,
                                  bool AWrites)
{
    const TEnterprisePermissionConfigManager &table = TEnterprisePermissionConfigManager::Default();
    // Every right on a team project comes through its team: who is no
    // longer in it (left or removed) has none, contributor or owner.
    const std::optional<TTeamMembership> m = FTeams.Membership(AAccountId);
    if (!m || AProject.TeamId <= 0 || m->TeamId != AProject.TeamId)
        return false;
    // A role that holds the operation for the whole team needs no contributor row and no
    // ownership.
    if (table.HaveTeamPermission(m->Role, AOperation))
        return true;
    // Contributors act within their team role: a guest contributor reads
    // the project (lists, downloads, checks and pulls it, sees its locks,
    // revisions and contributors) and changes nothing.
    if (AWrites && !TakesPartInProjects(m->Role))
        return false;
    // An owner whose owner rights lack the operation is not refused yet; the contributor check
    // below still follows.
    if (AProject.OwnerId == AAccountId && table.HaveProjectPermission(prOwner, AOperation))
        return true;
    return IsContributor(AProject.Id, AAccountId) && table.HaveProjectPermission(prMember, AOperation);
}

// Stores a copy of the bytes under a random key and returns the address, or empty text when
// storing fails; callers test for that. Expired copies are swept here, so clearing happens as new
// addresses are made and not on a timer.
QString TTeamProjectService::NewDownloadURL(const QString &AProjectId, const QByteArray &ABytes,
                                            const TClientInfo &AClient)
{
    const qint64 now = FCore.Now();
    {
        QSqlQuery old(FCore.Store().Database());
        old.prepare(QStringLiteral("SELECT file_key FROM team_project_files WHERE expires_at < ?"));
        old.addBindValue(now);
        QStringList expired;
        if (TpExec(old))
            while (old.next())
                expired << old.value(0).toString();
        for (const QString &key : expired) {
            // The file goes before its row. If the work stops in between, the row is still there
            // and the next sweep tries again; the other way round the file would have no row to
            // find it by.
            FCore.Files().Remove(QStringLiteral("teamfiles/") + key);
            QSqlQuery d(FCore.Store().Database());
            d.prepare(QStringLiteral("DELETE FROM team_project_files WHERE file_key = ?"));
            d.addBindValue(key);
            TpExec(d);
        }
    }
    const QString key = TpRandomKey();
    if (!FCore.Files().Put(QStringLiteral("teamfiles/") + key, ABytes))
        return QString();
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO team_project_files (file_key, project_id, expires_at) VALUES (?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(AProjectId);
    // An address made at time t works up to and including t + DownloadLifetimeMs: DownloadFile
    // refuses and the sweep deletes just when expires_at is less than the current time.
    q.addBindValue(now + DownloadLifetimeMs);
    if (!TpExec(q))
        return QString();
    return AClient.PublicBase + QStringLiteral("/teamfiles/") + key;
}

// The key alone decides: no account is asked for, so whoever holds the address gets the file until
// it expires. The pattern is checked before the key becomes part of a path.
std::optional<TServedFile> TTeamProjectService::DownloadFile(const QString &AKey)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    if (!pattern.match(AKey).hasMatch() || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT expires_at FROM team_project_files WHERE file_key = ?"));
    q.addBindValue(AKey);
    if (!TpExec(q) || !q.next() || q.value(0).toLongLong() < FCore.Now())
        return std::nullopt;
    return FCore.Files().Served(QStringLiteral("teamfiles/") + AKey);
}

// The archive of one version lies under teamprojects/, in a folder named after the project ID:
// version 3 is 3.bl. Versions start at 1, so zero and below have no file. Older versions stay
// there for the list in Revisions.
std::optional<QByteArray> TTeamProjectService::ProjectFile(const QString &AProjectId, int AVersion)
{
    if (!TpIsProjectId(AProjectId) || AVersion <= 0)
        return std::nullopt;
    return FCore.Files().Get(QStringLiteral("teamprojects/%1/%2.bl").arg(AProjectId).arg(AVersion));
}

std::optional<TServedFile> TTeamProjectService::ServedProjectFile(const QString &AProjectId, int AVersion)
{
    if (!TpIsProjectId(AProjectId) || AVersion <= 0)
        return std::nullopt;
    return FCore.Files().Served(QStringLiteral("teamprojects/%1/%2.bl").arg(AProjectId).arg(AVersion));
}

// Reads and unpacks one stored version. The unpacking budget applies to stored archives too, so a
// missing file and one over the budget both give an empty result.
std::optional<TZipEntries> TTeamProjectService::Container(const QString &AProjectId, int AVersion)
{
    const std::optional<QByteArray> bytes = ProjectFile(AProjectId, AVersion);
    TZipEntries entries;
    if (!bytes || !ReadServiceZip(*bytes, entries, TCloudService::ProjectZipBudget))
        return std::nullopt;
    return entries;
}

// Writes the archive and then its revision row, and opens no transaction itself: Push and Merge
// call it inside theirs and roll back when it returns false. AEntries must contain the index,
// because its name is put in the list regardless and a missing one would be written as an empty
// entry.
bool TTeamProjectService::StoreRevision(const TTeamProjectRow &AProject, int AVersion, qint64 AAuthor,
                                        const QString &AMessage, const QHash<QString, QByteArray> &AEntries)
{
    QList<QPair<QString, QByteArray>> list;
    // The keys of a hash come in no fixed order; sorting them gives the archive a stable one.
    QStringList names = AEntries.keys();
    names.sort();
    // The index first, as the program writes it.
    names.removeAll(KMainIndex);
    names.prepend(KMainIndex);
    for (const QString &n : names)
        list.append({n, AEntries.value(n)});
    const std::optional<QByteArray> bytes = WriteServiceZip(list);
    if (!bytes || !FCore.Files().Put(QStringLiteral("teamprojects/%1/%2.bl").arg(AProject.Id).arg(AVersion), *bytes))
        return false;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO team_project_revisions (project_id, number, author_id, created_at, message)"
                             " VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(AProject.Id);
    q.addBindValue(AVersion);
    q.addBindValue(AAuthor);
    q.addBindValue(FCore.Now());
    // Longer messages are cut to 2000 characters, not refused.
    q.addBindValue(TpText(AMessage.left(2000)));
    return TpExec(q);
}

// The order matters: sign-in, tables, the endpoints that work without a known project, the project
// itself, the permission check, and then the handlers. The handlers that receive a project do no
// rights check of their own for the operation, so a branch placed above the Allowed call would run
// without one.
TServiceResult TTeamProjectService::Answer(const QString &AEndpoint, const TServiceRequest &ARequest,
                                           const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(ARequest.Token());
    if (!account)
        return TServiceResult::Fail(scRefused, KTpSignIn);
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    // These four cannot name a project by ID: one creates it, one lists projects, one stores a
    // contact name, and one finds the project by its view code. Push, List and Fetch therefore
    // make their own checks.
    if (AEndpoint == QLatin1String("/coprojectsync/push"))
        return Push(*account, ARequest, AClient);
    if (AEndpoint == QLatin1String("/coproject/list"))
        return List(*account, AClient);
    if (AEndpoint == QLatin1String("/user/updatecontractname"))
        return SetContactName(*account, ARequest.Value(QStringLiteral("email")), ARequest.Value(QStringLiteral("name")));
    if (AEndpoint == QLatin1String("/coprojectsync/fetch"))
        return Fetch(*account, ARequest.Value(QStringLiteral("Key")), AClient);
    // Everything else names one project, by "id" or by "ID".
    QString id = ARequest.Value(QStringLiteral("id"));
    if (id.isEmpty())
        id = ARequest.Value(QStringLiteral("ID"));
    const std::optional<TTeamProjectRow> project = Project(id.trimmed());
    if (!project)
        return TServiceResult::Fail(scFailed, KTpNoProject);
    // The right that each endpoint needs. An endpoint absent from this table is refused below even
    // if a branch for it exists, so a new one needs an entry here as well.
    static const QHash<QString, TOperationName> operations = {
        {QStringLiteral("/coprojectsync/check"), soProjectOpen},
        {QStringLiteral("/coprojectsync/pull"), soProjectOpen},
        {QStringLiteral("/coprojectsync/merge"), soProjectOpen},
        {QStringLiteral("/coprojectsync/hasnewerversion"), soProjectOpen},
        {QStringLiteral("/coprojectsync/download"), soProjectOpen},
        {QStringLiteral("/coprojectlock/lock"), soProjectOpen},
        {QStringLiteral("/coprojectlock/freelock"), soProjectOpen},
        {QStringLiteral("/coprojectlock/getlocks"), soProjectOpen},
        {QStringLiteral("/coprojectlock/freeall"), soProjectOpen},
        {QStringLiteral("/coprojectsync/publish"), soProjectPublish},
        {QStringLiteral("/coprojectsync/unpublish"), soProjectPublish},
        {QStringLiteral("/coprojectsync/config"), soProjectPublish},
        {QStringLiteral("/coprojectsync/setpassword"), soProjectPassword},
        {QStringLiteral("/coprojectsync/resetshareinfo"), soProjectShare},
        {QStringLiteral("/coprojectsync/remove"), soProjectRemove},
        {QStringLiteral("/coprojectsync/revisions"), soProjectRevision},
        {QStringLiteral("/coprojectsync/contributors"), soProjectMember},
        {QStringLiteral("/coprojectsync/addcontributor"), soProjectMemberInvite},
        {QStringLiteral("/coprojectsync/removecontributor"), soProjectMemberRemove},
        {QStringLiteral("/coprojectsync/updateowner"), soProjectMemberChangeOwner},
        {QStringLiteral("/project/reviewnotify"), soProjectNotify},
    };
    // What only reads the project; everything else changes it or acts in its name.
    static const QSet<QString> reads = {
        QStringLiteral("/coprojectsync/check"),         QStringLiteral("/coprojectsync/pull"),
        QStringLiteral("/coprojectsync/hasnewerversion"), QStringLiteral("/coprojectsync/download"),
        QStringLiteral("/coprojectlock/getlocks"),      QStringLiteral("/coprojectsync/revisions"),
        QStringLiteral("/coprojectsync/contributors"),
    };
    // What is not listed in reads counts as writing. Merge and the lock calls need the same
    // soProjectOpen as Pull, and this flag is what keeps a guest contributor from them while
    // letting Pull through.
    const auto op = operations.constFind(AEndpoint);
    if (op == operations.cend())
        return TServiceResult::Fail(scFailed, KTpNoProject);
    if (!Allowed(*project, account->Id, op.value(), !reads.contains(AEndpoint)))
        return TServiceResult::Fail(scTeamRefused, KTpRefused);

    const QString pageIDs = ARequest.Value(QStringLiteral("pageIDs"));
    QString emails = ARequest.Value(QStringLiteral("emails"));
    if (emails.isEmpty())
        emails = ARequest.Value(QStringLiteral("email"));
    if (AEndpoint == QLatin1String("/coprojectsync/check"))
        return Check(*project, ARequest, AClient);
    if (AEndpoint == QLatin1String("/coprojectsync/pull"))
        return Pull(*project, ARequest, AClient);
    if (AEndpoint == QLatin1String("/coprojectsync/merge"))
        return Merge(*account, *project, ARequest, AClient);
    // Text that is not a number reads as 0, so a client without a version is told there is a newer
    // one. With version 5 stored, "4" gives true and "5" gives false.
    if (AEndpoint == QLatin1String("/coprojectsync/hasnewerversion"))
        return {scOk, QString(),
                QJsonObject{{"hasNewerVersion",
                             project->Version > ARequest.Value(QStringLiteral("version")).trimmed().toInt()}}};
    // Hands out a copy of the newest archive through a temporary address, not the path of the
    // stored file.
    if (AEndpoint == QLatin1String("/coprojectsync/download")) {
        const std::optional<QByteArray> file = ProjectFile(project->Id, project->Version);
        const QString url = file ? NewDownloadURL(project->Id, *file, AClient) : QString();
        if (url.isEmpty())
            return TServiceResult::Fail(scFailed, KTpStoreFailed);
        return {scOk, QString(), url};
    }
    if (AEndpoint == QLatin1String("/coprojectlock/lock"))
        return Lock(*account, *project, pageIDs);
    if (AEndpoint == QLatin1String("/coprojectlock/freelock"))
        return Unlock(*account, *project, pageIDs);
    if (AEndpoint == QLatin1String("/coprojectlock/getlocks"))
        return Locks(*project);
    // Frees the caller's own locks in this project; those of other members stay.
    if (AEndpoint == QLatin1String("/coprojectlock/freeall")) {
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("DELETE FROM team_project_locks WHERE project_id = ? AND account_id = ?"));
        q.addBindValue(project->Id);
        q.addBindValue(account->Id);
        if (!TpExec(q))
            return TServiceResult::Fail(scFailed, KTpStoreFailed);
        return {};
    }
    if (AEndpoint == QLatin1String("/coprojectsync/publish"))
        return Publish(*project, true, AClient);
    if (AEndpoint == QLatin1String("/coprojectsync/unpublish"))
        return Publish(*project, false, AClient);
    if (AEndpoint == QLatin1String("/coprojectsync/config")) {
        // Empty text clears the options. Anything else must be a JSON object of at most 65536
        // characters, so a bare array or number is refused and the stored text can be read back as
        // an object.
        const QString config = ARequest.Value(QStringLiteral("config"));
        if (config.size() > 65536 || (!config.isEmpty() && !QJsonDocument::fromJson(config.toUtf8()).isObject()))
            return TServiceResult::Fail(scFailed, QStringLiteral("The options are not valid."));
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("UPDATE team_projects SET config = ? WHERE id = ?"));
        q.addBindValue(TpText(config));
        q.addBindValue(project->Id);
        return TpExec(q) ? TServiceResult() : TServiceResult::Fail(scFailed, KTpStoreFailed);
    }
    if (AEndpoint == QLatin1String("/coprojectsync/setpassword")) {
        // Blanks at the ends are cut off, blanks inside are refused. An empty password removes the
        // protection: Fetch treats empty as none set.
        const QString password = ARequest.Value(QStringLiteral("password")).trimmed();
        if (password.size() > 50 || password.contains(QLatin1Char(' ')))
            return TServiceResult::Fail(scFailed, QStringLiteral("The password is not valid."));
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("UPDATE team_projects SET password = ? WHERE id = ?"));
        q.addBindValue(TpText(password));
        q.addBindValue(project->Id);
        return TpExec(q) ? TServiceResult() : TServiceResult::Fail(scFailed, KTpStoreFailed);
    }
    if (AEndpoint == QLatin1String("/coprojectsync/resetshareinfo"))
        return ResetShare(*project, AClient);
    if (AEndpoint == QLatin1String("/coprojectsync/remove"))
        return Remove(*project);
    if (AEndpoint == QLatin1String("/coprojectsync/revisions"))
        return Revisions(*project, AClient);
    if (AEndpoint == QLatin1String("/coprojectsync/contributors"))
        return Contributors(*account, *project);
    if (AEndpoint == QLatin1String("/coprojectsync/addcontributor"))
        return AddContributors(*account, *project, emails);
    if (AEndpoint == QLatin1String("/coprojectsync/removecontributor"))
        return RemoveContributors(*account, *project, emails);
    if (AEndpoint == QLatin1String("/coprojectsync/updateowner"))
        return ChangeOwner(*project, ARequest.Value(QStringLiteral("userID")));
    // What is left here is /project/reviewnotify, the one endpoint in the operations table without
    // a branch above. Its text may come as "content" or as "message".
    QString content = ARequest.Value(QStringLiteral("content"));
    if (content.isEmpty())
        content = ARequest.Value(QStringLiteral("message"));
    return Review(*account, *project, content, emails, AClient);
}

TServiceResult TTeamProjectService::Fetch(const TAccount &AAccount, const QString &ACode, const TClientInfo &AClient)
{
    // A view code stands for the share page: it answers what that page
    // shows, to any signed-in account, and wrong codes slow down like failed
    // logins, per account and per address.
    const QString accountSubject = QStringLiteral("viewcode:") + QString::number(AAccount.Id);
    // The waiting time is asked for before the code is looked at, so during the wait even a right
    // code gets no answer.
    const qint64 wait = FCore.WaitOfPeer({accountSubject}, QStringLiteral("viewcode-address"), AClient.Address);
    if (wait > 0)
        return TServiceResult::Fail(scTooManyFailures,
                                    QStringLiteral("Too many wrong view codes. ") + TServiceCore::TryAgainText(wait));
    // Codes are compared in upper case, so one typed in lower case or with blanks around it works.
    const QString code = ACode.trimmed().toUpper();
    std::optional<TTeamProjectRow> p;
    // Text that is not in the form of a code skips the query but still counts as a wrong try
    // below. An unpublished project is not found even with its right code.
    if (IsViewCode(code, ViewCodeLength)) {
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("SELECT id FROM team_projects WHERE view_code = ? AND published = 1"));
        q.addBindValue(code);
        if (TpExec(q) && q.next())
            p = Project(q.value(0).toString());
    }
    if (!p) {
        // Failures are counted for the account and for the address. The address gets four times
        // the allowance: with FreeFailures at 5, an account has 5 and an address 20.
        FCore.CountTry(accountSubject, FCore.Settings().FreeFailures);
        FCore.CountPeerTry(QStringLiteral("viewcode-address"), AClient.Address, FCore.Settings().FreeFailures * 4);
        return TServiceResult::Fail(scFailed, KTpNoProject);
    }
    int pages = 0;
    const QHash<QString, QPair<int, bool>> versions = NodeVersions(p->Id);
    for (auto it = versions.cbegin(); it != versions.cend(); ++it)
        if (!it.value().second)
            ++pages;
    QJsonObject payload{{"Title", p->Title},
                        {"Key", p->ViewCode},
                        {"Platform", p->Platform},
                        {"ShareURL", ShareURLOf(*p, AClient)},
                        {"HasPassword", !p->Password.isEmpty()}};
    // Behind a share password the project is the share page's to hand out.
    if (p->Password.isEmpty()) {
        const std::optional<QByteArray> file = ProjectFile(p->Id, p->Version);
        const QString url = file ? NewDownloadURL(p->Id, *file, AClient) : QString();
        if (url.isEmpty())
            return TServiceResult::Fail(scFailed, KTpStoreFailed);
        payload.insert(QStringLiteral("PageCount"), pages);
        payload.insert(QStringLiteral("URL"), url);
    }
    return {scOk, QString(), payload};
}

// Creates a project from a full archive and makes the caller its owner. The archive is checked as
// a whole before anything is stored, then the index is stamped as version 1, and the rows and the
// first revision are written in one transaction. The caller's team becomes the project's team.
TServiceResult TTeamProjectService::Push(const TAccount &AAccount, const TServiceRequest &ARequest,
                                         const TClientInfo &AClient)
{
    const std::optional<TTeamMembership> m = FTeams.Membership(AAccount.Id);
    if (!m || !TEnterprisePermissionConfigManager::Default().HaveTeamPermission(m->Role, soProjectCreate))
        return TServiceResult::Fail(scTeamRefused, KTpRefused);
    // An archive whose index is absent fails as well: value() then gives empty bytes, and TpLoad
    // refuses those.
    const QByteArray file = ARequest.Files.value(QStringLiteral("file"));
    TZipEntries entries;
    pugi::xml_document index;
    if (file.isEmpty() || file.size() > MaxProjectBytes || !ReadServiceZip(file, entries, TCloudService::ProjectZipBudget)
        || !TpLoad(index, entries.value(KMainIndex)))
        return TServiceResult::Fail(scFailed, KTpBadFile);
    // Every member downloads what is stored: only the project's own entries.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (!IsProjectEntryName(it.key()))
            return TServiceResult::Fail(scFailed, KTpForeignEntry.arg(it.key()));
    // Tombstones mean nothing to a new project.
    for (const TTpNode &n : TpNodes(index))
        if (n.Deleted)
            n.Element.parent().remove_child(n.Element);
    TTeamProjectRow p;
    // The service picks the ID. Whatever syncid the client's file carries is overwritten by
    // TpStampIndex.
    p.Id = TpRandomKey();
    p.Title = TpAttr(index.document_element(), "name").left(400);
    p.OwnerId = AAccount.Id;
    p.TeamId = m->TeamId;
    p.Version = 1;
    // If any of these elements is absent the result is empty text, because pugixml lets a null
    // node be asked for children and attributes.
    p.Platform = TpAttr(index.document_element().child("params").child("projectParam"), "platform").left(40);
    p.CreatedAt = p.UpdatedAt = FCore.Now();
    QSet<QString> all;
    const QList<TTpNode> nodes = TpNodes(index);
    for (const TTpNode &n : nodes)
        all.insert(n.Id);
    // All nodes get version 1, the same number as in their rows. When the client checks with base
    // 1, no row is newer than 1, so a project just pushed shows no changes by others.
    TpStampIndex(index, p.Id, 1, all, AAccount.Id);
    // The same bytes go into the stored archive and to the client, so both start from one index.
    const QByteArray indexBytes = TpSave(index);
    entries.insert(KMainIndex, indexBytes);

    QSqlDatabase db = FCore.Store().Database();
    TServiceStore::Begin(db);
    QSqlQuery q(db);
    // The fixed values make the project start unpublished, with no share key, view code, password
    // or options. Publish creates the key and the code when they are first needed.
    q.prepare(QStringLiteral("INSERT INTO team_projects (id, title, owner_id, team_id, version, platform, created_at,"
                             " updated_at, published, share_key, view_code, password, config)"
                             " VALUES (?, ?, ?, ?, 1, ?, ?, ?, 0, '', '', '', '')"));
    q.addBindValue(p.Id);
    q.addBindValue(TpText(p.Title));
    q.addBindValue(p.OwnerId);
    q.addBindValue(p.TeamId);
    q.addBindValue(TpText(p.Platform));
    q.addBindValue(p.CreatedAt);
    q.addBindValue(p.UpdatedAt);
    // The owner gets a contributor row too, so the owner shows up in the contributor list by date
    // like the others.
    bool ok = TpExec(q) && AddContributor(p.Id, AAccount.Id);
    for (const TTpNode &n : nodes) {
        if (!ok)
            break;
        QSqlQuery nq(db);
        nq.prepare(QStringLiteral("INSERT OR REPLACE INTO team_project_nodes (project_id, node_id, kind, version, deleted)"
                                  " VALUES (?, ?, ?, 1, 0)"));
        nq.addBindValue(p.Id);
        nq.addBindValue(n.Id);
        nq.addBindValue(int(n.Kind));
        ok = TpExec(nq);
    }
    ok = ok && StoreRevision(p, 1, AAccount.Id, ARequest.Value(QStringLiteral("message")), entries);
    // The address is made before the commit. If that fails, the rollback takes back the project as
    // well, so the client is not left with a stored project whose ID it was not told.
    const QString indexURL = ok ? NewDownloadURL(p.Id, indexBytes, AClient) : QString();
    if (!ok || indexURL.isEmpty()) {
        TServiceStore::Rollback(db);
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    }
    TServiceStore::Commit(db);
    return {scOk, QString(), QJsonObject{{"projectID", p.Id}, {"indexURL", indexURL}}};
}

// Compares the client's index with the node rows and changes nothing in the project. What the
// client changed comes from the modified marks in its index; what others changed comes from rows
// newer than its base version. Nodes on both sides are reported as conflicts, and the client
// answers with the lists it settles on.
TServiceResult TTeamProjectService::Check(const TTeamProjectRow &AProject, const TServiceRequest &ARequest,
                                          const TClientInfo &AClient)
{
    pugi::xml_document index;
    if (!TpLoad(index, ARequest.Files.value(QStringLiteral("file"))))
        return TServiceResult::Fail(scFailed, KTpBadFile);
    // An index without a stamp gives 0, so everything live on the service counts as new to the
    // client. A base above the stored version cannot come from this project's history and is
    // refused.
    const int base = TpAttr(index.document_element().child("enterprise"), "syncversion").toInt();
    if (base > AProject.Version)
        return TServiceResult::Fail(scFailed, KTpBadFile);
    const QHash<QString, QPair<int, bool>> stored = NodeVersions(AProject.Id);
    // Needed for nodes that others added: the client's index does not hold them, so their kind has
    // to come from the rows.
    QHash<QString, int> storedKind;
    {
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("SELECT node_id, kind FROM team_project_nodes WHERE project_id = ?"));
        q.addBindValue(AProject.Id);
        if (TpExec(q))
            while (q.next())
                storedKind.insert(q.value(0).toString(), q.value(1).toInt());
    }
    const QList<TTpNode> nodes = TpNodes(index);
    // Category per node: 0 add, 1 update, 2 remove.
    QHash<QString, int> local, remote;
    QHash<QString, TTpKind> kinds;
    for (const TTpNode &n : nodes) {
        kinds.insert(n.Id, n.Kind);
        if (!n.Modified || !TpIsNodeId(n.Id))
            continue;
        const auto s = stored.constFind(n.Id);
        // A node removed on the service counts as unknown. If the client has changed such a node
        // it is therefore sent as an add, which brings it back, and not as an update.
        const bool known = s != stored.cend() && !s.value().second;
        // Deleting something the service does not have, or has already removed, needs no exchange
        // and is left out.
        if (n.Deleted) {
            if (known)
                local.insert(n.Id, 2);
        } else {
            local.insert(n.Id, known ? 1 : 0);
        }
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // With base 3, rows at versions 1 to 3 are skipped, and rows at 4 or 5 are changes the
        // client has not seen.
        if (it.value().first <= base)
            continue;
        const TTpNode *n = TpFind(nodes, it.key());
        const bool have = n && !n->Deleted;
        if (!kinds.contains(it.key()))
            kinds.insert(it.key(), storedKind.value(it.key()) == int(tkMaster) ? tkMaster : tkPage);
        // A removal matters just to a client that still has the node. For live rows, having the
        // node makes it an update and lacking it, or having it marked deleted, makes it an add.
        if (it.value().second) {
            if (have)
                remote.insert(it.key(), 2);
        } else {
            remote.insert(it.key(), have ? 1 : 0);
        }
    }
    // This reply goes out as a failure with a code and text of its own, so a client must not take
    // every Fail for an error.
    if (local.isEmpty() && remote.isEmpty())
        return TServiceResult::Fail(2, QStringLiteral("The project is up to date."));

    // One entry for pages and one for masters, indexed by TTpKind.
    struct TSide
    {
        TTpLists Local, Remote, MineLocal, MineRemote, TheirsLocal, TheirsRemote;
        QStringList Messages;
    } sides[2];
    // The others' changes are applied here (local), ours are sent (remote).
    for (const TTpNode &n : nodes) {
        TSide &side = sides[n.Kind];
        const bool mine = local.contains(n.Id);
        const bool theirs = remote.contains(n.Id);
        // The two halves of a conflict can differ in category. A page edited here and removed by
        // another member stands under update in MineRemote and under remove in TheirsLocal.
        if (mine && theirs) {
            side.MineRemote.Of(local.value(n.Id)) << n.Id;
            side.TheirsLocal.Of(remote.value(n.Id)) << n.Id;
            side.Messages << (n.Kind == tkPage ? QStringLiteral("The page \"%1\" was changed here and by another member.")
                                               : QStringLiteral("The master \"%1\" was changed here and by another member."))
                                 .arg(n.Title);
        } else if (mine) {
            side.Remote.Of(local.value(n.Id)) << n.Id;
        }
    }
    // Covers what others changed and the client did not, including nodes its index lacks, which
    // the loop above cannot see. The sorting gives a stable order, as the keys of a hash have
    // none.
    QStringList remoteIds = remote.keys();
    remoteIds.sort();
    for (const QString &id : remoteIds)
        if (!local.contains(id))
            sides[kinds.value(id)].Local.Of(remote.value(id)) << id;
    const auto sideJson = [](const TSide &ASide) {
        return QJsonObject{
            {"conflict",
             QJsonObject{{"mine", QJsonObject{{"local", ASide.MineLocal.Json()}, {"remote", ASide.MineRemote.Json()}}},
                         {"theirs",
                          QJsonObject{{"local", ASide.TheirsLocal.Json()}, {"remote", ASide.TheirsRemote.Json()}}},
                         {"messages", TpStringArray(ASide.Messages)}}},
            {"local", ASide.Local.Json()},
            {"remote", ASide.Remote.Json()}};
    };
    return {scOk, QString(),
            QJsonObject{{"base_version", base},
                        {"ShareURL", ShareURLOf(AProject, AClient)},
                        {"page", sideJson(sides[tkPage])},
                        {"master", sideJson(sides[tkMaster])}}};
}

namespace {

// The page and master lists of a "diff" file.
struct TTpDiff
{
    TTpLists PageLocal, PageRemote, MasterLocal, MasterRemote;
    // Takes just the "local" and "remote" lists of pages and masters. The "conflict" part of
    // Check's reply is not read, so a node from there counts only once the client has put it in
    // one of those lists. Missing parts give empty lists; false means empty, oversized or not a
    // JSON object.
    bool Read(const QByteArray &ABytes)
    {
        if (ABytes.isEmpty() || ABytes.size() > TTeamProjectService::MaxDiffBytes)
            return false;
        const QJsonDocument doc = QJsonDocument::fromJson(ABytes);
        if (!doc.isObject())
            return false;
        const QJsonObject page = doc.object().value(QStringLiteral("page")).toObject();
        const QJsonObject master = doc.object().value(QStringLiteral("master")).toObject();
        PageLocal = TTpLists::From(page.value(QStringLiteral("local")));
        PageRemote = TTpLists::From(page.value(QStringLiteral("remote")));
        MasterLocal = TTpLists::From(master.value(QStringLiteral("local")));
        MasterRemote = TTpLists::From(master.value(QStringLiteral("remote")));
        return true;
    }
};

// The entries of the nodes a client takes: their files, thumbnails and the
// pictures of the project.
void TpAddTakenEntries(QList<QPair<QString, QByteArray>> &AOut, const QHash<QString, QByteArray> &AEntries,
                       const TTpLists &APages, const TTpLists &AMasters)
{
    // Keeps an entry from going into the archive twice, for instance when an ID stands under both
    // add and update.
    QSet<QString> seen;
    const auto add = [&](const QString &AName) {
        // An entry the project does not hold, such as a page without a thumbnail, is passed over
        // without an error.
        if (!seen.contains(AName) && AEntries.contains(AName)) {
            seen.insert(AName);
            AOut.append({AName, AEntries.value(AName)});
        }
    };
    for (const QString &id : APages.Add + APages.Update) {
        add(TpEntryOf(tkPage, id));
        add(TpThumbOf(id));
    }
    for (const QString &id : AMasters.Add + AMasters.Update) {
        add(TpEntryOf(tkMaster, id));
        add(TpThumbOf(id));
    }
    // All pictures of the project go along, whichever nodes were asked for, since nothing here
    // tells which node uses them.
    QStringList names = AEntries.keys();
    names.sort();
    for (const QString &name : names)
        if (name.startsWith(KImageFolder + QLatin1Char('/')))
            add(name);
}

} // namespace

// Gives the client the changes of others without taking any of its own. It reads the newest stored
// version, sends that index and packs the nodes in the diff's local lists; the remote lists play
// no part.
TServiceResult TTeamProjectService::Pull(const TTeamProjectRow &AProject, const TServiceRequest &ARequest,
                                         const TClientInfo &AClient)
{
    TTpDiff diff;
    if (!diff.Read(ARequest.Files.value(QStringLiteral("diff"))))
        return TServiceResult::Fail(scFailed, QStringLiteral("The list of changes is damaged."));
    const std::optional<TZipEntries> entries = Container(AProject.Id, AProject.Version);
    if (!entries)
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    QList<QPair<QString, QByteArray>> out;
    TpAddTakenEntries(out, *entries, diff.PageLocal, diff.MasterLocal);
    const QString index = NewDownloadURL(AProject.Id, entries->value(KMainIndex), AClient);
    // With nothing to pack, the patch address is empty text and that is a valid reply; the check
    // below fails just when there was something to pack.
    const QString patch = out.isEmpty() ? QString() : NewDownloadURL(AProject.Id, TpZip(out), AClient);
    if (index.isEmpty() || (!out.isEmpty() && patch.isEmpty()))
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    return {scOk, QString(), QJsonObject{{"patch", patch}, {"index", index}}};
}

// Takes the client's changes and hands back those of others in one step. The work is done on
// copies of the stored index and entries, so a refusal along the way leaves the project as it was;
// the new state is then written in one transaction. The version grows by one if at least one node
// changed.
TServiceResult TTeamProjectService::Merge(const TAccount &AAccount, const TTeamProjectRow &AProject,
                                          const TServiceRequest &ARequest, const TClientInfo &AClient)
{
    TTpDiff diff;
    if (!diff.Read(ARequest.Files.value(QStringLiteral("diff"))))
        return TServiceResult::Fail(scFailed, QStringLiteral("The list of changes is damaged."));
    bool baseOk = false;
    const int base = ARequest.Value(QStringLiteral("baseVersion")).trimmed().toInt(&baseOk);
    // Zero is allowed: Check reports base 0 for an index without a stamp. With version 5 stored, 0
    // to 5 pass and 6 is refused.
    if (!baseOk || base < 0 || base > AProject.Version)
        return TServiceResult::Fail(scFailed, KTpChanged);
    // Every change stored since the base must be in the lists the client
    // saw; otherwise its merge would drop it unseen.
    const QHash<QString, QPair<int, bool>> stored = NodeVersions(AProject.Id);
    QSet<QString> covered;
    for (const TTpLists *l : {&diff.PageLocal, &diff.PageRemote, &diff.MasterLocal, &diff.MasterRemote})
        for (const QString &id : l->All())
            covered.insert(id);
    // With base 3, a page stored at version 5 that stands in none of the four lists ends the
    // merge, and the client has to check again. This catches a change stored between its check and
    // its merge.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (it.value().first > base && !covered.contains(it.key()))
            return TServiceResult::Fail(scFailed, KTpChanged);
    // A page another member has locked is theirs to change.
    for (const TTpLists *l : {&diff.PageRemote, &diff.MasterRemote})
        for (const QString &id : l->All()) {
            const QString refusal = LockRefusal(AAccount, AProject, id);
            if (!refusal.isEmpty())
                return TServiceResult::Fail(scFailed, refusal);
        }

    std::optional<TZipEntries> current = Container(AProject.Id, AProject.Version);
    pugi::xml_document index;
    if (!current || !TpLoad(index, current->value(KMainIndex)))
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    // Starts from the whole stored version, so whatever the patch does not mention, settings
    // included, carries over to the new one.
    TZipEntries entries = *current;

    const bool sends = !diff.PageRemote.IsEmpty() || !diff.MasterRemote.IsEmpty();
    int version = AProject.Version;
    QSet<QString> changed;
    if (sends) {
        const QByteArray patchBytes = ARequest.Files.value(QStringLiteral("file"));
        TZipEntries patch;
        // Removals need no files, so a merge that sends nothing else may come without a package.
        const bool needsPatch = !(diff.PageRemote.Add + diff.PageRemote.Update + diff.MasterRemote.Add
                                  + diff.MasterRemote.Update)
                                     .isEmpty();
        if (needsPatch && (patchBytes.isEmpty() || patchBytes.size() > MaxProjectBytes
                           || !ReadServiceZip(patchBytes, patch, TCloudService::ProjectZipBudget)))
            return TServiceResult::Fail(scFailed, QStringLiteral("The package of changed pages is missing or damaged."));
        for (auto it = patch.cbegin(); it != patch.cend(); ++it)
            if (!IsLayoutEntryName(it.key()))
                return TServiceResult::Fail(scFailed, QStringLiteral("The package holds an entry outside the project."));
        entries.Adopt(patch);
        pugi::xml_document client;
        // The package must carry the client's index, because names, attributes and positions come
        // from there. Without it the list stays empty and the first add or update is refused;
        // removals do not need it.
        const bool hasClientIndex = TpLoad(client, patch.value(KMainIndex));
        const QList<TTpNode> clientNodes = hasClientIndex ? TpNodes(client) : QList<TTpNode>();
        pugi::xml_node root = index.document_element();

        // Applies one kind's changes to the index and the entries. Returns empty text on success
        // and otherwise the message for the client.
        const auto apply = [&](TTpKind AKind, const TTpLists &AList) -> QString {
            for (const QString &id : AList.Add + AList.Update) {
                const QString entry = TpEntryOf(AKind, id);
                if (!patch.contains(entry))
                    return QStringLiteral("The package lacks the page %1.").arg(id);
                const TTpNode *source = TpFind(clientNodes, id);
                // The kind has to match, so that a page's ID listed among the masters does not put
                // a page element there.
                if (!source || source->Kind != AKind)
                    return QStringLiteral("The package's index lacks the page %1.").arg(id);
                // Built anew for each ID, because the previous round may have added, moved or
                // replaced elements. This is also how a child finds a parent that was added
                // earlier in the same list.
                const QList<TTpNode> serverNodes = TpNodes(index);
                const TTpNode *target = TpFind(serverNodes, id);
                pugi::xml_node element = target ? target->Element : pugi::xml_node();
                if (AKind == tkMaster) {
                    pugi::xml_node masters = root.child("masters") ? root.child("masters") : root.append_child("masters");
                    // A master has no nested nodes, so the whole element is replaced. The copy
                    // goes in right after the old one before that is removed, which keeps its
                    // place in the list.
                    pugi::xml_node copy = element ? masters.insert_copy_after(source->Element, element)
                                                  : masters.append_copy(source->Element);
                    if (element)
                        masters.remove_child(element);
                    TpSetAttr(copy, "isdeleted", QStringLiteral("False"));
                } else {
                    // Under the same parent as in the client's copy when the
                    // service has that parent, else at the top.
                    const QString parentId = TpAttr(source->Element.parent(), "ID");
                    const TTpNode *parent = parentId.isEmpty() ? nullptr : TpFind(serverNodes, parentId);
                    pugi::xml_node pages = root.child("pages") ? root.child("pages") : root.append_child("pages");
                    pugi::xml_node parentElement = parent && parent->Kind == tkPage ? parent->Element : pages;
                    // A new page is appended to its parent, a page whose parent changed is moved
                    // there along with the pages below it, and one that stays under its parent
                    // keeps its place.
                    if (!element)
                        element = parentElement.append_child("page");
                    else if (element.parent() != parentElement)
                        element = parentElement.append_move(element);
                    TpCopyShallow(element, source->Element);
                    // Clears the mark that an earlier removal left on the element; a page that is
                    // sent again is live again.
                    TpSetAttr(element, "isdeleted", QStringLiteral("False"));
                }
                entries.insert(entry, patch.value(entry));
                // The thumbnail is optional. Without one in the package the stored one stays.
                if (patch.contains(TpThumbOf(id)))
                    entries.insert(TpThumbOf(id), patch.value(TpThumbOf(id)));
                changed.insert(id);
            }
            // The element stays in the index marked as deleted, while its file and thumbnail leave
            // the new archive. An ID the index does not hold is passed over and does not count as
            // a change, so it does not raise the version.
            for (const QString &id : AList.Remove) {
                const QList<TTpNode> serverNodes = TpNodes(index);
                if (const TTpNode *target = TpFind(serverNodes, id)) {
                    TpSetAttr(target->Element, "isdeleted", QStringLiteral("True"));
                    entries.remove(TpEntryOf(AKind, id));
                    entries.remove(TpThumbOf(id));
                    changed.insert(id);
                }
            }
            return QString();
        };
        QString problem = apply(tkPage, diff.PageRemote);
        if (problem.isEmpty())
            problem = apply(tkMaster, diff.MasterRemote);
        if (!problem.isEmpty())
            return TServiceResult::Fail(scFailed, problem);
        // Pictures are added or replaced but not removed, since other pages may still use them.
        for (auto it = patch.cbegin(); it != patch.cend(); ++it)
            if (it.key().startsWith(KImageFolder + QLatin1Char('/')))
                entries.insert(it.key(), it.value());
        // One step per merge, however many nodes changed: three changed pages take version 7 to 8,
        // and all three are stamped with 8.
        if (!changed.isEmpty())
            version = AProject.Version + 1;
    }
    TpStampIndex(index, AProject.Id, version, changed, AAccount.Id);
    // Moves must not nest the stored index past what a load accepts.
    if (!TpShapeIsSound(index))
        return TServiceResult::Fail(scFailed, KTpBadFile);
    const QByteArray indexBytes = TpSave(index);
    entries.insert(KMainIndex, indexBytes);

    QSqlDatabase db = FCore.Store().Database();
    TServiceStore::Begin(db);
    bool ok = true;
    if (version != AProject.Version) {
        // Read after all edits, so that the deleted marks set above reach the rows.
        const QList<TTpNode> nodes = TpNodes(index);
        for (const QString &id : changed) {
            const TTpNode *n = TpFind(nodes, id);
            if (!n)
                continue;
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT OR REPLACE INTO team_project_nodes (project_id, node_id, kind, version,"
                                     " deleted) VALUES (?, ?, ?, ?, ?)"));
            q.addBindValue(AProject.Id);
            q.addBindValue(id);
            q.addBindValue(int(n->Kind));
            q.addBindValue(version);
            q.addBindValue(n->Deleted ? 1 : 0);
            ok = ok && TpExec(q);
        }
        QSqlQuery u(db);
        // The condition on the old version settles a race. If two merges both start from version
        // 7, the first sets 8; the second then matches no row, numRowsAffected is 0, and
        // everything it wrote is rolled back.
        u.prepare(QStringLiteral("UPDATE team_projects SET version = ?, updated_at = ? WHERE id = ? AND version = ?"));
        u.addBindValue(version);
        u.addBindValue(FCore.Now());
        u.addBindValue(AProject.Id);
        u.addBindValue(AProject.Version);
        ok = ok && TpExec(u) && u.numRowsAffected() == 1;
        ok = ok && StoreRevision(AProject, version, AAccount.Id, ARequest.Value(QStringLiteral("message")), entries);
    }
    // The reply: the new index and the entries the client takes.
    QList<QPair<QString, QByteArray>> out = {{KMainIndex, indexBytes}};
    TpAddTakenEntries(out, entries, diff.PageLocal, diff.MasterLocal);
    const QString patchURL = ok ? NewDownloadURL(AProject.Id, TpZip(out), AClient) : QString();
    const QString indexURL = ok ? NewDownloadURL(AProject.Id, indexBytes, AClient) : QString();
    // Creating the addresses is part of the transaction's success: a client that cannot fetch the
    // result must not find its changes stored.
    if (!ok || patchURL.isEmpty() || indexURL.isEmpty()) {
        TServiceStore::Rollback(db);
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    }
    TServiceStore::Commit(db);
    return {scOk, QString(), QJsonObject{{"patch", patchURL}, {"index", indexURL}, {"version", version}}};
}

namespace {

// Reads a comma-separated list and drops blanks, repeats and whatever is not a node ID: "a1,
// a1,,b/2" gives just a1.
QStringList TpPageList(const QString &AText)
{
    QStringList ids;
    for (const QString &part : AText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString id = part.trimmed();
        if (TpIsNodeId(id) && !ids.contains(id))
            ids << id;
    }
    return ids;
}

// The account holding a page of a project, if any; false when the store failed.
bool TpLockHolder(QSqlDatabase &ADb, const QString &AProjectId, const QString &APageId, std::optional<qint64> &AHolder)
{
    // Cleared first, so that true with no holder means the page is free and a caller's old value
    // cannot pass for a holder.
    AHolder.reset();
    QSqlQuery q(ADb);
    q.prepare(QStringLiteral("SELECT account_id FROM team_project_locks WHERE project_id = ? AND page_id = ?"));
    q.addBindValue(AProjectId);
    q.addBindValue(APageId);
    if (!TpExec(q))
        return false;
    if (q.next())
        AHolder = q.value(0).toLongLong();
    return true;
}

} // namespace

// Returns the reason why the account may not change the page, or empty text when the page is free
// or its own. A failed query counts as a refusal too, so a database error does not let a change
// through.
QString TTeamProjectService::LockRefusal(const TAccount &AAccount, const TTeamProjectRow &AProject,
                                         const QString &APageId)
{
    QSqlDatabase db = FCore.Store().Database();
    std::optional<qint64> holderId;
    if (!TpLockHolder(db, AProject.Id, APageId, holderId))
        return KTpStoreFailed;
    if (!holderId || *holderId == AAccount.Id)
        return QString();
    const std::optional<TAccount> holder = FCore.Store().AccountById(*holderId);
    // The ID stands in for the title when the index cannot be read or does not hold the page.
    // Unpacking the project for its title is costly, but it happens only once a refusal is
    // certain.
    QString title = APageId;
    if (const std::optional<TZipEntries> c = Container(AProject.Id, AProject.Version)) {
        pugi::xml_document index;
        if (TpLoad(index, c->value(KMainIndex))) {
            const QList<TTpNode> nodes = TpNodes(index);
            if (const TTpNode *n = TpFind(nodes, APageId))
                title = n->Title;
        }
    }
    const QString who = holder ? (holder->Name.isEmpty() ? holder->Email : holder->Name) : QString();
    return QStringLiteral("The page \"%1\" is being edited by %2.").arg(title, who);
}

// Locks all the named pages or none. The holders are checked before the transaction starts, and a
// failed write rolls back the rows already set. Locking one's own page again succeeds and renews
// its time.
TServiceResult TTeamProjectService::Lock(const TAccount &AAccount, const TTeamProjectRow &AProject,
                                         const QString &APageIDs)
{
    const QStringList ids = TpPageList(APageIDs);
    if (ids.isEmpty() || ids.size() > 5000)
        return TServiceResult::Fail(scFailed, QStringLiteral("No page was named."));
    QSqlDatabase db = FCore.Store().Database();
    // A page has one holder: a page another member holds refuses the whole request.
    for (const QString &id : ids) {
        const QString refusal = LockRefusal(AAccount, AProject, id);
        if (!refusal.isEmpty())
            return TServiceResult::Fail(scFailed, refusal);
    }
    TServiceStore::Begin(db);
    for (const QString &id : ids) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO team_project_locks (project_id, page_id, account_id, locked_at)"
                                 " VALUES (?, ?, ?, ?)"));
        q.addBindValue(AProject.Id);
        q.addBindValue(id);
        q.addBindValue(AAccount.Id);
        q.addBindValue(FCore.Now());
        if (!TpExec(q)) {
            TServiceStore::Rollback(db);
            return TServiceResult::Fail(scFailed, KTpStoreFailed);
        }
    }
    TServiceStore::Commit(db);
    return {};
}

// All pages are checked before the first row is deleted, so a page held by someone else refuses
// the request with nothing freed. Pages that nobody holds are no error, and an empty list
// succeeds.
TServiceResult TTeamProjectService::Unlock(const TAccount &AAccount, const TTeamProjectRow &AProject,
                                           const QString &APageIDs)
{
    const QStringList ids = TpPageList(APageIDs);
    QSqlDatabase db = FCore.Store().Database();
    // Only the holder ends the editing of a page.
    for (const QString &id : ids) {
        std::optional<qint64> holderId;
        if (!TpLockHolder(db, AProject.Id, id, holderId))
            return TServiceResult::Fail(scFailed, KTpStoreFailed);
        if (holderId && *holderId != AAccount.Id)
            return TServiceResult::Fail(scFailed,
                                        QStringLiteral("Only the member who is editing a page can end its editing."));
    }
    for (const QString &id : ids) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM team_project_locks WHERE project_id = ? AND page_id = ? AND account_id = ?"));
        q.addBindValue(AProject.Id);
        q.addBindValue(id);
        q.addBindValue(AAccount.Id);
        if (!TpExec(q))
            return TServiceResult::Fail(scFailed, KTpStoreFailed);
    }
    return {};
}

// Lists the locks with the oldest first. If a holder's account no longer exists, the lock is still
// shown, with an empty name and address.
TServiceResult TTeamProjectService::Locks(const TTeamProjectRow &AProject)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT page_id, account_id, locked_at FROM team_project_locks WHERE project_id = ?"
                             " ORDER BY locked_at, page_id"));
    q.addBindValue(AProject.Id);
    if (!TpExec(q))
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    QJsonArray locks;
    while (q.next()) {
        const std::optional<TAccount> a = FCore.Store().AccountById(q.value(1).toLongLong());
        locks.append(QJsonObject{{"pageID", q.value(0).toString()},
                                 {"userID", q.value(1).toLongLong()},
                                 {"name", a ? a->Name : QString()},
                                 {"email", a ? a->Email : QString()},
                                 {"lockTime", TpIso(q.value(2).toLongLong())}});
    }
    return {scOk, QString(), QJsonObject{{"locks", locks}}};
}

// The result depends on who asks: a name the caller has stored with SetContactName replaces the
// account's own name in the caller's list.
TServiceResult TTeamProjectService::Contributors(const TAccount &AAccount, const TTeamProjectRow &AProject)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT account_id FROM team_project_contributors WHERE project_id = ? ORDER BY added_at,"
                             " account_id"));
    q.addBindValue(AProject.Id);
    if (!TpExec(q))
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    // Makes sure that the owner is listed even without a contributor row, then at the front.
    if (!ids.contains(AProject.OwnerId))
        ids.prepend(AProject.OwnerId);
    QJsonArray list;
    for (qint64 id : ids) {
        const std::optional<TAccount> a = FCore.Store().AccountById(id);
        if (!a)
            continue;
        QString name = a->Name;
        QSqlQuery n(FCore.Store().Database());
        n.prepare(QStringLiteral("SELECT name FROM team_contact_names WHERE account_id = ? AND email = ?"));
        n.addBindValue(AAccount.Id);
        n.addBindValue(a->Email);
        if (TpExec(n) && n.next())
            name = n.value(0).toString();
        QJsonObject o{{"id", a->Id},
                      {"name", name},
                      {"email", a->Email},
                      {"role", id == AProject.OwnerId ? QStringLiteral("owner") : QStringLiteral("contributor")}};
        // Someone who has left the project's team is listed without a teamRole. Allowed gives such
        // a person no rights, so a missing role marks a contributor without access.
        if (const std::optional<TTeamMembership> m = FTeams.Membership(id))
            if (m->TeamId == AProject.TeamId)
                o.insert("teamRole", UOperationTypes::RoleToText(m->Role, UOperationTypes::rtService));
        list.append(o);
    }
    return {scOk, QString(), QJsonObject{{"contributors", list}, {"teamID", AProject.TeamId}}};
}

// Checks all addresses before adding anyone, so one that is unknown or outside the team refuses
// the whole list. Addresses are compared in lower case.
TServiceResult TTeamProjectService::AddContributors(const TAccount &AAccount, const TTeamProjectRow &AProject,
                                                    const QString &AEmails)
{
    QList<qint64> ids;
    QStringList emails;
    for (const QString &part : AEmails.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<TAccount> a = FCore.Store().AccountByEmail(part.trimmed().toLower());
        if (!a)
            return TServiceResult::Fail(scFailed, QStringLiteral("No account has the address %1.").arg(part.trimmed()));
        // A team project stays within its team.
        const std::optional<TTeamMembership> m = FTeams.Membership(a->Id);
        if (AProject.TeamId > 0 && (!m || m->TeamId != AProject.TeamId))
            return TServiceResult::Fail(scFailed,
                                        QStringLiteral("%1 is not a member of the team.").arg(part.trimmed()));
        ids << a->Id;
        emails << a->Email;
    }
    if (ids.isEmpty())
        return TServiceResult::Fail(scFailed, QStringLiteral("No address was given."));
    // Someone who already takes part is no error, because AddContributor then returns true.
    for (qint64 id : ids)
        if (!AddContributor(AProject.Id, id))
            return TServiceResult::Fail(scFailed, KTpStoreFailed);
    FCloud.AddContacts(AAccount.Id, emails);
    return {};
}

// More lenient than AddContributors: an address without an account is skipped, and a list with
// nobody to remove succeeds. The owner among the addresses refuses the whole request before anyone
// is removed.
TServiceResult TTeamProjectService::RemoveContributors(const TAccount &AAccount, const TTeamProjectRow &AProject,
                                                       const QString &AEmails)
{
    const TEnterprisePermissionConfigManager &table = TEnterprisePermissionConfigManager::Default();
    QList<qint64> ids;
    for (const QString &part : AEmails.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<TAccount> a = FCore.Store().AccountByEmail(part.trimmed().toLower());
        if (!a)
            continue;
        if (a->Id == AProject.OwnerId)
            return TServiceResult::Fail(scTeamRefused, QStringLiteral("The owner of the project cannot be removed."));
        // The owner's rule towards a contributor, when the caller owns it.
        if (AAccount.Id == AProject.OwnerId && !table.HaveProjectPermissionToOther(prOwner, prMember, soProjectMemberRemove))
            return TServiceResult::Fail(scTeamRefused, KTpRefused);
        ids << a->Id;
    }
    for (qint64 id : ids) {
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("DELETE FROM team_project_contributors WHERE project_id = ? AND account_id = ?"));
        q.addBindValue(AProject.Id);
        q.addBindValue(id);
        if (!TpExec(q))
            return TServiceResult::Fail(scFailed, KTpStoreFailed);
        // The locks go with the contributor. Just the holder can free a lock, so the pages of
        // someone without access would otherwise stay closed to the others.
        QSqlQuery l(FCore.Store().Database());
        l.prepare(QStringLiteral("DELETE FROM team_project_locks WHERE project_id = ? AND account_id = ?"));
        l.addBindValue(AProject.Id);
        l.addBindValue(id);
        TpExec(l);
    }
    return {};
}

// Hands the project to another member of its team. An ID that is not a number is treated like an
// unknown account.
TServiceResult TTeamProjectService::ChangeOwner(const TTeamProjectRow &AProject, const QString &AUserId)
{
    bool ok = false;
    const qint64 id = AUserId.trimmed().toLongLong(&ok);
    const std::optional<TAccount> a = ok ? FCore.Store().AccountById(id) : std::nullopt;
    if (!a)
        return TServiceResult::Fail(scFailed, QStringLiteral("The member does not exist."));
    // The project stays in its team, with an owner whose role may hold projects.
    const std::optional<TTeamMembership> m = FTeams.Membership(id);
    if (AProject.TeamId <= 0 || !m || m->TeamId != AProject.TeamId)
        return TServiceResult::Fail(scFailed, QStringLiteral("The new owner must be a member of the team."));
    if (!TakesPartInProjects(m->Role))
        return TServiceResult::Fail(scTeamRefused, QStringLiteral("A guest of the team cannot own a project."));
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("UPDATE team_projects SET owner_id = ? WHERE id = ?"));
    q.addBindValue(id);
    q.addBindValue(AProject.Id);
    // Both the new and the former owner get a contributor row, so the former one keeps a
    // contributor's access after owner_id has changed.
    if (!TpExec(q) || !AddContributor(AProject.Id, id) || !AddContributor(AProject.Id, AProject.OwnerId))
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    return {};
}

// Lists the revisions from newest to oldest, each with an address for its archive. A fresh copy of
// each archive is stored for that, so a call costs time and space in proportion to the number of
// revisions.
TServiceResult TTeamProjectService::Revisions(const TTeamProjectRow &AProject, const TClientInfo &AClient)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT number, author_id, created_at, message FROM team_project_revisions"
                             " WHERE project_id = ? ORDER BY number DESC"));
    q.addBindValue(AProject.Id);
    if (!TpExec(q))
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    struct TRow
    {
        int Number;
        qint64 Author;
        qint64 At;
        QString Message;
    };
    // The rows are read to the end before the loop below, which runs queries of its own and writes
    // download rows.
    QList<TRow> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toString()});
    QJsonArray list;
    for (const TRow &r : rows) {
        const std::optional<QByteArray> file = ProjectFile(AProject.Id, r.Number);
        const std::optional<TAccount> a = FCore.Store().AccountById(r.Author);
        list.append(QJsonObject{{"Version", r.Number},
                                {"AddTime", TpIso(r.At)},
                                {"URL", file ? NewDownloadURL(AProject.Id, *file, AClient) : QString()},
                                {"Author", a ? (a->Name.isEmpty() ? a->Email : a->Name) : QString()},
                                {"Message", r.Message},
                                {"PreviewURL", ShareURLOf(AProject, AClient)}});
    }
    return {scOk, QString(), list};
}

// Empty text means there is nothing to open: the project is unpublished or has no key yet. Replies
// pass that on as it is.
QString TTeamProjectService::ShareURLOf(const TTeamProjectRow &AProject, const TClientInfo &AClient) const
{
    if (!AProject.Published || AProject.ShareKey.isEmpty())
        return QString();
    return AClient.PublicBase + QStringLiteral("/share/") + AProject.ShareKey;
}

// Switches the share page on or off. Unpublishing keeps the key and the code, so publishing again
// brings back the same address; while it is off, Share and Fetch do not find the project because
// both ask for published = 1.
TServiceResult TTeamProjectService::Publish(const TTeamProjectRow &AProject, bool APublish,
                                            const TClientInfo &AClient)
{
    TTeamProjectRow p = AProject;
    if (APublish) {
        // Created once and then kept, so links already handed out survive another publish. To
        // replace them there is ResetShare.
        if (p.ShareKey.isEmpty())
            p.ShareKey = TpRandomKey();
        if (!IsViewCode(p.ViewCode, ViewCodeLength))
            p.ViewCode = NewViewCode(ViewCodeLength);
    }
    p.Published = APublish;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("UPDATE team_projects SET published = ?, share_key = ?, view_code = ? WHERE id = ?"));
    q.addBindValue(APublish ? 1 : 0);
    q.addBindValue(p.ShareKey);
    q.addBindValue(p.ViewCode);
    q.addBindValue(p.Id);
    if (!TpExec(q))
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    if (!APublish)
        return {};
    const QString url = ShareURLOf(p, AClient);
    return {scOk, QString(),
            QJsonObject{{"Key", p.ViewCode}, {"ShareURL", url}, {"Password", p.Password}, {"URL", url}}};
}

// Replaces the share key and the view code together, so that addresses and codes handed out before
// no longer find the project.
TServiceResult TTeamProjectService::ResetShare(const TTeamProjectRow &AProject, const TClientInfo &AClient)
{
    TTeamProjectRow p = AProject;
    p.ShareKey = TpRandomKey();
    p.ViewCode = NewViewCode(ViewCodeLength);
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("UPDATE team_projects SET share_key = ?, view_code = ? WHERE id = ?"));
    q.addBindValue(p.ShareKey);
    q.addBindValue(p.ViewCode);
    q.addBindValue(p.Id);
    if (!TpExec(q))
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    p.Published = true;
    return {scOk, QString(), QJsonObject{{"URL", ShareURLOf(p, AClient)}, {"key", p.ViewCode}}};
}

// The view code is shown just while the project is published, as it leads nowhere otherwise.
// Version is sent as text here, while Merge sends it as a number.
QJsonObject TTeamProjectService::ProjectJson(const TTeamProjectRow &AProject, qint64 AAccountId,
                                             const TClientInfo &AClient) const
{
    return QJsonObject{{"ID", AProject.Id},
                       {"Title", AProject.Title},
                       {"Key", AProject.Published ? AProject.ViewCode : QString()},
                       {"Platform", AProject.Platform},
                       {"Password", AProject.Password},
                       {"ShareURL", ShareURLOf(AProject, AClient)},
                       {"UpdateTime", TpIso(AProject.UpdatedAt)},
                       {"Published", AProject.Published},
                       {"IsMine", AProject.OwnerId == AAccountId},
                       {"Version", QString::number(AProject.Version)},
                       {"teamID", AProject.TeamId}};
}

// Goes through the projects of all teams and keeps those the account may open, judged by the same
// Allowed call as a single request. Because it asks for reading, guests see the projects they
// contribute to. The most recently changed come first.
TServiceResult TTeamProjectService::List(const TAccount &AAccount, const TClientInfo &AClient)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id FROM team_projects ORDER BY updated_at DESC, id"));
    if (!TpExec(q))
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    QJsonArray list;
    for (const QString &id : ids) {
        const std::optional<TTeamProjectRow> p = Project(id);
        if (p && Allowed(*p, AAccount.Id, soProjectOpen, false))
            list.append(ProjectJson(*p, AAccount.Id, AClient));
    }
    return {scOk, QString(), list};
}

// Deletes the rows in one transaction and the archives after it. Copies already handed out under
// teamfiles are left alone and go when they expire.
TServiceResult TTeamProjectService::Remove(const TTeamProjectRow &AProject)
{
    QSqlDatabase db = FCore.Store().Database();
    TServiceStore::Begin(db);
    for (const char *table : {"team_project_contributors", "team_project_nodes", "team_project_locks",
                              "team_project_revisions", "team_projects"}) {
        // The project table names its key "id", the others "project_id". Names cannot be bound as
        // values, so they are put into the text, and the project ID is bound.
        QSqlQuery q(db);
        // The table names are this file's own.
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                      .arg(QLatin1String(table),
                           QLatin1String(qstrcmp(table, "team_projects") == 0 ? "id" : "project_id")));
        q.addBindValue(AProject.Id);
        if (!TpExec(q)) {
            TServiceStore::Rollback(db);
            return TServiceResult::Fail(scFailed, KTpStoreFailed);
        }
    }
    TServiceStore::Commit(db);
    // Runs after the commit, since a rollback could not bring back deleted files. Versions rise by
    // one from 1, so counting up to the current version reaches each archive.
    for (int v = 1; v <= AProject.Version; ++v)
        FCore.Files().Remove(QStringLiteral("teamprojects/%1/%2.bl").arg(AProject.Id).arg(v));
    return {};
}

// Sends a note about the project to a list of addresses. One bad address refuses the whole list
// before anything is stored or sent, and repeated addresses count once, also in the "sent" number.
TServiceResult TTeamProjectService::Review(const TAccount &AAccount, const TTeamProjectRow &AProject,
                                           const QString &AContent, const QString &AEmails, const TClientInfo &AClient)
{
    static const QRegularExpression email(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
    QStringList addresses;
    for (const QString &part : AEmails.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString a = part.trimmed().toLower();
        if (a.size() > 50 || !email.match(a).hasMatch())
            return TServiceResult::Fail(scFailed, QStringLiteral("An address is not valid."));
        if (!addresses.contains(a))
            addresses << a;
    }
    if (addresses.isEmpty() || addresses.size() > TCloudService::MaxReviewAddresses)
        return TServiceResult::Fail(scFailed, QStringLiteral("An address is not valid."));
    if (!FCloud.AddContacts(AAccount.Id, addresses))
        return TServiceResult::Fail(scFailed, KTpStoreFailed);
    // Every valid address counts as sent: the reply does not tell which are accounts.
    for (const QString &a : addresses)
        FCore.AddReviewNotice(a, AProject.Title, AContent, ShareURLOf(AProject, AClient));
    return {scOk, QString(), QJsonObject{{"sent", int(addresses.size())}}};
}

// Stores the name the caller uses for an address; Contributors shows it to that caller alone. The
// pair of account and address is the key, so a second name replaces the first. The address is put
// in lower case before it is stored.
TServiceResult TTeamProjectService::SetContactName(const TAccount &AAccount, const QString &AEmail,
                                                   const QString &AName)
{
    const QString email = AEmail.trimmed().toLower();
    const QString name = AName.trimmed();
    if (!TServiceCore::IsValidEmail(email) || name.isEmpty() || name.size() > 50)
        return TServiceResult::Fail(scFailed, QStringLiteral("The name is not valid."));
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO team_contact_names (account_id, email, name) VALUES (?, ?, ?)"));
    q.addBindValue(AAccount.Id);
    q.addBindValue(email);
    q.addBindValue(name);
    return TpExec(q) ? TServiceResult() : TServiceResult::Fail(scFailed, KTpStoreFailed);
}

// Resolves a share key to what the share page needs. The key must have the form that TpRandomKey
// makes, and the project must be published; otherwise the result is empty, without telling which
// of the two was wrong.
std::optional<TCloudService::TShareInfo> TTeamProjectService::Share(const QString &AShareKey)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    if (!pattern.match(AShareKey).hasMatch() || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id, config FROM team_projects WHERE share_key = ? AND published = 1"));
    q.addBindValue(AShareKey);
    if (!TpExec(q) || !q.next())
        return std::nullopt;
    // Taken from this query because the row that Project returns does not carry the options.
    const QString config = q.value(1).toString();
    const std::optional<TTeamProjectRow> p = Project(q.value(0).toString());
    if (!p)
        return std::nullopt;
    TCloudService::TShareInfo info;
    info.ProjectId = p->Id;
    info.Title = p->Title;
    info.Password = p->Password;
    info.Version = p->Version;
    info.AccountId = 0;
    info.Config = config;
    const QHash<QString, QPair<int, bool>> versions = NodeVersions(p->Id);
    // Rows of removed nodes stay in the table, so they have to be skipped in the count.
    for (auto it = versions.cbegin(); it != versions.cend(); ++it)
        if (!it.value().second)
            ++info.PageCount;
    return info;
}

} // namespace brimservice
