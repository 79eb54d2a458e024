// The pictures of the main window's commands and menu entries.
#include "FormMain.h"

#include "resources/UUiPictures.h"

#include <QAction>

namespace {

// Command -> picture of the program's picture set. Commands of one kind
// share a picture (the cloud and team variants of one step, both pastes).
const std::pair<const char *, const char *> MainActionPictures[] = {
    {"Act_ProjectNew", "new"}, {"Act_ProjectOpen", "open"}, {"Act_CleanRecent", "recent_clean"},
    {"Act_ProjectHistory", "history"}, {"Act_ProjectSave", "save"}, {"Act_ProjectSaveAs", "saveas"},
    {"Act_ProjectClose", "close"}, {"Act_ProjectTemplateUpload", "template_upload"},
    {"Act_ProjectExampleUpload", "sample_upload"}, {"Act_ImportSketch", "import_design"}, {"Act_Sample", "sample"},
    {"Act_CutCom", "cut"}, {"Act_CloneCom", "clone"}, {"Act_CopyCom", "copy"}, {"Act_PasteCom", "paste"},
    {"Act_PasteComFromMousePoint", "paste"}, {"Act_PasteStyle", "paste_style"}, {"Act_DeleteCom", "delete"},
    {"Act_SelAllCom", "select_all"}, {"Act_BringToFront", "bring_front"}, {"Act_SendToBack", "send_back"},
    {"Act_MoveUpLayer", "bring_forward"}, {"Act_MoveDownLayer", "send_backward"}, {"Act_LockCom", "lock"},
    {"Act_UnLockCom", "unlock"}, {"Act_LockComSizeSwitch", "size_lock"}, {"Act_UnlockAllComs", "unlock_all"},
    {"Act_Remark", "remark"}, {"Act_UploadToPeltis", "handoff"}, {"Act_AddComToUserlib", "favorite"},
    {"Act_CopyComToBitmap", "copy_bitmap"}, {"Act_SaveAsComsToImage", "save_image"},
    {"Act_TranstoPopupPanel", "to_popup"}, {"Act_TransToImg", "to_image"}, {"Act_TranstoRepeater", "to_repeater"},
    {"Act_CropImage", "crop_image"}, {"Act_BreakImage", "slice"}, {"Act_ImageComFitToWidth", "fit_width"},
    {"Act_ImageComFitToHeight", "fit_height"}, {"Act_ImageComFitToActualSize", "actual_size"},
    {"Act_ImageComInsertPicture", "insert_picture"}, {"Act_Master", "master"}, {"Act_UnMaster", "unmaster"},
    {"Act_ExportControlFragment", "fragment_export"}, {"Act_ImportControlFragment", "fragment_import"},
    {"Act_FormatPainter", "format_painter"}, {"Act_AutoFit", "autofit"}, {"Act_Replace", "replace"},
    {"Act_Group", "group"}, {"Act_EditGroup", "edit_group"}, {"Act_Undo", "undo"}, {"Act_Redo", "redo"},
    {"Act_RulerModePixel", "ruler_pixel"}, {"Act_RulerModePercent", "ruler_percent"},
    {"Act_DeleteGuideline", "guide_delete"}, {"Act_DeleteAllGuidelines", "guide_delete_all"},
    {"Act_ShowGuideLines", "guide_show"}, {"Act_ShowRuler", "ruler_show"}, {"Act_LockGuideLine", "guide_lock"},
    {"Act_Preview", "preview"}, {"Act_Run", "mobile_preview"}, {"Act_ExportImages", "export_images"},
    {"Act_ExportHtml", "export_html"}, {"Act_ExportApp", "export_app"}, {"Act_ExportTree", "export_tree"},
    {"Act_PrintCurrentPage", "print"}, {"Act_ShowFlowChart", "flowchart"},
    {"Act_CloudProjectSync", "cloud_sync"}, {"Act_CloudProjectShare", "share"},
    {"Act_CloudProjectManage", "cloud_open"}, {"Act_CloudProjectVersion", "cloud_versions"},
    {"Act_CloudProjectHelp", "help"}, {"Act_Login", "login"}, {"Act_EnterpriseNew", "team_new"},
    {"Act_EnterpriseSync", "team_sync"}, {"Act_EnterpriseRevision", "revisions"},
    {"Act_EnterpriseShare", "share"}, {"Act_EnterpriseTeam", "team"}, {"Act_EnterpriseProjects", "team_projects"},
    {"Act_EnterpriseContributors", "contributors"}, {"Act_EnterpriseHelp", "help"},
    {"Act_EnterpriseExportBL", "export_bl"}, {"Act_EnterpriseUpdateToTeamFile", "to_team_file"},
    {"Act_EnterpriseMember", "team_members"}, {"Act_MyDesignSystem", "design_system"},
    {"Act_CheckForUpdate", "check_update"}, {"Act_About", "about"}, {"Act_Support", "support"},
    {"Act_Tutorial", "tutorial"}, {"Act_Blog", "blog"}, {"Act_HomePage", "home"}, {"Act_BrimWechat", "chat"},
    {"Act_Slack", "community"}, {"Act_Facebook", "social_page"}, {"Act_LinkedIn", "network_profile"},
    {"Act_shortCuts", "shortcuts"}, {"Act_UserFeedback", "feedback"}, {"Act_Exit", "exit"},
    {"Act_Display_Setting", "settings"}, {"Act_FullScreen", "fullscreen"}, {"Act_ShowPropWindow", "prop_window"},
    // keyboard and view commands
    {"Act_MoveComUp", "arrow_up"}, {"Act_MoveComDown", "arrow_down"}, {"Act_MoveComLeft", "arrow_left"},
    {"Act_MoveComRight", "arrow_right"}, {"Act_MoveComSnapGridUp", "snap_up"},
    {"Act_MoveComSnapGridDown", "snap_down"}, {"Act_MoveComSnapGridLeft", "snap_left"},
    {"Act_MoveComSnapGridRight", "snap_right"}, {"Act_SizeComByOnePixelUp", "grow_up"},
    {"Act_SizeComByOnePixelDown", "grow_down"}, {"Act_SizeComByOnePixelLeft", "grow_left"},
    {"Act_SizeComByOnePixelRight", "grow_right"}, {"Act_SetComSizeLarge", "size_large"},
    {"Act_SetComSizeSmall", "size_small"}, {"Act_TextComBold", "text_bold"}, {"Act_TextComItalic", "text_italic"},
    {"Act_TextComUnderline", "text_underline"}, {"Act_DisplayTextinputer", "text_input"},
    {"Act_ComLeftAlign", "align_left"}, {"Act_ComRightAlign", "align_right"},
    {"Act_ComHoriCenterAlign", "align_center"}, {"Act_ComTopAlign", "align_top"},
    {"Act_ComBottomAlign", "align_bottom"}, {"Act_ComVertCenterAlign", "align_middle"},
    {"Act_ComSpaceHori", "space_hori"}, {"Act_ComSpaceVert", "space_vert"}, {"Act_ZoomIn", "zoom_in"},
    {"Act_ZoomOut", "zoom_out"}, {"Act_ZoomNone", "zoom_reset"}, {"Act_DisplayGrid", "grid_show"},
    {"Act_AlignGrid", "grid_snap"}, {"Act_ChangeScreenOrint", "orientation"},
    {"Act_Display_ProjectPanel", "project_panel"}, {"Act_Display_Help", "help"}, {"Act_RightSwitchLib", "switch_lib"},
    {"Act_PrintAllPages", "print_all"}, {"Act_MindMap", "mindmap"}, {"Act_UnSelAllCom", "unselect"},
    // menu entries of the project tree, the fragment entries and the submenus
    {"Mu_ProjectNewPage", "new"}, {"Mu_InsertPage", "new"}, {"Mu_ProjectNewChildPage", "new"},
    {"Mu_ProjectNewModule", "open"}, {"Mu_ProjectNewChildModule", "open"}, {"Mu_ProjectClassifyModule", "open"},
    {"Mu_ImportFragment", "fragment_import"}, {"Mu_ExportFragment", "fragment_export"},
    {"Mu_ProjectImportPicturePages", "insert_picture"}, {"Mu_ProjectRename", "blog"},
    {"Mu_ProjectDelete", "delete"}, {"Mu_ProjectClone", "clone"}, {"Mu_ProjectCopy", "copy"},
    {"Mu_ProjectCut", "cut"}, {"Mu_ProjectPaste", "paste"}, {"Mu_ProjectPageBack", "link_back"},
    {"Mu_ProjectPageForward", "link_skip"}, {"Mu_ProjectCloneSingle", "clone"}, {"Mu_ProjectCopySingle", "copy"},
    {"Mu_ProjectMoveTo", "export"}, {"Mu_ProjectCopyTo", "copy"}, {"Mu_ProjectLockPage", "lock"},
    {"Mu_ProjectUnLockPage", "unlock"}, {"Mu_ProjectUnLockAllPages", "unlock_all"},
    {"Mu_AutoFill", "autofit"}, {"Mu_AutoFillAgain", "autofit"}, {"Mu_AutoFIllClear", "recent_clean"},
    {"Mu_Sp_ImageComFit", "fit_width"}, {"Mu_PersonalProjectHot", "open"}, {"Mu_TeamProjectHot", "team"},
    {"Mu_OpenRecent_Hot", "history"}, {"Mu_CloudProject_Hot", "cloud_sync"}, {"Mu_Export", "export"},
    {"Mu_NewWindowApp", "new"}, {"Mu_ProjectPublish", "share"}, {"Mu_ProjectRevision", "revisions"},
    {"Mu_UploadToPeltis", "handoff"}, {"Mu_TeamManager", "team"}, {"Mn_Attention", "community"},
    {"Mn_Attention_Main", "community"}, {"MenuItem72", "about"}, {"Mu_Language", "chat"},
    {"Mu_UpLayer", "bring_forward"}, {"Mu_DownLayer", "send_backward"}, {"Mu_AddFromFragment1", "fragment_import"},
    {"Mu_AddToFragment1", "fragment_export"},
};

} // namespace

// Looks a command or menu entry up by its object name and returns the name of its picture. The
// comparison is exact and case-sensitive, so a key must be spelled just as the object name is, odd
// capitals included: "Act_shortCuts" gives "shortcuts", while "Act_ShortCuts" would give an empty
// string. Renaming an action therefore means changing its key in the table too.
QString TFrm_Main::ActionPictureName(const QString &AName)
{
    // The table is searched from the top and the first match wins, so a second entry with the same
    // key would never be reached. Repeated pictures are fine: "Act_CloudProjectShare" and
    // "Act_EnterpriseShare" both give "share". The binding is by reference, so no pair is copied.
    // The order of the entries matters only if a key occurs twice.
    for (const auto &[name, picture] : MainActionPictures)
        if (AName == QLatin1String(name))
            return QLatin1String(picture);
    // An empty result is the signal for "no entry". ApplyActionPictures tests it with isEmpty, so
    // a picture name in the table must not be empty, or the action would be treated as unknown.
    return QString();
}

// Gives the window's actions and menu entries their icons. Both lists have to be filled and the
// object names set before the call, since the name is the only link between an action and its
// picture. Running it again is harmless to the result: it sets the same icon and property from the
// same name.
void TFrm_Main::ApplyActionPictures()
{
    // Shared by both loops, so actions and menu entries follow one rule. The lambda captures
    // nothing, which works only because ActionPictureName can be called without a window object;
    // were it to become an ordinary member, the lambda would need to capture this.
    auto apply = [](QAction *a) {
        // With "Act_Undo" the lookup gives "undo", and that name goes to UiIcon. With a name that
        // has no entry, say "Act_Sketch", the lookup gives an empty string and UiIcon is asked for
        // "Act_Sketch" itself, so the request still tells which action lacks a picture.
        const QString picture = ActionPictureName(a->objectName());
        // Unknown names get the generic picture (and a log line), never none.
        a->setIcon(UiIcon(picture.isEmpty() ? a->objectName() : picture));
        // Stores the result of the lookup, not the name the icon was asked for. An action without
        // an entry thus carries an empty "picture" property, which lets a reader of the property
        // tell it from one with a picture of its own.
        a->setProperty("picture", picture);
    };
    // Actions are handled without a filter, whereas the menu entries below leave out separators
    // and names beginning with "Pop". An action that stands in both lists is set twice, with the
    // same outcome, so the order of the loops doesn't matter.
    for (TAcrossAction *a : FActions)
        apply(a);
    // The popup menus themselves are never entries of another menu.
    for (QAction *a : FMenuEntries)
        if (!a->isSeparator() && !a->objectName().startsWith(QLatin1String("Pop")))
            apply(a);
}
