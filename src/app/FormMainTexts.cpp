// The main window's interface texts, hover hints, recent-projects menu and
// language menu.
#include "FormMain.h"
#include "UMainFeatures.h"

#include "FrameLibButtonBar.h"
#include "pcommon/access/UUserManager.h"
#include "UComLibrary.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxlib/kit/VxCallout.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "options/UBrimLakeOptions.h"
#include "UOutlinePanel.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UHistoryProjectManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "talvik/TalvikLogger.h"
#include "team/UEnterpriseFileManager.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>

// Puts the texts of the current language on the window's actions, menu entries and hints, and
// builds the recent-projects and language menus. InitStringResource is the main path: it walks the
// table of MainWindowTexts, lets MainWindowText finish each text, then sets the hints and builds
// the language menu. It can be run again to renew the texts. InitRecentMenu is not part of that
// path; in this code it is called again when a chosen recent file turns out to be gone.
const QList<TMainTextEntry> &MainWindowTexts()
{
    // Built once, on the first call. The rows hold message numbers and not the words themselves,
    // so the same table serves each language: MessageStrs is read anew whenever the texts are
    // applied. Several targets may share one message, as the paste actions do.
    static const QList<TMainTextEntry> texts = {
        {"Act_ProjectNew", msgMainNewProject, 0},
        {"Act_ProjectOpen", msgMainOpenProject, 1},
        {"Act_CleanRecent", msgCleanAll, 0},
        {"Act_ProjectHistory", msgBackupCaption, 1},
        {"Act_ProjectSave", msgSave, 0},
        {"Act_ProjectSaveAs", msgSaveAs, 1},
        {"Act_ProjectClose", msgMainCloseProject, 0},
        {"Act_ProjectTemplateUpload", msgTemplateUploadProjectAsTemplate, 0},
        {"Act_ProjectExampleUpload", msgTemplateUploadProjectAsSample, 0},
        {"Act_CutCom", msgCut, 0},
        {"Act_CloneCom", msgClone, 0},
        {"Act_CopyCom", msgCopy, 0},
        {"Act_PasteCom", msgPaste, 0},
        {"Act_PasteComFromMousePoint", msgPaste, 0},
        {"Act_PasteStyle", msgPasteStyle, 0},
        {"Act_DeleteCom", msgDelete, 0},
        {"Act_SelAllCom", msgSelectAll, 0},
        {"Act_BringToFront", msgBringToFront, 0},
        {"Act_SendToBack", msgSendToBack, 0},
        {"Act_MoveUpLayer", msgBringUp, 0},
        {"Act_MoveDownLayer", msgSendBack, 0},
        {"Act_LockCom", msgLock, 0},
        {"Act_UnLockCom", msgUnlock, 0},
        {"Act_LockComSizeSwitch", msgSizeLocked, 0},
        {"Act_UnlockAllComs", msgUnlockAll, 0},
        {"Act_Remark", msgPropTitleRemark, 0},
        {"Act_UploadToPeltis", msgPeltisShare, 0},
        {"Act_Undo", msgUndo, 0},
        {"Act_Redo", msgRedo, 0},
        {"Act_AddComToUserlib", msgAddToFavorites, 0},
        {"Act_CopyComToBitmap", msgCopyComToBitmap, 0},
        {"Act_SaveAsComsToImage", msgSaveAsComImage, 1},
        {"Act_TranstoPopupPanel", msgConvertComToPopup, 0},
        {"Act_TransToImg", msgConvertComToImage, 0},
        {"Act_TranstoRepeater", msgConvertComToRepeater, 0},
        {"Act_CropImage", msgCropImage, 0},
        {"Act_BreakImage", msgSliceImage, 0},
        {"Act_ImageComFitToWidth", msgWidth, 0},
        {"Act_ImageComFitToHeight", msgHeight, 0},
        {"Act_ImageComFitToActualSize", msgActualSize, 0},
        {"Act_ImageComInsertPicture", msgInsertImage, 0},
        {"Act_Master", msgProjectSetMasterAction, 0},
        {"Act_UnMaster", msgProjectUnmasterAction, 0},
        {"Act_Preview", msgPreview, 0},
        {"Act_RulerModePixel", msgMainRulerModePixel, 0},
        {"Act_RulerModePercent", msgMainRulerModePercent, 0},
        {"Act_DeleteGuideline", msgMainDeleteGuideLine, 0},
        {"Act_DeleteAllGuidelines", msgMainDeleteAllGuideLine, 0},
        {"Act_ShowGuideLines", msgMainDisplayGuideLines, 0},
        {"Act_ShowRuler", msgMainDisplayRuler, 0},
        {"Act_ExportImages", msgExportPictureCaption, 1},
        {"Act_ExportHtml", msgExportHtml, 1},
        {"Act_ExportApp", msgExportAppCation, 1},
        {"Act_ExportTree", msgExportProjectTree, 1},
        {"Act_PrintCurrentPage", msgPrint, 1},
        {"Act_CloudProjectSync", msgCloudProjectSync, 1},
        {"Act_CloudProjectShare", msgCloudRelease, 1},
        {"Act_CloudProjectManage", msgMainOpenCloudProject, 1},
        {"Act_CloudProjectVersion", msgCloudProjectsVersion, 1},
        {"Act_CloudProjectHelp", msgCloudProjectHelp, 0},
        {"Act_EnterpriseNew", msgEnterpriseActionProjectNew, 1},
        {"Act_EnterpriseSync", msgEnterpriseActionProjectSync, 0},
        {"Act_EnterpriseRevision", msgEnterpriseActionRevision, 0},
        {"Act_EnterpriseShare", msgEnterpriseActionShare, 0},
        {"Act_EnterpriseTeam", msgEnterpriseActionTeamManager, 0},
        {"Act_EnterpriseProjects", msgMainOpenTeamProject, 1},
        {"Act_EnterpriseContributors", msgEnterpriseActionProjectContributorManager, 0},
        {"Act_EnterpriseHelp", msgHelp, 0},
        {"Act_EnterpriseExportBL", msgEnterpriseActionProjectExportPersionalFile, 0},
        {"Act_EnterpriseUpdateToTeamFile", msgEnterpriseActionUpdateToTeamFile, 0},
        {"Act_EnterpriseMember", msgEnterpriseTeamManagerHint, 0},
        {"Act_Display_Setting", msgOption, 1},
        {"Act_BrimWechat", msgWechatBrimlake, 0},
        {"Act_Slack", msgAttentionSlack, 0},
        {"Act_Facebook", msgAttentionFacebook, 0},
        {"Act_LinkedIn", msgAttentionLinkedIn, 0},
        {"Act_Sample", msgSample, 0},
        {"Act_Login", msgLogin, 1},
        {"Act_CheckForUpdate", msgCheckUpdate, 0},
        {"Act_About", msgAbout, 1},
        {"Act_Support", msgSupport, 0},
        {"Act_Tutorial", msgTutorials, 0},
        {"Act_Display_Help", msgHelp, 0},
        {"Act_Blog", msgBlog, 0},
        {"Act_HomePage", msgHomePage, 0},
        {"Act_shortCuts", msgShortcut, 1},
        {"Act_Exit", msgExit, 0},
        {"Act_UserFeedback", msgUserFeedbackCaption, 0},
        {"Act_Replace", msgReplaceCaption, 0},
        {"Act_MyDesignSystem", msgDesignSystem, 0},
        {"Mu_TeamProjectHot", msgProjectTypeTeam, 0},
        {"Mu_PersonalProjectHot", msgProjectTypePersonal, 0},
        {"Mu_Export", msgExport, 0},
        {"Mu_Language", msgLanguage, 0},
        {"Mu_OpenRecent_Hot", msgMainRecentProject, 0},
        {"Mu_ProjectNewPage", msgProjectNewPage, 0},
        {"Mu_InsertPage", msgProjectInsertNewPage, 0},
        {"Mu_ProjectNewChildPage", msgProjectNewChildPage, 0},
        {"Mu_ProjectNewModule", msgProjectNewModule, 0},
        {"Mu_ProjectNewChildModule", msgProjectNewChildModule, 0},
        {"Mu_ProjectClassifyModule", msgProjectClassifyNewModule, 0},
        {"Mu_ProjectDelete", msgDelete, 0},
        {"Mu_ProjectRename", msgRename, 0},
        {"Mu_ProjectClone", msgClone, 0},
        {"Mu_ProjectCopy", msgCopy, 0},
        {"Mu_ProjectCut", msgCut, 0},
        {"Mu_ProjectPaste", msgPaste, 0},
        {"Mu_ProjectMoveTo", msgProjectMoveTo, 2},
        {"Mu_ProjectCopyTo", msgProjectCopyTo, 2},
        {"Mu_ProjectCloneSingle", msgProjectCloneSinglePage, 0},
        {"Mu_ProjectCopySingle", msgProjectCopySinglePage, 0},
        {"Mu_AutoFill", msgAutoFill, 0},
        {"Mu_AutoFillAgain", msgFillAlign, 0},
        {"Mu_AutoFIllClear", msgClear, 0},
        {"Mu_Sp_ImageComFit", msgComImageAutoFit, 0},
        {"Mu_UpLayer", msgBringUp, 0},
        {"Mu_DownLayer", msgSendBack, 0},
        {"Mu_ImportFragment", msgFragmentImportProject, 0},
        {"Mu_ExportFragment", msgFragmentExportProject, 0},
        {"Mu_AddFromFragment1", msgFragmentImportControl, 0},
        {"Mu_AddToFragment1", msgFragmentExportControl, 0},
        {"Act_ImportControlFragment", msgFragmentImportControl, 0},
        {"Act_ExportControlFragment", msgFragmentExportControl, 0},
        {"Mu_ProjectPublish", msgEnterpriseActionShare, 0},
        {"Mu_ProjectRevision", msgEnterpriseActionRevision, 0},
        {"Mu_UploadToPeltis", msgPeltisShare, 0},
        {"Mu_CloudProject_Hot", msgEnterpriseActionCloudHot, 0},
        {"Mu_ProjectLockPage", msgEnterpriseActionLockPage, 0},
        {"Mu_ProjectUnLockPage", msgEnterpriseActionUnLockPage, 0},
        {"Mu_ProjectUnLockAllPages", msgEnterpriseActionUnLockAllPages, 0},
        {"Mu_ProjectPageBack", msgEnterpriseActionPageBack, 0},
        {"Mu_ProjectPageForward", msgEnterpriseActionPageForward, 0},
        {"Mu_NewWindowApp", msgMainNewWindow, 0},
        {"MenuItem72", msgBrimlakeBrandWords, 0},
    };
    return texts;
}

// Reads the message at the moment of the call and adds the dots its row asks for. A message "Open"
// becomes "Open..." with suffix 1 and "Open ..." with suffix 2; any other value leaves it bare.
QString MainWindowText(const TMainTextEntry &AEntry)
{
    QString text = MessageStrs[AEntry.Message];
    if (AEntry.Suffix == 1)
        text += QStringLiteral("...");
    else if (AEntry.Suffix == 2)
        text += QStringLiteral(" ...");
    return text;
}

// Safe to repeat only in this order: the table first, then what reads the texts back, then the
// menus and panels that carry texts of their own.
void TFrm_Main::InitStringResource()
{
    for (const TMainTextEntry &entry : MainWindowTexts()) {
        const QString name = QLatin1String(entry.Target);
        // Actions are looked up before menu entries, so a name found in both maps changes just the
        // action. A name found in neither gives null twice and its row is skipped without a
        // message, so a misspelt target shows up only as a text that never changes.
        if (QAction *a = FActions.value(name))
            a->setText(MainWindowText(entry));
        else if (QAction *e = FMenuEntries.value(name))
            e->setText(MainWindowText(entry));
    }
    // The group actions name what they will do.
    TAcrossAction *group = Action(QStringLiteral("Act_Group"));
    // One action serves both directions, and its "tag" property tells which is next: 0 or no tag
    // at all reads as combine, any other number as ungroup. The text is right for the tag at this
    // moment, so a later change of the tag needs a new text too.
    group->setText(group->property("tag").toInt() != 0 ? MessageStrs[msgUnGroup] : MessageStrs[msgCombineGroup]);
    TAcrossAction *editGroup = Action(QStringLiteral("Act_EditGroup"));
    editGroup->setText(editGroup->property("tag").toInt() != 0 ? MessageStrs[msgEndEditGroup]
                                                               : MessageStrs[msgEditGroup]);
    Edt_SearchCom->SetPromptText(MessageStrs[msgSearchComponent]);

    // Act_UserFeedback and Act_LinkedIn still get their texts from the table; hiding an action
    // takes it out of the menus and toolbars that show it.
    Action(QStringLiteral("Act_UserFeedback"))->setVisible(false);
    MenuEntry(QStringLiteral("MenuItem19"))->setVisible(false);
    Action(QStringLiteral("Act_ImportSketch"))->setVisible(false);
    // Team management has its own toolbar button; the entry would be an empty row.
    MenuEntry(QStringLiteral("Mu_TeamManager"))->setVisible(false);
    Action(QStringLiteral("Act_LinkedIn"))->setVisible(false);
    // InitHints copies the text of Act_TranstoRepeater into a button's hint. Run before the loop
    // above, it would show that name in the previous language.
    InitHints();
    QList<QAction *> actions;
    for (TAcrossAction *a : FActions)
        actions << a;
    // These three live among the menu entries and not in FActions, so the loop above does not
    // collect them.
    for (const char *name : {"Mu_ProjectPublish", "Mu_ProjectRevision", "Mu_UploadToPeltis"})
        actions << MenuEntry(QLatin1String(name));
    RefreshUnavailableHints(actions);
    // Set after RefreshUnavailableHints on purpose of order: a tooltip set earlier could be
    // replaced by that call, while this one replaces whatever it left.
    MenuEntry(QStringLiteral("Mu_UploadToPeltis"))->setToolTip(MessageStrs[msgPeltisShare]);
    InitLanguageMenu();
    RefreshComModelTexts();
    UpdateAvatarHint(TUserManager::I().CurrentUser());
    // The button bar may not exist yet when the texts are applied.
    if (FLibsButtonBar)
        FLibsButtonBar->ResetString();
    SetOutlineExpandState(GetAppOption()->MainView.OutlinePanelExpandState);
    OutlinePanelResetTexts(FOutlineTree);
    ApplyLanguageMenuActions();
    FillComLibraryLists();
}

// Gives the shortcut in the form a hint appends, with its own leading blank: "Ctrl+S" becomes "
// (Ctrl+S)". An unknown action or one without a shortcut gives an empty string, so callers can add
// the result without a check.
QString TFrm_Main::ShortCutSuffix(const QString &AActionName) const
{
    const TAcrossAction *a = Action(AActionName);
    const QString keys = a ? a->ShortCutText() : QString();
    return keys.isEmpty() ? QString() : QStringLiteral(" (") + keys + QLatin1Char(')');
}

void TFrm_Main::SetHint(QWidget *AControl, const QString &AText)
{
    // A null control is ignored, which lets InitHints name buttons without first testing that each
    // one exists.
    if (AControl)
        HintManager()->SetHint(AControl, AText);
}

void TFrm_Main::UpdateProjectCloseHint()
{
    QWidget *closer = Control(QStringLiteral("Btn_ProjectClose"));
    if (!closer)
        return;
    SetHint(closer, MessageStrs[msgExit]);
}

void TFrm_Main::InitHints()
{
    // The kit's own times stay; the bubble wears the warm hint colours.
    HintManager()->Init(-1, -1, false, VxTheme::Argb(VxTheme::Warm), VxTheme::Argb(VxTheme::WarmStroke),
                        VxTheme::Argb(VxTheme::WarmText));
    // Each hint is put together now and stored as a plain string. A new shortcut, language or
    // full-screen state therefore does not reach it until the hint is set again.
    auto hint = [this](const char *control, const QString &text) { SetHint(Control(QLatin1String(control)), text); };
    hint("Btn_Setting", MessageStrs[msgOption]);
    hint("Btn_Run", MessageStrs[msgPreview] + ShortCutSuffix(QStringLiteral("Act_Preview")));
    hint("Btn_QRCode", MessageStrs[msgMobilePreview]);
    // The hint names what a click will do: in full screen it offers to leave it.
    hint("Btn_FullScreen", (FIsFullScreen ? MessageStrs[msgExitFullscreen] : MessageStrs[msgFullscreen]) +
                               ShortCutSuffix(QStringLiteral("Act_FullScreen")));
    UpdateProjectCloseHint();
    hint("Btn_ShowComLinksFlag", MessageStrs[msgMainToggleShowLinkFlag]);
    hint("Btn_ShowEditGroupBackground", MessageStrs[msgMainToggleShowOutsideCom]);
    hint("Btn_ExportFlowChart", MessageStrs[msgFlowChartTitle]);
    hint("Btn_Design", MessageStrs[msgDesignSystem]);
    hint("Btn_DesignHelper", MessageStrs[msgDesignSystemAbout]);
    hint("Btn_Save", MessageStrs[msgSave] + ShortCutSuffix(QStringLiteral("Act_ProjectSave")));
    hint("Btn_Undo", MessageStrs[msgUndo] + ShortCutSuffix(QStringLiteral("Act_Undo")));
    hint("Btn_Redo", MessageStrs[msgRedo] + ShortCutSuffix(QStringLiteral("Act_Redo")));
    hint("Btn_Group", MessageStrs[msgCombineGroup] + ShortCutSuffix(QStringLiteral("Act_Group")));
    // Both buttons show the shortcut of Act_Group, because that one action groups and ungroups.
    hint("Btn_UnGroup", MessageStrs[msgUnGroup] + ShortCutSuffix(QStringLiteral("Act_Group")));
    hint("Btn_Export", MessageStrs[msgExport]);
    hint("Btn_formatPainter", MessageStrs[msgFormatPainter]);
    hint("Btn_AutoFit", MessageStrs[msgAutoFitTips]);
    hint("Btn_TransToRepeater", Action(QStringLiteral("Act_TranstoRepeater"))->text());
    hint("Btn_Enterprise", MessageStrs[msgEnterpriseTeamManagerHint]);
    hint("Btn_Help", MessageStrs[msgHelp]);
    hint("Btn_SyncProject", MessageStrs[msgCloudProjectSync]);
    hint("Btn_SyncMenu", MessageStrs[msgPreviewSwitchMoreOption]);
    hint("Btn_Share", MessageStrs[msgCloudRelease]);
    UpdateAvatarHint(TUserManager::I().CurrentUser());
    UpdateLayExpandButton();
}

// Rebuilds the whole menu from the history list. The entries added by text belong to the menu, so
// clear() deletes them together with their connections, and no click is handled twice after a
// rebuild.
void TFrm_Main::InitRecentMenu()
{
    QMenu *menu = Menu(QStringLiteral("Mu_OpenRecent_Hot"));
    menu->clear();
    try {
        THistoryProjectManager *history = THistoryProjectManager::Instance();
        const QStringList &list = history->HistoryList();
        // With no project open this is empty, and so hides none of the listed files.
        const QString open = FProjectManager ? FProjectManager->FileName() : QString();
        // Enabled when the list offers something besides the open project: one path equal to it
        // disables the menu, as does an empty list, while two paths enable it. The listed paths
        // are counted here, before files missing on disk are left out.
        menu->setEnabled(list.size() > 1 || (list.size() == 1 && list.first() != open));
        int number = 0;
        for (const QString &path : list) {
            if (!QFileInfo::exists(path) || path == open)
                continue;
            // Counted after the skip, so the numbers have no gaps: of three paths with the second
            // one missing, the others become 1 and 2.
            ++number;
            // Two blanks after a single digit and one after two digits give "9  " and "10 " the
            // same number of characters, which keeps the names roughly in line.
            const QString blanks = number < 10 ? QStringLiteral("  ") : QStringLiteral(" ");
            QString text;
            // A team file is named by its project's title; any other file by its whole path.
            if (path.endsWith(QStringLiteral("blt"))) {
                QString title = TEnterpriseFileManager::GetFileTitleName(path);
                if (title.isEmpty()) // a name not made by the team workspace
                    title = QFileInfo(path).completeBaseName();
                // A team project titled Shop in third place reads "3  { Shop }"; the braces set it
                // apart from the plain paths.
                text = QString::number(number) + blanks + QStringLiteral("{ ") + title + QStringLiteral(" }");
            } else {
                text = QString::number(number) + blanks + QDir::toNativeSeparators(path);
            }
            // "&" is shown as it is, not taken as the entry's access key.
            QAction *item = menu->addAction(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
            // Gives the full path, which the text of a team entry does not show.
            item->setToolTip(QDir::toNativeSeparators(path));
            item->setProperty("tagString", path);
            // The path is copied into the handler, because the loop's reference into the history
            // list does not last until the click.
            connect(item, &QAction::triggered, this, [this, path] { OnMenuItem_Recent_Click(path); });
        }
        menu->addSeparator();
        menu->addAction(Action(QStringLiteral("Act_CleanRecent")));
    } catch (...) {
        // A failure halfway drops the entries made so far, so the menu never stays half built; it
        // then offers just the clean command. The exception ends here and does not reach the
        // caller.
        menu->clear();
        menu->addAction(Action(QStringLiteral("Act_CleanRecent")));
    }
}

void TFrm_Main::OnMenuItem_Recent_Click(const QString &APath)
{
    // A file gone since the menu was built is said so (the open does), and
    // the menu is built again without it.
    QPointer<TFrm_Main> self(this);
    // Deferred to the next turn of the event loop, after the click has been fully handled.
    // InitRecentMenu clears the menu, which would otherwise delete the very entry whose signal is
    // still running.
    QTimer::singleShot(0, this, [self, APath] {
        if (!self)
            return;
        // The open is tried first, whatever the state of the file. Only a failed open of a file
        // that is no longer there rebuilds the menu; when an existing file fails to open, its
        // entry stays for another try.
        if (!self->OpenProjectFromFile(APath, true) && !QFileInfo(APath).isFile())
            self->InitRecentMenu();
    });
}

void TFrm_Main::InitLanguageMenu()
{
    QMenu *menu = Menu(QStringLiteral("Mu_Language"));
    menu->clear();
    // Languages are compared by key, not by display name, so the mark does not depend on how a
    // name is written.
    const QString current = LanguageManager->CurrentLanguageID().LangKey;
    for (const TBrimLanguageID &id : LanguageManager->GetApplyLanugageList()) {
        QAction *item = menu->addAction(id.LangDisplay);
        item->setProperty("tagString", id.LangKey);
        // A language can be chosen only while no project is open. The state is taken when the menu
        // is built, so it has to be renewed when a project opens or closes.
        item->setEnabled(!FProjectManager);
        // Has to come with setChecked, since only a checkable action shows a mark.
        item->setCheckable(true);
        item->setChecked(id.LangKey == current);
        const QString key = id.LangKey;
        connect(item, &QAction::triggered, this, [this, key] { OnLanguageMenuItemClick(key); });
    }
    // The four built-in languages are complete, so the menu is offered.
    menu->menuAction()->setVisible(true);
}

void TFrm_Main::OnLanguageMenuItemClick(const QString &AKey)
{
    // Deferred for the same reason as a recent file: applying new texts through InitStringResource
    // rebuilds the language menu and deletes the clicked entry. With the window as the timer's
    // context, the switch is dropped if the window goes first.
    QTimer::singleShot(0, this, [AKey] { LanguageManager->SwitchLanguage(AKey); });
}
