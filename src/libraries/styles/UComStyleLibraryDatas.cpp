/*
 * Keeps style libraries on disk: an index of libraries, and for each a folder with its own
 * index.xml and the style and thumbnail files named by style ID. TStyleLibraryIndex holds the
 * library records and builds a TStyleLibrary from a folder; the library sorts its entries into one
 * list per component type. Loading a library reads the entries' head data, while the property
 * values follow when LoadFromFile is called on an entry. Archives coming in are read and checked
 * in memory, written to a staging folder and then swapped in, so the old folder is not touched
 * until the new one is complete.
 */
#include "libraries/styles/UComStyleLibraryDatas.h"

#include "components/core/UComDataDefault.h"
#include "libraries/userlibs/UUserLibTypes.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <sstream>

namespace {

// When set, it is asked before each write in StyleWriteFile, and true makes that write fail
// without touching the file. It is one global without a lock.
std::function<bool(const QString &)> g_styleWriteFault;

// Whole seconds and no time zone: milliseconds are lost on the way to a file and back.
const QString KStyleTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// An empty path stays empty, so a path that was not set does not turn into the root folder.
// Otherwise a/b becomes a/b/ and a/b/ is left as it is.
QString StyleWithSlash(const QString &APath)
{
    if (APath.isEmpty() || APath.endsWith(QLatin1Char('/')))
        return APath;
    return APath + QLatin1Char('/');
}

QByteArray StyleXmlBytes(const pugi::xml_document &ADoc)
{
    std::ostringstream out;
    ADoc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

pugi::xml_attribute StyleAttr(pugi::xml_node ANode, const char *AName)
{
    return ANode.append_attribute(AName);
}

// Appends without looking for an attribute of that name, so a second call would write it twice. It
// is for freshly made nodes; StyleReplaceAttr is the one for nodes that were read.
void StyleSetAttr(pugi::xml_node ANode, const char *AName, const QString &AValue)
{
    StyleAttr(ANode, AName).set_value(AValue.toUtf8().constData());
}

// A missing attribute reads as an empty string, because pugixml returns an empty value for it.
QString StyleReadAttr(const pugi::xml_node &ANode, const char *AName)
{
    return QString::fromUtf8(ANode.attribute(AName).value());
}

// Only the word True counts, in any letter case; 1, an empty value or a missing attribute are
// false.
bool StyleReadBool(const pugi::xml_node &ANode, const char *AName)
{
    return QString::fromUtf8(ANode.attribute(AName).value()).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// An entry without a type uses the defaults of ComBase. LoadFromFile falls back in the same way,
// and the two must agree, since values left out on saving are filled in from there.
QString StyleDefaultText(const QString &AComTypeID, const QString &AKey)
{
    if (AComTypeID.isEmpty())
        return ComDefaultDataMaps().GetComDefaultData(QStringLiteral("ComBase"))->GetDefault(AKey);
    return ComDefaultDataMaps().GetComDefaultData(AComTypeID)->GetDefault(AKey);
}

// The log gets the place and the message, the exception the message alone. It does not return, so
// callers need no return after it.
[[noreturn]] void StyleRaise(const QString &AWhere, const QString &AMessage)
{
    Log()->Error(AWhere + QStringLiteral(" : ") + AMessage);
    throw ETalvikError(AMessage);
}

// Creates missing parent folders too and also succeeds when the folder is already there.
bool StyleMakeDir(const QString &APath)
{
    return QDir().mkpath(APath);
}

QString StyleTempFolder()
{
    const QString dir = GetTempDir();
    QDir().mkpath(dir);
    return dir;
}

} // namespace

bool StyleWriteFile(const QString &APath, const QByteArray &ABytes)
{
    if (g_styleWriteFault && g_styleWriteFault(APath))
        return false;
    return WriteFileAtomic(APath, ABytes);
}

void SetStyleWriteFault(std::function<bool(const QString &)> AFault)
{
    g_styleWriteFault = std::move(AFault);
}

// FileName, ThumbFile, DeleteLibSource and the archive readers ask this before an ID becomes part
// of a path.
bool IsStyleGuid(const QString &AID)
{
    return IsUserLibIDSafe(AID);
}

QString NewStyleGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString StyleTimeToText(const QDateTime &ATime)
{
    return ATime.toString(KStyleTimeFormat);
}

// Text that does not match the format gives the current time, so an entry without a readable
// creation time sorts among the newest.
QDateTime StyleTimeFromText(const QString &AText)
{
    const QDateTime t = QDateTime::fromString(AText, KStyleTimeFormat);
    return t.isValid() ? t : QDateTime::currentDateTime();
}

QString StyleUserFolder(const QString &AEmail)
{
    QString name = UserLibFolderOfEmail(AEmail);
    name.remove(QLatin1Char('\n'));
    name.remove(QLatin1Char('\r'));
    // cleanPath drops a trailing slash, so it is added again; callers append names directly.
    return StyleWithSlash(QDir::cleanPath(GetComStyleLibrarysDir() + name));
}

// ---------------------------------------------------------------- TComStyleEntry

TComStyleEntry::TComStyleEntry(const TStyleLibrary *ALibrary) : FCreateTime(QDateTime::currentDateTime())
{
    // Takes the library's paths as they are now and keeps no pointer to the library. A later
    // SetLibraryPath does not reach entries that exist already.
    if (ALibrary)
        SetLibPaths(ALibrary->ID(), ALibrary->StylesPath(), ALibrary->ThumbsPath());
}

void TComStyleEntry::SetLibPaths(const QString &ALibID, const QString &AStylesPath, const QString &AThumbsPath)
{
    FLibID = ALibID;
    FLibStylePath = AStylesPath;
    FLibThumbPath = AThumbsPath;
}

QString TComStyleEntry::FileName() const
{
    // An empty result means that the ID failed the check or no folder is set, and callers treat it
    // like a missing file. The folder must end with a slash, as SetLibraryPath makes it.
    return IsStyleGuid(FStyleID) && !FLibStylePath.isEmpty() ? FLibStylePath + FStyleID + QStringLiteral(".xml")
                                                             : QString();
}

QString TComStyleEntry::ThumbFile() const
{
    return IsStyleGuid(FStyleID) && !FLibThumbPath.isEmpty() ? FLibThumbPath + FStyleID + QStringLiteral(".png")
                                                             : QString();
}

// Names stay unique: a known name gets the new value at its old place, a new one goes to the end.
// LoadFromFile uses this to lay the file's values over the defaults.
void TComStyleEntry::AppendProp(const QString &APropName, const QString &APropValue)
{
    for (TStyleProp &p : FStylePropList)
        if (p.PropName() == APropName) {
            p.SetPropValue(APropValue);
            return;
        }
    FStylePropList.append(TStyleProp(APropName, APropValue));
}

bool TComStyleEntry::TryGetValue(const QString &AKey, TStyleProp &OValue) const
{
    for (const TStyleProp &p : FStylePropList)
        if (p.PropName() == AKey) {
            OValue = p;
            return true;
        }
    // A miss also resets the output, so no value of an earlier lookup stays in it.
    OValue = TStyleProp();
    return false;
}

std::unique_ptr<TComStyleEntry> TComStyleEntry::Clone() const
{
    // The deleted mark, the sync mark and the thumbnail are not copied; the clone starts with
    // those of a new entry.
    auto e = std::make_unique<TComStyleEntry>();
    e->SetLibPaths(FLibID, FLibStylePath, FLibThumbPath);
    e->FComTypeID = FComTypeID;
    e->FCreateTime = FCreateTime;
    e->FStyleID = FStyleID;
    e->FOwner = FOwner;
    e->FStyleName = FStyleName;
    e->FStylePropList = FStylePropList;
    return e;
}

void TComStyleEntry::ParseFromXML(const pugi::xml_node &ANode)
{
    // Reads the head data that the library's index holds for a style. The property values are in
    // the style's own file and come with LoadFromFile.
    Clear();
    FStyleID = StyleReadAttr(ANode, "id");
    FStyleName = StyleReadAttr(ANode, "name");
    FOwner = StyleReadAttr(ANode, "owner");
    FComTypeID = StyleReadAttr(ANode, "comTypeID");
    FIsDeleted = StyleReadBool(ANode, "isdeleted");
    FCreateTime = StyleTimeFromText(StyleReadAttr(ANode, "createtime"));
    FIsSync = StyleReadBool(ANode, "isSync");
}

void TComStyleEntry::SaveToXML(pugi::xml_node ANode) const
{
    StyleSetAttr(ANode, "id", FStyleID);
    StyleSetAttr(ANode, "name", FStyleName);
    StyleSetAttr(ANode, "owner", FOwner);
    StyleSetAttr(ANode, "comTypeID", FComTypeID);
    StyleSetAttr(ANode, "isdeleted", BoolToStr(FIsDeleted));
    StyleSetAttr(ANode, "createtime", StyleTimeToText(FCreateTime));
    StyleSetAttr(ANode, "isSync", BoolToStr(FIsSync));
}

void TComStyleEntry::SaveToFile()
{
    // Taken before Clear further down, so the target does not depend on what that drops.
    const QString file = FileName();
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("style");
    StyleSetAttr(root, "id", FStyleID);
    StyleSetAttr(root, "name", FStyleName);
    for (const TStyleProp &p : FStylePropList) {
        // Values equal to the default are not written. LoadFromFile starts from the defaults and
        // brings them back, so a default that changes later also changes styles saved without the
        // value.
        if (p.PropName().isEmpty() || p.PropValue() == StyleDefaultText(FComTypeID, p.PropName()))
            continue;
        // The property name becomes the element name and the value its URL-encoded text, which
        // LoadFromFile decodes again.
        pugi::xml_node child = root.append_child(p.PropName().toUtf8().constData());
        child.text().set(URLEncode(p.PropValue()).toUtf8().constData());
    }
    // The document already holds all that will be written, so the entry can let go of its data
    // before the checks and the write.
    Clear();
    if (file.isEmpty())
        StyleRaise(QStringLiteral("TComStyleEntry.SaveToFile"), QStringLiteral("Invalid style ID: ") + FStyleID);
    if (!StyleWriteFile(file, StyleXmlBytes(doc)))
        StyleRaise(QStringLiteral("TComStyleEntry.SaveToFile"), QStringLiteral("Cannot write ") + file);
}

void TComStyleEntry::LoadFromFile()
{
    // Properties are loaded once; an entry that already has some keeps them and does not read the
    // file again.
    if (!FStylePropList.isEmpty())
        return;
    const QString file = FileName();
    pugi::xml_document doc;
    QString error;
    if (file.isEmpty() || !QFile::exists(file))
        throw ETalvikError(QStringLiteral("The style file was not found: ") + FStyleID);
    // A file that parses but has another root element counts as damaged too.
    if (!LoadXmlDocumentFromFile(doc, file, &error) || QString::fromUtf8(doc.document_element().name()) != QLatin1String("style"))
        throw ETalvikError(QStringLiteral("The style file is damaged: ") + FStyleID
                           + (error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')')));
    const TBrimComDefaultData *defaults =
        ComDefaultDataMaps().GetComDefaultData(FComTypeID.isEmpty() ? QStringLiteral("ComBase") : FComTypeID);
    QStringList keys = defaults->Values().keys();
    keys.sort(); // a stable order: the hash has none
    // The defaults go in first and the file's values replace them below. With defaults of 1 and 2
    // for two properties and a file that gives 5 for the second, the list ends as 1 and 5. Names
    // unknown to the defaults follow at the end.
    for (const QString &k : keys)
        FStylePropList.append(TStyleProp(k, defaults->GetDefault(k)));
    for (pugi::xml_node c = doc.document_element().first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            AppendProp(QString::fromUtf8(c.name()), URLDecode(QString::fromUtf8(c.text().get())));
}

// ---------------------------------------------------------------- TComStyleList

bool TComStyleList::ContainerStyleID(const QString &AStyleID, int &OIndex) const
{
    // Entries marked as deleted are found as well, so their IDs still count as taken.
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->StyleID() == AStyleID) {
            OIndex = int(i);
            return true;
        }
    OIndex = -1;
    return false;
}

// The entry is moved out of AValue only when it is taken; after false the caller still owns it. A
// forced replacement destroys the old entry, and plain pointers to it become invalid.
bool TComStyleList::AppendStyle(std::unique_ptr<TComStyleEntry> &AValue, bool AIsForceReplace)
{
    if (!AValue)
        return false;
    int index = -1;
    if (!ContainerStyleID(AValue->StyleID(), index)) {
        FList.push_back(std::move(AValue));
        return true;
    }
    if (!AIsForceReplace)
        return false;
    FList[size_t(index)] = std::move(AValue);
    return true;
}

bool TComStyleList::RemoveStyle(const QString &AStyleID, std::unique_ptr<TComStyleEntry> *ATaken)
{
    int index = -1;
    if (!ContainerStyleID(AStyleID, index))
        return false;
    // A synchronised style stays in the list with a deleted mark, so the index file still records
    // the removal. ATaken is not set here although the result is true, so callers cannot conclude
    // from true that they got the entry.
    if (FList[size_t(index)]->IsSync()) {
        FList[size_t(index)]->SetIsDeleted(true);
        return true;
    }
    // An entry that was not synchronised leaves the list at once and is destroyed here unless the
    // caller asked for it.
    std::unique_ptr<TComStyleEntry> taken = std::move(FList[size_t(index)]);
    FList.erase(FList.begin() + index);
    if (ATaken)
        *ATaken = std::move(taken);
    return true;
}

void TComStyleList::SaveToXML(pugi::xml_node ANode) const
{
    for (const auto &e : FList)
        e->SaveToXML(ANode.append_child("style"));
}

void TComStyleList::Sort()
{
    // Newest first. Equal times are common, because files store whole seconds, and the stable sort
    // keeps those entries in their order.
    std::stable_sort(FList.begin(), FList.end(),
                     [](const auto &a, const auto &b) { return a->CreateTime() > b->CreateTime(); });
}

std::unique_ptr<TComStyleList> TComStyleList::Clone() const
{
    auto l = std::make_unique<TComStyleList>(FComTypeID);
    for (const auto &e : FList)
        l->FList.push_back(e->Clone());
    return l;
}

// ---------------------------------------------------------------- TStyleLibrary

void TStyleLibrary::SetLibraryPath(const QString &APath)
{
    // From libs/A or libs/A/ come libs/A/index.xml, libs/A/thumbs/ and libs/A/styles/. Nothing is
    // read or created here.
    FLibraryPath = StyleWithSlash(APath);
    FIndexFileName = FLibraryPath + QStringLiteral("index.xml");
    FThumbsPath = FLibraryPath + QStringLiteral("thumbs/");
    FStylesPath = FLibraryPath + QStringLiteral("styles/");
}

void TStyleLibrary::Load()
{
    Clear();
    // The ID chooses the mode: an empty one means the merged view of the library folders below
    // this path, any other a single library.
    if (FID.isEmpty()) {
        FIsAll = true;
        // LoadFile overwrites ID and name with those of each file it reads, so the view's own are
        // kept and put back after the loop.
        const QString name = FName, id = FID;
        QStringList folders = QDir(FLibraryPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // Folders are visited by name and those whose name is no valid ID are passed over. If a
        // style ID occurs twice for one type, the first folder wins.
        for (const QString &f : folders)
            if (IsStyleGuid(f))
                LoadFile(FLibraryPath + f + QStringLiteral("/index.xml"), true);
        FName = name;
        FID = id;
        return;
    }
    FIsAll = false;
    LoadFile(FIndexFileName, false);
}

void TStyleLibrary::LoadFile(const QString &AFile, bool AIsAllView)
{
    // A missing file means an empty library and is no error. A damaged one throws, and in the
    // merged view that ends the whole load.
    if (!QFile::exists(AFile))
        return;
    pugi::xml_document doc;
    QString error;
    if (!LoadXmlDocumentFromFile(doc, AFile, &error))
        StyleRaise(QStringLiteral("TStyleLibrary.Load"), QStringLiteral("The library file is damaged: ") + AFile);
    const pugi::xml_node root = doc.document_element();
    const QString id = StyleReadAttr(root, "id");
    FID = id;
    FName = URLDecode(StyleReadAttr(root, "name"));
    FDescription = URLDecode(StyleReadAttr(root, "description"));
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        auto e = std::make_unique<TComStyleEntry>(this);
        // The constructor gave the entry the paths of the common folder. In the merged view they
        // must lead into the entry's own library, and this has to happen before FileName is used
        // below.
        if (AIsAllView)
            e->SetLibPaths(id, FLibraryPath + id + QStringLiteral("/styles/"), FLibraryPath + id + QStringLiteral("/thumbs/"));
        e->ParseFromXML(c);
        if (!IsStyleGuid(e->StyleID()))
            continue;
        // An entry without its style file is dropped, except one marked as deleted: its mark
        // counts even when the file is gone.
        if (!e->IsDeleted() && !QFile::exists(e->FileName()))
            continue;
        AppendComStyle(std::move(e));
    }
}

// Adds the entries to those the library already has and, unlike LoadFile, does not look for their
// files. A document without a root element throws.
void TStyleLibrary::ParseFromXML(const pugi::xml_document &ADoc)
{
    const pugi::xml_node root = ADoc.document_element();
    if (!root)
        StyleRaise(QStringLiteral("TStyleLibrary.ParseFromXML"), QStringLiteral("The library file is empty."));
    FID = StyleReadAttr(root, "id");
    FName = URLDecode(StyleReadAttr(root, "name"));
    FDescription = URLDecode(StyleReadAttr(root, "description"));
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        auto e = std::make_unique<TComStyleEntry>(this);
        e->ParseFromXML(c);
        AppendComStyle(std::move(e));
    }
}

QByteArray TStyleLibrary::LibraryFileBytes() const
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("lib");
    // The entries of all types go flat under the root, including those marked as deleted. On
    // loading, the comTypeID attribute sorts them into lists again.
    for (const auto &l : FComLibraryList)
        l->SaveToXML(root);
    // The root attributes come last, as the file has always had them.
    root.prepend_attribute("description").set_value(URLEncode(FDescription).toUtf8().constData());
    // Each prepend goes to the front, so the finished root reads id, name, description.
    root.prepend_attribute("name").set_value(URLEncode(FName).toUtf8().constData());
    root.prepend_attribute("id").set_value(FID.toUtf8().constData());
    return StyleXmlBytes(doc);
}

void TStyleLibrary::Save()
{
    // The three folders must exist before anything is written. Only the index is saved here; style
    // files are written by TComStyleEntry::SaveToFile.
    if (!StyleMakeDir(FLibraryPath) || !StyleMakeDir(FThumbsPath) || !StyleMakeDir(FStylesPath))
        throw ETalvikError(QStringLiteral("UnKnown Error."));
    if (!StyleWriteFile(FIndexFileName, LibraryFileBytes()))
        StyleRaise(QStringLiteral("TStyleLibrary.Save"), QStringLiteral("Cannot write ") + FIndexFileName);
}

TComStyleList *TStyleLibrary::FilterByComTypeID(const QString &AComTypeID) const
{
    for (const auto &l : FComLibraryList)
        if (l->ComTypeID() == AComTypeID)
            return l.get();
    return nullptr;
}

TComStyleList *TStyleLibrary::AppendComStyle(std::unique_ptr<TComStyleEntry> AStyleEntry)
{
    // The type is read before the entry is moved, and AStyleEntry must not be null. Duplicates are
    // looked for within the type's list, and the list is returned even when the entry was refused.
    TComStyleList *list = FilterByComTypeID(AStyleEntry->ComTypeID());
    if (!list) {
        FComLibraryList.push_back(std::make_unique<TComStyleList>(AStyleEntry->ComTypeID()));
        list = FComLibraryList.back().get();
    }
    list->AppendStyle(AStyleEntry, false); // a duplicate is freed here
    return list;
}

std::unique_ptr<TStyleLibrary> TStyleLibrary::Clone() const
{
    // Copies ID, name and entries, but neither description nor paths. The clone needs
    // SetLibraryPath before it can be loaded or saved, while its entries keep their own paths.
    auto l = std::make_unique<TStyleLibrary>();
    l->FID = FID;
    l->FName = FName;
    for (const auto &t : FComLibraryList)
        l->FComLibraryList.push_back(t->Clone());
    return l;
}

// A setter in spite of its name: it marks all entries as synchronised. From then on RemoveStyle no
// longer takes them out but only marks them as deleted.
void TStyleLibrary::IsSync()
{
    for (TComStyleEntry *e : AllEntries())
        e->SetIsSync(true);
}

QList<TComStyleEntry *> TStyleLibrary::AllEntries() const
{
    // The pointers belong to the lists and hold until an entry is removed or replaced. Entries
    // marked as deleted are included, grouped by type.
    QList<TComStyleEntry *> all;
    for (const auto &l : FComLibraryList)
        for (int i = 0; i < l->Count(); ++i)
            all << l->GetItemByIndex(i);
    return all;
}

TComStyleEntry *TStyleLibrary::FindStyle(const QString &AStyleID) const
{
    for (TComStyleEntry *e : AllEntries())
        if (e->StyleID() == AStyleID)
            return e;
    return nullptr;
}

namespace {

// Throws for a file that cannot be opened, so packing stops instead of storing an empty entry.
QByteArray StyleReadWhole(const QString &APath)
{
    QFile f(APath);
    if (APath.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw ETalvikError(QStringLiteral("Cannot open file \"%1\". The system cannot find the file specified.").arg(APath));
    return f.readAll();
}

QString StyleWriteArchive(TBrimZipFile &AZip, const QString &APath)
{
    // The archive is built in memory and written in one go, so an error while packing leaves no
    // partial file.
    const QByteArray bytes = AZip.Close();
    if (!StyleWriteFile(APath, bytes))
        throw ETalvikError(QStringLiteral("Cannot write ") + APath);
    return APath;
}

} // namespace

QString TStyleLibrary::Zip(const QString &AFolder) const
{
    // The ID becomes part of the archive's file name below.
    if (!IsStyleGuid(FID))
        throw ETalvikError(QStringLiteral("Invalid library ID: ") + FID);
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    zip.Write(QStringLiteral("index.xml"), LibraryFileBytes());
    for (TComStyleEntry *e : AllEntries()) {
        // In the archive the style files lie at the top level, not in a styles folder as on disk.
        // TStyleArchive::Read expects exactly this layout.
        zip.Write(QStringLiteral("thumbs/") + e->StyleID() + QStringLiteral(".png"), StyleReadWhole(e->ThumbFile()));
        zip.Write(e->StyleID() + QStringLiteral(".xml"), StyleReadWhole(e->FileName()));
    }
    const QString folder = AFolder.isEmpty() ? StyleTempFolder() : AFolder;
    return StyleWriteArchive(zip, StyleWithSlash(folder) + QStringLiteral("comStyleLibrary_") + FID + QStringLiteral(".zip"));
}

// Packs the complete library index but only the style files asked for. A new ID in the file name
// keeps patches apart, whereas Zip uses the same name for a library each time.
QString StylePackPatch(const TStyleLibrary &ALibrary, const QStringList &AStyleIDs, const QString &AFolder)
{
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    zip.Write(QStringLiteral("index.xml"), ALibrary.LibraryFileBytes());
    for (const QString &id : AStyleIDs) {
        if (!IsStyleGuid(id))
            continue;
        const QString file = ALibrary.StylesPath() + id + QStringLiteral(".xml");
        // An ID without a style file is skipped, yet a style whose thumbnail is missing makes the
        // whole call throw.
        if (!QFile::exists(file))
            continue;
        zip.Write(id + QStringLiteral(".xml"), StyleReadWhole(file));
        zip.Write(QStringLiteral("thumbs/") + id + QStringLiteral(".png"),
                  StyleReadWhole(ALibrary.ThumbsPath() + id + QStringLiteral(".png")));
    }
    const QString folder = AFolder.isEmpty() ? StyleTempFolder() : AFolder;
    return StyleWriteArchive(zip, StyleWithSlash(folder) + QStringLiteral("comStylePatch_") + NewStyleGuid()
                                      + QStringLiteral(".zip"));
}

// ---------------------------------------------------------------- TLibraryRecList

TLibraryRec *FindRecByCloudID(const TLibraryRecList &AList, const QString &ALibID)
{
    // Records without a cloud ID have an empty LibID, so an empty search would match any of them.
    // If several records match, the last one is returned.
    if (ALibID.isEmpty())
        return nullptr;
    TLibraryRec *found = nullptr;
    for (const auto &r : AList)
        if (r->LibID == ALibID)
            found = r.get();
    return found;
}

// ---------------------------------------------------------------- TStyleLibraryIndex

TStyleLibraryIndex::TStyleLibraryIndex(const QString &ALibraryPath)
{
    SetPath(ALibraryPath);
}

void TStyleLibraryIndex::SetPath(const QString &ALibraryPath)
{
    // An empty path means the common library folder. Only the paths change here; the list stays
    // until Load or Reload.
    FLibraryPath = StyleWithSlash(ALibraryPath.isEmpty() ? GetComStyleLibrarysDir() : ALibraryPath);
    FIndexFileName = FLibraryPath + QStringLiteral("index.xml");
    FIsNeedUpgreadeData = false;
}

void TStyleLibraryIndex::Clear()
{
    // The selected item points into the list, so it is reset before the records are destroyed.
    FSelectedItem = nullptr;
    FLibraryList.clear();
}

void TStyleLibraryIndex::Load()
{
    Clear();
    FIsNeedUpgreadeData = false;
    // No index file is a valid, empty index. The version is left as it was in that case, which is
    // why Reload sets it first.
    if (!QFile::exists(FIndexFileName))
        return;
    pugi::xml_document doc;
    QString error;
    if (!LoadXmlDocumentFromFile(doc, FIndexFileName, &error))
        StyleRaise(QStringLiteral("TStylelibraryIndex.Load"), QStringLiteral("The libraries index is damaged: ") + error);
    LoadFromXML(doc);
}

// Unlike Load, this does not clear the list, so the records are added to those already there.
void TStyleLibraryIndex::LoadFromBytes(const QByteArray &ABytes)
{
    pugi::xml_document doc;
    QString error;
    if (!LoadXmlDocument(doc, ABytes, &error))
        StyleRaise(QStringLiteral("TStylelibraryIndex.Load"), QStringLiteral("The libraries index is damaged: ") + error);
    LoadFromXML(doc);
}

void TStyleLibraryIndex::LoadFromXML(const pugi::xml_document &ADoc)
{
    const pugi::xml_node root = ADoc.document_element();
    if (!root)
        StyleRaise(QStringLiteral("TStylelibraryIndex.Load"), QStringLiteral("The libraries index is empty."));
    const QString version = StyleReadAttr(root, "version");
    FVersion = version.isEmpty() ? QStringLiteral("1.0") : version;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        auto r = std::make_unique<TLibraryRec>();
        // The ID is taken as it stands. GetStyleLibrary, DeleteLibSource and
        // StyleInstallDefaultLibraries check it before they use it in a path.
        r->ID = StyleReadAttr(c, "id");
        r->Name = URLDecode(StyleReadAttr(c, "name"));
        r->OwnerEmail = StyleReadAttr(c, "owner");
        r->LibID = StyleReadAttr(c, "libid");
        // Text that is not a number gives version 0.
        r->Version = StyleReadAttr(c, "version").toInt();
        r->SetIsModify(StyleReadBool(c, "isModify"));
        r->Description = URLDecode(StyleReadAttr(c, "description"));
        FLibraryList.push_back(std::move(r));
    }
}

QByteArray TStyleLibraryIndex::IndexFileBytes() const
{
    pugi::xml_document doc;
    // pugixml writes a declaration of its own only when the document has none; this node adds
    // encoding and standalone to it.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node root = doc.append_child("libs");
    StyleSetAttr(root, "version", FVersion);
    // SharedCount is not among the attributes, so it does not survive saving and loading.
    for (const auto &r : FLibraryList) {
        pugi::xml_node n = root.append_child("lib");
        StyleSetAttr(n, "id", r->ID);
        StyleSetAttr(n, "name", URLEncode(r->Name));
        StyleSetAttr(n, "owner", r->OwnerEmail);
        StyleSetAttr(n, "libid", r->LibID);
        StyleSetAttr(n, "version", QString::number(r->Version));
        StyleSetAttr(n, "isModify", BoolToStr(r->IsModify()));
        StyleSetAttr(n, "description", URLEncode(r->Description));
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

void TStyleLibraryIndex::Save()
{
    if (!StyleMakeDir(FLibraryPath) || !StyleWriteFile(FIndexFileName, IndexFileBytes()))
        StyleRaise(QStringLiteral("TStyleLibraryIndex.Save"), QStringLiteral("Cannot write ") + FIndexFileName);
}

void TStyleLibraryIndex::Reload(const QString &ALibraryPath)
{
    SetPath(ALibraryPath);
    FVersion = QStringLiteral("1.0");
    Load();
}

TLibraryRec *TStyleLibraryIndex::GetItems(int AIndex) const
{
    // An index out of range gives null, so callers may pass a row of -1 unchecked.
    return AIndex >= 0 && AIndex < Count() ? FLibraryList[size_t(AIndex)].get() : nullptr;
}

TLibraryRec *TStyleLibraryIndex::ItemByID(const QString &AID) const
{
    const int i = ItemIndexByID(AID);
    return i < 0 ? nullptr : FLibraryList[size_t(i)].get();
}

int TStyleLibraryIndex::ItemIndexByID(const QString &AID) const
{
    for (size_t i = 0; i < FLibraryList.size(); ++i)
        if (FLibraryList[i]->ID == AID)
            return int(i);
    return -1;
}

// Updates the record with this ID in place, so pointers to it stay valid, or adds a new one. The
// modified flag is not taken over, and nothing is saved until Save is called.
int TStyleLibraryIndex::AppendLibrary(const TLibraryRec &ALibrary)
{
    int index = -1;
    for (size_t i = 0; i < FLibraryList.size(); ++i)
        if (FLibraryList[i]->ID == ALibrary.ID)
            index = int(i);
    if (index < 0) {
        auto r = std::make_unique<TLibraryRec>();
        r->ID = ALibrary.ID;
        FLibraryList.push_back(std::move(r));
        index = Count() - 1;
    }
    TLibraryRec *r = FLibraryList[size_t(index)].get();
    r->OwnerEmail = ALibrary.OwnerEmail;
    r->Name = ALibrary.Name;
    r->Version = ALibrary.Version;
    r->LibID = ALibrary.LibID;
    r->Description = ALibrary.Description;
    r->SharedCount = ALibrary.SharedCount;
    return index;
}

std::unique_ptr<TLibraryRec> TStyleLibraryIndex::Remove(const QString &ALocalID)
{
    const int i = ItemIndexByID(ALocalID);
    if (i < 0)
        return nullptr;
    // The record goes to the caller, who may destroy it at once, so the selection must not point
    // at it any longer.
    std::unique_ptr<TLibraryRec> r = std::move(FLibraryList[size_t(i)]);
    FLibraryList.erase(FLibraryList.begin() + i);
    if (FSelectedItem == r.get())
        FSelectedItem = nullptr;
    return r;
}

void TStyleLibraryIndex::DeleteLibSource(const QString &AID)
{
    // An empty ID would make the path below the folder of all libraries. An ID that is not in the
    // index deletes nothing either.
    if (AID.isEmpty() || ItemIndexByID(AID) < 0)
        return;
    if (IsStyleGuid(AID)) {
        // Whether the folder could be removed is not checked, and the record goes in either case.
        // The index file keeps it until the next Save.
        QDir dir(FLibraryPath + AID);
        if (dir.exists())
            dir.removeRecursively();
    }
    Remove(AID);
}

void TStyleLibraryIndex::UpdateCloudInfo(const QString &AID, const QString &ALibID, int AVersion)
{
    for (const auto &r : FLibraryList)
        if (r->ID == AID) {
            r->LibID = ALibID;
            r->Version = AVersion;
        }
    // Writes the index at once, also when no record had this ID.
    Save();
}

void TStyleLibraryIndex::UpdateLibraryName(const QString &ALibraryID, const QString &ANewName)
{
    // Changes the record in memory only; unlike UpdateCloudInfo it does not save.
    if (TLibraryRec *r = ItemByID(ALibraryID))
        r->Name = ANewName;
}

std::unique_ptr<TStyleLibrary> TStyleLibraryIndex::GetStyleLibrary(const QString &ALibraryID) const
{
    auto lib = std::make_unique<TStyleLibrary>();
    if (ALibraryID.isEmpty()) {
        // The ID of the new library stays empty, which makes Load build the merged view.
        lib->SetLibraryPath(FLibraryPath);
        lib->Load();
        return lib;
    }
    // An invalid ID or a missing folder gives null rather than an empty library.
    if (!IsStyleGuid(ALibraryID) || !QFileInfo(FLibraryPath + ALibraryID).isDir())
        return nullptr;
    lib->SetLibraryPath(FLibraryPath + ALibraryID);
    // Must come before Load, which decides by the ID whether to read one library or all of them.
    lib->SetID(ALibraryID);
    lib->Load();
    return lib;
}

QStringList TStyleLibraryIndex::BuilderItems() const
{
    // Row 0 stands for all libraries, so the record at index 2 is found in row 3.
    QStringList items{MessageStrs[msgComStyleLibraryAll]};
    for (const auto &r : FLibraryList)
        items << r->Name;
    return items;
}

// ---------------------------------------------------------------- archives from outside

namespace {

QString StyleIdOfEntry(const QString &AName, const QString &APrefix, const QString &ASuffix)
{
    if (!AName.startsWith(APrefix) || !AName.endsWith(ASuffix))
        return QString();
    // For thumbs/ plus an ID of 36 characters plus .png the name has 47 characters; 47 - 7 - 4
    // leaves the 36 from position 7 on. An empty result means that the name does not fit the
    // pattern.
    const QString id = AName.mid(APrefix.size(), AName.size() - APrefix.size() - ASuffix.size());
    return IsStyleGuid(id) ? id : QString();
}

// Uses the sizes listed in the archive, and callers run it before they read any entry. The limits
// themselves are still allowed: an entry of exactly MaxEntryBytes passes.
void StyleCheckSizes(const TBrimZipFile &AZip)
{
    const QList<TBrimZipEntryInfo> entries = AZip.Entries();
    if (entries.size() > TStyleArchiveLimits::MaxEntries)
        throw ETalvikError(QStringLiteral("The archive holds too many entries."));
    qint64 total = 0;
    for (const TBrimZipEntryInfo &e : entries) {
        if (e.Size > TStyleArchiveLimits::MaxEntryBytes)
            throw ETalvikError(QStringLiteral("An archive entry is too large: ") + e.Name);
        total += e.Size;
    }
    if (total > TStyleArchiveLimits::MaxTotalBytes)
        throw ETalvikError(QStringLiteral("The archive is too large."));
}

} // namespace

TStyleArchive TStyleArchive::Read(const QByteArray &ABytes)
{
    TBrimZipFile zip;
    zip.Open(ABytes, false);
    StyleCheckSizes(zip);
    TStyleArchive a;
    bool hasIndex = false;
    for (const QString &name : zip.FileNames()) {
        if (name.endsWith(QLatin1Char('/')))
            continue; // folder entries carry nothing
        // Compared before the style pattern, because this name ends in .xml too.
        if (name == QLatin1String("index.xml")) {
            a.IndexXml = zip.Read(name);
            hasIndex = true;
            continue;
        }
        // Style files lie at the top level, hence the empty prefix. What is neither index, style,
        // thumbnail nor folder makes the whole archive fail below.
        QString id = StyleIdOfEntry(name, QString(), QStringLiteral(".xml"));
        if (!id.isEmpty()) {
            a.Styles.append({id, zip.Read(name)});
            continue;
        }
        id = StyleIdOfEntry(name, QStringLiteral("thumbs/"), QStringLiteral(".png"));
        if (!id.isEmpty()) {
            a.Thumbs.append({id, zip.Read(name)});
            continue;
        }
        throw ETalvikError(QStringLiteral("The archive holds an unexpected entry: ") + name);
    }
    if (!hasIndex)
        throw ETalvikError(QStringLiteral("The archive holds no index.xml."));
    return a;
}

namespace {

// Writes the archive's files into a new folder AFolder; true when complete.
void StyleWriteLibraryFolder(const TStyleArchive &AArchive, const QByteArray &AIndexBytes, const QString &AFolder)
{
    // Failure shows as an exception and leaves what was written so far, so callers remove the
    // folder. AFolder must end with a slash.
    if (!QDir().mkpath(AFolder + QStringLiteral("styles")) || !QDir().mkpath(AFolder + QStringLiteral("thumbs")))
        throw ETalvikError(QStringLiteral("UnKnown Error."));
    // The index comes as an argument and not from the archive, because the callers have changed
    // its marks or IDs.
    if (!StyleWriteFile(AFolder + QStringLiteral("index.xml"), AIndexBytes))
        throw ETalvikError(QStringLiteral("Cannot write ") + AFolder + QStringLiteral("index.xml"));
    for (const auto &[id, bytes] : AArchive.Styles)
        if (!StyleWriteFile(AFolder + QStringLiteral("styles/") + id + QStringLiteral(".xml"), bytes))
            throw ETalvikError(QStringLiteral("Cannot write style ") + id);
    for (const auto &[id, bytes] : AArchive.Thumbs)
        if (!StyleWriteFile(AFolder + QStringLiteral("thumbs/") + id + QStringLiteral(".png"), bytes))
            throw ETalvikError(QStringLiteral("Cannot write thumbnail ") + id);
}

// Swaps a complete new folder in for the old one (kept until the swap worked).
void StyleSwapFolder(const QString &ANew, const QString &ATarget)
{
    // Without the final slash the suffix lands on the folder name: libs/A/ gives libs/A.old- plus
    // an ID, a neighbour in the same parent folder.
    const QString target = ATarget.endsWith(QLatin1Char('/')) ? ATarget.chopped(1) : ATarget;
    const QString fresh = ANew.endsWith(QLatin1Char('/')) ? ANew.chopped(1) : ANew;
    const QString old = target + QStringLiteral(".old-") + NewStyleGuid();
    const bool hadOld = QFileInfo(target).exists();
    // The old folder has to move away first, since a rename onto an existing folder fails. If this
    // step fails, nothing has changed yet.
    if (hadOld && !QDir().rename(target, old))
        throw ETalvikError(QStringLiteral("Cannot replace ") + target);
    if (!QDir().rename(fresh, target)) {
        // The new folder could not take the place, so the old one gets its name back before the
        // error is reported.
        if (hadOld)
            QDir().rename(old, target);
        throw ETalvikError(QStringLiteral("Cannot replace ") + target);
    }
    if (hadOld)
        QDir(old).removeRecursively();
}

} // namespace

// Unpacks an archive as the library folder of the ID it names and returns that ID. The index is
// only consulted; adding or updating the record is left to the caller.
QString StyleExtractLibrary(const QByteArray &ABytes, TStyleLibraryIndex &AIndex, const QString &ACloudID)
{
    const TStyleArchive archive = TStyleArchive::Read(ABytes);
    pugi::xml_document doc;
    if (!LoadXmlDocument(doc, archive.IndexXml) || QString::fromUtf8(doc.document_element().name()) != QLatin1String("lib"))
        throw ETalvikError(QStringLiteral("The library file of the archive is damaged."));
    const QString id = StyleReadAttr(doc.document_element(), "id");
    if (!IsStyleGuid(id))
        throw ETalvikError(QStringLiteral("The library of the archive has an invalid ID."));
    // A library already listed may be replaced only by an archive of the same cloud library.
    // Otherwise the archive would overwrite the folder of a different one.
    if (TLibraryRec *existing = AIndex.ItemByID(id); existing && existing->LibID != ACloudID)
        throw ETalvikError(QStringLiteral("The library ID of the archive belongs to another library."));
    // A folder that no record names is not overwritten either.
    if (!AIndex.ItemByID(id) && QFileInfo(AIndex.LibraryPath() + id).exists())
        throw ETalvikError(QStringLiteral("The library ID of the archive belongs to another library."));
    for (pugi::xml_node c = doc.document_element().first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) {
            // Styles from the service count as synchronised. Removing the old attribute before
            // appending leaves exactly one, whatever the archive said.
            c.remove_attribute("isSync");
            c.append_attribute("isSync") = "True";
        }
    // Staging lies inside the library folder, so the final step is a rename among neighbours and
    // not a copy.
    const QString staging = AIndex.LibraryPath() + QStringLiteral(".incoming-") + NewStyleGuid() + QLatin1Char('/');
    try {
        StyleWriteLibraryFolder(archive, StyleXmlBytes(doc), staging);
        StyleSwapFolder(staging, AIndex.LibraryPath() + id);
    } catch (...) {
        // Covers a failed write as well as a failed swap; the exception then goes on to the caller
        // unchanged.
        QDir(staging).removeRecursively();
        throw;
    }
    return id;
}

namespace {

// One default library read from the archive and re-keyed for the user: a new
// library ID, a new ID for every style, the user as owner, not synchronised.
struct TStyleDefaultLib
{
    TLibraryRec Rec;
    // Holds the styles and thumbnails under their new IDs. Its IndexXml stays empty, since the
    // rewritten index is in LibraryFile.
    TStyleArchive Files;
    QByteArray LibraryFile;
};

// Sets an attribute in place (appended when missing).
void StyleReplaceAttr(pugi::xml_node ANode, const char *AName, const QString &AValue)
{
    pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        a = ANode.append_attribute(AName);
    a.set_value(AValue.toUtf8().constData());
}

TStyleDefaultLib StyleReadDefaultLib(const TBrimZipFile &AZip, const TLibraryRec &ARec, const QString &AOwner,
                                     const QString &ATimeText)
{
    // The old ID is still needed to find the entries in the archive, where each library has its
    // own folder laid out as on disk.
    const QString oldID = ARec.ID;
    TStyleDefaultLib lib{ARec, {}, {}};
    lib.Rec.ID = NewStyleGuid();
    lib.Rec.OwnerEmail = AOwner;
    // The copy is the user's own new library, not the cloud library it came from.
    lib.Rec.LibID.clear();
    lib.Rec.Version = 0;
    lib.Rec.SetIsModify(false);
    lib.Rec.SharedCount = 0;
    pugi::xml_document doc;
    if (!LoadXmlDocument(doc, AZip.Read(oldID + QStringLiteral("/index.xml"))))
        throw ETalvikError(QStringLiteral("A default library file is damaged."));
    pugi::xml_node root = doc.document_element();
    // Nodes are collected and removed after the loop, because the loop still needs the current
    // node to reach its sibling.
    std::vector<pugi::xml_node> drop;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const QString sid = StyleReadAttr(c, "id");
        if (!IsStyleGuid(sid)) {
            drop.push_back(c); // names no file: the style cannot be carried over
            continue;
        }
        const QString newSid = NewStyleGuid();
        pugi::xml_document style;
        if (!LoadXmlDocument(style, AZip.Read(oldID + QStringLiteral("/styles/") + sid + QStringLiteral(".xml")))
            || QString::fromUtf8(style.document_element().name()) != QLatin1String("style"))
            throw ETalvikError(QStringLiteral("A default style file is damaged: ") + sid);
        // The new ID must be the same in three places: inside the style file, in the names of
        // style and thumbnail, and in the library's index. A mismatch would leave an entry that
        // finds no file.
        StyleReplaceAttr(style.document_element(), "id", newSid);
        lib.Files.Styles.append({newSid, StyleXmlBytes(style)});
        lib.Files.Thumbs.append({newSid, AZip.Read(oldID + QStringLiteral("/thumbs/") + sid + QStringLiteral(".png"))});
        StyleReplaceAttr(c, "id", newSid);
        StyleReplaceAttr(c, "owner", AOwner);
        StyleReplaceAttr(c, "isdeleted", BoolToStr(false));
        // Not synchronised, so removing such a style later takes it out of the list at once.
        StyleReplaceAttr(c, "isSync", BoolToStr(false));
        StyleReplaceAttr(c, "createtime", ATimeText);
    }
    for (pugi::xml_node c : drop)
        root.remove_child(c);
    StyleReplaceAttr(root, "id", lib.Rec.ID);
    lib.LibraryFile = StyleXmlBytes(doc);
    return lib;
}

} // namespace

// Installs the libraries one by one and returns how many succeeded. Of three, one with an invalid
// ID and one with a damaged style, the result is 1. A damaged archive index throws before anything
// is installed.
int StyleInstallDefaultLibraries(const QByteArray &ABytes, TStyleLibraryIndex &AIndex, const QString &AOwner)
{
    TBrimZipFile zip;
    zip.Open(ABytes, false);
    StyleCheckSizes(zip);
    // Serves only to read the archive's index into records and is not saved.
    TStyleLibraryIndex defaults(AIndex.LibraryPath());
    defaults.LoadFromBytes(zip.Read(QStringLiteral("index.xml")));
    const QString timeText = StyleTimeToText(QDateTime::currentDateTime());
    int installed = 0;
    for (const auto &r : defaults.LibraryList()) {
        // Archive IDs only ever name entries to read; folders are made under new IDs.
        if (!IsStyleGuid(r->ID)) {
            TLogger::GetInstance()->Error(QStringLiteral("A default style library has an invalid ID and is skipped."));
            continue;
        }
        const QString staging = AIndex.LibraryPath() + QStringLiteral(".incoming-") + NewStyleGuid() + QLatin1Char('/');
        try {
            const TStyleDefaultLib lib = StyleReadDefaultLib(zip, *r, AOwner, timeText);
            StyleWriteLibraryFolder(lib.Files, lib.LibraryFile, staging);
            StyleSwapFolder(staging, AIndex.LibraryPath() + lib.Rec.ID);
            // The record is added after the swap, so the index does not name a folder that was not
            // completed.
            AIndex.AppendLibrary(lib.Rec);
            ++installed;
        } catch (const std::exception &e) {
            // A failure costs this one library: its staging folder is removed and the loop goes on
            // with the next.
            QDir(staging).removeRecursively();
            TLogger::GetInstance()->Error(QStringLiteral("A default style library is skipped: ") + QString::fromUtf8(e.what()));
        }
    }
    // One save covers all new records; when nothing was installed the index file stays as it is.
    if (installed > 0)
        AIndex.Save();
    return installed;
}
