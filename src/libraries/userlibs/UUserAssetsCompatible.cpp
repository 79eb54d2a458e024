/*
 * Brings component, image and template collections kept in two older folder layouts into the
 * user's library folder. ExecUpdateAsset first copies unmerged version-one collections into the
 * version-two tree, then turns each unmarked version-two folder into a library of its own:
 * registered in the user's index.xml, filled with a copy, and given an index of its components.
 * The state kept between runs is a marker file, compatible.dat, in the old folder; a folder
 * without it is still to be done, which is also what CanUpdateAsset looks for. UserEmail has to be
 * set before a run, because the target folder is derived from it.
 */
#include "libraries/userlibs/UUserAssetsCompatible.h"

#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "libraries/userlibs/UUserLibTypes.h"
#include "libs/vxlib/USysUtils.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Both old roots use these subfolder names. Merging keeps the kind, so a version-one template
// collection still gets the extra template rewrite later.
const QStringList KAssetsKinds = {QStringLiteral("coms"), QStringLiteral("images"), QStringLiteral("templates")};
const QString KAssetsMarker = QStringLiteral("compatible.dat");

// A short write counts as failure and is cancelled; commit is reached only when the whole document
// was accepted.
bool AssetsSaveXml(const pugi::xml_document &ADoc, const QString &APath)
{
    const QByteArray data = SaveXmlDocument(ADoc);
    TAtomicSaveFile file(APath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The direct subfolders of a folder in listing order; links are not followed.
QStringList AssetsSubfolders(const QString &AFolder)
{
    // A folder that does not exist gives an empty list, so callers need not check that an old root
    // is there.
    QStringList list;
    const QDir dir(AFolder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (!info.isSymLink())
            list << info.absoluteFilePath();
    return list;
}

// Files directly in a folder whose extension is exactly ".xml".
QStringList AssetsXmlFiles(const QString &AFolder)
{
    // The folder's own index.xml is left out, otherwise it would be listed as a component of
    // itself.
    QStringList list;
    const QDir dir(AFolder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name))
        if (!info.isSymLink() && info.fileName().endsWith(QLatin1String(".xml"), Qt::CaseSensitive)
            && info.fileName() != QLatin1String("index.xml"))
            list << info.absoluteFilePath();
    return list;
}

// Copies the folder's files and subfolders (links left out) into ATo; the
// source is only read.
bool AssetsCopyTree(const QString &AFrom, const QString &ATo)
{
    if (!QDir().mkpath(ATo))
        return false;
    QDirIterator it(AFrom, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QFileInfo info(from);
        if (info.isSymLink())
            continue;
        const QString to = ATo + QLatin1Char('/') + QDir(AFrom).relativeFilePath(from);
        if (info.isDir()) {
            if (!QDir().mkpath(to))
                return false;
            continue;
        }
        // The parent is made here too, so a file does not depend on its folder having been visited
        // first.
        if (!QDir().mkpath(QFileInfo(to).absolutePath()))
            return false;
        // QFile::copy refuses to overwrite. Removing first lets a collection's own thumb.png
        // replace the default one RegisterLib has just put in the new library.
        if (QFile::exists(to) && !QFile::remove(to))
            return false;
        if (!QFile::copy(from, to))
            return false;
    }
    return true;
}

bool AssetsIsMarked(const QString &AFolder)
{
    // Only the marker's presence counts; its content is not read.
    return QFile::exists(AFolder + QLatin1Char('/') + KAssetsMarker);
}

QString AssetsNow()
{
    return UserLibTimeToText(QDateTime::currentDateTime());
}

} // namespace

// absolutePath drops the last path part, so /home/u/Brimlake2 gives /home/u/Brimlake/libs. This
// relies on the data folder's path having no trailing slash, which would keep Brimlake2 in the
// result.
QString TUserAssetsCompatible::VersionOneRoot()
{
    // "Brimlake" beside the user data folder "Brimlake2".
    return QFileInfo(GetUserDataDir()).absolutePath() + QStringLiteral("/Brimlake/libs");
}

QString TUserAssetsCompatible::VersionTwoRoot()
{
    return GetUserDataDir() + QStringLiteral("/libs");
}

// Empty when there is no e-mail or when the folder derived from it does not lie below the
// libraries root. Both paths are cleaned first so that ".." parts are resolved before the
// comparison, and the added slash keeps a sibling such as libs2 from passing as part of libs.
QString TUserAssetsCompatible::UserLibRoot() const
{
    if (UserEmail.isEmpty())
        return QString();
    const QString root = QDir::cleanPath(GetUserLibsDir());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + UserLibFolderOfEmail(UserEmail));
    return path.startsWith(root + QLatin1Char('/')) ? path : QString();
}

void TUserAssetsCompatible::Repaint() const
{
    if (OnRepaint)
        OnRepaint();
}

// A folder whose conversion failed has no marker, so it keeps this true and is tried again on the
// next run.
bool TUserAssetsCompatible::CanUpdateAsset() const
{
    // A version-1 collection counts until it has been merged (it gets the marker then).
    for (const QString &kind : KAssetsKinds)
        for (const QString &folder : AssetsSubfolders(VersionOneRoot() + QLatin1Char('/') + kind))
            if (!AssetsIsMarked(folder))
                return true;
    for (const QString &kind : KAssetsKinds)
        for (const QString &folder : AssetsSubfolders(VersionTwoRoot() + QLatin1Char('/') + kind))
            if (!AssetsIsMarked(folder))
                return true;
    return false;
}

bool TUserAssetsCompatible::MergeVersionOne()
{
    for (const QString &kind : KAssetsKinds) {
        const QString target = VersionTwoRoot() + QLatin1Char('/') + kind;
        for (const QString &folder : AssetsSubfolders(VersionOneRoot() + QLatin1Char('/') + kind)) {
            if (AssetsIsMarked(folder))
                continue;
            // The first free name is taken: for "Icons" it tries "Icons Merge", then "Icons
            // Merge1", then "Icons Merge2".
            const QString base = QFileInfo(folder).fileName() + QStringLiteral(" Merge");
            QString name = base;
            for (int n = 1; QFileInfo::exists(target + QLatin1Char('/') + name); ++n)
                name = base + QString::number(n);
            if (!AssetsCopyTree(folder, target + QLatin1Char('/') + name)) {
                // A partial copy left here would be unmarked, and the next run would convert it as
                // if it were a whole collection.
                QDir(target + QLatin1Char('/') + name).removeRecursively();
                throw std::runtime_error("cannot copy an old collection");
            }
            // Merged once: the next run leaves it alone.
            pugi::xml_document marker;
            pugi::xml_node root = marker.append_child("lib");
            WriteAttrStr(root, QStringLiteral("merged"), name);
            // The marker goes into the old folder only after the copy. Written earlier, it would
            // be copied along and ExecUpdateAsset would skip the merged collection.
            AssetsSaveXml(marker, folder + QLatin1Char('/') + KAssetsMarker);
            Repaint();
        }
    }
    return true;
}

// Returns the new library's ID. An empty result makes the caller skip this one collection, while
// the exception thrown below ends the whole run in ExecUpdateAsset.
QString TUserAssetsCompatible::RegisterLib(const QString &AName)
{
    const QString root = UserLibRoot();
    if (root.isEmpty() || !QDir().mkpath(root))
        return QString();
    const QString indexPath = root + QStringLiteral("/index.xml");
    pugi::xml_document doc;
    if (QFile::exists(indexPath)) {
        // An index that exists but cannot be read is left untouched; starting a new one would drop
        // the libraries already listed in it.
        if (!LoadXmlDocumentFromFile(doc, indexPath) || !doc.document_element())
            return QString();
    } else {
        doc.append_child("libs");
    }
    const QString id = NewGUIDString();
    pugi::xml_node n = doc.document_element().append_child("lib");
    WriteAttrStr(n, QStringLiteral("id"), id);
    WriteAttrStr(n, QStringLiteral("name"), URLEncode(AName));
    WriteAttrStr(n, QStringLiteral("description"), QString());
    WriteAttrStr(n, QStringLiteral("libid"), QString());
    WriteAttrStr(n, QStringLiteral("version"), QStringLiteral("1"));
    WriteAttrStr(n, QStringLiteral("ownerid"), UserID);
    WriteAttrStr(n, QStringLiteral("owneremail"), UserEmail);
    WriteAttrStr(n, QStringLiteral("ownername"), URLEncode(UserName));
    WriteAttrBool(n, QStringLiteral("share"), false);
    WriteAttrInt(n, QStringLiteral("sharecount"), 0);
    WriteAttrBool(n, QStringLiteral("ismotified"), true);
    WriteAttrBool(n, QStringLiteral("show"), true);
    for (const char *flag : {"isdeleted", "isneeddownload", "isclouddeleted", "ispubliclib", "isaddpubliclib"})
        WriteAttrBool(n, QString::fromLatin1(flag), false);
    WriteAttrStr(n, QStringLiteral("previewurl"), QString());
    WriteAttrBool(n, QStringLiteral("isthumbmotified"), false);
    if (!AssetsSaveXml(doc, indexPath))
        return QString();
    const QString folder = root + QLatin1Char('/') + id;
    if (!QDir().mkpath(folder))
        return QString();
    if (!QDir().mkpath(folder + QStringLiteral("/thumbs")) || !QDir().mkpath(folder + QStringLiteral("/images"))
        || !UserLibDefaultThumb().save(folder + QStringLiteral("/thumb.png"), "PNG"))
        throw std::runtime_error("cannot make the library folders");
    pugi::xml_document index;
    pugi::xml_node lib = index.append_child("lib");
    WriteAttrStr(lib, QStringLiteral("id"), id);
    WriteAttrStr(lib, QStringLiteral("name"), URLEncode(AName));
    WriteAttrStr(lib, QStringLiteral("description"), QString());
    WriteAttrStr(lib, QStringLiteral("version"), QStringLiteral("1"));
    if (!AssetsSaveXml(index, folder + QStringLiteral("/index.xml")))
        return QString();
    return id;
}

// Works on a copy inside the newly registered library and writes the marker last. On failure the
// copy and the marker are removed, so the old folder counts as unconverted again.
bool TUserAssetsCompatible::ConvertFolder(const QString &AFolder, bool AIsTemplates)
{
    const QString name = QFileInfo(AFolder).fileName();
    const QString id = RegisterLib(name);
    if (id.isEmpty())
        return false;
    const QString libFolder = UserLibRoot() + QLatin1Char('/') + id;
    pugi::xml_document index;
    pugi::xml_node root = index.append_child("lib");
    WriteAttrStr(root, QStringLiteral("id"), id);
    WriteAttrStr(root, QStringLiteral("name"), URLEncode(name));
    WriteAttrStr(root, QStringLiteral("description"), QString());
    WriteAttrStr(root, QStringLiteral("version"), QStringLiteral("1"));
    // The collection is copied first and listed in the copy: the old folder
    // itself gets nothing but its marker.
    bool ok = AssetsCopyTree(AFolder, libFolder);
    if (ok) {
        QFile::remove(libFolder + QStringLiteral("/brimup.property"));
        QFile::remove(libFolder + QLatin1Char('/') + KAssetsMarker);
        // The index is passed as text because the copy may have brought in an index.xml of its
        // own, which must not serve as the base. It also leaves this document without components
        // when it is saved as the marker.
        ok = DoMakeCompatible_2_2(libFolder, XmlDocumentText(index, false));
    }
    // A marker that cannot be written fails the conversion; otherwise the next run would make a
    // second library from the same folder.
    if (ok)
        ok = AssetsSaveXml(index, AFolder + QLatin1Char('/') + KAssetsMarker);
    if (!ok) {
        QDir(libFolder).removeRecursively();
        QFile::remove(AFolder + QLatin1Char('/') + KAssetsMarker);
        return false;
    }
    // This has to follow the indexing: the rewrite drops the old root element, from which the
    // component's name and creation date are read.
    if (AIsTemplates)
        DoMakeTemplateCompatible_2_2(libFolder);
    FMadeLibs << id;
    return true;
}

// True means the run has ended, not that each folder was converted. Libraries finished before an
// exception stay in FMadeLibs.
bool TUserAssetsCompatible::ExecUpdateAsset()
{
    FMadeLibs.clear();
    try {
        // Merging comes first so that its copies, which carry no marker, are picked up by the loop
        // below in the same run. It needs no user, unlike the conversion.
        MergeVersionOne();
        for (const QString &kind : {QStringLiteral("coms"), QStringLiteral("images"), QStringLiteral("templates")}) {
            for (const QString &folder : AssetsSubfolders(VersionTwoRoot() + QLatin1Char('/') + kind)) {
                if (AssetsIsMarked(folder))
                    continue;
                if (!ConvertFolder(folder, kind == QLatin1String("templates")))
                    TLogger::GetInstance()->Warn(QStringLiteral("Old library folder not converted: ") + folder);
                Repaint();
            }
        }
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TUserAssetsCompatible.ExecUpdateAsset: ")
                                      + QString::fromUtf8(e.what()));
    }
    return true;
}

// Adds one component entry per readable XML file to a base index and saves it as the folder's
// index.xml. The base is AIndexData, or the index.xml already there when that text is empty;
// entries the base already has are kept.
bool TUserAssetsCompatible::DoMakeCompatible_2_2(const QString &ADirName, const QString &AIndexData)
{
    if (!QDir(ADirName).exists())
        return false;
    try {
        pugi::xml_document index;
        const bool read = AIndexData.isEmpty()
                              ? LoadXmlDocumentFromFile(index, ADirName + QStringLiteral("/index.xml"))
                              : LoadXmlDocument(index, AIndexData.toUtf8());
        if (!read || !index.document_element())
            return false;
        for (const QString &file : AssetsXmlFiles(ADirName)) {
            const QString fileName = QFileInfo(file).fileName();
            if (fileName == QLatin1String("brimup.property"))
                continue;
            // The ID is the file name without its four-character extension: "button.xml" has 10
            // characters, so the first 6 give "button".
            const QString id = fileName.left(fileName.size() - 4);
            pugi::xml_document data;
            // An unreadable file stays where it is and is not listed.
            if (!IsUserLibComIDSafe(id) || !LoadXmlDocumentFromFile(data, file) || !data.document_element())
                continue;
            const pugi::xml_node top = data.document_element();
            const QString created = ReadAttrStr(top, QStringLiteral("createDate"));
            pugi::xml_node c = index.document_element().append_child("component");
            WriteAttrStr(c, QStringLiteral("id"), id);
            WriteAttrStr(c, QStringLiteral("name"), URLEncode(ReadAttrStr(top, QStringLiteral("name"))));
            WriteAttrBool(c, QStringLiteral("isdeleted"), false);
            // The file's own date is taken over as it stands; the current time is used only when
            // there is none.
            WriteAttrStr(c, QStringLiteral("createtime"), created.isEmpty() ? AssetsNow() : created);
        }
        return AssetsSaveXml(index, ADirName + QStringLiteral("/index.xml"));
    } catch (...) {
        return false;
    }
}

// Rewrites template files in place and returns true if at least one was saved. Files without a
// brimup element under their root stay as they are, so a file already rewritten is normally passed
// over.
bool TUserAssetsCompatible::DoMakeTemplateCompatible_2_2(const QString &ADirName)
{
    bool result = false;
    try {
        for (const QString &file : AssetsXmlFiles(ADirName)) {
            pugi::xml_document old;
            if (!LoadXmlDocumentFromFile(old, file))
                continue;
            const pugi::xml_node brimup = old.document_element().child("brimup");
            if (!brimup)
                continue;
            pugi::xml_document doc;
            pugi::xml_node root = doc.append_child("ComponentLib");
            WriteAttrStr(root, QStringLiteral("version"), ReadAttrStr(brimup, QStringLiteral("version")));
            WriteAttrStr(root, QStringLiteral("minAllowVersion"), QStringLiteral("4.3"));
            WriteAttrStr(root, QStringLiteral("platform"), ReadAttrStr(brimup, QStringLiteral("platform")));
            // Each file gets fresh page and project IDs; none are taken from the old document.
            WriteAttrStr(root, QStringLiteral("pageID"), NewGUIDString());
            WriteAttrStr(root, QStringLiteral("projectID"), NewGUIDString());
            // The controls level disappears: brimup/controls holding A and B becomes ComponentLib
            // holding A and B directly, in the same order.
            for (pugi::xml_node child : brimup.child("controls").children())
                root.append_copy(child);
            if (AssetsSaveXml(doc, file))
                result = true;
        }
    } catch (...) {
        return false;
    }
    return result;
}
