/*
 * Keeps the one manager of the user's libraries, created on the first I() call, and ties together
 * the parts it owns. Load() fills the library group for one e-mail and Clear() empties it again.
 * The group is lent as a plain pointer to the panel, the dialog and the sync object, so it has to
 * outlive them. Rebuild requests reach the panel through BuildLibrary(), and the add dialog ends
 * in an event for the listener.
 */
#include "libraries/userlibs/UBrimUserLibManager.h"

#include "libraries/userlibs/FormAddComToLibDlg.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "libraries/userlibs/UBrimUserLibSync.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
std::unique_ptr<TBrimUserLibManager> g_userLibManager;

bool UserLibSignedIn()
{
    return TUserManager::HasInstance() && TUserManager::I().CheckLogin(false);
}
} // namespace

TBrimUserLibManager *TBrimUserLibManager::I()
{
    if (!g_userLibManager)
        g_userLibManager = std::make_unique<TBrimUserLibManager>();
    return g_userLibManager.get();
}

void TBrimUserLibManager::FreeInstance()
{
    // reset() empties the pointer before it deletes the manager, so HasInstance() already answers
    // false while the destructor runs.
    g_userLibManager.reset();
}

bool TBrimUserLibManager::HasInstance()
{
    return g_userLibManager != nullptr;
}

TBrimUserLibManager::TBrimUserLibManager()
    : FUIManager(std::make_unique<TUserLibUIManager>()), FEvent(std::make_unique<TBrimUserLibEvent>()),
      FUserLibGroup(std::make_unique<TBrimUserLibGroup>(false)), FUserLibSync(std::make_unique<TBrimUserLibSync>())
{
    FUserLibSync->SetUserLibGroup(FUserLibGroup.get());
}

TBrimUserLibManager::~TBrimUserLibManager()
{
    FUserLibDisplay = nullptr;
    // The panel lives in its parent; it must not keep the group it shows.
    if (FPanel)
        delete FPanel.data();
    // Replies still on their way must not reach the freed group.
    FUserLibSync.reset();
    FUserLibGroup.reset();
    FEvent.reset();
    FUIManager.reset();
}

bool TBrimUserLibManager::Load(const QString &ALoginEmail)
{
    // A repeated call with the loaded e-mail returns false and keeps the group; Clear() empties
    // the e-mail, so the same user can load again.
    if (!UserLibSignedIn() || ALoginEmail == FCurrentEmail)
        return false;
    FUserLibGroup->Clear();
    FUserLibGroup->Load();
    FCurrentEmail = ALoginEmail;
    return true;
}

// Calls the display directly, because BuildLibrary() returns early when no user is signed in.
void TBrimUserLibManager::Clear()
{
    FUserLibGroup->Clear();
    FCurrentEmail.clear();
    GetAppOption()->UserLibOpenedIndex = -1;
    // The panel must not show freed libraries.
    if (FUserLibDisplay && FPanel)
        FUserLibDisplay->BuildLibrary(true, QString());
}

void TBrimUserLibManager::CreateUserLibPanel(QWidget *AParent)
{
    FParentPanel = AParent;
    FUserLibDisplay = nullptr;
    if (FPanel)
        delete FPanel.data();
    auto *panel = new TFrame_UserLibs(AParent);
    if (AParent) {
        if (!AParent->layout()) {
            auto *layout = new QVBoxLayout(AParent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        AParent->layout()->addWidget(panel);
    }
    panel->SetUserLibGroup(FUserLibGroup.get());
    panel->BuildLibrary(false, QString());
    FPanel = panel;
    FUserLibDisplay = panel;
    IsCreatedPanel = true;
}

void TBrimUserLibManager::BuildLibrary(bool AIsRefreshDrawerInfo, const QString &AShowLibGuid)
{
    if (!UserLibSignedIn())
        return;
    IsNeedBuildLibrary = false;
    if (FUserLibDisplay && FPanel)
        FUserLibDisplay->BuildLibrary(AIsRefreshDrawerInfo, AShowLibGuid);
}

void TBrimUserLibManager::SetSearchFocus()
{
    if (FUserLibDisplay && FPanel)
        FUserLibDisplay->SetSearchFocus();
}

bool TBrimUserLibManager::CheckUserLibsAvailable() const
{
    const QString index = FUserLibGroup->GetIndexPath();
    return !index.isEmpty() && QFile::exists(index);
}

void TBrimUserLibManager::ShowAddComToMyLibDlg(QWidget *AParent, const QString &AComName)
{
    // exec() below runs its own event loop, so a second request can arrive while the dialog is
    // open; it is dropped.
    if (FIsShowAddComToLibDlg)
        return;
    FIsShowAddComToLibDlg = true;
    TBrimUserLibAsset *lib = nullptr;
    QString comName;
    bool accepted = false;
    {
        TFrm_AddComToLibDlg dlg(AParent);
        dlg.SetUserLibGroup(FUserLibGroup.get());
        dlg.SetComName(AComName);
        accepted = dlg.exec() == mrOk;
        if (accepted) {
            // The closed dialog is hidden, so isVisible() would be false here; isVisibleTo() tells
            // whether the name field was on show inside it.
            if (dlg.Edt_AddUserLibName->isVisibleTo(&dlg))
                lib = FUserLibGroup->CreateLib(dlg.Edt_AddUserLibName->text().trimmed(), QString());
            else
                lib = FUserLibGroup->FindLib(dlg.UserLibID());
            comName = dlg.Edt_Name->text().trimmed();
        }
    }
    if (accepted && lib) {
        // A library with 499 components still takes one more; at 500 only the toast appears.
        if (lib->GetAvailableComCount() < 500)
            FEvent->DispatchAddComToLibEvent(lib, comName);
        else
            TToast::ShowToast(MessageStrs[msgUserLibExceedMaxComsHint], false);
    }
    FIsShowAddComToLibDlg = false;
}
