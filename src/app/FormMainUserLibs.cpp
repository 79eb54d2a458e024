// The main window's side of the user libraries: loading them with the
// signed-in user, the "My libraries" panel, and what the library events do
// on the page (insert, add the selection, import pictures).
#include "FormMain.h"

#include "FrameLibButtonBar.h"
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UComXmlHelper.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimCopyHelper.h"
#include "editor/UBrimPageWorker.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "libraries/userlibs/UUserAssetsCompatible.h"
#include "libraries/userlibs/UUserLibPageOps.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "libs/vxcoms/VXControlsList.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/pages/UComDataUpdateManager.h"
#include "talvik/TalvikError.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

// Brings the signed-in user's own libraries into the main window and carries out on the page what
// their panel asks for. Loading may first convert old libraries; the panel is created and its
// events connected only while the manager has none. The search event, a double click and a drop
// lead to InsertUserLibCom, which turns an asset's XML into selected components that can be
// undone. In the other direction, selected components and pictures are added to a library through
// the handlers set in ConnectUserLibEvents.
void TFrm_Main::LoadUserLibraries()
{
    if (IsPreviewAppMode || !TUserManager::I().CheckLogin(false))
        return;
    const TUserInfo *user = TUserManager::I().CurrentUser();
    if (!user)
        return;
    TBrimUserLibManager *manager = TBrimUserLibManager::I();
    // Only once the window is shown (its notice covers it); libraries
    // loaded before are read again with the converted ones.
    if (isVisible() && UpgradeOldUserLibs())
        manager->Clear();
    // The result only matters when the panel already exists, where it decides whether to rebuild;
    // a missing panel is created either way.
    const bool loaded = manager->Load(user->Email());
    if (manager->CurrentEmail().isEmpty())
        return;
    // The panel lives in this window; a window made later gets its own.
    if (!manager->Panel()) {
        manager->CreateUserLibPanel(Pnl_MyLibs);
        ConnectUserLibEvents();
    } else if (loaded) {
        manager->BuildLibrary(true, QString());
    }
}

// Returns true only if the conversion made at least one library, which is what makes
// LoadUserLibraries clear the manager before reading. Either of the two option flags is enough to
// start it.
bool TFrm_Main::UpgradeOldUserLibs()
{
    TAppOption *options = GetAppOption();
    const TUserInfo *user = TUserManager::I().CurrentUser();
    if (IsPreviewAppMode || !options || !user
        || (!options->IsUserLibMakeOldLibsCompatible && !options->IsShowImportOldFavorites))
        return false;
    // Cleared first: the conversion runs at most once per setting of the options.
    options->IsUserLibMakeOldLibsCompatible = false;
    options->IsShowImportOldFavorites = false;
    options->Save();
    TUserAssetsCompatible upgrade;
    upgrade.UserEmail = user->Email();
    upgrade.UserID = user->ID();
    upgrade.UserName = user->NickName();
    // Leaves before the status is suspended, so this exit has nothing to restore. The flags stay
    // cleared even so.
    if (!upgrade.CanUpdateAsset())
        return false;
    TBrimAppStatusManager *status = AppStatusManager();
    if (status)
        status->SetAppStatus(TBrimAppStatus::asSuspend);
    auto *alert = new TFullScreenAlertWindow(this);
    alert->setObjectName(QStringLiteral("Frm_UserLibUpgrade"));
    alert->setGeometry(rect());
    alert->SetPrompt(MessageStrs[msgUserLibMakeDataCompatibleTitle], MessageStrs[msgUserLibMakeDataCompatibleHint]);
    alert->show();
    alert->raise();
    // Keeps the notice painted while the conversion holds up this thread. User input is left out
    // so that no click or key can start another command halfway through.
    const auto paint = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    upgrade.OnRepaint = paint;
    paint();
    upgrade.ExecUpdateAsset();
    alert->SetPrompt(MessageStrs[msgUserLibMakeDataCompatibleTitle], MessageStrs[msgUserLibMakeDateCompatibleCompleteHint]);
    paint();
    // Leaves the completion text on screen for a while, with painting still served by the local
    // loop; zero or less skips the wait.
    if (OldUserLibsHoldMs > 0) {
        QEventLoop hold;
        QTimer::singleShot(OldUserLibsHoldMs, &hold, &QEventLoop::quit);
        hold.exec(QEventLoop::ExcludeUserInputEvents);
    }
    delete alert;
    if (status)
        status->RestoreAppStatus(TBrimAppStatus::asSuspend);
    return !upgrade.MadeLibs().isEmpty();
}

void TFrm_Main::ConnectUserLibEvents()
{
    TBrimUserLibEvent *events = TBrimUserLibManager::I()->Event();
    // The handlers are stored in the manager's event object, not in this window. The QPointer
    // turns null once the window is destroyed, so a late event does nothing.
    QPointer<TFrm_Main> self(this);
    events->OnComSearchEvent = [self](TBrimUserLibComAsset *AAsset) {
        if (self)
            self->InsertUserLibCom(AAsset);
    };
    events->OnComDbClickEvent = [self](TBrimUserLibComAsset *AAsset) {
        if (self)
            self->InsertUserLibCom(AAsset);
    };
    events->OnComClickEvent = nullptr;
    events->OnComStartDragEvent = [self](QObject *, TBrimUserLibComAsset *AAsset) {
        if (self && AAsset && self->FPageWorker && !self->FPageIsLocked)
            self->FPageWorker->ShowTopLayer();
    };
    events->OnComEndDragEvent = [self](QObject *ASender, TBrimUserLibComAsset *) {
        if (!self)
            return;
        // The list leaves its drag state even without a page worker; only the top layer needs one.
        if (auto *list = qobject_cast<TVXListBox *>(ASender))
            list->ClearDragState();
        if (self->FPageWorker)
            self->FPageWorker->HideTopLayer();
    };
    events->OnAddComToLibEvent = [self](TBrimUserLibAsset *ALib, const QString &AName) {
        if (!self || !ALib || !ALib->CheckPermission() || !self->FPageWorker)
            return;
        if (!AddComToUserLib(self->FPageWorker, ALib, AName))
            return;
        // With IsShow off the component is still added, but the panel is neither rebuilt nor
        // switched to.
        if (ALib->Info().IsShow) {
            TBrimUserLibManager::I()->BuildLibrary(false, ALib->Info().ID);
            self->SwitchLibPanel(LtUserLibs);
        }
    };
    events->OnImportImageToLibEvent = [self](TBrimUserLibAsset *ALib) {
        if (!self || !ALib || !ALib->CheckPermission() || !self->FPageWorker)
            return;
        // The window and its page worker may have gone by the time a file is handed over, so both
        // are tested again inside the callback.
        ALib->ImportPictures([self, ALib](const QString &AFile) {
            if (self && self->FPageWorker)
                AddImageToUserLib(self->FPageWorker, ALib, AFile);
        });
    };
}

void TFrm_Main::DisconnectUserLibEvents()
{
    // Without a manager there are no handlers to take out, so I() isn't called at all.
    // OnComClickEvent isn't in the list below because ConnectUserLibEvents already leaves it null.
    if (!TBrimUserLibManager::HasInstance())
        return;
    TBrimUserLibEvent *events = TBrimUserLibManager::I()->Event();
    events->OnComSearchEvent = nullptr;
    events->OnComDbClickEvent = nullptr;
    events->OnComStartDragEvent = nullptr;
    events->OnComEndDragEvent = nullptr;
    events->OnAddComToLibEvent = nullptr;
    events->OnImportImageToLibEvent = nullptr;
}

// True means the item came from a user library list, not that something was inserted: it is also
// returned when the library or component isn't found or the insertion is refused. False leaves the
// drop to the caller.
bool TFrm_Main::DropUserLibCom(QListWidget *AList, QListWidgetItem *AItem, QPointF AAt)
{
    if (!AList || !AItem || !AList->property("LibGuid").isValid())
        return false;
    TBrimUserLibAsset *lib = TBrimUserLibManager::I()->UserLibGroup()->FindLib(AList->property("LibGuid").toString());
    if (TBrimUserLibComAsset *com = lib ? lib->FindComAsset(AItem->data(UserLibComIDRole).toString()) : nullptr)
        InsertUserLibCom(com, AAt);
    return true;
}

bool TFrm_Main::InsertUserLibCom(TBrimUserLibComAsset *AAsset, QPointF AAt)
{
    if (!AAsset || !FPageWorker)
        return false;
    if (FPageIsLocked) {
        RefuseEditOfLockedPage();
        return false;
    }
    TBrimGroup *group = FPageWorker->ActiveGroup();
    // A group that denies creating children is refused unless IsForceCreateChild overrides it.
    if (!group || (group->EditMode() == emCreateDeleteChildDeny && !group->IsForceCreateChild()))
        return false;
    QString xml;
    try {
        xml = AAsset->Data();
    } catch (const ETalvikError &e) {
        TAlert::Ok(e.Message());
        return false;
    }
    QString upgraded;
    TComDataUpdateManager::UpgradeXMLString(xml, 4, upgraded);
    if (!upgraded.isEmpty())
        xml = upgraded;
    xml = TCopyHelper::DoAdjustComsXMLDataToWorkSpace(xml, FPageWorker, true, AAt.toPoint(), true);
    if (xml.isEmpty())
        return false;
    // Both calls rewrite the IDs inside the XML text, so they must come before the components are
    // created from it.
    TComXmlHelper::ClearRepeatIDs(xml);
    TComXmlHelper::ResetControlIDs(xml, int(group->Items().size()));
    // The old selection goes first, so that only the new components are selected at the end.
    group->SelNone(false);
    QList<TBrimComponent *> created;
    try {
        // An exception is reported but doesn't end the method: components already in the list by
        // then are still announced, made undoable and selected below.
        group->CreateComItemsByXMLStr(xml, &created, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqualEx, false);
    } catch (const std::exception &e) {
        TAlert::Ok(QString::fromUtf8(e.what()));
    }
    if (created.isEmpty())
        return false;
    group->NotificationComsAdd(created);
    FPageWorker->AddCreateUndo(created);
    for (TBrimComponent *c : created)
        group->AddComToSelItems(c);
    group->SelCurrentItems();
    return true;
}

void TFrm_Main::AddComToUserLibrary()
{
    if (!FPageWorker || !FPageWorker->ActiveGroup() || FPageWorker->ActiveGroup()->SelItems().isEmpty())
        return;
    TBrimComponent *first = FPageWorker->ActiveGroup()->SelItems().first();
    TBrimUserLibManager::I()->ShowAddComToMyLibDlg(this, first->DisplayName());
}
