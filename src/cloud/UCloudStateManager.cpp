/*
 * Keeps the links between local projects and their cloud copies in a list that is mirrored to an
 * XML file. The list is read when a manager is created, and adding, removing or unflagging a
 * record writes the whole file again at once. Lookups share one search that needs both the ID and
 * the name to match. Freeing the shared instance saves once more, and the next use reads the file
 * anew.
 */
#include "cloud/UCloudStateManager.h"

#include "libs/vxlib/USysUtils.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFileInfo>
#include <pugixml.hpp>

namespace {
// Returned by reference so that I() can fill the pointer and FreeInstance() can reset it. The
// local static is created on the first call, whatever the order in which other globals are set up.
std::unique_ptr<TCloudStateManager> &CloudStateInstance()
{
    static std::unique_ptr<TCloudStateManager> instance;
    return instance;
}
} // namespace

TCloudStateManager::TCloudStateManager(QString AConfigName) : FConfigName(std::move(AConfigName))
{
    Load();
}

TCloudStateManager::~TCloudStateManager() = default;

TCloudStateManager &TCloudStateManager::I()
{
    if (!CloudStateInstance())
        CloudStateInstance() = std::make_unique<TCloudStateManager>(GetSyncRecordFile());
    return *CloudStateInstance();
}

void TCloudStateManager::FreeInstance()
{
    if (CloudStateInstance())
        CloudStateInstance()->Save();
    CloudStateInstance().reset();
}

// Gives -1 when nothing matches, so callers have to test the result before indexing.
int TCloudStateManager::Find(const QString &AID, const QString &AName) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].ID == AID && FItems[i].ProjectName == AName)
            return i;
    return -1;
}

// Adds or updates: a known pair of ID and name gets the new cloud ID instead of a second entry.
// The push flag is set in both cases, which undoes an earlier UnPushWhenClosing().
void TCloudStateManager::AddRecord(const QString &AID, const QString &ACloudID, const QString &AName)
{
    int i = Find(AID, AName);
    if (i < 0) {
        FItems.append(TCloudState());
        i = FItems.size() - 1;
    }
    FItems[i].ID = AID;
    FItems[i].CloudID = ACloudID;
    FItems[i].ProjectName = AName;
    FItems[i].IsNeedPushWhenClosing = true;
    Save();
}

void TCloudStateManager::RemoveRecord(const QString &AID, const QString &AName)
{
    const int i = Find(AID, AName);
    if (i < 0)
        return;
    FItems.removeAt(i);
    Save();
}

QString TCloudStateManager::GetCloudIDBy(const QString &AID, const QString &AName) const
{
    const int i = Find(AID, AName);
    return i < 0 ? QString() : FItems[i].CloudID;
}

bool TCloudStateManager::IsNeedPushWhenClosing(const QString &AID, const QString &AName) const
{
    const int i = Find(AID, AName);
    return i >= 0 && FItems[i].IsNeedPushWhenClosing;
}

void TCloudStateManager::UnPushWhenClosing(const QString &AID, const QString &AName)
{
    const int i = Find(AID, AName);
    if (i < 0)
        return;
    FItems[i].IsNeedPushWhenClosing = false;
    Save();
}

void TCloudStateManager::Load()
{
    // Cleared before the file is tried, so a missing or unreadable file leaves an empty list and
    // no stale records.
    FItems.clear();
    pugi::xml_document doc;
    if (!QFileInfo(FConfigName).isFile() || !LoadXmlDocumentFromFile(doc, FConfigName))
        return;
    for (pugi::xml_node child = doc.document_element().first_child(); child; child = child.next_sibling()) {
        // Comments or loose text between the records are not elements and would otherwise become
        // empty entries.
        if (child.type() != pugi::node_element)
            continue;
        TCloudState s;
        s.ID = ReadAttrStr(child, QStringLiteral("ID"));
        s.CloudID = ReadAttrStr(child, QStringLiteral("cloudID"));
        s.ProjectName = URLDecode(XmlNodeText(child));
        // A missing attribute reads as false, which is why Save() writes it only when the flag is
        // set.
        s.IsNeedPushWhenClosing = ReadAttrBool(child, QStringLiteral("isNeedPushWhenClosing"), false);
        FItems.append(s);
    }
}

void TCloudStateManager::Save() const
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("brimlake_sync_record");
    for (const TCloudState &s : FItems) {
        pugi::xml_node e = root.append_child("project");
        WriteAttrStr(e, QStringLiteral("ID"), s.ID);
        WriteAttrStr(e, QStringLiteral("cloudID"), s.CloudID);
        if (s.IsNeedPushWhenClosing)
            WriteAttrStr(e, QStringLiteral("isNeedPushWhenClosing"), QStringLiteral("True"));
        // The encoding has to mirror the URLDecode() in Load(); otherwise Find() would no longer
        // match the name after a reload.
        e.append_child(pugi::node_pcdata).set_value(URLEncode(s.ProjectName).toUtf8().constData());
    }
    // The folder may not exist yet at the first save.
    QDir().mkpath(QFileInfo(FConfigName).absolutePath());
    SaveXmlDocumentToFile(doc, FConfigName);
}

QString GetCloudIDBy(const QString &AID, const QString &AName)
{
    return TCloudStateManager::I().GetCloudIDBy(AID, AName);
}
