/*
 * Runs the revision window from one fetch at its first show to a saved file. FormShow asks a
 * TSyncManager for the list, and ShowRevisions turns the answer into rows whose callbacks lead to
 * DownloadRevision or CopyPreviewURL. A download goes on to RevisionDownloaded, which converts and
 * writes the file, closes the window and then reports the path. ProjectID must be set before the
 * window is shown, because the first show event already uses it. Hovering is a separate path:
 * mouse events of the list's viewport drive one shared prompt, with FHoverItem and FCommentAnchor
 * holding its state.
 */
#include "team/sync/FormTeamProjectRevision.h"

#include "dialogs/UAlert.h"
#include "libs/vxcoms/VXControls.h"
#include <QMenu>

#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocumentTeamData.h"
#include "team/projects/UEnterpriseSyncManager.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// An empty entry in the message table falls back to the English text, so a caption is not left
// blank by a missing translation.
QString RevisionsText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// The cell is returned and its label handed back through ALabel. The side margins are those of the
// list rows, which keeps captions in line with the text below. A width of 0 means no fixed width.
QWidget *RevisionsHeadCell(QWidget *AParent, const QString &AName, int AWidth, QLabel *&ALabel,
                           const QString &ALabelName)
{
    auto *cell = new QWidget(AParent);
    cell->setObjectName(AName);
    if (AWidth > 0)
        cell->setFixedWidth(AWidth);
    auto *h = new QHBoxLayout(cell);
    h->setContentsMargins(THistoryVersionListBoxItem::LabelMarginLeft, 0, THistoryVersionListBoxItem::LabelMarginRight, 0);
    ALabel = new QLabel(cell);
    ALabel->setObjectName(ALabelName);
    ALabel->setStyleSheet(QStringLiteral("color: #808080;"));
    h->addWidget(ALabel);
    return cell;
}

} // namespace

TFormTeamProjectRevisions::TFormTeamProjectRevisions(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FormTeamProjectRevisions"));
    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(20, 10, 20, 12);
    v->setSpacing(0);

    Lay_Header = new QWidget(ClientArea());
    Lay_Header->setObjectName(QStringLiteral("Lay_Header"));
    Lay_Header->setFixedHeight(30);
    auto *head = new QHBoxLayout(Lay_Header);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    Head_Version = RevisionsHeadCell(Lay_Header, QStringLiteral("Head_Version"), 80, Lab_Version,
                                     QStringLiteral("Lab_Version"));
    Head_Date = RevisionsHeadCell(Lay_Header, QStringLiteral("Head_Date"), 140, Lab_Date, QStringLiteral("Lab_Date"));
    Head_Owner =
        RevisionsHeadCell(Lay_Header, QStringLiteral("Head_Owner"), 140, Lab_Owner, QStringLiteral("Lab_Owner"));
    // The fixed columns take 80 + 140 + 140 = 360 pixels. This cell has no fixed width, and its
    // stretch of 1 gives it whatever the window leaves beyond that.
    Head_Comment =
        RevisionsHeadCell(Lay_Header, QStringLiteral("Head_Comment"), 0, Lab_Comment, QStringLiteral("Lab_Comment"));
    head->addWidget(Head_Version);
    head->addWidget(Head_Date);
    head->addWidget(Head_Owner);
    head->addWidget(Head_Comment, 1);
    v->addWidget(Lay_Header);

    Lst_Version = new TVXListBox(ClientArea());
    Lst_Version->setObjectName(QStringLiteral("Lst_Version"));
    Lst_Version->setProperty("styleLookup", QStringLiteral("listboxInvertstyle"));
    Lst_Version->setItemDelegate(new TFrameHistoryItemRender(Lst_Version));
    // Without tracking, Qt sends move events only while a button is held, and the comment prompt
    // has to follow a bare hover. The filter sits on the viewport because that is the widget
    // receiving the mouse events.
    Lst_Version->setMouseTracking(true);
    Lst_Version->viewport()->setMouseTracking(true);
    Lst_Version->viewport()->installEventFilter(this);
    Lst_Version->setSelectionMode(QAbstractItemView::SingleSelection);
    Lst_Version->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    Lst_Version->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #E0E0E0; background: white; }"));
    // The current row and the selection can change one without the other, and the handler reads
    // both, so it runs on either signal.
    connect(Lst_Version, &QListWidget::currentRowChanged, this, [this] { Lst_VersionChange(); });
    connect(Lst_Version, &QListWidget::itemSelectionChanged, this, [this] { Lst_VersionChange(); });
    v->addWidget(Lst_Version, 1);
    // As a child of the viewport it shares the coordinates of visualItemRect, so a comment's
    // rectangle can be assigned to it unchanged. It stays hidden and serves only as a position.
    FCommentAnchor = new QWidget(Lst_Version->viewport());
    FCommentAnchor->setObjectName(QStringLiteral("CommentAnchor"));
    FCommentAnchor->hide();

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 12, 0, 0);
    Pb_Progress = new TVxProgressBar(ClientArea());
    Pb_Progress->setObjectName(QStringLiteral("Pb_Progress"));
    Pb_Progress->SetMinValue(0);
    Pb_Progress->SetMaxValue(100);
    Pb_Progress->setFixedHeight(8);
    Pb_Progress->hide();
    Btn_Cancel = new QPushButton(ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    VxTheme::ApplyButtonStyle(Btn_Cancel, QStringLiteral("buttonstyle"));
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    bottom->addWidget(Pb_Progress, 1);
    bottom->addStretch(0);
    bottom->addWidget(Btn_Cancel);
    v->addLayout(bottom);

    // Answers an empty string when the dialog is cancelled, which DownloadRevision takes as "do
    // nothing". A name typed without an extension gets "bl".
    AskSaveFileName = [this](const QString &AProposedName) {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("bl"));
        dialog.setNameFilter(QStringLiteral("Brimlake Project(*.bl)"));
        dialog.selectFile(AProposedName);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                        : QString();
    };
    ShowToast = [](const QString &AText) { TToast::ShowToast(AText); };
    ShowAlert = [](const QString &AText) { TAlert::Ok(AText); };

    // Comes after the widgets are built, since it writes to the header labels and the button,
    // which are null until then.
    ApplyLanguageTexts();
    SetFormSize(700, 430);
}

// The prompt is shown against FCommentAnchor, a child of this window, so it is hidden here, before
// the child widgets are destroyed.
TFormTeamProjectRevisions::~TFormTeamProjectRevisions() { TPromptMessage::HidePrompt(); }

void TFormTeamProjectRevisions::ApplyLanguageTexts()
{
    TFrm_Dialog::ApplyLanguageTexts();
    SetTitle(RevisionsText(msgCloudProjectRevisionTitle, "Revision history"));
    Btn_Cancel->setText(RevisionsText(msgCancel, "Cancel"));
    Lab_Date->setText(RevisionsText(msgCloudProjectSyncTime, "Date"));
    Lab_Version->setText(RevisionsText(msgCloudProjectVersion, "Revision"));
    Lab_Comment->setText(RevisionsText(msgCloudProjectComment, "Comments"));
    Lab_Owner->setText(RevisionsText(msgEnterpriseProjectOwner, "Creator"));
}

void TFormTeamProjectRevisions::RegisterWindow()
{
    TSyncManager::RegisterRevisionsWindow(
        [](const QString &AProjectID, const QString &AProjectName, TSyncManager::TFileProc AOnDownloaded) {
            // The window lives on the stack for the length of exec(). Its fields are filled first
            // because the show event inside exec() starts the request with ProjectID.
            TFormTeamProjectRevisions window(GetMainForm());
            window.ProjectID = AProjectID;
            window.ProjectName = AProjectName;
            window.OnDownloaded = std::move(AOnDownloaded);
            window.exec();
        });
}

// The type tag is checked before the cast, so a foreign item gives null, as does an index out of
// range, for which item() returns null.
THistoryVersionListBoxItem *TFormTeamProjectRevisions::Row(int AIndex) const
{
    QListWidgetItem *item = Lst_Version->item(AIndex);
    return item && item->type() == QListWidgetItem::UserType + 1 ? static_cast<THistoryVersionListBoxItem *>(item)
                                                                  : nullptr;
}

int TFormTeamProjectRevisions::RowCount() const { return Lst_Version->count(); }

void TFormTeamProjectRevisions::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // A window can receive several show events, for example after being hidden; the flag keeps the
    // list from being requested again.
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TFormTeamProjectRevisions::FormShow()
{
    // The answer may arrive after the window has been destroyed. The QPointer is then null and
    // both callbacks do nothing.
    QPointer<TFormTeamProjectRevisions> self(this);
    auto *manager = new TSyncManager;
    manager->GetProjectHistoryVersion(
        this, ProjectID,
        [self](const QList<TProjectHistoryVersionInfo> &AList) {
            if (self)
                self->ShowRevisions(AList);
        },
        [self](const QString &AText) {
            if (self && self->ShowToast)
                self->ShowToast(AText);
        });
}

void TFormTeamProjectRevisions::ShowRevisions(const QList<TProjectHistoryVersionInfo> &AList)
{
    TPromptMessage::HidePrompt();
    Lst_Version->clear();
    // clear() has deleted the items, so a kept hover pointer would dangle and be passed to
    // RowMouseLeave at the next mouse move.
    FHoverItem = nullptr;
    const QList<int> widths = {Head_Version->width(), Head_Owner->width(), Head_Date->width()};
    // Painting is held back while rows are added and must be switched on again after the loop, or
    // the list would stay unpainted.
    Lst_Version->setUpdatesEnabled(false);
    const int n = int(AList.size());
    for (int i = 0; i < n; ++i) {
        // Numbered from the top n down to 1, whatever the service sent.
        TProjectHistoryVersionInfo info = AList[i];
        // With three entries, i = 0, 1, 2 gives 3, 2, 1. The number is set on a copy, so the
        // caller's list keeps its own values.
        info.Version = n - i;
        auto *item = new THistoryVersionListBoxItem(Lst_Version);
        item->SetHistoryVersion(info);
        item->OnDownload = [this](const TProjectHistoryVersionInfo &AInfo) { DownloadRevision(AInfo); };
        item->OnPreview = [this](const TProjectHistoryVersionInfo &AInfo) { CopyPreviewURL(AInfo); };
        item->SetColumnWidth(widths);
    }
    Lst_Version->setUpdatesEnabled(true);
}

// Visits every row so that the previous one loses its mark. A row counts as selected only when it
// is both current and selected; with no current row the index is -1 and nothing matches.
void TFormTeamProjectRevisions::Lst_VersionChange()
{
    const int selected = Lst_Version->currentRow();
    for (int i = 0; i < Lst_Version->count(); ++i)
        if (THistoryVersionListBoxItem *row = Row(i))
            row->DoSetIsSelected(i == selected && Lst_Version->item(i)->isSelected());
}

// The events are only observed here; the base class still decides whether they are consumed. The
// positions are already in viewport coordinates, as itemAt expects.
bool TFormTeamProjectRevisions::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (Lst_Version && AObject == Lst_Version->viewport()) {
        if (AEvent->type() == QEvent::MouseMove)
            Lst_VersionMouseMove(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
        else if (AEvent->type() == QEvent::Leave)
            Lst_VersionMouseLeave();
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}

// Over empty space itemAt gives null: the old row is left and no new one entered. RowMouseEnter
// runs on every move, even within one row, because the prompt depends on the cell under the
// pointer.
void TFormTeamProjectRevisions::Lst_VersionMouseMove(const QPoint &APos)
{
    QListWidgetItem *found = Lst_Version->itemAt(APos);
    if (FHoverItem && FHoverItem != found)
        RowMouseLeave(FHoverItem);
    FHoverItem = found;
    if (found)
        RowMouseEnter(found, APos);
}

void TFormTeamProjectRevisions::Lst_VersionMouseLeave()
{
    if (FHoverItem)
        RowMouseLeave(FHoverItem);
}

// Shows the prompt only while the pointer is inside the comment cell of a row that has a comment.
// Every other case falls through to the hiding at the end.
void TFormTeamProjectRevisions::RowMouseEnter(QListWidgetItem *AItem, const QPoint &APos)
{
    const THistoryVersionListBoxItem *row =
        AItem->type() == QListWidgetItem::UserType + 1 ? static_cast<THistoryVersionListBoxItem *>(AItem) : nullptr;
    if (row && !row->HistoryVersion().Comments.isEmpty()) {
        const QRect comment =
            TFrameHistoryItemRender::ElementRect(*row, QStringLiteral("Lab_Comment"), Lst_Version->visualItemRect(AItem));
        if (comment.contains(APos)) {
            // The anchor's geometry doubles as a record of the cell the prompt belongs to. If it
            // is unchanged and a prompt is up, nothing is done, which avoids rebuilding the prompt
            // on each mouse move.
            if (TPromptMessage::Current() && FCommentAnchor->geometry() == comment)
                return;
            FCommentAnchor->setGeometry(comment);
            TPromptMessage::ShowPrompt(FCommentAnchor, row->HistoryVersion().Comments, QColor::fromRgba(0xFFFACF4E),
                                       QColor::fromRgba(0xFF725603));
            return;
        }
    }
    TPromptMessage::HidePrompt();
}

void TFormTeamProjectRevisions::RowMouseLeave(QListWidgetItem *AItem)
{
    Q_UNUSED(AItem);
    TPromptMessage::HidePrompt();
}

// A missing handler counts as a cancelled dialog: the empty name makes the download stop.
QString TFormTeamProjectRevisions::AskRevisionFileName()
{
    return AskSaveFileName ? AskSaveFileName(ProjectName) : QString();
}

// Asks for the target first, so a cancelled dialog causes no request and no message. The rest runs
// through callbacks, and the method returns before the revision is saved.
void TFormTeamProjectRevisions::DownloadRevision(const TProjectHistoryVersionInfo &AInfo)
{
    const QString path = AskRevisionFileName();
    if (path.isEmpty())
        return;
    // The address comes from the service: only a web address is fetched,
    // never a local file or another scheme.
    const QUrl address(AInfo.DownloadURL.trimmed(), QUrl::StrictMode);
    // Lower case lets "HTTPS" match too. An empty address is invalid for QUrl and one without a
    // host is refused, so both end in the alert.
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        if (ShowAlert)
            ShowAlert(RevisionsText(msgRequestFileDownloadError, "File download failed"));
        return;
    }
    // Reset before showing, so that a second download does not start with the last value of the
    // first.
    Pb_Progress->SetValue(0);
    Pb_Progress->show();
    QPointer<TFormTeamProjectRevisions> self(this);
    auto *manager = new TSyncManager;
    manager->DownloadRevision(
        this, path, AInfo.DownloadURL,
        [self](QBuffer *AStream, const QString &APath) {
            if (self)
                self->RevisionDownloaded(AStream, APath);
        },
        [self](int APercent) {
            if (self)
                self->Pb_Progress->SetValue(APercent);
        },
        [self](const QString &AText) {
            if (!self)
                return;
            // A failed download leaves the window open, and another attempt can be made from the
            // list.
            self->Pb_Progress->hide();
            if (self->ShowAlert)
                self->ShowAlert(AText);
        });
}

// Takes over at the end of a download. A null stream only hides the progress bar; a failed
// conversion or write shows a toast and keeps the window open.
void TFormTeamProjectRevisions::RevisionDownloaded(QBuffer *AStream, const QString &APath)
{
    Pb_Progress->hide();
    if (!AStream)
        return;
    const QString failed = RevisionsText(msgRequestFileDownloadError, "File download failed");
    // The buffer's position may be at its end after being filled, so reading has to restart at the
    // beginning.
    AStream->seek(0);
    std::unique_ptr<QBuffer> personal = TeamProjectExportPersonalProject(AStream, true);
    if (!personal) {
        if (ShowToast)
            ShowToast(failed);
        return;
    }
    // An empty result means success. The returned text is used only as a test; the user sees the
    // general failure message.
    const QString error = TSyncManager::SaveProjectFile(personal->data(), APath);
    personal.reset();
    if (!error.isEmpty()) {
        if (ShowToast)
            ShowToast(failed);
        return;
    }
    // Copied before closing, so the call no longer depends on the window's member. The receiver is
    // told after done(mrOk), when the file is already written.
    const auto downloaded = OnDownloaded;
    done(mrOk);
    if (downloaded)
        downloaded(APath);
}

// Without a preview address the clipboard keeps its content and no toast claims a copy.
void TFormTeamProjectRevisions::CopyPreviewURL(const TProjectHistoryVersionInfo &AInfo)
{
    if (AInfo.PreviewURL.isEmpty())
        return;
    QApplication::clipboard()->setText(AInfo.PreviewURL);
    if (ShowToast)
        ShowToast(RevisionsText(msgCloudCopyURLSuccess, "Copied to clipboard."));
}
