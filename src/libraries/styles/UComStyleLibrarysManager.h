#pragma once
// The one owner of the signed-in user's style libraries while the program
// runs: loads them on sign-in and drops them on sign-out, keeps the current
// library (one library, or the view of all of them), creates, renames and
// deletes libraries, captures, applies and deletes styles, starts the
// synchronisation with the service and tells its listeners what changed.
#include "libraries/styles/UComStyleLibraryDatas.h"
#include "libraries/styles/UComStyleLibrarySyncManager.h"
#include "talvik/TalvikTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class TFullScreenAlertWindow;
class TBrimComponent;
class TUndoManager;

class TComStyleLibraryManager : public QObject, public IObserver
{
    Q_OBJECT
public:
    using TCompleteProc = TComStyleLibraryCloudManager::TCompleteProc;
    using TFailProc = TComStyleLibraryCloudManager::TFailProc;

    static TComStyleLibraryManager &I();
    static bool HasInstance();
    // Ends the manager; the next I() makes a new one (tests).
    static void FreeInstance();
    ~TComStyleLibraryManager() override;

    // Sign-in and sign-out of the user manager.
    void DoObserverNotify(TMessageBase *AMessage) override;

    void Load();
    // Loads once, on demand, when a user is signed in and nothing is loaded.
    void ValidateLoad();
    void SwitchLibrary(const QString &ALibraryID);
    // Gives the record a new ID and the current user as owner; raises
    // ETalvikError (logged) when the library cannot be written.
    void AddLibrary(TLibraryRec &ALib);
    void CreateDefaultLibrary();
    void UpdateLibrary(const TLibraryRec &ALibRec);
    void RemoveLibrary(QObject *AOwner, const TLibraryRec &ALibRec, TCompleteProc ASuccess, TFailProc AFail);
    // The new style ID, empty when nothing was captured.
    QString AddComStyle(TBrimComponent *ACom);
    bool ApplyStyle2Com(const QList<TBrimComponent *> &AComs, TComStyleEntry &AStyle);
    // False when the style was not removed (another user's style is refused
    // with an alert).
    bool RemoveComStyle(TComStyleEntry *AComStyle);
    // A listener is known by its owner: one registration per owner.
    void RegisterChanges(void *AOwner, TStyleLibraryChangeEvent AEvent);
    void UnRegisterChangeEvent(void *AOwner);
    void SyncAll();
    void SyncLibrary(QObject *AOwner, const TLibraryRec &ALibRec, TCompleteProc ASuccess, TFailProc AFail);

    TStyleLibraryIndex &LibraryIndex() { return *FLibraryIndex; }
    TStyleLibrary *CurrentLibrary() const { return FCurrentLibrary.get(); }
    TComStyleLibraryCloudManager *CloudManager() const { return FCloudManager.get(); }
    QString CurrentUser() const { return FCurrentUser; }
    void SetCurrentUser(const QString &A) { FCurrentUser = A; }
    TUndoManager *UndoManager() const { return FUndoManager; }
    void SetUndoManager(TUndoManager *A) { FUndoManager = A; }
    bool IsLoaded() const { return FIsLoaded; }
    bool IsSyncing() const { return FIsSyncing; }
    TFullScreenAlertWindow *SyncOverlay() const;

    // Shows a message with OK (tests replace it).
    static std::function<void(const QString &AText)> AlertOkProc;
    // Where the default libraries archive is read from (tests point it elsewhere).
    static QString &DefaultArchivePath();

    // The signed-in user's address; empty when nobody is signed in.
    QString SignedInEmail() const;

private:
    TComStyleLibraryManager();
    void HookUserManager();
    void SelectLibrary(const QString &AID);
    void ReloadLibraries(bool ANotify);
    void ReloadAndNotify();
    void NotifyChange(TComStyleLibraryActionType AAction);
    void ExtractDefaultLibraries(const QString &AFolder);
    void ClearLibraries();

    std::unique_ptr<TStyleLibrary> FCurrentLibrary;
    std::unique_ptr<TStyleLibraryIndex> FLibraryIndex;
    std::unique_ptr<TComStyleLibraryCloudManager> FCloudManager;
    QList<QPair<void *, TStyleLibraryChangeEvent>> FChangeEventList;
    QString FCurrentUser;
    TUndoManager *FUndoManager = nullptr;
    QPointer<QObject> FUserManager;
    bool FIsLoaded = false;
    bool FIsSyncing = false;
    // Covers the main window while every library is synchronised.
    QPointer<TFullScreenAlertWindow> FSyncOverlay;
};
