/*
 * Fills a table of cloud projects and turns clicks and keys on a row into requests to the projects
 * manager. The first show requests the list; the reply lands in FCloudProjectList, and BuildRows
 * makes row widgets from it, either for the whole list or for the indexes that match the search
 * text. Each row widget holds its own copy of its project, so a change made after a server reply
 * goes to the row first and then back to the list through StoreRow. Replies arrive through
 * callbacks that check whether the dialog or row still exists. A download locks the dialog through
 * FDownloading until it succeeds or fails, and its file name is left in FCurrentDownloadFile for
 * the caller.
 */
#include "cloud/FormCloudProjects.h"

#include "cloud/UPublishManager.h"
#include "dialogs/UAlert.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The built-in English text stands in when the message table has an empty entry for AID, so a
// caption is not left blank.
QString CloudProjectsText(TBrimMessageID AID, const char *AEnglish)
{
    const QString t = MessageStrs[AID];
    return t.isEmpty() ? QString::fromUtf8(AEnglish) : t;
}

// name, type, date, URL, view code, password, state, published, action
// The publish column holds its button's longest caption ("Publish and share").
const QList<int> KCloudProjectsColWidths = {160, 70, 125, 230, 80, 80, 90, 140, 110};

// A fixed-width cell with a horizontal layout. The side margins of 4 match those of the header
// labels, which keeps the texts lined up with their headings.
QWidget *CloudProjectsCell(QWidget *AParent, const char *AName, int AWidth)
{
    auto *w = new QWidget(AParent);
    w->setObjectName(QLatin1String(AName));
    w->setFixedWidth(AWidth);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(4, 0, 4, 0);
    h->setSpacing(2);
    return w;
}

// ACell must already have a layout, as the cells from CloudProjectsCell do. AName is the key by
// which Text() finds the label later.
QLabel *CloudProjectsLabel(QWidget *ACell, const char *AName)
{
    auto *l = new QLabel(ACell);
    l->setObjectName(QLatin1String(AName));
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    ACell->layout()->addWidget(l);
    return l;
}

// AName serves twice: Button() finds the button by it, and DoRowAction picks the action from it.
// The button takes no focus, so Enter and Delete still reach the dialog after a click.
QPushButton *CloudProjectsButton(QWidget *ACell, const char *AName, const QString &AHint, QStyle::StandardPixmap AIcon)
{
    auto *b = new QPushButton(ACell);
    b->setObjectName(QLatin1String(AName));
    b->setToolTip(AHint);
    b->setIcon(ACell->style()->standardIcon(AIcon));
    b->setFixedSize(24, 24);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    ACell->layout()->addWidget(b);
    return b;
}

} // namespace

// ---------------------------------------------------------------- row

TCloudProjectListBoxItem::TCloudProjectListBoxItem(const TCloudProjectInfo &AInfo, const QList<int> &AColWidths,
                                                   QWidget *AParent)
    : QFrame(AParent), CloudProjectInfo(AInfo)
{
    setObjectName(QStringLiteral("listboxitemcloudproject"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    const char *cells[] = {"nameLay", "typeLay", "dateLay", "urlLay", "codeLay", "passwordLay", "stateLay", "publishLay", "action"};
    QList<QWidget *> lay;
    // The loop relies on nine cell names in column order, since the code below addresses the cells
    // by index. A width list that is too short falls back to 80 for the columns it lacks.
    for (int i = 0; i < 9; ++i) {
        lay.append(CloudProjectsCell(this, cells[i], AColWidths.value(i, 80)));
        h->addWidget(lay.last());
    }
    h->addStretch(1);
    // Plain text columns only; the address (3), the state icons (6), the publish button (7) and
    // the actions (8) are built separately below.
    for (auto [i, name] : {std::pair{0, "name"}, std::pair{1, "type"}, std::pair{2, "date"}, std::pair{4, "code"},
                           std::pair{5, "password"}})
        CloudProjectsLabel(lay[i], name);
    auto *url = new QPushButton(lay[3]);
    url->setObjectName(QStringLiteral("url"));
    url->setFlat(true);
    url->setFocusPolicy(Qt::NoFocus);
    url->setCursor(Qt::PointingHandCursor);
    url->setStyleSheet(QStringLiteral("text-align:left; color: rgba(0,0,0,255); border: none;"));
    // The 8 pixels are the cell's left and right margins: a column of 230 leaves 222 for the
    // button. The width must be fixed before Redraw, which shortens the address to fit it.
    url->setFixedWidth(AColWidths.value(3, 250) - 8);
    url->installEventFilter(this);
    lay[3]->layout()->addWidget(url);
    // Both state icons share one cell, and Redraw shows the one that fits the published state.
    for (const char *img : {"ImgPublish", "ImgUnPublish"}) {
        auto *l = CloudProjectsLabel(lay[6], img);
        const bool on = qstrcmp(img, "ImgPublish") == 0;
        l->setPixmap(style()->standardIcon(on ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton).pixmap(16, 16));
    }
    auto *btn = new QPushButton(lay[7]);
    btn->setObjectName(QStringLiteral("btn"));
    btn->setFocusPolicy(Qt::NoFocus);
    lay[7]->layout()->addWidget(btn);
    FAction = lay[8];
    CloudProjectsButton(lay[8], "check", MessageStrs[msgCloudViewProject], QStyle::SP_DirOpenIcon);
    CloudProjectsButton(lay[8], "copy", CloudProjectsText(msgCloudCopyShareURL, "Copy URL"), QStyle::SP_FileLinkIcon);
    CloudProjectsButton(lay[8], "key", MessageStrs[msgCloudSharePasswordProtect], QStyle::SP_MessageBoxWarning);
    CloudProjectsButton(lay[8], "review", MessageStrs[msgEnterpriseProjectNotifyReview], QStyle::SP_MessageBoxInformation);
    CloudProjectsButton(lay[8], "reversion", MessageStrs[msgCloudProjectViewHistory], QStyle::SP_FileDialogDetailedView);
    CloudProjectsButton(lay[8], "download", MessageStrs[msgDownload] + QStringLiteral(" (Enter)"), QStyle::SP_ArrowDown);
    CloudProjectsButton(lay[8], "remove", MessageStrs[msgDelete] + QStringLiteral(" (Del)"), QStyle::SP_TrashIcon);
    // Seven buttons: the action area is wider than its header cell.
    FAction->setFixedWidth(AColWidths.value(8, 110) + 60);
    setFixedHeight(40);
    // Redraw and SetIsSelected look up the children by name, so they can run only after all the
    // elements exist.
    Redraw();
    SetIsSelected(false);
}

// Searches the whole subtree by type and object name, so names must stay unique among the row's
// buttons. An unknown name gives null, and the callers here use the result unchecked.
QPushButton *TCloudProjectListBoxItem::Button(const char *AName) const
{
    return findChild<QPushButton *>(QLatin1String(AName));
}

QLabel *TCloudProjectListBoxItem::Text(const char *AName) const { return findChild<QLabel *>(QLatin1String(AName)); }

// Copies CloudProjectInfo into the widgets; call it after each change to that record, as nothing
// else refreshes the texts.
void TCloudProjectListBoxItem::Redraw()
{
    const TCloudProjectInfo &p = CloudProjectInfo;
    // Being published is not enough; there must be an address too. A published project with an
    // empty ShareURL shows the published icon and the unpublish caption, but its address, code and
    // password stay blank and its sharing buttons are disabled.
    const bool shared = p.PublishedState && !p.ShareURL.isEmpty();
    Text("name")->setText(p.Name);
    Text("type")->setText(GetEnumNameStr(p.platform));
    Text("date")->setText(p.LastDate);
    // Long addresses are shortened in the middle; the tip has all of it.
    QPushButton *url = Button("url");
    // The text leaves 8 pixels spare, so a button 222 wide gets an address of at most 214 pixels.
    url->setText(shared ? url->fontMetrics().elidedText(p.ShareURL, Qt::ElideMiddle, url->width() - 8) : QString());
    url->setToolTip(shared ? p.ShareURL : QString());
    Text("code")->setText(shared ? p.key : QString());
    Text("password")->setText(shared ? p.Password : QString());
    Text("ImgPublish")->setVisible(p.PublishedState);
    Text("ImgUnPublish")->setVisible(!p.PublishedState);
    // The publish, revisions, download and remove buttons are left out because they do not depend
    // on a share address.
    for (const char *name : {"url", "copy", "check", "key", "review"})
        Button(name)->setEnabled(shared);
    Button("btn")->setText(p.PublishedState ? CloudProjectsText(msgCloudUnRelease, "Unpublish")
                                            : CloudProjectsText(msgCloudRelease, "Publish and share"));
}

// Hides or shows the buttons inside fixed-width cells, so the other columns keep their places when
// the selection moves.
void TCloudProjectListBoxItem::SetIsSelected(bool AValue)
{
    FIsSelected = AValue;
    FAction->setVisible(AValue);
    Button("btn")->setVisible(AValue);
    // The selector names the row's own object name, which limits the background to the frame and
    // leaves the child widgets unpainted. Renaming the object would lose the highlight.
    setStyleSheet(AValue ? QStringLiteral("#listboxitemcloudproject { background: #e8f0fe; }") : QString());
}

// Recolours and underlines the address while the mouse is over it. The event is still passed on,
// so the button's own enter and leave handling goes on working.
bool TCloudProjectListBoxItem::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Button("url") && (AEvent->type() == QEvent::Enter || AEvent->type() == QEvent::Leave)) {
        const bool hot = AEvent->type() == QEvent::Enter;
        Button("url")->setStyleSheet(hot ? QStringLiteral("text-align:left; border: none; color: rgba(254,64,102,255);"
                                                          " text-decoration: underline;")
                                         : QStringLiteral("text-align:left; border: none; color: rgba(0,0,0,255);"));
    }
    return QFrame::eventFilter(AObject, AEvent);
}

// ---------------------------------------------------------------- dialog

TFrm_CloudProjects::TFrm_CloudProjects(QWidget *AParent) : TFrm_Dialog(AParent), FColWidths(KCloudProjectsColWidths)
{
    setObjectName(QStringLiteral("Frm_CloudProjects"));
    DoCreateInitia({}, {TDialogShortKeyType::StEscape}, false);
    SetTitle(CloudProjectsText(msgMyCloudProjects, "My cloud projects"));
    auto *v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(20, 10, 20, 12);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    Edt_Search = new QLineEdit(ClientArea());
    Edt_Search->setObjectName(QStringLiteral("Edt_Search"));
    Edt_Search->setFixedWidth(260);
    Edt_Search->setPlaceholderText(CloudProjectsText(msgCloudPleaseInputSearchName, "Search project"));
    Lab_Search = new QLabel(Edt_Search->placeholderText(), ClientArea());
    Lab_Search->hide(); // the line edit draws the placeholder itself
    top->addWidget(Edt_Search);
    v->addLayout(top);
    auto *header = new QWidget(ClientArea());
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(0, 0, 0, 0);
    hh->setSpacing(0);
    const QStringList heads = {CloudProjectsText(msgCloudPublishProjectName, "Name"),
                               CloudProjectsText(msgCloudPublishProjectPlatform, "Type"),
                               CloudProjectsText(msgCloudPublishLastUpdateDate, "Last updated"),
                               CloudProjectsText(msgCloudShareURL, "URL"),
                               CloudProjectsText(msgCloudPublishMatchKey, "View code"),
                               CloudProjectsText(msgCloudSharePassword, "Password"),
                               CloudProjectsText(msgCloudPublishState, "State"),
                               QString(),
                               QString()};
    const char *names[] = {"Lab_Name", "Lab_Platform", "Lab_Date", "Lab_URL", "Lab_Key", "Lab_Password", "Lab_State",
                           "Lab_Published", "Lab_Action"};
    // The headings, the object names and the column widths are parallel lists of nine; a new
    // column has to be added to all of them and to the row's cells.
    for (int i = 0; i < heads.size(); ++i) {
        auto *l = new QLabel(heads[i], header);
        l->setObjectName(QLatin1String(names[i]));
        l->setFixedWidth(FColWidths[i]);
        l->setContentsMargins(4, 0, 4, 0);
        hh->addWidget(l);
    }
    hh->addStretch(1);
    v->addWidget(header);
    Lst_Project = new QListWidget(ClientArea());
    Lst_Project->setObjectName(QStringLiteral("Lst_Project"));
    Lst_Project->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without list focus, key presses stay with the dialog, whose keyPressEvent handles Delete and
    // Enter for the selected row.
    Lst_Project->setFocusPolicy(Qt::NoFocus);
    v->addWidget(Lst_Project, 1);
    // Takes the place of the table: the code shows either Rect_Msg or Lst_Project, both with
    // stretch 1, so the message fills the same space.
    Rect_Msg = new QWidget(ClientArea());
    Rect_Msg->setObjectName(QStringLiteral("Rect_Msg"));
    auto *mv = new QVBoxLayout(Rect_Msg);
    Lbl_Msg = new QLabel(Rect_Msg);
    Lbl_Msg->setObjectName(QStringLiteral("Lbl_Msg"));
    Lbl_Msg->setAlignment(Qt::AlignCenter);
    Lbl_Msg->setWordWrap(true);
    // A label has no click signal, so the retry click is caught in eventFilter.
    Lbl_Msg->installEventFilter(this);
    Lab_NoProject = new QLabel(Rect_Msg);
    Lab_NoProject->hide();
    mv->addWidget(Lbl_Msg, 1);
    Rect_Msg->hide();
    v->addWidget(Rect_Msg, 1);
    Lay_Progress = new QWidget(ClientArea());
    auto *ph = new QHBoxLayout(Lay_Progress);
    ph->setContentsMargins(0, 0, 0, 0);
    ProgressBar = new QProgressBar(Lay_Progress);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    Lbl_Progress = new QLabel(Lay_Progress);
    Lbl_Progress->setObjectName(QStringLiteral("Lbl_Progress"));
    ph->addWidget(ProgressBar, 1);
    ph->addWidget(Lbl_Progress);
    Lay_Progress->hide();
    v->addWidget(Lay_Progress);
    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    Btn_Cancel = new QPushButton(MessageStrs[msgClose], ClientArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setFocusPolicy(Qt::NoFocus);
    foot->addWidget(Btn_Cancel);
    v->addLayout(foot);
    Tmr_Search = new QTimer(this);
    // Each change of the text restarts the 300 ms, so typing three letters in quick succession
    // rebuilds the table once, 300 ms after the last of them.
    Tmr_Search->setSingleShot(true);
    Tmr_Search->setInterval(300);
    SetFormSize(1200, 600);

    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(Edt_Search, &QLineEdit::textChanged, this, [this] { Tmr_Search->start(); });
    connect(Tmr_Search, &QTimer::timeout, this, [this] { ApplySearch(); });
    // Mouse clicks and setCurrentRow both end up here, so the highlight and the row's buttons
    // follow the list's current row without separate calls.
    connect(Lst_Project, &QListWidget::currentRowChanged, this, [this](int ARow) { SelectRow(ARow); });

    ShowToast = [](const QString &AText) { TToast::ShowToast(AText); };
    ShowMessage = [](const QString &AText) { TAlert::Ok(AText); };
    AskYesNo = [](const QString &AText) {
        const int r = TAlert::YesNo(AText);
        return r == mrYes || r == mrOk;
    };
    AskYesNoCancel = [](const QString &AText) { return TAlert::YesNoCanel(AText, MessageStrs[msgPrompt]); };
    ConfirmByTyping = [](const QString &AText) {
        return TAlert::CheckInput(QString(), AText, QStringLiteral("delete"));
    };
}

int TFrm_CloudProjects::RowCount() const { return Lst_Project->count(); }

// Null for an index outside the list, including the -1 that SelectedIndex gives when nothing is
// selected.
TCloudProjectListBoxItem *TFrm_CloudProjects::Row(int AIndex) const
{
    QListWidgetItem *item = Lst_Project->item(AIndex);
    return item ? qobject_cast<TCloudProjectListBoxItem *>(Lst_Project->itemWidget(item)) : nullptr;
}

int TFrm_CloudProjects::SelectedIndex() const { return Lst_Project->currentRow(); }

void TFrm_CloudProjects::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The list is requested on the first show only; hiding and showing the dialog again keeps the
    // rows. The flag is set even if no manager is present, so SetCloudProjectsManager has to be
    // called before the first show.
    if (!FListRequested) {
        FListRequested = true;
        RequestList();
    }
}

void TFrm_CloudProjects::RequestList()
{
    if (!FCloudProjectsManager)
        return;
    // Cleared before the request goes out, so another click on the message cannot send a second
    // one while the reply is pending.
    FRetryOnClick = false;
    Rect_Msg->hide();
    // The reply may come after the dialog is destroyed; the guarded pointer is then null and the
    // callbacks do nothing.
    QPointer<TFrm_CloudProjects> self(this);
    FCloudProjectsManager->GetCloudProjectList(
        this,
        [self](const QList<TCloudProjectInfo> &AList) {
            if (self)
                self->ShowList(AList);
        },
        [self](const QString &AText, int ACode) {
            if (self)
                self->ShowListError(AText, ACode);
        });
}

// Takes over a fresh list and shows all of it, dropping any search text.
void TFrm_CloudProjects::ShowList(const QList<TCloudProjectInfo> &AList)
{
    FCloudProjectList = AList;
    // With signals blocked, clearing the box does not start the search timer. Stopping the timer
    // below also drops a search that was already waiting, which would otherwise rebuild the rows a
    // second time.
    Edt_Search->blockSignals(true);
    Edt_Search->clear();
    Edt_Search->blockSignals(false);
    Tmr_Search->stop();
    QList<int> all;
    for (int i = 0; i < AList.size(); ++i)
        all.append(i);
    BuildRows(all);
}

// Code -1 gives a general text that can be clicked to ask again. With other codes the text passed
// in is shown, and a click on it does nothing.
void TFrm_CloudProjects::ShowListError(const QString &AText, int ACode)
{
    Lst_Project->hide();
    Rect_Msg->show();
    Rect_Msg->raise();
    FRetryOnClick = ACode == -1;
    if (FRetryOnClick) {
        Lbl_Msg->setText(CloudProjectsText(msgCloudGetProjectListError, "Failed to fetch projects. Click to try again."));
        Lbl_Msg->setCursor(Qt::PointingHandCursor);
    } else {
        Lbl_Msg->setText(AText);
        Lbl_Msg->unsetCursor();
    }
}

// Rebuilds the table from the given positions in FCloudProjectList, which must be valid for the
// current list. The old row widgets are discarded, so whatever a row changed must have gone
// through StoreRow before.
void TFrm_CloudProjects::BuildRows(const QList<int> &AIndexes)
{
    Lst_Project->clear();
    for (int i : AIndexes) {
        // Creating the item with the list as parent also appends it, which setItemWidget needs.
        // The list then owns the row widget.
        auto *item = new QListWidgetItem(Lst_Project);
        auto *row = new TCloudProjectListBoxItem(FCloudProjectList[i], FColWidths);
        // The height equals the row's own fixed height; change both together.
        item->setSizeHint(QSize(0, 40));
        Lst_Project->setItemWidget(item, row);
        // One connection serves all buttons, with the object name as the action. A new button in
        // the row needs just a branch in DoRowAction.
        for (QPushButton *b : row->findChildren<QPushButton *>()) {
            const QString name = b->objectName();
            connect(b, &QPushButton::clicked, this, [this, row, name] { DoRowAction(row, name); });
        }
    }
    // The message appears only when a search hid everything. A user without any cloud projects
    // gets an empty table instead.
    if (AIndexes.isEmpty() && !FCloudProjectList.isEmpty()) {
        Lbl_Msg->setText(CloudProjectsText(msgCloudNoSearchedProject, "No results found"));
        Lbl_Msg->unsetCursor();
        FRetryOnClick = false;
        Lst_Project->hide();
        Rect_Msg->show();
        return;
    }
    Rect_Msg->hide();
    Lst_Project->show();
    // Selects the first row through currentRowChanged, so that its buttons appear and the keyboard
    // shortcuts have a target.
    if (Lst_Project->count() > 0)
        Lst_Project->setCurrentRow(0);
}

// Gives positions in AList rather than copies, in list order. Both sides are upper-cased by the
// locale and the search text is trimmed: " plan " becomes "PLAN" and finds "Floor Plan 2".
QList<int> TFrm_CloudProjects::FilterProjects(const QList<TCloudProjectInfo> &AList, const QString &AText)
{
    const QLocale locale;
    const QString wanted = locale.toUpper(AText.trimmed());
    QList<int> result;
    for (int i = 0; i < AList.size(); ++i)
        if (wanted.isEmpty() || locale.toUpper(AList[i].Name).contains(wanted))
            result.append(i);
    return result;
}

void TFrm_CloudProjects::ApplySearch()
{
    // When called directly, a pending timer would filter the same text again, so it is stopped
    // first.
    Tmr_Search->stop();
    BuildRows(FilterProjects(FCloudProjectList, Edt_Search->text()));
}

// Visits all rows so that the previous one loses its highlight. An index of -1 leaves none
// selected.
void TFrm_CloudProjects::SelectRow(int AIndex)
{
    for (int i = 0; i < Lst_Project->count(); ++i)
        if (TCloudProjectListBoxItem *r = Row(i))
            r->SetIsSelected(i == AIndex);
}

// Writes the row's copy back to the list entry with the same ID. Without this, the next search
// would rebuild the row from old data and show, for example, the former publish state.
void TFrm_CloudProjects::StoreRow(const TCloudProjectListBoxItem *ARow)
{
    for (TCloudProjectInfo &p : FCloudProjectList)
        if (p.ID == ARow->CloudProjectInfo.ID)
            p = ARow->CloudProjectInfo;
}

// Common entry for button clicks and shortcuts. It does nothing during a download or without a
// manager, and an unknown name is ignored.
void TFrm_CloudProjects::DoRowAction(TCloudProjectListBoxItem *ARow, const QString &AName)
{
    if (!ARow || FDownloading || !FCloudProjectsManager)
        return;
    // A copy, so the action does not depend on the row staying alive.
    const TCloudProjectInfo info = ARow->CloudProjectInfo;
    if (AName == QLatin1String("btn")) {
        ChangePublishState(ARow);
    } else if (AName == QLatin1String("url") || AName == QLatin1String("check")) {
        UCloudFiles::OpenWebAddress(info.ShareURL);
    } else if (AName == QLatin1String("copy")) {
        QApplication::clipboard()->setText(info.ShareURL);
        ShowToast(CloudProjectsText(msgCloudCopyURLSuccess, "Copied to clipboard."));
    } else if (AName == QLatin1String("key")) {
        // A new search can delete the row before the password arrives. The row lives inside this
        // dialog, so a live row also means that the dialog captured by the callback is still
        // there.
        QPointer<TCloudProjectListBoxItem> row(ARow);
        FCloudProjectsManager->ShowSetSharePasswordForm(this, info, [this, row](const QString &APassword) {
            if (!row)
                return;
            row->CloudProjectInfo.Password = APassword;
            row->Redraw();
            StoreRow(row);
        });
    } else if (AName == QLatin1String("review")) {
        FCloudProjectsManager->ShowReviewForm(this, info);
    } else if (AName == QLatin1String("reversion")) {
        // A revision chosen in that form closes this dialog with OK at once, without asking
        // whether to open the file.
        FCloudProjectsManager->ShowReversionForm(this, info, [this](const QString &AFileName) {
            FCurrentDownloadFile = AFileName;
            done(mrOk);
        });
    } else if (AName == QLatin1String("download")) {
        Download(info, false);
    } else if (AName == QLatin1String("remove")) {
        RemoveRow(ARow);
    }
}

// Flips the published state. The row changes only in the success callback, so a failed request
// leaves it as it was.
void TFrm_CloudProjects::ChangePublishState(TCloudProjectListBoxItem *ARow)
{
    const TCloudProjectInfo info = ARow->CloudProjectInfo;
    // The age check applies to publishing only; an old project can be unpublished without a
    // question.
    if (!info.PublishedState && UCloudFiles::IsCloudProjectTooOld(info.Version, info.PageVersion)) {
        const int answer = AskYesNoCancel(MessageStrs[msgCloudProjectUpgradeTips]);
        // Yes downloads the project instead of publishing it, No publishes it as it is, and any
        // other answer stops here.
        if (answer == mrYes) {
            Download(info, true);
            return;
        }
        if (answer != mrNo)
            return;
    }
    const bool publish = !info.PublishedState;
    QPointer<TCloudProjectListBoxItem> row(ARow);
    QPointer<TFrm_CloudProjects> self(this);
    FCloudProjectsManager->ChangeProjectPublishState(
        this, info,
        [self](const QString &AText) {
            if (self)
                self->ShowToast(AText);
        },
        [self, row, publish](const QJsonObject &AReply) {
            if (!self || !row)
                return;
            row->CloudProjectInfo.PublishedState = publish;
            // Unpublishing leaves the old address, code and password in the record; Redraw blanks
            // them because the project is no longer published. A field missing from the publish
            // reply becomes an empty string.
            if (publish) {
                row->CloudProjectInfo.Password = AReply.value(QStringLiteral("Password")).toString();
                row->CloudProjectInfo.key = AReply.value(QStringLiteral("Key")).toString();
                row->CloudProjectInfo.ShareURL = AReply.value(QStringLiteral("ShareURL")).toString();
            }
            row->Redraw();
            self->StoreRow(row);
        },
        publish);
}

void TFrm_CloudProjects::RemoveRow(TCloudProjectListBoxItem *ARow)
{
    if (!ConfirmByTyping(MessageStrs[msgCloudRemoveCloudProjectTips]))
        return;
    // The ID is kept instead of the row, since a search may have replaced the row widgets by the
    // time the reply comes.
    const QString id = ARow->CloudProjectInfo.ID;
    QPointer<TFrm_CloudProjects> self(this);
    FCloudProjectsManager->RemoveProject(
        this, id,
        [self](const QString &AText) {
            if (self)
                self->ShowToast(AText);
        },
        [self, id](const QJsonObject &) {
            if (!self)
                return;
            // Stays -1 when the current search does not show the project. It is then removed from
            // FCloudProjectList alone, and the table is left as it is.
            int index = -1;
            for (int i = 0; i < self->Lst_Project->count(); ++i)
                if (self->Row(i) && self->Row(i)->CloudProjectInfo.ID == id)
                    index = i;
            // Runs backwards so that removeAt does not shift entries still to be checked.
            for (qsizetype i = self->FCloudProjectList.size() - 1; i >= 0; --i)
                if (self->FCloudProjectList[i].ID == id)
                    self->FCloudProjectList.removeAt(i);
            if (index < 0)
                return;
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete self->Lst_Project->takeItem(index);
            // Selects the row that moved up into the gap, or the new last one: removing index 2 of
            // three rows gives qMin(2, 1), so row 1.
            if (self->Lst_Project->count() > 0)
                self->Lst_Project->setCurrentRow(qMin(index, self->Lst_Project->count() - 1));
        });
}

// The one place that locks and unlocks the dialog for a download. Every call with true needs a
// matching false on both success and failure, or the list, the close button and closing itself
// stay blocked.
void TFrm_CloudProjects::SetDownloading(bool AValue)
{
    FDownloading = AValue;
    Lst_Project->setEnabled(!AValue);
    Btn_Cancel->setEnabled(!AValue);
    SetFormCanClose(!AValue);
    Lay_Progress->setVisible(AValue);
    if (AValue) {
        ProgressBar->setValue(0);
        Lbl_Progress->clear();
    }
}

// Asks for a target file, downloads into it and, on success, may close the dialog with OK.
// AFromPublish marks a download started from the question about an old project.
void TFrm_CloudProjects::Download(const TCloudProjectInfo &AInfo, bool AFromPublish)
{
    const QString fileName = UCloudFiles::AskProjectFileName(this, AInfo.Name);
    // Without a file name nothing has been locked yet, so returning here needs no clean-up.
    if (fileName.isEmpty())
        return;
    SetDownloading(true);
    QPointer<TFrm_CloudProjects> self(this);
    FCloudProjectsManager->DownloadCloudProject(
        this, AInfo.ID,
        [self](int APercent) {
            if (!self)
                return;
            self->ProgressBar->setValue(APercent);
            self->Lbl_Progress->setText(QString::number(APercent) + QLatin1Char('%'));
        },
        [self](const QString &AText) {
            if (!self)
                return;
            self->SetDownloading(false);
            self->ShowMessage(AText);
        },
        [self, fileName, AFromPublish] {
            if (!self)
                return;
            // Unlocking comes before the question and before done, because closing is disabled
            // while the download runs.
            self->SetDownloading(false);
            self->FCurrentDownloadFile = fileName;
            // A download from the publish question is opened without asking. Otherwise No keeps
            // the dialog open with the file name already stored, so the caller should use
            // CurrentDownloadFile only after an OK result.
            if (AFromPublish || self->AskYesNo(CloudProjectsText(msgCloudProjectIsDownloaded, "Downloaded. Open it now?")))
                self->done(mrOk);
        },
        fileName);
}

// Repeats the list request on a click on the message, but only while FRetryOnClick is set;
// messages such as an empty search result do not react.
bool TFrm_CloudProjects::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Lbl_Msg && AEvent->type() == QEvent::MouseButtonRelease && FRetryOnClick) {
        RequestList();
        return true;
    }
    return TFrm_Dialog::eventFilter(AObject, AEvent);
}

// Ignored during a download, which also covers callers that do not go through the disabled close
// button.
void TFrm_CloudProjects::reject()
{
    if (FDownloading)
        return;
    TFrm_Dialog::reject();
}

// Shortcuts of the dialog: slash moves to the search box, Delete removes and Enter downloads the
// selected row.
void TFrm_CloudProjects::keyPressEvent(QKeyEvent *AEvent)
{
    const bool searching = Edt_Search->hasFocus();
    // Once the search box has the focus, a slash is ordinary text and is left to it.
    if (AEvent->key() == Qt::Key_Slash && !searching) {
        Edt_Search->setFocus();
        AEvent->accept();
        return;
    }
    // While the search box has the focus, Delete and Enter must not act on the selected row, where
    // they could remove a project during text editing.
    if (!searching && !FDownloading) {
        // Null when no row is selected; the keys then go on to the base class.
        TCloudProjectListBoxItem *row = Row(SelectedIndex());
        if (AEvent->key() == Qt::Key_Delete && row) {
            AEvent->accept();
            DoRowAction(row, QStringLiteral("remove"));
            return;
        }
        if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) && row) {
            AEvent->accept();
            DoRowAction(row, QStringLiteral("download"));
            return;
        }
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}
