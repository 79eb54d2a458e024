/*
 * Ties three kinds of partner to one manager: a panel reached through a small display interface,
 * listeners that put handlers into a table of callbacks, and code that asks for the group or the
 * sync object. The manager owns its parts through unique_ptr and hands out plain pointers, which
 * end with it. The panel belongs to its parent widget and is watched through a QPointer. Public
 * flags record dialogs on show and a rebuild still owed to the panel.
 */
#pragma once
// The one entry point to the user's component libraries: loads and clears
// them with the signed-in user, creates the "My libraries" panel, runs the
// add-to-library dialog and carries the library events to whoever listens
// (the main window inserts, adds and imports through them).
#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "talvik/TalvikTypes.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class TBrimUserLibAsset;
class TBrimUserLibComAsset;
class TBrimUserLibSync;

// The manager's view of the panel: rebuild and focus requests go through it without knowledge of
// the widget class.
class IUserLibDisplay
{
public:
    virtual ~IUserLibDisplay() = default;
    virtual void BuildLibrary(bool AIsRefreshDrawerInfo, const QString &AShowLibGuid) = 0;
    virtual void SetSearchFocus() = 0;
};

using TBrimUserLibComSearchEvent = std::function<void(TBrimUserLibComAsset *)>;
using TBrimUserLibComClickEvent = std::function<void(TBrimUserLibComAsset *)>;
using TBrimUserLibComDbClickEvent = std::function<void(TBrimUserLibComAsset *)>;
using TBrimUserLibComDragEvent = std::function<void(QObject *, TBrimUserLibComAsset *)>;
using TBrimUserLibAddComToLibEvent = std::function<void(TBrimUserLibAsset *, const QString &)>;
using TBrimUserLibLibManagerChange = std::function<void(QObject *)>;
using TBrimUserLibGetShareUsersEvent = std::function<void(const QList<TUserLibShareUserInfo> &)>;
using TBrimUserLibShareEvent = std::function<void(const TUserLibShareUserInfo &)>;
using TBrimUserLibPublicLibChangeEvent = std::function<void(const QString &, TPublicLibItemChangeState)>;
using TBrimUserLibImportImageToLibEvent = std::function<void(TBrimUserLibAsset *)>;

// One optional handler per event; dispatching without a handler does nothing.
class TBrimUserLibEvent
{
public:
    // Assigning a handler replaces the earlier one, so each event has a single listener. A handler
    // that captures an object must be cleared before that object dies, since nothing here does it.
    TBrimUserLibComSearchEvent OnComSearchEvent;
    TBrimUserLibComClickEvent OnComClickEvent;
    TBrimUserLibComDbClickEvent OnComDbClickEvent;
    TBrimUserLibComDragEvent OnComStartDragEvent;
    TBrimUserLibComDragEvent OnComEndDragEvent;
    TBrimUserLibAddComToLibEvent OnAddComToLibEvent;
    // The sync object passes itself as sender, after downloading a library that is not public and
    // when a sync check finds the library deleted on the service.
    TBrimUserLibLibManagerChange OnLibManagerChangeEvent;
    TBrimUserLibGetShareUsersEvent OnGetShareUsersEvent;
    TBrimUserLibShareEvent OnShareToUserEvent;
    TBrimUserLibShareEvent OnUnshareUserEvent;
    TBrimUserLibPublicLibChangeEvent OnPublicLibChangeEvent;
    TBrimUserLibImportImageToLibEvent OnImportImageToLibEvent;

    // Each dispatcher tests its handler first, because calling an empty std::function throws
    // std::bad_function_call.
    void DispatchSearchEvent(TBrimUserLibComAsset *AAsset) { if (OnComSearchEvent) OnComSearchEvent(AAsset); }
    void DispatchClickEvent(TBrimUserLibComAsset *AAsset) { if (OnComClickEvent) OnComClickEvent(AAsset); }
    void DispatchDbClickEvent(TBrimUserLibComAsset *AAsset) { if (OnComDbClickEvent) OnComDbClickEvent(AAsset); }
    void DispatchStartDragEvent(QObject *ASender, TBrimUserLibComAsset *AAsset)
    {
        if (OnComStartDragEvent)
            OnComStartDragEvent(ASender, AAsset);
    }
    void DispatchEndDragEvent(QObject *ASender, TBrimUserLibComAsset *AAsset)
    {
        if (OnComEndDragEvent)
            OnComEndDragEvent(ASender, AAsset);
    }
    void DispatchAddComToLibEvent(TBrimUserLibAsset *ALib, const QString &AComName)
    {
        if (OnAddComToLibEvent)
            OnAddComToLibEvent(ALib, AComName);
    }
    void DispatchLibManagerChangeEvent(QObject *ASender) { if (OnLibManagerChangeEvent) OnLibManagerChangeEvent(ASender); }
    void DispatchGetShareUsersEvent(const QList<TUserLibShareUserInfo> &AList)
    {
        if (OnGetShareUsersEvent)
            OnGetShareUsersEvent(AList);
    }
    void DispatchShareToUserEvent(const TUserLibShareUserInfo &AInfo) { if (OnShareToUserEvent) OnShareToUserEvent(AInfo); }
    void DispatchUnshareUserEvent(const TUserLibShareUserInfo &AInfo) { if (OnUnshareUserEvent) OnUnshareUserEvent(AInfo); }
    void DispatchPublicLibChangeEvent(const QString &ALibGuid, TPublicLibItemChangeState AState)
    {
        if (OnPublicLibChangeEvent)
            OnPublicLibChangeEvent(ALibGuid, AState);
    }
    void DispatchImportImageToLibEvent(TBrimUserLibAsset *ALib)
    {
        if (OnImportImageToLibEvent)
            OnImportImageToLibEvent(ALib);
    }
};

class TUserLibUIManager : public TCommonInterfaced
{
public:
    // Refers to the live list, so take a copy before calling Add() or Remove() inside a loop over
    // it.
    const QStringList &LibGuidList() const { return FLibGuidList; }
    // Keeps the order of insertion without repeats: adding A, B, A leaves A, B.
    void Add(const QString &AGuid)
    {
        if (!FLibGuidList.contains(AGuid))
            FLibGuidList << AGuid;
    }
    void Remove(const QString &AGuid) { FLibGuidList.removeAll(AGuid); }
    void Clear() { FLibGuidList.clear(); }

private:
    QStringList FLibGuidList;
};

class TBrimUserLibManager : public TCommonInterfaced
{
public:
    static TBrimUserLibManager *I();
    // Frees the one manager (tests and the end of the program).
    static void FreeInstance();
    // Creates nothing, unlike I(); ask here first in code that may run while the manager is being
    // freed or afterwards.
    static bool HasInstance();

    // std::make_unique in I() needs a public constructor; an object built directly is unknown to
    // I() and HasInstance().
    TBrimUserLibManager();
    ~TBrimUserLibManager() override;

    bool Load(const QString &ALoginEmail);
    void Clear();
    void CreateUserLibPanel(QWidget *AParent);
    void BuildLibrary(bool AIsRefreshDrawerInfo, const QString &AShowLibGuid);
    void SetSearchFocus();
    void ShowAddComToMyLibDlg(QWidget *AParent, const QString &AComName);
    bool CheckUserLibsAvailable() const;

    TBrimUserLibGroup *UserLibGroup() const { return FUserLibGroup.get(); }
    TBrimUserLibEvent *Event() const { return FEvent.get(); }
    TBrimUserLibSync *UserLibSync() const { return FUserLibSync.get(); }
    TUserLibUIManager *UIManager() const { return FUIManager.get(); }
    QWidget *Panel() const { return FPanel; }
    IUserLibDisplay *UserLibDisplay() const { return FUserLibDisplay; }
    QString CurrentEmail() const { return FCurrentEmail; }
    bool IsShowAddComToLibDlg() const { return FIsShowAddComToLibDlg; }

    bool IsShowManagerDlg() const { return FIsShowManagerDlg; }
    // Drops a pending rebuild both on opening and on closing, so read IsNeedBuildLibrary before
    // calling this with false if the rebuild still matters.
    void SetIsShowManagerDlg(bool AValue)
    {
        FIsShowManagerDlg = AValue;
        IsNeedBuildLibrary = false;
    }
    bool IsNeedBuildLibrary = false;
    bool IsShowPublicDlg = false;
    bool IsCreatedPanel = false;

private:
    std::unique_ptr<TUserLibUIManager> FUIManager;
    std::unique_ptr<TBrimUserLibEvent> FEvent;
    std::unique_ptr<TBrimUserLibGroup> FUserLibGroup;
    std::unique_ptr<TBrimUserLibSync> FUserLibSync;
    QPointer<QWidget> FParentPanel;
    QPointer<QWidget> FPanel;
    // Points to the same object as FPanel but does not notice its deletion; use it only after
    // testing FPanel, which turns null when the parent deletes the panel.
    IUserLibDisplay *FUserLibDisplay = nullptr;
    QString FCurrentEmail;
    bool FIsShowAddComToLibDlg = false;
    bool FIsShowManagerDlg = false;
};
