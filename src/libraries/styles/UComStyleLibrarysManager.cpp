/*
 * Keeps the style libraries of the signed-in user in one shared manager: an index of all
 * libraries, the selected library and a cloud manager that works on the index. Messages from the
 * user manager drive it, as a new address loads that user's folder and a sign-out empties
 * everything. Operations change the index or a library, save, and then tell the registered
 * listeners with an action type. Cloud work ends in callbacks that select the library again before
 * the caller's own callback runs. Library objects fetched from the index are separate from the
 * selected one, so some changes are made in both.
 */
#include "libraries/styles/UComStyleLibrarysManager.h"

#include "dialogs/UAlert.h"
#include "libraries/styles/UComStyleLibraryUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {
// The holder outlives the manager, so after FreeInstance the next call of I() makes a new one.
std::unique_ptr<TComStyleLibraryManager> &StyleManagerInstance()
{
    static std::unique_ptr<TComStyleLibraryManager> p;
    return p;
}
} // namespace

// A replaceable function, so the text can be sent somewhere other than a dialog.
std::function<void(const QString &)> TComStyleLibraryManager::AlertOkProc = [](const QString &AText) {
    TAlert::Ok(AText);
};

// Answers a reference, so an assignment changes the archive used by later extractions. The default
// path is worked out on the first call only.
QString &TComStyleLibraryManager::DefaultArchivePath()
{
    static QString path = QDir(GetDatDir()).filePath(QStringLiteral("comStyleLibrarys.zip"));
    return path;
}

TComStyleLibraryManager &TComStyleLibraryManager::I()
{
    auto &p = StyleManagerInstance();
    if (!p)
        p.reset(new TComStyleLibraryManager());
    // Repeated on every access because the user manager may come into being after this one; once
    // hooked, the call returns at once.
    p->HookUserManager();
    return *p;
}

bool TComStyleLibraryManager::HasInstance() { return bool(StyleManagerInstance()); }

void TComStyleLibraryManager::FreeInstance() { StyleManagerInstance().reset(); }

TComStyleLibraryManager::TComStyleLibraryManager()
    : FLibraryIndex(std::make_unique<TStyleLibraryIndex>())
{
    // Has no user address yet; Load replaces it with one made for the signed-in user.
    FCloudManager = std::make_unique<TComStyleLibraryCloudManager>(FLibraryIndex.get());
}

TComStyleLibraryManager::~TComStyleLibraryManager()
{
    // The user manager can be gone before this object, so its existence is tested before the
    // observer is taken off.
    if (FUserManager && TUserManager::HasInstance())
        TUserManager::I().Observable()->UnRegObserver(this);
    // Works on a plain pointer to the index, so it is released while the index still exists.
    FCloudManager.reset();
}

void TComStyleLibraryManager::HookUserManager()
{
    // The user manager may be freed and made again (sign-out at exit, tests).
    if (FUserManager || !TUserManager::HasInstance())
        return;
    TUserManager &um = TUserManager::I();
    um.Observable()->RegObserver(this);
    FUserManager = &um;
}

// Empty when there is no user manager or no current user; callers treat both as signed out.
QString TComStyleLibraryManager::SignedInEmail() const
{
    if (!TUserManager::HasInstance())
        return QString();
    TUserInfo *u = TUserManager::I().CurrentUser();
    return u ? u->Email() : QString();
}

void TComStyleLibraryManager::DoObserverNotify(TMessageBase *AMessage)
{
    auto *msg = dynamic_cast<TUserMessage *>(AMessage);
    if (!msg)
        return;
    // Kept before the field is overwritten, so a repeated message for the same user can be told
    // from a change of user and does not load everything again.
    const QString old = FCurrentUser;
    FCurrentUser = SignedInEmail();
    TLogger::GetInstance()->Info(QStringLiteral("Check user login state : ") + FCurrentUser);
    // ClearLibraries also empties FCurrentUser, so signing in again with the same address counts
    // as a change and loads.
    if (msg->LoginStatus == LsLogout || FCurrentUser.isEmpty()) {
        ClearLibraries();
        NotifyChange(atLoadLibrarys);
    } else if (FCurrentUser != old) {
        Load();
    }
}

// Tells no listener; the caller does that. The selected library is emptied but the object stays,
// so pointers to the library itself remain valid.
void TComStyleLibraryManager::ClearLibraries()
{
    FLibraryIndex->Clear();
    FCurrentUser.clear();
    if (FCurrentLibrary)
        FCurrentLibrary->Clear();
}

// Covers a user who signed in before this manager listened, when no message will come. A finished
// load, a known user or a filled index each mean there is nothing to do.
void TComStyleLibraryManager::ValidateLoad()
{
    HookUserManager();
    if (FIsLoaded || !FCurrentUser.isEmpty() || FLibraryIndex->Count() > 0)
        return;
    const QString email = SignedInEmail();
    if (email.isEmpty())
        return;
    FCurrentUser = email;
    Load();
}

// The steps depend on their order: the user is set first because the extraction stores it as
// owner, the default libraries are unpacked before the index is read so that it finds them, and
// the cloud manager is let go before the index changes and made again for this user afterwards.
void TComStyleLibraryManager::Load()
{
    const QString email = SignedInEmail();
    if (email.isEmpty())
        return;
    FCurrentUser = email;
    const QString folder = StyleUserFolder(email);
    QDir().mkpath(folder);
    ExtractDefaultLibraries(folder);
    FCloudManager.reset();
    try {
        FLibraryIndex->Reload(folder);
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.Load : ") + QString::fromUtf8(e.what()));
        // An index that cannot be read counts as empty, so the branch below creates a default
        // library.
        FLibraryIndex->Clear();
    }
    FCloudManager = std::make_unique<TComStyleLibraryCloudManager>(FLibraryIndex.get(), email);
    if (FLibraryIndex->Count() > 0) {
        QString id = GetAppOption()->ComStyleLibrary.LastUsedLibrary.Get(email);
        // The library last used may have been deleted since; an empty ID then selects the view of
        // all libraries.
        if (!FLibraryIndex->ItemByID(id))
            id.clear();
        SelectLibrary(id);
        NotifyChange(atLoadLibrarys);
    } else {
        // AddLibrary already sends atAddLibrary, so on this way listeners get two messages.
        CreateDefaultLibrary();
        NotifyChange(atLoadLibrarys);
    }
    FIsLoaded = true;
}

void TComStyleLibraryManager::ExtractDefaultLibraries(const QString &AFolder)
{
    TLogger::GetInstance()->Info(QStringLiteral("Check default comStyleLibrarys is exist."));
    // Any file or folder found here means the user's folder is already in use, and the defaults
    // are not unpacked over it.
    if (!QDir(AFolder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        return;
    QFile f(DefaultArchivePath());
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        TLogger::GetInstance()->Error(QStringLiteral("Default comStyleLibrarys is not valid zip file!"));
        return;
    }
    try {
        // A separate index on the same folder; FLibraryIndex learns of the result when Load
        // rereads it. A failure is only logged, so loading goes on without the defaults.
        TStyleLibraryIndex index(AFolder);
        // Only with at least one installed library is there a first one to rename to the text from
        // MessageStrs.
        if (StyleInstallDefaultLibraries(f.readAll(), index, FCurrentUser) > 0) {
            index.First()->Name = MessageStrs[msgComStyleLibraryDefaultLibraryName];
            index.Save();
        }
        TLogger::GetInstance()->Info(QStringLiteral("Extract default comStyleLibrarys successful!"));
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("Default comStyleLibrarys is not valid zip file! ")
                                      + QString::fromUtf8(e.what()));
    }
}

// Makes the library current, marks it in the index and remembers it for the user, but tells no
// listener; SwitchLibrary and the others do that. An empty ID marks no item. When loading fails
// there is no current library, and AddComStyle and ApplyStyle2Com then return without doing
// anything.
void TComStyleLibraryManager::SelectLibrary(const QString &AID)
{
    try {
        FCurrentLibrary = FLibraryIndex->GetStyleLibrary(AID);
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.SelectLibrary : ")
                                      + QString::fromUtf8(e.what()));
        FCurrentLibrary.reset();
    }
    FLibraryIndex->SetSelectedItem(AID.isEmpty() ? nullptr : FLibraryIndex->ItemByID(AID));
    if (!FCurrentUser.isEmpty())
        GetAppOption()->ComStyleLibrary.LastUsedLibrary.Push(FCurrentUser, AID);
}

void TComStyleLibraryManager::SwitchLibrary(const QString &ALibraryID)
{
    SelectLibrary(ALibraryID);
    NotifyChange(atSwitchLibrary);
}

// Fills in the ID, owner and new mark of the caller's record, so the caller can read the ID
// afterwards. Standard exceptions are logged and raised again as ETalvikError with the same text,
// and then the selection stays as it was.
void TComStyleLibraryManager::AddLibrary(TLibraryRec &ALib)
{
    try {
        ALib.ID = NewStyleGuid();
        ALib.OwnerEmail = FCurrentUser;
        ALib.IsNew = true;
        FLibraryIndex->AppendLibrary(ALib);
        TStyleLibrary lib;
        lib.SetID(ALib.ID);
        lib.SetName(ALib.Name);
        lib.SetDescription(ALib.Description);
        // Nothing is put between the two parts, so the index's path has to end with a separator.
        lib.SetLibraryPath(FLibraryIndex->LibraryPath() + ALib.ID + QLatin1Char('/'));
        FLibraryIndex->Save();
        lib.Save();
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.AddLibrary : ") + text);
        throw ETalvikError(text);
    }
    SelectLibrary(ALib.ID);
    NotifyChange(atAddLibrary);
}

void TComStyleLibraryManager::CreateDefaultLibrary()
{
    TLibraryRec rec;
    rec.Name = MessageStrs[msgComStyleLibraryDefaultLibraryName];
    try {
        AddLibrary(rec);
    } catch (const std::exception &) {
        // logged by AddLibrary; the panel stays empty
    }
}

void TComStyleLibraryManager::UpdateLibrary(const TLibraryRec &ALibRec)
{
    // The cloud ID is tried first and the local ID only when that finds nothing.
    TLibraryRec *rec = FindRecByCloudID(FLibraryIndex->LibraryList(), ALibRec.LibID);
    if (!rec)
        rec = FLibraryIndex->ItemByID(ALibRec.ID);
    if (!rec)
        return;
    rec->Name = ALibRec.Name;
    rec->Description = ALibRec.Description;
    rec->SetIsModify(true);
    try {
        // This is a separately loaded library. The selected one is another object, even for the
        // same ID, so its name is set below as well.
        if (std::unique_ptr<TStyleLibrary> lib = FLibraryIndex->GetStyleLibrary(rec->ID)) {
            lib->SetName(ALibRec.Name);
            lib->SetDescription(ALibRec.Description);
            lib->Save();
        }
        if (FCurrentLibrary && FCurrentLibrary->ID() == rec->ID)
            FCurrentLibrary->SetName(ALibRec.Name);
        FLibraryIndex->Save();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.UpdateLibrary : ")
                                      + QString::fromUtf8(e.what()));
    }
    // Sent after a failed save too, since the record in memory already has the new name.
    NotifyChange(atChangeLibrary);
}

void TComStyleLibraryManager::RemoveLibrary(QObject *AOwner, const TLibraryRec &ALibRec, TCompleteProc ASuccess,
                                            TFailProc AFail)
{
    // The cloud manager gets the index's own record, not the caller's, which may be a copy. An
    // unknown ID ends in AFail with an empty text.
    TLibraryRec *rec = FLibraryIndex->ItemByID(ALibRec.ID);
    if (!rec) {
        if (AFail)
            AFail(QString());
        return;
    }
    FCloudManager->DeleteCloudLib(
        AOwner, rec,
        [this, ASuccess](const QString &ALocal, const QString &ACloud) {
            // Runs before the caller's callback, which therefore sees the new selection.
            ReloadAndNotify();
            if (ASuccess)
                ASuccess(ALocal, ACloud);
        },
        AFail);
}

// Brings the selection back in line with the index. An empty index first gets a new library, with
// the current date and time in its name to tell it apart.
void TComStyleLibraryManager::ReloadLibraries(bool ANotify)
{
    if (FLibraryIndex->Count() == 0) {
        TLibraryRec rec;
        rec.Name = MessageStrs[msgComStyleLibraryInfoNew] + QLatin1Char(' ')
                   + QDateTime::currentDateTime().toString(QStringLiteral("MMddyyyyhhmmss"));
        try {
            // AddLibrary has logged the failure already, and the selection below copes with an
            // index that is still empty.
            AddLibrary(rec);
        } catch (const std::exception &) {
        }
    }
    // Read after the step above, because AddLibrary selects the library it makes.
    const QString id = FCurrentLibrary ? FCurrentLibrary->ID() : QString();
    // The selected library is no longer in the index, so the first one takes its place.
    // SwitchLibrary sends its own message here, whatever ANotify says.
    if (!id.isEmpty() && !FLibraryIndex->ItemByID(id)) {
        SwitchLibrary(FLibraryIndex->First() ? FLibraryIndex->First()->ID : QString());
        return;
    }
    SelectLibrary(id);
    if (ANotify)
        NotifyChange(atChangeLibrary);
}

// When the selection had to move, listeners get atSwitchLibrary first and then atChangeLibrary.
void TComStyleLibraryManager::ReloadAndNotify()
{
    ReloadLibraries(false);
    NotifyChange(atChangeLibrary);
}

QString TComStyleLibraryManager::AddComStyle(TBrimComponent *ACom)
{
    if (!FCurrentLibrary || !ACom)
        return QString();
    // Made anew for each call, because it holds a reference to the selected library and
    // SelectLibrary replaces that object.
    TComStyleOps ops(*FLibraryIndex, *FCurrentLibrary, FCurrentUser);
    QString id;
    try {
        id = ops.AddComStyle(ACom);
        if (!id.isEmpty())
            FLibraryIndex->Save();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.AddComStyle : ")
                                      + QString::fromUtf8(e.what()));
        // A failure looks the same to the caller as nothing captured: an empty ID, and no message
        // to listeners.
        return QString();
    }
    if (!id.isEmpty())
        NotifyChange(atAddStyle);
    return id;
}

// Answers false when no library is selected; otherwise the work, the undo step and the way back on
// failure are those of TComStyleOps.
bool TComStyleLibraryManager::ApplyStyle2Com(const QList<TBrimComponent *> &AComs, TComStyleEntry &AStyle)
{
    if (!FCurrentLibrary)
        return false;
    TComStyleOps ops(*FLibraryIndex, *FCurrentLibrary, FCurrentUser);
    ops.SetUndoManager(FUndoManager);
    return ops.ApplyStyle2Com(AComs, AStyle);
}

bool TComStyleLibraryManager::RemoveComStyle(TComStyleEntry *AComStyle)
{
    if (!AComStyle)
        return false;
    // A style without an owner may be removed by anyone, one with an owner only by that user.
    if (!AComStyle->Owner().isEmpty() && AComStyle->Owner() != FCurrentUser) {
        AlertOkProc(MessageStrs[msgComStyleLibraryCanNotDeleteOtherUsersStyle]);
        return false;
    }
    // Copied first, because the entry may belong to the selected library and disappear when it is
    // taken out there.
    const QString styleID = AComStyle->StyleID(), typeID = AComStyle->ComTypeID(), libID = AComStyle->LibID();
    std::unique_ptr<TStyleLibrary> lib;
    try {
        lib = FLibraryIndex->GetStyleLibrary(libID);
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.RemoveComStyle : ")
                                      + QString::fromUtf8(e.what()));
        return false;
    }
    TComStyleList *list = lib ? lib->FilterByComTypeID(typeID) : nullptr;
    if (!list)
        return false;
    TComStyleEntry *own = lib->FindStyle(styleID);
    // Both file names come from the entry, so they are read before RemoveStyle; the files go only
    // once the entry is out of the list.
    const QString thumb = own ? own->ThumbFile() : QString(), file = own ? own->FileName() : QString();
    if (!list->RemoveStyle(styleID))
        return false;
    if (!thumb.isEmpty())
        QFile::remove(thumb);
    if (!file.isEmpty())
        QFile::remove(file);
    // The entry given may belong to the current library: take it out last.
    if (FCurrentLibrary && FCurrentLibrary.get() != lib.get())
        if (TComStyleList *cur = FCurrentLibrary->FilterByComTypeID(typeID))
            cur->RemoveStyle(styleID);
    if (TLibraryRec *rec = FLibraryIndex->ItemByID(libID))
        rec->SetIsModify(true);
    // The files are already deleted at this point, so a failed save is logged and the removal
    // still counts as done.
    try {
        lib->Save();
        FLibraryIndex->Save();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.RemoveComStyle : ")
                                      + QString::fromUtf8(e.what()));
    }
    NotifyChange(atRemoveStyle);
    return true;
}

// One event for each owner: a second registration is ignored and does not replace the first. The
// owner is only compared as an address, so it has to unregister before it goes away if its event
// uses it.
void TComStyleLibraryManager::RegisterChanges(void *AOwner, TStyleLibraryChangeEvent AEvent)
{
    for (const auto &p : FChangeEventList)
        if (p.first == AOwner)
            return;
    FChangeEventList.append({AOwner, std::move(AEvent)});
}

void TComStyleLibraryManager::UnRegisterChangeEvent(void *AOwner)
{
    // Backwards, so a removal does not shift the entries still to be looked at.
    for (int i = FChangeEventList.size() - 1; i >= 0; --i)
        if (FChangeEventList[i].first == AOwner)
            FChangeEventList.removeAt(i);
}

void TComStyleLibraryManager::NotifyChange(TComStyleLibraryActionType AAction)
{
    // A copy, so a listener may register or unregister during the round. One that is removed
    // meanwhile is still called in this round.
    const auto copy = FChangeEventList;
    for (const auto &p : copy)
        if (p.second)
            p.second(this, AAction);
}

TFullScreenAlertWindow *TComStyleLibraryManager::SyncOverlay() const
{
    return FSyncOverlay;
}

// Does nothing while a sync is running or without a cloud manager. The flag is reset in both the
// success and the failure callback, before anything else there.
void TComStyleLibraryManager::SyncAll()
{
    if (FIsSyncing || !FCloudManager)
        return;
    FIsSyncing = true;
    // Without a main form the sync runs with no overlay, so the callbacks test for it.
    if (!FSyncOverlay && GetMainForm()) {
        FSyncOverlay = new TFullScreenAlertWindow(GetMainForm());
        FSyncOverlay->SetPrompt(QString(), MessageStrs[msgComStyleLibrarySyncCheck]);
        FSyncOverlay->show();
        FSyncOverlay->raise();
    }
    const auto closeOverlay = [this] {
        // Deletion waits for the event loop, but the pointer is cleared at once, so later progress
        // is ignored and the next sync makes a new window.
        if (FSyncOverlay)
            FSyncOverlay->deleteLater();
        FSyncOverlay = nullptr;
    };
    FCloudManager->SyncAllLibs(
        [this, closeOverlay] {
            FIsSyncing = false;
            try {
                // A failed save is only logged, so the libraries are still reselected and the
                // overlay still closes.
                FLibraryIndex->Save();
            } catch (const std::exception &e) {
                TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.SyncAll : ")
                                              + QString::fromUtf8(e.what()));
            }
            ReloadLibraries(true);
            closeOverlay();
        },
        [this, closeOverlay](const QString &AMessage) {
            FIsSyncing = false;
            closeOverlay();
            // An empty message ends the sync without an alert.
            if (!AMessage.isEmpty())
                TComStyleLibraryCloudManager::AlertProc(AMessage);
        },
        [this](const QString &ALibraryName) {
            if (!FSyncOverlay)
                return;
            FSyncOverlay->SetPrompt(MessageStrs[msgUserLibSyncHint], ALibraryName);
            // Lets the overlay paint the library's name during the work. User input is left out,
            // so no click can start another operation in between.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
}

void TComStyleLibraryManager::SyncLibrary(QObject *AOwner, const TLibraryRec &ALibRec, TCompleteProc ASuccess,
                                          TFailProc AFail)
{
    TLibraryRec *rec = FLibraryIndex->ItemByID(ALibRec.ID);
    if (!rec || !FCloudManager) {
        if (AFail)
            AFail(QString());
        return;
    }
    // The index never carries the new mark: a library without a cloud ID was
    // never uploaded and is created on the service.
    rec->IsNew = ALibRec.IsNew || rec->LibID.isEmpty();
    FCloudManager->SyncLib(
        AOwner, rec,
        [this, ASuccess](const QString &ALocal, const QString &ACloud) {
            try {
                FLibraryIndex->Load();
            } catch (const std::exception &e) {
                TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.SyncLibrary : ")
                                              + QString::fromUtf8(e.what()));
            }
            // The library is selected again only when it is the one just synced or when all
            // libraries are in view. Another selected library stays as it is.
            const QString cur = FCurrentLibrary ? FCurrentLibrary->ID() : QString();
            if (cur.isEmpty() || cur == ALocal)
                SelectLibrary(cur);
            NotifyChange(atChangeLibrary);
            if (ASuccess)
                ASuccess(ALocal, ACloud);
        },
        AFail);
}
