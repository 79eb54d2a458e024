/*
 * Lets the user pick a page template that suits the open project and leaves the path of its local
 * file in FFilePath before closing with mrOk. Setting the project fills the categories, choosing a
 * category fills the cards, and a search refills the cards by title. The first show also asks the
 * server for the page list and rebuilds everything when the reply arrives. OK either closes at
 * once with a file already on disk or downloads it first. Server callbacks hold a guarded pointer,
 * because they may run after the dialog has been deleted.
 */
#include "FormNewTemplatePage.h"

#include "UBrimProjectTemplate.h"
#include "dialogs/UAlert.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_NewTemplatePage::TFrm_NewTemplatePage(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_NewTemplatePage"));
    // Escape is the only dialog key requested. Return is used inside the form to start a search
    // from Edt_Search.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetTitle(MessageStrs[msgTemplateNewPage]);
    SetFormSize(1010, 640);

    QVBoxLayout *root = nullptr;
    Lay_Background = NewTemplateDialogBody(ClientArea(), &root);
    root->setContentsMargins(20, 12, 20, 12);

    auto *top = new QHBoxLayout;
    Txt_Category = new QLabel(MessageStrs[msgTemplateCategory], Lay_Background);
    Cmb_Category = new QComboBox(Lay_Background);
    Cmb_Category->setObjectName(QStringLiteral("Cmb_Category"));
    Cmb_Category->setMinimumWidth(200);
    Edt_Search = new QLineEdit(Lay_Background);
    Edt_Search->setObjectName(QStringLiteral("Edt_Search"));
    Edt_Search->setFixedWidth(240);
    // A hint laid over the edit as its child. It ignores the mouse so that a click on it still
    // lands in the edit.
    Lab_Prompt = new QLabel(MessageStrs[msgTemplateSearch], Edt_Search);
    Lab_Prompt->setObjectName(QStringLiteral("Lab_Prompt"));
    Lab_Prompt->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_Prompt->setStyleSheet(QStringLiteral("color: #999999;"));
    Lab_Prompt->move(6, 4);
    Btn_Search = new QPushButton(MessageStrs[msgTemplateSearch], Lay_Background);
    Btn_Search->setObjectName(QStringLiteral("Btn_Search"));
    top->addWidget(Txt_Category);
    top->addWidget(Cmb_Category);
    top->addStretch(1);
    top->addWidget(Edt_Search);
    top->addWidget(Btn_Search);
    root->addLayout(top);

    Rect_List = new QFrame(Lay_Background);
    Rect_List->setObjectName(QStringLiteral("Rect_List"));
    Rect_List->setStyleSheet(QStringLiteral("#Rect_List { border: 1px solid #B9B9B9; }"));
    auto *listLayout = new QVBoxLayout(Rect_List);
    listLayout->setContentsMargins(1, 1, 1, 1);
    Lst_Template = new QListWidget(Rect_List);
    Lst_Template->setObjectName(QStringLiteral("Lst_Template"));
    Lst_Template->setViewMode(QListView::IconMode);
    Lst_Template->setResizeMode(QListView::Adjust);
    // Static movement keeps the user from dragging cards around in icon mode.
    Lst_Template->setMovement(QListView::Static);
    Lst_Template->setSpacing(6);
    Lst_Template->setUniformItemSizes(true);
    Lst_Template->setStyleSheet(QStringLiteral("QListWidget::item:selected { background: #BEEDF3; }"));
    Txt_NoTemplate = new QLabel(MessageStrs[msgTemplateNoTemplateHint], Rect_List);
    Txt_NoTemplate->setObjectName(QStringLiteral("Txt_NoTemplate"));
    Txt_NoTemplate->setAlignment(Qt::AlignCenter);
    Txt_NoTemplate->hide();
    listLayout->addWidget(Lst_Template, 1);
    listLayout->addWidget(Txt_NoTemplate);
    root->addWidget(Rect_List, 1);

    auto *bottom = new QHBoxLayout;
    AniIndicator_Progress = NewTemplateDownloadIndicator(Lay_Background);
    AniIndicator_Progress->setEnabled(false);
    Btn_OK = new QPushButton(MessageStrs[msgOK], Lay_Background);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setEnabled(false);
    Btn_Cancel = new QPushButton(MessageStrs[msgCancel], Lay_Background);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    bottom->addWidget(AniIndicator_Progress);
    bottom->addStretch(1);
    bottom->addWidget(Btn_OK);
    bottom->addWidget(Btn_Cancel);
    root->addLayout(bottom);

    FTemplateZoomer = new TFrame_TemplateZoomer(this);
    FTemplateZoomer->FollowList(Lst_Template, [this](int ARow) { return TemplateOfRow(ARow); });

    // Filling the combo changes its index several times. FFilling mutes those changes, and
    // RefreshCategories then calls CategoryChanged once itself.
    connect(Cmb_Category, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            CategoryChanged();
    });
    connect(Edt_Search, &QLineEdit::textChanged, this, [this] { SearchTextChanged(); });
    // Goes through the button so that Return obeys the same rule as a click: no search while the
    // text is blank.
    connect(Edt_Search, &QLineEdit::returnPressed, this, [this] {
        if (Btn_Search->isEnabled())
            Btn_Search->click();
    });
    connect(Btn_Search, &QPushButton::clicked, this, [this] { RefreshTemplates(true, Edt_Search->text().trimmed()); });
    connect(Lst_Template, &QListWidget::currentRowChanged, this,
            [this](int ARow) { Btn_OK->setEnabled(ARow >= 0 && TemplateOfRow(ARow)); });
    connect(Lst_Template, &QListWidget::itemDoubleClicked, this, [this] {
        if (Btn_OK->isEnabled())
            Btn_OK->click();
    });
    connect(Btn_OK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(this, &QDialog::finished, this, [] {
        // The next opening fetches the list again from its first page.
        if (TTemplateManager::HasInstance())
            TTemplateManager::I().CleanPageTemplateInfo();
    });
    Btn_Search->setEnabled(false);
}

TFrm_NewTemplatePage::~TFrm_NewTemplatePage() = default;

// Decides whether a card is listed. Platform and version must always fit, while the width counts
// only for mobile and pad projects. A non-empty search then replaces the category test: searching
// "log" finds a page titled "Login" in whatever category it belongs to.
bool TFrm_NewTemplatePage::MatchTemplate(const TAbstractTemplate &ATemplate, TBrimPlatform APlatform, int AWidth,
                                         int AFuncID, const QString &ASearch)
{
    // The cast gives null for a template that is not a page template, which rules it out.
    const auto *page = dynamic_cast<const TPageTemplate *>(&ATemplate);
    if (!page || ATemplate.TemplatePlatform != APlatform || !TTemplateSyncManager::TemplateVersionsFit(ATemplate))
        return false;
    if ((APlatform == MtMobile || APlatform == MtPad) && ATemplate.TemplateWidth != AWidth)
        return false;
    if (!ASearch.isEmpty())
        return ATemplate.Title.toLower().contains(ASearch.toLower());
    // -2 stands for all categories, the value RefreshCategories gives the first combo entry.
    return AFuncID == -2 || page->FuncID == AFuncID;
}

void TFrm_NewTemplatePage::SetProjectManager(TProjectManager *AManager)
{
    FProjectManager = AManager;
    RefreshCategories();
}

namespace {
// The open project's platform and page width.
std::pair<TBrimPlatform, int> NewTemplatePageProject(TProjectManager *AManager)
{
    TBrimDocument *doc = AManager ? AManager->Document() : nullptr;
    // Without an open document the platform is MtBlank. The width of -1 is then never compared,
    // since MatchTemplate checks widths only for mobile and pad.
    if (!doc)
        return {MtBlank, -1};
    const TBrimProjectParams &params = doc->ProjectParam()->Params;
    return {params.BrimPlatform, params.FDefaultPageSize.width()};
}
} // namespace

// Uses an empty search so that the category test applies, and stops at the first match. It keeps
// categories with nothing to offer out of the combo.
bool TFrm_NewTemplatePage::CategoryHasTemplates(int AFuncID) const
{
    const auto [platform, width] = NewTemplatePageProject(FProjectManager);
    for (const auto &t : TTemplateManager::I().TemplateList())
        if (MatchTemplate(*t, platform, width, AFuncID, QString()))
            return true;
    return false;
}

void TFrm_NewTemplatePage::RefreshCategories()
{
    // Any earlier result is dropped, so a path left from a previous choice cannot be taken for the
    // new one.
    FFilePath.clear();
    FFuncID = -2;
    {
        FFilling = true;
        Cmb_Category->clear();
        Cmb_Category->addItem(MessageStrs[msgTemplateCategoryAll], -2);
        for (const TTemplateTypeIDItem &c : TTemplateManager::I().PageFunctionList())
            if (CategoryHasTemplates(c.ID))
                Cmb_Category->addItem(c.TypeTitle, c.ID);
        // A remembered category with no fitting template was not added, so findData returns -1 and
        // the first entry, all categories, is chosen instead.
        const int remembered = Cmb_Category->findData(GetAppOption()->Template.PageCategoryID);
        Cmb_Category->setCurrentIndex(remembered >= 0 ? remembered : 0);
        FFilling = false;
    }
    // Called directly because index changes were muted during the fill; this loads the cards for
    // the entry just selected.
    CategoryChanged();
    Edt_Search->clear();
    Btn_Search->setEnabled(false);
}

void TFrm_NewTemplatePage::CategoryChanged()
{
    // The ID is looked up from the title shown, not from the item's data, so category titles have
    // to be distinct.
    FFuncID = TTemplateManager::I().GetTemplateTypeIDByTitle(tcPage, Cmb_Category->currentText());
    {
        // Blocked so that clearing the text does not run SearchTextChanged; the hint and the
        // button are set by hand below.
        const QSignalBlocker block(Edt_Search);
        Edt_Search->clear();
    }
    Lab_Prompt->show();
    Btn_Search->setEnabled(false);
    RefreshTemplates(true, QString());
}

void TFrm_NewTemplatePage::RefreshTemplates(bool AClear, const QString &ASearch)
{
    if (AClear)
        Lst_Template->clear();
    // The zoomer lets go of its source because the cards it was following may just have been
    // deleted.
    FTemplateZoomer->SetSource(nullptr);
    const auto [platform, width] = NewTemplatePageProject(FProjectManager);
    // AddTemplateCards adds a card for each template the filter accepts, and its result tells
    // whether there were any. The platform and width are captured by name with initialisers
    // because C++17 does not let a lambda capture structured bindings directly.
    const bool any = AddTemplateCards(Lst_Template, [&, platform = platform, width = width](const TAbstractTemplate &t) {
                         return MatchTemplate(t, platform, width, FFuncID, ASearch);
                     }) > 0;
    Txt_NoTemplate->setVisible(!any);
    Btn_OK->setEnabled(any);
}

TTemplateListItem *TFrm_NewTemplatePage::ItemOfRow(int ARow) const
{
    // item() returns null for a row outside the list, so a row of -1 gives no card and
    // TemplateOfRow gives null.
    QListWidgetItem *row = Lst_Template->item(ARow);
    return row ? qobject_cast<TTemplateListItem *>(Lst_Template->itemWidget(row)) : nullptr;
}

const TAbstractTemplate *TFrm_NewTemplatePage::TemplateOfRow(int ARow) const
{
    const TTemplateListItem *item = ItemOfRow(ARow);
    return item ? item->Template() : nullptr;
}

void TFrm_NewTemplatePage::SearchTextChanged()
{
    // The button looks at the trimmed text and the hint at the raw text. Three spaces therefore
    // hide the hint but leave the button disabled.
    const bool has = !Edt_Search->text().trimmed().isEmpty();
    Lab_Prompt->setVisible(Edt_Search->text().isEmpty());
    Btn_Search->setEnabled(has);
}

void TFrm_NewTemplatePage::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // The list is requested once per dialog object; hiding and showing it again does not repeat
    // the request.
    if (!FRequested) {
        FRequested = true;
        DoGetPageList();
    }
}

void TFrm_NewTemplatePage::DoGetPageList()
{
    const QPointer<TFrm_NewTemplatePage> self(this);
    TTemplateManager::I().GetPageListFromServer(this, [self] {
        if (!self)
            return;
        // Rebuilds the categories from the reply, which also clears any search text typed while
        // waiting.
        self->RefreshCategories();
        self->RefreshTemplates(true, QString());
    });
}

void TFrm_NewTemplatePage::SetBusy(bool ABusy)
{
    Rect_List->setEnabled(!ABusy);
    AniIndicator_Progress->setVisible(ABusy);
    AniIndicator_Progress->setEnabled(ABusy);
}

void TFrm_NewTemplatePage::OkClick()
{
    const int row = Lst_Template->currentRow();
    const TAbstractTemplate *t = TemplateOfRow(row);
    // RefreshTemplates enables OK whenever there are cards, even with no current row, so the click
    // can arrive without a template.
    if (!t)
        return;
    // Saved before the download starts, so the category is remembered even if the download fails.
    GetAppOption()->Template.PageCategoryID = FFuncID;
    GetAppOption()->Save();
    // A template that is already on disk needs no callback: the path is set first, then the dialog
    // closes.
    if (t->IsDownload()) {
        FFilePath = t->LocalFilePath();
        done(mrOk);
        return;
    }
    SetBusy(true);
    const QPointer<TFrm_NewTemplatePage> self(this);
    TTemplateManager::I().DownloadTemplateFile(
        this, *t,
        [self](const QString &APath) {
            if (!self)
                return;
            self->SetBusy(false);
            self->Lay_Background->setEnabled(true);
            // An empty path means no file was obtained. The dialog then stays open with its
            // controls enabled again, and the user can try once more or choose another card.
            if (!APath.isEmpty()) {
                self->FFilePath = APath;
                self->done(mrOk);
            }
        },
        [self, row](int APercent) {
            if (!self)
                return;
            // The first progress report disables the whole body, and the completion callback above
            // enables it again.
            if (self->Lay_Background->isEnabled())
                self->Lay_Background->setEnabled(false);
            // The row number is kept instead of a card pointer, and the card is looked up on each
            // report, so a card that no longer exists is skipped.
            if (TTemplateListItem *item = self->ItemOfRow(row))
                item->SetProcess(APercent);
        });
}
