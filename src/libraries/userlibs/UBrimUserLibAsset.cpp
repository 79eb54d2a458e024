/*
 * Keeps a user's component libraries on disk and in memory. The group owns the library objects, a
 * library owns its component objects, and each level finds its files through the path of the one
 * above. The account folder's index.xml lists the libraries, while a library folder holds its own
 * index.xml, one data file per component and the "thumbs" and "images" folders. Most changes load
 * an index, edit it and save it, and only then touch the objects. The After... methods apply what
 * the service answered, and the last part exports and imports library files.
 */
#include "libraries/userlibs/UBrimUserLibAsset.h"

#include "dialogs/UAlert.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "libraries/userlibs/UUserAssetsCompatible.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "properties/image/UBrimUtils.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSaveFile.h"
#include "talvik/TalvikSystemUtils.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QSvgRenderer>

#include <optional>

namespace {

// Asked with the target path before a save in UserLibSaveXml and UserLibWriteFile; when it answers
// true, that save is given up and reported as failed. It is empty until SetUserLibWriteFault fills
// it, so both places test it before the call.
TUserLibWriteFault g_userLibWriteFault;

QString UserLibNow()
{
    return UserLibTimeToText(QDateTime::currentDateTime());
}

QDateTime UserLibNowTime()
{
    // Fractions of a second are dropped, so 10:15:30.870 becomes 10:15:30. Two components made
    // within the same second therefore have equal times, and Sort leaves them in the order they
    // already had.
    const QDateTime now = QDateTime::currentDateTime();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// The document is turned into bytes first and written through TAtomicSaveFile, and the result is
// true only when the final commit succeeds. A refused open, a short write and a failed commit all
// give false, so callers change their objects only after a true result.
bool UserLibSaveXml(const pugi::xml_document &ADoc, const QString &APath)
{
    const QByteArray data = SaveXmlDocument(ADoc);
    TAtomicSaveFile file(APath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The forced failure writes half of the bytes and then takes the same cancel and commit steps
    // as a short write does, so callers see the same result in both cases.
    if (g_userLibWriteFault && g_userLibWriteFault(APath)) {
        file.write(data.left(data.size() / 2));
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

// False means either that there is no such file or that it cannot be parsed. An empty path, as the
// path methods give when no user is signed in, also ends here because no file exists under it.
bool UserLibLoadXml(pugi::xml_document &ADoc, const QString &APath)
{
    return QFile::exists(APath) && LoadXmlDocumentFromFile(ADoc, APath);
}

// Finds the "URL" elements at any depth and gathers them before the caller changes their text. The
// nodes are only handles into ADoc, so the list must not be used after the document is gone.
QList<pugi::xml_node> UserLibURLNodes(const pugi::xml_document &ADoc)
{
    QList<pugi::xml_node> list;
    for (const pugi::xpath_node &n : ADoc.select_nodes("//URL"))
        list << n.node();
    return list;
}

// ASCII letters folded to lower case; other characters compare by code.
QString UserLibFoldAscii(const QString &AText)
{
    QString out = AText;
    // Adding 32 turns 'A' (65) into 'a' (97). 'É' lies outside the range and stays as it is, so
    // the order by name does not depend on the system's locale.
    for (QChar &c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return out;
}

void UserLibSetText(pugi::xml_node ANode, const QString &AText)
{
    ANode.text().set(AText.toUtf8().constData());
}

// QFile::copy refuses to write over an existing file, so the target is removed first. If it cannot
// be removed, nothing is copied and the old target stays.
bool UserLibCopyReplacing(const QString &AFrom, const QString &ATo)
{
    if (QFile::exists(ATo) && !QFile::remove(ATo))
        return false;
    return QFile::copy(AFrom, ATo);
}

// Looks only at the direct "lib" children of the root and takes the first match. When there is
// none it gives an empty node, which tests as false, so callers can write "if (node = ...)".
pugi::xml_node UserLibFindLibNode(const pugi::xml_document &ADoc, const QString &AID)
{
    for (pugi::xml_node n : ADoc.document_element().children("lib"))
        if (ReadAttrStr(n, QStringLiteral("id")) == AID)
            return n;
    return pugi::xml_node();
}

// Works like UserLibFindLibNode for the components in a library's own index. The "isdeleted" mark
// is not looked at, so a struck-out component is found as well.
pugi::xml_node UserLibFindComNode(const pugi::xml_document &ADoc, const QString &AID)
{
    for (pugi::xml_node n : ADoc.document_element().children("component"))
        if (ReadAttrStr(n, QStringLiteral("id")) == AID)
            return n;
    return pugi::xml_node();
}

// Changes only the document in memory; the caller has to save it. The name is stored URL-encoded
// and Load decodes it again, so it must be passed in plain here.
void UserLibAppendComNode(pugi::xml_document &ADoc, const QString &AID, const QString &AName)
{
    pugi::xml_node n = ADoc.document_element().append_child("component");
    WriteAttrStr(n, QStringLiteral("id"), AID);
    WriteAttrStr(n, QStringLiteral("name"), URLEncode(AName));
    WriteAttrBool(n, QStringLiteral("isdeleted"), false);
    WriteAttrStr(n, QStringLiteral("createtime"), UserLibNow());
    WriteAttrInt(n, QStringLiteral("owner"), UserLibCurrentOwner());
}

// Builds a complete index with no components and puts it in place of whatever APath holds, so it
// fits only a library whose content is new or will be brought in afterwards.
bool UserLibWriteLibIndex(const QString &APath, const QString &AID, const QString &AName, const QString &ADescription)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("lib");
    WriteAttrStr(root, QStringLiteral("id"), AID);
    WriteAttrStr(root, QStringLiteral("name"), URLEncode(AName));
    WriteAttrStr(root, QStringLiteral("description"), URLEncode(ADescription));
    WriteAttrStr(root, QStringLiteral("version"), QStringLiteral("1"));
    return UserLibSaveXml(doc, APath);
}

} // namespace

void SetUserLibWriteFault(TUserLibWriteFault AFault)
{
    g_userLibWriteFault = std::move(AFault);
}

// Gives 0 when nobody is signed in, and also when the user's ID is not a number, since toInt then
// yields 0. CheckPermission reads an owner of 0 as "belongs to nobody in particular".
int UserLibCurrentOwner()
{
    if (!TUserManager::HasInstance())
        return 0;
    const TUserInfo *user = TUserManager::I().CurrentUser();
    return user ? user->ID().toInt() : 0;
}

QImage UserLibDefaultThumb()
{
    BRIM_INIT_RESOURCE(UserLibsRes);
    QSvgRenderer renderer(QStringLiteral(":/userlibs/userlib_thumb.svg"));
    QImage image(150, 150, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the white fill has to come before the drawing,
    // which need not cover the whole square.
    image.fill(Qt::white);
    QPainter p(&image);
    renderer.render(&p);
    return image;
}

// ---------------------------------------------------------------- search entry

QString TSearchEntry::GetMatchContent()
{
    const QString name = FCom->Info().Name;
    // The locale the language manager keeps stays English after a switch:
    // the interface language itself decides.
    const bool chinese = LanguageManager.Get()
                         && (LanguageManager->GetCurrentLanguageCode() == zh_CN
                             || LanguageManager->GetCurrentLanguageCode() == zh_TW);
    // In a Chinese interface the name is followed by two pinyin forms of itself, so that a
    // component can be found by typing Latin letters. The display name stays the plain one.
    if (chinese)
        return name + TextToPinyin(name, false, false) + TextToPinyin(name, true, false);
    return name;
}

QString TSearchEntry::GetDisplayName()
{
    return FCom->Info().Name;
}

QImage TSearchEntry::GetBitmap()
{
    return FCom->Thumb();
}

// ---------------------------------------------------------------- one component

TBrimUserLibComAsset::TBrimUserLibComAsset(TBrimUserLibAsset *AssetLib) : FLib(AssetLib) {}

// Reads through FLib, which Clear sets to null. Load and CheckAsset test the pointer before they
// call this, and a new caller has to do the same.
QString TBrimUserLibComAsset::DataFile() const
{
    return FLib->GetPath() + QLatin1Char('/') + FInfo.ID + QStringLiteral(".xml");
}

QString TBrimUserLibComAsset::ThumbPath() const
{
    return FLib->GetPath() + QStringLiteral("/thumbs/") + FInfo.ID + QStringLiteral(".png");
}

// Ties the object to an ID and reads its thumbnail. Name, creation time and owner are not in the
// files read here but in the library's index, so the caller fills them in after a true result. The
// ID is kept even when the result is false.
bool TBrimUserLibComAsset::Load(const QString &AID)
{
    FInfo.ID = AID;
    // An ID from a file only names files when it is one safe name.
    if (!IsUserLibComIDSafe(AID) || !FLib)
        return false;
    // Without its data file a component counts as gone. Its thumbnail has no further use and is
    // removed, so no stray pictures gather in the "thumbs" folder.
    if (!QFile::exists(DataFile())) {
        QFile::remove(ThumbPath());
        return false;
    }
    // Rename loads the same object again under another ID, so the old picture is dropped first;
    // otherwise it would stay visible when the new ID has no thumbnail. An unreadable picture is
    // treated like a missing one and does not fail the load.
    FThumb = QImage();
    FHasThumb = false;
    if (QFile::exists(ThumbPath())) {
        QImage image;
        if (image.load(ThumbPath())) {
            FThumb = image;
            FHasThumb = true;
        }
    }
    // The entry reads name and thumbnail through the pointer to this component, so it follows a
    // later rename, but it may be used only as long as the component exists.
    FSearchEntry = std::make_shared<TSearchEntry>(this);
    return true;
}

// Cuts the tie to the library. From then on CheckAsset is false and Data raises, and the object is
// of no use until it belongs to a library again.
void TBrimUserLibComAsset::Clear()
{
    FInfo.ID.clear();
    FInfo.Name.clear();
    FInfo.IsDeleted = false;
    FInfo.CreateTime = QDateTime();
    FThumb = QImage();
    FHasThumb = false;
    FLib = nullptr;
}

bool TBrimUserLibComAsset::CheckAsset() const
{
    return FLib && IsUserLibComIDSafe(FInfo.ID) && QFile::exists(DataFile());
}

// An owner of 0 lets everybody change the component. Otherwise the numbers must be equal: a
// component with owner 42 is open to user 42 only, and not to somebody who is signed out and so
// counts as 0.
bool TBrimUserLibComAsset::CheckPermission() const
{
    return FInfo.Owner == 0 || FInfo.Owner == UserLibCurrentOwner();
}

// Gives the component as text that can be used outside the library: its pictures are copied to
// temporary files and the URLs point to the copies. Only the document in memory is changed, never
// the stored file. A missing or unreadable data file raises ETalvikError with the component's name
// in the text.
QString TBrimUserLibComAsset::Data() const
{
    if (!CheckAsset())
        throw ETalvikError(QString(MessageStrs[msgAssetLibraryHasBeanDeleted]).replace(QStringLiteral("%s"), FInfo.Name));
    pugi::xml_document doc;
    if (!LoadXmlDocumentFromFile(doc, DataFile()))
        throw ETalvikError(QString(MessageStrs[msgAssetLibraryHasBeanDeleted]).replace(QStringLiteral("%s"), FInfo.Name));
    for (pugi::xml_node n : UserLibURLNodes(doc)) {
        const QString text = XmlNodeText(n);
        if (text.isEmpty())
            continue;
        // A URL that gives no path in this library, or whose picture is missing, becomes empty
        // text. The stored form has a meaning only relative to the library folder, so it must not
        // reach the receiver.
        const QString file = UserLibImagePath(FLib->GetPath(), text);
        UserLibSetText(n, file.isEmpty() || !QFile::exists(file) ? QString() : CopyFileToTemp(file));
    }
    // The component proper may sit in a wrapper, as a "ComponentLib" child or else a "brimup"
    // child. When one is found it alone becomes the root of the result; otherwise the whole
    // document is returned.
    pugi::xml_node root = doc.document_element();
    pugi::xml_node inner = root.child("ComponentLib");
    if (!inner)
        inner = root.child("brimup");
    pugi::xml_document out;
    if (inner) {
        // Version and platform may stand only on the wrapper that is about to be dropped, so they
        // are moved inward. A value the inner element already has wins: with version "4.3" outside
        // and "4.2" inside, "4.2" stays.
        for (const char *name : {"version", "platform"})
            if (!inner.attribute(name) && root.attribute(name))
                inner.append_attribute(name).set_value(root.attribute(name).value());
        out.append_copy(inner);
        return XmlDocumentText(out);
    }
    // A root that is already "ComponentLib" has no wrapper to take values from, so each of the
    // three attributes gets a fixed value if it is missing. Those present are left alone.
    if (QString::fromUtf8(root.name()) == QLatin1String("ComponentLib")) {
        if (!root.attribute("version"))
            root.append_attribute("version").set_value("4.3");
        if (!root.attribute("minAllowVersion"))
            root.append_attribute("minAllowVersion").set_value("4.3");
        if (!root.attribute("platform"))
            root.append_attribute("platform").set_value("MtMobile");
    }
    return XmlDocumentText(doc);
}

// ---------------------------------------------------------------- one library

TBrimUserLibAsset::TBrimUserLibAsset(const QString &ALibID, TBrimUserLibGroup *AGroup) : FGroup(AGroup)
{
    // An empty ID asks for a new library identity. ReadInfo then takes the record from the group's
    // index; when there is none, the object has just its ID. The components are not read before
    // Load is called.
    FInfo.ID = ALibID.isEmpty() ? NewGUIDString() : ALibID;
    ReadInfo();
}

TBrimUserLibAsset::~TBrimUserLibAsset()
{
    Clear();
}

// The path is worked out anew on each call from the group, so it follows the signed-in account. An
// empty result means "no folder", and the index, thumbnail and upload paths hand that on instead
// of building a path from nothing.
QString TBrimUserLibAsset::GetPath() const
{
    // Only a GUID names a library folder; anything else has none.
    if (!IsUserLibIDSafe(FInfo.ID) || !FGroup || FGroup->GetPath().isEmpty())
        return QString();
    return FGroup->GetPath() + QLatin1Char('/') + FInfo.ID;
}

QString TBrimUserLibAsset::GetIndexPath() const
{
    return GetPath().isEmpty() ? QString() : GetPath() + QStringLiteral("/index.xml");
}

QString TBrimUserLibAsset::GetThumbFile() const
{
    return GetPath().isEmpty() ? QString() : GetPath() + QStringLiteral("/thumb.png");
}

// The patch lies inside the library folder itself. It does not end up in an archive of the library
// because UserLibZipFolder leaves out names ending in ".zip".
QString TBrimUserLibAsset::GetUploadPatchPath() const
{
    return GetPath().isEmpty() ? QString() : GetPath() + QStringLiteral("/upload.zip");
}

// Everything except the ID goes back to its default before the record is read, so a missing record
// leaves no old values behind. IsOwnPublic has no attribute in the index and is therefore lost
// here until the public list is taken over again.
void TBrimUserLibAsset::ReadInfo()
{
    const QString id = FInfo.ID;
    FInfo = TBrimUserLibInfo();
    FInfo.ID = id;
    pugi::xml_document doc;
    if (!FGroup || !UserLibLoadXml(doc, FGroup->GetIndexPath()))
        return;
    const pugi::xml_node n = UserLibFindLibNode(doc, id);
    if (!n)
        return;
    // Name, description and owner name are stored URL-encoded and have to be decoded; the other
    // texts are stored as they are. Code that writes these attributes must keep to the same split.
    FInfo.Name = URLDecode(ReadAttrStr(n, QStringLiteral("name")));
    FInfo.Description = URLDecode(ReadAttrStr(n, QStringLiteral("description")));
    FInfo.LibID = ReadAttrStr(n, QStringLiteral("libid"));
    FInfo.Version = ReadAttrStr(n, QStringLiteral("version"));
    FInfo.OwnerID = ReadAttrStr(n, QStringLiteral("ownerid"));
    FInfo.OwnerEmail = ReadAttrStr(n, QStringLiteral("owneremail"));
    FInfo.OwnerName = URLDecode(ReadAttrStr(n, QStringLiteral("ownername")));
    FInfo.IsShared = ReadAttrBool(n, QStringLiteral("share"));
    FInfo.ShareCount = ReadAttrInt(n, QStringLiteral("sharecount"));
    FInfo.IsMotified = ReadAttrBool(n, QStringLiteral("ismotified"));
    FInfo.IsShow = ReadAttrBool(n, QStringLiteral("show"));
    FInfo.IsDeleted = ReadAttrBool(n, QStringLiteral("isdeleted"));
    FInfo.IsNeedDownlaod = ReadAttrBool(n, QStringLiteral("isneeddownload"));
    FInfo.IsCloudDeleted = ReadAttrBool(n, QStringLiteral("isclouddeleted"));
    FInfo.IsPublicLib = ReadAttrBool(n, QStringLiteral("ispubliclib"));
    FInfo.IsAddPublicLib = ReadAttrBool(n, QStringLiteral("isaddpubliclib"));
    FInfo.PreviewURL = ReadAttrStr(n, QStringLiteral("previewurl"));
    FInfo.IsThumbMotified = ReadAttrBool(n, QStringLiteral("isthumbmotified"));
}

// Deletes the component objects, so pointers handed out earlier, such as those a tile holds, are
// no longer valid. Resetting FIsLoad is what lets the next Load read the files again.
void TBrimUserLibAsset::Clear()
{
    qDeleteAll(FAssetList);
    FAssetList.clear();
    FIsLoad = false;
}

// False means only that the library was loaded already and nothing was done. A missing or
// unreadable index gives an empty library and still true. Code that wants the files read again has
// to call Clear or ReLoad.
bool TBrimUserLibAsset::Load()
{
    if (FIsLoad)
        return false;
    Clear();
    pugi::xml_document doc;
    if (UserLibLoadXml(doc, GetIndexPath())) {
        const QDateTime now = UserLibNowTime();
        for (pugi::xml_node n : doc.document_element().children("component")) {
            if (ReadAttrBool(n, QStringLiteral("isdeleted")))
                continue;
            auto *com = new TBrimUserLibComAsset(this);
            // A record whose ID is refused or whose data file is missing is left out of the list,
            // but its entry in the index is not touched.
            if (!com->Load(ReadAttrStr(n, QStringLiteral("id")))) {
                delete com;
                continue;
            }
            com->Info().Name = URLDecode(ReadAttrStr(n, QStringLiteral("name")));
            com->Info().IsDeleted = false;
            com->Info().CreateTime = UserLibTextToTime(ReadAttrStr(n, QStringLiteral("createtime")), now);
            com->Info().Owner = ReadAttrInt(n, QStringLiteral("owner"));
            FAssetList << com;
        }
    }
    Sort(stSortByLibTime);
    FIsLoad = true;
    return true;
}

// Clear must come first, because Load returns at once while FIsLoad is set. Each component object
// is replaced by a new one, so callers must look them up again by ID.
bool TBrimUserLibAsset::ReLoad()
{
    Clear();
    ReadInfo();
    Load();
    return true;
}

bool TBrimUserLibAsset::MarkChanged()
{
    return FGroup ? FGroup->MarkLibChanged(this) : false;
}

// Copies a component into the library under a new ID: thumbnail, pictures, data file, index record
// and at last the object. Null is returned only when the library has no folder; failures to write
// the thumbnail, a picture or the data file raise ETalvikError or an error turned into one, so
// callers need both a null test and a handler.
TBrimUserLibComAsset *TBrimUserLibAsset::Add(const TBrimUserLibComAssetEntry &AComAsset)
{
    const QString folder = GetPath();
    if (folder.isEmpty() || !QDir(folder).exists())
        return nullptr;
    const QString id = NewGUIDString();
    TBrimUserLibComAsset *com = nullptr;
    try {
        const QString thumb = folder + QStringLiteral("/thumbs/") + id + QStringLiteral(".png");
        QFile::remove(thumb);
        QDir().mkpath(folder + QStringLiteral("/thumbs"));
        // A null thumbnail is allowed and writes nothing; the component then simply has none. Only
        // a picture that was given and cannot be written stops the add.
        if (!AComAsset.Thumb.isNull() && !SaveImageAtomic(AComAsset.Thumb, thumb, "PNG"))
            throw ETalvikError(QStringLiteral("The thumbnail cannot be written: ") + thumb);

        pugi::xml_document doc;
        if (!LoadXmlDocument(doc, AComAsset.Source.toUtf8()))
            throw ETalvikError(QString());
        // Each picture is copied into the library under a new name and its URL rewritten to match:
        // a path ending in "logo.png" becomes "images\", a new GUID and ".png". No two components
        // share a file this way, so Remove can delete a component's pictures without harming
        // another.
        for (pugi::xml_node n : UserLibURLNodes(doc)) {
            const QString path = XmlNodeText(n);
            if (path.isEmpty())
                continue;
            const QString name = QStringLiteral("images\\") + NewGUIDString()
                                 + (QFileInfo(path).suffix().isEmpty() ? QString() : QLatin1Char('.') + QFileInfo(path).suffix());
            const QString target = UserLibImagePath(folder, name);
            // One picture that cannot be copied ends the whole add, before the data file or the
            // index record is written.
            if (target.isEmpty() || !QDir().mkpath(QFileInfo(target).absolutePath())
                || !UserLibCopyReplacing(path, target))
                throw EFileNotFoundError(path);
            UserLibSetText(n, name);
        }
        if (!UserLibSaveXml(doc, folder + QLatin1Char('/') + id + QStringLiteral(".xml")))
            throw ETalvikError(QString());

        // The record follows the data file, because Load skips a record that has no data file. The
        // order keeps the index from naming a component that is not there yet.
        pugi::xml_document index;
        if (UserLibLoadXml(index, GetIndexPath())) {
            UserLibAppendComNode(index, id, AComAsset.Name);
            UserLibSaveXml(index, GetIndexPath());
        }
        com = new TBrimUserLibComAsset(this);
        // The object is read back from the files just written, so it starts in the same state as
        // after a later reload of the library.
        if (!com->Load(id))
            throw ETalvikError(QStringLiteral("load failure"));
    } catch (const ETalvikError &) {
        // An ETalvikError passes on with its own text, and any other error is turned into one with
        // no text. The object is deleted in both cases, as it is not in the list yet and nobody
        // else owns it.
        delete com;
        throw;
    } catch (...) {
        delete com;
        throw ETalvikError(QString());
    }
    FAssetList << com;
    MarkChanged();
    // Load does not set these values, so they are filled in to agree with the record written
    // above. This has to happen before Sort, which compares the creation times; a new component
    // usually lands at the front.
    com->Info().Name = AComAsset.Name;
    com->Info().IsDeleted = false;
    com->Info().CreateTime = UserLibNowTime();
    com->Info().Owner = UserLibCurrentOwner();
    Sort(stSortByLibTime);
    return com;
}

// Strikes the record out, deletes the component's files and then the object. After a true result
// AComAsset must not be used again. The returned value is that of MarkChanged, so false can also
// mean that only the group's index could not be written.
bool TBrimUserLibAsset::Remove(TBrimUserLibComAsset *AComAsset)
{
    if (!AComAsset)
        return false;
    // The data file has vanished behind the program's back, so the library is read again. That
    // deletes all component objects, AComAsset among them, although the result is false.
    if (!AComAsset->CheckAsset()) {
        ReLoad();
        return false;
    }
    if (!CheckUserLib() || !FAssetList.contains(AComAsset))
        return false;
    pugi::xml_document index;
    if (!UserLibLoadXml(index, GetIndexPath()))
        return false;
    // The record is marked and not taken out. Load skips marked records, while UserLibFindComNode
    // still finds them, so a later patch does not bring the component back.
    if (pugi::xml_node n = UserLibFindComNode(index, AComAsset->Info().ID)) {
        WriteAttrBool(n, QStringLiteral("isdeleted"), true);
        UserLibSaveXml(index, GetIndexPath());
    }
    pugi::xml_document data;
    // The names of the pictures are known only from the data file, so they are read and deleted
    // before that file goes.
    if (LoadXmlDocumentFromFile(data, AComAsset->DataFile()))
        for (pugi::xml_node n : UserLibURLNodes(data)) {
            const QString file = UserLibImagePath(GetPath(), XmlNodeText(n));
            if (!file.isEmpty())
                QFile::remove(file);
        }
    QFile::remove(AComAsset->ThumbPath());
    QFile::remove(AComAsset->DataFile());
    FAssetList.removeOne(AComAsset);
    delete AComAsset;
    return MarkChanged();
}

// Renaming gives the component a new ID: the old record is struck out, a new one is appended and
// the files move to new names. In the index it looks like one component deleted and another added.
// The object keeps its address, but an ID remembered from before no longer finds it.
bool TBrimUserLibAsset::Rename(TBrimUserLibComAsset *AComAsset, const QString &AName)
{
    if (!AComAsset || !AComAsset->CheckAsset() || !CheckUserLib() || !FAssetList.contains(AComAsset))
        return false;
    pugi::xml_document index;
    if (!UserLibLoadXml(index, GetIndexPath()))
        return false;
    const QString oldID = AComAsset->Info().ID;
    const QString newID = NewGUIDString();
    const QString folder = GetPath();
    if (pugi::xml_node n = UserLibFindComNode(index, oldID))
        WriteAttrBool(n, QStringLiteral("isdeleted"), true);
    if (UserLibSaveXml(index, GetIndexPath())) {
        UserLibAppendComNode(index, newID, AName);
        UserLibSaveXml(index, GetIndexPath());
    }
    const QString oldData = AComAsset->DataFile();
    pugi::xml_document data;
    if (LoadXmlDocumentFromFile(data, oldData)) {
        for (pugi::xml_node n : UserLibURLNodes(data)) {
            const QString text = XmlNodeText(n);
            const QString from = UserLibImagePath(folder, text);
            if (from.isEmpty())
                continue;
            const QString suffix = QFileInfo(from).suffix();
            const QString name = QStringLiteral("images\\") + NewGUIDString()
                                 + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
            // The old picture is removed and the URL changed only when the copy worked. If it did
            // not, the URL still names the old file, which is left in place.
            if (UserLibCopyReplacing(from, UserLibImagePath(folder, name))) {
                QFile::remove(from);
                UserLibSetText(n, name);
            }
        }
        // The caption sits on a "control" element, either directly below the root or inside
        // "ComponentLib". Asking an empty pugixml node for a child gives another empty node, so
        // the chain needs no test in between.
        pugi::xml_node root = data.document_element();
        pugi::xml_node control = root.child("control");
        if (!control)
            control = root.child("ComponentLib").child("control");
        if (control)
            WriteAttrStr(control, QStringLiteral("caption"), URLEncode(AName));
        UserLibSaveXml(data, oldData);
    }
    const QString newData = folder + QLatin1Char('/') + newID + QStringLiteral(".xml");
    // The data was saved under its old name just before, so the copy already holds the new URLs
    // and caption. The old file goes only after the copy has succeeded.
    if (UserLibCopyReplacing(oldData, newData))
        QFile::remove(oldData);
    const QString oldThumb = AComAsset->ThumbPath();
    if (QFile::exists(oldThumb)
        && UserLibCopyReplacing(oldThumb, folder + QStringLiteral("/thumbs/") + newID + QStringLiteral(".png")))
        QFile::remove(oldThumb);
    // DataFile and ThumbPath follow the ID, which changes here; that is why the old paths were
    // taken beforehand. As after any Load, the values from the index have to be set by hand.
    AComAsset->Load(newID);
    AComAsset->Info().Name = AName;
    AComAsset->Info().IsDeleted = false;
    AComAsset->Info().CreateTime = UserLibNowTime();
    AComAsset->Info().Owner = UserLibCurrentOwner();
    const bool result = MarkChanged();
    // The creation time was renewed above, so a renamed component moves up to the newest ones.
    Sort(stSortByLibTime);
    return result;
}

// Writes only the root of the library's own index. The group's index and the values in memory are
// the task of TBrimUserLibGroup::EditLibInfo, which calls this first.
bool TBrimUserLibAsset::EditInfo(const QString &AName, const QString &ADescription)
{
    pugi::xml_document index;
    if (!UserLibLoadXml(index, GetIndexPath()))
        return false;
    pugi::xml_node root = index.document_element();
    WriteAttrStr(root, QStringLiteral("name"), URLEncode(AName));
    WriteAttrStr(root, QStringLiteral("description"), URLEncode(ADescription));
    return UserLibSaveXml(index, GetIndexPath());
}

// Searches the loaded components only, so a library that has not been loaded yet finds nothing.
// The sync code calls Load beforehand for this reason.
TBrimUserLibComAsset *TBrimUserLibAsset::FindComAsset(const QString &AGuid) const
{
    for (TBrimUserLibComAsset *c : FAssetList)
        if (c->Info().ID == AGuid)
            return c;
    return nullptr;
}

int TBrimUserLibAsset::GetAvailableComCount() const
{
    int count = 0;
    for (TBrimUserLibComAsset *c : FAssetList)
        if (!c->Info().IsDeleted)
            ++count;
    return count;
}

// By name the order is ascending with ASCII case ignored; by time the newest comes first. The
// comparison is strict, so components that compare equal keep their order.
void TBrimUserLibAsset::Sort(TUserLibSortType ASortType)
{
    auto before = [ASortType](const TBrimUserLibComAsset *a, const TBrimUserLibComAsset *b) {
        if (ASortType == stSortByLibName)
            return UserLibFoldAscii(a->Info().Name) < UserLibFoldAscii(b->Info().Name);
        return b->Info().CreateTime < a->Info().CreateTime;
    };
    // An insertion sort: each element moves before the first one it precedes. Times 10:00, 12:00,
    // 11:00 become 12:00, 10:00, 11:00 in the first step and 12:00, 11:00, 10:00 in the second.
    for (int i = 1; i < FAssetList.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (before(FAssetList[i], FAssetList[j])) {
                FAssetList.move(i, j);
                break;
            }
}

bool TBrimUserLibAsset::ShowLib(bool AIsShow)
{
    return FGroup && FGroup->ShowLib(FInfo.ID, AIsShow);
}

bool TBrimUserLibAsset::CheckUserLib() const
{
    return !GetPath().isEmpty() && QDir(GetPath()).exists();
}

// A folder that is already gone counts as deleted, so that RemoveLib can go on and clean up the
// record. An empty path is a failure, as there is no telling which folder is meant.
bool TBrimUserLibAsset::DeleteLib()
{
    const QString path = GetPath();
    if (path.isEmpty())
        return false;
    if (!QDir(path).exists())
        return true;
    return QDir(path).removeRecursively();
}

// A public library is read-only for its subscribers. The user's own library that is also public
// has IsPublicLib unset and IsOwnPublic set, and so stays editable.
bool TBrimUserLibAsset::CheckPermission() const
{
    return !FInfo.IsPublicLib;
}

// Held in a variable so that the choice of files can come from somewhere other than the dialog. An
// empty list means the user cancelled, and an empty function is treated the same way.
std::function<QStringList(QWidget *)> TBrimUserLibAsset::AskPictureFiles = [](QWidget *AOwner) {
    return QFileDialog::getOpenFileNames(AOwner, QString(), QString(),
                                         QStringLiteral("Image Files (*.jpg *.png *.jpeg)"));
};

// Handles the choice of files, the limits and the progress display; turning a picture into a
// component is left to AProc. More than 100 files are refused as a whole, before the first one is
// handed over.
void TBrimUserLibAsset::ImportPictures(const std::function<void(const QString &)> &AProc)
{
    const QStringList files = AskPictureFiles ? AskPictureFiles(GetActiveForm()) : QStringList();
    if (files.isEmpty())
        return;
    if (files.size() > 100) {
        TAlert::Ok(MessageStrs[msgUserLibImportMaxPicturesHint]);
        return;
    }
    // The window is dimmed while the pictures go in, one line per picture.
    QPointer<TFullScreenAlertWindow> progress;
    // The window is also a child of the main window and could be destroyed with it. QPointer
    // becomes null in that case and after the delete here, so this can be called more than once,
    // as the error path may do.
    const auto closeProgress = [&progress] {
        if (progress)
            delete progress.data();
    };
    // Lets the progress window repaint between pictures. User input is held back, so no click or
    // key can change the library in the middle of the import.
    const auto paint = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    int handed = 0;
    bool stopped = false;
    try {
        if (QWidget *main = GetMainForm()) {
            progress = new TFullScreenAlertWindow(main);
            progress->setObjectName(QStringLiteral("Frm_ImportPictures"));
            progress->setGeometry(main->rect());
            progress->SetPrompt(MessageStrs[msgImportImageTitle], QString());
            progress->show();
            progress->raise();
        }
        const QString count = QString(MessageStrs[msgImportImageCount]).replace(QStringLiteral("%d"), QString::number(files.size()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (progress)
                progress->SetPrompt(count, QString(MessageStrs[msgImportImageProgress])
                                               .replace(QStringLiteral("%d"), QString::number(i + 1)));
            paint();
            // Asked again before each picture, because AProc may have added components since. With
            // 498 components, five files and one component made from each, two go in and the third
            // check finds 500 and stops.
            if (GetAvailableComCount() >= 500) {
                closeProgress();
                TAlert::Ok(MessageStrs[msgUserLibExceedMaxComsHint]);
                stopped = true;
                break;
            }
            if (AProc)
                AProc(files[i]);
            // Counts the pictures handed over, whatever AProc made of them.
            ++handed;
        }
        closeProgress();
        // The panel is rebuilt once for the whole batch and not per picture. The failure message
        // appears only if the limit was reached before the first picture; after a partial import
        // the limit alert is followed by the normal completion message.
        if (handed > 0) {
            TBrimUserLibManager::I()->BuildLibrary(true, FInfo.ID);
            TToast::ShowToast(MessageStrs[msgImportCompleted], false);
        } else if (stopped) {
            TToast::ShowToast(MessageStrs[msgImportFail], false);
        }
    } catch (const std::exception &) {
        closeProgress();
        TAlert::Ok(MessageStrs[msgAssetImportImagesError]);
    }
}

// ---------------------------------------------------------------- all libraries

TBrimUserLibGroup::TBrimUserLibGroup(bool AIsTestMode) : FIsTestMode(AIsTestMode)
{
    if (!GetPath().isEmpty())
        EnsureIndex();
}

TBrimUserLibGroup::~TBrimUserLibGroup()
{
    Clear();
}

// Outside test mode the folder belongs to the signed-in account and is empty without a user or an
// e-mail. It changes with the account, but the libraries in memory do not, so Load has to follow a
// change of user.
QString TBrimUserLibGroup::GetPath() const
{
    if (FIsTestMode)
        return FTestPath;
    if (!TUserManager::HasInstance())
        return QString();
    const TUserInfo *user = TUserManager::I().CurrentUser();
    if (!user || user->Email().isEmpty())
        return QString();
    // Both paths are cleaned first, so that ".." is resolved before the prefix is compared. The
    // "/" added to the root matters: without it "/data/libs2" would pass as lying below
    // "/data/libs".
    const QString root = QDir::cleanPath(GetUserLibsDir());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + UserLibFolderOfEmail(user->Email()));
    // The e-mail folder always stays below the user libraries folder.
    if (!path.startsWith(root + QLatin1Char('/')))
        return QString();
    return path;
}

QString TBrimUserLibGroup::GetIndexPath() const
{
    const QString path = GetPath();
    return path.isEmpty() ? QString() : path + QStringLiteral("/index.xml");
}

// Creates the folder and an index with an empty "libs" root. A file that exists is left as it is
// even when it cannot be parsed; Load deals with that case.
void TBrimUserLibGroup::EnsureIndex() const
{
    const QString path = GetPath();
    if (path.isEmpty())
        return;
    QDir().mkpath(path);
    if (!QFile::exists(GetIndexPath())) {
        pugi::xml_document doc;
        doc.append_child("libs");
        UserLibSaveXml(doc, GetIndexPath());
    }
}

// The shown list holds the same pointers as the full list and does not own them, so it is only
// emptied, while the objects are deleted through the full list.
void TBrimUserLibGroup::Clear()
{
    FShowUserLibList.clear();
    qDeleteAll(FUserLibList);
    FUserLibList.clear();
}

// Reads all libraries anew and makes earlier library and component pointers invalid. The result is
// true even without an account folder or with an unreadable index; the list is then just empty.
bool TBrimUserLibGroup::Load()
{
    Clear();
    if (GetPath().isEmpty())
        return true;
    EnsureIndex();
    pugi::xml_document doc;
    if (!UserLibLoadXml(doc, GetIndexPath())) {
        // Set the unreadable index aside and start again with an empty one.
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")).trimmed();
        // The name has a resolution of one second. QFile::copy does not overwrite, so a file left
        // from the same second is removed before the copy.
        const QString aside = GetPath() + QStringLiteral("/Index_") + stamp + QStringLiteral(".xml");
        QFile::remove(aside);
        QFile::copy(GetIndexPath(), aside);
        QFile::remove(GetIndexPath());
        EnsureIndex();
        return true;
    }
    for (pugi::xml_node n : doc.document_element().children("lib")) {
        // The ID becomes a folder name, so a record with an ID that IsUserLibIDSafe refuses is
        // skipped before any path is built from it.
        const QString id = ReadAttrStr(n, QStringLiteral("id"));
        if (!IsUserLibIDSafe(id))
            continue;
        auto *lib = new TBrimUserLibAsset(id, this);
        // Such libraries stay out of memory while their record remains in the index. For a library
        // known to the service, Add can find that record again later by its "libid".
        if (lib->Info().IsDeleted || !lib->CheckUserLib()) {
            delete lib;
            continue;
        }
        try {
            // Only shown libraries read their components now; a hidden one waits until ShowLib
            // brings it up. A library whose load raises is dropped from this run and the others go
            // on.
            if (lib->Info().IsShow)
                lib->Load();
        } catch (...) {
            delete lib;
            continue;
        }
        if (lib->Info().IsShow)
            FShowUserLibList << lib;
        FUserLibList << lib;
    }
    Sort();
    return true;
}

// Makes a new library, or sets up the folder for one that the index already knows under the
// service's ID in ALibID. Returns the local ID, or an empty text when an index or the folder
// cannot be used. Missing subfolders or a missing thumbnail raise ETalvikError instead, so callers
// have to expect both.
QString TBrimUserLibGroup::Add(const TBrimUserLibEntry &ALibEntry, const QString &ALibID)
{
    if (GetIndexPath().isEmpty() || !QFile::exists(GetIndexPath()))
        return QString();
    QString id = NewGUIDString();
    pugi::xml_document doc;
    if (!UserLibLoadXml(doc, GetIndexPath()))
        return QString();
    // The search runs only with an ID from the service. A library made locally has an empty
    // "libid", so searching with an empty ID would match any of those.
    pugi::xml_node found;
    if (!ALibID.isEmpty())
        for (pugi::xml_node n : doc.document_element().children("lib"))
            if (ReadAttrStr(n, QStringLiteral("libid")) == ALibID) {
                found = n;
                break;
            }
    // A known record keeps its attributes and its local ID; the entry's name and description then
    // go only into the library's own index further down.
    if (found) {
        id = ReadAttrStr(found, QStringLiteral("id"));
        if (!IsUserLibIDSafe(id))
            return QString();
    } else {
        const TUserInfo *user = TUserManager::HasInstance() ? TUserManager::I().CurrentUser() : nullptr;
        pugi::xml_node n = doc.document_element().append_child("lib");
        WriteAttrStr(n, QStringLiteral("id"), id);
        WriteAttrStr(n, QStringLiteral("name"), URLEncode(ALibEntry.Name));
        WriteAttrStr(n, QStringLiteral("description"), URLEncode(ALibEntry.Description));
        WriteAttrStr(n, QStringLiteral("libid"), QString());
        WriteAttrStr(n, QStringLiteral("version"), QStringLiteral("1"));
        WriteAttrStr(n, QStringLiteral("ownerid"), user ? user->ID() : QString());
        WriteAttrStr(n, QStringLiteral("owneremail"), user ? user->Email() : QString());
        WriteAttrStr(n, QStringLiteral("ownername"), URLEncode(user ? user->NickName() : QString()));
        WriteAttrBool(n, QStringLiteral("share"), false);
        WriteAttrInt(n, QStringLiteral("sharecount"), 0);
        // A new library starts as changed and shown, at version 1 and without a "libid", since the
        // service does not know it yet. Callers that add a library coming from the service correct
        // these values afterwards.
        WriteAttrBool(n, QStringLiteral("ismotified"), true);
        WriteAttrBool(n, QStringLiteral("show"), true);
        WriteAttrBool(n, QStringLiteral("isdeleted"), false);
        WriteAttrBool(n, QStringLiteral("isneeddownload"), false);
        WriteAttrBool(n, QStringLiteral("isclouddeleted"), false);
        WriteAttrBool(n, QStringLiteral("ispubliclib"), false);
        WriteAttrBool(n, QStringLiteral("isaddpubliclib"), false);
        WriteAttrStr(n, QStringLiteral("previewurl"), QString());
        WriteAttrBool(n, QStringLiteral("isthumbmotified"), false);
        if (!UserLibSaveXml(doc, GetIndexPath()))
            return QString();
    }
    const QString folder = GetPath() + QLatin1Char('/') + id;
    bool ok = QDir().mkpath(folder);
    if (ok) {
        if (!QDir().mkpath(folder + QStringLiteral("/thumbs")) || !QDir().mkpath(folder + QStringLiteral("/images")))
            throw ETalvikError(QStringLiteral("Cannot create the library folders."));
        const QString thumb = folder + QStringLiteral("/thumb.png");
        bool thumbOk;
        if (!ALibEntry.ThumbPath.isEmpty() && QFile::exists(ALibEntry.ThumbPath))
            thumbOk = UserLibCopyReplacing(ALibEntry.ThumbPath, thumb);
        else
            thumbOk = UserLibDefaultThumb().save(thumb, "PNG");
        if (!thumbOk)
            throw ETalvikError(QStringLiteral("Cannot write the library thumbnail."));
        // The index is written without components, for a record that was found as well. The
        // content follows from a download or an import.
        ok = UserLibWriteLibIndex(folder + QStringLiteral("/index.xml"), id, ALibEntry.Name, ALibEntry.Description);
    }
    if (!ok)
        return QString();
    // The constructor reads the record and Load the library's index, so the object can be made
    // only now that both are on disk. It always enters the shown list; a caller that wants it
    // hidden takes it out again. A library already in memory is not added twice.
    if (!FindLib(id)) {
        auto *lib = new TBrimUserLibAsset(id, this);
        lib->Load();
        FUserLibList << lib;
        FShowUserLibList << lib;
        Sort();
    }
    return id;
}

TBrimUserLibAsset *TBrimUserLibGroup::CreateLib(const QString &ALibName, const QString &ALibDescription)
{
    TBrimUserLibEntry entry;
    entry.Name = ALibName;
    entry.Description = ALibDescription;
    // A failed Add gives an empty ID, for which FindLib returns null. The errors that Add raises
    // pass through to the caller.
    return FindLib(Add(entry, QString()));
}

// Deletes the folder and then settles the record. With AIsDeleteXmlNode the record and the object
// go. Without it, a private library is struck out and its object deleted, while a public one keeps
// both and is only hidden and marked for download. Only in this last case may AUserLib be used
// after a true result.
bool TBrimUserLibGroup::RemoveLib(TBrimUserLibAsset *AUserLib, bool AIsDeleteXmlNode)
{
    if (!AUserLib || !FUserLibList.contains(AUserLib))
        return false;
    if (!AUserLib->DeleteLib())
        return false;
    pugi::xml_document doc;
    if (!UserLibLoadXml(doc, GetIndexPath()))
        return false;
    const bool isPublic = AUserLib->Info().IsPublicLib;
    if (pugi::xml_node n = UserLibFindLibNode(doc, AUserLib->Info().ID)) {
        if (AIsDeleteXmlNode) {
            n.parent().remove_child(n);
        } else {
            WriteAttrBool(n, QStringLiteral("show"), false);
            WriteAttrBool(n, QStringLiteral("isneeddownload"), true);
            if (isPublic) {
                WriteAttrBool(n, QStringLiteral("isaddpubliclib"), false);
                WriteAttrBool(n, QStringLiteral("ismotified"), true);
            } else {
                WriteAttrBool(n, QStringLiteral("isdeleted"), true);
            }
        }
    }
    if (!UserLibSaveXml(doc, GetIndexPath()))
        return false;
    if (!isPublic || AIsDeleteXmlNode) {
        FShowUserLibList.removeOne(AUserLib);
        FUserLibList.removeOne(AUserLib);
        delete AUserLib;
    } else {
        // The object remains in the full list without components. ReadInfo picks up the flags just
        // written, so memory shows the library as hidden and in need of a download.
        AUserLib->Clear();
        AUserLib->ReadInfo();
        FShowUserLibList.removeOne(AUserLib);
    }
    return true;
}

// The name is kept in three places, the library's own index, the group's index and the object, and
// all three are brought into line here. The library is marked as changed in both the record and
// the object.
bool TBrimUserLibGroup::EditLibInfo(const QString &ALibGuid, const QString &AName, const QString &ADescription,
                                    bool AIsThumbMotified)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib)
        return false;
    lib->EditInfo(AName, ADescription);
    pugi::xml_document doc;
    if (!UserLibLoadXml(doc, GetIndexPath()))
        return false;
    pugi::xml_node n = UserLibFindLibNode(doc, ALibGuid);
    if (!n)
        return false;
    WriteAttrStr(n, QStringLiteral("name"), URLEncode(AName));
    WriteAttrStr(n, QStringLiteral("description"), URLEncode(ADescription));
    WriteAttrBool(n, QStringLiteral("ismotified"), true);
    // The mark is only ever set here. It is cleared once the patch holding the thumbnail has been
    // uploaded, in AfterUploadUserLibPatchComplete.
    if (AIsThumbMotified)
        WriteAttrBool(n, QStringLiteral("isthumbmotified"), true);
    if (!UserLibSaveXml(doc, GetIndexPath()))
        return false;
    lib->Info().Name = AName;
    lib->Info().Description = ADescription;
    lib->Info().IsMotified = true;
    if (AIsThumbMotified)
        lib->Info().IsThumbMotified = true;
    return true;
}

// The index is saved first, and only then are the object and the shown list changed, so a failed
// save leaves the panel's view as it was. Hiding does not unload the components, which makes
// showing the library again quick.
bool TBrimUserLibGroup::ShowLib(const QString &ALibGuid, bool AIsShow)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib)
        return false;
    pugi::xml_document doc;
    if (!UserLibLoadXml(doc, GetIndexPath()) || !doc.document_element().child("lib"))
        return false;
    if (pugi::xml_node n = UserLibFindLibNode(doc, ALibGuid))
        WriteAttrBool(n, QStringLiteral("show"), AIsShow);
    if (!UserLibSaveXml(doc, GetIndexPath()))
        return false;
    lib->Info().IsShow = AIsShow;
    if (AIsShow && !FShowUserLibList.contains(lib)) {
        // A library that was hidden when the group was loaded has no components yet, so they are
        // read on the first showing. ReLoad also reads the record again, which already holds the
        // new "show" value at this point.
        if (!lib->IsLoad())
            lib->ReLoad();
        FShowUserLibList << lib;
        Sort();
    } else if (!AIsShow) {
        FShowUserLibList.removeOne(lib);
    }
    return true;
}

bool TBrimUserLibGroup::GetLibShowState(const QString &ALibGuid) const
{
    const TBrimUserLibAsset *lib = FindLib(ALibGuid);
    return lib && lib->Info().IsShow;
}

TBrimUserLibAsset *TBrimUserLibGroup::FindLib(const QString &ALibGuid) const
{
    if (ALibGuid.isEmpty())
        return nullptr;
    for (TBrimUserLibAsset *lib : FUserLibList)
        if (lib->Info().ID == ALibGuid)
            return lib;
    return nullptr;
}

namespace {

// Names are compared by character code, so "Zoo" comes before "apple", unlike in the component
// sort, which ignores ASCII case.
void UserLibSortByName(QList<TBrimUserLibAsset *> &AList)
{
    // Insertion before the first name that is not smaller: equal names swap
    // places at every sort, as the stored order always did.
    for (int i = 1; i < AList.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (AList[j]->Info().Name >= AList[i]->Info().Name) {
                AList.move(i, j);
                break;
            }
}

} // namespace

// The two lists hold the same objects but are sorted separately, so both have to be sorted after a
// name or the membership has changed.
void TBrimUserLibGroup::Sort()
{
    UserLibSortByName(FUserLibList);
    UserLibSortByName(FShowUserLibList);
}

// The object is marked even when the index could not be written; the result speaks for the file
// only.
bool TBrimUserLibGroup::MarkLibChanged(TBrimUserLibAsset *ALib)
{
    if (!ALib)
        return false;
    bool ok = false;
    pugi::xml_document doc;
    if (UserLibLoadXml(doc, GetIndexPath())) {
        if (pugi::xml_node n = UserLibFindLibNode(doc, ALib->Info().ID))
            WriteAttrBool(n, QStringLiteral("ismotified"), true);
        ok = UserLibSaveXml(doc, GetIndexPath());
    }
    ALib->Info().IsMotified = true;
    return ok;
}

// ---------------------------------------------------------------- exchanges with the service

namespace {

// Makes the folders on the way to the file, so entries such as "images/a.png" can be written in
// any order. As in UserLibSaveXml, only a complete write is committed.
bool UserLibWriteFile(const QString &APath, const QByteArray &ABytes)
{
    if (!QDir().mkpath(QFileInfo(APath).absolutePath()))
        return false;
    TAtomicSaveFile file(APath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (g_userLibWriteFault && g_userLibWriteFault(APath)) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (file.write(ABytes) != ABytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

// A library index sent by the service: a "lib" root whose component IDs may
// name files. The root's "id" becomes the local library ID.
bool UserLibParseNewIndex(const QString &AText, const QString &ALibGuid, pugi::xml_document &ADoc)
{
    if (!LoadXmlDocument(ADoc, AText.toUtf8()))
        return false;
    pugi::xml_node root = ADoc.document_element();
    if (!root || QString::fromUtf8(root.name()) != QLatin1String("lib"))
        return false;
    // Component IDs turn into file names, so a single refused one rejects the whole index before
    // it can replace the local one.
    for (pugi::xml_node n : root.children("component"))
        if (!IsUserLibComIDSafe(ReadAttrStr(n, QStringLiteral("id"))))
            return false;
    WriteAttrStr(root, QStringLiteral("id"), ALibGuid);
    return true;
}

const TUserInfo *UserLibCurrentUser()
{
    return TUserManager::HasInstance() ? TUserManager::I().CurrentUser() : nullptr;
}

} // namespace

// Lists the allowed names, and anything else is refused: the index, the library thumbnail,
// pictures below "images/", "thumbs/<id>.png" and "<id>.xml" at the root. Both reading and writing
// an archive use this test, so a new kind of file has to be added here first.
bool IsUserLibArchiveEntryName(const QString &AName)
{
    if (AName == QLatin1String("index.xml") || AName == QLatin1String("thumb.png"))
        return true;
    // The folder "x" is never opened; the call only shows whether the name leads to a path at all.
    // A backslash is refused because archive names use "/" only.
    if (AName.startsWith(QLatin1String("images/")))
        return !UserLibImagePath(QStringLiteral("x"), AName).isEmpty() && !AName.contains(QLatin1Char('\\'));
    if (AName.startsWith(QLatin1String("thumbs/")) && AName.endsWith(QLatin1String(".png"))) {
        // "thumbs/" has 7 characters and ".png" has 4, 11 in all. For "thumbs/ab.png" with its 13
        // characters, the 2 from position 7 are taken, which gives "ab".
        const QString id = AName.mid(7, AName.size() - 11);
        return IsUserLibComIDSafe(id) && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\'));
    }
    if (AName.endsWith(QLatin1String(".xml"))) {
        // ".xml" takes 4 characters, so "ab.xml" leaves "ab". A name such as "sub/ab.xml" leaves
        // an ID with a slash in it and is refused, so data files can lie only at the root.
        const QString id = AName.left(AName.size() - 4);
        return IsUserLibComIDSafe(id) && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\'));
    }
    return false;
}

// Goes through the archive twice: names, links and stated sizes are checked for all entries before
// the first one is unpacked. It is all or nothing, as on failure AEntries is empty. AError may be
// null.
bool ReadUserLibArchive(const QByteArray &AStream, QList<TUserLibArchiveEntry> &AEntries, QString *AError)
{
    AEntries.clear();
    const auto fail = [&](const QString &AText) {
        AEntries.clear();
        if (AError)
            *AError = AText;
        return false;
    };
    try {
        TBrimZipFile zip;
        zip.Open(AStream, false);
        const QList<TBrimZipEntryInfo> infos = zip.Entries();
        if (infos.size() > UserLibArchiveMaxEntries)
            return fail(QStringLiteral("The library archive holds too many files."));
        qint64 total = 0;
        for (const TBrimZipEntryInfo &info : infos) {
            // A name ending in "/" is a folder entry and carries no data. Folders are made from
            // the file names when the entries are written.
            if (info.Name.endsWith(QLatin1Char('/')))
                continue;
            if (!IsUserLibArchiveEntryName(info.Name) || info.IsLink)
                return fail(QStringLiteral("The library archive holds a file it may not: %1").arg(info.Name));
            total += info.Size;
            if (info.Size < 0 || total > UserLibArchiveMaxBytes)
                return fail(QStringLiteral("The library archive is too large."));
        }
        // The first pass could only add up the sizes the archive states. The bytes really unpacked
        // are counted again from zero against the same limit.
        total = 0;
        for (const TBrimZipEntryInfo &info : infos) {
            if (info.Name.endsWith(QLatin1Char('/')))
                continue;
            TUserLibArchiveEntry e{info.Name, zip.Read(info.Name)};
            total += e.Bytes.size();
            if (total > UserLibArchiveMaxBytes)
                return fail(QStringLiteral("The library archive is too large."));
            AEntries << e;
        }
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return true;
}

namespace {

// The library's own files as one archive (names relative to the folder);
// archives and stray files stay out. Raises when a file cannot be read.
QByteArray UserLibZipFolder(const QString &AFolder)
{
    TBrimZipFile zip;
    zip.Open(QByteArray(), true);
    QDirIterator it(AFolder, QDir::Files, QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
        names << QDir(AFolder).relativeFilePath(it.next());
    // The order in which a folder lists its files is not fixed. Sorting makes the same folder
    // always give its entries in the same order.
    names.sort();
    for (const QString &name : names) {
        // "upload.zip" and "templib.zip" are kept in the library folder, so without this test an
        // archive could take in an older one. The names are checked as they are when reading, so
        // ReadUserLibArchive does not refuse a name written here.
        if (name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) || !IsUserLibArchiveEntryName(name)
            || QFileInfo(AFolder + QLatin1Char('/') + name).isSymLink())
            continue;
        QFile f(AFolder + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            throw ETalvikError(QStringLiteral("Cannot read %1").arg(name));
        zip.Write(name, f.readAll());
    }
    return zip.Close();
}

} // namespace

// APath may lie inside the library folder itself. The earlier file is removed first and also after
// a failure, so a file at APath afterwards is one that was written completely.
bool TBrimUserLibAsset::CompressLib(const QString &APath)
{
    const QString folder = GetPath();
    if (folder.isEmpty() || !QDir(folder).exists())
        return false;
    QFile::remove(APath);
    try {
        if (UserLibWriteFile(APath, UserLibZipFolder(folder)))
            return true;
    } catch (const std::exception &) {
    }
    QFile::remove(APath);
    return false;
}

// Applies the service's answer to a sync: deletes components, builds the upload patch and at last
// replaces the local index. The order matters, because both the deletions and the patch work from
// the old index. The new index is parsed before all this, so a bad one changes nothing.
bool TBrimUserLibAsset::AfterGetUserLibSyncInfoComplete(const QString &ANewIndex, const QStringList &ADeleteFileNames,
                                                        const QStringList &AUploadFileNames)
{
    pugi::xml_document newIndex;
    if (!UserLibParseNewIndex(ANewIndex, FInfo.ID, newIndex))
        return false;
    if (!FIsLoad)
        Load();
    // Every ID to delete must name a loaded component before anything
    // changes; an ID to upload that names none has nothing to send.
    for (const QString &id : ADeleteFileNames)
        if (!FindComAsset(id))
            return false;
    for (const QString &id : ADeleteFileNames)
        if (!Remove(FindComAsset(id)))
            return false;
    // The upload patch: the reduced index, the changed thumbnail and the
    // listed components with their pictures.
    const QString patch = GetUploadPatchPath();
    // The patch of an earlier sync is removed even when there is nothing to send, so after a true
    // result the file exists only if this sync made it.
    QFile::remove(patch);
    if (!AUploadFileNames.isEmpty() || FInfo.IsThumbMotified) {
        try {
            TBrimZipFile zip;
            zip.Open(QByteArray(), true);
            pugi::xml_document index;
            if (UserLibLoadXml(index, GetIndexPath())) {
                pugi::xml_node root = index.document_element();
                // The nodes are collected first, since removing one while walking over its
                // siblings would break the loop. With components a, b and c and only b to upload,
                // the index in the patch holds b alone.
                QList<pugi::xml_node> drop;
                for (pugi::xml_node n : root.children("component"))
                    if (!AUploadFileNames.contains(ReadAttrStr(n, QStringLiteral("id"))))
                        drop << n;
                for (pugi::xml_node n : drop)
                    root.remove_child(n);
                zip.Write(QStringLiteral("index.xml"), SaveXmlDocument(index));
            }
            if (FInfo.IsThumbMotified && QFile::exists(GetThumbFile())) {
                QFile f(GetThumbFile());
                if (f.open(QIODevice::ReadOnly))
                    zip.Write(QStringLiteral("thumb.png"), f.readAll());
            }
            for (const QString &id : AUploadFileNames) {
                TBrimUserLibComAsset *com = FindComAsset(id);
                if (!com)
                    continue;
                QFile data(com->DataFile());
                if (!data.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray bytes = data.readAll();
                pugi::xml_document doc;
                if (LoadXmlDocument(doc, bytes))
                    for (pugi::xml_node n : UserLibURLNodes(doc)) {
                        const QString url = XmlNodeText(n);
                        const QString file = UserLibImagePath(GetPath(), url);
                        QFile image(file);
                        // The URL in the data file is written with a backslash, but the archive
                        // name needs "images/", so it is put together from the bare file name.
                        if (!file.isEmpty() && image.open(QIODevice::ReadOnly))
                            zip.Write(QStringLiteral("images/") + QFileInfo(file).fileName(), image.readAll());
                    }
                QFile thumb(com->ThumbPath());
                if (thumb.open(QIODevice::ReadOnly))
                    zip.Write(QStringLiteral("thumbs/") + id + QStringLiteral(".png"), thumb.readAll());
                zip.Write(id + QStringLiteral(".xml"), bytes);
            }
            if (!UserLibWriteFile(patch, zip.Close()))
                return false;
        } catch (const std::exception &) {
            QFile::remove(patch);
            return false;
        }
    }
    // From here on the service's index is the local one. The objects in memory are not read again
    // by this method.
    return UserLibSaveXml(newIndex, GetIndexPath());
}

// Replaces only the library's own index. The record in the group's index and the reload are done
// by the group's method of the same name, which calls this one.
bool TBrimUserLibAsset::AfterUploadUserLibPatchComplete(const QString &ANewIndex)
{
    pugi::xml_document newIndex;
    return UserLibParseNewIndex(ANewIndex, FInfo.ID, newIndex) && UserLibSaveXml(newIndex, GetIndexPath());
}

// Adds the content of a patch to an existing library. The files are written first and the records
// appended after them, so that a record never comes before its data file.
bool TBrimUserLibAsset::AfterDownloadUserLibPatch(const QByteArray &AStream)
{
    pugi::xml_document local;
    if (!UserLibLoadXml(local, GetIndexPath()))
        return false;
    QList<TUserLibArchiveEntry> entries;
    if (!ReadUserLibArchive(AStream, entries))
        return false;
    // The index first, so that a damaged one leaves the files alone.
    pugi::xml_document patchIndex;
    // The patch may come without an index. In that case patchIndex stays empty, only the files are
    // written and no record is added.
    for (const TUserLibArchiveEntry &e : entries)
        if (e.Name == QLatin1String("index.xml") && !LoadXmlDocument(patchIndex, e.Bytes))
            return false;
    const QString folder = GetPath();
    // The patch's index lists only part of the components, so it must not replace the local one
    // and is merged further down. The library's thumbnail is not taken from a patch either.
    for (const TUserLibArchiveEntry &e : entries) {
        if (e.Name == QLatin1String("index.xml") || e.Name == QLatin1String("thumb.png"))
            continue;
        if (!UserLibWriteFile(folder + QLatin1Char('/') + e.Name, e.Bytes))
            return false;
    }
    if (patchIndex.document_element()) {
        for (pugi::xml_node n : patchIndex.document_element().children("component")) {
            const QString id = ReadAttrStr(n, QStringLiteral("id"));
            // A component that the local index knows keeps its local record, even when it is
            // struck out there.
            if (!IsUserLibComIDSafe(id) || UserLibFindComNode(local, id))
                continue;
            pugi::xml_node c = local.document_element().append_child("component");
            WriteAttrStr(c, QStringLiteral("id"), id);
            // The name is still URL-encoded here and is copied as it stands; encoding it again
            // would show the codes in the name after decoding.
            WriteAttrStr(c, QStringLiteral("name"), ReadAttrStr(n, QStringLiteral("name")));
            WriteAttrBool(c, QStringLiteral("isdeleted"), ReadAttrBool(n, QStringLiteral("isdeleted")));
            WriteAttrStr(c, QStringLiteral("createtime"), ReadAttrStr(n, QStringLiteral("createtime")));
            WriteAttrInt(c, QStringLiteral("owner"), ReadAttrInt(n, QStringLiteral("owner")));
        }
        if (!UserLibSaveXml(local, GetIndexPath()))
            return false;
    }
    ReLoad();
    return true;
}

// Gives the path of the finished archive, or an empty text when there is no such library or the
// archive cannot be made. An old archive that cannot be removed counts as a failure, so that stale
// content is not handed out.
QString TBrimUserLibGroup::CompressLib(const QString &ALibGuid)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib || lib->GetPath().isEmpty())
        return QString();
    const QString path = lib->GetPath() + QStringLiteral("/templib.zip");
    if (QFile::exists(path) && !QFile::remove(path))
        return QString();
    return lib->CompressLib(path) ? path : QString();
}

namespace {

// Changes the library's record in the user library index; false when the
// index or the record is missing or cannot be written.
bool UserLibEditRecord(TBrimUserLibGroup *AGroup, const QString &ALibGuid,
                       const std::function<void(pugi::xml_node)> &AEdit)
{
    // Loads the index, lets AEdit change one record and saves it, all in one go. The node is valid
    // only during that call. Callers change the object in memory only after a true result, which
    // keeps it in step with the file.
    pugi::xml_document doc;
    if (!UserLibLoadXml(doc, AGroup->GetIndexPath()))
        return false;
    pugi::xml_node n = UserLibFindLibNode(doc, ALibGuid);
    if (!n)
        return false;
    AEdit(n);
    return UserLibSaveXml(doc, AGroup->GetIndexPath());
}

} // namespace

// The "libid" stored here is how the library is recognised in the service's lists from now on.
bool TBrimUserLibGroup::AfterPublishComplete(const QString &ALibGuid, const QString &ALibID, const QString &ALibVersion)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib || !UserLibEditRecord(this, ALibGuid, [&](pugi::xml_node n) {
            WriteAttrStr(n, QStringLiteral("libid"), ALibID);
            WriteAttrStr(n, QStringLiteral("version"), ALibVersion);
            WriteAttrBool(n, QStringLiteral("ismotified"), false);
            WriteAttrBool(n, QStringLiteral("share"), true);
        }))
        return false;
    lib->Info().LibID = ALibID;
    lib->Info().Version = ALibVersion;
    lib->Info().IsMotified = false;
    lib->Info().IsShared = true;
    return true;
}

// Puts the record back to the state of an unpublished library, with no "libid" and version 1. The
// service's old ID then no longer leads to this library.
bool TBrimUserLibGroup::AfterUnpublishUserLibComplete(const QString &ALibGuid)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib || !UserLibEditRecord(this, ALibGuid, [&](pugi::xml_node n) {
            WriteAttrStr(n, QStringLiteral("libid"), QString());
            WriteAttrStr(n, QStringLiteral("version"), QStringLiteral("1"));
            WriteAttrBool(n, QStringLiteral("ismotified"), false);
            WriteAttrBool(n, QStringLiteral("share"), false);
        }))
        return false;
    lib->Info().LibID.clear();
    lib->Info().Version = QStringLiteral("1");
    lib->Info().IsMotified = false;
    lib->Info().IsShared = false;
    return true;
}

// Runs the library's own step first and then brings the record up to the new version. The mark for
// a changed thumbnail is left standing, because the thumbnail is still only in the patch;
// AfterUploadUserLibPatchComplete clears it.
bool TBrimUserLibGroup::AfterGetUserLibSyncInfoComplete(const QString &ALibGuid, const QString &AVersion,
                                                        const QString &ANewIndex, const QStringList &ADeleteFileNames,
                                                        const QStringList &AUploadFileNames)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib || !lib->AfterGetUserLibSyncInfoComplete(ANewIndex, ADeleteFileNames, AUploadFileNames))
        return false;
    pugi::xml_document index;
    QString name, description;
    if (LoadXmlDocument(index, ANewIndex.toUtf8())) {
        name = ReadAttrStr(index.document_element(), QStringLiteral("name"));
        description = ReadAttrStr(index.document_element(), QStringLiteral("description"));
    }
    if (!UserLibEditRecord(this, ALibGuid, [&](pugi::xml_node n) {
            // The index keeps them URL-encoded already.
            WriteAttrStr(n, QStringLiteral("name"), name);
            WriteAttrStr(n, QStringLiteral("description"), description);
            WriteAttrStr(n, QStringLiteral("version"), AVersion);
            WriteAttrBool(n, QStringLiteral("ismotified"), false);
        }))
        return false;
    // The values were written to the record only, so the object reads them from there, decoding
    // the name and description on the way.
    lib->ReadInfo();
    return true;
}

// Called when the patch has arrived at the service. The library's index is replaced and the change
// marks are cleared, and the reload makes the components follow the new index.
bool TBrimUserLibGroup::AfterUploadUserLibPatchComplete(const QString &ALibGuid, const QString &AVersion,
                                                        const QString &ANewIndex)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib || !lib->AfterUploadUserLibPatchComplete(ANewIndex))
        return false;
    if (!UserLibEditRecord(this, ALibGuid, [&](pugi::xml_node n) {
            WriteAttrStr(n, QStringLiteral("version"), AVersion);
            WriteAttrBool(n, QStringLiteral("ismotified"), false);
            WriteAttrBool(n, QStringLiteral("isthumbmotified"), false);
        }))
        return false;
    return lib->ReLoad();
}

// Replaces the whole library folder with a downloaded one. A bad archive or one without a usable
// index ends the method before the disk is touched, and a failure while building the new folder
// leaves the old one in place.
bool TBrimUserLibGroup::AfterDownloadUserLibComplete(const QString &ALibGuid, const QByteArray &AStream)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib || lib->GetPath().isEmpty())
        return false;
    QList<TUserLibArchiveEntry> entries;
    if (!ReadUserLibArchive(AStream, entries))
        return false;
    pugi::xml_document index;
    bool hasIndex = false;
    for (const TUserLibArchiveEntry &e : entries)
        if (e.Name == QLatin1String("index.xml"))
            hasIndex = UserLibParseNewIndex(QString::fromUtf8(e.Bytes), ALibGuid, index);
    if (!hasIndex)
        return false;
    // The new copy is made beside the old one and swapped in only when complete.
    const QString folder = lib->GetPath();
    // Both names lie beside the library folder, so the swap needs only renames and no copying.
    // What an earlier broken run left under these names is removed before the start.
    const QString fresh = folder + QStringLiteral(".download");
    const QString old = folder + QStringLiteral(".old");
    QDir(fresh).removeRecursively();
    QDir(old).removeRecursively();
    bool ok = QDir().mkpath(fresh + QStringLiteral("/thumbs")) && QDir().mkpath(fresh + QStringLiteral("/images"));
    for (const TUserLibArchiveEntry &e : entries) {
        if (!ok)
            break;
        // The index is saved from the parsed document and not from the archive's bytes, because
        // its "id" has been changed to the local library ID.
        if (e.Name == QLatin1String("index.xml"))
            ok = UserLibSaveXml(index, fresh + QStringLiteral("/index.xml"));
        else
            ok = UserLibWriteFile(fresh + QLatin1Char('/') + e.Name, e.Bytes);
    }
    // An archive may come without a thumbnail. The present one is then copied over, as it would
    // otherwise be lost with the old folder.
    if (ok && !QFile::exists(fresh + QStringLiteral("/thumb.png")) && QFile::exists(lib->GetThumbFile()))
        ok = QFile::copy(lib->GetThumbFile(), fresh + QStringLiteral("/thumb.png"));
    if (ok)
        ok = !QDir(folder).exists() || QDir().rename(folder, old);
    // If the new folder cannot take its place, the old one is moved back. The old copy is deleted
    // only after the swap has worked.
    if (ok && !QDir().rename(fresh, folder)) {
        QDir().rename(old, folder);
        ok = false;
    }
    if (!ok) {
        QDir(fresh).removeRecursively();
        return false;
    }
    QDir(old).removeRecursively();
    lib->Clear();
    if (!lib->Load())
        return false;
    if (!UserLibEditRecord(this, ALibGuid, [&](pugi::xml_node n) {
            WriteAttrBool(n, QStringLiteral("share"), true);
            WriteAttrBool(n, QStringLiteral("ismotified"), false);
            WriteAttrBool(n, QStringLiteral("isneeddownload"), false);
        }))
        return false;
    lib->Info().IsNeedDownlaod = false;
    lib->Info().IsShared = true;
    lib->Info().IsMotified = false;
    // Downloading a public library shows it, and ShowLib also writes that to the record. The
    // user's other libraries keep the state they had, and the shown list is brought into line with
    // it.
    if (lib->Info().IsPublicLib)
        ShowLib(ALibGuid, true);
    else if (!lib->Info().IsShow)
        FShowUserLibList.removeOne(lib);
    else if (!FShowUserLibList.contains(lib)) {
        FShowUserLibList << lib;
        Sort();
    }
    return true;
}

namespace {

// The public list's values written into one library record.
bool UserLibWritePublicInfo(TBrimUserLibGroup *AGroup, TBrimUserLibAsset *ALib, const TBrimPublicLibInfo &AInfo,
                            bool AKeepShown, bool ANeedDownload)
{
    // Name and description in AInfo are already URL-encoded, while the owner name is plain. So
    // only the owner name is encoded for the record, and only the first two are decoded for the
    // object.
    if (!UserLibEditRecord(AGroup, ALib->Info().ID, [&](pugi::xml_node n) {
            WriteAttrStr(n, QStringLiteral("name"), AInfo.Name);
            WriteAttrStr(n, QStringLiteral("description"), AInfo.Description);
            WriteAttrStr(n, QStringLiteral("libid"), AInfo.LibID);
            WriteAttrStr(n, QStringLiteral("version"), AInfo.Version);
            WriteAttrStr(n, QStringLiteral("ownerid"), AInfo.OwnerID);
            WriteAttrStr(n, QStringLiteral("ownername"), URLEncode(AInfo.OwnerName));
            WriteAttrStr(n, QStringLiteral("owneremail"), AInfo.OwnerEmail);
            WriteAttrBool(n, QStringLiteral("share"), true);
            if (ANeedDownload)
                WriteAttrBool(n, QStringLiteral("isneeddownload"), true);
            // AKeepShown leaves the present value alone and does not show a hidden library. In the
            // same way ANeedDownload only sets its mark and never clears it.
            if (!AKeepShown)
                WriteAttrBool(n, QStringLiteral("show"), false);
            WriteAttrBool(n, QStringLiteral("isclouddeleted"), false);
            WriteAttrBool(n, QStringLiteral("ispubliclib"), true);
            WriteAttrBool(n, QStringLiteral("isaddpubliclib"), AInfo.IsAdd);
            WriteAttrStr(n, QStringLiteral("previewurl"), AInfo.PreviewURL);
        }))
        return false;
    TBrimUserLibInfo &info = ALib->Info();
    info.Name = URLDecode(AInfo.Name);
    info.Description = URLDecode(AInfo.Description);
    info.LibID = AInfo.LibID;
    info.Version = AInfo.Version;
    info.OwnerID = AInfo.OwnerID;
    info.OwnerName = AInfo.OwnerName;
    info.OwnerEmail = AInfo.OwnerEmail;
    info.IsShared = true;
    if (ANeedDownload)
        info.IsNeedDownlaod = true;
    if (!AKeepShown)
        info.IsShow = false;
    info.IsCloudDeleted = false;
    info.IsAddPublicLib = AInfo.IsAdd;
    info.IsPublicLib = true;
    info.PreviewURL = AInfo.PreviewURL;
    return true;
}

} // namespace

// Compares the service's list with the local libraries by LibID. A known library gets its share
// count or becomes a subscription; an unknown one gets a record and an empty folder, marked for
// download.
bool TBrimUserLibGroup::AfterGetAllCloudUserLibInfoComplete(const QList<TBrimUserLibSyncInfo> &ALibInfoList)
{
    bool result = false;
    const TUserInfo *user = UserLibCurrentUser();
    const QString myEmail = user ? user->Email() : QString();
    for (const TBrimUserLibSyncInfo &info : ALibInfoList) {
        TBrimUserLibAsset *found = nullptr;
        for (TBrimUserLibAsset *lib : FUserLibList)
            if (lib->Info().LibID == info.LibID) {
                found = lib;
                break;
            }
        if (found) {
            const TBrimUserLibInfo &have = found->Info();
            if (!have.IsPublicLib) {
                // Only the count is taken over; a library struck out after
                // its sharing was cancelled stays so until the user deletes it.
                found->Info().ShareCount = info.SharedCount;
                result = true;
            } else if (!have.IsAddPublicLib) {
                // A public library the account's list names is one it
                // subscribes to (from another computer, say).
                TBrimPublicLibInfo pub;
                // UserLibWritePublicInfo expects name and description encoded, but the object
                // holds them decoded, so they are encoded again here.
                pub.LibID = have.LibID;
                pub.Name = URLEncode(have.Name);
                pub.Description = URLEncode(have.Description);
                pub.Version = have.Version;
                pub.ShareCount = have.ShareCount;
                pub.OwnerID = have.OwnerID;
                pub.OwnerEmail = have.OwnerEmail;
                pub.OwnerName = have.OwnerName;
                pub.IsAdd = true;
                pub.PreviewURL = have.PreviewURL;
                result = UserLibWritePublicInfo(this, found, pub, true, false);
                if (result) {
                    // Load does nothing for a loaded library, so Clear has to come first.
                    found->Clear();
                    found->Load();
                }
            }
            continue;
        }
        TBrimUserLibEntry entry;
        entry.Name = URLDecode(info.Name);
        entry.Description = URLDecode(info.Description);
        QString id;
        try {
            // The ID is cleared when Add raises. FindLib then gives null and the entry is skipped,
            // so one library that cannot be set up does not stop the rest.
            id = Add(entry, info.LibID);
        } catch (const std::exception &) {
            id.clear();
        }
        TBrimUserLibAsset *lib = FindLib(id);
        if (!lib)
            continue;
        const bool otherOwner = !info.OwnerEmail.isEmpty() && info.OwnerEmail != myEmail;
        result = UserLibEditRecord(this, id, [&](pugi::xml_node n) {
            WriteAttrStr(n, QStringLiteral("libid"), info.LibID);
            WriteAttrStr(n, QStringLiteral("version"), info.Version);
            if (info.isPublic)
                WriteAttrBool(n, QStringLiteral("ispubliclib"), true);
            // Add writes the signed-in user as the owner of a new record. For somebody else's
            // library that is wrong, and the list gives only the e-mail, so ID and name are
            // emptied. The share count is stored only for the user's own library.
            if (!info.OwnerEmail.isEmpty()) {
                WriteAttrStr(n, QStringLiteral("owneremail"), info.OwnerEmail);
                if (otherOwner) {
                    WriteAttrStr(n, QStringLiteral("ownerid"), QString());
                    WriteAttrStr(n, QStringLiteral("ownername"), QString());
                } else {
                    WriteAttrInt(n, QStringLiteral("sharecount"), info.SharedCount);
                }
            }
            WriteAttrBool(n, QStringLiteral("share"), true);
            WriteAttrBool(n, QStringLiteral("isneeddownload"), true);
        });
        if (result)
            lib->ReadInfo();
    }
    if (result)
        UserLibSortByName(FUserLibList);
    return result;
}

// Records that the library is gone from the service: no longer shared or shown. Its folder and its
// object stay, so the user can still see it and decide to delete it.
bool TBrimUserLibGroup::AfterCheckSyncInfo(const QString &ALibGuid, TUserLibCloudState AState)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib)
        return false;
    const bool isPublic = lib->Info().IsPublicLib;
    if (!UserLibEditRecord(this, ALibGuid, [&](pugi::xml_node n) {
            WriteAttrBool(n, QStringLiteral("share"), false);
            WriteAttrStr(n, QStringLiteral("sharecount"), QStringLiteral("0"));
            WriteAttrBool(n, QStringLiteral("show"), false);
            WriteAttrBool(n, QStringLiteral("isclouddeleted"), true);
            if (isPublic)
                WriteAttrBool(n, QStringLiteral("isaddpubliclib"), false);
        }))
        return false;
    if (AState == csDelete) {
        lib->Info().IsShared = false;
        lib->Info().IsShow = false;
        lib->Info().ShareCount = 0;
        if (isPublic)
            lib->Info().IsAddPublicLib = false;
        lib->Info().IsCloudDeleted = true;
        FShowUserLibList.removeOne(lib);
    }
    return true;
}

bool TBrimUserLibGroup::ReloadLib(const QString &ALibGuid)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    return lib && lib->ReLoad();
}


// Takes over the list of public libraries, again matched by LibID. Known ones are updated, and
// unknown ones are added as records with an empty folder that a later download fills.
bool TBrimUserLibGroup::AfterGetAllPublicLibInfoComplete(const QList<TBrimPublicLibInfo> &ALibInfoList)
{
    bool result = false;
    const TUserInfo *user = UserLibCurrentUser();
    const QString myEmail = user ? user->Email() : QString();
    // The mark lives in memory only and is rebuilt from each list. Clearing it for all libraries
    // first lets it vanish from one that is no longer in the list.
    for (TBrimUserLibAsset *lib : FUserLibList)
        lib->Info().IsOwnPublic = false;
    for (const TBrimPublicLibInfo &info : ALibInfoList) {
        const bool mine = !info.OwnerEmail.isEmpty() && info.OwnerEmail == myEmail;
        TBrimUserLibAsset *found = nullptr;
        for (TBrimUserLibAsset *lib : FUserLibList)
            if (lib->Info().LibID == info.LibID) {
                found = lib;
                break;
            }
        if (found) {
            // The user's own library stays his own (taking it as a public one
            // would make it read-only and leave it out of his syncs): the list
            // only tells that it is public and where its preview is.
            if (mine && !found->Info().IsPublicLib) {
                found->Info().IsOwnPublic = true;
                found->Info().PreviewURL = info.PreviewURL;
                continue;
            }
            // A known library keeps its shown state and its files: the flags say to leave "show"
            // alone and not to ask for a download.
            result = UserLibWritePublicInfo(this, found, info, true, false);
            if (result && !found->Info().IsShow)
                FShowUserLibList.removeOne(found);
            continue;
        }
        TBrimUserLibEntry entry;
        entry.Name = URLDecode(info.Name);
        entry.Description = URLDecode(info.Description);
        QString id;
        try {
            id = Add(entry, info.LibID);
        } catch (const std::exception &) {
            id.clear();
        }
        TBrimUserLibAsset *lib = FindLib(id);
        if (!lib)
            continue;
        // Add has put the new library into the shown list. Only the user's own stays there; one by
        // somebody else is hidden until it is downloaded.
        result = UserLibWritePublicInfo(this, lib, info, mine, true);
        if (result && !mine)
            FShowUserLibList.removeOne(lib);
    }
    if (result)
        Sort();
    return result;
}

bool TBrimUserLibGroup::AfterCheckLocalPublicLib(const QString &ALibGuid, TUserLibCloudState AState)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    // Has to be read before AfterCheckSyncInfo, which clears this mark for a public library.
    const bool subscribed = lib && lib->Info().IsAddPublicLib;
    if (!lib || !AfterCheckSyncInfo(ALibGuid, AState))
        return false;
    // A subscribed copy stays, struck out in the manager, until the user deletes it.
    if (AState != csDelete || subscribed)
        return true;
    // A public library that was only listed and never subscribed to goes completely, together with
    // its record, and lib is no longer valid afterwards.
    return RemoveLib(lib, true);
}

bool TBrimUserLibGroup::AfterCheckDownloadPublicLibComplete(const QString &ALibGuid)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib || !UserLibEditRecord(this, ALibGuid, [&](pugi::xml_node n) {
            WriteAttrBool(n, QStringLiteral("isaddpubliclib"), true);
            WriteAttrBool(n, QStringLiteral("isclouddeleted"), false);
        }))
        return false;
    lib->Info().IsAddPublicLib = true;
    lib->Info().IsCloudDeleted = false;
    return true;
}

// Ends a subscription. RemoveLib without deleting the record takes away the files but keeps a
// public library known, so that it can be subscribed to again.
bool TBrimUserLibGroup::AfterRemovePublicLibComplete(const QString &ALibGuid)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib || !UserLibEditRecord(this, ALibGuid, [&](pugi::xml_node n) {
            WriteAttrBool(n, QStringLiteral("isaddpubliclib"), false);
            WriteAttrBool(n, QStringLiteral("share"), false);
        }))
        return false;
    lib->Info().IsAddPublicLib = false;
    lib->Info().IsShared = false;
    return RemoveLib(lib, false);
}

bool TBrimUserLibGroup::AfterGetShareUsersComplete(const QString &ALibGuid, int ACount)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib || !UserLibEditRecord(this, ALibGuid, [&](pugi::xml_node n) {
            WriteAttrInt(n, QStringLiteral("sharecount"), ACount);
        }))
        return false;
    lib->Info().ShareCount = ACount;
    return true;
}

// ---------------------------------------------------------------- library files

namespace {

// The dot is part of both values, and ImportLib puts one before the suffix to match.
const QString KUserLibBklExt = QStringLiteral(".bkl");
const QString KUserLibBkbExt = QStringLiteral(".bkb");

// The file's bytes when it is a plain file of at most the library file size.
std::optional<QByteArray> UserLibReadLibFile(const QString &AFileName)
{
    // The size is checked before reading, so a huge file is never taken into memory. An empty file
    // gives empty bytes and not nullopt; it is refused later, when it is opened as an archive.
    const QFileInfo info(AFileName);
    if (!info.isFile() || info.size() > TBrimUserLibGroup::MaxLibFileBytes)
        return std::nullopt;
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// An older library file's entry: "brimup.property" or one XML file at the
// root whose name could be a component ID.
bool UserLibIsBkbEntryName(const QString &AName)
{
    if (AName == QLatin1String("brimup.property"))
        return true;
    // With "/" and "\" ruled out, each file of the archive lands directly in the library folder:
    // "abc.xml" can pass, "sub/abc.xml" cannot.
    if (!AName.endsWith(QLatin1String(".xml")) || AName.contains(QLatin1Char('/')) || AName.contains(QLatin1Char('\\')))
        return false;
    return IsUserLibComIDSafe(AName.left(AName.size() - 4));
}

// An older library file read whole with the same bounds as a library
// archive; false for any other name, a link or too many bytes.
bool UserLibReadBkb(const QByteArray &AStream, QList<TUserLibArchiveEntry> &AEntries)
{
    AEntries.clear();
    try {
        TBrimZipFile zip;
        zip.Open(AStream, false);
        const QList<TBrimZipEntryInfo> infos = zip.Entries();
        if (infos.size() > UserLibArchiveMaxEntries)
            return false;
        qint64 total = 0;
        for (const TBrimZipEntryInfo &info : infos) {
            // Unlike in ReadUserLibArchive, folder entries are not skipped here; a name ending in
            // "/" fails the name test and refuses the file.
            total += info.Size;
            if (!UserLibIsBkbEntryName(info.Name) || info.IsLink || info.Size < 0 || total > UserLibArchiveMaxBytes)
                return false;
        }
        total = 0;
        for (const TBrimZipEntryInfo &info : infos) {
            TUserLibArchiveEntry e{info.Name, zip.Read(info.Name)};
            total += e.Bytes.size();
            if (total > UserLibArchiveMaxBytes)
                return false;
            AEntries << e;
        }
    } catch (const std::exception &) {
        AEntries.clear();
        return false;
    }
    return true;
}

// Reads "key=value" lines, and the first "LibType" line decides. Trimming both sides makes
// "LibType = LtImage" followed by a carriage return give "LtImage". An unknown type gives an empty
// text, which callers treat as an invalid file.
QString UserLibBkbType(const QList<TUserLibArchiveEntry> &AEntries)
{
    for (const TUserLibArchiveEntry &e : AEntries) {
        if (e.Name != QLatin1String("brimup.property"))
            continue;
        for (const QByteArray &line : e.Bytes.split('\n')) {
            const int eq = line.indexOf('=');
            if (eq < 0 || QString::fromUtf8(line.left(eq)).trimmed() != QLatin1String("LibType"))
                continue;
            const QString type = QString::fromUtf8(line.mid(eq + 1)).trimmed();
            if (type == QLatin1String("LtCustomCom") || type == QLatin1String("LtTemplete")
                || type == QLatin1String("LtImage"))
                return type;
            return QString();
        }
    }
    return QString();
}

// An export file read and checked: the library layout only, its index a
// "lib" whose "id" holds "-", a thumbnail, and component IDs that are
// GUIDs or name a data file of the archive.
bool UserLibReadBkl(const QString &AFileName, QList<TUserLibArchiveEntry> &AEntries, QString *ADescription)
{
    const std::optional<QByteArray> bytes = UserLibReadLibFile(AFileName);
    if (!bytes || !ReadUserLibArchive(*bytes, AEntries))
        return false;
    QSet<QString> names;
    for (const TUserLibArchiveEntry &e : AEntries)
        names.insert(e.Name);
    if (!names.contains(QStringLiteral("index.xml")) || !names.contains(QStringLiteral("thumb.png")))
        return false;
    pugi::xml_document index;
    for (const TUserLibArchiveEntry &e : AEntries)
        if (e.Name == QLatin1String("index.xml") && !LoadXmlDocument(index, e.Bytes))
            return false;
    const pugi::xml_node root = index.document_element();
    if (!root || QString::fromUtf8(root.name()) != QLatin1String("lib")
        || !ReadAttrStr(root, QStringLiteral("id")).contains(QLatin1Char('-')))
        return false;
    for (pugi::xml_node n : root.children("component")) {
        const QString id = ReadAttrStr(n, QStringLiteral("id"));
        // A GUID is accepted without a data file, because an index also keeps the records of
        // deleted components, whose files are gone. Any other ID must have its file in the
        // archive.
        if (!IsUserLibIDSafe(id) && !(IsUserLibComIDSafe(id) && names.contains(id + QStringLiteral(".xml"))))
            return false;
    }
    if (ADescription)
        *ADescription = URLDecode(ReadAttrStr(root, QStringLiteral("description")));
    return true;
}

} // namespace

// Can be replaced like AskPictureFiles, so that the file need not come from the dialog. An empty
// text means that the user chose nothing.
std::function<QString(QWidget *)> TBrimUserLibGroup::AskLibFile = [](QWidget *AOwner) {
    QFileDialog dialog(AOwner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bkl"));
    dialog.setNameFilter(QStringLiteral("Brimlake LibFile (*%1 *%2)").arg(KUserLibBklExt, KUserLibBkbExt));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
};

bool TBrimUserLibGroup::ExportLib(const QString &ALibGuid, const QString &AFileName)
{
    TBrimUserLibAsset *lib = FindLib(ALibGuid);
    if (!lib || AFileName.isEmpty() || lib->GetPath().isEmpty() || !QDir(lib->GetPath()).exists())
        return false;
    try {
        // Written beside the target and renamed over it only when complete.
        return UserLibWriteFile(AFileName, UserLibZipFolder(lib->GetPath()));
    } catch (const std::exception &) {
        return false;
    }
}

// Does the full reading and checking of an import and throws the content away, so it costs as much
// as reading the file for real.
bool TBrimUserLibGroup::CheckBklFile(const QString &AFileName, QString *ADescription)
{
    QList<TUserLibArchiveEntry> entries;
    return UserLibReadBkl(AFileName, entries, ADescription);
}

// An empty result stands for an unreadable file, a refused archive and an unknown type alike, and
// CheckBkbFile builds on that.
QString TBrimUserLibGroup::GetBkbLibType(const QString &AFileName)
{
    const std::optional<QByteArray> bytes = UserLibReadLibFile(AFileName);
    QList<TUserLibArchiveEntry> entries;
    if (!bytes || !UserLibReadBkb(*bytes, entries))
        return QString();
    return UserLibBkbType(entries);
}

bool TBrimUserLibGroup::CheckBkbFile(const QString &AFileName)
{
    return !GetBkbLibType(AFileName).isEmpty();
}

// Reads and checks the file completely before anything is created, then makes a new library, fills
// its folder and reloads it. On failure it returns null and puts a text for the user into AHint,
// which may be null.
TBrimUserLibAsset *TBrimUserLibGroup::ImportLibFile(const QString &AFileName, const QString &AExt, QString *AHint)
{
    const auto refuse = [AHint](TBrimMessageID AText) -> TBrimUserLibAsset * {
        if (AHint)
            *AHint = MessageStrs[AText];
        return nullptr;
    };
    QList<TUserLibArchiveEntry> entries;
    QString description, type;
    const bool isBkl = AExt == KUserLibBklExt;
    if (isBkl) {
        if (!UserLibReadBkl(AFileName, entries, &description))
            return refuse(msgUserLibImportLibFailedHint);
    } else {
        const std::optional<QByteArray> bytes = UserLibReadLibFile(AFileName);
        if (!bytes || !UserLibReadBkb(*bytes, entries))
            return refuse(msgUserLibImportLibFailedHint);
        type = UserLibBkbType(entries);
        if (type.isEmpty())
            return refuse(msgUserLibImportLibFailedHint);
    }
    TBrimUserLibEntry entry;
    // The library is named after the file without its last suffix: "My.Set.bkl" becomes "My.Set".
    // The description comes only from the newer format and stays empty for the older one.
    entry.Name = QFileInfo(AFileName).completeBaseName();
    entry.Description = description;
    QString id;
    try {
        // Without an ID from the service Add always makes a new library, so importing the same
        // file twice gives two libraries.
        id = Add(entry, QString());
    } catch (const std::exception &) {
        id.clear();
    }
    TBrimUserLibAsset *lib = FindLib(id);
    if (!lib)
        return refuse(msgImportFail);
    // Every entry name was checked: each lands inside the new folder.
    const QString folder = lib->GetPath();
    bool ok = !folder.isEmpty();
    for (const TUserLibArchiveEntry &e : entries) {
        if (!ok)
            break;
        // Files with the same name replace the ones Add has just made, so the index and thumbnail
        // of a newer library file take the place of the empty index and the default picture.
        ok = UserLibWriteFile(folder + QLatin1Char('/') + e.Name, e.Bytes);
    }
    if (ok && !isBkl) {
        // The conversion works on the files in the folder, so it comes after they are written. The
        // type was read from the entries in memory before, so the property file can be deleted
        // once the conversion is done.
        ok = TUserAssetsCompatible::DoMakeCompatible_2_2(folder, QString());
        if (ok && type == QLatin1String("LtTemplete"))
            TUserAssetsCompatible::DoMakeTemplateCompatible_2_2(folder);
        QFile::remove(folder + QStringLiteral("/brimup.property"));
        QFile::remove(folder + QStringLiteral("/compatible.dat"));
    }
    if (ok) {
        // Add loaded the library while it was still empty, so it is read again to pick up the
        // imported components.
        lib->Clear();
        ok = lib->ReLoad();
    }
    if (!ok) {
        // A failed import leaves no half library behind.
        RemoveLib(lib, true);
        return refuse(msgImportFail);
    }
    return lib;
}

// Null can mean a failed import or a cancelled choice. Only the failure shows a message, since
// cancelling sets no hint.
TBrimUserLibAsset *TBrimUserLibGroup::ImportLib()
{
    const QString file = AskLibFile ? AskLibFile(GetActiveForm()) : QString();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return nullptr;
    QString hint;
    // QFileInfo::suffix leaves out the dot, so for "a.bkl" it is put back to give ".bkl", the form
    // ImportLibFile compares with.
    TBrimUserLibAsset *lib = ImportLibFile(file, QLatin1Char('.') + QFileInfo(file).suffix(), &hint);
    if (!lib && !hint.isEmpty())
        TToast::ShowToast(hint, false);
    return lib;
}
