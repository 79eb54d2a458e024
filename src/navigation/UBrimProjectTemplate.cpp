/*
 * Fetches template lists and files and shows the records as cards and hover details. The shared
 * TTemplateManager sends requests through FSync and hands received lists to FFile, which also
 * answers the category lookups. Cards read thumbnails from disk and request the missing ones,
 * while the hover card follows a list through an event filter on its viewport. Replies can arrive
 * late, so handlers that use the manager or a card first check that it still exists.
 */
#include "UBrimProjectTemplate.h"

#include "dialogs/UAlert.h"
#include "pcommon/language/UMessageID.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Made by the first call of I() and destroyed by FreeInstance; references handed out before that
// are invalid afterwards, and a later I() builds a new manager.
std::unique_ptr<TTemplateManager> GTemplateManager;
// A service that announces more never keeps the list going past this.
constexpr int KTemplateMaxPages = 1000;
} // namespace

// ---------------------------------------------------------------- manager

TTemplateManager::TTemplateManager()
    : FSync(std::make_unique<TTemplateSyncManager>()), FFile(std::make_unique<TTemplateFileManager>())
{
}

TTemplateManager::~TTemplateManager() = default;

TTemplateManager &TTemplateManager::I()
{
    if (!GTemplateManager)
        GTemplateManager = std::make_unique<TTemplateManager>();
    return *GTemplateManager;
}

// Lets the cards and the hover card go without a manager, where calling I() would create one.
bool TTemplateManager::HasInstance()
{
    return bool(GTemplateManager);
}

void TTemplateManager::FreeInstance()
{
    GTemplateManager.reset();
}

// Starts the page list over. RequestPage appends to FPageList and moves FIndex on, so a new fetch
// without this call would add to the old records.
void TTemplateManager::CleanPageTemplateInfo()
{
    FIndex = 1;
    FPageList.clear();
}

void TTemplateManager::GetTemplateCategory(QObject *AOwner)
{
    // Tells a late reply whether the manager is still there before it touches this.
    const std::weak_ptr<int> alive = FAlive;
    // Turns a setter of FFile into a reply handler, so the three requests share one check. A
    // failed reply leaves the stored category list as it was.
    const auto take = [this, alive](void (TTemplateFileManager::*ASetter)(const QList<TTemplateTypeIDItem> &)) {
        return [this, alive, ASetter](const QList<TTemplateTypeIDItem> &AList, const TCallbackInfo &AInfo) {
            if (!alive.expired() && AInfo.Code == 0)
                (FFile.get()->*ASetter)(AList);
        };
    };
    FSync->GetProjectCategory(AOwner, take(&TTemplateFileManager::SetTemplateCategory));
    FSync->GetSampleCategory(AOwner, take(&TTemplateFileManager::SetSampleCategory));
    FSync->GetPageCategory(AOwner, take(&TTemplateFileManager::SetPageCategory));
}

void TTemplateManager::GetTemplateListFromServer(QObject *AOwner, std::function<void()> ADone)
{
    GetList(AOwner, ttProjectTemplate, std::move(ADone));
}

void TTemplateManager::GetSampleListFromServer(QObject *AOwner, std::function<void()> ADone)
{
    GetList(AOwner, ttSampleTemplate, std::move(ADone));
}

void TTemplateManager::GetList(QObject *AOwner, TBrimTemplateType AType, std::function<void()> ADone)
{
    const std::weak_ptr<int> alive = FAlive;
    FSync->GetTemplateList(AOwner, AType, [this, alive, AType, ADone](const TTemplateRecords &AList,
                                                                       const TCallbackInfo &AInfo) {
        // With the manager gone ADone is not called either.
        if (alive.expired())
            return;
        // On an error the stored list stays, yet ADone still runs below, so its call alone does
        // not mean that new data came in.
        if (AInfo.Code == 0) {
            QList<const TAbstractTemplate *> list;
            for (const auto &t : AList)
                list.append(t.get());
            FFile->SetTemplateList(AType, list);
        }
        if (ADone)
            ADone();
    });
}

void TTemplateManager::GetPageListFromServer(QObject *AOwner, std::function<void()> ADone)
{
    RequestPage(AOwner, std::move(ADone));
}

// Loads the pages one after another: each reply adds its records to FPageList and requests the
// next page, and the last one passes the whole list to FFile.
void TTemplateManager::RequestPage(QObject *AOwner, std::function<void()> ADone)
{
    const std::weak_ptr<int> alive = FAlive;
    const QPointer<QObject> owner(AOwner);
    FSync->GetPageList(AOwner, FIndex, [this, alive, owner, ADone](TTemplateRecords &AList, int AIndex, int ATotal,
                                                                   const TCallbackInfo &AInfo) {
        // Requests are chained, so the owner is checked at every reply; once it is gone the chain
        // stops without calling ADone.
        if (alive.expired() || !owner)
            return;
        // A failure ends the chain: ADone runs, FFile keeps its former list, and the pages loaded
        // so far stay in FPageList.
        if (AInfo.Code != 0) {
            if (ADone)
                ADone();
            return;
        }
        const bool empty = AList.empty();
        for (auto &t : AList)
            FPageList.push_back(std::move(t));
        // Rounds up so that a partly filled last page counts: if PageSize were 20, a total of 45
        // would give 3 pages. A total of zero or less gives 0, which ends the chain at this reply.
        const int pages = ATotal > 0 ? int(std::ceil(double(ATotal) / TTemplateSyncManager::PageSize)) : 0;
        // An empty page or the announced total reached ends the loop even
        // when the service's count and pages disagree.
        if (!empty && FIndex < pages && FIndex < KTemplateMaxPages && int(FPageList.size()) < ATotal) {
            FIndex = AIndex + 1;
            RequestPage(owner, ADone);
            return;
        }
        QList<const TAbstractTemplate *> list;
        for (const auto &t : FPageList)
            list.append(t.get());
        FFile->SetTemplateList(ttPageTemplate, list);
        if (ADone)
            ADone();
    });
}

void TTemplateManager::DownloadTemplate(QObject *AOwner, const TAbstractTemplate &ATemplate,
                                        TTemplateSyncManager::TResultProc AResult,
                                        TTemplateSyncManager::TProcessProc AProcess)
{
    FSync->DownloadTemplate(AOwner, ATemplate, std::move(AResult), std::move(AProcess));
}

void TTemplateManager::DownloadTemplateFile(QObject *AOwner, const TAbstractTemplate &ATemplate,
                                            std::function<void(const QString &APath)> AReady,
                                            TTemplateSyncManager::TProcessProc AProcess)
{
    // Worked out now because the reply may come after ATemplate is gone; the handler keeps only
    // the string.
    const QString path = ATemplate.LocalFilePath();
    DownloadTemplate(
        AOwner, ATemplate,
        [AReady, path](const TCallbackInfo &AInfo) {
            if (AInfo.Code != 0) {
                // AReady is called without a check, so it must be set. An empty path stands for
                // failure, and it is delivered before the alert appears.
                AReady(QString());
                TAlert::Ok(AInfo.ServerInfo);
                return;
            }
            // A successful reply is not enough: the file must also be on disk for its path to be
            // passed on.
            AReady(!path.isEmpty() && QFileInfo(path).isFile() ? path : QString());
        },
        std::move(AProcess));
}

void TTemplateManager::DownloadThumb(QObject *AOwner, const TAbstractTemplate &ATemplate,
                                     TTemplateSyncManager::TResultProc AResult,
                                     TTemplateSyncManager::TProcessProc AProcess)
{
    FSync->DownloadThumb(AOwner, ATemplate, std::move(AResult), std::move(AProcess));
}

void TTemplateManager::Upload(QObject *AOwner, const QString &AZipPath, const TTemplateUploadOptions &AOptions,
                              TTemplateSyncManager::TUploadProc ACallBack)
{
    FSync->Upload(AOwner, AZipPath, AOptions, std::move(ACallBack));
}

int TTemplateManager::GetTemplateTypeIDByTitle(TTemplateCategory AType, const QString &ATitle) const
{
    return FFile->GetTemplateTypeIDByTitle(AType, ATitle);
}

QString TTemplateManager::GetTemplateTypeTileByID(TTemplateCategory AType, int AID) const
{
    return FFile->GetTemplateTypeTileByID(AType, AID);
}

QProgressBar *NewTemplateDownloadIndicator(QWidget *AParent)
{
    auto *bar = new QProgressBar(AParent);
    bar->setObjectName(QStringLiteral("AniIndicator_Progress"));
    // An empty range makes the bar show a busy animation instead of a percentage. It stays hidden
    // until the caller shows it.
    bar->setRange(0, 0);
    bar->setFixedSize(120, 8);
    bar->setTextVisible(false);
    bar->hide();
    return bar;
}

// Fills the client area with one body widget and returns that widget's layout through ALayout,
// which must not be null. The client area must not have a layout yet, since Qt does not install a
// second one.
QWidget *NewTemplateDialogBody(QWidget *AClientArea, QVBoxLayout **ALayout)
{
    auto *outer = new QVBoxLayout(AClientArea);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(AClientArea);
    body->setObjectName(QStringLiteral("Lay_Background"));
    outer->addWidget(body);
    *ALayout = new QVBoxLayout(body);
    return body;
}

// Appends a card for each matching template. Rows already in the list are not cleared and are
// included in the returned count.
int AddTemplateCards(QListWidget *AList, const std::function<bool(const TAbstractTemplate &)> &AMatch)
{
    for (const auto &t : TTemplateManager::I().TemplateList()) {
        if (!AMatch(*t))
            continue;
        auto *row = new QListWidgetItem(AList);
        // A row does not take its size from the widget placed in it, so this repeats the fixed
        // size of the card.
        row->setSizeHint(QSize(220, 240));
        auto *card = new TTemplateListItem;
        // The card keeps the bare pointer, so the record has to outlive the card's use of it.
        card->SetTemplate(t.get());
        // The list takes ownership of the card here.
        AList->setItemWidget(row, card);
    }
    if (AList->count() > 0)
        AList->setCurrentRow(0);
    return AList->count();
}

// ---------------------------------------------------------------- list item

namespace {
// The card's width of 220 less its two side margins of 10.
constexpr int KTemplateThumbWidth = 200;
constexpr int KTemplateThumbHeight = 190;
} // namespace

TTemplateListItem::TTemplateListItem(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("TemplateListItem"));
    // Clicks and hovering belong to the list the card stands in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(220, 240);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 6);
    layout->setSpacing(4);
    FImage = new QLabel(this);
    FImage->setObjectName(QStringLiteral("image"));
    FImage->setFixedSize(KTemplateThumbWidth, KTemplateThumbHeight);
    FImage->setAlignment(Qt::AlignCenter);
    FImage->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #DDDDDD; background: #FFFFFF; }"));
    FText = new QLabel(this);
    FText->setObjectName(QStringLiteral("text"));
    FText->setAlignment(Qt::AlignCenter);
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("progress"));
    FProgress->setRange(0, 100);
    FProgress->setTextVisible(false);
    FProgress->setFixedHeight(6);
    FProgress->setVisible(false);
    layout->addWidget(FImage);
    layout->addWidget(FText);
    layout->addWidget(FProgress);
}

TTemplateListItem::~TTemplateListItem()
{
    // A card normally just borrows its record; this flag marks one that it has to delete itself.
    if (FIsFreeTemplate)
        delete FTemplate;
}

// Accepts null, which shows the empty picture and no title. The thumbnail is loaded first because
// SetBitmap scales whatever FBitmap holds.
void TTemplateListItem::SetTemplate(const TAbstractTemplate *ATemplate)
{
    FTemplate = ATemplate;
    FText->setText(FTemplate ? FTemplate->Title : QString());
    FText->setToolTip(FText->text());
    LoadThumbnail();
    SetBitmap();
}

void TTemplateListItem::SetProcess(int APercent)
{
    if (!FProgress->isVisible())
        FProgress->setVisible(true);
    // Out-of-range values are clamped: 130 shows as 100 and -5 as 0.
    FProgress->setValue(qBound(0, APercent, 100));
}

// A plus sign on white, shown for a blank choice or no record at all; PlaceholderPicture stands
// for a real record without a usable thumbnail.
QImage TTemplateListItem::EmptyPicture()
{
    QImage image(KTemplateThumbWidth, KTemplateThumbHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB9, 0xB9, 0xB9), 3));
    // For 200 by 190 pixels the centre is (99, 94), so the horizontal stroke runs from x 79 to
    // 119.
    const QPoint c = image.rect().center();
    p.drawLine(c.x() - 20, c.y(), c.x() + 20, c.y());
    p.drawLine(c.x(), c.y() - 20, c.x(), c.y() + 20);
    return image;
}

QImage TTemplateListItem::PlaceholderPicture()
{
    QImage image(KTemplateThumbWidth, KTemplateThumbHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF2, 0xF2, 0xF2));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCF, 0xCF, 0xCF));
    const QPoint c = image.rect().center();
    QPainterPath mountains;
    mountains.moveTo(c.x() - 40, c.y() + 25);
    mountains.lineTo(c.x() - 10, c.y() - 10);
    mountains.lineTo(c.x() + 8, c.y() + 10);
    mountains.lineTo(c.x() + 20, c.y() - 2);
    mountains.lineTo(c.x() + 40, c.y() + 25);
    mountains.closeSubpath();
    p.drawPath(mountains);
    p.drawEllipse(QPoint(c.x() + 22, c.y() - 22), 8, 8);
    return image;
}

void TTemplateListItem::LoadThumbnail()
{
    if (!FTemplate || FTemplate->IsEmpty) {
        FBitmap = EmptyPicture();
        return;
    }
    const QString thumb = FTemplate->LocalThumbPath();
    QImage image;
    if (!thumb.isEmpty() && QFileInfo(thumb).isFile())
        image.load(thumb);
    // A file that exists but cannot be read as an image leaves this null too, and gets the
    // placeholder.
    FBitmap = image.isNull() ? PlaceholderPicture() : image;
}

void TTemplateListItem::SetBitmap()
{
    // The 2 pixels leave room for the border of 1 on each side. A 400 by 200 thumbnail is fitted
    // into 198 by 188 and becomes 198 by 99.
    FImage->setPixmap(QPixmap::fromImage(
        FBitmap.scaled(FImage->size() - QSize(2, 2), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    if (!FTemplate || FTemplate->IsEmpty || FIsRequest)
        return;
    const QString thumb = FTemplate->LocalThumbPath();
    if (thumb.isEmpty() || QFileInfo(thumb).isFile())
        return;
    // Set before the checks below, so a card gets this far once at most, even if the download
    // fails or there is no URL.
    FIsRequest = true;
    if (FTemplate->ThumbURL.trimmed().isEmpty() || !TTemplateManager::HasInstance())
        return;
    // The card may be deleted while the download runs; the pointer is then null and the reply is
    // ignored.
    const QPointer<TTemplateListItem> self(this);
    TTemplateManager::I().DownloadThumb(
        this, *FTemplate,
        [self](const TCallbackInfo &AInfo) {
            if (!self || AInfo.Code != 0 || !self->FTemplate)
                return;
            // The picture comes from the file on disk, not from the reply, so it is read again
            // here.
            self->LoadThumbnail();
            self->FImage->setPixmap(QPixmap::fromImage(self->FBitmap.scaled(
                self->FImage->size() - QSize(2, 2), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        },
        {});
}

// ---------------------------------------------------------------- hover card

TFrame_TemplateZoomer::TFrame_TemplateZoomer(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Frame_TemplateZoomer"));
    // The card lies over the items, so the mouse has to reach the list beneath for hovering to go
    // on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(180, 105);
    auto *layout = new QVBoxLayout(this);
    // The deeper bottom margin keeps the text clear of the tip that paintEvent draws there.
    layout->setContentsMargins(10, 8, 10, 18);
    layout->setSpacing(4);
    Txt_Details = new QLabel(this);
    Txt_Details->setObjectName(QStringLiteral("Txt_Details"));
    Txt_Details->setWordWrap(true);
    Txt_Author = new QLabel(this);
    Txt_Author->setObjectName(QStringLiteral("Txt_Author"));
    layout->addWidget(Txt_Details);
    layout->addWidget(Txt_Author);
    hide();
}

// Centres the card on the area and lets it reach 30 pixels into it from above, then keeps it
// inside the parent. For a card of 180 by 105 and an area 220 wide at (500, 100) in a form 600
// wide, left goes from 520 back to 420 and top is 25.
void TFrame_TemplateZoomer::ShowControl(QWidget *AControl, const QRect &ARect)
{
    if (!AControl || !parentWidget())
        return;
    QWidget *form = parentWidget();
    const QRect area = ARect.isNull() ? AControl->rect() : ARect;
    const QPoint at = AControl->mapTo(form, area.topLeft());
    int left = at.x() + (area.width() - width()) / 2;
    int top = at.y() + 30 - height();
    if (left + width() > form->width())
        left = form->width() - width();
    // Applied last, so a card wider than the form starts at its left edge.
    left = qMax(0, left);
    if (top + height() > form->height())
        top = form->height() - height();
    top = qMax(0, top);
    move(left, top);
}

void TFrame_TemplateZoomer::SetSource(const TAbstractTemplate *ATemplate)
{
    // Mouse moves within one item pass the same pointer again, so the texts are not rebuilt; the
    // card is just shown again if it was hidden.
    if (ATemplate && ATemplate == FTemplate) {
        if (!ATemplate->IsEmpty && isHidden()) {
            show();
            raise();
        }
        return;
    }
    FTemplate = ATemplate;
    if (!ATemplate || ATemplate->IsEmpty) {
        hide();
        return;
    }
    ++FBuildCount;
    Txt_Author->setText(MessageStrs[msgTemplateAuthor] + QStringLiteral("：") + ATemplate->Author);
    QString category;
    if (TTemplateManager::HasInstance()) {
        TTemplateManager &m = TTemplateManager::I();
        // A project template also passes the TSampleTemplate cast, so TemplateType() decides which
        // of the two category lists is asked.
        if (const auto *page = dynamic_cast<const TPageTemplate *>(ATemplate))
            category = m.GetTemplateTypeTileByID(tcPage, page->FuncID);
        else if (const auto *s = dynamic_cast<const TSampleTemplate *>(ATemplate))
            category = m.GetTemplateTypeTileByID(ATemplate->TemplateType() == ttSampleTemplate ? tcSample : tcTemplate,
                                                 s->CategoryID);
    }
    Txt_Details->setText(QString(MessageStrs[msgTemplateCategory] + QStringLiteral("：") + category).trimmed());
    const QFontMetrics fm(Txt_Details->font());
    // The height of 10000 is there so that the wrapped text is measured without being limited.
    const QRect measured = fm.boundingRect(QRect(0, 0, width() - 20 + 10, 10000), Qt::TextWordWrap, Txt_Details->text());
    // Text, author line, the top and bottom margins of 8 and 18 and the spacing of 4: heights of
    // 32 and 16 add up to 78.
    const int h = measured.height() + Txt_Author->sizeHint().height() + 8 + 18 + 4;
    if (h != height())
        resize(width(), h);
    show();
    raise();
}

// Makes the card follow the mouse over AList, which must not be null. ATemplateOfRow maps a row to
// its record and may return null for a row without one.
void TFrame_TemplateZoomer::FollowList(QListWidget *AList,
                                       std::function<const TAbstractTemplate *(int ARow)> ATemplateOfRow)
{
    FList = AList;
    FViewport = AList->viewport();
    FTemplateOfRow = std::move(ATemplateOfRow);
    // Without tracking, Qt reports moves only while a button is held down.
    AList->setMouseTracking(true);
    AList->viewport()->setMouseTracking(true);
    // Mouse events of an item view arrive at its viewport, not at the list widget itself.
    AList->viewport()->installEventFilter(this);
}

bool TFrame_TemplateZoomer::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Only the viewport's own events: the list may be half destroyed by now.
    if (AObject == FViewport) {
        if (AEvent->type() == QEvent::Leave) {
            hide();
        } else if (AEvent->type() == QEvent::MouseMove) {
            // A dropped-down list of the form lies over the items.
            const QWidget *popup = QApplication::activePopupWidget();
            const auto *combo = popup ? qobject_cast<const QComboBox *>(popup->parentWidget()) : nullptr;
            // Hovering pauses only for a combo box of this same window; other popups do not stop
            // it.
            if (!combo || combo->window() != window()) {
                const QPoint at = static_cast<QMouseEvent *>(AEvent)->position().toPoint();
                const QModelIndex index = FList->indexAt(at);
                const TAbstractTemplate *t = index.isValid() && FTemplateOfRow ? FTemplateOfRow(index.row()) : nullptr;
                if (t) {
                    // Comes before ShowControl because it may change the card's height, which the
                    // placement uses.
                    SetSource(t);
                    ShowControl(FList->viewport(), FList->visualRect(index));
                } else {
                    // Reached between items, or when the row has no record.
                    hide();
                }
            }
        }
    }
    // The event is passed on, so the list still handles it as usual.
    return QWidget::eventFilter(AObject, AEvent);
}

void TFrame_TemplateZoomer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half pixels centre the outline on whole pixels. At a height of 105 the body ends at 94.5
    // and the tip at 104.5.
    const QRectF body(0.5, 0.5, width() - 1, height() - 11);
    path.addRoundedRect(body, 4, 4);
    const double cx = width() / 2.0;
    QPainterPath tip;
    tip.moveTo(cx - 7.5, body.bottom());
    tip.lineTo(cx, body.bottom() + 10);
    tip.lineTo(cx + 7.5, body.bottom());
    tip.closeSubpath();
    // Joined into one shape so that no line is drawn between the body and the tip.
    path = path.united(tip);
    p.setPen(QColor(0xD0, 0xD0, 0xD0));
    p.setBrush(Qt::white);
    p.drawPath(path);
}
