/*
 * Builds the strip of page commands, the search box and the area for the project tree, and keeps
 * them in step with the open project. Most buttons go through Run, which passes an action to the
 * manager's display and then asks that display again what is possible. The search, numbering and
 * bin toggles have handlers of their own, which also react when code changes the toggle. FManager
 * may be null, so each path to the project tests it first. Setting the manager only stores the
 * pointer; AfterCreateProjectAction then brings the toggles, texts and enabled states in line with
 * it.
 */
#include "FrameProjectPanel.h"

#include "FormNewTemplatePage.h"
#include "resources/UUiPictures.h"

#include "UBrimProjectTree.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxPanelListView.h"
#include "libs/vxcoms/VxSearchEdit.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A tag's swatch for its menu row: a framed colour, and for "no tag" a framed
// white crossed out, so that no row looks empty.
QIcon PageStatusSwatch(const QColor &AColour, bool ANone)
{
    QIcon icon;
    // One pixmap for each scale, 16 by 16 and 32 by 32 pixels. The ratio is set before the painter
    // opens, so the drawing below uses the same 16-unit coordinates for both.
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap swatch(QSize(16, 16) * dpr);
        swatch.setDevicePixelRatio(dpr);
        swatch.fill(Qt::transparent);
        QPainter p(&swatch);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
        p.setBrush(AColour);
        // With the half-unit offset, the 1-unit pen covers whole pixels at scale 1: the left edge
        // at 1.5 fills the column from 1 to 2 and the right edge at 14.5 the one from 14 to 15.
        const QRectF box(1.5, 1.5, 13, 13);
        p.drawRoundedRect(box, 2, 2);
        if (ANone) {
            p.setPen(QPen(QColor(0xE8, 0x5C, 0x00), 1.5));
            // Two units inside the frame's corners, from (3.5, 12.5) to (12.5, 3.5), so that the
            // stroke does not run over the rounded border.
            p.drawLine(box.bottomLeft() + QPointF(2, -2), box.topRight() + QPointF(-2, 2));
        }
        // The painter has to release the pixmap before the icon takes its copy.
        p.end();
        icon.addPixmap(swatch);
    }
    return icon;
}

} // namespace

// Takes a snapshot of the document's pages. The list is cleared before the document is tested, so
// without a project the search finds nothing instead of the previous project's pages. The entries
// hold strings rather than page pointers, so they survive a deleted page, but a renamed page keeps
// its old title here until the next call.
void TProjectSearchAdapter::Refresh(TProjectManager *AManager)
{
    FList.clear();
    TBrimDocument *doc = AManager ? AManager->Document() : nullptr;
    if (!doc)
        return;
    doc->TraverseAllPages([this](TBrimPage *APage) {
        // The ID becomes the key that OpenPage gets later, the tree path is the name shown, and
        // the title alone is the text to match.
        FList << std::make_shared<TSearchData>(APage->ID(), APage->GetTreePath(QStringLiteral("/")), APage->Title());
    });
}

// Creates the widgets before it connects them, so that no handler meets a button that does not
// exist yet. The three calls at the end use the buttons and the tag menu without testing them and
// must therefore stay last. No manager is set at this point, so they leave the buttons that depend
// on the display disabled and lay the row out for a personal project.
TFrame_ProjectPanel::TFrame_ProjectPanel(QWidget *AParent)
    : QWidget(AParent), FAdapter(std::make_shared<TProjectSearchAdapter>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolbar = new QWidget(this);
    toolbar->setAutoFillBackground(true);
    QPalette pal = toolbar->palette();
    pal.setColor(QPalette::Window, QColor(0xD9, 0xD9, 0xD9));
    toolbar->setPalette(pal);
    auto *bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    // The tools that a narrow left panel cannot show are offered behind the
    // panel's overflow button instead of being cut off.
    VxPanel1 = new TVxPanel(toolbar);
    VxPanel1->setObjectName(QStringLiteral("VxPanel1"));
    VxPanel1->setFixedHeight(24);
    // The same down chevron as the icon tags' overflow button.
    VxPanel1->SetBitmap(UiPicture(QStringLiteral("menu_down"), 12, QColor(0x59, 0x59, 0x59), 1));
    bar->addWidget(VxPanel1, 1);
    auto button = [&](bool toggle, const char *picture) {
        auto *b = new TVXSpeedButton(VxPanel1);
        b->setCheckable(toggle);
        b->setFixedSize(22, 24);
        b->SetBitmap(UiPicture(QLatin1String(picture), 16, QColor(0x59, 0x59, 0x59)));
        return b;
    };
    Btn_NewPage = button(false, "new");
    BtnNewFolder = button(false, "new_folder");
    Btn_ProjectMoveDown = button(false, "arrow_down");
    Btn_ProjectMoveUp = button(false, "arrow_up");
    Btn_Search = button(true, "search");
    Btn_ChangePageStatus = button(false, "page_status");
    Btn_Contributors = button(false, "contributors");
    Btn_Contributors->setObjectName(QStringLiteral("Btn_Contributors"));
    // A page template comes in as a page fragment.
    Btn_PageTemplate = button(false, "fragment_import");
    Btn_PageTemplate->setObjectName(QStringLiteral("Btn_PageTemplate"));
    Btn_ShowIndexTitle = button(true, "page_numbers");
    Btn_HideNode = button(true, "hide_node");
    Btn_ShowPageTrash = button(true, "trash_show");
    Btn_MindMap = button(false, "mindmap");
    Btn_MindMap->setObjectName(QStringLiteral("Btn_MindMap"));
    VxPanel1->Loaded();
    layout->addWidget(toolbar);
    FLay_Tree = new QWidget(this);
    auto *treeLayout = new QVBoxLayout(FLay_Tree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    Edt_Search = new TVxSearchEdit(FLay_Tree);
    Edt_Search->SetDropDownCount(10);
    Edt_Search->SetDropItemHeight(30);
    Edt_Search->SetDropBackgoundColor(QColor(0xF0, 0xF0, 0xF0));
    Edt_Search->SetDropSizeMode(TDropSizeMode::ddmFllowParentSize);
    // The box and the frame share this one adapter, which Refresh refills in place, so it is
    // handed over only once.
    Edt_Search->SetAdapter(FAdapter);
    Edt_Search->hide();
    treeLayout->addWidget(Edt_Search);
    layout->addWidget(FLay_Tree, 1);

    FPopup_ChangePageStatus = new QMenu(this);
    // The index in this table is cast to TBrimPageStatus below and also selects the name in
    // SetTexts. Entry 3, for example, pairs 0xFFE85C00 with msgPageTagRed. The enum, this table
    // and tagNames must keep the same order, and entry 0 is the crossed-out "no tag".
    static const QRgb colours[] = {0xFFFFFFFF, 0xFF0E98D3, 0xFF41C7D6, 0xFFE85C00, 0xFFE4BA0E, 0xFF999999};
    for (int i = 0; i < 6; ++i) {
        FPopup_ChangePageStatus->addAction(PageStatusSwatch(QColor::fromRgba(colours[i]), i == 0), QString(), this,
                                           [this, i] {
            // Run gets the address of this local, so it is valid only until that call returns.
            TBrimPageStatus status = TBrimPageStatus(i);
            if (FManager)
                Run(paChangePageStatus, &status);
        });
    }

    connect(Btn_NewPage, &QAbstractButton::clicked, this, [this] { Run(paNewPage); });
    connect(BtnNewFolder, &QAbstractButton::clicked, this, [this] { Run(paNewModule); });
    connect(Btn_ProjectMoveUp, &QAbstractButton::clicked, this, [this] { Run(paMovePrivious); });
    connect(Btn_ProjectMoveDown, &QAbstractButton::clicked, this, [this] { Run(paMoveNext); });
    connect(Btn_ChangePageStatus, &QAbstractButton::clicked, this, [this] {
        FPopup_ChangePageStatus->popup(Btn_ChangePageStatus->mapToGlobal(QPoint(0, Btn_ChangePageStatus->height())));
    });
    connect(Btn_PageTemplate, &QAbstractButton::clicked, this, [this] { NewPageFromTemplate(); });
    // This listens to clicked, not toggled, because OnPageChange and OnPageSelectedChange set the
    // check mark only to mirror the selection and must not hide or show pages. The button has
    // already flipped when the signal arrives: a click on a raised button finds it checked, so
    // show is false and the page is hidden.
    connect(Btn_HideNode, &QAbstractButton::clicked, this, [this] {
        bool show = !Btn_HideNode->isChecked();
        Run(paShowNode, &show);
        SetTexts();
    });
    // The comparison with the stored value keeps a toggle that merely repeats the document's
    // setting from marking the project as modified.
    connect(Btn_ShowIndexTitle, &QAbstractButton::toggled, this, [this](bool on) {
        TBrimDocument *doc = FManager ? FManager->Document() : nullptr;
        if (doc && doc->ProjectParam()->Params.FIsShowIndexTitle != on) {
            doc->ProjectParam()->Params.FIsShowIndexTitle = on;
            doc->SetIsModified(true);
        }
        if (FManager && FManager->Display())
            FManager->Display()->UpdatePageIndexTile();
        SetTexts();
    });
    // Reacts to toggled, so that AfterCreateProjectAction can open the box with setChecked as
    // well. The page list is read when the box opens, and the state is kept as an option for the
    // next project.
    connect(Btn_Search, &QAbstractButton::toggled, this, [this](bool on) {
        Edt_Search->setVisible(on);
        if (on) {
            FAdapter->Refresh(FManager);
            Edt_Search->setFocus();
        }
        GetAppOption()->Project.IsShowPageQuickSearch = on;
    });
    // The bin's close callback relies on this being toggled: it only releases the button, and this
    // handler then hides the bin.
    connect(Btn_ShowPageTrash, &QAbstractButton::toggled, this, [this](bool on) {
        if (ITrashDisplay *trash = FManager ? FManager->TrashDisplay() : nullptr) {
            if (on)
                trash->DisplayTrash();
            else
                trash->HideTrash();
        }
        SetTexts();
    });
    connect(Btn_Contributors, &QAbstractButton::clicked, this, [this] {
        TBrimDocument *doc = FManager ? FManager->Document() : nullptr;
        if (!doc)
            return;
        if (!doc->EnterpriseParams() || doc->EnterpriseParams()->SyncID.isEmpty()) {
            TToast::ShowToast(MessageStrs[msgEnterpriseProjectTreeCannotLockBySyncHint]);
            return;
        }
        if (OnContributors)
            OnContributors();
    });
    connect(Btn_MindMap, &QAbstractButton::clicked, this, [this] {
        if (OnMindMap)
            OnMindMap();
    });
    Edt_Search->OnSearchResult = [this](const ISearchDataPtr &AData) {
        if (AData && FManager && FManager->Display())
            FManager->Display()->OpenPage(AData->GetKey());
    };
    SetTexts();
    RefreshTools(false);
    SetButtonEnabledState();
}

void TFrame_ProjectPanel::RefreshTools(bool ATeam)
{
    // A team project offers its contributors where a personal one has the mind map.
    VxPanel1->RefreshControlList([this, ATeam](QWidget *AControl) {
        if (AControl == Btn_MindMap)
            return !ATeam;
        if (AControl == Btn_Contributors)
            return ATeam;
        return true;
    });
}

// Gives null without a manager, without a display, and also when the display is some other class
// than TBrimProjectTree, so callers must test the result.
TBrimProjectTree *TFrame_ProjectPanel::Tree() const
{
    return FManager ? dynamic_cast<TBrimProjectTree *>(FManager->Display()) : nullptr;
}

// What AData points to depends on the action: a bool for paShowNode, a TBrimPageStatus for
// paChangePageStatus, a QString for paImportTemplate. The callers pass locals, so the pointer must
// not be kept after the call. The buttons are brought up to date afterwards, since an action such
// as a move can change what is possible next.
void TFrame_ProjectPanel::Run(int AAction, void *AData)
{
    if (FManager && FManager->Display())
        FManager->Display()->ExecuteAction(TProjectAction(AAction), AData);
    SetButtonEnabledState();
}

void TFrame_ProjectPanel::NewPageFromTemplate()
{
    if (!FManager || !FManager->Display())
        return;
    QString path;
    {
        // The inner block destroys the dialog before the import starts; only the path outlives it.
        TFrm_NewTemplatePage dialog(window());
        dialog.SetProjectManager(FManager);
        if (dialog.exec() != mrOk)
            return;
        path = dialog.FilePath();
    }
    // The manager and display are tested again because exec ran an event loop, in which the
    // project may have changed.
    if (!path.isEmpty() && FManager && FManager->Display())
        Run(paImportTemplate, &path);
}

// Also called after a toggle changes, because the hints of the hide, bin and numbering buttons
// depend on their check marks. It must run after the check marks are set, or those hints describe
// the previous state.
void TFrame_ProjectPanel::SetTexts()
{
    // The hint also labels the tool in the overflow list.
    auto hint = [](TVXSpeedButton *b, const QString &text) {
        b->setToolTip(text);
        b->setProperty("TagString", text);
    };
    Edt_Search->SetPromptText(MessageStrs[msgSearch]);
    static const TBrimMessageID tagNames[] = {msgPageTagNone,   msgPageTagBlue,   msgPageTagGreen,
                                              msgPageTagRed,    msgPageTagYellow, msgPageTagGray};
    const QList<QAction *> tags = FPopup_ChangePageStatus->actions();
    for (int i = 0; i < tags.size() && i < int(std::size(tagNames)); ++i)
        tags[i]->setText(MessageStrs[tagNames[i]]);
    hint(Btn_Search, MessageStrs[msgSearch]);
    hint(Btn_NewPage, MessageStrs[msgProjectNewPage] + QStringLiteral("(Ctrl+Enter)"));
    hint(BtnNewFolder, MessageStrs[msgProjectNewModule] + QStringLiteral("(Shift+Ctrl+Enter)"));
    hint(Btn_ChangePageStatus, MessageStrs[msgProjectPageTag]);
    hint(Btn_PageTemplate, MessageStrs[msgTemplateNewPage]);
    // The hint names what the next click does, not the current state: a checked button stands for
    // a hidden page and therefore offers to show it.
    hint(Btn_HideNode, MessageStrs[Btn_HideNode->isChecked() ? msgProjectPageClickToShow : msgProjectPageClickToHide]);
    hint(Btn_ProjectMoveUp, MessageStrs[msgProjectMoveUp]);
    hint(Btn_ProjectMoveDown, MessageStrs[msgProjectMoveDown]);
    hint(Btn_ShowPageTrash,
         MessageStrs[Btn_ShowPageTrash->isChecked() ? msgProjectHidePageTrash : msgProjectShowPageTrash]);
    hint(Btn_ShowIndexTitle,
         MessageStrs[Btn_ShowIndexTitle->isChecked() ? msgProjectPageHideNumber : msgProjectPageShowNumber]);
    hint(Btn_MindMap, MessageStrs[msgMindMapEntrance]);
    hint(Btn_Contributors, MessageStrs[msgEnterpriseProjectContributors]);
}

// Without a display, can answers false for every action, so a closed project disables these
// buttons. The display answers for the current selection, hence the call after each action.
void TFrame_ProjectPanel::SetButtonEnabledState()
{
    IProjectDisplay *display = FManager ? FManager->Display() : nullptr;
    auto can = [display](TProjectAction a) { return display && display->CanExecuteAction(a); };
    Btn_NewPage->setEnabled(can(paNewPage));
    BtnNewFolder->setEnabled(can(paNewModule));
    Btn_ProjectMoveUp->setEnabled(can(paMovePrivious));
    Btn_ProjectMoveDown->setEnabled(can(paMoveNext));
    Btn_ChangePageStatus->setEnabled(can(paChangePageStatus));
    Btn_HideNode->setEnabled(can(paChangePageStatus));
    TBrimDocument *doc = FManager ? FManager->Document() : nullptr;
    const TBrimPlatform platform = doc ? doc->ProjectParam()->Params.BrimPlatform : MtBlank;
    // Templates need a mobile or pad project in addition to the display's consent. Without a
    // document the platform is MtBlank, which fails this test.
    Btn_PageTemplate->setEnabled(can(paImportFragment) && (platform == MtMobile || platform == MtPad));
    // Calling an empty std::function throws, so the callback is tested before it is asked.
    Btn_MindMap->setEnabled(CanMindMap && CanMindMap());
}

// Brings the toggles in line with a newly opened project. The texts and enabled states come last
// because they read the check marks and the manager.
void TFrame_ProjectPanel::AfterCreateProjectAction()
{
    Btn_Search->setChecked(GetAppOption()->Project.IsShowPageQuickSearch);
    IProjectDisplay *display = FManager ? FManager->Display() : nullptr;
    Btn_HideNode->setChecked(display && !display->CanExecuteAction(paShowNode));
    if (FManager && FManager->Document()) {
        // The value comes from the document, so the toggled handler need not run and renumber the
        // tree. Its hint update is skipped too, which the SetTexts call below makes up for.
        QSignalBlocker block(Btn_ShowIndexTitle);
        Btn_ShowIndexTitle->setChecked(FManager->Document()->ProjectParam()->Params.FIsShowIndexTitle);
    }
    // The bin's close button releases the toggle, which hides the bin.
    if (ITrashDisplay *trash = FManager ? FManager->TrashDisplay() : nullptr)
        trash->RegisterCloseCallback([this] { Btn_ShowPageTrash->setChecked(false); });
    // A new project starts with its bin closed. If the toggle was down, this runs the handler that
    // hides the bin.
    Btn_ShowPageTrash->setChecked(false);
    RefreshTools(FManager && FManager->IsTeamProject());
    SetTexts();
    SetButtonEnabledState();
}

// Unlike AfterCreateProjectAction, this keeps the bin's toggle as the user left it. An unchanged
// toggle emits no signal, so the new bin has to be shown or hidden directly.
void TFrame_ProjectPanel::AfterProjectReload()
{
    // The bin was made anew: its close button releases the toggle again, and
    // it shows when the toggle is down.
    if (ITrashDisplay *trash = FManager ? FManager->TrashDisplay() : nullptr) {
        trash->RegisterCloseCallback([this] { Btn_ShowPageTrash->setChecked(false); });
        if (Btn_ShowPageTrash->isChecked())
            trash->DisplayTrash();
        else
            trash->HideTrash();
    }
    SetButtonEnabledState();
}

void TFrame_ProjectPanel::OnPageChange(TBrimAbstractNode *ANode)
{
    if (!ANode)
        return;
    if (ANode->IsRootNode()) {
        Btn_HideNode->setEnabled(false);
        Btn_HideNode->setChecked(false);
    } else {
        Btn_HideNode->setChecked(!ANode->IsShowNode());
    }
    SetTexts();
}

void TFrame_ProjectPanel::OnPageSelectedChange(const QList<TBrimAbstractNode *> &APages)
{
    // Besides saving work, this guards the test below: none_of is true for an empty list and would
    // check the button.
    if (APages.isEmpty())
        return;
    // Checked only if all selected pages are hidden. With two hidden pages and one shown it stays
    // up, so the next click hides, and only the click after that shows.
    Btn_HideNode->setChecked(std::none_of(APages.cbegin(), APages.cend(), [](TBrimAbstractNode *n) { return n->IsShowNode(); }));
    SetTexts();
}

void TFrame_ProjectPanel::PagePrevious()
{
    if (TBrimProjectTree *tree = Tree(); tree && tree->PageNavigation()->CanPrevious())
        tree->OpenPreviousPage();
}

void TFrame_ProjectPanel::PageNext()
{
    if (TBrimProjectTree *tree = Tree(); tree && tree->PageNavigation()->CanNext())
        tree->OpenNextPage();
}
