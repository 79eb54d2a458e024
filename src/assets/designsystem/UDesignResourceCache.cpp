/*
 * Keeps a user's library list and selected library in index.json files, and hands out the files of
 * pictures and component packages. A request for such files is answered through the callback
 * within the same call when they are on disk, and otherwise passed on as a download. Picture and
 * component paths are tested against the user's folder before they are used. Without a known user
 * that folder is an empty string, which ends loads and file requests early. The library ID must be
 * set on the file cache before it can name thumbnails or remove the files of deleted resources.
 */
#include "assets/designsystem/UDesignResourceCache.h"

#include "assets/designsystem/UDesignSystemUtils.h"
#include "assets/designsystem/UResDownloader.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Deletes one file of the user's cache; false when it is not there or is
// not the cache's to delete.
bool DesignDeleteCacheFile(const QString &APath)
{
    const QString user = TDesignUtils::GetUserCacheDir();
    if (APath.isEmpty() || !TDesignUtils::IsInsideFolder(APath, user))
        return false;
    const QFileInfo info(APath);
    // Folders are refused, so a path that names one leaves its contents alone.
    if (!info.exists() || info.isDir())
        return false;
    return QFile::remove(APath);
}

bool DesignFileExists(const QString &APath)
{
    return !APath.isEmpty() && QFileInfo(APath).isFile();
}

} // namespace

// ------------------------------------------------------------------ library list

void TDesignResourceCache::Load()
{
    FLibs.clear();
    const QString user = TDesignUtils::GetUserCacheDir();
    if (user.isEmpty())
        return;
    const QString file = user + QStringLiteral("index.json");
    QFile f(file);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw EConvertError(QStringLiteral("Cannot read \"%1\"").arg(file));
    const QByteArray bytes = f.readAll();
    // With exceptions off, malformed text gives a discarded value instead of a throw. That value
    // is not an object, so damaged text and valid JSON of another kind, such as a bare array, end
    // in the same error below.
    const TDesignJson j = TDesignJson::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!j.is_object())
        throw EConvertError(QStringLiteral("\"%1\" is not a library list").arg(file));
    FSelectedLibID = DesignJson::Str(j, "lastSelectedID");
    for (const TDesignJson &lib : DesignJson::Array(j, "libs")) {
        if (!lib.is_object())
            continue;
        TLibRec r;
        r.ID = DesignJson::Str(lib, "id");
        r.Name = DesignJson::Str(lib, "name");
        r.UpdateAt = DesignJson::DateTime(lib, "updateAt");
        // The mark is not stored in the file but derived from lastSelectedID, so that ID has to be
        // read before this loop.
        r.IsChecked = r.ID == FSelectedLibID;
        FLibs.push_back(r);
    }
    FSelectedEntity = EntityTypeFromName(DesignJson::Str(j, "selectedEntity"));
    // Without a remembered selection the first library is taken. Its mark has to be set here,
    // since the loop compared the IDs with an empty one.
    if (FSelectedLibID.isEmpty() && !FLibs.empty()) {
        FSelectedLibID = FLibs.front().ID;
        FLibs.front().IsChecked = true;
    }
    // A false result is no error: the list stands even when the selected library has no index.json
    // of its own.
    LoadLib(FSelectedLibID);
}

// Parses into a new object and only then replaces the held library, so a Parse() that throws
// leaves the former one and its ID in place. The selected ID comes from the parsed data, not from
// ALibID.
bool TDesignResourceCache::LoadLib(const QString &ALibID)
{
    const QString dir = TDesignUtils::GetLibCacheDir(ALibID);
    if (dir.isEmpty() || !QFileInfo::exists(dir + QStringLiteral("index.json")))
        return false;
    auto lib = std::make_unique<TLibData>();
    lib->Parse(dir + QStringLiteral("index.json"));
    FSelectedLib = std::move(lib);
    FSelectedLibID = FSelectedLib->LibID();
    return true;
}

bool TDesignResourceCache::SaveLibs()
{
    // An empty list is not written; index.json stays as it was on disk.
    if (FLibs.empty())
        return false;
    // The path is worked out once and kept until Clear(). Clear() therefore has to run when the
    // user changes, or the next save goes to the former user's file.
    if (FIndexFile.isEmpty()) {
        const QString user = TDesignUtils::GetUserCacheDir();
        if (user.isEmpty())
            return false;
        FIndexFile = user + QStringLiteral("index.json");
    }
    TDesignJson libs = TDesignJson::array();
    for (const TLibRec &r : FLibs)
        libs.push_back({{"id", DesignJson::Utf8(r.ID)},
                        {"name", DesignJson::Utf8(r.Name)},
                        {"updateAt", DesignJson::DateTimeText(r.UpdateAt)}});
    const TDesignJson j{{"libs", std::move(libs)},
                        {"lastSelectedID", DesignJson::Utf8(FSelectedLibID)},
                        {"selectedEntity", DesignJson::Utf8(EntityTypeName(FSelectedEntity))}};
    try {
        ForceFileDirectory(FIndexFile);
    } catch (const EBrimError &) {
        return false;
    }
    return WriteFileAtomic(FIndexFile, QByteArray::fromStdString(j.dump(2)));
}

bool TDesignResourceCache::SaveLib()
{
    return FSelectedLib && FSelectedLib->Save();
}

// Forgets only what is in memory; the files on disk stay.
void TDesignResourceCache::Clear()
{
    FLibs.clear();
    FSelectedLib.reset();
    FSelectedLibID.clear();
    FIndexFile.clear();
    FSelectedEntity = rtLogo;
}

void TDesignResourceCache::SetLibs(const std::vector<TLibRec> &Value)
{
    // Must be gathered before FLibs is replaced. With A, B, C listed and B, D coming in, A and C
    // end up here and their folders go; D gets no folder yet.
    QStringList gone;
    for (const TLibRec &old : FLibs) {
        const bool kept = std::any_of(Value.begin(), Value.end(), [&old](const TLibRec &r) { return r.ID == old.ID; });
        if (!kept)
            gone.append(old.ID);
    }
    FLibs = Value;
    const QString user = TDesignUtils::GetUserCacheDir();
    for (const QString &id : gone) {
        // GetLibCacheDir is empty for anything but a resource ID.
        const QString dir = TDesignUtils::GetLibCacheDir(id);
        if (dir.isEmpty() || !TDesignUtils::IsInsideFolder(dir, user))
            continue;
        QDir(dir).removeRecursively(); // removes links themselves, never their targets
    }
}

void TDesignResourceCache::SetSelectedLib(std::unique_ptr<TLibData> Value)
{
    // A null Value drops the held library but keeps FSelectedLibID, so the selection is still
    // known and saved.
    FSelectedLib = std::move(Value);
    if (FSelectedLib)
        FSelectedLibID = FSelectedLib->LibID();
}

// ------------------------------------------------------------------ resource files

TDesignImgCache &TDesignImgCache::I()
{
    static TDesignImgCache cache;
    return cache;
}

void TDesignImgCache::Clear()
{
    FLibID.clear();
    FUserName.clear();
}

// Returns without calling ACallBack when there is no resource or its file lies outside the user's
// folder. On a cache hit the callback runs before this method returns, so callers must be ready
// for it at once.
void TDesignImgCache::QueryImageCache(QObject *AOwner, TImageResData *AResData, TCacheCallBack ACallBack)
{
    if (!AResData)
        return;
    const QString user = TDesignUtils::GetUserCacheDir();
    const QString file = AResData->FileName();
    QString thumb = AResData->ThumbFile().isEmpty() ? file : AResData->ThumbFile();
    const QString url = AResData->URL();
    // Only a bitmap is asked for a thumbnail address of its own; for other pictures the main
    // address serves both files.
    const auto *bitmap = dynamic_cast<const TBitmapResData *>(AResData);
    const QString thumbURL = bitmap ? bitmap->ThumbURL() : url;
    if (!TDesignUtils::IsInsideFolder(file, user))
        return; // nowhere safe to keep it
    if (DesignFileExists(file) && DesignFileExists(thumb) && !AResData->NeedUpdate()) {
        if (ACallBack)
            ACallBack(file, thumb);
        return;
    }
    // A thumbnail needs its own file, or it would share the picture's path. GetThumbFile() gives
    // an empty path when FLibID or the resource ID is not valid, and then only the picture is
    // fetched.
    if (AResData->ResType() != dtSVG && !thumbURL.isEmpty() && (thumb.isEmpty() || thumb == file))
        thumb = TDesignUtils::GetThumbFile(FLibID, AResData->ResID(), QStringLiteral(".png"));
    if (!thumb.isEmpty() && !TDesignUtils::IsInsideFolder(thumb, user))
        thumb.clear();
    TDownloadQueue::I().Post(AOwner, file, thumb, url, thumb.isEmpty() ? QString() : thumbURL, std::move(ACallBack));
}

// Three cases: without the package on disk, package and thumbnail are queued together; with both
// usable, the callback runs at once; otherwise the thumbnail alone is fetched, as the package is
// already there.
void TDesignImgCache::QueryComCache(QObject *AOwner, TComResData *AResData, TCacheCallBack ACallBack)
{
    if (!AResData)
        return;
    const QString user = TDesignUtils::GetUserCacheDir();
    const QString package = AResData->SourceFileName();
    QString thumb = AResData->ThumbFile();
    const QString packageURL = AResData->SourceURL();
    const QString thumbURL = AResData->ThumbURL().isEmpty() ? AResData->URL() : AResData->ThumbURL();
    if (!TDesignUtils::IsInsideFolder(package, user))
        return;
    if (!thumb.isEmpty() && !TDesignUtils::IsInsideFolder(thumb, user))
        thumb.clear();
    if (!DesignFileExists(package)) {
        TDownloadQueue::I().Post(AOwner, package, thumb, packageURL, thumb.isEmpty() ? QString() : thumbURL,
                                 std::move(ACallBack));
        return;
    }
    // A component without any thumbnail address counts as complete, so the callback can get a
    // thumbnail path that is empty or has no file behind it.
    if ((DesignFileExists(thumb) || thumbURL.isEmpty()) && !AResData->NeedUpdate()) {
        if (ACallBack)
            ACallBack(package, thumb);
        return;
    }
    if (thumb.isEmpty())
        return;
    // The package path and the callback are captured by value, so they do not depend on this
    // call's variables when the download reports back.
    UResDownloader::DownloadFile(
        AOwner, thumbURL, thumb,
        [package, ACallBack](const QString &ASaved) {
            if (ACallBack)
                ACallBack(package, ASaved);
        },
        nullptr);
}

void TDesignImgCache::ClearCacheByDelIDs(const QStringList &AIDs)
{
    const QString lib = TDesignUtils::GetLibCacheDir(FLibID);
    if (lib.isEmpty())
        return;
    // Tries the extensions in the order given and stops at the first file it deletes, so at most
    // one file per folder goes for each ID.
    const auto deleteFirst = [](const QString &AFolder, const QString &AID, std::initializer_list<const char *> AExts) {
        for (const char *ext : AExts)
            if (DesignDeleteCacheFile(AFolder + AID + QLatin1String(ext)))
                return;
    };
    for (const QString &id : AIDs) {
        // The ID is joined straight into file names below, so anything that is not a resource ID
        // must be skipped first.
        if (!TDesignUtils::IsResID(id))
            continue;
        DesignDeleteCacheFile(TDesignUtils::GetComSourceFile(FLibID, id));
        deleteFirst(TDesignUtils::GetThumbCacheDir(FLibID), id, {".png", ".jpg", ".jpeg"});
        deleteFirst(lib, id, {".png", ".jpg", ".gif", ".jpeg", ".svg"});
    }
}
