// The main window's library panel and panel layout, the start page, the
// tasks of the first show and the release of the global services.
#include "FormMain.h"
#include "pbrimlake/export/UExportApp.h"

#include "FrameLibButtonBar.h"
#include "assets/icons/UIconManager.h"
#include "FrameStartup.h"
#include "navigation/FormProjectExamples.h"
#include "UMultiInstanceService.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "pcommon/access/UUserManager.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/colors/UBrimColorsManager.h"
#include "resources/UAppUtils.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikSystemUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStackedLayout>

namespace {
// The start page shows for a logged-in user outside the stand-alone preview.
bool StartPageAllowed() { return !IsPreviewAppMode && TUserManager::I().CurrentUser(); }
} // namespace

// ---------------------------------------------------------------- library panel

void TFrm_Main::SwitchLibPanel(TLibType ALibType)
{
    // A call that arrives while a switch is under way is dropped. If SetLibType below leads back
    // into this method, the inner call therefore ends here instead of recursing.
    if (FIsRuningSwitchLeftPanel)
        return;
    FIsRuningSwitchLeftPanel = true;
    if (FLibsButtonBar && FLibsButtonBar->LibType() != ALibType)
        FLibsButtonBar->SetLibType(ALibType);
    if (auto *stack = qobject_cast<QStackedLayout *>(Pnl_ResourceMain->layout())) {
        // The library type is used as an index, so the order of this array has to follow the
        // numeric values of TLibType. Values outside 0 to 3 are clamped: 5 shows Pnl_MyLibs and -1
        // shows Pnl_Coms.
        QWidget *panels[] = {Pnl_Coms, Pnl_Icons, Pnl_Master, Pnl_MyLibs};
        stack->setCurrentWidget(panels[qBound(0, int(ALibType), 3)]);
    }
    FCurrentLibType = ALibType;
    // The flag is reset by hand, so a new early return above this line would block every later
    // switch.
    FIsRuningSwitchLeftPanel = false;
    // The icon page is built when it is shown, and its search takes the keys.
    if (ALibType == LtIcon && TIconManager::HasInstance()) {
        TIconManager::I()->BuildLibrary();
        TIconManager::I()->SetSearchFocus();
    }
}

void TFrm_Main::SwitchFuncPanel(int Value)
{
    if (auto *stack = qobject_cast<QStackedLayout *>(Pnl_Right->parentWidget()->layout()))
        stack->setCurrentWidget(Value == 1 ? Pnl_Help : Pnl_Right);
    // The visibility is also set directly, which still changes the panels when the parent's layout
    // is not a stacked one and the cast above gives null.
    Pnl_Right->setVisible(Value == 0);
    Pnl_Help->setVisible(Value == 1);
    FCurrentFuncPanelType = Value == 1 ? fpHelp : fpProject;
    if (TAcrossAction *help = Action(QStringLiteral("Act_Display_Help")))
        help->setChecked(Value == 1);
}

void TFrm_Main::RefreshLibrary(TLibType LibType)
{
    // HasInstance is asked first, so I() is reached only when an icon manager already exists.
    // Types other than LtIcon and LtMaster pass through without any work.
    if (LibType == LtIcon && TIconManager::HasInstance())
        TIconManager::I()->BuildLibrary();
    if (LibType == LtMaster && FProjectManager && FProjectManager->Masters())
        FProjectManager->Masters()->RefreshMasters();
}

void TFrm_Main::SavePanelWidths()
{
    // A hidden panel keeps the width it was stored with when it was hidden.
    if (Pnl_Coms->isVisible() && Pnl_Coms->width() > 0)
        GetAppOption()->LeftPanelExpandWidth = Pnl_Coms->width();
    if (Pnl_Right->isVisible() && Pnl_Right->width() > 0)
        GetAppOption()->RightPanelExpandWidth = Pnl_Right->width();
}

void TFrm_Main::PopupMainMenu()
{
    // The menu opens at the lower left corner of the button. popup returns at once and does not
    // wait for a choice.
    if (QMenu *m = Menu(QStringLiteral("Pop_MainHot")))
        m->popup(Btn_Brimlake->mapToGlobal(QPoint(0, Btn_Brimlake->height())));
}

void TFrm_Main::CenterToolbar()
{
    int width = 0;
    // Only direct children that are visible count, so the toolbar has to be centred again after a
    // button is shown or hidden.
    for (QWidget *child : Lay_Toolbar_center->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            width += child->width();
    Lay_Toolbar_center->setFixedWidth(width);
    QWidget *parent = Lay_Toolbar_center->parentWidget();
    // Both left edges are mapped to the window and subtracted, which gives the work area's offset
    // in the coordinates of the toolbar's parent. With edges at 250 and 50 the offset is 200; a
    // work area 1000 wide and a toolbar 300 wide then give x = 200 + 350 = 550.
    const int areaLeft = Lay_WorkArea->mapTo(window(), QPoint(0, 0)).x() - parent->mapTo(window(), QPoint(0, 0)).x();
    Lay_Toolbar_center->move(areaLeft + int(std::nearbyint((Lay_WorkArea->width() - width) / 2.0)),
                             Lay_Toolbar_center->y());
}

int TFrm_Main::BasicComColumns(int APanelWidth, int AItemCount)
{
    // Up to 120 wide gives three columns, 121 to 200 gives four, and anything wider puts all items
    // in one row. The result is at least 1 even for an empty list, because LeftPanelResize divides
    // by it.
    if (APanelWidth <= 120)
        return 3;
    if (APanelWidth <= 200)
        return 4;
    return qMax(1, AItemCount);
}

void TFrm_Main::LeftPanelResize()
{
    const int count = Lst_BasicComs->count();
    const int columns = BasicComColumns(Rect_LeftPanel->width(), count);
    // This division rounds up: 10 items in 4 columns give (10 + 3) / 4 = 3 rows, so the list
    // becomes 96 high. An empty list still keeps the height of one row.
    const int rows = count == 0 ? 1 : (count + columns - 1) / columns;
    Lst_BasicComs->setUpdatesEnabled(false);
    Lst_BasicComs->setProperty("columnCount", columns);
    Lst_BasicComs->setFixedHeight(32 * rows);
    // The cells share the panel's width, so that no entry hides behind a scroll bar.
    const int width = qMax(1, Rect_LeftPanel->width() - Lst_BasicComs->frameWidth() * 2);
    Lst_BasicComs->setGridSize(QSize(qMax(24, width / columns), 32));
    Lst_BasicComs->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- start page

void TFrm_Main::CreateStartupFrame()
{
    // The page is built once and reused; ShowStartupFrame relies on FStartupFrame being set after
    // this call.
    if (FStartupFrame)
        return;
    QWidget *host = Control(QStringLiteral("Lay_Center"));
    FStartupFrame = new TFrameStartup(host ? host : this);
    FStartupFrame->setObjectName(QStringLiteral("FrameStartup"));
    // The callbacks hold a guarded pointer, which turns null when the window is destroyed, and
    // test it before use.
    QPointer<TFrm_Main> self(this);
    FStartupFrame->OnOpenFile = [self](const QString &path) {
        if (self)
            self->OpenProjectFromFile(path, true);
    };
    FStartupFrame->OnOpenFileDialog = [self] {
        if (self)
            self->OpenProjectFromFile();
    };
    // The example projects of the template service open from the start page.
    FStartupFrame->OnOpenExamples = [self] {
        if (!self)
            return;
        QString file;
        {
            // The inner block destroys the dialog before the chosen project is opened; only the
            // file path outlives it.
            TFrm_ProjectExamples dialog(self);
            if (dialog.exec() != mrOk)
                return;
            file = dialog.FilePath();
        }
        if (self && !file.isEmpty())
            self->OpenProjectFromExample(file, true);
    };
    FStartupFrame->Mu_Samples->setVisible(true);
    FStartupFrame->Mu_Sp_Open->setVisible(true);
    FStartupFrame->OnNewProject = [self](TBrimProjectType AType) {
        if (self)
            self->CreateNewProject(AType);
    };
    FStartupFrame->OnRunAction = [self](const QString &AName) {
        if (self)
            if (TAcrossAction *a = self->Action(AName))
                a->trigger();
    };
    // The user is looked up on each call, so a login or logout after the page was built is
    // noticed. A user without an e-mail address does not count as logged in here, although
    // StartPageAllowed accepts one.
    FStartupFrame->IsUserLogin = [] {
        const TUserInfo *user = TUserManager::I().CurrentUser();
        return user && !user->Email().isEmpty();
    };
    FStartupFrame->UserToken = [] {
        const TUserInfo *user = TUserManager::I().CurrentUser();
        return user ? user->SID() : QString();
    };
    FStartupFrame->RefreshDemoLayout();
    if (host && host->layout())
        host->layout()->addWidget(FStartupFrame);
    FStartupFrame->hide();
}

void TFrm_Main::ShowStartupFrame(bool AIsFirst)
{
    // A page left from an earlier show is hidden too, for instance when there is no longer a
    // current user.
    if (!StartPageAllowed()) {
        HideStartupFrame();
        return;
    }
    CreateStartupFrame();
    FStartupFrame->RefreshHistoryProjectList();
    if (AIsFirst)
        FStartupFrame->RefreshBlogInfo(true);
    FStartupFrame->show();
    FStartupFrame->raise();
    FStartupFrame->RefreshHistoryProjectList();
}

void TFrm_Main::HideStartupFrame()
{
    if (FStartupFrame)
        FStartupFrame->hide();
}

void TFrm_Main::OnUserOpenDemoEvent()
{
    QPointer<TFrm_Main> self(this);
    FunctionModules()->CloseModalForms();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isModal() && w->isVisible())
            w->close();
    // Opening is deferred so that this handler can return and the closing dialogs can finish
    // first.
    CallByTimeOut(100, [self] {
        if (self)
            self->OpenProjectFromFile(GetDemoProjectFile(), true);
    }, this);
}

// ---------------------------------------------------------------- first show, install, shutdown

void TFrm_Main::CloseForInstall(const QString &Path)
{
    if (!QFileInfo::exists(Path))
        return;
    // The path is stored before close() so that code running during the close can already read it.
    FAppInstallPath = Path;
    close();
}

void TFrm_Main::DeleteOldFiles(const QString &AFolder, int AMaxAgeDays)
{
    // In Qt an empty path can stand for the current directory, so it is turned away before any
    // deletion.
    if (AFolder.isEmpty())
        return;
    // Cleaning is a courtesy on the way out: a file that cannot go stays for the next time.
    try {
        DeleteExpiredFiles(AFolder, AMaxAgeDays);
    } catch (...) {
    }
}

void TFrm_Main::FreeGlobalServices()
{
    // The page is deleted ahead of its parent, and Qt then removes it from the parent's children.
    // Clearing the pointer keeps HideStartupFrame and a repeated call from touching the deleted
    // page.
    delete FStartupFrame;
    FStartupFrame = nullptr;
    // The recent and favourite colours of this session.
    if (TBrimColorsManager *colors = ExistingColorsManager())
        colors->Save();
    if (TMultiInstanceManager *m = MultiInstanceManager())
        if (m->IsNeedCleanTemp()) {
            DeleteOldFiles(GetTempDir(), 7);
            DeleteOldFiles(GetUpdateDir(), 7);
        }
    // Only the folder this run restored its project into goes.
    if (IsPreviewAppMode) {
        const QString preview = PreviewAppRestoreParams().PreviewDir;
        // The added slash limits the match to entries below the preview folder. With /tmp/p as
        // that folder, /tmp/p/run1 is removed, while /tmp/p itself and /tmp/p2 stay.
        if (!preview.isEmpty() && preview.startsWith(GetPreviewDir() + u'/'))
            QDir(preview).removeRecursively();
    }
}
