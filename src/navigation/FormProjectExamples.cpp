/*
 * Lets the user choose a sample project by platform, page size and category, and keeps the path of
 * its local file for the caller. The choices form a chain: a platform fills the page sizes, a page
 * size decides which categories have examples, and the category decides which cards are listed.
 * MatchExample is the one test behind both the categories and the cards. FFilling mutes the combo
 * box handlers while code refills them, so each step calls the next one itself. OpenClick ends the
 * dialog at once for a template that is already here, or after its download otherwise.
 */
#include "FormProjectExamples.h"

#include "UBrimPlatformTiles.h"
#include "UBrimProjectTemplate.h"
#include "dialogs/UAlert.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One choice of page size: the text is only shown, while the two numbers are what MatchExample
// compares, so both must be kept in step.
struct TExampleSize
{
    const char *Text;
    int Width;
    int Height;
};

// The first row of each table is the one SelectPlatform preselects. A template must have exactly
// one of these sizes to be reachable, as the comparison allows no tolerance.
const TExampleSize KExampleMobileSizes[] = {{"iPhone 6, 6S, 7 | 375 x 667", 375, 667},
                                            {"iPhone 6+, 6S+, 7+ | 414 x 736", 414, 736},
                                            {"iPhone 5, 5S, 5C, SE | 320 x 568", 320, 568},
                                            {"Android | 360 x 640", 360, 640}};
const TExampleSize KExamplePadSizes[] = {{"iPad Mini, Air | 768 x 1024", 768, 1024},
                                         {"iPad Pro | 1024  x 1366", 1024, 1366},
                                         {"Tablet | 800 x 1280", 800, 1280}};

// A device outline for a platform tile.
QImage ExamplePlatformPicture(TBrimPlatform APlatform)
{
    // Starts from a transparent picture, because a new QImage holds undefined pixels and the
    // tile's background should show through.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 3));
    switch (APlatform) {
    case MtMobile:
        p.drawRoundedRect(QRectF(20, 6, 24, 52), 4, 4);
        p.drawPoint(QPointF(32, 52));
        break;
    case MtPad:
        p.drawRoundedRect(QRectF(12, 6, 40, 52), 4, 4);
        p.drawPoint(QPointF(32, 52));
        break;
    case MtWeb:
        p.drawRect(QRectF(6, 10, 52, 40));
        p.drawLine(QPointF(6, 20), QPointF(58, 20));
        break;
    // The remaining platforms get a monitor: a screen, a stand and a foot.
    default:
        p.drawRect(QRectF(8, 8, 48, 34));
        p.drawLine(QPointF(32, 42), QPointF(32, 52));
        p.drawLine(QPointF(20, 54), QPointF(44, 54));
        break;
    }
    return image;
}

QString ExamplePlatformText(TBrimPlatform APlatform)
{
    try {
        return GetEnumNameStr(APlatform);
    } catch (const std::exception &) {
        // Used when the enum has no display text. The first two characters are cut off, which
        // would turn a name such as "MtWeb" into "Web".
        return TemplatePlatformName(APlatform).mid(2);
    }
}

} // namespace

TFrm_ProjectExamples::TFrm_ProjectExamples(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_ProjectExamples"));
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes{TDialogShortKeyType::StEscape}, false);
    SetTitle(MessageStrs[msgStartupOpenProjectFromExamples]);
    SetFormSize(1010, 680);
    auto *root = new QVBoxLayout(ClientArea());
    root->setContentsMargins(20, 10, 20, 10);

    auto *platformRow = new QHBoxLayout;
    platformRow->addWidget(new QLabel(MessageStrs[msgTemplatePlatform], ClientArea()));
    Rect_Platform = new QFrame(ClientArea());
    Rect_Platform->setObjectName(QStringLiteral("Rect_Platform"));
    // Room for the four tiles that CreatePlatformTiles puts side by side, 100 wide each; a further
    // platform needs a wider frame.
    Rect_Platform->setFixedSize(4 * 100, 100);
    platformRow->addWidget(Rect_Platform);
    platformRow->addStretch(1);
    root->addLayout(platformRow);

    auto *choices = new QHBoxLayout;
    Lay_Size = new QWidget(ClientArea());
    Lay_Size->setObjectName(QStringLiteral("Lay_Size"));
    auto *sizeRow = new QHBoxLayout(Lay_Size);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->addWidget(new QLabel(MessageStrs[msgNewProjectPageSize], Lay_Size));
    Cmb_PageSize = new QComboBox(Lay_Size);
    Cmb_PageSize->setObjectName(QStringLiteral("Cmb_PageSize"));
    Cmb_PageSize->setMinimumWidth(240);
    sizeRow->addWidget(Cmb_PageSize);
    choices->addWidget(Lay_Size);
    choices->addWidget(new QLabel(MessageStrs[msgTemplateCategory], ClientArea()));
    Cmb_Category = new QComboBox(ClientArea());
    Cmb_Category->setObjectName(QStringLiteral("Cmb_Category"));
    Cmb_Category->setMinimumWidth(200);
    choices->addWidget(Cmb_Category);
    choices->addStretch(1);
    root->addLayout(choices);

    Rect_List = new QFrame(ClientArea());
    Rect_List->setObjectName(QStringLiteral("Rect_List"));
    Rect_List->setStyleSheet(QStringLiteral("#Rect_List { border: 1px solid #B9B9B9; }"));
    auto *listLayout = new QVBoxLayout(Rect_List);
    listLayout->setContentsMargins(1, 1, 1, 1);
    Lst_Template = new QListWidget(Rect_List);
    Lst_Template->setObjectName(QStringLiteral("Lst_Template"));
    Lst_Template->setViewMode(QListView::IconMode);
    Lst_Template->setResizeMode(QListView::Adjust);
    Lst_Template->setMovement(QListView::Static);
    Lst_Template->setSpacing(6);
    // Context menu events of a list arrive at its viewport and not at the list itself, so the
    // filter has to sit there.
    Lst_Template->viewport()->installEventFilter(this);
    Lst_Template->setContextMenuPolicy(Qt::DefaultContextMenu);
    Lst_Template->setStyleSheet(QStringLiteral("QListWidget::item:selected { background: #BEEDF3; }"));
    Txt_NoExample = new QLabel(MessageStrs[msgTemplateNoSampleHint], Rect_List);
    Txt_NoExample->setObjectName(QStringLiteral("Txt_NoExample"));
    Txt_NoExample->setAlignment(Qt::AlignCenter);
    Txt_NoExample->hide();
    listLayout->addWidget(Lst_Template, 1);
    listLayout->addWidget(Txt_NoExample);
    root->addWidget(Rect_List, 1);

    auto *bottom = new QHBoxLayout;
    AniIndicator_Progress = NewTemplateDownloadIndicator(ClientArea());
    AniIndicator_Progress->setEnabled(false);
    Btn_OK = new QPushButton(MessageStrs[msgTemplateOpen], ClientArea());
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Cancel = new QPushButton(MessageStrs[msgCancel], ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    bottom->addWidget(AniIndicator_Progress);
    bottom->addStretch(1);
    bottom->addWidget(Btn_OK);
    bottom->addWidget(Btn_Cancel);
    root->addLayout(bottom);

    Pop_Template = new QMenu(this);
    Mu_Open = Pop_Template->addAction(MessageStrs[msgTemplateOpen]);
    Mu_View = Pop_Template->addAction(MessageStrs[msgTemplatePreview]);
    connect(Mu_Open, &QAction::triggered, this, [this] { OpenClick(); });
    connect(Mu_View, &QAction::triggered, this, [this] {
        const TAbstractTemplate *t = TemplateOfRow(Lst_Template->currentRow());
        // Only web pages: the address comes from the service.
        if (t && TTemplateSyncManager::IsWebAddress(t->ViewURL))
            OpenURL(t->ViewURL.trimmed());
    });

    // Must exist before the lists are filled at the end of the constructor, since RefreshExamples
    // clears its source without a null check.
    FTemplateZoomer = new TFrame_TemplateZoomer(this);
    // The zoomer gets a lookup by row and not a fixed list, so it keeps working after the cards
    // have been rebuilt.
    FTemplateZoomer->FollowList(Lst_Template, [this](int ARow) { return TemplateOfRow(ARow); });
    // QComboBox sends this signal for changes made by code too; without the FFilling check, every
    // refill would start the chain again halfway through.
    connect(Cmb_PageSize, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            PageSizeChanged();
    });
    connect(Cmb_Category, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            CategoryChanged();
    });
    // Clearing the list also ends up here, with row -1, which disables the button.
    connect(Lst_Template, &QListWidget::currentRowChanged, this, [this](int ARow) {
        Btn_OK->setEnabled(ARow >= 0 && TemplateOfRow(ARow));
        UpdatePopup();
    });
    connect(Lst_Template, &QListWidget::itemDoubleClicked, this, [this] { OpenClick(); });
    connect(Btn_OK, &QPushButton::clicked, this, [this] { OpenClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    CreatePlatformTiles();
    // Fills the dialog from the templates the manager already has; the server's list is asked for
    // later, on the first show.
    RefreshCategories();
    RefreshExamples();
}

TFrm_ProjectExamples::~TFrm_ProjectExamples() = default;

// Tells whether a template is a sample for this platform, in this category (-2 accepts all), that
// fits the program's version check. For mobile and pad the size must be equal too: with 375 x 667
// chosen, a template of 375 x 667 is listed and one of 414 x 736 isn't.
bool TFrm_ProjectExamples::MatchExample(const TAbstractTemplate &ATemplate, TBrimPlatform APlatform, int ACategoryID,
                                        int AWidth, int AHeight)
{
    // The category is a field of TSampleTemplate only, so the cast comes first; a template of
    // another class gives null and is refused.
    const auto *sample = dynamic_cast<const TSampleTemplate *>(&ATemplate);
    if (!sample || ATemplate.TemplateType() != ttSampleTemplate || ATemplate.TemplatePlatform != APlatform)
        return false;
    if (ACategoryID != -2 && sample->CategoryID != ACategoryID)
        return false;
    if (!TTemplateSyncManager::TemplateVersionsFit(ATemplate))
        return false;
    // Web and desktop examples have no size choice, so for them the width and height passed in are
    // ignored.
    if (APlatform == MtMobile || APlatform == MtPad)
        return ATemplate.TemplateWidth == AWidth && ATemplate.TemplateHeight == AHeight;
    return true;
}

void TFrm_ProjectExamples::CreatePlatformTiles()
{
    FPlatformGroup = std::make_unique<TPlatformItemGroup>();
    FPlatformGroup->SetContent(Rect_Platform);
    int column = 0;
    // The position of a tile is turned straight into a TBrimPlatform by PlatformChanged, so this
    // order must follow the values of that enum.
    for (TBrimPlatform p : {MtMobile, MtPad, MtWeb, MtDesktop})
        FPlatformGroup->AddItem(ExamplePlatformPicture(p), ExamplePlatformText(p), 0, column++);
    FPlatformGroup->RefreshContent(85);
    // Set before the first selection, so that a change reported by SetSelectedIndex reaches
    // PlatformChanged.
    FPlatformGroup->OnSelectedChange = [this](TPlatformItemGroup *, int ANew, int AOld) { PlatformChanged(ANew, AOld); };
    FPlatformGroup->SetSelectedIndex(0);
}

void TFrm_ProjectExamples::PlatformChanged(int ANew, int AOld)
{
    // An index below 0 means that no tile is selected; the former platform then stays in force.
    Q_UNUSED(AOld)
    if (ANew < 0)
        return;
    SelectPlatform(TBrimPlatform(ANew));
}

// Replaces the page sizes with those of the platform and then runs PageSizeChanged once by hand,
// as the combo box signals are muted meanwhile.
void TFrm_ProjectExamples::SelectPlatform(TBrimPlatform APlatform)
{
    FPlatform = APlatform;
    FFilling = true;
    Cmb_PageSize->clear();
    if (APlatform == MtMobile)
        for (const TExampleSize &s : KExampleMobileSizes)
            Cmb_PageSize->addItem(QLatin1String(s.Text), QSize(s.Width, s.Height));
    else if (APlatform == MtPad)
        for (const TExampleSize &s : KExamplePadSizes)
            Cmb_PageSize->addItem(QLatin1String(s.Text), QSize(s.Width, s.Height));
    // Web and desktop add no sizes, so the box is empty and its index is -1; its whole row is
    // hidden below.
    Cmb_PageSize->setCurrentIndex(Cmb_PageSize->count() > 0 ? 0 : -1);
    FFilling = false;
    Lay_Size->setVisible(APlatform == MtMobile || APlatform == MtPad);
    PageSizeChanged();
}

void TFrm_ProjectExamples::PageSizeChanged()
{
    if (FPlatform == MtMobile || FPlatform == MtPad) {
        // Each item carries its size as data, so the shown text is never parsed.
        const QSize size = Cmb_PageSize->currentData().toSize();
        FWidth = size.width();
        FHeight = size.height();
    } else {
        // Just a definite value in place of the last phone or tablet size; MatchExample doesn't
        // compare sizes for these platforms.
        FWidth = 1024;
        FHeight = 768;
    }
    RefreshCategories();
    RefreshExamples();
}

// Asks for a given category and not for FCategoryID, so RefreshCategories can test each one
// without changing the selection. It stops at the first match.
bool TFrm_ProjectExamples::CategoryHasExamples(int ACategoryID) const
{
    for (const auto &t : TTemplateManager::I().TemplateList())
        if (MatchExample(*t, FPlatform, ACategoryID, FWidth, FHeight))
            return true;
    return false;
}

// Rebuilds the categories so that each one offered has at least one example for the current
// platform and size. The choice goes back to "all" every time, as the former category may no
// longer be in the list.
void TFrm_ProjectExamples::RefreshCategories()
{
    FCategoryID = -2;
    FFilling = true;
    Cmb_Category->clear();
    Cmb_Category->addItem(MessageStrs[msgTemplateCategoryAll], -2);
    for (const TTemplateTypeIDItem &c : TTemplateManager::I().SampleCategoryList())
        if (CategoryHasExamples(c.ID))
            Cmb_Category->addItem(c.TypeTitle, c.ID);
    Cmb_Category->setCurrentIndex(0);
    FFilling = false;
    // The signal was muted during the refill, so the new choice is applied by hand; this also
    // rebuilds the cards.
    CategoryChanged();
}

void TFrm_ProjectExamples::CategoryChanged()
{
    // The ID is looked up from the shown title, so the titles in the box must be the ones the
    // template manager knows.
    FCategoryID = TTemplateManager::I().GetTemplateTypeIDByTitle(tcSample, Cmb_Category->currentText());
    RefreshExamples();
}

void TFrm_ProjectExamples::RefreshExamples()
{
    Lst_Template->clear();
    // The cards have just been removed, so the zoomer must not go on showing the template of one
    // of them.
    FTemplateZoomer->SetSource(nullptr);
    // AddTemplateCards answers how many cards it added; with 0 the hint takes over and the button
    // is disabled.
    const bool any = AddTemplateCards(Lst_Template, [&](const TAbstractTemplate &t) {
                         return MatchExample(t, FPlatform, FCategoryID, FWidth, FHeight);
                     }) > 0;
    Txt_NoExample->setVisible(!any);
    Btn_OK->setEnabled(any);
    UpdatePopup();
}

// Answers null for a row that doesn't exist, -1 included, and for a row without a card, so callers
// can pass currentRow() unchecked but must test the result.
const TAbstractTemplate *TFrm_ProjectExamples::TemplateOfRow(int ARow) const
{
    QListWidgetItem *row = Lst_Template->item(ARow);
    auto *item = row ? qobject_cast<TTemplateListItem *>(Lst_Template->itemWidget(row)) : nullptr;
    return item ? item->Template() : nullptr;
}

void TFrm_ProjectExamples::UpdatePopup()
{
    const TAbstractTemplate *t = TemplateOfRow(Lst_Template->currentRow());
    Mu_Open->setEnabled(t != nullptr);
    // The entry reads "Download" only for a real template whose file isn't here yet. With no
    // selection, an empty template or a file already present it reads "Open".
    Mu_Open->setText(MessageStrs[!t || t->IsEmpty || t->IsDownload() ? msgTemplateOpen : msgTemplateDownload]);
    // Hidden when there is no address at all; whether it is a web address is tested again when the
    // entry is chosen.
    Mu_View->setVisible(t && !t->ViewURL.trimmed().isEmpty());
}

void TFrm_ProjectExamples::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    FPlatformGroup->RefreshContent(85);
    // The server is asked once in the life of the dialog, however often it is shown.
    if (FRequested)
        return;
    FRequested = true;
    // The answer can come after the dialog has been deleted; the QPointer is null then and the
    // callback returns.
    const QPointer<TFrm_ProjectExamples> self(this);
    TTemplateManager::I().GetSampleListFromServer(this, [self] {
        if (!self)
            return;
        // New samples can bring categories that had no example before, so these are rebuilt before
        // the cards.
        self->RefreshCategories();
        self->RefreshExamples();
    });
}

void TFrm_ProjectExamples::resizeEvent(QResizeEvent *e)
{
    TFrm_Dialog::resizeEvent(e);
    // SetFormSize in the constructor can cause a resize before CreatePlatformTiles has made the
    // group, hence the check.
    if (FPlatformGroup)
        FPlatformGroup->RefreshContent(85);
}

// Besides greying out the list, the disabled Rect_List is the mark by which OpenClick knows that a
// download is running.
void TFrm_ProjectExamples::SetBusy(bool ABusy)
{
    Rect_List->setEnabled(!ABusy);
    // After a download the button comes back only if the current row still has a template.
    Btn_OK->setEnabled(!ABusy && TemplateOfRow(Lst_Template->currentRow()));
    AniIndicator_Progress->setVisible(ABusy);
    AniIndicator_Progress->setEnabled(ABusy);
}

void TFrm_ProjectExamples::OpenClick()
{
    const int row = Lst_Template->currentRow();
    const TAbstractTemplate *t = TemplateOfRow(row);
    // Button, double click and menu all lead here, so this one check keeps a second download from
    // starting while the first is running.
    if (!t || !Rect_List->isEnabled())
        return;
    if (t->IsDownload()) {
        // The path must be set before done(), because the caller reads it once the dialog has
        // closed.
        FFilePath = t->LocalFilePath();
        done(mrOk);
        return;
    }
    SetBusy(true);
    const QPointer<TFrm_ProjectExamples> self(this);
    // The first callback reports the end and the second the progress. Both can run after the
    // dialog has gone and therefore test self first.
    TTemplateManager::I().DownloadTemplateFile(
        this, *t,
        [self](const QString &APath) {
            if (!self)
                return;
            self->SetBusy(false);
            // An empty path means that no file was obtained: the dialog stays open, ready for
            // another try.
            if (!APath.isEmpty()) {
                self->FFilePath = APath;
                self->done(mrOk);
            }
        },
        [self, row](int APercent) {
            if (!self)
                return;
            // The card is looked up again at each report and not kept, because refilling the list
            // deletes the cards.
            QListWidgetItem *item = self->Lst_Template->item(row);
            if (auto *card = item ? qobject_cast<TTemplateListItem *>(self->Lst_Template->itemWidget(item)) : nullptr)
                card->SetProcess(APercent);
        });
}

bool TFrm_ProjectExamples::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (Lst_Template && AObject == Lst_Template->viewport()) {
        if (AEvent->type() == QEvent::ContextMenu) {
            auto *menu = static_cast<QContextMenuEvent *>(AEvent);
            // Selects the row under the mouse first, so the menu acts on the card that was
            // clicked. A click beside the cards leaves the selection as it was.
            if (QListWidgetItem *row = Lst_Template->itemAt(menu->pos()))
                Lst_Template->setCurrentItem(row);
            // Needed here too: the current row may be unchanged while its template has been
            // downloaded since, and then no row signal would update the menu.
            UpdatePopup();
            Pop_Template->popup(menu->globalPos());
            // The event is used up, so the list doesn't handle it a second time.
            return true;
        }
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}
