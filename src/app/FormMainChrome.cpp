// The main window's chrome: its actions, menus and popup menus, toolbar,
// side panels, splitters, library lists and the work area.
#include "FormMain.h"

#include "FrameHelp.h"
#include "FrameLibButtonBar.h"
#include "UShellElidedLabel.h"
#include "UShellGlyphs.h"
#include "UOutlinePanel.h"
#include "UWorkArea.h"
#include "UComLibrary.h"
#include "UMainManager.h"
#include "resources/UBrimTypes.h"
#include "resources/UUiPictures.h"
#include "libs/vxcoms/UBrimLakeCtrls.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VXDrawerGroup.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxlib/kit/VxCallout.h"
#include "navigation/FrameProjectPanel.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectManager.h"
#include "properties/UBrimControls.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QActionGroup>
#include <QMenu>
#include <QMetaEnum>
#include <QScopeGuard>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Keeps the alpha byte, which a plain colour name would drop: 0xFFFE4066 becomes "#fffe4066", the
// #AARRGGBB form that Qt style sheets accept.
QString ArgbName(quint32 argb) { return QColor::fromRgba(argb).name(QColor::HexArgb); }

// Styles one widget without touching its children: the rule is bound to the object name, so for
// Rect_Toolbar it reads "#Rect_Toolbar{background-color:#ff404040;}". The name must therefore be
// set before this call, and renaming the widget later would silently drop the style. A second call
// replaces the first rule, as InitiaLeftPanel does with the left panel's colour.
void Style(QWidget *w, const QString &css)
{
    // A plain QWidget does not paint a style sheet background by itself; without this attribute
    // the colour would not show.
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QLatin1Char('#') + w->objectName() + QLatin1Char('{') + css + QLatin1Char('}'));
}

// Makes a bare container that Control() can find by its name. It is not put into a layout here;
// the caller adds it where it belongs, and the order of those additions decides the order on
// screen.
QWidget *Named(QWidget *parent, const char *name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Installs a horizontal layout on the widget, with the style's default margins removed so that
// nested containers sit flush. A widget holds one layout, so call this once per widget. ToolButton
// relies on it, since it adds its button to the parent's layout.
QHBoxLayout *Row(QWidget *w, int spacing = 2)
{
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

// The vertical counterpart of Row, with the same rule of one layout per widget. The default
// spacing is 0 here, so stacked panels and splitters touch.
QVBoxLayout *Column(QWidget *w, int spacing = 0)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

} // namespace

// Looks in the registered controls first and then searches the window's children by object name.
// The map is needed for aliases: Img_LogoMenu is registered for the label whose object name is
// Btn_Brimlake, so a child search would not find it. The result is null when neither knows the
// name.
QWidget *TFrm_Main::Control(const QString &AName) const
{
    if (QWidget *w = FControls.value(AName))
        return w;
    return findChild<QWidget *>(AName);
}

// Creates a command owned by the window and files it under its name, by which menus, buttons and
// handlers look it up. A second action with the same name would take over the map entry while the
// first stayed attached to the window. The category is kept as a property because
// SetEditingActionsEnabled switches commands by it.
TAcrossAction *TFrm_Main::AddAction(const QString &AName, const QString &ACategory, const QKeySequence &AShortCut)
{
    auto *a = new TAcrossAction(this);
    a->setObjectName(AName);
    a->setProperty("category", ACategory);
    a->setShortcutContext(Qt::WindowShortcut);
    if (!AShortCut.isEmpty()) {
        a->SetWinShortCut(AShortCut);
        // The Mac key is derived from the portable text, which does not vary with the user's
        // language: "Ctrl+Shift+S" becomes "Meta+Shift+S", while keys without Ctrl, such as F5,
        // pass through unchanged.
        QString mac = AShortCut.toString(QKeySequence::PortableText);
        mac.replace(QStringLiteral("Ctrl"), QStringLiteral("Meta"));
        a->SetMacShortCut(QKeySequence(mac, QKeySequence::PortableText));
    }
    // A Qt shortcut works only while its action belongs to a widget. Adding the action to the
    // window keeps the key alive even for commands that sit in no menu or button.
    addAction(a);
    FActions.insert(AName, a);
    return a;
}

// Creates a plain entry, without a category or shortcut, and files it under its name. With a null
// menu the entry is merely registered, so that its text has a holder. Not being in FActions, such
// entries are not reached by SetEditingActionsEnabled.
QAction *TFrm_Main::AddMenuEntry(QMenu *AMenu, const QString &AName)
{
    auto *a = new QAction(this);
    a->setObjectName(AName);
    if (AMenu)
        AMenu->addAction(a);
    FMenuEntries.insert(AName, a);
    return a;
}

// Creates a menu and registers it twice: FMenus holds the menu itself, for popping it up, and
// FMenuEntries holds the entry that opens it from a parent, for changing its text or visibility.
// With a null parent it is a free-standing popup. With a parent it is appended at the end, so the
// call has to come at the right point between the parent's other entries.
QMenu *TFrm_Main::AddSubMenu(QMenu *AParent, const QString &AName)
{
    auto *m = new QMenu(this);
    m->setObjectName(AName);
    // Entries of commands this version lacks say so when hovered.
    m->setToolTipsVisible(true);
    m->menuAction()->setObjectName(AName);
    if (AParent)
        AParent->addMenu(m);
    FMenus.insert(AName, m);
    FMenuEntries.insert(AName, m->menuAction());
    return m;
}

// Fills a menu from a list of names, where "|" stands for a separator. A name is looked up among
// the commands, then among the menu entries, and is created as a new entry if both lack it. A
// misspelt command name is thus not reported: it turns up as a new entry without text. A command
// listed in several menus is the same object in each, so its text, enabled state and check mark
// stay in step.
void TFrm_Main::AddActions(QMenu *AMenu, const QStringList &ANames)
{
    for (const QString &name : ANames) {
        if (name == QLatin1String("|"))
            AMenu->addSeparator();
        else if (QAction *a = FActions.value(name))
            AMenu->addAction(a);
        else if (QAction *e = FMenuEntries.value(name))
            AMenu->addAction(e);
        else
            AddMenuEntry(AMenu, name);
    }
}

// Creates the commands from one table. It has to run before BuildMenus and BuildToolbar, since
// both find commands by name: a menu would otherwise create dummy entries, and a button would stay
// without an action. An empty key text gives an empty key sequence, for which AddAction sets no
// shortcut.
void TFrm_Main::BuildActions()
{
    // Column order of the table below. The category text must match the strings in
    // SetEditingActionsEnabled exactly for a command to be switched off without a project; "Com"
    // and "Ruler" are such categories, "Help" and "Main" are not.
    struct TActionRow
    {
        const char *Name;
        const char *Category;
        const char *Keys;
    };
    static const TActionRow rows[] = {
        {"Act_ProjectNew", "Project", "Ctrl+Shift+N"}, {"Act_ProjectOpen", "Project", "Ctrl+O"},
        {"Act_CleanRecent", "Project", ""}, {"Act_ProjectHistory", "Project", ""},
        {"Act_ProjectSave", "Project", "Ctrl+S"}, {"Act_ProjectSaveAs", "Project", "Ctrl+Shift+S"},
        {"Act_ProjectClose", "Project", "Ctrl+W"}, {"Act_ProjectTemplateUpload", "Project", ""},
        {"Act_ProjectExampleUpload", "Project", ""}, {"Act_ImportSketch", "Project", ""},
        {"Act_Sample", "Project", ""},
        {"Act_CutCom", "Com", "Ctrl+X"}, {"Act_CloneCom", "Com", "Ctrl+D"}, {"Act_CopyCom", "Com", "Ctrl+C"},
        {"Act_PasteCom", "Com", "Ctrl+V"}, {"Act_PasteComFromMousePoint", "Com", ""}, {"Act_PasteStyle", "Com", ""},
        {"Act_DeleteCom", "Com", "Del"}, {"Act_SelAllCom", "Com", "Ctrl+A"},
        {"Act_BringToFront", "Com", "Ctrl+Shift+Up"}, {"Act_SendToBack", "Com", "Ctrl+Shift+Down"},
        {"Act_MoveUpLayer", "Com", "Ctrl+Up"}, {"Act_MoveDownLayer", "Com", "Ctrl+Down"},
        {"Act_LockCom", "Com", "Ctrl+K"}, {"Act_UnLockCom", "Com", ""}, {"Act_LockComSizeSwitch", "Com", ""},
        {"Act_UnlockAllComs", "Com", ""}, {"Act_Remark", "Com", "Ctrl+M"}, {"Act_UploadToPeltis", "Com", ""},
        {"Act_AddComToUserlib", "Com", ""}, {"Act_CopyComToBitmap", "Com", ""}, {"Act_SaveAsComsToImage", "Com", ""},
        {"Act_TranstoPopupPanel", "Com", ""}, {"Act_TransToImg", "Com", ""}, {"Act_TranstoRepeater", "Com", ""},
        {"Act_CropImage", "Com", ""}, {"Act_BreakImage", "Com", ""}, {"Act_ImageComFitToWidth", "Com", ""},
        {"Act_ImageComFitToHeight", "Com", ""}, {"Act_ImageComFitToActualSize", "Com", ""},
        {"Act_ImageComInsertPicture", "Com", ""}, {"Act_Master", "Com", ""}, {"Act_UnMaster", "Com", ""},
        {"Act_ExportControlFragment", "Com", ""}, {"Act_ImportControlFragment", "Com", ""},
        {"Act_FormatPainter", "Com", ""}, {"Act_AutoFit", "Com", ""}, {"Act_Replace", "Com", ""},
        {"Act_Group", "Group", "Ctrl+G"}, {"Act_EditGroup", "Group", "Ctrl+Shift+G"},
        {"Act_Undo", "PageWorker", "Ctrl+Z"}, {"Act_Redo", "PageWorker", "Ctrl+Y"},
        {"Act_RulerModePixel", "Ruler", ""}, {"Act_RulerModePercent", "Ruler", ""},
        {"Act_DeleteGuideline", "Ruler", ""}, {"Act_DeleteAllGuidelines", "Ruler", ""},
        {"Act_ShowGuideLines", "Ruler", "Ctrl+H"}, {"Act_ShowRuler", "Ruler", "Ctrl+R"},
        {"Act_LockGuideLine", "Ruler", ""},
        {"Act_Preview", "Preview", "F5"}, {"Act_Run", "Preview", ""},
        {"Act_ExportImages", "Export", "Ctrl+E"}, {"Act_ExportHtml", "Export", ""}, {"Act_ExportApp", "Export", ""},
        {"Act_ExportTree", "Export", ""}, {"Act_PrintCurrentPage", "Export", "Ctrl+P"},
        {"Act_ShowFlowChart", "Export", ""},
        {"Act_CloudProjectSync", "Clound", ""}, {"Act_CloudProjectShare", "Clound", ""},
        {"Act_CloudProjectManage", "Clound", ""}, {"Act_CloudProjectVersion", "Clound", ""},
        {"Act_CloudProjectHelp", "Clound", ""}, {"Act_Login", "Clound", ""},
        {"Act_EnterpriseNew", "Enterprise", ""}, {"Act_EnterpriseSync", "Enterprise", ""},
        {"Act_EnterpriseRevision", "Enterprise", ""}, {"Act_EnterpriseShare", "Enterprise", ""},
        {"Act_EnterpriseTeam", "Enterprise", ""}, {"Act_EnterpriseProjects", "Enterprise", ""},
        {"Act_EnterpriseContributors", "Enterprise", ""}, {"Act_EnterpriseHelp", "Enterprise", ""},
        {"Act_EnterpriseExportBL", "Enterprise", ""}, {"Act_EnterpriseUpdateToTeamFile", "Enterprise", ""},
        {"Act_EnterpriseMember", "Enterprise", ""}, {"Act_MyDesignSystem", "Enterprise", ""},
        {"Act_CheckForUpdate", "Help", ""}, {"Act_About", "Help", ""}, {"Act_Support", "Help", ""},
        {"Act_Tutorial", "Help", "F1"}, {"Act_Blog", "Help", ""}, {"Act_HomePage", "Help", ""},
        {"Act_BrimWechat", "Help", ""}, {"Act_Slack", "Help", ""}, {"Act_Facebook", "Help", ""},
        {"Act_LinkedIn", "Help", ""}, {"Act_shortCuts", "Help", "Ctrl+F1"}, {"Act_UserFeedback", "Help", ""},
        {"Act_Exit", "Main", ""}, {"Act_Display_Setting", "Main", ""}, {"Act_Display_Help", "Main", ""}, {"Act_FullScreen", "Main", "F11"},
        {"Act_ShowPropWindow", "Main", ""},
    };
    for (const TActionRow &r : rows)
        AddAction(QLatin1String(r.Name), QLatin1String(r.Category), QKeySequence(QLatin1String(r.Keys)));
    // Redo also answers the desktop's usual key; menus and hints keep showing Ctrl+Y.
    Action(QStringLiteral("Act_Redo"))->SetAltShortCuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    // Both modes must be checkable for the group to work. A QActionGroup is exclusive by default,
    // so checking one mode in InitPageWorkContainer clears the other without further code.
    Action(QStringLiteral("Act_RulerModePixel"))->setCheckable(true);
    Action(QStringLiteral("Act_RulerModePercent"))->setCheckable(true);
    // The two ruler modes form one radio group.
    auto *rulerGroup = new QActionGroup(this);
    rulerGroup->setObjectName(QStringLiteral("RulerModeGroup122"));
    rulerGroup->addAction(Action(QStringLiteral("Act_RulerModePixel")));
    rulerGroup->addAction(Action(QStringLiteral("Act_RulerModePercent")));
    for (const char *name : {"Act_ShowGuideLines", "Act_ShowRuler", "Act_FullScreen"})
        Action(QLatin1String(name))->setCheckable(true);
}

// Builds the popups and the main menu out of the commands and of entries made on the way. Order
// matters in two ways: BuildActions must have run, and items are appended, so a list is split into
// several AddActions calls wherever a submenu or a named separator has to stand in the middle.
void TFrm_Main::BuildMenus()
{
    // Entries that appear in no popup of their own keep their texts here.
    for (const char *name : {"Mu_UpLayer", "Mu_DownLayer", "Mu_AddFromFragment1", "Mu_AddToFragment1"})
        AddMenuEntry(nullptr, QLatin1String(name));

    // A null parent makes this a popup of its own. The trailing "|" in its first list puts a
    // separator directly before the submenu for fitting images, which is appended next.
    QMenu *coms = AddSubMenu(nullptr, QStringLiteral("Pop_coms"));
    AddActions(coms, {"Act_Group", "Act_EditGroup", "|", "Act_Master", "Act_UnMaster", "Act_TranstoPopupPanel",
                      "Act_TransToImg", "Act_TranstoRepeater", "|", "Act_CutCom", "Act_CloneCom", "Act_CopyCom",
                      "Act_CopyComToBitmap", "Act_PasteComFromMousePoint", "Act_PasteStyle", "Act_SelAllCom", "|",
                      "Act_MoveUpLayer", "Act_MoveDownLayer", "Act_BringToFront", "Act_SendToBack", "|"});
    QMenu *fit = AddSubMenu(coms, QStringLiteral("Mu_Sp_ImageComFit"));
    AddActions(fit, {"Act_ImageComFitToWidth", "Act_ImageComFitToHeight", "Act_ImageComFitToActualSize"});
    AddActions(coms, {"Act_LockCom", "Act_UnlockAllComs", "Act_LockComSizeSwitch", "Act_DeleteCom"});
    // A separator made by AddActions has no name and cannot be reached later. This one gets a name
    // and a place in FMenuEntries, so it can be looked up and hidden together with the group it
    // heads.
    QAction *spAddToLib = coms->addSeparator();
    spAddToLib->setObjectName(QStringLiteral("Mu_Sp_AddtoLib"));
    FMenuEntries.insert(spAddToLib->objectName(), spAddToLib);
    QMenu *autoFill = AddSubMenu(coms, QStringLiteral("Mu_AutoFill"));
    AddMenuEntry(autoFill, QStringLiteral("Mu_AutoFillAgain"));
    AddMenuEntry(autoFill, QStringLiteral("Mu_AutoFIllClear"));
    AddActions(coms, {"|", "Act_ImageComInsertPicture", "Act_CropImage", "Act_BreakImage", "Act_AddComToUserlib",
                      "Act_ExportControlFragment", "Act_SaveAsComsToImage", "Act_Remark"});

    QMenu *page = AddSubMenu(nullptr, QStringLiteral("Pop_WorkPageContent"));
    AddActions(page, {"Act_Undo", "Act_Redo", "|", "Act_Group", "Act_PasteComFromMousePoint", "Act_SelAllCom"});
    QAction *spUnlock = page->addSeparator();
    spUnlock->setObjectName(QStringLiteral("Mu_sp_unlock"));
    FMenuEntries.insert(spUnlock->objectName(), spUnlock);
    AddActions(page, {"Act_UnLockCom", "Act_UnlockAllComs", "Act_ImportControlFragment"});

    QMenu *projects = AddSubMenu(nullptr, QStringLiteral("Pop_Projects"));
    AddActions(projects,
               {"Mu_ProjectNewPage", "Mu_InsertPage", "Mu_ProjectNewChildPage", "Mu_ProjectNewModule",
                "Mu_ProjectNewChildModule", "|", "Mu_ProjectClassifyModule", "Mu_ImportFragment",
                "Mu_ProjectImportPicturePages", "|", "Mu_ProjectRename", "Mu_ProjectDelete", "|", "Mu_ProjectClone",
                "Mu_ProjectCopy", "Mu_ProjectCut", "Mu_ProjectPaste", "|", "Mu_ProjectPageBack",
                "Mu_ProjectPageForward", "|", "Mu_ProjectCloneSingle", "Mu_ProjectCopySingle", "Mu_ProjectMoveTo",
                "Mu_ProjectCopyTo", "|", "Mu_ExportFragment"});
    // Named because UpdateProjectPopup hides this separator along with the three lock entries when
    // the project is not a team project; a nameless one would leave a stray line at the end of the
    // menu.
    QAction *spLock = projects->addSeparator();
    spLock->setObjectName(QStringLiteral("Mu_Sp_LockPage"));
    FMenuEntries.insert(spLock->objectName(), spLock);
    AddActions(projects, {"Mu_ProjectLockPage", "Mu_ProjectUnLockPage", "Mu_ProjectUnLockAllPages"});
    // The states depend on what is selected in the project tree, so they are worked out each time
    // the menu opens rather than kept up to date in between.
    connect(projects, &QMenu::aboutToShow, this, &TFrm_Main::UpdateProjectPopup);

    QMenu *main = AddSubMenu(nullptr, QStringLiteral("Pop_MainHot"));
    QMenu *personal = AddSubMenu(main, QStringLiteral("Mu_PersonalProjectHot"));
    AddActions(personal, {"Act_ProjectNew", "Act_ProjectOpen", "Act_CloudProjectManage"});
    QMenu *team = AddSubMenu(main, QStringLiteral("Mu_TeamProjectHot"));
    AddActions(team, {"Act_EnterpriseNew", "Act_EnterpriseProjects"});
    AddSubMenu(main, QStringLiteral("Mu_OpenRecent_Hot"));
    AddActions(main, {"|", "Act_EnterpriseUpdateToTeamFile", "Act_ProjectTemplateUpload", "Act_ProjectExampleUpload",
                      "|", "Act_ProjectHistory", "|", "Act_EnterpriseMember", "Act_MyDesignSystem", "|",
                      "Act_ProjectSave", "Act_ProjectSaveAs", "Act_ProjectClose", "|"});
    QMenu *cloud = AddSubMenu(main, QStringLiteral("Mu_CloudProject_Hot"));
    AddActions(cloud, {"Act_CloudProjectSync", "Act_CloudProjectShare", "Act_CloudProjectVersion", "|",
                       "Act_EnterpriseContributors", "|", "Act_CloudProjectHelp"});
    AddActions(main, {"|", "Act_ShowRuler", "Act_ShowGuideLines", "Act_Replace", "|", "Act_Display_Setting"});
    AddSubMenu(main, QStringLiteral("Mu_Language"));
    main->addSeparator();
    QMenu *exportMenu = AddSubMenu(main, QStringLiteral("Mu_Export"));
    AddActions(exportMenu,
               {"Act_ExportImages", "Act_ExportHtml", "Act_ExportApp", "Act_ExportTree", "|", "Act_EnterpriseExportBL"});
    AddActions(main, {"Act_PrintCurrentPage", "|", "Mu_NewWindowApp", "|", "Act_ImportSketch", "Act_Tutorial",
                      "Act_shortCuts", "Act_Sample", "|", "Mu_TeamManager", "|", "Mn_Attention_Main"});
    QMenu *product = AddSubMenu(main, QStringLiteral("MenuItem72"));
    AddActions(product, {"Act_CheckForUpdate", "|", "Act_Support", "Act_Blog", "Act_HomePage", "Act_BrimWechat",
                         "|", "Act_About"});
    QAction *sp19 = product->addSeparator();
    sp19->setObjectName(QStringLiteral("MenuItem19"));
    FMenuEntries.insert(sp19->objectName(), sp19);
    AddActions(product, {"Act_UserFeedback"});
    AddActions(main, {"|", "Act_Exit"});

    QMenu *rulerMenu = AddSubMenu(nullptr, QStringLiteral("Pop_Ruler"));
    AddActions(rulerMenu, {"Act_RulerModePixel", "Act_RulerModePercent", "|", "Act_ShowRuler"});
    QMenu *guideMenu = AddSubMenu(nullptr, QStringLiteral("Pop_GuideLine"));
    AddActions(guideMenu, {"Act_DeleteGuideline", "Act_DeleteAllGuidelines", "|", "Act_ShowGuideLines"});
    // The show-or-hide entries say what they will do to the rulers and guide
    // lines as they are when the menu opens.
    const auto toggleCaptions = [this] {
        // Without a page work container both flags are false, so the captions fall back to the
        // "display" wording. The container is asked at every opening, because rulers and guide
        // lines can be switched by other routes than these menus.
        const TBrimPageWorkContainer *c = PageWorkContainer();
        const bool rulers = c && c->IsShowRuler();
        const bool guides = c && c->IsShowGuideLines();
        if (TAcrossAction *a = Action(QStringLiteral("Act_ShowRuler")))
            a->setText(MessageStrs[rulers ? msgMainHideRuler : msgMainDisplayRuler]);
        if (TAcrossAction *a = Action(QStringLiteral("Act_ShowGuideLines")))
            a->setText(MessageStrs[guides ? msgMainHideAllGuideLine : msgMainDisplayGuideLines]);
    };
    // The two commands are shared by these menus, so the caption set for one is seen in the others
    // too. Refreshing before each opening keeps whichever menu comes up from showing a text left
    // over from an earlier state.
    for (QMenu *m : {main, rulerMenu, guideMenu})
        connect(m, &QMenu::aboutToShow, this, toggleCaptions);
    // The lock command names what it will do to the guide line the menu is for.
    connect(guideMenu, &QMenu::aboutToShow, this, [this] {
        const TBrimPageWorkContainer *c = PageWorkContainer();
        const TGuideLineButton *line = c ? c->CurrentGuidelineButton() : nullptr;
        // With no current guide line the caption keeps its previous text. A locked line gets the
        // unlock wording and an unlocked one the lock wording, so the text names the coming
        // change, not the present state.
        if (TAcrossAction *a = Action(QStringLiteral("Act_LockGuideLine")); a && line)
            a->setText(MessageStrs[line->IsLocked() ? msgMainUnlockGuideLine : msgMainLockGuideLine]);
    });
    AddActions(AddSubMenu(nullptr, QStringLiteral("Popup_Export")),
               {"Act_ExportImages", "Act_ExportHtml", "Act_ExportApp", "Act_ExportTree"});
    QMenu *sync = AddSubMenu(nullptr, QStringLiteral("Pop_ProjectSync"));
    AddActions(sync, {"Mu_ProjectPublish", "Mu_ProjectRevision", "Mu_UploadToPeltis"});
    AddActions(AddSubMenu(nullptr, QStringLiteral("Pop_Help")),
               {"Act_Display_Help", "|", "Act_Tutorial", "Act_Support", "Mn_Attention"});
    AddActions(AddSubMenu(nullptr, QStringLiteral("Pop_TeamManager")),
               {"Act_EnterpriseMember", "Act_EnterpriseProjects", "|", "Act_EnterpriseHelp"});
}

// Sets up one picture button, adds it to the end of the parent's layout and registers it for
// Control(). The parent must already have a layout from Row or Column, since it is used without a
// check. A caller that needs a special button class passes its own object as AButton, as the
// account button does. An empty or unknown action name leaves the button without a command, and
// the caller then connects its click.
TVXSpeedButton *TFrm_Main::ToolButton(QWidget *AParent, const QString &AName, const QString &APicture,
                                      const QString &AActionName, TVXSpeedButton *AButton)
{
    TVXSpeedButton *b = AButton ? AButton : new TVXSpeedButton(AParent);
    b->setObjectName(AName);
    b->setFixedSize(28, 28);
    b->SetBitmap(ShellGlyph(APicture, QColor(0xE6, 0xE6, 0xE6), 16));
    // Keeps the glyph's name with the button, since the finished bitmap no longer tells which
    // picture it was drawn from.
    b->setProperty("picture", APicture);
    if (!AActionName.isEmpty())
        if (TAcrossAction *a = Action(AActionName))
            b->SetAction(a);
    AParent->layout()->addWidget(b);
    FControls.insert(AName, b);
    return b;
}

// Builds the bar from left to right: logo, editing tools, centre group, right group, close button.
// BuildActions must have run, because buttons take their commands by name. The containers are kept
// in members so that ShowEditorChrome can hide whole groups at once.
void TFrm_Main::BuildToolbar()
{
    Rect_Toolbar = Named(this, "Rect_Toolbar");
    Rect_Toolbar->setFixedHeight(36);
    Style(Rect_Toolbar, QStringLiteral("background-color:") + ArgbName(0xFF404040) + QLatin1Char(';'));
    Column(Rect_Toolbar);
    ToolBar_Main = Named(Rect_Toolbar, "ToolBar_Main");
    ToolBar_Main->setFocusPolicy(Qt::StrongFocus);
    Rect_Toolbar->layout()->addWidget(ToolBar_Main);
    QHBoxLayout *bar = Row(ToolBar_Main, 4);
    bar->setContentsMargins(0, 0, 4, 0);

    Rect_MainMenu = Named(ToolBar_Main, "Rect_MainMenu");
    Style(Rect_MainMenu, QStringLiteral("background-color:") + ArgbName(0xFFFE4066) + QLatin1Char(';'));
    Row(Rect_MainMenu)->setContentsMargins(10, 0, 10, 0);
    auto *logo = new QLabel(QStringLiteral("Brimlake  ▾"), Rect_MainMenu);
    logo->setObjectName(QStringLiteral("Btn_Brimlake"));
    logo->setStyleSheet(QStringLiteral("color:white;font-weight:bold;font-size:14px;"));
    logo->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the window watches the label's mouse events through its
    // event filter instead.
    logo->installEventFilter(this);
    Btn_Brimlake = logo;
    FControls.insert(QStringLiteral("Btn_Brimlake"), logo);
    // A second name for the same label, so that a lookup of either name gives the one control that
    // exists.
    FControls.insert(QStringLiteral("Img_LogoMenu"), logo);
    Rect_MainMenu->layout()->addWidget(logo);
    bar->addWidget(Rect_MainMenu);

    Lay_Left_Toolbar = Named(ToolBar_Main, "Lay_Left_Toolbar");
    Row(Lay_Left_Toolbar);
    ToolButton(Lay_Left_Toolbar, QStringLiteral("Btn_Save"), QStringLiteral("save"), QStringLiteral("Act_ProjectSave"));
    ToolButton(Lay_Left_Toolbar, QStringLiteral("Btn_Undo"), QStringLiteral("undo"), QStringLiteral("Act_Undo"));
    ToolButton(Lay_Left_Toolbar, QStringLiteral("Btn_Redo"), QStringLiteral("redo"), QStringLiteral("Act_Redo"));
    ToolButton(Lay_Left_Toolbar, QStringLiteral("Btn_Group"), QStringLiteral("group"), QStringLiteral("Act_Group"));
    // Shares Act_Group with the button before it: both trigger the same command, and disabling
    // that command affects both.
    ToolButton(Lay_Left_Toolbar, QStringLiteral("Btn_UnGroup"), QStringLiteral("ungroup"), QStringLiteral("Act_Group"));
    ToolButton(Lay_Left_Toolbar, QStringLiteral("Btn_formatPainter"), QStringLiteral("format_painter"),
               QStringLiteral("Act_FormatPainter"));
    ToolButton(Lay_Left_Toolbar, QStringLiteral("Btn_TransToRepeater"), QStringLiteral("to_repeater"),
               QStringLiteral("Act_TranstoRepeater"));
    ToolButton(Lay_Left_Toolbar, QStringLiteral("Btn_AutoFit"), QStringLiteral("autofit"), QStringLiteral("Act_AutoFit"));
    Lay_Design = Named(Lay_Left_Toolbar, "Lay_Design");
    Row(Lay_Design);
    ToolButton(Lay_Design, QStringLiteral("Btn_Design"), QStringLiteral("design_system"),
               QStringLiteral("Act_MyDesignSystem"));
    ToolButton(Lay_Design, QStringLiteral("Btn_DesignHelper"), QStringLiteral("help"))->hide();
    Lay_Left_Toolbar->layout()->addWidget(Lay_Design);
    bar->addWidget(Lay_Left_Toolbar);
    // One stretch before and one after the centre group share the free width equally. The group
    // therefore sits midway between the left and right tools, which is the middle of the window
    // only if both sides are equally wide.
    bar->addStretch(1);

    Lay_Toolbar_center = Named(ToolBar_Main, "Lay_Toolbar_center");
    Row(Lay_Toolbar_center);
    ToolButton(Lay_Toolbar_center, QStringLiteral("Btn_Run"), QStringLiteral("preview"), QStringLiteral("Act_Preview"));
    ToolButton(Lay_Toolbar_center, QStringLiteral("Btn_SyncProject"), QStringLiteral("cloud_sync"),
               QStringLiteral("Act_CloudProjectSync"));
    // Has no command of its own; its click is connected further down to open the sync menu. The
    // size replaces the 28 by 28 that ToolButton has just set, making it a narrow arrow next to
    // the sync button.
    ToolButton(Lay_Toolbar_center, QStringLiteral("Btn_SyncMenu"), QStringLiteral("menu_down"))->setFixedSize(20, 28);
    bar->addWidget(Lay_Toolbar_center);
    bar->addStretch(1);

    Lay_Right_ToolBar = Named(ToolBar_Main, "Lay_Right_ToolBar");
    Row(Lay_Right_ToolBar, 6);
    Lay_Output = Named(Lay_Right_ToolBar, "Lay_Output");
    Row(Lay_Output);
    ToolButton(Lay_Output, QStringLiteral("Btn_Share"), QStringLiteral("share"), QStringLiteral("Act_CloudProjectShare"));
    ToolButton(Lay_Output, QStringLiteral("Btn_QRCode"), QStringLiteral("mobile_preview"), QStringLiteral("Act_Run"));
    ToolButton(Lay_Output, QStringLiteral("Btn_Export"), QStringLiteral("export"));
    ToolButton(Lay_Output, QStringLiteral("Btn_ExportFlowChart"), QStringLiteral("flowchart"),
               QStringLiteral("Act_ShowFlowChart"));
    Lay_Right_ToolBar->layout()->addWidget(Lay_Output);
    Lay_MainLayout = Named(Lay_Right_ToolBar, "Lay_MainLayout");
    Row(Lay_MainLayout);
    ToolButton(Lay_MainLayout, QStringLiteral("Btn_LayExpand"), QStringLiteral("sidebars"));
    ToolButton(Lay_MainLayout, QStringLiteral("Btn_FullScreen"), QStringLiteral("fullscreen"), QStringLiteral("Act_FullScreen"));
    Lay_Right_ToolBar->layout()->addWidget(Lay_MainLayout);
    Lay_User = Named(Lay_Right_ToolBar, "Lay_User");
    Row(Lay_User);
    // The account button blinks its picture while important notices wait.
    ToolButton(Lay_User, QStringLiteral("Btn_UserAvatar"), QStringLiteral("user"), QString(),
               new TBrimReviewMessageIcon(Lay_User));
    Lay_Right_ToolBar->layout()->addWidget(Lay_User);
    ToolButton(Lay_Right_ToolBar, QStringLiteral("Btn_Help"), QStringLiteral("help"));
    ToolButton(Lay_Right_ToolBar, QStringLiteral("Btn_Enterprise"), QStringLiteral("team"));
    bar->addWidget(Lay_Right_ToolBar);

    Lay_Toolbar_SysButton = Named(ToolBar_Main, "Lay_Toolbar_SysButton");
    Row(Lay_Toolbar_SysButton);
    // The window's own close button, at the top right where every desktop
    // program has it: it quits, asking first to save an open project that
    // changed. Closing only the project is Ctrl+W and the main menu's entry.
    TVXSpeedButton *closer = ToolButton(Lay_Toolbar_SysButton, QStringLiteral("Btn_ProjectClose"), QStringLiteral("close"));
    closer->setFixedSize(32, 20);
    // Goes through the exit command instead of closing the window directly, so the button and the
    // menu entry take the same path. The command is looked up at the click, not when the toolbar
    // is built.
    connect(closer, &QAbstractButton::clicked, this, [this] { Action(QStringLiteral("Act_Exit"))->trigger(); });
    bar->addWidget(Lay_Toolbar_SysButton);

    // Connects a button to a menu by name. The menu is looked up at the click, so it need not
    // exist yet when the toolbar is built. Holding the bare pointer to the name is fine because
    // the callers pass string literals, which live as long as the program.
    auto popup = [this](const char *button, const char *menu) {
        if (auto *b = qobject_cast<TVXSpeedButton *>(Control(QLatin1String(button))))
            connect(b, &QAbstractButton::clicked, this,
                    [this, b, menu] { PopupBelowControl(b, Menu(QLatin1String(menu))); });
    };
    popup("Btn_SyncMenu", "Pop_ProjectSync");
    popup("Btn_Export", "Popup_Export");
    popup("Btn_Help", "Pop_Help");
    popup("Btn_Enterprise", "Pop_TeamManager");
    if (auto *b = qobject_cast<TVXSpeedButton *>(Control(QStringLiteral("Btn_LayExpand"))))
        connect(b, &QAbstractButton::clicked, this, [this, b] {
            // Hide both side panels while one shows, else show both.
            const bool hide = b->property("tag").toInt() == 1;
            // The tag was read once before this call, and that matters: SetLeftPanelHidden
            // refreshes the tag. With only the left panel showing, the tag is 1 and both should
            // hide; read again after the left one is gone it would be 0, and the right panel would
            // open instead.
            SetLeftPanelHidden(hide);
            SetRightPanelHidden(hide);
        });
}

// Builds the left column from top to bottom: project panel, splitter, library area, and a hidden
// strip at the foot. Lay_Body and its row layout must exist. The project host has the column's
// only stretch, so it takes up the height the library area leaves. The project panel itself is
// created later, in InitiaLeftPanel.
void TFrm_Main::BuildLeftPanel()
{
    Rect_LeftPanel = Named(Lay_Body, "Rect_LeftPanel");
    Rect_LeftPanel->setFixedWidth(300);
    Style(Rect_LeftPanel, QStringLiteral("background-color:") + ArgbName(0xFFFAFAFA) + QLatin1Char(';'));
    QVBoxLayout *l = Column(Rect_LeftPanel);

    // The project panel takes the space above the library area.
    auto *projectHost = Named(Rect_LeftPanel, "Lay_ProjectHost");
    Column(projectHost);
    l->addWidget(projectHost, 1);
    FControls.insert(QStringLiteral("Lay_ProjectHost"), projectHost);

    VXSplitter_Project = new TVXSplitter(Rect_LeftPanel);
    VXSplitter_Project->setObjectName(QStringLiteral("VXSplitter_Project"));
    VXSplitter_Project->setFixedHeight(5);
    VXSplitter_Project->SetAlign(TAlignLayout::Bottom);
    l->addWidget(VXSplitter_Project);

    Lay_Libs = Named(Rect_LeftPanel, "Lay_Libs");
    QVBoxLayout *libs = Column(Lay_Libs);
    Lay_LibsBar = Named(Lay_Libs, "Lay_LibsBar");
    Lay_LibsBar->setFixedHeight(24);
    Column(Lay_LibsBar);
    libs->addWidget(Lay_LibsBar);
    Pnl_ResourceMain = Named(Lay_Libs, "Pnl_ResourceMain");
    // The four library panels lie on top of each other and one shows at a time. The first one
    // added is current to begin with, so the component panel shows until another is chosen.
    auto *stack = new QStackedLayout(Pnl_ResourceMain);
    Pnl_Coms = Named(Pnl_ResourceMain, "Pnl_Coms");
    QVBoxLayout *coms = Column(Pnl_Coms, 2);
    Edt_SearchCom = new TVxSearchEdit(Pnl_Coms);
    Edt_SearchCom->setObjectName(QStringLiteral("Edt_SearchCom"));
    Edt_SearchCom->setFixedHeight(22);
    coms->addWidget(Edt_SearchCom);
    Lst_BasicComs = new TVXListBox(Pnl_Coms);
    Lst_BasicComs->setObjectName(QStringLiteral("Lst_BasicComs"));
    Lst_BasicComs->setFixedHeight(32);
    // Pictures only, in as many columns as the panel allows; the names are
    // the entries' tooltips.
    Lst_BasicComs->setViewMode(QListView::IconMode);
    Lst_BasicComs->setFlow(QListView::LeftToRight);
    Lst_BasicComs->setWrapping(true);
    Lst_BasicComs->setMovement(QListView::Static);
    Lst_BasicComs->setResizeMode(QListView::Adjust);
    Lst_BasicComs->setIconSize(QSize(26, 26));
    Lst_BasicComs->setFrameShape(QFrame::NoFrame);
    // With both scroll bars off, entries that do not fit would be out of reach, so the list has to
    // be tall enough for its rows. The 32 pixels above are a starting height; FillComLibraryLists
    // asks for a new layout through LeftPanelResize once the entries are in.
    Lst_BasicComs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Lst_BasicComs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ArmLibraryList(Lst_BasicComs);
    Rect_LeftPanel->installEventFilter(this);
    coms->addWidget(Lst_BasicComs);
    CalloutRectangle_Coms = Named(Pnl_Coms, "CalloutRectangle_Coms");
    Column(CalloutRectangle_Coms);
    coms->addWidget(CalloutRectangle_Coms, 1);
    Pnl_Icons = Named(Pnl_ResourceMain, "Pnl_Icons");
    Column(Pnl_Icons);
    Pnl_Master = Named(Pnl_ResourceMain, "Pnl_Master");
    // The master list of each opened project fills the area.
    Column(Pnl_Master);
    Pnl_MyLibs = Named(Pnl_ResourceMain, "Pnl_MyLibs");
    for (QWidget *w : {Pnl_Coms, Pnl_Icons, Pnl_Master, Pnl_MyLibs})
        stack->addWidget(w);
    libs->addWidget(Pnl_ResourceMain, 1);
    l->addWidget(Lay_Libs);
    Lay_AD = Named(Rect_LeftPanel, "Lay_AD");
    Lay_AD->setFixedHeight(40);
    Lay_AD->hide();
    l->addWidget(Lay_AD);
    Lay_Body->layout()->addWidget(Rect_LeftPanel);

    // Added directly after the panel, because the place in Lay_Body's row decides where the
    // splitter stands.
    Splitter_Left = new TVXSplitter(Lay_Body);
    Splitter_Left->setObjectName(QStringLiteral("Splitter_Left"));
    Splitter_Left->setFixedWidth(5);
    Lay_Body->layout()->addWidget(Splitter_Left);
}

// Builds the centre: the page area above a status bar. Two nested containers are used because
// ShowEditorChrome hides Lay_WorkMain without a project, while Lay_Center around it stays in the
// row and keeps the side parts from moving together.
void TFrm_Main::BuildWorkArea()
{
    // The centre keeps its place while the work area is hidden (no project).
    auto *centre = Named(Lay_Body, "Lay_Center");
    Style(centre, QStringLiteral("background-color:#F0F0F0;"));
    Column(centre);
    FControls.insert(QStringLiteral("Lay_Center"), centre);
    Lay_WorkMain = Named(centre, "Lay_WorkMain");
    centre->layout()->addWidget(Lay_WorkMain);
    QVBoxLayout *l = Column(Lay_WorkMain);
    // The page work container is placed in this area.
    Lay_WorkArea = Named(Lay_WorkMain, "Lay_WorkArea");
    Style(Lay_WorkArea, QStringLiteral("background-color:#F0F0F0;"));
    Column(Lay_WorkArea);
    FPageWorkView = CreatePageWorkView(Lay_WorkArea);
    l->addWidget(Lay_WorkArea, 1);
    Rect_StatusBar = Named(Lay_WorkMain, "Rect_StatusBar");
    Rect_StatusBar->setFixedHeight(26);
    Style(Rect_StatusBar, QStringLiteral("background-color:") + ArgbName(0xFFE5E5E5) + QLatin1Char(';'));
    QHBoxLayout *status = Row(Rect_StatusBar);
    status->setContentsMargins(6, 0, 6, 0);
    // The page's name and size, and the group chain, share the room left by
    // the buttons; a text too long is shortened and shown whole as a tooltip.
    Lab_PageWokeStatus = new TShellElidedLabel(Rect_StatusBar);
    Lab_PageWokeStatus->setObjectName(QStringLiteral("Lab_PageWokeStatus"));
    Lab_PageWokeStatus->setMinimumWidth(158);
    status->addWidget(Lab_PageWokeStatus, 3);
    Lab_GroupChain = new TShellElidedLabel(Rect_StatusBar);
    Lab_GroupChain->setObjectName(QStringLiteral("Lab_GroupChain"));
    Lab_GroupChain->setMinimumWidth(80);
    status->addWidget(Lab_GroupChain, 2);
    // Makes a button for the light status bar. ToolButton draws a 16 pixel light grey glyph meant
    // for the dark toolbar, so the size and bitmap are set again afterwards, with a 14 pixel dark
    // grey one. A null action gives an empty name, hence a button without a command.
    auto statusButton = [&](const char *name, const QString &picture, const char *action) {
        TVXSpeedButton *b = ToolButton(Rect_StatusBar, QLatin1String(name), picture,
                                       action ? QLatin1String(action) : QString());
        b->setFixedSize(24, 24);
        b->SetBitmap(ShellGlyph(picture, QColor(0x59, 0x59, 0x59), 14));
        return b;
    };
    statusButton("Btn_Setting", QStringLiteral("settings"), "Act_Display_Setting");
    statusButton("SBtn_PropPanel", QStringLiteral("prop_window"), "Act_ShowPropWindow")->hide();
    // This and the next button have no command and hold an on or off state instead.
    // InitPageWorkContainer sets that state from the saved options.
    statusButton("Btn_ShowComLinksFlag", QStringLiteral("link_flags"), nullptr)->SetCanChecked(true);
    statusButton("Btn_ShowEditGroupBackground", QStringLiteral("group_background"), nullptr)->SetCanChecked(true);
    Lay_Scale = Named(Rect_StatusBar, "Lay_Scale");
    Lay_Scale->setFixedWidth(70);
    Column(Lay_Scale);
    status->addWidget(Lay_Scale);
    l->addWidget(Rect_StatusBar);
    Lay_Body->layout()->addWidget(centre);
    // The side panels and splitters have fixed widths, so with the only stretch in the row the
    // centre takes up every change of the window's width. The cast holds because Lay_Body gets its
    // layout from Row.
    static_cast<QHBoxLayout *>(Lay_Body->layout())->setStretchFactor(centre, 1);
}

// Builds the splitter and the right column: a title bar with the expand box, the stacked property
// and help panels, then a splitter and the outline area. It runs after BuildWorkArea, since the
// splitter has to stand between the centre and this panel. The height of 200 for the outline is
// provisional; SetOutlineExpandState sets the real one.
void TFrm_Main::BuildRightPanel()
{
    Splitter_Right = new TVXSplitter(Lay_Body);
    Splitter_Right->setObjectName(QStringLiteral("Splitter_Right"));
    Splitter_Right->setFixedWidth(5);
    // Each splitter sizes the panel on its outer side.
    Splitter_Right->SetAlign(TAlignLayout::Right);
    Lay_Body->layout()->addWidget(Splitter_Right);

    Lay_RightPanel = Named(Lay_Body, "Lay_RightPanel");
    Lay_RightPanel->setFixedWidth(300);
    Lay_RightPanel->installEventFilter(this);
    Style(Lay_RightPanel, QStringLiteral("background-color:#FAFAFA;"));
    QVBoxLayout *l = Column(Lay_RightPanel);
    Lay_Property = Named(Lay_RightPanel, "Lay_Property");
    QVBoxLayout *prop = Column(Lay_Property);
    Layout1 = Named(Lay_Property, "Layout1");
    Layout1->setFixedHeight(25);
    Column(Layout1);
    Rect_PropertyTitle = Named(Layout1, "Rect_PropertyTitle");
    QHBoxLayout *title = Row(Rect_PropertyTitle);
    title->setContentsMargins(8, 0, 6, 0);
    Tx_SelComName = new QLabel(Rect_PropertyTitle);
    Tx_SelComName->setObjectName(QStringLiteral("Tx_SelComName"));
    title->addWidget(Tx_SelComName, 1);
    Rect_LayoutRight = Named(Rect_PropertyTitle, "Rect_LayoutRight");
    Rect_LayoutRight->setFixedSize(15, 15);
    Style(Rect_LayoutRight, QStringLiteral("background-color:") + ArgbName(0xFFF0F0F0) + QLatin1Char(';'));
    Rect_LayoutRight->setCursor(Qt::PointingHandCursor);
    // The box is a plain widget without a click signal, so the window's event filter has to notice
    // the mouse on it.
    Rect_LayoutRight->installEventFilter(this);
    QHBoxLayout *expand = Row(Rect_LayoutRight, 0);
    for (const auto &[name, picture] : {std::pair{"Img_Max", "expand_down"}, std::pair{"Img_Restore", "expand_up"}}) {
        auto *img = new QLabel(Rect_LayoutRight);
        img->setPixmap(QPixmap::fromImage(ShellGlyph(QLatin1String(picture), QColor(0x59, 0x59, 0x59), 12)));
        img->setObjectName(QLatin1String(name));
        img->setAlignment(Qt::AlignCenter);
        // Lets mouse events fall through to Rect_LayoutRight, the widget being watched. Otherwise
        // a click on the arrow itself would land on the label and not count as a click on the box.
        img->setAttribute(Qt::WA_TransparentForMouseEvents);
        expand->addWidget(img);
        FControls.insert(QLatin1String(name), img);
    }
    title->addWidget(Rect_LayoutRight);
    Layout1->layout()->addWidget(Rect_PropertyTitle);
    prop->addWidget(Layout1);
    auto *panels = Named(Lay_Property, "Lay_PropertyPanels");
    // The property panel is added first and so is the one shown at the start, with the help panel
    // behind it.
    auto *stack = new QStackedLayout(panels);
    Pnl_Right = Named(panels, "Pnl_Right");
    Column(Pnl_Right);
    Pnl_Help = Named(panels, "Pnl_Help");
    Column(Pnl_Help);
    stack->addWidget(Pnl_Right);
    stack->addWidget(Pnl_Help);
    prop->addWidget(panels, 1);
    l->addWidget(Lay_Property, 1);
    Splitter_OutlineTree = new TVXSplitter(Lay_RightPanel);
    Splitter_OutlineTree->setObjectName(QStringLiteral("Splitter_OutlineTree"));
    Splitter_OutlineTree->setFixedHeight(5);
    Splitter_OutlineTree->SetAlign(TAlignLayout::Bottom);
    Splitter_OutlineTree->installEventFilter(this);
    l->addWidget(Splitter_OutlineTree);
    // The outline tree takes this area when it exists.
    Lay_Outline = Named(Lay_RightPanel, "Lay_Outline");
    Column(Lay_Outline);
    Lay_Outline->setFixedHeight(200);
    l->addWidget(Lay_Outline);
    Lay_Body->layout()->addWidget(Lay_RightPanel);
}

// Puts the window together. Each of the three panel builders appends to Lay_Body's row, so the
// order of the calls is the order on screen from left to right, and Lay_Body must have its layout
// before the first of them. The toolbar comes first and keeps its fixed height; the body takes the
// rest.
void TFrm_Main::BuildLayout()
{
    QVBoxLayout *root = Column(this);
    BuildToolbar();
    root->addWidget(Rect_Toolbar);
    Lay_Body = Named(this, "Lay_Body");
    Row(Lay_Body, 0);
    BuildLeftPanel();
    BuildWorkArea();
    BuildRightPanel();
    root->addWidget(Lay_Body, 1);
    Timer_Idel = new QTimer(this);
    Timer_Idel->setObjectName(QStringLiteral("Timer_Idel"));
    // Fires once per start, so a handler run happens only after the timer has been started again.
    Timer_Idel->setSingleShot(true);
    connect(Timer_Idel, &QTimer::timeout, this, &TFrm_Main::Timer_IdelTimer);
}

// Opens the menu with its top left corner at the control's bottom left corner and returns at once,
// without waiting for a choice. A null control or menu does nothing, so callers may pass the
// result of a failed lookup.
void TFrm_Main::PopupBelowControl(QWidget *AControl, QMenu *AMenu)
{
    if (AControl && AMenu)
        AMenu->popup(AControl->mapToGlobal(QPoint(0, AControl->height())));
}

// ---------------------------------------------------------------- panels

void TFrm_Main::InitiaLeftPanel()
{
    Edt_SearchCom->SetAdapter(ComSearchAdapter());
    // A component chosen in the search is placed as a double click on its
    // drawer entry places it.
    Edt_SearchCom->OnSearchResult = [this](const ISearchDataPtr &AData) {
        // A search result without data gives an empty key, and then nothing is inserted.
        const QString type = AData ? AData->GetKey() : QString();
        if (!type.isEmpty())
            InsertComFromLibrary(type, true, 0, 0);
    };
    Style(Rect_LeftPanel, QStringLiteral("background-color:") + ArgbName(0xFFE5E5E5) + QLatin1Char(';'));
    // A saved width below 210 is raised to it, so 150 opens as 210 and 280 stays 280. This is the
    // same lower limit the splitter gets below and SetLeftPanelHidden applies when the panel comes
    // back.
    Rect_LeftPanel->setFixedWidth(qMax(210, GetAppOption()->LeftPanelExpandWidth));
    FMainProjectPanel = new TFrame_ProjectPanel(Control(QStringLiteral("Lay_ProjectHost")));
    FMainProjectPanel->setObjectName(QStringLiteral("Frame_ProjectPanel"));
    Control(QStringLiteral("Lay_ProjectHost"))->layout()->addWidget(FMainProjectPanel);
    FMainProjectPanel->OnMindMap = [this] { OpenMindMapIfAllowed(); };
    FMainProjectPanel->OnContributors = [this] { ShowProjectContributors(); };
    FMainProjectPanel->CanMindMap = [this] {
        // A missing action counts as no, so the panel offers the mind map only while the action
        // exists, is enabled and is visible.
        TAcrossAction *a = Action(QStringLiteral("Act_MindMap"));
        return a && a->isEnabled() && a->isVisible();
    };
    Splitter_Left->SetMaxSize(400);
    Splitter_Left->SetMinSize(210);
    // A double click toggles the panel. The order matters: RememberPanelLayout reads the widgets,
    // so it has to follow the change.
    Splitter_Left->OnDblClick = [this](QObject *) {
        SetLeftPanelHidden(Rect_LeftPanel->isVisible());
        RememberPanelLayout();
    };
    Splitter_Left->OnChange = [this](QObject *) { GetAppOption()->LeftPanelExpandWidth = Rect_LeftPanel->width(); };
    for (QWidget *w : {Pnl_Coms, Pnl_Icons, Pnl_MyLibs, Pnl_Master})
        w->setContentsMargins(0, 0, 0, 0);
    // Called directly because the button bar does not exist yet; from here on the bar reports a
    // change of library through its callback.
    SwitchLibPanel(LtCom);
    Rect_LeftPanel->setVisible(GetAppOption()->IsLeftPanelVisible);

    FLibsButtonBar = new TFrame_LibButtonBar(Lay_LibsBar);
    Lay_LibsBar->layout()->addWidget(FLibsButtonBar);
    FLibsButtonBar->LibTypeChangedProc = [this](TLibType t) { SwitchLibPanel(t); };
    FLibsButtonBar->SetLibType(LtCom);
    // The saved state is given to the bar before its callback is set, so the bar cannot report it
    // back from here. The window's own part, the height of the area, is then done by the explicit
    // call at the end.
    FLibsButtonBar->SetLibsExpandState(GetAppOption()->MainView.LibsPanelExpandState);
    FLibsButtonBar->OnLibsExpandStateChageProc = [this](TLibsExpandState s) { SetLibsExpandState(s); };
    SetLibsExpandState(GetAppOption()->MainView.LibsPanelExpandState);
}

// Completes the right side once BuildRightPanel has made its containers. InitiaLeftPanel must run
// first, because the handler it gave to the left splitter is copied here; copied earlier, it would
// be empty.
void TFrm_Main::InitiaRightPanel()
{
    Lay_RightPanel->setFixedWidth(300);
    Splitter_Right->SetMaxSize(600);
    Splitter_Right->SetMinSize(100);
    Splitter_Right->OnDblClick = [this](QObject *) {
        SetRightPanelHidden(Lay_RightPanel->isVisible());
        RememberPanelLayout();
    };
    Splitter_Right->OnChange = Splitter_Left->OnChange;
    FFrame_Help = new TFrame_Help(Pnl_Help);
    Pnl_Help->layout()->addWidget(FFrame_Help);
    Lay_RightPanel->setVisible(GetAppOption()->IsRightPanelVisible);
    // The outline panel gets two callbacks instead of knowing the window: one to find commands by
    // name and one to report a new expand state. The saved state is set after FOutlineTree has
    // been assigned, since SetOutlineExpandState uses that pointer to reach the panel's icon.
    FOutlineTree = CreateOutlinePanel(Lay_Outline, [this](const QString &AName) { return Action(AName); },
                                      [this](TLibsExpandState AState) { SetOutlineExpandState(AState); });
    OutlinePanelSetExpandState(FOutlineTree, GetAppOption()->MainView.OutlinePanelExpandState);
    Style(Rect_PropertyTitle, QStringLiteral("background-color:") + ArgbName(0xFFD9D9D9) + QLatin1Char(';'));
}

// Brings the container, the ruler mode and the status bar in line with the saved options. The
// menus must exist by now. A missing container skips just its own part; the rest is still set.
void TFrm_Main::InitPageWorkContainer()
{
    if (TBrimPageWorkContainer *container = PageWorkContainer()) {
        container->SetRulerPopupMenu(Menu(QStringLiteral("Pop_Ruler")));
        container->SetGuideLinePopupMenu(Menu(QStringLiteral("Pop_GuideLine")));
        // The lock card's link asks for the open page as the tree's command does.
        if (TBrimPageWorkScrollArea *area = container->ScrollArea())
            area->OnLockCurrentPage = [](QObject *) { Main()->ProjectAction()->LockEditorCurrentPage(); };
    }
    Lay_Scale->setFixedWidth(70);
    // Any mode other than pixel counts as percent. Checking one action is enough, as the exclusive
    // group clears the other, and setChecked does not trigger the command.
    const bool pixel = GetAppOption()->Worker.RulerMode == rmPixel;
    Action(pixel ? QStringLiteral("Act_RulerModePixel") : QStringLiteral("Act_RulerModePercent"))->setChecked(true);
    Lab_GroupChain->setText(QStringLiteral(" "));
    Lab_PageWokeStatus->clear();
    if (auto *b = qobject_cast<TVXSpeedButton *>(Control(QStringLiteral("Btn_ShowComLinksFlag"))))
        b->SetIsChecked(GetAppOption()->Worker.IsShowComLinkFlag);
    // The option is a transparency value, not a flag: 0 means the button is off and any other
    // value means it is on.
    if (auto *b = qobject_cast<TVXSpeedButton *>(Control(QStringLiteral("Btn_ShowEditGroupBackground"))))
        b->SetIsChecked(GetAppOption()->Worker.GroupFreezeBgTransparency != 0);
}

// Notes in FPanelLayRec which side panels are showing. It reads the widgets, not the options, so
// call it after a panel has been shown or hidden.
void TFrm_Main::RememberPanelLayout()
{
    // The panels' own visibility, also while the window itself is hidden.
    FPanelLayRec.LeftVisible = !Rect_LeftPanel->isHidden();
    FPanelLayRec.RightVisible = !Lay_RightPanel->isHidden();
}

// Colours the four splitters, which must all have been built. Unlike Style, the rule carries no
// object name, so it would also apply to children of a splitter.
void TFrm_Main::InitSplitterColors()
{
    for (TVXSplitter *s : {Splitter_OutlineTree, Splitter_Left, Splitter_Right, VXSplitter_Project}) {
        s->setAttribute(Qt::WA_StyledBackground);
        s->setStyleSheet(QStringLiteral("background-color:") + ArgbName(0xFFEEEEEE) + QLatin1Char(';'));
    }
}

// Switches the window between editing a project (true) and the state without one (false). It reads
// the saved panel visibility but does not write it, so hiding the panels here does not count as
// the user's choice. Before the window's first showing is done, a false value hides the editor
// without bringing up the start page.
void TFrm_Main::ShowEditorChrome(bool Show)
{
    for (QWidget *w : {Lay_MainLayout, Lay_Output, Lay_Toolbar_center, Lay_Left_Toolbar, Lay_WorkMain})
        w->setVisible(Show);
    // Besides the toolbar groups, this disables the library area, whose entries can only be placed
    // on an open page.
    for (QWidget *w : {Lay_MainLayout, Lay_Toolbar_center, Lay_Libs})
        w->setEnabled(Show);
    // Mobile preview serves phone and tablet projects.
    Control(QStringLiteral("Btn_QRCode"))->setVisible(Show && FPageWorker && IsMobileParams(FPageWorker->ProjectParams()));
    // The side panels hold nothing without a project: the start page takes
    // the whole width and they come back as they were with the next project.
    Rect_LeftPanel->setVisible(Show && GetAppOption()->IsLeftPanelVisible);
    // Both conditions are needed: a panel the user had hidden stays hidden when a project opens.
    Lay_RightPanel->setVisible(Show && GetAppOption()->IsRightPanelVisible);
    Splitter_Left->setVisible(Show);
    Splitter_Right->setVisible(Show);
    if (FPageWorker)
        InitZoomComboBox();
    Lab_GroupChain->setText(QStringLiteral(" "));
    SetEditingActionsEnabled(Show);
    UpdateProjectCloseHint();
    // The start page stands where the editor is not.
    if (Show)
        HideStartupFrame();
    else if (FFirstShowDone)
        ShowStartupFrame(false);
}

// Creates the zoom box at the first call and afterwards just refreshes it, so it may be called for
// every project. Without a page worker the box is left as it is. The change handler checks for the
// worker again, because the box outlives the project it was made for.
void TFrm_Main::InitZoomComboBox()
{
    if (!PercentComboEdit) {
        PercentComboEdit = new TPercentComboEdit(Lay_Scale);
        PercentComboEdit->setObjectName(QStringLiteral("PercentComboEdit"));
        Lay_Scale->layout()->addWidget(PercentComboEdit);
        PercentComboEdit->OnChangeProc = [this](int APercent) {
            if (!FPageWorker)
                return;
            // The box keeps what is being typed into it.
            FZoomFromBox = true;
            // Clears the flag on whatever way the handler is left. If it stayed set, later zoom
            // changes from elsewhere would still be taken for typing in the box.
            auto done = qScopeGuard([this] { FZoomFromBox = false; });
            FPageWorker->SetScaleValue(float(APercent) / 100.0f);
        };
    }
    if (!FPageWorker)
        return;
    // Rounds instead of cutting off: a scale of 0.67 may be held as slightly less, and its
    // percentage would then be shown as 66.
    PercentComboEdit->SetValue(int(std::lround(FPageWorker->ScaleValue() * 100)));
    FPageWorker->SetScaleList(PercentComboEdit->Items());
}

// Switches the commands that need an open project. Whole categories are handled by the list. The
// five named below sit in categories that also contain commands usable without a project, such as
// Act_ProjectOpen, so they are picked one by one. Enabling is wholesale too: it overrides a finer
// state that a single command had before.
void TFrm_Main::SetEditingActionsEnabled(bool AEnabled)
{
    // Without an open project only the commands that need none can run.
    static const QStringList needProject = {QStringLiteral("Com"), QStringLiteral("Group"),
                                            QStringLiteral("PageWorker"), QStringLiteral("Ruler"),
                                            QStringLiteral("Preview"), QStringLiteral("Export")};
    for (TAcrossAction *a : FActions)
        if (needProject.contains(a->property("category").toString()))
            a->setEnabled(AEnabled);
    // The actions are used without a null check, so these names must stay in the table of
    // BuildActions.
    for (const char *name : {"Act_ProjectSave", "Act_ProjectSaveAs", "Act_ProjectClose",
                             "Act_CloudProjectSync", "Act_CloudProjectShare"})
        Action(QLatin1String(name))->setEnabled(AEnabled);
}

// Shows or hides the left panel and records the choice in the options. When hiding, the present
// width is saved first, so that showing it again restores it, but not below 210. The option must
// be written before UpdateLayExpandButton runs, because that reads the options and not the
// widgets.
void TFrm_Main::SetLeftPanelHidden(bool Hide)
{
    GetAppOption()->IsLeftPanelVisible = !Hide;
    if (Hide) {
        GetAppOption()->LeftPanelExpandWidth = Rect_LeftPanel->width();
        Rect_LeftPanel->hide();
    } else {
        Rect_LeftPanel->setFixedWidth(qMax(210, GetAppOption()->LeftPanelExpandWidth));
        Rect_LeftPanel->show();
    }
    UpdateLayExpandButton();
}

// The right panel's width is fixed and not touched by hiding, so unlike the left side nothing has
// to be saved or restored.
void TFrm_Main::SetRightPanelHidden(bool Hide)
{
    GetAppOption()->IsRightPanelVisible = !Hide;
    Lay_RightPanel->setVisible(!Hide);
    UpdateLayExpandButton();
}

// Gives the sidebar button tag 1 while at least one side panel is wanted and 0 when neither is.
// The click handler in BuildToolbar acts on this tag, and the hint names what that click will do.
void TFrm_Main::UpdateLayExpandButton()
{
    QWidget *b = Control(QStringLiteral("Btn_LayExpand"));
    const int tag = GetAppOption()->IsLeftPanelVisible || GetAppOption()->IsRightPanelVisible ? 1 : 0;
    b->setProperty("tag", tag);
    SetHint(b, tag == 1 ? MessageStrs[msgMainHideSidebar] : MessageStrs[msgMainShowSidebar]);
}

// Sizes the library area for one of its three states, saves the state and passes it on to the
// button bar. The area has a fixed height in each state, and the project panel above gets what
// remains.
void TFrm_Main::SetLibsExpandState(TLibsExpandState AState)
{
    auto &layout = GetAppOption()->MainView;
    switch (AState) {
    case esNormal:
        Lay_Libs->setMinimumHeight(0);
        Lay_Libs->setMaximumHeight(QWIDGETSIZE_MAX);
        // The saved splitter position is the area's height, with 100 as the least: a saved 60
        // opens as 100, a saved 320 as 320.
        Lay_Libs->setFixedHeight(qMax(100, layout.ProjectSpliterPosition));
        break;
    case esMin:
        // Only the button bar stays visible, so the user can still open the area again.
        Lay_Libs->setFixedHeight(Lay_LibsBar->height());
        break;
    case esMax: {
        // All of the panel but what the parts above the libraries need at
        // least: more made the whole window grow past the screen.
        QLayout *column = Rect_LeftPanel->layout();
        // The column's minimum includes the library area's own fixed height, which has to be taken
        // out to get the need of the other parts. With a column minimum of 424 and the area at
        // 300, the others need 124; in a panel 800 high the area then gets 676.
        const int others = column ? column->minimumSize().height() - Lay_Libs->minimumHeight() : 0;
        Lay_Libs->setFixedHeight(qMax(Lay_LibsBar->height(), Rect_LeftPanel->height() - others));
        break;
    }
    }
    VXSplitter_Project->setVisible(AState != esMin);
    // The splitter can be dragged only in the normal state. In the largest state it is visible but
    // locked, and in the smallest it is hidden, since both heights are computed and not chosen by
    // the user.
    VXSplitter_Project->SetDragAvailable(AState == esNormal);
    layout.LibsPanelExpandState = AState;
    // The bar calls this method when its state changes, and this method sets the bar. Passing on
    // only a differing state ends that circle after one round.
    if (FLibsButtonBar && FLibsButtonBar->LibsExpandState() != AState)
        FLibsButtonBar->SetLibsExpandState(AState);
}

// Sizes the outline area for its state, sets the arrow pictures and hints to match, and saves the
// state. The normal height is a share of the panel, so it follows the window's size.
void TFrm_Main::SetOutlineExpandState(TLibsExpandState AState)
{
    auto &layout = GetAppOption()->MainView;
    // At least 400 is assumed, so that a panel not yet laid out, with hardly any height, does not
    // produce a tiny outline.
    const int panelHeight = qMax(Lay_RightPanel->height(), 400);
    int height = 0;
    switch (AState) {
    case esMax:
        height = panelHeight;
        break;
    case esMin:
        height = 0;
        break;
    case esNormal: {
        double ratio = layout.OutlinePanelHeightRadio;
        // A ratio of 0 or less means none has been saved: 0.3 is used and the default flag set.
        // While that flag is on, the height is at least 200: a panel of 600 gives 180, raised to
        // 200, and one of 1000 gives 300. Once the user has dragged the splitter, the ratio counts
        // as it is.
        if (ratio <= 0) {
            layout.OutlinePanelUseDefaultHeight = true;
            ratio = 0.3;
        }
        height = int(qRound(panelHeight * ratio));
        if (layout.OutlinePanelUseDefaultHeight)
            height = qMax(height, 200);
        break;
    }
    }
    Lay_Outline->setFixedHeight(height);
    Control(QStringLiteral("Img_Restore"))->setVisible(AState == esMin);
    // The two arrows show what the click will do: Img_Max in the normal state, Img_Restore in the
    // smallest. In the largest state neither is shown.
    Control(QStringLiteral("Img_Max"))->setVisible(AState == esNormal);
    const QString hint = AState == esNormal ? MessageStrs[msgMaximize] : MessageStrs[msgRestore];
    SetHint(Rect_LayoutRight, hint);
    if (QWidget *icon = OutlinePanelExpandIcon(FOutlineTree))
        SetHint(icon, hint);
    layout.OutlinePanelExpandState = AState;
}

// Adapts the outline to a new panel height: first the drag limits, then the height for the current
// state. In a panel 700 high with a 5 pixel splitter, the outline can be dragged up to 700 - 5 -
// 56 = 639.
void TFrm_Main::Lay_RightPanelResize()
{
    Splitter_OutlineTree->SetMaxSize(Lay_RightPanel->height() - Splitter_OutlineTree->height() - 56);
    Splitter_OutlineTree->SetMinSize(24);
    if (FOutlineTree)
        SetOutlineExpandState(GetAppOption()->MainView.OutlinePanelExpandState);
}

// Toggles the outline between smallest and normal. From the largest state a click goes to the
// smallest, as every state but esMin does.
void TFrm_Main::Rect_LayoutRightClick()
{
    const TLibsExpandState state = OutlinePanelExpandState(FOutlineTree) == esMin ? esNormal : esMin;
    // The panel reports the change back, which sizes the area.
    OutlinePanelSetExpandState(FOutlineTree, state);
    // If the panel's report has already been handled, the saved state matches and nothing more is
    // done. If no report came, the area is sized here, so panel and window do not drift apart.
    if (GetAppOption()->MainView.OutlinePanelExpandState != state)
        SetOutlineExpandState(state);
}

// Saves the dragged height as a share of the panel: 240 of 800 is stored as 0.3. A height of zero
// is not stored, because SetOutlineExpandState would read a ratio of 0 as nothing saved. Clearing
// the default flag ends the 200 pixel minimum, so a smaller height chosen by the user holds.
void TFrm_Main::Splitter_OutlineTreeMouseUp()
{
    auto &layout = GetAppOption()->MainView;
    if (Lay_Outline->height() > 0 && Lay_RightPanel->height() > 0)
        layout.OutlinePanelHeightRadio = double(Lay_Outline->height()) / Lay_RightPanel->height();
    layout.OutlinePanelUseDefaultHeight = false;
}

// ---------------------------------------------------------------- library lists

void TFrm_Main::InitComDrawer()
{
    // Makes the method repeatable: deleting the old drawer also deletes its items and lists.
    // Pointers to those lists kept elsewhere are invalid after this, which is why
    // FillComLibraryLists connects the lists again.
    delete FBrimComDrawer;
    FBrimComDrawer = new TBrimDrawerGroup(CalloutRectangle_Coms);
    FBrimComDrawer->setObjectName(QStringLiteral("BrimComDrawer"));
    CalloutRectangle_Coms->layout()->addWidget(FBrimComDrawer);
    Lst_BasicComs->setFixedHeight(32);
    const QMetaEnum classify = QMetaEnum::fromType<TBrimComsClassify>();
    // Relies on the enum values from BcInteractive to BcComment following each other without gaps,
    // as one drawer item is made for each number. Basic components go to Lst_BasicComs instead.
    for (int c = BcInteractive; c <= BcComment; ++c) {
        auto *list = new TVXListBox();
        list->setObjectName(QStringLiteral("Lst_Coms%1").arg(c));
        list->setViewMode(QListView::IconMode);
        list->setResizeMode(QListView::Adjust);
        // Pictures at their drawn size, where their one-pixel lines stay
        // crisp; names on up to two lines below.
        list->setIconSize(QSize(48, 48));
        list->setGridSize(QSize(90, 92));
        // The columns share the list's width (see the window's event filter).
        list->setProperty("comDrawerList", true);
        list->installEventFilter(this);
        // Long names (Japanese ones above all) take a second line, broken
        // between words by the drawer's delegate (set with the names).
        list->setWordWrap(false);
        ArmLibraryList(list);
        TBrimDrawerItem *item = FBrimComDrawer->AddItem(EnumStrManager().GetEnumNameStr(classify, c), list);
        // The number ties the drawer item to its class of components; FillComLibraryLists reads it
        // to find the right list.
        item->setProperty("tagNumber", c);
        item->SetTitleHeight(25);
        item->SetTitleBgColor(Qt::transparent);
        item->SetTitleBorderColor(QColor::fromRgba(0xFFB9B9B9));
    }
    const int opened = GetAppOption()->ComClassifyOpenedIndex;
    // A saved index that no longer fits the number of items falls back to the first item, and the
    // option is corrected with it. The callback below is set after this, so opening the item here
    // does not pass through it.
    if (opened >= 0 && opened < FBrimComDrawer->Items().size()) {
        FBrimComDrawer->SetOpenItemIndex(opened);
    } else {
        FBrimComDrawer->SetOpenItemIndex(0);
        GetAppOption()->ComClassifyOpenedIndex = 0;
    }
    FBrimComDrawer->OnItemOpened = [this](QObject *) {
        GetAppOption()->ComClassifyOpenedIndex = FBrimComDrawer->OpenItemIndex();
    };
}

// Refills the component lists from the library. The drawer is built anew, while Lst_BasicComs is
// kept and so has to be cleared, or a second call would double its entries. Connecting the lists
// and laying out the panel come last, when the new lists are filled.
void TFrm_Main::FillComLibraryLists()
{
    InitComDrawer();
    Lst_BasicComs->clear();
    QHash<int, TVXListBox *> lists;
    for (TBrimDrawerItem *item : FBrimComDrawer->Items())
        if (auto *list = item->findChild<TVXListBox *>())
            lists.insert(item->property("tagNumber").toInt(), list);
    const QList<TComLibraryEntry> entries = ComLibraryEntries();
    for (const TComLibraryEntry &model : entries) {
        // A class without a list in the drawer yields null, and the component is left out.
        TVXListBox *list = model.Classify == BcBasic ? Lst_BasicComs : lists.value(model.Classify);
        if (!list)
            continue;
        const bool drawer = list != Lst_BasicComs;
        // Passing the list to the constructor appends the entry and makes the list its owner.
        // Basic entries get no text, only the picture; their name is in the tooltip.
        auto *entry = new QListWidgetItem(QIcon(QPixmap::fromImage(drawer ? ComDrawerThumb(model.Thumb) : model.Thumb)),
                                          drawer ? model.Name : QString(), list);
        entry->setData(Qt::UserRole, model.TypeID);
        // The text stored inside the image is kept beside the type, since the icon made from the
        // image does not carry it.
        entry->setData(Qt::UserRole + 1, model.Thumb.text(QLatin1String(UiPictureTextKey)));
        entry->setToolTip(model.Name);
    }
    QStringList names;
    for (const TComLibraryEntry &model : entries)
        names << model.Name;
    // A view does not take over its delegate, so the list is given as the parent to have them
    // deleted together. Each delegate receives the names of the whole library, not just those in
    // its own list.
    for (TVXListBox *list : std::as_const(lists))
        list->setItemDelegate(new TComDrawerDelegate(list, names));
    // The drawer's lists are new after every refill (language switch too).
    ConnectLibraryLists();
    LeftPanelResize();
}

// Prepares a library list for dragging entries onto the page and makes it share one selection with
// the other lists. It is called once for each list when the list is made; a second call would
// connect the handler twice.
void TFrm_Main::ArmLibraryList(TVXListBox *AList)
{
    // An entry dragged onto the page lands with its top-left corner at the
    // pointer; the picture that follows the pointer shows that corner.
    AList->SetAllowDrag(true);
    AList->SetDragThumbType(TDragThumbType::TbLeftTop);
    AList->SetThumbSize(QSize(40, 40));
    AList->SetDragThumbOffset(QPointF(0, 0));
    connect(AList, &QListWidget::itemPressed, this, [this, AList] {
        // One entry of all the lists is the chosen one.
        QList<QListWidget *> lists{Lst_BasicComs};
        // The drawer's lists are searched at the moment of the press, because InitComDrawer
        // replaces them and stored pointers would go stale.
        if (CalloutRectangle_Coms)
            lists += CalloutRectangle_Coms->findChildren<QListWidget *>();
        for (QListWidget *other : lists)
            if (other && other != AList)
                other->clearSelection();
    });
}

// ---------------------------------------------------------------- project popup

void TFrm_Main::UpdateProjectPopup()
{
    // Without a project manager or its display there is nothing to ask, and the entries keep the
    // state they had.
    if (!FProjectManager || !FProjectManager->Display())
        return;
    IProjectDisplay *display = FProjectManager->Display();
    // Pairs each entry with the action the display is asked about. Moving to another place asks
    // for the same right as cutting, so those two entries are enabled together.
    const std::pair<const char *, TProjectAction> enabledBy[] = {
        {"Mu_ProjectNewPage", paNewPage}, {"Mu_InsertPage", paInsertPage}, {"Mu_ProjectNewChildPage", paNewChildPage},
        {"Mu_ProjectNewModule", paNewModule}, {"Mu_ProjectNewChildModule", paNewChildModule},
        {"Mu_ProjectClassifyModule", paNewClassfiyModule}, {"Mu_ProjectDelete", paDelete},
        {"Mu_ProjectClone", paClone}, {"Mu_ProjectRename", paRename}, {"Mu_ProjectCopy", paCopy},
        {"Mu_ProjectCopyTo", paCopyTo}, {"Mu_ProjectCut", paCut}, {"Mu_ProjectMoveTo", paCut},
        {"Mu_ProjectPaste", paPaste}, {"Mu_ImportFragment", paImportFragment},
        {"Mu_ProjectLockPage", paLockPage}, {"Mu_ProjectUnLockPage", paUnLockPage},
        {"Mu_ProjectUnLockAllPages", paUnlockAllPages}};
    for (const auto &[name, action] : enabledBy)
        MenuEntry(QLatin1String(name))->setEnabled(display->CanExecuteAction(action));
    MenuEntry(QStringLiteral("Mu_ProjectImportPicturePages"))->setVisible(false);
    // The two commands for a single page vanish when they do not apply, while the entries in the
    // table above stay visible and turn grey.
    MenuEntry(QStringLiteral("Mu_ProjectCloneSingle"))->setVisible(display->CanExecuteAction(paCloneSingle));
    MenuEntry(QStringLiteral("Mu_ProjectCopySingle"))->setVisible(display->CanExecuteAction(paCopySingle));
    MenuEntry(QStringLiteral("Mu_ExportFragment"))->setEnabled(true);
    // Locking is offered in team projects only. In other projects the entries disappear together
    // with their separator, whatever enabled state they received above.
    const bool team = FProjectManager->IsTeamProject();
    for (const char *name : {"Mu_ProjectLockPage", "Mu_ProjectUnLockPage", "Mu_ProjectUnLockAllPages", "Mu_Sp_LockPage"})
        MenuEntry(QLatin1String(name))->setVisible(team);
    const std::pair<const char *, const char *> shortcuts[] = {
        {"Mu_ProjectPageBack", "Alt+Left"}, {"Mu_ProjectPageForward", "Alt+Right"},
        {"Mu_ProjectNewPage", "Ctrl+Enter"}, {"Mu_ProjectNewModule", "Ctrl+Shift+Enter"},
        {"Mu_ProjectRename", "F2"}, {"Mu_ProjectClone", "Ctrl+D"}, {"Mu_ProjectDelete", "Del"},
        {"Mu_ProjectCopy", "Ctrl+C"}, {"Mu_ProjectCut", "Ctrl+X"}, {"Mu_ProjectPaste", "Ctrl+V"}};
    for (const auto &[name, keys] : shortcuts) {
        QAction *entry = MenuEntry(QLatin1String(name));
        // Shown as text only: the keys belong to the project tree.
        entry->setShortcut(QKeySequence(QLatin1String(keys)));
        // Keys such as Ctrl+C and Ctrl+D are also shortcuts of window commands. Limited to the
        // widget, these entries do not compete with them; in the window context Qt would find the
        // key ambiguous and run neither.
        entry->setShortcutContext(Qt::WidgetShortcut);
    }
}

// Adapts the community entries to the language. The two attention entries take the text of another
// command, LinkedIn for Chinese and Slack otherwise, and hold its name in the "carries" property
// so that the command behind them can be identified. The text is copied, so this has to run after
// the commands have their texts and again whenever these change.
void TFrm_Main::ApplyLanguageMenuActions()
{
    const bool chinese = LanguageManager->CurrentLocale() == mslChinese;
    TAcrossAction *carried = Action(chinese ? QStringLiteral("Act_LinkedIn") : QStringLiteral("Act_Slack"));
    Action(QStringLiteral("Act_BrimWechat"))->setVisible(chinese);
    for (const char *name : {"Mn_Attention", "Mn_Attention_Main"}) {
        QAction *entry = MenuEntry(QLatin1String(name));
        entry->setText(carried->text());
        entry->setProperty("carries", carried->objectName());
    }
}
