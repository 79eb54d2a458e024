/*
 * Runs the exchange of one style library with the service. RequestSync chooses by the record's
 * sync type between uploading a new library, deleting it, comparing and merging it, or downloading
 * it whole. The merge is a chain in which each reply starts the next step: the index file goes up,
 * the patch comes down and is merged, the styles asked for go up, and the deletes are applied. The
 * steps share the loaded library, a private copy of the record and the local and cloud IDs, so the
 * record and the index must be set before the start. The chain ends in DoComplete or DoFail, and
 * whichever comes first decides the outcome.
 */
#include "libraries/styles/ULibrarySyncManager.h"

#include "libs/vxlib/USysUtils.h"
#include "resources/UAppUtils.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QUrl>

namespace {

QString StyleSyncTempFolder()
{
    const QString dir = GetTempDir();
    // The archives are written here, so the folder is made if needed; one that exists is left as
    // it is.
    QDir().mkpath(dir);
    return dir;
}

// The style IDs of a reply array; false when the member is there but is no
// array of texts.
bool StyleSyncIds(const QJsonObject &AReply, const QString &AKey, QStringList &AIds)
{
    // A missing or null member counts as an empty list. The IDs are appended, so a caller may
    // check two members with one list; for an array holding the text A and the number 5, A is
    // added and the result is false.
    const QJsonValue v = AReply.value(AKey);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isArray())
        return false;
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isString())
            return false;
        AIds << e.toString();
    }
    return true;
}

} // namespace

TLibrarySyncManager::TLibrarySyncManager(QObject *AOwner) : QObject(nullptr)
{
    // The owner is not the Qt parent and so does not delete this task; its end only raises
    // OnTermination. Having this as the context drops the connection when the task goes first.
    if (AOwner)
        connect(AOwner, &QObject::destroyed, this, [this] {
            if (OnTermination)
                OnTermination(this);
        });
}

TLibrarySyncManager::~TLibrarySyncManager() = default;

// Compares scheme, host and port with the API base and refuses an address that carries a user name
// or password. A relative path has no host and is refused too. The path part is not compared.
bool TLibrarySyncManager::IsServiceAddress(const QString &AURL)
{
    const QUrl url(AURL);
    const QUrl api(TURLHelper::ApiBase());
    // Fills in the scheme's usual port, so with an https base that names no port, an address with
    // port 443 matches and one with port 8443 does not.
    auto port = [](const QUrl &u) { return u.port(u.scheme() == QLatin1String("https") ? 443 : 80); };
    return url.isValid() && !url.host().isEmpty() && url.scheme() == api.scheme()
           && url.host().compare(api.host(), Qt::CaseInsensitive) == 0 && port(url) == port(api)
           && url.userInfo().isEmpty();
}

void TLibrarySyncManager::SetLibRec(const TLibraryRec *ARec)
{
    // The task works on its own clone, so the version and IDs it changes on the way do not reach
    // the caller's record. IDs that were already set win over the record's, and a null record
    // makes RequestSync fail.
    FLibraryRec = ARec ? ARec->Clone() : nullptr;
    if (!FLibraryRec)
        return;
    if (FLocalID.isEmpty())
        FLocalID = FLibraryRec->ID;
    if (FCloudID.isEmpty())
        FCloudID = FLibraryRec->LibID;
    FSyncType = FLibraryRec->SyncType;
}

void TLibrarySyncManager::DoProgress()
{
    if (OnProgress)
        OnProgress(this);
}

void TLibrarySyncManager::DoFail()
{
    if (FIsEnded)
        return;
    // Set before the callback, so a call back into this task from OnFail cannot end it a second
    // time.
    FIsEnded = true;
    if (OnFail)
        OnFail(this, LibName() + QStringLiteral(" : ") + FCloudErrorInfo);
}

void TLibrarySyncManager::AddCloudError(const QString &AMessage)
{
    // Texts add up: when loading failed with its own message, Sync's message follows on the next
    // line and OnFail gets both. After the task has ended the text still grows, but no callback is
    // raised.
    FCloudErrorInfo += AMessage + QStringLiteral("\r\n");
    DoFail();
}

// Writes the outcome into the index before reporting success, so OnComplete is raised only when
// the index could be saved or there was no record to update.
void TLibrarySyncManager::DoComplete()
{
    if (FIsEnded)
        return;
    FIsEnded = true;
    TLibraryRec *rec = FLibraryIndex ? FLibraryIndex->ItemByID(FLocalID) : nullptr;
    // The local ID is tried first; the cloud ID finds the record when the index does not know the
    // local one.
    if (!rec && FLibraryIndex)
        rec = FindRecByCloudID(FLibraryIndex->LibraryList(), FCloudID);
    if (rec) {
        rec->SetIsModify(false);
        if (FLibraryRec) {
            // The version gathered from the replies lives in the task's copy until now, so a chain
            // that fails earlier leaves the index with its old version and the next check compares
            // with that.
            rec->Version = FLibraryRec->Version;
            rec->Name = FLibraryRec->Name;
        }
        try {
            FLibraryIndex->Save();
        } catch (const std::exception &e) {
            // Taken back because DoFail returns at once for an ended task; without this a failed
            // save would raise neither OnComplete nor OnFail.
            FIsEnded = false;
            AddCloudError(QString::fromUtf8(e.what()));
            return;
        }
    }
    if (OnComplete)
        OnComplete(this);
}

void TLibrarySyncManager::MarkLibrarySynced()
{
    if (!FLibrary)
        return;
    // Entries marked as deleted keep their flag as it is.
    for (TComStyleEntry *e : FLibrary->AllEntries())
        if (!e->IsDeleted())
            e->SetIsSync(true);
    try {
        FLibrary->Save();
    } catch (const std::exception &e) {
        // Only noted, not raised as an end, since the callers end the task themselves right after
        // this call.
        FCloudErrorInfo += QString::fromUtf8(e.what()) + QStringLiteral("\r\n");
    }
}

bool TLibrarySyncManager::LoadLibrary()
{
    try {
        FLibrary = FLibraryIndex ? FLibraryIndex->GetStyleLibrary(FLocalID) : nullptr;
    } catch (const std::exception &e) {
        // Drops a library loaded earlier, so after an exception the result is false and no older
        // object is taken for the new one.
        FLibrary.reset();
        FCloudErrorInfo += QString::fromUtf8(e.what()) + QStringLiteral("\r\n");
    }
    return FLibrary != nullptr;
}

void TLibrarySyncManager::RequestSync()
{
    if (!FLibraryRec || !FLibraryIndex) {
        DoFail();
        return;
    }
    DoProgress();
    // A record with lsNone is fetched whole and then added to the index; lsSync is the type that
    // compares versions first.
    switch (FSyncType) {
    case lsNew:
        UploadNew();
        break;
    case lsDel:
        DeleteLibrary();
        break;
    case lsSync:
        CheckNeedSync();
        break;
    case lsNone:
        RequestDownloadLibraryURL();
        break;
    }
}

void TLibrarySyncManager::RequestDelete()
{
    // Needs no record, as the deletion works from the two IDs and the index alone.
    if (!FLibraryIndex) {
        DoFail();
        return;
    }
    DeleteLibrary();
}

void TLibrarySyncManager::CheckNeedSync()
{
    // Local changes have to go up in any case, so the service is asked only about an unmodified
    // library.
    if (FLibraryRec->IsModify()) {
        Sync();
        return;
    }
    auto *http = new THTTP(this, TURLHelper::ComStyleLibraryURL().CheckSyncURL(),
                           {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("id"), FCloudID),
                            UHttpUtilsEx::MakeHeaderParam(QStringLiteral("version"), FLibraryRec->Version)});
    http->ShowIndicator = false;
    http->OnSuccess = [this](const QJsonObject &AReply) {
        // A reply without this member reads as false and completes the task with nothing
        // transferred.
        if (AReply.value(QStringLiteral("needSync")).toBool())
            Sync();
        else
            DoComplete();
    };
    http->OnFail = [this](const QString &AText) { AddCloudError(AText); };
    http->Get();
}

void TLibrarySyncManager::Sync()
{
    if (!LoadLibrary()) {
        AddCloudError(QStringLiteral("The style library folder is missing: ") + FLocalID);
        return;
    }
    auto *upload = new TFileUpload(this);
    upload->Upload(TURLHelper::ComStyleLibraryURL().SyncURL(),
                   {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("id"), FCloudID),
                    UHttpUtilsEx::MakeHeaderParam(QStringLiteral("version"), FLibraryRec->Version),
                    UHttpUtilsEx::MakeHeaderParam(QStringLiteral("file"), FLibrary->IndexFile(), FhFile)},
                   [this](const QJsonObject &AReply) {
                       // The reply is checked in full before it changes anything. The list
                       // collected here is thrown away; UploadPatch and ApplyDeletes read the
                       // arrays again and can rely on their form. The version must be a JSON
                       // number, because toInt would turn a text such as "7" into 0.
                       QStringList ids;
                       if (!AReply.value(QStringLiteral("version")).isDouble()
                           || !StyleSyncIds(AReply, QStringLiteral("toUpload"), ids)
                           || !StyleSyncIds(AReply, QStringLiteral("toDelete"), ids)) {
                           AddCloudError(QStringLiteral("The service's reply is damaged."));
                           return;
                       }
                       FLibraryRec->Version = AReply.value(QStringLiteral("version")).toInt();
                       DownloadPatch(AReply);
                   },
                   [this](const QString &AText) { AddCloudError(AText); });
}

void TLibrarySyncManager::DownloadPatch(const QJsonObject &AReply)
{
    const QString path = AReply.value(QStringLiteral("patchPath")).toString();
    // No path means the service has nothing new for this side, but it may still want styles from
    // it, so the chain goes on with the upload.
    if (path.isEmpty()) {
        UploadPatch(AReply);
        return;
    }
    // The address comes out of a reply, so it is held against the API base before anything is
    // fetched from it.
    if (!IsServiceAddress(path)) {
        MarkLibrarySynced();
        AddCloudError(QStringLiteral("The patch address is not the service's."));
        return;
    }
    auto *download = new TMemoryDownloader(this);
    // The whole patch is held in memory, so its size is limited.
    download->MaxBytes = MaxDownloadBytes;
    download->Download(
        path,
        [this, AReply](const QByteArray &ABytes) {
            ApplyPatch(ABytes);
            UploadPatch(AReply);
        },
        [this](const QString &AText) {
            MarkLibrarySynced();
            AddCloudError(AText);
        });
}

// Adds the patch's new styles to the loaded library in memory and returns their IDs; writing the
// files and saving is left to ApplyPatch. Throws when the XML cannot be read.
QStringList TLibrarySyncManager::MergePatchIndex(const QByteArray &AIndexXml)
{
    pugi::xml_document doc;
    if (!LoadXmlDocument(doc, AIndexXml))
        throw ETalvikError(QStringLiteral("The patch's library file is damaged."));
    TStyleLibrary patch;
    patch.ParseFromXML(doc);
    QStringList taken;
    for (const auto &list : patch.ComLibraryList())
        for (int i = 0; i < list->Count(); ++i) {
            const TComStyleEntry *e = list->GetItemByIndex(i);
            // A style the library already has is never replaced: with A here and A and B in the
            // patch, only B is taken. The ID must have the right form because ApplyPatch builds
            // file names from it.
            if (e->IsDeleted() || !IsStyleGuid(e->StyleID()) || FLibrary->FindStyle(e->StyleID()))
                continue;
            // The patch library ends with this method, so the entry is cloned, and the clone is
            // pointed at this library's ID and folders.
            std::unique_ptr<TComStyleEntry> clone = e->Clone();
            clone->SetLibPaths(FLibrary->ID(), FLibrary->StylesPath(), FLibrary->ThumbsPath());
            taken << clone->StyleID();
            FLibrary->AppendComStyle(std::move(clone));
        }
    return taken;
}

void TLibrarySyncManager::ApplyPatch(const QByteArray &ABytes)
{
    try {
        const TStyleArchive archive = TStyleArchive::Read(ABytes);
        // Only styles whose files both came are taken over.
        QSet<QString> complete;
        // With style files for A and B and thumbnails for B and C, only B ends up in the set.
        for (const auto &s : archive.Styles)
            for (const auto &t : archive.Thumbs)
                if (s.first == t.first)
                    complete.insert(s.first);
        // Merged before the files are written, because the result tells which styles are new;
        // files of styles already here are not overwritten.
        const QStringList taken = MergePatchIndex(archive.IndexXml);
        QStringList written;
        for (const QString &id : taken) {
            if (!complete.contains(id)) {
                // The merge has already appended this entry, so it is taken out again when one of
                // its two files did not come.
                if (TComStyleList *l = FLibrary->FilterByComTypeID(FLibrary->FindStyle(id)->ComTypeID()))
                    l->RemoveStyle(id);
                continue;
            }
            for (const auto &s : archive.Styles)
                if (s.first == id && !StyleWriteFile(FLibrary->StylesPath() + id + QStringLiteral(".xml"), s.second))
                    throw ETalvikError(QStringLiteral("Cannot write style ") + id);
            for (const auto &t : archive.Thumbs)
                if (t.first == id && !StyleWriteFile(FLibrary->ThumbsPath() + id + QStringLiteral(".png"), t.second))
                    throw ETalvikError(QStringLiteral("Cannot write thumbnail ") + id);
            written << id;
        }
        // Saved after the files, so the index on disk does not name a new style whose files could
        // not be written.
        FLibrary->Save();
    } catch (const std::exception &e) {
        // The styles of a damaged patch are not taken over; the task goes on.
        Log()->Error(QStringLiteral("TLibrarySyncManager.ApplyPatch : ") + QString::fromUtf8(e.what()));
        LoadLibrary();
    }
}

void TLibrarySyncManager::UploadPatch(const QJsonObject &AReply)
{
    QStringList ids;
    // The result needs no check here, since Sync has refused a reply with a malformed array.
    StyleSyncIds(AReply, QStringLiteral("toUpload"), ids);
    if (ids.isEmpty()) {
        ApplyDeletes(AReply);
        return;
    }
    QString archive;
    try {
        // The archive is a temporary file that must outlive this method for the upload; both reply
        // handlers remove it.
        archive = StylePackPatch(*FLibrary, ids, StyleSyncTempFolder());
    } catch (const std::exception &e) {
        MarkLibrarySynced();
        AddCloudError(QString::fromUtf8(e.what()));
        return;
    }
    auto *upload = new TFileUpload(this);
    upload->Upload(
        TURLHelper::ComStyleLibraryURL().PatchURL(),
        {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("id"), FCloudID),
         UHttpUtilsEx::MakeHeaderParam(QStringLiteral("file"), archive, FhFile)},
        [this, archive, AReply](const QJsonObject &APatchReply) {
            QFile::remove(archive);
            // The upload may raise the version again. If Sync's reply gave 7, an answer with 8
            // makes it 8 and an answer without a version leaves it at 7.
            FLibraryRec->Version = APatchReply.value(QStringLiteral("version")).toInt(FLibraryRec->Version);
            ApplyDeletes(AReply);
        },
        [this, archive](const QString &AText) {
            QFile::remove(archive);
            MarkLibrarySynced();
            AddCloudError(AText);
        });
}

void TLibrarySyncManager::ApplyDeletes(const QJsonObject &AReply)
{
    QStringList ids;
    StyleSyncIds(AReply, QStringLiteral("toDelete"), ids);
    for (const QString &id : ids) {
        TComStyleEntry *e = FLibrary->FindStyle(id);
        // An ID the library does not know is passed over, so a style already removed here is no
        // error.
        if (!e)
            continue;
        e->SetIsSync(false);
        // Read before the entry leaves its list, as the names are still needed to remove the
        // files.
        const QString file = e->FileName(), thumb = e->ThumbFile();
        // Receives the removed entry, which then lives until the end of this round.
        std::unique_ptr<TComStyleEntry> taken;
        if (TComStyleList *l = FLibrary->FilterByComTypeID(e->ComTypeID()))
            l->RemoveStyle(id, &taken);
        // A file that is already gone counts as removed.
        if ((!file.isEmpty() && QFile::exists(file) && !QFile::remove(file))
            || (!thumb.isEmpty() && QFile::exists(thumb) && !QFile::remove(thumb)))
            break;
    }
    if (!ids.isEmpty()) {
        try {
            FLibrary->Save();
        } catch (const std::exception &e) {
            // Noted only, because the styles are already out of the loaded library and the task
            // still runs to its end.
            FCloudErrorInfo += QString::fromUtf8(e.what()) + QStringLiteral("\r\n");
        }
    }
    MarkLibrarySynced();
    DoComplete();
}

// Sends the whole library as one archive, unlike Sync, which sends the index file first. The
// service answers with the ID under which it keeps the library.
void TLibrarySyncManager::UploadNew()
{
    if (!LoadLibrary()) {
        if (FLibraryIndex->Remove(FLocalID)) {
            try {
                FLibraryIndex->Save();
            } catch (const std::exception &e) {
                AddCloudError(QString::fromUtf8(e.what()));
                return;
            }
        }
        DoComplete();
        return;
    }
    QString archive;
    try {
        archive = FLibrary->Zip(StyleSyncTempFolder());
    } catch (const std::exception &e) {
        FCloudErrorInfo = QString::fromUtf8(e.what());
        DoFail();
        return;
    }
    auto *upload = new TFileUpload(this);
    upload->Upload(
        TURLHelper::ComStyleLibraryURL().UploadURL(), {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("file"), archive, FhFile)},
        [this, archive](const QJsonObject &AReply) {
            QFile::remove(archive);
            const QString id = AReply.value(QStringLiteral("id")).toString();
            // Without this ID the library could not be named in a later request, so the reply is
            // refused before the index is touched.
            if (id.isEmpty()) {
                FCloudErrorInfo = QStringLiteral("The service's reply is damaged.");
                DoFail();
                return;
            }
            FCloudID = id;
            const int version = AReply.value(QStringLiteral("version")).toInt();
            try {
                FLibraryIndex->UpdateCloudInfo(FLocalID, FCloudID, version);
                // DoComplete copies the version from this record over the one in the index, so
                // both must be set; otherwise the old version would replace the one just stored.
                FLibraryRec->Version = version;
                FLibraryRec->LibID = FCloudID;
                FLibrary->IsSync();
                FLibrary->Save();
                FLibraryIndex->Save();
            } catch (const std::exception &e) {
                AddCloudError(QString::fromUtf8(e.what()));
                return;
            }
            DoComplete();
        },
        [this, archive](const QString &AText) {
            QFile::remove(archive);
            FCloudErrorInfo = AText;
            DoFail();
        });
}

void TLibrarySyncManager::DeleteLocalLibrary()
{
    // The cloud ID decides when there is one; the local ID serves a library that was never
    // uploaded. A library the index does not hold is taken as already deleted.
    TLibraryRec *rec = FCloudID.isEmpty() ? FLibraryIndex->ItemByID(FLocalID)
                                          : FindRecByCloudID(FLibraryIndex->LibraryList(), FCloudID);
    if (!rec)
        return;
    FLibraryIndex->DeleteLibSource(rec->ID);
    FLibraryIndex->Save();
}

void TLibrarySyncManager::DeleteLibrary()
{
    // Shared by both ways of deleting: called directly, or from the service's reply. It is
    // captured by value there because this method has returned by then.
    auto local = [this] {
        try {
            DeleteLocalLibrary();
        } catch (const std::exception &e) {
            AddCloudError(QString::fromUtf8(e.what()));
            return;
        }
        DoComplete();
    };
    // The service knows nothing of a library without a cloud ID, so no request is made.
    if (FCloudID.isEmpty()) {
        local();
        return;
    }
    auto *http = new THTTP(this, TURLHelper::ComStyleLibraryURL().RemoveURL(),
                           {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("id"), FCloudID)});
    http->ShowIndicator = true;
    // The local copy goes only after the service has confirmed, so a failed request leaves the
    // library in place and it can be tried again.
    http->OnSuccess = [local](const QJsonObject &) { local(); };
    http->OnFail = [this](const QString &AText) { AddCloudError(AText); };
    http->Post();
}

void TLibrarySyncManager::RequestDownloadLibraryURL()
{
    auto *http = new THTTP(this, TURLHelper::ComStyleLibraryURL().DownloadURL(),
                           {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("id"), FCloudID)});
    http->ShowIndicator = false;
    // A reply without the address gives an empty text, which DownloadLibrary refuses because it
    // has no host.
    http->OnSuccess = [this](const QJsonObject &AReply) { DownloadLibrary(AReply.value(QStringLiteral("URL")).toString()); };
    http->OnFail = [this](const QString &AText) { AddCloudError(AText); };
    http->Get();
}

void TLibrarySyncManager::DownloadLibrary(const QString &AURL)
{
    if (!IsServiceAddress(AURL)) {
        AddCloudError(QStringLiteral("The download address is not the service's."));
        return;
    }
    auto *download = new TMemoryDownloader(this);
    download->MaxBytes = MaxDownloadBytes;
    download->Download(
        AURL,
        [this](const QByteArray &ABytes) {
            // ExtractLibrary has already reported the failure and ended the task.
            if (!ExtractLibrary(ABytes))
                return;
            try {
                // Added only after the extraction, which gives the record its local ID; adding it
                // earlier would put a record without files into the index.
                FLibraryIndex->AppendLibrary(*FLibraryRec);
                FLibraryIndex->Save();
            } catch (const std::exception &e) {
                AddCloudError(QString::fromUtf8(e.what()));
                return;
            }
            DoComplete();
        },
        [this](const QString &AText) { AddCloudError(AText); });
}

bool TLibrarySyncManager::ExtractLibrary(const QByteArray &ABytes)
{
    try {
        // The local ID is settled by the extraction and goes into both the task and its record, so
        // that DoComplete finds the appended record by it.
        FLocalID = StyleExtractLibrary(ABytes, *FLibraryIndex, FCloudID);
        FLibraryRec->ID = FLocalID;
        return true;
    } catch (const std::exception &e) {
        AddCloudError(QString::fromUtf8(e.what()));
        return false;
    }
}
