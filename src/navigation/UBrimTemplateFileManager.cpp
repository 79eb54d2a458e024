/*
 * Keeps template records and category lists in memory and carries them between runs in an XML
 * index. The constructor loads the index and the destructor saves it, so changes made in between
 * reach the disk when the object goes or when SaveIndex is called. Lists from the service come in
 * through SetTemplateList and the category setters, which replace what is held for one kind and
 * leave the other kinds alone. Files on disk follow their records: a record dropped or replaced by
 * a merge has its files deleted first. The merged category list is derived from the three separate
 * ones and serves the lookups between title and ID.
 */
#include "UBrimTemplateFileManager.h"

#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <pugixml.hpp>
#include <sstream>

namespace {
// A missing attribute comes back from pugixml as an empty string, so the readers below see empty
// text and not an error.
QString TemplateIndexAttr(const pugi::xml_node &ANode, const char *AName)
{
    return QString::fromUtf8(ANode.attribute(AName).value());
}
// Text that is not a whole number gives 0, the same as a missing attribute: "640" is 640 while
// "640px" is 0. A bad number costs one field, not the record.
int TemplateIndexInt(const pugi::xml_node &ANode, const char *AName)
{
    bool ok = false;
    const int v = TemplateIndexAttr(ANode, AName).trimmed().toInt(&ok);
    return ok ? v : 0;
}
bool TemplateIndexBool(const pugi::xml_node &ANode, const char *AName)
{
    return TemplateIndexAttr(ANode, AName).trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}
// Appends without looking for an attribute of the same name, so a name may be set once per node.
// pugixml copies the text, which lets the temporary UTF-8 buffer end with the statement.
void TemplateIndexSet(pugi::xml_node &ANode, const char *AName, const QString &AValue)
{
    ANode.append_attribute(AName).set_value(AValue.toUtf8().constData());
}
} // namespace

TTemplateFileManager::TTemplateFileManager()
{
    QDir().mkpath(GetTemplatesDir());
    // The result is not needed: without a readable index the lists simply start empty.
    LoadIndex();
}

TTemplateFileManager::~TTemplateFileManager()
{
    // Members are destroyed after this body, so the lists are still whole here.
    SaveIndex();
}

QString TTemplateFileManager::GetIndexFileName()
{
    return QDir(GetTemplatesDir()).filePath(QStringLiteral("index.xml"));
}

QString TTemplateFileManager::DateToIndexText(const QDateTime &ATime)
{
    // An unset time becomes empty text, which IndexTextToDate accepts. A local 14:30 two hours
    // ahead of UTC is written as 12:30 with a trailing Z, so the index reads the same in another
    // time zone.
    return ATime.isValid() ? ATime.toUTC().toString(Qt::ISODate) : QString();
}

QDateTime TTemplateFileManager::IndexTextToDate(const QString &AText, bool *AOk)
{
    const QString text = AText.trimmed();
    // ISO is tried before the regional forms because those depend on the settings of the machine
    // that reads; the first form that gives a valid time wins.
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    // Older indexes hold the regional format of the machine that wrote them.
    for (QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat}) {
        if (t.isValid())
            break;
        t = QLocale::system().toDateTime(text, f);
    }
    // Last attempt: short date and long time joined by a space, a mix that neither of the two
    // formats above covers.
    if (!t.isValid())
        t = QLocale::system().toDateTime(text, QLocale::system().dateFormat(QLocale::ShortFormat) + u' '
                                                   + QLocale::system().timeFormat(QLocale::LongFormat));
    // Empty text is fine although the returned time is invalid: a record without a date is kept,
    // while one with an unreadable date is reported to the caller.
    if (AOk)
        *AOk = t.isValid() || text.isEmpty();
    return t;
}

bool TTemplateFileManager::LoadIndex()
{
    // Frees the records held so far, so pointers handed out earlier by FindTemplate or
    // TemplatesOfType end here.
    FTemplateList.clear();
    FProjectCategoryList.clear();
    FSampleCategoryList.clear();
    FPageFuncList.clear();
    FTemplateTypeList.clear();
    const QString file = GetIndexFileName();
    if (!QFileInfo::exists(file))
        return false;
    pugi::xml_document doc;
    QString error;
    if (!LoadXmlDocumentFromFile(doc, file, &error)) {
        Log()->Warn(QStringLiteral("Template index not read: %1").arg(error));
        return false;
    }
    const pugi::xml_node root = doc.child("templates");
    QSet<QString> seen;
    for (const pugi::xml_node item : root.children("templateItem")) {
        const TBrimTemplateType type = TemplateTypeOfName(TemplateIndexAttr(item, "templateType"));
        std::unique_ptr<TAbstractTemplate> record = NewTemplateOfType(type);
        record->ID = TemplateIndexAttr(item, "ID");
        bool addOk = true, updateOk = true;
        record->AddTime = IndexTextToDate(TemplateIndexAttr(item, "addTime"), &addOk);
        record->UpdateTime = IndexTextToDate(TemplateIndexAttr(item, "updateTime"), &updateOk);
        // Kind and ID together make the key, because two kinds may use the same ID. Within one
        // kind the first record in the index wins.
        const QString key = TemplateTypeName(type) + u'/' + record->ID;
        // The checks come before the record joins the list, so a refused one is freed at the
        // continue. The ID is cut to 80 characters to keep a damaged one from filling the log.
        if (!TAbstractTemplate::IsSafeID(record->ID) || !addOk || !updateOk || seen.contains(key)) {
            Log()->Warn(QStringLiteral("Template index: record \"%1\" skipped").arg(record->ID.left(80)));
            continue;
        }
        seen.insert(key);
        if (auto *s = dynamic_cast<TSampleTemplate *>(record.get())) {
            s->PageCount = TemplateIndexInt(item, "pageCount");
            s->CategoryID = TemplateIndexInt(item, "categoryID");
        } else if (auto *p = dynamic_cast<TPageTemplate *>(record.get())) {
            p->LayoutID = TemplateIndexInt(item, "layoutID");
            p->FuncID = TemplateIndexInt(item, "functionID");
        }
        record->Title = TemplateIndexAttr(item, "title");
        record->TemplateWidth = TemplateIndexInt(item, "width");
        record->TemplateHeight = TemplateIndexInt(item, "height");
        // SaveIndex uses the same spelling; changing it on one side alone would turn stored
        // landscape flags into false.
        record->IsLandscape = TemplateIndexBool(item, "isLandescape");
        record->TemplatePlatform = TemplatePlatformOfName(TemplateIndexAttr(item, "platform"));
        record->Description = TemplateIndexAttr(item, "description");
        record->Author = TemplateIndexAttr(item, "author");
        record->ProjectVersion = TemplateIndexAttr(item, "projectVersion");
        record->PageVersion = TemplateIndexAttr(item, "pageVersion");
        record->ThumbURL = TemplateIndexAttr(item, "thumbURL");
        record->ViewURL = TemplateIndexAttr(item, "viewURL");
        FTemplateList.push_back(std::move(record));
    }
    // The element name carries the kind, which is not stored as an attribute. AddCategory fills
    // the merged list along with the separate one.
    const struct
    {
        const char *Element;
        TTemplateCategory Kind;
        QList<TTemplateTypeIDItem> *List;
    } kinds[] = {{"projectCategoryItem", tcTemplate, &FProjectCategoryList},
                 {"sampleCategoryItem", tcSample, &FSampleCategoryList},
                 {"pageFunctionItem", tcPage, &FPageFuncList}};
    for (const auto &k : kinds)
        for (const pugi::xml_node item : root.children(k.Element))
            AddCategory(*k.List, {k.Kind, TemplateIndexInt(item, "ID"), TemplateIndexAttr(item, "title")});
    return true;
}

bool TTemplateFileManager::SaveIndex()
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("templates");
    for (const auto &record : FTemplateList) {
        pugi::xml_node item = root.append_child("templateItem");
        TemplateIndexSet(item, "templateType", TemplateTypeName(record->TemplateType()));
        if (const auto *s = dynamic_cast<const TSampleTemplate *>(record.get())) {
            TemplateIndexSet(item, "pageCount", QString::number(s->PageCount));
            TemplateIndexSet(item, "categoryID", QString::number(s->CategoryID));
        } else if (const auto *p = dynamic_cast<const TPageTemplate *>(record.get())) {
            TemplateIndexSet(item, "layoutID", QString::number(p->LayoutID));
            TemplateIndexSet(item, "functionID", QString::number(p->FuncID));
        }
        TemplateIndexSet(item, "ID", record->ID);
        TemplateIndexSet(item, "title", record->Title);
        TemplateIndexSet(item, "width", QString::number(record->TemplateWidth));
        TemplateIndexSet(item, "height", QString::number(record->TemplateHeight));
        TemplateIndexSet(item, "isLandescape", record->IsLandscape ? QStringLiteral("True") : QStringLiteral("False"));
        TemplateIndexSet(item, "platform", TemplatePlatformName(record->TemplatePlatform));
        TemplateIndexSet(item, "description", record->Description);
        TemplateIndexSet(item, "author", record->Author);
        TemplateIndexSet(item, "projectVersion", record->ProjectVersion);
        TemplateIndexSet(item, "pageVersion", record->PageVersion);
        TemplateIndexSet(item, "thumbURL", record->ThumbURL);
        TemplateIndexSet(item, "viewURL", record->ViewURL);
        TemplateIndexSet(item, "addTime", DateToIndexText(record->AddTime));
        TemplateIndexSet(item, "updateTime", DateToIndexText(record->UpdateTime));
    }
    // The merged list is not written because LoadIndex rebuilds it from these three. The element
    // names have to match the ones read there.
    const struct
    {
        const char *Element;
        const QList<TTemplateTypeIDItem> *List;
    } kinds[] = {{"projectCategoryItem", &FProjectCategoryList},
                 {"sampleCategoryItem", &FSampleCategoryList},
                 {"pageFunctionItem", &FPageFuncList}};
    for (const auto &k : kinds)
        for (const TTemplateTypeIDItem &c : *k.List) {
            pugi::xml_node item = root.append_child(k.Element);
            TemplateIndexSet(item, "ID", QString::number(c.ID));
            TemplateIndexSet(item, "title", c.TypeTitle);
        }
    // Written to a string first, so that the byte count is known and a short write can be told
    // from a full one.
    std::ostringstream text;
    doc.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
    QDir().mkpath(GetTemplatesDir());
    TAtomicSaveFile out(GetIndexFileName());
    const std::string bytes = text.str();
    // Stops at the first step that fails, so commit is reached only after the full text was
    // written.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())
        || !out.commit()) {
        Log()->Error(QStringLiteral("Template index not written: %1").arg(out.errorString()));
        return false;
    }
    return true;
}

// The two lists are checked separately, so an item already in one is still added to the other if
// it is missing there.
void TTemplateFileManager::AddCategory(QList<TTemplateTypeIDItem> &AOwn, const TTemplateTypeIDItem &AItem)
{
    if (!AOwn.contains(AItem))
        AOwn << AItem;
    if (!FTemplateTypeList.contains(AItem))
        FTemplateTypeList << AItem;
}

void TTemplateFileManager::SetCategories(TTemplateCategory AKind, QList<TTemplateTypeIDItem> &AOwn,
                                         const QList<TTemplateTypeIDItem> &AList)
{
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (qsizetype i = FTemplateTypeList.size() - 1; i >= 0; --i)
        if (FTemplateTypeList[i].ItemType == AKind)
            FTemplateTypeList.removeAt(i);
    // Emptied before AList is read, so AList must not be this same list, for example the reference
    // returned by ProjectCategoryList.
    AOwn.clear();
    // The kind in the incoming item is ignored and AKind stored, so a list cannot bring in entries
    // of another kind.
    for (const TTemplateTypeIDItem &item : AList)
        AddCategory(AOwn, {AKind, item.ID, item.TypeTitle});
}

void TTemplateFileManager::SetTemplateCategory(const QList<TTemplateTypeIDItem> &AList)
{
    SetCategories(tcTemplate, FProjectCategoryList, AList);
}

void TTemplateFileManager::SetSampleCategory(const QList<TTemplateTypeIDItem> &AList)
{
    SetCategories(tcSample, FSampleCategoryList, AList);
}

void TTemplateFileManager::SetPageCategory(const QList<TTemplateTypeIDItem> &AList)
{
    SetCategories(tcPage, FPageFuncList, AList);
}

void TTemplateFileManager::DeleteTemplateFiles(const TAbstractTemplate &ARecord)
{
    // An empty path, a missing file or a folder is passed over in silence. A failed removal is
    // logged and does not stop the caller from dropping the record.
    for (const QString &path : {ARecord.LocalThumbPath(), ARecord.LocalFilePath()})
        if (!path.isEmpty() && QFileInfo(path).isFile() && !QFile::remove(path))
            Log()->Warn(QStringLiteral("Template file not deleted: %1").arg(path));
}

void TTemplateFileManager::SetTemplateList(TBrimTemplateType ATemplateType,
                                           const QList<const TAbstractTemplate *> &AList)
{
    // Holds the accepted IDs for the second pass, unchanged ones included. With A, B and C held
    // and A, a newer B and D listed, D is appended, B is replaced at the end, A stays, and the
    // second pass removes C, leaving A, D, B.
    QSet<QString> received;
    // Going from the end means that the last of several entries with the same ID is the one taken.
    for (qsizetype i = AList.size() - 1; i >= 0; --i) {
        const TAbstractTemplate *in = AList[i];
        if (!in || in->TemplateType() != ATemplateType || !TAbstractTemplate::IsSafeID(in->ID)
            || received.contains(in->ID))
            continue;
        received.insert(in->ID);
        auto found = std::find_if(FTemplateList.begin(), FTemplateList.end(), [&](const auto &r) {
            return r->TemplateType() == ATemplateType && r->ID == in->ID;
        });
        if (found != FTemplateList.end()) {
            // The update time alone decides: with equal times the held record stays as it is, even
            // if other fields differ.
            if ((*found)->UpdateTime == in->UpdateTime)
                continue;
            // The files are found through the old record, so they go before it is erased.
            DeleteTemplateFiles(**found);
            FTemplateList.erase(found);
        }
        FTemplateList.push_back(in->Clone());
    }
    // The test compares before it decrements, so an unsigned index is fine: size 3 visits 2, 1, 0
    // and size 0 visits nothing. An empty AList removes all records of this kind with their files.
    for (auto i = FTemplateList.size(); i-- > 0;) {
        const TAbstractTemplate &r = *FTemplateList[i];
        if (r.TemplateType() == ATemplateType && !received.contains(r.ID)) {
            DeleteTemplateFiles(r);
            FTemplateList.erase(FTemplateList.begin() + qsizetype(i));
        }
    }
}

// The pointers stay owned by the manager. They survive growth of the list, but not a merge that
// drops the record or a new LoadIndex.
QList<TAbstractTemplate *> TTemplateFileManager::TemplatesOfType(TBrimTemplateType AType) const
{
    QList<TAbstractTemplate *> list;
    for (const auto &r : FTemplateList)
        if (r->TemplateType() == AType)
            list << r.get();
    return list;
}

TAbstractTemplate *TTemplateFileManager::FindTemplate(TBrimTemplateType AType, const QString &AID) const
{
    for (const auto &r : FTemplateList)
        if (r->TemplateType() == AType && r->ID == AID)
            return r.get();
    return nullptr;
}

int TTemplateFileManager::GetTemplateTypeIDByTitle(TTemplateCategory AType, const QString &ATitle) const
{
    // Tested first, so a category that has the same title as the "All" text is not found by it.
    if (ATitle == MessageStrs[msgTemplateCategoryAll])
        return -2;
    for (const TTemplateTypeIDItem &item : FTemplateTypeList)
        if (item.ItemType == AType && item.TypeTitle == ATitle)
            return item.ID;
    return -1;
}

QString TTemplateFileManager::GetTemplateTypeTileByID(TTemplateCategory AType, int AID) const
{
    // Mirrors GetTemplateTypeIDByTitle, so -2 turns back into the "All" text. An ID that no
    // category of the kind has gives an empty string.
    if (AID == -2)
        return MessageStrs[msgTemplateCategoryAll];
    for (const TTemplateTypeIDItem &item : FTemplateTypeList)
        if (item.ItemType == AType && item.ID == AID)
            return item.TypeTitle;
    return {};
}
